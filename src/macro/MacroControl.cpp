// Assignments, CALL, IF, GOTO, REPEAT ... UNTIL, PAUSE and BEEP. Expressions
// and conditions are compiled as detached equations of the main program and
// evaluated once, so a macro can use every function and variable the
// equations can.
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include "app/DecimalSeparator.h"
#include "compiler/CompileState.h"
#include "compiler/EquationRecords.h"
#include "compiler/Statements.h"
#include "core/CodeWords.h"
#include "core/CompileStats.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/Problems.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"
#include "macro/MacroCommands.h"
#include "macro/MacroRunner.h"
#include "solver/EquationError.h"
#include "solver/Evaluate.h"
#include "solver/Traceback.h"
#include "core/Rounding.h"

namespace kov {

namespace {

// True when the text's first "(" closes at its last character, as in
// (a<b); (a)<(b) starts and ends with parentheses that are not one pair.
bool EnclosedInParentheses(const std::string& text) {
  if (text.size() < 2 || text.front() != '(' || text.back() != ')') return false;
  int depth = 0;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\'') quoted = !quoted;
    if (quoted) continue;
    if (text[i] == '(') ++depth;
    else if (text[i] == ')' && --depth == 0) return i + 1 == text.size();
  }
  return false;
}

// The comparison of a condition: its operator replaced by "-" and "=0"
// appended; Code 0 "<", 1 ">", 2 "<=", 3 ">=", 4 "=", 5 "<>". False when the
// condition holds no operator.
bool ConditionEquation(std::string condition, std::string& equation, int32_t& code) {
  condition = TrimText(condition);
  if (EnclosedInParentheses(condition)) condition = condition.substr(1, condition.size() - 2);
  static const struct {
    const char* op;
    int32_t code;
  } ops[] = {{"<=", 2}, {"<>", 5}, {"<", 0}, {">=", 3}, {">", 1}, {"=", 4}};
  for (const auto& o : ops) {
    const size_t at = condition.find(o.op);
    if (at == std::string::npos) continue;
    equation = condition.substr(0, at) + "-(" + condition.substr(at + std::string(o.op).size()) + ")=0";
    code = o.code;
    return true;
  }
  return false;
}

// The first Word ("THEN " or "ELSE ") that stands as a word of its own:
// at the start or after a blank or ")", outside single quotes; so that
// neither a name such as LENGTHEN nor a string holding the word splits the
// statement.
size_t FindBranchWord(const std::string& upper, const char* word, size_t from) {
  const std::string w(word);
  bool quoted = false;
  for (size_t i = 0; i < upper.size(); ++i) {
    if (upper[i] == '\'') quoted = !quoted;
    if (quoted || i < from || upper.compare(i, w.size(), w) != 0) continue;
    if (i == 0 || upper[i - 1] == ' ' || upper[i - 1] == '\t' || upper[i - 1] == ')') return i;
  }
  return std::string::npos;
}

bool Holds(Extended x, int32_t code) {
  switch (code) {
    case 0: return x < 0;
    case 1: return x > 0;
    case 2: return x <= 0;
    case 3: return x >= 0;
    case 4: return x == 0;
    default: return x != 0;
  }
}

// A compile error of a condition is shown at once, as the equations' are.
void ShowConditionError() {
  if (Run.ErrorCode > 0) ShowEquationError(Run.ErrorCode, -1, -1, -1);
}

}  // namespace

// A macro's expression is written as under the decimal point wherever the
// macro plays ("b = 3.25", "max(1, 2)"); under a decimal comma it is
// rewritten as an equation of the window is, so that it means the same.
// The indices of an element come with ";" already (the line's split made
// them so for the commands' names): they go back to "," first.
std::string MacroExpressionForProgram(const std::string& text) {
  if (Settings.DecimalSeparator != ',') return text;
  std::string s = text;
  bool quoted = false;
  int depth = 0;
  for (char& c : s) {
    if (c == '\'') quoted = !quoted;
    else if (quoted) continue;
    else if (c == '[') ++depth;
    else if (c == ']' && depth > 0) --depth;
    else if (c == ';' && depth > 0) c = ',';
  }
  ConvertTextSeparators(s, ',');
  return s;
}

namespace {

bool EvaluateMacroCondition(const std::string& condition) {
  if (TrimText(condition).empty()) return false;
  std::string equation;
  int32_t code = 0;
  if (!ConditionEquation(condition, equation, code)) {
    Run.ErrorCode = msgSyntaxErrorShort;
    return false;
  }
  std::unique_ptr<TEquationRec> e = CompileDetached(MacroExpressionForProgram(equation));
  if (!e) {
    if (Run.ErrorCode <= 0) Run.ErrorCode = msgSyntaxErrorShort;
    ShowConditionError();
    return false;
  }
  const Extended x = EvaluateDetachedOnce(e.get());
  return Run.ErrorCode <= 0 && Holds(x, code);
}

}  // namespace

