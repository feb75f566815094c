/*
 * Lays the whole text out first and draws it afterwards. The layout measures with the same fonts
 * the drawing uses, so the places where it wraps fit the printed width. It yields pieces that
 * carry a line, an offset and a font kind, and these are replayed while the job is stepped forward
 * line by line. Margins, page width and resolution come from the running job, so it must have
 * begun; without a device nothing is printed.
 */
#include "views/ui/EquationPrint.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <memory>
#include <vector>

#include "app/CommandState.h"
#include "app/PrintJob.h"
#include "core/DrawingCodes.h"
#include "core/Settings.h"
#include "core/ui/WindowPrint.h"
#include "platform/TextCodec.h"
#include "views/EquationLayout.h"

namespace kov {

namespace {

// The printer font of kind k (1 plain, 2 ordinary comment, 3 "!" comment): the
// job's print face and size; comments in their printed style (0 plain,
// 1 bold, 2 italic, 3 underline).
QFont PrintFont(int kind) {
  const int style = kind == pfComment       ? Settings.Preferences.PrintComment1
                    : kind == pfBangComment ? Settings.Preferences.PrintComment2
                                            : 0;
  return JobStyledFont(style);
}

QColor CommentColour(int index) {
  const uint32_t rgb = ColorOfIndexRGB(index);
  return QColor(RedOf(rgb), GreenOf(rgb), BlueOf(rgb));
}

// Directives in teal; comments, printing in colour, in their colour.
QColor PrintColour(const TPrintPiece& piece) {
  if (piece.Teal) return QColor(0x00, 0x80, 0x80);
  // "Print in color" (the print dialog's choice), not the copies' colour.
  if (Settings.Preferences.PlotOption1 == 0 || piece.Font == pfPlain) return Qt::black;
  return CommentColour(piece.Font == pfComment ? Settings.Preferences.CommentColour1
                                               : Settings.Preferences.CommentColour2);
}

}  // namespace

void PlayPrintPieces(const std::vector<TPrintPiece>& pieces, int lastLine, const std::array<QFont, 4>& fonts) {
  int line = 0;
  auto reach = [&](int target) {
    while (line < target && !JobStopped()) {
      NextJobLine();
      ++line;
    }
  };
  for (const TPrintPiece& piece : pieces) {
    reach(piece.Line);
    if (JobStopped()) return;
    const int font = std::clamp(piece.Font, 1, 3);
    QPainter& p = JobCanvas();
    p.setFont(fonts[font]);
    p.setPen(PrintColour(piece));
    // drawText takes the baseline, so the font's ascent is added to put the top of the letters at
    // the top of the line.
    p.drawText(QPoint(Commands.Print.Job.PrintLeftMargin + piece.X, JobLineTop() + QFontMetrics(fonts[font]).ascent()),
               FromEngineText(piece.Text));
  }
  reach(lastLine);
}

void PrintEquationsText(const std::string& text, const std::array<int, 15>& editorTabs, int screenPixelsPerInch) {
  if (!JobDevice()) return;
  // Slot 0 stays unused so that a font kind is its own index. metrics[0] is null, which is why the
  // kind is clamped before it is looked up.
  std::array<QFont, 4> fonts;
  std::array<std::unique_ptr<QFontMetrics>, 4> metrics;
  for (int k = 1; k <= 3; ++k) {
    fonts[k] = PrintFont(k);
    metrics[k] = std::make_unique<QFontMetrics>(fonts[k]);
  }
  TEquationPrintLayout layout;
  layout.Measure = [&](const std::string& t, int font) {
    return metrics[std::clamp(font, 1, 3)]->horizontalAdvance(FromEngineText(t));
  };
  const int screenPpi = screenPixelsPerInch > 0 ? screenPixelsPerInch : 96;
  layout.Tabs = PrinterTabStops(editorTabs, Commands.Print.Job.PrintPixelsPerInch, screenPpi);
  // What the margins leave: a page 4800 wide with margins of 300 each gives lines of 4200.
  layout.AvailableWidth =
      Commands.Print.Job.PrintPageWidth - Commands.Print.Job.PrintLeftMargin - Commands.Print.Job.PrintRightMargin;
  layout.IndentWraps = Settings.Preferences.PrintIndentEquations != 0;
  layout.PrintText(text);
  PlayPrintPieces(layout.Pieces, layout.PrintLine, fonts);
}

std::array<int, 15> PreferredEditorTabs() {
  TEditorTabState tabs;
  const auto& l = Settings.Preferences.EquationLayout;
  ApplyTabPreferences(tabs, {l[0], l[1], l[2], l[3], l[4]});
  return tabs.Tabs;
}

}  // namespace kov
