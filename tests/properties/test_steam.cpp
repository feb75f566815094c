// Water and steam (TSteamNBS): the 1984 surface against an independent modern
// formulation (IAPWS-95 and the IAPWS transport formulations, stored in
// SteamReference.h by tools/make-steam-reference.py), against published
// steam-table values, the round trip of every pair of inputs, the errors of
// the state solver, the last-state reuse, ice, the derived properties and
// the property-plot lines.
//
// The 1984 formulation and its temperature scale (IPTS-68) differ from
// IAPWS-95 on ITS-90 by up to about 0.1 % in h, s and v away from the
// critical point; the tolerances below allow 0.2 %, with a small absolute
// floor where a value passes through zero (h, u and s of the liquid near the
// triple point).
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <string>
#include <vector>

#include "SteamReference.h"
#include "core/Globals.h"
#include "core/PropertyUnits.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/WorkspaceState.h"
#include "properties/Fluid.h"
#include "properties/SteamCore.h"
#include "properties/SteamNBS.h"

using namespace kov;

namespace {

constexpr int kT = qcTemperature, kP = qcPressure, kH = qcEnthalpy, kU = qcIntEnergy, kS = qcEntropy,
              kV = qcVolume, kX = qcQuality;

class SteamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Units(0, 1, 0, 1, 0);  // SI, K, kPa, kJ, mass
    Settings.PropertyUnitConversion = 1;
    kov::Run.ErrorCode = 0;
    kov::Run.PendingHelpContext = 0;
    for (auto& p : kov::Run.MessageParams) p.clear();
    Workspace.SteamLastState.fill(BlankValue);
  }
  void TearDown() override {
    Settings.UnitSystem = TUnitSystem{};
    kov::Run.ErrorCode = 0;
  }
  static void Units(uint8_t System, uint8_t TempScale, uint8_t PressureUnit, uint8_t EnergyUnit, uint8_t Basis) {
    Settings.UnitSystem.System = System;
    Settings.UnitSystem.TempScale = TempScale;
    Settings.UnitSystem.PressureUnit = PressureUnit;
    Settings.UnitSystem.EnergyUnit = EnergyUnit;
    Settings.UnitSystem.Basis = Basis;
  }
  // Slot Slot of W with the inputs (K1 = A, K2 = B).
  static Extended Call(TSteamNBS& W, int32_t Slot, int32_t K1, Extended A, int32_t K2, Extended B) {
    W.ArgCount = 2;
    W.ArgKind[1] = K1;
    W.ArgKind[2] = K2;
    W.ArgKind[3] = 0;
    Extended args[3] = {A, B, 0};
    return CallFluidSlot(W, Slot, args);
  }
  static Extended Call1(TSteamNBS& W, int32_t Slot, int32_t K1, Extended A) {
    W.ArgCount = 1;
    W.ArgKind[1] = K1;
    W.ArgKind[2] = 0;
    Extended args[3] = {A, 0, 0};
    return CallFluidSlot(W, Slot, args);
  }
  // The whole solved state of (K1 = A, K2 = B): T, P, h, u, s, v, x in [1..7].
  static std::vector<Extended> State(TSteamNBS& W, int32_t K1, Extended A, int32_t K2, Extended B) {
    const int32_t wanted = (K1 != kX && K2 != kX) ? slotQuality : (K1 != kT && K2 != kT ? slotTemperature : slotPressure);
    Call(W, wanted, K1, A, K2, B);
    return std::vector<Extended>(Workspace.SteamLastState.begin(), Workspace.SteamLastState.begin() + 8);
  }
  TSteamNBS Water;
};

// |got - want| within Rel of |want| plus Abs.
#define EXPECT_CLOSE(got, want, rel, abs_, why) \
  EXPECT_NEAR(static_cast<double>(got), (want), (rel) * std::fabs(want) + (abs_)) << why

// ---- The surface against IAPWS-95 ------------------------------------------------------

TEST_F(SteamTest, SinglePhaseStatesAgreeWithIapws95) {
  for (const auto& r : steamref::SinglePhase) {
    const std::string why = std::string(r.Region) + " T=" + std::to_string(r.T) + " K P=" + std::to_string(r.P) + " kPa";
    const auto st = State(Water, kT, r.T, kP, r.P);
    ASSERT_EQ(kov::Run.ErrorCode, 0) << why;
    // Hot and dense: above 900 K and 30 MPa the two formulations part by up
    // to 0.3 % (the 1984 fit rests on fewer data there).
    const double rel = r.T > 900 && r.P > 30000 ? 0.004 : 0.002;
    EXPECT_CLOSE(st[kH], r.h, rel, 0.1, why + " h");
    EXPECT_CLOSE(st[kU], r.u, rel, 0.1, why + " u");
    EXPECT_CLOSE(st[kS], r.s, rel, 0.0005, why + " s");
    EXPECT_CLOSE(st[kV], r.v, rel, 0, why + " v");
    // Compressed liquid -100; vapour and every supercritical state +100.
    EXPECT_EQ(st[kX], std::string(r.Region) == "liquid" ? -100 : 100) << why;
  }
}

TEST_F(SteamTest, SaturatedStatesAgreeWithIapws95) {
  for (const auto& r : steamref::Saturation) {
    const std::string why = "T=" + std::to_string(r.T) + " K";
    EXPECT_CLOSE(Call1(Water, slotPSat, kT, r.T), r.P, 0.002, 0, why + " Psat");
    const auto f = State(Water, kT, r.T, kX, 0);
    const auto g = State(Water, kT, r.T, kX, 1);
    ASSERT_EQ(kov::Run.ErrorCode, 0) << why;
    // Within 10 K of the critical point the saturated volumes part by up to
    // 0.5 % (the critical region, where neither surface is exact).
    const double relV = r.T > 630 ? 0.005 : 0.002;
    EXPECT_CLOSE(f[kH], r.hf, 0.002, 0.1, why + " hf");
    EXPECT_CLOSE(g[kH], r.hg, 0.002, 0, why + " hg");
    EXPECT_CLOSE(f[kS], r.sf, 0.002, 0.0005, why + " sf");
    EXPECT_CLOSE(g[kS], r.sg, 0.002, 0, why + " sg");
    EXPECT_CLOSE(f[kV], r.vf, relV, 0, why + " vf");
    EXPECT_CLOSE(g[kV], r.vg, relV, 0, why + " vg");
    // The saturation temperature of that pressure comes back.
    EXPECT_CLOSE(Call1(Water, slotTSat, kP, r.P), r.T, 0, r.T > 630 ? 0.1 : 0.05, why + " Tsat");
  }
}

