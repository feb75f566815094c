#include "units/UnitsCheck.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/BuiltinFunctions.h"
#include "core/CheckedMath.h"
#include "core/CodeWords.h"
#include "core/IntegrationRecords.h"
#include "core/CoreHooks.h"
#include "core/EquationEditor.h"
#include "core/FunctionTable.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/Problems.h"
#include "core/PropertyFunctions.h"
#include "core/PropertyUnits.h"
#include "core/Records.h"
#include "core/RoutineRecords.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "units/NamedConstants.h"
#include "units/UnitTables.h"
#include "units/UnitsHooks.h"
#include "core/Rounding.h"

namespace kov {

namespace {

// The call record of a property call's substance object.
TPropertyCallShape ShapeOf(const TFluid* f) {
  TPropertyCallShape shape;
  if (f && UnitsHooks().PropertyCallShape) UnitsHooks().PropertyCallShape(f, shape);
  return shape;
}

constexpr char UnaryMinus = '\xC0';
constexpr int HelpUnitArgument = 182;
constexpr int HelpTrigArgument = 259;
constexpr int HelpRelation = 150;
constexpr Extended DimensionTolerance = 1E-4L;
constexpr Extended AngleFactorTolerance = 1E-5L;
constexpr Extended FactorTolerance = 1E-4L;
constexpr Extended ArgumentFactorTolerance = 1E-5L;
constexpr int StringOffset = 24002;
constexpr int StringVariableOffset = 12000;
constexpr Extended ScreenPixelsPerInch = 96;

std::string Cut(const std::string& s, size_t n) { return s.size() > n ? s.substr(0, n) : s; }

std::string TrimBoth(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
  return s.substr(a, b - a);
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }

std::string NumberText(Extended x) {
  if (std::isnan(static_cast<double>(x))) return "NaN";  // the formatter would raise an error
  // Whole numbers up to a million, the most common constants and exponents,
  // read in the automatic format as their digits alone: written directly,
  // since every equation is checked after each calculation.
  if (std::fabs(x) <= 1E6L && x == std::trunc(x)) return std::to_string(static_cast<long long>(x));
  // Other constants recur from equation to equation: the last few texts are
  // kept with the settings they were written under.
  struct TKept {
    Extended X = 0;
    char Separator = 0;
    int Digits = -1;
    std::string Text;
  };
  static TKept kept[16];
  static unsigned next = 0;
  for (const TKept& k : kept)
    if (k.Digits == Settings.AutoFormatDigits && k.Separator == Settings.DecimalSeparator && k.X == x &&
        std::signbit(k.X) == std::signbit(x))
      return k.Text;
  TKept& k = kept[next++ % 16];
  k = {x, Settings.DecimalSeparator, Settings.AutoFormatDigits, FormatNumberPlain(x, MakeFormat(fkAutomatic, 4))};
  return k.Text;
}

// ---- Operand texts ---------------------------------------------------------------------

std::string Bracket(const std::string& s) { return "(" + s + ")"; }

// A text that is one bracketed group needs no further brackets.
bool IsOneGroup(const std::string& s) {
  return s.size() >= 2 && s.front() == '(' && s.back() == ')' &&
         s.find('(', 1) == std::string::npos;
}

std::string BracketOperand(const std::string& s) {
  if (s.empty() || IsOneGroup(s)) return s;
  if (s[0] == '-' || s[0] == UnaryMinus || s.find_first_of("*/^") != std::string::npos)
    return Bracket(s);
  return s;
}

std::string BracketSum(const std::string& s) {
  if (s.find_first_of("-+") != std::string::npos) return Bracket(s);
  return s;
}

std::string UnitsOrDim(const std::string& s) { return s.empty() ? "dim" : s; }

std::string StripInnerParentheses(std::string s) {
  for (char& c : s)
    if (c == UnaryMinus) c = '-';
  bool changed = true;
  while (changed) {
    changed = false;
    int depth = 0;
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i] == '(') {
        ++depth;
        if (depth < 2 || i == 0 || s[i - 1] == '/') continue;
        // The matching ")" of this inner group.
        int d = 0;
        size_t j = i;
        for (; j < s.size(); ++j) {
          if (s[j] == '(') ++d;
          if (s[j] == ')' && --d == 0) break;
        }
        if (j >= s.size() || j + 1 >= s.size()) continue;
        if (s[j + 1] == '/' || s[j + 1] == '^') continue;
        s.erase(j, 1);
        s.erase(i, 1);
        changed = true;
        break;
      } else if (s[i] == ')') {
        --depth;
      }
    }
  }
  return s;
}

std::string SpaceStars(const std::string& s) {
  std::string r;
  for (char c : s) {
    if (c == '*')
      r += " * ";
    else
      r += c;
  }
  return r;
}

// "text [units]" as the comparison messages show an operand.
std::string OperandInMessage(const TUnitOperand& o) {
  return Cut(SpaceStars(StripInnerParentheses(o.Text + " [" + UnitsOrDim(o.UnitsText) + "]")),
             MaxParamLength);
}

// Upper case, 3 characters, without a leading "(" and degree sign: the form in
// which temperature scale letters are compared.
std::string ScaleForm(const std::string& units, bool dropParen) {
  std::string u = UnitUpper(units);
  if (dropParen && !u.empty() && u[0] == '(') u.erase(0, 1);
  if (!u.empty() && u[0] == DegreeSignChar) u.erase(0, 1);
  return Cut(u, 3);
}

std::string WithoutDegreeSign(const std::string& s) {
  if (!s.empty() && s[0] == DegreeSignChar) return s.substr(1);
  return s;
}

bool AllZero(const TDimensions& d) {
  for (Extended x : d)
    if (x != 0) return false;
  return true;
}

bool SameDimensionsNoAngle(const TDimensions& a, const TDimensions& b) {
  for (int i = 0; i < DimensionCount; ++i)
    if (i != dsAngle && std::fabs(a[i] - b[i]) > DimensionTolerance) return false;
  return true;
}

// Saves and restores the pending failure around work that must not disturb it.
struct TErrorState {
  int32_t Code;
  std::string Text;
  std::string Params[5];
  int32_t Help;
  TErrorState()
      : Code(kov::Run.ErrorCode), Text(kov::Run.ErrorText), Help(kov::Run.PendingHelpContext) {
    for (int i = 0; i < 5; ++i) Params[i] = kov::Run.MessageParams[i];
  }
  void Restore() const {
    kov::Run.ErrorCode = Code;
    kov::Run.ErrorText = Text;
    kov::Run.PendingHelpContext = Help;
    for (int i = 0; i < 5; ++i) kov::Run.MessageParams[i] = Params[i];
  }
};

// Parses a units text for the check without leaving a failure behind.
Extended QuietParse(const std::string& units, TDimensions& dims, bool& ok) {
  TErrorState saved;
  kov::Run.ErrorCode = 0;
  Extended f = ParseUnitString(units, dims);
  ok = kov::Run.ErrorCode == 0;
  saved.Restore();
  if (!ok) {
    dims.fill(0);
    f = 1;
  }
  return f;
}

// ---- Unit suggestion: canonical units texts -----------------------------------------------

struct TUnitTerm {
  std::string Name;
  Extended Exponent = 0;
};
using TTermList = std::vector<TUnitTerm>;

void MergeUnitTerm(TTermList& list, const std::string& name, Extended exponent) {
  std::string key = UnitUpper(name);
  // "dim" marks a dimensionless operand (a unitless base raised to a power, a
  // variable in "-"): it is a factor of one, whatever its exponent.
  if (key == "DIM") return;
  for (auto& t : list)
    if (UnitUpper(t.Name) == key) {
      t.Exponent += exponent;
      return;
    }
  list.push_back({name, exponent});
}

bool IsNameChar(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return IsLetter(c) || c == '_' || c == '$' || c == '%' ||
         (u >= 0x80 && c != MiddleDotChar && c != UnaryMinus);
}

// Reads an exponent after "^" at I: a number, or a number in parentheses.
bool ReadExponent(const std::string& s, size_t& i, Extended& e) {
  std::string t;
  bool negate = false;
  if (i < s.size() && s[i] == UnaryMinus) {
    negate = true;
    ++i;
  }
  if (i < s.size() && s[i] == '(') {
    size_t close = s.find(')', i);
    if (close == std::string::npos) return false;
    t = s.substr(i + 1, close - i - 1);
    i = close + 1;
  } else {
    if (i < s.size() && s[i] == '-') t += s[i++];
    while (i < s.size() && std::strchr(".0123456789", s[i]) && s[i] != '\0') {
      if (s[i] == Settings.DecimalSeparator && Settings.DecimalSeparator != '.')
        t += '.';
      else
        t += s[i];
      ++i;
    }
  }
  for (char& c : t)
    if (c == UnaryMinus) c = '-';
  if (t.empty()) {
    e = negate ? -1 : 1;
    return true;
  }
  std::string local = t;
  if (Settings.DecimalSeparator != '.')
    for (char& c : local)
      if (c == '.') c = Settings.DecimalSeparator;
  bool ok = false;
  Extended v = TextToValue(local, ok);
  if (!ok) return false;
  e = negate ? -v : v;
  return true;
}

// A units text as a list of named units with exponents. Within a run of
// names "/" puts the following names into the denominator; a group in
// parentheses may carry an exponent; between groups "*" starts a new factor.
bool ParseUnitTerms(const std::string& s, size_t& i, Extended sign, TTermList& out, int depth) {
  if (depth > 26) return false;
  Extended running = sign;
  while (i < s.size()) {
    char c = s[i];
    if (c == ')') return true;
    if (c == '(') {
      ++i;
      TTermList group;
      if (!ParseUnitTerms(s, i, 1, group, depth + 1)) return false;
      if (i >= s.size() || s[i] != ')') return false;
      ++i;
      Extended e = 1;
      if (i < s.size() && s[i] == '^') {
        ++i;
        if (!ReadExponent(s, i, e)) return false;
      }
      for (auto& t : group) MergeUnitTerm(out, t.Name, t.Exponent * e * running);
      // After a group, "*" starts a new factor in the numerator of this level.
      if (i < s.size() && s[i] == '*') {
        running = sign;
        ++i;
      }
      continue;
    }
    if (c == '/') {
      running = -running;
      ++i;
      continue;
    }
    if (c == '*' || c == '-' || c == ' ' || c == MiddleDotChar || c == UnaryMinus) {
      ++i;
      continue;
    }
    if (IsNameChar(c) || IsDigitChar(c) || c == '.') {
      size_t start = i;
      std::string name;
      while (i < s.size()) {
        char d = s[i];
        if (IsNameChar(d)) {
          name += d;
          ++i;
        } else if ((IsDigitChar(d) || d == '.') && !name.empty()) {
          // Digits followed by a letter belong to the name (H2O, in.H2O).
          size_t j = i;
          while (j < s.size() && (IsDigitChar(s[j]) || s[j] == '.')) ++j;
          if (j < s.size() && IsNameChar(s[j])) {
            name += s.substr(i, j - i);
            i = j;
          } else {
            break;
          }
        } else {
          break;
        }
      }
      if (name.empty()) {
        // A bare number: only 1 (as in 1/s) carries no unit.
        while (i < s.size() && (IsDigitChar(s[i]) || s[i] == '.')) ++i;
        std::string number = s.substr(start, i - start);
        if (number != "1") return false;
        continue;
      }
      Extended e = 1;
      if (i < s.size() && s[i] == '^') {
        ++i;
        if (!ReadExponent(s, i, e)) return false;
      } else if (i < s.size() && (IsDigitChar(s[i]) || s[i] == '.')) {
        // ft3: trailing digits are the exponent.
        std::string digits;
        while (i < s.size() && (IsDigitChar(s[i]) || s[i] == '.')) digits += s[i++];
        Extended v = 0;
        bool ok = false;
        std::string local = digits;
        if (Settings.DecimalSeparator != '.')
          for (char& ch : local)
            if (ch == '.') ch = Settings.DecimalSeparator;
        v = TextToValue(local, ok);
        if (!ok) return false;
        e = v;
      }
      MergeUnitTerm(out, name, e * running);
      continue;
    }
    return false;  // a character no units text holds
  }
  return true;
}

