// The Insert Array dialog: the user types an array's elements into a grid,
// and OK writes them into the equations as a block of statements that
// replaces the array's earlier block.
#pragma once

#include <QDialog>
#include <QRect>

#include <string>
#include <vector>

#include "windows/ArrayBlock.h"

class QComboBox;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace kov {

class TEquationEditor;

class TInsertArrayDlg : public QDialog {
  Q_OBJECT

 public:
  // Elements: the arrays' elements of the current problem (the display list
  // when none are given).
  explicit TInsertArrayDlg(TEquationEditor& editor, QWidget* parent = nullptr);
  TInsertArrayDlg(TEquationEditor& editor, std::vector<TArrayElementInfo> elements,
                  QWidget* parent = nullptr);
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

  QComboBox* ArrayName = nullptr;
  QSpinBox* Rows = nullptr;
  QSpinBox* Columns = nullptr;
  QTableWidget* Grid = nullptr;
  QPushButton* CopyButton = nullptr;
  QPushButton* PasteButton = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void UpdateArrayGridHeadings();
  void FormActivate();
  void UpdateButtons();
  TEquationEditor& editor_;
  std::vector<TArrayElementInfo> elements_;
  bool reading_ = false;
};

}  // namespace kov