TEST_F(SteamTest, PublishedSteamTableValues) {
  Units(0, 0, 0, 1, 0);  // SI, C, kPa, kJ
  // Superheated steam at 200 C and 1 MPa: h = 2827.9 kJ/kg, s = 6.6940 kJ/kg-K,
  // v = 0.2060 m^3/kg (NBS/NRC Steam Tables).
  EXPECT_CLOSE(Call(Water, slotEnthalpy, kT, 200, kP, 1000), 2827.9, 0.0005, 0, "h");
  EXPECT_CLOSE(Call(Water, slotEntropy, kT, 200, kP, 1000), 6.6940, 0.0005, 0, "s");
  EXPECT_CLOSE(Call(Water, slotVolume, kT, 200, kP, 1000), 0.2060, 0.001, 0, "v");
  // The normal boiling point: Psat(100 C) = 101.32 kPa, hfg = 2257 kJ/kg.
  EXPECT_CLOSE(Call1(Water, slotPSat, kT, 100), 101.32, 0.0003, 0, "Psat");
  const Extended hfg = Call(Water, slotEnthalpy, kT, 100, kX, 1) - Call(Water, slotEnthalpy, kT, 100, kX, 0);
  EXPECT_CLOSE(hfg, 2257.0, 0.001, 0, "hfg");
  // The triple point: 273.16 K, 0.6117 kPa.
  Units(0, 1, 0, 1, 0);
  EXPECT_CLOSE(Call1(Water, slotPSat, kT, 273.16), 0.6117, 0.001, 0, "Ptp");
  EXPECT_NEAR(static_cast<double>(Water.T_triple()), 273.16, 1e-12);
  EXPECT_NEAR(static_cast<double>(Water.T_crit()), 647.134, 1e-12);
  EXPECT_NEAR(static_cast<double>(Water.P_crit()), 22064, 1e-9);
}

TEST_F(SteamTest, AuxiliaryPressureSwitchesFormAtTheMeltingPointAnd314K) {
  // Sublimation pressure at 263.15 K: 259.9 Pa (IAPWS 2011 sublimation
  // equation, Wagner et al.); the liquid forms meet at 314 K within 0.01 %.
  EXPECT_NEAR(static_cast<double>(SteamPsat(263.15L) * 1E6L), 259.9, 0.5);
  // 314 K itself takes the middle form: 0.1 exp(6.3573118 - 8858.843/314 +
  // 607.56335 x 314^-0.6) = 7.7223 kPa.
  EXPECT_NEAR(static_cast<double>(SteamPsat(314.0L) * 1000), 7.7223, 0.0005);
  EXPECT_NEAR(static_cast<double>(SteamPsat(273.15L) / SteamPsat(273.1499L)), 1.0, 1e-3);
  // The auxiliary forms only start the saturation search: the saturation
  // pressure itself runs on smoothly across 314 K (7.7262 kPa by IAPWS-95).
  const Extended below = Call1(Water, slotPSat, kT, 313.999L), above = Call1(Water, slotPSat, kT, 314.001L);
  EXPECT_GT(above, below);
  EXPECT_NEAR(static_cast<double>(above - below), 0.0008, 0.0002);
  EXPECT_NEAR(static_cast<double>(below), 7.7262, 0.01);
  // 0.5 kPa lies below the triple point: the sublimation curve answers,
  // 270.73 K by the IAPWS 2011 sublimation equation.
  const Extended t = SteamTsat(0.5L);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_LT(t, 273.15L);
  EXPECT_NEAR(static_cast<double>(t), 270.73, 0.05);
  // Above the critical pressure there is no saturation temperature.
  EXPECT_EQ(SteamTsat(22100), FailedOutput);
  EXPECT_EQ(kov::Run.ErrorCode, msgAboveCriticalTwoPhase);
}

TEST_F(SteamTest, StateBetween646And647KUsesThePowerLawDensities) {
  // No density search: the saturated densities are the power-law estimates,
  // the pressure the auxiliary equation's (22.064 MPa at 647.1422 K).
  TSteamSaturation sat;
  ASSERT_TRUE(SteamSaturation(647.0L, sat));
  EXPECT_NEAR(static_cast<double>(sat.P), static_cast<double>(SteamPsat(647.0L) * 1000), 1e-9);
  const Extended w = 1 - 647.0L / 647.1422L;
  EXPECT_NEAR(static_cast<double>(sat.vf), static_cast<double>(0.001L / (0.32055176L + 1.3981L * std::pow(w, 0.43822L))), 1e-12);
  EXPECT_GT(sat.vg, sat.vf);
  EXPECT_FALSE(SteamSaturation(647.2L, sat));
  EXPECT_EQ(kov::Run.ErrorCode, msgAboveCriticalTwoPhase);
}

TEST_F(SteamTest, ARememberedSaturationIsTheOneOfItsExactTemperature) {
  // The saturations at a few temperatures are remembered: one asked again
  // (after others) is the same to the last bit, and one a rounding away in
  // T is its own (next to the remembered one, not it).
  TSteamSaturation first, again, next;
  ASSERT_TRUE(SteamSaturation(373.15L, first));
  EXPECT_NEAR(static_cast<double>(first.P), 101.325, 0.01);  // 100 C, the normal boiling point
  const Extended others[] = {300, 350, 400, 450, 500, 550, 600, 640, 646.5L, 260, 373.15L, 310, 330};
  for (Extended T : others) {
    TSteamSaturation sat;
    ASSERT_TRUE(SteamSaturation(T, sat)) << static_cast<double>(T);
    ASSERT_TRUE(SteamSaturation(373.15L, again));
    EXPECT_EQ(again.P, first.P) << static_cast<double>(T);
    EXPECT_EQ(again.vf, first.vf);
    EXPECT_EQ(again.hg, first.hg);
    EXPECT_EQ(again.sg, first.sg);
    EXPECT_EQ(again.uf, first.uf);
  }
  const Extended near = std::nextafter(373.15L, 400.0L);
  ASSERT_TRUE(SteamSaturation(near, next));
  EXPECT_NE(next.P, first.P);
  EXPECT_NEAR(static_cast<double>(next.P / first.P), 1, 1e-12);
  // A failed saturation is not remembered as an answer.
  EXPECT_FALSE(SteamSaturation(647.2L, next));
  EXPECT_EQ(kov::Run.ErrorCode, msgAboveCriticalTwoPhase);
  kov::Run.ErrorCode = 0;
  EXPECT_FALSE(SteamSaturation(647.2L, next));
}

// ---- Every pair of inputs -----------------------------------------------------------------

