// The Min/Max dialog as the user meets it: Calculate > Min/Max with bounds
// given through the dialog's Bounds button and a log of the best points, the
// same problem repeated by the macro line the dialog recorded, Min/Max Table
// over five runs, and the dialog's own rules for its lists. Expected values
// are worked by hand: (x-1)^2 + (y-2)^2 + 3 is least at x = 1, y = 2 with 3;
// (x - c)^2 + c is least at x = c with c.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextStream>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "FrameTest.h"
#include "TypedText.h"
#include "analysis/MinMaxChoice.h"
#include "analysis/MinMaxSettings.h"
#include "analysis/ui/MinMaxDlg.h"
#include "app/FrameCommands.h"
#include "app/Workspace.h"
#include "compiler/VarTable.h"
#include "core/Records.h"
#include "core/Settings.h"
#include "macro/MacroCommands.h"
#include "macro/MacroRunner.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "views/VarInfoModel.h"
#include "views/ui/VarInfoDlg.h"

using kov::Workspace;
using kovtest::WhenShown;

namespace {

class MinMaxDialogTest : public kovtest::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    kov::Tables.Reset();
    kov::MinMaxSettings() = kov::TMinMaxSettings();
    kov::Commands.Frame.MacroRecording = true;
    kov::Commands.Frame.RecordMacroLine = [this](const std::string& line) { recorded.push_back(line); };
  }
  void TearDown() override {
    kov::Commands.Frame.MacroRecording = false;
    kov::Commands.Frame.RecordMacroLine = nullptr;
    kov::MinMaxSettings() = kov::TMinMaxSettings();
    kov::Tables.Reset();
    FrameTest::TearDown();
  }
  kov::TVariableRec* Var(const char* name) { return Workspace.MainProblem->Var(VarNo(name)); }
  // The dialog set to find the best f over x and y with the log named Log
  // (State: the log box's state) and the bounds Rows (see GiveBounds).
  static void ChooseFOverXYWithLog(kov::TMinMaxDlg* d, const QString& log, Qt::CheckState state,
                                   std::vector<std::vector<const char*>> rows) {
    d->ChooseObjective(QStringLiteral("f"));
    d->ChooseVariable(QStringLiteral("x"));
    d->ChooseVariable(QStringLiteral("y"));
    d->LogFileCB()->setCheckState(state);
    d->LogFileCBClick();
    d->LogFileNameEdit()->setText(log);
    GiveBounds(d, std::move(rows));
  }
  // The Bounds button's Variable Information dialog: guess, lower and upper
  // bound of each named variable, then OK.
  static void GiveBounds(kov::TMinMaxDlg* d, std::vector<std::vector<const char*>> rows) {
    WhenShown<kov::TVarInfoDlg>([rows](kov::TVarInfoDlg* v) {
      QTableWidget* grid = v->Grid();
      for (const auto& r : rows)
        for (int i = 0; i < grid->rowCount(); ++i)
          if (grid->item(i, kov::vcName)->text() == QString::fromLatin1(r[0])) {
            v->TypeIntoCell(i, kov::vcGuess, QString::fromLatin1(r[1]));
            v->TypeIntoCell(i, kov::vcLower, QString::fromLatin1(r[2]));
            v->TypeIntoCell(i, kov::vcUpper, QString::fromLatin1(r[3]));
          }
      v->OkClick();
      if (v->isVisible()) v->accept();
    });
    d->BoundsBClick();
  }
  static std::vector<QStringList> LogFields(const QString& file) {
    QFile f(file);
    std::vector<QStringList> lines;
    if (!f.open(QIODevice::ReadOnly)) return lines;
    QTextStream in(&f);
    while (!in.atEnd()) lines.push_back(in.readLine().split(QLatin1Char('\t')));
    return lines;
  }
  std::vector<std::string> recorded;
};

