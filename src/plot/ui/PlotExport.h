// Pictures of a plot that leave the plot window: files (PNG, JPEG, BMP,
// TIFF through Qt's image plugins; SVG and PDF as vector pictures) and the
// clipboard (an image and SVG; selected text items and objects in two
// private formats that Paste reads back). Every picture is painted by the
// window's own paint routine at the output's DrawScale, on a working copy
// whose frame, text items and objects are scaled to the output.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <string>

#include "plot/PlotEditing.h"
#include "plot/ui/PlotCanvas.h"

class QMimeData;

namespace kov {

// MIME types of the private clipboard formats (text items; objects, which
// repeat the text items first, see plot/PlotClipFormats.h).
inline constexpr const char* PlotTextsMime = "application/x-kovrix-plot-texts";
inline constexpr const char* PlotObjectsMime = "application/x-kovrix-plot-objects";

enum class TPictureKind { Png, Jpeg, Bmp, Tiff, Svg, Pdf };
// The kind named by a file name's extension (any case); false for others.
bool PictureKindOfName(const QString& fileName, TPictureKind& kind);

// The DrawScale of a picture from the "Picture resolution" preference:
// 1 at the screen's resolution, else 300, 600 or 1200 dots per inch over the
// screen's ScreenDpi; the default is 300 for bitmaps and 600 for vector
// pictures.
Extended PictureDrawScale(bool bitmap, int screenDpi = 96);

// The working plot laid out for a picture at Scale: the frame, text items
// and objects scaled and moved so that the picture starts at (Margin, 0);
// Size is the picture's size in pixels. The text items are re-measured when
// painted.
struct TPictureLayout {
  TPlotWorkingCopy Plot;
  int Width = 0;
  int Height = 0;
};
TPictureLayout LayoutPicture(const TPlotWorkingCopy& plot, Extended scale);
// The working plot painted by the host on Painter with the plot's frame,
// texts and objects replaced by Layout's for the time of the painting.
void PaintLayout(TPlotHost& host, QPainter& painter, const TPictureLayout& layout, Extended scale, bool inColor);

// The plot painted into an image at Scale (white ground); InColor false
// paints black and white.
QImage RenderPlotImage(TPlotHost& host, Extended scale, bool inColor);
// The comment that names where a vector picture of a plot came from:
// "KOV|V" and the program version (together at most 20 characters), then the
// open document's file name, the date and time and the network user name,
// each followed by "|". The SVG document carries it as its description.
std::string PictureComment(const std::string& dateTime);
// The plot as an SVG document at Scale.
QByteArray RenderPlotSvg(TPlotHost& host, Extended scale, bool inColor);
// The plot as a one-page PDF document (empty when it cannot be made).
QByteArray RenderPlotPdf(TPlotHost& host, Extended scale, bool inColor);

// "Save Plot as": the picture kind from the extension, the scale from the
// preferences, JPEG at Quality. Shows a message and returns false when the
// file cannot be written or the extension names no picture kind.
bool SavePlotPicture(TPlotHost& host, const QString& fileName, int quality = 90);
// The same without showing anything: 0, or the catalogue number of the
// failure with its parameter in Param.
int32_t WritePlotPicture(TPlotHost& host, const QString& fileName, int quality, QString& param);

// The clipboard's contents for Copy: the selected items when ItemsOnly is
// set and some are selected, otherwise the plot as an image and SVG. Null
// when nothing would be copied.
QMimeData* PlotClipboardData(TPlotHost& host, bool itemsOnly);
// Puts PlotClipboardData on the system clipboard; true when something was
// put there.
bool CopyPlotToClipboard(TPlotHost& host, bool itemsOnly);
// Puts cut items on the clipboard in the private formats.
void PutPlotItemsOnClipboard(const TPlotClip& clip);
// Paste into the working plot: text items and objects of the private
// formats, else a picture on the clipboard as a new picture object (shrunk
// to ClientSize unless KeepSize). False when the clipboard held nothing to
// paste.
bool PastePlotItems(TPlotWorkingCopy& plot, const QMimeData& data, QSize clientSize, bool keepSize,
                    int plotNumber);

}  // namespace kov
