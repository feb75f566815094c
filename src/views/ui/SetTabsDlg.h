// Set Tab Positions: edits the tab stops of the report's current paragraph
// in inches or centimetres.
#pragma once

#include <QDialog>

#include "views/TabStopList.h"

class QLineEdit;
class QListWidget;
class QPushButton;
class QTextEdit;

namespace kov {

class TSetTabsDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TSetTabsDlg(QTextEdit* editor, QWidget* parent = nullptr);
  void AddButtonClick();
  void RemoveButtonClick();
  void UnitsClick();
  // Applies the list to the paragraph (OK).
  void OKBtnClick();

  QLineEdit* Edit1 = nullptr;
  QPushButton* Units = nullptr;
  QListWidget* ListBox1 = nullptr;
  QPushButton* AddButton = nullptr;
  QPushButton* RemoveButton = nullptr;
  TTabStopList List;

 private:
  void ShowList();
  QTextEdit* editor_;
};

}  // namespace kov
