/*
 * Lets the user edit the guesses, bounds, display formats, units, keys and comments of the
 * variables, one block at a time, in a modal dialog. The model holds the entries and says which
 * cells can be edited; the grid is a picture of it that Refresh builds anew after a change. Typed
 * text goes from the cell editor through the delegate into the grid item, and from there by a
 * queued call into the model, so a commit must first close the editor and deliver that call. OK,
 * Apply and Print commit the model, while reject restores it.
 */
#include "views/ui/VarInfoDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QMimeData>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QSizeGrip>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWhatsThis>

#include <filesystem>

#include "app/CommandState.h"
#include "app/PrintJob.h"
#include "core/QuotedParam.h"
#include "core/ui/QuietFileDialogs.h"
#include "core/ui/TestSeams.h"
#include "core/ui/UnkeptText.h"
#include "core/ui/WindowPrint.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/RunState.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"
#include "core/ui/DialogForm.h"
#include "platform/TextCodec.h"
#include "units/ui/UnitDesignationsDialog.h"
#include "compiler/VarInfoFile.h"
#include "views/ui/ViewsTestSeams.h"

namespace kov {

namespace {

// The width of every block but the main program, and the least width.
constexpr int NarrowWidth = 640;

// The columns that carry a fill handle. The delegate's paint, FillHandleRect and FillTo ask here,
// so a column added to the list has its handle drawn, found by the mouse and filled together.
bool IsFillColumn(int col) { return col == vcGuess || col == vcLower || col == vcUpper || col == vcUnits; }

// The column that Tab (forwards) or Shift+Tab (backwards) reaches from Col
// when it passes over the display columns; -1 when the key moves as usual.
int TabTarget(const QKeyEvent* key, int col, bool main) {
  // Shift+Tab arrives from Qt as Key_Backtab as a rule; a Tab that carries the Shift modifier
  // counts as backwards as well.
  const bool back = key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier));
  if (!back && key->key() == Qt::Key_Tab) {
    if (col == vcUpper) return vcUnits;
    // This step also passes over the Key column, which works by clicks. The other blocks have no
    // Comment column, so there the key moves as usual.
    if (col == vcUnits && main) return vcComment;
  }
  if (back) {
    if (col == vcUnits) return vcUpper;
    if (col == vcComment && main) return vcUnits;
  }
  return -1;
}

// Draws the current cell of a fill column as an edit field with the fill
// handle in its corner, and the frame of a fill-handle drag; the cell editor
// starts with the model's edit text.
class TVarInfoDelegate : public QStyledItemDelegate {
 public:
  // The drag flag and the target row are references to the dialog's own fields. The delegate
  // therefore sees a drag without being told, but a change becomes visible only when the viewport
  // is repainted.
  TVarInfoDelegate(QTableWidget* grid, TVarInfoModel& model, const bool& dragging, const int& target)
      : QStyledItemDelegate(grid), grid_(grid), model_(model), dragging_(dragging), target_(target) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QModelIndex current = grid_->currentIndex();
    const bool isCurrent = current.isValid() && index == current && IsFillColumn(index.column()) &&
                           model_.CellSelectable(index.row(), index.column());
    if (!isCurrent) {
      QStyledItemDelegate::paint(painter, option, index);
    } else {
      QStyleOptionViewItem plain = option;
      // The style draws from this copy of the option, filled with the item's text, font and
      // colours. The selected state is then taken out, so that the current cell looks like an open
      // field and not like a highlighted one.
      initStyleOption(&plain, index);
      plain.state &= ~QStyle::State_Selected;
      // A time is edited as hours with decimals: the current cell shows it so.
      TDisplayFormat format{};
      int highlight = 0;
      // A cell that shows a value, or a bold guess, keeps its displayed text; the change to edit
      // text is for a plain guess with a time format.
      if (index.column() == vcGuess && model_.RowFormat(index.row(), format, highlight) && format.Kind == fkTime &&
          !model_.ShowValues && !model_.CellBold(index.row(), vcGuess))
        plain.text = FromEngineText(model_.EditText(index.row(), index.column()));
      painter->fillRect(option.rect, Qt::white);
      plain.widget->style()->drawControl(QStyle::CE_ItemViewItem, &plain, painter, plain.widget);
      painter->save();
      painter->setPen(Qt::black);
      painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
      // The handle is 5 pixels wide and 6 high and ends at the cell's last pixel: with right 93
      // and bottom 17 it covers x 89 to 93 and y 12 to 17. FillHandleRect repeats these numbers
      // for the mouse, so both places must change together.
      painter->fillRect(QRect(option.rect.right() - 4, option.rect.bottom() - 5, 5, 6), Qt::black);
      painter->restore();
    }
    if (dragging_ && current.isValid() && index.column() == current.column() && target_ >= 0) {
      // The drag may go up or down from the current cell, so the rows are put in order first. Each
      // cell draws its own part of the frame: from row 5 to target 2, rows 2 to 5 draw their
      // sides, row 2 the top edge and row 5 the bottom edge.
      const int a = std::min(current.row(), target_), z = std::max(current.row(), target_);
      if (index.row() >= a && index.row() <= z) {
        painter->save();
        painter->setPen(Qt::black);
        const QRect r = option.rect.adjusted(0, 0, -1, -1);
        painter->drawLine(r.topLeft(), r.bottomLeft());
        painter->drawLine(r.topRight(), r.bottomRight());
        if (index.row() == a) painter->drawLine(r.topLeft(), r.topRight());
        if (index.row() == z) painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->restore();
      }
    }
  }

  // Enter ends the editing and moves to the next row.
  bool eventFilter(QObject* object, QEvent* event) override {
    auto* editor = qobject_cast<QWidget*>(object);
    if (editor && event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        const int row = grid_->currentRow(), col = grid_->currentColumn();
        // NoHint keeps the view from moving on by itself, as the move is made below. The model
        // takes the text by a queued call (see ItemChanged), so the refresh that follows finds the
        // cursor already in its new row. In the last row the editor closes and the cursor stays.
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
        if (row + 1 < grid_->rowCount()) grid_->setCurrentCell(row + 1, col);
        return true;
      }
      // Tab and Shift+Tab pass over the display columns while editing too.
      const int row = grid_->currentRow(), col = grid_->currentColumn();
      const int to = TabTarget(static_cast<QKeyEvent*>(event), col, model_.IsMain());
      // When the target cannot be selected, the key falls through to the base class, which handles
      // Tab in its usual way.
      if (to >= 0 && model_.CellSelectable(row, to)) {
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
        grid_->setCurrentCell(row, to);
        return true;
      }
    }
    return QStyledItemDelegate::eventFilter(object, event);
  }

  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
      // The editor starts from the model's edit text because the text in the grid can differ from
      // it, as with a time, which is edited as hours with decimals.
      line->setText(FromEngineText(model_.EditText(index.row(), index.column())));
      return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
  }

  void setModelData(QWidget* editor, QAbstractItemModel* m, const QModelIndex& index) const override {
    // An editor closed without a change leaves the cell alone: writing back
    // a guess as displayed would round it to its display format.
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
      // Returning before setData means that no cellChanged is sent, so neither the model nor the
      // grid is touched.
      if (ToEngineText(line->text()) == model_.EditText(index.row(), index.column())) return;
      m->setData(index, line->text());
      return;
    }
    QStyledItemDelegate::setModelData(editor, m, index);
  }

 private:
  QTableWidget* grid_;
  TVarInfoModel& model_;
  const bool& dragging_;
  const int& target_;
};

