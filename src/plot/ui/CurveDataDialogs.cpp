/*
 * Sets up two dialogs for curves already in a plot: one chooses the error bars of one axis, the
 * other the table, columns and rows that supply a curve's data. FormActivate fills the controls
 * from the stored choice, and later changes refill what depends on them in the order table kind,
 * tab, column list. Picking a tab also switches the table window itself, since SetupColumns is
 * given only the kind. OK gathers the controls into a local record and asks about doubtful data
 * before storing it, so a cancel leaves the curve or Choice as it was, though the table window
 * keeps its new tab.
 */
#include "plot/ui/CurveDataDialogs.h"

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
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

#include "core/Messages.h"
#include "core/MessageNumbers.h"
#include "core/Numbers.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "platform/TextCodec.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"

namespace kov {

namespace {

QString Text(const std::string& s) { return FromEngineText(s); }

// Both constructors install this as their Ask callback; an answer other than Yes counts as a
// refusal.
bool AskYesNo(int message) { return DisplayMessage(MessageText(message), 6, false) == mrYes; }

// The table windows that exist, each item holding its kind; the item of
// Kind selected (else the first).
void FillTableKinds(QComboBox* box, int kind) {
  // Clearing and refilling emits currentIndexChanged, so both callers hold a QSignalBlocker on the
  // box; otherwise the change handlers would run on half-filled controls.
  box->clear();
  for (int k = 1; k <= 4; ++k) {
    if (!Tables.TableForms[static_cast<size_t>(k)]) continue;
    std::string caption;
    GetTableKindCaption(k, caption);
    // The kind travels as item data because missing windows shift the index: with only kinds 1 and
    // 3 present, kind 3 sits at index 1.
    box->addItem(Text(caption), k);
  }
  // An absent kind falls back to the first item. With no windows the index is -1, currentData()
  // then reads as 0, and the helpers below treat 0 as no table.
  const int at = box->findData(kind);
  box->setCurrentIndex(at >= 0 ? at : (box->count() > 0 ? 0 : -1));
}

// The tabs of kinds 1 and 2 (and of an integral window of several runs);
// hidden for the others. Tab: 1-based entry to select.
void FillTabs(QComboBox* box, int kind, int tab) {
  box->clear();
  TTableForm* form = kind >= 1 && kind <= 4 ? Tables.TableForms[static_cast<size_t>(kind)].get() : nullptr;
  std::vector<std::string> captions;
  if (form && (kind == tkParametric || kind == tkLookup || kind == tkIntegral)) captions = form->TabCaptions();
  // A single integral run offers nothing to choose. The box is left empty and hidden, and that
  // hidden state is how other code knows its index carries no tab.
  if (!form || kind == tkArrays || (kind == tkIntegral && captions.size() < 2)) {
    box->hide();
    return;
  }
  for (const std::string& c : captions) box->addItem(Text(c));
  // Tab 3 of 5 selects index 2, while 0 or 6 falls back to the first tab.
  box->setCurrentIndex(tab >= 1 && tab <= box->count() ? tab - 1 : 0);
  box->show();
}

// Makes the box's tab the table window's current table.
void SelectFormTab(int kind, const QComboBox* box) {
  TTableForm* form = kind >= 1 && kind <= 4 ? Tables.TableForms[static_cast<size_t>(kind)].get() : nullptr;
  // isVisibleTo tests whether the box was hidden explicitly, so it also works before the dialog is
  // on screen. A tab that is already current returns here, which avoids a needless window update.
  if (!form || !box->isVisibleTo(box->window()) || box->currentIndex() < 0 || form->TabIndex == box->currentIndex()) return;
  form->TabIndex = box->currentIndex();
  form->TabControl1Change();
}

// Keeps the selection by position, not by name: row 4 survives if the new list has at least five
// columns, otherwise the first is selected, or none (-1) in an empty list.
void FillColumns(QListWidget* list, int kind) {
  const int keep = list->currentRow();
  list->clear();
  for (const TSetupColumn& c : SetupColumns(kind)) list->addItem(Text(c.Name));
  list->setCurrentRow(keep >= 0 && keep < list->count() ? keep : (list->count() > 0 ? 0 : -1));
}

void Grey(QGroupBox* g, bool enabled) {
  g->setEnabled(enabled);
  g->setStyleSheet(enabled ? QString() : QStringLiteral("QGroupBox { color: #808080; }"));
}

}  // namespace

// ---- Error bars ---------------------------------------------------------------------

TErrorBarDlg::TErrorBarDlg(TPlotCurveRec& curve, int axis, QWidget* parent)
    : TDlgForm(parent), curve_(curve), axis_(axis) {
  Ask = AskYesNo;
  Build();
}

// Sides[0] holds the upper value, or the common one, and Sides[1] the lower. The lambdas capture i
// by value so that each side's signals reach its own controls.
void TErrorBarDlg::Build() {
  setObjectName(QStringLiteral("ErrorBarDlg"));
  auto* top = new QVBoxLayout(this);
  auto* groups = new QHBoxLayout;
  for (int i = 0; i < 2; ++i) {
    TSide& s = Sides[i];
    s.Group = new QGroupBox(i == 0 ? QStringLiteral("Uncertainty Value") : QStringLiteral("Lower Uncertainty Value"), this);
    auto* l = new QGridLayout(s.Group);
    s.AbsoluteRB = new QRadioButton(QStringLiteral("Absolute uncertainty ="), s.Group);
    s.RelativeRB = new QRadioButton(QStringLiteral("Relative uncertainty ="), s.Group);
    s.TableRB = new QRadioButton(QStringLiteral("Set uncertainty to values in table"), s.Group);
    s.AbsoluteEdit = new QLineEdit(s.Group);
    s.RelativeEdit = new QLineEdit(s.Group);
    s.TableGroup = new QGroupBox(QStringLiteral("Table"), s.Group);
    auto* t = new QVBoxLayout(s.TableGroup);
    s.WhichTableBox = new QComboBox(s.TableGroup);
    s.WhichTableBox->setMaxVisibleItems(4);
    s.TableIDBox = new QComboBox(s.TableGroup);
    s.ColumnList = new QListWidget(s.TableGroup);
    s.ColumnList->setMinimumHeight(90);
    t->addWidget(s.WhichTableBox);
    t->addWidget(s.TableIDBox);
    t->addWidget(s.ColumnList);
    l->addWidget(s.AbsoluteRB, 0, 0);
    l->addWidget(s.AbsoluteEdit, 0, 1);
    l->addWidget(s.RelativeRB, 1, 0);
    l->addWidget(s.RelativeEdit, 1, 1);
    l->addWidget(s.TableRB, 2, 0, 1, 2);
    l->addWidget(s.TableGroup, 3, 0, 1, 2);
    groups->addWidget(s.Group);
    for (QRadioButton* rb : {s.AbsoluteRB, s.RelativeRB, s.TableRB})
      connect(rb, &QRadioButton::toggled, this, [this, i](bool on) {
        // Switching buttons emits toggled for the one going off as well; acting only on the one
        // going on updates the side once.
        if (on) RadioClick(i);
      });
    connect(s.WhichTableBox, &QComboBox::currentIndexChanged, this, [this, i] { TableBoxChange(i); });
    connect(s.TableIDBox, &QComboBox::currentIndexChanged, this, [this, i] { TabBoxChange(i); });
  }
  top->addLayout(groups);
  SameCB = new QCheckBox(QStringLiteral("Identical upper and lower values"), this);
  // Checked before the connect, so building the dialog does not run SameClick.
  SameCB->setChecked(true);
  connect(SameCB, &QCheckBox::toggled, this, &TErrorBarDlg::SameClick);
  auto* buttons = new QHBoxLayout;
  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  OKBtn->setDefault(true);
  buttons->addWidget(SameCB);
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  top->addLayout(buttons);
  connect(OKBtn, &QPushButton::clicked, this, &TErrorBarDlg::OKBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// Loads the curve's present error bars. The lower side is filled even for symmetric bars, so its
// controls are ready if the user unticks SameCB.
void TErrorBarDlg::FormActivate() {
  const TErrorBarChoice e = ErrorBarChoiceOf(curve_, axis_);
  TDisplayFormat f;
  f.Kind = fkFixed;
  f.Digits = 4;
  for (int i = 0; i < 2; ++i) {
    TSide& s = Sides[i];
    const TErrorSide& side = i == 0 ? e.Upper : e.Lower;
    // Only the edit matching the stored kind gets the value: a relative 0.05 goes to RelativeEdit
    // while AbsoluteEdit shows zero.
    s.AbsoluteEdit->setText(Text(FormatNumberPlain(side.Kind == ErrorAbsolute ? side.Value : 0, f)));
    s.RelativeEdit->setText(Text(FormatNumberPlain(side.Kind == ErrorRelative ? side.Value : 0, f)));
    QRadioButton* rb = side.Kind == ErrorRelative ? s.RelativeRB : side.Kind == ErrorFromTable ? s.TableRB : s.AbsoluteRB;
    rb->setChecked(true);
    // Called directly because setChecked emits nothing when the button is already checked, and the
    // enabled states must still be set.
    RadioClick(i);
    {
      const QSignalBlocker b(s.WhichTableBox);
      FillTableKinds(s.WhichTableBox, side.Table > 0 ? side.Table : tkParametric);
    }
    const int kind = s.WhichTableBox->currentData().toInt();
    {
      const QSignalBlocker b(s.TableIDBox);
      FillTabs(s.TableIDBox, kind, side.Tab);
    }
    if (i == 0) SelectFormTab(kind, s.TableIDBox);
    FillColumns(s.ColumnList, kind);
    // Stored columns count from 1, so column 3 selects row 2; 0 or a column past the end keeps the
    // row FillColumns chose.
    if (side.Column >= 1 && side.Column <= s.ColumnList->count()) s.ColumnList->setCurrentRow(side.Column - 1);
  }
  SameCB->setChecked(e.Symmetric);
  // SameCB is already ticked by Build, so for symmetric bars setChecked emits no signal and the
  // layout has to be set here.
  SameClick();
  setWindowTitle(Text("Specify Error Bar Information for " + curve_.AxisName[static_cast<size_t>(axis_)]));
}

void TErrorBarDlg::SameClick() {
  const bool same = SameCB->isChecked();
  Sides[1].Group->setVisible(!same);
  Sides[0].Group->setTitle(same ? QStringLiteral("Uncertainty Value") : QStringLiteral("Upper Uncertainty Value"));
  adjustSize();
}

void TErrorBarDlg::RadioClick(int i) {
  TSide& s = Sides[i];
  s.AbsoluteEdit->setEnabled(s.AbsoluteRB->isChecked());
  s.RelativeEdit->setEnabled(s.RelativeRB->isChecked());
  s.TableGroup->setEnabled(s.TableRB->isChecked());
}

// A new table kind starts at its first tab. The tab box is blocked while it is refilled, and the
// window switch and column refill then run once below.
void TErrorBarDlg::TableBoxChange(int i) {
  TSide& s = Sides[i];
  const int kind = s.WhichTableBox->currentData().toInt();
  {
    const QSignalBlocker b(s.TableIDBox);
    FillTabs(s.TableIDBox, kind, 1);
  }
  SelectFormTab(kind, s.TableIDBox);
  FillColumns(s.ColumnList, kind);
}

void TErrorBarDlg::TabBoxChange(int i) {
  TSide& s = Sides[i];
  const int kind = s.WhichTableBox->currentData().toInt();
  SelectFormTab(kind, s.TableIDBox);
  FillColumns(s.ColumnList, kind);
}

// Reads one side into out, which is reset first. Returns false only when the typed value is not a
// number; the edit then gets the focus and the dialog stays open.
bool TErrorBarDlg::ReadSide(int i, TErrorSide& out) {
  TSide& s = Sides[i];
  out = TErrorSide();
  if (s.TableRB->isChecked()) {
    out.Kind = ErrorFromTable;
    out.Table = static_cast<int16_t>(s.WhichTableBox->currentData().toInt());
    // Tab 0 records that the table has no tab choice; likewise Column becomes 0 when no row is
    // selected, since currentRow() is then -1.
    out.Tab = static_cast<int16_t>(!s.TableIDBox->isVisibleTo(this) ? 0 : s.TableIDBox->currentIndex() + 1);
    out.Column = static_cast<int16_t>(s.ColumnList->currentRow() + 1);
    return true;
  }
  QLineEdit* edit = s.RelativeRB->isChecked() ? s.RelativeEdit : s.AbsoluteEdit;
  out.Kind = s.RelativeRB->isChecked() ? ErrorRelative : ErrorAbsolute;
  if (!TryParseNumber(ToEngineText(edit->text()), out.Value)) {
    edit->setFocus();
    edit->selectAll();
    ThrottledBeep();
    return false;
  }
  return true;
}

void TErrorBarDlg::OKBtnClick() {
  TErrorBarChoice e;
  e.Axis = axis_;
  e.Symmetric = SameCB->isChecked();
  if (!ReadSide(0, e.Upper)) return;
  // For symmetric bars the hidden lower side is not read, so a bad number left there cannot block
  // OK, and e.Lower keeps its defaults.
  if (!e.Symmetric && !ReadSide(1, e.Lower)) return;
  // A result of 0 or more triggers the question. Declining returns to the open dialog before
  // ApplyErrorBars has touched the curve.
  if (ErrorTableShortRows(curve_, e) >= 0 && !Ask(msgFewUncertaintyValues)) return;
  ApplyErrorBars(curve_, e);
  accept();
}

// ---- Data source of an automatically updated curve ----------------------------

THotWirePropDlg::THotWirePropDlg(const TSourceChoice& start, int selectedCurves, QWidget* parent)
    : TDlgForm(parent), Choice(start), SelectedCurves(selectedCurves) {
  Ask = AskYesNo;
  Build();
}

void THotWirePropDlg::Build() {
  setObjectName(QStringLiteral("HotWirePropDlg"));
  setWindowTitle(QStringLiteral("Modify Automatic Plot Data"));
  auto* top = new QVBoxLayout(this);
  TableGroup = new QGroupBox(QStringLiteral("Table"), this);
  auto* t = new QGridLayout(TableGroup);
  WhichTableBox = new QComboBox(TableGroup);
  WhichTableBox->setMaxVisibleItems(4);
  TableIDBox = new QComboBox(TableGroup);
  t->addWidget(WhichTableBox, 0, 0);
  t->addWidget(TableIDBox, 0, 1);
  top->addWidget(TableGroup);
  auto* lists = new QHBoxLayout;
  XGroup = new QGroupBox(QStringLiteral("X-Axis"), this);
  YGroup = new QGroupBox(QStringLiteral("Y-Axis"), this);
  ListBoxX = new QListWidget(XGroup);
  ListBoxY = new QListWidget(YGroup);
  (new QVBoxLayout(XGroup))->addWidget(ListBoxX);
  (new QVBoxLayout(YGroup))->addWidget(ListBoxY);
  lists->addWidget(XGroup);
  lists->addWidget(YGroup);
  top->addLayout(lists);
  auto* rows = new QHBoxLayout;
  AllRowsCB = new QCheckBox(QStringLiteral("All rows in table"), this);
  SpinFirst = new QSpinBox(this);
  SpinLast = new QSpinBox(this);
  // Provisional limits; FormActivate and TableIDBoxChange replace them with the rows of the chosen
  // table.
  SpinFirst->setRange(-99999, 99999);
  SpinLast->setRange(-99999, 99999);
  rows->addWidget(AllRowsCB);
  rows->addStretch();
  rows->addWidget(new QLabel(QStringLiteral("First Row"), this));
  rows->addWidget(SpinFirst);
  rows->addWidget(new QLabel(QStringLiteral("Last Row"), this));
  rows->addWidget(SpinLast);
  top->addLayout(rows);
  auto* buttons = new QHBoxLayout;
  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  OKBtn->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  top->addLayout(buttons);
  connect(OKBtn, &QPushButton::clicked, this, &THotWirePropDlg::OKBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(WhichTableBox, &QComboBox::currentIndexChanged, this, &THotWirePropDlg::WhichTableBoxChange);
  connect(TableIDBox, &QComboBox::currentIndexChanged, this, &THotWirePropDlg::TableIDBoxChange);
  connect(AllRowsCB, &QCheckBox::toggled, this, &THotWirePropDlg::AllRowsCBClick);
}

int THotWirePropDlg::Kind() const { return WhichTableBox->currentData().toInt(); }
// The number the table shows for its first row. The spin boxes use shown numbers while Choice
// counts rows from 1: if arrays start at 0, shown row 0 is stored as 1.
int THotWirePropDlg::RowOffset() const { return Kind() == tkArrays ? Tables.ArraysFirstRow : 1; }
// The last shown row number: 10 rows starting at 0 give 9, and starting at 1 give 10. Without a
// table it is 1.
int THotWirePropDlg::MaxRow() const {
  const int k = Kind();
  return k >= 1 && k <= 4 ? Tables.TableRows[static_cast<size_t>(k)] + RowOffset() - 1 : 1;
}

// Refills columns_ together with both lists. They must stay in step, because OKBtnClick uses a
// list row as an index into columns_.
void THotWirePropDlg::FillLists() {
  columns_ = SetupColumns(Kind());
  for (QListWidget* list : {ListBoxX, ListBoxY}) {
    const int keep = list->currentRow();
    list->clear();
    for (const TSetupColumn& c : columns_) list->addItem(Text(c.Name));
    list->setCurrentRow(keep >= 0 && keep < list->count() ? keep : (list->count() > 0 ? 0 : -1));
  }
}

void THotWirePropDlg::FormActivate() {
  {
    const QSignalBlocker a(WhichTableBox), b(TableIDBox);
    FillTableKinds(WhichTableBox, Choice.Kind);
    FillTabs(TableIDBox, Kind(), Choice.Tab);
  }
  // The window must show the chosen tab before FillLists asks for its columns.
  SelectFormTab(Kind(), TableIDBox);
  WhichTableBox->setEnabled(SelectedCurves <= 1);
  const int off = RowOffset();
  // An empty table makes MaxRow() one less than off; the max keeps a valid range of one row. The
  // ranges come before the values because setValue clamps to the current range.
  SpinFirst->setRange(off, std::max(off, MaxRow()));
  SpinLast->setRange(off, std::max(off, MaxRow()));
  SpinFirst->setValue(Choice.FirstRow + off - 1);
  SpinLast->setValue(Choice.LastRow + off - 1);
  FillLists();
  for (int axis : {AxisX, AxisY}) {
    QListWidget* list = axis == AxisX ? ListBoxX : ListBoxY;
    const int16_t id = axis == AxisX ? Choice.XColumn : Choice.YColumn;
    const std::string& name = axis == AxisX ? Choice.XName : Choice.YName;
    int row = -1;
    // Arrays are matched by column name, the other tables by source column number. The loop does
    // not stop at a match, so the last of several wins.
    for (size_t i = 0; i < columns_.size(); ++i)
      if (Kind() == tkArrays ? columns_[i].Name == name : columns_[i].SourceColumn == id) row = static_cast<int>(i);
    // When the stored column is gone, parametric and lookup tables fall back to the first column
    // and the others to the last; an empty list leaves -1.
    if (row < 0 && list->count() > 0) row = Kind() == tkParametric || Kind() == tkLookup ? 0 : list->count() - 1;
    list->setCurrentRow(row);
  }
  AllRowsCB->setChecked(Choice.AllRows);
  // Run directly since toggled is not emitted for an unchanged state. With all rows ticked it
  // replaces the stored rows by the table's full range.
  AllRowsCBClick();
  // For several curves at once only the row choice stays editable; OKBtnClick then leaves the
  // column numbers alone and skips the blank-cell check.
  if (SelectedCurves > 1) {
    Grey(XGroup, false);
    Grey(YGroup, false);
    Grey(TableGroup, false);
  }
}

void THotWirePropDlg::WhichTableBoxChange() {
  {
    const QSignalBlocker b(TableIDBox);
    FillTabs(TableIDBox, Kind(), 1);
  }
  // Called explicitly because the blocked box sends no signal, and a table without tabs needs new
  // limits and columns too.
  TableIDBoxChange();
}

void THotWirePropDlg::TableIDBoxChange() {
  SelectFormTab(Kind(), TableIDBox);
  const int off = RowOffset();
  SpinFirst->setRange(off, std::max(off, MaxRow()));
  SpinLast->setRange(off, std::max(off, MaxRow()));
  // setRange can lower the value but does not raise it: going from 10 rows to 50 would leave the
  // last row at 10.
  if (AllRowsCB->isChecked()) SpinLast->setValue(MaxRow());
  FillLists();
}

void THotWirePropDlg::AllRowsCBClick() {
  const bool all = AllRowsCB->isChecked();
  if (all) {
    SpinFirst->setValue(RowOffset());
    SpinLast->setValue(MaxRow());
  }
  SpinFirst->setEnabled(!all);
  SpinLast->setEnabled(!all);
}

// Works on a copy, so both early returns leave Choice unchanged and the dialog open.
void THotWirePropDlg::OKBtnClick() {
  TSourceChoice c = Choice;
  c.Kind = Kind();
  const int off = RowOffset();
  // Reverses the shift made in FormActivate: shown row 4 is stored as 5 when the table starts at
  // 0, and as 4 when it starts at 1.
  c.FirstRow = SpinFirst->value() - off + 1;
  c.LastRow = SpinLast->value() - off + 1;
  c.AllRows = AllRowsCB->isChecked();
  if (TableIDBox->isVisibleTo(this)) {
    c.Tab = TableIDBox->currentIndex() + 1;
    TTableForm* form = Tables.TableForms[static_cast<size_t>(c.Kind)].get();
    // Integral tabs are numbered by run, starting at RunTabsFirstRun: if that is 3, the second tab
    // gives 4. The max treats values below 1 as 1.
    if (c.Kind == tkIntegral && form) c.Tab = TableIDBox->currentIndex() + std::max(1, form->RunTabsFirstRun);
  }
  // Cleared first so that a pointer from the previous choice cannot survive a change of kind or an
  // out-of-range tab. The pointer is borrowed; TableLists keeps ownership.
  c.Table = nullptr;
  if ((c.Kind == tkParametric || c.Kind == tkLookup) && c.Tab >= 1 &&
      c.Tab <= static_cast<int>(Tables.TableLists[static_cast<size_t>(c.Kind)].size()))
    c.Table = Tables.TableLists[static_cast<size_t>(c.Kind)][static_cast<size_t>(c.Tab - 1)].get();
  const int xRow = ListBoxX->currentRow(), yRow = ListBoxY->currentRow();
  if (xRow >= 0) c.XName = columns_[static_cast<size_t>(xRow)].Name;
  if (yRow >= 0) c.YName = columns_[static_cast<size_t>(yRow)].Name;
  if (SelectedCurves <= 1) {
    if (xRow < 0 || yRow < 0) {
      DisplayMessage(xRow < 0 ? "Missing data" : "Missing data for " + c.YName, 0, true);
      return;
    }
    c.XColumn = columns_[static_cast<size_t>(xRow)].SourceColumn;
    c.YColumn = columns_[static_cast<size_t>(yRow)].SourceColumn;
    // A lookup table's blank cells are simply left out; the other tables ask.
    if (c.Kind != tkLookup) {
      int axis = AxisY;
      // The blank row comes back counted from 1, so row + off - 1 turns it into the number the
      // table shows: 3 is reported as 2 when rows start at 0. The call also sets axis, which
      // selects the column name for the message.
      if (const int row = FirstBlankSourceRow(c, &axis); row > 0) {
        const std::string& name = axis == AxisX ? c.XName : c.YName;
        SetMessageParam(1, std::to_string(row + off - 1) + " for " + name + MessageText(msgContinuePlotting));
        if (!Ask(msgMissingDataInRow)) return;
      }
    }
  }
  Choice = c;
  accept();
}

}  // namespace kov
