// The saturation line of every equation-of-state fluid is the equation's own
// phase equilibrium: at each temperature from the lowest to 0.999 Tc the
// saturated liquid and vapour have one pressure, the saturation pressure,
// and one Gibbs energy, by the fluid's own terms; and the saturated states
// meet the single-phase states beside them (the vapour a part in 1E6 below
// the saturation pressure, the liquid a part in 1E6 above it). The
// ancillary densities, where they were kept, left the saturated vapour of
// R227ea 2.8 % from the vapour beside it, ethanol's 51 % near Tc, and a
// vapour just below the saturation pressure was called wet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "FluidCalls.h"
#include "core/FluidTable.h"
#include "core/MessageNumbers.h"
#include "properties/HelmholtzFluid.h"

namespace kov {
namespace {

class HelmholtzSaturationTest : public FluidCallTest {};

// rho dp/drho (kPa) at (T, rho): how stiff the phase is there.
Extended Stiffness(THelmholtzFluid& F, Extended T, Extended Rho) {
  const Extended h = 1E-6L;
  return (F.PressureTRho(T, Rho * (1 + h)) - F.PressureTRho(T, Rho * (1 - h))) / (2 * h);
}

TEST_F(HelmholtzSaturationTest, EveryFluidsSaturatedStatesAreTheEquationsPhaseEquilibrium) {
  int fluids = 0;
  for (int32_t i = 1; i <= BuiltinFluidCount; ++i) {
    const TFluidRec* e = FluidEntry(i);
    if (!e) continue;
    auto f = CreateFluidObject(i);
    auto* hf = dynamic_cast<THelmholtzFluid*>(f.get());
    // The pseudo-pure air has bubble and dew lines of its own.
    if (!hf || hf->IsPseudoPure || !hf->DataOK) continue;
    ++fluids;
    for (double r : {0.0, 0.5, 0.65, 0.8, 0.9, 0.95, 0.99, 0.999}) {
      const Extended T = r == 0 ? hf->TMin : r * hf->Tc;
      if (T < hf->TMin) continue;
      SCOPED_TRACE(e->Name + " T=" + std::to_string(static_cast<double>(T)));
      Extended P = 0, rl = 0, rv = 0;
      // Krypton's and xenon's own switched terms meet in pressure but not
      // in Helmholtz energy within a few tenths of a kelvin of Tc: there no
      // two states of one pressure have one Gibbs energy, and the ancillary
      // line stands.
      const bool switched = (e->Name == "Krypton" || e->Name == "Xenon") && r > 0.998;
      if (switched) continue;
      ASSERT_TRUE(hf->PhaseEquilibrium(T, P, rl, rv));
      // One pressure: the vapour's to the rounding, the liquid's to the
      // rounding of its density (a part in 1E12 of a stiff liquid's density
      // is many times a low saturation pressure).
      EXPECT_NEAR(static_cast<double>(hf->PressureTRho(T, rv) / P), 1, 1e-10);
      EXPECT_NEAR(static_cast<double>(hf->PressureTRho(T, rl) - P), 0,
                  static_cast<double>(1e-10 * P + 1e-11 * std::fabs(Stiffness(*hf, T, rl))));
      // One Gibbs energy, h - T s of the saturated states as the slots give
      // them (the reference offsets are the same for both). The equation's
      // saturation line may close below Tc: above its own critical point
      // both ends are one state.
      int32_t err = 0;
      const Extended gL = CallSlot(*f, slotEnthalpy, kT, T, kX, 0, err) - T * CallSlot(*f, slotEntropy, kT, T, kX, 0, err);
      const Extended gV = CallSlot(*f, slotEnthalpy, kT, T, kX, 1, err) - T * CallSlot(*f, slotEntropy, kT, T, kX, 1, err);
      ASSERT_EQ(err, 0);
      const Extended RT = hf->GasConstant / hf->Mw * T;
      EXPECT_NEAR(static_cast<double>((gL - gV) / RT), 0, 1e-9);
      if (rl == rv) {
        EXPECT_GT(r, 0.99);
        continue;
      }
      // The slots: the saturation pressure, and the (T, x) states.
      EXPECT_NEAR(static_cast<double>(CallSlot(*f, slotPSat, kT, T, 0, 0, err) / P), 1, 1e-12);
      ASSERT_EQ(err, 0);
      for (int side = 0; side <= 1; ++side) {
        SCOPED_TRACE(side ? "vapour" : "liquid");
        const Extended rho = side ? rv : rl;
        const Extended vs = CallSlot(*f, slotVolume, kT, T, kX, side, err);
        ASSERT_EQ(err, 0);
        EXPECT_NEAR(static_cast<double>(vs * rho), 1, 1e-12);
        const Extended hs = CallSlot(*f, slotEnthalpy, kT, T, kX, side, err);
        const Extended ss = CallSlot(*f, slotEntropy, kT, T, kX, side, err);
        ASSERT_EQ(err, 0);
        // The single phase a part in 1E6 beside the line, on this side.
        const Extended Pb = P * (side ? 1 - 1E-6L : 1 + 1E-6L);
        // Below 1E-6 kPa (propane at its lowest temperature) a pressure is
        // not taken as an input: the single phase there is refused.
        if (Pb < 1E-6L) {
          CallSlot(*f, slotQuality, kT, T, kP, Pb, err);
          EXPECT_EQ(err, msgPressureOutOfRange);
          continue;
        }
        // (A state above Pc is marked +100 whatever its density: methanol's
        // equation has its critical point above the fluid's Pc.)
        EXPECT_EQ(CallSlot(*f, slotQuality, kT, T, kP, Pb, err), side || Pb >= hf->Pc ? 100 : -100);
        ASSERT_EQ(err, 0);
        const Extended vb = CallSlot(*f, slotVolume, kT, T, kP, Pb, err);
        const Extended hb = CallSlot(*f, slotEnthalpy, kT, T, kP, Pb, err);
        const Extended sb = CallSlot(*f, slotEntropy, kT, T, kP, Pb, err);
        ASSERT_EQ(err, 0);
        // dv/v = dP/(rho dp/drho) on the isotherm; h and s move by v dP
        // and a like amount.
        const Extended moved = 1E-6L * P / Stiffness(*hf, T, rho);
        EXPECT_NEAR(static_cast<double>(vb / vs - 1), 0, static_cast<double>(2 * moved + 1e-10));
        EXPECT_NEAR(static_cast<double>(hb - hs), 0, static_cast<double>(RT * (20 * moved + 1e-8)));
        EXPECT_NEAR(static_cast<double>(sb - ss), 0, static_cast<double>(RT / T * (20 * moved + 1e-8)));
      }
    }
  }
  EXPECT_GE(fluids, 40);
}

// A saturated state given by its own h, u or s and its temperature is that
// saturated state: quality 0 or 1 (R134a's saturated liquid at 26.19 C came
// back as a liquid, -100, and so did a third of such calls over the fluids).
TEST_F(HelmholtzSaturationTest, ASaturatedStateByItsTemperatureAndOwnValueIsSaturated) {
  int checked = 0;
  for (int32_t i = 1; i <= BuiltinFluidCount; ++i) {
    const TFluidRec* e = FluidEntry(i);
    if (!e) continue;
    auto f = CreateFluidObject(i);
    auto* hf = dynamic_cast<THelmholtzFluid*>(f.get());
    if (!hf || !hf->DataOK) continue;
    for (double r : {0.55, 0.7, 0.85, 0.95, 0.99}) {
      const Extended T = std::max(r * hf->Tc, hf->TMin * 1.01L);
      for (int side = 0; side <= 1; ++side) {
        for (int32_t kind : {kH, kU, kS}) {
          SCOPED_TRACE(e->Name + " T=" + std::to_string(static_cast<double>(T)) + " x=" + std::to_string(side) +
                       " kind " + std::to_string(kind));
          int32_t err = 0;
          const Extended y = CallSlot(*f, SlotOf[kind], kT, T, kX, side, err);
          ASSERT_EQ(err, 0);
          const Extended x = CallSlot(*f, slotQuality, kT, T, kind, y, err);
          ASSERT_EQ(err, 0);
          EXPECT_NEAR(static_cast<double>(x), side, 1e-6);
          ++checked;
        }
      }
    }
  }
  EXPECT_GT(checked, 1000);
}

// Wet states across the dome, given by their quality and h, u, s or v, or
// by two of h, u, s and v, come back at their temperature: water's wet
// exhaust near 15 C by (s, x) was refused (the secant from 0.7 Tc left the
// range), krypton's (h, x) at 206 K answered "115.3 K is out of range",
// air's saturated liquid by (v, x) settled only to 1E-7 m^3/kg of its
// volume, and R116's gas at 0.45 kPa and 114 C by (P, h) was refused
// because no saturation temperature of so low a pressure exists.
TEST_F(HelmholtzSaturationTest, WetAndSaturatedStatesComeBackFromTheirPairs) {
  for (const char* name : {"Steam_IAPWS", "Krypton", "CarbonMonoxide", "Fluorine", "Air_ha"}) {
    auto f = Make(name);
    auto* hf = dynamic_cast<THelmholtzFluid*>(f.get());
    ASSERT_NE(hf, nullptr);
    const Extended lo = hf->TMin * 1.001L, hi = 0.995L * hf->Tc;
    int refused = 0, tried = 0;
    for (int i = 0; i < 9; ++i) {
      const Extended T = lo + (hi - lo) * i / 8;
      for (double x : {0.0, 0.4, 0.85, 1.0}) {
        int32_t err = 0;
        Extended val[8] = {0, T, 0, 0, 0, 0, 0, x};
        for (int32_t k : {kP, kH, kU, kS, kV}) {
          val[k] = CallSlot(*f, SlotOf[k], kT, T, kX, x, err);
          ASSERT_EQ(err, 0) << name << " T=" << double(T) << " x=" << x;
        }
        const std::pair<int32_t, int32_t> pairs[] = {{kH, kX}, {kU, kX}, {kS, kX}, {kV, kX}, {kS, kV}, {kU, kV}, {kH, kV}};
        for (const auto& pr : pairs) {
          ++tried;
          const Extended back = CallSlot(*f, slotTemperature, pr.first, val[pr.first], pr.second, val[pr.second], err);
          // The state found gives back both inputs (the solver checks it);
          // a saturated vapour's h or u at a quality is had at two
          // temperatures, on either side of its maximum, and either is an
          // answer.
          if (err != 0 || !(back > 0)) {
            ++refused;
            ADD_FAILURE() << name << " T=" << double(T) << " x=" << x << " pair " << pr.first << pr.second
                          << " error " << err << " T back " << double(back);
          }
        }
      }
    }
    EXPECT_EQ(refused, 0) << name << " of " << tried;
  }
  int32_t err = 0;
  auto r116 = Make("R116");
  const Extended h = CallSlot(*r116, slotEnthalpy, kT, 387.28L, kP, 0.4545095958337762L, err);
  ASSERT_EQ(err, 0);
  EXPECT_NEAR(static_cast<double>(CallSlot(*r116, slotTemperature, kP, 0.4545095958337762L, kH, h, err)), 387.28, 1e-6);
  EXPECT_EQ(err, 0);
}

// Xenon's and krypton's switched terms give phir and its first two delta
// derivatives in one pass for the saturation search (the search spent most
// of a (u, s) call on three separate passes and the tau derivatives it does
// not use): the same values as the slots, over liquid, vapour, the
// near-critical blocks and the switches' bands.
TEST_F(HelmholtzSaturationTest, SwitchedTermsGiveTheirDeltaDerivativesInOnePass) {
  for (const char* name : {"Xenon", "Krypton"}) {
    auto f = Make(name);
    auto* hf = dynamic_cast<THelmholtzFluid*>(f.get());
    ASSERT_NE(hf, nullptr);
    for (Extended tau : {0.7L, 0.99L, 1.0L, 1.001L, 1.2L, 1.7L})
      for (Extended delta : {0.01L, 0.3L, 0.8L, 0.97L, 1.0L, 1.05L, 1.6L, 2.4L, 2.9L}) {
        SCOPED_TRACE(std::string(name) + " tau=" + std::to_string(double(tau)) + " delta=" + std::to_string(double(delta)));
        Extended F = 0, Fd = 0, Fdd = 0, DD = 0, DT = 0, TT = 0;
        ASSERT_TRUE(hf->ResidualDeltaDerivatives(tau, delta, F, Fd, Fdd));
        ASSERT_TRUE(hf->SecondDerivatives(tau, delta, DD, DT, TT));
        // (The sums cancel: their terms run to 1E4 times the result.)
        auto near = [](Extended a, Extended b) { return std::fabs(a - b) <= 1E-12L * (std::fabs(b) + 1E-3L); };
        EXPECT_TRUE(near(F, hf->PhiR(tau, delta))) << double(F) << " " << double(hf->PhiR(tau, delta));
        EXPECT_TRUE(near(Fd, hf->PhiR_delta(tau, delta))) << double(Fd);
        EXPECT_TRUE(near(Fdd, DD)) << double(Fdd) << " " << double(DD);
      }
  }
}

// The saturation line against an evaluation of the same equations written
// apart from the program (the phase-equilibrium rows of
// tools/helmholtz-reference.py): carbon monoxide, argon, and the fluids whose
// ancillary densities had been kept (R227ea, ethanol, n-hexane), each
// holding the evaluated equation's terms and constants.
TEST_F(HelmholtzSaturationTest, SaturationAgreesWithTheIndependentEvaluation) {
  struct TCase {
    const char* Fluid;
    double T, P, RhoL, RhoV;
  } const cases[] = {
      {"CarbonMonoxide", 93.2201, 317.7010227, 738.5651548, 12.75983539},
      {"CarbonMonoxide", 128.816, 2900.685944, 477.1210806, 149.9841615},
      {"Argon", 109.756, 654.702687, 1244.593407, 32.77944088},
      {"Argon", 146.166, 4074.597939, 827.3148623, 265.9154837},
      {"R227ea", 235.435, 36.08094632, 1594.058449, 3.213308712},
      {"R227ea", 364.671, 2349.800867, 950.314075, 257.9019585},
      {"Ethanol", 352.393, 105.4106662, 735.4229977, 1.710368604},
      {"Ethanol", 498.483, 4756.435882, 474.7979347, 92.60735085},
      {"n-Hexane", 332.934, 74.83193316, 622.9080768, 2.430795897},
      {"n-Hexane", 492.615, 2419.551691, 358.7356409, 99.57010087},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Fluid) + " T=" + std::to_string(c.T));
    auto f = Make(c.Fluid);
    int32_t err = 0;
    EXPECT_NEAR(static_cast<double>(CallSlot(*f, slotPSat, kT, c.T, 0, 0, err)) / c.P, 1, 1e-8);
    EXPECT_NEAR(1 / static_cast<double>(CallSlot(*f, slotVolume, kT, c.T, kX, 0, err)) / c.RhoL, 1, 1e-8);
    EXPECT_NEAR(1 / static_cast<double>(CallSlot(*f, slotVolume, kT, c.T, kX, 1, err)) / c.RhoV, 1, 1e-8);
    EXPECT_EQ(err, 0);
  }
}

}  // namespace
}  // namespace kov

