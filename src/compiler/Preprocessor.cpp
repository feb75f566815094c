#include "compiler/Preprocessor.h"

#include <cmath>
#include <filesystem>
#include <vector>

#include "compiler/Compile.h"
#include "compiler/CompileError.h"
#include "compiler/CompileState.h"
#include "compiler/VarTable.h"
#include "core/BinaryIO.h"
#include "core/EquationEditor.h"
#include "core/Messages.h"
#include "core/Globals.h"
#include "core/MessageNumbers.h"
#include "core/Numbers.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/TextUtil.h"
#include "core/WindowTable.h"
#include "core/WorkspaceState.h"
#include "tables/TableState.h"
#include "units/UnitsList.h"
#include "core/NotedFileNames.h"

namespace kov {

namespace {

constexpr int32_t IfHelpContext = 432;

std::string TrimmedLead(const std::string& buf, size_t off, size_t count) {
  while (off < buf.size() && (buf[off] == ' ' || buf[off] == '\t')) ++off;
  return off < buf.size() ? UpperAscii(buf.substr(off, count)) : std::string();
}

bool Starts(const std::string& s, const char* w) { return s.rfind(w, 0) == 0; }

// The run of Solve Table in progress (0 outside Solve Table).
int32_t CurrentTableRun() {
  return Run.TableRunNumber > 0 ? Run.TableRunNumber : Tables.TableRunNumber;
}

TTableForm* ParametricForm() { return Tables.TableForms[tkParametric].get(); }

// A Parametric-table run is in progress.
bool ParametricRun() { return CurrentTableRun() > 0 && ParametricForm() != nullptr; }

// The name after "=" that follows Word at Pos in the condition, trimmed and
// unquoted; false when no "=" follows the word.
bool NameAfterEquals(const std::string& cond, size_t end, std::string& name) {
  size_t k = end;
  while (k < cond.size() && cond[k] == ' ') ++k;
  if (k >= cond.size() || cond[k] != '=') return false;
  name = TrimBlanks(cond.substr(k + 1));
  if (name.size() >= 2 && (name.front() == '\'' || name.front() == '"') && name.back() == name.front())
    name = name.substr(1, name.size() - 2);
  name = UpperAscii(TrimBlanks(name));
  return true;
}

// A run of the parametric table called Name is in progress.
bool RunOfTable(const std::string& name) {
  return ParametricRun() && UpperAscii(ParametricForm()->TableName) == name;
}

// Finds Word preceded by a blank (or, with NoBlank, anywhere); npos when absent.
size_t FindWord(const std::string& cond, const char* word, bool noBlank = false) {
  if (noBlank) return cond.find(word);
  const size_t at = cond.find(std::string(" ") + word);
  return at == std::string::npos ? at : at + 1;
}

// The string-variable condition: NAME$ = value or NAME$[index] = value.
void StringVariableCondition(const std::string& condition, bool& holds) {
  holds = false;
  std::string rest = condition;
  if (Starts(rest, "IFNOT")) rest.erase(0, 5);
  else if (Starts(rest, "IF")) rest.erase(0, 2);
  rest = TrimBlanks(rest);
  size_t dollar = rest.find('$');
  if (dollar == std::string::npos) {
    UnrecognizedIfError(condition);
    return;
  }
  size_t end = dollar + 1;
  if (end < rest.size() && rest[end] == '[') {
    const size_t close = rest.find(']', end);
    end = close == std::string::npos ? rest.size() : close + 1;
  }
  const std::string name = TrimBlanks(rest.substr(0, end));
  const int n = FindOrAddVariable(name, -1, -1);
  TVariableRec* v = n > 0 ? Workspace.CurrentProblem->Var(n) : nullptr;
  if (!v || Run.ErrorCode > 0) {
    Run.ErrorCode = msgIfStringVariable;
    SetMessageParam(1, name);
    Run.PendingHelpContext = IfHelpContext;
    return;
  }
  // While Solve Table checks a run, a parametric column of this variable
  // gives it the value of the run's row.
  if (Run.CheckOnly && CurrentTableRun() > 0 && ParametricForm() && v->FirstUse != 0) {
    for (size_t c = 1; c < Tables.ParamTableVarIndex.size(); ++c) {
      if (Tables.ParamTableVarIndex[c] != n) continue;
      // The cell as stored: an empty one leaves the variable without a value.
      const TTableColumn* column = ParametricForm()->theDataLink(static_cast<int32_t>(c));
      const int32_t row = CurrentTableRun();
      const Extended cell = column && row < static_cast<int32_t>(column->Values.size())
                                ? column->Values[row]
                                : BlankValue;
      if (cell <= CellValueLimit) {
        v->Value = cell;
        v->FirstUse = -2;
        Compilation.TableRunDependent = true;
      }
      break;
    }
  }
  // Without a value the condition cannot be decided. The Check command and
  // the check of a run of Solve Table say so as a Solve does (stopping without
  // a word would hide the fault); a check compile that shows nothing of its
  // own (Variable Information, the Formatted Equations window, opening a
  // document ...) stops silently.
  if (v->FirstUse >= 0) {
    if (Compilation.SilentCheck && !Compilation.NewTableCompile && CurrentTableRun() <= 0) {
      Run.ErrorCode = msgCancelledByUser;
      return;
    }
    Run.ErrorCode = msgIfStringVariable;
    SetMessageParam(1, name);
    Run.PendingHelpContext = IfHelpContext;
    return;
  }
  std::string after = TrimBlanks(rest.substr(end));
  if (after.empty() || after[0] != '=') {
    Run.ErrorCode = msgBadDirective;
    SetMessageParam(1, "$IF StringVariable$=");
    Run.PendingHelpContext = IfHelpContext;
    return;
  }
  std::string value = TrimBlanks(after.substr(1));
  if (!value.empty() && value[0] == '\'') {
    const size_t close = value.find('\'', 1);
    value = value.substr(1, close == std::string::npos ? std::string::npos : close - 1);
  } else if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    value = value.substr(1, value.size() - 2);
  }
  std::string current;
  if (v->IsString) current = GetStringConstant(static_cast<int>(v->Value));
  else current = FormatNumber(v->Value, v->Format);
  // In either letter case, accented letters too (the text is Windows-1252):
  // 'WÄSSER' and wässer were two different texts.
  holds = UpperCase1252(TrimBlanks(current)) == UpperCase1252(value);
}

}  // namespace

