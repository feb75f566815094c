#include "compiler/Compile.h"
#include "compiler/LeadingWords.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <set>
#include <string_view>

#include "compiler/Common.h"
#include "core/DataText.h"
#include "compiler/Directives.h"
#include "compiler/Preprocessor.h"
#include "compiler/CompileError.h"
#include "compiler/CompileState.h"
#include "compiler/ComplexForms.h"
#include "compiler/Duplicate.h"
#include "compiler/EquationRecords.h"
#include "compiler/IntegralTable.h"
#include "compiler/LibraryFiles.h"
#include "solver/Integration.h"
#include "compiler/Modules.h"
#include "compiler/Routines.h"
#include "compiler/CompilerHooks.h"
#include "compiler/Statements.h"
#include "compiler/Translate.h"
#include "compiler/VarInfoFile.h"
#include "compiler/VarTable.h"
#include "solver/OutsideCalls.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/Warnings.h"
#include "core/BinaryIO.h"
#include "core/CheckedMath.h"
#include "core/CompileStats.h"
#include "core/DocumentWrites.h"
#include "core/FluidTable.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/Problems.h"
#include "core/Services.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"
#include "solver/Blocking.h"
#include "solver/EquationError.h"
#include "solver/Evaluate.h"
#include "tables/ArraysTable.h"
#include "solver/Newton.h"
#include "solver/SingleEquation.h"
#include "solver/TableFunctions.h"
#include "solver/SolveDriver.h"
#include "solver/SolveState.h"
#include "solver/SpecialFns.h"
#include "solver/Traceback.h"
#include "units/NamedConstants.h"
#include "units/PreferencesFile.h"
#include "units/UnitTables.h"
#include "units/UnitsList.h"
#include "core/EquationEditor.h"
#include "core/NotedFileNames.h"
#include "tables/ParametricColumns.h"
#include "tables/TraceTable.h"

