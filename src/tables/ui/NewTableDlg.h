// New Parametric Table and Insert/Delete Variables: the variables of the
// equations on the left, the table's columns on the right, moved between the
// lists with Add and Remove, a double click or a drag (a drag inside the
// column list reorders it). New-table mode names the table and its runs;
// insert mode changes the columns of the chosen tables, Apply at once and
// Cancel undoing all of it.
#pragma once

#include <vector>

#include "core/ui/DialogForm.h"
#include "tables/TableColumnsEdit.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace kov {

class TTableChooserBox;

class TNewTableDlg : public TDlgForm {
  Q_OBJECT

 public:
  // InsertMode false: a new table; true: the columns of existing tables,
  // chosen in the box when TableChoiceEnabled, else the current one.
  TNewTableDlg(bool insertMode, bool tableChoiceEnabled, QWidget* parent = nullptr);
  ~TNewTableDlg() override;

  // Where moved columns are inserted in the column list (-1: at the end).
  int InsertPosition = -1;

  QListWidget* VarList() const { return varList_; }
  QListWidget* TableList() const { return tableList_; }
  QLineEdit* TableNameEdit() const { return nameEdit_; }
  QSpinBox* SpinRuns() const { return spinRuns_; }
  QCheckBox* ShowArrayVars() const { return showArrays_; }
  QPushButton* OKBtn() const { return ok_; }
  TTableChooserBox* TableIDBox() const { return tableBox_; }

  void IncludeBtnClick();
  void ExcludeBtnClick();
  // A drag inside the column list: entry From to position To.
  void MoveTableEntry(int from, int to);
  void FillVarList();
  void ApplyClick();
  // False when the dialog stays open (an empty name).
  bool OKBtnClick();
  void CancelBtnClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowLists();
  void ReadSelection();
  void SetButtons();
  void TableIDBoxChange(int item);
  void FillTableList();

  bool insertMode_;
  int previousTable_ = -1;
  std::vector<TVarEntry> vars_, columns_;
  TTableColumnsBackup backup_;
  QListWidget *varList_ = nullptr, *tableList_ = nullptr;
  QPushButton *include_ = nullptr, *exclude_ = nullptr, *ok_ = nullptr, *apply_ = nullptr;
  QSpinBox* spinRuns_ = nullptr;
  QLineEdit* nameEdit_ = nullptr;
  QCheckBox* showArrays_ = nullptr;
  TTableChooserBox* tableBox_ = nullptr;
  int dragRow_ = -1;
};

}  // namespace kov
