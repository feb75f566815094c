#include "compiler/Directives.h"
#include "compiler/LeadingWords.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <cmath>
#include <cstdint>
#include <vector>

#include "compiler/Common.h"
#include "compiler/Compile.h"
#include "compiler/CompileState.h"
#include "compiler/ComplexForms.h"
#include "compiler/DataExchange.h"
#include "compiler/Preprocessor.h"
#include "compiler/Statements.h"
#include "compiler/VarTable.h"
#include "core/CompileStats.h"
#include "core/EquationEditor.h"
#include "core/Globals.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/ProgramState.h"
#include "core/Rounding.h"
#include "core/RoutineRecords.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/Warnings.h"
#include "core/WorkspaceState.h"
#include "core/Services.h"
#include "core/UserInterface.h"
#include "tables/LookupFiles.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "units/NamedConstants.h"
#include "units/UnitsList.h"
#include "core/NotedFileNames.h"

namespace kov {

namespace {

// Said when a switching directive is given a word it does not take.
constexpr int32_t msgDirectiveWordNotTaken = 960;

constexpr int MaxTraceCapacity = 100000;

bool Starts(const std::string& s, const char* w) { return s.rfind(w, 0) == 0; }

// Blanks and tabs removed (how an ON/OFF argument is compared).
std::string NoBlanks(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != ' ' && c != '\t') out += c;
  return out;
}

// Inside the body of a Function or Procedure.
bool InsideRoutine() { return Workspace.CurrentRoutine > 0; }

// Inside a Module or Subprogram (being defined, or compiled as a problem of
// its own).
bool InsideModule() {
  return Compilation.ModuleBeingDefined != nullptr ||
         (Workspace.CurrentProblem && Workspace.CurrentProblem != Workspace.MainProblem);
}

void MainBodyOnly(const char* directive) {
  SetMessageParam(1, directive);
  Run.ErrorCode = msgDirectiveMainBodyOnly;
}

// ON -> 1, OFF -> 0, anything else -> -1.
int OnOff(const std::string& argument) {
  const std::string a = NoBlanks(argument);
  if (a == "ON") return 1;
  if (a == "OFF") return 0;
  return -1;
}

// ON (1) or OFF (0) of a switching directive; anything else is refused (-1).
int OnOffArgument(const std::string& argument, const std::string& upper) {
  const int on = OnOff(argument);
  if (on < 0) RefuseDirectiveArgument(upper, "ON or OFF");
  return on;
}

// The blank-separated items of Text.
std::vector<std::string> Items(const std::string& text) {
  std::vector<std::string> items;
  size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    size_t end = pos;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
    if (end > pos) items.push_back(text.substr(pos, end - pos));
    pos = end;
  }
  return items;
}

void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
  size_t at = 0;
  while ((at = s.find(from, at)) != std::string::npos) {
    s.replace(at, from.size(), to);
    at += to.size();
  }
}

void ProcessSumRowDirective(int on) {
  if (on < 0) return;
  const uint8_t before = Settings.Preferences.TableSumRow;
  Settings.Preferences.TableSumRow = static_cast<uint8_t>(on);
  TTableForm* form = Tables.TableForms[tkParametric].get();
  if (!form || before == Settings.Preferences.TableSumRow) return;
  // The sum row follows the flag; its cells are filled when it appears.
  form->SumRows = on;
  if (on)
    for (int32_t c = 1; c <= Tables.TableCols[tkParametric]; ++c) form->FillSumAvg(c);
  form->MultipleTableRefresh();
}

}  // namespace

// The directive word of the upper-case text after "$" ("$WARNINGS").
static std::string DirectiveWord(const std::string& upper) {
  return "$" + upper.substr(0, upper.find_first_of(" \t"));
}

// A switching directive given another word than it takes changes nothing
// (the statement is still handled, and the document still solves), and says
// so among the warnings: a mistyped switch would otherwise leave the setting
// as it was without a word, and the user believe it changed.
void RefuseDirectiveArgument(const std::string& upper, const char* takes) {
  const size_t blank = upper.find_first_of(" \t");
  const std::string given = blank == std::string::npos ? std::string() : NoBlanks(upper.substr(blank + 1));
  SetMessageParam(1, DirectiveWord(upper));
  SetMessageParam(2, takes);
  SetMessageParam(3, given.empty() ? "nothing" : "'" + given + "'");
  AddWarning(MessageText(msgDirectiveWordNotTaken), true);
}


