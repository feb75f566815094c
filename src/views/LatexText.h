// The translation of the source text of equations into LaTeX, as the LaTeX
// report and "Copy as LaTeX" write it. The equations text is cut into
// statements and comments; each statement is rewritten by a fixed chain of
// text passes (operators, fractions, calls, names, numbers, special
// characters) and written as an equation or displaymath environment, each
// comment as a line of text.
//
// The passes work on single-byte text and hand their intermediate forms to
// one another through placeholder characters (codes below 32), each turned
// back at a fixed step of the chain. Every pass is a public method so that
// it can be tested alone; TranslateLine applies them in their order.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/Globals.h"

namespace kov {

// Placeholder characters between the passes.
namespace latexmark {
constexpr char TakenOut = '\x0B';      // a character taken out of a search
constexpr char Rejected = '\x0C';      // a rejected match
constexpr char Dollar = '\x0E';        // the specials $ % # & { }
constexpr char Percent = '\x0F';
constexpr char Hash = '\x10';
constexpr char Ampersand = '\x11';
constexpr char OpenBrace = '\x12';
constexpr char CloseBrace = '\x13';
constexpr char Tilde = '\x14';        // "~", printed as itself
constexpr char PlainUnits = '\x15';   // heads a kept-aside units text set as typed
constexpr char Bar = '\x16';           // "|"
constexpr char Infinity = '\x17';      // "\infty"
constexpr char ListSep = '\x18';       // the list separator
constexpr char StringConst = '\x19';   // a string constant taken out
constexpr char Apostrophe = '\x1A';    // "'" (a back quote of the source)
constexpr char Backslash = '\x1B';     // a backslash of the source text
constexpr char CallOpen = '\x1C';      // "{" around a call's argument list
constexpr char CallClose = '\x1D';     // "}"
constexpr char SquareOpen = '\x1E';    // "[" of a units text
constexpr char Slash = '\x1F';         // "/" kept inline
constexpr char StatementEnd = '\xC0';  // end-of-statement mark of the operator set
}  // namespace latexmark

// What the translation reads from the rest of the program: separators,
// the names of functions and routines and the unit conversion. Tests fill
// it by hand; LatexNamesFromWorkspace takes it from the open problem.
struct TLatexNames {
  char DecimalSeparator = '.';
  char ListSeparator = ',';
  char StatementSeparator = ';';
  struct TFunctionName {
    std::string Name;         // as in the function table (upper case)
    int32_t ListClass = 0;    // 1 LaTeX command, 2 upright name, -4/4 Bessel forms
  };
  std::vector<TFunctionName> Functions;        // function-table order
  std::vector<std::string> Routines;           // user Functions and Procedures
  std::vector<std::string> ExternalFunctions;  // upper-case routine names
  std::vector<std::string> ExternalProcedures;
  std::vector<std::string> PropertyFunctions;  // property-function-table order
  // The factor between two unit texts and its short text (3.2808399, 1E-06);
  // a failure leaves the text as it was and must not leave an error behind.
  std::function<void(const std::string& from, const std::string& to, Extended& factor,
                     std::string& factorText)>
      ConversionFactor;
  int32_t CommentColour1 = 1;  // colour codes of plain and bold comments
  int32_t CommentColour2 = 2;
};

// The names of the open problem: the built-in and property function tables,
// the routine table, the loaded outside routines, the separators of the
// locale and the comment colours of the preferences.
TLatexNames LatexNamesFromWorkspace();

// The colour names of coloured output by their small codes; a code outside
// a table gives its last column (black, white, white).
std::string TextColourName(int32_t code);
std::string BackColourName(int32_t code);
std::string CellColourName(int32_t code);

// The Greek names in their search order (entries 16 and 22 are empty).
constexpr int GreekNameCount = 26;
bool IsGreekName(const std::string& name);

class TLatexTranslator {
 public:
  explicit TLatexTranslator(TLatexNames names);

  // ---- Options of the run (the report dialog's choices) --------------------
  uint8_t NumberEquations = 0;     // numbered equation environments with labels
  uint8_t OneEquationPerLine = 0;  // every statement of a line its own equation
  uint8_t ColourOutput = 0;
  uint8_t CommentsSeparate = 0;    // same-line comments become lines of their own

  // ---- Output ---------------------------------------------------------------
  // The LaTeX written so far, lines ended by "\n".
  std::string Output;
  void Write(const std::string& s);
  void WriteLn(const std::string& s);

