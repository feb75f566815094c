// States of the older real fluids ("_mh") that an inverse pair once answered
// with another state or refused. Each state is made by a forward call, and
// the truth is checked by forward calls of the state that comes back (its
// saturated liquid's volume and entropy, its pressure's enthalpy) and by the
// physics of the model: along an isochore the entropy rises with T, and the
// incompressible liquid has the saturated liquid's s, u and v at every
// pressure. Every call solves afresh: the last-state record that would
// answer a repeated input is forgotten first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "FluidCalls.h"
#include "core/MessageNumbers.h"
#include "core/WorkspaceState.h"
#include "properties/PropertyState.h"

namespace kov {
namespace {

class MHStateFaults : public FluidCallTest {
 protected:
  // Slot of F at (K1 = A, K2 = B), solved afresh, with nothing remembered.
  static Extended Solve(TFluid& F, int Slot, int32_t K1, Extended A, int32_t K2, Extended B, int32_t& Err) {
    Properties.MH.Reset();
    Workspace.RefrigerantLastState.fill(0);
    return CallSlot(F, Slot, K1, A, K2, B, Err);
  }
  static double D(Extended X) { return static_cast<double>(X); }
  // The liquid of F at (T, P) given back by its h and s: a liquid that
  // gives h and s back through its own (T, P); where Unique, the state.
  static void LiquidByEnthalpyAndEntropy(TFluid& F, Extended T0, Extended P0, bool Unique) {
    int32_t err = 0;
    ASSERT_EQ(Solve(F, slotQuality, kT, T0, kP, P0, err), -100);
    const Extended h = Solve(F, slotEnthalpy, kT, T0, kP, P0, err);
    const Extended s = Solve(F, slotEntropy, kT, T0, kP, P0, err);
    ASSERT_EQ(err, 0);
    const Extended T = Solve(F, slotTemperature, kH, h, kS, s, err);
    ASSERT_EQ(err, 0);
    const Extended P = Solve(F, slotPressure, kH, h, kS, s, err);
    ASSERT_EQ(err, 0);
    EXPECT_EQ(Solve(F, slotQuality, kH, h, kS, s, err), -100);
    EXPECT_NEAR(D(Solve(F, slotEnthalpy, kT, T, kP, P, err)), D(h), 1e-6 * std::max(std::fabs(D(h)), 10.0));
    EXPECT_NEAR(D(Solve(F, slotEntropy, kT, T, kP, P, err)), D(s), 1e-6 * std::max(std::fabs(D(s)), 1.0));
    EXPECT_EQ(err, 0);
    if (Unique) {
      EXPECT_NEAR(D(T), D(T0), 1e-6);
      EXPECT_NEAR(D(P), D(P0), 1e-7 * D(P0));
    }
  }
};

// Compressed liquids (K, kPa) given by their entropy and volume. The
// incompressible liquid has the saturated liquid's s and v, so the pair
// names the saturated liquid at the liquid's temperature, which is the
// answer. The model's equation has a second root of the same s and v
// beyond Tc at a million kPa (R12 at 211.842 K came back at 395 K and
// 1,134,902 kPa; R13 at 241.6 K at 338.6 K; R13 at 0.585 Tc got error 137),
// and a blend a few kelvin below Tc came back two-phase at another
// temperature (R410A at 341.89 K as 329.45 K with x = 0.076).
TEST_F(MHStateFaults, LiquidsByEntropyAndVolumeAreTheLiquidNotTheRootBeyondTc) {
  const struct {
    const char* Fluid;
    Extended T, P;
  } cases[] = {
      {"R12", 211.842L, 1000},          {"R12", 145.096467L, 4.7368831L},  {"R12", 225.119867L, 300},
      {"R13", 241.6L, 7740},            {"R13", 0.585L * 302.0111111L, 500}, {"R13", 177.108444L, 100},
      {"R134a_mh", 253.6482L, 1000},    {"R11", 196.45524L, 5},            {"R11", 257.49852L, 100},
      {"R114", 206.209222L, 50},        {"Propane_mh", 143.715013L, 10},   {"Propane_mh", 200.240427L, 100},
      {"Ammonia_mh", 300, 2000},        {"R22_mh", 143.156807L, 10},       {"R507A", 300, 5000},
      {"R407C", 359.062581L, 4810.4453L}, {"R410A", 341.894056L, 6948.5335L}, {"R410A", 344.431847L, 7303.1498L},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Fluid) + " T=" + std::to_string(D(c.T)) + " P=" + std::to_string(D(c.P)));
    auto f = Make(c.Fluid);
    int32_t err = 0;
    ASSERT_EQ(Solve(*f, slotQuality, kT, c.T, kP, c.P, err), -100);
    const Extended s = Solve(*f, slotEntropy, kT, c.T, kP, c.P, err);
    const Extended v = Solve(*f, slotVolume, kT, c.T, kP, c.P, err);
    ASSERT_EQ(err, 0);
    const Extended T = Solve(*f, slotTemperature, kS, s, kV, v, err);
    ASSERT_EQ(err, 0);
    const Extended x = Solve(*f, slotQuality, kS, s, kV, v, err);
    ASSERT_EQ(err, 0);
    EXPECT_NEAR(D(T), D(c.T), 1e-6 * D(c.T));
    EXPECT_TRUE(std::fabs(x) < 1e-6 || x == -100) << D(x);
    // The saturated liquid there has the given volume and entropy.
    EXPECT_NEAR(D(Solve(*f, slotVolume, kT, T, kX, 0, err)), D(v), 1e-7 * D(v));
    EXPECT_NEAR(D(Solve(*f, slotEntropy, kT, T, kX, 0, err)), D(s), 1e-7);
    ASSERT_EQ(err, 0);
  }
}

// The reported R12 liquid by its own numbers, in C: -156.65 C (its saturated
// liquid there has v = 0.00054727 m^3/kg and s = -0.58008 kJ/kg-K), not
// 131.7 C at 9.02E+06 kPa.
TEST_F(MHStateFaults, ReportedR12LiquidByEntropyAndVolume) {
  auto f = Make("R12");
  int32_t err = 0;
  const Extended T = Solve(*f, slotTemperature, kS, -0.5800508417913413L, kV, 0.000547274605663472L, err);
  ASSERT_EQ(err, 0);
  EXPECT_NEAR(D(T), -156.65 + 273.15, 0.01);
  const Extended P = Solve(*f, slotPressure, kS, -0.5800508417913413L, kV, 0.000547274605663472L, err);
  ASSERT_EQ(err, 0);
  EXPECT_LT(P, 1.0);  // the saturation pressure at -156.65 C is 4E-4 kPa
}