TEST_F(MinMaxDialogTest, DialogWithBoundsFindsTheMinimumLogsItAndMatchesItsMacroLine) {
  QTemporaryDir dir;
  const QString log = dir.filePath(QStringLiteral("minmax.log"));
  Type("f = (x-1)^2 + (y-2)^2 + 3\n");
  bool shown = false;
  WhenShown<kov::TMinMaxDlg>([&](kov::TMinMaxDlg* d) {
    shown = true;
    EXPECT_EQ(d->Select()->text(), QStringLiteral("Select 2"));
    // Objective and independent variables come from the unknowns, by name.
    ASSERT_EQ(d->ListBox1()->count(), 3);
    EXPECT_EQ(d->ListBox1()->item(0)->text(), QStringLiteral("f"));
    d->ChooseObjective(QStringLiteral("f"));
    d->ChooseVariable(QStringLiteral("x"));
    d->ChooseVariable(QStringLiteral("y"));
    d->MinimizeB()->setChecked(true);
    d->LogFileCB()->setCheckState(Qt::PartiallyChecked);
    d->LogFileCBClick();
    EXPECT_EQ(d->LogFileCB()->text(), QStringLiteral("Log best points"));
    d->LogFileNameEdit()->setText(log);
    GiveBounds(d, {{"x", "5", "-10", "10"}, {"y", "-5", "-10", "10"}});
    d->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
  });
  Trigger("MinMax1");
  ASSERT_TRUE(shown);
  ASSERT_TRUE(Workspace.SolutionAvailable) << kov::Run.ErrorCode;
  EXPECT_NEAR(static_cast<double>(Var("x")->Value), 1.0, 1e-3);
  EXPECT_NEAR(static_cast<double>(Var("y")->Value), 2.0, 1e-3);
  EXPECT_NEAR(static_cast<double>(Var("f")->Value), 3.0, 1e-6);
  EXPECT_EQ(Var("x")->Lower, -10);
  EXPECT_EQ(Var("y")->Upper, 10);
  // The Solution window names the run.
  EXPECT_TRUE(kov::Run.MinMaxRunning);
  auto* solution = dynamic_cast<kov::TGForm*>(kov::WindowInSlot(kov::wsSolution));
  ASSERT_NE(solution, nullptr);
  EXPECT_TRUE(solution->IsShown());

  // The log: the header, then every new best point with its call number.
  const std::vector<QStringList> lines = LogFields(log);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0].join(QLatin1Char('|')), QStringLiteral("f|x|y|Function Calls"));
  double previous = 1e300;
  int previousCall = 0;
  for (size_t k = 1; k < lines.size(); ++k) {
    ASSERT_EQ(lines[k].size(), 4) << k;
    const double f = lines[k][0].trimmed().toDouble(), x = lines[k][1].trimmed().toDouble(),
                 y = lines[k][2].trimmed().toDouble();
    EXPECT_NEAR(f, (x - 1) * (x - 1) + (y - 2) * (y - 2) + 3, 1e-9 * f) << k;
    EXPECT_LT(f, previous) << k;
    EXPECT_GT(lines[k][3].toInt(), previousCall) << k;
    previous = f;
    previousCall = lines[k][3].toInt();
  }
  EXPECT_NEAR(previous, 3.0, 1e-6);

  // The Bounds dialog recorded the bounds, OK the line that repeats the run;
  // replayed, the macro commands fill the same record and run the same
  // optimiser from the same start to the same point.
  ASSERT_EQ(recorded.size(), 3u);
  EXPECT_EQ(recorded[0].rfind("VARINFO  x", 0), 0u) << recorded[0];
  EXPECT_EQ(recorded[1].rfind("VARINFO  y", 0), 0u) << recorded[1];
  EXPECT_EQ(recorded[2], "MINIMIZE f x y");
  const kov::TMinMaxSettings viaDialog = kov::MinMaxSettings();
  const long double x1 = Var("x")->Value, y1 = Var("y")->Value;
  kov::MinMaxSettings() = kov::TMinMaxSettings();
  kov::MinMaxSettings().Method = viaDialog.Method;
  kov::MinMaxSettings().StopOnError = viaDialog.StopOnError;
  for (const char* n : {"x", "y"}) {
    Var(n)->Guess = 1;
    Var(n)->Lower = -kov::InfinityValue;
    Var(n)->Upper = kov::InfinityValue;
  }
  for (const std::string& line : recorded) {
    bool matched = false;
    kov::ExecuteMacroLine(line, matched, false);
    ASSERT_TRUE(matched) << line;
    ASSERT_LE(kov::Run.ErrorCode, 0) << line;
  }
  const kov::TMinMaxSettings& viaMacro = kov::MinMaxSettings();
  EXPECT_EQ(viaMacro.Objective, viaDialog.Objective);
  EXPECT_EQ(viaMacro.VarCount, viaDialog.VarCount);
  EXPECT_EQ(viaMacro.Vars, viaDialog.Vars);
  EXPECT_EQ(viaMacro.Maximise, viaDialog.Maximise);
  EXPECT_EQ(viaMacro.CallCount, viaDialog.CallCount);
  EXPECT_EQ(Var("x")->Value, x1);
  EXPECT_EQ(Var("y")->Value, y1);
}

