// The frame's Check Units command and the Debug and Residuals windows driven
// through the frame, on the offscreen platform: the units page, its pop-up
// commands, the traceback page, and the Residuals window after a failed solve
// with its search and its unit commands.
#include <gtest/gtest.h>

#include "FrameTest.h"
#include "PdfText.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextEdit>

#include <QPrinter>

#include <deque>
#include <fstream>
#include <sstream>

#include "app/PrintJob.h"
#include "app/ui/MainFrame.h"
#include "app/ui/ProgramStart.h"
#include "app/CommandState.h"
#include "app/DocumentCommands.h"
#include "core/DrawingCodes.h"
#include "core/EquationEditor.h"
#include "core/ProgramState.h"
#include "core/Settings.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/RoutineRecords.h"
#include "core/RunState.h"
#include "core/Services.h"
#include "core/UserInterface.h"
#include "core/WindowTable.h"
#include "core/WorkspaceState.h"
#include "solver/SolveState.h"
#include "solver/Traceback.h"
#include "views/ui/DebugForm.h"
#include "views/ui/EquationForm.h"
#include "views/ui/ResidualsForm.h"
#include "TestTempFolder.h"

using namespace kov;

namespace {

void Flush() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

class TAnsweringUI : public THeadlessInterface {
 public:
  int ShowMessageBox(const std::string& text, int kind, int helpContext, bool offerTraceback) override {
    Shown.push_back(text);
    const int fallback = THeadlessInterface::ShowMessageBox(text, kind, helpContext, offerTraceback);
    if (Answers.empty()) return fallback;
    const int a = Answers.front();
    Answers.pop_front();
    return a;
  }
  // When set, the program's tick count stands at it.
  uint32_t HeldClock = 0;
  uint32_t TickCount() override { return HeldClock ? HeldClock : THeadlessInterface::TickCount(); }
  std::deque<int> Answers;
  std::vector<std::string> Shown;
};

class DebugUnitsWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUserInterface(&ui);
    kov::Run.BatchMode = false;
    Commands.Document.Reset();
    TProgramStart start;
    start.Interactive = false;
    start.Options.ShowSplash = false;
    frame = StartProgram(start);
    Flush();
  }
  void TearDown() override {
    Workspace.DocumentSaved = true;
    Solving.TracebackList.clear();
    delete frame;
    Flush();
    SetUserInterface(nullptr);
    SetServices(nullptr);
    ClearWindowTable();
  }
  void Trigger(const char* name) { ASSERT_TRUE(kovtest::RunItem(frame, name)); }
  void Type(const std::string& text) {
    auto* eq = dynamic_cast<TEquationForm*>(WindowInSlot(wsEquations));
    eq->Memo()->setPlainText(QString::fromStdString(text));
  }
  TVariableRec* Var(const std::string& name) {
    TProblemRec* m = Workspace.MainProblem;
    for (int i = 1; m && i <= m->Model.VariableCount; ++i)
      if (m->Var(i) && m->Var(i)->Name == name) return m->Var(i);
    return nullptr;
  }
  std::string SelectedEditorText() {
    auto* eq = dynamic_cast<TEquationForm*>(WindowInSlot(wsEquations));
    return eq->Memo()->textCursor().selectedText().toStdString();
  }
  // A pixel inside page line Line of the debug window's canvas.
  static int Y(TDebugForm* d, int line) { return line * d->LineHeight() + d->LineHeight() / 2; }

  TAnsweringUI ui;
  TMainFrame* frame = nullptr;
};

