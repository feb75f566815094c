// The shared layer of the equation-of-state fluids, exercised on water
// (Steam_IAPWS): every input pair, saturation, the derived slots, the
// messages and the reference states.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "UnitFixtures.h"
#include "core/FluidTable.h"
#include "core/ProgramState.h"
#include "core/PropertyUnits.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "properties/FluidFactory.h"
#include "properties/SteamIAPWSFluid.h"

namespace kov {
namespace {

constexpr int32_t Water = 56;

class HelmholtzFluidTest : public KelvinKpaKjTest {
 protected:
  void SetUp() override {
    KelvinKpaKjTest::SetUp();
    if (TFluidRec* r = FluidEntry(Water)) r->ReferenceState = 0;
    obj = CreateFluidObject(Water);
    ASSERT_TRUE(obj);
    f = dynamic_cast<TSteamIAPWSFluid*>(obj.get());
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->DataOK) << f->LoadError;
  }
  void TearDown() override {
    if (TFluidRec* r = FluidEntry(Water)) {
      r->ReferenceState = 0;
      r->EnthalpyOffset = r->EntropyOffset = 0;
    }
    KelvinKpaKjTest::TearDown();
  }
  // Calls a state slot with two arguments; the error is left in kov::Run.
  Extended Call(int32_t Slot, int32_t K1, Extended V1, int32_t K2, Extended V2) {
    kov::Run.ErrorCode = 0;
    f->ArgCount = 2;
    f->ArgKind[1] = K1;
    f->ArgKind[2] = K2;
    Extended a[3] = {V1, V2, 0};
    return CallFluidSlot(*f, Slot, a);
  }
  Extended Call1(int32_t Slot, int32_t K1, Extended V1) {
    kov::Run.ErrorCode = 0;
    f->ArgCount = 1;
    f->ArgKind[1] = K1;
    f->ArgKind[2] = 0;
    Extended a[3] = {V1, 0, 0};
    return CallFluidSlot(*f, Slot, a);
  }
  std::array<Extended, 12> State(int32_t K1, Extended V1, int32_t K2, Extended V2) {
    // Need: a kind not among the inputs.
    int32_t need = 1;
    while (need == K1 || need == K2) ++need;
    Call(slotTemperature + need - 1, K1, V1, K2, V2);
    return Program.LastFluidState;
  }

