// Pens, symbols, text items and drawing objects of plots, checked on the
// recording canvas (the primitives drawn) and by pixel probes.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <memory>

#include "RecordingCanvas.h"
#include "core/Numbers.h"
#include "core/ProgramState.h"
#include "core/Settings.h"
#include "core/WorkspaceState.h"
#include "core/ui/Drawing.h"
#include "plot/PlotRecords.h"
#include "plot/PlotSmoothing.h"
#include "plot/ui/PlotCanvas.h"
#include "plot/ui/PlotObjects.h"
#include "plot/ui/PlotPens.h"
#include "plot/ui/PlotText.h"

namespace kov {
namespace {

TPlotCanvas Canvas(QPainter& p, Extended scale = 1) {
  TPlotCanvas c;
  c.Painter = &p;
  c.DrawScale = scale;
  return c;
}

QImage White(int w = 300, int h = 200) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::white);
  return img;
}

// ---------------------------------------------------------------- pens

TEST(PlotPens, EachCodeSetsThePensPatternWidthAndColour) {
  struct Case { int Code; Qt::PenStyle Style; int W1, W2; };
  // Code 15 in a colour (red) is trunc(S / 1.5) wide.
  const Case cases[] = {{1, Qt::SolidLine, 1, 1},   {2, Qt::DotLine, 1, 1},     {3, Qt::SolidLine, 2, 3},
                        {4, Qt::DashLine, 1, 1},    {5, Qt::DotLine, 2, 3},     {6, Qt::DashLine, 2, 3},
                        {7, Qt::DashDotLine, 1, 1}, {8, Qt::DashDotLine, 2, 3}, {15, Qt::SolidLine, 0, 1},
                        {16, Qt::DotLine, 0, 1},    {0, Qt::DashDotDotLine, 1, 1}, {11, Qt::DashDotDotLine, 1, 1}};
  QImage img = White();
  QPainter p(&img);
  for (const Case& c : cases) {
    for (int scale : {1, 2}) {
      p.setPen(QPen(Qt::green, 9, Qt::DashDotDotLine));  // what codes 0 and 9..14 leave
      p.setBrush(QBrush(Qt::blue, Qt::SolidPattern));
      TPlotCanvas canvas = Canvas(p, scale);
      SetPlotLineStyle(canvas, c.Code, 2);
      EXPECT_EQ(p.pen().style(), c.Style) << "code " << c.Code;
      EXPECT_EQ(p.pen().width(), scale == 1 ? c.W1 : c.W2) << "code " << c.Code << " at " << scale;
      EXPECT_EQ(p.pen().color(), QColor(255, 0, 0)) << "code " << c.Code;
      const bool white = c.Style != Qt::SolidLine && c.Code != 0 && c.Code != 11;
      EXPECT_EQ(p.brush().color(), white ? QColor(Qt::white) : QColor(Qt::blue)) << "code " << c.Code;
    }
  }
  // Printed without "Print in color", and exported without "Copy in color":
  // black.
  TPlotCanvas printed = Canvas(p);
  printed.Printing = true;
  printed.PrintInColor = false;
  SetPlotLineStyle(printed, 1, 2);
  EXPECT_EQ(p.pen().color(), QColor(Qt::black));
  TPlotCanvas exported = Canvas(p);
  exported.ExportingPicture = true;
  exported.CopyInColor = false;
  SetPlotLineStyle(exported, 1, 2);
  EXPECT_EQ(p.pen().color(), QColor(Qt::black));
}

TEST(PlotPens, PatternedLinesAreSolidStrokesOfTheirDashes) {
  TRecordingDevice dev;
  {
    QPainter p(&dev);
    TPlotCanvas c = Canvas(p, 2);
    DrawPlotLine(c, 6, 1, QPolygon({QPoint(0, 0), QPoint(100, 0)}));
  }
  const auto& lines = dev.Engine.PenLines;
  ASSERT_EQ(lines.size(), 4u);
  const int starts[] = {0, 32, 64, 96}, ends[] = {24, 56, 88, 100};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(lines[i].Line, QLineF(starts[i], 0, ends[i], 0)) << i;
    EXPECT_EQ(lines[i].Pen.style(), Qt::SolidLine);
    EXPECT_EQ(lines[i].Pen.width(), 3) << "thick at scale 2: 2 x 2 - 1";
    EXPECT_EQ(lines[i].Pen.color(), QColor(0, 0, 255));
  }
  // Pixels: dashes 12 long with 4-pixel gaps from x = 10 on.
  QImage img = White();
  {
    QPainter p(&img);
    TPlotCanvas c = Canvas(p);
    DrawPlotLine(c, 4, 0, QPolygon({QPoint(10, 10), QPoint(110, 10)}));
  }
  EXPECT_EQ(img.pixelColor(15, 10), QColor(Qt::black));
  EXPECT_EQ(img.pixelColor(24, 10), QColor(Qt::white));
  EXPECT_EQ(img.pixelColor(30, 10), QColor(Qt::black));
  // A poly-line carries its pattern round the corner: the dash that began
  // 8 pixels before the corner runs on 4 pixels down the next leg.
  TRecordingDevice corner;
  {
    QPainter p(&corner);
    TPlotCanvas c = Canvas(p);
    DrawPlotLine(c, 4, 0, QPolygon({QPoint(0, 0), QPoint(40, 0), QPoint(40, 30)}));
  }
  ASSERT_GE(corner.Engine.Lines.size(), 4u);
  EXPECT_EQ(corner.Engine.Lines[3], QLineF(40, 0, 40, 4));
}