TEST_F(SteamTest, EveryInputPairRoundTripsOnAGridAcrossTheDome) {
  struct TSeed {
    int32_t K1;
    Extended A;
    int32_t K2;
    Extended B;
    const char* What;
  };
  const TSeed seeds[] = {
      {kT, 300, kP, 5000, "compressed liquid"},
      {kT, 450, kP, 20000, "hot compressed liquid"},
      {kT, 320, kX, 0, "saturated liquid"},
      {kT, 373.15L, kX, 0.3L, "wet steam at 1 atm"},
      {kT, 500, kX, 0.8L, "wet steam at 2.6 MPa"},
      {kT, 600, kX, 1, "saturated vapour near the critical point"},
      {kT, 400, kP, 100, "superheated steam"},
      {kT, 800, kP, 5000, "hot steam"},
      {kT, 700, kP, 30000, "supercritical fluid"},
      {kT, 1000, kP, 80000, "hot supercritical fluid"},
  };
  // Pairs that cannot fix a state here: (h, u) never; (T, P) not in the
  // two-phase region; a quality only where the state is two-phase or saturated.
  for (const TSeed& seed : seeds) {
    const auto ref = State(Water, seed.K1, seed.A, seed.K2, seed.B);
    ASSERT_EQ(kov::Run.ErrorCode, 0) << seed.What;
    const bool saturated = ref[kX] >= 0 && ref[kX] <= 1;
    for (int32_t a = 1; a <= 7; ++a)
      for (int32_t b = a + 1; b <= 7; ++b) {
        if (a == kH && b == kU) continue;
        // On the liquid edge of the dome s and v hardly change with P along
        // either side: the (s, v) search does not converge there.
        if (a == kS && b == kV && ref[kX] == 0) continue;
        if (a == kT && b == kP && saturated) continue;
        if (b == kX && !saturated) continue;
        // (T, h) between the saturated enthalpies is two-phase by definition,
        // even where a compressed liquid of that h exists (h of a compressed
        // liquid lies above hf): the pair does not reach the liquid.
        if (a == kT && b == kH && ref[kX] == -100) {
          Workspace.SteamLastState.fill(BlankValue);
          EXPECT_GE(State(Water, kT, ref[kT], kH, ref[kH])[kX], 0) << seed.What;
          continue;
        }
        const std::string why = std::string(seed.What) + " from (" + std::to_string(a) + ", " + std::to_string(b) + ")";
        Workspace.SteamLastState.fill(BlankValue);
        const auto got = State(Water, a, ref[a], b, ref[b]);
        ASSERT_EQ(kov::Run.ErrorCode, 0) << why;
        // hg and ug pass through a maximum near 500 K: a saturated vapour's
        // h or u with its quality fits two temperatures, and either answer
        // is a state of those inputs.
        if ((a == kH || a == kU) && b == kX && std::fabs(got[kT] - ref[kT]) > 0.01) {
          EXPECT_CLOSE(got[a], ref[a], 1e-6, 0, why + " the other root");
          EXPECT_CLOSE(got[kX], ref[kX], 0, 1e-6, why + " the other root");
          continue;
        }
        EXPECT_CLOSE(got[kT], ref[kT], 0, 0.01, why + " T");
        EXPECT_CLOSE(got[kS], ref[kS], 1e-4, 1e-4, why + " s");
        EXPECT_CLOSE(got[kV], ref[kV], 1e-4, 0, why + " v");
        // The pressure of a liquid given by its volume, or by u and s, is
        // ill-conditioned (v, u and s of a liquid change by a few parts in a
        // million per bar): there the pressure is checked loosely and h,
        // which carries P v, within 0.3 kJ/kg.
        const bool liquid = ref[kX] == -100 || ref[kX] == 0;
        const bool stiff = liquid && (a == kV || b == kV || (a == kU && b == kS));
        EXPECT_CLOSE(got[kH], ref[kH], 1e-4, stiff ? 0.3 : 0.05, why + " h");
        EXPECT_CLOSE(got[kP], ref[kP], stiff ? 0.05 : 1e-3, stiff ? 200 : 0.01, why + " P");
        // A saturated state may come back as the single-phase state at the
        // edge of the dome (its properties are the same).
        if (saturated && got[kX] != (ref[kX] == 0 ? -100 : 100)) EXPECT_CLOSE(got[kX], ref[kX], 0, 1e-4, why + " x");
        else if (!saturated) { EXPECT_EQ(got[kX], ref[kX]) << why; }
      }
  }
}

TEST_F(SteamTest, StatesOfIceAndItsVapour) {
  TSteamNBS ice;
  ice.IceMode = 1;
  // Below the sublimation pressure the fundamental equation gives vapour;
  // above it the state is ice.
  const auto vap = State(ice, kT, 263.15L, kP, 0.1L);
  EXPECT_EQ(vap[kX], 100);
  const auto solid = State(ice, kT, 263.15L, kP, 101.325L);
  EXPECT_EQ(solid[kX], -100);
  // Ice at -10 C: h = -354.2 kJ/kg relative to the liquid at the triple point
  // (fusion 333.4 plus 20.8 for cooling the ice by 10 K), v = 1.0891E-3 m^3/kg
  // (density 918.2 kg/m^3).
  EXPECT_NEAR(static_cast<double>(solid[kH]), -354.2, 0.5);
  EXPECT_NEAR(static_cast<double>(solid[kV]), 1.0891e-3, 3e-6);
  // Round trips through (P, h) and (T, s) on the ice side; (T, h) of ice
  // lies below the saturated-solid enthalpy, so only the pressure pairs work.
  const auto back = State(ice, kP, 101.325L, kH, solid[kH]);
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_NEAR(static_cast<double>(back[kT]), 263.15, 1e-3);
  // A sublimation state (T, x) and its pressure.
  const auto sub = State(ice, kT, 263.15L, kX, 0.5L);
  EXPECT_NEAR(static_cast<double>(sub[kP] * 1000), 259.9, 0.5);
}

TEST_F(SteamTest, IceAndWaterAtTheMeltingTemperatureTakeTheirOwnSides) {
  TSteamNBS ice;
  ice.IceMode = 1;
  const Extended hIce = Call(ice, slotEnthalpy, kT, 273.15L, kX, 0);
  EXPECT_NEAR(static_cast<double>(Workspace.SteamLastState[kT]), 273.15, 1e-12);
  const Extended hWater = Call(Water, slotEnthalpy, kT, 273.15L, kX, 0);
  EXPECT_NEAR(static_cast<double>(Workspace.SteamLastState[kT]), 273.15, 1e-12);
  // The enthalpy of fusion at 0 C is 333.4 kJ/kg; the liquid at 0 C lies
  // 0.04 kJ/kg below the liquid at the triple point.
  EXPECT_NEAR(static_cast<double>(hWater), -0.04, 0.05);
  EXPECT_NEAR(static_cast<double>(hWater - hIce), 333.4, 0.5);
  // cp on the two sides: ice 2.11 kJ/kg-K, water 4.22 kJ/kg-K.
  EXPECT_NEAR(static_cast<double>(Call(ice, slotSpecHeat, kT, 273.15L, kP, 101.325L)), 2.11, 0.03);
  EXPECT_NEAR(static_cast<double>(Call(Water, slotSpecHeat, kT, 273.15L, kP, 101.325L)), 4.22, 0.01);
}

// ---- Errors of the state solver ------------------------------------------------------------

