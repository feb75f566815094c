/*
 * Brings a plot up to date with the tables behind its curves, in a fixed order: points first, then
 * axis limits, then the text items that depend on both. CheckHotWire runs the pass. UpdateCurve
 * finds a curve's table and columns, refreshes its stored points and widens one TSlot per axis;
 * NiceScale turns the extremes of a slot into round limits, and SpreadX and SpreadY copy these to
 * the curves sharing the axis. Reading an integral table may switch the tab of its window, so
 * FindSource needs a RestoreSource after it. LivePoints only reads the curves, so it shows new
 * points only after the pass.
 */
#include "plot/PlotAutoUpdate.h"

#include <cmath>

#include "core/CheckedMath.h"
#include "core/Numbers.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "plot/PlotAutoScale.h"
#include "plot/PlotCurveGeometry.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"

namespace kov {

namespace {

// Start value for a search for the smallest and largest value. It lies beyond the range of a
// double and so relies on the wider exponent of long double.
constexpr Extended Huge = 1.0E3999L;

TPlotFrame FrameOf(const TPlotWorkingCopy& p) { return {p.FrameLeft, p.FrameTop, p.FrameRight, p.FrameBottom}; }

}  // namespace

void NiceScale(bool Log, Extended& Min, Extended& Max, int16_t& Intervals) {
  // The rule of the plot set-up's proposal; an automatic axis differs only
  // in what it does with a range that has no width.
  const Extended min0 = Min, max0 = Max;
  if (Log) {
    Intervals = 5;
    LogDecadeLimits(min0, max0, Min, Max);
    return;
  }
  Extended step = 1;
  int exponent = 0;
  if (!RoundLinearLimits(min0, max0, Min, Max, step, exponent)) {
    if (Max == Min) {
      // One value: widen around it (by one unit at zero, else by a tenth).
      if (std::fabs(Min) <= 1.0E-15L) {
        Min -= 1;
        Max += 1;
      } else {
        const Extended a = 0.9L * Min, c = 1.1L * Max;
        // The two products need sorting because a negative value swaps them: -50 gives a = -45 and
        // c = -55, and the axis must run from -55 to -45.
        Min = std::min(a, c);
        Max = std::max(a, c);
      }
      Intervals = 5;
    } else {
      Intervals = static_cast<int16_t>(ChooseDivisions(Min, Max, 1));
    }
    return;
  }
  int n = ChooseDivisions(Min, Max, step);
  RefineDivisions(min0, max0, Min, Max, n);
  // The count is chosen again from Min and Max as they stand after RefineDivisions; n serves only
  // as its argument and is not the result.
  Intervals = static_cast<int16_t>(ChooseDivisions(Min, Max, step));
}

Extended CurveIntegral(const TPlotCurveRec& Curve) {
  const int n = Curve.PointTotal();
  if (n < 2) return 0;
  // 1-based views of the values.
  auto x = [&](int i) { return Curve.XValues[static_cast<size_t>(i - 1)]; };
  auto y = [&](int i) { return Curve.YValues[static_cast<size_t>(i - 1)]; };
  Extended sum = 0, h = x(2) - x(1);
  // k counts the intervals of equal width h that end at point i and are not yet summed, from 1 to
  // 3. When a fourth equal one follows, Simpson takes the first two and leaves two pending. With 6
  // evenly spaced points, Simpson covers points 1 to 3 at i = 4, and the three-eighths rule covers
  // points 3 to 6 at i = 6.
  int k = 1;
  for (int i = 2; i <= n; ++i) {
    const Extended next = i < n ? x(i + 1) - x(i) : 0;
    // The spacing counts as equal within a millionth of h. At the last point next is 0, which
    // fails this test for any h, zero included, so the pending intervals are always added before
    // the loop ends.
    if (std::fabs(next - h) < 1.0E-6L * std::fabs(h)) {
      if (k == 3) {
        sum += 2 * h * (y(i - 3) + 4 * y(i - 2) + y(i - 1)) / 6;
        k = 2;
      } else {
        ++k;
      }
    } else {
      if (k == 1) sum += h * (y(i - 1) + y(i)) / 2;
      else if (k == 2) sum += 2 * h * (y(i - 2) + 4 * y(i - 1) + y(i)) / 6;
      else sum += 3 * h * (y(i - 3) + 3 * y(i - 2) + 3 * y(i - 1) + y(i)) / 8;
      k = 1;
    }
    h = next;
  }
  return sum;
}

std::string CurveIntegralText(const TPlotCurveRec& Curve) {
  const Extended v = CurveIntegral(Curve);
  if (!std::isfinite(v)) return "?";
  TDisplayFormat f;
  f.Kind = 3;
  f.Digits = 4;
  return FormatNumber(v, f);
}

bool X2ScaleExists(const TCurveChain& Curves) {
  for (size_t i = 1; i < Curves.size(); ++i)
    if (Curves[i].XSide == 2) return true;
  return false;
}

bool Y2ScaleExists(const TCurveChain& Curves) {
  for (size_t i = 1; i < Curves.size(); ++i)
    if (Curves[i].YSide == 2) return true;
  return false;
}

namespace {

// Where a curve's points are read from.
struct TSource {
  // Form and Columns are borrowed from the global tables or the curve's table record; nothing here
  // frees them.
  TTableForm* Form = nullptr;
  const TTableColumn* Columns = nullptr;
  int Rows = 0;
  int RestoreTab = -1;  // the integral window's tab to go back to
};

// Fills s with the columns and row count behind the curve, and returns false when they cannot be
// found. It also renews the curve's link to its table: TableRec, TabNumber and SourceTableName
// follow a table that moved in its list. The table kind must already be a valid index of the form
// list, which CheckHotWire checks.
bool FindSource(TPlotCurveRec& c, TSource& s) {
  const int kind = c.TableKind;
  TTableForm* form = Tables.TableForms[static_cast<size_t>(kind)].get();
  s.Form = form;
  if (kind == TableKindParametric || kind == TableKindLookup) {
    auto& list = Tables.TableLists[static_cast<size_t>(kind)];
    if (!c.TableRec) return false;
    // TableRec may point to a record that no longer exists, so it is only compared by address with
    // the listed ones and not followed until a match is found. Positions count from 1, which
    // leaves 0 for not found.
    int at = 0;
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].get() == c.TableRec) at = static_cast<int>(i + 1);
    if (at == 0) {  // its record went: the table of the same name, if any
      c.TableRec = nullptr;
      for (size_t i = 0; i < list.size() && !c.SourceTableName.empty(); ++i)
        if (SameText1252(list[i]->Name, c.SourceTableName)) {
          c.TableRec = list[i].get();
          at = static_cast<int>(i + 1);
          break;
        }
      if (at == 0) return false;
    }
    c.TabNumber = at;
    c.SourceTableName = c.TableRec->Name;
    if (!form) return false;
    s.Columns = c.TableRec->Columns.get();
    // The current table's row count is the form's.
    s.Rows = form->TableNo == at ? Tables.TableRows[static_cast<size_t>(kind)] : c.TableRec->Rows;
    return true;
  }
  if (!form) return false;
  if (kind == TableKindIntegral) {
    int tabs = 0;
    for (const TTableColumn* col = form->Columns.get(); col && tabs == 0; col = col->Next.get())
      tabs = static_cast<int>(col->RunData.size());
    // Tab numbers count from the first run still held. With first = 3 and two tabs, a curve of tab
    // 3 or 4 reads index 0 or 1, while any other tab number from 1 up ends the search.
    const int first = form->RunTabsFirstRun;
    if (c.TabNumber == 0 && tabs > 0) return false;
    if (c.TabNumber >= 1) {
      if (tabs == 0 || c.TabNumber < first || c.TabNumber >= first + tabs) return false;
      if (form->TabIndex != c.TabNumber - first) {
        // The old index must be saved before it is overwritten, since RestoreSource has nothing
        // else to go back to.
        s.RestoreTab = form->TabIndex;
        form->TabIndex = c.TabNumber - first;
        form->TabControl1Change();
      }
    }
  }
  // Columns and row count are taken after the tab change, so that they belong to the tab just
  // selected.
  s.Columns = form->Columns.get();
  s.Rows = Tables.TableRows[static_cast<size_t>(kind)];
  return true;
}

