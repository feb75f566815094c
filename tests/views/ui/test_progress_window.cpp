// The calculation progress window on the offscreen platform: the caption
// and run of a Solve Table, the grid of integration variables, and a Min/Max
// run driven as its engine will drive it.
#include <gtest/gtest.h>

#include "FrameTest.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <ctime>

#include "app/SolveTable.h"
#include "app/Workspace.h"
#include "app/ui/MainFrame.h"
#include "app/ui/ProgramStart.h"
#include "compiler/VarTable.h"
#include "core/MessageNumbers.h"
#include "core/Numbers.h"
#include "core/RunState.h"
#include "core/UserInterface.h"
#include "core/WindowTable.h"
#include "core/WorkspaceState.h"
#include "platform/QtUserInterface.h"
#include "solver/SolveDriver.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "views/ui/EquationForm.h"
#include "views/ui/ProgressDlg.h"

using namespace kov;

namespace {

void Flush() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

std::string Text(const QLabel* l) { return l->text().toStdString(); }

// A headless interface whose progress calls reach the progress window, as
// the windowed interface's do, and that notes the caption at every run.
class ProgressUI : public THeadlessInterface {
 public:
  std::string OpenCaption;
  std::vector<std::string> RunCaptions;
  std::vector<bool> RunShown;
  void ProgressOpen(const std::string& caption, bool visible) override {
    OpenRunProgress(caption, visible);
    if (TProgressDlg* d = ProgressDlg()) OpenCaption = d->windowTitle().toStdString();
  }
  // "Run 2": the user stops the table when that run begins, with the Abort
  // button or, with StopByEsc, the Esc key.
  std::string StopAt;
  bool StopByEsc = false;
  void ProgressStatus(const std::string& text) override {
    ShowRunProgress(text);
    if (TProgressDlg* d = ProgressDlg(); d && text == StopAt) {
      if (StopByEsc) {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(d, &esc);
      } else {
        d->Abort->click();
      }
    }
    if (TProgressDlg* d = ProgressDlg()) {
      RunCaptions.push_back(d->windowTitle().toStdString());
      RunShown.push_back(d->isVisible());
    }
  }
  void ProgressClose() override { CloseRunProgress(); }
  // A clock the test moves; 0 leaves the real one.
  uint32_t Clock = 0;
  uint32_t TickCount() override { return Clock ? Clock : THeadlessInterface::TickCount(); }
};

class ProgressWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEngineState();
    SetUserInterface(&ui);
    kov::Run.BatchMode = false;
    TProgramStart start;
    start.Interactive = false;
    start.Options.ShowSplash = false;
    frame = StartProgram(start);
    Flush();
    eq = dynamic_cast<TEquationForm*>(WindowInSlot(wsEquations));
    InstallProgressWindow();
  }
  void TearDown() override {
    ProgressWindow() = TProgressWindow{};
    kov::Run.MinMaxRunning = false;
    kov::Run.MinMaxBestValue = BlankValue;
    Workspace.MinMaxSettings = TMinMaxSettings{};
    Workspace.DocumentSaved = true;
    delete frame;
    Flush();
    SetUserInterface(nullptr);
    ClearWindowTable();
  }
  int VarNumber(const std::string& name) {
    TProblemRec* p = Workspace.MainProblem;
    for (int i = 1; p && i <= p->Model.VariableCount; ++i)
      if (p->Var(i) && p->Var(i)->Name == name) return i;
    return 0;
  }

  ProgressUI ui;
  TMainFrame* frame = nullptr;
  TEquationForm* eq = nullptr;
};

TEST_F(ProgressWindowTest, SolveTableNamesTheTableAndTheRun) {
  eq->SetText("y = 2*x");
  MakeMainProblemCurrent();
  const int32_t x = FindOrAddVariable("x", 0, 0);
  const int32_t y = FindOrAddVariable("y", 0, 0);
  TTableForm* table = MakeParametricTable({x, y}, 3, "Speeds");
  ASSERT_NE(table, nullptr);
  for (int row = 1; row <= 3; ++row) table->SetmyCell(0, 1, 10.0L * row, row, 1, 1);
  DoSolveTable();
  EXPECT_EQ(ui.OpenCaption, "Table Solution Progress");
  EXPECT_EQ(ui.RunCaptions,
            (std::vector<std::string>{"Speeds: Run 1", "Speeds: Run 2", "Speeds: Run 3"}));
  EXPECT_EQ(ui.RunShown, (std::vector<bool>{true, true, true}));
  Flush();
  EXPECT_EQ(ProgressDlg(), nullptr) << "closed after the last run";
  // y = 2x in every row: 20, 40, 60.
  std::string text;
  uint8_t input = 0;
  EXPECT_EQ(table->GetMyCell(0, 3, 2, text, input, 0), 60.0L);
}

