/*
 * Lets the user pick the variables that form the columns of a new parametric table or of existing
 * ones. The vectors vars_ and columns_ hold the real state and the two list widgets only display
 * it: an action reads the selection into the vectors, moves entries between them and has ShowLists
 * rebuild both widgets. New-table mode turns columns_ into a table on OK. Insert mode writes
 * columns_ to each chosen table on Apply or OK, and Cancel restores the backup taken in the
 * constructor.
 */
#include "tables/ui/NewTableDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/FrameCommands.h"
#include "app/TableCommands.h"
#include "core/Messages.h"
#include "core/ui/UnkeptText.h"
#include "platform/TextCodec.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "tables/ui/TableChooserBox.h"
#include "tables/ui/TableDialogParts.h"
#include "tables/ui/TableWindow.h"

namespace kov {

namespace {

QListWidget* List(QWidget* parent, const char* name) {
  QListWidget* l = NamedList(parent, name);
  // Each click toggles one item and leaves the others selected. The double click and drag code
  // below has to allow for that.
  l->setSelectionMode(QAbstractItemView::MultiSelection);
  l->setMinimumSize(170, 220);
  return l;
}

}  // namespace

TNewTableDlg::TNewTableDlg(bool insertMode, bool tableChoiceEnabled, QWidget* parent)
    : TDlgForm(parent), insertMode_(insertMode) {
  setObjectName(QStringLiteral("NewTableDlg"));
  HelpContext = 51;
  UseBoldFont(this);
  // Noted before the table box can switch tabs; the destructor goes back to it in insert mode.
  if (const TTableForm* f = Tables.TableForms[tkParametric].get()) previousTable_ = f->TableNo;

  auto* v = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  auto* nameLabel = new QLabel(QStringLiteral("Table:"), this);
  nameEdit_ = new QLineEdit(this);
  nameEdit_->setObjectName(QStringLiteral("TableNameEdit"));
  tableBox_ = new TTableChooserBox(this);
  tableBox_->ChooseCurrentWhenEmpty = true;
  auto* runsLabel = new QLabel(QStringLiteral("No. of Runs"), this);
  spinRuns_ = new QSpinBox(this);
  spinRuns_->setObjectName(QStringLiteral("SpinRuns"));
  spinRuns_->setRange(1, 99999);
  spinRuns_->setValue(10);
  top->addWidget(nameLabel);
  top->addWidget(nameEdit_, 1);
  top->addWidget(tableBox_, 1);
  top->addSpacing(12);
  top->addWidget(runsLabel);
  top->addWidget(spinRuns_);
  v->addLayout(top);

  auto* lists = new QGridLayout;
  lists->addWidget(new QLabel(QStringLiteral("Variables in equations"), this), 0, 0);
  lists->addWidget(new QLabel(QStringLiteral("Variables in table"), this), 0, 2);
  varList_ = List(this, "VarList");
  tableList_ = List(this, "TableList");
  include_ = NamedButton(this, "IncludeBtn", "Add");
  include_->setToolTip(QStringLiteral("Include variable in table"));
  exclude_ = NamedButton(this, "ExcludeBtn", "Remove");
  exclude_->setToolTip(QStringLiteral("Remove variable from table"));
  auto* middle = new QVBoxLayout;
  middle->addStretch(1);
  middle->addWidget(include_);
  middle->addWidget(exclude_);
  middle->addStretch(1);
  lists->addWidget(varList_, 1, 0);
  lists->addLayout(middle, 1, 1);
  lists->addWidget(tableList_, 1, 2);
  v->addLayout(lists);

  showArrays_ = new QCheckBox(QStringLiteral("Show Array Variables"), this);
  showArrays_->setObjectName(QStringLiteral("ShowArrayVars"));
  showArrays_->setChecked(true);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(showArrays_);
  ok_ = AddDialogButtons(this, bottom, true);
  // Found by its object name, so the name has to match the one AddDialogButtons gives the button.
  apply_ = findChild<QPushButton*>(QStringLiteral("Apply"));
  v->addLayout(bottom);

  // Both modes build all the controls and hide the ones they do not use, so SetButtons can work on
  // them without asking for the mode.
  if (insertMode_) {
    setWindowTitle(QStringLiteral("Insert/Delete Variables"));
    // Taken before anything can be applied, as CancelBtnClick restores from it.
    if (TTableForm* f = Tables.TableForms[tkParametric].get()) backup_.Take(*f);
    nameLabel->setText(QStringLiteral("Table:"));
    nameEdit_->hide();
    runsLabel->hide();
    spinRuns_->hide();
    tableBox_->FillFromTables(false);
    if (!tableChoiceEnabled) tableBox_->setEnabled(false);
    tableBox_->OnChoice = [this](int item) { TableIDBoxChange(item); };
    FillTableList();
  } else {
    setWindowTitle(QStringLiteral("New Parametric Table"));
    apply_->hide();
    tableBox_->hide();
    nameEdit_->setText(FromEngineText(ProposedTableName()));
    FillVarList();
  }
  ShowLists();

  for (QListWidget* l : {varList_, tableList_}) {
    l->viewport()->installEventFilter(this);
    connect(l, &QListWidget::itemSelectionChanged, this, [this, l] {
      // A click in one list clears the selection of the other.
      QListWidget* other = l == varList_ ? tableList_ : varList_;
      if (!l->selectedItems().isEmpty() && !other->selectedItems().isEmpty()) {
        // Blocked so that clearing the other list does not run this handler again. ReadSelection
        // below then takes in both lists in their final state.
        QSignalBlocker block(other);
        other->clearSelection();
      }
      ReadSelection();
      SetButtons();
    });
  }
  // A click on an item that was already selected unselects it, so the item is selected again
  // before the move; otherwise Add could pass it over.
  connect(varList_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    item->setSelected(true);
    IncludeBtnClick();
  });
  connect(tableList_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    item->setSelected(true);
    ExcludeBtnClick();
  });
  connect(include_, &QPushButton::clicked, this, &TNewTableDlg::IncludeBtnClick);
  connect(exclude_, &QPushButton::clicked, this, &TNewTableDlg::ExcludeBtnClick);
  connect(showArrays_, &QCheckBox::toggled, this, [this] {
    FillVarList();
    ShowLists();
  });
  connect(apply_, &QPushButton::clicked, this, &TNewTableDlg::ApplyClick);
  connect(ok_, &QPushButton::clicked, this, [this] {
    if (OKBtnClick()) accept();
  });
  // Tied to the dialog's rejected signal and not to the button, so that Escape also restores the
  // tables.
  connect(this, &QDialog::rejected, this, &TNewTableDlg::CancelBtnClick);
  TellUnkeptCharactersInBoxes(this, "table texts");
}