TEST_F(DebugUnitsWindow, CheckUnitsShowsTheProblemAndItsCommands) {
  Type("c = a + b\na = 2\nb = 3\n");
  Trigger("Solve1");
  ASSERT_EQ(frame->LastOutcome.Status, TSolveStatus::Solved);
  Var("a")->Units = "m";
  Var("b")->Units = "s";
  Var("c")->Units = "m";
  frame->MenuOpening(TMenuKind::Calculate);
  ASSERT_TRUE(frame->Item("CheckUnits")->isEnabled());
  EXPECT_EQ(frame->Item("CheckUnits")->shortcut(), QKeySequence(Qt::Key_F8));
  Trigger("CheckUnits");
  auto* debug = dynamic_cast<TDebugForm*>(WindowInSlot(wsDebug));
  ASSERT_NE(debug, nullptr);
  EXPECT_TRUE(debug->IsShown());
  EXPECT_EQ(debug->DebugMode, 2);
  EXPECT_EQ(debug->windowTitle(), QStringLiteral("Check Units"));
  // With a solution nothing was compiled: the values stay.
  EXPECT_TRUE(Workspace.SolutionAvailable);
  EXPECT_EQ(Var("a")->Units, "m");
  ASSERT_TRUE(debug->Page().AnyReported) << DebugPageText(debug->Page());
  EXPECT_EQ(DebugPageText(debug->Page()).substr(0, 8), "\n c=a+b\n");
  // The page has its size before it is first painted (a canvas of no size
  // is never painted and the window stays blank).
  auto* canvas = debug->findChild<TDebugCanvas*>();
  ASSERT_NE(canvas, nullptr);
  EXPECT_GE(canvas->height(), debug->LineHeight() * 3);
  EXPECT_GT(canvas->width(), 0);
  // A click on the equation's line chooses it for the pop-up menu.
  debug->ShowMenus = false;
  debug->ClickLine(1, 10);
  EXPECT_EQ(debug->LastPopup.Menu, TDebugPopup::UnitCheck);
  ASSERT_NE(debug->SelectedEquation, nullptr);
  debug->JumptoEquationsWindowClick();
  EXPECT_EQ(SelectedEditorText(), "c = a + b");
  // Disabling the equation's checking leaves no problem on the page.
  debug->DontCheckThisEquationClick();
  EXPECT_FALSE(debug->Page().AnyReported);
  EXPECT_EQ(debug->Page().Items.back().Text, MessageText(msgNoUnitProblems));
  ASSERT_EQ(Workspace.Document.NoUnitCheckList.size(), 1u);
  EXPECT_EQ(Workspace.Document.NoUnitCheckList[0], "c=a+b");
  Workspace.Document.NoUnitCheckList.clear();
}