std::string FormatUnitTerms(const TTermList& list) {
  std::string pos, neg;
  auto exponentText = [](Extended e) { return FormatNumberPlain(e, Settings.MessageNumberFormat); };
  for (const auto& t : list) {
    if (std::fabs(t.Exponent) < 1E-12L) continue;
    std::string item = t.Name;
    Extended a = std::fabs(t.Exponent);
    if (std::fabs(a - 1) > 1E-12L) item += "^" + exponentText(a);
    std::string& target = t.Exponent > 0 ? pos : neg;
    if (!target.empty()) target += "-";
    target += item;
  }
  std::string r = pos;
  if (!neg.empty()) r += (r.empty() ? "1/" : "/") + neg;
  return r.empty() ? "-" : r;
}

// ---- The check ------------------------------------------------------------------------------

class TUnitsCheck {
 public:
  TUnitsCheck(TEquationRec* e, int help, int routine, int fix)
      : eq_(e), help_(help), routine_(routine), fix_(fix) {}
  void Run();

 private:
  // Stack: levels 1..UnitStackSize; st_[0] unused.
  TUnitOperand st_[UnitStackSize + 2];
  int level_ = 0;
  TEquationRec* eq_;
  int help_, routine_, fix_;
  size_t pos_ = 0;
  size_t nextConstant_ = 0, nextString_ = 0;
  std::string relativeScale_, absoluteScale_;
  bool convertTempSeen_ = false, relativeDifferenceSeen_ = false;
  bool stop_ = false;      // string equation: skipped
  bool finished_ = false;  // ended without a problem
  int op_ = 0;             // operator being handled (for the suggestion)
  TFluid* fluidCursor_ = nullptr;  // next property-call object of the equation
  bool fluidCursorSet_ = false;
  size_t callsSeen_ = 0;  // calls of the equation's call chain met so far

  TUnitOperand& Top() { return st_[level_]; }
  bool Push() {
    if (level_ >= UnitStackSize) {
      kov::Run.ErrorCode = msgStackOverflow;
      return false;
    }
    ++level_;
    st_[level_] = TUnitOperand{};
    return true;
  }
  void Pop(int n) { level_ = std::max(0, level_ - n); }

  bool Skipped() const;
  void Operand(int32_t w);
  void VariableOperand(int index);
  void LocalOperand(int32_t k);
  void NamedOperandUnits(TUnitOperand& o, const std::string& units, bool timeFormat,
                         const std::string& name, int routine);
  void Operator(int32_t w);
  void Binary(int32_t w);
  void Power();
  void Relation();
  void Compare(int op);
  bool Suggest(int op);
  bool SuggestLocalUnits(const TUnitOperand& bare, const std::string& normal);
  void TemperatureChecks(int op);
  void Function(int32_t w);
  void PropertyCall(int32_t w);
  void UserFunctionCall();
  bool ParameterUnits(const TRoutineRec& r, int routine, const TLocalVarRec& param,
                      const TUnitOperand& arg);
  bool CheckParameterUnits(const std::string& name, const std::string& units, bool timeFormat,
                           int routine, const std::string& kind, const std::string& owner,
                           const TUnitOperand& arg, bool tinyFactorAgrees);
  void ModuleCall();
  void ArrayElementCall();
  void TableCall(int32_t w);
  void IntegralCall();

  void Fail100(int msg) {
    kov::Run.ErrorText = MessageText(msg);
    kov::Run.ErrorCode = msgTextInErrorText;
  }
  void FailCode(int code) {
    kov::Run.ErrorCode = code;
    kov::Run.ErrorText = MessageText(code);
  }
  void ParseInto(TUnitOperand& o, bool& ok) {
    kov::Run.ErrorCode = 0;
    o.Factor = ParseUnitString(o.UnitsText, o.Dims);
    ok = kov::Run.ErrorCode == 0;
  }
  std::string StringOf(const TUnitOperand& o) const;
  const TBuiltinFunction* SubCodedCall(int code, int& n) const;
  void ApplyUnitRule(const TBuiltinFunction& f, int n, int levels);
  void ReplaceBy(int levels, const TUnitOperand& result);
  void ConvertCall();
  void ConvertTempCall(const TBuiltinFunction& f, int levels);
  void ChoiceCall();
  void ListCall();
  void DimensionlessArgument(const TUnitOperand& a, const std::string& name, int help,
                             bool factorRule, TDisplayFormat fmt, bool tolerateAngle);
  void MakeResult(int argsAndSub, const std::string& text);
};

std::string CleanUnitArgument(const std::string& s);

// Two one-letter temperature units of different scales, not both absolute:
// a factor between them cannot convert a temperature (only a difference).
bool ConvertsTemperatureScale(const std::string& from, const std::string& to) {
  const std::string uf = UnitUpper(TrimBoth(from)), ut = UnitUpper(TrimBoth(to));
  auto scale = [](const std::string& s) { return s.size() == 1 && std::strchr("FCRK", s[0]); };
  if (!scale(uf) || !scale(ut) || uf == ut) return false;
  const bool bothAbsolute = (uf == "K" || uf == "R") && (ut == "K" || ut == "R");
  return !bothAbsolute;
}

bool TUnitsCheck::Skipped() const {
  if (eq_->ImaginaryResult == 1 || eq_->CheckUnits == 0 || eq_->DiagramMarker != 0) return true;
  int bearing = 0;
  bool carrier = false;
  const auto& code = eq_->Code;
  // The literal texts of the last two constants, for a CONVERT call.
  size_t constant = 0;
  std::string lastTexts[2];
  for (size_t i = 0; i < code.size(); ++i) {
    int32_t w = code[i];
    if (w <= 0) {
      if (w == cwVariable || w == cwLocal) ++bearing;
      if (w == cwNamedConstant) carrier = true;
      if (w == cwConstant) {
        const Extended v = constant < eq_->Constants.size() ? eq_->Constants[constant] : 0;
        ++constant;
        lastTexts[0] = lastTexts[1];
        lastTexts[1] = v > StringOffset && v < 1E9L
                           ? CleanUnitArgument(GetStringConstant(RoundHalfAwayToInt(v) - StringOffset))
                           : std::string();
      }
      if (OperandHasArgument(w)) ++i;
    } else if (w == fwConvert && ConvertsTemperatureScale(lastTexts[0], lastTexts[1])) {
      // x = Convert(C, F) holds one variable, yet its factor cannot turn a
      // temperature into another scale: it is examined for that.
      carrier = true;
    } else if ((w >= fwUserFunction && w <= fwPropertyLast) || w == fwInterpolate ||
               (w >= fwColumnStatistic && w <= fwLookupRow) || w == fwTableValue ||
               w == fwModuleCall) {
      // A Subprogram's output brings the units of its variable (CALL S(3 : z)
      // holds one variable and is still compared).
      carrier = true;
    }
  }
  for (int32_t u : eq_->ConstantUnits) {
    if (u > 0) {
      std::string t = TrimBoth(GetStringConstant(u));
      if (!t.empty() && t != "-") {
        ++bearing;
        break;
      }
    }
  }
  return bearing < 2 && !carrier;
}

void TUnitsCheck::Run() {
  kov::Run.PendingHelpContext = 0;
  Workspace.CurrentRoutine = routine_;
  if (Skipped()) return;
  for (auto& o : st_) {
    o.Factor = 1;
    o.Value = 1;
  }
  const auto& code = eq_->Code;
  while (pos_ < code.size() && kov::Run.ErrorCode == 0 && !stop_ && !finished_) {
    int32_t w = code[pos_++];
    if (w <= 0) {
      if (w == cwModuleArgsStart) break;  // the end of the part to check
      if (w == cwGoto) {
        finished_ = true;
        break;
      }
      Operand(w);
    } else {
      Operator(w);
    }
  }
  if (kov::Run.ErrorCode == msgStackOverflow) {  // a stack overflow is no unit problem
    kov::Run.ErrorCode = 0;
    finished_ = true;
  }
  if (kov::Run.ErrorCode == 0 && !stop_ && !finished_ && level_ != 1) FailCode(msgSyntaxError);
  if (kov::Run.ErrorCode != 0 && kov::Run.ErrorCode != msgTextInErrorText &&
      kov::Run.ErrorText.empty())
    kov::Run.ErrorText = MessageText(kov::Run.ErrorCode);
}

// A units argument as written in a call: blanks (which the translator may have
// marked as middle dots) around it are no part of the units.
std::string CleanUnitArgument(const std::string& s) {
  size_t a = 0, b = s.size();
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == MiddleDotChar; };
  while (a < b && blank(s[a])) ++a;
  while (b > a && blank(s[b - 1])) --b;
  return s.substr(a, b - a);
}

std::string TUnitsCheck::StringOf(const TUnitOperand& o) const {
  if (o.StringIndex > 0) return CleanUnitArgument(GetStringConstant(o.StringIndex));
  // 12000 + n: string variable n of the problem, whose value is the text.
  if (o.IsNumber && o.Value > StringVariableOffset && o.Value <= StringOffset &&
      Workspace.CurrentProblem) {
    const TVariableRec* v = Workspace.CurrentProblem->Var(RoundHalfAwayToInt(o.Value) -
                                                          StringVariableOffset);
    if (v && v->IsString && v->Value >= 0 && v->Value < 1E9L)
      return CleanUnitArgument(GetStringConstant(RoundHalfAwayToInt(v->Value)));
  }
  return CleanUnitArgument(o.UnitsText);
}

