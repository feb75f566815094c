/*
 * Turns a compiled equation into a flat list of measured, positioned records that a painter can
 * draw in order. FormatEquation runs through the equation's code words like a stack machine:
 * operands push small lists, operators and calls pop them, shift them into place and push one
 * joined list. The joining helpers keep one convention, a first record whose box spans the rest,
 * and they line parts up on a common axis. Constants, strings and side records are taken in code
 * order by running counters. Indentation, pending Else marks and collected CALL outputs outlive a
 * statement, so program order matters.
 */
#include "views/FormattedLayout.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/BuiltinFunctions.h"
#include "core/CodeWords.h"
#include "core/FluidTable.h"
#include "core/PropertyFunctions.h"
#include "core/NameDisplay.h"
#include "core/Numbers.h"
#include "core/ProgramState.h"
#include "core/RoutineRecords.h"
#include "core/WorkspaceState.h"
#include "core/Records.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "app/CommandState.h"
#include "app/PrintJob.h"
#include "compiler/Duplicate.h"
#include "compiler/FunctionCalls.h"
#include "core/IntegrationRecords.h"
#include "core/MessageNumbers.h"
#include "properties/Fluid.h"
#include "solver/OutsideCalls.h"
#include "solver/TableFunctions.h"
#include "tables/LookupFiles.h"
#include "tables/TableState.h"
#include "units/NamedConstants.h"
#include "units/UnitTables.h"
#include "core/Rounding.h"

