// The "Find Minimum or Maximum" dialog of Min/Max and Min/Max Table: the
// objective, minimise or maximise, the independent variables, the method and
// its controls, the bounds, the log file and (table mode) the run range. OK
// fills MinMaxSettings through the engine (analysis/MinMaxChoice.h), opens the
// log and records the macro line; the caller then runs DoMinMax.
#pragma once

#include <vector>

#include "core/ui/DialogForm.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;

namespace kov {

class TMinMaxDlg : public TDlgForm {
  Q_OBJECT

 public:
  explicit TMinMaxDlg(bool tableMode, QWidget* parent = nullptr);
  ~TMinMaxDlg() override;

  QListWidget* ListBox1() const { return list1_; }
  QListWidget* ListBox2() const { return list2_; }
  QLabel* Select() const { return select_; }
  QRadioButton* MinimizeB() const { return minimize_; }
  QRadioButton* MaximizeB() const { return maximize_; }
  QRadioButton* Algorithm(int k) const { return algorithm_[k - 1]; }
  QLineEdit* MaxItV() const { return maxIt_; }
  QLineEdit* TolV() const { return tol_; }
  QCheckBox* StoponErrorCB() const { return stopOnError_; }
  QCheckBox* LogFileCB() const { return logFile_; }
  QLineEdit* LogFileNameEdit() const { return logName_; }
  QCheckBox* ShowArrays1CB() const { return showArrays1_; }
  QCheckBox* ShowArrays2CB() const { return showArrays2_; }
  QSpinBox* SpinFirst() const { return spinFirst_; }
  QSpinBox* SpinLast() const { return spinLast_; }
  QCheckBox* Update() const { return update_; }
  QGroupBox* TableGroupBox() const { return tableGroup_; }

  // Selects the list items whose variables are named (the objective in
  // ListBox1, the independent variables in ListBox2) as clicks would.
  void ChooseObjective(const QString& name);
  void ChooseVariable(const QString& name, bool selected = true);

  void ListBox1Click();
  void ListBox2Click();
  void ShowArrays1CBClick();
  void ShowArrays2CBClick();
  void AlgorithmClick();
  void LogFileCBClick();
  void IndPanelClick();
  void GenPanelClick();
  void MutPanelClick();
  void BoundsBClick();
  // Checks and stores; false when the dialog stays open.
  bool OKBtnClick();

 private:
  void FillList(QListWidget* list, bool showArrays);
  std::vector<int> SelectedVars(const QListWidget* list) const;
  void SelectByName(QListWidget* list, const std::vector<int>& vars);
  void ShowGenetic(bool genetic);
  bool BoundsChecked();
  void Refuse(QWidget* field);

  bool tableMode_ = false;
  bool filling_ = false;
  std::vector<int> candidates_;
  QListWidget *list1_ = nullptr, *list2_ = nullptr;
  QLabel *label2_ = nullptr, *select_ = nullptr;
  QRadioButton *minimize_ = nullptr, *maximize_ = nullptr;
  QRadioButton* algorithm_[4] = {};
  QPushButton* bounds_ = nullptr;
  QGroupBox* tableGroup_ = nullptr;
  QComboBox* tableId_ = nullptr;
  QSpinBox *spinFirst_ = nullptr, *spinLast_ = nullptr;
  QCheckBox* update_ = nullptr;
  QCheckBox *showArrays1_ = nullptr, *showArrays2_ = nullptr;
  QLabel *maxItLabel_ = nullptr, *relConvLabel_ = nullptr;
  QLineEdit *maxIt_ = nullptr, *tol_ = nullptr;
  QCheckBox* stopOnError_ = nullptr;
  QSlider *individuals_ = nullptr, *generations_ = nullptr, *mutation_ = nullptr;
  QPushButton *indPanel_ = nullptr, *genPanel_ = nullptr, *mutPanel_ = nullptr;
  QLineEdit *indEdit_ = nullptr, *genEdit_ = nullptr, *mutEdit_ = nullptr;
  QCheckBox* logFile_ = nullptr;
  QLineEdit* logName_ = nullptr;
};

}  // namespace kov
