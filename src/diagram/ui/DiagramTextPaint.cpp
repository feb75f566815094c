/*
 * Paints the diagram's text items and its background picture with a QPainter. For a text item,
 * DrawTextItem makes the scaled fonts, lets LayoutTextItem measure with them, and paints the
 * result back to front: fill, text, boxes, frame. Afterwards it stores the layout in the item and,
 * on screen, passes it on to the form's bounds and drop-down list. The background picture works in
 * a fixed order: Load decides whether the bytes are SVG or a raster image, and SizeFor and Draw do
 * nothing useful until it has succeeded.
 */
#include "diagram/ui/DiagramTextPaint.h"

#include <QByteArray>
#include <QFontMetrics>
#include <QPainter>
#include <QSvgRenderer>
#include <cmath>

#include "core/ProgramState.h"
#include "core/Settings.h"
#include "core/ui/Drawing.h"
#include "diagram/DiagramDropDowns.h"
#include "diagram/DiagramValues.h"
#include "diagram/ui/DiagramForm.h"
#include "diagram/ui/DiagramInputEditor.h"
#include "core/Rounding.h"

namespace kov {

namespace {

// Colours are 0xRRGGBB, as everywhere in the program.
QColor Rgb(uint32_t c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

// Right and Bottom are exclusive in TIntRect but inclusive in QRect's corner constructor, hence
// the minus one: Left 10 and Right 15 give a width of 5, columns 10 to 14.
QRect ToQRect(const TIntRect& r) { return QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1)); }

// Subscripts and superscripts: two points smaller below 16 points, else three quarters.
int SmallSize(int size) { return size < 16 ? size - 2 : size * 3 / 4; }

}  // namespace

// The symbol fonts get zeros where the others get the item's angle and style bits, so those
// settings do not reach symbols. At size 12 the small fonts have 10 points, at size 16 they have
// 12.
TDiagramItemFonts::TDiagramItemFonts(const TDiagramTextRec& item, double scale) {
  const int size = std::max<int>(1, item.FontSize);
  normal_ = SelectTextFont(item.FontCode, size, scale, item.Angle, 0, 0, item.StyleBits).Font;
  // SmallSize gives zero or less for sizes 1 and 2, so the result is raised to 1 again.
  small_ = SelectTextFont(item.FontCode, std::max(1, SmallSize(size)), scale, item.Angle, 0, 0, item.StyleBits).Font;
  symbol_ = SelectTextFont(8, size, scale, 0, 0, 0, 0).Font;
  symbolSmall_ = SelectTextFont(8, std::max(1, SmallSize(size)), scale, 0, 0, 0, 0).Font;
}

// The reference points into this object and must not outlive it.
const QFont& TDiagramItemFonts::Font(TDiagramRunFont f) const {
  if (f.Symbol) return f.Small ? symbolSmall_ : symbol_;
  return f.Small ? small_ : normal_;
}

// Measures the text after the same TextInFont conversion that DrawTextRuns paints, so that the
// layout's widths agree with what is drawn.
int TDiagramItemFonts::Width(const std::string& text, TDiagramRunFont f) const {
  if (text.empty()) return 0;
  return QFontMetrics(Font(f)).horizontalAdvance(TextInFont(text, f.Symbol));
}

// Taken from the normal font alone, also when a line holds small or symbol runs.
int TDiagramItemFonts::Height() const { return QFontMetrics(normal_).height(); }

int TDiagramItemFonts::Ascent(TDiagramRunFont f) const { return QFontMetrics(Font(f)).ascent(); }

// DropDownWidth is not set here because it belongs to a single item; DrawTextItem adds it before
// the layout.
TDiagramTextContext TextContextOf(const TDiagramForm& form, const TDiagramPaintContext& context) {
  TDiagramTextContext c;
  c.RunMode = !form.EditMode();
  c.FormattedNames = Settings.Preferences.Subscripts != 0;
  c.MeasuringOnly = context.MeasuringOnly;
  c.Printing = context.Printing;
  c.ToPicture = context.ToPicture;
  c.Scale = context.Scale;
  return c;
}

