// The Martin-Hou fluids within a few percent of their critical temperature:
// the saturated vapour's volume, and the compressed liquid found by the
// inverse pairs.
//
// Below Tc the vapour volume's Newton runs gave up where the equation's
// isotherm has a vapour root (the blends from about 3 % below Tc, except in
// windows where a run happened to settle) and the corresponding-states
// estimate stood in, at half the volume; the saturated vapour's and liquid's
// enthalpy fell 46 kJ/kg there. The saturated liquid, and with it every
// compressed liquid of the model, took that step: a pressure with an
// enthalpy, entropy or energy of the liquid had two states, and the searches
// along the liquid line, which took the line as rising, refused states or
// answered a point that was no root.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "FluidCalls.h"
#include "UnitFixtures.h"
#include "app/BatchSolve.h"
#include "core/MessageNumbers.h"
#include "core/FluidTable.h"
#include "core/RunState.h"
#include "core/WorkspaceState.h"
#include "properties/FluidFactory.h"
#include "properties/MHEquation.h"
#include "properties/MHFluid.h"
#include "properties/PropertyState.h"

namespace kov {
namespace {

class MHNearCriticalTest : public FluidCallTest {
 protected:
  // The next call finds its state anew, not from the last state or memos.
  static void ForgetStates() {
    Workspace.RefrigerantLastState.fill(BlankValue);
    Properties.MH.LastCode = -99;
    Properties.MH.VolumeMemo.fill({});
    Properties.MH.LiquidOfEntropy = {};
  }
};

bool IsBlend(const std::string& Name) { return Name == "R407C" || Name == "R410A" || Name == "R404A"; }

// The saturated vapour at T (a fraction of Tc) is a root of the equation at
// the dew pressure, on its vapour branch (the pressure falls with the
// volume): the equation itself, in its own units (R, psia, ft^3/lbm), gives
// the dew pressure back from the volume returned. The fractions lie where
// the isotherm's loop reaches above the dew pressure, so that the root
// exists (above about 0.988 Tc it does not, and the estimate stands).
TEST_F(MHNearCriticalTest, TheSaturatedVapourBelowTcIsTheEquationsVapourRoot) {
  const char* const fluids[] = {"R410A", "R407C", "R404A"};
  const double fractions[] = {0.965, 0.970, 0.975, 0.980, 0.983, 0.985};
  for (const char* name : fluids) {
    auto f = Make(name);
    int32_t err = 0;
    f->ArgCount = 0;
    Extended none[3] = {0, 0, 0};
    const Extended Tc = CallFluidSlot(*f, slotTCrit, none);
    ASSERT_EQ(kov::Run.ErrorCode, 0);
    for (double r : fractions) {
      SCOPED_TRACE(std::string(name) + " T/Tc=" + std::to_string(r));
      const Extended T = r * Tc;
      const Extended v = CallSlot(*f, slotVolume, kT, T, kX, 1, err);
      ASSERT_EQ(err, 0);
      const Extended P = CallSlot(*f, slotPressure, kT, T, kX, 1, err);
      ASSERT_EQ(err, 0);
      dynamic_cast<TMHFluid&>(*f).MakeCurrent();
      const Extended TR = 1.8L * T, vEng = v * 16.01846L, Pd = MHDewPressure(TR);
      EXPECT_NEAR(static_cast<double>(MHPressure(vEng, TR) / Pd), 1, 1e-4);
      EXPECT_LT(static_cast<double>(MHdPdv(vEng, TR)), 0);
      EXPECT_NEAR(static_cast<double>(Pd / (P / 6.894757L)), 1, 1e-5);
      kov::Run.ErrorCode = 0;
    }
  }
}

// A state of (T, P) given back by its pressure and an energy, entropy or
// volume (or by h and s): the answer is a root of the pair, the pair's
// values coming back from its own (T, P); a liquid is answered by a liquid,
// the first along the liquid line from the cold end (the temperature not
// above the state's own). Before, these were refused (217) or answered by
// a temperature that was no root (a liquid at the wrong temperature by a
// secant's tolerance, or the point of the line's step).
TEST_F(MHNearCriticalTest, LiquidStatesNearTcAreAnsweredByARootOfTheirPair) {
  struct TCase {
    const char* Fluid;
    Extended T, P;
    int32_t A, B;
  } const cases[] = {
      {"R410A", 343.23017L, 5555.202478L, kP, kS},
      {"R410A", 343.23017L, 5555.202478L, kP, kU},
      {"R410A", 344.9378039L, 7092.92287L, kP, kU},
      {"R410A", 344.9378039L, 7092.92287L, kP, kV},
      {"R410A", 344.8364056L, 5796.809827L, kP, kU},
      {"R410A", 336.1966561L, 4421.406395L, kP, kU},
      {"R410A", 339.6247161L, 6677.029883L, kH, kS},
      {"R407C", 350.6377767L, 13089.22408L, kP, kU},
      {"R407C", 359.4843237L, 5411.437585L, kP, kS},
      {"R407C", 359.5900292L, 6621.38496L, kP, kV},
      {"R407C", 350.477576L, 4127.471051L, kP, kU},
      {"R407C", 359.1934093L, 5713.549689L, kH, kS},
      {"R404A", 344.9600042L, 5379.383888L, kP, kU},
      {"R404A", 344.4253024L, 4199.048525L, kP, kU},
      {"R22_mh", 368.4333121L, 9811.959398L, kH, kS},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Fluid) + " T=" + std::to_string(static_cast<double>(c.T)) + " pair " +
                 std::to_string(c.A) + std::to_string(c.B));
    auto f = Make(c.Fluid);
    int32_t err = 0;
    Extended val[8] = {0, c.T, c.P};
    if (std::string(c.Fluid) == "R410A" && c.T > 344.781512L) {
      // A liquid where the blend's lines cross: no state of the model.
      CallSlot(*f, slotEnthalpy, kT, c.T, kP, c.P, err);
      EXPECT_EQ(err, msgEquationHasNoState);
      continue;
    }
    for (int32_t k : {kH, kU, kS, kV, kX}) {
      val[k] = CallSlot(*f, SlotOf[k], kT, c.T, kP, c.P, err);
      ASSERT_EQ(err, 0);
    }
    ASSERT_EQ(val[kX], -100);  // each is a compressed liquid of the model
    const Extended T = CallSlot(*f, slotTemperature, c.A, val[c.A], c.B, val[c.B], err);
    ASSERT_EQ(err, 0);
    const Extended P = c.A == kP ? c.P : CallSlot(*f, slotPressure, c.A, val[c.A], c.B, val[c.B], err);
    ASSERT_EQ(err, 0);
    const Extended x = CallSlot(*f, slotQuality, c.A, val[c.A], c.B, val[c.B], err);
    ASSERT_EQ(err, 0);
    EXPECT_EQ(x, -100);
    EXPECT_LE(static_cast<double>(T), static_cast<double>(c.T) + 1e-6);
    for (int32_t k : {c.A, c.B}) {
      const Extended back = k == kP ? P : CallSlot(*f, SlotOf[k], kT, T, kP, P, err);
      ASSERT_EQ(err, 0);
      const double scale = k == kV ? std::fabs(static_cast<double>(val[k])) : 1;
      EXPECT_NEAR(static_cast<double>(back), static_cast<double>(val[k]), 1e-6 * scale) << "kind " << k;
    }
  }
}


