// Answers of the inverse pairs in the last kelvin below Tc and a rounding
// beside the saturation line: each answer gives back its two inputs, its
// own (T, P) or (T, x) gives back its state, and its mark (-100, 0..1,
// 100) is its state's. Where the equation has no stable state with the
// pair's values, the message says so (it said the call did not converge).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "FluidCalls.h"
#include "core/MessageNumbers.h"

namespace kov {
namespace {

class StatesBesideTheLineTest : public FluidCallTest {
 protected:
  Extended At(TFluid& F, int Slot, int32_t K1, Extended V1, int32_t K2, Extended V2, int32_t& Err) {
    return CallSlot(F, Slot, K1, V1, K2, V2, Err);
  }
};

double Rel(Extended a, Extended b) { return static_cast<double>(std::fabs(a / b - 1)); }

// A compressed liquid a few parts in 1E6 above a low saturation pressure
// lies within the volume band in which a search's state counts as the
// saturated liquid: air (Helmholtz, bubble line) at 60.38 K, 5.991864916798
// kPa, whose bubble pressure at that temperature is 5.99185005 kPa (the
// ancillary, 2.5E-6 below), was marked x = 0 by (P, v). It is the liquid.
TEST_F(StatesBesideTheLineTest, ALiquidAFewPartsIn1E6AboveTheLineIsMarkedALiquidByPressureAndVolume) {
  auto f = Make("Air_ha");
  int32_t err = 0;
  const Extended P = 5.991864916798418L, v = 0.0010471435101605388L;
  const Extended x = At(*f, slotQuality, kP, P, kV, v, err);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(x, -100);
  const Extended T = At(*f, slotTemperature, kP, P, kV, v, err);
  EXPECT_NEAR(static_cast<double>(T), -212.773854 + 273.15, 1e-5);
  // The bubble pressure at that temperature lies below P.
  EXPECT_LT(static_cast<double>(At(*f, slotPressure, kT, T, kX, 0, err)), static_cast<double>(P) * (1 - 1e-6));
  // (T, P) gives the liquid of that volume back.
  EXPECT_LT(Rel(At(*f, slotVolume, kT, T, kP, P, err), v), 1e-9);
  EXPECT_EQ(At(*f, slotQuality, kT, T, kP, P, err), -100);
  EXPECT_EQ(err, 0);
}

// The saturated liquid's own volume (to the 16 digits of a double) at a
// low temperature, given by (T, v): the equation's pressure at that volume
// came out 2.6E-6 below the saturation pressure (the pair settles a
// liquid's pressure to its own rounding), and the state was called a
// liquid at that pressure, whose (T, P) state is a vapour of 46670
// m^3/kg. It is the saturated liquid, at the saturation pressure.
// Methanol at 186.775 K: an independent evaluation of its equation gives
// a saturation pressure of 0.0010381995 kPa.
TEST_F(StatesBesideTheLineTest, TheSaturatedLiquidsOwnVolumeAtItsTemperatureIsTheSaturatedLiquid) {
  const struct {
    const char* Fluid;
    Extended T, Ps;  // K, kPa (independent; 0: not checked)
  } cases[] = {{"Methanol", static_cast<Extended>(-86.37457415889203) + 273.15L, 0.0010381995L}, {"R123", 170.0L, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Fluid);
    auto f = Make(c.Fluid);
    int32_t err = 0;
    const Extended Ps = At(*f, slotPressure, kT, c.T, kX, 0, err);
    if (c.Ps > 0) EXPECT_LT(Rel(Ps, c.Ps), 1e-7);
    for (Extended x : {0.0L, 1.0L}) {
      // The saturated volume as a double, and the doubles beside it.
      const double vs = static_cast<double>(At(*f, slotVolume, kT, c.T, kX, x, err));
      ASSERT_EQ(err, 0);
      for (double v : {std::nextafter(vs, 0.0), vs, std::nextafter(vs, 1.0)}) {
        SCOPED_TRACE(std::to_string(static_cast<double>(x)) + " " + std::to_string(v));
        const Extended P = At(*f, slotPressure, kT, c.T, kV, v, err);
        const Extended q = At(*f, slotQuality, kT, c.T, kV, v, err);
        EXPECT_EQ(err, 0);
        // A liquid lies at or above the saturation pressure, a vapour at
        // or below it; the saturated state at it.
        if (q == -100) EXPECT_GE(static_cast<double>(P), static_cast<double>(Ps));
        else if (q == 100) EXPECT_LE(static_cast<double>(P), static_cast<double>(Ps));
        else EXPECT_EQ(P, Ps);
        // Its state comes back from its own (T, P) or (T, x) (a pressure
        // within 1E-7 of the saturation pressure is refused as that by
        // (T, P): then the liquid's own volume is the saturated one).
        const Extended back = q >= 0 && q <= 1 ? At(*f, slotVolume, kT, c.T, kX, q, err)
                                               : At(*f, slotVolume, kT, c.T, kP, P, err);
        if (err == msgSaturationPressureGiven) {
          EXPECT_LT(Rel(P, Ps), 1e-7);
          EXPECT_LT(std::fabs(v / vs - 1), 1e-15);
          continue;
        }
        EXPECT_EQ(err, 0);
        EXPECT_LT(Rel(back, v), 1e-9);
      }
    }
  }
}

// The case as it was met: the temperature given in C (a double), the
// saturated liquid's volume printed to 17 digits.
TEST_F(StatesBesideTheLineTest, MethanolsSaturatedLiquidByItsTemperatureAndVolume) {
  auto f = Make("Methanol");
  int32_t err = 0;
  const Extended T = static_cast<Extended>(-86.37457415889203) + 273.15L, v = 0.0011191649653647239;
  const Extended P = At(*f, slotPressure, kT, T, kV, v, err);
  const Extended x = At(*f, slotQuality, kT, T, kV, v, err);
  EXPECT_EQ(err, 0);
  EXPECT_LT(Rel(P, 0.0010381995L), 1e-7);
  ASSERT_TRUE(x >= 0 && x <= 1) << static_cast<double>(x);
  EXPECT_LT(Rel(At(*f, slotVolume, kT, T, kX, x, err), v), 1e-12);
  EXPECT_EQ(err, 0);
}

// A pressure between the top of the saturation line at Tc and Pc names no
// saturated state for (P, h), (P, u) or (P, s): its isobar passes through a
// single phase, whose state is the answer (helium's (P, s) was refused,
// its (P, h) answered a wet state at Tc whose own pressure is 226.372
// kPa; oxygen's, R23's and carbon monoxide's states a fraction of a
// millikelvin above Tc were refused by (P, u) and (P, s)). Forward values
// from (T, P) of the fluids' equations.
TEST_F(StatesBesideTheLineTest, APressureAboveTheLinesTopAtTcNamesASinglePhaseForEnergyAndEntropy) {
  const struct {
    const char* Fluid;
    Extended T, P;  // K, kPa
  } cases[] = {{"Helium", -267.954475369835201L + 273.15L, 226.40933290328243L},
               {"Oxygen", -118.5685074L + 273.15L, 5042.99867898651040576L},
               {"R23", 26.1347894L + 273.15L, 4813.11191381832857372L},
               {"CarbonMonoxide", -140.3499823L + 273.15L, 3485.62733892318568518L}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Fluid);
    auto f = Make(c.Fluid);
    int32_t err = 0;
    const Extended v = At(*f, slotVolume, kT, c.T, kP, c.P, err);
    ASSERT_EQ(err, 0);
    for (int slot : {slotEnthalpy, slotIntEnergy, slotEntropy}) {
      const int32_t kind = slot == slotEnthalpy ? kH : slot == slotIntEnergy ? kU : kS;
      const Extended y = At(*f, slot, kT, c.T, kP, c.P, err);
      const Extended T = At(*f, slotTemperature, kP, c.P, kind, y, err);
      EXPECT_EQ(err, 0) << kind;
      EXPECT_NEAR(static_cast<double>(T), static_cast<double>(c.T), 1e-6 * static_cast<double>(c.T)) << kind;
      EXPECT_LT(Rel(At(*f, slotVolume, kP, c.P, kind, y, err), v), 1e-5) << kind;
      const Extended x = At(*f, slotQuality, kP, c.P, kind, y, err);
      EXPECT_TRUE(x == 100 || x == -100) << kind << " " << static_cast<double>(x);
    }
  }
}

// An R227ea liquid 0.2 K below Tc at 2996.39 kPa, between the line's top
// at Tc and Pc: (P, h) answered a wet state (x = 0.145) at 373.16 K, the
// ancillary's saturation temperature, whose saturation pressure on the
// equation is 2800.15 kPa. It is the liquid: h(T, P) at its temperature,
// 375.5699 K, where the equation's saturation pressure is 2941.196 kPa
// (tools/saturation-line-ends.py line), below P.
TEST_F(StatesBesideTheLineTest, AWetStateOfAPressureHasThatSaturationPressure) {
  auto f = Make("R227ea");
  int32_t err = 0;
  const Extended P = 2996.39115237902L, h = 160.93279983107738L;
  const Extended T = At(*f, slotTemperature, kP, P, kH, h, err);
  const Extended x = At(*f, slotQuality, kP, P, kH, h, err);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(x, -100);
  EXPECT_NEAR(static_cast<double>(T), 375.5699202, 1e-5);
  EXPECT_LT(Rel(At(*f, slotPressure, kT, T, kX, 0, err), 2941.19616930578L), 1e-8);
  EXPECT_LT(Rel(At(*f, slotEnthalpy, kT, T, kP, P, err), h), 1e-9);
  EXPECT_EQ(At(*f, slotQuality, kT, T, kP, P, err), -100);
  EXPECT_EQ(err, 0);
}

// Water (IAPWS-95) at 11.8 C: its u falls with the pressure up to a
// minimum past 1 GPa, and u = 25.418 kJ/kg lies at 907 MPa, a few per
// cent of the density below that minimum; a step of the bracketing search
// held both roots and (T, u) was refused.
TEST_F(StatesBesideTheLineTest, AColdLiquidsEnergyBesideItsMinimumAlongTheIsotherm) {
  auto f = Make("Steam_IAPWS");
  int32_t err = 0;
  const Extended T = 11.812543949624L + 273.15L, u = 25.41815441448886L;
  const Extended P = At(*f, slotPressure, kT, T, kU, u, err);
  EXPECT_EQ(err, 0);
  EXPECT_GT(static_cast<double>(P), 9.0e5);
  EXPECT_LT(static_cast<double>(P), 1.0e6);
  EXPECT_LT(static_cast<double>(std::fabs(At(*f, slotIntEnergy, kT, T, kP, P, err) - u)), 1e-6);
  EXPECT_EQ(err, 0);
}

// Deuterium's isotherm at 149 K reaches no pressure above about 310 MPa:
// the equation has no state there, which the message says (it said the
// call did not converge).
TEST_F(StatesBesideTheLineTest, APressureAboveTheIsothermsTopHasNoStateAndSaysSo) {
  auto f = Make("Deuterium");
  int32_t err = 0;
  At(*f, slotVolume, kT, 149, kP, 320000, err);
  EXPECT_EQ(err, msgEquationHasNoState);
}

// Above Tc some equations bend an isotherm into a loop: a search can settle
// on a density of it, which the (T, P) state of that pressure is not
// (ethanol's (P, v) answered 240.814 C, whose (T, P) state has 0.0060174
// m^3/kg, not 0.00305). The fluid has no stable state with those values.
TEST_F(StatesBesideTheLineTest, AStateOnAnEquationsLoopAboveTcIsNoAnswer) {
  auto f = Make("Ethanol");
  int32_t err = 0;
  At(*f, slotTemperature, kP, 6158.799223909115L, kV, 0.0030512108849695767L, err);
  if (err == 0) {
    // An answer is a state its own (T, x) or (T, P) gives back: here the
    // wet state 6 mK below Tc whose pressure, above Pc, is this one.
    const Extended T = At(*f, slotTemperature, kP, 6158.799223909115L, kV, 0.0030512108849695767L, err);
    const Extended x = At(*f, slotQuality, kP, 6158.799223909115L, kV, 0.0030512108849695767L, err);
    const Extended v = x >= 0 && x <= 1 ? At(*f, slotVolume, kT, T, kX, x, err)
                                        : At(*f, slotVolume, kT, T, kP, 6158.799223909115L, err);
    EXPECT_EQ(err, 0);
    EXPECT_LT(Rel(v, 0.0030512108849695767L), 1e-6);
    EXPECT_LT(static_cast<double>(T), 513.9);
  } else {
    EXPECT_EQ(err, msgEquationHasNoState);
  }
}

}  // namespace
}  // namespace kov
