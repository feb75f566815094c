#include "tables/ui/TablePrint.h"

#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <vector>

#include "core/Settings.h"
#include "core/ui/Drawing.h"
#include "platform/TextCodec.h"
#include "tables/TablePrintLayout.h"
#include "tables/TableState.h"
#include "tables/ui/TableText.h"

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
  return code >= 0 && code <= 6 ? sizes[code] : 10;
}

// The state of one print: fonts, metrics, the line position and the page.
class TTablePrinter {
 public:
  TTablePrinter(TTableForm& f, QPagedPaintDevice& d, bool selectionOnly)
      : f_(f), device_(d), painter_(&d), selectionOnly_(selectionOnly) {
    const TPreferencesRec& pref = Settings.Preferences;
    normal_ = QFont(PrintFace(pref.PrintFont), std::max(6, PrintPoints(pref.PrintFontSize) - 2));
    bold_ = normal_;
    bold_.setBold(true);
    italic_ = normal_;
    italic_.setItalic(true);
    title_ = bold_;
    title_.setUnderline(true);
    const QFontMetrics fm(normal_, &device_);
    lineH_ = fm.height();
    spacing_ = 4 * fm.averageCharWidth();
    pageW_ = device_.width();
    pageH_ = device_.height();
  }

  int Print() {
    const int kind = f_.Kind;
    const TGridRect range = PrintRange(f_, selectionOnly_);
    prefix_ = kind == tkParametric ? "Run " : kind == tkArrays ? " " : "Row ";
    const QFontMetrics fm(normal_, &device_);
    labelW_ = fm.horizontalAdvance(QStringLiteral("Run ")) +
              LabelDigits(Tables.TableRows[kind]) * fm.horizontalAdvance(QLatin1Char('9')) + 2 * spacing_;
    // Columns of the range with the widest text each prints.
    for (int c = range.Left; c <= range.Right; ++c) {
      TTableColumn* col = f_.theDataLink(c);
      if (!col) continue;
      THeaderParts h = ColumnHeaderParts(f_, col);
      int w = Measure(h.Name);
      if (!h.Units.empty()) w = std::max(w, Measure(h.Bracketed ? "[" + h.Units + "]" : h.Units));
      for (int r = range.Top; r <= range.Bottom; ++r) w = std::max(w, Measure(CellPrintText(f_, col, r)));
      columns_.push_back(col);
      widths_.push_back(w);
    }
    rowsFirst_ = range.Top;
    rowsLast_ = range.Bottom;
    const std::vector<size_t> bands = PrintBands(widths_, spacing_, pageW_ - labelW_);
    for (size_t b = 0; b < bands.size(); ++b) {
      bandFirst_ = bands[b];
      bandLast_ = b + 1 < bands.size() ? bands[b + 1] : columns_.size();
      Header(true);
      for (int r = rowsFirst_; r <= rowsLast_; ++r) PrintRow(r);
      Advance(1);
    }
    painter_.end();
    return pages_;
  }

 private:
  int Measure(const std::string& text) {
    const QFontMetrics fm(normal_, &device_);
    return PrintTextWidth(text, Settings.Preferences.Subscripts != 0,
                          [&](char ch) { return fm.horizontalAdvance(FromEngineText(std::string(1, ch))); });
  }
  int ColumnX(size_t i) const {
    int x = labelW_;
    for (size_t k = bandFirst_; k < i; ++k) x += widths_[k] + spacing_;
    return x;
  }
  int BandRight() const { return ColumnX(bandLast_); }
  int Y() const { return line_ * lineH_; }

  // Moves N lines on; a full page starts a new one, with its header.
  void Advance(int n) {
    line_ += n;
    if (Y() + lineH_ > pageH_) {
      device_.newPage();
      ++pages_;
      line_ = 0;
      Header(false);
    }
  }