namespace kov {

namespace {

// The values kept per traced variable when $TRACE gives no "/n".
constexpr int32_t DefaultTraceCapacity = 1000;

void TrimLeftInPlace(std::string& s) {
  size_t a = 0;
  while (a < s.size() && (s[a] == ' ' || s[a] == '\t')) ++a;
  if (a > 0) s.erase(0, a);
}

std::string TrimLeft(const std::string& s) {
  std::string t = s;
  TrimLeftInPlace(t);
  return t;
}


// Keeps the segment map of a joined statement in step when its first Cut
// characters are taken away (the remainder after a separator).
void ShiftSegments(int32_t cut) {
  if (Compilation.Reader.Segments.empty()) return;
  std::vector<TStatementSegment> shifted;
  shifted.push_back({0, StatementTextPos(cut)});
  for (const TStatementSegment& s : Compilation.Reader.Segments)
    if (s.Offset > cut) shifted.push_back({s.Offset - cut, s.TextPos});
  Compilation.Reader.Segments = std::move(shifted);
}

void PreprocessStatementAt(std::string& buf, size_t off);

// Makes the remainder after a statement separator the statement being
// compiled: its positions, its segments and its line (already counted).
void TakePending() {
  Compilation.StatementStartPos = Compilation.Reader.PendingStart;
  Compilation.StatementEndPos = Compilation.Reader.PendingEnd;
  Compilation.Reader.Segments = Compilation.Reader.PendingSegments;
  Compilation.StatementFromPending = true;
}

// Up to 15 characters of Buf from Off on in upper case, kept in place: the
// start of every statement is looked at this way, so it makes no string.
struct TUpperStart {
  char Text[15] = {};
  size_t Size = 0;
  std::string_view View() const { return std::string_view(Text, Size); }
};

TUpperStart UpperStart(const std::string& buf, size_t off) {
  TUpperStart start;
  off = std::min(off, buf.size());
  start.Size = std::min<size_t>(buf.size() - off, sizeof start.Text);
  for (size_t k = 0; k < start.Size; ++k) {
    const char c = buf[off + k];
    start.Text[k] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return start;
}

bool StartsWith(const TUpperStart& s, const char* w) { return s.View().starts_with(w); }

// The upper-case start of the statement at Off (blanks skipped).
TUpperStart LeadOf(const std::string& buf, size_t off) {
  while (off < buf.size() && (buf[off] == ' ' || buf[off] == '\t')) ++off;
  // Its longest word, "$ENDDOLAST", is decided within the first 15.
  return UpperStart(buf, off);
}

// Headers of routines, Modules, DUPLICATE and END are compiled by later
// versions; until then they are reported instead of failing as equations.
bool RecogniseLaterStatement(const std::string& text) {
  // The words below are tested at the start only: the first 11 characters
  // decide.
  const TUpperStart start = UpperStart(text, 0);
  const std::string_view u = start.View();
  auto word = [&](const char* w) {
    const size_t n = std::char_traits<char>::length(w);
    return u.compare(0, n, w) == 0 &&
           (u.size() == n || u[n] == ' ' || u[n] == '(' || u[n] == '\t');
  };
  if (word("FUNCTION") || word("PROCEDURE")) {
    ReportNotSupported("Functions and Procedures");
    return true;
  }
  if (word("MODULE") || word("SUBPROGRAM")) {
    ReportNotSupported("Modules and Subprograms");
    return true;
  }
  // DUPLICATE headers, the statements of an open loop and its END.
  if (CompileDuplicateStatement(text)) return true;
  if (u == "END" || word("END")) {
    ReportNotSupported("The END statement");
    return true;
  }
  return false;
}

// Text file given by $INCLUDE: every line is compiled as if it stood in the
// equations text, with statement positions of the $INCLUDE statement. A
// library text (JoinContinuations) is read as a document is: a line that
// ends in "&" goes on in the next line.
void IncludeTextFile(const std::string& name, bool joinContinuations = false) {
  Compilation.StatementLineNumber += 1;
  // The I/O result says why the file could not be read (5 access denied).
  std::vector<uint8_t> raw;
  int io = 0;
  if (!ReadFileBytes(name, raw, io)) {
    ShowIOError(io);
    Run.ErrorCode = Run.ErrorCode > 0 ? Run.ErrorCode : msgCancelledByUser;
    return;
  }
  const int32_t startPos = Compilation.StatementStartPos, endPos = Compilation.StatementEndPos;
  std::string line;
  bool first = true;
  std::string contents;
  bool converted = false;
  if (!LibraryDocumentTextOf(raw, name, contents, joinContinuations, &converted)) return;
  // A text file's separator is its own: the one its "{$DS" line names, else
  // ".", as for any text, whatever the including document was written with.
  // A library document's text comes already converted.
  const char textSeparator = converted ? Settings.DecimalSeparator : '.';
  raw = std::vector<uint8_t>();
  size_t pos = 0;
  bool hasPendingLine = false;
  std::string pendingLine;
  while (Run.ErrorCode <= 0 && !Run.StopRequested &&
         (pos < contents.size() || Compilation.Reader.HasPending || hasPendingLine)) {
    Compilation.IncludedTextActive = true;
    Compilation.StatementStartPos = startPos;
    Compilation.StatementEndPos = endPos;
    Compilation.Reader.Segments.clear();
    std::string statement;
    if (Compilation.Reader.HasPending) {
      Compilation.StatementFromPending = true;
      PreprocessStatementAt(Compilation.Reader.Pending, Compilation.Reader.PendingOffset);
      continue;
    } else if (hasPendingLine) {
      statement = pendingLine;
      hasPendingLine = false;
      Compilation.StatementFromPending = false;
    } else {
      size_t e = contents.find_first_of("\r\n", pos);
      if (e == std::string::npos) e = contents.size();
      line = contents.substr(pos, e - pos);
      pos = e;
      if (pos < contents.size() && contents[pos] == '\r') ++pos;
      if (pos < contents.size() && contents[pos] == '\n') ++pos;
      while (joinContinuations && !line.empty() && line.back() == '&' && pos < contents.size()) {
        line.pop_back();
        size_t next = contents.find_first_of("\r\n", pos);
        if (next == std::string::npos) next = contents.size();
        line += contents.substr(pos, next - pos);
        pos = next;
        if (pos < contents.size() && contents[pos] == '\r') ++pos;
        if (pos < contents.size() && contents[pos] == '\n') ++pos;
      }
      if (joinContinuations && !line.empty() && line.back() == '&') line.pop_back();
      if (first) {
        first = false;
        if (line.size() >= 6 && line.compare(0, 4, "{$DS") == 0) {
          Settings.FileDecimalSeparator = line[4];
          line.erase(0, 6);
          ConvertLineSeparators(line);
          pendingLine = line;
          hasPendingLine = !line.empty();
          continue;
        }
        Settings.FileDecimalSeparator = textSeparator;
      }
      ConvertLineSeparators(line);
      statement = line;
      Compilation.StatementFromPending = false;
    }
    const size_t nul = statement.find('\0');
    if (nul != std::string::npos) statement.resize(nul);
    if (!statement.empty()) PreprocessStatement(statement);
  }
  Settings.FileDecimalSeparator = Settings.DecimalSeparator;
  Compilation.IncludedTextActive = false;
  Compilation.StatementFromPending = false;
  Compilation.StatementStartPos = startPos;
  Compilation.StatementEndPos = endPos;
}

// A library of Functions, Procedures and Modules named by $INCLUDE: its text
// is compiled into this pass with LoadingLibrary set, so that what it defines
// becomes library routines, kept across compiles; a library loaded already
// is left as it is (a later pass or compile finds it loaded). The library's
// errors are shown and end the pass, and then it is not loaded. False when
// the statement loop is to end.
bool IncludeLibraryText(const std::string& file) {
  const std::string path = LibraryPathOf(file);
  const int32_t lineNumber = Compilation.StatementLineNumber;
  if (IsLibraryTextLoaded(path)) {
    Compilation.StatementLineNumber = lineNumber + 1;
    return true;
  }
  // A library that includes itself, directly or through others, would be
  // read without end.
  if (IsLibraryTextBeingLoaded(path)) {
    Run.ErrorText = "Library file " + NotedFileName(std::filesystem::path(path).filename().string()) +
                    " includes itself.";
    Run.ErrorCode = msgTextInErrorText;
    Compilation.StatementLineNumber = lineNumber + 1;
    ShowCompileError();
    Run.StopRequested = true;
    return false;
  }
  const bool wasLoading = Workspace.LoadingLibrary;
  const bool distributable = Run.DistributableMode;
  Run.DistributableMode = false;
  TProblemRec* const moduleBefore = Compilation.ModuleBeingDefined;
  const int32_t commentDepth = Compilation.Reader.CommentDepth;
  TLibraryTextLoad load;
  BeginLibraryTextLoad(load, path);
  Workspace.LoadingLibrary = true;
  // Its lines are not the editor's (the editor may hold a library that
  // includes this one).
  const bool linesInEditor = Workspace.LibraryLinesInEditor;
  Workspace.LibraryLinesInEditor = false;
  // A statement of the library that asks for a second pass has been left
  // out of this one: the library is then loaded by the second pass, whose
  // errors are shown, rather than kept without that statement.
  const bool recompileBefore = Compilation.RecompileNeeded;
  Compilation.RecompileNeeded = false;
  IncludeTextFile(file, true);
  const bool secondPassWanted = Compilation.RecompileNeeded && Compilation.CompilePass == 1;
  Compilation.RecompileNeeded = Compilation.RecompileNeeded || recompileBefore;
  // What the library left open would swallow the text after the $INCLUDE.
  if (Run.ErrorCode <= 0 && !Run.StopRequested) {
    if (Workspace.CurrentRoutine > 0) {
      CheckRoutineClosed();
      Run.StopRequested = true;
    } else if (Compilation.ModuleBeingDefined && Compilation.ModuleBeingDefined != moduleBefore) {
      FinishModuleDefinitions();
    } else if (Compilation.Reader.CommentDepth > commentDepth) {
      Run.ErrorCode = msgUnmatchedComment;
      ShowCompileError();
      Run.StopRequested = true;
    }
  }
  const bool failed = Run.ErrorCode > 0 || Run.StopRequested;
  EndLibraryTextLoad(load, failed || secondPassWanted);
  Workspace.LibraryLinesInEditor = linesInEditor;
  Workspace.LoadingLibrary = wasLoading;
  Run.DistributableMode = distributable;
  if (!failed && !secondPassWanted) SortUserRoutines(1, Workspace.RoutineCount);
  Compilation.StatementLineNumber = lineNumber + 1;
  return !failed;
}

// What Name is when it exists but is not a file that can be read as a text
// (a folder, a device, a pipe ...), as given or in one of the search folders;
// empty when there is no such thing.
std::string NotAFileKind(const std::string& name) {
  namespace fs = std::filesystem;
  std::vector<fs::path> candidates{fs::path(name)};
  if (name[0] != '/')
    for (const std::string& dir : Program.SearchDirectories) candidates.push_back(fs::path(dir) / name);
  for (const fs::path& candidate : candidates) {
    std::string kind = NonRegularFileKind(candidate.string());
    if (!kind.empty()) return kind;
  }
  return std::string();
}

// A compiled library named by $INCLUDE runs native code once loaded: it is
// loaded only with the user's consent, asked each time (of the person at the
// window, whatever runs the work), and never while the equations are only
// checked or no one can be asked (kovsolve, tests): the question is then
// refused, not answered Yes.
// False with the error shown when it is not loaded.
bool IncludeCompiledLibrary(const std::string& path) {
  if (IsCompiledLibraryLoaded(path)) return true;
  // The refusal is the program's text; the name is noted so that it is shown
  // as the file system has it.
  const std::string file = NotedFileName(std::filesystem::path(path).filename().string());
  bool consent = false;
  if (!Run.CheckOnly) {
    const std::string question = "The equations ask to load the compiled library " + path +
                                 ".  Loading it runs its code on this computer.  Load it?";
    consent = AskRiskyFileQuestion(question, 6, true) == mrYes;
  }
  if (consent) {
    LoadCompiledLibraryFile(path);
    if (IsCompiledLibraryLoaded(path)) return true;
  }
  Run.ErrorText = "The compiled library " + file +
                  " named by $INCLUDE was not loaded: a library runs its code on this computer and "
                  "is loaded only when the user agrees (or with kovsolve --library " + file + ").";
  Run.ErrorCode = msgTextInErrorText;
  Compilation.StatementLineNumber += 1;
  ShowCompileError();
  Run.StopRequested = true;
  return false;
}

// $INCLUDE in the equations text. Returns false when the statement loop is
// to end without an error (a missing file the user did not locate).
// LineCounted tells whether the include's line is counted already (it
// follows a separator); an include that starts its line is taken before the
// line is counted, and a failure must still name that line.
bool IncludeStatement(const std::string& statement, bool lineCounted) {
  const auto atIncludeLine = [lineCounted] {
    if (!lineCounted) Compilation.StatementLineNumber += 1;
  };
  std::string name = TrimLeft(statement);
  name = name.size() > 9 ? TrimLeft(name.substr(9)) : std::string();
  name = TrimBlanks(name);
  if (name.size() >= 2 && name.front() == '\'' && name.back() == '\'')
    name = name.substr(1, name.size() - 2);
  else if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
    name = name.substr(1, name.size() - 2);
  // The name as the equations hold it, and as the file system knows it.
  const std::string textName = name;
  name = TextFileName(name);
  // A relative name with a folder part is looked for along the search
  // folders too (the folder of the document first). Whether a name exists is
  // asked without opening it: opening a named pipe waits for a writer.
  const auto exists = [](const std::string& n) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::path(n), ec);
  };
  if (!name.empty() && name[0] != '/' && name.find('/') != std::string::npos && !exists(name)) {
    for (const std::string& dir : Program.SearchDirectories) {
      std::string candidate = dir;
      if (!candidate.empty() && candidate.back() != '/') candidate += '/';
      candidate += name;
      if (exists(candidate)) {
        name = candidate;
        break;
      }
    }
  }
  std::string path = name.empty() ? std::string() : LocatedFilePath(name);
  {
    // Something of that name exists but cannot be included: say what it is
    // rather than that it was not found. A kernel file (of /proc, also
    // behind a symbolic link) is found like a file but is never read: it
    // must not be reported as a file the user may not read.
    const std::string kind =
        name.empty() ? std::string() : path.empty() ? NotAFileKind(name) : NonRegularFileKind(path);
    if (!kind.empty()) {
      Run.ErrorCode = msgTextInErrorText;
      Run.ErrorText = NotedFileName(name) + " is " + (kind.rfind("not ", 0) == 0 ? kind : kind + ", not a file") +
                      ".  Only text files can be used with the $INCLUDE directive.";
      atIncludeLine();
      ShowCompileError();
      Run.StopRequested = true;
      return false;
    }
  }
  if (path.empty()) {
    // The file system's name, as the program's text for the message.
    SetMessageParam(1, NotedFileName(name));
    if (Run.BatchMode) {
      // Nobody can locate the file: the text cannot be compiled as written.
      // (A "?" in the name is explained by the message itself.)
      Run.ErrorCode = msgNotFound;
      atIncludeLine();
      ShowCompileError();
      Run.StopRequested = true;
      return false;
    }
    Services().CompilingHide();  // it shows again at the next statement
    const int answer = DisplayMessage(MessageText(msgFileNotFoundBrowse), 6, true);
    if (answer != mrYes) return false;
    const std::string chosen = Services().BrowseForIncludeFile(name);
    if (chosen.empty()) return false;
    // The text names the file chosen: the next compile finds it. A name the
    // equations cannot hold would name another file there.
    if (const std::u32string lost = FileNameUnkept(chosen); !lost.empty()) {
      DisplayMessage(UnkeptNameMessage(chosen, lost, "the equations"), 0, true);
      return false;
    }
    RenameFileInEquations(textName, FileNameText(chosen));
    name = chosen;
    path = chosen;
  }
  const size_t slash = path.find_last_of('/');
  if (slash != std::string::npos) AddSearchDirectory(path.substr(0, slash + 1));
  Compilation.IncludeList.emplace_back("$Include " + FileNameText(name), Compilation.StatementLineNumber + 1);
  // The extension is that of the name as written: a dot in a folder name
  // does not count, and a name without a folder has its extension too.
  std::string ext;
  const size_t nameSlash = name.find_last_of('/');
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && (nameSlash == std::string::npos || dot > nameSlash))
    ext = UpperAscii(name.substr(dot));
  if (ext == ".KOV") {
    Run.ErrorCode = msgIncludeNeedsText;
    atIncludeLine();
    ShowEquationError(Run.ErrorCode, Compilation.StatementStartPos, Compilation.StatementEndPos + 1,
                      Compilation.StatementLineNumber);
    return false;
  }
  if (IsCompiledLibraryName(name)) return IncludeCompiledLibrary(path);
  if (ext == ".LIB") return IncludeLibraryText(path);
  if (ext == ".VAR") {
    // Guesses, limits, formats and units for the variables of the block
    // being compiled, also for those no equation has named yet.
    ReadVarInfoFile(path, true, false, std::string(), true);
    if (Run.ErrorCode > 0) {
      Run.StopRequested = true;
      return false;
    }
    return true;
  }
  if (ext == ".PRF") {
    // The preferences of the file are in force from here on (a file that
    // cannot be read has said why and changes nothing). The file stays the
    // document's: the user's own preferences file is the one written at the end.
    if (ReadPreferencesFile(path, true)) EquationEditor().SetFontInfo();
    return true;
  }
  if (ext == ".UNT") {
    // The unit designations offered come from the file from now on; the list
    // in use is written back first when it was changed.
    SaveUnitDesignations();
    Settings.UnitsListChanged = false;
    Settings.DefaultUnitsListInUse = false;
    Settings.DefaultUnitsFileName = path;
    // A list outside the document's folder is someone else's file: a change
    // made to the list is written into it only when the user agrees.
    TIncludedUnitsList& included = IncludedUnitsList();
    included = TIncludedUnitsList{};
    const std::string& document = Workspace.Document.FileName;
    std::error_code ec;
    const std::string documentFolder =
        document.empty() ? std::string()
                         : std::filesystem::absolute(std::filesystem::path(document), ec).parent_path().string();
    if (documentFolder.empty() || !PathLiesInFolder(path, documentFolder)) {
      included.File = path;
      included.DocumentFolder = documentFolder.empty() ? "it has no file name" : documentFolder;
    }
    if (!LoadUnitDesignations()) ThrottledBeep();
    return true;
  }
  if (ext == ".EMF") {
    // The macro file is opened in the macro window, which records from now on.
    Services().OpenMacroFile(path);
    return true;
  }
  if (ext == ".DLF" || ext == ".DLP" || ext == ".FDL" || ext == ".DLL") {
    ReportNotSupported("$INCLUDE of a " + ext + " file");
    Compilation.StatementLineNumber += 1;
    ShowCompileError();
    Run.StopRequested = true;
    return false;
  }
  IncludeTextFile(path);
  return true;
}

}  // namespace