// Every kind at (100, 100), size 10, at scales 1 and 2: the shape's box
// spans X +- h, Y +- h with h = 5 x scale (the circle one pixel lower).
TEST(PlotPens, EverySymbolKindDrawsItsShapeAtItsSize) {
  for (int scale : {1, 2}) {
    const int h = 5 * scale;
    for (int kind = 0; kind <= 22; ++kind) {
      TRecordingDevice dev;
      {
        QPainter p(&dev);
        DrawPlotSymbol(Canvas(p, scale), 100, 100, kind, 3, 10, 10, {0, 0, 400, 300}, 250);
      }
      const auto& e = dev.Engine;
      const int k = kind == 22 ? 1 : kind;
      const QRectF box(QPointF(100 - h, 100 - h), QPointF(100 + h, 100 + h));
      const std::string what = "kind " + std::to_string(kind) + " scale " + std::to_string(scale);
      if (k == 0) {
        EXPECT_TRUE(e.Ellipses.empty() && e.Polygons.empty() && e.Lines.empty()) << what;
      } else if (k == 1 || k == 8) {
        ASSERT_EQ(e.Ellipses.size(), k == 8 ? 2u : 1u) << what;
        EXPECT_EQ(e.Ellipses.back(), box.translated(0, 1)) << what;
        if (k == 8) {
          EXPECT_EQ(e.Ellipses.front(), box.adjusted(-scale, -scale, scale, scale).translated(0, 1)) << what;
        }
      } else if (k <= 14) {
        const bool halo = k == 9 || k == 10 || k == 12 || k == 14;
        ASSERT_EQ(e.Polygons.size(), halo ? 2u : 1u) << what;
        EXPECT_EQ(e.Polygons.back().Points.boundingRect(), box) << what;
        const QColor fill = k >= 8 ? QColor(0, 128, 0) : QColor(Qt::white);
        EXPECT_EQ(e.Polygons.back().Brush.color(), fill) << what;
        EXPECT_EQ(e.Polygons.back().Pen.color(), QColor(0, 128, 0)) << what;
        if (halo) {
          EXPECT_EQ(e.Polygons.front().Brush.color(), QColor(Qt::white)) << what;
        }
      } else if (k == 15) {
        ASSERT_EQ(e.Lines.size(), 2u) << what;
        EXPECT_EQ(e.Lines[0], QLineF(100 - h, 100 - h, 100 + h + 1, 100 + h + 1)) << what;
      } else {
        // Bars: half-width round(10 / 18 x 400 / 20) = 11, from Y to BaseY.
        ASSERT_EQ(e.Polygons.size(), 1u) << what;
        EXPECT_EQ(e.Polygons[0].Points.boundingRect(), QRectF(QPointF(89, 100), QPointF(111, 250))) << what;
        const Qt::BrushStyle styles[] = {Qt::SolidPattern, Qt::DiagCrossPattern, Qt::BDiagPattern,
                                         Qt::FDiagPattern, Qt::CrossPattern,     Qt::NoBrush};
        EXPECT_EQ(e.Polygons[0].Brush.style(), styles[k - 16]) << what;
      }
    }
  }
  // The marker dot: radius 4 around (X, Y + 1) in red whatever it is asked.
  TRecordingDevice dot;
  {
    QPainter p(&dot);
    DrawPlotSymbol(Canvas(p, 3), 50, 60, 99, 1, 18, 0, {}, 0);
  }
  ASSERT_EQ(dot.Engine.Ellipses.size(), 1u);
  EXPECT_EQ(dot.Engine.Ellipses[0], QRectF(46, 57, 8, 8));
}

// A curve's symbols drawn in one call are the very shapes drawn one by one.
TEST(PlotPens, ACurvesSymbolsInOneCallMatchThemOneByOne) {
  const QPolygon points({QPoint(10, 40), QPoint(60, 20), QPoint(70, 90)});
  for (int kind : {1, 8, 9, 15, 17, 99}) {
    TRecordingDevice one, all;
    {
      QPainter p(&one);
      for (const QPoint& at : points) DrawPlotSymbol(Canvas(p, 2), at.x(), at.y(), kind, 4, 8, 3, {0, 0, 300, 200}, 150);
    }
    {
      QPainter p(&all);
      DrawPlotSymbols(Canvas(p, 2), points, kind, 4, 8, 3, {0, 0, 300, 200}, 150);
    }
    const auto& a = one.Engine;
    const auto& b = all.Engine;
    EXPECT_EQ(a.Ellipses, b.Ellipses) << kind;
    EXPECT_EQ(a.Lines, b.Lines) << kind;
    ASSERT_EQ(a.Polygons.size(), b.Polygons.size()) << kind;
    for (size_t i = 0; i < a.Polygons.size(); ++i) {
      EXPECT_EQ(a.Polygons[i].Points, b.Polygons[i].Points) << kind;
      EXPECT_EQ(a.Polygons[i].Brush, b.Polygons[i].Brush) << kind;
      EXPECT_EQ(a.Polygons[i].Pen, b.Polygons[i].Pen) << kind;
    }
  }
}