// Saturated mixtures (K, quality) given by their quality and h, u, s or v.
// At fixed quality these rise with T and turn down near Tc, and the search
// from a start at 0.95 Tc ran past Tc, where no mixture exists, and answered
// there (Ammonia_mh at -26.09 C and x = 0.784 by h came back at 139.6 C, Tc
// being 132.3 C; at 199.4 K and x = 1 by u at 591 K and 188,000 kPa). Where
// the dome holds two mixtures of the same value either is a state of the
// model: each answer must lie below Tc and give the value back forward.
TEST_F(MHStateFaults, MixturesByQualityAndAnotherPropertyLieBelowTc) {
  const struct {
    const char* Fluid;
    Extended T, x;
    int32_t Kind;
  } cases[] = {
      {"Ammonia_mh", 247.06L, 0.7844449815874316L, kH}, {"Ammonia_mh", 199.41L, 0.9L, kH},
      {"Ammonia_mh", 240.61356L, 0.78L, kH},            {"Ammonia_mh", 199.41L, 1, kU},
      {"Ammonia_mh", 240.61356L, 1, kU},                {"Ammonia_mh", 401.30742L, 1, kU},
      {"R13", 300.97026L, 1, kH},                       {"R13", 197.92556L, 1, kH},
      {"R14", 118.56464L, 1, kH},                       {"R14", 159.4154L, 0.9L, kH},
      {"R22_mh", 143.15681L, 1, kH},                    {"R22_mh", 243.60563L, 1, kH},
      {"R12", 379.83177L, 0.35L, kU},                   {"R11", 440.62836L, 1, kS},
      {"R141b", 400, 0.5L, kS},                         {"R134a_mh", 300, 0.3L, kV},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Fluid) + " T=" + std::to_string(D(c.T)) + " x=" + std::to_string(D(c.x)) +
                 " kind " + std::to_string(c.Kind));
    auto f = Make(c.Fluid);
    int32_t err = 0;
    const Extended Tc = Solve(*f, slotTCrit, 0, 0, 0, 0, err);
    const Extended Y = Solve(*f, SlotOf[c.Kind], kT, c.T, kX, c.x, err);
    ASSERT_EQ(err, 0);
    const Extended T = Solve(*f, slotTemperature, c.Kind, Y, kX, c.x, err);
    ASSERT_EQ(err, 0);
    EXPECT_LT(T, Tc);
    EXPECT_NEAR(D(Solve(*f, SlotOf[c.Kind], kT, T, kX, c.x, err)), D(Y), 1e-6 * (std::fabs(D(Y)) + 1));
    EXPECT_EQ(err, 0);
  }
  // The reported state, in its own numbers: -26.09 C.
  auto f = Make("Ammonia_mh");
  int32_t err = 0;
  const Extended T = Solve(*f, slotTemperature, kH, 1120.3857801238407L, kX, 0.7844449815874316L, err);
  ASSERT_EQ(err, 0);
  EXPECT_NEAR(D(T), -26.09 + 273.15, 0.01);
}

// Blend liquids just above their bubble pressure given by (P, h) and
// (P, s): the mixture lines of temperatures beside the liquid's offer a wet
// state of the same P and h, which the blend's search took (R407C at
// 82.22884 C and 4286.154 kPa came back at 83.38 C with x = 0.593, a state
// whose own h is 14 kJ/kg off). The value lies below the bubble liquid's of
// its isobar, so the state is a liquid: it comes back with its temperature.
TEST_F(MHStateFaults, BlendLiquidsJustAboveTheBubblePressureAreLiquids) {
  const struct {
    const char* Fluid;
    Extended TShare;  // of Tc
  } cases[] = {{"R404A", 0.5L}, {"R404A", 0.8L}, {"R407C", 0.6L}, {"R407C", 0.9L},
               {"R410A", 0.7L}, {"R404A", 0.9L}, {"R410A", 0.95L}};
  for (const auto& c : cases)
    for (const Extended above : {1e-6L, 1e-3L})
      for (const int32_t kind : {kH, kS}) {
        auto f = Make(c.Fluid);
        int32_t err = 0;
        const Extended T = c.TShare * Solve(*f, slotTCrit, 0, 0, 0, 0, err);
        const Extended P = (1 + above) * Solve(*f, slotPressure, kT, T, kX, 0, err);
        SCOPED_TRACE(std::string(c.Fluid) + " T=" + std::to_string(D(T)) + " P=" + std::to_string(D(P)) + " kind " +
                     std::to_string(kind));
        ASSERT_EQ(Solve(*f, slotQuality, kT, T, kP, P, err), -100);
        const Extended Y = Solve(*f, SlotOf[kind], kT, T, kP, P, err);
        ASSERT_EQ(err, 0);
        EXPECT_NEAR(D(Solve(*f, slotTemperature, kP, P, kind, Y, err)), D(T), 1e-6 * D(T));
        EXPECT_EQ(err, 0);
        EXPECT_EQ(Solve(*f, slotQuality, kP, P, kind, Y, err), -100);
      }
  auto f = Make("R407C");
  int32_t err = 0;
  const Extended T = Solve(*f, slotTemperature, kP, 4286.154319234872L, kH, 209.29867730985023L, err);
  ASSERT_EQ(err, 0);
  EXPECT_NEAR(D(T), 82.22884 + 273.15, 1e-4);
}

// R410A vapours beside the dew line within a few kelvin of Tc, given by T
// and h, s, u or v: the volume search started from the saturated vapour's
// volume, which there is the corresponding-states estimate, and ended on a
// volume of the isotherm's loop (68.574 C with h = 222.2104 kJ/kg came back
// at 4548.09 kPa, whose own h is 259 kJ/kg, for 4613.09). Each comes back at
// the pressure it was made at.
TEST_F(MHStateFaults, BlendVapoursBesideTheDewLineNearTcByTemperature) {
  auto f = Make("R410A");
  int32_t err = 0;
  for (const Extended T : {341.825L, 343.5513888888889L})
    for (const Extended below : {1e-5L, 1e-4L, 1e-3L})
      for (const int32_t kind : {kH, kS, kU, kV}) {
        const Extended P = (1 - below) * Solve(*f, slotPressure, kT, T, kX, 1, err);
        SCOPED_TRACE("T=" + std::to_string(D(T)) + " P=" + std::to_string(D(P)) + " kind " + std::to_string(kind));
        const Extended Y = Solve(*f, SlotOf[kind], kT, T, kP, P, err);
        ASSERT_EQ(err, 0);
        EXPECT_NEAR(D(Solve(*f, slotPressure, kT, T, kind, Y, err)), D(P), 1e-7 * D(P));
        EXPECT_EQ(err, 0);
      }
  const Extended P = Solve(*f, slotPressure, kT, 68.57390760452904L + 273.15L, kH, 222.21040771878143L, err);
  ASSERT_EQ(err, 0);
  EXPECT_NEAR(D(P), 4613.09, 0.01);
}