namespace kov {

namespace {

// Box a must already hold a real box. Starting from a default one would pull its coordinates into
// the union, which is why ListBox, GetHeight and ListAxis copy the first box they meet and unite
// from the second on.
void Unite(TFormatBox& a, const TFormatBox& b) {
  a.Left = std::min(a.Left, b.Left);
  a.Top = std::min(a.Top, b.Top);
  a.Right = std::max(a.Right, b.Right);
  a.Bottom = std::max(a.Bottom, b.Bottom);
}

// Parenthesize makes either a text bracket or a drawn one, depending on the height of what it
// encloses. Both forms have to count here, or the depth kept by the callers would go wrong as soon
// as a fraction stands inside brackets.
bool Opens(const TFormatRec& r) { return r.Text == "(" || r.Kind == 3 || r.Kind == 5; }
bool Closes(const TFormatRec& r) { return r.Text == ")" || r.Kind == 4 || r.Kind == 6; }

constexpr char PropertyLetters[] = "TPhusvxCVKBDwR";  // by argument kind 1..14

// Property names drawn as Greek letters: density, humidity ratio, expansion.
bool GreekPropertyName(const std::string& name) {
  return name == "r" || name == "w" || name == "b";
}

// Quotes go as a pair: 'Water' becomes Water, while a text with a quote at one end stays as it is.
// The length test keeps a single quote character from being taken as both ends.
std::string Unquoted(std::string s) {
  if (s.size() >= 2 && s.front() == '\'' && s.back() == '\'') s = s.substr(1, s.size() - 2);
  return s;
}

// The number a list shows (its first visible record's text), 0 when that
// text is not a whole number.
int32_t ListNumber(const TFormatList& list) {
  // The whole text must be digits: "12" gives 12, "12a" gives 0. A negative number gives 0 as
  // well, because NewFormatRec has turned its hyphen into an en dash that strtol does not read;
  // where a sign or a real 0 matters, ListValue is the one to call.
  for (const TFormatRec& r : list) {
    if (r.Size < 1) continue;
    char* end = nullptr;
    const long v = std::strtol(r.Text.c_str(), &end, 10);
    return (end && *end == '\0' && !r.Text.empty()) ? static_cast<int32_t>(v) : 0;
  }
  return 0;
}

// The whole number a list shows, also a negative one (a minus record in
// front, or an en dash); false when the visible texts are no number.
bool ListValue(const TFormatList& list, long& value) {
  // All visible texts are put together first, so that a separate minus record followed by "5"
  // reads as -5. When the result is false, value may still have been written: "12a" leaves 12 in
  // it. It keeps the caller's default just when nothing visible is in the list.
  std::string t;
  for (const TFormatRec& r : list)
    if (r.Size > 0) t += r.Text;
  for (char& c : t)
    if (c == EnDash || c == UnaryMinusChar) c = '-';
  if (t.empty()) return false;
  char* end = nullptr;
  value = std::strtol(t.c_str(), &end, 10);
  return end && *end == '\0';
}

// Declared ahead because FormatEquation shows named constants long before the definition stands;
// both declarations are in the unnamed namespace and so mean the same function.
std::string NamedConstantText(double v);

// Superscript regions: from a record whose |Role| is 12 up to and including
// the next record whose Role is -12.
template <typename F>
void ForEachOutsideSuperscripts(const TFormatList& list, F f) {
  // The start is tested without its sign because an exponent of a single record carries -12 alone:
  // Power writes the start role and then the end role on the same record. Such a record has to
  // open and close its region by itself, and with this order of tests it is skipped and the region
  // ends behind it.
  bool inside = false;
  for (const TFormatRec& r : list) {
    if (!inside && std::abs(r.Role) == frSuperStart) inside = true;
    if (!inside) f(r);
    if (r.Role == frSuperEnd) inside = false;
  }
}

// The records keep the positions they have, so both lists must already be placed in the same
// coordinates. The tail is taken by value and its records are moved out.
void Append(TFormatList& list, TFormatList tail) {
  list.insert(list.end(), std::make_move_iterator(tail.begin()), std::make_move_iterator(tail.end()));
}

}  // namespace

// ---- Where the window's texts come from -------------------------------------------

TFormatSources WorkspaceFormatSources() {
  // The callbacks capture nothing and read the workspace when they are called, so one set of
  // sources follows a change of the current problem. A number that names nothing yields a
  // placeholder or an empty text; FormatEquation relies on that and does not check the numbers
  // itself.
  TFormatSources s;
  s.VariableName = [](int32_t n) {
    const TVariableRec* v = Workspace.CurrentProblem ? Workspace.CurrentProblem->Var(n) : nullptr;
    return v ? v->Name : std::string("????");
  };
  s.VariableUnits = [](int32_t n) {
    const TVariableRec* v = Workspace.CurrentProblem ? Workspace.CurrentProblem->Var(n) : nullptr;
    return v ? v->Units : std::string();
  };
  s.StringConstant = [](int32_t n) { return Workspace.StringConstants.Get(n); };
  s.UnitSystemKeyword = [](int32_t n) {
    return n >= 1 && n <= UnitSystemKeywordCount ? Program.UnitSystemKeywords[n] : std::string();
  };
  // The number indexes the routine table from 0. Out of range, or at an empty slot, the caller
  // receives a default shape and goes on with that.
  s.Routine = [](int32_t r) {
    TRoutineShape shape;
    if (r >= 0 && r < static_cast<int32_t>(Workspace.RoutineTable.size()) &&
        Workspace.RoutineTable[static_cast<size_t>(r)]) {
      const TRoutineRec& rec = *Workspace.RoutineTable[static_cast<size_t>(r)];
      shape.Name = rec.Name;
      shape.Inputs = rec.InputCount;
      shape.Outputs = rec.OutputCount;
    }
    return shape;
  };
  // A string variable's value is the number of its text among the string constants: a value of 12
  // means constant 12. Blank values and those below 0.5 stand for no text. Names are compared
  // through NameKey, not character by character.
  s.StringVariableText = [](const std::string& name) {
    const TProblemRec* p = Workspace.CurrentProblem;
    if (!p) return std::string();
    for (int32_t n = 1; n <= p->Model.VariableCount; ++n) {
      const TVariableRec* v = p->Var(n);
      if (!v || !v->IsString || NameKey(v->Name) != NameKey(name)) continue;
      if (v->Value == BlankValue || v->Value < 0.5L) return std::string();
      return Workspace.StringConstants.Get(RoundHalfAwayToInt(static_cast<double>(v->Value)));
    }
    return std::string();
  };
  // The search is by the problem's own number and not by its place in the list, and the main
  // problem is passed over. The loop does not stop at a hit, so the last match would win if two
  // problems had the same number.
  s.Problem = [](int32_t n) {
    TRoutineShape shape;
    for (const TProblemRec* p : Workspace.ProblemList)
      if (p && p->Model.ProblemNumber == n && p != Workspace.MainProblem) {
        shape.Name = p->Model.Name;
        shape.Inputs = p->Model.InputCount;
        shape.Outputs = p->Model.OutputCount;
        shape.Colon = p->Model.ColonForm != 0;
      }
    return shape;
  };
  s.ExternalFunctionName = [](int32_t serial) {
    const TExternalFunction* f = ExternalFunctionBySerial(serial);
    return f ? UpperAscii(f->Name) : std::string();
  };
  s.ExternalProcedureName = [](int32_t serial) {
    const TExternalRoutine* f = ExternalProcedureBySerial(serial);
    return f ? UpperAscii(f->Name) : std::string();
  };
  // One number covers several sorts of table: above TableVariableBase it is a variable that holds
  // the name, other positive numbers are tags of lookup files, 0 is the open lookup window's own
  // table, and -k is entry k of the lookup tables. A variable's name comes back without quotes and
  // a real table's name with them, and tableList decides by those quotes how the name is drawn.
  s.TableName = [](int32_t ref) -> std::string {
    if (ref > TableVariableBase) {
      const TVariableRec* v =
          Workspace.CurrentProblem ? Workspace.CurrentProblem->Var(ref - TableVariableBase) : nullptr;
      return v ? v->Name : std::string("????");
    }
    const TTableForm* lookup = Tables.TableForms[tkLookup].get();
    if (ref == ParametricTableRef && !lookup) return "'PARAMETRIC'";
    if (ref > 0) {
      const TLookupFileRec* f = LookupFileByTag(ref);
      if (!f) return std::string();
      // The folder is dropped with either kind of slash: data/air.txt is shown as 'air.txt'.
      const size_t slash = f->FileName.find_last_of("/\\");
      return "'" + (slash == std::string::npos ? f->FileName : f->FileName.substr(slash + 1)) + "'";
    }
    const auto& tables = Tables.TableLists[tkLookup];
    if (ref == ParametricTableRef) return "'PARAMETRIC'";
    if (ref < 0 && static_cast<size_t>(-ref) <= tables.size() && tables[static_cast<size_t>(-ref - 1)])
      return "'" + tables[static_cast<size_t>(-ref - 1)]->Name + "'";
    if (ref == 0 && lookup) return "'" + lookup->TableName + "'";
    return std::string();
  };
  // Works on the same table numbers as TableName, but a variable as the table has no known columns
  // and falls through to an empty name. columnList then keeps the "#n" it was given.
  s.ColumnName = [](int32_t ref, int32_t col) -> std::string {
    if (ref > 0 && ref <= TableVariableBase) {
      const TLookupFileRec* f = LookupFileByTag(ref);
      const TLookupColumnRec* c = f ? f->Column(col) : nullptr;
      return c ? c->Name : std::string();
    }
    const TTableColumn* c = nullptr;
    if (ref == ParametricTableRef) {
      if (const TTableForm* form = Tables.TableForms[tkParametric].get()) c = form->TableColumns(0);
    } else if (ref <= 0) {
      if (const TTableForm* form = Tables.TableForms[tkLookup].get()) c = form->TableColumns(-ref);
    }
    // Columns are counted from 1, so column 1 needs no step and column 3 needs two. The test of c
    // ends the walk when the chain is shorter than the number asked for, which leaves the name
    // empty.
    for (int32_t k = 1; c && k < col; ++k) c = c->Next.get();
    std::string name;
    if (c) GetColumnHeaderName(c, name);
    return name;
  };
  // The units are cleared before the lookup so that an unknown constant does not keep the units of
  // an earlier call. The not-a-number result is the sign of failure that FormatEquation turns into
  // "?".
  s.NamedConstant = [](int32_t k, std::string& units) {
    units.clear();
    const TConstantRec* c = ConstantByReference(k);
    if (!c) return std::numeric_limits<double>::quiet_NaN();
    return static_cast<double>(ConstantValue(*c, units));
  };
  s.ComplexMode = [] {
    return Workspace.CurrentProblem && Workspace.CurrentProblem->Model.ComplexMode != 0;
  };
  return s;
}

// ---- List helpers -----------------------------------------------------------

TFormatBox ListBox(const TFormatList& list) {
  // Records of size below 1 are left out, as heads only repeat a union made earlier. A list with
  // nothing visible still gives its first record's box, so that empty arguments keep a position to
  // be shifted from; an empty list gives the default box.
  TFormatBox box;
  bool any = false;
  for (const TFormatRec& r : list) {
    if (r.Size < 1) continue;
    if (!any) box = r.Box; else Unite(box, r.Box);
    any = true;
  }
  if (!any && !list.empty()) box = list.front().Box;
  return box;
}

// Heads and nested heads move along with the visible records, so a box that spanned its part
// before the shift spans it afterwards too. The recorded Width is a size and not a position, and
// stays.
void ShiftH(TFormatList& list, int dx) {
  for (TFormatRec& r : list) {
    r.Box.Left += dx;
    r.Box.Right += dx;
  }
}

void ShiftV(TFormatList& list, int dy) {
  for (TFormatRec& r : list) {
    r.Box.Top += dy;
    r.Box.Bottom += dy;
  }
}

// May be called again on a list that has a head: the existing one is then reused, and its old box
// is kept in the union. A head has size -1, which the measuring loops skip. The callers run this
// after their last shift, because records appended or moved by hand later would not be in the
// head's box.
void AddHead(TFormatList& list) {
  if (list.empty()) return;
  TFormatBox box = list.front().Box;
  for (const TFormatRec& r : list)
    if (r.Size > 0) Unite(box, r.Box);
  if (list.front().Size > 0) {
    TFormatRec head;
    head.Size = -1;
    head.FontCode = list.front().FontCode;
    list.insert(list.begin(), head);
  }
  list.front().Box = box;
}

// The operator kind marks a place where a long line may be broken, as in SummandText. Inside a
// fraction, a root, an exponent or absolute bars a break would tear the drawing apart, so those
// builders turn the mark off in their operands while the role stays for the bracket rules.
void ClearOperatorKinds(TFormatList& list) {
  for (TFormatRec& r : list)
    if (r.Kind == bkOperator) r.Kind = bkText;
}

// JoinOperator, Fraction and the inline slash leave a role on their record, and a role outside
// text brackets counts here: a+b gives true, (a+b) false. Roles that merely bound an exponent are
// not operators, so x^2 gives false.
bool HasTopLevelOperator(const TFormatList& list) {
  int depth = 0;
  for (const TFormatRec& r : list) {
    if (r.Text == "(") ++depth;
    if (r.Text == ")") --depth;
    if (depth == 0 && r.Role != frNone && std::abs(r.Role) != frSuperStart) return true;
  }
  return false;
}

// The first drawn record of List is a minus sign: a negation or a negative
// number.
bool StartsNegative(const TFormatList& list) {
  // The first visible record settles it. In (-a) that record is the bracket, so a term that has
  // been bracketed once is not seen as negative again and does not collect a second pair.
  for (const TFormatRec& r : list) {
    if (r.Size < 1) continue;
    return r.Negation ||
           (r.Kind != bkString && !r.Text.empty() && (r.Text[0] == '-' || r.Text[0] == EnDash));
  }
  return false;
}

// A base that shows another value without brackets under its exponent: a
// negated one ((-a)^2 is not -a^2) or a power ((a^b)^c is not a^(b^c)).
bool BaseNeedsParentheses(const TFormatList& list) {
  if (StartsNegative(list)) return true;
  // Skips what stands inside brackets: in (x^2) the exponent is already enclosed, while a bare x^2
  // raised to 3 needs a pair and becomes (x^2)^3.
  int depth = 0;
  for (const TFormatRec& r : list) {
    if (Opens(r)) ++depth;
    else if (Closes(r)) --depth;
    else if (depth == 0 && std::abs(r.Role) == frSuperStart) return true;
  }
  return false;
}

// The first visible record must be a function name and no operator or exponent may stand outside
// the brackets after it. sin(x) passes; sin(x)+1 does not, nor does sin(x) that already has an
// exponent, so a second power encloses the first instead of landing beside it. name may be set
// even when the result is false.
bool EndsWithCall(const TFormatList& list, size_t& name) {
  size_t k = 0;
  while (k < list.size() && list[k].Size < 0) ++k;
  if (k >= list.size() || !list[k].IsFuncName) return false;
  name = k;
  int depth = 0;
  for (size_t j = k + 1; j < list.size(); ++j) {
    const TFormatRec& r = list[j];
    if (Opens(r)) ++depth;
    else if (Closes(r)) --depth;
    else if (r.Role != frNone && depth == 0) return false;
  }
  return true;
}

// Tells whether a sum or difference stands open in the list. For a+b the plus sets result; for
// (a+b) the closing bracket clears it again, because the group began before any operator; for
// (a+b)+c the second plus sets it once more. A product does not count, so in a*(b+c) the bracket
// still clears the result.
bool NeedsParentheses(const TFormatList& list) {
  int depth = 0;
  bool result = false, operatorSeen = false, openedFirst = false, lastClosed = false;
  for (const TFormatRec& r : list) {
    lastClosed = false;
    if (r.Role == frPlus || r.Role == frMinus) result = operatorSeen = true;
    if (Opens(r)) {
      ++depth;
      if (!operatorSeen) openedFirst = true;
    } else if (Closes(r)) {
      --depth;
      lastClosed = true;
      if (depth == 0) {
        if (openedFirst) result = false;
        openedFirst = false;
      }
    }
  }
  // A list that ends with the group it opened with is one operand.
  if (lastClosed && openedFirst) result = false;
  return result;
}

// ---- Measured records ---------------------------------------------------------

int TFormulaTypesetter::FormatTextWidth(const std::string& text, int size, int style) const {
  // The width has to agree with what DrawUnderScoreString will draw for the same text and
  // preference. A change to the control characters there needs the matching change here, or
  // neighbours overlap.
  std::string t = text.substr(0, FormatTextMax);
  // Without subscripts and Greek symbols every character is drawn as it
  // stands, the marks included: the box must hold all of them, or a long
  // name runs into what follows it.
  if (Settings.Preferences.Subscripts == 0) {
    int width = 0;
    for (char ch : t) width += Metrics.CharWidth(static_cast<unsigned char>(ch), size, style);
    return width;
  }
  // Accents are drawn over the characters before them and take no room of their own, so each
  // two-character mark is cut out before measuring. One of each sort is removed.
  for (const char* accent : {"\\.", "\\:", "\\*", "\\_", "\\^"}) {
    const size_t at = t.find(accent);
    if (at != std::string::npos) t.erase(at, 2);
  }
  int width = 0;
  bool reduced = false;
  for (char ch : t) {
    // Switch characters have no width; they just turn the reduced size on or off. A character 9
    // pixels wide counts as 8 within a subscript or superscript, and in "x_1" the x counts in full
    // and the 1 at eight ninths.
    const auto c = static_cast<unsigned char>(ch);
    if (c == 5 || c == 10 || c == '_') { reduced = true; continue; }
    if (c == 6 || c == 11 || c == ']') { reduced = false; continue; }
    if (c == 24 || c == 25) continue;
    const int w = Metrics.CharWidth(c, size, style);
    width += reduced ? w * 8 / 9 : w;
  }
  return width;
}

// Measures a text and puts its box at left 0 and the top of the current statement; the callers
// move it from there. A hyphen becomes an en dash and adds two units to the width for each, unless
// the text begins with RawTextMark, which units use to keep theirs. Text beyond FormatTextMax is
// cut off before it is measured, so the box fits what is kept.
TFormatRec TFormulaTypesetter::NewFormatRec(const std::string& text, int size, int style) const {
  TFormatRec r;
  r.Text = text.substr(0, FormatTextMax);
  int dashes = 0;
  if (r.Text.empty() || r.Text[0] != RawTextMark)
    for (char& c : r.Text)
      if (c == '-') { c = EnDash; ++dashes; }
  r.FontCode = FontCode;
  r.Size = size;
  r.Style = style;
  // A head record measures nothing: its box is the union of its list.
  const int measureSize = size == -1 ? BaseSize : size;
  r.Height = Metrics.TextHeight(measureSize, style);
  if (r.Height == 15) r.Height = 16;
  r.Width = FormatTextWidth(r.Text, measureSize, style) + 3 * XUnit + 2 * XUnit * dashes;
  r.Box = {0, CurTop, r.Width, CurTop + r.Height};
  return r;
}

// Size -2 is the request for BaseSize. It cannot be -1, since that is the size that marks a head.
TFormatList TFormulaTypesetter::Single(const std::string& text, int size, int style) const {
  return TFormatList{NewFormatRec(text, size == -2 ? BaseSize : size, style)};
}

// This is the right end counted from 0, not the distance between the edges: a list that begins at
// 20 and is 30 wide gives 50. Callers whose list does not begin at 0 take the left edge off
// themselves.
int TFormulaTypesetter::GetWidth(const TFormatList& list) const {
  int w = 0;
  for (const TFormatRec& r : list)
    if (r.Size > 0) w = std::max(w, r.Box.Left + r.Width);
  return w;
}

// Exponents are left out, so a squared variable is still one line high and Parenthesize gives it
// ordinary text brackets. With the exponent counted, every such term would get tall drawn ones.
int TFormulaTypesetter::GetHeight(const TFormatList& list) const {
  TFormatBox box;
  bool any = false;
  ForEachOutsideSuperscripts(list, [&](const TFormatRec& r) {
    if (r.Size < 1) return;
    if (!any) box = r.Box; else Unite(box, r.Box);
    any = true;
  });
  if (!any) return list.empty() ? 0 : list.front().Box.Bottom - list.front().Box.Top;
  return box.Bottom - box.Top;
}

// Finds the height at which a list is lined up with its neighbours: the line of its widest
// fraction bar, or else the middle of its box. It also writes to the list, marking the bar it
// chose as bkWidestBar. Exponents are passed over, since a raised fraction must not lift the whole
// term.
int TFormulaTypesetter::ListAxis(TFormatList& list) const {
  if (list.empty()) return 0;
  TFormatBox box;
  bool any = false;
  TFormatRec* widest = nullptr;
  bool inside = false;
  for (TFormatRec& r : list) {
    if (!inside && std::abs(r.Role) == frSuperStart) inside = true;
    if (!inside && r.Width > 0) {
      if (!any) box = r.Box; else Unite(box, r.Box);
      any = true;
      if (std::abs(r.Kind) == bkFractionBar) {
        if (!widest || r.Width > widest->Width) widest = &r;
        else r.Kind = bkFractionBar;
      }
    }
    if (r.Role == frSuperEnd) inside = false;
  }
  if (widest) {
    widest->Kind = bkWidestBar;
    // The painter moves a bar's pen up 3 units and draws three quarters of a line below it. With a
    // line of 16 and unit 1 that is 12 - 3 = 9 under the box's top, the same 9 as here; the two
    // places have to agree.
    return widest->Box.Top + 9 * YUnit;
  }
  if (!any) box = list.front().Box;
  return (box.Top + box.Bottom) / 2;
}

// A list of one record takes the middle of that record's box directly, without the search for a
// bar. The fallback is what an empty list answers, so that it asks for no shift.
int TFormulaTypesetter::ListAxisOr(TFormatList& list, int fallback) const {
  if (list.empty()) return fallback;
  if (list.size() == 1) return (list.front().Box.Top + list.front().Box.Bottom) / 2;
  return ListAxis(list);
}

// Moves list and leaves ref in place. When ref is empty the list's own axis serves as the
// fallback, so the shift comes out as 0.
void TFormulaTypesetter::AlignAxis(TFormatList& ref, TFormatList& list) const {
  if (list.empty()) return;
  const int own = ListAxisOr(list, 0);
  ShiftV(list, ListAxisOr(ref, own) - own);
}

void TFormulaTypesetter::ShrinkList(TFormatList& list) const {
  for (TFormatRec& r : list) {
    if (r.Size > 5) r.Size -= 3;
    r.Box.Left = r.Box.Left * 7 / 8;
    r.Box.Top = r.Box.Top * 7 / 8;
    r.Box.Right = r.Box.Right * 7 / 8;
    r.Box.Bottom = r.Box.Bottom * 7 / 8;
    r.Width = r.Box.Right - r.Box.Left;
  }
}

// A list within one pixel of the normal line height gets text brackets, anything else gets drawn
// ones as high as the list. Those are a fifth of the height wide but at least 7 units: 60 high
// gives 12, 30 high gives 7. The brackets stand on the list's bottom edge, so an exponent rises
// above them.
void TFormulaTypesetter::Parenthesize(TFormatList& list) const {
  if (list.empty()) return;
  const int h = GetHeight(list);
  const bool oneLine = std::abs(h - LineHeight) <= 1;
  auto paren = [&](bool left) {
    TFormatRec p;
    if (oneLine) {
      p = NewFormatRec(left ? "(" : ")", BaseSize, fsPlain);
      p.Width += XUnit;
    } else {
      p = NewFormatRec("", h, fsPlain);
      p.Kind = SquareBrackets ? bkSquareBracket : (left ? bkLeftArc : bkRightArc);
      p.Height = h;
      p.Width = std::max(h / 5, 7 * XUnit);
    }
    return p;
  };
  const TFormatBox box = ListBox(list);
  TFormatRec open = paren(true);
  open.Box = {box.Left, box.Bottom - h, box.Left + open.Width, box.Bottom};
  // The content moves right to make room before the closing bracket is added; box still holds the
  // old edges, which is why the opening width is added to box.Right for the closing one.
  ShiftH(list, open.Width);
  list.insert(list.begin(), open);
  TFormatRec close = paren(false);
  const int right = box.Right + open.Width + XUnit;
  close.Box = {right, box.Bottom - h, right + close.Width, box.Bottom};
  list.push_back(close);
  AddHead(list);
}

// ---- Operators ----------------------------------------------------------------

TFormatList TFormulaTypesetter::JoinOperator(TFormatList l, TFormatList r, int op,
                                             bool routineStatement, bool printStatement) const {
  // The left operand stays where it is, the operator goes one unit beyond its end and the right
  // operand after that. Both are lined up on axes in turn, operator to left side and right side to
  // operator, so that a fraction on either side has its bar level with the sign.
  int w = GetWidth(l) + XUnit;
  TFormatRec o;
  switch (op) {
    case opComma:
      o = NewFormatRec(std::string(1, ListSeparator) + " ", BaseSize, fsPlain);
      break;
    case opPlus:
      o = NewFormatRec(" + ", BaseSize, fsPlain);
      o.Kind = bkOperator;
      o.Width += XUnit;
      // a + (-b): two signs in a row would read as one.
      if (StartsNegative(r)) Parenthesize(r);
      break;
    case opMinus:
      o = NewFormatRec(std::string(" ") + EnDash + " ", BaseSize, fsPlain);
      o.Kind = bkOperator;
      o.Width += 3 * XUnit;
      // Leaving out brackets would change the value shown: a - (b - c) is not a - b - c. A right
      // side that begins with a minus gets them as well, so that two signs do not meet.
      if (NeedsParentheses(r) || StartsNegative(r)) Parenthesize(r);
      break;
    case opEquals:
      o = NewFormatRec(routineStatement ? " := " : "  =  ", BaseSize, fsPlain);
      break;
    default:  // opTimes
      o = NewFormatRec(std::string(" ") + MiddleDot + " ", BaseSize, fsPlain);
      o.Kind = bkOperator;
      o.Width += XUnit;
      // A sum on either side of a product is bracketed, as in (a + b) · c. The left end must be
      // measured again after that, since the brackets have made the operand wider; with the
      // earlier w the dot would be drawn over the closing one.
      if (NeedsParentheses(l)) Parenthesize(l);
      w = GetWidth(l);
      if (NeedsParentheses(r) || StartsNegative(r)) Parenthesize(r);
      break;
  }
  o.Box.Left = w + XUnit;
  o.Box.Right = o.Box.Left + o.Width;
  // The role is the operator's own code word. NeedsParentheses and HasTopLevelOperator look for it
  // when this list becomes an operand of something larger.
  o.Role = op;
  TFormatList opList{o};
  AlignAxis(l, opList);
  // The left side's first text and the sign are emptied and the positions reset, so that the right
  // side begins near the line's start. The records themselves stay in the list.
  if (printStatement && !l.empty()) {
    l.front().Text.clear();
    opList.front().Text.clear();
    opList.front().Width = 0;
    w = 0;
  }
  const int opWidth = opList.front().Width;
  // The distance is taken from the right operand's actual left edge, as brackets or earlier joins
  // may have moved it away from 0.
  ShiftH(r, w + opWidth + XUnit - ListBox(r).Left);
  AlignAxis(opList, r);
  Append(l, std::move(opList));
  TFormatBox box = ListBox(l);
  Unite(box, ListBox(r));
  Append(l, std::move(r));
  TFormatRec head;
  head.Size = -1;
  head.FontCode = FontCode;
  head.Box = box;
  l.insert(l.begin(), head);
  return l;
}

// A sum or difference and an operand that is already negative get brackets, as in -(a + b) and
// -(-a); a product such as -a · b does not need them. The sign takes over the old left edge and
// the operand moves right by the sign's width.
TFormatList TFormulaTypesetter::Negate(TFormatList l) const {
  int depth = 0;
  bool operatorAtTop = false;
  for (const TFormatRec& r : l) {
    if (r.Kind == 3 || r.Kind == 5) ++depth;
    if (r.Kind == 4 || r.Kind == 6) --depth;
    if (depth == 0 && (r.Role == frPlus || r.Role == frMinus)) operatorAtTop = true;
  }
  if (operatorAtTop || StartsNegative(l)) Parenthesize(l);
  TFormatList minus{NewFormatRec(std::string(1, EnDash), BaseSize, fsPlain)};
  AlignAxis(l, minus);
  TFormatRec& m = minus.front();
  // Marks the sign as a negation, which StartsNegative reads when this term becomes a right
  // operand or a base.
  m.Negation = true;
  m.Width += 2 * XUnit;
  const int left = ListBox(l).Left;
  m.Box.Left = left;
  m.Box.Right = left + m.Width;
  ShiftH(l, m.Width);
  l.insert(l.begin(), m);
  AddHead(l);
  return l;
}

// Builds a stacked fraction, or an inline one with a slash when both parts are single digits, such
// as 1/2, or when the limits of an integral ask for it. The numerator's left edge remains the
// origin of the result.
TFormatList TFormulaTypesetter::Fraction(TFormatList n, TFormatList d) const {
  auto oneDigit = [](const TFormatList& x) {
    return x.size() == 1 && x.front().Text.size() == 1 && x.front().Text[0] >= '0' &&
           x.front().Text[0] <= '9';
  };
  if (InlineSlash || (oneDigit(n) && oneDigit(d))) {
    TFormatList slash{NewFormatRec(" / ", BaseSize, fsPlain)};
    TFormatRec& s = slash.front();
    // The slash carries a role like an operator, so an inline quotient raised to a power is
    // bracketed by Power.
    s.Role = frInlineSlash;
    s.Width += 2 * XUnit;
    s.Box.Left = ListBox(n).Right + XUnit;
    s.Box.Right = s.Box.Left + s.Width;
    AlignAxis(n, slash);
    ShiftH(d, slash.front().Box.Right - ListBox(d).Left);
    AlignAxis(slash, d);
    Append(n, std::move(slash));
    Append(n, std::move(d));
    AddHead(n);
    return n;
  }
  // The bar reaches 4 units beyond the wider part, and both parts are centred on it.
  const int width = 4 * YUnit + std::max(GetWidth(n), GetWidth(d));
  ClearOperatorKinds(n);
  ClearOperatorKinds(d);
  const TFormatBox nBox = ListBox(n);
  TFormatRec bar = NewFormatRec("", BaseSize, fsPlain);
  bar.Kind = bkFractionBar;
  bar.Role = frFractionBar;
  bar.Width = width;
  bar.Height = XUnit;
  bar.Box.Left = nBox.Left;
  bar.Box.Right = bar.Box.Left + width;
  bar.Box.Top = nBox.Bottom - LineHeight;
  bar.Box.Bottom = bar.Box.Top + YUnit;
  // Worked for two plain lines of height 16 with unit 1: the bar's box gets top 0 and bottom 1,
  // the numerator moves from 0..16 to -9..7 and the denominator to 11..27. The painter draws the
  // bar at 9, in the middle of the gap from 7 to 11.
  ShiftV(n, bar.Box.Bottom + 6 * XUnit - nBox.Bottom);
  ShiftH(n, (width - GetWidth(n)) / 2);
  ShiftV(d, bar.Box.Top + LineHeight - 5 * YUnit - ListBox(d).Top);
  ShiftH(d, (width - GetWidth(d)) / 2);
  TFormatBox box = ListBox(n);
  Unite(box, bar.Box);
  Unite(box, ListBox(d));
  TFormatRec head;
  head.Size = -1;
  head.Kind = bkFractionHead;
  head.FontCode = FontCode;
  head.Box = box;
  // The head comes first and has a kind of its own, followed by numerator, bar and denominator.
  TFormatList out{head};
  Append(out, std::move(n));
  out.push_back(bar);
  Append(out, std::move(d));
  return out;
}

// Shrinks the exponent, marks it as a superscript region and sets it at the top right of the base,
// or on the function's name when the base is one call. The exponent must not be empty, as its
// first and last records are marked. The order of the steps matters: brackets, shrinking, roles,
// placing.
TFormatList TFormulaTypesetter::Power(TFormatList b, TFormatList e) const {
  ClearOperatorKinds(e);
  // The brackets of an exponent are made while it is still one line of
  // ordinary text high, so that they are text brackets reduced with it: made
  // after the reduction they would be drawn brackets of the full line's
  // height, standing on the line.
  const bool bracketed = HasTopLevelOperator(e);
  if (bracketed) Parenthesize(e);
  ShrinkList(e);
  if (bracketed) ShiftH(e, -1);
  // When the exponent is one record the second assignment replaces the first, and the record is
  // left with the end role. The scans of superscript regions allow for that by comparing the role
  // without its sign.
  e.front().Role = frSuperStart;
  e.back().Role = frSuperEnd;
  size_t name = 0;
  if (EndsWithCall(b, name)) {
    // sin²(x): the exponent goes on the function's name.
    const TFormatBox f = b[name].Box;
    ShiftH(e, f.Right - ListBox(e).Left);
    ShiftV(e, f.Top + 3 * YUnit - ListAxisOr(e, 0));
    // The arguments are copied out before the list is cut behind the name; they come back after
    // the exponent, moved to its right edge.
    TFormatList args(b.begin() + static_cast<std::ptrdiff_t>(name) + 1, b.end());
    b.resize(name + 1);
    if (!args.empty()) {
      ShiftH(args, e.front().Box.Right - args.front().Box.Left);
      e.front().Box.Right = args.front().Box.Right;
    }
    Append(b, std::move(e));
    Append(b, std::move(args));
  } else {
    // Besides open operators, a leading minus or an existing exponent calls for brackets, since
    // the picture would otherwise read as another value.
    if (HasTopLevelOperator(b) || BaseNeedsParentheses(b)) Parenthesize(b);
    const TFormatBox bb = ListBox(b);
    ShiftH(e, bb.Right - ListBox(e).Left);
    ShiftV(e, bb.Top + 3 * YUnit - ListAxisOr(e, 0));
    const int axis = ListAxisOr(b, 0);
    const int eBottom = ListBox(e).Bottom;
    // Keeps a tall exponent off the base. For a plain base at 0..16 the axis is 8 and a one-line
    // exponent lands at -4..10, which is within the 3 units allowed and stays. A stacked fraction
    // would reach lower, and is lifted until its bottom lies on the base's axis.
    if (axis < eBottom - 3 * YUnit) ShiftV(e, axis - eBottom);
    Append(b, std::move(e));
  }
  TFormatRec head;
  head.Size = -1;
  head.FontCode = FontCode;
  head.Box = ListBox(b);
  b.insert(b.begin(), head);
  return b;
}

// The radical is the first record and its box is widened over the whole list, so it serves in
// place of a head. Nothing else has to be inserted for the result to be usable as an operand.
TFormatList TFormulaTypesetter::SquareRoot(TFormatList l) const {
  ClearOperatorKinds(l);
  const TFormatBox box = ListBox(l);
  TFormatRec rad = NewFormatRec("", BaseSize, fsPlain);
  rad.Kind = bkRadical;
  rad.Box = {box.Left, box.Top - 2 * YUnit, box.Right, box.Bottom + YUnit};
  // Room for the hook: for a line at 0..16 the sign's box is -2..17, so the content moves by 19 /
  // 2 + 2 = 11 pixels. The painter ends the top bar half the box's height from the left, and the
  // two must match or the hook crosses the first letter.
  const int d = (rad.Box.Bottom - rad.Box.Top) / 2 + 2 * XUnit;
  rad.Width = d + GetWidth(l);
  ShiftH(l, d);
  Unite(rad.Box, ListBox(l));
  l.insert(l.begin(), rad);
  return l;
}

// The content's height decides the length of the bars, again without exponents. Its first record
// must span the list, as its right edge is taken for the position of the closing bar.
TFormatList TFormulaTypesetter::AbsoluteValue(TFormatList l) const {
  ClearOperatorKinds(l);
  const int h = GetHeight(l);
  const TFormatBox box = ListBox(l);
  auto bar = [&](int left) {
    TFormatRec r = NewFormatRec("", h, fsPlain);
    r.Kind = bkAbsBar;
    r.Width = 7 * XUnit;
    r.Height = h;
    r.Box = {left, box.Bottom + 2 * YUnit - h, left + r.Width, box.Bottom + 2 * YUnit};
    return r;
  };
  // The closing bar is added before the shift and so moves right with the content; the opening one
  // is inserted after it and takes the old left edge. Changing this order would put one of them
  // over the content.
  l.push_back(bar(l.front().Box.Right));
  ShiftH(l, 7 * XUnit);
  l.insert(l.begin(), bar(box.Left));
  AddHead(l);
  return l;
}

// ---- Calls --------------------------------------------------------------------

TFormatList TFormulaTypesetter::PutName(const std::string& name, TFormatList a,
                                        bool isFuncName, int extra, int style) const {
  TFormatList n{NewFormatRec(name, BaseSize, style)};
  // EndsWithCall goes by this flag when it decides whether an exponent may be put on the name. It
  // has to stay false for joins that are no function, such as a value with its units.
  n.front().IsFuncName = isFuncName;
  AlignAxis(a, n);
  TFormatRec& rec = n.front();
  rec.Width += extra * XUnit;
  const int left = ListBox(a).Left;
  rec.Box.Left = left;
  rec.Box.Right = left + rec.Width;
  ShiftH(a, rec.Box.Right - left);
  Append(n, std::move(a));
  AddHead(n);
  return n;
}

TFormatList TFormulaTypesetter::JoinCall1(const std::string& name, TFormatList a,
                                          int style) const {
  Parenthesize(a);
  return PutName(name, std::move(a), true, 2, style);
}

// Sets the parts side by side, each after a separator and on the axis of the one before. At least
// one part is required, since the first is taken without a test; the callers check their counts
// before they come here. A single part comes back with just a head added.
TFormatList TFormulaTypesetter::JoinRow(std::vector<TFormatList> parts,
                                        const std::string& separator,
                                        int separatorStyle) const {
  TFormatList row = std::move(parts.front());
  for (size_t k = 1; k < parts.size(); ++k) {
    TFormatList sep{NewFormatRec(separator, BaseSize, separatorStyle)};
    ShiftH(sep, ListBox(row).Right - sep.front().Box.Left);
    AlignAxis(row, sep);
    ShiftH(parts[k], sep.front().Box.Right - ListBox(parts[k]).Left);
    AlignAxis(sep, parts[k]);
    Append(row, std::move(sep));
    Append(row, std::move(parts[k]));
  }
  AddHead(row);
  return row;
}

// With an empty name this is plain joining without brackets, and the result does not count as a
// function. That form attaches units to a value.
TFormatList TFormulaTypesetter::JoinCall2(const std::string& name, TFormatList a, TFormatList b,
                                          bool withSeparator) const {
  std::vector<TFormatList> parts;
  parts.push_back(std::move(a));
  parts.push_back(std::move(b));
  a = JoinRow(std::move(parts), withSeparator ? std::string(1, ListSeparator) + " " : " ");
  if (!name.empty()) Parenthesize(a);
  return PutName(name, std::move(a), !name.empty());
}

TFormatList TFormulaTypesetter::JoinCall3(const std::string& name, TFormatList a, TFormatList b,
                                          TFormatList c) const {
  std::vector<TFormatList> parts;
  parts.push_back(std::move(a));
  parts.push_back(std::move(b));
  parts.push_back(std::move(c));
  a = JoinRow(std::move(parts), std::string(1, ListSeparator) + " ");
  Parenthesize(a);
  return PutName(name, std::move(a), true);
}

// The sub-code counts from 1, so 3 picks " > " and 8 picks " and ". The caller has to keep it
// within 1..8, as it is used as an index directly. The result is bracketed every time, which keeps
// the grouping of nested conditions visible.
TFormatList TFormulaTypesetter::Relation(TFormatList a, TFormatList b, int32_t subCode) const {
  static const char* const texts[] = {" >= ", " <= ", " > ", " < ", " <> ", " = ", " or ", " and "};
  TFormatList op{NewFormatRec(texts[subCode - 1], BaseSize, fsPlain)};
  ShiftH(op, ListBox(a).Right - op.front().Box.Left);
  AlignAxis(a, op);
  ShiftH(b, op.front().Box.Right - ListBox(b).Left);
  AlignAxis(op, b);
  Append(a, std::move(op));
  Append(a, std::move(b));
  AddHead(a);
  Parenthesize(a);
  return a;
}

// The kinds are read from index 1 on, so there is room for three arguments. Kind 1 gives the label
// T and kind 2 the label P; a kind outside 1..14 is shown as a question mark. The substance loses
// its quotes.
TFormatList TFormulaTypesetter::PropertyCall(const std::string& name, TFormatList substance,
                                             std::vector<TFormatList> args,
                                             const int32_t (&kinds)[4]) const {
  // The substance, 2 wider, then each argument after its label ", T =".
  const std::string fluid = substance.empty() ? std::string() : Unquoted(substance.front().Text);
  TFormatList row{NewFormatRec(fluid, BaseSize, fsPlain)};
  row.front().Width += 2 * XUnit;
  row.front().Box.Right = row.front().Box.Left + row.front().Width;
  // right runs along the row by hand, because each argument is drawn 6 pixels into the end of its
  // label and the next label has to follow the argument and not the label.
  int right = row.front().Box.Right;
  for (size_t i = 0; i < args.size(); ++i) {
    const int kind = kinds[i + 1];
    const char letter = kind >= 1 && kind <= 14 ? PropertyLetters[kind - 1] : '?';
    TFormatList label{NewFormatRec(std::string(1, ListSeparator) + " " + letter + " =", BaseSize,
                                   fsPlain)};
    ShiftH(label, right - label.front().Box.Left);
    AlignAxis(row, label);
    right = label.front().Box.Right;
    ShiftH(args[i], right - 6 - ListBox(args[i]).Left);
    AlignAxis(label, args[i]);
    right = ListBox(args[i]).Right;
    Append(row, std::move(label));
    Append(row, std::move(args[i]));
  }
  AddHead(row);
  Parenthesize(row);
  // rho, omega and beta are the Symbol font's letters, measured in it.
  return PutName(name, std::move(row), true, 2, GreekPropertyName(name) ? fsSymbol : fsBold);
}

// Differs from JoinRow in the extra unit on both sides of a separator and in the operator kind of
// the separators, which marks them as places where a long argument list may be broken.
TFormatList TFormulaTypesetter::CallDisplay(const std::string& name,
                                            std::vector<TFormatList> args) const {
  // The arguments 1 apart from their separators.
  TFormatList row;
  for (size_t k = 0; k < args.size(); ++k) {
    if (k == 0) {
      row = std::move(args[0]);
      continue;
    }
    TFormatList sep{NewFormatRec(std::string(1, ListSeparator) + " ", BaseSize, fsPlain)};
    sep.front().Kind = bkOperator;
    ShiftH(sep, ListBox(row).Right + XUnit - sep.front().Box.Left);
    AlignAxis(row, sep);
    ShiftH(args[k], sep.front().Box.Right + XUnit - ListBox(args[k]).Left);
    AlignAxis(sep, args[k]);
    Append(row, std::move(sep));
    Append(row, std::move(args[k]));
  }
  // Parenthesize does nothing to an empty list, so a call without arguments needs this empty
  // record to get its brackets.
  if (row.empty()) row.push_back(NewFormatRec("", BaseSize, fsPlain));
  AddHead(row);
  Parenthesize(row);
  TFormatList n{NewFormatRec(name, BaseSize, fsBold)};
  n.front().IsFuncName = true;
  AlignAxis(row, n);
  TFormatRec& rec = n.front();
  const int left = ListBox(row).Left;
  const int width = GetWidth(n) - rec.Box.Left;
  rec.Box.Left = left;
  rec.Box.Right = left + width + 3;
  ShiftH(row, rec.Box.Right - left);
  Append(n, std::move(row));
  AddHead(n);
  return n;
}

// Dresses a finished condition as an If or Until line and keeps the indent level. Until closes the
// level that its Repeat opened, before the line itself is indented; a block If opens one for the
// lines that follow.
TFormatList TFormulaTypesetter::ConditionLine(TFormatList c, TConditionKind kind) {
  const bool until = kind == TConditionKind::Until;
  TFormatList front{NewFormatRec(until ? "Until " : "If  ", BaseSize, fsPlain)};
  AlignAxis(c, front);
  ShiftH(c, front.front().Box.Right - ListBox(c).Left);
  if (until) {
    // The test keeps the level from going below 0 when an Until has no Repeat before it.
    if (IndentLevel > 0) --IndentLevel;
  } else {
    TFormatList then{NewFormatRec("  Then", BaseSize, fsPlain)};
    AlignAxis(c, then);
    // Then goes behind the last record of the condition, which for a relation is its closing
    // bracket.
    ShiftH(then, c.back().Box.Right - then.front().Box.Left);
    Append(c, std::move(then));
  }
  Append(front, std::move(c));
  AddHead(front);
  // An If block's statements stand one level in, up to its EndIf label; a
  // jump to a label of the user has no such end and opens no level.
  if (kind == TConditionKind::BlockIf) {
    // The level goes up while the If line is still being built. FormatEquation evens this out by
    // indenting a block line one level less than the current one.
    ++IndentLevel;
    front.front().IsBlockLine = true;
  }
  return front;
}

// The name drawn for a call compiled as Word (with SubCode for a family),
// from the built-in and property descriptors; "" where the call is drawn its
// own way. A word that is one function alone has it whatever the sub-code.
std::string FunctionDisplayName(int32_t word, int32_t subCode) {
  const TBuiltinFunction* f = FirstBuiltinOfCode(word);
  // A family of functions shares one code word, so the first descriptor is used only when it has
  // no sub-code of its own; otherwise the sub-code picks the entry. Property functions are tried
  // last.
  if (!f || f->SubCode != scNone) f = FindBuiltinFunction(word, subCode);
  if (f) return f->FormattedName ? f->FormattedName : std::string();
  const TFunctionRow* property = PropertyFunctionRowOfCode(word, subCode);
  return property && property->FormattedName ? property->FormattedName : std::string();
}

// ---- Operands -----------------------------------------------------------------

std::string NumberText(double x) {
  // The automatic format reads its digit count from the settings; the
  // caller's count is put back afterwards.
  const auto savedDigits = Settings.AutoFormatDigits;
  // Takes the fewest digits, from 2 up to 8, whose text reads back as exactly x. A value such as
  // 1/3 does not come back from any of them and is shown with 4, so the text may be shorter than
  // the value is precise.
  std::string s;
  bool found = false;
  for (int digits = 2; digits <= 8 && !found; ++digits) {
    Settings.AutoFormatDigits = static_cast<decltype(Settings.AutoFormatDigits)>(digits);
    s = FormatNumberPlain(x, MakeFormat(fkAutomatic, static_cast<int16_t>(digits)));
    bool ok = false;
    const Extended back = TextToValue(s, ok);
    found = ok && static_cast<double>(back) == x;
  }
  if (!found) {
    Settings.AutoFormatDigits = 4;
    s = FormatNumberPlain(x, MakeFormat(fkAutomatic, 4));
  }
  Settings.AutoFormatDigits = savedDigits;
  // Large values leave the text found above and are written again in exponential form. Zeros
  // before the E are dropped one at a time: 1.2000E+07 becomes 1.2E+07. One million itself is not
  // above the limit.
  if (std::fabs(x) > 1000000.0) {
    // Five significant digits: one before the point and four after it.
    FloatToText(s, MakeFormat(fkExponential, 4), x);
    for (size_t e = s.find('E'); e != std::string::npos && e > 0 && s[e - 1] == '0';
         e = s.find('E'))
      s.erase(e - 1, 1);
  }
  // Tidies the exponent step by step: E+07 loses its zero and then its plus, which gives 1.2E7,
  // and a point with nothing behind it goes as well, so 2.E7 reads 2E7. An exponent with nothing
  // left after its zero is removed whole. The plus must go last, since the tests before it look
  // for it.
  size_t at;
  if ((at = s.find("E-0")) != std::string::npos) s.erase(at + 2, 1);
  if ((at = s.find("E+0")) != std::string::npos) {
    if (at + 3 == s.size()) s.erase(at);
    else s.erase(at + 2, 1);
  }
  if ((at = s.find(".E")) != std::string::npos) s.erase(at, 1);
  if ((at = s.find("E+")) != std::string::npos) s.erase(at + 1, 1);
  return s;
}

std::string UnitsText(std::string s) {
  // Outer square brackets are removed because WithUnits puts its own around the text. With
  // subscripts switched off the text then goes back with its ^ signs as typed.
  if (s.size() >= 2 && s.front() == '[' && s.back() == ']') s = s.substr(1, s.size() - 2);
  if (Settings.Preferences.Subscripts == 0) return s;
  const size_t first = s.find_first_not_of(" \t");
  const size_t last = s.find_last_not_of(" \t");
  s = first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '^') continue;
    // The caret becomes the code that raises the pen, and a second code lowers it where the
    // exponent ends. In m^2/s^2 the first exponent is closed in front of the slash and the second
    // at the end of the text, where the loop finds no further character.
    s[i] = '\x05';
    size_t j = i + 1;
    // m^(2) loses its parentheses; m^(a+b) keeps them.
    if (j < s.size() && s[j] == '(' && s.back() == ')' &&
        s.find_first_of("/+-", j) == std::string::npos) {
      s.pop_back();
      s.erase(j, 1);
    }
    int depth = 0;
    for (; j < s.size(); ++j) {
      const char c = s[j];
      if (c == '(') ++depth;
      if (c == ')') {
        --depth;
        continue;
      }
      // A unary minus belongs to the exponent and is written as a plain hyphen, whereas a hyphen
      // found in the text at this level ends the exponent.
      if (c == UnaryMinusChar) {
        s[j] = '-';
        continue;
      }
      if (depth == 0 && (c == '\t' || c == ' ' || c == '*' || c == '-' || c == '/' || c == ']' ||
                         c == MiddleDot)) {
        s.insert(j, 1, '\x06');
        break;
      }
    }
    // Every exponent is closed, also a second one that runs to the end
    // (kg*m^2/s^2), so that nothing drawn after the units stays raised.
    if (j >= s.size()) s += '\x06';
  }
  return s;
}

