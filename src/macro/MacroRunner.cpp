#include "macro/MacroRunner.h"

#include <cctype>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <sstream>

#include "app/MacroHooks.h"
#include "compiler/VarTable.h"
#include "core/CheckedMath.h"
#include "core/FileReplace.h"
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
#include "macro/MacroWord.h"

namespace kov {

TMacroState Macro;

void TMacroState::ResetRun() {
  Lines.clear();
  LineIndex = 0;
  Labels.clear();
  PendingLines.clear();
  HasPendingLines = false;
  RepeatStack.clear();
  RepeatAgain = false;
  InRepeatBlock = false;
  UntilEquation.reset();
  UntilComparison = 0;
  Stopped = false;
  LogLines.clear();
  LogLinePending.clear();
  ErrorNumber = 0;
  ErrorText.clear();
  TextErrorNumber = 0;
  QuitRequested = false;
  // A run starts without a link to the word processor.
  WordLink().App.reset();
}

// ---- The run log ---------------------------------------------------------------------

void MacroLog(const std::string& line) {
  if (Macro.LogFile.is_open()) {
    Macro.LogFile << TextToUtf8(line) << '\n';
    Macro.LogFile.flush();
  }
  Macro.LogLines.push_back(line);
}

void MacroLogAppend(const std::string& text) { Macro.LogLinePending += text; }

void MacroLogEnd() {
  MacroLog(Macro.LogLinePending);
  Macro.LogLinePending.clear();
}

void ReportMacroError(const std::string& text) {
  if (Run.MacroPlaying) {
    Run.ErrorCode = msgTextInErrorText;
    Run.ErrorText = text;
    return;
  }
  if (Run.ErrorCode == msgTextInErrorText) Run.ErrorText = text;
  MacroLog(text);
}

namespace {

// While a macro runs, the messages of the message routine (written to the
// run log in batch work) go into the macro's run log as well; everything
// else is the interface the program had.
class TMacroLogInterface : public TUserInterface {
 public:
  explicit TMacroLogInterface(TUserInterface& inner) : inner_(inner) {}
  int ShowMessageBox(const std::string& text, int kind, int helpContext,
                     bool offerTraceback) override {
    return inner_.ShowMessageBox(text, kind, helpContext, offerTraceback);
  }
  bool CanAskUser() const override { return inner_.CanAskUser(); }
  int ShowCautiousQuestion(const std::string& text, int kind) override {
    return inner_.ShowCautiousQuestion(text, kind);
  }
  int AskQuestion(const std::string& text, const std::string& caption) override {
    return inner_.AskQuestion(text, caption);
  }
  void ProcessPendingEvents() override { inner_.ProcessPendingEvents(); }
  bool PollUserBreak() override { return inner_.PollUserBreak(); }
  void Beep() override { inner_.Beep(); }
  uint32_t TickCount() override { return inner_.TickCount(); }
  std::string ClipboardText() override { return inner_.ClipboardText(); }
  void SetClipboardText(const std::string& text) override { inner_.SetClipboardText(text); }
  void AppendRunLog(const std::string& line) override {
    inner_.AppendRunLog(line);
    MacroLog(line);
  }
  void AppendRunLogAt(const std::string& line, const TRunLogPlace& place) override {
    inner_.AppendRunLogAt(line, place);
    MacroLog(line);
  }
  void ProgressOpen(const std::string& caption, bool visible) override {
    inner_.ProgressOpen(caption, visible);
  }
  void ProgressStatus(const std::string& text) override { inner_.ProgressStatus(text); }
  void ProgressClose() override { inner_.ProgressClose(); }

