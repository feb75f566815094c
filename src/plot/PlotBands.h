// X-Y-Z plots drawn in the plane: the colour bands between equally spaced
// levels of a gridded height (cut exactly on the two triangles of each grid
// cell), the legend bar of the bands, the gradient arrows and the colours of
// both. Everything here is geometry in data values or pixels; the painting is
// in ui/PlotXYZDraw.
//
// The grid curve (kind 5) keeps its grid in its two value arrays, counted
// here from 0:
//   X[0] nx, X[1], X[2] first and last grid column, X[3 + (nx+1) i + j] the
//   height of node (i, j);
//   Y[0] ny, Y[1], Y[2] first and last grid row, Y[3], Y[4] lowest and
//   highest level, Y[5] level step, Y[6] > 0.1 full spectrum, Y[11] arrow
//   density, Y[13] arrow length, Y[14] arrow head size, Y[15] > 0 bands drawn
//   as well under arrows.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "core/DrawingCodes.h"
#include "core/Globals.h"

namespace kov {

// A grid too large to have been made by the X-Y-Z set-up, or a level count
// beyond this, is not drawn band by band: a zero or tiny step would otherwise
// make millions of levels.
constexpr int MaxBandLevels = 1000;

struct TPointD {
  Extended X = 0;
  Extended Y = 0;
};

struct TBandGrid {
  int Nx = 0;
  int Ny = 0;
  Extended XFirst = 0, XLast = 0;
  Extended YFirst = 0, YLast = 0;
  Extended ZLow = 0, ZHigh = 0;
  Extended Step = 0;  // always positive once read
  int Levels = 0;     // n: bands run 0 (below ZLow) .. n + 1 (above ZHigh)
  bool FullSpectrum = false;
  int ArrowDensity = 0;    // every d-th cell gets an arrow; below 1 none
  int ArrowLength = 5;     // at least 5
  int ArrowHeadSize = 2;   // at least 2
  bool BandsUnderArrows = false;
  std::vector<Extended> Z;  // (nx + 1) x (ny + 1) heights, node (i, j) at i (ny + 1) + j

  Extended NodeX(int i) const { return XFirst + Extended(i) / Nx * (XLast - XFirst); }
  Extended NodeY(int j) const { return YFirst + Extended(j) / Ny * (YLast - YFirst); }
  Extended NodeZ(int i, int j) const { return Z[static_cast<size_t>(i) * (Ny + 1) + j]; }
  bool ArrowsOn() const { return ArrowDensity >= 1; }
};

// Level count n = |Trunc((zhi - zlo) / step)|; 0 for a zero step or a count
// that cannot be computed, at most MaxBandLevels.
int BandLevelCount(Extended zLow, Extended zHigh, Extended step);

// Reads the grid of a kind-5 curve. False when the arrays are too short for
// the grid they announce or the grid has no cell; the curve then draws
// nothing.
bool ReadBandGrid(std::span<const Extended> x, std::span<const Extended> y, TBandGrid& grid);

// ---- Colours (0x00RRGGBB)
// Level 0..255: blue to red, or with the full spectrum red at 255 through
// yellow and green to blue at 0.
uint32_t ColorOfLevel(int level, bool fullSpectrum);
// The colour of band k of n levels; Greys for black-and-white output (band 0
// black, higher bands lighter greys).
uint32_t BandColor(int band, int levels, bool fullSpectrum, bool greys);

// ---- Bands
struct TBandPolygon {
  int Band = 0;
  std::vector<TPointD> Points;  // data coordinates
};
// The band polygons of the whole grid in drawing order (later ones cover
// earlier ones where they overlap).
std::vector<TBandPolygon> ComputeColorBands(const TBandGrid& grid);

// ---- Band legend, right of the plot frame
struct TBandLegendBand {
  int Band = 0;
  int Top = 0;
  int Height = 0;
};
struct TBandLegendLabel {
  int Boundary = 0;  // i = n + 1 .. 1
  int X = 0;         // left end, vertically centred on Y
  int Y = 0;
  Extended Value = 0;
};
struct TBandLegendLayout {
  int X0 = 0, X1 = 0;                   // the bar's left and right
  std::vector<TBandLegendBand> Bands;   // band n + 1 down to 0
  std::vector<TBandLegendLabel> Labels; // the labels written, n + 1 down to 1
  TIntPoint Extent;                     // the lower right point the legend reaches
};
TBandLegendLayout BandLegendLayout(const TBandGrid& grid, int frameTop, int frameBottom,
                                   int frameRight, Extended drawScale);

// ---- Gradient arrows
// Maps data values to window pixels (the axes' ScaleToPixel of the plot).
using TDataToPixel = std::function<TIntPoint(Extended x, Extended y)>;

struct TGradientArrow {
  TIntPoint Centre;
  int A = 0;  // the arrow runs from Centre + (A, D) to its head at Centre - (A, D)
  int D = 0;
  bool Circle() const { return A == 0 && D == 0; }
};
// The gradient (a, b) of the plane z = a x + b y + c through three points;
// (0, 0) when the points do not span the plane's x-y projection.
void PlaneGradient(const Extended x[3], const Extended y[3], const Extended z[3], Extended& a,
                   Extended& b);
std::vector<TGradientArrow> ComputeGradientArrows(const TBandGrid& grid, const TDataToPixel& toPixel,
                                                  Extended drawScale);

// A linear map of the data box onto a pixel rectangle (Y upwards), for
// drawings without axes of their own and for tests.
TDataToPixel LinearDataToPixel(int left, int top, int right, int bottom, Extended xMin, Extended xMax,
                               Extended yMin, Extended yMax);

}  // namespace kov
