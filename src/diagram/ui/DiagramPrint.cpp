// Printing, picture export and zoom of a diagram window. One drawing pass
// (TDiagramForm::PaintDiagram) serves the window, paper and pictures: for
// paper and pictures the painter is mapped so that the level's extent lands
// where it belongs at the drawing scale.
#include "diagram/ui/DiagramPrint.h"

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>

#include "app/CommandState.h"
#include "app/PrintJob.h"
#include "core/ui/TestSeams.h"
#include "core/ui/WindowPrint.h"
#include "core/FileReplace.h"
#include "core/Messages.h"
#include "core/MessageNumbers.h"
#include "core/Settings.h"
#include "core/Globals.h"
#include "diagram/ui/DiagramTestSeams.h"
#include "platform/TextCodec.h"
#include "diagram/DiagramZoom.h"
#include "diagram/ui/DiagramActions.h"
#include "diagram/ui/DiagramControls.h"
#include "diagram/ui/DiagramForm.h"
#include "diagram/ui/DiagramZoomDlg.h"
#include "core/Rounding.h"
#include "core/NotedFileNames.h"

namespace kov {

namespace {

TDiagramExtent ExtentOf(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

// Scroll positions are 0 while the level is drawn elsewhere, and restored.
class TScrollAtOrigin {
 public:
  explicit TScrollAtOrigin(TDiagramForm& form) : form_(form), saved_(form.ScrollPosition()) {
    form_.ScrollArea()->horizontalScrollBar()->setValue(0);
    form_.ScrollArea()->verticalScrollBar()->setValue(0);
  }
  ~TScrollAtOrigin() {
    form_.ScrollArea()->horizontalScrollBar()->setValue(saved_.x());
    form_.ScrollArea()->verticalScrollBar()->setValue(saved_.y());
  }

 private:
  TDiagramForm& form_;
  QPoint saved_;
};

// The main window shows another level for one drawing pass (a child window
// that is not open prints from the main window's lists all the same).
class TLevelShown {
 public:
  TLevelShown(TDiagramForm& form, int level) : form_(form), saved_(form.WindowLevel) { form_.WindowLevel = level; }
  ~TLevelShown() { form_.WindowLevel = saved_; }

 private:
  TDiagramForm& form_;
  int saved_;
};

}  // namespace

QRect MeasureDiagramLevel(TDiagramForm& form) {
  QImage scratch(1, 1, QImage::Format_RGB32);
  QPainter painter(&scratch);
  TDiagramPaintContext c;
  c.ToPicture = true;
  c.MeasuringOnly = true;
  form.PaintDiagram(painter, c);
  const TDiagramExtent e = DiagramLevelExtent(form.Model(), static_cast<int16_t>(form.WindowLevel));
  const QRect stored(e.Left, e.Top, e.Width(), e.Height());
  const QRect drawn = form.ItemBounds();
  if (stored.isEmpty()) return drawn;
  return drawn.isEmpty() ? stored : drawn.united(stored);
}

void PaintDiagramPicture(TDiagramForm& form, QPaintDevice& device, const QRect& extent, double scale) {
  TScrollAtOrigin origin(form);
  QPainter painter(&device);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.scale(scale, scale);
  painter.translate(-extent.left(), -extent.top());
  // The painter maps diagram coordinates onto the device: the items draw at
  // their own size (a font scaled again would outgrow its item).
  TDiagramPaintContext c;
  c.ToPicture = true;
  form.PaintDiagram(painter, c);
}

QImage DiagramImage(TDiagramForm& form, const QRect& extent, double scale) {
  const int width = RoundHalfAwayToInt(extent.width() * scale);
  const int height = RoundHalfAwayToInt(extent.height() * scale);
  if (width <= 0 || height <= 0) return QImage();
  QImage image(width, height, QImage::Format_RGB32);
  if (image.isNull()) return image;
  image.fill(Qt::white);
  PaintDiagramPicture(form, image, extent, scale);
  return image;
}

std::string DiagramSvg(TDiagramForm& form, const QRect& extent, int margin) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator svg;
  svg.setOutputDevice(&buffer);
  const QSize size = extent.size() + QSize(margin, margin);
  svg.setSize(size);
  svg.setViewBox(QRect(QPoint(0, 0), size));
  svg.setTitle(QStringLiteral("Diagram"));
  PaintDiagramPicture(form, svg, extent, 1.0);
  buffer.close();
  return buffer.data().toStdString();
}

// ---- Printing

namespace {

void PrintForm(TDiagramForm& form, bool lastItem) {
  if (!JobDevice() || JobStopped()) return;
  const QRect extent = MeasureDiagramLevel(form);
  if (extent.isEmpty()) return;
  AdvancePrintLine(1);
  if (JobStopped()) return;
  const TPrintJobState& j = Commands.Print.Job;
  TDiagramPage page;
  page.PixelsPerInch = j.PrintPixelsPerInch;
  page.PageWidth = j.PrintPageWidth;
  page.PageHeight = j.PrintPageHeight;
  page.LeftMargin = j.PrintLeftMargin;
  page.RightMargin = j.PrintRightMargin;
  page.LineHeight = std::max(1, static_cast<int>(j.PrintLineHeight));
  page.LinesPerPage = j.LinesPerPage;
  const TDiagramExtent e = ExtentOf(extent);
  const TDiagramPagePlacement place = PlaceDiagramOnPage(e, page, j.PrintLine);
  {
    TScrollAtOrigin origin(form);
    QPainter& painter = JobCanvas();
    painter.save();
    painter.translate(place.Across, place.Down);
    painter.scale(place.Scale, place.Scale);
    painter.translate(-extent.left(), -extent.top());
    TDiagramPaintContext c;
    c.Printing = true;
    c.InColor = Commands.Print.Printer.Colour;
    form.PaintDiagram(painter, c);
    painter.restore();
  }
  const int lines = DiagramPrintLines(e, place.Scale, page.LineHeight);
  if (DiagramFitsPageLines(lines, j.LinesPerPage))
    AdvancePrintLine(lines);
  else if (!lastItem)
    NewPrintPage();
}

}  // namespace

void DiagramPrint(TDiagramForm& form, bool lastItem) { PrintForm(form, lastItem); }

void PrintDiagramLevel(int level, bool lastItem) {
  TDiagramForm* main = DiagramForm();
  if (!main) return;
  TLevelShown shown(*main, level);
  PrintForm(*main, lastItem);
}

// ---- Picture export

bool DiagramMakeJPG(TDiagramForm& form, const std::string& fileName, int quality) {
  const QRect extent = MeasureDiagramLevel(form);
  if (extent.isEmpty()) return false;
  QImage image;
  for (double scale : {JpegDrawScale, 1.0}) {
    const int w = JpegImageSide(extent.width(), scale), h = JpegImageSide(extent.height(), scale);
    image = QImage(w, h, QImage::Format_RGB32);
    if (image.isNull()) continue;
    image.fill(Qt::white);
    PaintDiagramPicture(form, image, extent, scale);
    break;
  }
  if (image.isNull()) {
    DisplayMessage(MessageText(msgNoBitmapMemory), 4, false);
    return false;
  }
  if (Settings.Preferences.ColourOutput == 0) image = image.convertToFormat(QImage::Format_Grayscale8);
  // The image is made in memory and replaces the file whole: a failed write
  // leaves an older picture as it was, and no link is written through.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(std::clamp(quality, 1, 100));
  int io = 0;
  if (writer.write(image) &&
      WriteFileReplacing(fileName, std::string(bytes.constData(), static_cast<size_t>(bytes.size())), io))
    return true;
  SetMessageParam(1, NotedFileName(fileName));
  if (io == IONotRegularFile) {
    SetMessageParam(2, NonRegularWriteTarget(fileName));
    DisplayMessage(MessageText(msgNotRegularFile), 0, false);
  } else {
    DisplayMessage(MessageText(msgCannotWriteFile), 0, false);
  }
  return false;
}

// ---- Zoom

void DiagramZoomWindow(TDiagramForm& form, double scale) {
  TDiagramModel& m = form.Model();
  m.MakeBackup();
  form.ScrollArea()->horizontalScrollBar()->setValue(0);
  form.ScrollArea()->verticalScrollBar()->setValue(0);
  const QRect extent = MeasureDiagramLevel(form);
  const QSize client = form.ScrollArea()->viewport()->size();
  const double factor = ZoomFactor(scale, ExtentOf(extent), client.width(), client.height());
  if (!(factor > 0)) return;
  const bool ctrl = QApplication::queryKeyboardModifiers() & Qt::ControlModifier;
  ZoomDiagramLevel(m, static_cast<int16_t>(form.WindowLevel), factor, ExtentOf(extent), ctrl);
  // The widgets take their new places and fonts from the model.
  form.Controls().Reset();
  form.Surface()->update();
}

// The zoom dialog of "Resize window": a factor in per cent, negative to fit.
void DiagramResizeWindow(TDiagramForm& form) {
  TDiagZoomDlg dialog(&form);
  if (ExecDialog(DiagramTestSeams().ExecDiagramZoom, dialog) != QDialog::Accepted) return;
  DiagramZoomWindow(form, dialog.Factor() / 100.0);
}

}  // namespace kov