// The raw mark in front keeps the hyphens of the units from being turned into wide dashes. The
// value and its units are joined without a name, so the pair does not pass for a function call.
TFormatList TFormulaTypesetter::WithUnits(TFormatList value, const std::string& units,
                                          bool blankBefore) const {
  TFormatRec u = NewFormatRec(std::string(1, RawTextMark) + (blankBefore ? " [" : "[") + units +
                                  "]" + UnitsEndMark,
                              BaseSize, fsPlain);
  u.Kind = bkUnits;
  return JoinCall2("", std::move(value), TFormatList{u}, false);
}

TFormatList TFormulaTypesetter::NumberRecord(double x) const {
  // The compiler's pi, or pi typed to 12 digits.
  if (std::fabs(x - 3.14159265358979) < 1e-11) {
    TFormatList pi = Single(std::string(1, PiChar));
    pi.front().Kind = bkPi;
    return pi;
  }
  std::string text = NumberText(x);
  // A power of ten of zero adds nothing and is dropped, so that the number is not drawn with x10.
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, "E0") == 0) text.resize(text.size() - 2);
  TFormatList out = Single(text);
  if (text.find('E') != std::string::npos) {
    TFormatRec& r = out.front();
    // The painter replaces the E by "x10" and a raised exponent, so the width is corrected by that
    // difference. The box grows 2 units up and down for the raised digits, and the painter moves
    // down 2 units for this kind to bring the digits back to the line.
    r.Kind = bkExponentNumber;
    r.Width += FormatTextWidth("x10 ", BaseSize, fsPlain) + XUnit -
               FormatTextWidth("E", BaseSize, fsPlain);
    r.Box.Right = r.Box.Left + r.Width;
    r.Box.Top -= 2 * YUnit;
    r.Box.Bottom += 2 * YUnit;
  }
  return out;
}

