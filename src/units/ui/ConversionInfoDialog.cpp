/*
 * Lets the user pick a dimension, lists its units and shows the conversion between two selected
 * units in both directions. A new row in DimensionBox refills UnitsBox; a click or Space in
 * UnitsBox goes through Clicks, which may name a row to deselect, and exactly two selected rows
 * yield the texts. LastConvertDimension is static, so a new dialog opens on the dimension used
 * before. The opening needs a units list: without one the boxes stay empty and exec shows a
 * message instead.
 */
#include "units/ui/ConversionInfoDialog.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "platform/TextCodec.h"
#include "units/UnitTables.h"
#include "core/StateRegistry.h"

namespace kov {

int TConvertInfoDlg::LastConvertDimension = 0;
// What the dialogs remember between uses (the dialogs of the layers above
// add theirs as parts); a reset forgets it.
static TStateRegistration dialogChoicesEntry{StateStartValues("DialogChoices", "units/ui/ConversionInfoDialog.h",
                                                              TStateKind::Singleton, slUnitsUi, 3,
                                                              TConvertInfoDlg::LastConvertDimension)};

TConvertInfoDlg::TConvertInfoDlg(QWidget* parent) : TDlgForm(parent) {
  setObjectName(QStringLiteral("ConvertInfoDlg"));
  setWindowTitle(QStringLiteral("Unit Conversion Information"));
  HelpContext = 182;
  QFont f = font();
  f.setBold(true);
  setFont(f);
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("Dimension:"), this), 0, 0);
  auto* definedRow = new QHBoxLayout;
  definedRow->addWidget(new QLabel(QStringLiteral("Defined Units:"), this));
  DLabel = new QLabel(this);
  DLabel->setObjectName(QStringLiteral("DLabel"));
  definedRow->addWidget(DLabel);
  definedRow->addStretch();
  grid->addLayout(definedRow, 0, 1);
  DimensionBox = new QListWidget(this);
  DimensionBox->setObjectName(QStringLiteral("DimensionBox"));
  UnitsBox = new QListWidget(this);
  UnitsBox->setObjectName(QStringLiteral("UnitsBox"));
  // A click toggles one row and leaves the others selected, which is what allows a pair;
  // UnitsBoxClick deals with rows beyond that.
  UnitsBox->setSelectionMode(QAbstractItemView::MultiSelection);
  grid->addWidget(DimensionBox, 1, 0);
  grid->addWidget(UnitsBox, 1, 1);
  layout->addLayout(grid, 1);
  QPalette red;
  red.setColor(QPalette::WindowText, Qt::red);
  ConvValue = new QLabel(this);
  ConvValue->setObjectName(QStringLiteral("ConvValue"));
  ConvValue->setPalette(red);
  ConInvValue = new QLabel(this);
  ConInvValue->setObjectName(QStringLiteral("ConInvValue"));
  ConInvValue->setPalette(red);
  layout->addWidget(ConvValue);
  layout->addWidget(ConInvValue);
  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  OKBtn->setDefault(true);
  layout->addWidget(OKBtn, 0, Qt::AlignRight);
  resize(444, 214);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  // A mouse click on a new row also raises currentRowChanged. The second call then finds the row
  // equal to LastConvertDimension and leaves the units alone.
  connect(DimensionBox, &QListWidget::itemClicked, this, [this] { DimensionBoxClick(); });
  // The arrow keys choose a dimension as a click does.
  connect(DimensionBox, &QListWidget::currentRowChanged, this, [this] {
    if (!filling_) DimensionBoxClick();
  });
  UnitsBox->installEventFilter(this);
  connect(UnitsBox, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { UnitsBoxClick(item); });
  // Without a units list there is nothing to fill from, and exec will refuse to open.
  if (UnitTables.UnitsList) FormActivate();
}

// The refusal returns Accepted, the same result as OK, so a caller cannot tell the two apart.
int TConvertInfoDlg::exec() {
  if (!UnitTables.UnitsList) {
    DisplayMessage(MessageText(msgNoUnitsFile), 0, true);
    return QDialog::Accepted;
  }
  return TDlgForm::exec();
}

void TConvertInfoDlg::FillDimensionBox() {
  filling_ = true;
  DimensionBox->clear();
  for (const std::string& d : ConversionDimensions()) DimensionBox->addItem(FromEngineText(d));
  filling_ = false;
}

