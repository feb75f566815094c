// The 3-D view of a surface plot: reading the height field out of the
// surface curve (kind 6), the colours of the surface and its legend, the
// stored view state, the camera and its projection, and the scene as a list
// of flat primitives sorted far to near, so that a painter only has to draw
// them in order. No graphics library is involved: the view draws offscreen
// and in tests the same way.
//
// The surface curve keeps, counted here from 0:
//   X[0] nx, Y[0] ny; X[1], X[2] / Y[1], Y[2] lowest and highest x / y (in
//   decades on a logarithmic axis); X[3] lowest z, Y[3] highest z; X[4] 1 =
//   legend shown; X[5..7] camera position; Y[5..7] the height field's scale;
//   X[8], X[9] / Y[8], Y[9] the x / y sampling range; X[10], Y[10] the range
//   of the colour variable; from 20 on the heights (X) and colour values (Y)
//   of node (i, j), normalised to 0..1, at 20 + i (nx + 1) + j.
//
// Scene coordinates: the height field's own x, y and height h span -1..1;
// the world has Y upwards, and a surface point (x, y, h) with the scale
// (sx, sy, sz) lies at world (sx x, sz h, -sy y).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kov {

struct TVec3 {
  double X = 0, Y = 0, Z = 0;
};

// ---- The surface curve
// 1-based element number of the node nearest to the height field point
// (x, y) in -1..1: 21 + i (nx + 1) + j.
int SurfaceElement(int nx, int ny, double x, double y);

// Colour modes of the "Color" check box: unchecked grey, checked rainbow,
// grayed blue to red.
enum TSurfaceColorMode : uint8_t { scmGrey = 0, scmRainbow = 1, scmBlueRed = 2 };

struct TRGBf {
  double R = 0, G = 0, B = 0;
};
// The colour of a normalised colour value s (the surface's colour after the
// colour scale).
TRGBf SurfaceColor(double s, TSurfaceColorMode mode);

struct TSurfaceGrid {
  int Nx = 0, Ny = 0;
  double XLow = 0, XHigh = 0, YLow = 0, YHigh = 0;
  double ZLow = 0, ZHigh = 0;
  double ColorLow = 0, ColorHigh = 0;
  bool LegendShown = false;
  TVec3 Camera{3, 4, 8};
  TVec3 Scale{1, 1, 1};
  double XSampleMin = -1, XSampleMax = 1, YSampleMin = -1, YSampleMax = 1;
  std::vector<double> Heights;  // 1-based element k at k - 21
  std::vector<double> Colors;
};
// False when a value array is missing or too short for its grid; the view
// then shows no surface.
bool ReadSurfaceGrid(std::span<const long double> x, std::span<const long double> y,
                     TSurfaceGrid& grid);

// ---- The view's controls and what of them the plot keeps
struct TView3DState {
  uint8_t XGrid = 1, YGrid = 1, ZGrid = 1;  // the grid planes YZ, XZ, XY shown
  uint8_t Lighting = 0;
  uint8_t Perspective = 0;
  uint8_t Axes = 1;        // 0 hidden, 1 with letters, 2 without letters
  uint8_t XGridLines = 1;  // grid lines on the surface
  uint8_t YGridLines = 1;
  uint8_t ColorMode = scmRainbow;
  uint8_t Legend = 1;
  int XGridPosition = 0, YGridPosition = 0, ZGridPosition = 0;  // -500..500
  int FocalLength = 100;                                        // 10..500
  int Resolution = 60;                                          // 0..100
  int ColorBar = 500;                                           // 200..1000
};
constexpr int GridPositionMax = 500;
constexpr int ColorBarMax = 1000;
constexpr int FocalLengthMin = 10, FocalLengthMax = 500;

// The view of a new surface plot.
TView3DState NewSurfaceView();
// From the plot's View3DOptions[1..11] and View3DValues[1..9] (passed from
// their first entry); the legend from the curve.
TView3DState ReadView3D(std::span<const uint8_t> options, std::span<const int32_t> values,
                        bool legendShown);
void WriteView3D(const TView3DState& view, std::span<uint8_t> options, std::span<int32_t> values);

// The camera positions of the "Front", "Side" and "Top" buttons.
TVec3 FrontCamera();
TVec3 SideCamera();
TVec3 TopCamera();

// The x sampling step of a resolution position (0.025 at 0, 0.005 at 100).
double SamplingStep(int resolution);
// 10 to the power (position / 10), for the scale track bars (-10..10).
double ScaleOfPosition(int position);
// The value shown for a grid position between lo and hi.
double GridPositionValue(int position, double lo, double hi);
// The position of a typed value, inverse of GridPositionValue.
int GridPositionOfValue(double value, double lo, double hi);

