// Water (1984) states on and beside the saturation line: the critical
// temperature, where no dome is left, the pairs of a quality with h, u, s
// or v across the whole dome (including the ice side), and wet states
// given by their energy and entropy. Each state is made by the forward call
// (T, x) and must come back from the pair; where the pair fits more than
// one saturation temperature (hg passes through a maximum near 235 C, and
// sf + x (sg - sf) is not monotonic at every quality) any answer is a state
// of those inputs, which the test checks by asking the surface for that
// state again. Every call solves: the last state is forgotten first.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "FluidCalls.h"
#include "core/MessageNumbers.h"
#include "core/WorkspaceState.h"
#include "properties/SteamCore.h"
#include "properties/SteamNBS.h"

namespace kov {
namespace {

class SteamSaturationPairsTest : public FluidCallTest {
 protected:
  // The whole state of (K1 = A, K2 = B): T, P, h, u, s, v, x at [1..7].
  std::array<Extended, 8> State(int32_t K1, Extended A, int32_t K2, Extended B, int32_t& Err) {
    Workspace.SteamLastState[SteamStateValid] = 0;
    const int slot = K1 != kX && K2 != kX ? slotQuality : (K1 != kT && K2 != kT ? slotTemperature : slotPressure);
    CallSlot(Water, slot, K1, A, K2, B, Err);
    std::array<Extended, 8> s{};
    for (int k = 1; k <= 7; ++k) s[k] = Workspace.SteamLastState[k];
    return s;
  }
  TSteamNBS Water;
};

// At the critical temperature (647.134 K) and above, every state is a
// single phase: the critical volume there is the critical point's fluid, not
// a wet mixture of the two sides of a dome (the auxiliary equation's dome
// closes only at 647.1422 K). Just below it the dome is still there.
TEST_F(SteamSaturationPairsTest, NoDomeAtOrAboveTheCriticalTemperature) {
  int32_t err = 0;
  for (Extended T : {SteamTCrit, SteamTCrit + 0.004L}) {
    SCOPED_TRACE(std::to_string(static_cast<double>(T)));
    const auto st = State(kT, T, kV, SteamVCrit, err);
    ASSERT_EQ(err, 0);
    EXPECT_EQ(st[kX], 100);
    // The critical pressure, within the difference of the surface's own
    // critical point (22.055 MPa at 647.126 K) from the substance's.
    EXPECT_NEAR(static_cast<double>(st[kP]), 22064, 30);
    // The same state by (h, v) and by (T, P).
    // (At Tc itself the same h and v also fit a wet state a few microkelvin
    // below it, inside the dome.)
    const auto hv = State(kH, st[kH], kV, SteamVCrit, err);
    ASSERT_EQ(err, 0);
    EXPECT_NEAR(static_cast<double>(hv[kT]), static_cast<double>(T), 1e-4);
    if (hv[kT] >= SteamTCrit) EXPECT_EQ(hv[kX], 100);
    const auto tp = State(kT, T, kP, st[kP] * 1.01L, err);
    ASSERT_EQ(err, 0);
    EXPECT_EQ(tp[kX], 100);
  }
  // 0.13 K below it the critical volume is a wet state.
  const auto wet = State(kT, 647.0L, kV, SteamVCrit, err);
  ASSERT_EQ(err, 0);
  EXPECT_GT(wet[kX], 0);
  EXPECT_LT(wet[kX], 1);
}

// A quality with h, u, s or v on a grid from -100 C to 373.5 C and x from 0
// to 1: each state comes back, as that state or as another saturated state
// with the same value and quality.
TEST_F(SteamSaturationPairsTest, EveryQualityPairFindsAStateAcrossTheDome) {
  int refused = 0;
  for (int32_t kind : {kH, kU, kS, kV}) {
    for (int i = 0; i <= 25; ++i) {
      const Extended T = i == 0 ? 173.15L : 273.65L + (646.65L - 273.65L) * (i - 1) / 24;
      for (int j = 0; j <= 5; ++j) {
        const Extended x = j / 5.0L;
        const std::string why = "kind " + std::to_string(kind) + " T=" + std::to_string(static_cast<double>(T)) +
                                " x=" + std::to_string(static_cast<double>(x));
        int32_t err = 0;
        const auto ref = State(kT, T, kX, x, err);
        ASSERT_EQ(err, 0) << why;
        const auto got = State(kind, ref[kind], kX, x, err);
        if (err != 0) {
          ++refused;
          ADD_FAILURE() << why << ": error " << err;
          continue;
        }
        EXPECT_NEAR(static_cast<double>(got[kX]), static_cast<double>(x), 1e-12) << why;
        EXPECT_NEAR(static_cast<double>(got[kind] / ref[kind]), 1.0, 1e-7) << why;
        // The answer is a state of the surface: the same temperature and
        // quality give the same value again.
        if (std::fabs(got[kT] - T) > 1e-4L) {
          const auto again = State(kT, got[kT], kX, x, err);
          ASSERT_EQ(err, 0) << why;
          EXPECT_NEAR(static_cast<double>(again[kind] / ref[kind]), 1.0, 1e-6) << why << " the other root";
        }
      }
    }
  }
  EXPECT_EQ(refused, 0);
}

// A value with its quality that the dome reaches only below the range
// (hg at x = 1 falls to 2197 kJ/kg near 110 K, on the ice side) and again
// just below the critical temperature is answered with the state within
// the range.
TEST_F(SteamSaturationPairsTest, AQualityPairPrefersTheStateWithinTheRange) {
  int32_t err = 0;
  const Extended T = 646.65L;
  const auto ref = State(kT, T, kX, 1, err);
  ASSERT_EQ(err, 0);
  const auto got = State(kH, ref[kH], kX, 1, err);
  ASSERT_EQ(err, 0);
  EXPECT_NEAR(static_cast<double>(got[kT]), static_cast<double>(T), 1e-4);
}

// Wet states by (h, s) and (u, s) give back their temperature and quality:
// (h, s) and (u, s) fix one state.
TEST_F(SteamSaturationPairsTest, WetStatesByEnergyAndEntropy) {
  for (Extended T : {200.0L, 280.0L, 300.0L, 373.15L, 473.15L, 609.553L, 640.0L, 646.0L}) {
    for (Extended x : {0.0L, 0.02L, 0.5L, 0.989L, 1.0L}) {
      const std::string why = "T=" + std::to_string(static_cast<double>(T)) + " x=" + std::to_string(static_cast<double>(x));
      int32_t err = 0;
      const auto ref = State(kT, T, kX, x, err);
      ASSERT_EQ(err, 0) << why;
      for (int32_t kind : {kH, kU}) {
        const auto got = State(kind, ref[kind], kS, ref[kS], err);
        ASSERT_EQ(err, 0) << why << " kind " << kind;
        EXPECT_NEAR(static_cast<double>(got[kind] - ref[kind]), 0, 1e-5) << why;
        EXPECT_NEAR(static_cast<double>(got[kS] - ref[kS]), 0, 1e-6) << why;
        // The saturated liquid (or ice): the isobars of the condensed phase
        // run along the saturation line on the h-s plane, so that a liquid
        // a few millikelvin off at another pressure has the same h and s.
        if (x == 0) {
          EXPECT_NEAR(static_cast<double>(got[kT]), static_cast<double>(T), 0.01) << why << " kind " << kind;
          continue;
        }
        EXPECT_NEAR(static_cast<double>(got[kT]), static_cast<double>(T), 1e-4) << why << " kind " << kind;
        EXPECT_NEAR(static_cast<double>(got[kP] / ref[kP]), 1.0, 1e-6) << why << " kind " << kind;
        // A saturated vapour may come back as the vapour at the edge.
        if (got[kX] >= 0 && got[kX] <= 1) EXPECT_NEAR(static_cast<double>(got[kX]), static_cast<double>(x), 1e-6) << why;
      }
    }
  }
  // A wet state near the dew line at 13.95 MPa: its temperature is the
  // saturation temperature of its pressure, 609.52 K by the IAPWS-IF97
  // saturation-temperature equation (the 1984 surface and its IPTS-68 scale
  // lie a few hundredths of a kelvin off).
  int32_t err = 0;
  const auto got = State(kH, 2626.950073760492L, kS, 5.355457306056862L, err);
  ASSERT_EQ(err, 0);
  EXPECT_GT(got[kX], 0.98);
  EXPECT_LT(got[kX], 1);
  EXPECT_NEAR(static_cast<double>(got[kT]), 609.5214, 0.05);
  const auto sat = State(kP, got[kP], kX, got[kX], err);
  ASSERT_EQ(err, 0);
  EXPECT_NEAR(static_cast<double>(sat[kT]), static_cast<double>(got[kT]), 1e-6);
}

// Single-phase states by (h, s) still come back after the look along the
// saturation line has found no wet state.
TEST_F(SteamSaturationPairsTest, SinglePhaseStatesByEnthalpyAndEntropy) {
  const struct {
    Extended T, P;
  } cases[] = {{300, 5000}, {500, 1000}, {700, 30000}, {1000, 80000}, {640, 21000}, {450, 900}};
  for (const auto& c : cases) {
    const std::string why = "T=" + std::to_string(static_cast<double>(c.T)) + " P=" + std::to_string(static_cast<double>(c.P));
    int32_t err = 0;
    const auto ref = State(kT, c.T, kP, c.P, err);
    ASSERT_EQ(err, 0) << why;
    const auto got = State(kH, ref[kH], kS, ref[kS], err);
    ASSERT_EQ(err, 0) << why;
    EXPECT_NEAR(static_cast<double>(got[kT]), static_cast<double>(c.T), 1e-3) << why;
    EXPECT_EQ(got[kX], ref[kX]) << why;
  }
}


// States within a kelvin of the critical temperature, wet (from T and x)
// and single-phase (from T and P), come back from the pairs of the pressure
// with h, u, s or v and from (h, s), (u, s) and (T, s): the saturation
// temperature of a pressure near the critical one is that of the
// saturation line itself (there the auxiliary equation), and wet states
// exist up to 22064 kPa.
TEST_F(SteamSaturationPairsTest, NearCriticalStatesComeBackFromEveryPair) {
  const struct {
    Extended T;  // K
    int32_t Kind2;
    Extended B;  // x or P (kPa)
  } cases[] = {
      {373.9418467L + 273.15L, kX, 1},        {373.81985L + 273.15L, kX, 1},
      {373.5492761L + 273.15L, kX, 0},        {373.9414536L + 273.15L, kX, 0.5L},
      {373.895787L + 273.15L, kP, 22042.92895L}, {373.966281938863130269L + 273.15L, kP, 22058.76334L},
  };
  // Beside the auxiliary saturation pressure near the critical point a
  // state of (T, P) may have the other side's density (the surface's own
  // dome is lower there): it comes back from (T, v) as it was given.
  {
    int32_t err = 0;
    const Extended T = 373.972212947856307436L + 273.15L;
    const auto ref = State(kT, T, kP, 22057.17501L, err);
    ASSERT_EQ(err, 0);
    const auto got = State(kT, T, kV, ref[kV], err);
    ASSERT_EQ(err, 0);
    EXPECT_NEAR(static_cast<double>(got[kP] / ref[kP]), 1, 1e-8);
    EXPECT_EQ(got[kX], ref[kX]);
  }
  // Such a state comes back from its pressure and h, u or s and from its
  // energy and entropy too.
  const struct {
    Extended TC, P;
  } beside[] = {{373.972212947856307436L, 22057.17501L}, {373.5922421L, 21957.06898L}};
  for (const auto& c : beside) {
    int32_t err = 0;
    const Extended T = c.TC + 273.15L;
    const auto ref = State(kT, T, kP, c.P, err);
    ASSERT_EQ(err, 0);
    for (int32_t kind : {kH, kU}) {
      const auto got = State(kind, ref[kind], kS, ref[kS], err);
      ASSERT_EQ(err, 0) << kind;
      EXPECT_NEAR(static_cast<double>(got[kT]), static_cast<double>(T), 1e-4) << kind;
      EXPECT_NEAR(static_cast<double>(got[kP] / ref[kP]), 1, 1e-6) << kind;
    }
    for (int32_t kind : {kH, kU, kS}) {
      const auto got = State(kP, c.P, kind, ref[kind], err);
      ASSERT_EQ(err, 0) << "P and " << kind;
      EXPECT_NEAR(static_cast<double>(got[kT]), static_cast<double>(T), 1e-6) << "P and " << kind;
    }
  }
  // A quality's volume turns within a few tenths of a kelvin below the
  // critical temperature: v = 0.0030724 m^3/kg at x = 0.3915 fits 646.833 K
  // and 647.061 K; either is a state of the pair.
  {
    int32_t err = 0;
    const Extended v = 0.0030724014131134622513L, x = 0.391454188720268436708L;
    const auto got = State(kV, v, kX, x, err);
    ASSERT_EQ(err, 0);
    const auto again = State(kT, got[kT], kX, x, err);
    ASSERT_EQ(err, 0);
    EXPECT_NEAR(static_cast<double>(again[kV] / v), 1, 1e-7);
  }
  for (const auto& c : cases) {
    int32_t err = 0;
    const auto ref = State(kT, c.T, c.Kind2, c.B, err);
    ASSERT_EQ(err, 0);
    const struct {
      int32_t K1, K2;
    } pairs[] = {{kP, kH}, {kP, kU}, {kP, kS}, {kP, kV}, {kH, kS}, {kU, kS}, {kT, kS}};
    for (const auto& p : pairs) {
      const std::string why = "T=" + std::to_string(static_cast<double>(c.T)) + " pair " + std::to_string(p.K1) +
                              "," + std::to_string(p.K2);
      const auto got = State(p.K1, ref[p.K1], p.K2, ref[p.K2], err);
      ASSERT_EQ(err, 0) << why;
      EXPECT_NEAR(static_cast<double>(got[kT]), static_cast<double>(c.T), 2e-4) << why;
      for (int32_t k : {p.K1, p.K2})
        EXPECT_NEAR(static_cast<double>(got[k] / ref[k]), 1, 1e-6) << why << " kind " << k;
    }
  }
}


// Vapours far below the pressures the searches start from and fluids just
// above the critical temperature, by (h, s) and by (u, s): each state of
// (T, P) comes back.
TEST_F(SteamSaturationPairsTest, DiluteAndNearCriticalVapoursByEnergyAndEntropy) {
  const struct {
    Extended T, P;
  } cases[] = {{277.137083257L, 1.158568596E-4L}, {300, 1E-6L}, {400, 0.01L},
               {647.1333296L, 22055.76391L},     {648, 22100}, {660, 25000}};
  for (const auto& c : cases) {
    int32_t err = 0;
    const auto ref = State(kT, c.T, kP, c.P, err);
    ASSERT_EQ(err, 0);
    for (int32_t kind : {kH, kU}) {
      const std::string why = "T=" + std::to_string(static_cast<double>(c.T)) + " P=" +
                              std::to_string(static_cast<double>(c.P)) + " kind " + std::to_string(kind);
      const auto got = State(kind, ref[kind], kS, ref[kS], err);
      ASSERT_EQ(err, 0) << why;
      EXPECT_NEAR(static_cast<double>(got[kT]), static_cast<double>(c.T), 1e-5) << why;
      EXPECT_NEAR(static_cast<double>(got[kP] / c.P), 1, 1e-5) << why;
      EXPECT_EQ(got[kX], 100) << why;
    }
  }
}


// Liquids by (h, s) and (u, s): at the triple point a pascal above the
// saturation pressure (at 100 kPa the same h is ice), and at 36 MPa, where
// the same u and s also fit a liquid under tension. (A cold liquid's u at
// constant s changes by P^2 v kappa / 2 only, some 1E-9 kJ/kg up to 100 kPa:
// (u, s) does not fix its pressure near the triple point.)
TEST_F(SteamSaturationPairsTest, LiquidsAtTheTriplePointAndUnderPressureByEnergyAndEntropy) {
  const struct {
    Extended T, P, PTolerance;
    bool ByU;
  } cases[] = {{273.16L, 0.6123434089L, 1e-5L, false},
               {273.16027316L, 0.6123555605L, 1e-5L, false},
               {329.80214092L, 36449.05068L, 0.5L, true},
               {300, 80000, 1, true}};
  for (const auto& c : cases) {
    int32_t err = 0;
    const auto ref = State(kT, c.T, kP, c.P, err);
    ASSERT_EQ(err, 0);
    ASSERT_EQ(ref[kX], -100);
    for (int32_t kind : {kH, kU}) {
      if (kind == kU && !c.ByU) continue;
      const std::string why = "T=" + std::to_string(static_cast<double>(c.T)) + " P=" +
                              std::to_string(static_cast<double>(c.P)) + " kind " + std::to_string(kind);
      const auto got = State(kind, ref[kind], kS, ref[kS], err);
      ASSERT_EQ(err, 0) << why;
      EXPECT_NEAR(static_cast<double>(got[kT]), static_cast<double>(c.T), 1e-6) << why;
      EXPECT_NEAR(static_cast<double>(got[kP]), static_cast<double>(c.P), static_cast<double>(c.PTolerance)) << why;
      EXPECT_EQ(got[kX], -100) << why;
    }
  }
}


// Water on the 1995 formulation (Steam_IAPWS) at the ends of its range: at
// the highest pressure (and 1 kPa below it) at the lowest temperature and
// 1E-6 inside it, and at the highest temperature. Each state of (T, P)
// comes back from (T, u), (T, s), (h, v) and (h, s): an answer within the
// rounding of a range end is that end, not a refusal.
TEST_F(SteamSaturationPairsTest, IapwsStatesAtTheRangeEndsComeBack) {
  auto water = Make("Steam_IAPWS");
  ASSERT_TRUE(water);
  const struct {
    Extended T, P;
  } cases[] = {{273.149273149L, 1E6L}, {273.149L, 1E6L}, {273.149L, 999999}, {5000, 1E6L}, {4999.995L, 1E6L}};
  for (const auto& c : cases) {
    const std::string why = "T=" + std::to_string(static_cast<double>(c.T)) + " P=" + std::to_string(static_cast<double>(c.P));
    int32_t err = 0;
    Extended y[8] = {};
    for (int32_t k : {kH, kU, kS, kV}) {
      y[k] = CallSlot(*water, SlotOf[k], kT, c.T, kP, c.P, err);
      ASSERT_EQ(err, 0) << why << " kind " << k;
    }
    const struct {
      int32_t K1, K2, Want;
    } pairs[] = {{kT, kU, kP}, {kT, kS, kP}, {kH, kV, kT}, {kH, kS, kT}};
    for (const auto& p : pairs) {
      const Extended a = p.K1 == kT ? c.T : y[p.K1];
      const Extended got = CallSlot(*water, SlotOf[p.Want], p.K1, a, p.K2, y[p.K2], err);
      EXPECT_EQ(err, 0) << why << " pair " << p.K1 << "," << p.K2;
      const Extended want = p.Want == kT ? c.T : c.P;
      EXPECT_NEAR(static_cast<double>(got / want), 1, 1e-6) << why << " pair " << p.K1 << "," << p.K2;
    }
  }
}

}  // namespace
}  // namespace kov
