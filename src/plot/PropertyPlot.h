// Property plots: a thermodynamic diagram of one substance (T-s, T-v, P-v,
// P-h, h-s, T-h, or the psychrometric chart of moist air) made as a new plot.
// The substance's own plot lines (TFluid::PlotLine) give every point: the
// saturation dome, the lines of constant pressure, temperature, wet bulb,
// volume, entropy and quality. This unit decides which lines are asked for,
// makes one curve per line, scales the axes from the data, and places the
// axis titles, the value labels of the lines and the title. The dialog (and
// the PROPPLOT macro command) fill a TPropPlotRequest; no window is needed.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/Globals.h"
#include "plot/PlotModel.h"
#include "plot/PlotRecords.h"

namespace kov {

// Diagram types (PlotKind).
enum TPropPlotKind : int {
  PropPlotTS = 0,
  PropPlotTV = 1,
  PropPlotPV = 2,
  PropPlotPH = 3,
  PropPlotPsychrometric = 4,
  PropPlotHS = 5,
  PropPlotTH = 6
};

// Lines of a diagram (j of the line code -(10 (PlotKind + 1) + j)).
constexpr int PropLineLiquid = 1;      // saturated-liquid branch of the dome
constexpr int PropLineVapour = 2;      // saturated-vapour branch
constexpr int PropLineFirst = 3;       // constant P, T or wet bulb
constexpr int PropLineQuality = 4;     // constant quality (relative humidity on the chart)
constexpr int PropLineSecond = 6;      // constant v or s
constexpr int16_t PropCodeMollierSaturation = -59;  // the chart's saturation line, Mollier format

inline int16_t PropLineCode(int PlotKind, int Line) { return static_cast<int16_t>(-(10 * (PlotKind + 1) + Line)); }

// Unit kinds of the labels: 1 temperature, 2 pressure, 3 enthalpy, 5
// entropy, 6 volume (plot form, with markup), -6 volume (plain), 7 quality
// (no unit), 13 humidity ratio, 14 relative humidity. CurveList: the form of
// the curve lists' labels of property lines (kinds 1, 2, 5 and -6): the
// temperature without the degree sign, the English mass entropy with its
// subscript code, entropy always with 3 decimals.
struct TPropUnitLabel {
  std::string Label;  // with its leading blank and brackets, e.g. " [kPa]"
  int Digits = 0;     // digits of the fixed format that goes with it
};
TPropUnitLabel PropUnitLabel(int Kind, bool CurveList = false);

// A typed value rounded to n significant places for a line's value (the
// default values the dialog shows and the values of the lines drawn):
// RoundPlotValue(2, 1234.5) = 1230, (2, 0.0123) = 0.012, (2, 23) = 25.
Extended RoundPlotValue(int N, Extended X);
// A line value as the labels and the dialog show it (automatic format).
std::string PropPlotValueText(Extended V);

// ---- The settings remembered between uses of the dialog (program-wide; not
// stored in documents or preferences). Tags 1..6 are the first group of
// lines, 11..16 the second.
struct TPropPlotMemory {
  std::array<std::string, 17> LineTexts{};
  std::array<bool, 17> LineChecked{};
  int Substance = -1;  // list index of the substance, -1 none yet
  int Kind = PropPlotTS;
  // The quality lines are offered checked until the user unchecks them.
  bool QualityLines = true;
  void Reset() { *this = TPropPlotMemory(); }
};
extern TPropPlotMemory PropPlotMemory;

// One line edit of the dialog.
struct TPropPlotEdit {
  bool Checked = false;
  std::string Text;
};

// Tags of the chart's own edits, as the rejected edit names them.
constexpr int PropTagPressure = 21;
constexpr int PropTagTLow = 22;
constexpr int PropTagTHigh = 23;

struct TPropPlotRequest {
  int32_t FluidIndex = 0;      // entry of the fluid table
  int SelectedItem = 0;        // its list index (remembered for the next use)
  int PlotKind = PropPlotTS;
  std::array<TPropPlotEdit, 7> First{};   // [1..6]: tags 1..6
  std::array<TPropPlotEdit, 7> Second{};  // [1..6]: tags 11..16
  bool QualityLines = false;              // the quality (relative-humidity) box
  // The psychrometric chart: pressure and dry-bulb range as typed, Mollier format.
  std::string PressureText, TLowText, THighText;
  bool Mollier = false;
  bool MacroRecording = false;  // build the PROPPLOT line
  TPlotWindowPlace Place;       // what the plot window tells a new plot
  // The pixel width of a text in a font (number) and size, where the window
  // can measure it; without it the screen's character width times the length.
  std::function<int(const std::string& Text, int16_t Font, int16_t Size)> MeasureText;
};

struct TPropPlotResult {
  bool Made = false;         // a plot was made (its number is Plots.CurrentPlot)
  int RejectedTag = 0;       // the edit whose text was refused (nothing made)
  int PlotNumber = 0;
  std::string MacroLine;     // the PROPPLOT line, when recording
  // The second-group lines left out and unchecked (P-h lines of too few points).
  std::array<bool, 7> SecondUnchecked{};
};

// The whole computation of the dialog's OK: checks the typed values, makes
// the substance object, asks it for the lines, makes the plot, its curves,
// scales, titles and labels, and remembers the settings. A line the
// substance cannot compute is left out (a P-h isotherm with its message).
bool MakePropertyPlot(const TPropPlotRequest& Request, TPropPlotResult& Result);

// ---- Axes and labels (also used by the tests on their own).
// Scales axis A (1 x, 2 y) of Plot from the points of its curves and writes
// the scale into every curve; the last curve holds the working scale.
void ScalePropAxis(TPlotRec& Plot, int A, bool Psychrometric, bool Mollier);

// The pixel of value V on axis A (1 x: left..right; 2 y: bottom..top) with
// the scale of curve C inside Area; -999 when a logarithm cannot be taken.
int PropValueToPixel(const TSmallRect& Area, const TPlotCurveRec& C, int A, Extended V);

// A label anchor in data units: (X1, Y1) the place, (X2, Y2) the direction.
constexpr Extended PropNoLabel = 9999;       // X1 = Y1 = 9999: no label
constexpr Extended PropNoDirection = 9999;   // X2: horizontal text
constexpr Extended PropVerticalText = 9900;  // X2: vertical text, 8 pixels to the right
struct TPropAnchor {
  Extended X1 = PropNoLabel, Y1 = PropNoLabel, X2 = PropNoDirection, Y2 = 0;
  // The labelled line: its place (0-based) in the plot's curve list; -1 when
  // the label is not placed on a line of the plot.
  int Curve = -1;
};

// The value label of one line: " value unit " placed at the anchor with the
// scale of curve C; nothing when the anchor maps outside the plot area. A
// label of a line of the plot (Anchor.Curve) whose ground would hide another
// line or label, or stick out of the frame, moves along its own line to the
// nearest stretch where it hides nothing but its own line, turned along it;
// where there is none it stays at its anchor. A label that reads across
// the plot keeps a few pixels clear of the frame. Size: points.
void AddLineLabel(TPlotRec& Plot, int UnitKind, int16_t Color, const TPlotCurveRec& C, const TPropAnchor& Anchor,
                  Extended Value, bool Psychrometric, int16_t Size = 9);
// The angle in degrees of a label reading along a line whose direction on
// the screen (y downward) is (Dx, Dy): from left to right, and upward where
// the line is steep (-75 .. 105).
int LineLabelAngle(double Dx, double Dy);

// After a change of an axis of a property plot: each value label standing
// on its line whose ground now hides another line or label, or sticks out of
// the frame, moves along its line as a new label does.
void KeepLineLabelsClear(const TPlotSettingsRec& Settings, std::vector<TPlotTextRec>& Texts);

}  // namespace kov
