// The Solve Table dialog: which parametric tables to solve, the run range of
// a single table (numbers, or the values of two variables) and the options of
// the run loop. OK solves (app/TableCommands.h).
#pragma once

#include "core/ui/DialogForm.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;

namespace kov {

class TTableChooserBox;

class TSolveTableDlg : public TDlgForm {
  Q_OBJECT

 public:
  explicit TSolveTableDlg(QWidget* parent = nullptr);

  TTableChooserBox* TableIDBox() const { return tableBox_; }
  QComboBox* FirstRunVar() const { return firstRunVar_; }
  QComboBox* LastRunVar() const { return lastRunVar_; }
  QSpinBox* SpinFirst() const { return spinFirst_; }
  QSpinBox* SpinLast() const { return spinLast_; }
  QComboBox* FirstVarList() const { return firstVarList_; }
  QComboBox* LastVarList() const { return lastVarList_; }
  QCheckBox* ShowUnitWarnings() const { return unitWarnings_; }

  void FirstRunVarClick();
  void LastRunVarClick();
  void TableIDBoxChange(int item);
  // Solves; false when the dialog stays open (a No to the run question).
  bool OKBtnClick();

 private:
  void ShowRunEnd(QComboBox* chooser, QSpinBox* spin, QComboBox* list, int variable);
  TTableChooserBox* tableBox_ = nullptr;
  QComboBox *firstRunVar_ = nullptr, *lastRunVar_ = nullptr;
  QSpinBox *spinFirst_ = nullptr, *spinLast_ = nullptr;
  QComboBox *firstVarList_ = nullptr, *lastVarList_ = nullptr;
  QCheckBox *updateGuess_ = nullptr, *stopOnError_ = nullptr, *useDiagram_ = nullptr;
  QCheckBox *unitWarnings_ = nullptr, *backwards_ = nullptr;
  QPushButton* ok_ = nullptr;
};

}  // namespace kov
