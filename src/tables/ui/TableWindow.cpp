#include "tables/ui/TableWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

#include "app/CommandState.h"
#include "app/SolveTable.h"
#include "core/ui/UnkeptText.h"
#include "core/ui/WindowPrint.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/StateRegistry.h"
#include "core/UserInterface.h"
#include "core/WindowTable.h"
#include "core/WorkspaceState.h"
#include "core/ui/Drawing.h"
#include "platform/TextCodec.h"
#include "tables/TableEditing.h"
#include "tables/ui/InsertRunsDlg.h"
#include "tables/ui/LookupPasteDlg.h"
#include "tables/ui/SortForm.h"
#include "tables/ui/TablePrint.h"
#include "tables/TableState.h"
#include "tables/ui/TableText.h"

namespace kov {

namespace {

const int SlotOfKind[5] = {-1, wsParametricTable, wsLookupTable, wsArrays, wsIntegralTable};

bool Tabbed(int32_t kind) { return kind == tkParametric || kind == tkLookup; }

bool EditsCells(int32_t kind) { return Tabbed(kind); }

bool InSelectionRect(const TGridRect& s, int col, int row) {
  return col >= s.Left && col <= s.Right && row >= s.Top && row <= s.Bottom;
}

// The tabs of the parametric and lookup windows: each tab is filled with
// its table's colour (none: the style's own).
class TTableTabBar : public QTabBar {
 public:
  TTableTabBar(int32_t kind, QWidget* parent) : QTabBar(parent), kind_(kind) {}

 protected:
  void paintEvent(QPaintEvent* event) override {
    QTabBar::paintEvent(event);
    const auto& list = Tables.TableLists[kind_];
    QStylePainter p(this);
    for (int i = 0; i < count() && i < static_cast<int>(list.size()); ++i) {
      if (!list[static_cast<size_t>(i)] || list[static_cast<size_t>(i)]->TabColor == 0) continue;
      QStyleOptionTab opt;
      initStyleOption(&opt, i);
      if (!opt.rect.intersects(event->rect())) continue;
      p.fillRect(opt.rect.adjusted(3, 3, -3, -1),
                 QColor::fromRgb(static_cast<QRgb>(list[static_cast<size_t>(i)]->TabColor)));
      p.drawControl(QStyle::CE_TabBarTabLabel, opt);
    }
  }

 private:
  int32_t kind_;
};

// The run tabs of the integral table after a Solve Table, one per run in
// the order solved, while every column keeps its copy of each run; none
// otherwise (a later solve makes the table anew).
std::vector<std::string> IntegralRunCaptions(const TTableForm& f) {
  const std::vector<std::string>& tabs = Commands.SolveTable.IntegralRunTabs;
  if (!f.Columns || tabs.empty()) return {};
  for (const TTableColumn* c = f.Columns.get(); c; c = c->Next.get())
    if (c->RunData.size() != tabs.size()) return {};
  return tabs;
}

}  // namespace

QColor TableBackColor(int index) {
  static const QColor colours[8] = {QColor(255, 255, 255), QColor(0, 255, 255), QColor(192, 192, 192),
                                    QColor(255, 255, 0),   QColor(0, 128, 128), QColor(255, 0, 255),
                                    QColor(0, 255, 0),     QColor(255, 255, 206)};
  return index >= 0 && index <= 7 ? colours[index] : colours[0];
}

// ---- Grid -------------------------------------------------------------------------

TTableGrid::TTableGrid(TTableWindow* window) : QAbstractScrollArea(window), window_(window) {
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setMouseTracking(true);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  const QFontMetrics fm(font());
  rowHeight_ = std::max(fm.height() + 2, 19);
  defaultColWidth_ = std::max(13 * fm.averageCharWidth(), 90);
  // What the grid shows is what a saved table keeps.
  if (TTableForm* f = window->Model()) f->DefaultColWidth = defaultColWidth_;
  const int chars = window->Kind() == tkArrays ? 9 : window->Kind() == tkIntegral ? 12 : 11;
  labelWidth_ = chars * fm.averageCharWidth();
}

TTableForm* TTableGrid::Model() const { return window_->Model(); }

int TTableGrid::ColumnWidth(int col) const {
  if (col == 0) return labelWidth_;
  TTableForm* f = Model();
  TTableColumn* c = f ? f->theDataLink(col) : nullptr;
  return c && c->Width > 0 ? c->Width : defaultColWidth_;
}

int TTableGrid::ContentWidth() const {
  TTableForm* f = Model();
  int w = labelWidth_ + 1;
  if (!f) return w;
  int n = 1;
  for (TTableColumn* c = f->Columns.get(); c && n < f->GridCols; c = c->Next.get(), ++n)
    w += (c->Width > 0 ? c->Width : defaultColWidth_) + 1;
  return w + (std::max(f->GridCols - 1, 0) - (n - 1)) * (defaultColWidth_ + 1);
}

int TTableGrid::ContentHeight() const {
  TTableForm* f = Model();
  return HeaderHeight() + 1 + (f ? std::max(f->GridRows - 1, 0) : 0) * (rowHeight_ + 1);
}

int TTableGrid::ColumnBorderAt(const QPoint& p) const {
  TTableForm* f = Model();
  if (!f || p.y() < 0 || p.y() > HeaderHeight()) return 0;
  int x = labelWidth_ + 1;
  for (int c = LeftCol(); c < f->GridCols && x <= p.x() + 3; ++c) {
    x += ColumnWidth(c) + 1;
    // The line right of the column is at x - 1.
    if (std::abs(p.x() - (x - 1)) <= 2) return c;
  }
  return 0;
}

int TTableGrid::TopRow() const { return verticalScrollBar()->value() + 1; }
int TTableGrid::LeftCol() const { return horizontalScrollBar()->value() + 1; }

void TTableGrid::UpdateScrollBars() {
  TTableForm* f = Model();
  if (!f) return;
  const int rows = std::max(f->GridRows - 1, 0), cols = std::max(f->GridCols - 1, 0);
  // A table that fits the room without scroll bars gets none (bars shown
  // while the window was smaller would otherwise keep themselves).
  const QSize whole = maximumViewportSize();
  if (ContentWidth() <= whole.width() && ContentHeight() <= whole.height()) {
    verticalScrollBar()->setRange(0, 0);
    horizontalScrollBar()->setRange(0, 0);
    return;
  }
  const int visibleRows = std::max(1, (viewport()->height() - HeaderHeight()) / (rowHeight_ + 1));
  verticalScrollBar()->setRange(0, std::max(0, rows - visibleRows));
  verticalScrollBar()->setPageStep(visibleRows);
  // Columns: as many of the last ones as fit stay in view at the end.
  int room = viewport()->width() - labelWidth_, fit = 0;
  for (int c = cols; c >= 1 && room >= ColumnWidth(c); --c, ++fit) room -= ColumnWidth(c) + 1;
  horizontalScrollBar()->setRange(0, std::max(0, cols - std::max(fit, 1)));
  horizontalScrollBar()->setPageStep(std::max(fit, 1));
}

int TTableGrid::FullyVisibleRows() const {
  return std::max(1, (viewport()->height() - HeaderHeight()) / (rowHeight_ + 1));
}

void TTableGrid::FollowSolvingRow(int row) {
  if (row >= 1 && (row < TopRow() || row - TopRow() >= FullyVisibleRows()))
    verticalScrollBar()->setValue(std::max(0, row - 2));
  viewport()->update();
}

void TTableGrid::ScrollTo(int col, int row) {
  TTableForm* f = Model();
  if (!f) return;
  if (row >= 1) {
    const int visibleRows = std::max(1, (viewport()->height() - HeaderHeight()) / (rowHeight_ + 1));
    if (row < TopRow()) verticalScrollBar()->setValue(row - 1);
    else if (row >= TopRow() + visibleRows) verticalScrollBar()->setValue(row - visibleRows);
  }
  if (col >= 1) {
    if (col < LeftCol()) {
      horizontalScrollBar()->setValue(col - 1);
    } else {
      int x = labelWidth_;
      for (int c = LeftCol(); c <= col; ++c) x += ColumnWidth(c) + 1;
      int left = LeftCol();
      while (x > viewport()->width() && left < col) {
        x -= ColumnWidth(left) + 1;
        ++left;
      }
      horizontalScrollBar()->setValue(left - 1);
    }
  }
  f->TopRow = TopRow();
  f->LeftCol = LeftCol();
}

QRect TTableGrid::CellRect(int col, int row) const {
  int x = 0, y = 0;
  if (col > 0) {
    if (col < LeftCol()) return {};
    x = labelWidth_ + 1;
    for (int c = LeftCol(); c < col; ++c) x += ColumnWidth(c) + 1;
  }
  if (row > 0) {
    if (row < TopRow()) return {};
    y = HeaderHeight() + 1 + (row - TopRow()) * (rowHeight_ + 1);
  }
  return QRect(x, y, ColumnWidth(col), row == 0 ? HeaderHeight() : rowHeight_);
}

bool TTableGrid::CellAt(const QPoint& p, int& col, int& row) const {
  TTableForm* f = Model();
  if (!f || p.x() < 0 || p.y() < 0) return false;
  if (p.x() <= labelWidth_) {
    col = 0;
  } else {
    int x = labelWidth_ + 1;
    col = -1;
    for (int c = LeftCol(); c < f->GridCols; ++c) {
      x += ColumnWidth(c) + 1;
      if (p.x() < x) {
        col = c;
        break;
      }
    }
    if (col < 0) return false;
  }
  if (p.y() <= HeaderHeight()) {
    row = 0;
  } else {
    row = TopRow() + (p.y() - HeaderHeight() - 1) / (rowHeight_ + 1);
    if (row >= f->GridRows) return false;
  }
  return true;
}

bool TTableGrid::InSelection(const TTableForm& f, int col, int row) const {
  const TGridRect& s = f.Selection;
  return col >= s.Left && col <= s.Right && row >= s.Top && row <= s.Bottom;
}

void TTableGrid::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  PaintCells(p, viewport()->size());
}