// A saturated liquid or vapour given by its temperature and its own h, u, s
// or v, each made by the forward call at (T, x): the quality worked out on
// the isotherm rounds to a hair on either side, and on the outer side the
// state came back as the compressed-liquid marker -100 (or the superheated
// +100) at the saturation pressure. It is the saturated state, x = 0 or 1.
TEST_F(MHStateFaults, SaturatedStatesByTemperatureAndTheirOwnValueAreSaturated) {
  const char* const fluids[] = {"R12", "R11", "R22_mh", "Ammonia_mh", "R134a_mh", "Propane_mh", "R404A", "R410A"};
  for (const char* name : fluids) {
    auto f = Make(name);
    int32_t err = 0;
    const Extended Tc = Solve(*f, slotTCrit, 0, 0, 0, 0, err);
    for (const Extended share : {0.55L, 0.7L, 0.85L, 0.95L})
      for (const Extended x : {0.0L, 1.0L})
        for (const int32_t kind : {kH, kU, kS, kV}) {
          const Extended T = share * Tc;
          SCOPED_TRACE(std::string(name) + " T=" + std::to_string(D(T)) + " x=" + std::to_string(D(x)) + " kind " +
                       std::to_string(kind));
          const Extended P = Solve(*f, slotPressure, kT, T, kX, x, err);
          const Extended Y = Solve(*f, SlotOf[kind], kT, T, kX, x, err);
          ASSERT_EQ(err, 0);
          EXPECT_NEAR(D(Solve(*f, slotQuality, kT, T, kind, Y, err)), D(x), 1e-9);
          EXPECT_EQ(err, 0);
          EXPECT_NEAR(D(Solve(*f, slotPressure, kT, T, kind, Y, err)), D(P), 1e-9 * D(P));
          EXPECT_EQ(err, 0);
        }
  }
}

// States of the model that pairs refused (error 210 or 217), each found by
// its forward calls: R12 above Tc by (u, s), whose search along the
// isentrope met a pressure where the isobar has a gap of the model near Tc
// and, beyond Tc, a hot end where the isentrope has no volume; R13 by
// (P, h) at 0.94 Pc, where the saturation temperature's secant circled;
// R14 at 1.9 Tc by (T, h), whose enthalpy along the isotherm falls to a
// lowest value near 50 MPa and rises again; R141b at 3 Pc by (P, s) and
// (P, h), whose isobar search fell below Tc onto the liquid's estimate;
// R141b by (h, v), whose isochore search ended at 1613 K; an R22 vapour half
// a kelvin below Tc by (P, v), 0.2 mK above its dew temperature, whose
// volume is the corresponding-states estimate (the isochore's root lies
// elsewhere) and whose isobar search stopped at a temperature within the
// saturation pressure's tolerance. Each answer must give its pair back
// through the forward (T, P) call; where the reported state is known it must
// be that state.
TEST_F(MHStateFaults, RefusedStatesThatExistAreFound) {
  const struct {
    const char* Fluid;
    int32_t K1;
    Extended V1;
    int32_t K2;
    Extended V2;
    Extended T;  // K, 0 when the pair has two states of the model
  } cases[] = {
      {"R12", kU, 181.67215581581158L, kS, 0.5831507650014511L, 0},
      {"R13", kP, 3649.2969256153483L, kH, 76.98413772462588L, 0},
      {"R14", kT, 162.02046682373918L + 273.15L, kH, 293.34142485606515L, 0},
      {"R22_mh", kP, 4947.48044744473210832L, kV, 0.0019151920028955561234L, 95.64237581L + 273.15L},
  };
  auto check = [&](TFluid& f, int32_t K1, Extended V1, int32_t K2, Extended V2, Extended Tknown) {
    int32_t err = 0;
    const Extended T = K1 == kT ? V1 : Solve(f, slotTemperature, K1, V1, K2, V2, err);
    ASSERT_EQ(err, 0);
    const Extended P = K1 == kP ? V1 : Solve(f, slotPressure, K1, V1, K2, V2, err);
    ASSERT_EQ(err, 0);
    for (const auto& [k, V] : {std::pair{K1, V1}, std::pair{K2, V2}}) {
      if (k == kT || k == kP) continue;
      EXPECT_NEAR(D(Solve(f, SlotOf[k], kT, T, kP, P, err)), D(V), 1e-7 * (std::fabs(D(V)) + 1)) << k;
      EXPECT_EQ(err, 0);
    }
    if (Tknown > 0) EXPECT_NEAR(D(T), D(Tknown), 1e-6 * D(Tknown));
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Fluid) + " " + std::to_string(D(c.V1)) + ", " + std::to_string(D(c.V2)));
    auto f = Make(c.Fluid);
    check(*f, c.K1, c.V1, c.K2, c.V2, c.T);
  }
  // R141b (Tc 477.35 K, Pc 4250 kPa) far above its critical point.
  auto f = Make("R141b");
  const struct {
    Extended T, P;
    int32_t K1, K2;
  } states[] = {
      {572.82L, 12750.02305565288L, kP, kS}, {572.82L, 25500.04611130576L, kP, kS},
      {716.025L, 6375.01152782644L, kP, kS}, {906.965L, 42500.07685217627L, kP, kS},
      {572.82L, 25500.04611130576L, kP, kH}, {716.025L, 25500.04611130576L, kP, kH},
      {572.82L, 4462.5081L, kH, kV},         {906.965L, 4037.5073L, kU, kV},
  };
  for (const auto& c : states) {
    SCOPED_TRACE("R141b T=" + std::to_string(D(c.T)) + " P=" + std::to_string(D(c.P)));
    int32_t err = 0;
    const Extended V1 = c.K1 == kP ? c.P : Solve(*f, SlotOf[c.K1], kT, c.T, kP, c.P, err);
    const Extended V2 = Solve(*f, SlotOf[c.K2], kT, c.T, kP, c.P, err);
    ASSERT_EQ(err, 0);
    check(*f, c.K1, V1, c.K2, V2, c.T);
  }
}

