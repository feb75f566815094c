// The equation-of-state flash as a function of its inputs alone: the same
// call gives the same state whatever was solved before it, the evaluator's
// short cuts (tabulated powers, shared exponential factors, double-precision
// sums) agree with the terms evaluated one by one, and the difference
// quotients of the derived slots stay on their state's side of the
// saturation line.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "FluidCalls.h"
#include "UnitFixtures.h"
#include "app/BatchSolve.h"
#include "core/FluidTable.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "properties/Fluid.h"
#include "properties/FluidFactory.h"
#include "properties/HelmholtzData.h"

namespace kov {
namespace {

class HelmholtzFlashStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartBatchEngine(FindDataFolder(""));
    UseKelvinKpaKjUnits();
    kov::Run.ErrorCode = 0;
  }
  void TearDown() override {
    StartBatchEngine(FindDataFolder(""));
    kov::Run.ErrorCode = 0;
  }
  static Extended Call(TFluid& F, int Slot, int32_t Kind1, Extended V1, int32_t Kind2, Extended V2,
                       int32_t& Err) {
    return CallSlot(F, Slot, Kind1, V1, Kind2, V2, Err);
  }
};

// A two-phase state solved from (T, x) shares its P and s with the state the
// (P, s) flash finds from them, but that flash takes its temperature from
// the saturation pressure (to 0.001 K): the (P, s) call must give its own
// answer, the same right after the (T, x) call as after any other call.
// Single-phase (P, s) and (P, h) states likewise, fresh or after others.
TEST_F(HelmholtzFlashStateTest, TheSameCallGivesTheSameStateWhateverCameBefore) {
  struct TCase {
    const char* Fluid;
    Extended T;  // K, below Tc
  };
  const TCase cases[] = {{"R134a", 300}, {"Steam_IAPWS", 450}, {"CarbonDioxide", 280}, {"Propane", 300},
                         {"Nitrogen", 100}, {"Ethane", 250}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Fluid);
    const int32_t index = FindFluidIndex(c.Fluid);
    ASSERT_GT(index, 0);
    auto f = CreateFluidObject(index);
    ASSERT_TRUE(f);
    int32_t err;
    // Two-phase: s and P of (T, x = 0.5).
    const Extended s = Call(*f, slotEntropy, 1, c.T, 7, 0.5L, err);
    ASSERT_EQ(err, 0);
    const Extended P = Call(*f, slotPressure, 1, c.T, 7, 0.5L, err);
    ASSERT_EQ(err, 0);
    const Extended vAfterOwn = Call(*f, slotVolume, 2, P, 5, s, err);
    ASSERT_EQ(err, 0);
    Call(*f, slotVolume, 1, 0.9L * c.T, 2, 0.5L * P, err);  // an unrelated vapour
    const Extended vAfterOther = Call(*f, slotVolume, 2, P, 5, s, err);
    ASSERT_EQ(err, 0);
    EXPECT_EQ(vAfterOwn, vAfterOther);
    // Single phase: a vapour and a compressed liquid, from (P, s) and (P, h).
    for (Extended p : {0.3L * P, 3 * P}) {
      const Extended sv = Call(*f, slotEntropy, 1, c.T, 2, p, err);
      ASSERT_EQ(err, 0);
      const Extended hv = Call(*f, slotEnthalpy, 1, c.T, 2, p, err);
      ASSERT_EQ(err, 0);
      for (int32_t kind : {5, 3}) {
        const Extended y = kind == 5 ? sv : hv;
        Program.LastFluidState[10] = -1;
        const Extended fresh = Call(*f, slotTemperature, 2, p, kind, y, err);
        ASSERT_EQ(err, 0);
        EXPECT_NEAR(static_cast<double>(fresh), static_cast<double>(c.T), 1e-5 * c.T);
        Call(*f, slotVolume, 1, 1.2L * c.T, 2, 0.1L * P, err);
        Program.LastFluidState[10] = -1;
        EXPECT_EQ(Call(*f, slotTemperature, 2, p, kind, y, err), fresh);
      }
    }
  }
}