void TTableGrid::PaintCells(QPainter& p, const QSize& size) {
  p.fillRect(QRect(QPoint(0, 0), size), palette().color(QPalette::Window));
  TTableForm* f = Model();
  if (!f) return;
  const QColor line(192, 192, 192);
  // Rows and columns that show.
  std::vector<std::pair<int, TTableColumn*>> cols;
  {
    int x = labelWidth_ + 1;
    TTableColumn* c = f->theDataLink(LeftCol());
    for (int n = LeftCol(); n < f->GridCols && x < size.width(); ++n) {
      cols.push_back({n, c});
      x += ColumnWidth(n) + 1;
      if (c) c = c->Next.get();
    }
  }
  const int lastRow =
      std::min(f->GridRows - 1, TopRow() + (size.height() - HeaderHeight()) / (rowHeight_ + 1) + 1);
  p.setFont(font());
  auto drawRow = [&](int row) {
    const QRect labelRect = CellRect(0, row);
    p.fillRect(labelRect, palette().color(QPalette::Button));
    if (row == 0) DrawCorner(p, *f, labelRect);
    else DrawRowLabel(p, *f, row, labelRect);
    for (auto& [col, c] : cols) {
      const QRect r = CellRect(col, row);
      if (row > 0) {
        DrawDataCell(p, *f, c, col, row, r);
      } else {
        p.fillRect(r, palette().color(QPalette::Button));
        if (c) DrawHeaderCell(p, *f, c, r);
      }
    }
  };
  drawRow(0);
  for (int row = TopRow(); row <= lastRow; ++row) drawRow(row);
  // Grid lines.
  p.setPen(line);
  int x = labelWidth_;
  p.drawLine(x, 0, x, size.height());
  for (auto& [col, c] : cols) {
    x += ColumnWidth(col) + 1;
    p.drawLine(x, 0, x, size.height());
  }
  int y = HeaderHeight();
  p.drawLine(0, y, size.width(), y);
  for (int row = TopRow(); row <= lastRow; ++row) {
    y += rowHeight_ + 1;
    p.drawLine(0, y, size.width(), y);
  }
  // Row borders over the lines.
  p.setPen(QPen(Qt::black, 2));
  for (int row = TopRow(); row <= lastRow; ++row)
    if (row < static_cast<int>(f->RowInfo.size()) && f->RowInfo[row].Border) {
      QRect r = CellRect(0, row);
      p.drawLine(0, r.bottom(), x, r.bottom());
    }
  // The current cell.
  QRect cur = CellRect(f->Col, f->Row);
  if (!cur.isEmpty() && f->Row >= 1 && f->Col >= 1) {
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(cur.adjusted(0, 0, -1, -1));
  }
}

void TTableGrid::DrawDataCell(QPainter& p, TTableForm& f, TTableColumn* c, int col, int row,
                              const QRect& r) {
  const bool selected = InSelection(f, col, row);
  const bool single = f.Selection.Left == f.Selection.Right && f.Selection.Top == f.Selection.Bottom;
  if (!c) {
    p.fillRect(r, Qt::white);
    return;
  }
  std::string text;
  uint8_t input = 0;
  f.GetMyCell(f.TableNo, row, col, text, input, 2);
  if (text == "??") text.clear();
  const TPreferencesRec& pref = Settings.Preferences;
  const int style = input ? pref.EnteredTableStyle : pref.CalculatedTableStyle;
  QFont font = this->font();
  font.setItalic(style == 1);
  font.setBold(style == 2);
  const bool sumRow = f.Kind == tkParametric && f.SumRows > 0 && row == Tables.TableRows[f.Kind] + 1;
  QColor ink = ColorOfIndex(input ? pref.EnteredTableColour : pref.CalculatedTableColour);
  if (!selected || single) {
    int back = row < static_cast<int>(f.RowInfo.size()) && f.RowInfo[row].Color >= 0 &&
                       f.RowInfo[row].Color <= 7
                   ? f.RowInfo[row].Color
                   : c->BackColor;
    if (back < 0 || back > 7) c->BackColor = back = 0;
    p.fillRect(r, TableBackColor(back));
  } else {
    p.fillRect(r, palette().color(QPalette::Highlight));
    ink = palette().color(QPalette::HighlightedText);
  }
  if (sumRow) ink = Qt::black;
  p.setFont(font);
  p.setPen(ink);
  const QString s = FromEngineText(text);
  const int w = QFontMetrics(font).horizontalAdvance(s);
  c->TextWidth = std::max(c->TextWidth, w);
  const int x = std::max(r.left(), r.right() - w - 8);
  p.save();
  p.setClipRect(r);
  p.drawText(QRect(x, r.top(), r.right() - x, r.height()), Qt::AlignLeft | Qt::AlignVCenter, s);
  p.restore();
  p.setFont(this->font());
}

void TTableGrid::DrawHeaderCell(QPainter& p, TTableForm& f, TTableColumn* c, const QRect& r) {
  p.save();
  p.setClipRect(r);
  const THeaderText h = TableHeaderText(f, c);
  if (Tabbed(f.Kind)) {
    // The Alter Values mark: a small table with an arrow.
    QRect icon(r.right() - 14, r.top() + 1, 13, 11);
    p.setPen(QColor(0, 0, 128));
    p.setBrush(QColor(255, 255, 220));
    p.drawRect(icon.adjusted(0, 0, -1, -1));
    p.drawLine(icon.left() + 2, icon.top() + 4, icon.right() - 3, icon.top() + 4);
    p.drawLine(icon.left() + 2, icon.top() + 7, icon.right() - 3, icon.top() + 7);
  }
  QFont small = font();
  small.setPointSize(7);
  p.setFont(small);
  p.setPen(QColor(0, 128, 0));
  p.drawText(r.left() + 2, r.top() + 2 + QFontMetrics(small).ascent(), QString::number(c->ColNo));
  p.setFont(font());
  const int nameBase = r.top() + 10 + QFontMetrics(font()).ascent();
  DrawTextRuns(p, font(), h.Name, r.left(), r.width(), nameBase, Qt::black);
  if (!h.Units.empty()) {
    const int unitsBase = r.bottom() - QFontMetrics(font()).height() / 4 - 2;
    QColor colour = h.AutoUnits ? QColor(128, 0, 128) : QColor(0, 0, 255);
    DrawTextRuns(p, font(), h.Units, r.left(), r.width(), unitsBase, colour);
  }
  p.restore();
}

