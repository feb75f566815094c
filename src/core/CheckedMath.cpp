#include "core/CheckedMath.h"

#include <cmath>
#include <cstdlib>

#include "core/CoreHooks.h"
#include "core/Numbers.h"
#include "core/Problems.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"

namespace kov {

Extended PowerOf(Extended Base, Extended Exponent) {
  if (!(Base > 0)) return 0;
  return std::exp(Exponent * std::log(Base));
}

Extended LnChecked(Extended X) {
  if (X > 0) return std::log(X);
  Run.ErrorCode = msgLogOfNonPositive;
  return 1;
}

Extended ExpChecked(Extended X) {
  if (X > 10000) {
    // The parameter is written with 4 significant digits whatever the
    // automatic format's current digit count is.
    const int32_t saved = Settings.AutoFormatDigits;
    Settings.AutoFormatDigits = 4;
    SetMessageParam(1, FormatNumber(X, MakeFormat(fkAutomatic, 4)));
    Settings.AutoFormatDigits = saved;
    Run.ErrorCode = msgExpTooLarge;
    return 1;
  }
  if (X < -10000) return 0;
  return std::exp(X);
}

Extended SqrtChecked(Extended X) {
  if (X >= 0) return std::sqrt(X);
  Run.ErrorCode = msgSqrtOfNegative;
  return 1;
}

Extended ExpOf(Extended X) { return std::exp(X); }

Extended IntegerPower(int N, Extended X) {
  if (N == 0) return 1;
  const long long n = N;
  const long long count = n < 0 ? -n : n;
  Extended r = 1;
  if (count <= 1000) {
    // Repeated multiplications or divisions, as the callers' results expect.
    if (n > 0)
      for (long long i = 0; i < count; ++i) r *= X;
    else
      for (long long i = 0; i < count; ++i) r /= X;
    return r;
  }
  // Very large powers: by squaring, so that the time stays bounded.
  Extended base = X;
  for (long long k = count; k > 0; k >>= 1) {
    if (k & 1) r *= base;
    base *= base;
  }
  return n > 0 ? r : 1 / r;
}

Extended Log10Of(Extended X) { return std::log(X) / 2.3025851L; }

Extended MinOf(Extended A, Extended B) { return A < B ? A : B; }
Extended MaxOf(Extended A, Extended B) { return A > B ? A : B; }
int SignOf(int N) { return N < 0 ? -1 : 1; }
int SignInt(Extended X) { return X >= 0 ? 1 : -1; }
Extended SignExt(Extended X) { return X >= 0 ? 1.0L : -1.0L; }
Extended IntToExt(int N) { return static_cast<Extended>(N); }

Extended RoundValue(Extended X) {
  if (std::isnan(X) || std::isinf(X)) return X;
  const Extended whole = std::trunc(X);
  const Extended frac = X - whole;
  Extended r;
  if (X > 0)
    r = frac >= 0.5L ? std::nearbyint(X) : whole;  // nearbyint: ties to even
  else
    r = frac >= -0.5L ? -std::trunc(std::fabs(X)) : -std::nearbyint(std::fabs(X));
  return r + 0.0L;  // no negative zero
}

void CartesianToPolar(Extended& Magnitude, Extended& Angle, Extended X, Extended Y) {
  Magnitude = std::hypot(X, Y);
  Angle = std::atan2(Y, X);
  if (Angle + Pi < 1E-7L) Angle = std::fabs(Angle);
}

void PolarToCartesian(Extended& X, Extended& Y, Extended Magnitude, Extended Angle) {
  X = Magnitude * std::cos(Angle);
  Y = Magnitude * std::sin(Angle);
}

void SwapInt(int32_t& A, int32_t& B) {
  int32_t t = A;
  A = B;
  B = t;
}

void SwapSmallInt(int16_t& A, int16_t& B) {
  int16_t t = A;
  A = B;
  B = t;
}

bool CheckValidNumber(Extended& /*X*/) { return true; }

bool IsAltDown() { return CoreHooks().ModifierKeyState && CoreHooks().ModifierKeyState(0); }
bool IsCtrlDown() { return CoreHooks().ModifierKeyState && CoreHooks().ModifierKeyState(1); }
bool IsShiftDown() { return CoreHooks().ModifierKeyState && CoreHooks().ModifierKeyState(2); }

void CheckStopRequested() {
  if (!Run.StopRequested) return;
  Run.ErrorCode = msgCancelledByUser;
  if (Workspace.CurrentProblem) Workspace.CurrentProblem->Model.ProblemEquation = nullptr;
}

void CheckUserBreak() {
  // A stop already asked for (the compiling notice's Abort, the progress
  // window's stop button) ends every evaluation at once, not a poll later:
  // the searches that retry a failed evaluation would otherwise run each
  // retry up to the next poll.
  if (Run.StopRequested) {
    CheckStopRequested();
    return;
  }
  TUserInterface& ui = UI();
  const int64_t now = ui.TickCount();
  if (std::llabs(now - static_cast<int64_t>(Run.LastBreakCheck)) < 250) return;
  // The window layer reports Esc and the progress window's stop button (and
  // keeps its windows alive meanwhile); headless nothing is pending.
  if (ui.PollUserBreak()) Run.StopRequested = true;
  CheckStopRequested();
  Run.LastBreakCheck = ui.TickCount();
}

void SecantStep(int Iter, Extended& X, Extended& F, Extended& XPrev, Extended& FPrev,
                Extended& XPos, Extended& FPos, Extended& XNeg, Extended& FNeg, bool& Bisecting) {
  Extended xNew = X;
  CheckUserBreak();
  bool reset = Iter == 1;
  if (Iter == 1) Bisecting = false;
  if (Bisecting && ((F > 0 && F > FPos) || (F <= 0 && F < FNeg))) reset = true;
  if (reset) {
    FPos = 0;
    FNeg = 0;
  }
  if (F < 0) {
    XNeg = X;
    FNeg = F;
  } else {
    XPos = X;
    FPos = F;
  }
  Extended t;
  if (X != XPrev && F != FPrev) {
    xNew = X - F / ((F - FPrev) / (X - XPrev));
    t = FPos > 0 && FNeg != 0 ? (XPos - xNew) / (XPos - XNeg) : 0.5L;
    Bisecting = false;
  } else {
    t = -1;
  }
  if (t < 0 || t > 1 || std::isnan(t) || std::isnan(xNew)) {
    Bisecting = true;
    xNew = FPos != 0 && FNeg != 0 ? (XPos + XNeg) / 2 : X;
    if (std::fabs(xNew) > InfinityValue) xNew = X;
    // The bracket end with the smaller residual becomes the previous point;
    // an end that does not exist (residual 0) is never taken.
    if (FPos != 0 && FPos < std::fabs(FNeg)) {
      X = XPos;
      F = FPos;
    } else if (FNeg != 0) {
      X = XNeg;
      F = FNeg;
    }
  }
  XPrev = X;
  FPrev = F;
  X = xNew;
}

}  // namespace kov
