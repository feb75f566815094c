// The Insert Array dialog: the user types an array's elements into a grid,
// and OK writes them into the equations as a block of statements that
// replaces the array's earlier block.
#pragma once

#include <QRect>

#include <string>
#include <vector>

#include "core/ui/DialogForm.h"
#include "views/ArrayBlock.h"

class QComboBox;
class QHBoxLayout;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QVBoxLayout;

namespace kov {

class TEquationEditor;
class TArrayCellDelegate;

class TInsertArrayDlg : public TDlgForm {
  Q_OBJECT

 public:
  // Elements: the arrays' elements of the current problem (the display list
  // when none are given).
  explicit TInsertArrayDlg(TEquationEditor& editor, QWidget* parent = nullptr);
  TInsertArrayDlg(TEquationEditor& editor, std::vector<TArrayElementInfo> elements,
                  QWidget* parent = nullptr);
  ~TInsertArrayDlg() override;
  // Writes the block; false (the dialog stays open) for a bad name.
  bool OKBtnClick();
  // Reads the array chosen in the name box into the grid.
  void ReadArrayIntoGrid();
  // The entry of the name box that stands for a new name.
  static constexpr const char* EnterNameEntry = "-> Enter Array Name";
  // Kept from one use to the next: the name confirmed last and the
  // dialog's place at the last OK (empty until then).
  static std::string LastArrayName;
  static QRect InsertArrayBounds;
  // The current problem's array elements from its display list.
  static std::vector<TArrayElementInfo> ProblemArrayElements();
  // The grid's cells as text.
  TCellGrid Cells() const;
  void CopyArrayCells();
  void PasteArrayCells();
  // A click on the up or down arrow of the rows or columns spin.
  void SpinRows(bool up);
  void SpinColumns(bool up);
  // Whether typing in a cell edits it; Shift switches it off so that Shift
  // with the arrow keys or a click extends the selection.
  bool CellEditing() const { return cellEditing_; }
  // The dialog's measures as they are now.
  TArrayGridLook Look() const;

  QComboBox* ArrayName = nullptr;
  QSpinBox* Rows = nullptr;
  QSpinBox* Columns = nullptr;
  QTableWidget* Grid = nullptr;
  QPushButton* CopyButton = nullptr;
  QPushButton* PasteButton = nullptr;
  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  friend class TArrayCellDelegate;
  // The grid's, its cell editors' and the name box's events come here first.
  bool FilterEvent(QObject* watched, QEvent* e);
  void UpdateArrayGridHeadings();
  void FormActivate();
  void UpdateButtons();
  void SetCellEditing(bool on);
  void SetGridSize(int rows, int columns);
  void ShowCounts();
  // Keeps the dialog's size within what the grid allows.
  void FitToGrid();
  void MoveDown();
  void ApplyColumnWidth();
  // The bottom-right corner, in screen pixels, the grid may grow to.
  QPoint GrowthLimit() const;
  TEquationEditor& editor_;
  std::vector<TArrayElementInfo> elements_;
  // The statements of the array read last whose elements lie beyond the grid.
  std::vector<std::string> beyond_;
  std::string beyondName_;
  TArrayCellDelegate* delegate_ = nullptr;
  QObject* filter_ = nullptr;
  QVBoxLayout* layout_ = nullptr;
  QHBoxLayout* top_ = nullptr;
  QHBoxLayout* bottom_ = nullptr;
  bool reading_ = false;
  bool resizing_ = false;
  bool cellEditing_ = true;
};

}  // namespace kov
