// States of the older real fluids ("_mh") that an inverse pair once answered
// with another state or refused. Each state is made by a forward call, and
// the truth is checked by forward calls of the state that comes back (its
// saturated liquid's volume and entropy, its pressure's enthalpy) and by the
// physics of the model: along an isochore the entropy rises with T, and the
// incompressible liquid has the saturated liquid's s, u and v at every
// pressure. Every call solves afresh: the last-state record that would
// answer a repeated input is forgotten first.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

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

}  // namespace
}  // namespace kov
