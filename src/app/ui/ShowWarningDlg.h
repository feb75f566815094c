// The "Warnings" question after a calculation that produced warnings: Yes
// shows the warnings window; "Do not show this message again during this
// session" stops the question for the later calculations.
#pragma once

#include "core/ui/DialogForm.h"

class QCheckBox;
class QPushButton;

namespace kov {

class TShowWarningDlg : public TDlgForm {
  Q_OBJECT

 public:
  explicit TShowWarningDlg(QWidget* parent = nullptr);
  QCheckBox* NotAgain() const { return notAgain_; }
  QPushButton* YesButton() const { return yes_; }
  QPushButton* NoButton() const { return no_; }

 private:
  QCheckBox* notAgain_ = nullptr;
  QPushButton* yes_ = nullptr;
  QPushButton* no_ = nullptr;
};

// Asks the question; Yes shows the warnings. Returns whether to ask again
// after later calculations.
bool AskToShowWarnings(QWidget* parent);

}  // namespace kov
