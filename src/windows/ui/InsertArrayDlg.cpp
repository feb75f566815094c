/*
 * Lets the user fill a grid with the elements of an array and turns that grid into a block of
 * equation text. The constructor takes the elements, builds and connects the widgets and ends in
 * FormActivate, which fills the name box and loads an array through ReadArrayIntoGrid. The grid
 * itself holds the data, and Cells turns it into text for copying, pasting and OK. The spin boxes
 * and the grid size must agree; reading_ silences the spin box handlers while code sets both.
 * OKBtnClick rebuilds the whole equations text around the new block and hands it to the editor.
 */
#include "windows/ui/InsertArrayDlg.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/EquationEditor.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/ProgramState.h"
#include "core/Records.h"
#include "core/WindowTable.h"
#include "core/WorkspaceState.h"
#include "core/Settings.h"
#include "core/UserInterface.h"
#include "platform/TextCodec.h"

namespace kov {

std::string TInsertArrayDlg::LastArrayName;
QRect TInsertArrayDlg::InsertArrayBounds;

// Walks the display list of the current problem, or of the main problem when none is current, and
// keeps the variables with a bracket in their name. Without either problem the result is empty,
// and the name box then offers only the entry for a new name.
std::vector<TArrayElementInfo> TInsertArrayDlg::ProblemArrayElements() {
  std::vector<TArrayElementInfo> out;
  const TProblemRec* p = Workspace.CurrentProblem ? Workspace.CurrentProblem : Workspace.MainProblem;
  if (!p) return out;
  // DisplayList is read from index 1, so its last usable index is its size less one. With a
  // DisplayCount of 5 and a list of 4 entries, count is 3; with an empty list the loop does not
  // run.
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

// FormActivate comes last because it fills widgets that must already exist. The starting values of
// the spin boxes are set before their handlers are connected, so they resize nothing.
TInsertArrayDlg::TInsertArrayDlg(TEquationEditor& editor, std::vector<TArrayElementInfo> elements,
                                 QWidget* parent)
    : QDialog(parent), editor_(editor), elements_(std::move(elements)) {
  setObjectName(QStringLiteral("InsertArrayDlg"));
  setWindowTitle(QStringLiteral("setup"));
  ArrayName = new QComboBox(this);
  ArrayName->setEditable(true);
  ArrayName->setObjectName(QStringLiteral("ArrayNameList"));
  Rows = new QSpinBox(this);
  Rows->setObjectName(QStringLiteral("RowEdit"));
  Rows->setRange(1, 200);
  Rows->setValue(2);
  Columns = new QSpinBox(this);
  Columns->setObjectName(QStringLiteral("ColEdit"));
  Columns->setRange(1, 200);
  Columns->setValue(2);
  Grid = new QTableWidget(10, 1, this);
  Grid->setObjectName(QStringLiteral("Grid"));
  Grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
  Grid->verticalHeader()->setDefaultSectionSize(20);
  CopyButton = new QPushButton(QStringLiteral("Copy"), this);
  CopyButton->setObjectName(QStringLiteral("CopyButton"));
  PasteButton = new QPushButton(QStringLiteral("Paste"), this);
  PasteButton->setObjectName(QStringLiteral("PasteButton"));
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("Array"), this));
  top->addWidget(ArrayName, 1);
  top->addWidget(new QLabel(QStringLiteral("Rows"), this));
  top->addWidget(Rows);
  top->addWidget(new QLabel(QStringLiteral("Columns"), this));
  top->addWidget(Columns);
  top->addWidget(CopyButton);
  top->addWidget(PasteButton);
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("OKBtn"));
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("Cancel"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ok);
  buttons->addStretch();
  buttons->addWidget(cancel);
  auto* v = new QVBoxLayout(this);
  v->addLayout(top);
  v->addWidget(Grid);
  v->addLayout(buttons);
  // The two size handlers act only while reading_ is off. They rebuild the headings because a new
  // row or column has no label yet and the form of the column labels depends on the column count.
  connect(Rows, &QSpinBox::valueChanged, this, [this](int n) {
    if (reading_) return;
    Grid->setRowCount(n);
    UpdateArrayGridHeadings();
  });
  connect(Columns, &QSpinBox::valueChanged, this, [this](int n) {
    if (reading_) return;
    Grid->setColumnCount(n);
    UpdateArrayGridHeadings();
  });
  connect(ArrayName, &QComboBox::currentTextChanged, this, [this] { UpdateArrayGridHeadings(); });
  // Choosing an array reads its elements.
  connect(ArrayName, &QComboBox::activated, this, [this](int index) {
    // Index 0 is the entry for a new name; choosing it leaves the cells as they are.
    if (index > 0) ReadArrayIntoGrid();
  });
  connect(CopyButton, &QPushButton::clicked, this, [this] { CopyArrayCells(); });
  connect(PasteButton, &QPushButton::clicked, this, [this] { PasteArrayCells(); });
  connect(Grid, &QTableWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
  connect(ok, &QPushButton::clicked, this, [this] {
    if (OKBtnClick()) accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  FormActivate();
}

// Brings the name box, the grid and the spin boxes into step. The grid starts with 10 rows and 1
// column; that size stays when there are no arrays, otherwise ReadArrayIntoGrid replaces it.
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
    // findText gives -1 for a name that is not in the list, and index 0 is the entry for a new
    // name, so both cases fall back to 1, the first array in sorted order.
    const int last = LastArrayName.empty() ? -1 : ArrayName->findText(FromEngineText(LastArrayName));
    ArrayName->setCurrentIndex(last > 0 ? last : 1);
    // setCurrentIndex does not emit activated, so the elements have to be read by a direct call.
    ReadArrayIntoGrid();
  }
  reading_ = true;
  Rows->setValue(Grid->rowCount());
  Columns->setValue(Grid->columnCount());
  reading_ = false;
  UpdateArrayGridHeadings();
  // The rectangle is invalid until an OK has stored one.
  if (InsertArrayBounds.isValid()) setGeometry(InsertArrayBounds);
  UpdateButtons();
  ArrayName->setFocus();
}

