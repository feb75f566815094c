// The Solution window's Check Units button on the offscreen platform: it runs
// the frame's Check Units command, so a unit problem inside a Subprogram is
// listed under the Subprogram's title in the Debug window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>

#include "FrameTest.h"
#include "app/CommandState.h"
#include "core/RunState.h"
#include "core/WindowTable.h"
#include "core/WorkspaceState.h"
#include "windows/DebugDiagnosis.h"
#include "windows/ui/DebugForm.h"
#include "windows/ui/EquationForm.h"
#include "windows/ui/SolutionForm.h"

using namespace kov;

namespace {

using kovtest::FlushEvents;

class SolutionCheckUnits : public kovtest::FrameTest {};

TEST_F(SolutionCheckUnits, ButtonListsTheProblemsOfSubprograms) {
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
}

}  // namespace
