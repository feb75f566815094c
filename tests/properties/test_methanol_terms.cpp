// Methanol's residual part has, besides the terms of its data file, eight
// terms n delta^d exp(beta k_tau tau - alpha - (m k_delta delta)^c) that its
// type evaluates itself, with their derivatives. Every derivative the
// shared layer asks of the type (first ones for states, second ones for the
// phase equilibrium, the liquid's density and cp, cv and the speed of
// sound) is checked against an independent evaluation of the published
// equation: the 44 terms summed in 40-digit arithmetic (python, mpmath) and
// differentiated numerically at that precision.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "FluidCalls.h"
#include "core/FluidTable.h"
#include "properties/FluorineEthyleneFluids.h"
#include "properties/HelmholtzData.h"

namespace kov {
namespace {

class MethanolTermsTest : public FluidCallTest {};

struct TTermsCase {
  double Tau, Delta;
  // phir, d/ddelta, d2/ddelta2, d/dtau, d2/dtau2, d2/ddelta dtau; then
  // d2(phi0 + phir)/dtau2.
  double F, Fd, Fdd, Ft, Ftt, Fdt, Att;
};

// Around the critical point (the reducing point tau = delta = 1, a part in
// 2E6 of it, and the equation's own critical point at 512.6 K and
// rho_r/k_delta), the liquid and the vapour, the dense liquid near the
// lowest temperature, and a dilute vapour there, where the added terms
// outweigh all others.
const TTermsCase Cases[] = {
    {1.0, 1.0, -1.162893514466577, -0.78090509089637613, 0.5618117957325577, -3.6915333145461046,
     -9.8964109238622612, -1.8113577404459703, -16.201312663766132},
    {1.0000005, 0.9, -1.0818781578325321, -0.84064377559281627, 0.63418021451149175, -3.4997882606264586,
     -9.9544933720063151, -2.0350910451157795, -16.259386404968989},
    {0.9999995, 1.1, -1.2382824457401541, -0.72794941849328475, 0.49963387584997287, -3.8637232021454206,
     -9.7273928579889979, -1.637757603002751, -16.032303304850168},
    {1.0015216, 0.9914434, -1.1617958086053631, -0.78851780351259852, 0.57071501433614949, -3.6910599272022809,
     -9.9377421428943547, -1.8264845009570194, -16.216221301005466},
    {1.001, 0.75, -0.95135591703665549, -0.94752716930462031, 0.76361087835597834, -3.170581049853091,
     -9.8475253283935643, -2.5145964933754259, -16.135045332230821},
    {1.0025, 1.35, -1.4165116153072165, -0.62067160268204758, 0.40018627306995876, -4.2539122744532069,
     -8.6549158744070614, -1.3542535123496183, -14.916483430193914},
    {1.05, 2.4, -2.0961160120022044, -0.1100003504305944, 0.9737273001434442, -6.0610484767360876,
     -5.0212635466263382, -1.5044615541357572, -10.530314748650202},
    {1.2, 0.05, -0.14834357381593441, -3.2626667805333415, -13.687052698156234, -0.60979651077848755,
     -4.4325298915413066, -17.398806124309229, -8.2383424816536386},
    {1.5, 2.9, -5.3885619154251215, 0.062529555729371386, 2.0212600838141909, -8.0999193026994582,
     -1.8997452512960417, -0.96149366578686012, -3.9727039501615241},
    {2.5, 3.2, -14.218193426713514, 8.2527768625549696e-3, 3.8303409564254422, -9.332207487855466,
     -0.50364999006567985, -0.85581946533429717, -1.1100150108779412},
    {0.9, 0.3, -0.30904177643355674, -0.95360494331950493, 0.56607747679288613, -0.97240817534049092,
     -5.2138035891791747, -3.3453303427629054, -13.638301556420095},
    {0.92, 1.8, -1.2757583046060213, -0.30865113591289005, 0.46725869088056292, -4.3219115724634231,
     -7.1119640198272542, -1.651847848475221, -15.043990017367279},
    {2.9, 1.0e-6, -5.196573496005016, -1.5586523250102402e+7, -3.1169849260343477e+13, -119.82805917588246,
     -2.7636992184739057e+3, -3.5947124439793411e+8, -2.7641402991959389e+3},
};

TEST_F(MethanolTermsTest, EveryDerivativeAgreesWithTheIndependentEvaluation) {
  TMethanolFluid m(FindFluidIndex("Methanol"));
  ASSERT_TRUE(m.DataOK) << m.LoadError;
  // The data's derivatives are summed in double precision: a few parts in
  // 1E13 of the largest term, a part in 1E12 here.
  auto near = [](Extended got, double want) {
    return std::fabs(static_cast<double>(got) - want) <= 1e-12 * std::max(1.0, std::fabs(want));
  };
  for (const TTermsCase& c : Cases) {
    SCOPED_TRACE("tau=" + std::to_string(c.Tau) + " delta=" + std::to_string(c.Delta));
    const Extended tau = c.Tau, delta = c.Delta;
    EXPECT_PRED2(near, m.PhiR(tau, delta), c.F);
    EXPECT_PRED2(near, m.PhiR_delta(tau, delta), c.Fd);
    EXPECT_PRED2(near, m.PhiR_tau(tau, delta), c.Ft);
    Extended f = 0, fd = 0, fdd = 0;
    ASSERT_TRUE(m.ResidualDeltaDerivatives(tau, delta, f, fd, fdd));
    EXPECT_PRED2(near, f, c.F);
    EXPECT_PRED2(near, fd, c.Fd);
    EXPECT_PRED2(near, fdd, c.Fdd);
    Extended dd = 0, dt = 0, tt = 0;
    ASSERT_TRUE(m.SecondDerivatives(tau, delta, dd, dt, tt));
    EXPECT_PRED2(near, dd, c.Fdd);
    EXPECT_PRED2(near, dt, c.Fdt);
    EXPECT_PRED2(near, tt, c.Att);
    // The value and its first derivatives are the slots' own, whichever
    // route asks: the phase equilibrium compares the Gibbs energies that the
    // states' entropies are made of.
    EXPECT_EQ(f, m.PhiR(tau, delta));
    EXPECT_EQ(fd, m.PhiR_delta(tau, delta));
    // The data's part of the value is the shared evaluator's extended sum,
    // and the ideal part (kept per tau) the shared evaluator's at every delta.
    EXPECT_EQ(m.DataPhiR(tau, delta), m.THelmholtzFluid::PhiR(tau, delta));
    for (Extended d : {delta, 2 * delta, delta / 3})
      EXPECT_EQ(m.Phi0(tau, d), m.THelmholtzFluid::Phi0(tau, d));
  }
}

// cp, cv and the speed of sound come from the second derivatives at the
// state itself. Near the critical point the difference quotients of first
// derivatives that stood in for them were off by parts in 1E8 (cp of the
// saturated liquid half a kelvin below Tc by 5E-8). The references: the
// same mpmath evaluation, the saturated states from equal pressure and
// Gibbs energy, the single-phase ones from the pressure at (T, P).
TEST_F(MethanolTermsTest, HeatCapacitiesAndSoundSpeedNearTheCriticalPointAreTheEquations) {
  struct TCase {
    int32_t Kind2;
    double T, Y;
    double Cp, Cv, W;  // kJ/(kg K), m/s
  };
  const TCase cases[] = {
      {kX, 512.9, 0, 194.82446304495139, 4.142303870608715, 183.27184177443174},
      {kX, 512.9, 1, 320.81047882391082, 4.2159496867531604, 194.79037207745516},
      {kX, 505, 0, 13.613563035872779, 3.740338292629145, 232.33608707747324},
      {kX, 505, 1, 25.556923833701943, 4.0553960147720095, 233.61273315045665},
      {kP, 513, 8200, 59.390546218037957, 4.0559959498326317, 187.73300632823636},
      {kP, 514, 8104, 31.566443475504632, 4.0403373951674847, 222.11268655364559},
      {kP, 520, 9000, 44.440276098762066, 4.0834140320504998, 208.73069098517004},
  };
  auto f = Make("Methanol");
  ASSERT_TRUE(f);
  for (const TCase& c : cases) {
    SCOPED_TRACE("T=" + std::to_string(c.T) + (c.Kind2 == kX ? " x=" : " P=") + std::to_string(c.Y));
    int32_t err = 0;
    const double cp = static_cast<double>(CallSlot(*f, slotSpecHeat, kT, c.T, c.Kind2, c.Y, err));
    ASSERT_EQ(err, 0);
    const double cv = static_cast<double>(CallSlot(*f, slotCv, kT, c.T, c.Kind2, c.Y, err));
    ASSERT_EQ(err, 0);
    const double w = static_cast<double>(CallSlot(*f, slotSoundSpeed, kT, c.T, c.Kind2, c.Y, err));
    ASSERT_EQ(err, 0);
    EXPECT_NEAR(cp / c.Cp, 1, 1e-9);
    EXPECT_NEAR(cv / c.Cv, 1, 1e-9);
    EXPECT_NEAR(w / c.W, 1, 1e-9);
  }
}

}  // namespace
}  // namespace kov

