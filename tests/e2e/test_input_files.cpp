// End to end: what the solver is given to read. The equations file of the
// headless solver, texts with nothing in them, files named by $INCLUDE that
// are not text files, and the set-up script on a machine without sudo.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/BatchSolve.h"
#include "e2e/E2eSupport.h"
#include "TestTempFolder.h"
#include "Unprivileged.h"

using namespace kov;

using kovtest::RunCommand;
using kovtest::RunKovsolve;
using kovtest::TToolRun;

TEST(InputFilesE2E, KovsolveReadsOnlyARegularFileOfALimitedSize) {
  const kovtest::TTempFolder folder("input_kinds");
  const std::string dir = folder.Dir();
  ASSERT_EQ(::mkfifo((dir + "pipe").c_str(), 0600), 0);
  // A sparse file one byte over 64 MiB: no disk space, but too large a text.
  std::ofstream(dir + "big.txt").close();
  ASSERT_EQ(::truncate((dir + "big.txt").c_str(), 64L * 1024 * 1024 + 1), 0);
  struct TCase {
    std::string args, says;
  };
  const TCase cases[] = {
      // A folder ended in an uncaught exception (abort, exit 134).
      {dir + "sub", "is a folder"},
      {"--check " + dir + "sub", "is a folder"},
      // A device or a pipe was read until the memory ran out, or for ever.
      {"/dev/zero", "not a regular file"},
      {"--check /dev/zero", "not a regular file"},
      {dir + "pipe", "not a regular file"},
      {dir + "big.txt", "too large"},
      {dir + "missing.txt", "cannot be read"},
  };
  std::filesystem::create_directory(dir + "sub");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.args);
    const TToolRun r = RunKovsolve(c.args, folder);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  // A text file is still read and solved.
  std::ofstream(dir + "ok.txt") << "x = 2\ny = 3*x\n";
  const TToolRun r = RunKovsolve(dir + "ok.txt", folder);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "x=2\ny=6\n");
}

// --help and -h print the usage on standard output and succeed; a word that
// looks like an option but is none, or an option without what it needs, is
// refused on standard error with its name and exit code 2, never taken for
// a file name. The misuse that printed the usage still prints it alone.
TEST(InputFilesE2E, KovsolveHelpAndUnknownOptions) {
  const kovtest::TTempFolder folder("kovsolve_options");
  const std::string dir = folder.Dir();
  std::ofstream(dir + "ok.txt") << "x = 2\n";
  const std::string usage =
      "usage: kovsolve [--check] [--library LIB]... [--userlib FOLDER]... [--varinfo FILE.VAR]... FILE\n"
      "       kovsolve [--library LIB]... [--userlib FOLDER]... [--varinfo FILE.VAR]... "
      "--latex [--pdf] FILE OUT.tex\n"
      "       kovsolve [--library LIB]... [--userlib FOLDER]... --macro FILE.emf\n";
  for (const std::string& args :
       std::vector<std::string>{"--help", "-h", "--check --help", dir + "ok.txt -h"}) {
    SCOPED_TRACE(args);
    const TToolRun r = RunKovsolve(args, folder);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, usage);
    EXPECT_EQ(r.err, "");
  }
  struct TCase {
    std::string args, firstLine;
  };
  const TCase cases[] = {
      {"--helpme", "kovsolve: unknown option --helpme"},
      {"-x " + dir + "ok.txt", "kovsolve: unknown option -x"},
      {dir + "ok.txt --chek", "kovsolve: unknown option --chek"},
      {"- " + dir + "ok.txt", "kovsolve: unknown option -"},
      {"--macro", "kovsolve: --macro needs a file name"},
      {dir + "ok.txt --varinfo", "kovsolve: --varinfo needs a file name"},
      {dir + "ok.txt --library", "kovsolve: --library needs a file name"},
      {dir + "ok.txt --userlib", "kovsolve: --userlib needs a folder name"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.args);
    const TToolRun r = RunKovsolve(c.args, folder);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, c.firstLine + "\n" + usage);
    EXPECT_EQ(r.out, "");
  }
  // No file, or two: the usage alone, as before.
  for (const std::string& args : std::vector<std::string>{"", dir + "ok.txt " + dir + "ok.txt"}) {
    SCOPED_TRACE(args);
    const TToolRun r = RunKovsolve(args, folder);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, usage);
  }
  // The options still take what follows them, whatever it looks like.
  std::ofstream(dir + "-v.VAR") << "";
  const TToolRun r = RunCommand(
      "sh -c 'cd " + dir + " && " + std::string(KOVSOLVE_PATH) + " --varinfo -v.VAR ok.txt'", folder);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "x=2\n");
}