// Goes back only in insert mode, and only if the noted table number still exists. A table just
// made in new-table mode stays current.
TNewTableDlg::~TNewTableDlg() {
  TTableForm* f = Tables.TableForms[tkParametric].get();
  if (f && previousTable_ >= 1 && previousTable_ != f->TableNo &&
      previousTable_ <= static_cast<int>(Tables.TableLists[tkParametric].size()) && insertMode_) {
    f->TabIndex = previousTable_ - 1;
    f->TabControl1Change();
  }
}

// The columns come first because FillVarList passes them to OfferedVariables.
void TNewTableDlg::FillTableList() {
  columns_ = TableColumnEntries();
  FillVarList();
}

void TNewTableDlg::FillVarList() { vars_ = OfferedVariables(showArrays_->isChecked(), columns_); }

// Row i of a list shows entry i of its vector, and ReadSelection depends on this. Signals are
// blocked while filling, since the selection handler would otherwise read half-filled lists back
// into the Selected flags.
void TNewTableDlg::ShowLists() {
  auto fill = [](QListWidget* l, const std::vector<TVarEntry>& entries) {
    QSignalBlocker block(l);
    l->clear();
    for (const TVarEntry& e : entries) {
      auto* item = new QListWidgetItem(FromEngineText(e.Name), l);
      item->setData(Qt::UserRole, e.Var);
      item->setSelected(e.Selected);
    }
  };
  fill(varList_, vars_);
  fill(tableList_, columns_);
  SetButtons();
}

void TNewTableDlg::ReadSelection() {
  for (int i = 0; i < varList_->count() && i < static_cast<int>(vars_.size()); ++i)
    vars_[i].Selected = varList_->item(i)->isSelected();
  for (int i = 0; i < tableList_->count() && i < static_cast<int>(columns_.size()); ++i)
    columns_[i].Selected = tableList_->item(i)->isSelected();
}

void TNewTableDlg::SetButtons() {
  // A table needs at least one column, and insert mode also needs at least one chosen table.
  ok_->setEnabled(!columns_.empty() && (!insertMode_ || tableBox_->Chooser().ChosenCount() > 0));
  apply_->setEnabled(ok_->isEnabled());
  include_->setEnabled(!varList_->selectedItems().isEmpty());
  exclude_->setEnabled(!tableList_->selectedItems().isEmpty());
}

void TNewTableDlg::IncludeBtnClick() {
  // MoveSelected goes by the Selected flags, so they are brought up to date from the widgets
  // first.
  ReadSelection();
  MoveSelected(vars_, columns_, InsertPosition);
  ShowLists();
}

void TNewTableDlg::ExcludeBtnClick() {
  ReadSelection();
  // InsertPosition applies to the column list only, so it is not used in this direction.
  MoveSelected(columns_, vars_, -1);
  ShowLists();
}

void TNewTableDlg::MoveTableEntry(int from, int to) {
  MoveEntry(columns_, from, to);
  ShowLists();
}

