/*
 * Turns the window's working plot into PNG, JPEG, BMP, TIFF, SVG or PDF bytes for a file or the
 * clipboard, and pastes plot items or foreign pictures back into a plot. Each renderer first has
 * LayoutPicture build a scaled, shifted copy of the plot and the picture's size, then has
 * PaintLayout lend that copy's geometry to the host's one working plot while the host paints. The
 * working plot is therefore shared state that changes during a render and is put back afterwards.
 * The file and clipboard paths call the host's Store before rendering, and failures travel up as a
 * message number or an empty byte array.
 */
#include "plot/ui/PlotExport.h"

#include <QGuiApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDateTime>
#include <QLocale>
#include <QFileInfo>
#include <QImageWriter>
#include <QMimeData>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>

#include "app/FrameCommands.h"
#include "core/FileReplace.h"
#include "core/MessageNumbers.h"
#include "core/ProgramState.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/WorkspaceState.h"
#include "core/NotedFileNames.h"
#include "platform/TextCodec.h"
#include "plot/PlotClipFormats.h"
#include "plot/ui/PlotXYZDraw.h"
#include "core/Rounding.h"

namespace kov {

namespace {

// Stands in both Right and Bottom of a text rectangle whose size is not known; if either differs,
// LayoutPicture takes the rectangle as measured.
constexpr int Unmeasured = 999;

// The extent grown by a point.
void Grow(TIntRect& e, int x, int y) {
  e.Left = std::min(e.Left, x);
  e.Top = std::min(e.Top, y);
  e.Right = std::max(e.Right, x);
  e.Bottom = std::max(e.Bottom, y);
}

// Saturates instead of wrapping: 40000 becomes 32767, where a plain cast would give -25536 and
// throw the item to the other side.
int16_t Small(long long v) { return static_cast<int16_t>(std::clamp<long long>(v, -32768, 32767)); }

}  // namespace

// The host can only paint its own working plot, so the layout's geometry is swapped in and out
// around PaintPlot. Only the frame, PlotRect, text items and objects are exchanged; a further
// field that LayoutPicture starts to change must be added to both lists.
void PaintLayout(TPlotHost& host, QPainter& painter, const TPictureLayout& layout, Extended scale, bool inColor) {
  TPlotWorkingCopy& plot = host.WorkingPlot();
  const TPlotWorkingCopy saved = plot;
  plot.FrameLeft = layout.Plot.FrameLeft;
  plot.FrameTop = layout.Plot.FrameTop;
  plot.FrameRight = layout.Plot.FrameRight;
  plot.FrameBottom = layout.Plot.FrameBottom;
  plot.Settings.PlotRect = layout.Plot.Settings.PlotRect;
  plot.TextItems = layout.Plot.TextItems;
  plot.Objects = layout.Plot.Objects;
  // Items go into the picture unselected; the saved lists bring the window's selection back.
  for (auto& t : plot.TextItems) t.Selected = 0;
  for (auto& o : plot.Objects) o.Selected = 0;
  painter.fillRect(QRect(0, 0, layout.Width, layout.Height), Qt::white);
  host.PaintPlot(painter, scale, inColor);
  // The picture leaves the plot as it was (the painting re-measures texts
  // at the picture's scale; the window keeps its own measures).
  plot.FrameLeft = saved.FrameLeft;
  plot.FrameTop = saved.FrameTop;
  plot.FrameRight = saved.FrameRight;
  plot.FrameBottom = saved.FrameBottom;
  plot.Settings.PlotRect = saved.Settings.PlotRect;
  plot.TextItems = saved.TextItems;
  plot.Objects = saved.Objects;
}

namespace {

bool InColor() { return Settings.Preferences.ColourOutput != 0; }

void ShowPictureError(int number, const QString& param) {
  // Mostly the file's name: kept whole for the box (NotedFileName).
  Run.MessageParams[1] = NotedFileName(ToFileName(param.left(120)));
  std::string text;
  GetMessageText(1000, number, text);
  DisplayMessage(text, 4, true);
}

}  // namespace

// Only the last suffix counts and case does not: "a.b.PNG" gives Png. On false, kind is left
// unset, so callers must test the result before using it.
bool PictureKindOfName(const QString& fileName, TPictureKind& kind) {
  const QString ext = QFileInfo(fileName).suffix().toLower();
  if (ext == "png") kind = TPictureKind::Png;
  else if (ext == "jpg" || ext == "jpeg") kind = TPictureKind::Jpeg;
  else if (ext == "bmp") kind = TPictureKind::Bmp;
  else if (ext == "tif" || ext == "tiff") kind = TPictureKind::Tiff;
  else if (ext == "svg") kind = TPictureKind::Svg;
  else if (ext == "pdf") kind = TPictureKind::Pdf;
  else return false;
  return true;
}

// The scale is picture dots per screen dot: 300 dpi on a 96 dpi screen gives 3.125. Setting 1
// keeps the screen size, and a setting outside 1 to 4 gives bitmaps 300 dpi and vector pictures
// 600.
Extended PictureDrawScale(bool bitmap, int screenDpi) {
  if (screenDpi <= 0) screenDpi = 96;
  switch (Settings.Preferences.PictureResolution) {
    case 1: return 1;
    case 2: return Extended(300) / screenDpi;
    case 3: return Extended(600) / screenDpi;
    case 4: return Extended(1200) / screenDpi;
    default: return Extended(bitmap ? 300 : 600) / screenDpi;
  }
}

// Works in two passes over a copy: the first scales everything and collects the extent, the second
// shifts it all by one offset. With a frame from x = 100 to 500 and scale 3.125, the extent runs
// from 187 to 1687, dx is -167, the frame starts at 312 - 167 = 145 and the width is 1540.
TPictureLayout LayoutPicture(const TPlotWorkingCopy& plot, Extended scale) {
  TPictureLayout out;
  out.Plot = plot;
  // Starts inside out, so that the first point added sets all four sides.
  TIntRect e{1000000, 1000000, -1000000, -1000000};
  auto sc = [scale](int v) { return static_cast<int>(std::trunc(v * scale)); };
  // The margins round the frame: room for the axis numbers and titles.
  Grow(e, sc(plot.FrameLeft - 40), sc(plot.FrameBottom + 40));
  Grow(e, sc(plot.FrameRight + 40), sc(plot.FrameTop - 40));
  TPlotWorkingCopy& p = out.Plot;
  p.FrameLeft = Small(sc(plot.FrameLeft));
  p.FrameTop = Small(sc(plot.FrameTop));
  p.FrameRight = Small(sc(plot.FrameRight));
  p.FrameBottom = Small(sc(plot.FrameBottom));
  // The band legend with its numbers lies right of the frame, beyond the
  // margin kept for the axis numbers.
  TSmallRect frame;
  SetSmallRect(frame, p.FrameLeft, p.FrameTop, p.FrameRight, p.FrameBottom);
  // The frame passed here is already scaled but not yet shifted, like the extent it is compared
  // with. A negative X adds nothing.
  if (const TIntPoint reach = BandLegendReach(plot.Settings, frame, scale); reach.X >= 0) Grow(e, reach.X, reach.Y);
  for (auto& t : p.TextItems) {
    t.HomeRect = t.TextRect;
    // Must be read before Right and Bottom are overwritten below.
    const bool measured = t.TextRect.Right != Unmeasured || t.TextRect.Bottom != Unmeasured;
    t.TextRect.Left = Small(sc(t.TextRect.Left));
    t.TextRect.Top = Small(sc(t.TextRect.Top));
    Grow(e, t.TextRect.Left, t.TextRect.Top);
    // The window's measure, scaled, reserves room for the text; an unmeasured text counts with its
    // top left corner only.
    if (measured) Grow(e, sc(t.TextRect.Right), sc(t.TextRect.Bottom));
    // The old size does not hold at the new scale, so the painting has to measure again. This is
    // also why the second pass moves only Left and Top of a text.
    t.TextRect.Right = Unmeasured;
    t.TextRect.Bottom = Unmeasured;
    t.FontHandle = 0;
  }
  for (auto& o : p.Objects) {
    o.PrintRect = o.ObjRect;
    SetSmallRect(o.ObjRect, sc(o.ObjRect.Left), sc(o.ObjRect.Top), sc(o.ObjRect.Right), sc(o.ObjRect.Bottom));
    // Both corners are added, so an object drawn from right to left or upwards still counts in
    // full.
    Grow(e, o.ObjRect.Left, o.ObjRect.Top);
    Grow(e, o.ObjRect.Right, o.ObjRect.Bottom);
  }
  // Everything moved so that the picture starts at x = 20, y = 0.
  const int dx = 20 - e.Left, dy = -e.Top;
  p.FrameLeft = Small(p.FrameLeft + dx);
  p.FrameRight = Small(p.FrameRight + dx);
  p.FrameTop = Small(p.FrameTop + dy);
  p.FrameBottom = Small(p.FrameBottom + dy);
  // Taken from the frame after the shift, so that the two agree to the dot.
  SetSmallRect(p.Settings.PlotRect, p.FrameLeft, p.FrameTop, p.FrameRight, p.FrameBottom);
  for (auto& t : p.TextItems) {
    t.TextRect.Left = Small(t.TextRect.Left + dx);
    t.TextRect.Top = Small(t.TextRect.Top + dy);
  }
  for (auto& o : p.Objects) {
    o.ObjRect.Left = Small(o.ObjRect.Left + dx);
    o.ObjRect.Right = Small(o.ObjRect.Right + dx);
    o.ObjRect.Top = Small(o.ObjRect.Top + dy);
    o.ObjRect.Bottom = Small(o.ObjRect.Bottom + dy);
  }
  // The 40 is 20 dots on the left and 20 on the right; the height has 20 at the bottom only. The
  // upper limit keeps the size within the 16-bit range of the coordinates.
  out.Width = std::clamp(e.Right - e.Left + 40, 1, 32000);
  out.Height = std::clamp(e.Bottom - e.Top + 20, 1, 32000);
  return out;
}

QImage RenderPlotImage(TPlotHost& host, Extended scale, bool inColor) {
  const TPictureLayout layout = LayoutPicture(host.WorkingPlot(), scale);
  QImage image(layout.Width, layout.Height, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  PaintLayout(host, painter, layout, scale, inColor);
  // The painter must let go of the image before it is converted or returned.
  painter.end();
  if (!inColor) image = image.convertToFormat(QImage::Format_Grayscale8);
  return image;
}

std::string PictureComment(const std::string& dateTime) {
  // The limit of 20 characters covers the prefix too, which leaves 15 for the version.
  return ("KOV|V" + Program.ProgramVersion).substr(0, 20) + "|" + Workspace.Document.FileName + "|" + dateTime + "|" +
         Program.NetworkUserName + "|";
}

QByteArray RenderPlotSvg(TPlotHost& host, Extended scale, bool inColor) {
  const TPictureLayout layout = LayoutPicture(host.WorkingPlot(), scale);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator svg;
  svg.setOutputDevice(&buffer);
  svg.setSize(QSize(layout.Width, layout.Height));
  svg.setViewBox(QRect(0, 0, layout.Width, layout.Height));
  // Undoes the division in PictureDrawScale: 3.125 * 96 = 300 dpi. The view box equals the size in
  // dots, so 1540 dots come out about 130 mm wide.
  svg.setResolution(RoundHalfAwayToInt(96 * static_cast<double>(scale)));
  svg.setTitle(FromEngineText(host.WorkingPlot().PlotName));
  const QLocale locale;
  // Read once, so that date and time belong to the same moment even at midnight.
  const QDateTime now = QDateTime::currentDateTime();
  svg.setDescription(FromEngineText(PictureComment(ToEngineText(locale.toString(now.date(), QLocale::ShortFormat) + ' ' +
                                                                locale.toString(now.time(), QLocale::LongFormat)))));
  QPainter painter(&svg);
  PaintLayout(host, painter, layout, scale, inColor);
  // The generator completes the document only when painting ends, so the bytes must not be used
  // earlier.
  painter.end();
  return bytes;
}

QByteArray RenderPlotPdf(TPlotHost& host, Extended scale, bool inColor) {
  const TPictureLayout layout = LayoutPicture(host.WorkingPlot(), scale);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter pdf(&buffer);
  const int dpi = RoundHalfAwayToInt(96 * static_cast<double>(scale));
  pdf.setResolution(dpi);
  // A point is 1/72 inch: 1540 dots at 300 dpi make a page 369.6 points wide. With no margins,
  // layout position 0, 0 is the corner of the page.
  pdf.setPageSize(QPageSize(QSizeF(layout.Width * 72.0 / dpi, layout.Height * 72.0 / dpi), QPageSize::Point));
  pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
  pdf.setTitle(FromEngineText(host.WorkingPlot().PlotName));
  QPainter painter;
  // A failed begin or end gives an empty array, which WritePlotPicture reports as
  // msgPictureNotWritten.
  if (!painter.begin(&pdf)) return QByteArray();
  PaintLayout(host, painter, layout, scale, inColor);
  if (!painter.end()) return QByteArray();
  return bytes;
}

// Returns 0 or the number of a message, with param as its text; after success param holds the file
// name. An unknown suffix is refused before anything is stored or drawn.
int32_t WritePlotPicture(TPlotHost& host, const QString& fileName, int quality, QString& param) {
  TPictureKind kind;
  if (!PictureKindOfName(fileName, kind)) {
    param = QFileInfo(fileName).fileName();
    return msgPictureFormatUnknown;
  }
  const bool colour = InColor();
  // Of the plot as the window shows it, not as it was last stored.
  host.Store();
  // Every kind is made in memory first and written whole, so that a failed
  // write keeps the old picture and a pipe or link at the name is refused.
  QByteArray bytes;
  switch (kind) {
    case TPictureKind::Svg:
      bytes = RenderPlotSvg(host, PictureDrawScale(false), colour);
      break;
    case TPictureKind::Pdf:
      bytes = RenderPlotPdf(host, PictureDrawScale(false), colour);
      break;
    default: {
      const QImage image = RenderPlotImage(host, PictureDrawScale(true), colour);
      const char* format = kind == TPictureKind::Png ? "png"
                           : kind == TPictureKind::Jpeg ? "jpeg"
                           : kind == TPictureKind::Bmp  ? "bmp"
                                                        : "tiff";
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::WriteOnly);
      QImageWriter writer(&buffer, format);
      // Keeps a negative quality, which Qt takes as a request for its default, from getting
      // through.
      if (kind == TPictureKind::Jpeg) writer.setQuality(std::clamp(quality, 1, 100));
      if (!writer.write(image)) {
        if (kind == TPictureKind::Jpeg) {
          param = writer.errorString();
          return msgJpegFailed;
        }
        // Drops what a failed writer may have left, so that the test for empty bytes below catches
        // it.
        bytes.clear();
      }
      break;
    }
  }
  param = fileName;
  if (bytes.isEmpty()) return msgPictureNotWritten;
  const std::string path = ToFileName(fileName);
  int io = 0;
  if (WriteFileReplacing(path, std::string(bytes.constData(), static_cast<size_t>(bytes.size())), io))
    return 0;
  if (io != IONotRegularFile) return msgPictureNotWritten;
  // This message needs a second parameter, set here because param carries only the first.
  SetMessageParam(2, NonRegularWriteTarget(path));
  return msgNotRegularFile;
}

bool SavePlotPicture(TPlotHost& host, const QString& fileName, int quality) {
  QString param;
  const int32_t failure = WritePlotPicture(host, fileName, quality, param);
  if (failure != 0) ShowPictureError(failure, param);
  return failure == 0;
}

namespace {

// Returns null when there is nothing to put in; otherwise the caller owns the result. Texts and
// objects are separate formats and can both be present.
QMimeData* ItemsMime(const TPlotClip& clip) {
  const TPlotClipBlocks blocks = WritePlotClip(clip);
  if (blocks.Texts.empty() && blocks.Objects.empty()) return nullptr;
  auto* data = new QMimeData;
  if (!blocks.Texts.empty())
    data->setData(PlotTextsMime, QByteArray(reinterpret_cast<const char*>(blocks.Texts.data()),
                                            static_cast<qsizetype>(blocks.Texts.size())));
  if (!blocks.Objects.empty())
    data->setData(PlotObjectsMime, QByteArray(reinterpret_cast<const char*>(blocks.Objects.data()),
                                              static_cast<qsizetype>(blocks.Objects.size())));
  return data;
}

std::vector<uint8_t> Bytes(const QByteArray& a) { return std::vector<uint8_t>(a.begin(), a.end()); }

}  // namespace

// With itemsOnly and nothing selected it falls through to the picture of the whole plot. Returns
// null for a plot without curves; otherwise the caller owns the data.
QMimeData* PlotClipboardData(TPlotHost& host, bool itemsOnly) {
  if (itemsOnly) {
    const TPlotClip clip = CopySelectedItems(host.WorkingPlot());
    if (!clip.Empty()) return ItemsMime(clip);
  }
  // The picture is of the plot as the window shows it (a 3-D view turned or
  // scaled since it was last stored included).
  host.Store();
  // Also guards the call of front() below.
  if (host.WorkingPlot().Settings.Curves.empty()) return nullptr;
  auto* data = new QMimeData;
  const bool colour = InColor();
  const bool surface = host.WorkingPlot().Settings.Curves.front().CurveKind == CurveKind3D;
  // 0 offers SVG only, 1 the bitmap only, and other values both. A 3-D plot goes out as a bitmap
  // whatever the preference.
  const int copyAs = surface ? 1 : Settings.Preferences.PictureFormat;
  if (copyAs != 1) data->setData(QStringLiteral("image/svg+xml"), RenderPlotSvg(host, PictureDrawScale(false), colour));
  if (copyAs != 0) data->setImageData(RenderPlotImage(host, PictureDrawScale(true), colour));
  return data;
}

bool CopyPlotToClipboard(TPlotHost& host, bool itemsOnly) {
  QMimeData* data = PlotClipboardData(host, itemsOnly);
  if (!data) return false;
  // Worked out before setMimeData, since the clipboard then owns the data and may delete it.
  const bool picture = !data->hasFormat(PlotTextsMime) && !data->hasFormat(PlotObjectsMime);
  QGuiApplication::clipboard()->setMimeData(data);
  // A macro repeats the copy of the whole plot (not of selected items).
  if (picture) RecordMacroLine("Copy PlotWindow " + std::to_string(host.WorkingPlotNumber()));
  return true;
}

void PutPlotItemsOnClipboard(const TPlotClip& clip) {
  // An empty clip leaves the clipboard's present content alone.
  if (QMimeData* data = ItemsMime(clip)) QGuiApplication::clipboard()->setMimeData(data);
}

// Plot items win over a picture when both are offered. Returns false, with the plot unchanged,
// when there is no usable picture either.
bool PastePlotItems(TPlotWorkingCopy& plot, const QMimeData& data, QSize clientSize, bool keepSize, int plotNumber) {
  const bool texts = data.hasFormat(PlotTextsMime), objects = data.hasFormat(PlotObjectsMime);
  if (texts || objects) {
    if (texts) PasteTexts(plot, Bytes(data.data(PlotTextsMime)));
    if (objects) PasteObjects(plot, Bytes(data.data(PlotObjectsMime)));
    return true;
  }
  // A picture: kept as its own bytes (SVG when offered, else PNG).
  QByteArray bytes;
  QSize size;
  if (data.hasFormat(QStringLiteral("image/svg+xml"))) {
    bytes = data.data(QStringLiteral("image/svg+xml"));
    QImage probe;
    // Decoding serves as a check and gives the size; SVG that Qt cannot read is dropped, so that
    // the bitmap is tried next.
    if (!probe.loadFromData(bytes)) bytes.clear();
    size = probe.size();
  }
  if (bytes.isEmpty() && data.hasImage()) {
    const QImage image = qvariant_cast<QImage>(data.imageData());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    size = image.size();
  }
  if (bytes.isEmpty() || size.isEmpty()) return false;
  int w = size.width(), h = size.height();
  // The tighter direction decides: 2000 x 500 in a 1000 x 800 window gives 2, and the picture
  // becomes 1000 x 250. Smaller pictures are not enlarged, and the lower bound of 1 avoids
  // dividing by zero.
  const double ratio = std::max(static_cast<double>(w) / std::max(1, clientSize.width()),
                                static_cast<double>(h) / std::max(1, clientSize.height()));
  if (ratio > 1 && !keepSize) {
    w = RoundHalfAwayToInt(w / ratio);
    h = RoundHalfAwayToInt(h / ratio);
  }
  // Leaves the pasted picture as the only selected item.
  UnselectAll(plot);
  TDrawObjectRec o;
  o.Kind = ObjectPicture;
  o.Picture.assign(bytes.begin(), bytes.end());
  o.Selected = 1;
  o.GroupNumber = static_cast<int16_t>(plotNumber);
  o.ObjScale = 1.0f;
  SetSmallRect(o.ObjRect, 20, 20, 20 + w, 20 + h);
  plot.Objects.push_back(std::move(o));
  return true;
}

}  // namespace kov
