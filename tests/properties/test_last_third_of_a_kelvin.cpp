// States in the last third of a kelvin below Tc, and states no equation has.
// The expected values come from independent evaluations of the fluids' own
// equations: tools/saturation-line-ends.py (xenon's pair of equal areas),
// tools/mh-near-critical-reference.py (the "_mh" family at 40 digits) and
// the IAPWS 2011 sublimation line (evaluated here); none is the program's
// own output.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "FluidCalls.h"
#include "core/MessageNumbers.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/Warnings.h"
#include "core/WorkspaceState.h"
#include "properties/PropertyState.h"

namespace kov {
namespace {

constexpr Extended K0 = 273.15L;
double D(Extended X) { return static_cast<double>(X); }

class LastThirdOfAKelvinTest : public FluidCallTest {
 protected:
  Extended Ask(const char* Fluid, int Slot, int32_t A, Extended Va, int32_t B, Extended Vb, int32_t& Err) {
    auto f = Make(Fluid);
    return CallSlot(*f, Slot, A, Va, B, Vb, Err);
  }
  Extended Tc(const char* Fluid) {
    auto f = Make(Fluid);
    int32_t err = 0;
    const Extended t = CallSlot(*f, slotTCrit, 0, 0, 0, 0, err);
    EXPECT_EQ(err, 0);
    return t;
  }
};

// A saturated state at Tc of the "_mh" family is the same whatever was asked
// before: the state of a saturation temperature found from P (which sits at
// Tc with that P) shares T and x with it but is another pair's answer.
TEST_F(LastThirdOfAKelvinTest, ASaturatedStateDoesNotDependOnTheCallBefore) {
  const Extended tc = Tc("Propane_mh");
  // mh-near-critical-reference.py Propane_mh 96.666666666666644 1
  const Extended reference = 4207.7223418665395L;
  for (const auto& before : {std::pair<Extended, Extended>{4230, 1}, {4220, 0}, {0, 0}}) {
    SCOPED_TRACE("after P=" + std::to_string(D(before.first)));
    int32_t err = 0;
    if (before.first > 0) Ask("Propane_mh", slotTemperature, kP, before.first, kX, before.second, err);
    const Extended P = Ask("Propane_mh", slotPressure, kT, tc, kX, 1, err);
    ASSERT_EQ(err, 0);
    EXPECT_NEAR(D(P), D(reference), 1e-7 * D(reference));
  }
  // Water: the saturated vapour at the temperature found for 1000 kPa is
  // the state that temperature gives alone, not 1000 kPa itself.
  int32_t err = 0;
  const Extended T1 = Ask("Steam", slotTemperature, kP, 1000, kX, 1, err);
  ASSERT_EQ(err, 0);
  const Extended after = Ask("Steam", slotPressure, kT, T1, kX, 1, err);
  ASSERT_EQ(err, 0);
  Workspace.SteamLastState.fill(BlankValue);
  const Extended alone = Ask("Steam", slotPressure, kT, T1, kX, 1, err);
  ASSERT_EQ(err, 0);
  EXPECT_EQ(D(after), D(alone));
}

// A volume below the densest liquid of the family's model, whose isochore
// has no positive pressure within reach above Tc, is no state: 912, never a
// state at -7.6 GPa or 3E20 kPa. A liquid's volume is still answered.
TEST_F(LastThirdOfAKelvinTest, AVolumeBelowAnyStateOfTheFluidIsRefused) {
  const struct {
    int32_t Kind;
    Extended Value, v;
  } refused[] = {{kH, 300, 0.0005L}, {kS, 5, 0.0001L}, {kH, 5000, 1E-5L}, {kU, 100, 0.0002L}};
  for (const auto& c : refused)
    for (int slot : {slotTemperature, slotPressure, slotQuality}) {
      SCOPED_TRACE("kind " + std::to_string(c.Kind) + " v=" + std::to_string(D(c.v)));
      int32_t err = 0;
      Ask("R134a_mh", slot, c.Kind, c.Value, kV, c.v, err);
      EXPECT_EQ(err, msgEquationHasNoState);
    }
  // The saturated liquid at 250 K (mh-near-critical-reference's liquid line):
  // its own volume with a little more enthalpy is a compressed liquid.
  int32_t err = 0;
  const Extended vf = Ask("R134a_mh", slotVolume, kT, 250, kX, 0, err);
  ASSERT_EQ(err, 0);
  const Extended hf = Ask("R134a_mh", slotEnthalpy, kT, 250, kX, 0, err);
  ASSERT_EQ(err, 0);
  const Extended T = Ask("R134a_mh", slotTemperature, kH, hf + 0.01L, kV, vf, err);
  EXPECT_EQ(err, 0);
  EXPECT_NEAR(D(T), 250, 0.01);
}

// Ice colder than its correlations (173.15 K) is said under the warnings;
// its fugacity is that of the vapour over it (the sublimation pressure, the
// IAPWS 2011 line, times the Poynting factor), not the 0.001 kPa of the
// reference state that was itself an ice.
TEST_F(LastThirdOfAKelvinTest, IceFugacityAndTheIceRangeWarning) {
  auto sublimation = [](double T) {  // kPa
    const double th = T / 273.16;
    const double s = -21.2144006 * std::pow(th, 0.00333333333) + 27.3203819 * std::pow(th, 1.20666667) -
                     6.10598130 * std::pow(th, 1.70333333);
    return 0.611657 * std::exp(s / th);
  };
  for (double T : {160.0, 200.0, 250.0}) {
    SCOPED_TRACE(T);
    int32_t err = 0;
    const Extended f = Ask("Water", slotFugacity, kT, T, kP, 100, err);
    ASSERT_EQ(err, 0);
    const double expected = sublimation(T) * std::exp(0.00109 * (100 - sublimation(T)) / (0.461526 * T));
    // (The substance's sublimation line is Hyland and Wexler's: about 1 %
    // from IAPWS's at 160 K.)
    EXPECT_NEAR(D(f), expected, 0.02 * expected);
  }
  const bool was = Settings.Preferences.DisplayWarningsPref;
  Settings.Preferences.DisplayWarningsPref = true;
  Warnings.Reset();
  int32_t err = 0;
  const Extended h = Ask("Steam", slotEnthalpy, kT, 100, kP, 100, err);
  EXPECT_EQ(err, 0);
  EXPECT_LT(D(h), -333);  // colder than the ice at its melting point
  ASSERT_FALSE(Warnings.WarningLines.empty());
  EXPECT_NE(Warnings.WarningLines[0].find("173.15 K"), std::string::npos) << Warnings.WarningLines[0];
  Warnings.Reset();
  Ask("Steam", slotEnthalpy, kT, 200, kP, 100, err);
  EXPECT_TRUE(Warnings.WarningLines.empty());
  Settings.Preferences.DisplayWarningsPref = was;
}

// Xenon 0.151 K below Tc: the isotherm has a second, small loop on its
// liquid branch, whose own pair is no pair of phases. The phases are the
// outermost roots: tools/saturation-line-ends.py area Xenon 289.589 (and
// 289.588).
TEST_F(LastThirdOfAKelvinTest, XenonsPhasesAreTheOutermostRootsOfTheIsotherm) {
  const Extended tc = Tc("Xenon");
  const struct {
    Extended dT, P, vL, vV;
  } cases[] = {{0.151L, 5822.18788099L, 0.000819622417298L, 0.00101074816036L},
               {0.152L, 5822.06876598L, 0.000818736460402L, 0.00101109502538L}};
  for (const auto& c : cases) {
    SCOPED_TRACE(D(c.dT));
    Program.LastFluidState.fill(BlankValue);
    int32_t err = 0;
    const Extended P = Ask("Xenon", slotPressure, kT, tc - c.dT, kX, 0, err);
    ASSERT_EQ(err, 0);
    EXPECT_NEAR(D(P), D(c.P), 1e-8 * D(c.P));
    const Extended vL = Ask("Xenon", slotVolume, kT, tc - c.dT, kX, 0, err);
    ASSERT_EQ(err, 0);
    const Extended vV = Ask("Xenon", slotVolume, kT, tc - c.dT, kX, 1, err);
    ASSERT_EQ(err, 0);
    EXPECT_NEAR(D(vL), D(c.vL), 2e-6 * D(c.vL));
    EXPECT_NEAR(D(vV), D(c.vV), 2e-6 * D(c.vV));
    // The saturated vapour is a vapour: its cp a hundred, not six hundred.
    const Extended cp = Ask("Xenon", slotSpecHeat, kT, tc - c.dT, kX, 1, err);
    ASSERT_EQ(err, 0);
    EXPECT_GT(D(cp), 0);
    EXPECT_LT(D(cp), 200);
  }
}

// Heat capacities within about 0.01 K of Tc: a positive number, or the
// words that there is none (the fitted liquid line of a blend turns back
// there, and a state where the isotherm falls has none).
TEST_F(LastThirdOfAKelvinTest, AHeatCapacityIsPositiveOrRefused) {
  const struct {
    const char* Fluid;
    int Slot;
    Extended T;
    int32_t Kind2;
    Extended Second;
  } cases[] = {
      {"R410A", slotSpecHeat, 72.12774624729707L + K0, kP, 13311.011746552856L},
      {"R410A", slotSpecHeat, 72.12777039037354L + K0, kX, 1},
      {"R410A", slotSpecHeat, 72.12777039037354L + K0, kX, 0},
      {"R407C", slotSpecHeat, 86.79443459764337L + K0, kP, 13323.439314130053L},
      {"R407C", slotCv, 86.79443459764337L + K0, kP, 13323.439314130053L},
      {"R507A", slotCv, 70.73879125399617L + K0, kP, 3714.3541485141072L},
      {"Ammonia_mh", slotSpecHeat, 132.27770686104634L + K0, kX, 1},
      {"Steam_IAPWS", slotSpecHeat, 373.94599853301577L + K0, kX, 1},
      {"R410A", slotSoundSpeed, 72.12774624729707L + K0, kP, 13311.011746552856L},
      // A vapour beside the dew line 0.96 K below Tc: no speed of sound of
      // the model there, which is not a search that failed (210).
      {"R410A", slotSoundSpeed, 71.16814484673654L + K0, kP, 4856.7415294592465L},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Fluid) + " slot " + std::to_string(c.Slot) + " T=" + std::to_string(D(c.T)));
    Workspace.RefrigerantLastState.fill(BlankValue);
    Program.LastFluidState.fill(BlankValue);
    int32_t err = 0;
    const Extended value = Ask(c.Fluid, c.Slot, kT, c.T, c.Kind2, c.Second, err);
    if (err == 0) EXPECT_GT(D(value), 0);
    // (142: no heat capacity; 912: a blend's liquid where its lines cross.)
    else EXPECT_TRUE(err == msgDataNotAvailableHere || err == msgEquationHasNoState) << err;
  }
}

