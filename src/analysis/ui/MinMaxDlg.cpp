/*
 * Collects the choices for a minimum or maximum search and stores them; the search itself is not
 * started here. The constructor builds the controls, loads them from MinMaxSettings and then
 * connects the list handlers, so loading doesn't trigger them. List items carry their variable
 * number in Qt::UserRole, and filling_ silences the list handlers while code changes a list. OK
 * hands the raw texts and positions to ApplyMinMaxEntries, puts the focus on a refused field, then
 * asks for missing bounds. Run.MinMaxRunning is left true only when all of that succeeds, and a
 * rejected dialog clears it.
 */
#include "analysis/ui/MinMaxDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "analysis/MinMax.h"
#include "analysis/MinMaxChoice.h"
#include "analysis/MinMaxSettings.h"
#include "app/CommandState.h"
#include "app/FrameCommands.h"
#include "core/Messages.h"
#include "core/MessageNumbers.h"
#include "core/Numbers.h"
#include "core/Records.h"
#include "core/RunState.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"
#include "platform/TextCodec.h"
#include "solver/SolveDriver.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "tables/ui/TableDialogParts.h"
#include "views/ui/VarInfoDlg.h"
#include "core/Rounding.h"
#include "core/ui/UnkeptText.h"

namespace kov {

namespace {

QLineEdit* Edit(QWidget* parent, const char* name, const QString& text) {
  auto* e = new QLineEdit(text, parent);
  e->setObjectName(QString::fromLatin1(name));
  return e;
}

QSlider* TrackBar(QWidget* parent, const char* name, int low, int high) {
  auto* s = new QSlider(Qt::Horizontal, parent);
  s->setObjectName(QString::fromLatin1(name));
  s->setRange(low, high);
  s->setTickPosition(QSlider::TicksBelow);
  s->setTickInterval(1);
  // Qt's default page step of 10 would jump across the whole range of these short bars.
  s->setPageStep(1);
  return s;
}

QString MessageNumberText(Extended x) { return FromEngineText(FormatNumber(x, MakeFormat(3, 3))); }

}  // namespace

TMinMaxDlg::TMinMaxDlg(bool tableMode, QWidget* parent) : TDlgForm(parent), tableMode_(tableMode) {
  setObjectName(QStringLiteral("MinMaxDlg"));
  setWindowTitle(QStringLiteral("Find Minimum or Maximum"));
  // The destructor clears the flag, so it covers the dialog's whole life however the dialog
  // closes.
  Commands.Frame.DialogActive = true;
  const TMinMaxSettings& s = MinMaxSettings();
  // A count below one is taken as one here, where it selects the captions and the methods on
  // offer.
  const int dof = std::max(Workspace.MinMaxDegreesOfFreedom, 1);

  auto* v = new QVBoxLayout(this);
  auto* columns = new QHBoxLayout;
  v->addLayout(columns);

  // The objective.
  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel(QStringLiteral("Find minimum or maximum of"), this));
  list1_ = new QListWidget(this);
  list1_->setObjectName(QStringLiteral("ListBox1"));
  list1_->setMinimumSize(150, 220);
  left->addWidget(list1_, 1);
  showArrays1_ = new QCheckBox(QStringLiteral("Show array variables"), this);
  showArrays1_->setObjectName(QStringLiteral("ShowArrays1CB"));
  left->addWidget(showArrays1_);
  columns->addLayout(left);

  // The independent variables.
  auto* middle = new QVBoxLayout;
  select_ = new QLabel(this);
  select_->setObjectName(QStringLiteral("Select"));
  label2_ = new QLabel(dof == 1 ? QStringLiteral("independent variable") : QStringLiteral("independent variables"), this);
  label2_->setObjectName(QStringLiteral("Label2"));
  auto* selectRow = new QHBoxLayout;
  selectRow->addWidget(select_);
  selectRow->addWidget(label2_, 1);
  middle->addLayout(selectRow);
  list2_ = new QListWidget(this);
  list2_->setObjectName(QStringLiteral("ListBox2"));
  // Each click toggles one item; ListBox2Click keeps the number of selected items within the
  // limit.
  list2_->setSelectionMode(QAbstractItemView::MultiSelection);
  list2_->setMinimumSize(150, 220);
  middle->addWidget(list2_, 1);
  showArrays2_ = new QCheckBox(QStringLiteral("Show array variables"), this);
  showArrays2_->setObjectName(QStringLiteral("ShowArrays2CB"));
  middle->addWidget(showArrays2_);
  columns->addLayout(middle);

