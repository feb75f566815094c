#include "core/NameDisplay.h"

#include <cctype>
#include <cstring>

#include "core/ProgramState.h"
#include "core/Settings.h"
#include "core/TextUtil.h"

namespace kov {

namespace {

// Greek letters by the position of a Latin letter in the alphabet (A = 1):
// the Symbol font draws the Greek letter at that Latin letter.
struct TGreekEntry {
  const char* Name;  // upper case; nullptr: no Greek letter
  bool Capital;      // the letter has a capital form of its own
};

constexpr TGreekEntry GreekLetters[28] = {
    {nullptr, false},                                                    // 0 unused
    {"ALPHA", false},  {"BETA", false},    {"CHI", false},   {"DELTA", true},
    {"EPSILON", false}, {"PHI", true},     {"GAMMA", true},  {"ETA", false},
    {"IOTA", false},   {"JTHETA", true},   {"KAPPA", false}, {"LAMBDA", true},
    {"MU", false},     {"NU", false},      {nullptr, false}, {nullptr, false},
    {"THETA", true},   {"RHO", false},     {"SIGMA", true},  {"TAU", false},
    {"UPSILON", false}, {nullptr, false},  {"OMEGA", true},  {"XI", true},
    {"PSI", true},     {"ZETA", false},    {nullptr, false}};

// Characters that end a suffix marker: the translator's token delimiters
// (both list separators, so that the markup does not depend on the locale).
bool IsTokenDelimiter(char c) {
  static const char set[] = " =+-*/^(){},;:[]\xC0\r\"";
  return c != '\0' && std::strchr(set, c) != nullptr;
}

bool StartsWithNoCase(const std::string& s, const char* prefix) {
  size_t n = std::strlen(prefix);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (UpCase1252(s[i]) != prefix[i]) return false;
  return true;
}

// Marker at the start of Suffix that stands alone (the whole suffix, or
// followed by a token delimiter or "_").
bool MarkerAtStart(const std::string& suffix, const char* marker) {
  if (!StartsWithNoCase(suffix, marker)) return false;
  size_t n = std::strlen(marker);
  return suffix.size() == n || suffix[n] == '_' || IsTokenDelimiter(suffix[n]);
}

void RewriteSuffix(std::string& suffix) {
  // "_INFINITY" anywhere becomes the infinity sign as a subscript.
  std::string upper = UpperCase1252(suffix);
  size_t at = upper.find("_INFINITY");
  if (at != std::string::npos) suffix.replace(at, 9, std::string("_") + SymbolInfinityChar);

  static const struct {
    const char* Marker;
    const char* Shown;
  } markers[] = {{"_DOT", "\\."},  {"|STAR", "*"}, {"_DDOT", "\\:"},
                 {"|PLUS", "|+"},  {"_BAR", "\\_"}, {"_HAT", "\\^"}};
  for (const auto& m : markers) {
    if (MarkerAtStart(suffix, m.Marker)) {
      suffix.replace(0, std::strlen(m.Marker), m.Shown);
      break;
    }
  }
  if (MarkerAtStart(suffix, "|MINUS")) suffix.replace(0, 6, "|-");
}

// Index of the Greek letter that Base (trimmed, upper case) spells, 0 when none.
int GreekIndexOf(const std::string& upperBase) {
  if (upperBase.empty()) return 0;
  int index = 0;
  if (upperBase == "ETA") index = 8;
  else if (upperBase == "OMEGA") index = 23;
  else if (upperBase == "PHI") index = 6;
  else if (upperBase == "PSI") index = 25;
  else if (upperBase == "THETA") index = 17;
  else if (upperBase[0] >= 'A' && upperBase[0] <= 'Z') index = upperBase[0] - 'A' + 1;
  if (index == 0 || GreekLetters[index].Name == nullptr) return 0;
  return upperBase == GreekLetters[index].Name ? index : 0;
}

void CutTo(std::string& s, int maxLen) {
  if (maxLen >= 0 && static_cast<int>(s.size()) > maxLen) s.resize(static_cast<size_t>(maxLen));
}

}  // namespace

char GreekDisplayLetter(const std::string& word) {
  const int index = GreekIndexOf(UpperCase1252(word));
  if (index == 0) return 0;
  // The capital only for a letter that has one, and only when the name was
  // typed in capitals: Omega is the small omega, OMEGA the capital.
  const bool capital = GreekLetters[index].Capital && word == GreekLetters[index].Name;
  return static_cast<char>((capital ? 'A' : 'a') + index - 1);
}

void MakeDisplayName(std::string& name, int maxLen, bool& isSymbol) {
  isSymbol = false;
  if (Settings.Preferences.Subscripts == 0) return;

  std::string base;
  std::string suffix;
  size_t underscore = name.find('_');
  if (StartsWithNoCase(name, "DELTA") && underscore != 5) {
    // DELTAT: the letter, then "_@" and the rest.
    suffix = "_@" + name.substr(5);
    base = name.substr(0, 5);
  } else {
    size_t sep = name.find_first_of("_|");
    if (sep == std::string::npos) {
      base = name;
    } else {
      suffix = name.substr(sep);
      base = name.substr(0, sep);
      CutTo(base, maxLen);
    }
  }
  RewriteSuffix(suffix);

  std::string trimmed = TrimText(base);
  if (!trimmed.empty() && trimmed[0] == SymbolInfinityChar) {
    isSymbol = true;
    name = base + suffix;
    CutTo(name, maxLen);
    return;
  }
  std::string shown = base;
  if (const char letter = GreekDisplayLetter(trimmed)) {
    isSymbol = true;
    shown = std::string(1, letter);
  }
  name = shown + suffix;
  CutTo(name, maxLen);
}

int NameDisplayCharCount(const std::string& name) {
  if (Settings.Preferences.Subscripts == 0) return static_cast<int>(name.size());
  if (name.empty()) return 0;
  int count = 1;
  bool quoted = false;
  size_t i = 1;
  while (i < name.size()) {
    char c = name[i];
    if (c == '\'') quoted = !quoted;
    if (c == '_' && !quoted) {
      char next = i + 1 < name.size() ? name[i + 1] : '\0';
      if (next == '.' || next == '@' || next == '\\' || next == '_') {
        i += 3;  // the markup character and the one it marks
      } else {
        i += 1;
      }
      continue;
    }
    ++count;
    ++i;
  }
  return count;
}

int NameDisplayWidth(const std::string& name, int charWidth) {
  return NameDisplayCharCount(name) * charWidth;
}

int NameDisplayWidth(const std::string& name) {
  return NameDisplayWidth(name, Program.ScreenCharWidth);
}

}  // namespace kov
