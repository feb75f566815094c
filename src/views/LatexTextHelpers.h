// Small text helpers shared by the LaTeX translation passes (single-byte
// text, ASCII letter case).
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "core/TextUtil.h"

namespace kov::latex {

inline bool In(const std::string& set, char c) { return set.find(c) != std::string::npos; }

inline char Up(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
inline char Low(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
inline bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string Lower(std::string s);
// First letter upper case, the rest lower case.
std::string Capitalised(const std::string& s);
// Position of Pattern in Text at or after From, letter case ignored.
size_t FindCI(const std::string& text, const std::string& pattern, size_t from = 0);
bool StartsWithCI(const std::string& text, size_t at, const std::string& pattern);
// Every occurrence, left to right; a replacement is not scanned again.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to);
void ReplaceAllCI(std::string& text, const std::string& from, const std::string& to);
void ReplaceChar(std::string& text, char from, const std::string& to);
std::string Trim(const std::string& s);
bool EndsWith(const std::string& s, const std::string& tail);
// Index of the bracket that closes the one at Open (same kind, nested ones
// counted), npos when it is not closed.
size_t MatchingBracket(const std::string& text, size_t open);
// A document's text as the report takes it in, before any other step: every
// control character (codes 1 to 31 and 127, and code 0) is removed, save the
// line ends and the tab, which the writers lay out themselves. Escaping comes
// after this and nothing runs after the escaping, so no character that is
// dropped here can join the pieces of an escaped text into a command.
std::string SourceText(const std::string& text);
// Text of the document set in text mode so that it prints as written: LaTeX
// reads none of it as a command, a group, math, an alignment, a comment, an
// active character or the "^^" notation, and no two signs join into one.
// Quotes and back quotes print straight. KeepBlanks keeps every blank (a
// line of a directive); otherwise blanks, tabs and line ends are word spaces.
std::string LiteralText(const std::string& text, bool keepBlanks = false);
// LiteralText, but for the characters Own names, which become the LaTeX
// given with them (a line end that breaks the line, a tab that is a wide
// space).
std::string LiteralTextExcept(const std::string& text,
                              const std::vector<std::pair<char, std::string>>& own);
// Where a superscript that starts at From ends: at one of Operators or a
// control character outside round brackets, at a closing bracket it did not
// open, at a line end, and with Bar (after a "|") also at "[", "\\" or "_".
size_t SuperscriptEnd(const std::string& text, size_t from, bool bar, const std::string& operators);
// Text of the document set in math as it is written: letters, digits and the
// signs that math sets as themselves stay; a blank is a space; LaTeX's
// specials and the backslash are their escapes in math; every other
// character goes through LiteralText in a box. Nothing in it is a command,
// a group, a subscript or a superscript.
// A character of an equation line as math sets it: itself, or a letter
// beyond ASCII as text in a box.
std::string MathLetter(char c);
std::string MathLiteral(const std::string& text);
// The LaTeX command of a Greek name ("eta" gives "\eta"); the capital form
// when the name is written in capitals and LaTeX has one ("OMEGA" gives
// "\Omega", "Omega" "\omega"). Empty when Word is no Greek name.
std::string GreekCommand(const std::string& word);
// Free text (comments, the Report window's text, captions) with the mark-up
// of names, in text mode: a Greek name prints as its letter ("eta"), a word
// with "_" parts gets them as its subscript ("T_hot_1" is T with "hot,1",
// "T_infinity" T with infinity), an accent part "_dot", "_ddot", "_bar" or
// "_hat" sets its accent over the word ("v_dot"), "^" (and with
// BarSuperscripts "|") raises what follows it up to a blank or an operator
// ("x^2", "m^(a+b)"), "<->", "->" and "<-" are arrows, and "_ " is dropped.
// The text is cut into these pieces first; the letters and digits of a piece
// go into a fixed math construct and every other character through
// LiteralText, so that nothing of the text is read as LaTeX. A sign with
// nothing to act on ("note _", "x^ 2") prints as itself. The characters of
// Own become the LaTeX given with them (a line end, a tab).
// SubscriptsOnly keeps only the subscripts of words, as plain text (titles
// of tables and plots, comments of key variables).
struct TMarkUp {
  char ListSeparator = ',';
  bool BarSuperscripts = true;
  bool SubscriptsOnly = false;
  std::vector<std::pair<char, std::string>> Own;
};
std::string MarkedText(const std::string& text, const TMarkUp& markUp);
// Text of the document set in math, where "^" and "_" keep their meaning
// of exponent and subscript: every other sign of LaTeX prints as itself.
std::string MathSpecials(const std::string& text);
// True when a units text can be set as units: names, numbers, "/", "*",
// "-", ".", blanks, balanced round brackets, and "^" only between a unit and
// its exponent (an optional sign and a number), never twice in a row.
// Anything else is set as its plain text, never as math.
bool TypesettableUnits(const std::string& units);
// A units text set as its plain text, for math mode.
std::string PlainUnits(const std::string& units);
// The last step of the whole LaTeX text. The passes of the equations hand
// their work to one another through control characters; one left behind
// becomes a blank (it never joins its neighbours), and no two carets meet,
// so that nothing reaches LaTeX in its "^^" notation. It only ever separates.
std::string WithoutCaretNotation(std::string text);
// True when S is wholly one pair of round brackets: "(a+b)" but not "(a)+(b)".
bool EnclosedInOnePair(const std::string& s);

}  // namespace kov::latex