  // The method and its controls.
  auto* right = new QVBoxLayout;
  auto* sense = new QHBoxLayout;
  minimize_ = new QRadioButton(QStringLiteral("Minimize"), this);
  minimize_->setObjectName(QStringLiteral("MinimizeB"));
  maximize_ = new QRadioButton(QStringLiteral("Maximize"), this);
  maximize_->setObjectName(QStringLiteral("MaximizeB"));
  sense->addWidget(minimize_);
  sense->addWidget(maximize_);
  right->addLayout(sense);
  auto* method = new QGroupBox(QStringLiteral("Method"), this);
  method->setObjectName(QStringLiteral("MethodGroup"));
  auto* mv = new QVBoxLayout(method);
  const bool one = dof == 1;
  // The position plus one is the stored method number, so numbers 1 and 2 mean different searches
  // with one independent variable than with several.
  const char* captions[4] = {one ? "Golden Section search" : "Direct search method",
                             one ? "Quadratic approximations" : "Variable metric method", "Genetic method",
                             "Nelder-Mead simplex method"};
  for (int k = 0; k < 4; ++k) {
    algorithm_[k] = new QRadioButton(QString::fromLatin1(captions[k]), method);
    algorithm_[k]->setObjectName(QStringLiteral("Algorithm%1").arg(k + 1));
    mv->addWidget(algorithm_[k]);
    // clicked comes from the user only. Checking a button in code doesn't run the handler, which
    // is why the constructor calls ShowGenetic itself further down.
    connect(algorithm_[k], &QRadioButton::clicked, this, [this] { AlgorithmClick(); });
  }
  algorithm_[2]->setVisible(!one);
  algorithm_[3]->setVisible(!one);
  right->addWidget(method);

  auto* controls = new QGridLayout;
  maxItLabel_ = new QLabel(QStringLiteral("Max. function calls"), this);
  maxItLabel_->setObjectName(QStringLiteral("MaxItLabel"));
  maxIt_ = Edit(this, "MaxItV", QStringLiteral("200"));
  relConvLabel_ = new QLabel(QStringLiteral("Rel. conv. tolerance"), this);
  relConvLabel_->setObjectName(QStringLiteral("RelConvLabel"));
  tol_ = Edit(this, "TolV", QStringLiteral("1.000E-04"));
  controls->addWidget(maxItLabel_, 0, 0);
  controls->addWidget(maxIt_, 0, 1);
  controls->addWidget(relConvLabel_, 1, 0);
  controls->addWidget(tol_, 1, 1);
  indPanel_ = NamedButton(this, "IndPanel", "No. of Individuals");
  genPanel_ = NamedButton(this, "GenPanel", "No. of Generations");
  mutPanel_ = NamedButton(this, "MutPanel", "Max. Mutation Rate");
  // The flat buttons look like captions, but a click on one swaps its track bar for an edit and
  // back.
  for (QPushButton* b : {indPanel_, genPanel_, mutPanel_}) b->setFlat(true);
  individuals_ = TrackBar(this, "IndividualsTB", 4, 8);
  generations_ = TrackBar(this, "GenerationsTB", 1, 8);
  mutation_ = TrackBar(this, "MaxMutationRateTB", 1, 8);
  indEdit_ = Edit(this, "IndEdit", QString());
  genEdit_ = Edit(this, "GenEdit", QString());
  mutEdit_ = Edit(this, "MutEdit", QString());
  int row = 2;
  for (auto [panel, bar, edit] : {std::tuple{indPanel_, individuals_, indEdit_}, std::tuple{genPanel_, generations_, genEdit_},
                                  std::tuple{mutPanel_, mutation_, mutEdit_}}) {
    controls->addWidget(panel, row, 0);
    // Bar and edit share one grid cell, since ShowGenetic shows at most one of the two.
    controls->addWidget(bar, row, 1);
    controls->addWidget(edit, row, 1);
    edit->hide();
    ++row;
  }
  right->addLayout(controls);
  stopOnError_ = new QCheckBox(QStringLiteral("Stop if error occurs"), this);
  stopOnError_->setObjectName(QStringLiteral("StoponErrorCB"));
  right->addWidget(stopOnError_);
  bounds_ = NamedButton(this, "BoundsB", "Bounds");
  right->addWidget(bounds_);