// (P, h), (P, u) and (P, s) half a kelvin on either side of the saturation
// line, and far from it: the state found again is the (T, P) flash's own,
// the liquid a liquid and the vapour a vapour (the same volume), whichever
// way the flash gets there.
TEST_F(HelmholtzFlashStateTest, PressurePairsFindTheStateOnItsOwnSideOfTheDome) {
  for (const char* name : {"Steam_IAPWS", "R134a", "Propane", "CarbonDioxide"}) {
    SCOPED_TRACE(name);
    const int32_t index = FindFluidIndex(name);
    ASSERT_GT(index, 0);
    auto f = CreateFluidObject(index);
    ASSERT_TRUE(f);
    const Extended Tc = CallFluidSlot(*f, slotTCrit, nullptr), Pc = CallFluidSlot(*f, slotPCrit, nullptr);
    int32_t err;
    for (Extended pr : {0.15L, 0.6L, 2.0L}) {
      const Extended P = pr * Pc;
      Extended Ts = 0;
      if (pr < 1) {
        f->ArgCount = 1;
        f->ArgKind[1] = 2;
        kov::Run.ErrorCode = 0;
        Extended a[3] = {P, 0, 0};
        Ts = CallFluidSlot(*f, slotTSat, a);
        ASSERT_EQ(kov::Run.ErrorCode, 0);
      }
      const Extended temps[4] = {Ts > 0 ? Ts - 0.5L : 0.8L * Tc, Ts > 0 ? Ts + 0.5L : 1.1L * Tc,
                                 Ts > 0 ? 0.9L * Ts : 1.3L * Tc, 1.2L * std::max(Ts, Tc)};
      for (Extended T : temps) {
        SCOPED_TRACE("P=" + std::to_string(static_cast<double>(P)) + " T=" + std::to_string(static_cast<double>(T)));
        const Extended v = Call(*f, slotVolume, 1, T, 2, P, err);
        if (err == 137) continue;  // beyond the fluid's temperature range
        ASSERT_EQ(err, 0);
        for (int32_t kind : {3, 4, 5}) {
          const int slot = kind == 3 ? slotEnthalpy : kind == 4 ? slotIntEnergy : slotEntropy;
          const Extended y = Call(*f, slot, 1, T, 2, P, err);
          ASSERT_EQ(err, 0);
          EXPECT_NEAR(static_cast<double>(Call(*f, slotTemperature, 2, P, kind, y, err)), static_cast<double>(T),
                      1e-6 * static_cast<double>(T))
              << "kind " << kind;
          EXPECT_EQ(err, 0);
          EXPECT_NEAR(static_cast<double>(Call(*f, slotVolume, 2, P, kind, y, err)), static_cast<double>(v),
                      1e-5 * static_cast<double>(v))
              << "kind " << kind;
        }
      }
    }
  }
}