void AddBookmark(const std::string& name) {
  TCompileState::TBookmarkRec b;
  b.Name = TrimBlanks(name);
  b.Line = Compilation.StatementLineNumber;
  Compilation.Bookmarks.push_back(b);
}

void ProcessStopCritDirective(const std::string& argument) {
  std::string text = TrimBlanks(argument);
  std::replace(text.begin(), text.end(), ',', ' ');
  ReplaceAll(text, "= ", "=");
  ReplaceAll(text, " =", "=");
  ReplaceAll(text, "= ", "=");
  TStopCriteria& s = Settings.StopCriteria;
  for (const std::string& item : Items(text)) {
    const size_t eq = item.find('=');
    if (eq == std::string::npos) continue;
    const std::string value = item.substr(eq + 1);
    Extended x = 0;
    const bool ok = TryParseNumber(value, x) && std::isfinite(static_cast<double>(x));
    if (!ok) continue;  // a value that does not read leaves the setting as it was
    if (Starts(item, "ITER")) {
      if (x == std::floor(x) && x >= -32768 && x <= 32767) s.MaxIterations = static_cast<int16_t>(x);
    } else if (Starts(item, "RES")) {
      s.ResidualTolerance = x;
    } else if (Starts(item, "VAR")) {
      s.ChangeTolerance = x;
    } else if (Starts(item, "TIME")) {
      if (x == std::floor(x) && x >= INT32_MIN && x <= INT32_MAX) s.TimeLimit = static_cast<int32_t>(x);
    }
  }
}

void ProcessReferenceDirective(const std::string& argument) {
  const std::vector<std::string> words = Items(argument);
  if (words.size() < 2) {
    SetMessageParam(1, "$REFERENCE");
    Run.PendingHelpContext = 409;
    Run.ErrorCode = msgBadDirective;
    return;
  }
  std::string name = UpperAscii(words[0]).substr(0, MaxNameLength);
  if (name == "R744") name = "CARBONDIOXIDE";
  else if (name == "R717") name = "AMMONIA";
  else if (name == "R600") name = "N-BUTANE";
  else if (name == "R290") name = "PROPANE";
  TFluidRec* fluid = nullptr;
  for (int32_t k = 1; k <= Program.FluidCount && k < static_cast<int32_t>(Program.FluidTable.size());
       ++k)
    if (Program.FluidTable[k].UpperName == name) {
      fluid = &Program.FluidTable[k];
      break;
    }
  if (!fluid) {
    SetMessageParam(1, words[0]);
    Run.PendingHelpContext = 360;
    Run.ErrorCode = msgUnknownSubstance;
    return;
  }
  if (fluid->Kind != FluidKindHelmholtz) {
    SetMessageParam(1, fluid->Name);
    Run.ErrorCode = msgReferenceNotChangeable;
    return;
  }
  // The option is the rest of the argument after the name.
  const size_t at = argument.find(words[0]) + words[0].size();
  const std::string option = UpperAscii(TrimBlanks(argument.substr(at)));
  int32_t state;
  if (option == "DFT") state = 0;
  else if (option == "NBP") state = 1;
  else if (Starts(option, "ASH")) state = 2;
  else if (option == "IIR") state = 3;
  else {
    SetMessageParam(1, option);
    Run.ErrorCode = msgReferenceDesignation;
    return;
  }
  fluid->ReferenceState = static_cast<uint8_t>(state);
  for (auto& entry : Compilation.ReferenceStateList) {
    if (entry.first != fluid->UpperName) continue;
    if (std::abs(entry.second) != state) Compilation.RecompileNeeded = true;
    entry.second = state;
    return;
  }
  Compilation.ReferenceStateList.emplace_back(fluid->UpperName, state);
  Compilation.RecompileNeeded = true;
}

