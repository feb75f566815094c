#include "views/ui/InsertArrayDlg.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <new>

#include "core/EquationEditor.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/ProgramState.h"
#include "core/Records.h"
#include "core/WindowTable.h"
#include "core/WorkspaceState.h"
#include "core/ui/DialogForm.h"
#include "core/Settings.h"
#include "core/UserInterface.h"
#include "platform/TextCodec.h"
#include "views/ui/EquationForm.h"
#include "core/StateRegistry.h"
#include "core/ui/UnkeptText.h"

namespace kov {

// The cell editors the grid opens: the dialog sees their keys first, and
// can close the open one when cell editing is switched off.
class TArrayCellDelegate : public QStyledItemDelegate {
 public:
  TArrayCellDelegate(TInsertArrayDlg* dialog, QObject* filter)
      : QStyledItemDelegate(dialog), filter_(filter) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (editor) editor->installEventFilter(filter_);
    open_ = editor;
    return editor;
  }
  void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
    if (open_ == editor) open_ = nullptr;
    QStyledItemDelegate::destroyEditor(editor, index);
  }
  // Keeps what was typed and closes the open editor.
  void CloseEditor() {
    QWidget* editor = open_;
    if (!editor) return;
    open_ = nullptr;
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
  }
  bool Editing() const { return open_ != nullptr; }

 private:
  QObject* filter_;
  mutable QPointer<QWidget> open_;
};

namespace {

// A count box whose arrows ask the dialog instead of stepping the number:
// the arrows and typing have different limits.
class TCountBox : public QSpinBox {
 public:
  explicit TCountBox(QWidget* parent) : QSpinBox(parent) {
    setRange(1, MaxArrayRows);
    setKeyboardTracking(false);  // a typed count counts once it is complete
  }
  std::function<void(bool)> Spin;
  void stepBy(int steps) override {
    for (int i = 0; i < std::abs(steps); ++i)
      if (Spin) Spin(steps > 0);
  }

 protected:
  StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }
};

// Hands the events of the grid, its cell editors and the name box to the
// dialog before they reach their widget.
class TArrayEventFilter : public QObject {
 public:
  TArrayEventFilter(QObject* parent, std::function<bool(QObject*, QEvent*)> handler)
      : QObject(parent), handler_(std::move(handler)) {}
  bool eventFilter(QObject* watched, QEvent* e) override { return handler_(watched, e); }

 private:
  std::function<bool(QObject*, QEvent*)> handler_;
};

// The hourglass while a long operation runs.
struct TWaitCursor {
  TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};

constexpr int kRowHeight = 20;

}  // namespace

std::string TInsertArrayDlg::LastArrayName;
QRect TInsertArrayDlg::InsertArrayBounds;
static TStatePartRegistration tInsertArrayDlgLastArrayNamePart{
    StateStartValues("DialogChoices", "", TStateKind::Singleton, slViewsUi, 0, TInsertArrayDlg::LastArrayName,
                     TInsertArrayDlg::InsertArrayBounds)};

std::vector<TArrayElementInfo> TInsertArrayDlg::ProblemArrayElements() {
  std::vector<TArrayElementInfo> out;
  const TProblemRec* p = Workspace.CurrentProblem ? Workspace.CurrentProblem : Workspace.MainProblem;
  if (!p) return out;
  const int count = std::min<int>(p->Model.DisplayCount, static_cast<int>(p->Model.DisplayList.size()) - 1);
  for (int i = 1; i <= count; ++i) {
    const TVariableRec* v = p->Var(p->Model.DisplayList[i]);
    if (!v || v->Name.find('[') == std::string::npos) continue;
    TArrayElementInfo e;
    e.Name = v->Name;
    // Only elements a statement set to a constant show their values.
    e.SetToConstant = v->FirstUse == -1;
    if (e.SetToConstant) e.ValueText = FormatNumber(v->Value, v->Format);
    out.push_back(e);
  }
  return out;
}

TInsertArrayDlg::TInsertArrayDlg(TEquationEditor& editor, QWidget* parent)
    : TInsertArrayDlg(editor, ProblemArrayElements(), parent) {}

