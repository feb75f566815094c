// The one way a time in seconds is written for the user: the compilation
// time, the calculation time and the time a calculation has run so far.
#pragma once

#include <string>

namespace kov {

// Tenths of a second as "<seconds><separator><tenth> sec": 123 gives
// "12.3 sec". Under a second the seconds are left out with a decimal point
// (5 gives ".5 sec") but written with a decimal comma ("0,5 sec"), where a
// bare ",5" would read as a list separator before a 5. A negative count
// (a tick counter that went back) is 0.
std::string TenthsOfSecondText(long long tenths, char decimalSeparator);

}  // namespace kov
