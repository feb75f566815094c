// The rules by which a number is rounded to a whole one, one function per
// rule, so that which way a half goes is decided here and nowhere else.
// The templates keep the precision of their argument: a double is rounded
// as a double, an Extended as an Extended.
//
// The built-in ROUND function has a rule of its own (RoundValue,
// core/CheckedMath.h).
#pragma once

#include <cmath>
#include <cstdint>

namespace kov {

// ---- Halves to the even neighbour: 2.5 -> 2, 3.5 -> 4, -2.5 -> -2 ----------
// The rule of the run time (stack entries used as indexes, selectors and
// string numbers), of drawing coordinates and of plot labels. It uses the
// floating-point unit's rounding mode, which the program never changes from
// to-nearest.

template <class T>
T RoundHalfEven(T x) {
  return std::nearbyint(x);
}

// As an int; X must lie within int's range. (llrint: a plain conversion
// instruction, where nearbyint saves and restores the floating-point state,
// which a curve of 100,000 points notices.)
template <class T>
int RoundHalfEvenToInt(T x) {
  return static_cast<int>(std::llrint(x));
}

// As a long long; X must lie within its range.
template <class T>
long long RoundHalfEvenToLong(T x) {
  return std::llrint(x);
}

// As an integer of type I within -Limit..Limit: beyond them, the limit of
// X's sign; not a number, -Limit.
template <class I, class T>
I RoundHalfEvenWithin(T x, I limit) {
  if (!(std::fabs(x) < static_cast<T>(limit))) return x > 0 ? limit : -limit;
  return static_cast<I>(std::llrint(x));
}

// A run-time stack entry used as an index, a selector or a string number:
// beyond the 32-bit range, its nearer end.
template <class T>
int32_t RoundStackEntry(T x) {
  return RoundHalfEvenWithin<int32_t>(x, 2147483647);
}

// ---- Halves away from zero: 2.5 -> 3, -2.5 -> -3 ----------------------------
// The rule of the tab stops (of the $TABSTOPS directive and the Preferences
// dialog alike), of the counts and numbers read from stored reals, and of
// the routine-call words.

template <class T>
T RoundHalfAway(T x) {
  return std::round(x);
}

// As a long long; X must lie within its range.
template <class T>
long long RoundHalfAwayToLong(T x) {
  return std::llround(x);
}

// As an int; X must lie within int's range.
template <class T>
int RoundHalfAwayToInt(T x) {
  return static_cast<int>(std::llround(x));
}

// ---- Halves up: 2.5 -> 3, -2.5 -> -2 ------------------------------------------

template <class T>
T RoundHalfUp(T x) {
  return std::floor(x + static_cast<T>(0.5));
}

}  // namespace kov
