#include "app/OutsideControl.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/BatchSolve.h"  // BatchValueText
#include "app/CommandState.h"
#include "app/DocumentCommands.h"
#include "app/MacroHooks.h"
#include "app/SolveCommand.h"
#include "app/Workspace.h"
#include "core/QuotedParam.h"
#include "core/EquationEditor.h"
#include "core/FileReplace.h"
#include "core/Globals.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/Problems.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/TextUtil.h"
#include "core/VarNames.h"
#include "core/WorkspaceState.h"
#include "core/StateRegistry.h"
#include "core/NotedFileNames.h"

namespace kov {

namespace {

// The file-not-found failure of a command (message 374 with the name).
void SetFileNotFound(const std::string& name) {
  Run.ErrorCode = msgFileNotFound;
  Run.MessageParams[1] = NotedFileName(name).substr(0, 120);
}

// The Solve or Check command, its outcome as the error code of the command.
void SolveOrCheck(bool checkOnly) { OutsideSolveOutcome(RunSolveCommand(checkOnly), checkOnly); }

// Without the macro language (a program built without it) a line still
// knows SOLVE and CHECK.
void DefaultExecuteMacroLine(const std::string& line) {
  // A line in brackets is not echoed to the run log.
  if (MacroHooks().ExecuteMacroLine) return MacroHooks().ExecuteMacroLine(line, false);
  std::string rest = line;
  while (Run.ErrorCode <= 0) {
    const size_t semi = rest.find(';');
    const std::string statement = UpperAscii(TrimText(rest.substr(0, semi)));
    if (statement == "SOLVE") {
      SolveOrCheck(false);
    } else if (statement == "CHECK") {
      SolveOrCheck(true);
    } else if (!statement.empty()) {
      Run.ErrorCode = msgUnrecognizedCommand;
      SetLiteralMessageParam(1, statement.substr(0, 120));
    }
    if (semi == std::string::npos) break;
    rest = rest.substr(semi + 1);
  }
}

void DefaultRunMacroFile(const std::string& file) {
  if (MacroHooks().RunMacro) return MacroHooks().RunMacro(file);
  if (file == MacroWindowName) {
    Run.ErrorCode = msgNoMacroWindow;
    return;
  }
  std::string bytes;
  if (!ReadWholeFile(file, bytes)) {
    SetFileNotFound(file);
    return;
  }
  const std::string text = Utf8ToText(bytes);
  std::istringstream lines(text);
  std::string line;
  while (Run.ErrorCode <= 0 && std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    DefaultExecuteMacroLine(line);
  }
}

void DefaultOpenDocument(const std::string& path) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) {
    SetFileNotFound(path);
    return;
  }
  ResetWorkspace();
  EquationEditor().SetText(Utf8ToText(bytes));
  Workspace.Document.FileName = path;
  NoteDocumentFolder(path);
  Workspace.DocumentSaved = true;
}

TSolveResult DefaultSolve() {
  // A plain solve, whatever a macro's MINIMIZE before it ran.
  Run.MinMaxRunning = false;
  return RunSolveCommand(false);
}

TSolutionSaver InstalledSolutionSaver = nullptr;
TStatePartRegistration solutionSaverPart{StateHookSet("DocumentHooks", "", slApp, 0, InstalledSolutionSaver)};

void DefaultSaveSolution(const std::string& path) {
  if (InstalledSolutionSaver) {
    // A batch run writes every variable, hidden ones too, into a new file.
    int io = 0;
    if (!InstalledSolutionSaver(path, false, io)) {
      std::string message;
      Run.ErrorCode = WriteFailureMessage(path.substr(0, 120), io, message);
    }
    return;
  }
  std::string text;
  if (TProblemRec* m = Workspace.MainProblem; m && Workspace.SolutionAvailable) {
    for (int i = 1; i <= m->Model.DisplayCount; ++i) {
      const TVariableRec* r = m->Var(m->Model.DisplayList[i]);
      if (!r || r->DisplayStyle == 0) continue;
      const std::string name = ModuleVarDisplayName(r->Name);
      if (r->IsString)
        text += name + "='" + GetStringConstant(static_cast<int>(r->Value)) + "'\n";
      else
        text += name + "=" + BatchValueText(r->Value) + "\n";
    }
  }
  int io = 0;
  if (!WriteFileReplacing(path, TextToUtf8(text), io)) {
    std::string message;
    Run.ErrorCode = WriteFailureMessage(path.substr(0, 120), io, message);
  }
}

