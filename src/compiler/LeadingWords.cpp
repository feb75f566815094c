/*
 * Scans a statement's first characters in place, keeping no state between calls.
 */
#include "compiler/LeadingWords.h"

namespace kov {

bool LeadsWithWord(const std::string& S, const char* Word) {
  size_t a = 0;
  while (a < S.size() && (S[a] == ' ' || S[a] == '\t')) ++a;
  for (; *Word; ++Word, ++a) {
    if (a >= S.size()) return false;
    char c = S[a];
    // Only S is folded, so a lower-case letter in Word can never match.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != *Word) return false;
  }
  // For END, "end{x" passes here but "ENDING" fails at its "I".
  return a == S.size() || S[a] == ' ' || S[a] == '\t' || S[a] == '(' || S[a] == '{';
}

bool IsBlankText(const std::string& S) { return S.find_first_not_of(" \t") == std::string::npos; }

}  // namespace kov
