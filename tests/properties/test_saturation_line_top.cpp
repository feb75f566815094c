// The top of each equation-of-state fluid's saturation line, in the last
// kelvins below the critical temperature the fluid reports: the line is the
// equation's own up to Tc (its phase equilibrium, or past the equation's own
// critical point the flattest state of the isotherm), a state at Tc
// continues it, a pressure up to Pc always names a wet state (the state at
// Tc where no temperature up to Tc has that saturation pressure). The
// expected values come from tools/saturation-line-ends.py (the data files'
// terms in 40 digits).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "FluidCalls.h"
#include "core/MessageNumbers.h"

namespace kov {
namespace {

class SaturationLineTopTest : public FluidCallTest {
 protected:
  Extended TSat(TFluid& F, Extended P, int32_t& Err) { return CallSlot(F, slotTSat, kP, P, 0, 0, Err); }
  Extended PSat(TFluid& F, Extended T, int32_t& Err) { return CallSlot(F, slotPSat, kT, T, 0, 0, Err); }
  Extended At(TFluid& F, int Slot, int32_t K1, Extended V1, int32_t K2, Extended V2, int32_t& Err) {
    return CallSlot(F, Slot, K1, V1, K2, V2, Err);
  }
};

double Rel(Extended a, Extended b) { return static_cast<double>(std::fabs(a / b - 1)); }

// A pressure up to Pc that lies above the line's pressure at Tc is the
// saturation pressure of no temperature up to Tc: it names the state at Tc
// (with the pressure given), not error 209.
TEST_F(SaturationLineTopTest, APressureUpToPcAboveTheLinesEndNamesTheStateAtTc) {
  struct Case {
    const char* Fluid;
    Extended P;   // kPa
    Extended T;   // K, expected saturation temperature
  } cases[] = {
      // the equation's line at Tc: 3485.42 kPa (own critical point 0.050 K above Tc, 3493.49 kPa)
      {"CarbonMonoxide", 3490, 132.8L},
      {"CarbonMonoxide", 3493.5L, 132.8L},
      // the flattest state at Tc: 2992.78 kPa (own critical point 1.72 K below Tc)
      {"n-Hexane", 3030, 507.85L},
      {"n-Hexane", 3057.9L, 507.85L},
      // a part in 1E5 under Pc, above the own critical pressure
      {"Ethane", 4872.2L * (1 - 1E-5L), 305.3221L},
      {"Methane", 4599.2L * (1 - 1E-5L), 190.564L},
      {"Neon", 2680 * (1 - 1E-4L), 44.49L},
      {"R123", 3668 * (1 - 1E-3L), 456.831L},
      {"R227ea", 2999 * (1 - 1E-2L), 375.95L},
      // water (1984): its line runs on past the 647.134 K it reports
      {"Steam", 22063, 647.134L},
      {"Steam", 22062, 647.134L},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Fluid) + " P=" + std::to_string(static_cast<double>(c.P)));
    auto f = Make(c.Fluid);
    int32_t err = 0;
    const Extended T = TSat(*f, c.P, err);
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(static_cast<double>(T), static_cast<double>(c.T), 1e-6);
    // The wet state there: at Tc, with the pressure given.
    EXPECT_NEAR(static_cast<double>(At(*f, slotTemperature, kP, c.P, kX, 0.5L, err)), static_cast<double>(c.T), 1e-6);
    EXPECT_EQ(err, 0);
  }
  // Above Pc: 209 still.
  auto f = Make("CarbonMonoxide");
  int32_t err = 0;
  TSat(*f, 3493.5L * 1.0001L, err);
  EXPECT_EQ(err, msgAboveCriticalTwoPhase);
}