void TTableGrid::DrawRowLabel(QPainter& p, TTableForm& f, int row, const QRect& r) {
  QString label;
  QFont font = this->font();
  if (f.Kind == tkParametric) {
    if (f.SumRows > 0 && row == Tables.TableRows[f.Kind] + 1) {
      label = QStringLiteral("Sum");
    } else {
      label = QStringLiteral("Run %1").arg(row);
      if (Run.AnimationRunning && Tables.TableRunNumber == row) {
        font.setBold(true);
        f.SolvingRow = row;
      }
    }
  } else if (f.Kind == tkArrays) {
    label = QStringLiteral("[%1]").arg(row + Tables.ArraysFirstRow - 1);
  } else {
    label = QStringLiteral("Row %1").arg(row);
  }
  p.setFont(font);
  p.setPen(Qt::black);
  p.drawText(r.left() + 10, r.top() + 2 + QFontMetrics(font).ascent(), label);
  p.setFont(this->font());
}

void TTableGrid::DrawCorner(QPainter& p, TTableForm& f, const QRect& r) {
  solveButton_ = pasteSpecial_ = sortButton_ = QRect();
  QFont small = font();
  small.setPointSize(8);
  if (f.Kind == tkParametric) {
    const int x = (r.width() - 8) / 2, y = r.top() + 10;
    QPolygon tri;
    tri << QPoint(x, y) << QPoint(x, y + 14) << QPoint(x + 7, y + 7);
    p.setPen(Qt::black);
    p.setBrush(QColor(0, 255, 0));
    p.drawPolygon(tri);
    solveButton_ = QRect(x, r.top() + 10, 8, 15);
    int first = f.FirstRun, last = f.LastRun;
    if (shiftHeld_ && f.Selection.Top >= 1) {
      first = f.Selection.Top;
      last = std::min(f.Selection.Bottom, Tables.TableRows[1]);
    }
    f.ShownFirstRun = first;
    f.ShownLastRun = last;
    p.setFont(small);
    p.setPen(QColor(0, 128, 0));
    p.drawText(QRect(r.left(), r.top() + 25, r.width(), QFontMetrics(small).height()), Qt::AlignHCenter,
               QStringLiteral("%1..%2").arg(first).arg(last));
  } else if (f.Kind == tkArrays) {
    // The Sort button: the columns in the order of their array names.
    sortButton_ = QRect(r.left() + 5, r.top() + 10, std::max(20, r.width() - 10), rowHeight_ + 2);
    p.setPen(Qt::black);
    p.setBrush(palette().color(QPalette::Button).lighter(110));
    p.drawRect(sortButton_.adjusted(0, 0, -1, -1));
    p.drawText(sortButton_, Qt::AlignCenter, QStringLiteral("Sort"));
  } else if (f.Kind == tkLookup && !UI().ClipboardText().empty()) {
    pasteSpecial_ = r.adjusted(10, 9, -10, -9);
    p.setPen(QColor(0, 128, 0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(pasteSpecial_);
    p.setFont(small);
    const int h = QFontMetrics(small).height();
    p.drawText(QRect(r.left(), r.top() + 12, r.width(), h), Qt::AlignHCenter, QStringLiteral("Paste"));
    p.drawText(QRect(r.left(), r.top() + 25, r.width(), h), Qt::AlignHCenter, QStringLiteral("Special"));
  }
  p.setFont(font());
}

void TTableGrid::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
}

void TTableGrid::scrollContentsBy(int, int) {
  if (TTableForm* f = Model()) {
    f->TopRow = TopRow();
    f->LeftCol = LeftCol();
  }
  if (editor_) CloseEditor();
  viewport()->update();
}

// ---- Editing -------------------------------------------------------------------------

bool TTableGrid::OpenEditor(const QString* text) {
  TTableForm* f = Model();
  if (!f || !EditsCells(f->Kind) || f->Row < 1 || f->Col < 1) return false;
  if (f->Row > Tables.TableRows[f->Kind]) return false;  // the sum row is not edited
  if (f->Selection.Top != f->Selection.Bottom) return false;
  ScrollTo(f->Col, f->Row);
  QRect r = CellRect(f->Col, f->Row);
  if (r.isEmpty()) return false;
  if (!editor_) {
    editor_ = new QLineEdit(viewport());
    editor_->setFrame(false);
    editor_->setAlignment(Qt::AlignRight);
    editor_->installEventFilter(this);
  }
  QString start;
  if (text) {
    start = *text;
  } else if (f->EditFailed && f->EditRow == f->Row && f->EditCol == f->Col) {
    start = FromEngineText(f->EditText);
  } else {
    std::string s;
    uint8_t input = 0;
    f->GetMyCell(0, f->Row, f->Col, s, input, 2);
    start = FromEngineText(s);
  }
  editor_->setGeometry(r);
  editor_->setText(start);
  editor_->show();
  editor_->setFocus();
  if (!text) editor_->selectAll();
  f->EditRow = f->Row;
  f->EditCol = f->Col;
  f->EditText = ToEngineText(start);
  bool found = false, isString = false;
  f->StrVarType(f->Col, found, isString);
  f->EditIsString = isString;
  return true;
}

bool TTableGrid::CommitEditor() {
  TTableForm* f = Model();
  if (!f) return true;
  QString typed;
  if (editor_ && editor_->isVisible()) {
    typed = editor_->text();
    f->EditText = ToEngineText(typed);
  }
  if (!f->RegisterEdit()) {
    ScrollTo(f->EditCol, f->EditRow);
    f->Row = f->EditRow;
    f->Col = f->EditCol;
    if (editor_) {
      editor_->setGeometry(CellRect(f->Col, f->Row));
      editor_->show();
      editor_->setFocus();
    }
    viewport()->update();
    return false;
  }
  CloseEditor();
  viewport()->update();
  // Said once the cell holds it and the editor is closed, so that the
  // message's focus does not commit the editor a second time.
  TellUnkeptText(typed, "table texts");
  return true;
}

void TTableGrid::CloseEditor() {
  if (editor_ && editor_->isVisible()) {
    editor_->hide();
    setFocus();
  }
}

bool TTableGrid::eventFilter(QObject* watched, QEvent* event) {
  if (watched == editor_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    TTableForm* f = Model();
    if (f && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Up ||
              key->key() == Qt::Key_Down || key->key() == Qt::Key_Tab)) {
      if (!CommitEditor()) return true;
      int dc = 0, dr = key->key() == Qt::Key_Up ? -1 : 1;
      if (key->key() == Qt::Key_Tab) dc = 1, dr = 0;
      MoveCurrent(f->Col + dc, f->Row + dr, false);
      return true;
    }
    if (key->key() == Qt::Key_Escape) {
      if (f) f->EditRow = -1;
      CloseEditor();
      return true;
    }
  }
  if (watched == editor_ && event->type() == QEvent::FocusOut && editor_->isVisible()) {
    // Leaving the grid commits the edit; a number that does not read keeps
    // the editor and its text.
    if (!CommitEditor()) QMetaObject::invokeMethod(editor_, [this] { if (editor_) editor_->setFocus(); }, Qt::QueuedConnection);
  }
  return QAbstractScrollArea::eventFilter(watched, event);
}

void TTableGrid::MoveCurrent(int col, int row, bool extend) {
  TTableForm* f = Model();
  if (!f) return;
  if (editor_ && editor_->isVisible() && !CommitEditor()) return;
  if (EditsCells(f->Kind) && !f->RegisterEdit()) return;
  col = std::clamp(col, 1, std::max(1, f->GridCols - 1));
  row = std::clamp(row, 1, std::max(1, f->GridRows - 1));
  f->Col = col;
  f->Row = row;
  if (extend) {
    f->Selection = TGridRect{std::min(anchorCol_, col), std::min(anchorRow_, row), std::max(anchorCol_, col),
                             std::max(anchorRow_, row)};
  } else {
    anchorCol_ = col;
    anchorRow_ = row;
    f->Selection = TGridRect{col, row, col, row};
  }
  ScrollTo(col, row);
  viewport()->update();
}

// ---- Keys and mouse ------------------------------------------------------------------