// A run's V is its top, while drawText wants the baseline, so the ascent of the run's own font is
// added: V 4 and ascent 11 draw at 15. The painter's font, pen and brush stay changed afterwards,
// which is why callers save and restore around it.
void DrawTextRuns(QPainter& painter, const TDiagramItemFonts& fonts, const std::vector<TDiagramTextRun>& runs,
                  const std::vector<TDiagramTextMark>& marks, const QColor& text) {
  for (const TDiagramTextRun& run : runs) {
    painter.setFont(fonts.Font(run.Font));
    painter.setPen(run.Stale ? QColor(0x80, 0x80, 0x80) : text);
    painter.drawText(QPoint(run.U, run.V + fonts.Ascent(run.Font)), TextInFont(run.Text, run.Font.Symbol));
  }
  // The last run may have left the grey pen of a stale value; marks are drawn in the text colour
  // in either case. The brush makes the dots solid.
  painter.setPen(text);
  painter.setBrush(text);
  for (const TDiagramTextMark& m : marks) {
    const int mid = (m.U1 + m.U2) / 2;
    switch (m.Kind) {
      case TDiagramMarkKind::Bar:
        painter.drawLine(m.U1, m.V + 1, m.U2, m.V + 1);
        break;
      case TDiagramMarkKind::Hat:
        // The peak is at V in the middle and both feet are three pixels lower.
        painter.drawLine(m.U1, m.V + 3, mid, m.V);
        painter.drawLine(mid, m.V, m.U2, m.V + 3);
        break;
      case TDiagramMarkKind::Dot:
        painter.drawEllipse(QPoint(mid, m.V + (m.Capital ? 0 : 1)), m.Radius, m.Radius);
        break;
      case TDiagramMarkKind::DoubleDot:
        // The centres lie two radii to each side of the middle: with mid 12 and radius 1 they are
        // at 10 and 14.
        painter.drawEllipse(QPoint(mid - 2 * m.Radius, m.V + (m.Capital ? 0 : 1)), m.Radius, m.Radius);
        painter.drawEllipse(QPoint(mid + 2 * m.Radius, m.V + (m.Capital ? 0 : 1)), m.Radius, m.Radius);
        break;
    }
  }
}

// DrawTextRuns draws from the origin, so the painter is moved to the start point first. The
// returned width comes from the layout; DrawTextItem uses it to size the box around the line.
int DrawDropDownLine(QPainter& painter, const TDiagramItemFonts& fonts, const TDiagramTextRec& item,
                     const std::string& line, QPoint at, const QColor& color, double scale) {
  const TDropDownLineLayout l = LayoutDropDownLine(line, fonts, item.FontSize, scale);
  painter.save();
  painter.translate(at);
  DrawTextRuns(painter, fonts, l.Runs, l.Marks, color);
  painter.restore();
  return l.Width;
}

// An index outside the list returns an empty layout and touches nothing. The item is taken by
// reference because its measurements are written back at the end.
TTextItemLayout DrawTextItem(TDiagramForm& form, QPainter& painter, int index, const TDiagramPaintContext& context) {
  TDiagramModel& model = form.Model();
  if (index < 0 || index >= static_cast<int>(model.Texts.size())) return {};
  TDiagramTextRec& item = model.Texts[static_cast<size_t>(index)];
  const TDiagramItemFonts fonts(item, context.Scale);
  TDiagramTextContext tc = TextContextOf(form, context);
  // Must be set before LayoutTextItem runs, which takes the list's width from the context.
  tc.DropDownWidth = form.Inputs().DropDownWidth(index);
  const TTextItemLayout layout = LayoutTextItem(item, tc, fonts);
  // Leaves before the painter is changed. The item keeps its earlier measurements, since
  // KeepTextItemLayout is not reached.
  if (!layout.Visible || layout.Nothing) {
    form.Inputs().PlaceDropDown(index, nullptr);
    return layout;
  }
  // On paper without colour the fill is still painted, but in white, so it goes on covering what
  // lies beneath the item.
  const bool black = context.Printing && !context.InColor;
  const QColor text = black ? QColor(Qt::black) : Rgb(layout.Color);
  const QColor fill = black ? QColor(Qt::white) : Rgb(item.FillColor);
  const QPoint shift = -context.Scroll;
  painter.save();
  painter.translate(shift);
  if (layout.Fill) painter.fillRect(ToQRect(layout.FillRect), fill);

  // The rotation is confined to the text by this inner save; the boxes and the frame below use
  // upright coordinates.
  painter.save();
  painter.translate(layout.Origin.X, layout.Origin.Y);
  if (layout.Vertical) painter.rotate(-90);
  DrawTextRuns(painter, fonts, layout.Runs, layout.Marks, text);
  painter.restore();

  // Without this the rectangles below could be filled with the caller's brush and cover the text
  // just drawn.
  painter.setBrush(Qt::NoBrush);
  if (layout.ValueBox) {
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(ToQRect(layout.ValueBoxRect));
  }
  if (layout.DropDownBox && item.OwnerDraw) {
    // The selected line drawn as the list draws it, in a box as wide as
    // the drawn line; framed on paper only.
    const QPoint at(layout.DropDownTextAt.X, layout.DropDownTextAt.Y);
    const int w = DrawDropDownLine(painter, fonts, item, layout.DropDownText, at,
                                   form.EditMode() ? QColor(0x80, 0x80, 0x80) : text, context.Scale);
    TIntRect box = layout.DropDownBoxRect;
    // The right edge follows the drawn line: start 20, width 50 and scale 1.5 give 20 + 50 + 18 =
    // 88.
    box.Right = at.x() + w + RoundHalfAwayToInt(12 * context.Scale);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 1));
    if (context.Printing) painter.drawRect(ToQRect(box));
  } else if (layout.DropDownBox) {
    painter.setFont(fonts.Font({}));
    painter.setPen(text);
    painter.drawText(QPoint(layout.DropDownTextAt.X, layout.DropDownTextAt.Y + fonts.Ascent({})),
                     TextInFont(layout.DropDownText, false));
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(ToQRect(layout.DropDownBoxRect));
  }
  if (layout.Frame) {
    painter.setPen(QPen(text, 1));
    painter.drawRect(ToQRect(layout.FrameRect));
  }
  painter.restore();

  // The bounds are passed without the scroll shift, which was applied to the painter only.
  // Printing and picture passes leave the window's bounds and its live list alone.
  if (!context.Printing && !context.ToPicture) form.WidenItemBounds(ToQRect(layout.Rect));
  KeepTextItemLayout(item, layout);
  if (layout.DropDown && !context.Printing && !context.ToPicture) form.Inputs().PlaceDropDown(index, &layout);
  return layout;
}

