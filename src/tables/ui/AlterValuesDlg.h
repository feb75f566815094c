// Alter Parametric Table Values: fills or clears a column (chosen by name)
// over a run range, in one, several or all parametric tables. Cancel puts
// every column back as it was when the dialog opened.
#pragma once

#include "core/ui/DialogForm.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace kov {

class TTableChooserBox;

class TAlterValuesDlg : public TDlgForm {
  Q_OBJECT

 public:
  explicit TAlterValuesDlg(QWidget* parent = nullptr);
  ~TAlterValuesDlg() override;

  QListWidget* ListBox() const { return list_; }
  QSpinBox* SpinFirst() const { return spinFirst_; }
  QSpinBox* SpinLast() const { return spinLast_; }
  QRadioButton* ClearValues() const { return clear_; }
  QRadioButton* SetValues() const { return set_; }
  QLineEdit* FirstValue() const { return first_; }
  QLineEdit* IncorLast() const { return second_; }
  QComboBox* LastIncBox() const { return mode_; }
  TTableChooserBox* TableIDBox() const { return tableBox_; }

  // 0 done, 1 an entry was refused (the dialog stays open).
  // Record: OK writes the macro line of what it did (Apply does not).
  int FillTable(bool record = false);
  void FillFirstValue();
  void CancelBtnClick();

 private:
  void FillColumnList();
  void EnableValues();
  void TableIDBoxChange(int item);

  int createdTable_ = 0;
  bool cancelled_ = false;
  QListWidget* list_ = nullptr;
  QSpinBox *spinFirst_ = nullptr, *spinLast_ = nullptr;
  QRadioButton *clear_ = nullptr, *set_ = nullptr;
  QLabel* firstLabel_ = nullptr;
  QLineEdit *first_ = nullptr, *second_ = nullptr;
  QComboBox* mode_ = nullptr;
  TTableChooserBox* tableBox_ = nullptr;
};

}  // namespace kov
