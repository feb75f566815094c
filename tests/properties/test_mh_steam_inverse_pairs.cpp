// Inverse pairs of the older real fluids ("_mh") and of water (1984) at the
// edges where they once missed or refused a state: each state is made by
// the forward call (T, P) and must come back from the pair; the truth is
// the temperature and pressure it was made from. Every call solves: the
// last-state records that would answer a repeated input are forgotten
// first.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "FluidCalls.h"
#include "core/MessageNumbers.h"
#include "core/WorkspaceState.h"
#include "properties/PropertyState.h"
#include "properties/SteamCore.h"
#include "properties/SteamNBS.h"

namespace kov {
namespace {

class MHSteamInverseTest : public FluidCallTest {
 protected:
  // Slot of F at (K1 = A, K2 = B), solved afresh.
  static Extended Solve(TFluid& F, int Slot, int32_t K1, Extended A, int32_t K2, Extended B, int32_t& Err) {
    Properties.MH.LastCode = -99;
    Workspace.SteamLastState[SteamStateValid] = 0;
    return CallSlot(F, Slot, K1, A, K2, B, Err);
  }
};

struct TRoundTrip {
  const char* Fluid;
  Extended T, P;             // K, kPa: the state
  int32_t Kind1, Kind2;      // the inverse pair
  int32_t Want;              // kT or kP, given back
  double Tol;                // relative
};

void CheckRoundTrips(TFluid& F, const TRoundTrip& c,
                     Extended (*Solve)(TFluid&, int, int32_t, Extended, int32_t, Extended, int32_t&)) {
  SCOPED_TRACE(std::string(c.Fluid) + " T=" + std::to_string(static_cast<double>(c.T)) + " P=" +
               std::to_string(static_cast<double>(c.P)) + " pair " + std::to_string(c.Kind1) + "," +
               std::to_string(c.Kind2));
  int32_t err = 0;
  Extended val[8] = {0, c.T, c.P};
  for (int32_t k : {c.Kind1, c.Kind2}) {
    if (k <= kP) continue;
    val[k] = Solve(F, SlotOf[k], kT, c.T, kP, c.P, err);
    ASSERT_EQ(err, 0);
  }
  const Extended got = Solve(F, SlotOf[c.Want], c.Kind1, val[c.Kind1], c.Kind2, val[c.Kind2], err);
  ASSERT_EQ(err, 0);
  EXPECT_NEAR(static_cast<double>(got / val[c.Want]), 1.0, c.Tol);
}

// Vapours beside the dew line and near the critical point: the volume of
// the equation was solved only to 2E-5 of the pressure, and the search on
// an isobar stopped at a relative step of 1E-5 from a start on the liquid's
// side of the bubble temperature (3.5 mK off at 239 K). Each gives back its
// temperature or pressure.
TEST_F(MHSteamInverseTest, VapoursBesideTheDewLineGiveBackTheirState) {
  const TRoundTrip cases[] = {
      {"R22_mh", 238.935085L, 136.85106739806511L, kP, kH, kT, 1e-9},
      {"R22_mh", 210.0416337L, 31.2982019481056L, kP, kH, kT, 1e-9},
      {"R22_mh", 134.4215426L, 0.015629301099717784L, kP, kH, kT, 1e-9},
      {"R22_mh", 238.935085L, 136.85106739806511L, kP, kS, kT, 1e-9},
      // 12 K below Tc, where the vapour's volume is the corresponding-states
      // estimate that lies a part in 1E6 off the equation.
      {"R22_mh", 357.2307527429158L, 3964.2511230473256L, kT, kV, kP, 5e-6},
      {"R22_mh", 357.2307527429158L, 3964.2511230473256L, kT, kS, kP, 5e-6},
      {"R22_mh", 357.2307527429158L, 3964.2511230473256L, kP, kV, kT, 5e-6},
      {"R22_mh", 435.8918648L, 3543.8515315593122L, kP, kV, kT, 1e-9},
      {"Ammonia_mh", 300, 100, kP, kH, kT, 1e-9},
      // A vapour 0.2 K below Tc by (h, s): it came back at 368.9436 K, a
      // state whose h missed by 0.18 kJ/kg.
      {"R22_mh", 368.96666666690037L, 4958.6508255873049L, kH, kS, kT, 1e-8},
      {"R22_mh", 368.96666666690037L, 4958.6508255873049L, kU, kS, kT, 1e-8},
  };
  for (const TRoundTrip& c : cases) {
    auto f = Make(c.Fluid);
    CheckRoundTrips(*f, c, &Solve);
  }
}

// Saturated liquids of R22_mh given by their saturation pressure and h, and
// liquids 3E-6 kJ/kg below them: the liquid a hair below the saturated one
// lies at the saturation pressure of its temperature to 1e-7, which the
// check of the answer by (T, P) refused (error 210). Each is a liquid (or
// the saturated liquid) whose (T, P) gives h back.
TEST_F(MHSteamInverseTest, LiquidsAtAndJustBelowTheSaturatedLiquidByPressureAndEnthalpy) {
  auto f = Make("R22_mh");
  int32_t err = 0;
  for (const Extended Tc : {45.93L, 77.6L, 94.2L})
    for (const Extended below : {0.0L, 3e-6L}) {
      const Extended T = Tc + 273.15L;
      SCOPED_TRACE(std::to_string(static_cast<double>(Tc)) + " C, h below hf by " + std::to_string(static_cast<double>(below)));
      const Extended P = Solve(*f, slotPSat, kT, T, 0, 0, err);
      ASSERT_EQ(err, 0);
      const Extended h = Solve(*f, slotEnthalpy, kT, T, kX, 0, err) - below;
      ASSERT_EQ(err, 0);
      const Extended got = Solve(*f, slotTemperature, kP, P, kH, h, err);
      ASSERT_EQ(err, 0);
      const Extended x = Solve(*f, slotQuality, kP, P, kH, h, err);
      ASSERT_EQ(err, 0);
      EXPECT_NEAR(static_cast<double>(got), static_cast<double>(T), 1e-4);
      if (below == 0) {
        EXPECT_TRUE(std::fabs(x) < 1e-12 || x == -100) << static_cast<double>(x);
      } else {
        // The liquid of the incompressible estimate: the saturated liquid at
        // its temperature, whose pressure lies 1E-4 kPa below P (P v of that
        // is 1E-7 kJ/kg).
        EXPECT_EQ(x, -100);
        EXPECT_LE(got, T);
        const Extended hf = Solve(*f, slotEnthalpy, kT, got, kX, 0, err);
        ASSERT_EQ(err, 0);
        EXPECT_NEAR(static_cast<double>(hf), static_cast<double>(h), 1e-6);
      }
    }
  // The state first reported, 45.93 C.
  const Extended T = Solve(*f, slotTemperature, kP, 1764.8217L, kH, 102.31071L, err);
  EXPECT_EQ(err, 0);
  EXPECT_NEAR(static_cast<double>(T), 45.93 + 273.15, 0.01);
}

// A saturated liquid or vapour given by its pressure and its own h, s or u,
// each made by the forward call at (T, x), is that saturated state: x = 0 or
// 1 at T, whatever was asked before. The quality worked out on the isobar
// from the saturated ends rounds to a hair on either side; on the outer side
// it was taken for a compressed liquid (or a superheated vapour) at a
// temperature a few 1E-10 K beside T, a state that does not exist. Each pair
// is asked after a state far from the dome (1.2 Tc, 2 Pc), whose volumes and
// last state are remembered, and after nothing at all.
TEST_F(MHSteamInverseTest, SaturatedStatesByPressureAndTheirOwnValueAreSaturated) {
  const char* const fluids[] = {"R22_mh", "Ammonia_mh", "R134a_mh", "R12", "R404A", "R410A", "R507A"};
  const struct {
    int32_t Kind;
    int Slot;
  } values[] = {{kH, slotEnthalpy}, {kS, slotEntropy}, {kU, slotIntEnergy}};
  for (const char* name : fluids) {
    auto f = Make(name);
    int32_t err = 0;
    const Extended Tc = Solve(*f, slotTCrit, 0, 0, 0, 0, err);
    ASSERT_EQ(err, 0) << name;
    const Extended Pc = Solve(*f, slotPCrit, 0, 0, 0, 0, err);
    ASSERT_EQ(err, 0) << name;
    for (const Extended share : {0.6L, 0.8L, 0.95L})
      for (const Extended x : {0.0L, 1.0L})
        for (const auto& value : values)
          for (const bool farFirst : {true, false}) {
            const Extended T = share * Tc;
            SCOPED_TRACE(std::string(name) + " T=" + std::to_string(static_cast<double>(T)) +
                         " x=" + std::to_string(static_cast<double>(x)) + " kind " + std::to_string(value.Kind) +
                         (farFirst ? " after a call at 1.2 Tc, 2 Pc" : " after no call"));
            // A blend's liquid is at its bubble pressure, its vapour at its dew pressure.
            const Extended P = Solve(*f, slotPressure, kT, T, kX, x, err);
            ASSERT_EQ(err, 0);
            const Extended Y = Solve(*f, value.Slot, kT, T, kX, x, err);
            ASSERT_EQ(err, 0);
            auto ask = [&](int Slot) {
              if (farFirst) {
                Solve(*f, slotEnthalpy, kT, 1.2L * Tc, kP, 2 * Pc, err);
                EXPECT_EQ(err, 0);
              } else {
                Properties.MH.Reset();
                Workspace.RefrigerantLastState.fill(0);
              }
              // Solved afresh or answered from the last state, as a user's
              // call would be.
              return CallSlot(*f, Slot, kP, P, value.Kind, Y, err);
            };
            const Extended gotX = ask(slotQuality);
            ASSERT_EQ(err, 0);
            const Extended gotT = ask(slotTemperature);
            ASSERT_EQ(err, 0);
            EXPECT_NEAR(static_cast<double>(gotX), static_cast<double>(x), 1e-9);
            EXPECT_NEAR(static_cast<double>(gotT), static_cast<double>(T), 1e-8 * static_cast<double>(T));
          }
  }
}

// Hot compressed water given by T and h: above about 200 C the liquid's
// enthalpy first falls below hf as the pressure rises (T times the
// expansion coefficient exceeds 1), and (T, h) refused every h below hf
// (error 217). A state on the falling branch gives its pressure back; one
// past the isotherm's lowest enthalpy shares its h with a liquid nearer the
// saturation pressure, which is answered: a root of the pair at a lower
// pressure.
TEST_F(MHSteamInverseTest, HotCompressedWaterByTemperatureAndEnthalpy) {
  auto f = Make("Steam");
  int32_t err = 0;
  const Extended reported = Solve(*f, slotPressure, kT, 261.9388L + 273.15L, kH, 1143.2338747752376L, err);
  EXPECT_EQ(err, 0);
  EXPECT_NEAR(static_cast<double>(reported), 9677.86, 0.01);
  for (Extended Tc = 262; Tc <= 371; Tc += 9) {
    const Extended T = Tc + 273.15L;
    const Extended Ps = Solve(*f, slotPSat, kT, T, 0, 0, err);
    const Extended hf = Solve(*f, slotEnthalpy, kT, T, kX, 0, err);
    ASSERT_EQ(err, 0);
    for (const Extended ratio : {1.001L, 1.05L, 1.3L, 2.0L, 4.0L, 10.0L}) {
      const Extended P = ratio * Ps;
      SCOPED_TRACE(std::to_string(static_cast<double>(Tc)) + " C, " + std::to_string(static_cast<double>(P)) + " kPa");
      const Extended h = Solve(*f, slotEnthalpy, kT, T, kP, P, err);
      ASSERT_EQ(err, 0);
      const Extended back = Solve(*f, slotPressure, kT, T, kH, h, err);
      ASSERT_EQ(err, 0);
      if (h >= hf) {
        // Between the saturated enthalpies (T, h) is two-phase by definition.
        const Extended x = Solve(*f, slotQuality, kT, T, kH, h, err);
        EXPECT_TRUE(x >= 0 && x <= 1) << static_cast<double>(x);
      } else if (std::fabs(back / P - 1) > 1e-7) {
        EXPECT_LT(back, P);
        EXPECT_NEAR(static_cast<double>(Solve(*f, slotEnthalpy, kT, T, kP, back, err) / h), 1.0, 1e-10);
      }
    }
  }
  // Below the isotherm's lowest enthalpy no liquid has it.
  Solve(*f, slotPressure, kT, 300 + 273.15L, kH, 1320, err);  // the lowest is 1322.6
  EXPECT_EQ(err, msgPropertyNoConvergenceInputs);
}

// Water by its specific volume and h, u or s: the outer search on pressure
// from 100 kPa, with (P, v) inside, could not reach a vapour at a few kPa
// (at 100 kPa its volume is a gas at thousands of kelvin) nor a liquid of a
// volume that 100 kPa has at no temperature (error 217), and a liquid
// beside the saturation line fell inside the dome: at a few kPa 1E-9 of the
// vapour's volume is a liquid a hundredth of a kelvin colder. Each state
// gives its temperature back, and its pressure from (P, v).
TEST_F(MHSteamInverseTest, WaterBySpecificVolumeAndAnotherProperty) {
  struct TCase {
    Extended T, P;
    const char* What;
  } const cases[] = {
      {1163.305812L, 6.08476436L, "hot vapour at 6 kPa"},
      {328.7962678L, 2.948191683L, "vapour at 3 kPa"},
      {647.0774381L, 8.508247885L, "vapour at 8.5 kPa"},
      {312.9190989L, 90911.07446L, "liquid at 91 MPa"},
      {279.4570303L, 422.03121L, "cold liquid at 422 kPa"},
      {355.8458334L, 246234.7281L, "liquid at 246 MPa"},
      {316.3316907L, 8.732150891L, "liquid just above its saturation pressure"},
      {350.779852L, 43.01627457L, "liquid just above its saturation pressure"},
      {260, 1000, "ice"},
  };
  auto f = Make("Steam");
  for (const TCase& c : cases) {
    for (const int32_t kind : {kH, kU, kS})
      CheckRoundTrips(*f, {c.What, c.T, c.P, kind, kV, kT, 1e-8}, &Solve);
  }
  // (P, v) finds a liquid's temperature to what its expansion allows (v to
  // 1E-7 is 1E-6 of T): not near 4 C, where v has a minimum, nor for ice,
  // whose volume a liquid at 148 C shares.
  for (const TCase& c : cases)
    if (c.T > 300 && c.T < 1000) CheckRoundTrips(*f, {c.What, c.T, c.P, kP, kV, kT, 1e-6}, &Solve);
}

// Cold water just above its saturation pressure given by P and v: near
// 4 C, where the liquid's volume has its lowest, the search on T did not
// settle (error 217). The liquid nearest the saturation temperature is
// the state; v fixes T there only to about 1E-5 (the volume changes by a
// part in 1E5 per kelvin).
TEST_F(MHSteamInverseTest, ColdWaterByPressureAndVolume) {
  const TRoundTrip cases[] = {
      {"Steam", 278.8234397L, 0.9226260929L, kP, kV, kT, 1e-5},
      {"Steam", 283.8144244L, 1.28457206L, kP, kV, kT, 1e-5},
      {"Steam", 289.4101222L, 1.959579383L, kP, kV, kT, 1e-5},
  };
  auto f = Make("Steam");
  for (const TRoundTrip& c : cases) CheckRoundTrips(*f, c, &Solve);
}

// Ammonia_mh within half a kelvin of Tc, a vapour at 0.999 of its
// saturation pressure, by (h, s): the search along the isentrope closed on
// a step of the model (where the vapour's volume changes from the
// equation's root to its estimate) and answered a state whose h missed by
// 0.3 kJ/kg. Either the state comes back or the call gets a message; a
// kelvin below Tc it comes back.
TEST_F(MHSteamInverseTest, AStepOfTheModelNearTcIsNoAnswer) {
  auto f = Make("Ammonia_mh");
  int32_t err = 0;
  const Extended Tc = Solve(*f, slotTCrit, 0, 0, 0, 0, err);
  for (const Extended below : {0.3L, 1.0L}) {
    const Extended T = Tc - below;
    SCOPED_TRACE(std::to_string(static_cast<double>(T)));
    const Extended P = 0.999L * Solve(*f, slotPSat, kT, T, 0, 0, err);
    const Extended h = Solve(*f, slotEnthalpy, kT, T, kP, P, err);
    const Extended s = Solve(*f, slotEntropy, kT, T, kP, P, err);
    ASSERT_EQ(err, 0);
    const Extended T1 = Solve(*f, slotTemperature, kH, h, kS, s, err);
    if (err != 0 && below < 1) continue;
    ASSERT_EQ(err, 0);
    const Extended P1 = Solve(*f, slotPressure, kH, h, kS, s, err);
    EXPECT_NEAR(static_cast<double>(Solve(*f, slotEnthalpy, kT, T1, kP, P1, err)), static_cast<double>(h), 1e-6);
    EXPECT_NEAR(static_cast<double>(Solve(*f, slotEntropy, kT, T1, kP, P1, err)), static_cast<double>(s), 1e-9);
    if (below >= 1) { EXPECT_NEAR(static_cast<double>(T1), static_cast<double>(T), 1e-6); }
  }
}

// R22_mh states the inverse pairs refused: vapours at 1 to 3 kPa by (h, s)
// and (u, s), whose search along the isentrope began at half the critical
// pressure and widened toward 2 Pc, where the dilute isentrope has no
// state; and the dense fluid a few kelvin above Tc, which the dome's
// iterations end with a negative quality and the (P, s) routine answers
// with the liquid's estimate (error 217 for (u, s); (s, v) answered 366 K,
// below Tc, for a state at 371 K).
TEST_F(MHSteamInverseTest, R22mhVapoursAtAFewKpaAndTheDenseFluidAboveTc) {
  const TRoundTrip cases[] = {
      {"R22_mh", 513.0508465L, 1.474443134L, kH, kS, kT, 1e-8},
      {"R22_mh", 513.0508465L, 1.474443134L, kU, kS, kT, 1e-8},
      {"R22_mh", 557.5637299L, 2.712709901L, kH, kS, kT, 1e-8},
      {"R22_mh", 370.9488011L, 5589.838524L, kU, kS, kT, 1e-8},
      {"R22_mh", 370.9488011L, 5589.838524L, kS, kV, kT, 1e-8},
      {"R22_mh", 376.0173674L, 7423.32786L, kU, kS, kT, 1e-8},
      {"R22_mh", 376.0173674L, 7423.32786L, kS, kV, kT, 1e-8},
      {"R22_mh", 369.990062L, 6645.60475L, kS, kV, kT, 1e-8},
  };
  auto f = Make("R22_mh");
  for (const TRoundTrip& c : cases) CheckRoundTrips(*f, c, &Solve);
}

// States outside the range given by (h, s) and (u, s) get the range
// message of the forward call (137, naming the temperature), not 217:
// R22_mh's gas above twice its critical temperature (738 K) at 100 kPa,
// whose pair is that of the state at 700 K carried to T by cp (a hand
// calculation: the state lies within a few kelvin of T). Water has no range
// for its single-phase states: its vapour colder than 173.15 K at a
// nanopascal, whose pressure the search on P (up from 100 kPa) never
// reached and whose sublimation temperature the secant on Psat did not
// find in its passes, is found.
TEST_F(MHSteamInverseTest, StatesOutsideTheRangeByEnergyAndEntropyGetTheRangeMessage) {
  auto f = Make("Steam");
  int32_t err = 0;
  for (const Extended T : {150.0L, 170.0L}) {
    SCOPED_TRACE(std::to_string(static_cast<double>(T)));
    TSteamTPState tp;
    ASSERT_TRUE(SteamStateTP(T, 1E-9L, tp));
    ASSERT_EQ(tp.x, 100);
    for (const int32_t kind : {kH, kU}) {
      const Extended got = Solve(*f, slotTemperature, kind, kind == kH ? tp.h : tp.u, kS, tp.s, err);
      EXPECT_EQ(err, 0);
      EXPECT_NEAR(static_cast<double>(got), static_cast<double>(T), 1e-6);
    }
  }
  auto g = Make("R22_mh");
  for (const Extended T : {760.0L, 900.0L}) {
    SCOPED_TRACE(std::to_string(static_cast<double>(T)));
    const Extended P = 100;
    const Extended h = Solve(*g, slotEnthalpy, kT, 700, kP, P, err);
    const Extended u = Solve(*g, slotIntEnergy, kT, 700, kP, P, err);
    const Extended s = Solve(*g, slotEntropy, kT, 700, kP, P, err);
    const Extended cp = Solve(*g, slotEnthalpy, kT, 701, kP, P, err) - h;
    const Extended cv = Solve(*g, slotIntEnergy, kT, 701, kP, P, err) - u;
    ASSERT_EQ(err, 0);
    const Extended sT = s + cp * std::log(T / 700);
    Solve(*g, slotTemperature, kH, h + cp * (T - 700), kS, sT, err);
    EXPECT_EQ(err, msgTemperatureOutOfRange);
    Solve(*g, slotTemperature, kU, u + cv * (T - 700), kS, sT, err);
    EXPECT_EQ(err, msgTemperatureOutOfRange);
  }
}

// Compressed water by (u, s), (h, s) and (T, u): u, h and s of a liquid
// hardly change with P, so the searches on P crawled (10 to 23 ms a call,
// hundreds of density searches). Each state gives back its temperature,
// and its pressure to what the density search of (T, P) settles (1E-7 of
// P in the liquid); the cost of these calls is held by the inverse-state
// benchmark.
TEST_F(MHSteamInverseTest, CompressedWaterByEnergyAndEntropy) {
  const TRoundTrip cases[] = {
      {"Steam", 379.3993004L, 33873.53169L, kU, kS, kT, 1e-9},  {"Steam", 379.3993004L, 33873.53169L, kU, kS, kP, 1e-6},
      {"Steam", 379.3993004L, 33873.53169L, kH, kS, kT, 1e-9},  {"Steam", 462.0172842L, 218203.3737L, kU, kS, kT, 1e-9},
      {"Steam", 462.0172842L, 218203.3737L, kU, kS, kP, 1e-6},  {"Steam", 276.8167986L, 65819.57886L, kT, kU, kP, 1e-6},
      {"Steam", 276.8167986L, 65819.57886L, kT, kS, kP, 1e-6},  {"Steam", 350, 100000, kT, kU, kP, 1e-6},
  };
  auto f = Make("Steam");
  for (const TRoundTrip& c : cases) CheckRoundTrips(*f, c, &Solve);
}

}  // namespace
}  // namespace kov