// On a bitmap a curve's symbols are stamped: the pixels are those of the
// shapes drawn at each point, overlaps included. (A shape the painter must
// clip at the picture's edge may lose its last corner pixel when drawn
// directly; the stamp keeps it, as for every other point.)
TEST(PlotPens, StampedSymbolsGiveThePixelsOfTheShapes) {
  const QPolygon points({QPoint(20, 30), QPoint(24, 33), QPoint(150, 90), QPoint(152, 88), QPoint(40, 180)});
  for (int scale : {1, 2})
    for (int kind = 1; kind <= 15; ++kind) {
      QImage one = White(), all = White();
      {
        QPainter p(&one);
        p.fillRect(QRect(0, 80, 300, 20), Qt::black);  // halos show against it
        for (const QPoint& at : points) DrawPlotSymbol(Canvas(p, scale), at.x(), at.y(), kind, 2, 9, 0, {}, 0);
      }
      {
        QPainter p(&all);
        p.fillRect(QRect(0, 80, 300, 20), Qt::black);
        DrawPlotSymbols(Canvas(p, scale), points, kind, 2, 9, 0, {}, 0);
      }
      EXPECT_TRUE(one == all) << "kind " << kind << " at scale " << scale;


    }
}

TEST(PlotPens, PrintedInBlackAndWhiteASymbolIsBlackAndItsHaloWhite) {
  TRecordingDevice dev;
  {
    QPainter p(&dev);
    TPlotCanvas c = Canvas(p, 2);
    c.Printing = true;
    c.PrintInColor = false;
    DrawPlotSymbol(c, 100, 100, 9, 2, 10, 0, {}, 0);
  }
  ASSERT_EQ(dev.Engine.Polygons.size(), 2u);
  EXPECT_EQ(dev.Engine.Polygons[0].Brush.color(), QColor(Qt::white));
  EXPECT_EQ(dev.Engine.Polygons[0].Pen.color(), QColor(Qt::white));
  EXPECT_EQ(dev.Engine.Polygons[1].Brush.color(), QColor(Qt::black));
  EXPECT_EQ(dev.Engine.Polygons[1].Pen.color(), QColor(Qt::black));
}

// ---------------------------------------------------------------- text

TPlotTextRec TextItem(const std::string& text, int left = 100, int top = 50) {
  TPlotTextRec t;
  t.Text = text;
  t.TextRect = {static_cast<int16_t>(left), static_cast<int16_t>(top), 999, 999};
  t.HomeRect = t.TextRect;
  t.TextFont = 1;
  t.TextSize = 12;
  t.TextColor = 2;
  return t;
}

// A recorded drawing with the drawn extent kept, on the screen or on paper.
struct TRecordedPlot {
  TRecordingDevice Device;
  TIntRect Extent{10000, 10000, -10000, -10000};
  template <class F>
  void Paint(Extended scale, bool printing, bool colour, F draw) {
    QPainter p(&Device);
    TPlotCanvas c = Canvas(p, scale);
    c.Printing = printing;
    c.PrintInColor = colour;
    c.DrawnExtent = &Extent;
    draw(c);
  }
};

struct TTextDrawing : TRecordedPlot {
  void Draw(std::vector<TPlotTextRec>& items, const TCurveChain& curves = {}, Extended scale = 1,
            bool printing = false, bool colour = true) {
    Paint(scale, printing, colour, [&](TPlotCanvas& c) { DrawPlotTexts(c, items, curves, {}); });
  }
  const std::vector<TRecordingEngine::TText>& Texts() const { return Device.Engine.Texts; }
};

TEST(PlotTextItems, ANewItemIsMeasuredInItsFontAndKeepsItsCorner) {
  std::vector<TPlotTextRec> items{TextItem("Efficiency")};
  TTextDrawing d;
  d.Draw(items);
  QFont f(QStringLiteral("Liberation Sans"));
  f.setPixelSize(12);
  const QFontMetrics m(f, &d.Device);
  const TSmallRect& r = items[0].TextRect;
  EXPECT_EQ(r.Left, 100);
  EXPECT_EQ(r.Top, 50);
  EXPECT_EQ(r.Right, 100 + m.horizontalAdvance(QStringLiteral("Efficiency")) + 1);
  EXPECT_EQ(r.Bottom, 50 + m.height() + 1);
  ASSERT_EQ(d.Texts().size(), 1u);
  EXPECT_EQ(d.Texts()[0].Font.family(), QStringLiteral("Liberation Sans")) << "Arial's metric twin";
  EXPECT_EQ(d.Texts()[0].Origin, QPointF(100, 50 + m.ascent()));
  EXPECT_EQ(d.Texts()[0].Pen.color(), QColor(255, 0, 0));
  EXPECT_EQ(d.Extent, (TIntRect{100, 50, r.Right, r.Bottom}));
}

