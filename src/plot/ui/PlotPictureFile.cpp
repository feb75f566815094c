#include "plot/ui/PlotPictureFile.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>

#include "core/MessageNumbers.h"
#include "core/ProgramState.h"
#include "core/ui/Drawing.h"
#include "platform/BatchPainting.h"
#include "core/NotedFileNames.h"
#include "platform/TextCodec.h"
#include "plot/PlotDocument.h"
#include "plot/PlotModel.h"
#include "plot/PlotPictureWriter.h"
#include "plot/PropertyPlotForm.h"
#include "plot/ui/PlotCanvas.h"
#include "plot/ui/PlotExport.h"
#include "plot/ui/PlotPrint.h"

namespace kov {

namespace {

// A plot without its window: the record's working copy, painted for the
// picture and never stored back.
class TRecordPlotHost : public TPlotHost {
 public:
  explicit TRecordPlotHost(int n) : number_(n) {
    // The plot the window shows goes into its record first: the picture is
    // of what is on screen (a 3-D view turned since it was stored included).
    if (PlotDocumentHooks().StoreWorkingPlot) PlotDocumentHooks().StoreWorkingPlot();
    const int current = Plots.CurrentPlot;
    LoadWorkingCopy(n, working_);
    Plots.CurrentPlot = current;
    // A plot that no window has shown has its text items unmeasured; one
    // painting measures them, so that the picture's frame takes them in.
    QImage scratch(std::max<int>(working_.FrameRight + 200, 64), std::max<int>(working_.FrameBottom + 200, 64),
                   QImage::Format_RGB32);
    QPainter painter(&scratch);
    PaintPlot(painter, 1, true);
  }
  TPlotWorkingCopy& WorkingPlot() override { return working_; }
  int WorkingPlotNumber() const override { return number_; }
  void RequestRepaint(const QRect&) override {}
  Extended DrawScale() const override { return scale_; }
  TIntRect PaintPlot(QPainter& painter, Extended scale, bool inColor) override {
    scale_ = scale;
    TPlotPaintOptions o;
    o.DrawScale = scale;
    o.InColor = inColor;
    o.CopyingPicture = true;
    o.TabStripHeight = PlotDocumentHooks().TabStripHeight;
    const TIntRect extent = kov::PaintPlot(painter, working_, o);
    scale_ = 1;
    return extent;
  }
  void Store() override {}

 private:
  int number_;
  Extended scale_ = 1;
  TPlotWorkingCopy working_;
};

}  // namespace

int32_t WritePlotPictureFile(int PlotNumber, const std::string& Path, std::string& Param) {
  return WritePlotPictureFile(PlotNumber, Path, Param, 90);
}

int32_t WritePlotPictureFile(int PlotNumber, const std::string& Path, std::string& Param, int Quality) {
  if (!Plots.Plot(PlotNumber)) {
    Param = std::to_string(PlotNumber);
    return msgPictureNotWritten;
  }
  if (!EnsurePainting()) {
    Param = "SAVEPLOT";
    return msgMacroCommandNotAvailable;
  }
  TRecordPlotHost host(PlotNumber);
  QString param;
  const int32_t failure = WritePlotPicture(host, FromFileName(Path), Quality, param);
  // Mostly the file's name: kept whole wherever the message is shown.
  Param = NotedFileName(ToFileName(param));
  return failure;
}

bool CopyPlotPicture(int PlotNumber) {
  if (!Plots.Plot(PlotNumber) || !EnsurePainting()) return false;
  TRecordPlotHost host(PlotNumber);
  return CopyPlotToClipboard(host, false);
}

void PrintPlotRecord(int PlotNumber) {
  if (!Plots.Plot(PlotNumber) || !EnsurePainting()) return;
  TRecordPlotHost host(PlotNumber);
  PrintPlotCopy(host.WorkingPlot(), TPlotPrintScreen{});
}

static int MeasurePlotText(const std::string& text, int16_t font, int16_t size) {
  if (!EnsurePainting()) return Program.ScreenCharWidth * static_cast<int>(text.size());
  const TTextFont f = SelectTextFont(font, size, 1, 0, 0, 0, 0);
  return QFontMetrics(f.Font).horizontalAdvance(TextInFont(text, f.SymbolFace));
}

void InstallPlotPictureServices() {
  SetPlotPictureWriter(&WritePlotPictureFile);
  PropPlotMeasureText = &MeasurePlotText;
}

}  // namespace kov
