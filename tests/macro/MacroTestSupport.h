// Runs macro lines on a fresh workspace in a folder of their own, and reads
// what they left.
#pragma once

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "TestTempFolder.h"
#include "app/BatchSolve.h"
#include "core/Problems.h"
#include "core/RunState.h"
#include "core/WorkspaceState.h"
#include "macro/MacroCommands.h"
#include "macro/MacroRunner.h"
#include "tables/TableState.h"

namespace kovtest {

struct TMacroOutcome {
  int32_t Error = 0;          // the message number the run stopped with
  std::string ErrorText;
  std::vector<std::string> Log;  // the run log without its start and stop lines
};

inline TMacroOutcome RunMacroText(const std::vector<std::string>& lines, const TTempFolder& folder,
                                  const std::vector<std::string>& arguments = {}) {
  kov::StartBatchEngine(kov::FindDataFolder(""));
  kov::LoadEquationsText(std::string());
  kov::Tables.Reset();
  std::error_code ec;
  const std::filesystem::path start = std::filesystem::current_path(ec);
  kov::Macro.Arguments = arguments;
  kov::RunMacroLines(lines, "test.emf", folder.Dir());
  kov::Macro.Arguments.clear();
  std::filesystem::current_path(start, ec);
  TMacroOutcome r;
  r.Error = kov::Macro.ErrorNumber;
  r.ErrorText = kov::Macro.ErrorText;
  const std::vector<std::string>& log = kov::Macro.LogLines;
  if (log.size() >= 2) r.Log.assign(log.begin() + 1, log.end() - 1);
  return r;
}

// The value of a variable of the main program; NaN when it does not exist.
inline long double MainValue(const std::string& name) {
  const int32_t v = kov::MainVariableIndex(name);
  const kov::TVariableRec* r = v > 0 ? kov::Workspace.MainProblem->Var(v) : nullptr;
  return r ? r->Value : std::numeric_limits<long double>::quiet_NaN();
}

}  // namespace kovtest