TEST(PlotTextItems, SubscriptsSuperscriptsGreekAndLineBreaks) {
  std::vector<TPlotTextRec> items{TextItem("x_1"), TextItem("m\\u2\\ s", 100, 100), TextItem("\\sD\\nT", 100, 150),
                                  TextItem("ab\\mcd", 100, 200)};
  TTextDrawing d;
  d.Draw(items);
  const auto& t = d.Texts();
  ASSERT_EQ(t.size(), 9u);
  // x_1: the 1 smaller (10 pixels) and lower.
  EXPECT_EQ(t[0].Text, "x");
  EXPECT_EQ(t[1].Text, "1");
  EXPECT_EQ(t[1].Font.pixelSize(), 10);
  EXPECT_GT(t[1].Origin.y(), t[0].Origin.y());
  EXPECT_GT(t[1].Origin.x(), t[0].Origin.x());
  // m\u2\ s: the 2 raised, the blank and s back on the line.
  EXPECT_EQ(t[3].Text, "2");
  EXPECT_LT(t[3].Origin.y(), t[2].Origin.y());
  EXPECT_EQ(t[4].Text, " s");
  EXPECT_EQ(t[4].Origin.y(), t[2].Origin.y());
  // \sD: a capital delta in a Unicode face, then T in the item's face.
  EXPECT_EQ(t[5].Text, QString(QChar(0x0394)));
  EXPECT_EQ(t[5].Font.family(), QStringLiteral("Liberation Serif"));
  EXPECT_EQ(t[6].Text, "T");
  EXPECT_EQ(t[6].Font.family(), QStringLiteral("Liberation Sans"));
  // ab\mcd: the second line one line height lower, at the same left.
  QFont f(QStringLiteral("Liberation Sans"));
  f.setPixelSize(12);
  EXPECT_EQ(t[7].Text, "ab");
  EXPECT_EQ(t[8].Text, "cd");
  EXPECT_EQ(t[8].Origin.x(), t[7].Origin.x());
  EXPECT_EQ(t[8].Origin.y() - t[7].Origin.y(), QFontMetrics(f, &d.Device).height());
}

// The bold, italic and underline codes switch within one drawing: the item's
// own style stays, so the next repaint looks the same.
TEST(PlotTextItems, StyleCodesActWithinOneDrawingOnly) {
  std::vector<TPlotTextRec> items{TextItem("a\\bb")};
  TTextDrawing first;
  first.Draw(items);
  TTextDrawing second;
  second.Draw(items);
  EXPECT_EQ(items[0].TextStyle, 0);
  ASSERT_EQ(second.Texts().size(), 2u);
  EXPECT_FALSE(second.Texts()[0].Font.bold()) << "a stays plain on the next repaint";
  EXPECT_TRUE(second.Texts()[1].Font.bold());
}

TEST(PlotTextItems, ALiveValueIsRebuiltFromItsVariable) {
  TProblemRec problem;
  problem.Model.Variables.resize(2);
  auto v = std::make_unique<TVariableRec>();
  v->Name = "T_1";
  v->Value = 300.46L;
  v->Format = MakeFormat(fkFixed, 1);
  v->Units = "K";
  problem.Model.Variables[1] = std::move(v);
  problem.Model.VariableCount = 1;
  TProblemRec* saved = Workspace.MainProblem;
  Workspace.MainProblem = &problem;
  std::vector<TPlotTextRec> items{TextItem("~"), TextItem("old"), TextItem("old")};
  items[0].VariableIndex = 1;
  items[1].VariableIndex = 1;  // not following: keeps its text
  items[2].VariableIndex = 1;
  items[2].AutoUpdateValue = 1;
  items[2].ShowVarName = 0;
  TTextDrawing d;
  d.Draw(items);
  Workspace.MainProblem = saved;
  EXPECT_EQ(items[0].Text, "T_1=300.5 [K]");
  EXPECT_EQ(items[1].Text, "old");
  EXPECT_EQ(items[2].Text, "300.5 [K]");
}

TEST(PlotTextItems, VerticalItemsReadUpward) {
  std::vector<TPlotTextRec> items{TextItem("Pressure")};
  items[0].Orientation = 1;
  TTextDrawing d;
  d.Draw(items);
  ASSERT_EQ(d.Texts().size(), 1u);
  const TSmallRect& r = items[0].TextRect;
  QFont f(QStringLiteral("Liberation Sans"));
  f.setPixelSize(12);
  const QFontMetrics m(f, &d.Device);
  EXPECT_EQ(r.Right - r.Left, m.height() + 1) << "as wide as a line";
  EXPECT_EQ(r.Bottom - r.Top, m.horizontalAdvance(QStringLiteral("Pressure")) + 1) << "as high as the text is long";
  // Drawn rotated: the base line runs up from the bottom, ascent to the right.
  EXPECT_EQ(d.Texts()[0].Origin, QPointF(r.Left + m.ascent(), r.Bottom));
}

