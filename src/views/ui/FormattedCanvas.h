// Formatted equations on Qt: text measured with the window's faces (Arial
// drawn by its metric-compatible face, Greek letters and the big signs by the
// Symbol face's mapping to Unicode) and drawn through a QPainter on any paint
// device: the window, an image or SVG picture for the clipboard, a printed or
// PDF page.
#pragma once

#include <QColor>
#include <QFont>
#include <QPen>
#include <array>
#include <functional>
#include <map>
#include <utility>

#include "views/FormattedDraw.h"
#include "views/FormattedLayout.h"

class QPainter;
class QPaintDevice;

namespace kov {

// The font of a record's size and style: Arial (bold, italic, underlined) or
// the Symbol face, at Size x Scale pixels.
QFont FormattedFont(int size, int style, double scale);

class TQtFormatMetrics : public TFormatMetrics {
 public:
  // Scale: pixels per inch of the target / 96; Device: the printer (or
  // nullptr for the screen).
  explicit TQtFormatMetrics(double scale = 1.0, QPaintDevice* device = nullptr)
      : scale_(scale), device_(device) {}
  int CharWidth(unsigned char c, int size, int style) const override;
  int TextHeight(int size, int style) const override;

 private:
  // Widths of the 256 characters and the text height of one size and
  // style, measured once.
  struct TFaceMetrics {
    std::array<int, 256> Widths;
    int Height = 0;
  };
  const TFaceMetrics& Face(int size, int style) const;
  double scale_;
  QPaintDevice* device_;
  mutable std::map<std::pair<int, int>, TFaceMetrics> faces_;
};

class TQtFormatCanvas : public TFormatCanvas {
 public:
  // Painter gives the painter to draw on now (a print job may change it from
  // page to page).
  TQtFormatCanvas(std::function<QPainter&()> painter, double scale, int penWidth = 1);
  void SetFont(int size, int style) override;
  void SetTextColor(uint32_t rgb) override;
  int DrawText(int x, int y, const std::string& text) override;
  int TextWidth(const std::string& text) override;
  void Line(int x1, int y1, int x2, int y2) override;
  void HalfEllipse(const TFormatBox& box, bool leftHalf) override;
  void Dot(int cx, int cy, int radius) override;
  void OverBar(int x, int y, int width, int scale) override;
  void Hat(int x, int y, int width, int scale) override;
  void Invert(const TFormatBox& box) override;

 private:
  // Accents take the colour of the text they stand over.
  QPen AccentPen() const;
  std::function<QPainter&()> painter_;
  double scale_;
  std::map<std::pair<int, int>, QFont> fonts_;
  QFont font_;
  bool symbol_ = false;
  QColor text_ = Qt::black;
  QPen line_;
};

}  // namespace kov
