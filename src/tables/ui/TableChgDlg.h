// Alter Values of one column of the parametric or a lookup table window:
// clear a range of rows, fill it with a series (from a first value by a last
// value, an increment or a multiplier, optionally repeated or held every n
// rows), or, in a lookup table, with a formula of the other columns. The
// column remembers its last settings; Cancel puts its values back.
#pragma once

#include <string>

#include "core/ui/DialogForm.h"
#include "tables/TableModel.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace kov {

class TTableChgDlg : public TDlgForm {
  Q_OBJECT

 public:
  // The column ColNo of the current table of the window of Kind (1
  // parametric, 2 lookup), its units, and the grid selection.
  TTableChgDlg(int32_t kind, int32_t colNo, const std::string& units, const TGridRect& selection,
               QWidget* parent = nullptr);
  ~TTableChgDlg() override;

  QRadioButton* ClearValues() const { return clear_; }
  QRadioButton* SetValues() const { return set_; }
  QRadioButton* SetEquation() const { return equation_; }
  QSpinBox* FirstRunV() const { return firstRow_; }
  QSpinBox* LastRunV() const { return lastRow_; }
  QLineEdit* FirstValue() const { return first_; }
  QLineEdit* IncorLast() const { return second_; }
  QComboBox* LastIncBox() const { return mode_; }
  QCheckBox* RepeatApplyCB() const { return pattern_; }
  QComboBox* RepeatApplyBox() const { return patternKind_; }
  QSpinBox* RepeatApplyRowsEdit() const { return patternRows_; }
  QLineEdit* EquationEdit() const { return formula_; }

  // Changes the column; false when an entry was refused (the dialog stays open).
  bool OKBtnClick();
  void CancelBtnClick();
  void LastIncBoxChange();

 private:
  TTableColumn* Column() const;
  void ShowMode();
  TTableForm* form_ = nullptr;
  int32_t kind_, colNo_;
  bool isString_ = false, cancelled_ = false;
  QRadioButton *clear_ = nullptr, *set_ = nullptr, *equation_ = nullptr;
  QSpinBox *firstRow_ = nullptr, *lastRow_ = nullptr, *patternRows_ = nullptr;
  QLineEdit *first_ = nullptr, *second_ = nullptr, *formula_ = nullptr;
  QComboBox *mode_ = nullptr, *patternKind_ = nullptr;
  QCheckBox* pattern_ = nullptr;
  QGroupBox *values_ = nullptr, *equationBox_ = nullptr;
  QLabel *units1_ = nullptr, *units2_ = nullptr;
};

}  // namespace kov