// A rotated item's runs follow its angle: the subscript sits one letter on
// along the reading direction and 3/8 of a line across it.
TEST(PlotTextItems, RotatedItemsRunAlongTheirAngle) {
  std::vector<TPlotTextRec> items{TextItem("x_1", 100, 150)};
  items[0].Orientation = 2;
  items[0].Angle = 45;
  TTextDrawing d;
  d.Draw(items);
  ASSERT_EQ(d.Texts().size(), 2u);
  QFont f(QStringLiteral("Liberation Sans")), small = f;
  f.setPixelSize(12);
  small.setPixelSize(10);
  const QFontMetrics m(f, &d.Device), ms(small, &d.Device);
  const QPointF step = d.Texts()[1].Origin - d.Texts()[0].Origin;
  const qreal c = std::sqrt(0.5);
  const qreal along = step.x() * c - step.y() * c, across = step.x() * c + step.y() * c;
  EXPECT_NEAR(along, m.horizontalAdvance(QChar('x')), 1E-6);
  EXPECT_NEAR(across, 3 * m.height() / 8 + ms.ascent() - m.ascent(), 1E-6);
}

TEST(PlotTextItems, LegendSampleOpaqueGroundFrameAndHiddenItems) {
  TCurveChain curves(1);
  curves[0].CurveNumber = 4;
  curves[0].LineType = 1;
  curves[0].Color = 3;
  curves[0].Symbol = 2;
  curves[0].SymbolSize = 6;
  std::vector<TPlotTextRec> items{TextItem("Run A"), TextItem("hidden", 10, 300)};
  items[0].LegendCurve = 4;
  items[0].Opaque = 1;
  items[0].Framed = 1;
  items[1].DisplayState = -1;
  TTextDrawing d;
  d.Draw(items, curves);
  const TSmallRect& r = items[0].TextRect;
  const int y = (r.Top + r.Bottom) / 2 - 1;
  const auto& e = d.Device.Engine;
  // The line from 30 pixels before the text to 2 before it, the square at
  // its middle.
  bool line = false;
  for (const auto& l : e.PenLines)
    if (l.Line == QLineF(r.Left - 30, y, r.Left - 2, y) && l.Pen.color() == QColor(0, 128, 0)) line = true;
  EXPECT_TRUE(line);
  ASSERT_EQ(e.Polygons.size(), 1u);
  EXPECT_EQ(e.Polygons[0].Points.boundingRect(), QRectF(r.Left - 15 - 3, y - 3, 6, 6));
  // White ground under the text (and under the sample), a black frame
  // round both.
  bool ground = false, frame = false;
  for (const auto& rect : e.Rects) {
    const QRectF b = rect.Points.boundingRect();
    if (b == QRectF(QPointF(r.Left - 2, r.Top - 1), QPointF(r.Right + 2, r.Bottom + 1)) &&
        rect.Brush.color() == QColor(Qt::white))
      ground = true;
    if (b == QRectF(QPointF(r.Left - 33, r.Top - 1), QPointF(r.Right + 3, r.Bottom + 1)) &&
        rect.Pen.color() == QColor(Qt::black) && rect.Brush.style() == Qt::NoBrush)
      frame = true;
  }
  EXPECT_TRUE(ground);
  EXPECT_TRUE(frame);
  // The hidden item draws nothing but its corners still count.
  for (const auto& t : d.Texts()) EXPECT_NE(t.Text, "hidden");
  EXPECT_EQ(d.Extent.Left, 10);
  EXPECT_EQ(d.Extent.Bottom, 999);
}

// A value label of a line (opaque, padded with blanks) is grounded white
// behind its characters only, upright or turned along its line, so a curve
// passing its blanks stays visible; a name drawn as it is spelled keeps its
// underscore.
TEST(PlotTextItems, AnOpaqueLabelsGroundLiesBehindItsCharactersOnly) {
  std::vector<TPlotTextRec> items{TextItem(" 100 kPa "), TextItem(" 0.1 m3/kg ", 100, 150),
                                  TextItem("Steam_IAPWS", 100, 250)};
  items[0].Opaque = 1;
  items[1].Opaque = 1;
  items[1].Orientation = 2;
  items[1].Angle = 76;
  items[2].AsWritten = 1;
  TTextDrawing d;
  d.Draw(items);
  QFont f(QStringLiteral("Liberation Sans"));
  f.setPixelSize(12);
  const QFontMetrics m(f, &d.Device);
  const int blank = m.horizontalAdvance(QChar(' '));
  ASSERT_GT(blank, 1);
  const TSmallRect& r = items[0].TextRect;
  int upright = 0, turned = 0;
  for (const auto& rect : d.Device.Engine.Rects) {
    if (rect.Brush.color() != QColor(Qt::white) || rect.Brush.style() == Qt::NoBrush) continue;
    const QPolygonF& q = rect.Points;
    if (q[0].y() == q[1].y()) {
      ++upright;
      // From 2 pixels before the "1" to 2 pixels after the "a".
      EXPECT_EQ(q.boundingRect().left(), r.Left + blank - 2);
      EXPECT_EQ(q.boundingRect().right(), r.Right - blank + 2);
    } else {
      ++turned;
      // Along the reading direction: as long as "0.1 m3/kg".
      EXPECT_NEAR(QLineF(q[0], q[1]).length(), m.horizontalAdvance(QStringLiteral("0.1 m3/kg")), 1.0);
    }
  }
  EXPECT_EQ(upright, 1);
  EXPECT_EQ(turned, 1);
  ASSERT_EQ(d.Texts().size(), 3u);
  EXPECT_EQ(d.Texts()[2].Text, QStringLiteral("Steam_IAPWS"));
}