// R410A's fitted lines cross in its last few tenths of a kelvin: at
// 72.12232 C the family's own bubble pressure (4946.3070 kPa) lies below its
// dew pressure (4946.5869), and both ends have one volume, 0.0025521 m^3/kg,
// 25 % above v_c (mh-near-critical-reference.py R410A 72.12232089937453 0
// and 1). A volume below that is no wet state of the lines: 912, not a
// quality of 1.46. The vapour (the equation's own) stands.
TEST_F(LastThirdOfAKelvinTest, ABlendsCrossedLinesGiveNoQualityAboveOne) {
  const Extended T = 72.12232089937453L + K0;
  int32_t err = 0;
  Ask("R410A", slotQuality, kT, T, kV, 0.0018L, err);
  EXPECT_EQ(err, msgEquationHasNoState);
  const Extended v = Ask("R410A", slotVolume, kT, T, kP, 4945, err);
  ASSERT_EQ(err, 0);
  EXPECT_NEAR(D(v), 0.0020373760112201844, 1e-9);
  const Extended x = Ask("R410A", slotQuality, kT, T, kV, 0.003L, err);
  ASSERT_EQ(err, 0);
  EXPECT_EQ(D(x), 100);
}

// A blend's saturated states in its last kelvin, as the family's own lines
// give them (mh-near-critical-reference.py FLUID T x): R410A's liquid line
// passes its vapour's volume 0.4963 K below Tc and its bubble line its dew
// line 0.2006 K below, and from there up (0.4, 0.1, 0.05 and 0.001 K below
// Tc) Pressure and Volume at x = 0 and 1 gave crossed pressures and one
// volume for both ends, and a pressure above the bubble line a liquid
// lighter than the vapour below it. None of these is a state of the model:
// 912. Half a kelvin below Tc, and R407C's, R404A's and R507A's ends within
// a tenth and a thousandth of a kelvin, keep their sound lines (bubble
// pressure at or above dew pressure, the liquid denser).
TEST_F(LastThirdOfAKelvinTest, ABlendsSaturatedEndsAreSoundOrRefused) {
  const Extended R410ATc = 72.12777777777777L;
  for (const Extended d : {0.4L, 0.1L, 0.05L, 0.001L}) {
    SCOPED_TRACE("R410A " + std::to_string(D(d)) + " K below Tc");
    for (const int slot : {slotPressure, slotVolume})
      for (const Extended x : {0.0L, 1.0L, 0.5L}) {
        Workspace.RefrigerantLastState.fill(BlankValue);
        int32_t err = 0;
        Ask("R410A", slot, kT, R410ATc - d + K0, kX, x, err);
        EXPECT_EQ(err, msgEquationHasNoState) << slot << " x " << D(x);
      }
  }
  const struct {
    const char* Fluid;
    Extended TC, Pb, Pd, vf, vg;
  } sound[] = {
      {"R410A", 71.6277777777778L, 4900.8764097605135L, 4900.4810261921881L, 0.0020505926218811499L,
       0.0020529400830913167L},
      {"R407C", 86.6944444444444L, 4644.4308270058536L, 4508.071215949424L, 0.0023473836421435267L,
       0.0030375448583725069L},
      {"R407C", 86.7934444444444L, 4652.3533006324263L, 4515.6284123867313L, 0.0022908142015671012L,
       0.0030296177825429566L},
      {"R404A", 72.05L, 3728.1513297078689L, 3724.5292134647702L, 0.0018413789788322403L, 0.0024610640024222365L},
      {"R404A", 72.149L, 3735.8709129881824L, 3732.4152604817854L, 0.0020015544303079728L, 0.0024221658932618427L},
      {"R507A", 70.6388888888889L, 3704.8936836333826L, 3704.8936836333826L, 0.0018883213471689382L,
       0.002371162862018843L},
  };
  for (const auto& c : sound) {
    SCOPED_TRACE(std::string(c.Fluid) + " T=" + std::to_string(D(c.TC)) + " C");
    Workspace.RefrigerantLastState.fill(BlankValue);
    int32_t err = 0;
    const Extended T = c.TC + K0;
    const Extended Pb = Ask(c.Fluid, slotPressure, kT, T, kX, 0, err);
    const Extended Pd = Ask(c.Fluid, slotPressure, kT, T, kX, 1, err);
    const Extended vf = Ask(c.Fluid, slotVolume, kT, T, kX, 0, err);
    const Extended vg = Ask(c.Fluid, slotVolume, kT, T, kX, 1, err);
    ASSERT_EQ(err, 0);
    EXPECT_NEAR(D(Pb / c.Pb), 1, 1e-7);
    EXPECT_NEAR(D(Pd / c.Pd), 1, 1e-7);
    EXPECT_NEAR(D(vf / c.vf), 1, 1e-6);
    EXPECT_NEAR(D(vg / c.vg), 1, 1e-6);
    EXPECT_GE(D(Pb), D(Pd));
    EXPECT_LT(D(vf), D(vg));
  }
  // At 72.12232 C the vapour below both lines (4945 kPa) stands; 4950 kPa,
  // above them, named a liquid 25 % lighter than that vapour.
  const Extended T = 72.12232089937453L + K0;
  int32_t err = 0;
  EXPECT_NEAR(D(Ask("R410A", slotVolume, kT, T, kP, 4945, err)), 0.0020373760112201844, 1e-9);
  EXPECT_EQ(err, 0);
  Ask("R410A", slotVolume, kT, T, kP, 4950, err);
  EXPECT_EQ(err, msgEquationHasNoState);
}

