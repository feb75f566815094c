// Insert or Delete Parametric Table Runs / Lookup Table Rows: how many rows,
// where (at the top, at the bottom, after a row) and in which of the
// window's tables; the change itself is InsertDeleteRuns (TableEditing.h).
#pragma once

#include "core/ui/DialogForm.h"
#include "tables/TableEditing.h"
#include "tables/ui/TableChooserBox.h"

class QPushButton;
class QRadioButton;
class QSpinBox;

namespace kov {

class TInsertRunsDlg : public TDlgForm {
  Q_OBJECT

 public:
  // Kind 1 parametric, 2 lookup (anything else counts as 1).
  explicit TInsertRunsDlg(int32_t kind, QWidget* parent = nullptr);
  // The table that was current when the dialog opened is current again.
  ~TInsertRunsDlg() override;

  QRadioButton* InsertButton = nullptr;
  QRadioButton* DeleteButton = nullptr;
  QRadioButton* Attop = nullptr;
  QRadioButton* Atbottom = nullptr;
  QRadioButton* AfterRow = nullptr;
  QSpinBox* AfterRowEdit = nullptr;
  QSpinBox* RowsEdit = nullptr;
  // Item 0 chooses every table; the others are the tabs. Choosing a table
  // shows it in the window.
  TTableChooserBox* TableIDBox = nullptr;
  QPushButton* OKBtn = nullptr;

  int32_t TableKind = 1;
  int32_t StartTableNo = 0;
  // What the controls show when the dialog opens (Activate): insert or
  // delete, where, after which row and how many rows.
  bool InsertMode = true;
  TInsertPosition Position = ipTop;
  int32_t AfterRowNo = 1;
  int32_t RowsToChange = 1;

  // Shows the fields above in the controls; with Delete not offered the
  // number of rows takes the focus.
  void Activate();

  // Sets the captions of the position radios for insert or delete.
  void ModeChanged();
  // The chosen tables (1-based, in tab order).
  std::vector<int32_t> ChosenTables() const;
  // OK: applies the change to each chosen table.
  void OKBtnClick();

 private:
  // Makes the table current when the dialog opened the current one again.
  void ShowStartTable();
};

}  // namespace kov