void TConvertInfoDlg::FillUnitsBox(const std::string& dimension) {
  UnitsBox->clear();
  std::string label;
  // The call in the loop head runs once, before the first pass, and receives label as well; DLabel
  // can therefore be set after the loop even if no unit came back.
  for (const TConversionUnitItem& item : ConversionUnitsOf(dimension, label))
    UnitsBox->addItem(FromEngineText(item.Text));
  DLabel->setText(FromEngineText(label));
}

// Appends without clearing, so it has to run after FillUnitsBox.
void TConvertInfoDlg::AddDerivedUnits(const std::string& dimension) {
  for (const TConversionUnitItem& item : DerivedConversionUnits(dimension))
    UnitsBox->addItem(FromEngineText(item.Text));
}

void TConvertInfoDlg::FormActivate() {
  FillDimensionBox();
  if (DimensionBox->count() == 0) return;
  // The index may stem from an earlier opening with a longer list: 7 kept, but 5 dimensions now,
  // gives row 0.
  if (LastConvertDimension < 0 || LastConvertDimension >= DimensionBox->count())
    LastConvertDimension = 0;
  filling_ = true;
  DimensionBox->setCurrentRow(LastConvertDimension);
  filling_ = false;
  CurrentDimension = ToEngineText(DimensionBox->item(LastConvertDimension)->text());
  FillUnitsBox(CurrentDimension);
  // The history works with row numbers, which mean other units once the box is refilled.
  Clicks.Reset();
  ConvValue->setText(QString::fromLatin1(ConversionPrompt));
  ConInvValue->clear();
}

// The old result is erased even when the same row is clicked again; the units and their selection
// then stay.
void TConvertInfoDlg::DimensionBoxClick() {
  ConvValue->clear();
  ConInvValue->clear();
  int index = DimensionBox->currentRow();
  if (index < 0 || index == LastConvertDimension) return;
  LastConvertDimension = index;
  CurrentDimension = ToEngineText(DimensionBox->item(index)->text());
  FillUnitsBox(CurrentDimension);
  AddDerivedUnits(CurrentDimension);
  Clicks.Reset();
}

void TConvertInfoDlg::UnitsBoxClick(QListWidgetItem* item) {
  ConvValue->clear();
  ConInvValue->clear();
  if (!item) return;
  // The list has already toggled the row when this runs, so the count includes the change. A
  // result outside the list's rows means nothing is to be deselected.
  int deselect = Clicks.Click(UnitsBox->row(item),
                              static_cast<int>(UnitsBox->selectedItems().size()));
  if (deselect >= 0 && deselect < UnitsBox->count()) UnitsBox->item(deselect)->setSelected(false);
  std::vector<int> selected;
  // Rows are gathered from top to bottom, so the click order does not matter: clicking row 4 and
  // then row 1 gives {1, 4}, and a is the unit in row 1.
  for (int i = 0; i < UnitsBox->count(); ++i)
    if (UnitsBox->item(i)->isSelected()) selected.push_back(i);
  if (selected.size() != 2) return;
  std::string a = ToEngineText(UnitsBox->item(selected[0])->text());
  std::string b = ToEngineText(UnitsBox->item(selected[1])->text());
  std::string forward, inverse;
  ConversionTexts(a, b, forward, inverse);
  ConvValue->setText(FromEngineText(forward));
  ConInvValue->setText(FromEngineText(inverse));
}

bool TConvertInfoDlg::eventFilter(QObject* watched, QEvent* event) {
  // Space toggles the focused unit as a click does: the list toggles it
  // first, then the click's bookkeeping runs.
  if (watched == UnitsBox && !inSpace_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
    // The event sent on passes through this same filter again; the flag lets it through to the
    // list, where it would otherwise recurse without end.
    inSpace_ = true;
    QCoreApplication::sendEvent(UnitsBox, event);
    inSpace_ = false;
    UnitsBoxClick(UnitsBox->currentItem());
    // The list has had the key already; passing the original on would toggle the row a second
    // time.
    return true;
  }
  return TDlgForm::eventFilter(watched, event);
}

void ShowConversionInfoDialog(QWidget* parent) {
  if (Run.Calculating) {
    Run.ErrorCode = msgCancelledByUser;
    return;
  }
  TConvertInfoDlg dlg(parent);
  dlg.exec();
}

}  // namespace kov