// A cold liquid's h and s hardly tell its pressure: Propylene's at
// 102.1597 K came back at 8.69290E-5 kPa, below the saturation pressure
// there, and was marked a liquid on the vapour's side of the line. The
// equation's phase equilibrium at that temperature (its Gibbs energies and
// pressures equal, evaluated anew with mpmath from data/fluids/Propylene.txt)
// is 8.69905473178E-5 kPa with a liquid of 0.00132923712427 m^3/kg: the
// saturated liquid, x = 0, which gives the pair back.
TEST_F(LastThirdOfAKelvinTest, ALiquidBelowTheSaturationPressureByItsEntropyIsTheSaturatedLiquid) {
  const Extended h = -790.3299104520963L, s = -3.8992767003673454L;
  int32_t err = 0;
  const Extended x = Ask("Propylene", slotQuality, kH, h, kS, s, err);
  ASSERT_EQ(err, 0);
  EXPECT_EQ(D(x), 0);
  const Extended P = Ask("Propylene", slotPressure, kH, h, kS, s, err);
  ASSERT_EQ(err, 0);
  EXPECT_NEAR(D(P / 8.69905473178E-5L), 1, 1e-9);
  const Extended v = Ask("Propylene", slotVolume, kH, h, kS, s, err);
  ASSERT_EQ(err, 0);
  EXPECT_NEAR(D(v / 0.00132923712427L), 1, 1e-8);
}