TInsertArrayDlg::TInsertArrayDlg(TEquationEditor& editor, std::vector<TArrayElementInfo> elements,
                                 QWidget* parent)
    : TDlgForm(parent), editor_(editor), elements_(std::move(elements)) {
  setObjectName(QStringLiteral("InsertArrayDlg"));
  setWindowTitle(QStringLiteral("setup"));
  setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, false);
  setSizeGripEnabled(true);
  HelpContext = 220;
  filter_ = new TArrayEventFilter(this, [this](QObject* o, QEvent* e) { return FilterEvent(o, e); });
  QObject* filter = filter_;
  ArrayName = new QComboBox(this);
  ArrayName->setEditable(true);
  ArrayName->setObjectName(QStringLiteral("ArrayNameList"));
  ArrayName->setEditText(QStringLiteral("A"));
  ArrayName->installEventFilter(filter);
  auto* rows = new TCountBox(this);
  rows->Spin = [this](bool up) { SpinRows(up); };
  Rows = rows;
  Rows->setObjectName(QStringLiteral("RowEdit"));
  Rows->setValue(2);
  auto* columns = new TCountBox(this);
  columns->Spin = [this](bool up) { SpinColumns(up); };
  Columns = columns;
  Columns->setObjectName(QStringLiteral("ColEdit"));
  Columns->setValue(2);
  Grid = new QTableWidget(10, 1, this);
  Grid->setObjectName(QStringLiteral("Grid"));
  Grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
  Grid->setTabKeyNavigation(true);
  delegate_ = new TArrayCellDelegate(this, filter);
  Grid->setItemDelegate(delegate_);
  // Every row is 20 pixels high and every column as wide as the heading
  // column; the user sizes the grid with the counts, not the headers.
  Grid->verticalHeader()->setMinimumSectionSize(1);
  Grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
  Grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  Grid->horizontalHeader()->setMinimumSectionSize(1);
  Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  Grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  Grid->installEventFilter(filter);
  Grid->viewport()->installEventFilter(filter);
  ApplyColumnWidth();
  CopyButton = new QPushButton(QStringLiteral("Copy"), this);
  CopyButton->setObjectName(QStringLiteral("CopyButton"));
  CopyButton->setFocusPolicy(Qt::NoFocus);
  PasteButton = new QPushButton(QStringLiteral("Paste"), this);
  PasteButton->setObjectName(QStringLiteral("PasteButton"));
  PasteButton->setFocusPolicy(Qt::NoFocus);
  top_ = new QHBoxLayout;
  top_->addWidget(new QLabel(QStringLiteral("Array"), this));
  top_->addWidget(ArrayName, 1);
  top_->addWidget(new QLabel(QStringLiteral("Rows"), this));
  top_->addWidget(Rows);
  top_->addWidget(new QLabel(QStringLiteral("Columns"), this));
  top_->addWidget(Columns);
  top_->addWidget(CopyButton);
  top_->addWidget(PasteButton);
  OKButton = new QPushButton(QStringLiteral("OK"), this);
  OKButton->setObjectName(QStringLiteral("OKBtn"));
  CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  CancelButton->setObjectName(QStringLiteral("Cancel"));
  // OK at the left, Cancel as far from the right edge as OK from the left.
  bottom_ = new QHBoxLayout;
  bottom_->addWidget(OKButton);
  bottom_->addStretch();
  bottom_->addWidget(CancelButton);
  layout_ = new QVBoxLayout(this);
  layout_->addLayout(top_);
  layout_->addWidget(Grid, 1);
  layout_->addLayout(bottom_);
  // The dialog's size follows the grid's rules, not the controls' wishes.
  layout_->setSizeConstraint(QLayout::SetNoConstraint);
  connect(Rows, &QSpinBox::valueChanged, this, [this](int n) {
    if (reading_) return;
    SetGridSize(TypedArrayCount(n), Grid->columnCount());
  });
  connect(Columns, &QSpinBox::valueChanged, this, [this](int n) {
    if (reading_) return;
    SetGridSize(Grid->rowCount(), TypedArrayCount(n));
  });
  connect(ArrayName, &QComboBox::currentTextChanged, this, [this] { UpdateArrayGridHeadings(); });
  // Choosing an array reads its elements.
  connect(ArrayName, &QComboBox::activated, this, [this](int index) {
    if (index > 0) ReadArrayIntoGrid();
  });
  connect(CopyButton, &QPushButton::clicked, this, [this] { CopyArrayCells(); });
  connect(PasteButton, &QPushButton::clicked, this, [this] { PasteArrayCells(); });
  connect(Grid, &QTableWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
  connect(OKButton, &QPushButton::clicked, this, [this] {
    if (OKBtnClick()) accept();
  });
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  FormActivate();
  TellUnkeptCharactersInBoxes(this, "the equations");
}

