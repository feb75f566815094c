#include "macro/MacroRunner.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <sstream>

#include "app/CommandState.h"
#include "app/MacroHooks.h"
#include "compiler/Arrays.h"
#include "compiler/EquationRecords.h"
#include "compiler/VarTable.h"
#include "core/QuotedParam.h"
#include "core/CheckedMath.h"
#include "core/EquationEditor.h"
#include "core/FileReplace.h"
#include "core/MessageTally.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/Problems.h"
#include "core/RunState.h"
#include "core/Warnings.h"
#include "core/Settings.h"
#include "core/StateRegistry.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "core/WindowTable.h"
#include "core/WorkspaceState.h"
#include "macro/MacroCommands.h"
#include "macro/MacroWord.h"
#include "core/Rounding.h"
#include "core/BinaryIO.h"
#include "core/NotedFileNames.h"

namespace kov {

TMacroState Macro;
static TStateRegistration macroEntry{StateObject("Macro", "macro/MacroRunner.h", slMacro, Macro)};

TMacroWindowHooks& MacroWindowHooks() {
  static TMacroWindowHooks hooks;
  return hooks;
}
static TStateRegistration macroWindowHooksEntry{
    StateHooks("MacroWindowHooks", "macro/MacroRunner.h", slMacro, MacroWindowHooks())};

bool IsMacroWindowName(const std::string& name) { return UpperAscii(TrimText(name)) == MacroWindowName; }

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
  SolvedValues.clear();
  LogLines.clear();
  LogLinePending.clear();
  ErrorNumber = 0;
  ErrorText.clear();
  TextErrorNumber = 0;
  KeptUsersWork = false;
  QuitRequested = false;
  // A run starts without a link to the word processor.
  WordLink().App.reset();
}

void TMacroState::Reset() {
  if (LogFile) std::fclose(LogFile);
  ResetRun();
  *this = {};
}

// ---- The run log ---------------------------------------------------------------------

namespace {
void CloseMacroLog() {
  if (Macro.LogFile) std::fclose(Macro.LogFile);
  Macro.LogFile = nullptr;
}
}  // namespace

namespace {

void WriteLogLine(const std::string& utf8Line) {
  if (!Macro.LogFile) return;
  const std::string text = utf8Line + '\n';
  std::fwrite(text.data(), 1, text.size(), Macro.LogFile);
  std::fflush(Macro.LogFile);
}

}  // namespace

void MacroLog(const std::string& line) {
  WriteLogLine(MessageTextToUtf8(line));
  Macro.LogLines.push_back(line);
}

void MacroLogNaming(const std::string& before, const std::string& fileName, const std::string& after) {
  WriteLogLine(TextToUtf8(before) + fileName + TextToUtf8(after));
  Macro.LogLines.push_back(before + NotedFileName(fileName) + after);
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
  // Said as an error wherever the log goes (a batch run's standard error):
  // the run's failing exit code then has its reason beside it.
  MacroLog("Error: " + text);
  // The run goes on, but an error it said is no success; at the window the
  // person sees it.
  CountReportedError();
  if (UI().CanAskUser() && Run.ErrorCode <= 0) {
    ThrottledBeep();
    NoteShownMessage(text);
    UI().ShowMessageBox(text, 0, 0, false);
  }
}

TDocumentLook LookAtDocument() {
  TDocumentLook look;
  look.Saved = Workspace.DocumentSaved;
  // A document the run changed already shows no further change in its
  // flag: its equations text tells.
  if (!look.Saved) look.TextHash = std::hash<std::string>{}(EquationEditor().Text());
  return look;
}

void NoteChangesWhileWaiting(const TDocumentLook& before) {
  // The run itself does not change the document while the window's events
  // run: what changed it meanwhile is the user's work, which a later OPEN or
  // NEW asks about.
  if (!Macro.Running || Macro.UserChangesAtStake) return;
  const bool changed = before.Saved ? !Workspace.DocumentSaved
                                    : std::hash<std::string>{}(EquationEditor().Text()) != before.TextHash;
  if (changed) Macro.UserChangesAtStake = true;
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
  int ShowFileMessage(const std::string& utf8Text, int kind, bool cautious) override {
    return inner_.ShowFileMessage(utf8Text, kind, cautious);
  }
  // The window's events run here (a PAUSE, a program the run waits for, a
  // progress window): the user may change the document meanwhile.
  void ProcessPendingEvents() override {
    const TDocumentLook before = LookAtDocument();
    inner_.ProcessPendingEvents();
    NoteChangesWhileWaiting(before);
  }
  bool PollUserBreak() override {
    const TDocumentLook before = LookAtDocument();
    const bool stop = inner_.PollUserBreak();
    NoteChangesWhileWaiting(before);
    return stop;
  }
  void DiscardUserBreak() override { inner_.DiscardUserBreak(); }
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

// The run log's time: one form on every machine, the "C" library's
// month/day/year (the log of a run in the window and of one in the batch
// sit side by side in a folder and are read alike), never the locale's.
std::string NowText() {
  const std::time_t now = std::time(nullptr);
  char buf[64];
  std::tm tm{};
  localtime_r(&now, &tm);
  std::strftime(buf, sizeof buf, "%m/%d/%y %H:%M:%S", &tm);
  return buf;
}

// The statement separator: a macro is written as under the decimal point
// wherever it plays, so ";" (a time such as 1:30 stays whole).
std::string StatementSeparator() { return ";"; }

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
  CloseMacroLog();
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
    if (!Macro.RepeatStack.empty() && Run.ErrorCode <= 0) {
      // The windows that show the variables would redraw at every pass:
      // they are hidden while the block repeats, and the user (or a SHOW)
      // brings them back.
      for (const int slot : {wsSolution, wsParametricTable})
        if (TWindowHandle* w = WindowInSlot(slot)) w->Hide();
      RunRepeatBlock();
    }
    if (Run.ErrorCode <= 0 && !Macro.Stopped) CheckUserBreakOfMacro();
    if (Run.ErrorCode > 0 || Macro.Stopped) break;
  }
}