// A click on the page while another window is the active one only makes
// the Debug window active, and so does a click in the first 100 ms after
// that; a later click acts. The program's clock is held, so the test says
// how long after the activation each click comes.
TEST_F(DebugUnitsWindow, AClickThatActivatesTheDebugWindowDoesNothing) {
  frame->show();
  Type("c = a + b\na = 2\nb = 3\n");
  Trigger("Solve1");
  Var("a")->Units = "m";
  Var("b")->Units = "s";
  Trigger("CheckUnits");
  auto* debug = dynamic_cast<TDebugForm*>(WindowInSlot(wsDebug));
  ASSERT_NE(debug, nullptr);
  debug->ShowMenus = false;
  auto* canvas = debug->findChild<TDebugCanvas*>();
  ASSERT_NE(canvas, nullptr);
  QMdiArea* area = debug->SubWindow()->mdiArea();
  auto press = [&] {
    const QPoint at(10, Y(debug, 1));
    QMouseEvent e(QEvent::MouseButtonPress, at, canvas->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(canvas, &e);
    Flush();
  };
  auto* equations = dynamic_cast<TGForm*>(WindowInSlot(wsEquations));
  ASSERT_NE(equations, nullptr);
  area->setActiveSubWindow(equations->SubWindow());
  Flush();
  ASSERT_NE(area->activeSubWindow(), debug->SubWindow());
  ui.HeldClock = ui.THeadlessInterface::TickCount() + 1000;  // a second after anything so far
  press();
  EXPECT_EQ(debug->LastPopup.Menu, TDebugPopup::None) << "a click on the inactive window";
  area->setActiveSubWindow(debug->SubWindow());
  Flush();
  ui.HeldClock += 99;
  press();
  EXPECT_EQ(debug->LastPopup.Menu, TDebugPopup::None) << "a click 99 ms after the activation";
  ui.HeldClock += 1;
  press();
  EXPECT_EQ(debug->LastPopup.Menu, TDebugPopup::UnitCheck) << "a click 100 ms after it";
  ui.HeldClock = 0;
}

// The Debug window opened afresh (the units page of Check Units, and the
// diagnosis of a missing equation) shows its whole width where the frame has
// room, and stays inside a frame too small for it.
TEST_F(DebugUnitsWindow, DebugPagesOpenWideEnoughToReadWithinTheFrame) {
  struct Case {
    const char* what;
    QSize frameSize;
    bool unitsPage;
  } const cases[] = {
      {"Check Units, a large frame", {1600, 1000}, true},
      {"the diagnosis, a large frame", {1600, 1000}, false},
      {"Check Units, a small frame", {560, 400}, true},
  };
  for (const Case& c : cases) {
    kov::Run.DebugWindowPlacement = {};
    ReleaseWindowSlot(wsDebug);
    frame->resize(c.frameSize);
    frame->show();
    Flush();
    if (c.unitsPage) {
      Type("Q_dot_condenser_removed = m_dot_cooling_water * c_p_cooling_water * DELTAT_cooling_water"
           " + DELTAT_cooling_water + m_dot_cooling_water\n"
           "m_dot_cooling_water = 2.5\nc_p_cooling_water = 4.18\nDELTAT_cooling_water = 12\n");
      Trigger("Solve1");
      Var("m_dot_cooling_water")->Units = "kg/s";
      Var("c_p_cooling_water")->Units = "kJ/kg-K";
      Var("DELTAT_cooling_water")->Units = "K";
      Var("Q_dot_condenser_removed")->Units = "kW";
      Trigger("CheckUnits");
    } else {
      Type("x + y = 3\n");
      ui.Answers = {mrYes};
      Trigger("Solve1");
    }
    Flush();
    auto* debug = dynamic_cast<TDebugForm*>(WindowInSlot(wsDebug));
    ASSERT_NE(debug, nullptr) << c.what;
    ASSERT_TRUE(debug->IsShown()) << c.what;
    auto* canvas = debug->findChild<TDebugCanvas*>();
    QMdiArea* area = debug->SubWindow()->mdiArea();
    const QRect room = area->viewport()->rect();
    EXPECT_TRUE(room.contains(debug->SubWindow()->geometry())) << c.what;
    if (c.frameSize.width() > 1000) {
      EXPECT_GE(debug->ScrollArea()->viewport()->width(), canvas->width()) << c.what;
      EXPECT_GE(debug->ScrollArea()->viewport()->height(), debug->LineHeight() * (debug->Page().LastLine + 1))
          << c.what;
    }
  }
}

TEST_F(DebugUnitsWindow, CheckUnitsAfterACompileErrorOpensNothing) {
  Type("x = (3\n");
  Trigger("CheckUnits");
  EXPECT_EQ(WindowInSlot(wsDebug), nullptr);
  EXPECT_FALSE(ui.Shown.empty());  // the compile error was reported
}

TEST_F(DebugUnitsWindow, TracebackPageJumpsToTheCall) {
  Type("Function g(x)\n  g = 2*x\nEnd\ny = g(3)\n");
  Trigger("Solve1");
  ASSERT_EQ(frame->LastOutcome.Status, TSolveStatus::Solved);
  TEquationRec* call = nullptr;
  for (TEquationRec* e = Workspace.MainProblem->Model.EquationList; e; e = e->Next)
    if (e->LineNumber == 4) call = e;
  ASSERT_NE(call, nullptr);
  TTracebackRecord main;
  main.Problem = Workspace.MainProblem;
  main.Equation = call;
  Solving.TracebackList = {main};
  Services().ShowDebugWindow(3, Workspace.MainProblem);
  auto* debug = dynamic_cast<TDebugForm*>(WindowInSlot(wsDebug));
  ASSERT_NE(debug, nullptr);
  EXPECT_EQ(debug->windowTitle(), QStringLiteral("Traceback Information"));
  debug->ClickLine(2, 10);
  // The whole editor line is selected, its line break included.
  EXPECT_EQ(QString::fromStdString(SelectedEditorText()).remove(QChar(0x2029)), QStringLiteral("y = g(3)"));
}

TEST_F(DebugUnitsWindow, FailingSolveOffersTheResidualsWithTheBlockMarked) {
  // No real x and y make a sum of squares negative: the block fails (57).
  Type("x^2 + y^2 = -1\nx - y = 0\n");
  ui.Answers = {mrYes, mrYes, mrYes};  // take every offer
  Trigger("Solve1");
  ASSERT_NE(frame->LastOutcome.Status, TSolveStatus::Solved);
  auto* res = dynamic_cast<TResidualsForm*>(WindowInSlot(wsResiduals));
  ASSERT_NE(res, nullptr);
  ASSERT_TRUE(res->IsShown());
  int line = -1;
  for (size_t i = 0; i < res->Report().Lines.size(); ++i)
    if (res->Report().Lines[i].Equation && res->Report().Lines[i].Equation->Text == "x^2+y^2=-1")
      line = static_cast<int>(i);
  ASSERT_GE(line, 0);
  const QTextBlock block = res->Display()->document()->findBlockByNumber(line);
  EXPECT_EQ(block.begin().fragment().charFormat().fontWeight(), QFont::Bold);
  // Find searches from the caret; a second search for the same text misses.
  res->Display()->moveCursor(QTextCursor::Start);
  EXPECT_TRUE(res->Find(QStringLiteral("y^2")));
  EXPECT_EQ(res->Display()->textCursor().selectedText(), QStringLiteral("y^2"));
  EXPECT_EQ(res->Display()->textCursor().blockNumber(), line);
  EXPECT_FALSE(res->Find(QStringLiteral("no such text")));
  // Edit > Copy while the window is active copies its selection.
  QApplication::clipboard()->clear();
  ASSERT_TRUE(kovtest::RunItem(frame, "Copy1"));
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("y^2"));
    // FindEqn selects the equation's whole display line.
  ASSERT_TRUE(res->FindEqn(res->Report().Lines[static_cast<size_t>(line)].Equation));
  EXPECT_EQ(res->Display()->textCursor().selectedText(), block.text());
  // The next calculation hides the window and frees the records it showed:
  // the report goes with them and is built again when the window returns.
  ui.Answers = {mrNo, mrNo, mrNo};
  Trigger("Solve1");
  EXPECT_FALSE(res->IsShown());
  EXPECT_TRUE(res->IsEmpty());
  res->Show();
  Flush();
  EXPECT_FALSE(res->IsEmpty());
  bool found = false;
  for (const TResidualsLine& l : res->Report().Lines)
    found = found || (l.Equation && l.Equation->Text == "x^2+y^2=-1");
  EXPECT_TRUE(found);
}