TEST_F(ProgressWindowTest, AbortAndEscStopTheTableWithMessage58) {
  for (const bool esc : {false, true}) {
    SCOPED_TRACE(esc ? "Esc" : "Abort");
    ui.Shown.clear();
    ui.RunCaptions.clear();
    ui.StopAt = "Run 2";
    ui.StopByEsc = esc;
    eq->SetText("y = 2*x");
    MakeMainProblemCurrent();
    const int32_t x = FindOrAddVariable("x", 0, 0);
    const int32_t y = FindOrAddVariable("y", 0, 0);
    const std::string name = esc ? "Second" : "First";
    TTableForm* table = MakeParametricTable({x, y}, 3, name);
    ASSERT_NE(table, nullptr);
    for (int row = 1; row <= 3; ++row) table->SetmyCell(0, 1, 10.0L * row, row, 1, 1);
    DoSolveTable();
    EXPECT_EQ(ui.RunCaptions, (std::vector<std::string>{name + ": Run 1", name + ": Run 2"}))
        << "no run after the stop";
    std::string text;
    uint8_t input = 0;
    EXPECT_EQ(table->GetMyCell(0, 1, 2, text, input, 0), 20.0L) << "run 1 was solved";
    EXPECT_NE(table->GetMyCell(0, 3, 2, text, input, 0), 60.0L) << "run 3 was not";
    // Cancelling is said by no message box.
    EXPECT_EQ(kov::Run.ErrorCode, msgCancelledByUser);
    Flush();
    EXPECT_EQ(ProgressDlg(), nullptr);
    kov::Run.StopRequested = false;
    kov::Run.ErrorCode = 0;
  }
}

TEST_F(ProgressWindowTest, IntegrationVariablesInTheGrid) {
  std::vector<std::string> cells;
  std::string label;
  bool gridShown = false;
  QTimer clicker;
  QObject::connect(&clicker, &QTimer::timeout, [&] {
    TProgressDlg* d = ProgressDlg();
    if (d && d->Continue->isVisible() && cells.empty()) {
      gridShown = d->Grid->isVisible();
      label = Text(d->GridLabel1);
      for (const TProgressGridRow& r : d->Grid->Model.Rows) cells.push_back(r.Cells[0] + "=" + r.Cells[1]);
      d->Continue->click();
    }
  });
  clicker.start(20);
  eq->SetText("y = INTEGRAL(t, t, 0, 2)");
  ASSERT_TRUE(kovtest::RunItem(frame, "Solve1"));
  clicker.stop();
  EXPECT_TRUE(gridShown);
  EXPECT_EQ(label, "Integration Variable");
  // t ends at its upper limit; the integral of t from 0 to 2 is 2.
  EXPECT_EQ(cells, (std::vector<std::string>{"t=2"}));
  ASSERT_GT(VarNumber("y"), 0);
  EXPECT_NEAR(static_cast<double>(Workspace.MainProblem->Var(VarNumber("y"))->Value), 2.0, 1e-12);
}

TEST_F(ProgressWindowTest, PlainSolveHasNoGrid) {
  std::string summary;
  bool gridShown = true;
  QTimer clicker;
  QObject::connect(&clicker, &QTimer::timeout, [&] {
    TProgressDlg* d = ProgressDlg();
    if (d && d->Continue->isVisible()) {
      gridShown = d->Grid->isVisible();
      summary = Text(d->Summary);
      d->Continue->click();
    }
  });
  clicker.start(20);
  eq->SetText("x + y = 10\nx - y = 2");
  ASSERT_TRUE(kovtest::RunItem(frame, "Solve1"));
  clicker.stop();
  EXPECT_FALSE(gridShown);
  EXPECT_EQ(summary, "2 equations in 1 block ");
}

