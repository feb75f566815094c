// Regula falsi in its Illinois form for a root bracketed by [Lo, Hi]: the
// end that stays twice in a row has its value halved, so that the bracket
// shrinks from both sides.
#pragma once

#include <cmath>

#include "core/Globals.h"

namespace kov {

// Narrows [Lo, Hi] (F(Lo) = FLo and F(Hi) = FHi of opposite signs) for up
// to Steps evaluations, until Done(F at the new point, Lo, Hi) or an
// evaluation returns false from Ok(). Returns the last point tried.
template <class TFun, class TDone, class TOk>
Extended IllinoisRoot(TFun F, Extended& Lo, Extended& FLo, Extended& Hi, Extended& FHi, int Steps, TDone Done,
                      TOk Ok) {
  int side = 0;
  Extended x = Lo;
  for (int n = 0; n < Steps; ++n) {
    x = Lo - FLo * (Hi - Lo) / (FHi - FLo);
    const Extended fx = F(x);
    if (!Ok()) break;
    if ((fx < 0) == (FLo < 0)) {
      Lo = x;
      FLo = fx;
      if (side == 1) FHi /= 2;
      side = 1;
    } else {
      Hi = x;
      FHi = fx;
      if (side == -1) FLo /= 2;
      side = -1;
    }
    if (Done(fx, Lo, Hi)) break;
  }
  return x;
}

}  // namespace kov