TInsertArrayDlg::~TInsertArrayDlg() {
  // The widgets going away must not reach a dialog that is gone.
  delete filter_;
}

void TInsertArrayDlg::FormActivate() {
  // The arrays of the problem, sorted, after the entry for a new name.
  std::vector<std::string> names;
  for (const TArrayElementInfo& e : elements_) names.push_back(e.Name);
  QStringList entries;
  for (const std::string& n : ArrayNamesOf(names)) entries << FromEngineText(n);
  entries.sort();
  ArrayName->clear();
  ArrayName->addItem(QString::fromLatin1(EnterNameEntry));
  ArrayName->addItems(entries);
  Grid->setColumnCount(1);
  Grid->setRowCount(10);
  if (entries.isEmpty()) {
    ArrayName->setCurrentIndex(0);
  } else {
    const int last = LastArrayName.empty() ? -1 : ArrayName->findText(FromEngineText(LastArrayName));
    ArrayName->setCurrentIndex(last > 0 ? last : 1);
    ReadArrayIntoGrid();
  }
  ShowCounts();
  UpdateArrayGridHeadings();
  if (InsertArrayBounds.isValid()) {
    setGeometry(InsertArrayBounds);
  } else {
    const TArrayDialogSize whole = ArrayGridWholeSize(Grid->rowCount(), Grid->columnCount(), Look());
    resize(whole.Width, whole.Height);
  }
  FitToGrid();
  UpdateButtons();
  CopyButton->setEnabled(false);
  ArrayName->setFocus();
}

void TInsertArrayDlg::UpdateButtons() {
  const QList<QTableWidgetSelectionRange> ranges = Grid->selectedRanges();
  const bool several = !ranges.isEmpty() && (ranges.first().rowCount() > 1 || ranges.first().columnCount() > 1);
  CopyButton->setEnabled(several);
  PasteButton->setEnabled(!UI().ClipboardText().empty());
}

void TInsertArrayDlg::ShowCounts() {
  reading_ = true;
  Rows->setValue(Grid->rowCount());
  Columns->setValue(Grid->columnCount());
  reading_ = false;
}

void TInsertArrayDlg::SetGridSize(int rows, int columns) {
  delegate_->CloseEditor();
  Grid->setRowCount(rows);
  Grid->setColumnCount(columns);
  ShowCounts();
  UpdateArrayGridHeadings();
}

QPoint TInsertArrayDlg::GrowthLimit() const {
  // The main window's client area; without one, the screen's free area.
  if (const QWidget* parent = parentWidget()) {
    const QWidget* main = parent->window();
    return main->mapToGlobal(QPoint(main->width(), main->height()));
  }
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  const QRect area = s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
  return area.bottomRight() + QPoint(1, 1);
}

void TInsertArrayDlg::SpinRows(bool up) {
  const int before = Grid->rowCount();
  const int rows = SpunArrayCount(before, up, MaxArrayRows);
  if (rows == before) return;
  SetGridSize(rows, Grid->columnCount());
  if (!up) return;
  // The dialog lengthens by the new row while the grid's bottom stays
  // inside the main window.
  const int step = Look().RowHeight + Look().Line;
  const int bottom = Grid->mapToGlobal(QPoint(0, Grid->height())).y();
  if (bottom + step <= GrowthLimit().y()) {
    resize(width(), height() + step);
    FitToGrid();
  }
}

void TInsertArrayDlg::SpinColumns(bool up) {
  const int before = Grid->columnCount();
  const int columns = SpunArrayCount(before, up, MaxArrayColumns);
  if (columns == before) return;
  SetGridSize(Grid->rowCount(), columns);
  if (!up) return;
  const int step = Look().ColumnWidth + Look().Line;
  const int right = Grid->mapToGlobal(QPoint(Grid->width(), 0)).x();
  if (right + step <= GrowthLimit().x()) {
    resize(width() + step, height());
    FitToGrid();
  }
}