// A dense fluid a kelvin or two above Tc by its energy and entropy. Along
// such an isentrope u falls with T before it rises again (R141b's by half
// a kJ/kg up to 1.05 Tc, then back at ten times Pc), and it begins a
// little above Tc where the isotherm's entropy has its least value: the
// search along T from Tc, which took u as rising, found nothing, and the
// pair was answered by a saturated liquid near 200 C whose entropy was not
// the given one. The expected state is the one drawn.
TEST_F(MHNearCriticalTest, DenseStatesJustAboveTcComeBackByEnergyAndEntropy) {
  // u (kJ/kg) and s (kJ/kg-K) as the forward calls gave them for states
  // drawn at T (K) and P (kPa; 0: not kept); such a state lies at the
  // isentrope's first temperature, where the last digits of u and s decide
  // whether the equation has a volume for them a hundredth of a kelvin lower.
  struct TCase {
    const char* Fluid;
    Extended u, s, T, P;
  } const cases[] = {
      {"R141b", 322.480355483449740189L, 0.923804203756256742716L, 477.3507835L, 0},
      {"R141b", 320.768336440577019941L, 0.919442176023505209942L, 479.0599301L, 5811.890038L},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Fluid) + " T=" + std::to_string(static_cast<double>(c.T)));
    auto f = Make(c.Fluid);
    int32_t err = 0;
    const Extended T = CallSlot(*f, slotTemperature, kU, c.u, kS, c.s, err);
    ASSERT_EQ(err, 0);
    const Extended P = CallSlot(*f, slotPressure, kU, c.u, kS, c.s, err);
    ASSERT_EQ(err, 0);
    EXPECT_NEAR(static_cast<double>(T), static_cast<double>(c.T), 0.01);
    if (c.P > 0) EXPECT_NEAR(static_cast<double>(P / c.P), 1, 0.01);
    // The answer gives the pair back from its own (T, v).
    const Extended v = CallSlot(*f, slotVolume, kU, c.u, kS, c.s, err);
    ASSERT_EQ(err, 0);
    EXPECT_NEAR(static_cast<double>(CallSlot(*f, slotIntEnergy, kT, T, kV, v, err)), static_cast<double>(c.u), 1e-6);
    EXPECT_NEAR(static_cast<double>(CallSlot(*f, slotEntropy, kT, T, kV, v, err)), static_cast<double>(c.s), 1e-8);
    ASSERT_EQ(err, 0);
  }
}

