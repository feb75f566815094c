/*
 * Lets the user pick calculated and measured variables from two lists and passes the picks to a
 * TUncertaintyPropagation held by reference, which must outlive the dialog. The lists are filled
 * from the propagation's own lists, and earlier picks are read back from the variables'
 * UncertaintyOrder and from UncertaintySettings(). Items carry the variable number as user data,
 * so later steps don't depend on the displayed text. The include button and an accepted drop both
 * end in MoveCurrent. OKClick hands over the selections, and in table mode the runs, before it
 * propagates; MacroLine then reads the propagation and the variable records, not the widgets.
 */
#include "analysis/ui/UncertDlg.h"

#include <QComboBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

#include "analysis/Uncertainty.h"
#include "analysis/ui/MeasuredUncertaintiesDlg.h"
#include "app/CommandState.h"
#include "app/FrameCommands.h"
#include "core/MessageNumbers.h"
#include "core/Records.h"
#include "core/RunState.h"
#include "core/VarNames.h"
#include "core/WorkspaceState.h"
#include "platform/TextCodec.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "tables/ui/TableDialogParts.h"

namespace kov {

namespace {

// Gives null when there is no main problem, so callers test the result before they read a record.
TVariableRec* MainVar(int v) { return Workspace.MainProblem ? Workspace.MainProblem->Var(v) : nullptr; }

QListWidgetItem* AddVariable(QListWidget* list, int var) {
  // A variable without a record still gets an item, with blank text, so the list keeps one row per
  // number given. The list owns the item from its construction on.
  const TVariableRec* r = MainVar(var);
  // A Module call's variable shows as the Solution window shows it.
  auto* item = new QListWidgetItem(FromEngineText(r ? ModuleVarDisplayName(r->Name) : std::string()), list);
  item->setData(Qt::UserRole, var);
  return item;
}

// No item gives 0, which lets callers pass currentItem() without a test of their own.
int VarOf(const QListWidgetItem* item) { return item ? item->data(Qt::UserRole).toInt() : 0; }

// An uncertainty as the macro line carries it: every digit that counts, so
// that the line repeats the propagation.
std::string UncertaintyText(Extended x) {
  // The L in the format needs a long double argument, so Extended has to stay that type. Fifteen
  // significant digits are written without trailing zeros: 0.05 gives "0.05" and one third gives
  // "0.333333333333333".
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.15Lg", x);
  return buffer;
}

}  // namespace

TUncert::TUncert(TUncertaintyPropagation& propagation, bool tableMode, QWidget* parent)
    : TDlgForm(parent), u_(propagation), tableMode_(tableMode) {
  setObjectName(QStringLiteral("Uncert"));
  setWindowTitle(QStringLiteral("Determine Propagation of Uncertainty"));
  // Stays set for the lifetime of the object, not just while it is shown; the destructor clears
  // it.
  Commands.Frame.DialogActive = true;
  auto* v = new QVBoxLayout(this);
  auto* lists = new QGridLayout;
  auto* label1 = new QLabel(QStringLiteral("Calculated variable"), this);
  label1->setObjectName(QStringLiteral("Label1"));
  auto* label2 = new QLabel(QStringLiteral("Measured variable(s)"), this);
  label2->setObjectName(QStringLiteral("Label2"));
  list1_ = new QListWidget(this);
  list1_->setObjectName(QStringLiteral("ListBox1"));
  list2_ = new QListWidget(this);
  list2_->setObjectName(QStringLiteral("ListBox2"));
  for (QListWidget* l : {list1_, list2_}) {
    // Each click toggles one item and leaves the others as they are, so several variables can be
    // chosen without a modifier key.
    l->setSelectionMode(QAbstractItemView::MultiSelection);
    l->setMinimumSize(170, 240);
  }
  // A directly computed variable may also be dragged to the measured list;
  // the lists themselves never rearrange by dragging.
  list1_->setDragEnabled(true);
  list1_->setDragDropMode(QAbstractItemView::DragOnly);
  list2_->setAcceptDrops(true);
  list2_->viewport()->setAcceptDrops(true);
  // Qt delivers the drag events of an item view to its viewport, so a filter on the list itself
  // would not see them.
  list2_->viewport()->installEventFilter(this);
  include_ = NamedButton(this, "IncludeBtn", ">");
  include_->setToolTip(QStringLiteral("Include variable in table"));
  include_->setFixedWidth(36);
  lists->addWidget(label1, 0, 0);
  lists->addWidget(label2, 0, 2);
  lists->addWidget(list1_, 1, 0);
  lists->addWidget(include_, 1, 1, Qt::AlignVCenter);
  lists->addWidget(list2_, 1, 2);
  move1_ = new QLabel(QStringLiteral("Red variables may be moved"), this);
  move1_->setObjectName(QStringLiteral("MoveLabel1"));
  move2_ = new QLabel(QStringLiteral("to the Measured variables list."), this);
  move2_->setObjectName(QStringLiteral("MoveLabel2"));
  for (QLabel* l : {move1_, move2_}) {
    l->setStyleSheet(QStringLiteral("color: red"));
    l->hide();
  }
  lists->addWidget(move1_, 2, 0, 1, 2);
  lists->addWidget(move2_, 3, 0, 1, 2);
  setUncert_ = NamedButton(this, "SetUncertB", "Set uncertainties");
  lists->addWidget(setUncert_, 2, 2, 2, 1);
  v->addLayout(lists);

  auto* table = new QHBoxLayout;
  tableId_ = new QComboBox(this);
  tableId_->setObjectName(QStringLiteral("TableIDBox"));
  firstL_ = new QLabel(QStringLiteral("First run"), this);
  firstL_->setObjectName(QStringLiteral("FirstL"));
  lastL_ = new QLabel(QStringLiteral("Last run"), this);
  lastL_->setObjectName(QStringLiteral("LastL"));
  spinFirst_ = new QSpinBox(this);
  spinFirst_->setObjectName(QStringLiteral("SpinFirst"));
  spinLast_ = new QSpinBox(this);
  spinLast_->setObjectName(QStringLiteral("SpinLast"));
  // The range has to come before the values are set below: a QSpinBox starts with a maximum of 99
  // and would cut a larger run number down to it.
  for (QSpinBox* s : {spinFirst_, spinLast_}) s->setRange(1, 99999);
  table->addWidget(tableId_, 1);
  table->addWidget(firstL_);
  table->addWidget(spinFirst_);
  table->addWidget(lastL_);
  table->addWidget(spinLast_);
  v->addLayout(table);
  ok_ = AddDialogButtons(this, v, false);

  // FormActivate.
  setUncert_->setEnabled(false);
  if (tableMode_) {
    HelpContext = 204;
    // A missing record still adds a blank entry. The combo index is used as the form's TabIndex,
    // so skipping one would shift the tables after it.
    for (const auto& rec : Tables.TableLists[tkParametric])
      tableId_->addItem(FromEngineText(rec ? rec->Name : std::string()));
    const TTableForm* form = Tables.TableForms[tkParametric].get();
    tableId_->setCurrentIndex(form ? form->TabIndex : 0);
    tableId_->setEnabled(tableId_->count() > 1);
    // Runs count from 1, so an unset FirstRun of 0 shows as 1. An unset LastRun becomes the row
    // count: with 10 rows and LastRun 0 the dialog offers runs 1 to 10.
    spinFirst_->setValue(std::max(u_.FirstRun, 1));
    spinLast_->setValue(u_.LastRun < 1 ? std::max(Tables.TableRows[tkParametric], 1) : u_.LastRun);
  } else {
    HelpContext = 203;
    for (QWidget* w : {static_cast<QWidget*>(tableId_), static_cast<QWidget*>(firstL_), static_cast<QWidget*>(lastL_),
                       static_cast<QWidget*>(spinFirst_), static_cast<QWidget*>(spinLast_)})
      w->hide();
  }
  // Both lists and the OK button must exist by now, because filling ends in handlers that read
  // both selections and set the button. The signals are connected afterwards, so the first fill
  // does not run the handlers once per item.
  FillCalculated();
  FillMeasured();
  SetOKEnabled();

  connect(list1_, &QListWidget::itemSelectionChanged, this, [this] { ListBox1Click(); });
  // The include button depends on the current item, which can change while the selection stays the
  // same; the selection signal alone would leave the button out of date.
  connect(list1_, &QListWidget::currentRowChanged, this, [this] { ListBox1Click(); });
  connect(list2_, &QListWidget::itemSelectionChanged, this, [this] { ListBox2Click(); });
  connect(include_, &QPushButton::clicked, this, [this] { IncludeBtnClick(); });
  connect(setUncert_, &QPushButton::clicked, this, [this] { SetUncertBClick(); });
  // QComboBox emits activated only for a choice by the user, so a setCurrentIndex from code does
  // not switch the table.
  connect(tableId_, qOverload<int>(&QComboBox::activated), this, [this](int i) { TableIDBoxChange(i); });
  connect(ok_, &QPushButton::clicked, this, [this] {
    if (OKClick()) accept();
  });
}

TUncert::~TUncert() {
  Commands.Frame.DialogActive = false;
  // An ordinary solve afterwards is not affected by the marks of this one.
  ClearSingleEquationMarks();
}

void TUncert::FillCalculated() {
  ok_->setEnabled(false);
  list1_->clear();
  include_->setVisible(!tableMode_);
  const TUncertaintySettings& s = UncertaintySettings();
  for (int var : u_.CalculatedList) {
    QListWidgetItem* item = AddVariable(list1_, var);
    if (u_.Movable(var)) item->setForeground(Qt::red);
    const TVariableRec* r = MainVar(var);
    // Either source is enough for a preselection: order 0 on the record, or an entry in CalcVars.
    // The array is used from slot 1, so a CalcCount of 2 looks at slots 1 and 2.
    bool stored = r && r->UncertaintyOrder == 0;
    for (int c = 1; c <= s.CalcCount && c <= MaxUncertainCalculated; ++c) stored = stored || s.CalcVars[static_cast<size_t>(c)] == var;
    item->setSelected(stored);
  }
  // NoUpdate makes the first row current without selecting it. The include button needs a current
  // item, but the user has not chosen this one.
  if (list1_->count() > 0 && list1_->currentRow() < 0) list1_->setCurrentRow(0, QItemSelectionModel::NoUpdate);
  UpdateMoveLabels();
  ListBox1Click();
}

void TUncert::FillMeasured() {
  list2_->clear();
  const TUncertaintySettings& s = UncertaintySettings();
  int selected = 0;
  for (int var : u_.MeasuredList) {
    QListWidgetItem* item = AddVariable(list2_, var);
    const TVariableRec* r = MainVar(var);
    bool stored = r && r->UncertaintyOrder >= 1 && r->UncertaintyOrder <= MaxUncertainMeasured;
    for (int j = 1; j <= s.MeasCount && j <= MaxUncertainMeasured; ++j) stored = stored || s.MeasVars[static_cast<size_t>(j)] == var;
    // Preselection stops at MaxUncertainMeasured even if more variables carry a mark; the rest are
    // listed unselected.
    if (stored && selected < MaxUncertainMeasured) {
      item->setSelected(true);
      ++selected;
    }
  }
  ListBox2Click();
}

void TUncert::UpdateMoveLabels() {
  bool any = false;
  for (int i = 0; i < list1_->count(); ++i) any = any || u_.Movable(VarOf(list1_->item(i)));
  move1_->setVisible(any && !tableMode_);
  move2_->setVisible(any && !tableMode_);
}

// A propagation needs at least one variable on each side, so both lists are asked whichever of
// them changed.
void TUncert::SetOKEnabled() { ok_->setEnabled(!list1_->selectedItems().isEmpty() && !list2_->selectedItems().isEmpty()); }

void TUncert::ListBox1Click() {
  // Two items are the minimum because a move takes one away, and one calculated variable has to
  // remain.
  include_->setEnabled(list1_->count() >= 2 && u_.Movable(VarOf(list1_->currentItem())));
  SetOKEnabled();
}

void TUncert::ListBox2Click() {
  setUncert_->setEnabled(!list2_->selectedItems().isEmpty());
  SetOKEnabled();
}

void TUncert::Choose(QListWidget* list, const QString& name, bool selected) {
  // The name is compared with the displayed text, which for a Module variable differs from the
  // record's name. Without a match, both selection and current item stay unchanged.
  const auto found = list->findItems(name, Qt::MatchExactly);
  if (found.isEmpty()) return;
  list->setCurrentItem(found.first(), QItemSelectionModel::NoUpdate);
  found.first()->setSelected(selected);
}

void TUncert::IncludeBtnClick() {
  // After a move another item is current, so whether it can be moved has to be asked again.
  if (MoveCurrent()) ListBox1Click();
}

bool TUncert::ListBox2DragOver() const {
  const QListWidgetItem* current = list1_->currentItem();
  return current && list1_->count() >= 2 && u_.Movable(VarOf(current));
}

void TUncert::ListBox2DragDrop() {
  if (ListBox2DragOver() && MoveCurrent()) SetOKEnabled();
}

bool TUncert::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list2_->viewport()) {
    const QEvent::Type t = event->type();
    if (t == QEvent::DragEnter || t == QEvent::DragMove || t == QEvent::Drop) {
      // Only an item of the calculated list is dragged in this dialog: what
      // comes from elsewhere is refused.
      auto* drag = static_cast<QDropEvent*>(event);
      const QWidget* from = qobject_cast<const QWidget*>(drag->source());
      const bool ours = (from == list1_ || from == list1_->viewport() || !from) &&
                        drag->mimeData() && drag->mimeData()->hasFormat(QStringLiteral("application/x-qabstractitemmodeldatalist"));
      if (!ours || !ListBox2DragOver()) {
        drag->ignore();
        // Returning true keeps the event from the list's own drop handling, which would otherwise
        // act on the item data itself; the move is made by MoveCurrent alone.
        return true;
      }
      drag->setDropAction(Qt::MoveAction);
      drag->accept();
      if (t == QEvent::Drop) ListBox2DragDrop();
      return true;
    }
  }
  return TDlgForm::eventFilter(watched, event);
}