// n-Hexane 1.8 K below Tc: its equation's saturation pressure is
// 2924.05898 kPa, the saturated volumes 0.00501912 and 0.00542601 m^3/kg
// (saturation-line-ends.py line n-Hexane 506.0662225112455), both above v_c.
// A state above that pressure, denser than the saturated liquid, is a
// liquid (it was marked +100 by its volume's side of v_c); one below the
// saturation pressure stays a vapour.
TEST_F(LastThirdOfAKelvinTest, ALiquidBesideTcIsMarkedByTheSaturatedVolumes) {
  const Extended T = 232.9162225112455L + K0;
  Program.LastFluidState.fill(BlankValue);
  int32_t err = 0;
  const Extended x = Ask("n-Hexane", slotQuality, kT, T, kP, 2924.1916703339903L, err);
  ASSERT_EQ(err, 0);
  EXPECT_EQ(D(x), -100);
  const Extended v = Ask("n-Hexane", slotVolume, kT, T, kP, 2924.1916703339903L, err);
  ASSERT_EQ(err, 0);
  EXPECT_LT(D(v), 0.00501912165316106);
  const Extended xV = Ask("n-Hexane", slotQuality, kT, T, kP, 2923.9L, err);
  ASSERT_EQ(err, 0);
  EXPECT_EQ(D(xV), 100);
}

