// The Variable Information dialog: a grid over the engine's table model
// (views/VarInfoModel.h). Typing goes to the model as edit text; clicks
// on the display columns open the style, digit and highlight menus; the
// right button on a units cell opens the units list; the square at the
// bottom-right of the current cell drags its content over other rows;
// Ctrl+C and Ctrl+V copy and paste cells. OK and Apply commit, Cancel
// restores the state at opening, Print commits and prints the block; the
// file buttons save and read ".VAR" files. The caption's help button and F1
// open the dialog's help topic; a size grip sits in the bottom-right corner
// while the main program (the only block that may be widened) is shown.
#pragma once

#include <functional>

#include <QDialog>
#include <QElapsedTimer>

#include "views/VarInfoModel.h"

class QCheckBox;
class QComboBox;
class QPrinter;
class QPushButton;
class QSizeGrip;
class QTableWidget;
class QToolButton;

namespace kov {

class TVarInfoDlg : public QDialog {
  Q_OBJECT

 public:
  // UnitsMode: opened to set units (the units column gets the focus).
  // FromEditor: opened from the equations window (the block and the
  // variable at its caret are shown).
  explicit TVarInfoDlg(bool unitsMode = false, QWidget* parent = nullptr, bool fromEditor = false);
  ~TVarInfoDlg() override;

  TVarInfoModel& Model() { return model_; }
  QTableWidget* Grid() const { return grid_; }
  QComboBox* Blocks() const { return blocks_; }
  QSizeGrip* Corner() const { return corner_; }

  // Help topic of the dialog.
  int HelpContext = 35;
  // The caption's help button and F1: the topic through the program's help.
  void HelpClick();
  // Rebuilds the grid from the model.
  void Refresh();
  // The cell's edit text applied as if typed.
  void TypeIntoCell(int row, int col, const QString& text);

  void OkClick();
  void ApplyClick();
  void CancelClick();
  void UpdateClick();
  void PrintClick();
  void SaveFileClick();
  void OpenFileClick();
  // Ctrl+C and Ctrl+V on the grid's selection.
  void CopyCells();
  void PasteCells();
  // The fill handle dragged from the current cell to row Target.
  void FillTo(int target);
  // Prints the shown block as a job of its own on Printer (the print
  // dialog's choice).
  void PrintOn(QPrinter& printer);
  // The same into the running print job.
  void Print();
  // The document name that a saved file records (empty: none).
  std::string DocumentFile;

 protected:
  void reject() override;
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void BlockChanged(int index);
  void CellClicked(int row, int col);
  void ItemChanged(int row, int col);
  void UnitsList(int row);
  bool Commit();
  QRect FillHandleRect() const;
  void FitColumns();
  QComboBox* blocks_ = nullptr;
  QComboBox* guessValue_ = nullptr;
  QCheckBox* showArrays_ = nullptr;
  QCheckBox* showStrings_ = nullptr;
  QToolButton* open_ = nullptr;
  QToolButton* save_ = nullptr;
  QTableWidget* grid_ = nullptr;
  QPushButton* update_ = nullptr;
  QSizeGrip* corner_ = nullptr;
  TVarInfoModel model_;
  bool filling_ = false;
  bool dragging_ = false;
  bool arrayNameEdited_ = false;
  int dragTarget_ = -1;
  QElapsedTimer lastScroll_;  // when the grid last scrolled by itself while a fill was dragged
  int fullWidth_ = 0;
  int pendingTopRow_ = -1;  // the row to scroll to the top once the grid has its size
};

}  // namespace kov
