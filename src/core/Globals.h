// Program-wide state shared by every unit: the error state, the special values,
// the run flags. Each unit that owns more state declares it in its own header.
#pragma once

#include <cstdint>
#include <string>

#include "core/MessageNumbers.h"

namespace kov {

// All computed quantities are 80-bit extended reals.
using Extended = long double;

// Special values, exactly as they are stored in documents and tables.
constexpr Extended BlankValue = 9.99E3998L;       // empty or unset
constexpr Extended InfinityValue = 1.0E3999L;     // "INF", shown as "infinity"
constexpr Extended NotDefinedValue = -9.99999E-997L;  // shown as "not defined"
constexpr Extended UnsetMark = -9999.0L;          // unset value or guess of a variable
constexpr Extended FailedOutput = -999.0L;        // outputs of a failed property or outside call

// Pi and the degree, to the full precision of the extended reals.
constexpr Extended Pi = 3.141592653589793238462643383279502884L;
constexpr Extended RadiansPerDegree = Pi / 180;
// The decimal pi that the name PI, the degree and radian marks of constants and
// ANGLEDEG have always computed with: documents give the same digits here as
// where they were first solved.
constexpr Extended DecimalPi = 3.14159265359L;

constexpr int MaxNameLength = 30;      // variable, function and unit names
constexpr int MaxParamLength = 120;    // message parameters
constexpr int MaxFileNameLength = 255;

// Sets one message parameter, cut to the 120 characters a parameter holds.
void SetMessageParam(int n, const std::string& text);

}  // namespace kov