namespace kov {
namespace {

// A compressed liquid at the lowest temperature itself, given by its u and s
// (or h and s) to the rounding, is in the range: ethanol at 249.9 K and
// 280 MPa was refused as "below 249.9 K".
TEST_F(HelmholtzSaturationTest, ALiquidAtTheLowestTemperatureIsFoundByItsEnergyAndEntropy) {
  auto f = Make("Ethanol");
  auto* hf = dynamic_cast<THelmholtzFluid*>(f.get());
  ASSERT_NE(hf, nullptr);
  int32_t err = 0;
  const Extended T = hf->TMin, P = 280000;
  const Extended u = CallSlot(*f, slotIntEnergy, kT, T, kP, P, err);
  const Extended h = CallSlot(*f, slotEnthalpy, kT, T, kP, P, err);
  const Extended s = CallSlot(*f, slotEntropy, kT, T, kP, P, err);
  ASSERT_EQ(err, 0);
  for (const auto& given : {std::pair<int32_t, Extended>{kU, u}, {kH, h}}) {
    const Extended back = CallSlot(*f, slotTemperature, given.first, given.second, kS, s, err);
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(static_cast<double>(back), static_cast<double>(T), 1e-6);
  }
}

}  // namespace
}  // namespace kov

namespace kov {
namespace {

// Wet states within a millikelvin or so of Tc, given by (h, s) or (u, s),
// come back at their temperature and volume: ammonia's 0.45 mK below Tc
// was answered as the single phase at Tc (its pair only to 3E-6, after
// seconds of a search across the volume), ethanol's 1 mK below Tc was
// refused, and krypton, xenon, deuterium and carbon dioxide took seconds.
TEST_F(HelmholtzSaturationTest, WetStatesBesideTcComeBackByEnergyAndEntropy) {
  struct TCase {
    const char* Fluid;
    double BelowTc;  // K
    double X;
  };
  const TCase cases[] = {
      {"Ammonia", 0.0004455, 0.8052184514}, {"Deuterium", 0.0019745, 0.1435146836},
      {"R134a", 1E-4, 0.5},                 {"Krypton", 0.5, 0.5},
      {"Xenon", 0.3, 0.4},                  {"Ethanol", 1E-3, 0.7},
      {"CarbonDioxide", 1E-4, 0.6},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Fluid);
    auto f = Make(c.Fluid);
    auto* hf = dynamic_cast<THelmholtzFluid*>(f.get());
    ASSERT_NE(hf, nullptr);
    const Extended T = hf->Tc - c.BelowTc;
    int32_t err = 0;
    Extended val[8] = {0, T, 0, 0, 0, 0, 0, c.X};
    for (int32_t k : {kH, kU, kS, kV}) val[k] = CallSlot(*f, SlotOf[k], kT, T, kX, c.X, err);
    ASSERT_EQ(err, 0);
    for (int32_t kind : {kH, kU}) {
      SCOPED_TRACE(kind == kH ? "h, s" : "u, s");
      const Extended back = CallSlot(*f, slotTemperature, kind, val[kind], kS, val[kS], err);
      ASSERT_EQ(err, 0);
      const Extended v = CallSlot(*f, slotVolume, kind, val[kind], kS, val[kS], err);
      const Extended x = CallSlot(*f, slotQuality, kind, val[kind], kS, val[kS], err);
      ASSERT_EQ(err, 0);
      EXPECT_NEAR(static_cast<double>(back / T), 1, 1E-9);
      EXPECT_NEAR(static_cast<double>(v / val[kV]), 1, 1E-6);
      EXPECT_TRUE(x >= 0 && x <= 1) << static_cast<double>(x);
    }
  }
}

}  // namespace
}  // namespace kov

