// The check list in which the user chooses the members of a window kind to
// print. The caller gives the mode and the members; after the dialog closes,
// Members() holds the flags (changed by OK, as they were after Cancel) and
// Result() says whether none (0), all (1) or some (2) are chosen.
#pragma once

#include <QDialog>
#include <vector>

#include "app/PrintSelection.h"

class QKeyEvent;
class QListWidget;
class QPushButton;

namespace kov {

class TPrintSelectDlg : public QDialog {
  Q_OBJECT

 public:
  TPrintSelectDlg(int mode, std::vector<TPrintMember> members, QWidget* parent = nullptr);

  const std::vector<TPrintMember>& Members() const { return members_; }
  int Result() const { return result_; }
  // Members flagged when the list was filled (after OK in the integral mode:
  // the members checked).
  int CheckedCount() const { return checkedCount_; }

  QListWidget* ListBox() const { return list_; }
  QPushButton* OKBtn() const { return ok_; }
  QPushButton* CancelBtn() const { return cancel_; }
  QPushButton* AllButton() const { return all_; }
  QPushButton* NoneButton() const { return none_; }

  void OKBtnClick();
  void CancelBtnClick();
  // Escape and the close box cancel as the Cancel button does.
  void reject() override;
  void SetAllChecks(bool on);

 protected:
  // F1 opens the list's help topic (the lookup tables' list has one).
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::vector<bool> Checks() const;

  int mode_;
  std::vector<TPrintMember> members_;
  std::vector<bool> savedFlags_;
  int result_ = 0;
  int checkedCount_ = 0;
  bool boxToggled_ = false;
  QListWidget* list_ = nullptr;
  QPushButton *ok_ = nullptr, *cancel_ = nullptr, *all_ = nullptr, *none_ = nullptr;
};

}  // namespace kov