namespace kov {
namespace {

// The equation's pressure at 512.6 K and rho_r/k_delta is 8101.1 kPa
// (mpmath, the published terms). This temperature lies below the equation's
// own critical temperature (its isotherm still has a loop there, from about
// 218 to 328 kg/m^3), so Pressure at that T and v is the pressure of the
// equation's phase equilibrium, 8103.995 kPa (equal pressure and Gibbs
// energy solved in mpmath), with the quality between its two densities.
TEST_F(MethanolTermsTest, PressureAtTheStatedCriticalPointIsTheEquationsAndItsEquilibrium) {
  TMethanolFluid m(FindFluidIndex("Methanol"));
  ASSERT_TRUE(m.DataOK) << m.LoadError;
  const double kDelta = 1.00863030999, rhoR = 281.496, tc = 513.38, t = 512.6;
  const double delta = 1 / kDelta, tau = tc / t;
  const double rT = 8.31448 / 32.04216 * t;
  const double direct = rhoR * delta * rT * (1 + delta * static_cast<double>(m.PhiR_delta(tau, delta)));
  EXPECT_NEAR(direct, 8101.114750674521, 1e-6);
  auto f = Make("Methanol");
  ASSERT_TRUE(f);
  int32_t err = 0;
  const double v = kDelta / rhoR;
  const double p = static_cast<double>(CallSlot(*f, slotPressure, kT, t, kV, v, err));
  ASSERT_EQ(err, 0);
  EXPECT_NEAR(p, 8103.995002890268, 1e-6);
  const double x = static_cast<double>(CallSlot(*f, slotQuality, kT, t, kV, v, err));
  ASSERT_EQ(err, 0);
  // Lever rule on the equilibrium densities 328.4051 and 218.1961 kg/m^3.
  EXPECT_NEAR(x, (1 / (rhoR * delta) - 1 / 328.405115182352) / (1 / 218.196072958528 - 1 / 328.405115182352), 1e-8);
}

}  // namespace
}  // namespace kov
