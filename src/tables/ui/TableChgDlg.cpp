/*
 * Changes a range of rows in one table column by clearing them, filling them with a series or
 * running a formula, and can take the change back. The constructor backs the column up first, then
 * shows the settings the column remembers, or proposes entries from its cells. OK and Apply both
 * go through OKBtnClick, which reads the widgets and writes straight into the column; rejecting
 * the dialog restores the backup, and the destructor drops it. The one backup spans the whole life
 * of the dialog, so a Cancel after Apply also undoes what was applied.
 */
#include "tables/ui/TableChgDlg.h"
#include "tables/ui/TableWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/FrameCommands.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/WorkspaceState.h"
#include "core/ui/UnkeptText.h"
#include "platform/TextCodec.h"
#include "tables/AlterValues.h"
#include "tables/TableState.h"
#include "tables/ui/TableDialogParts.h"

namespace kov {

namespace {

QRadioButton* Radio(QWidget* parent, const char* name, const char* caption) {
  auto* r = new QRadioButton(QString::fromLatin1(caption), parent);
  r->setObjectName(QString::fromLatin1(name));
  return r;
}

QSpinBox* RowSpin(QWidget* parent, const char* name, int lo, int hi, int value) {
  auto* s = new QSpinBox(parent);
  s->setObjectName(QString::fromLatin1(name));
  s->setRange(lo, hi);
  s->setValue(value);
  return s;
}

// Reads an entry; a refused one is selected with the focus, and beeps.
bool ReadNumber(QLineEdit* edit, Extended& value) {
  if (TryParseNumber(ToEngineText(edit->text().trimmed()), value)) return true;
  ThrottledBeep();
  edit->setFocus();
  edit->selectAll();
  return false;
}

}  // namespace

TTableChgDlg::TTableChgDlg(int32_t kind, int32_t colNo, const std::string& units,
                           const TGridRect& sel, QWidget* parent)
    : TDlgForm(parent), kind_(kind), colNo_(colNo) {
  setObjectName(QStringLiteral("TableChgDlg"));
  HelpContext = 172;
  UseBoldFont(this);
  // Another kind leaves form_ null; Column then returns null too, and OKBtnClick accepts without
  // changing anything.
  form_ = kind >= 1 && kind <= 2 ? Tables.TableForms[kind].get() : nullptr;
  TTableColumn* c = Column();
  std::string name;
  GetColumnHeaderName(c, name);
  setWindowTitle(FromEngineText(name + ":  Column " + std::to_string(colNo)));
  // An empty table still counts as one row, which keeps the spin boxes on a valid range of 1 to 1.
  const int rows = Tables.TableRows[kind] < 1 ? 1 : Tables.TableRows[kind];

  auto* v = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  auto* modes = new QVBoxLayout;
  clear_ = Radio(this, "ClearValues", "Clear Values");
  set_ = Radio(this, "SetValues", "Enter Values");
  equation_ = Radio(this, "SetEquation", "Enter Equation");
  set_->setChecked(true);
  modes->addWidget(clear_);
  modes->addWidget(set_);
  modes->addWidget(equation_);
  top->addLayout(modes);
  auto* range = new QGridLayout;
  int first = 1, last = rows;
  SelectedRowRange(colNo, sel.Left, sel.Top, sel.Right, sel.Bottom, rows, first, last);
  firstRow_ = RowSpin(this, "FirstRunV", 1, rows, first);
  lastRow_ = RowSpin(this, "LastRunV", 1, rows, last);
  range->addWidget(new QLabel(QStringLiteral("First Row"), this), 0, 0);
  range->addWidget(firstRow_, 0, 1);
  range->addWidget(new QLabel(QStringLiteral("Last Row"), this), 1, 0);
  range->addWidget(lastRow_, 1, 1);
  top->addStretch(1);
  top->addLayout(range);
  v->addLayout(top);

  values_ = new QGroupBox(QStringLiteral("Enter Values"), this);
  values_->setObjectName(QStringLiteral("ValuesGB"));
  auto* vg = new QGridLayout(values_);
  first_ = new QLineEdit(values_);
  first_->setObjectName(QStringLiteral("FirstValue"));
  second_ = new QLineEdit(values_);
  second_->setObjectName(QStringLiteral("IncorLast"));
  mode_ = new QComboBox(values_);
  mode_->setObjectName(QStringLiteral("LastIncBox"));
  // The order of the items is the mode number: the index goes unchanged into AlterMode and the
  // series plan, so Multiplier must stay at 2.
  mode_->addItems({QStringLiteral("Last value"), QStringLiteral("Increment"),
                   QStringLiteral("Multiplier")});
  units1_ = new QLabel(FromEngineText(units), values_);
  units2_ = new QLabel(FromEngineText(units), values_);
  pattern_ = new QCheckBox(values_);
  pattern_->setObjectName(QStringLiteral("RepeatApplyCB"));
  patternKind_ = new QComboBox(values_);
  patternKind_->setObjectName(QStringLiteral("RepeatApplyBox"));
  patternKind_->addItems({QStringLiteral("Repeat pattern every"), QStringLiteral("Apply pattern every")});
  patternRows_ = RowSpin(values_, "RepeatApplyRowsEdit", 2, 999999, 10);
  auto* rowsLabel = new QLabel(QStringLiteral("rows"), values_);
  vg->addWidget(new QLabel(QStringLiteral("First Value"), values_), 0, 0);
  vg->addWidget(first_, 0, 1);
  vg->addWidget(units1_, 0, 2);
  vg->addWidget(mode_, 1, 0);
  vg->addWidget(second_, 1, 1);
  vg->addWidget(units2_, 1, 2);
  auto* patternRow = new QHBoxLayout;
  patternRow->addWidget(pattern_);
  patternRow->addWidget(patternKind_);
  patternRow->addWidget(patternRows_);
  patternRow->addWidget(rowsLabel);
  patternRow->addStretch(1);
  vg->addLayout(patternRow, 2, 0, 1, 3);
  v->addWidget(values_);

  equationBox_ = new QGroupBox(
      QStringLiteral("Enter Equation (Use #x to refer to values in column x)"), this);
  equationBox_->setObjectName(QStringLiteral("EquationGB"));
  auto* eg = new QHBoxLayout(equationBox_);
  auto* cname = new QLabel(QStringLiteral("#%1=").arg(colNo), equationBox_);
  cname->setObjectName(QStringLiteral("CName"));
  formula_ = new QLineEdit(equationBox_);
  formula_->setObjectName(QStringLiteral("EquationEdit"));
  eg->addWidget(cname);
  eg->addWidget(formula_, 1);
  v->addWidget(equationBox_);

  QPushButton* ok = AddDialogButtons(this, v, true);
  // AddDialogButtons returns only OK, so Apply is looked up by its object name; a name changed
  // there would leave this null and the connection below without a sender.
  auto* apply = findChild<QPushButton*>(QStringLiteral("Apply"));

  if (c) {
    // Comes before the formula is cleared and before any entry is written, so the backup holds the
    // values from when the dialog opened.
    BackupColumnValues(*c);
    isString_ = c->IsString != 0;
    // Formulas are for lookup columns of numbers, and need the evaluator.
    if (kind == tkParametric || isString_) c->Formula.clear();
    const bool formulas = kind == tkLookup && !isString_ && ColumnFormulaEvaluator() != nullptr;
    equation_->setVisible(kind == tkLookup);
    equation_->setEnabled(formulas);
    // A stored mode beyond the three items falls back to the increment. The mode is set before the
    // proposal below, which reads it from the box.
    mode_->setCurrentIndex(c->AlterMode <= 2 ? c->AlterMode : amIncrement);
    if (!c->Formula.empty() && formulas) {
      equation_->setChecked(true);
      formula_->setText(FromEngineText(c->Formula));
    }
    if (c->PatternOn) {
      pattern_->setChecked(true);
      patternKind_->setCurrentIndex(c->PatternKind == pkApplyEvery ? 1 : 0);
      patternRows_->setValue(c->PatternRows);
      first_->setText(FromEngineText(FormatNumberPlain(c->PatternFirst, MakeFormat(fkAutomatic, 6))));
      second_->setText(FromEngineText(FormatNumberPlain(c->PatternSecond, MakeFormat(fkAutomatic, 6))));
    } else if (form_) {
      // Entries are proposed only from a first row that holds a value.
      const std::string firstText = ColumnCellText(*form_, *c, firstRow_->value());
      if (!firstText.empty()) {
        first_->setText(FromEngineText(firstText));
        second_->setText(FromEngineText(
            ProposedSecondValue(*form_, *c, mode_->currentIndex(), firstRow_->value(), rows)));
      }
    }
    // Text has no series: OKBtnClick writes the first entry into each row of the range, so the
    // widgets for a second value and a pattern go.
    if (isString_)
      for (QWidget* w : std::initializer_list<QWidget*>{pattern_, patternKind_, patternRows_, rowsLabel,
                                                        second_, units1_, units2_, mode_})
        w->hide();
  }
  // The signals are connected only below, so the state set above has not reached the handlers and
  // is applied by hand here.
  patternKind_->setEnabled(pattern_->isChecked());
  patternRows_->setEnabled(pattern_->isChecked());
  ShowMode();

  // A change of choice fires toggled for the button going off and for the one going on; ShowMode
  // only reads the buttons, so the second run changes nothing.
  for (QRadioButton* r : {clear_, set_, equation_})
    connect(r, &QRadioButton::toggled, this, [this] { ShowMode(); });
  connect(pattern_, &QCheckBox::toggled, this, [this](bool on) {
    patternKind_->setEnabled(on);
    patternRows_->setEnabled(on);
  });
  // activated comes only from the user, so setting the index in code leaves the second entry
  // alone.
  connect(mode_, qOverload<int>(&QComboBox::activated), this, [this] { LastIncBoxChange(); });
  connect(ok, &QPushButton::clicked, this, [this] {
    if (OKBtnClick()) accept();
  });
  connect(apply, &QPushButton::clicked, this, [this] {
    if (OKBtnClick()) RepaintTableGrid(kind_);
  });
  // rejected also covers closing with Esc, which never passes through the Cancel button.
  connect(this, &QDialog::rejected, this, &TTableChgDlg::CancelBtnClick);
  TellUnkeptCharactersInBoxes(this, "table texts");
}

TTableChgDlg::~TTableChgDlg() {
  if (TTableColumn* c = Column()) DropColumnBackup(*c);
}

// Looks the column up again at each call instead of keeping a pointer; null without a form, so
// callers test the result.
TTableColumn* TTableChgDlg::Column() const { return form_ ? form_->theDataLink(colNo_) : nullptr; }

void TTableChgDlg::ShowMode() {
  values_->setVisible(set_->isChecked());
  equationBox_->setVisible(equation_->isChecked());
  if (set_->isChecked()) first_->setFocus();
  if (equation_->isChecked()) formula_->setFocus();
}

void TTableChgDlg::LastIncBoxChange() {
  TTableColumn* c = Column();
  // With a pattern on, the second number belongs to the pattern and is not overwritten by a
  // proposal.
  if (!c || !form_ || pattern_->isChecked()) return;
  // Proposed from the column's first rows (and its last row).
  second_->setText(FromEngineText(
      ProposedSecondValue(*form_, *c, mode_->currentIndex(), 1, Tables.TableRows[kind_])));
}

bool TTableChgDlg::OKBtnClick() {
  TTableColumn* c = Column();
  if (!c || !form_) return true;
  int a = firstRow_->value(), b = lastRow_->value();
  // A reversed range shrinks to its first row: 8 to 3 becomes row 8 alone.
  if (b < a) b = a;
  std::string action;
  if (clear_->isChecked()) {
    ClearColumnRows(*form_, *c, a, b, false);
    action = "Clear ";
  } else if (equation_->isChecked()) {
    const std::string formula = ToEngineText(formula_->text());
    TColumnFormulaEvaluator evaluate = ColumnFormulaEvaluator();
    // The evaluator is given the range and the text; without one, or when it refuses, the formula
    // is selected and the dialog stays open.
    if (!evaluate || !evaluate(*form_, *c, a, b, formula)) {
      formula_->setFocus();
      formula_->selectAll();
      return false;
    }
    action = formula;
  } else {
    c->Formula.clear();
    c->AlterMode = static_cast<uint8_t>(mode_->currentIndex());
    TSeriesPlan plan;
    plan.Mode = mode_->currentIndex();
    plan.PatternOn = pattern_->isChecked();
    plan.PatternKind = patternKind_->currentIndex();
    plan.PatternRows = patternRows_->value();
    if (isString_) {
      WriteColumnText(*form_, *c, a, b, ToEngineText(first_->text()));
    } else {
      // No row is written until both numbers parse. The test stops at the first refused entry, so
      // only that one beeps and takes the focus.
      if (!ReadNumber(first_, plan.First) || !ReadNumber(second_, plan.Second)) return false;
      WriteColumnValues(*form_, *c, a, SeriesValues(plan, a, b));
    }
    c->PatternOn = plan.PatternOn ? 1 : 0;
    // With the pattern off the older pattern numbers stay in the column, but the constructor reads
    // them only when PatternOn is set.
    if (plan.PatternOn) {
      c->PatternKind = plan.PatternKind;
      c->PatternRows = plan.PatternRows;
      c->PatternFirst = plan.First;
      c->PatternSecond = plan.Second;
    }
    action = AlterValuesSeriesText(ToEngineText(first_->text()), plan.Mode,
                                   ToEngineText(second_->text()));
  }
  if (kind_ == tkParametric) {
    std::string variable;
    GetColumnHeaderName(c, variable);
    RecordMacroLine(AlterValuesMacroLine(form_->TableName, variable, a, b, action));
  }
  // Reached only after a change; a refused entry has returned already and does not mark the
  // workspace as unsaved.
  Workspace.DocumentSaved = false;
  return true;
}

void TTableChgDlg::CancelBtnClick() {
  // The values are put back once, however often this is called; it is public and also runs on
  // rejected.
  if (cancelled_) return;
  cancelled_ = true;
  if (TTableColumn* c = Column()) RestoreColumnValues(*c);
}

}  // namespace kov