namespace kov {
namespace {

// Near Tc some equations' own saturation pressure lies above the fluid's
// stated Pc (methanol's by 1.4 % 2 mK below Tc): a wet state there, made
// by its temperature and quality, comes back from its pressure and its
// quality, h, u, s or v (such pressures were refused as above the
// critical point, and (P, h) as the saturation pressure of a temperature).
TEST_F(HelmholtzSaturationTest, WetStatesAbovePcComeBackFromTheirPressure) {
  struct TCase {
    const char* Fluid;
    double BelowTc;  // K
    double X;
  };
  const TCase cases[] = {{"Methanol", 0.1, 0.5},  {"Methanol", 0.002, 0.2},    {"Ethanol", 0.05, 1.0},
                         {"Ammonia", 0.01, 0.8},  {"Deuterium", 0.002, 0.14}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Fluid) + " " + std::to_string(c.BelowTc) + " K below Tc");
    auto f = Make(c.Fluid);
    auto* hf = dynamic_cast<THelmholtzFluid*>(f.get());
    ASSERT_NE(hf, nullptr);
    const Extended T = hf->Tc - c.BelowTc;
    int32_t err = 0;
    Extended val[8] = {0, T, 0, 0, 0, 0, 0, c.X};
    for (int32_t k : {kP, kH, kU, kS, kV}) val[k] = CallSlot(*f, SlotOf[k], kT, T, kX, c.X, err);
    ASSERT_EQ(err, 0);
    ASSERT_GT(val[kP], hf->Pc);
    for (int32_t kind : {kX, kH, kU, kS, kV}) {
      SCOPED_TRACE("P and kind " + std::to_string(kind));
      const Extended back = CallSlot(*f, slotTemperature, kP, val[kP], kind, val[kind], err);
      ASSERT_EQ(err, 0);
      EXPECT_NEAR(static_cast<double>(back / T), 1, 1E-9);
      if (kind != kV) {
        const Extended v = CallSlot(*f, slotVolume, kP, val[kP], kind, val[kind], err);
        ASSERT_EQ(err, 0);
        EXPECT_NEAR(static_cast<double>(v / val[kV]), 1, 1E-6);
      }
    }
  }
}

}  // namespace
}  // namespace kov

