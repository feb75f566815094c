// Routines of the fluid types of pentane, heptane, octane and dodecane that
// their data files cannot say alone: the ancillaries above the critical
// temperature and the reference point of pentane's ideal part.
#include <gtest/gtest.h>

#include <cmath>

#include "core/RunState.h"
#include "properties/AlkaneFluids.h"
#include "properties/TolueneR227eaFluids.h"

namespace kov {
namespace {

// In the ideal-gas state at 273.15 K and 101.325 kPa pentane's ideal part
// gives h = 328.016907988 kJ/kg and s = 1.046156071 kJ/(kg K): h/(RT) =
// 1 + tau phi0_tau and s/R = tau phi0_tau - phi0 at delta0 = vr P0 M/(R T0).
TEST(AlkaneFluidsTest, PentaneIdealPartHasItsReferencePoint) {
  TPentaneFluid f(35);
  ASSERT_TRUE(f.DataOK) << f.LoadError;
  const Extended R = 8.315952424L / 72.147L, T0 = 273.15L;
  const Extended tau = 469.69L / T0, delta0 = (1 / 232.0L) * 101.325L * 72.147L / (8.315952424L * T0);
  const Extended phi0t = f.Phi0_tau(tau, delta0), phi0 = f.Phi0(tau, delta0);
  EXPECT_NEAR(static_cast<double>(R * T0 * (1 + tau * phi0t)), 328.016907988, 1e-6);
  EXPECT_NEAR(static_cast<double>(R * (tau * phi0t - phi0)), 1.046156071, 1e-8);
}

// Above Tc octane's vapour pressure is Pc (every power of a negative theta is
// 0) and dodecane's Pc e^0.08482288 (the temperature taken as Tc); below, the
// equations themselves, e.g. dodecane at 550 K: theta = 1 - 550/658.1, w =
// sqrt(theta), ln(P/Pc) = (0.08482288 - 1.589759 w + 1.867645 w^2
// - 31.99315 w^3 + 51.8547 w^4 - 34.92149 w^5)/(550/658.1) = -1.63298...,
// P = 354.68 kPa.
TEST(AlkaneFluidsTest, VapourPressureAboveTheCriticalTemperature) {
  TOctaneFluid octane(81);
  TDodecaneFluid dodecane(89);
  ASSERT_TRUE(octane.DataOK && dodecane.DataOK);
  EXPECT_NEAR(static_cast<double>(octane.P_satAnc(600, 0)), 2497, 1e-9);
  EXPECT_NEAR(static_cast<double>(dodecane.P_satAnc(700, 0)), 1817 * std::exp(0.08482288), 1e-6);
  EXPECT_NEAR(static_cast<double>(dodecane.P_satAnc(658.1L, 0)), 1817 * std::exp(0.08482288), 1e-6);
  EXPECT_NEAR(static_cast<double>(dodecane.P_satAnc(550, 0)), 354.683, 0.01);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
}

// Cyclohexane's vapour pressure above Tc is evaluated at T/Tc = 0.999999:
// theta = 1E-6, ln(P/Pc) = (-6.905101 theta + 1.080827 theta^1.5 - ...)/0.999999
// = -6.9041E-6.
TEST(AlkaneFluidsTest, CyclohexaneVapourPressureAboveTheCriticalTemperature) {
  TCyclohexaneFluid f(78);
  ASSERT_TRUE(f.DataOK) << f.LoadError;
  const double expected = 4075 * std::exp((-6.905101e-6 + 1.080827e-9) / 0.999999);
  EXPECT_NEAR(static_cast<double>(f.P_satAnc(600, 0)), expected, 1e-6);
  EXPECT_EQ(f.P_satAnc(600, 0), f.P_satAnc(553.64L, 0));
}

// Isopentane's saturation line is the phase equilibrium of its 22-term
// equation; it is to follow the vapour pressure of the published reference
// equation of isopentane (Lemmon and Span, 2006), here from an evaluation of
// that equation of our own, within 0.3 % from 220 K to 450 K (the type's own
// ancillary keeps within 0.2 % of it from 260 K up).
TEST(AlkaneFluidsTest, IsopentaneSaturationFollowsThePublishedVapourPressure) {
  TIsopentaneFluid f(60);
  ASSERT_TRUE(f.DataOK) << f.LoadError;
  const struct {
    double T, P;  // K, kPa
  } cases[] = {{220, 1.78036}, {260, 18.9085}, {300, 97.9495}, {340, 328.350},
               {380, 834.646}, {420, 1770.56}, {450, 2879.75}};
  for (const auto& c : cases) {
    kov::Run.ErrorCode = 0;
    const double p = static_cast<double>(f.SatPressure(c.T, 0));
    EXPECT_NEAR(p, c.P, 3e-3 * c.P) << "T = " << c.T;
  }
  EXPECT_EQ(kov::Run.ErrorCode, 0);
}

// Octane's and dodecane's saturated-vapour densities are the ancillary values:
// dodecane at 500 K, a = (1 - 500/658.1)^(1/3), ln(rho''/rho_r) = 0.9424839
// - 16.4278 a + 71.87494 a^2 - 96.47689 a^3 + 128.289 a^4
// + 66.10872 ln(500/658.1), rho_r = 1.33 * 170.33484 kg/m^3.
TEST(AlkaneFluidsTest, DodecaneSaturatedVapourIsTheAncillary) {
  TDodecaneFluid f(89);
  ASSERT_TRUE(f.DataOK);
  const double a = std::cbrt(1 - 500 / 658.1);
  const double ln = 0.9424839 - 16.4278 * a + 71.87494 * a * a - 96.47689 * a * a * a + 128.289 * a * a * a * a +
                    66.10872 * std::log(500 / 658.1);
  EXPECT_NEAR(static_cast<double>(f.rho_satVap(500)), 1.33 * 170.33484 * std::exp(ln), 1e-9);
}

// R227ea's vapour pressure never exceeds Pc (its polynomial in T/Tc gives
// 2999 e^-0.00352 = 2988.46 kPa at Tc, 2999 e^0.0757 at 380 K); its saturated-vapour density is the bare
// exponential, e^6.178812 = 482.4 kg/m^3 at Tc. Toluene's and R227ea's
// saturated-liquid densities are rho_r, unrefined, at Tc.
TEST(AlkaneFluidsTest, TolueneAndR227eaAncillariesAtTheCriticalPoint) {
  TTolueneFluid toluene(91);
  TR227eaFluid r227(93);
  ASSERT_TRUE(toluene.DataOK && r227.DataOK);
  EXPECT_NEAR(static_cast<double>(r227.P_satAnc(375.95L, 0)), 2988.46, 0.01);
  EXPECT_EQ(r227.P_satAnc(380, 0), 2999);
  EXPECT_EQ(r227.P_satAnc(475, 0), 2999);
  // T/Tc = 0.8: ln(P/Pc) = (-11.74548 + 24.58263 x - 23.77246 x^2 + 13.35308 x^3
  // - 2.42129 x^4)/x = -1.8109173
  EXPECT_NEAR(static_cast<double>(r227.P_satAnc(0.8L * 375.95L, 0)), 2999 * std::exp(-1.8109173), 1e-4);
  EXPECT_NEAR(static_cast<double>(r227.rho_satVap(375.95L)), std::exp(6.178812), 1e-6);
  EXPECT_NEAR(static_cast<double>(r227.rho_satLiq(375.95L)), 3.37 * 170.02886, 1e-9);
  EXPECT_NEAR(static_cast<double>(toluene.rho_satLiq(591.75L)), 291.99, 1e-9);
  EXPECT_NEAR(static_cast<double>(toluene.rho_satLiq(591.749999L)), 291.99, 1e-9);
}

// Neon's ideal part is finite at a density of 0: ln delta is taken at 1E-6
// there, 10.72380803 - 16.75308709 tau + 1.5 ln tau + ln 1E-6.
TEST(AlkaneFluidsTest, NeonIdealPartAtZeroDensity) {
  TNeonFluid f(55);
  ASSERT_TRUE(f.DataOK) << f.LoadError;
  const double expected = 10.72380803 - 16.75308709 * 2 + 1.5 * std::log(2.0) + std::log(1e-6);
  EXPECT_NEAR(static_cast<double>(f.Phi0(2, 0)), expected, 1e-9);
  EXPECT_NEAR(static_cast<double>(f.Phi0(2, 0.5)), expected - std::log(1e-6) + std::log(0.5), 1e-9);
}

// Xenon's blocks of terms meet over bands: around B (half-width 0.1) the
// weight of terms 37 to 46 falls from 1 to 0 while that of 47 to 56 rises
// (t^3 (10 - 15 t + 6 t^2), t = 1/4 a twentieth below B: 0.103515625),
// a half each at B itself, the two adding to 1 throughout; the ideal
// part's liquid correction applies only where delta > 1.00227 and tau > 1.
TEST(AlkaneFluidsTest, XenonSwitches) {
  TXenonFluid f(75);
  ASSERT_TRUE(f.DataOK) << f.LoadError;
  const Extended b = 1.0131868972L;
  const struct {
    Extended Delta;
    double Below, Above;
  } weights[] = {{b - 0.1L, 1, 0}, {b - 0.05L, 0.896484375, 0.103515625}, {b, 0.5, 0.5}, {b + 0.1L, 0, 1}};
  for (const auto& w : weights) {
    EXPECT_NEAR(static_cast<double>(f.TermWeight(36, w.Delta, 1.2L)), w.Below, 1e-12);
    EXPECT_NEAR(static_cast<double>(f.TermWeight(46, w.Delta, 1.2L)), w.Above, 1e-12);
  }
  // the correction at tau = 1.2: sum g_k 1.2^k + 0.44435064 ln 1.2
  const double t = 1.2;
  const double g = 0.19264642 / (t * t) - 0.87538506 / t + 2.4301208 - 2.82129622439 * t +
                   1.21277456417 * t * t - 0.140134189109 * t * t * t * t + 0.44435064 * std::log(t);
  const double below = static_cast<double>(f.Phi0(1.2L, 1.0022L)), above = static_cast<double>(f.Phi0(1.2L, 1.0023L));
  EXPECT_NEAR(above - below, g + std::log(1.0023 / 1.0022), 1e-9);
  EXPECT_NEAR(static_cast<double>(f.Phi0(0.9L, 1.5L) - f.Phi0(0.9L, 1.4L)), std::log(1.5 / 1.4), 1e-12);
}

// Above Tc krypton's vapour pressure is Pc (every power of a negative theta
// is 0).
TEST(AlkaneFluidsTest, KryptonVapourPressureAboveTheCriticalTemperature) {
  TKryptonFluid f(87);
  ASSERT_TRUE(f.DataOK) << f.LoadError;
  EXPECT_EQ(f.P_satAnc(250, 0), 5510);
  EXPECT_EQ(f.P_satAnc(209.433L, 0), 5510);
  EXPECT_LT(f.P_satAnc(209, 0), 5510);
}

}  // namespace
}  // namespace kov