// A pressure far above the fluid's limit (its data's, 600 psia for R410A,
// or ten times Pc) where no state is found gets the range message, naming
// the limit, not "did not converge" (error 217 or 210): gases at 1E7 to
// 1E9 kPa by (T, P), (P, h), (P, s) and (P, u).
TEST_F(MHStateFaults, PressuresFarAboveTheLimitGetTheRangeMessage) {
  const struct {
    const char* Fluid;
    int32_t Kind;
    Extended Value;
    const char* Range;
  } cases[] = {
      {"R12", kT, 400, "0 to 5969 [psia]"},        {"R12", kH, 300, "0 to 5969 [psia]"},
      {"R12", kS, 1.5L, "0 to 5969 [psia]"},       {"R12", kU, 250, "0 to 5969 [psia]"},
      {"R410A", kT, 400, "0 to 600 [psia]"},       {"R404A", kH, 300, "0 to 5419 [psia]"},
      {"Ammonia_mh", kH, 300, "0 to 16400 [psia]"}, {"R134a_mh", kT, 500, "0 to 5898 [psia]"},
  };
  for (const auto& c : cases)
    for (const Extended P : {1e7L, 1e9L}) {
      SCOPED_TRACE(std::string(c.Fluid) + " kind " + std::to_string(c.Kind) + " P=" + std::to_string(D(P)));
      auto f = Make(c.Fluid);
      int32_t err = 0;
      Solve(*f, c.Kind == kT ? slotEnthalpy : slotTemperature, kP, P, c.Kind, c.Value, err);
      EXPECT_EQ(err, msgPressureOutOfRange);
      EXPECT_EQ(kov::Run.MessageParams[1], c.Range);
    }
}

// An enthalpy above every state of the isotherm has no state: along an
// isotherm the gas's enthalpy rises as the pressure falls, towards the
// ideal gas's, which the state at a millionth of a kPa stands for. Such
// a pair came back as a "gas" at 3E-10 kPa (R12 at 300 K and 1E6 kJ/kg),
// where the equation's volume limit let P v, and with it h, grow without
// end.
TEST_F(MHStateFaults, AnEnthalpyAboveTheIsothermsGasHasNoState) {
  const struct {
    const char* Fluid;
    Extended T, h;
  } cases[] = {
      {"R12", 300, 1e6L}, {"R12", 300, 400}, {"R12", 500, 600}, {"R410A", 300, 1e5L}, {"Ammonia_mh", 300, 5e4L},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Fluid) + " T=" + std::to_string(D(c.T)) + " h=" + std::to_string(D(c.h)));
    auto f = Make(c.Fluid);
    int32_t err = 0;
    ASSERT_LT(Solve(*f, slotEnthalpy, kT, c.T, kP, 1e-6L, err), c.h);
    ASSERT_EQ(err, 0);
    Solve(*f, slotPressure, kT, c.T, kH, c.h, err);
    EXPECT_EQ(err, msgPropertyNoConvergenceInputs);
    EXPECT_EQ(kov::Run.MessageParams[1], "T");
    EXPECT_EQ(kov::Run.MessageParams[3], "h");
  }
}

// At exactly the critical temperature (as T_crit gives it) every pressure
// was answered with the compressed-liquid estimate, the saturated liquid's
// volume at 100 kPa too. A gas there is nearly ideal: v close to R T / P,
// with R = 8.314 kJ/kmol-K over the molar mass.
TEST_F(MHStateFaults, AGasAtTheCriticalTemperatureIsAGas) {
  const struct {
    const char* Fluid;
    Extended MolarMass;
  } cases[] = {{"R12", 120.91L}, {"Ammonia_mh", 17.031L}, {"R134a_mh", 102.03L}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Fluid);
    auto f = Make(c.Fluid);
    int32_t err = 0;
    Extended none[3] = {0, 0, 0};
    const Extended Tc = CallFluidSlot(*f, slotTCrit, none);
    for (const Extended P : {10.0L, 100.0L}) {
      EXPECT_EQ(Solve(*f, slotQuality, kT, Tc, kP, P, err), 100) << P;
      const Extended v = Solve(*f, slotVolume, kT, Tc, kP, P, err);
      EXPECT_EQ(err, 0);
      EXPECT_NEAR(D(v / (8.314L / c.MolarMass * Tc / P)), 1, 0.02) << P;
    }
  }
}

// (T, P) on the saturation line is refused naming P and T as the caller
// gave them: T = 0 C, converted to R and back, was named "2.776E-17 C".
TEST_F(MHStateFaults, TheSaturationPressureMessageNamesTheGivenTemperature) {
  Settings.UnitSystem.TempScale = 0;  // C
  for (const char* fluid : {"R12", "Ammonia_mh"}) {
    SCOPED_TRACE(fluid);
    auto f = Make(fluid);
    int32_t err = 0;
    const Extended P = Solve(*f, slotPressure, kT, 0, kX, 0, err);
    ASSERT_EQ(err, 0);
    Solve(*f, slotEnthalpy, kT, 0, kP, P, err);
    EXPECT_EQ(err, msgSaturationPressureGiven);
    EXPECT_EQ(kov::Run.MessageParams[2], "0 C");
  }
}

// R410A states within half a kelvin of Tc given by T and h (or u), in C
// and kPa as the forward (T, P) call made them. Just below Tc the blend's
// saturated liquid has more enthalpy than its saturated vapour, and the
// isotherm's search answered a volume of the equation's loop: a "vapour"
// whose own pressure gives another state (71.7511712 C with h = 225.1166
// kJ/kg came back at 4885.27 kPa, whose vapour has 236.9 kJ/kg; 72.12270015
// C by u at -2.8E+29 kPa). Each comes back at its pressure and phase.
TEST_F(MHStateFaults, R410AStatesJustBelowTcByTemperatureAndEnergy) {
  Settings.UnitSystem.TempScale = 0;  // C
  const struct {
    Extended T, P;  // C, kPa
    int32_t Kind;
    Extended x;  // the phase mark of the state
  } cases[] = {
      {71.7511712019006830665L, 4912.477829L, kH, -100}, {71.7618430003461416911L, 4913.38438L, kH, -100},
      {71.7785578219341841577L, 4972.597452L, kH, -100}, {71.883643172002568783L, 4929.688547L, kH, -100},
      {71.8956922037816094639L, 5218.371063L, kH, -100}, {72.1227001494625360456L, 4946.171073L, kH, 100},
      {72.1227001494625360456L, 4946.171073L, kU, 100},
  };
  auto f = Make("R410A");
  for (const auto& c : cases) {
    SCOPED_TRACE("T=" + std::to_string(D(c.T)) + " C P=" + std::to_string(D(c.P)) + " kind " + std::to_string(c.Kind));
    int32_t err = 0;
    if (c.x == -100) {
      // Every liquid here lies where the blend's lines cross (above
      // 71.631486 C, 0.4963 K below Tc, its saturated liquid is lighter than
      // its vapour; mh-near-critical-reference.py): no state of the model.
      Solve(*f, slotQuality, kT, c.T, kP, c.P, err);
      EXPECT_EQ(err, msgEquationHasNoState);
      continue;
    }
    ASSERT_EQ(Solve(*f, slotQuality, kT, c.T, kP, c.P, err), c.x);
    const Extended Y = Solve(*f, SlotOf[c.Kind], kT, c.T, kP, c.P, err);
    ASSERT_EQ(err, 0);
    EXPECT_NEAR(D(Solve(*f, slotPressure, kT, c.T, c.Kind, Y, err)), D(c.P), 1e-7 * D(c.P));
    EXPECT_EQ(err, 0);
    EXPECT_EQ(Solve(*f, slotQuality, kT, c.T, c.Kind, Y, err), c.x);
    EXPECT_EQ(err, 0);
  }
}