 private:
  TUserInterface& inner_;
};

std::string NowText() {
  const std::time_t now = std::time(nullptr);
  char buf[64];
  std::tm tm{};
  localtime_r(&now, &tm);
  std::strftime(buf, sizeof buf, "%x %X", &tm);
  return buf;
}

// The statement separator: ";" under a decimal point, ": " under a decimal
// comma (so that a time such as 1:30 stays whole).
std::string StatementSeparator() { return Settings.DecimalSeparator == '.' ? ";" : ": "; }

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool Contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }


// The argument placeholders "%%n" of a line: each is replaced by argument n
// when there is one. The text an argument brings is not searched again, so
// that an argument that holds a placeholder itself cannot loop for ever.
std::string SubstituteArguments(const std::string& line) {
  std::string out;
  size_t from = 0;
  while (true) {
    const size_t at = line.find("%%", from);
    if (at == std::string::npos) break;
    size_t end = at + 2;
    while (end < line.size() && line[end] != ' ' && line[end] != Settings.ListSeparator &&
           line.compare(end, 2, "..") != 0)
      ++end;
    bool ok = false;
    const int n = ParseInteger(line.substr(at + 2, end - at - 2), ok);
    if (!ok || n < 1 || n > static_cast<int>(Macro.Arguments.size())) break;
    out += line.substr(from, at - from) + Macro.Arguments[static_cast<size_t>(n - 1)];
    from = end;
  }
  return out + line.substr(from);
}

// Runs the REPEAT block collected by the line just run, until its UNTIL
// condition holds.
void RunRepeatBlock() {
  Macro.RepeatAgain = true;
  Macro.InRepeatBlock = true;
  do {
    for (const std::string& statement : Macro.RepeatStack) {
      if (Run.ErrorCode != 0 || Macro.Stopped) break;
      Workspace.CurrentRoutine = 0;
      const std::string s = TrimText(statement);
      if (s.empty() || s[0] == ';') continue;
      bool matched = false;
      ExecuteMacroLine(statement, matched, true);
      // A statement an IF chose runs within the pass.
      while (Macro.HasPendingLines && Run.ErrorCode <= 0) {
        int32_t index = Macro.LineIndex;
        std::string next;
        NextMacroLine(index, next);
        next = TrimText(next);
        if (next.empty()) MacroLog("");
        else ExecuteMacroLine(next, matched, true);
      }
      CheckUserBreakOfMacro();
    }
    if (Run.ErrorCode > 0 || Macro.Stopped) break;
    if (Macro.UntilEquation && UntilConditionHolds()) Macro.RepeatAgain = false;
  } while (Macro.RepeatAgain && !Macro.Stopped && Run.ErrorCode <= 0);
  Macro.InRepeatBlock = false;
  Macro.RepeatStack.clear();
}

// The end of a run: the error line, the stop line, the log closed.
void EndRun() {
  if (Run.ErrorCode > 0) {
    int32_t number = Run.ErrorCode;
    std::string text;
    if (Run.ErrorCode == msgTextInErrorText) {
      text = Run.ErrorText;
      if (Macro.TextErrorNumber > 0) number = Macro.TextErrorNumber;
    } else {
      text = MessageText(Run.ErrorCode);
    }
    Run.ErrorText = text;
    Macro.ErrorNumber = number;
    Macro.ErrorText = text;
    MacroLog("*** Error *** " + text);
  }
  Macro.Lines.clear();
  MacroLog("Stopping at: " + NowText());
  Macro.LogFile.close();
}

// Runs Macro.Lines (read already) with the log open.
void RunLoadedLines() {
  Run.ErrorCode = 0;
  ScanMacroLabels();
  if (Run.ErrorCode > 0) return;
  Macro.LineIndex = 0;
  while (!MacroLinesExhausted(Macro.LineIndex) || Macro.HasPendingLines) {
    Macro.RepeatStack.clear();
    Run.StopRequested = false;
    std::string line;
    int32_t index = Macro.LineIndex;
    NextMacroLine(index, line);
    Macro.LineIndex = index;
    line = TrimText(line);
    if (line.empty() || line[0] == ';') {
      MacroLog(line);
    } else {
      bool matched = false;
      ExecuteMacroLine(line, matched, true);
    }
    if (!Macro.RepeatStack.empty() && Run.ErrorCode <= 0) RunRepeatBlock();
    if (Run.ErrorCode <= 0 && !Macro.Stopped) CheckUserBreakOfMacro();
    if (Run.ErrorCode > 0 || Macro.Stopped) break;
  }
}

void StartRun(const std::string& name, const std::string& folder) {
  Macro.ResetRun();
  Run.MacroSetVariables.clear();
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!folder.empty()) fs::current_path(folder, ec);
  Macro.Folder = fs::current_path(ec).string();
  Macro.LogPath = (fs::current_path(ec) / MacroLogName).string();
  // A pipe at the log's name would hold the open for ever; a link or a
  // device is not the run's log either.
  if (NonRegularWriteTarget(Macro.LogPath).empty())
    Macro.LogFile.open(Macro.LogPath, std::ios::binary | std::ios::trunc);
  MacroLog("Starting execution of " + name + " at: " + NowText());
  if (!Macro.LogFile.is_open() || !Macro.LogFile.good()) {
    // Nothing of the run could be kept: it does not run.
    Run.ErrorCode = msgMacroLogNotWritten;
    SetMessageParam(1, Macro.LogPath);
  }
}