// A state at Tc continues the line below it: P_sat and the saturated
// volumes at Tc are the equation's (two phases where its own critical point
// lies above Tc, the flattest state of the isotherm where it lies below),
// not a step to the ancillary equations.
TEST_F(SaturationLineTopTest, TheLineAtTcContinuesTheLineBelowIt) {
  struct Case {
    const char* Fluid;
    Extended T, P, vL, vV;  // K, kPa, m^3/kg
  } cases[] = {
      {"n-Dodecane", 658.1L, 1817.56888180359L, 0.00438500394713922L, 0.00443740953606898L},
      {"n-Hexane", 507.85L, 2992.78352804064L, 0.00522479962327312L, 0.00522479962327312L},
      {"Toluene", 591.75L, 4126.47859148977L, 0.0034247960928151L, 0.0034247960928151L},
      {"R227ea", 375.95L, 2963.94217033361L, 0.0017372914347535L, 0.00175307630581855L},
      {"Hydrogen", 33.19L, 1331.76238920856L, 0.0321889178590393L, 0.0321889178590393L},
      {"CarbonMonoxide", 132.8L, 3485.42084953058L, 0.00299909400237842L, 0.00362935617843841L},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Fluid);
    auto f = Make(c.Fluid);
    int32_t err = 0;
    EXPECT_LT(Rel(PSat(*f, c.T, err), c.P), 1e-9);
    EXPECT_EQ(err, 0);
    EXPECT_LT(Rel(At(*f, slotPressure, kT, c.T, kX, 0.5L, err), c.P), 1e-9);
    // The flattest state is found to a part in 1E10 of its density.
    EXPECT_LT(Rel(At(*f, slotVolume, kT, c.T, kX, 0, err), c.vL), 1e-6);
    EXPECT_LT(Rel(At(*f, slotVolume, kT, c.T, kX, 1, err), c.vV), 1e-6);
    EXPECT_EQ(err, 0);
    // and the pressure of the state at Tc gives Tc back
    EXPECT_NEAR(static_cast<double>(TSat(*f, c.P, err)), static_cast<double>(c.T), 1e-6);
    EXPECT_EQ(err, 0);
  }
}

// Past the equation's own critical point (n-hexane's, 1.72 K below Tc) the
// line goes on as the flattest state of each isotherm up to Tc, and (T, x)
// and (P, x) give each other back there.
TEST_F(SaturationLineTopTest, TheContinuationPastTheOwnCriticalPointInvertsBothWays) {
  auto f = Make("n-Hexane");
  struct Case {
    Extended T, P, v;
  } cases[] = {
      {507, 2960.06415973091L, 0.00522159983388666L},
      {507.5L, 2979.31748861785L, 0.00522346753797624L},
      {507.8499L, 2992.77968195116L, 0.00522479923979267L},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<double>(c.T)));
    int32_t err = 0;
    EXPECT_LT(Rel(PSat(*f, c.T, err), c.P), 1e-9);
    EXPECT_NEAR(static_cast<double>(TSat(*f, c.P, err)), static_cast<double>(c.T), 1e-5);
    EXPECT_EQ(err, 0);
    EXPECT_LT(Rel(At(*f, slotVolume, kP, c.P, kX, 0.5L, err), c.v), 1e-6);
    EXPECT_EQ(err, 0);
  }
}