// ---- Background picture

TDiagramBackgroundPicture::TDiagramBackgroundPicture() = default;
// Defined here, where QSvgRenderer is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
TDiagramBackgroundPicture::~TDiagramBackgroundPicture() = default;

// Clearing keptSize_ as well lets the next picture without a size measure the client area anew.
void TDiagramBackgroundPicture::Forget() {
  svg_.reset();
  image_ = QImage();
  bits_.clear();
  loaded_ = readable_ = false;
  keptSize_ = QSize();
}

// SVG is tried first, then the raster formats. Width and height are written only on success.
bool MeasureDiagramPicture(const std::vector<uint8_t>& bytes, int32_t& width, int32_t& height) {
  if (bytes.empty()) return false;
  const QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  QSize own;
  if (QSvgRenderer svg(data); svg.isValid()) {
    own = svg.defaultSize();
  } else {
    QImage image;
    if (image.loadFromData(data)) own = image.size();
  }
  if (!own.isValid() || own.isEmpty()) return false;
  width = own.width();
  height = own.height();
  return true;
}

bool TDiagramBackgroundPicture::Load(const TDiagramBackground& b) {
  if (!b.Present || b.Bits.empty()) {
    Forget();
    return false;
  }
  // loaded_ records the attempt, not its success, so unreadable bytes are not parsed again at
  // every call.
  if (loaded_ && bits_ == b.Bits) return readable_;
  Forget();
  bits_ = b.Bits;
  loaded_ = true;
  const QByteArray data(reinterpret_cast<const char*>(bits_.data()), static_cast<qsizetype>(bits_.size()));
  auto svg = std::make_unique<QSvgRenderer>(data);
  if (svg->isValid()) {
    svg_ = std::move(svg);
    readable_ = true;
  } else if (image_.loadFromData(data)) {
    readable_ = true;
  }
  return readable_;
}

QSize TDiagramBackgroundPicture::SizeFor(const TDiagramBackground& b, QSize client, double scale) {
  if (!readable_) return {};
  // An extent of 2540 gives 100 pixels at scale 1 and 200 at scale 2.
  if (b.ExtentX > 0 && b.ExtentY > 0)
    return {RoundHalfAwayToInt(b.ExtentX / 25.4 * scale), RoundHalfAwayToInt(b.ExtentY / 25.4 * scale)};
  if (b.ExtentX < 0 && b.ExtentY < 0) {
    const int w = RoundHalfAwayToInt(client.width() * scale);
    // Extents -400 and -300 across 800 pixels give a height of 600. The product is computed in
    // double, so it cannot overflow an int. Extents of mixed sign, or with a zero, match neither
    // case and fall through to the picture's own size.
    return {w, RoundHalfAwayToInt(static_cast<double>(b.ExtentY) * w / b.ExtentX)};
  }
  const QSize own = svg_ ? svg_->defaultSize() : image_.size();
  if (own.isValid() && !own.isEmpty()) return {RoundHalfAwayToInt(own.width() * scale),
                                                RoundHalfAwayToInt(own.height() * scale)};
  // No size at all: the client area less 20 pixels, kept from then on.
  if (!keptSize_.isValid()) keptSize_ = QSize(std::max(1, client.width() - 20), std::max(1, client.height() - 20));
  // keptSize_ is held unscaled, so one kept size serves every drawing scale.
  return {RoundHalfAwayToInt(keptSize_.width() * scale), RoundHalfAwayToInt(keptSize_.height() * scale)};
}

// The picture is stretched to the target, so its proportions are those of the rectangle passed in.
void TDiagramBackgroundPicture::Draw(QPainter& painter, const QRect& target) {
  if (!readable_) return;
  if (svg_) svg_->render(&painter, QRectF(target));
  else painter.drawImage(target, image_);
}

}  // namespace kov