// The cell editor open in Grid; nullptr when no cell is being edited.
QWidget* CellEditor(QTableWidget* grid) {
  QWidget* editor = QApplication::focusWidget();
  // The grid and its viewport are ruled out because they can hold the focus while no cell is being
  // edited.
  if (editor && editor != grid && editor != grid->viewport() && grid->isAncestorOf(editor)) return editor;
  // The dialog not (yet) the active window: the editor is the line shown on
  // the grid.
  for (QLineEdit* line : grid->viewport()->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly))
    if (line->isVisible()) return line;
  return nullptr;
}

// Ends cell editing, keeping what was typed.
void CloseCellEditor(QTableWidget* grid) {
  QWidget* editor = CellEditor(grid);
  if (!editor) return;
  // Both are protected slots of the view, so they are called by name. The direct connection
  // finishes them before the return, yet the typed text has then reached only the grid item; the
  // model gets it with the call that ItemChanged queues.
  QMetaObject::invokeMethod(grid, "commitData", Qt::DirectConnection, Q_ARG(QWidget*, editor));
  QMetaObject::invokeMethod(grid, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget*, editor),
                            Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
}

// The selected range that holds the current cell, else the current cell.
bool CellRange(QTableWidget* grid, int& top, int& left, int& bottom, int& right) {
  top = bottom = grid->currentRow();
  left = right = grid->currentColumn();
  if (top < 0 || left < 0) return false;
  // With several ranges selected, the first one around the current cell counts and the others are
  // ignored. With the current cell at row 4, column 1 and a selected range of rows 3 to 6 and
  // columns 1 to 3, the result is top 3, left 1, bottom 6, right 3.
  for (const QTableWidgetSelectionRange& r : grid->selectedRanges())
    if (r.topRow() <= top && top <= r.bottomRow() && r.leftColumn() <= left && left <= r.rightColumn()) {
      top = r.topRow();
      left = r.leftColumn();
      bottom = r.bottomRow();
      right = r.rightColumn();
      break;
    }
  return true;
}

// Column headings; "Display" stands over the three narrow display columns.
class TVarInfoHeader : public QHeaderView {
 public:
  explicit TVarInfoHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
    QHeaderView::paintSection(painter, rect, logicalIndex);
    // The common heading is drawn with the last of its three sections, after the two to its left
    // have been painted; drawn earlier, it would be painted over by the sections that follow.
    // Refresh leaves the three headings empty for it.
    if (logicalIndex != vcHighlight) return;
    const QRect all(sectionViewportPosition(vcFormat), rect.top(),
                    sectionSize(vcFormat) + sectionSize(vcDigits) + sectionSize(vcHighlight), rect.height());
    painter->save();
    painter->setClipRect(all);
    painter->drawText(all, Qt::AlignCenter, QStringLiteral("Display"));
    painter->restore();
  }
};

bool DefaultChoosePrinter(QWidget* parent, QPrinter& printer) {
  QPrintDialog dialog(&printer, parent);
  return dialog.exec() == QDialog::Accepted;
}

std::string DefaultChooseUnits(QWidget* parent) {
  TSelUnitsDlg units(parent);
  // Beside the dialog, its top 36 pixels above the dialog's; on the left
  // when it would pass the screen's right edge.
  if (parent) {
    const QRect frame = parent->frameGeometry();
    QPoint at(frame.right(), frame.top() - 36);
    const QScreen* screen = parent->screen();
    // For example, with the screen's right edge at 1919 and a list 400 wide, a dialog ending at
    // 1500 puts the list at 1500. A dialog ending at 1600 would need 2000, so the list moves back
    // by 400 + 150 to 1050 and overlaps the dialog.
    if (screen && at.x() + units.width() > screen->availableGeometry().right())
      at.rx() -= units.width() + 140 + 10;
    units.move(at);
  }
  // Cancel gives an empty string, which UnitsList takes as no choice and leaves the cell as it
  // was.
  if (units.exec() != QDialog::Accepted) return std::string();
  return units.SelectedUnits;
}