// The log goes to the file named in the dialog, letter for letter: an
// accent, a blank and an emoji in its name are kept, and no file of another
// name is made beside it.
TEST_F(MinMaxDialogTest, TheLogGoesToTheFileAsNamed) {
  QTemporaryDir dir;
  const QString log = dir.filePath(QStringLiteral("L\u00f6g \U0001F600.txt"));
  Type("f = (x-1)^2 + (y-2)^2 + 3\n");
  WhenShown<kov::TMinMaxDlg>([&](kov::TMinMaxDlg* d) {
    ChooseFOverXYWithLog(d, log, Qt::PartiallyChecked, {{"x", "5", "-10", "10"}, {"y", "-5", "-10", "10"}});
    d->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
  });
  Trigger("MinMax1");
  ASSERT_TRUE(Workspace.SolutionAvailable) << kov::Run.ErrorCode;
  const std::vector<QStringList> lines = LogFields(log);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0].value(0), QStringLiteral("f"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

TEST_F(MinMaxDialogTest, MaximisingRecordsMaximizeAndCancelRunsNothing) {
  // -(x-1)^2 - (y-2)^2 + 3 is greatest at x = 1, y = 2 with 3; one variable
  // held by an equation leaves one degree of freedom.
  Type("g = 3 - (x-1)^2 - (y-2)^2\ny = 2*z\nz = 1\n");
  WhenShown<kov::TMinMaxDlg>([](kov::TMinMaxDlg* d) { d->reject(); });
  Trigger("MinMax1");
  EXPECT_FALSE(Workspace.SolutionAvailable);
  EXPECT_FALSE(kov::Run.MinMaxRunning);
  EXPECT_TRUE(recorded.empty());
  WhenShown<kov::TMinMaxDlg>([&](kov::TMinMaxDlg* d) {
    EXPECT_EQ(d->Select()->text(), QStringLiteral("Select 1"));
    // One degree of freedom: the one-variable methods only.
    EXPECT_EQ(d->Algorithm(1)->text(), QStringLiteral("Golden Section search"));
    EXPECT_TRUE(d->Algorithm(3)->isHidden());
    d->ChooseObjective(QStringLiteral("g"));
    d->ChooseVariable(QStringLiteral("x"));
    d->MaximizeB()->setChecked(true);
    d->Algorithm(1)->setChecked(true);
    GiveBounds(d, {{"x", "0", "-4", "4"}});
    d->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
  });
  Trigger("MinMax1");
  ASSERT_TRUE(Workspace.SolutionAvailable);
  EXPECT_NEAR(static_cast<double>(Var("x")->Value), 1.0, 1e-3);
  EXPECT_NEAR(static_cast<double>(Var("g")->Value), 3.0, 1e-6);
  EXPECT_EQ(kov::MinMaxSettings().Method, 1);
  ASSERT_FALSE(recorded.empty());
  EXPECT_EQ(recorded.back(), "MAXIMIZE g x");
}

// A guess typed outside the bounds given through the Bounds button starts the
// search in the middle of the bounds, as one outside its stored bounds does.
TEST_F(MinMaxDialogTest, AGuessOutsideTheBoundsStartsInTheirMiddle) {
  QTemporaryDir dir;
  const QString log = dir.filePath(QStringLiteral("start.log"));
  Type("f = (x-1)^2 + (y-2)^2 + 3\n");
  WhenShown<kov::TMinMaxDlg>([&](kov::TMinMaxDlg* d) {
    ChooseFOverXYWithLog(d, log, Qt::Checked, {{"x", "20", "-5", "5"}, {"y", "-30", "-4", "8"}});
    d->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
  });
  Trigger("MinMax1");
  ASSERT_TRUE(Workspace.SolutionAvailable) << kov::Run.ErrorCode;
  EXPECT_EQ(Var("x")->Guess, 0);
  EXPECT_EQ(Var("y")->Guess, 2);
  // The first point solved is that start.
  const std::vector<QStringList> lines = LogFields(log);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[1][1].trimmed().toDouble(), 0);
  EXPECT_EQ(lines[1][2].trimmed().toDouble(), 2);
}

