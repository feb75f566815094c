/*
 * Collects the choices for solving parametric tables and hands them to SolveChosenTables. The
 * constructor fills the controls from the options in Commands.SolveTable and the run range in
 * Tables; each end of the range is either a run number or a variable. The run numbers can be
 * edited while exactly one table is chosen, and choosing a table switches the parametric form to
 * it and reloads its range. OK gathers everything in one TSolveTableChoice, and the dialog is
 * accepted when solving reports true.
 */
#include "tables/ui/SolveTableDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/CommandState.h"
#include "app/TableCommands.h"
#include "core/Messages.h"
#include "core/Settings.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"
#include "core/ui/FrameAccess.h"
#include "platform/TextCodec.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "tables/ui/TableChooserBox.h"
#include "tables/ui/TableDialogParts.h"

namespace kov {

namespace {

QCheckBox* Box(QWidget* parent, const char* name, const char* caption, bool checked) {
  auto* b = new QCheckBox(QString::fromLatin1(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setChecked(checked);
  return b;
}

// The order of the two rows matters: row 0 means a run number and row 1 a variable, and RunEnd,
// ShowRunEnd and the click handlers rely on index 1.
QComboBox* Chooser(QWidget* parent, const char* name, const char* number, const char* variable) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(name));
  c->addItem(QString::fromLatin1(number));
  c->addItem(QString::fromLatin1(variable));
  return c;
}

QSpinBox* Spin(QWidget* parent, const char* name, int value) {
  auto* s = new QSpinBox(parent);
  s->setObjectName(QString::fromLatin1(name));
  s->setRange(1, 99999);
  s->setValue(value);
  return s;
}

// Reads one end of the range. It counts as by variable just when row 1 is chosen and the list has
// a selection; with an empty list it falls back to the number, which is carried in either case.
// Variable is 0 when the end is a number.
TRunEnd RunEnd(const QComboBox* chooser, const QSpinBox* spin, const QComboBox* list) {
  TRunEnd e;
  e.ByVariable = chooser->currentIndex() == 1 && list->currentIndex() >= 0;
  e.Number = spin->value();
  e.Variable = e.ByVariable ? list->currentData().toInt() : 0;
  return e;
}

}  // namespace

TSolveTableDlg::TSolveTableDlg(QWidget* parent) : TDlgForm(parent) {
  setObjectName(QStringLiteral("SolveTableDlg"));
  setWindowTitle(QStringLiteral("Solve Table"));
  HelpContext = 45;
  UseBoldFont(this);

  auto* v = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  auto* label3 = new QLabel(QStringLiteral("Table"), this);
  tableBox_ = new TTableChooserBox(this);
  tableBox_->setMinimumWidth(260);
  top->addWidget(label3);
  top->addWidget(tableBox_, 1);
  v->addLayout(top);

  auto* grid = new QGridLayout;
  firstRunVar_ = Chooser(this, "FirstRunVar", "First Run Number", "First Run Variable");
  lastRunVar_ = Chooser(this, "LastRunVar", "Last Run Number", "Last Run Variable");
  spinFirst_ = Spin(this, "SpinFirst", 1);
  // This upper limit holds until the table's row count replaces it further down.
  spinLast_ = Spin(this, "SpinLast", 99999);
  firstVarList_ = new QComboBox(this);
  firstVarList_->setObjectName(QStringLiteral("FirstVarList"));
  lastVarList_ = new QComboBox(this);
  lastVarList_->setObjectName(QStringLiteral("LastVarList"));
  grid->addWidget(firstRunVar_, 0, 0);
  grid->addWidget(spinFirst_, 0, 1);
  grid->addWidget(firstVarList_, 0, 2);
  grid->addWidget(lastRunVar_, 1, 0);
  grid->addWidget(spinLast_, 1, 1);
  grid->addWidget(lastVarList_, 1, 2);
  grid->setColumnStretch(2, 1);
  v->addLayout(grid);

  const TSolveTableState& s = Commands.SolveTable;
  updateGuess_ = Box(this, "UpdateGuessBox", "Update guess values", s.UpdateGuessesInTable);
  stopOnError_ = Box(this, "StoponErrorBox", "Stop if error occurs", s.StopOnTableError);
  // The diagram's inputs can feed the runs only when the diagram shows an input.
  const bool diagramInput = MainDiagramHasInput();
  // Without a diagram input the box is unchecked and disabled, so a stored UseDiagramInput does
  // not reach the runs.
  useDiagram_ = Box(this, "UseDiagramW", "Use input from Diagram", diagramInput && s.UseDiagramInput);
  unitWarnings_ = Box(this, "ShowUnitWarningsCB", "Show unit checking warnings", false);
  backwards_ = Box(this, "BackwardsCB", "Solve in reverse order", s.SolveTableReverse);
  for (QCheckBox* b : {updateGuess_, stopOnError_, useDiagram_, unitWarnings_, backwards_})
    v->addWidget(b);
  useDiagram_->setEnabled(diagramInput);
  // Unit warnings depend on the residual units preference. With it off, the box stays unchecked as
  // created, and OKBtnClick passes false.
  if (Settings.Preferences.ResidualUnits) {
    unitWarnings_->setChecked(s.TableUnitWarnings);
  } else {
    unitWarnings_->setEnabled(false);
  }

  ok_ = AddDialogButtons(this, v, false);

  // The run variables: known numeric variables in display order.
  const TProblemRec* m = Workspace.MainProblem;
  // The variable's index is stored as item data, so the range is kept by index and the name serves
  // for display.
  for (int var : RunVariableChoices()) {
    const QString name = FromEngineText(m->Var(var)->Name);
    firstVarList_->addItem(name, var);
    lastVarList_->addItem(name, var);
  }

  tableBox_->FillFromTables(s.SolveAllTables != 0);
  // Attached after the fill, so filling the box cannot run it. The range is reloaded first, then
  // OK is allowed while at least one table is chosen.
  tableBox_->OnChoice = [this](int item) {
    TableIDBoxChange(item);
    ok_->setEnabled(tableBox_->Chooser().ChosenCount() > 0);
  };
  const TTableForm* form = Tables.TableForms[tkParametric].get();
  // At least 1, so that an empty table does not push the spin boxes' maximum below their minimum.
  const int rows = Tables.TableRows[tkParametric] < 1 ? 1 : Tables.TableRows[tkParametric];
  // The maximum comes before the value because a spin box clamps to its range. With 10 rows, a
  // LastRun of 0 shows as 10, and a LastRun of 12 is cut to 10.
  spinFirst_->setMaximum(rows);
  spinLast_->setMaximum(rows);
  spinFirst_->setValue(Tables.FirstRun < 1 ? 1 : Tables.FirstRun);
  spinLast_->setValue(Tables.LastRun < 1 ? rows : Tables.LastRun);
  // A run variable other than 0 in the form opens that end by variable; without a form both ends
  // show numbers.
  ShowRunEnd(firstRunVar_, spinFirst_, firstVarList_, form ? form->FirstRunVariable : 0);
  ShowRunEnd(lastRunVar_, spinLast_, lastVarList_, form ? form->LastRunVariable : 0);
  // The numbers describe the range of one table, so with none or several chosen they are locked.
  if (tableBox_->Chooser().ChosenCount() != 1) {
    spinFirst_->setEnabled(false);
    spinLast_->setEnabled(false);
  }

  connect(firstRunVar_, qOverload<int>(&QComboBox::activated), this, [this] { FirstRunVarClick(); });
  connect(lastRunVar_, qOverload<int>(&QComboBox::activated), this, [this] { LastRunVarClick(); });
  connect(ok_, &QPushButton::clicked, this, [this] {
    if (OKBtnClick()) accept();
  });
}

// Shows one end of the range, with either the spin box or the list visible. A variable that is not
// in the list selects the first entry; in an empty list the selection stays at -1, which RunEnd
// reads as a number.
void TSolveTableDlg::ShowRunEnd(QComboBox* chooser, QSpinBox* spin, QComboBox* list, int variable) {
  const bool byVariable = variable != 0;
  chooser->setCurrentIndex(byVariable ? 1 : 0);
  spin->setVisible(!byVariable);
  list->setVisible(byVariable);
  if (byVariable) {
    const int at = list->findData(variable);
    list->setCurrentIndex(at >= 0 ? at : 0);
  }
}

// Swaps the spin box and the list after the user's pick. A list without a selection gets its first
// variable, since RunEnd needs a selection to count the end as by variable.
void TSolveTableDlg::FirstRunVarClick() {
  const bool byVariable = firstRunVar_->currentIndex() == 1;
  firstVarList_->setVisible(byVariable);
  spinFirst_->setVisible(!byVariable);
  if (byVariable && firstVarList_->currentIndex() < 0 && firstVarList_->count() > 0)
    firstVarList_->setCurrentIndex(0);
}

void TSolveTableDlg::LastRunVarClick() {
  const bool byVariable = lastRunVar_->currentIndex() == 1;
  lastVarList_->setVisible(byVariable);
  spinLast_->setVisible(!byVariable);
  if (byVariable && lastVarList_->currentIndex() < 0 && lastVarList_->count() > 0)
    lastVarList_->setCurrentIndex(0);
}

// The item counts tables from 1. With 0 or less, no parametric form, or a number of chosen tables
// other than one, the numbers are locked and the form is left alone.
void TSolveTableDlg::TableIDBoxChange(int item) {
  TTableForm* form = Tables.TableForms[tkParametric].get();
  if (item <= 0 || !form || tableBox_->Chooser().ChosenCount() != 1) {
    spinFirst_->setEnabled(false);
    spinLast_->setEnabled(false);
    return;
  }
  // Item 3 becomes tab 2. The form is switched first, and the row count and run range are read
  // after that.
  form->TabIndex = item - 1;
  form->TabControl1Change();
  const int rows = Tables.TableRows[tkParametric] < 1 ? 1 : Tables.TableRows[tkParametric];
  spinFirst_->setEnabled(true);
  spinLast_->setEnabled(true);
  // Both limits change before the values: going from 10 rows to 50, a last run of 50 set first
  // would be clamped to 10.
  spinFirst_->setMaximum(rows);
  spinLast_->setMaximum(rows);
  spinFirst_->setValue(form->FirstRun < 1 ? 1 : form->FirstRun);
  spinLast_->setValue(form->LastRun < 1 ? rows : form->LastRun);
}

bool TSolveTableDlg::OKBtnClick() {
  TSolveTableChoice c;
  c.Tables = tableBox_->Chooser().ChosenTables();
  c.TableCount = tableBox_->Chooser().TableCount();
  c.First = RunEnd(firstRunVar_, spinFirst_, firstVarList_);
  c.Last = RunEnd(lastRunVar_, spinLast_, lastVarList_);
  c.FirstText = ToEngineText(spinFirst_->text());
  c.LastText = ToEngineText(spinLast_->text());
  c.UpdateGuesses = updateGuess_->isChecked();
  c.StopOnError = stopOnError_->isChecked();
  c.UseDiagramInput = useDiagram_->isChecked();
  c.UnitWarnings = unitWarnings_->isChecked();
  c.Reverse = backwards_->isChecked();
  // The dialog is done once the runs start: hidden, it ends its modal loop
  // and gives the keys back to the program's windows (Esc then stops the
  // runs), and its OK cannot be pressed again meanwhile.
  c.BeforeRuns = [this] {
    ok_->setEnabled(false);
    hide();
  };
  // Passed along for SolveChosenTables to ask the run question with; an answer other than Yes
  // counts as No.
  auto question = [] { return DisplayMessage(MessageText(479), 6, true) == mrYes; };
  return SolveChosenTables(c, question);
}

}  // namespace kov