void TInsertArrayDlg::ReadArrayIntoGrid() {
  const std::string name = ToEngineText(ArrayName->currentText());
  delegate_->CloseEditor();
  const TArrayCells read = ReadArrayCells(name, elements_, Grid->rowCount(), Grid->columnCount());
  reading_ = true;
  // An array that was found shows its own values only; without one, what
  // the user typed stays.
  if (read.Found) Grid->clearContents();
  if (read.Found || !read.Beyond.empty()) {
    beyond_ = read.Beyond;
    beyondName_ = ToEngineText(ArrayName->currentText().trimmed()).substr(0, 30);
  }
  Grid->setRowCount(read.Rows);
  Grid->setColumnCount(read.Columns);
  for (int r = 0; r < read.Rows; ++r)
    for (int c = 0; c < read.Columns; ++c)
      if (!read.Cells[r][c].empty()) Grid->setItem(r, c, new QTableWidgetItem(FromEngineText(read.Cells[r][c])));
  reading_ = false;
  ShowCounts();
  UpdateArrayGridHeadings();
}

TArrayGridLook TInsertArrayDlg::Look() const {
  TArrayGridLook look;
  look.ColumnWidth = Grid->horizontalHeader()->defaultSectionSize();
  look.RowHeight = Grid->verticalHeader()->defaultSectionSize();
  // The headers take what the table view gives them: their hint within their bounds.
  const QHeaderView* rowHeads = Grid->verticalHeader();
  const QHeaderView* colHeads = Grid->horizontalHeader();
  look.HeadingWidth = std::clamp(rowHeads->sizeHint().width(), rowHeads->minimumWidth(),
                                 std::max(rowHeads->minimumWidth(), rowHeads->maximumWidth()));
  look.HeadingHeight = std::clamp(colHeads->sizeHint().height(), colHeads->minimumHeight(),
                                  std::max(colHeads->minimumHeight(), colHeads->maximumHeight()));
  look.Line = 0;  // a table view draws its grid lines inside the cells
  look.Frame = 2 * Grid->frameWidth();
  look.ScrollBar = Grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, Grid);
  const QMargins m = layout_->contentsMargins();
  const int spacing = std::max(layout_->spacing(), 0);
  look.Margins = m.left() + m.right();
  look.Panels = m.top() + m.bottom() + top_->sizeHint().height() + bottom_->sizeHint().height() +
                2 * spacing;
  look.PanelsWidth = std::max(top_->minimumSize().width(), bottom_->minimumSize().width()) + look.Margins;
  return look;
}

void TInsertArrayDlg::FitToGrid() {
  const TArrayGridLook look = Look();
  const TArrayDialogSize least = ArrayDialogClientSize({0, 0}, 1, 1, look);
  setMinimumSize(least.Width, least.Height);
  const TArrayDialogSize fit =
      ArrayDialogClientSize({width(), height()}, Grid->rowCount(), Grid->columnCount(), look);
  if (fit.Width != width() || fit.Height != height()) resize(fit.Width, fit.Height);
}

void TInsertArrayDlg::ApplyColumnWidth() {
  // Columns, the heading column too, are an inch wide on this screen.
  const int inch = std::max(logicalDpiX(), 1);
  Grid->horizontalHeader()->setDefaultSectionSize(inch);
  Grid->verticalHeader()->setFixedWidth(inch);
}

void TInsertArrayDlg::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  if (resizing_) return;
  resizing_ = true;
  ApplyColumnWidth();
  FitToGrid();
  resizing_ = false;
}

void TInsertArrayDlg::UpdateArrayGridHeadings() {
  const std::string entry = ToEngineText(ArrayName->currentText());
  const QFontMetrics fm = Grid->horizontalHeader()->fontMetrics();
  const int columnWidth = Grid->horizontalHeader()->defaultSectionSize();
  QStringList rows, cols;
  for (int r = 0; r < Grid->rowCount(); ++r) rows << FromEngineText(ArrayRowHeading(r + 1));
  for (int c = 0; c < Grid->columnCount(); ++c) {
    const QString text = FromEngineText(ArrayColumnHeading(entry, c + 1, Grid->columnCount(), Settings.ListSeparator));
    const int blanks =
        ArrayHeadingBlanks(columnWidth, fm.horizontalAdvance(text), fm.horizontalAdvance(QLatin1Char(' ')));
    cols << QString(blanks, QLatin1Char(' ')) + text;
  }
  Grid->setVerticalHeaderLabels(rows);
  Grid->setHorizontalHeaderLabels(cols);
  FitToGrid();
}