// Far above their fitted pressures the equations of helium and hydrogen bend
// the isotherms just above Tc over into a pressure that falls with density:
// a second, denser root of the pressure, with cp < 0, that no fluid has. The
// (T, P) state is the one on the branch rising from the dilute gas, so h
// rises with T along the isobar on both sides of Tc (physics: cp > 0), and
// compressed states far above Pc come back through (P, h), (P, u) and (P, s)
// (their (T, P) state is the reference).
TEST_F(HelmholtzFlashStateTest, DenseStatesFarAbovePcLieOnTheRisingBranchOfTheirIsotherm) {
  struct TIsobar {
    const char* Fluid;
    Extended P;            // kPa
    Extended T[6];         // K, rising, across Tc
  };
  const TIsobar isobars[] = {
      {"Helium", 24920.1975L, {5.0L, 5.19L, 5.1953L, 5.2L, 5.25L, 5.3L}},
      {"Helium", 40095.53L, {5.0L, 5.19L, 5.1953L, 5.2L, 5.25L, 5.4L}},
      {"Hydrogen", 31935.75L, {32.5L, 33.1L, 33.19L, 33.5L, 34.0L, 35.0L}},
      {"Hydrogen", 39602.63L, {32.5L, 33.1L, 33.19L, 33.5L, 34.0L, 35.0L}},
      // Deuterium's isotherms just above Tc loop near 80 MPa (at 38.6 K the
      // pressure peaks at 83 MPa near 0.0051 m3/kg and falls to 75 MPa at
      // 0.0050): the iteration settled on the falling part, and the search
      // for the lightest root stepped over the peak: (T, P) was refused.
      {"Deuterium", 77571.9092370600082873L, {38.3L, 38.5L, 38.6L, 38.7L, 38.8L, 41.0L}},
  };
  int32_t err;
  for (const TIsobar& c : isobars) {
    auto f = CreateFluidObject(FindFluidIndex(c.Fluid));
    ASSERT_TRUE(f);
    Extended last = -1E30L;
    for (Extended T : c.T) {
      SCOPED_TRACE(std::string(c.Fluid) + " P=" + std::to_string(static_cast<double>(c.P)) +
                   " T=" + std::to_string(static_cast<double>(T)));
      const Extended h = Call(*f, slotEnthalpy, 1, T, 2, c.P, err);
      ASSERT_EQ(err, 0);
      EXPECT_GT(h, last);
      EXPECT_GT(Call(*f, slotSpecHeat, 1, T, 2, c.P, err), 0);
      EXPECT_EQ(err, 0);
      last = h;
    }
  }
  struct TState {
    const char* Fluid;
    Extended T, P;  // K, kPa
  };
  const TState states[] = {
      {"Helium", 3.7031749L, 24920.1975L},  {"Helium", 4.8827636L, 28919.146L}, {"Helium", 5.0311567L, 40095.534L},
      {"Helium", 555.9690638L, 69604.469L}, {"Helium", 253.3850585L, 69838.843L},
      {"Helium", 1199.511733L, 69689.372L}, {"Hydrogen", 21.1232727L, 31935.747L},
      {"Hydrogen", 31.0361746L, 33684.550L}, {"Hydrogen", 31.6941505L, 39602.633L},
      {"Deuterium", 230.33649461L, 77571.9092370600082873L},
  };
  for (const TState& c : states) {
    auto f = CreateFluidObject(FindFluidIndex(c.Fluid));
    ASSERT_TRUE(f);
    SCOPED_TRACE(std::string(c.Fluid) + " T=" + std::to_string(static_cast<double>(c.T)) +
                 " P=" + std::to_string(static_cast<double>(c.P)));
    const Extended v = Call(*f, slotVolume, 1, c.T, 2, c.P, err);
    ASSERT_EQ(err, 0);
    for (int32_t kind : {3, 4, 5}) {
      const Extended y = Call(*f, SlotOf[kind], 1, c.T, 2, c.P, err);
      ASSERT_EQ(err, 0);
      EXPECT_NEAR(static_cast<double>(Call(*f, slotTemperature, 2, c.P, kind, y, err)), static_cast<double>(c.T),
                  1e-6 * static_cast<double>(c.T))
          << "kind " << kind;
      EXPECT_EQ(err, 0) << "kind " << kind;
      EXPECT_NEAR(static_cast<double>(Call(*f, slotVolume, 2, c.P, kind, y, err)), static_cast<double>(v),
                  1e-6 * static_cast<double>(v))
          << "kind " << kind;
    }
  }
}

// Just above Tc deuterium's equation still loops (at 38.72 K the pressure
// peaks at 1770 kPa near delta 0.65 and dips to 1692 near 0.9): at a
// pressure above the peak the density iteration wanders about it from every
// start, yet the isotherm has one root. The (T, P) state is that root (its
// (T, v) pressure is P), and the near-critical state of seed cases comes
// back through (P, h), whose search passes these temperatures.
TEST_F(HelmholtzFlashStateTest, AStateAboveTheLoopOfAnIsothermJustAboveTcIsFound) {
  auto f = CreateFluidObject(FindFluidIndex("Deuterium"));
  ASSERT_TRUE(f);
  int32_t err;
  for (Extended T : {38.7234L, 38.72L, 38.73L}) {
    SCOPED_TRACE(static_cast<double>(T));
    const Extended P = 1773.92112145610100082L;
    const Extended v = Call(*f, slotVolume, 1, T, 2, P, err);
    ASSERT_EQ(err, 0);
    EXPECT_NEAR(static_cast<double>(Call(*f, slotPressure, 1, T, 6, v, err) / P), 1.0, 1e-9);
    EXPECT_EQ(err, 0);
  }
  const Extended T0 = 38.3333173L, P0 = 1773.92112145610100082L;
  const Extended h = Call(*f, slotEnthalpy, 1, T0, 2, P0, err);
  ASSERT_EQ(err, 0);
  EXPECT_NEAR(static_cast<double>(Call(*f, slotTemperature, 2, P0, 3, h, err)), static_cast<double>(T0),
              1e-6 * static_cast<double>(T0));
  EXPECT_EQ(err, 0);
}

