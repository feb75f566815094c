// States of equation-of-state fluids given back by (h, s) and (u, s).
//
// Each pair's values are those the forward functions gave a state made
// from (T, P) or, wet, from (T, x) (written to 21 digits); the state's
// temperature is the reference. The pair is asked back in a clean call (no
// state or saturated density remembered), and the answer is judged on its
// own forward values: they give the pair back, and its temperature is the
// state's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "FluidCalls.h"
#include "UnitFixtures.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "properties/Fluid.h"
#include "properties/HelmholtzFluid.h"

namespace kov {
namespace {

class InverseEntropyPairsTest : public FluidCallTest {
 protected:
  struct TCase {
    const char* Fluid;
    Extended T;       // K, the state's
    int32_t Kind;     // kH or kU, asked with s
    Extended Y, S;    // the state's h (or u) and s
  };

  // A slot of a fresh solve: nothing remembered from the call before.
  Extended Fresh(TFluid& F, int Slot, int32_t K1, Extended V1, int32_t K2, Extended V2, int32_t& Err) {
    if (auto* hf = dynamic_cast<THelmholtzFluid*>(&F)) hf->ForgetMemos();
    Program.LastFluidState[10] = -1;
    return CallSlot(F, Slot, K1, V1, K2, V2, Err);
  }

  // The miss of a value on the scale the sweep reads it on: h and u by at
  // least 10 kJ/kg, s by at least 1 kJ/kg-K.
  static double Miss(int32_t Kind, Extended Got, Extended Want) {
    const Extended scale = std::max<Extended>(std::fabs(Want), Kind == kS ? 1 : 10);
    return static_cast<double>(std::fabs(Got - Want) / scale);
  }

  void Check(const TCase& c) {
    SCOPED_TRACE(std::string(c.Fluid) + " T=" + std::to_string(static_cast<double>(c.T)) +
                 (c.Kind == kH ? " (h, s)" : " (u, s)"));
    auto f = Make(c.Fluid);
    ASSERT_TRUE(f);
    int32_t err = 0;
    const Extended T = Fresh(*f, slotTemperature, c.Kind, c.Y, kS, c.S, err);
    ASSERT_EQ(err, 0) << "inverse T";
    // The later calls read the state the first one left, as the calls of
    // one equations text do.
    const Extended P = CallSlot(*f, slotPressure, c.Kind, c.Y, kS, c.S, err);
    ASSERT_EQ(err, 0) << "inverse P";
    const Extended x = CallSlot(*f, slotQuality, c.Kind, c.Y, kS, c.S, err);
    ASSERT_EQ(err, 0) << "inverse x";
    EXPECT_NEAR(static_cast<double>(T / c.T), 1, 1e-6);
    // The answer's own values: from its (T, x) when it is wet, else from
    // its (T, P).
    const bool wet = x >= 0 && x <= 1;
    const int32_t from = wet ? kX : kP;
    const Extended fromValue = wet ? x : P;
    const Extended y = Fresh(*f, SlotOf[c.Kind], kT, T, from, fromValue, err);
    ASSERT_EQ(err, 0) << "forward " << c.Kind;
    const Extended s = Fresh(*f, slotEntropy, kT, T, from, fromValue, err);
    ASSERT_EQ(err, 0) << "forward s";
    EXPECT_LT(Miss(c.Kind, y, c.Y), 1e-6) << "h or u";
    EXPECT_LT(Miss(kS, s, c.S), 1e-6) << "s";
  }
};

// Single phases that the searches did not reach: a dilute vapour 2 K below
// the highest temperature (the ideal gas's temperature of that h, on the
// way to it, passed the highest one and the start was dropped), dense
// gases at 24 and 28 MPa (their ideal-gas density was taken for a start
// inside the dome), deuterium's compressed liquid and dense gases at up to
// 265 MPa (its ideal part is its own, and the start used the data's), and
// states at the lowest temperature beside the saturated liquid (found a
// little below it and refused as out of range). Each came back refused.
TEST_F(InverseEntropyPairsTest, SinglePhasesAtTheRangeEndsAndInDenseGasComeBack) {
  const TCase cases[] = {
      {"CarbonMonoxide", 997.9092225L, kH, 1020.55806518033757413L, 8.00287375394690333585L},
      {"CarbonMonoxide", 997.9092225L, kU, 723.853282401580618577L, 8.00287375394690333585L},
      {"CarbonMonoxide", 554.2641141L, kU, 366.095430103506355474L, 6.02268594930653681715L},
      {"CarbonMonoxide", 807.6621752L, kU, 556.440723384962055043L, 6.38319334896675576142L},
      {"Deuterium", 34.2388875L, kU, -80.4796996879502639644L, 4.79227520780336378996L},
      {"Deuterium", 107.4885965L, kU, 344.416448392579440191L, 9.95311759395670473359L},
      {"Deuterium", 162.872366L, kU, 709.46903517502004255L, 12.3610769167078425922L},
      {"Propylene", 100, kU, -794.20104095724654214L, -3.93757695068242710712L},
      {"SulfurHexafluoride", 222.38L, kH, -141.626097816578868399L, -0.665720508768675459587L},
      {"Xenon", 161.4L, kH, -97.4205324868223898963L, -0.66945764037545276115L},
  };
  for (const TCase& c : cases) Check(c);
}

// Deuterium's compressed liquid at 27 to 51 MPa: its equation's isotherms
// a few tens of kelvin warmer turn over at about this density (the
// pressure falls with the density there, and goes negative), and a point
// on that falling part, no state of the fluid, has the same h and s. It
// was given for the liquid.
TEST_F(InverseEntropyPairsTest, CompressedLiquidIsNotAnsweredByAPointOnAFallingIsotherm) {
  const TCase cases[] = {
      {"Deuterium", 36.516986L, kH, 173.221292354644811146L, 3.8393784784002001724L},
      {"Deuterium", 31.502698L, kH, 144.048470647613387235L, 2.62462176287306081989L},
  };
  for (const TCase& c : cases) Check(c);
}

// Within a few millikelvin of Tc: a wet state of deuterium, a wet state of
// xenon 53 mK below Tc (its line there the pair of equal areas),
// wet states just below Tc whose pair a single phase just above Tc has too
// (they come back as the wet state), and krypton's saturated vapour 1.4 mK
// below Tc (its line there the pair at the liquid's spinodal; where its
// line was the ancillary one, the wet values stepped and its h and s came
// back as a vapour 12 mK colder).
TEST_F(InverseEntropyPairsTest, StatesWithinMillikelvinOfTcComeBack) {
  const TCase cases[] = {
      {"Deuterium", 37.1449716L, kU, 102.794026375068131L, 10.8371274657026123L},
      {"Xenon", 289.6867294L, kU, -33.9274327766093419L, -0.389589169100693801L},
      {"CarbonMonoxide", 132.7993858L, kH, 6.52164360082159541392L, 4.43190136991166568113L},
      {"CarbonMonoxide", 132.7997321L, kH, 6.11254122234884900459L, 4.42881948534795343063L},
      {"n-octane", 569.3177805L, kH, 817.883608085527777698L, 1.86694992540594815241L},
      {"Krypton", 209.43157869L, kH, -40.031211846002701L, -0.667291084451701032L},
      {"Krypton", 209.43157869L, kU, -46.5840057159220922L, -0.667291084451701032L},
  };
  for (const TCase& c : cases) Check(c);
}

}  // namespace
}  // namespace kov
