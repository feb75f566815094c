/*
 * Prints a table into the print job already running, split into bands of columns when it is too
 * wide for the page. PrintTable switches to another tab when asked and hands the form to a
 * TTablePrinter, whose constructor takes fonts and measures from the settings and the job. Its
 * Print method measures the columns, forms the bands and prints each band's header and rows from
 * top to bottom. Drawing happens on the job's current line, and Advance is the one way to move on,
 * so that a new page gets its header.
 */
#include "tables/ui/TablePrint.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/CommandState.h"
#include "app/PrintJob.h"
#include "core/ui/WindowPrint.h"
#include "core/Settings.h"
#include "core/ui/Drawing.h"
#include "platform/TextCodec.h"
#include "tables/TablePrintLayout.h"
#include "tables/TableState.h"
#include "tables/ui/TableText.h"
#include "core/Rounding.h"

namespace kov {

namespace {

QString PrintFace(int code) {
  switch (code) {
    case 2: return QStringLiteral("Liberation Serif");
    case 3: return QStringLiteral("Liberation Mono");
    default: return QStringLiteral("Liberation Sans");
  }
}

int PrintPoints(int code) {
  static const int sizes[] = {10, 9, 10, 11, 12, 14, 16};
  // Codes 0 to 6 index the list, so 3 gives 11 points; a code outside it gives 10.
  return code >= 0 && code <= 6 ? sizes[code] : 10;
}

// The state of one print into the running job: fonts, metrics and the
// band. Lines are the job's print lines: the job breaks the pages, and a
// page that begins inside the rows gets the band's header again.
class TTablePrinter {
 public:
  TTablePrinter(TTableForm& f, bool selectionOnly) : f_(f), selectionOnly_(selectionOnly) {
    const TPreferencesRec& pref = Settings.Preferences;
    // Tables print two points smaller than the other windows.
    normal_ = JobFontOfPoints(PrintFace(pref.PrintFont), std::max(6, PrintPoints(pref.PrintFontSize) - 2));
    bold_ = normal_;
    bold_.setBold(true);
    italic_ = normal_;
    italic_.setItalic(true);
    title_ = bold_;
    title_.setUnderline(true);
    const QFontMetrics fm(normal_);
    lineH_ = std::max(1, static_cast<int>(Commands.Print.Job.PrintLineHeight));
    spacing_ = 4 * std::max(1, static_cast<int>(Commands.Print.Job.PrintCharWidth));
    left_ = Commands.Print.Job.PrintLeftMargin;
    pageW_ = Commands.Print.Job.PrintPageWidth - Commands.Print.Job.PrintLeftMargin - Commands.Print.Job.PrintRightMargin;
    descriptionW_ = Commands.Print.Job.PrintPageWidth - 3 * Commands.Print.Job.PrintLeftMargin;
  }

  void Print() {
    const int kind = f_.Kind;
    const TGridRect range = PrintRange(f_, selectionOnly_);
    prefix_ = kind == tkParametric ? "Run " : kind == tkArrays ? " " : "Row ";
    const QFontMetrics fm(normal_);
    labelW_ = fm.horizontalAdvance(QStringLiteral("Run ")) +
              LabelDigits(Tables.TableRows[kind]) * fm.horizontalAdvance(QLatin1Char('9')) + 2 * spacing_;
    // Columns of the range with the widest text each prints.
    for (int c = range.Left; c <= range.Right; ++c) {
      TTableColumn* col = f_.theDataLink(c);
      // A missing column is skipped in both lists, so columns_ and widths_ stay in step and their
      // index is not the grid's column number.
      if (!col) continue;
      THeaderParts h = ColumnHeaderParts(f_, col);
      int w = Measure(h.Name);
      if (!h.Units.empty()) w = std::max(w, Measure(h.Bracketed ? "[" + h.Units + "]" : h.Units));
      for (int r = range.Top; r <= range.Bottom; ++r) w = std::max(w, Measure(CellPrintText(f_, col, r)));
      columns_.push_back(col);
      widths_.push_back(w);
    }
    // Each entry is the index of a band's first column, and the label column takes its width from
    // every band. Starts of 0 and 4 with 7 columns give the bands 0 to 3 and 4 to 6.
    const std::vector<size_t> bands = PrintBands(widths_, spacing_, pageW_ - labelW_);
    for (size_t b = 0; b < bands.size() && !JobStopped(); ++b) {
      bandFirst_ = bands[b];
      bandLast_ = b + 1 < bands.size() ? bands[b + 1] : columns_.size();
      Header(true);
      for (int r = range.Top; r <= range.Bottom && !JobStopped(); ++r) PrintRow(r);
      Advance(1);
    }
  }

