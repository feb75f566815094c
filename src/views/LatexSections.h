// The report sections after the equations: the solution tables (variables,
// key variables, Modules, Functions and Procedures, uncertainties), the
// table sections (parametric, lookup, arrays, integral), the plots and the
// report window's text.
//
// Each section is written in two steps: the open problem is read into plain
// lists (TLatexCell, TLatexTable), and a writer turns a list into LaTeX. The
// writers read nothing but their arguments, so they are tested with lists
// made by hand; TLatexWorkspaceSections joins the two for a report run.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "core/Records.h"
#include "views/LatexReport.h"
#include "views/SolutionModel.h"

namespace kov {

// ---- Solution ---------------------------------------------------------------

// One variable (or routine local) as a cell "name = value units".
struct TLatexCell {
  std::string Name;
  int32_t StyleCode = 1;
  bool IsString = false;
  std::string Units;
  TDisplayFormat Format;
  Extended Value = 0;
  std::string ValueText;   // the value as text; empty: formatted from Value
  std::string PlusMinus;   // "\pm 0.1" after the value (uncertainties), else empty
};

// The cell without line end.
std::string LatexVariableCell(const TLatexTranslator& t, const TLatexCell& c);
// The units part of a cell ("\left[m^{2}\right]", coloured when asked).
std::string LatexCellUnits(std::string units, bool colour);

// One table of cells, N to a row. An entry without a cell is a skipped
// entry: it writes nothing but still counts as an entry of the list.
// Heading empty: no "\subsubsection*"; Spacing is the line after it.
void WriteCellTable(TLatexTranslator& t, const std::string& heading, const std::string& spacing,
                    int n, const std::vector<std::optional<TLatexCell>>& entries);
// The key variables with their comments ("|" starts a new row).
void WriteKeyVariablesTable(TLatexTranslator& t,
                            const std::vector<std::pair<TLatexCell, std::string>>& keys);
// The comment of a key variable with the mark-up of free text; "|" starts
// a new row.
std::string KeyVariableComment(const std::string& comment, char listSeparator = ',');

// One calculated variable of the uncertainty table and its measured ones.
struct TLatexUncertaintyRow {
  TLatexCell Measured;
  Extended Partial = 0;       // derivative of the calculated by the measured
  Extended Uncertainty = 0;   // the measured variable's absolute uncertainty
};
struct TLatexUncertaintyEntry {
  TLatexCell Calculated;
  Extended Uncertainty = 0;   // the calculated variable's stored uncertainty
  std::vector<TLatexUncertaintyRow> Rows;
};
void WriteUncertaintyTable(TLatexTranslator& t, const std::vector<TLatexUncertaintyEntry>& entries);

// A heading of the solution section as plain text: LaTeX's own signs of a
// name or a call text are escaped.
std::string SolutionHeading(std::string title);
// The solution section: without pages (Tabs fewer than two) one table of the
// main program; otherwise a table for every chosen page (Chosen by tab,
// empty: all) by its kind: the main program, the key variables, the
// uncertainty results, a Subprogram, each call of a Module, a Function or
// Procedure. N is the number of cells in a row.
void WriteSolutionSection(TLatexTranslator& t, int n, const std::vector<TSolutionTab>& tabs,
                          const std::vector<bool>& chosen);
// "\pm " and the uncertainty of main-program variable VarNo after an
// uncertainty propagation (relative ones times the value), else "".
std::string PlusMinusText(int varNo, Extended& uncertainty);
// The uncertainty table of the last propagation.
std::vector<TLatexUncertaintyEntry> WorkspaceUncertaintyEntries();

// ---- Tables -------------------------------------------------------------------

struct TLatexTableColumn {
  std::string Header;                  // name, optionally CR and "[units]"
  std::string UnitsText;               // the units cell before its escapes
  std::vector<std::string> Cells;      // [0..rows-1], "Sum" row included when present
  std::vector<uint8_t> Input;          // input cells (parametric)
  std::vector<std::string> PlusMinus;  // per cell: its uncertainty ("0.1"), empty when none
  int32_t CellColour = 0;              // the column's own cell colour code
  bool UnitsAsTyped = false;           // the units cannot be set as units: printed as typed
};

struct TLatexTable {
  int32_t Kind = 1;                    // 1 parametric, 2 lookup, 3 arrays, 4 integral
  std::string Title, Description;
  std::vector<TLatexTableColumn> Columns;
  int32_t Rows = 0;                    // data rows
  bool SumRow = false;                 // one more row labelled "Sum"
  int32_t FirstRowLabel = 1;           // label of the first row (arrays)
  std::vector<int32_t> RowColours;     // the window's colour of each row, empty when none
};

// The preferences the table cells follow.
struct TLatexTableStyle {
  int32_t EnteredStyle = 0, CalculatedStyle = 0;    // 0 plain, 1 bold, 2 italic
  int32_t EnteredColour = 0, CalculatedColour = 1;  // text colour codes
};

// The table under its subsection, cut into blocks of at most N columns.
void WriteTableSection(TLatexTranslator& t, const TLatexTable& table, int n,
                       const TLatexTableStyle& style);

// ---- Plots and report text ------------------------------------------------------

// The name of an image of the report beside LatexFile, as the report's text
// names it: its file-name part without its last extension, "." made "_",
// the suffix, then "-", blank and "#" removed.
std::string LatexImageName(const std::string& latexFile, const std::string& suffix);
// Where that image is written: beside LatexFile, under the name's UTF-8
// form, the form the report's text is written in.
std::string LatexImagePath(const std::string& latexFile, const std::string& imageName);

// The width of a picture: the text and its unit when the text is a number
// (a decimal comma is made a point), else Otherwise.
std::string LatexPictureWidth(const std::string& text, const std::string& unit, const std::string& otherwise);
// The centred picture of the diagram.
void WriteDiagramLines(TLatexTranslator& t, const std::string& imageName, const std::string& width);

// The lines of one plot: its heading, its description, its picture.
void WritePlotLines(TLatexTranslator& t, const std::string& caption, const std::string& description,
                    const std::string& imageName, const std::string& width);

// One line of the report window's text without the markers of embedded values.
std::string StripFieldMarkers(std::string line);
// The report window's text as LaTeX, written with its heading.
void WriteReportSection(TLatexTranslator& t, const std::string& text);

// ---- The sections of the open problem ---------------------------------------------

struct TLatexSectionChoices {
  int SolutionColumns = 2;
  int ParametricColumns = 8, LookupColumns = 8, ArrayColumns = 8, IntegralColumns = 8;
  std::string PlotWidth = "5.0", PlotWidthUnit = "in";
  std::string DiagramWidth = "5.0", DiagramWidthUnit = "in";
  int JpegQuality = 75;  // 1 to 99
  // Writes plot N (1-based) as the JPEG file Path with the quality; false
  // when it could not. The picture follows the preferences of copies, which
  // the report sets for the call (resolution and colour).
  std::function<bool(int plot, const std::string& path, int quality)> PlotPicture;
  // Writes the diagram as the JPEG file Path; false when it could not (the
  // report then leaves the diagram out with a note).
  std::function<bool(const std::string& path, int quality)> DiagramPicture;
  // Which plots go in; empty: all.
  std::vector<bool> PlotChosen;
  // Which tables of the parametric and lookup kinds go in; empty: all.
  std::vector<bool> ParametricChosen, LookupChosen;
  // Which pages of the Solution window go in (by tab); empty: all.
  std::vector<bool> SolutionChosen;
  // Which run pages of an integral table kept per run go in; empty: all.
  std::vector<bool> IntegralChosen;
};

class TLatexWorkspaceSections : public TLatexSectionWriter {
 public:
  TLatexWorkspaceSections(TLatexSectionChoices choices, std::string latexFileName)
      : choices_(std::move(choices)), latexFile_(std::move(latexFileName)) {}
  // The diagram's picture; without one, the note of DiagramLeftOut.
  void Diagram(TLatexTranslator& t) override;
  // A document with a diagram whose picture cannot be made gets a note that
  // the report leaves it out.
  void DiagramLeftOut(TLatexTranslator& t) override;
  void Solution(TLatexTranslator& t) override;
  void ArraysTable(TLatexTranslator& t) override;
  void ParametricTables(TLatexTranslator& t) override;
  void IntegralTables(TLatexTranslator& t) override;
  void LookupTables(TLatexTranslator& t) override;
  void Plots(TLatexTranslator& t) override;
  void ReportText(TLatexTranslator& t) override;

  // The images this run wrote (full paths), for removal after the PDF build.
  std::vector<std::string> ImageFiles;
  // The diagram's picture of this run (full path), empty when none.
  std::string DiagramImageFile;
  // The plots left out because their pictures could not be written: the
  // plot's number and the picture's full path.
  std::vector<std::pair<int, std::string>> PicturesNotWritten;

 private:
  TLatexSectionChoices choices_;
  std::string latexFile_;
};

// The lists of the open problem, as the sections read them.
std::vector<std::optional<TLatexCell>> MainProgramCells();
std::vector<std::optional<TLatexCell>> ProblemCells(const TProblemRec* problem);
// The run pages of an integral table kept per run of the parametric table
// (0 when it is not kept per run) and their captions.
int IntegralRunPages();
std::vector<std::string> IntegralRunCaptions();
std::vector<TLatexTable> WorkspaceTables(int kind, const std::vector<bool>& chosen);

}  // namespace kov
