// The axes and curves of a plot as painted: checked on the recording canvas
// (texts, lines and shapes with their places) and by pixel probes.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "RecordingCanvas.h"
#include "core/Globals.h"
#include "core/ui/Drawing.h"
#include "plot/PlotRecords.h"
#include "plot/ui/PlotPainting.h"

namespace kov {
namespace {

// A plot rectangle (100, 50) - (600, 450); both scales 0 .. 10 by 2.5 in
// fixed format with one decimal; ticks 10 pixels inward, minor ticks 5.
TPlotSettingsRec PlotSettings() {
  TPlotSettingsRec s;
  s.PlotRect = {100, 50, 600, 450};
  for (size_t i = 0; i < 4; ++i) {
    s.AxisSize[i] = 12;
    s.AxisFont[i] = 1;
    s.AxisColor[i] = 0;
  }
  s.BorderColor = 0;
  s.MajorTickSize = 10;
  s.MinorTickSize = 5;
  s.GridColor = 10;
  return s;
}

TPlotCurveRec Curve(const std::vector<Extended>& x, const std::vector<Extended>& y) {
  TPlotCurveRec c;
  c.PointCount = static_cast<int16_t>(x.size());
  c.XValues = x;
  c.YValues = y;
  c.CurveNumber = 1;
  for (size_t a : {size_t(AxisX), size_t(AxisY)}) {
    c.ScaleMin[a] = 0;
    c.ScaleMax[a] = 10;
    c.ScaleInterval[a] = 2.5L;
    c.LabelFormat[a] = 1;
    c.LabelDigits[a] = 1;
  }
  c.LineType = 1;
  c.Color = 2;
  c.SymbolSize = 6;
  c.SymbolEvery = 1;
  return c;
}

struct TPainted {
  TRecordingDevice Device;
  TRecordingEngine& E() { return Device.Engine; }
  void Paint(TPlotSettingsRec& s, Extended scale = 1, bool copying = false) {
    QPainter p(&Device);
    TPlotPaint paint;
    paint.Canvas.Painter = &p;
    paint.Canvas.DrawScale = scale;
    paint.Settings = &s;
    paint.Canvas.CopyingPicture = copying;
    DrawPlotCurves(paint);
  }
  std::vector<TRecordingEngine::TText> TextsBelow(int y) {
    std::vector<TRecordingEngine::TText> t;
    for (const auto& x : E().Texts)
      if (x.Origin.y() > y) t.push_back(x);
    return t;
  }
  std::vector<std::string> Strings(const std::vector<TRecordingEngine::TText>& texts) {
    std::vector<std::string> s;
    for (const auto& t : texts) s.push_back(t.Text.toStdString());
    return s;
  }
  // (X labels hang from 8/7 of 1.2 text heights below the frame; the
  // lowest Y label is centred on the bottom edge, its base line a few pixels
  // lower.)
  // Lines from (x, y0) straight up or down.
  int VerticalLinesAt(int x, int fromY, int toY) {
    return static_cast<int>(std::count_if(E().Lines.begin(), E().Lines.end(), [&](const QLineF& l) {
      return l == QLineF(x, fromY, x, toY) || l == QLineF(x, toY, x, fromY);
    }));
  }
};

qreal CentreOf(const TRecordingEngine::TText& t, QPaintDevice* device) {
  return t.Origin.x() + QFontMetricsF(t.Font, device).horizontalAdvance(t.Text) / 2;
}

TEST(PlotAxesPainting, LinearLabelsSitCentredUnderTheirTicks) {
  TPlotSettingsRec s = PlotSettings();
  s.Curves.push_back(Curve({1, 2}, {1, 2}));
  TPainted d;
  d.Paint(s);
  const auto below = d.TextsBelow(460);
  EXPECT_EQ(d.Strings(below), (std::vector<std::string>{"0.0", "2.5", "5.0", "7.5", "10.0"}));
  const int pixels[] = {100, 225, 350, 475, 600};
  for (size_t i = 0; i < below.size(); ++i) {
    EXPECT_NEAR(CentreOf(below[i], &d.Device), pixels[i], 1.0) << below[i].Text.toStdString();
    EXPECT_GT(below[i].Origin.y(), 450);  // under the frame
  }
  // Major ticks of 10 pixels up from the bottom and, with no upper axis,
  // down from the top.
  EXPECT_EQ(d.VerticalLinesAt(225, 450, 440), 1);
  EXPECT_EQ(d.VerticalLinesAt(225, 50, 60), 1);
  // Left labels right-aligned left of the frame, one per tick.
  int left = 0;
  for (const auto& t : d.E().Texts)
    if (t.Origin.x() < 100 && t.Origin.y() < 460) ++left;
  EXPECT_EQ(left, 5);
}

TEST(PlotAxesPainting, LogarithmicAxisWithTwoToNineLabelsOnlyTheDecades) {
  TPlotSettingsRec s = PlotSettings();
  TPlotCurveRec c = Curve({1, 1000}, {1, 2});
  c.LogScale[AxisX] = 1;
  c.LogTicks[AxisX] = 1;
  c.ScaleMin[AxisX] = 1;
  c.ScaleMax[AxisX] = 1000;
  c.LabelFormat[AxisX] = 3;
  s.Curves.push_back(c);
  TPainted d;
  d.Paint(s);
  EXPECT_EQ(d.Strings(d.TextsBelow(460)), (std::vector<std::string>{"1", "10", "100", "1000"}));
  // A tick at every 2 .. 9 of each decade: 28 in all, from the bottom edge.
  int ticks = 0;
  for (const QLineF& l : d.E().Lines)
    if (l.y1() == 450 && l.y2() == 440 && l.x1() == l.x2()) ++ticks;
  EXPECT_EQ(ticks, 28);
  // 2 is log10(2) of a decade (166.7 pixels) from the left edge.
  EXPECT_EQ(d.VerticalLinesAt(150, 450, 440), 1);
}

TEST(PlotAxesPainting, ExponentLabelsAreDrawnAsTenToTheRaisedPower) {
  TPlotSettingsRec s = PlotSettings();
  TPlotCurveRec c = Curve({1, 2}, {1, 2});
  c.ScaleMax[AxisX] = 1E5L;
  c.ScaleInterval[AxisX] = 1E5L;
  c.LabelFormat[AxisX] = 0;
  s.Curves.push_back(c);
  TPainted d;
  d.Paint(s);
  const auto below = d.TextsBelow(460);
  // "0.0E+00" and "1.0E+05": mantissa, small x, 10, raised exponent.
  ASSERT_EQ(d.Strings(below), (std::vector<std::string>{"0.0", "x", "10", "0", "1.0", "x", "10", "5"}));
  const auto& ten = below[6];
  const auto& five = below[7];
  EXPECT_LT(five.Origin.y(), ten.Origin.y());
  EXPECT_LT(five.Font.pixelSize(), ten.Font.pixelSize());
  EXPECT_LT(below[5].Font.pixelSize(), ten.Font.pixelSize());
  EXPECT_GT(five.Origin.x(), ten.Origin.x());
  // The whole label is centred on its tick at 600.
  const qreal right = five.Origin.x() + QFontMetricsF(five.Font, &d.Device).horizontalAdvance("5");
  EXPECT_NEAR((below[4].Origin.x() + right) / 2, 600, 2);
}

TEST(PlotAxesPainting, LabelStylesTwoAndFourDrawTicksWithoutLabels) {
  for (uint8_t style : {uint8_t(2), uint8_t(4)}) {
    TPlotSettingsRec s = PlotSettings();
    TPlotCurveRec c = Curve({1, 2}, {1, 2});
    c.LabelFormat[AxisX] = style;
    s.Curves.push_back(c);
    TPainted d;
    d.Paint(s);
    EXPECT_TRUE(d.TextsBelow(460).empty()) << int(style);
    EXPECT_EQ(d.VerticalLinesAt(225, 450, 440), 1) << int(style);
  }
}

TEST(PlotAxesPainting, GridLinesMinorTicksAndMinorGridLines) {
  TPlotSettingsRec s = PlotSettings();
  s.GridLineType = 1;
  TPlotCurveRec c = Curve({1, 2}, {1, 2});
  c.GridLines[AxisX] = 1;
  c.MinorCount[AxisX] = 4;  // every half unit: 25 pixels
  s.Curves.push_back(c);
  TPainted d;
  d.Paint(s);
  // Inner major ticks become dotted grid lines in the grid colour, top to
  // one pixel above the bottom; no grid on the frame's edges.
  bool found = false;
  for (const auto& l : d.E().PenLines)
    if (l.Line == QLineF(225, 50, 225, 449)) {
      found = true;
      EXPECT_EQ(l.Pen.style(), Qt::DotLine);
      EXPECT_EQ(l.Pen.color(), ColorOfIndex(10));
    }
  EXPECT_TRUE(found);
  EXPECT_EQ(d.VerticalLinesAt(100, 50, 449), 0);
  // Minor ticks: 5 pixels at 125, 150, 175 and 200, top and bottom.
  for (int x : {125, 150, 175, 200}) {
    EXPECT_EQ(d.VerticalLinesAt(x, 450, 445), 1) << x;
    EXPECT_EQ(d.VerticalLinesAt(x, 50, 55), 1) << x;
  }
  // A negative count draws minor grid lines instead.
  s.Curves[0].MinorCount[AxisX] = -1;
  TPainted g;
  g.Paint(s);
  EXPECT_EQ(g.VerticalLinesAt(162, 50, 449), 1);  // half way from 100 to 225
}

TEST(PlotAxesPainting, OutwardTicksPushTheLabelsAway) {
  TPlotSettingsRec s = PlotSettings();
  s.Curves.push_back(Curve({1, 2}, {1, 2}));
  TPainted in;
  in.Paint(s);
  s.MajorTickSize = -10;
  TPainted out;
  out.Paint(s);
  EXPECT_EQ(out.VerticalLinesAt(225, 450, 460), 1);  // below the frame
  const auto a = in.TextsBelow(460), b = out.TextsBelow(460);
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  EXPECT_GT(b[0].Origin.y(), a[0].Origin.y());
}

TEST(PlotAxesPainting, TheSecondCurveOnTheRightAxisLabelsTheRightSide) {
  TPlotSettingsRec s = PlotSettings();
  s.Curves.push_back(Curve({1, 2}, {1, 2}));
  TPlotCurveRec right = Curve({1, 2}, {10, 20});
  right.CurveNumber = 2;
  right.YSide = 2;
  right.ScaleMax[AxisY] = 100;
  right.ScaleInterval[AxisY] = 25;
  right.LabelDigits[AxisY] = 0;
  s.Curves.push_back(right);
  TPainted d;
  d.Paint(s);
  std::vector<std::string> rightLabels;
  for (const auto& t : d.E().Texts)
    if (t.Origin.x() > 600) rightLabels.push_back(t.Text.toStdString());
  EXPECT_EQ(rightLabels, (std::vector<std::string>{"0", "25", "50", "75", "100"}));
  // Left ticks inward from the left edge only: the right edge carries the
  // right axis's ticks, not a mirror of the left ones.
  int rightTicks = 0;
  for (const QLineF& l : d.E().Lines)
    if (l.x1() == 600 && l.x2() == 590 && l.y1() == l.y2()) ++rightTicks;
  EXPECT_EQ(rightTicks, 5);
}

TEST(PlotAxesPainting, FrameAndZeroLines) {
  TPlotSettingsRec s = PlotSettings();
  s.BorderColor = 1;
  s.BorderThick = 1;
  TPlotCurveRec c = Curve({1, 2}, {1, 2});
  c.ScaleMin[AxisX] = -10;
  c.ScaleInterval[AxisX] = 5;
  c.ZeroLine[AxisX] = 1;
  s.Curves.push_back(c);
  TPainted d;
  d.Paint(s);
  // The frame as two thick poly-lines in the border colour.
  int frames = 0;
  for (const auto& p : d.E().Polygons)
    if (p.Points.size() == 3 && p.Points[0] == QPointF(100, 450) && p.Pen.color() == ColorOfIndex(1)) {
      EXPECT_GE(p.Pen.width(), 2);
      ++frames;
    }
  EXPECT_GE(frames, 2);
  // X = 0 lies half way: a line from the pixel of Y min to that of Y max.
  EXPECT_GE(d.VerticalLinesAt(350, 450, 50), 1);
}

TEST(PlotCurvePainting, LineAndSymbolsFollowThePoints) {
  TPlotSettingsRec s = PlotSettings();
  TPlotCurveRec c = Curve({0, 2.5L, 5, 7.5L, 10, 10, 10}, {0, 5, 0, 5, 0, 5, 10});
  c.Symbol = 1;
  c.SymbolEvery = 3;
  s.Curves.push_back(c);
  TPainted d;
  d.Paint(s);
  const QPolygonF want({{100, 450}, {225, 250}, {350, 450}, {475, 250}, {600, 450}, {600, 250}, {600, 50}});
  int lines = 0;
  for (const auto& p : d.E().Polygons)
    if (p.Points == want) {
      ++lines;
      EXPECT_EQ(p.Pen.color(), ColorOfIndex(2));
    }
  EXPECT_EQ(lines, 1);
  // Symbols at points 1, 4 and 7: open circles of half size 3 from
  // (X - 3, Y + 1 - 3).
  ASSERT_EQ(d.E().Ellipses.size(), 3u);
  EXPECT_EQ(d.E().Ellipses[0].topLeft(), QPointF(97, 448));
  EXPECT_EQ(d.E().Ellipses[1].topLeft(), QPointF(472, 248));
  EXPECT_EQ(d.E().Ellipses[2].topLeft(), QPointF(597, 48));
  // A picture of the plot keeps the symbols of the points on the axes'
  // limits (the first at the left edge, the last at the right one).
  TPainted copy;
  copy.Paint(s, 1, true);
  ASSERT_EQ(copy.E().Ellipses.size(), 3u);
  EXPECT_EQ(copy.E().Ellipses[0].topLeft(), QPointF(97, 448));
  EXPECT_EQ(copy.E().Ellipses[2].topLeft(), QPointF(597, 48));

  // Line style 0: symbols only.
  s.Curves[0].LineType = 0;
  TPainted only;
  only.Paint(s);
  for (const auto& p : only.E().Polygons) EXPECT_NE(p.Points, want);
  EXPECT_EQ(only.E().Ellipses.size(), 3u);
}

TEST(PlotCurvePainting, ASplineIsDrawnFromTwoHundredSamplesAndAFailedOneSwitchesOff) {
  TPlotSettingsRec s = PlotSettings();
  TPlotCurveRec c = Curve({0, 2.5L, 5, 7.5L, 10}, {0, 5, 0, 5, 0});
  c.Smoothing = 1;
  c.SmoothAllowed = 1;
  s.Curves.push_back(c);
  TPainted d;
  d.Paint(s);
  bool found = false;
  for (const auto& p : d.E().Polygons)
    if (p.Points.size() > 100 && p.Pen.color() == ColorOfIndex(2)) {
      found = true;
      EXPECT_LE(p.Points.size(), 200);
      EXPECT_EQ(p.Points.front(), QPointF(100, 450));
      EXPECT_EQ(p.Points.back(), QPointF(600, 450));
    }
  EXPECT_TRUE(found);
  EXPECT_EQ(s.Curves[0].Smoothing, 1);

  // Two equal neighbouring X values: the curve is drawn straight and stays so.
  s.Curves[0].XValues = {0, 2.5L, 2.5L, 7.5L, 10};
  TPainted f;
  f.Paint(s);
  EXPECT_EQ(s.Curves[0].Smoothing, 0);
  EXPECT_EQ(s.Curves[0].SmoothAllowed, 0);
}

TEST(PlotCurvePainting, PictureCopiesClipSegmentsAtTheFrame) {
  TPlotSettingsRec s = PlotSettings();
  TPlotCurveRec c = Curve({5, 15}, {5, 5});  // from the middle out to the right
  s.Curves.push_back(c);
  TPainted d;
  d.Paint(s, 1, true);
  bool found = false;
  for (const auto& p : d.E().Polygons)
    if (p.Pen.color() == ColorOfIndex(2) && p.Points.size() == 2) {
      found = true;
      EXPECT_EQ(p.Points[0], QPointF(350, 250));
      EXPECT_EQ(p.Points[1], QPointF(601, 250));
    }
  EXPECT_TRUE(found);
}

TEST(PlotCurvePainting, ErrorBarsAndLinesStayInsideThePlotOnAnImage) {
  TPlotSettingsRec s = PlotSettings();
  TPlotCurveRec c = Curve({5, 15}, {5, 5});
  c.LineType = 3;
  c.ErrorBars[AxisY] = 1;
  c.PlusErrors[AxisY] = {8, 8};
  s.Curves.push_back(c);
  QImage image(700, 500, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter p(&image);
    TPlotPaint paint;
    paint.Canvas.Painter = &p;
    paint.Settings = &s;
    DrawPlotCurves(paint);
  }
  const QRgb red = ColorOfIndex(2).rgb(), white = QColor(Qt::white).rgb();
  const auto redNear = [&](int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
      if (image.pixel(x, y + dy) == red) return true;
    return false;
  };
  EXPECT_TRUE(redNear(500, 250));  // the thick line inside the frame
  EXPECT_FALSE(redNear(650, 250));  // clipped beyond it
  EXPECT_EQ(image.pixel(350, 100), red);  // the error bar up to 13 ...
  EXPECT_EQ(image.pixel(350, 40), white);  // ... ends at the frame
}

}  // namespace
}  // namespace kov

