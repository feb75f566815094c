// States a hair off the saturation line, given back by their inverse pairs.
//
// A compressed liquid a few parts in 1E5 above its saturation pressure
// differs from the saturated liquid by a part in 1E9 or less of its volume,
// and by as little in its entropy and energy: a search that settles to a
// part in 1E9, or takes such a volume for the saturated liquid's own, comes
// back with the saturation pressure (one per cent too low at a tenth of a
// kilopascal), or with a wet state of nearly the same h and s at another
// temperature. The states below came out of a round trip over the fluids;
// each is a liquid and is found again as one, with its own pressure and
// temperature.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "FluidCalls.h"
#include "core/MessageNumbers.h"
#include "UnitFixtures.h"
#include "app/BatchSolve.h"
#include "core/FluidTable.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "properties/Fluid.h"
#include "properties/FluidFactory.h"
#include "properties/HelmholtzFluid.h"

namespace kov {
namespace {

class InverseBesideSaturationTest : public FluidCallTest {};

// The liquid at (T, P), P a little above the saturation pressure: every
// pair asked gives back T and P, and the state it gives is the liquid.
// (T, v) and (T, s) came back with the saturation pressure, (h, s) and
// (u, s) with a wet state 0.34 K colder; argon's with a pressure of its
// slot's difference quotient, not of the state's equation.
TEST_F(InverseBesideSaturationTest, ALiquidJustAboveSaturationIsFoundByItsPairs) {
  struct TCase {
    const char* Fluid;
    Extended T, P;
    int32_t A, B;
  } const cases[] = {
      {"Ethane", 112.53817575422337L, 0.1151408967L, kT, kV},
      {"Ethane", 112.53817575422337L, 0.1151408967L, kT, kS},
      {"Ethane", 135.25345778027204L, 2.332290106L, kT, kV},
      {"R22", 142.12391025603065L, 0.05538601415L, kT, kV},
      {"R22", 142.12391025603065L, 0.05538601415L, kT, kS},
      {"R22", 168.86601431421866L, 1.341930228L, kH, kS},
      {"R22", 168.86601431421866L, 1.341930228L, kT, kV},
      {"R32", 162.5144254223292L, 1.356117987L, kT, kV},
      {"R32", 171.68494228081383L, 3.333885648L, kT, kS},
      {"n-Butane", 164.80348780782433L, 0.06493154137L, kT, kV},
      {"n-Butane", 172.5791601674035L, 0.1573767639L, kT, kS},
      {"n-Butane", 172.6698708L, 2.190496492L, kU, kS},
      {"Steam_IAPWS", 318.22840857344812L, 9.635334249L, kT, kV},
      {"Steam_IAPWS", 326.95951470700169L, 14.88623981L, kT, kS},
      {"Propane", 145.02248394961978L, 0.153398594L, kT, kV},
      {"Propane", 132.56611985121918L, 0.02647155142L, kT, kS},
      {"Argon", 90.591280870725711L, 142.9685423L, kT, kV},
      {"Argon", 97.537128001979411L, 264.9878239L, kT, kS},
      // Terms of its own that are the data's arranged otherwise: the
      // Newton steps of the data's derivatives now serve it too. (T, s)
      // stopped at 1E-7 of s (0.03 kPa), (P, h) near Tc on the saturated
      // liquid 0.7 mK warmer, with the given h, not its own.
      {"Ammonia", 198.67191503489335L, 154.094501L, kT, kS},
      {"Ammonia", 222.50308473501224L, 39.48087997L, kT, kS},
      {"Ammonia", 378.4950728L, 6941.3653275505749L, kP, kH},
      {"Ammonia", 378.4950728L, 6941.3653275505749L, kP, kU},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Fluid) + " T=" + std::to_string(static_cast<double>(c.T)) +
                 " pair " + std::to_string(c.A) + std::to_string(c.B));
    auto f = Make(c.Fluid);
    int32_t err = 0;
    // As far above the equation's saturation pressure as the case lay above
    // the ancillary one it was found with.
    auto* hf = dynamic_cast<THelmholtzFluid*>(f.get());
    ASSERT_NE(hf, nullptr);
    const Extended P = c.P * CallSlot(*f, slotPSat, kT, c.T, 0, 0, err) / hf->P_satAnc(c.T, 0);
    ASSERT_EQ(err, 0);
    Extended val[8] = {0, c.T, P};
    for (int32_t k : {kH, kU, kS, kV, kX}) {
      val[k] = CallSlot(*f, SlotOf[k], kT, c.T, kP, P, err);
      ASSERT_EQ(err, 0);
    }
    ASSERT_EQ(val[kX], -100);
    const int32_t want = c.A == kT ? kP : kT;
    const Extended got = CallSlot(*f, SlotOf[want], c.A, val[c.A], c.B, val[c.B], err);
    ASSERT_EQ(err, 0);
    EXPECT_NEAR(static_cast<double>(got / val[want]), 1, want == kP ? 1e-6 : 1e-8);
    EXPECT_EQ(CallSlot(*f, slotQuality, c.A, val[c.A], c.B, val[c.B], err), -100);
  }
}

