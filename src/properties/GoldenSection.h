// Golden-section narrowing of an interval, shared by the property searches
// that look for the turn of a function between two points of a scan (where
// a residual touches zero, or crosses it twice within one step).
#ifndef KOV_PROPERTIES_GOLDENSECTION_H
#define KOV_PROPERTIES_GOLDENSECTION_H

#include "core/Globals.h"

namespace kov {

// The interval [A, B] with its inner points C = B - K (B - A) and
// D = A + K (B - A) and the function's values FC and FD there (C first).
// Each Narrow keeps the side of the inner point the caller prefers and
// evaluates the one new inner point, so a step costs one evaluation. When
// and toward what to narrow (least, greatest, a value with a flag) is the
// caller's; K is its ratio (the golden 0.618...).
template <class TValue>
struct TGoldenSection {
  Extended A, B, K, C, D;
  TValue FC, FD;

  template <class TFun>
  TGoldenSection(Extended Lo, Extended Hi, Extended Ratio, TFun&& F)
      : A(Lo), B(Hi), K(Ratio), C(Hi - Ratio * (Hi - Lo)), D(Lo + Ratio * (Hi - Lo)), FC(F(C)), FD(F(D)) {}

  // Narrows to [A, D] around C when KeepC, else to [C, B] around D.
  template <class TFun>
  void Narrow(bool KeepC, TFun&& F) {
    if (KeepC) {
      B = D;
      D = C;
      FD = FC;
      C = B - K * (B - A);
      FC = F(C);
    } else {
      A = C;
      C = D;
      FC = FD;
      D = A + K * (B - A);
      FD = F(D);
    }
  }
};

}  // namespace kov

#endif