TEST_F(SteamTest, TheErrorTable) {
  struct TCase {
    int32_t Count, K1;
    Extended A;
    int32_t K2;
    Extended B;
    int32_t Slot;
    int Code;
    const char* Why;
  };
  const TCase cases[] = {
      {1, kT, 300, 0, 0, slotEnthalpy, 201, "one argument"},
      {1, 0, 300, 0, 0, slotEnthalpy, 28, "no property indicator"},
      {2, kT, 300, kT, 310, slotEnthalpy, 202, "the same kind twice"},
      {2, kT, 300, kP, 100, slotTemperature, 203, "the wanted property is an input"},
      {2, kT, 300, kP, -5, slotEnthalpy, 144, "negative pressure with T"},
      {2, kP, -5, kH, 100, slotTemperature, 208, "negative pressure where Tsat is needed"},
      {2, kT, 700, kX, 0.5, slotEnthalpy, 209, "quality above the critical temperature"},
      {2, kP, 23000, kX, 0.5, slotEnthalpy, 209, "quality above the critical pressure"},
      {2, kT, 300, kX, 1.5, slotEnthalpy, 211, "quality above 1"},
      {2, kP, 100, kX, -0.1, slotEnthalpy, 211, "negative quality"},
      {2, kH, 1000, kX, 2, slotEnthalpy - 1, 211, "quality above 1 with h"},
      {2, kH, 100, kU, 90, slotEntropy, 212, "h and u"},
      {2, kT, 300, kH, -50, slotEntropy, 217, "h below the saturated liquid"},
  };
  for (const TCase& c : cases) {
    SetUp();
    Water.ArgCount = c.Count;
    Water.ArgKind[1] = c.K1;
    Water.ArgKind[2] = c.K2;
    Extended args[3] = {c.A, c.B, 0};
    const Extended v = CallFluidSlot(Water, c.Slot, args);
    EXPECT_EQ(kov::Run.ErrorCode, c.Code) << c.Why;
    EXPECT_TRUE(v == FailedOutput || v == -99 || c.Code == 203 || c.Code == 202 || c.Code == 201 || c.Code == 28)
        << c.Why << ": " << static_cast<double>(v);
    if (c.Code == 217) {
      EXPECT_EQ(kov::Run.MessageParams[1], "T");
      EXPECT_EQ(kov::Run.MessageParams[2], "300 K");
      EXPECT_EQ(kov::Run.MessageParams[3], "h");
      EXPECT_EQ(kov::Run.MessageParams[4], "-50 kJ/kg");
    }
    if (c.Code == 201 || c.Code == 203) { EXPECT_EQ(kov::Run.PendingHelpContext, 129) << c.Why; }
  }
}

TEST_F(SteamTest, PressureEqualToTheSaturationPressureIsRefused) {
  // A state last reached as two-phase is solved again from (T, P), and the
  // saturation pressure itself cannot fix the state.
  const Extended T = 373.15L;
  Call(Water, slotEnthalpy, kT, T, kX, 0.5L);
  const Extended P = Workspace.SteamLastState[kP];
  Call(Water, slotEnthalpy, kT, T, kP, P);
  EXPECT_EQ(kov::Run.ErrorCode, msgSaturationPressureGiven);
  EXPECT_NE(kov::Run.MessageParams[1].find("kPa"), std::string::npos);
  EXPECT_EQ(kov::Run.MessageParams[2], "373.1 K");
  EXPECT_EQ(Workspace.SteamLastState[kH], FailedOutput);
}

TEST_F(SteamTest, SaturationFunctionsTakeOneArgumentOfTheirKind) {
  Call1(Water, slotTSat, kT, 300);
  EXPECT_EQ(kov::Run.ErrorCode, msgOnlyParameterAccepted);
  EXPECT_EQ(kov::Run.MessageParams[1], "T_sat");
  EXPECT_EQ(kov::Run.MessageParams[2], "pressure");
  SetUp();
  Call(Water, slotPSat, kT, 300, kP, 100);
  EXPECT_EQ(kov::Run.ErrorCode, msgOnlyParameterAccepted);
  EXPECT_EQ(kov::Run.MessageParams[1], "P_sat");
  EXPECT_EQ(kov::Run.MessageParams[2], "temperature");
}

TEST_F(SteamTest, TheCompilersProbeChecksArgumentsOnly) {
  Water.ProbeOnly = 1;
  Workspace.SteamLastState.fill(7);
  Call(Water, slotEnthalpy, kT, 300, kP, 100);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(Workspace.SteamLastState[kH], 7) << "nothing is solved while probing";
  Water.ArgCount = 1;
  Extended args[3] = {1, 1, 1};
  Water.Enthalpy(args);
  EXPECT_EQ(kov::Run.ErrorCode, msgTwoIndependentVariables);
}

// Water has no range of validity for its single-phase states: a state far
// outside the formulation's is computed and returned as any other, and a
// computation that fails reports its own error. The vapour from 2000 C to
// 3000 C at 100 kPa takes up 3041.9 kJ/kg by IAPWS-95's ideal-gas part (a
// python evaluation of its published terms), which the 1984 surface gives
// to 0.5 %; at 1E9 kPa the density search of the 1984 surface fails (217,
// naming the inputs); the saturation temperature of 1E-9 kPa is the
// sublimation line's, 143.597130216 K (its correlation inverted by
// bisection in python).
TEST_F(SteamTest, StatesFarOutsideTheFormulationAreComputedAsAnyOther) {
  const Extended h2000 = Call(Water, slotEnthalpy, kT, 2273.15L, kP, 100);
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  const Extended h3000 = Call(Water, slotEnthalpy, kT, 3273.15L, kP, 100);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_NEAR(static_cast<double>(h3000 - h2000), 3041.88, 30);
  SetUp();
  Call(Water, slotEnthalpy, kT, 293.15L, kP, 1E9L);
  EXPECT_EQ(kov::Run.ErrorCode, msgPropertyNoConvergenceInputs);
  SetUp();
  EXPECT_NEAR(static_cast<double>(Call1(Water, slotTSat, kP, 1E-9L)), 143.597130216, 1e-6);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  // Beyond 3000 MPa, below -100 C and above 2500 K: values, no range.
  const Extended beyond[][2] = {{667.134L, 1E7L}, {73.15L, 1E-6L}, {2600, 100}};
  for (const auto& tp : beyond) {
    SetUp();
    EXPECT_TRUE(std::isfinite(Call(Water, slotEnthalpy, kT, tp[0], kP, tp[1])));
    EXPECT_EQ(kov::Run.ErrorCode, 0) << static_cast<double>(tp[0]) << " K, " << static_cast<double>(tp[1]) << " kPa";
  }
}

// Within a kelvin below Tc the 1984 surface's vapour branch tops out below
// the saturation pressure (at 646.810433 K: 21973.39 kPa against
// 21975.52 kPa): a pressure between the two has only the dense root past
// the loop, denser than the critical density, which is a liquid (it was
// marked as a vapour).
TEST_F(SteamTest, TheOnlyRootOfAPressureJustBelowSaturationNearTcIsMarkedALiquid) {
  const Extended T = 646.810433L, P = 21975.49L;
  EXPECT_GT(Call1(Water, slotPSat, kT, T), P);
  EXPECT_EQ(Call(Water, slotQuality, kT, T, kP, P), -100);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_LT(Call(Water, slotVolume, kT, T, kP, P), SteamVCrit);
  // A vapour a little further below the saturation pressure is one.
  EXPECT_EQ(Call(Water, slotQuality, kT, T, kP, 21900), 100);
  EXPECT_GT(Call(Water, slotVolume, kT, T, kP, 21900), SteamVCrit);
}

TEST_F(SteamTest, InputsFarOutsideAnyStateGiveMinus999AndAMessage) {
  // Absurd inputs (a temperature of 1E-9 K used to give an infinite
  // viscosity) end in -999 with an error or in a finite value, never in a
  // value that is not a number.
  const Extended odd[] = {-1000, 0, 1E-9L, 1E12L};
  const int32_t slots[] = {slotTemperature, slotEnthalpy, slotVolume, slotSpecHeat,
                           slotViscosity,   slotConductivity, slotSoundSpeed, slotFugacity};
  for (int32_t a = 1; a <= 7; ++a)
    for (int32_t b = a + 1; b <= 7; ++b)
      for (Extended x : odd)
        for (Extended y : odd)
          for (int32_t slot : slots) {
            SetUp();
            const Extended v = Call(Water, slot, a, x, b, y);
            EXPECT_TRUE(std::isfinite(v)) << slot << " (" << a << ", " << b << ") = (" << static_cast<double>(x)
                                          << ", " << static_cast<double>(y) << ")";
            // (Viscosity of ice is a value with a note.)
            if (kov::Run.ErrorCode > 0 && kov::Run.ErrorCode != msgDataNotAvailableHere) {
              EXPECT_TRUE(v == FailedOutput || v == -99) << slot << " error " << kov::Run.ErrorCode;
            }
          }
}

