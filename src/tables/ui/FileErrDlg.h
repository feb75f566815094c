// The file-problem dialog of the table text reader: the file is shown so
// that the user can find the line and column of a field that is no number,
// and answers how many lines to skip, which character separates the columns
// and whether such columns become string columns.
#pragma once

#include <QDialog>

#include <string>

#include "tables/TableFiles.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QSpinBox;

namespace kov {

class TFileErrDlg : public QDialog {
  Q_OBJECT

 public:
  TFileErrDlg(const std::string& fileName, const TFileProblemAnswer& proposed, QWidget* parent = nullptr);

  QPlainTextEdit* REdit = nullptr;
  QLabel* Label3 = nullptr;
  QCheckBox* SkipRowsCB = nullptr;
  QSpinBox* SpinRows = nullptr;
  QCheckBox* StringCB = nullptr;
  QComboBox* DelimBox = nullptr;

  // "Line:" and "   Col:" of the caret.
  void REditMouseMove();
  // The answer of OK.
  TFileProblemAnswer Answer() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TFileProblemAnswer proposed_;
};

// Installs the dialog as the reader's question (the program's start does).
void InstallFileProblemDialog();

}  // namespace kov
