// The X-Y-Z plot set-up without its window: what the set-up dialog and the
// macro command NEWCONTOURPLOT share. The options remembered between uses,
// the settings record either of them fills (table, columns or block of
// cells, plot type, ranges as typed), the automatic ranges of the columns,
// and the creation of the plot: validation, reading the points, gridding,
// then isometric lines, a colour-band curve or a 3-D surface with its axis
// labels, and the macro line that makes the same plot again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Globals.h"
#include "plot/PlotRecords.h"
#include "plot/PlotSetup.h"
#include "plot/XYZGridding.h"

namespace kov {

struct TPlotWorkingCopy;

// ---- Options remembered between uses (program-wide, not stored)
struct TContourOptions {
  uint8_t ColorBands = 0;  // the last type was colour bands or a gradient plot
  uint8_t ThreeD = 0;      // the last type was a 3-D plot
  uint8_t TableData = 0;   // the last layout was 2-D table data
  int32_t Resolution = 25; // position of the resolution bar, 0..101
  uint8_t Labels = 1;      // "Label contours" / "Include legend"
  int32_t Method = 0;      // 0 radial basis function, 1 bi-quadratic polynomial
  int32_t LastTableKind = 0;
  int32_t LastXIndex = 0, LastYIndex = 0, LastZIndex = 0;
  // File/New forgets the layout, the method and the last columns.
  void NewDocument();
};
extern TContourOptions ContourOptions;

constexpr int ContourResolutionMax = 101;
// N, the grid intervals per axis, of a resolution bar position: 50 .. 100.
int ContourGridResolution(int Position);

enum class TContourType : uint8_t { Isometric, ColorBands, Gradient, Surface };
// The most levels a type draws (0: no limit).
int ContourLevelLimit(TContourType Type);

// One of the X and Y axes as the dialog shows it.
struct TContourAxis {
  std::string MinText, MaxText, IntervalText;
  bool Log = false;
  uint8_t Format = LabelAutomatic;  // the style panel: A, F, E
  int16_t Digits = 3;
  bool Grid = false;
};

// What OK reads: the dialog's controls, or the statement of a macro.
struct TContourSettings {
  int Kind = 1;          // table kind 1..4
  bool TableData = false;  // "2-D table data"
  // Rows as shown (array indices for the arrays table); 2-D data also takes
  // the columns FirstColumn..LastColumn of the table.
  int FirstRow = 1, LastRow = 1;
  int FirstColumn = 1, LastColumn = 0;
  // List indices into SetupColumns(Kind); ColorIndex -1: the colour of a
  // 3-D plot follows z.
  int XIndex = 0, YIndex = 1, ZIndex = 2, ColorIndex = -1;
  TContourType Type = TContourType::Isometric;
  bool Overlay = false;  // isometric lines added to the current plot
  bool Legend = true;
  int ResolutionPosition = 25;
  int Method = 0;
  int SmoothingPosition = 0;  // 0..5
  TContourAxis X, Y;
  std::string ZMinText, ZMaxText, ZIntervalText;
  // The colour column's range as the Z boxes show it while the list picks
  // the colour of a 3-D plot (read by nothing else).
  std::string ColorMinText, ColorMaxText;
  std::string Title, Description;
  bool PrintDescription = false;
  int TabStripHeight = 0;  // of the plot window (a new plot sits below it)
  // The gridding's progress; true asks it to stop.
  TGridProgress Progress;
  // 0-based place of the colour-band curve that an update grids again in
  // place; -1: a new plot or an overlay.
  int UpdatePlace = -1;
};

// The settings a set-up starts with for the current table of Kind: the
// remembered type, layout, method and columns, all rows, ranges empty.
TContourSettings ContourDefaults(int Kind);

// The automatic range of axis 1 (X), 2 (Y), 3 (Z) or 4 (colour) of S into
// its texts: X and Y as the X-Y set-up scales them (in the axis's style and
// digits), Z the data's own limits and a tenth of them as interval
// (automatic, 3 digits). 2-D table data: X and Y stay as they are and Z
// spans every column. No data: the minimum text says so, the others empty.
// Axis 4, the colour column of a 3-D plot, its limits into the colour texts
// in Z's format.
struct TContourRange {
  bool NoData = true;
  Extended Min = 0, Max = 0;
};
TContourRange ContourMinMax(TContourSettings& S, int Axis);
// The X and Y boxes of 2-D table data: 1 .. columns and 1 .. rows, a tenth
// of each as the interval (at least 1).
void ContourTableDataAxes(TContourSettings& S);

// ---- Creation
// A control whose text OK refused (the dialog focuses it).
enum class TContourField : uint8_t {
  None, Table, Columns, FirstRow, LastRow, LastColumn, XMin, XMax, XInterval, YMin, YMax, YInterval,
  ZMin, ZMax, ZInterval
};
struct TContourOutcome {
  bool Made = false;
  TContourField Rejected = TContourField::None;
  bool Aborted = false;   // the gridding was stopped
  // No level crossed the data: nothing was made, and nothing to correct.
  bool NothingDrawn = false;
  int PlotNumber = 0;     // the plot made or added to
  // The macro line of this plot, set once the input was accepted.
  std::string MacroLine;
};

// Makes the plot S describes: a new plot (made current), or isometric
// lines added to the current plot. Messages are shown here; a refused input
// names its field; any failure leaves the plots as they were.
TContourOutcome MakeContourPlot(TContourSettings S);

// ---- Update of an existing colour-band curve
// The settings that re-grid curve Place of Plot (a colour-band or gradient
// curve): its table (the tab it came from made current), rows, columns
// found by name, type, smoothing and ranges, the plot's title, description
// and print flag, and Legend as the caller's legend box has it.
TContourSettings ContourUpdateSettings(const TPlotWorkingCopy& Plot, int Place, bool Legend);
// Grids the data of S again and replaces curve S.UpdatePlace of Plot by the
// result, keeping its look and its colour-scale settings (full spectrum,
// gradient arrows; the gradient sign follows S.Type); the other curves stay.
// Any failure leaves Plot as it was. No macro line: NEWCONTOURPLOT would
// make a new plot instead.
TContourOutcome UpdateContourPlot(TContourSettings S, TPlotWorkingCopy& Plot);

// The line that makes the plot again: "NEWCONTOURPLOT  TABLE=PAR1  X=T ...".
// Z empty: 2-D table data.
std::string ContourMacroLine(const std::string& TableWord, const std::string& X, const std::string& Y,
                             const std::string& Z, TContourType Type, bool Legend, int Resolution);

// ---- The pieces of the curves, for the tests
// One level traced through the grid: pairs of points (segment ends) in data
// values, the grid spanning XMin..XMax and YMin..YMax.
struct TContourSegments {
  std::vector<Extended> X, Y;
};
TContourSegments TraceContourLevel(const TGridColumns& Grid, int N, Extended XMin, Extended XMax,
                                   Extended YMin, Extended YMax, Extended Level);

}  // namespace kov
