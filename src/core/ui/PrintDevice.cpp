/*
 * Carries out the print job's drawing calls with QPainter in one of two modes, told apart by
 * output_: set for a paged device, null for a single page picture. Text is measured against
 * target_ in both modes, so layout does not depend on where a page is drawn. StartPage switches
 * Canvas() between the real painter and the recording. Fonts must be created before text is
 * measured or drawn, and RunPrintJob wraps the whole sequence.
 */
#include "app/CommandState.h"
#include "core/ui/PrintDevice.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLocale>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <algorithm>

#include "core/DrawingCodes.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "platform/TextCodec.h"

namespace kov {

// Only pointers to the output are kept, so it must outlive this device.
TQtPrintDevice::TQtPrintDevice(QPagedPaintDevice& output, TDocumentNamer nameDocument)
    : output_(&output), nameDocument_(std::move(nameDocument)), target_(&output) {}

TQtPrintDevice::TQtPrintDevice(QPaintDevice& page, const TPrintDeviceSize& size)
    : target_(&page), pageSize_(size) {}

void TQtPrintDevice::EndPagePainting() {
  if (painter_.isActive()) painter_.end();
}

// Does nothing while the painter is active, and leaves it inactive if begin() fails. The font is
// set again because begin() resets the painter's state.
void TQtPrintDevice::BeginPagePainting() {
  if (painter_.isActive() || !painter_.begin(target_)) return;
  painter_.fillRect(QRect(0, 0, target_->width(), target_->height()), Qt::white);
  painter_.setFont(fonts_[pfNormal]);
}

TQtPrintDevice::~TQtPrintDevice() {
  if (scratchPainter_.isActive()) scratchPainter_.end();
  if (painter_.isActive()) painter_.end();
}

// The result tells whether the painter is open on its target. A page picture may be open already,
// which counts as success. Copies below 1 are passed on as 1.
bool TQtPrintDevice::BeginDocument(const std::string& title, int copies) {
  keptPages_ = 0;
  discarding_ = false;
  if (!output_) {
    BeginPagePainting();
    return painter_.isActive();
  }
  if (nameDocument_) nameDocument_(title, std::max(1, copies));
  return painter_.begin(output_);
}

// The same printable area in pixels and in millimetres: 8 inches at 300 dpi gives 2400 pixels and
// 203.2 mm. The horizontal resolution serves both directions.
TPrintDeviceSize TQtPrintDevice::PageSize() {
  if (!output_) return pageSize_;
  const QPageLayout layout = output_->pageLayout();
  const QRect px = layout.paintRectPixels(output_->logicalDpiX());
  const QRectF mm = layout.paintRect(QPageLayout::Millimeter);
  return {px.width(), px.height(), mm.width(), mm.height()};
}

// The set may hold at most six fonts, the size of fonts_. Heights of -40 and 40 both give 40
// pixels, and 0 becomes 1 because Qt rejects a pixel size of 0.
TPrintFontMetrics TQtPrintDevice::CreateFonts(const TPrintFontSet& fonts) {
  for (size_t k = 0; k < fonts.size(); ++k) {
    const TPrintFontSpec& wanted = fonts[k];
    QFont f(QString::fromStdString(PlatformFaceOf(wanted.Face)));
    // A negative height is the character height, a positive one the cell
    // height (character height and internal leading): both are close to the
    // pixel size of a Qt font.
    f.setPixelSize(std::max(1, std::abs(wanted.Height)));
    f.setBold(wanted.Bold);
    f.setItalic(wanted.Italic);
    fonts_[k] = f;
  }
  QFontMetrics m(fonts_[pfNormal], target_);
  painter_.setFont(fonts_[pfNormal]);
  return {m.height(), std::max(0, m.leading()), m.averageCharWidth()};
}

int TQtPrintDevice::TextWidth(const std::string& text) {
  return QFontMetrics(fonts_[pfNormal], target_).horizontalAdvance(FromEngineText(text));
}

// Takes text in the engine's encoding, whereas DrawFileText takes UTF-8; swapping them garbles
// characters outside ASCII.
void TQtPrintDevice::DrawText(int x, int y, const std::string& text) { DrawQText(x, y, FromEngineText(text)); }

void TQtPrintDevice::DrawFileText(int x, int y, const std::string& utf8Text) {
  DrawQText(x, y, QString::fromStdString(utf8Text));
}

// Qt places text by its baseline, so y 100 with an ascent of 30 draws at 130. Saving and restoring
// keeps the font and pen a window has set on the canvas.
void TQtPrintDevice::DrawQText(int x, int y, const QString& text) {
  QPainter& p = Canvas();
  p.save();
  p.setFont(fonts_[pfNormal]);
  p.setPen(Qt::black);
  // y is the top of the line, as the windows place their text.
  p.drawText(QPoint(x, y + QFontMetrics(fonts_[pfNormal], target_).ascent()), text);
  p.restore();
}

// The old recording is closed first, since a picture must not be replaced while a painter is
// active on it. When pages 2 and 3 of 3 are wanted, page 1 is recorded, page 2 takes the sheet
// already open and page 3 calls newPage().
void TQtPrintDevice::StartPage(bool kept) {
  if (scratchPainter_.isActive()) scratchPainter_.end();
  discarding_ = !kept;
  if (kept) {
    // The first kept page uses the sheet that begin() opened.
    if (keptPages_ > 0 && output_) output_->newPage();
    // A page picture starts each kept page white.
    if (!output_ && painter_.isActive())
      painter_.fillRect(QRect(0, 0, target_->width(), target_->height()), Qt::white);
    ++keptPages_;
  } else {
    scratch_ = QPicture();
    scratchPainter_.begin(&scratch_);
    scratchPainter_.setFont(fonts_[pfNormal]);
  }
}

// Ending the painter is what completes the output document; Canvas() refers to painter_ again
// afterwards.
void TQtPrintDevice::EndDocument() {
  if (scratchPainter_.isActive()) scratchPainter_.end();
  discarding_ = false;
  if (painter_.isActive()) painter_.end();
}

std::string TQtPrintDevice::DateTimeText() {
  const QLocale locale;
  const QDateTime now = QDateTime::currentDateTime();
  return ToEngineText(locale.toString(now.date(), QLocale::ShortFormat) + ' ' +
                      locale.toString(now.time(), QLocale::LongFormat));
}

// Asks for the keys held at this moment, not those of the last event handled.
bool TQtPrintDevice::AltDown() {
  return QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier;
}

bool RunPrintJob(TQtPrintDevice& device, const std::string& title, int copies,
                 const std::function<void(TQtPrintDevice&)>& drawItems) {
  // Cleared first so that a command left from an earlier job cannot stop this one. EndPrintJob
  // still runs when drawItems returns early.
  Commands.Print.Job.PreviewCommand = pcNone;
  Program.Printing = true;
  if (!BeginPrintJob(title, copies, device)) {
    Program.Printing = false;
    DisplayMessage(MessageText(msgPrinterException), 0, true);
    return false;
  }
  drawItems(device);
  EndPrintJob();
  Program.Printing = false;
  return true;
}

}  // namespace kov