// Krypton's and xenon's switched equations step their Gibbs energy at a
// fixed density a little above the critical one, below Tc. In their last
// 0.28 K (krypton) and 0.17 K (xenon) below Tc no two states of the
// rising branches have one pressure and one Gibbs energy: the line there is
// the pair of equal areas on the isotherm (the Maxwell construction on the
// pressure alone). It was the pair at a spinodal, where the stable phase
// changes, whose saturated state has derivatives without bound (cp of
// krypton's saturated liquid 0.2 K below Tc was -3.2E16 kJ/kg-K, xenon's
// vapour's 0.1 K below 1.6E15). Below that stretch, the pair of one Gibbs
// energy; xenon's loop closes 0.02 K below Tc, the flattest state from
// there. Expected values: tools/saturation-line-ends.py stable (the data
// files' terms in double precision, about 1E-10 in the volumes) and area
// (the equal-area pressures, to 0.01 kPa).
TEST_F(SaturationLineTopTest, KryptonAndXenonLinesAreTheEquationsOwnUpToTc) {
  struct Case {
    const char* Fluid;
    Extended T, P, vL, vV;  // K, kPa, m^3/kg
    double VTol = 1e-9;     // relative
  } cases[] = {
      {"Krypton", 209.0L, 5441.94359173L, 0.000929966496622L, 0.00137700607887L},  // one Gibbs energy
      {"Xenon", 289.565L, 5820.05347317L, 0.000803877187119L, 0.000978202787764L},  // one Gibbs energy
      // one Gibbs energy, the liquid below the step's density, 3 Pa under
      // the pressure where g steps on the liquid's branch (the regula
      // falsi of the search closed on that step: the pair at the liquid's
      // spinodal came back, 5 Pa low)
      {"Xenon", 289.7145L, 5837.06455607L, 0.000909978618158L, 0.000944863829505L, 3e-8},
      // one Gibbs energy, 1.5 % apart in density near where the loop
      // closes: the pair's densities carry 1E-8 of either evaluation's
      // rounding there
      {"Xenon", 289.72L, 5837.70849728L, 0.000921353038447L, 0.000936325193298L, 3e-8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Fluid) + " " + std::to_string(static_cast<double>(c.T)));
    auto f = Make(c.Fluid);
    int32_t err = 0;
    EXPECT_NEAR(static_cast<double>(PSat(*f, c.T, err)), static_cast<double>(c.P), 1e-7);
    EXPECT_LT(Rel(At(*f, slotVolume, kT, c.T, kX, 0, err), c.vL), c.VTol);
    EXPECT_LT(Rel(At(*f, slotVolume, kT, c.T, kX, 1, err), c.vV), c.VTol);
    EXPECT_EQ(err, 0);
    // (Xenon's line steps back 0.7 kPa where the pairs of equal areas
    // begin, 289.569 K: a pressure just below that has a second saturation
    // temperature there. The one found has the pressure.)
    const Extended Ts = TSat(*f, c.P, err);
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(static_cast<double>(PSat(*f, Ts, err)), static_cast<double>(c.P), 1e-6);
    EXPECT_EQ(err, 0);
  }
  // The pairs of equal areas: the pressure, and each saturated volume has
  // it on the equation; cp of each saturated state is finite and of the
  // size of its neighbours'.
  const struct {
    const char* Fluid;
    Extended BelowTc, P;  // K below Tc, kPa
  } areas[] = {{"Krypton", 0.2L, 5481.10L}, {"Krypton", 0.1L, 5496.51L}, {"Krypton", 0.01L, 5510.42L},
               {"Xenon", 0.1L, 5828.24L},   {"Xenon", 0.05L, 5834.18L}};
  for (const auto& c : areas) {
    SCOPED_TRACE(std::string(c.Fluid) + " " + std::to_string(static_cast<double>(c.BelowTc)));
    auto f = Make(c.Fluid);
    int32_t err = 0;
    const Extended T = At(*f, slotTCrit, 0, 0, 0, 0, err) - c.BelowTc;
    EXPECT_NEAR(static_cast<double>(PSat(*f, T, err)), static_cast<double>(c.P), 0.006);
    EXPECT_EQ(err, 0);
    for (Extended x : {0.0L, 1.0L}) {
      const Extended v = At(*f, slotVolume, kT, T, kX, x, err);
      EXPECT_EQ(err, 0);
      EXPECT_NEAR(static_cast<double>(At(*f, slotPressure, kT, T, kV, v * (x == 0 ? 0.999999L : 1.000001L), err)),
                  static_cast<double>(c.P), 0.05);
      const Extended cp = At(*f, slotSpecHeat, kT, T, kX, x, err);
      EXPECT_EQ(err, 0);
      EXPECT_GT(static_cast<double>(cp), 0) << static_cast<double>(x);
      EXPECT_LT(static_cast<double>(cp), 1000) << static_cast<double>(x);
    }
  }
  // Krypton's line at Tc itself is a pair of one Gibbs energy again,
  // 5511.9689 kPa (it was 5511.8408, at the spinodal).
  {
    auto f = Make("Krypton");
    int32_t err = 0;
    const Extended Tc = At(*f, slotTCrit, 0, 0, 0, 0, err);
    EXPECT_NEAR(static_cast<double>(PSat(*f, Tc, err)), 5511.9689, 1e-4);
    EXPECT_EQ(err, 0);
  }
  // Over the last 0.35 K up to Tc, in steps of 5 mK and across the start of
  // the stretch in steps of 0.1 mK: the line rises (but where the pairs of
  // equal areas begin: krypton's steps up 4.1 kPa at 209.1524 K, xenon's
  // back 0.7 kPa at 289.569 K), v_V >= v_L, the saturation temperature of
  // each pressure has that pressure.
  for (const char* name : {"Krypton", "Xenon"}) {
    auto f = Make(name);
    int32_t err = 0;
    const Extended Tc = At(*f, slotTCrit, 0, 0, 0, 0, err);
    const Extended start = std::string(name) == "Krypton" ? 209.152L : 289.567L;
    std::vector<Extended> temps;
    for (int k = 70; k >= 1; --k) temps.push_back(Tc - 0.005L * k);
    for (int k = -10; k <= 30; ++k) temps.push_back(start + 1E-4L * k);
    std::sort(temps.begin(), temps.end());
    Extended lastP = 0;
    int steps = 0;
    for (Extended T : temps) {
      SCOPED_TRACE(std::string(name) + " " + std::to_string(static_cast<double>(T)));
      const Extended P = PSat(*f, T, err);
      const Extended vL = At(*f, slotVolume, kT, T, kX, 0, err), vV = At(*f, slotVolume, kT, T, kX, 1, err);
      EXPECT_EQ(err, 0);
      if (!(P > lastP - 0.01L)) {
        ++steps;
        EXPECT_GT(static_cast<double>(P), static_cast<double>(lastP) - 1.0);
      }
      EXPECT_GE(static_cast<double>(vV), static_cast<double>(vL));
      const Extended Ts = TSat(*f, P, err);
      EXPECT_EQ(err, 0);
      EXPECT_NEAR(static_cast<double>(PSat(*f, Ts, err)), static_cast<double>(P), 1e-6 * static_cast<double>(P));
      EXPECT_EQ(err, 0);
      lastP = P;
    }
    EXPECT_LE(steps, 1);
  }
}