QString DefaultChooseOpenFile(QWidget* parent) {
  return QFileDialog::getOpenFileName(
      parent, QStringLiteral("Open Variable Info file"), QString(),
      QStringLiteral("Variable Info Files (*.VAR *.var);;Text Files (*.TXT *.txt);;All Files (*)"));
}

}  // namespace

// A resizable dialog with the caption's close and help buttons.
TVarInfoDlg::TVarInfoDlg(bool unitsMode, QWidget* parent, bool fromEditor)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::WindowContextHelpButtonHint) {
  setWindowTitle(QStringLiteral("Variable Information"));
  setObjectName(QStringLiteral("VarInfoDlg"));
  setModal(true);
  DocumentFile = Commands.Document.DocumentFileName;
  QFont bold(QStringLiteral("Arial"), 8);
  bold.setBold(true);
  setFont(bold);
  setMinimumHeight(200);
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  auto* checks = new QVBoxLayout;
  showArrays_ = new QCheckBox(QStringLiteral("Show array variables"), this);
  showStrings_ = new QCheckBox(QStringLiteral("Show string variables"), this);
  checks->addWidget(showArrays_);
  checks->addWidget(showStrings_);
  blocks_ = new QComboBox(this);
  blocks_->setMinimumWidth(287);
  guessValue_ = new QComboBox(this);
  guessValue_->addItems({QStringLiteral("  Guess"), QStringLiteral("  Value")});
  open_ = new QToolButton(this);
  open_->setText(QStringLiteral("Open"));
  open_->setToolTip(QStringLiteral("Open Variable Info file"));
  save_ = new QToolButton(this);
  save_->setText(QStringLiteral("Save"));
  save_->setToolTip(QStringLiteral("Save Variable Info file"));
  top->addLayout(checks);
  top->addStretch(1);
  top->addWidget(blocks_);
  top->addStretch(1);
  top->addWidget(guessValue_);
  top->addWidget(open_);
  top->addWidget(save_);
  layout->addLayout(top);
  grid_ = new QTableWidget(this);
  grid_->setHorizontalHeader(new TVarInfoHeader(grid_));
  grid_->horizontalHeader()->setMinimumSectionSize(16);
  grid_->horizontalHeader()->setSectionsClickable(false);  // no column selection
  grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid_->verticalHeader()->setVisible(false);
  grid_->verticalHeader()->setDefaultSectionSize(18);
  // The cells in plain Arial of 13 pixels, not the dialog's bold: bold marks
  // the guess of a variable set to a constant, and the bold highlight.
  QFont cells(QStringLiteral("Arial"));
  cells.setPixelSize(13);
  cells.setBold(false);
  grid_->setFont(cells);
  grid_->horizontalHeader()->setFont(bold);  // the headings stay in the dialog's font
  grid_->setItemDelegate(new TVarInfoDelegate(grid_, model_, dragging_, dragTarget_));
  grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::AnyKeyPressed);
  // Keys come to the grid itself, mouse events to its viewport and clicks on headings to the
  // header's viewport, so the filter is installed on all three and tells them apart by the watched
  // object.
  grid_->installEventFilter(this);
  grid_->viewport()->installEventFilter(this);
  grid_->horizontalHeader()->viewport()->installEventFilter(this);
  // Without tracking, moves would arrive only while a button is held, and the cursor could not
  // change over the fill handle.
  grid_->viewport()->setMouseTracking(true);
  layout->addWidget(grid_, 1);
  auto* bottom = new QHBoxLayout;
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  auto* apply = new QPushButton(QStringLiteral("Apply"), this);
  auto* print = new QPushButton(QStringLiteral("Print"), this);
  update_ = new QPushButton(QStringLiteral("Update"), this);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  for (QPushButton* b : {ok, apply, print, update_, cancel}) {
    // A push button in a dialog is otherwise an automatic default, and Enter could press it while
    // the user means to move through the table.
    b->setAutoDefault(false);
    bottom->addWidget(b);
  }
  corner_ = new QSizeGrip(this);
  bottom->addWidget(corner_, 0, Qt::AlignRight | Qt::AlignBottom);
  layout->addLayout(bottom);

  // The size last left with OK, never wider than the screen.
  int width = 800, height = 373;
  if (Workspace.VarInfoDlgWidth > 0) width = Workspace.VarInfoDlgWidth;
  if (Workspace.VarInfoDlgHeight > 0) height = Workspace.VarInfoDlgHeight;
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    width = std::min(width, screen->availableGeometry().width());
  // The least width is applied after the screen's, so it wins: a stored 1500 on a screen of 1280
  // gives 1280, but on a screen of 600 the dialog is still 640 wide.
  width = std::max(width, NarrowWidth);
  resize(width, height);
  fullWidth_ = width;

  model_.Open(unitsMode, fromEditor);
  for (const TVarInfoBlock& b : model_.Blocks()) blocks_->addItem(FromEngineText(b.Caption));
  blocks_->setVisible(model_.Blocks().size() > 1);
  blocks_->setCurrentIndex(model_.SelectedBlock());
  showArrays_->setChecked(model_.ShowArrays);
  showStrings_->setChecked(model_.ShowStrings);
  // The place to start from is read before BlockChanged, which selects the block again and puts
  // the current cell in row 0. The top row has to wait for showEvent, as the grid does not have
  // its final height yet.
  const int startRow = model_.CurrentRow, startCol = model_.CurrentCol, topRow = model_.TopRow;
  BlockChanged(model_.SelectedBlock());
  if (startRow < grid_->rowCount()) {
    grid_->setCurrentCell(startRow, startCol);
    if (topRow > 0) pendingTopRow_ = topRow;
  }

  // The signals are connected after the controls have been filled, so that setting the boxes and
  // the block list above runs no handler. The one call of BlockChanged that is needed was made
  // directly.
  connect(blocks_, &QComboBox::currentIndexChanged, this, &TVarInfoDlg::BlockChanged);
  connect(showArrays_, &QCheckBox::toggled, this, [this](bool on) {
    model_.ShowArrayElements(on);
    Refresh();
  });
  connect(showStrings_, &QCheckBox::toggled, this, [this](bool on) {
    model_.ShowStrings = on;
    model_.BuildRows();
    Refresh();
  });
  connect(guessValue_, &QComboBox::currentIndexChanged, this, [this](int i) {
    model_.ShowValues = i == 1;
    Refresh();
  });
  connect(grid_, &QTableWidget::cellChanged, this, &TVarInfoDlg::ItemChanged);
  connect(ok, &QPushButton::clicked, this, &TVarInfoDlg::OkClick);
  connect(apply, &QPushButton::clicked, this, &TVarInfoDlg::ApplyClick);
  connect(print, &QPushButton::clicked, this, &TVarInfoDlg::PrintClick);
  connect(update_, &QPushButton::clicked, this, &TVarInfoDlg::UpdateClick);
  connect(cancel, &QPushButton::clicked, this, &TVarInfoDlg::CancelClick);
  connect(save_, &QToolButton::clicked, this, &TVarInfoDlg::SaveFileClick);
  connect(open_, &QToolButton::clicked, this, &TVarInfoDlg::OpenFileClick);
  // The keys typed once the dialog is up go to the table (its current cell),
  // not to the check box that comes first among the controls.
  grid_->setFocus();
}