TFormatList TFormulaTypesetter::StringRecord(const std::string& text) const {
  // Not cut to a record's length, and none of its characters is read as a
  // subscript, an accent or a dash.
  TFormatRec r = NewFormatRec("", BaseSize, fsPlain);
  r.Text = "'" + text + "'";
  r.Kind = bkString;
  int width = 0;
  for (char c : r.Text) width += Metrics.CharWidth(static_cast<unsigned char>(c), BaseSize, fsPlain);
  r.Width = width + 3 * XUnit;
  r.Box.Right = r.Box.Left + r.Width;
  return {r};
}

TFormatList TFormulaTypesetter::NameRecord(std::string name, bool localNoSecondSub) const {
  (void)localNoSecondSub;
  // An array element is shown with its index as a subscript: X[1] becomes X_1. The closing bracket
  // is dropped, as the subscript runs to the end of the name.
  if (Settings.Preferences.Subscripts != 0 && name.size() > 1 && name.back() == ']') {
    const size_t open = name.find('[');
    if (open != std::string::npos) {
      name[open] = '_';
      name.pop_back();
    }
  }
  // Noted before the name is changed. In X[i+1] the plus is part of the index, and without this
  // flag the painter would end the subscript at the operator and draw the rest at full height.
  const bool arithmetic = name.find_first_of("-+*/") != std::string::npos;
  bool symbol = false;
  MakeDisplayName(name, 255, symbol);
  // A subscript that is itself a Greek letter name becomes that letter, drawn
  // in the Symbol font (T_alpha: T with the subscript alpha).
  bool s1 = false, s2 = false;
  const size_t us = name.find('_');
  // An underscore followed by @ is a Greek prefix that the painter resolves itself, so it is left
  // alone here.
  if (us != std::string::npos && us + 1 < name.size() && name[us + 1] != '@') {
    // The name is cut at its first two underscores and each subscript is translated on its own;
    // then the parts are put together again. The two flags tell the painter in which font to set
    // each subscript, as one record has just one style for the name itself.
    std::string sub = name.substr(us + 1);
    const size_t second = sub.find('_');
    std::string sub2;
    if (second != std::string::npos) {
      sub2 = sub.substr(second + 1);
      MakeDisplayName(sub2, 255, s2);
      sub.resize(second);
    }
    MakeDisplayName(sub, 255, s1);
    name = name.substr(0, us + 1) + sub + (second != std::string::npos ? "_" + sub2 : std::string());
  }
  TFormatList out = Single(name, -2, symbol ? fsSymbol : fsPlain);
  out.front().IndexArithmetic = arithmetic;
  out.front().SubSymbol = s1;
  out.front().Sub2Symbol = s2;
  return out;
}

// ---- The statement ----------------------------------------------------------------