TEST(PlotTextItems, PrintedWithoutColourTheTextIsBlack) {
  std::vector<TPlotTextRec> items{TextItem("x_1\\1y\\_")};
  TTextDrawing d;
  d.Draw(items, {}, 2, true, false);
  ASSERT_FALSE(d.Texts().empty());
  for (const auto& t : d.Texts()) EXPECT_EQ(t.Pen.color(), QColor(Qt::black)) << t.Text.toStdString();
  // The overbar too, 2 pixels thick at scale 2.
  ASSERT_FALSE(d.Device.Engine.PenLines.empty());
  EXPECT_EQ(d.Device.Engine.PenLines.back().Pen.color(), QColor(Qt::black));
  EXPECT_EQ(d.Device.Engine.PenLines.back().Pen.width(), 2);
  // Sizes at scale 2: trunc(2 x 12 x 0.98) = 23 pixels.
  EXPECT_EQ(d.Texts()[0].Font.pixelSize(), 23);
}

// ---------------------------------------------------------------- objects

TDrawObjectRec Object(uint8_t kind, TSmallRect rect, int16_t lineType = 1) {
  TDrawObjectRec o;
  o.Kind = kind;
  o.ObjRect = rect;
  o.LineType = lineType;
  o.LineColor = RGBToColorValue(0xFF0000);
  o.FillColor = RGBToColorValue(0x0000FF);
  o.SingleArrow = 1;
  o.Corner = kind == ObjectLine ? 3 : 0;
  return o;
}

struct TObjectDrawing : TRecordedPlot {
  void Draw(const std::vector<TDrawObjectRec>& objects, Extended scale = 1, bool printing = false,
            bool colour = true) {
    Paint(scale, printing, colour, [&](TPlotCanvas& c) { DrawPlotObjects(c, objects, QRect(50, 50, 200, 100)); });
  }
};

TEST(PlotObjects, LinesWithArrowHeadsAtOneOrBothEnds) {
  std::vector<TDrawObjectRec> objects{Object(ObjectLine, {10, 20, 110, 20}), Object(ObjectLine, {10, 60, 110, 60})};
  objects[0].ArrowStyle = 1;
  objects[1].ArrowStyle = 1;
  objects[1].SingleArrow = 0;
  TObjectDrawing d;
  d.Draw(objects);
  const auto& e = d.Device.Engine;
  ASSERT_EQ(e.Polygons.size(), 3u) << "one head, then two";
  // Each head's tip is a line end; its base 3 x size back along the line.
  EXPECT_EQ(e.Polygons[0].Points.boundingRect(), QRectF(QPointF(101, 17), QPointF(110, 23)));
  EXPECT_EQ(e.Polygons[1].Points.boundingRect(), QRectF(QPointF(101, 57), QPointF(110, 63)));
  EXPECT_EQ(e.Polygons[2].Points.boundingRect(), QRectF(QPointF(10, 57), QPointF(19, 63)));
  EXPECT_EQ(e.Polygons[0].Brush.color(), QColor(255, 0, 0));
  EXPECT_EQ(e.Lines.front(), QLineF(10, 20, 110, 20));
  EXPECT_EQ(d.Extent, (TIntRect{10, 20, 110, 60}));
}

TEST(PlotObjects, PenWidthsFollowTheScaleWhenPrinted) {
  std::vector<TDrawObjectRec> objects{Object(ObjectLine, {0, 0, 50, 0}, 2), Object(ObjectLine, {0, 10, 50, 10}, 1),
                                      Object(ObjectLine, {0, 20, 50, 20}, 6)};
  TObjectDrawing d;
  d.Draw(objects, 4, true);
  const auto& l = d.Device.Engine.PenLines;
  ASSERT_GE(l.size(), 3u);
  EXPECT_EQ(l[0].Pen.width(), 4) << "thick";
  EXPECT_EQ(l[1].Pen.width(), 2) << "normal";
  // Thick dashed: 48-pixel dashes at scale 4, 4 pixels wide.
  EXPECT_EQ(l[2].Line, QLineF(0, 20, 48, 20));
  EXPECT_EQ(l[2].Pen.width(), 4);
  TObjectDrawing screen;
  screen.Draw(objects);
  EXPECT_EQ(screen.Device.Engine.PenLines[0].Pen.width(), 2);
  EXPECT_EQ(screen.Device.Engine.PenLines[1].Pen.width(), 1);
}