void TUnitsCheck::Operand(int32_t w) {
  switch (w) {
    case cwConstant: {
      if (!Push()) return;
      TUnitOperand& o = Top();
      size_t k = nextConstant_++;
      o.Value = k < eq_->Constants.size() ? eq_->Constants[k] : 0;
      int32_t u = k < eq_->ConstantUnits.size() ? eq_->ConstantUnits[k] : 0;
      std::string units = u > 0 ? TrimBoth(GetStringConstant(u)) : "";
      if (units == "-") units.clear();
      o.UnitsText = units;
      o.IsNumber = 1;
      o.Text = NumberText(o.Value);
      if (o.Value > StringOffset && o.Value < 1E9L)
        o.StringIndex = RoundHalfAwayToInt(o.Value) - StringOffset;
      if (!units.empty()) {
        bool ok = false;
        ParseInto(o, ok);
        if (!ok && kov::Run.ErrorText.empty()) kov::Run.ErrorText = MessageText(kov::Run.ErrorCode);
      }
      return;
    }
    case cwNamedConstant: {
      int32_t k = pos_ < eq_->Code.size() ? eq_->Code[pos_++] : -1;
      if (!Push()) return;
      TUnitOperand& o = Top();
      o.IsNumber = 1;
      if (const TConstantRec* c = ConstantByReference(k)) {
        o.Value = ConstantValue(*c, o.UnitsText);
        o.Text = c->Name;
        bool ok = false;
        if (!o.UnitsText.empty()) {
          ParseInto(o, ok);
          if (!ok && kov::Run.ErrorText.empty())
            kov::Run.ErrorText = MessageText(kov::Run.ErrorCode);
        }
      }
      return;
    }
    case cwVariable: {
      int32_t k = pos_ < eq_->Code.size() ? eq_->Code[pos_++] : 0;
      VariableOperand(k);
      return;
    }
    case cwLocal: {
      int32_t k = pos_ < eq_->Code.size() ? eq_->Code[pos_++] : 0;
      LocalOperand(k);
      return;
    }
    case cwImaginaryVariable:
      ++pos_;
      return;
    case cwString: {
      if (!Push()) return;
      TUnitOperand& o = Top();
      size_t k = nextString_++;
      int32_t index = k < eq_->Strings().size() ? eq_->Strings()[k] : 0;
      o.Value = index;
      o.StringIndex = index;
      o.IsNumber = 1;
      return;
    }
    case cwTableRun:
    case cwTableName:
    case cwLoopNumber:
    case cwPixelsPerInch:
    case cwImaginaryUnit: {
      if (!Push()) return;
      TUnitOperand& o = Top();
      o.IsNumber = w == cwImaginaryUnit ? 0 : 1;
      o.Value = w == cwPixelsPerInch ? ScreenPixelsPerInch : (w == cwImaginaryUnit ? 1 : 0);
      o.Text = w == cwTableRun      ? "TableRun#"
               : w == cwTableName   ? "TableName$"
               : w == cwLoopNumber  ? "Loop#"
               : w == cwPixelsPerInch ? "PixelsPerInch#"
                                    : "i";
      return;
    }
    default:
      if (OperandHasArgument(w)) ++pos_;
      return;
  }
}

void TUnitsCheck::VariableOperand(int index) {
  if (!Push()) return;
  TUnitOperand& o = Top();
  TProblemRec* p = Workspace.CurrentProblem;
  TVariableRec* v = p ? p->Var(index) : nullptr;
  if (!v) return;
  o.Text = v->Name;
  o.Value = v->FirstUse == -1 ? v->Value : v->Guess;
  if (v->IsString) {
    int s = 0;
    if (std::isfinite(static_cast<double>(v->Value)) && v->Value >= 0 && v->Value < 1E9L)
      s = RoundHalfAwayToInt(v->Value);
    o.StringIndex = s;
    // The text of a string variable counts as units only when it is a known unit.
    const std::string text = GetStringConstant(s);
    TDimensions d{};
    bool ok = false;
    Extended f = QuietParse(text, d, ok);
    if (ok && !text.empty()) {
      o.UnitsText = text;
      o.Factor = f;
      o.Dims = d;
    }
    if (level_ == 1) stop_ = true;  // a string equation
    return;
  }
  NamedOperandUnits(o, v->Units, v->Format.Kind == fkTime, v->Name, 0);
}

// Units of a variable or local operand: "hr" when it is shown in time format,
// else its units text as resolved for Routine ("-" is "dim"), parsed; an
// unknown unit ends the check with the variable's name in the message. A
// temperature operand records the scale letters it uses.
void TUnitsCheck::NamedOperandUnits(TUnitOperand& o, const std::string& units, bool timeFormat,
                                    const std::string& name, int routine) {
  if (timeFormat) {
    o.UnitsText = "hr";
  } else {
    std::string u;
    ResolveStringVar(units, routine, false, u);
    if (TrimBoth(units) == "-") u = "dim";
    o.UnitsText = TrimBoth(u);
  }
  kov::Run.ErrorCode = 0;
  o.Factor = ParseUnitString(o.UnitsText, o.Dims);
  if (kov::Run.ErrorCode != 0) {
    SetMessageParam(1, kov::Run.MessageParams[1] + " appearing in variable " + Cut(name, 53));
    kov::Run.ErrorText = MessageText(kov::Run.ErrorCode);
    kov::Run.PendingHelpContext = HelpUnitArgument;
    return;
  }
  if (o.Dims[dsTempDifference] != 0) {
    const std::string units = WithoutDegreeSign(o.UnitsText);
    for (size_t i = 0; i < units.size(); ++i) {
      char c = units[i];
      if (c != 'F' && c != 'C' && c != 'R' && c != 'K') continue;
      bool before = i > 0 && IsLetter(units[i - 1]);
      bool after = i + 1 < units.size() && IsLetter(units[i + 1]);
      if (before || after) continue;
      if (c == 'F' || c == 'C') {
        if (units == std::string(1, c) || units == "1/" + std::string(1, c))
          relativeScale_ = std::string(1, c);
      } else {
        absoluteScale_ = std::string(1, c);
      }
      if (!relativeScale_.empty() && !absoluteScale_.empty()) break;
    }
  }
}

// A local of the Function or Procedure being checked. A negative number is a
// main-program variable shared through $COMMON: its name and units stand in.
void TUnitsCheck::LocalOperand(int32_t k) {
  if (!Push()) return;
  TUnitOperand& o = Top();
  TRoutineRec* r = Routine(routine_);
  if (k < 0) {
    TProblemRec* m = Workspace.MainProblem;
    TVariableRec* v = m ? m->Var(static_cast<int>((-static_cast<int64_t>(k)) & 0x3FFFFFFF)) : nullptr;
    if (!v) return;
    o.Text = v->Name;
    o.Value = v->Value;
    if (v->IsString) return;
    const TCurrentProblemScope inMain(m);  // a string variable named as units is the main program's
    NamedOperandUnits(o, v->Units, v->Format.Kind == fkTime, v->Name, 0);
    return;
  }
  if (!r || k >= static_cast<int32_t>(r->Locals.size())) {
    finished_ = true;  // a statement that names no local of its routine
    return;
  }
  const TLocalVarRec& l = r->Locals[static_cast<size_t>(k)];
  o.Text = l.Name;
  // A local not given a value yet carries 1, as every level does at the start.
  o.Value = l.Value == NotDefinedValue ? 1 : l.Value;
  if (l.IsString) {
    if (level_ == 1) stop_ = true;  // a string equation
    return;
  }
  NamedOperandUnits(o, l.Units, l.Format.Kind == fkTime, l.Name, routine_);
}

void TUnitsCheck::Operator(int32_t w) {
  op_ = w;
  switch (w) {
    case opPlus:
    case opMinus:
    case opEquals:
    case opTimes:
    case opDivide:
      Binary(w);
      return;
    case opPower:
      Power();
      return;
    case opNegate:
      if (level_ >= 1) Top().Value = -Top().Value;
      return;
    case fwRelation:
      if (routine_ != 0) Relation();
      return;
    default:
      if (w >= 195) Function(w);
      return;  // argument separators and markers carry no units
  }
}

void TUnitsCheck::Binary(int32_t w) {
  if (level_ < 2) {
    FailCode(msgSyntaxError);
    return;
  }
  TUnitOperand& left = st_[level_ - 1];
  TUnitOperand& right = st_[level_];
  if (w == opPlus || w == opMinus || w == opEquals) {
    if (w == opMinus) {
      std::string l = ScaleForm(left.UnitsText, false);
      if (l == "C" || l == "F") relativeDifferenceSeen_ = true;
    }
    Compare(w);
    if (kov::Run.ErrorCode != 0) return;
    TemperatureChecks(w);
    if (kov::Run.ErrorCode != 0) return;
    if (w == opPlus) {
      left.Value += right.Value;
      left.Text = left.Text + "+" + right.Text;
    } else if (w == opMinus) {
      left.Value -= right.Value;
      left.Text = left.Text + "-" + right.Text;
    } else {
      left.Value -= right.Value;
      left.Text = BracketOperand(left.Text + "=" + right.Text);
    }
    left.Text = Cut(left.Text, 255);
    Pop(1);
    return;
  }
  if (w == opTimes) {
    left.Factor *= right.Factor;
    left.Value *= right.Value;
    left.IsNumber = left.IsNumber && right.IsNumber;
    if (right.UnitsText.empty())
      left.UnitsText = BracketOperand(left.UnitsText);
    else if (left.UnitsText.empty())
      left.UnitsText = BracketOperand(right.UnitsText);
    else
      left.UnitsText = BracketOperand(left.UnitsText) + "*" + BracketOperand(right.UnitsText);
    for (int i = 0; i < DimensionCount; ++i) left.Dims[i] += right.Dims[i];
    left.Text = BracketSum(left.Text) + "*" + BracketSum(right.Text);
  } else {
    std::string l = ScaleForm(left.UnitsText, false), r = ScaleForm(right.UnitsText, false);
    if ((l == "C" || l == "F") && (r == "C" || r == "F") && !relativeDifferenceSeen_) {
      SetMessageParam(1, left.UnitsText);
      FailCode(msgTemperatureRatio);
      return;
    }
    if (right.Factor != 0) left.Factor /= right.Factor;
    if (right.Value != 0) left.Value /= right.Value;
    left.IsNumber = left.IsNumber && right.IsNumber;
    if (right.UnitsText.empty())
      left.UnitsText = BracketOperand(left.UnitsText);
    else if (left.UnitsText.empty())
      left.UnitsText = "1/" + BracketOperand(right.UnitsText);
    else
      left.UnitsText = "(" + left.UnitsText + ")/(" + right.UnitsText + ")";
    for (int i = 0; i < DimensionCount; ++i) left.Dims[i] -= right.Dims[i];
    left.Text = BracketSum(left.Text) + "/" + BracketSum(right.Text);
  }
  left.UnitsText = Cut(left.UnitsText, 255);
  left.Text = Cut(left.Text, 255);
  Pop(1);
}

