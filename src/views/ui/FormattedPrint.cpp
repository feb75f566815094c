#include "views/ui/FormattedPrint.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "app/CommandState.h"
#include "app/PrintJob.h"
#include "core/Settings.h"
#include "core/ui/PrintDevice.h"
#include "views/ui/FormattedCanvas.h"

namespace kov {

namespace {

int ScreenDpi() {
  const QScreen* s = QGuiApplication::primaryScreen();
  return s ? std::max(1, static_cast<int>(s->logicalDotsPerInchY())) : 96;
}

}  // namespace

int PrintFormattedEquations(const TFormattedView& view) {
  auto* device = dynamic_cast<TQtPrintDevice*>(Commands.Print.Job.Device);
  if (!device) return -1;
  const int ppi = std::max(1, Commands.Print.Job.PrintPixelsPerInch);
  const double scale = ppi / 96.0;
  const int unit = std::max(1, ppi / ScreenDpi());
  QPainter& first = device->Canvas();
  TQtFormatMetrics metrics(scale, first.device());
  TQtFormatCanvas canvas([device]() -> QPainter& { return device->Canvas(); }, scale,
                         unit >= 2 ? unit - 1 : 1);
  TFormatPassOptions opt;
  opt.Printing = true;
  opt.SizeCode = Settings.Preferences.PrintFontSize;
  opt.PixelsPerInch = ppi;
  opt.ScreenPixelsPerInch = ScreenDpi();
  const int lh = std::max(1, Commands.Print.Job.PrintLineHeight);
  opt.StartY = Commands.Print.Job.PrintLine * lh;
  opt.PageWidth = Commands.Print.Job.PrintPageWidth;
  opt.PageHeight = Commands.Print.Job.PrintPageHeight;
  opt.LeftMargin = Commands.Print.Job.PrintLeftMargin;
  opt.RightMargin = Commands.Print.Job.PrintRightMargin;
  opt.PrintLineHeight = lh;
  opt.LinesPerPage = Commands.Print.Job.LinesPerPage;
  // "Print in color" (the print dialog's choice), not the copies' colour.
  opt.ColourComments = Settings.Preferences.PlotOption1 != 0;
  opt.NewPage = [lh] {
    NewPrintPage();
    return Commands.Print.Job.PrintLine * lh;
  };
  opt.Stopped = [] { return Commands.Print.Job.PreviewCommand >= pcDone; };
  // The printout shows no selection, but every equation, header and comment
  // the user moved stands where it was moved to, at the printer's scale.
  TFormattedView printed = view;
  printed.UnselectAll();
  for (auto& [key, state] : printed.Objects) {
    state.DX = static_cast<int>(std::lround(state.DX * scale));
    state.DY = static_cast<int>(std::lround(state.DY * scale));
  }
  TFormattedPass pass(metrics, canvas, printed, opt);
  pass.Run();
  // Back to lines: the line the printout ended in. Whatever prints next moves
  // on a line before it draws; counting a part line as a whole one would push
  // that move past the foot of the page and leave a page with only its header.
  Commands.Print.Job.PrintLine = pass.Y / lh;
  return pass.Y;
}

}  // namespace kov
