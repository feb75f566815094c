// The Insert Array dialog: the user types an array's elements into a grid,
// and OK writes them into the equations as a block of statements that
// replaces the array's earlier block.
#pragma once

#include <QDialog>

#include "windows/ArrayBlock.h"

class QComboBox;
class QSpinBox;
class QTableWidget;

namespace kov {

class TEquationEditor;

class TInsertArrayDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TInsertArrayDlg(TEquationEditor& editor, QWidget* parent = nullptr);
  // Writes the block; false (the dialog stays open) for a bad name.
  bool OKBtnClick();
  // The grid's cells as text.
  TCellGrid Cells() const;
  void CopyArrayCells();
  void PasteArrayCells();

  QComboBox* ArrayName = nullptr;
  QSpinBox* Rows = nullptr;
  QSpinBox* Columns = nullptr;
  QTableWidget* Grid = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void UpdateArrayGridHeadings();
  TEquationEditor& editor_;
};

}  // namespace kov
