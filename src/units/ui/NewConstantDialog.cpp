/*
 * Shows the entry form for a constant and leaves conversion and checking to Entry. The boxes are
 * copied into Entry by ReadBoxes before it is asked anything, and converted values come back
 * through its result fields. When Entry objects, it names a field, FocusField puts the caret
 * there, and Run.ErrorCode is set back to 0 so that the error does not outlast the dialog.
 */
#include "units/ui/NewConstantDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/RunState.h"
#include "core/ui/UnkeptText.h"
#include "platform/TextCodec.h"

namespace kov {

TNewConstDlg::TNewConstDlg(QWidget* parent) : TDlgForm(parent) {
  setObjectName(QStringLiteral("NewConstDlg"));
  setWindowTitle(QStringLiteral("Add New Constant"));
  // No caption buttons: the dialog ends through OK or Cancel (Esc).
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
  HelpContext = 307;
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  auto edit = [this](const char* name, int maxLength) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    return e;
  };
  NameE = edit("NameE", 30);
  DescriptE = edit("DescriptE", 255);
  SIValueE = edit("SIValueE", 30);
  SIUnitsE = edit("SIUnitsE", 30);
  EngValueE = edit("EngValueE", 30);
  EngUnitsE = edit("EngUnitsE", 30);
  grid->addWidget(new QLabel(QStringLiteral("Name"), this), 0, 0);
  // Name and description span the two columns that hold value and units in the rows below.
  grid->addWidget(NameE, 0, 1, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("Description"), this), 1, 0);
  grid->addWidget(DescriptE, 1, 1, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("Value"), this), 2, 1);
  grid->addWidget(new QLabel(QStringLiteral("Units"), this), 2, 2);
  grid->addWidget(new QLabel(QStringLiteral("SI"), this), 3, 0);
  grid->addWidget(SIValueE, 3, 1);
  grid->addWidget(SIUnitsE, 3, 2);
  grid->addWidget(new QLabel(QStringLiteral("Eng"), this), 4, 0);
  grid->addWidget(EngValueE, 4, 1);
  grid->addWidget(EngUnitsE, 4, 2);
  layout->addLayout(grid);
  auto* buttons = new QHBoxLayout;
  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  OKBtn->setDefault(true);
  ConvertBtn = new QPushButton(QStringLiteral("Convert"), this);
  ConvertBtn->setObjectName(QStringLiteral("ConvertBtn"));
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  buttons->addWidget(OKBtn);
  buttons->addWidget(ConvertBtn);
  buttons->addWidget(CancelBtn);
  layout->addLayout(buttons);
  setTabOrder(NameE, DescriptE);
  setTabOrder(DescriptE, SIValueE);
  setTabOrder(SIValueE, SIUnitsE);
  setTabOrder(SIUnitsE, EngValueE);
  setTabOrder(EngValueE, EngUnitsE);
  setTabOrder(EngUnitsE, OKBtn);
  resize(363, 203);
  // Only the two value boxes update the Convert button as they change. Edits in the other boxes
  // reach Entry at the next ReadBoxes, at the latest when a button is clicked.
  connect(SIValueE, &QLineEdit::textChanged, this, [this] { ValueChange(); });
  connect(EngValueE, &QLineEdit::textChanged, this, [this] { ValueChange(); });
  connect(ConvertBtn, &QPushButton::clicked, this, [this] { ConvertBtnClick(); });
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  // Needs ConvertBtn and all six boxes to exist, since ValueChange reads the boxes and sets the
  // button.
  FormActivate();
  TellUnkeptCharactersInBoxes(this, "the constants");
}

void TNewConstDlg::showEvent(QShowEvent* event) {
  TDlgForm::showEvent(event);
  FormActivate();
}

// Refreshes the Convert button and clears nothing, so texts already in the boxes survive a new
// showing.
void TNewConstDlg::FormActivate() { ValueChange(); }

void TNewConstDlg::ReadBoxes() {
  Entry.NameText = ToEngineText(NameE->text());
  Entry.DescriptionText = ToEngineText(DescriptE->text());
  Entry.SIValueText = ToEngineText(SIValueE->text());
  Entry.SIUnitsText = ToEngineText(SIUnitsE->text());
  Entry.EngValueText = ToEngineText(EngValueE->text());
  Entry.EngUnitsText = ToEngineText(EngUnitsE->text());
}

// Also runs when ConvertBtnClick sets a value box, because setText emits textChanged.
void TNewConstDlg::ValueChange() {
  ReadBoxes();
  ConvertBtn->setEnabled(Entry.ConvertEnabled());
}

// Selects the whole text so that typing replaces the refused entry. A field without a case here,
// such as fNone, leaves the focus where it is.
void TNewConstDlg::FocusField(TNewConstantEntry::TField field) {
  QLineEdit* box = nullptr;
  switch (field) {
    case TNewConstantEntry::fName: box = NameE; break;
    case TNewConstantEntry::fSIValue: box = SIValueE; break;
    case TNewConstantEntry::fEngValue: box = EngValueE; break;
    case TNewConstantEntry::fSIUnits: box = SIUnitsE; break;
    case TNewConstantEntry::fEngUnits: box = EngUnitsE; break;
    default: break;
  }
  if (!box) return;
  box->setFocus();
  box->selectAll();
}

void TNewConstDlg::ConvertBtnClick() {
  ReadBoxes();
  // Failure is told by Run.ErrorCode, not by the returned field, which only says where to put the
  // caret.
  TNewConstantEntry::TField field = Entry.ApplyConvert();
  if (Run.ErrorCode > 0) {
    FocusField(field);
    Run.ErrorCode = 0;
    return;
  }
  // Setting the first box runs ValueChange, which rereads both boxes while the second still has
  // its old text. The results survive this because ReadBoxes writes only the text fields of Entry,
  // not EngValueResult.
  SIValueE->setText(FromEngineText(Entry.SIValueResult));
  EngValueE->setText(FromEngineText(Entry.EngValueResult));
}

void TNewConstDlg::OKBtnClick() {
  ReadBoxes();
  // Stays fNone if Accept names no field; FocusField then does nothing. The dialog closes only
  // when Accept succeeds, so a refused entry can be corrected in place.
  TNewConstantEntry::TField refused = TNewConstantEntry::fNone;
  if (Entry.Accept(refused)) {
    accept();
    return;
  }
  // The refusal was told; nothing stays pending for later commands.
  Run.ErrorCode = 0;
  FocusField(refused);
}

}  // namespace kov
