// Changing one axis of a plot: what the axis dialog and the macro command
// MODIFYAX share. The boxes of the dialog are a TAxisEntry: loaded from the
// plot for one axis, edited, then applied to the plot's curves and settings
// (limits as numbers or as variables of the main program, linear or
// logarithmic scale, grid, zero line, minor marks, label format and font),
// with the scale handed on to every curve drawn against the same axis.
// After the change the text items and objects that lie on the plot keep
// their data coordinates. A backup taken at opening restores everything on
// Cancel.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/Globals.h"
#include "plot/PlotCurves.h"
#include "plot/PlotRecords.h"
#include "plot/PlotTextMeasure.h"

namespace kov {

// The boxes of the axis dialog for one axis.
struct TAxisEntry {
  int Axis = AxisBottom;       // the axis slot edited
  bool AutoScale = false;      // "Automatic scaling"
  bool Reverse = false;        // "right to left" / "top to bottom"
  std::string MinText, MaxText, IntervalText;
  bool MinEdited = false, MaxEdited = false;  // the limit boxes were typed in
  bool Log = false;
  bool LogTicks = false;       // "Show ticks at 2,3..9"
  bool Grid = false;
  bool ZeroLine = false;
  bool MinorTicks = true;      // the count means ticks (false: grid lines)
  std::string CountText = "0";
  bool ShowScale = true;
  char Format = 'A';           // 'A' automatic, 'E' exponential, 'F' fixed
  int Digits = 3;
  int Font = 0;
  std::string SizeText = "10";
  bool Bold = false, Italic = false;
  int Color = 0;
  int Angle = 0;
  bool SameFont = false;       // font, size, style and colour to every axis
  // Loaded, not edited: a limit follows a variable (automatic scaling is
  // then not offered), and the plot is a colour-band plot (no scale kind,
  // grid, zero line or minor marks).
  bool LimitFromVariable = false;
  bool ColorBands = false;
};

// What the dialog finds when it opens.
struct TAxisOpening {
  bool HasRightAxis = false;   // a curve after the head draws on the right Y axis
  bool RightAxisTwin = false;  // a right-axis curve hides its scale and has the head's Y limits
  bool HasTopAxis = false;     // a curve draws on the upper X axis
  // The head's limits at opening ([1] X, [2] Y) and the upper X axis's ([0]).
  std::array<Extended, 4> OldScaleMin{}, OldScaleMax{};
  // Whether those scales were logarithmic: a pixel placed under the old scale
  // is read back with the old scale's kind, not the new one's.
  std::array<bool, 4> OldLog{};
};
TAxisOpening OpenAxisChange(const TPlotSettingsRec& settings);

// The curve whose scale block holds the axis: the head for the bottom X and
// left Y axes, the first right-axis (top-axis) curve after the head for the
// right Y (top X) axis; null when there is none. Index: 1 X entry, 2 Y entry.
TPlotCurveRec* AxisCurve(TPlotSettingsRec& settings, int axis, int& index);

// The boxes for Axis as the plot holds it (the dialog's SetDefaults); false
// when the axis has no curve (the right or top axis of a plot without one).
bool LoadAxisEntry(const TPlotSettingsRec& settings, int axis, TAxisEntry& entry);

// The boxes Apply may refuse.
enum TAxisBox { AxisBoxNone, AxisBoxMin, AxisBoxMax, AxisBoxInterval, AxisBoxCount, AxisBoxSize };

// Asks whether a new variable Name may be made for the Word ("minimum",
// "maximum", "interval") of the scale; true for Yes.
using TAskScaleVariable = std::function<bool(const std::string& name, const std::string& word)>;
// The question of message 583 (warning, Yes and No).
bool AskScaleVariableMessage(const std::string& name, const std::string& word);

// Writes Entry into the plot (the dialog's Apply). Returns the box refused
// (AxisBoxNone when all was taken); what was written before a refusal stays.
// A refused box also beeps.
TAxisBox ApplyAxisEntry(TPlotSettingsRec& settings, const TAxisEntry& entry, const TAxisOpening& opening,
                        const TAskScaleVariable& ask = AskScaleVariableMessage);

// The macro line of an applied entry ("ModifyAxis X Plot=1 ..."), at most
// 255 characters; empty for the upper X axis, which the macro language
// cannot name.
std::string ModifyAxisMacroLine(const TPlotSettingsRec& settings, const TAxisEntry& entry, int plotNumber);

// ---- Backup for Cancel
struct TAxisBackup {
  std::array<int16_t, 4> Color{}, Style{}, Font{}, Size{}, Angle{};
  std::array<uint8_t, 4> AutoScale{};
  TCurveChain Curves;
};
TAxisBackup MakeAxisBackup(const TPlotSettingsRec& settings);
// Restores the scales of the curves (walked side by side with the backup)
// and the axes' label settings; reversal and limit variables stay.
void RestoreAxisBackup(TPlotSettingsRec& settings, const TAxisBackup& backup);

// ---- Keeping items in place
// Pixels of the plot rectangle for axis 1 (X: from the left edge) or 2 (Y:
// from the bottom edge, upward); axis codes above 2 count as 2.
int AxisValueToPixel(const TSmallRect& plotRect, int axis, bool log, Extended value, Extended min, Extended max);
Extended AxisPixelToValue(const TSmallRect& plotRect, int axis, bool log, int pixel, Extended min, Extended max);
// Text items whose top-left corner lies on the plot rectangle move so that
// they keep their data coordinate along the direction of Axis (the scale
// went from the head's limits and kind at opening to its limits and kind
// now); an item that would leave the plot is held inside it, one not
// measured yet by the extent it takes when drawn.
void MapAxisText(const TPlotSettingsRec& settings, std::vector<TPlotTextRec>& texts, int axis,
                 const TAxisOpening& opening);
// Objects on the plot rectangle that are not locked stretch with the scale
// (the upper X axis moves none).
void MapAxisObjects(const TPlotSettingsRec& settings, std::vector<TDrawObjectRec>& objects, int axis,
                    const TAxisOpening& opening);
// After an axis changed (its dialog, an edge drag, a macro): text items and
// objects keep their data coordinates, and wider numbers on the left axis
// push the Y axis title left, the plot's frame following its rectangle.
// Plot: the stored plot or a window's working copy.
template <class Plot>
void FollowAxisChange(Plot& plot, int axis, const TAxisOpening& opening) {
  MapAxisText(plot.Settings, plot.TextItems, axis, opening);
  MapAxisObjects(plot.Settings, plot.Objects, axis, opening);
  if (axis == AxisLeft) {
    KeepYTitleClearOfLabels(plot.Settings, plot.TextItems, plot.Objects, PlotTextMeasure());
    plot.FrameLeft = plot.Settings.PlotRect.Left;
    plot.FrameRight = plot.Settings.PlotRect.Right;
  }
}

}  // namespace kov
