// The user's compiled routines: their records, the loader of the library
// files and the evaluator's side of a call (code words 254 and 255).
//
// Calling protocol (the platform's C calling convention; every routine a
// user library exports follows it):
//   function              double F(char* S, int32_t Mode, TExternalValueNode* Inputs)
//   chain-form procedure  void   P(char* S, int32_t Mode, TExternalValueNode* Inputs,
//                                  TExternalValueNode* Outputs)
//   array-form procedure  void   P(char* S, int32_t SLen, int32_t* Mode, int32_t* N,
//                                  double* X, int32_t* M, double* Y)
// S is a 256-byte text buffer holding the call's text argument (or ""); a
// routine reports an error by writing a text there (an unchanged copy of the
// text argument is no error). Mode is 1 for a calculation; -1 asks the
// routine only to copy its calling syntax into S. An array-form routine
// returns a non-zero error code in *Mode. A ".dll"/".so" library of several
// routines names them through the exports DLFNames, DLPNames and FDLNames,
// each void Names(char* Buffer) filling a comma-separated list.
//
// Native code is loaded only by an explicit command (LoadLibraryFile); a
// document never loads a library by being opened or checked.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/SharedLibrary.h"

namespace kov {

struct TEvaluation;

// One value of a chain, laid out for the outside routine: the value, then
// the next node (nullptr ends the chain). 16 bytes on x86-64.
struct TExternalValueNode {
  double Value;
  TExternalValueNode* Next;
};
static_assert(sizeof(TExternalValueNode) == sizeof(double) + sizeof(void*));

using TExternalFunctionEntry = double (*)(char* s, int32_t mode, TExternalValueNode* inputs);
using TChainProcedureEntry = void (*)(char* s, int32_t mode, TExternalValueNode* inputs,
                                      TExternalValueNode* outputs);
using TArrayProcedureEntry = void (*)(char* s, int32_t sLen, int32_t* mode, int32_t* n, double* x,
                                      int32_t* m, double* y);
using TNamesEntry = void (*)(char* buffer);

// Size of the text buffer handed to a routine (zero-terminated).
constexpr int ExternalTextBufferSize = 256;
// The value an output keeps when the routine did not write it.
constexpr double ExternalUnsetOutput = -999;

struct TExternalFunction {
  std::string HelpFile;
  std::string Folder;       // current folder during the call
  std::string LibraryFile;  // full path
  std::shared_ptr<TSharedLibrary> Module;
  bool OwnsModule = false;
  std::string Name;  // upper case, at most 30 characters
  TExternalFunctionEntry Entry = nullptr;
  int32_t Serial = 0;
};

struct TExternalRoutine {
  std::string HelpFile;
  std::string Folder;
  std::string LibraryFile;
  std::shared_ptr<TSharedLibrary> Module;
  bool OwnsModule = false;
  std::string Name;
  TChainProcedureEntry Entry = nullptr;  // chain form
  int32_t InputCount = 0;
  int32_t OutputCount = 0;
  int32_t Serial = 0;
  TArrayProcedureEntry FortranEntry = nullptr;  // array form
  uint8_t Convention = 0;                       // 0 chain, 1 array
  // The memo of the last call: inputs and outputs, and the text argument's
  // string index (-1: no call yet).
  bool HasLastInputs = false;
  bool HasLastOutputs = false;
  std::vector<double> LastInputs;
  std::vector<double> LastOutputs;
  std::vector<double> FortranInputs;
  std::vector<double> FortranOutputs;
  int32_t LastStringArgument = -1;
};

struct TOutsideRoutineState {
  std::vector<std::unique_ptr<TExternalFunction>> ExternalFunctionList;
  std::vector<std::unique_ptr<TExternalRoutine>> ExternalProcedureList;
  int32_t ExternalFunctionCount = 0;
  int32_t ExternalProcedureCount = 0;
  std::vector<std::string> LibraryDLLNames;
  // The library files loaded by LoadCompiledLibraryFile (full paths).
  std::vector<std::string> LoadedFiles;
  // Calls that actually reached a routine (the memo skips the others).
  int64_t CallsMade = 0;
};
extern TOutsideRoutineState Outside;

TExternalFunction* FindExternalFunction(const std::string& upperName);
TExternalRoutine* FindExternalProcedure(const std::string& upperName);
TExternalFunction* ExternalFunctionBySerial(int32_t serial);
TExternalRoutine* ExternalProcedureBySerial(int32_t serial);

// ---- Loading ---------------------------------------------------------------------
// Adds one function record. Module nullptr: FileName is a single-function
// library (".dlf") loaded here; otherwise a routine Alias of the open Module.
// Failures show message 368 (cannot load) or 407 (no entry) and add nothing.
bool LoadExternalFunction(const std::string& folder, const std::string& fileName,
                          const std::string& dllName, const std::string& alias,
                          std::shared_ptr<TSharedLibrary> module, bool ownsModule);
// The same for a procedure (".dlp" chain form, ".fdl" array form; for a
// routine of Module, CStyle chooses the chain form). Message 408 for no entry.
bool LoadExternalProcedure(const std::string& folder, const std::string& fileName,
                           const std::string& dllName, const std::string& alias,
                           std::shared_ptr<TSharedLibrary> module, bool cStyle, bool ownsModule);
// A library of several routines (".dll", ".so"): every routine it names.
void LoadDLLRoutines(const std::string& folder, const std::string& fileName);
// Loads one compiled library file by its extension; false when it is none of
// the compiled kinds (the caller handles equation-language libraries).
bool LoadCompiledLibraryFile(const std::string& path);
// True when Path was loaded by LoadCompiledLibraryFile (same file) and gave
// at least one routine.
bool IsCompiledLibraryLoaded(const std::string& path);
// True for the extensions of compiled libraries (".dlf", ".dlp", ".fdl",
// ".dll", ".so", any case).
bool IsCompiledLibraryName(const std::string& path);
// The procedures the program serves itself through the same calls (JANAF in
// the chain form; CURVEFIT1D and KOVREFP6, the property library link, in the
// array form): a record without a library whose entry is the program's own
// routine, with the protocol's arguments. A name already in the list is left
// alone (false). CURVEFIT1D is never skipped by the memo.
bool AddBuiltinProcedureRecord(const std::string& upperName, TChainProcedureEntry chain,
                               TArrayProcedureEntry array);
// Frees every record and library (also the memos).
void UnloadOutsideRoutines();
// Forgets the memo of every procedure, so that the next call of each really
// calls the routine (done at the start of each Solve: a routine may read
// files that changed in between).
void ClearOutsideCallMemos();

// The calling syntax a routine reports for Mode -1 ("" when it gives none).
std::string ExternalFunctionSyntax(TExternalFunction& f);
std::string ExternalProcedureSyntax(TExternalRoutine& r);
// Runs Call (a call into a user's routine) inside the guard that keeps a
// fault of the routine (a bad pointer, a trap, an exception) from ending the
// program; false when the call did not return normally.
bool CallGuarded(const std::function<void()>& call);

// ---- Calls ----------------------------------------------------------------------
// The chain-form and array-form calls of procedure R with the numeric Inputs
// and the text argument's string index; the outputs (M of them) in Outputs.
// False with ErrorCode set on failure.
bool CallExternalProcedure(TExternalRoutine& r, const std::vector<double>& inputs,
                           int32_t textIndex, int32_t m, std::vector<double>& outputs);
bool CallFortranProcedure(TExternalRoutine& r, const std::vector<double>& inputs,
                          int32_t textIndex, int32_t m, std::vector<double>& outputs);
bool CallExternalFunction(TExternalFunction& f, const std::vector<double>& inputs,
                          int32_t textIndex, double& result);

// Installs the evaluator's handlers of code words 254 and 255 (idempotent).
void InstallOutsideCalls();

}  // namespace kov
