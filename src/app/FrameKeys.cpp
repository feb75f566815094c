/*
 * Chooses by a plain switch, without side effects, what the frame does with a key; an open dialog
 * or active calculator is tested first and so wins over a running calculation.
 */
#include "app/FrameKeys.h"

namespace kov {

TFrameKeyAction FrameKeyAction(TFrameKey key, const TFrameKeySituation& s) {
  if (s.DialogActive || s.CalculatorActive) return TFrameKeyAction::None;
  switch (key) {
    case TFrameKey::Escape:
      return s.Calculating || s.AnimationRunning ? TFrameKeyAction::StopCalculation
                                                 : TFrameKeyAction::None;
    case TFrameKey::KeypadDecimal:
      return s.DecimalSeparator != '.' ? TFrameKeyAction::TypeDecimalComma : TFrameKeyAction::None;
    case TFrameKey::Other:
      break;
  }
  return TFrameKeyAction::None;
}

}  // namespace kov