void TUnitsCheck::Power() {
  if (level_ < 2) {
    FailCode(msgSyntaxError);
    return;
  }
  TUnitOperand& base = st_[level_ - 1];
  const TUnitOperand& ex = st_[level_];
  if (!ex.UnitsText.empty() && UnitUpper(ex.UnitsText) != "DIM" && !AllZero(ex.Dims)) {
    SetMessageParam(1, ex.UnitsText);
    Fail100(msgExponentHasUnits);
    return;
  }
  Extended e = ex.Value;
  bool exNumber = ex.IsNumber;
  Pop(1);
  if (e != 0) {
    std::string eText = BracketOperand(NumberText(e));
    base.UnitsText = base.UnitsText.empty() ? "dim" : BracketOperand(base.UnitsText) + "^" + eText;
    base.Factor = PowerOf(base.Factor, e);
    for (Extended& d : base.Dims) d *= e;
    base.Text = Cut(Bracket(base.Text) + "^" + eText, 255);
    base.UnitsText = Cut(base.UnitsText, 255);
    base.IsNumber = base.IsNumber && exNumber;
    // The value carried is the power of the base's value, where it is real.
    Extended v = std::pow(base.Value, e);
    base.Value = std::isfinite(static_cast<double>(v)) ? v : 1;
  } else {
    base.UnitsText.clear();
    base.Factor = 1;
    base.Value = 1;
    base.Dims.fill(0);
  }
}

void TUnitsCheck::Relation() {
  if (level_ < 3) {
    kov::Run.ErrorCode = msgBadBooleanOperator;
    kov::Run.ErrorText = MessageText(msgBadBooleanOperator);
    kov::Run.PendingHelpContext = HelpRelation;
    return;
  }
  // The comparison is compiled as a call: its kind, the left and the right
  // operand. Its outcome is true or false, a plain number, so that AND and OR
  // of two comparisons do not compare the units of unrelated operands.
  const TUnitOperand& left = st_[level_ - 1];
  const TUnitOperand& right = st_[level_];
  if (!right.IsNumber) {
    Compare(opPlus);
    if (kov::Run.ErrorCode != 0) return;
  }
  TUnitOperand outcome;
  outcome.Text = Cut(left.Text + "+" + right.Text, 255);
  outcome.IsNumber = 1;
  Pop(2);
  Top() = outcome;
}

bool TUnitsCheck::Suggest(int op) {
  if (op != opPlus && op != opMinus && op != opEquals) return false;
  if (Settings.Preferences.AutoSetUnits != 1 || level_ < 2) return false;
  const TUnitOperand& left = st_[level_ - 1];
  const TUnitOperand& right = st_[level_];
  if (left.UnitsText.empty() == right.UnitsText.empty()) return false;
  const TUnitOperand& bare = left.UnitsText.empty() ? left : right;
  const TUnitOperand& given = left.UnitsText.empty() ? right : left;
  TErrorState saved;
  kov::Run.ErrorCode = 0;
  int index = routine_ == 0 && CoreHooks().FindVariable ? CoreHooks().FindVariable(bare.Text) : 0;
  kov::Run.ErrorCode = 0;
  std::string normal;
  NormalizeUnitText(given.UnitsText, normal);
  saved.Restore();
  if (routine_ != 0) return SuggestLocalUnits(bare, normal);
  if (index <= 0 || !Workspace.CurrentProblem) return false;
  if (normal.empty() || normal == "-") return false;
  TVariableRec* v = Workspace.CurrentProblem->Var(index);
  if (!v) return false;
  if (!v->Units.empty() && !v->AutoUnits) return false;
  v->Units = Cut(normal, MaxNameLength);
  v->AutoUnits = 1;
  return true;
}

// Inside a Function or Procedure the operand without units must be one of the
// routine's own locals; unlike a main-program variable, a local's units are
// replaced even when they were not suggested.
bool TUnitsCheck::SuggestLocalUnits(const TUnitOperand& bare, const std::string& normal) {
  if (normal.empty() || normal == "-") return false;
  TRoutineRec* r = Routine(routine_);
  if (!r) return false;
  const std::string key = NameKey(bare.Text);
  for (TLocalVarRec& l : r->Locals) {
    if (l.Key != key) continue;
    // A $COMMON link shows the main-program variable's units, not its own.
    if (l.Number < 0 || l.CommonVar != 0 || l.IsString) return false;
    l.Units = Cut(normal, MaxNameLength);
    l.AutoUnits = 1;
    return true;
  }
  return false;
}

void TUnitsCheck::Compare(int op) {
  if (level_ < 2) {
    FailCode(msgStackError);
    return;
  }
  TUnitOperand& left = st_[level_ - 1];
  TUnitOperand& right = st_[level_];
  for (int i = 0; i < DimensionCount; ++i) {
    bool agree = std::fabs(left.Dims[i] - right.Dims[i]) <= DimensionTolerance;
    // Angles are ratios: an angle against a plain number is no problem of
    // dimensions; the comparison of factors below finds degrees against a
    // number (rad against a number has equal factors and passes).
    if (!agree && i == dsAngle) {
      agree = (right.Factor != 0 && std::fabs(left.Factor / right.Factor - 1) <= AngleFactorTolerance) ||
              (left.Dims[i] != 0 && right.Dims[i] != 0) || left.Dims[i] == 0 || right.Dims[i] == 0;
    }
    if (agree) continue;
    const std::string p1 = OperandInMessage(left), p2 = OperandInMessage(right);
    SetMessageParam(1, p1);
    SetMessageParam(2, p2);
    kov::Run.PendingHelpContext = help_;
    Fail100(msgInconsistentDimensions);
    if (p1 == "0 [dim]" || p2 == "0 [dim]") {
      // A bare zero fits any units: the sum takes the other operand's units.
      kov::Run.ErrorCode = 0;
      kov::Run.ErrorText.clear();
      kov::Run.PendingHelpContext = 0;
      if (p1 == "0 [dim]") {
        left.UnitsText = right.UnitsText;
        left.Dims = right.Dims;
        left.Factor = right.Factor;
      } else {
        right.Factor = left.Factor;
      }
      return;
    }
    if (Suggest(op)) {
      kov::Run.ErrorCode = 0;
      kov::Run.ErrorText.clear();
      kov::Run.PendingHelpContext = 0;
    }
    return;
  }
  if (AllZero(left.Dims)) Suggest(op);
  Extended r = right.Factor != 0 ? left.Factor / right.Factor : 1;
  if (std::fabs(r - 1) > FactorTolerance) {
    const std::string p1 = OperandInMessage(left), p2 = OperandInMessage(right);
    SetMessageParam(1, p1);
    SetMessageParam(2, p2);
    SetMessageParam(3, NumberText(r));
    // Only a statement written in the equations text itself is changed there
    // (an included or library text's line is not the window's).
    if (fix_ == 1 && eq_->FrontEnd == 0)
      InsertConvertFactor(eq_->LineNumber, left.Text, right.Text, left.UnitsText, right.UnitsText);
    SetMessageParam(1, p1);
    SetMessageParam(2, p2);
    SetMessageParam(3, NumberText(r));
    kov::Run.PendingHelpContext = help_;
    Fail100(msgUnitsDifferByFactor);
    if (Suggest(op)) {
      kov::Run.ErrorCode = 0;
      kov::Run.ErrorText.clear();
      kov::Run.PendingHelpContext = 0;
    }
  }
}

bool BothTemperatures(const TUnitOperand& a, const TUnitOperand& b) {
  for (int i = 0; i < DimensionCount; ++i) {
    if (std::fabs(a.Dims[i] - b.Dims[i]) > DimensionTolerance) return false;
    if (i != dsTempDifference && a.Dims[i] != 0) return false;
  }
  return a.Dims[dsTempDifference] != 0;
}

void TUnitsCheck::TemperatureChecks(int op) {
  const TUnitOperand& left = st_[level_ - 1];
  const TUnitOperand& right = st_[level_];
  if (op == opMinus && !relativeScale_.empty() && BothTemperatures(left, right) &&
      left.UnitsText.size() <= 2) {
    relativeScale_.clear();
    std::string l = ScaleForm(left.UnitsText, true), r = ScaleForm(right.UnitsText, true);
    if ((l.size() > 1 && IsLetter(l[1])) || (r.size() > 1 && IsLetter(r[1]))) return;
    if (l != r && !l.empty() && std::strchr("FCRK", l[0])) {
      SetMessageParam(1, left.UnitsText);
      SetMessageParam(2, right.UnitsText);
      Fail100(msgMixedTemperatureScales);
    }
    return;
  }
  if (op == opEquals && !relativeScale_.empty() && !absoluteScale_.empty() && !convertTempSeen_) {
    SetMessageParam(1, relativeScale_);
    SetMessageParam(2, absoluteScale_);
    Fail100(msgMixedTemperatureScales);
  }
}

// ---- Functions ---------------------------------------------------------------------------------

// The call of a family whose members are told apart by a sub-code operand
// below their arguments: the member named by the number at the greatest depth
// (from 4 up) that is one of the family's members with that many operands
// (names used without arguments, NARRAYROWS(0), take one). N is that depth;
// nullptr when no member fits.
const TBuiltinFunction* TUnitsCheck::SubCodedCall(int code, int& n) const {
  for (int k = 4; k >= 0; --k) {
    if (level_ - k < 1) continue;
    const TUnitOperand& s = st_[level_ - k];
    if (!s.IsNumber) continue;
    int value = RoundHalfAwayToInt(s.Value);
    if (std::fabs(s.Value - value) > 1E-9L) continue;
    for (const TBuiltinFunction& f : BuiltinFunctions) {
      if (f.Code != code || f.SubCode != value) continue;
      if (CompiledOperandCount(f) == k || (f.ArgCount <= 0 && k == 1)) {
        n = k;
        return &f;
      }
    }
  }
  n = 0;
  return nullptr;
}