// Wet blend states within 0.002 K of Tc (C and quality), given by pairs
// without T: the blend's search along its mixture line began 1E-3 R below
// Tc, and the pair routines, whose mixtures are not that line's, answered
// them with a vapour that gave neither value back (R404A at 72.14949018 C
// and x = 0.331 by (h, v) came back at 71.83 C) or refused them (error
// 217 by (u, s)). Each answer must be wet, below Tc, and give the pair back
// through the forward call of its own T and x; where the pair names one
// state (all but (u, s)) it must be the state.
TEST_F(MHStateFaults, BlendWetStatesWithinThousandthsOfAKelvinOfTc) {
  Settings.UnitSystem.TempScale = 0;  // C
  const struct {
    const char* Fluid;
    Extended T, x;
    int32_t K1, K2;
    bool Unique;
  } cases[] = {
      {"R404A", 72.14949018L, 0.3310282798L, kH, kV, true},  {"R404A", 72.14949018L, 0.3310282798L, kS, kV, true},
      {"R404A", 72.14949018L, 0.3310282798L, kU, kV, true},  {"R404A", 72.14949018L, 0.3310282798L, kH, kS, true},
      {"R404A", 72.14964936L, 0, kS, kV, true},             {"R404A", 72.14905825L, 0.03955358943L, kU, kS, false},
      {"R404A", 72.14942369L, 0.03868300802L, kU, kS, false}, {"R404A", 72.14932695L, 0.1364774023L, kU, kS, false},
      {"R407C", 86.79398079L, 0.5636119135L, kP, kX, true},  {"R407C", 86.79398079L, 0.5636119135L, kH, kS, true},
  };
  auto value = [&](TFluid& f, int32_t K, Extended T, Extended x, int32_t& err) {
    return K == kX ? x : Solve(f, SlotOf[K], kT, T, kX, x, err);
  };
  auto scale = [](int32_t K, Extended V) {
    const Extended a = std::fabs(V);
    return D(K == kH || K == kU ? std::max<Extended>(a, 10) : K == kS ? std::max<Extended>(a, 1) : a);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Fluid) + " T=" + std::to_string(D(c.T)) + " C x=" + std::to_string(D(c.x)) +
                 " kinds " + std::to_string(c.K1) + "," + std::to_string(c.K2));
    auto f = Make(c.Fluid);
    int32_t err = 0;
    const Extended Tc = Solve(*f, slotTCrit, 0, 0, 0, 0, err);
    const Extended V1 = value(*f, c.K1, c.T, c.x, err), V2 = value(*f, c.K2, c.T, c.x, err);
    ASSERT_EQ(err, 0);
    const Extended T = Solve(*f, slotTemperature, c.K1, V1, c.K2, V2, err);
    ASSERT_EQ(err, 0);
    const Extended x = c.K2 == kX ? c.x : Solve(*f, slotQuality, c.K1, V1, c.K2, V2, err);
    ASSERT_EQ(err, 0);
    ASSERT_GE(x, 0);
    ASSERT_LE(x, 1);
    EXPECT_LT(T, Tc);
    EXPECT_NEAR(D(value(*f, c.K1, T, x, err)), D(V1), 1e-6 * scale(c.K1, V1));
    EXPECT_NEAR(D(value(*f, c.K2, T, x, err)), D(V2), 1e-6 * scale(c.K2, V2));
    EXPECT_EQ(err, 0);
    if (c.Unique) {
      EXPECT_NEAR(D(T), D(c.T), 1e-6);
      EXPECT_NEAR(D(x), D(c.x), 1e-6);
    }
  }
}

// R507A liquids above Pc within 0.002 K of Tc (C and kPa, as the forward
// (T, P) call made them), given by h and v: there the saturated liquid's
// volume exceeds the critical volume, the (h, v) routine did not look for
// a liquid, and its answer was a vapour that gave neither h nor v back
// (70.73788121 C at 3761.50 kPa came back at 70.65 C and 3707.82 kPa).
// Each comes back as the liquid at its temperature and pressure.
TEST_F(MHStateFaults, LiquidsLargerThanTheCriticalVolumeByEnthalpyAndVolume) {
  Settings.UnitSystem.TempScale = 0;  // C
  const struct {
    Extended T, P;
  } cases[] = {{70.73788121L, 3761.501559L}, {70.7383958L, 3730.609307L}, {70.73790411L, 3771.121952L},
               {70.73823513L, 3802.020085L}, {70.73843391L, 3805.279181L}};
  auto f = Make("R507A");
  for (const auto& c : cases) {
    SCOPED_TRACE("T=" + std::to_string(D(c.T)) + " C P=" + std::to_string(D(c.P)));
    int32_t err = 0;
    ASSERT_EQ(Solve(*f, slotQuality, kT, c.T, kP, c.P, err), -100);
    const Extended h = Solve(*f, slotEnthalpy, kT, c.T, kP, c.P, err);
    const Extended v = Solve(*f, slotVolume, kT, c.T, kP, c.P, err);
    ASSERT_EQ(err, 0);
    EXPECT_NEAR(D(Solve(*f, slotTemperature, kH, h, kV, v, err)), D(c.T), 1e-6);
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(D(Solve(*f, slotPressure, kH, h, kV, v, err)), D(c.P), 1e-7 * D(c.P));
    EXPECT_EQ(err, 0);
    EXPECT_EQ(Solve(*f, slotQuality, kH, h, kV, v, err), -100);
  }
}