// Air (pseudo-pure) 0.04 K below its critical temperature 132.5306 K: its
// bubble pressure there is 3785.16460 kPa, above its reducing pressure
// 3785.02 kPa and below its critical 3786 kPa; its equation's liquid at that
// pressure has 0.00279027529 m^3/kg, at 3785.54 kPa 0.00278433181
// (40-digit evaluation of the data file's bubble line and residual terms,
// with tools/saturation-line-ends.py's Fluid). A state denser than the
// saturated liquid above the bubble pressure is a liquid (it was marked
// +100: the mark's pressure bound was the reducing pressure).
TEST_F(LastThirdOfAKelvinTest, AnAirLiquidAboveTheReducingPressureIsALiquid) {
  const Extended T = 132.5306L - 0.04L;
  Program.LastFluidState.fill(BlankValue);
  int32_t err = 0;
  const Extended x = Ask("Air_ha", slotQuality, kT, T, kP, 3785.54L, err);
  ASSERT_EQ(err, 0);
  EXPECT_EQ(D(x), -100);
  const Extended v = Ask("Air_ha", slotVolume, kT, T, kP, 3785.54L, err);
  ASSERT_EQ(err, 0);
  EXPECT_NEAR(D(v), 0.0027843318112836485, 1e-9 * 0.0027843318112836485);
  const Extended vL = Ask("Air_ha", slotVolume, kT, T, kX, 0, err);
  ASSERT_EQ(err, 0);
  EXPECT_NEAR(D(vL), 0.0027902752881873008, 1e-8 * 0.0027902752881873008);
  // The same state by its pressure and h or s.
  for (int32_t kind : {kH, kS}) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    const Extended y = Ask("Air_ha", kind == kH ? slotEnthalpy : slotEntropy, kT, T, kP, 3785.54L, err);
    ASSERT_EQ(err, 0);
    const Extended xy = Ask("Air_ha", slotQuality, kP, 3785.54L, kind, y, err);
    ASSERT_EQ(err, 0);
    EXPECT_EQ(D(xy), -100);
  }
}