namespace kov {
namespace {

// Symbols are copied from a stamp onto images; the picture must be the one
// that drawing each symbol in turn gives.
TEST(PlotCurvePainting, StampedSymbolsGiveThePixelsOfSymbolsDrawnOneByOne) {
  for (int kind : {1, 8, 10, 15, 99}) {
    TPlotSettingsRec s = PlotSettings();
    s.MajorTickSize = 0;
    s.MinorTickSize = 0;
    std::vector<Extended> x, y;
    uint32_t seed = 7;
    for (int i = 0; i < 60; ++i) {
      seed = seed * 1664525u + 1013904223u;
      x.push_back(-0.5L + 11.0L * i / 59);  // the first and last few beyond the frame's edges
      y.push_back((seed >> 8) % 1100 / 100.0L - 0.5L);
    }
    TPlotCurveRec c = Curve(x, y);
    c.LineType = 0;
    c.Symbol = static_cast<int16_t>(kind);
    c.SymbolSize = 10;
    s.Curves.push_back(c);

    QImage stamped(700, 500, QImage::Format_RGB32), direct(700, 500, QImage::Format_RGB32);
    stamped.fill(Qt::white);
    direct.fill(Qt::white);
    {
      QPainter p(&stamped);
      TPlotPaint paint;
      paint.Canvas.Painter = &p;
      paint.Settings = &s;
      DrawPlotCurves(paint);
    }
    {
      TPlotSettingsRec bare = s;
      bare.Curves[0].Symbol = 0;
      QPainter p(&direct);
      TPlotPaint paint;
      paint.Canvas.Painter = &p;
      paint.Settings = &bare;
      DrawPlotCurves(paint);
      p.save();
      p.setClipRect(QRect(QPoint(100, 50), QPoint(600, 450)));
      for (size_t i = 0; i < x.size(); ++i) {
        const int px = 100 + SafeRound((x[i] / 10) * 500), py = 450 - SafeRound((y[i] / 10) * 400);
        if (px < 99 || px > 601 || py < 49 || py > 451) continue;
        DrawPlotSymbol(paint.Canvas, px, py, kind, c.Color, c.SymbolSize, 0, TIntRect{}, 0);
      }
      p.restore();
      DrawPlotFrame(paint);
    }
    int differing = 0;
    for (int j = 0; j < 500; ++j)
      for (int i = 0; i < 700; ++i)
        if (stamped.pixel(i, j) != direct.pixel(i, j)) ++differing;
    EXPECT_EQ(differing, 0) << "kind " << kind;
  }
}

}  // namespace
}  // namespace kov

