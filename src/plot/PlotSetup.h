// The X-Y plot set-up without its window: what the set-up dialog and the
// macro commands NEWPLOT and OVERLAYPLOT share. The columns a table offers,
// the run range it proposes, whether a column may be smoothed, the scales of
// a plot that new curves are overlaid on, the automatic scale of the chosen
// columns, the curve template's defaults, and the recorded macro line.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Globals.h"
#include "core/Records.h"
#include "plot/PlotAutoScale.h"
#include "plot/PlotRecords.h"

namespace kov {

struct TTableColumn;

// One column of the chosen table as the set-up lists it.
struct TSetupColumn {
  std::string Name;     // variable name, or the header up to its line break
  std::string Units;    // parametric and integral: the variable's units;
                        // lookup and arrays: the header after its line break
  bool IsString = false;
  // The template's SourceColumn: the variable index (parametric, integral)
  // or the column number (lookup, arrays).
  int16_t SourceColumn = 0;
  const TTableColumn* Column = nullptr;
  TDisplayFormat Format;  // the variable's (parametric) or the column's
  bool HasUncertainty = false;
};

// The columns of the current table of kind Kind (1..4) in column order;
// empty when the table window does not exist.
std::vector<TSetupColumn> SetupColumns(int Kind);
// The data rows of the current table of the kind (0 without a window).
int SetupTableRows(int Kind);

// The run range the set-up proposes: spin limits Lo..Hi and the values
// First..Last (array indices for the arrays table). The last run moves up
// over rows that are blank in every column, but not below row 2.
struct TRunRange {
  int Lo = 1, Hi = 1, First = 1, Last = 1;
};
TRunRange SetupRunRange(int Kind);

// Whether a column's values may be smoothed: they run strictly one way over
// the table's rows (the first two values set the direction; equal first two
// values do not forbid it). Never in bar mode; a missing column allows it.
bool OkToSmooth(int Kind, const TTableColumn* Column, bool BarMode);

// The automatic scale of the chosen columns of the current table of kind
// Kind (FindDataRange and ScaleMinMax): every row of the table counts; the
// format is the first column's, an automatic one resolved for the maximum.
TAxisProposal ProposeColumnsScale(int Kind, const std::vector<const TSetupColumn*>& Columns, bool Log);

// ---- The plot being overlaid
// Remembered scale of one axis: X1, X2, Y1, Y2.
constexpr int MemX1 = 0, MemX2 = 1, MemY1 = 2, MemY2 = 3;
struct TScaleMemory {
  Extended Min = 0, Max = 0, Interval = 0;
  int Divisions = 5;
  uint8_t Log = 0;
  uint8_t Format = LabelAutomatic;  // 0 exponential, 1 fixed, 3 automatic
  int16_t Digits = 3;
};
struct TOverlayScan {
  std::array<TScaleMemory, 4> Memory{};
  bool HasX2 = false, HasY2 = false;
  int NextCurveNumber = 1;
  int SourceTableKind = 1;
};
// Walks the curves of Plot: the first top-axis (right-axis) curve gives the
// X2 (Y2) memory and every later one is made to agree with it; the other
// curves give X1 and Y1 (the last one wins).
TOverlayScan ScanOverlayPlot(TPlotRec& Plot);

// ---- The curve template
// The template of a curve of a new plot or overlay as the macro commands
// start it: solid line, symbol 1, blue, symbol size 6, both sides 1, table
// kind 1, no smoothing or automatic update.
TPlotCurveRec DefaultSetupTemplate();
// Minor marks per division: 4 for at most 5 divisions, else 1.
int16_t SetupMinorCount(int Divisions);

// ---- The macro line
// The table as a macro line names it: "PAR" and the tab (1-based), "LOOK"
// and the tab, "ARR", "INT" and the tab.
std::string SetupTableWord(int Kind, int TabIndex0);
// The colour word of a palette number ("Black" for 0 and unknown numbers).
std::string MacroColorName(int Color);
// "NewPlot  Table=..." for a new plot (colour as a number), or
// "OverlayPlot n Table=..." (colour as a word, "  RIGHT" for a right-axis
// curve); at most 255 characters.
std::string SetupMacroLine(bool Overlay, int PlotNumber, const std::string& TableWord,
                           const TPlotCurveRec& Curve);

}  // namespace kov
