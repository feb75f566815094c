// The crosshair read-out of a plot: the data coordinates under the mouse on
// every axis in use, the Z value of an X-Y-Z plot, and on a property plot
// the state of the substance at that point, computed by the property
// library in the plot's own unit system.
#pragma once

#include <array>
#include <string>

#include "core/Records.h"
#include "plot/PlotModel.h"

namespace kov {

// One scale per slot (slots numbered as the axes: 0 top X, 1 bottom X,
// 2 left Y, 3 right Y).
struct TCrosshairSlots {
  std::array<Extended, 4> PerPixel{};  // data units (decades on a log axis) per pixel
  std::array<Extended, 4> Origin{};    // value (its log) at FrameLeft / FrameBottom
  std::array<bool, 4> Linear{true, true, true, true};
  std::array<TDisplayFormat, 4> Format{};
  bool ShowX2 = false;
  bool ShowY2 = false;
};

// Fills Slot from Curve's X (Axis 1) or Y (Axis 2) scale over the frame.
void SetDForm(TCrosshairSlots& slots, const TPlotWorkingCopy& plot, const TPlotCurveRec& curve, int slot, int axis);
// The slots of the working plot: bottom X and left Y from the first curve,
// the top and right axes from the first later curve on them (the right axis
// shown only when it differs from the left).
TCrosshairSlots SetupCrossHairs(const TPlotWorkingCopy& plot);

// The value of Slot at pixel P (x for slots 0 and 1, y for 2 and 3).
Extended SlotValue(const TCrosshairSlots& slots, const TPlotWorkingCopy& plot, int slot, int p);

// The status-bar text at the scrolled point (X, Y) with its trailing blank;
// empty for an X-Y-Z plot without a value there.
std::string CoordInfo(const TCrosshairSlots& slots, const TPlotWorkingCopy& plot, int x, int y);

// Labels and units of a property plot's axes (code: the first curve's
// TableKind); false for codes without labels.
bool PropertyAxisLabel(int code, int axis, std::string& label, std::string& units);
// The substance's state at axis values (X, Y) appended to Text (or, on a
// psychrometric chart inside the chart, put in its place).
void PropertyReadout(int fluid, uint8_t propertyUnits, int code, Extended chartPressure, std::string& text,
                     Extended x, Extended y);

// Z of an X-Y-Z plot at (X, Y) from the first curve's grid: the plane
// through the nearest node and its two neighbours towards the point; the
// blank value when the nearest node lies at x = 0 or y = 0, or outside the
// grid.
Extended GridZAt(const TPlotCurveRec& curve, Extended x, Extended y);

}  // namespace kov
