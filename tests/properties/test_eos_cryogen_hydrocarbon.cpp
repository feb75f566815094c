// Routines of the fluid types of air, nitrogen, argon, oxygen, propane,
// n-butane and isobutane that their data files cannot say: the edges of their
// ancillary equations, the guarded critical term of propane's conductivity
// and the basis independence of the transport routines.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "UnitFixtures.h"
#include "core/MessageNumbers.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "properties/AirNitrogenArgonOxygenFluids.h"
#include "properties/FluorineEthyleneFluids.h"
#include "properties/HydrocarbonTransport.h"
#include "properties/PropaneButaneFluids.h"

namespace kov {
namespace {

class CryogenHydrocarbonTest : public KelvinKpaKjTest {};

// P_satAnc(T, x) weighs the bubble and dew pressures by x; at and above the
// maxcondentherm both are its pressure, 3785.02 kPa.
TEST_F(CryogenHydrocarbonTest, AirSaturationPressureBetweenBubbleAndDew) {
  TAirHAFluid air(74);
  ASSERT_TRUE(air.DataOK) << air.LoadError;
  for (Extended T : {70.0L, 100.0L, 130.0L}) {
    EXPECT_EQ(air.P_satAnc(T, 0), air.P_bubble(T)) << static_cast<double>(T);
    EXPECT_EQ(air.P_satAnc(T, 1), air.P_dew(T)) << static_cast<double>(T);
    EXPECT_GT(air.P_bubble(T), air.P_dew(T)) << static_cast<double>(T);
  }
  for (Extended T : {132.6312L, 140.0L}) {
    EXPECT_EQ(air.P_bubble(T), 3785.02L);
    EXPECT_EQ(air.P_dew(T), 3785.02L);
  }
  // Above the maxcondentherm both saturated densities are the reducing one.
  EXPECT_EQ(air.rho_satLiq(140), 10.4477L * 28.9586L);
  EXPECT_EQ(air.rho_satVap(140), 10.4477L * 28.9586L);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
}

// Nitrogen's ancillary polynomial has a pressure minimum near 59 K (7.2 kPa)
// and rises again below it; below the triple point (12.52 kPa at 63.151 K)
// the saturation pressure continues as ln P = ln Pt + B (1/T - 1/Tt), so it
// keeps falling with T and every pressure below Pt has its temperature.
TEST_F(CryogenHydrocarbonTest, NitrogenSaturationBelowTheTriplePoint) {
  TNitrogenFluid n2(28);
  ASSERT_TRUE(n2.DataOK) << n2.LoadError;
  const Extended pt = n2.P_satAnc(63.151L, 0);
  EXPECT_NEAR(static_cast<double>(pt), 12.52, 0.01);
  EXPECT_EQ(pt, n2.AncillaryPressure(63.151L));
  Extended previous = pt;
  for (Extended T : {62.0L, 60.0L, 55.0L, 50.0L, 45.0L}) {
    const Extended p = n2.P_satAnc(T, 0);
    EXPECT_LT(p, previous) << static_cast<double>(T);
    EXPECT_GT(p, 0) << static_cast<double>(T);
    EXPECT_NEAR(static_cast<double>(n2.T_satAnc(p, 0)), static_cast<double>(T), 1e-9) << static_cast<double>(T);
    previous = p;
  }
  // above the triple point the layer's inversion of the printed ancillary
  EXPECT_NEAR(static_cast<double>(n2.T_satAnc(101.35L, 0)), 77.35, 0.01);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
}

// ln(P/Pc) = (Tc/T) (N1 theta + ...): above Tc only the first term remains, so
// the pressure exceeds Pc without an error; at T = 0 error 4.
TEST_F(CryogenHydrocarbonTest, AlkaneSaturationPressureAboveTcAndAtZero) {
  TPropaneFluid propane(52);
  ASSERT_TRUE(propane.DataOK) << propane.LoadError;
  const Extended T = 380, theta = 1 - T / 369.825L;
  EXPECT_NEAR(static_cast<double>(propane.P_satAnc(T, 0)),
              static_cast<double>(4247.09L * std::exp(-6.741653L * theta * 369.825L / T)), 1e-9);
  EXPECT_GT(propane.P_satAnc(T, 0), 4247.09L);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(propane.P_satAnc(0, 0), -999);
  EXPECT_EQ(kov::Run.ErrorCode, msgDivisionByZero);
}

// lambda = lambda0 + lambda_r (+ lambda_c at and above the critical density).
// Below it, a hand evaluation of propane's polynomials at T = 300 K and
// rho = 2 mol/L (Tr = 0.81118, rho_r = 2/(218.5/44.09562) = 0.40362):
// lambda0 = -0.00124778 + 0.00816371 Tr + 0.0199374 Tr^2 = 0.018494,
// lambda_r = sum (B1i + B2i Tr) rho_r^i = 0.0070666 -> 0.025561 W/(m K).
TEST_F(CryogenHydrocarbonTest, PropaneConductivityAndItsGuardedCriticalTerm) {
  TPropaneFluid propane(52);
  ASSERT_TRUE(propane.DataOK) << propane.LoadError;
  const Extended rhoC = 218.5L / 44.09562L;  // mol/L
  const Extended tr = 300 / 369.825L, rr = 2 / rhoC;
  const Extended B1[5] = {-0.0351152L, 0.17089L, -0.147688L, 0.0519283L, -0.00618662L};
  const Extended B2[5] = {0.0469195L, -0.148616L, 0.132457L, -0.0485636L, 0.00660414L};
  Extended expected = -0.00124778L + 0.00816371L * tr + 0.0199374L * tr * tr;
  for (int i = 0; i < 5; ++i) expected += (B1[i] + B2[i] * tr) * std::pow(rr, i + 1);
  EXPECT_NEAR(static_cast<double>(propane.ConductivityAt(300, 2)), static_cast<double>(expected), 1e-12);
  EXPECT_NEAR(static_cast<double>(expected), 0.025561, 2e-6);

  // At the critical density the term is C1/(C2 + |Tr - 1|); C2 < 0 makes the
  // denominator vanish 0.82 K from Tc: there and closer the term stays finite
  // and positive (denominator -C2).
  auto critical = [&](Extended T) { return propane.ConductivityAt(T, rhoC) - propane.ConductivityAt(T, rhoC * 0.999999L); };
  const Extended C1 = 0.000366486L, C2 = -0.00221696L;
  const Extended Tfar = 369.825L * 1.01L;  // |Tr - 1| = 0.01
  EXPECT_NEAR(static_cast<double>(critical(Tfar)), static_cast<double>(C1 / (C2 + 0.01L)), 1e-6);
  for (Extended T : {369.825L, 369.825L + 0.5L, 369.825L - 0.8L}) {
    const Extended c = critical(T);
    EXPECT_TRUE(std::isfinite(static_cast<double>(c))) << static_cast<double>(T);
    EXPECT_NEAR(static_cast<double>(c), static_cast<double>(C1 / -C2), 1e-6) << static_cast<double>(T);
  }
}

// The same state gives the same viscosity and conductivity on the mass and
// the molar basis (the routines divide the mass density by M themselves).
TEST_F(CryogenHydrocarbonTest, AlkaneTransportIsTheSameOnBothBases) {
  TButaneFluid butane(54);
  TArgonFluid argon(59);
  ASSERT_TRUE(butane.DataOK) << butane.LoadError;
  ASSERT_TRUE(argon.DataOK) << argon.LoadError;
  for (THelmholtzFluid* f : {static_cast<THelmholtzFluid*>(&butane), static_cast<THelmholtzFluid*>(&argon)}) {
    f->ArgCount = 2;
    f->ArgKind[1] = 1;  // T
    f->ArgKind[2] = 2;  // P
    Extended a[3] = {300, 5000, 0};
    Settings.UnitSystem.Basis = 0;
    const Extended etaMass = f->Viscosity(a), lambdaMass = f->Conductivity(a);
    ASSERT_EQ(kov::Run.ErrorCode, 0);
    Settings.UnitSystem.Basis = 1;
    const Extended etaMolar = f->Viscosity(a), lambdaMolar = f->Conductivity(a);
    ASSERT_EQ(kov::Run.ErrorCode, 0);
    EXPECT_NEAR(static_cast<double>(etaMolar), static_cast<double>(etaMass), 1e-12 * etaMass);
    EXPECT_NEAR(static_cast<double>(lambdaMolar), static_cast<double>(lambdaMass), 1e-12 * lambdaMass);
    EXPECT_GT(etaMass, 0);
    EXPECT_GT(lambdaMass, 0);
  }
}

// A hydrocarbon correlation whose coefficients make its result no number
// (a damaged block) is refused as error 142 for the property with -999; no
// value that is not a number reaches the user.
TEST_F(CryogenHydrocarbonTest, HydrocarbonTransportRefusesAResultThatIsNotANumber) {
  TButaneFluid butane(54);
  ASSERT_TRUE(butane.DataOK) << butane.LoadError;
  butane.ArgCount = 2;
  butane.ArgKind[1] = 1;  // T
  butane.ArgKind[2] = 2;  // P
  const std::vector<Extended> damaged(HydrocarbonBlockSize, std::numeric_limits<Extended>::quiet_NaN());
  struct Case {
    const char* Name;
    Extended (*Routine)(THelmholtzFluid&, const std::vector<Extended>&, Extended*);
  };
  for (const Case& c : {Case{"Viscosity", HydrocarbonViscosity}, Case{"Conductivity", HydrocarbonConductivity}}) {
    kov::Run.ErrorCode = 0;
    kov::Run.MessageParams[1].clear();
    Extended a[3] = {300, 5000, 0};
    EXPECT_EQ(c.Routine(butane, damaged, a), FailedOutput) << c.Name;
    EXPECT_EQ(kov::Run.ErrorCode, msgDataNotAvailableHere) << c.Name;
    EXPECT_EQ(kov::Run.MessageParams[1], c.Name);
  }
}

// Fluorine's saturated-vapour density is the ancillary itself:
// ln rho'' = (6.390446 - 2.577222 a + 1.677335 a^2 - 10.72073 a^3)/Tr, at
// 100 K (Tr = 0.692454, a = 0.675000): ln rho'' = 3.05860, rho'' = 21.2976
// kg/m^3 (the equation of state gives 21.48 kg/m^3 at the ancillary's 427.7
// kPa). Ethylene's liquid ancillary divides by (Tc/T - 1)^(1/3): at and
// above Tc it is the reducing density, and just below it finite.
TEST_F(CryogenHydrocarbonTest, AncillaryEdgesOfFluorineAndEthylene) {
  TFluorineFluid fluorine(90);
  ASSERT_TRUE(fluorine.DataOK) << fluorine.LoadError;
  const Extended tr = 100 / 144.414L, a = std::cbrt(1 - tr);
  const Extended expected = std::exp((6.390446L - 2.577222L * a + 1.677335L * a * a - 10.72073L * a * a * a) / tr);
  EXPECT_NEAR(static_cast<double>(fluorine.rho_satVap(100)), static_cast<double>(expected), 1e-12);
  EXPECT_NEAR(static_cast<double>(expected), 21.2976, 1e-4);

  TEthyleneFluid ethylene(34);
  ASSERT_TRUE(ethylene.DataOK) << ethylene.LoadError;
  const Extended rhoR = 7.634L * 28.054L;
  EXPECT_NEAR(static_cast<double>(ethylene.AncillaryDensity(282.3452L, true)), static_cast<double>(rhoR), 1e-9);
  EXPECT_NEAR(static_cast<double>(ethylene.AncillaryDensity(300, true)), static_cast<double>(rhoR), 1e-9);
  const Extended nearTc = ethylene.AncillaryDensity(282.3452L * (1 - 1e-12L), true);
  EXPECT_TRUE(std::isfinite(static_cast<double>(nearTc)));
  EXPECT_GT(nearTc, 0);
  EXPECT_EQ(kov::Run.ErrorCode, 0);

  // Phi0_tau is the derivative of Phi0 (a central difference of it here).
  for (Extended tau : {0.8L, 1.0L, 2.0L}) {
    const Extended h = 1e-6L;
    const Extended quotient = (ethylene.Phi0(tau + h, 1) - ethylene.Phi0(tau - h, 1)) / (2 * h);
    EXPECT_NEAR(static_cast<double>(ethylene.Phi0_tau(tau, 1)), static_cast<double>(quotient), 1e-7);
  }
}

}  // namespace
}  // namespace kov