  tableGroup_ = new QGroupBox(QStringLiteral("Table"), this);
  tableGroup_->setObjectName(QStringLiteral("TableGroupBox"));
  auto* tg = new QGridLayout(tableGroup_);
  tableId_ = new QComboBox(tableGroup_);
  tableId_->setObjectName(QStringLiteral("TableIDBox"));
  spinFirst_ = new QSpinBox(tableGroup_);
  spinFirst_->setObjectName(QStringLiteral("SpinFirst"));
  spinLast_ = new QSpinBox(tableGroup_);
  spinLast_->setObjectName(QStringLiteral("SpinLast"));
  // The range is wider than a table may be; OKBtnClick fits the runs to the real number of rows.
  for (QSpinBox* sp : {spinFirst_, spinLast_}) sp->setRange(1, 99999);
  update_ = new QCheckBox(QStringLiteral("Update guesses"), tableGroup_);
  update_->setObjectName(QStringLiteral("Update"));
  tg->addWidget(tableId_, 0, 0, 1, 4);
  tg->addWidget(new QLabel(QStringLiteral("First"), tableGroup_), 1, 0);
  tg->addWidget(spinFirst_, 1, 1);
  tg->addWidget(new QLabel(QStringLiteral("Last"), tableGroup_), 1, 2);
  tg->addWidget(spinLast_, 1, 3);
  tg->addWidget(update_, 2, 0, 1, 4);
  right->addWidget(tableGroup_);
  right->addStretch(1);
  columns->addLayout(right);

  auto* logRow = new QHBoxLayout;
  logFile_ = new QCheckBox(this);
  logFile_->setObjectName(QStringLiteral("LogFileCB"));
  // The three states stand for the log modes: checked is 1, partly checked is 2 and unchecked is
  // 0. OKBtnClick maps them back the same way.
  logFile_->setTristate(true);
  logName_ = Edit(this, "LogFileNameEdit", QString());
  logRow->addWidget(logFile_);
  logRow->addWidget(logName_, 1);
  v->addLayout(logRow);
  QPushButton* ok = AddDialogButtons(this, v, false);

