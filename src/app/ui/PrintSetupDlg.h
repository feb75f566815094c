// File > Print Setup: the printer, the orientation of the page and the
// number of copies that the next print (the Print dialog, the PRINT macro
// command) uses. The choice lives in Commands.Print.Printer, which the
// PRINTSETUP macro command sets too; OK records the PRINTSETUP line that
// makes the same choice again.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "app/PrintDialogModel.h"

class QComboBox;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace kov {

class TMainFrame;

class TPrintSetupDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TPrintSetupDlg(QWidget* parent = nullptr);

  QComboBox* PrinterBox = nullptr;
  QRadioButton* PortraitRB = nullptr;
  QRadioButton* LandscapeRB = nullptr;
  QSpinBox* CopiesSpin = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

  // Shows the choice in Commands.Print.Printer (the default printer, else
  // the last entry, when it names none the list holds).
  void FormActivate();
  // The choice the controls show.
  TPrinterChoice Choice() const;
  // Stores the choice, records its macro line and closes.
  void OKBtnClick();
  // The macro line OK recorded ("" when none).
  std::string MacroLine;
};

// "PRINTSETUP  PRINTER='name'  ORIENTATION=PORTRAIT  COPIES=n": the line that
// chooses Choice again; fewer than one copy is written as one. The PDF entry
// with a file names it after " ON ", as PRINTSETUP reads it.
std::string PrintSetupMacroLine(const TPrinterChoice& Choice);

// The menu item: refused (error 58) while a calculation or an animation
// runs, else the dialog.
void PrintSetupCommand(QWidget* parent);
void ConnectPrintSetupCommand(TMainFrame& frame);

}  // namespace kov
