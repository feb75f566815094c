// The column format dialog of the table windows: the header (title, units),
// the style, digits, background colour and width of one column or a range
// of columns, the column's new position and, for one column, its statistics
// (tables/ColumnFormat.h). The table window fills the fields, shows the
// dialog and applies the result: 1 OK, 6 Delete (the window has taken its
// undo copy), 2 Cancel.
#pragma once

#include <string>

#include "core/Globals.h"
#include "core/Records.h"
#include "core/ui/DialogForm.h"
#include "tables/TableModel.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace kov {

class TFormatTableDlg : public TDlgForm {
  Q_OBJECT

 public:
  static constexpr int ResultDelete = 6;

  explicit TFormatTableDlg(QWidget* parent = nullptr);

  // ---- Filled by the caller before Activate, read after the dialog
  int32_t Kind = tkLookup;
  int32_t ColumnNo = 1;      // in: the column; out: where it is to go
  int32_t ColorIndex = 0;    // 0..7
  int32_t ColumnWidth = 240;
  std::string TitleText, UnitsText;
  TDisplayFormat ColumnFormat;
  TDisplayFormat OriginalFormat;
  Extended ExampleValue = BlankValue;
  TGridRect SelectionRect;
  int32_t GridColCount = 2;  // the grid's columns (data columns + 1)

  // Shows the fields (the dialog's activation).
  void Activate();
  // Style and digits as the pop-up menus choose them.
  void ChooseStyle(int kind);
  void ChooseDigits(int digits);
  // Updates the format group and the statistics for ColumnFormat.
  void ShowExample();
  // The column number typed into the position box.
  void ColEditChange(const QString& text);
  // The units edit's "Units List" (its pop-up menu, or a double click):
  // the units chosen in the units list dialog replace the edit's text.
  void UnitsListClick();
  // False when the dialog stays open (a lookup header too long, answered Yes).
  bool OKBtnClick();

  QLineEdit* Title() const { return title_; }
  QLineEdit* Units() const { return units_; }
  QLineEdit* SumEdit() const { return sum_; }
  QLineEdit* AvgEdit() const { return avg_; }
  QLineEdit* StdDevEdit() const { return stdDev_; }
  QLineEdit* MinEdit() const { return min_; }
  QLineEdit* MaxEdit() const { return max_; }
  QGroupBox* FormatGroup() const { return format_; }
  QPushButton* StyleBox() const { return style_; }
  QPushButton* DigitBox() const { return digits_; }
  QPushButton* DeleteBtn() const { return delete_; }
  QLineEdit* ColEdit() const { return colEdit_; }
  int TargetColumn() const { return target_; }

 private:
  void SetStatistics();
  QLineEdit *title_ = nullptr, *units_ = nullptr, *colEdit_ = nullptr;
  QLineEdit *sum_ = nullptr, *avg_ = nullptr, *stdDev_ = nullptr, *min_ = nullptr, *max_ = nullptr;
  QGroupBox *header_ = nullptr, *format_ = nullptr, *position_ = nullptr, *statistics_ = nullptr;
  QPushButton *style_ = nullptr, *digits_ = nullptr, *delete_ = nullptr;
  QLabel *digitsLabel_ = nullptr, *colourLabel_ = nullptr, *widthLabel_ = nullptr;
  QComboBox* colour_ = nullptr;
  QSpinBox* width_ = nullptr;
  QPlainTextEdit* memo_ = nullptr;
  int target_ = 1;
};

}  // namespace kov