void StartRun(const std::string& name, const std::string& folder) {
  Macro.ResetRun();
  ForgetShownMessage();
  Macro.UserChangesAtStake = !Workspace.DocumentSaved;
  Run.MacroSetVariables.clear();
  namespace fs = std::filesystem;
  std::error_code ec;
  // A folder that cannot be entered ends the run: the macro's own name
  // would otherwise be read from the folder that happened to be current.
  bool entered = true;
  if (!folder.empty()) {
    fs::current_path(folder, ec);
    entered = !ec;
    ec.clear();
  }
  Macro.Folder = fs::current_path(ec).string();
  // What the documents the macro opens write is bounded by this folder too.
  Run.MacroFolder = Macro.Folder;
  Macro.LogPath = (fs::current_path(ec) / MacroLogName).string();
  // A pipe at the log's name would hold the open for ever; a link or a
  // device is not the run's log either.
  CloseMacroLog();
  int io = 0;
  Macro.LogFile = OpenLogFile(Macro.LogPath, io);
  MacroLogNaming("Starting execution of ", name, " at: " + NowText());
  if (!Macro.LogFile || std::ferror(Macro.LogFile)) {
    // Nothing of the run could be kept: it does not run.
    Run.ErrorCode = msgMacroLogNotWritten;
    SetLiteralMessageParam(1, NotedFileName(Macro.LogPath));
  } else if (!entered) {
    SetMessageParam(1, "Folder " + NotedFileName(folder));
    Run.ErrorCode = msgNotFound;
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
  Run.MacroFolder.clear();
}

}  // namespace

void CheckUserBreakOfMacro() {
  if (Run.ErrorCode > 0) return;
  CheckUserBreak();
}

// ---- Shared helpers ---------------------------------------------------------------

std::string NextWord(std::string& s) {
  // A macro's "," separates words wherever it plays, as under the decimal
  // point: the program's list separator (";" under a decimal comma) does
  // too, but never makes a "," part of a word.
  std::string token;
  const char saved = Settings.ListSeparator;
  Settings.ListSeparator = ',';
  GetNextToken(s, token);
  Settings.ListSeparator = saved;
  return token;
}

std::string FirstWordUpper(const std::string& statement) {
  std::string copy = UpperCase1252(TrimLeftText(statement));
  return NextWord(copy);
}

bool StartsNumeric(const std::string& word) {
  // A macro's decimal separator is the point wherever it plays.
  return !word.empty() && ((word[0] >= '0' && word[0] <= '9') || word[0] == '.');
}

namespace {

// The word of a macro number: a macro is written with the decimal point
// wherever it plays, so a comma is no decimal separator in it, under any
// locale, in the window as in the batch.
std::string MacroNumberText(const std::string& word) { return TrimText(word); }

}  // namespace

bool ReadMacroNumber(const std::string& word, Extended& x) {
  return TryParsePointNumber(MacroNumberText(word), x);
}

std::string MacroNumberAsTyped(const std::string& word) {
  Extended x = 0;
  std::string t = MacroNumberText(word);
  if (!TryParsePointNumber(t, x)) return word;
  std::replace(t.begin(), t.end(), '.', Settings.DecimalSeparator);
  return t;
}

bool MacroVariableName(std::string& name) { return EvaluateNameSubscript(name); }

int32_t MainVariableIndex(const std::string& name) {
  if (!Workspace.MainProblem || name.empty()) return 0;
  const TCurrentProblemScope inMain(Workspace.MainProblem);
  const int32_t saveError = Run.ErrorCode;
  Run.ErrorCode = 0;
  std::string read = name;
  const int32_t n = MacroVariableName(read) ? FindVarIndex(read) : 0;
  Run.ErrorCode = saveError;
  return n;
}

bool ReadMacroCount(const std::string& word, bool fixedOnly, int32_t& n) {
  if (StartsNumeric(word)) {
    // Read as every macro number is (the point, never grouped): "1.000" is
    // one, not a thousand, under any locale.
    Extended x = 0;
    const bool ok = ReadMacroNumber(word, x) && x == std::floor(x) && std::fabs(x) < 2147483648.0L;
    if (ok) n = static_cast<int32_t>(x);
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
  n = RoundHalfAwayToInt(static_cast<double>(r->Value));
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
  return GetStringConstant(RoundHalfAwayToInt(static_cast<double>(r->Value)));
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

// The first Separator of Line that stands outside single quotes and square
// brackets: a string may hold the separator without ending its statement,
// and so may the indices of a cell or an element (A[1;2] under a comma).
size_t FindSeparator(const std::string& line, const std::string& separator) {
  bool quoted = false;
  int depth = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\'') quoted = !quoted;
    else if (quoted) continue;
    else if (line[i] == '[') ++depth;
    else if (line[i] == ']' && depth > 0) --depth;
    else if (depth == 0 && line.compare(i, separator.size(), separator) == 0) return i;
  }
  return std::string::npos;
}

}  // namespace

