/*
 * Lets the user choose the printer, orientation and number of copies that later print jobs use.
 * PrintSetupCommand fills the dialog from Commands.Print.Printer before running it, and OK writes
 * the choice back to the same place, where the print dialog and the macro output read it. While a
 * macro is being recorded, OK also records the choice as a command line.
 */
#include "app/ui/PrintSetupDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "app/CommandState.h"
#include "app/FrameCommands.h"
#include "app/ui/AppTestSeams.h"
#include "app/ui/MainFrame.h"
#include "app/ui/PrintDlg.h"
#include "core/RunState.h"
#include "core/MessageNumbers.h"
#include "core/ui/TestSeams.h"

namespace kov {

TPrintSetupDlg::TPrintSetupDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("PrintSetupDlg"));
  setWindowTitle(QStringLiteral("Print Setup"));
  auto* top = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  PrinterBox = new QComboBox(this);
  PrinterBox->setObjectName(QStringLiteral("PrinterBox"));
  PrinterBox->setMinimumWidth(260);
  form->addRow(QStringLiteral("&Printer:"), PrinterBox);
  CopiesSpin = new QSpinBox(this);
  CopiesSpin->setObjectName(QStringLiteral("CopiesSpin"));
  CopiesSpin->setRange(1, 999);
  form->addRow(QStringLiteral("&Copies:"), CopiesSpin);
  top->addLayout(form);
  auto* orientation = new QGroupBox(QStringLiteral("Orientation"), this);
  auto* row = new QHBoxLayout(orientation);
  PortraitRB = new QRadioButton(QStringLiteral("P&ortrait"), orientation);
  LandscapeRB = new QRadioButton(QStringLiteral("&Landscape"), orientation);
  row->addWidget(PortraitRB);
  row->addWidget(LandscapeRB);
  row->addStretch();
  top->addWidget(orientation);
  auto* buttons = new QDialogButtonBox(this);
  OKBtn = buttons->addButton(QDialogButtonBox::Ok);
  CancelBtn = buttons->addButton(QDialogButtonBox::Cancel);
  top->addWidget(buttons);
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TPrintSetupDlg::FormActivate() {
  const TPrinterChoice& current = Commands.Print.Printer;
  PrinterBox->clear();
  for (const std::string& name : SystemPrinterNames()) PrinterBox->addItem(QString::fromStdString(name));
  const QString wanted =
      current.Printer.empty() ? QPrinterInfo::defaultPrinterName() : QString::fromStdString(current.Printer);
  const int at = PrinterBox->findText(wanted);
  // findText gives -1 for a printer that is not listed; the last entry, the PDF one, is taken
  // instead.
  PrinterBox->setCurrentIndex(at >= 0 ? at : PrinterBox->count() - 1);
  (current.Landscape ? LandscapeRB : PortraitRB)->setChecked(true);
  CopiesSpin->setValue(std::max(1, current.Copies));
}

TPrinterChoice TPrintSetupDlg::Choice() const {
  // Starts from the stored choice so that the settings without a control here, such as the colour
  // and the PDF file, survive OK.
  TPrinterChoice c = Commands.Print.Printer;
  c.Printer = PrinterBox->currentText().toStdString();
  c.Landscape = LandscapeRB->isChecked();
  c.Copies = CopiesSpin->value();
  return c;
}

void TPrintSetupDlg::OKBtnClick() {
  const bool printer = PrinterBox->count() > 0;
  if (printer) Commands.Print.Printer = Choice();
  // Cleared first, so that after an OK without recording it does not still hold an earlier line.
  MacroLine.clear();
  if (printer && Commands.Frame.MacroRecording) {
    MacroLine = PrintSetupMacroLine(Commands.Print.Printer);
    RecordMacroLine(MacroLine);
  }
  accept();
}

// The file is added for the PDF entry only, inside the quotes. A printer named Office in landscape
// with 0 copies gives PRINTSETUP PRINTER='Office' ORIENTATION=LANDSCAPE COPIES=1, with two spaces
// between the parts.
std::string PrintSetupMacroLine(const TPrinterChoice& Choice) {
  std::string name = Choice.Printer;
  if (name == PdfPrinterName && !Choice.PdfFile.empty()) name += " ON " + Choice.PdfFile;
  return "PRINTSETUP  PRINTER='" + name + "'" + (Choice.Landscape ? "  ORIENTATION=LANDSCAPE" : "  ORIENTATION=PORTRAIT") +
         "  COPIES=" + std::to_string(std::max(1, Choice.Copies));
}

void PrintSetupCommand(QWidget* parent) {
  // During a calculation or an animation the dialog is not opened, and the caller finds the
  // cancelled code in Run.ErrorCode.
  if (Run.Calculating || Run.AnimationRunning) {
    Run.ErrorCode = msgCancelledByUser;
    return;
  }
  TPrintSetupDlg d(parent);
  d.FormActivate();
  ExecDialog(AppTestSeams().ExecPrintSetup, d);
}

void ConnectPrintSetupCommand(TMainFrame& frame) {
  frame.On("PrintSetup1", [&frame] { PrintSetupCommand(&frame); });
}

}  // namespace kov
