#include <gtest/gtest.h>

#include <cmath>

#include "core/DrawingCodes.h"
#include "plot/Plot3D.h"

namespace kov {
namespace {

// A surface curve of n x n cells whose normalised height at node (i, j) is
// h(i, j) and whose colour follows the height.
struct TSurfaceCurve {
  std::vector<long double> X, Y;
};
TSurfaceCurve MakeSurface(int n, double (*h)(int, int)) {
  TSurfaceCurve c;
  size_t count = static_cast<size_t>(n + 1) * (n + 1) + 20;
  c.X.assign(count, 0);
  c.Y.assign(count, 0);
  c.X[0] = c.Y[0] = n;
  c.X[1] = 0, c.X[2] = 1, c.Y[1] = 0, c.Y[2] = 1;
  c.X[3] = 100, c.Y[3] = 200;  // lowest and highest z
  c.X[4] = 1;
  c.X[5] = 3, c.X[6] = 4, c.X[7] = 8;
  c.Y[5] = c.Y[6] = c.Y[7] = 1;
  c.X[8] = c.Y[8] = -1;
  c.X[9] = c.Y[9] = 1;
  c.X[10] = 100, c.Y[10] = 200;  // the colours follow z
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) c.X[20 + i * (n + 1) + j] = c.Y[20 + i * (n + 1) + j] = h(i, j);
  return c;
}

TEST(Plot3D, ElementOfAHeightFieldPoint) {
  // nx = ny = 2: (-1, 1) reads 21 + 0 + 2, (1, -1) reads 21 + 2 x 3 + 0.
  EXPECT_EQ(SurfaceElement(2, 2, -1, 1), 23);
  EXPECT_EQ(SurfaceElement(2, 2, 1, -1), 27);
  EXPECT_EQ(SurfaceElement(2, 2, 0, 0), 25);
  EXPECT_EQ(SurfaceElement(2, 2, -0.4, 0.6), 21 + 1 * 3 + 2);  // i = Round(0.6), j = Round(1.6)
  // Points beyond the field keep to its edge.
  EXPECT_EQ(SurfaceElement(2, 2, -3, 5), 23);
  EXPECT_EQ(SurfaceElement(4, 3, 1, 1), 21 + 4 * 5 + 3);
}

TEST(Plot3D, HeightAndColourFromTheNearestNode) {
  TSurfaceCurve c = MakeSurface(2, [](int i, int j) { return (i * 3 + j) / 8.0; });
  TSurfaceGrid grid;
  ASSERT_TRUE(ReadSurfaceGrid(c.X, c.Y, grid));
  TView3DState view;
  double h = 0;
  TRGBf colour;
  ASSERT_TRUE(SurfaceHeight(grid, view, 1, -1, h, colour));  // node (2, 0): 6 / 8
  EXPECT_DOUBLE_EQ(h, 6 / 8.0 * 2 - 1);
  // The colour scale at 250 of 1000 halves the colour value: s = 0.375.
  view.ColorBar = 250;
  view.ColorMode = scmGrey;
  ASSERT_TRUE(SurfaceHeight(grid, view, 1, -1, h, colour));
  EXPECT_DOUBLE_EQ(colour.R, 0.375);
  EXPECT_DOUBLE_EQ(colour.B, 0.375);
  // A short array is no surface.
  c.X.pop_back();
  EXPECT_FALSE(ReadSurfaceGrid(c.X, c.Y, grid));
  EXPECT_FALSE(SurfaceHeight(grid, view, 0, 0, h, colour));
}

// Sampled finer than its grid, a surface runs smoothly between the nodes:
// a ramp rising along x by a half per grid interval gives faces whose
// corners lie on the ramp, not a flight of steps.
TEST(Plot3D, TheSurfaceIsInterpolatedBetweenItsNodes) {
  TSurfaceCurve c = MakeSurface(2, [](int i, int j) { return (2 * i + j) / 6.0; });
  TSurfaceGrid grid;
  ASSERT_TRUE(ReadSurfaceGrid(c.X, c.Y, grid));
  TView3DState view = NewSurfaceView();
  double h = 0;
  TRGBf colour;
  // Halfway from node i = 0 to 1 along x, a quarter from j = 1 to 2 along y:
  // on the plane through the nodes, (2 x 0.5 + 1.25) / 6.
  ASSERT_TRUE(SurfaceSample(grid, view, -0.5, 0.25, h, colour));
  EXPECT_NEAR(h, (2 * 0.5 + 1.25) / 6 * 2 - 1, 1e-12);
  // At a node it is the node's value.
  ASSERT_TRUE(SurfaceSample(grid, view, 1, -1, h, colour));
  EXPECT_NEAR(h, 4 / 6.0 * 2 - 1, 1e-12);
  view.Resolution = 0;
  view.XGridLines = view.YGridLines = 0;
  const TVec3& s = grid.Scale;
  for (const TScenePrimitive& p : BuildScene(grid, view)) {
    if (p.Kind != TScenePrimitive::Face) continue;
    for (const TVec3& v : p.Points) {
      const double x = v.X / s.X, y = -v.Z / s.Y, height = v.Y / s.Z;
      ASSERT_NEAR(height, (2 * (x + 1) + (y + 1)) / 6 * 2 - 1, 1e-9) << x << " " << y;
    }
  }
}

TEST(Plot3D, SurfaceColoursOfTheThreeModes) {
  struct Case { double S; TSurfaceColorMode Mode; double R, G, B; };
  const Case cases[] = {
      {1, scmRainbow, 1, 0, 0},     {0.5, scmRainbow, 0.5, 1, 0}, {0, scmRainbow, 0, 0, 1},
      {0.8, scmRainbow, 1, 0.6, 0}, {0.25, scmRainbow, 0, 0.75, 0.25},
      {0.3, scmBlueRed, 0.3, 0, 0.7}, {0.3, scmGrey, 0.3, 0.3, 0.3},
  };
  for (const Case& c : cases) {
    TRGBf rgb = SurfaceColor(c.S, c.Mode);
    EXPECT_NEAR(rgb.R, c.R, 1e-12) << c.S << " mode " << int(c.Mode);
    EXPECT_NEAR(rgb.G, c.G, 1e-12) << c.S << " mode " << int(c.Mode);
    EXPECT_NEAR(rgb.B, c.B, 1e-12) << c.S << " mode " << int(c.Mode);
  }
}

TEST(Plot3D, TrackBarFormulas) {
  EXPECT_DOUBLE_EQ(SamplingStep(0), 0.025);
  EXPECT_DOUBLE_EQ(SamplingStep(100), 0.005);
  EXPECT_NEAR(ScaleOfPosition(-10), 0.1, 1e-15);
  EXPECT_NEAR(ScaleOfPosition(10), 10, 1e-13);
  EXPECT_DOUBLE_EQ(ScaleOfPosition(0), 1);
  // Grid position -500..500 across lo..hi, and back.
  EXPECT_DOUBLE_EQ(GridPositionValue(-500, 2, 12), 2);
  EXPECT_DOUBLE_EQ(GridPositionValue(0, 2, 12), 7);
  EXPECT_DOUBLE_EQ(GridPositionValue(250, 2, 12), 9.5);
  EXPECT_EQ(GridPositionOfValue(9.5, 2, 12), 250);
  EXPECT_EQ(GridPositionOfValue(40, 2, 12), 500);
}

TEST(Plot3D, ViewStateRoundTripsThroughThePlotRecord) {
  TView3DState v;
  v.XGrid = 0;
  v.Perspective = 1;
  v.Axes = 2;
  v.XGridLines = 0;
  v.YGridLines = 1;
  v.ColorMode = scmBlueRed;
  v.XGridPosition = -120;
  v.ZGridPosition = 300;
  v.FocalLength = 240;
  v.Resolution = 75;
  v.ColorBar = 800;
  uint8_t options[11] = {};
  int32_t values[9] = {};
  WriteView3D(v, options, values);
  const uint8_t expectedOptions[8] = {0, 1, 1, 0, 1, 2, 2, 2};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(options[k], expectedOptions[k]) << "option " << k + 1;
  const int32_t expectedValues[6] = {-120, 0, 300, 240, 75, 800};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(values[k], expectedValues[k]) << "value " << k + 1;
  TView3DState back = ReadView3D(options, values, false);
  EXPECT_EQ(back.XGrid, 0);
  EXPECT_EQ(back.Axes, 2);
  EXPECT_EQ(back.XGridLines, 0);
  EXPECT_EQ(back.YGridLines, 1);
  EXPECT_EQ(back.ColorMode, scmBlueRed);
  EXPECT_EQ(back.FocalLength, 240);
  EXPECT_EQ(back.ColorBar, 800);
  EXPECT_EQ(back.Legend, 0);
  // A plot stored before its view was (all zero) gets track bars within
  // their ranges.
  uint8_t zeroOptions[11] = {};
  int32_t zeroValues[9] = {};
  TView3DState fresh = ReadView3D(zeroOptions, zeroValues, true);
  EXPECT_EQ(fresh.FocalLength, FocalLengthMin);
  EXPECT_EQ(fresh.ColorBar, 200);
  EXPECT_EQ(fresh.Legend, 1);
}

// A camera on the world's Z axis at 10 looking at the origin, viewport
// 320 x 320: 10 pixels per unit and focal unit.
TEST(Plot3D, ProjectionOfAKnownCamera) {
  TCamera3D camera;
  camera.Position = {0, 0, 10};
  camera.FocalLength = 100;
  camera.Perspective = false;  // orthogonal: 100 / 10 x 10 = 100 pixels per unit
  TProjected p = Project(camera, 320, 320, {1, 0, 0});
  EXPECT_NEAR(p.X, 260, 1e-9);
  EXPECT_NEAR(p.Y, 160, 1e-9);
  EXPECT_NEAR(p.Depth, 10, 1e-12);
  p = Project(camera, 320, 320, {0, 1, 0});
  EXPECT_NEAR(p.X, 160, 1e-9);
  EXPECT_NEAR(p.Y, 60, 1e-9);
  camera.Perspective = true;  // 100 x 10 = 1000 pixels per unit of x / depth
  p = Project(camera, 320, 320, {1, 0, 0});
  EXPECT_NEAR(p.X, 260, 1e-9);
  p = Project(camera, 320, 320, {1, 0, 5});
  EXPECT_NEAR(p.X, 360, 1e-9);
  EXPECT_NEAR(p.Depth, 5, 1e-12);
  EXPECT_FALSE(Project(camera, 320, 320, {0, 0, 11}).InFront);

  // From "Top" the surface's x runs to the right and its y upwards.
  camera.Position = TopCamera();
  camera.Perspective = false;
  TProjected centre = Project(camera, 320, 320, SurfaceToWorld(0, 0, 0, {1, 1, 1}));
  TProjected east = Project(camera, 320, 320, SurfaceToWorld(1, 0, 0, {1, 1, 1}));
  TProjected north = Project(camera, 320, 320, SurfaceToWorld(0, 1, 0, {1, 1, 1}));
  EXPECT_GT(east.X, centre.X + 90);
  EXPECT_NEAR(east.Y, centre.Y, 1e-9);
  EXPECT_LT(north.Y, centre.Y - 90);
  // Height goes up the world's Y axis, scaled.
  TVec3 w = SurfaceToWorld(0.5, 0.25, -1, {2, 4, 3});
  EXPECT_DOUBLE_EQ(w.X, 1);
  EXPECT_DOUBLE_EQ(w.Y, -3);
  EXPECT_DOUBLE_EQ(w.Z, -1);
}

TEST(Plot3D, RotationKeepsTheDistanceAndStopsShortOfTheVertical) {
  TCamera3D camera;
  camera.Position = {0, 0, 10};
  MoveAroundTarget(camera, 0, 90);
  EXPECT_NEAR(camera.Position.X, 10, 1e-9);
  EXPECT_NEAR(camera.Position.Z, 0, 1e-9);
  MoveAroundTarget(camera, 30, 0);
  EXPECT_NEAR(camera.Position.Y, 5, 1e-9);
  MoveAroundTarget(camera, 200, 0);
  double r = std::sqrt(camera.Position.X * camera.Position.X + camera.Position.Y * camera.Position.Y +
                       camera.Position.Z * camera.Position.Z);
  EXPECT_NEAR(r, 10, 1e-9);
  EXPECT_NEAR(camera.Position.Y, 10 * std::sin(89 * 3.14159265358979323846 / 180), 1e-9);
}

TEST(Plot3D, SceneIsSortedFarToNearAndCarriesTheAxisLetters) {
  TSurfaceCurve c = MakeSurface(2, [](int i, int) { return i / 2.0; });
  TSurfaceGrid grid;
  ASSERT_TRUE(ReadSurfaceGrid(c.X, c.Y, grid));
  TView3DState view = NewSurfaceView();
  view.Resolution = 0;  // step 0.025: 80 x 80 faces
  std::vector<TScenePrimitive> scene = BuildScene(grid, view);
  int faces = 0, letters = 0, lines = 0;
  std::string names;
  for (const TScenePrimitive& p : scene) {
    if (p.Kind == TScenePrimitive::Face) ++faces;
    if (p.Kind == TScenePrimitive::Line) ++lines;
    if (p.Kind == TScenePrimitive::Letter) {
      ++letters;
      names += p.Text;
    }
  }
  EXPECT_EQ(faces, 80 * 80);
  EXPECT_EQ(names, "XYZ");
  // 2 x 19 surface lines of 100 segments, 3 grid planes of 22 lines cut in
  // 10, 3 axes cut in 10.
  EXPECT_EQ(lines, 2 * 19 * 100 + 3 * 22 * 10 + 3 * 10);
  TCamera3D camera;
  camera.Position = grid.Camera;
  std::vector<TProjectedPrimitive> drawn = ProjectScene(scene, camera, 634, 384);
  ASSERT_EQ(drawn.size(), scene.size());
  for (size_t k = 1; k < drawn.size(); ++k) ASSERT_GE(drawn[k - 1].Depth, drawn[k].Depth);
  // The letters come last, over the surface (the Y letter lies behind it
  // from this camera).
  for (size_t k = drawn.size() - 3; k < drawn.size(); ++k)
    EXPECT_EQ(drawn[k].Source->Kind, TScenePrimitive::Letter) << k;
  // Axes in grey state: no letters; without grid lines and planes only faces
  // and axes remain.
  view.Axes = 2;
  view.XGridLines = view.YGridLines = 0;
  view.XGrid = view.YGrid = view.ZGrid = 0;
  scene = BuildScene(grid, view);
  EXPECT_EQ(scene.size(), size_t(80 * 80 + 30));
}

TEST(Plot3D, LegendBandsAndLabels) {
  TSurfaceCurve c = MakeSurface(2, [](int, int) { return 0.5; });
  TSurfaceGrid grid;
  ASSERT_TRUE(ReadSurfaceGrid(c.X, c.Y, grid));  // z from 100 to 200
  TView3DState view;
  TLegend3D lay = Legend3DLayout(grid, view, 1);
  EXPECT_EQ(lay.BoxWidth, 70);
  ASSERT_EQ(lay.Bands.size(), 11u);
  EXPECT_EQ(lay.Bands[0].Top, 100 + 167);  // band 10: Round(2000 / 12)
  EXPECT_EQ(lay.Bands[0].Height, 17);
  EXPECT_EQ(lay.Bands[0].Color, 0xFF0000u);   // rainbow: band 10 red
  EXPECT_EQ(lay.Bands[10].Color, 0x0000FFu);  // band 0 blue
  EXPECT_EQ(lay.Bands[5].Color, MakeRGB(129, 255, 0));  // b = Round(127.5) = 128: 3 b - 255
  ASSERT_EQ(lay.Labels.size(), 11u);
  EXPECT_EQ(lay.Labels[0].X, 30);
  EXPECT_EQ(lay.Labels[0].Y, 269);  // 100 + Round(166.67 + 2)
  EXPECT_DOUBLE_EQ(lay.Labels[0].Value, 200);
  EXPECT_DOUBLE_EQ(lay.Labels[10].Value, 100);
  EXPECT_EQ(lay.Labels[10].Y, 102);
  // The numbers are those of the variable the colours follow: a surface
  // coloured by another variable shows that variable's range, not z's.
  grid.ColorLow = 1, grid.ColorHigh = 40;
  lay = Legend3DLayout(grid, view, 1);
  EXPECT_DOUBLE_EQ(lay.Labels[0].Value, 40);  // the bottom band, red: the highest value
  EXPECT_DOUBLE_EQ(lay.Labels[5].Value, 20.5);
  EXPECT_DOUBLE_EQ(lay.Labels[10].Value, 1);
  // With the colour scale at its top (1000, twice the middle) the colours
  // run through their spectrum over the lower half of the values: the red
  // band is the middle value, the blue one still the lowest.
  view.ColorBar = 1000;
  lay = Legend3DLayout(grid, view, 1);
  EXPECT_DOUBLE_EQ(lay.Labels[0].Value, 20.5);
  EXPECT_DOUBLE_EQ(lay.Labels[8].Value, 1 + 39 * 0.1);
  EXPECT_DOUBLE_EQ(lay.Labels[10].Value, 1);
  view.ColorBar = 500;
  // A range through zero labels its middle 0, not a remainder of adding
  // tenths.
  grid.ColorLow = -0.3, grid.ColorHigh = 0.7;
  lay = Legend3DLayout(grid, view, 1);
  EXPECT_EQ(lay.Labels[7].Value, 0.0);
  view.ColorMode = scmGrey;
  lay = Legend3DLayout(grid, view, 2);
  EXPECT_EQ(lay.Bands[10].Color, 0u);
  EXPECT_EQ(lay.Bands[0].Color, MakeRGB(229, 229, 229));  // 9 x 254 div 10 + 1
  EXPECT_EQ(lay.Bands[0].Width, 40);
  EXPECT_EQ(lay.Labels[0].X, 60);
  // In a picture at twice the screen's scale the legend is the screen's
  // legend enlarged: the bands and their numbers twice as low and as tall
  // (the numbers' font is twice as big), so the numbers keep a band each.
  EXPECT_EQ(lay.Bands[0].Top, 2 * (100 + 167));
  EXPECT_EQ(lay.Bands[0].Height, 2 * 17);
  EXPECT_EQ(lay.Labels[0].Y, 2 * 269);
  EXPECT_EQ(lay.Labels[10].Y, 2 * 102);
  EXPECT_EQ(lay.BoxTop, 200);
  EXPECT_EQ(lay.BoxBottom, 600);
  // A view shorter than the legend (box 100..300) moves it up into the room
  // above; shorter than the box itself, it also packs the rows closer.
  view.ColorMode = scmRainbow;
  struct Fit {
    int area, boxTop, boxBottom, band10Top, band10Height, label0Y, label10Y;
  };
  for (const Fit& f : {Fit{400, 100, 300, 267, 17, 269, 102},   // room enough: as laid out
                       Fit{251, 50, 250, 217, 17, 219, 52},      // 50 px up (row 250 the last)
                       Fit{151, 0, 150, 125, 13, 127, 2}}) {     // 100 px up, then x 0.75
    SCOPED_TRACE(f.area);
    lay = Legend3DLayout(grid, view, 1, f.area);
    EXPECT_EQ(lay.BoxTop, f.boxTop);
    EXPECT_EQ(lay.BoxBottom, f.boxBottom);
    EXPECT_EQ(lay.Bands[0].Top, f.band10Top);
    EXPECT_EQ(lay.Bands[0].Height, f.band10Height);  // at 151: (284 - 100) x 0.75 = 138, less 125
    EXPECT_EQ(lay.Labels[0].Y, f.label0Y);
    EXPECT_EQ(lay.Labels[10].Y, f.label10Y);
  }
}

// nx = ny = 2 over x 0..4, y 10..20, z 100..200, colour 0..50; node (i, j)
// has the normalised height (3 i + j) / 8 and colour 0.5.
TEST(Plot3D, ReadoutUnderTheGridPlanes) {
  TSurfaceCurve c = MakeSurface(2, [](int i, int j) { return (i * 3 + j) / 8.0; });
  c.X[2] = 4, c.Y[1] = 10, c.Y[2] = 20;
  c.X[10] = 0, c.Y[10] = 50;
  for (size_t k = 20; k < c.Y.size(); ++k) c.Y[k] = 0.5;
  TSurfaceGrid grid;
  ASSERT_TRUE(ReadSurfaceGrid(c.X, c.Y, grid));
  TSurfaceNames names{"T", "P", "h", "h"};
  std::string text = "unchanged";
  // Positions 0 and 500: node (1, 2), height 5 / 8 of 100..200.
  ASSERT_TRUE(SurfaceReadout(grid, 0, 500, names, text));
  EXPECT_EQ(text, "at T=2 and P=20,   h=162.5");
  names.Color = "c";
  names.XLog = true;  // x shown as 10^2
  ASSERT_TRUE(SurfaceReadout(grid, 0, 500, names, text));
  EXPECT_EQ(text, "at T=100 and P=20,   h=162.5 and  c=25");
  text = "unchanged";
  EXPECT_FALSE(SurfaceReadout(grid, 800, 0, names, text));
  EXPECT_EQ(text, "unchanged");
  // A long X name is cut with "at " to 33 characters.
  names.X = std::string(40, 'x');
  ASSERT_TRUE(SurfaceReadout(grid, 0, 500, names, text));
  EXPECT_EQ(text.substr(0, 34), "at " + std::string(30, 'x') + "=");
  EXPECT_EQ(GridValueText(-500, 0, 4, false), "0");
  EXPECT_EQ(GridValueText(250, 0, 4, false), "3");
}

// x from 0 to 10: the sampling range -1..1 shows 0..10; a minimum of 2.5
// samples from -0.5; showing and confirming unchanged keeps the range.
TEST(Plot3D, ScaleLimitsAndTheirSamplingRange) {
  double shownMin, shownMax, sMin = -1, sMax = 1;
  SamplingLimitsShown(-1, 1, 0, 10, shownMin, shownMax);
  EXPECT_DOUBLE_EQ(shownMin, 0);
  EXPECT_DOUBLE_EQ(shownMax, 10);
  SamplingOfLimits(2.5, 12, 0, 10, sMin, sMax);
  EXPECT_DOUBLE_EQ(sMin, -0.5);
  EXPECT_DOUBLE_EQ(sMax, 1.4);
  for (double a : {-0.37, 0.2}) {
    SamplingLimitsShown(a, a + 1.3, 3, 7.5, shownMin, shownMax);
    SamplingOfLimits(shownMin, shownMax, 3, 7.5, sMin, sMax);
    EXPECT_NEAR(sMin, a, 1e-14);
    EXPECT_NEAR(sMax, a + 1.3, 1e-14);
  }
  // A surface without extent keeps its range.
  sMin = -1, sMax = 1;
  SamplingOfLimits(5, 9, 4, 4, sMin, sMax);
  EXPECT_EQ(sMin, -1);
  EXPECT_EQ(sMax, 1);
}

}  // namespace
}  // namespace kov