namespace kov {
namespace {

// States at the ends of a fluid's range (its highest pressure, its lowest
// or highest temperature), made by (T, P), come back from their other
// pairs: (h, v), (u, v), (s, v) and (T, u) settled only to a part in 1E7
// of h, u or s, which left a liquid's pressure at the highest pressure a
// part in 1E7 above it, and the answer was refused as out of range; so did
// (h, s) and (u, s) of krypton at 800 K and 300 MPa; methanol's (h, v),
// (u, v) and (s, v) at its lowest temperature and 800 MPa were answered by
// a second root of its equation at 806 MPa and refused.
TEST_F(HelmholtzSaturationTest, StatesAtTheRangeEndsComeBackFromTheirPairs) {
  struct TCase {
    const char* Fluid;
    bool TAtMax;   // the highest temperature, else the lowest
    bool PAtMax;   // the highest pressure, else P
    double P;      // kPa
    bool ByTU;     // (T, u) too: u falls and rises again along some of these
                   // isotherms, and (T, u) names two states there
    // Only (h, v), (u, v) and (s, v): methanol's equation at 800 MPa, far
    // past its fitted pressures, has h, u and s falling with T, and the
    // other pairs name a second state as well.
    bool VolumePairsOnly = false;
  };
  const TCase cases[] = {{"R32", true, true, 0, true},           {"R32", false, true, 0, true},
                         {"CarbonDioxide", true, true, 0, false}, {"Ethylene", false, true, 0, true},
                         {"n-pentane", false, true, 0, true},     {"Neon", false, true, 0, true},
                         {"Steam_IAPWS", true, true, 0, true},    {"Steam_IAPWS", false, true, 0, true},
                         {"Fluorine", true, false, 7.2165, true},  {"Xenon", false, true, 0, true},
                         {"Methanol", false, true, 0, false, true}, {"Krypton", true, true, 0, true}};
  for (const TCase& c : cases) {
    auto f = Make(c.Fluid);
    auto* hf = dynamic_cast<THelmholtzFluid*>(f.get());
    ASSERT_NE(hf, nullptr);
    const Extended T = c.TAtMax ? hf->TMax : hf->TMin, P = c.PAtMax ? hf->PMax : Extended(c.P);
    SCOPED_TRACE(std::string(c.Fluid) + " T=" + std::to_string(static_cast<double>(T)) +
                 " P=" + std::to_string(static_cast<double>(P)));
    int32_t err = 0;
    Extended val[8] = {0, T, P, 0, 0, 0, 0, 0};
    for (int32_t k : {kH, kU, kS, kV}) val[k] = CallSlot(*f, SlotOf[k], kT, T, kP, P, err);
    ASSERT_EQ(err, 0);
    const std::pair<int32_t, int32_t> pairs[] = {{kH, kV}, {kU, kV}, {kS, kV}, {kT, kU}, {kT, kS},
                                                 {kP, kV}, {kP, kU}, {kP, kS}, {kH, kS}, {kU, kS}};
    for (const auto& [a, b] : pairs) {
      if (a == kT && b == kU && !c.ByTU) continue;
      if (c.VolumePairsOnly && (b != kV || a == kP)) continue;
      SCOPED_TRACE("kinds " + std::to_string(a) + ", " + std::to_string(b));
      for (int32_t want : {kT, kP}) {
        if (want == a || want == b) continue;
        const Extended got = CallSlot(*f, SlotOf[want], a, val[a], b, val[b], err);
        ASSERT_EQ(err, 0);
        EXPECT_NEAR(static_cast<double>(got / val[want]), 1, 1E-6);
      }
    }
  }
}

}  // namespace
}  // namespace kov

namespace kov {
namespace {

// Between the equation's own critical point and Tc (hydrogen sulfide's
// equation closes its saturation line some 0.27 K below Tc) the "wet"
// state at a temperature is the one state where the isotherm is flattest.
// That state is a smooth function of the temperature: its volume and h
// were found only to a part in 1E5, so that h(T, x = 1) went up and down
// by 0.02 kJ/kg over millikelvins and the pairs of such a state were
// refused or loose.
TEST_F(HelmholtzSaturationTest, TheStatePastTheEquationsCriticalPointIsSmoothInTemperature) {
  auto f = Make("HydrogenSulfide");
  auto* hf = dynamic_cast<THelmholtzFluid*>(f.get());
  ASSERT_NE(hf, nullptr);
  int32_t err = 0;
  for (double below : {0.2, 0.16, 0.1}) {
    SCOPED_TRACE(std::to_string(below) + " K below Tc");
    const Extended T = hf->Tc - below, d = 1E-3L;
    // One state: the saturated liquid and vapour coincide.
    const Extended vL = CallSlot(*f, slotVolume, kT, T, kX, 0, err), vV = CallSlot(*f, slotVolume, kT, T, kX, 1, err);
    ASSERT_EQ(err, 0);
    ASSERT_EQ(vL, vV);
    for (int32_t kind : {kV, kH}) {
      const Extended y0 = CallSlot(*f, SlotOf[kind], kT, T - d, kX, 1, err);
      const Extended y1 = CallSlot(*f, SlotOf[kind], kT, T, kX, 1, err);
      const Extended y2 = CallSlot(*f, SlotOf[kind], kT, T + d, kX, 1, err);
      ASSERT_EQ(err, 0);
      const Extended scale = kind == kV ? std::fabs(y1) : std::fabs(y1) + 10;
      EXPECT_LT(static_cast<double>(std::fabs(y1 - (y0 + y2) / 2) / scale), 1E-8) << "kind " << kind;
    }
    const Extended P = CallSlot(*f, slotPressure, kT, T, kX, 1, err);
    const Extended h = CallSlot(*f, slotEnthalpy, kT, T, kX, 1, err);
    ASSERT_EQ(err, 0);
    const Extended back = CallSlot(*f, slotTemperature, kP, P, kH, h, err);
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(static_cast<double>(back), static_cast<double>(T), 1E-6);
  }
}

}  // namespace
}  // namespace kov

