// X-Y-Z plots on paper: colour bands, their legend and gradient arrows
// probed pixel by pixel or read from a recording canvas, and the 3-D view
// rendered offscreen (a known camera over a flat surface), turned with the
// mouse and kept in the plot record.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>
#include <functional>

#include "plot/ui/Plot3DPanel.h"
#include "plot/ui/Plot3DView.h"
#include "plot/ui/PlotXYZDraw.h"
#include "RecordingCanvas.h"
#include "SurfaceCurve.h"

using namespace kov;

namespace {

// A grid curve (kind 5) over [0, size]^2 with n x n cells.
TPlotCurveRec GridCurve(int n, Extended size, const std::function<Extended(Extended, Extended)>& z,
                        Extended zlo, Extended zhi, Extended step) {
  TPlotCurveRec c;
  c.CurveKind = CurveKindBands;
  size_t count = std::max<size_t>(static_cast<size_t>(n + 1) * (n + 1) + 3, 16);
  std::vector<Extended> x(count, 0), y(count, 0);
  x[0] = y[0] = n;
  x[1] = y[1] = 0;
  x[2] = y[2] = size;
  y[3] = zlo;
  y[4] = zhi;
  y[5] = step;
  y[11] = -5;  // colour bands
  y[12] = 10, y[13] = 60, y[14] = 3, y[15] = 1;
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) x[3 + (n + 1) * i + j] = z(size * i / n, size * j / n);
  c.SetPoints(std::move(x), std::move(y));
  c.ScaleMin[1] = c.ScaleMin[2] = 0;
  c.ScaleMax[1] = c.ScaleMax[2] = size;
  return c;
}

TXYZDrawContext Context(bool greys = false) {
  TXYZDrawContext c;
  c.PlotRect = {100, 50, 400, 350};
  c.Greys = greys;
  c.LabelSize = 10;
  return c;
}

QImage White(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

// Pixel of data (x, y) in the frame 100..400 x 350..50 over 0..4.
QPoint Pixel(double x, double y) { return QPoint(100 + int(std::lround(x / 4 * 300)), 350 - int(std::lround(y / 4 * 300))); }

QRgb Rgb(int r, int g, int b) { return qRgb(r, g, b); }

// z = x + y over 0..4, levels 1, 3, 5, 7 (n = 3): bands 0 .. 4.
TEST(PlotXYZDraw, BandsAndLegendShowTheBandColoursAtProbedPixels) {
  TPlotCurveRec curve = GridCurve(4, 4, [](Extended x, Extended y) { return x + y; }, 1, 7, 2);
  QImage image = White(600, 400);
  {
    QPainter painter(&image);
    DrawXYZPlot(painter, Context(), curve);
  }
  // Two-colour scale: band k of 3 at level Round(k / 3 x 255).
  EXPECT_EQ(image.pixel(Pixel(0.2, 0.2)), Rgb(0, 0, 255));      // z 0.4: band 0
  EXPECT_EQ(image.pixel(Pixel(1.1, 0.8)), Rgb(85, 0, 170));     // z 1.9: band 1
  EXPECT_EQ(image.pixel(Pixel(2.1, 1.9)), Rgb(170, 0, 85));     // z 4: band 2
  EXPECT_EQ(image.pixel(Pixel(3.0, 2.9)), Rgb(255, 0, 0));      // z 5.9: band 3
  EXPECT_EQ(image.pixel(Pixel(3.8, 3.8)), Rgb(255, 0, 0));      // z 7.6: band 4
  // Outside the frame and the legend the paper stays white.
  EXPECT_EQ(image.pixel(50, 200), Rgb(255, 255, 255));
  EXPECT_EQ(image.pixel(410, 200), Rgb(255, 255, 255));
  EXPECT_EQ(image.pixel(250, 380), Rgb(255, 255, 255));
  // The legend bar from x 420 to 440: band k from 50 + Round(57 k), 57 high;
  // band 0 (blue) at the top.
  EXPECT_EQ(image.pixel(430, 78), Rgb(0, 0, 255));
  EXPECT_EQ(image.pixel(430, 192), Rgb(170, 0, 85));
  EXPECT_EQ(image.pixel(430, 300), Rgb(255, 0, 0));

  // Black-and-white output: band 0 black, band k > 0 grey (k - 1) 254 div 3 + 1.
  QImage grey = White(600, 400);
  {
    QPainter painter(&grey);
    DrawXYZPlot(painter, Context(true), curve);
  }
  EXPECT_EQ(grey.pixel(Pixel(0.2, 0.2)), Rgb(0, 0, 0));
  EXPECT_EQ(grey.pixel(Pixel(2.1, 1.9)), Rgb(85, 85, 85));
  EXPECT_EQ(grey.pixel(Pixel(3.8, 3.8)), Rgb(255, 255, 255));
  EXPECT_EQ(grey.pixel(430, 192), Rgb(85, 85, 85));
}

TEST(PlotXYZDraw, LegendLabelsAreTheLevelsAtTheBandBoundaries) {
  TPlotCurveRec curve = GridCurve(4, 4, [](Extended x, Extended y) { return x + y; }, 1, 7, 2);
  TRecordingDevice device;
  TIntPoint extent;
  {
    QPainter painter(&device);
    DrawXYZPlot(painter, Context(), curve, &extent);
  }
  // The picture reaches past the labels as drawn (at x 450, one digit each)
  // and down to the bar's bottom, below the lowest label.
  EXPECT_GT(extent.X, 450);
  EXPECT_LT(extent.X, 480);
  EXPECT_GE(extent.Y, 50 + 228);
  const auto& texts = device.Engine.Texts;
  ASSERT_EQ(texts.size(), 4u);
  const char* values[4] = {"7", "5", "3", "1"};
  const int ys[4] = {50 + 228, 50 + 171, 50 + 114, 50 + 57};  // boundaries 4 .. 1
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(texts[k].Text.toStdString(), values[k]);
    EXPECT_EQ(texts[k].Origin.x(), 450);  // bar right 440 + 10
    // Centred on the boundary: the ink straddles it.
    QRectF ink = InkOf(texts[k], &device);
    EXPECT_LT(ink.top(), ys[k]) << values[k];
    EXPECT_GT(ink.bottom(), ys[k]) << values[k];
  }
  // A plot without the band legend writes no label.
  TXYZDrawContext noLegend = Context();
  noLegend.ShowBandLegend = false;
  TRecordingDevice bare;
  {
    QPainter painter(&bare);
    DrawXYZPlot(painter, noLegend, curve);
  }
  EXPECT_TRUE(bare.Engine.Texts.empty());
}