TEST_F(MinMaxDialogTest, ListsKeepTheObjectiveOutAndAtMostTheDegreesOfFreedom) {
  Type("f = (x-1)^2 + (y-2)^2 + 3\ny = 2*v\n");
  WhenShown<kov::TMinMaxDlg>([](kov::TMinMaxDlg* d) {
    d->ChooseObjective(QStringLiteral("f"));
    auto selected = [d] {
      QStringList names;
      for (QListWidgetItem* it : d->ListBox2()->selectedItems()) names << it->text();
      names.sort();
      return names.join(QLatin1Char(' '));
    };
    // Two are needed: a third choice drops the earlier of the others.
    d->ChooseVariable(QStringLiteral("x"));
    d->ChooseVariable(QStringLiteral("y"));
    d->ChooseVariable(QStringLiteral("v"));
    EXPECT_EQ(selected(), QStringLiteral("v y"));
    // The objective is never one of the independent variables.
    d->ChooseVariable(QStringLiteral("f"));
    EXPECT_EQ(selected().contains(QLatin1Char('f')), false);
    // A call limit that does not read keeps the dialog open.
    d->MaxItV()->setText(QStringLiteral("many"));
    EXPECT_FALSE(d->OKBtnClick());
    EXPECT_FALSE(kov::Run.MinMaxRunning);
    d->reject();
  });
  Trigger("MinMax1");
  EXPECT_TRUE(recorded.empty());
}

TEST_F(MinMaxDialogTest, MinMaxTableOptimisesEachOfFiveRuns) {
  Type("f = (x - c)^2 + c\n");
  kov::MakeMainProblemCurrent();
  std::vector<int32_t> vars;
  for (const char* name : {"c", "x", "f"}) vars.push_back(kov::FindOrAddVariable(name, 0, 0));
  kov::TTableForm* form = kov::MakeParametricTable(vars, 5, "Table 1");
  ASSERT_NE(form, nullptr);
  for (int r = 1; r <= 5; ++r) form->SetmyCell(0, 1, r, r, 1, 1);
  kov::Tables.FirstRun = 1;
  kov::Tables.LastRun = 5;
  bool shown = false;
  WhenShown<kov::TMinMaxDlg>([&](kov::TMinMaxDlg* d) {
    shown = true;
    EXPECT_TRUE(d->windowTitle().startsWith(QStringLiteral("Minimize or Maximize Table")));
    // The table's computed columns are the candidates; c is given.
    EXPECT_TRUE(d->ListBox1()->findItems(QStringLiteral("c"), Qt::MatchExactly).isEmpty());
    d->ChooseObjective(QStringLiteral("f"));
    d->ChooseVariable(QStringLiteral("x"));
    d->SpinFirst()->setValue(1);
    d->SpinLast()->setValue(5);
    GiveBounds(d, {{"x", "0", "-10", "10"}});
    d->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
  });
  Trigger("MinMaxTable1");
  ASSERT_TRUE(shown);
  ASSERT_LE(kov::Run.ErrorCode, 0);
  for (int r = 1; r <= 5; ++r) {
    SCOPED_TRACE("run " + std::to_string(r));
    std::string text;
    uint8_t input = 0;
    EXPECT_NEAR(static_cast<double>(form->GetMyCell(0, r, 2, text, input, 0)), r, 1e-3);
    EXPECT_NEAR(static_cast<double>(form->GetMyCell(0, r, 3, text, input, 0)), r, 1e-6);
  }
  ASSERT_FALSE(recorded.empty());
  EXPECT_EQ(recorded.back(), "MINIMIZE f x");
}