// ---- The remembered last state ---------------------------------------------------------

TEST_F(SteamTest, ARepeatedStateIsAnsweredFromTheLastState) {
  Call(Water, slotEnthalpy, kT, 500, kP, 1000);
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  // A marker in the remembered entropy shows whether the next call solves.
  Workspace.SteamLastState[kS] = 12345;
  EXPECT_EQ(Call(Water, slotEntropy, kT, 500, kP, 1000), 12345) << "same inputs: reused";
  EXPECT_EQ(Call(Water, slotEntropy, kP, 1000, kT, 500), 12345) << "the order of the inputs does not matter";
  TSteamNBS ice;
  ice.IceMode = 1;
  EXPECT_NE(Call(ice, slotEntropy, kT, 500, kP, 1000), 12345) << "Ice never shares Water's state";
  // The same numbers in other units (a nested call with the conversion
  // switched off) are another state.
  Call(Water, slotEnthalpy, kT, 500, kP, 1000);
  Workspace.SteamLastState[kS] = 12345;
  Settings.PropertyUnitConversion = 0;
  EXPECT_NE(Call(Water, slotEntropy, kT, 500, kP, 1000), 12345) << "solved again without conversion";
  Settings.PropertyUnitConversion = 1;
  // A pending error comes back when a call is answered from the last state.
  Call(ice, slotEntropy, kT, 500, kP, 1000);
  kov::Run.ErrorCode = 55;
  Call(ice, slotEntropy, kT, 500, kP, 1000);
  EXPECT_EQ(kov::Run.ErrorCode, 55);
}

TEST_F(SteamTest, MolarBasisScalesPerMassQuantities) {
  const Extended hMass = Call(Water, slotEnthalpy, kT, 500, kP, 1000);
  const Extended sMass = Call(Water, slotEntropy, kT, 500, kP, 1000);
  Units(0, 1, 0, 1, 1);
  Workspace.SteamLastState.fill(BlankValue);
  const Extended hMolar = Call(Water, slotEnthalpy, kT, 500, kP, 1000);
  EXPECT_NEAR(static_cast<double>(hMolar / hMass), 18.015268, 1e-9);
  // A molar input is divided by the molar mass before the solve.
  EXPECT_NEAR(static_cast<double>(Call(Water, slotTemperature, kP, 1000, kS, sMass * 18.015268L)), 500, 1e-4);
  EXPECT_EQ(Water.MolarMass(), 18.015268L);
  // Viscosity and conductivity are not per mole: the same in both bases.
  const Extended muMolar = Call(Water, slotViscosity, kT, 500, kP, 1000);
  const Extended kMolar = Call(Water, slotConductivity, kT, 500, kP, 1000);
  Units(0, 1, 0, 1, 0);
  EXPECT_NEAR(static_cast<double>(muMolar / Call(Water, slotViscosity, kT, 500, kP, 1000)), 1.0, 1e-12);
  EXPECT_NEAR(static_cast<double>(kMolar / Call(Water, slotConductivity, kT, 500, kP, 1000)), 1.0, 1e-12);
}

TEST_F(SteamTest, TheResidualCacheIsKeyedOnTemperatureAndDensity) {
  // A new density at the same temperature recomputes: the cached call agrees
  // with a fresh cache at every density.
  TSteamCache shared;
  for (Extended d : {0.001L, 0.5L, 0.9L, 0.001L}) {
    TSteamCache fresh;
    Extended q1, dq1, ur1, sr1, q2, dq2, ur2, sr2;
    SteamResidualPart(shared, d, 500, q1, dq1, ur1, sr1);
    SteamResidualPart(fresh, d, 500, q2, dq2, ur2, sr2);
    EXPECT_EQ(q1, q2) << static_cast<double>(d);
    EXPECT_EQ(ur1, ur2) << static_cast<double>(d);
  }
}

TEST_F(SteamTest, EnglishUnits) {
  Units(1, 0, 0, 1, 0);  // English, F, psia
  // 200 C = 392 F, 1 MPa = 145.04 psia: h = 2827.9 kJ/kg = 1215.8 Btu/lb.
  EXPECT_NEAR(static_cast<double>(Call(Water, slotEnthalpy, kT, 392, kP, 1000 / 6.894757)), 2827.9 / 2.326, 0.8);
  // Psat(212 F) = 14.696 psia.
  EXPECT_NEAR(static_cast<double>(Call1(Water, slotPSat, kT, 212)), 14.696, 0.005);
}

// ---- Transport properties, surface tension --------------------------------------------------

TEST_F(SteamTest, ViscosityAndConductivityAgreeWithTheIapwsFormulations) {
  // The 1985 correlations against the IAPWS 2008 viscosity and 2011
  // conductivity: within 2 % and 6 % away from the critical region. The
  // 1985 forms are used without their critical enhancement, which the 2011
  // conductivity carries everywhere (3 to 5 % of it in dense steam and
  // supercritical water), and the newer dilute-gas terms differ by up to
  // 2 %.
  for (const auto& r : steamref::SinglePhase) {
    const Extended rho = 1 / r.v;
    if (r.T > 600 && rho > 100 && rho < 600) continue;  // the critical region
    const std::string why = std::string(r.Region) + " T=" + std::to_string(r.T) + " P=" + std::to_string(r.P);
    EXPECT_CLOSE(Call(Water, slotViscosity, kT, r.T, kP, r.P), r.mu, 0.02, 0, why + " mu");
    EXPECT_CLOSE(Call(Water, slotConductivity, kT, r.T, kP, r.P), r.k, 0.06, 0, why + " k");
    EXPECT_EQ(kov::Run.ErrorCode, 0) << why;
  }
  // Published values of the 1985 formulations at 25 C and 0.1 MPa:
  // 890.0 uPa s and 0.6072 W/m-K.
  EXPECT_NEAR(static_cast<double>(Call(Water, slotViscosity, kT, 298.15L, kP, 100)), 890.0e-6, 1.0e-6);
  EXPECT_NEAR(static_cast<double>(Call(Water, slotConductivity, kT, 298.15L, kP, 100)), 0.6072, 0.0005);
}