// The liquid's pressure and volume against equations evaluated apart from
// the program (tools/helmholtz-reference.py): water's pressure at (T, v)
// from IAPWS-95 (the program's gas constant differs by 2.7E-6), argon's
// liquid volume at (T, P) from Tegeler, Span and Wagner (1999), whose
// terms the program holds with the same constants.
TEST_F(InverseBesideSaturationTest, ALiquidsPressureAndVolumeAreTheEquations) {
  struct TCase {
    const char* Fluid;
    Extended T, Given;
    int32_t GivenKind;
    double Reference, Tol;
  } const cases[] = {
      {"Steam_IAPWS", 318.22840857344812L, 0.0010099582152957756L, kV, 9.63530105207815, 1e-5},
      // Within 2E-11 of the equation's own saturated-liquid volume (now the
      // saturated liquid, at the saturation pressure): a part in 1E11 of
      // this liquid's volume is 2E-5 of the pressure.
      {"Steam_IAPWS", 296.4736870323805L, 0.0010025871862244522L, kV, 2.8665835912577857, 3e-5},
      {"Argon", 90.591280870725711L, 142.9685423L, kP, 0.000727315345953346, 1e-10},
      {"Argon", 100, 1000, kP, 0.0007596000499567919, 1e-10},
      {"Argon", 120, 5000, kP, 0.0008392272028955576, 1e-10},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Fluid) + " T=" + std::to_string(static_cast<double>(c.T)));
    auto f = Make(c.Fluid);
    int32_t err = 0;
    const int32_t want = c.GivenKind == kV ? kP : kV;
    const Extended got = CallSlot(*f, SlotOf[want], kT, c.T, c.GivenKind, c.Given, err);
    ASSERT_EQ(err, 0);
    EXPECT_NEAR(static_cast<double>(got) / c.Reference, 1, c.Tol);
  }
}