void TUnitsCheck::DimensionlessArgument(const TUnitOperand& a, const std::string& name, int help,
                                        bool factorRule, TDisplayFormat fmt, bool tolerateAngle) {
  TDimensions d = a.Dims;
  if (tolerateAngle && std::fabs(a.Factor - 1) <= ArgumentFactorTolerance) d[dsAngle] = 0;
  if (!AllZero(d)) {
    SetMessageParam(1, name);
    SetMessageParam(2, "dim");
    SetMessageParam(3, UnitsOrDim(a.UnitsText));
    SetMessageParam(4, "");
    kov::Run.PendingHelpContext = help;
    Fail100(msgArgumentUnits);
    return;
  }
  if (factorRule && std::fabs(a.Factor - 1) > ArgumentFactorTolerance) {
    SetMessageParam(1, name);
    SetMessageParam(2, a.Text);
    SetMessageParam(3, FormatNumberPlain(a.Factor, fmt));
    kov::Run.PendingHelpContext = help;
    Fail100(msgArgumentUnitsFactor);
  }
}

// Replaces the top ArgsAndSub levels by one dimensionless result.
void TUnitsCheck::MakeResult(int argsAndSub, const std::string& text) {
  Pop(argsAndSub);
  if (!Push()) return;
  Top().Text = text;
}

void TUnitsCheck::ReplaceBy(int levels, const TUnitOperand& result) {
  Pop(levels);
  if (!Push()) return;
  Top() = result;
}

void TUnitsCheck::Function(int32_t w) {
  switch (w) {
    case fwSumStart:
    case fwProductStart:
    case fwSumEnd:
    case 205:
    case 206:
    case 207:
    case 224:
      return;  // markers: passed over
    case fwListFunction:
      return ListCall();
    case fwUserFunction:
      return UserFunctionCall();
    case fwModuleCall:
      return ModuleCall();
    case fwArrayElement:
      return ArrayElementCall();
    case fwInterpolate:
    case fwColumnStatistic:
    case fwLookup:
    case fwLookupColumn:
    case fwLookupRow:
    case fwTableValue:
      return TableCall(w);
    case fwIntegral:
      return IntegralCall();
    case fwOutsideFunction:
      ++callsSeen_;
      finished_ = true;
      return;
    default:
      break;
  }
  if (w >= fwPropertyFirst && w <= fwPropertyLast) {
    PropertyCall(w);
    return;
  }
  const int family = SubCodedOperandCount(w);
  int n = 0;
  const TBuiltinFunction* f = nullptr;
  if (family > 0) {
    f = SubCodedCall(w, n);
    if (!f || n != family) {
      finished_ = true;
      return;
    }
  } else {
    // Calls whose units depend on records not examined here (user
    // Functions, Modules, outside routines) have no descriptor and end the
    // check without a problem.
    f = FirstBuiltinOfCode(w);
    if (!f) {
      finished_ = true;
      return;
    }
    n = f->ArgCount;
  }
  ApplyUnitRule(*f, n, family > 0 ? n + 1 : n);
}

// A call of a user Function or Procedure: the arguments, (for a Procedure the
// number of the output wanted) and the routine's number are on the stack. Each
// argument is compared with the units of its parameter; the call's result
// takes the units of the routine's result local.
void TUnitsCheck::UserFunctionCall() {
  const TCallRecord* call = eq_->FunctionCalls();
  for (size_t i = 0; call && i < callsSeen_; ++i) call = call->Next.get();
  ++callsSeen_;
  if (level_ < 1) {
    FailCode(msgSyntaxError);
    return;
  }
  const Extended number = Top().Value;
  int32_t index = number >= 1 && number <= MaxRoutines ? RoundHalfAwayToInt(number) : 0;
  TRoutineRec* r = Routine(index);
  // The routine table may have been sorted since the call was compiled.
  if (call && !call->Name.empty() && (!r || NameKey(r->Name) != NameKey(call->Name))) {
    index = FindRoutine(NameKey(call->Name.substr(0, MaxNameLength)));
    r = Routine(index);
  }
  const int32_t extra = r && r->IsProcedure() ? 1 : 0;
  const int32_t nIn = r ? r->InputCount : 0;
  bool unitsKnown = false;
  if (r)
    for (const TLocalVarRec& l : r->Locals) unitsKnown = unitsKnown || !TrimBoth(l.Units).empty();
  // Calls whose arguments are not one value per parameter (array arguments
  // counted otherwise) and routines without units are not examined.
  if (!r || !unitsKnown || !call || static_cast<int32_t>(call->Words.size()) != nIn + extra ||
      level_ < 1 + extra + nIn || static_cast<int32_t>(r->Locals.size()) <= nIn) {
    finished_ = true;
    return;
  }
  int32_t wanted = 0;
  if (extra) {
    const Extended w = st_[level_ - 1].Value;
    if (!(w >= 1 && w <= 100)) {
      finished_ = true;
      return;
    }
    wanted = RoundHalfAwayToInt(w);
  }
  const int first = level_ - extra - nIn;  // level of the first argument
  for (int32_t i = 1; i <= nIn; ++i) {
    if (!ParameterUnits(*r, index, r->Locals[static_cast<size_t>(i)], st_[first + i - 1])) return;
  }
  // A Function's result is its own name; a Procedure's the output wanted.
  const size_t result = extra ? static_cast<size_t>(nIn + wanted) : 0;
  if (result >= r->Locals.size()) {
    finished_ = true;
    return;
  }
  const TLocalVarRec& l = r->Locals[result];
  Pop(1 + extra + nIn);
  if (!Push()) return;
  TUnitOperand& o = Top();
  o.Text = l.Name;
  o.Value = l.Value == NotDefinedValue ? 1 : l.Value;
  if (!l.IsString) NamedOperandUnits(o, l.Units, l.Format.Kind == fkTime, l.Name, index);
  // The routine converts what it is given: its temperatures say nothing of the
  // scales of this equation.
  relativeScale_.clear();
  absoluteScale_.clear();
}

// Compares an argument with the units of its parameter; false when the check
// ends here (a problem, or a parameter whose units cannot be read).
bool TUnitsCheck::ParameterUnits(const TRoutineRec& r, int routine, const TLocalVarRec& param,
                                 const TUnitOperand& arg) {
  if (param.IsString) return true;
  return CheckParameterUnits(param.Name, param.Units, param.Format.Kind == fkTime, routine,
                             r.IsProcedure() ? "Procedure" : "Function", r.Name, arg, false);
}

// The comparison of an argument with a parameter that declares Units, for a
// routine or Subprogram called Owner (Kind names which in the messages);
// Routine is the routine whose string variables the units may name (0: the
// current problem). With TinyFactorAgrees a parameter whose factor is about 0
// takes any factor of the same dimensions.
bool TUnitsCheck::CheckParameterUnits(const std::string& name, const std::string& units,
                                      bool timeFormat, int routine, const std::string& kind,
                                      const std::string& owner, const TUnitOperand& arg,
                                      bool tinyFactorAgrees) {
  if (UnitUpper(TrimBoth(units)) == "ANY") return true;
  TUnitOperand expected;
  const std::string savedRelative = relativeScale_, savedAbsolute = absoluteScale_;
  NamedOperandUnits(expected, units, timeFormat, name, routine);
  relativeScale_ = savedRelative;
  absoluteScale_ = savedAbsolute;
  if (kov::Run.ErrorCode != 0) return false;
  const std::string where = kind + " " + owner;
  for (int i = 0; i < DimensionCount; ++i) {
    if (std::fabs(expected.Dims[i] - arg.Dims[i]) <= DimensionTolerance) continue;
    SetMessageParam(1, name);
    SetMessageParam(2, where);
    SetMessageParam(3, expected.UnitsText);
    SetMessageParam(4, UnitsOrDim(arg.UnitsText));
    kov::Run.PendingHelpContext = help_;
    Fail100(expected.UnitsText.empty() ? msgParameterWithoutUnits : msgParameterUnits);
    return false;
  }
  const Extended ratio = expected.Factor != 0 ? arg.Factor / expected.Factor : 1;
  if (std::fabs(ratio - 1) <= FactorTolerance ||
      (tinyFactorAgrees && std::fabs(expected.Factor) <= 1E-20L)) {
    const std::string a = ScaleForm(expected.UnitsText, true), b = ScaleForm(arg.UnitsText, true);
    if (!a.empty() && !b.empty() && std::strchr("CKFR", a[0]) && std::strchr("CKFR", b[0]) &&
        a[0] != b[0]) {
      SetMessageParam(1, owner);
      SetMessageParam(2, "temperature");
      SetMessageParam(3, expected.UnitsText);
      SetMessageParam(4, arg.UnitsText);
      FailCode(msgInputUnits);
      return false;
    }
    return true;
  }
  SetMessageParam(1, "parameter " + name + " in " + where + " [" + UnitsOrDim(expected.UnitsText) + "]");
  SetMessageParam(2, "the units provided to this " + kind + " [" + UnitsOrDim(arg.UnitsText) + "]");
  SetMessageParam(3, NumberText(ratio));
  kov::Run.PendingHelpContext = help_;
  Fail100(msgUnitsDifferByFactor);
  return false;
}

// A call of a Subprogram (or of a Module solved as one): on the stack the
// input values, the number of the output wanted, the $COMMON values passed
// along, their count and the problem's number. Each input is compared with
// the units of the Subprogram's parameter variable, read in its own problem;
// the call then stands for the output wanted, with that variable's units, so
// that the rest of the equation (the variable the CALL gives it to) is
// compared with it. An output of ANY units or a string ends the check.
void TUnitsCheck::ModuleCall() {
  finished_ = true;
  if (level_ < 3) return;
  const Extended number = Top().Value, commons = st_[level_ - 1].Value;
  const Extended problems = static_cast<Extended>(Workspace.ProblemList.size());
  if (!(number >= 1 && number < problems) || !(commons >= 0 && commons <= UnitStackSize)) return;
  TProblemRec* p = Workspace.ProblemList[static_cast<size_t>(RoundHalfAwayToLong(number))];
  if (!p) return;
  const int32_t inputs = std::min<int32_t>(p->Model.InputCount, MaxHeaderArguments);
  const int32_t need = inputs + 1 + RoundHalfAwayToInt(commons) + 2;
  if (inputs < 0 || level_ < need) return;
  const int first = level_ - need + 1;
  const TCurrentProblemScope inSubprogram(p);
  bool inputsAgree = true;
  for (int32_t j = 1; j <= inputs && inputsAgree; ++j) {
    const TVariableRec* v = p->Var(p->Model.ArgumentVars[static_cast<size_t>(j)]);
    if (!v || v->IsString) continue;
    inputsAgree = CheckParameterUnits(v->Name, v->Units, v->Format.Kind == fkTime, 0, "SubProgram",
                                      p->Model.Name, st_[first + j - 1], true);
  }
  const Extended wanted = st_[first + inputs].Value;
  const TVariableRec* out = nullptr;
  if (inputsAgree && wanted >= 1 && wanted <= p->Model.OutputCount &&
      static_cast<size_t>(wanted) < p->Model.OutputVars.size())
    out = p->Var(p->Model.OutputVars[static_cast<size_t>(RoundHalfAwayToLong(wanted))]);
  if (out && !out->IsString && UnitUpper(TrimBoth(out->Units)) != "ANY") {
    TUnitOperand result;
    result.Text = out->Name + " of SubProgram " + p->Model.Name;
    // The Subprogram converts what it is given: the temperatures of its
    // inputs say nothing of the scales of this equation.
    relativeScale_.clear();
    absoluteScale_.clear();
    NamedOperandUnits(result, out->Units, out->Format.Kind == fkTime, out->Name, 0);
    if (kov::Run.ErrorCode == 0) {
      Pop(need);
      if (Push()) Top() = result;
      finished_ = false;
    }
  }
}