// Hydrogen at 33.1 K lies between its equation's own critical temperature
// (32.938 K) and Tc (33.19 K), where the equation has no two phases and the
// flattest state of the isotherm, 1314.73166 kPa and 0.0320853590 m^3/kg,
// stands in for both saturated ones (tools/saturation-line-ends.py critical
// Hydrogen; its Fluid's flattest and the roots below at 40 digits). At
// 1314 kPa the state has 0.0327706182 m^3/kg: lighter than that volume,
// below its pressure, a vapour, though denser than v_c 0.0332115 (it was
// marked a liquid). At 1315 kPa (below Pc 1315.2) it has 0.0318394680, a
// liquid.
TEST_F(LastThirdOfAKelvinTest, AHydrogenVapourWhereTheEquationHasNoTwoPhasesIsAVapour) {
  struct Case {
    Extended P, v;
    double x;
  };
  for (const Case& c : {Case{1314, 0.0327706181950891117L, 100}, Case{1315, 0.0318394679957811896L, -100}}) {
    SCOPED_TRACE("P=" + std::to_string(D(c.P)));
    Program.LastFluidState.fill(BlankValue);
    int32_t err = 0;
    const Extended x = Ask("Hydrogen", slotQuality, kT, 33.1L, kP, c.P, err);
    ASSERT_EQ(err, 0);
    EXPECT_EQ(D(x), c.x);
    const Extended v = Ask("Hydrogen", slotVolume, kT, 33.1L, kP, c.P, err);
    ASSERT_EQ(err, 0);
    EXPECT_NEAR(D(v), D(c.v), 1e-9 * D(c.v));
  }
}

// Krypton's line steps by 4.4 kPa 0.281 K below Tc (equal Gibbs energies to
// 0.282 K, equal areas from 0.280 K): a pressure of the step has no
// saturated state of the equation, and is 44 kPa below Pc, not above the
// critical point.
TEST_F(LastThirdOfAKelvinTest, KryptonsStepIsNoCriticalPoint) {
  for (Extended P : {5465.0L, 5466.5L, 5468.0L})
    for (Extended x : {0.0L, 0.5L}) {
      SCOPED_TRACE(std::to_string(D(P)) + " x=" + std::to_string(D(x)));
      int32_t err = 0;
      Ask("Krypton", slotTemperature, kP, P, kX, x, err);
      EXPECT_EQ(err, msgEquationHasNoState);
    }
}

// A krypton liquid a fraction of a millikelvin below Tc by its entropy and
// volume: the isochore meets that entropy again half a millikelvin above Tc,
// on a branch whose own (T, P) state is 14 % off in volume and 3 % in
// entropy, and the search from 1.4 Tc settled there (marked +100). The
// answer is the liquid below Tc (here the saturated liquid 0.7 mK below
// Tc), which its own state gives back.
TEST_F(LastThirdOfAKelvinTest, AKryptonLiquidBesideTcByEntropyAndVolumeIsTheLiquid) {
  const Extended s = -0.6914190014555296L, v = 0.0010319672440921722L;
  const Extended tc = Tc("Krypton");
  int32_t err = 0;
  const Extended T = Ask("Krypton", slotTemperature, kS, s, kV, v, err);
  ASSERT_EQ(err, 0);
  const Extended P = Ask("Krypton", slotPressure, kS, s, kV, v, err);
  ASSERT_EQ(err, 0);
  const Extended x = Ask("Krypton", slotQuality, kS, s, kV, v, err);
  ASSERT_EQ(err, 0);
  EXPECT_LT(D(T), D(tc));
  EXPECT_GT(D(T), D(tc - 0.0011L));
  EXPECT_TRUE(x == -100 || x == 0) << D(x);
  // Its own state: the saturated liquid of its temperature, whose pressure
  // it has (to a part in 1E11), gives the volume and the entropy back.
  const Extended Ps = Ask("Krypton", slotPressure, kT, T, kX, 0, err);
  ASSERT_EQ(err, 0);
  EXPECT_NEAR(D(P / Ps), 1, 1e-9);
  EXPECT_NEAR(D(Ask("Krypton", slotVolume, kT, T, kX, 0, err)), D(v), 1e-8 * D(v));
  EXPECT_NEAR(D(Ask("Krypton", slotEntropy, kT, T, kX, 0, err)), D(s), 1e-8 * std::fabs(D(s)));
  EXPECT_EQ(err, 0);
}