void TTableGrid::keyPressEvent(QKeyEvent* event) {
  TTableForm* f = Model();
  if (!f) return;
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  const int visibleRows = std::max(1, (viewport()->height() - HeaderHeight()) / (rowHeight_ + 1));
  if (event->matches(QKeySequence::Copy)) return window_->CopyTtoClip(false, false);
  if (event->matches(QKeySequence::Cut)) return window_->Cut();
  if (event->matches(QKeySequence::Paste)) return window_->Paste();
  if (ctrl && event->key() == Qt::Key_H) return window_->CopyTtoClip(true, false);
  if (event->matches(QKeySequence::Undo)) return window_->Undo();
  switch (event->key()) {
    case Qt::Key_Left: return MoveCurrent(f->Col - 1, f->Row, shift);
    case Qt::Key_Right: return MoveCurrent(f->Col + 1, f->Row, shift);
    case Qt::Key_Up: return MoveCurrent(f->Col, f->Row - 1, shift);
    case Qt::Key_Down: return MoveCurrent(f->Col, f->Row + 1, shift);
    case Qt::Key_PageUp: return MoveCurrent(f->Col, f->Row - visibleRows, shift);
    case Qt::Key_PageDown: return MoveCurrent(f->Col, f->Row + visibleRows, shift);
    case Qt::Key_Home:
      f->Navigating = 1;
      MoveCurrent(1, ctrl ? 1 : f->Row, shift);
      f->Navigating = 0;
      return;
    case Qt::Key_End:
      f->Navigating = 1;
      MoveCurrent(f->GridCols - 1, ctrl ? f->GridRows - 1 : f->Row, shift);
      f->Navigating = 0;
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter: return MoveCurrent(f->Col, f->Row + 1, false);
    case Qt::Key_Delete:
      if (f->Selection.Left != f->Selection.Right || f->Selection.Top != f->Selection.Bottom)
        return window_->Delete();
      return;
    case Qt::Key_F2: OpenEditor(); return;
    case Qt::Key_Shift:
      // While Shift is held the corner cell shows the selected rows as the
      // runs its Solve Table button solves.
      shiftHeld_ = true;
      if (f->Kind == tkParametric && f->Selection.Top >= 1) {
        f->ShownFirstRun = f->Selection.Top;
        f->ShownLastRun = std::min(f->Selection.Bottom, Tables.TableRows[1]);
      }
      viewport()->update();
      break;
    default: break;
  }
  const QString typed = event->text();
  if (!typed.isEmpty() && typed[0].isPrint() && !ctrl) {
    if (OpenEditor(&typed)) return;
  }
  QAbstractScrollArea::keyPressEvent(event);
}

void TTableGrid::keyReleaseEvent(QKeyEvent* event) {
  // Letting Shift go gives the corner cell the table's own run range back.
  if (event->key() == Qt::Key_Shift) {
    shiftHeld_ = false;
    if (TTableForm* f = Model()) {
      f->ShownFirstRun = f->FirstRun;
      f->ShownLastRun = f->LastRun;
    }
    viewport()->update();
  }
  QAbstractScrollArea::keyReleaseEvent(event);
}

void TTableGrid::focusOutEvent(QFocusEvent* event) {
  // A Shift let go elsewhere is not seen here.
  if (shiftHeld_) {
    shiftHeld_ = false;
    viewport()->update();
  }
  QAbstractScrollArea::focusOutEvent(event);
}

void TTableGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  int col = 0, row = 0;
  if (CellAt(event->position().toPoint(), col, row) && col >= 1 && row >= 1) OpenEditor();
}

void TTableGrid::mousePressEvent(QMouseEvent* event) {
  TTableForm* f = Model();
  if (!f || event->button() == Qt::MiddleButton || window_->JustActivated()) return;
  setFocus();
  const QPoint pos = event->position().toPoint();
  int col = 0, row = 0;
  if (!CellAt(pos, col, row)) return;
  mouseRow_ = row;
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  if (event->button() == Qt::RightButton) {
    if (row == 0 && col >= 1 && !Tabbed(f->Kind)) {
      window_->FormatCol = col;
      // A column inside the selected columns formats all of them.
      const bool inside = col >= f->Selection.Left && col <= f->Selection.Right;
      f->Selection = inside ? TGridRect{f->Selection.Left, 1, f->Selection.Right, f->GridRows - 1}
                            : TGridRect{col, 1, col, f->GridRows - 1};
      if (window_->OnFormatColumn) window_->OnFormatColumn(*window_, col);
      return;
    }
    return;  // the context menu follows
  }
  if (editor_ && editor_->isVisible() && !CommitEditor()) return;
  if (row == 0 && col == 0) {
    if (f->Kind == tkParametric && solveButton_.contains(pos)) window_->SolveShownRuns();
    if (f->Kind == tkArrays && sortButton_.contains(pos)) {
      SortArrayColumns();
      window_->Refresh();
    }
    if (f->Kind == tkLookup && pasteSpecial_.contains(pos) && !UI().ClipboardText().empty())
      LookupPasteSpecial(*window_);
    return;
  }
  if (row == 0 && col >= 1) {
    // A press on a column's right border sizes that column.
    const int border = ColumnBorderAt(pos);
    const QRect b = CellRect(border, 0);
    if (border >= 1 && !(Tabbed(f->Kind) && QRect(b.right() - 14, b.top(), 15, 12).contains(pos))) {
      sizingCol_ = border;
      sizingLeft_ = b.left();
      sizedCol_ = false;
      return;
    }
  }
  if (row == 0) {
    const QRect r = CellRect(col, 0);
    if (Tabbed(f->Kind) && QRect(r.right() - 14, r.top(), 15, 12).contains(pos)) {
      f->MakeUndo();
      if (!f->RegisterEdit()) return;
      f->ClearSelection();
      if (window_->OnAlterValues) window_->OnAlterValues(*window_, col);
      viewport()->update();
      return;
    }
    if (!f->RegisterEdit()) return;
    int from = col;
    if (shift && f->Selection.Top <= 1 && f->Selection.Bottom >= f->GridRows - 1)
      from = col < f->Selection.Left ? f->Selection.Right : f->Selection.Left;
    f->Selection = TGridRect{std::min(from, col), 1, std::max(from, col), f->GridRows - 1};
    f->Col = col;
    anchorCol_ = from;
    selectingCols_ = true;
    dragCol_ = col;
    viewport()->update();
    return;
  }
  if (col == 0) {
    if (!f->RegisterEdit()) return;
    int from = row;
    if (shift && f->Selection.Left <= 1 && f->Selection.Right >= f->GridCols - 1 &&
        (f->Selection.Bottom == row - 1 || f->Selection.Top == row + 1))
      from = f->Selection.Bottom == row - 1 ? f->Selection.Top : f->Selection.Bottom;
    f->Selection = TGridRect{1, std::min(from, row), f->GridCols - 1, std::max(from, row)};
    f->Row = row;
    anchorRow_ = from;
    selectingRows_ = true;
    viewport()->update();
    return;
  }
  MoveCurrent(col, row, shift);
  selecting_ = true;
}

void TTableGrid::mouseMoveEvent(QMouseEvent* event) {
  TTableForm* f = Model();
  if (!f) return;
  const QPoint pos = event->position().toPoint();
  if (sizingCol_ >= 1) {
    TTableColumn* c = f->theDataLink(sizingCol_);
    const int width = std::clamp(pos.x() - sizingLeft_, MinColumnWidth, MaxColumnWidth);
    if (c && width != ColumnWidth(sizingCol_)) {
      c->Width = width;
      sizedCol_ = true;
      UpdateScrollBars();
      viewport()->update();
    }
    return;
  }
  int col = 0, row = 0;
  const bool inside = CellAt(pos, col, row);
  if (ColumnBorderAt(pos) >= 1) viewport()->setCursor(Qt::SplitHCursor);
  else viewport()->setCursor(inside && col >= 1 && row >= 1 ? Qt::IBeamCursor : Qt::ArrowCursor);
  QString hint;
  if (inside && row == 0 && col >= 1 && Tabbed(f->Kind)) {
    const QRect r = CellRect(col, 0);
    if (QRect(r.right() - 14, r.top(), 15, 12).contains(pos)) hint = QStringLiteral("Alter Values");
  }
  if (inside && row == 0 && col == 0 && solveButton_.contains(pos)) hint = QStringLiteral("Solve Table");
  setToolTip(hint);
  if (!(event->buttons() & Qt::LeftButton) || !inside) return;
  if (selectingRows_ && row >= 1) {
    f->Selection = TGridRect{1, std::min(anchorRow_, row), f->GridCols - 1, std::max(anchorRow_, row)};
  } else if (selectingCols_ && col >= 1 && row >= 1) {
    f->Selection = TGridRect{std::min(anchorCol_, col), 1, std::max(anchorCol_, col), f->GridRows - 1};
    dragCol_ = -1;
  } else if (selecting_ && col >= 1 && row >= 1) {
    f->Selection = TGridRect{std::min(anchorCol_, col), std::min(anchorRow_, row), std::max(anchorCol_, col),
                             std::max(anchorRow_, row)};
  }
  viewport()->update();
}