TCellGrid TInsertArrayDlg::Cells() const {
  TCellGrid cells(Grid->rowCount(), std::vector<std::string>(Grid->columnCount()));
  for (int r = 0; r < Grid->rowCount(); ++r)
    for (int c = 0; c < Grid->columnCount(); ++c)
      if (const QTableWidgetItem* it = Grid->item(r, c)) cells[r][c] = ToEngineText(it->text());
  return cells;
}

bool TInsertArrayDlg::OKBtnClick() {
  delegate_->CloseEditor();
  const std::string name = ToEngineText(ArrayName->currentText().trimmed()).substr(0, 30);
  LastArrayName = name;
  InsertArrayBounds = geometry();
  if (const int message = ArrayNameMessage(name)) {
    DisplayMessage(MessageText(message), 1, true);
    return false;
  }
  const char separator = Settings.DecimalSeparator == ',' ? ':' : ';';
  // Statements go on one line while it fits the equations editor.
  int width = 560;
  if (auto* form = dynamic_cast<TEquationForm*>(&editor_)) width = form->MainMemo()->viewport()->width();
  else if (auto* equations = dynamic_cast<QWidget*>(WindowInSlot(wsEquations))) width = equations->width();
  const int maxLineChars = ArrayLineChars(width, Program.ScreenCharWidth);
  // Elements the grid could not show stay in the array's block.
  auto upper = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  };
  const bool same = upper(beyondName_) == upper(name);
  // The text is written in the user's separators: under a decimal comma
  // the two subscripts are separated by the list separator ";".
  const auto block = ArrayBlockLines(name, Cells(), separator, maxLineChars,
                                     same ? beyond_ : std::vector<std::string>{}, Settings.ListSeparator);
  std::vector<std::string> lines;
  for (int i = 0; i < editor_.LineCount(); ++i) lines.push_back(editor_.GetLine(i));
  // A last empty line is the text's final line break, not a line of its own.
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  std::string text, before;
  for (const std::string& l : PlaceArrayBlock(lines, name, block)) text += l + "\n";
  for (const std::string& l : lines) before += l + "\n";
  if (text == before) return true;
  // In the equations window the block goes in as an edit of its own, which
  // one Undo takes back; the rest of the text keeps its look.
  if (auto* form = dynamic_cast<TEquationForm*>(&editor_)) form->ReplaceTextAsEdit(text);
  else editor_.SetText(text);
  // Written as a whole, the text is not a typed change: the document is
  // marked changed here, so that the block is offered for saving.
  Workspace.DocumentSaved = false;
  return true;
}

void TInsertArrayDlg::CopyArrayCells() {
  const QList<QTableWidgetSelectionRange> ranges = Grid->selectedRanges();
  if (ranges.isEmpty()) return;
  delegate_->CloseEditor();
  const QTableWidgetSelectionRange& r = ranges.first();
  try {
    UI().SetClipboardText(kov::CopyArrayCells(Cells(), r.topRow(), r.leftColumn(), r.bottomRow(),
                                              r.rightColumn()));
  } catch (const std::bad_alloc&) {
    DisplayMessage(MessageText(msgCopyNoMemory), 0, true);
    return;
  }
  // The selection shrinks to its top-left cell, ready for typing.
  const int top = r.topRow(), left = r.leftColumn();
  Grid->clearSelection();
  Grid->setCurrentCell(top, left);
  SetCellEditing(true);
  UpdateButtons();
}

