// File > Print Setup: the printer, orientation and copies it stores for the
// next print and the PRINTSETUP line it records; refused during a
// calculation or an animation; a PRINTSETUP line run by a macro is what the
// set-up and the print dialog show next.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <string>
#include <vector>

#include "FrameTest.h"
#include "app/CommandState.h"
#include "app/PrintDialogModel.h"
#include "app/ui/AppTestSeams.h"
#include "app/ui/PrintDlg.h"
#include "app/ui/PrintSetupDlg.h"
#include "core/RunState.h"
#include "macro/MacroCommands.h"

namespace kovtest {
namespace {

using kov::Commands;
using kov::TPrintSetupDlg;

class PrintSetupTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    Commands.Print.Printer = kov::TPrinterChoice();
    Commands.Frame.MacroRecording = true;
    Commands.Frame.RecordMacroLine = [this](const std::string& line) { recorded.push_back(line); };
  }
  void TearDown() override {
    Commands.Frame.MacroRecording = false;
    Commands.Frame.RecordMacroLine = nullptr;
    kov::AppTestSeams().ExecPrintSetup = nullptr;
    Commands.Print.Printer = kov::TPrinterChoice();
    kov::Run.Calculating = false;
    kov::Run.AnimationRunning = false;
    FrameTest::TearDown();
  }
  // The dialog's printer list with a printer of the given name in it (the
  // machine may have none besides the PDF entry).
  static void Choose(TPrintSetupDlg& d, const std::string& printer) {
    const QString name = QString::fromStdString(printer);
    if (d.PrinterBox->findText(name) < 0) d.PrinterBox->addItem(name);
    d.PrinterBox->setCurrentIndex(d.PrinterBox->findText(name));
  }
  std::vector<std::string> recorded;
};

// OK stores the choice for the next print and records the line that makes
// it again; read back by PRINTSETUP, the line gives the same choice.
TEST_F(PrintSetupTest, OKStoresTheChoiceAndRecordsItsLine) {
  const struct {
    const char* Printer;
    bool Landscape;
    int Copies;
    const char* Line;
  } cases[] = {
      {"Lab Printer", true, 2, "PRINTSETUP  PRINTER='Lab Printer'  ORIENTATION=LANDSCAPE  COPIES=2"},
      {"PDF file", false, 1, "PRINTSETUP  PRINTER='PDF file'  ORIENTATION=PORTRAIT  COPIES=1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Printer);
    recorded.clear();
    Commands.Print.Printer = kov::TPrinterChoice();
    bool shown = false;
    kov::AppTestSeams().ExecPrintSetup = [&](TPrintSetupDlg& d) {
      shown = true;
      EXPECT_EQ(d.windowTitle().toStdString(), "Print Setup");
      Choose(d, c.Printer);
      (c.Landscape ? d.LandscapeRB : d.PortraitRB)->setChecked(true);
      d.CopiesSpin->setValue(c.Copies);
      d.OKBtn->click();
      return d.result();
    };
    Trigger("PrintSetup1");
    ASSERT_TRUE(shown);
    ASSERT_EQ(recorded, std::vector<std::string>{c.Line});
    const kov::TPrinterChoice chosen = Commands.Print.Printer;
    EXPECT_EQ(chosen.Printer, c.Printer);
    EXPECT_EQ(chosen.Landscape, c.Landscape);
    EXPECT_EQ(chosen.Copies, c.Copies);
    // The recorded line read back by the macro command (which knows only
    // the printers the system has: the PDF entry at least).
    Commands.Print.Printer = kov::TPrinterChoice();
    kov::MacroPrintSetup(c.Line);
    EXPECT_EQ(Commands.Print.Printer.Landscape, c.Landscape);
    EXPECT_EQ(Commands.Print.Printer.Copies, c.Copies);
    if (std::string(c.Printer) == kov::PdfPrinterName) {
      EXPECT_EQ(Commands.Print.Printer.Printer, c.Printer);
    }
  }
  // Cancel changes nothing and records nothing.
  recorded.clear();
  kov::AppTestSeams().ExecPrintSetup = [](TPrintSetupDlg& d) {
    d.LandscapeRB->setChecked(!d.LandscapeRB->isChecked());
    d.CancelBtn->click();
    return d.result();
  };
  const kov::TPrinterChoice before = Commands.Print.Printer;
  Trigger("PrintSetup1");
  EXPECT_TRUE(recorded.empty());
  EXPECT_EQ(Commands.Print.Printer.Landscape, before.Landscape);
}

// Fewer than one copy is written as one; the PDF entry names its file.
TEST_F(PrintSetupTest, MacroLineOfUnusualChoices) {
  kov::TPrinterChoice c;
  c.Printer = "Lab Printer";
  for (int copies : {0, -3}) {
    c.Copies = copies;
    EXPECT_EQ(kov::PrintSetupMacroLine(c), "PRINTSETUP  PRINTER='Lab Printer'  ORIENTATION=PORTRAIT  COPIES=1");
  }
  c.Printer = kov::PdfPrinterName;
  c.PdfFile = "out/Result.pdf";
  c.Copies = 4;
  c.Landscape = true;
  EXPECT_EQ(kov::PrintSetupMacroLine(c),
            "PRINTSETUP  PRINTER='PDF file ON out/Result.pdf'  ORIENTATION=LANDSCAPE  COPIES=4");
}

// During a calculation or an animation the command only sets error 58.
TEST_F(PrintSetupTest, RefusedWhileCalculatingOrAnimating) {
  bool shown = false;
  kov::AppTestSeams().ExecPrintSetup = [&](TPrintSetupDlg&) {
    shown = true;
    return 0;
  };
  for (bool* flag : {&kov::Run.Calculating, &kov::Run.AnimationRunning}) {
    kov::Run.ErrorCode = 0;
    *flag = true;
    frame->Item("PrintSetup1")->trigger();
    *flag = false;
    EXPECT_EQ(kov::Run.ErrorCode, 58);
  }
  EXPECT_FALSE(shown);
  EXPECT_TRUE(recorded.empty());
  kov::Run.ErrorCode = 0;
}

// PRINTSETUP in a macro, then the set-up: it shows the macro's choice, and
// the print dialog starts from its copies.
TEST_F(PrintSetupTest, AMacroChoiceIsWhatTheSetupShows) {
  kov::MacroPrintSetup("PRINTSETUP  PRINTER='PDF file'  ORIENTATION=LANDSCAPE  COPIES=3");
  bool shown = false;
  kov::AppTestSeams().ExecPrintSetup = [&](TPrintSetupDlg& d) {
    shown = true;
    EXPECT_EQ(d.PrinterBox->currentText().toStdString(), kov::PdfPrinterName);
    EXPECT_TRUE(d.LandscapeRB->isChecked());
    EXPECT_FALSE(d.PortraitRB->isChecked());
    EXPECT_EQ(d.CopiesSpin->value(), 3);
    return 0;
  };
  Trigger("PrintSetup1");
  EXPECT_TRUE(shown);
  kov::TPrintDlg print;
  print.FormActivate();
  EXPECT_EQ(print.SpinCopy()->value(), 3);
}

}  // namespace
}  // namespace kovtest