// Scale limits of the surface along x or y: the sampling range Min..Max of
// the height field (-1..1 spans lo..hi) shown as values, and the range of
// values typed back.
void SamplingLimitsShown(double samplingMin, double samplingMax, double lo, double hi, double& shownMin,
                         double& shownMax);
void SamplingOfLimits(double shownMin, double shownMax, double lo, double hi, double& samplingMin,
                      double& samplingMax);

// The text of a grid position's value edit: lo..hi across the track bar,
// 10 to that power on a logarithmic axis; automatic format, 4 digits.
std::string GridValueText(int position, double lo, double hi, bool logarithmic);
// The read-out of the surface under the X and Y grid planes: "at x=.. and
// y=..,   z=.." and, when the colour follows another variable, its value.
// False (Text unchanged) when the planes cross outside the grid.
struct TSurfaceNames {
  std::string X, Y, Z, Color;  // Color empty or equal to Z: the colour follows z
  bool XLog = false, YLog = false;
};
bool SurfaceReadout(const TSurfaceGrid& grid, int xPosition, int yPosition, const TSurfaceNames& names,
                    std::string& text);

// ---- Camera and projection
struct TCamera3D {
  TVec3 Position{3, 4, 8};
  TVec3 Target{0, 0, 0};
  double FocalLength = 100;  // the track bar's position
  bool Perspective = false;
};
struct TProjected {
  double X = 0, Y = 0;  // pixels from the viewport's top left
  double Depth = 0;     // distance along the line of sight
  bool InFront = true;
};
// Pixels per unit: perspective focal x min(width, height) / 32 per unit of
// the tangent; orthogonal the same with focal / 10 per world unit.
TProjected Project(const TCamera3D& camera, int width, int height, const TVec3& world);
// The camera moves around its target: pitch (degrees, up positive) about the
// view's right axis, turn (degrees) about the world's vertical.
void MoveAroundTarget(TCamera3D& camera, double pitchDegrees, double turnDegrees);
// A surface point in world coordinates.
TVec3 SurfaceToWorld(double x, double y, double h, const TVec3& scale);

// ---- The scene
struct TScenePrimitive {
  enum TKind : uint8_t { Face, Line, Letter } Kind = Face;
  std::vector<TVec3> Points;  // world coordinates
  uint32_t Color = 0;         // 0x00RRGGBB
  char Text = 0;              // Letter
  double Bias = 0;            // depth bias towards the viewer (lines on the surface)
};
struct TProjectedPrimitive {
  const TScenePrimitive* Source = nullptr;
  std::vector<std::array<double, 2>> Points;
  double Depth = 0;
};

// Height and colour of the surface at the height field point (x, y) in
// -1..1: the height event. False (nothing set) without a grid.
bool SurfaceHeight(const TSurfaceGrid& grid, const TView3DState& view, double x, double y,
                   double& h, TRGBf& color);

// The same between the nodes: height and colour value interpolated from the
// four nodes around the point, so that a surface sampled finer than its grid
// is smooth rather than a flight of steps. The surface and its grid lines
// are drawn from it.
bool SurfaceSample(const TSurfaceGrid& grid, const TView3DState& view, double x, double y, double& h,
                   TRGBf& color);

// Every primitive of the scene: the surface faces, its grid lines, the grid
// planes, the axes and their letters (the letters drawn after everything
// else, so that the surface never hides them).
std::vector<TScenePrimitive> BuildScene(const TSurfaceGrid& grid, const TView3DState& view);
// Projected and sorted far to near; primitives behind the camera are left
// out.
std::vector<TProjectedPrimitive> ProjectScene(const std::vector<TScenePrimitive>& scene,
                                              const TCamera3D& camera, int width, int height);

// ---- The legend drawn over the scene
struct TLegend3DBand {
  int Top = 0, Height = 0, Width = 0;
  uint32_t Color = 0;
};
struct TLegend3DLabel {
  int X = 0, Y = 0;
  double Value = 0;
};
// Its screen layout (drawing scale 1) enlarged as a whole at a larger scale:
// a picture shows the legend as the window does, only bigger. AreaHeight (0:
// no limit) is the height of the view it is drawn over: a shorter view moves
// the legend up and, when that is not enough, packs it closer.
struct TLegend3D {
  int BoxWidth = 0;                    // white box (0, BoxTop) .. (BoxWidth, BoxBottom)
  int BoxTop = 100, BoxBottom = 300;
  std::vector<TLegend3DBand> Bands;    // n = 10 down to 0
  std::vector<TLegend3DLabel> Labels;  // i = 0 .. 10
};
TLegend3D Legend3DLayout(const TSurfaceGrid& grid, const TView3DState& view, double drawScale,
                         int AreaHeight = 0);

}  // namespace kov
