#include "windows/FormattedLayout.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "core/BuiltinFunctions.h"
#include "core/CodeWords.h"
#include "core/NameDisplay.h"
#include "core/Numbers.h"
#include "core/ProgramState.h"
#include "core/RoutineRecords.h"
#include "core/WorkspaceState.h"
#include "core/Records.h"
#include "core/Settings.h"
#include "properties/Fluid.h"

namespace kov {

namespace {

void Unite(TFormatBox& a, const TFormatBox& b) {
  a.Left = std::min(a.Left, b.Left);
  a.Top = std::min(a.Top, b.Top);
  a.Right = std::max(a.Right, b.Right);
  a.Bottom = std::max(a.Bottom, b.Bottom);
}

bool Opens(const TFormatRec& r) { return r.Text == "(" || r.Kind == 3 || r.Kind == 5; }
bool Closes(const TFormatRec& r) { return r.Text == ")" || r.Kind == 4 || r.Kind == 6; }

// Calls whose display name is one fixed text per code word.
struct TWordName {
  int32_t Word;
  const char* Name;
};
constexpr TWordName PlainNames[] = {
    {fwExp, "exp"},       {fwLog10, "log"},     {fwLn, "ln"},         {fwSin, "sin"},
    {fwCos, "cos"},       {fwTan, "tan"},       {fwArcSin, "arcsin"}, {fwArcCos, "arccos"},
    {fwArcTan, "arctan"}, {fwSinh, "sinh"},     {fwCosh, "cosh"},     {fwTanh, "tanh"},
    // Property functions: the letter of the property.
    {209, "T"}, {210, "P"}, {211, "h"}, {212, "u"}, {213, "s"}, {214, "v"}, {215, "x"},
    {219, "WB"}, {220, "DP"}, {221, "w"}, {222, "RH"}, {223, "r"},
};

// Families: one name per sub-code.
struct TSubName {
  int32_t Word;
  int32_t Sub;
  const char* Name;
};
constexpr TSubName FamilyNames[] = {
    {fwBessel, 1, "I_0"}, {fwBessel, 2, "I_1"}, {fwBessel, 3, "J_0"}, {fwBessel, 4, "J_1"},
    {fwBessel, 5, "K_0"}, {fwBessel, 6, "K_1"}, {fwBessel, 7, "Y_0"}, {fwBessel, 8, "Y_1"},
    {fwComplexFunction, 1, "real"}, {fwComplexFunction, 2, "imag"},
    {fwComplexFunction, 3, "magnitude"}, {fwComplexFunction, 4, "angle"},
    {fwComplexFunction, 5, "angleDeg"}, {fwComplexFunction, 6, "angleRad"},
    {fwComplexFunction, 7, "conj"}, {fwComplexFunction, 8, "cis"},
    {fwOneArgumentFamily, 1, "Round"}, {fwOneArgumentFamily, 2, "Trunc"},
    {fwOneArgumentFamily, 3, "arccosh"}, {fwOneArgumentFamily, 4, "arcsinh"},
    {fwOneArgumentFamily, 5, "arctanh"}, {fwOneArgumentFamily, 6, "StringVal"},
    {fwOneArgumentFamily, 7, "String$"}, {fwOneArgumentFamily, 8, "Erf"},
    {fwOneArgumentFamily, 9, "Erfc"}, {fwOneArgumentFamily, 10, "Step"},
    {fwOneArgumentFamily, 11, "lowercase$"}, {fwOneArgumentFamily, 12, "UPPERCASE$"},
    {fwOneArgumentFamily, 13, "StringLen"}, {fwOneArgumentFamily, 14, "NLookupRows"},
    {fwOneArgumentFamily, 15, "GAMMA"}, {fwOneArgumentFamily, 16, "FLOOR"},
    {fwOneArgumentFamily, 17, "SIGN"}, {fwOneArgumentFamily, 18, "DIAGRAMWIDTH#"},
    {fwOneArgumentFamily, 19, "DIAGRAMHEIGHT#"}, {fwOneArgumentFamily, 20, "NLookupColumns"},
    {fwOneArgumentFamily, 21, "Factorial"}, {fwOneArgumentFamily, 22, "ShortFileName$"},
    {fwOneArgumentFamily, 23, "UnitsOf$"}, {fwOneArgumentFamily, 24, "TRIM$"},
    {fwOneArgumentFamily, 25, "CHR$"}, {fwOneArgumentFamily, 26, "Ceil"},
    {fwOneArgumentFamily, 27, "NArrayColumns"}, {fwOneArgumentFamily, 28, "NArrayRows"},
    {fwOneArgumentFamily, 29, "NFileRows"},
    {fwTwoArgumentFamily, 1, "CONCAT$"}, {fwTwoArgumentFamily, 2, "STRINGPOS"},
    {fwTwoArgumentFamily, 3, "INTEGRALVALUE"}, {fwTwoArgumentFamily, 4, "MOD"},
    {fwTwoArgumentFamily, 5, "UncertaintyOf"}, {fwTwoArgumentFamily, 6, "LOOKUPCOLNAME$"},
    {fwTwoArgumentFamily, 11, "J"}, {fwTwoArgumentFamily, 12, "Y"},
    {fwTwoArgumentFamily, 13, "I"}, {fwTwoArgumentFamily, 14, "K"},
    {fwThreeArgumentFamily, 1, "COPY$"}, {fwThreeArgumentFamily, 2, "ConvertTemp"},
    {fwThreeArgumentFamily, 3, "RANDOM"},
    {216, 1, "Cp"}, {216, 2, "Visc"}, {216, 3, "k"}, {216, 4, "Pr"}, {216, 5, "SoundSpeed"},
    {216, 6, "SurfaceTension"}, {216, 7, "b"}, {216, 8, "Cp"}, {216, 9, "Cv"},
    {216, 10, "Fugacity"},
    {217, 1, "MolarMass"}, {217, 2, "T_Crit"}, {217, 3, "P_Crit"}, {217, 4, "v_Crit"},
    {217, 5, "isIdealGas"}, {217, 6, "AcentricFactor"}, {217, 7, "T_triple"}, {217, 8, "Dipole"},
    {217, 9, "Enthalpy_fusion"}, {217, 10, "ek_LJ"}, {217, 11, "sigma_LJ"},
    {218, 1, "T_sat"}, {218, 2, "P_sat"},
};

constexpr int32_t SubstanceOnlyWord = 217;
constexpr char PropertyLetters[] = "TPhusvxCVKBDwR";  // by argument kind 1..14

// Property names drawn as Greek letters: density, humidity ratio, expansion.
bool GreekPropertyName(const std::string& name) {
  return name == "r" || name == "w" || name == "b";
}

std::string Unquoted(std::string s) {
  if (s.size() >= 2 && s.front() == '\'' && s.back() == '\'') s = s.substr(1, s.size() - 2);
  return s;
}

// The number a list shows (its first visible record's text), 0 when that
// text is not a whole number.
int32_t ListNumber(const TFormatList& list) {
  for (const TFormatRec& r : list) {
    if (r.Size < 1) continue;
    char* end = nullptr;
    const long v = std::strtol(r.Text.c_str(), &end, 10);
    return (end && *end == '\0' && !r.Text.empty()) ? static_cast<int32_t>(v) : 0;
  }
  return 0;
}

// Superscript regions: from a record whose |Role| is 12 up to and including
// the next record whose Role is -12.
template <typename F>
void ForEachOutsideSuperscripts(const TFormatList& list, F f) {
  bool inside = false;
  for (const TFormatRec& r : list) {
    if (!inside && std::abs(r.Role) == frSuperStart) inside = true;
    if (!inside) f(r);
    if (r.Role == frSuperEnd) inside = false;
  }
}

void Append(TFormatList& list, TFormatList tail) {
  list.insert(list.end(), std::make_move_iterator(tail.begin()), std::make_move_iterator(tail.end()));
}

}  // namespace

// ---- Where the window's texts come from -------------------------------------------

TFormatSources WorkspaceFormatSources() {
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
  return s;
}

// ---- List helpers -----------------------------------------------------------

TFormatBox ListBox(const TFormatList& list) {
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

void ClearOperatorKinds(TFormatList& list) {
  for (TFormatRec& r : list)
    if (r.Kind == bkOperator) r.Kind = bkText;
}

bool HasTopLevelOperator(const TFormatList& list) {
  int depth = 0;
  for (const TFormatRec& r : list) {
    if (r.Text == "(") ++depth;
    if (r.Text == ")") --depth;
    if (depth == 0 && r.Role != frNone && std::abs(r.Role) != frSuperStart) return true;
  }
  return false;
}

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
  std::string t = text.substr(0, FormatTextMax);
  for (const char* accent : {"\\.", "\\:", "\\*", "\\_", "\\^"}) {
    const size_t at = t.find(accent);
    if (at != std::string::npos) t.erase(at, 2);
  }
  int width = 0;
  bool reduced = false;
  for (char ch : t) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == 5 || c == 10 || c == '_') { reduced = true; continue; }
    if (c == 6 || c == 11 || c == ']') { reduced = false; continue; }
    if (c == 24 || c == 25) continue;
    const int w = Metrics.CharWidth(c, size, style);
    width += reduced ? w * 8 / 9 : w;
  }
  return width;
}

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