// The filter sits on the viewports because those receive the mouse events of an item view. A press
// only notes its row and still reaches the list, which does its normal selection; the release
// decides whether it was a drag. A press on empty space gives row -1, and its release is ignored.
bool TNewTableDlg::eventFilter(QObject* watched, QEvent* event) {
  const bool inVars = watched == varList_->viewport();
  const bool inTable = watched == tableList_->viewport();
  if (!inVars && !inTable) return TDlgForm::eventFilter(watched, event);
  QListWidget* list = inVars ? varList_ : tableList_;
  if (event->type() == QEvent::MouseButtonPress) {
    auto* m = static_cast<QMouseEvent*>(event);
    dragRow_ = list->indexAt(m->position().toPoint()).row();
    // Shift with a click in the variables also selects those between the
    // item and the nearest selected one; the click itself toggles the item.
    if (inVars && dragRow_ >= 0 && (m->modifiers() & Qt::ShiftModifier)) {
      ReadSelection();
      ShiftSelect(vars_, dragRow_);
      {
        const QSignalBlocker block(varList_);
        for (int i = 0; i < varList_->count() && i < static_cast<int>(vars_.size()); ++i)
          varList_->item(i)->setSelected(vars_[i].Selected);
      }
      // With the signals of the variable list blocked above, the handler that normally clears the
      // other list has not run.
      tableList_->clearSelection();
      SetButtons();
    }
  } else if (event->type() == QEvent::MouseButtonRelease && dragRow_ >= 0) {
    auto* m = static_cast<QMouseEvent*>(event);
    const QPoint global = m->globalPosition().toPoint();
    const int from = dragRow_;
    // Reset at once, so one press leads to at most one drop.
    dragRow_ = -1;
    // A drop on the other list moves the selection there; inside the
    // column list it moves the entry to the row under the pointer.
    QListWidget* target = nullptr;
    for (QListWidget* l : {varList_, tableList_})
      if (l->viewport()->rect().contains(l->viewport()->mapFromGlobal(global))) target = l;
    if (target && target != list) {
      // The press that began the drag may have toggled the row off. Selecting it again makes sure
      // it moves along with the rest of the selection.
      list->item(from)->setSelected(true);
      if (list == varList_) IncludeBtnClick();
      else ExcludeBtnClick();
      // The move has rebuilt both lists, so the release is not passed on to them.
      return true;
    }
    if (target == tableList_ && list == tableList_) {
      const QPoint p = tableList_->viewport()->mapFromGlobal(global);
      int to = tableList_->indexAt(p).row();
      // Below the last row means the last place: with 4 columns, row 1 dropped there moves to row
      // 3. A release on the starting row is a plain click and goes on to the list.
      if (to < 0) to = tableList_->count() - 1;
      if (to != from) {
        MoveTableEntry(from, to);
        return true;
      }
    }
  }
  return TDlgForm::eventFilter(watched, event);
}

// Item n shows table n, which is tab n - 1, and loads its columns in place of those listed. Item
// 0, all tables, keeps the listed columns, so they can be applied to every table.
void TNewTableDlg::TableIDBoxChange(int item) {
  TTableForm* f = Tables.TableForms[tkParametric].get();
  if (f && item > 0) {
    f->TabIndex = item - 1;
    f->TabControl1Change();
    FillTableList();
    ShowLists();
  }
  SetButtons();
}

void TNewTableDlg::ApplyClick() {
  TTableForm* f = Tables.TableForms[tkParametric].get();
  if (!f) return;
  std::vector<int32_t> vars;
  for (const TVarEntry& e : columns_) vars.push_back(e.Var);
  // Every chosen table gets the same columns in the same order. Each is made current first,
  // because ApplyTableColumns is given only the form: with table 1 current and tables 1 and 3
  // chosen, only table 3 needs a switch, to tab 2.
  for (int table : tableBox_->Chooser().ChosenTables()) {
    if (f->TableNo != table) {
      f->TabIndex = table - 1;
      f->TabControl1Change();
    }
    ApplyTableColumns(*f, vars);
  }
  ParametricColumnsChanged();
  // Apply shows the new columns at once, in the window behind the dialog.
  RefreshTableWindow(tkParametric);
}

bool TNewTableDlg::OKBtnClick() {
  if (insertMode_) {
    ApplyClick();
    ShowTableWindow(tkParametric);
    return true;
  }
  std::string name = ToEngineText(nameEdit_->text().trimmed());
  if (name.empty()) {
    ThrottledBeep();
    nameEdit_->setFocus();
    return false;
  }
  std::vector<int32_t> vars;
  std::vector<std::string> names;
  for (const TVarEntry& e : columns_) {
    vars.push_back(e.Var);
    names.push_back(e.Name);
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  TTableForm* f = MakeParametricTable(vars, spinRuns_->value(), name);
  // Restored before the result is checked, so the wait cursor also goes away when no table was
  // made.
  QApplication::restoreOverrideCursor();
  if (!f) return false;
  // Recorded only once the table exists, with the name the table really has and not the text
  // typed.
  RecordMacroLine(NewTableMacroLine(f->TableName, spinRuns_->value(), names));
  ParametricColumnsChanged();
  ShowTableWindow(tkParametric);
  return true;
}

void TNewTableDlg::CancelBtnClick() {
  // New-table mode takes no backup, so there is nothing to restore.
  if (!insertMode_) return;
  if (TTableForm* f = Tables.TableForms[tkParametric].get()) {
    backup_.Restore(*f);
    RefreshTableWindow(tkParametric);
  }
}

}  // namespace kov
