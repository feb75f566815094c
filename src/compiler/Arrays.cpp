#include "compiler/Arrays.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "compiler/Compile.h"
#include "compiler/CompileState.h"
#include "compiler/EquationRecords.h"
#include "compiler/Routines.h"
#include "compiler/Statements.h"
#include "compiler/Translate.h"
#include "compiler/VarTable.h"
#include "tables/ParametricColumns.h"
#include "core/Rounding.h"
#include "core/RunState.h"
#include "core/Warnings.h"
#include "core/CompileStats.h"
#include "core/Settings.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"
#include "units/NamedConstants.h"
#include "core/Problems.h"
#include "core/Services.h"
#include "core/TextUtil.h"
#include "core/EquationEditor.h"
#include "core/StateRegistry.h"

namespace kov {

namespace {

constexpr char MaskedBlank = '\xB7';
constexpr char SignChar = '\xC0';

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// The letters are the tokeniser's (IsNameLetter, IsNameChar): a name in a
// subscript is read as the equation reads it.
bool IsLetter(char c) { return IsNameLetter(c); }

void Error14() {
  Run.PendingHelpContext = 4;
  Run.ErrorCode = msgBadSubscript;
}

// Value of one name inside a subscript expression (see EvaluateSubscript).
// Returns false when the evaluation must end (ErrorCode set, or a pass-1
// placeholder result in `value`).
bool NameValue(const std::string& name, Extended& value, bool& placeholder) {
  placeholder = false;
  const std::string key = VariableKey(name);
  if (Compilation.SubscriptsFromValues && (key.empty() || (key.back() != '#' && key.back() != '$'))) {
    const TProblemRec* p = Workspace.CurrentProblem;
    const int v = p ? FindVarIndex(name) : 0;
    if (Run.ErrorCode > 0) return false;
    const TVariableRec* r = v > 0 ? p->Var(v) : nullptr;
    if (r && !r->IsString && r->Value != UnsetMark && std::fabs(r->Value) < BlankValue * 0.5L) {
      value = r->Value;
      return true;
    }
    SetMessageParam(1, name);
    Run.ErrorCode = msgNotDefinedYet;
    return false;
  }
  if (!key.empty() && key.back() == '#') {
    if (key == "TABLERUN#") {
      value = Run.TableRunNumber;
      // The element named differs from run to run: Solve Table compiles each run.
      if (Run.TableRunNumber >= 1) Compilation.TableRunDependent = true;
      return true;
    }
    std::string units;
    const Extended c = LookupConstant(key, units);
    if (c != BlankValue) {
      value = c;
      return true;
    }
  }
  if (!key.empty() && key.back() == '$') {
    Run.PendingHelpContext = 190;
    Run.ErrorCode = msgIllegalStringOperation;
    value = -999;
    return false;
  }
  // In the body of a Function or Procedure a name in a subscript is a local,
  // whose value changes from one run of the body to the next: its value
  // stands in, and message 481 tells the translation to find the element at
  // run time. (The header's argument list is read before the routine counts
  // as defined, and keeps its own reading of subscripts.)
  const TRoutineRec* routine = Workspace.CurrentRoutine > 0 ? Routine(Workspace.CurrentRoutine) : nullptr;
  if (routine && routine->Defined && !Compilation.SubscriptSyntaxOnly) {
    int32_t kind = 0;
    Extended local = 0;
    if (FindLocalVar(name, Workspace.CurrentRoutine, kind, local) >= 0) {
      value = local;
      Run.ErrorCode = msgSubscriptNotSet;
      return false;
    }
    SetMessageParam(1, name);
    Run.ErrorCode = msgNotDefined;
    return false;
  }
  TProblemRec* p = Workspace.CurrentProblem;
  const int v = FindVarIndex(name);
  if (Run.ErrorCode > 0) return false;
  if (Compilation.SubscriptSyntaxOnly && !(v > 0 && p && p->Var(v)->FirstUse < 0)) {
    value = 1;
    placeholder = true;
    return false;
  }
  if (v > 0 && p) {
    TVariableRec* r = p->Var(v);
    if (r->FirstUse < 0) {
      value = r->Value;
      AdjustNameCase(name, r->Name, Compilation.TranslateTextPos + Compilation.TranslateNamePos + 4,
                     2, Compilation.TranslateEndPos);
      return true;
    }
    if (Compilation.CompilePass == 2 && r->TableMark < 0) {
      value = r->SavedValue != BlankValue ? r->SavedValue : r->Value;
      return true;
    }
    if (Compilation.CompilePass == 1) {
      Compilation.RecompileNeeded = true;
      value = -9990;
      placeholder = true;
      return false;
    }
    // During a table run a column of the Parametric table gives the value of
    // the run's row; another row may name another element, so Solve Table
    // compiles each run.
    if (Run.TableRunNumber >= 1 && !Run.UncertaintyMode) {
      for (int32_t column : ParametricColumnVariables()) {
        if (column != v) continue;
        // The run's input, kept aside while the first pass reset the values.
        const Extended cell = r->Value != UnsetMark && r->Value != BlankValue ? r->Value : r->SavedValue;
        if (cell != UnsetMark && cell != BlankValue && std::fabs(cell) < 32766) {
          value = cell;
          Compilation.TableRunDependent = true;
          return true;
        }
        break;
      }
    }
    if (Run.UncertaintyMode) {
      SetMessageParam(1, name);
      Run.ErrorCode = msgUncertainArrayIndex;
    } else {
      Error14();
    }
    if (Run.TableRunNumber <= 0 && Run.CheckOnly) {
      SetMessageParam(1, "Subscript");
      SetMessageParam(2, name);
      SetMessageParam(3, name);
      Run.ErrorText = MessageText(msgCannotDetermineNow);
      Run.ErrorCode = msgInformationInErrorText;
    }
    return false;
  }
  if (Compilation.CompilePass == 1 && p) {
    AddVariable(name);
    if (Run.ErrorCode > 0) return false;
    Compilation.RecompileNeeded = true;
    value = -static_cast<Extended>(p->Model.VariableCount) - 9900;
    placeholder = true;
    return false;
  }
  SetMessageParam(1, name);
  Run.ErrorCode = msgNotDefined;
  return false;
}

// Reads a name token starting at i (a letter or "#"): letters, digits and the
// name characters, with a bracketed subscript.
int NameEnd(const std::string& t, int i, int to) {
  const std::string& delims = NameDelimiterSet();
  while (i < to) {
    const char c = t[static_cast<size_t>(i)];
    if (c == '[') {
      int depth = 0;
      for (; i < to; ++i) {
        if (t[static_cast<size_t>(i)] == '[') ++depth;
        else if (t[static_cast<size_t>(i)] == ']' && --depth == 0) break;
      }
      ++i;
      continue;
    }
    if (delims.find(c) != std::string::npos) break;
    ++i;
  }
  return i;
}

}  // namespace

int EvaluateSubscript(const std::string& text, int from, int to) {
  if (from >= to) {
    Error14();
    return 0;
  }
  // term = factor (("*"|"/") factor)*, sum of signed terms left to right.
  Extended sum = 0;
  Extended term = 0;
  int termSign = 1;
  char pendingOp = 0;  // "*" or "/" waiting for its right operand
  bool haveTerm = false;
  bool first = true;
  int i = from;
  if (text[static_cast<size_t>(i)] == '-' || text[static_cast<size_t>(i)] == SignChar) {
    termSign = -1;
    ++i;
  }
  while (i < to) {
    const char c = text[static_cast<size_t>(i)];
    Extended operand = 0;
    if (c == '(' || c == ')') {
      Error14();
      return first ? 0 : -999;
    }
    if (c == '+' || c == '-') {
      if (!haveTerm || pendingOp) {
        Error14();
        return -999;
      }
      sum += termSign * term;
      termSign = c == '-' ? -1 : 1;
      haveTerm = false;
      ++i;
      continue;
    }
    if (c == '*' || c == '/') {
      if (!haveTerm || pendingOp) {
        Error14();
        return -999;
      }
      pendingOp = c;
      ++i;
      continue;
    }
    if (IsDigit(c) || c == Settings.DecimalSeparator) {
      int j = i;
      while (j < to && (IsDigit(text[static_cast<size_t>(j)]) ||
                        text[static_cast<size_t>(j)] == Settings.DecimalSeparator))
        ++j;
      bool ok = false;
      operand = TextToValue(text.substr(static_cast<size_t>(i), static_cast<size_t>(j - i)), ok);
      if (!ok) {
        Error14();
        return first ? 0 : -999;
      }
      i = j;
    } else if (IsLetter(c) || c == '#') {
      const int j = NameEnd(text, i, to);
      const std::string name = text.substr(static_cast<size_t>(i), static_cast<size_t>(j - i));
      bool placeholder = false;
      if (!NameValue(name, operand, placeholder)) {
        if (placeholder) return static_cast<int>(operand);
        if (Compilation.SubscriptsFromValues) return first ? 0 : -999;
        if (first) {
          if (Run.ErrorCode == msgSubscriptNotSet) return 100;
          if (Run.ErrorCode != msgInformationInErrorText &&
              Run.ErrorCode != msgIllegalStringOperation &&
              Run.ErrorCode != msgUncertainArrayIndex) {
            Error14();
            if (Compilation.DetachedCompile) {
              Run.ErrorCode = 0;
              operand = 1;
              i = j;
              goto haveOperand;
            }
            return 0;
          }
          return Run.ErrorCode == msgIllegalStringOperation ? -999 : 0;
        }
        return -999;
      }
      i = j;
    } else {
      Error14();
      return first ? 0 : -999;
    }
  haveOperand:
    first = false;
    if (pendingOp == '*') {
      term *= operand;
    } else if (pendingOp == '/') {
      if (operand == 0) {
        Run.ErrorCode = msgDivisionByZero;
        return -999;
      }
      term /= operand;
    } else if (!haveTerm) {
      term = operand;
    } else {
      Error14();  // two operands without an operator
      return -999;
    }
    pendingOp = 0;
    haveTerm = true;
  }
  if (!haveTerm || pendingOp) {
    Error14();
    return first ? 0 : -999;
  }
  sum += termSign * term;
  const Extended r = RoundHalfEven(sum);
  if (!(r > -2147483647.0L && r < 2147483647.0L)) {
    Error14();
    return -999;
  }
  return static_cast<int>(r);
}

int ParseNameSubscript(std::string& text, int& pos, bool& hasSymbol) {
  hasSymbol = false;
  if (pos < 0 || pos >= static_cast<int>(text.size()) || text[static_cast<size_t>(pos)] != '[') {
    Error14();
    return Run.ErrorCode;
  }
  // A whole number of up to 9 digits ("[12]", most subscripts) is its own
  // value: nothing to evaluate, rewrite or unmask.
  if (!Compilation.DetachedCompile) {
    size_t k = static_cast<size_t>(pos) + 1;
    while (k < text.size() && k - static_cast<size_t>(pos) <= 9 && IsDigit(text[k])) ++k;
    if (k > static_cast<size_t>(pos) + 1 && k < text.size() && text[k] == ']') {
      pos = static_cast<int>(k);
      return Run.ErrorCode;
    }
  }
  // Masked blanks of this subscript go (only here: positions before it stay).
  {
    int depth = 0;
    for (size_t k = static_cast<size_t>(pos); k < text.size();) {
      if (text[k] == '[') ++depth;
      else if (text[k] == ']' && --depth == 0) break;
      if (text[k] == MaskedBlank) {
        text.erase(k, 1);
        continue;
      }
      ++k;
    }
  }
  if (Compilation.DetachedCompile && !Compilation.SubscriptsFromValues) {
    int depth = 0;
    for (int k = pos; k < static_cast<int>(text.size()); ++k) {
      if (text[static_cast<size_t>(k)] == '[') ++depth;
      else if (text[static_cast<size_t>(k)] == ']' && --depth == 0) {
        pos = k;
        return 0;
      }
    }
    pos = static_cast<int>(text.size()) - 1;
    return 0;
  }
  const char list = Settings.ListSeparator;
  auto isOp = [](char c) { return c == '+' || c == '-' || c == '*' || c == '/' || c == SignChar; };
  int depth = 1;
  int partStart = pos + 1;
  bool needsEval = false;
  // Evaluates the part [partStart, end) and writes its value in its place;
  // returns the new end.
  auto finishPart = [&](int end) -> int {
    const int v = EvaluateSubscript(text, partStart, end);
    if (Run.ErrorCode != 0) return end;
    if (needsEval) {
      const std::string num = std::to_string(v);
      text.replace(static_cast<size_t>(partStart), static_cast<size_t>(end - partStart), num);
      end = partStart + static_cast<int>(num.size());
    }
    return end;
  };
  for (int i = pos + 1; i < static_cast<int>(text.size()); ++i) {
    const char c = text[static_cast<size_t>(i)];
    const bool atPartStart = i == partStart;
    if (depth == 1 && c == list) {
      if (i > partStart && isOp(text[static_cast<size_t>(i - 1)])) {
        Error14();
        return Run.ErrorCode;
      }
      i = finishPart(i);
      if (Run.ErrorCode != 0) return Run.ErrorCode;
      partStart = i + 1;
      needsEval = false;
      continue;
    }
    switch (c) {
      case '!': case '$': case '%': case '&': case '\\': case '_': case '`': case '~':
        if (atPartStart) {
          Error14();
          return Run.ErrorCode;
        }
        hasSymbol = true;
        break;
      case '#':
        hasSymbol = true;
        needsEval = true;
        break;
      case '*': case '+': case '-': case '/':
        needsEval = true;
        break;
      case '.':
        if (i + 1 < static_cast<int>(text.size()) && text[static_cast<size_t>(i + 1)] == '.') {
          if (Compilation.ArrayRangeAllowed || Compilation.CallExpansion) {
            const bool letter = i > partStart && IsLetter(text[static_cast<size_t>(partStart)]);
            needsEval = needsEval || letter;
            i = finishPart(i);
            if (Run.ErrorCode != 0) return Run.ErrorCode;
            i += 1;  // the second dot
            partStart = i + 1;
            needsEval = false;
            break;
          }
          bool plain = i > partStart;
          for (int k = partStart; k < i; ++k)
            if (!IsDigit(text[static_cast<size_t>(k)])) plain = false;
          if (plain && !Compilation.DetachedCompile) {
            ExpandArrayAssignment();
            return Run.ErrorCode;
          }
        }
        Error14();
        return Run.ErrorCode;
      case SignChar:
        if (!atPartStart) {
          Error14();
          return Run.ErrorCode;
        }
        needsEval = true;
        break;
      case '[':
        ++depth;
        break;
      case ']':
        if (i > partStart && isOp(text[static_cast<size_t>(i - 1)])) {
          Run.ErrorCode = msgSyntaxErrorShort;
          return Run.ErrorCode;
        }
        if (--depth == 0) {
          i = finishPart(i);
          pos = i;
          return Run.ErrorCode;
        }
        break;
      default:
        if (IsDigit(c)) break;
        // A name's letters: its first (the digits and symbols are above)
        // and its later ones, accented too ("caf\xE9").
        if (IsNameChar(c)) {
          hasSymbol = true;
          needsEval = true;
          break;
        }
        Error14();
        return Run.ErrorCode;
    }
  }
  // No closing bracket.
  Run.ErrorCode = msgUnmatchedSubscriptBrackets;
  return Run.ErrorCode;
}

bool EvaluateNameSubscript(std::string& name) {
  const size_t open = name.find('[');
  if (open == std::string::npos) return true;
  std::string text = name.substr(0, open);
  for (size_t k = open; k < name.size(); ++k)
    if (name[k] != ' ' && name[k] != '\t') text += name[k];
  const bool detached = Compilation.DetachedCompile, fromValues = Compilation.SubscriptsFromValues;
  const int32_t routine = Workspace.CurrentRoutine;
  Compilation.DetachedCompile = false;
  Compilation.SubscriptsFromValues = true;
  Workspace.CurrentRoutine = 0;
  int pos = static_cast<int>(open);
  bool hasSymbol = false;
  if (open == 0) Error14();
  else ParseNameSubscript(text, pos, hasSymbol);
  Compilation.DetachedCompile = detached;
  Compilation.SubscriptsFromValues = fromValues;
  Workspace.CurrentRoutine = routine;
  if (Run.ErrorCode > 0) return false;
  if (pos + 1 != static_cast<int>(text.size())) {
    Error14();
    return false;
  }
  name = text;
  return true;
}

void ExpandArrayAssignment() {
  TEquationRec* e = Workspace.CurrentEquation;
  TProblemRec* p = Workspace.CurrentProblem;
  if (!e || !p) {
    Run.ErrorCode = msgStackError;
    return;
  }
  // X[1..3] = [...] is an equation of the main program (or a Module): in a
  // Function or Procedure it is a syntax error. Expanding it there replaced
  // the statement's record behind the routine's back, which then freed the
  // new records twice.
  if (Workspace.CurrentRoutine > 0) {
    Run.ErrorCode = msgRoutineEquationSyntax;
    return;
  }
  std::string stmt = e->Text;
  if (!stmt.empty() && stmt[0] == VolatileMark) stmt.erase(0, 1);
  const size_t eq = stmt.find('=');
  const std::string left = eq == std::string::npos ? stmt : stmt.substr(0, eq);
  const std::string right = eq == std::string::npos ? std::string() : stmt.substr(eq + 1);
  const size_t open = left.find('[');
  const size_t dots = left.find("..");
  if (right.size() < 2 || right.front() != '[' || right.back() != ']' ||
      open == std::string::npos || dots == std::string::npos || dots < open || left.back() != ']') {
    Run.ErrorCode = msgArrayValuesNeedBraces;
    return;
  }
  const std::string name = left.substr(0, open);
  // Upper bound: after ".." up to the list separator or the closing bracket.
  size_t highEnd = dots + 2;
  while (highEnd < left.size() - 1 && left[highEnd] != Settings.ListSeparator) ++highEnd;
  const std::string rest = left.substr(highEnd, left.size() - 1 - highEnd);  // ",2" or ""
  const int low = EvaluateSubscript(left, static_cast<int>(open + 1), static_cast<int>(dots));
  if (Run.ErrorCode != 0) return;
  const int high = EvaluateSubscript(left, static_cast<int>(dots + 2), static_cast<int>(highEnd));
  if (Run.ErrorCode != 0) return;

  // The elements of the list, split at list separators outside brackets and
  // parentheses (an element may call a function with several arguments).
  std::vector<std::string> elements;
  {
    // Blanks inside the brackets were masked by the compaction.
    std::string inner = right.substr(1, right.size() - 2);
    for (char& c : inner)
      if (c == MaskedBlank) c = ' ';
    int depth = 0;
    std::string cur;
    for (char c : inner) {
      if (c == '[' || c == '(') ++depth;
      else if ((c == ']' || c == ')') && depth > 0) --depth;
      if (c == Settings.ListSeparator && depth == 0) {
        elements.push_back(TrimText(cur));
        cur.clear();
      } else {
        cur += c;
      }
    }
    elements.push_back(TrimText(cur));
  }

  // The statement's own record goes; each element becomes a statement.
  if (Compilation.PreviousEquation) Compilation.PreviousEquation->Next = e->Next;
  else if (p->Model.EquationList == e) p->Model.EquationList = e->Next;
  p->Model.ProblemEquation = Compilation.PreviousEquation;
  TEquationRec* gone = e;
  DisposeEquation(gone, p->Model.Equations);
  Workspace.CurrentEquation = Compilation.PreviousEquation;
  Compilation.PreviousEquation = nullptr;
  p->Model.EquationsToSolve = static_cast<int16_t>(p->Model.EquationsToSolve - 1);

  const int textPos = Compilation.TranslateTextPos, endPos = Compilation.TranslateEndPos,
            line = Compilation.TranslateLine;
  const int wanted = high - low + 1;
  size_t used = 0;
  for (int k = low; k <= high; ++k) {
    if (used >= elements.size()) {
      SetMessageParam(1, std::to_string(wanted));
      SetMessageParam(2, name);
      SetMessageParam(3, std::to_string(elements.size()));
      Run.ErrorCode = msgTooFewArrayValues;
      return;
    }
    std::string s = name + "[" + std::to_string(k) + rest + "]=" + elements[used++];
    TranslateStatement(s, textPos, endPos, line);
    if (Run.ErrorCode > 0) return;
    Run.ErrorCode = 0;
  }
  if (low > high || used < elements.size()) {
    SetMessageParam(1, std::to_string(elements.size()));
    SetMessageParam(2, name);
    std::string text;
    GetMessageText(1000, msgTooManyArrayValues, text);
    AddWarning(text, false);
  }
  // The statement is complete: the caller ends it without an error.
  Run.ErrorCode = -msgInformationInErrorText;
}

namespace {

// Key: the name's key when the caller has made it, else nullptr.
void TranslateVariableRefOf(const std::string& name, const std::string* key) {
  // AdjustNameCase looks 4 characters before the position it is given.
  const int textPos =
      Compilation.TranslateTextPos + Compilation.TranslateNamePos + static_cast<int>(name.size()) + 4;
  const int n = key ? FindOrAddVariable(name, *key, textPos, Compilation.TranslateEndPos)
                    : FindOrAddVariable(name, textPos, Compilation.TranslateEndPos);
  if (n <= 0 || Run.ErrorCode > 0) {
    if (Run.ErrorCode == 0) Run.ErrorCode = msgStackError;
    return;
  }
  EmitCodeWord(cwVariable);
  EmitCodeWord(n);
}

}  // namespace

void TranslateVariableRef(const std::string& name) { TranslateVariableRefOf(name, nullptr); }

namespace {
// X[1..3] pushes X[1], X[2], X[3]; a second range in the name expands in turn.
void ExpandRangeOperands(const std::string& name) {
  const size_t dots = name.find("..");
  size_t start = name.rfind('[', dots);
  const size_t sep = name.rfind(Settings.ListSeparator, dots);
  if (sep != std::string::npos && (start == std::string::npos || sep > start)) start = sep;
  if (start == std::string::npos) {
    Error14();
    return;
  }
  size_t end = dots + 2;
  while (end < name.size() && name[end] != ']' && name[end] != Settings.ListSeparator) ++end;
  if (end >= name.size()) {
    Error14();
    return;
  }
  const int low = EvaluateSubscript(name, static_cast<int>(start + 1), static_cast<int>(dots));
  if (Run.ErrorCode != 0) return;
  const int high = EvaluateSubscript(name, static_cast<int>(dots + 2), static_cast<int>(end));
  if (Run.ErrorCode != 0) return;
  for (int k = low; k <= high && Run.ErrorCode == 0; ++k) {
    const std::string element =
        name.substr(0, start + 1) + std::to_string(k) + name.substr(end);
    if (element.find("..") != std::string::npos) ExpandRangeOperands(element);
    else TranslateVariableRef(element);
  }
}
}  // namespace

void (*LocalVariableTranslator)(const std::string& name) = nullptr;
static TStatePartRegistration localVariableTranslatorPart{
    StateHookSet("CompilerHandlers", "", slCompiler, 0, LocalVariableTranslator)};

namespace {

void TranslateVariableOf(const std::string& name, const std::string* key) {
  if (Workspace.CurrentRoutine > 0 && LocalVariableTranslator) {
    LocalVariableTranslator(name);
    return;
  }
  if (RejectLongName(name)) return;
  if ((Compilation.ArrayRangeAllowed || Compilation.CallExpansion) &&
      name.find("..") != std::string::npos) {
    ExpandRangeOperands(name);
    return;
  }
  TranslateVariableRefOf(name, key);
}

}  // namespace

void TranslateVariable(const std::string& name) { TranslateVariableOf(name, nullptr); }

void TranslateVariable(const std::string& name, const std::string& key) { TranslateVariableOf(name, &key); }

bool IsWordAt(const std::string& word, const std::string& text, int pos,
              const std::string& delimiters) {
  if (pos < 0 || word.empty() || text.compare(static_cast<size_t>(pos), word.size(), word) != 0)
    return false;
  if (pos > 0) {
    const char before = text[static_cast<size_t>(pos - 1)];
    const bool secondDot = before == '.' && pos >= 2 && text[static_cast<size_t>(pos - 2)] == '.';
    if (delimiters.find(before) == std::string::npos && !secondDot) return false;
  }
  const size_t after = static_cast<size_t>(pos) + word.size();
  if (after >= text.size()) return true;
  return text[after] != '[' && delimiters.find(text[after]) != std::string::npos;
}

void AdjustNameCase(const std::string& typed, const std::string& canonical, int textPos, int kind,
                    int endPos) {
  if (Workspace.LoadingLibrary || Compilation.IncludedTextActive || Compilation.DetachedCompile ||
      textPos < 0)
    return;
  std::string target = canonical;
  switch (kind) {
    case 1:
      if (Settings.Preferences.FunctionNameCase == 0) return;
      target = Settings.Preferences.FunctionNameCase == 1 ? LowerCase1252(canonical)
                                                          : UpperCase1252(canonical);
      break;
    case 2:
      if (!Settings.Preferences.UniformCase) return;
      break;
    case 4:
      if (Settings.Preferences.KeywordCase == 0) return;
      target = Settings.Preferences.KeywordCase == 1 ? LowerCase1252(canonical)
                                                     : UpperCase1252(canonical);
      break;
    default:
      break;
  }
  if (typed == target || typed.empty()) return;
  TEquationEditor& ed = EquationEditor();
  const int at = textPos - 4 < 0 ? 0 : textPos - 4;
  if (at >= static_cast<int>(ed.Text().size())) return;
  const int line = ed.LineFromChar(at);
  std::string text = ed.GetLine(line);
  const int offset = std::max(0, at - ed.LineStart(line));
  // The statement was compacted before translation, so the typed name stands
  // at or after the position given; take the first whole-word occurrence from
  // a little before it, else the last one before it.
  const std::string& delims = TokenDelimiterSet();
  auto wholeWord = [&](size_t k) {
    const bool startOk = k == 0 || delims.find(text[k - 1]) != std::string::npos;
    const size_t e = k + typed.size();
    return startOk && (e >= text.size() || delims.find(text[e]) != std::string::npos);
  };
  size_t hit = std::string::npos;
  const size_t from = static_cast<size_t>(std::max(0, offset - static_cast<int>(typed.size())));
  for (size_t k = text.find(typed, from); k != std::string::npos; k = text.find(typed, k + 1))
    if (wholeWord(k)) {
      hit = k;
      break;
    }
  if (hit == std::string::npos)
    for (size_t k = text.find(typed); k != std::string::npos && k < from; k = text.find(typed, k + 1))
      if (wholeWord(k)) hit = k;
  if (hit == std::string::npos) return;
  text.replace(hit, typed.size(), target);
  ed.PutLine(line, text);
  (void)endPos;
}

}  // namespace kov
