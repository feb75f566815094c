// New Lookup Table: rows, columns and the title of a new lookup table. OK
// refuses an empty title or one another lookup table has (message 641) and
// keeps the dialog open; otherwise the table is made (NewLookupTable) and the
// lookup window shows it.
#pragma once

#include <cstdint>

#include "core/ui/DialogForm.h"

class QLineEdit;
class QSpinBox;

namespace kov {

class TNewLookupDlg : public TDlgForm {
  Q_OBJECT

 public:
  explicit TNewLookupDlg(QWidget* parent = nullptr);
  ~TNewLookupDlg() override;

  QSpinBox* RowsEdit = nullptr;
  QSpinBox* ColumnsEdit = nullptr;
  QLineEdit* TitleEdit = nullptr;

  // Checks the title and makes the table; true when the dialog may close.
  bool OKBtnClick();
  void CancelBtnClick();
};

}  // namespace kov