void ProcessTabStopsDirective(const std::string& argument) {
  std::array<int32_t, 5>& stops = Settings.Preferences.EquationLayout;
  const std::array<int32_t, 5> before = stops;
  Extended factor = Settings.UnitSystem.System == 1 ? 1.0L : 1.0L / 2.54L;
  std::vector<Extended> numbers;
  auto syntaxError = [&]() {
    stops = before;
    SetMessageParam(1, "TABSTOPS");
    DisplayMessage(MessageText(msgDirectiveSyntax), 4, true);
    // The compile ends without a further message; the failure is the
    // syntax error shown, not a cancel.
    Run.ErrorCode = msgCancelledByUser;
    Run.LastOfferedError = msgDirectiveSyntax;
  };
  // A token ends at a blank or the list separator; with a decimal comma a
  // comma inside a token is the decimal point.
  size_t pos = 0;
  const std::string& t = argument;
  while (pos < t.size()) {
    while (pos < t.size() && (t[pos] == ' ' || t[pos] == '\t' || t[pos] == Settings.ListSeparator))
      ++pos;
    size_t end = pos;
    while (end < t.size() && t[end] != ' ' && t[end] != '\t' && t[end] != Settings.ListSeparator)
      ++end;
    if (end == pos) break;
    std::string token = t.substr(pos, end - pos);
    pos = end;
    const std::string up = UpperAscii(token);
    if (up == "CM") {
      factor = 1.0L / 2.54L;
      continue;
    }
    if (up == "IN") {
      factor = 1.0L;
      continue;
    }
    if (Settings.DecimalSeparator == ',') std::replace(token.begin(), token.end(), ',', '.');
    Extended x = 0;
    if (!TryParseNumber(token, x) || numbers.size() >= 5) {
      syntaxError();
      return;
    }
    numbers.push_back(x);
  }
  std::array<int32_t, 5> computed{};
  for (size_t k = 0; k < stops.size(); ++k) {
    const Extended v = k < numbers.size() ? numbers[k] : 0.0L;
    const double units = static_cast<double>(v * factor * Program.ScreenPixelsPerInch * 100);
    // A tab stop that no page can hold is as wrong as a word that is none.
    if (!std::isfinite(units) || units < 0 || units > 2.0e9) {
      syntaxError();
      return;
    }
    computed[k] = static_cast<int32_t>(RoundHalfAwayToLong(units));
  }
  stops = computed;
  // The editor lays its text out with the new stops.
  if (stops != before) EquationEditor().SetFontInfo();
}

void ProcessShowWindowDirective(const std::string& upper) {
  static const struct {
    const char* Word;
    int32_t Value;
  } words[] = {{"SOLUTION", 2}, {"PARAMETRIC", 4}, {"ARRAYS", 8},   {"INTEGRAL", 10},
               {"DIAGRAM", 7},  {"PLOT", 9},       {"LOOKUP", 6},   {"EQUATION", 1},
               {"FORMAT", 5},   {"RESIDUALS", 3},  {"REPORT", 12},  {"CALCULATOR", 98},
               {"NONE", -1}};
  const std::string text = upper.size() > 4 ? upper.substr(4) : std::string();
  for (const auto& w : words)
    if (text.find(w.Word) != std::string::npos) {
      Run.ShowWindowAfterSolve = w.Value;
      return;
    }
}

void ProcessTraceDirective(const std::string& argument) {
  std::string rest = TrimBlanks(argument);
  TProblemRec* m = Workspace.MainProblem;
  if (!m) return;
  while (!rest.empty()) {
    std::string token;
    GetNextToken(rest, token);
    if (token.empty()) continue;
    if (token[0] == '/') {
      bool ok = false;
      const int n = ParseInteger(token.substr(1), ok);
      // The buffers are allocated at once: a capacity beyond what a trace
      // can show is cut instead of exhausting the memory.
      if (ok && n > 0) Workspace.TraceCapacity = std::min(n, MaxTraceCapacity);
      continue;
    }
    int v = 0;
    {
      const TCurrentProblemScope inMain(m);
      v = FindVarIndex(token);
    }
    if (v > 0 && TracedVariableIndex(v) == 0) {
      Workspace.TracedVariables.push_back(v);
      Workspace.TraceCount += 1;
    }
  }
  // Each buffer: the next element to write (2), then the guess, then room
  // for the recorded values.
  Workspace.TraceBuffers.assign(Workspace.TracedVariables.size(), {});
  for (size_t k = 0; k < Workspace.TracedVariables.size(); ++k) {
    std::vector<Extended>& buf = Workspace.TraceBuffers[k];
    buf.assign(static_cast<size_t>(std::max(Workspace.TraceCapacity, 1)) + 1, 0.0L);
    buf[0] = 2;
    if (const TVariableRec* r = m->Var(Workspace.TracedVariables[k])) buf[1] = r->Guess;
  }
}