  TOwned<TFluid> obj{nullptr, &DestroyOwned<TFluid>};
  TSteamIAPWSFluid* f = nullptr;
};

// Every input pair gives back the state it was taken from, on a grid that
// crosses the dome, the critical region and the supercritical fluid.
// Left out, because the pair does not fix the state there (or fixes it only
// to the iteration's tolerance times a huge derivative), not because of the
// solver: (T, h), (T, u), (T, s) and (u, s) of liquid (h, u and s hardly
// change with pressure, and water's liquid enthalpy at a temperature lies
// between the saturated values, so that a wet state has it too); (h, s) of
// liquid below 1 MPa (the secant on volume, which starts at vc/2 in the wet
// region, reports 217 for liquid close to its saturation line); (T, u) and
// (T, h) of a dilute vapour (nearly an ideal gas: u and h do not depend on
// the density); (h, x) and (u, x) near saturated vapour (h'' and u'' have a
// maximum, so two temperatures share a value); (v, x) at small x (the wet
// volume has a minimum in T near the critical point). Above the critical
// pressure the (T, P) flash calls every state +100, the volume-based pairs
// call a liquid-like one -100: the side is compared below Pc only.
// Tolerances: the saturation temperature at a pressure is known to 0.001 K
// (the ancillary's inverse), the rest follow from it.
TEST_F(HelmholtzFluidTest, EveryInputPairRoundTrips) {
  struct Source {
    int32_t k1;
    Extended v1;
    int32_t k2;
    Extended v2;
  };
  std::vector<Source> sources;
  for (Extended T : {350.0L, 500.0L, 600.0L, 640.0L, 646.0L, 650.0L, 700.0L, 1000.0L})
    for (Extended P : {5.0L, 101.325L, 3000.0L, 21000.0L, 23000.0L, 40000.0L}) sources.push_back({1, T, 2, P});
  for (Extended T : {300.0L, 400.0L, 500.0L, 600.0L, 640.0L})
    for (Extended x : {0.05L, 0.3L, 0.95L}) sources.push_back({1, T, 7, x});
  const char* letters = "?TPhusvx";
  int checked = 0;
  for (const Source& src : sources) {
    const auto ref = State(src.k1, src.v1, src.k2, src.v2);
    if (kov::Run.ErrorCode > 0) continue;  // on the saturation line: (T, P) refuses
    const bool twoPhase = ref[7] >= 0 && ref[7] <= 1;
    const bool liquid = !twoPhase && ref[1] < 647.096L && ref[6] < 1.0L / 322;
    const bool dilute = !twoPhase && !liquid && ref[2] < 1000;
    for (int32_t a = 1; a <= 7; ++a)
      for (int32_t b = a + 1; b <= 7; ++b) {
        if (a == 3 && b == 4) continue;               // (h, u) is refused by design
        if (twoPhase && a == 1 && b == 2) continue;   // T and P do not fix a two-phase state
        if (!twoPhase && b == 7) continue;            // x of a single phase is not an input
        if (liquid && a == 1 && b >= 3 && b <= 5) continue;
        if (liquid && b == 5 && (a == 4 || ref[2] < 1000)) continue;
        if (dilute && a == 1 && (b == 3 || b == 4)) continue;
        if (twoPhase && ref[7] > 0.9L && b == 7 && (a == 3 || a == 4)) continue;
        if (twoPhase && ref[7] < 0.1L && a == 6 && b == 7) continue;  // v at small x has a minimum in T
        Program.LastFluidState[10] = -1;  // no cached state: solve
        const auto got = State(a, ref[a], b, ref[b]);
        std::string where = std::string("pair (") + letters[a] + "," + letters[b] + ") from T=" +
                            std::to_string(static_cast<double>(ref[1])) + " P=" +
                            std::to_string(static_cast<double>(ref[2])) + " x=" +
                            std::to_string(static_cast<double>(ref[7]));
        EXPECT_LE(kov::Run.ErrorCode, 0) << where << ": error " << kov::Run.ErrorCode;
        if (kov::Run.ErrorCode > 0) continue;
        ++checked;
        EXPECT_NEAR(static_cast<double>(got[1]), static_cast<double>(ref[1]), 2e-3) << where;
        EXPECT_NEAR(static_cast<double>(got[2]), static_cast<double>(ref[2]), 1e-4 * ref[2] + 1e-3) << where;
        EXPECT_NEAR(static_cast<double>(got[3]), static_cast<double>(ref[3]), 1e-4 * std::fabs(ref[3]) + 1e-2)
            << where;
        EXPECT_NEAR(static_cast<double>(got[5]), static_cast<double>(ref[5]), 1e-4 * std::fabs(ref[5]) + 1e-5)
            << where;
        EXPECT_NEAR(static_cast<double>(got[6]), static_cast<double>(ref[6]), 1e-4 * ref[6]) << where;
        if (twoPhase) EXPECT_NEAR(static_cast<double>(got[7]), static_cast<double>(ref[7]), 1e-4) << where;
        else if (ref[2] < 22064) { EXPECT_EQ(got[7] > 1, ref[7] > 1) << where; }  // same side
      }
  }
  EXPECT_GT(checked, 400);
}

// Saturated liquid and vapour given by a pressure and their own h, u or s
// come back saturated or as the marginal liquid or vapour next to it: the
// saturation temperature is known to 0.001 K only, and the ancillary
// densities are not exactly the equation of state's saturated phases.
TEST_F(HelmholtzFluidTest, SaturatedStatesByPressureAndAProperty) {
  for (Extended T : {400.0L, 600.0L, 640.0L})
    for (Extended x : {0.0L, 1.0L}) {
      const auto ref = State(1, T, 7, x);
      for (int32_t k : {3, 4, 5}) {
        Program.LastFluidState[10] = -1;
        const auto got = State(2, ref[2], k, ref[k]);
        ASSERT_LE(kov::Run.ErrorCode, 0) << T << " " << x << " kind " << k;
        const bool saturated = std::fabs(static_cast<double>(got[7] - x)) < 1e-3;
        const bool beside = got[7] == (x == 0 ? -100 : 100);
        EXPECT_TRUE(saturated || beside) << T << " kind " << k << " x " << static_cast<double>(got[7]);
        EXPECT_NEAR(static_cast<double>(got[1]), static_cast<double>(T), 0.02) << T << " kind " << k;
        EXPECT_NEAR(static_cast<double>(got[k]), static_cast<double>(ref[k]), 1e-6 * std::fabs(ref[k]) + 1e-6);
      }
    }
}

// The inverse calls against IAPWS-95 as evaluated by the Python package
// iapws 1.5.2 (an implementation written apart from this program), at the
// states a flash finds hardest: beside the triple point, a kelvin or less
// from the saturation line on either side (from 1 MPa to just below the
// critical pressure, where the dome is narrow), beside the critical point,
// at the highest temperature of the published tables and at the highest
// pressures. From (P, h), (P, u) and (P, s) the temperature and the other
// properties must come back as the equation gives them at (T, P); from
// (T, s), (T, h) and (h, s) the pressure.
TEST_F(HelmholtzFluidTest, InverseCallsAgreeWithPublishedStates) {
  struct TCase {
    const char* where;
    Extended T, P, h, u, s;  // K, kPa, kJ/kg, kJ/kg, kJ/(kg K)
  };
  const TCase cases[] = {
      {"vapour near the triple point", 274, 0.6, 2502.509309, 2376.122829, 9.170194152},
      {"vapour just above the triple-point pressure", 280, 0.611657, 2513.760372, 2384.596003, 9.201937536},
      {"liquid just above the lowest temperature", 273.2, 101.325, 0.271981875, 0.1706413141, 0.0006246378442},
      {"vapour 0.5 K above saturation at 1 MPa", 453.53, 1000, 2778.466474, 2583.801094, 6.588011534},
      {"liquid 0.5 K below saturation at 1 MPa", 452.53, 1000, 760.322105, 759.1955578, 2.133221125},
      {"liquid 1 K below saturation at 22 MPa", 645.9, 22000, 1912.40236, 1862.842198, 4.141526919},
      {"vapour above Tc at 22 MPa", 647.5, 22000, 2311.607356, 2210.810251, 4.758676013},
      {"liquid 1 K below saturation at 21 MPa", 642.6, 21000, 1873.499465, 1828.238989, 4.084562803},
      {"vapour 1 K above saturation at 21 MPa", 644.6, 21000, 2423.57545, 2304.065252, 4.939942158},
      {"supercritical beside the critical point", 647.5, 22500, 1930.025957, 1878.364236, 4.167020117},
      {"supercritical at 23 MPa", 650, 23000, 2003.020448, 1943.817283, 4.277653626},
      {"liquid-like at 25 MPa", 640, 25000, 1758.312678, 1713.508183, 3.893112829},
      {"dilute gas at 1273.15 K", 1273.15, 1, 4642.843542, 4055.262209, 12.10554362},
      {"gas at 1273.15 K, 10 kPa", 1273.15, 10, 4642.817443, 4055.239457, 11.04284117},
      {"fluid at 1273.15 K, 100 MPa", 1273.15, 100000, 4373.013333, 3804.014096, 6.603750501},
      {"cold liquid at 1000 MPa", 300, 1000000, 884.0698428, 75.99985736, 0.02708952389},
      {"fluid at 600 K, 500 MPa", 600, 500000, 1647.856246, 1136.883187, 2.815996626},
  };
  for (const TCase& c : cases) {
    const Extended given[3] = {c.h, c.u, c.s};
    for (int k = 0; k < 3; ++k) {
      const int32_t kind = 3 + (k == 0 ? 0 : k == 1 ? 1 : 2);
      SCOPED_TRACE(std::string(c.where) + ", from P and " + "hus"[k]);
      Program.LastFluidState[10] = -1;
      const auto got = State(2, c.P, kind, given[k]);
      ASSERT_LE(kov::Run.ErrorCode, 0);
      // The program's constants give h and s of the vapour a few parts in a
      // million above the package's (0.009 kJ/kg at 274 K), so T from h
      // agrees to about 5 mK there; a state on the wrong branch or side of
      // the dome misses by kelvins.
      EXPECT_NEAR(static_cast<double>(got[1]), static_cast<double>(c.T), 2.5e-5 * c.T);
      EXPECT_NEAR(static_cast<double>(got[3]), static_cast<double>(c.h), 1e-5 * std::fabs(c.h) + 1e-4);
      EXPECT_NEAR(static_cast<double>(got[5]), static_cast<double>(c.s), 1e-5 * std::fabs(c.s) + 1e-6);
      EXPECT_TRUE(got[7] == 100 || got[7] == -100) << "x " << static_cast<double>(got[7]);
    }
  }
  // From (T, s) and (T, h) where they fix the pressure well: the entropy of
  // a gas, both near the critical point, s at hundreds of MPa (there h of
  // the liquid at 600 K lies between the saturated values: a wet state).
  const struct {
    const TCase& c;
    int32_t kind;
  } fromT[] = {{cases[0], 5}, {cases[3], 5}, {cases[6], 5}, {cases[9], 5}, {cases[9], 3},
               {cases[10], 5}, {cases[10], 3}, {cases[13], 5}, {cases[16], 5}};
  for (const auto& t : fromT) {
    SCOPED_TRACE(std::string(t.c.where) + ", from T and " + (t.kind == 3 ? "h" : "s"));
    Program.LastFluidState[10] = -1;
    const auto got = State(1, t.c.T, t.kind, t.kind == 3 ? t.c.h : t.c.s);
    ASSERT_LE(kov::Run.ErrorCode, 0);
    EXPECT_NEAR(static_cast<double>(got[2]), static_cast<double>(t.c.P), 1e-3 * t.c.P);
    EXPECT_TRUE(got[7] == 100 || got[7] == -100) << "x " << static_cast<double>(got[7]);
  }
  // From (h, s), the pair with no pressure to start from: compressed
  // liquid, vapour beside the dome, supercritical fluid and dilute gas.
  const TCase fromHS[] = {{"320 K, 20 MPa", 320, 20000, 213.48003, 0, 0.6540836304},
                          {"300 K, 50 MPa", 300, 50000, 157.7552848, 0, 0.3782803824},
                          {"280 K, 5 MPa", 280, 5000, 33.71933149, 0, 0.1038660776},
                          cases[3], cases[8], cases[10], cases[13], cases[15]};
  for (const TCase& c : fromHS) {
    SCOPED_TRACE(std::string(c.where) + ", from h and s");
    Program.LastFluidState[10] = -1;
    const auto got = State(3, c.h, 5, c.s);
    ASSERT_LE(kov::Run.ErrorCode, 0);
    EXPECT_NEAR(static_cast<double>(got[1]), static_cast<double>(c.T), 2.5e-5 * c.T + 5e-4);
    EXPECT_NEAR(static_cast<double>(got[2]), static_cast<double>(c.P), 1e-3 * c.P);
    EXPECT_TRUE(got[7] == 100 || got[7] == -100) << "x " << static_cast<double>(got[7]);
  }
  // A wet state at 1 MPa: IAPWS-95 gives T_sat = 453.028 K, h' = 762.515
  // and h'' = 2777.109 kJ/kg, s' = 2.138064 and s'' = 6.585016 kJ/(kg K); the
  // saturation of the program's ancillary equations lies within a few
  // hundredths of a kelvin of it. From (P, h) and from (h, s).
  for (int32_t second : {5, 2}) {
    SCOPED_TRACE(second == 2 ? "from P and h" : "from h and s");
    Program.LastFluidState[10] = -1;
    const auto wet = second == 2 ? State(2, 1000, 3, (762.515L + 2777.109L) / 2)
                                 : State(3, (762.515L + 2777.109L) / 2, 5, (2.138064L + 6.585016L) / 2);
    ASSERT_LE(kov::Run.ErrorCode, 0);
    EXPECT_NEAR(static_cast<double>(wet[1]), 453.028, 0.02);
    EXPECT_NEAR(static_cast<double>(wet[2]), 1000, 1);
    EXPECT_NEAR(static_cast<double>(wet[7]), 0.5, 2e-3);
  }
}

// The water type's analytic heat capacities against difference quotients of
// the state slots (the shared layer's cp and cv), and the analytic term
// derivatives against the central differences of the numeric default slots.
TEST_F(HelmholtzFluidTest, AnalyticDerivativesAgreeWithDifferenceQuotients) {
  const Extended states[][2] = {{300, 100}, {500, 20000}, {700, 1000}, {900, 50000}, {400, 10}};
  for (const auto& s : states) {
    const Extended cpA = Call(slotSpecHeat, 1, s[0], 2, s[1]);
    ASSERT_LE(kov::Run.ErrorCode, 0);
    const Extended cvA = Call(slotCv, 1, s[0], 2, s[1]);
    f->ArgCount = 2;
    f->ArgKind[1] = 1;
    f->ArgKind[2] = 2;
    Extended a[3] = {s[0], s[1], 0};
    const Extended cpN = f->THelmholtzFluid::SpecHeat(a);
    a[0] = s[0];
    a[1] = s[1];
    const Extended cvN = f->THelmholtzFluid::Cv(a);
    ASSERT_LE(kov::Run.ErrorCode, 0);
    EXPECT_NEAR(static_cast<double>(cpN), static_cast<double>(cpA), 2e-3 * cpA) << s[0] << " " << s[1];
    EXPECT_NEAR(static_cast<double>(cvN), static_cast<double>(cvA), 2e-3 * cvA) << s[0] << " " << s[1];
  }
  for (const auto& p : std::vector<std::pair<Extended, Extended>>{{1.5L, 3.0L}, {0.9L, 0.01L}, {1.2L, 0.8L}}) {
    EXPECT_NEAR(static_cast<double>(f->PhiR_delta(p.first, p.second)),
                static_cast<double>(f->PhiR_deltaNumeric(p.first, p.second)),
                1e-6 * std::fabs(static_cast<double>(f->PhiR_delta(p.first, p.second))) + 1e-9);
    EXPECT_NEAR(static_cast<double>(f->PhiR_tau(p.first, p.second)),
                static_cast<double>(f->PhiR_tauNumeric(p.first, p.second)),
                2e-4 * std::fabs(static_cast<double>(f->PhiR_tau(p.first, p.second))) + 1e-9);
    EXPECT_NEAR(static_cast<double>(f->Phi0_tau(p.first, p.second)),
                static_cast<double>(f->Phi0_tauNumeric(p.first, p.second)),
                1e-6 * std::fabs(static_cast<double>(f->Phi0_tau(p.first, p.second))));
  }
  // phi0_tau does not depend on delta.
  EXPECT_EQ(f->Phi0_tau(1.3L, 0.1L), f->Phi0_tau(1.3L, 2.5L));
}

TEST_F(HelmholtzFluidTest, SaturationIsTheEquationsPhaseEquilibrium) {
  // IAPWS-95 release, table 8, at 450 K: p = 932.203564 kPa, rho' =
  // 890.341250 and rho'' = 4.81200360 kg/m^3. The densities are the
  // equation's alone; the pressure carries this program's gas constant
  // (8.3144/18.015268 for the release's 0.46151805 kJ/(kg K)).
  const Extended p = Call1(slotPSat, 1, 450);
  ASSERT_LE(kov::Run.ErrorCode, 0);
  const double rRatio = 8.3144 / 18.015268 / 0.46151805;
  EXPECT_NEAR(static_cast<double>(p) / (932.203564 * rRatio), 1, 2e-8);
  // T_sat inverts it to the rounding.
  const Extended T = Call1(slotTSat, 2, p);
  EXPECT_NEAR(static_cast<double>(T), 450, 1e-9);
  const auto liquid = State(1, 450, 7, 0);
  EXPECT_NEAR(static_cast<double>(1 / liquid[6]) / 890.341250, 1, 2e-8);
  const auto vapour = State(1, 450, 7, 1);
  EXPECT_NEAR(static_cast<double>(1 / vapour[6]) / 4.81200360, 1, 2e-8);
  // Near the triple point and near Tc as well (275 K and 625 K of the table).
  EXPECT_NEAR(static_cast<double>(Call1(slotPSat, 1, 275)) / (0.698451167 * rRatio), 1, 2e-8);
  EXPECT_NEAR(static_cast<double>(1 / State(1, 275, 7, 0)[6]) / 999.887406, 1, 2e-8);
  EXPECT_NEAR(static_cast<double>(1 / State(1, 275, 7, 1)[6]) / 0.00550664919, 1, 2e-8);
  EXPECT_NEAR(static_cast<double>(Call1(slotPSat, 1, 625)) / (16908.2693 * rRatio), 1, 2e-8);
  EXPECT_NEAR(static_cast<double>(1 / State(1, 625, 7, 0)[6]) / 567.090385, 1, 2e-8);
  EXPECT_NEAR(static_cast<double>(1 / State(1, 625, 7, 1)[6]) / 118.290280, 1, 2e-8);
  // The critical point: (T, x) at Tc and (P, x) at Pc are accepted, a hair above is not.
  State(1, 647.096L, 7, 0.5);
  EXPECT_LE(kov::Run.ErrorCode, 0);
  State(2, 22064, 7, 0.5);
  EXPECT_LE(kov::Run.ErrorCode, 0);
  State(1, 647.1L, 7, 0.5);
  EXPECT_EQ(kov::Run.ErrorCode, msgAboveCriticalTwoPhase);
  // T_satAnc of the shared layer (secant) and water's own (Newton) agree.
  EXPECT_NEAR(static_cast<double>(f->THelmholtzFluid::T_satAnc(1000, 0)), static_cast<double>(f->T_satAnc(1000, 0)),
              2e-3);
  // A pressure beyond the ancillary's reach never gives a temperature above Tc.
  const Extended t = f->THelmholtzFluid::T_satAnc(30000, 0);
  EXPECT_LE(t, 647.096L);
  // Acentric factor from the ancillary at 0.7 Tc (IAPWS: 0.3443).
  EXPECT_NEAR(static_cast<double>(f->AcentricFactor()), 0.3443, 2e-3);
}

TEST_F(HelmholtzFluidTest, MessagesOfBadCalls) {
  // Exactly on the saturation line, (T, P) cannot fix the state.
  Call(slotEnthalpy, 1, 400, 2, Call1(slotPSat, 1, 400));
  EXPECT_EQ(kov::Run.ErrorCode, msgSaturationPressureGiven);
  EXPECT_NE(kov::Run.MessageParams[1].find("kPa"), std::string::npos);
  // Range: the limits pass, beyond them fails.
  Call(slotEnthalpy, 1, f->TMin, 2, 100);
  EXPECT_LE(kov::Run.ErrorCode, 0);
  Call(slotEnthalpy, 1, 273.0L, 2, 100);
  EXPECT_EQ(kov::Run.ErrorCode, msgTemperatureOutOfRange);
  Call(slotEnthalpy, 1, 300, 2, 0);
  EXPECT_EQ(kov::Run.ErrorCode, msgPressureOutOfRange);
  EXPECT_EQ(kov::Run.MessageParams[1].substr(0, 14), "0 < P [kPa] < ");
  Call(slotEnthalpy, 1, 300, 7, 1.0000001L);
  EXPECT_EQ(kov::Run.ErrorCode, msgQualityRange);
  Call(slotEnthalpy, 1, 300, 7, 1);
  EXPECT_LE(kov::Run.ErrorCode, 0);
  // Argument checks.
  Call(slotEnthalpy, 1, 300, 1, 400);
  EXPECT_EQ(kov::Run.ErrorCode, msgIdenticalIndependents);
  Call(slotEnthalpy, 3, 300, 2, 400);
  EXPECT_EQ(kov::Run.ErrorCode, msgDependentIsIndependent);
  Call(slotEntropy, 3, 300, 4, 400);
  EXPECT_EQ(kov::Run.ErrorCode, msgEnthalpyAndIntEnergy);
  EXPECT_EQ(Program.LastFluidState[1], 999);  // a failed flash leaves 999
  Call1(slotTSat, 1, 300);
  EXPECT_EQ(kov::Run.ErrorCode, msgOnlyParameterAccepted);
  EXPECT_EQ(kov::Run.MessageParams[1], "T_sat");
  EXPECT_EQ(kov::Run.MessageParams[2], "pressure");
  // cp, cv and the speed of sound of a two-phase state.
  for (int32_t slot : {slotSpecHeat, slotCv, slotSoundSpeed}) {
    const Extended r = Call(slot, 1, 400, 7, 0.5);
    EXPECT_EQ(kov::Run.ErrorCode, msgTwoPhaseProperty) << slot;
    EXPECT_EQ(r, -1) << slot;
  }
  EXPECT_EQ(kov::Run.MessageParams[2], "0.5");
  Call(slotCv, 1, 400, 7, 0.5);
  EXPECT_EQ(kov::Run.MessageParams[1], "Cv");
  // Saturation at a quality of exactly 0.001 is computed.
  Call(slotSpecHeat, 1, 400, 7, 0.001L);
  EXPECT_LE(kov::Run.ErrorCode, 0);
  // A transport call for a two-phase state.
  Call(slotViscosity, 1, 400, 7, 0.5);
  EXPECT_EQ(kov::Run.ErrorCode, msgTwoPhaseProperty);
  EXPECT_EQ(kov::Run.MessageParams[1], "Viscosity");
  // Non-convergence reports and leaves no value: (h, x) needing T above Tc.
  const Extended t = Call(slotTemperature, 3, 2900, 7, 0.01L);
  EXPECT_EQ(kov::Run.ErrorCode, msgPropertyNoConvergenceInputs);
  EXPECT_EQ(t, 999);
  EXPECT_EQ(kov::Run.MessageParams[1], "h");
  EXPECT_EQ(kov::Run.MessageParams[3], "x");
  // A negative pressure reaches the temperature slot as 205.
  f->SkipRangeCheck = 0;
  Call(slotTemperature, 2, -5, 3, 100);
  EXPECT_GT(kov::Run.ErrorCode, 0);
}

TEST_F(HelmholtzFluidTest, CacheAndArgumentOrder) {
  const Extended s1 = Call(slotEntropy, 1, 400, 7, 0.3L);
  // A warning pending before a cached call survives it.
  kov::Run.ErrorCode = 0;
  f->ArgCount = 2;
  f->ArgKind[1] = 1;
  f->ArgKind[2] = 7;
  kov::Run.ErrorCode = -5;
  Extended a[3] = {400, 0.3L, 0};
  CallFluidSlot(*f, slotVolume, a);
  EXPECT_EQ(kov::Run.ErrorCode, -5);
  kov::Run.ErrorCode = 0;
  // Either order of the kinds solves the same pair.
  const Extended s2 = Call(slotEntropy, 7, 0.3L, 1, 400);
  EXPECT_EQ(s1, s2);
  const Extended h1 = Call(slotEnthalpy, 1, 500, 2, 1000);
  const Extended h2 = Call(slotEnthalpy, 2, 1000, 1, 500);
  EXPECT_NEAR(static_cast<double>(h1), static_cast<double>(h2), 1e-9);
}

TEST_F(HelmholtzFluidTest, UnitsAndMolarBasis) {
  const Extended hMass = Call(slotEnthalpy, 1, 500, 2, 1000);
  const Extended vMass = Call(slotVolume, 1, 500, 2, 1000);
  Settings.UnitSystem.Basis = 1;
  const Extended hMolar = Call(slotEnthalpy, 1, 500, 2, 1000);
  EXPECT_NEAR(static_cast<double>(hMolar), static_cast<double>(hMass * 18.015268L), 1e-6 * std::fabs(hMolar));
  // An enthalpy per kmol is divided by the molar mass inside the flash.
  const Extended T = Call(slotTemperature, 2, 1000, 3, hMolar);
  EXPECT_NEAR(static_cast<double>(T), 500, 1e-6);
  EXPECT_NEAR(static_cast<double>(Call(slotVolume, 1, 500, 2, 1000)), static_cast<double>(vMass * 18.015268L),
              1e-9);
  EXPECT_NEAR(static_cast<double>(f->v_crit()), 18.015268 / 322, 1e-12);
  Settings.UnitSystem.Basis = 0;
  // Celsius and bar in, the same state.
  Settings.UnitSystem.TempScale = 0;
  Settings.UnitSystem.PressureUnit = 1;
  const Extended hC = Call(slotEnthalpy, 1, 500 - 273.15L, 2, 10);
  EXPECT_NEAR(static_cast<double>(hC), static_cast<double>(hMass), 1e-9);
  // Constants of the substance.
  EXPECT_EQ(f->MolarMass(), 18.015268L);
  Settings.UnitSystem.TempScale = 1;
  Settings.UnitSystem.PressureUnit = 0;
  EXPECT_EQ(f->P_crit(), 22064);
  EXPECT_NEAR(static_cast<double>(f->ek_LJ()), 809.1, 1e-12);
  EXPECT_NEAR(static_cast<double>(f->Enthalpy_fusion()), 6010 / 18.015268, 1e-9);
  Settings.UnitSystem.Basis = 1;
  EXPECT_NEAR(static_cast<double>(f->Enthalpy_fusion()), 6010, 1e-9);
  Settings.UnitSystem.Basis = 0;
  Settings.UnitSystem.System = 1;
  EXPECT_NEAR(static_cast<double>(f->ek_LJ()), 1456.38, 1e-9);
  EXPECT_NEAR(static_cast<double>(f->sigma_LJ()), 2.641e-10 / 0.3048, 1e-20);
}

// The reference options shift h and s to the conventional states.
TEST_F(HelmholtzFluidTest, ReferenceStates) {
  TFluidRec* rec = FluidEntry(Water);
  ASSERT_NE(rec, nullptr);
  // IIR: saturated liquid at 273.15 K has h = 200 kJ/kg and s = 1 kJ/(kg K).
  rec->ReferenceState = 3;
  kov::Run.ErrorCode = 0;
  auto iir = CreateFluidObject(Water);
  ASSERT_LE(kov::Run.ErrorCode, 0);
  f = dynamic_cast<TSteamIAPWSFluid*>(iir.get());
  EXPECT_NEAR(static_cast<double>(Call(slotEnthalpy, 1, 273.15L, 7, 0)), 200, 1e-9);
  EXPECT_NEAR(static_cast<double>(Call(slotEntropy, 1, 273.15L, 7, 0)), 1, 1e-12);
  // A given enthalpy takes the offset too: the round trip holds.
  const Extended h = Call(slotEnthalpy, 1, 400, 2, 500);
  EXPECT_NEAR(static_cast<double>(Call(slotTemperature, 2, 500, 3, h)), 400, 1e-6);
  // NBP: saturated liquid at 101.3 kPa is h = s = 0.
  rec->ReferenceState = 1;
  auto nbp = CreateFluidObject(Water);
  f = dynamic_cast<TSteamIAPWSFluid*>(nbp.get());
  EXPECT_NEAR(static_cast<double>(Call(slotEnthalpy, 2, 101.3L, 7, 0)), 0, 1e-9);
  // ASH: 233.15 K is below water's range: the range error, not 674.
  rec->ReferenceState = 2;
  kov::Run.ErrorCode = 0;
  auto ash = CreateFluidObject(Water);
  EXPECT_EQ(kov::Run.ErrorCode, msgTemperatureOutOfRange);
  // The user's unit system is the same after the construction.
  Settings.UnitSystem.System = 1;
  Settings.UnitSystem.EnergyUnit = 0;
  rec->ReferenceState = 3;
  kov::Run.ErrorCode = 0;
  auto english = CreateFluidObject(Water);
  EXPECT_EQ(Settings.UnitSystem.System, 1);
  EXPECT_EQ(Settings.UnitSystem.EnergyUnit, 0);
  f = dynamic_cast<TSteamIAPWSFluid*>(obj.get());
}

TEST_F(HelmholtzFluidTest, WaterSurfaceTensionAndTransport) {
  // IAPWS 1994 surface tension at 300 K (python3-iapws): 71.686 mN/m; the
  // routine's form gives the release's values to 0.1 %.
  EXPECT_NEAR(static_cast<double>(Call1(slotSurfaceTension, 1, 300)), 0.071686, 7e-5);
  EXPECT_EQ(Call1(slotSurfaceTension, 1, 647.096L), 0);
  Call(slotSurfaceTension, 1, 300, 2, 100);
  EXPECT_EQ(kov::Run.ErrorCode, msgTemperatureOnlyArgument);
  Call1(slotSurfaceTension, 1, 700);
  EXPECT_EQ(kov::Run.ErrorCode, msgTemperatureOutOfRange);
  // Viscosity and conductivity against the later IAPWS formulations (2008,
  // 2011; python3-iapws), which the 1985 ones match within about 1 %:
  // 298.15 K, 0.1 MPa: 890.02 uPa s, 0.60652 W/(m K); 500 K, 0.1 MPa:
  // 17.299 uPa s, 0.036032 W/(m K).
  EXPECT_NEAR(static_cast<double>(Call(slotViscosity, 1, 298.15L, 2, 100)), 890.02e-6, 2e-6);
  EXPECT_NEAR(static_cast<double>(Call(slotConductivity, 1, 298.15L, 2, 100)), 0.60652, 4e-3);
  EXPECT_NEAR(static_cast<double>(Call(slotViscosity, 1, 500, 2, 100)), 17.299e-6, 0.17e-6);
  EXPECT_NEAR(static_cast<double>(Call(slotConductivity, 1, 500, 2, 100)), 0.036032, 4e-4);
}

TEST_F(HelmholtzFluidTest, DerivedSlotsLeaveTheCallsState) {
  const Extended h = Call(slotEnthalpy, 1, 350, 2, 200);
  Call(slotSpecHeat, 1, 350, 2, 200);
  Call(slotSoundSpeed, 1, 350, 2, 200);
  Call(slotVolExpCoef, 1, 350, 2, 200);
  EXPECT_EQ(Program.LastFluidState[3], h);
  // Liquid water at 300 K, 0.1 MPa (IAPWS-95 via python3-iapws): w = 1501.52
  // m/s, beta = 2.7480E-4 1/K; the slots' difference quotients agree to 1E-4
  // and 1 %.
  EXPECT_NEAR(static_cast<double>(Call(slotSoundSpeed, 1, 300, 2, 100)), 1501.52, 0.15);
  EXPECT_NEAR(static_cast<double>(Call(slotVolExpCoef, 1, 300, 2, 100)), 2.7480e-4, 3e-6);
  // Fugacity of a dilute gas is its pressure.
  EXPECT_NEAR(static_cast<double>(Call(slotFugacity, 1, 600, 2, 1)), 1, 1e-4);
}

}  // namespace
}  // namespace kov

