// Drawing of the diagram's text items with a painter (the window, a
// picture, paper) from the layout the engine makes (diagram/DiagramPaint.h),
// and the window's background picture.
#pragma once

#include <QFont>
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <memory>

#include "diagram/DiagramPaint.h"

class QPainter;
class QSvgRenderer;

namespace kov {

class TDiagramForm;
struct TDiagramPaintContext;
struct TDiagramBackground;

// The fonts of one text item at a drawing scale and their sizes.
class TDiagramItemFonts : public TDiagramTextMetrics {
 public:
  TDiagramItemFonts(const TDiagramTextRec& item, double scale);
  int Width(const std::string& text, TDiagramRunFont font) const override;
  int Height() const override;
  const QFont& Font(TDiagramRunFont font) const;
  int Ascent(TDiagramRunFont font) const;

 private:
  QFont normal_, small_, symbol_, symbolSmall_;
};

// Draws runs and marks of a layout with their origin at the painter's (0, 0).
void DrawTextRuns(QPainter& painter, const TDiagramItemFonts& fonts, const std::vector<TDiagramTextRun>& runs,
                  const std::vector<TDiagramTextMark>& marks, const QColor& text);
// Draws Line as an owner-drawn list draws its lines, starting at At, in
// Item's fonts; returns the drawn width plus 2.
int DrawDropDownLine(QPainter& painter, const TDiagramItemFonts& fonts, const TDiagramTextRec& item,
                     const std::string& line, QPoint at, const QColor& color, double scale);

// The layout context of the window for a drawing pass.
TDiagramTextContext TextContextOf(const TDiagramForm& form, const TDiagramPaintContext& context);

// Draws text item Index of the model (a text, input or output of the
// window's level) and keeps what was measured in the item (Bounds,
// ValueOffset, UnitsWidth); widens the window's item bounds on screen and
// places the item's drop-down list. Returns the layout drawn.
TTextItemLayout DrawTextItem(TDiagramForm& form, QPainter& painter, int index, const TDiagramPaintContext& context);

// The own size in pixels of a picture in Bytes (SVG or any picture Qt
// reads); false when it cannot be read or has no size.
bool MeasureDiagramPicture(const std::vector<uint8_t>& bytes, int32_t& width, int32_t& height);

// A background picture: SVG or any picture Qt reads from the bytes the
// document keeps. A picture that cannot be read is kept as bytes.
class TDiagramBackgroundPicture {
 public:
  TDiagramBackgroundPicture();
  ~TDiagramBackgroundPicture();
  // Reads Background when its bytes changed; true when it can be drawn.
  bool Load(const TDiagramBackground& background);
  bool Readable() const { return readable_; }
  // The picture's size in pixels at Scale: its extents (hundredths of a
  // millimetre, 25.4 per pixel); a negative extent is an aspect ratio across
  // the client width; none: the picture's own size, else the client area
  // less 20 pixels (kept from then on).
  QSize SizeFor(const TDiagramBackground& background, QSize client, double scale);
  void Draw(QPainter& painter, const QRect& target);
  void Forget();

 private:
  std::unique_ptr<QSvgRenderer> svg_;
  QImage image_;
  std::vector<uint8_t> bits_;
  bool loaded_ = false;
  bool readable_ = false;
  QSize keptSize_;
};

}  // namespace kov