// z = x^2 + 3 y^2 on 2 x 2 cells over 0..2 mapped onto 100..300 x 200..0:
// arrows only; the gentlest cell gets a circle, the others point downhill.
TEST(PlotXYZDraw, GradientArrowsAloneAreLinesWithHeadsAndCircles) {
  TPlotCurveRec curve = GridCurve(2, 2, [](Extended x, Extended y) { return x * x + 3 * y * y; }, 0, 20, 5);
  curve.YValues[11] = 1;
  curve.YValues[15] = 0;  // no bands under the arrows
  TXYZDrawContext c = Context();
  c.PlotRect = {100, 0, 300, 200};
  TRecordingDevice device;
  {
    QPainter painter(&device);
    DrawXYZPlot(painter, c, curve);
  }
  const auto& e = device.Engine;
  EXPECT_EQ(e.Ellipses.size(), 1u);
  ASSERT_EQ(e.PenLines.size(), 3u);
  EXPECT_EQ(e.Polygons.size(), 3u);  // three filled heads, no band
  for (const auto& line : e.PenLines) EXPECT_EQ(line.Pen.color(), QColor(Qt::black));
  // Cell (1, 0) centred at (250, 150): from (255, 145) to its head at (245, 155).
  EXPECT_EQ(e.PenLines[1].Line, QLineF(255, 145, 245, 155));
  for (const auto& head : e.Polygons) EXPECT_EQ(head.Brush.color(), QColor(Qt::black));
  EXPECT_TRUE(e.Texts.empty());  // no legend without bands
}

