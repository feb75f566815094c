/*
 * Draws the residuals report into the running print job. Each chosen line takes one job line and
 * is split into fields that start at a character column; a field is cut into runs at its bold and
 * red markers, and x moves on by the width of each run drawn. Without a job device nothing
 * happens, and a stopped job ends the loop before the next line.
 */
#include "views/ui/ResidualsPrint.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include "app/CommandState.h"
#include "app/PrintJob.h"
#include "core/ui/WindowPrint.h"
#include "platform/TextCodec.h"

namespace kov {

void PrintResidualsReport(const TResidualsReport& report) {
  if (!JobDevice()) return;
  const QFont normal = JobFont(pfNormal), bold = JobFont(pfBold);
  const QFontMetrics nm(normal), bm(bold);
  for (size_t line : ResidualsPrintLines(report)) {
    if (JobStopped()) break;
    NextJobLine();
    const int y = JobLineTop() + nm.ascent();
    for (const TResidualsPrintField& field : ResidualsPrintFields(report.Lines[line].Text)) {
      // Character columns are measured in the printer font's average width.
      int x = Commands.Print.Job.PrintLeftMargin + field.Column * Commands.Print.Job.PrintCharWidth;
      bool heavy = false;
      QColor colour = Qt::black;
      std::string run;
      auto flush = [&]() {
        if (run.empty()) return;
        const QString t = FromEngineText(run);
        // The canvas is fetched and its font and pen are set for every run, so nothing relies on
        // the painter's earlier state.
        QPainter& p = JobCanvas();
        p.setFont(heavy ? bold : normal);
        p.setPen(colour);
        p.drawText(QPoint(x, y), t);
        x += (heavy ? bm : nm).horizontalAdvance(t);
        run.clear();
      };
      for (char ch : field.Text) {
        if (ch == ResBoldOn || ch == ResBoldOff || ch == ResRedOn || ch == ResRedOff) {
          flush();
          heavy = ch == ResBoldOn;
          colour = ch == ResRedOn ? QColor(Qt::red) : QColor(Qt::black);
        } else {
          run += ch;
        }
      }
      flush();
    }
  }
}

}  // namespace kov