// States within a kelvin of Tc given back by a pair that names them. The
// vapour-pressure fits do not end at the critical pressure: ammonia's,
// R12's, R22's, R134a's, R407C's and R410A's saturation pressures just below
// Tc lie above Pc, where (P, x) was refused as above the critical point and
// the isobar searches found no dome; R13's, R14's, R114's, R141b's and
// R507A's end below Pc, and a liquid between the two pressures was answered
// by a wet state kelvins colder. The mixture's volume and entropy at a fixed
// quality take a step near Tc (the saturated vapour's volume changes from
// the equation's root to the corresponding-states estimate): a search
// closed on the step as on a root. The expected state is the one drawn,
// given by its (T, P) or (T, x); each pair's values come from the forward
// calls of that state.
TEST_F(MHNearCriticalTest, StatesBesideTcComeBackByThePairsThatNameThem) {
  struct TCase {
    const char* Fluid;
    Extended T;   // K
    int32_t Kind; // kP or kX, the state's second property
    Extended Value;
    int32_t A, B;
  } const cases[] = {
      {"R14", 227.49934903L, kP, 3738.49426930315960216L, kP, kH},
      {"R507A", 343.88819295L, kP, 3713.29891491084329336L, kP, kH},
      {"R114", 418.8683837L, kP, 3280.0671753938774966L, kP, kH},
      {"R13", 302.00875829L, kP, 3846.03979401734778731L, kP, kH},
      {"R141b", 477.3108214L, kP, 4238.51893053794808752L, kP, kH},
      {"Ammonia_mh", 405.3825436L, kX, 0.0307902402264075385208L, kP, kX},
      {"Ammonia_mh", 405.3825436L, kX, 0.0307902402264075385208L, kP, kU},
      {"Ammonia_mh", 405.3825436L, kX, 0.0307902402264075385208L, kP, kH},
      {"Ammonia_mh", 405.3825436L, kX, 0.0307902402264075385208L, kP, kS},
      {"Ammonia_mh", 405.3825436L, kX, 0.0307902402264075385208L, kP, kV},
      {"R407C", 359.43928333L, kX, 0, kP, kX},
      {"R410A", 345.18283588L, kX, 0, kP, kH},
      {"Ammonia_mh", 405.3359723L, kX, 0.7038119718L, kS, kX},
      {"R134a_mh", 374.2491349L, kX, 0.612020575L, kV, kX},
      {"R22_mh", 368.92024206L, kX, 0.5527852588L, kV, kX},
      {"R12", 385.0830188L, kX, 0.4646425948L, kV, kX},
      {"R410A", 345.21579674L, kX, 1, kV, kX},
      // A vapour 0.01 K below Tc whose u is below its saturated vapour's
      // was placed in the dome at -2.7E29 kPa, its h answered 20 kPa off.
      {"R410A", 345.26755791L, kP, 4945.477385L, kT, kU},
      {"R410A", 345.26755791L, kP, 4945.477385L, kT, kH},
      {"R410A", 345.17019225L, kP, 4932.612579L, kT, kU},
      {"R410A", 345.17019225L, kP, 4932.612579L, kT, kH},
      // By a pressure: a wet blend state the searches on the isobar missed
      // (refused, or answered above Tc), vapours beside the dew line and
      // saturated vapours whose dew temperature rounds to a hair.
      {"R410A", 345.27179985L, kX, 0.437247228L, kP, kH},
      // 0.5 % below Pc the blend's dome turns over (its bubble enthalpy
      // above its dew enthalpy), and the vapour's enthalpy along the isobar
      // jumps past the dome's: an h between them was sent to the vapour,
      // whose search closed on the jump, and was refused; the compressed
      // liquid below the bubble temperature has it.
      {"R410A", 344.8057847L, kX, 0.1312901584L, kP, kH},
      {"R407C", 359.94322895L, kX, 0.7774552318L, kP, kV},
      {"R407C", 359.94322895L, kX, 0.7774552318L, kP, kH},
      {"R12", 384.7095366L, kP, 4091.16146928731164412L, kP, kV},
      {"Ammonia_mh", 404.7678071L, kP, 11191.3889717161548178L, kP, kV},
      {"R22_mh", 368.94725182L, kX, 1, kP, kV},
      // The saturated vapour's u and h have a maximum: ammonia's also lie
      // at 185 to 190 K, below its range, where they were answered (and
      // refused as out of range).
      {"Ammonia_mh", 396.2032756L, kX, 1, kU, kX},
      {"Ammonia_mh", 395.2505956L, kX, 1, kU, kX},
      {"Ammonia_mh", 405.3869921L, kX, 0.8384452447L, kH, kX},
      // A dense R141b a few kelvin above Tc: h along its isotherm has a
      // least value, and the state lies just above it (two pressures 3 %
      // apart give it); the volume search was refused.
      {"R141b", 480.909569838L, kP, 6190.107671L, kT, kH},
      // Saturated vapours within 0.1 K of Tc by (u, s) and (h, v): the
      // two-phase iteration ends a part in 1E10 above x = 1, and the
      // searches of the vapour then answered a superheated state beside it
      // (R11's 8 parts in 1E6 off the pressure) after seconds.
      {"R11", 471.128228L, kX, 1, kU, kS},
      {"R22_mh", 369.07811396L, kX, 1, kH, kV},
      {"Ammonia_mh", 405.4156319L, kX, 1, kH, kV},
      // Vapours 0.1 to 1 K below Tc by (h, s) and (u, s), whose volume of
      // (T, P) is the corresponding-states estimate: the searches along the
      // isentrope answered a second state of the pair 0.05 to 0.2 K above
      // (or took a second to find this one).
      {"Ammonia_mh", 404.8338606L, kP, 11192.12491L, kH, kS},
      {"Ammonia_mh", 404.5021102L, kP, 11132.947L, kH, kS},
      {"Ammonia_mh", 404.0040358L, kP, 11044.01051L, kH, kS},
      {"R22_mh", 368.4895741L, kP, 4919.345728L, kU, kS},
      // A blend's vapour 0.1 K below Tc by (h, v): the isochore's
      // temperature was answered, 7 mK and 4 kPa off, giving h back 1E-5 off.
      {"R410A", 345.19923045L, kP, 4922.379668L, kH, kV},
      // And by (u, s) 0.2 K below Tc, which was refused: the search along
      // T met the isotherm's vapour on the equation's loop.
      {"R410A", 345.08663767L, kP, 4929.361038L, kU, kS},
      // A wet state 2 mK below Tc by (u, s): the two-phase iteration
      // stalled on the step of the saturated vapour's volume a quarter
      // kelvin below it, and the searches of the vapour answered a fluid
      // 20 mK above Tc that has the same u and s.
      {"R11", 471.1482297L, kX, 0.7790561711L, kU, kS},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Fluid) + " T=" + std::to_string(static_cast<double>(c.T)) + " pair " +
                 std::to_string(c.A) + std::to_string(c.B));
    auto f = Make(c.Fluid);
    int32_t err = 0;
    Extended val[8] = {};
    val[kT] = c.T;
    val[c.Kind] = c.Value;
    if (std::string(c.Fluid) == "R410A" && c.T > 344.781512L && c.Kind == kX) {
      // A wet state where the blend's lines cross: no state of the model.
      CallSlot(*f, slotPressure, kT, c.T, kX, c.Value, err);
      EXPECT_EQ(err, msgEquationHasNoState);
      continue;
    }
    if (std::string(c.Fluid) == "R410A" && c.T > 344.781512L && c.Kind == kP) {
      // There a state above the lower of the lines is a liquid: none either.
      CallSlot(*f, slotQuality, kT, c.T, kP, c.Value, err);
      if (err == msgEquationHasNoState) continue;
      ASSERT_EQ(err, 0);
    }
    for (int32_t k : {kP, kH, kU, kS, kV, kX}) {
      if (k == c.Kind) continue;
      val[k] = CallSlot(*f, SlotOf[k], kT, c.T, c.Kind, c.Value, err);
      ASSERT_EQ(err, 0);
    }
    // The inverse finds the state anew, not from the forward calls' memo.
    ForgetStates();
    const Extended T = c.A == kT ? c.T : CallSlot(*f, slotTemperature, c.A, val[c.A], c.B, val[c.B], err);
    EXPECT_EQ(err, 0);
    if (err != 0) continue;
    const Extended x = c.B == kX ? c.Value : CallSlot(*f, slotQuality, c.A, val[c.A], c.B, val[c.B], err);
    ASSERT_EQ(err, 0);
    const Extended P = c.A == kP ? val[kP] : CallSlot(*f, slotPressure, c.A, val[c.A], c.B, val[c.B], err);
    ASSERT_EQ(err, 0);
    // The answer is a state of the pair: its own forward values (from its T
    // and x when wet, else from its T and P) give the pair back.
    const bool wet = x >= 0 && x <= 1;
    for (int32_t k : {c.A, c.B}) {
      const Extended back = k == kT ? T : k == kX ? x : k == kP ? P
                          : CallSlot(*f, SlotOf[k], kT, T, wet ? kX : kP, wet ? x : P, err);
      ASSERT_EQ(err, 0);
      const double scale = k == kV || k == kP ? std::fabs(static_cast<double>(val[k])) : 1;
      EXPECT_NEAR(static_cast<double>(back), static_cast<double>(val[k]), 1e-6 * scale) << "kind " << k;
    }
    if (wet) {
      const Extended Pwet = CallSlot(*f, slotPressure, kT, T, kX, x, err);
      ASSERT_EQ(err, 0);
      EXPECT_NEAR(static_cast<double>(Pwet / P), 1, 1e-6);
    }
    // It is the state drawn; a blend's mixture lines beside Tc cross, and a
    // pressure with h or v there names two wet states.
    if (IsBlend(c.Fluid) && c.A == kP && c.B != kX) continue;
    EXPECT_NEAR(static_cast<double>(T), static_cast<double>(c.T), 1e-6 * static_cast<double>(c.T));
    EXPECT_NEAR(static_cast<double>(x), static_cast<double>(val[kX]), 1e-6);
    EXPECT_NEAR(static_cast<double>(P / val[kP]), 1, 1e-6);
  }
}

