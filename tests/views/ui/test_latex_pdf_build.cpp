// Building the PDF of a LaTeX report, with a stand-in for pdflatex (a shell
// script that writes what the real one would): the names of what the build
// leaves beside the report, and what a failed build says.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "TestTempFolder.h"
#include "views/ui/LatexPdfBuild.h"

namespace kov {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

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

}  // namespace
}  // namespace kov