bool ReplaceInEquations(int32_t at, int32_t length, const std::string& with) {
  // A library compiled through the editor is not the document's text.
  if (Workspace.LoadingLibrary || at < 0 || length < 0) return false;
  TEquationEditor& editor = EquationEditor();
  if (static_cast<size_t>(at) + static_cast<size_t>(length) > editor.Text().size()) return false;
  const int line = editor.LineFromChar(at);
  std::string lineText = editor.GetLine(line);
  const size_t inLine = static_cast<size_t>(at - editor.LineStart(line));
  if (inLine + static_cast<size_t>(length) > lineText.size()) return false;  // over a line break
  lineText.replace(inLine, static_cast<size_t>(length), with);
  editor.PutLine(line, lineText);
  // The pass reads on in the text as it now is: what stands after the change
  // moved by its difference in length.
  const int32_t shift = static_cast<int32_t>(with.size()) - length;
  if (Compilation.EquationTextLength > 1) {
    Compilation.EquationTextBuffer = editor.Text();
    Compilation.EquationTextLength = static_cast<int32_t>(Compilation.EquationTextBuffer.size()) + 1;
    if (at < Compilation.Reader.ReadPos) Compilation.Reader.ReadPos += shift;
    if (Compilation.Reader.HasPending && at < Compilation.Reader.PendingStart) {
      Compilation.Reader.PendingStart += shift;
      Compilation.Reader.PendingEnd += shift;
      for (TStatementSegment& seg : Compilation.Reader.PendingSegments)
        if (at < seg.TextPos) seg.TextPos += shift;
    }
  }
  Workspace.DocumentSaved = false;
  return true;
}

bool RenameFileInEquations(const std::string& old, const std::string& chosen) {
  if (old.empty() || old == chosen) return false;
  const std::string& text = EquationEditor().Text();
  size_t at = std::string::npos;
  if (Compilation.StatementStartPos >= 0 &&
      static_cast<size_t>(Compilation.StatementStartPos) < text.size())
    at = text.find(old, static_cast<size_t>(Compilation.StatementStartPos));
  if (at == std::string::npos) at = text.find(old);
  if (at == std::string::npos) return false;
  return ReplaceInEquations(static_cast<int32_t>(at), static_cast<int32_t>(old.size()), chosen);
}

