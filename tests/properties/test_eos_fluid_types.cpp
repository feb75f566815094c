// Routines of the fluid types of ammonia, methane, helium, carbon dioxide,
// ethane and the refrigerants that the data files cannot say: edges of their
// ancillaries and the state their transport routines leave behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "FluidCalls.h"
#include "UnitFixtures.h"
#include "core/FluidTable.h"
#include "core/ProgramState.h"
#include "core/WorkspaceState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/Warnings.h"
#include "properties/AmmoniaMethaneHeliumFluids.h"
#include "properties/CarbonDioxideEthaneRefrigerantFluids.h"
#include "properties/FluidFactory.h"
#include "properties/HelmholtzData.h"

namespace kov {
namespace {

class EosFluidTypesTest : public KelvinKpaKjTest {};

// The compiled call sets the object's argument kinds once; carbon dioxide's
// conductivity solves auxiliary states on the object and must leave them as
// the call gave them, or the next evaluation of the same call reads its
// arguments as other quantities.
TEST_F(EosFluidTypesTest, CarbonDioxideConductivityKeepsTheArgumentKindsOfItsCall) {
  TCarbonDioxideFluid f(29);
  ASSERT_TRUE(f.DataOK) << f.LoadError;
  f.ArgCount = 2;
  f.ArgKind[1] = 1;  // T
  f.ArgKind[2] = 2;  // P
  Extended a[3] = {310, 8000, 0};  // near the critical point: the enhancement counts
  const Extended first = f.Conductivity(a);
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(f.ArgCount, 2);
  EXPECT_EQ(f.ArgKind[1], 1);
  EXPECT_EQ(f.ArgKind[2], 2);
  Extended b[3] = {310, 8000, 0};
  EXPECT_EQ(f.Conductivity(b), first);
  // Well above the dilute gas's 20 mW/(m K) and below the liquid's 100.
  EXPECT_GT(first, 0.03);
  EXPECT_LT(first, 0.1);
}

// Helium's ancillary densities take the logarithm of (T - 5.195301)/(-3.018501);
// at and above that temperature the argument is held at 1E-6, so both give
// the critical density instead of a value that is not a number.
TEST_F(EosFluidTypesTest, HeliumAncillaryDensitiesAtAndAboveTheirCriticalTemperature) {
  THeliumFluid f(33);
  ASSERT_TRUE(f.DataOK) << f.LoadError;
  const Extended rhoC = 17.399L * 4.0026L;
  for (Extended T : {5.195301L, 5.2L, 6.0L}) {
    EXPECT_NEAR(static_cast<double>(f.AncillaryDensity(T, true)), static_cast<double>(rhoC), 1e-9) << T;
    EXPECT_NEAR(static_cast<double>(f.AncillaryDensity(T, false)), static_cast<double>(rhoC), 1e-9) << T;
  }
  // Below it the two branches part.
  EXPECT_GT(f.AncillaryDensity(4.2L, true), 100);
  EXPECT_LT(f.AncillaryDensity(4.2L, false), 30);
  // and the triple point is not a property of helium
  kov::Run.ErrorCode = 0;
  EXPECT_EQ(f.T_triple(), -999);
  EXPECT_EQ(kov::Run.ErrorCode, 334);
}

TEST_F(EosFluidTypesTest, SaturatedLiquidDensityAtAndAboveTheCriticalTemperature) {
  TMethaneFluid methane(51);
  ASSERT_TRUE(methane.DataOK) << methane.LoadError;
  EXPECT_EQ(methane.rho_satLiq(190.564L), 1 / methane.vc);
  EXPECT_EQ(methane.rho_satLiq(200), 1 / methane.vc);
  // The constant of ammonia's and R134a's liquid ancillaries stays at the
  // critical temperature (224.7745 and 518.2 kg/m^3 before refinement).
  TAmmoniaFluid ammonia(50);
  ASSERT_TRUE(ammonia.DataOK) << ammonia.LoadError;
  EXPECT_GT(ammonia.rho_satLiq(405.4L), 200);
  TR134aFluid r134a(47);
  ASSERT_TRUE(r134a.DataOK) << r134a.LoadError;
  EXPECT_GT(r134a.rho_satLiq(374.18L), 450);
}

// Carbon dioxide's slot 47 forwards each kind to its own routine.
TEST_F(EosFluidTypesTest, CarbonDioxidePhiRByKind) {
  TCarbonDioxideFluid f(29);
  ASSERT_TRUE(f.DataOK) << f.LoadError;
  EXPECT_EQ(f.PhiRByKind(0, 1.2L, 0.8L), f.PhiR(1.2L, 0.8L));
  EXPECT_EQ(f.PhiRByKind(1, 1.2L, 0.8L), f.PhiR_tau(1.2L, 0.8L));
  EXPECT_EQ(f.PhiRByKind(2, 1.2L, 0.8L), f.PhiR_delta(1.2L, 0.8L));
  EXPECT_EQ(f.PhiRByKind(3, 1.2L, 0.8L), 0);
  // Its saturation-pressure ancillary ends exactly at the critical pressure.
  EXPECT_EQ(f.P_satAnc(f.Tc, 0), f.Pc);
}

// R152a's saturated vapour density is the ancillary value itself; R32's is
// refined onto the equation of state at the ancillary pressure.
TEST_F(EosFluidTypesTest, WhichSaturatedVapourDensitiesAreRefined) {
  TR152aFluid r152a(58);
  ASSERT_TRUE(r152a.DataOK) << r152a.LoadError;
  const Extended T = 300;
  const Extended rho = r152a.rho_satVap(T);
  const Extended pAnc = r152a.P_satAnc(T, 1);
  EXPECT_GT(std::fabs(r152a.PressureTRho(T, rho) / pAnc - 1), 1e-4);  // not moved onto the equation
  EXPECT_LT(std::fabs(r152a.PressureTRho(T, rho) / pAnc - 1), 0.02);  // but close to it
  TR32Fluid r32(37);
  ASSERT_TRUE(r32.DataOK) << r32.LoadError;
  for (Extended t : {200.0L, 220.0L, 220.001L, 300.0L}) {
    const Extended rv = r32.rho_satVap(t);
    EXPECT_LT(std::fabs(r32.PressureTRho(t, rv) / r32.P_satAnc(t, 1) - 1), 0.001) << t;
  }
}

}  // namespace
}  // namespace kov