// Runs with the log interface in place and the run flags set.
template <typename Body>
void GuardedRun(Body body) {
  if (Macro.Running) {
    Run.ErrorCode = msgMacroCommandRefused;
    return;
  }
  Macro.Running = true;
  TUserInterface& outer = UI();
  TMacroLogInterface logUI(outer);
  const bool headless = &outer == static_cast<TUserInterface*>(&HeadlessUI());
  SetUserInterface(&logUI);
  body();
  SetUserInterface(headless ? nullptr : &outer);
  Macro.Running = false;
}

}  // namespace

void CheckUserBreakOfMacro() {
  if (Run.ErrorCode > 0) return;
  CheckUserBreak();
}

// ---- Shared helpers ---------------------------------------------------------------

std::string NextWord(std::string& s) {
  std::string token;
  GetNextToken(s, token);
  return token;
}

std::string FirstWordUpper(const std::string& statement) {
  std::string copy = UpperCase1252(TrimLeftText(statement));
  return NextWord(copy);
}

bool StartsNumeric(const std::string& word) {
  return !word.empty() && ((word[0] >= '0' && word[0] <= '9') || word[0] == Settings.DecimalSeparator);
}

int32_t MainVariableIndex(const std::string& name) {
  if (!Workspace.MainProblem || name.empty()) return 0;
  TProblemRec* saved = Workspace.CurrentProblem;
  Workspace.CurrentProblem = Workspace.MainProblem;
  const int32_t saveError = Run.ErrorCode;
  const int32_t n = FindVarIndex(name);
  Run.ErrorCode = saveError;
  Workspace.CurrentProblem = saved;
  return n;
}

bool ReadMacroCount(const std::string& word, bool fixedOnly, int32_t& n) {
  if (StartsNumeric(word)) {
    bool ok = false;
    n = ParseInteger(word, ok);
    if (!ok) {
      Run.ErrorCode = msgMacroNotWholeNumber;
      SetMessageParam(1, word.substr(0, 120));
    }
    return ok;
  }
  const int32_t v = MainVariableIndex(word);
  const TVariableRec* r = v > 0 ? Workspace.MainProblem->Var(v) : nullptr;
  const bool valued = r && std::fabs(r->Value) < 1E3000L && r->Value != UnsetMark &&
                      (!fixedOnly || r->FirstUse < 0);
  if (!valued) {
    Run.ErrorCode = msgNotDefinedYet;
    SetMessageParam(1, word.substr(0, 120));
    return false;
  }
  n = static_cast<int32_t>(std::lround(static_cast<double>(r->Value)));
  return true;
}

std::string StringVariableValue(const std::string& name, bool indexed, bool fixedOnly) {
  const bool stringName =
      (!name.empty() && name.back() == '$') || (indexed && name.find("$[") != std::string::npos);
  if (!stringName) return name;
  const int32_t v = MainVariableIndex(name);
  const TVariableRec* r = v > 0 ? Workspace.MainProblem->Var(v) : nullptr;
  if (!r || (fixedOnly && r->FirstUse >= 0)) return name;
  if (r->Value == UnsetMark || r->Value >= BlankValue) return name;
  return GetStringConstant(static_cast<int>(std::lround(static_cast<double>(r->Value))));
}

std::string NumberEcho(Extended x) {
  std::ostringstream s;
  s.precision(15);
  s << static_cast<double>(x);
  return s.str();
}