void TTableGrid::mouseReleaseEvent(QMouseEvent* event) {
  TTableForm* f = Model();
  if (sizingCol_ >= 1) {
    const int sized = sizingCol_;
    sizingCol_ = 0;
    if (f && sizedCol_) {
      // The columns up to the sized one keep the widths they show.
      int n = 1;
      for (TTableColumn* c = f->Columns.get(); c && n <= sized; c = c->Next.get(), ++n)
        if (c->Width <= 0) c->Width = defaultColWidth_;
      window_->FitToGrid(0, 1);
    }
    sizedCol_ = false;
    viewport()->update();
    return;
  }
  int col = 0, row = 0;
  if (f && dragCol_ >= 1 && CellAt(event->position().toPoint(), col, row) && row == 0 && col >= 1 &&
      col != dragCol_) {
    // A header dropped on another header moves its column there.
    f->Reorder(dragCol_, col);
    f->Selection = TGridRect{col, 1, col, f->GridRows - 1};
    f->Col = col;
  }
  dragCol_ = -1;
  selecting_ = selectingRows_ = selectingCols_ = false;
  viewport()->update();
}

void TTableGrid::wheelEvent(QWheelEvent* event) {
  TTableForm* f = Model();
  int col = 0, row = 0;
  if (!f || !CellAt(event->position().toPoint(), col, row) || col != 0) {
    QAbstractScrollArea::wheelEvent(event);
    return;
  }
  // Over the row labels the wheel moves a whole-row selection, one row a
  // step; a step that follows the last one within 2 ms is a bounce of the
  // same turn and moves nothing.
  event->accept();
  const qint64 tick = static_cast<qint64>(event->timestamp());
  if (lastWheelTick_ >= 0 && tick >= lastWheelTick_ && tick - lastWheelTick_ < 2) return;
  lastWheelTick_ = tick;
  const bool down = event->angleDelta().y() < 0;
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  TGridRect& s = f->Selection;
  const int lastRow = f->GridRows - 1;
  if (down) {
    if (shift) s.Bottom = std::min(s.Bottom + 1, lastRow), f->Row = s.Bottom;
    else if (f->Row < lastRow) f->Row += 1, s = TGridRect{1, f->Row, f->GridCols - 1, f->Row};
  } else {
    if (shift) {
      if (f->Row == s.Top || f->Row < mouseRow_) s.Top = std::max(1, s.Top - 1), f->Row = s.Top;
      else s.Bottom = std::max(s.Top, s.Bottom - 1), f->Row = s.Bottom;
    } else if (f->Row >= 2) {
      f->Row -= 1;
      s = TGridRect{1, f->Row, f->GridCols - 1, f->Row};
    }
  }
  if (!shift) s.Left = 1, s.Right = f->GridCols - 1;
  ScrollTo(-1, f->Row);
  viewport()->update();
}

void TTableGrid::contextMenuEvent(QContextMenuEvent* event) {
  QPoint pos = event->pos();
  if (event->reason() == QContextMenuEvent::Keyboard) pos = QPoint(pos.x(), std::max(0, pos.y() - 20));
  int col = 0, row = 0;
  if (!CellAt(pos, col, row)) return;
  if (editor_ && editor_->isVisible()) return;  // the editor's own menu applies
  if (QMenu* menu = window_->PrepareContextMenu(col, row)) menu->exec(viewport()->mapToGlobal(pos));
}

// ---- Window -------------------------------------------------------------------------

TTableWindowHooks& TableWindowHooks() {
  static TTableWindowHooks hooks;
  return hooks;
}
static TStateRegistration tableWindowHooksEntry{
    StateHooks("TableWindowHooks", "tables/ui/TableWindow.h", slTablesUi, TableWindowHooks())};

TTableWindow::TTableWindow(int32_t kind, QMdiArea* area)
    : TGForm(area),
      OnAlterValues(TableWindowHooks().AlterValues),
      OnFormatColumn(TableWindowHooks().FormatColumn),
      OnTabInformation(TableWindowHooks().TabInformation),
      kind_(kind) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  if (Tabbed(kind) || kind == tkIntegral) {
    tabs_ = new TTableTabBar(kind, this);
    tabs_->setExpanding(false);
    tabs_->setFocusPolicy(Qt::NoFocus);
    tabs_->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(tabs_);
    // The integral table shows its run tabs only after a Solve Table.
    if (kind == tkIntegral) tabs_->hide();
    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
      if (!syncingTabs_) SelectTab(index);
    });
    connect(tabs_, &QTabBar::customContextMenuRequested, this, [this](const QPoint& pos) {
      const int tab = tabs_->tabAt(pos);
      if (tab < 0 || !Tabbed(kind_)) return;
      if (!SelectTab(tab)) return;
      if (OnTabInformation) OnTabInformation(*this, tab);
      Refresh();
    });
  }
  grid_ = new TTableGrid(this);
  layout->addWidget(grid_);
  BuildMenus();
  // Whatever makes another table of the model current, the window shows it.
  SetCurrentTableHook([](int32_t Kind) {
    if (TTableWindow* w = TableWindowOfKind(Kind)) w->FollowCurrentTable();
  });
  std::string caption;
  GetTableKindCaption(kind, caption);
  setWindowTitle(FromEngineText(caption));
  resize(620, 360);
  if (QMdiSubWindow* sub = SubWindow())
    connect(sub, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates before, Qt::WindowStates now) {
      if ((now & Qt::WindowActive) && !(before & Qt::WindowActive)) FormActivate();
    });
}

TTableWindow::~TTableWindow() = default;

void TTableWindow::FormActivate() {
  activatedAt_ = QDateTime::currentMSecsSinceEpoch();
  TTableForm* f = Model();
  if (!f) return;
  f->Copying = f->CopyEFormat = f->Navigating = 0;
  for (TTableColumn* c = f->Columns.get(); c; c = c->Next.get()) c->TextWidth = 25;
}

bool TTableWindow::JustActivated() const {
  return activatedAt_ >= 0 && QDateTime::currentMSecsSinceEpoch() - activatedAt_ < 100;
}

TTableForm* TTableWindow::Model() const {
  return kind_ >= 1 && kind_ <= 4 ? Tables.TableForms[kind_].get() : nullptr;
}

void TTableWindow::Refresh() {
  TTableForm* f = Model();
  if (!f) return;
  f->DefaultColWidth = grid_->DefaultColumnWidth();
  if (tabs_) {
    syncingTabs_ = true;
    // The integral table has a tab per run of the last Solve Table.
    const bool runs = kind_ == tkIntegral;
    const std::vector<std::string> captions = runs ? IntegralRunCaptions(*f) : f->TabCaptions();
    while (tabs_->count() > static_cast<int>(captions.size())) tabs_->removeTab(tabs_->count() - 1);
    for (size_t i = 0; i < captions.size(); ++i) {
      if (static_cast<int>(i) >= tabs_->count()) tabs_->addTab(QString());
      tabs_->setTabText(static_cast<int>(i), FromEngineText(captions[i]));
      if (runs) continue;
      const auto& rec = Tables.TableLists[kind_][i];
      tabs_->setTabToolTip(static_cast<int>(i), FromEngineText(rec ? rec->Description : std::string()));
    }
    tabs_->setCurrentIndex(runs ? f->TabIndex : f->TableNo - 1);
    if (runs) tabs_->setVisible(!captions.empty());
    syncingTabs_ = false;
  }
  f->ManageRowInfo();
  grid_->UpdateScrollBars();
  grid_->verticalScrollBar()->setValue(std::max(0, f->TopRow - 1));
  grid_->horizontalScrollBar()->setValue(std::max(0, f->LeftCol - 1));
  grid_->viewport()->update();
  FitToGrid();
}