std::string DefaultLocateFile(const std::string& name) {
  if (name.empty()) return {};
  namespace fs = std::filesystem;
  std::error_code ec;
  // The name is the file system's, as the other program sent it (UTF-8).
  if (fs::is_regular_file(name, ec)) return fs::absolute(name, ec).string();
  if (fs::path(name).has_parent_path()) return {};
  for (const std::string& dir : Program.SearchDirectories) {
    fs::path p = fs::path(dir) / name;
    if (fs::is_regular_file(p, ec)) return p.string();
  }
  return {};
}

}  // namespace

void SetSolutionSaver(TSolutionSaver saver) { InstalledSolutionSaver = saver; }
TSolutionSaver GetSolutionSaver() { return InstalledSolutionSaver; }

TOutsideCommand ParseOutsideCommand(const std::string& text) {
  std::string t = text.substr(0, OutsideCommandMaxLength);
  // A line sent over the socket may end with CR.
  while (!t.empty() && (t.back() == '\r' || t.back() == '\n')) t.pop_back();
  TOutsideCommand c;
  if (!t.empty() && t[0] == '[') {
    c.Kind = TOutsideCommandKind::MacroLine;
    c.Argument = t.size() >= 2 ? t.substr(1, t.size() - 2) : std::string();
    return c;
  }
  const size_t blank = t.find(' ');
  if (blank == std::string::npos) {
    c.Word = TrimText(t);
  } else {
    c.Word = TrimText(t.substr(0, blank));
    c.Argument = TrimLeftText(t.substr(blank + 1));
    if (blank == 0) c.Word.clear();  // a text that begins with a blank
  }
  if (c.Word == "PLAY") c.Kind = TOutsideCommandKind::Play;
  else if (c.Word == "RUN") c.Kind = TOutsideCommandKind::Run;
  else if (c.Word == "SOLVE") c.Kind = TOutsideCommandKind::Solve;
  else if (c.Word == "QUIT") c.Kind = TOutsideCommandKind::Quit;
  else c.Kind = TOutsideCommandKind::Unknown;
  return c;
}

std::string SolutionFileNameFor(const std::string& documentName) {
  const std::string name = TrimText(documentName);
  if (name.size() >= 4 && UpperAscii(name.substr(name.size() - 4)) == ".KOV")
    return name.substr(0, name.size() - 4) + ".TXT";
  return name + ".TXT";
}

void OutsideSolveOutcome(const TSolveResult& r, bool checkOnly) {
  std::string message;
  switch (r.Status) {
    case TSolveStatus::Solved:
    case TSolveStatus::Checked:
      if (r.AfterSolveError > 0) {
        message = r.AfterSolveMessage.empty() ? MessageText(r.AfterSolveError) : r.AfterSolveMessage;
      } else if (!checkOnly && !r.CountsText.empty()) {
        // A Solve says what it solved; a text that defines nothing has no
        // solution to write, and a script must not take it for one.
        message = r.CountsText;
      } else {
        Run.ErrorCode = r.AfterSolveError;  // 0, or a warning
        return;
      }
      break;
    case TSolveStatus::Failed:
      message = r.MessageText.empty() && r.MessageNumber > 0 ? MessageText(r.MessageNumber) : r.MessageText;
      break;
    case TSolveStatus::Cancelled:
      message = MessageText(msgCancelledByUser);
      break;
  }
  Run.ErrorCode = msgTextInErrorText;
  Run.ErrorText = message;
}

TOutsideControlActions DefaultOutsideControlActions() {
  TOutsideControlActions a;
  a.ExecuteMacroLine = DefaultExecuteMacroLine;
  a.RunMacroFile = DefaultRunMacroFile;
  a.OpenDocument = DefaultOpenDocument;
  a.Solve = DefaultSolve;
  a.SaveSolution = DefaultSaveSolution;
  a.Quit = [] {};
  a.DocumentChanged = [] { return !Workspace.DocumentSaved; };
  a.LocateFile = DefaultLocateFile;
  return a;
}