// (T, h), (T, u), (T, s) of dense states where the value is taken twice on
// the isotherm: deuterium compressed far above Pc close to Tc (its h exceeds
// the saturated vapour's and the dilute gas's, and peaks just below the
// top of the bent-over isotherm), deuterium at 250 MPa (the same h again
// on the falling part beyond 500 MPa), cold water near 1 GPa (u has a
// minimum along the isotherm, the same u again above the highest
// pressure), liquid helium at 2.4 K and 14.6 MPa (its h peaks just below
// the isotherm's top, a window narrower than a step of the search). The answer is the stable state within the range: the (T, P)
// state the values came from.
TEST_F(HelmholtzFlashStateTest, TemperaturePairsFindTheStableDenseStateWithinTheRange) {
  struct TState {
    const char* Fluid;
    Extended T, P;  // K, kPa
    int32_t Kind;
  };
  const TState states[] = {
      {"Deuterium", 37.437798645L, 76700.75904L, 3},  {"Deuterium", 37.023263874L, 74307.84792L, 3},
      {"Deuterium", 37.016291322L, 75536.42315L, 3},  {"Deuterium", 315.6640609L, 250380.7693L, 3},
      {"Deuterium", 37.437798645L, 76700.75904L, 5},  {"Steam_IAPWS", 283.8504603L, 764453.1014L, 4},
      {"Steam_IAPWS", 273.149L, 1000000, 4},          {"Helium", 2.395062254L, 14627.27076L, 3},
  };
  int32_t err;
  for (const TState& c : states) {
    auto f = CreateFluidObject(FindFluidIndex(c.Fluid));
    ASSERT_TRUE(f);
    SCOPED_TRACE(std::string(c.Fluid) + " T=" + std::to_string(static_cast<double>(c.T)) +
                 " P=" + std::to_string(static_cast<double>(c.P)) + " kind " + std::to_string(c.Kind));
    const Extended v = Call(*f, slotVolume, 1, c.T, 2, c.P, err);
    ASSERT_EQ(err, 0);
    const Extended y = Call(*f, SlotOf[c.Kind], 1, c.T, 2, c.P, err);
    ASSERT_EQ(err, 0);
    EXPECT_NEAR(static_cast<double>(Call(*f, slotPressure, 1, c.T, c.Kind, y, err)), static_cast<double>(c.P),
                1e-6 * static_cast<double>(c.P));
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(static_cast<double>(Call(*f, slotVolume, 1, c.T, c.Kind, y, err)), static_cast<double>(v),
                1e-6 * static_cast<double>(v));
    EXPECT_EQ(err, 0);
  }
}

// Air's dew line rises steeply to its end at Tc (0.7 kPa in the last 0.2
// mK): the saturation temperature of a pressure just below Pc must still
// give that pressure back, and a wet state there (from (T, x)) comes back
// through (P, h) and (P, s) as a state with the pair's values (the wet
// states' h is not monotonic in x there, so the quality may differ).
TEST_F(HelmholtzFlashStateTest, AirJustBelowPcHasItsSaturationAndWetStates) {
  auto f = CreateFluidObject(FindFluidIndex("Air_ha"));
  ASSERT_TRUE(f);
  int32_t err;
  for (Extended P : {3784.90344601L, 3784.6L, 3784.99L}) {
    for (Extended x : {0.0L, 0.5L, 1.0L}) {
      SCOPED_TRACE("P=" + std::to_string(static_cast<double>(P)) + " x=" + std::to_string(static_cast<double>(x)));
      const Extended T = Call(*f, slotTemperature, 2, P, 7, x, err);
      ASSERT_EQ(err, 0);
      EXPECT_NEAR(static_cast<double>(Call(*f, slotPressure, 1, T, 7, x, err) / P), 1.0, 1e-8);
      EXPECT_EQ(err, 0);
    }
  }
  struct TWet {
    Extended T, x;  // K
  };
  const TWet wet[] = {{132.6309455957L, 0.6266152494L}, {132.62L, 0.5L}, {132.6311L, 0.9L}, {132.6L, 0.8L}};
  for (const TWet& c : wet) {
    SCOPED_TRACE("T=" + std::to_string(static_cast<double>(c.T)) + " x=" + std::to_string(static_cast<double>(c.x)));
    const Extended P = Call(*f, slotPressure, 1, c.T, 7, c.x, err);
    ASSERT_EQ(err, 0);
    for (int32_t kind : {3, 5}) {
      const Extended y = Call(*f, SlotOf[kind], 1, c.T, 7, c.x, err);
      ASSERT_EQ(err, 0);
      const Extended T = Call(*f, slotTemperature, 2, P, kind, y, err);
      ASSERT_EQ(err, 0) << "kind " << kind;
      const Extended x = Call(*f, slotQuality, 2, P, kind, y, err);
      ASSERT_EQ(err, 0);
      ASSERT_GE(x, 0);
      ASSERT_LE(x, 1);
      EXPECT_NEAR(static_cast<double>(T / c.T), 1.0, 1e-3);
      const Extended scale = kind == 3 ? std::max(std::fabs(y), Extended(10)) : std::max(std::fabs(y), Extended(1));
      EXPECT_NEAR(static_cast<double>((Call(*f, SlotOf[kind], 1, T, 7, x, err) - y) / scale), 0.0, 1e-6)
          << "kind " << kind;
      EXPECT_NEAR(static_cast<double>(Call(*f, slotPressure, 1, T, 7, x, err) / P), 1.0, 1e-6) << "kind " << kind;
    }
  }
}