  void Header(bool bandStart) {
    if (bandStart) Advance(1);
    painter_.setFont(title_);
    painter_.setPen(Qt::black);
    std::string caption;
    GetTableKindCaption(f_.Kind, caption);
    if ((f_.Kind == tkParametric || f_.Kind == tkLookup) && !f_.TableName.empty()) caption += ": " + f_.TableName;
    painter_.drawText(0, Y() + QFontMetrics(title_, &device_).ascent(), FromEngineText(caption));
    Advance(1);
    if (f_.Kind == tkParametric || f_.Kind == tkLookup) {
      const auto& list = Tables.TableLists[f_.Kind];
      const TTableRec* rec = f_.TableNo >= 1 && f_.TableNo <= static_cast<int>(list.size()) ? list[f_.TableNo - 1].get() : nullptr;
      if (rec && rec->PrintDescription && !rec->Description.empty() && (bandStart || f_.Kind == tkLookup)) {
        painter_.setFont(normal_);
        const QFontMetrics fm(normal_, &device_);
        for (const std::string& l : BreakDescription(rec->Description, [&](const std::string& s) {
               return fm.horizontalAdvance(FromEngineText(s)) < pageW_;
             })) {
          painter_.drawText(0, Y() + fm.ascent(), FromEngineText(l));
          Advance(1);
        }
      }
    }
    const QFontMetrics fm(normal_, &device_);
    bool anyUnits = false;
    for (size_t i = bandFirst_; i < bandLast_; ++i) {
      const THeaderText h = TableHeaderText(f_, columns_[i]);
      DrawTextRuns(painter_, normal_, h.Name, ColumnX(i), widths_[i], Y() + fm.ascent(), Qt::black);
      if (!h.Units.empty()) {
        DrawTextRuns(painter_, normal_, h.Units, ColumnX(i), widths_[i], Y() + lineH_ + fm.ascent(), Qt::black);
        anyUnits = true;
      }
    }
    line_ += anyUnits ? 2 : 1;
    const int y = Y() + lineH_ / 2;
    painter_.setPen(QPen(Qt::black, 1));
    painter_.drawLine(0, y, BandRight(), y);
    painter_.drawLine(labelW_ - spacing_, y, labelW_ - spacing_, y + lineH_);
    line_ += 1;
  }

  void PrintRow(int row) {
    const int kind = f_.Kind;
    const bool sumRow = row > Tables.TableRows[kind];
    std::string label = sumRow ? "Sum"
                               : prefix_ + std::to_string(kind == tkArrays ? row + Tables.ArraysFirstRow - 1 : row);
    const QFontMetrics fm(normal_, &device_);
    painter_.setFont(sumRow ? bold_ : normal_);
    painter_.setPen(Qt::black);
    painter_.drawText(0, Y() + fm.ascent(), FromEngineText(label));
    for (size_t i = bandFirst_; i < bandLast_; ++i) {
      TTableColumn* c = columns_[i];
      std::string text = CellPrintText(f_, c, row) + " ";
      if (text.size() > 60) text.resize(60);
      QFont font = normal_;
      QColor ink = Qt::black;
      if (kind == tkParametric) {
        const bool entered = row < static_cast<int>(c->InputFlags.size()) && c->InputFlags[row] == 1;
        const int style = entered ? Settings.Preferences.PrintEnteredHighlight : Settings.Preferences.PrintCalculatedHighlight;
        font = sumRow || style == 1 ? bold_ : style == 2 ? italic_ : normal_;
        if (Settings.Preferences.ColourOutput && !sumRow)
          ink = ColorOfIndex(entered ? Settings.Preferences.EnteredTableColour : Settings.Preferences.CalculatedTableColour);
      }
      painter_.setFont(font);
      painter_.setPen(ink);
      const int x = ColumnX(i);
      painter_.drawText(QRect(x - 99, Y(), widths_[i] + 109, lineH_), Qt::AlignRight | Qt::AlignTop, FromEngineText(text));
    }
    painter_.setPen(QPen(Qt::black, 1));
    if (row < static_cast<int>(f_.RowInfo.size()) && f_.RowInfo[row].Border) {
      const int y = Y() + lineH_ * 9 / 10;
      painter_.drawLine(0, y, BandRight(), y);
    }
    painter_.drawLine(labelW_ - spacing_, Y(), labelW_ - spacing_, Y() + lineH_);
    Advance(1);
  }

  TTableForm& f_;
  QPagedPaintDevice& device_;
  QPainter painter_;
  bool selectionOnly_;
  QFont normal_, bold_, italic_, title_;
  int lineH_ = 12, spacing_ = 20, pageW_ = 0, pageH_ = 0, labelW_ = 0;
  int line_ = 0, pages_ = 1;
  std::string prefix_;
  std::vector<TTableColumn*> columns_;
  std::vector<int> widths_;
  size_t bandFirst_ = 0, bandLast_ = 0;
  int rowsFirst_ = 1, rowsLast_ = 0;
};

}  // namespace

int PrintTableOnDevice(TTableForm& Form, QPagedPaintDevice& Device, bool SelectionOnly, int32_t TableNo) {
  // Another table of the window prints through a tab switch and back.
  const int32_t current = Form.TableNo;
  const bool other = TableNo >= 1 && TableNo != current &&
                     (Form.Kind == tkParametric || Form.Kind == tkLookup);
  if (other) {
    Form.TabIndex = TableNo - 1;
    Form.TabControl1Change();
  }
  int pages = TTablePrinter(Form, Device, SelectionOnly).Print();
  if (other) {
    Form.TabIndex = current - 1;
    Form.TabControl1Change();
  }
  return pages;
}

}  // namespace kov