std::string TOutsideReply::Text() const {
  if (!Error) return OutsideStatusDone;
  std::string line = OutsideStatusError;
  if (!Message.empty()) {
    std::string m = Message;
    for (char& ch : m)
      if (ch == '\r' || ch == '\n') ch = ' ';
    line += ": " + m;
  }
  return line;
}

TOutsideControl::TOutsideControl() : TOutsideControl(TOutsideControlActions{}) {}

TOutsideControl::TOutsideControl(TOutsideControlActions actions) : actions_(std::move(actions)) {
  const TOutsideControlActions d = DefaultOutsideControlActions();
  if (!actions_.ExecuteMacroLine) actions_.ExecuteMacroLine = d.ExecuteMacroLine;
  if (!actions_.RunMacroFile) actions_.RunMacroFile = d.RunMacroFile;
  if (!actions_.OpenDocument) actions_.OpenDocument = d.OpenDocument;
  if (!actions_.Solve) actions_.Solve = d.Solve;
  if (!actions_.SaveSolution) actions_.SaveSolution = d.SaveSolution;
  if (!actions_.Quit) actions_.Quit = d.Quit;
  if (!actions_.DocumentChanged) actions_.DocumentChanged = d.DocumentChanged;
  if (!actions_.LocateFile) actions_.LocateFile = d.LocateFile;
}

TOutsideReply TOutsideControl::StatusReply() const {
  TOutsideReply r;
  r.Error = Run.ErrorCode > 0;
  if (!r.Error) return r;
  // Message 100 says that the finished text stands in ErrorText: it is the
  // failure's own message (a Solve's outcome is reported so).
  if (Run.ErrorCode == msgTextInErrorText && !Run.ErrorText.empty()) {
    r.Message = Run.ErrorText;
  } else if (Run.ErrorCode == msgCancelledByUser) {
    r.Message = MessageText(msgCancelledByUser);
  } else if (!LastReportedMessage().empty()) {
    r.Message = LastReportedMessage();
  } else {
    r.Message = MessageText(Run.ErrorCode);
  }
  return r;
}

TOutsideReply TOutsideControl::TooLongReply() {
  TOutsideReply r;
  r.Error = true;
  SetMessageParam(1, std::to_string(OutsideCommandMaxLength));
  r.Message = MessageText(msgOutsideCommandTooLong);
  return r;
}

// Text is what the other program sent, in UTF-8: the names of PLAY and RUN
// are the file system's names as they stand, a macro line is turned into the
// program's text.
TOutsideReply TOutsideControl::Execute(const std::string& text) {
  Run.ErrorCode = 0;
  Run.ErrorText.clear();
  ForgetReportedMessage();
  std::string line = text;
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  // Cut, a file name could name another file, a command another command.
  if (line.size() > OutsideCommandMaxLength) return TooLongReply();
  const TOutsideCommand c = ParseOutsideCommand(line);
  // What another program has done (a macro line or file it played, a
  // document it opened and solved) is no step of the user's recording.
  const TFlagScope recording(Commands.Frame.MacroRecording, false);
  switch (c.Kind) {
    case TOutsideCommandKind::MacroLine: {
      // A macro line is the program's text: a character it cannot hold
      // would turn a name or a string into another one, so the line is
      // refused and says why instead of running as something else.
      // A byte that is not UTF-8 is refused as well: read as Windows-1252 it
      // would name the UTF-8 look-alike of a file, not the file sent.
      const std::u32string lost = FileNameUnkept(c.Argument);
      const std::string line8 = Utf8ToText(c.Argument);
      if (!lost.empty()) {
        // Into the run log and the answer: nobody is at the window to ask.
        TFlagScope batch(Run.BatchMode, true);
        TOutsideReply r;
        r.Error = true;
        r.Message = "The macro line holds characters (" + CodePointList(lost) +
                    ") that a macro cannot hold: the program's texts hold only Western European "
                    "(Windows-1252) characters.  Send PLAY with the name of a macro file instead, "
                    "or rename the file or its folder.";
        DisplayMessage(r.Message, 0, true);
        return r;
      }
      return RunMacroLine(line8);
    }
    case TOutsideCommandKind::Play: return Play(c.Argument);
    case TOutsideCommandKind::Run: return RunDocument(c.Argument);
    case TOutsideCommandKind::Solve: return SolveOpenDocument();
    case TOutsideCommandKind::Quit: return Quit();
    case TOutsideCommandKind::Unknown: break;
  }
  SetLiteralMessageParam(1, Utf8ToText(c.Word).substr(0, 120));
  TOutsideReply r;
  r.Error = true;
  r.Message = MessageText(msgUnrecognizedCommand);
  return r;
}