// Water's saturation temperature of a pressure is the inverse of its
// saturation-pressure equation (Wagner and Pruss, the IAPWS 1992 form,
// inverted by python3/scipy) to the rounding, not to 8 parts in 1E6 of the
// pressure: a vapour 2E-5 below the saturation pressure, given by (P, s),
// came back as a wet state at a saturation temperature 1.5E-4 K low.
TEST_F(InverseBesideSaturationTest, WatersSaturationTemperatureGivesItsPressureBack) {
  // The boiling point of IAPWS-95 at 101.325 kPa is 373.124 K (its table 8
  // gives 932.203564 kPa at 450 K); the program's gas constant moves the
  // temperature by a part in 1E6.
  auto f = Make("Steam_IAPWS");
  int32_t err = 0;
  for (double P : {0.7, 11.40025890566105, 101.325, 1000.0, 10000.0, 22000.0}) {
    SCOPED_TRACE("P=" + std::to_string(P));
    const Extended T = CallSlot(*f, slotTSat, kP, P, 0, 0, err);
    ASSERT_EQ(err, 0);
    const Extended back = CallSlot(*f, slotPSat, kT, T, 0, 0, err);
    ASSERT_EQ(err, 0);
    EXPECT_NEAR(static_cast<double>(back / P), 1, 1e-12);
    if (P == 101.325) EXPECT_NEAR(static_cast<double>(T), 373.1243, 2e-3);
  }
  EXPECT_NEAR(static_cast<double>(CallSlot(*f, slotTSat, kP, 932.203564 * 8.3144 / 18.015268 / 0.46151805, 0, 0, err)),
              450, 1e-6);
  // A vapour 0.4 mK above the saturation temperature of its pressure.
  const Extended P = 11.400258905661049L;
  const Extended T = CallSlot(*f, slotTSat, kP, P, 0, 0, err) + 0.0004L;
  const Extended s = CallSlot(*f, slotEntropy, kT, T, kP, P, err);
  ASSERT_EQ(err, 0);
  const Extended back = CallSlot(*f, slotTemperature, kP, P, kS, s, err);
  EXPECT_NEAR(static_cast<double>(back), static_cast<double>(T), 1e-8 * 321.5);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(CallSlot(*f, slotQuality, kP, P, kS, s, err), 100);
}

// A saturated liquid or vapour given by its saturation pressure and its own
// h, u or s (each from the forward calls P_sat(T) and the (T, x) state) is
// that saturated state: quality 0 or 1 at the temperature it came from, on
// whichever side of the line the rounding of the forward calls put the
// value. Water's (P, s) liquid below 96 C came back as a liquid 3E-6 K cold
// (x = -100), ammonia's (P, h) at one point in five as a liquid or vapour.
TEST_F(InverseBesideSaturationTest, ASaturatedStateGivenByItsOwnValueIsSaturated) {
  struct TCase {
    const char* Fluid;
    double TLow, THigh;  // K
    int32_t Kind;
  } const cases[] = {
      {"Steam_IAPWS", 274.15, 369.15, kS}, {"Steam_IAPWS", 274.15, 600, kH}, {"Ammonia", 200, 400, kH},
      {"Ammonia", 200, 400, kS},           {"Ammonia", 200, 400, kU},        {"R134a", 180, 370, kH},
  };
  constexpr int Points = 60;
  for (const TCase& c : cases) {
    auto f = Make(c.Fluid);
    int missed = 0;
    for (int i = 0; i < Points; ++i) {
      const Extended T = c.TLow + (c.THigh - c.TLow) * i / (Points - 1);
      int32_t err = 0;
      const Extended P = CallSlot(*f, slotPSat, kT, T, 0, 0, err);
      ASSERT_EQ(err, 0);
      for (const Extended x : {0.0L, 1.0L}) {
        const Extended y = CallSlot(*f, SlotOf[c.Kind], kT, T, kX, x, err);
        ASSERT_EQ(err, 0);
        const Extended gotX = CallSlot(*f, slotQuality, kP, P, c.Kind, y, err);
        const Extended gotT = CallSlot(*f, slotTemperature, kP, P, c.Kind, y, err);
        if (err != 0 || gotX != x || std::signbit(gotX) || !(std::fabs(gotT - T) < 1e-8L * T)) {
          ++missed;
          ADD_FAILURE() << c.Fluid << " T=" << static_cast<double>(T) << " x=" << static_cast<double>(x)
                        << " kind " << c.Kind << ": x " << static_cast<double>(gotX) << ", T "
                        << static_cast<double>(gotT) << ", error " << err;
        }
      }
    }
    EXPECT_EQ(missed, 0) << c.Fluid << " kind " << c.Kind;
  }
}

