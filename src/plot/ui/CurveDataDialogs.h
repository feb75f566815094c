// The two dialogs the Modify Plot dialog opens for one curve: the error bars
// of an axis (absolute, relative or from a table column, the lower side
// alike or apart) and the table, tab, columns and rows an automatically
// updated curve reads.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/ui/DialogForm.h"
#include "plot/PlotModify.h"
#include "plot/PlotSetup.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace kov {

// Answers a warning question with Yes (true) or No; the default shows a
// message box.
using TAskQuestion = std::function<bool(int message)>;

class TErrorBarDlg : public TDlgForm {
  Q_OBJECT

 public:
  TErrorBarDlg(TPlotCurveRec& curve, int axis, QWidget* parent = nullptr);

  // One side's controls: [0] upper, [1] lower.
  struct TSide {
    QGroupBox* Group = nullptr;
    QRadioButton *AbsoluteRB = nullptr, *RelativeRB = nullptr, *TableRB = nullptr;
    QLineEdit *AbsoluteEdit = nullptr, *RelativeEdit = nullptr;
    QGroupBox* TableGroup = nullptr;
    QComboBox* WhichTableBox = nullptr;  // table kind as data
    QComboBox* TableIDBox = nullptr;
    QListWidget* ColumnList = nullptr;
  };
  TSide Sides[2];
  QCheckBox* SameCB = nullptr;  // "Identical upper and lower values"
  QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;
  TAskQuestion Ask;

  void FormActivate();
  void OKBtnClick();
  void SameClick();
  void RadioClick(int side);
  void TableBoxChange(int side);
  void TabBoxChange(int side);

 private:
  void Build();
  bool ReadSide(int side, TErrorSide& out);
  TPlotCurveRec& curve_;
  int axis_;
};

class THotWirePropDlg : public TDlgForm {
  Q_OBJECT

 public:
  THotWirePropDlg(const TSourceChoice& start, int selectedCurves, QWidget* parent = nullptr);

  QListWidget *ListBoxX = nullptr, *ListBoxY = nullptr;
  QGroupBox *XGroup = nullptr, *YGroup = nullptr, *TableGroup = nullptr;
  QComboBox* WhichTableBox = nullptr;
  QComboBox* TableIDBox = nullptr;
  QCheckBox* AllRowsCB = nullptr;
  QSpinBox *SpinFirst = nullptr, *SpinLast = nullptr;
  QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;
  TAskQuestion Ask;

  // The choice (rows in table rows) after OK.
  TSourceChoice Choice;
  int SelectedCurves = 1;

  void FormActivate();
  void OKBtnClick();
  void WhichTableBoxChange();
  void TableIDBoxChange();
  void AllRowsCBClick();

 private:
  void Build();
  void FillLists();
  int Kind() const;
  int RowOffset() const;
  int MaxRow() const;
  std::vector<TSetupColumn> columns_;
};

}  // namespace kov