// A compressed document that cannot be unpacked says why, not an empty
// "Unexpected error  occurred".
TEST(InputFilesE2E, ACompressedDocumentThatCannotBeUnpackedSaysWhy) {
  const kovtest::TTempFolder folder("input_koz");
  const std::string dir = folder.Dir();
  struct TCase {
    const char* name;
    std::string bytes, says;
  } cases[] = {
      {"text.KOZ", "not an archive at all\n", "Unexpected error (not a compressed document) occurred while reading"},
      {"cut.KOZ", std::string("PK\003\004", 4), "Unexpected error (not a compressed document) occurred while reading"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(dir + c.name, std::ios::binary) << c.bytes;
    const TToolRun r = RunKovsolve(dir + c.name, folder);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find(c.says + std::string(" ") + dir + c.name), std::string::npos) << r.err;
  }
}

TEST(InputFilesE2E, ATextWithoutEquationsHasNothingToSolve) {
  const std::string texts[] = {
      "",
      std::string(100, '\0'),
      "\n\n   \n",
      "{only a comment}\n\"and another\"\n// and a comment line\n",
  };
  for (const std::string& text : texts) {
    for (bool check : {false, true}) {
      SCOPED_TRACE(std::to_string(text.size()) + (check ? " bytes, check" : " bytes, solve"));
      const TBatchResult r = kovtest::SolveFresh(text, check);
      // Not a failure: the run ends well, with the note instead of nothing
      // (or, for the Check, instead of counts of one equation and one variable).
      EXPECT_EQ(r.ExitCode, 0) << r.ErrorOutput;
      EXPECT_EQ(r.Output.rfind("There is nothing to solve", 0), 0u) << r.Output;
      EXPECT_EQ(r.Output.find("one equation"), std::string::npos) << r.Output;
    }
  }
  // A text that only defines a Function has no note: it may be checked.
  const TBatchResult f = kovtest::SolveFresh("FUNCTION f(x)\n  f := 2*x\nEND\n", true);
  EXPECT_EQ(f.ExitCode, 0) << f.ErrorOutput;
  EXPECT_EQ(f.Output.find("nothing to solve"), std::string::npos) << f.Output;
  // One variable is something to solve: x = 1 is one variable fixed.
  const TBatchResult r = kovtest::SolveFresh("x = 1\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_EQ(r.Output, "x=1\n");
}

TEST(InputFilesE2E, AVeryLongQuotedCommentIsRead) {
  // 17,700,000 characters "z" (code 122) add up to 2,159,400,000, past the
  // largest 32-bit signed number: the comment's checksum overflowed.
  const std::string text = "x = 1 \"" + std::string(17700000, 'z') + "\"\ny = x + 1\n";
  const TBatchResult r = kovtest::SolveFresh(text);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_EQ(r.Output, "x=1\ny=2\n");
}

TEST(InputFilesE2E, AnIncludedFileHasItsExtensionWithOrWithoutAFolder) {
  const kovtest::TTempFolder folder("include_ext");
  const std::string dir = folder.Dir();
  // A document or a library given without its folder was compiled as
  // equations; with its folder it gave the message of its kind.
  for (const std::string ext : {"kov", "KOV", "dll", "lib", "var", "emf"}) {
    SCOPED_TRACE(ext);
    const std::string file = "zz." + ext;
    std::ofstream(dir + file) << "x = 1\n";
    std::ofstream(dir + "bare.txt") << "$INCLUDE " << file << "\ny = 2\n";
    std::ofstream(dir + "full.txt") << "$INCLUDE " << dir << file << "\ny = 2\n";
    const TToolRun bare = RunKovsolve(dir + "bare.txt", folder);
    const TToolRun full = RunKovsolve(dir + "full.txt", folder);
    // The same message; the statement named after it is each text's own.
    EXPECT_EQ(bare.err.substr(0, bare.err.find('\n')), full.err.substr(0, full.err.find('\n')));
    if (ext == "var" || ext == "emf") {
      // Read as variable information: its line has no TAB, so it sets
      // nothing and the equations are solved. A macro file opens in the
      // macro window, which a batch run does not have.
      EXPECT_EQ(bare.exitCode, 0) << bare.err;
      EXPECT_EQ(bare.out, "y=2\n");
      EXPECT_EQ(full.out, "y=2\n");
      continue;
    }
    EXPECT_EQ(bare.exitCode, 1) << bare.out;
    EXPECT_EQ(bare.out, "");
    EXPECT_EQ(full.exitCode, 1);
    if (ext == "kov" || ext == "KOV") {
      EXPECT_EQ(bare.err.rfind("Error 238: Only text files", 0), 0u) << bare.err;
    }
  }
  // A text file is still included.
  std::ofstream(dir + "part.txt") << "x = 1\n";
  std::ofstream(dir + "main.txt") << "$INCLUDE part.txt\ny = x + 1\n";
  const TToolRun r = RunKovsolve(dir + "main.txt", folder);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "x=1\ny=2\n");
}