// Inputs as a caller gives them (each pair's values of a state drawn near
// Tc, to the last digit the property calls gave) and the drawn state's T
// and P: the answer gives the pair back from its own (T, P), and it is the
// state drawn. Vapours just below Tc by u and s, and a dense fluid above Tc
// by T and u, were refused: their isentropes and isotherms step where the
// vapour's volume changes between the equation's root and the estimate.
TEST_F(MHNearCriticalTest, VapoursAndDenseFluidsBesideTcByPairsWithoutPressure) {
  struct TCase {
    const char* Fluid;
    int32_t A;
    Extended VA;
    int32_t B;
    Extended VB;
    Extended T, P;  // K, kPa
    bool Twin;      // the pair names another state too (a least value of u along the line beside the state's)
  } const cases[] = {
      {"R12", kU, 176.40331523036308807L, kS, 0.570291408311269520676L, 385.1629752L, 4124.376296L, false},
      {"Ammonia_mh", kU, 1026.47861410057014908L, kS, 3.20658918646985391788L, 404.7678071L, 11191.38897L, false},
      {"R22_mh", kU, 203.230394128258731984L, kS, 0.671962240552518968821L, 369.16545594L, 4979.624553L, false},
      {"R141b", kT, 478.661601564773292772L, kU, 321.272973603622801431L, 478.6616016L, 5727.574376L, true},
      // A dense fluid 1.3 K above Tc by u and v (or s and v) was answered
      // with the two-phase formulas carried to a quality of -0.96. At this
      // volume u falls with T above Tc, and a liquid below Tc (the
      // incompressible estimate) has the pair too: either will do.
      {"R141b", kU, 321.272973603622801431L, kV, 0.00123484614546122443985L, 478.6616016L, 5727.574376L, true},
      {"R141b", kS, 0.920545812613656701761L, kV, 0.00123484614546122443985L, 478.6616016L, 5727.574376L, true},
      // Beside Tc the mixture's s (R14) and v (R11) at a fixed quality have
      // a least value; a state just above it has two temperatures a few
      // hundredths of a kelvin apart, both inside one step of the search,
      // which ended above Tc (refused 209 and 217).
      {"R14", kS, 0.605066342947207654556L, kX, 0.847446778387618837591L, 227.44360336L, 3732.640323L, true},
      {"R11", kV, 0.00180622614379843374759L, kX, 1, 471.1329642L, 4408.129441L, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Fluid) + " T=" + std::to_string(static_cast<double>(c.T)));
    auto f = Make(c.Fluid);
    int32_t err = 0;
    ForgetStates();
    const Extended T = c.A == kT ? c.VA : CallSlot(*f, slotTemperature, c.A, c.VA, c.B, c.VB, err);
    EXPECT_EQ(err, 0);
    if (err != 0) continue;
    const Extended P = CallSlot(*f, slotPressure, c.A, c.VA, c.B, c.VB, err);
    ASSERT_EQ(err, 0);
    const Extended x = c.B == kX ? c.VB : CallSlot(*f, slotQuality, c.A, c.VA, c.B, c.VB, err);
    ASSERT_EQ(err, 0);
    EXPECT_TRUE(x == -100 || x == 100 || (x >= 0 && x <= 1)) << x;
    if (!c.Twin) {
      EXPECT_NEAR(static_cast<double>(T), static_cast<double>(c.T), 1e-6 * static_cast<double>(c.T));
      EXPECT_NEAR(static_cast<double>(P / c.P), 1, 1e-6);
    }
    // The answer's own values: from its T and v where v is given (a liquid
    // estimate of a given volume is placed by T and v), else its T and P.
    const bool byV = c.B == kV, wet = x >= 0 && x <= 1;
    const int32_t other = wet ? kX : byV ? kV : kP;
    const Extended otherValue = wet ? x : byV ? c.VB : P;
    for (const auto& [k, V] : {std::pair{c.A, c.VA}, std::pair{c.B, c.VB}}) {
      if (k == kT || k == other) continue;
      const Extended back = CallSlot(*f, SlotOf[k], kT, T, other, otherValue, err);
      ASSERT_EQ(err, 0);
      const double scale = k == kV ? std::fabs(static_cast<double>(V)) : 1;
      EXPECT_NEAR(static_cast<double>(back), static_cast<double>(V), 1e-6 * scale) << "kind " << k;
    }
  }
}

