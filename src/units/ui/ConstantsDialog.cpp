/*
 * Shows the constants list in a grid, where a click on a header sorts it, and lets the user paste
 * a constant's name into the equations or add a constant. Grid row r mirrors element r of
 * UnitTables.ConstantList, so a sort or an addition must be followed by FillGrid. Each way out
 * settles the session first, with Keep or Restore, then saves the size and closes. Size and column
 * widths live in ConstantDlgMemory, which outlasts the dialog object and feeds the next
 * constructor.
 */
#include "units/ui/ConstantsDialog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/MessageNumbers.h"
#include "core/RunState.h"
#include "core/StateRegistry.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "core/ui/TestSeams.h"
#include "platform/TextCodec.h"
#include "units/UnitTables.h"
#include "units/ui/NewConstantDialog.h"
#include "units/ui/UnitsTestSeams.h"

namespace kov {

std::function<void()> TConstantDlg::PasteIntoEquations;
// The frame wires it when it is made; a reset empties it.
static TStateRegistration pasteIntoEquationsEntry{StateStartValues("PasteIntoEquations", "units/ui/ConstantsDialog.h",
                                                                   TStateKind::HookRegistry, slUnitsUi, 2,
                                                                   TConstantDlg::PasteIntoEquations)};

namespace {

// How Add asks for the new constant: true with the record.
bool AskNewConstant(QWidget* parent, TConstantRec& constant) {
  // The record is written only after the dialog is accepted; on a cancel the caller's constant
  // stays as it was.
  TNewConstDlg dlg(parent);
  if (dlg.exec() != QDialog::Accepted) return false;
  constant = dlg.Entry.NewConstant;
  return true;
}

// The program folder is the program's own folder (Add and Store are then
// refused when it cannot be written).
bool ProgramDirIsExeDir() { return true; }

}  // namespace

// The object is built on the first call, so the static registration below can use it whatever the
// order of static initialisation.
TConstantDlgMemory& ConstantDlgMemory() {
  static TConstantDlgMemory m;
  return m;
}
static TStateRegistration constantDlgMemoryEntry{
    StateValue("ConstantDlgMemory", "units/ui/ConstantsDialog.h", TStateKind::Singleton, slUnitsUi, ConstantDlgMemory())};

TConstantDlg::TConstantDlg(QWidget* parent) : TDlgForm(parent) {
  setObjectName(QStringLiteral("ConstantDlg"));
  setWindowTitle(QStringLiteral("Constants"));
  setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, false);
  setSizeGripEnabled(true);
  HelpContext = 306;
  setMinimumSize(350, 200);

  auto* layout = new QVBoxLayout(this);
  Grid = new QTableWidget(this);
  Grid->setObjectName(QStringLiteral("Grid"));
  Grid->setColumnCount(ConstantGridColumns);
  Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grid->setSelectionMode(QAbstractItemView::SingleSelection);
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grid->verticalHeader()->setVisible(false);
  Grid->verticalHeader()->setDefaultSectionSize(18);
  Grid->horizontalHeader()->setSectionsClickable(true);
  Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  // The Units column takes the rest of the grid's width at every size.
  Grid->horizontalHeader()->setStretchLastSection(true);
  Grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  layout->addWidget(Grid, 1);