TEST(PlotXYZDraw, SegmentPairsDrawEverySecondSegmentAndIgnoreAnOddPoint) {
  TPlotCurveRec curve;
  curve.CurveKind = CurveKindSegments;
  curve.SetPoints({0, 1, 2, 3, 4}, {0, 1, 0, 1, 0});
  curve.ScaleMin[1] = curve.ScaleMin[2] = 0;
  curve.ScaleMax[1] = curve.ScaleMax[2] = 4;
  TRecordingDevice device;
  {
    QPainter painter(&device);
    EXPECT_TRUE(DrawXYZCurve(painter, Context(), curve));
    TPlotCurveRec ordinary = curve;
    ordinary.CurveKind = CurveKindXY;
    EXPECT_FALSE(DrawXYZCurve(painter, Context(), ordinary));
  }
  ASSERT_EQ(device.Engine.Lines.size(), 2u);
  EXPECT_EQ(device.Engine.Lines[0], QLineF(100, 350, 175, 275));
  EXPECT_EQ(device.Engine.Lines[1], QLineF(250, 350, 325, 275));
}

// ---- 3-D view

TSurfaceGrid GridOf(const TPlotCurveRec& c) {
  TSurfaceGrid g;
  EXPECT_TRUE(ReadSurfaceGrid(c.XValues, c.YValues, g));
  return g;
}

// The camera straight above at height 10, orthogonal with focal 100 on a
// 320 x 320 view: 100 pixels per unit, the surface's x to the right and its
// y upwards around the centre (160, 160).
TCamera3D Above() {
  TCamera3D camera;
  camera.Position = {0, 10, 0};
  camera.FocalLength = 100;
  camera.Perspective = false;
  return camera;
}

TEST(Plot3DView, SurfaceColourAtAProjectedPointAndBackgroundOutside) {
  TSurfaceGrid grid = GridOf(FlatSurface(0.5));
  TView3DState view = NewSurfaceView();
  view.XGrid = view.YGrid = view.ZGrid = 0;
  view.XGridLines = view.YGridLines = 0;
  view.Axes = 0;
  view.Legend = 0;
  struct Case { uint8_t Mode; QRgb Colour; };
  // s = 0.5: rainbow (0.5, 1, 0), grey (0.5, 0.5, 0.5), blue to red (0.5, 0, 0.5).
  for (Case c : {Case{scmRainbow, Rgb(128, 255, 0)}, Case{scmGrey, Rgb(128, 128, 128)},
                 Case{scmBlueRed, Rgb(128, 0, 128)}}) {
    view.ColorMode = c.Mode;
    QImage image = Render3DImage(QSize(320, 320), grid, view, Above());
    EXPECT_EQ(image.pixel(205, 115), c.Colour) << "mode " << int(c.Mode);  // surface (0.45, 0.45)
    EXPECT_EQ(image.pixel(100, 230), c.Colour) << "mode " << int(c.Mode);  // surface (-0.6, -0.7)
    EXPECT_EQ(image.pixel(30, 30), View3DBackground().rgb());              // beyond the surface's corner
    EXPECT_EQ(image.pixel(290, 160), View3DBackground().rgb());
  }
  // Zoomed out to focal 50 (50 pixels per unit) the point (0.45, 0.45) is
  // at (182.5, 137.5) and (205, 115) shows the background.
  TCamera3D far = Above();
  far.FocalLength = 50;
  view.ColorMode = scmRainbow;
  QImage image = Render3DImage(QSize(320, 320), grid, view, far);
  EXPECT_EQ(image.pixel(182, 137), Rgb(128, 255, 0));
  EXPECT_EQ(image.pixel(240, 80), View3DBackground().rgb());
}

TEST(Plot3DView, GridLinesLieOnTheSurfaceAndAxesCarryLetters) {
  TSurfaceGrid grid = GridOf(FlatSurface(0.5));
  TView3DState view = NewSurfaceView();
  view.XGrid = view.YGrid = view.ZGrid = 0;
  view.Axes = 0;
  view.Legend = 0;
  view.YGridLines = 0;
  // Lines at x = -0.9 .. 0.9: x = 0.5 is the pixel column 210.
  QImage image = Render3DImage(QSize(320, 320), grid, view, Above());
  EXPECT_EQ(image.pixel(210, 120), Rgb(0, 0, 0));
  EXPECT_EQ(image.pixel(215, 120), Rgb(128, 255, 0));
  view.XGridLines = 0;
  image = Render3DImage(QSize(320, 320), grid, view, Above());
  EXPECT_EQ(image.pixel(210, 120), Rgb(128, 255, 0));

  // Checked axes: the letters X, Y and Z; grayed: none.
  view.Axes = 1;
  TRecordingDevice device;
  {
    QPainter painter(&device);
    Render3DScene(painter, QRect(0, 0, 320, 320), grid, view, CameraOfView(grid, view), 1);
  }
  QString letters;
  for (const auto& t : device.Engine.Texts) letters += t.Text;
  EXPECT_EQ(letters.size(), 3);
  EXPECT_TRUE(letters.contains('X') && letters.contains('Y') && letters.contains('Z'));
  view.Axes = 2;
  TRecordingDevice plain;
  {
    QPainter painter(&plain);
    Render3DScene(painter, QRect(0, 0, 320, 320), grid, view, CameraOfView(grid, view), 1);
  }
  EXPECT_TRUE(plain.Engine.Texts.empty());
}