// ---- Lines and labels ------------------------------------------------------------------

bool MacroLinesExhausted(int32_t index) { return index >= static_cast<int32_t>(Macro.Lines.size()); }

void NextMacroLine(int32_t& index, std::string& line) {
  Run.ErrorCode = 0;
  if (Macro.HasPendingLines && !Macro.PendingLines.empty()) {
    line = Macro.PendingLines.front();
    Macro.PendingLines.erase(Macro.PendingLines.begin());
    if (Macro.PendingLines.empty()) Macro.HasPendingLines = false;
    return;
  }
  Macro.HasPendingLines = false;
  if (MacroLinesExhausted(index)) {
    line.clear();
    return;
  }
  line = Macro.Lines[static_cast<size_t>(index)];
  ++index;
  const size_t comment = line.find("//");
  if (comment == 0) line = " ";
  else if (comment != std::string::npos) line = line.substr(0, comment);
  if (!Macro.Arguments.empty()) line = SubstituteArguments(line);
}

void ParseMacroLabel(std::string& line, int32_t index) {
  const std::string trimmed = TrimLeftText(line);
  const size_t colon = trimmed.find(':');
  if (colon == std::string::npos) return;
  const std::string label = trimmed.substr(0, colon);
  if (!StartsNumeric(label)) return;
  line = trimmed.substr(colon + 1);
  bool ok = false;
  const int n = ParseInteger(TrimText(label), ok);
  if (!ok || n < 1 || n > 30000) {
    Run.ErrorCode = msgGotoWithoutLabel;
    return;
  }
  for (const TMacroLabel& l : Macro.Labels)
    if (l.Number == n) {
      Run.ErrorCode = msgDuplicateLabel;
      SetMessageParam(1, TrimText(label));
      return;
    }
  if (static_cast<int32_t>(Macro.Labels.size()) >= MaxMacroLabels) {
    Run.ErrorCode = msgTextInErrorText;
    Run.ErrorText = "The maximum number of labels in a macro command set is 100";
    return;
  }
  Macro.Labels.push_back({n, index});
}

void ScanMacroLabels() {
  Macro.Labels.clear();
  for (size_t i = 0; i < Macro.Lines.size() && Run.ErrorCode == 0; ++i)
    ParseMacroLabel(Macro.Lines[i], static_cast<int32_t>(i));
}

// ---- Statements ------------------------------------------------------------------------

namespace {

// The first Separator of Line that stands outside single quotes: a string
// may hold the separator without ending its statement.
size_t FindSeparator(const std::string& line, const std::string& separator) {
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\'') quoted = !quoted;
    else if (!quoted && line.compare(i, separator.size(), separator) == 0) return i;
  }
  return std::string::npos;
}

}  // namespace

void ExecuteMacroLine(const std::string& line, bool& matched, bool log) {
  const std::string separator = StatementSeparator();
  std::string rest = line;
  bool first = true;
  while (true) {
    const size_t at = FindSeparator(rest, separator);
    std::string statement = at == std::string::npos ? rest : rest.substr(0, at);
    if (!first) statement = TrimText(statement);
    first = false;
    ExecuteMacroStatement(statement, matched, log);
    if (at == std::string::npos) break;
    rest = TrimText(rest.substr(at + 1));
    if (rest.empty() || Run.ErrorCode != 0) break;
  }
}

