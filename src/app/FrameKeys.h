// Keys the main frame looks at before any window sees them: Esc stops a
// running calculation, and the keypad's decimal key types the locale's
// decimal separator.
#pragma once

namespace kov {

enum class TFrameKey { Other, Escape, KeypadDecimal };

enum class TFrameKeyAction {
  None,               // the key goes on as it is
  StopCalculation,    // error 58 and the stop request; the key is used up
  TypeDecimalComma    // the key types "," instead of "."
};

struct TFrameKeySituation {
  // A modal dialog of the program is open, or the calculator is active:
  // their keys are their own.
  bool DialogActive = false;
  bool CalculatorActive = false;
  bool Calculating = false;
  bool AnimationRunning = false;
  char DecimalSeparator = '.';
};

TFrameKeyAction FrameKeyAction(TFrameKey key, const TFrameKeySituation& s);

}  // namespace kov