void RestoreSource(const TSource& s) {
  if (s.RestoreTab < 0 || !s.Form) return;
  s.Form->TabIndex = s.RestoreTab;
  s.Form->TabControl1Change();
}

// Array columns are matched by the first line of their header, up to the carriage return, and the
// other kinds by variable index. The first match wins; null means the column is no longer there.
const TTableColumn* FindColumn(const TPlotCurveRec& c, const TSource& s, int axis) {
  for (const TTableColumn* col = s.Columns; col; col = col->Next.get()) {
    if (c.TableKind == TableKindArrays) {
      if (col->Header.substr(0, col->Header.find('\r')) == c.AxisName[static_cast<size_t>(axis)]) return col;
    } else if (col->VarIndex == c.SourceColumn[static_cast<size_t>(axis)]) {
      return col;
    }
  }
  return nullptr;
}

Extended Cell(const TTableColumn* col, int r) {
  // The row number is used as the index without a shift, and a row outside the stored values reads
  // as blank.
  return r >= 0 && static_cast<size_t>(r) < col->Values.size() ? col->Values[static_cast<size_t>(r)] : BlankValue;
}

// The value of a point of row r: for a string column the row's place in the
// curve's range (1 for its first row), as the curve was built.
Extended PointValue(const TPlotCurveRec& c, const TTableColumn* col, int axis, int r) {
  if (c.LabelFormat[static_cast<size_t>(axis)] != LabelStrings) return Cell(col, r);
  // With FirstRow = 5, row 7 gives 3. The text cell itself is not looked at.
  return static_cast<Extended>(c.AllRows ? r : r - std::max(1, static_cast<int>(c.FirstRow)) + 1);
}

