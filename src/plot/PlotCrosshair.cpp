/*
 * Turns a mouse pixel into the text of a plot's coordinate read-out. SetupCrossHairs reduces the
 * curves' scales to an origin and a step per pixel for each axis, and CoordInfo then sends pixels
 * through SlotValue, so the slots must be set up again when the frame or a scale changes. A band
 * plot gains a Z value interpolated from its grid. On a property plot PropertyReadout adds the
 * fluid's state, for which it replaces the global unit settings for a while and clears
 * Run.ErrorCode.
 */
#include "plot/PlotCrosshair.h"

#include <cmath>
#include <span>

#include "core/Numbers.h"
#include "core/PropertyUnits.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "plot/PlotBands.h"
#include "plot/PlotEditing.h"
#include "plot/PlotScales.h"
#include "properties/FluidFactory.h"
#include "properties/Fluid.h"

namespace kov {

// The vertical extent is top minus bottom and so negative on a frame whose top has the smaller
// pixel number; the step then carries the sign that makes values grow upwards. For a frame from
// 100 to 300 and a scale of 0 to 50 the step is 50 / -200 = -0.25, and pixel 200 reads -0.25 *
// (200 - 300) = 25.
void SetDForm(TCrosshairSlots& slots, const TPlotWorkingCopy& plot, const TPlotCurveRec& curve, int slot, int axis) {
  const int extent = axis == AxisX ? plot.FrameRight - plot.FrameLeft : plot.FrameTop - plot.FrameBottom;
  const Extended lo = curve.ScaleMin[axis], hi = curve.ScaleMax[axis];
  TDisplayFormat fmt;
  if (!curve.LogScale[axis]) {
    slots.Linear[slot] = true;
    // A frame without extent gets a step of 0, so each pixel reads as the origin and nothing is
    // divided by zero.
    slots.PerPixel[slot] = extent == 0 ? 0 : (hi - lo) / extent;
    slots.Origin[slot] = lo;
    AutoAxisFormat(fmt, 5, hi);
  } else {
    slots.Linear[slot] = false;
    // The step counts decades here: 1 to 1000 over 300 pixels gives 0.01, and 100 pixels from the
    // origin SlotValue returns 10 to the power 1, which is 10.
    slots.PerPixel[slot] = extent == 0 ? 0 : (Log10Floored(hi) - Log10Floored(lo)) / extent;
    slots.Origin[slot] = Log10Floored(lo);
    fmt = MakeFormat(fkAutomatic, 4);
  }
  slots.Format[slot] = fmt;
}

TCrosshairSlots SetupCrossHairs(const TPlotWorkingCopy& plot) {
  TCrosshairSlots slots;
  const auto& curves = plot.Settings.Curves;
  if (curves.empty()) return slots;
  SetDForm(slots, plot, curves[0], AxisBottom, AxisX);
  SetDForm(slots, plot, curves[0], AxisLeft, AxisY);
  // The search starts at the second curve because the first one fills the bottom and left slots
  // whatever sides it names. The first match decides the slot, and later curves on the same side
  // are not looked at.
  for (size_t i = 1; i < curves.size(); ++i)
    if (curves[i].XSide == 2) {
      SetDForm(slots, plot, curves[i], AxisTop, AxisX);
      slots.ShowX2 = true;
      break;
    }
  for (size_t i = 1; i < curves.size(); ++i)
    if (curves[i].YSide == 2) {
      SetDForm(slots, plot, curves[i], AxisRight, AxisY);
      // The comparison is exact and needs both slots filled, so it comes after the two SetDForm
      // calls. A right axis that repeats the left one's origin and step gets no reading of its
      // own.
      slots.ShowY2 = !(slots.PerPixel[AxisRight] == slots.PerPixel[AxisLeft] &&
                       slots.Origin[AxisRight] == slots.Origin[AxisLeft]);
      break;
    }
  return slots;
}

Extended SlotValue(const TCrosshairSlots& slots, const TPlotWorkingCopy& plot, int slot, int p) {
  const int from = (slot == AxisTop || slot == AxisBottom) ? plot.FrameLeft : plot.FrameBottom;
  const Extended v = slots.Origin[slot] + slots.PerPixel[slot] * (p - from);
  return slots.Linear[slot] ? v : std::pow(Extended(10), v);
}

namespace {

std::string Fmt(Extended v, const TDisplayFormat& f) { return FormatNumber(v, f); }

std::string Auto4(Extended v) {
  TDisplayFormat f;
  AutoFormat(f, 4, v);
  return FormatNumber(v, f);
}

bool IsPropertyPlotLineCode(int code) {
  switch (code) {
    case -11: case -13: case -21: case -23: case -31: case -33: case -41: case -43: case -46:
    case -51: case -59: case -61: case -63: case -71: case -73:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Label and units are written only for the codes listed. Codes -59 and -73 count as property plot
// lines in CoordInfo but return false here, so their axes keep the plain X= and Y=.
bool PropertyAxisLabel(int code, int axis, std::string& label, std::string& units) {
  int q = qcNone;
  const bool x = axis == AxisX;
  switch (code) {
    case -11: case -13: label = x ? "s=" : "T="; q = x ? qcEntropy : qcTemperature; break;
    case -21: case -23: label = x ? "v=" : "T="; q = x ? qcVolume : qcTemperature; break;
    case -31: case -33: label = x ? "v=" : "P="; q = x ? qcVolume : qcPressure; break;
    case -41: case -43: case -46: label = x ? "h=" : "P="; q = x ? qcEnthalpy : qcPressure; break;
    case -51:
      // The humidity ratio has no unit text, so this branch returns at once with a blank and never
      // looks up the quantity, which is still qcNone.
      if (x) { label = "T="; q = qcTemperature; } else { label = "w="; units = " "; return true; }
      break;
    case -61: case -63: label = x ? "s=" : "h="; q = x ? qcEntropy : qcEnthalpy; break;
    case -71: label = x ? "h=" : "T="; q = x ? qcEnthalpy : qcTemperature; break;
    default: return false;
  }
  units = " " + UnitTextOfQuantity(q);
  return true;
}

namespace {

// Holds the unit settings of a read-out and restores them on every exit.
struct TReadoutUnits {
  uint8_t SavedConversion = Settings.PropertyUnitConversion;
  TUnitSystem SavedSystem = Settings.UnitSystem;
  // The member initialisers save the old settings before this body changes them. Bit 1 of
  // propertyUnits (value 1) decides whether the plot brings its own system; without it only the
  // conversion flag is set. For example 21 = 1 + 4 + 16 gives System 1, TempScale 0, Basis 1 and
  // PressureUnit 0. Among the pressure bits 32 wins over 16, and 16 over 64.
  explicit TReadoutUnits(uint8_t propertyUnits) {
    Run.ErrorCode = 0;
    Settings.PropertyUnitConversion = 1;
    if (propertyUnits & 1) {
      TUnitSystem& u = Settings.UnitSystem;
      u.System = (propertyUnits & 2) ? 0 : 1;
      u.TempScale = (propertyUnits & 4) ? 0 : 1;
      u.Basis = (propertyUnits & 8) ? 0 : 1;
      if (propertyUnits & 32) u.PressureUnit = 2;
      else if (propertyUnits & 16) u.PressureUnit = 0;
      else if (propertyUnits & 64) u.PressureUnit = 3;
      else u.PressureUnit = 1;
    }
  }
  ~TReadoutUnits() {
    Run.ErrorCode = 0;
    Settings.PropertyUnitConversion = SavedConversion;
    Settings.UnitSystem = SavedSystem;
  }
};

using TSlot = Extended (TFluid::*)(Extended*);

// One entry of the read-out: the words before the number, the fluid method that computes it and
// the quantity whose unit follows. The words carry their own leading blanks, so an entry that is
// left out leaves no gap.
struct TShown {
  const char* Text;
  TSlot Slot;
  int Quantity;  // units; qcQuality: no units, shown only in 0..1
};

}  // namespace

void PropertyReadout(int fluid, uint8_t propertyUnits, int code, Extended chartPressure, std::string& text,
                     Extended x, Extended y) {
  // Declared before the fluid and therefore destroyed after it: the fluid is created, asked and
  // released under the plot's units, and the early returns restore the settings too.
  TReadoutUnits units(propertyUnits);
  TOwned<TFluid> obj = CreateFluidObject(fluid);
  if (!obj || Run.ErrorCode > 0) return;
  TFluid& f = *obj;
  const bool ideal = f.isIdealGas() != 0;
  Run.ErrorCode = 0;

  if (code == -51 || code == -59) {
    // Code -59 has the two axes exchanged. From here on x is the temperature and y the humidity
    // ratio for both codes.
    if (code == -59) std::swap(x, y);
    if (chartPressure < 0) return;
    f.ArgCount = 3;
    f.ArgKind[1] = qcTemperature;
    f.ArgKind[2] = qcHumRat;
    f.ArgKind[3] = qcPressure;
    // The arguments are built anew for each call because the method receives a pointer it could
    // write through. The error code is cleared before the call, so that an older error is not
    // taken for this one, and again after it.
    auto call = [&](TSlot slot, Extended& out) {
      Extended args[3] = {x, y, chartPressure};
      Run.ErrorCode = 0;
      out = (f.*slot)(args);
      const bool ok = Run.ErrorCode == 0;
      Run.ErrorCode = 0;
      return ok;
    };
    Extended rh = 0;
    // A point without a relative humidity in 0..1 lies off the chart. Returning here leaves the
    // caller's plain coordinates as they are, since the text is replaced only below.
    if (!call(&TFluid::RelHum, rh) || rh < 0 || rh > 1) return;
    const std::string tu = UnitTextOfQuantity(qcTemperature);
    text = "T=" + FormatNumber(x, MakeFormat(fkFixed, 1)) + " " + tu + "   w=" + Auto4(y) + " ";
    text += "   rh=" + FormatNumber(rh, MakeFormat(fkFixed, 3));
    Extended v = 0;
    if (call(&TFluid::Enthalpy, v)) text += "   h=" + Auto4(v) + " " + UnitTextOfQuantity(qcEnthalpy);
    if (call(&TFluid::WetBulb, v)) text += "   WB=" + FormatNumber(v, MakeFormat(fkFixed, 1)) + " " + tu;
    if (call(&TFluid::DewPoint, v)) text += "   DP=" + FormatNumber(v, MakeFormat(fkFixed, 1)) + " " + tu;
    if (call(&TFluid::Volume, v)) text += "   v=" + Auto4(v) + " " + UnitTextOfQuantity(qcVolume);
    return;
  }

  // Argument kinds and values of the two axes.
  int k1 = 0, k2 = 0;
  Extended a1 = 0, a2 = 0;
  std::vector<TShown> shown;
  bool qualityChecked = true;  // the quality is left out for ideal gases
  switch (code) {
    case -11: case -13:
      // Each case names the two properties the axes give, with their values, and lists those to be
      // computed from them. The order of k1 and k2 matters below, where an ideal gas may use the
      // first one alone.
      k1 = qcTemperature; a1 = y; k2 = qcEntropy; a2 = x;
      shown = {{"   P=", &TFluid::Pressure, qcPressure}, {"   h=", &TFluid::Enthalpy, qcEnthalpy},
               {"   x=", &TFluid::Quality, qcQuality}, {"   v=", &TFluid::Volume, qcVolume}};
      break;
    case -21: case -23:
      k1 = qcTemperature; a1 = y; k2 = qcVolume; a2 = x;
      shown = {{"   P=", &TFluid::Pressure, qcPressure}, {"   h=", &TFluid::Enthalpy, qcEnthalpy},
               {"   x=", &TFluid::Quality, qcQuality}, {"   s=", &TFluid::Entropy, qcEntropy}};
      break;
    case -31: case -33:
      k1 = qcPressure; a1 = y; k2 = qcVolume; a2 = x;
      shown = {{"   T=", &TFluid::Temperature, qcTemperature}, {"   h=", &TFluid::Enthalpy, qcEnthalpy},
               {"   x=", &TFluid::Quality, qcQuality}, {"   s=", &TFluid::Entropy, qcEntropy}};
      break;
    case -41: case -43: case -46:
      k1 = qcEnthalpy; a1 = x; k2 = qcPressure; a2 = y;
      shown = {{"   T=", &TFluid::Temperature, qcTemperature}, {"   v=", &TFluid::Volume, qcVolume},
               {"   x=", &TFluid::Quality, qcQuality}, {"   s=", &TFluid::Entropy, qcEntropy}};
      break;
    case -61: case -63:
      k1 = qcEnthalpy; a1 = y; k2 = qcEntropy; a2 = x;
      shown = {{"   T=", &TFluid::Temperature, qcTemperature}, {"   P=", &TFluid::Pressure, qcPressure},
               {"   v=", &TFluid::Volume, qcVolume}, {"   x=", &TFluid::Quality, qcQuality}};
      break;
    case -71: case -73:
      k1 = qcTemperature; a1 = y; k2 = qcEnthalpy; a2 = x;
      shown = {{"   P=", &TFluid::Pressure, qcPressure}, {"   v=", &TFluid::Volume, qcVolume},
               {"   x=", &TFluid::Quality, qcQuality}, {"   s=", &TFluid::Entropy, qcEntropy}};
      // With this off the quality is asked for even on an ideal gas; an error or a value outside
      // 0..1 can still leave it out.
      qualityChecked = false;
      break;
    default:
      return;
  }
  for (const auto& item : shown) {
    if (item.Quantity == qcQuality && ideal && qualityChecked) continue;
    // On an ideal gas the property of temperature alone takes one argument.
    const bool single = ideal && ((item.Slot == &TFluid::Temperature && (code <= -41 && code >= -63)) ||
                                  (item.Slot == &TFluid::Enthalpy && code >= -23));
    Extended args[3] = {a1, a2, 0};
    f.ArgKind[1] = k1;
    f.ArgKind[2] = k2;
    f.ArgCount = 2;
    if (single) {
      // One argument is enough here: for code -11 the enthalpy comes from T, which is y, and for
      // code -41 T comes from the enthalpy, which is x.
      f.ArgCount = 1;
      // The temperature-only property: enthalpy from T; T from h.
      f.ArgKind[1] = k1 == qcTemperature ? qcTemperature : (k1 == qcEnthalpy ? qcEnthalpy : k2);
      args[0] = f.ArgKind[1] == k1 ? a1 : a2;
    }
    Run.ErrorCode = 0;
    const Extended v = (f.*item.Slot)(args);
    const bool ok = Run.ErrorCode == 0;
    Run.ErrorCode = 0;
    // A property that cannot be computed is left out alone; the remaining ones are still tried.
    if (!ok) continue;
    if (item.Quantity == qcQuality) {
      if (v < 0 || v > 1) continue;
      text += item.Text + Auto4(v);
      continue;
    }
    text += item.Text + Auto4(v) + " " + UnitTextOfQuantity(item.Quantity);
  }
}

Extended GridZAt(const TPlotCurveRec& curve, Extended x, Extended y) {
  TBandGrid g;
  const size_t n = static_cast<size_t>(curve.PointTotal());
  if (!ReadBandGrid(std::span<const Extended>(curve.XValues.data(), std::min(n, curve.XValues.size())),
                    std::span<const Extended>(curve.YValues.data(), std::min(n, curve.YValues.size())), g) ||
      g.Nx < 1 || g.Ny < 1 || g.XLast == g.XFirst || g.YLast == g.YFirst)
    return BlankValue;
  // Nx counts the steps between nodes, so node numbers run from 0 to Nx. With XFirst 0, XLast 10
  // and Nx 5, an x of 6.8 gives 3.4 and so node 3. The position is checked after rounding, so a
  // point up to half a step outside the grid still finds an edge node.
  const int i = SafeRound(g.Nx * (x - g.XFirst) / (g.XLast - g.XFirst));
  const int j = SafeRound(g.Ny * (y - g.YFirst) / (g.YLast - g.YFirst));
  if (i < 0 || i > g.Nx || j < 0 || j > g.Ny) return BlankValue;
  const Extended xn = g.NodeX(i), yn = g.NodeY(j);
  if (xn == 0 || yn == 0) return BlankValue;
  int si = x <= xn ? -1 : 1, sj = y <= yn ? -1 : 1;
  // Neighbours beyond the grid's edge are taken from the other side.
  if (i + si < 0 || i + si > g.Nx) si = -si;
  if (j + sj < 0 || j + sj > g.Ny) sj = -sj;
  const Extended xa = g.NodeX(i + si), yb = g.NodeY(j + sj);
  // Barycentric weights in the triangle C (xn, yn), A (xa, yn), B (xa, yb).
  const Extended det = (xa - xn) * (yb - yn);
  if (det == 0) return g.NodeZ(i, j);
  // For C (6, 2), A (8, 2), B (8, 4) and the point (6.8, 2.6), wB is 0.3, wA is 0.4 - 0.3 = 0.1
  // and C keeps 0.6. A negative weight is allowed: the plane then simply continues beyond the
  // triangle.
  const Extended wB = (y - yn) / (yb - yn);
  const Extended wA = (x - xn) / (xa - xn) - wB;
  return wA * g.NodeZ(i + si, j) + wB * g.NodeZ(i + si, j + sj) + (1 - wA - wB) * g.NodeZ(i, j);
}

std::string CoordInfo(const TCrosshairSlots& slots, const TPlotWorkingCopy& plot, int x, int y) {
  const auto& curves = plot.Settings.Curves;
  if (curves.empty()) return {};
  const TPlotCurveRec& first = curves[0];
  const Extended X = SlotValue(slots, plot, AxisBottom, x);
  const Extended Y = SlotValue(slots, plot, AxisLeft, y);
  std::string xl = slots.ShowX2 ? "X1=" : "X=", yl = slots.ShowY2 ? "Y1=" : "Y=", xu, yu;
  if (IsPropertyPlotLineCode(first.TableKind)) {
    std::string l, u;
    // A property label also takes the place of X1= or Y1=, while a second axis keeps its plain X2=
    // or Y2=. Without a label the defaults stay.
    if (PropertyAxisLabel(first.TableKind, AxisX, l, u)) { xl = l; xu = u; }
    if (PropertyAxisLabel(first.TableKind, AxisY, l, u)) { yl = l; yu = u; }
  }
  std::string text = xl + Fmt(X, slots.Format[AxisBottom]) + xu + "   ";
  if (slots.ShowX2)
    text += "X2=" + Fmt(SlotValue(slots, plot, AxisTop, x), slots.Format[AxisTop]) + "    ";
  text += yl + Fmt(Y, slots.Format[AxisLeft]) + yu;
  if (slots.ShowY2) text += "   Y2=" + Fmt(SlotValue(slots, plot, AxisRight, y), slots.Format[AxisRight]);
  if (first.CurveKind == CurveKindBands) {
    const Extended z = GridZAt(first, X, Y);
    if (z == BlankValue) return {};
    text += "   Z=" + Auto4(z);
  }
  if (plot.Settings.PropertyPlotFluid > 0 && first.TableKind < 0)
    PropertyReadout(plot.Settings.PropertyPlotFluid, plot.Settings.PropertyUnits, first.TableKind,
                    first.PropertyValue, text, X, Y);
  return text + " ";
}

}  // namespace kov
