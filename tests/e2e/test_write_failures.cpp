// kovsolve's writers on targets they must not write: a named pipe (an open
// for writing would wait for ever), a symbolic link (the file it names must
// not change), a folder that does not exist and a file the user protected
// (no write bit: it holds for root too). Each writer refuses, says which
// file with the one message of that cause, keeps what was there, stops the
// macro and exits 1.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "E2eSupport.h"

namespace {

namespace fs = std::filesystem;
using kovtest::ReadAll;
using kovtest::RunKovsolve;
using kovtest::TTempFolder;

// The targets, each made fresh in its own folder.
enum class TTarget { Pipe, Link, NoFolder, ReadOnly };

// The message of each cause: 910 for what is not a regular file, the
// writer's message of a file it cannot write (105, or 1150 for a picture)
// for the others.
std::string MessageOf(TTarget t, const char* cannotWrite = "Error 105") {
  return t == TTarget::Pipe || t == TTarget::Link ? "Error 910" : cannotWrite;
}

struct TPlacedTarget {
  std::string Name;  // as the macro names it
  fs::path Linked;   // the file a link points at
};

TPlacedTarget Place(TTarget t, const TTempFolder& folder, const std::string& ext) {
  switch (t) {
    case TTarget::Pipe: {
      const std::string name = "pipe" + ext;
      EXPECT_EQ(::mkfifo((folder / name).c_str(), 0600), 0);
      return {name, {}};
    }
    case TTarget::Link: {
      const fs::path real = folder / ("real" + ext);
      std::ofstream(real) << "old contents";
      fs::create_symlink(real, folder / ("link" + ext));
      return {"link" + ext, real};
    }
    case TTarget::NoFolder:
      return {"nofolder/out" + ext, {}};
    case TTarget::ReadOnly: {
      const std::string name = "ro" + ext;
      std::ofstream(folder / name) << "old contents";
      fs::permissions(folder / name, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
      return {name, folder / name};
    }
  }
  return {};
}

void ExpectUntouched(TTarget t, const TTempFolder& folder, const TPlacedTarget& placed) {
  switch (t) {
    case TTarget::Pipe:
      EXPECT_EQ(fs::symlink_status(folder / placed.Name).type(), fs::file_type::fifo);
      break;
    case TTarget::Link:
      EXPECT_EQ(fs::symlink_status(folder / placed.Name).type(), fs::file_type::symlink);
      EXPECT_EQ(ReadAll(placed.Linked.string()), "old contents");
      break;
    case TTarget::NoFolder:
      EXPECT_FALSE(fs::exists(folder / "nofolder"));
      break;
    case TTarget::ReadOnly:
      EXPECT_EQ(ReadAll(placed.Linked.string()), "old contents");
      EXPECT_EQ(fs::status(placed.Linked).permissions() & fs::perms::all,
                fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
      break;
  }
}

TEST(WriteFailures, EveryMacroWriterRefusesStopsTheMacroAndExitsOne) {
  struct Writer {
    const char* ext;
    std::vector<std::string> before;  // lines that make what is written
    std::string line;                 // {} is the target
    const char* cannotWrite = "Error 105";
  } writers[] = {
      {".KOV", {}, "SAVE {}"},
      {".KOZ", {}, "SAVE {}"},
      {".txt", {"NEWTABLE 'Table 1' Runs=3 x y"}, "SAVETABLE 'Table 1' {}"},
      {".png", {"UNITS K KPA MASS KJ", "PROPPLOT STEAM TS 2 101.325 1000 1 0.1"}, "SAVEPLOT 1 '{}'", "Error 1150"},
      {".pdf", {"UNITS K KPA MASS KJ", "PROPPLOT STEAM TS 2 101.325 1000 1 0.1"}, "SAVEPLOT 1 '{}'", "Error 1150"},
      {".pdf", {"PRINTSETUP PRINTER='PDF file ON {}'"}, "PRINT EQU SOL"},
      {".txt", {}, "SAVESOL '{}'"},
      {".txt", {}, "SAVESOL '{}' /A"},
      {".csv", {"OPENLOOKUP data.csv"}, "SAVELOOK 'data' {}"},
      {".csv", {}, "EXPORT '{}' x y"},
  };
  for (const Writer& w : writers) {
    for (TTarget t : {TTarget::Pipe, TTarget::Link, TTarget::NoFolder, TTarget::ReadOnly}) {
      TTempFolder folder("write_failure");
      const TPlacedTarget placed = Place(t, folder, w.ext);
      auto withTarget = [&](std::string s) {
        const size_t at = s.find("{}");
        return at == std::string::npos ? s : s.replace(at, 2, placed.Name);
      };
      std::string macro = "OPEN doc.txt\nSOLVE\n";
      for (const std::string& l : w.before) macro += withTarget(l) + "\n";
      macro += withTarget(w.line) + "\nSAVE after.KOV\n";
      SCOPED_TRACE(macro);
      std::ofstream(folder / "doc.txt") << "y = 2*x\nx = 3\n";
      std::ofstream(folder / "data.csv") << "1,10\n2,20\n";
      std::ofstream(folder / "run.emf") << macro;
      // Started in the macro's folder: the PDF file of PRINTSETUP is named
      // from where the program runs.
      const kovtest::TToolRun r = kovtest::RunCommand(
          "env -C '" + folder.Dir() + "' -u DISPLAY -u WAYLAND_DISPLAY " + KOVSOLVE_PATH + " --macro run.emf",
          folder);
      EXPECT_EQ(r.exitCode, 1) << r.err;
      EXPECT_NE(r.err.find(placed.Name), std::string::npos) << r.err;
      EXPECT_NE(r.err.find(MessageOf(t, w.cannotWrite)), std::string::npos) << r.err;
      EXPECT_FALSE(fs::exists(folder / "after.KOV")) << "the macro went on after the failed write";
      ExpectUntouched(t, folder, placed);
    }
  }
}

// A document's own writers refuse the same targets with the same messages;
// each fails the run (the solution printed stands, the exit code is 1).
TEST(WriteFailures, EveryDocumentWriterRefusesWithTheMessageOfTheCause) {
  struct Writer {
    const char* ext;
    std::string lines;  // {} is the target
    int exitCode;
  } writers[] = {
      {".csv", "$EXPORT '{}' x y\n", 1},
      {".csv", "$OPENLOOKUP 'data.csv'\n$SAVELOOKUP 'data' '{}'\n", 1},
      {".txt", "$OPENLOOKUP 'data.csv'\n$SAVETABLE 'Lookup' '{}'\n", 1},
  };
  for (const Writer& w : writers) {
    for (TTarget t : {TTarget::Pipe, TTarget::Link, TTarget::NoFolder, TTarget::ReadOnly}) {
      TTempFolder folder("write_failure_doc");
      const TPlacedTarget placed = Place(t, folder, w.ext);
      std::string lines = w.lines;
      lines.replace(lines.find("{}"), 2, placed.Name);
      SCOPED_TRACE(lines);
      std::ofstream(folder / "data.csv") << "1,10\n2,20\n";
      std::ofstream(folder / "doc.txt") << lines << "y = 2*x\nx = 3\n";
      const kovtest::TToolRun r = RunKovsolve(folder.Dir() + "doc.txt", folder);
      EXPECT_EQ(r.exitCode, w.exitCode) << r.err;
      EXPECT_NE(r.err.find(placed.Name), std::string::npos) << r.err;
      EXPECT_NE(r.err.find(t == TTarget::Pipe || t == TTarget::Link ? "is not read or written" : "Can not write to"),
                std::string::npos)
          << r.err;
      ExpectUntouched(t, folder, placed);
    }
  }
}

TEST(WriteFailures, TheLatexReportRefusesATargetItMustNotWrite) {
  // (A missing folder of the report is made.)
  for (TTarget t : {TTarget::Pipe, TTarget::Link, TTarget::ReadOnly}) {
    TTempFolder folder("write_failure_latex");
    const TPlacedTarget placed = Place(t, folder, ".tex");
    std::ofstream(folder / "doc.txt") << "y = 2*x\nx = 3\n";
    const kovtest::TToolRun r =
        RunKovsolve("--latex " + folder.Dir() + "doc.txt " + (folder / placed.Name).string(), folder);
    SCOPED_TRACE(placed.Name);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find(placed.Name), std::string::npos) << r.err;
    // The message of the cause, naming the file, as for the PDF.
    const std::string because = t == TTarget::ReadOnly ? "Can not write to " : "is not read or written";
    EXPECT_NE(r.err.find(because), std::string::npos) << r.err;
    EXPECT_NE(r.err.find((folder / placed.Name).string()), std::string::npos) << r.err;
    ExpectUntouched(t, folder, placed);
  }
}

// The messages name the report as the user's terminal shows it (UTF-8),
// however the program keeps its texts: a name with an accent is the same
// name in the message as on the command line, also where the cause is told
// in the program's own words.
TEST(WriteFailures, TheLatexReportsMessagesNameAnAccentedFileInUtf8) {
  TTempFolder folder("write_failure_latex_accent");
  std::ofstream(folder / "doc.txt") << "y = 2*x\nx = 3\n";
  const std::string pipe = "r\xc3\xa9sum\xc3\xa9.tex";  // résumé.tex
  ASSERT_EQ(::mkfifo((folder / pipe).c_str(), 0600), 0);
  kovtest::TToolRun r = RunKovsolve("--latex " + folder.Dir() + "doc.txt '" + (folder / pipe).string() + "'", folder);
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("is not read or written"), std::string::npos) << r.err;
  // Once as given, once in the cause: both times in UTF-8, no Windows-1252 byte.
  EXPECT_NE(r.err.find((folder / pipe).string() + " is not read or written"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("\xe9"), std::string::npos) << r.err;
  if (std::system("command -v pdflatex > /dev/null 2>&1") != 0) GTEST_SKIP() << "pdflatex is not installed";
  // A name LaTeX would read as a command is refused before pdflatex runs.
  const std::string sign = "r\xc3\xa9sum\xc3\xa9 50%.tex";
  r = RunKovsolve("--latex --pdf " + folder.Dir() + "doc.txt '" + (folder / sign).string() + "'", folder);
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("the file name " + sign + " holds a sign"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("\xe9"), std::string::npos) << r.err;
}

TEST(WriteFailures, TheReportsPdfReplacesOnlyARegularFile) {
  if (std::system("command -v pdflatex > /dev/null 2>&1") != 0) GTEST_SKIP() << "pdflatex is not installed";
  TTempFolder folder("write_failure_pdf");
  const TPlacedTarget placed = Place(TTarget::Link, folder, ".pdf");  // link.pdf -> real.pdf
  std::ofstream(folder / "link.txt") << "y = 2*x\nx = 3\n";
  const kovtest::TToolRun r =
      RunKovsolve("--latex --pdf " + folder.Dir() + "link.txt " + folder.Dir() + "link.tex", folder);
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("link.pdf"), std::string::npos) << r.err;
  ExpectUntouched(TTarget::Link, folder, placed);
  // pdflatex's own files of the build are gone.
  for (const auto& e : fs::directory_iterator(folder.Path()))
    EXPECT_EQ(e.path().filename().string().find("-part"), std::string::npos) << e.path();
}

}  // namespace