TEST_F(SteamTest, TransportPropertiesOfSaturatedAndTwoPhaseStates) {
  // Saturated states (x = 0 or 1) are single-phase values at the saturated volume.
  const Extended muF = Call(Water, slotViscosity, kT, 373.15L, kX, 0);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_NEAR(static_cast<double>(muF), 281.7e-6, 2e-6);  // IAPWS 2008: 281.7 uPa s
  Call(Water, slotViscosity, kT, 373.15L, kX, 0.5L);
  EXPECT_EQ(kov::Run.ErrorCode, msgTwoPhaseProperty);
  EXPECT_EQ(kov::Run.MessageParams[1], "Viscosity");
  EXPECT_EQ(kov::Run.MessageParams[2], "0.5");
  EXPECT_EQ(kov::Run.PendingHelpContext, 144);
  SetUp();
  Call(Water, slotPrandtl, kT, 373.15L, kX, 0.5L);
  EXPECT_EQ(kov::Run.ErrorCode, msgTwoPhaseProperty);
  EXPECT_EQ(kov::Run.MessageParams[1], "Prandtl number");
  SetUp();
  // Prandtl of liquid water at 25 C: 6.13 (IAPWS).
  EXPECT_NEAR(static_cast<double>(Call(Water, slotPrandtl, kT, 298.15L, kP, 101.325L)), 6.13, 0.06);
}

TEST_F(SteamTest, AQualityWithinAThousandthOfAnEndTakesThatPhasesVolume) {
  // Qualities up to 0.001 and from 0.999 are accepted as saturated states:
  // the correlations take the saturated liquid's or vapour's volume, not the
  // mixture's (at 0.001 and 100 C that would be 2.7 times the liquid's, and
  // the viscosity of "liquid" water would come out a ninth of its value).
  for (int basis = 0; basis <= 1; ++basis) {
    Units(0, 1, 0, 1, static_cast<uint8_t>(basis));
    for (const Extended T : {300.0L, 373.15L, 600.0L}) {
      for (int slot : {slotViscosity, slotConductivity, slotPrandtl}) {
        for (const Extended end : {Extended(0), Extended(1)}) {
          SetUp();
          Units(0, 1, 0, 1, static_cast<uint8_t>(basis));
          const Extended atEnd = Call(Water, slot, kT, T, kX, end);
          ASSERT_EQ(kov::Run.ErrorCode, 0);
          for (const Extended dx : {0.0005L, 0.001L}) {
            const Extended x = end == 0 ? dx : 1 - dx;
            const Extended near = Call(Water, slot, kT, T, kX, x);
            EXPECT_EQ(kov::Run.ErrorCode, 0);
            // Prandtl's cp is taken in the phase too, at its own state.
            const double tol = slot == slotPrandtl ? 0.02 : 1e-9;
            EXPECT_NEAR(static_cast<double>(near), static_cast<double>(atEnd), tol * std::fabs(static_cast<double>(atEnd)))
                << "slot " << slot << " T=" << static_cast<double>(T) << " x=" << static_cast<double>(x) << " basis "
                << basis;
            // The state of the call stays the last state.
            if (slot != slotPrandtl)
              EXPECT_NEAR(static_cast<double>(Workspace.SteamLastState[kX]), static_cast<double>(x), 1e-12);
          }
        }
      }
    }
  }
}

TEST_F(SteamTest, TransportPropertiesOfIce) {
  TSteamNBS ice;
  ice.IceMode = 1;
  const Extended mu = Call(ice, slotViscosity, kT, 263.15L, kP, 101.325L);
  EXPECT_EQ(kov::Run.ErrorCode, msgDataNotAvailableHere) << "a number, with the note that ice has none";
  EXPECT_TRUE(std::isfinite(mu) && mu > 0);
  SetUp();
  // k = 2.09 (1 - 0.0017 t) W/m-K at t = -10 C: 2.09 x 1.017 = 2.12553.
  EXPECT_NEAR(static_cast<double>(Call(ice, slotConductivity, kT, 263.15L, kP, 101.325L)), 2.12553, 3e-4);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  // Liquid water a hundredth of a degree above melting is no ice.
  Call(Water, slotViscosity, kT, 273.155L, kP, 0.7L);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
}

TEST_F(SteamTest, SurfaceTension) {
  // IAPWS: 71.97 mN/m at 25 C, 75.65 mN/m at 0 C, 0 at the critical point.
  EXPECT_NEAR(static_cast<double>(Call1(Water, slotSurfaceTension, kT, 298.15L)), 0.07197, 0.00005);
  EXPECT_NEAR(static_cast<double>(Call1(Water, slotSurfaceTension, kT, 273.15L)), 0.07565, 0.00005);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(Call1(Water, slotSurfaceTension, kT, 647.1L), 0);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  Call1(Water, slotSurfaceTension, kT, 647.2L);
  EXPECT_EQ(kov::Run.ErrorCode, msgTemperatureOutOfRange);
  EXPECT_EQ(kov::Run.MessageParams[1], "273.15 K < T < 647.09 K");
  // The temperature with three significant digits, as every range message
  // of the correlations writes it.
  EXPECT_EQ(kov::Run.MessageParams[2], "647 K");
  SetUp();
  Call(Water, slotSurfaceTension, kT, 300, kP, 100);
  EXPECT_EQ(kov::Run.ErrorCode, msgTemperatureOnlyArgument);
  EXPECT_EQ(kov::Run.MessageParams[1], "SurfaceTension");
}

// ---- Difference quotients --------------------------------------------------------------------

TEST_F(SteamTest, DerivedPropertiesAgreeWithIapws95) {
  // cp, cv and the speed of sound of the 1984 surface lie within 1.5 % of
  // IAPWS-95 away from the critical region (the two surfaces' derivatives
  // differ more than their values; near saturation at 200 C and 1 MPa cp
  // differs by 1.2 %).
  for (const auto& r : steamref::SinglePhase) {
    const Extended rho = 1 / r.v;
    if (r.T > 600 && rho > 100 && rho < 600) continue;
    const std::string why = std::string(r.Region) + " T=" + std::to_string(r.T) + " P=" + std::to_string(r.P);
    EXPECT_CLOSE(Call(Water, slotSpecHeat, kT, r.T, kP, r.P), r.cp, 0.015, 0, why + " cp");
    EXPECT_CLOSE(Call(Water, slotCv, kT, r.T, kP, r.P), r.cv, 0.015, 0, why + " cv");
    EXPECT_CLOSE(Call(Water, slotSoundSpeed, kT, r.T, kP, r.P), r.w, 0.015, 0, why + " w");
    EXPECT_EQ(kov::Run.ErrorCode, 0) << why;
  }
}

TEST_F(SteamTest, AFirstStateAfterTheWorkspaceResetLeavesNoFaultFlag) {
  // The evaluator reports any floating-point fault flag that a statement
  // leaves as its error (an invalid operation, 317). The reset leaves every
  // entry of the last state blank, the ice marker included; the derived
  // slots mark the state as failed before their first solve, so the reuse
  // test then meets the blank marker: it must compare it, not convert it.
  struct TCase {
    const char* Name;
    int32_t Slot;
    bool Ice;
    Extended T, P;
  };
  const TCase cases[] = {
      {"cp", slotSpecHeat, false, 300, 100},     {"cv", slotCv, false, 300, 100},
      {"w", slotSoundSpeed, false, 300, 100},    {"Pr", slotPrandtl, false, 300, 100},
      {"beta", slotVolExpCoef, false, 300, 100}, {"f", slotFugacity, false, 300, 100},
      {"h", slotEnthalpy, false, 300, 100},      {"cp of ice", slotSpecHeat, true, 260, 100},
      {"cv of ice", slotCv, true, 260, 100},
  };
  for (const TCase& c : cases) {
    SetUp();
    TSteamNBS w;
    w.IceMode = c.Ice ? 1 : 0;
    std::feclearexcept(FE_ALL_EXCEPT);
    const Extended v = Call(w, c.Slot, kT, c.T, kP, c.P);
    const int raised = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
    EXPECT_EQ(raised, 0) << c.Name;
    EXPECT_EQ(kov::Run.ErrorCode, 0) << c.Name;
    EXPECT_TRUE(std::isfinite(static_cast<double>(v)) && v != -99 && v != -999) << c.Name;
  }
}