TEST_F(DebugUnitsWindow, ResidualsUnitCommandsRewriteTheUnitsField) {
  Type("c = a + b\na = 2\nb = 3\n");
  Trigger("Solve1");
  ASSERT_EQ(frame->LastOutcome.Status, TSolveStatus::Solved);
  Var("a")->Units = "m";
  Var("b")->Units = "s";
  Var("c")->Units = "m";
  TResidualsForm res(nullptr);
  res.UnitsColumn = true;
  res.ShowMenus = false;
  res.SetupDisplay();
  int line = -1;
  for (size_t i = 0; i < res.Report().Lines.size(); ++i)
    if (res.Report().Lines[i].Equation && res.Report().Lines[i].Equation->Text == "c=a+b") line = static_cast<int>(i);
  ASSERT_GE(line, 0);
  auto unitsField = [&]() {
    const QStringList f = res.Display()->document()->findBlockByNumber(line).text().split(QLatin1Char('\t'));
    return f.size() > 3 ? f[3] : QString();
  };
  EXPECT_EQ(unitsField(), QStringLiteral(" ? "));
  const TResidualsPopupItems items = res.PressLine(line);
  EXPECT_TRUE(items.CheckUnits);
  res.ToggleUnitCheckingClick();
  EXPECT_EQ(unitsField(), QStringLiteral(" X "));
  EXPECT_EQ(res.PressLine(line).DisableCaption, "Enable Unit Checking");
  // Check Units turns checking on again; with agreeing units the field is OK.
  Var("b")->Units = "m";
  res.CheckUnitsClick();
  EXPECT_EQ(unitsField(), QStringLiteral(" OK "));
  EXPECT_EQ(res.Report().Lines[static_cast<size_t>(line)].Equation->CheckUnits, 1);
  Workspace.Document.NoUnitCheckList.clear();
}