// A dense R410A 0.001 K above Tc at 1.5 Pc by u and s: the incompressible
// liquid estimate of 61 C has the pair to a part in 1E5 only, and a liquid
// at its saturation pressure found along T misses u by a tenth: neither is
// taken, and the answer is a dense state of the model beside Tc that has
// the pair (as in the test below).
TEST_F(MHNearCriticalTest, AStateFoundAlongTemperatureIsTakenOnlyWhenItGivesThePairBack) {
  auto f = Make("R410A");
  int32_t err = 0;
  const Extended u = 162.008089077615392459L, s = 0.575072977588002638542L;
  ForgetStates();
  const Extended T = CallSlot(*f, slotTemperature, kU, u, kS, s, err);
  ASSERT_EQ(err, 0);
  const Extended P = CallSlot(*f, slotPressure, kU, u, kS, s, err);
  ASSERT_EQ(err, 0);
  const Extended x = CallSlot(*f, slotQuality, kU, u, kS, s, err);
  ASSERT_EQ(err, 0);
  const bool wet = x >= 0 && x <= 1;
  const Extended uBack = CallSlot(*f, slotIntEnergy, kT, T, wet ? kX : kP, wet ? x : P, err);
  ASSERT_EQ(err, 0);
  const Extended sBack = CallSlot(*f, slotEntropy, kT, T, wet ? kX : kP, wet ? x : P, err);
  ASSERT_EQ(err, 0);
  EXPECT_NEAR(static_cast<double>(uBack / u), 1, 1e-4);
  EXPECT_NEAR(static_cast<double>(sBack / s), 1, 1e-4);
}

