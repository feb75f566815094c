// Curves made from table columns, and the texts that name them: the curve
// builder that turns a curve template and a table range into a new curve of
// a plot (with the axis titles of a new plot), the axis-title form of a
// variable name, and the one-line label of a curve in every curve list.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Records.h"
#include "plot/PlotRecords.h"
#include "plot/TextMarkup.h"

namespace kov {

struct TTableColumn;

// What the plot set-up (its dialog or a macro) hands the curve builder.
struct TCurveBuildRequest {
  // The complete curve record the dialog filled: source columns and rows,
  // scales, look.
  TPlotCurveRec Template;
  // Append to the plot's curves (else the curve becomes its only curve).
  bool Overlay = false;
  int SourceTableKind = TableKindParametric;
  // Subtracted from table rows shown in messages.
  int RowOffset = 0;
  // Ask once whether to go on past a blank cell; cleared by a Yes, so that
  // nothing asks again while the dialog is open.
  bool AskMissingData = true;
  // The plot already has a curve on the top X axis / on the right Y axis.
  bool HasX2 = false, HasY2 = false;
  // Units of the X and Y columns of lookup, arrays and integral tables (the
  // first two with their brackets).
  std::string XUnitsText, YUnitsText;
  // Keep the array index of every point (the "Show array indices" box).
  bool ShowArrayIndices = false;
  // Height of the plot window's tab strip (a new plot sits below it).
  int TabStripHeight = 0;
  // The measure of the axis titles in their fonts; unset: the installed
  // measure of the plot window (PlotTextMeasure).
  const TMarkupMetrics* Metrics = nullptr;
};

struct TCurveBuildResult {
  // The source column of each axis when it holds texts ([AxisX], [AxisY]).
  std::array<const TTableColumn*, 3> StringColumn{};
  // The array index of every kept point (with ShowArrayIndices).
  std::vector<int32_t> PointIndex;
  // Index in the plot's TextItems of the X axis title made, -1 none.
  int LastLabel = -1;
  // 0 when the curve was discarded after a message (the dialog stays open).
  int ModalResult = 1;
};

// Builds the curve of Request into Plot (appended in overlay mode, else the
// plot's only curve): reads the rows FirstRow..LastRow of the source columns
// from the table window of the source kind, drops rows whose X or Y is blank
// (asking once), refuses a logarithmic axis with values <= 0, sets the new
// plot's rectangle and makes the axis titles a new plot or a new second axis
// needs. False after a message (ErrorCode 82 when a column is missing).
bool NewPlotLine(TPlotRec& Plot, TCurveBuildRequest& Request, TCurveBuildResult& Result);

// Where an X axis's tick labels lie, as the drawing places them: the lower
// axis's end Depth below the frame, the upper axis's Depth above it; Height
// is their line height.
struct TTickLabelRow {
  int Depth = 0;
  int Height = 0;
};
TTickLabelRow XTickLabelRow(const TPlotSettingsRec& s, int slot, const TMarkupMetrics& metrics);
// How far left of the frame the left Y axis's tick labels reach, as the
// drawing writes them (the first curve's scale and label format); 0 when the
// plot has no curve.
int YTickLabelReach(const TPlotSettingsRec& s, const TMarkupMetrics& metrics);
// Moves the left Y axis title (axis-title mark 2) left of the Y axis's tick
// labels when it would overlap them; when there is no room left of them in
// the window, the plot with its texts and objects moves right instead.
void KeepYTitleClearOfLabels(TPlotSettingsRec& s, std::vector<TPlotTextRec>& texts,
                             std::vector<TDrawObjectRec>& objects, const TMarkupMetrics& metrics);

// The axis-title form of a name: its display form when formatted names are
// on (a Greek first letter in a "\s" run, "_@" a line break); else as is.
std::string FixedVarName(const std::string& Name);
// "\s" before the infinity sign that follows a "_".
void MarkSymbolRun(std::string& Text);
// "^" and "_" of a units text become raised and lowered runs ("\u", "\d"),
// each closed before the next blank, "*", "/", "-", "[" or "]".
void MarkUnitExponents(std::string& Units);

// The one-line label of a curve in the curve lists: its number, what was
// fitted, Y vs X with their axes, or the constant of a property-plot line.
std::string CurveLabel(const TPlotCurveRec& Curve);

}  // namespace kov
