// The older real fluids and their blends in the last kelvin below Tc: the
// inverse pairs give back the state the pair names, with the pressure,
// volume and mark of that state. Every expected value comes from
// tools/mh-near-critical-reference.py --tests, which works the family's
// equations out anew at 40 digits (only the coefficient records are read);
// none is the program's own output.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "FluidCalls.h"
#include "core/MessageNumbers.h"
#include "core/RunState.h"
#include "core/WorkspaceState.h"
#include "properties/MHFluid.h"
#include "properties/PropertyState.h"

namespace kov {
namespace {

constexpr Extended K0 = 273.15L;

class MHLastKelvinTest : public FluidCallTest {
 protected:
  // Each call finds its state anew, not from the last state or the memos.
  static void ForgetStates() {
    Workspace.RefrigerantLastState.fill(BlankValue);
    Properties.MH.LastCode = -99;
    Properties.MH.VolumeMemo.fill({});
    Properties.MH.LiquidOfEntropy = {};
  }
  Extended Ask(const char* Fluid, int32_t Want, int32_t A, Extended Va, int32_t B, Extended Vb, int32_t& Err) {
    ForgetStates();
    auto f = Make(Fluid);
    return CallSlot(*f, SlotOf[Want], A, Va, B, Vb, Err);
  }
};

double D(Extended X) { return static_cast<double>(X); }

// A two-phase state a few 1E-7 Tc below Tc, given back by its quality with
// v, s or u. The mixture's v, s and u at a fixed quality are no monotonic
// functions of T there: the pair's search closed on the step where the
// saturated vapour's volume changes to the corresponding-states estimate
// (ammonia by v and x came back 1.6 K colder, its volume not the one
// given), or found its root above Tc and refused the pair (209, 217).
TEST_F(MHLastKelvinTest, QualityPairsWithinAMillikelvinOfTcGiveTheirState) {
  const struct {
    int32_t Kind;
    Extended Value, x, TC;
  } cases[] = {
      {kV, 0.004215793580140691L, 0.45687319071527654L, 132.2775L},
      {kS, 3.2026132666627109L, 0.9012992675825126L, 132.2774L},
      {kU, 1022.8165175810737L, 0.3L, 132.2776L},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("Ammonia_mh kind " + std::to_string(c.Kind) + " x=" + std::to_string(D(c.x)));
    int32_t err = 0;
    const Extended T = Ask("Ammonia_mh", kT, c.Kind, c.Value, kX, c.x, err);
    ASSERT_EQ(err, 0);
    // Within 1 mK: the value at this quality has its extreme within a few
    // 1E-7 Tc, and the pair names the two temperatures beside it.
    EXPECT_NEAR(D(T), D(c.TC + K0), 1e-3);
  }
  // The saturated liquid's volume stops changing 1E-6 Tc below Tc (its
  // density fit is held there): every temperature from there to Tc has it,
  // and the pair was refused (217).
  int32_t err = 0;
  const Extended T = Ask("Ammonia_mh", kT, kV, 0.0041865665396526809L, kX, 0, err);
  ASSERT_EQ(err, 0);
  EXPECT_GE(D(T), D(132.27737234999999L + K0) - 1e-4);
  EXPECT_LE(D(T), D(132.27777777777776767L + K0));
}

// R507A's mixture by h and x 0.6 K below Tc was refused (217): its h at
// this quality is nearly flat from 70.74 to 70.8 C, and the secant from the
// coarse scan stalled there. The equations give this h at 70.73854400044 C
// (194.955757699215 kJ/kg), and rising h on either side.
TEST_F(MHLastKelvinTest, AnAzeotropesEnthalpyAndQualityBesideTcGiveTheirState) {
  int32_t err = 0;
  const Extended T = Ask("R507A", kT, kH, 194.95575769921524L, kX, 0.21118802738735643L, err);
  ASSERT_EQ(err, 0);
  EXPECT_NEAR(D(T), D(70.73854400044L + K0), 1e-4);
}

// A blend's state of h (or u) and x 0.03 K below Tc: R410A's lines cross
// there (its dew pressure, 4944.02, above its bubble pressure, 4943.78 kPa,
// and one volume for both ends; mh-near-critical-reference.py R410A
// 72.09440534666533 0 and 1), so the mixture is no state of the model. The
// pair answered a temperature and the volume of a mixture between them; it
// says so (912), by h and by u.
TEST_F(MHLastKelvinTest, ABlendsEnergyAndQualityGiveTheVolumeOfItsMixture) {
  const Extended x = 0.1666355771192497L;
  for (const auto& [kind, value] : {std::pair<int32_t, Extended>{kH, 241.02347773314613L}, {kU, 228.27814944081148L}}) {
    for (const int32_t want : {kT, kV, kP}) {
      SCOPED_TRACE("R410A kind " + std::to_string(kind) + " want " + std::to_string(want));
      int32_t err = 0;
      Ask("R410A", want, kind, value, kX, x, err);
      EXPECT_EQ(err, msgEquationHasNoState);
    }
  }
}

// Propane's vapour-pressure line ends at Tc 0.7 % below Pc (4207.72 of
// 4236.27 kPa): a pressure between them is the saturation pressure of no
// temperature below Tc and names the state at Tc; the critical temperature
// given back through the user's units names the line's end. Both were
// refused (209); only above Pc is there no wet state.
TEST_F(MHLastKelvinTest, QualityPairsAtTheLinesTopAreTheStateAtTc) {
  const Extended Tc = 96.666666666666644L + K0;
  int32_t err = 0;
  const Extended T = Ask("Propane_mh", kT, kP, 4230, kX, 1, err);
  ASSERT_EQ(err, 0);
  EXPECT_NEAR(D(T), D(Tc), 1e-9);
  auto f = Make("Propane_mh");
  f->ArgCount = 0;
  Extended none[3] = {0, 0, 0};
  const Extended TcProgram = CallFluidSlot(*f, slotTCrit, none);
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  // A rounding above, as T_crit(Propane_mh) in C reaches a call in an
  // equation.
  const Extended TcRound = std::nextafter(TcProgram, 2 * TcProgram);
  const Extended Ptop = Ask("Propane_mh", kP, kT, TcRound, kX, 1, err);
  ASSERT_EQ(err, 0);
  EXPECT_NEAR(D(Ptop / 4207.7223418665395L), 1, 1e-9);
  Ask("Propane_mh", kT, kP, 4236.2660891944782L * 1.001L, kX, 1, err);
  EXPECT_EQ(err, msgAboveCriticalTwoPhase);
}

// R410A's bubble liquid at 4906 kPa (0.44 K below Tc), where its estimated
// saturated vapour is smaller than its liquid, by pressure and volume: the
// search looked for a vapour, found none, and the failure was told as the
// data's pressure limit (error 140, a warning, stopped the calculation).
// The liquid, at 71.685 C, lies where the blend's lines cross (from
// 71.631486 C its saturated liquid is lighter than its vapour;
// mh-near-critical-reference.py): no state of the model, said so (912).
TEST_F(MHLastKelvinTest, ABlendsBubbleLiquidByPressureAndVolumeBesideTc) {
  const Extended P = 4906.19278986699L, v = 0.0020865974125602959L;
  for (const int32_t want : {kT, kX}) {
    int32_t err = 0;
    Ask("R410A", want, kP, P, kV, v, err);
    EXPECT_EQ(err, msgEquationHasNoState) << want;
  }
}

// A vapour of R410A in its last 0.01 K below Tc, where the dew line lies
// above the bubble line, by temperature and volume: the vapour of the
// pressure whose volume (the corresponding-states estimate) is the one
// given. It came back as the liquid (-100) at the bubble pressure, or with
// the equation's pressure of the volume, 20 kPa off.
TEST_F(MHLastKelvinTest, ABlendsVapourBesideTcByTemperatureAndVolume) {
  const struct {
    Extended TC, v, P;
  } cases[] = {
      {72.12232089937453L, 0.002042830143851156L, 4931.7973918725768L},
      {72.125303269826945729L, 0.00203679156668268168979L, 4946.461662518306L},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("R410A T=" + std::to_string(D(c.TC)) + " C");
    int32_t err = 0;
    const Extended P = Ask("R410A", kP, kT, c.TC + K0, kV, c.v, err);
    ASSERT_EQ(err, 0);
    EXPECT_NEAR(D(P / c.P), 1, 1e-8);
    const Extended x = Ask("R410A", kX, kT, c.TC + K0, kV, c.v, err);
    ASSERT_EQ(err, 0);
    EXPECT_EQ(D(x), 100);
  }
}

// R410A's states 0.2 K below Tc, where its dew line lies above its bubble
// line and the vapours' volumes are the corresponding-states estimate, by
// pairs whose searches met a point of the equation that is no (T, P) state:
// a compressed liquid by (h, v) came back as a "vapour" 0.66 K colder at
// the equation's pressure of its volume; a vapour by (u, v) with the
// equation's pressure, 18 kPa off; a vapour by (P, s) as the liquid of
// another temperature whose entropy missed by 4E-6, marked a vapour.
TEST_F(MHLastKelvinTest, ABlendsStatesWhereItsLinesCrossAreTheirOwnTPStates) {
  int32_t err = 0;
  {
    // The liquid (71.875 C, 4961.33 kPa) is no state of the model: its
    // volume is the saturated liquid's, larger than the vapour's of the
    // dew pressure below it. Said so (912), and no "vapour" answered.
    SCOPED_TRACE("liquid by h and v");
    const Extended h = 228.829396357598648187L, v = 0.0022435201499659252553L;
    Ask("R410A", kT, kH, h, kV, v, err);
    EXPECT_EQ(err, msgEquationHasNoState);
    err = 0;
  }
  {
    SCOPED_TRACE("vapour by u and v");
    const Extended u = 212.42427295339711L, v = 0.0020376464172984838L;
    EXPECT_NEAR(D(Ask("R410A", kT, kU, u, kV, v, err)), D(72.1272008640671990209L + K0), 1e-6);
    ASSERT_EQ(err, 0);
    EXPECT_NEAR(D(Ask("R410A", kP, kU, u, kV, v, err) / 4944.41365498240508L), 1, 1e-7);
    EXPECT_EQ(D(Ask("R410A", kX, kU, u, kV, v, err)), 100);
  }
  {
    // The pair names the vapour at 71.944 C and the incompressible liquid
    // at 71.641 C (the saturated liquid's entropy there, its bubble
    // pressure 4902.1 kPa below P): either, with its own mark.
    SCOPED_TRACE("vapour by P and s");
    const Extended P = 4916.60495078031200178L, s = 0.73482225824204377L;
    const Extended T = Ask("R410A", kT, kP, P, kS, s, err);
    ASSERT_EQ(err, 0);
    const Extended x = Ask("R410A", kX, kP, P, kS, s, err);
    const bool liquid = std::fabs(T - (71.640956885609254L + K0)) < 1e-5L;
    EXPECT_TRUE(liquid || std::fabs(T - (71.9441549575L + K0)) < 1e-5L) << D(T);
    EXPECT_EQ(D(x), liquid ? -100 : 100);
  }
}

// Saturated ends just below Tc by pairs without T or P: the vapour by s and
// v (or h and v), whose volume is the estimate and no root of the
// equation, came back as a "vapour" at the equation's pressure of that
// volume (ammonia 11162 kPa for 11188); the liquid by h and s as a
// compressed liquid (-100) at the saturation pressure. Neither is its own
// (T, P) state.
TEST_F(MHLastKelvinTest, SaturatedEndsBesideTcAreAnsweredAsSuch) {
  const struct {
    const char* Fluid;
    int32_t A, B;
    Extended Va, Vb, TC, x, P;
  } cases[] = {
      {"Ammonia_mh", kS, kV, 3.2066333374881769L, 0.0042933358719597804L, 131.5967603L, 1, 11187.850819874994L},
      {"Ammonia_mh", kH, kV, 1074.5277631125816L, 0.0042933358719597804L, 131.5967603L, 1, 11187.850819874994L},
      {"Ammonia_mh", kH, kS, 1010.7480533921139L, 3.0491922749632694L, 131.5135961L, 0, 11171.840029768099L},
      // 16 mK below Tc: the answer's T, found to a part in 1E12, leaves
      // the vapour's volume 2E-8 off its own.
      {"R11", kU, kV, 254.03071758687891L, 0.0018546839657901827L, 197.9838289L, 1, 4408.1833335954337L},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Fluid) + " pair " + std::to_string(c.A) + std::to_string(c.B) + " x=" +
                 std::to_string(D(c.x)));
    int32_t err = 0;
    const Extended T = Ask(c.Fluid, kT, c.A, c.Va, c.B, c.Vb, err);
    ASSERT_EQ(err, 0);
    EXPECT_NEAR(D(T), D(c.TC + K0), 1e-5);
    const Extended P = Ask(c.Fluid, kP, c.A, c.Va, c.B, c.Vb, err);
    ASSERT_EQ(err, 0);
    EXPECT_NEAR(D(P / c.P), 1, 1e-7);
    const Extended x = Ask(c.Fluid, kX, c.A, c.Va, c.B, c.Vb, err);
    ASSERT_EQ(err, 0);
    EXPECT_NEAR(D(x), D(c.x), 1e-6);
  }
}