// Dense fluids beside Tc, above Pc, by u (or h) and s: the liquid of the
// same entropy lies some kelvin colder with a u less than 0.0116 kJ/kg
// lower (within the closeness at which the saturated liquid is tried as the
// state), or the liquid line's entropy steps over s beside Tc and the liquid
// on the step's edge, compressed to the given h, was taken. That liquid was
// answered (it misses the pair by up to 6E-5) after a search along T that
// found nothing better. The drawn state (T in K, P in kPa) is the answer,
// and gives the pair back from its own T and P.
TEST_F(MHNearCriticalTest, DenseFluidsBesideTcByEnergyAndEntropyAreNotTheLiquidOfTheirEntropy) {
  struct TCase {
    const char* Fluid;
    int32_t E;  // kU or kH
    Extended e, s, T, P;
  } const cases[] = {
      {"R410A", kU, 162.158502137537997398L, 0.575532560788740241685L, 345.28937738L, 7335.055486L},
      {"R12", kU, 155.283398283898324485L, 0.509040380829853795965L, 386.7429957L, 4423.687717L},
      {"R134a_mh", kU, 190.900589383109207345L, 0.640468494742759338577L, 374.3061789L, 4600.887888L},
      {"R22_mh", kU, 180.106791851292908566L, 0.602079597008313796482L, 369.99284007L, 5284.589032L},
      {"Ammonia_mh", kU, 885.324989493468280599L, 2.8170241250943377667L, 405.9156501L, 12006.55161L},
      {"Propane_mh", kU, 397.015501626741449032L, 1.31630871352454576634L, 370.708728L, 4647.311693L},
      {"R11", kU, 233.952217615511405921L, 0.676346914914361701328L, 472.190521L, 4779.843145L},
      {"R13", kU, 81.9830702031910561814L, 0.310956293319338392253L, 306.88516279L, 5149.570742L},
      {"R14", kU, 94.2166868618823974899L, 0.505256690070781220735L, 231.49465764L, 4864.243867L},
      {"R407C", kU, 198.772882537313526713L, 0.6929329637561539208L, 360.41914793L, 4759.889177L},
      {"R507A", kU, 175.823262050398382975L, 0.609850555216019343807L, 344.13457854L, 3747.247344L},
      // Entropies inside the line's step 2 K (R12) and 0.7 K (R22) below Tc;
      // the isentrope's pressure search also closed on R22's liquid of the
      // step.
      {"R12", kH, 171.364467494553394347L, 0.535901207400706127543L, 390.1226889L, 4734.038148L},
      {"R22_mh", kH, 200.328832316306809189L, 0.638409563348867101814L, 369.19772475L, 4985.639578L},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Fluid) + " T=" + std::to_string(static_cast<double>(c.T)));
    auto f = Make(c.Fluid);
    int32_t err = 0;
    ForgetStates();
    const Extended T = CallSlot(*f, slotTemperature, c.E, c.e, kS, c.s, err);
    ASSERT_EQ(err, 0);
    const Extended P = CallSlot(*f, slotPressure, c.E, c.e, kS, c.s, err);
    ASSERT_EQ(err, 0);
    const Extended x = CallSlot(*f, slotQuality, c.E, c.e, kS, c.s, err);
    ASSERT_EQ(err, 0);
    EXPECT_EQ(x, 100);
    EXPECT_NEAR(static_cast<double>(T / c.T), 1, 1e-8);
    EXPECT_NEAR(static_cast<double>(P / c.P), 1, 1e-8);
    const Extended eBack = CallSlot(*f, SlotOf[c.E], kT, T, kP, P, err);
    ASSERT_EQ(err, 0);
    const Extended sBack = CallSlot(*f, slotEntropy, kT, T, kP, P, err);
    ASSERT_EQ(err, 0);
    EXPECT_NEAR(static_cast<double>(eBack), static_cast<double>(c.e), 1e-9 * static_cast<double>(c.e));
    EXPECT_NEAR(static_cast<double>(sBack), static_cast<double>(c.s), 1e-9 * static_cast<double>(c.s));
  }
}