namespace kov {
namespace {

TEST(PlotAxesPainting, TheFirstCurveOnTheUpperAxisLabelsTheTopOnce) {
  TPlotSettingsRec s = PlotSettings();
  s.AxisShift[AxisTop] = -7;
  s.Curves.push_back(Curve({1, 2}, {1, 2}));
  for (int16_t number : {2, 3}) {
    TPlotCurveRec top = Curve({1, 2}, {1, 2});
    top.CurveNumber = number;
    top.XSide = 2;
    top.ScaleMax[AxisX] = 100;
    top.ScaleInterval[AxisX] = 50;
    top.LabelDigits[AxisX] = 0;
    s.Curves.push_back(top);
  }
  TPainted d;
  d.Paint(s);
  std::vector<std::string> above;
  std::vector<qreal> baselines;
  for (const auto& t : d.E().Texts)
    if (t.Origin.y() < 50) {
      above.push_back(t.Text.toStdString());
      baselines.push_back(t.Origin.y());
    }
  EXPECT_EQ(above, (std::vector<std::string>{"0", "50", "100"}));  // once, not twice
  // Moved by the upper axis's shift: 7 pixels further up than without it.
  s.AxisShift[AxisTop] = 0;
  TPainted unshifted;
  unshifted.Paint(s);
  for (const auto& t : unshifted.E().Texts)
    if (t.Origin.y() < 50) {
      EXPECT_EQ(t.Origin.y() - 7, baselines.front());
    }
  // The lower axis no longer mirrors its ticks at the top; the upper one
  // draws its own there.
  EXPECT_EQ(d.VerticalLinesAt(225, 50, 60), 0);
  EXPECT_EQ(d.VerticalLinesAt(350, 50, 60), 1);  // 50 of 0 .. 100
}

TEST(PlotAxesPainting, DrawScaleMultipliesTickLengthsAndFontSizes) {
  TPlotSettingsRec s = PlotSettings();
  s.Curves.push_back(Curve({1, 2}, {1, 2}));
  TPainted one, two;
  one.Paint(s, 1);
  two.Paint(s, 2);
  EXPECT_EQ(one.VerticalLinesAt(225, 450, 440), 1);
  EXPECT_EQ(two.VerticalLinesAt(225, 450, 430), 1);
  ASSERT_FALSE(one.E().Texts.empty());
  ASSERT_FALSE(two.E().Texts.empty());
  EXPECT_EQ(one.E().Texts[0].Font.pixelSize(), 12);
  EXPECT_EQ(two.E().Texts[0].Font.pixelSize(), 23);  // Trunc(2 x 12 x 0.98)
}

TEST(PlotAxesPainting, CrowdedLabelsAreThinnedOut) {
  TPlotSettingsRec s = PlotSettings();
  TPlotCurveRec c = Curve({1, 2}, {1, 2});
  c.ScaleInterval = {0, 0.1L, 0.1L};  // 101 ticks, 5 pixels apart in X, 4 in Y
  s.Curves.push_back(c);
  TPainted d;
  d.Paint(s);
  std::vector<qreal> leftRows;
  std::vector<const TRecordingEngine::TText*> bottom;
  for (const auto& t : d.E().Texts) {
    if (t.Origin.y() > 460) bottom.push_back(&t);
    else if (t.Origin.x() < 100) leftRows.push_back(t.Origin.y());
  }
  // Y labels more than 10 pixels apart: every third tick of 4 pixels.
  EXPECT_EQ(leftRows.size(), 34u);
  for (size_t i = 1; i < leftRows.size(); ++i) EXPECT_GT(std::abs(leftRows[i] - leftRows[i - 1]), 10);
  // X labels: a label whose centre lies left of the previous label's end is
  // skipped.
  EXPECT_LT(bottom.size(), 101u);
  EXPECT_GT(bottom.size(), 5u);
  for (size_t i = 1; i < bottom.size(); ++i) {
    const qreal previousEnd = bottom[i - 1]->Origin.x() +
                              QFontMetricsF(bottom[i - 1]->Font, &d.Device).horizontalAdvance(bottom[i - 1]->Text);
    EXPECT_GE(CentreOf(*bottom[i], &d.Device) + 1, previousEnd);
  }
}

TEST(PlotAxesPainting, BlackAndWhiteDrawsCurvesAndLabelsBlack) {
  TPlotSettingsRec s = PlotSettings();
  for (size_t i = 0; i < 4; ++i) s.AxisColor[i] = 2;
  TPlotCurveRec c = Curve({1, 2}, {1, 2});
  c.Color = 3;
  s.Curves.push_back(c);
  TRecordingDevice device;
  {
    QPainter p(&device);
    TPlotPaint paint;
    paint.Canvas.Painter = &p;
    paint.Settings = &s;
    paint.Canvas.Printing = true;  // printing without "Print in color"
    paint.Canvas.PrintInColor = false;
    DrawPlotCurves(paint);
  }
  ASSERT_FALSE(device.Engine.Texts.empty());
  for (const auto& t : device.Engine.Texts) EXPECT_EQ(t.Pen.color(), QColor(Qt::black)) << t.Text.toStdString();
  bool line = false;
  for (const auto& p : device.Engine.Polygons)
    if (p.Points.size() == 2 && p.Points[0] == QPointF(150, 410)) {
      line = true;
      EXPECT_EQ(p.Pen.color(), QColor(Qt::black));
    }
  EXPECT_TRUE(line);
}

}  // namespace
}  // namespace kov