namespace kov {
namespace {

// Liquids at the lowest temperature a little above their saturation
// pressure, and methanol at 770 MPa (where its equation's h falls with T
// from the lowest temperature), come back from (P, h), (P, u) and (P, s):
// isopentane's was sent to the ancillary's saturation temperature 13 K
// below the range and refused as the saturation pressure there, and
// methanol's was refused as below the lowest temperature.
TEST_F(HelmholtzSaturationTest, LiquidsAtTheLowestTemperatureAndFarAboveComeBackFromTheirPressure) {
  struct TCase {
    const char* Fluid;
    double AboveTMin;  // K
    double P;          // kPa
  };
  const TCase cases[] = {{"Isopentane", 2E-4, 0.358230239977582},
                         {"Hydrogen", 1.4E-5, 7.68015198861183},
                         {"R134a", 0, 0.389951904055789},
                         {"Methanol", 39.5024, 773773.486575584}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Fluid);
    auto f = Make(c.Fluid);
    auto* hf = dynamic_cast<THelmholtzFluid*>(f.get());
    ASSERT_NE(hf, nullptr);
    const Extended T = hf->TMin + c.AboveTMin, P = c.P;
    int32_t err = 0;
    Extended val[8] = {0, T, P, 0, 0, 0, 0, 0};
    for (int32_t k : {kH, kU, kS}) val[k] = CallSlot(*f, SlotOf[k], kT, T, kP, P, err);
    ASSERT_EQ(err, 0);
    if (P < hf->Pc) ASSERT_EQ(CallSlot(*f, slotQuality, kT, T, kP, P, err), -100);  // a liquid
    for (int32_t kind : {kH, kU, kS}) {
      SCOPED_TRACE("kind " + std::to_string(kind));
      const Extended back = CallSlot(*f, slotTemperature, kP, P, kind, val[kind], err);
      ASSERT_EQ(err, 0);
      EXPECT_GE(back, hf->TMin);
      if (P < hf->Pc) {
        EXPECT_NEAR(static_cast<double>(back / T), 1, 1E-7);
      } else {
        // Where s (or h) falls and rises again along the isobar, a second
        // temperature of the same value is an answer as good.
        const Extended again = CallSlot(*f, SlotOf[kind], kT, back, kP, P, err);
        ASSERT_EQ(err, 0);
        EXPECT_NEAR(static_cast<double>(again - val[kind]), 0, 1E-7 * (std::fabs(static_cast<double>(val[kind])) + 1));
      }
    }
  }
}

}  // namespace
}  // namespace kov

namespace kov {
namespace {

// Wet states within a few millikelvins of Tc come back from their quality
// and v, h or s: the range-wide search had one grid cell for the last
// hundredth of a kelvin or more and found no change of sign there (methane,
// n-dodecane, RC318, n-pentane and ethylene by (v, x) were refused), and
// where the equation's saturation line ends short of Tc a cell that closed
// on the jump to the one state beyond the line's end was taken for a root
// (ethylene by (h, x) was answered 0.02 K off, its h 0.9 kJ/kg off).
TEST_F(HelmholtzSaturationTest, WetStatesBesideTcComeBackFromTheirQuality) {
  struct TCase {
    const char* Fluid;
    double T;  // C
    double X;
    int32_t Kind;
  };
  const TCase cases[] = {{"Methane", -82.58697014, 0.4812666904, kV},  {"n-dodecane", 384.9265595, 0.4452749284, kV},
                         {"RC318", 115.2292509, 0.5830599911, kV},     {"n-pentane", 196.5393296, 1, kV},
                         {"Ethylene", 9.189263784, 1, kV},             {"Ethylene", 9.189263784, 1, kH},
                         {"Ethylene", 9.189263784, 1, kS},             {"Xenon", 16.57886341, 0, kV}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Fluid) + " kind " + std::to_string(c.Kind));
    auto f = Make(c.Fluid);
    const Extended T = c.T + 273.15L;
    int32_t err = 0;
    const Extended y = CallSlot(*f, SlotOf[c.Kind], kT, T, kX, c.X, err);
    ASSERT_EQ(err, 0);
    const Extended back = CallSlot(*f, slotTemperature, c.Kind, y, kX, c.X, err);
    ASSERT_EQ(err, 0);
    // The state, or one a few millikelvins off where the value at this
    // quality turns over near Tc, or, for a state past the end of the
    // equation's own saturation line (its critical point), one just below
    // that end, where the value turns over too: each gives the pair back.
    auto* hf = dynamic_cast<THelmholtzFluid*>(f.get());
    const Extended end = hf ? hf->Data->DistinctPhasesTop[hf->OwnTerms ? 1 : 0] : Extended(-1);
    if (!(end > 0 && T > end && back < end && std::fabs(static_cast<double>(back / end) - 1) < 1e-6)) {
      EXPECT_NEAR(static_cast<double>(back), static_cast<double>(T), 0.01);
    }
    const Extended again = CallSlot(*f, SlotOf[c.Kind], kT, back, kX, c.X, err);
    ASSERT_EQ(err, 0);
    const Extended scale = c.Kind == kV ? std::fabs(y) : std::fabs(y) + 1;
    EXPECT_NEAR(static_cast<double>((again - y) / scale), 0, 1E-6);
  }
}

}  // namespace
}  // namespace kov