  // FormActivate.
  if (tableMode_) {
    HelpContext = 47;
    const TTableForm* form = Tables.TableForms[tkParametric].get();
    const std::string tab = form ? form->TableName : std::string();
    tableId_->addItem(QStringLiteral(" ") + FromEngineText(tab));
    setWindowTitle(QStringLiteral("Minimize or Maximize Table ") + tableId_->currentText());
    const int rows = std::max(Tables.TableRows[tkParametric], 1);
    // Stored runs may not fit the present table. With 10 rows a first run of 15 shows as 10, and a
    // last run of 0, meaning unset, also shows as 10.
    spinFirst_->setValue(std::clamp(Tables.FirstRun, 1, rows));
    spinLast_->setValue(Tables.LastRun < 1 ? rows : std::min(Tables.LastRun, rows));
    update_->setChecked(Commands.SolveTable.UpdateGuessesInTable != 0);
  } else {
    HelpContext = 46;
    tableGroup_->hide();
  }
  int methodNo = s.Method;
  // Methods 3 and 4 are hidden with one independent variable, so a stored 4 becomes 2 here. Any
  // number outside 1 to 4 also becomes 2, which keeps the index into algorithm_ valid.
  if (one && methodNo > 2) methodNo = 2;
  if (methodNo < 1 || methodNo > 4) methodNo = 2;
  candidates_ = MinMaxCandidates(tableMode_);
  logFile_->setCheckState(s.LogMode == 1 ? Qt::Checked : s.LogMode == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
  // Called by hand because setCheckState doesn't emit clicked; it sets the caption that goes with
  // the state.
  LogFileCBClick();
  logName_->setText(FromFileName(s.LogFileName));
  showArrays1_->setChecked(s.ShowArrays1 != 0);
  showArrays2_->setChecked(s.ShowArrays2 != 0);
  // The check boxes must be set before this, as their state decides whether array elements are
  // listed.
  FillList(list1_, showArrays1_->isChecked());
  FillList(list2_, showArrays2_->isChecked());
  (s.Maximise ? maximize_ : minimize_)->setChecked(true);
  algorithm_[methodNo - 1]->setChecked(true);
  individuals_->setValue(IndividualsPosition(s.Individuals));
  generations_->setValue(GenerationsPosition(s.Generations));
  // Position 0 means that a rate was typed; the hidden bar then rests at 3.
  mutation_->setValue(s.MutationPos > 0 ? s.MutationPos : 3);
  if (methodNo == 3) {
    // A negative count marks a typed number: -50 shows as 50 in the edit. The "typed" property
    // records which of edit and bar is in force, and both ShowGenetic and OKBtnClick read it.
    if (s.Individuals < 0) {
      indEdit_->setText(QString::number(-s.Individuals));
      indEdit_->setProperty("typed", true);
    }
    if (s.Generations < 0) {
      genEdit_->setText(QString::number(-s.Generations));
      genEdit_->setProperty("typed", true);
    }
    if (s.MutationPos == 0) {
      // A stored rate that isn't positive shows as 0.1.
      mutEdit_->setText(MessageNumberText(s.MutationRate > 0 ? s.MutationRate : 0.1L));
      mutEdit_->setProperty("typed", true);
    }
  }
  maxIt_->setText(QString::number(s.MaxCalls));
  // Must follow the "typed" marks above, which decide between edits and bars.
  ShowGenetic(methodNo == 3);
  tol_->setText(FromEngineText(FormatNumberPlain(s.Tolerance, MakeFormat(fkExponential, 3))));
  select_->setText(QStringLiteral("Select %1").arg(Workspace.MinMaxDegreesOfFreedom));
  // Row 0 is the choice when the stored objective no longer exists; ChooseObjective also falls
  // back to it when the objective isn't listed.
  list1_->setCurrentRow(0);
  if (TProblemRec* m = Workspace.MainProblem; m && m->Var(s.Objective))
    ChooseObjective(FromEngineText(MinMaxDisplayName(s.Objective)));
  std::vector<int> stored;
  // Vars counts from 1. Variables stored beyond the present number of degrees of freedom are
  // dropped.
  for (int i = 1; i <= std::min<int>(s.VarCount, Workspace.MinMaxDegreesOfFreedom); ++i)
    stored.push_back(s.Vars[static_cast<size_t>(i)]);
  SelectByName(list2_, stored);
  stopOnError_->setChecked(s.StopOnError != 0);

  connect(list1_, &QListWidget::currentRowChanged, this, [this] { ListBox1Click(); });
  connect(list2_, &QListWidget::itemSelectionChanged, this, [this] { ListBox2Click(); });
  connect(showArrays1_, &QCheckBox::clicked, this, [this] { ShowArrays1CBClick(); });
  connect(showArrays2_, &QCheckBox::clicked, this, [this] { ShowArrays2CBClick(); });
  connect(logFile_, &QCheckBox::clicked, this, [this] { LogFileCBClick(); });
  connect(indPanel_, &QPushButton::clicked, this, [this] { IndPanelClick(); });
  connect(genPanel_, &QPushButton::clicked, this, [this] { GenPanelClick(); });
  connect(mutPanel_, &QPushButton::clicked, this, [this] { MutPanelClick(); });
  connect(bounds_, &QPushButton::clicked, this, [this] { BoundsBClick(); });
  connect(ok, &QPushButton::clicked, this, [this] {
    if (OKBtnClick()) accept();
  });
  // Cancel and Esc arrive here, so the flag can't stay set from an earlier state.
  connect(this, &QDialog::rejected, this, [] { Run.MinMaxRunning = false; });
  TellUnkeptCharactersInBoxes(this, "the Min/Max settings");
}

TMinMaxDlg::~TMinMaxDlg() { Commands.Frame.DialogActive = false; }

// Rebuilds a list from candidates_, leaving out array elements unless they are asked for.
// Selection and current row are lost, so callers that want to keep them save them first. Each
// candidate must exist in the main problem, because its record is read without a test.
void TMinMaxDlg::FillList(QListWidget* list, bool showArrays) {
  filling_ = true;
  list->clear();
  for (int var : candidates_) {
    const TVariableRec* r = Workspace.MainProblem->Var(var);
    if (!showArrays && IsArrayElementName(r->Name)) continue;
    auto* item = new QListWidgetItem(FromEngineText(MinMaxDisplayName(var)), list);
    item->setData(Qt::UserRole, var);
  }
  filling_ = false;
  // Only an empty objective list is reported; an empty list of independent variables passes
  // silently.
  if (list == list1_ && list1_->count() == 0) {
    SetMessageParam(1, "");
    DisplayMessage(MessageText(694), 4, true);
  }
}

// The numbers come in list order, not in the order of the clicks.
std::vector<int> TMinMaxDlg::SelectedVars(const QListWidget* list) const {
  std::vector<int> vars;
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->isSelected()) vars.push_back(list->item(i)->data(Qt::UserRole).toInt());
  return vars;
}

