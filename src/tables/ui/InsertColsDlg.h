// Insert or Delete Lookup Table Columns: how many columns, where (at the
// left, at the right, after a column) and in which lookup table; the change
// itself is InsertDeleteLookupColumns (TableEditing.h).
#pragma once

#include "core/ui/DialogForm.h"

class QComboBox;
class QRadioButton;
class QSpinBox;

namespace kov {

class TInsertColsDlg : public TDlgForm {
  Q_OBJECT

 public:
  explicit TInsertColsDlg(QWidget* parent = nullptr);

  // The dialog's fields, shown by Activate.
  bool InsertMode = true;
  int32_t Position = 0;  // 0 left, 1 right, 2 after a column
  int32_t AfterColNo = 2;
  int32_t ColsToChange = 1;

  void Activate();
  // Sets the captions of the position radios for insert or delete.
  void ModeChanged();
  // OK: true when the dialog closes (false: the column limit refused it and
  // the table is as it was).
  bool OKBtnClick();

  QComboBox* TableIDBox = nullptr;
  QRadioButton* InsertButton = nullptr;
  QRadioButton* DeleteButton = nullptr;
  QRadioButton* Attop = nullptr;
  QRadioButton* Atbottom = nullptr;
  QRadioButton* AfterRow = nullptr;
  QSpinBox* AfterColEdit = nullptr;
  QSpinBox* ColsEdit = nullptr;
};

}  // namespace kov