namespace {

// A statement as its command reads it: as written and upper-cased, both
// without leading blanks.
struct TStatementText {
  const std::string& Written;
  const std::string& Upper;
};

using TCommandHandler = bool (*)(const TStatementText& s, bool log);

// How a command's keyword is matched against the statement's leading word:
// the whole word, or the keyword followed by letters only (SAVELOOKUP,
// MODIFYAXIS, UPDATEGUESSES).
enum class TWordMatch : uint8_t { Whole, Stem };

struct TMacroCommand {
  const char* Keyword;
  TWordMatch Match;
  TCommandHandler Handler;
};

// The commands in the order they are tried; the first that takes the
// statement runs it.
const TMacroCommand MacroCommandTable[] = {
    {"OPEN", TWordMatch::Whole, [](const TStatementText& s, bool log) { return MacroOpen(s.Written, log); }},
    {"UNITS", TWordMatch::Whole, [](const TStatementText& s, bool log) { return MacroUnits(s.Written, log); }},
    {"QUIT", TWordMatch::Whole, [](const TStatementText& s, bool log) { return MacroQuit(s.Written, log); }},
    {"SOLVETABLE", TWordMatch::Stem,
     [](const TStatementText& s, bool log) { return MacroSolveTable(s.Upper, log); }},
    {"SOLVE", TWordMatch::Whole, [](const TStatementText& s, bool log) { return MacroSolve(s.Written, log); }},
    {"SAVESOL", TWordMatch::Stem, [](const TStatementText& s, bool log) { return MacroSaveSol(s.Written, log); }},
    {"SAVETABLE", TWordMatch::Stem,
     [](const TStatementText& s, bool log) { return MacroSaveTable(s.Written, log); }},
    {"SAVELOOK", TWordMatch::Stem, [](const TStatementText& s, bool log) { return MacroSaveLook(s.Written, log); }},
    {"SAVEARR", TWordMatch::Stem, [](const TStatementText& s, bool log) { return MacroSaveArr(s.Written, log); }},
    {"IMPORT", TWordMatch::Whole, [](const TStatementText& s, bool) { return MacroImportExport(s.Written, true); }},
    {"$IMPORT", TWordMatch::Whole, [](const TStatementText& s, bool) { return MacroImportExport(s.Written, true); }},
    {"EXPORT", TWordMatch::Whole, [](const TStatementText& s, bool) { return MacroImportExport(s.Written, false); }},
    {"$EXPORT", TWordMatch::Whole,
     [](const TStatementText& s, bool) { return MacroImportExport(s.Written, false); }},
    {"NEWTABLE", TWordMatch::Whole, [](const TStatementText& s, bool log) { return MacroNewTable(s.Written, log); }},
    {"ALTERVAL", TWordMatch::Stem, [](const TStatementText& s, bool log) { return MacroAlterVal(s.Written, log); }},
    {"VARINFO", TWordMatch::Whole, [](const TStatementText& s, bool log) { return MacroVarInfo(s.Written, log); }},
    {"DEFVARINFO", TWordMatch::Whole,
     [](const TStatementText& s, bool log) { return MacroDefVarInfo(s.Written, log); }},
    {"LOADLIB", TWordMatch::Stem, [](const TStatementText& s, bool log) { return MacroLoadLib(s.Written, log); }},
    {"PRINT", TWordMatch::Whole, [](const TStatementText& s, bool log) { return MacroPrint(s.Upper, log); }},
    {"SAVE", TWordMatch::Whole, [](const TStatementText& s, bool log) { return MacroSave(s.Written, log); }},
    {"MERGE", TWordMatch::Whole, [](const TStatementText& s, bool log) { return MacroMerge(s.Written, log); }},
    {"PASTE", TWordMatch::Whole, [](const TStatementText& s, bool) { return MacroPaste(s.Upper); }},
    // Only the statement NEW itself: "NEW " with a blank before a separator is no command.
    {"NEW", TWordMatch::Whole,
     [](const TStatementText& s, bool log) { return s.Upper == "NEW" && MacroNew(s.Upper, log); }},
    {"UPDATEGUESS", TWordMatch::Stem,
     [](const TStatementText& s, bool log) { return MacroUpdateGuess(s.Upper, log); }},
    {"RESETGUESS", TWordMatch::Stem,
     [](const TStatementText& s, bool log) { return MacroResetGuess(s.Upper, log); }},
    {"PRINTSETUP", TWordMatch::Whole, [](const TStatementText& s, bool) { return MacroPrintSetup(s.Written); }},
    {"STOPCRIT", TWordMatch::Whole, [](const TStatementText& s, bool) { return MacroStopCrit(s.Upper); }},
    {"NEWLOOK", TWordMatch::Stem, [](const TStatementText& s, bool log) { return MacroNewLook(s.Upper, log); }},
    {"DELETELOOK", TWordMatch::Stem,
     [](const TStatementText& s, bool log) { return MacroDeleteLook(s.Upper, log); }},
    {"OPENLOOK", TWordMatch::Stem, [](const TStatementText& s, bool log) { return MacroOpenLook(s.Written, log); }},
    {"NEWPLOT", TWordMatch::Whole, [](const TStatementText& s, bool log) { return MacroNewPlot(s.Upper, log); }},
    {"NEWXYPLOT", TWordMatch::Whole, [](const TStatementText& s, bool log) { return MacroNewPlot(s.Upper, log); }},
    {"OVERLAYPLOT", TWordMatch::Whole,
     [](const TStatementText& s, bool log) { return MacroNewPlot(s.Upper, log); }},
    {"NEWCONTOURPLOT", TWordMatch::Whole,
     [](const TStatementText& s, bool log) { return MacroNewContourPlot(s.Upper, log); }},
    {"PROPPLOT", TWordMatch::Whole, [](const TStatementText& s, bool log) { return MacroPropPlot(s.Upper, log); }},
    {"DELETEPLOT", TWordMatch::Whole,
     [](const TStatementText& s, bool log) { return MacroDeletePlot(s.Upper, log); }},
    {"SAVEPLOT", TWordMatch::Whole, [](const TStatementText& s, bool log) { return MacroSavePlot(s.Written, log); }},
    {"MODIFYAX", TWordMatch::Stem, [](const TStatementText& s, bool log) { return MacroModifyAxis(s.Upper, log); }},
    {"MODIFYPLOT", TWordMatch::Whole,
     [](const TStatementText& s, bool log) { return MacroModifyPlot(s.Upper, log); }},
    {"COPY", TWordMatch::Whole, [](const TStatementText& s, bool) { return MacroCopy(s.Written); }},
    {"SHOW", TWordMatch::Whole, [](const TStatementText& s, bool log) { return MacroShow(s.Upper, log); }},
    {"MINIMIZE", TWordMatch::Whole, [](const TStatementText& s, bool log) { return MacroMinMax(s.Written, log); }},
    {"MAXIMIZE", TWordMatch::Whole, [](const TStatementText& s, bool log) { return MacroMinMax(s.Written, log); }},
    {"UNCERTAINTY", TWordMatch::Whole,
     [](const TStatementText& s, bool log) { return MacroUncertainty(s.Written, log); }},
    {"CHECK", TWordMatch::Whole, [](const TStatementText& s, bool) { return MacroCheck(s.Written); }},
    {"RUN", TWordMatch::Whole, [](const TStatementText& s, bool) { return MacroRun(s.Written); }},
    {"REPEAT", TWordMatch::Whole, [](const TStatementText& s, bool) { return MacroRepeat(s.Written); }},
    {"PAUSE", TWordMatch::Whole, [](const TStatementText& s, bool) { return MacroPause(s.Written); }},
    {"DELETE", TWordMatch::Whole, [](const TStatementText& s, bool log) { return MacroDelete(s.Written, log); }},
    {"CALL", TWordMatch::Whole, [](const TStatementText& s, bool) { return MacroAssign(s.Written); }},
    {"BEEP", TWordMatch::Whole, [](const TStatementText& s, bool) { return MacroBeep(s.Written); }},
};

bool LeadingWordNames(const std::string& first, const TMacroCommand& c) {
  const size_t n = std::char_traits<char>::length(c.Keyword);
  if (first.compare(0, n, c.Keyword) != 0) return false;
  if (c.Match == TWordMatch::Whole) return first.size() == n;
  for (size_t i = n; i < first.size(); ++i)
    if (first[i] < 'A' || first[i] > 'Z') return false;
  return true;
}

// The command whose keyword is the leading word; also the forms that glue
// their first argument to the keyword (WORD.FILENEW, IF(x>1), GOTO10,
// LOAD#2) and the word pair GO TO.
TCommandHandler HandlerOfLeadingWord(const std::string& first) {
  for (const TMacroCommand& c : MacroCommandTable)
    if (LeadingWordNames(first, c)) return c.Handler;
  const auto glued = [&first](const char* keyword, auto isNext) {
    const size_t n = std::char_traits<char>::length(keyword);
    return first.compare(0, n, keyword) == 0 && (first.size() == n || isNext(first[n]));
  };
  const auto is = [](char wanted) { return [wanted](char c) { return c == wanted; }; };
  if (glued("WORD", is('.')))
    return [](const TStatementText& s, bool log) { return MacroWord(s.Written, log); };
  if (glued("IF", is('(')))
    return [](const TStatementText& s, bool) { return MacroIf(s.Written); };
  if (glued("GOTO", [](char c) { return c >= '0' && c <= '9'; }) || first == "GO")
    return [](const TStatementText& s, bool) { return MacroGoto(s.Written); };
  if (glued("LOAD", is('#')))
    return [](const TStatementText& s, bool) { return MacroLoad(s.Written); };
  return nullptr;
}

// True when the statement is "name = ...": a variable (or an element of an
// array) is given a value, whatever the name; a variable called SOLVE or
// T_RUN is assigned like any other.
bool IsAssignmentOfLeadingName(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_' || s[i] == '$' ||
                          static_cast<unsigned char>(s[i]) >= 0xC0))
    ++i;
  if (i == 0 || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
  if (i < s.size() && s[i] == '[') {
    const size_t close = s.find(']', i);
    if (close == std::string::npos) return false;
    i = close + 1;
  }
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return i < s.size() && s[i] == '=';
}

}  // namespace

