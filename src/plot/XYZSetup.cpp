/*
 * Turns the choices of a contour set-up into curves of a plot, and curves back into choices.
 * Defaults and range proposals fill a TContourSettings with texts; BuildContourPlot checks these,
 * links a template curve into a chain, has the table points read and gridded, and then stores the
 * grid as a 3-D surface, as colour bands or as traced level lines. Fields are checked before a
 * plot or chain is touched; each later failure has to take the new curve or plot out again.
 * ContourOptions carries the last choices from one set-up to the next. The header slots written
 * into a band curve are the ones read back when that curve is updated.
 */
#include "plot/XYZSetup.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>

#include "core/PointNumber.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/NameDisplay.h"
#include "core/Numbers.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/StateRegistry.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "plot/Plot3D.h"
#include "plot/PlotCurves.h"
#include "plot/PlotModel.h"
#include "plot/PlotTextMeasure.h"
#include "plot/XYZExtraction.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "core/Rounding.h"

namespace kov {

// Shared by ContourDefaults, which reads it, and BuildContourPlot, which writes it as a plot is
// made.
TContourOptions ContourOptions;
static TStateRegistration contourOptionsEntry{
    {"ContourOptions", "plot/XYZSetup.h", TStateKind::Object, slPlot, 3, [] { ContourOptions = {}; }, {},
     {SpanOf(ContourOptions)}}};

// Forgets what depends on the tables of the old document; the plot type, legend and resolution
// choices stay. Method -1 becomes 0 in ContourDefaults, and a LastTableKind of -1 keeps the
// remembered columns from being used there.
void TContourOptions::NewDocument() {
  TableData = 0;
  Method = -1;
  LastTableKind = LastXIndex = LastYIndex = LastZIndex = -1;
}

// Maps the slider position to the N of the gridding, 50 at position 0 and 100 at
// ContourResolutionMax. The multiplication comes before the integer division, which would
// otherwise give 0 for every position below the maximum. A result above 100 would not fit the 101
// values of a grid column.
int ContourGridResolution(int Position) {
  return std::clamp(Position, 0, ContourResolutionMax) * 50 / ContourResolutionMax + 50;
}

// The highest number of levels a plot type may have; 0 means that BuildContourPlot makes no check,
// as for a surface.
int ContourLevelLimit(TContourType Type) {
  switch (Type) {
    case TContourType::Isometric: return 50;
    case TContourType::ColorBands:
    case TContourType::Gradient: return 250;
    default: return 0;
  }
}

namespace {

constexpr int32_t msgContourIntervalTooSmall = 436;
// A minimum at or above this value counts as no data in DataRange.
constexpr Extended NoDataMin = 9.99E3998L;

std::string Cut(const std::string& s, size_t n) { return s.size() > n ? s.substr(0, n) : s; }
int16_t Clamp16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

TDisplayFormat AxisFormat(uint8_t Format, int16_t Digits) {
  return MakeFormat(Format == LabelExponential ? fkExponential : Format == LabelFixed ? fkFixed : fkAutomatic,
                    Digits);
}

std::string Auto(Extended v, int digits) { return FormatNumberPlain(v, MakeFormat(fkAutomatic, static_cast<int16_t>(digits))); }

bool ValidIndex(const std::vector<TSetupColumn>& cols, int i) { return i >= 0 && i < static_cast<int>(cols.size()); }

// The data range of columns over every row of the table of Kind.
TContourRange DataRange(int Kind, const std::vector<const TTableColumn*>& Columns) {
  // The limits start the wrong way round, so that any real value would replace both. With no
  // columns the scan is skipped, lo keeps BlankValue and the range reads as no data, with Min and
  // Max 0 rather than the blank marker.
  TContourRange r;
  Extended lo = BlankValue, hi = -BlankValue;
  if (!Columns.empty()) ColumnsDataRange(Columns, SetupTableRows(Kind), lo, hi);
  r.NoData = lo == BlankValue || lo >= NoDataMin;
  r.Min = r.NoData ? 0 : lo;
  r.Max = r.NoData ? 0 : hi;
  return r;
}

std::vector<const TTableColumn*> AllColumns(int Kind) {
  std::vector<const TTableColumn*> list;
  for (const TSetupColumn& c : SetupColumns(Kind)) list.push_back(c.Column);
  return list;
}

// ---- Labels of a new plot

struct TLabelFont {
  int16_t Font = 0, Size = 18;
};
// Labels take the font and size the preferences hold for the bottom axis.
TLabelFont PlotFont() {
  const TPreferencesRec& p = Settings.Preferences;
  return {p.PlotTextSettings[8 + AxisBottom], p.PlotTextSettings[12 + AxisBottom]};
}

TPlotTextRec& AddLabel(TPlotRec& Plot, const std::string& Text, uint8_t Orientation, int Left, int Top,
                       int16_t Style, uint8_t Opaque, int16_t SizeChange = 0) {
  const TLabelFont f = PlotFont();
  const TSmallRect r = Plot.Settings.PlotRect;
  TPlotTextRec& t = NewText(Plot.TextItems, &r, Cut(Text, 255), Orientation, 0, f.Font,
                            static_cast<int16_t>(f.Size + SizeChange), Style, 0, Opaque);
  // Position and home position start out equal, both clamped to 16 bits because the rectangle
  // stores small integers.
  t.TextRect = {Clamp16(Left), Clamp16(Top), 999, 999};
  t.HomeRect = t.TextRect;
  return t;
}

// Title X under the plot area and title Y, vertical, left of it; Gap is
// the room between the Y title and the widest Y number.
void AxisTitles(TPlotRec& Plot, const TPlotCurveRec& C, const std::string& X, const std::string& Y, int Gap) {
  const TSmallRect r = Plot.Settings.PlotRect;
  // Below the row of the axis numbers, as the drawing places them.
  const int labelsEnd = XTickLabelRow(Plot.Settings, AxisBottom, PlotTextMeasure()).Depth + 2;
  // Centred under the plot area by subtracting half the text width from the middle. The larger of
  // 6/5 of a line height and the depth of the tick labels keeps the title clear of the numbers.
  AddLabel(Plot, X, 0, (r.Left + r.Right + 1) / 2 - NameDisplayWidth(X) / 2,
           r.Bottom + std::max(Program.ScreenLineHeight * 6 / 5, labelsEnd), StyleBold, 0)
      .AxisTitleMark = 1;
  const TDisplayFormat f = AxisFormat(C.LabelFormat[AxisY], C.LabelDigits[AxisY]);
  // The room for the Y numbers is estimated from the longer of the two scale ends, since either
  // may be the wider text: for -100 to 5 the minimum decides. The title is kept at least 5 pixels
  // from the left edge.
  int w = 0;
  for (Extended v : {C.ScaleMin[AxisY], C.ScaleMax[AxisY]})
    w = std::max(w, static_cast<int>(FormatNumber(v, f).size()) * Program.ScreenCharWidth + 20);
  AddLabel(Plot, Y, 1, std::max(5, r.Left - w - Gap), (r.Top + r.Bottom) / 2 - NameDisplayWidth(Y) / 2, StyleBold, 0)
      .AxisTitleMark = 2;
}

// The label of a column: its display form, with "  [units]" for a
// variable of the parametric table that has units.
std::string ColumnLabel(int Kind, const TSetupColumn& C) {
  std::string text = FixedVarName(C.Name);
  if (Kind == tkParametric && !C.Units.empty()) text += "  [" + C.Units + "]";
  return text;
}

// ---- Curves

// Pixel of v along an axis from Lo (pixel P0) to Hi (pixel P1).
int AxisPixel(Extended v, Extended Lo, Extended Hi, bool Log, int P0, int P1) {
  // On a log axis the fraction is taken between the logarithms: v = 10 on 1 to 100 gives 0.5, so
  // pixels 100 to 300 give 200. A value or limit that is not positive falls back to the linear
  // formula, and a scale without extent gives P0. P1 may be smaller than P0, as for Y, where
  // pixels grow downwards.
  Extended f = 0;
  if (Log && v > 0 && Lo > 0 && Hi > 0 && Hi != Lo) f = std::log10(v / Lo) / std::log10(Hi / Lo);
  else if (Hi != Lo) f = (v - Lo) / (Hi - Lo);
  return P0 + static_cast<int>(RoundHalfEven(static_cast<double>(f * (P1 - P0))));
}

// A level's label stands at the point of its line nearest the line's middle
// whose label lies wholly inside the plot area, clear of the frame by a few
// pixels: a label on the frame would touch the axis numbers beside it ("2"
// next to "-1" reads "-12"). A line that runs only along the frame gets its
// label pushed inside.
void LabelContourLine(TPlotRec& Plot, const TPlotCurveRec& C, Extended Level) {
  const int n = C.PointTotal();
  if (n < 1) return;
  const std::string text = Auto(Level, 3);
  const TLabelFont f = PlotFont();
  // Measured one size smaller than the plot font because the label is added with a size change of
  // -1; the two must agree or the fit inside the frame is judged wrongly.
  const TMarkupFont font{f.Font, static_cast<int16_t>(f.Size - 1), 0, 0};
  const int width = PlotTextMeasure().Width(font, text), height = PlotTextMeasure().Height(font, text);
  const TSmallRect r = Plot.Settings.PlotRect;
  constexpr int Margin = 4;
  // The upper limits are held at or above the lower ones, since std::clamp below needs an ordered
  // pair even when the label is larger than the plot area.
  const int leftMost = r.Left + Margin, rightMost = std::max<int>(leftMost, r.Right - Margin - width);
  const int topMost = r.Top + Margin, bottomMost = std::max<int>(topMost, r.Bottom - Margin - height);
  // The label's corner for point k, raised by half the font size plus one pixel (10 for size 18)
  // so that the text sits about level with the line.
  auto corner = [&](size_t k) {
    const int x = AxisPixel(C.XValues[k], C.ScaleMin[AxisX], C.ScaleMax[AxisX], C.LogScale[AxisX] == 1, r.Left, r.Right);
    const int y = AxisPixel(C.YValues[k], C.ScaleMin[AxisY], C.ScaleMax[AxisY], C.LogScale[AxisY] == 1, r.Bottom, r.Top);
    return TIntPoint{x, y - (f.Size / 2 + 1)};
  };
  auto inside = [&](TIntPoint p) { return p.X >= leftMost && p.X <= rightMost && p.Y >= topMost && p.Y <= bottomMost; };
  // With 10 points the search starts at index 4; for a single point the formula gives -1, hence
  // the lower bound of 0.
  const int middle = std::max(n / 2 - 1, 0);
  std::optional<TIntPoint> found;
  // Searches outwards from the middle, the later point first at each distance. Running d up to n -
  // 1 reaches both ends whatever the middle is; indexes outside the line are passed over.
  for (int d = 0; d < n && !found; ++d)
    for (int k : {middle + d, middle - d})
      if (k >= 0 && k < n && inside(corner(static_cast<size_t>(k)))) {
        found = corner(static_cast<size_t>(k));
        break;
      }
  // When no point has room for its label, the middle point's position is used and pushed inside
  // the limits.
  TIntPoint at = found.value_or(corner(static_cast<size_t>(middle)));
  at.X = std::clamp(at.X, leftMost, rightMost);
  at.Y = std::clamp(at.Y, topMost, bottomMost);
  AddLabel(Plot, text, 0, at.X, at.Y, 0, 1, -1);
}

}  // namespace

TContourSettings ContourDefaults(int Kind) {
  TContourSettings S;
  S.Kind = Kind;
  const TContourOptions& o = ContourOptions;
  S.TableData = o.TableData != 0;
  // ThreeD takes precedence over ColorBands. A gradient was remembered as colour bands, so it
  // comes back as that type.
  S.Type = o.ThreeD ? TContourType::Surface : o.ColorBands ? TContourType::ColorBands : TContourType::Isometric;
  S.Legend = o.Labels != 0;
  S.ResolutionPosition = std::clamp(o.Resolution, 0, ContourResolutionMax);
  S.Method = std::max(0, o.Method);
  const TRunRange rows = SetupRunRange(Kind);
  S.FirstRow = rows.First;
  S.LastRow = rows.Last;
  S.FirstColumn = 1;
  S.LastColumn = Kind >= 1 && Kind <= 4 ? Tables.TableCols[static_cast<size_t>(Kind)] : 0;
  const int count = static_cast<int>(SetupColumns(Kind).size());
  S.XIndex = 0;
  // The default columns stay valid for short lists: with one column X, Y and Z are all 0, and Z
  // moves to 2 from three columns on.
  S.YIndex = std::min(1, std::max(count - 1, 0));
  S.ZIndex = count > 2 ? 2 : 0;
  // The remembered indexes are taken together or not at all: one that lies beyond this table's
  // list would leave a mixed choice. LastTableKind above 0 tells that a set-up has been remembered
  // since the last reset.
  if (o.LastTableKind > 0 && o.LastXIndex >= 0 && o.LastXIndex < count && o.LastYIndex >= 0 &&
      o.LastYIndex < count && o.LastZIndex >= 0 && o.LastZIndex < count) {
    S.XIndex = o.LastXIndex;
    S.YIndex = o.LastYIndex;
    S.ZIndex = o.LastZIndex;
  }
  S.X.Grid = S.Y.Grid = Settings.Preferences.GridStyle >= 0;
  S.Title = "Plot " + std::to_string(Plots.Count() + 1);
  return S;
}

// Proposes the texts of one axis from the data and returns the range: 1 is X, 2 is Y, 3 is Z, and
// other values mean the colour. Only that axis's fields of S change, and none do when its column
// index is not valid.
TContourRange ContourMinMax(TContourSettings& S, int Axis) {
  TContourRange none;
  const std::vector<TSetupColumn> cols = SetupColumns(S.Kind);
  if (cols.empty()) return none;
  if (Axis == 1 || Axis == 2) {
    // For 2-D table data X and Y are column and row numbers, which ContourTableDataAxes fills in,
    // so there is no column to scan.
    if (S.TableData) return none;
    const int index = Axis == 1 ? S.XIndex : S.YIndex;
    if (!ValidIndex(cols, index)) return none;
    TContourAxis& a = Axis == 1 ? S.X : S.Y;
    const TAxisProposal p = ProposeColumnsScale(S.Kind, {&cols[static_cast<size_t>(index)]}, a.Log);
    if (p.NoData) {
      // Without data the minimum field shows the message and the other fields are emptied, so that
      // no old numbers stay beside it.
      a.MinText = MessageText(msgNoDataPointsToPlot);
      a.MaxText.clear();
      a.IntervalText.clear();
      return none;
    }
    const TDisplayFormat f = a.Format == LabelAutomatic ? p.Format : AxisFormat(a.Format, a.Digits);
    if (a.Format != LabelAutomatic) a.Digits = static_cast<int16_t>(p.Digits);
    a.MinText = FormatNumberPlain(p.Min, f);
    a.MaxText = FormatNumberPlain(p.Max, f);
    a.IntervalText = FormatNumberPlain(p.Interval(), f);
    return {false, p.Min, p.Max};
  }
  std::vector<const TTableColumn*> chosen;
  // The z values of 2-D table data lie in the whole block, so the range is taken over all columns
  // of the table.
  if (Axis == 3 && S.TableData) {
    chosen = AllColumns(S.Kind);
  } else {
    const int index = Axis == 3 ? S.ZIndex : S.ColorIndex;
    if (!ValidIndex(cols, index)) return none;
    chosen.push_back(cols[static_cast<size_t>(index)].Column);
  }
  const TContourRange r = DataRange(S.Kind, chosen);
  if (Axis == 3) {
    if (r.NoData) {
      S.ZMinText = MessageText(msgNoDataPointsToPlot);
      S.ZMaxText.clear();
      S.ZIntervalText.clear();
    } else {
      S.ZMinText = Auto(r.Min, 3);
      S.ZMaxText = Auto(r.Max, 3);
      // Ten steps over the range: data from 0 to 50 gives an interval of 5.
      S.ZIntervalText = Auto((r.Max - r.Min) / 10, 3);
    }
  } else if (r.NoData) {
    S.ColorMinText = MessageText(msgNoDataPointsToPlot);
    S.ColorMaxText.clear();
  } else {
    S.ColorMinText = Auto(r.Min, 3);
    S.ColorMaxText = Auto(r.Max, 3);
  }
  return r;
}

void ContourTableDataAxes(TContourSettings& S) {
  if (S.Kind < 1 || S.Kind > 4) return;
  const int rows = Tables.TableRows[static_cast<size_t>(S.Kind)], cols = Tables.TableCols[static_cast<size_t>(S.Kind)];
  S.X.MinText = S.Y.MinText = "1";
  S.X.MaxText = std::to_string(cols);
  S.Y.MaxText = std::to_string(rows);
  // Integer division gives about ten steps, 4 for 45 columns; below ten columns it would give 0,
  // so the interval is held at 1 or more.
  S.X.IntervalText = std::to_string(std::max(cols / 10, 1));
  S.Y.IntervalText = std::to_string(std::max(rows / 10, 1));
}

std::string ContourMacroLine(const std::string& TableWord, const std::string& X, const std::string& Y,
                             const std::string& Z, TContourType Type, bool Legend, int Resolution) {
  // Z is left out when its name is empty, as it is for 2-D table data. The resolution written here
  // is the slider position BuildContourPlot passes, not the number of grid nodes.
  std::string line = "NEWCONTOURPLOT  TABLE=" + TableWord + "  X=" + PointNameText(X) + "  Y=" + PointNameText(Y);
  if (!Z.empty()) line += "  Z=" + PointNameText(Z);
  line += "  TYPE=";
  switch (Type) {
    case TContourType::Isometric: line += "Isometric"; break;
    case TContourType::ColorBands: line += "ColorBands"; break;
    case TContourType::Gradient: line += "Gradient"; break;
    case TContourType::Surface: break;
  }
  line += Legend ? "  LEGEND=YES" : "  LEGEND=NO";
  return line + "  RESOLUTION=" + std::to_string(Resolution);
}

// Cuts each grid cell along one diagonal into two triangles, on which the height is a plane, so a
// level crosses a triangle in one straight piece. The result is a list of separate segments:
// points 0 and 1 are the first, 2 and 3 the second, and so on, in cell order and not joined along
// the line.
TContourSegments TraceContourLevel(const TGridColumns& G, int N, Extended XMin, Extended XMax, Extended YMin,
                                   Extended YMax, Extended Level) {
  TContourSegments s;
  // The bound is even and is tested before a pair is added, so the list cannot end in half a
  // segment. For N = 50 it is 5202 points, or 2601 segments.
  const size_t limit = static_cast<size_t>(N + 1) * static_cast<size_t>(N + 1) * 2;
  struct TNode {
    Extended x, y, z;
  };
  // Turns grid indexes into data coordinates: i = 25 of N = 50 on a scale from 0 to 10 gives x =
  // 5.
  const auto node = [&](int i, int j) {
    return TNode{XMin + Extended(i) / N * (XMax - XMin), YMin + Extended(j) / N * (YMax - YMin),
                 G[static_cast<size_t>(i)][static_cast<size_t>(j)]};
  };
  const auto cross = [&](const TNode& a, const TNode& b) {
    Extended t;
    // An edge of equal heights has no slope to divide by, so one of its ends is taken instead. On
    // other edges the clamp keeps rounding from putting the crossing beyond an end.
    if (a.z == b.z) t = Level <= b.z ? 0 : 1;
    else t = std::clamp((Level - a.z) / (b.z - a.z), Extended(0), Extended(1));
    s.X.push_back(a.x + t * (b.x - a.x));
    s.Y.push_back(a.y + t * (b.y - a.y));
  };
  for (int i = 0; i < N; ++i)
    for (int j = 0; j < N; ++j) {
      const TNode triangles[2][3] = {{node(i, j), node(i + 1, j + 1), node(i + 1, j)},
                                     {node(i, j), node(i + 1, j + 1), node(i, j + 1)}};
      for (const auto& t : triangles) {
        TNode c[3] = {t[0], t[1], t[2]};
        // With the corners in order of height, a level within the triangle crosses the edge from
        // low to high and one of the two others. Heights 1, 3, 5 and level 4 give a point three
        // quarters up the long edge and one halfway from mid to high.
        std::stable_sort(c, c + 3, [](const TNode& a, const TNode& b) { return a.z < b.z; });
        const TNode &low = c[0], &mid = c[1], &high = c[2];
        // A triangle with a corner this large is left out, so the line has a gap there.
        if (low.z >= 1E3999L || mid.z >= 1E3999L || high.z >= 1E3999L) continue;
        // Equality counts as crossing, so a level that touches a corner or matches a flat triangle
        // still gives a segment, possibly of zero length.
        if (Level > high.z || Level < low.z || s.X.size() >= limit) continue;
        cross(low, high);
        if (Level < mid.z) cross(low, mid);
        else cross(mid, high);
      }
    }
  return s;
}

namespace {

// New plot, overlay and update: Update is the plot whose curve
// S.UpdatePlace is gridded again, null otherwise.
TContourOutcome BuildContourPlot(TContourSettings S, TPlotWorkingCopy* Update) {
  // Works in stages: check the fields, fill the template curve T, find or create the plot, read
  // the points, grid them, and store the curves. S is a private copy, because the type and the
  // colour index may be changed on the way.
  TContourOutcome out;
  // Names the field to correct. It is used before a plot is created or a chain changed, so there
  // is nothing to undo.
  const auto refuse = [&](TContourField f) {
    ThrottledBeep();
    out.Rejected = f;
    return out;
  };
  Run.ErrorCode = 0;
  const int kind = S.Kind;
  TTableForm* form = kind >= 1 && kind <= 4 ? Tables.TableForms[static_cast<size_t>(kind)].get() : nullptr;
  if (!form) return refuse(TContourField::Table);
  const std::vector<TSetupColumn> cols = SetupColumns(kind);
  const auto usable = [&](int i) { return ValidIndex(cols, i) && !cols[static_cast<size_t>(i)].IsString; };
  if (!usable(S.XIndex) || !usable(S.YIndex) || (!S.TableData && !usable(S.ZIndex)))
    return refuse(TContourField::Columns);
  // The order matters: an update is forced to bands after this line, so it cannot reach the
  // isometric or surface branches. Those branches use plot, which is null during an update.
  if (S.Overlay) S.Type = TContourType::Isometric;
  // An update replaces one colour-band curve by one colour-band curve.
  if (Update && S.Type != TContourType::Gradient) S.Type = TContourType::ColorBands;
  const TPlotCurveRec* updated = nullptr;
  if (Update) {
    const TCurveChain& chain = Update->Settings.Curves;
    if (S.UpdatePlace < 0 || static_cast<size_t>(S.UpdatePlace) >= chain.size() ||
        chain[static_cast<size_t>(S.UpdatePlace)].CurveKind != CurveKindBands)
      return refuse(TContourField::Table);
    // Points into the chain, so it may be read only until NewXYZPlotLine changes that chain; after
    // that the old curve is found in replaced.
    updated = &chain[static_cast<size_t>(S.UpdatePlace)];
  }
  const bool surface = S.Type == TContourType::Surface;

  // Rows and columns.
  const int rows = SetupTableRows(kind);
  // Added to a displayed row it gives the internal one, which counts from 1: arrays whose first
  // row is 0 have offset 1, so displayed row 0 is internal row 1.
  const int offset = kind == tkArrays ? 1 - Tables.ArraysFirstRow : 0;
  int firstColumn = 1, lastColumn = 0;
  if (S.TableData) {
    const int tableCols = Tables.TableCols[static_cast<size_t>(kind)];
    firstColumn = std::max(1, S.FirstColumn);
    // A last column below the first stands for the table's last column. At least two columns must
    // remain, as a single one gives X no extent.
    lastColumn = S.LastColumn < firstColumn ? tableCols : std::min(S.LastColumn, tableCols);
    if (firstColumn >= lastColumn) return refuse(TContourField::LastColumn);
  }
  if (S.FirstRow + offset < 1 || S.FirstRow + offset > rows) return refuse(TContourField::FirstRow);
  if (S.LastRow < S.FirstRow) return refuse(TContourField::LastRow);
  // A last row beyond the table is cut back in displayed numbers and then made internal: with 10
  // rows and offset 1, row 20 becomes 9 and then 10. Fewer than two rows are refused.
  const int firstRow = S.FirstRow + offset, lastRow = std::min(S.LastRow, rows - offset) + offset;
  if (lastRow <= firstRow) return refuse(TContourField::LastRow);

  // The curve template; an update keeps the look of the curve it replaces.
  TPlotCurveRec T;
  if (updated) {
    // The copy brings the old look along; its points are emptied because the new ones are computed
    // from scratch. The settings assigned below apply to an update as well.
    T = *updated;
    T.XValues.clear();
    T.YValues.clear();
  }
  T.TableKind = static_cast<int16_t>(kind);
  T.FirstRow = static_cast<int16_t>(firstRow);
  T.LastRow = static_cast<int16_t>(lastRow);
  T.LineType = 1;
  T.SymbolEvery = 1;
  T.FillColor = -1;
  T.SameErrors = 1;
  T.PropertyValue = NoPropertyValue;
  const TSetupColumn& xc = cols[static_cast<size_t>(S.XIndex)];
  const TSetupColumn& yc = cols[static_cast<size_t>(S.YIndex)];
  // Entry 0 is unused so that the indexes match AxisSource. Z and colour start as table data and
  // are replaced when columns are chosen for them.
  std::array<int32_t, 5> source{0, xc.SourceColumn, yc.SourceColumn, TableDataSource, TableDataSource};
  T.AxisName[AxisX] = Cut(xc.Name, 30);
  T.AxisName[AxisY] = Cut(yc.Name, 30);
  const TSetupColumn* zc = S.TableData ? nullptr : &cols[static_cast<size_t>(S.ZIndex)];
  const TSetupColumn* colour = nullptr;
  if (zc) {
    source[3] = zc->SourceColumn;
    T.ZName = Cut(zc->Name, 30);
    if (surface) {
      // Without a usable colour column the colours follow z. Setting the index makes colour and zc
      // point to the same entry of cols, and later steps compare these pointers to tell the two
      // cases apart.
      if (!usable(S.ColorIndex)) S.ColorIndex = S.ZIndex;
      colour = &cols[static_cast<size_t>(S.ColorIndex)];
      source[4] = colour->SourceColumn;
      T.ZCaption = Cut(colour->Name, 30);
    }
  }
  T.ZColumn = static_cast<int16_t>(source[3]);

  // Scales.
  const auto readAxis = [&](const TContourAxis& a, int axis, TContourField fmin, TContourField fmax) {
    const size_t i = static_cast<size_t>(axis);
    T.LabelFormat[i] = a.Format;
    T.LabelDigits[i] = a.Digits;
    T.LogScale[i] = a.Log ? 1 : 0;
    // An update keeps the grid lines of the curve it replaces.
    if (!updated) T.GridLines[i] = a.Grid ? 1 : 0;
    bool ok = false;
    Extended lo = 0, hi = 0;
    ReadEditNumber(a.MinText, lo, ok, 0, 0, 0);
    if (!ok || (a.Log && lo <= 0)) return fmin;
    ReadEditNumber(a.MaxText, hi, ok, 1, lo, 0);
    if (!ok || (a.Log && hi <= 0)) return fmax;
    T.ScaleMin[i] = lo;
    T.ScaleMax[i] = hi;
    return TContourField::None;
  };
  if (TContourField f = readAxis(S.X, AxisX, TContourField::XMin, TContourField::XMax); f != TContourField::None)
    return refuse(f);
  if (TContourField f = readAxis(S.Y, AxisY, TContourField::YMin, TContourField::YMax); f != TContourField::None)
    return refuse(f);
  bool ok = false;
  Extended zMin = 0, zMax = 0, zInterval = 0;
  ReadEditNumber(S.ZMinText, zMin, ok, 0, 0, 0);
  if (!ok) return refuse(TContourField::ZMin);
  ReadEditNumber(S.ZMaxText, zMax, ok, 1, zMin, 0);
  if (!ok) return refuse(TContourField::ZMax);
  // Levels run from the minimum up by the interval: an interval of 0 or
  // below would never reach the maximum.
  ReadEditNumber(S.ZIntervalText, zInterval, ok, 1, 0, 0);
  if (!ok) return refuse(TContourField::ZInterval);
  if (const int limit = ContourLevelLimit(S.Type); limit > 0) {
    // Both ends count as levels, hence the + 1: 0 to 10 by 0.1 makes 101, too many for the 50 of
    // an isometric plot. The message then offers 10 / 49, about 0.2041, the interval at which
    // exactly 50 levels fit.
    const Extended lines = std::fabs(RoundHalfEven((zMax - zMin) / zInterval + 1));
    if (lines > limit) {
      SetMessageParam(1, Auto((zMax - zMin) / (limit - 1), 4));
      DisplayMessage(MessageText(msgContourIntervalTooSmall), 4, true);
      out.Rejected = TContourField::ZInterval;
      return out;
    }
  }
  for (int axis : {AxisX, AxisY}) {
    const size_t i = static_cast<size_t>(axis);
    const Extended range = T.ScaleMax[i] - T.ScaleMin[i];
    bool read = false;
    // An interval that cannot be read, is not positive or exceeds the range is not refused: the
    // axis then gets 5 divisions. A good one sets the count, so 0 to 10 by 2.5 gives 4.
    const Extended v = TextToValue((axis == AxisX ? S.X : S.Y).IntervalText, read);
    T.Divisions[i] = 5;
    if (read && v > 0 && v <= range) {
      T.Divisions[i] = static_cast<int16_t>(RoundHalfEven(range / v));
      T.ScaleInterval[i] = v;
    }
    T.MinorCount[i] = 1;
  }
  T.CurveKind = surface ? CurveKind3D : S.Type == TContourType::Isometric ? CurveKindSegments : CurveKindBands;
  // Keeps the smoothing position with the curve, from where ContourUpdateSettings reads it back.
  T.SmoothAllowed = static_cast<uint8_t>(std::clamp(S.SmoothingPosition, 0, 5));
  ContourOptions.Labels = S.Legend ? 1 : 0;
  if (!Update)
    out.MacroLine = ContourMacroLine(SetupTableWord(kind, form->TabIndex), xc.Name, yc.Name, zc ? zc->Name : "",
                                     S.Type, S.Legend, S.ResolutionPosition);
  const int N = ContourGridResolution(S.ResolutionPosition);

  // The plot: a new one, the current one for an overlay, or the one of the
  // curve being updated (whose text items an update does not touch).
  const int before = Plots.CurrentPlot;
  TPlotRec* plot = S.Overlay && !Update ? Plots.Plot(Plots.CurrentPlot) : nullptr;
  // An overlay without a current plot to draw on becomes a new plot too.
  const bool newPlot = plot == nullptr && !Update;
  if (newPlot) {
    TPlotWindowPlace place;
    place.TabStripHeight = S.TabStripHeight;
    plot = &CreateMPRPtr(place);
    Plots.CurrentPlot = Plots.Count();
  }
  const int number = Update ? Update->PlotNumber : Plots.CurrentPlot;
  // These references reach into the working copy for an update and into the stored plot otherwise,
  // so the code below serves both. They are dead once discard() has disposed of a new plot.
  TPlotSettingsRec& settings = Update ? Update->Settings : plot->Settings;
  std::string& plotName = Update ? Update->PlotName : plot->PlotName;
  TCurveChain& curves = settings.Curves;
  size_t at = 0;
  std::optional<TPlotCurveRec> replaced;
  // Undoes the linking of the curve in one of three ways: a new plot goes as a whole, an update
  // gets its old curve back, and an overlay loses the curve that was added. It must run at most
  // once, as it moves replaced away, and before the chain is changed in any other way, as it
  // relies on at.
  const auto discard = [&]() {
    if (newPlot) DisposePlot(number);
    else if (replaced && at < curves.size()) curves[at] = std::move(*replaced);
    else if (at < curves.size()) curves.erase(curves.begin() + static_cast<std::ptrdiff_t>(at));
    Plots.CurrentPlot = before;
  };

  // The points.
  TXYZExtraction R;
  R.TableKind = kind;
  R.AxisSource = source;
  // A colour column is read for 3-column data alone. A surface from 2-D table data leaves Color
  // empty, and the gridding then colours by z.
  R.ThreeD = surface && zc;
  R.FirstRow = firstRow;
  R.LastRow = lastRow;
  R.RowOffset = offset;
  R.FirstColumn = firstColumn;
  R.LastColumn = lastColumn;
  R.GridResolution = N;
  // An integral table that keeps one table per run shows one run: the curve
  // names it as the X-Y set-up does (the tab plus the first run's number).
  if (kind == tkIntegral) {
    bool runTabs = false;
    // One column with run data is enough to tell that the tabs stand for runs, so the search stops
    // there. Tab index 2 with first run 5 then names run 7.
    for (const TTableColumn* c = form->Columns.get(); c && !runTabs; c = c->Next.get()) runTabs = !c->RunData.empty();
    if (runTabs) R.IntegralRun = form->TabIndex + form->RunTabsFirstRun;
  }
  R.Link = Update ? TXYZLink::Update : newPlot ? TXYZLink::NewPlot : TXYZLink::Overlay;
  R.UpdatePlace = Update ? static_cast<size_t>(S.UpdatePlace) : 0;
  TScatteredPoints points;
  if (!NewXYZPlotLine(curves, T, R, points, at, replaced)) {
    // The extraction put the chain back itself.
    if (newPlot) DisposePlot(number);
    Plots.CurrentPlot = before;
    return out;
  }
  // A reference into the chain, valid until curves are inserted or erased; the isometric branch
  // therefore copies it first.
  TPlotCurveRec& made = curves[at];
  // Once the points are read the resolution and the layout are remembered,
  // also when the gridding is stopped.
  ContourOptions.Resolution = S.ResolutionPosition;
  ContourOptions.TableData = S.TableData ? 1 : 0;

  // Axis labels of a new plot.
  if (newPlot) {
    // Lines and bands get axis titles, a surface with a legend gets text lines naming its axes,
    // and a surface without a legend or from 2-D table data gets no labels.
    if (zc && !surface) {
      AxisTitles(*plot, made, ColumnLabel(kind, xc), ColumnLabel(kind, yc), Program.ScreenLineHeight);
    } else if (zc && S.Legend) {
      // Lines 15 pixels apart, or a line height of a larger font apart, so
      // that they do not run into each other.
      const int pitch = std::max(15, static_cast<int>(PlotFont().Size));
      int y = 25;
      const auto line = [&](const std::string& text) {
        AddLabel(*plot, text, 0, 10, y, StyleBold, 0);
        y += pitch;
      };
      line("x-axis: " + S.X.MinText + " < " + ColumnLabel(kind, xc) + " < " + S.X.MaxText);
      line("y-axis: " + S.Y.MinText + " < " + ColumnLabel(kind, yc) + " < " + S.Y.MaxText);
      line("z-axis: " + S.ZMinText + " < " + ColumnLabel(kind, *zc) + " < " + S.ZMaxText);
      // A colour line appears only when the colours come from a column of their own; otherwise it
      // would repeat the z line.
      if (colour && colour != zc) {
        const TContourRange c = DataRange(kind, {colour->Column});
        line("color: " + Auto(c.Min, 4) + " < " + ColumnLabel(kind, *colour) + " < " + Auto(c.Max, 4));
      }
    } else if (!zc && !surface) {
      AxisTitles(*plot, made, "Column", "Row", 5);
    }
  }

  // The grid.
  TContourRange colourRange;
  // The range covers every row of the table, even when fewer rows are gridded.
  if (surface) colourRange = colour ? DataRange(kind, {colour->Column}) : DataRange(kind, AllColumns(kind));
  TGridColumns zGrid, cGrid;
  if (!AllocateGridColumns(zGrid, N) || (surface && !AllocateGridColumns(cGrid, N))) {
    DisplayMessage(MessageText(msgOutOfMemory), 0, true);
    discard();
    return out;
  }
  TGridJob job;
  job.Points = &points;
  job.XMin = made.ScaleMin[AxisX];
  job.XMax = made.ScaleMax[AxisX];
  job.YMin = made.ScaleMin[AxisY];
  job.YMax = made.ScaleMax[AxisY];
  job.Resolution = N;
  // Gives 0 to 0.1, so position 3 is 0.06. It is added to squared distances in scale-normalised
  // coordinates: 0 leaves the plain distance, with a kink at each point, and larger values round
  // it off. The quadratic method does not use it.
  job.Shape = std::clamp(S.SmoothingPosition, 0, 5) / 50.0;
  job.ThreeD = surface;
  job.ColorMin = colourRange.Min;
  job.ColorMax = colourRange.Max;
  job.ZGrid = &zGrid;
  job.ColorGrid = surface ? &cGrid : nullptr;
  // The gridding marks this curve as being prepared and restores its kind on return, so the chain
  // must not be resized while it runs. The mark is gone before discard() changes the chain.
  job.FirstCurve = &curves.front();
  job.Progress = S.Progress;
  // The radial method overwrites the points with normalised coordinates, so they cannot be used as
  // data afterwards. Errors have been shown by the time it returns; a stop by the user shows
  // nothing.
  const TGridOutcome grid = S.Method == 0 ? GridByRadialBasis(job) : GridByLocalQuadratic(job);
  if (!grid.Ok()) {
    out.Aborted = grid.Aborted;
    discard();
    return out;
  }
  const auto z = [&](int i, int j) { return zGrid[static_cast<size_t>(i)][static_cast<size_t>(j)]; };
  const size_t nodes = static_cast<size_t>(N + 1) * static_cast<size_t>(N + 1);

  // The curves.
  if (surface) {
    // The first 20 entries of each array are a header, and the nodes follow. Both arrays hold N in
    // entry 0, from which the number of nodes can be derived.
    std::vector<Extended> x(nodes + 20, 0), y(nodes + 20, 0);
    x[0] = y[0] = N;
    x[1] = made.ScaleMin[AxisX];
    y[1] = made.ScaleMin[AxisY];
    x[2] = made.ScaleMax[AxisX];
    y[2] = made.ScaleMax[AxisY];
    x[3] = zMin;
    y[3] = zMax;
    x[4] = S.Legend ? 1 : 0;
    y[4] = zInterval;
    x[5] = 3;
    x[6] = 4;
    x[7] = 8;
    y[5] = y[6] = y[7] = 1;
    x[8] = y[8] = -1;
    x[9] = y[9] = 1;
    // The range the colour values were normalised over: the colour column's,
    // or the heights' own when the colours follow z.
    const bool ownColour = colour && colour != zc;
    x[10] = ownColour ? colourRange.Min : zMin;
    y[10] = ownColour ? colourRange.Max : zMax;
    for (int i = 0; i <= N; ++i)
      for (int j = 0; j <= N; ++j) {
        // Nodes are stored with j running fastest: for N = 50, node (1, 0) lies at 20 + 51 = 71.
        const size_t k = 20 + static_cast<size_t>(i) * static_cast<size_t>(N + 1) + static_cast<size_t>(j);
        // Heights become fractions of the chosen z range and may lie outside 0 to 1 where the
        // surface exceeds it. A colour column's grid was normalised before the gridding and is
        // taken as it is.
        x[k] = (z(i, j) - zMin) / (zMax - zMin);
        y[k] = ownColour ? cGrid[static_cast<size_t>(i)][static_cast<size_t>(j)] : x[k];
      }
    made.CurveNumber = 1;
    made.SetPoints(std::move(x), std::move(y));
    TView3DState view = NewSurfaceView();
    view.Legend = S.Legend ? 1 : 0;
    WriteView3D(view, std::span(settings.View3DOptions).subspan(1), std::span(settings.View3DValues).subspan(1));
    // The surface keeps its legend choice in its view settings, so the band legend is switched
    // off.
    settings.ColorBandLegend = 0;
  } else if (S.Type != TContourType::Isometric) {
    // For bands x holds a short header and then the heights, while y serves as a header alone.
    // With N at least 50 the array is far longer than the 16 entries of y in use.
    std::vector<Extended> x(nodes + 3, 0), y(nodes + 3, 0);
    x[0] = y[0] = N;
    x[1] = made.ScaleMin[AxisX];
    y[1] = made.ScaleMin[AxisY];
    x[2] = made.ScaleMax[AxisX];
    y[2] = made.ScaleMax[AxisY];
    y[3] = zMin;
    y[4] = zMax;
    y[5] = zInterval;
    y[6] = 1;
    // Entries 7 to 10 keep the sources of X, Y, Z and colour. Entry 9 is the one
    // ContourUpdateSettings compares with TableDataSource to recognise 2-D table data.
    for (size_t a = 1; a <= 4; ++a) y[6 + a] = source[a];
    // The sign tells the types apart: positive is a gradient, negative is bands.
    y[11] = S.Type == TContourType::Gradient ? 5 : -5;
    y[12] = 10;
    y[13] = 60;
    y[14] = 3;
    y[15] = 1;
    // The colour-scale settings belong to the Modify Plot dialog: an update
    // keeps those of the curve it replaces, the gradient sign excepted.
    if (replaced && replaced->YValues.size() >= 16) {
      const std::vector<Extended>& old = replaced->YValues;
      y[6] = old[6];
      for (size_t k = 11; k <= 15; ++k) y[k] = old[k];
      // The old size is kept and the sign set anew: -8 becomes 8 when bands turn into a gradient.
      // An old value of 0 has no sign to carry the type, so 5 is used.
      const Extended density = std::fabs(y[11]) > 0 ? std::fabs(y[11]) : 5;
      y[11] = S.Type == TContourType::Gradient ? density : -density;
    }
    // Heights go in as data values, not as fractions as for a surface, after 3 header entries: for
    // N = 50, node (1, 0) is at 54.
    for (int i = 0; i <= N; ++i)
      for (int j = 0; j <= N; ++j) x[3 + static_cast<size_t>(i) * static_cast<size_t>(N + 1) + static_cast<size_t>(j)] = z(i, j);
    made.SetPoints(std::move(x), std::move(y));
    settings.ColorBandLegend = S.Legend ? 1 : 0;
    if (newPlot && S.Legend) {
      // The band legend and its labels take the room right of the plot
      // where a new plot keeps its tool bar: the tool bar moves past them.
      TPlotSettingsRec& ps = plot->Settings;
      ps.ToolBarLeft = Clamp16(ps.PlotRect.Right + 110);
      ps.WindowWidth = std::max<int16_t>(ps.WindowWidth, Clamp16(ps.ToolBarLeft + 75));
    }
  } else {
    // A copy, since the template curve is erased below while each line still takes its scales and
    // look from it.
    const TPlotCurveRec base = made;
    std::vector<TPlotCurveRec> lines;
    // Level k is the minimum plus k intervals: added up, the levels would
    // gather rounding errors (a level of 0 labelled 8E-20, the last level
    // lost just above the maximum).
    const Extended span = zMax - zMin;
    for (int k = 0;; ++k) {
      Extended level = zMin + k * zInterval;
      // A level that lands a rounding error above the maximum still counts as the last one and is
      // set to the maximum; one further above ends the loop.
      if (level > zMax && (level - zMax) > span * 1E-12L) break;
      level = std::min(level, zMax);
      TContourSegments s = TraceContourLevel(zGrid, N, base.ScaleMin[AxisX], base.ScaleMax[AxisX],
                                             base.ScaleMin[AxisY], base.ScaleMax[AxisY], level);
      // A single segment has 2 points, so a level needs at least two segments to become a curve.
      if (s.X.size() > 2) {
        TPlotCurveRec line = base;
        // Numbered by the lines kept and not by level, so that levels without a line leave no gap.
        line.CurveNumber = static_cast<int16_t>(base.CurveNumber + static_cast<int>(lines.size()));
        line.SetPoints(std::move(s.X), std::move(s.Y));
        // The label needs the line's points, so it is placed before the line is moved into the
        // list.
        if (S.Legend) LabelContourLine(*plot, line, level);
        lines.push_back(std::move(line));
      }
    }
    if (lines.empty()) {
      // Nothing to draw: the plot goes without a word.
      discard();
      out.NothingDrawn = true;
      return out;
    }
    // The lines take the place of the template curve, in order of rising level. From here on made
    // no longer refers to a curve.
    curves.erase(curves.begin() + static_cast<std::ptrdiff_t>(at));
    curves.insert(curves.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(lines.begin()),
                  std::make_move_iterator(lines.end()));
  }

  // The tab and what the set-up remembers.
  plotName = Cut(S.Title, 80);
  // An overlay and an update also take over the title and description given in the set-up.
  settings.Description = Cut(S.Description, 255);
  settings.PrintDescription = S.PrintDescription ? 1 : 0;
  Workspace.DocumentSaved = false;
  ContourOptions.ThreeD = surface ? 1 : 0;
  ContourOptions.ColorBands = S.Type == TContourType::ColorBands || S.Type == TContourType::Gradient ? 1 : 0;
  // Remembered once the plot is complete, so a refused or stopped attempt leaves the earlier
  // column choice as the default.
  ContourOptions.LastTableKind = kind;
  ContourOptions.LastXIndex = S.XIndex;
  ContourOptions.LastYIndex = S.YIndex;
  ContourOptions.LastZIndex = S.ZIndex;
  ContourOptions.Method = S.Method;
  out.Made = true;
  out.PlotNumber = number;
  return out;
}

}  // namespace

TContourOutcome MakeContourPlot(TContourSettings S) {
  S.UpdatePlace = -1;
  return BuildContourPlot(std::move(S), nullptr);
}

// Changes the working copy's settings and name; on failure the curve that was replaced is put back
// there.
TContourOutcome UpdateContourPlot(TContourSettings S, TPlotWorkingCopy& Plot) {
  return BuildContourPlot(std::move(S), &Plot);
}

// Rebuilds the set-up of an existing band curve from the record and the header entries
// BuildContourPlot wrote. It may switch the table window to another tab.
TContourSettings ContourUpdateSettings(const TPlotWorkingCopy& Plot, int Place, bool Legend) {
  const TCurveChain& chain = Plot.Settings.Curves;
  const TPlotCurveRec* c =
      Place >= 0 && static_cast<size_t>(Place) < chain.size() ? &chain[static_cast<size_t>(Place)] : nullptr;
  // A place outside the chain or an unknown table kind falls back to the parametric table; without
  // a curve the defaults for it are returned further down.
  const int kind = c && c->TableKind >= 1 && c->TableKind <= 4 ? c->TableKind : tkParametric;
  // The tab the curve came from becomes the table's current one, so that
  // the columns and rows below are that table's.
  TTableForm* form = Tables.TableForms[static_cast<size_t>(kind)].get();
  if (c && form && (kind == tkParametric || kind == tkLookup)) {
    const int tab = c->TabNumber - 1;
    const int tabs = static_cast<int>(Tables.TableLists[static_cast<size_t>(kind)].size());
    if (tab >= 0 && tab < tabs && tab != form->TabIndex) {
      form->RegisterEdit();
      form->TabIndex = tab;
      form->TabControl1Change();
    }
  }
  TContourSettings S = ContourDefaults(kind);
  S.UpdatePlace = Place;
  S.Legend = Legend;
  S.Title = Plot.PlotName;
  S.Description = Plot.Settings.Description;
  S.PrintDescription = Plot.Settings.PrintDescription != 0;
  if (!c) return S;
  // Entries past the end read as 0, so a curve with a short header gives zeros instead of reading
  // outside the array; its type then comes out as colour bands.
  const auto y = [c](size_t k) -> Extended { return k < c->YValues.size() ? c->YValues[k] : 0; };
  S.TableData = y(9) == TableDataSource;
  S.Type = y(11) > 0 ? TContourType::Gradient : TContourType::ColorBands;
  S.SmoothingPosition = std::clamp<int>(c->SmoothAllowed, 0, 5);
  const int offset = kind == tkArrays ? 1 - Tables.ArraysFirstRow : 0;
  // Internal rows become displayed ones again: 1 to 10 with offset 1 shows as 0 to 9. A curve
  // without a proper row range keeps the default rows.
  if (c->LastRow > c->FirstRow) {
    S.FirstRow = c->FirstRow - offset;
    S.LastRow = c->LastRow - offset;
  }
  // Columns by name, as the user sees them; a name no longer in the table
  // leaves its list without a choice.
  if (!S.TableData) {
    const std::vector<TSetupColumn> cols = SetupColumns(kind);
    const auto find = [&cols](const std::string& name) {
      for (size_t i = 0; i < cols.size(); ++i)
        if (SameText1252(cols[i].Name, name)) return static_cast<int>(i);
      // -1 fails the column check in BuildContourPlot, so the update is refused until a column is
      // chosen.
      return -1;
    };
    S.XIndex = find(c->AxisName[AxisX]);
    S.YIndex = find(c->AxisName[AxisY]);
    S.ZIndex = find(c->ZName);
  }
  // The ranges of the curve, shown as they stand.
  const auto text = [](Extended v) { return Auto(v, 3); };
  for (int axis : {AxisX, AxisY}) {
    const size_t i = static_cast<size_t>(axis);
    TContourAxis& a = axis == AxisX ? S.X : S.Y;
    a.MinText = text(c->ScaleMin[i]);
    a.MaxText = text(c->ScaleMax[i]);
    // A curve without a stored interval shows a fifth of its range, which matches the 5 divisions
    // BuildContourPlot falls back to.
    a.IntervalText = c->ScaleInterval[i] > 0 ? text(c->ScaleInterval[i]) : text((c->ScaleMax[i] - c->ScaleMin[i]) / 5);
    a.Log = c->LogScale[i] == 1;
    a.Format = c->LabelFormat[i];
    a.Digits = c->LabelDigits[i];
    a.Grid = c->GridLines[i] != 0;
  }
  S.ZMinText = text(y(3));
  S.ZMaxText = text(y(4));
  S.ZIntervalText = text(y(5));
  return S;
}

}  // namespace kov