 private:
  int Measure(const std::string& text) {
    const QFontMetrics fm(normal_);
    return PrintTextWidth(text, Settings.Preferences.Subscripts != 0,
                          [&](char ch) { return fm.horizontalAdvance(FromEngineText(std::string(1, ch))); });
  }
  // The label column comes first in each band. With a left margin of 50, a label width of 80,
  // widths 40 and 60 and a gap of 24, the two columns start at 130 and 194.
  int ColumnX(size_t i) const {
    int x = left_ + labelW_;
    for (size_t k = bandFirst_; k < i; ++k) x += widths_[k] + spacing_;
    return x;
  }
  int BandRight() const { return ColumnX(bandLast_); }
  int Y() const { return JobLineTop(); }

  // Moves N lines on; a page begun by the move starts with the band's header.
  void Advance(int n) {
    for (int i = 0; i < n && !JobStopped(); ++i) {
      const int page = Commands.Print.Job.PrintPageNo;
      NextJobLine();
      // inHeader_ keeps a header that runs over a page end from starting another header inside
      // itself.
      if (Commands.Print.Job.PrintPageNo != page && !inHeader_) Header(false);
    }
  }

  // Prints the caption, description, names, units and rule. At the start of a band it stops on the
  // rule's line, because PrintRow moves on before it draws; on a page begun by Advance it moves
  // one line further itself, since that row's move is already spent.
  void Header(bool bandStart) {
    inHeader_ = true;
    if (bandStart) Advance(1);
    QPainter* p = &JobCanvas();
    p->setFont(title_);
    p->setPen(Qt::black);
    std::string caption;
    GetTableKindCaption(f_.Kind, caption);
    if ((f_.Kind == tkParametric || f_.Kind == tkLookup) && !f_.TableName.empty()) caption += ": " + f_.TableName;
    p->drawText(left_, Y() + QFontMetrics(title_).ascent(), FromEngineText(caption));
    Advance(1);
    const QFontMetrics fm(normal_);
    if (f_.Kind == tkParametric || f_.Kind == tkLookup) {
      const auto& list = Tables.TableLists[f_.Kind];
      const TTableRec* rec = f_.TableNo >= 1 && f_.TableNo <= static_cast<int>(list.size()) ? list[f_.TableNo - 1].get() : nullptr;
      // Lookup tables repeat the description on each new page; a parametric table has it only at
      // the start of a band.
      if (rec && rec->PrintDescription && !rec->Description.empty() && (bandStart || f_.Kind == tkLookup)) {
        for (const std::string& l : BreakDescription(rec->Description, [&](const std::string& s) {
               return fm.horizontalAdvance(FromEngineText(s)) < descriptionW_;
             })) {
          // The Advance at the end of this loop may begin a page, so canvas, font and pen are
          // taken afresh for each line.
          p = &JobCanvas();
          p->setFont(normal_);
          p->setPen(Qt::black);
          p->drawText(left_, Y() + fm.ascent(), FromEngineText(l));
          Advance(1);
        }
      }
    }
    p = &JobCanvas();
    std::vector<THeaderText> headers;
    for (size_t i = bandFirst_; i < bandLast_; ++i) {
      headers.push_back(TableHeaderText(f_, columns_[i]));
      DrawTextRuns(*p, normal_, headers.back().Name, ColumnX(i), widths_[i], Y() + fm.ascent(), Qt::black);
    }
    Advance(1);
    p = &JobCanvas();
    bool anyUnits = false;
    for (size_t i = bandFirst_; i < bandLast_; ++i) {
      // headers begins at the band's first column: with bandFirst_ 4, column 6 is headers[2].
      const THeaderText& h = headers[i - bandFirst_];
      if (h.Units.empty()) continue;
      // With subscripts shown the units take the grid's colours: blue, and
      // purple for units the Arrays table's variables got automatically.
      QColor ink = Qt::black;
      if (Settings.Preferences.Subscripts != 0)
        ink = f_.Kind == tkArrays && h.AutoUnits ? QColor(128, 0, 128) : QColor(0, 0, 255);
      DrawTextRuns(*p, normal_, h.Units, ColumnX(i), widths_[i], Y() + fm.ascent(), ink);
      anyUnits = true;
    }
    if (anyUnits) Advance(1);
    p = &JobCanvas();
    // The rule under the headings, and the label column's edge below it.
    const int y = Y() + lineH_ / 2;
    // About 1/96 inch thick: at 600 pixels per inch 6.25 becomes 6, and it is never thinner than
    // 1.
    p->setPen(QPen(Qt::black, std::max(1, RoundHalfAwayToInt(Commands.Print.Job.PrintPixelsPerInch / 96.0))));
    p->drawLine(left_, y, BandRight(), y);
    p->drawLine(left_ + labelW_ - spacing_, y, left_ + labelW_ - spacing_, Y() + lineH_);
    if (!bandStart) Advance(1);
    inHeader_ = false;
  }