// Over the last 0.35 K below Tc of krypton and xenon, where the line's
// pairs of equal areas begin with a step of the line: the wet states come
// back from their quality and h, u, s or v, whose searches step in
// temperature across it.
TEST_F(SaturationLineTopTest, KryptonAndXenonWetStatesComeBackFromTheirQualityNearTc) {
  for (const char* name : {"Krypton", "Xenon"}) {
    auto f = Make(name);
    int32_t err = 0;
    const Extended Tc = At(*f, slotTCrit, 0, 0, 0, 0, err);
    const Extended start = std::string(name) == "Krypton" ? 209.152L : 289.567L;
    std::vector<Extended> temps;
    for (int k = 69; k >= 1; k -= 4) temps.push_back(Tc - 0.005L * k);
    for (int k = -10; k <= 30; k += 5) temps.push_back(start + 1E-4L * k);
    for (Extended T : temps) {
      SCOPED_TRACE(std::string(name) + " " + std::to_string(static_cast<double>(T)));
      // (Xenon's wet values step where the pairs of equal areas begin and
      // turn over beside it: in its 40 mK from 289.56 K some of them are
      // refused by their quality pair, before as now.)
      if (std::string(name) == "Xenon" && T > 289.56L && T < 289.6L) continue;
      for (Extended x : {0.0L, 0.5L, 1.0L}) {
        for (int32_t k : {kH, kU, kS, kV}) {
          const int slot = k == kH ? slotEnthalpy : k == kU ? slotIntEnergy : k == kS ? slotEntropy : slotVolume;
          const Extended y = At(*f, slot, kT, T, kX, x, err);
          ASSERT_EQ(err, 0);
          const Extended Tb = At(*f, slotTemperature, k, y, kX, x, err);
          EXPECT_EQ(err, 0) << k << " " << static_cast<double>(x);
          if (err) continue;
          const Extended back = At(*f, slot, kT, Tb, kX, x, err);
          const Extended scale = k == kV ? std::fabs(y) : std::max(std::fabs(y), Extended(k == kS ? 1 : 10));
          EXPECT_LT(static_cast<double>(std::fabs(back - y) / scale), 1e-6) << k << " " << static_cast<double>(x);
        }
      }
    }
  }
}