// What a Min/Max run does with the window: create it, feed it the best point
// and the call count, refresh it, and end with the summary.
TEST_F(ProgressWindowTest, MinMaxRunShowsObjectiveCallsAndBestPoint) {
  // The values to show come from a plain solve, made without the window.
  ProgressWindow() = TProgressWindow{};
  eq->SetText("a = 1.5\ncost = (a - 2)^2 + 3");
  ASSERT_TRUE(kovtest::RunItem(frame, "Solve1"));
  InstallProgressWindow();
  const int a = VarNumber("a"), cost = VarNumber("cost");
  ASSERT_GT(a, 0);
  ASSERT_GT(cost, 0);
  Workspace.MainProblem->Var(cost)->Format = MakeFormat(fkFixed, 2);
  Workspace.MainProblem->Var(a)->Format = MakeFormat(fkFixed, 3);
  TMinMaxSettings& s = Workspace.MinMaxSettings;
  s.Objective = static_cast<int16_t>(cost);
  s.Maximise = 0;
  s.VarCount = 1;
  s.Vars[1] = static_cast<int16_t>(a);
  s.Method = 3;
  s.Generations = 128;
  kov::Run.MinMaxRunning = true;
  kov::Run.MinMaxSign = 1;

  TProgressWindow& pw = ProgressWindow();
  pw.Create(true);
  TProgressDlg* d = ProgressDlg();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->windowTitle().toStdString(), "Minimization of cost");
  // A single run names its independent variables too (a table run keeps
  // the caption above, with the run's number).
  pw.SetCaption("Minimizing cost(a)");
  EXPECT_EQ(d->windowTitle().toStdString(), "Minimizing cost(a)");
  EXPECT_EQ(Text(d->MinMaxVar), "cost = ");
  EXPECT_TRUE(d->FuncCalls->isVisibleTo(d));
  EXPECT_FALSE(d->ResidualV->isVisibleTo(d));
  EXPECT_TRUE(d->ProgressBar1->isVisibleTo(d)) << "the genetic method";
  EXPECT_TRUE(d->Grid->isVisibleTo(d));
  ASSERT_EQ(d->Grid->Model.Rows.size(), 2u) << "one variable and the generation row";

  d->ForceDraw = true;
  d->Draw();
  EXPECT_EQ(Text(d->MinMaxVal), "") << "no objective value yet";

  // A first best point: a = 2.0004 gives cost = 3 + 0.0004^2 = 3.00 to two decimals.
  kov::Run.MinMaxBestValue = 3.00000016L;
  kov::Run.MinMaxBestPoint[1] = 2.0004L;
  kov::Run.MinMaxGeneration = 32;
  s.BestGeneration = 30;
  s.CallCount = 7;
  d->ForceDraw = true;
  d->Draw();
  EXPECT_EQ(Text(d->MinMaxVal), "3.00 ");
  EXPECT_EQ(Text(d->FuncCallsV), "7 ");
  EXPECT_EQ(d->Grid->Model.Rows[0].Cells, (std::array<std::string, 3>{"a", "1.500", "2.000"}));
  EXPECT_EQ(d->Grid->Model.Rows[1].Cells, (std::array<std::string, 3>{"Generation Number", "32", "30"}));
  EXPECT_EQ(d->ProgressBar1->value(), 25) << "32 of 128 generations";

  // The end: the summary carries the call count.
  d->WaitLimit = 30;
  pw.FinalDisplay();
  EXPECT_TRUE(Text(d->Summary).ends_with(" - 7 iterations")) << Text(d->Summary);
  EXPECT_EQ(d->windowTitle().toStdString(), "Calculations Completed");
  // "Elapsed time = " stands against its value, as the text reads.
  {
    QLabel* label = d->findChild<QLabel*>(QStringLiteral("TimeV"));
    ASSERT_NE(label, nullptr);
    if (d->layout()) d->layout()->activate();
    const int labelEnd = label->alignment() & Qt::AlignRight
                             ? label->geometry().right()
                             : label->geometry().left() + QFontMetrics(label->font()).horizontalAdvance(label->text());
    const int valueStart = d->Seconds->geometry().left();
    EXPECT_GE(valueStart, labelEnd - 1);
    EXPECT_LT(valueStart - labelEnd, 16) << "the label ends at " << labelEnd << ", its value starts at " << valueStart;
  }
  pw.Release();
  Flush();
  EXPECT_EQ(ProgressDlg(), nullptr);
}

TEST_F(ProgressWindowTest, ANewBlockRefreshesOnceThenEvery500ms) {
  ui.Clock = 100000;
  TProgressWindow& pw = ProgressWindow();
  pw.Create(true);
  ASSERT_NE(ProgressDlg(), nullptr);
  ui.Clock += 2000;
  pw.BlockDisplay();
  pw.Draw();
  EXPECT_EQ(kov::Run.LastProgressTime, 102000u) << "the forced refresh";
  ui.Clock += 100;
  pw.Draw();
  EXPECT_EQ(kov::Run.LastProgressTime, 102000u) << "100 ms later: no refresh";
  ui.Clock += 401;
  pw.Draw();
  EXPECT_EQ(kov::Run.LastProgressTime, 102501u) << "501 ms after the last one";
  pw.Release();
  Flush();
  ui.Clock = 0;
}