  void PrintRow(int row) {
    const int kind = f_.Kind;
    const bool sumRow = row > Tables.TableRows[kind];
    // A row number past the table's own rows means the sum row. Arrays rows count from
    // ArraysFirstRow: with 0 there, row 1 is labelled 0.
    std::string label = sumRow ? "Sum"
                               : prefix_ + std::to_string(kind == tkArrays ? row + Tables.ArraysFirstRow - 1 : row);
    Advance(1);
    if (JobStopped()) return;
    QPainter& p = JobCanvas();
    const QFontMetrics fm(normal_);
    p.setFont(sumRow ? bold_ : normal_);
    p.setPen(Qt::black);
    p.drawText(left_, Y() + fm.ascent(), FromEngineText(label));
    for (size_t i = bandFirst_; i < bandLast_; ++i) {
      TTableColumn* c = columns_[i];
      std::string text = CellPrintText(f_, c, row) + " ";
      if (text.size() > 60) text.resize(60);
      QFont font = normal_;
      QColor ink = Qt::black;
      if (kind == tkParametric) {
        // InputFlags can be shorter than the row number; a cell without a flag counts as
        // calculated.
        const bool entered = row < static_cast<int>(c->InputFlags.size()) && c->InputFlags[row] == 1;
        const int style = entered ? Settings.Preferences.PrintEnteredHighlight : Settings.Preferences.PrintCalculatedHighlight;
        // Style 1 is bold and 2 italic; the sum row is bold whatever the preference.
        font = sumRow || style == 1 ? bold_ : style == 2 ? italic_ : normal_;
        // The "Print in color" preference (the print dialog's choice), not
        // the picture copies' one: without it the two kinds differ only by
        // their styles.
        if (Settings.Preferences.PlotOption1 != 0 && !sumRow)
          ink = ColorOfIndex(entered ? Settings.Preferences.EnteredTableColour : Settings.Preferences.CalculatedTableColour);
      }
      p.setFont(font);
      p.setPen(ink);
      const int x = ColumnX(i);
      // The box ends 10 units right of the measured width and starts 99 left of the column, so a
      // wide text runs out to the left and keeps its right edge.
      p.drawText(QRect(x - 99, Y(), widths_[i] + 109, lineH_), Qt::AlignRight | Qt::AlignTop, FromEngineText(text));
    }
    const int pen = std::max(1, RoundHalfAwayToInt(Commands.Print.Job.PrintPixelsPerInch / 96.0 / 2));
    p.setPen(QPen(Qt::black, pen));
    if (row < static_cast<int>(f_.RowInfo.size()) && f_.RowInfo[row].Border) {
      const int y = Y() + lineH_ * 9 / 10;
      p.drawLine(left_, y, BandRight(), y);
    }
    p.drawLine(left_ + labelW_ - spacing_, Y(), left_ + labelW_ - spacing_, Y() + lineH_);
  }

  TTableForm& f_;
  bool selectionOnly_;
  QFont normal_, bold_, italic_, title_;
  int lineH_ = 12, spacing_ = 20, left_ = 0, pageW_ = 0, descriptionW_ = 0, labelW_ = 0;
  bool inHeader_ = false;
  std::string prefix_;
  std::vector<TTableColumn*> columns_;
  std::vector<int> widths_;
  size_t bandFirst_ = 0, bandLast_ = 0;
};

}  // namespace

void PrintTable(TTableForm& Form, bool SelectionOnly, int32_t TableNo) {
  if (!JobDevice()) return;
  // Another table of the window prints through a tab switch and back.
  const int32_t current = Form.TableNo;
  // A TableNo below 1 or equal to the current one prints the form as it stands; only parametric
  // and lookup windows switch tabs.
  const bool other = TableNo >= 1 && TableNo != current &&
                     (Form.Kind == tkParametric || Form.Kind == tkLookup);
  if (other) {
    Form.TabIndex = TableNo - 1;
    Form.TabControl1Change();
  }
  TTablePrinter(Form, SelectionOnly).Print();
  if (other) {
    Form.TabIndex = current - 1;
    Form.TabControl1Change();
  }
}

void PrintTableOfKind(int32_t Kind, int32_t TableNo) {
  // Kind indexes the array of forms, so it is checked first; a kind whose form does not exist
  // prints nothing.
  if (Kind < 1 || Kind > 4) return;
  if (TTableForm* f = Tables.TableForms[static_cast<size_t>(Kind)].get()) PrintTable(*f, false, TableNo);
}

}  // namespace kov