namespace kov {
namespace {

// Ammonia evaluates its residual part in groups sharing one exp(-delta^c);
// the values are those of the layer's one evaluator over the same terms.
TEST_F(EosFluidTypesTest, AmmoniaGroupedTermsGiveTheEvaluatorsValues) {
  TAmmoniaFluid f(50);
  ASSERT_TRUE(f.DataOK) << f.LoadError;
  EXPECT_TRUE(f.OwnTerms);  // the groups fit the file's terms
  for (Extended tau : {0.6L, 1.0L, 2.07L})
    for (Extended delta : {1e-4L, 0.5L, 1.0L, 3.1L}) {
      Extended r[6];
      EvalPhiR(*f.Data, 63, r, tau, delta);
      const double scale = 1e-15 * (1 + std::fabs(static_cast<double>(r[hoValue])));
      EXPECT_NEAR(static_cast<double>(f.PhiR(tau, delta)), static_cast<double>(r[hoValue]), 10 * scale);
      EXPECT_NEAR(static_cast<double>(f.PhiR_delta(tau, delta)), static_cast<double>(r[hoD]),
                  1e-14 * (1 + std::fabs(static_cast<double>(r[hoD]))));
      EXPECT_NEAR(static_cast<double>(f.PhiR_tau(tau, delta)), static_cast<double>(r[hoT]),
                  1e-14 * (1 + std::fabs(static_cast<double>(r[hoT]))));
    }
}

class EosSurfaceTensionTest : public FluidCallTest {};

// A temperature outside the surface-tension correlation is named in the
// message with three significant digits, the range's ends too (argon's
// correlation holds from 90 K to 145 K).
TEST_F(EosSurfaceTensionTest, TheRangeMessageWritesThreeDigits) {
  auto f = Make("Argon");
  int32_t err = 0;
  EXPECT_EQ(CallSlot(*f, slotSurfaceTension, kT, 88.123L, 0, 0, err), FailedOutput);
  EXPECT_EQ(err, msgTemperatureOutOfRange);
  EXPECT_EQ(kov::Run.MessageParams[1], "90 K < T < 145 K");
  EXPECT_EQ(kov::Run.MessageParams[2], "88.1 K");
  CallSlot(*f, slotSurfaceTension, kT, 145.6789L, 0, 0, err);
  EXPECT_EQ(err, msgTemperatureOutOfRange);
  EXPECT_EQ(kov::Run.MessageParams[2], "146 K");
  // The program's own number of digits is as it was.
  EXPECT_EQ(Settings.AutoFormatDigits, 4);
}

// Every correlation that refuses or warns about a temperature outside its
// range writes the temperatures in that message with three significant
// digits, as the surface tension above does: the transport correlations of
// the equation-of-state fluids, water's surface tension (both types), the
// "_mh" family, the R123 transport warning and the ideal gases' transport
// warning. The automatic format otherwise takes the program's own digit
// count (4), which gave "60.12 K".
TEST_F(EosSurfaceTensionTest, EveryCorrelationRangeMessageWritesThreeDigits) {
  struct TCase {
    const char* Fluid;
    int Slot;
    int32_t Kind2;
    Extended T, V2;
    const char* Range;  // %%1, or nullptr when not checked
    const char* Given;  // %%2
  };
  const TCase cases[] = {
      // Compressed liquid oxygen below its liquid viscosity's 80..155 K.
      {"Oxygen", slotViscosity, kP, 60.123L, 1000, "80 < T [K] < 155", "60.1 K"},
      // Nitrogen vapour below its gas conductivity's 75..602 K.
      {"Nitrogen", slotConductivity, kP, 70.123L, 10, "75 < T [K] < 602", "70.1 K"},
      {"Steam_IAPWS", slotSurfaceTension, 0, 250.123L, 0, "273.15 K < T < 647.09 K", "250 K"},
      {"Steam", slotSurfaceTension, 0, 250.123L, 0, "273.15 K < T < 647.09 K", "250 K"},
      {"R423A", slotSurfaceTension, 0, 199.234L, 0, "200 K < T < 345 K", "199 K"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Fluid);
    auto f = Make(c.Fluid);
    int32_t err = 0;
    CallSlot(*f, c.Slot, kT, c.T, c.Kind2, c.V2, err);
    EXPECT_EQ(err, msgTemperatureOutOfRange);
    if (c.Range) EXPECT_EQ(kov::Run.MessageParams[1], c.Range);
    EXPECT_EQ(kov::Run.MessageParams[2], c.Given);
  }
  // Warnings: R123's liquid viscosity below 253 K and air's viscosity below
  // 80 K still give their values, with the range message as a warning.
  const struct {
    const char* Fluid;
    int32_t Kind2;
    Extended T, V2;
    const char* Ending;
  } warned[] = {{"R123", kP, 250.123L, 1000, "The temperature provided to this function is 250 K."},
                {"Air", 0, 75.123L, 0, "The temperature provided to this function is 75.1 K."}};
  const auto savedDisplay = Settings.Preferences.DisplayWarningsPref;
  Settings.Preferences.DisplayWarningsPref = 1;
  for (const auto& w : warned) {
    SCOPED_TRACE(w.Fluid);
    ClearWarningsAfter(0);
    auto f = Make(w.Fluid);
    int32_t err = 0;
    CallSlot(*f, slotViscosity, kT, w.T, w.Kind2, w.V2, err);
    EXPECT_EQ(err, 0);
    // The list holds each warning followed by a line with a blank.
    std::string line;
    for (const std::string& l : kov::Warnings.WarningLines)
      if (l != " ") line = l;
    EXPECT_EQ(line.substr(line.size() - std::min(line.size(), std::string(w.Ending).size())), w.Ending) << line;
  }
  Settings.Preferences.DisplayWarningsPref = savedDisplay;
  ClearWarningsAfter(0);
  EXPECT_EQ(Settings.AutoFormatDigits, 4);
}

// A quality within 0.001 of either end of the two-phase range is accepted by
// the transport slots as a saturated state: the correlations then take that
// saturated phase's density, not the mixture's (with a thousandth of vapour a
// liquid takes several times its volume, and a critical enhancement diverges
// at such a density). Every kind of transport routine: the generic
// correlations, the types' own, the "_mh" blends' polynomials, molar and mass.
class EosSaturatedTransportTest : public FluidCallTest {};

TEST_F(EosSaturatedTransportTest, AQualityWithinAThousandthOfAnEndTakesThatPhasesDensity) {
  struct TCase {
    const char* Fluid;
    Extended T;
  };
  const TCase cases[] = {{"R134a", 280}, {"Propane", 280}, {"Steam_IAPWS", 373.15L}, {"R410A", 280}, {"R507A", 280},
                         {"Nitrogen", 100}, {"Ammonia", 300}, {"CarbonDioxide", 280}, {"Methane", 150},
                         {"R22", 280},    {"Ethane", 250},         {"Fluorine", 100}};
  for (int basis = 0; basis <= 1; ++basis) {
    Settings.UnitSystem.Basis = static_cast<uint8_t>(basis);
    for (const TCase& c : cases) {
      auto f = Make(c.Fluid);
      ASSERT_TRUE(f);
      for (int slot : {slotViscosity, slotConductivity}) {
        for (const Extended end : {Extended(0), Extended(1)}) {
          int32_t err = 0;
          const Extended atEnd = CallSlot(*f, slot, kT, c.T, kX, end, err);
          if (err != 0) continue;  // a fluid without this correlation
          for (const Extended dx : {0.0005L, 0.001L}) {
            const Extended x = end == 0 ? dx : 1 - dx;
            const Extended near = CallSlot(*f, slot, kT, c.T, kX, x, err);
            EXPECT_EQ(err, 0) << c.Fluid << " x=" << static_cast<double>(x);
            EXPECT_NEAR(static_cast<double>(near), static_cast<double>(atEnd), 1e-9 * std::fabs(static_cast<double>(atEnd)))
                << c.Fluid << (slot == slotViscosity ? " viscosity" : " conductivity") << " x=" << static_cast<double>(x)
                << (basis ? " molar" : " mass");
          }
          // The call's own state stays the last state (carbon dioxide's
          // conductivity solves states of its own and leaves the last of them).
          if (slot != slotViscosity) continue;
          CallSlot(*f, slot, kT, c.T, kX, end == 0 ? 0.0005L : 0.9995L, err);
          const bool mhBlend = std::string(c.Fluid) == "R410A" || std::string(c.Fluid) == "R507A";
          const Extended lastX = mhBlend ? Workspace.RefrigerantLastState[7] : Program.LastFluidState[7];
          EXPECT_NEAR(static_cast<double>(lastX), end == 0 ? 0.0005 : 0.9995, 1e-12) << c.Fluid;
        }
      }
    }
  }
}

}  // namespace
}  // namespace kov