// Closing the Debug window keeps where it was; the next Debug window, made
// after this one was released, opens there.
TEST_F(DebugUnitsWindow, DebugWindowOpensWhereItWasClosed) {
  Type("x + y = 3\n");
  ui.Answers = {mrYes};  // show the diagnosis of the missing equation
  Trigger("Solve1");
  auto* debug = dynamic_cast<TDebugForm*>(WindowInSlot(wsDebug));
  ASSERT_NE(debug, nullptr);
  ASSERT_TRUE(debug->IsShown());
  debug->SetBounds(40, 30, 520, 260);
  debug->HostWindow()->close();
  Flush();
  EXPECT_FALSE(debug->IsShown());
  EXPECT_EQ(kov::Run.DebugWindowPlacement.Left, 40);
  EXPECT_EQ(kov::Run.DebugWindowPlacement.Top, 30);
  EXPECT_EQ(kov::Run.DebugWindowPlacement.Width, 520);
  EXPECT_EQ(kov::Run.DebugWindowPlacement.Height, 260);
  ReleaseWindowSlot(wsDebug);
  Flush();
  ASSERT_EQ(WindowInSlot(wsDebug), nullptr);
  Services().ShowDebugWindow(0, Workspace.MainProblem);
  auto* again = dynamic_cast<TDebugForm*>(WindowInSlot(wsDebug));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Left(), 40);
  EXPECT_EQ(again->Top(), 30);
  EXPECT_EQ(again->HostWindow()->width(), 520);
  EXPECT_EQ(again->HostWindow()->height(), 260);
  // The other tests open the window at its first placement.
  kov::Run.DebugWindowPlacement = {};
}

// Releasing the Debug window forgets the compiled equations it reported on,
// except after Check Units (mode 2) and at the program's end; the Residuals
// window, which shows those equations, closes first.
TEST_F(DebugUnitsWindow, ReleasingTheDebugWindowClearsTheSolutionExceptForUnits) {
  struct Case {
    int mode;
    bool exiting;
    bool cleared;
  };
  const std::vector<Case> cases = {{0, false, true}, {1, false, true}, {2, false, false},
                                   {3, false, true}, {0, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.exiting ? " exiting" : ""));
    Type("x = 2\ny = x + 1\n");
    Trigger("Solve1");
    ASSERT_EQ(frame->LastOutcome.Status, TSolveStatus::Solved);
    ASSERT_TRUE(Workspace.Compiled);
    ASSERT_NE(Workspace.MainProblem->Model.EquationList, nullptr);
    Services().ShowResidualsWindow();
    auto* res = dynamic_cast<TResidualsForm*>(WindowInSlot(wsResiduals));
    ASSERT_NE(res, nullptr);
    ASSERT_FALSE(res->IsEmpty());
    Services().ShowDebugWindow(c.mode, Workspace.MainProblem);
    ASSERT_NE(WindowInSlot(wsDebug), nullptr);
    Program.ProgramExiting = c.exiting;
    ReleaseWindowSlot(wsDebug);
    Program.ProgramExiting = false;
    Flush();
    EXPECT_EQ(WindowInSlot(wsDebug), nullptr);
    EXPECT_EQ(Workspace.Compiled, !c.cleared);
    EXPECT_EQ(Workspace.MainProblem->Model.EquationList == nullptr, c.cleared);
    // The Residuals window never keeps lines of freed equations.
    EXPECT_EQ(res->IsEmpty(), c.cleared);
    EXPECT_EQ(res->IsShown(), !c.cleared);
    if (res->IsShown()) res->Hide();
  }
}