namespace {

// Pass holds the current problem for the whole pass.
void ResetPassState(const TCurrentProblemScope& pass) {
  // Run state of the pass.
  Compilation.CheckUnitsState = 1;
  UnitTables.DocumentConstants = 0;
  Run.ShowWindowAfterSolve = 0;
  Warnings.WarningsPending = false;
  if (Run.CurrentTableName.empty()) ClearWarningsAfter(0);  // the warnings window starts empty
  Workspace.CompileStartTime = UI().TickCount();
  pass.Switch(Workspace.MainProblem);
  Workspace.ResidualsAvailable = false;
  Workspace.MainProblem->Model.IntegrationCount = 0;
  Workspace.MainProblem->Model.ProblemEquation = nullptr;
  // Lists rebuilt by every pass (kept while a library loads).
  if (Compilation.CompilePass == 1) Compilation.IntegralTableRequest.clear();
  Compilation.SaveLookupList.clear();
  ResetConditionalState();
  if (!Workspace.LoadingLibrary) {
    Compilation.IncludedTextActive = false;
    Compilation.IncludeList.clear();
    Compilation.Bookmarks.clear();
    Compilation.ExportList.clear();
    Compilation.ComplexModeSetThisPass.clear();
  }
  // Comments, colouring and the translator's digit set.
  Services().SetBusyCursor(true);
  DisposeCommentList();
  Compilation.GeneratedLabelsAllowed = false;
  for (TFluidRec& f : Program.FluidTable) f.ReferenceState = 0;  // $REFERENCE sets it again
  Solving.TrigFunctionUsed = 0;
  // The compiling window for interactive passes.
  if (!Workspace.LoadingLibrary && !Run.BatchMode && !Run.DDEControlled && !Run.DiagramUpdating) {
    Services().CompilingShow();
    Services().CompilingUpdate(0);
  }
  // Reader state; the previous records become the translator's cache.
  Run.StopRequested = false;
  ResetReaderState();
  TEquationRec* previous = Workspace.MainProblem->Model.EquationList;
  Workspace.MainProblem->Model.EquationList = nullptr;
  FreeCompiledEquationCache();  // a cache left by a failed pass goes first
  SetCompiledEquationCache(previous, std::move(Workspace.MainProblem->Model.Equations));
  Workspace.IterationValuesAvailable = false;
  Workspace.CurrentRoutine = 0;
  ResetRoutinesForPass();  // routines must be declared again by this text (compiler/Routines)
  Compilation.InModuleBeingDefined.reset();
  Compilation.ModuleBeingDefined = nullptr;
  Compilation.DiagramStatementsOpen = false;
  Compilation.QueuedTexts.clear();
  ResetDuplicateState();
  Compilation.CompiledWords = 0;
  Workspace.MainProblem->Work.BlocksDone = 0;
  // The main program's text starts at the top until a Module's END of this
  // text moves it: a range left by Modules since deleted would hide the
  // main program's first lines from the variable hint and information (the
  // $DOLAST pass compiles only its own lines and keeps the range).
  if (!Workspace.LoadingLibrary && !Compilation.DoLastPass) Workspace.MainProblem->Model.TextStart = 0;
  // Every problem: per-compile counters; unless it is a library problem (or
  // the $DOLAST pass runs), its lists and first-use positions start empty and
  // the main program's values become unset (kept as saved values).
  for (size_t k = 0; k < Workspace.ProblemList.size(); ++k) {
    TProblemRec* p = Workspace.ProblemList[k];
    if (!p) continue;
    pass.Switch(p);
    p->Model.CallSiteCount = 0;
    p->Work.CallCount = 0;
    p->Model.UpdateGuessesFlag = 0;
    p->Model.CallTexts.clear();
    p->Model.CommonVars.clear();
    // Calls are numbered afresh by every compile; a library Module, whose
    // header is not compiled again, starts its count here.
    if (p->Model.Library && !Compilation.DoLastPass) p->Model.ArgumentVars[0] = 0;
    if (p->Model.Library || Compilation.DoLastPass) continue;
    if (Compilation.CompilePass == 1) {
      p->Model.DefinedInText = 0;
      p->Model.Active = 0;
    }
    p->Work.UnknownCount = p->Model.DisplayCount = p->Model.EquationsToSolve = 0;
    for (int v = 1; v <= p->Model.VariableCount; ++v) {
      TVariableRec* r = p->Var(v);
      if (!r) continue;
      r->FirstUse = 0;
      if (r->AutoUnits) {
        r->Units.clear();
        r->AutoUnits = 0;
      }
    }
    if (k == 0 && !Run.CompileForPrint) {
      for (int v = 1; v <= p->Model.VariableCount; ++v) {
        TVariableRec* r = p->Var(v);
        if (!r) continue;
        if (r->Value != UnsetMark) r->SavedValue = r->Value;
        r->Value = UnsetMark;
      }
      // What a macro set stays set: the equations use it as a known value.
      if (Run.BatchMode || Run.DDEControlled || Run.MacroPlaying) {
        for (const auto& [name, v] : Run.MacroSetVariables) {
          TVariableRec* r = p->Var(v);
          if (!r || v > p->Model.VariableCount || NameKey(r->Name) != NameKey(name)) continue;
          r->FirstUse = 0;
          r->Value = r->SavedValue;
          NoteVariableUse(v, std::string());
          RemoveFromFirstUseList(v);
          r->FirstUse = -4;
        }
      }
    }
  }
  // The main program is compiled first.
  Compilation.ImmediateSolveCounter = 0;
  pass.Switch(Workspace.MainProblem);
  Workspace.MainProblem->Model.Active = 1;
  Workspace.MainProblem->Model.DefinedInText = 1;
  Workspace.CurrentEquation = nullptr;
  Run.ErrorCode = 0;
  Compilation.StatementStartPos = Compilation.StatementEndPos = Compilation.StatementLineNumber = 0;
}

// Reads the statements of the equations text, line by line.
void ReadEquationText() {
  TEquationEditor& editor = EquationEditor();
  Compilation.EquationTextBuffer = editor.Text();
  Compilation.EquationTextLength = static_cast<int32_t>(Compilation.EquationTextBuffer.size()) + 1;
  // Every way out of the reading shows the colouring it gathered.
  struct TColourPass {
    explicit TColourPass(TEquationEditor& e) : editor(e) { editor.BeginColourPass(); }
    ~TColourPass() { editor.EndColourPass(); }
    TEquationEditor& editor;
  } colourPass(editor);
  editor.ClearTextStyle(0, -1);
  std::vector<int32_t>& linePos = editor.LinePositions();
  linePos.assign(static_cast<size_t>(editor.LineCount()) + 1, 0);
  // The end of the text, which a file name written back into it moves.
  int32_t textEnd = Compilation.EquationTextLength - 1;

  auto noteLine = [&](int32_t line) {
    if (line < 0 || line >= static_cast<int32_t>(linePos.size())) return;
    linePos[line] = Compilation.Reader.ReadPos;
    for (int32_t k = line - 1; k >= 0 && linePos[k] < 0; --k)
      linePos[k] = Compilation.Reader.ReadPos;
  };

  while ((Compilation.Reader.ReadPos < Compilation.EquationTextLength - 1 ||
          Compilation.Reader.HasPending) &&
         Run.ErrorCode <= 0) {
    if (Run.StopRequested) break;
    textEnd = Compilation.EquationTextLength - 1;
    std::string statement;
    Compilation.Reader.Segments.clear();
    if (Compilation.Reader.HasPending) {
      TakePending();
      if (Compilation.Reader.CommentDepth == 0 && Compilation.ConditionalActive &&
          StartsWith(LeadOf(Compilation.Reader.Pending, Compilation.Reader.PendingOffset),
                     "$INCLUDE")) {
        Compilation.StatementFromPending = false;
        Compilation.Reader.HasPending = false;
        if (!IncludeStatement(Compilation.Reader.Pending.substr(Compilation.Reader.PendingOffset),
                              true))
          break;
        continue;
      }
      PreprocessStatementAt(Compilation.Reader.Pending, Compilation.Reader.PendingOffset);
      continue;
    } else {
      Compilation.StatementFromPending = false;
      bool fromDiagram = false;
      ReadStatement(fromDiagram, statement);
      if (Run.ErrorCode > 0) {
        ShowEquationError(Run.ErrorCode, Compilation.StatementStartPos,
                          Compilation.StatementEndPos + 1, Compilation.StatementLineNumber);
        break;
      }
      if (statement.empty()) {
        Compilation.Reader.ReadPos += std::max(Compilation.Reader.LastBreakLength, 1);
        continue;
      }
      Run.DiagramUpdating = Run.DiagramUpdating && !Compilation.DiagramStatements.empty();
      Compilation.StatementStartPos = Compilation.Reader.ReadPos;
      const int32_t line = editor.LineFromChar(Compilation.Reader.ReadPos);
      Compilation.StatementLineNumber = line;
      Compilation.Reader.ReadPos +=
          static_cast<int32_t>(statement.size()) + Compilation.Reader.LastBreakLength;
      noteLine(line);
      // "&" continuation: the "&" must be the very last character of the line.
      Compilation.ContinuationCount = 0;
      while (!statement.empty() && statement.back() == '&' &&
             Compilation.Reader.ReadPos < textEnd) {
        if (Compilation.Reader.Segments.empty())
          Compilation.Reader.Segments.push_back({0, Compilation.StatementStartPos});
        Compilation.ContinuationCount += 1;
        statement.pop_back();
        Compilation.StatementLineNumber += 1;
        std::string next;
        const int32_t nextStart = Compilation.Reader.ReadPos;
        ReadStatement(fromDiagram, next);
        Compilation.Reader.Segments.push_back({static_cast<int32_t>(statement.size()), nextStart});
        const int32_t nextLine = editor.LineFromChar(nextStart);
        Compilation.Reader.ReadPos +=
            static_cast<int32_t>(next.size()) +
            std::max(Compilation.Reader.LastBreakLength, next.empty() ? 1 : 0);
        noteLine(nextLine);
        statement += next;
      }
      if (!statement.empty() && statement.back() == '&' && Compilation.Reader.ReadPos >= textEnd)
        statement.pop_back();  // a last line that continues into nothing
      Compilation.StatementEndPos = StatementTextPos(static_cast<int32_t>(statement.size())) - 1;
    }
    // $INCLUDE is taken here, before any other processing; inside a false
    // $IF branch the file is not read at all.
    if (Compilation.Reader.CommentDepth == 0 && Compilation.ConditionalActive &&
        StartsWith(LeadOf(statement, 0), "$INCLUDE")) {
      Compilation.StatementFromPending = false;
      if (!IncludeStatement(statement, false)) break;
      continue;
    }
    PreprocessStatement(statement);
  }
  Compilation.StatementFromPending = false;
  // Statements that the Diagram window contributes, and a remainder left.
  while (Run.ErrorCode <= 0 && !Run.StopRequested &&
         (!Compilation.DiagramStatements.empty() || Compilation.Reader.HasPending)) {
    std::string statement;
    if (Compilation.Reader.HasPending) {
      TakePending();
      PreprocessStatementAt(Compilation.Reader.Pending, Compilation.Reader.PendingOffset);
      continue;
    } else {
      Compilation.DiagramStatementsOpen =
          Workspace.CurrentRoutine == 0 && Compilation.ModuleBeingDefined == nullptr;
      bool fromDiagram = false;
      ReadStatement(fromDiagram, statement);
      if (!fromDiagram) break;
      Compilation.StatementFromDiagram = true;
      Compilation.StatementStartPos = Compilation.StatementEndPos = -1;
      Compilation.Reader.Segments.clear();
      Compilation.StatementFromPending = false;
    }
    // A statement of the Diagram window stands on no line of the equations
    // text (reading it counts one line on from here).
    const int32_t textLines = Compilation.StatementLineNumber;
    Compilation.StatementLineNumber = -1;
    PreprocessStatement(statement);
    if (Compilation.StatementLineNumber <= 0) Compilation.StatementLineNumber = textLines;
    Compilation.StatementFromDiagram = false;
  }
  Compilation.StatementFromPending = false;
}

// Orders display-list positions First..Last by name: names with the same base
// before "[" by their subscript values, others as upper-case text.
int64_t SubscriptValue(const std::string& name, bool& ok) {
  ok = false;
  const size_t a = name.find('[');
  if (a == std::string::npos) return 0;
  int64_t value = 0;
  std::string digits;
  for (size_t i = a + 1; i < name.size(); ++i) {
    const char c = name[i];
    if (c == ']' || c == Settings.ListSeparator || c == ',') {
      bool good = false;
      const int v = ParseInteger(digits, good);
      if (!good) return 0;
      value = value * 10000 + v;
      digits.clear();
      if (c == ']') {
        ok = true;
        return value;
      }
    } else {
      digits += c;
    }
  }
  return 0;
}

}  // namespace