namespace kov {
namespace {

// The property-diagram lines of water.
class HelmholtzPlotTest : public HelmholtzFluidTest {
 protected:
  int32_t Line(int32_t Mode, Extended Value, std::vector<Extended>& X, std::vector<Extended>& Y) {
    Extended values[10] = {Value, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    int32_t count = 1, n = -1;
    f->PlotLine(Mode, count, values, n, X, Y);
    return n;
  }
};

TEST_F(HelmholtzPlotTest, DomeBranches) {
  std::vector<Extended> X, Y;
  // T-s vapour branch: 34 points, from the saturated liquid just below Tc to
  // one temperature step below PlotTLow (300 K: step (Tc - 300)/30).
  ASSERT_EQ(Line(12, 0, X, Y), 34);
  EXPECT_NEAR(static_cast<double>(Y.front()), 647.096 - 1e-6, 1e-9);
  EXPECT_NEAR(static_cast<double>(Y.back()), 300 - (647.096 - 300) / 30, 1e-9);
  // Entropy rises from liquid to vapour at the same low temperature.
  std::vector<Extended> XL, YL;
  ASSERT_EQ(Line(11, 0, XL, YL), 35);
  EXPECT_LT(XL.front(), X.back());
  EXPECT_EQ(f->SkipRangeCheck, 0);
  // P-h liquid branch: 36 points, increasing pressure up to Pc.
  ASSERT_EQ(Line(41, 0, X, Y), 36);
  EXPECT_NEAR(static_cast<double>(Y.back()), 22064, 1e-3);
}

TEST_F(HelmholtzPlotTest, LinesAndTheirFailures) {
  std::vector<Extended> X, Y;
  // A subcritical T-s isobar: the two saturation points first.
  ASSERT_EQ(Line(13, 1000, X, Y), 30);
  EXPECT_EQ(Y[0], Y[1]);  // saturation temperature twice
  EXPECT_LT(X[0], X[1]);
  // An isobar exactly at Pc is drawn as subcritical.
  EXPECT_GT(Line(13, 22064, X, Y), 0);
  // A P-h isotherm below the lowest temperature reports 137 and draws nothing.
  X.clear();
  int32_t n = Line(43, 250, X, Y);
  EXPECT_EQ(kov::Run.ErrorCode, msgTemperatureOutOfRange);
  EXPECT_TRUE(X.empty());
  (void)n;
  // A P-v isotherm at the same temperature is not refused.
  EXPECT_GT(Line(33, 250, X, Y), 0);
  // Quality lines give no points above Tc: with PlotTHigh 900 K, only the
  // temperatures up to Tc (of 31 stepped from 900 down to 300) remain.
  const int32_t q = Line(14, 0.5, X, Y);
  EXPECT_LT(q, 31);
  EXPECT_GT(q, 15);
  for (Extended T : Y) EXPECT_LE(T, 647.096L);
  // Isentropes keep only points at or below PlotTHigh.
  Line(46, 6.0, X, Y);
  EXPECT_FALSE(X.empty());
  // Psychrometric modes and unknown modes change nothing.
  Extended values[10] = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
  int32_t count = 3, np = 5;
  X.assign(2, 1);
  f->PlotLine(53, count, values, np, X, Y);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(np, 5);
  EXPECT_EQ(values[0], 7);
  EXPECT_EQ(X.size(), 2u);
}

TEST_F(HelmholtzPlotTest, Defaults) {
  Extended values[10] = {};
  int32_t count = 0, n = 0;
  std::vector<Extended> X, Y;
  // T-s isobars: the saturation pressures at the midpoints of four equal
  // temperature intervals, highest first.
  f->PlotLine(10, count, values, n, X, Y);
  ASSERT_EQ(count, 4);
  const Extended dT = 647.096L - 300;
  EXPECT_EQ(values[0], f->P_satAnc(647.096L - 0.5L * dT / 4, 0));
  EXPECT_GT(values[0], values[3]);
  // T-s isochores: six volumes, the last the saturated vapour at PlotTLow,
  // none the saturated liquid itself.
  f->PlotLine(15, count, values, n, X, Y);
  ASSERT_EQ(count, 6);
  EXPECT_NEAR(static_cast<double>(values[5]), static_cast<double>(State(1, 300, 7, 1)[6]), 1e-9);
  EXPECT_GT(values[0], 1 / f->rho_satLiq(300));
  // P-h isentropes: a rounded series with the first non-zero step.
  f->PlotLine(45, count, values, n, X, Y);
  ASSERT_EQ(count, 5);
  const Extended step = values[1] - values[0];
  EXPECT_NE(step, 0);
  EXPECT_NEAR(static_cast<double>(values[4] - values[3]), static_cast<double>(step), 1e-12);
  EXPECT_NEAR(static_cast<double>(values[0] * 10), std::round(static_cast<double>(values[0] * 10)), 1e-9);
  // The header.
  f->PlotLine(1, count, values, n, X, Y);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(values[0], 18);
  EXPECT_EQ(values[2], 22064);
}

}  // namespace
}  // namespace kov

namespace kov {
namespace {

// A fluid type made only of data, with the generic transport correlations.
// The made-up fluid is an ideal gas (phir = 0): at 400 K and 100 kPa its
// volume is R T/(M P) = 8.3144 * 400/(40 * 100) = 0.83144 m^3/kg and its
// reduced density vc/v = 0.0025/0.83144 = 0.00300683.
// Hand values (the correlations' formulas evaluated separately):
//   gas viscosity form 2 with c1 = 5E4: eta0 = 1E-12 * 5E4 * 400 = 2E-5 Pa s;
//   xi = 300^(1/6)/(sqrt(40) * 40^(2/3)) = 0.034977;
//   Jossi-Stiel-Thodos (non-polar): eta = (200 + (X^4 - 1)/xi)/1E7 with
//   X = 1.023 + 0.23364 rr + ... -> 2.02809187E-5 Pa s;
//   Stiel-Thodos (polar, rr <= 0.1): E = 1.656 rr^1.111 -> 2.00074723E-5;
//   gas conductivity form 1 with c0 = 100: sqrt(400)/100 = 0.2, plus the
//   dense term 5.8576E-5 (exp(0.535 rr) - 1)/G, Zc = 0.160364 -> 0.200635549.
class DataFluidTest : public ::testing::Test {
 protected:
  std::unique_ptr<TDataHelmholtzFluid> Make(const std::string& extra) {
    std::string error;
    auto d = ParseHelmholtzData(
        "CONST Tc 300\nCONST Pc 4000\nCONST rhoc 400\nCONST Mw 40\nCONST R 8.3144\n"
        "CONST TMin 100\nCONST TMax 600\nCONST PMax 1e5\nIDEAL LEAD 0 0\nRES POLY 0 1 1\n" + extra,
        "made.txt", error);
    EXPECT_NE(d, nullptr) << error;
    auto f = std::make_unique<TDataHelmholtzFluid>(99, "no-such-file.txt");
    EXPECT_FALSE(f->DataOK);
    f->AdoptData(d);
    return f;
  }
  Extended Call(TFluid& f, int32_t Slot, Extended T, Extended P) {
    kov::Run.ErrorCode = 0;
    Program.LastFluidState[10] = -1;
    f.ArgCount = 2;
    f.ArgKind[1] = 1;
    f.ArgKind[2] = 2;
    Extended a[3] = {T, P, 0};
    return CallFluidSlot(f, Slot, a);
  }
  void SetUp() override {
    saved = Settings.UnitSystem;
    Settings.UnitSystem.TempScale = 1;
    Settings.UnitSystem.System = 0;
    Settings.UnitSystem.PressureUnit = 0;
    Settings.UnitSystem.Basis = 0;
  }
  void TearDown() override {
    Settings.UnitSystem = saved;
    kov::Run.ErrorCode = 0;
  }
  TUnitSystem saved;
};

TEST_F(DataFluidTest, GenericTransportCorrelations) {
  const std::string transport =
      "TRANSPORT VISCFORM GENERIC\nTRANSPORT CONDFORM GENERIC\nTRANSPORT VISCCODE 20\n"
      "TRANSPORT VISCGAS 200 500 0 5e4 0 0\nTRANSPORT CONDCODE 1\nTRANSPORT CONDGAS 200 500 100 0 0 0\n";
  auto f = Make(transport + "CONST Dipole 0\n");
  EXPECT_NEAR(static_cast<double>(Call(*f, slotVolume, 400, 100)), 0.83144, 1e-12);
  EXPECT_NEAR(static_cast<double>(Call(*f, slotViscosity, 400, 100)), 2.02809187e-5, 1e-13);
  EXPECT_NEAR(static_cast<double>(Call(*f, slotConductivity, 400, 100)), 0.200635549, 1e-9);
  auto polar = Make(transport + "CONST Dipole 2\n");
  EXPECT_NEAR(static_cast<double>(Call(*polar, slotViscosity, 400, 100)), 2.00074723e-5, 1e-13);
  // The range's limits pass; beyond them error 137.
  Call(*f, slotViscosity, 500, 100);
  EXPECT_LE(kov::Run.ErrorCode, 0);
  Call(*f, slotViscosity, 500.001L, 100);
  EXPECT_EQ(kov::Run.ErrorCode, msgTemperatureOutOfRange);
  EXPECT_EQ(kov::Run.MessageParams[1], "200 < T [K] < 500");
  // No gas data: viscosity 215, conductivity 142.
  auto none = Make("TRANSPORT VISCFORM GENERIC\nTRANSPORT CONDFORM GENERIC\n");
  Call(*none, slotViscosity, 400, 100);
  EXPECT_EQ(kov::Run.ErrorCode, msgDataNotAvailable);
  Call(*none, slotConductivity, 400, 100);
  EXPECT_EQ(kov::Run.ErrorCode, msgDataNotAvailableHere);
  // A type without transport data at all.
  auto bare = Make("");
  Call(*bare, slotViscosity, 400, 100);
  EXPECT_EQ(kov::Run.ErrorCode, msgDataNotAvailable);
  // The generic surface tension: sigma = 0.05 (1 - T/Tc)^1.25, 0 at Tc.
  auto sigma = Make("SIGMA 100 300 0.05 1.25\n");
  sigma->ArgCount = 1;
  sigma->ArgKind[1] = 1;
  Extended a[3] = {150, 0, 0};
  kov::Run.ErrorCode = 0;
  EXPECT_NEAR(static_cast<double>(CallFluidSlot(*sigma, slotSurfaceTension, a)), 0.05 * std::pow(0.5, 1.25), 1e-15);
  a[0] = 300;
  EXPECT_EQ(CallFluidSlot(*sigma, slotSurfaceTension, a), 0);
}

// The liquid correlations, chosen by the quality of the state: the made-up
// fluid's ancillary liquid density at 250 K is 400 (1 + (1/6)^(1/3)) = 620.1
// kg/m^3, so v = 0.001 m^3/kg is liquid (quality -100).
//   viscosity form 5: 10^(-3 + 100/250) = 10^-2.6 = 2.5118864E-3 Pa s;
//   conductivity form 1: 10^(-1 + 0.5 (1 - 250/300)^(2/7)) = 10^(-0.7003290)
//   = 0.1993748 W/(m K).
TEST_F(DataFluidTest, LiquidCorrelations) {
  auto f = Make(
      "ANC PSAT TCLN 0\nANCTERM PSAT -7 1\nANC RHOL ONEPLUS 0\nANCTERM RHOL 1 1/3\nANCREFINE RHOL 0\n"
      "ANC RHOV LN 0\nANCTERM RHOV -3 0.5\nANCREFINE RHOV 0\n"
      "TRANSPORT VISCFORM GENERIC\nTRANSPORT CONDFORM GENERIC\nTRANSPORT VISCCODE 25\n"
      "TRANSPORT VISCLIQ 200 290 -3 100 0 0\nTRANSPORT CONDCODE 2.1\nTRANSPORT CONDLIQ 200 290 -1 0.5 300 0\n");
  kov::Run.ErrorCode = 0;
  Program.LastFluidState[10] = -1;
  f->ArgCount = 2;
  f->ArgKind[1] = 1;
  f->ArgKind[2] = 6;
  Extended a[3] = {250, 0.001L, 0};
  EXPECT_EQ(CallFluidSlot(*f, slotQuality, a), -100);
  a[0] = 250;
  a[1] = 0.001L;
  EXPECT_NEAR(static_cast<double>(CallFluidSlot(*f, slotViscosity, a)), 2.5118864e-3, 1e-9);
  a[0] = 250;
  a[1] = 0.001L;
  EXPECT_NEAR(static_cast<double>(CallFluidSlot(*f, slotConductivity, a)), 0.1993748, 1e-6);
  EXPECT_LE(kov::Run.ErrorCode, 0);
}

TEST_F(DataFluidTest, MissingDataFileReportsAndNeverCrashes) {
  TDataHelmholtzFluid f(99, "no-such-file.txt");
  EXPECT_FALSE(f.DataOK);
  kov::Run.ErrorCode = 0;
  Call(f, slotEnthalpy, 400, 100);  // the value is not used: the error is pending
  EXPECT_EQ(kov::Run.ErrorCode, msgPropertyDataUnreadable);
  EXPECT_NE(kov::Run.MessageParams[1].find("no-such-file.txt"), std::string::npos);
  kov::Run.ErrorCode = 0;
  EXPECT_EQ(f.P_crit(), FailedOutput);
  EXPECT_EQ(kov::Run.ErrorCode, msgPropertyDataUnreadable);
  Extended values[10] = {};
  int32_t count = 0, n = 0;
  std::vector<Extended> X, Y;
  f.PlotLine(12, count, values, n, X, Y);
  EXPECT_EQ(n, 0);
}

}  // namespace
}  // namespace kov

namespace kov {
namespace {

// Calls with arbitrary input pairs and values (inside and far outside the
// fluid's range) end, and every value a call returns without an error is a
// finite number.
TEST_F(HelmholtzFluidTest, ArbitraryCallsEndAndNeverReturnNonNumbers) {
  uint64_t seed = 12345;
  auto next = [&]() {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(seed >> 11) / 9007199254740992.0;  // [0, 1)
  };
  // Plausible magnitudes of each kind, spread over decades.
  auto value = [&](int32_t kind) -> Extended {
    const double r = next();
    switch (kind) {
      case 1: return 250 + r * 1500;
      case 2: return std::pow(10.0, -2 + 8 * r);
      case 3:
      case 4: return -500 + r * 5000;
      case 5: return -1 + r * 13;
      case 6: return std::pow(10.0, -3.2 + 6 * r);
      default: return -0.2 + 1.4 * r;
    }
  };
  const int32_t slots[] = {slotTemperature, slotPressure, slotEnthalpy, slotEntropy, slotVolume,
                           slotQuality, slotSpecHeat, slotCv, slotSoundSpeed, slotViscosity,
                           slotConductivity, slotVolExpCoef};
  int solved = 0;
  for (int n = 0; n < 1500; ++n) {
    const int32_t a = 1 + static_cast<int32_t>(next() * 7), b = 1 + static_cast<int32_t>(next() * 7);
    if (a == b) continue;
    const int32_t slot = slots[static_cast<int>(next() * 12)];
    Program.LastFluidState[10] = -1;
    const Extended va = value(a), vb = value(b);
    const Extended r = Call(slot, a, va, b, vb);
    if (kov::Run.ErrorCode > 0) continue;
    ++solved;
    EXPECT_TRUE(std::isfinite(static_cast<double>(r)))
        << "slot " << slot << " kinds " << a << "," << b << " values " << (double)va << "," << (double)vb;
  }
  EXPECT_GT(solved, 300);
}

}  // namespace
}  // namespace kov
