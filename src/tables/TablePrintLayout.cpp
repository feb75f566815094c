/*
 * Works out the strings, cell ranges and sizes needed to show or print a table. Headers and cells
 * are read from a column, but in the parametric and integral kinds the name, units and number
 * format come from the linked variable when it is found. Table sizes are taken from the shared
 * counts in Tables, while font measurements come in as callbacks, so the band, line and width
 * helpers depend on their arguments alone.
 */
#include "tables/TablePrintLayout.h"

#include <algorithm>
#include <cmath>

#include "core/Numbers.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "tables/TableState.h"
#include "core/Rounding.h"

namespace kov {

namespace {

// Falls back to the current problem when there is no main one. Without either the result is null,
// so callers test it.
TVariableRec* MainVar(int32_t index) {
  TProblemRec* p = Workspace.MainProblem ? Workspace.MainProblem : Workspace.CurrentProblem;
  return p ? p->Var(index) : nullptr;
}

}  // namespace

THeaderParts ColumnHeaderParts(TTableForm& Form, const TTableColumn* Column) {
  THeaderParts h;
  if (!Column) return h;
  const bool variable = Form.Kind == tkParametric || Form.Kind == tkIntegral;
  TVariableRec* v = variable ? MainVar(Column->VarIndex) : nullptr;
  if (variable) {
    h.Name = v ? v->Name : Column->Header;
    if (v) {
      h.Units = v->Units;
      h.AutoUnits = v->AutoUnits != 0;
    }
    h.Bracketed = true;
  } else {
    GetColumnHeaderName(Column, h.Name);
    size_t cr = Column->Header.find('\r');
    if (cr != std::string::npos) {
      std::string rest = Column->Header.substr(cr + 1);
      if (!rest.empty() && rest.front() == '[') {
        // "[kPa]" has 5 characters, so 3 are taken from position 1, giving "kPa". Without a
        // closing bracket everything after the opening one is kept.
        h.Units = rest.substr(1, rest.size() > 1 && rest.back() == ']' ? rest.size() - 2 : std::string::npos);
        h.Bracketed = true;
      } else {
        h.Units = rest;
      }
    }
    // An arrays header with no units text of its own borrows the linked variable's units, but only
    // those set automatically.
    if (Form.Kind == tkArrays && h.Units.empty()) {
      if (TVariableRec* a = MainVar(Column->ArrayVar); a && a->AutoUnits && !a->Units.empty()) {
        h.Units = a->Units;
        h.Bracketed = h.AutoUnits = true;
      }
    }
  }
  // Comes last so that a time format replaces the units found above.
  if (Column->Format.Kind == fkTime) {
    h.Units = Column->Format.Digits == 1 ? "hr:min" : "hr:min:sec";
    h.Bracketed = true;
  }
  return h;
}

std::string CellPrintText(TTableForm& Form, const TTableColumn* Column, int32_t Row) {
  // The sum row is the last cell a column holds.
  if (!Column || Row < 1 || Row >= static_cast<int32_t>(Column->Values.size())) return {};
  const Extended value = Column->Values[Row];
  // Blank is tested by ratio, so a value a rounding error away from BlankValue still counts as
  // blank.
  if (value / BlankValue > 0.99999L) return {};
  if (Column->IsString || Column->Format.Kind == fkString)
    return GetStringConstant(static_cast<int>(value));
  TDisplayFormat fmt = Column->Format;
  const bool variable = Form.Kind == tkParametric || Form.Kind == tkIntegral;
  if (variable)
    if (TVariableRec* v = MainVar(Column->VarIndex)) fmt = v->Format;
  std::string text = FormatNumber(value, fmt);
  if (Form.Kind == tkParametric && Form.ShowUncert && Column->UncertPos >= 0) {
    // With 10 runs the sum row is 11, and its uncertainty is kept apart in SumUncert. A row beyond
    // the end of Uncerts reads as blank, which then prints as zero.
    const bool sumRow = Row == Tables.TableRows[tkParametric] + 1;
    Extended u = sumRow ? Column->SumUncert
                        : Row < static_cast<int32_t>(Column->Uncerts.size()) ? Column->Uncerts[Row]
                                                                             : BlankValue;
    if (u == BlankValue) u = 0;
    text += "\xB1" + FormatNumber(u, fmt);
  }
  return text;
}

TGridRect PrintRange(const TTableForm& Form, bool SelectionOnly) {
  const int32_t cols = Tables.TableCols[Form.Kind];
  if (SelectionOnly) {
    // Index 0 is cut off on both axes. In a table without columns Right ends up below Left, so the
    // range can be empty.
    TGridRect s = Form.Selection;
    s.Left = std::max(s.Left, 1);
    s.Top = std::max(s.Top, 1);
    s.Right = std::min(s.Right, cols);
    s.Bottom = std::min(s.Bottom, Tables.TableRows[Form.Kind] + Form.SumRows);
    return s;
  }
  return TGridRect{1, 1, cols, Tables.TableRows[Form.Kind] + Form.SumRows};
}

int32_t LabelDigits(int32_t Rows) { return Rows < 10 ? 1 : Rows < 100 ? 2 : Rows < 1000 ? 3 : 4; }

std::vector<size_t> PrintBands(const std::vector<int32_t>& Widths, int32_t Spacing, int32_t PrintWidth) {
  std::vector<size_t> starts;
  size_t i = 0;
  while (i < Widths.size()) {
    starts.push_back(i);
    // The first column is taken untested, so the loop advances even when one column is wider than
    // the page. Widths 100, 100, 100 with Spacing 10 and PrintWidth 220: 110 + 110 just fits, 330
    // does not, so the starts are 0 and 2.
    int32_t used = Widths[i] + Spacing;
    ++i;
    while (i < Widths.size() && used + Widths[i] + Spacing <= PrintWidth) used += Widths[i++] + Spacing;
  }
  return starts;
}

std::vector<std::string> BreakDescription(const std::string& Text,
                                          const std::function<bool(const std::string&)>& Fits) {
  if (Fits(Text)) return {Text};
  auto cut = [&](const std::string& s, std::string& rest) {
    // The break character stays with the rest, so a "+" or "-" opens the next line. A text of 49
    // characters or fewer is never cut, even if it does not fit.
    for (size_t i = 49; i < s.size(); ++i) {
      const char ch = s[i];
      if ((ch == ' ' || ch == '+' || ch == '-' || ch == '^') && !Fits(s.substr(0, i))) {
        rest = s.substr(i);
        return s.substr(0, i);
      }
    }
    rest.clear();
    return s;
  };
  std::vector<std::string> lines;
  std::string rest;
  lines.push_back(cut(Text, rest));
  if (!rest.empty()) {
    std::string third;
    lines.push_back(cut(rest, third));
    size_t a = third.find_first_not_of(' ');
    if (a != std::string::npos) lines.push_back(third.substr(a));
  }
  return lines;
}

int32_t PrintTextWidth(const std::string& Text, bool Subscripts,
                       const std::function<int32_t(char)>& CharWidth) {
  int32_t width = 0;
  bool after = false;
  for (char ch : Text) {
    if (Subscripts && (ch == '_' || ch == '^')) {
      after = true;
      continue;
    }
    const int32_t w = CharWidth(ch);
    // Rounding is done per character, not on the sum: a width of 7 gives 5.6 and counts as 6.
    width += Subscripts && after ? RoundHalfAwayToInt(0.8 * w) : w;
  }
  return width;
}

}  // namespace kov