TEST(Plot3DView, LegendBoxBandsAndValues) {
  TSurfaceGrid grid = GridOf(FlatSurface(0.5));
  TView3DState view = NewSurfaceView();
  QImage image(300, 320, QImage::Format_RGB32);
  image.fill(Qt::gray);
  TRecordingDevice device;
  {
    QPainter painter(&image);
    Draw3DLegend(painter, grid, view, 1);
    QPainter recorder(&device);
    Draw3DLegend(recorder, grid, view, 1);
  }
  EXPECT_EQ(image.pixel(10, 108), Rgb(0, 0, 255));   // band 0 at the top: blue
  EXPECT_EQ(image.pixel(10, 275), Rgb(255, 0, 0));   // band 10 at the bottom: red
  EXPECT_EQ(image.pixel(60, 150), Rgb(255, 255, 255));  // the white box
  EXPECT_EQ(image.pixel(80, 150), QColor(Qt::gray).rgb());
  ASSERT_EQ(device.Engine.Texts.size(), 11u);
  EXPECT_EQ(device.Engine.Texts.front().Text, "20");  // highest z at the bottom
  EXPECT_EQ(device.Engine.Texts.back().Text, "10");
  EXPECT_EQ(device.Engine.Texts.front().Origin.x(), 30);
}