void ResetConditionalState() {
  Compilation.ConditionalActive = 1;
  Compilation.ConditionalStack.clear();
  Compilation.SkippedIfEquations.clear();
  Compilation.SkippedIfDepth = 0;
}

bool SkipInactiveStatement(std::string& buf, size_t off) {
  if (Compilation.ConditionalActive) return false;
  const std::string lead = TrimmedLead(buf, off, 8);
  if (Starts(lead, "$IF")) {
    Compilation.SkippedIfDepth += 1;
  } else if (Compilation.SkippedIfDepth > 0 && Starts(lead, "$ENDIF")) {
    Compilation.SkippedIfDepth -= 1;
  } else if (Compilation.SkippedIfDepth > 0 && Starts(lead, "$ELSE")) {
    // a branch of a skipped $IF
  } else if (Starts(lead, "$ELSE") || Starts(lead, "$ENDIF")) {
    return false;  // switches the branch: compiled
  } else {
    if (Compilation.StatementStartPos >= 0)
      EquationEditor().ColorText(Compilation.StatementStartPos, Compilation.StatementEndPos,
                                 ckSkippedText);
    if (Workspace.CurrentProblem == Workspace.MainProblem)
      Compilation.SkippedIfEquations.push_back(TrimBlanks(buf.substr(off)));
  }
  // The statement (with what follows it on the line) is consumed; its line
  // counts as read.
  if (!Compilation.StatementFromPending && !Compilation.IncludedTextActive)
    Compilation.StatementLineNumber += 1;
  Compilation.StatementFromPending = false;
  Compilation.Reader.HasPending = false;
  if (&buf == &Compilation.Reader.Pending) {
    Compilation.Reader.Pending.clear();
    Compilation.Reader.PendingOffset = 0;
  }
  return true;
}

void UnrecognizedIfError(const std::string& condition) {
  SetMessageParam(1, "$" + condition);
  Run.PendingHelpContext = IfHelpContext;
  Run.ErrorCode = msgUnrecognizedIf;
}

