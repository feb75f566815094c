#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "plot/PlotBands.h"

namespace kov {
namespace {

// The value arrays of a grid curve over [x0, x1] x [y0, y1] with heights
// z(x, y) at the nodes.
struct TGridCurve {
  std::vector<Extended> X, Y;
};
TGridCurve MakeGridCurve(int n, Extended x0, Extended x1, Extended y0, Extended y1,
                         const std::function<Extended(Extended, Extended)>& z, Extended zlo,
                         Extended zhi, Extended step) {
  TGridCurve c;
  size_t count = static_cast<size_t>(n + 1) * (n + 1) + 3;
  c.X.assign(count, 0);
  c.Y.assign(std::max<size_t>(count, 16), 0);  // the colour-scale settings reach element 15
  c.X[0] = n;
  c.X[1] = x0;
  c.X[2] = x1;
  c.Y[0] = n;
  c.Y[1] = y0;
  c.Y[2] = y1;
  c.Y[3] = zlo;
  c.Y[4] = zhi;
  c.Y[5] = step;
  c.Y[11] = -5;  // colour bands, no arrows
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j)
      c.X[3 + (n + 1) * i + j] = z(x0 + Extended(i) / n * (x1 - x0), y0 + Extended(j) / n * (y1 - y0));
  return c;
}

bool Inside(const std::vector<TPointD>& poly, Extended x, Extended y) {
  bool in = false;
  for (size_t a = 0, b = poly.size() - 1; a < poly.size(); b = a++) {
    const TPointD& p = poly[a];
    const TPointD& q = poly[b];
    if ((p.Y > y) != (q.Y > y) && x < (q.X - p.X) * (y - p.Y) / (q.Y - p.Y) + p.X) in = !in;
  }
  return in;
}

// The band a painter leaves at (x, y): the last polygon drawn over it.
int PaintedBand(const std::vector<TBandPolygon>& polys, Extended x, Extended y) {
  int band = -1;
  for (const TBandPolygon& p : polys)
    if (Inside(p.Points, x, y)) band = p.Band;
  return band;
}

TEST(PlotBands, LevelCountIsTheTruncatedQuotientWhateverTheStepSign) {
  struct Case { Extended Lo, Hi, Step; int Levels; };
  const Case cases[] = {{0, 10, 2, 5}, {0, 10, -2, 5}, {0, 10, 3, 3}, {1, 7, 2, 3},
                        {0, 10, 0, 0}, {0, 1, 1e-30L, MaxBandLevels},
                        // Limits typed as decimals and stored as doubles: (0.65 - 0.2) / 0.05
                        // is 8.99999... in binary, and the user asked for 9 levels.
                        {Extended(0.2), Extended(0.65), Extended(0.05), 9},
                        {Extended(0.1), Extended(0.7), Extended(0.1), 6}};
  for (const Case& c : cases) EXPECT_EQ(BandLevelCount(c.Lo, c.Hi, c.Step), c.Levels) << c.Step;
}

// Every point of the plot shows the band that its height falls in, for a
// plane (straight parallel borders at x + y = 1, 3, 5, 7) and for a ramp
// whose triangles have two nodes at the same height below the lowest level.
TEST(PlotBands, PaintedBandsFollowTheHandComputedLevels) {
  struct Case {
    const char* Name;
    std::function<Extended(Extended, Extended)> Z;
    int N;
    Extended Lo, Hi, Step;
    std::function<int(Extended, Extended)> Expected;
  };
  const Case cases[] = {
      {"plane x + y", [](Extended x, Extended y) { return x + y; }, 4, 1, 7, 2,
       [](Extended x, Extended y) {
         Extended z = x + y;
         return z < 1 ? 0 : z < 3 ? 1 : z < 5 ? 2 : z < 7 ? 3 : 4;
       }},
      // A step of the wrong sign cuts the same bands.
      {"plane x + y, step -2", [](Extended x, Extended y) { return x + y; }, 4, 1, 7, -2,
       [](Extended x, Extended y) {
         Extended z = x + y;
         return z < 1 ? 0 : z < 3 ? 1 : z < 5 ? 2 : z < 7 ? 3 : 4;
       }},
      // z = 10 y on a single cell: levels 5, 6.5, 8; the first triangle has
      // its two lowest nodes at height 0, the corner between them is band 0.
      {"ramp 10 y", [](Extended, Extended y) { return 10 * y; }, 1, 5, 8, 1.5L,
       [](Extended, Extended y) {
         Extended z = 10 * y;
         return z < 5 ? 0 : z < 6.5L ? 1 : z < 8 ? 2 : 3;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Extended size = c.N;
    TGridCurve curve = MakeGridCurve(c.N, 0, size, 0, size, c.Z, c.Lo, c.Hi, c.Step);
    TBandGrid grid;
    ASSERT_TRUE(ReadBandGrid(curve.X, curve.Y, grid));
    std::vector<TBandPolygon> polys = ComputeColorBands(grid);
    int wrong = 0;
    for (int p = 0; p < 97; ++p)
      for (int q = 0; q < 97; ++q) {
        Extended x = (p + 0.3183L) / 97 * size, y = (q + 0.6180L) / 97 * size;
        if (PaintedBand(polys, x, y) != c.Expected(x, y) && ++wrong <= 5)
          ADD_FAILURE() << "at (" << double(x) << ", " << double(y) << ") band "
                        << PaintedBand(polys, x, y) << ", expected " << c.Expected(x, y);
      }
    EXPECT_EQ(wrong, 0);
  }
}

// The borders between bands of the plane lie on x + y = level: every
// corner of a slice of band k lies between its two levels.
TEST(PlotBands, SliceCornersOfThePlaneLieBetweenTheirLevels) {
  TGridCurve curve = MakeGridCurve(4, 0, 4, 0, 4, [](Extended x, Extended y) { return x + y; }, 1, 7, 2);
  TBandGrid grid;
  ASSERT_TRUE(ReadBandGrid(curve.X, curve.Y, grid));
  ASSERT_EQ(grid.Levels, 3);
  for (const TBandPolygon& p : ComputeColorBands(grid)) {
    if (p.Band > grid.Levels) continue;  // the top band also underlies whole triangles
    Extended lower = p.Band == 0 ? -1e9L : 1 + (p.Band - 1) * 2;
    Extended upper = 1 + p.Band * 2;
    for (const TPointD& v : p.Points) {
      EXPECT_GE(v.X + v.Y, lower - 1e-12L) << "band " << p.Band;
      EXPECT_LE(v.X + v.Y, upper + 1e-12L) << "band " << p.Band;
    }
  }
}

// zlo 0, zhi 10, step 2: a flat cell below 0 is band 0; one at exactly 10 is
// band 5; one above 10 is band 6. Each is one whole triangle per half cell.
TEST(PlotBands, WholeTrianglesTakeTheBandsBeyondTheLevels) {
  struct Case { Extended Z; int Band; };
  for (const Case& c : {Case{-3, 0}, Case{0, 0}, Case{10, 5}, Case{12, 6}}) {
    TGridCurve curve = MakeGridCurve(1, 0, 1, 0, 1, [&](Extended, Extended) { return c.Z; }, 0, 10, 2);
    TBandGrid grid;
    ASSERT_TRUE(ReadBandGrid(curve.X, curve.Y, grid));
    std::vector<TBandPolygon> polys = ComputeColorBands(grid);
    ASSERT_EQ(polys.size(), 2u) << double(c.Z);
    EXPECT_EQ(polys[0].Band, c.Band) << double(c.Z);
    EXPECT_EQ(polys[1].Band, c.Band) << double(c.Z);
  }
}

TEST(PlotBands, ShortOrEmptyGridArraysDrawNothing) {
  TGridCurve curve = MakeGridCurve(3, 0, 1, 0, 1, [](Extended x, Extended) { return x; }, 0, 1, 0.25L);
  TBandGrid grid;
  std::vector<Extended> shortX(curve.X.begin(), curve.X.end() - 1);
  EXPECT_FALSE(ReadBandGrid(shortX, curve.Y, grid));
  std::vector<Extended> noCells = curve.X;
  noCells[0] = 0;
  EXPECT_FALSE(ReadBandGrid(noCells, curve.Y, grid));
  EXPECT_FALSE(ReadBandGrid({}, {}, grid));
  EXPECT_TRUE(ComputeColorBands(grid).empty());
}

TEST(PlotBands, ColoursOfLevelsAndBands) {
  // Two-colour scale: blue at 0 to red at 255.
  EXPECT_EQ(ColorOfLevel(0, false), 0x0000FFu);
  EXPECT_EQ(ColorOfLevel(255, false), 0xFF0000u);
  EXPECT_EQ(ColorOfLevel(100, false), MakeRGB(100, 0, 155));
  // Full spectrum: b = 255 - a; red, yellow at b = 85, green at 170, blue.
  EXPECT_EQ(ColorOfLevel(255, true), 0xFF0000u);
  EXPECT_EQ(ColorOfLevel(170, true), MakeRGB(255, 255, 0));
  EXPECT_EQ(ColorOfLevel(85, true), MakeRGB(0, 255, 0));
  EXPECT_EQ(ColorOfLevel(0, true), MakeRGB(0, 0, 255));
  EXPECT_EQ(ColorOfLevel(200, true), MakeRGB(255, 165, 0));  // b = 55: 3 b = 165
  // Bands of n = 5: level Round(k / 5 x 255).
  EXPECT_EQ(BandColor(0, 5, false, false), ColorOfLevel(0, false));
  EXPECT_EQ(BandColor(2, 5, false, false), ColorOfLevel(102, false));
  EXPECT_EQ(BandColor(6, 5, false, false), ColorOfLevel(255, false));
  // Black and white: band 0 black, band k grey (k - 1) x 254 div n + 1.
  EXPECT_EQ(BandColor(0, 5, false, true), 0u);
  EXPECT_EQ(BandColor(1, 5, false, true), MakeRGB(1, 1, 1));
  EXPECT_EQ(BandColor(3, 5, false, true), MakeRGB(102, 102, 102));
  EXPECT_EQ(BandColor(6, 5, false, true), MakeRGB(255, 255, 255));
  // No level between the bounds: the band above is still a grey.
  EXPECT_EQ(BandColor(1, 0, false, true), MakeRGB(1, 1, 1));
}

// n = 5, frame top 50, bottom 450 (H = 400), right 500: the pitch is
// 0.95 x 400 / 7 = 54.29 pixels.
TEST(PlotBands, LegendBarAndLabelsAtHandComputedPlaces) {
  TBandGrid grid;
  grid.ZLow = 0;
  grid.ZHigh = 10;
  grid.Step = 2;
  grid.Levels = 5;
  TBandLegendLayout lay = BandLegendLayout(grid, 50, 450, 500, 1);
  EXPECT_EQ(lay.X0, 520);
  EXPECT_EQ(lay.X1, 540);
  ASSERT_EQ(lay.Bands.size(), 7u);
  EXPECT_EQ(lay.Bands.front().Band, 6);
  EXPECT_EQ(lay.Bands.front().Top, 376);  // 50 + Round(6 x 54.29)
  EXPECT_EQ(lay.Bands.front().Height, 54);
  EXPECT_EQ(lay.Bands.back().Band, 0);
  EXPECT_EQ(lay.Bands.back().Top, 50);
  ASSERT_EQ(lay.Labels.size(), 6u);  // 400 >= Round(19) x 7: every label
  EXPECT_EQ(lay.Labels[0].Boundary, 6);
  EXPECT_EQ(lay.Labels[0].X, 550);
  EXPECT_EQ(lay.Labels[0].Y, 376);
  EXPECT_EQ(double(lay.Labels[0].Value), 10.0);
  EXPECT_EQ(lay.Labels[1].Y, 321);  // 50 + Round(271.43)
  EXPECT_EQ(double(lay.Labels[1].Value), 8.0);
  EXPECT_EQ(lay.Labels[5].Boundary, 1);
  EXPECT_EQ(lay.Labels[5].Y, 104);
  EXPECT_EQ(double(lay.Labels[5].Value), 0.0);
  EXPECT_EQ(lay.Extent, (TIntPoint{580, 114}));

  // A short plot (H = 100 < 133) writes only boundaries 6, 3 and 1; at
  // scale 2 everything right of the frame doubles.
  TBandLegendLayout shortLay = BandLegendLayout(grid, 50, 150, 500, 2);
  EXPECT_EQ(shortLay.X0, 540);
  EXPECT_EQ(shortLay.X1, 580);
  ASSERT_EQ(shortLay.Labels.size(), 3u);
  EXPECT_EQ(shortLay.Labels[0].Boundary, 6);
  EXPECT_EQ(shortLay.Labels[1].Boundary, 3);
  EXPECT_EQ(shortLay.Labels[1].Y, 91);  // 50 + Round(3 x 13.57)
  EXPECT_EQ(double(shortLay.Labels[1].Value), 4.0);
  EXPECT_EQ(shortLay.Labels[2].Boundary, 1);
  EXPECT_EQ(shortLay.Labels[0].X, 600);
}

TEST(PlotBands, PlaneGradientThroughThreePoints) {
  const Extended x[3] = {0, 1, 0}, y[3] = {0, 0, 1}, z[3] = {5, 7, 2};
  Extended a, b;
  PlaneGradient(x, y, z, a, b);
  EXPECT_NEAR(double(a), 2.0, 1e-15);
  EXPECT_NEAR(double(b), -3.0, 1e-15);
  const Extended xl[3] = {0, 1, 2}, yl[3] = {0, 1, 2};  // a line: no plane
  PlaneGradient(xl, yl, z, a, b);
  EXPECT_EQ(double(a), 0.0);
  EXPECT_EQ(double(b), 0.0);
}

// z = x^2 + 3 y^2 on a 2 x 2 grid over 0..2, arrows on every cell, length
// 60. The triangle (i, j), (i+1, j+1), (i+1, j) has a = 2i + 1 and
// b = 3 (2j + 1): magnitudes sqrt 10, 18, 82, 90. The plot box is x 100..300,
// y 200 (bottom) .. 0 (top).
TEST(PlotBands, GradientArrowsPointDownhillWithHandComputedLengths) {
  TGridCurve curve = MakeGridCurve(2, 0, 2, 0, 2, [](Extended x, Extended y) { return x * x + 3 * y * y; }, 0, 20, 5);
  curve.Y[11] = 1;
  curve.Y[13] = 60;
  curve.Y[14] = 3;
  TBandGrid grid;
  ASSERT_TRUE(ReadBandGrid(curve.X, curve.Y, grid));
  std::vector<TGradientArrow> arrows = ComputeGradientArrows(grid, LinearDataToPixel(100, 0, 300, 200, 0, 2, 0, 2), 1);
  ASSERT_EQ(arrows.size(), 4u);
  // Cells in order (0,0), (0,1), (1,0), (1,1).
  struct Expect { TIntPoint Centre; int A, D; };
  const Expect expected[4] = {
      {{150, 150}, 0, 0},    // smallest magnitude: a circle
      {{150, 50}, 4, -39},   // m = 931.77, slope 9: dx 102.90, dy -926.07
      {{250, 150}, 5, -5},   // m = 170.82, slope 1: dx 120.79, dy -120.79
      {{250, 50}, 13, -40},  // m = 1000, slope 3: dx 316.23, dy -948.68
  };
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(arrows[k].Centre, expected[k].Centre) << k;
    EXPECT_EQ(arrows[k].A, expected[k].A) << k;
    EXPECT_EQ(arrows[k].D, expected[k].D) << k;
  }
  EXPECT_TRUE(arrows[0].Circle());
  // Density 2 takes cell (0, 0) only; a flat grid gives circles.
  curve.Y[11] = 2;
  ASSERT_TRUE(ReadBandGrid(curve.X, curve.Y, grid));
  EXPECT_EQ(ComputeGradientArrows(grid, LinearDataToPixel(100, 0, 300, 200, 0, 2, 0, 2), 1).size(), 1u);
  curve.Y[11] = 0;
  ASSERT_TRUE(ReadBandGrid(curve.X, curve.Y, grid));
  EXPECT_TRUE(ComputeGradientArrows(grid, LinearDataToPixel(100, 0, 300, 200, 0, 2, 0, 2), 1).empty());
}

}  // namespace
}  // namespace kov