void TTableWindow::FollowCurrentTable() {
  TTableForm* f = Model();
  if (!f) return;
  if (tabs_ && Tabbed(kind_) && f->TableNo >= 1 && f->TableNo <= tabs_->count() &&
      tabs_->currentIndex() != f->TableNo - 1) {
    const bool syncing = syncingTabs_;
    syncingTabs_ = true;
    tabs_->setCurrentIndex(f->TableNo - 1);
    syncingTabs_ = syncing;
  }
  grid_->viewport()->update();
  if (followQueued_) return;
  followQueued_ = true;
  QMetaObject::invokeMethod(this, [this] {
    followQueued_ = false;
    Refresh();
  }, Qt::QueuedConnection);
}

QSize TTableWindow::RequestedSize() const {
  TTableForm* f = Model();
  if (f && f->Width > 0 && f->Height > 0) return QSize(f->Width, f->Height);
  QMdiSubWindow* sub = SubWindow();
  QMdiArea* area = sub ? sub->mdiArea() : nullptr;
  if (area && area->viewport()->width() > 0 && area->viewport()->height() > 0)
    return QSize(std::max(area->viewport()->width() - sub->x(), 300),
                 std::max(area->viewport()->height() - sub->y(), 200));
  return QSize(640, 420);
}

QSize TTableWindow::FitSize(QSize requested) const {
  QMdiSubWindow* sub = SubWindow();
  TTableForm* f = Model();
  if (!sub || !f || IsFreeStanding()) return requested;
  // The sub-window's frame and caption, the tab strip and the grid's frame
  // surround the cells.
  const QRect inner = sub->contentsRect();
  const int chromeW = sub->width() - inner.width(), chromeH = sub->height() - inner.height();
  const int frame = 2 * grid_->frameWidth();
  const int tabH = tabs_ && !tabs_->isHidden() ? tabs_->sizeHint().height() : 0;
  const int bar = grid_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid_);
  const int cols = std::max(f->GridCols - 1, 0), rows = std::max(f->GridRows - 1, 0);
  const int contentW = grid_->ContentWidth(), contentH = grid_->ContentHeight();
  int height = requested.height();
  // The bottom stays inside the frame's client area.
  if (QMdiArea* area = sub->mdiArea(); area && area->viewport()->height() > 0)
    height = std::min(height, area->viewport()->height() - sub->y());
  // The columns shown are those the width holds; a vertical bar that rows
  // beyond the height need widens the window rather than taking a column
  // out of view (a sum row turned on, say, keeps every column in sight).
  // A horizontal bar takes its room from the rows.
  const int roomW = requested.width() - chromeW - frame;
  bool hbar = roomW < contentW;
  const int roomH = height - chromeH - tabH - frame - (hbar ? bar : 0);
  bool vbar = roomH < contentH;
  // Whole columns from the first (at least one), whole rows (at least one).
  int shownW = contentW;
  if (hbar) {
    shownW = grid_->LabelWidth() + 1;
    for (int c = 1; c <= cols; ++c) {
      const int w = grid_->ColumnWidth(c) + 1;
      if (c > 1 && shownW + w > roomW) break;
      shownW += w;
    }
    hbar = shownW < contentW;
  }
  int count = rows;
  if (vbar) count = std::clamp((roomH - grid_->HeaderHeight() - 1) / (grid_->RowHeight() + 1), 1, std::max(rows, 1));
  vbar = count < rows;
  return QSize(chromeW + frame + shownW + (vbar ? bar : 0),
               chromeH + tabH + frame + grid_->HeaderHeight() + 1 + count * (grid_->RowHeight() + 1) + (hbar ? bar : 0));
}

void TTableWindow::KeepDocumentSize() {
  keepDocumentSize_ = true;
  QMdiSubWindow* sub = SubWindow();
  TTableForm* f = Model();
  if (sub && f && !sub->isMaximized() && !sub->isMinimized()) {
    f->Width = sub->width();
    f->Height = sub->height();
  }
}

void TTableWindow::FitToGrid(int growWidth, int growHeight) {
  QMdiSubWindow* sub = SubWindow();
  if (!sub || fitting_ || sub->isMaximized() || sub->isMinimized() || IsFreeStanding()) return;
  // Fitted to whole columns and rows, a size the document gave would shrink
  // at every reading and be saved so.
  if (keepDocumentSize_ && growWidth == 0 && growHeight == 0) return;
  keepDocumentSize_ = false;
  const QSize fit = FitSize(sub->size() + QSize(growWidth, growHeight));
  if (fit != sub->size()) {
    fitting_ = true;
    sub->resize(fit);
    fitting_ = false;
  }
  // The table keeps the size it was shown at.
  if (TTableForm* f = Model()) {
    f->Width = sub->width();
    f->Height = sub->height();
  }
}

bool TTableWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize && watched == SubWindow() && !fitting_ && !fitQueued_ &&
      !Workspace.LoadingDocument) {
    // A size the user (or the frame) gave is fitted once the resize is over.
    fitQueued_ = true;
    QMetaObject::invokeMethod(this, [this] {
      fitQueued_ = false;
      keepDocumentSize_ = false;
      FitToGrid();
    }, Qt::QueuedConnection);
  }
  return TGForm::eventFilter(watched, event);
}

bool TTableWindow::SelectTab(int index) {
  TTableForm* f = Model();
  if (!f) return false;
  QString typed;
  if (grid_->Editor() && grid_->Editor()->isVisible()) {
    typed = grid_->Editor()->text();
    f->EditText = ToEngineText(typed);
  }
  f->TabIndex = index;
  f->TabControl1Change();
  const bool moved = f->TableNo - 1 == index;
  if (moved) {
    grid_->CloseEditor();
    // The window takes the size the new table was last shown at.
    QMdiSubWindow* sub = SubWindow();
    keepDocumentSize_ = false;
    if (sub && !sub->isMaximized() && !sub->isMinimized() && !IsFreeStanding()) {
      fitting_ = true;
      sub->resize(FitSize(RequestedSize()));
      fitting_ = false;
    }
  }
  Refresh();
  // The edit open as the tab changed went into its cell with the change.
  if (moved) TellUnkeptText(typed, "table texts");
  return moved;
}

void TTableWindow::AfterCommand(bool released) {
  if (released || !Model()) {
    released_ = true;
    Release();
    return;
  }
  Refresh();
}

void TTableWindow::CopyTtoClip(bool withHeaders, bool eFormat) {
  TTableForm* f = Model();
  if (!f || !grid_->CommitEditor()) return;
  if (QApplication::keyboardModifiers() & Qt::ShiftModifier) eFormat = true;
  f->CopyTtoClip(withHeaders, eFormat);
  Refresh();
}

void TTableWindow::Cut() {
  TTableForm* f = Model();
  if (!f || !grid_->CommitEditor()) return;
  f->Cut1Click();
  Refresh();
}

void TTableWindow::Paste() {
  TTableForm* f = Model();
  if (!f || !Tabbed(kind_)) return;
  grid_->CloseEditor();
  const bool pasted = f->Paste();
  Refresh();
  // Another program's text is Unicode; the table took it as Windows-1252.
  if (pasted && QGuiApplication::clipboard()) TellUnkeptText(QGuiApplication::clipboard()->text(), "table texts");
}

void TTableWindow::Delete() {
  TTableForm* f = Model();
  if (!f || !grid_->CommitEditor()) return;
  const bool released = f->Clear();
  if (!released) Model()->ClearSelection();
  AfterCommand(released);
}

void TTableWindow::Undo() {
  if (TTableForm* f = Model()) f->Undo();
  Refresh();
}

void TTableWindow::SelectAll() {
  if (TTableForm* f = Model()) f->SelectAll();
  Refresh();
}

void TTableWindow::ClearRows() {
  if (TTableForm* f = Model()) f->ClearRows1Click();
  Refresh();
}