// A wet state of R12 2 mK below Tc, a hair inside the vapour end, by s and
// v: the two-phase iteration, working from the saturated vapour's values,
// passed it, and the answer was a point of the equation above the dome,
// marked a vapour at the equation's pressure of the volume (4115 kPa for
// the 4125.75 of the state). The equations give this pair one wet state
// between 112.0140 and 112.0170 C (a scan of 10 uK steps).
TEST_F(MHLastKelvinTest, AWetStateBesideTheVapourEndBesideTcBySAndV) {
  int32_t err = 0;
  const Extended s = 0.57024777005818965L, v = 0.0017871975305951533L;
  const Extended T = Ask("R12", kT, kS, s, kV, v, err);
  ASSERT_EQ(err, 0);
  // The pair is ill-conditioned there: dv/dx at fixed T is a part in 1E3
  // of v per unit quality.
  EXPECT_NEAR(D(T), D(112.0147002L + K0), 1e-5);
  EXPECT_NEAR(D(Ask("R12", kP, kS, s, kV, v, err) / 4125.7498359393349L), 1, 1e-6);
  EXPECT_NEAR(D(Ask("R12", kX, kS, s, kV, v, err)), 0.999676643, 1e-4);
}

// R141b by (h, v) 0.3 mK below Tc, where the saturated liquid's volume is
// held at its value 1E-6 Tc below Tc: the volume is the saturated liquid's
// and the enthalpy 0.153 kJ/kg above it, a compressed liquid whose
// u + J' P v gives the enthalpy at 4290.035909148731 kPa (the family's
// equations at 40 digits: saturation pressure 4218.1968233516542 kPa,
// hf 351.37132076957233 kJ/kg). It came back as a vapour 1.5 K colder,
// marked +100, whose own (T, P) was a liquid of another enthalpy.
TEST_F(MHLastKelvinTest, ACompressedLiquidByEnthalpyAndVolumeAFractionOfAMillikelvinBelowTc) {
  const Extended h = 351.5240675569652L, v = 0.0021257598656488417L;
  int32_t err = 0;
  const Extended T = Ask("R141b", kT, kH, h, kV, v, err);
  ASSERT_EQ(err, 0);
  const Extended P = Ask("R141b", kP, kH, h, kV, v, err);
  ASSERT_EQ(err, 0);
  const Extended x = Ask("R141b", kX, kH, h, kV, v, err);
  ASSERT_EQ(err, 0);
  EXPECT_NEAR(D(T), D(204.199708643908733L + K0), 1e-6);
  EXPECT_EQ(x, -100);
  EXPECT_NEAR(D(P), 4290.035909148731, 1e-6);
  // Its own (T, P) gives both inputs back.
  EXPECT_NEAR(D(Ask("R141b", kH, kT, T, kP, P, err)), D(h), 1e-9);
  ASSERT_EQ(err, 0);
  EXPECT_NEAR(D(Ask("R141b", kV, kT, T, kP, P, err) / v), 1, 1e-12);
  ASSERT_EQ(err, 0);
}

