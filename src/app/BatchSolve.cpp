#include "app/BatchSolve.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/CommandState.h"
#include "app/DocumentEquations.h"
#include "compiler/Compile.h"
#include "app/SolveCommand.h"
#include "core/Globals.h"
#include "app/StartUp.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/Messages.h"
#include "app/Workspace.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "tables/TableState.h"
#include "core/VarNames.h"
#include "core/Warnings.h"
#include "core/EquationEditor.h"
#include "core/WorkspaceState.h"

namespace kov {

namespace {
std::string WithSlash(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}
}  // namespace

std::string FindDataFolder(const std::string& exe) {
  if (const char* env = std::getenv("KOV_DATA_DIR"); env && *env) return WithSlash(env);
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!exe.empty()) {
    fs::path p = fs::absolute(fs::path(exe), ec).parent_path() / ".." / ".." / "data";
    if (fs::exists(p / "messages.txt", ec)) return WithSlash(fs::weakly_canonical(p, ec).string());
  }
#ifdef KOV_SOURCE_DATA_DIR
  return WithSlash(KOV_SOURCE_DATA_DIR);
#else
  return "./";
#endif
}

void StartBatchEngine(const std::string& dataFolder) {
  Run.BatchMode = true;
  if (!Commands.BatchStarted) {
    Program.ProgramDir = WithSlash(dataFolder);
    LoadMessageCatalogue();
    if (!InitializeGlobals(true)) Run.ErrorCode = 0;  // factory settings below
    Commands.BatchStarted = true;
  }
  SetFactoryDefaults();
  // Complex mode and its unit follow the factory preferences too (a $COMPLEX
  // of an earlier run must not carry over).
  if (Workspace.MainProblem)
    Workspace.MainProblem->Model.ComplexMode = Settings.Preferences.ComplexDefault;
  Settings.ImaginaryUnit = Settings.Preferences.ImaginaryJ ? "j" : "i";
  Settings.DefaultVarInfo = FactoryDefaultVarInfo();
  Settings.SavedDefaultVarInfo = Settings.DefaultVarInfo;
  Run.ErrorCode = 0;
}

void StopBatchEngine() {
  DisposeAllProblems();
  // The table forms go before the program's state objects are destroyed in
  // an order of their own (a form reads the table lists when it is freed).
  Tables.Reset();
  Commands.BatchStarted = false;  // a later start sets the records up again
}

void AddBatchSearchFolder(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  AddSearchDirectory(WithSlash(fs::absolute(fs::path(folder), ec).string()));
}

std::string BatchValueText(long double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.18Lg", value);
  return buf;
}

TBatchResult SolveEquationsText(const std::string& fileBytes, bool checkOnly) {
  if (!Commands.BatchStarted) StartBatchEngine(FindDataFolder(""));
  Run.BatchMode = true;
  ResetWorkspace();
  // A "{$DS,}" prefix (a plain text document the program saved) says which
  // separator the text was written under, and the text is converted when
  // that is not the program's; a text without one is taken as it stands.
  Settings.FileDecimalSeparator = Settings.DecimalSeparator;
  PutEquationsText(Utf8ToText(fileBytes), false, false);
  Settings.FileDecimalSeparator = Settings.DecimalSeparator;
  return SolveLoadedWorkspace(checkOnly);
}

TBatchResult SolveLoadedWorkspace(bool checkOnly) {
  TBatchResult result;
  Run.BatchMode = true;
  HeadlessUI().RunLog.clear();
  HeadlessUI().Shown.clear();
  result.Outcome = RunSolveCommand(checkOnly);
  const TSolveResult& outcome = result.Outcome;
  switch (outcome.Status) {
    case TSolveStatus::Checked:
      if (!outcome.CountsText.empty()) result.Output = outcome.CountsText + "\n";
      break;
    case TSolveStatus::Solved:
      if (!outcome.CountsText.empty()) result.Output = outcome.CountsText + "\n";
      // The solution stands, but what was to be done with it failed.
      if (outcome.AfterSolveError > 0) {
        result.ExitCode = 1;
        result.MessageNumber = outcome.AfterSolveError;
        result.ErrorOutput = "Error " + std::to_string(outcome.AfterSolveError) + ": " +
                             outcome.AfterSolveMessage + "\n";
      }
      if (TProblemRec* m = Workspace.MainProblem) {
        for (int i = 1; i <= m->Model.DisplayCount; ++i) {
          const TVariableRec* r = m->Var(m->Model.DisplayList[i]);
          if (!r || r->DisplayStyle == 0) continue;
          // A Module's copies are shown as "MODULE\call: name" (core/VarNames).
          const std::string name = ModuleVarDisplayName(r->Name);
          if (r->IsString) {
            result.Output += name + "='" +
                             GetStringConstant(static_cast<int>(r->Value)) + "'\n";
          } else {
            result.Output += name + "=" + BatchValueText(r->Value) + "\n";
          }
        }
      }
      break;
    case TSolveStatus::Failed:
    case TSolveStatus::Cancelled:
      result.ExitCode = 1;
      result.MessageNumber = outcome.MessageNumber;
      result.ErrorOutput = "Error " + std::to_string(outcome.MessageNumber) + ": " +
                           outcome.MessageText + "\n";
      break;
  }
  // The warnings the Solve command offers to show after the calculation.
  if (Warnings.WarningsPending && Warnings.DisplayWarnings)
    for (const std::string& line : Warnings.WarningLines)
      if (line != " ") result.WarningOutput += "Warning: " + line + "\n";
  Run.ErrorCode = 0;
  return result;
}

}  // namespace kov
