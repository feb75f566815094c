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

constexpr int MaxNameLength = 30;      // variable, function and unit names
constexpr int MaxParamLength = 120;    // message parameters
constexpr int MaxFileNameLength = 255;

// The pending error: 0 none, > 0 a message number, < 0 a warning, 58 cancelled,
// 100 the finished text stands in ErrorText.
extern int32_t ErrorCode;
// MessageParams[1..4] replace "%%1".."%%4" in the next message; entry 0 is unused.
extern std::string MessageParams[5];
extern std::string ErrorText;
extern int32_t PendingHelpContext;

// Run flags.
extern bool Calculating;        // a calculation runs
extern bool StopRequested;      // the user asked to stop
extern bool SolutionAvailable;
extern bool BatchMode;          // no user: messages go to the run log only
extern bool MacroPlaying;       // messages go to the run log and are shown too
extern bool DistributableMode;

// Separator of function arguments and list items: ',' normally, ';' with a
// decimal comma (set at start-up with the other character sets).
inline char ListSeparator = ',';

// Folder of the program's data files ("KOV.DFT", messages, units, ...), with a
// trailing '/'. Set at start-up; defaults to the source tree's data folder.
extern std::string ProgramDir;

// Sets one message parameter, cut to the 120 characters a parameter holds.
void SetMessageParam(int n, const std::string& text);

}  // namespace kov