// A saturated liquid or vapour given by its own volume and h, u, s or P,
// or by its h or u and s (each from the (T, x) state), is that saturated
// state: quality 0 or 1. The search's temperature is a little off the
// state's, and the saturated volume there differs from the given one: a
// vapour a part in 1E17 to 1E8 beyond it came back as +100, a liquid as
// -100.
TEST_F(InverseBesideSaturationTest, ASaturatedStateGivenByItsVolumeIsSaturated) {
  struct TCase {
    const char* Fluid;
    double T;  // K
  } const cases[] = {
      {"R134a", 250},      {"Steam_IAPWS", 400}, {"Krypton", 150},
      {"Ammonia", 300},    {"Isopentane", 350},  {"Hydrogen", 25},
  };
  const std::pair<int32_t, int32_t> pairs[] = {{kH, kV}, {kU, kV}, {kS, kV}, {kP, kV}, {kH, kS}, {kU, kS}};
  for (const TCase& c : cases) {
    auto f = Make(c.Fluid);
    for (const Extended x : {0.0L, 1.0L}) {
      for (const auto& [a, b] : pairs) {
        int32_t err = 0;
        const Extended ya = CallSlot(*f, SlotOf[a], kT, c.T, kX, x, err);
        const Extended yb = CallSlot(*f, SlotOf[b], kT, c.T, kX, x, err);
        ASSERT_EQ(err, 0) << c.Fluid;
        const Extended gotX = CallSlot(*f, slotQuality, a, ya, b, yb, err);
        EXPECT_EQ(err, 0) << c.Fluid << " kinds " << a << ", " << b << " x=" << static_cast<double>(x);
        EXPECT_NEAR(static_cast<double>(gotX), static_cast<double>(x), 1e-9)
            << c.Fluid << " kinds " << a << ", " << b << " x=" << static_cast<double>(x);
      }
    }
  }
}

// A compressed liquid lies within a part in 1E9 of the saturated liquid's
// volume up to well above its saturation pressure (a liquid hardly gives
// with pressure): each pair that holds a volume or an entropy and no
// temperature gives it back as the liquid it is, at its own pressure, not
// as the saturated liquid (quality 0, which says its pressure is the
// saturation pressure). R124 at 151.78382663 K and 0.0147845816 kPa lies
// 0.17 % above its saturation pressure (from the equation's own terms
// evaluated apart from the program, tools/helmholtz-reference.py); the others a tenth of a per cent and a
// part in 1E5 (R124 1E4) above the saturation pressure at their
// temperature.
TEST_F(InverseBesideSaturationTest, ACompressedLiquidNextToTheSaturatedVolumeIsNoSaturatedState) {
  {
    auto f = Make("R124");
    int32_t err = 0;
    const Extended P = 0.014784581626521066L, v = 0.0005649858593840072L;
    EXPECT_EQ(CallSlot(*f, slotQuality, kP, P, kV, v, err), -100);
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(static_cast<double>(CallSlot(*f, slotTemperature, kP, P, kV, v, err)), 151.7838266305, 1e-6);
    // (The program's saturation pressure there is 0.0147597 kPa.)
    EXPECT_NEAR(static_cast<double>(CallSlot(*f, slotPSat, kT, 151.7838266305L, 0, 0, err)), 0.01475953811, 2e-7);
    // Propane's liquid at 6.6E-7 kPa lies below the lowest pressure the
    // fluid takes as an input (1E-6 kPa): refused as out of range.
    auto g = Make("Propane");
    CallSlot(*g, slotQuality, kP, 6.558467218803273E-07L, kV, 0.0013634553686856727L, err);
    EXPECT_EQ(err, msgPressureOutOfRange);
  }
  // (The smaller step is as small as the pair tells apart from the
  // saturated liquid: R124's saturation pressure there is 15 Pa.)
  struct TCase {
    const char* Fluid;
    Extended T, Small;
  } const cases[] = {{"R124", 151.7838266305L, 1E-4L}, {"Propane", 200, 1E-5L},  {"R134a", 220, 1E-5L},
                     {"Ammonia", 220, 1E-5L},          {"n-Butane", 220, 1E-5L}, {"Steam_IAPWS", 300, 1E-5L}};
  // ((u, s) is left out: at a liquid's entropy its u changes by P dv
  // alone, parts in 1E12 over such a step of the pressure.)
  const std::pair<int32_t, int32_t> pairs[] = {{kP, kV}, {kH, kV}, {kU, kV}, {kS, kV}, {kH, kS}};
  for (const TCase& c : cases) {
    auto f = Make(c.Fluid);
    int32_t err = 0;
    const Extended Ps = CallSlot(*f, slotPSat, kT, c.T, 0, 0, err);
    ASSERT_EQ(err, 0) << c.Fluid;
    for (const Extended e : {1E-3L, c.Small}) {
      const Extended P = Ps * (1 + e);
      Extended val[8] = {0, c.T, P};
      for (int32_t k : {kH, kU, kS, kV, kX}) {
        val[k] = CallSlot(*f, SlotOf[k], kT, c.T, kP, P, err);
        ASSERT_EQ(err, 0) << c.Fluid;
      }
      ASSERT_EQ(val[kX], -100) << c.Fluid;
      for (const auto& [a, b] : pairs) {
        SCOPED_TRACE(std::string(c.Fluid) + " e=" + std::to_string(static_cast<double>(e)) + " kinds " +
                     std::to_string(a) + ", " + std::to_string(b));
        EXPECT_EQ(CallSlot(*f, slotQuality, a, val[a], b, val[b], err), -100);
        EXPECT_EQ(err, 0);
        if (a != kP) {
          const Extended gotP = CallSlot(*f, slotPressure, a, val[a], b, val[b], err);
          EXPECT_NEAR(static_cast<double>(gotP / P), 1, static_cast<double>(e) / 4);
        }
      }
    }
  }
}