// R407C liquids above Pc within 0.6 K of Tc (C and kPa, as the forward
// (T, P) call made them), given by h and s: the saturated liquid's entropy
// is not monotonic there (it steps 1 R below Tc), the (h, s) routine took
// another liquid of the same s and refused the pair (error 217). Each
// answer must be a liquid that gives h and s back through its own (T, P);
// where the line has one liquid of that s it must be the state.
TEST_F(MHStateFaults, BlendLiquidsAbovePcJustBelowTcByEnthalpyAndEntropy) {
  Settings.UnitSystem.TempScale = 0;  // C
  const struct {
    Extended T, P;
    bool Unique;
  } cases[] = {{86.22351038L, 4606.524009L, true}, {86.23337382L, 4607.342224L, true}, {86.77735767L, 4683.733642L, false}};
  auto f = Make("R407C");
  for (const auto& c : cases) {
    SCOPED_TRACE("T=" + std::to_string(D(c.T)) + " C P=" + std::to_string(D(c.P)));
    LiquidByEnthalpyAndEntropy(*f, c.T, c.P, c.Unique);
  }
}

// An R404A liquid 18 Pa above its bubble pressure, 3 mK below the step of
// the blend's liquid line 1 R below Tc (71.59117138 C, 3692.626733 kPa), by
// h and s as its forward (T, P) calls give them. The line's entropy passes
// s there and again 16 mK higher, beyond the step, where the pressure that
// gives h lies below the bubble pressure: the liquid search closed on that
// root, and the call answered a mixture at 71.505 C whose own h and s miss
// by 1.4 %. The answer must be the liquid, giving h and s back through its
// own (T, P).
TEST_F(MHStateFaults, BlendLiquidJustBelowTheStepOfItsLiquidLineByEnthalpyAndEntropy) {
  Settings.UnitSystem.TempScale = 0;  // C
  auto f = Make("R404A");
  LiquidByEnthalpyAndEntropy(*f, 71.59117138L, 3692.626733L, true);
}

// An R410A wet state 1.3 K below Tc (70.85195097 C, x = 0.6367) by u and v:
// along the mixture line the miss of v at the quality of u touches zero
// there, or crosses it twice within one step of the blend's scan, with no
// change of sign between its points; the pair routine then answered a
// vapour at 65.49 C that gave neither value back. The answer must be wet,
// below Tc, and give u and v back through its own (T, x).
TEST_F(MHStateFaults, BlendWetStateWhereTheMixtureLineTouchesThePair) {
  Settings.UnitSystem.TempScale = 0;  // C
  auto f = Make("R410A");
  int32_t err = 0;
  const Extended T0 = 70.85195097L, x0 = 0.6367230988L;
  const Extended u = Solve(*f, slotIntEnergy, kT, T0, kX, x0, err), v = Solve(*f, slotVolume, kT, T0, kX, x0, err);
  ASSERT_EQ(err, 0);
  const Extended T = Solve(*f, slotTemperature, kU, u, kV, v, err);
  ASSERT_EQ(err, 0);
  const Extended x = Solve(*f, slotQuality, kU, u, kV, v, err);
  ASSERT_EQ(err, 0);
  ASSERT_GE(x, 0);
  ASSERT_LE(x, 1);
  EXPECT_LT(T, Solve(*f, slotTCrit, 0, 0, 0, 0, err));
  EXPECT_NEAR(D(Solve(*f, slotIntEnergy, kT, T, kX, x, err)), D(u), 1e-6 * std::max(std::fabs(D(u)), 10.0));
  EXPECT_NEAR(D(Solve(*f, slotVolume, kT, T, kX, x, err)), D(v), 1e-6 * D(v));
  EXPECT_EQ(err, 0);
}

// R141b at 1.3 Pc and 1.27 Tc by (P, h), in C, kPa and kJ/kg as the
// forward (T, P) call at 334.0356821 C gave them: the isobar's secant ran
// on to a root of the heat-capacity fit at 1605 K and the call was refused
// as out of range (error 137). It comes back at its temperature.
TEST_F(MHStateFaults, R141bGasAbovePcByPressureAndEnthalpy) {
  Settings.UnitSystem.TempScale = 0;  // C
  auto f = Make("R141b");
  int32_t err = 0;
  const Extended P = 5421.16244035989130534L, h = 555.476266993905181291L;
  EXPECT_NEAR(D(Solve(*f, slotTemperature, kP, P, kH, h, err)), 334.0356821, 1e-6);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(Solve(*f, slotQuality, kP, P, kH, h, err), 100);
  EXPECT_EQ(err, 0);
}

// An R407C wet state 0.022 K below Tc (86.77163482 C, x = 0.6673) by s and
// x: along T the mixture's s at that quality touches the given value near
// Tc without a change of sign between the blend scan's points, and the scan
// took a root at 166 K, below the fluid's range, which was then refused
// (error 137). The answer must lie in the range, below Tc, and give s back
// through its own (T, x).
TEST_F(MHStateFaults, BlendWetStateByEntropyAndQualityIsInTheRange) {
  Settings.UnitSystem.TempScale = 0;  // C
  auto f = Make("R407C");
  int32_t err = 0;
  const Extended x = 0.66729426488518028826L;
  const Extended s = Solve(*f, slotEntropy, kT, 86.77163482L, kX, x, err);
  ASSERT_EQ(err, 0);
  const Extended T = Solve(*f, slotTemperature, kS, s, kX, x, err);
  ASSERT_EQ(err, 0);
  EXPECT_LT(T, Solve(*f, slotTCrit, 0, 0, 0, 0, err));
  EXPECT_GT(T, 0);  // C: the range starts at Tc / 2, -93 C
  EXPECT_NEAR(D(Solve(*f, slotEntropy, kT, T, kX, x, err)), D(s), 1e-6);
  EXPECT_EQ(err, 0);
}

