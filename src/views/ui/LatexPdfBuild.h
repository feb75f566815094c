// Building the PDF of a LaTeX report with pdflatex, and showing it. The
// program is found on the PATH or where the preferences say; it runs with an
// argument vector (never through a shell), in the LaTeX file's folder, with
// a time limit; a failed run is reported with the first error of its log.
// It runs without its shell escape and may read and write only in that
// folder (and below it), whatever the user's TeX configuration allows.
#pragma once

#include <string>

namespace kov {

// The pdflatex to run: Preferred when it names an executable file, else
// "pdflatex" found on the PATH; empty when there is none.
std::string FindPdfLatex(const std::string& preferred);

struct TPdfBuildResult {
  bool Ok = false;
  std::string PdfFile;   // the PDF written beside the LaTeX file
  std::string Problem;   // why it failed: the log's first error, or what went wrong
};

// Runs pdflatex on LatexFile (twice when the first run asks for it, so that
// long tables get their final column widths). TimeLimitMs bounds each run;
// a run over it is stopped. The PDF replaces an older one only when the build
// succeeded; the ".aux" and ".log" files are then removed (a failed build
// leaves its ".log").
TPdfBuildResult BuildLatexPdf(const std::string& pdflatex, const std::string& latexFile,
                              int timeLimitMs = 120000);

// The first error of a pdflatex log: its "!" line and the line number that
// follows it ("l.12 ..."), empty when the log has none.
std::string FirstLatexError(const std::string& log);

// Opens the PDF with the desktop's viewer (never by running the file).
bool ShowPdf(const std::string& pdfFile);

}  // namespace kov