// Adds to the selection without clearing it, so it is meant for a freshly filled list. Variables
// that aren't listed, such as hidden array elements, are skipped.
void TMinMaxDlg::SelectByName(QListWidget* list, const std::vector<int>& vars) {
  filling_ = true;
  for (int var : vars) {
    const QString name = FromEngineText(MinMaxDisplayName(var));
    const auto found = list->findItems(name, Qt::MatchExactly);
    if (!found.isEmpty()) found.first()->setSelected(true);
  }
  filling_ = false;
}

void TMinMaxDlg::ChooseObjective(const QString& name) {
  const auto found = list1_->findItems(name, Qt::MatchExactly);
  list1_->setCurrentRow(found.isEmpty() ? 0 : list1_->row(found.first()));
}

void TMinMaxDlg::ChooseVariable(const QString& name, bool selected) {
  const auto found = list2_->findItems(name, Qt::MatchExactly);
  if (found.isEmpty()) return;
  // NoUpdate makes the item current without touching the selection. It has to be current before it
  // is selected, because ListBox2Click spares the current item when it drops one too many.
  list2_->setCurrentItem(found.first(), QItemSelectionModel::NoUpdate);
  found.first()->setSelected(selected);
}

void TMinMaxDlg::ListBox1Click() {
  if (filling_ || !list1_->currentItem()) return;
  const int objective = list1_->currentItem()->data(Qt::UserRole).toInt();
  // The objective wins: if the new one is also selected as an independent variable, it is
  // deselected there with a beep.
  for (int i = 0; i < list2_->count(); ++i) {
    QListWidgetItem* it = list2_->item(i);
    if (it->isSelected() && it->data(Qt::UserRole).toInt() == objective) {
      ThrottledBeep();
      filling_ = true;
      it->setSelected(false);
      filling_ = false;
    }
  }
}

void TMinMaxDlg::ListBox2Click() {
  if (filling_) return;
  filling_ = true;
  const int dof = Workspace.MinMaxDegreesOfFreedom;
  // One too many: the earliest other selected item gives way to the one
  // just clicked.
  while (static_cast<int>(SelectedVars(list2_).size()) > dof) {
    bool dropped = false;
    for (int i = 0; i < list2_->count() && !dropped; ++i) {
      QListWidgetItem* it = list2_->item(i);
      if (it->isSelected() && it != list2_->currentItem()) {
        it->setSelected(false);
        dropped = true;
      }
    }
    // With a limit of 0 the current item may be the only one left; without this exit the loop
    // would never end.
    if (!dropped) break;
  }
  // Here the click on the second list loses: the objective can't become an independent variable.
  // Since this runs after the trimming, such a click may also cost an earlier selection.
  const int objective = list1_->currentItem() ? list1_->currentItem()->data(Qt::UserRole).toInt() : 0;
  for (int i = 0; i < list2_->count(); ++i) {
    QListWidgetItem* it = list2_->item(i);
    if (it->isSelected() && it->data(Qt::UserRole).toInt() == objective) {
      ThrottledBeep();
      it->setSelected(false);
    }
  }
  filling_ = false;
}

