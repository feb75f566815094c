/*
 * Turns a gridded height into shapes ready to paint: coloured band polygons, a legend bar and
 * gradient arrows. ReadBandGrid must succeed first, as the other steps take levels, sizes and node
 * heights from the TBandGrid it fills. ComputeColorBands splits each cell into two triangles and
 * SliceTriangle cuts these at the levels, in data coordinates. ComputeGradientArrows fits a plane
 * to one triangle per chosen cell and works in pixels through the mapping it is given. Nothing is
 * kept between calls.
 */
#include "plot/PlotBands.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/Rounding.h"

namespace kov {

namespace {

// Rounds half to even and keeps the result within an int. What is not finite as a double gives
// 32600, so 1e400 ends there too, while 1e300 is cut to 2000000000.
int RoundInt(Extended v) {
  if (!std::isfinite(static_cast<double>(v))) return 32600;
  if (v > 2.0e9L) return 2000000000;
  if (v < -2.0e9L) return -2000000000;
  return RoundHalfEvenToInt<double>(v);
}

Extended ElementOr(std::span<const Extended> a, size_t k, Extended fallback) {
  return k < a.size() ? a[k] : fallback;
}

// Grids beyond this many nodes per side were not made by the set-up; their
// arrays would not fit in a curve either.
constexpr int MaxGridCells = 20000;

struct TVertex {
  Extended X, Y, Z;
};

TPointD At(const TVertex& v) { return {v.X, v.Y}; }

// The point on edge P-Q where the height reaches L, and its fraction.
TPointD EdgeLevelPoint(const TVertex& p, const TVertex& q, Extended level, Extended& t) {
  // A level edge would divide by zero, so the fraction jumps from 0 to 1 once the level passes its
  // height. On a sloping edge, levels outside it stick to the nearer end: heights 2 to 6 and level
  // 3 give 0.25.
  if (p.Z == q.Z)
    t = level <= q.Z ? 0 : 1;
  else
    t = std::clamp<Extended>((level - p.Z) / (q.Z - p.Z), 0, 1);
  return {p.X + t * (q.X - p.X), p.Y + t * (q.Y - p.Y)};
}

// Exact comparison is enough here: a fraction of 0 returns the start vertex unchanged, so two
// edges leaving the same vertex give equal points.
bool SamePoint(const TPointD& a, const TPointD& b) { return a.X == b.X && a.Y == b.Y; }

// Cuts a triangle into one polygon per band by moving a level line up from the lowest vertex A to
// the highest, C. One end of the line runs along A-C, the other along A-B and then B-C. With ZLow
// 0, ZHigh 3, step 1 and heights 0.5, 1.5 and 2.5, band 1 is a triangle at A, band 2 a five-sided
// piece through B, and band 3 a triangle at C.
void SliceTriangle(std::array<TVertex, 3> v, const TBandGrid& g, std::vector<TBandPolygon>& out) {
  // Sort by height; ties keep their order.
  std::stable_sort(v.begin(), v.end(), [](const TVertex& l, const TVertex& r) { return l.Z < r.Z; });
  const TVertex& a = v[0];
  const TVertex& b = v[1];
  const TVertex& c = v[2];
  const int n = g.Levels;
  auto whole = [&](int band) { out.push_back({band, {At(a), At(b), At(c)}}); };
  if (c.Z <= g.ZLow) {
    whole(0);
    return;
  }
  if (g.ZHigh <= a.Z) {
    whole(a.Z == g.ZHigh ? n : n + 1);
    return;
  }
  // Starting no higher than A puts the first A-C point on A itself, so the lowest slice begins at
  // the vertex.
  Extended start = std::min(a.Z, g.ZLow);
  Extended prevT = 0, t = 0;
  TPointD prevAC = EdgeLevelPoint(a, c, start, prevT);
  bool prevOnAB = start < b.Z;
  TPointD prevSecond = prevOnAB ? EdgeLevelPoint(a, b, start, t) : EdgeLevelPoint(b, c, start, t);
  // The whole triangle is laid down first in the top band and the slices that follow cover its
  // lower part. It must therefore stay ahead of them in the output.
  if (c.Z > g.ZHigh) whole(n + 1);
  for (int k = 0; k <= n + 1 && prevT < 1; ++k) {
    Extended level = g.ZLow + k * g.Step;
    Extended newT = 0;
    TPointD newAC = EdgeLevelPoint(a, c, level, newT);
    bool newOnAB = level < b.Z;
    TPointD newSecond = newT < 1 ? (newOnAB ? EdgeLevelPoint(a, b, level, t) : EdgeLevelPoint(b, c, level, t))
                                 : At(c);
    // A level at or below A cuts off no area; it only moves the line on for the next slice.
    if (newT > 0) {
      TBandPolygon slice{std::min(k, n + 1), {prevAC}};
      // The previous second point starts the slice's other side. It is
      // only left out where it coincides with the A-C point: at a flat
      // bottom edge (A and B level) it is vertex B, and dropping it would
      // leave a corner of the triangle unpainted.
      if (!SamePoint(prevSecond, prevAC)) slice.Points.push_back(prevSecond);
      if (newT < 1) {
        // When the line passes B between two levels, B is a corner of the slice and has to come
        // before the new point on B-C to keep the outline in order.
        if (prevOnAB && !newOnAB) slice.Points.push_back(At(b));
        slice.Points.push_back(newSecond);
      } else if (prevOnAB) {
        slice.Points.push_back(At(b));
      }
      slice.Points.push_back(newAC);
      out.push_back(std::move(slice));
    }
    prevT = newT;
    prevAC = newAC;
    prevSecond = newSecond;
    prevOnAB = newOnAB;
  }
}

// Both triangles share the diagonal from node (i, j) to (i + 1, j + 1), so together they fill the
// cell without a gap. The indices must stay below Nx and Ny.
std::array<TVertex, 3> CellTriangle(const TBandGrid& g, int i, int j, bool first) {
  auto node = [&](int ii, int jj) { return TVertex{g.NodeX(ii), g.NodeY(jj), g.NodeZ(ii, jj)}; };
  if (first) return {node(i, j), node(i + 1, j + 1), node(i + 1, j)};
  return {node(i, j), node(i + 1, j + 1), node(i, j + 1)};
}

}  // namespace

int BandLevelCount(Extended zLow, Extended zHigh, Extended step) {
  if (step == 0) return 0;
  // Limits and steps typed as decimals are not exact in binary: a quotient
  // a few rounding errors below a whole number counts as that number.
  const Extended ratio = std::fabs((zHigh - zLow) / step);
  // For example, 0.3 / 0.1 can come out just under 3; the factor lifts it over, and truncation
  // then gives 3 levels instead of 2.
  Extended q = std::trunc(ratio * (1 + 1e-9L));
  if (!std::isfinite(static_cast<double>(q))) return 0;
  return q > MaxBandLevels ? MaxBandLevels : static_cast<int>(q);
}

bool ReadBandGrid(std::span<const Extended> x, std::span<const Extended> y, TBandGrid& g) {
  g = TBandGrid();
  if (x.size() < 4 || y.size() < 6) return false;
  Extended nx = RoundHalfEven(static_cast<double>(x[0]));
  Extended ny = RoundHalfEven(static_cast<double>(y[0]));
  // Written as a negated test so that a count that is not a number fails as well.
  if (!(nx >= 1 && ny >= 1 && nx <= MaxGridCells && ny <= MaxGridCells)) return false;
  g.Nx = static_cast<int>(nx);
  g.Ny = static_cast<int>(ny);
  // One more than the index of the last node (Nx, Ny): a 2 by 2 grid needs 12 values, the last at
  // index 11. The counts are already set if this check fails, so g must not be used after a false
  // result.
  size_t needed = 3 + static_cast<size_t>(g.Nx + 1) * g.Nx + g.Ny + 1;
  if (x.size() < needed) return false;
  g.XFirst = x[1];
  g.XLast = x[2];
  g.YFirst = y[1];
  g.YLast = y[2];
  g.ZLow = y[3];
  g.ZHigh = y[4];
  // A step of the wrong sign counts by its size, as the level count does.
  g.Step = std::fabs(y[5]);
  g.Levels = BandLevelCount(g.ZLow, g.ZHigh, g.Step);
  g.FullSpectrum = ElementOr(y, 6, 0) > 0.1L;
  Extended density = ElementOr(y, 11, 0);
  // The upper bound keeps the conversion to int in range; a density outside the bounds switches
  // the arrows off.
  g.ArrowDensity = density >= 1 && density < 1e6L ? static_cast<int>(RoundHalfEven(static_cast<double>(density))) : 0;
  g.ArrowLength = std::max(5, RoundInt(ElementOr(y, 13, 5)));
  g.ArrowHeadSize = std::max(2, RoundInt(ElementOr(y, 14, 2)));
  g.BandsUnderArrows = ElementOr(y, 15, 0) > 0;
  g.Z.resize(static_cast<size_t>(g.Nx + 1) * (g.Ny + 1));
  for (int i = 0; i <= g.Nx; ++i)
    for (int j = 0; j <= g.Ny; ++j)
      g.Z[static_cast<size_t>(i) * (g.Ny + 1) + j] = x[3 + static_cast<size_t>(g.Nx + 1) * i + j];
  return true;
}

uint32_t ColorOfLevel(int a, bool fullSpectrum) {
  a = std::clamp(a, 0, 255);
  if (!fullSpectrum) return MakeRGB(a, 0, 255 - a);
  // Three ramps of 85 steps each: level 255 is red, 170 yellow, 85 green and 0 blue.
  int b = 255 - a;
  if (b <= 85) return MakeRGB(255, RoundInt(3.0L * b), 0);
  if (b <= 170) return MakeRGB(255 - RoundInt(3.0L * (b - 85)), 255, 0);
  return MakeRGB(0, 255 - RoundInt(3.0L * (b - 170)), RoundInt(3.0L * (b - 170)));
}

uint32_t BandColor(int band, int n, bool fullSpectrum, bool greys) {
  if (greys) {
    if (band <= 0) return MakeRGB(0, 0, 0);
    // With no level between the bounds (n = 0) only band 1 exists above 0.
    int g = std::min(255, (band - 1) * 254 / std::max(n, 1) + 1);
    return MakeRGB(g, g, g);
  }
  // The division is reached only for bands 1 to n, so n is not zero there. With n = 4, band 2
  // gives 127.5, rounded to 128; band n already has the colour of band n + 1.
  int level = band <= 0 ? 0 : band <= n ? RoundInt(Extended(band) / n * 255) : 255;
  return ColorOfLevel(level, fullSpectrum);
}

std::vector<TBandPolygon> ComputeColorBands(const TBandGrid& g) {
  std::vector<TBandPolygon> out;
  if (g.Nx < 1 || g.Ny < 1) return out;
  for (int i = 0; i < g.Nx; ++i)
    for (int j = 0; j < g.Ny; ++j) {
      SliceTriangle(CellTriangle(g, i, j, true), g, out);
      SliceTriangle(CellTriangle(g, i, j, false), g, out);
    }
  return out;
}

TBandLegendLayout BandLegendLayout(const TBandGrid& g, int frameTop, int frameBottom, int frameRight,
                                   Extended s) {
  TBandLegendLayout lay;
  const int n = g.Levels;
  const Extended h = frameBottom - frameTop;
  lay.X0 = frameRight + RoundInt(20 * s);
  lay.X1 = lay.X0 + RoundInt(20 * s);
  // The n + 2 bands share 95 percent of the frame height, band 0 at the top. Each position is
  // rounded from its own multiple of pitch, so rounding errors do not add up down the bar.
  const Extended pitch = 0.95L * h / (n + 2);
  for (int k = n + 1; k >= 0; --k)
    lay.Bands.push_back({k, frameTop + RoundInt(k * pitch), RoundInt(pitch)});
  // All boundaries are labelled only if each band has about 19 scaled pixels. Otherwise the first,
  // the last and a middle one remain: with n = 8 these are 1, 9 and 5.
  bool all = h >= Extended(RoundInt(20 * 0.95L * s)) * (n + 2);
  int labelX = lay.X1 + RoundInt(10 * s);
  for (int i = n + 1; i >= 1; --i) {
    if (!all && i != 1 && i != n + 1 && i != (n + 2) / 2) continue;
    lay.Labels.push_back({i, labelX, frameTop + RoundInt(i * pitch), g.ZHigh - (n + 1 - i) * g.Step});
  }
  int lastY = lay.Labels.empty() ? frameTop : lay.Labels.back().Y;
  lay.Extent = {labelX + 30, lastY + 10};
  return lay;
}

void PlaneGradient(const Extended x[3], const Extended y[3], const Extended z[3], Extended& a,
                   Extended& b) {
  Extended ux = x[1] - x[0], uy = y[1] - y[0], uz = z[1] - z[0];
  Extended vx = x[2] - x[0], vy = y[2] - y[0], vz = z[2] - z[0];
  // Normal (nx, ny, nz) = u x v; the plane is nx X + ny Y + nz Z = const.
  Extended nx = uy * vz - uz * vy;
  Extended ny = uz * vx - ux * vz;
  Extended nz = ux * vy - uy * vx;
  // The three points lie on one line when seen from above, so no slope is defined.
  if (nz == 0) {
    a = b = 0;
    return;
  }
  // Points (0, 0, 0), (1, 0, 2) and (0, 1, 3) give the normal (-2, -3, 1) and so the gradient (2,
  // 3).
  a = -nx / nz;
  b = -ny / nz;
}

std::vector<TGradientArrow> ComputeGradientArrows(const TBandGrid& g, const TDataToPixel& toPixel,
                                                  Extended s) {
  std::vector<TGradientArrow> out;
  // This test also protects the loops below, which step by the density and would not end with a
  // step of 0.
  if (!g.ArrowsOn()) return out;
  struct TUsed {
    Extended A, B, Magnitude;
    std::array<TVertex, 3> V;
  };
  // Two passes are needed, because an arrow's length depends on the smallest and largest gradient
  // of all the cells used.
  std::vector<TUsed> used;
  Extended smallest = 1e99L, largest = -1e99L;
  for (int i = 0; i < g.Nx; i += g.ArrowDensity)
    for (int j = 0; j < g.Ny; j += g.ArrowDensity) {
      std::array<TVertex, 3> v = CellTriangle(g, i, j, true);
      std::stable_sort(v.begin(), v.end(), [](const TVertex& l, const TVertex& r) { return l.Z < r.Z; });
      Extended xs[3] = {v[0].X, v[1].X, v[2].X}, ys[3] = {v[0].Y, v[1].Y, v[2].Y},
               zs[3] = {v[0].Z, v[1].Z, v[2].Z};
      Extended a, b;
      PlaneGradient(xs, ys, zs, a, b);
      Extended m = std::sqrt(a * a + b * b);
      smallest = std::min(smallest, m);
      largest = std::max(largest, m);
      used.push_back({a, b, m, v});
    }
  for (const TUsed& u : used) {
    TIntPoint p[3];
    for (int k = 0; k < 3; ++k) p[k] = toPixel(u.V[k].X, u.V[k].Y);
    int minX = std::min({p[0].X, p[1].X, p[2].X}), maxX = std::max({p[0].X, p[1].X, p[2].X});
    int minY = std::min({p[0].Y, p[1].Y, p[2].Y}), maxY = std::max({p[0].Y, p[1].Y, p[2].Y});
    TGradientArrow arrow;
    arrow.Centre = {(minX + maxX) / 2, (minY + maxY) / 2};
    // The magnitude is spread over 0 to 1000, so the flattest cell gets 0 and is marked by a
    // circle. If all gradients are equal, all become circles.
    Extended m = largest > smallest ? (u.Magnitude - smallest) / (largest - smallest) * 1000 : 0;
    Extended slope = u.A == 0 ? 1e20L : u.B / u.A;
    Extended dx = m / std::sqrt(slope * slope + 1) * (u.A < 0 ? -1 : 1);
    // The minus sign turns upward data into downward pixels. With the steepest gradient (3, 4), dx
    // is 600 and dy -800; arrow length 20 at scale 1 then gives A = 8 and D = -11. Rounding can
    // push the difference just below zero, hence the lower bound under the root.
    Extended dy = -std::sqrt(std::max<Extended>(0, m * m - dx * dx)) * (u.B < 0 ? -1 : 1);
    arrow.A = RoundInt(g.ArrowLength / 1414.0L * dx * s);
    arrow.D = RoundInt(g.ArrowLength / 1414.0L * dy * s);
    out.push_back(arrow);
  }
  return out;
}

TDataToPixel LinearDataToPixel(int left, int top, int right, int bottom, Extended xMin, Extended xMax,
                               Extended yMin, Extended yMax) {
  // The limits are captured by value, so the returned function can outlive this call.
  return [=](Extended x, Extended y) {
    Extended px = left + (x - xMin) / (xMax - xMin) * (right - left);
    Extended py = bottom - (y - yMin) / (yMax - yMin) * (bottom - top);
    auto limit = [](Extended v) {
      // A data range of zero width divides by zero and ends here, giving 32600 instead of an
      // undefined conversion.
      if (!std::isfinite(static_cast<double>(v))) return 32600;
      return std::clamp(RoundInt(v), -32600, 32600);
    };
    return TIntPoint{limit(px), limit(py)};
  };
}

}  // namespace kov