void SortDisplayList(int first, int last) {
  TProblemRec* p = Workspace.CurrentProblem;
  if (!p || first < 1 || last > p->Model.DisplayCount || first >= last) return;
  // A name's key: its upper-case text, of which the first Head bytes are
  // compared first (an array element's base name, or the whole name).
  struct TKey {
    std::string Upper;
    size_t Head = 0;
    bool HasIndex = false;
    int64_t Index = 0;
    int16_t Var = 0;
  };
  // Subscripts of plain digits (up to nine each) are read here, as
  // SubscriptValue would read them; it reads every other kind.
  const auto plainSubscripts = [](const std::string& name, size_t from, int64_t& value) {
    value = 0;
    int64_t part = 0;
    int digits = 0;
    for (size_t i = from; i < name.size(); ++i) {
      const char c = name[i];
      if (c >= '0' && c <= '9' && digits < 9) {
        part = part * 10 + (c - '0');
        ++digits;
        continue;
      }
      if (digits == 0 || (c != ']' && c != Settings.ListSeparator && c != ',')) return false;
      value = value * 10000 + part;
      if (c == ']') return true;
      part = 0;
      digits = 0;
    }
    return false;
  };
  std::vector<TKey> keys(static_cast<size_t>(last - first + 1));
  for (int i = first; i <= last; ++i) {
    TKey& k = keys[static_cast<size_t>(i - first)];
    k.Var = p->Model.DisplayList[i];
    const TVariableRec* r = p->Var(k.Var);
    if (r) k.Upper = UpperAscii(r->Name);
    const size_t b = k.Upper.find('[');
    if (b != std::string::npos) {
      k.HasIndex = plainSubscripts(k.Upper, b + 1, k.Index);
      if (!k.HasIndex) k.Index = SubscriptValue(k.Upper, k.HasIndex);
    }
    k.Head = k.HasIndex ? b : k.Upper.size();
  }
  // Names of one array sort by their subscript values; every other pair by
  // the upper-case text (an array by its base name).
  const auto before = [](const TKey& a, const TKey& b) {
    const int c = a.Upper.compare(0, a.Head, b.Upper, 0, b.Head);
    if (c != 0) return c < 0;
    if (a.HasIndex != b.HasIndex) return !a.HasIndex;
    if (a.HasIndex && a.Index != b.Index) return a.Index < b.Index;
    return a.Upper < b.Upper;
  };
  // The sort moves small records that carry the first eight bytes of the
  // compared text as one number, big-end first: most pairs differ there and
  // are told apart by one comparison; equal leads are compared in full.
  struct TLead {
    uint64_t Lead;
    int Key;
  };
  std::vector<TLead> order(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    const TKey& k = keys[i];
    uint64_t lead = 0;
    for (size_t j = 0; j < k.Head && j < 8; ++j)
      lead |= uint64_t{static_cast<unsigned char>(k.Upper[j])} << (56 - 8 * j);
    order[i] = {lead, static_cast<int>(i)};
  }
  const auto leadBefore = [&keys, &before](const TLead& a, const TLead& b) {
    if (a.Lead != b.Lead) return a.Lead < b.Lead;
    return before(keys[static_cast<size_t>(a.Key)], keys[static_cast<size_t>(b.Key)]);
  };
  // Names are often used in their order already (x[1], x[2], ...): a sorted
  // list is left as it is, which is what the stable sort would give.
  if (!std::is_sorted(order.begin(), order.end(), leadBefore))
    std::stable_sort(order.begin(), order.end(), leadBefore);
  for (int i = first; i <= last; ++i)
    p->Model.DisplayList[i] = keys[static_cast<size_t>(order[static_cast<size_t>(i - first)].Key)].Var;
}

