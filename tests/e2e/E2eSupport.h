// Shared by the end-to-end tests: solve an equations text through the batch
// entry that kovsolve uses, and read its NAME=VALUE output.
#pragma once

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include <sys/wait.h>

#include "app/BatchSolve.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "TestTempFolder.h"

namespace kovtest {

// What a run of a program gave: its exit status (-1 when it did not exit)
// and what it wrote on standard output and standard error.
struct TToolRun {
  int exitCode = -1;
  std::string out, err;
};

inline std::string ReadAll(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The words that start a program in a shell command line with limits that
// keep a run that would not end from holding the tests up, whatever else
// the machine is doing: a minute of the program's own processor time (a run
// that goes on working is ended by SIGXCPU, ten seconds later by SIGKILL,
// and no core file is left), and for a run that waits without working, ten
// minutes on the clock.
inline const char* BoundedRun() { return "prlimit --cpu=60:70 --core=0 -- timeout 600 "; }

// Runs Command (a shell command line of one program) with its output in
// Folder, within the limits of BoundedRun.
inline TToolRun RunCommand(const std::string& command, const TTempFolder& folder) {
  const std::string out = folder.Dir() + "run.out", err = folder.Dir() + "run.err";
  const int rc = std::system((BoundedRun() + command + " > " + out + " 2> " + err).c_str());
  TToolRun r;
  if (WIFEXITED(rc)) r.exitCode = WEXITSTATUS(rc);
  r.out = ReadAll(out);
  r.err = ReadAll(err);
  return r;
}

// Runs the kovsolve program with Args (a shell command line's arguments).
inline TToolRun RunKovsolve(const std::string& args, const TTempFolder& folder) {
  return RunCommand(std::string(KOVSOLVE_PATH) + " " + args, folder);
}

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

// The same for the text of a document read from Folder (as kovsolve names
// the file it solves): the files it writes there are its own.
inline kov::TBatchResult SolveFreshDocumentIn(const std::string& folder, const std::string& text) {
  kov::StartBatchEngine(kov::FindDataFolder(""));
  kov::LoadEquationsText(text);
  kov::Workspace.Document.FileName = folder + "/document.txt";
  kov::NoteDocumentFolder(kov::Workspace.Document.FileName);
  return kov::SolveLoadedWorkspace(false);
}

}  // namespace kovtest