TEST_F(SteamTest, DerivedPropertiesOfSaturatedStatesAndTheirRefusal) {
  // cp of the saturated liquid and vapour at 100 C: 4.2157 and 2.0800
  // kJ/kg-K (IAPWS-95); the vapour's is taken 0.01 K above saturation and
  // the 1984 surface gives 2 % less there.
  EXPECT_NEAR(static_cast<double>(Call(Water, slotSpecHeat, kT, 373.15L, kX, 0)), 4.2157, 0.02);
  EXPECT_NEAR(static_cast<double>(Call(Water, slotSpecHeat, kT, 373.15L, kX, 1)), 2.0800, 0.05);
  // cv of the saturated liquid follows the saturation line.
  EXPECT_NEAR(static_cast<double>(Call(Water, slotCv, kT, 373.15L, kX, 0)), 3.7683, 0.03);
  // The derived slots leave the first solved state for the next property.
  Call(Water, slotSpecHeat, kT, 500, kP, 1000);
  EXPECT_NEAR(static_cast<double>(Workspace.SteamLastState[kT]), 500, 1e-9);
  EXPECT_NEAR(static_cast<double>(Workspace.SteamLastState[kP]), 1000, 1e-9);
  const Extended cpWet = Call(Water, slotSpecHeat, kT, 373.15L, kX, 0.5L);
  EXPECT_EQ(cpWet, -99);
  EXPECT_EQ(kov::Run.ErrorCode, msgTwoPhaseProperty);
  EXPECT_EQ(kov::Run.MessageParams[1], "SpecHeat");
  EXPECT_EQ(kov::Run.PendingHelpContext, 139);
  SetUp();
  Call(Water, slotCv, kT, 373.15L, kX, 0.5L);
  EXPECT_EQ(kov::Run.MessageParams[1], "Cv");
  SetUp();
  Call(Water, slotVolExpCoef, kT, 373.15L, kX, 0.5L);
  EXPECT_EQ(kov::Run.ErrorCode, msgTwoPhaseProperty);
  EXPECT_EQ(kov::Run.MessageParams[1], "VolExpCoef");
}

// The saturated liquid at 0 C: cp of the liquid, 4.22876 kJ/kg-K from an
// independent python evaluation of the 1984 surface at 273.1515 K just
// above its saturation pressure (IAPWS-95: 4.2199), and the liquid's speed
// of sound, 1402.4 m/s (IAPWS-95); the point 0.0015 K above the melting
// temperature must stay above that temperature's saturation pressure. The
// ice's cp at 0 C is 2.11 kJ/kg-K (Feistel and Wagner 2006: 2.096).
TEST_F(SteamTest, SaturatedLiquidAtTheMeltingTemperatureIsLiquid) {
  EXPECT_NEAR(static_cast<double>(Call(Water, slotSpecHeat, kT, 273.15L, kX, 0)), 4.22876, 2e-4);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_NEAR(static_cast<double>(Call(Water, slotSoundSpeed, kT, 273.15L, kX, 0)), 1402.4, 3);
  TSteamNBS ice;
  ice.IceMode = 1;
  EXPECT_NEAR(static_cast<double>(Call(ice, slotSpecHeat, kT, 273.15L, kX, 0)), 2.11, 0.02);
}

// Just below the triple-point pressure the saturation temperature is on the
// ice's line: Hyland-Wexler's sublimation pressure is 0.61112 kPa at
// 273.149332 K (python, bisection); between the ice's and the liquid's
// pressures at 273.15 K (0.611154 and 0.611212 kPa) it is 273.15 K. The
// vapour at 0.01 C and that pressure comes back from (P, v) as a vapour.
TEST_F(SteamTest, SaturationTemperatureJustBelowTheTriplePressure) {
  const Extended P = 0.611119945516370313341L;
  EXPECT_NEAR(static_cast<double>(Call1(Water, slotTSat, kP, P)), 273.1493317294931, 1e-7);
  EXPECT_NEAR(static_cast<double>(Call1(Water, slotTSat, kP, 0.61118L)), 273.15, 1e-9);
  const Extended v = Call(Water, slotVolume, kT, 273.16L, kP, P);
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  const auto st = State(Water, kP, P, kV, v);
  EXPECT_NEAR(static_cast<double>(st[kT]), 273.16, 1e-6);
  EXPECT_EQ(st[kX], 100);
}

TEST_F(SteamTest, ExpansionCoefficientAndFugacity) {
  // beta of liquid water at 25 C: 2.573E-4 1/K (IAPWS-95); the 1984 surface
  // gives 0.8 % more.
  EXPECT_NEAR(static_cast<double>(Call(Water, slotVolExpCoef, kT, 298.15L, kP, 101.325L)), 2.573e-4, 0.05e-4);
  // Steam at 1 kPa is nearly ideal: its fugacity is its pressure.
  EXPECT_NEAR(static_cast<double>(Call(Water, slotFugacity, kT, 500, kP, 1)), 1.0, 1e-3);
  // At 200 C and 1 MPa the fugacity coefficient is 0.947 (from the second
  // virial coefficient of steam, B = -0.235 m^3/kmol at 473 K:
  // ln phi = B P/(R T) = -0.235 x 1000/(8.314 x 473.15) = -0.0597).
  EXPECT_NEAR(static_cast<double>(Call(Water, slotFugacity, kT, 473.15L, kP, 1000) / 1000), 0.942, 0.006);
}

TEST_F(SteamTest, SoundSpeedInOtherPressureUnits) {
  const Extended c = Call(Water, slotSoundSpeed, kT, 500, kP, 1000);
  Units(0, 1, 1, 1, 0);  // bar
  EXPECT_NEAR(static_cast<double>(Call(Water, slotSoundSpeed, kT, 500, kP, 10)), static_cast<double>(c), 1e-3 * c);
  Units(0, 1, 3, 1, 0);  // MPa
  EXPECT_NEAR(static_cast<double>(Call(Water, slotSoundSpeed, kT, 500, kP, 1)), static_cast<double>(c), 1e-3 * c);
  Units(1, 1, 1, 1, 0);  // English, R, atm: ft/s
  EXPECT_NEAR(static_cast<double>(Call(Water, slotSoundSpeed, kT, 900, kP, 1000 / 101.325)),
              static_cast<double>(c / 0.3048), 2e-3 * c / 0.3048);
}

// ---- Property-plot lines ----------------------------------------------------------------------