TFormatList TFormulaTypesetter::FormatEquation(const TEquationRec& eq, int top, int routine) {
  CurTop = top;
  ErrorCode = 0;
  HelpContext = 0;
  if (eq.DuplicateLoop && !InDuplicate) {
    // The copies of a DUPLICATE loop show once, as written, with the loops
    // after them; the other copies show nothing.
    if (!eq.AuxBlock()) return {};
    std::vector<TLoopText> loops, all;
    for (const TDuplicateInfoRec* l = eq.AuxBlock()->Loops.get(); l; l = l->Next.get()) {
      all.push_back({l->LoopVariable, l->LowerText, l->UpperText});
      if (l->Substituted) loops.push_back(all.back());
    }
    // If no loop of the chain is marked as substituted, all of them are listed.
    if (loops.empty()) loops = all;
    // The flag keeps the inner call from entering this branch again. When no unsubstituted form is
    // stored the same equation is passed on, and without the flag the calls would not end.
    InDuplicate = true;
    const TEquationRec& shown = eq.AuxBlock()->Unsubstituted ? *eq.AuxBlock()->Unsubstituted : eq;
    TFormatList out = FormatEquation(shown, top, routine);
    InDuplicate = false;
    if (!out.empty()) AppendLoopText(out, loops);
    return out;
  }
  std::vector<TFormatList> stack;
  size_t pos = 0;
  // Constants and strings are stored beside the code in the order of their words. Any step that
  // passes over such a word without showing it has to advance these counters too, or later numbers
  // appear in the wrong places.
  size_t constant = 0, string = 0;
  const std::vector<int32_t>& code = eq.Code;

  // The statements that a Module's CALL became: "@p\c: ..." are the
  // Module's own equations, "@p\c.arg=value" tie its arguments.
  std::string moduleKey;
  bool moduleTie = false;
  if (!eq.Text.empty() && eq.Text[0] == '@') {
    // For a text beginning "@3\2.x=" the key is "@3\2.", with the point included. Statements with
    // the same key belong to one CALL, and the number after the @ is the problem that is called. A
    // colon in place of the point marks the Module's own equations.
    const size_t slash = eq.Text.find('\\');
    const size_t end = slash == std::string::npos ? slash : eq.Text.find_first_of(".:", slash);
    if (end != std::string::npos) {
      if (eq.Text[end] == ':') return {};
      moduleKey = eq.Text.substr(0, end + 1);
      // Such a statement begins with a variable and ends with the equals word. Starting at 2 skips
      // the variable's word and number, so that only the value reaches the stack and the closing
      // equals is ignored further down.
      moduleTie = code.size() >= 3 && code[0] == cwVariable && code.back() == opEquals;
      if (moduleTie) pos = 2;  // the Module's variable is not shown
    }
  }

  // The arguments of a Module call ahead of the statement's own code.
  if (eq.ModuleCall() < 0) {
    // These words are read past up to the start mark, but their constants and strings are counted,
    // since they share the equation's lists with the code that follows.
    while (pos < code.size()) {
      const int32_t w = code[pos++];
      if (w == cwConstant) ++constant;
      if (w == cwString) ++string;
      if (w == cwModuleArgsStart) break;
    }
  }

  // Labels are divided by range. 99999 hides the statement, 32000 and above is a Repeat, 30001 to
  // 31999 are the marks of If blocks, and 1 to 30000 are labels of the user, shown underlined with
  // a colon.
  const int label = eq.Label();
  if (label == 99999) return {};
  if (label >= 32000) {
    TFormatList rep = Single("Repeat");
    // The line is indented with the level before it is raised, so Repeat stands level with the
    // code around it and its body one step in.
    rep.front().Indent = IndentStep * IndentLevel;
    rep.front().IsBlockLine = true;
    ++IndentLevel;
    return rep;
  }
  if (label > 30000) {
    // Reaching the label that the jump over the Else part aims at means the pending Else is used
    // up.
    if (label == PendingElseMarker) PendingElseMarker = 0;
    // An even block label ends an If: label 30002 at level 1 sets the level to 0 and shows EndIf
    // there. An odd one begins the Else part if a jump has announced it, and the word stands half
    // a step out from the lines it divides.
    if (label % 2 == 0 && IndentLevel > 0) {
      --IndentLevel;
      TFormatList end = Single("EndIf");
      end.front().Indent = IndentStep * IndentLevel;
      end.front().IsBlockLine = true;
      return end;
    }
    if (PendingElseMarker > 0) {
      TFormatList els = Single("Else");
      els.front().Indent = IndentStep * IndentLevel - IndentStep / 2;
      els.front().IsBlockLine = true;
      return els;
    }
    // An odd label without a pending Else closes the level without a line of its own, and the
    // statement is then formatted as usual.
    if (IndentLevel > 0) --IndentLevel;
  } else if (label >= 1) {
    stack.push_back(Single(std::to_string(label) + ":", -2, fsUnderline));
  }
  const bool labelled = label >= 1 && label <= 30000;

  // Takes the top list without a test, so need must have confirmed the count first. Operands come
  // off in reverse, the last argument before the first.
  auto pop = [&]() {
    TFormatList l = std::move(stack.back());
    stack.pop_back();
    return l;
  };
  // Sets the error and lets the caller leave its case; the main loop stops at the next round
  // because it tests ErrorCode. The list returned is then empty.
  auto need = [&](size_t n, int error) {
    if (stack.size() >= n) return true;
    ErrorCode = error;
    return false;
  };
  // A routine's PRINT is compiled as an assignment to print@ (":=" inside
  // a routine): only the print call is shown.
  const bool printStatement = eq.Text.rfind("print@=", 0) == 0 || eq.Text.rfind("print@:=", 0) == 0;
  const TFluid* nextFluid = eq.FluidObjects();
  // The equation's side records, taken in the order of their code words.
  const TCallRecord* nextCall = eq.FunctionCalls();
  const TCallRecord* nextList = eq.ListCalls();
  const TSumRecord* nextSum = eq.SumRecords();
  const TIntegralObj* nextIntegral = eq.Integrals();
  bool hidden = false;  // a statement of a CALL that shows nothing itself
  // Hands out the current record and moves on. The word that owns a record must call this once
  // even if it does not need the contents, or the next call would get its neighbour's record.
  auto takeCall = [&](const TCallRecord*& chain) {
    const TCallRecord* c = chain;
    if (chain) chain = chain->Next.get();
    return c;
  };
  // Fractions in the limits of an integral are written inline.
  InlineSlash = false;
  if (nextIntegral && !nextIntegral->TableBased) {
    const std::string up = UpperAscii(eq.Text);
    // Reads the typed text, because the limits are already on the stack as finished lists when the
    // integral's word is met. Commas at the outer level are counted: in Integral(f, t, 0, 1/2) the
    // slash comes after the second one and switches inline fractions on for the statement.
    for (size_t at = up.find("INTEGRAL"); at != std::string::npos && !InlineSlash;
         at = up.find("INTEGRAL", at + 1)) {
      size_t k = at + 8;
      while (k < up.size() && up[k] == ' ') ++k;
      if (k >= up.size() || up[k] != '(') continue;
      int depth = 0, separators = 0;
      for (; k < up.size(); ++k) {
        const char c = up[k];
        if (c == '(') ++depth;
        else if (c == ')' && --depth == 0) break;
        else if (depth == 1 && c == ListSeparator) ++separators;
        else if (separators >= 2 && c == '/') {
          InlineSlash = true;
          break;
        }
      }
    }
  }
  // Counts, sub-codes and serial numbers that the code writes as operands.
  auto popNumber = [&]() {
    // A list that is no number counts as 0, which the callers treat as a missing or invalid code.
    long v = 0;
    return ListValue(pop(), v) ? static_cast<int32_t>(v) : 0;
  };
  // The output's name as typed, taken from the text and not from the code: y:=f(x) gives y, with
  // the colon left out. A leading ~ is removed first.
  auto leftSideText = [&]() {
    std::string t = eq.Text;
    if (!t.empty() && t[0] == '~') t.erase(0, 1);
    size_t at = t.find('=');
    if (at == std::string::npos) return std::string("????");
    if (at > 0 && t[at - 1] == ':') --at;  // ":=" in a Function or Procedure
    return t.substr(0, at);
  };
  // A column operand: a string index of "#n" or of the column's name, in
  // quotes; "#n" is shown by the column's name when the table has one.
  auto columnList = [&](TFormatList l, int32_t table) {
    long n = 0;
    // A list that is not a positive number is a column given by an expression, and is returned as
    // it is.
    if (!ListValue(l, n) || n < 1 || !Sources.StringConstant) return l;
    int32_t index = static_cast<int32_t>(n);
    bool quoted = true;
    // The number says how the text is meant. Above StringVariableColumnBase it names a string
    // variable and is shown bare; above StringColumnBase, or without a base, it is a literal name
    // and keeps its quotes.
    if (index > StringVariableColumnBase) {
      index -= StringVariableColumnBase;
      quoted = false;
    } else if (index > StringColumnBase) {
      index -= StringColumnBase;
    }
    std::string text = Sources.StringConstant(index);
    // "#3" is looked up as column 3 of the table. If the table gives no name, the "#3" is shown.
    if (text.size() > 1 && text[0] == '#') {
      const std::string name = Sources.ColumnName ? Sources.ColumnName(table, std::atoi(text.c_str() + 1)) : "";
      if (!name.empty()) text = name;
    }
    if (Settings.Preferences.Subscripts != 0 && text.size() > 1 && text.back() == ']') {
      const size_t open = text.find('[');
      if (open != std::string::npos) {
        // A bracketed index is written as a subscript, and the closing bracket becomes the code
        // that ends it, so that the quote behind it returns to the line.
        text[open] = '_';
        text.back() = '\x0B';
      }
    }
    return Single(quoted ? "'" + text + "'" : text);
  };
  // A table operand shown by its name; a missing table is error 66.
  auto tableList = [&](TFormatList l, int32_t& ref) {
    long n = 0;
    ref = 0;
    if (!ListValue(l, n)) return l;  // named by a text as written
    ref = static_cast<int32_t>(n);
    const std::string name = Sources.TableName ? Sources.TableName(ref) : std::string();
    if (name.empty()) {
      ErrorCode = msgLookupTableMissing;
      HelpContext = 8;
      return l;
    }
    // A file or tab name in quotes is drawn as written: its "_" and "-"
    // are characters of the name, not a subscript and a dash.
    if (name.size() >= 2 && name.front() == '\'' && name.back() == '\'')
      return StringRecord(name.substr(1, name.size() - 2));
    return Single(name);
  };
  // An argument that holds a variable's number shows the variable.
  auto variableByNumber = [&](TFormatList l) {
    long n = 0;
    if (!ListValue(l, n)) return l;
    // Inside a routine the number counts its locals, otherwise the variables of the problem.
    const auto& source = routine > 0 ? Sources.LocalName : Sources.VariableName;
    return source ? NameRecord(source(static_cast<int32_t>(n)), routine > 0) : l;
  };
  auto pushCall = [&](const std::string& name, std::vector<TFormatList> args, int extra) {
    TFormatList row = JoinRow(std::move(args), std::string(1, ListSeparator) + " ");
    Parenthesize(row);
    stack.push_back(PutName(name, std::move(row), true, extra));
  };

  // Each round takes one word. Words up to 0 are operands, some with an argument word behind them
  // that is read here for all cases; positive words are operators and functions that work on the
  // stack. What remains at the end must be one list, or a label and its statement.
  while (pos < code.size() && ErrorCode == 0) {
    const int32_t w = code[pos++];
    if (w <= 0) {
      const int32_t arg = (OperandHasArgument(w) && pos < code.size()) ? code[pos] : 0;
      if (OperandHasArgument(w) && pos < code.size()) ++pos;
      switch (w) {
        case cwConstant: {
          TFormatList number = NumberRecord(
              constant < eq.Constants.size() ? static_cast<double>(eq.Constants[constant]) : 0.0);
          const int32_t unitsIndex =
              constant < eq.ConstantUnits.size() ? eq.ConstantUnits[constant] : 0;
          // Counted whether or not a stored value was found, so the counter keeps step with the
          // code words.
          ++constant;
          if (ShowConstantUnits && unitsIndex > 0 && Sources.StringConstant) {
            std::string t = Sources.StringConstant(unitsIndex);
            if (!t.empty()) {
              t += ' ';
              // Ohm is the capital omega of the Symbol font.
              std::string upper = t;
              for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
              const size_t ohm = upper.find("OHM");
              // Codes 16 and 17 switch the painter to the Symbol font and back, and W in that font
              // is the omega.
              if (ohm != std::string::npos) t.replace(ohm, 3, "\x10W\x11");
              t = UnitsText(t);
              if (!t.empty() && t.back() == ' ') t.pop_back();
              number = WithUnits(std::move(number), t, true);
            }
          }
          stack.push_back(std::move(number));
          break;
        }
        case cwImaginaryVariable:  // the imaginary part of a variable: its name
        case cwVariable: {
          // A complex variable is written as its real part and its imaginary
          // part one after the other: it shows once.
          if (w == cwImaginaryVariable && pos >= 4 && code[pos - 4] == cwVariable) break;
          std::string text = Sources.VariableName ? Sources.VariableName(arg) : "?";
          // In complex mode x is stored as x_r and x_i; a statement written
          // for one part keeps the part's name.
          if (Sources.ComplexMode && Sources.ComplexMode() && !eq.RealPartFirst &&
              !eq.ImaginaryPartFirst && text.size() > 2 &&
              (text.compare(text.size() - 2, 2, "_r") == 0 ||
               text.compare(text.size() - 2, 2, "_i") == 0))
            text.resize(text.size() - 2);
          TFormatList name = NameRecord(text, false);
          const std::string units =
              ShowVariableUnits && Sources.VariableUnits ? Sources.VariableUnits(arg) : "";
          stack.push_back(WithVariableUnits(std::move(name), units));
          break;
        }
        case cwLocal: {
          // A negative number names a variable of the main program ($COMMON).
          const auto& source = arg < 0 ? Sources.VariableName : Sources.LocalName;
          TFormatList name = NameRecord(source ? source(std::abs(arg)) : "?", true);
          const std::string units =
              !ShowVariableUnits ? ""
              : arg < 0 ? (Sources.VariableUnits ? Sources.VariableUnits(-arg) : "")
              : Sources.LocalUnits ? Sources.LocalUnits(arg) : "";
          stack.push_back(WithVariableUnits(std::move(name), units));
          break;
        }
        case cwNamedConstant: {
          std::string units;
          const double v = Sources.NamedConstant ? Sources.NamedConstant(arg, units)
                                                 : std::numeric_limits<double>::quiet_NaN();
          TFormatList value = Single(std::isnan(v) ? std::string("?") : NamedConstantText(v));
          units = ShowConstantUnits ? UnitsText(units) : std::string();
          TFormatRec u = NewFormatRec(std::string(1, RawTextMark) + "[" + units + "]" + UnitsEndMark,
                                      BaseSize, fsPlain);
          if (units.empty()) u = NewFormatRec("", BaseSize, fsPlain);
          u.Kind = bkUnits;
          stack.push_back(JoinCall2("", std::move(value), TFormatList{u}, false));
          break;
        }
        case cwModuleArgsEnd: {
          // The end of a Module's statements: the CALL that brought them in.
          const TRoutineShape p =
              Sources.Problem ? Sources.Problem(std::abs(eq.ModuleCall())) : TRoutineShape{};
          const size_t n = std::min(stack.size(), static_cast<size_t>(std::max(0, p.Inputs + p.Outputs)));
          std::vector<TFormatList> args(n);
          for (size_t k = n; k-- > 0;) args[k] = pop();
          // The outputs are passed as a negative number. RoutineCallDisplay then still writes
          // Call, but sets no colon between inputs and outputs, as it does for a positive count.
          stack.push_back(RoutineCallDisplay(p.Name, std::move(args), p.Inputs, p.Colon, -p.Outputs));
          break;
        }
        case cwString: {
          const int32_t idx = string < eq.Strings().size() ? eq.Strings()[string] : 0;
          ++string;
          std::string text = Sources.StringConstant ? Sources.StringConstant(idx) : std::string();
          // A file name too long for a record (a table named by its path)
          // shows the name without its folder; any other text is whole.
          const size_t slash = text.find_last_of("/\\");
          if (text.size() + 2 > FormatTextMax && slash != std::string::npos &&
              text.find(' ') == std::string::npos)
            text.erase(0, slash + 1);
          stack.push_back(StringRecord(text));
          break;
        }
        case cwGoto:
          // A jump to a user's label is shown as written. A jump to a block label is the end of a
          // Then part: nothing is drawn, but the label is remembered, so that the next odd block
          // label is shown as Else. Jumps beyond 32000 belong to loops and leave no trace.
          if (arg <= 30000) {
            TFormatList g = Single("GoTo");
            TFormatRec l = NewFormatRec(std::to_string(arg), BaseSize, fsUnderline);
            l.Box.Left = g.front().Box.Right + 6 * XUnit;
            l.Box.Right = l.Box.Left + l.Width;
            g.push_back(l);
            AddHead(g);
            stack.push_back(std::move(g));
          } else {
            if (arg <= 32000) PendingElseMarker = arg;
            return {};
          }
          break;
        case cwTableRun: stack.push_back(Single("TableRun#")); break;
        case cwTableName: stack.push_back(Single("TableName$")); break;
        case cwLoopNumber: stack.push_back(Single("Loop#")); break;
        // The document's own letter: "j" or "i", as the Solution window writes it.
        case cwImaginaryUnit: stack.push_back(Single(Settings.ImaginaryUnit)); break;
        case cwPixelsPerInch: stack.push_back(Single("PixelsperInch#")); break;
        case cwDegreesMark:
          if (!stack.empty()) {
            TFormatRec& r = stack.back().front();
            r.Text += '\xB0';
            r.Box.Right += Metrics.CharWidth(0xB0, BaseSize, fsPlain);
          }
          break;
        case cwRadiansMark:
          // Widened as the degree sign is, so that what follows the angle
          // (a product's dot) is not drawn over "rad".
          if (!stack.empty()) {
            TFormatRec& r = stack.back().front();
            const int w = FormatTextWidth("rad", BaseSize, fsPlain);
            r.Text += "rad";
            r.Box.Right += w;
            r.Width += w;
          }
          break;
        default:
          break;
      }
      continue;
    }
    switch (w) {
      case opPlus: case opMinus: case opEquals: case opTimes: {
        // The variable of a Module's argument was skipped at the start, so there is a single
        // operand here and nothing to join.
        if (moduleTie && w == opEquals && pos == code.size()) break;  // the value alone
        if (!need(2, msgSyntaxErrorShort)) break;
        // The compiled condition is written as an equation, so its right side on top of the stack
        // is thrown away and the left side is the condition itself.
        if (w == opEquals && routine > 0 && eq.IfTargets() == 1) {
          // A conditional jump of a Function or Procedure: an If or Until line.
          pop();
          // The target of the jump: the label its GOTO statement names, or
          // the label of the statement it continues at.
          auto target = [](const TEquationRec* e) -> int32_t {
            if (!e) return 0;
            if (e->Code.size() >= 2 && e->Code[0] == cwGoto) return e->Code[1];
            return e->Label();
          };
          const int32_t to = eq.IfThen() ? target(eq.IfThen()) : target(eq.IfElse());
          // The range of the target tells what was written: above 32000 the jump goes back to a
          // Repeat, above 30000 it belongs to an If block, and otherwise the user wrote a jump to
          // a label.
          const TConditionKind kind = to > 32000   ? TConditionKind::Until
                                      : to > 30000 ? TConditionKind::BlockIf
                                                   : TConditionKind::JumpIf;
          stack.push_back(ConditionLine(pop(), kind));
          break;
        }
        // The right operand was pushed last and is popped first; the order matters for minus and
        // equals.
        TFormatList r = pop();
        TFormatList l = pop();
        stack.push_back(JoinOperator(std::move(l), std::move(r), w, routine > 0, printStatement));
        break;
      }
      case opDivide: {
        if (!need(2, msgSyntaxErrorShort)) break;
        // a/b/c shows a over b·c: a chain of divisions joins its divisors.
        const int32_t v = routine > 0 ? cwLocal : cwVariable;
        // For a/b/c the words are a, b, divide, c, divide. At the first divide the look ahead
        // finds c and another divide, so b becomes b · c and c is skipped; the second divide then
        // pops the product and a and makes one fraction. Without this the result would be a
        // fraction above a fraction.
        if (pos + 2 < code.size() && code[pos] == v && code[pos + 2] == opDivide) {
          TFormatList d = pop();
          const std::string nm = v == cwLocal
              ? (Sources.LocalName ? Sources.LocalName(code[pos + 1]) : "?")
              : (Sources.VariableName ? Sources.VariableName(code[pos + 1]) : "?");
          stack.push_back(JoinOperator(std::move(d), NameRecord(nm, v == cwLocal), opTimes, false));
          pos += 2;  // the second division is taken again
          break;
        }
        if (pos + 1 < code.size() && code[pos] == cwConstant && code[pos + 1] == opDivide) {
          TFormatList d = pop();
          const double x = constant < eq.Constants.size()
              ? static_cast<double>(eq.Constants[constant]) : 0.0;
          // The constant is used up here and not in its own case, so the counter has to move on
          // here as well.
          ++constant;
          stack.push_back(JoinOperator(std::move(d), NumberRecord(x), opTimes, false));
          pos += 1;
          break;
        }
        TFormatList d = pop();
        TFormatList n = pop();
        stack.push_back(Fraction(std::move(n), std::move(d)));
        break;
      }
      case opNegate:
        if (!need(1, msgSyntaxErrorShort)) break;
        stack.push_back(Negate(pop()));
        break;
      case opPower: {
        if (!need(2, msgSyntaxErrorShort)) break;
        TFormatList e = pop();
        TFormatList b = pop();
        stack.push_back(Power(std::move(b), std::move(e)));
        break;
      }
      case fwSqrt:
        if (!need(1, msgSyntaxErrorShort)) break;
        stack.push_back(SquareRoot(pop()));
        break;
      case fwAbs:
        if (!need(1, msgSyntaxErrorShort)) break;
        stack.push_back(AbsoluteValue(pop()));
        break;
      case fwExp: case fwLog10: case fwLn: case fwSin: case fwCos: case fwTan:
      case fwArcSin: case fwArcCos: case fwArcTan: case fwSinh: case fwCosh: case fwTanh:
        if (!need(1, msgSyntaxErrorShort)) break;
        stack.push_back(JoinCall1(FunctionDisplayName(w, 0), pop()));
        break;
      case fwBessel: case fwComplexFunction: case fwOneArgumentFamily: {
        if (!need(2, msgSyntaxErrorShort)) break;
        // The sub-code was pushed before the argument, so it comes off after it. It picks one
        // function out of the family, and an unknown one leaves the name empty.
        TFormatList a = pop();
        const int32_t sub = ListNumber(pop());
        std::string name = FunctionDisplayName(w, sub);
        if (name.empty()) { ErrorCode = msgSyntaxError; break; }
        if (w == fwOneArgumentFamily && sub == osUnitsOf) a = variableByNumber(std::move(a));
        // The gamma function is the capital Greek letter of the Symbol
        // font, measured as it is drawn.
        if (w == fwOneArgumentFamily && sub == osGamma)
          stack.push_back(JoinCall1("G", std::move(a), fsSymbol));
        else
          stack.push_back(JoinCall1(name, std::move(a)));
        break;
      }
      case fwUserFunction: {
        // A Function call: its arguments and the routine's number on top.
        if (!need(1, msgSyntaxErrorShort)) break;
        const int32_t routineNumber = popNumber();
        const TRoutineShape shape =
            Sources.Routine ? Sources.Routine(routineNumber) : TRoutineShape{};
        const TCallRecord* call = takeCall(nextCall);
        std::vector<int32_t> words;
        if (call) words = call->Words;
        if (shape.Outputs > 0) {
          // One statement per output of a CALL: out_C = P(inputs, C). The
          // statements keep their outputs' names; the last shows the call.
          if (!need(1, msgSyntaxErrorShort)) break;
          const int32_t c = popNumber();
          // Slots 1 to 1000 hold the outputs' names by their number. With more outputs than that
          // the last slot becomes "...", so the display ends in dots.
          if (OutputNames.size() < 1001) OutputNames.resize(1001);
          if (c >= 1 && c <= 1000) OutputNames[static_cast<size_t>(c)] = leftSideText();
          if (c > 1000 || (c == 1000 && shape.Outputs > 1000)) OutputNames[1000] = "...";
          // For CALL P(x : a, b) the statements are a = P(x, 1) and b = P(x, 2). The first stores
          // its name and ends here without a display; the second has the number of the last output
          // and builds the whole call. Setting pos to the end keeps the closing equals from
          // running on an empty stack.
          if (c != shape.Outputs) {
            stack.clear();
            hidden = true;
            pos = code.size();
            break;
          }
          if (!words.empty()) words.pop_back();  // the output number
          size_t inputs = call ? words.size() : static_cast<size_t>(shape.Inputs);
          // One list must remain below the inputs, the left side of the statement; a count that is
          // too large is cut down to what the stack holds.
          if (inputs + 1 > stack.size()) inputs = stack.size() - std::min<size_t>(stack.size(), 1);
          std::vector<TFormatList> args(inputs);
          for (size_t i = inputs; i-- > 0;) args[i] = pop();
          if (call) ShowArrayRange(args, words);
          const int shownInputs = static_cast<int>(args.size());
          for (int32_t i = 1; i <= std::min<int32_t>(shape.Outputs, 1000); ++i)
            args.push_back(NameRecord(OutputNames[static_cast<size_t>(i)], false));
          stack.clear();
          stack.push_back(RoutineCallDisplay(shape.Name, std::move(args), shownInputs, true,
                                             shape.Outputs));
          pos = code.size();
          break;
        }
        // With a call record the count comes from its words, which list the elements of an array
        // range one by one, so it can be larger than the routine's number of inputs.
        // ShowArrayRange folds the elements together afterwards.
        size_t n = call ? words.size() : static_cast<size_t>(shape.Inputs);
        if (n > stack.size()) {
          ErrorCode = msgSyntaxError;
          break;
        }
        std::vector<TFormatList> args(n);
        for (size_t i = n; i-- > 0;) args[i] = pop();
        if (call) ShowArrayRange(args, words);
        stack.push_back(CallDisplay(shape.Name, std::move(args)));
        break;
      }
      case fwModuleCall: {
        // out_C = Subprogram(inputs, C, $COMMON values, their count, problem).
        if (!need(2, msgSyntaxErrorShort)) break;
        const int32_t problem = popNumber();
        const int32_t commons = popNumber();
        // Beyond the common values there must still be the output number and the left side, hence
        // the 2.
        if (commons < 0 || !need(static_cast<size_t>(commons) + 2, msgSyntaxErrorShort)) {
          if (ErrorCode == 0) ErrorCode = msgSyntaxErrorShort;
          break;
        }
        for (int32_t k = 0; k < commons; ++k) pop();
        const int32_t c = popNumber();
        const TRoutineShape p = Sources.Problem ? Sources.Problem(problem) : TRoutineShape{};
        // Output 1 begins a new collection. One is begun in the middle too if none is open, so
        // that names left from an earlier call do not slip into this one.
        if (c == 1 || !CollectingOutputs) {
          CollectedOutputs.clear();
          CollectingOutputs = true;
        }
        // The bottom list of the stack is the statement's left side, and its first visible record
        // is the output's name.
        for (const TFormatRec& r : stack.front())
          if (r.Size > 0) {
            CollectedOutputs.push_back(r);
            break;
          }
        if (c < p.Outputs) {
          stack.clear();
          hidden = true;
          pos = code.size();
          break;
        }
        const size_t inputs =
            std::min(static_cast<size_t>(std::max(0, p.Inputs)), stack.size() - 1);
        std::vector<TFormatList> args(inputs);
        for (size_t i = inputs; i-- > 0;) args[i] = pop();
        // The collected records were measured in earlier statements with another top. Their boxes
        // are set back to the left edge and the present top before they are laid out as arguments.
        for (TFormatRec& r : CollectedOutputs) {
          r.Box = {0, CurTop, r.Width, CurTop + r.Height};
          args.push_back(TFormatList{r});
        }
        CollectedOutputs.clear();
        CollectingOutputs = false;
        stack.clear();
        stack.push_back(RoutineCallDisplay(p.Name, std::move(args), static_cast<int>(inputs),
                                           p.Colon, std::max(1, p.Outputs)));
        pos = code.size();
        break;
      }
      case fwOutsideProcedure: {
        // out_C = PROC(text, inputs, count + 1, outputs, serial, C).
        if (!need(4, msgSyntaxErrorShort)) break;
        // The numbers come off in the reverse of the order given above. The stored input count
        // includes the text, so 1 is taken off to get the true inputs.
        const int32_t c = popNumber();
        const int32_t serial = popNumber();
        const int32_t outputs = popNumber();
        const int32_t inputs = popNumber() - 1;
        if (inputs < 0 || !need(static_cast<size_t>(inputs) + 1, msgSyntaxErrorShort)) {
          if (ErrorCode == 0) ErrorCode = msgSyntaxErrorShort;
          break;
        }
        // Works like the collection for subprograms, but in separate fields, so the two sorts of
        // call do not disturb each other.
        if (c == 1 || !CollectingExternalOutputs) {
          CollectedExternalOutputs.clear();
          CollectingExternalOutputs = true;
        }
        // The statement's left side: the output it gives.
        if (stack.size() > static_cast<size_t>(inputs) + 1)
          for (const TFormatRec& r : stack.front())
            if (r.Size > 0) {
              CollectedExternalOutputs.push_back(r);
              break;
            }
        if (c < outputs) {
          stack.clear();
          hidden = true;
          pos = code.size();
          break;
        }
        std::vector<TFormatList> args(static_cast<size_t>(inputs));
        for (size_t i = args.size(); i-- > 0;) args[i] = pop();
        // The text was pushed before the inputs and is therefore reached after them. A number of 0
        // means that none was given, and the argument list then begins with the first input.
        const int32_t text = popNumber();
        if (text > 0 && Sources.StringConstant)
          args.insert(args.begin(), Single("'" + Sources.StringConstant(text) + "'"));
        const int shownInputs = static_cast<int>(args.size());
        for (TFormatRec& r : CollectedExternalOutputs) {
          r.Box = {0, CurTop, r.Width, CurTop + r.Height};
          args.push_back(TFormatList{r});
        }
        CollectedExternalOutputs.clear();
        CollectingExternalOutputs = false;
        std::string name = Sources.ExternalProcedureName ? Sources.ExternalProcedureName(serial) : "";
        if (name.empty()) name = "????";
        stack.clear();
        stack.push_back(RoutineCallDisplay(name, std::move(args), shownInputs, true,
                                           std::max(1, outputs)));
        pos = code.size();
        break;
      }
      case fwOutsideFunction: {
        // FUNC(text, arguments): serial, text, arguments, their count + 1.
        if (!need(1, msgSyntaxErrorShort)) break;
        // The count includes the text argument. After the arguments the text and the serial number
        // must still be there, which is the 2 in the next test.
        const int32_t n = popNumber() - 1;
        if (n < 0 || !need(static_cast<size_t>(n) + 2, msgSyntaxErrorShort)) {
          if (ErrorCode == 0) ErrorCode = msgSyntaxErrorShort;
          break;
        }
        std::vector<TFormatList> args(static_cast<size_t>(n));
        for (size_t i = args.size(); i-- > 0;) args[i] = pop();
        if (const TCallRecord* call = takeCall(nextCall)) ShowArrayRange(args, call->Words);
        TFormatList textList = pop();
        const int32_t serial = popNumber();
        long text = 0;
        std::string front;
        // The text is either the number of a string constant, shown in quotes, or a string
        // variable, recognised by the $ at its end and shown by its name. Anything else is left
        // out.
        if (ListValue(textList, text)) {
          if (text > 0 && Sources.StringConstant)
            front = "'" + Sources.StringConstant(static_cast<int32_t>(text)) + "'";
        } else if (!textList.empty() && !textList.back().Text.empty() &&
                   textList.back().Text.back() == '$') {
          front = textList.back().Text;
        }
        TFormatList row;
        if (!args.empty()) row = JoinRow(std::move(args), std::string(1, ListSeparator) + " ");
        if (!front.empty()) {
          TFormatList t = Single(front + ListSeparator + " ");
          if (!row.empty()) {
            ShiftH(row, t.front().Box.Right + 2 - ListBox(row).Left);
            AlignAxis(t, row);
            Append(t, std::move(row));
          }
          row = std::move(t);
        }
        if (row.empty()) row = Single("");
        AddHead(row);
        Parenthesize(row);
        std::string name = Sources.ExternalFunctionName ? Sources.ExternalFunctionName(serial) : "";
        if (name.empty()) name = "????";
        TFormatList nameList{NewFormatRec(name, BaseSize, fsBold)};
        nameList.front().IsFuncName = true;
        AlignAxis(row, nameList);
        TFormatRec& nr = nameList.front();
        const int left = ListBox(row).Left;
        nr.Box.Left = left;
        nr.Box.Right = left + nr.Width;
        ShiftH(row, nr.Box.Right + 2 - left);
        Append(nameList, std::move(row));
        AddHead(nameList);
        stack.push_back(std::move(nameList));
        break;
      }
      case fwSumStart: case fwProductStart: {
        // The summand is shown from its text; the code of its terms is passed
        // over up to the pair of words 197 (with the records it consumes).
        const TSumRecord* sum = nextSum;
        if (nextSum) nextSum = nextSum->Next.get();
        // Two end words directly after each other close the summand; a different word between them
        // sets the count back to 0. Argument words are stepped over, so that an argument equal to
        // the end word is not taken for one.
        int ends = 0;
        while (pos < code.size() && ends < 2) {
          const int32_t x = code[pos++];
          if (x == fwSumEnd) { ++ends; continue; }
          ends = 0;
          if (x == cwConstant) ++constant;
          else if (x == cwString) ++string;
          else if (x == fwUserFunction || x == fwOutsideFunction) takeCall(nextCall);
          else if (x == fwListFunction) takeCall(nextList);
          else if (IsPropertyCode(x) && x != SubstanceConstantCode && nextFluid)
            nextFluid = nextFluid->NextFluid.get();
          else if (OperandHasArgument(x) && pos < code.size()) ++pos;
        }
        if (!sum) { ErrorCode = msgSyntaxError; break; }
        // The limits as typed: a name or an expression, not its value.
        const auto limit = [](const std::string& text, int32_t value) {
          return text.empty() ? std::to_string(value) : text;
        };
        stack.push_back(SumOrProduct(w == fwProductStart, sum->Expression, sum->IndexName,
                                     limit(sum->LowText, sum->Low),
                                     limit(sum->HighText, sum->High)));
        break;
      }
      case fwIntegral: {
        // 1, f, x, number (the table form) or 1, f, x, number, low, high, step.
        if (!need(4, msgSyntaxErrorShort)) break;
        // The two forms have different operands on top: the integral's number in the table form,
        // the step in the other. A step could lie in the same range by chance, so the number must
        // also belong to a record that is marked as table based.
        long number = 0;
        const bool tableForm = ListValue(stack.back(), number) && number >= 88881 && number <= 88889 &&
                               [&] {
                                 for (const TIntegralObj* o = eq.Integrals(); o; o = o->Next.get())
                                   if (o->Number == number) return o->TableBased != 0;
                                 return false;
                               }();
        TFormatList low, high;
        if (!tableForm) {
          if (!need(7, msgSyntaxErrorShort)) break;
          pop();  // the step
          high = pop();
          low = pop();
        }
        const int32_t id = popNumber();
        const TIntegralObj* found = nullptr;
        // The search begins at the record that is expected next and then goes through all of them,
        // so integrals whose words come in another order than their records are still found.
        for (const TIntegralObj* o = nextIntegral; o && !found; o = o->Next.get())
          if (o->Number == id) found = o;
        if (!found)
          for (const TIntegralObj* o = eq.Integrals(); o && !found; o = o->Next.get())
            if (o->Number == id) found = o;
        if (!found) { ErrorCode = msgIntegralsNested; break; }
        nextIntegral = found->Next.get();
        // After the last integral the limits are done, and fractions later in the statement are
        // stacked again.
        if (!nextIntegral) InlineSlash = false;
        const int32_t variable = popNumber();
        TFormatList integrand = pop();
        pop();  // the sub-code
        const std::string name = Sources.VariableName ? Sources.VariableName(variable) : "?";
        stack.push_back(tableForm ? Integral(std::move(integrand), name, nullptr, nullptr)
                                  : Integral(std::move(integrand), name, &low, &high));
        break;
      }
      case fwInterpolate: {
        // sub, table, wanted column, x column, marker (< 0: written first), x.
        if (!need(6, msgSyntaxErrorShort)) break;
        TFormatList x = pop();
        // The default holds when no number can be read from the marker, which then counts as the
        // wanted column written first.
        long marker = 1;
        ListValue(pop(), marker);
        TFormatList xColumn = pop();
        TFormatList wanted = pop();
        int32_t ref = 0;
        TFormatList table = tableList(pop(), ref);
        const std::string name = FunctionDisplayName(w, popNumber());
        if (ErrorCode != 0) break;
        if (name.empty()) { ErrorCode = msgSyntaxError; break; }
        wanted = columnList(std::move(wanted), ref);
        xColumn = columnList(std::move(xColumn), ref);
        // The last argument names the column it gives: x = value.
        std::string label = xColumn.front().Text;
        if (label.size() >= 2 && label.front() == '\'') label = label.substr(1, label.size() - 2);
        TFormatList given = Single(label + " = ");
        ShiftH(x, given.front().Box.Right - ListBox(x).Left);
        AlignAxis(given, x);
        Append(given, std::move(x));
        AddHead(given);
        std::vector<TFormatList> args;
        args.push_back(std::move(table));
        // The operands are stored in a fixed order; the marker restores the order in which the
        // user wrote the two columns.
        if (marker < 0) {
          args.push_back(std::move(xColumn));
          args.push_back(std::move(wanted));
        } else {
          args.push_back(std::move(wanted));
          args.push_back(std::move(xColumn));
        }
        args.push_back(std::move(given));
        pushCall(name, std::move(args), 3);
        break;
      }
      case fwInterpolate2D: {
        // 1, table, three columns, the places of the x and y columns, x, y, points.
        if (!need(10, msgSyntaxErrorShort)) break;
        pop();  // the number of points
        TFormatList values[2];
        values[1] = pop();
        values[0] = pop();
        int32_t places[2];
        places[1] = popNumber();
        places[0] = popNumber();
        TFormatList cols[3];
        for (int k = 2; k >= 0; --k) cols[k] = pop();
        int32_t ref = 0;
        TFormatList table = tableList(pop(), ref);
        const int32_t sub = popNumber();
        if (ErrorCode != 0) break;
        std::vector<TFormatList> args;
        args.push_back(std::move(table));
        if (sub == i2Interpolate2DMatrix) {  // the matrix form: the table, x and y
          args.push_back(std::move(values[0]));
          args.push_back(std::move(values[1]));
          pushCall("Interpolate2DM", std::move(args), 3);
          break;
        }
        std::string labels[3];
        for (int k = 0; k < 3; ++k) {
          cols[k] = columnList(std::move(cols[k]), ref);
          labels[k] = cols[k].front().Text;
          if (labels[k].size() >= 2 && labels[k].front() == '\'')
            labels[k] = labels[k].substr(1, labels[k].size() - 2);
          args.push_back(std::move(cols[k]));
        }
        for (int k = 0; k < 2; ++k) {
          // The place says which of the three columns is meant, counted from 1: places 1 and 3
          // label the values with the first and the third column. The clamp keeps a bad place
          // within the array.
          const int c = std::clamp(places[k], 1, 3) - 1;
          TFormatList given = Single(labels[c] + " = ");
          ShiftH(values[k], given.front().Box.Right - ListBox(values[k]).Left);
          AlignAxis(given, values[k]);
          Append(given, std::move(values[k]));
          AddHead(given);
          args.push_back(std::move(given));
        }
        pushCall("Interpolate2D", std::move(args), 3);
        break;
      }
      case fwColumnStatistic: {
        // sub, table, column, first row, last row (PROBABILITY: sub and four values).
        if (!need(5, msgSyntaxErrorShort)) break;
        TFormatList a4 = pop();
        TFormatList a3 = pop();
        TFormatList a2 = pop();
        TFormatList a1 = pop();
        const int32_t sub = popNumber();
        const std::string name = FunctionDisplayName(w, sub);
        if (name.empty()) { ErrorCode = msgSyntaxError; break; }
        std::vector<TFormatList> args;
        // Probability takes its four values as arguments. The other functions show the table and
        // the column, and the two row operands are dropped after they have been popped.
        if (sub == ssProbability) {
          args.push_back(std::move(a1));
          args.push_back(std::move(a2));
          args.push_back(std::move(a3));
          args.push_back(std::move(a4));
        } else {
          int32_t ref = 0;
          a1 = tableList(std::move(a1), ref);
          if (ErrorCode != 0) break;
          args.push_back(std::move(a1));
          args.push_back(columnList(std::move(a2), ref));
        }
        pushCall(name, std::move(args), 2);
        break;
      }
      case fwLookup: case fwLookupColumn: case fwLookupRow: {
        // 244: sub, table, row, column, kind; 245: sub, table, row, value;
        // 246: sub, table, column, kind, value.
        const size_t count = w == fwLookupColumn ? 4 : 5;
        if (!need(count, msgSyntaxErrorShort)) break;
        std::vector<TFormatList> ops(count - 1);
        for (size_t k = ops.size(); k-- > 0;) ops[k] = pop();
        const std::string name = FunctionDisplayName(w, popNumber());
        if (name.empty()) { ErrorCode = msgSyntaxError; break; }
        int32_t ref = 0;
        TFormatList table = tableList(std::move(ops[0]), ref);
        if (ErrorCode != 0) break;
        std::vector<TFormatList> args;
        args.push_back(std::move(table));
        // The operands kept differ by word: a lookup shows row and column, a column lookup shows
        // row and value, and a row lookup shows column and value. The kind operand is the
        // compiler's own and is not shown.
        if (w == fwLookup) {
          args.push_back(std::move(ops[1]));
          args.push_back(columnList(std::move(ops[2]), ref));
        } else if (w == fwLookupColumn) {
          args.push_back(std::move(ops[1]));
          args.push_back(std::move(ops[2]));
        } else {
          args.push_back(columnList(std::move(ops[1]), ref));
          args.push_back(std::move(ops[3]));
        }
        // The table's name and its separator first; the argument after it
        // is moved right by 10/9 of its distance to the separator's right
        // edge, which sets it a little apart from a long table name.
        const std::string separator = std::string(1, ListSeparator) + " ";
        TFormatList row = std::move(args[0]);
        TFormatList sep{NewFormatRec(separator, BaseSize, fsPlain)};
        ShiftH(sep, ListBox(row).Right - sep.front().Box.Left);
        AlignAxis(row, sep);
        const int tableRight = sep.front().Box.Right;
        // With the argument at 0 and the separator ending at 90 the shift is 900 / 9 = 100, which
        // leaves a gap of 10 pixels.
        ShiftH(args[1], (tableRight - ListBox(args[1]).Left) * 10 / 9);
        AlignAxis(sep, args[1]);
        Append(row, std::move(sep));
        Append(row, std::move(args[1]));
        std::vector<TFormatList> rest;
        rest.push_back(std::move(row));
        rest.push_back(std::move(args[2]));
        row = JoinRow(std::move(rest), separator);
        Parenthesize(row);
        stack.push_back(PutName(name, std::move(row), true, 3));
        break;
      }
      case fwTableValue: {
        // table name, row, column.
        if (!need(3, msgSyntaxErrorShort)) break;
        TFormatList column = pop();
        TFormatList row = pop();
        TFormatList table = pop();
        long n = 0;
        // A column above StringColumnBase is a name and is shown in quotes; otherwise the operand
        // is kept as an expression.
        if (ListValue(column, n) && n > StringColumnBase && Sources.StringConstant)
          column = Single("'" + Sources.StringConstant(static_cast<int32_t>(n - StringColumnBase)) + "'");
        stack.push_back(JoinCall3("TableValue", std::move(table), std::move(row), std::move(column)));
        break;
      }
      case fwErrorWarning: {
        // CALL ERROR('text', value): the statement ends with the call.
        if (!need(3, msgSyntaxErrorShort)) break;
        TFormatList value = pop();
        const int32_t message = ListNumber(pop());
        const int32_t sub = ListNumber(pop());
        std::string text = message < 1 || !Sources.StringConstant
                               ? std::string() : Sources.StringConstant(message);
        // Long messages are shortened for display: from 31 characters on, the first 26 and two
        // points are kept.
        if (text.size() >= 31) text = text.substr(0, 26) + "..";
        std::vector<TFormatList> args;
        args.push_back(Single("'" + text + "'"));
        // A value that was not given is compiled as the blank value (or 0):
        // the call shows only what the user wrote.
        size_t last = pos >= 2 ? pos - 2 : 0;  // the value's last word
        if (last > 0 && code[last] == opComma) --last;
        const bool blankValue = pos >= 2 && code[last] == cwConstant && constant >= 1 &&
                                constant <= eq.Constants.size() &&
                                std::fabs(eq.Constants[constant - 1]) >= BlankValue / 2;
        // A value written as 0 is a value like any other.
        if (!blankValue) args.push_back(std::move(value));
        TFormatList row = JoinRow(std::move(args), std::string(1, ListSeparator) + " ");
        Parenthesize(row);
        stack.clear();
        stack.push_back(PutName(sub == msWarning ? "Call WARNING" : "Call ERROR", std::move(row), true));
        pos = code.size();
        break;
      }
      case fwConvert: {
        // The factor and two units texts (numbers above 24,001 name them).
        if (!need(3, msgSyntaxErrorShort)) break;
        TFormatList u2 = pop();
        TFormatList u1 = pop();
        TFormatList factor = pop();
        constexpr int32_t unitsBase = 24002;
        const int32_t n1 = ListNumber(u1), n2 = ListNumber(u2);
        auto unitsOf = [&](int32_t n) {
          return Sources.StringConstant ? Sources.StringConstant(n - unitsBase) : std::string();
        };
        // Both texts given as units numbers turn the call into a factor in front of a fraction of
        // units. 24005 stands for string constant 3. If one of them is something else, the call is
        // shown by name with its two arguments.
        if (n1 >= unitsBase && n2 >= unitsBase) {
          // [factor · from/to]: the units as a fraction, in square brackets.
          TFormatList from = Single(UnitsText(unitsOf(n1)));
          std::string toText = unitsOf(n2);
          if (toText.empty()) toText = "1";
          toText = UnitsText(toText);
          if (toText != "1") from = Fraction(std::move(from), Single(toText));
          TFormatList product = JoinOperator(std::move(factor), std::move(from), opTimes, false);
          // Parenthesize reads this field for the shape of its tall brackets, so the old value is
          // put back at once; later brackets would otherwise change their shape too.
          const bool square = SquareBrackets;
          SquareBrackets = true;
          Parenthesize(product);
          SquareBrackets = square;
          stack.push_back(std::move(product));
        } else {
          if (n1 >= unitsBase) u1 = Single("'" + unitsOf(n1) + "'");
          if (n2 >= unitsBase) u2 = Single("'" + unitsOf(n2) + "'");
          stack.push_back(JoinCall2("Convert", std::move(u1), std::move(u2), true));
        }
        break;
      }
      case fwRelation: {
        if (!need(3, msgBadBooleanOperator)) break;
        TFormatList b = pop();
        TFormatList a = pop();
        const int32_t sub = ListNumber(pop());
        // Relation uses the sub-code as an index, so it must be checked before the call.
        if (sub < 1 || sub > 8) { ErrorCode = msgSyntaxError; break; }
        stack.push_back(Relation(std::move(a), std::move(b), sub));
        break;
      }
      case fwIf: {
        // IF(a, b, x, y, z): the five arguments with the argument separator.
        if (!need(5, msgSyntaxErrorShort)) break;
        std::vector<TFormatList> args(5);
        for (int k = 4; k >= 0; --k) args[static_cast<size_t>(k)] = pop();
        TFormatList row = std::move(args[0]);
        for (size_t k = 1; k < 5; ++k)
          row = JoinOperator(std::move(row), std::move(args[k]), opComma, false);
        Parenthesize(row);
        stack.push_back(PutName("If ", std::move(row), true, 0));
        break;
      }
      case fwPolarToRect: {
        // m∠a: the angle sign of the Symbol font between magnitude and angle.
        if (!need(3, msgSyntaxErrorShort)) break;
        TFormatList b = pop();
        TFormatList a = pop();
        if (ListNumber(pop()) != psPolarToRect) { ErrorCode = msgSyntaxError; break; }
        std::vector<TFormatList> parts;
        parts.push_back(std::move(a));
        parts.push_back(std::move(b));
        stack.push_back(JoinRow(std::move(parts), std::string(" \xD0 "), fsSymbol));
        break;
      }
      case fwListFunction: {
        // Min, Max, Average, Sum, Print: a count, the arguments, a sub-code.
        if (!need(1, msgSyntaxErrorShort)) break;
        // The count lies on top, then the arguments, and the sub-code is at the bottom. One list
        // more than the count is therefore needed.
        const int32_t k = ListNumber(pop());
        if (k < 1 || !need(static_cast<size_t>(k) + 1, msgSyntaxErrorShort)) { if (ErrorCode == 0) ErrorCode = msgSyntaxErrorShort; break; }
        std::vector<TFormatList> args(static_cast<size_t>(k));
        for (int32_t i = k - 1; i >= 0; --i) args[static_cast<size_t>(i)] = pop();
        const int32_t sub = ListNumber(pop());
        const char* name = sub == lsMin ? "Min" : sub == lsMax ? "Max" : sub == lsAverage ? "Average"
                         : sub == lsSum ? "Sum" : sub == lsPrint ? "Print" : nullptr;
        if (!name) { ErrorCode = msgSyntaxError; break; }
        // An array range X[1..5] is shown once.
        if (const TCallRecord* call = takeCall(nextList)) ShowArrayRange(args, call->Words);
        // Print is compiled as (append flag, file name, items...): neither
        // the flag nor the file is shown.
        if (sub == lsPrint) args.erase(args.begin(), args.begin() + std::min<size_t>(2, args.size()));
        if (args.empty()) { ErrorCode = msgSyntaxErrorShort; break; }
        TFormatList row = JoinRow(std::move(args), std::string(1, ListSeparator) + " ");
        // Print is shown like a statement, its name followed by the items without brackets.
        if (sub != lsPrint) Parenthesize(row);
        stack.push_back(PutName(name, std::move(row), true));
        break;
      }
      case fwArrayElement: {
        // The name, a mode, the indices and their count + 1 on top.
        if (!need(1, msgSyntaxErrorShort)) break;
        const int32_t k = ListNumber(pop()) - 1;
        if (k < 1 || !need(static_cast<size_t>(k) + 2, msgSyntaxErrorShort)) { ErrorCode = msgSyntaxErrorShort; break; }
        std::vector<TFormatList> idx(static_cast<size_t>(k));
        for (int32_t i = k - 1; i >= 0; --i) idx[static_cast<size_t>(i)] = pop();
        const int32_t mode = ListNumber(pop());
        TFormatList name = pop();
        if (mode != asArrayElement) {
          // Other modes are never written by the compiler: the lists stay
          // apart, which ends as a syntax error.
          stack.push_back(std::move(name));
          for (TFormatList& l : idx) stack.push_back(std::move(l));
          break;
        }
        TFormatRec& n = name.front();
        // A name stored as a quoted text loses its quotes, and has to be measured again so that
        // the indices follow it closely.
        if (n.Text.size() >= 2 && n.Text.front() == '\'' && n.Text.back() == '\'') {
          n.Text = n.Text.substr(1, n.Text.size() - 2);
          n.Width = FormatTextWidth(n.Text, n.Size, n.Style) + 3 * XUnit;
          n.Box.Right = n.Box.Left + n.Width;
        }
        TFormatList row = JoinRow(std::move(idx), std::string(1, ListSeparator));
        // A[i, j]: the indices drop as a subscript of the name.
        for (TFormatRec& r : row) {
          if (r.Size > 0) r.Size = n.Size - 2;
          r.Box.Top += (n.Size / 2) * YUnit;
          r.Box.Bottom = n.Box.Bottom;
        }
        ShiftH(row, n.Box.Right - 2 * XUnit - ListBox(row).Left);
        // The name's box is widened over its indices. This must come before Append, because n
        // refers to a record inside the list, and inserting may move the records.
        Unite(n.Box, ListBox(row));
        Append(name, std::move(row));
        stack.push_back(std::move(name));
        break;
      }
      case fwUnitSystemTest: {
        if (!need(1, msgSyntaxErrorShort)) break;
        const int32_t key = ListNumber(pop());
        const std::string word = Sources.UnitSystemKeyword ? Sources.UnitSystemKeyword(key) : "";
        stack.push_back(Single("UnitSystem('" + word + "')", -2, fsBold));
        break;
      }
      case fwTwoArgumentFamily: {
        if (!need(3, msgSyntaxErrorShort)) break;
        TFormatList b = pop();
        TFormatList a = pop();
        const int32_t sub = ListNumber(pop());
        const std::string name = FunctionDisplayName(w, sub);
        if (name.empty()) { ErrorCode = msgSyntaxError; break; }
        // INTEGRALVALUE(t, y) names y by its number.
        if (sub == tsIntegralValue) b = variableByNumber(std::move(b));
        // UNCERTAINTYOF(x) is written with one argument: the variable's number
        // beside it is the compiler's own.
        if (sub == tsUncertaintyOf) {
          stack.push_back(JoinCall1(name, std::move(a)));
          break;
        }
        stack.push_back(JoinCall2(name, std::move(a), std::move(b), true));
        break;
      }
      case fwThreeArgumentFamily: {
        if (!need(4, msgSyntaxErrorShort)) break;
        TFormatList c = pop();
        TFormatList b = pop();
        TFormatList a = pop();
        const int32_t sub = ListNumber(pop());
        const std::string name = FunctionDisplayName(w, sub);
        if (name.empty()) { ErrorCode = msgSyntaxError; break; }
        if (sub == hsConvertTemp) {
          // The scales as their letters: ConvertTemp(C, K, 25).
          for (TFormatList* l : {&a, &b}) {
            long n = 0;
            if (ListValue(*l, n) && n >= UnitsTextBase && Sources.StringConstant)
              *l = Single(UpperAscii(Sources.StringConstant(static_cast<int32_t>(n - UnitsTextBase))));
          }
        }
        if (sub == hsRandom) {
          long n = 0;
          if (ListValue(c, n) && n == NoRandomSeed) c = Single("Seed");
        }
        stack.push_back(JoinCall3(name, std::move(a), std::move(b), std::move(c)));
        break;
      }
      default:
        // The property functions: the constants of a substance take the
        // substance alone; the others their state arguments as well.
        if (!IsPropertyCode(w)) break;  // words without a layout of their own are passed over
        if (w == SubstanceConstantCode) {
          if (!need(2, msgSyntaxErrorShort)) break;
          TFormatList substance = pop();
          const std::string name = FunctionDisplayName(w, ListNumber(pop()));
          if (name.empty()) { ErrorCode = msgSyntaxError; break; }
          TFormatList text = Single(Unquoted(substance.empty() ? std::string() :
                                             substance.front().Text));
          Parenthesize(text);
          stack.push_back(PutName(name, std::move(text), true));
        } else {
          // The equation's substance objects come in the order of their code words.
          const TFluid* call = nextFluid;
          if (!call) { ErrorCode = msgNestedPropertyCall; break; }
          nextFluid = call->NextFluid.get();
          // The kinds array has four places and is read from 1, so at most three arguments can be
          // labelled.
          const size_t n = static_cast<size_t>(std::clamp(call->ArgCount, 0, 3));
          const bool hasSub = PropertyCodeHasSelector(w);
          if (!need(n + 1 + (hasSub ? 1 : 0), msgSyntaxErrorShort)) break;
          TFormatList substance = pop();
          std::vector<TFormatList> args(n);
          for (size_t i = n; i-- > 0;) args[i] = pop();
          // Only some property words have a selector below their arguments. Popping one that is
          // not there would take the left operand of the surrounding expression.
          const std::string name = FunctionDisplayName(w, hasSub ? ListNumber(pop()) : 0);
          if (name.empty()) { ErrorCode = msgSyntaxError; break; }
          stack.push_back(PropertyCall(name, std::move(substance), std::move(args), call->ArgKind));
        }
        break;
    }
  }
  // Each argument of a Module's CALL is a statement of its own. Their values are gathered while
  // the key stays the same, and the last one shows the whole call; the others return an empty
  // list.
  if (moduleTie && ErrorCode == 0 && stack.size() == 1) {
    if (moduleKey != ModuleCallKey) ModuleCallArguments.clear();
    ModuleCallKey = moduleKey;
    ModuleCallArguments.push_back(std::move(stack.back()));
    stack.clear();
    // The next statement decides: when its text does not begin with this key, no further argument
    // will come. A missing next statement counts as the end as well.
    const bool last = !eq.Next || eq.Next->Text.compare(0, moduleKey.size(), moduleKey) != 0;
    if (!last) return {};
    // atoi stops at the backslash, so the key "@3\2." read from its second character gives problem
    // 3.
    const TRoutineShape p = Sources.Problem
        ? Sources.Problem(std::atoi(moduleKey.c_str() + 1)) : TRoutineShape{};
    std::vector<TFormatList> args = std::move(ModuleCallArguments);
    ModuleCallArguments.clear();
    ModuleCallKey.clear();
    const int inputs = std::min(static_cast<int>(args.size()), std::max(0, p.Inputs));
    const int outputs = static_cast<int>(args.size()) - inputs;
    // The values were laid out with the tops of their own statements. All are brought to the
    // present top before they are joined.
    for (TFormatList& a : args) ShiftV(a, top - ListBox(a).Top);
    return RoutineCallDisplay(p.Name, std::move(args), inputs, p.Colon, std::max(1, outputs));
  }
  if (hidden || stack.empty() || ErrorCode != 0) return {};
  // With an empty statement the label is alone on the stack and is shown as it is.
  if (labelled && stack.size() == 2) {
    // The label stands in front of its statement.
    TFormatList statement = pop();
    TFormatList row = pop();
    ShiftH(statement, ListBox(row).Right - ListBox(statement).Left);
    AlignAxis(row, statement);
    Append(row, std::move(statement));
    AddHead(row);
    stack.push_back(std::move(row));
  }
  // Lists left over mean that a word was not understood or that operands were missing. Nothing is
  // shown then, since part of an equation would be misleading.
  if (stack.size() > 1) {
    ErrorCode = msgSyntaxError;
    return {};
  }
  TFormatList result = std::move(stack.back());
  // A block line stands one level out, because its own formatting has already raised the level. At
  // level 1 an If gets indent 0 and its body one step.
  if (routine > 0 && !result.empty())
    result.front().Indent = IndentStep * (result.front().IsBlockLine ? IndentLevel - 1 : IndentLevel);
  return result;
}