void ExecuteMacroLine(const std::string& line, bool& matched, bool log) {
  const std::string separator = StatementSeparator();
  // Under a decimal comma an array element is A[1;2]: one written under the
  // point, A[1,2] (as the recorder writes it, so that the line plays in the
  // batch too), means the same. A comma inside square brackets and outside
  // quotes is read as the ";" of the indices.
  std::string rest = line;
  if (Settings.DecimalSeparator == ',') {
    bool quoted = false;
    int depth = 0;
    for (char& c : rest) {
      if (c == '\'') quoted = !quoted;
      else if (quoted) continue;
      else if (c == '[') ++depth;
      else if (c == ']' && depth > 0) --depth;
      else if (c == ',' && depth > 0) c = ';';
    }
  }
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

// How the statement's leading word names a command: the whole word, or the
// keyword followed by letters only (SAVELOOKUP, MODIFYAXIS, UPDATEGUESSES).
// The text after the leading word (names, values, quoted strings) is never
// searched for a command, so that a string or a variable's name cannot start
// one.
std::function<bool(const TMacroStatement&)> Word(std::initializer_list<const char*> keywords) {
  std::vector<std::string> k(keywords.begin(), keywords.end());
  return [k](const TMacroStatement& s) { return std::find(k.begin(), k.end(), s.First) != k.end(); };
}

std::function<bool(const TMacroStatement&)> Stem(const char* keyword) {
  return [keyword](const TMacroStatement& s) {
    const size_t n = std::char_traits<char>::length(keyword);
    if (s.First.compare(0, n, keyword) != 0) return false;
    return std::all_of(s.First.begin() + n, s.First.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
  };
}

// A keyword whose first argument may be glued to it (WORD.FILENEW, IF(x>1),
// GOTO10, LOAD#2).
template <typename Next>
std::function<bool(const TMacroStatement&)> Glued(const char* keyword, Next isNext) {
  return [keyword, isNext](const TMacroStatement& s) {
    const size_t n = std::char_traits<char>::length(keyword);
    return s.First.compare(0, n, keyword) == 0 && (s.First.size() == n || isNext(s.First[n]));
  };
}

// True when the statement is "name = ...": a variable (or an element of an
// array) is given a value, whatever the name; a variable called SOLVE or
// T_RUN is assigned like any other.
bool IsAssignmentOfLeadingName(const std::string& s) {
  size_t i = 0;
  // The name as the equations read it (an accented letter, "%", "#" ...).
  while (i < s.size() && IsNameChar(s[i])) ++i;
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

// The commands in the order they are tried: the first that recognises the
// statement takes it. Each row also describes its command for the manual's
// page on the macro language, which is written from this table.
const std::vector<TMacroCommand>& MacroCommandTable() {
  using S = const TMacroStatement&;
  static const std::vector<TMacroCommand> table = {
      // ---- Documents and files
      {"Documents and files", "OPEN", "OPEN file",
       "Opens a document or an equations text (a relative name is looked up in the macro's folder, "
       "then along the search folders) and checks its equations; an error the check meets is said by the "
       "calculation that fails on it, once. OPEN does not ask for its file: a file ? is refused.",
       "Opening file", "the file's reading errors",
       Word({"OPEN"}), [](S s, bool log) { return MacroOpen(s.Text, log); }},
      {"Calculations", "UNITS", "UNITS word ...",
       "Sets the unit system from its words: C, K, F, R, KPA, BAR, PA, MPA, PSIA, ATM, MASS, MOLAR, DEG, RAD, "
       "J, KJ. Other words are passed over.",
       "Setting the Unit Sytem to words", "",
       Word({"UNITS"}), [](S s, bool log) { return MacroUnits(s.Text, log); }},
      {"Documents and files", "QUIT", "QUIT", "Ends the run and the program.", "Quitting", "",
       Word({"QUIT"}), [](S s, bool log) { return MacroQuit(s.Text, log); }},
      {"Calculations", "SOLVETABLE", "SOLVETABLE 'tab' [RUNS=]first..last",
       "Solves the runs first to last of the parametric table tab (all its runs without a range); a "
       "bound may be a variable's name.",
       "Solving Table 'tab'  Runs first..last", "360 (no parametric table); the errors of the runs",
       Stem("SOLVETABLE"),
       [](S s, bool log) { return MacroSolveTable(s.Upper, log); }},
      {"Calculations", "SOLVE", "SOLVE", "Solves the equations, as Calculate > Solve does.", "Solving file",
       "the errors of the solve",
       Word({"SOLVE"}), [](S s, bool log) { return MacroSolve(s.Text, log); }},
      {"Documents and files", "SAVESOL", "SAVESOL file [/A]",
       "Writes the Solution window as text into file (/A appends). A file written ? is asked for with a save "
       "dialog; Cancel, or a run where nobody can answer (kovsolve), writes nothing and is no error. Without a "
       "solution (no SOLVE yet, or one that failed) nothing is written and the run stops saying so.",
       "Saving Solution Window to file file",
       "the file's writing errors; no solution",
       Stem("SAVESOL"), [](S s, bool log) { return MacroSaveSol(s.Text, log); }},
      {"Tables", "SAVETABLE", "SAVETABLE 'tab' file [/A]",
       "Writes the parametric table tab into file as text (/A appends). A file written ? is asked for, as "
       "for SAVESOL.",
       "Saving Parametric Table to file file",
       "359 (no parametric table: the command is not recognised); the file's writing errors",
       Stem("SAVETABLE"),
       [](S s, bool log) { return MacroSaveTable(s.Text, log); }},
      {"Tables", "SAVELOOK", "SAVELOOK 'tab' file [/A] [/T] [/E] [/N]",
       "Writes the lookup table tab into file, of the kind its extension names. A file written ? is asked "
       "for, as for SAVESOL.",
       "Saving Lookup Table to file file", "the file's writing errors",
       Stem("SAVELOOK"), [](S s, bool log) { return MacroSaveLook(s.Text, log); }},
      {"Tables", "SAVEARR", "SAVEARR file [/A] [/T] [/E] [/N]",
       "Writes the Arrays table into file. A file written ? is asked for, as for SAVESOL.",
       "Saving Arrays Table to file file", "the file's writing errors",
       Stem("SAVEARR"), [](S s, bool log) { return MacroSaveArr(s.Text, log); }},
      {"Documents and files", "IMPORT", "IMPORT source variable ...",
       "Reads values of variables, with the arguments of the $IMPORT directive. It does not ask for its "
       "file: a source ? is refused with a message saying so (only OPENLOOK, SAVESOL, SAVETABLE, SAVELOOK and "
       "SAVEARR ask).",
       "", "the directive's errors",
       Word({"IMPORT", "$IMPORT"}),
       [](S s, bool) { return MacroImportExport(s.Text, true); }},
      {"Documents and files", "EXPORT", "EXPORT target variable ...",
       "Writes values of variables, with the arguments of the $EXPORT directive.", "", "the directive's errors",
       Word({"EXPORT", "$EXPORT"}),
       [](S s, bool) { return MacroImportExport(s.Text, false); }},
      {"Tables", "NEWTABLE", "NEWTABLE 'name' [RUNS=]n variable ...",
       "Makes a parametric table of n runs with a column for each variable.",
       "Creating Parametric Table 'name' with n rows and variables ...", "358 (a statement it cannot read)",
       Word({"NEWTABLE"}), [](S s, bool log) { return MacroNewTable(s.Text, log); }},
      {"Tables", "ALTERVAL", "ALTERVAL 'tab' variable [ROWS=]a..b FIRST=x LAST=y | INC=d | MULT=f | CLEAR",
       "Fills rows a to b of a column of the parametric table: from FIRST to LAST in equal steps, by a "
       "step INC or a factor MULT, or empties them (CLEAR).",
       "Altering values for variable  options", "360 (no parametric table), 372 (no such column: written to the run log; the run goes on and counts "
       "as failed)",
       Stem("ALTERVAL"),
       [](S s, bool log) { return MacroAlterVal(s.Text, log); }},
      {"Variables, printing and windows", "VARINFO",
       "VARINFO [module/]name [GUESS=v] [LOWER=v] [UPPER=v] [DISPLAY=f] [UNITS='u']",
       "Sets the guess, limits, display format and units of a variable.", "Setting VarInfo for name: options",
       "362, 363 (a value or word it cannot read)",
       Word({"VARINFO"}), [](S s, bool log) { return MacroVarInfo(s.Text, log); }},
      {"Variables, printing and windows", "DEFVARINFO",
       "DEFVARINFO letter [GUESS=v] [LOWER=v] [UPPER=v] [DISPLAY=f] [UNITS='u']",
       "Sets the defaults of the variables whose names begin with letter.",
       "Setting Default VarInfo for letter  options", "364, 365 (a value or word it cannot read)",
       Word({"DEFVARINFO"}),
       [](S s, bool log) { return MacroDefVarInfo(s.Text, log); }},
      {"Documents and files", "LOADLIB", "LOADLIB file",
       "Loads a library of the user's routines; a compiled library only when the user agrees (never in a "
       "batch run).",
       "Loading library file file", "366, 1067 (not loaded or refused)",
       Stem("LOADLIB"), [](S s, bool log) { return MacroLoadLib(s.Text, log); }},
      {"Variables, printing and windows", "PRINT", "PRINT item ... (DIAG, EQU, FOR, SOL, RES, PARn, LOOKn, ARR, PLOTd)",
       "Prints the windows named, in one print job (in a batch run, into the PDF the run names). A table's "
       "or plot's number is written right after its word, without a blank (PAR2, LOOK1, PLOT3; a plot 1 to "
       "9): an item that names no table or plot there prints nothing. A PRINT that prints no window at all "
       "makes no output (no page of only its header) and says so in the run log.",
       "Printing items", "367 (an item that is not there)",
       Word({"PRINT"}), [](S s, bool log) { return MacroPrint(s.Upper, log); }},
      {"Documents and files", "SAVE", "SAVE file", "Saves the document. The file is a quoted name, or else the rest of the statement, as OPEN "
       "takes it: a name with a blank is taken whole. SAVE does not ask for its file: a file ? is refused.", "Saving file", "the file's writing errors",
       Word({"SAVE"}), [](S s, bool log) { return MacroSave(s.Text, log); }},
      {"Documents and files", "MERGE", "MERGE file [/position]",
       "Inserts a document's equations at the character position, or after the last line.",
       "Merging file  /position", "the file's reading errors",
       Word({"MERGE"}), [](S s, bool log) { return MacroMerge(s.Text, log); }},
      {"Tables", "PASTE", "PASTE PARAMETRIC|LOOKUP ['tab'] [Rn] [Cn]",
       "Pastes the clipboard's text into a table from row n, column n.", "", "",
       Word({"PASTE"}), [](S s, bool) { return MacroPaste(s.Upper); }},
      {"Documents and files", "NEW", "NEW", "Starts a new, empty document.", "NEW", "",
       [](S s) { return s.Upper == "NEW"; }, [](S s, bool log) { return MacroNew(s.Upper, log); }},
      {"Calculations", "UPDATEGUESS", "UPDATEGUESS", "Makes the present values the guesses.",
       "Updating guess values", "",
       Stem("UPDATEGUESS"),
       [](S s, bool log) { return MacroUpdateGuess(s.Upper, log); }},
      {"Calculations", "RESETGUESS", "RESETGUESS", "Sets every guess back to its default.",
       "Reseting guess values", "",
       Stem("RESETGUESS"),
       [](S s, bool log) { return MacroResetGuess(s.Upper, log); }},
      {"Variables, printing and windows", "PRINTSETUP",
       "PRINTSETUP [PRINTER='name'] [ORIENTATION=PORTRAIT|LANDSCAPE] [COPIES=n]", "Sets the printer's settings.",
       "", "",
       Word({"PRINTSETUP"}), [](S s, bool) { return MacroPrintSetup(s.Text); }},
      {"Calculations", "STOPCRIT", "STOPCRIT [IT=n] [TIME=s] [RES=x] [VAR=x]",
       "Sets the solver's stop criteria: iterations, seconds, relative residual, change of the variables.", "",
       "",
       Word({"STOPCRIT"}), [](S s, bool) { return MacroStopCrit(s.Upper); }},
      {"Tables", "NEWLOOK", "NEWLOOK 'name' ROWS=n COLS=m", "Makes a lookup table of n rows and m columns.",
       "New Lookup Table 'name' with n rows and m columns.", "1066 (a size out of range: 1 to 99999 rows, 1 to 32767 columns)",
       Stem("NEWLOOK"), [](S s, bool log) { return MacroNewLook(s.Upper, log); }},
      {"Tables", "DELETELOOK", "DELETELOOK 'name' | n", "Removes a lookup table.", "DELETELOOKUP name", "",
       Stem("DELETELOOK"),
       [](S s, bool log) { return MacroDeleteLook(s.Upper, log); }},
      {"Tables", "OPENLOOK", "OPENLOOK file [/FORMAT fmt] | OPENLOOK ? [F$]",
       "Reads a lookup file into a lookup table. With ? the \"Open Lookup File\" dialog asks for the file, "
       "and the string variable F$ (when given) receives its name; Cancel, or a run where nobody can answer "
       "(kovsolve), leaves the name ?, which no file has.",
       "Opening Lookup File file", "354 (no such file); the file's reading errors",
       Stem("OPENLOOK"), [](S s, bool log) { return MacroOpenLook(s.Text, log); }},
      // ---- Plots
      {"Plots", "NEWPLOT",
       "NEWPLOT [TABLE=t] X=x Y=y [a..b] [LINE=n] [SYMBOL=n] [SYMBOLSIZE=n] [COLOR=c] [LEGEND]",
       "Makes an X-Y plot of two columns of a table (TABLE=PAR1, LOOK1, ARR ...), rows a to b. NEWXYPLOT "
       "is the same command.",
       "NEWXYPlot options",
       "372 (a column that is not there), 373 (a table that is not there), an X= or Y= left out",
       Word({"NEWPLOT", "NEWXYPLOT"}),
       [](S s, bool log) { return MacroNewPlot(s.Upper, log); }},
      {"Plots", "OVERLAYPLOT", "OVERLAYPLOT p [the options of NEWPLOT] [RIGHT]",
       "Adds a curve to plot p (0: the plot shown); RIGHT puts it on the right-hand axis.",
       "OVERLAYXYPlot n options",
       "372, 373 (a column or table that is not there), a plot that is not there, an X= or Y= left out",
       Word({"OVERLAYPLOT"}), [](S s, bool log) { return MacroNewPlot(s.Upper, log); }},
      {"Plots", "NEWCONTOURPLOT",
       "NEWCONTOURPLOT [TABLE=t] X=x Y=y Z=z [TYPE=ISOMETRIC|COLORBANDS|GRADIENT] [LEGEND=YES|NO] [RESOLUTION=n]",
       "Makes an X-Y-Z plot of three columns: lines, colour bands, a gradient or a 3-D plot (TYPE= with nothing "
       "after it); without TYPE the type last chosen, at first isometric lines.",
       "NEWCONTOURPLOT options",
       "372, 373 (a column or table that is not there), 695 (no X or no Y column), 433, 425, 1211, 436 (too "
       "few points, no values, one value in every row, too many levels)",
       Word({"NEWCONTOURPLOT"}),
       [](S s, bool log) { return MacroNewContourPlot(s.Upper, log); }},
      {"Plots", "PROPPLOT", "PROPPLOT substance type n x1 ... xn m y1 ... ym [P pressure] [MOLLIER] [DOQLINES]",
       "Makes a property plot (TS, PH, PV, TV, HS, PSYCHROMETRIC ...) with lines of constant properties.",
       "PROPPLOT options", "1230 to 1233 (an incomplete or unknown plot)",
       Word({"PROPPLOT"}), [](S s, bool log) { return MacroPropPlot(s.Upper, log); }},
      {"Plots", "DELETEPLOT", "DELETEPLOT [p]", "Deletes plot p (none or 0: the plot shown).", "", "",
       Word({"DELETEPLOT"}),
       [](S s, bool log) { return MacroDeletePlot(s.Upper, log); }},
      {"Plots", "SAVEPLOT", "SAVEPLOT [p] file",
       "Writes plot p as a picture of the kind the file's extension names (PNG, JPG, BMP, TIFF, SVG, PDF ...).",
       "Saving plot p to file file", "1150, 1151 (not written, unknown kind)",
       Word({"SAVEPLOT"}), [](S s, bool log) { return MacroSavePlot(s.Text, log); }},
      {"Plots", "MODIFYAX",
       "MODIFYAX X|Y|Y2 [PLOT=p] [AUTOSCALE] [MIN=v] [MAX=v] [INT=v] [GRIDS=ON|OFF] [LINEAR|LOG] ...",
       "Changes the settings of one axis of plot p.", "the statement", "1190, 1191 (a refused entry, no curve)",
       Stem("MODIFYAX"),
       [](S s, bool log) { return MacroModifyAxis(s.Upper, log); }},
      {"Plots", "MODIFYPLOT", "MODIFYPLOT [p] [WIDTH w unit] [HEIGHT h unit] [GRIDCOLOR c]",
       "Changes the size and the grid colour of plot p.", "the statement", "",
       Word({"MODIFYPLOT"}), [](S s, bool log) { return MacroModifyPlot(s.Upper, log); }},
      {"Tables", "PARAMETRIC[", "PARAMETRIC['tab', row, column] = value  (also LOOKUP[...])",
       "Sets one cell of a parametric or lookup table.", "the cell set", "",
       [](S s) { return StartsWith(s.First, "PARAMETRIC[") || StartsWith(s.First, "LOOKUP["); },
       [](S s, bool log) { return MacroSetCell(s.Upper, log, s.Text); }},
      {"Variables, printing and windows", "COPY",
       "COPY EQUATIONS [range] | SOLUTION | PARAMETRICTABLE 'tab' [Rn Cn [Rn Cn]] | LOOKUPTABLE 'tab' | "
       "ARRAYSTABLE | INTEGRALTABLE | PLOT n",
       "Copies a window's contents to the clipboard.", "", "",
       Word({"COPY"}), [](S s, bool) { return MacroCopy(s.Text); }},
      {"Variables, printing and windows", "SHOW",
       "SHOW EQUATION|FORMAT|SOLUTION [KEY]|RESID|PARAM ['tab']|LOOK ['tab']|ARRAY|INTEG|DIAG|PLOT ['tab']",
       "Brings a window to the front.", "the statement", "",
       Word({"SHOW"}), [](S s, bool log) { return MacroShow(s.Upper, log); }},
      {"Variables, printing and windows", "WORD",
       "WORD.FILENEW | WORD.FILEOPEN('file') | WORD.PASTE | WORD.PASTESPECIAL(RTF|TEXT|PICTURE|BITMAP|DEVICE|"
       "ENHANCED) | WORD.INSERT('text') | WORD.FILESAVEAS('file') | WORD.SHOW | WORD.HIDE | WORD.QUIT",
       "Drives a word processor through its automation interface. Every statement that begins with WORD is "
       "one of these commands. None can be started on Linux: WORD.FILENEW and WORD.FILEOPEN stop the run; "
       "the other commands, and a WORD statement that names none of them, are reported (in the run log of a "
       "macro file, which goes on; in the Macro window, which stops there).",
       "", "100 (WORD object was not created.)",
       [](S s) { return StartsWith(s.Upper, "WORD"); }, [](S s, bool log) { return MacroWord(s.Text, log); }},
      {"Calculations", "MINIMIZE", "MINIMIZE objective variable ...  (also MAXIMIZE)",
       "Finds the minimum (MAXIMIZE: the maximum) of objective by varying the independent variables within "
       "their limits, with the method, call limit and tolerance last set (factory settings: the quadratic "
       "approximations method for one variable and variable metric for several, at most 400 calls, tolerance "
       "1E-4 of each variable's range between its limits). A run that stops because its steps became smaller "
       "than the tolerance while the objective still improved ends with warning 1004.",
       "the statement", "652 (no such variable), 385, 386 (degrees of freedom), 1000 to 1003, 1005 (the call limit reached), 1006 (the simplex went past the call limit), 1064",
       Word({"MINIMIZE", "MAXIMIZE"}),
       [](S s, bool log) { return MacroMinMax(s.Text, log); }},
      {"Calculations", "UNCERTAINTY", "UNCERTAINTY calculated ... measured A|Rvalue ...",
       "Propagates the uncertainties of the measured variables to the calculated ones. Each measured variable "
       "is followed by its uncertainty: A (or no letter) an absolute value in the variable's units, R a "
       "fraction of its value (R0.01 is 1 %).",
       "the statement", "652, 676, 677, 1033, 1035",
       Word({"UNCERTAINTY"}), [](S s, bool log) { return MacroUncertainty(s.Text, log); }},
      {"Calculations", "CHECK", "CHECK", "Checks the equations without solving them.", "",
       "the errors of the compile",
       Word({"CHECK"}), [](S s, bool) { return MacroCheck(s.Text); }},
      {"Documents and files", "RUN", "RUN file",
       "Opens a document or starts a program, and waits until it ends; in the window the user is asked "
       "first. A name that cannot be started ends the run.",
       "", "374 (not found), 635 (cannot be started), 1444 (the user said No)",
       Word({"RUN"}), [](S s, bool) { return MacroRun(s.Text); }},
      // ---- Control flow
      {"Control flow and assignments", "REPEAT", "REPEAT ... UNTIL condition",
       "Runs the statements up to UNTIL again and again until the condition (one comparison: <, >, <=, >=, =, "
       "<>) holds.",
       "", "80 (REPEAT without UNTIL), 3 (a condition without comparison)",
       Word({"REPEAT"}), [](S s, bool) { return MacroRepeat(s.Text); }},
      {"Control flow and assignments", "PAUSE", "PAUSE seconds", "Waits; Esc stops the run.", "",
       "623 (no number of seconds)",
       Word({"PAUSE"}), [](S s, bool) { return MacroPause(s.Text); }},
      {"Documents and files", "DELETE", "DELETE file", "Deletes a file.",
       "Deleted file file, or Unable to delete file file", "",
       Word({"DELETE"}), [](S s, bool log) { return MacroDelete(s.Text, log); }},
      {"Control flow and assignments", "=", "variable = expression",
       "Sets a variable of the main program to the value of an expression of variables already set, "
       "functions and constants.",
       "", "678 (a variable that has no value yet)",
       [](S s) { return IsAssignmentOfLeadingName(s.Text); }, [](S s, bool) { return MacroAssign(s.Text); }},
      {"Control flow and assignments", "CALL", "CALL procedure(inputs: outputs)",
       "Calls a procedure of the equations and sets its outputs.", "", "678",
       Word({"CALL"}), [](S s, bool) { return MacroAssign(s.Text); }},
      {"Control flow and assignments", "IF", "IF condition THEN statement [ELSE statement]",
       "Runs one statement or the other.", "", "91 (no THEN), 3 (a condition without comparison)",
       Glued("IF", [](char c) { return c == '('; }), [](S s, bool) { return MacroIf(s.Text); }},
      {"Control flow and assignments", "GOTO", "GOTO label",
       "Goes on at the line that begins with the label (a number and a colon: 10: SOLVE).", "",
       "341 (no such label)",
       [](S s) { return Glued("GOTO", [](char c) { return c >= '0' && c <= '9'; })(s) || s.First == "GO"; }, [](S s, bool) { return MacroGoto(s.Text); }},
      {"Control flow and assignments", "BEEP", "BEEP", "Sounds a beep.", "", "",
       Word({"BEEP"}), [](S s, bool) { return MacroBeep(s.Text); }},
      {"Documents and files", "LOAD", "LOAD #n", "Opens packaged problem n of a distributable program.", "", "",
       Glued("LOAD", [](char c) { return c == '#'; }), [](S s, bool) { return MacroLoad(s.Text); }},
  };
  return table;
}

namespace {

// Batch work has no warnings window: the warnings a statement raised (its
// calculation's, or its own) go into the run log as "Warning: text" lines
// right after it, as kovsolve prints those of a document. A warning the
// statement has logged already is not repeated.
void LogStatementWarnings(size_t logStart, uint32_t restarts, size_t warningsBefore) {
  if (!Run.BatchMode || !Warnings.WarningsPending) return;
  const std::vector<std::string>& lines = Warnings.WarningLines;
  const size_t from = Warnings.Restarts != restarts ? 0 : std::min(warningsBefore, lines.size());
  for (size_t i = from; i < lines.size(); ++i) {
    if (lines[i] == " " || lines[i].empty()) continue;
    const std::string logged = "Warning: " + lines[i];
    const auto& log = Macro.LogLines;
    if (std::find(log.begin() + static_cast<std::ptrdiff_t>(std::min(logStart, log.size())), log.end(),
                  logged) != log.end())
      continue;
    MacroLog(logged);
  }
}

}  // namespace

void ExecuteMacroStatement(const std::string& statementIn, bool& matched, bool log) {
  const size_t logStart = Macro.LogLines.size();
  const uint32_t warningRestarts = Warnings.Restarts;
  const size_t warningsBefore = Warnings.WarningLines.size();
  const TMacroCommand* ran = nullptr;
  matched = false;
  TMacroStatement s;
  // The statement is taken whole, however long: a cut would silently run
  // another statement than the one written.
  s.Text = TrimLeftText(statementIn);
  s.Upper = UpperCase1252(s.Text);
  s.First = FirstWordUpper(s.Text);
  // "name = ..." gives a variable a value whatever the name (a variable
  // called SOLVE or T_RUN too); a table cell is set by its own command.
  const bool cell = StartsWith(s.First, "PARAMETRIC[") || StartsWith(s.First, "LOOKUP[");
  if (!cell && IsAssignmentOfLeadingName(s.Text)) {
    matched = MacroAssign(s.Text);
  } else {
    for (const TMacroCommand& c : MacroCommandTable()) {
      if (!c.Recognises(s)) continue;
      matched = c.Run(s, log);
      if (matched) {
        ran = &c;
        break;
      }
      if (cell) break;
    }
    // A cell line that names no cell is said so, not made a variable.
    if (!matched && !cell && Contains(s.Text, "=")) matched = MacroAssign(s.Text);
  }
  if (!matched && !s.Text.empty()) {
    Run.ErrorCode = msgUnrecognizedCommand;
    SetLiteralMessageParam(1, s.Text.substr(0, 120));
    ReportMacroError(MessageText(msgUnrecognizedCommand));
  }
  // A document the statement brought in is checked, not calculated: what
  // that check met is said by the calculation that follows, if it meets it.
  const bool bringsDocument =
      ran && (std::strcmp(ran->Name, "OPEN") == 0 || std::strcmp(ran->Name, "NEW") == 0 ||
              std::strcmp(ran->Name, "MERGE") == 0 || std::strcmp(ran->Name, "LOAD") == 0);
  if (!bringsDocument) LogStatementWarnings(logStart, warningRestarts, warningsBefore);
  if (Run.ErrorCode > 0) ThrottledBeep();
}

// ---- Runs ---------------------------------------------------------------------------------

namespace {

// The lines of the macro window, whoever asks for them (its Play button, an
// outside PLAY): the run log in the current folder. While they run, nothing
// is recorded into the window, and the run counts as a macro-window run.
void RunMacroWindowLines(const std::string& name) {
  // The macro's folder is current while it runs, and only then.
  const TCurrentFolderKept kept;
  bool ran = false;
  GuardedRun([&] {
    ran = true;
    StartRun(name, std::string());
    const TFlagScope playing(Run.MacroPlaying, true);
    const TFlagScope recording(Commands.Frame.MacroRecording, false);
    if (Run.ErrorCode == 0) {
      std::vector<std::string> lines;
      if (MacroWindowHooks().MacroWindowLines && MacroWindowHooks().MacroWindowLines(lines)) {
        Macro.Lines = std::move(lines);
        RunLoadedLines();
      } else {
        Run.ErrorCode = msgNoMacroWindow;
      }
    }
    EndRun();
  });
  // The window shows where the run stopped (a refused second run has no
  // line of its own to show). The run's flags are back, the log is closed.
  if (ran && Macro.ErrorNumber > 0 && MacroWindowHooks().ShowRunFailure)
    MacroWindowHooks().ShowRunFailure();
}

}  // namespace

void RunMacro(const std::string& name) {
  if (IsMacroWindowName(name)) return RunMacroWindowLines(name);
  // The macro's folder is current while it runs, and only then.
  const TCurrentFolderKept kept;
  GuardedRun([&] {
    namespace fs = std::filesystem;
    const fs::path path(name);
    const std::string folder = path.has_parent_path() ? path.parent_path().string() : std::string();
    StartRun(name, folder);
    Run.MacroPlaying = false;
    Macro.FileName = name;
    if (Run.ErrorCode == 0) {
      const std::string file = folder.empty() ? name : path.filename().string();
      std::ifstream in;
      // A pipe, a device or a kernel file (/proc) would hold the program.
      if (NonRegularFileKind(file).empty()) in.open(file, std::ios::binary);
      if (!in.is_open() || !in) {
        SetMessageParam(1, "File " + NotedFileName(name));
        Run.ErrorCode = msgNotFound;
      } else {
        std::stringstream bytes;
        bytes << in.rdbuf();
        std::u32string lost;
        Macro.Lines = SplitTextLines(Utf8ToText(bytes.str(), lost));
        // A character a macro cannot hold is read as "?": a string or a file
        // name that held it is another one now, so the run says so first, as
        // the macro window does when it opens such a file.
        if (!lost.empty())
          MacroLogNaming("Warning: Some characters of ", name,
                         " (" + CodePointList(lost) +
                             ") cannot be kept: a macro holds only Western European (Windows-1252) characters.  "
                             "Each of them is read as \"?\".");
        RunLoadedLines();
      }
    }
    EndRun();
  });
  // A file run writes its error into the run log; at the window the person
  // also sees it (once: a message shown on the way is not shown again), as
  // in every mode a macro may be run in there. A Cancel of the user's own
  // needs no word.
  if (Macro.ErrorNumber > 0 && UI().CanAskUser() && LastShownMessage() != Macro.ErrorText &&
      !(Macro.KeptUsersWork && Macro.ErrorNumber == msgCancelledByUser))
    DisplayMessage(Macro.ErrorText, 0, true);
}

void RunMacroLines(const std::vector<std::string>& lines, const std::string& macroName,
                   const std::string& logFolder) {
  const TCurrentFolderKept kept;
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
  MacroHooks().QuitRequested = [] { return Macro.QuitRequested; };
}

}  // namespace kov