TEST_F(SteamTest, TheTsDomeSharesTheCriticalPoint) {
  int32_t count = 0, n = 0;
  Extended values[10] = {};
  std::vector<Extended> x, y, x2, y2;
  Water.PlotLine(11, count, values, n, x, y);
  EXPECT_EQ(n, 18);
  Water.PlotLine(12, count, values, n, x2, y2);
  EXPECT_EQ(n, 14);
  EXPECT_EQ(x.back(), x2.front());
  EXPECT_NEAR(static_cast<double>(x.back()), 4.4298, 1e-12);
  EXPECT_NEAR(static_cast<double>(y2.front()), 647.134, 1e-9);
  // The first liquid point is the triple point (s = 0 there).
  EXPECT_NEAR(static_cast<double>(y.front()), 273.16, 1e-9);
  EXPECT_NEAR(static_cast<double>(x.front()), 0, 1e-3);
  for (size_t i = 0; i < x.size(); ++i) EXPECT_NE(x[i], FailedOutput) << "point " << i;
  // The h-s dome shows the upper half of the liquid side only.
  Water.PlotLine(61, count, values, n, x, y);
  EXPECT_EQ(n, 18);
  EXPECT_GT(x.front(), 2.0);
}

TEST_F(SteamTest, EveryLineModeGivesItsPoints) {
  struct TCase {
    int32_t Mode;
    Extended Value;  // SI: K, kPa, m^3/kg, kJ/kg-K or a quality
    int32_t Points;  // -1: the points that solved, at most 27
    const char* Why;
  };
  const TCase cases[] = {
      {12, 0, 14, "T-s vapour dome"},        {13, 1000, 22, "T-s isobar"},
      {14, 0.5L, 22, "T-s quality line"},    {16, 1.0L, 24, "T-s isochore"},
      {21, 0, 13, "T-v liquid dome"},        {22, 0, 13, "T-v vapour dome"},
      {23, 1000, 12, "T-v isobar"},          {24, 0.5L, 22, "T-v quality line"},
      {26, 7.0L, 22, "T-v isentrope"},       {31, 0, 24, "P-v liquid dome"},
      {32, 0, 24, "P-v vapour dome"},        {33, 450, 27, "P-v isotherm"},
      {34, 0.5L, 22, "P-v quality line"},    {36, 7.0L, 22, "P-v isentrope"},
      {41, 0, 24, "P-h liquid dome"},        {42, 0, 24, "P-h vapour dome"},
      {43, 450, 27, "P-h isotherm"},         {43, 700, -1, "P-h supercritical isotherm"},
      {44, 0.5L, 22, "P-h quality line"},    {46, 7.0L, 22, "P-h isentrope"},
      {62, 0, 14, "h-s vapour dome"},        {63, 1000, -1, "h-s isobar"},
      {64, 0.9L, 22, "h-s quality line"},
  };
  for (const TCase& c : cases) {
    int32_t count = 1, n = 0;
    Extended values[10] = {c.Value};
    std::vector<Extended> x, y;
    Water.PlotLine(c.Mode, count, values, n, x, y);
    if (c.Points >= 0) EXPECT_EQ(n, c.Points) << c.Why;
    else EXPECT_TRUE(n > 10 && n <= 27) << c.Why << ": " << n;
    ASSERT_EQ(static_cast<size_t>(n), x.size()) << c.Why;
    ASSERT_EQ(x.size(), y.size()) << c.Why;
    for (int i = 0; i < n; ++i) {
      EXPECT_TRUE(std::isfinite(x[i]) && std::isfinite(y[i])) << c.Why << " point " << i;
      EXPECT_NE(y[i], FailedOutput) << c.Why << " point " << i;
    }
  }
}

TEST_F(SteamTest, PlotValueModesAndIsolines) {
  int32_t count = 0, n = 0;
  Extended values[10] = {};
  std::vector<Extended> x, y;
  Water.PlotLine(1, count, values, n, x, y);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(values[0], 18);
  EXPECT_NEAR(static_cast<double>(values[3]), 0.0031059, 1e-12);
  EXPECT_EQ(n, 0);
  // Entropy values of the T-v diagram: 5.0, then steps of (6.5 - 5.0)/4
  // rounded to one decimal: 0.4.
  Water.PlotLine(25, count, values, n, x, y);
  EXPECT_EQ(count, 4);
  EXPECT_NEAR(static_cast<double>(values[1]), 5.4, 1e-12);
  EXPECT_NEAR(static_cast<double>(values[3]), 6.2, 1e-12);
  EXPECT_TRUE(x.empty() && y.empty());
  // Pressures of the h-s diagram: 19857.6 kPa down to 1 kPa evenly in ln P.
  Water.PlotLine(60, count, values, n, x, y);
  EXPECT_EQ(count, 4);
  EXPECT_NEAR(static_cast<double>(values[0]), 19857.6, 1e-9);
  EXPECT_NEAR(static_cast<double>(values[3]), 1, 1e-12);
  EXPECT_NEAR(static_cast<double>(values[1] * values[1]), static_cast<double>(values[0] * values[2]), 1e-6 * values[1] * values[1]);
  // Volumes of the T-s diagram: from the saturated liquid to the saturated
  // vapour at the triple point (0.0010002 and 206.0 m^3/kg).
  Water.PlotLine(15, count, values, n, x, y);
  EXPECT_EQ(count, 6);
  EXPECT_NEAR(static_cast<double>(values[0]), 0.0010002, 2e-6);
  EXPECT_NEAR(static_cast<double>(values[5]), 206.0, 0.5);
  for (int k = 1; k < 6; ++k) EXPECT_GT(values[k], values[k - 1]);
  // Isobars of the T-s diagram from fractions of the saturation line: 0 is
  // the critical point, 1 the triple point.
  values[0] = 0;
  values[1] = 1;
  Water.PlotLine(10, count, values, n, x, y);
  EXPECT_NEAR(static_cast<double>(values[0]), 22064, 30);
  EXPECT_NEAR(static_cast<double>(values[1]), 0.6117, 0.001);
  // A supercritical isobar on the T-s diagram: only the points that solved.
  values[0] = 25000;
  count = 1;
  Water.PlotLine(13, count, values, n, x, y);
  EXPECT_LE(n, 22);
  EXPECT_GT(n, 10);
  EXPECT_EQ(static_cast<size_t>(n), x.size());
  for (int i = 0; i < n; ++i) EXPECT_NE(y[i], FailedOutput);
  // A subcritical isotherm on the P-v diagram: 27 points from 81.5 MPa down
  // to 0.62 kPa through both saturated states.
  values[0] = 450;
  Water.PlotLine(33, count, values, n, x, y);
  EXPECT_EQ(n, 27);
  EXPECT_NEAR(static_cast<double>(y.front()), 81500, 1e-6);
  EXPECT_NEAR(static_cast<double>(y.back()), 0.62, 1e-9);
  // A supercritical one is spaced evenly in ln v.
  values[0] = 700;
  Water.PlotLine(33, count, values, n, x, y);
  ASSERT_EQ(n, 27);
  EXPECT_NEAR(static_cast<double>(std::log(x[1] / x[0])), static_cast<double>(std::log(x[2] / x[1])), 1e-6);
  // Ice draws the same dome through its own solves.
  TSteamNBS ice;
  ice.IceMode = 1;
  ice.PlotLine(11, count, values, n, x, y);
  EXPECT_EQ(n, 18);
}

}  // namespace