// The calls of one equations text ask one state for several properties
// with the same inputs: the second finds the state remembered, even where
// the search settled the given value only to a part in 1E7 (a sentinel put
// into the remembered temperature comes back: no search ran).
TEST_F(HelmholtzFlashStateTest, TheSameInputsAgainFindTheStateRemembered) {
  struct TCase {
    const char* Fluid;
    int32_t Kind1;
    Extended V1;
    int32_t Kind2;
    Extended V2;
  };
  const TCase cases[] = {
      {"Methanol", 2, 8215.8723889357012462L, 5, -1.22907341499557077745L},
      {"Methanol", 2, 8215.8723889357012462L, 4, -253.86347858908325896L},
      {"Xenon", 2, 52857.1791004292616805L, 3, 58.1199622874981529572L},
      {"Deuterium", 1, 37.437798645L, 3, 300.627816668033286507L},
  };
  int32_t err;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Fluid);
    auto f = CreateFluidObject(FindFluidIndex(c.Fluid));
    ASSERT_TRUE(f);
    const int slot = c.Kind1 == 1 ? slotPressure : slotTemperature;
    const Extended first = Call(*f, slot, c.Kind1, c.V1, c.Kind2, c.V2, err);
    ASSERT_EQ(err, 0);
    const int index = c.Kind1 == 1 ? 2 : 1;
    Program.LastFluidState[index] = 12345;
    EXPECT_EQ(Call(*f, slot, c.Kind1, c.V1, c.Kind2, c.V2, err), 12345) << "first " << static_cast<double>(first);
    EXPECT_EQ(err, 0);
  }
}

// Ethanol 3.4 kPa above its saturation pressure at 300 K (8.8408 kPa, the
// equation's phase equilibrium; the type's ancillary gives 8.7537): cooled by 0.1 K at its volume the liquid enters the
// dome (a quality of 2E-8), so cv is the forward difference. Reference: the
// independent evaluator of tools/helmholtz-reference.py on the same
// equation, at 300 K and 12.2537 kPa (783.83 kg/m^3): cv = 2.144057 kJ/(kg K),
// w = 1134.649 m/s (the backward difference gave 2.513 and 1048).
TEST_F(HelmholtzFlashStateTest, EthanolJustAboveSaturationKeepsItsDifferencesInTheLiquid) {
  const int32_t index = FindFluidIndex("Ethanol");
  ASSERT_GT(index, 0);
  auto f = CreateFluidObject(index);
  ASSERT_TRUE(f);
  f->ArgCount = 1;
  f->ArgKind[1] = 1;
  kov::Run.ErrorCode = 0;
  Extended a[3] = {300, 0, 0};
  const Extended Ps = CallFluidSlot(*f, slotPSat, a);
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  ASSERT_NEAR(static_cast<double>(Ps), 8.8408, 1e-3);
  int32_t err;
  const Extended cv = Call(*f, slotCv, 1, 300, 2, 12.2537L, err);
  ASSERT_EQ(err, 0);
  EXPECT_NEAR(static_cast<double>(cv), 2.144057, 1e-3 * 2.144057);
  const Extended w = Call(*f, slotSoundSpeed, 1, 300, 2, 12.2537L, err);
  ASSERT_EQ(err, 0);
  EXPECT_NEAR(static_cast<double>(w), 1134.649, 3e-3 * 1134.649);
}

