/*
 * Applies plot edits to a working copy or a curve: smoothing, look, size, curve order, axis sides,
 * error bars and data sources. A look is read into a small structure, changed by the caller and
 * written back with its ranges enforced. Edits of the curve list keep the first curve as carrier
 * of the bottom and left scales and number the curves by place. A new data source is recorded
 * together with the old curve, then either read by FixHotWireUpdate or undone by
 * DiscardPendingSources. ModifyPlotRecord runs the sizing steps on a stored plot and leaves the
 * current plot as it was.
 */
#include "plot/PlotModify.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "compiler/VarTable.h"
#include "core/PointNumber.h"
#include "core/NameDisplay.h"
#include "core/ProgramState.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "plot/PlotAutoUpdate.h"
#include "plot/PlotCurves.h"
#include "plot/PlotEditing.h"
#include "plot/PlotScales.h"
#include "plot/PlotTextMeasure.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"

namespace kov {

namespace {

int16_t Clamp16(long long v) { return static_cast<int16_t>(std::clamp<long long>(v, -32768, 32767)); }

std::string Cut(const std::string& s, size_t n) { return s.size() > n ? s.substr(0, n) : s; }

// A ratio instead of an equality, so that a value slightly off BlankValue still counts as blank. A
// NaN fails the comparison and is not blank.
bool IsBlank(Extended v) { return v / BlankValue > 0.99999L; }

const TVariableRec* MainVar(int index) {
  return Workspace.MainProblem ? Workspace.MainProblem->Var(index) : nullptr;
}

// Null for a kind outside 1 to 4 as well as for a table window that does not exist, so callers
// need just one test.
TTableForm* FormOf(int kind) {
  return kind >= 1 && kind <= 4 ? Tables.TableForms[static_cast<size_t>(kind)].get() : nullptr;
}

// Makes tab Tab (1-based; the run of an integral table) the table window's
// current table when it is not.
void SelectSourceTab(TTableForm* form, int kind, int tab) {
  if (!form || tab < 1) return;
  int index = -1;
  if (kind == TableKindParametric || kind == TableKindLookup) {
    if (tab <= static_cast<int>(Tables.TableLists[static_cast<size_t>(kind)].size())) index = tab - 1;
  } else if (kind == TableKindIntegral && form->RunTabsFirstRun > 0) {
    // Run numbers become tab indexes counted from the first run shown: with first run 3, run 5 is
    // index 2. A run before the first gives a negative index and selects nothing.
    index = tab - form->RunTabsFirstRun;
  }
  if (index >= 0 && form->TabIndex != index) {
    form->TabIndex = index;
    form->TabControl1Change();
  }
}

}  // namespace

// ---- Smoothing ---------------------------------------------------------------

TSmoothChoice SmoothingOfCode(uint8_t code) {
  // The code packs method and point count into one byte: 5 is a moving average with 4 points, 253
  // a polynomial fit with 3, and 10 to 246 are reported as not known.
  TSmoothChoice c;
  c.On = code != 0;
  if (code <= 1) {
    // Code 0 comes here too, so a choice that is off still names a method.
    c.Method = SmoothCubicSpline;
  } else if (code <= 9) {
    c.Method = SmoothMovingAverage;
    c.Points = code - 1;
  } else if (code >= 247) {
    c.Method = SmoothPolyFit;
    c.Points = 256 - code;
  } else {
    c.Known = false;
  }
  return c;
}

// The reverse of SmoothingOfCode. Points are held to 1..8, so averages give 2 to 9 and polynomial
// fits 248 to 255. A method it cannot encode keeps the current code.
uint8_t SmoothingCode(const TSmoothChoice& c, uint8_t current) {
  if (!c.On) return 0;
  const int p = std::clamp(c.Points, 1, 8);
  switch (c.Method) {
    case SmoothCubicSpline: return 1;
    case SmoothPolyFit: return static_cast<uint8_t>(256 - p);
    case SmoothMovingAverage: return static_cast<uint8_t>(p + 1);
    default: return current;
  }
}

// X must rise or fall strictly over all points, in the direction set by the first two: 1, 2, 3 and
// 3, 2, 1 pass, while 1, 2, 2 and 1, 3, 2 fail.
bool CanSmoothIt(const TPlotCurveRec& c) {
  const int n = c.PointTotal();
  if (n < 3) return false;
  const bool up = !(c.XValues[0] > c.XValues[1]);
  for (int i = 1; i < n; ++i) {
    const Extended a = c.XValues[static_cast<size_t>(i - 1)], b = c.XValues[static_cast<size_t>(i)];
    if (a == b || (up ? b < a : b > a)) return false;
  }
  return true;
}

// ---- Curve look -------------------------------------------------------------------

TCurveLook CurveLookOf(const TPlotCurveRec& c) {
  TCurveLook l;
  l.LineType = c.LineType;
  l.Symbol = c.Symbol;
  l.Color = c.Color;
  l.SymbolSize = c.SymbolSize;
  l.SymbolEvery = c.SymbolEvery;
  l.Smoothing = c.Smoothing;
  l.HotWire = c.HotWire;
  l.FrameNumber = c.FrameNumber;
  return l;
}

void SetCurveLook(TPlotCurveRec& c, const TCurveLook& l) {
  c.LineType = l.LineType;
  c.Symbol = l.Symbol;
  c.Color = l.Color;
  c.SymbolSize = std::clamp<int16_t>(l.SymbolSize, 4, 18);
  // The lower bound of 1 keeps the range valid for curves of no or one point, where PointTotal() -
  // 1 would fall below the minimum given to clamp.
  const int most = std::max(1, c.PointTotal() - 1);
  c.SymbolEvery = static_cast<int16_t>(std::clamp<int>(l.SymbolEvery, 1, most));
  c.Smoothing = l.Smoothing;
  c.HotWire = l.HotWire;
  c.FrameNumber = l.FrameNumber;
}

void CarryCurveChange(const TCurveLook& before, const TCurveLook& shown, TPlotCurveRec& t, bool hasTable,
                      bool frames) {
  // Each field is carried only if the user changed it on the shown curve, so a change of colour
  // alone leaves the target's own symbol, line and smoothing as they are.
  if (shown.SymbolSize != before.SymbolSize) t.SymbolSize = shown.SymbolSize;
  if (shown.SymbolEvery != before.SymbolEvery)
    t.SymbolEvery = static_cast<int16_t>(std::clamp<int>(shown.SymbolEvery, 1, std::max(1, t.PointTotal() - 1)));
  if (shown.Color != before.Color) t.Color = shown.Color;
  if (shown.Symbol != before.Symbol) t.Symbol = shown.Symbol;
  if (shown.LineType != before.LineType) t.LineType = shown.LineType;
  // Code 1, the spline, needs strictly ordered X values, so a target without them gets no
  // smoothing. The other codes are carried unchecked.
  if (shown.Smoothing != before.Smoothing) t.Smoothing = shown.Smoothing == 1 && !CanSmoothIt(t) ? 0 : shown.Smoothing;
  if (shown.HotWire != before.HotWire) t.HotWire = hasTable ? shown.HotWire : 0;
  // Not compared with the earlier look: when frames is set, the number is carried even if it did
  // not change.
  if (frames) t.FrameNumber = shown.FrameNumber;
}

// ---- Plot look -------------------------------------------------------------------

int PlotPixelsPerInch(const TPlotSettingsRec& s, bool horizontal) {
  // A plot that stores no resolution of its own is measured with that of the screen.
  const int ppi = horizontal ? s.PixelsPerInchX : s.PixelsPerInchY;
  return ppi > 0 ? ppi : Program.ScreenPixelsPerInch;
}

TPlotFrameLook PlotLookOf(const TPlotWorkingCopy& plot, bool cm, int ppiX, int ppiY) {
  const TPlotSettingsRec& s = plot.Settings;
  TPlotFrameLook l;
  l.Centimetres = cm;
  const Extended k = cm ? 2.54L : 1.0L;
  // The cast comes before the division, which would otherwise drop the fraction: 480 pixels at 96
  // per inch give 5 inches, or 12.7 cm. The lower bound of 1 prevents division by zero.
  l.Width = static_cast<Extended>(s.PlotRect.Right - s.PlotRect.Left) / std::max(1, ppiX) * k;
  l.Height = static_cast<Extended>(s.PlotRect.Bottom - s.PlotRect.Top) / std::max(1, ppiY) * k;
  l.BorderColor = s.BorderColor;
  l.BorderThick = s.BorderThick;
  l.GridLineType = s.GridLineType;
  l.GridColor = s.GridColor;
  l.MajorTickSize = s.MajorTickSize;
  l.MinorTickSize = s.MinorTickSize;
  l.BackgroundWhite = s.BackgroundWhite;
  return l;
}

// A refused width leaves the plot untouched, but a refused height comes after the width was
// applied, so LookBadHeight still means a changed plot. The tests are written as "not at least the
// minimum" because a NaN fails every comparison and is thus refused too.
TLookRefusal ResizePlotRect(TPlotWorkingCopy& plot, Extended w, Extended h, int ppiX, int ppiY) {
  // A size that is no number or too small would fold the plot onto itself.
  if (!(w >= MinPlotInches) || !std::isfinite(static_cast<double>(w))) return LookBadWidth;
  TSmallRect& r = plot.Settings.PlotRect;
  // A copy, since r changes below and the mapping of texts and objects needs the rectangle they
  // were placed in.
  const TSmallRect old = r;
  // Left and top stay fixed: left 100 and 5 inches at 96 pixels per inch put the right edge at
  // 580.
  r.Right = Clamp16(r.Left + SafeRound(ppiX * w));
  TLookRefusal result = LookApplied;
  if (!(h >= MinPlotInches) || !std::isfinite(static_cast<double>(h)))
    result = LookBadHeight;
  else
    r.Bottom = Clamp16(r.Top + SafeRound(ppiY * h));
  plot.FrameLeft = r.Left;
  plot.FrameTop = r.Top;
  plot.FrameRight = r.Right;
  plot.FrameBottom = r.Bottom;
  // Left and top never change here, so comparing the other two edges is enough. The mapping has to
  // follow the new rectangle, because it takes the target from plot and the source from old.
  if (r.Right != old.Right || r.Bottom != old.Bottom) {
    MapPlotText(plot, old, true);
    MapObjects(plot, old);
  }
  return result;
}

TLookRefusal ApplyPlotLook(TPlotWorkingCopy& plot, const TPlotFrameLook& l, int ppiX, int ppiY) {
  const Extended w = SizeInches(l.Width, l.Centimetres), h = SizeInches(l.Height, l.Centimetres);
  TPlotSettingsRec& s = plot.Settings;
  s.BackgroundWhite = l.BackgroundWhite ? 1 : 0;
  s.BorderColor = l.BorderColor;
  s.GridColor = l.GridColor;
  s.GridLineType = l.GridLineType;
  s.BorderThick = l.BorderThick ? 1 : 0;
  s.MajorTickSize = l.MajorTickSize;
  s.MinorTickSize = l.MinorTickSize;
  // Comes last, so colours, grid and ticks are set in plot even when the size is refused. A caller
  // that wants all or nothing has to drop its working copy on a refusal.
  return ResizePlotRect(plot, w, h, ppiX, ppiY);
}

// ---- Curve list edits -------------------------------------------------------------

void RenumberCurves(TCurveChain& curves) {
  for (size_t i = 0; i < curves.size(); ++i) curves[i].CurveNumber = static_cast<int16_t>(i + 1);
}

namespace {

// The bottom and left axes are drawn from the first curve's scale block. A
// curve that becomes the first one, by a Delete or a reorder, takes that
// block (grid lines, log ticks, minor grid, divisions, label format, range)
// for each axis it shares with the curve it follows, since curves added
// later (an overlay) do not carry it themselves: without it a log plot lost
// its minor grid and tick labels. A curve that comes over from the right or
// top axis keeps the look of its own axis.
void TakeHeadAxes(const TPlotCurveRec& from, TPlotCurveRec& head) {
  for (size_t i : {size_t{AxisX}, size_t{AxisY}}) {
    // Side 1 is the bottom or left axis; only for those does the new head inherit the block.
    if ((i == AxisX ? head.XSide : head.YSide) != 1) continue;
    head.LogScale[i] = from.LogScale[i];
    head.GridLines[i] = from.GridLines[i];
    head.ScaleMin[i] = from.ScaleMin[i];
    head.ScaleMax[i] = from.ScaleMax[i];
    head.ScaleInterval[i] = from.ScaleInterval[i];
    head.MinorCount[i] = from.MinorCount[i];
    head.Divisions[i] = from.Divisions[i];
    head.LogTicks[i] = from.LogTicks[i];
    head.ZeroLine[i] = from.ZeroLine[i];
    head.LabelDigits[i] = from.LabelDigits[i];
    head.LabelFormat[i] = from.LabelFormat[i];
  }
}

// The scale block of a curve, without its points.
TPlotCurveRec AxesOf(const TPlotCurveRec& c) {
  TPlotCurveRec a;
  // The sides go first, because TakeHeadAxes looks at the sides of its target to decide which axes
  // to copy.
  a.XSide = c.XSide;
  a.YSide = c.YSide;
  TakeHeadAxes(c, a);
  return a;
}

}  // namespace

// Places are 1-based and may come unsorted or repeated; the list is taken by value because it is
// sorted here. When deleted is given, it receives the curves from the last place to the first:
// removing 2 and 4 appends 4, then 2.
void DeleteCurves(TPlotWorkingCopy& plot, std::vector<int> places, TCurveChain* deleted) {
  TCurveChain& curves = plot.Settings.Curves;
  std::sort(places.begin(), places.end());
  places.erase(std::unique(places.begin(), places.end()), places.end());
  const bool headGoes = !places.empty() && places.front() == 1 && !curves.empty();
  // Taken before the loop, which moves or erases the head curve.
  const TPlotCurveRec headAxes = headGoes ? AxesOf(curves.front()) : TPlotCurveRec();
  // From the last place to the first, so that earlier places stay valid.
  for (auto it = places.rbegin(); it != places.rend(); ++it) {
    const int n = *it;
    if (n < 1 || n > static_cast<int>(curves.size())) continue;
    std::vector<TPlotTextRec>& texts = plot.TextItems;
    for (auto t = texts.begin(); t != texts.end();) {
      bool gone = false;
      // A text item names its curve either by a negative VariableIndex or by LegendCurve of either
      // sign. Deleting curve 2 removes the items that name it and turns index -3 into -2 and
      // legend 4 or -4 into 3 or -3. Legend 0 never matches, so plain texts stay.
      if (t->VariableIndex < 0) {
        const int k = -t->VariableIndex;
        if (k == n) gone = true;
        else if (k > n) t->VariableIndex = static_cast<int16_t>(-(k - 1));
      } else {
        const int l = std::abs(t->LegendCurve);
        if (l == n) gone = true;
        else if (l > n) t->LegendCurve = static_cast<int16_t>(t->LegendCurve > 0 ? t->LegendCurve - 1 : t->LegendCurve + 1);
      }
      t = gone ? texts.erase(t) : t + 1;
    }
    if (deleted) deleted->push_back(std::move(curves[static_cast<size_t>(n - 1)]));
    curves.erase(curves.begin() + (n - 1));
  }
  if (headGoes && !curves.empty()) TakeHeadAxes(headAxes, curves.front());
  // CheckX2Y2Scales comes after the head has taken its scales, because it may switch the head's
  // sides, and those decide which scales are taken.
  RenumberCurves(curves);
  CheckX2Y2Scales(plot);
}

// Each entry of order is the old place of the curve that goes there: 3, 1, 2 turns A, B, C into C,
// A, B. The list must name each place exactly once; this is checked before anything moves, so a
// refusal leaves the curves as they were. Legend texts and axis sides are left to the caller.
bool ReorderCurves(TCurveChain& curves, const std::vector<int>& order) {
  if (order.size() != curves.size()) return false;
  std::vector<bool> seen(curves.size(), false);
  for (int k : order) {
    if (k < 1 || k > static_cast<int>(curves.size()) || seen[static_cast<size_t>(k - 1)]) return false;
    seen[static_cast<size_t>(k - 1)] = true;
  }
  if (curves.empty()) return true;
  // Saved now, since the moves below empty the old head.
  const TPlotCurveRec headAxes = AxesOf(curves.front());
  TCurveChain moved;
  moved.reserve(curves.size());
  for (int k : order) moved.push_back(std::move(curves[static_cast<size_t>(k - 1)]));
  curves = std::move(moved);
  if (order.front() != 1) TakeHeadAxes(headAxes, curves.front());
  RenumberCurves(curves);
  return true;
}

// The marks used in these functions are 1 for the bottom title, 2 for the left, 3 for the right
// and 4 for the top.
void RemoveAxisTitles(std::vector<TPlotTextRec>& texts, int16_t mark) {
  texts.erase(std::remove_if(texts.begin(), texts.end(), [mark](const TPlotTextRec& t) { return t.AxisTitleMark == mark; }),
              texts.end());
}

// Runs after curves were removed, so that no title stays for an axis without curves and the head
// curve sits on the bottom and left axes.
void CheckX2Y2Scales(TPlotWorkingCopy& plot) {
  TCurveChain& curves = plot.Settings.Curves;
  if (curves.empty()) return;
  bool bottom = false, top = false, left = false, right = false;
  for (const TPlotCurveRec& c : curves) {
    (c.XSide == 2 ? top : bottom) = true;
    (c.YSide == 2 ? right : left) = true;
  }
  if (!top) RemoveAxisTitles(plot.TextItems, 4);
  if (!right) RemoveAxisTitles(plot.TextItems, 3);
  auto& shift = plot.Settings.AxisShift;
  // With no curve on the bottom axis, every curve stands on the top one, so all of them move down
  // together and keep sharing one axis.
  if (!bottom) {
    shift[AxisTop] = 0;
    for (TPlotCurveRec& c : curves) c.XSide = 1;
  }
  if (!left) {
    shift[AxisRight] = 0;
    for (TPlotCurveRec& c : curves) c.YSide = 1;
  }
  // The head curve carries the bottom and left scales: it must sit on them.
  if (curves.front().XSide != 1) {
    // Reached only when both sides are in use. Every curve changes over, so those that shared an
    // axis still do: sides 2, 1, 2 become 1, 2, 1.
    shift[AxisTop] = 0;
    for (TPlotCurveRec& c : curves) c.XSide = c.XSide == 2 ? 1 : 2;
  }
  if (curves.front().YSide != 1) {
    shift[AxisRight] = 0;
    for (TPlotCurveRec& c : curves) c.YSide = c.YSide == 2 ? 1 : 2;
  }
}

// ExchangeXY turns each curve's Y range into its X range; requiring equal Y ranges here means that
// all curves end up with the same X range.
bool ExchangeOffered(const TCurveChain& curves) {
  if (curves.empty() || curves.back().CurveKind == CurveKindBands) return false;
  const TPlotCurveRec& f = curves.front();
  for (const TPlotCurveRec& c : curves)
    if (c.ScaleMin[AxisY] != f.ScaleMin[AxisY] || c.ScaleMax[AxisY] != f.ScaleMax[AxisY]) return false;
  return true;
}

void ExchangeXY(TPlotWorkingCopy& plot, int charWidth, int lineHeight) {
  for (TPlotCurveRec& c : plot.Settings.Curves) {
    auto swap = [](auto& pair) { std::swap(pair[AxisX], pair[AxisY]); };
    swap(c.PlusErrors);
    swap(c.ErrorBars);
    std::swap(c.XValues, c.YValues);
    swap(c.LogScale);
    swap(c.GridLines);
    swap(c.ScaleMin);
    swap(c.ScaleMax);
    swap(c.ScaleInterval);
    swap(c.SourceColumn);
    swap(c.AxisName);
    swap(c.LabelDigits);
    swap(c.LabelFormat);
    // Tested after the swap: a hidden format that came from the Y axis hides both axes, while one
    // that came from X now sits on Y alone.
    if (c.LabelFormat[AxisX] == LabelHidden) c.LabelFormat[AxisY] = LabelHidden;
    swap(c.Divisions);
    swap(c.MinorCount);
    swap(c.ZeroLine);
  }
  std::vector<TPlotTextRec>& texts = plot.TextItems;
  // The axis titles are the items that carry the bottom and left marks; a
  // plot without them takes its first two items, as plots of old files do.
  TPlotTextRec *xTitle = nullptr, *yTitle = nullptr;
  for (TPlotTextRec& t : texts) {
    if (t.AxisTitleMark == 1 && !xTitle) xTitle = &t;
    if (t.AxisTitleMark == 2 && !yTitle) yTitle = &t;
  }
  // If either marked title is missing, both are taken from the first two items, even when the
  // other one was found.
  if ((!xTitle || !yTitle) && texts.size() >= 2) {
    xTitle = &texts[0];
    yTitle = &texts[1];
  }
  // Only the words change places; each title keeps its position, font and orientation.
  if (xTitle && yTitle) std::swap(xTitle->Text, yTitle->Text);
  const TSmallRect& r = plot.Settings.PlotRect;
  const Extended w = r.Right - r.Left, h = r.Bottom - r.Top;
  // Guards the divisions below. The curves and titles are already exchanged at this point; only
  // the other texts stay where they are.
  if (w == 0 || h == 0) return;
  for (TPlotTextRec& t : texts) {
    if (&t == xTitle || &t == yTitle || t.AxisTitleMark != 0) continue;
    const Extended a = (t.TextRect.Left - r.Left) / w, b = (t.TextRect.Top - r.Top) / h;
    // Texts outside the plot area are not tied to the data and keep their place.
    if (!(a > 0 && a < 1 && b > 0 && b < 1)) continue;
    // Follows the data point beneath the text: its height above the bottom becomes its distance
    // from the left. An item a quarter across and a tenth down goes to nine tenths across and
    // three quarters down.
    int left = r.Left + SafeRound((1 - b) * w);
    int top = r.Top + SafeRound((1 - a) * h);
    // Estimates the drawn size from the character cell: 10 characters of width 8 at size 12 take 8
    // * 10 * 12 / 16 = 60 pixels.
    const int along = charWidth * static_cast<int>(t.Text.size()) * t.TextSize / 16;
    const int across = lineHeight * t.TextSize / 16;
    // The text is also turned, and shifted by its estimated length and height because its
    // rectangle is given by the top-left corner.
    if (t.Orientation == 0) {
      t.Orientation = 1;
      top -= along;
      left -= across;
    } else {
      t.Orientation = 0;
      left -= along;
      top -= across;
    }
    t.TextRect.Left = Clamp16(left);
    t.TextRect.Top = Clamp16(top);
    t.TextRect.Right = 999;
    t.TextRect.Bottom = 999;
  }
}

// Units are known only for a parametric table, where the source column is the index of a variable;
// other sources give the name alone.
std::string Y2AxisTitleText(const TPlotCurveRec& c) {
  std::string units;
  if (c.TableKind == TableKindParametric) {
    if (const TVariableRec* v = MainVar(c.SourceColumn[AxisY]); v && !v->Units.empty()) {
      std::string u = Cut(v->Units, 30);
      // A unit ending in $ names a string variable, so its value is used instead. The single dash,
      // if that is what results, is left out of the title.
      if (!u.empty() && u.back() == '$') {
        std::string resolved;
        ResolveStringVar(u, 0, true, resolved);
        u = resolved;
      }
      if (u != "-") units = Cut("[" + u + "]", 30);
    }
  }
  return Cut(FixedVarName(c.AxisName[AxisY]) + "  " + units, 255);
}

void ScaleNewRightAxis(TPlotCurveRec& c) {
  if (c.CurveKind == CurveKindBands || c.CurveKind == CurveKind3D) return;
  const bool log = c.LogScale[AxisY] == 1;
  Extended min = 0, max = 0;
  bool any = false;
  // Takes the smaller of both counts, so that a value list shorter than the point total is not
  // read past its end.
  const size_t n = std::min(c.YValues.size(), static_cast<size_t>(std::max(0, c.PointTotal())));
  for (size_t k = 0; k < n; ++k) {
    const Extended v = c.YValues[k];
    // Blanks, infinities, NaN and huge values would stretch the scale beyond use, and a
    // logarithmic axis cannot show zero or less.
    if (!std::isfinite(v) || v == BlankValue || std::fabs(v) >= 1.0E3000L || (log && v <= 0)) continue;
    min = any ? std::min(min, v) : v;
    max = any ? std::max(max, v) : v;
    any = true;
  }
  // Without a usable value the curve keeps the scale it had.
  if (!any) return;
  int16_t intervals = c.Divisions[AxisY];
  // Starts from the present number of divisions; limits and divisions are stored back from the
  // adjusted values below.
  NiceScale(log, min, max, intervals);
  c.ScaleMin[AxisY] = min;
  c.ScaleMax[AxisY] = max;
  c.Divisions[AxisY] = intervals;
  // A range from 0 to 100 with 5 divisions gives steps of 20. The test on intervals prevents
  // division by zero, and a logarithmic axis keeps its stored interval.
  if (!log && intervals > 0) c.ScaleInterval[AxisY] = (max - min) / intervals;
}

// Returns how far the tool bar was moved, or 0 when nothing changed.
int KeepToolBarClearOfRightAxis(TPlotWorkingCopy& plot) {
  TPlotSettingsRec& s = plot.Settings;
  // Becomes the right end of the widest-reaching right title plus half a line; 0 means that there
  // is no such title.
  int clear = 0;
  for (const TPlotTextRec& t : plot.TextItems)
    if (t.AxisTitleMark == 3)
      clear = std::max(clear, t.TextRect.Left + DrawnTextExtent(t, PlotTextMeasure()).Width +
                                  Program.ScreenLineHeight / 2);
  // A tool bar the user put elsewhere (left of the plot's right edge) stays.
  if (clear == 0 || s.ToolBarLeft < s.PlotRect.Right || s.ToolBarLeft >= clear) return 0;
  // If the title needs 640 and the tool bar stands at 560, bar and window width both grow by 80,
  // so the space to the right of the bar is kept.
  const int dx = clear - s.ToolBarLeft;
  s.ToolBarLeft = Clamp16(clear);
  s.WindowWidth = Clamp16(s.WindowWidth + dx);
  return dx;
}

void AddY2AxisTitle(TPlotWorkingCopy& plot, const TPlotCurveRec& c) {
  TPlotSettingsRec& s = plot.Settings;
  // The right axis numbers take the look of the left ones, so that both scales match.
  s.AxisSize[AxisRight] = s.AxisSize[AxisLeft];
  s.AxisFont[AxisRight] = s.AxisFont[AxisLeft];
  s.AxisStyle[AxisRight] = s.AxisStyle[AxisLeft];
  s.AxisColor[AxisRight] = s.AxisColor[AxisLeft];
  const TPreferencesRec& pref = Settings.Preferences;
  const std::string title = Y2AxisTitleText(c);
  const TSmallRect r = s.PlotRect;
  TPlotTextRec& t = NewText(plot.TextItems, &r, title, 1, 0, pref.PlotTextSettings[8 + AxisBottom],
                            static_cast<int16_t>(5 * pref.PlotTextSettings[12 + AxisBottom] / 4), StyleBold, 0, 0);
  t.TextRect.Left = Clamp16(r.Right + 55);
  // The title runs vertically, so its width is laid along the plot's height: top 50, bottom 350
  // and width 100 give 200 - 50 = 150.
  t.TextRect.Top = Clamp16((r.Bottom + r.Top) / 2 - NameDisplayWidth(title) / 2);
  t.TextRect.Right = 999;
  t.TextRect.Bottom = 999;
  // NewText set HomeRect to its own default place, so it has to follow the move.
  t.HomeRect = t.TextRect;
  // This mark lets KeepToolBarClearOfRightAxis find the title and CheckX2Y2Scales remove it once
  // no curve uses the right axis.
  t.AxisTitleMark = 3;
}

// ---- Error bars -------------------------------------------------------------------

TErrorBarChoice ErrorBarChoiceOf(const TPlotCurveRec& c, int axis) {
  const size_t a = static_cast<size_t>(axis);
  TErrorBarChoice e;
  e.Axis = axis;
  // ShowErrorBars stores the kind of hidden bars as a negative number; the absolute value brings
  // back the user's choice.
  e.Upper = {static_cast<int16_t>(std::abs(c.PlusErrorKind[a])), c.PlusErrorValue[a], c.PlusErrorTable[a],
             c.PlusErrorTab[a], c.PlusErrorColumn[a]};
  e.Lower = {static_cast<int16_t>(std::abs(c.MinusErrorKind[a])), c.MinusErrorValue[a], c.MinusErrorTable[a],
             c.MinusErrorTab[a], c.MinusErrorColumn[a]};
  // A kind outside the known range is shown as an absolute value, so the caller always gets one of
  // the defined kinds.
  for (TErrorSide* s : {&e.Upper, &e.Lower})
    if (s->Kind < ErrorAbsolute || s->Kind > ErrorFromTable) s->Kind = ErrorAbsolute;
  e.Symmetric = c.SameErrors != 0;
  return e;
}

namespace {

int SourceRows(int kind, int tab) {
  TTableForm* form = FormOf(kind);
  if (!form) return 0;
  // Parametric and lookup tables have a row count for each tab; the others have one for the whole
  // kind.
  if ((kind == TableKindParametric || kind == TableKindLookup) && tab >= 1) return form->TableRowCount(tab);
  return Tables.TableRows[static_cast<size_t>(kind)];
}

// The values of one side: N points, from a value, relative to the points'
// coordinates or from rows FirstRow.. of a table column (a parametric
// cell's uncertainty first when UncertaintyFirst).
std::vector<Extended> SideValues(const TPlotCurveRec& c, int axis, const TErrorSide& s, bool uncertaintyFirst) {
  const int n = c.PointTotal();
  // Starts at zero, so points without a matching table row get no bar length, and the result
  // always has one value per point.
  std::vector<Extended> v(static_cast<size_t>(n), 0);
  const std::vector<Extended>& coord = axis == AxisX ? c.XValues : c.YValues;
  if (s.Kind == ErrorRelative) {
    // Bar lengths are never negative: a factor of 0.05 on a coordinate of -20 gives 1.
    for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = std::fabs(s.Value * coord[static_cast<size_t>(i)]);
  } else if (s.Kind == ErrorFromTable) {
    TTableForm* form = FormOf(s.Table);
    if (!form) return v;
    const int tabNo = (s.Table == TableKindParametric || s.Table == TableKindLookup) ? std::max<int>(0, s.Tab) : 0;
    const int rows = SourceRows(s.Table, tabNo);
    for (int i = 0; i < n && i < rows; ++i) {
      const int row = c.FirstRow + i;
      std::string text;
      uint8_t input = 0;
      Extended x = BlankValue;
      // The negated column number asks for the uncertainty of the cell. When that is blank, the
      // next line takes the cell's own value, and a blank there counts as zero.
      if (uncertaintyFirst && s.Table == TableKindParametric) x = form->GetMyCell(tabNo, row, -s.Column, text, input, 2);
      if (IsBlank(x)) x = form->GetMyCell(tabNo, row, s.Column, text, input, 2);
      v[static_cast<size_t>(i)] = IsBlank(x) ? 0 : x;
    }
  } else {
    std::fill(v.begin(), v.end(), s.Value);
  }
  return v;
}

}  // namespace

// Looks at the upper side only. It returns the table's row count when that is too small for the
// points and -1 when there is nothing to report; 0 is therefore a real answer.
int ErrorTableShortRows(const TPlotCurveRec& c, const TErrorBarChoice& e) {
  if (e.Upper.Kind != ErrorFromTable) return -1;
  const int rows = SourceRows(e.Upper.Table, e.Upper.Tab);
  return rows < c.PointTotal() ? rows : -1;
}

void ApplyErrorBars(TPlotCurveRec& c, const TErrorBarChoice& e) {
  const size_t a = static_cast<size_t>(e.Axis);
  // Has to precede SideValues, which passes tab 0 for an integral table and so does not name the
  // run itself.
  if (e.Upper.Kind == ErrorFromTable) SelectSourceTab(FormOf(e.Upper.Table), e.Upper.Table, e.Upper.Tab);
  c.PlusErrorKind[a] = e.Upper.Kind;
  // The fixed value survives a switch to a table, so it is still there when the user goes back.
  c.PlusErrorValue[a] = e.Upper.Kind == ErrorFromTable ? c.PlusErrorValue[a] : e.Upper.Value;
  if (e.Upper.Kind == ErrorFromTable) {
    c.PlusErrorTable[a] = e.Upper.Table;
    c.PlusErrorTab[a] = e.Upper.Tab;
    c.PlusErrorColumn[a] = e.Upper.Column;
    c.MinusErrorColumn[a] = e.Upper.Column;
  }
  c.PlusErrors[a] = SideValues(c, e.Axis, e.Upper, true);
  c.SameErrors = e.Symmetric ? 1 : 0;
  // With symmetric bars the lower side's kind, value and points are left as they were, apart from
  // the column set above.
  if (!e.Symmetric) {
    c.MinusErrorKind[a] = e.Lower.Kind;
    if (e.Lower.Kind == ErrorFromTable) {
      c.MinusErrorTable[a] = e.Lower.Table;
      c.MinusErrorTab[a] = e.Lower.Tab;
      c.MinusErrorColumn[a] = e.Lower.Column;
    } else {
      c.MinusErrorValue[a] = e.Lower.Value;
    }
    // False: the lower side reads the cell value directly and does not look for an uncertainty
    // first.
    c.MinusErrors[a] = SideValues(c, e.Axis, e.Lower, false);
  }
  c.ErrorBars[a] = 1;
}

void ShowErrorBars(TPlotCurveRec& c, int axis, bool on) {
  const size_t a = static_cast<size_t>(axis);
  const int16_t k = static_cast<int16_t>(std::abs(c.PlusErrorKind[a]));
  // Hiding negates the kind and keeps the values: 2 becomes -2 and returns to 2 when shown again.
  // Taking the absolute value first makes repeated calls harmless.
  c.PlusErrorKind[a] = on ? k : static_cast<int16_t>(-k);
  c.ErrorBars[a] = on && !c.PlusErrors[a].empty() ? 1 : 0;
}

// Unlike ShowErrorBars, this throws away the upper values and the kind, so the bars need a new
// ApplyErrorBars to return.
void DropErrorBars(TPlotCurveRec& c, int axis) {
  const size_t a = static_cast<size_t>(axis);
  c.PlusErrors[a].clear();
  c.PlusErrorKind[a] = 0;
  c.ErrorBars[a] = 0;
}

// ---- Data sources -----------------------------------------------------------------

namespace {

const TTableColumn* SourceColumn(const TSourceChoice& s, int axis) {
  TTableForm* form = FormOf(s.Kind);
  if (!form) return nullptr;
  const std::string& name = axis == AxisX ? s.XName : s.YName;
  const int16_t id = axis == AxisX ? s.XColumn : s.YColumn;
  for (const TTableColumn* c = form->Columns.get(); c; c = c->Next.get()) {
    // Array columns are found by the first line of their header, without surrounding blanks; all
    // other tables by the number of the variable.
    if (s.Kind == TableKindArrays) {
      if (TrimText(c->Header.substr(0, c->Header.find('\r'))) == TrimText(name)) return c;
    } else if (c->VarIndex == id) {
      return c;
    }
  }
  return nullptr;
}

Extended ColumnCell(const TTableColumn* c, int r) {
  // Rows outside the column read as blank, so columns of unequal length need no special care from
  // the callers.
  return r >= 0 && static_cast<size_t>(r) < c->Values.size() ? c->Values[static_cast<size_t>(r)] : BlankValue;
}

}  // namespace

bool ReadSourcePoints(const TSourceChoice& s, std::vector<Extended>& x, std::vector<Extended>& y) {
  x.clear();
  y.clear();
  // Comes before the column lookup, because changing the tab may change the columns that the
  // pointers would refer to.
  SelectSourceTab(FormOf(s.Kind), s.Kind, s.Tab);
  const TTableColumn* cx = SourceColumn(s, AxisX);
  const TTableColumn* cy = SourceColumn(s, AxisY);
  if (!cx || !cy) return false;
  for (int r = s.FirstRow; r <= s.LastRow; ++r) {
    const Extended a = ColumnCell(cx, r), b = ColumnCell(cy, r);
    // A row counts only if both cells are filled, so x and y keep equal length, and rows 1 to 10
    // with one blank give 9 points.
    if (IsBlank(a) || IsBlank(b)) continue;
    x.push_back(a);
    y.push_back(b);
  }
  return true;
}

int FirstBlankSourceRow(const TSourceChoice& s, int* Axis) {
  SelectSourceTab(FormOf(s.Kind), s.Kind, s.Tab);
  // The X column is looked at over the whole range before the Y column, so
  // that the question names the column that holds the blank.
  for (int axis : {AxisX, AxisY}) {
    const TTableColumn* col = SourceColumn(s, axis);
    // A column that cannot be found is passed over, so 0 means "no blank seen", not that the
    // source is readable; ReadSourcePoints reports that.
    if (!col) continue;
    for (int r = s.FirstRow; r <= s.LastRow; ++r)
      if (IsBlank(ColumnCell(col, r))) {
        if (Axis) *Axis = axis;
        return r;
      }
  }
  return 0;
}

namespace {

TPendingSource* PendingOf(std::vector<TPendingSource>& pending, int place) {
  for (TPendingSource& p : pending)
    if (p.Place == place) return &p;
  return nullptr;
}

void RestoreSource(TPlotCurveRec& c, const TPlotCurveRec& old, bool values) {
  c.FirstRow = old.FirstRow;
  c.LastRow = old.LastRow;
  c.AllRows = old.AllRows;
  c.TableKind = old.TableKind;
  c.PropertyValue = old.PropertyValue;
  c.TabNumber = old.TabNumber;
  c.TableRec = old.TableRec;
  c.SourceTableName = old.SourceTableName;
  c.SourceColumn = old.SourceColumn;
  c.AxisName = old.AxisName;
  c.PointCount = old.PointCount;
  // Without values only the description of the source returns; points and error bars stay as they
  // are.
  if (values) {
    c.XValues = old.XValues;
    c.YValues = old.YValues;
    c.PlusErrors = old.PlusErrors;
    c.MinusErrors = old.MinusErrors;
    c.ErrorBars = old.ErrorBars;
    c.PlusErrorKind = old.PlusErrorKind;
    c.MinusErrorKind = old.MinusErrorKind;
  }
}

}  // namespace

void RecordSourceChange(std::vector<TPendingSource>& pending, TCurveChain& curves, int place,
                        const TSourceChoice& s, bool leader) {
  if (place < 1 || place > static_cast<int>(curves.size())) return;
  TPlotCurveRec& c = curves[static_cast<size_t>(place - 1)];
  TPendingSource* p = PendingOf(pending, place);
  if (!p) {
    // Only the first change of a place saves the curve, so after several choices a discard still
    // goes back to the state before the first. The pointer is taken after push_back, which may
    // move the entries.
    pending.push_back({place, c, false});
    p = &pending.back();
  }
  c.TableKind = static_cast<int16_t>(s.Kind);
  c.FirstRow = Clamp16(s.FirstRow);
  c.LastRow = Clamp16(s.LastRow);
  c.AllRows = s.AllRows ? 1 : 0;
  c.TabNumber = s.Tab;
  c.TableRec = s.Table;
  c.SourceTableName = s.Table ? s.Table->Name : std::string();
  // Only the leading curve takes the chosen columns and names; the others follow to the new table
  // and rows but keep their own columns.
  if (leader) {
    c.SourceColumn[AxisX] = s.XColumn;
    c.SourceColumn[AxisY] = s.YColumn;
    c.AxisName[AxisX] = Cut(s.XName, 30);
    c.AxisName[AxisY] = Cut(s.YName, 30);
  }
  // A new choice cancels an earlier read, so that it can be discarded again and the next read may
  // drop the bars once more.
  p->ReRead = false;
  p->Read = false;
}

// False only when a column is not found, and the curve's link to its table is then switched off.
// Nothing pending or no table window counts as success.
bool FixHotWireUpdate(std::vector<TPendingSource>& pending, TCurveChain& curves, int place) {
  TPendingSource* p = PendingOf(pending, place);
  if (!p || place < 1 || place > static_cast<int>(curves.size())) return true;
  TPlotCurveRec& c = curves[static_cast<size_t>(place - 1)];
  // Set before the attempt, so DiscardPendingSources will not undo this change even if the reading
  // fails.
  p->ReRead = true;
  // Built from the curve's own fields instead of the recorded choice, since a curve that is not
  // the leader has other columns.
  TSourceChoice s;
  s.Kind = c.TableKind;
  s.Tab = c.TabNumber;
  s.FirstRow = c.FirstRow;
  s.LastRow = c.LastRow;
  s.XColumn = c.SourceColumn[AxisX];
  s.YColumn = c.SourceColumn[AxisY];
  s.XName = c.AxisName[AxisX];
  s.YName = c.AxisName[AxisY];
  std::vector<Extended> x, y;
  if (!FormOf(s.Kind)) return true;
  if (!ReadSourcePoints(s, x, y)) {
    c.HotWire = 0;
    return false;
  }
  const TPlotCurveRec& old = p->Old;
  // Every Apply and OK reads the points again while the change is pending:
  // only the first read drops the bars, so that bars chosen for the new rows
  // after it stay.
  if (!p->Read &&
      (static_cast<int>(x.size()) != old.PointTotal() || c.FirstRow != old.FirstRow || c.LastRow != old.LastRow))
    for (int axis : {AxisX, AxisY}) {
      // Error bars hold one value per point, so they no longer fit once the rows or the number of
      // points differ.
      const size_t a = static_cast<size_t>(axis);
      c.PlusErrors[a].clear();
      c.MinusErrors[a].clear();
      c.ErrorBars[a] = 0;
      c.PlusErrorKind[a] = 0;
      c.MinusErrorKind[a] = 0;
    }
  c.SetPoints(std::move(x), std::move(y));
  p->Read = true;
  return true;
}

// Entries that were read keep their new source; the others go back to the old one. Either way the
// list ends empty.
void DiscardPendingSources(std::vector<TPendingSource>& pending, TCurveChain& curves) {
  for (const TPendingSource& p : pending)
    if (!p.ReRead && p.Place >= 1 && p.Place <= static_cast<int>(curves.size()))
      RestoreSource(curves[static_cast<size_t>(p.Place - 1)], p.Old, false);
  pending.clear();
}

// ---- Plot data to a lookup table -------------------------------------------------

TPlotDataResult PlotDataToLookup(const TPlotCurveRec& c, const std::string& answer) {
  // Name, duplicates and point count are all checked before the table state is touched, so these
  // refusals change nothing.
  const std::string name = TrimLeftText(Cut(answer, 255));
  if (name.empty()) return PlotDataNoName;
  TTableForm* form = Tables.TableForms[tkLookup].get();
  int32_t tab = 0;
  if (form && form->ExistingName(name, tab)) return PlotDataNameTaken;
  const int n = c.PointTotal();
  if (n < 1) return PlotDataFailed;
  if (form) form->MultipleTableRefresh();
  Tables.NewTableKind = tkLookup;
  // Size and kind are set before the table is made, whether the window exists or has to be
  // created.
  Tables.TableRows[tkLookup] = n;
  Tables.TableCols[tkLookup] = 2;
  const size_t before = Tables.TableLists[tkLookup].size();
  if (form)
    form->MultipleTableSetup();
  else
    form = CreateTableForm();
  // The list must have grown by exactly one; the form pointer alone would not show that a table
  // was added.
  if (!form || Tables.TableLists[tkLookup].size() != before + 1) return PlotDataFailed;
  form->TableName = name;
  for (int i = 0; i < n; ++i) {
    // Cells count from 1 while points count from 0: the first point goes to row 1, with X in
    // column 1 and Y in column 2.
    form->SetmyCell(0, 0, c.XValues[static_cast<size_t>(i)], i + 1, 1, 1);
    form->SetmyCell(0, 0, c.YValues[static_cast<size_t>(i)], i + 1, 2, 1);
  }
  const std::string xName = TrimLeftText(c.AxisName[AxisX]).empty() ? "X" : c.AxisName[AxisX];
  const std::string yName = TrimLeftText(c.AxisName[AxisY]).empty() ? "Y" : c.AxisName[AxisY];
  if (TTableColumn* col = form->theDataLink(1)) col->Header = xName;
  if (TTableColumn* col = form->theDataLink(2)) col->Header = yName;
  form->MultipleTableRefresh();
  Workspace.DocumentSaved = false;
  return PlotDataMade;
}

TLookRefusal ModifyPlotRecord(int n, const TModifyPlotRequest& q) {
  TPlotRec* rec = Plots.Plot(n);
  // A 3-D plot's frame is its viewer's: nothing to size.
  if (!rec || (!rec->Settings.Curves.empty() && rec->Settings.Curves.front().CurveKind == CurveKind3D))
    return LookApplied;
  // LoadWorkingCopy makes plot n current, so the number is put back at once and the plot on show
  // does not change.
  const int current = Plots.CurrentPlot;
  TPlotWorkingCopy w;
  LoadWorkingCopy(n, w);
  Plots.CurrentPlot = current;
  const int ppiX = PlotPixelsPerInch(w.Settings, true), ppiY = PlotPixelsPerInch(w.Settings, false);
  // Starts from the plot's present look in inches, so whatever the request leaves out is written
  // back as it was: 480 pixels at 96 per inch become 5 inches and then 480 again.
  TPlotFrameLook l = PlotLookOf(w, false, ppiX, ppiY);
  if (q.HasWidth) l.Width = q.WidthInches;
  if (q.HasHeight) l.Height = q.HeightInches;
  if (q.GridColor >= 0) l.GridColor = static_cast<int16_t>(q.GridColor);
  w.OldFrameRight = w.Settings.PlotRect.Right;
  w.OldFrameBottom = w.Settings.PlotRect.Bottom;
  const TLookRefusal r = ApplyPlotLook(w, l, ppiX, ppiY);
  // Leaves before anything is stored, so a bad width changes nothing in the record. A bad height
  // goes on: the width and colours are kept, and the caller still gets the refusal.
  if (r == LookBadWidth) return r;
  TPlotWindowState win;
  // MPRFreshen overwrites the name, tool bar, window size and panel place from this structure, so
  // it is filled from the record itself; the defaults would reset them.
  win.TabCaption = rec->PlotName;
  win.ToolBarVisible = rec->Settings.ToolBarVisible != 0;
  win.ToolBarLeft = rec->Settings.ToolBarLeft;
  win.ToolBarTop = rec->Settings.ToolBarTop;
  win.WindowWidth = rec->Settings.WindowWidth;
  win.WindowHeight = rec->Settings.WindowHeight;
  win.AnimatePanelLeft = rec->Settings.AnimatePanelLeft;
  win.AnimatePanelTop = rec->Settings.AnimatePanelTop;
  MPRFreshen(n, w, win);
  Workspace.DocumentSaved = false;
  return r;
}

std::string ModifyPlotMacroLine(int plot, const std::string& width, const std::string& height,
                                const std::string& unit) {
  // The same unit is written after both sizes, so width and height must be given in it.
  return "ModifyPlot " + std::to_string(plot) + " Width=" + PointNumberText(width) + " " + unit +
         " Height=" + PointNumberText(height) + " " + unit;
}

}  // namespace kov
