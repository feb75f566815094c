// How variable names are shown the way an engineer writes them: a name spelled
// as a Greek letter becomes that letter (drawn in the Symbol font), and
// suffixes such as _DOT, _BAR or |STAR become accents and superscripts. The
// solution, table, plot and formatted-equations windows draw the markup that
// MakeDisplayName produces.
#pragma once

#include <string>

namespace kov {

// The Symbol font's infinity sign, as a subscript after "_".
constexpr char SymbolInfinityChar = static_cast<char>(165);

// The Symbol-font letter of a Greek letter name as typed ("alpha" 'a',
// "OMEGA" 'W', "Omega" 'w': the capital only for a letter that has a capital
// form and a name typed in capitals), 0 for any other word.
char GreekDisplayLetter(const std::string& word);

// Rewrites Name into its display form (at most MaxLen characters).
// IsSymbol tells that the first character is a Greek letter to be drawn in
// the Symbol font. Nothing changes while the Greek-letter preference
// (Preferences.Subscripts) is off.
void MakeDisplayName(std::string& name, int maxLen, bool& isSymbol);

// Estimated width in pixels of a display name: a character count (the markup
// after "_" does not count) times CharWidth.
int NameDisplayWidth(const std::string& name, int charWidth);
// The same with the screen font's average character width.
int NameDisplayWidth(const std::string& name);

// The character count behind NameDisplayWidth.
int NameDisplayCharCount(const std::string& name);

}  // namespace kov