// Copy needs more than one cell in the first selected range: 1 by 1 disables it, 1 by 2 enables
// it. Paste depends on the clipboard at the moment of the call, not on later changes to it.
void TInsertArrayDlg::UpdateButtons() {
  const QList<QTableWidgetSelectionRange> ranges = Grid->selectedRanges();
  const bool several = !ranges.isEmpty() && (ranges.first().rowCount() > 1 || ranges.first().columnCount() > 1);
  CopyButton->setEnabled(several);
  PasteButton->setEnabled(!UI().ClipboardText().empty());
}

void TInsertArrayDlg::ReadArrayIntoGrid() {
  const std::string name = ToEngineText(ArrayName->currentText());
  const TArrayCells read = ReadArrayCells(name, elements_, Grid->rowCount(), Grid->columnCount());
  // Must stay set until both spin boxes have their values. They hold at most 200, so for a larger
  // array setValue would clamp and an active handler would cut the grid down to match.
  reading_ = true;
  Grid->clearContents();
  Grid->setRowCount(read.Rows);
  Grid->setColumnCount(read.Columns);
  for (int r = 0; r < read.Rows; ++r)
    for (int c = 0; c < read.Columns; ++c)
      if (!read.Cells[r][c].empty()) Grid->setItem(r, c, new QTableWidgetItem(FromEngineText(read.Cells[r][c])));
  Rows->setValue(read.Rows);
  Columns->setValue(read.Columns);
  reading_ = false;
  UpdateArrayGridHeadings();
}

// A name that begins with '-' is taken as the entry for a new name and gives plain headings. For
// an array X, a single column is headed X[i], and three columns X[i,1], X[i,2] and X[i,3].
void TInsertArrayDlg::UpdateArrayGridHeadings() {
  const QString name = ArrayName->currentText();
  QStringList rows, cols;
  for (int r = 0; r < Grid->rowCount(); ++r) rows << QStringLiteral("  Row %1").arg(r + 1);
  for (int c = 0; c < Grid->columnCount(); ++c) {
    if (name.startsWith(QLatin1Char('-'))) cols << QStringLiteral("Column %1").arg(c + 1);
    else if (Grid->columnCount() == 1) cols << name + QStringLiteral("[i]");
    else cols << name + QStringLiteral("[i,%1]").arg(c + 1);
  }
  Grid->setVerticalHeaderLabels(rows);
  Grid->setHorizontalHeaderLabels(cols);
}

