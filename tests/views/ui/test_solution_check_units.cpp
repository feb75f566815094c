// The Solution window's Check Units button on the offscreen platform: it runs
// the frame's Check Units command, so a unit problem inside a Subprogram is
// listed under the Subprogram's title in the Debug window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>

#include "FrameTest.h"
#include "app/CommandState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/WindowTable.h"
#include "core/WorkspaceState.h"
#include "views/DebugDiagnosis.h"
#include "views/ui/DebugForm.h"
#include "views/ui/EquationForm.h"
#include "views/ui/SolutionForm.h"

using namespace kov;

namespace {

using kovtest::FlushEvents;

class SolutionCheckUnits : public kovtest::FrameTest {};

// A click of the mouse on the button, in a frame on the screen: the button
// repaints itself pressed, which repaints the page below it, and the click
// must still reach the frame's Check Units command (as F8 does).
TEST_F(SolutionCheckUnits, MouseClickOnTheButtonRunsTheFramesCommand) {
  frame->resize(900, 700);
  frame->show();
  frame->activateWindow();
  FlushEvents();
  Type("c = a + b\na = 2\nb = 3\n");
  Trigger("Solve1");
  ASSERT_EQ(frame->LastOutcome.Status, TSolveStatus::Solved);
  TProblemRec* main = Workspace.MainProblem;
  for (int i = 1; i <= main->Model.VariableCount; ++i) {
    TVariableRec* v = main->Var(i);
    if (v && (v->Name == "a" || v->Name == "c")) v->Units = "m";
    if (v && v->Name == "b") v->Units = "s";
  }
  // Checked again when the page is drawn: metres and seconds are added.
  for (TEquationRec* e = main->Model.EquationList; e; e = e->Next) e->UnitsWord2 = -9;
  auto* solution = dynamic_cast<TSolutionForm*>(WindowInSlot(wsSolution));
  ASSERT_NE(solution, nullptr);
  solution->DisplaySolution();
  solution->Canvas()->repaint();
  FlushEvents();
  QPushButton* button = solution->CheckUnitsButton();
  ASSERT_TRUE(button->isVisible()) << "the page shows the unit problem and its button";
  int framesCommand = 0;
  QObject::connect(frame->Item("CheckUnits"), &QAction::triggered, [&framesCommand] { ++framesCommand; });
  button->setFocus();
  const QPointF at = QRectF(button->rect()).center();
  QMouseEvent press(QEvent::MouseButtonPress, at, button->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(button, &press);
  solution->Canvas()->repaint();  // the pressed look reaches the page below
  QMouseEvent release(QEvent::MouseButtonRelease, at, button->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(button, &release);
  FlushEvents();
  EXPECT_EQ(framesCommand, 1);
  auto* debug = dynamic_cast<TDebugForm*>(WindowInSlot(wsDebug));
  ASSERT_NE(debug, nullptr);
  EXPECT_EQ(debug->DebugMode, 2);
  EXPECT_TRUE(debug->IsShown());
}

TEST_F(SolutionCheckUnits, ButtonListsTheProblemsOfSubprograms) {
  // The main tab alone: with the routine tabs shown, the display after the
  // click counts the Subprogram's problems again at once.
  Settings.Preferences.ShowArraysFlag = 0;
  auto* eq = dynamic_cast<TEquationForm*>(WindowInSlot(wsEquations));
  ASSERT_NE(eq, nullptr);
  eq->Memo()->setPlainText(QStringLiteral(
      "Subprogram S(a, b : c)\n  c = a + b\nEnd\nCall S(2, 3 : z)\n"));
  Trigger("Solve1");
  ASSERT_EQ(frame->LastOutcome.Status, TSolveStatus::Solved);
  TProblemRec* sub = nullptr;
  for (TProblemRec* p : Workspace.ProblemList)
    if (p && p->Model.IsSubprogram) sub = p;
  ASSERT_NE(sub, nullptr);
  for (int i = 1; i <= sub->Model.VariableCount; ++i) {
    TVariableRec* v = sub->Var(i);
    if (!v) continue;
    if (v->Name == "a" || v->Name == "c") v->Units = "m";
    if (v->Name == "b") v->Units = "s";
  }
  auto* solution = dynamic_cast<TSolutionForm*>(WindowInSlot(wsSolution));
  ASSERT_NE(solution, nullptr);
  ASSERT_NE(solution->CheckUnitsButton(), nullptr);
  solution->CheckUnitsButton()->click();
  FlushEvents();
  auto* debug = dynamic_cast<TDebugForm*>(WindowInSlot(wsDebug));
  ASSERT_NE(debug, nullptr);
  EXPECT_EQ(debug->DebugMode, 2);
  const std::string page = DebugPageText(debug->Page());
  EXPECT_NE(page.find("Subprogram " + sub->Model.Name), std::string::npos) << page;
  EXPECT_NE(page.find("The dimensions of a [m] and b [s] are inconsistent."), std::string::npos) << page;
  // The button leaves every equation to be checked again by the next display.
  for (TEquationRec* e = sub->Model.EquationList; e; e = e->Next) EXPECT_EQ(e->UnitsWord2, -9);
  Settings.Preferences.ShowArraysFlag = 1;
}

}  // namespace