void TMinMaxDlg::ShowArrays1CBClick() {
  // Read before FillList clears the list. If hiding the arrays removes the objective, the first
  // row takes its place.
  const int objective = list1_->currentItem() ? list1_->currentItem()->data(Qt::UserRole).toInt() : 0;
  FillList(list1_, showArrays1_->isChecked());
  list1_->setCurrentRow(0);
  if (objective) ChooseObjective(FromEngineText(MinMaxDisplayName(objective)));
}

void TMinMaxDlg::ShowArrays2CBClick() {
  // Selected array elements are lost when the arrays are hidden, and showing them again doesn't
  // bring them back.
  const std::vector<int> chosen = SelectedVars(list2_);
  FillList(list2_, showArrays2_->isChecked());
  SelectByName(list2_, chosen);
}

// Swaps the two sets of controls: the genetic method uses individuals, generations and mutation
// rate, the others the call limit and the tolerance.
void TMinMaxDlg::ShowGenetic(bool genetic) {
  for (QWidget* w : {static_cast<QWidget*>(indPanel_), static_cast<QWidget*>(genPanel_), static_cast<QWidget*>(mutPanel_)})
    w->setVisible(genetic);
  // A typed value shows its edit in place of the track bar.
  for (auto [edit, bar] : {std::pair{indEdit_, individuals_}, std::pair{genEdit_, generations_}, std::pair{mutEdit_, mutation_}}) {
    const bool typed = edit->property("typed").toBool();
    edit->setVisible(genetic && typed);
    bar->setVisible(genetic && !typed);
  }
  for (QWidget* w : {static_cast<QWidget*>(maxIt_), static_cast<QWidget*>(tol_), static_cast<QWidget*>(maxItLabel_),
                     static_cast<QWidget*>(relConvLabel_)})
    w->setVisible(!genetic);
}

void TMinMaxDlg::AlgorithmClick() { ShowGenetic(algorithm_[2]->isChecked()); }

void TMinMaxDlg::LogFileCBClick() {
  switch (logFile_->checkState()) {
    case Qt::PartiallyChecked: logFile_->setText(QStringLiteral("Log best points")); break;
    case Qt::Checked: logFile_->setText(QStringLiteral("Log all points")); break;
    default: logFile_->setText(QStringLiteral("Log results to:")); break;
  }
}

// Switches between bar and typed number and carries the value across. The property still tells the
// old state while the value is copied and is flipped afterwards; AlgorithmClick then shows the
// right control. Text that isn't a whole number counts as 32.
void TMinMaxDlg::IndPanelClick() {
  if (!indEdit_->property("typed").toBool()) {
    indEdit_->setText(QString::number(IndividualsOfPosition(individuals_->value())));
  } else {
    bool ok = false;
    int n = indEdit_->text().trimmed().toInt(&ok);
    if (!ok) n = 32;
    individuals_->setValue(IndividualsPosition(n));
  }
  indEdit_->setProperty("typed", !indEdit_->property("typed").toBool());
  AlgorithmClick();
}

void TMinMaxDlg::GenPanelClick() {
  if (!genEdit_->property("typed").toBool()) {
    genEdit_->setText(QString::number(GenerationsOfPosition(generations_->value())));
  } else {
    bool ok = false;
    int n = genEdit_->text().trimmed().toInt(&ok);
    if (!ok) n = 64;
    // A minus sign is dropped, so -64 gives the same position as 64.
    generations_->setValue(GenerationsPosition(std::abs(n)));
  }
  genEdit_->setProperty("typed", !genEdit_->property("typed").toBool());
  AlgorithmClick();
}