void Send(QWidget& w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
  QMouseEvent event(type, QPointF(at), w.mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
  QCoreApplication::sendEvent(&w, &event);
}

TEST(Plot3DView, MouseTurnsTheCameraWheelZoomsAndThePlotKeepsTheView) {
  TPlotSettingsRec settings;
  settings.Curves.push_back(FlatSurface(0.5));
  TView3DState stored = NewSurfaceView();
  stored.ColorMode = scmBlueRed;
  stored.FocalLength = 100;
  WriteView3D(stored, std::span(settings.View3DOptions).subspan(1), std::span(settings.View3DValues).subspan(1));

  TPlot3DViewer viewer;
  viewer.resize(320, 320);
  ASSERT_TRUE(viewer.LoadPlot(settings));
  EXPECT_EQ(viewer.View().ColorMode, scmBlueRed);
  EXPECT_EQ(viewer.View().Legend, 1);
  viewer.SetCameraPosition({0, 0, 10});
  int changes = 0;
  QObject::connect(&viewer, &TPlot3DViewer::ViewChanged, [&] { ++changes; });

  // The first move after the press only takes the place; the second turns
  // the camera by (previous X - X) = -20 degrees.
  Send(viewer, QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton, Qt::LeftButton);
  Send(viewer, QEvent::MouseMove, {110, 100}, Qt::NoButton, Qt::LeftButton);
  EXPECT_NEAR(viewer.Camera().Position.X, 0, 1e-12);
  Send(viewer, QEvent::MouseMove, {130, 100}, Qt::NoButton, Qt::LeftButton);
  EXPECT_NEAR(viewer.Camera().Position.X, 10 * std::sin(-20 * M_PI / 180), 1e-9);
  EXPECT_NEAR(viewer.Camera().Position.Y, 0, 1e-9);
  Send(viewer, QEvent::MouseMove, {130, 90}, Qt::NoButton, Qt::LeftButton);  // 10 degrees up
  EXPECT_NEAR(viewer.Camera().Position.Y, 10 * std::sin(10 * M_PI / 180), 1e-9);
  Send(viewer, QEvent::MouseButtonRelease, {130, 90}, Qt::LeftButton, Qt::NoButton);
  // Moves without a button do nothing.
  TVec3 before = viewer.Camera().Position;
  Send(viewer, QEvent::MouseMove, {10, 10}, Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(viewer.Camera().Position.X, before.X);
  EXPECT_EQ(changes, 2);

  // A wheel notch: focal length 100 to 110.
  QWheelEvent wheel(QPointF(50, 50), viewer.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(&viewer, &wheel);
  EXPECT_EQ(viewer.View().FocalLength, 110);

  viewer.StorePlot(settings);
  EXPECT_EQ(settings.View3DValues[4], 110);
  EXPECT_EQ(settings.View3DOptions[8], scmBlueRed);
  const TPlotCurveRec& curve = settings.Curves.front();
  EXPECT_NEAR(double(curve.XValues[5]), before.X, 1e-12);
  EXPECT_NEAR(double(curve.XValues[6]), before.Y, 1e-12);
  EXPECT_NEAR(double(curve.XValues[7]), before.Z, 1e-12);

  // Scale limits narrow the sampling range; the curve keeps it.
  viewer.SetSamplingRange(-0.5, 1, -1, 0.25);
  viewer.StorePlot(settings);
  EXPECT_EQ(double(curve.XValues[8]), -0.5);
  EXPECT_EQ(double(curve.YValues[9]), 0.25);

  // A plot whose first curve is no surface shows none.
  TPlotSettingsRec plain;
  plain.Curves.push_back(TPlotCurveRec());
  EXPECT_FALSE(viewer.LoadPlot(plain));
  EXPECT_FALSE(viewer.HasSurface());
}

// The panel over a surface of x 0..1 (logarithmic: 1 to 100 as 0..2 in
// decades), y 0..1 and z 10..20.
TEST(Plot3DView, PanelControlsActOnTheViewAndTheDocument) {
  TPlotSettingsRec settings;
  settings.Curves.push_back(FlatSurface(0.5));
  WriteView3D(NewSurfaceView(), std::span(settings.View3DOptions).subspan(1),
              std::span(settings.View3DValues).subspan(1));
  TPlot3DViewer viewer;
  viewer.resize(320, 320);
  ASSERT_TRUE(viewer.LoadPlot(settings));
  TPlot3DPanel panel(&viewer);
  int changes = 0;
  QObject::connect(&panel, &TPlot3DPanel::Changed, [&] { ++changes; });
  panel.LoadFromViewer();
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(panel.XValue->text().toStdString(), "0.5");
  EXPECT_EQ(panel.ZValue->text().toStdString(), "15");
  EXPECT_EQ(panel.ResolutionTB->value(), 50);

  // Camera buttons move the camera and leave the document alone.
  panel.TopBtn->click();
  EXPECT_DOUBLE_EQ(viewer.Camera().Position.Y, TopCamera().Y);
  panel.FrontBtn->click();
  EXPECT_DOUBLE_EQ(viewer.Camera().Position.X, FrontCamera().X);
  EXPECT_EQ(changes, 0);

  // The x scale at -10 shrinks the surface's x to a tenth.
  panel.XScaleTB->setValue(-10);
  EXPECT_NEAR(viewer.Grid().Scale.X, 0.1, 1e-15);
  EXPECT_EQ(changes, 1);

  // Grid position and its value edit.
  panel.XGridPosition->setValue(250);
  EXPECT_EQ(panel.XValue->text().toStdString(), "0.75");
  EXPECT_EQ(viewer.View().XGridPosition, 250);
  panel.XValue->setText("0.25");
  panel.XValue->setModified(true);
  emit panel.XValue->editingFinished();
  EXPECT_EQ(panel.XGridPosition->value(), -250);
  EXPECT_EQ(viewer.View().XGridPosition, -250);
  int before = changes;
  panel.XValue->setText("abc");
  panel.XValue->setModified(true);
  emit panel.XValue->editingFinished();
  EXPECT_EQ(panel.XGridPosition->value(), -250);
  EXPECT_TRUE(panel.XValue->hasSelectedText());
  EXPECT_EQ(changes, before);
  // A grid plane switched off takes its track bar and edit with it.
  panel.YGridCB->setChecked(false);
  EXPECT_FALSE(panel.YGridPosition->isEnabled());
  EXPECT_FALSE(panel.YValue->isEnabled());
  EXPECT_EQ(viewer.View().YGrid, 0);

  // Three-state boxes: grayed colour is blue to red, grayed axes lose letters.
  panel.ColorCB->setCheckState(Qt::PartiallyChecked);
  EXPECT_EQ(viewer.View().ColorMode, scmBlueRed);
  panel.ShowAxesCB->setCheckState(Qt::PartiallyChecked);
  EXPECT_EQ(viewer.View().Axes, 2);
  // The legend: the colour scale returns to 500, the document is unchanged.
  panel.ColorBar1->setValue(800);
  before = changes;
  panel.ShowLegendCB->setChecked(false);
  EXPECT_EQ(viewer.View().Legend, 0);
  EXPECT_EQ(viewer.View().ColorBar, 500);
  EXPECT_EQ(changes, before);

  viewer.StorePlot(settings);
  EXPECT_EQ(settings.View3DOptions[2], 0);  // Y grid
  EXPECT_EQ(settings.View3DOptions[6], 2);  // axes grayed
  EXPECT_EQ(settings.View3DOptions[8], 2);  // colour grayed
  EXPECT_EQ(settings.View3DValues[1], -250);
  EXPECT_EQ(double(settings.Curves.front().XValues[4]), 0.0);  // legend off
  EXPECT_NEAR(double(settings.Curves.front().YValues[5]), 0.1, 1e-15);  // x scale

  // A logarithmic x axis shows and reads its values as powers of ten.
  settings.Curves.front().LogScale[1] = 1;
  settings.Curves.front().XValues[2] = 2;
  ASSERT_TRUE(viewer.LoadPlot(settings));
  panel.LoadFromViewer();
  EXPECT_EQ(panel.XGridPosition->value(), -250);
  EXPECT_EQ(panel.XValue->text().toStdString(), "3.162");  // 10^0.5
  panel.XValue->setText("100");
  panel.XValue->setModified(true);
  emit panel.XValue->editingFinished();
  EXPECT_EQ(panel.XGridPosition->value(), 500);
  panel.XValue->setText("-1");
  panel.XValue->setModified(true);
  emit panel.XValue->editingFinished();
  EXPECT_EQ(panel.XGridPosition->value(), 500);
}

TEST(Plot3DView, TheWindowsItemsTakePressesOverThemAndDrawOverTheScene) {
  TPlotSettingsRec settings;
  settings.Curves.push_back(FlatSurface(0.5));
  TPlot3DViewer viewer;
  viewer.resize(320, 320);
  ASSERT_TRUE(viewer.LoadPlot(settings));
  viewer.SetCameraPosition({0, 0, 10});
  int moves = 0, releases = 0, doubles = 0;
  // An item occupies the top left corner.
  viewer.Hooks.ItemPress = [](QMouseEvent* e) { return e->position().x() < 50 && e->position().y() < 50; };
  viewer.Hooks.ItemMove = [&](QMouseEvent*) { ++moves; };
  viewer.Hooks.ItemRelease = [&](QMouseEvent*) { ++releases; };
  viewer.Hooks.DoubleClick = [&](QPoint) { ++doubles; };
  viewer.Hooks.Overlay = [](QPainter& p) { p.fillRect(QRect(0, 0, 10, 10), Qt::black); };

  Send(viewer, QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton, Qt::LeftButton);
  Send(viewer, QEvent::MouseMove, {60, 20}, Qt::NoButton, Qt::LeftButton);
  Send(viewer, QEvent::MouseMove, {90, 20}, Qt::NoButton, Qt::LeftButton);
  Send(viewer, QEvent::MouseButtonRelease, {90, 20}, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(moves, 2);
  EXPECT_EQ(releases, 1);
  EXPECT_NEAR(viewer.Camera().Position.X, 0, 1e-12);  // no rotation
  // The right button goes to the window's double-click handling.
  Send(viewer, QEvent::MouseButtonPress, {200, 200}, Qt::RightButton, Qt::RightButton);
  EXPECT_EQ(doubles, 1);
  EXPECT_NEAR(viewer.Camera().Position.X, 0, 1e-12);

  QImage shown = viewer.grab().toImage();
  EXPECT_EQ(shown.pixelColor(5, 5), QColor(Qt::black));
  EXPECT_EQ(shown.pixelColor(300, 10), View3DBackground());
}

}  // namespace