TVarInfoDlg::~TVarInfoDlg() = default;

void TVarInfoDlg::BlockChanged(int index) {
  // A width above the narrow one can only belong to the main program's table, so it is remembered
  // for the return. Coming from a block fixed at 640, the earlier width is kept: 900, then 640,
  // then 900 again.
  if (width() > NarrowWidth) fullWidth_ = width();
  model_.SelectBlock(index);
  // The main program's table is as wide as the user left it; the others
  // have no key or comment columns and keep the narrow width.
  if (model_.IsMain()) {
    // setFixedWidth has tied both limits to 640 if another block was shown; they have to be
    // released before resize can take effect.
    setMinimumWidth(NarrowWidth);
    setMaximumWidth(QWIDGETSIZE_MAX);
    resize(fullWidth_, height());
  } else {
    setFixedWidth(NarrowWidth);
  }
  const bool problem = model_.Shown() != nullptr;
  if (!problem) {
    guessValue_->setCurrentIndex(0);
    // Set here as well because the combo box sends no signal when its index is already 0.
    model_.ShowValues = false;
  }
  guessValue_->setEnabled(problem);
  // Only the main program's table can be widened.
  corner_->setVisible(model_.IsMain());
  open_->setEnabled(problem);
  save_->setEnabled(problem);
  Refresh();
  // This follows Refresh, which would put the cursor back where it was in the block shown before.
  // The starting column is Units in units mode, else Guess, or the name where no problem is shown.
  if (grid_->rowCount() > 0) grid_->setCurrentCell(0, model_.UnitsMode ? vcUnits : problem ? vcGuess : vcName);
}

