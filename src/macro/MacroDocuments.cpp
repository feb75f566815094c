// OPEN, NEW, SAVE, MERGE, LOADLIB, QUIT, DELETE and LOAD, and the reader of the SAVE...
// statements. Relative file names are looked up from the macro's folder
// first, then along the search folders.
#include <algorithm>
#include <filesystem>

#include "app/DocumentCommands.h"
#include "app/DocumentFile.h"
#include "app/UserLibraryFolder.h"
#include "app/WindowReopening.h"
#include "app/Workspace.h"
#include "compiler/Compile.h"
#include "compiler/CompileState.h"
#include "compiler/DataExchange.h"
#include "compiler/EquationRecords.h"
#include "core/QuotedParam.h"
#include "core/FileReplace.h"
#include "core/DocumentWrites.h"
#include "core/EquationEditor.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/RunState.h"
#include "core/Services.h"
#include "core/StateRegistry.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"
#include "core/NotedFileNames.h"
#include "macro/MacroCommands.h"
#include "macro/MacroLoadProgram.h"
#include "macro/MacroRunner.h"
#include "solver/OutsideCalls.h"
#include "solver/SolveState.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "units/PreferencesFile.h"

namespace kov {

namespace fs = std::filesystem;

namespace {

// The file system's name of a file the macro's text names (a macro holds the
// program's text): the one place such a name is taken. A "?" in it stands
// for a character the macro could not hold, so the name is another file's:
// it is refused, the run's error saying why, and "" is returned, so that no
// file is written, read or deleted under a name the macro did not mean.
std::string MacroTextFileName(const std::string& nameIn) {
  const std::string text = StripQuotes(TrimText(nameIn));
  // A lone "?" is the form the commands that ask for a file use; this one
  // asks for none, and no character of a name was lost either.
  if (text == "?") {
    Run.ErrorCode = msgTextInErrorText;
    Run.ErrorText = "The file ? was not used: this command does not ask for its file, name it.  A file name ? "
                    "opens a file dialog only for OPENLOOK, SAVESOL, SAVETABLE, SAVELOOK and SAVEARR.";
    return {};
  }
  if (const std::string hint = QuestionMarkNameHint(text); !hint.empty()) {
    Run.ErrorCode = msgTextInErrorText;
    Run.ErrorText = "The file " + text.substr(0, 120) + " was not used." + hint;
    return {};
  }
  return TextFileName(text);
}

}  // namespace

bool MacroFileNameRefused(const std::string& nameIn) {
  return !QuestionMarkNameHint(StripQuotes(TrimText(nameIn))).empty();
}

std::string LocateMacroFile(const std::string& nameIn) {
  // The name as the macro's text holds it, as the file system knows it.
  const std::string name = MacroTextFileName(nameIn);
  if (name.empty()) return {};
  std::error_code ec;
  const fs::path path(name);
  const fs::path folder = Macro.Folder.empty() ? fs::current_path(ec) : fs::path(Macro.Folder);
  const fs::path here = path.is_absolute() ? path : folder / path;
  if (fs::is_regular_file(here, ec)) return here.lexically_normal().string();
  if (path.is_absolute()) return {};
  // The search folders; the macro's folder stays the current one.
  const fs::path start = fs::current_path(ec);
  std::string found;
  if (LocateFile(name)) found = (fs::current_path(ec) / path.filename()).string();
  fs::current_path(start, ec);
  return found;
}

void CheckMacroEquations() {
  // The window's own Open has checked the equations already; a stop the
  // user asked for while that check ran (a Function evaluated as the text
  // compiles may run long) ends the command here. Checking again would run
  // the same statement once more, and only a second stop would end it.
  if (Run.ErrorCode == msgCancelledByUser && Run.StopRequested) return;
  // The equations are checked as the program checks a document it opens,
  // so that the commands that follow find its variables; a fault of the
  // equations is for SOLVE to report.
  {
    const TFlagScope held(Solving.DocumentCheckErrorsHeld, true);
    CheckOpenedEquations(false);
  }
  // A fault ends the check with a stop request; only the user's own break
  // may end the macro.
  if (Run.ErrorCode == msgCancelledByUser) return;
  Run.StopRequested = false;
  Run.ErrorCode = 0;
}

namespace {

// The path of a file the macro writes, named by the file system's name
// Name: a relative name lies in the macro's folder.
std::string MacroFolderPath(const std::string& name) {
  if (name.empty()) return {};
  const fs::path path(name);
  if (path.is_absolute() || Macro.Folder.empty()) return name;
  return (fs::path(Macro.Folder) / path).lexically_normal().string();
}

}  // namespace

std::string MacroFilePath(const std::string& nameIn) { return MacroFolderPath(MacroTextFileName(nameIn)); }

namespace {

// The person at the window answers for the programs a macro starts, however
// the macro was started there (its Play button, a diagram button, an outside
// PLAY, the start-up macro); a batch run without a window (kovsolve --macro)
// is the user's own start of it.
bool MacroAsksFirst() { return Macro.Running && (UI().CanAskUser() || !Run.BatchMode); }

// A file outside the folder of a running macro is the user's: however the
// macro was started (played at the window, run from the menu, run by
// kovsolve), it is written or deleted only on the user's Yes, and refused
// where nobody can answer.
bool MacroGuardsFiles() { return Macro.Running; }

bool MacroAgreed(int question, const std::string& shown) {
  SetLiteralMessageParam(2, NotedFileName(Macro.Folder));
  if (AskRiskyFileQuestion(FileMessageText(question, 1, shown), 6, true) == mrYes) return true;
  SetLiteralMessageParam(1, NotedFileName(shown));
  Run.ErrorCode = msgMacroActionRefused;
  return false;
}

// The file as it will be touched, with where a link leads when it leads
// elsewhere than the name reads.
std::string ShownTarget(const std::string& path) {
  std::error_code ec;
  const fs::path full = fs::absolute(fs::path(path), ec).lexically_normal();
  const std::string target = ResolvedPath(full.string());
  std::string shown = full.string();
  if (target.empty()) shown += " (it leads through a loop of links)";
  else if (fs::path(target) != full) shown += " (it leads to " + target + ")";
  return shown;
}

bool InMacroFolder(const std::string& path) {
  std::error_code ec;
  const std::string folder = Macro.Folder.empty() ? fs::current_path(ec).string() : Macro.Folder;
  const fs::path full = fs::path(path).is_absolute() ? fs::path(path) : fs::path(folder) / path;
  return PathLiesInFolder(full.lexically_normal().string(), folder);
}

}  // namespace

bool MacroMayStartProgram(const std::string& file) {
  if (!MacroAsksFirst()) return true;
  return MacroAgreed(msgMacroStartQuestion, file);
}

bool MacroMayDeleteFile(const std::string& path) {
  if (!MacroGuardsFiles() || InMacroFolder(path)) return true;
  return MacroAgreed(msgMacroDeleteQuestion, ShownTarget(path));
}

bool MacroMayWriteFile(const std::string& path) {
  // No name (MacroFilePath refused it and said why): nothing is written.
  if (path.empty()) return false;
  if (!MacroGuardsFiles() || InMacroFolder(path)) return true;
  return MacroAgreed(msgMacroWriteQuestion, ShownTarget(path));
}

// Whether replacing the open document would drop changes of the user's:
// changes the run made itself are its own to drop (a line sent by another
// program runs outside any macro run).
static bool UsersChangesAtStake() { return !Macro.Running || Macro.UserChangesAtStake; }

// A document that was found but not read: the reader has shown why (a
// damaged header, a file cut short) and that reason ends the macro; a file
// that went away meanwhile is not found. Nothing is said when the reader
// left an error of its own.
static void DocumentNotRead(const std::string& name) {
  if (Run.ErrorCode > 0) return;
  if (Run.LastOfferedError > 0) {
    const std::string shown = LastReportedMessage();
    Macro.TextErrorNumber = Run.LastOfferedError;
    Run.ErrorText = shown.empty() ? MessageText(Run.LastOfferedError) : shown;
    Run.ErrorCode = msgTextInErrorText;
    return;
  }
  // The file was found (LocateMacroFile): a refusal the reader told the user
  // of stops the macro with that text, not with a missing file.
  const std::string told = LastReportedMessage();
  if (!told.empty()) {
    Macro.TextErrorNumber = 0;
    Run.ErrorText = told;
    Run.ErrorCode = msgTextInErrorText;
    return;
  }
  Run.ErrorCode = msgFileNotFound;
  SetLiteralMessageParam(1, name.substr(0, 120));
}

bool MacroOpen(const std::string& statement, bool log) {
  const std::string name = TrimLeftText(TrimLeftText(statement).substr(4));
  Run.MacroSetVariables.clear();
  Macro.SolvedValues.clear();
  const std::string path = LocateMacroFile(name);
  if (path.empty()) {
    if (MacroFileNameRefused(name)) return true;
    Run.ErrorCode = msgFileNotFound;
    SetLiteralMessageParam(1, name.substr(0, 120));
    return true;
  }
  if (log) MacroLog("Opening " + name);
  Run.ErrorCode = 0;
  Run.LastOfferedError = 0;
  ForgetReportedMessage();
  // In the windowed program the frame opens it, as its own Open does: the
  // document on screen and the one a later Save writes are then this one.
  const bool usersChanges = UsersChangesAtStake();
  // The window's own Open checks the equations as well: that check too
  // leaves their errors to SOLVE.
  TDocumentRead read = TDocumentRead::NotRead;
  {
    const TFlagScope held(Solving.DocumentCheckErrorsHeld, true);
    read = DocumentHooks().OpenDocument ? DocumentHooks().OpenDocument(path, usersChanges)
                                        : ReadDocumentFile(false, path);
  }
  if (read == TDocumentRead::NotRead) {
    Macro.KeptUsersWork = usersChanges && !Workspace.DocumentSaved;
    DocumentNotRead(name);
  } else if (read == TDocumentRead::Incomplete) {
    // Work on a document read in part would not be the user's problem.
    Run.ErrorCode = msgMacroDocumentIncomplete;
    SetLiteralMessageParam(1, name.substr(0, 120));
  } else {
    Workspace.Document.FileName = path;
    NoteDocumentFolder(path);
    Macro.UserChangesAtStake = false;
    CheckMacroEquations();
  }
  return true;
}

bool MacroMerge(const std::string& statement, bool log) {
  std::string rest = TrimLeftText(statement);
  if (UpperCase1252(NextWord(rest)) != "MERGE") return false;
  // The name keeps its letter case: file names are case-sensitive here.
  rest = TrimLeftText(rest);
  const size_t slash = rest.find(" /");
  const std::string name = TrimText(rest.substr(0, slash));
  TEquationEditor& editor = EquationEditor();
  std::string text = editor.Text();
  int64_t position = 0;
  if (slash != std::string::npos) {
    const std::string number = TrimText(rest.substr(slash + 2));
    bool ok = false;
    position = ParseInteger(number, ok);
    if (!ok) {
      Run.ErrorCode = msgMacroNotWholeNumber;
      // A position left out after the slash: the message names the line.
      SetMessageParam(1, (number.empty() ? TrimText(statement) : number).substr(0, 120));
      return true;
    }
  }
  const std::string path = LocateMacroFile(name);
  if (path.empty()) {
    if (MacroFileNameRefused(name)) return true;
    Run.ErrorCode = msgFileNotFound;
    SetLiteralMessageParam(1, name.substr(0, 120));
    return true;
  }
  // A position beyond the text, or none, puts the merged equations after
  // the last line, on a line of their own.
  const int64_t length = static_cast<int64_t>(text.size());
  if (slash == std::string::npos || position > length) {
    text += "\r\n";
    editor.SetText(text);
    position = static_cast<int64_t>(text.size());
  }
  if (position < 0) position = 0;
  editor.SetSelection(static_cast<int>(position), 0);
  if (log) MacroLog("Merging " + name + "  /" + std::to_string(position));
  Run.ErrorCode = 0;
  Run.LastOfferedError = 0;
  ForgetReportedMessage();
  Workspace.SolutionAvailable = false;
  const bool read = ReadDocument(true, path);
  Workspace.DocumentSaved = false;
  Workspace.Compiled = false;
  if (!read) {
    DocumentNotRead(name);
    return true;
  }
  CheckMacroEquations();
  return true;
}

bool MacroNew(const std::string& upper, bool log) {
  if (TrimText(upper) != "NEW") return false;
  if (log) MacroLog("NEW");
  // In the windowed program the frame empties it, as its own New does,
  // after asking about the user's changes as OPEN does.
  Run.ErrorCode = 0;
  if (DocumentHooks().NewDocument) {
    if (!DocumentHooks().NewDocument(UsersChangesAtStake())) {
      if (Run.ErrorCode <= 0) RefuseLosingWork("the command NEW");
      Macro.KeptUsersWork = true;
      return true;
    }
  } else {
    StartEmptyDocument();
  }
  Macro.UserChangesAtStake = false;
  Macro.SolvedValues.clear();
  Workspace.Document.FileName.clear();
  Workspace.Document.Folder.clear();
  Workspace.DocumentSaved = true;
  return true;
}

bool MacroSave(const std::string& statement, bool log) {
  // The name keeps its letter case: file names are case-sensitive here.
  std::string rest = TrimLeftText(statement);
  if (UpperCase1252(NextWord(rest)) != "SAVE") return false;
  // The name as OPEN takes it: a quoted name, or else the whole rest of the
  // statement (a name with a blank in it names that file, never the part
  // before the blank). Words after a quoted name are refused.
  rest = TrimText(rest);
  std::string name;
  if (!rest.empty() && (rest[0] == '\'' || rest[0] == '"')) {
    const size_t close = rest.find(rest[0], 1);
    if (close == std::string::npos || !TrimText(rest.substr(close + 1)).empty()) {
      Run.ErrorCode = msgUnrecognizedCommand;
      SetLiteralMessageParam(1, statement.substr(0, 120));
      return true;
    }
    name = rest.substr(1, close - 1);
  } else {
    name = rest;
  }
  if (name.empty()) {
    Run.ErrorCode = msgUnrecognizedCommand;
    SetLiteralMessageParam(1, statement.substr(0, 120));
    return true;
  }
  if (log) MacroLog("Saving " + name);
  Run.ErrorCode = 0;
  const std::string path = MacroFilePath(name);
  if (!MacroMayWriteFile(path)) return true;
  // The windows' places and stacking as they are now, as the File menu's
  // Save notes them: without them the document reopened with its tables
  // and plots closed.
  if (ReopenHooks().NoteLayout) ReopenHooks().NoteLayout();
  SaveDocument(path, false, false, false);
  // The failure was shown naming the file; the macro stops on it.
  if (WriteFailed() && Run.ErrorCode <= 0) {
    std::string text;
    Run.ErrorCode = WriteFailureMessage(path,
                                        NonRegularWriteTarget(path).empty() ? 0 : IONotRegularFile, text);
  }
  return true;
}

bool MacroLoadLib(const std::string& statement, bool log) {
  std::string rest = TrimLeftText(statement);
  if (UpperCase1252(NextWord(rest)).find("LOADLIB") == std::string::npos) return false;
  const std::string name = StripQuotes(NextWord(rest));
  const std::string path = LocateMacroFile(name);
  if (path.empty()) {
    if (MacroFileNameRefused(name)) return true;
    Run.ErrorCode = msgLibraryNotLoaded;
    SetLiteralMessageParam(1, name.substr(0, 120));
    return true;
  }
  if (log) MacroLog("Loading library file " + name);
  // A compiled library runs its code once loaded. A macro names it, not the
  // user's own choice in the Load Library dialog: the user is asked, and
  // where nobody can answer (batch runs, outside control) it is not loaded.
  if (IsCompiledLibraryName(path) && !IsCompiledLibraryLoaded(path)) {
    const std::string question = "The macro asks to load the compiled library " + path +
                                 ".  Loading it runs its code on this computer.  Load it?";
    if (AskRiskyFileQuestion(question, 6, true) != mrYes) {
      Run.ErrorCode = msgMacroLibraryRefused;
      SetLiteralMessageParam(1, name.substr(0, 120));
      return true;
    }
  }
  Workspace.SolutionAvailable = false;
  Workspace.LoadingLibrary = true;
  Run.ErrorCode = 0;
  const bool loaded = LoadLibraryKeepingDocument(path);
  Workspace.LoadingLibrary = false;
  ClearSolution(1);
  Workspace.Compiled = false;
  if (!loaded && Run.ErrorCode <= 0) {
    Run.ErrorCode = msgLibraryNotLoaded;
    SetLiteralMessageParam(1, name.substr(0, 120));
  }
  return true;
}

bool MacroQuit(const std::string& statement, bool log) {
  if (UpperCase1252(TrimLeftText(statement)).rfind("QUIT", 0) != 0) return false;
  if (log) MacroLog("Quitting");
  // A macro file ends the program; the lines of a macro window do not.
  if (!Run.MacroPlaying) {
    Macro.QuitRequested = true;
    Macro.Stopped = true;
  }
  return true;
}

bool MacroRun(const std::string& statement) {
  // A name with blanks is written in quotes, as every file name of a macro
  // may be: the quotes are not part of the name.
  const std::string command =
      TrimText(StripQuotes(TrimText(statement.size() > 4 ? statement.substr(4) : std::string())));
  // The RUN line is the macro's text. A relative name is the macro's
  // folder's file when it is there, as for every file a macro names (the
  // current folder may have moved while the macro ran); otherwise it is
  // started as named, where the system looks for programs.
  std::string file = TextFileName(command);
  if (!file.empty() && !fs::path(file).is_absolute() && !Macro.Folder.empty()) {
    std::error_code ec;
    const fs::path inFolder = fs::path(Macro.Folder) / fs::path(file);
    if (fs::exists(inFolder, ec)) file = inFolder.lexically_normal().string();
  }
  // The question names the file that will be started.
  if (!MacroMayStartProgram(file)) return true;
  // A program that cannot be started ends the run with the reason, said
  // once, where the run says its error.
  int message = 0;
  if (!StartFileAndWait(file, command, message)) Run.ErrorCode = message;
  return true;
}

bool MacroDelete(const std::string& statement, bool log) {
  std::string name = TrimLeftText(statement);
  if (UpperCase1252(NextWord(name)) != "DELETE") return false;
  // The name keeps its letter case: file names are case-sensitive here.
  name = StringVariableValue(name, false, false);
  const size_t quotes = static_cast<size_t>(std::count(name.begin(), name.end(), '\''));
  name.erase(std::remove(name.begin(), name.end(), '\''), name.end());
  name = TrimText(name);
  if (quotes != 0 && quotes != 2) {
    // A name that does not read as written deletes nothing.
    Run.ErrorCode = msgUnmatchedQuotes;
    SetMessageParam(1, "");
    return true;
  }
  const std::string path = MacroFilePath(name);
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return true;
  if (!MacroMayDeleteFile(path)) return true;
  const bool removed = fs::remove(path, ec);
  if (log) MacroLog((removed ? "Deleted file " : "Unable to delete file ") + name);
  return true;
}

namespace {

std::function<bool(int)>& PackagedProgramOpener() {
  static std::function<bool(int)> opener;
  return opener;
}
TStateRegistration packagedProgramOpenerEntry{StateHooks("PackagedProgramOpener", "macro/MacroLoadProgram.h", slMacro, PackagedProgramOpener())};

}  // namespace

bool MacroLoad(const std::string& statement) {
  const std::string upper = UpperCase1252(TrimLeftText(statement));
  if (upper.rfind("LOAD", 0) != 0) return false;
  const std::string rest = TrimText(upper.substr(4));
  if (rest.empty() || rest[0] != '#') return false;
  bool ok = false;
  const std::string number = rest.substr(1);
  const int programNo = ParseInteger(number, ok);
  if (!ok) {
    ThrottledBeep();
    return true;
  }
  if (Run.DistributableMode && PackagedProgramOpener()) {
    Run.MacroSetVariables.clear();
    Macro.SolvedValues.clear();
    PackagedProgramOpener()(programNo);
    return true;
  }
  // Only a distributable program holds packaged problems.
  DisplayMessage(statement + " will load distributable file " + number +
                     " when running a distributable program.",
                 4, true);
  return true;
}

std::function<bool(int)> SetPackagedProgramOpener(std::function<bool(int)> opener) {
  return std::exchange(PackagedProgramOpener(), std::move(opener));
}

bool OpenPackagedProgramNumber(int programNo) {
  // The opener reads another document: it is called on a copy, which stays
  // alive while the program it installed is replaced.
  const std::function<bool(int)> opener = PackagedProgramOpener();
  return opener && opener(programNo);
}

bool MacroImportExport(const std::string& statement, bool import) {
  const std::string s = TrimLeftText(statement);
  const size_t blank = s.find(' ');
  // The directive's reader takes the program's separators: the macro's ","
  // between names means the same under a decimal comma (its ";").
  const std::string request = MacroExpressionForProgram(
      blank == std::string::npos ? std::string() : TrimLeftText(s.substr(blank + 1)));
  Run.ErrorCode = 0;
  const TCurrentProblemScope inMain(Workspace.MainProblem);
  if (import) ImportData(request, true);
  // The export names its file as the file system knows it already (made
  // from the macro's text where the request was read).
  else ExecuteExports(-1, {request}, [](const std::string& file) { return MacroMayWriteFile(MacroFolderPath(file)); });
  return true;
}

std::string MacroSavePath(const std::string& fileName, const std::string& chosen) {
  return chosen.empty() ? MacroFilePath(fileName) : chosen;
}

bool ParseSaveCommand(const std::string& keyword, const std::string& statement, std::string& fileName,
                      std::string& chosen, bool& a, bool& t, bool& e, bool& n, bool& carry) {
  a = t = e = n = carry = false;
  chosen.clear();
  std::string rest = TrimLeftText(statement);
  const std::string first = UpperCase1252(NextWord(rest));
  if (first.rfind(keyword.substr(0, 30), 0) != 0) return false;
  if (keyword == "SAVETABLE" || keyword == "SAVELOOK") {
    const int32_t kind = keyword == "SAVETABLE" ? tkParametric : tkLookup;
    std::string tab = NextWord(rest);
    RemoveQuotes(tab);
    Run.ErrorCode = 0;
    TTableForm* form = Tables.TableForms[static_cast<size_t>(kind)].get();
    if (!form) return false;
    const int32_t index = form->FindTab(tab);
    if (index >= 0 && index != form->TabIndex) {
      form->TabIndex = index;
      form->TabControl1Change();
    }
  }
  fileName = NextWord(rest);
  const size_t dollar = fileName.find('$');
  if (dollar != std::string::npos && dollar + 1 == fileName.size())
    fileName = StringVariableValue(fileName, false, false);
  fileName = StripQuotes(fileName);
  if (fileName == "?") {
    // The file is asked for; a cancelled dialog leaves no name, so nothing
    // is written. The solution has no table kind: its own caption stands.
    std::string caption = "Solution";
    if (keyword == "SAVETABLE") GetTableKindCaption(tkParametric, caption);
    else if (keyword == "SAVELOOK") GetTableKindCaption(tkLookup, caption);
    else if (keyword == "SAVEARR") GetTableKindCaption(tkArrays, caption);
    // The dialog gives the file system's name; the log and the messages
    // take the program's text of it.
    chosen = Services().ChooseTableFile("Save " + caption);
    if (const size_t slash = chosen.find_last_of('/'); slash != std::string::npos)
      AddSearchDirectory(chosen.substr(0, slash + 1));
    fileName = chosen.empty() ? std::string() : NotedFileName(chosen);
  }
  if (fileName.size() <= 3) return true;
  carry = true;
  const std::string options = UpperCase1252(rest);
  a = options.find("/A") != std::string::npos;
  t = options.find("/T") != std::string::npos;
  e = options.find("/E") != std::string::npos;
  n = options.find("/N") != std::string::npos;
  return true;
}

}  // namespace kov
