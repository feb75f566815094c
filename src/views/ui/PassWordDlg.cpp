/*
 * Shows the password box and leaves the decision on each entry to TPasswordEntry: OKBtnClick
 * submits the text and either closes the dialog or prepares it for another entry.
 * AskStartupPassword runs the dialog in single-entry mode and compares the result with the stored
 * hash, repeating as long as the user wants to try again.
 */
#include "views/ui/PassWordDlg.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "core/Messages.h"
#include "core/PasswordHash.h"
#include "core/UserInterface.h"
#include "core/ui/UnkeptText.h"
#include "platform/TextCodec.h"

namespace kov {

TPassWordDlg::TPassWordDlg(bool confirmMode, QWidget* parent)
    : TDlgForm(parent), entry_(confirmMode) {
  setObjectName(QStringLiteral("PassWordDlg"));
  setWindowTitle(QString::fromStdString(entry_.Caption()));
  // No border icons: the dialog is answered with its buttons.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  auto* v = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("Password:"), this));
  edit_ = new QLineEdit(this);
  edit_->setObjectName(QStringLiteral("PasswordEdit"));
  edit_->setMaxLength(MaxPasswordLength);
  edit_->setEchoMode(QLineEdit::Password);
  edit_->setMinimumWidth(200);
  row->addWidget(edit_, 1);
  v->addLayout(row);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setObjectName(QStringLiteral("OKBtn"));
  ok_->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("CancelBtn"));
  buttons->addWidget(ok_);
  buttons->addWidget(cancel);
  v->addLayout(buttons);
  // As small as its contents (a label, a box and two buttons), yet wide
  // enough for the longer of its two captions.
  int captionRoom = 0;
  // Both captions are measured, whatever the mode, because the title can change while the dialog
  // is open and its size is fixed.
  for (bool first : {true, false})
    captionRoom = std::max(captionRoom,
                           CaptionRoomWidth(*this, QString::fromStdString(TPasswordEntry::CaptionOf(first))));
  v->addSpacerItem(new QSpacerItem(captionRoom, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
  v->setSizeConstraint(QLayout::SetFixedSize);
  connect(ok_, &QPushButton::clicked, this, &TPassWordDlg::OKBtnClick);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  TellUnkeptCharactersInBoxes(this, "passwords");
}

// Each showing starts with an empty box, so text from an earlier use does not reappear.
void TPassWordDlg::showEvent(QShowEvent* event) {
  TDlgForm::showEvent(event);
  edit_->clear();
  edit_->setFocus();
}

std::string TPassWordDlg::Entry() const { return ToEngineText(edit_->text()); }

// Three of the four outcomes fall through to the end, where the caption is taken anew from entry_
// and the box is emptied. Accepted returns before that, because callers read the text through
// Entry after the dialog has closed.
void TPassWordDlg::OKBtnClick() {
  switch (entry_.Submit(Entry())) {
    case TPasswordEntry::Refused:
      DisplayMessage(MessageText(731), 4, true);
      break;
    case TPasswordEntry::Differ:
      DisplayMessage(MessageText(734), 4, true);
      break;
    case TPasswordEntry::SecondEntry:
      break;
    case TPasswordEntry::Accepted:
      accept();
      return;
  }
  setWindowTitle(QString::fromStdString(entry_.Caption()));
  edit_->clear();
  edit_->setFocus();
}

// Each round uses a new dialog, so no entry state carries over from a failed try.
bool AskStartupPassword(const TPasswordHash& hash) {
  for (;;) {
    TPassWordDlg dlg(false);
    if (dlg.exec() != QDialog::Accepted) return false;
    if (PasswordMatches(hash, dlg.Entry())) return true;
    if (DisplayMessage(MessageText(732), 3, true) != mrYes) return false;
  }
}

}  // namespace kov