TEST(InputFilesE2E, AnIncludeThatIsNotAFileSaysWhatItIs) {
  const kovtest::TTempFolder folder("include_kinds");
  const std::string dir = folder.Dir();
  std::filesystem::create_directory(dir + "sub");
  ASSERT_EQ(::mkfifo((dir + "pipe").c_str(), 0600), 0);
  std::filesystem::create_symlink("/proc/self/stat", dir + "kernel.prf");
  struct TCase {
    std::string name, says;
  };
  // All three said "was not found" (message 256), though they exist; a pipe
  // must not be opened at all (that waits for a writer). A kernel file, named
  // or behind a link (here as a preferences file), was found and then said
  // "File access denied ... read-only or write-protected".
  const TCase cases[] = {
      {"/dev/null", "/dev/null is a device, not a file"},
      {dir + "sub", dir + "sub is a folder, not a file"},
      {dir + "pipe", dir + "pipe is a named pipe, not a file"},
      {"/proc/self/status", "/proc/self/status is a kernel file (of /proc, /sys or the like), not a file"},
      {dir + "kernel.prf", dir + "kernel.prf is a kernel file (of /proc, /sys or the like), not a file"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TBatchResult r = kovtest::SolveFresh("$INCLUDE " + c.name + "\ny = 2\n");
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.MessageNumber, 100);
    EXPECT_NE(r.ErrorOutput.find(c.says), std::string::npos) << r.ErrorOutput;
  }
  // A name that does not exist is still not found.
  const TBatchResult r = kovtest::SolveFresh("$INCLUDE " + dir + "nothing.txt\ny = 2\n");
  EXPECT_EQ(r.MessageNumber, 256) << r.ErrorOutput;
}

TEST(InputFilesE2E, AnUnreadableIncludeIsReportedAsAccessDenied) {
  // Root reads every file: as root the text is solved by an unprivileged
  // user, on an engine started (and its data read) before the switch.
  const kovtest::TTempFolder folder("include_unreadable");
  const std::string file = folder.Dir() + "secret.txt";
  std::ofstream(file) << "x = 1\n";
  ASSERT_EQ(::chmod(file.c_str(), 0), 0);
  kovtest::HandToUnprivilegedUser({folder.Path()});
  kov::StartBatchEngine(kov::FindDataFolder(""));
  const std::string failure = kovtest::RunUnprivileged([&]() -> std::string {
    const TBatchResult r = kov::SolveEquationsText("$INCLUDE " + file + "\ny = 2\n", false);
    if (r.ExitCode != 1) return "exit code " + std::to_string(r.ExitCode) + ", not 1";
    // It said "Unexpected I/O error: number 2" (file not found).
    if (r.ErrorOutput.find("File access denied") == std::string::npos) return "said: " + r.ErrorOutput;
    return "";
  });
  EXPECT_EQ(failure, "");
}

TEST(InputFilesE2E, CheckReportsAnUnbalancedModuleAndAnUnfixedSubscript) {
  // A Module with one equation in b, a and c: the Check printed nothing; it
  // prints the Module's statistics line, as the Check command shows it.
  TBatchResult r = kovtest::SolveFresh("MODULE m(a : b)\n  b = a + c\nEND\nCALL m(1 : z)\n", true);
  EXPECT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_EQ(r.Output.rfind("There is one equation and 2 variables.  Module m ", 0), 0u) << r.Output;
  // A subscript whose value is not fixed when the equation is read: the
  // Check printed "Error 900: " with no text.
  r = kovtest::SolveFresh("x = Y[k]\nk = 2*j\nj = 1\nY[2] = 3\n", true);
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.MessageNumber, 900);
  EXPECT_NE(r.ErrorOutput.find("cannot be determined at this time"), std::string::npos)
      << r.ErrorOutput;
}

TEST(InputFilesE2E, OnlyAStatementThatBeginsWithTwoSlashesIsAComment) {
  // What the README says of "//" comments.
  TBatchResult r = kovtest::SolveFresh("  // a comment line\nx = 1; // a note after a separator\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_EQ(r.Output, "x=1\n");
  r = kovtest::SolveFresh("x = 1 // note\n");
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.MessageNumber, 3) << r.ErrorOutput;
}

