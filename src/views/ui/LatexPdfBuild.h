// Building the PDF of a LaTeX report with pdflatex, and showing it. The
// program is found on the PATH or where the preferences say; it runs with an
// argument vector (never through a shell), with a time limit, without its
// shell escape, in a new private folder that holds only a copy of the LaTeX
// file and its pictures: whatever the report's text makes of itself, it can
// read and write nothing of the user's. A failed run is reported with the
// first error of its log.
#pragma once

#include <string>
#include <vector>

namespace kov {

// The pdflatex to run: Preferred when it names an executable file, else
// "pdflatex" found on the PATH; empty when there is none.
std::string FindPdfLatex(const std::string& preferred);

struct TPdfBuildResult {
  bool Ok = false;
  std::string PdfFile;   // the PDF written beside the LaTeX file
  std::string Problem;   // why it failed (the program's text): the log's first error, or what went wrong
};

// Runs pdflatex on a copy of LatexFile and of its Pictures (full names; the
// LaTeX text names them without a folder) in a private folder (twice when
// the first run asks for it, so that long tables get their final column
// widths). TimeLimitMs bounds each run; a run over it is stopped. The PDF
// replaces an older one beside the LaTeX file only when the build succeeded;
// a failed build leaves its ".log" there instead. The private folder is
// removed in either case.
TPdfBuildResult BuildLatexPdf(const std::string& pdflatex, const std::string& latexFile,
                              const std::vector<std::string>& pictures, int timeLimitMs = 120000);

// The first error of a pdflatex log or of what pdflatex wrote on its
// terminal: its "!" line and the line number that follows it ("l.12 ..."),
// empty when there is none.
std::string FirstLatexError(const std::string& log);

// Opens the PDF with the desktop's viewer (never by running the file),
// without waiting for the viewer. When no viewer can be started, or the
// opener ends in failure, the user is told: message 374 for a missing file,
// else 635 with the opener's error number. False when the opener could not
// be started at all (said already).
bool ShowPdf(const std::string& pdfFile);

}  // namespace kov
