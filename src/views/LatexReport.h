// The LaTeX report generator: one LaTeX source of the open problem (a
// preamble with page geometry, colours and the report's own macros, then the
// sections the user asked for) and its clipboard mode, which turns the
// source text of chosen equations into plain LaTeX for "Copy as LaTeX".
#pragma once

#include <cstdint>
#include <string>

#include "views/LatexText.h"

namespace kov {

// The choices of one report run, as the report dialog holds them.
struct TLatexReportOptions {
  uint8_t IncludeEquations = 0;
  uint8_t IncludeArrays = 0;
  uint8_t IncludeDiagram = 0;
  uint8_t IncludeIntegralTables = 0;
  uint8_t IncludeReport = 0;
  int32_t SolutionTabCount = 0;  // 0: no solution section
  uint8_t NumberEquations = 0;
  uint8_t OneEquationPerLine = 0;
  uint8_t ColourOutput = 0;
  uint8_t CommentsSeparate = 0;
  uint8_t Landscape = 0;
  bool LeftJustified = false;  // equations flush left
  bool NumberPages = false;
  std::string FontSize = "10";  // points
  bool Inches = true;           // page values in inches, else centimetres
  // Page values as typed; a text that is not a number leaves its line out.
  std::string TopMargin, TextHeight, LeftMargin, TextWidth;
  std::string Title;
  std::string LatexFileName;  // full name of the file to write
};

// The sections that other parts of the report write (solution, tables,
// plots, diagram, report text). Each writes to the running translator's
// Output; the defaults write nothing.
class TLatexSectionWriter {
 public:
  virtual ~TLatexSectionWriter() = default;
  virtual void Diagram(TLatexTranslator&) {}
  // In place of the diagram when its picture cannot be made.
  virtual void DiagramLeftOut(TLatexTranslator&) {}
  virtual void Solution(TLatexTranslator&) {}
  virtual void ArraysTable(TLatexTranslator&) {}
  virtual void ParametricTables(TLatexTranslator&) {}
  virtual void IntegralTables(TLatexTranslator&) {}
  virtual void LookupTables(TLatexTranslator&) {}
  virtual void Plots(TLatexTranslator&) {}
  virtual void ReportText(TLatexTranslator&) {}
};

// The preamble through "\begin{document}" and the title block.
std::string LatexPreamble(const TLatexReportOptions& options);

// The whole report as text (lines ended by "\n"): preamble, the sections in
// their order, "\end{document}". Equations is the equations text.
std::string LatexReportText(const TLatexReportOptions& options, const std::string& equations,
                            const TLatexNames& names, TLatexSectionWriter& sections);

// True when the LaTeX file Name cannot be written, with the IOCode that
// WriteFileReplacing would give: no name (3), a target that is no regular
// file (a link, a folder, a device: IONotRegularFile), a write-protected
// file or folder (5), no folder to put it in (3; a missing folder is made
// one level only). Decided without writing anything.
bool LatexFileRefusal(const std::string& name, int& ioCode);

// Writes the report to options.LatexFileName as UTF-8, creating a missing
// folder (one level). When the file cannot be created the I/O message is
// shown, ErrorCode becomes 58 and false is returned; nothing is written,
// not even the pictures of the sections when that is known beforehand
// (LatexFileRefusal).
bool WriteLatexReport(const TLatexReportOptions& options, const std::string& equations,
                      TLatexSectionWriter& sections);

// Clipboard mode: the LaTeX of the equations text ClipText (statements and
// comments, as "Copy as LaTeX" collects them), with the report's own macros
// turned into plain LaTeX, every line ended by carriage return and line feed.
std::string LatexClipboardText(const std::string& clipText, const TLatexNames& names);
// The same with the names of the open problem, put on the clipboard.
void CopyEquationsAsLatex(const std::string& clipText);

// One line of the clipboard conversion: the report's macros become plain
// LaTeX, colours and negative spaces are removed.
std::string PlainLatexLine(std::string line);

}  // namespace kov