TFormatList TFormulaTypesetter::Single(const std::string& text, int size, int style) const {
  return TFormatList{NewFormatRec(text, size == -2 ? BaseSize : size, style)};
}

int TFormulaTypesetter::GetWidth(const TFormatList& list) const {
  int w = 0;
  for (const TFormatRec& r : list)
    if (r.Size > 0) w = std::max(w, r.Box.Left + r.Width);
  return w;
}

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
    return widest->Box.Top + 9 * YUnit;
  }
  if (!any) box = list.front().Box;
  return (box.Top + box.Bottom) / 2;
}

int TFormulaTypesetter::ListAxisOr(TFormatList& list, int fallback) const {
  if (list.empty()) return fallback;
  if (list.size() == 1) return (list.front().Box.Top + list.front().Box.Bottom) / 2;
  return ListAxis(list);
}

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
      break;
    case opMinus:
      o = NewFormatRec(std::string(" ") + EnDash + " ", BaseSize, fsPlain);
      o.Kind = bkOperator;
      o.Width += 3 * XUnit;
      if (NeedsParentheses(r)) Parenthesize(r);
      break;
    case opEquals:
      o = NewFormatRec(routineStatement ? " := " : "  =  ", BaseSize, fsPlain);
      break;
    default:  // opTimes
      o = NewFormatRec(std::string(" ") + MiddleDot + " ", BaseSize, fsPlain);
      o.Kind = bkOperator;
      o.Width += XUnit;
      if (NeedsParentheses(l)) Parenthesize(l);
      w = GetWidth(l);
      if (NeedsParentheses(r)) Parenthesize(r);
      break;
  }
  o.Box.Left = w + XUnit;
  o.Box.Right = o.Box.Left + o.Width;
  o.Role = op;
  TFormatList opList{o};
  AlignAxis(l, opList);
  if (printStatement && !l.empty()) {
    l.front().Text.clear();
    opList.front().Text.clear();
    opList.front().Width = 0;
    w = 0;
  }
  const int opWidth = opList.front().Width;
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

