// What the plot's style codes mean as geometry, without a canvas: the pen of
// each line style code, the dash patterns that patterned lines are stroked
// with (a pattern carries on from one segment of a poly-line to the next),
// and the outline of every plot symbol kind. The painters in ui/ turn these
// into pens, brushes and shapes on any paint device.
#pragma once

#include <vector>

#include "core/DrawingCodes.h"
#include "core/Globals.h"

namespace kov {

// ---- Line style codes 0..16 (curves, legends, the frame, grid lines)

// The pattern a pen carries; Unchanged: the code leaves the pen's pattern as
// it was (0 "no line", 9..14 not offered).
enum class TPenPattern : unsigned char { Unchanged, Solid, Dot, Dash, DashDot };

struct TPlotPenLook {
  TPenPattern Pattern = TPenPattern::Unchanged;
  int Width = 1;            // 0 draws one pixel wide
  bool WhiteBrush = false;  // the background between dashes turns white
};

// The pen of a line style code at DrawScale. ColouredGrid: "Print in color"
// is on and the pen colour is not black (the thin solid grid line, code 15,
// is then drawn a little wider).
TPlotPenLook PlotLineStyle(int style, Extended drawScale, bool colouredGrid = false);

// Codes drawn stroke by stroke through DottedLineStrokes (2 and 4 to 8), and
// the solid ones drawn as plain lines (1, 3, 15, 16).
bool IsPatternedLineStyle(int style);
bool IsSolidLineStyle(int style);

// Dash and gap lengths of a pattern at DrawScale S: dot 5S/3S, dash 12S/4S,
// dash-dot alternately 12S and 4S with gaps of 4S (each rounded).
struct TDashPattern {
  int LongDash = 0;
  int ShortDash = 0;  // the dash-dot's short dash; = LongDash otherwise
  int Gap = 0;
  bool Alternating = false;
};
TDashPattern DashPatternOf(TPenPattern pattern, Extended drawScale);

// The pattern state a poly-line passes from one segment to the next: start
// every poly-line with a fresh one.
struct TDashState {
  Extended Remain = 0;        // what is left of the dash or gap at the end of the last segment
  bool InDash = false;        // the last segment ended inside a dash
  bool DashDotPhase = false;  // dash-dot: the next dash is the long one
};

struct TIntSegment {
  TIntPoint From;
  TIntPoint To;
  bool operator==(const TIntSegment&) const = default;
};

// The dashes of the segment From-To in Pattern (Unchanged and Solid stroke as
// dashes too), appended to Strokes, carrying State on. A zero-length segment
// adds nothing and leaves State alone.
void DottedLineStrokes(TIntPoint from, TIntPoint to, TPenPattern pattern, Extended drawScale,
                       TDashState& state, std::vector<TIntSegment>& strokes);

// Direction (radians, atan2 of dy and dx) and length of a pixel segment.
Extended SegmentAngle(TIntPoint from, TIntPoint to);
Extended SegmentLength(TIntPoint from, TIntPoint to);

// ---- Plot symbols: kinds 0..21 and 99

enum class TSymbolForm : unsigned char { None, Ellipse, Polygon, Cross, Bar };

struct TPlotSymbolShape {
  TSymbolForm Form = TSymbolForm::None;
  // Ellipse: the bounding box's two corners; Polygon and Bar: the closed
  // outline; Cross: two lines, (0,1) and (2,3).
  std::vector<TIntPoint> Points;
  bool Filled = false;              // brush in the colour (else white, or the bar's pattern)
  std::vector<TIntPoint> HaloPoints;  // the white halo drawn first (same form), empty without
  int ColorIndex = 0;               // palette colour after the black-and-white rule
  int BarPattern = 0;               // bars: the kind 16..21 that names the brush pattern
};

// Kinds above 21 other than 99 count as kind - 21 (again until at most 21).
int NormalPlotSymbolKind(int kind);

// The symbol of Kind centred at (X, Y) at DrawScale. BlackAndWhite turns the
// colour black (the marker dot, 99, stays red). Bars (16..21): with
// BarCount > 0 a bar of half-width Size/18 x bounds width / (2 x BarCount)
// from Y down (or up) to BaseY held inside Bounds; otherwise the bar fills
// Bounds (a legend's sample box).
TPlotSymbolShape PlotSymbolShape(int x, int y, int kind, int colorIndex, int size, Extended drawScale,
                                 bool blackAndWhite, int barCount, const TIntRect& bounds, int baseY);

}  // namespace kov