// Neon's own saturation line ends 3.7 microkelvin below Tc, above the last
// point of the (h, x) search's grid below Tc (Tc (1 - 1E-7)): the stretch
// between the end and Tc had no points of its own, and a wet state there by
// its enthalpy and quality came back where the bracket closed, 3E-6 kJ/kg
// off its h. Found, it gives its h back to the search's precision. (An h
// below every wet state's of that quality, -307.27014 kJ/kg, has its only
// root of the equation at 21 K, below the range, and says so.)
TEST_F(LastThirdOfAKelvinTest, ANeonWetStateAboveTheEndOfItsLineByEnthalpyAndQuality) {
  const Extended x = 0.8656102984400073L, h = -307.27013L;
  const Extended tc = Tc("Neon");
  int32_t err = 0;
  const Extended T = Ask("Neon", slotTemperature, kH, h, kX, x, err);
  ASSERT_EQ(err, 0);
  EXPECT_LT(D(T), D(tc));
  EXPECT_GT(D(T), D(tc - 3.8E-6L));
  EXPECT_NEAR(D(Ask("Neon", slotEnthalpy, kT, T, kX, x, err)), D(h), 1e-9 * std::fabs(D(h)));
  EXPECT_EQ(err, 0);
  Ask("Neon", slotTemperature, kH, -307.27014247436284L, kX, x, err);
  EXPECT_EQ(err, msgTemperatureOutOfRange);
}

// Propylene's equation ends its saturation line about 2E-8 Tc below Tc;
// from there to Tc the (T, x) flash gives one state for every quality. Such
// a state by its (h, s) (made here from T and x, the expected values being
// that T and those h and s) is found, not refused: the searches above Tc met
// the pair again on an unstable branch and said no state (912).
TEST_F(LastThirdOfAKelvinTest, APropyleneStatePastTheEndOfItsLineIsFoundByEnthalpyAndEntropy) {
  const Extended tc = Tc("Propylene");
  struct Case {
    Extended Below, X;
  };
  for (const Case c : {Case{2E-11L, 0.3L}, Case{5E-9L, 1}, Case{1.5E-8L, 0}}) {
    SCOPED_TRACE(D(c.Below));
    const Extended T0 = tc * (1 - c.Below);
    int32_t err = 0;
    const Extended h = Ask("Propylene", slotEnthalpy, kT, T0, kX, c.X, err);
    const Extended s = Ask("Propylene", slotEntropy, kT, T0, kX, c.X, err);
    ASSERT_EQ(err, 0);
    const Extended T = Ask("Propylene", slotTemperature, kH, h, kS, s, err);
    ASSERT_EQ(err, 0);
    EXPECT_LE(D(T), D(tc));
    EXPECT_NEAR(D(T), D(T0), 1E-10 * D(tc));
    EXPECT_NEAR(D(Ask("Propylene", slotEnthalpy, kT, T, kX, c.X, err)), D(h), 1E-10 * std::fabs(D(h)));
    EXPECT_NEAR(D(Ask("Propylene", slotEntropy, kT, T, kX, c.X, err)), D(s), 1E-10 * std::fabs(D(s)));
    EXPECT_EQ(err, 0);
  }
  // The pair a sampler made the same way.
  int32_t err = 0;
  const Extended T = Ask("Propylene", slotTemperature, kH, -95.46912110257028L, kS, -0.9044397431530656L, err);
  ASSERT_EQ(err, 0);
  EXPECT_LE(D(T), D(tc));
  EXPECT_GT(D(T), D(tc * (1 - 2E-8L)));
}

}  // namespace
}  // namespace kov
