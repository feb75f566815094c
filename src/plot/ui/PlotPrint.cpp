#include "plot/ui/PlotPrint.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <string>
#include <vector>

#include "app/CommandState.h"
#include "app/PrintJob.h"
#include "core/Settings.h"
#include "core/ui/WindowPrint.h"
#include "platform/TextCodec.h"
#include "plot/PlotWindowRules.h"
#include "plot/ui/PlotCanvas.h"

namespace kov {

namespace {

// The description's lines (when it prints) and the empty line after them.
void PrintDescription(QPainter& painter, const TPlotSettingsRec& s, const TPrintPage& page, int& y) {
  const QFont before = painter.font();
  QFont font(QStringLiteral("Liberation Serif"));
  font.setPointSize(10);
  painter.setFont(font);
  if (s.PrintDescription && !s.Description.empty()) {
    const QFontMetrics fm(font, painter.device());
    auto width = [&](const std::string& t) { return fm.horizontalAdvance(FromEngineText(t)); };
    const std::vector<std::string> lines =
        DescriptionLines(s.Description, page.PageWidth, page.PageWidth - 3 * page.LeftMargin, width);
    for (const std::string& line : lines) {
      painter.drawText(page.LeftMargin, y - page.LineHeight + fm.ascent(), FromEngineText(line));
      y += page.LineHeight;
    }
  }
  y += page.LineHeight;
  painter.setFont(before);
}

}  // namespace

void PrintPlotCopy(const TPlotWorkingCopy& plot, const TPlotPrintScreen& screen, Extended* drawScale) {
  if (!JobDevice()) return;
  TPrintPage page;
  page.PageWidth = Commands.Print.Job.PrintPageWidth;
  page.PageHeight = Commands.Print.Job.PrintPageHeight;
  page.PixelsPerInch = Commands.Print.Job.PrintPixelsPerInch;
  page.LeftMargin = Commands.Print.Job.PrintLeftMargin;
  page.RightMargin = Commands.Print.Job.PrintRightMargin;
  page.LineHeight = std::max(1, static_cast<int>(Commands.Print.Job.PrintLineHeight));
  // Everything the plot draws: its rectangle grown by its items.
  const TPlotSettingsRec& s = plot.Settings;
  TIntRect extent = SmallRectToRect(s.PlotRect);
  const int screenWidth = screen.Width;
  const int screenHeight = screen.Height;
  auto grow = [&](const TSmallRect& r) {
    extent.Left = std::min<int>(extent.Left, r.Left);
    extent.Top = std::min<int>(extent.Top, r.Top);
    if (r.Right <= screenWidth) extent.Right = std::max<int>(extent.Right, r.Right);
    if (r.Bottom < screenHeight) extent.Bottom = std::max<int>(extent.Bottom, r.Bottom);
  };
  for (const TPlotTextRec& t : plot.TextItems) grow(t.TextRect);
  for (const TDrawObjectRec& o : plot.Objects) grow(o.ObjRect);
  const int screenPPI = screen.PixelsPerInch > 0 ? screen.PixelsPerInch : 96;
  const bool description = s.PrintDescription && !s.Description.empty();
  // The lines the plot takes move the job on (to a new page when they do
  // not fit); the plot is then placed on the lines it has taken.
  const int lines = PlacePrintedPlot(extent, s.PlotRect, screenPPI, description, page).LinesNeeded;
  AdvancePrintLine(lines);
  if (JobStopped()) return;
  page.Line = Commands.Print.Job.PrintLine - lines;
  TPlotPrintPlacement place = PlacePrintedPlot(extent, s.PlotRect, screenPPI, description, page);
  QPainter& painter = JobCanvas();
  painter.save();
  PrintDescription(painter, s, page, place.Top);
  // The plot drawn from a copy whose positions are mapped onto the page.
  TPlotWorkingCopy printed = plot;
  auto map = [&](int x, int y) { return MapToPage(place, extent, page, x, y); };
  const TIntPoint a = map(s.PlotRect.Left, s.PlotRect.Top), b = map(s.PlotRect.Right, s.PlotRect.Bottom);
  const int dx = place.Left - a.X;
  printed.Settings.PlotRect = RectToSmallRect({a.X + dx, a.Y, b.X + dx, b.Y});
  for (TPlotTextRec& t : printed.TextItems) {
    const TIntPoint p = map(t.TextRect.Left, t.TextRect.Top);
    t.TextRect = RectToSmallRect({p.X + dx, p.Y, 999, 999});
  }
  for (TDrawObjectRec& o : printed.Objects) {
    const TIntPoint p = map(o.ObjRect.Left, o.ObjRect.Top), q = map(o.ObjRect.Right, o.ObjRect.Bottom);
    o.ObjRect = RectToSmallRect({p.X + dx, p.Y, q.X + dx, q.Y});
  }
  TPlotPaintOptions o;
  o.DrawScale = place.DrawScale;
  o.Printing = true;
  // Without "Print in color" lines, symbols and text print black, objects
  // and colour bands grey.
  o.InColor = Settings.Preferences.PlotOption1 != 0;
  o.SmoothSamples = 205;
  painter.setClipRect(QRect(0, 0, page.PageWidth, page.PageHeight));
  if (drawScale) *drawScale = place.DrawScale;
  PaintPlot(painter, printed, o);
  if (drawScale) *drawScale = 1;
  painter.restore();
}

}  // namespace kov
