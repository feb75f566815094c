// Building the PDF of a LaTeX report, with a stand-in for pdflatex (a shell
// script that writes what the real one would): the names of what the build
// leaves beside the report, and what a failed build says.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "TestTempFolder.h"
#include "e2e/E2eSupport.h"
#include "views/ui/LatexPdfBuild.h"

namespace kov {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& file) { return kovtest::ReadAll(file.string()); }

// A pdflatex stand-in that runs Body with $job set to the job name.
std::string FakePdfLatex(const kovtest::TTempFolder& dir, const std::string& body) {
  const std::string fake = dir.Dir() + "pdflatex";
  std::ofstream(fake) << "#!/bin/sh\n"
                         "for a; do case $a in -jobname=*) job=${a#-jobname=};; esac; done\n"
                      << body;
  fs::permissions(fake, fs::perms::owner_all);
  return fake;
}

// The PDF and, after a failed build, the log take the report's name with
// only its last extension replaced; a neighbour that shares the name up to
// its first dot is left alone.
TEST(LatexPdfBuild, OnlyTheReportsLastExtensionIsReplaced) {
  struct Case {
    const char* Report;
    bool Fails;
    const char* Written;    // what the build leaves beside the report
    const char* Neighbour;  // a file of the user's that must stay as it is
  } cases[] = {
      {"notes.2024.tex", false, "notes.2024.pdf", "notes.pdf"},
      {"plan.b.tex", true, "plan.b.log", "plan.log"},
      {"plant.v2.tex", false, "plant.v2.pdf", "plant.pdf"},
      {"report.tex", false, "report.pdf", "report.log"},
      {"\xD0\x91\xD0\xB0\xD0\xBA" "2.tex", false, "\xD0\x91\xD0\xB0\xD0\xBA" "2.pdf", "\xD0\x91\xD0\xB0\xD0\xBA.pdf"},
      {"Messung \xC3\x9C\xC2\xB0" "C.tex", true, "Messung \xC3\x9C\xC2\xB0" "C.log", "Messung.log"},
  };
  for (const Case& c : cases) {
    kovtest::TTempFolder dir("latex_pdf_names");
    const std::string pdflatex =
        FakePdfLatex(dir, c.Fails ? "echo '! Emergency stop.' > \"$job.log\"\nexit 1\n"
                                  : "echo PDF > \"$job.pdf\"\necho LOG > \"$job.log\"\n");
    fs::create_directory(dir / "doc");
    std::ofstream(dir / "doc" / c.Report) << "\\documentclass{article}\n";
    std::ofstream(dir / "doc" / c.Neighbour) << "KEEP\n";
    const TPdfBuildResult r = BuildLatexPdf(pdflatex, (dir / "doc" / c.Report).string(), {});
    EXPECT_EQ(r.Ok, !c.Fails) << c.Report << ": " << r.Problem;
    EXPECT_EQ(Read(dir / "doc" / c.Neighbour), "KEEP\n") << c.Report;
    EXPECT_EQ(Read(dir / "doc" / c.Written), c.Fails ? "! Emergency stop.\n" : "PDF\n") << c.Report;
    if (!c.Fails) EXPECT_EQ(r.PdfFile, (dir / "doc" / c.Written).string()) << c.Report;
  }
}

// A failed build says why: the first error of the log and the report's line
// it stopped at; an error pdflatex only says on its terminal (a line longer
// than its buffer stops it before its log is written) is taken from there,
// with the report's line that is too long.
TEST(LatexPdfBuild, AFailedBuildNamesItsCause) {
  const std::string longLine(250000, 'w');
  struct Case {
    const char* Script;  // what the stand-in does
    std::string Report;
    std::string Problem;
  } cases[] = {
      {"printf '! Undefined control sequence.\\n<recently read> \\\\foo \\n\\nl.7 \\\\foo\\n' > \"$job.log\"\n"
       "exit 1\n",
       "\\documentclass{article}\n", "! Undefined control sequence. (l.7 \\foo)"},
      {"echo 'This is pdfTeX' > \"$job.log\"\n"
       "printf '(/usr/share/texmf/tex/latex/x.def\\n)! Unable to read an entire line---bufsize=200000.\\n"
       "Please increase buf_size in texmf.cnf.\\n' >&2\nexit 1\n",
       "\\documentclass{article}\n\\begin{document}\n" + longLine + "\n\\end{document}\n",
       "! Unable to read an entire line---bufsize=200000. (line 3 of the report is 250000 characters long)"},
      {"echo 'This is pdfTeX' > \"$job.log\"\nexit 3\n", "\\documentclass{article}\n",
       "pdflatex ended with exit code 3"},
  };
  for (const Case& c : cases) {
    kovtest::TTempFolder dir("latex_pdf_cause");
    const std::string pdflatex = FakePdfLatex(dir, c.Script);
    std::ofstream(dir / "report.tex") << c.Report;
    const TPdfBuildResult r = BuildLatexPdf(pdflatex, (dir / "report.tex").string(), {});
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Problem, c.Problem) << c.Script;
  }
}

}  // namespace
}  // namespace kov