// ---- Sums, integrals and routine calls -------------------------------------------------

TFormatList TFormulaTypesetter::WithVariableUnits(TFormatList name, const std::string& units) const {
  // Units that end in $ name a string variable, whose present text is used in their place. If
  // nothing is found the name is returned without brackets.
  std::string text = units;
  if (!text.empty() && text.back() == '$')
    text = Sources.StringVariableText ? Sources.StringVariableText(text) : std::string();
  text = UnitsText(text);
  if (text.empty()) return name;
  return WithUnits(std::move(name), text, false);
}

namespace {

// A named constant's value in the automatic format with 6 digits.
std::string NamedConstantText(double v) {
  // The digit count is a global setting that the formatting reads, so it is put back before
  // returning, as in NumberText.
  const auto saved = Settings.AutoFormatDigits;
  Settings.AutoFormatDigits = 6;
  std::string s = FormatNumberPlain(v, MakeFormat(fkAutomatic, 6));
  Settings.AutoFormatDigits = saved;
  return s;
}

}  // namespace

namespace {

// Characters that end a token of a summand text at subscript level 0.
bool EndsSummandToken(char c) {
  return c == '\t' || c == ' ' || c == '/' || c == '=' || c == '^' || c == UnaryMinusChar;
}

}  // namespace

