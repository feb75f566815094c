// Message parameters that quote what the user wrote (a statement of a macro).
#pragma once

#include <string>

namespace kov {

// Marks a parameter that is shown as it stands: a "%%" in it is the user's
// text, not a placeholder of the message, and stays.
constexpr char LiteralParamMark = '\x02';

// Sets parameter N (1..4) to Text, cut to the 120 characters a parameter
// holds, marked to be shown as it stands.
void SetLiteralMessageParam(int n, const std::string& text);

}  // namespace kov