// An element of an array whose subscripts are computed (ARRAYELMT('X', i, j)
// inside a Function or Procedure): on the stack the sub-code, the array's
// name, the subscripts and the count of name and subscripts. The element is
// named from the subscripts' values as the body left them and stands in with
// its own units; an element the body never made ends the check.
void TUnitsCheck::ArrayElementCall() {
  if (level_ < 1) {
    FailCode(msgSyntaxError);
    return;
  }
  const Extended count = Top().Value;
  if (!(count >= 1 && count <= UnitStackSize) || level_ - RoundHalfAwayToLong(count) - 1 < 1) {
    finished_ = true;
    return;
  }
  const int n = RoundHalfAwayToInt(count);
  const int slot = level_ - n - 1;
  const Extended nameIndex = st_[slot + 1].Value;
  if (RoundHalfAwayToLong(st_[slot].Value) != asArrayElement || !(nameIndex >= 0 && nameIndex < 1E9L)) {
    finished_ = true;
    return;
  }
  std::string name = GetStringConstant(RoundHalfAwayToInt(nameIndex)) + "[";
  for (int k = slot + 2; k < level_; ++k) {
    const Extended index = RoundValue(st_[k].Value);
    if (!(std::fabs(index) < 2147483647.0L)) {  // names no element
      finished_ = true;
      return;
    }
    if (k > slot + 2) name += Settings.ListSeparator;
    name += std::to_string(static_cast<long long>(index));
  }
  name += "]";
  TUnitOperand o;
  if (routine_ > 0) {
    const TRoutineRec* r = Routine(routine_);
    const std::string key = NameKey(name);
    const TLocalVarRec* l = nullptr;
    if (r)
      for (const TLocalVarRec& c : r->Locals)
        if (c.Key == key) {
          l = &c;
          break;
        }
    if (!l) {
      finished_ = true;
      return;
    }
    o.Text = l->Name;
    o.Value = l->Value == NotDefinedValue ? 1 : l->Value;
    TProblemRec* m = Workspace.MainProblem;
    const TVariableRec* shared = l->CommonVar > 0 && m ? m->Var(l->CommonVar) : nullptr;
    if (shared) {
      // A $COMMON element: the main program's variable stands in.
      o.Text = shared->Name;
      o.Value = shared->Value;
      if (!shared->IsString) {
        const TCurrentProblemScope inMain(m);
        NamedOperandUnits(o, shared->Units, shared->Format.Kind == fkTime, shared->Name, 0);
      }
    } else if (!l->IsString) {
      NamedOperandUnits(o, l->Units, l->Format.Kind == fkTime, l->Name, routine_);
    }
  } else {
    TProblemRec* p = Workspace.CurrentProblem;
    const std::string key = UpperCase1252(name);
    const TVariableRec* v = nullptr;
    for (int i = 1; p && i <= p->Model.VariableCount && !v; ++i)
      if (const TVariableRec* c = p->Var(i); c && c->Key == key) v = c;
    if (!v) {
      SetMessageParam(1, name);
      FailCode(msgNotDefinedYet);
      return;
    }
    o.Text = v->Name;
    o.Value = v->FirstUse == -1 ? v->Value : v->Guess;
    if (!v->IsString) NamedOperandUnits(o, v->Units, v->Format.Kind == fkTime, v->Name, 0);
  }
  if (kov::Run.ErrorCode != 0) return;
  o.UnitsText = Cut(o.UnitsText, 255);
  ReplaceBy(n + 2, o);
}

// A table function: INTERPOLATE and DIFFERENTIATE (241), the column
// statistics and PROBABILITY (243), LOOKUP (244), LOOKUPCOL (245), LOOKUPROW
// (246) and TABLEVALUE (252). The result has the units of the column read
// (a derivative the quotient of two columns' units); a search along a row or
// a column gives a position, which has none.
void TUnitsCheck::TableCall(int32_t w) {
  const int count = w == fwInterpolate ? 6 : w == fwTableValue ? 3 : w == fwLookupColumn ? 4 : 5;
  if (level_ < count) return FailCode(msgSyntaxError);
  const int first = level_ - count + 1;
  if (w == fwLookupColumn || w == fwLookupRow)
    return MakeResult(count, w == fwLookupColumn ? "LookupCol()" : "LookupRow()");
  if (w == fwColumnStatistic && RoundHalfAwayToInt(st_[first].Value) == ssProbability)
    return MakeResult(count, "Probability");
  if (!UnitsHooks().TableCallUnits) {
    finished_ = true;  // no tables in this program: nothing to compare with
    return;
  }
  Extended operands[6] = {};
  for (int k = 0; k < count; ++k) operands[k] = st_[first + k].Value;
  TTableCallUnits call;
  kov::Run.ErrorCode = 0;
  if (!UnitsHooks().TableCallUnits(w, operands, count, call)) {
    if (kov::Run.ErrorCode == 0) {
      finished_ = true;
      return;
    }
    kov::Run.ErrorText = MessageText(kov::Run.ErrorCode);
    return;
  }
  TUnitOperand r;
  r.Text = call.Text;
  r.Value = call.Value;
  if (!call.HasUnits) {
    r.IsNumber = 1;
    return ReplaceBy(count, r);
  }
  r.UnitsText = Cut(TrimBoth(call.Units), 255);
  if (r.UnitsText == "-") r.UnitsText.clear();
  if (!r.UnitsText.empty()) {
    kov::Run.ErrorCode = 0;
    r.Factor = ParseUnitString(r.UnitsText, r.Dims);
    if (kov::Run.ErrorCode != 0) {
      SetMessageParam(1, kov::Run.MessageParams[1] + " appearing in column " +
                             std::to_string(call.Column) + " of the table");
      kov::Run.ErrorText = MessageText(kov::Run.ErrorCode);
      kov::Run.PendingHelpContext = HelpUnitArgument;
      return;
    }
  }
  ReplaceBy(count, r);
}

// INTEGRAL(integrand, variable, ...): on the stack the sub-code, the
// integrand, the variable's number and the occurrence's number, and for an
// integral between limits the two limits and the step. The result has the
// units of the integrand times those of the integration variable.
void TUnitsCheck::IntegralCall() {
  const TIntegralObj* occurrence = nullptr;
  int count = 0;
  auto find = [&](int level) -> const TIntegralObj* {
    if (level < 1) return nullptr;
    const Extended id = st_[level].Value;
    for (const TIntegralObj* o = eq_->Integrals(); o; o = o->Next.get())
      if (o->Number == id) return o;
    return nullptr;
  };
  if (const TIntegralObj* o = find(level_); o && o->TableBased) {
    occurrence = o;
    count = 4;
  } else if (const TIntegralObj* o2 = find(level_ - 3); o2 && !o2->TableBased) {
    occurrence = o2;
    count = 7;
  }
  if (!occurrence) return FailCode(msgIntegralsNested);
  if (level_ < count) return FailCode(msgSyntaxError);
  const TUnitOperand& integrand = st_[level_ - count + 2];
  const TVariableRec* v =
      Workspace.CurrentProblem ? Workspace.CurrentProblem->Var(occurrence->Variable) : nullptr;
  TUnitOperand variable;
  if (v && !v->IsString) {
    variable.Text = v->Name;
    variable.Value = v->FirstUse == -1 ? v->Value : v->Guess;
    // The variable stands in the call, not in the equation's sums: its
    // temperature scale says nothing of the equation's.
    const std::string savedRelative = relativeScale_, savedAbsolute = absoluteScale_;
    NamedOperandUnits(variable, v->Units, v->Format.Kind == fkTime, v->Name, 0);
    relativeScale_ = savedRelative;
    absoluteScale_ = savedAbsolute;
    if (kov::Run.ErrorCode != 0) return;
  }
  TUnitOperand r = integrand;
  r.Factor *= variable.Factor;
  r.Value *= variable.Value;
  r.IsNumber = 0;
  if (variable.UnitsText.empty())
    r.UnitsText = BracketOperand(integrand.UnitsText);
  else if (integrand.UnitsText.empty())
    r.UnitsText = BracketOperand(variable.UnitsText);
  else
    r.UnitsText = BracketOperand(integrand.UnitsText) + "*" + BracketOperand(variable.UnitsText);
  r.UnitsText = Cut(r.UnitsText, 255);
  for (int i = 0; i < DimensionCount; ++i) r.Dims[i] += variable.Dims[i];
  r.Text = Cut("Integral" + Bracket(integrand.Text + "," + variable.Text), 255);
  ReplaceBy(count, r);
}

