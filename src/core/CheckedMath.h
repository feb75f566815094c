// Mathematical helpers on extended reals shared by the evaluator, the property
// routines, curve fitting and the solver. The ones that can fail never raise:
// they set ErrorCode to the catalogue message of the failure and return a
// harmless value. Also the bracketed secant step of the one-dimensional
// inversions and the poll for a user break that long loops call.
#pragma once

#include <cstdint>

#include "core/Globals.h"

namespace kov {

// exp(Exponent * ln Base) for Base > 0; 0 for Base <= 0 (no error).
Extended PowerOf(Extended Base, Extended Exponent);
// ln X for X > 0; otherwise ErrorCode 6 and 1.
Extended LnChecked(Extended X);
// e^X for -10000 <= X <= 10000; 0 below; above: ErrorCode 323 with
// MessageParams[1] = X (automatic format, 4 digits) and 1.
Extended ExpChecked(Extended X);
// sqrt X for X >= 0; otherwise ErrorCode 8 and 1.
Extended SqrtChecked(Extended X);
// e^X without checks.
Extended ExpOf(Extended X);
// X^N by repeated multiplication (N > 0) or division (N < 0); 1 for N = 0.
Extended IntegerPower(int N, Extended X);
// ln X / 2.3025851 (the system's constant), no check.
Extended Log10Of(Extended X);
// The smaller / the larger of A and B (B when equal).
Extended MinOf(Extended A, Extended B);
Extended MaxOf(Extended A, Extended B);
// -1 for N < 0, else 1 (also for 0).
int SignOf(int N);
// 1 for X >= 0, else -1.
int SignInt(Extended X);
// 1.0 for X >= 0, else -1.0.
Extended SignExt(Extended X);
Extended IntToExt(int N);
// The rounding of the built-in ROUND function (ties to even for X > 0; a
// negative half rounds toward zero: -2.5 gives -2).
Extended RoundValue(Extended X);
// Magnitude and angle (radians) of X + iY; -pi comes back as +pi.
void CartesianToPolar(Extended& Magnitude, Extended& Angle, Extended X, Extended Y);
void PolarToCartesian(Extended& X, Extended& Y, Extended Magnitude, Extended Angle);
void SwapInt(int32_t& A, int32_t& B);
void SwapSmallInt(int16_t& A, int16_t& B);
// Always true (kept for its callers).
bool CheckValidNumber(Extended& X);

// Modifier keys held right now, as the window layer reports them.
bool IsAltDown();
bool IsCtrlDown();
bool IsShiftDown();
// (From CoreHooks().ModifierKeyState; headless, no key is down.)

// Polls for a user break (Esc or the progress window's stop button, through
// UI().PollUserBreak()) at most every 250 ms, then CheckStopRequested.
void CheckUserBreak();
// StopRequested becomes ErrorCode 58, and CurrentProblem's current equation
// is cleared so that no equation is blamed.
void CheckStopRequested();

// One step of the bracketed secant search: the caller evaluates F at X, calls
// the step, which replaces X by the next point. The state (previous point,
// newest points with non-negative and negative residual, Bisecting) lives in
// the caller; FPos/FNeg of 0 mark "no such point".
void SecantStep(int Iter, Extended& X, Extended& F, Extended& XPrev, Extended& FPrev,
                Extended& XPos, Extended& FPos, Extended& XNeg, Extended& FNeg, bool& Bisecting);

}  // namespace kov