TFormatList TFormulaTypesetter::Negate(TFormatList l) const {
  int depth = 0;
  bool operatorAtTop = false;
  for (const TFormatRec& r : l) {
    if (r.Kind == 3 || r.Kind == 5) ++depth;
    if (r.Kind == 4 || r.Kind == 6) --depth;
    if (depth == 0 && (r.Role == frPlus || r.Role == frMinus)) operatorAtTop = true;
  }
  if (operatorAtTop) Parenthesize(l);
  TFormatList minus{NewFormatRec(std::string(1, EnDash), BaseSize, fsPlain)};
  AlignAxis(l, minus);
  TFormatRec& m = minus.front();
  m.Width += 2 * XUnit;
  const int left = ListBox(l).Left;
  m.Box.Left = left;
  m.Box.Right = left + m.Width;
  ShiftH(l, m.Width);
  l.insert(l.begin(), m);
  AddHead(l);
  return l;
}

TFormatList TFormulaTypesetter::Fraction(TFormatList n, TFormatList d) const {
  auto oneDigit = [](const TFormatList& x) {
    return x.size() == 1 && x.front().Text.size() == 1 && x.front().Text[0] >= '0' &&
           x.front().Text[0] <= '9';
  };
  if (InlineSlash || (oneDigit(n) && oneDigit(d))) {
    TFormatList slash{NewFormatRec(" / ", BaseSize, fsPlain)};
    TFormatRec& s = slash.front();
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
  TFormatList out{head};
  Append(out, std::move(n));
  out.push_back(bar);
  Append(out, std::move(d));
  return out;
}

TFormatList TFormulaTypesetter::Power(TFormatList b, TFormatList e) const {
  ClearOperatorKinds(e);
  ShrinkList(e);
  if (HasTopLevelOperator(e)) {
    Parenthesize(e);
    ShiftH(e, -1);
  }
  e.front().Role = frSuperStart;
  e.back().Role = frSuperEnd;
  size_t name = 0;
  if (EndsWithCall(b, name)) {
    // sin²(x): the exponent goes on the function's name.
    const TFormatBox f = b[name].Box;
    ShiftH(e, f.Right - ListBox(e).Left);
    ShiftV(e, f.Top + 3 * YUnit - ListAxisOr(e, 0));
    TFormatList args(b.begin() + static_cast<std::ptrdiff_t>(name) + 1, b.end());
    b.resize(name + 1);
    if (!args.empty()) {
      ShiftH(args, e.front().Box.Right - args.front().Box.Left);
      e.front().Box.Right = args.front().Box.Right;
    }
    Append(b, std::move(e));
    Append(b, std::move(args));
  } else {
    if (HasTopLevelOperator(b)) Parenthesize(b);
    const TFormatBox bb = ListBox(b);
    ShiftH(e, bb.Right - ListBox(e).Left);
    ShiftV(e, bb.Top + 3 * YUnit - ListAxisOr(e, 0));
    const int axis = ListAxisOr(b, 0);
    const int eBottom = ListBox(e).Bottom;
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

TFormatList TFormulaTypesetter::SquareRoot(TFormatList l) const {
  ClearOperatorKinds(l);
  const TFormatBox box = ListBox(l);
  TFormatRec rad = NewFormatRec("", BaseSize, fsPlain);
  rad.Kind = bkRadical;
  rad.Box = {box.Left, box.Top - 2 * YUnit, box.Right, box.Bottom + YUnit};
  const int d = (rad.Box.Bottom - rad.Box.Top) / 2 + 2 * XUnit;
  rad.Width = d + GetWidth(l);
  ShiftH(l, d);
  Unite(rad.Box, ListBox(l));
  l.insert(l.begin(), rad);
  return l;
}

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
  l.push_back(bar(l.front().Box.Right));
  ShiftH(l, 7 * XUnit);
  l.insert(l.begin(), bar(box.Left));
  AddHead(l);
  return l;
}

// ---- Calls --------------------------------------------------------------------

TFormatList TFormulaTypesetter::PutName(const std::string& name, TFormatList a,
                                        bool isFuncName, int extra) const {
  TFormatList n{NewFormatRec(name, BaseSize, fsBold)};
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

TFormatList TFormulaTypesetter::JoinCall1(const std::string& name, TFormatList a) const {
  Parenthesize(a);
  return PutName(name, std::move(a), true);
}

TFormatList TFormulaTypesetter::JoinRow(std::vector<TFormatList> parts,
                                        const std::string& separator) const {
  TFormatList row = std::move(parts.front());
  for (size_t k = 1; k < parts.size(); ++k) {
    TFormatList sep{NewFormatRec(separator, BaseSize, fsPlain)};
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

TFormatList TFormulaTypesetter::PropertyCall(const std::string& name, TFormatList substance,
                                             std::vector<TFormatList> args,
                                             const int32_t (&kinds)[4]) const {
  // The substance, 2 wider, then each argument after its label ", T =".
  const std::string fluid = substance.empty() ? std::string() : Unquoted(substance.front().Text);
  TFormatList row{NewFormatRec(fluid, BaseSize, fsPlain)};
  row.front().Width += 2 * XUnit;
  row.front().Box.Right = row.front().Box.Left + row.front().Width;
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
  TFormatList out = PutName(name, std::move(row), true);
  if (GreekPropertyName(name))
    for (TFormatRec& r : out)
      if (r.IsFuncName) r.Style = fsSymbol;
  return out;
}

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

TFormatList TFormulaTypesetter::ConditionLine(TFormatList c, bool until) {
  TFormatList front{NewFormatRec(until ? "Until " : "If  ", BaseSize, fsPlain)};
  AlignAxis(c, front);
  ShiftH(c, front.front().Box.Right - ListBox(c).Left);
  if (until) {
    if (IndentLevel > 0) --IndentLevel;
  } else {
    TFormatList then{NewFormatRec("  Then", BaseSize, fsPlain)};
    AlignAxis(c, then);
    ShiftH(then, c.back().Box.Right - then.front().Box.Left);
    Append(c, std::move(then));
    ++IndentLevel;
    front.front().IsBlockLine = true;
  }
  Append(front, std::move(c));
  AddHead(front);
  if (!until) front.front().IsBlockLine = true;
  return front;
}

std::string FunctionDisplayName(int32_t word, int32_t subCode) {
  for (const TWordName& n : PlainNames)
    if (n.Word == word) return n.Name;
  for (const TSubName& n : FamilyNames)
    if (n.Word == word && n.Sub == subCode) return n.Name;
  return {};
}

// ---- Operands -----------------------------------------------------------------

std::string NumberText(double x) {
  // The automatic format reads its digit count from the settings; the
  // caller's count is put back afterwards.
  const auto savedDigits = Settings.AutoFormatDigits;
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
  if (std::fabs(x) > 1000000.0) {
    // Five significant digits: one before the point and four after it.
    FloatToText(s, MakeFormat(fkExponential, 4), x);
    for (size_t e = s.find('E'); e != std::string::npos && e > 0 && s[e - 1] == '0';
         e = s.find('E'))
      s.erase(e - 1, 1);
  }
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
  if (s.size() >= 2 && s.front() == '[' && s.back() == ']') s = s.substr(1, s.size() - 2);
  if (Settings.Preferences.Subscripts == 0) return s;
  const size_t first = s.find_first_not_of(" \t");
  const size_t last = s.find_last_not_of(" \t");
  s = first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '^') continue;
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

TFormatList TFormulaTypesetter::WithUnits(TFormatList value, const std::string& units,
                                          bool blankBefore) const {
  TFormatRec u = NewFormatRec(std::string(1, RawTextMark) + (blankBefore ? " [" : "[") + units +
                                  "]" + UnitsEndMark,
                              BaseSize, fsPlain);
  u.Kind = bkUnits;
  return JoinCall2("", std::move(value), TFormatList{u}, false);
}

TFormatList TFormulaTypesetter::NumberRecord(double x) const {
  if (x == 3.14159265359) {
    TFormatList pi = Single(std::string(1, PiChar));
    pi.front().Kind = bkPi;
    return pi;
  }
  std::string text = NumberText(x);
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, "E0") == 0) text.resize(text.size() - 2);
  TFormatList out = Single(text);
  if (text.find('E') != std::string::npos) {
    TFormatRec& r = out.front();
    r.Kind = bkExponentNumber;
    r.Width += FormatTextWidth("x10 ", BaseSize, fsPlain) + XUnit -
               FormatTextWidth("E", BaseSize, fsPlain);
    r.Box.Right = r.Box.Left + r.Width;
    r.Box.Top -= 2 * YUnit;
    r.Box.Bottom += 2 * YUnit;
  }
  return out;
}

TFormatList TFormulaTypesetter::NameRecord(std::string name, bool localNoSecondSub) const {
  (void)localNoSecondSub;
  if (Settings.Preferences.Subscripts != 0 && name.size() > 1 && name.back() == ']') {
    const size_t open = name.find('[');
    if (open != std::string::npos) {
      name[open] = '_';
      name.pop_back();
    }
  }
  const bool arithmetic = name.find_first_of("-+*/") != std::string::npos;
  bool symbol = false;
  MakeDisplayName(name, 255, symbol);
  TFormatList out = Single(name, -2, symbol ? fsSymbol : fsPlain);
  out.front().IndexArithmetic = arithmetic;
  // A subscript that is itself a Greek letter name is drawn in the Symbol font.
  const size_t us = name.find('_');
  if (us != std::string::npos && us + 1 < name.size()) {
    std::string sub = name.substr(us + 1);
    const size_t second = sub.find('_');
    if (second != std::string::npos) {
      std::string sub2 = sub.substr(second + 1);
      bool s2 = false;
      MakeDisplayName(sub2, 255, s2);
      out.front().Sub2Symbol = s2;
      sub.resize(second);
    }
    bool s1 = false;
    MakeDisplayName(sub, 255, s1);
    out.front().SubSymbol = s1;
  }
  return out;
}

// ---- The statement ----------------------------------------------------------------

TFormatList TFormulaTypesetter::FormatEquation(const TEquationRec& eq, int top, int routine) {
  CurTop = top;
  ErrorCode = 0;
  std::vector<TFormatList> stack;
  size_t pos = 0;
  size_t constant = 0, string = 0;
  const std::vector<int32_t>& code = eq.Code;

  // The arguments of a Module call ahead of the statement's own code.
  if (eq.ModuleCall < 0) {
    while (pos < code.size()) {
      const int32_t w = code[pos++];
      if (w == cwConstant) ++constant;
      if (w == cwString) ++string;
      if (w == cwModuleArgsStart) break;
    }
  }

  const int label = eq.Label;
  if (label == 99999) return {};
  if (label >= 32000) {
    TFormatList rep = Single("Repeat");
    rep.front().Indent = IndentStep * IndentLevel;
    rep.front().IsBlockLine = true;
    ++IndentLevel;
    return rep;
  }
  if (label > 30000) {
    if (label == PendingElseMarker) PendingElseMarker = 0;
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
    if (IndentLevel > 0) --IndentLevel;
  } else if (label >= 1) {
    stack.push_back(Single(std::to_string(label) + ":", -2, fsUnderline));
  }
  const bool labelled = label >= 1 && label <= 30000;

  auto pop = [&]() {
    TFormatList l = std::move(stack.back());
    stack.pop_back();
    return l;
  };
  auto need = [&](size_t n, int error) {
    if (stack.size() >= n) return true;
    ErrorCode = error;
    return false;
  };
  const bool printStatement = eq.Text.rfind("print@=", 0) == 0;
  const TFluid* nextFluid = eq.FluidObjects.get();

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
          ++constant;
          if (ShowConstantUnits && unitsIndex > 0 && Sources.StringConstant) {
            std::string t = Sources.StringConstant(unitsIndex);
            if (!t.empty()) {
              t += ' ';
              // Ohm is the capital omega of the Symbol font.
              std::string upper = t;
              for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
              const size_t ohm = upper.find("OHM");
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
          TFormatList name =
              NameRecord(Sources.VariableName ? Sources.VariableName(arg) : "?", false);
          const std::string units =
              ShowVariableUnits && Sources.VariableUnits ? Sources.VariableUnits(arg) : "";
          if (!units.empty()) name = WithUnits(std::move(name), UnitsText(units), false);
          stack.push_back(std::move(name));
          break;
        }
        case cwLocal:
          stack.push_back(NameRecord(Sources.LocalName ? Sources.LocalName(arg) : "?", true));
          break;
        case cwString: {
          const int32_t idx = string < eq.Strings.size() ? eq.Strings[string] : 0;
          ++string;
          stack.push_back(Single("'" + (Sources.StringConstant ? Sources.StringConstant(idx)
                                                                : std::string()) + "'"));
          break;
        }
        case cwGoto:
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
        case cwImaginaryUnit: stack.push_back(Single("i")); break;
        case cwPixelsPerInch: stack.push_back(Single("PixelsperInch#")); break;
        case cwDegreesMark:
          if (!stack.empty()) {
            TFormatRec& r = stack.back().front();
            r.Text += '\xB0';
            r.Box.Right += Metrics.CharWidth(0xB0, BaseSize, fsPlain);
          }
          break;
        case cwRadiansMark:
          if (!stack.empty()) stack.back().front().Text += "rad";
          break;
        default:
          break;
      }
      continue;
    }
    switch (w) {
      case opPlus: case opMinus: case opEquals: case opTimes: {
        if (!need(2, 3)) break;
        if (w == opEquals && routine > 0 && eq.IfTargets == 1) {
          // A conditional jump of a Function or Procedure: an If or Until line.
          pop();
          const bool until = (eq.IfThen && eq.IfThen->Label > 32000) ||
                             (eq.IfElse && eq.IfElse->Label > 32000);
          stack.push_back(ConditionLine(pop(), until));
          break;
        }
        TFormatList r = pop();
        TFormatList l = pop();
        stack.push_back(JoinOperator(std::move(l), std::move(r), w, routine > 0, printStatement));
        break;
      }
      case opDivide: {
        if (!need(2, 3)) break;
        // a/b/c shows a over b·c: a chain of divisions joins its divisors.
        const int32_t v = routine > 0 ? cwLocal : cwVariable;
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
        if (!need(1, 3)) break;
        stack.push_back(Negate(pop()));
        break;
      case opPower: {
        if (!need(2, 3)) break;
        TFormatList e = pop();
        TFormatList b = pop();
        stack.push_back(Power(std::move(b), std::move(e)));
        break;
      }
      case fwSqrt:
        if (!need(1, 3)) break;
        stack.push_back(SquareRoot(pop()));
        break;
      case fwAbs:
        if (!need(1, 3)) break;
        stack.push_back(AbsoluteValue(pop()));
        break;
      case fwExp: case fwLog10: case fwLn: case fwSin: case fwCos: case fwTan:
      case fwArcSin: case fwArcCos: case fwArcTan: case fwSinh: case fwCosh: case fwTanh:
        if (!need(1, 3)) break;
        stack.push_back(JoinCall1(FunctionDisplayName(w, 0), pop()));
        break;
      case fwBessel: case fwComplexFunction: case fwOneArgumentFamily: {
        if (!need(2, 3)) break;
        TFormatList a = pop();
        const int32_t sub = ListNumber(pop());
        std::string name = FunctionDisplayName(w, sub);
        if (name.empty()) { ErrorCode = 9; break; }
        TFormatList call = JoinCall1(name, std::move(a));
        if (w == fwOneArgumentFamily && sub == osGamma) {
          // The gamma function is the capital Greek letter.
          for (TFormatRec& r : call)
            if (r.IsFuncName) { r.Text = "G"; r.Style = fsSymbol; }
        }
        stack.push_back(std::move(call));
        break;
      }
      case SubstanceOnlyWord: {
        if (!need(2, 3)) break;
        TFormatList substance = pop();
        const std::string name = FunctionDisplayName(w, ListNumber(pop()));
        if (name.empty()) { ErrorCode = 9; break; }
        TFormatList text = Single(Unquoted(substance.empty() ? std::string() :
                                           substance.front().Text));
        Parenthesize(text);
        stack.push_back(PutName(name, std::move(text), true));
        break;
      }
      case 209: case 210: case 211: case 212: case 213: case 214: case 215: case 216:
      case 218: case 219: case 220: case 221: case 222: case 223: {
        // The equation's substance objects come in the order of their code words.
        const TFluid* call = nextFluid;
        if (!call) { ErrorCode = 328; break; }
        nextFluid = call->NextFluid.get();
        const size_t n = static_cast<size_t>(std::clamp(call->ArgCount, 0, 3));
        const bool hasSub = w == 216 || w == 218;
        if (!need(n + 1 + (hasSub ? 1 : 0), 3)) break;
        TFormatList substance = pop();
        std::vector<TFormatList> args(n);
        for (size_t i = n; i-- > 0;) args[i] = pop();
        const std::string name = FunctionDisplayName(w, hasSub ? ListNumber(pop()) : 0);
        if (name.empty()) { ErrorCode = 9; break; }
        stack.push_back(PropertyCall(name, std::move(substance), std::move(args), call->ArgKind));
        break;
      }
      case fwUserFunction: {
        // A Function call: its arguments and the routine's number on top.
        if (!need(1, 3)) break;
        const int32_t routine = ListNumber(pop());
        const TRoutineShape shape = Sources.Routine ? Sources.Routine(routine) : TRoutineShape{};
        if (shape.Outputs > 0 || static_cast<size_t>(shape.Inputs) > stack.size()) {
          // Procedure calls are not typeset yet: the statement is left out.
          ErrorCode = 9;
          break;
        }
        std::vector<TFormatList> args(static_cast<size_t>(shape.Inputs));
        for (size_t i = args.size(); i-- > 0;) args[i] = pop();
        stack.push_back(CallDisplay(shape.Name, std::move(args)));
        break;
      }
      case fwErrorWarning: {
        // CALL ERROR('text', value): the statement ends with the call.
        if (!need(3, 3)) break;
        TFormatList value = pop();
        const int32_t message = ListNumber(pop());
        const int32_t sub = ListNumber(pop());
        std::string text = message < 1 || !Sources.StringConstant
                               ? std::string() : Sources.StringConstant(message);
        if (text.size() >= 31) text = text.substr(0, 26) + "..";
        std::vector<TFormatList> args;
        args.push_back(Single("'" + text + "'"));
        // The compiler writes 0 for a value that was not given.
        if (!(value.size() == 1 && value.front().Text == "0")) args.push_back(std::move(value));
        TFormatList row = JoinRow(std::move(args), std::string(1, ListSeparator) + " ");
        Parenthesize(row);
        stack.clear();
        stack.push_back(PutName(sub == msWarning ? "Call WARNING" : "Call ERROR", std::move(row), true));
        pos = code.size();
        break;
      }
      case fwConvert: {
        // The factor and two units texts (numbers above 24,001 name them).
        if (!need(3, 3)) break;
        TFormatList u2 = pop();
        TFormatList u1 = pop();
        TFormatList factor = pop();
        constexpr int32_t unitsBase = 24002;
        const int32_t n1 = ListNumber(u1), n2 = ListNumber(u2);
        auto unitsOf = [&](int32_t n) {
          return Sources.StringConstant ? Sources.StringConstant(n - unitsBase) : std::string();
        };
        if (n1 >= unitsBase && n2 >= unitsBase) {
          // [factor · from/to]: the units as a fraction, in square brackets.
          TFormatList from = Single(UnitsText(unitsOf(n1)));
          std::string toText = unitsOf(n2);
          if (toText.empty()) toText = "1";
          toText = UnitsText(toText);
          if (toText != "1") from = Fraction(std::move(from), Single(toText));
          TFormatList product = JoinOperator(std::move(factor), std::move(from), opTimes, false);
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
        if (!need(3, 89)) break;
        TFormatList b = pop();
        TFormatList a = pop();
        const int32_t sub = ListNumber(pop());
        if (sub < 1 || sub > 8) { ErrorCode = 9; break; }
        stack.push_back(Relation(std::move(a), std::move(b), sub));
        break;
      }
      case fwIf: {
        // IF(a, b, x, y, z): the five arguments with the argument separator.
        if (!need(5, 3)) break;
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
        if (!need(3, 3)) break;
        TFormatList b = pop();
        TFormatList a = pop();
        if (ListNumber(pop()) != psPolarToRect) { ErrorCode = 9; break; }
        std::vector<TFormatList> parts;
        parts.push_back(std::move(a));
        parts.push_back(std::move(b));
        TFormatList row = JoinRow(std::move(parts), std::string(" \xD0 "));
        for (TFormatRec& r : row)
          if (r.Text == " \xD0 ") r.Style = fsSymbol;
        stack.push_back(std::move(row));
        break;
      }
      case fwListFunction: {
        // Min, Max, Average, Sum, Print: a count, the arguments, a sub-code.
        if (!need(1, 3)) break;
        const int32_t k = ListNumber(pop());
        if (k < 1 || !need(static_cast<size_t>(k) + 1, 3)) { if (ErrorCode == 0) ErrorCode = 3; break; }
        std::vector<TFormatList> args(static_cast<size_t>(k));
        for (int32_t i = k - 1; i >= 0; --i) args[static_cast<size_t>(i)] = pop();
        const int32_t sub = ListNumber(pop());
        const char* name = sub == lsMin ? "Min" : sub == lsMax ? "Max" : sub == lsAverage ? "Average"
                         : sub == lsSum ? "Sum" : sub == lsPrint ? "Print" : nullptr;
        if (!name) { ErrorCode = 9; break; }
        // Print names its file first, which is not shown.
        if (sub == lsPrint) args.erase(args.begin());
        if (args.empty()) { ErrorCode = 3; break; }
        TFormatList row = JoinRow(std::move(args), std::string(1, ListSeparator) + " ");
        if (sub != lsPrint) Parenthesize(row);
        stack.push_back(PutName(name, std::move(row), true));
        break;
      }
      case fwArrayElement: {
        // The name, a mode, the indices and their count + 1 on top.
        if (!need(1, 3)) break;
        const int32_t k = ListNumber(pop()) - 1;
        if (k < 1 || !need(static_cast<size_t>(k) + 2, 3)) { ErrorCode = 3; break; }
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
        Unite(n.Box, ListBox(row));
        Append(name, std::move(row));
        stack.push_back(std::move(name));
        break;
      }
      case fwUnitSystemTest: {
        if (!need(1, 3)) break;
        const int32_t key = ListNumber(pop());
        const std::string word = Sources.UnitSystemKeyword ? Sources.UnitSystemKeyword(key) : "";
        stack.push_back(Single("UnitSystem('" + word + "')", -2, fsBold));
        break;
      }
      case fwTwoArgumentFamily: {
        if (!need(3, 3)) break;
        TFormatList b = pop();
        TFormatList a = pop();
        const int32_t sub = ListNumber(pop());
        const std::string name = FunctionDisplayName(w, sub);
        if (name.empty()) { ErrorCode = 9; break; }
        stack.push_back(JoinCall2(name, std::move(a), std::move(b), true));
        break;
      }
      case fwThreeArgumentFamily: {
        if (!need(4, 3)) break;
        TFormatList c = pop();
        TFormatList b = pop();
        TFormatList a = pop();
        const int32_t sub = ListNumber(pop());
        const std::string name = FunctionDisplayName(w, sub);
        if (name.empty()) { ErrorCode = 9; break; }
        stack.push_back(JoinCall3(name, std::move(a), std::move(b), std::move(c)));
        break;
      }
      default:
        break;  // words without a layout of their own are passed over
    }
  }
  if (stack.empty() || ErrorCode != 0) return {};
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
  if (stack.size() > 1) {
    ErrorCode = 9;
    return {};
  }
  TFormatList result = std::move(stack.back());
  if (routine > 0 && !result.empty())
    result.front().Indent = IndentStep * (result.front().IsBlockLine ? IndentLevel - 1 : IndentLevel);
  return result;
}

}  // namespace kov