bool MacroAssign(const std::string& statement) {
  std::unique_ptr<TEquationRec> e = CompileDetached(MacroExpressionForProgram(statement));
  if (!e || Run.ErrorCode > 0) {
    // Not an assignment: the later commands may take the statement.
    Run.ErrorCode = 0;
    return false;
  }
  TProblemRec* m = Workspace.MainProblem;
  const int32_t v = e->Code.size() >= 2 && e->Code[0] == cwVariable ? e->Code[1] : 0;
  TVariableRec* r = v > 0 ? m->Var(v) : nullptr;
  // The residual is the left side less the right: the right side's value
  // comes back by subtracting the residual from the left side's value. That
  // value is 0 unless the right side uses the variable (x = x + 1), so that
  // a large old value costs a new small one no digits; an unset one counts
  // as 0 (the right side cannot use it then anyway).
  int32_t uses = 0;
  for (size_t i = 0; i + 1 < e->Code.size(); ++i) {
    if (!OperandHasArgument(e->Code[i])) continue;
    if (e->Code[i] == cwVariable && e->Code[i + 1] == v) ++uses;
    ++i;
  }
  const Extended saved = r ? r->Value : 0;
  Extended left = 0;
  if (r) {
    if (uses > 1 && std::fabs(r->Value) < 1E3000L && r->Value != UnsetMark) left = r->Value;
    else r->Value = 0;
  }
  const Extended residual = EvaluateDetachedOnce(e.get());
  if (!r) return true;
  if (Run.ErrorCode > 0) {
    r->Value = saved;
    return true;
  }
  Extended value = left - residual;
  // Every value of the extended range is kept (1E400 among them); a result
  // past its end is an overflow, and one that reads as blank names a
  // variable that has no value yet.
  if (!std::isfinite(value)) {
    r->Value = saved;
    Run.ErrorCode = msgOverflowException;
    return true;
  }
  if (std::fabs(value / BlankValue) > 0.9999L) {
    r->Value = saved;
    Run.ErrorCode = msgMacroValueUndefined;
    return true;
  }
  if (value == 1.0000000000011L) value = 0;
  r->Value = value;
  r->SavedValue = value;
  if (!r->Name.empty() && r->Name.back() == '$') r->IsString = 1;
  const int16_t old = r->FirstUse;
  r->FirstUse = -4;
  if (old > 0) {
    const TCurrentProblemScope inMain(m);
    RemoveFromFirstUseList(v);
  }
  bool listed = false;
  for (const auto& entry : Run.MacroSetVariables) listed = listed || entry.second == v;
  if (!listed) Run.MacroSetVariables.emplace_back(r->Name, v);
  return true;
}

bool MacroIf(const std::string& statementIn) {
  // The words IF, THEN and ELSE are looked for in capitals; the condition
  // and the chosen statement keep the letters as written, so that neither a
  // variable's name nor a string changes its case.
  const std::string lead = TrimLeftText(statementIn);
  std::string s = UpperCase1252(lead);
  if (s.size() < 3) return false;
  if (!(s.rfind("IF ", 0) == 0 || s.rfind("IF(", 0) == 0)) return false;
  // Capitals take no more and no fewer bytes: both texts trim alike.
  const std::string text = TrimText(lead.substr(2));
  s = TrimText(s.substr(2));
  const size_t then = FindBranchWord(s, "THEN ", 0);
  if (then == std::string::npos) {
    Run.ErrorCode = msgMissingThen;
    return true;
  }
  const std::string condition = text.substr(0, then);
  const std::string branches = text.substr(then + 5);
  const bool holds = EvaluateMacroCondition(condition);
  if (Run.ErrorCode > 0) return true;
  const size_t otherwise = FindBranchWord(s.substr(then + 5), "ELSE ", 0);
  std::string chosen;
  if (holds) chosen = otherwise == std::string::npos ? branches : branches.substr(0, otherwise);
  else if (otherwise != std::string::npos) chosen = branches.substr(otherwise + 5);
  Macro.PendingLines.assign(1, TrimText(chosen));
  Macro.HasPendingLines = true;
  return true;
}

