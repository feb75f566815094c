// Shared by the end-to-end tests: solve an equations text through the batch
// entry that kovsolve uses, and read its NAME=VALUE output.
#pragma once

#include <map>
#include <sstream>
#include <string>

#include "app/BatchSolve.h"

namespace kovtest {

// The NAME=VALUE lines of a solution, as text.
inline std::map<std::string, std::string> OutputValues(const std::string& output) {
  std::map<std::string, std::string> values;
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    const size_t eq = line.find('=');
    if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return values;
}

// The same lines read as numbers (string values are left out).
inline std::map<std::string, long double> NumericValues(const std::string& output) {
  std::map<std::string, long double> values;
  for (const auto& [name, text] : OutputValues(output))
    if (!text.empty() && text[0] != '\'') values[name] = std::stold(text);
  return values;
}

// Compiles and solves Text (only compiles with CheckOnly) on a fresh workspace.
inline kov::TBatchResult SolveFresh(const std::string& text, bool checkOnly = false) {
  kov::StartBatchEngine(kov::FindDataFolder(""));
  return kov::SolveEquationsText(text, checkOnly);
}

}  // namespace kovtest
