// Changing a plot that exists: the look of its curves (line, symbol, colour,
// smoothing, axes, frames) and of the plot (size, border, grid, ticks,
// background), deleting and reordering curves with the text items that
// belong to them, the clean-up of second axes, the exchange of X and Y, error
// bars from values or table columns, new data sources of automatically
// updated curves, and a curve's points copied into a new lookup table. The
// Modify Plot dialog and the macro command MODIFYPLOT fill the same records
// and call these operations on the window's working copy of the plot.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Globals.h"
#include "plot/PlotModel.h"
#include "plot/PlotRecords.h"

namespace kov {

// ---- Smoothing codes of a curve
// 0 none; 1 cubic spline; 2..9 moving average of (code - 1) points;
// 241..255 polynomial fit of order 256 - code (the list offers 1..8).
constexpr int SmoothCubicSpline = 0, SmoothPolyFit = 1, SmoothMovingAverage = 2;
struct TSmoothChoice {
  bool On = false;
  int Method = SmoothCubicSpline;  // one of the three above
  int Points = 1;                  // the track position 1..8
  bool Known = true;               // false for codes the list cannot show (10..240)
};
TSmoothChoice SmoothingOfCode(uint8_t code);
// The code of a choice; an unknown method keeps Current.
uint8_t SmoothingCode(const TSmoothChoice& choice, uint8_t current);
// A cubic spline needs X values that step strictly one way (at least three
// points; the first two set the direction).
bool CanSmoothIt(const TPlotCurveRec& curve);

// ---- The look of one curve
struct TCurveLook {
  int16_t LineType = 1, Symbol = 0, Color = 0, SymbolSize = 6, SymbolEvery = 1;
  uint8_t Smoothing = 0, HotWire = 0;
  int16_t FrameNumber = 0;
};
TCurveLook CurveLookOf(const TPlotCurveRec& curve);
// Every field of Look into Curve, clamped to what drawing accepts (symbol
// size 4..18, every 1..points - 1 but at least 1).
void SetCurveLook(TPlotCurveRec& curve, const TCurveLook& look);
// A change made on one curve carried to another selected curve: each field
// of Shown that differs from Before. A spline is not carried to a curve
// that cannot take it, automatic update not to a curve without a table
// (HasTable false); Frames: the frame number is copied in any case.
void CarryCurveChange(const TCurveLook& before, const TCurveLook& shown, TPlotCurveRec& target, bool hasTable,
                      bool frames);

// ---- The look of the plot
struct TPlotFrameLook {
  // Size of the plot rectangle in Centimetres or inches.
  Extended Width = 0, Height = 0;
  bool Centimetres = false;
  int16_t BorderColor = 0;
  uint8_t BorderThick = 0;
  int16_t GridLineType = 0, GridColor = 0;
  int16_t MajorTickSize = 0, MinorTickSize = 0;
  int16_t BackgroundWhite = 0;
};
// Pixels per inch of the plot's sizes: what the plot window measured on its
// screen (kept in the settings), else the program's screen resolution.
int PlotPixelsPerInch(const TPlotSettingsRec& settings, bool horizontal);
// The look of Plot now, its size measured with the screen's pixels per inch.
TPlotFrameLook PlotLookOf(const TPlotWorkingCopy& plot, bool centimetres, int ppiX, int ppiY);
// Inches of a size typed in the unit shown.
inline Extended SizeInches(Extended value, bool centimetres) { return centimetres ? value / 2.54L : value; }
// The smallest width or height a plot takes (inches).
constexpr Extended MinPlotInches = 0.5L;
enum TLookRefusal { LookApplied, LookBadWidth, LookBadHeight };
// Sets the plot's look; the size moves the rectangle's right and bottom
// (text items and objects follow). A width below half an inch is refused
// before anything changes; a height below it after the width was set.
TLookRefusal ApplyPlotLook(TPlotWorkingCopy& plot, const TPlotFrameLook& look, int ppiX, int ppiY);
// Only the size (what MODIFYPLOT changes besides the grid colour).
TLookRefusal ResizePlotRect(TPlotWorkingCopy& plot, Extended widthInches, Extended heightInches, int ppiX, int ppiY);

// ---- Curve list edits
// CurveNumber := 1-based place of every curve.
void RenumberCurves(TCurveChain& curves);
// Deletes the curves at the 1-based Places with the text items that belong
// to them (a legend of the curve, an item whose VariableIndex is minus the
// curve's number); later curves' items are renumbered. The deleted curves
// are appended to Deleted. Then the second axes are checked.
void DeleteCurves(TPlotWorkingCopy& plot, std::vector<int> places, TCurveChain* deleted = nullptr);
// The chain in a new order: Order[i] is the 1-based place, before, of the
// curve that goes to place i + 1 (a permutation). Text items keep their
// curve numbers.
bool ReorderCurves(TCurveChain& curves, const std::vector<int>& order);
// Removes the text items that carry the axis-title mark.
void RemoveAxisTitles(std::vector<TPlotTextRec>& texts, int16_t mark);
// Folds second axes that no curve uses any more: their titles go, and a plot
// left with curves only on the top (right) axis moves them to the bottom
// (left) one.
void CheckX2Y2Scales(TPlotWorkingCopy& plot);
// The exchange of X and Y is offered when every curve has the first curve's
// Y range and the last curve is not an X-Y-Z plot.
bool ExchangeOffered(const TCurveChain& curves);
// Exchanges X and Y of every curve, the two axis titles, and mirrors the
// text items inside the plot rectangle (turned a quarter), with CharWidth and
// LineHeight the screen font's.
void ExchangeXY(TPlotWorkingCopy& plot, int charWidth, int lineHeight);
// The title of a right Y axis newly given to Curve: its Y name in display
// form, two blanks and, for a parametric curve whose variable has units,
// the units in brackets; placed 55 pixels right of the plot, centred on its
// height. The right axis takes the left axis's look.
void AddY2AxisTitle(TPlotWorkingCopy& plot, const TPlotCurveRec& curve);
// A curve that opens a new right Y axis: the axis spans the curve's own Y
// values, rounded as an automatic axis rounds them (the left axis keeps its
// range). An X-Y-Z curve or a curve without a value keeps its scale.
void ScaleNewRightAxis(TPlotCurveRec& curve);
// The tool bar of a plot stands right of the plot rectangle, where a new
// right axis puts its numbers and title: it moves right of the title (the
// window grows as much). Returns how far it moved (0: it was clear).
int KeepToolBarClearOfRightAxis(TPlotWorkingCopy& plot);
std::string Y2AxisTitleText(const TPlotCurveRec& curve);

// ---- Error bars
constexpr int16_t ErrorAbsolute = 1, ErrorRelative = 2, ErrorFromTable = 3;
struct TErrorSide {
  int16_t Kind = ErrorAbsolute;
  Extended Value = 0;
  int16_t Table = 0, Tab = 0, Column = 0;  // table kind, 1-based tab (0 none), 1-based column
};
struct TErrorBarChoice {
  int Axis = AxisY;  // AxisX or AxisY
  TErrorSide Upper, Lower;
  bool Symmetric = true;
};
// The choice stored in a curve (what the dialog shows at opening).
TErrorBarChoice ErrorBarChoiceOf(const TPlotCurveRec& curve, int axis);
// Rows of the upper table source when it has fewer than the curve's points
// (the caller asks whether to go on); -1 when it is not short.
int ErrorTableShortRows(const TPlotCurveRec& curve, const TErrorBarChoice& choice);
// Computes the error arrays of the axis from the choice and stores it.
void ApplyErrorBars(TPlotCurveRec& curve, const TErrorBarChoice& choice);
// The reaction to the dialog's axis box: On shows the stored bars (kind
// positive); off hides them (kind negative) and keeps them.
void ShowErrorBars(TPlotCurveRec& curve, int axis, bool on);
// At OK: bars of an axis whose box is off are dropped.
void DropErrorBars(TPlotCurveRec& curve, int axis);

// ---- Data sources of automatically updated curves
struct TSourceChoice {
  int Kind = 1;          // table kind 1..4
  int Tab = 0;           // tab (run of an integral table); 0 none
  TTableRec* Table = nullptr;
  int FirstRow = 1, LastRow = 1;  // table rows
  bool AllRows = false;
  int16_t XColumn = 0, YColumn = 0;
  std::string XName, YName;
};
// A change of source waiting for Apply: the curve's source as it was, so that
// a change not applied can be dropped.
struct TPendingSource {
  int Place = 0;            // 1-based place of the curve in the chain
  TPlotCurveRec Old;        // the curve before the change (values included)
  bool ReRead = false;      // the new source was taken up
  bool Read = false;        // the points were read from it
};
// Records a new source of the curve at Place (the first change keeps the
// old state); Leader false: the curve keeps its own columns.
void RecordSourceChange(std::vector<TPendingSource>& pending, TCurveChain& curves, int place,
                        const TSourceChoice& choice, bool leader);
// Reads the points of the curve from its recorded source: rows whose X and Y
// are not blank; error bars are dropped when the count or the rows change.
// False when the columns are not found (automatic update is switched off).
bool FixHotWireUpdate(std::vector<TPendingSource>& pending, TCurveChain& curves, int place);
// Changes not yet applied go back to the old source; all records go.
void DiscardPendingSources(std::vector<TPendingSource>& pending, TCurveChain& curves);
// The points of the source's columns in rows FirstRow..LastRow with X and Y
// not blank (nothing when a column is missing); Missing: a column was not
// found.
bool ReadSourcePoints(const TSourceChoice& choice, std::vector<Extended>& x, std::vector<Extended>& y);
// The first row FirstRow..LastRow of the source whose X cell is blank, else
// the first whose Y cell is (0 none) -- the question before such a change;
// Axis (when given) tells which column holds that blank.
int FirstBlankSourceRow(const TSourceChoice& choice, int* Axis = nullptr);

// ---- Plot data to a lookup table
enum TPlotDataResult { PlotDataMade, PlotDataNameTaken, PlotDataNoName, PlotDataFailed };
// A new lookup table named Name (leading blanks removed) with the curve's
// points: X in column 1, Y in column 2, headed by the names ("X", "Y" when
// empty).
TPlotDataResult PlotDataToLookup(const TPlotCurveRec& curve, const std::string& name);

// ---- MODIFYPLOT
// What MODIFYPLOT changes: the width and height (inches; a size not given
// keeps the present one) and the grid colour (-1 keeps it).
struct TModifyPlotRequest {
  bool HasWidth = false, HasHeight = false;
  Extended WidthInches = 0, HeightInches = 0;
  int GridColor = -1;
};
// Applies the request to plot N of the plot list the way the dialog applies
// its fields (ApplyPlotLook on a working copy, stored back).
TLookRefusal ModifyPlotRecord(int n, const TModifyPlotRequest& request);
// The macro line the dialog records ("ModifyPlot n Width=w in Height=h in").
std::string ModifyPlotMacroLine(int plot, const std::string& width, const std::string& height,
                                const std::string& unit);

}  // namespace kov