// The end summary waits for Continue asleep: over a second of waiting the
// program takes a small part of a second of processor time (a loop that
// polls for events without waiting takes all of it).
TEST_F(ProgressWindowTest, TheEndSummaryWaitsWithoutTakingTheProcessor) {
  TProgressWindow& pw = ProgressWindow();
  pw.Create(true);
  ASSERT_NE(ProgressDlg(), nullptr);
  ProgressDlg()->WaitLimit = 1000;
  auto cpuSeconds = [] {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
  };
  const auto wallStart = std::chrono::steady_clock::now();
  const double cpuStart = cpuSeconds();
  pw.FinalDisplay();
  const double cpu = cpuSeconds() - cpuStart;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  EXPECT_GE(wall, 0.9) << "the summary waited its time";
  EXPECT_LT(cpu, 0.25 * wall) << cpu << " s of processor time in " << wall << " s of waiting";
  pw.Release();
  Flush();
}

// The busy cursor is the window's own entry on the cursor stack: shown at
// activation (not during a diagram animation), the normal pointer while the
// end summary waits, and gone when the window is hidden by Abort or
// released, however the calculation ended.
TEST_F(ProgressWindowTest, BusyCursorFollowsTheWindowAndIsAlwaysGivenBack) {
  auto shape = [] {
    const QCursor* c = QApplication::overrideCursor();
    return c ? static_cast<int>(c->shape()) : -1;
  };
  ASSERT_EQ(QApplication::overrideCursor(), nullptr);
  TProgressWindow& pw = ProgressWindow();

  pw.Create(true);
  EXPECT_EQ(shape(), static_cast<int>(Qt::WaitCursor)) << "at activation";
  // A refresh after the window lost the front (and the cursor, say to a
  // message box) brings both back.
  TProgressDlg* d = ProgressDlg();
  d->InFront = false;
  d->ReleaseCursor();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  d->ForceDraw = true;
  pw.Draw();
  EXPECT_TRUE(d->InFront);
  EXPECT_EQ(shape(), static_cast<int>(Qt::WaitCursor)) << "after the refresh";
  pw.Release();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "released";
  Flush();

  kov::Run.AnimationRunning = true;
  pw.Create(true);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "an animation keeps the ordinary pointer";
  pw.Release();
  kov::Run.AnimationRunning = false;
  Flush();

  pw.Create(true);
  ProgressDlg()->Abort->click();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "Abort hides the window";
  kov::Run.StopRequested = false;
  pw.Release();
  Flush();

  pw.Create(true);
  ProgressDlg()->WaitLimit = 30;
  int waiting = -2;
  QTimer probe;
  QObject::connect(&probe, &QTimer::timeout, [&] {
    if (TProgressDlg* d = ProgressDlg(); d && d->Continue->isVisible()) waiting = shape();
  });
  probe.start(5);
  pw.FinalDisplay();
  probe.stop();
  EXPECT_EQ(waiting, static_cast<int>(Qt::ArrowCursor)) << "the summary waits with the normal pointer";
  pw.Release();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  Flush();

  // Whole solves, one that fails and one that succeeds.
  QTimer clicker;
  QObject::connect(&clicker, &QTimer::timeout, [&] {
    if (TProgressDlg* d = ProgressDlg(); d && d->Continue->isVisible()) d->Continue->click();
  });
  clicker.start(20);
  struct Case { const char* text; TSolveStatus status; } solves[] = {
      {"x^2 = -1 - y^2\ny = 3", TSolveStatus::Failed},  // x^2 = -10 has no real root
      {"x + y = 10\nx - y = 2", TSolveStatus::Solved},
  };
  for (const auto& [text, status] : solves) {
    kov::Run.ErrorCode = 0;
    eq->SetText(text);
    ASSERT_TRUE(kovtest::RunItem(frame, "Solve1"));
    EXPECT_EQ(static_cast<int>(frame->LastOutcome.Status), static_cast<int>(status)) << text;
    EXPECT_EQ(ProgressDlg(), nullptr) << text;
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << text;
  }
  clicker.stop();
  kov::Run.ErrorCode = 0;
}

TEST(ProgressWindowWiring, WindowedInterfaceReachesTheWindow) {
  TQtUserInterface qt;
  SetUserInterface(&qt);
  InstallProgressWindow();
  EXPECT_TRUE(qt.OnProgressOpen && qt.OnProgressStatus && qt.OnProgressClose);
  ProgressWindow() = TProgressWindow{};
  SetUserInterface(nullptr);
}

}  // namespace