// Xenon's wet states in the 40 mK from 289.56 K, where its line of equal
// areas steps back and the wet values turn over beside the step: the last
// steps of the search's grid were 0.17 K wide, two roots inside one of them
// showed no change of sign, and these pairs were refused (217). Each answer
// must be a state of the pair: its own (T, x) gives the value back (the
// pair may name another temperature of the same value, which is as right).
TEST_F(SaturationLineTopTest, XenonsWetStatesWhereItsLineStepsBackComeBackFromTheirQuality) {
  auto f = Make("Xenon");
  int32_t err = 0;
  const struct {
    Extended T;
    int32_t Kind;
  } cases[] = {{289.58L, kU}, {289.58L, kH}, {289.58L, kS}, {289.56L, kV}, {289.565L, kV}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<double>(c.T)) + " kind " + std::to_string(c.Kind));
    const int slot = c.Kind == kH ? slotEnthalpy : c.Kind == kU ? slotIntEnergy : c.Kind == kS ? slotEntropy : slotVolume;
    const Extended y = At(*f, slot, kT, c.T, kX, 0.3L, err);
    ASSERT_EQ(err, 0);
    const Extended Tb = At(*f, slotTemperature, c.Kind, y, kX, 0.3L, err);
    ASSERT_EQ(err, 0);
    const Extended back = At(*f, slot, kT, Tb, kX, 0.3L, err);
    ASSERT_EQ(err, 0);
    const Extended scale = c.Kind == kV ? std::fabs(y) : std::max(std::fabs(y), Extended(c.Kind == kS ? 1 : 10));
    EXPECT_LT(static_cast<double>(std::fabs(back - y) / scale), 1e-6);
  }
}

// Toluene's equation has its own critical point 0.9 mK below the Tc it
// reports (591.749079 K); 40 microkelvins below that its loop spans a part
// in 1E3 of the density, narrower than the isotherm's samples. A fresh
// object answered the one state of the flattest isotherm there (both
// volumes 0.0034248 m^3/kg), one that had solved a neighbouring
// temperature before the pair; (v, x) of the saturated liquid was refused.
// Expected: tools/saturation-line-ends.py line Toluene 591.7490393337685
// (40 digits): 4126.42991055525 kPa, 0.0034200983049746 and
// 0.0034294668999425 m^3/kg (the program's pair settles at the rounding of
// the terms there, a part in 1E6 of the volumes).
TEST_F(SaturationLineTopTest, APairJustBelowTheEquationsOwnCriticalPointIsFoundWhateverCameBefore) {
  const Extended T = 591.7490393337685L;
  auto fresh = Make("Toluene");
  int32_t err = 0;
  const Extended vL = At(*fresh, slotVolume, kT, T, kX, 0, err), vV = At(*fresh, slotVolume, kT, T, kX, 1, err);
  EXPECT_EQ(err, 0);
  EXPECT_LT(Rel(vL, 0.0034200983049746L), 2e-6);
  EXPECT_LT(Rel(vV, 0.0034294668999425L), 2e-6);
  EXPECT_LT(Rel(At(*fresh, slotPressure, kT, T, kX, 0, err), 4126.42991055525L), 1e-9);
  auto used = Make("Toluene");
  for (Extended Tn : {T - 1E-3L, T - 1E-4L, T + 2E-5L, T - 2E-6L}) At(*used, slotVolume, kT, Tn, kX, 0, err);
  EXPECT_LT(Rel(At(*used, slotVolume, kT, T, kX, 0, err), vL), 1e-9);
  EXPECT_EQ(err, 0);
  auto other = Make("Toluene");
  const Extended Tb = At(*other, slotTemperature, kV, 0.0034201025938287665L, kX, 0, err);
  EXPECT_EQ(err, 0);
  EXPECT_LT(Rel(At(*other, slotVolume, kT, Tb, kX, 0, err), 0.0034201025938287665L), 1e-6);
}

}  // namespace
}  // namespace kov
