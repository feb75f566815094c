#pragma once
// What a list or a message shows of a statement the compiler has stored.

#include <string>

namespace kov {

// A statement's text as the compiler keeps it, with the blanks it masked
// (character 183 inside square brackets and inside the parentheses of
// CONVERT, so that they stay one token) written as blanks again, as the user
// typed them. A 183 anywhere else is the user's own and stays.
std::string WithMaskedBlanksRestored(std::string text);

}  // namespace kov