// A state given by its temperature and h is the state the (T, P) flash of
// its pressure gives back. Deuterium's equation has a second liquid branch
// just below Tc: at 37.137 K its isotherm rises through 1450.06 kPa at
// 99.22 kg/m^3, denser than the saturated liquid (91.67 kg/m^3) yet below
// the saturation pressure (1464.21 kPa), where h takes the value of the
// liquid at 15211 kPa (159.18 kg/m^3) to 4E-5 kJ/kg (the equation's own
// terms evaluated apart from the program, tools/helmholtz-reference.py).
// The search stopped on that branch, a state (T, P) answers as vapour.
TEST_F(InverseBesideSaturationTest, AStateByItsTemperatureAndEnergyIsTheOneItsPressureGivesBack) {
  auto f = Make("Deuterium");
  int32_t err = 0;
  const Extended T = 273.15L - 236.01302818937546L, h = 30.797598629766576L;
  const Extended P = CallSlot(*f, slotPressure, kT, T, kH, h, err);
  ASSERT_EQ(err, 0);
  EXPECT_NEAR(static_cast<double>(P), 15211, 2);
  EXPECT_EQ(CallSlot(*f, slotQuality, kT, T, kH, h, err), -100);
  EXPECT_NEAR(static_cast<double>(CallSlot(*f, slotEnthalpy, kT, T, kP, P, err)), static_cast<double>(h), 1e-6);
  EXPECT_EQ(err, 0);
}

