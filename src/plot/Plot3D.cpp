/*
 * Turns a packed surface grid and its view settings into flat shapes sorted for drawing.
 * ReadSurfaceGrid and ReadView3D unpack the stored arrays, BuildScene makes faces, lines and
 * letters in world space, and ProjectScene maps them through a camera to pixels, farthest first.
 * Surface coordinates x and y run from -1 to 1, and stored heights and colours are fractions of
 * their value ranges. The projected shapes point into the scene, which must therefore outlive them
 * unchanged. Legend3DLayout lays out a colour bar on the same colour scale, and the remaining
 * functions convert between slider positions, limits and shown values.
 */
#include "plot/Plot3D.h"

#include <algorithm>
#include <cmath>

#include "core/DrawingCodes.h"
#include "core/Numbers.h"
#include "core/Rounding.h"

namespace kov {

namespace {

constexpr double DegreesToRadians = 3.14159265358979323846 / 180;

// Infinities and NaN become 0, and the clamp keeps the value inside the range of int before it is
// converted.
int RoundInt(double v) {
  if (!std::isfinite(v)) return 0;
  return RoundHalfEvenToInt(std::clamp(v, -2.0e9, 2.0e9));
}

TVec3 Sub(const TVec3& a, const TVec3& b) { return {a.X - b.X, a.Y - b.Y, a.Z - b.Z}; }
double Dot(const TVec3& a, const TVec3& b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; }
TVec3 Cross(const TVec3& a, const TVec3& b) {
  return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}
double Length(const TVec3& a) { return std::sqrt(Dot(a, a)); }
// A vector without length yields a default TVec3 where a division would give NaN.
TVec3 Normalized(const TVec3& a) {
  double l = Length(a);
  return l > 0 ? TVec3{a.X / l, a.Y / l, a.Z / l} : TVec3{};
}

uint32_t ToRGB(const TRGBf& c) {
  // The clamp matters because SurfaceColor passes S through unchecked in two modes: blue-red with
  // s = 1.5 has a blue part of -0.5, which becomes 0.
  auto byte = [](double v) { return RoundInt(std::clamp(v, 0.0, 1.0) * 255); };
  return MakeRGB(byte(c.R), byte(c.G), byte(c.B));
}

constexpr uint32_t GridPlaneColor = 0xA0A0A0;
// The surface holds at most this many samples per side whatever the
// resolution and sampling range: beyond it a repaint would take seconds.
constexpr int MaxSamplesPerSide = 400;
// Lines on the surface are drawn over the faces they lie on: their depth is
// taken this much nearer to the viewer than their middle.
constexpr double SurfaceLineBias = 0.03;
// The depth bias of the axis letters: in front of any scene.
constexpr double LetterBias = 1e9;

}  // namespace

// Returns the element, counted from 1, of the node nearest to (x, y) in the stored arrays, whose
// samples start at element 21. With nx = ny = 10 the centre (0, 0) gives i = j = 5 and 21 + 5 * 11
// + 5 = 81. Points outside -1..1 fall to the nearest edge node.
int SurfaceElement(int nx, int ny, double x, double y) {
  int i = std::clamp(RoundInt((x / 2 + 0.5) * nx), 0, std::max(nx, 0));
  int j = std::clamp(RoundInt((y / 2 + 0.5) * ny), 0, std::max(ny, 0));
  return 21 + i * (nx + 1) + j;
}

TRGBf SurfaceColor(double s, TSurfaceColorMode mode) {
  switch (mode) {
    case scmGrey: return {s, s, s};
    case scmBlueRed: return {s, 0, 1 - s};
    case scmRainbow:
    default: {
      // Three linear ramps from red over yellow and green to blue: s = 1 gives v = 0 and red, s =
      // 0.5 gives half red with full green, s = 0 gives v = 1 and blue.
      double v = std::clamp(1 - s, 0.0, 1.0);
      if (v <= 1.0 / 3) return {1, 3 * v, 0};
      if (v <= 2.0 / 3) return {1 - 3 * (v - 1.0 / 3), 1, 0};
      return {0, 1 - 3 * (v - 2.0 / 3), 3 * (v - 2.0 / 3)};
    }
  }
}

bool ReadSurfaceGrid(std::span<const long double> x, std::span<const long double> y,
                     TSurfaceGrid& g) {
  // Starting from an empty grid means that a failed read leaves Heights and Colors empty, the
  // state the other functions test for before they index.
  g = TSurfaceGrid();
  if (x.size() < 21 || y.size() < 21) return false;
  double nx = RoundHalfEven(static_cast<double>(x[0]));
  double ny = RoundHalfEven(static_cast<double>(y[0]));
  // Written as a negated test so that NaN is refused as well.
  if (!(nx >= 1 && ny >= 1 && nx <= 10000 && ny <= 10000)) return false;
  g.Nx = static_cast<int>(nx);
  g.Ny = static_cast<int>(ny);
  // One more than the largest index i * (Nx + 1) + j, reached at i = Nx and j = Ny: for Nx = 3 and
  // Ny = 2 that is 12 + 2 + 1 = 15. The row stride is Nx + 1, as in SurfaceElement.
  size_t count = static_cast<size_t>(g.Nx + 1) * g.Nx + g.Ny + 1;
  if (x.size() < 20 + count || y.size() < 20 + count) return false;
  auto d = [](long double v) { return static_cast<double>(v); };
  g.XLow = d(x[1]);
  g.XHigh = d(x[2]);
  g.YLow = d(y[1]);
  g.YHigh = d(y[2]);
  // The limits of z are split over the two arrays, low in x and high in y, and so are the colour
  // limits in element 10; the X and Y limits lie side by side in their own array.
  g.ZLow = d(x[3]);
  g.ZHigh = d(y[3]);
  g.LegendShown = RoundHalfEven(d(x[4])) >= 1;
  g.Camera = {d(x[5]), d(x[6]), d(x[7])};
  g.Scale = {d(y[5]), d(y[6]), d(y[7])};
  g.XSampleMin = d(x[8]);
  g.XSampleMax = d(x[9]);
  g.YSampleMin = d(y[8]);
  g.YSampleMax = d(y[9]);
  g.ColorLow = d(x[10]);
  g.ColorHigh = d(y[10]);
  g.Heights.resize(count);
  g.Colors.resize(count);
  for (size_t k = 0; k < count; ++k) {
    // The x array carries the heights and the y array the colours, both from index 20.
    g.Heights[k] = d(x[20 + k]);
    g.Colors[k] = d(y[20 + k]);
  }
  return true;
}

TView3DState NewSurfaceView() {
  TView3DState v;
  v.Resolution = 50;
  return v;
}

TView3DState ReadView3D(std::span<const uint8_t> o, std::span<const int32_t> val, bool legendShown) {
  TView3DState v;
  // Options and values are numbered from 1 here, and an entry beyond the end of a short array
  // reads as 0.
  auto opt = [&](size_t k) -> uint8_t { return k <= o.size() ? o[k - 1] : 0; };
  auto value = [&](size_t k) -> int { return k <= val.size() ? val[k - 1] : 0; };
  v.XGrid = opt(1) != 0;
  v.YGrid = opt(2) != 0;
  v.ZGrid = opt(3) != 0;
  v.Lighting = opt(4) != 0;
  v.Perspective = opt(5) != 0;
  v.Axes = std::min<uint8_t>(opt(6), 2);
  // One byte holds both switches: bit 1 for the X lines, bit 2 for the Y lines, so 3 shows both.
  v.XGridLines = (opt(7) & 1) != 0;
  v.YGridLines = (opt(7) & 2) != 0;
  v.ColorMode = std::min<uint8_t>(opt(8), 2);
  // The track bars hold their positions within their ranges, also for a
  // plot stored before its view was (all zero).
  v.XGridPosition = std::clamp(value(1), -GridPositionMax, GridPositionMax);
  v.YGridPosition = std::clamp(value(2), -GridPositionMax, GridPositionMax);
  v.ZGridPosition = std::clamp(value(3), -GridPositionMax, GridPositionMax);
  v.FocalLength = std::clamp(value(4), FocalLengthMin, FocalLengthMax);
  v.Resolution = std::clamp(value(5), 0, 100);
  // The lower bound of 200 also keeps the colour scale away from 0, by which Legend3DLayout
  // divides.
  v.ColorBar = std::clamp(value(6), 200, ColorBarMax);
  v.Legend = legendShown;
  return v;
}

// The inverse of ReadView3D; both must keep the same order of entries. Legend is not written,
// since ReadView3D receives it as a separate argument. A short array takes as many entries as fit.
void WriteView3D(const TView3DState& v, std::span<uint8_t> o, std::span<int32_t> val) {
  const uint8_t opts[8] = {v.XGrid,       v.YGrid, v.ZGrid,
                           v.Lighting,    v.Perspective, v.Axes,
                           static_cast<uint8_t>((v.XGridLines ? 1 : 0) + (v.YGridLines ? 2 : 0)),
                           v.ColorMode};
  for (size_t k = 0; k < 8 && k < o.size(); ++k) o[k] = opts[k];
  const int32_t values[6] = {v.XGridPosition, v.YGridPosition, v.ZGridPosition,
                             v.FocalLength,   v.Resolution,    v.ColorBar};
  for (size_t k = 0; k < 6 && k < val.size(); ++k) val[k] = values[k];
}

TVec3 FrontCamera() { return {8.6, 0, 1.008608}; }
TVec3 SideCamera() { return {0.00029, 0, 9.608}; }
TVec3 TopCamera() { return {0, 8.608521, 1.008608}; }

// A higher resolution gives a finer step: 0 gives 0.025, 50 gives 0.015 and 100 gives 0.005.
double SamplingStep(int resolution) { return resolution / 100.0 * (-0.02) + 0.025; }
// Ten positions are one power of ten: 10 scales by 10, 0 by 1 and -10 by 0.1.
double ScaleOfPosition(int position) { return std::pow(10.0, position / 10.0); }
// Maps -GridPositionMax to lo, 0 to the middle and GridPositionMax to hi. The cast to double comes
// before the division, which would otherwise drop the fraction.
double GridPositionValue(int position, double lo, double hi) {
  return lo + double(position + GridPositionMax) / (2 * GridPositionMax) * (hi - lo);
}
int GridPositionOfValue(double value, double lo, double hi) {
  // A range without extent has no inverse, so the middle position is returned.
  if (hi == lo) return 0;
  return std::clamp(RoundInt((value - lo) / (hi - lo) * (2 * GridPositionMax)) - GridPositionMax,
                    -GridPositionMax, GridPositionMax);
}

void SamplingLimitsShown(double samplingMin, double samplingMax, double lo, double hi, double& shownMin,
                         double& shownMax) {
  // Both lines are the same linear map, but each is anchored at its own end, so -1 gives exactly
  // lo and 1 exactly hi. For limits 0 and 10, a sampling range of -0.5 to 0.5 shows as 2.5 to 7.5.
  shownMin = (samplingMin + 1) / 2 * (hi - lo) + lo;
  shownMax = (samplingMax - 1) / 2 * (hi - lo) + hi;
}

void SamplingOfLimits(double shownMin, double shownMax, double lo, double hi, double& samplingMin,
                      double& samplingMax) {
  if (hi == lo) return;  // a surface without extent keeps its range
  samplingMin = (shownMin - lo) * 2 / (hi - lo) - 1;
  samplingMax = (shownMax - hi) * 2 / (hi - lo) + 1;
}

std::string GridValueText(int position, double lo, double hi, bool logarithmic) {
  double v = GridPositionValue(position, lo, hi);
  // On a logarithmic axis lo and hi are exponents of ten, so a position value of 2 is shown as
  // 100.
  if (logarithmic) v = std::pow(10.0, v);
  return FormatNumber(v, MakeFormat(fkAutomatic, 4));
}

bool SurfaceReadout(const TSurfaceGrid& g, int xPosition, int yPosition, const TSurfaceNames& names,
                    std::string& text) {
  if (g.Heights.empty()) return false;
  const double span = 2 * GridPositionMax;
  // Finds the nearest node: with Nx = 10 the middle position 0 gives i = 5. The text then shows
  // the exact x and y of the positions, but the z and colour stored at that node.
  int i = RoundInt((xPosition + GridPositionMax) / span * g.Nx);
  int j = RoundInt((yPosition + GridPositionMax) / span * g.Ny);
  if (i < 0 || i > g.Nx || j < 0 || j > g.Ny) return false;
  // The index of SurfaceElement without its offset of 21.
  size_t k = static_cast<size_t>(i) * (g.Nx + 1) + j;
  auto number = [](double v) { return FormatNumber(v, MakeFormat(fkAutomatic, 4)); };
  double z = g.ZLow + (g.ZHigh - g.ZLow) * g.Heights[k];
  std::string head = ("at " + names.X).substr(0, 33);
  text = head + "=" + GridValueText(xPosition, g.XLow, g.XHigh, names.XLog) + " and " + names.Y + "=" +
         GridValueText(yPosition, g.YLow, g.YHigh, names.YLog) + ",   " + names.Z + "=" + number(z);
  // The colour variable is named only when it differs from z, whose value is already in the text.
  if (!names.Color.empty() && names.Color != names.Z)
    text += " and  " + names.Color + "=" + number(g.ColorLow + (g.ColorHigh - g.ColorLow) * g.Colors[k]);
  return true;
}

TProjected Project(const TCamera3D& c, int width, int height, const TVec3& p) {
  TVec3 f = Normalized(Sub(c.Target, c.Position));
  TVec3 r = Cross(f, {0, 1, 0});
  // Looking straight up or down makes the view direction parallel to the Y axis and their cross
  // product zero, so -Z takes over as the up direction.
  if (Length(r) < 1e-9) r = Cross(f, {0, 0, -1});
  r = Normalized(r);
  TVec3 u = Cross(r, f);
  TVec3 rel = Sub(p, c.Position);
  double xc = Dot(rel, r), yc = Dot(rel, u);
  TProjected out;
  out.Depth = Dot(rel, f);
  // Sizes follow the shorter side of the view, so the picture keeps its proportions: 640 by 480
  // gives 15 pixels a unit.
  double unit = std::min(width, height) / 32.0;
  double k;
  if (c.Perspective) {
    // A point at or behind the eye has no perspective image and would divide by zero or flip over;
    // ProjectScene drops shapes that hold one. The parallel view does not need this test.
    if (out.Depth <= 1e-6) {
      out.InFront = false;
      return out;
    }
    k = c.FocalLength * unit / out.Depth;
  } else {
    // A fixed 10 stands in place of the depth, so size does not change with distance.
    k = c.FocalLength / 10 * unit;
  }
  out.X = width / 2.0 + xc * k;
  // Screen rows count downwards, hence the minus.
  out.Y = height / 2.0 - yc * k;
  return out;
}

// Turns the camera on a sphere about its target: the offset is split into radius, elevation and
// azimuth, the angles in degrees are added, and the position is rebuilt with the same radius.
// Azimuth 0 lies on the +Z side.
void MoveAroundTarget(TCamera3D& c, double pitch, double turn) {
  TVec3 rel = Sub(c.Position, c.Target);
  double radius = Length(rel);
  if (radius <= 0) return;
  // Rounding can push the quotient slightly past 1, where asin would return NaN.
  double elevation = std::asin(std::clamp(rel.Y / radius, -1.0, 1.0)) / DegreesToRadians;
  double azimuth = std::atan2(rel.X, rel.Z) / DegreesToRadians;
  // The camera stops short of the vertical, where its up direction would
  // turn over.
  elevation = std::clamp(elevation + pitch, -89.0, 89.0) * DegreesToRadians;
  azimuth = (azimuth + turn) * DegreesToRadians;
  c.Position = {c.Target.X + radius * std::cos(elevation) * std::sin(azimuth),
                c.Target.Y + radius * std::sin(elevation),
                c.Target.Z + radius * std::cos(elevation) * std::cos(azimuth)};
}

// World space has Y upwards: the height goes to Y, scaled by s.Z, and surface y runs towards -Z.
// With unit scales (0.5, 0.2) at height 1 becomes (0.5, 1, -0.2).
TVec3 SurfaceToWorld(double x, double y, double h, const TVec3& s) { return {s.X * x, s.Z * h, -s.Y * y}; }

// Takes height and colour from the nearest node, without the interpolation that SurfaceSample
// does. The stored height 0..1 is stretched to -1..1.
bool SurfaceHeight(const TSurfaceGrid& g, const TView3DState& view, double x, double y, double& h,
                   TRGBf& color) {
  if (g.Heights.empty() || g.Colors.empty()) return false;
  size_t k = static_cast<size_t>(SurfaceElement(g.Nx, g.Ny, x, y) - 21);
  h = g.Heights[k] * 2 - 1;
  double s = view.ColorBar * g.Colors[k] / (ColorBarMax / 2.0);
  color = SurfaceColor(s, static_cast<TSurfaceColorMode>(view.ColorMode));
  return true;
}

bool SurfaceSample(const TSurfaceGrid& g, const TView3DState& view, double x, double y, double& h,
                   TRGBf& color) {
  if (g.Heights.empty() || g.Colors.empty()) return false;
  // The node below the point along one side and the fraction towards the next.
  auto cell = [](double v, int n, int& i0, int& i1, double& f) {
    // For v = 0.25 and n = 4, u is 2.5, so the nodes are 2 and 3 with fraction 0.5. At v = 1 the
    // lower node is held at 3 and the fraction becomes 1, which keeps the upper node within the
    // grid.
    const double u = std::clamp((v / 2 + 0.5) * n, 0.0, static_cast<double>(std::max(n, 0)));
    i0 = std::min(static_cast<int>(std::floor(u)), std::max(n - 1, 0));
    i1 = std::min(i0 + 1, std::max(n, 0));
    f = u - i0;
  };
  int i0, i1, j0, j1;
  double fx, fy;
  cell(x, g.Nx, i0, i1, fx);
  cell(y, g.Ny, j0, j1, fy);
  auto value = [&](const std::vector<double>& v) {
    // Element i (nx + 1) + j, as the nearest node is found.
    auto at = [&](int i, int j) { return v[static_cast<size_t>(i * (g.Nx + 1) + j)]; };
    return (1 - fx) * ((1 - fy) * at(i0, j0) + fy * at(i0, j1)) + fx * ((1 - fy) * at(i1, j0) + fy * at(i1, j1));
  };
  h = value(g.Heights) * 2 - 1;
  // The colour value is interpolated before it goes through the palette, so points between nodes
  // get palette colours and not mixtures of two RGB values.
  const double s = view.ColorBar * value(g.Colors) / (ColorBarMax / 2.0);
  color = SurfaceColor(s, static_cast<TSurfaceColorMode>(view.ColorMode));
  return true;
}

std::vector<TScenePrimitive> BuildScene(const TSurfaceGrid& g, const TView3DState& view) {
  std::vector<TScenePrimitive> scene;
  const TVec3& scale = g.Scale;
  auto world = [&](double x, double y, double h) { return SurfaceToWorld(x, y, h, scale); };
  auto line = [&](TVec3 a, TVec3 b, uint32_t color, double bias) {
    TScenePrimitive p;
    p.Kind = TScenePrimitive::Line;
    p.Points = {a, b};
    p.Color = color;
    p.Bias = bias;
    scene.push_back(std::move(p));
  };
  // Long lines are cut into pieces so that each sorts against the faces
  // near it.
  auto cutLine = [&](TVec3 a, TVec3 b, uint32_t color) {
    const int pieces = 10;
    for (int k = 0; k < pieces; ++k) {
      double t0 = double(k) / pieces, t1 = double(k + 1) / pieces;
      line({a.X + t0 * (b.X - a.X), a.Y + t0 * (b.Y - a.Y), a.Z + t0 * (b.Z - a.Z)},
           {a.X + t1 * (b.X - a.X), a.Y + t1 * (b.Y - a.Y), a.Z + t1 * (b.Z - a.Z)}, color, 0);
    }
  };

  if (!g.Heights.empty()) {
    // The surface, sampled over its sampling range.
    double step = SamplingStep(view.Resolution);
    auto samples = [&](double lo, double hi) {
      std::vector<double> s;
      // An empty or reversed range gives no samples, and the face loops below then do nothing.
      if (!(hi > lo) || !(step > 0)) return s;
      // The small addend keeps a quotient that should be whole from being floored one too low. The
      // step is then stretched to end at hi: a range of -1 to 1 at step 0.015 gives 133 steps of
      // about 0.01504. A range shorter than one step leaves a single sample and no face.
      int count = std::min(MaxSamplesPerSide, static_cast<int>(std::floor((hi - lo) / step + 1e-9)));
      double used = (hi - lo) / std::max(count, 1);
      for (int k = 0; k <= count; ++k) s.push_back(lo + k * used);
      return s;
    };
    std::vector<double> xs = samples(g.XSampleMin, g.XSampleMax);
    std::vector<double> ys = samples(g.YSampleMin, g.YSampleMax);
    std::vector<double> hs(xs.size() * ys.size());
    std::vector<TRGBf> cs(hs.size());
    for (size_t a = 0; a < xs.size(); ++a)
      for (size_t b = 0; b < ys.size(); ++b) SurfaceSample(g, view, xs[a], ys[b], hs[a * ys.size() + b], cs[a * ys.size() + b]);
    const TVec3 light = Normalized({0.3, 1, 0.4});
    for (size_t a = 0; a + 1 < xs.size(); ++a)
      for (size_t b = 0; b + 1 < ys.size(); ++b) {
        // The corners are taken around the cell, so the outline does not cross itself.
        size_t k00 = a * ys.size() + b, k10 = (a + 1) * ys.size() + b, k11 = k10 + 1, k01 = k00 + 1;
        TScenePrimitive face;
        face.Points = {world(xs[a], ys[b], hs[k00]), world(xs[a + 1], ys[b], hs[k10]),
                       world(xs[a + 1], ys[b + 1], hs[k11]), world(xs[a], ys[b + 1], hs[k01])};
        TRGBf c{(cs[k00].R + cs[k10].R + cs[k11].R + cs[k01].R) / 4,
                (cs[k00].G + cs[k10].G + cs[k11].G + cs[k01].G) / 4,
                (cs[k00].B + cs[k10].B + cs[k11].B + cs[k01].B) / 4};
        if (view.Lighting) {
          // The cross product of the two diagonals gives one normal even when the four corners are
          // not in a plane. The absolute value below lights both sides alike, and brightness stays
          // between 0.35 and 1.
          TVec3 n = Normalized(Cross(Sub(face.Points[2], face.Points[0]), Sub(face.Points[3], face.Points[1])));
          double f = 0.35 + 0.65 * std::fabs(Dot(n, light));
          c = {c.R * f, c.G * f, c.B * f};
        }
        face.Color = ToRGB(c);
        scene.push_back(std::move(face));
      }

    // Grid lines on the surface, just above it.
    auto heightAt = [&](double x, double y) {
      double h = 0;
      TRGBf unused;
      SurfaceSample(g, view, x, y, h, unused);
      // Lifted slightly so that the line does not lie in the face below it; SurfaceLineBias does
      // the matching shift in the sort order.
      return h + 0.0105;
    };
    // Lines at fixed x come first, then lines at fixed y. They run over the whole surface, not
    // just its sampling range, at -0.9 to 0.9 in steps of 0.1.
    for (int along = 0; along < 2; ++along) {
      if (along == 0 ? !view.XGridLines : !view.YGridLines) continue;
      for (int m = -9; m <= 9; ++m) {
        double fixed = m / 10.0;
        TVec3 previous;
        for (int k = 1; k <= 101; ++k) {
          double t = -1 + 2.0 * k / 101;
          TVec3 p = along == 0 ? world(fixed, t, heightAt(fixed, t)) : world(t, fixed, heightAt(t, fixed));
          // The first point only sets Previous, so 101 points give 100 short pieces, each sorted
          // by its own depth.
          if (k > 1) line(previous, p, 0x000000, SurfaceLineBias);
          previous = p;
        }
      }
    }
  }

  // The three grid planes, each at its grid position.
  for (int plane = 0; plane < 3; ++plane) {
    bool shown = plane == 0 ? view.XGrid : plane == 1 ? view.YGrid : view.ZGrid;
    if (!shown) continue;
    // Brings the slider position to the -1..1 of the surface coordinates.
    double at = (plane == 0 ? view.XGridPosition : plane == 1 ? view.YGridPosition : view.ZGridPosition) /
                double(GridPositionMax);
    // Eleven lines each way, 0.2 apart, edges included.
    for (int m = -5; m <= 5; ++m) {
      double v = m / 5.0;
      switch (plane) {
        case 0:  // YZ plane at x
          cutLine(world(at, v, -1), world(at, v, 1), GridPlaneColor);
          cutLine(world(at, -1, v), world(at, 1, v), GridPlaneColor);
          break;
        case 1:  // XZ plane at y
          cutLine(world(v, at, -1), world(v, at, 1), GridPlaneColor);
          cutLine(world(-1, at, v), world(1, at, v), GridPlaneColor);
          break;
        default:  // XY plane at height z
          cutLine(world(v, -1, at), world(v, 1, at), GridPlaneColor);
          cutLine(world(-1, v, at), world(1, v, at), GridPlaneColor);
          break;
      }
    }
  }

  // The axes through the origin, and their letters when checked.
  if (view.Axes != 0) {
    const TVec3 ends[3] = {world(1.4, 0, 0), world(0, 1.4, 0), world(0, 0, 1.4)};
    const TVec3 letters[3] = {world(1.5, 0, 0), world(0, 1.5, 0), world(0, 0, 1.5)};
    const uint32_t colors[3] = {0xFF0000, 0x00A000, 0x0000FF};
    const char names[3] = {'X', 'Y', 'Z'};
    for (int a = 0; a < 3; ++a) {
      cutLine(world(0, 0, 0), ends[a], colors[a]);
      // Axes 1 draws the lines with letters, 2 the lines alone.
      if (view.Axes == 1) {
        TScenePrimitive letter;
        letter.Kind = TScenePrimitive::Letter;
        letter.Points = {letters[a]};
        letter.Color = colors[a];
        letter.Text = names[a];
        // Labels, not solid bodies: drawn over everything.
        letter.Bias = LetterBias;
        scene.push_back(std::move(letter));
      }
    }
  }
  return scene;
}

std::vector<TProjectedPrimitive> ProjectScene(const std::vector<TScenePrimitive>& scene,
                                              const TCamera3D& camera, int width, int height) {
  std::vector<TProjectedPrimitive> out;
  out.reserve(scene.size());
  for (const TScenePrimitive& p : scene) {
    TProjectedPrimitive q;
    // A pointer into the caller's scene: it dangles once that vector is destroyed or reallocated.
    q.Source = &p;
    bool visible = true;
    double depth = 0;
    for (const TVec3& v : p.Points) {
      TProjected pr = Project(camera, width, height, v);
      // Shapes are not clipped: a single point behind the eye drops the whole shape.
      if (!pr.InFront) {
        visible = false;
        break;
      }
      q.Points.push_back({pr.X, pr.Y});
      depth += pr.Depth;
    }
    if (!visible || p.Points.empty()) continue;
    // A larger bias counts as nearer. A line of mean depth 9.02 with bias 0.03 sorts at 8.99 and
    // so is drawn after a face at 9.
    q.Depth = depth / p.Points.size() - p.Bias;
    out.push_back(std::move(q));
  }
  // Drawn in this order, nearer shapes cover farther ones. The stable sort keeps equal depths in
  // the order BuildScene added them, surface faces before lines.
  std::stable_sort(out.begin(), out.end(),
                   [](const TProjectedPrimitive& a, const TProjectedPrimitive& b) { return a.Depth > b.Depth; });
  return out;
}

namespace {

// A view shorter than the legend would cut its last bands and numbers off:
// the legend moves up into the room above it, then packs its rows closer.
void FitLegendToHeight(TLegend3D& lay, int height) {
  // For a box from 100 to 300 and a height of 250, up is 50 and moving is enough: 50 to 250. For a
  // height of 150, up stops at 100 so that the top does not leave the view, and the remaining 200
  // rows shrink by 0.75 to 0 to 150.
  const int up = std::min(lay.BoxTop, lay.BoxBottom - height);
  const double squeeze = lay.BoxBottom - up > height ? double(height) / (lay.BoxBottom - up) : 1.0;
  const auto move = [up, squeeze](int y) { return RoundInt((y - up) * squeeze); };
  lay.BoxTop = move(lay.BoxTop);
  lay.BoxBottom = std::min(height, move(lay.BoxBottom));
  for (TLegend3DBand& b : lay.Bands) {
    // Taken before Top is overwritten. Moving both edges and subtracting them keeps neighbouring
    // bands from drifting apart through rounding.
    const int bottom = move(b.Top + b.Height);
    b.Top = move(b.Top);
    b.Height = bottom - b.Top;
  }
  for (TLegend3DLabel& l : lay.Labels) l.Y = move(l.Y);
}

}  // namespace

TLegend3D Legend3DLayout(const TSurfaceGrid& g, const TView3DState& view, double d, int AreaHeight) {
  TLegend3D lay;
  // The heights grow with the scale like the widths and the numbers' font:
  // the labels keep their bands, a line each.
  const auto down = [d](int screen) { return RoundInt(screen * d); };
  lay.BoxWidth = RoundInt(70 * d);
  lay.BoxTop = down(100);
  lay.BoxBottom = down(300);
  for (int n = 10; n >= 0; --n) {
    TLegend3DBand band;
    // At scale 1 the band tops are 16 or 17 pixels apart and the bands 17 high, so no gap shows.
    // The loop goes from n = 10 at the bottom to n = 0 at the top.
    band.Top = down(100 + RoundInt(200.0 * n / 12));
    band.Height = down(RoundInt(200.0 / 12));
    band.Width = RoundInt(20 * d);
    if (view.ColorMode == scmGrey) {
      int a = n == 0 ? 0 : (n - 1) * 254 / 10 + 1;
      band.Color = MakeRGB(a, a, a);
    } else {
      int b = RoundInt(n / 10.0 * 255);
      if (view.ColorMode == scmBlueRed) {
        band.Color = MakeRGB(b, 0, 255 - b);
      } else {
        // The rainbow ramps of SurfaceColor in bytes: 85 and 170 are its thirds, and n = 10 gives
        // red, n = 0 blue.
        int c = 255 - b;
        if (c <= 85)
          band.Color = MakeRGB(255, RoundInt(3.0 * c), 0);
        else if (c <= 170)
          band.Color = MakeRGB(3 * b - 255, 255, 0);
        else
          band.Color = MakeRGB(0, 3 * b, 255 - 3 * b);
      }
    }
    lay.Bands.push_back(band);
  }
  // The colour factor used by SurfaceSample. With ColorBar at ColorBarMax, m is 2 and the end
  // colour is reached halfway through the range, so over 0 to 100 the lowest label reads 50.
  double m = view.ColorBar / (ColorBarMax / 2.0);
  // Each band is labelled with the value whose colour it shows: band n is
  // the colour n/10 after the colour scale, that is the normalised value
  // n/10/m of the variable the colours follow (z itself, or the colour
  // column of a surface coloured by another variable). Each value from the
  // ends rather than by adding tenths, so that a range through zero shows 0
  // and not a rounding remainder.
  for (int i = 0; i <= 10; ++i)
    lay.Labels.push_back({RoundInt(10 * d) + RoundInt(20 * d), down(100 + RoundInt(200.0 * (10 - i) / 12 + 2)),
                          g.ColorLow + (g.ColorHigh - g.ColorLow) * (10 - i) / 10 / m});
  // The box's bottom row is drawn too: it lies on the view's last row.
  if (AreaHeight > 0 && lay.BoxBottom >= AreaHeight) FitLegendToHeight(lay, AreaHeight - 1);
  return lay;
}

}  // namespace kov