  // ---- Run state --------------------------------------------------------------
  const TLatexNames& Names() const { return names_; }
  std::string NameDelimiters;     // the characters that end a name
  std::string OperandDelimiters;  // those that end an operand of "/" or "^"
  std::string NumberChars;        // digits and the decimal separator
  int32_t EquationCounter = 0;
  std::string StatementText;
  std::string CommentText;
  std::string PendingComment;

  // ---- The equations section ------------------------------------------------
  // Writes the section of Text (a whole equations text); ClipMode leaves out
  // the heading.
  void EquationsSection(bool clipMode, const std::string& text);
  // Translates one statement, or one comment line (starting with a double
  // quote), and writes it.
  void TranslateLine(std::string line);
  void Keywords(std::string& line);
  void Indentation(const std::string& line);

  // ---- Operators, functions and calls ----------------------------------------
  void StringConstantsOut(std::string& t);
  void StringConstantsIn(std::string& t);
  void Factorials(std::string& t) const;
  void UnitConversions(std::string& t) const;
  void Fractions(std::string& t) const;
  void FunctionNames(std::string& t) const;
  void ReplaceCallName(std::string& t, std::string name, const std::string& replacement) const;
  bool Integrals(std::string& t, bool first) const;
  void SumsAndProducts(std::string& t, const std::string& name) const;
  void ArgumentSpacing(std::string& t) const;
  void PropertyFunctions(std::string& t) const;
  static void EscapeDollarBrace(std::string& t);
  void WordNames(std::string& t) const;
  static void Derivatives(std::string& t);
  static void SquareRoots(std::string& t);
  static void AbsoluteValues(std::string& t);
  void NamedArguments(std::string& t) const;

  // ---- Names, numbers and special characters ---------------------------------
  static void TrimTrailingBlanks(std::string& t);
  static void ProtectSpecials(std::string& t);
  static void RestoreSpecials(std::string& t);
  void GreekLetters(std::string& t, bool math) const;
  void Superscripts(std::string& t, bool math, char marker) const;
  // TeX takes no second superscript on one base ("x^{2}^{3}" stops it). The
  // operators are left-associative, so a power of a power (math mode, the
  // line's final LaTeX) raises the first power as a whole: "{x^{2}}^{3}".
  void PowersOfPowers(std::string& t) const;
  static void Subscripts(std::string& t, bool math);
  void Accents(std::string& t, const std::string& suffix, const std::string& command,
               bool math) const;
  void ArrayIndices(std::string& t) const;
  static void AngstromSign(std::string& t, bool math);
  // The numbers of T as LaTeX sets them: an exponent as a power of ten
  // (exponentForm) or upright "E..", and decimal commas (DecimalCommas).
  void NumberExponents(std::string& t, bool exponentForm) const;
  // Under a decimal comma, a comma that belongs to a number (a digit follows
  // it) is written "{,}": math mode sets a bare comma as punctuation, with a
  // space after it ("4, 18"). Under a decimal point nothing changes.
  void DecimalCommas(std::string& t) const;
  static void CaptionText(std::string& t);
  void TableNameText(std::string& t) const;

  // The string constants taken out of the line being translated.
  std::vector<std::string> StringConstantList;

 private:
  void ResetSection();
  void EndStatement();
  void QuotedComment();
  void StringConstant();
  bool IsUnitsBracket(size_t bracket) const;
  void ReadUnitsText();
  void EquationPasses(std::string& line);
  bool IsDirective() const;
  // A comment line of its own (the text after its opening quote).
  void TextLine(std::string text);
  // The LaTeX of a comment's text; InBox: for a box, where nothing breaks.
  std::string CommentLatex(const std::string& text, bool inBox) const;
  bool KeywordStep(std::string& line, const std::string& keyword, bool& onlyBlanksAfter);
  void IfLine(std::string& line) const;

  TLatexNames names_;
  // The section's own state.
  std::string text_;   // the equations text being read (line ends as CR)
  size_t pos_ = 0;     // index of the next character of text_
  size_t statementStart_ = 0;  // where the statement being read began in text_
  size_t sourceLength_ = 0;    // source characters of the statement being translated
  uint8_t inRoutine_ = 0;
  uint8_t spaceBeforeNext_ = 0;
  uint8_t lineContinues_ = 0;
  uint8_t indentNext_ = 0;
  int32_t ifDepth_ = 0, elseDepth_ = 0, repeatDepth_ = 0, duplicateDepth_ = 0;
  uint8_t elseSeen_[13] = {};
  uint8_t inQuote_ = 0;
};

}  // namespace kov
