// The "Add New Constant" dialog: a name ending in "#", a description, and the
// value with its units in SI and in English units; an empty value is computed
// from the other one.
#pragma once

#include "core/ui/DialogForm.h"
#include "units/ConstantsTable.h"

class QLineEdit;
class QPushButton;

namespace kov {

class TNewConstDlg : public TDlgForm {
  Q_OBJECT
 public:
  explicit TNewConstDlg(QWidget* parent = nullptr);

  void FormActivate();
  void ValueChange();
  void ConvertBtnClick();
  void OKBtnClick();

  QLineEdit* NameE = nullptr;
  QLineEdit* DescriptE = nullptr;
  QLineEdit* SIValueE = nullptr;
  QLineEdit* SIUnitsE = nullptr;
  QLineEdit* EngValueE = nullptr;
  QLineEdit* EngUnitsE = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  QPushButton* ConvertBtn = nullptr;

  // The boxes' texts and what the buttons made of them; NewConstant after OK.
  TNewConstantEntry Entry;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ReadBoxes();
  void FocusField(TNewConstantEntry::TField field);
};

}  // namespace kov
