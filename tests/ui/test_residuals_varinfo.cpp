// The Residuals window on a failing solve, and the Variable Information
// dialog's edits reaching the next solve, on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextEdit>

#include "app/SolveCommand.h"
#include "core/RunState.h"
#include "core/WorkspaceState.h"
#include "e2e/E2eSupport.h"
#include "windows/ui/DebugForm.h"
#include "windows/ui/ResidualsForm.h"
#include "windows/ui/VarInfoDlg.h"

using namespace kov;

namespace {

TVariableRec* Var(const std::string& name) {
  TProblemRec* m = Workspace.MainProblem;
  for (int i = 1; m && i <= m->Model.VariableCount; ++i)
    if (m->Var(i) && m->Var(i)->Name == name) return m->Var(i);
  return nullptr;
}

TEST(ResidualsWindow, FailingBlockIsBold) {
  const TBatchResult r = kovtest::SolveFresh("y = 2\nx^2 + y = -2\n");
  ASSERT_NE(r.ExitCode, 0);
  TResidualsForm form(nullptr);
  form.SetupDisplay();
  int line = -1;
  for (size_t i = 0; i < form.Report().Lines.size(); ++i) {
    const TResidualsLine& l = form.Report().Lines[i];
    if (l.Equation && l.Equation->Text.find("x^2") != std::string::npos) line = static_cast<int>(i);
  }
  ASSERT_GE(line, 0);
  const QTextBlock block = form.Display()->document()->findBlockByNumber(line);
  ASSERT_TRUE(block.isValid());
  // The first fragment is the block number, drawn bold; the text shows it.
  const QTextFragment first = block.begin().fragment();
  EXPECT_EQ(first.charFormat().fontWeight(), QFont::Bold);
  EXPECT_TRUE(block.text().contains(QStringLiteral("x^2+y=-2")));
  // A solved equation's block number is plain.
  int solved = -1;
  for (size_t i = 0; i < form.Report().Lines.size(); ++i)
    if (form.Report().Lines[i].Equation && form.Report().Lines[i].Equation->Text == "y=2") solved = static_cast<int>(i);
  ASSERT_GE(solved, 0);
  EXPECT_NE(form.Display()->document()->findBlockByNumber(solved).begin().fragment().charFormat().fontWeight(),
            QFont::Bold);
  // The status bar lists the line's variables with their values.
  form.MouseOverLine(solved);
  EXPECT_EQ(form.StatusText(), QStringLiteral(" y=2   "));
  form.MouseOverLine(1);  // the column header line has no equation
  EXPECT_TRUE(form.StatusText().isEmpty());
  form.ClearDisplay();
  EXPECT_TRUE(form.IsEmpty());
  kov::Run.Reset();
}

TEST(DebugWindow, DrawsTheDiagnosis) {
  kovtest::SolveFresh("x + y = 3\n");
  kov::Run.ErrorCode = 0;
  TDebugForm form(nullptr);
  form.Analyse(0, Workspace.MainProblem);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Debug"));
  EXPECT_EQ(form.Page().DegreesOfFreedom, 1);
  kov::Run.Reset();
}

TEST(VarInfoDialog, GuessAndLimitReachTheNextSolve) {
  // x^2 = 4 from the guess 1 gives x = 2; a guess of -3 with the upper
  // limit 0 must give the other root.
  const TBatchResult r = kovtest::SolveFresh("x^2 = 4\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  ASSERT_NEAR(static_cast<double>(Var("x")->Value), 2.0, 1e-9);
  kov::Run.BatchMode = false;
  {
    TVarInfoDlg dlg;
    int row = -1;
    for (int i = 0; i < dlg.Grid()->rowCount(); ++i)
      if (dlg.Grid()->item(i, vcName)->text() == QStringLiteral("x")) row = i;
    ASSERT_GE(row, 0);
    dlg.TypeIntoCell(row, vcGuess, QStringLiteral("-3"));
    dlg.TypeIntoCell(row, vcUpper, QStringLiteral("0"));
    EXPECT_EQ(dlg.Grid()->item(row, vcUpper)->text(), QStringLiteral("0.0000E+00"));
    dlg.OkClick();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
  }
  EXPECT_EQ(Var("x")->Guess, -3.0L);
  EXPECT_EQ(Var("x")->Upper, 0.0L);
  kov::Run.BatchMode = true;
  const TSolveResult again = RunSolveCommand(false);
  EXPECT_EQ(again.Status, TSolveStatus::Solved) << again.MessageText;
  EXPECT_NEAR(static_cast<double>(Var("x")->Value), -2.0, 1e-6);
  kov::Run.Reset();
}

TEST(VarInfoDialog, CancelRestores) {
  kovtest::SolveFresh("a = 1\nb = a + 1\n");
  kov::Run.BatchMode = false;
  const Extended before = Var("b")->Guess;
  {
    TVarInfoDlg dlg;
    for (int i = 0; i < dlg.Grid()->rowCount(); ++i)
      if (dlg.Grid()->item(i, vcName)->text() == QStringLiteral("b")) dlg.TypeIntoCell(i, vcGuess, QStringLiteral("55"));
    EXPECT_EQ(Var("b")->Guess, 55.0L);
    dlg.CancelClick();
  }
  EXPECT_EQ(Var("b")->Guess, before);
  kov::Run.Reset();
}

}  // namespace