void TTableWindow::DeleteRows() {
  TTableForm* f = Model();
  if (!f || !Tabbed(kind_)) return;
  TGridRect& s = f->Selection;
  s.Left = 1;
  s.Right = f->GridCols - 1;
  s.Top = std::max(s.Top, 1);
  s.Bottom = std::min(s.Bottom, Tables.TableRows[kind_]);
  if (s.Bottom < s.Top) return;
  if (s.Top == 1 && s.Bottom >= Tables.TableRows[kind_]) {
    if (DisplayMessage(MessageText(msgActionDeletesTable), 2, true) != mrOK) return;
    f->DisposeAll();
    return AfterCommand(true);
  }
  const bool released = f->Clear();
  AfterCommand(released);
}

void TTableWindow::InsertRowAbove1Click() { RunsDialogFromRowMenu(true); }

void TTableWindow::DeleteRows1Click() { RunsDialogFromRowMenu(false); }

void TTableWindow::RunsDialogFromRowMenu(bool insert) {
  TTableForm* f = Model();
  if (!f || !Tabbed(kind_) || !grid_->CommitEditor()) return;
  const TGridRect s = f->Selection;
  // The sum row is no row of the table.
  const int32_t rows = Tables.TableRows[kind_];
  const TRunsDialogPreset preset =
      RowMenuRunsPreset(insert, std::clamp(s.Top, 1, rows), std::clamp(s.Bottom, 1, rows), rows);
  {
    TInsertRunsDlg dlg(kind_, this);
    dlg.TableIDBox->setEnabled(false);
    dlg.InsertButton->setEnabled(insert);
    dlg.DeleteButton->setEnabled(!insert);
    dlg.InsertMode = preset.Insert;
    dlg.Position = preset.Position;
    dlg.AfterRowNo = preset.AfterRow;
    dlg.RowsToChange = preset.Count;
    dlg.Activate();
    dlg.exec();
  }
  // Deleting every row released the table.
  AfterCommand(false);
}

void TTableWindow::InsertColumn(bool right) {
  TTableForm* f = Model();
  if (!f) return;
  if (kind_ == tkParametric) {
    // Parametric columns are variables: they come through Insert/Delete Vars.
    const int after = right ? f->Selection.Right : std::max(f->Selection.Left - 1, 0);
    if (TableWindowHooks().InsertVariables) TableWindowHooks().InsertVariables(after);
    if (Model()) Refresh();
    return;
  }
  if (kind_ != tkLookup) return;
  const int col = right ? std::max(f->Selection.Right, FormatCol) : std::max(FormatCol, 1) - 1;
  f->MakeUndo();
  if (f->InsertLookupColumns(col, 1) != 1) f->Undo();
  Refresh();
}

void TTableWindow::DeleteColumns() {
  TTableForm* f = Model();
  if (!f || !Tabbed(kind_)) return;
  TGridRect& s = f->Selection;
  if (s.Left < 0 || s.Right < s.Left || s.Top > 1 || s.Bottom < f->GridRows - 1)
    s = TGridRect{FormatCol, 1, FormatCol, f->GridRows - 1};
  AfterCommand(f->Clear());
}

void TTableWindow::Sort1Click(int col) {
  TTableForm* f = Model();
  if (!f || !Tabbed(kind_) || !grid_->CommitEditor()) return;
  if (col <= 0) col = f->Selection.Left;
  TTableColumn* c = col >= 1 ? f->theDataLink(col) : nullptr;
  if (!c) return;
  TSortForm dlg(this);
  dlg.SortCaption = SortFormCaption(*f, c);
  dlg.SortKind = kind_;
  dlg.SortColumn = c;
  dlg.Activate();
  if (dlg.exec() == QDialog::Accepted) Refresh();
}

void TTableWindow::SetBorder() {
  if (TTableForm* f = Model()) f->SetBorder1Click();
  Refresh();
}

void TTableWindow::SetRowColor(int color) {
  if (TTableForm* f = Model()) f->SetRowColor(static_cast<int16_t>(color));
  Refresh();
}

void TTableWindow::ShowSum() {
  if (TTableForm* f = Model()) f->ShowSumClick();
  // The window fits itself to the grid with or without its sum row, also at
  // a size a document gave it: a vertical bar must not cover a column.
  keepDocumentSize_ = false;
  Refresh();
}

void TTableWindow::DuplicateTable() {
  if (TTableForm* f = Model()) f->DuplicateTable();
  Refresh();
}

void TTableWindow::DeleteCurrentTable() {
  TTableForm* f = Model();
  if (!f || !Tabbed(kind_)) return;
  if (Tables.TableLists[kind_].size() <= 1) {
    f->DisposeAll();
    return AfterCommand(true);
  }
  f->DeleteSingleTable(f->TableNo);
  f->TabIndex = 0;
  f->TabControl1Change();
  Refresh();
}

void TTableWindow::SolveShownRuns() {
  TTableForm* f = Model();
  if (!f || kind_ != tkParametric || Run.Calculating) return;
  Run.ErrorCode = 0;
  if (!grid_->CommitEditor()) return;
  const int32_t first = f->FirstRun, last = f->LastRun;
  int32_t from = first, to = last;
  if (QApplication::keyboardModifiers() & Qt::ShiftModifier && f->Selection.Top >= 1) {
    from = f->Selection.Top;
    to = std::min(f->Selection.Bottom, Tables.TableRows[1]);
  }
  Tables.FirstRun = f->FirstRun = from;
  Tables.LastRun = f->LastRun = to;
  Run.Calculating = true;
  DoSolveTable();
  Run.Calculating = false;
  if (TTableForm* m = Model()) {
    Tables.FirstRun = m->FirstRun = first;
    Tables.LastRun = m->LastRun = last;
  }
  Refresh();
}

// ---- Menus --------------------------------------------------------------------------

void TTableWindow::BuildMenus() {
  cellMenu_ = new QMenu(this);
  cellMenu_->addAction(QStringLiteral("Cut"), QKeySequence::Cut, this, [this] { Cut(); })->setObjectName("Cut1");
  cellMenu_->addAction(QStringLiteral("Copy"), QKeySequence::Copy, this, [this] { CopyTtoClip(false, false); })
      ->setObjectName("Copy1");
  cellMenu_->addAction(QStringLiteral("Copy (E-format)"), this, [this] { CopyTtoClip(false, true); })
      ->setObjectName("CopyValues1");
  cellMenu_->addAction(QStringLiteral("Copy with Headers"), QKeySequence(Qt::CTRL | Qt::Key_H), this,
                       [this] { CopyTtoClip(true, false); })
      ->setObjectName("CopywithHeaders1");
  cellMenu_->addAction(QStringLiteral("Paste"), QKeySequence::Paste, this, [this] { Paste(); })
      ->setObjectName("Paste1");
  cellMenu_->addSeparator();
  cellMenu_->addAction(QStringLiteral("Alter Values"), this, [this] {
    if (OnAlterValues) OnAlterValues(*this, FormatCol);
    Refresh();
  })->setObjectName("AlterValues1");
  cellMenu_->addSeparator();
  cellMenu_->addAction(QStringLiteral("Print Selection"), this, [this] { PrintSelection(); })
      ->setObjectName("PrintSelection1");

  rowMenu_ = new QMenu(this);
  rowMenu_->addAction(QStringLiteral("Add Border"), this, [this] { SetBorder(); })->setObjectName("SetBorder1");
  QMenu* colours = rowMenu_->addMenu(QStringLiteral("Background Color"));
  colours->setObjectName("BackgroundColor1");
  const char* names[] = {"White", "Aqua", "Gray", "Yellow", "", "", "", "Lime"};
  colours->addAction(QStringLiteral("None"), this, [this] { SetRowColor(-1); });
  for (int i = 0; i <= 7; ++i) {
    QPixmap swatch(14, 14);
    swatch.fill(TableBackColor(i));
    colours->addAction(QIcon(swatch), QString::fromLatin1(names[i]), this, [this, i] { SetRowColor(i); });
  }
  rowMenu_->addSeparator();
  rowMenu_->addAction(QStringLiteral("Insert Row(s)"), this, [this] { InsertRowAbove1Click(); })
      ->setObjectName("InsertRows1");
  rowMenu_->addAction(QStringLiteral("Delete Row(s)"), this, [this] { DeleteRows1Click(); })
      ->setObjectName("DeleteRows1");
  rowMenu_->addAction(QStringLiteral("Clear Row(s)"), this, [this] { ClearRows(); })->setObjectName("ClearRows1");
  rowMenu_->addAction(QStringLiteral("Show Sum"), this, [this] { ShowSum(); })->setObjectName("ShowSum");

  colMenu_ = new QMenu(this);
  colMenu_->addAction(QStringLiteral("Alter Values"), this, [this] {
    if (OnAlterValues) OnAlterValues(*this, FormatCol);
    Refresh();
  })->setObjectName("AlterValues2");
  colMenu_->addAction(QStringLiteral("Properties"), this, [this] {
    if (OnFormatColumn) OnFormatColumn(*this, FormatCol);
    Refresh();
  })->setObjectName("Properties2");
  colMenu_->addAction(QStringLiteral("Sort"), this, [this] { Sort1Click(); })->setObjectName("Sort1");
  colMenu_->addSeparator();
  colMenu_->addAction(QStringLiteral("Insert Column to the Left"), this, [this] { InsertColumn(false); })
      ->setObjectName("InsertColumntotheLeft1");
  colMenu_->addAction(QStringLiteral("Insert Column to the Right"), this, [this] { InsertColumn(true); })
      ->setObjectName("InsertColumn1");
  colMenu_->addAction(QStringLiteral("Delete column"), this, [this] { DeleteColumns(); })
      ->setObjectName("Deletecolumn1");
}