// An R410A pair of entropy and volume from beside Tc whose search settled on
// a point of the equation 1.25 K colder (70.88 C, 4800 kPa), whose own (T,
// P) vapour is 18 % off in volume: no state of the fluid. Either the state
// that its own (T, P) gives back, or refused as no state (912).
TEST_F(MHLastKelvinTest, ABlendsVapourBySAndVIsItsOwnTPStateOrRefused) {
  const Extended s = 0.7573565188287671L, v = 0.002295449827355824L;
  int32_t err = 0;
  const Extended T = Ask("R410A", kT, kS, s, kV, v, err);
  if (err != 0) {
    EXPECT_EQ(err, msgEquationHasNoState);
    return;
  }
  const Extended P = Ask("R410A", kP, kS, s, kV, v, err);
  ASSERT_EQ(err, 0);
  EXPECT_NEAR(D(Ask("R410A", kV, kT, T, kP, P, err)), D(v), 1e-6 * D(v)) << "T " << D(T) << " P " << D(P);
  EXPECT_NEAR(D(Ask("R410A", kS, kT, T, kP, P, err)), D(s), 1e-6);
}

// Between the top of R11's saturation line (4409.191 kPa) and Pc
// (4409.197 kPa) an isobar crosses Tc with a step in h: the liquid's just
// below Tc, the equation's at Tc. An enthalpy inside the step is no state of
// the model: 912, not "did not converge" (210).
TEST_F(MHLastKelvinTest, AnEnthalpyInsideTheStepAtTcAboveTheLinesTopIsNoState) {
  int32_t err = 0;
  Ask("R11", kT, kP, 4409.195199351644L, kH, 261.02691627729166L, err);
  EXPECT_EQ(err, msgEquationHasNoState);
}

