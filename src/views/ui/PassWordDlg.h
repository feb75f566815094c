// The password dialog: asks for a password once (entry mode) or twice, the
// second time for confirmation. The distributable program's start asks with
// it, and the equations window's Protected command (twice when locking, once
// when unlocking); what it decides is app/DistributableSetup.h's
// TPasswordEntry.
#pragma once

#include <string>

#include "app/DistributableSetup.h"
#include "core/ui/DialogForm.h"

class QLineEdit;
class QPushButton;

namespace kov {

struct TPasswordHash;

class TPassWordDlg : public TDlgForm {
  Q_OBJECT

 public:
  explicit TPassWordDlg(bool confirmMode = false, QWidget* parent = nullptr);
  QLineEdit* PasswordEdit() const { return edit_; }
  QPushButton* OKBtn() const { return ok_; }
  // The OK button: refused entries and a differing confirmation keep the
  // dialog open with their message.
  void OKBtnClick();
  // The text accepted by the last OK.
  std::string Entry() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  TPasswordEntry entry_;
  QLineEdit* edit_ = nullptr;
  QPushButton* ok_ = nullptr;
};

// The start of a distributable program whose record holds a password: asks
// until the entry matches, or the user cancels or declines to try again
// (message 732). True when the program may go on.
bool AskStartupPassword(const TPasswordHash& hash);

}  // namespace kov
