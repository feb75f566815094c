// The Variable Information dialog: a grid over the engine's table model
// (windows/VarInfoModel.h). Typing goes to the model as edit text; clicks
// on the display columns open the style, digit and highlight menus; OK and
// Apply commit, Cancel restores the state at opening; the file buttons save
// and read ".VAR" files.
#pragma once

#include <QDialog>

#include "windows/VarInfoModel.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QTableWidget;

namespace kov {

class TVarInfoDlg : public QDialog {
  Q_OBJECT

 public:
  // UnitsMode: opened to set units (the units column gets the focus).
  explicit TVarInfoDlg(bool unitsMode = false, QWidget* parent = nullptr);
  ~TVarInfoDlg() override;

  TVarInfoModel& Model() { return model_; }
  QTableWidget* Grid() const { return grid_; }
  // Rebuilds the grid from the model.
  void Refresh();
  // The cell's edit text applied as if typed.
  void TypeIntoCell(int row, int col, const QString& text);

  void OkClick();
  void ApplyClick();
  void CancelClick();
  void UpdateClick();
  void SaveFileClick();
  void OpenFileClick();
  // The document name that a saved file records (empty: none).
  std::string DocumentFile;

 protected:
  void reject() override;

 private:
  void CellClicked(int row, int col);
  void ItemChanged(int row, int col);
  QComboBox* blocks_ = nullptr;
  QComboBox* guessValue_ = nullptr;
  QCheckBox* showArrays_ = nullptr;
  QCheckBox* showStrings_ = nullptr;
  QTableWidget* grid_ = nullptr;
  QPushButton* update_ = nullptr;
  TVarInfoModel model_;
  bool filling_ = false;
};

}  // namespace kov
