/*
 * Loads user-written functions and procedures from shared libraries, keeps a record of each in
 * Outside, and runs them when compiled equation code asks for one. Loading fills the two record
 * lists and gives every record a serial number; the code words 255 and 254 take that serial from
 * the evaluation stack, find the record again and call its entry point. Calls into library code
 * run under a signal guard, so a fault becomes an error in Run or a shown message. Procedures also
 * remember their last inputs and outputs, and InstallOutsideCalls must run before the evaluator
 * meets either code word.
 */
#include "solver/OutsideCalls.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <csetjmp>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/CodeWords.h"
#include "core/Globals.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/Rounding.h"
#include "core/RunState.h"
#include "core/StateRegistry.h"
#include "core/TextUtil.h"
#include "solver/Evaluate.h"
#include "core/NotedFileNames.h"

namespace kov {

TOutsideRoutineState Outside;

namespace {

// A reset lets go of the routines loaded from libraries; the built-in
// procedures (which have no library) stay, with their numbers.
template <class T>
int32_t KeepBuiltIn(std::vector<std::unique_ptr<T>>& list) {
  // A null Module is the mark of a built-in record, so AddBuiltinProcedureRecord leaves it unset.
  // The result is the highest serial kept, not the list's length: with serials 1 and 4 left it is
  // 4, and the next record gets 5 without clashing.
  std::erase_if(list, [](const std::unique_ptr<T>& r) { return r->Module != nullptr; });
  int32_t last = 0;
  for (const auto& r : list) last = std::max(last, r->Serial);
  return last;
}

// The memos are cleared last, so the built-in procedures that survive also start without
// remembered answers. Pointers to removed records are dangling after this.
void ResetOutside() {
  Outside.ExternalFunctionCount = KeepBuiltIn(Outside.ExternalFunctionList);
  Outside.ExternalProcedureCount = KeepBuiltIn(Outside.ExternalProcedureList);
  Outside.LibraryDLLNames.clear();
  Outside.LoadedFiles.clear();
  Outside.CallsMade = 0;
  ClearOutsideCallMemos();
}

// Outside is defined above in the same source file, so it exists before this entry takes a span
// over it.
TStateRegistration outsideEntry{
    {"Outside", "solver/OutsideCalls.h", TStateKind::Object, slSolver, 2, &ResetOutside, {}, {SpanOf(Outside)}}};

// ---- The guard around a call into user code -----------------------------------------
// A fault inside a routine (a bad pointer, a trap) ends the call instead of
// the program: the handlers jump back to the guard, which reports it.
sigjmp_buf GuardJump;
// Nonzero only while GuardJump describes a live frame of Guarded. It is volatile sig_atomic_t
// because a signal handler reads it while ordinary code writes it.
volatile sig_atomic_t GuardActive = 0;

// The signal number is never 0, so the jump makes sigsetjmp return nonzero and Guarded takes its
// failure branch. With no guarded call running, the default action is put back and the signal
// raised again, so the program ends as it would without this handler.
void GuardSignal(int sig) {
  if (GuardActive) siglongjmp(GuardJump, sig);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

// Runs Call; false when it faulted or threw.
template <class F>
bool Guarded(F&& call) {
  // The previous handlers are saved here and put back on every way out, so a host that has its own
  // handlers keeps them outside the call.
  struct sigaction act {}, oldSegv{}, oldBus{}, oldFpe{}, oldIll{};
  act.sa_handler = &GuardSignal;
  sigemptyset(&act.sa_mask);
  // SA_NODEFER leaves the signal unblocked while its handler runs. That matters because the
  // handler leaves by a jump instead of returning, and a later fault of the same kind must still
  // be delivered.
  act.sa_flags = SA_NODEFER;
  sigaction(SIGSEGV, &act, &oldSegv);
  sigaction(SIGBUS, &act, &oldBus);
  sigaction(SIGFPE, &act, &oldFpe);
  sigaction(SIGILL, &act, &oldIll);
  bool ok = true;
  // The second argument saves the signal mask, which the jump then restores. GuardActive is set
  // only after the buffer is filled. A jump runs no destructors of the frames it leaves, so the
  // loading and calling code builds its vectors, text buffers and folder scopes outside the lambda
  // and keeps only the raw call inside.
  if (sigsetjmp(GuardJump, 1) == 0) {
    GuardActive = 1;
    try {
      call();
    } catch (...) {
      ok = false;
    }
  } else {
    ok = false;
  }
  GuardActive = 0;
  sigaction(SIGSEGV, &oldSegv, nullptr);
  sigaction(SIGBUS, &oldBus, nullptr);
  sigaction(SIGFPE, &oldFpe, nullptr);
  sigaction(SIGILL, &oldIll, nullptr);
  return ok;
}

// The current folder becomes Folder for the call and is restored after it.
class TFolderScope {
 public:
  // When the current folder cannot be read nothing is changed, since there would be nowhere to
  // return to. Otherwise it joins the search directories even if Folder is empty. Changed becomes
  // true only after a successful switch, which is what the destructor relies on.
  explicit TFolderScope(const std::string& folder) {
    std::error_code ec;
    Saved = std::filesystem::current_path(ec);
    if (ec) return;
    AddSearchDirectory(Saved.string());
    if (!folder.empty()) {
      std::filesystem::current_path(folder, ec);
      Changed = !ec;
    }
  }
  ~TFolderScope() {
    std::error_code ec;
    if (Changed) std::filesystem::current_path(Saved, ec);
  }

 private:
  std::filesystem::path Saved;
  bool Changed = false;
};

// The text argument and the error text share one buffer: the routine reads its argument from S and
// may write a message over it. Argument keeps the original for comparison. A text index of 0 or
// less stands for no text.
struct TTextBuffer {
  char S[ExternalTextBufferSize] = {};
  std::string Argument;
  explicit TTextBuffer(int32_t textIndex) {
    if (textIndex > 0) Argument = GetStringConstant(textIndex);
    // Copying one character less than the size leaves the final zero of the cleared array in
    // place, so a long argument is cut but still terminated.
    std::strncpy(S, Argument.c_str(), ExternalTextBufferSize - 1);
  }
  // The routine's error text; "" when none (an unchanged argument is none).
  std::string Returned() {
    // The routine may have overwritten the terminator, so it is set again before S is read as a
    // string.
    S[ExternalTextBufferSize - 1] = 0;
    std::string t(S);
    // The argument is cut the same way as on entry. Compared in full, an argument longer than the
    // buffer would differ from its own copy and be taken for an error message.
    if (t == Argument.substr(0, ExternalTextBufferSize - 1)) return "";
    return t;
  }
};

// A chain of nodes over Values (the nodes live in Nodes).
TExternalValueNode* BuildChain(std::vector<TExternalValueNode>& nodes, const std::vector<double>& values) {
  // All nodes are made before any address is taken, because growing the vector later would move
  // them and break the links. The caller must keep Nodes alive and unresized during the call. No
  // values give a null chain.
  nodes.assign(values.size(), TExternalValueNode{0, nullptr});
  for (size_t i = 0; i < values.size(); ++i) {
    nodes[i].Value = values[i];
    nodes[i].Next = i + 1 < values.size() ? &nodes[i + 1] : nullptr;
  }
  return nodes.empty() ? nullptr : &nodes[0];
}

// Only records the error in Run, for a caller in the middle of an evaluation; ShowLoadError below
// displays its message at once instead.
void SetRoutineFault(const std::string& name) {
  SetMessageParam(1, name);
  Run.ErrorText = MessageText(msgExternalAccessFailed) + MessageText(msgExternalProtocolChanged);
  Run.ErrorCode = msgTextInErrorText;
}

void ShowLoadError(int msg, const std::string& p1, const std::string& p2 = "") {
  SetMessageParam(1, p1);
  if (!p2.empty()) SetMessageParam(2, p2);
  DisplayMessage(MessageText(msg), 0, true);
}

// An empty folder becomes the current one, and a folder that already ends in a slash is left as it
// is. If the current folder cannot be read the result stays empty, and names built on it remain
// relative.
std::string FolderWithSlash(std::string folder) {
  if (folder.empty()) {
    std::error_code ec;
    folder = std::filesystem::current_path(ec).string();
  }
  // "." is a folder too: without its slash "." + "LIB.DLF" named a hidden file.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// The order of Paths is the order of preference.
std::string FirstExisting(const std::vector<std::string>& paths) {
  for (const std::string& p : paths)
    if (FileExistsOnPath(p)) return p;
  return "";
}

// The first of Paths that exists, each tried with its extension as written
// and then in lower case (this file system tells case apart; the names
// users give help files vary).
std::string FirstExistingEitherCase(const std::vector<std::string>& paths) {
  for (const std::string& p : paths) {
    if (FileExistsOnPath(p)) return p;
    const size_t dot = p.find_last_of('.');
    // A dot followed by a slash belongs to a folder name, as in "/a.b/FILE", so there is no
    // extension to lower. Otherwise only the part from the last dot changes: "LIB.CHM" is tried
    // again as "LIB.chm".
    if (dot == std::string::npos || p.find('/', dot) != std::string::npos) continue;
    std::string lower = p;
    for (size_t i = dot; i < lower.size(); ++i)
      lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(lower[i])));
    if (lower != p && FileExistsOnPath(lower)) return lower;
  }
  return "";
}

// The help file of a library of several routines is named after the
// library: Dir + the library's file name with its first ".DLL" (in any case),
// else its extension, replaced by Ext.
std::string LibraryHelpPath(const std::string& dir, const std::string& libraryFile, const char* ext) {
  std::string name = std::filesystem::path(libraryFile).filename().string();
  // The search runs on an upper-case copy, but the replacement is made in the original, so the
  // rest keeps its case: "Props.dll" with ".CHM" gives "Props.CHM". A name without ".DLL", such as
  // "props.so", goes through the other branch and gives "props.CHM".
  const size_t dll = UpperAscii(name).find(".DLL");
  if (dll != std::string::npos) {
    name.replace(dll, 4, ext);
  } else {
    const size_t dot = name.find_last_of('.');
    // A dot in first place starts a hidden file's name rather than an extension, so such a name is
    // kept whole and Ext is added.
    name = (dot == std::string::npos || dot == 0 ? name : name.substr(0, dot)) + ext;
  }
  return dir + name;
}

// "name.ext" -> "NAME" when the upper-case name holds Ext, else "".
std::string RoutineNameOf(const std::string& fileName, const std::string& ext) {
  // The cut to 30 characters comes before the search, so the four-character extension has to lie
  // within them and a name can have at most 26. For example "pump.dlf" gives "PUMP".
  std::string u = UpperAscii(fileName).substr(0, 30);
  const size_t k = u.find(ext);
  return k == std::string::npos ? std::string() : u.substr(0, k);
}

std::string FileNameOf(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

}  // namespace

// Names are compared exactly, so the caller passes the upper-case key. The list holds owning
// pointers, so the returned record keeps its address while others are added; a reset or an unload
// ends its life.
TExternalFunction* FindExternalFunction(const std::string& upperName) {
  for (auto& f : Outside.ExternalFunctionList)
    if (f->Name == upperName) return f.get();
  return nullptr;
}

TExternalRoutine* FindExternalProcedure(const std::string& upperName) {
  for (auto& r : Outside.ExternalProcedureList)
    if (r->Name == upperName) return r.get();
  return nullptr;
}

// Compiled code carries serials rather than pointers, so code that outlives its routine gets null
// here and an error in the evaluator.
TExternalFunction* ExternalFunctionBySerial(int32_t serial) {
  for (auto& f : Outside.ExternalFunctionList)
    if (f->Serial == serial) return f.get();
  return nullptr;
}

TExternalRoutine* ExternalProcedureBySerial(int32_t serial) {
  for (auto& r : Outside.ExternalProcedureList)
    if (r->Serial == serial) return r.get();
  return nullptr;
}

// ---- Loading -------------------------------------------------------------------------

// Opens a file of one routine (FileName in Dir unless it names a folder);
// false, with message 368 shown, when it cannot be loaded.
static bool OpenRoutineFile(std::shared_ptr<TSharedLibrary>& module, const std::string& dir,
                            const std::string& fileName) {
  // Module is replaced even when opening fails, so the caller must give up on false and not use
  // it.
  module = std::make_shared<TSharedLibrary>();
  const std::string path = fileName.find('/') == std::string::npos ? dir + fileName : fileName;
  if (module->Open(path)) return true;
  ShowLoadError(msgReadFileError, module->Error(), NotedFileName(UpperAscii(FileNameOf(fileName))).substr(0, 30));
  return false;
}

// A routine of a library of several: the library's name is listed once.
static void NoteLibraryName(const std::string& dllName) {
  if (std::find(Outside.LibraryDLLNames.begin(), Outside.LibraryDLLNames.end(), dllName) ==
      Outside.LibraryDLLNames.end())
    Outside.LibraryDLLNames.push_back(dllName);
}

// Works in two ways. Without Module, the file holds one routine named after itself and is opened
// here; with Module, the library is already open and alias names the routine. An empty dllName
// goes with the first way and also decides which symbol and which help files are looked for.
bool LoadExternalFunction(const std::string& folder, const std::string& fileName,
                          const std::string& dllName, const std::string& alias,
                          std::shared_ptr<TSharedLibrary> module, bool ownsModule) {
  std::string candidate = NameKey(alias.empty() ? fileName : alias);
  candidate = candidate.substr(0, candidate.find('.'));
  // The first routine loaded under a name wins, and a duplicate is turned away before any file is
  // opened.
  if (FindExternalFunction(candidate.substr(0, 30))) return false;
  // Counted before the load can fail, so serials are unique but may have gaps.
  ++Outside.ExternalFunctionCount;
  auto f = std::make_unique<TExternalFunction>();
  const std::string dir = FolderWithSlash(folder);
  if (!module) {
    if (!OpenRoutineFile(module, dir, fileName)) return false;
    f->Name = RoutineNameOf(FileNameOf(fileName), ".DLF");
    if (f->Name.empty()) return false;
  } else {
    NoteLibraryName(dllName);
    f->Name = NameKey(alias).substr(0, 30);
  }
  // A single-function file exports its routine under the upper-case name; a
  // routine of a library of several under the name it gave.
  f->Entry = reinterpret_cast<TExternalFunctionEntry>(
      module->Symbol(dllName.empty() ? f->Name : alias.substr(0, 30)));
  if (!f->Entry) {
    ShowLoadError(msgExternalFunctionMissing, f->Name);
    return false;
  }
  // The record shares ownership of the library, which keeps it open for as long as Entry may be
  // called.
  f->Module = std::move(module);
  f->OwnsModule = ownsModule;
  // CallExternalFunction makes this the current folder during the call, so the routine can open
  // files beside it by bare name.
  f->Folder = dir;
  f->LibraryFile = dir + FileNameOf(fileName);
  if (dllName.empty()) {
    f->HelpFile = FirstExisting({dir + f->Name + ".HLP", dir + f->Name + ".HTM"});
  } else {
    // A routine of a library of several: the library's help file.
    f->HelpFile = FirstExistingEitherCase({LibraryHelpPath(dir, fileName, ".CHM"),
                                           LibraryHelpPath(dir, fileName, ".HLP"),
                                           LibraryHelpPath(dir, fileName, ".HTM")});
  }
  f->Serial = Outside.ExternalFunctionCount;
  Outside.ExternalFunctionList.push_back(std::move(f));
  return true;
}

bool LoadExternalProcedure(const std::string& folder, const std::string& fileName,
                           const std::string& dllName, const std::string& alias,
                           std::shared_ptr<TSharedLibrary> module, bool cStyle, bool ownsModule) {
  // The key is cut at its first dot, so a bare file name and a routine name without an extension
  // compare alike.
  std::string candidate = NameKey(alias.empty() ? fileName : alias);
  candidate = candidate.substr(0, candidate.find('.'));
  if (FindExternalProcedure(candidate.substr(0, 30))) return false;
  ++Outside.ExternalProcedureCount;
  auto r = std::make_unique<TExternalRoutine>();
  const std::string dir = FolderWithSlash(folder);
  if (!module) {
    if (!OpenRoutineFile(module, dir, fileName)) return false;
    const std::string base = FileNameOf(fileName);
    r->Name = RoutineNameOf(base, ".DLP");
    // Convention 0 passes linked chains of values and 1 passes arrays. For a file of one routine
    // the extension decides, ".DLP" or ".FDL", and cStyle is not looked at; cStyle counts only for
    // a routine of an open library.
    r->Convention = 0;
    if (r->Name.empty()) {
      r->Name = RoutineNameOf(base, ".FDL");
      r->Convention = 1;
    }
    if (r->Name.empty()) return false;
  } else {
    NoteLibraryName(dllName);
    r->Name = NameKey(alias).substr(0, 30);
    r->Convention = cStyle ? 0 : 1;
  }
  void* entry = module->Symbol(dllName.empty() ? r->Name : alias.substr(0, 30));
  if (!entry) {
    ShowLoadError(msgExternalProcedureMissing, r->Name);
    return false;
  }
  // Only the pointer that matches Convention is set, and callers must test Convention before
  // choosing which to call.
  if (r->Convention == 0)
    r->Entry = reinterpret_cast<TChainProcedureEntry>(entry);
  else
    r->FortranEntry = reinterpret_cast<TArrayProcedureEntry>(entry);
  r->Module = std::move(module);
  r->OwnsModule = ownsModule;
  r->Folder = dir;
  r->LibraryFile = dir + FileNameOf(fileName);
  if (dllName.empty()) {
    r->HelpFile = FirstExisting({dir + r->Name + ".CHM", dir + r->Name + ".HTM", dir + r->Name + ".HLP"});
  } else {
    // A routine of a library of several: the library's compiled help, else
    // a page of the routine's own name beside it (the ".HLP" one only in
    // the library's folder itself).
    r->HelpFile = FirstExistingEitherCase({LibraryHelpPath(dir, fileName, ".CHM")});
    if (r->HelpFile.empty()) r->HelpFile = FirstExisting({dir + r->Name + ".HTM"});
    if (r->HelpFile.empty()) {
      std::error_code ec;
      if (std::filesystem::is_regular_file(dir + r->Name + ".HLP", ec)) r->HelpFile = dir + r->Name + ".HLP";
    }
  }
  r->Serial = Outside.ExternalProcedureCount;
  Outside.ExternalProcedureList.push_back(std::move(r));
  return true;
}

// Asks an opened library for its routine names through up to three exported functions and loads
// each name with the same shared module. A missing export is skipped, so a library may offer just
// one kind.
void LoadDLLRoutines(const std::string& folder, const std::string& fileName) {
  auto module = std::make_shared<TSharedLibrary>();
  const std::string dir = FolderWithSlash(folder);
  const std::string path = fileName.find('/') == std::string::npos ? dir + fileName : fileName;
  if (!module->Open(path)) return;  // silently, as the scan of a folder expects
  const std::string dllName = UpperAscii(FileNameOf(fileName));
  // True once a record has been made. Only the first successful record is told that it owns the
  // module; a name refused as a duplicate does not use up that role.
  bool owned = false;
  for (int kind = 0; kind < 3; ++kind) {
    static const char* const exports[3] = {"DLFNames", "DLPNames", "FDLNames"};
    auto names = reinterpret_cast<TNamesEntry>(module->Symbol(exports[kind]));
    if (!names) continue;
    std::vector<char> buffer(5001, 0);
    // The exported function is user code too, so it runs under the guard. If it faults the scan
    // stops, but routines already loaded from earlier lists stay.
    if (!Guarded([&] { names(buffer.data()); })) {
      SetMessageParam(1, NotedFileName(FileNameOf(fileName)));
      DisplayMessage(MessageText(msgExternalAccessFailed), 0, true);
      return;
    }
    buffer.back() = 0;
    std::string list(buffer.data()), name;
    // The added comma closes the last name, so the loop needs no step after its end. "A, B" gives
    // "A" and "B", and blank entries such as the one in "A,,B" are passed over.
    list += ',';
    for (char c : list) {
      if (c != ',') {
        if (name.size() < 255) name += c;
        continue;
      }
      name = TrimBlanks(name);
      if (!name.empty()) {
        const bool made =
            kind == 0 ? LoadExternalFunction(dir, fileName, dllName, name, module, !owned)
                      : LoadExternalProcedure(dir, fileName, dllName, name, module, kind == 1, !owned);
        owned = owned || made;
      }
      name.clear();
    }
  }
}

// The result tells whether the extension is one of the known kinds, not whether anything was
// loaded: a library that fails to open still gives true.
bool LoadCompiledLibraryFile(const std::string& path) {
  const std::filesystem::path p(path);
  const std::string ext = UpperAscii(p.extension().string()).substr(0, 4);
  const std::string folder = p.has_parent_path() ? p.parent_path().string() : std::string();
  if (!folder.empty()) AddSearchDirectory(folder);
  const std::string name = p.filename().string();
  // Taken before loading, since the loaders' failures are not passed on; a higher total afterwards
  // shows that something was added.
  const size_t records = Outside.ExternalFunctionList.size() + Outside.ExternalProcedureList.size();
  if (ext == ".DLL" || ext == ".SO") {
    LoadDLLRoutines(folder, name);
  } else if (ext == ".DLP") {
    LoadExternalProcedure(folder, name, "", "", nullptr, true, true);
  } else if (ext == ".FDL") {
    LoadExternalProcedure(folder, name, "", "", nullptr, false, true);
  } else if (ext == ".DLF") {
    LoadExternalFunction(folder, name, "", "", nullptr, true);
  } else {
    return false;
  }
  // A library counts as loaded when it gave at least one routine.
  std::error_code ec;
  const std::string full = std::filesystem::absolute(p, ec).lexically_normal().string();
  if (Outside.ExternalFunctionList.size() + Outside.ExternalProcedureList.size() > records &&
      !IsCompiledLibraryLoaded(full))
    Outside.LoadedFiles.push_back(full);
  return true;
}

// The normalised text is compared first, which works even if the file has since gone. The file
// system is asked only after that, to recognise the same file under another path, such as a link.
bool IsCompiledLibraryLoaded(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::absolute(path, ec).lexically_normal();
  for (const std::string& f : Outside.LoadedFiles) {
    if (f == p.string()) return true;
    if (std::filesystem::equivalent(f, p, ec)) return true;
  }
  return false;
}

// Looks at the extension alone, so the file need not exist.
bool IsCompiledLibraryName(const std::string& path) {
  const std::string ext = UpperAscii(std::filesystem::path(path).extension().string());
  return ext == ".DLF" || ext == ".DLP" || ext == ".FDL" || ext == ".DLL" || ext == ".SO";
}

// The name is stored as given and must already be upper case to be found. If both entry points are
// passed the chain form is used and the array form dropped. Empty names, missing entry points and
// names already taken are refused.
bool AddBuiltinProcedureRecord(const std::string& upperName, TChainProcedureEntry chain,
                               TArrayProcedureEntry array) {
  if (upperName.empty() || (!chain && !array) || FindExternalProcedure(upperName)) return false;
  ++Outside.ExternalProcedureCount;
  auto r = std::make_unique<TExternalRoutine>();
  r->Name = upperName.substr(0, 30);
  r->LibraryFile = r->Name;
  r->Entry = chain;
  r->FortranEntry = chain ? nullptr : array;
  r->Convention = chain ? 0 : 1;
  r->Serial = Outside.ExternalProcedureCount;
  Outside.ExternalProcedureList.push_back(std::move(r));
  return true;
}

// Unlike a reset this removes the built-in procedures as well, and numbering starts again at 1.
// Serials in code compiled earlier may then find nothing or another routine, so that code must be
// compiled again.
void UnloadOutsideRoutines() {
  Outside.ExternalFunctionList.clear();
  Outside.ExternalProcedureList.clear();
  Outside.LibraryDLLNames.clear();
  Outside.LoadedFiles.clear();
  Outside.ExternalFunctionCount = 0;
  Outside.ExternalProcedureCount = 0;
}

// Functions keep no memo, so only procedures are visited. Emptying the array-form vectors is
// enough to force a call, because CallFortranProcedure expects at least 20 elements and treats any
// other size as a first call.
void ClearOutsideCallMemos() {
  for (auto& r : Outside.ExternalProcedureList) {
    r->HasLastInputs = r->HasLastOutputs = false;
    r->LastInputs.clear();
    r->LastOutputs.clear();
    r->FortranInputs.clear();
    r->FortranOutputs.clear();
    r->LastStringArgument = -1;
  }
}

bool CallGuarded(const std::function<void()>& call) { return Guarded([&] { call(); }); }

// Mode -1 asks the routine for its calling syntax instead of a calculation, and the text comes
// back in the buffer. A missing entry or a fault gives an empty string and leaves Run alone.
std::string ExternalFunctionSyntax(TExternalFunction& f) {
  char s[ExternalTextBufferSize] = {};
  TExternalValueNode node{0, nullptr};
  if (!f.Entry || !Guarded([&] { f.Entry(s, -1, &node); })) return "";
  s[ExternalTextBufferSize - 1] = 0;
  return s;
}

std::string ExternalProcedureSyntax(TExternalRoutine& r) {
  char s[ExternalTextBufferSize] = {};
  bool ok = false;
  if (r.Convention == 0 && r.Entry) {
    TExternalValueNode in{0, nullptr}, out{0, nullptr};
    ok = Guarded([&] { r.Entry(s, -1, &in, &out); });
  } else if (r.FortranEntry) {
    // The array form takes the mode by address and gets ten zeros each way, so a routine that
    // touches its arguments in this mode has real storage.
    int32_t mode = -1, n = 10, m = 10;
    double x[10] = {}, y[10] = {};
    ok = Guarded([&] { r.FortranEntry(s, 0, &mode, &n, x, &m, y); });
  }
  if (!ok) return "";
  s[ExternalTextBufferSize - 1] = 0;
  return s;
}

// ---- Calls -------------------------------------------------------------------------------

bool CallExternalFunction(TExternalFunction& f, const std::vector<double>& inputs,
                          int32_t textIndex, double& result) {
  std::vector<TExternalValueNode> nodes;
  TExternalValueNode* in = BuildChain(nodes, inputs);
  TTextBuffer text(textIndex);
  // Holds the unset value until the call returns, so a fault cannot leave a half-made result.
  double value = ExternalUnsetOutput;
  bool ok;
  {
    // The scope lies outside the guard: after a fault the jump lands inside Guarded, which returns
    // normally, and the folder is still restored here.
    TFolderScope scope(f.Folder);
    ++Outside.CallsMade;
    ok = Guarded([&] { value = f.Entry(text.S, 1, in); });
  }
  if (!ok) {
    result = ExternalUnsetOutput;
    SetRoutineFault(f.Name);
    return false;
  }
  const std::string error = text.Returned();
  if (!error.empty()) {
    Run.ErrorText = error;
    Run.ErrorCode = msgTextInErrorText;
    result = 0;
    return false;
  }
  result = value;
  return true;
}

bool CallExternalProcedure(TExternalRoutine& r, const std::vector<double>& inputs,
                           int32_t textIndex, int32_t m, std::vector<double>& outputs) {
  // A remembered answer is used only if the inputs, the text index and the number of outputs all
  // agree. Comparison is exact, and a NaN input never equals itself, so it leads to a real call.
  bool skip = r.HasLastInputs && r.LastInputs.size() >= inputs.size();
  for (size_t i = 0; skip && i < inputs.size(); ++i) skip = r.LastInputs[i] == inputs[i];
  r.LastInputs = inputs;
  r.HasLastInputs = true;
  if (textIndex != r.LastStringArgument) skip = false;
  if (skip && r.HasLastOutputs && static_cast<int32_t>(r.LastOutputs.size()) == m) {
    outputs = r.LastOutputs;
    return true;
  }
  // Withdrawn before the call, so a failure cannot leave old outputs paired with the new inputs
  // stored above.
  r.HasLastOutputs = false;
  std::vector<double> outValues(static_cast<size_t>(std::max(m, 0)), ExternalUnsetOutput);
  std::vector<TExternalValueNode> inNodes, outNodes;
  TExternalValueNode* in = BuildChain(inNodes, inputs);
  TExternalValueNode* out = BuildChain(outNodes, outValues);
  TTextBuffer text(textIndex);
  bool ok;
  {
    TFolderScope scope(r.Folder);
    ++Outside.CallsMade;
    ok = Guarded([&] { r.Entry(text.S, 1, in, out); });
  }
  r.LastStringArgument = textIndex;
  if (!ok) {
    r.HasLastInputs = false;
    SetRoutineFault(r.Name);
    return false;
  }
  const std::string error = text.Returned();
  if (!error.empty()) {
    // The next call with the same inputs tries again.
    r.HasLastInputs = false;
    Run.ErrorText = error;
    Run.ErrorCode = msgTextInErrorText;
    return false;
  }
  // The routine writes into the nodes, which hold copies, so the values have to be fetched back.
  // An output it never wrote keeps ExternalUnsetOutput.
  for (size_t i = 0; i < outNodes.size(); ++i) outValues[i] = outNodes[i].Value;
  outputs = outValues;
  r.LastOutputs = outValues;
  r.HasLastOutputs = true;
  return true;
}

bool CallFortranProcedure(TExternalRoutine& r, const std::vector<double>& inputs,
                          int32_t textIndex, int32_t m, std::vector<double>& outputs) {
  const int32_t n = static_cast<int32_t>(inputs.size()) + 1;  // the text slot counts
  // Arrays have at least 20 elements whatever the real counts are: 4 inputs give n = 5 and still
  // 20 slots, while 30 outputs give 30. The routine is told the true number of inputs, n - 1,
  // through nArg.
  const size_t inSize = std::max<size_t>(static_cast<size_t>(n), 20);
  const size_t outSize = std::max<size_t>(static_cast<size_t>(std::max(m, 0)), 20);
  bool skip = true;
  if (r.FortranInputs.size() != inSize || r.FortranOutputs.size() != outSize) {
    r.FortranInputs.assign(inSize, 0);
    r.FortranOutputs.assign(outSize, 0);
    skip = false;
  }
  std::vector<double> x(inSize, 0), y(outSize, ExternalUnsetOutput);
  for (size_t i = 0; i < inputs.size(); ++i) {
    x[i] = inputs[i];
    // The memo is overwritten during the comparison, before the call is known to succeed. Every
    // failure below must therefore poison it, or the next call with these inputs would be answered
    // from outputs that do not belong to them.
    if (r.FortranInputs[i] != inputs[i]) skip = false;
    r.FortranInputs[i] = inputs[i];
  }
  TTextBuffer text(textIndex);
  // A curve fit reads its data from a table that may change between calls.
  if (textIndex != r.LastStringArgument || r.Name == "CURVEFIT1D") skip = false;
  // Fills the remembered inputs with -991, -992 and so on, values that real inputs are not
  // expected to match, so the next call asks the routine again.
  auto poisonMemo = [&r] {
    for (size_t i = 0; i < r.FortranInputs.size(); ++i)
      r.FortranInputs[i] = -991.0 - static_cast<double>(i);
  };
  // The test on the outputs below is written as a negated "less than" so that NaN, for which every
  // comparison is false, is caught as well.
  if (skip) {
    outputs.assign(r.FortranOutputs.begin(), r.FortranOutputs.begin() + std::max(m, 0));
    // An answer that is blank or infinite is handed out this once; the next
    // evaluation asks the routine again rather than keep repeating it.
    for (double v : outputs)
      if (!(std::fabs(static_cast<Extended>(v)) < BlankValue)) {
        poisonMemo();
        break;
      }
    return true;
  }
  int32_t mode = 0, nArg = n - 1, mArg = m;
  const int32_t sLen = static_cast<int32_t>(std::strlen(text.S));
  bool ok;
  {
    // Array-form routines leave the current folder alone.
    ++Outside.CallsMade;
    ok = Guarded([&] { r.FortranEntry(text.S, sLen, &mode, &nArg, x.data(), &mArg, y.data()); });
  }
  r.LastStringArgument = textIndex;
  if (!ok) {
    // Shown at once; the calculation then stops without a second message.
    poisonMemo();
    SetMessageParam(1, r.Name);
    DisplayMessage(MessageText(msgExternalAccessFailed), 0, true);
    Run.ErrorCode = msgCancelledByUser;
    return false;
  }
  // A nonzero mode is what signals an error in this form; text left in the buffer with mode 0 is
  // ignored. The routine's own text is preferred, and without one the message is built from the
  // mode number and the name.
  if (mode != 0) {
    const std::string error = text.Returned();
    if (error.empty()) {
      SetMessageParam(1, std::to_string(mode));
      SetMessageParam(2, r.Name);
      Run.ErrorCode = msgExternalRoutineError;
    } else {
      Run.ErrorText = error;
      Run.ErrorCode = msgTextInErrorText;
    }
    std::fill(r.FortranOutputs.begin(), r.FortranOutputs.end(), ExternalUnsetOutput);
    poisonMemo();
    return false;
  }
  r.FortranOutputs = y;
  outputs.assign(y.begin(), y.begin() + std::max(m, 0));
  return true;
}

// ---- The evaluator's code words --------------------------------------------------------

namespace {

// 255: serial, text index, the numeric arguments, the count + 1 (top).
void OutsideFunctionWord(TEvaluation& ev, int32_t) {
  // With two arguments and Top = 10, Stack[10] holds 3, the arguments are at 8 and 9, the text
  // index at 7 and the serial at 6. Top then drops by n + 3 = 5 to 5, and the result is pushed in
  // place of the serial.
  const int32_t count = ev.Top >= 1 ? RoundHalfAwayToInt<double>(ev.Stack[ev.Top]) : 0;
  const int32_t n = count - 1;
  if (n < 0 || ev.Top < n + 3) {
    Run.ErrorCode = msgStackError;
    ev.ReturnAt(-999);
    return;
  }
  std::vector<double> inputs(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i)
    inputs[static_cast<size_t>(i)] = static_cast<double>(ev.Stack[ev.Top - n + i]);
  const int32_t textIndex = RoundHalfAwayToInt<double>(ev.Stack[ev.Top - n - 1]);
  const int32_t serial = RoundHalfAwayToInt<double>(ev.Stack[ev.Top - n - 2]);
  ev.Top -= n + 3;
  TExternalFunction* f = ExternalFunctionBySerial(serial);
  if (!f) {
    SetMessageParam(1, "");
    Run.ErrorCode = msgExternalNotFound;
    ev.ReturnAt(-999);
    return;
  }
  double result = 0;
  // Both failures of CallExternalFunction set msgTextInErrorText, so a value is pushed even then:
  // 0 after an error text, ExternalUnsetOutput after a fault. The error itself travels in
  // Run.ErrorCode.
  if (!CallExternalFunction(*f, inputs, textIndex, result) && Run.ErrorCode != msgTextInErrorText) {
    ev.ReturnAt(-999);
    return;
  }
  ev.Push(result);
}

// 254: text index, the N-1 numeric inputs, N, M, serial, the wanted output (top).
void OutsideProcedureWord(TEvaluation& ev, int32_t) {
  // Five entries are the least possible: the text index, N, M, the serial and the wanted output,
  // with no numeric input.
  if (ev.Top < 5) {
    Run.ErrorCode = msgStackError;
    ev.ReturnAt(-999);
    return;
  }
  const int32_t wanted = RoundHalfAwayToInt<double>(ev.Stack[ev.Top]);
  const int32_t serial = RoundHalfAwayToInt<double>(ev.Stack[ev.Top - 1]);
  const int32_t m = RoundHalfAwayToInt<double>(ev.Stack[ev.Top - 2]);
  const int32_t n = RoundHalfAwayToInt<double>(ev.Stack[ev.Top - 3]);
  if (n < 1 || ev.Top < n + 4) {
    Run.ErrorCode = msgStackError;
    ev.ReturnAt(-999);
    return;
  }
  std::vector<double> inputs(static_cast<size_t>(n - 1));
  // With N = 3 and Top = 10, the four control values fill 7 to 10, the two inputs are at 5 and 6
  // and the text index is at 4. Top then becomes 3, which removes everything this word was given.
  const int32_t base = ev.Top - 4 - (n - 1);  // the text index
  for (int32_t i = 0; i < n - 1; ++i)
    inputs[static_cast<size_t>(i)] = static_cast<double>(ev.Stack[base + 1 + i]);
  const int32_t textIndex = RoundHalfAwayToInt<double>(ev.Stack[base]);
  ev.Top = base - 1;
  TExternalRoutine* r = ExternalProcedureBySerial(serial);
  if (!r) {
    SetMessageParam(1, "");
    Run.ErrorCode = msgExternalNotFound;
    ev.ReturnAt(-999);
    return;
  }
  std::vector<double> outputs;
  // Equations that each want one output of the same procedure call come through here separately.
  // With unchanged inputs the memo answers the later ones, so the routine normally runs once for
  // all of them.
  const bool ok = r->Convention == 0 ? CallExternalProcedure(*r, inputs, textIndex, m, outputs)
                                     : CallFortranProcedure(*r, inputs, textIndex, m, outputs);
  if (!ok) {
    ev.ReturnAt(-999);
    return;
  }
  // The wanted output counts from 1; a number outside the outputs, such as 0, yields 1.0 instead
  // of reading past the vector.
  ev.Push(wanted >= 1 && wanted <= static_cast<int32_t>(outputs.size())
              ? outputs[static_cast<size_t>(wanted - 1)]
              : 1.0);
}

}  // namespace

// Each handler is set only if it is not already in place, so repeated calls change nothing.
void InstallOutsideCalls() {
  if (CodeHandler(fwOutsideFunction) != &OutsideFunctionWord)
    SetCodeHandler(fwOutsideFunction, &OutsideFunctionWord);
  if (CodeHandler(fwOutsideProcedure) != &OutsideProcedureWord)
    SetCodeHandler(fwOutsideProcedure, &OutsideProcedureWord);
}

}  // namespace kov
