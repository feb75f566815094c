// Numbers written for texts that are read alike under every decimal separator.
#pragma once

#include <string>

namespace kov {

// A number typed or shown under the program's separator, written for a text
// that is read alike under every separator (a recorded macro line): trimmed,
// the decimal point ".", no grouping characters. A text that is no number (a
// variable's name, INF, an empty field) is returned as it stands.
std::string PointNumberText(const std::string& S);
// A value written in full for such a text, not rounded to a display format:
// fifteen significant digits with the decimal point, "INF" and "-INF" for the
// unbounded values.
std::string PointValueText(long double X);
// A variable's name for such a text: the indices of an array element
// separated by "," as under the decimal point ("A[1;2]" of a decimal comma
// becomes "A[1,2]"), since a ";" would end the statement there.
std::string PointNameText(const std::string& Name);

}  // namespace kov
