// How the Solution window typesets a variable name and a units text: as a
// sequence of runs (text in the normal or the Symbol font, on the base line,
// lowered or raised, with an accent over it) that a painter draws one after
// another. Greek letter names become Greek letters, the part after "_" a
// subscript, the suffix words DOT, DDOT, BAR and HAT an accent over the part
// before them, "|" a raised sign, array indices a subscript; in units an
// exponent is raised and "OHM" becomes the capital omega.
#pragma once

#include <string>
#include <vector>

#include "core/DrawingCodes.h"  // SymbolCharToUnicode

namespace kov {

enum class TRunFont : unsigned char { Normal, Symbol };
enum class TRunPlace : unsigned char { Base, Sub, Super };
enum class TAccent : unsigned char { None, Bar, Hat, Dot, DoubleDot };
// Where a run begins: after the one before it; back over the last character
// of the one before it (an exponent standing over a subscript); or where the
// one before it began (a subscript under a raised sign), the two together
// then as wide as the wider of them.
enum class TRunStart : unsigned char { After, OverLastChar, UnderPrevious };

struct TTextRun {
  std::string Text;  // Windows-1252; in the Symbol font a Latin letter stands for its Greek one
  TRunFont Font = TRunFont::Normal;
  TRunPlace Place = TRunPlace::Base;
  TAccent Accent = TAccent::None;
  TRunStart Start = TRunStart::After;
  // Raised or lowered, yet in the normal size (a raised minus sign, which
  // would be too short to read in the small font).
  bool FullSize = false;
  bool operator==(const TTextRun&) const = default;
};
using TTextRuns = std::vector<TTextRun>;

// The Symbol-font letter of a Greek letter name ("alpha" 'a', "OMEGA" 'W',
// "Omega" 'w': the capital only when the letter has one and the name was
// typed in capitals), 0 for any other text.
char GreekSymbolLetter(const std::string& word);

// The name as written plainly: an array element A[3] becomes A_3.
std::string PlainDisplayName(const std::string& name);

// The runs of a variable name. With Typeset false the plain name is one run.
TTextRuns TypesetName(const std::string& name, bool typeset = true);

// The runs of a units entry in brackets (UnitsText); empty units give none.
TTextRuns TypesetUnits(const std::string& units);

// All the text of Runs, for measuring and for plain output.

}  // namespace kov
