// Insert Variable: chooses a variable of the main program and what its
// value field in the report shows (name, value, units).
#pragma once

#include <QDialog>

class QCheckBox;
class QListWidget;
class QPushButton;

namespace kov {

class TInsertVarintoRTFDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TInsertVarintoRTFDlg(QWidget* parent = nullptr);
  // After OK: the field kind (1 to 6) and the variable's number.
  int Kind() const;
  int VarIndex() const;

  QListWidget* VarList = nullptr;
  QCheckBox* HideArrayElmtsCB = nullptr;
  QCheckBox* NameBox = nullptr;
  QCheckBox* ValueBox = nullptr;
  QCheckBox* UnitsBox = nullptr;
  QPushButton* OKBtn = nullptr;

 private:
  void FillVarList();
  void OKBtnClick();
};

}  // namespace kov