bool TUncert::MoveCurrent() {
  QListWidgetItem* current = list1_->currentItem();
  const int var = VarOf(current);
  // The propagation decides first. If it refuses, neither list has been touched and the two sides
  // still agree.
  if (!current || !u_.MoveToMeasured(var)) return false;
  // The measured list keeps the engine's (name) order; what was chosen stays chosen.
  std::vector<int> chosen;
  // Numbers are kept, not item pointers, because clear() deletes the items. With A and C listed
  // and A selected, moving B gives A, B, C with A and B selected.
  for (QListWidgetItem* it : list2_->selectedItems()) chosen.push_back(VarOf(it));
  chosen.push_back(var);
  list2_->clear();
  for (int m : u_.MeasuredList) AddVariable(list2_, m)->setSelected(std::find(chosen.begin(), chosen.end(), m) != chosen.end());
  // takeItem hands the item over to the caller, so it has to be deleted here.
  delete list1_->takeItem(list1_->row(current));
  list1_->setCurrentRow(0, QItemSelectionModel::NoUpdate);
  setUncert_->setEnabled(true);
  UpdateMoveLabels();
  return true;
}

// Records the selected measured variables in list order, then opens the grid on them. OKClick also
// comes here when the propagation asks for the grid.
void TUncert::SetUncertBClick() {
  ClearUncertaintyPos(tableMode_);
  TUncertaintySettings& s = UncertaintySettings();
  int r = 0;
  for (int i = 0; i < list2_->count(); ++i) {
    QListWidgetItem* it = list2_->item(i);
    if (!it->isSelected() || s.MeasCount >= MaxUncertainMeasured) continue;
    ++s.MeasCount;
    s.MeasVars[static_cast<size_t>(s.MeasCount)] = VarOf(it);
    // Orders start at 1, since FillCalculated takes 0 as the mark of a calculated variable. If the
    // second and fifth rows are selected, they get orders 1 and 2.
    if (TVariableRec* rec = MainVar(VarOf(it))) rec->UncertaintyOrder = static_cast<int16_t>(++r);
  }
  TMeasuredUncertainties grid(tableMode_, this);
  grid.exec();
}

