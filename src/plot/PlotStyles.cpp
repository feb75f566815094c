/*
 * Turns the plot's numeric codes into whole-pixel geometry: pens for line styles, dashes for
 * patterned lines and outlines for symbols. Dash lengths come from DashPatternOf and positions
 * from Along, and whatever is left at the end of a segment travels in the caller's TDashState. The
 * segments of a poly-line must therefore be passed in drawing order with the same state. A
 * symbol's kind is reduced to the known range before its points are worked out.
 */
#include "plot/PlotStyles.h"

#include <algorithm>
#include <cmath>

#include "core/Rounding.h"

namespace kov {

namespace {
int Truncated(Extended x) { return static_cast<int>(std::trunc(x)); }

// The direction of a segment, its cosine and sine worked out once.
struct TDirection {
  Extended Cos, Sin;
};

// The point T along Direction from Start.
TIntPoint Along(TIntPoint start, const TDirection& d, Extended t) {
  return {start.X + RoundHalfEvenToInt(t * d.Cos), start.Y + RoundHalfEvenToInt(t * d.Sin)};
}
}  // namespace

TPlotPenLook PlotLineStyle(int style, Extended drawScale, bool colouredGrid) {
  // The scale is cut to a whole number, less one, and held at 1 or more: scale 1 gives 1 here and
  // 2 for thick, scale 3.7 gives 2 and 6.
  const int base = std::max(1, Truncated(drawScale) - 1);
  const int thick = std::max(2, Truncated(2 * drawScale) - 1);
  TPlotPenLook pen;
  pen.Width = base;
  switch (style) {
    case 1: pen.Pattern = TPenPattern::Solid; break;
    case 2: pen = {TPenPattern::Dot, 1, true}; break;
    case 3: pen = {TPenPattern::Solid, thick, false}; break;
    case 4: pen = {TPenPattern::Dash, 1, true}; break;
    case 5: pen = {TPenPattern::Dot, thick, true}; break;
    case 6: pen = {TPenPattern::Dash, thick, true}; break;
    case 7: pen = {TPenPattern::DashDot, 1, true}; break;
    case 8: pen = {TPenPattern::DashDot, thick, true}; break;
    case 15:
      pen.Pattern = TPenPattern::Solid;
      // There is no lower limit here: at scale 1 both divisions cut to 0, the width that draws one
      // pixel; at scale 4 the coloured line is 2 wide and the other 1.
      pen.Width = colouredGrid ? Truncated(drawScale / 1.5L) : Truncated(drawScale / 3);
      break;
    case 16: pen = {TPenPattern::Dot, Truncated(drawScale / 1.5L), true}; break;
    default: break;  // 0 and 9..14: the pattern stays, the base width
  }
  return pen;
}

bool IsPatternedLineStyle(int style) { return style == 2 || (style >= 4 && style <= 8); }
bool IsSolidLineStyle(int style) { return style == 1 || style == 3 || style == 15 || style == 16; }

TDashPattern DashPatternOf(TPenPattern pattern, Extended drawScale) {
  const Extended s = drawScale;
  switch (pattern) {
    case TPenPattern::Dot: return {RoundHalfEvenToInt(5 * s), RoundHalfEvenToInt(5 * s), RoundHalfEvenToInt(3 * s), false};
    case TPenPattern::DashDot: return {RoundHalfEvenToInt(12 * s), RoundHalfEvenToInt(4 * s), RoundHalfEvenToInt(4 * s), true};
    default: return {RoundHalfEvenToInt(12 * s), RoundHalfEvenToInt(12 * s), RoundHalfEvenToInt(4 * s), false};
  }
}

Extended SegmentAngle(TIntPoint from, TIntPoint to) {
  return std::atan2(static_cast<Extended>(to.Y - from.Y), static_cast<Extended>(to.X - from.X));
}

Extended SegmentLength(TIntPoint from, TIntPoint to) {
  return std::hypot(static_cast<Extended>(to.X - from.X), static_cast<Extended>(to.Y - from.Y));
}

void DottedLineStrokes(TIntPoint from, TIntPoint to, TPenPattern pattern, Extended drawScale,
                       TDashState& state, std::vector<TIntSegment>& strokes) {
  // Worked case with dots at scale 1 (dash 5, gap 3), a fresh state and a segment 20 long: strokes
  // 0 to 5, 8 to 13 and 16 to 20. The last dash lacks 1, so State leaves with Remain 1 and InDash
  // true, and the next segment opens with a stroke of length 1 and then the gap.
  Extended length = SegmentLength(from, to);
  if (length <= 0) return;
  const Extended theta = SegmentAngle(from, to);
  const TDirection dir{std::cos(theta), std::sin(theta)};
  const TDashPattern p = DashPatternOf(pattern, drawScale);
  const Extended gap = p.Gap;
  TIntPoint start = from;

  // Carry-over: the last segment ended inside a dash or a gap.
  if (state.Remain > 1E-6L) {
    TIntPoint next = Along(start, dir, state.Remain);
    if (state.InDash) {
      if (state.Remain > length) {
        strokes.push_back({start, to});
        state.Remain -= length;
        return;
      }
      strokes.push_back({start, next});
      start = next;
      // Start has just been rounded to a pixel, so the length is measured again from there rather
      // than reduced by Remain.
      length = SegmentLength(start, to);
      next = Along(start, dir, gap);
      if (length < gap) {
        state.Remain = gap - length;
        state.InDash = false;
        return;
      }
    } else if (state.Remain > length) {
      state.Remain -= length;
      return;
    }
    start = next;
    length = SegmentLength(start, to);
  }

  state.Remain = 0;
  state.InDash = false;
  Extended travelled = 0;
  while (true) {
    Extended dash = p.LongDash;
    if (p.Alternating) {
      // The phase flips when a dash begins, not when it ends, so a dash split between segments
      // counts once. A fresh state makes the first dash the short one.
      dash = state.DashDotPhase ? p.LongDash : p.ShortDash;
      state.DashDotPhase = !state.DashDotPhase;
    }
    // Measured from Start with the summed distance, so pixel rounding doesn't add up from dash to
    // dash.
    const TIntPoint dashStart = Along(start, dir, travelled);
    if (dash > length - travelled) {
      strokes.push_back({dashStart, to});
      state.Remain = travelled + dash - length;
      state.InDash = true;
      return;
    }
    travelled += dash;
    strokes.push_back({dashStart, Along(start, dir, travelled)});
    if (gap > length - travelled) {
      state.Remain = travelled + gap - length;
      state.InDash = false;
      return;
    }
    travelled += gap;
  }
}

int NormalPlotSymbolKind(int kind) {
  // Without this exit the marker dot would be reduced to 15, the cross (99, 78, 57, 36, 15). Zero
  // and negative kinds pass through unchanged.
  if (kind == 99) return kind;
  while (kind > 21) kind -= 21;
  return kind;
}

namespace {
// The closed outline of the shapes 1 to 7 (8 to 14 share them) at half-size H.
std::vector<TIntPoint> SymbolOutline(int shape, int x, int y, int h) {
  switch (shape) {
    case 1: return {{x - h, y + 1 - h}, {x + h, y + 1 + h}};
    case 2: return {{x - h, y - h}, {x + h, y - h}, {x + h, y + h}, {x - h, y + h}};
    case 3: return {{x, y - h}, {x - h, y + h}, {x + h, y + h}};
    // The order of the corners makes the bow tie: the upright sides at x + h and x - h are joined
    // by crossing diagonals. Shape 6 joins two level sides the same way.
    case 4: return {{x - h, y + h}, {x + h, y - h}, {x + h, y + h}, {x - h, y - h}};
    case 5: return {{x, y + h}, {x - h, y - h}, {x + h, y - h}};
    case 6: return {{x - h, y - h}, {x + h, y + h}, {x - h, y + h}, {x + h, y - h}};
    case 7: return {{x, y + h}, {x - h, y}, {x, y - h}, {x + h, y}};
    default: return {};
  }
}
}  // namespace

TPlotSymbolShape PlotSymbolShape(int x, int y, int kind, int colorIndex, int size, Extended drawScale,
                                 bool blackAndWhite, int barCount, const TIntRect& bounds, int baseY) {
  TPlotSymbolShape shape;
  kind = NormalPlotSymbolKind(kind);
  // Size is halved as an integer before scaling: size 7 at scale 2 gives 3 * 2 = 6, not 7.
  const int h = RoundHalfEvenToInt((size / 2) * drawScale);
  shape.ColorIndex = blackAndWhite ? 0 : colorIndex;
  if (kind == 99) {
    // The marker dot: a fixed radius and colour whatever the curve's.
    shape.Form = TSymbolForm::Ellipse;
    shape.Points = {{x - 4, y + 1 - 4}, {x + 4, y + 1 + 4}};
    shape.Filled = true;
    shape.ColorIndex = 2;
    return shape;
  }
  if (kind >= 1 && kind <= 14) {
    const int form = kind > 7 ? kind - 7 : kind;
    shape.Form = form == 1 ? TSymbolForm::Ellipse : TSymbolForm::Polygon;
    shape.Points = SymbolOutline(form, x, y, h);
    shape.Filled = kind >= 8;
    // The bow tie and the hourglass cross themselves: a halo would fill
    // their empty halves.
    if (shape.Filled && kind != 11 && kind != 13)
      shape.HaloPoints = SymbolOutline(form, x, y, h + RoundHalfEvenToInt(drawScale));
    return shape;
  }
  if (kind == 15) {
    shape.Form = TSymbolForm::Cross;
    shape.Points = {{x - h, y - h}, {x + h + 1, y + h + 1}, {x + h, y - h}, {x - h - 1, y + h + 1}};
    return shape;
  }
  if (kind >= 16 && kind <= 21) {
    shape.Form = TSymbolForm::Bar;
    shape.BarPattern = kind;
    shape.Filled = true;
    if (barCount > 0) {
      // At size 18 the bars together take the whole width: 400 pixels and 10 bars give a
      // half-width of 20.
      const int w = RoundHalfEvenToInt(static_cast<Extended>(size) / 18 * (bounds.Right - bounds.Left) / (2.0L * barCount));
      // std::clamp needs its lower bound first; the min and max keep that order even when Top is
      // greater than Bottom.
      const int b = std::clamp(baseY, std::min(bounds.Top, bounds.Bottom), std::max(bounds.Top, bounds.Bottom));
      shape.Points = {{x - w, y}, {x + w, y}, {x + w, b}, {x - w, b}};
    } else {
      shape.Points = {{bounds.Left, bounds.Top + 1},
                      {bounds.Right, bounds.Top + 1},
                      {bounds.Right, bounds.Bottom - 1},
                      {bounds.Left, bounds.Bottom - 1}};
    }
    return shape;
  }
  return shape;  // 0 and anything below: nothing
}

}  // namespace kov