QMenu* TTableWindow::PrepareContextMenu(int col, int row) {
  TTableForm* f = Model();
  if (!f) return nullptr;
  FormatCol = col;
  TGridRect& s = f->Selection;
  auto item = [](QMenu* m, const char* name) { return m->findChild<QAction*>(name); };
  TTableColumn* c = f->theDataLink(col);
  const bool numeric = c && !c->IsString && !(kind_ == tkLookup && c->Format.Kind == fkString);
  if (row == 0 && col >= 1) {
    if (col < s.Left || col > s.Right) s.Left = s.Right = col;
    s.Top = 1;
    s.Bottom = f->GridRows - 1;
    grid_->viewport()->update();
    if (!Tabbed(kind_)) return nullptr;
    item(colMenu_, "AlterValues2")->setEnabled(s.Left == s.Right && numeric && OnAlterValues);
    item(colMenu_, "Properties2")->setEnabled(static_cast<bool>(OnFormatColumn));
    const bool insert = kind_ == tkLookup || (kind_ == tkParametric && TableWindowHooks().InsertVariables);
    item(colMenu_, "InsertColumntotheLeft1")->setEnabled(insert);
    item(colMenu_, "InsertColumn1")->setEnabled(insert);
    return colMenu_;
  }
  if (col >= 1 && row >= 1) {
    const bool several = s.Left != s.Right || s.Top != s.Bottom;
    if (!InSelectionRect(s, col, row)) {
      s = TGridRect{col, row, col, row};
      f->Col = col;
      f->Row = row;
    }
    item(cellMenu_, "Cut1")->setEnabled(Tabbed(kind_));
    item(cellMenu_, "Paste1")->setEnabled(Tabbed(kind_) && !UI().ClipboardText().empty());
    item(cellMenu_, "AlterValues1")
        ->setEnabled(s.Left == s.Right && s.Top >= 1 && Tabbed(kind_) && numeric && OnAlterValues);
    (void)several;
    grid_->viewport()->update();
    return cellMenu_;
  }
  // Row labels.
  if (row < s.Top || row > s.Bottom) {
    s = TGridRect{1, row, f->GridCols - 1, row};
    f->Row = row;
  }
  if (s.Bottom < 1) return nullptr;
  f->ManageRowInfo();
  const bool border = s.Bottom < static_cast<int>(f->RowInfo.size()) && f->RowInfo[s.Bottom].Border;
  item(rowMenu_, "SetBorder1")->setText(border ? QStringLiteral("Remove Border") : QStringLiteral("Add Border"));
  QAction* sum = item(rowMenu_, "ShowSum");
  sum->setEnabled(kind_ == tkParametric);
  sum->setText(Settings.Preferences.TableSumRow ? QStringLiteral("Hide Sum") : QStringLiteral("Show Sum"));
  const QString word = kind_ == tkParametric ? QStringLiteral("Runs") : QStringLiteral("Rows");
  for (auto [name, verb] : {std::pair{"InsertRows1", "Insert "}, std::pair{"DeleteRows1", "Delete "},
                            std::pair{"ClearRows1", "Clear "}}) {
    QAction* a = item(rowMenu_, name);
    a->setEnabled(Tabbed(kind_));
    if (Tabbed(kind_)) a->setText(QString::fromLatin1(verb) + word);
  }
  grid_->viewport()->update();
  return rowMenu_;
}

// ---- Printing -----------------------------------------------------------------------

void TTableWindow::Print(int tableNo, bool selectionOnly) {
  if (TTableForm* f = Model()) PrintTable(*f, selectionOnly, tableNo);
}

void TTableWindow::PrintSelection() {
  if (!Model()) return;
  QPrinter printer(QPrinter::HighResolution);
  if (ChoosePrinter) {
    if (!ChoosePrinter(printer)) return;
  } else {
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
  }
  PrintAlone(printer, [this] {
    NextJobLine();
    Print(0, true);
  });
}

// ---- Showing --------------------------------------------------------------------------

TTableWindow* TableWindowOfKind(int32_t Kind) {
  if (Kind < 1 || Kind > 4) return nullptr;
  return dynamic_cast<TTableWindow*>(WindowInSlot(SlotOfKind[Kind]));
}

TTableWindow* MakeTableWindow(int32_t Kind, bool* Created) {
  if (Created) *Created = false;
  if (Kind < 1 || Kind > 4 || !Tables.TableForms[Kind]) return nullptr;
  TTableWindow* w = TableWindowOfKind(Kind);
  if (!w) {
    w = new TTableWindow(Kind, FrameClientArea());
    RegisterWindow(w, SlotOfKind[Kind]);
    if (Created) *Created = true;
  }
  return w;
}

TTableWindow* ShowTableWindow(int32_t Kind, int32_t TableNo) {
  bool created = false;
  TTableWindow* w = MakeTableWindow(Kind, &created);
  if (!w) return nullptr;
  TTableForm* f = Tables.TableForms[Kind].get();
  if (TableNo >= 1 && TableNo != f->TableNo && Tabbed(Kind)) w->SelectTab(TableNo - 1);
  for (TTableColumn* c = f->Columns.get(); c; c = c->Next.get()) {
    c->TextWidth = 25;
    // The sums shown are those of the cells as they are now.
    if (Kind == tkParametric && f->SumRows > 0) f->FillSumAvg(c->ColNo);
  }
  if (QMdiSubWindow* sub = w->SubWindow(); created && sub) sub->resize(w->RequestedSize());
  w->Refresh();
  w->BringToFront();
  // The keys go to the grid: also after a dialog closes, when the frame gives
  // them back to the window that had them before, which would then come to
  // the front again.
  w->Grid()->setFocus(Qt::OtherFocusReason);
  return w;
}

void ShowWindowAfterTableRuns(TGForm* ActiveAtStart) {
  const int32_t n = Run.ShowWindowAfterSolve;
  TGForm* w = nullptr;
  if (n == -1) {
    w = ActiveAtStart;
  } else if (n >= 1 && n <= WindowTableSize) {
    // A table window is made over its model when first shown.
    if (const int32_t kind = GetTableKindOfTag(n); kind > 0) {
      if (Tables.TableForms[kind]) ShowTableWindow(kind);
      return;
    }
    w = dynamic_cast<TGForm*>(WindowInSlot(n - 1));
  }
  if (!w) return;
  w->BringToFront();
  // The keys go there too: the window that had them before the dialog would
  // otherwise take them back and come to the front again.
  if (QWidget* keys = w->focusWidget()) keys->setFocus(Qt::OtherFocusReason);
  else w->setFocus(Qt::OtherFocusReason);
}

void RepaintTableGrid(int32_t Kind) {
  if (TTableWindow* w = TableWindowOfKind(Kind)) w->Grid()->viewport()->update();
}

void RefreshTableWindow(int32_t Kind) {
  if (TTableWindow* w = TableWindowOfKind(Kind)) {
    if (!Tables.TableForms[Kind]) w->Release();
    else w->Refresh();
  }
}

}  // namespace kov