bool MacroGoto(const std::string& statementIn) {
  const std::string s = UpperCase1252(TrimLeftText(statementIn));
  const bool gotoWord = s.rfind("GOTO", 0) == 0;
  if (!gotoWord && !(s.find("GOTO") == std::string::npos && s.rfind("GO TO", 0) == 0)) return false;
  const size_t to = s.find("TO");
  const std::string rest = TrimText(s.substr(to + 2));
  size_t n = 0;
  while (n < rest.size() && (std::isdigit(static_cast<unsigned char>(rest[n])) ||
                             rest[n] == Settings.DecimalSeparator))
    ++n;
  const std::string label = rest.substr(0, n);
  bool ok = false;
  const int number = n == 0 ? -1 : ParseInteger(label, ok);
  for (const TMacroLabel& l : Macro.Labels)
    if (l.Number == number && (ok || n == 0)) {
      Macro.LineIndex = l.Index;
      return true;
    }
  Run.ErrorCode = msgLabelNotFound;
  SetMessageParam(1, label);
  return true;
}

bool MacroRepeat(const std::string& statement) {
  if (FirstWordUpper(statement) != "REPEAT") return false;
  Run.ErrorCode = 0;
  // A REPEAT inside a running block would collect the macro's later lines
  // into the block that is being run.
  if (Macro.InRepeatBlock) {
    Run.ErrorCode = msgMacroNestedRepeat;
    return true;
  }
  Macro.RepeatAgain = true;
  Macro.RepeatStack.clear();
  std::string last;
  bool ended = false;
  while (!MacroLinesExhausted(Macro.LineIndex) && Run.ErrorCode == 0) {
    int32_t index = Macro.LineIndex;
    std::string line;
    NextMacroLine(index, line);
    Macro.LineIndex = index;
    line = TrimLeftText(line);
    std::string upper = UpperCase1252(line);
    if (upper.rfind("UNTIL(", 0) == 0) {
      line.insert(5, " ");
      upper.insert(5, " ");
    }
    if (FirstWordUpper(upper) == "UNTIL") {
      last = line;
      ended = true;
      break;
    }
    Macro.RepeatStack.push_back(line);
  }
  if (!ended || FirstWordUpper(last) != "UNTIL") {
    Macro.RepeatAgain = false;
    Macro.RepeatStack.clear();
    if (Run.ErrorCode == 0) Run.ErrorCode = msgUnbalancedRepeat;
    return true;
  }
  // The condition: the rest of the UNTIL line.
  const std::string condition = TrimText(TrimLeftText(last).substr(5));
  std::string equation;
  int32_t code = 0;
  if (!ConditionEquation(condition, equation, code)) {
    Run.ErrorCode = msgSyntaxErrorShort;
  } else {
    Macro.UntilComparison = code;
    Macro.UntilEquation = CompileDetached(MacroExpressionForProgram(equation));
    if (!Macro.UntilEquation) {
      if (Run.ErrorCode <= 0) Run.ErrorCode = msgSyntaxErrorShort;
      ShowConditionError();
    }
  }
  if (Run.ErrorCode != 0) {
    Macro.RepeatAgain = false;
    Macro.RepeatStack.clear();
  }
  return true;
}

bool UntilConditionHolds() {
  if (!Macro.UntilEquation) return true;
  const Extended x = EvaluateDetachedOnce(Macro.UntilEquation.get());
  return Run.ErrorCode > 0 || Holds(x, Macro.UntilComparison);
}

bool MacroPause(const std::string& statement) {
  if (FirstWordUpper(statement) != "PAUSE") return false;
  Run.ErrorCode = 0;
  std::string rest = TrimLeftText(statement);
  NextWord(rest);
  const std::string word = NextWord(rest);
  Extended seconds = 0;
  if (word.empty() || !ReadMacroNumber(word, seconds) || seconds < 0 ||
      !std::isfinite(static_cast<double>(seconds))) {
    Run.ErrorCode = msgPauseNeedsSeconds;
    ReportMacroError(MessageText(msgPauseNeedsSeconds));
    return true;
  }
  const uint32_t start = UI().TickCount();
  const uint64_t wait = static_cast<uint64_t>(RoundHalfAwayToLong(static_cast<double>(seconds) * 1000.0));
  while (UI().TickCount() - start <= wait) {
    UI().ProcessPendingEvents();
    if (UI().PollUserBreak()) {
      Run.StopRequested = true;
      Run.ErrorCode = msgCancelledByUser;
    }
    if (Run.StopRequested || Macro.Stopped) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

bool MacroBeep(const std::string& statement) {
  if (UpperCase1252(TrimLeftText(statement)).rfind("BEEP", 0) != 0) return false;
  ThrottledBeep();
  return true;
}

}  // namespace kov
