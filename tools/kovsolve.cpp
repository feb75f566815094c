// Headless solve driver: kovsolve FILE  |  kovsolve --check FILE
// Compiles and solves an equations text as the Solve command does (factory
// settings, batch mode) and prints NAME=VALUE per variable; on failure prints
// "Error N: text" on stderr and exits 1. --check prints the statistics line.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "app/BatchSolve.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"

int main(int argc, char** argv) {
  bool check = false;
  const char* file = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--check") == 0) check = true;
    else if (!file) file = argv[i];
    else file = nullptr, i = argc;
  }
  if (!file) {
    std::fprintf(stderr, "usage: kovsolve [--check] FILE\n");
    return 2;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "kovsolve: cannot read %s\n", file);
    return 2;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // What start-up reports (a missing or damaged data file) goes to stderr:
  // the run log of the solve below starts empty and would lose it.
  kov::HeadlessUI().EchoToStderr = true;
  kov::StartBatchEngine(kov::FindDataFolder(argv[0]));
  kov::HeadlessUI().EchoToStderr = false;
  // An included file named without a folder is looked for beside the text.
  std::string path = file;
  const size_t slash = path.find_last_of('/');
  kov::AddBatchSearchFolder(slash == std::string::npos ? std::string("./")
                                                       : path.substr(0, slash + 1));
  kov::TBatchResult r = kov::SolveEquationsText(bytes, check);
  // Texts for people are written as UTF-8.
  const std::string out = kov::TextToUtf8(r.Output), err = kov::TextToUtf8(r.ErrorOutput);
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fwrite(err.data(), 1, err.size(), stderr);
  kov::StopBatchEngine();
  return r.ExitCode;
}