// Applies the units rule of F to its N arguments on top of the stack; the
// call takes Levels levels (with the sub-code, when it has one).
void TUnitsCheck::ApplyUnitRule(const TBuiltinFunction& f, int n, int levels) {
  const std::string name = f.UnitsName ? f.UnitsName : "";
  switch (f.Units) {
    case TUnitRule::PassedOver:
      return;
    case TUnitRule::Convert:
      return ConvertCall();
    case TUnitRule::ConvertTemp:
      return ConvertTempCall(f, levels);
    case TUnitRule::Choice:
      return ChoiceCall();
    case TUnitRule::NotACall:
    case TUnitRule::EndsCheck:
    case TUnitRule::SameUnits:  // list calls only (ListCall)
      // Tables and lookup files, integrals, array elements, ERROR and
      // WARNING: their units depend on records the check does not read.
      finished_ = true;
      return;
    default:
      break;
  }
  if (level_ < n) return FailCode(msgSyntaxError);
  const TUnitOperand a = st_[level_ - n + 1];  // the first argument
  const TUnitOperand& last = st_[level_];
  TUnitOperand r;
  switch (f.Units) {
    case TUnitRule::Dimensionless:
      DimensionlessArgument(a, name, help_, true, Settings.MessageNumberFormat, true);
      if (kov::Run.ErrorCode) return;
      return MakeResult(levels, name + "(" + a.Text + ")");
    case TUnitRule::DimensionlessHyperbolic:
      DimensionlessArgument(a, name, HelpTrigArgument, true, Settings.MessageNumberFormat, false);
      if (kov::Run.ErrorCode) return;
      return MakeResult(levels, name + "(" + a.Text + ")");
    case TUnitRule::DimensionlessAnyScale:
      DimensionlessArgument(a, name, HelpTrigArgument, false, Settings.MessageNumberFormat, false);
      if (kov::Run.ErrorCode) return;
      return MakeResult(levels, name + "(" + a.Text + ")");
    case TUnitRule::DimensionlessNumber:
      DimensionlessArgument(a, name, help_, false, Settings.MessageNumberFormat, false);
      if (kov::Run.ErrorCode) return;
      r.IsNumber = 1;
      return ReplaceBy(levels, r);
    case TUnitRule::DimensionlessBessel:
      // The dimensions carry the units help, the scale the equation's.
      DimensionlessArgument(a, name, HelpUnitArgument, false, Settings.WorkNumberFormat, false);
      if (kov::Run.ErrorCode) return;
      DimensionlessArgument(a, name, help_, true, Settings.WorkNumberFormat, false);
      if (kov::Run.ErrorCode) return;
      return MakeResult(levels, name + "(" + a.Text + ")");
    case TUnitRule::DimensionlessArguments:
      for (int k = 0; k < n; ++k) {
        DimensionlessArgument(st_[level_ - k], name, HelpUnitArgument, false,
                              Settings.MessageNumberFormat, false);
        if (kov::Run.ErrorCode) return;
      }
      return MakeResult(levels, name);
    case TUnitRule::AngleArgument:
      if (!a.IsNumber) {
        std::string angle = Settings.UnitSystem.AngleUnit == 1 ? "rad" : "deg";
        TDimensions d{};
        bool ok = false;
        Extended factor = QuietParse(angle, d, ok);
        bool sameDims = SameDimensionsNoAngle(a.Dims, d);
        bool sameFactor = ok && std::fabs(a.Factor / factor - 1) <= 1E-9L;
        if (!sameDims || !sameFactor) {
          SetMessageParam(1, name);
          SetMessageParam(2, angle);
          SetMessageParam(3, UnitsOrDim(a.UnitsText));
          SetMessageParam(4, "");
          kov::Run.PendingHelpContext = sameDims ? HelpUnitArgument : HelpTrigArgument;
          return Fail100(msgArgumentUnits);
        }
      }
      return MakeResult(levels, name + Bracket(a.Text));
    case TUnitRule::AngleResult: {
      DimensionlessArgument(a, name, HelpUnitArgument, true, Settings.WorkNumberFormat, false);
      if (kov::Run.ErrorCode) return;
      MakeResult(levels, name + "(" + a.Text + ")");
      TUnitOperand& angle = Top();
      if (Settings.UnitSystem.AngleUnit == 1) {
        angle.UnitsText = "rad";
        bool ok = false;
        angle.Factor = QuietParse("rad", angle.Dims, ok);
      } else {
        angle.UnitsText = "deg";
        angle.Dims.fill(0);
        angle.Dims[dsAngle] = 1;
        angle.Factor = Settings.UnitSystem.RadiansPerAngleUnit;
      }
      return;
    }
    case TUnitRule::SquareRoot: {
      TUnitOperand& x = Top();
      std::string up = UnitUpper(x.UnitsText);
      if (!x.UnitsText.empty() && up != "DIM" && up != "1/DIM")
        x.UnitsText = Cut(Bracket(x.UnitsText) + "^0.5", 255);
      x.Value = std::sqrt(std::fabs(x.Value));
      x.Factor = std::sqrt(std::fabs(x.Factor));
      for (Extended& d : x.Dims) d /= 2;
      x.Text = Cut("sqrt(" + x.Text + ")", 255);
      x.IsNumber = 0;
      return;
    }
    case TUnitRule::Magnitude:
      Top().Value = std::fabs(Top().Value);
      return;
    case TUnitRule::ArgumentUnits:
      return ReplaceBy(levels, a);
    case TUnitRule::Remainder:
      r.UnitsText = a.UnitsText;
      r.Factor = a.Factor;
      r.Dims = a.Dims;
      r.Value = last.Value != 0 ? std::fmod(a.Value, last.Value) : a.Value;
      r.Text = name + "(" + a.Text + "," + last.Text + ")";
      return ReplaceBy(levels, r);
    case TUnitRule::Uncertainty:
      r = a;
      r.Value = 0;
      r.IsNumber = 0;
      r.Text = name + "(" + a.Text + ")";
      return ReplaceBy(levels, r);
    case TUnitRule::ComplexPart:
    case TUnitRule::AngleInRadians:
    case TUnitRule::AngleInDegrees:
      r.Text = a.Text;
      if (f.Units == TUnitRule::ComplexPart) {
        r.Dims = a.Dims;
        r.Factor = a.Factor;
      } else {
        r.Dims[dsAngle] = 1;
        r.Factor = f.Units == TUnitRule::AngleInDegrees ? RadiansPerDegree : 1;
      }
      return ReplaceBy(levels, r);
    case TUnitRule::NamedResult:
      r.Text = name;
      return ReplaceBy(levels, r);
    case TUnitRule::SubCodeNumber:
      r.IsNumber = 1;
      r.Value = f.SubCode;
      return ReplaceBy(levels, r);
    case TUnitRule::PlainNumber:
    default:
      r.IsNumber = 1;
      return ReplaceBy(levels, r);
  }
}

// CONVERT(From, To): the factor that takes a value in From to To, in To/From.
void TUnitsCheck::ConvertCall() {
  if (level_ < 3) return FailCode(msgSyntaxError);
  const TUnitOperand& fromOp = st_[level_ - 1];
  const TUnitOperand& toOp = st_[level_];
  const std::string from = StringOf(fromOp), to = StringOf(toOp);
  const std::string below = level_ >= 4 ? UnitUpper(st_[level_ - 3].UnitsText) : "";
  Extended f = 1;
  std::string text = "1";
  kov::Run.ErrorCode = 0;
  UnitConversionFactor(from, to, f, text);
  if (kov::Run.ErrorCode != 0) {
    SetMessageParam(1, from);
    return FailCode(msgUnexpectedEvaluationError);
  }
  if (ConvertsTemperatureScale(from, to)) {
    bool perDegree = below.find("-F") != std::string::npos || below.find("-C") != std::string::npos;
    if (!perDegree) return FailCode(msgConvertTemperatureScales);
  }
  Pop(3);
  if (!Push()) return;
  TUnitOperand& r = Top();
  r.UnitsText = Cut(BracketOperand(to) + "/" + BracketOperand(from), 255);
  r.Text = text;
  r.Factor = f != 0 ? 1 / f : 1;
  r.Value = f;
}

// CONVERTTEMP(From, To, T): T must be in the From scale (or without units);
// the result is in To.
void TUnitsCheck::ConvertTempCall(const TBuiltinFunction& f, int levels) {
  const std::string name = f.UnitsName ? f.UnitsName : "";
  const std::string from = TrimBoth(StringOf(st_[level_ - 2]));
  const std::string to = TrimBoth(StringOf(st_[level_ - 1]));
  const TUnitOperand& t = st_[level_];
  std::string given = WithoutDegreeSign(TrimBoth(t.UnitsText));
  // A temperature without units is taken to be in the From scale.
  if (!given.empty() && UnitUpper(given) != UnitUpper(from)) {
    SetMessageParam(1, name);
    SetMessageParam(2, "temperature");
    SetMessageParam(3, from);
    SetMessageParam(4, t.UnitsText);
    kov::Run.PendingHelpContext = help_;
    return Fail100(msgInputUnits);
  }
  TUnitOperand r;
  r.UnitsText = to;
  bool ok = false;
  r.Factor = QuietParse(to, r.Dims, ok);
  r.Text = name;
  convertTempSeen_ = true;
  ReplaceBy(levels, r);
}

// IF(A, B, X, Y, Z): the operand that the guesses of A and B select.
void TUnitsCheck::ChoiceCall() {
  if (level_ < 5) return FailCode(msgSyntaxError);
  const TUnitOperand& a = st_[level_ - 4];
  const TUnitOperand& b = st_[level_ - 3];
  int pick = a.Value < b.Value ? 2 : (a.Value == b.Value ? 1 : 0);
  TUnitOperand r = st_[level_ - pick];
  ReplaceBy(5, r);
}

// MIN, MAX, AVERAGE and SUM of a list: every value in the units of the last.
// Stack: sub-code, the values, their count.
void TUnitsCheck::ListCall() {
  if (level_ < 1) return FailCode(msgSyntaxError);
  int count = RoundHalfAwayToInt(Top().Value);
  if (count < 1 || level_ < count + 2) {
    finished_ = true;
    return;
  }
  int sub = RoundHalfAwayToInt(st_[level_ - 1 - count].Value);
  const TBuiltinFunction* f = ListMemberOf(sub);
  if (!f || f->Units != TUnitRule::SameUnits) {  // PRINT, PRODUCT: not examined
    finished_ = true;
    return;
  }
  const TUnitOperand& ref = st_[level_ - 1];
  SetMessageParam(2, ref.Text + " [" + UnitsOrDim(ref.UnitsText) + "]");
  Extended lo = ref.Value, hi = ref.Value, sum = 0;
  for (int k = 0; k < count; ++k) {
    const TUnitOperand& a = st_[level_ - 1 - k];
    if (k > 0 && !a.IsNumber && !SameDimensionsNoAngle(a.Dims, ref.Dims)) {
      SetMessageParam(1, a.Text + " [" + UnitsOrDim(a.UnitsText) + "]");
      return FailCode(msgInconsistentDimensions);
    }
    lo = std::min(lo, a.Value);
    hi = std::max(hi, a.Value);
    sum += a.Value;
  }
  TUnitOperand r;
  r.UnitsText = ref.UnitsText;
  r.Dims = ref.Dims;
  r.Factor = ref.Factor;
  r.Text = std::string(f->UnitsName) + "( )";
  r.Value = sub == lsMin ? lo : sub == lsMax ? hi : sub == lsAverage ? sum / count : sum;
  ReplaceBy(count + 2, r);
}

// Quantity names of the property-input message.
std::string QuantityName(int kind) {
  switch (kind) {
    case 1: return "temperature";
    case 2: return "pressure";
    case 3: return "enthalpy";
    case 4: return "internal energy";
    case 5: return "Entropy";
    case 6: return "volume";
    case 7: return "quality";
    case 11: return "wetbulb";
    case 12: return "dewpoint";
    case 13: return "humidity ratio";
    case 14: return "relative humidity";
    case 18: return "sound speed";
    default: return "an input ";
  }
}

// Name in messages, text and units of the result of property code W (with
// the sub-code of the families 216 to 218) in the current unit system.
bool PropertyResult(int32_t w, int sub, std::string& name, std::string& text, std::string& units,
                    bool& isNumber) {
  const TPropertyFunction* f = PropertyFunctionOf(w, sub);
  if (!f) return false;
  name = f->CheckName;
  text = f->CheckText;
  units = PropertyResultUnits(*f);
  isNumber = f->IsNumber;
  return true;
}