// The evaluator takes tau^t from a table of whole powers and powers of one
// root of tau, and each exp(-delta^c) once; the same sums with every power
// and factor taken term by term (exp(d ln delta + t ln tau), exp(-delta^c))
// agree to rounding, over fluids with roots of 2, 4 and 8, with irregular
// exponents and with scaled exponentials.
TEST(HelmholtzEvaluator, TabulatedPowersAgreeWithTermByTermPowers) {
  StartBatchEngine(FindDataFolder(""));
  for (const char* name : {"Steam_IAPWS.txt", "R134a.txt", "CarbonDioxide.txt", "R143a.txt", "R23.txt", "Toluene.txt",
                           "Helium.txt", "n-Dodecane.txt", "Air_ha.txt", "Methane.txt", "Ethane.txt"}) {
    SCOPED_TRACE(name);
    std::string error;
    auto d = LoadHelmholtzData(name, error);
    ASSERT_NE(d, nullptr) << error;
    THelmholtzData plain = *d;
    for (TResidualTerm& t : plain.Residual) {
      t.Fast.DTab = t.Fast.TTab = false;
      t.Fast.Factor = -1;
    }
    plain.NeedLogs = true;
    for (const auto& p : {std::pair<Extended, Extended>{0.5L, 0.05L}, {1.0L, 1.0L}, {1.3L, 2.4L}, {0.8L, 0.6L},
                          {2.2L, 2.9L}}) {
      Extended a[6], b[6];
      EvalPhiR(*d, 63, a, p.first, p.second);
      EvalPhiR(plain, 63, b, p.first, p.second);
      for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(static_cast<double>(a[k]), static_cast<double>(b[k]), 1e-11 * (1 + std::fabs(static_cast<double>(b[k]))))
            << "output " << k << " at tau " << static_cast<double>(p.first) << ", delta " << static_cast<double>(p.second);
    }
  }
}

// A trial density far beyond any state (delta = 1E80) overflows the double
// sums of the polynomial terms (delta^4 alone is 1E320): the evaluator
// answers from extended precision then, finite and of the polynomial's
// size, never infinite.
TEST(HelmholtzEvaluator, SumsBeyondTheDoubleRangeAreTakenInExtendedPrecision) {
  StartBatchEngine(FindDataFolder(""));
  std::string error;
  auto d = LoadHelmholtzData("Steam_IAPWS.txt", error);
  ASSERT_NE(d, nullptr) << error;
  Extended r[6];
  EvalPhiR(*d, 63, r, 1.0L, 1E80L);
  for (int k = 0; k < 6; ++k) EXPECT_TRUE(std::isfinite(r[k])) << k;
  EXPECT_GT(std::fabs(r[hoValue]), 1E300L);
}


// Far above the critical pressure methanol's equation bends its isobars near
// the lowest temperature of the range (the entropy at 550 MPa peaks just
// below the range and dips again just within it), so a value reached within
// the range is reached below it too. A compressed liquid of the range,
// given by its pressure and h, u or s in a fresh state, is found within the
// range: its (T, P) state has the value given, never the range message.
TEST_F(HelmholtzFlashStateTest, HighPressureLiquidIsFoundWithinTheRange) {
  struct TCase {
    Extended P;  // kPa
    Extended T;  // K, the state made by the (T, P) flash
  };
  const TCase cases[] = {{546760.682582367453108L, 200.97892516L}, {546760.682582367453108L, 190},
                         {546760.682582367453108L, 230}, {800000, 195}, {800000, 210}, {300000, 200}};
  auto f = CreateFluidObject(FindFluidIndex("Methanol"));
  ASSERT_TRUE(f);
  const Extended TMin = 175.61L, TMax = 620;
  for (const TCase& c : cases) {
    for (int32_t kind : {kS, kH, kU}) {
      SCOPED_TRACE(testing::Message() << "P=" << static_cast<double>(c.P) << " T=" << static_cast<double>(c.T)
                                      << " kind=" << kind);
      int32_t err;
      const Extended y = Call(*f, SlotOf[kind], kT, c.T, kP, c.P, err);
      ASSERT_EQ(err, 0);
      Program.LastFluidState[10] = -1;
      const Extended T = Call(*f, slotTemperature, kP, c.P, kind, y, err);
      ASSERT_EQ(err, 0);
      EXPECT_GE(T, TMin);
      EXPECT_LE(T, TMax);
      const Extended back = Call(*f, SlotOf[kind], kT, T, kP, c.P, err);
      ASSERT_EQ(err, 0);
      EXPECT_NEAR(static_cast<double>(back), static_cast<double>(y), 1e-8 * (std::fabs(static_cast<double>(y)) + 1));
    }
  }
}

}  // namespace
}  // namespace kov