void ExecuteMacroStatement(const std::string& statementIn, bool& matched, bool log) {
  matched = false;
  const std::string statement = TrimLeftText(statementIn.substr(0, 255));
  const std::string upper = UpperCase1252(statement);
  const TStatementText text{statement, upper};
  // The command is named by the statement's leading word alone: the text
  // after it (names, values, quoted strings) is never searched for one, so
  // that a string or a variable's name cannot start a command.
  const std::string first = FirstWordUpper(statement);
  if (StartsWith(first, "PARAMETRIC[") || StartsWith(first, "LOOKUP[")) matched = MacroSetCell(upper, log);
  if (!matched && IsAssignmentOfLeadingName(statement)) {
    matched = MacroAssign(statement);
  } else if (!matched) {
    if (const TCommandHandler handler = HandlerOfLeadingWord(first)) matched = handler(text, log);
    if (!matched && Contains(statement, "=")) matched = MacroAssign(statement);
  }
  if (!matched && !statement.empty()) {
    Run.ErrorCode = msgUnrecognizedCommand;
    SetMessageParam(1, statement.substr(0, 120));
    ReportMacroError(MessageText(msgUnrecognizedCommand));
  }
  if (Run.ErrorCode > 0) ThrottledBeep();
}

// ---- Runs ---------------------------------------------------------------------------------