void ProcessRequiredOutDirective(const std::string& text) {
  const size_t blank = text.find(' ');
  const std::string number = blank == std::string::npos ? std::string() : NoBlanks(text.substr(blank));
  bool ok = false;
  int n = ParseInteger(number, ok);
  if (!ok) {
    ThrottledBeep();
    return;
  }
  if (n < 1) n = 1;
  if (InsideRoutine())
    if (TRoutineRec* r = Routine(Workspace.CurrentRoutine)) r->RequiredOutputs = n;
}

void ProcessDirective(const std::string& textIn, bool& handled) {
  handled = false;
  const size_t lead = textIn.find_first_not_of(" \t");
  if (lead == std::string::npos || textIn[lead] != '$') return;
  const std::string text = TrimBlanks(textIn);
  if (text.empty() || text[0] != '$') return;
  // $COMPLEX and $REAL (compiler/ComplexForms).
  ProcessComplexDirective(text, handled);
  if (handled) return;
  const std::string written = text.substr(1);
  const std::string upper = UpperAscii(written);
  const size_t blank = upper.find_first_of(" \t");
  const std::string argument = blank == std::string::npos ? std::string() : upper.substr(blank + 1);
  const std::string writtenArgument =
      blank == std::string::npos ? std::string() : TrimBlanks(written.substr(blank + 1));
  handled = true;
  if (Starts(upper, "BOOKMARK")) {
    AddBookmark(argument);
  } else if (Starts(upper, "WARN")) {
    const int on = OnOffArgument(argument, upper);
    if (on >= 0) {
      Settings.Preferences.DisplayWarningsPref = static_cast<uint8_t>(on);
      Warnings.DisplayWarnings = on == 1;
    }
  } else if (Starts(upper, "REFERENCE")) {
    ProcessReferenceDirective(argument);
  } else if (Starts(upper, "LOCAL")) {
    const int on = OnOffArgument(argument, upper);
    if (on >= 0) Settings.Preferences.ShowArraysFlag = static_cast<uint8_t>(on);
  } else if (Starts(upper, "UPDATE")) {
    if (Workspace.CurrentProblem) Workspace.CurrentProblem->Model.UpdateGuessesFlag = 1;
  } else if (Starts(upper, "CHECKUNITS")) {
    const std::string a = NoBlanks(argument);
    if (a == "ON") Compilation.CheckUnitsState = 1;
    else if (a == "OFF") Compilation.CheckUnitsState = 0;
    else if (a == "AUTOON") Settings.Preferences.ResidualUnits = 1;
    else if (a == "AUTOOFF") Settings.Preferences.ResidualUnits = 0;
    else RefuseDirectiveArgument(upper, "ON, OFF, AUTOON or AUTOOFF");
  } else if (Starts(upper, "AUTOSETUNITS")) {
    const int on = OnOffArgument(argument, upper);
    if (on == 1) Settings.Preferences.AutoSetUnits = 1;
    if (on == 0) {
      Settings.Preferences.AutoSetUnits = 0;
      ClearAutoUnits();
    }
  } else if (Starts(upper, "STOPCRIT")) {
    ProcessStopCritDirective(argument);
  } else if (Starts(upper, "UNITS")) {
    ProcessUnitSystemDirective(argument);
  } else if (Starts(upper, "PRIVATE")) {
    if (InsideRoutine()) {
      if (TRoutineRec* r = Routine(Workspace.CurrentRoutine)) r->Private = 1;
    } else if (InsideModule()) {
      TProblemRec* p = Compilation.ModuleBeingDefined ? Compilation.ModuleBeingDefined
                                                      : Workspace.CurrentProblem;
      p->Model.Private = 1;
    }
  } else if (Starts(upper, "TRACE")) {
    Compilation.RecompileNeeded = true;
    if (Compilation.CompilePass == 2 && !Run.CheckOnly) ProcessTraceDirective(argument);
  } else if (Starts(upper, "TABWIDTH") || Starts(upper, "TABSTOPS")) {
    if (!Workspace.LoadingLibrary) ProcessTabStopsDirective(argument);
  } else if (Starts(upper, "SAVE") && (upper.compare(4, 4, "LOOK") == 0 ||
                                       upper.compare(4, 5, "TABLE") == 0)) {
    const bool lookup = upper.compare(4, 4, "LOOK") == 0;
    if (InsideRoutine()) {
      MainBodyOnly(lookup ? "$SAVELOOKUP" : "$SAVETABLE");
    } else if (writtenArgument.empty()) {
      handled = false;
    } else {
      Compilation.SaveLookupList.emplace_back(writtenArgument, lookup ? 1 : 2);
    }
  } else if (Starts(upper, "SAVE")) {
    handled = false;
  } else if (Starts(upper, "INTEGRAL")) {
    size_t a = 0;
    while (a < argument.size() && (argument[a] == ' ' || argument[a] == '\t')) ++a;
    Compilation.IntegralTableRequest = argument.substr(a);
    Compilation.IntegralTableStartPos = Compilation.StatementStartPos;
    Compilation.IntegralTableEndPos = Compilation.StatementEndPos;
    Compilation.IntegralTableLineNumber = Compilation.StatementLineNumber;
  } else if (Starts(upper, "EXPORT")) {
    // Kept as written: file names on this system tell letter case apart.
    Compilation.ExportList.push_back(writtenArgument);
  } else if (Starts(upper, "IMPORT")) {
    if (InsideModule()) MainBodyOnly("$IMPORT");
    else ImportData(writtenArgument, false);
  } else if (Starts(upper, "CONSTANT")) {
    ProcessConstantDirective(blank == std::string::npos ? std::string() : written.substr(blank));
    handled = Run.ErrorCode <= 0;
  } else if (Starts(upper, "SHOWWINDOW")) {
    ProcessShowWindowDirective(upper);
  } else if (Starts(upper, "OPENLOOK")) {
    if (InsideRoutine()) MainBodyOnly("$OpenLookup");
    else ProcessOpenLookupDirective(writtenArgument);
  } else if (Starts(upper, "ARRAY")) {
    const int on = OnOffArgument(argument, upper);
    if (on == 1) Settings.Preferences.UseArrayWindow = 1;
    if (on == 0) {
      Settings.Preferences.UseArrayWindow = 0;
      if (Tables.TableForms[tkArrays]) DestroyTableForm(tkArrays);
    }
  } else if (Starts(upper, "SUMROW")) {
    ProcessSumRowDirective(OnOffArgument(argument, upper));
  } else if (Starts(upper, "DOLAST")) {
    Compilation.DoLastPresent = true;
    Compilation.DoLastOpen = true;
    Compilation.DoLastLines.clear();
  } else if (Starts(upper, "ENDDOLAST")) {
    if (!Compilation.DoLastPresent) {
      Run.PendingHelpContext = 464;
      Run.ErrorCode = msgEndDoLastWithoutDoLast;
      handled = false;
      return;
    }
    Compilation.DoLastOpen = false;
  } else if (Starts(upper, "REQUIREDOUT")) {
    ProcessRequiredOutDirective(upper);
  } else if (Starts(upper, "IF ") || Starts(upper, "IF\t") || Starts(upper, "IFNOT ") ||
             Starts(upper, "IFNOT\t")) {
    ProcessIfDirective(upper);
  } else if (upper == "IF" || upper == "IFNOT") {
    UnrecognizedIfError(upper);  // a condition is missing
  } else if (Starts(upper, "ELSE")) {
    ProcessElseDirective();
  } else if (Starts(upper, "END")) {
    ProcessEndIfDirective();
  } else if (Starts(upper, "INCLUDE")) {
    handled = false;
    ReportNotSupported("$INCLUDE inside an included file or a Diagram statement");
  } else if (Starts(upper, "COMMON") &&
             (Workspace.CurrentRoutine > 0 || Compilation.ModuleBeingDefined)) {
    // $COMMON in a routine or Module body (compiler/Common).
    handled = false;
    ParseCommonDeclaration(text, handled);
  } else {
    // A word no row knows goes on to the other handlers; the translator
    // reports it as the equation it then is.
    handled = false;
  }
}