// Extremes of the data on one axis. The inverted start values let the first point set both ends,
// and Widened tells a slot that got points from one still holding them. Reference points into the
// curve chain, so no curve may be added or removed while slots are in use.
struct TSlot {
  Extended Min = Huge, Max = -Huge;
  TPlotCurveRec* Reference = nullptr;
  bool Widened = false;
  void Widen(Extended v) {
    Min = std::min(Min, v);
    Max = std::max(Max, v);
    Widened = true;
  }
};

// The error value of row r of a column (0 when the table shows no
// uncertainties or the column has none there).
Extended RowUncertainty(const TSource& s, const TTableColumn* col, int r) {
  if (!s.Form || !s.Form->ShowUncert || col->UncertPos == NoUncertainties) return 0;
  if (r < 0 || static_cast<size_t>(r) >= col->Uncerts.size()) return 0;
  const Extended u = col->Uncerts[static_cast<size_t>(r)];
  return u == BlankValue ? 0 : u;
}

// Reads one curve from its table; true when anything changed.
bool UpdateCurve(TPlotCurveRec& c, TSlot (&slots)[4]) {
  TSource s;
  if (!FindSource(c, s)) {
    RestoreSource(s);
    return false;
  }
  bool changed = false;
  // From here on each way out must go through RestoreSource, or the integral window would stay on
  // this curve's tab.
  const TTableColumn* cx = FindColumn(c, s, AxisX);
  const TTableColumn* cy = FindColumn(c, s, AxisY);
  if (!cx || !cy) {
    RestoreSource(s);
    return false;
  }
  const int rows = s.Rows;
  auto blankRow = [&](int r) {
    return PointValue(c, cx, AxisX, r) == BlankValue || PointValue(c, cy, AxisY, r) == BlankValue;
  };
  int blanks = 0;
  if (c.AllRows)
    for (int r = 1; r <= rows; ++r) blanks += blankRow(r) ? 1 : 0;
  // For a curve of all rows, LastRow holds the number of points read. With 10 rows, 2 of them
  // blank, it is 8; one more filled row makes 9, and the whole curve is read again.
  if (c.AllRows && rows >= 1 && c.LastRow != rows - blanks) {
    std::vector<Extended> x, y;
    for (int r = 1; r <= rows; ++r) {
      if (blankRow(r)) continue;
      x.push_back(PointValue(c, cx, AxisX, r));
      y.push_back(PointValue(c, cy, AxisY, r));
    }
    // With fewer than two usable rows the curve keeps its old points.
    if (x.size() >= 2) {
      c.SetPoints(std::move(x), std::move(y));
      c.LastRow = c.PointCount;
      // The error values follow the points' count.
      for (int axis = AxisX; axis <= AxisY; ++axis)
        if (!c.PlusErrors[static_cast<size_t>(axis)].empty())
          c.PlusErrors[static_cast<size_t>(axis)].resize(c.XValues.size(), 0);
      changed = true;
    }
    RestoreSource(s);
    return changed;
  }
  // A curve whose last row lies beyond the table is left as it is and adds nothing to the axis
  // extremes.
  if (c.LastRow <= rows) {
    TSlot& ySlot = slots[c.YSide >= 2 ? 3 : 2];
    const int count = c.PointTotal();
    int k = 0;
    for (int r = c.FirstRow; r <= c.LastRow; ++r) {
      if (blankRow(r)) continue;
      // k counts the rows that are not blank and so finds the stored point: if row 3 is blank, row
      // 4 belongs to point 3. Stopping at count keeps the writes below inside the value arrays.
      if (++k > count) break;
      for (int axis = AxisX; axis <= AxisY; ++axis) {
        const TTableColumn* col = axis == AxisX ? cx : cy;
        std::vector<Extended>& values = axis == AxisX ? c.XValues : c.YValues;
        Extended& stored = values[static_cast<size_t>(k - 1)];
        const Extended v = PointValue(c, col, axis, r);
        // Only curves marked for updating take the new value. The stored value widens the slot in
        // either case, so an automatic axis also covers curves that stay fixed.
        if (c.HotWire && v != stored) {
          stored = v;
          changed = true;
        }
        (axis == AxisX ? slots[1] : ySlot).Widen(stored);
        std::vector<Extended>& errors = c.PlusErrors[static_cast<size_t>(axis)];
        if (c.HotWire && c.ErrorBars[static_cast<size_t>(axis)] && !errors.empty() &&
            c.PlusErrorKind[static_cast<size_t>(axis)] == 0) {
          // The error array can be shorter than the curve; the gap is filled with zeros before the
          // write.
          if (errors.size() < static_cast<size_t>(k)) errors.resize(static_cast<size_t>(k), 0);
          errors[static_cast<size_t>(k - 1)] = RowUncertainty(s, col, r);
        }
      }
    }
  }
  RestoreSource(s);
  return changed;
}