namespace {

void CompileStatementAt(std::string& buf, size_t off);

// The conditional directives come with a later version: every statement is
// compiled. Buf holds the statement from Off on (Buf may be Pass.Pending).
void PreprocessStatementAt(std::string& buf, size_t off) {
  if (SkipInactiveStatement(buf, off)) return;  // inside a false $IF branch
  // A Diagram statement may include a text file.
  if (Compilation.StatementFromDiagram && DiagramIncludeStatement(buf.substr(off))) {
    if (!Compilation.StatementFromPending && !Compilation.IncludedTextActive)
      Compilation.StatementLineNumber += 1;
    Compilation.StatementFromPending = false;
    Compilation.Reader.HasPending = false;
    if (&buf == &Compilation.Reader.Pending) Compilation.Reader.Pending.clear();
    return;
  }
  CompileStatementAt(buf, off);
}

// One statement: Buf from Off on, which may go on after a statement
// separator; the rest is kept as the pending remainder without copying it,
// so that a line of many statements is read in linear time.
void CompileStatementAt(std::string& buf, size_t off) {
  const bool fromPending = Compilation.StatementFromPending;
  Compilation.StatementFromPending = false;
  const bool bufIsPending = &buf == &Compilation.Reader.Pending;
  const TUpperStart lead = LeadOf(buf, off);
  // A comment line.
  if (Compilation.Reader.CommentDepth == 0 && StartsWith(lead, "//")) {
    if (Compilation.StatementStartPos >= 0)
      EquationEditor().ColorText(Compilation.StatementStartPos, Compilation.StatementEndPos,
                                 ckComment);
    Compilation.Reader.HasPending = false;
    if (!fromPending && !Compilation.IncludedTextActive) Compilation.StatementLineNumber += 1;
    return;
  }
  // The $DOLAST block is collected, not compiled.
  if (Compilation.DoLastPresent && Compilation.DoLastOpen && Run.ErrorCode <= 0) {
    if (!fromPending && !Compilation.IncludedTextActive) Compilation.StatementLineNumber += 1;
    if (StartsWith(lead, "$ENDDOLAST")) {
      Compilation.DoLastOpen = false;
      if (Compilation.StatementStartPos >= 0)
        EquationEditor().ColorText(Compilation.StatementStartPos, Compilation.StatementEndPos,
                                   ckDirective);
    } else if (StartsWith(lead, "$DOLAST")) {
      Run.PendingHelpContext = 464;
      Run.ErrorCode = msgMissingEndDoLast;
      ShowCompileError();
      Run.StopRequested = true;
    } else {
      std::string t = buf.substr(off);
      const size_t length = t.size();
      Compilation.Reader.CommentOffset = 0;
      StripComments(t);
      if (Run.ErrorCode <= 0 && !TrimBlanks(t).empty()) {
        TCompileState::TDoLastLine line{std::move(t), Compilation.StatementLineNumber};
        if (line.Text.size() == length && Compilation.StatementStartPos >= 0) {
          line.StartPos = Compilation.StatementStartPos;
          line.EndPos = Compilation.StatementEndPos;
          line.Segments = Compilation.Reader.Segments;
        }
        Compilation.DoLastLines.push_back(std::move(line));
      }
    }
    Compilation.Reader.HasPending = false;
    return;
  }
  // Statement separator.
  const int p = FindStatementSeparator(buf, off);
  if (!fromPending && !Compilation.IncludedTextActive) Compilation.StatementLineNumber += 1;
  // The statement's place follows its characters in the equations text; a
  // statement of an included text keeps the place of the whole $INCLUDE
  // statement (its characters are not the window's).
  const bool placeInText = Compilation.StatementStartPos >= 0 && !Compilation.IncludedTextActive;
  std::string text;
  if (p > 0) {
    text.assign(buf, off, p - 1);
    if (!bufIsPending) Compilation.Reader.Pending = std::move(buf);
    Compilation.Reader.PendingOffset = off + p;
    Compilation.Reader.PendingEnd = Compilation.StatementEndPos;
    if (placeInText) {
      Compilation.Reader.PendingStart = StatementTextPos(p);
      std::vector<TStatementSegment> keep = Compilation.Reader.Segments;
      ShiftSegments(p);
      Compilation.Reader.PendingSegments = Compilation.Reader.Segments;
      Compilation.Reader.Segments = keep;
      Compilation.StatementEndPos = StatementTextPos(p - 1) - 1;
    } else {
      Compilation.Reader.PendingStart = Compilation.StatementStartPos;
      Compilation.Reader.PendingSegments.clear();
    }
    Compilation.Reader.HasPending = true;
  } else {
    if (off == 0 && !bufIsPending) text = std::move(buf);
    else text.assign(buf, off, std::string::npos);
    Compilation.Reader.HasPending = false;
    if (bufIsPending) {
      Compilation.Reader.Pending.clear();
      Compilation.Reader.PendingOffset = 0;
    }
  }
  // Control characters and comments.
  BlankControlChars(text);
  // Leading blanks are not part of the statement: its start moves past them,
  // so that an error selects exactly the statement.
  {
    size_t n = 0;
    while (n < text.size() && text[n] == ' ') ++n;
    if (n > 0 && n < text.size()) {
      if (placeInText) {
        const int32_t newStart = StatementTextPos(static_cast<int32_t>(n));
        ShiftSegments(static_cast<int32_t>(n));
        Compilation.StatementStartPos = newStart;
      }
      text.erase(0, n);
    }
  }
  Compilation.Reader.CommentOffset = 0;
  StripComments(text);
  // A statement that begins with a comment starts where its text starts.
  if (Compilation.Reader.FirstKeptOffset > 0 && placeInText) {
    const int32_t newStart = StatementTextPos(Compilation.Reader.FirstKeptOffset);
    ShiftSegments(Compilation.Reader.FirstKeptOffset);
    Compilation.StatementStartPos = newStart;
  }
  TrimLeftInPlace(text);
  if (Run.ErrorCode > 0 || IsBlankText(text)) {
    if (Run.ErrorCode > 0) {
      ShowCompileError();
      Run.StopRequested = true;
    }
    return;
  }
  // The compiling window shows the line (and may stop the pass).
  Services().CompilingUpdate(Compilation.StatementLineNumber);
  if (Run.ErrorCode > 0) return;

  TEquationRec* before_eq = Workspace.CurrentEquation;
  // A statement of the Diagram window is named by its error (the translator
  // consumes the text it is given).
  const std::string diagramStatement = Compilation.StatementFromDiagram ? TrimBlanks(text) : std::string();
  try {
    // Directives.
    bool handled = false;
    ProcessDirective(text, handled);
    if (handled && Run.ErrorCode <= 0 && Compilation.StatementStartPos >= 0)
      EquationEditor().ColorText(Compilation.StatementStartPos, Compilation.StatementEndPos,
                                 ckDirective);
    // Headers and blocks of later versions.
    // Routine headers and END, the routine body's block IFs (compiler/Statements).
    if (!handled && Run.ErrorCode <= 0)
      handled =
          CompileRoutineStatement(text, Compilation.StatementStartPos, Compilation.StatementEndPos,
                                  Compilation.StatementLineNumber);
    if (!handled && Run.ErrorCode <= 0) handled = RecogniseLaterStatement(text);
    // A library holds routines and Modules only: an equation of its own
    // would join the document that includes it, or be lost.
    if (!handled && Run.ErrorCode <= 0 && Workspace.LoadingLibrary && Workspace.CurrentRoutine == 0 &&
        Compilation.ModuleBeingDefined == nullptr) {
      Run.ErrorText = "A library file holds only Functions, Procedures, Modules and Subprograms: " +
                      TrimBlanks(text) + " stands outside them.";
      Run.ErrorCode = msgTextInErrorText;
      handled = true;
    }
    // The statement translator.
    if (!handled && Run.ErrorCode <= 0) {
      TranslateStatement(text, Compilation.StatementStartPos, Compilation.StatementEndPos,
                         Compilation.StatementLineNumber);
      // Immediate solve of a new one-unknown equation of the main program.
      TEquationRec* e = Workspace.CurrentEquation;
      if (Run.ErrorCode <= 0 && Workspace.CurrentRoutine == 0 &&
          Compilation.ModuleBeingDefined == nullptr && e && e != before_eq && e->Solved == 0 &&
          e->SolveAtOnce == 1 && !IsCtrlDown()) {
        if (Compilation.StatementFromDiagram) {
          e->FrontEnd = 1;
          e->DiagramMarker = 1;
        }
        bool solved = false;
        if (IsLookupCellWriter(e)) {
          // A Lookup cell written from known values is written now, before
          // the equations after it that read the table are solved; a Check
          // writes nothing.
          if (!Run.CheckOnly) WriteLookupCell(e, true);
        } else {
          SolveSingleEquation(e, Compilation.ImmediateSolveCounter, solved, false);
        }
        Workspace.CurrentRoutine = 0;
        Compilation.ModuleBeingDefined = nullptr;
        // A failed immediate solve is left to the full solve, except a Function
        // that ran out of the time limit: it would take as long again in every
        // later statement that calls it and in the solve, so that a text with
        // many such calls never ends. The time limit ends the command here,
        // and so does a stop the user asked for while the statement ran.
        if (Run.StopRequested) Run.ErrorCode = msgCancelledByUser;
        else if (Run.ErrorCode != msgTimeLimit) Run.ErrorCode = 0;
      } else if (Run.ErrorCode <= 0 && Compilation.StatementFromDiagram && e && e != before_eq) {
        e->FrontEnd = 1;
        e->DiagramMarker = 1;
      }
      // Complex mode: the imaginary half of the equation (compiler/ComplexForms).
      if (Run.ErrorCode <= 0) SplitComplexEquation(before_eq);
    }
  } catch (const std::bad_alloc&) {
    Run.ErrorCode = msgOutOfMemory;
  } catch (...) {
    Run.ErrorCode = msgCancelledByUser;
    ThrottledBeep();
  }
  // A failed statement of the New Parametric Table check is ignored.
  if (Compilation.NewTableCompile && Run.ErrorCode == msgTableValueColumn) Run.ErrorCode = 0;
  // Stopped by the user while the statement ran: the pass ends as when the
  // stop comes between statements, without a message and without a second
  // pass.
  if (Run.ErrorCode == msgCancelledByUser && Run.StopRequested) {
    Compilation.Reader.LastStatementStart = Compilation.StatementStartPos;
    return;
  }
  // Errors: some only ask for a second pass; the others end the pass.
  if (Run.ErrorCode > 0) {
    if (Run.ErrorCode != msgRepeatedParameter &&
        (Run.ErrorCode == msgBadCallStatement || Compilation.StatementFromDiagram ||
         Compilation.RecompileNeeded) &&
        Compilation.CompilePass == 1) {
      Run.ErrorCode = 0;
      Compilation.RecompileNeeded = true;
    } else {
      if (Compilation.StatementFromDiagram) {
        if (Run.ErrorCode != msgTextInErrorText) Run.ErrorText = MessageText(Run.ErrorCode);
        Run.ErrorText = "Diagram input error: " + diagramStatement + "  " + TrimBlanks(Run.ErrorText);
        Run.ErrorCode = msgTextInErrorText;
        // It stands on no line of the equations text.
        Compilation.StatementStartPos = Compilation.StatementEndPos = 0;
      }
      ShowCompileError();
      Run.StopRequested = true;
    }
  }
  Compilation.Reader.LastStatementStart = Compilation.StatementStartPos;
}

}  // namespace