void EvaluateIfCondition(const std::string& condition, bool isIfNot, uint8_t& result) {
  result = 1;
  const std::string& c = condition;
  bool holds = false;       // the condition as $IF reads it
  bool decided = false;     // $IFNOT is simply the negation unless noted
  bool ifNotValue = false;  // used when decided
  std::string name;
  size_t at;
  if ((at = FindWord(c, "PARAMETRIC")) != std::string::npos) {
    if (NameAfterEquals(c, at + 10, name)) holds = RunOfTable(name);
    else holds = ParametricRun();
  } else if ((at = FindWord(c, "MIN/MAXTABLE")) != std::string::npos ||
             (at = FindWord(c, "MINMAXTABLE")) != std::string::npos) {
    const size_t len = c.compare(at, 12, "MIN/MAXTABLE") == 0 ? 12 : 11;
    if (NameAfterEquals(c, at + len, name)) holds = RunOfTable(name);
    else holds = Run.MinMaxRunning && CurrentTableRun() >= 1;
  } else if ((at = FindWord(c, "MIN/MAX")) != std::string::npos ||
             (at = FindWord(c, "MINMAX")) != std::string::npos) {
    // $IFNOT MINMAX only asks whether Min/Max runs at all.
    holds = Run.MinMaxRunning && CurrentTableRun() == 0;
    decided = true;
    ifNotValue = !Run.MinMaxRunning;
  } else if ((at = FindWord(c, "UNCERTAINTYTABLE")) != std::string::npos) {
    if (NameAfterEquals(c, at + 16, name)) holds = RunOfTable(name);
    else holds = Run.UncertaintyMode && CurrentTableRun() >= 1;
  } else if (FindWord(c, "UNCERTAINTY", true) != std::string::npos) {
    holds = Run.UncertaintyMode;
  } else if ((at = FindWord(c, "TABLERUN#")) != std::string::npos) {
    const std::string rest = c.substr(at + 9);
    const size_t op = rest.find_first_of("=<>");
    if (op == std::string::npos) {
      UnrecognizedIfError(c);
      return;
    }
    bool ok = false;
    const int n = ParseInteger(TrimBlanks(rest.substr(op + 1)), ok);
    if (!ok) {
      UnrecognizedIfError(c);
      return;
    }
    const int32_t run = CurrentTableRun();
    if (rest[op] == '=') holds = run == n;
    else if (rest[op] == '<') holds = run < n;
    else holds = run > n;
    if (!(rest[op] == '=' && n < run)) Compilation.TableRunDependent = true;
  } else if (FindWord(c, "DIAGRAMW") != std::string::npos) {
    TWindowHandle* w = WindowInSlot(wsDiagram);
    holds = w != nullptr && w->IsShown();
  } else if (FindWord(c, "MACRO") != std::string::npos) {
    holds = Run.MacroPlaying || Run.BatchMode;
  } else if (FindWord(c, "INTEGRALT") != std::string::npos) {
    holds = !Compilation.IntegralTableRequest.empty();
    // The directive may stand further down: the second pass sees the whole text.
    Compilation.RecompileNeeded = true;
  } else if ((at = FindWord(c, "UNITSYSTEM")) != std::string::npos) {
    const size_t open = c.find('(', at);
    const size_t close = open == std::string::npos ? open : c.find(')', open);
    if (close == std::string::npos) {
      UnrecognizedIfError(c);
      return;
    }
    std::string word = TrimBlanks(c.substr(open + 1, close - open - 1));
    std::string unquoted;
    for (char ch : word)
      if (ch != '\'' && ch != '"') unquoted += ch;
    word = TrimBlanks(unquoted);
    if (word.size() >= 3) word.resize(2);
    int keyword = 0;
    for (int k = 1; k <= UnitSystemKeywordCount; ++k)
      if (Program.UnitSystemKeywords[k] == word) {
        keyword = k;
        break;
      }
    if (keyword == 0) {
      UnrecognizedIfError(c);
      return;
    }
    holds = UnitSystemTest(keyword) == 1;
  } else {
    StringVariableCondition(c, holds);
    if (Run.ErrorCode > 0) return;
  }
  if (!isIfNot) result = holds ? 1 : 0;
  else result = (decided ? ifNotValue : !holds) ? 1 : 0;
}

void ProcessIfDirective(const std::string& upper) {
  const bool isIfNot = Starts(upper, "IFNOT");
  const std::string word = isIfNot ? "IFNOT " : "IF ";
  std::string first = upper, second;
  const size_t orAt = upper.find(" OR ");
  if (orAt != std::string::npos) {
    first = upper.substr(0, orAt);
    second = word + upper.substr(orAt + 4);
  }
  uint8_t active = 1;
  EvaluateIfCondition(first, isIfNot, active);
  if (Run.ErrorCode > 0) return;
  if (!second.empty()) {
    uint8_t other = 1;
    EvaluateIfCondition(second, isIfNot, other);
    if (Run.ErrorCode > 0) return;
    // $IF: either condition; $IFNOT: neither condition may hold.
    active = isIfNot ? (active && other) : (active || other);
  }
  Compilation.ConditionalActive = active;
  Compilation.ConditionalStack.emplace_back(upper, active);
}