void TUnitsCheck::PropertyCall(int32_t w) {
  // The call's substance object: the next of the equation's chain, or the
  // first with this code when the next one belongs to another call.
  if (!fluidCursorSet_) {
    fluidCursor_ = eq_->FluidObjects();
    fluidCursorSet_ = true;
  }
  TFluid* f = fluidCursor_;
  if (!f || ShapeOf(f).Opcode != w)
    for (f = eq_->FluidObjects(); f && ShapeOf(f).Opcode != w; f = ShapeOf(f).NextFluid) {
    }
  if (!f) {
    finished_ = true;
    return;
  }
  const TPropertyCallShape call = ShapeOf(f);
  fluidCursor_ = call.NextFluid;
  const int n = std::clamp(call.ArgCount, 0, 3);
  const bool family = PropertyCodeHasSelector(w);
  // Stack: [sub-code], the n state arguments in written order, the substance.
  if (level_ < n + 1 + (family ? 1 : 0)) {
    finished_ = true;
    return;
  }
  int sub = family ? RoundHalfAwayToInt(st_[level_ - n - 1].Value) : 0;
  std::string name, text, units;
  bool isNumber = false;
  if (!PropertyResult(w, sub, name, text, units, isNumber)) {
    finished_ = true;
    return;
  }
  for (int k = n; k >= 1; --k) {
    const TUnitOperand& a = st_[level_ - n - 1 + k];
    const int kind = call.ArgKind[k];
    std::string expected = UnitTextOfQuantity(kind);
    const bool temperature = kind == 1 || kind == 11 || kind == 12;
    if (temperature) {
      expected = WithoutDegreeSign(expected);
      relativeScale_.clear();
      absoluteScale_.clear();
    }
    const std::string given = WithoutDegreeSign(TrimBoth(a.UnitsText));
    TDimensions d{};
    bool ok = false;
    Extended fe = QuietParse(expected, d, ok);
    bool pass;
    if (SameDimensionsNoAngle(a.Dims, d) && std::fabs(a.Dims[dsAngle] - d[dsAngle]) <= DimensionTolerance) {
      pass = fe != 0 && std::fabs(a.Factor / fe - 1) <= ArgumentFactorTolerance;
      if (temperature && !given.empty() && UnitUpper(given) != UnitUpper(expected)) pass = false;
    } else {
      pass = given.empty();
    }
    if (!pass) {
      SetMessageParam(1, name);
      SetMessageParam(2, QuantityName(kind));
      SetMessageParam(3, UnitsOrDim(expected == "-" ? "" : expected));
      SetMessageParam(4, UnitsOrDim(given));
      kov::Run.PendingHelpContext = help_;
      return Fail100(msgInputUnits);
    }
  }
  Pop(n + 1 + (family ? 1 : 0));
  if (!Push()) return;
  TUnitOperand& r = Top();
  r.UnitsText = units == "-" ? "" : units;
  r.Text = text;
  r.IsNumber = isNumber;
  bool ok = false;
  r.Factor = QuietParse(r.UnitsText, r.Dims, ok);
  // The temperature a Temperature call gives tells which scale is in use.
  if (const TPropertyFunction* t = PropertyFunctionOf(w, sub); t && t->Slot == slotTemperature) {
    std::string u = UnitUpper(WithoutDegreeSign(r.UnitsText));
    if (u == "C" || u == "F")
      relativeScale_ = u;
    else if (!u.empty())
      absoluteScale_ = u;
  }
}

bool IsNameBoundary(const std::string& s, size_t pos) {
  if (pos >= s.size()) return true;
  char c = s[pos];
  return !(IsLetter(c) || IsDigitChar(c) || c == '_' || c == '$' || c == '#' || c == '[' ||
           static_cast<unsigned char>(c) >= 0x80);
}

// The first occurrence of Text in Line (any case) that stands as a whole
// operand: not inside a longer name, a comment or a quoted string.
size_t FindOperand(const std::string& line, const std::string& text) {
  if (text.empty()) return std::string::npos;
  std::string upLine = UnitUpper(line), upText = UnitUpper(text);
  std::vector<bool> hidden(line.size(), false);
  char open = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (open) {
      hidden[i] = true;
      if ((open == '{' && c == '}') || (open == '"' && c == '"') || (open == '\'' && c == '\''))
        open = 0;
    } else if (c == '{' || c == '"' || c == '\'') {
      open = c;
      hidden[i] = true;
    } else if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') {
      for (size_t j = i; j < line.size(); ++j) hidden[j] = true;
      break;
    }
  }
  for (size_t p = upLine.find(upText); p != std::string::npos; p = upLine.find(upText, p + 1)) {
    bool inside = false;
    for (size_t k = p; k < p + text.size(); ++k) inside = inside || hidden[k];
    if (inside) continue;
    // A name must not continue a longer name on either side.
    bool startOk = p == 0 || IsNameBoundary(line, p - 1) || IsNameBoundary(text, 0);
    bool endOk = IsNameBoundary(line, p + text.size()) || IsNameBoundary(text, text.size() - 1);
    if (startOk && endOk) return p;
  }
  return std::string::npos;
}

}  // namespace

void NormalizeUnitText(const std::string& text, std::string& normal) {
  normal = text;
  TTermList terms;
  size_t i = 0;
  if (!ParseUnitTerms(text, i, 1, terms, 0) || i != text.size()) return;
  std::string formatted = FormatUnitTerms(terms);
  TDimensions d{};
  bool ok = false;
  Extended f = QuietParse(formatted, d, ok);
  if (ok && f == 1 && AllZero(d)) formatted = "-";
  normal = formatted;
}

bool InsertConvertFactor(int line, const std::string& leftText, const std::string& rightText,
                         const std::string& leftUnits, const std::string& rightUnits) {
  TEquationEditor& editor = EquationEditor();
  int index = line - 1;
  if (index < 0 || index >= editor.LineCount()) return false;
  // A convert call needs both units texts.
  if (TrimBoth(leftUnits).empty() || TrimBoth(rightUnits).empty()) return false;
  std::string s = editor.GetLine(index);
  const std::string sep(1, Settings.ListSeparator);
  size_t p = FindOperand(s, rightText);
  if (p != std::string::npos) {
    s = s.substr(0, p) + "(" + s.substr(p, rightText.size()) + ")*convert(" + rightUnits + sep +
        leftUnits + ")" + s.substr(p + rightText.size());
  } else {
    p = FindOperand(s, leftText);
    if (p == std::string::npos) return false;
    s = s.substr(0, p) + "(" + s.substr(p, leftText.size()) + ")*convert(" + leftUnits + sep +
        rightUnits + ")" + s.substr(p + leftText.size());
  }
  editor.PutLine(index, s);
  return true;
}

void CheckEquationUnits(TEquationRec* equation, int helpContext, int routineIndex, int fixFlag) {
  if (!equation) return;
  kov::Run.ErrorText.clear();
  TUnitsCheck check(equation, helpContext, routineIndex, fixFlag);
  check.Run();
  if (kov::Run.ErrorCode == 0) kov::Run.ErrorText.clear();
}

namespace {

// Checks the equations from First on (of Problem, or of the routine Routine)
// and adds those with a unit problem to Problems.
void CheckEquationChain(TProblemRec* problem, int routine, TEquationRec* first,
                        std::vector<TUnitProblem>& problems) {
  const TCurrentProblemScope inProblem(problem);
  for (TEquationRec* e = first; e; e = e->Next) {
    kov::Run.ErrorCode = 0;
    CheckEquationUnits(e, 0, routine, 0);
    e->UnitsWord2 = static_cast<int16_t>(kov::Run.ErrorCode);
    if (kov::Run.ErrorCode > 0) {
      TUnitProblem u;
      u.Equation = e;
      u.Problem = problem;
      u.Routine = routine;
      u.Code = kov::Run.ErrorCode;
      u.Text = kov::Run.ErrorText.empty() ? MessageText(kov::Run.ErrorCode) : kov::Run.ErrorText;
      problems.push_back(u);
    }
  }
}

// Where an equation of a routine or Subprogram comes from, for the report.
std::string UnitOfProblem(const TUnitProblem& u) {
  if (u.Routine > 0) {
    const TRoutineRec* r = Routine(u.Routine);
    return r ? (r->IsProcedure() ? "Procedure " : "Function ") + r->Name : std::string();
  }
  if (u.Problem && u.Problem != Workspace.MainProblem)
    return (u.Problem->Model.IsSubprogram ? "Subprogram " : "Module ") + u.Problem->Model.Name;
  return std::string();
}

}  // namespace

std::vector<TUnitProblem> CheckUnitsOfProblem(TProblemRec* problem, bool report) {
  std::vector<TUnitProblem> problems;
  TProblemRec* main = Workspace.MainProblem;
  const int32_t savedRoutine = Workspace.CurrentRoutine;
  if (problem) {
    CheckEquationChain(problem, 0, problem->Model.EquationList, problems);
  } else if (main) {
    // The statements of the Functions and Procedures the document called
    // (library routines are not the user's to mend), then the Subprograms
    // that were solved, then the main program. A Module called from the main
    // program is checked in its copies there.
    for (int r = 1; r <= Workspace.RoutineCount; ++r) {
      TRoutineRec* rec = Routine(r);
      if (!rec || !rec->Used || rec->LibraryRoutine || rec->Locals.empty()) continue;
      CheckEquationChain(main, r, rec->FirstStatement, problems);
    }
    for (size_t i = 1; i < Workspace.ProblemList.size(); ++i) {
      TProblemRec* p = Workspace.ProblemList[i];
      if (!p || p == main || p->Work.CallCount < 1 || p->Model.Library || p->Model.Private ||
          !p->Model.IsSubprogram)
        continue;
      CheckEquationChain(p, 0, p->Model.EquationList, problems);
    }
    CheckEquationChain(main, 0, main->Model.EquationList, problems);
  }
  Workspace.CurrentRoutine = savedRoutine;
  kov::Run.ErrorCode = 0;
  kov::Run.PendingHelpContext = 0;
  if (report) {
    for (const auto& u : problems) {
      std::string eqText = u.Equation->Text;
      if (!eqText.empty() && eqText[0] == '~') eqText.erase(0, 1);
      const std::string unit = UnitOfProblem(u);
      DisplayMessage((unit.empty() ? "" : unit + ": ") + eqText + ": " + u.Text, 1, false);
    }
    if (problems.empty()) DisplayMessage(MessageText(msgNoUnitProblems), 1, false);
  }
  return problems;
}

}  // namespace kov