TEST(PlotObjects, BoxesRoundedHatchedDottedOrBorderless) {
  std::vector<TDrawObjectRec> objects{Object(ObjectRectangle, {10, 10, 110, 60}), Object(ObjectEllipse, {20, 70, 80, 100}, 4),
                                      Object(ObjectRectangle, {0, 0, 40, 40}, 3)};
  objects[0].Corner = 8;
  objects[0].FillStyle = 2;
  objects[1].FillStyle = 1;
  TObjectDrawing d;
  d.Draw(objects);
  const auto& e = d.Device.Engine;
  ASSERT_EQ(e.Paths.size(), 1u) << "the rounded box";
  EXPECT_EQ(e.Paths[0].Points.boundingRect(), QRectF(QPointF(10, 10), QPointF(110, 60)));
  EXPECT_EQ(e.Paths[0].Brush.style(), Qt::BDiagPattern);
  EXPECT_EQ(e.Paths[0].Brush.color(), QColor(0, 0, 255));
  EXPECT_EQ(e.Paths[0].Pen.style(), Qt::SolidLine);
  ASSERT_EQ(e.Ellipses.size(), 1u);
  EXPECT_EQ(e.Ellipses[0], QRectF(QPointF(20, 70), QPointF(80, 100)));
  // Line type 4 of a box: the fill without an outline; 3: dotted.
  ASSERT_EQ(e.Rects.size(), 1u);
  EXPECT_EQ(e.Rects[0].Pen.style(), Qt::DotLine);
  EXPECT_EQ(e.Rects[0].Brush.style(), Qt::NoBrush);
  QImage img = White();
  {
    QPainter p(&img);
    DrawPlotObjects(Canvas(p), {objects[1]}, QRect(0, 0, 300, 200));
  }
  int red = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) red += img.pixelColor(x, y) == QColor(255, 0, 0);
  EXPECT_EQ(red, 0) << "no outline";
  EXPECT_EQ(img.pixelColor(50, 85), QColor(0, 0, 255));
}

TEST(PlotObjects, BlackAndWhiteTurnsColoursGreyAndSelectionShowsHandles) {
  std::vector<TDrawObjectRec> objects{Object(ObjectRectangle, {10, 10, 110, 60})};
  objects[0].FillStyle = 1;
  objects[0].Selected = 1;
  objects[0].LineColor = RGBToColorValue(0x00FF00);
  objects[0].FillColor = RGBToColorValue(0x800000);
  TObjectDrawing printed;
  printed.Draw(objects, 1, true, false);
  const QColor redGrey(153, 153, 153), blueGrey(38, 38, 38);  // 0.6 x 255 (green), 0.3 x 128 (maroon)
  ASSERT_EQ(printed.Device.Engine.Rects.size(), 1u) << "no handles on paper";
  EXPECT_EQ(printed.Device.Engine.Rects[0].Pen.color(), redGrey);
  EXPECT_EQ(printed.Device.Engine.Rects[0].Brush.color(), blueGrey);
  TObjectDrawing screen;
  screen.Draw(objects);
  const auto& rects = screen.Device.Engine.Rects;
  ASSERT_EQ(rects.size(), 9u);
  const QPoint centres[] = {{10, 10}, {60, 10}, {110, 10}, {110, 35}, {110, 60}, {60, 60}, {10, 60}, {10, 35}};
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(rects[1 + i].Points.boundingRect(), QRectF(centres[i].x() - 3, centres[i].y() - 3, 6, 6)) << i;
}

// A transparent box combines with what is below it (not-xor): over white
// its fill shows as it is, over black as its complement.
TEST(PlotObjects, ATransparentBoxCombinesWithWhatIsBelow) {
  TDrawObjectRec box = Object(ObjectRectangle, {10, 10, 110, 60}, 4);
  box.FillStyle = 1;
  box.PictureOptions[2] = 1;
  QImage img = White();
  {
    QPainter p(&img);
    p.fillRect(QRect(60, 0, 100, 100), Qt::black);
    DrawPlotObjects(Canvas(p), {box}, QRect(0, 0, 300, 200));
  }
  EXPECT_EQ(img.pixelColor(30, 30), QColor(0, 0, 255));
  EXPECT_EQ(img.pixelColor(80, 30), QColor(255, 255, 0));
}

// A picture larger than the window is pasted into a smaller frame: it is
// drawn inside that frame, whole, and nothing of it outside. A 3000 x 300
// picture in a frame of 300 x 30 (a tenth).
TEST(PlotObjects, APictureFillsItsFrame) {
  QImage wide(3000, 300, QImage::Format_RGB32);
  wide.fill(QColor(0, 0, 255));
  for (int x = 2900; x < 3000; ++x)
    for (int y = 0; y < 300; ++y) wide.setPixelColor(x, y, QColor(255, 0, 0));  // its right end red
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  wide.save(&buffer, "PNG");
  TDrawObjectRec picture = Object(ObjectPicture, {20, 20, 320, 50});
  picture.Picture.assign(png.begin(), png.end());
  QImage img = White(400, 200);
  {
    QPainter p(&img);
    DrawPlotObjects(Canvas(p), {picture}, QRect(0, 0, 400, 200));
  }
  EXPECT_EQ(img.pixelColor(25, 25), QColor(0, 0, 255));
  EXPECT_EQ(img.pixelColor(315, 45), QColor(255, 0, 0)) << "the picture's right end inside the frame's";
  EXPECT_EQ(img.pixelColor(322, 35), QColor(Qt::white)) << "right of the frame";
  EXPECT_EQ(img.pixelColor(100, 52), QColor(Qt::white)) << "below the frame";
  EXPECT_EQ(img.pixelColor(100, 150), QColor(Qt::white));
}