namespace kov {
namespace {

// The critical temperature given in C comes back into the program a few
// parts in 1E15 above Tc (T_crit - 273.15 + 273.15 in a double): it is Tc,
// where (T, x) answers the critical point, as it does in K. Published
// critical pressures: helium 227.6 kPa, neon 2680, nitrogen 3395.8;
// hydrogen's equation has its own critical point 0.25 K below the Tc it
// reports, and its line continued to Tc (the flattest state of the
// isotherm) lies at 1331.76 kPa (tools/saturation-line-ends.py).
TEST_F(HelmholtzSaturationTest, TheCriticalTemperatureGivenInCelsiusHasItsWetState) {
  const struct {
    const char* Fluid;
    double Pc;
  } cases[] = {{"Helium", 227.6}, {"Hydrogen", 1331.76}, {"Neon", 2680}, {"Nitrogen", 3395.8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Fluid);
    auto f = Make(c.Fluid);
    int32_t err = 0;
    const Extended PK = CallSlot(*f, slotPressure, kT, CallSlot(*f, slotTCrit, 0, 0, 0, 0, err), kX, 0.5L, err);
    ASSERT_EQ(err, 0);
    Settings.UnitSystem.TempScale = 0;  // C
    const double TC = static_cast<double>(CallSlot(*f, slotTCrit, 0, 0, 0, 0, err));
    const Extended PC = CallSlot(*f, slotPressure, kT, TC, kX, 0.5L, err);
    Settings.UnitSystem.TempScale = 1;
    ASSERT_EQ(err, 0);
    EXPECT_NEAR(static_cast<double>(PC / PK), 1, 1e-9);
    EXPECT_NEAR(static_cast<double>(PC) / c.Pc, 1, 0.01);
  }
}

// n-hexane's own saturation line ends at Tc at 2992.8 kPa, below its
// critical pressure (3058 kPa, and the ancillary's at Tc): a pressure
// between is the saturation pressure of no temperature up to Tc. Like a
// pressure whose saturation temperature reports the critical point, it
// names the state at Tc (it was refused with 209, below the critical
// pressure); a pressure on the line comes back from its saturation
// temperature, and the critical pressure is the critical point.
TEST_F(HelmholtzSaturationTest, APressureAboveTheTopOfTheSaturationLineNamesTheStateAtTc) {
  auto f = Make("n-Hexane");
  int32_t err = 0;
  const Extended Tc = CallSlot(*f, slotTCrit, 0, 0, 0, 0, err), Pc = CallSlot(*f, slotPCrit, 0, 0, 0, 0, err);
  // Published (Span and Wagner): 507.82 K, 3034 kPa.
  EXPECT_NEAR(static_cast<double>(Tc), 507.82, 0.1);
  for (Extended P : {3000.0L, 3030.0L}) {
    EXPECT_EQ(CallSlot(*f, slotTSat, kP, P, 0, 0, err), Tc) << static_cast<double>(P);
    EXPECT_EQ(err, 0) << static_cast<double>(P);
    EXPECT_EQ(CallSlot(*f, slotTemperature, kP, P, kX, 0.5L, err), Tc) << static_cast<double>(P);
    EXPECT_EQ(err, 0) << static_cast<double>(P);
  }
  CallSlot(*f, slotTSat, kP, Pc * 1.0001L, 0, 0, err);
  EXPECT_EQ(err, msgAboveCriticalTwoPhase);
  for (Extended P : {2900.0L, 2992.7L}) {
    const Extended T = CallSlot(*f, slotTSat, kP, P, 0, 0, err);
    ASSERT_EQ(err, 0) << static_cast<double>(P);
    EXPECT_NEAR(static_cast<double>(CallSlot(*f, slotPSat, kT, T, 0, 0, err) / P), 1, 1e-9);
    EXPECT_EQ(err, 0);
  }
  EXPECT_EQ(CallSlot(*f, slotTSat, kP, Pc, 0, 0, err), Tc);
  EXPECT_EQ(err, 0);
}

}  // namespace
}  // namespace kov

namespace kov {
namespace {

// A cold liquid at a very low pressure by (u, s) or (h, s): its u and s
// hardly tell its pressure, and steps to the rounding of both can take the
// pressure below zero; the state found stands then (a liquid's pressure a
// few pascals off is no error there), in the range and at its temperature.
TEST_F(HelmholtzSaturationTest, ColdLiquidsAtLowPressuresByEnergyAndEntropy) {
  struct TCase {
    const char* Fluid;
    double T;  // C
    double P;  // kPa
  };
  const TCase cases[] = {{"Propane", -175.6228138, 0.003073023096},
                         {"Propane", -164.8393446, 0.0002318394102},
                         {"R124", -163.2304127, 2.721745957E-06}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Fluid);
    auto f = Make(c.Fluid);
    const Extended T = c.T + 273.15L;
    int32_t err = 0;
    const Extended u = CallSlot(*f, slotIntEnergy, kT, T, kP, c.P, err);
    const Extended h = CallSlot(*f, slotEnthalpy, kT, T, kP, c.P, err);
    const Extended s = CallSlot(*f, slotEntropy, kT, T, kP, c.P, err);
    ASSERT_EQ(err, 0);
    for (const auto& [kind, y] : {std::pair<int32_t, Extended>{kU, u}, {kH, h}}) {
      const Extended back = CallSlot(*f, slotTemperature, kind, y, kS, s, err);
      ASSERT_EQ(err, 0);
      EXPECT_NEAR(static_cast<double>(back / T), 1, 1E-6);
      const Extended P = CallSlot(*f, slotPressure, kind, y, kS, s, err);
      ASSERT_EQ(err, 0);
      EXPECT_GT(P, 0);
    }
  }
}

}  // namespace
}  // namespace kov

namespace kov {
namespace {

// Air's bubble line (pseudo-pure) rises above Pc a little below Tc and
// falls again toward Tc: a bubble-point state there, made by (T, x = 0),
// has a pressure above Pc that (P, x = 0) refused as above the critical
// point. Its answer is a temperature of that bubble pressure (the line
// names two there).
TEST_F(HelmholtzSaturationTest, AirsBubblePointAbovePcComesBackFromItsPressure) {
  auto f = Make("Air_ha");
  auto* hf = dynamic_cast<THelmholtzFluid*>(f.get());
  ASSERT_NE(hf, nullptr);
  for (double below : {0.0002, 0.002, 0.1}) {
    SCOPED_TRACE(std::to_string(below) + " K below Tc");
    const Extended T = hf->Tc - below;
    int32_t err = 0;
    const Extended P = CallSlot(*f, slotPressure, kT, T, kX, 0, err);
    ASSERT_EQ(err, 0);
    ASSERT_GT(P, hf->Pc);
    const Extended back = CallSlot(*f, slotTemperature, kP, P, kX, 0, err);
    ASSERT_EQ(err, 0);
    EXPECT_LE(back, hf->Tc);
    EXPECT_NEAR(static_cast<double>(CallSlot(*f, slotPressure, kT, back, kX, 0, err) / P), 1, 1E-9);
    EXPECT_EQ(err, 0);
  }
}

}  // namespace
}  // namespace kov

namespace kov {
namespace {

// Past the end of the equation's own saturation line a few tenths of a
// kelvin below Tc (krypton, where the search finds no two phases there, and
// hydrogen sulfide, where it settles on one density for both; toluene's
// ends a millikelvin below Tc), the wet states of (T, x) are the ancillary
// or the one state at T; the value at a quality jumps at the line's end and
// changes slowly beyond it, within one cell of the range-wide search, and
// those states were refused by (h, x), (u, x), (s, x) and (v, x).
TEST_F(HelmholtzSaturationTest, WetStatesPastTheEndOfTheEquationsLineComeBackFromTheirQuality) {
  struct TCase {
    const char* Fluid;
    double T;  // C
    double X;
  };
  const TCase cases[] = {{"Krypton", -63.81857855, 1},
                         {"Krypton", -63.85045201, 0.6533996849},
                         {"HydrogenSulfide", 100.0587302, 1},
                         {"HydrogenSulfide", 100.0587302, 0.4},
                         {"Toluene", 318.5990635, 1}};
  for (const TCase& c : cases)
    for (int32_t kind : {kH, kU, kS, kV}) {
      SCOPED_TRACE(std::string(c.Fluid) + " x " + std::to_string(c.X) + " kind " + std::to_string(kind));
      auto f = Make(c.Fluid);
      auto* hf = dynamic_cast<THelmholtzFluid*>(f.get());
      ASSERT_NE(hf, nullptr);
      const Extended T = c.T + 273.15L;
      int32_t err = 0;
      const Extended y = CallSlot(*f, SlotOf[kind], kT, T, kX, c.X, err);
      ASSERT_EQ(err, 0);
      const Extended back = CallSlot(*f, slotTemperature, kind, y, kX, c.X, err);
      ASSERT_EQ(err, 0);
      // The state, or another wet state of the same quality and value (h
      // and s at a middle quality can turn over well below Tc).
      EXPECT_LT(back, hf->Tc);
      const Extended again = CallSlot(*f, SlotOf[kind], kT, back, kX, c.X, err);
      ASSERT_EQ(err, 0);
      const Extended scale = kind == kV ? std::fabs(y) : std::fabs(y) + 1;
      EXPECT_NEAR(static_cast<double>((again - y) / scale), 0, 1E-6);
    }
}

}  // namespace
}  // namespace kov