  auto* panel = new QHBoxLayout;
  OKBtn = new QPushButton(QStringLiteral("Paste"), this);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  OKBtn->setDefault(true);
  StoreBtn = new QPushButton(QStringLiteral("Store"), this);
  StoreBtn->setObjectName(QStringLiteral("StoreBtn"));
  AddBtn = new QPushButton(QStringLiteral("Add"), this);
  AddBtn->setObjectName(QStringLiteral("AddBtn"));
  CancelBtn = new QPushButton(QStringLiteral("Done"), this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  panel->addWidget(OKBtn);
  panel->addWidget(StoreBtn);
  panel->addStretch();
  panel->addWidget(AddBtn);
  panel->addStretch();
  panel->addWidget(CancelBtn);
  layout->addLayout(panel);

  // Size: designed at the first opening, as left at every later one.
  TConstantDlgMemory& m = ConstantDlgMemory();
  // Only the designed size is scaled: at 144 dpi the factor is 1.5 and 640 x 304 becomes 960 x
  // 456. Remembered sizes are already real pixels, and scaling them again would make the dialog
  // grow at each opening. Three widths are enough because the last column stretches.
  const qreal scale = logicalDpiX() / 96.0;
  if (m.FirstOpening) {
    resize(static_cast<int>(640 * scale), static_cast<int>(304 * scale));
    for (int c = 0; c < 3; ++c)
      Grid->setColumnWidth(c, static_cast<int>(TConstantDlgMemory{}.ColumnWidths[c] * scale));
  } else {
    resize(m.Width, m.Height);
    for (int c = 0; c < 3; ++c) Grid->setColumnWidth(c, m.ColumnWidths[c]);
  }

  // Paste and Store take turns: Store stays hidden until AddBtnClick swaps the two.
  StoreBtn->hide();
  OKBtn->show();
  const bool allowed = TConstantsSession::EditingAllowed(CallSeam(UnitsTestSeams().ProgramDirIsExeDir, ProgramDirIsExeDir));
  AddBtn->setEnabled(allowed);
  StoreBtn->setEnabled(allowed);

  FillGrid();
  connect(Grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int column) { GridMouseDown(column); });
  connect(OKBtn, &QPushButton::clicked, this, [this] { PasteBtnClick(); });
  connect(AddBtn, &QPushButton::clicked, this, [this] { AddBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
  connect(StoreBtn, &QPushButton::clicked, this, [this] { StoreBtnClick(); });
}

TConstantDlg::~TConstantDlg() = default;

// Row 0 of ConstantCellText holds the headings and constants count from 1, while grid rows count
// from 0: with two constants, r = 1 and 2 fill grid rows 0 and 1. The row count must be set before
// the items, and setItem deletes the item it replaces, so refilling is fine.
void TConstantDlg::FillGrid() {
  const int rows = static_cast<int>(UnitTables.ConstantList.size());
  QStringList headers;
  for (int c = 0; c < ConstantGridColumns; ++c) headers << FromEngineText(ConstantCellText(0, c));
  Grid->setHorizontalHeaderLabels(headers);
  QFont bold = Grid->horizontalHeader()->font();
  bold.setBold(true);
  Grid->horizontalHeader()->setFont(bold);
  Grid->setRowCount(rows);
  for (int r = 1; r <= rows; ++r)
    for (int c = 0; c < ConstantGridColumns; ++c)
      Grid->setItem(r - 1, c, new QTableWidgetItem(FromEngineText(ConstantCellText(r, c))));
}

// The sort column goes through a local copy and back into the session, so the next click knows the
// previous one.
void TConstantDlg::GridMouseDown(int column) {
  int sortColumn = session_.SortColumn;
  SortConstantsByColumn(column, sortColumn);
  session_.SortColumn = sortColumn;
  FillGrid();
}

// With no current row (-1) nothing is copied, yet the dialog still closes as accepted. The name is
// put on the clipboard before the hook runs; without a hook it just stays there.
void TConstantDlg::PasteBtnClick() {
  session_.Keep();
  int row = Grid->currentRow();
  const auto& list = UnitTables.ConstantList;
  if (row >= 0 && row < static_cast<int>(list.size())) {
    CopyTextToClipboard(list[static_cast<size_t>(row)].Name, true);
    if (PasteIntoEquations) PasteIntoEquations();
  }
  SaveSize();
  accept();
}

void TConstantDlg::AddBtnClick() {
  TConstantRec constant;
  if (!CallSeam(UnitsTestSeams().AskNewConstant, AskNewConstant, this, constant)) return;
  session_.Add(constant);
  FillGrid();
  // Selecting the last row relies on the session adding the new constant at the end of the list.
  Grid->selectRow(Grid->rowCount() - 1);
  Grid->setCurrentCell(Grid->rowCount() - 1, 0);
  OKBtn->hide();
  StoreBtn->show();
  // Enter now stores instead of pasting.
  StoreBtn->setDefault(true);
  CancelBtn->setText(QStringLiteral("Cancel"));
}

// Serves the button under both captions, Done and Cancel. The base reject is named explicitly
// because this class's own reject calls back here and would recurse without end.
void TConstantDlg::CancelBtnClick() {
  session_.Restore();
  SaveSize();
  QDialog::reject();
}

void TConstantDlg::StoreBtnClick() {
  session_.Keep();
  WriteConstantsFile();  // an I/O error is shown; the dialog closes all the same
  SaveSize();
  accept();
}

void TConstantDlg::reject() {
  // Esc is the Done/Cancel button; the caption's close box keeps the list.
  if (closedByBox_) {
    session_.Keep();
    SaveSize();
    QDialog::reject();
    return;
  }
  CancelBtnClick();
}

// Qt's dialog close handling calls reject(), so the flag is set just for that call to tell the
// close box from Esc.
void TConstantDlg::closeEvent(QCloseEvent* event) {
  closedByBox_ = true;
  TDlgForm::closeEvent(event);
  closedByBox_ = false;
}

void TConstantDlg::SaveSize() {
  TConstantDlgMemory& m = ConstantDlgMemory();
  m.Width = width();
  m.Height = height();
  for (int c = 0; c < 3; ++c) m.ColumnWidths[c] = Grid->columnWidth(c);
  m.FirstOpening = false;
}

// During a calculation the dialog is not even built; the caller finds the cancel code in
// Run.ErrorCode.
void ShowConstantsDialog(QWidget* parent) {
  if (Run.Calculating) {
    Run.ErrorCode = msgCancelledByUser;
    return;
  }
  TConstantDlg dlg(parent);
  dlg.exec();
}

}  // namespace kov
