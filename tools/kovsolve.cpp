// Headless solve driver: kovsolve FILE  |  kovsolve --check FILE
// Compiles and solves an equations text as the Solve command does (factory
// settings, batch mode) and prints NAME=VALUE per variable; on failure prints
// "Error N: text" on stderr and exits 1. --check prints the statistics line.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/BatchSolve.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"

namespace {

// The largest equations text read: far more than a person writes, and the
// editor's positions are 32-bit.
constexpr std::uintmax_t MaxTextBytes = 64u * 1024u * 1024u;

// Reads the equations text of File into Bytes. Only a regular file is read
// (a folder cannot be, and a device or a pipe may never end), and only up to
// MaxTextBytes; otherwise Problem says why, in words that follow the name.
bool ReadEquationsFile(const char* file, std::string& bytes, std::string& problem) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status st = fs::status(file, ec);
  if (ec || !fs::exists(st)) {
    problem = "cannot be read: no such file";
    return false;
  }
  if (fs::is_directory(st)) {
    problem = "is a folder, not a file: give the equations text file";
    return false;
  }
  if (!fs::is_regular_file(st)) {
    problem = "is not a regular file (a device, pipe or socket): give the equations text file";
    return false;
  }
  const std::uintmax_t size = fs::file_size(file, ec);
  if (!ec && size > MaxTextBytes) {
    problem = "is too large: " + std::to_string(size) + " bytes, at most " +
              std::to_string(MaxTextBytes) + " are read";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    problem = std::string("cannot be read: ") + std::strerror(errno);
    return false;
  }
  // The file may grow while it is read: no more than the limit is taken.
  bytes.clear();
  if (!ec) bytes.reserve(static_cast<size_t>(size));
  char chunk[65536];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    bytes.append(chunk, static_cast<size_t>(in.gcount()));
    if (bytes.size() > MaxTextBytes) {
      problem = "is too large: at most " + std::to_string(MaxTextBytes) + " bytes are read";
      return false;
    }
  }
  if (in.bad()) {
    problem = "cannot be read";
    return false;
  }
  return true;
}

}  // namespace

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
  std::string bytes, problem;
  if (!ReadEquationsFile(file, bytes, problem)) {
    std::fprintf(stderr, "kovsolve: %s %s\n", file, problem.c_str());
    return 2;
  }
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