// A gas at a very low pressure is an ideal gas: its h is the h of the same
// temperature at 1E-8 kPa (where it departs from the ideal gas's by 1E-9
// kJ/kg), its P v the same, and its s higher by R ln(1E-8 kPa / P), R the
// gas constant 8.314462618 / M. The equation held v - b at 1E12 ft^3/lb
// (about 1E-10 kPa here), where such a gas came back with h 3 kJ/kg high
// and 9 % off in volume; its (h, s) then named no state (217) or one 2.6 K
// off. By (h, s) the gas is the state it was made from.
TEST_F(MHLastKelvinTest, AGasAtAVeryLowPressureIsAnIdealGasAndGivesItsStateBack) {
  const Extended M = Make("Propane_mh")->MolarMass();
  const Extended R = 8.314462618L / M, Pref = 1E-8L;
  struct Case {
    Extended T, P;
  };
  for (const Case c : {Case{200, 6E-11L}, Case{300, 6E-11L}, Case{400, 6E-11L}, Case{250, 1E-13L}}) {
    SCOPED_TRACE(D(c.T));
    SCOPED_TRACE(D(c.P));
    int32_t err = 0;
    const Extended h = Ask("Propane_mh", kH, kT, c.T, kP, c.P, err);
    const Extended s = Ask("Propane_mh", kS, kT, c.T, kP, c.P, err);
    const Extended v = Ask("Propane_mh", kV, kT, c.T, kP, c.P, err);
    const Extended hRef = Ask("Propane_mh", kH, kT, c.T, kP, Pref, err);
    const Extended sRef = Ask("Propane_mh", kS, kT, c.T, kP, Pref, err);
    const Extended vRef = Ask("Propane_mh", kV, kT, c.T, kP, Pref, err);
    ASSERT_EQ(err, 0);
    EXPECT_NEAR(D(h), D(hRef), 1E-7);
    EXPECT_NEAR(D(c.P * v / (Pref * vRef)), 1, 1E-9);
    // (To 1E-4: the family's s takes its R through an older heat
    // equivalent of work, 5E-5 off.)
    EXPECT_NEAR(D(s - sRef), D(-R * std::log(c.P / Pref)), 1E-4 * D(R * std::log(Pref / c.P)));
    const Extended T = Ask("Propane_mh", kT, kH, h, kS, s, err);
    const Extended P = Ask("Propane_mh", kP, kH, h, kS, s, err);
    ASSERT_EQ(err, 0);
    EXPECT_NEAR(D(T), D(c.T), 1E-6);
    EXPECT_NEAR(D(P / c.P), 1, 1E-6);
  }
}

}  // namespace
}  // namespace kov
