// A round trip of an input pair for the property-inversion tests: the
// pair's values are those the forward functions gave a state; the pair is
// asked back in a clean call (no state or saturated density remembered)
// and the answer is judged on its own forward values: they give the pair
// back (on the scale the sweep reads it on), and its temperature is the
// state's to the case's tolerance.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "FluidCalls.h"
#include "UnitFixtures.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "properties/Fluid.h"
#include "properties/HelmholtzFluid.h"

namespace kov {

class InversePairRoundTrip : public FluidCallTest {
 protected:
  // Where the value turns over at the end of an equation's own saturation
  // line (its critical point, a little below Tc), a root just below that
  // end gives the pair back of a state past it as well (a search takes the
  // lowest root): whether such an answer stands for the state's
  // temperature.
  bool LineEndRootsToo = false;

  struct TCase {
    const char* Fluid;
    Extended T;                // K, the state's (to ten digits)
    int32_t A, B;              // the pair asked back
    double TTol;               // relative, on the temperature
    Extended ValueA, ValueB;   // the pair's values of the state
  };

  // A slot of a fresh solve: nothing remembered from the call before.
  Extended Fresh(TFluid& F, int Slot, int32_t K1, Extended V1, int32_t K2, Extended V2, int32_t& Err) {
    if (auto* hf = dynamic_cast<THelmholtzFluid*>(&F)) hf->ForgetMemos();
    Program.LastFluidState[10] = -1;
    return CallSlot(F, Slot, K1, V1, K2, V2, Err);
  }

  // T, P, h, u, s, v, x of the state at (T, Kind = Value), by kind.
  void Forward(TFluid& F, Extended T, int32_t Kind, Extended Value, Extended (&Out)[8]) {
    Out[kT] = T;
    Out[Kind] = Value;
    for (int32_t k : {kP, kH, kU, kS, kV, kX}) {
      if (k == Kind) continue;
      int32_t err = 0;
      Out[k] = Fresh(F, SlotOf[k], kT, T, Kind, Value, err);
      ASSERT_EQ(err, 0) << "forward " << k;
    }
  }

  // The miss of a value on the scale the sweep reads it on: P and v by
  // their own size, h and u by at least 10 kJ/kg, s by at least 1 kJ/kg-K.
  static double Miss(int32_t Kind, Extended Got, Extended Want) {
    Extended scale = std::fabs(Want);
    if (Kind == kH || Kind == kU) scale = std::max<Extended>(scale, 10);
    if (Kind == kS) scale = std::max<Extended>(scale, 1);
    if (Kind == kX) scale = 1;
    return static_cast<double>(std::fabs(Got - Want) / scale);
  }

  void Check(const TCase& c) {
    SCOPED_TRACE(std::string(c.Fluid) + " T=" + std::to_string(static_cast<double>(c.T)) + " pair " +
                 std::to_string(c.A) + std::to_string(c.B));
    auto f = Make(c.Fluid);
    ASSERT_TRUE(f);
    Extended state[8] = {};
    state[c.A] = c.ValueA;
    state[c.B] = c.ValueB;
    int32_t err = 0;
    Extended answer[8] = {};
    answer[c.A] = state[c.A];
    answer[c.B] = state[c.B];
    for (int32_t k : {kT, kP, kX}) {
      if (k == c.A || k == c.B) continue;
      // The first call solves; the later ones read the state it left, as
      // the calls of one equations text do.
      if (k == kT) answer[k] = Fresh(*f, SlotOf[k], c.A, state[c.A], c.B, state[c.B], err);
      else answer[k] = CallSlot(*f, SlotOf[k], c.A, state[c.A], c.B, state[c.B], err);
      ASSERT_EQ(err, 0) << "inverse " << k;
    }
    auto* hf = dynamic_cast<THelmholtzFluid*>(f.get());
    const Extended end = hf ? hf->Data->DistinctPhasesTop[hf->OwnTerms ? 1 : 0] : Extended(-1);
    const bool atLineEnd = LineEndRootsToo && end > 0 && c.T > end && answer[kT] < end &&
                           std::fabs(static_cast<double>(answer[kT] / end) - 1) < 1e-6;
    if (!atLineEnd) {
      EXPECT_NEAR(static_cast<double>(answer[kT] / c.T), 1, c.TTol);
    }
    // The answer's own values: from its (T, x) when it is wet, else from
    // its (T, P).
    Extended back[8] = {};
    const bool wet = answer[kX] >= 0 && answer[kX] <= 1;
    Forward(*f, answer[kT], wet ? kX : kP, wet ? answer[kX] : answer[kP], back);
    if (HasFatalFailure()) return;
    EXPECT_LT(Miss(c.A, back[c.A], state[c.A]), 1e-6) << "first input";
    EXPECT_LT(Miss(c.B, back[c.B], state[c.B]), 1e-6) << "second input";
  }
};

}  // namespace kov
