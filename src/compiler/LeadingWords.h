// Cheap tests of how a statement begins, made on the statement as written:
// every statement is offered to each kind of header and directive in turn,
// and most are none of them.
#pragma once

#include <string>

namespace kov {

// Whether S, past its leading blanks and tabs, starts with the upper-case
// Word in any case, followed by the end, a blank, a tab, "(" or "{": what a
// test of the upper-case trimmed text would say, without making it.
bool LeadsWithWord(const std::string& S, const char* Word);
// Whether S is empty or holds only blanks and tabs.
bool IsBlankText(const std::string& S);

}  // namespace kov