namespace {

// The string value of a main-program variable (created when absent: empty).
std::string MainStringVariable(const std::string& name, bool create, bool& found) {
  int n = 0;
  {
    const TCurrentProblemScope inMain(Workspace.MainProblem);
    n = create ? FindOrAddVariable(name, -1, -1) : FindVarIndex(name);
  }
  const TVariableRec* v = n > 0 ? Workspace.MainProblem->Var(n) : nullptr;
  found = v != nullptr;
  if (!v || !v->IsString || v->FirstUse == 0) return std::string();
  return GetStringConstant(static_cast<int>(v->Value));
}

// A table of the Lookup window read from FileName whose file has not changed
// since: its tab name. A table read from it whose file changed is closed.
bool FindOpenLookupTable(const std::string& fileName, std::string& tableName) {
  TTableForm* form = Tables.TableForms[tkLookup].get();
  if (!form) return false;
  auto& list = Tables.TableLists[tkLookup];
  for (size_t k = 0; k < list.size(); ++k) {
    const TTableRec* rec = list[k].get();
    if (!rec || rec->FileName.empty() || UpperAscii(rec->FileName) != UpperAscii(fileName)) continue;
    if (rec->FileDate != 0.0 && rec->FileDate == static_cast<double>(GetFileDate(fileName))) {
      tableName = rec->Name;
      return true;
    }
    // The file changed: its table goes and is read again.
    form->DeleteSingleTable(static_cast<int32_t>(k) + 1);
    if (!list.empty()) {
      form->TabIndex = 0;
      form->TabControl1Change();
    } else {
      DestroyTableForm(tkLookup);
    }
    return false;
  }
  return false;
}

// "$OPENLOOKUP ?" asks once: the directive's line names the file chosen in
// place of the "?" (quoted when it holds a blank), unless it asks with "??".
// A Diagram statement is not in the equations text.
void WriteLookupChoiceBack(const std::string& chosen) {
  if (Compilation.StatementFromDiagram || Compilation.StatementStartPos < 0) return;
  TEquationEditor& editor = EquationEditor();
  const int line = editor.LineFromChar(Compilation.StatementStartPos);
  const std::string text = editor.GetLine(line);
  const size_t from = static_cast<size_t>(std::max(0, Compilation.StatementStartPos - editor.LineStart(line)));
  const size_t q = text.find(" ?", from);
  if (q == std::string::npos || text.find("??", from) != std::string::npos) return;
  std::string name = chosen.find_first_of(" \t") != std::string::npos ? "'" + chosen + "'" : chosen;
  if (q + 2 < text.size() && text[q + 2] != ' ' && text[q + 2] != '\t') name += ' ';
  ReplaceInEquations(editor.LineStart(line) + static_cast<int32_t>(q) + 1, 1, name);
}

}  // namespace