void RunMacro(const std::string& name) {
  GuardedRun([&] {
    namespace fs = std::filesystem;
    const fs::path path(name);
    const std::string folder = path.has_parent_path() ? path.parent_path().string() : std::string();
    StartRun(name, folder);
    Run.MacroPlaying = false;
    Macro.FileName = name;
    if (Run.ErrorCode == 0) {
      const std::string file = folder.empty() ? name : path.filename().string();
      std::ifstream in(file, std::ios::binary);
      if (!in || fs::is_directory(file)) {
        SetMessageParam(1, "File " + name);
        Run.ErrorCode = msgNotFound;
      } else {
        std::stringstream bytes;
        bytes << in.rdbuf();
        Macro.Lines = SplitTextLines(Utf8ToText(bytes.str()));
        RunLoadedLines();
      }
    }
    EndRun();
  });
}

void RunMacroLines(const std::vector<std::string>& lines, const std::string& macroName,
                   const std::string& logFolder) {
  GuardedRun([&] {
    StartRun(macroName, logFolder);
    if (Run.ErrorCode == 0) {
      Macro.Lines = lines;
      RunLoadedLines();
    }
    EndRun();
  });
}

void InstallMacroHooks() {
  MacroHooks().RunMacro = [](const std::string& name) { RunMacro(name); };
  MacroHooks().ExecuteMacroLine = [](const std::string& line, bool log) {
    bool matched = false;
    ExecuteMacroLine(line, matched, log);
  };
}

}  // namespace kov