namespace kov {
namespace {

// A wet krypton state 3 mK below Tc, past the end of the equation's own
// saturation line, whose (h, s) root lies between the last point of the
// search's grid toward Tc and where the ancillaries' two phases end: it
// was refused.
TEST_F(HelmholtzSaturationTest, AWetStateJustBelowTcPastTheEquationsLineComesBackByEnergyAndEntropy) {
  auto f = Make("Krypton");
  const Extended T = -63.72004928L + 273.15L, X = 0.8614088109L;
  int32_t err = 0;
  const Extended h = CallSlot(*f, slotEnthalpy, kT, T, kX, X, err);
  const Extended u = CallSlot(*f, slotIntEnergy, kT, T, kX, X, err);
  const Extended s = CallSlot(*f, slotEntropy, kT, T, kX, X, err);
  ASSERT_EQ(err, 0);
  for (const auto& [kind, y] : {std::pair<int32_t, Extended>{kH, h}, {kU, u}}) {
    SCOPED_TRACE(kind);
    const Extended back = CallSlot(*f, slotTemperature, kind, y, kS, s, err);
    ASSERT_EQ(err, 0);
    const Extended again = CallSlot(*f, SlotOf[kind], kT, back, kS, s, err);
    ASSERT_EQ(err, 0);
    EXPECT_NEAR(static_cast<double>((again - y) / (std::fabs(y) + 1)), 0, 1E-6);
  }
}

}  // namespace
}  // namespace kov

