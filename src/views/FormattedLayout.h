// Typesetting of compiled equations in mathematical notation: every equation's
// postfix code is walked with a stack of record lists, the way the evaluator
// walks it with a stack of values, and leaves one list of measured boxes
// (text runs and drawn figures: fraction bars, radicals, parentheses, bars)
// that the formatted-equations window draws and prints. Everything here is
// plain geometry in device pixels measured through TFormatMetrics, so that
// the layout is checked without a display.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kov {

struct TEquationRec;

// How text is measured: the window measures with its fonts (screen, printer
// or preview), tests with fixed widths.
class TFormatMetrics {
 public:
  virtual ~TFormatMetrics() = default;
  // Advance width of one character (Windows-1252) at a pixel size and style.
  virtual int CharWidth(unsigned char c, int size, int style) const = 0;
  // Height of the text "Hg" at a pixel size and style.
  virtual int TextHeight(int size, int style) const = 0;
};

struct TFormatBox {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const TFormatBox&) const = default;
};

// How a record is drawn.
enum TFormatBoxKind : int32_t {
  bkText = 0,
  bkFractionBar = 1,
  bkWidestBar = -1,     // the widest bar of a list: the list's axis
  bkRadical = 2,
  bkLeftArc = 3,
  bkRightArc = 4,
  bkAbsBar = 7,
  bkIntegralSign = 8,
  bkSumSign = 9,
  bkProductSign = 10,
  bkPi = 13,
  bkFractionHead = 14,
  bkSquareBracket = 15,
  bkExponentNumber = 19,  // mantissa x 10 and a raised exponent
  bkOperator = 20,        // a place where a printed equation may break
  bkUnits = 24,
  bkString = 25,          // a string constant, drawn as written
};

// How the layout treats a record: the operator it stands for, a fraction
// bar, an inline slash, or the ends of a superscript region.
enum TFormatRole : int32_t {
  frNone = 0,
  frFractionBar = 1,
  frSeparator = 4,
  frPlus = 5,
  frMinus = 6,
  frEquals = 7,
  frTimes = 8,
  frInlineSlash = 11,
  frSuperStart = 12,
  frSuperEnd = -12,
};

// Styles of a record's font.
enum TFormatStyle : int32_t { fsPlain = 0, fsBold = 1, fsItalic = 2, fsUnderline = 4, fsSymbol = 5 };

constexpr int FormatTextMax = 30;
constexpr char EnDash = '\x96';
constexpr char MiddleDot = '\xB7';
constexpr char PiChar = '\xE3';    // the Symbol font's pi
constexpr char RawTextMark = '\x18';  // a text starting with it keeps its "-"
constexpr char UnitsEndMark = '\x19';

// One measured box. Size below 1 is never drawn and counts in no height or
// bounding box; Size -1 marks a head record whose Box is the union of the
// boxes of its list.
struct TFormatRec {
  std::string Text;
  int Size = 0;
  int Style = fsPlain;
  int FontCode = 1;
  bool SubSymbol = false;
  bool Sub2Symbol = false;
  int Kind = bkText;
  int Role = frNone;
  TFormatBox Box;
  int Width = 0;
  int Height = 0;  // text height; for drawn lines the line length
  bool IsFuncName = false;
  bool IsBlockLine = false;
  int Indent = 0;
  bool LoopPrefix = false;
  bool IndexArithmetic = false;
  bool Negation = false;  // the minus sign of a negation
};

// A list: its first record is its reference for position; a compound list
// starts with a head record.
using TFormatList = std::vector<TFormatRec>;

// What a call shows of a user routine.
struct TRoutineShape {
  std::string Name;
  int32_t Inputs = 0;
  int32_t Outputs = 0;  // 0 for a Function
  bool Colon = true;    // a Module or Subprogram written with ":" before its outputs
};

// Where names, string constants and other texts of an equation come from.
// The window reads the current problem; tests give fixed tables.
struct TFormatSources {
  std::function<std::string(int32_t)> VariableName;  // -2: a variable of the problem
  std::function<std::string(int32_t)> LocalName;     // -3: a local of the routine
  std::function<std::string(int32_t)> StringConstant;
  std::function<std::string(int32_t)> UnitSystemKeyword;
  std::function<std::string(int32_t)> VariableUnits;  // units text of a variable
  std::function<TRoutineShape(int32_t)> Routine;      // a Function or Procedure by number
  // The units text of a local of the routine being shown.
  std::function<std::string(int32_t)> LocalUnits;
  // The text a string variable (named with its "$") holds, for units given
  // by a string variable; empty when it holds none.
  std::function<std::string(const std::string&)> StringVariableText;
  // A Module or Subprogram by its problem number: name, inputs, outputs.
  std::function<TRoutineShape(int32_t)> Problem;
  // Outside routines by serial number (empty: not loaded).
  std::function<std::string(int32_t)> ExternalFunctionName;
  std::function<std::string(int32_t)> ExternalProcedureName;
  // A table operand of a table function shown as its name in quotes
  // ('PARAMETRIC', a Lookup tab, a lookup file); empty when there is no
  // such table.
  std::function<std::string(int32_t)> TableName;
  // The header name of column Col of a table operand; empty when unknown.
  std::function<std::string(int32_t, int32_t)> ColumnName;
  // The current problem is in complex mode: variables are stored as their
  // real and imaginary parts, "x_r" and "x_i", and shown as "x".
  std::function<bool()> ComplexMode;
  // A named constant (g#, R#) by its index: its value in the current unit
  // system and its units; NaN when there is no such constant.
  std::function<double(int32_t, std::string&)> NamedConstant;
};