namespace kov {
namespace {

TEST(PlotAxesPainting, TurnedLabelsRunUpwardFromBelowTheirTicks) {
  TPlotSettingsRec s = PlotSettings();
  s.AxisTextAngle[AxisBottom] = 90;
  s.Curves.push_back(Curve({1, 2}, {1, 2}));
  TPainted d;
  d.Paint(s);
  std::vector<const TRecordingEngine::TText*> below;
  for (const auto& t : d.E().Texts)
    if (t.Origin.y() > 460) below.push_back(&t);
  ASSERT_EQ(below.size(), 5u);
  // Reading upwards, each label ends on the same line: its start lies its
  // own width below it; the labels stand 125 pixels apart, as their ticks.
  const auto width = [&](const TRecordingEngine::TText* t) {
    return QFontMetricsF(t->Font, &d.Device).horizontalAdvance(t->Text);
  };
  for (size_t i = 1; i < below.size(); ++i) {
    EXPECT_NEAR(below[i]->Origin.y() - width(below[i]), below[0]->Origin.y() - width(below[0]), 1.5);
    EXPECT_NEAR(below[i]->Origin.x() - below[i - 1]->Origin.x(), 125, 1.5);
  }
}

}  // namespace
}  // namespace kov

namespace kov {
namespace {

// Every number of an axis is written in that axis's colour, whatever was
// drawn between two of them (minor ticks in the border colour, grid lines in
// the grid colour, scientific labels in their two sizes).
TEST(PlotAxesPainting, EveryLabelOfAnAxisIsInTheAxisColour) {
  struct Case {
    const char* what;
    int16_t minor;
    uint8_t grid;
    uint8_t format;
  } const cases[] = {
      {"minor ticks", 4, 0, 1},
      {"grid lines", 0, 1, 1},
      {"minor grid lines", -4, 1, 1},
      {"exponential labels between minor ticks", 4, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TPlotSettingsRec s = PlotSettings();
    s.AxisColor[AxisBottom] = PalBlue;
    s.AxisColor[AxisLeft] = PalRed;
    s.BorderColor = PalBlack;
    s.GridColor = PalTeal;
    TPlotCurveRec curve = Curve({1, 2}, {1, 2});
    for (size_t a : {size_t(AxisX), size_t(AxisY)}) {
      curve.MinorCount[a] = c.minor;
      curve.GridLines[a] = c.grid;
      curve.LabelFormat[a] = c.format;
    }
    s.Curves.push_back(curve);
    TPainted d;
    d.Paint(s);
    int bottom = 0, left = 0;
    for (const auto& t : d.E().Texts) {
      const bool below = t.Origin.y() > 460;  // the X row's base lines lie lower
      const QColor wanted = ColorOfIndex(below ? PalBlue : PalRed);
      EXPECT_EQ(t.Pen.color().name().toStdString(), wanted.name().toStdString()) << t.Text.toStdString() << " at " << t.Origin.x() << ", " << t.Origin.y();
      ++(below ? bottom : left);
    }
    // 0, 2.5, 5, 7.5 and 10 on each axis (a scientific label in its parts).
    EXPECT_GE(bottom, 5);
    EXPECT_GE(left, 5);
  }
}

}  // namespace
}  // namespace kov