// Typesets a summand from its typed text, as its code is not laid out. The text is first
// normalised and then cut into three sorts of piece: exponents, operators with their blanks, and
// names or numbers. Typed blanks are dropped at the start, so those found later all come from the
// normalising step.
TFormatList TFormulaTypesetter::SummandText(const std::string& text) const {
  // Operators get blanks around them; a product is a blank.
  std::string t;
  for (char c : text) {
    switch (c) {
      case ' ': break;
      case UnaryMinusChar: t += EnDash; break;
      case '+': t += " + "; break;
      case '-': t += std::string(" ") + EnDash + " "; break;
      case '/': t += " / "; break;
      case '*': t += " "; break;
      case '(': t += "( "; break;
      case ')': t += " )"; break;
      default: t += c; break;
    }
  }
  TFormatList out;
  int right = 0;
  // Sets each piece one unit behind the one before, whatever position it was measured at, and
  // keeps its width. Vertical shifts made earlier remain.
  auto place = [&](TFormatRec r) {
    const int w = r.Box.Right - r.Box.Left;
    r.Box.Left = out.empty() ? 0 : right + XUnit;
    r.Box.Right = r.Box.Left + w;
    right = r.Box.Right;
    out.push_back(std::move(r));
  };
  size_t i = 0;
  while (i < t.size()) {
    if (t[i] == '^') {
      // An exponent: small, raised, a superscript region of its own.
      size_t j = ++i;
      int depth = 0;
      for (; j < t.size(); ++j) {
        const char c = t[j];
        if (c == '(' || c == '[') ++depth;
        if (c == ')' || c == ']') --depth;
        if (depth <= 0 && (c == ListSeparator || c == ' ' || c == '\'' || c == '*' || c == '+' ||
                           c == '-' || c == '/' || c == '=' || c == '^' || c == '{' ||
                           c == EnDash || c == UnaryMinusChar))
          break;
      }
      TFormatRec e = NewFormatRec(t.substr(i, j - i), BaseSize - 3, fsPlain);
      e.Role = frSuperStart;
      e.Width += XUnit;
      e.Box.Right += XUnit;
      const int rise = LineHeight / 4;
      e.Box.Top -= rise;
      e.Box.Bottom -= rise;
      place(e);
      // A visible exponent has the start role alone, so an empty record of size 0 follows to close
      // the region. Without it the rest of the summand would be taken for part of the exponent
      // when heights and axes are measured.
      TFormatRec end = NewFormatRec("", 0, fsPlain);
      end.Role = frSuperEnd;
      end.Box = {right, e.Box.Top, right, e.Box.Top};
      out.push_back(end);
      i = j;
      continue;
    }
    if (t[i] == ' ' || t[i] == '\t' || (EndsSummandToken(t[i]) && t[i] != '^')) {
      // A run of blanks around at most one operator: a place to break.
      size_t j = i;
      // One operator is taken per run. With a second one the run ends in front of it, and that
      // operator begins a piece of its own.
      bool op = false;
      while (j < t.size() && (t[j] == ' ' || t[j] == '\t' ||
                              (!op && (t[j] == '/' || t[j] == '=' || t[j] == '+' || t[j] == EnDash)))) {
        if (t[j] != ' ' && t[j] != '\t') op = true;
        ++j;
      }
      // Moves on by one character when nothing matched, so that the outer loop cannot stand still.
      if (j == i) ++j;
      TFormatRec r = NewFormatRec(t.substr(i, j - i), BaseSize, fsPlain);
      r.Kind = bkOperator;
      place(r);
      i = j;
      continue;
    }
    // A name or number, its subscripts written with "_" and ended by 160.
    std::string token;
    int level = 0;
    bool arithmetic = false;
    size_t j = i;
    for (; j < t.size() && token.size() < FormatTextMax; ++j) {
      const char c = t[j];
      // The brackets of an index become the subscript mark and the code that ends it. Blanks
      // inside are skipped: X[i+1], normalised to "X[i + 1]", gives X_i+1 with the end code behind
      // it, and the arithmetic flag keeps the plus lowered.
      if (c == '[') { token += '_'; ++level; continue; }
      if (c == ']') { token += '\xA0'; if (level > 0) --level; continue; }
      if (level > 0) {
        if (c == ' ') continue;
        if (c == '*' || c == '+' || c == '-' || c == '/' || c == EnDash || c == UnaryMinusChar)
          arithmetic = true;
        token += c;
        continue;
      }
      // At level 0 an operator or a round bracket ends the token. Within an index these characters
      // have been handled above and do not come here.
      if (EndsSummandToken(c) || c == '+' || c == EnDash || c == '(' || c == ')') break;
      token += c;
    }
    if (j == i) {
      // A parenthesis standing alone.
      token = t.substr(i, 1);
      j = i + 1;
    }
    bool symbol = false;
    MakeDisplayName(token, FormatTextMax, symbol);
    TFormatRec r = NewFormatRec(token, BaseSize, symbol ? fsSymbol : fsPlain);
    r.IndexArithmetic = arithmetic;
    place(r);
    i = j;
  }
  // An empty summand still gets one record, as the brackets around it need something to enclose.
  if (out.empty()) out.push_back(NewFormatRec("", BaseSize, fsPlain));
  AddHead(out);
  return out;
}

