// File > Save Table: the table window and one of its tables, then a file
// name; the table is written as TAB-separated text, comma-separated values
// or a lookup file, chosen by the file's extension, optionally with column
// headers, in the lookup text form or transposed.
#pragma once

#include <QDialog>

#include <array>
#include <functional>

#include "tables/TableEditing.h"

class QCheckBox;
class QComboBox;
class QPushButton;

namespace kov {

class TSaveTableDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TSaveTableDlg(QWidget* parent = nullptr);
  ~TSaveTableDlg() override;

  QComboBox* WhichTableBox = nullptr;  // the open table windows
  QComboBox* TableIDBox = nullptr;     // the tables of the chosen window
  QCheckBox* IncludeHeadersCB = nullptr;
  QCheckBox* LookupTextFormatCB = nullptr;
  QCheckBox* TransposeCB = nullptr;
  QPushButton* OKBtn = nullptr;

  std::array<int32_t, 5> TabOfKind{};
  int32_t SaveKind = 0;

  // The save file chooser: (title, proposed name, filter index 1..3) to the
  // chosen name, empty when cancelled. Tests replace it.
  std::function<QString(const QString&, const QString&, int)> ChooseFile;

  void FormActivate();
  void WhichTableBoxChange();
  void TableIDBoxChange();
  void TableIDFill();
  // "Save": chooses the file and writes the table. False when nothing was
  // written (cancelled, or the file could not be written).
  bool OKBtnClick();
};

}  // namespace kov