// An R407C wet state 1.1 R below Tc (86.1783181 C, x = 0.8898) by u and v,
// just below the step of the blend's enthalpy of vaporisation at 1 R from
// Tc: the miss of v at the quality of u falls toward zero there and jumps
// up at the step, without a change of sign between the scan's points, and
// the pair routine answered a vapour at 86.48 C. It comes back as the state.
TEST_F(MHStateFaults, BlendWetStateBelowTheStepOfItsEnthalpyOfVaporisation) {
  Settings.UnitSystem.TempScale = 0;  // C
  auto f = Make("R407C");
  int32_t err = 0;
  // u and v as the forward (T, x) calls gave them (kJ/kg, m^3/kg).
  const Extended T0 = 86.1783181L, x0 = 0.8897624805L;
  const Extended u = 246.04534490560180246L, v = 0.00296168439913512794935L;
  EXPECT_NEAR(D(Solve(*f, slotTemperature, kU, u, kV, v, err)), D(T0), 1e-6);
  EXPECT_EQ(err, 0);
  EXPECT_NEAR(D(Solve(*f, slotQuality, kU, u, kV, v, err)), D(x0), 1e-6);
  EXPECT_EQ(err, 0);
}

// An R410A liquid above Pc 0.38 K below Tc by (h, v), with h and v as the
// forward (T, P) call at 71.74348128 C and 5144.037007 kPa gave them: the
// routine answered a "vapour" at 71.78 C whose volume lies between the
// saturated vapour's and the larger saturated liquid's, which the (T, v)
// call places on the blend's mixture line (wet, of another h); the check
// of the answer had used the vapour test alone. That liquid lies where the
// blend's lines cross (above 71.631486 C its saturated liquid is lighter
// than its vapour; mh-near-critical-reference.py), so the model has no such
// liquid: every call of the pair says so (912), and none answers a vapour.
TEST_F(MHStateFaults, R410ALiquidAbovePcByEnthalpyAndVolume) {
  Settings.UnitSystem.TempScale = 0;  // C
  auto f = Make("R410A");
  const Extended h = 225.417506063757659501L, v = 0.0021276005464895780069L;
  for (const int slot : {slotTemperature, slotPressure, slotQuality}) {
    SCOPED_TRACE(slot);
    int32_t err = 0;
    Solve(*f, slot, kH, h, kV, v, err);
    EXPECT_EQ(err, msgEquationHasNoState);
  }
}

}  // namespace
// A blend's bubble liquid by its own enthalpy and entropy: along T the
// miss of s at the quality of h touches zero at x = 0 without changing
// sign, and the scan for a change of sign found none; the pure fluid's
// wet-state search then answered a mixture kelvins colder that gave neither
// h nor s back. h (kJ/kg) and s (kJ/kg-K) as the forward calls gave them
// for the bubble liquid drawn at T (K).
TEST_F(MHStateFaults, BlendBubbleLiquidsByEnthalpyAndEntropy) {
  struct TCase {
    Extended h, s, T;
  } const cases[] = {
      {-14.9959387442253689318L, -0.0653944587426048606145L, 222.11447608L},
      {3.42565602452481553892L, 0.0149894379102693470255L, 235.62L},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<double>(c.T)));
    auto f = Make("R410A");
    int32_t err = 0;
    EXPECT_NEAR(static_cast<double>(CallSlot(*f, slotTemperature, kH, c.h, kS, c.s, err)), static_cast<double>(c.T), 0.01);
    ASSERT_EQ(err, 0);
    EXPECT_NEAR(static_cast<double>(CallSlot(*f, slotQuality, kH, c.h, kS, c.s, err)), 0, 1e-6);
    ASSERT_EQ(err, 0);
  }
}


// R410A mixtures half a kelvin below Tc (C, kPa) by their pressure and
// volume. There the saturated liquid's volume passes the vapour's, and the
// isobar's wet states lie within 0.01 K, between its bubble and dew
// temperatures: along T the miss of v at the quality of P rose to zero and
// fell back inside one step of the scan, no change of sign was seen, and the
// call was refused (above the data's 600 psia limit as "out of range").
// Each comes back as a mixture of the pressure and volume, below Tc, and
// refuses nothing the (P, h) call of the same state answers.
TEST_F(MHStateFaults, BlendWetStatesHalfAKelvinBelowTcByPressureAndVolume) {
  Settings.UnitSystem.TempScale = 0;  // C
  const struct {
    Extended T, x;
  } cases[] = {
      {71.63899065L, 0.3602914079L}, {71.63899065L, 0.7L}, {71.63899065L, 0.95L},
      {71.5L, 0.36L},                {71.7L, 0.5L},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("T=" + std::to_string(D(c.T)) + " C x=" + std::to_string(D(c.x)));
    auto f = Make("R410A");
    int32_t err = 0;
    const Extended Tc = Solve(*f, slotTCrit, 0, 0, 0, 0, err);
    if (c.T > 71.631486L) {
      // Where the blend's lines cross (its saturated liquid lighter than its
      // vapour from 0.4963 K below Tc; mh-near-critical-reference.py) no
      // mixture of the model exists.
      Solve(*f, slotPressure, kT, c.T, kX, c.x, err);
      EXPECT_EQ(err, msgEquationHasNoState);
      continue;
    }
    const Extended P = Solve(*f, slotPressure, kT, c.T, kX, c.x, err);
    const Extended v = Solve(*f, slotVolume, kT, c.T, kX, c.x, err);
    const Extended h = Solve(*f, slotEnthalpy, kT, c.T, kX, c.x, err);
    ASSERT_EQ(err, 0);
    Solve(*f, slotTemperature, kP, P, kH, h, err);
    ASSERT_EQ(err, 0);
    const Extended T = Solve(*f, slotTemperature, kP, P, kV, v, err);
    ASSERT_EQ(err, 0);
    const Extended x = Solve(*f, slotQuality, kP, P, kV, v, err);
    ASSERT_EQ(err, 0);
    ASSERT_GE(x, 0);
    ASSERT_LE(x, 1);
    EXPECT_LT(T, Tc);
    EXPECT_NEAR(D(Solve(*f, slotPressure, kT, T, kX, x, err)), D(P), 1e-7 * D(P));
    EXPECT_NEAR(D(Solve(*f, slotVolume, kT, T, kX, x, err)), D(v), 1e-6 * D(v));
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(D(T), D(c.T), 0.02);
  }
}