// Vapours beside Tc by pressure and internal energy (each state's P and u
// as the forward calls gave them; T in K): u hardly changes with T along
// these isobars, and the search stopped on its step size at 1E-5 of T,
// missing u by up to 0.018 kJ/kg. The answer gives u back from its own T
// and P, and is the state drawn. Just above Tc, R12's and R134a's u along
// the isobar steps down (the vapour's volume changes from the equation's
// root to the corresponding-states estimate) and rises again steeply, so
// their u names a second state 0.09 and 0.06 K above the one drawn: that
// one is answered, and it too gives u back.
TEST_F(MHNearCriticalTest, VapoursBesideTcByPressureAndEnergyGiveTheEnergyBack) {
  struct TCase {
    const char* Fluid;
    Extended P, u, T;
    bool Drawn;  // the answer is the state drawn
  } const cases[] = {
      {"R12", 4122.6742414843791078L, 176.424831822137564527L, 385.1657L, false},
      {"R134a_mh", 4071.29781680455685144L, 231.589385914355116489L, 374.244537L, false},
      {"Ammonia_mh", 11044.0105062413796828L, 1027.2352302649609016L, 404.0040358L, true},
      {"R11", 4365.6966532382828583L, 261.565948165732042457L, 470.454874L, true},
      {"R14", 3738.01729224820538233L, 115.264666962487242488L, 227.49740667L, true},
      {"R22_mh", 4969.78451574566116822L, 211.264223531529325428L, 369.09579294L, true},
      {"R404A", 3731.45611487494237557L, 198.674030193536803365L, 345.29398505L, true},
      {"R507A", 3712.03376159700279646L, 192.976400988010109133L, 343.88711922L, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Fluid);
    auto f = Make(c.Fluid);
    int32_t err = 0;
    ForgetStates();
    const Extended T = CallSlot(*f, slotTemperature, kP, c.P, kU, c.u, err);
    ASSERT_EQ(err, 0);
    ForgetStates();
    const Extended u = CallSlot(*f, slotIntEnergy, kT, T, kP, c.P, err);
    ASSERT_EQ(err, 0);
    EXPECT_NEAR(static_cast<double>(u), static_cast<double>(c.u), 1e-9 * static_cast<double>(c.u));
    if (c.Drawn) EXPECT_NEAR(static_cast<double>(T), static_cast<double>(c.T), 1e-7 * static_cast<double>(c.T));
  }
}

}  // namespace
}  // namespace kov