void TUncert::TableIDBoxChange(int index) {
  TTableForm* form = Tables.TableForms[tkParametric].get();
  const bool chosen = index >= 0 && form;
  if (chosen) {
    form->TabIndex = index;
    // The tab is switched before the runs and the candidate lists are read, so that both follow
    // the table just chosen.
    form->TabControl1Change();
    spinFirst_->setValue(std::max(Tables.FirstRun, 1));
    spinLast_->setValue(Tables.LastRun < 1 ? std::max(Tables.TableRows[tkParametric], 1) : Tables.LastRun);
    // The candidates are the columns of the table now shown: the lists of
    // the table left would offer columns that the propagation cannot fill.
    u_.RefillTableLists();
    FillCalculated();
    FillMeasured();
  }
  spinFirst_->setEnabled(chosen);
  spinLast_->setEnabled(chosen);
  SetOKEnabled();
}

bool TUncert::OKClick() {
  // Earlier picks are dropped first; otherwise a second OK after a failed one would add to them.
  u_.ClearChoice();
  for (int i = 0; i < list1_->count(); ++i)
    if (list1_->item(i)->isSelected()) u_.SelectCalculated(VarOf(list1_->item(i)));
  for (int i = 0; i < list2_->count(); ++i)
    if (list2_->item(i)->isSelected()) u_.SelectMeasured(VarOf(list2_->item(i)));
  if (tableMode_) {
    u_.FirstRun = spinFirst_->value();
    u_.LastRun = spinLast_->value();
  }
  // Cleared so that the code tested after Propagate comes from this attempt and not from an
  // earlier command.
  Run.ErrorCode = 0;
  if (u_.Propagate()) return true;
  // The grid opens while this dialog is still up, but closing it does not start the propagation
  // again. In table mode a failure always keeps the dialog open; a single propagation keeps it
  // open only for the three codes below.
  if (u_.GridRequested) SetUncertBClick();
  // A failed solve of a single propagation has been shown; its values stand.
  return !tableMode_ && Run.ErrorCode != msgUncertaintyLimit && Run.ErrorCode != msgUncertaintyNotSpecified &&
         Run.ErrorCode != msgUncertaintyNothingChosen;
}

std::string TUncert::MacroLine() const {
  std::vector<std::string> calculated;
  std::vector<TMeasuredUncertainty> measured;
  for (int v : u_.ChosenCalculated())
    if (const TVariableRec* r = MainVar(v)) calculated.push_back(r->Name);
  for (int v : u_.MeasuredList) {
    const TVariableRec* r = MainVar(v);
    // Going through MeasuredList and testing for membership writes the measured variables in list
    // order, not in the order they were chosen. Records supply the names here, so the line carries
    // engine names instead of the displayed Module form.
    if (!r || std::find(u_.ChosenMeasured().begin(), u_.ChosenMeasured().end(), v) == u_.ChosenMeasured().end()) continue;
    measured.push_back({r->Name, r->RelativeUncertainty != 0, UncertaintyText(r->Uncertainty)});
  }
  return UncertaintyMacroLine(calculated, measured);
}

}  // namespace kov