void TMinMaxDlg::MutPanelClick() {
  if (!algorithm_[2]->isChecked()) return;
  if (!mutEdit_->property("typed").toBool()) {
    mutEdit_->setText(MessageNumberText(MutationRateOfPosition(mutation_->value())));
  } else {
    Extended rate = 0;
    if (!TryParseNumber(ToEngineText(mutEdit_->text().trimmed()), rate) || rate < 0) rate = 0.1L;
    // Position 8 corresponds to a rate of 0.7. A typed 0.35 gives 0.35 * 8 / 0.7 = 4, while 0.1
    // gives 1.14 and so 1; a rate of 1 gives 11 and is held at 8.
    mutation_->setValue(std::clamp(RoundHalfAwayToInt(static_cast<double>(rate * 8 / 0.7L)), 1, 8));
  }
  mutEdit_->setProperty("typed", !mutEdit_->property("typed").toBool());
  AlgorithmClick();
}

// Lends the Variable Information dialog a display list of just the selected variables, then
// applies their guesses and limits. The dialog opens again until no variable raises an error, and
// the borrowed state is put back at the end.
void TMinMaxDlg::BoundsBClick() {
  const std::vector<int> vars = SelectedVars(list2_);
  TProblemRec* m = Workspace.MainProblem;
  if (vars.empty() || !m) return;
  // The Variable Information dialog shows the independent variables only.
  const int16_t savedCount = m->Model.DisplayCount;
  const std::vector<int16_t> savedList = m->Model.DisplayList;
  // The list is used from index 1, so entry 0 is a filler and DisplayCount is one less than the
  // list's size.
  m->Model.DisplayList.assign(1, 0);
  for (int var : vars) m->Model.DisplayList.push_back(static_cast<int16_t>(var));
  m->Model.DisplayCount = static_cast<int16_t>(vars.size());
  const bool wasRunning = Run.MinMaxRunning;
  Run.MinMaxRunning = true;
  for (bool again = true; again;) {
    again = false;
    // Cleared on each round, so that the test below sees only errors raised in this one.
    Run.ErrorCode = 0;
    {
      TVarInfoDlg info(false, this, false);
      info.exec();
    }
    const TCurrentProblemScope inMain(m);
    for (int var : vars) {
      // A guess outside bounds that are both set starts the search in the
      // middle of them (as OK does), not at the nearer bound where applying
      // the guess would leave it.
      if (TVariableRec* v = m->Var(var);
          v && v->Lower <= v->Upper && v->Upper < BlankValue && v->Lower > -BlankValue &&
          (v->Guess < v->Lower || v->Guess > v->Upper))
        v->Guess = (v->Lower + v->Upper) / 2;
      ApplyGuessAndLimits(var, true);
      if (Run.ErrorCode > 0) {
        std::string text = Run.ErrorCode == msgTextInErrorText ? Run.ErrorText : MessageText(Run.ErrorCode);
        // Only the first sentence is shown: the text is cut at the first full stop followed by two
        // spaces, and the stop is kept.
        const size_t cut = text.find(".  ");
        if (cut != std::string::npos) text.resize(cut + 1);
        DisplayMessage(text, 0, true);
        again = true;
        // The variables after the failing one are not applied in this round; the next round starts
        // again from the first.
        break;
      }
    }
  }
  Run.ErrorCode = 0;
  Run.MinMaxRunning = wasRunning;
  m->Model.DisplayList = savedList;
  m->Model.DisplayCount = savedCount;
}

// Repeats until no independent variable lacks bounds. Any answer other than Yes gives up, and OK
// then leaves the dialog open.
bool TMinMaxDlg::BoundsChecked() {
  while (!MinMaxUnboundedVariables().empty()) {
    if (DisplayMessage(MessageText(240), 5, true) != mrYes) return false;
    BoundsBClick();
  }
  return true;
}

