// A paint device that keeps what is drawn on it (texts, lines, ellipses,
// rectangles, polygons and paths, each with the pen it was drawn with), so
// that window tests check geometry without comparing whole pictures, which
// depend on the machine's fonts.
#pragma once

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPen>
#include <QBrush>
#include <QPolygonF>
#include <QTransform>

#include <vector>

namespace kov {

class TRecordingEngine : public QPaintEngine {
 public:
  struct TText {
    QPointF Origin;  // the start of the base line
    QString Text;
    QFont Font;
    QPen Pen;
  };
  struct TLine {
    QLineF Line;
    QPen Pen;
  };
  struct TShape {
    QPolygonF Points;  // a rectangle's four corners, a polygon's points, a path's outline
    QPen Pen;
    QBrush Brush;
  };
  std::vector<TText> Texts;
  std::vector<QRectF> Ellipses;
  std::vector<QLineF> Lines;
  std::vector<TLine> PenLines;  // the same lines with their pens
  std::vector<TShape> Rects;
  std::vector<TShape> Polygons;
  std::vector<TShape> Paths;

  TRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState& state) override {
    if (state.state() & QPaintEngine::DirtyTransform) transform_ = state.transform();
    if (state.state() & QPaintEngine::DirtyPen) pen_ = state.pen();
    if (state.state() & QPaintEngine::DirtyBrush) brush_ = state.brush();
  }
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  void drawTextItem(const QPointF& p, const QTextItem& item) override {
    Texts.push_back({transform_.map(p), item.text(), item.font(), pen_});
  }
  void drawEllipse(const QRectF& r) override { Ellipses.push_back(transform_.mapRect(r)); }
  void drawLines(const QLineF* lines, int count) override {
    for (int i = 0; i < count; ++i) {
      Lines.push_back(transform_.map(lines[i]));
      PenLines.push_back({Lines.back(), pen_});
    }
  }
  void drawRects(const QRectF* rects, int count) override {
    for (int i = 0; i < count; ++i) Rects.push_back({transform_.map(QPolygonF(rects[i])), pen_, brush_});
  }
  void drawPath(const QPainterPath& path) override {
    Paths.push_back({transform_.map(path.toFillPolygon()), pen_, brush_});
  }
  void drawPolygon(const QPointF* points, int count, PolygonDrawMode) override {
    QPolygonF polygon;
    for (int i = 0; i < count; ++i) polygon << points[i];
    Polygons.push_back({transform_.map(polygon), pen_, brush_});
  }
  Type type() const override { return QPaintEngine::User; }

 private:
  QTransform transform_;
  QPen pen_;
  QBrush brush_;
};

class TRecordingDevice : public QPaintDevice {
 public:
  mutable TRecordingEngine Engine;
  QPaintEngine* paintEngine() const override { return &Engine; }

 protected:
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
      case PdmWidth: return 3000;
      case PdmHeight: return 3000;
      case PdmWidthMM:
      case PdmHeightMM: return 3000 * 254 / 960;
      case PdmNumColors: return 1 << 24;
      case PdmDepth: return 32;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY: return 96;
      case PdmDevicePixelRatio: return 1;
      case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
      default: return 0;
    }
  }
};

// The ink of a recorded text: its tight box in its own font, at its place.
inline QRectF InkOf(const TRecordingEngine::TText& t, QPaintDevice* device) {
  return QFontMetricsF(t.Font, device).tightBoundingRect(t.Text).translated(t.Origin);
}

}  // namespace kov