// After Min/Max Table the status line no longer shows the error of the
// Solve before it: it speaks of the runs just made.
TEST_F(MinMaxDialogTest, MinMaxTableLeavesNoEarlierErrorOnTheStatusLine) {
  auto* status = frame->statusBar()->findChild<QLabel*>();
  ASSERT_NE(status, nullptr);
  // What a failed Solve left on the line.
  frame->ShowStatusText("Error 4: Evaluation of this equation resulted in division by zero.");
  Type("f = (x - c)^2 + c\n");
  kov::MakeMainProblemCurrent();
  std::vector<int32_t> vars;
  for (const char* name : {"c", "x", "f"}) vars.push_back(kov::FindOrAddVariable(name, 0, 0));
  kov::TTableForm* form = kov::MakeParametricTable(vars, 2, "Table 1");
  ASSERT_NE(form, nullptr);
  for (int r = 1; r <= 2; ++r) form->SetmyCell(0, 1, r, r, 1, 1);
  kov::Tables.FirstRun = 1;
  kov::Tables.LastRun = 2;
  WhenShown<kov::TMinMaxDlg>([&](kov::TMinMaxDlg* d) {
    d->ChooseObjective(QStringLiteral("f"));
    d->ChooseVariable(QStringLiteral("x"));
    d->SpinFirst()->setValue(1);
    d->SpinLast()->setValue(2);
    GiveBounds(d, {{"x", "0", "-10", "10"}});
    d->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
  });
  Trigger("MinMaxTable1");
  ASSERT_LE(kov::Run.ErrorCode, 0);
  std::string text;
  uint8_t input = 0;
  EXPECT_NEAR(static_cast<double>(form->GetMyCell(0, 2, 2, text, input, 0)), 2, 1e-3);
  EXPECT_EQ(status->text(), QString()) << status->text().toStdString();
}