// While the Residuals window is active the Equations window's selection is
// hidden; activating another window restores it as it was, but a jump to an
// equation from the Residuals window still selects that equation.
TEST_F(DebugUnitsWindow, ResidualsWindowHidesTheEquationSelectionWhileActive) {
  Type("x = 2\ny = x + 1\n");
  Trigger("Solve1");
  ASSERT_EQ(frame->LastOutcome.Status, TSolveStatus::Solved);
  auto* eq = dynamic_cast<TEquationForm*>(WindowInSlot(wsEquations));
  ASSERT_NE(eq, nullptr);
  BringWindowToFront(wsEquations);
  Flush();
  EquationEditor().SetSelection(6, 3);  // "y =" of the second line
  ASSERT_EQ(SelectedEditorText(), "y =");
  Services().ShowResidualsWindow();
  BringWindowToFront(wsResiduals);
  Flush();
  auto* res = dynamic_cast<TResidualsForm*>(WindowInSlot(wsResiduals));
  ASSERT_NE(res, nullptr);
  EXPECT_TRUE(eq->SelectionHidden());
  EXPECT_EQ(res->SavedEquationSelStart, 6);
  EXPECT_EQ(res->SavedEquationSelLength, 3);
  // Hidden, not lost: the selection is drawn in the editor's own colours.
  const QPalette pal = eq->MainMemo()->palette();
  EXPECT_EQ(pal.color(QPalette::Inactive, QPalette::Highlight), pal.color(QPalette::Inactive, QPalette::Base));
  // Something moves the editor's caret meanwhile; activation of the
  // Equations window brings the saved selection back, drawn again.
  EquationEditor().SetSelection(0, 0);
  BringWindowToFront(wsEquations);
  Flush();
  EXPECT_FALSE(eq->SelectionHidden());
  EXPECT_EQ(SelectedEditorText(), "y =");
  EXPECT_NE(eq->MainMemo()->palette().color(QPalette::Inactive, QPalette::Highlight),
            eq->MainMemo()->palette().color(QPalette::Inactive, QPalette::Base));
  // A jump from the Residuals window selects the equation, not the saved
  // selection.
  BringWindowToFront(wsResiduals);
  Flush();
  EXPECT_TRUE(eq->SelectionHidden());
  int line = -1;
  for (size_t i = 0; i < res->Report().Lines.size(); ++i)
    if (res->Report().Lines[i].Equation && res->Report().Lines[i].Equation->Text == "x=2") line = static_cast<int>(i);
  ASSERT_GE(line, 0);
  res->JumpToEquation(line);
  Flush();
  EXPECT_FALSE(eq->SelectionHidden());
  EXPECT_EQ(SelectedEditorText(), "x = 2");
}

// Pages of a PDF file: its page objects.
int PdfPages(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string pdf = ss.str();
  if (pdf.compare(0, 5, "%PDF-") != 0) return -1;
  int pages = 0;
  for (size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1))
    if (at + 11 >= pdf.size() || pdf[at + 11] != 's') ++pages;
  return pages;
}

// A long report prints on as many pages as its printed lines need: a header,
// the column titles, one line per equation and the closing blank line (the
// notes are for the screen only).
TEST_F(DebugUnitsWindow, ResidualsPrintToPdfFillsThePages) {
  std::string text;
  const int equations = 150;
  for (int k = 1; k <= equations; ++k) text += "x" + std::to_string(k) + " = " + std::to_string(k) + "\n";
  Type(text);
  Trigger("Solve1");
  ASSERT_EQ(frame->LastOutcome.Status, TSolveStatus::Solved);
  Services().ShowResidualsWindow();
  auto* res = dynamic_cast<TResidualsForm*>(WindowInSlot(wsResiduals));
  ASSERT_NE(res, nullptr);
  kovtest::TTempFolder dir{"residuals_print"};
  const std::string pdf = (dir.Path() / "residuals.pdf").string();
  int pages = 0;
  ASSERT_TRUE(res->PrintToPdf(QString::fromStdString(pdf), &pages));
  // Lines per page are the print job's: its first page holds
  // LinesPerPage - 7 lines, the next ones one fewer.
  const int lines = 1 + 1 + equations + 1;
  const int expected = kovtest::JobPagesForLines(lines, Commands.Print.Job.LinesPerPage);
  ASSERT_GE(expected, 2) << "the report must be longer than a page";
  EXPECT_EQ(pages, expected);
  EXPECT_EQ(PdfPages(pdf), expected);
  EXPECT_FALSE(Program.Printing);
}

}  // namespace