void TVarInfoDlg::Refresh() {
  // Filling the grid sends cellChanged just as typing does. While this flag is set ItemChanged
  // ignores it; otherwise every cell filled would be written back to the model as an entry, and
  // each entry would start another refresh.
  filling_ = true;
  // clear() resets the grid and drops the current cell, so the cursor and the scroll position are
  // noted first and put back at the end.
  const int row = grid_->currentRow(), col = grid_->currentColumn();
  const int scroll = grid_->verticalScrollBar()->value();
  const int cols = model_.ColumnCount();
  grid_->clear();
  grid_->setColumnCount(cols);
  grid_->setRowCount(model_.RowCount());
  QStringList headings = {QStringLiteral("Variable"), model_.ShowValues ? QStringLiteral("Value") : QStringLiteral("Guess"),
                          QStringLiteral("Lower"), QStringLiteral("Upper"), QString(), QString(),
                          QString(), QStringLiteral("Units"), QStringLiteral("Key"), QStringLiteral("Comment")};
  grid_->setHorizontalHeaderLabels(headings.mid(0, cols));
  FitColumns();
  for (int r = 0; r < model_.RowCount(); ++r) {
    for (int c = 0; c < cols; ++c) {
      auto* item = new QTableWidgetItem(FromEngineText(model_.CellText(r, c)));
      Qt::ItemFlags flags = Qt::ItemIsEnabled;
      // A cell that the model does not offer stays enabled but cannot be selected or opened in an
      // editor. Its clicks still reach the event filter, which is how columns that act as buttons
      // work.
      if (model_.CellSelectable(r, c)) flags |= Qt::ItemIsSelectable | Qt::ItemIsEditable;
      item->setFlags(flags);
      if (c >= vcGuess && c <= vcUpper)
        item->setTextAlignment((model_.ShownRoutine() ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
      if (c == vcName) item->setTextAlignment(Qt::AlignCenter);
      // The colours are set in rising order of precedence: purple for automatic units replaces the
      // grey, and the light grey for a routine's unused cells replaces both.
      if (model_.CellGrey(r, c)) item->setForeground(QColor(128, 128, 128));
      if (c == vcUnits && model_.RowAutoUnits(r)) item->setForeground(QColor(128, 0, 128));
      if (model_.ShownRoutine() && !model_.CellSelectable(r, c) && (c < vcFormat || c > vcHighlight))
        item->setForeground(QColor(192, 192, 192));  // "not appl."
      if (model_.CellBold(r, c)) {
        QFont f = item->font();
        f.setBold(true);
        item->setFont(f);
      }
      if (c == vcHighlight && model_.CellText(r, c) == "U") {
        QFont f = item->font();
        f.setUnderline(true);
        item->setFont(f);
      }
      grid_->setItem(r, c, item);
    }
  }
  // If the table has become smaller and the old cell is gone, for instance after array variables
  // are hidden, the grid is left without a current cell. Code that uses the current cell has to
  // allow for that.
  if (row >= 0 && row < grid_->rowCount() && col >= 0 && col < cols) grid_->setCurrentCell(row, col);
  grid_->verticalScrollBar()->setValue(scroll);
  // Update: a solution to take the values from, and no Module solved more
  // than once (whose values are those of its last call only).
  const TProblemRec* p = model_.Shown();
  const bool module = p && p != Workspace.MainProblem && !p->Model.IsSubprogram;
  // For a Module the count of call sites must be exactly 1, so a count of 0 disables the button
  // too. The main program and subprograms are not held to this.
  update_->setEnabled(p && Workspace.SolutionAvailable && model_.RowCount() > 0 &&
                      !(module && p->Model.CallSiteCount != 1));
  showStrings_->setEnabled(model_.HasStrings());
  // The box stays usable while it is switched on even if no arrays are found, so that it can be
  // switched off again. A renamed element locks it.
  showArrays_->setEnabled((model_.HasArrays() || model_.ShowArrays) && !arrayNameEdited_);
  filling_ = false;
}

void TVarInfoDlg::FitColumns() {
  const int cols = grid_->columnCount();
  // The 0 stands for the Comment column, whose width is computed below. The nine columns before it
  // take 150 + 3*94 + 3*18 + 140 + 30 = 656 pixels, so with a room of 800 the comment gets 144,
  // and with 700 its least width of 60 instead of 44.
  const int widths[] = {150, 94, 94, 94, 18, 18, 18, 140, 30, 0};
  int used = 0;
  for (int c = 0; c + 1 < cols; ++c) {
    grid_->setColumnWidth(c, widths[c]);
    used += widths[c];
  }
  // The last column takes the rest of the width (less a scroll bar's room
  // when the rows need one).
  int room = grid_->width() - 2 * grid_->frameWidth();
  // The need for a scroll bar is worked out from the row count and the default row height, 20 rows
  // of 18 pixels needing 360, so Refresh must set the row count before it calls this.
  if (grid_->rowCount() * grid_->verticalHeader()->defaultSectionSize() >
      grid_->height() - grid_->horizontalHeader()->height() - 2 * grid_->frameWidth())
    room -= grid_->verticalScrollBar()->sizeHint().width();
  if (cols > 0) grid_->setColumnWidth(cols - 1, std::max(cols == vcComment + 1 ? 60 : widths[cols - 1], room - used));
}

void TVarInfoDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  FitColumns();
}

void TVarInfoDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Only a grid of its final height can put a row at its top.
  if (pendingTopRow_ > 0 && pendingTopRow_ < grid_->rowCount()) {
    if (QLayout* l = layout()) l->activate();
    grid_->scrollToItem(grid_->item(pendingTopRow_, 0), QAbstractItemView::PositionAtTop);
  }
  // Cleared after the first showing, so that a later one does not scroll the table away from where
  // the user left it.
  pendingTopRow_ = -1;
}

void TVarInfoDlg::TypeIntoCell(int row, int col, const QString& text) {
  // A renamed element keeps the elements shown until the renaming is done.
  const std::string name = model_.CellText(row, vcName);
  if (col == vcName && model_.ShowArrays && !name.empty() && name.back() == ']') arrayNameEdited_ = true;
  model_.SetEditText(row, col, ToEngineText(text));
  Refresh();
  TellUnkeptText(text, "the variable information's entries", grid_);
}

void TVarInfoDlg::ItemChanged(int row, int col) {
  if (filling_) return;
  const QTableWidgetItem* item = grid_->item(row, col);
  if (!item) return;
  const QString text = item->text();
  // The call is queued because cellChanged comes while the view is still storing the editor's
  // text, and TypeIntoCell ends in a Refresh that deletes the grid's items. Row, column and text
  // are captured by value for the same reason: the item will be gone or replaced by then.
  QMetaObject::invokeMethod(this, [this, row, col, text]() { TypeIntoCell(row, col, text); }, Qt::QueuedConnection);
}