void ProcessOpenLookupDirective(const std::string& argumentIn) {
  std::string argument = TrimBlanks(argumentIn);
  if (argument.empty() || !Workspace.MainProblem) return;
  // /FORMAT=name: the description of a fixed-width file.
  std::string formatName;
  const size_t fmt = UpperAscii(argument).find("/FORMAT");
  if (fmt != std::string::npos) {
    formatName = TrimBlanks(argument.substr(fmt + 7));
    for (int k = 0; k < 2 && !formatName.empty() && formatName[0] == '='; ++k)
      formatName = TrimBlanks(formatName.substr(1));
    if (formatName.size() >= 2 && formatName.front() == '\'' && formatName.back() == '\'')
      formatName = formatName.substr(1, formatName.size() - 2);
    else if (!formatName.empty() && formatName.back() == '$') {
      bool found = false;
      const std::string value = MainStringVariable(formatName, false, found);
      if (found && !value.empty()) formatName = value;
    }
    argument = TrimBlanks(argument.substr(0, fmt));
  }
  // The target variable after the file (outside single quotes).
  std::string target;
  {
    bool quoted = false;
    for (size_t k = 0; k < argument.size(); ++k) {
      if (argument[k] == '\'') quoted = !quoted;
      else if (!quoted && (argument[k] == ' ' || argument[k] == '\t')) {
        target = TrimBlanks(argument.substr(k + 1));
        argument = argument.substr(0, k);
        break;
      }
    }
    if (!(target.size() > 1 && target.back() == '$') && target.find("$[") == std::string::npos)
      target.clear();
  }
  // The file is named by the equations' text (quoted, or a string
  // variable's value) or chosen in a dialog: TextName is the name as the
  // text holds it, FileName the file system's name, made from the text once
  // here and used for everything that touches the file.
  std::string textName = argument, fileName;
  if (!argument.empty() && argument[0] == '?') {
    // The user chooses the file: "?" once (the choice is written into the
    // directive), "??" at every compile.
    Services().CompilingHide();  // it shows again at the next statement
    fileName = Services().BrowseForLookupFile(std::string(), true);
    if (fileName.empty()) {
      Run.ErrorCode = msgCancelledByUser;
      return;
    }
    textName = FileNameText(fileName);
    const size_t slash = fileName.find_last_of('/');
    if (slash != std::string::npos) AddSearchDirectory(fileName.substr(0, slash + 1));
    // A name the equations cannot hold would name another file there: the
    // table is read now and the directive keeps its "?".
    if (argument.compare(0, 2, "??") != 0) {
      if (const std::u32string lost = FileNameUnkept(fileName); !lost.empty())
        DisplayFileMessage(UnkeptNameMessage(fileName, lost, "the equations") +
                               "  The table is read now; the directive keeps its \"?\".",
                           4, false);
      else
        WriteLookupChoiceBack(textName);
    }
  } else {
    if (textName.size() >= 2 && textName.front() == '\'' && textName.back() == '\'') {
      textName = textName.substr(1, textName.size() - 2);
    } else if ((textName.size() > 1 && textName.back() == '$') || textName.find("$[") != std::string::npos) {
      bool found = false;
      textName = MainStringVariable(textName, true, found);
    }
    fileName = TextFileName(textName);
  }
  if (!formatName.empty()) formatName = TextFileName(formatName);
  std::string tableName;
  TTableForm* form = Tables.TableForms[tkLookup].get();
  if (form && !textName.empty() && UpperAscii(form->TableName) == UpperAscii(textName)) {
    tableName = form->TableName;  // the current table is meant by its name
  } else if (!fileName.empty()) {
    if (!FindOpenLookupTable(fileName, tableName)) {
      const std::string located = LocatedFilePath(fileName);
      if (located.empty()) {
        SetMessageParam(1, NotedFileName(fileName));
        if (Run.BatchMode) {
          Run.ErrorCode = msgFileNotFound;
          return;
        }
        Services().CompilingHide();
        if (DisplayMessage(MessageText(msgFileNotFoundBrowse), 6, true) != mrYes) {
          Run.ErrorCode = msgCancelledByUser;
          return;
        }
        const std::string chosen = Services().BrowseForLookupFile(fileName, false);
        if (chosen.empty()) {
          Run.ErrorCode = msgCancelledByUser;
          return;
        }
        // The directive names the file chosen from now on (a name that came
        // from a string variable is not in the text and stays as it is; a
        // name the equations cannot hold would name another file there).
        if (const std::u32string lost = FileNameUnkept(chosen); !lost.empty())
          DisplayFileMessage(UnkeptNameMessage(chosen, lost, "the equations"), 4, false);
        else
          RenameFileInEquations(textName, FileNameText(chosen));
        fileName = chosen;
      } else if (std::error_code ec; !std::filesystem::exists(std::filesystem::path(fileName), ec)) {
        // Found along the search folders: named with its folder. A name that
        // stands as given stays as given, the name its table keeps.
        fileName = located;
      }
      const size_t slash = fileName.find_last_of('/');
      if (slash != std::string::npos) AddSearchDirectory(fileName.substr(0, slash + 1));
      const int32_t result = ReadLookupFile(fileName, formatName, true);
      if (Run.ErrorCode > 0) return;
      if (result != 0) {
        SetMessageParam(1, std::to_string(result));
        SetMessageParam(2, NotedFileName(fileName));
        Run.ErrorCode = msgReadFileError;
        return;
      }
      if (TTableForm* lookup = Tables.TableForms[tkLookup].get()) tableName = lookup->TableName;
    }
  }
  if (Run.ErrorCode <= 0 && !target.empty() && !fileName.empty()) {
    const TCurrentProblemScope inMain(Workspace.MainProblem);
    const int n = FindOrAddVariable(target, -1, -1);
    if (TVariableRec* v = n > 0 ? Workspace.MainProblem->Var(n) : nullptr) {
      const int16_t old = v->FirstUse;
      v->Value = AddStringConstant(tableName);
      v->FirstUse = -1;
      v->IsString = 1;
      if (old > 0) RemoveFromFirstUseList(n);
    }
  }
}

}  // namespace kov