// Puts the user back on a refused field with its text selected for overtyping. Without a field it
// only beeps.
void TMinMaxDlg::Refuse(QWidget* field) {
  ThrottledBeep();
  if (!field) return;
  field->setFocus();
  if (auto* e = qobject_cast<QLineEdit*>(field)) e->selectAll();
}

bool TMinMaxDlg::OKBtnClick() {
  Run.MinMaxGeneration = 0;
  Run.MinMaxRunning = false;
  if (tableMode_) {
    const int rows = std::max(Tables.TableRows[tkParametric], 1);
    Commands.SolveTable.UpdateGuessesInTable = update_->isChecked() ? 1 : 0;
    // A first run past the end restarts at 1, which also keeps the lower limit of the clamp below
    // from exceeding the upper one. With 10 rows, runs 12 to 5 become 1 to 5, and runs 4 to 2
    // become 4 to 4. These values stay stored even if a later entry is refused.
    Tables.FirstRun = spinFirst_->value() > rows ? 1 : spinFirst_->value();
    Tables.LastRun = std::clamp(spinLast_->value(), Tables.FirstRun, rows);
  }
  TMinMaxEntries e;
  e.StopOnError = stopOnError_->isChecked();
  e.Maximise = !minimize_->isChecked();
  // The genetic method is the remaining case, so it is also the result if no button is checked.
  e.Method = algorithm_[0]->isChecked() ? 1 : algorithm_[1]->isChecked() ? 2 : algorithm_[3]->isChecked() ? 4 : 3;
  // Typed flag, position and text are all passed for each genetic setting, so hidden controls
  // travel along with visible ones.
  e.IndividualsTyped = indEdit_->property("typed").toBool();
  e.GenerationsTyped = genEdit_->property("typed").toBool();
  e.MutationTyped = mutEdit_->property("typed").toBool();
  e.IndividualsPos = individuals_->value();
  e.GenerationsPos = generations_->value();
  e.MutationPos = mutation_->value();
  e.IndividualsText = ToEngineText(indEdit_->text());
  e.GenerationsText = ToEngineText(genEdit_->text());
  e.MutationText = ToEngineText(mutEdit_->text());
  e.MaxCallsText = ToEngineText(maxIt_->text());
  e.ToleranceText = ToEngineText(tol_->text());
  // 0 stands for no objective.
  e.Objective = list1_->currentItem() ? list1_->currentItem()->data(Qt::UserRole).toInt() : 0;
  e.Vars = SelectedVars(list2_);
  e.LogMode = logFile_->checkState() == Qt::Checked ? 1 : logFile_->checkState() == Qt::PartiallyChecked ? 2 : 0;
  // A file name: every character of it reaches the file system.
  e.LogFileName = ToFileName(logName_->text().trimmed());
  // A refused entry ends OK with the dialog still open and the focus on the field concerned.
  switch (ApplyMinMaxEntries(e)) {
    case TMinMaxField::None: break;
    case TMinMaxField::MaxCalls: Refuse(maxIt_); return false;
    case TMinMaxField::Tolerance: Refuse(tol_); return false;
    case TMinMaxField::Individuals: Refuse(indEdit_); return false;
    case TMinMaxField::Generations: Refuse(genEdit_); return false;
    case TMinMaxField::Mutation: Refuse(mutEdit_); return false;
    case TMinMaxField::Objective: Refuse(list1_); return false;
    case TMinMaxField::Variables: list2_->setFocus(); return false;
  }
  if (!BoundsChecked()) return false;
  // From here on nothing refuses, so the running flag and the changed mark are set only for a
  // complete set of entries.
  TMinMaxSettings& s = MinMaxSettings();
  Run.MinMaxRunning = true;
  Workspace.DocumentSaved = false;
  s.ShowArrays1 = showArrays1_->isChecked() ? 1 : 0;
  s.ShowArrays2 = showArrays2_->isChecked() ? 1 : 0;
  // Reads the stored settings, so it has to come after ApplyMinMaxEntries. The log needs both a
  // mode and a file name; without a name no log is opened.
  if (s.LogMode != 0 && !s.LogFileName.empty()) OpenMinMaxLog();
  RecordMacroLine(MinMaxMacroLine());
  return true;
}

}  // namespace kov