// From the moment Min/Max or Min/Max Table goes ahead (its dialog, then the
// run of many solves) the status line no longer shows what an earlier
// command left there: an error, or "Cancelled" from a dialog closed before.
TEST_F(MinMaxDialogTest, WhileMinMaxRunsTheStatusLineHoldsNoEarlierOutcome) {
  auto* status = frame->statusBar()->findChild<QLabel*>();
  ASSERT_NE(status, nullptr);
  Type("f = (x - c)^2 + c\n");
  kov::MakeMainProblemCurrent();
  std::vector<int32_t> vars;
  for (const char* name : {"c", "x", "f"}) vars.push_back(kov::FindOrAddVariable(name, 0, 0));
  kov::TTableForm* form = kov::MakeParametricTable(vars, 2, "Table 1");
  ASSERT_NE(form, nullptr);
  for (int r = 1; r <= 2; ++r) form->SetmyCell(0, 1, r, r, 1, 1);
  struct Case {
    const char* command;
    const char* before;
    bool table;
  } cases[] = {
      {"MinMax1", "Error 4: Evaluation of this equation resulted in division by zero.", false},
      {"MinMax1", "Cancelled", false},
      {"MinMaxTable1", "Error 4: Evaluation of this equation resulted in division by zero.", true},
      {"MinMaxTable1", "Cancelled", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " after " + c.before);
    frame->ShowStatusText(c.before);
    kov::Tables.FirstRun = 1;
    kov::Tables.LastRun = 2;
    QString inDialog = QStringLiteral("(dialog not shown)");
    WhenShown<kov::TMinMaxDlg>([&](kov::TMinMaxDlg* d) {
      inDialog = status->text();
      d->ChooseObjective(QStringLiteral("f"));
      d->ChooseVariable(QStringLiteral("x"));
      if (!c.table) d->ChooseVariable(QStringLiteral("c"));
      if (c.table) {
        d->SpinFirst()->setValue(1);
        d->SpinLast()->setValue(2);
        GiveBounds(d, {{"x", "0", "-10", "10"}});
      } else {
        GiveBounds(d, {{"x", "0", "-10", "10"}, {"c", "3", "1", "10"}});
      }
      d->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
    });
    Trigger(c.command);
    EXPECT_EQ(inDialog, QString());
    ASSERT_LE(kov::Run.ErrorCode, 0);
    EXPECT_FALSE(status->text().startsWith(QLatin1String(c.before))) << status->text().toStdString();
  }
}

// Min/Max Table says afterwards, as Solve Table does, that the equations
// hold units that do not agree.
TEST_F(MinMaxDialogTest, MinMaxTableWarnsOfUnitProblems) {
  kov::Settings.Preferences.ResidualUnits = 1;
  Type("f = (x - c)^2 + c\ng = 2 [m] + 3 [s]\n");
  kov::MakeMainProblemCurrent();
  std::vector<int32_t> vars;
  for (const char* name : {"c", "x", "f"}) vars.push_back(kov::FindOrAddVariable(name, 0, 0));
  kov::TTableForm* form = kov::MakeParametricTable(vars, 2, "Table 1");
  ASSERT_NE(form, nullptr);
  for (int r = 1; r <= 2; ++r) form->SetmyCell(0, 1, r, r, 1, 1);
  kov::Tables.FirstRun = 1;
  kov::Tables.LastRun = 2;
  WhenShown<kov::TMinMaxDlg>([&](kov::TMinMaxDlg* d) {
    d->ChooseObjective(QStringLiteral("f"));
    d->ChooseVariable(QStringLiteral("x"));
    d->SpinFirst()->setValue(1);
    d->SpinLast()->setValue(2);
    GiveBounds(d, {{"x", "0", "-10", "10"}});
    d->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
  });
  Interface().Shown.clear();
  Trigger("MinMaxTable1");
  bool warned = false;
  for (const std::string& text : Interface().Shown)
    if (text.rfind("One or more potential unit problems were detected.", 0) == 0) warned = true;
  EXPECT_TRUE(warned);
}

// A log file name or a number typed with a character that Min/Max's texts
// cannot keep (an emoji, 'Ω'; they hold Windows-1252) is said once per box;
// accents and the euro sign get no word.
TEST_F(MinMaxDialogTest, ItsBoxesTellOnceWhatTheyCannotKeep) {
  kov::TMinMaxDlg d(false);
  struct {
    const char* box;
    QLineEdit* edit;
  } cases[] = {{"log file", d.LogFileNameEdit()}, {"calls", d.MaxItV()}, {"tolerance", d.TolV()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.box);
    const size_t before = Interface().Shown.size();
    kovtest::TypeText(c.edit, kovtest::KeptText());
    EXPECT_TRUE(kovtest::UnkeptWarnings(Interface().Shown, before).empty());
    kovtest::TypeText(c.edit, kovtest::Emoji() + kovtest::Omega());
    const std::vector<std::string> said = kovtest::UnkeptWarnings(Interface().Shown, before);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("(U+1F600)"), std::string::npos) << said[0];
    EXPECT_NE(said[0].find("the Min/Max settings"), std::string::npos) << said[0];
  }
  d.reject();
}

}  // namespace