void PreprocessStatement(std::string& text) { PreprocessStatementAt(text, 0); }

void CompileStatement(std::string text) { CompileStatementAt(text, 0); }

void CompileText(bool showCounts, bool integralTableSetUp) {
  if (!Workspace.MainProblem && CompilerHooks().InitProblems) CompilerHooks().InitProblems();
  if (!Workspace.MainProblem) return;
  // The main program is current when the pass ends, and the problem current
  // before it afterwards.
  const TCurrentProblemScope pass;
  ResetPassState(pass);
  struct TSilentCheckScope {
    bool Saved = Compilation.SilentCheck;
    ~TSilentCheckScope() { Compilation.SilentCheck = Saved; }
  } silentCheck;
  Compilation.SilentCheck = Run.CheckOnly && !showCounts;
  // Explicit equations are evaluated as they are compiled: no block is being
  // solved, whatever block the last solve stopped in.
  Workspace.MainProblem->Work.CurrentBlock = 0;
  TEquationEditor& editor = EquationEditor();
  const int savedSelStart = editor.SelStart(), savedSelLength = editor.SelLength();

  // The statements: the $DOLAST lines, or the Diagram inputs and the text.
  if (Compilation.DoLastPass) {
    Compilation.EquationTextBuffer = editor.Text();
    Compilation.EquationTextLength =
        static_cast<int32_t>(Compilation.EquationTextBuffer.size()) + 1;
    std::vector<TCompileState::TDoLastLine> lines = Compilation.DoLastLines;
    for (TCompileState::TDoLastLine& line : lines) {
      if (Run.ErrorCode > 0 || Run.StopRequested) break;
      pass.Switch(Workspace.MainProblem);
      Compilation.StatementStartPos = line.StartPos;
      Compilation.StatementEndPos = line.EndPos;
      Compilation.Reader.Segments = line.Segments;
      // The statement counts its line as it is read: it is then the line
      // that it stands on in the text, which its errors name.
      Compilation.StatementLineNumber = line.Line - 1;
      PreprocessStatement(line.Text);
      while (Compilation.Reader.HasPending && Run.ErrorCode <= 0 && !Run.StopRequested) {
        TakePending();
        PreprocessStatementAt(Compilation.Reader.Pending, Compilation.Reader.PendingOffset);
      }
    }
  } else {
    if (!Workspace.LoadingLibrary) {
      Services().CompileDiagramInputs();
      if (Run.ErrorCode > 0) {
        if (Run.CheckOnly && !showCounts) Run.ErrorCode = 0;
        else
          DisplayMessage(
              Run.ErrorCode == msgTextInErrorText ? Run.ErrorText : MessageText(Run.ErrorCode), 0,
              true);
        Workspace.SolutionAvailable = false;
        Run.StopRequested = true;
      }
    }
    try {
      ReadEquationText();
    } catch (const std::bad_alloc&) {
      Run.ErrorCode = msgOutOfMemory;
      DisplayMessage(MessageText(msgOutOfMemoryOperation), 0, true);
    }
  }

  Workspace.CompileEndTime = UI().TickCount();
  // A Module or Subprogram whose END never came (compiler/Modules).
  FinishModuleDefinitions();
  // A Function or Procedure whose END never came (compiler/Routines).
  if (Run.ErrorCode <= 0 && !Run.StopRequested) CheckRoutineClosed();
  // Blocks left open.
  if (Run.ErrorCode <= 0 && !Run.StopRequested && ReportUnclosedConditional()) {
    ShowCompileError();
  } else if (Run.ErrorCode <= 0 && Compilation.DoLastOpen) {
    Run.PendingHelpContext = 464;
    Run.ErrorCode = msgMissingEndDoLast;
    ShowCompileError();
  }
  // A DUPLICATE without its END (the loop records are freed in any case).
  if (ReportUnclosedDuplicate(Compilation.Reader.LastStatementStart)) ShowCompileError();
  // The line table gets the end of the last statement.
  std::vector<int32_t>& linePos = editor.LinePositions();
  if (!linePos.empty()) {
    const int32_t last = std::min<int32_t>(editor.LineFromChar(Compilation.StatementEndPos) + 1,
                                           static_cast<int32_t>(linePos.size()) - 1);
    if (last >= 0) linePos[last] = Compilation.StatementEndPos + 1;
  }
  Services().CompilingHide();
  if (!Workspace.LoadingLibrary) editor.UpdateEditor2();
  // The selection the user had.
  if (Run.ErrorCode <= 0 && !Workspace.LoadingLibrary && !Run.StopRequested)
    editor.SetSelection(savedSelStart, savedSelLength);
  if (Run.ErrorCode <= 0) FreeCompiledEquationCache();
  // Unsolved equations have no residual yet.
  if (!Run.CheckOnly)
    for (TEquationRec* e = Workspace.CurrentProblem->Model.EquationList; e; e = e->Next)
      if (e->Solved == 0) e->Residual = BlankValue;

  // The statements are read: the reading copy of the text is not needed by
  // what follows (a solve recompiling reads the editor's text again), and a
  // large text would otherwise be held twice for the whole solve.
  std::string().swap(Compilation.EquationTextBuffer);

  // A pass without error ends with the open-comment check, then the counts
  // (check) or the solve.
  if (Run.ErrorCode <= 0 && !Run.StopRequested) {
    if (Compilation.CompilePass == 1 && Compilation.RecompileNeeded) return;
    if (Compilation.Reader.CommentDepth > 0) {
      Run.ErrorCode = msgUnmatchedComment;
      Compilation.StatementStartPos = Compilation.Reader.CommentStart;
      Compilation.StatementEndPos = Compilation.EquationTextLength - 2;
      Compilation.StatementLineNumber = editor.LineFromChar(Compilation.Reader.CommentStart) + 1;
      ShowCompileError();
    } else {
      if (!Run.CheckOnly) Workspace.SolutionAvailable = true;
      if (Workspace.CurrentProblem->Model.DisplayCount > 0)
        SortDisplayList(1, Workspace.CurrentProblem->Model.DisplayCount);
      bool ok = true;
      if (integralTableSetUp && !Compilation.DoLastPass) {
        ok = SetUpIntegralTable();
        if (!ok) {
          Compilation.StatementStartPos = Compilation.IntegralTableStartPos;
          Compilation.StatementEndPos = Compilation.IntegralTableEndPos;
          Compilation.StatementLineNumber = Compilation.IntegralTableLineNumber;
          ShowCompileError();
          Workspace.SolutionAvailable = false;
        }
      }
      if (ok) {
        if (Run.CheckOnly) {
          if (showCounts) {
            int32_t integrations = 0;
            AssignIntegrationSlots(Workspace.CurrentProblem, integrations);
            if (Run.ErrorCode > 0) {
              // More integration variables than a solve can take: the check
              // fails where the solve would.
              DisplayMessage(MessageText(Run.ErrorCode), 0, true);
            } else {
              const std::string text = CompileStatsText(Workspace.CurrentProblem, 0);
              if (Run.BatchMode) {
                Run.ErrorText = text;
                Run.ErrorCode = msgTextInErrorText;
                Compilation.CountsTextInErrorText = true;
              } else {
                DisplayMessage(text, 1, false);
              }
            }
          }
        } else if (!Workspace.LoadingLibrary && Run.ErrorCode <= 0 &&
                   (Compilation.CompilePass == 2 || !Compilation.RecompileNeeded)) {
          if (CompilerHooks().RunSolve) CompilerHooks().RunSolve();
        }
      }
    }
  }
  Compilation.EquationTextBuffer.clear();
  if (Run.ErrorCode > 0) {
    Workspace.SolutionAvailable = false;
    Workspace.Compiled = false;
  } else {
    Workspace.Compiled = true;
  }
  Services().SetBusyCursor(false);
}

