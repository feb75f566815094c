// The Sort dialog of the parametric and lookup windows: orders a range of
// rows by one column, ascending or descending, moving that column alone or
// carrying every other column of the table along (TTableForm::SortRows).
#pragma once

#include <string>

#include "core/ui/DialogForm.h"

class QRadioButton;
class QSpinBox;

namespace kov {

class TTableForm;
struct TTableColumn;

class TSortForm : public TDlgForm {
  Q_OBJECT

 public:
  explicit TSortForm(QWidget* parent = nullptr);

  // ---- Set by the caller before Activate
  std::string SortCaption;
  int32_t SortKind = 0;
  TTableColumn* SortColumn = nullptr;

  // The dialog's activation: the caption, rows 1 to the table's last row,
  // ascending, every column carried along.
  void Activate();
  // OK: sorts the range (fewer than two rows are left alone).
  void OKClick();

  QRadioButton* Ascending = nullptr;
  QRadioButton* Descending = nullptr;
  QRadioButton* ThisColumn = nullptr;
  QRadioButton* AllColumns = nullptr;
  QSpinBox* TopSpin = nullptr;
  QSpinBox* BotSpin = nullptr;
};

// "Sort " + the column's name + " in " + the table's name.
std::string SortFormCaption(TTableForm& form, TTableColumn* column);

}  // namespace kov