TFormatList TFormulaTypesetter::SumOrProduct(bool product, const std::string& summand,
                                             const std::string& index, std::string lower,
                                             std::string upper) const {
  // A limit with a subscript ends the subscript before its first operator:
  // N_max-1 lowers only "max". The lower limit is a typed expression as
  // well, and gets the same.
  for (std::string* limit : {&lower, &upper}) {
    const size_t us = limit->find('_');
    if (us == std::string::npos) continue;
    const size_t op = limit->find_first_of(std::string("+-/*)([]") + EnDash, us + 1);
    if (op != std::string::npos) limit->insert(op, 1, '\x0B');
  }
  TFormatRec low = NewFormatRec(index + "=" + lower, BaseSize - 3, fsPlain);
  TFormatRec high = NewFormatRec(upper, BaseSize - 3, fsPlain);
  // The summand is finished and bracketed first, because the sign and its limits are placed by its
  // axis and its left edge.
  TFormatList body = SummandText(summand);
  Parenthesize(body);

  TFormatRec sign = NewFormatRec(product ? "P" : "S", 24, fsSymbol);
  sign.Kind = product ? bkProductSign : bkSumSign;
  if (product) sign.Width += 2 * XUnit;
  // The lower limit is often wider than the sign, so the sign's box takes the larger width, and
  // both limits are centred within it.
  sign.Width = std::max(sign.Width, low.Width) + 3 * XUnit;
  sign.Box.Right = sign.Box.Left + sign.Width;
  // AlignAxis works on lists, so a copy of the sign is aligned and then read back.
  TFormatList signList{sign};
  AlignAxis(body, signList);
  sign = signList.front();
  const int left = ListBox(body).Left;
  sign.Box.Left = left;
  sign.Box.Right = left + sign.Width;

  // Keeps the limit's width and height and moves it to the middle of the sign, with its bottom
  // edge at the height given.
  auto centre = [&](TFormatRec& r, int bottom) {
    const int w = r.Box.Right - r.Box.Left, h = r.Box.Bottom - r.Box.Top;
    r.Box.Left = sign.Box.Left + (sign.Width - w) / 2;
    r.Box.Right = r.Box.Left + w;
    r.Box.Bottom = bottom;
    r.Box.Top = bottom - h;
  };
  centre(low, sign.Box.Bottom + 8 * YUnit);
  centre(high, sign.Box.Top + 4 * YUnit);
  ShiftH(body, sign.Box.Right + 4 * XUnit - ListBox(body).Left);
  TFormatList out{sign, low, high};
  Append(out, std::move(body));
  AddHead(out);
  return out;
}

TFormatList TFormulaTypesetter::Integral(TFormatList integrand, const std::string& variable,
                                         TFormatList* lower, TFormatList* upper) const {
  // Limits: 4 smaller, drawn closer together.
  auto reduce = [&](TFormatList& l) {
    // Horizontal distances shrink to seven tenths around the list's own left edge, so the limit
    // does not wander as it would if the factor were applied to the coordinates themselves.
    // Heights are left alone.
    const int x0 = ListBox(l).Left;
    for (TFormatRec& r : l) {
      if (r.Size > 0) r.Size = std::max(1, r.Size - 4);
      r.Box.Left = x0 + (r.Box.Left - x0) * 7 / 10;
      r.Box.Right = x0 + (r.Box.Right - x0) * 7 / 10;
      r.Width = r.Box.Right - r.Box.Left;
    }
  };
  // The height is taken before the brackets are added, as it sets the size of the sign.
  const int h = GetHeight(integrand);
  Parenthesize(integrand);

  // d and the variable after a blank.
  TFormatRec blank = NewFormatRec(" ", BaseSize, fsPlain);
  TFormatRec d = NewFormatRec("d", BaseSize, fsPlain);
  TFormatList var = NameRecord(variable, false);
  TFormatRec v = var.front();
  const TFormatBox ib = ListBox(integrand);
  // The blank, the d and the variable are placed in a row behind the closing bracket, and then
  // lined up with the integrand as one list.
  TFormatList diff{blank, d, v};
  diff[0].Box.Left = ib.Right;
  diff[0].Box.Right = ib.Right + blank.Width;
  diff[1].Box.Left = diff[0].Box.Right;
  diff[1].Box.Right = diff[1].Box.Left + d.Width;
  diff[2].Box.Left = diff[1].Box.Right + XUnit;
  diff[2].Box.Right = diff[2].Box.Left + v.Width;
  AlignAxis(integrand, diff);
  Append(integrand, std::move(diff));

  // The sign: as tall as two thirds of the integrand and 12 more.
  const int s = std::max((h * 2) / YUnit / 3 + 12, BaseSize + 2);
  TFormatRec sign = NewFormatRec("\xBA", s, fsSymbol);
  sign.Text = "\xBA";
  sign.Kind = bkIntegralSign;
  sign.Width = Metrics.CharWidth(0xBA, s, fsSymbol) / 4 + 4 * XUnit;
  sign.Height = Metrics.TextHeight(s, fsSymbol);
  sign.Box.Bottom = sign.Box.Top + sign.Height * 3 / 4;
  TFormatList signList{sign};
  AlignAxis(integrand, signList);
  sign = signList.front();
  sign.Box.Left = ListBox(integrand).Left;
  sign.Box.Right = (s * 2 / 6) * XUnit + sign.Box.Left + sign.Width;

  TFormatList out{sign};
  int start = sign.Box.Right;
  // The table form passes no limits, and the integrand then follows the sign directly.
  if (lower && upper) {
    reduce(*lower);
    reduce(*upper);
    ShiftH(*upper, sign.Box.Left + sign.Width + XUnit - ListBox(*upper).Left);
    const TFormatBox ub = ListBox(*upper);
    // Puts the upper limit's bottom half its own height below the sign's top, so the limit is
    // centred on that edge.
    ShiftV(*upper, sign.Box.Top + (ub.Bottom - ub.Top) / 2 - ub.Bottom);
    const TFormatBox lb = ListBox(*lower);
    ShiftH(*lower, sign.Box.Left + sign.Width - lb.Left);
    ShiftV(*lower, (s / 6) * XUnit + (sign.Box.Bottom - lb.Top) * 3 / 4);
    upper->front().Box.Top -= 4 * YUnit;
    AddHead(*upper);
    // The limits get their heads after they have been moved, so the heads' boxes agree with the
    // final places.
    AddHead(*lower);
    // The integrand starts after the limits where they reach past the sign.
    start = std::max({start, ListBox(*upper).Right + XUnit, ListBox(*lower).Right + XUnit});
    Append(out, std::move(*upper));
    Append(out, std::move(*lower));
  }
  ShiftH(integrand, start - ListBox(integrand).Left);
  Append(out, std::move(integrand));
  AddHead(out);
  return out;
}

// The sign of outputs chooses the form: 0 is a plain function without the word Call, a positive
// number is a Call with the outputs set off by a colon, and a negative one is a Call with commas
// throughout. inputs is the index of the first output among the arguments.
TFormatList TFormulaTypesetter::RoutineCallDisplay(const std::string& name,
                                                   std::vector<TFormatList> args, int inputs,
                                                   bool colon, int outputs) const {
  TFormatList row;
  for (size_t k = 0; k < args.size(); ++k) {
    if (k == 0) {
      row = std::move(args[0]);
      continue;
    }
    const bool firstOutput = colon && outputs > 0 && static_cast<int>(k) == inputs;
    // The colon is measured with a blank on both sides but drawn without the second one, so the
    // room behind it remains even though the text is shorter.
    TFormatRec sep = firstOutput ? NewFormatRec(" : ", BaseSize, fsPlain)
                                 : NewFormatRec(std::string(1, ListSeparator) + " ", BaseSize, fsPlain);
    if (firstOutput) sep.Text = " :";
    sep.Kind = bkOperator;
    TFormatList sepList{sep};
    // Right of the widest argument so far while none had a width.
    const int prev = GetWidth(row) > 0 ? ListBox(row).Right : GetWidth(row);
    ShiftH(sepList, prev + XUnit - sepList.front().Box.Left);
    AlignAxis(row, sepList);
    ShiftH(args[k], sepList.front().Box.Right + XUnit - ListBox(args[k]).Left);
    AlignAxis(sepList, args[k]);
    Append(row, std::move(sepList));
    Append(row, std::move(args[k]));
  }
  if (row.empty()) row.push_back(NewFormatRec("", BaseSize, fsPlain));
  AddHead(row);
  Parenthesize(row);
  TFormatList n;
  if (outputs != 0) n.push_back(NewFormatRec("Call  ", BaseSize, fsPlain));
  TFormatRec nameRec = NewFormatRec(name, BaseSize, fsBold);
  nameRec.IsFuncName = true;
  if (!n.empty()) {
    nameRec.Box.Left = n.front().Box.Right;
    nameRec.Box.Right = nameRec.Box.Left + nameRec.Width;
  }
  n.push_back(nameRec);
  AlignAxis(row, n);
  // The word Call and the name move together to where the arguments began, and the arguments go 3
  // pixels beyond the end of the name.
  const int left = ListBox(row).Left;
  ShiftH(n, left - n.front().Box.Left);
  const int width = GetWidth(n) - left;
  n.back().Box.Right = left + width + 3;
  ShiftH(row, left + width + 3 - left);
  Append(n, std::move(row));
  AddHead(n);
  return n;
}

// Adds the loops of a DUPLICATE behind the statement, as in "for i = 1 to 5, j = 1 to 3". Each
// further loop begins with a separator in place of the word for. The pieces are placed from the
// right edge of the statement and lined up with its axis as one row.
void TFormulaTypesetter::AppendLoopText(TFormatList& list, const std::vector<TLoopText>& loops) const {
  if (list.empty() || loops.empty()) return;
  int right = ListBox(list).Right;
  TFormatList row;
  auto add = [&](const std::string& text, bool prefix, int kind) {
    TFormatRec r = NewFormatRec(text, BaseSize, fsPlain);
    r.LoopPrefix = prefix;
    r.Kind = kind;
    r.Box.Left = right;
    r.Box.Right = right + r.Width;
    right = r.Box.Right;
    row.push_back(std::move(r));
  };
  add("        ", false, bkText);
  for (size_t k = 0; k < loops.size(); ++k) {
    add(k == 0 ? std::string("for ") : std::string(1, ListSeparator) + " ", true, bkOperator);
    add(loops[k].Variable, true, bkText);
    add(" = ", false, bkText);
    add(loops[k].Lower + "  to  ", false, bkText);
    add(loops[k].Upper, false, bkText);
  }
  AlignAxis(list, row);
  Append(list, std::move(row));
  AddHead(list);
}

void TFormulaTypesetter::ShowArrayRange(std::vector<TFormatList>& args,
                                        const std::vector<int32_t>& words) const {
  // Words: 0 starts an argument, -1 adds one more element to it.
  std::vector<TFormatList> shown;
  size_t a = 0;
  // For the words 0, -1, -1, 0 and four arguments the first three are one range and the fourth
  // stands alone. The list of words may be longer or shorter than the arguments, so both ends are
  // tested.
  for (size_t w = 0; w < words.size() && a < args.size();) {
    size_t n = 1;
    while (w + n < words.size() && words[w + n] == -1) ++n;
    const size_t last = std::min(a + n, args.size()) - 1;
    TFormatList first = std::move(args[a]);
    // The range is written only if both its ends are single records. Otherwise the first element
    // alone stands for the group.
    if (last > a && first.size() == 1 && args[last].size() == 1) {
      // X[1] .. X[5] become X[1..5] (with subscripts on, X_1 .. X_5: X_1..5).
      TFormatRec& r = first.front();
      std::string t = r.Text;
      const std::string& end = args[last].front().Text;
      // Of the last element only the index is taken: from X_5 comes 5, which gives X_1..5. With
      // subscripts off the bracket of X[1] is removed first and the 5] of the last element brings
      // it back, so the result is X[1..5].
      const size_t cut = end.find_last_of("_[");
      const bool closed = !t.empty() && t.back() == ']';
      if (closed) t.pop_back();
      t += ".." + (cut == std::string::npos ? end : end.substr(cut + 1));
      if (closed && (t.empty() || t.back() != ']')) t += ']';
      r.Text = t.substr(0, FormatTextMax);
      // The text has changed, so width and box are measured anew before the arguments are placed
      // beside each other.
      r.Width = FormatTextWidth(r.Text, r.Size, r.Style) + 3 * XUnit;
      r.Box.Right = r.Box.Left + r.Width;
    }
    shown.push_back(std::move(first));
    a += n;
    w += n;
  }
  // Arguments for which no words are left are passed on one by one.
  for (; a < args.size(); ++a) shown.push_back(std::move(args[a]));
  args = std::move(shown);
}

// Counts half lines and rounds up: 17 pixels with a line step of 16 give (34 + 15) / 16 = 3. A
// step of 0 or less returns 0 and avoids the division.
int LinesForHeight(int pixels, int lineStep) {
  if (lineStep <= 0) return 0;
  return (2 * pixels + lineStep - 1) / lineStep;
}

// On the screen the position advances by the exact pixels. In print it goes by half lines, so that
// the text lines of a page keep to one grid: 17 pixels are made even, count as 3 half lines and
// advance 24 with a step of 16.
void AdvanceFormattedLines(int pixels, int lineStep, bool printing) {
  if (!printing || lineStep <= 0) {
    Commands.Print.Job.PrintLine += pixels;
    return;
  }
  if (pixels % 2 != 0) ++pixels;
  const int advance = LinesForHeight(pixels, lineStep) * lineStep / 2;
  Commands.Print.Job.PrintLine += advance;
  // One and a half line steps are kept free at the foot of the page; a position that reaches into
  // them starts a new page.
  if (Commands.Print.Job.PrintLine >= Commands.Print.Job.PrintPageHeight - 3 * lineStep / 2) {
    NewPrintPage();
    Commands.Print.Job.PrintLine = Commands.Print.Job.PrintLine * lineStep + advance;
  }
}

}  // namespace kov
