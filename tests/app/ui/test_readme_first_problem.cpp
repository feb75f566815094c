// The README's first problem, read beside the program: the windows and the
// choices it names are the ones the program shows when its steps are taken.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "DialogWaits.h"
#include "FrameTest.h"
#include "app/CommandState.h"
#include "core/WindowTable.h"
#include "core/ui/ChildForm.h"
#include "tables/TableState.h"
#include "tables/ui/AlterValuesDlg.h"
#include "tables/ui/SolveTableDlg.h"
#include "views/ui/MakeLatexDlg.h"

using namespace kov;

namespace {

// The section "A first problem" of the README, its lines joined with blanks.
std::string FirstProblem() {
  std::ifstream in(std::string(KOV_EXAMPLES_DIR) + "/../README.md");
  std::stringstream all;
  all << in.rdbuf();
  std::string text = all.str();
  const size_t from = text.find("## A first problem");
  const size_t to = text.find("\n## ", from + 1);
  text = text.substr(from, to == std::string::npos ? std::string::npos : to - from);
  std::string joined;
  for (char c : text) {
    const bool blank = c == '\n' || c == ' ';
    if (!(blank && !joined.empty() && joined.back() == ' ')) joined += blank ? ' ' : c;
  }
  return joined;
}

bool Says(const std::string& readme, const QString& text) {
  return readme.find(text.toStdString()) != std::string::npos;
}

class ReadmeFirstProblemTest : public kovtest::FrameTest {
 protected:
  void TearDown() override {
    Tables.Reset();
    FrameTest::TearDown();
  }
};

}  // namespace

TEST_F(ReadmeFirstProblemTest, TheWindowsAndChoicesItNamesAreThoseShown) {
  const std::string readme = FirstProblem();
  ASSERT_FALSE(readme.empty());
  Type("m = 50 [kg]\nc_p = 4.18 [kJ/kg-K]\nT_1 = 20 [C]\nT_2 = 60 [C]\nQ = m*c_p*(T_2 - T_1)\n");

  // Step 2: F8 shows the unit problems in a window of this caption.
  Trigger("CheckUnits");
  auto* units = dynamic_cast<TGForm*>(WindowInSlot(wsDebug));
  ASSERT_NE(units, nullptr);
  EXPECT_TRUE(Says(readme, "\"" + units->windowTitle() + "\"")) << units->windowTitle().toStdString();

  // Step 4: Alter Values opens on one choice and offers "Last value"; F3
  // opens a dialog the README names.
  Type("m = 50 [kg]\nc_p = 4.18 [kJ/kg-K]\nT_1 = 20 [C]\nQ = m*c_p*(T_2 - T_1)\n");
  Trigger("CheckFormat1");
  ASSERT_NE(MakeParametricTable({VarNo("T_2"), VarNo("Q")}, 5, "Table 1"), nullptr);
  QString opensOn, other;
  kovtest::WhenShown<TAlterValuesDlg>([&](TAlterValuesDlg* d) {
    opensOn = d->LastIncBox()->currentText();
    other = d->LastIncBox()->itemText(0);
    d->reject();
  });
  Trigger("AlterValues1");
  EXPECT_TRUE(Says(readme, "\"" + other + "\"")) << other.toStdString();
  EXPECT_TRUE(Says(readme, "opens on \"" + opensOn + "\"")) << opensOn.toStdString();
  QString solveTable;
  kovtest::WhenShown<TSolveTableDlg>([&](TSolveTableDlg* d) {
    solveTable = d->windowTitle();
    d->reject();
  });
  Trigger("SolveTable1");
  EXPECT_TRUE(Says(readme, "opens the " + solveTable + " dialog")) << solveTable.toStdString();

  // Step 7: what the report dialog leaves ticked at first.
  TMakeLatexDlg report;
  ASSERT_TRUE(report.DeleteTEXCB->isChecked());
  EXPECT_TRUE(Says(readme, "\"" + report.DeleteTEXCB->text() + "\" ticked"));
  EXPECT_TRUE(Says(readme, "only the PDF is left"));
  // The report file the dialog offers for the document saved in step 6.
  const std::string keptName = Commands.Document.DocumentFileName;
  Commands.Document.DocumentFileName = "/tmp/readme/tank.KOV";
  TMakeLatexDlg named;
  Commands.Document.DocumentFileName = keptName;
  const QString offered = QString::fromStdString(
      std::filesystem::path(named.LatexFNE->text().toStdString()).filename().string());
  EXPECT_EQ(offered.toStdString(), "tank.tex");
  EXPECT_TRUE(Says(readme, "`" + offered + "`")) << offered.toStdString();
  EXPECT_TRUE(Says(readme, "`tank.KOV`"));
}