// Either side of where xenon's line passes from the pair of one Gibbs
// energy to the pair of equal areas (0.17 K below Tc), a saturated state
// comes back through (P, h), (P, u) and (P, s). (The ancillary line once
// stood above that start, its pressure below the line's: a pressure had
// two saturation temperatures, and the liquid took the ancillary's, the
// vapour the line's. The line itself now steps back 0.7 kPa there: a
// pressure just below the step has a saturation temperature on either
// side of it, and the state of either gives the pair back.)
TEST_F(InverseBesideSaturationTest, AStateAtEitherOfTwoSaturationTemperaturesOfAPressureComesBack) {
  struct TCase {
    Extended T, X;  // K, -
  } const cases[] = {{289.56642813L, 0}, {289.57180363L, 1}, {289.5685L, 0}, {289.5695L, 1}};
  auto f = Make("Xenon");
  auto* hf = dynamic_cast<THelmholtzFluid*>(f.get());
  ASSERT_TRUE(hf);
  for (const TCase& c : cases) {
    int32_t err = 0;
    const Extended P = CallSlot(*f, slotPressure, kT, c.T, kX, c.X, err);
    ASSERT_EQ(err, 0);
    for (const auto& [kind, slot] : {std::pair{kH, slotEnthalpy}, std::pair{kU, slotIntEnergy},
                                     std::pair{kS, slotEntropy}}) {
      const Extended value = CallSlot(*f, slot, kT, c.T, kX, c.X, err);
      ASSERT_EQ(err, 0);
      hf->ForgetMemos();
      Program.LastFluidState[10] = -1;
      const Extended T = CallSlot(*f, slotTemperature, kP, P, kind, value, err);
      const Extended x = CallSlot(*f, slotQuality, kP, P, kind, value, err);
      EXPECT_EQ(err, 0) << "T=" << static_cast<double>(c.T) << " kind " << kind;
      ASSERT_GE(x, 0);
      ASSERT_LE(x, 1);
      // The answer's own (T, x) state has the pressure and the value.
      EXPECT_LT(std::fabs(static_cast<double>(CallSlot(*f, slotPressure, kT, T, kX, x, err) / P - 1)), 1e-7)
          << "T=" << static_cast<double>(c.T) << " kind " << kind;
      EXPECT_NEAR(static_cast<double>(CallSlot(*f, slot, kT, T, kX, x, err)), static_cast<double>(value),
                  1e-6 * std::max(1.0, std::fabs(static_cast<double>(value))))
          << "T=" << static_cast<double>(c.T) << " kind " << kind;
      EXPECT_EQ(err, 0);
    }
  }
}

// A vapour a tenth of a millikelvin or less beside the saturated vapour, by
// its pressure with u, h or s: a trial temperature of the isobar's search
// fell within the (T, P) flash's 1E-7 of the saturation pressure, and the
// state was answered as the saturated vapour (krypton's u 7.5E-5 kJ/kg,
// s 6E-7 kJ/kg-K beyond it). Each comes back as the vapour it is, at its
// own temperature (T_sat of P plus dT; the first row's u is a state drawn
// 1.2E-4 K above the line).
TEST_F(InverseBesideSaturationTest, AVapourAHairBesideTheSaturatedVapourIsNoSaturatedState) {
  struct TCase {
    const char* Fluid;
    Extended P, dT;  // kPa, K
    int32_t Kind;
    Extended Y;      // the value given (0: the state's own at T_sat + dT)
  } const cases[] = {
      {"Krypton", 3301.72543714478824728L, 1.2014727E-4L, kU, -26.6868105482009713159L},
      {"Krypton", 3301.725L, 3e-5L, kU, 0},
      {"Krypton", 3301.725L, 1e-4L, kS, 0},
      {"Krypton", 3301.725L, 1e-4L, kH, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Fluid) + " kind " + std::to_string(c.Kind) + " dT " + std::to_string(static_cast<double>(c.dT)));
    auto f = Make(c.Fluid);
    int32_t err = 0;
    const Extended Ts = CallSlot(*f, slotTemperature, kP, c.P, kX, 1, err);
    ASSERT_EQ(err, 0);
    const Extended T = Ts + c.dT;
    const Extended Y = c.Y != 0 ? c.Y : CallSlot(*f, SlotOf[c.Kind], kT, T, kP, c.P, err);
    ASSERT_EQ(err, 0);
    auto g = Make(c.Fluid);
    EXPECT_EQ(CallSlot(*g, slotQuality, kP, c.P, c.Kind, Y, err), 100);
    const Extended Tback = CallSlot(*g, slotTemperature, kP, c.P, c.Kind, Y, err);
    ASSERT_EQ(err, 0);
    EXPECT_NEAR(static_cast<double>(Tback - Ts), static_cast<double>(c.dT), 1e-6);
    EXPECT_NEAR(static_cast<double>(CallSlot(*g, SlotOf[c.Kind], kT, Tback, kP, c.P, err)), static_cast<double>(Y),
                1e-7 * (std::fabs(static_cast<double>(Y)) + 1));
    EXPECT_EQ(err, 0);
  }
}

}  // namespace
}  // namespace kov