void ProcessElseDirective() {
  if (!Compilation.ConditionalStack.empty()) {
    uint8_t& state = Compilation.ConditionalStack.back().second;
    state = state ? 0 : 1;
    Compilation.ConditionalActive = state;
    return;
  }
  // The first pass may not have seen everything yet.
  if (Compilation.CompilePass == 1 && Compilation.RecompileNeeded) return;
  SetMessageParam(1, "$ELSE");
  Run.PendingHelpContext = IfHelpContext;
  Run.ErrorCode = msgNoMatchingIf;
}

void ProcessEndIfDirective() {
  if (!Compilation.ConditionalStack.empty()) {
    Compilation.ConditionalStack.pop_back();
    Compilation.ConditionalActive =
        Compilation.ConditionalStack.empty() ? 1 : Compilation.ConditionalStack.back().second;
    return;
  }
  SetMessageParam(1, "$ENDIF");
  Run.PendingHelpContext = IfHelpContext;
  Run.ErrorCode = msgNoMatchingIf;
}

namespace {
// An include of a Diagram statement that cannot be read ends the compile
// with Code's message, marked as every other Diagram input error is (the
// statement has no place in the equations text to select).
void DiagramIncludeError(int32_t code) {
  Run.ErrorCode = code;
  const bool wasDiagramInput = Run.DiagramInputCompile;
  Run.DiagramInputCompile = true;
  ShowCompileError();
  Run.DiagramInputCompile = wasDiagramInput;
  Run.StopRequested = true;
}
}  // namespace

bool DiagramIncludeStatement(const std::string& statement) {
  const std::string upper = UpperAscii(statement);
  const size_t at = upper.find("$INCLUDE ");
  if (at == std::string::npos) return false;
  Compilation.StatementStartPos = Compilation.StatementEndPos = -1;
  Compilation.Reader.PendingStart = 0;
  std::string name = statement.size() > at + 9 ? TrimBlanks(statement.substr(at + 9)) : std::string();
  if (name.size() >= 2 && name.front() == '\'' && name.back() == '\'')
    name = name.substr(1, name.size() - 2);
  // A diagram statement is the program's text; the file system knows the
  // name in UTF-8.
  name = TextFileName(name);
  const std::string path = name.empty() ? std::string() : LocatedFilePath(name);
  if (path.empty()) {
    SetMessageParam(1, NotedFileName(name) + MessageText(msgReferencedInInclude));
    DiagramIncludeError(msgFileNotFound);
    return true;
  }
  const size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || UpperAscii(name.substr(dot)) != ".TXT") {
    SetMessageParam(1, NotedFileName(name));
    DiagramIncludeError(msgDiagramIncludeNeedsText);
    return true;
  }
  std::vector<uint8_t> raw;
  int io = 0;
  if (!NonRegularFileKind(path).empty() || !ReadFileBytes(path, raw, io)) {
    SetMessageParam(1, NotedFileName(name) + MessageText(msgReferencedInInclude));
    DiagramIncludeError(msgFileNotFound);
    return true;
  }
  const std::string contents = Utf8ToText(std::string(raw.begin(), raw.end()));
  size_t pos = 0;
  while (pos < contents.size() && Run.ErrorCode <= 0 && !Run.StopRequested) {
    size_t e = contents.find('\n', pos);
    if (e == std::string::npos) e = contents.size();
    std::string line = contents.substr(pos, e - pos);
    pos = e + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t nul = line.find('\0');
    if (nul != std::string::npos) line.resize(nul);
    Compilation.StatementStartPos = Compilation.StatementEndPos = -1;
    if (!TrimBlanks(line).empty()) CompileStatement(line);
  }
  return true;
}

bool ReportUnclosedConditional() {
  if (Compilation.ConditionalStack.empty() || Run.ErrorCode > 0) return false;
  SetMessageParam(1, Compilation.ConditionalStack.back().first);
  Run.ErrorCode = msgMissingEndIfDirective;
  Run.PendingHelpContext = IfHelpContext;
  return true;
}

}  // namespace kov