namespace kov {
namespace {

// Close to Tc a search at a new temperature starts from the nearest one
// already solved (a flash asks temperatures a hair apart there). The start
// must not change the answer: the equilibrium at T after a neighbour is the
// one found at T alone, two distinct phases or the one flattest state where
// the equation's line has closed (methanol's closes 1E-6 Tc below Tc).
// Checked against the search alone and, for a pair, against the physics:
// one pressure and one Gibbs energy by the equation's own terms.
TEST_F(HelmholtzSaturationTest, ANeighbouringTemperatureNearTcLeavesTheEquilibriumAsItIsAlone) {
  struct TCase {
    const char* Fluid;
    double Below;  // (Tc - T) / Tc
  };
  const TCase cases[] = {
      {"Methanol", 1E-3},      {"Methanol", 1E-5},      {"Methanol", 1.2E-6},   {"Methanol", 8E-7},
      {"Methanol", 3E-7},      {"Methanol", 1E-8},      {"CarbonDioxide", 1E-4}, {"CarbonDioxide", 3E-6},
      {"Deuterium", 1E-4},     {"Deuterium", 2E-6},     {"Nitrogen", 1E-5},        {"HydrogenSulfide", 1E-3},
      {"HydrogenSulfide", 3E-4}, {"Xenon", 2E-3},       {"Krypton", 2E-3},
  };
  for (const TCase& c : cases) {
    auto f = Make(c.Fluid);
    auto* hf = dynamic_cast<THelmholtzFluid*>(f.get());
    ASSERT_NE(hf, nullptr);
    const Extended T = hf->Tc * (1 - Extended(c.Below));
    SCOPED_TRACE(std::string(c.Fluid) + " (Tc - T)/Tc = " + std::to_string(c.Below));
    Extended P0 = 0, l0 = 0, v0 = 0;
    hf->ForgetMemos();
    const bool alone = hf->PhaseEquilibrium(T, P0, l0, v0);
    // Neighbours a few parts in 1E9 of Tc away, each side.
    for (double step : {-3E-9, 3E-9, -0.05 * c.Below, 0.05 * c.Below}) {
      SCOPED_TRACE("neighbour " + std::to_string(step / c.Below) + " of the distance");
      hf->ForgetMemos();
      Extended P = 0, l = 0, v = 0;
      hf->PhaseEquilibrium(hf->Tc * (1 - Extended(c.Below) + Extended(step)), P, l, v);
      const bool after = hf->PhaseEquilibrium(T, P, l, v);
      ASSERT_EQ(after, alone);
      if (!alone) continue;
      EXPECT_EQ(l == v, l0 == v0);
      EXPECT_NEAR(static_cast<double>(P / P0), 1, 1E-9);
      EXPECT_NEAR(static_cast<double>(l / l0), 1, 1E-6);
      EXPECT_NEAR(static_cast<double>(v / v0), 1, 1E-6);
      if (l == v) continue;
      EXPECT_NEAR(static_cast<double>(hf->PressureTRho(T, l) / P), 1, 1E-9);
      EXPECT_NEAR(static_cast<double>(hf->PressureTRho(T, v) / P), 1, 1E-9);
    }
  }
}

}  // namespace
}  // namespace kov
namespace kov {
namespace {

// Deuterium's isotherms a kelvin below Tc have two loops on the liquid
// side: two pairs of one Gibbs energy with the same vapour, a liquid near
// 79 kg/m3 and one near 98. The stable one (the vapour turns liquid at the
// lower of the two pressures, where the other liquid's Gibbs energy lies
// above the vapour's) is the saturation line, found the same whatever
// temperatures were asked before, and the (T, P) states beside it come
// back through (P, h) and (P, s).
TEST_F(HelmholtzSaturationTest, DeuteriumsSaturationBetweenTwoLoopsIsTheStablePairWhateverCameBefore) {
  // Below the triple point near 37.1096 K the denser liquid's pair is the
  // stable one, above it the lighter one's (both exist up to 37.257 K).
  for (Extended T : {37.0L, 37.1L, 37.12L, 37.145L, 37.2L, 37.232L, 37.25L, 37.2525L, 37.2575L, 37.2616363L,
                     37.2625L, 37.265L, 37.2675L}) {
    SCOPED_TRACE(std::to_string(static_cast<double>(T)));
    auto alone = CreateFluidObject(FindFluidIndex("Deuterium"));
    auto* a = dynamic_cast<THelmholtzFluid*>(alone.get());
    ASSERT_TRUE(a);
    Extended P = 0, rl = 0, rv = 0;
    if (!a->PhaseEquilibrium(T, P, rl, rv)) {
      ADD_FAILURE() << "no equilibrium";
      continue;
    }
    // After the temperatures a search on the line passes on its way.
    auto after = CreateFluidObject(FindFluidIndex("Deuterium"));
    auto* b = dynamic_cast<THelmholtzFluid*>(after.get());
    Extended P2 = 0, rl2 = 0, rv2 = 0;
    for (Extended d : {-0.012L, 0.008L, -0.004L, 0.002L, -0.001L, 0.0005L, -0.0001L})
      b->PhaseEquilibrium(T + d, P2, rl2, rv2);
    ASSERT_TRUE(b->PhaseEquilibrium(T, P2, rl2, rv2));
    EXPECT_NEAR(static_cast<double>(P2 / P), 1, 1e-10);
    EXPECT_NEAR(static_cast<double>(rl2 / rl), 1, 1e-8);
    // Every density of the isotherm at that pressure: none has a Gibbs
    // energy below the saturated phases'. Along the isotherm g = f + p/rho
    // and df/drho = p/rho^2: the Gibbs energy from the vapour's, by the
    // pressures alone (Simpson's rule).
    auto gibbs = [&](Extended Rho) {
      const int n = 20000;
      const Extended step = (Rho - rv) / n;
      Extended sum = 0;
      for (int i = 0; i <= n; ++i) {
        const Extended x = rv + i * step, w = i == 0 || i == n ? 1 : i % 2 ? 4 : 2;
        sum += w * a->PressureTRho(T, x) / (x * x);
      }
      return a->PressureTRho(T, Rho) / Rho - a->PressureTRho(T, rv) / rv + sum * step / 3;
    };
    const Extended gs = gibbs(rl), tol = 1e-6L;
    EXPECT_NEAR(static_cast<double>(gs), 0, static_cast<double>(tol));
    int roots = 0;
    Extended r0 = 20, f0 = a->PressureTRho(T, r0) - P;
    for (Extended r1 = 20.05L; r1 <= 140; r1 += 0.05L) {
      const Extended f1 = a->PressureTRho(T, r1) - P;
      if ((f0 < 0) != (f1 < 0)) {
        Extended lo = r0, hi = r1, flo = f0;
        for (int k = 0; k < 80; ++k) {
          const Extended m = (lo + hi) / 2, fm = a->PressureTRho(T, m) - P;
          if ((fm < 0) == (flo < 0)) lo = m, flo = fm;
          else hi = m;
        }
        ++roots;
        EXPECT_GE(static_cast<double>(gibbs((lo + hi) / 2) - gs), -static_cast<double>(tol)) << "root "
                                                                                                      << static_cast<double>(lo);
      }
      r0 = r1;
      f0 = f1;
    }
    EXPECT_GE(roots, 3);  // the liquid, the vapour and the unstable state between
  }
  // A liquid above the line at 37.26 K: its (T, P) state and back.
  const Extended T = 37.2616363L, P = 1493.36657654029259901L;
  for (int32_t kind : {kH, kS}) {
    SCOPED_TRACE(kind == kH ? "h" : "s");
    auto f = CreateFluidObject(FindFluidIndex("Deuterium"));
    int32_t err = 0;
    const Extended y = CallSlot(*f, kind == kH ? slotEnthalpy : slotEntropy, kT, T, kP, P, err);
    ASSERT_EQ(err, 0);
    auto g = CreateFluidObject(FindFluidIndex("Deuterium"));
    EXPECT_NEAR(static_cast<double>(CallSlot(*g, slotTemperature, kP, P, kind, y, err)), static_cast<double>(T), 1e-6);
    EXPECT_EQ(err, 0);
  }
}

}  // namespace
}  // namespace kov
namespace kov {
namespace {

// Deuterium's saturation across the temperature where its two pairs have
// one Gibbs energy (a triple point of vapour and two liquids, 37.1096 K):
// pressure and densities from an independent evaluation of the equation in
// 30-digit arithmetic (its forty terms typed from the published table, each
// pair found by bisection on the pressure for equal Gibbs energy between
// the vapour's branch and one liquid branch of the isotherm, then polished),
// the pair of lower Gibbs energy taken. The line's pressure is continuous
// there, its liquid density jumps from the denser branch to the lighter.
TEST_F(HelmholtzSaturationTest, DeuteriumsSaturationAcrossItsTriplePointIsTheIndependentStablePair) {
  struct TCase {
    Extended T, P, RhoL, RhoV;
  };
  const TCase cases[] = {
      {37.0L, 1438.8747135532635L, 103.746764791043L, 30.7549483516712L},
      {37.1L, 1456.9798491618671L, 102.17544150156L, 31.1973749010243L},
      {37.109L, 1458.6109085473638L, 102.013648533525L, 31.2373476385654L},
      {37.11L, 1458.7873112734246L, 80.3271165655846L, 31.2415335671183L},
      {37.12L, 1460.4706642308842L, 80.2205612165903L, 31.2791031988755L},
      {37.145L, 1464.6813467646197L, 79.9638410768915L, 31.3730995646442L},
      {37.2L, 1473.9568368993707L, 79.4388679016914L, 31.5802935597671L},
      // The triple point itself (both liquids' pairs there).
      {37.1096260098353L - 1E-7L, 1458.72436554951L, 102.00222484617L, 31.240128805545L},
      {37.1096260098353L + 1E-7L, 1458.72436554951L, 80.331148368693L, 31.240128805545L},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<double>(c.T)));
    auto f = CreateFluidObject(FindFluidIndex("Deuterium"));
    auto* hf = dynamic_cast<THelmholtzFluid*>(f.get());
    ASSERT_TRUE(hf);
    Extended P = 0, rl = 0, rv = 0;
    ASSERT_TRUE(hf->PhaseEquilibrium(c.T, P, rl, rv));
    // A tenth of a microkelvin from the triple point moves the pressure by
    // 2E-5 kPa.
    EXPECT_NEAR(static_cast<double>(P), static_cast<double>(c.P), 1e-9 * static_cast<double>(c.P) + 3e-5);
    EXPECT_NEAR(static_cast<double>(rl / c.RhoL), 1, 1e-7);
    EXPECT_NEAR(static_cast<double>(rv / c.RhoV), 1, 1e-7);
    // The same through the property functions: the saturation pressure and
    // the saturated liquid's volume.
    int32_t err = 0;
    auto g = CreateFluidObject(FindFluidIndex("Deuterium"));
    EXPECT_NEAR(static_cast<double>(CallSlot(*g, slotPressure, kT, c.T, kX, 0, err)), static_cast<double>(c.P),
                1e-9 * static_cast<double>(c.P) + 3e-5);
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(static_cast<double>(CallSlot(*g, slotVolume, kT, c.T, kX, 0, err) * c.RhoL), 1, 1e-7);
    EXPECT_EQ(err, 0);
  }
}

}  // namespace
}  // namespace kov