TOutsideReply TOutsideControl::RunMacroLine(const std::string& line) {
  // Quiet while the line runs, as every outside command is. Left set after
  // it, the user's own work went on under outside control: auto-save never
  // ran again and Solve Table showed no progress window to stop it with.
  TFlagScope outside(Run.DDEControlled, true);
  TFlagScope batch(Run.BatchMode, true);
  // The line is a command of its own: a stop that ended an earlier one does
  // not end it, and the stop that ends it (its error code says so) is not
  // left for the next.
  Run.StopRequested = false;
  actions_.ExecuteMacroLine(line);
  const TOutsideReply reply = StatusReply();
  Run.StopRequested = false;
  return reply;
}

TOutsideReply TOutsideControl::Play(const std::string& file) {
  TFlagScope batch(Run.BatchMode, true);
  // MACROWINDOW (any case) names the macro window's lines, not a file: the
  // macro runner finds them, or says that there is no macro window.
  const bool macroWindow = UpperAscii(TrimText(file)) == MacroWindowName;
  const std::string found = macroWindow ? MacroWindowName : actions_.LocateFile(file);
  if (found.empty()) {
    // The message goes to the run log (batch mode) and into the answer.
    const std::string text = NotedFileName(file) + " was not found";
    DisplayMessage(text, 0, true);
    TOutsideReply r;
    r.Error = true;
    r.Message = text;
    return r;
  }
  if (playActive_) {
    TOutsideReply r;
    r.Error = true;
    // A macro file started by an earlier PLAY is still running.
    r.Message = MessageText(msgMacroCommandRefused);
    return r;
  }
  playActive_ = true;
  actions_.RunMacroFile(found);
  playActive_ = false;
  // A macro file that ended with QUIT ends the program as the command QUIT
  // does: only when the document has no changes that would be lost.
  if (!macroWindow && MacroHooks().QuitRequested && MacroHooks().QuitRequested()) return Quit();
  return StatusReply();
}

TOutsideReply TOutsideControl::RunDocument(const std::string& document) {
  const std::string name = TrimText(document);
  TFlagScope batch(Run.BatchMode, true);
  const std::string found = actions_.LocateFile(name);
  if (found.empty()) {
    SetFileNotFound(name);
    DisplayMessage(MessageText(msgFileNotFound), 0, true);
    return StatusReply();
  }
  if (actions_.DocumentChanged()) {
    RefuseLosingWork("the outside command RUN");
    return StatusReply();
  }
  actions_.OpenDocument(found);
  if (Run.ErrorCode > 0) return StatusReply();
  OutsideSolveOutcome(actions_.Solve(), false);
  if (Run.ErrorCode > 0) return StatusReply();
  const int32_t solveCode = Run.ErrorCode;
  actions_.SaveSolution(SolutionFileNameFor(found));
  if (Run.ErrorCode <= 0) Run.ErrorCode = solveCode;
  return StatusReply();
}

TOutsideReply TOutsideControl::SolveOpenDocument() {
  TFlagScope batch(Run.BatchMode, true);
  Run.DDEControlled = true;
  OutsideSolveOutcome(actions_.Solve(), false);
  Run.DDEControlled = false;
  return StatusReply();
}

TOutsideReply TOutsideControl::Quit() {
  if (actions_.DocumentChanged()) {
    RefuseLosingWork("the outside command QUIT");
    return StatusReply();
  }
  actions_.Quit();
  TOutsideReply r;
  r.QuitRequested = true;
  return r;
}

}  // namespace kov