TEST(PlotObjects, ClippingToThePlotAndPictures) {
  std::vector<TDrawObjectRec> objects{Object(ObjectRectangle, {0, 0, 150, 150}, 4)};
  objects[0].FillStyle = 1;
  objects[0].ClipToPlot = 1;
  // A 10 x 10 green picture, drawn twice its size at scale 2: the output
  // places its frame at that scale, and the picture fills its frame.
  QImage green(10, 10, QImage::Format_RGB32);
  green.fill(QColor(0, 255, 0));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  green.save(&buffer, "PNG");
  TDrawObjectRec picture = Object(ObjectPicture, {200, 20, 220, 40});
  picture.Picture.assign(png.begin(), png.end());
  objects.push_back(picture);
  objects.push_back(Object(7, {0, 0, 500, 500}));  // an unknown kind: nothing
  QImage img = White();
  TIntRect extent{1000, 1000, -1000, -1000};
  {
    QPainter p(&img);
    TPlotCanvas c = Canvas(p, 2);
    c.DrawnExtent = &extent;
    DrawPlotObjects(c, objects, QRect(QPoint(50, 50), QPoint(99, 99)));
  }
  EXPECT_EQ(img.pixelColor(40, 40), QColor(Qt::white)) << "outside the plot";
  EXPECT_EQ(img.pixelColor(60, 60), QColor(0, 0, 255)) << "inside";
  EXPECT_EQ(img.pixelColor(120, 120), QColor(Qt::white)) << "outside again";
  EXPECT_EQ(img.pixelColor(218, 38), QColor(0, 255, 0)) << "the picture at twice its size";
  EXPECT_EQ(img.pixelColor(222, 42), QColor(Qt::white));
  EXPECT_EQ(extent, (TIntRect{0, 0, 220, 150})) << "the unknown kind grows nothing";
}

// The extent of a painted plot (the window's scroll range) takes in the
// objects drawn only: neither an object of an unknown kind nor one hidden in
// the frame the time sequence shows reaches it.
TEST(PlotObjects, ObjectsNotDrawnDoNotGrowThePaintedExtent) {
  struct Case {
    const char* what;
    uint8_t kind;
    uint8_t frameHidden;
  } const cases[] = {{"an unknown kind", 7, 0}, {"hidden in this frame", ObjectRectangle, 1}};
  for (const Case& c : cases) {
    TPlotWorkingCopy plot;
    plot.Settings.PlotRect = {100, 50, 300, 200};
    TPlotCurveRec curve;
    curve.LineType = 1;
    curve.ScaleMin = {0, 0, 0};
    curve.ScaleMax = {0, 10, 10};
    curve.Divisions = {0, 5, 5};
    curve.SetPoints({0, 10}, {0, 10});
    plot.Settings.Curves.push_back(curve);
    TDrawObjectRec far = Object(c.kind, {1500, 1500, 1600, 1600});
    far.FrameHidden = c.frameHidden;
    plot.Objects.push_back(far);
    QImage img = White(2000, 2000);
    QPainter p(&img);
    TPlotPaintOptions o;
    o.TimeSequenceRunning = true;
    const TIntRect extent = PaintPlot(p, plot, o);
    EXPECT_LT(extent.Right, 1000) << c.what;
    EXPECT_LT(extent.Bottom, 1000) << c.what;
  }
}

// A smoothed line is drawn through 200 samples on the screen and 205 on
// paper.
TEST(PlotCurves, ASmoothedLineHasMoreSamplesOnPaper) {
  struct Case {
    bool printing;
    int samples;
  } const cases[] = {{false, 200}, {true, 205}};
  for (const Case& c : cases) {
    TPlotWorkingCopy plot;
    plot.Settings.PlotRect = {100, 50, 1100, 550};
    TPlotCurveRec curve;
    curve.LineType = 1;
    curve.Smoothing = SmoothSpline;
    curve.ScaleMin = {0, 0, 0};
    curve.ScaleMax = {0, 10, 100};
    curve.Divisions = {0, 5, 5};
    curve.SetPoints({0, 5, 10}, {0, 25, 100});
    plot.Settings.Curves.push_back(curve);
    TRecordingDevice device;
    QPainter p(&device);
    TPlotPaintOptions o;
    o.Printing = c.printing;
    o.SmoothSamples = c.printing ? 205 : 200;
    PaintPlot(p, plot, o);
    p.end();
    size_t longest = 0;
    for (const auto& polygon : device.Engine.Polygons) longest = std::max<size_t>(longest, polygon.Points.size());
    EXPECT_EQ(longest, static_cast<size_t>(c.samples)) << (c.printing ? "printed" : "on the screen");
  }
}

}  // namespace
}  // namespace kov