// Copies the X scale of the first curve to the others on the same axis. Curves with another XSide
// keep their own.
void SpreadX(TCurveChain& curves) {
  const TPlotCurveRec& f = curves.front();
  for (size_t i = 1; i < curves.size(); ++i) {
    TPlotCurveRec& c = curves[i];
    if (c.XSide != 1) continue;
    c.ScaleMin[AxisX] = f.ScaleMin[AxisX];
    c.ScaleMax[AxisX] = f.ScaleMax[AxisX];
    c.LogScale[AxisX] = f.LogScale[AxisX];
    c.ZeroLine[AxisX] = f.ZeroLine[AxisX];
  }
}

void SpreadY(TCurveChain& curves, const TPlotCurveRec& source, int16_t side) {
  const TPlotCurveRec f = source;  // the source is one of the curves
  for (TPlotCurveRec& c : curves) {
    if (c.YSide != side) continue;
    c.ScaleMin[AxisY] = f.ScaleMin[AxisY];
    c.ScaleMax[AxisY] = f.ScaleMax[AxisY];
    c.LogScale[AxisY] = f.LogScale[AxisY];
    c.ZeroLine[AxisY] = f.ZeroLine[AxisY];
    c.Divisions[AxisY] = f.Divisions[AxisY];
  }
}

}  // namespace