// The texts of the open document: the current problem's variables, the
// string constants, the routine table and the unit-system keywords. (The
// locals of a routine are the caller's to give.)
TFormatSources WorkspaceFormatSources();

class TFormulaTypesetter {
 public:
  explicit TFormulaTypesetter(const TFormatMetrics& metrics) : Metrics(metrics) {}

  // ---- Window state -------------------------------------------------------
  int XUnit = 1;        // scale of every constant offset, 1 on screen
  int YUnit = 1;
  int BaseSize = 12;    // pixel size of ordinary text
  int LineHeight = 16;  // pixel height of one line of text
  int IndentStep = 20;  // pixels of indentation per block level
  int FontCode = 1;
  bool InlineSlash = false;     // fractions of the current equation are inline
  bool SquareBrackets = false;  // Parenthesize draws bracket lines
  char ListSeparator = ',';
  bool ShowConstantUnits = true;   // "Display Units for Constants"
  bool ShowVariableUnits = false;  // "Display Units for Variables"
  TFormatSources Sources;

  // Block structure carried from statement to statement of a routine; the
  // window resets both before each full pass and at each routine header.
  int IndentLevel = 0;
  int PendingElseMarker = 0;

  // Lays out one statement. Empty: nothing is shown (a skipped statement, a
  // jump, empty code, or an error: then ErrorCode holds the message number).
  TFormatList FormatEquation(const TEquationRec& eq, int top, int routine);
  int ErrorCode = 0;
  int HelpContext = 0;  // the help topic that goes with ErrorCode (8: a missing table)

  // ---- Primitives shared by every construct --------------------------------
  TFormatRec NewFormatRec(const std::string& text, int size, int style) const;
  int FormatTextWidth(const std::string& text, int size, int style) const;
  int GetWidth(const TFormatList& list) const;
  int GetHeight(const TFormatList& list) const;
  int ListAxis(TFormatList& list) const;
  int ListAxisOr(TFormatList& list, int fallback) const;
  void AlignAxis(TFormatList& ref, TFormatList& list) const;
  void Parenthesize(TFormatList& list) const;
  void ShrinkList(TFormatList& list) const;

  // ---- Constructs ------------------------------------------------------------
  // Two-operand operator (opPlus..opTimes): L op R.
  TFormatList JoinOperator(TFormatList l, TFormatList r, int op, bool routineStatement,
                           bool printStatement = false) const;
  TFormatList Negate(TFormatList l) const;
  TFormatList Fraction(TFormatList n, TFormatList d) const;
  TFormatList Power(TFormatList b, TFormatList e) const;
  TFormatList SquareRoot(TFormatList l) const;
  TFormatList AbsoluteValue(TFormatList l) const;
  // Style is the name's: bold, or the Symbol font for a name that is a Greek
  // letter (measured in the font it is drawn in).
  TFormatList JoinCall1(const std::string& name, TFormatList a, int style = fsBold) const;
  TFormatList JoinCall2(const std::string& name, TFormatList a, TFormatList b,
                        bool withSeparator) const;
  TFormatList JoinCall3(const std::string& name, TFormatList a, TFormatList b,
                        TFormatList c) const;
  // Lists in a row, each after a separator record and aligned to it.
  TFormatList JoinRow(std::vector<TFormatList> parts, const std::string& separator,
                      int separatorStyle = fsPlain) const;
  // A bold name (or one in Style) in front of A (Extra units wider), A
  // starting at its right.
  TFormatList PutName(const std::string& name, TFormatList a, bool isFuncName,
                      int extra = 2, int style = fsBold) const;
  // A relational operator (sub-codes 1 to 8) between A and B, parenthesized.
  TFormatList Relation(TFormatList a, TFormatList b, int32_t subCode) const;
  // A property function: name(substance, T = a, P = b) by argument kinds.
  TFormatList PropertyCall(const std::string& name, TFormatList substance,
                           std::vector<TFormatList> args, const int32_t (&kinds)[4]) const;
  // A call of a user Function: the bold name, 3 pixels wider, and the
  // arguments in parentheses.
  TFormatList CallDisplay(const std::string& name, std::vector<TFormatList> args) const;
  // "If  C  Then" (one block level deeper after it) or "Until C".
  // The line of a conditional jump: "Until C" (closes a Repeat level), or
  // "If  C  Then", which opens a level only when it heads an If block.
  enum class TConditionKind { Until, BlockIf, JumpIf };
  TFormatList ConditionLine(TFormatList c, TConditionKind kind);
  TFormatList NumberRecord(double x) const;
  // A string constant in its quotes, whole and drawn as written.
  TFormatList StringRecord(const std::string& text) const;
  // Value followed by its units in brackets, a blank apart.
  TFormatList WithUnits(TFormatList value, const std::string& units, bool blankBefore) const;
  TFormatList NameRecord(std::string name, bool localNoSecondSub) const;