void TVarInfoDlg::CellClicked(int row, int col) {
  if (row < 0 || row >= model_.RowCount()) return;
  QMenu menu(this);
  const QRect cell = grid_->visualItemRect(grid_->item(row, col));
  const QPoint at = grid_->viewport()->mapToGlobal(cell.topLeft());
  TDisplayFormat format{};
  int highlight = 0;
  // Without a format for the row nothing happens at all, and this includes the Key column, whose
  // toggle comes further down.
  if (!model_.RowFormat(row, format, highlight)) return;
  if (col == vcFormat) {
    if (format.Kind == fkString || model_.CellText(row, vcFormat) == "S") return;
    const struct { const char* text; int kind; } items[] = {
        {"&Auto", fkAutomatic}, {"&Fixed decimal", fkFixed}, {"&Exponential", fkExponential},
        {"En&gineering", fkEngineering}, {"&Time", fkTime}};
    for (const auto& i : items) {
      QAction* a = menu.addAction(QString::fromLatin1(i.text), this, [this, row, k = i.kind]() { model_.SetFormatKind(row, k); Refresh(); });
      a->setCheckable(true);
      // Engineering and Time are never ticked, even when one of them is the row's present format.
      a->setChecked(format.Kind == i.kind && i.kind != fkEngineering && i.kind != fkTime);
    }
    menu.addSeparator();
    menu.addAction(QStringLiteral("Copy to rows below"), this, [this, row]() { model_.CopyToRowsBelow(row, vcFormat); Refresh(); });
    menu.exec(at);
  } else if (col == vcDigits) {
    if (format.Kind == fkAutomatic || format.Kind == fkString) return;
    if (format.Kind == fkTime) {
      // For a time the digits field does not count decimals: 1 means hours and minutes, 2 adds the
      // seconds. Fixed, exponential and engineering formats offer 0 to 9, and an automatic format
      // has no menu here.
      menu.addAction(QStringLiteral("Hr:Min"), this, [this, row]() { model_.SetDigits(row, 1); Refresh(); });
      menu.addAction(QStringLiteral("Hr:Min:Sec"), this, [this, row]() { model_.SetDigits(row, 2); Refresh(); });
    } else {
      for (int d = 0; d <= 9; ++d) {
        QAction* a = menu.addAction(QString::number(d), this, [this, row, d]() { model_.SetDigits(row, d); Refresh(); });
        a->setCheckable(true);
        a->setChecked(format.Digits == d);
      }
    }
    menu.addSeparator();
    menu.addAction(QStringLiteral("Copy to rows below"), this, [this, row]() { model_.CopyToRowsBelow(row, vcDigits); Refresh(); });
    menu.exec(at);
  } else if (col == vcHighlight) {
    const struct { const char* text; int h; } items[] = {{"Normal", 1}, {"Underline", 2}, {"Bold", 3}, {"Boxed", 4}};
    for (const auto& i : items) {
      QAction* a = menu.addAction(QString::fromLatin1(i.text), this, [this, row, h = i.h]() { model_.SetHighlight(row, h); Refresh(); });
      a->setCheckable(true);
      a->setChecked(highlight == i.h);
    }
    menu.addSeparator();
    // Hidden is highlight 0 in the same field as the styles 1 to 4, so hiding a variable replaces
    // its style.
    QAction* hidden = menu.addAction(QStringLiteral("Hidden"), this, [this, row]() { model_.SetHighlight(row, 0); Refresh(); });
    hidden->setCheckable(true);
    hidden->setChecked(highlight == 0);
    menu.addSeparator();
    menu.addAction(QStringLiteral("Copy to rows below"), this, [this, row]() { model_.CopyToRowsBelow(row, vcHighlight); Refresh(); });
    menu.exec(at);
  } else if (col == vcKey) {
    model_.ToggleKey(row);
    Refresh();
  }
}

void TVarInfoDlg::UnitsList(int row) {
  if (row < 0 || row >= model_.RowCount()) return;
  const std::string units = CallSeam(ViewsTestSeams().ChooseVarInfoUnits, DefaultChooseUnits, this);
  // Goes through the test seam with the units dialog as the default, then enters the chosen text
  // by the same model call as typing does.
  if (units.empty()) return;
  model_.SetEditText(row, vcUnits, units);
  Refresh();
}

QRect TVarInfoDlg::FillHandleRect() const {
  const QModelIndex current = grid_->currentIndex();
  if (!current.isValid() || !IsFillColumn(current.column()) ||
      !model_.CellSelectable(current.row(), current.column()))
    return QRect();
  const QRect r = grid_->visualRect(current);
  return QRect(r.right() - 4, r.bottom() - 5, 5, 6);
}

void TVarInfoDlg::FillTo(int target) {
  const QModelIndex current = grid_->currentIndex();
  if (!current.isValid() || !IsFillColumn(current.column())) return;
  // The current cell is the source and the target only gives the row where the filling ends.
  // During a drag the filter swallows the mouse moves, so the view cannot move the current cell
  // meanwhile.
  model_.FillCells(current.column(), current.row(), target);
  Refresh();
}

void TVarInfoDlg::CopyCells() {
  int top = 0, left = 0, bottom = 0, right = 0;
  if (!CellRange(grid_, top, left, bottom, right)) return;
  QGuiApplication::clipboard()->setText(FromEngineText(model_.CopyText(top, left, bottom, right)));
}

void TVarInfoDlg::PasteCells() {
  int top = 0, left = 0, bottom = 0, right = 0;
  if (!CellRange(grid_, top, left, bottom, right)) return;
  const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
  if (!clip || !clip->hasText()) return;
  const QString pasted = QGuiApplication::clipboard()->text();
  // The whole selected range is passed on, not just its top left cell, so the model knows how far
  // the paste may be meant to reach.
  model_.PasteText(top, left, bottom, right, ToEngineText(pasted));
  Refresh();
  TellUnkeptText(pasted, "the variable information's entries");
}

void TVarInfoDlg::HelpClick() { ApplicationHelpContext(HelpContext); }

bool TVarInfoDlg::event(QEvent* event) {
  // The caption's help button asks for what's-this mode (the application
  // passes the request on to every window); the active dialog opens its own
  // topic instead.
  if (event->type() == QEvent::EnterWhatsThisMode && isActiveWindow()) {
    if (QWhatsThis::inWhatsThisMode()) QWhatsThis::leaveWhatsThisMode();
    HelpClick();
    return true;
  }
  return QDialog::event(event);
}

void TVarInfoDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
    HelpClick();
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool TVarInfoDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == grid_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Keys that an open editor does not use can still travel up to the grid. Copy, paste, the
    // arrows, Esc and Enter are therefore taken here only when no cell is being edited.
    const bool editing = CellEditor(grid_) != nullptr;
    const int row = grid_->currentRow(), col = grid_->currentColumn();
    const bool main = model_.IsMain();
    if (key->matches(QKeySequence::Copy) && !editing) {
      CopyCells();
      return true;
    }
    if (key->matches(QKeySequence::Paste) && !editing) {
      PasteCells();
      return true;
    }
    auto jump = [&](int to) {
      grid_->setCurrentCell(row, to);
      return true;
    };
    // Esc, like F2, opens the cell editor: it never closes the dialog from
    // the grid, where it would drop every edit.
    if (!editing && key->key() == Qt::Key_Escape) {
      // The key is swallowed even when the cell cannot be edited, since letting it pass would
      // reach the dialog and end in reject. While an editor is open, Esc is left to the editor.
      if (row >= 0 && col >= 0 && model_.CellSelectable(row, col)) grid_->editItem(grid_->item(row, col));
      return true;
    }
    // Past the display columns in one step; Enter goes down a row.
    if (const int to = TabTarget(key, col, main); to >= 0 && model_.CellSelectable(row, to)) return jump(to);
    if (!editing && key->key() == Qt::Key_Right) {
      if (col == vcUpper) return jump(vcUnits);
      if (col == vcUnits && main) return jump(vcComment);
    }
    if (!editing && key->key() == Qt::Key_Left) {
      if (col == vcUnits) return jump(vcUpper);
      // Needs no test for the main program, as the other blocks have no Comment column to come
      // from.
      if (col == vcComment) return jump(vcUnits);
    }
    if (!editing && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
      if (row + 1 < grid_->rowCount()) grid_->setCurrentCell(row + 1, col);
      return true;
    }
    return false;
  }
  // A click on a heading of the editable columns ends cell editing.
  if (watched == grid_->horizontalHeader()->viewport() && event->type() == QEvent::MouseButtonPress) {
    const int col = grid_->horizontalHeader()->logicalIndexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    if (col == vcLower || col == vcUpper || col == vcUnits || col == vcKey || col == vcComment)
      CloseCellEditor(grid_);
    return false;
  }
  if (watched != grid_->viewport()) return QDialog::eventFilter(watched, event);
  if (event->type() == QEvent::MouseButtonPress) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint pos = mouse->position().toPoint();
    const int row = grid_->rowAt(pos.y()), col = grid_->columnAt(pos.x());
    // A name that named no variable holds the cursor in its cell once.
    if (model_.PendingCol >= 0 && (row != model_.PendingRow || col != model_.PendingCol)) {
      UI().Beep();
      const int pr = model_.PendingRow, pc = model_.PendingCol;
      // The mark is cleared before the cursor goes back, so the next click passes normally. This
      // click is swallowed with a beep, and a click on the marked cell itself does not come into
      // this branch.
      model_.PendingRow = model_.PendingCol = -1;
      grid_->setCurrentCell(pr, pc);
      return true;
    }
    if (mouse->button() == Qt::LeftButton && FillHandleRect().contains(pos)) {
      // Text still being typed is committed before the drag starts. Its queued call into the model
      // runs before the button is released, so the fill copies the new entry.
      CloseCellEditor(grid_);
      dragging_ = true;
      dragTarget_ = grid_->currentRow();
      grid_->viewport()->update();
      return true;
    }
    // The display and key columns are buttons: their row becomes current,
    // the current column stays.
    if (mouse->button() == Qt::LeftButton && row >= 0 && row < model_.RowCount() &&
        (col == vcFormat || col == vcDigits || col == vcHighlight || col == vcKey)) {
      // If the cursor's own column is one of the button columns, or there is no cursor, Guess is
      // used instead, or the name in a routine; where that cell cannot be selected in the clicked
      // row, Units takes its place. The row is made current before the menu opens.
      int keep = grid_->currentColumn();
      if (keep < 0 || keep == vcFormat || keep == vcDigits || keep == vcHighlight || keep == vcKey)
        keep = model_.ShownRoutine() ? vcName : vcGuess;
      if (!model_.CellSelectable(row, keep)) keep = vcUnits;
      grid_->setCurrentCell(row, keep);
      CellClicked(row, col);
      return true;
    }
    if (mouse->button() == Qt::RightButton && col == vcUnits && row >= 0) {
      UnitsList(row);
      return true;
    }
    return false;
  }
  if (event->type() == QEvent::MouseMove) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint pos = mouse->position().toPoint();
    if (!dragging_) {
      grid_->viewport()->setCursor(FillHandleRect().contains(pos) ? Qt::SizeVerCursor : Qt::ArrowCursor);
      return false;
    }
    // Outside the grid it scrolls a row at a time, at most every 40 ms.
    QScrollBar* bar = grid_->verticalScrollBar();
    // The timer limits the speed but does not drive the scrolling: a step is made only when a
    // mouse move arrives, so a pointer held still outside the grid scrolls no further.
    if ((pos.y() < 0 || pos.y() >= grid_->viewport()->height()) &&
        (!lastScroll_.isValid() || lastScroll_.elapsed() >= 40)) {
      bar->setValue(bar->value() + (pos.y() < 0 ? -1 : 1));
      lastScroll_.restart();
    }
    int target = grid_->rowAt(std::clamp(pos.y(), 0, grid_->viewport()->height() - 1));
    // Below the viewport, or below the last row, the target is the last row of the whole table:
    // with 200 rows it is row 199, even if fewer are in view. Above the viewport it is the topmost
    // visible row.
    if (pos.y() >= grid_->viewport()->height() || target < 0) target = grid_->rowCount() - 1;
    if (pos.y() < 0) target = grid_->rowAt(0);
    dragTarget_ = std::clamp(target, 0, std::max(0, model_.RowCount() - 1));
    // The whole viewport is repainted because the frame can span many rows, and rows that it has
    // just left must lose their edges.
    grid_->viewport()->update();
    return true;
  }
  if (event->type() == QEvent::MouseButtonRelease && dragging_) {
    // The drag is ended before FillTo, whose Refresh repaints the grid and would still show the
    // frame otherwise. The target is copied first because the field is reset.
    dragging_ = false;
    const int target = dragTarget_;
    dragTarget_ = -1;
    FillTo(target);
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TVarInfoDlg::mousePressEvent(QMouseEvent* event) {
  // A click on the panels above or below the grid ends cell editing.
  CloseCellEditor(grid_);
  QDialog::mousePressEvent(event);
}

bool TVarInfoDlg::Commit() {
  CloseCellEditor(grid_);
  // Closing the editor only queues the entry for the model. Delivering the dialog's posted events
  // here makes the last typed text part of the commit; without it that text would arrive after the
  // model had been checked.
  QCoreApplication::sendPostedEvents(this);
  // Ctrl held at OK keeps an array's first-element units to that element.
  if (!model_.Commit(QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier)) {
    if (model_.PendingRow >= 0) {
      // The cursor goes to the cell the model complained about. This has to follow Refresh, which
      // restores the old position. The pending mark stays set, so a first click elsewhere is
      // turned back by the event filter.
      const int pr = model_.PendingRow, pc = model_.PendingCol;
      Refresh();
      grid_->setCurrentCell(pr, pc);
    } else {
      Refresh();
    }
    return false;
  }
  // The size is stored only after the model has accepted the entries. Apply and Print pass through
  // here too, so they also record it.
  Workspace.VarInfoDlgHeight = height();
  Workspace.VarInfoDlgWidth = width();
  return true;
}

void TVarInfoDlg::OkClick() {
  if (Commit()) accept();
}

void TVarInfoDlg::ApplyClick() {
  Commit();
  // Refreshes after a refusal as well; the cursor that Commit placed stays where it is, since
  // Refresh puts the current cell back.
  Refresh();
}

void TVarInfoDlg::CancelClick() { reject(); }

void TVarInfoDlg::reject() {
  // Cancel and the caption's close button both end here, so the model is put back on either way
  // out before the dialog closes.
  model_.Restore();
  QDialog::reject();
}

void TVarInfoDlg::UpdateClick() {
  model_.UpdateGuesses();
  Refresh();
}

void TVarInfoDlg::PrintClick() {
  // A refused commit leaves the dialog open with nothing printed. After an accepted one the dialog
  // closes as with OK, whether a printer was chosen or not.
  if (!Commit()) return;
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(FromFileName(TVarInfoModel::PrintTitle(DocumentFile)));
  if (CallSeam(ViewsTestSeams().ChooseVarInfoPrinter, DefaultChoosePrinter, this, printer)) PrintOn(printer);
  accept();
}

void TVarInfoDlg::PrintOn(QPrinter& printer) {
  // Print draws into the running job and does nothing without one; this wraps it in a job of its
  // own on the given printer.
  PrintAlone(printer, [this] { Print(); }, nullptr, TVarInfoModel::PrintTitle(DocumentFile));
}

void TVarInfoDlg::Print() {
  if (!JobDevice()) return;
  // The columns line up in a fixed-width face.
  const QFont font = JobFontOfPoints(QFontDatabase::systemFont(QFontDatabase::FixedFont).family(), 9);
  const QFontMetrics fm(font);
  const std::vector<std::string> lines = model_.PrintLines();
  for (size_t i = 0; i < lines.size() && !JobStopped(); ++i) {
    NextJobLine();
    QFont f = font;
    f.setItalic(i > 0 && model_.PrintLineItalic(static_cast<int>(i) - 1));
    QPainter& p = JobCanvas();
    p.setFont(f);
    p.setPen(Qt::black);
    // Text is placed by its baseline, so the font's ascent is added to the top of the line.
    p.drawText(Commands.Print.Job.PrintLeftMargin, JobLineTop() + fm.ascent(), FromEngineText(lines[i]));
    if (i == 0) {
      // A line under the heading, across the page, and a blank line below it.
      NextJobLine();
      QPainter& q = JobCanvas();
      q.setPen(Qt::black);
      // The rule lies a quarter of the way down a line of its own: with a line height of 40 it is
      // 10 below the top, and the rest stays blank before the first variable.
      const int y = JobLineTop() + Commands.Print.Job.PrintLineHeight / 4;
      q.drawLine(Commands.Print.Job.PrintLeftMargin, y, Commands.Print.Job.PrintPageWidth - Commands.Print.Job.PrintRightMargin, y);
    }
  }
}

void TVarInfoDlg::SaveFileClick() {
  QFileDialog dialog(this, QStringLiteral("Save Variable Information"), QString(),
                     QStringLiteral("Variable Info files (*.VAR *.var);;Text files (*.TXT *.txt);;All files (*)"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("VAR"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const QString name = dialog.selectedFiles().first();
  std::string file = ToFileName(name);
  // The chosen folder joins the search folders, so that the file can later be found by name alone:
  // /data/run/x.VAR adds /data/run.
  AddSearchDirectory(file.substr(0, file.find_last_of('/')));
  // Shown() is a problem here, since BlockChanged disables the button for a block without one.
  SaveVarInfoFile(file, model_.Shown(), DocumentFile);
}

void TVarInfoDlg::OpenFileClick() {
  const QString chosen = CallSeam(ViewsTestSeams().ChooseVarInfoFile, DefaultChooseOpenFile, this);
  // A named pipe, a device or a kernel file is told for what it is, not read.
  if (chosen.isEmpty() || !ReadableChoice(chosen)) return;
  const std::string name = ToFileName(chosen);
  // The name as given, else along the search folders. The current folder
  // stays where it was: the document's files are not looked for where a
  // variable file lay.
  const std::string path = LocatedFilePath(name);
  if (path.empty()) {
    // The error number is recorded as well as shown, and a long name is cut for the message so
    // that it stays readable.
    Run.ErrorCode = msgFileNotFound;
    DisplayFileMessage(FileMessageText(msgFileNotFound, 1, Utf8Prefix(name, 120)), 0, true);
    return;
  }
  namespace fs = std::filesystem;
  const fs::path found(path);
  const std::string folder = found.parent_path().string();
  AddSearchDirectory(folder);
  // Unlike the saving, the reading is not handed a problem, so the shown one is made current
  // beforehand. The order matters: otherwise the entries could go to another block than the one on
  // the screen.
  model_.MakeShownCurrent();
  ReadVarInfoFile(found.string(), false, false, DocumentFile);
  Refresh();
}

}  // namespace kov