void RunDoLastBlock() {
  Compilation.DoLastPass = true;
  TProblemRec* m = Workspace.MainProblem;
  const TCurrentProblemScope inMain(m);
  for (int i = 1; i <= m->Model.DisplayCount; ++i) {
    TVariableRec* r = m->Var(m->Model.DisplayList[i]);
    if (!r) continue;
    const int16_t old = r->FirstUse;
    r->FirstUse = Run.TableRunNumber > 0 ? -2 : -1;
    if (old > 0) RemoveFromFirstUseList(m->Model.DisplayList[i]);
  }
  m->Model.EquationsToSolve = 0;
  Compilation.CompilePass = 1;
  Compilation.RecompileNeeded = false;
  CompileText(false, true);
  Compilation.DoLastLines.clear();
}

void UpdateArrayDimensions() {
  TProblemRec* m = Workspace.MainProblem;
  int largest = -32766, smallest = 32766;
  std::vector<std::string> names;
  std::set<std::string> seen;
  for (int i = 1; i <= m->Model.DisplayCount; ++i) {
    TVariableRec* r = m->Var(m->Model.DisplayList[i]);
    if (!r || r->Name.empty() || r->Name[0] == '@' || r->DisplayStyle <= 0) continue;
    const size_t open = r->Name.find('[');
    if (open == std::string::npos) continue;
    size_t close = open + 1;
    while (close < r->Name.size() && r->Name[close] != ']' &&
           r->Name[close] != Settings.ListSeparator)
      ++close;
    int index = r->SubscriptWord;
    if (index == -32766) {
      bool ok = false;
      index = ParseInteger(r->Name.substr(open + 1, close - open - 1), ok);
      if (!ok) continue;
      r->SubscriptWord = static_cast<int16_t>(std::clamp(index, -32765, 32767));
    }
    largest = std::max(largest, index);
    smallest = std::min(smallest, index);
    std::string generic = r->Name.substr(0, open + 1) + "i" +
                          (close < r->Name.size() ? r->Name.substr(close) : std::string());
    if (generic.size() > MaxNameLength) generic.resize(MaxNameLength);
    if (seen.insert(NameKey(generic)).second) names.push_back(generic);
  }
  if (!names.empty()) {
    SetArraysTableSize(largest - smallest + 1, static_cast<int32_t>(names.size()));
    Services().SetArraysTableSize(largest - smallest + 1, static_cast<int32_t>(names.size()));
  }
  Compilation.RecompileNeeded = true;
}

void CompileAndSolve(bool showCounts, bool integralTableSetUp) {
  if (!Workspace.MainProblem && CompilerHooks().InitProblems) CompilerHooks().InitProblems();
  if (!Workspace.MainProblem) return;
  Compilation.CountsTextInErrorText = false;
  Compilation.ArrayDimsUsed = false;
  // The one-unknown equations solved while compiling count against the time limit too.
  Solving.SolveStartTime = UI().TickCount();
  ClearTraceback();
  // Each calculation traces afresh, with room for the default number of
  // values unless its $TRACE asks for another.
  ClearTrace();
  Workspace.TraceCapacity = DefaultTraceCapacity;
  ClearRandomValues();
  Compilation.DoLastPass = Compilation.DoLastPresent = Compilation.DoLastOpen = false;
  Compilation.DoLastLines.clear();
  Compilation.TableRunDependent = false;
  Compilation.RecompileNeeded = false;
  ResetConditionalState();
  Compilation.CompilePass = 1;
  CompileText(showCounts, integralTableSetUp);
  // The first pass asked for array dimensions: the Arrays table is sized.
  if (Compilation.ArrayDimsUsed) UpdateArrayDimensions();
  // The second pass, which reports what the first one only noted.
  if (Compilation.RecompileNeeded && Run.ErrorCode <= 0) {
    Run.ErrorCode = 0;
    for (int v = 1; v <= Workspace.CurrentProblem->Model.VariableCount; ++v) {
      TVariableRec* r = Workspace.CurrentProblem->Var(v);
      if (!r) continue;
      r->TableMark = r->FirstUse;
      if (r->FirstUse < 0) r->SavedValue = r->Value;
    }
    Compilation.CompilePass = 2;
    ClearSolution(2);
    CompileText(showCounts, integralTableSetUp);
  }
  // The $DOLAST block after a successful solve.
  if (Compilation.DoLastPresent && Workspace.SolutionAvailable && Run.ErrorCode <= 0 &&
      !Run.CheckOnly && Run.TableRunNumber == 0)
    RunDoLastBlock();
}

void CheckOpenedEquations(bool keepSolution) {
  Run.ErrorCode = 0;
  Compilation.CompileOnly = true;
  if (!Workspace.Compiled) CheckEquations(keepSolution);
  Compilation.CompileOnly = false;
  Run.Calculating = false;
}

void CheckEquations(bool keepSolution) {
  // Busy while it compiles, unless a calculation that runs it is already.
  struct TBusy {
    const bool calculating = Run.Calculating, checkCompile = Run.CheckCompile;
    TBusy() {
      if (!calculating) Run.Calculating = Run.CheckCompile = true;
    }
    ~TBusy() {
      Run.Calculating = calculating;
      Run.CheckCompile = checkCompile;
    }
  } busy;
  Run.ErrorCode = 0;
  Run.CheckOnly = true;
  if (!keepSolution) Compilation.CompileOnly = true;
  if (!Workspace.Compiled || Compilation.DoLastPresent) {
    const bool doLast = Compilation.DoLastPresent;
    Compilation.DoLastPresent = false;
    CompileAndSolve(false, false);
    Compilation.DoLastPresent = doLast;
  } else {
    keepSolution = false;
  }
  Workspace.SolutionAvailable = false;
  const TCurrentProblemScope inMain(Workspace.MainProblem);
  if (keepSolution)
    for (int32_t v : ParametricColumnVariables()) NoteVariableUse(v, std::string());
  if (keepSolution && Run.ErrorCode <= 0) {
    Services().SetBusyCursor(true);
    if (!Workspace.Compiled) SolveSingleEquations(true);
    Workspace.Compiled = Run.ErrorCode <= 0;
    Run.ErrorCode = 0;
  }
  Services().SetBusyCursor(false);
}

}  // namespace kov
