#include "core/StatementText.h"

#include <cctype>

namespace kov {

namespace {

constexpr char MaskedBlank = '\xB7';

bool NameChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '_' || c == '$' || c == '#' || c == '.' || u >= 128;
}

// The word CONVERT (any case, not part of a longer name) ends just before At,
// blanks between them allowed.
bool ConvertBefore(const std::string& s, size_t at) {
  while (at > 0 && s[at - 1] == ' ') --at;
  if (at < 7) return false;
  static const char word[] = "CONVERT";
  for (size_t k = 0; k < 7; ++k)
    if (std::toupper(static_cast<unsigned char>(s[at - 7 + k])) != word[k]) return false;
  return at == 7 || !NameChar(s[at - 8]);
}

}  // namespace

std::string WithMaskedBlanksRestored(std::string text) {
  if (text.find(MaskedBlank) == std::string::npos) return text;
  int brackets = 0;
  int convertDepth = 0;  // parentheses open since CONVERT(, 0 outside one
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '[') {
      ++brackets;
    } else if (c == ']') {
      if (brackets > 0) --brackets;
    } else if (c == '(') {
      if (convertDepth > 0) ++convertDepth;
      else if (ConvertBefore(text, i)) convertDepth = 1;
    } else if (c == ')') {
      if (convertDepth > 0) --convertDepth;
    } else if (c == MaskedBlank && (brackets > 0 || convertDepth > 0)) {
      text[i] = ' ';
    }
  }
  return text;
}

}  // namespace kov