TEST(InputFilesE2E, SetupWithoutSudoSaysWhatToDo) {
  // A user who is not root and packages missing: with no sudo on the machine
  // the script stopped with "sudo: command not found"; with a sudo that asks
  // for a password, only sudo's own messages were shown.
  const kovtest::TTempFolder folder("setup_no_sudo");
  const std::string bin = folder.Dir() + "bin/";
  std::filesystem::create_directory(bin);
  std::ofstream(bin + "id") << "#!/bin/sh\necho 1000\n";
  std::ofstream(bin + "dpkg") << "#!/bin/sh\nexit 1\n";
  ::chmod((bin + "id").c_str(), 0755);
  ::chmod((bin + "dpkg").c_str(), 0755);
  const std::string script = std::string(KOV_EXAMPLES_DIR) + "/../scripts/setup.sh";
  for (const bool withSudo : {false, true}) {
    if (withSudo) {
      std::ofstream(bin + "sudo") << "#!/bin/sh\necho 'sudo: a password is required' >&2\nexit 1\n";
      ::chmod((bin + "sudo").c_str(), 0755);
    }
    const TToolRun r = RunCommand("env PATH=" + bin + " /bin/bash " + script, folder);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(r.err.find("command not found"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("password is required"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("install them as root"), std::string::npos) << r.err;
    // A machine that never fetched the package lists cannot install from
    // them: the command starts with apt-get update; and a package that asks
    // a question while it installs (tzdata) must not wait for an answer.
    EXPECT_NE(r.err.find("apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y "
                         "--no-install-recommends build-essential"),
              std::string::npos)
        << r.err;
  }
}

TEST(InputFilesE2E, RunExampleRunsTheMinMaxMacroWithoutChangingTheCheckout) {
  // A checkout with the real examples and solver; its build does nothing.
  const kovtest::TTempFolder folder("run_example_macro");
  namespace fs = std::filesystem;
  const std::string checkout = folder.Dir() + "checkout/";
  fs::create_directories(checkout + "scripts");
  fs::create_directories(checkout + "build/bin");
  fs::copy(std::string(KOV_EXAMPLES_DIR), checkout + "examples", fs::copy_options::recursive);
  fs::copy_file(std::string(KOV_EXAMPLES_DIR) + "/../scripts/run-example.sh", checkout + "scripts/run-example.sh");
  std::ofstream(checkout + "scripts/build.sh") << "#!/bin/sh\nexit 0\n";
  fs::create_symlink(KOVSOLVE_PATH, checkout + "build/bin/kovsolve");
  auto listing = [&] {
    std::string all;
    for (const auto& e : fs::recursive_directory_iterator(checkout + "examples"))
      all += e.path().string() + " " + std::to_string(fs::last_write_time(e.path()).time_since_epoch().count()) +
             " " + (e.is_regular_file() ? std::to_string(fs::file_size(e.path())) : "") + "\n";
    return all;
  };
  const std::string before = listing();
  const TToolRun r = RunCommand("sh -c 'cd " + checkout + " && bash scripts/run-example.sh examples/minmax_run.emf'", folder);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // By hand: f = (x - c)^2 + (y - 2)^2 + c is least at x = c = 3, y = 2.
  auto value = [&](const std::string& name) {
    const size_t at = r.out.find("\n" + name + "=");
    return at == std::string::npos ? -1e9 : std::stod(r.out.substr(at + name.size() + 2));
  };
  EXPECT_NEAR(value("x"), 3, 1e-4) << r.out;
  EXPECT_NEAR(value("y"), 2, 1e-4) << r.out;
  EXPECT_NEAR(value("f"), 3, 1e-8) << r.out;
  EXPECT_EQ(listing(), before);  // no run log, no saved document in the checkout
}

TEST(InputFilesE2E, RunExampleTakesAFileNameFromTheFolderTheUserStandsIn) {
  // A checkout whose build and solver only say what they were given, and a
  // user's own folder elsewhere holding the problem.
  const kovtest::TTempFolder folder("run_example");
  namespace fs = std::filesystem;
  const std::string checkout = folder.Dir() + "checkout/";
  fs::create_directories(checkout + "scripts");
  fs::create_directories(checkout + "build/bin");
  fs::create_directories(folder.Dir() + "problems");
  fs::copy_file(std::string(KOV_EXAMPLES_DIR) + "/../scripts/run-example.sh", checkout + "scripts/run-example.sh");
  std::ofstream(checkout + "scripts/build.sh") << "#!/bin/sh\nexit 0\n";
  std::ofstream(checkout + "build/bin/kovsolve") << "#!/bin/sh\necho \"solved $1\"\n";
  ::chmod((checkout + "build/bin/kovsolve").c_str(), 0755);
  std::ofstream(folder.Dir() + "problems/mine.txt") << "x = 1\n";
  const TToolRun r =
      RunCommand("sh -c 'cd " + folder.Dir() + "problems && bash " + checkout + "scripts/run-example.sh mine.txt'",
                 folder);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("x = 1"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("solved " + folder.Dir() + "problems/mine.txt"), std::string::npos) << r.out;
}