// R410A above Pc within a few mK below Tc (C, kPa, as the forward (T, P)
// call made them) by an energy and the entropy. There the isotherm's
// entropy is met again on the equation's loop near Pc, with the same u,
// where the search along T closed: that volume is no state of the fluid
// ((T, P) there gives another), and the call was refused (error 217). Each
// comes back at its temperature and pressure, or (where the model has
// another) as a state that gives the pair back.
TEST_F(MHStateFaults, BlendStatesAbovePcMilliKelvinsBelowTcByEnergyAndEntropy) {
  Settings.UnitSystem.TempScale = 0;  // C
  const struct {
    Extended T, P;
    int32_t K;
    bool Unique;
  } cases[] = {
      {72.12728009L, 4946.603197L, kU, true}, {72.12728009L, 4946.603197L, kH, false},
      {72.1265L, 4946.0L, kU, true},
  };
  {
    // 4947 kPa at 72.1275 C lies above the bubble pressure, 4946.7740
    // (mh-near-critical-reference.py R410A 72.1275 0), where the blend's
    // lines cross: no liquid of the model, and no pair of it.
    auto f = Make("R410A");
    int32_t err = 0;
    Solve(*f, slotQuality, kT, 72.1275L, kP, 4947.0L, err);
    EXPECT_EQ(err, msgEquationHasNoState);
  }
  for (const auto& c : cases) {
    SCOPED_TRACE("T=" + std::to_string(D(c.T)) + " C P=" + std::to_string(D(c.P)) + " kind " + std::to_string(c.K));
    auto f = Make("R410A");
    int32_t err = 0;
    const Extended Y = Solve(*f, SlotOf[c.K], kT, c.T, kP, c.P, err);
    const Extended s = Solve(*f, slotEntropy, kT, c.T, kP, c.P, err);
    ASSERT_EQ(err, 0);
    const Extended T = Solve(*f, slotTemperature, c.K, Y, kS, s, err);
    ASSERT_EQ(err, 0);
    const Extended P = Solve(*f, slotPressure, c.K, Y, kS, s, err);
    ASSERT_EQ(err, 0);
    if (c.Unique) {
      EXPECT_NEAR(D(T), D(c.T), 1e-6);
      EXPECT_NEAR(D(P), D(c.P), 1e-6 * D(c.P));
    }
    EXPECT_NEAR(D(Solve(*f, SlotOf[c.K], kT, T, kP, P, err)), D(Y), 1e-7 * std::fabs(D(Y)));
    EXPECT_NEAR(D(Solve(*f, slotEntropy, kT, T, kP, P, err)), D(s), 1e-7);
    EXPECT_EQ(err, 0);
  }
}

// R410A just below Tc at 4904 kPa (above its data's limit of 600 psia): the
// saturated liquid's entropy there lies above the dew-line vapour's, and
// an entropy between, the liquid's 2 mK below the bubble temperature, is on
// neither side of the isobar's dome. The isobar's routine found nothing and
// the pressure limit was reported as an error.
TEST_F(MHStateFaults, ABlendsLiquidBesideTcAboveThePressureLimitComesBackFromItsEntropy) {
  // That liquid, at 71.66 C (Tc 72.13 C), lies where the blend's lines cross
  // (above 71.631486 C its saturated liquid is lighter than its vapour;
  // mh-near-critical-reference.py): the model has no such liquid, and the
  // pair says so rather than naming the pressure limit.
  auto f = Make("R410A");
  const Extended P = 4904.285840737147L, s = 0.7361901030322034L;
  int32_t err = 0;
  Solve(*f, slotTemperature, kP, P, kS, s, err);
  EXPECT_EQ(err, msgEquationHasNoState);
}

// Propane's vapour at 0.52 kPa and 728 K by (P, u): the equation's u along
// the isobar falls again far above the range (1493 K has the same u), and
// the search that wandered there was refused as outside the range.
TEST_F(MHStateFaults, AnEnergyWhoseSearchWanderedBeyondTheRangeHasItsStateInside) {
  auto f = Make("Propane_mh");
  const Extended P = 0.5226744552062963L, u = 1480.466676987732L;
  int32_t err = 0;
  const Extended T = Solve(*f, slotTemperature, kP, P, kU, u, err);
  ASSERT_EQ(err, 0);
  EXPECT_NEAR(D(T), 454.60 + 273.15, 0.01);
  EXPECT_NEAR(D(Solve(*f, slotIntEnergy, kT, T, kP, P, err)), D(u), 1e-6 * D(u));
  EXPECT_EQ(err, 0);
}

// An R410A vapour 2.6 K below Tc by (s, v): beside Tc the vapour of (T, P)
// is the corresponding-states estimate, whose equation pressure (4567 kPa)
// was answered, while the (T, P) state of that volume lies at 4631 kPa.
TEST_F(MHStateFaults, ANearCriticalVapourByEntropyAndVolumeHasThePressureOfItsVolume) {
  auto f = Make("R410A");
  const Extended s = 0.735364541423119L, v = 0.0021542071297577193L;
  int32_t err = 0;
  const Extended T = Solve(*f, slotTemperature, kS, s, kV, v, err);
  const Extended P = Solve(*f, slotPressure, kS, s, kV, v, err);
  ASSERT_EQ(err, 0);
  EXPECT_NEAR(D(Solve(*f, slotVolume, kT, T, kP, P, err)), D(v), 1e-6 * D(v));
  EXPECT_NEAR(D(Solve(*f, slotEntropy, kT, T, kP, P, err)), D(s), 1e-6);
  EXPECT_EQ(err, 0);
  EXPECT_NEAR(D(P), 4631.47, 0.01);
}

// A dense R141b fluid 10.7 K above Tc by (u, v) or (s, v): along its
// isochore u and s jump down at Tc, and the same value is had 17.6 K below
// Tc by the "liquid" that (T, v) answers for a volume smaller than the
// saturated liquid's (the incompressible liquid has that volume at every
// pressure), which the searches answered. The state above Tc is the one.
TEST_F(MHStateFaults, ADenseFluidAboveTcByEnergyOrEntropyAndVolumeIsNoColderLiquid) {
  auto f = Make("R141b");
  const Extended T0 = 214.8727L + 273.15L, P0 = 6491.4L;
  int32_t err = 0;
  const Extended v = Solve(*f, slotVolume, kT, T0, kP, P0, err);
  const Extended u = Solve(*f, slotIntEnergy, kT, T0, kP, P0, err);
  const Extended s = Solve(*f, slotEntropy, kT, T0, kP, P0, err);
  ASSERT_EQ(err, 0);
  for (int32_t kind : {kU, kS}) {
    SCOPED_TRACE(kind);
    const Extended y = kind == kU ? u : s;
    const Extended T = Solve(*f, slotTemperature, kind, y, kV, v, err);
    ASSERT_EQ(err, 0);
    EXPECT_NEAR(D(T), D(T0), 1e-4);
    EXPECT_NEAR(D(Solve(*f, slotPressure, kind, y, kV, v, err)), D(P0), 1e-4 * D(P0));
    EXPECT_EQ(Solve(*f, slotQuality, kind, y, kV, v, err), 100);
  }
}

}  // namespace kov