  // SUM and PRODUCT: the big sign with the index and its lower limit under
  // it, the upper limit over it, and the summand typeset from its text.
  TFormatList SumOrProduct(bool product, const std::string& summand, const std::string& index,
                           std::string lower, std::string upper) const;
  // The summand text of a SUM cut into measured name, number and operator
  // records (names through MakeDisplayName, "^" raising an exponent).
  TFormatList SummandText(const std::string& text) const;
  // INTEGRAL: the sign sized to the integrand, the limits beside it (none
  // for the table form) and "d" + the integration variable after it.
  TFormatList Integral(TFormatList integrand, const std::string& variable, TFormatList* lower,
                       TFormatList* upper) const;
  // A call of a Procedure, Module, Subprogram or outside routine:
  // ["Call  "] name(inputs : outputs). Outputs < 0 marks a Module call, whose
  // arguments are separated by the list separator throughout.
  TFormatList RoutineCallDisplay(const std::string& name, std::vector<TFormatList> args,
                                 int inputs, bool colon, int outputs) const;
  // The text after a duplicated equation: "for i = 1  to  N", further loops
  // after the list separator.
  struct TLoopText {
    std::string Variable, Lower, Upper;
  };
  void AppendLoopText(TFormatList& list, const std::vector<TLoopText>& loops) const;
  // An argument that stands for several elements of an array (X[1..5]) is
  // shown once, as the range, and the lists of its further elements go.
  void ShowArrayRange(std::vector<TFormatList>& args, const std::vector<int32_t>& words) const;

  // Outputs collected from statement to statement: the statements that one
  // CALL of a Procedure, Module, Subprogram or outside procedure became
  // show nothing until the last one, which shows the whole call.
  std::vector<std::string> OutputNames;          // Procedure outputs by number
  std::vector<TFormatRec> CollectedOutputs;      // Subprogram calls
  bool CollectingOutputs = false;
  std::vector<TFormatRec> CollectedExternalOutputs;  // outside procedures
  bool CollectingExternalOutputs = false;
  // A Module's CALL is compiled into the Module's equations (hidden here:
  // they are shown with the Module) and one statement per argument that
  // ties the argument to the Module's variable; those statements collect
  // the arguments, and the last one shows the call.
  std::string ModuleCallKey;                   // "@problem\call" being collected
  std::vector<TFormatList> ModuleCallArguments;

 private:
  const TFormatMetrics& Metrics;
  int CurTop = 0;
  bool InDuplicate = false;  // laying out the unsubstituted form of a DUPLICATE copy
  TFormatList Single(const std::string& text, int size = -2, int style = fsPlain) const;
  // A name followed by its units in brackets; units ending in "$" name the
  // string variable that holds them.
  TFormatList WithVariableUnits(TFormatList name, const std::string& units) const;
};

// ---- List helpers that need no measuring --------------------------------------
// The union of the boxes of the visible records (the first record's box when
// none is visible).
TFormatBox ListBox(const TFormatList& list);
void ShiftH(TFormatList& list, int dx);
void ShiftV(TFormatList& list, int dy);
// Puts a head record in front unless the list starts with one; the head
// takes the bounding box.
void AddHead(TFormatList& list);
// Operator places become plain text (no line break inside exponents and
// fraction parts).
void ClearOperatorKinds(TFormatList& list);
bool HasTopLevelOperator(const TFormatList& list);
// True when the list is one call: a function name and its parenthesized
// arguments with nothing after them; Name is the index of the name record.
bool EndsWithCall(const TFormatList& list, size_t& name);
// True when a product or a subtraction must parenthesize the list: a "+" or
// "-" that is not inside a group the list opens with.
bool NeedsParentheses(const TFormatList& list);

// The display text of a number: the fewest significant digits (2 to 8) that
// read back as X, the exponential form with 5 digits above a million, and no
// "+" or leading zero in the exponent.
std::string NumberText(double x);

// A units text prepared for display: brackets removed, and with subscripts
// on, each exponent marked as raised (characters 5 and 6).
std::string UnitsText(std::string s);

// The display name of a built-in function word (with its sub-code), empty
// for a word or sub-code the table does not hold.
std::string FunctionDisplayName(int32_t word, int32_t subCode);

// Half-lines that an item of Pixels height takes in a printed list of
// formatted equations whose line step is LineStep pixels.
int LinesForHeight(int pixels, int lineStep);

// Moves the drawing position of the formatted-equations list (the print
// job's PrintLine, a pixel y) down past an item Pixels high. When printing,
// the position moves in whole half-lines of LineStep and a new page is
// started when the page is full; the position then counts from the new
// page's first line.
void AdvanceFormattedLines(int pixels, int lineStep, bool printing);

}  // namespace kov