bool CheckHotWire(TPlotWorkingCopy& Plot, bool Printing) {
  bool changed = false;
  TPlotSettingsRec& s = Plot.Settings;
  TCurveChain& curves = s.Curves;
  bool anyHot = false;
  for (const TPlotCurveRec& c : curves) anyHot = anyHot || c.HotWire;
  // Without an automatic axis or a marked curve no table has to be read. The text items further
  // down are handled even then, and also when printing.
  const bool pass = !Printing && (s.AutoScale[AxisBottom] || s.AutoScale[AxisLeft] || s.AutoScale[AxisRight] || anyHot);
  if (pass) {
    // While a document is loading the whole call stops here, text items included.
    if (curves.empty() || Workspace.LoadingDocument) return false;
    TSlot slots[4];
    // The first curve on each axis becomes its reference: its logarithmic flag decides how the
    // limits are rounded, and the result is written to it first. Slot 1 is X, slot 2 the left Y
    // axis and slot 3 the right one.
    for (TPlotCurveRec& c : curves) {
      if (!slots[1].Reference) slots[1].Reference = &c;
      if (c.YSide == 1 && !slots[2].Reference) slots[2].Reference = &c;
      if (c.YSide == 2 && !slots[3].Reference) slots[3].Reference = &c;
    }
    for (TPlotCurveRec& c : curves) {
      // The kind serves as an index into the table forms, so the range check must come before
      // UpdateCurve.
      if (c.XValues.empty() || c.TableKind < 1 || c.TableKind > 4) continue;
      changed = UpdateCurve(c, slots) || changed;
    }
    const int axisOfSlot[4] = {0, AxisBottom, AxisLeft, AxisRight};
    for (int slot = 1; slot <= 3; ++slot) {
      TSlot& t = slots[slot];
      if (!s.AutoScale[static_cast<size_t>(axisOfSlot[slot])] || !t.Widened || !t.Reference) continue;
      const size_t m = slot == 1 ? AxisX : AxisY;
      TPlotCurveRec& ref = *t.Reference;
      Extended min = t.Min, max = t.Max;
      int16_t intervals = ref.Divisions[m];
      NiceScale(ref.LogScale[m] == 1, min, max, intervals);
      ref.ScaleMin[m] = min;
      ref.ScaleMax[m] = max;
      ref.Divisions[m] = intervals;
      if (ref.LogScale[m] != 1) {
        ref.LabelFormat[m] = LabelAutomatic;
        // The interval depends on the new limits and count, so it follows NiceScale: 0 to 10 in 5
        // intervals gives 2.
        ref.ScaleInterval[m] = (max - min) / intervals;
      } else {
        ref.LabelFormat[m] = LabelExponential;
        ref.LabelDigits[m] = 0;
      }
      if (slot == 1) {
        SpreadX(curves);
      } else if (slot == 2) {
        SpreadY(curves, curves.front(), curves.front().YSide);
      } else {
        for (size_t i = 1; i < curves.size(); ++i)
          if (curves[i].YSide == 2) {
            SpreadY(curves, curves[i], 2);
            break;
          }
      }
      changed = true;
      Workspace.DocumentSaved = false;
    }
  }
  // Text items pinned to a curve point, and integral read-outs.
  for (TPlotTextRec& t : Plot.TextItems) {
    if (t.PointNumber >= 1 && t.LegendCurve < 0) {
      for (const TPlotCurveRec& c : curves) {
        if (c.CurveNumber != -t.LegendCurve) continue;
        if (t.PointNumber <= c.PointTotal()) {
          const size_t k = static_cast<size_t>(t.PointNumber - 1);
          // Where the curve is drawn: reversed axes included.
          const TIntPoint at = CurveMapping(c, Plot.Settings, FrameOf(Plot)).Pixel(c.XValues[k], c.YValues[k]);
          // The text starts 6 pixels right of the point and 10 above it, plus the item's own
          // offset: a point at (100, 200) with no offset puts it at (106, 190).
          const int x = at.X + 6 + t.PointOffsetX;
          const int y = at.Y - 10 + t.PointOffsetY;
          // An item that did not move must not report a change, since the window would then
          // repaint and drop its undo copies for nothing.
          if (x != t.TextRect.Left || y != t.TextRect.Top) {
            t.TextRect = {static_cast<int16_t>(std::clamp(x, -32768, 32767)),
                          static_cast<int16_t>(std::clamp(y, -32768, 32767)), 999, 999};
            changed = true;
          }
        }
        break;
      }
    }
    if (t.VariableIndex < 0)
      for (const TPlotCurveRec& c : curves) {
        if (c.CurveNumber != -t.VariableIndex) continue;
        const size_t p = t.Text.find('=');
        if (p == std::string::npos) continue;
        // Text up to and including the first equals sign is kept and all after it replaced, so
        // repeated passes do not pile up numbers. An item without the sign is left alone.
        t.Text = (t.Text.substr(0, p + 1) + " " + CurveIntegralText(c)).substr(0, 255);
      }
  }
  return changed;
}

std::vector<TIntPoint> LivePoints(const TPlotWorkingCopy& Plot, int Row) {
  std::vector<TIntPoint> points;
  const TSmallRect& r = Plot.Settings.PlotRect;
  for (const TPlotCurveRec& c : Plot.Settings.Curves) {
    if (!c.HotWire || Row < 1 || c.PointTotal() < Row) continue;
    const size_t k = static_cast<size_t>(Row - 1);
    // This is the mapping that places pinned text in CheckHotWire, so marks and texts agree on
    // where a point lies.
    const auto [x, y] = CurveMapping(c, Plot.Settings, FrameOf(Plot)).Pixel(c.XValues[k], c.YValues[k]);
    if (x >= r.Left && x <= r.Right && y >= r.Top && y <= r.Bottom) points.push_back({x, y});
  }
  return points;
}

}  // namespace kov