// A cell that was never filled has no item; it stays an empty string.
TCellGrid TInsertArrayDlg::Cells() const {
  TCellGrid cells(Grid->rowCount(), std::vector<std::string>(Grid->columnCount()));
  for (int r = 0; r < Grid->rowCount(); ++r)
    for (int c = 0; c < Grid->columnCount(); ++c)
      if (const QTableWidgetItem* it = Grid->item(r, c)) cells[r][c] = ToEngineText(it->text());
  return cells;
}

// The name is trimmed and cut to 30 characters first, so the check, the block and LastArrayName
// all use the same form.
bool TInsertArrayDlg::OKBtnClick() {
  const std::string name = ToEngineText(ArrayName->currentText().trimmed()).substr(0, 30);
  LastArrayName = name;
  InsertArrayBounds = geometry();
  // Zero means that the name is accepted; any other value is the number of the message to show.
  if (const int message = ArrayNameMessage(name)) {
    DisplayMessage(MessageText(message), 1, true);
    return false;
  }
  const char separator = Settings.DecimalSeparator == ',' ? ':' : ';';
  // Statements go on one line while it fits the equations window.
  int width = 560;
  // When the slot yields no widget the cast gives null and the width of 560 stays.
  if (auto* equations = dynamic_cast<QWidget*>(WindowInSlot(wsEquations))) width = equations->width();
  // A width of 560 and a character width of 8 give 560 / 10 = 56 characters. The inner limit keeps
  // the divisor at 3 or more, and a very narrow window still gets 20.
  const int maxLineChars = std::max(20, width / (std::max(1, Program.ScreenCharWidth) + 2));
  const auto block = ArrayBlockLines(name, Cells(), separator, maxLineChars);
  std::vector<std::string> lines;
  for (int i = 0; i < editor_.LineCount(); ++i) lines.push_back(editor_.GetLine(i));
  // A last empty line is the text's final line break, not a line of its own.
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  std::string text;
  // Each line gets its own line break here, so an empty last line left in the list would add one
  // more break.
  for (const std::string& l : PlaceArrayBlock(lines, name, block)) text += l + "\n";
  editor_.SetText(text);
  return true;
}

void TInsertArrayDlg::CopyArrayCells() {
  const QList<QTableWidgetSelectionRange> ranges = Grid->selectedRanges();
  if (ranges.isEmpty()) return;
  // r refers into the local list, not into the grid, so it still holds the copied area after
  // clearSelection.
  const QTableWidgetSelectionRange& r = ranges.first();
  // The kov:: prefix selects the free function; the bare name would find this method.
  UI().SetClipboardText(kov::CopyArrayCells(Cells(), r.topRow(), r.leftColumn(), r.bottomRow(),
                                            r.rightColumn()));
  // The selection shrinks to its top-left cell, ready for typing.
  Grid->clearSelection();
  Grid->setCurrentCell(r.topRow(), r.leftColumn());
  UpdateButtons();
}

// Changes a copy of the cells and then writes the whole copy back, also after a failed paste,
// which only beeps. Without a current cell the paste starts at the top left.
void TInsertArrayDlg::PasteArrayCells() {
  TCellGrid cells = Cells();
  const int row = std::max(Grid->currentRow(), 0), col = std::max(Grid->currentColumn(), 0);
  if (!kov::PasteArrayCells(cells, row, col, UI().ClipboardText())) ThrottledBeep();
  for (int r = 0; r < Grid->rowCount(); ++r)
    for (int c = 0; c < Grid->columnCount(); ++c)
      Grid->setItem(r, c, new QTableWidgetItem(FromEngineText(cells[r][c])));
}

void TInsertArrayDlg::keyPressEvent(QKeyEvent* e) {
  if (e->matches(QKeySequence::Copy)) return CopyArrayCells();
  if (e->matches(QKeySequence::Paste)) return PasteArrayCells();
  // Enter moves one cell down (the dialog closes only with OK).
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    // In the last row nothing moves, but the key is still consumed, since QDialog would press its
    // default button. Without a current cell currentRow is -1 and the move lands in row 0.
    if (Grid->currentRow() + 1 < Grid->rowCount())
      Grid->setCurrentCell(Grid->currentRow() + 1, std::max(0, Grid->currentColumn()));
    return;
  }
  QDialog::keyPressEvent(e);
}

}  // namespace kov
