#include "compiler/LibraryFiles.h"

#include <algorithm>
#include <filesystem>
#include <unordered_map>

#include "compiler/Compile.h"
#include "compiler/CompileState.h"
#include "compiler/CompilerHooks.h"
#include "compiler/Routines.h"
#include "core/QuotedParam.h"
#include "core/BinaryIO.h"
#include "core/EquationEditor.h"
#include "core/Numbers.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"
#include "core/NotedFileNames.h"
#include "solver/OutsideCalls.h"

namespace kov {

namespace {

namespace fs = std::filesystem;

// The largest library text read (as the largest equations text).
constexpr size_t MaxLibraryTextBytes = 64u * 1024u * 1024u;

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool SamePath(const std::string& a, const std::string& b) {
  return !a.empty() && UpperAscii(a) == UpperAscii(b);
}

// The routine table as it stands: entry i is the record at index i.
std::vector<TRoutineRec*> RoutineTableSnapshot() {
  std::vector<TRoutineRec*> table(static_cast<size_t>(Workspace.RoutineCount) + 1, nullptr);
  for (int32_t i = 1; i <= Workspace.RoutineCount; ++i)
    table[static_cast<size_t>(i)] = Workspace.RoutineTable[static_cast<size_t>(i)].get();
  return table;
}

// After routines moved in the table (Before: the table before), the indices
// that the compiled records and the compiler keep follow them: the call
// records' routine numbers, the routine being compiled, the definition order
// and the locals' owner. A routine that left the table becomes 0. The index
// written into a call's code is found again by name when the call runs.
void FollowMovedRoutines(const std::vector<TRoutineRec*>& before) {
  std::unordered_map<const TRoutineRec*, int32_t> now;
  for (int32_t i = 1; i <= Workspace.RoutineCount; ++i)
    if (TRoutineRec* r = Workspace.RoutineTable[static_cast<size_t>(i)].get()) {
      now[r] = i;
      for (TLocalVarRec& l : r->Locals) l.Routine = i;
    }
  auto newIndex = [&](int32_t old) -> int32_t {
    if (old <= 0 || old >= static_cast<int32_t>(before.size())) return old;
    const auto it = now.find(before[static_cast<size_t>(old)]);
    return it == now.end() ? 0 : it->second;
  };
  auto fixRecord = [&](TEquationRec* e) {
    for (TCallRecord* c = e->FunctionCalls(); c; c = c->Next)
      if (c->Kind > 0) c->Kind = newIndex(c->Kind);
  };
  auto fixChain = [&](TEquationRec* e) {
    for (; e; e = e->Next) fixRecord(e);
  };
  for (TProblemRec* p : Workspace.ProblemList)
    if (p) fixChain(p->Model.EquationList);
  for (int32_t i = 1; i <= Workspace.RoutineCount; ++i)
    if (TRoutineRec* r = Workspace.RoutineTable[static_cast<size_t>(i)].get())
      for (const std::unique_ptr<TEquationRec>& e : r->Statements)
        if (e) fixRecord(e.get());
  fixChain(Compilation.CompiledEquationCache);
  if (Compilation.MainCacheSaved) fixChain(Compilation.SavedMainCache);
  Workspace.CurrentRoutine = newIndex(Workspace.CurrentRoutine);
  for (std::string& entry : Compilation.RoutineOrder) {
    const std::string tag = "FuncProc ";
    if (entry.rfind(tag, 0) != 0) continue;
    bool ok = false;
    const int n = ParseInteger(entry.substr(tag.size()), ok);
    if (ok) entry = tag + std::to_string(newIndex(n));
  }
  // The compiler's index of locals belongs to a routine number.
  Compilation.LocalIndex.clear();
  Compilation.LocalIndexRoutine = 0;
  Compilation.LocalIndexCount = 0;
}

// Removes the table's empty entries, keeping the order.
void CompactRoutineTable() {
  int32_t kept = 0;
  for (int32_t i = 1; i <= Workspace.RoutineCount; ++i) {
    auto& slot = Workspace.RoutineTable[static_cast<size_t>(i)];
    if (!slot) continue;
    if (++kept != i) Workspace.RoutineTable[static_cast<size_t>(kept)] = std::move(slot);
  }
  for (int32_t i = kept + 1; i <= Workspace.RoutineCount; ++i)
    Workspace.RoutineTable[static_cast<size_t>(i)].reset();
  Workspace.RoutineCount = kept;
}

void DisposeTakenRoutine(std::unique_ptr<TRoutineRec>& r) {
  if (!r) return;
  SaveLocalVariableUnits(*r);
  r.reset();
}

// Compiles the library text Text as the document is compiled (the editor
// holds it meanwhile); true without error.
bool CompileLibraryText(const std::string& text) {
  // The library is compiled in an editor of its own: the user's equations
  // stay in the equations window, also while a message about the library
  // (an error in one of its lines) is up, and no colouring or selection of
  // the library's lines reaches them.
  struct TLibraryEditorScope {
    THeadlessEditor Editor;
    TEquationEditor* User = &EquationEditor();
    TLibraryEditorScope() { SetEquationEditor(&Editor); }
    ~TLibraryEditorScope() { SetEquationEditor(User); }
  };
  const bool savedDocumentSaved = Workspace.DocumentSaved;
  const bool savedCheckOnly = Run.CheckOnly;
  bool ok = false;
  {
    TLibraryEditorScope scope;
    scope.Editor.SetText(text);
    Run.CheckOnly = false;
    Run.ErrorCode = 0;
    Run.StopRequested = false;
    CompileAndSolve(true, false);
    ok = Run.ErrorCode <= 0 && !Run.StopRequested;
  }
  Run.CheckOnly = savedCheckOnly;
  Workspace.DocumentSaved = savedDocumentSaved;
  // The main program compiled with the library is none of the document's.
  Workspace.Compiled = false;
  Workspace.SolutionAvailable = false;
  return ok;
}

}  // namespace

bool LibraryDocumentTextOf(const std::vector<uint8_t>& raw, const std::string& path, std::string& text,
                           bool plainLibrary, bool* converted) {
  const int document = CompilerHooks().LibraryDocumentText
                           ? CompilerHooks().LibraryDocumentText(raw, path, plainLibrary, text)
                           : 0;
  if (converted) *converted = document > 0;
  if (document == 0) text = Utf8ToText(std::string(raw.begin(), raw.end()));
  if (document >= 0) return true;
  Run.ErrorCode = msgReadFileError;
  return false;
}

std::string LibraryPathOf(const std::string& fileName) {
  std::error_code ec;
  const std::string& name = fileName;
  const fs::path absolute = fs::absolute(fs::path(name), ec);
  return ec ? name : absolute.lexically_normal().string();
}

bool IsLibraryTextLoaded(const std::string& path) {
  for (int32_t i = 1; i <= Workspace.RoutineCount; ++i)
    if (const TRoutineRec* r = Routine(i); r && r->LibraryRoutine && SamePath(r->LibraryFile, path))
      return true;
  for (size_t k = 1; k < Workspace.ProblemList.size(); ++k)
    if (const TProblemRec* p = Workspace.ProblemList[k];
        p && p->Model.Library && SamePath(p->Model.LibraryFile, path))
      return true;
  return false;
}

std::string LibraryHelpFileOf(const std::string& path) {
  // The extension is that of the file name: a "." in a folder name is none.
  const std::string name = FileNameOf(path);
  const size_t dot = name.rfind('.');
  const std::string stem =
      FolderOf(path) + (dot == std::string::npos ? name : name.substr(0, dot));
  for (const char* ext : {".CHM", ".HTM", ".PDF", ".HLP"}) {
    for (const std::string& candidate : {stem + ext, stem + LowerCase1252(ext)}) {
      std::error_code ec;
      if (fs::is_regular_file(fs::path(candidate), ec)) return candidate;
    }
  }
  return std::string();
}

void SortUserRoutines(int32_t lo, int32_t hi) {
  if (lo + hi < 2) return;
  lo = std::max(lo, 1);
  hi = std::min(hi, Workspace.RoutineCount);
  if (lo >= hi) return;
  const std::vector<TRoutineRec*> before = RoutineTableSnapshot();
  auto first = Workspace.RoutineTable.begin() + lo, last = Workspace.RoutineTable.begin() + hi + 1;
  std::stable_sort(first, last,
                   [](const std::unique_ptr<TRoutineRec>& a, const std::unique_ptr<TRoutineRec>& b) {
                     if (!a || !b) return a && !b;  // empty entries last
                     return UpperAscii(a->Name) < UpperAscii(b->Name);
                   });
  FollowMovedRoutines(before);
}

void BeginLibraryTextLoad(TLibraryTextLoad& load, const std::string& path) {
  load.Path = path;
  load.HelpFile = LibraryHelpFileOf(path);
  load.OuterFileName = Workspace.LibraryFileBeingLoaded;
  if (Workspace.LibraryLoadChain.empty()) Workspace.AskBeforeReplacingLibraryRoutines = true;
  // Shown in messages: the program's text, noted so that a box shows the
  // name as the file system has it.
  Workspace.LibraryFileBeingLoaded = NotedFileName(FileNameOf(path));
  Workspace.LibraryLoadChain.push_back(path);
  load.Replaced.clear();
  // A library that includes another: what the outer load has made so far
  // stays its own.
  load.OuterRoutines.clear();
  load.OuterProblems.clear();
  for (TProblemRec* p : Workspace.ProblemList)
    if (p) {
      if (p->Model.MadeByLibraryLoad) load.OuterProblems.push_back(p);
      p->Model.MadeByLibraryLoad = 0;
    }
  for (int32_t i = 1; i <= Workspace.RoutineCount; ++i)
    if (TRoutineRec* r = Routine(i); r && r->MadeByLibraryLoad) load.OuterRoutines.push_back(r);
  const std::vector<TRoutineRec*> before = RoutineTableSnapshot();
  bool moved = false;
  for (int32_t i = 1; i <= Workspace.RoutineCount; ++i) {
    auto& slot = Workspace.RoutineTable[static_cast<size_t>(i)];
    if (!slot) continue;
    slot->MadeByLibraryLoad = 0;
    if (slot->LibraryRoutine && SamePath(slot->LibraryFile, path)) {
      load.Replaced.push_back(std::move(slot));
      moved = true;
    }
  }
  if (moved) {
    CompactRoutineTable();
    FollowMovedRoutines(before);
  }
}

void EndLibraryTextLoad(TLibraryTextLoad& load, bool failed) {
  const std::vector<TRoutineRec*> before = RoutineTableSnapshot();
  if (failed) {
    bool disposed = false;
    for (int32_t i = 1; i <= Workspace.RoutineCount; ++i) {
      TRoutineRec* r = Routine(i);
      if (r && r->MadeByLibraryLoad) {
        DisposeRoutine(i);
        disposed = true;
      }
    }
    // The compiler may still point into the statements just freed.
    if (disposed) {
      Workspace.CurrentEquation = nullptr;
      Compilation.PreviousEquation = nullptr;
      Compilation.PendingIfTargets = nullptr;
      Compilation.LastIfCondition = nullptr;
      Compilation.IfBlockStack.clear();
    }
    CompactRoutineTable();
    for (std::unique_ptr<TRoutineRec>& r : load.Replaced) {
      if (!r) continue;
      if (Workspace.RoutineCount >= MaxRoutines) {
        DisposeTakenRoutine(r);
        continue;
      }
      Workspace.RoutineCount += 1;
      Workspace.RoutineTable[static_cast<size_t>(Workspace.RoutineCount)] = std::move(r);
    }
    // Modules it made are no library's and no text's: they cannot be called
    // and go with the next new document.
    for (size_t k = 1; k < Workspace.ProblemList.size(); ++k) {
      TProblemRec* p = Workspace.ProblemList[k];
      if (!p || !p->Model.MadeByLibraryLoad) continue;
      p->Model.MadeByLibraryLoad = 0;
      p->Model.Library = 0;
      p->Model.DefinedInText = 0;
      p->Model.Active = 0;
      p->Model.LibraryFile.clear();
      p->Model.LibraryHelpFile.clear();
    }
  } else {
    for (std::unique_ptr<TRoutineRec>& r : load.Replaced) DisposeTakenRoutine(r);
    for (int32_t i = 1; i <= Workspace.RoutineCount; ++i) {
      TRoutineRec* r = Routine(i);
      if (!r || !r->MadeByLibraryLoad) continue;
      r->LibraryRoutine = 1;
      r->LibraryFile = load.Path;
      r->LibraryHelpFile = load.HelpFile.empty() ? std::string("$") : load.HelpFile;
      r->MadeByLibraryLoad = 0;
    }
    for (size_t k = 1; k < Workspace.ProblemList.size(); ++k) {
      TProblemRec* p = Workspace.ProblemList[k];
      if (!p || !p->Model.MadeByLibraryLoad) continue;
      p->Model.Library = 1;
      p->Model.TextStart = p->Model.TextEnd = -1;
      p->Model.LibraryFile = load.Path;
      p->Model.LibraryHelpFile = load.HelpFile;
      p->Model.MadeByLibraryLoad = 0;
    }
    const std::string entry =
        load.Path + (load.HelpFile.empty() ? std::string() : std::string(1, '\x01') + load.HelpFile);
    std::vector<std::string>& list = Workspace.LibraryFileList;
    if (std::find(list.begin(), list.end(), entry) == list.end()) list.push_back(entry);
  }
  load.Replaced.clear();
  FollowMovedRoutines(before);
  for (int32_t i = 1; i <= Workspace.RoutineCount; ++i)
    if (TRoutineRec* r = Routine(i);
        r && std::find(load.OuterRoutines.begin(), load.OuterRoutines.end(), r) != load.OuterRoutines.end())
      r->MadeByLibraryLoad = 1;
  for (TProblemRec* p : Workspace.ProblemList)
    if (p && std::find(load.OuterProblems.begin(), load.OuterProblems.end(), p) != load.OuterProblems.end())
      p->Model.MadeByLibraryLoad = 1;
  Workspace.LibraryFileBeingLoaded = load.OuterFileName;
  if (!Workspace.LibraryLoadChain.empty()) Workspace.LibraryLoadChain.pop_back();
}

bool IsLibraryTextBeingLoaded(const std::string& path) {
  for (const std::string& p : Workspace.LibraryLoadChain)
    if (SamePath(p, path)) return true;
  return false;
}

bool LoadLibraryFile(const std::string& fileName, bool quiet) {
  const bool wasLoading = Workspace.LoadingLibrary;
  Workspace.LoadingLibrary = true;
  const std::string path = LibraryPathOf(fileName);
  {
    std::error_code ec;
    const fs::path here = fs::current_path(ec);
    if (!ec) AddSearchDirectory(here.string() + "/");
  }
  if (!FolderOf(path).empty()) AddSearchDirectory(FolderOf(path));
  bool loaded = false;
  if (IsCompiledLibraryName(fileName)) {
    LoadCompiledLibraryFile(path);
    loaded = IsCompiledLibraryLoaded(path);
  } else if (IsLibraryTextBeingLoaded(path)) {
    const std::string shown = "Library file " + FileNameOf(path) + " includes itself.";
    Run.ErrorText = "Library file " + NotedFileName(FileNameOf(path)) + " includes itself.";
    Run.ErrorCode = msgTextInErrorText;
    DisplayFileMessage(shown, 0, true);
  } else if (IsLibraryTextLoaded(path) &&
             (quiet || DisplayFileMessage("Library file " + FileNameOf(path) +
                                              " has been previously loaded.  Reload?",
                                          -2, true) != mrOK)) {
    loaded = true;  // left as it was loaded
  } else {
    std::vector<uint8_t> raw;
    int io = 0;
    // Only a regular file is read (a pipe may never end), and only up to a
    // size far beyond any library.
    const std::string kind = NonRegularFileKind(path);
    if (!kind.empty() || !ReadFileBytes(path, raw, io, MaxLibraryTextBytes + 1) ||
        raw.size() > MaxLibraryTextBytes) {
      if (kind.empty() && raw.size() <= MaxLibraryTextBytes) {
        if (io == 2) {
          DisplayFileMessage(FileMessageText(msgFileNotFound, 1, path), 0, true);
        } else {
          ShowIOError(io);
        }
      }
      const std::string why = !kind.empty() ? " is " + kind + ", not a file."
                              : raw.size() > MaxLibraryTextBytes
                                  ? " is too large: at most " + std::to_string(MaxLibraryTextBytes) + " bytes are read."
                                  : " could not be read.";
      const std::string shown = "Library file " + FileNameOf(path) + TextToUtf8(why);
      Run.ErrorText = "Library file " + NotedFileName(FileNameOf(path)) + why;
      Run.ErrorCode = msgTextInErrorText;
      if (!kind.empty() || raw.size() > MaxLibraryTextBytes) DisplayFileMessage(shown, 0, true);
    } else if (std::string text; LibraryDocumentTextOf(raw, path, text, true)) {
      TLibraryTextLoad load;
      BeginLibraryTextLoad(load, path);
      Workspace.LibraryLinesInEditor = true;
      const bool ok = CompileLibraryText(text);
      Workspace.LibraryLinesInEditor = false;
      EndLibraryTextLoad(load, !ok);
      loaded = ok;
    }
  }
  Workspace.LoadingLibrary = wasLoading;
  return loaded;
}

}  // namespace kov