void TInsertArrayDlg::PasteArrayCells() {
  std::string text;
  try {
    text = UI().ClipboardText();
  } catch (const std::bad_alloc&) {
    DisplayMessage(MessageText(msgPasteMemoryError), 0, true);
    return;
  }
  if (text.empty()) return;
  // Another program's text is Unicode; the cells take it as Windows-1252.
  if (QGuiApplication::clipboard()) TellUnkeptText(QGuiApplication::clipboard()->text(), "the equations");
  // No cell is being edited while the cells change under it.
  SetCellEditing(false);
  delegate_->CloseEditor();
  {
    TWaitCursor wait;
    const TCellGrid before = Cells();
    TCellGrid cells = before;
    const int row = std::max(Grid->currentRow(), 0), col = std::max(Grid->currentColumn(), 0);
    if (!kov::PasteArrayCells(cells, row, col, text)) ThrottledBeep();
    for (int r = 0; r < Grid->rowCount(); ++r)
      for (int c = 0; c < Grid->columnCount(); ++c)
        if (cells[r][c] != before[r][c]) Grid->setItem(r, c, new QTableWidgetItem(FromEngineText(cells[r][c])));
  }
  SetCellEditing(true);
  UpdateButtons();
}

void TInsertArrayDlg::SetCellEditing(bool on) {
  cellEditing_ = on;
  Grid->setEditTriggers(on ? QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                                 QAbstractItemView::EditKeyPressed
                           : QAbstractItemView::NoEditTriggers);
}

void TInsertArrayDlg::MoveDown() {
  delegate_->CloseEditor();
  if (Grid->currentRow() + 1 < Grid->rowCount())
    Grid->setCurrentCell(Grid->currentRow() + 1, std::max(0, Grid->currentColumn()));
}

bool TInsertArrayDlg::FilterEvent(QObject* watched, QEvent* e) {
  if (watched == ArrayName) {
    // Leaving the name box with a name typed over the new-name entry reads
    // that name's elements (or only renames the headings).
    if (e->type() == QEvent::FocusOut && isVisible()) {
      const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
      if (why != Qt::PopupFocusReason && why != Qt::ActiveWindowFocusReason &&
          ArrayName->findText(ArrayName->currentText()) <= 0)
        ReadArrayIntoGrid();
    }
    return false;
  }
  if (watched == Grid->viewport()) {
    // Shift with a click extends the selection instead of editing.
    if (e->type() == QEvent::MouseButtonPress &&
        (static_cast<QMouseEvent*>(e)->modifiers() & Qt::ShiftModifier)) {
      SetCellEditing(false);
      delegate_->CloseEditor();
    }
    return false;
  }
  if (e->type() != QEvent::KeyPress) return false;
  // The grid and its cell editors: the dialog's keys come first.
  auto* key = static_cast<QKeyEvent*>(e);
  if (key->matches(QKeySequence::Copy)) {
    CopyArrayCells();
    return true;
  }
  if (key->matches(QKeySequence::Paste)) {
    PasteArrayCells();
    return true;
  }
  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
    MoveDown();
    return true;
  }
  if (key->key() == Qt::Key_Shift) {
    SetCellEditing(false);
    UpdateButtons();
    return false;
  }
  // After Shift, a key that moves through the grid leaves the open cell and
  // extends the selection; any other key (a capital letter too) goes on
  // editing the cell.
  const bool moves = key->key() == Qt::Key_Up || key->key() == Qt::Key_Down ||
                     key->key() == Qt::Key_Left || key->key() == Qt::Key_Right ||
                     key->key() == Qt::Key_Home || key->key() == Qt::Key_End ||
                     key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown;
  if (!cellEditing_ && moves && watched != Grid && delegate_->Editing()) {
    delegate_->CloseEditor();
    QKeyEvent again(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
    QApplication::sendEvent(Grid, &again);
    return true;
  }
  SetCellEditing(true);
  UpdateButtons();
  return false;
}

void TInsertArrayDlg::keyPressEvent(QKeyEvent* e) {
  if (e->matches(QKeySequence::Copy)) return CopyArrayCells();
  if (e->matches(QKeySequence::Paste)) return PasteArrayCells();
  // Enter moves one cell down (the dialog closes only with OK).
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return MoveDown();
  // The Cancel button has a help topic of its own.
  if (e->key() == Qt::Key_F1 && e->modifiers() == Qt::NoModifier && focusWidget() == CancelButton) {
    ApplicationHelpContext(721);
    return;
  }
  TDlgForm::keyPressEvent(e);
}

}  // namespace kov
