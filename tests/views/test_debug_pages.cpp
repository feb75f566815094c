// The Debug window's units and traceback pages, and the commands of the
// Residuals window that work on one equation (its units check, its unit
// checking switch, the Units field and the pop-up menu's items).
#include <gtest/gtest.h>

#include <algorithm>

#include "compiler/VarTable.h"
#include "core/DocumentData.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/RoutineRecords.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/WorkspaceState.h"
#include "e2e/E2eSupport.h"
#include "solver/SolveState.h"
#include "solver/Traceback.h"
#include "views/DebugDiagnosis.h"
#include "views/ResidualsReport.h"

using namespace kov;

namespace {

TVariableRec* Var(const std::string& name) {
  TProblemRec* m = Workspace.MainProblem;
  for (int i = 1; m && i <= m->Model.VariableCount; ++i)
    if (m->Var(i) && m->Var(i)->Name == name) return m->Var(i);
  return nullptr;
}

int VarNumber(const std::string& name) {
  TProblemRec* m = Workspace.MainProblem;
  for (int i = 1; m && i <= m->Model.VariableCount; ++i)
    if (m->Var(i) && m->Var(i)->Name == name) return i;
  return 0;
}

TEquationRec* EquationOnLine(int line) {
  for (TEquationRec* e = Workspace.MainProblem->Model.EquationList; e; e = e->Next)
    if (e->LineNumber == line) return e;
  return nullptr;
}

// The items of one page line, joined in order.
std::string LineText(const TDebugPage& page, int line) {
  std::string s;
  for (const TDebugItem& i : page.Items)
    if (i.Line == line) s += (s.empty() ? "" : "|") + i.Text;
  return s;
}

const TDebugItem* ItemWithText(const TDebugPage& page, const std::string& text) {
  for (const TDebugItem& i : page.Items)
    if (i.Text == text) return &i;
  return nullptr;
}

class DebugPages : public ::testing::Test {
 protected:
  void TearDown() override {
    Solving.TracebackList.clear();
    Workspace.Document.NoUnitCheckList.clear();
    kov::Run.Reset();
  }
  // "c = a + b" with a in metres and b in seconds: the sum cannot be formed.
  void SolveMixedUnits() {
    const TBatchResult r = kovtest::SolveFresh("c = a + b\na = 2\nb = 3\n");
    ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    Var("a")->Units = "m";
    Var("b")->Units = "s";
    Var("c")->Units = "m";
  }
};

TEST_F(DebugPages, UnitsPageReportsTheEquationAndItsProblem) {
  SolveMixedUnits();
  const TDebugPage page = UnitChecksPage(0);
  EXPECT_TRUE(page.AnyReported);
  // The first problem of the main program starts the page: no title.
  EXPECT_EQ(ItemWithText(page, "Main Program"), nullptr);
  EXPECT_EQ(LineText(page, 1), "c=a+b");
  const std::string problem = LineText(page, 2);
  EXPECT_NE(problem.find("a [m]"), std::string::npos) << problem;
  EXPECT_NE(problem.find("b [s]"), std::string::npos) << problem;
  const TDebugItem* note = ItemWithText(page, MessageText(msgClickEquationForOptions));
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->Style, dsLink);
  // The equation's line and its message's line both lead to the equation.
  const TDebugTarget* onText = DebugTargetAt(page, 2, 1);
  const TDebugTarget* onMessage = DebugTargetAt(page, 2, 2);
  ASSERT_TRUE(onText && onMessage);
  EXPECT_EQ(onText->Equation, EquationOnLine(1));
  EXPECT_EQ(onMessage->Equation, EquationOnLine(1));
  EXPECT_EQ(onText->Routine, 0);
  EXPECT_EQ(DebugTargetAt(page, 2, 0), nullptr);
  // Nothing is left pending for the next message box.
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(kov::Run.PendingHelpContext, 0);
}

// The compiler keeps the blanks inside CONVERT's parentheses and inside
// square brackets as another character; the list shows them as the blanks
// the user typed.
TEST_F(DebugPages, UnitsPageShowsTheEquationAsWritten) {
  const TBatchResult r = kovtest::SolveFresh("c = a*convert(ft, m) + b\nx[1] = 2\nd = x[ 1 ] + b\na = 2\nb = 3\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  Var("a")->Units = "ft";
  Var("b")->Units = "s";
  Var("c")->Units = "m";
  Var("d")->Units = "m";
  Var("x[1]")->Units = "m";
  const TDebugPage page = UnitChecksPage(0);
  ASSERT_TRUE(page.AnyReported);
  const std::string all = DebugPageText(page);
  EXPECT_EQ(all.find('\xB7'), std::string::npos) << all;
  EXPECT_NE(LineText(page, 1).find("convert(ft, m)"), std::string::npos) << all;
  // The Residuals window's list shows the same text.
  const TResidualsReport report = BuildResidualsReport(true);
  std::string lines;
  for (const auto& l : report.Lines) lines += l.Text + "\n";
  EXPECT_EQ(lines.find('\xB7'), std::string::npos) << lines;
  EXPECT_NE(lines.find("convert(ft, m)"), std::string::npos) << lines;
}

TEST_F(DebugPages, UnitsPageWithoutProblems) {
  const TBatchResult r = kovtest::SolveFresh("c = a + b\na = 2\nb = 3\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  Var("a")->Units = "m";
  Var("b")->Units = "m";
  Var("c")->Units = "m";
  const TDebugPage page = UnitChecksPage(0);
  EXPECT_FALSE(page.AnyReported);
  EXPECT_TRUE(page.Targets.empty());
  ASSERT_EQ(page.Items.size(), 1u);
  EXPECT_EQ(page.Items[0].Text, MessageText(msgNoUnitProblems));
  EXPECT_EQ(kov::Run.ErrorCode, 0);
}

TEST_F(DebugPages, DisabledEquationLeavesTheUnitsPage) {
  SolveMixedUnits();
  TEquationRec* e = EquationOnLine(1);
  ASSERT_NE(e, nullptr);
  EXPECT_FALSE(ToggleUnitChecking(e));
  EXPECT_FALSE(UnitChecksPage(0).AnyReported);
  EXPECT_TRUE(ToggleUnitChecking(e));
  EXPECT_TRUE(UnitChecksPage(0).AnyReported);
}

// A Subprogram's problem comes first under its title, with a line under it;
// the main program's problem after it then has the title "Main Program".
TEST_F(DebugPages, UnitsPageTitlesSubprogramsAndTheMainProgram) {
  const TBatchResult r = kovtest::SolveFresh(
      "Subprogram S(a, b : c)\n  c = a + b\nEnd\n"
      "Call S(2, 3 : z)\nq = p + w\np = 2\nw = 3\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  TProblemRec* sub = nullptr;
  for (TProblemRec* p : Workspace.ProblemList)
    if (p && p->Model.IsSubprogram) sub = p;
  ASSERT_NE(sub, nullptr);
  ASSERT_GE(sub->Work.CallCount, 1);
  auto setUnits = [](TProblemRec* p, const std::string& name, const std::string& units) {
    for (int i = 1; i <= p->Model.VariableCount; ++i)
      if (p->Var(i) && p->Var(i)->Name == name) p->Var(i)->Units = units;
  };
  setUnits(sub, "a", "m");
  setUnits(sub, "b", "s");
  setUnits(sub, "c", "m");
  Var("p")->Units = "kg";
  Var("w")->Units = "K";
  Var("q")->Units = "kg";
  const TDebugPage page = UnitChecksPage(0);
  const TDebugItem* title = ItemWithText(page, "Subprogram " + sub->Model.Name);
  ASSERT_NE(title, nullptr) << DebugPageText(page);
  EXPECT_EQ(title->Style, dsBold);
  EXPECT_EQ(title->Line, 1);
  EXPECT_NE(std::find(page.RuleLines.begin(), page.RuleLines.end(), 1), page.RuleLines.end());
  const TDebugTarget* inSub = DebugTargetAt(page, 2, 2);
  ASSERT_NE(inSub, nullptr) << DebugPageText(page);
  EXPECT_EQ(inSub->Problem, sub);
  // The message line below the equation opens the same pop-up.
  const TDebugTarget* message = DebugTargetAt(page, 2, 3);
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->Equation, inSub->Equation);
  EXPECT_EQ(DebugPopupFor(2, message).Menu, TDebugPopup::UnitCheck);
  const TDebugItem* main = ItemWithText(page, "Main Program");
  ASSERT_NE(main, nullptr) << DebugPageText(page);
  EXPECT_GT(main->Line, 3);
  EXPECT_NE(DebugPageText(page).find("q=p+w"), std::string::npos) << DebugPageText(page);
}

// A Function's unit problem comes first under the title "Function f", and
// leads to the Function's statement; the main program's problem follows.
TEST_F(DebugPages, UnitsPageListsFunctionProblemsFirst) {
  const TBatchResult r = kovtest::SolveFresh(
      "Function f(a, b)\n  f = a + b\nEnd\nz = f(x, w)\nc = x + y\nx = 2\ny = 3\nw = 4\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  const int f = FindRoutine("F");
  TRoutineRec* rec = Routine(f);
  ASSERT_NE(rec, nullptr);
  for (TLocalVarRec& l : rec->Locals) l.Units = l.Key == "B" ? "s" : "m";
  Var("x")->Units = "m";
  Var("y")->Units = "kg";
  Var("c")->Units = "m";
  Var("w")->Units = "s";  // the call passes its parameters' units
  Var("z")->Units = "m";
  const TDebugPage page = UnitChecksPage(0);
  EXPECT_TRUE(page.AnyReported);
  const TDebugItem* title = ItemWithText(page, "Function f");
  ASSERT_NE(title, nullptr) << DebugPageText(page);
  EXPECT_EQ(title->Line, 1);
  EXPECT_EQ(title->Style, dsBold);
  EXPECT_EQ(LineText(page, 2), "f=a+b") << DebugPageText(page);
  EXPECT_EQ(LineText(page, 3), "The dimensions of a [m] and b [s] are inconsistent.");
  const TDebugTarget* inF = DebugTargetAt(page, 2, 2);
  ASSERT_NE(inF, nullptr);
  EXPECT_EQ(inF->Routine, f);
  EXPECT_EQ(inF->Equation, rec->FirstStatement);
  const TDebugItem* main = ItemWithText(page, "Main Program");
  ASSERT_NE(main, nullptr) << DebugPageText(page);
  EXPECT_GT(main->Line, 3);
  EXPECT_NE(DebugPageText(page).find("x [m] and y [kg]"), std::string::npos) << DebugPageText(page);
  // With consistent units in the Function only the main program is left.
  for (TLocalVarRec& l : rec->Locals) l.Units = "m";
  Var("w")->Units = "m";
  const TDebugPage again = UnitChecksPage(0);
  EXPECT_EQ(ItemWithText(again, "Function f"), nullptr) << DebugPageText(again);
  EXPECT_EQ(LineText(again, 1), "c=x+y") << DebugPageText(again);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
}

// The Function and Procedure Units dialog offers the locals an equation of
// a Function uses, once each.
TEST_F(DebugPages, RoutineUnitsEntriesNameEachLocalOnce) {
  const TBatchResult r = kovtest::SolveFresh("Function f(x, y)\n  f = x*x + y\nEnd\nz = f(2, 3)\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  TRoutineRec* rec = nullptr;
  for (int k = 1; k <= Workspace.RoutineCount; ++k)
    if (Workspace.RoutineTable[static_cast<size_t>(k)] && Workspace.RoutineTable[static_cast<size_t>(k)]->Key == "F")
      rec = Workspace.RoutineTable[static_cast<size_t>(k)].get();
  ASSERT_NE(rec, nullptr);
  std::vector<std::string> names;
  for (const TRoutineUnitsEntry& x : RoutineUnitsEntriesOf(*rec, rec->FirstStatement)) {
    names.push_back(x.Text);
    ASSERT_GE(x.Number, 1);
    EXPECT_EQ(rec->Locals[static_cast<size_t>(x.Number - 1)].Key, x.Text);
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"F", "X", "Y"}));
}

// The dialog lists its entries in the order of their names, not in the
// order the equation happens to use them.
TEST_F(DebugPages, RoutineUnitsEntriesAreInTheOrderOfTheirNames) {
  struct Case {
    const char* document;
    std::vector<std::string> names;
  } cases[] = {
      // The routine's first equation, b = a*2, uses b before a.
      {"Function f(a)\n  b = a*2\n  f = b\nEnd\nz = f(2)\n", {"A", "B"}},
      {"Function f(zeta, Alpha)\n  f = zeta + Alpha\nEnd\nz = f(2, 1)\n", {"ALPHA", "F", "ZETA"}},
  };
  for (const Case& c : cases) {
    const TBatchResult r = kovtest::SolveFresh(c.document);
    ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    TRoutineRec* rec = nullptr;
    for (int k = 1; k <= Workspace.RoutineCount; ++k)
      if (Workspace.RoutineTable[static_cast<size_t>(k)] && Workspace.RoutineTable[static_cast<size_t>(k)]->Key == "F")
        rec = Workspace.RoutineTable[static_cast<size_t>(k)].get();
    ASSERT_NE(rec, nullptr) << c.document;
    std::vector<std::string> names;
    for (const TRoutineUnitsEntry& x : RoutineUnitsEntriesOf(*rec, rec->FirstStatement)) names.push_back(x.Text);
    EXPECT_EQ(names, c.names) << c.document;
  }
}

TEST_F(DebugPages, TracebackListsTheNewestCallFirst) {
  const TBatchResult r = kovtest::SolveFresh("Function g(x)\n  g = 2*x\nEnd\ny = g(3)\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  int g = 0;
  for (int k = 1; k <= Workspace.RoutineCount; ++k)
    if (Workspace.RoutineTable[static_cast<size_t>(k)] && Workspace.RoutineTable[static_cast<size_t>(k)]->Key == "G")
      g = k;
  ASSERT_GT(g, 0);
  TEquationRec* inG = Workspace.RoutineTable[static_cast<size_t>(g)]->FirstStatement;
  TEquationRec* inMain = Workspace.MainProblem->Model.EquationList;
  ASSERT_TRUE(inG && inMain);
  Solving.TracebackList.clear();
  TTracebackRecord fn;
  fn.Problem = Workspace.MainProblem;
  fn.Routine = g;
  fn.CallNumber = 4;
  fn.Equation = inG;
  TTracebackRecord main;
  main.Problem = Workspace.MainProblem;
  main.CallNumber = 1;
  main.Equation = inMain;
  Solving.TracebackList = {fn, main};
  const TDebugPage page = TracebackPage();
  EXPECT_EQ(LineText(page, 1), "Routine|Call No.|Equation");
  auto shown = [](const TEquationRec* e) { return e->Text[0] == '~' ? e->Text.substr(1) : e->Text; };
  EXPECT_EQ(LineText(page, 2), "g|4|" + shown(inG));
  // The main program's row has no call number.
  EXPECT_EQ(LineText(page, 3), Workspace.MainProblem->Model.Name + "|" + shown(inMain));
  EXPECT_EQ(LineText(page, 5), MessageText(msgTracebackClickHint));
  // The title line and the first row lead to the newest call; a line below
  // the list to the oldest.
  struct Case {
    int line;
    const TEquationRec* want;
  } cases[] = {{1, inG}, {2, inG}, {3, inMain}, {9, inMain}};
  for (const Case& c : cases) {
    const TDebugTarget* t = DebugTargetAt(page, 3, c.line);
    ASSERT_NE(t, nullptr) << c.line;
    EXPECT_EQ(t->Equation, c.want) << c.line;
  }
  // A library routine's call is grey and leads nowhere.
  Solving.TracebackList[0].LibraryFlag = 1;
  const TDebugPage lib = TracebackPage();
  EXPECT_EQ(ItemWithText(lib, "g")->Style, dsGrey);
  EXPECT_EQ(DebugTargetAt(lib, 3, 2), nullptr);
  // A private equation is not shown.
  Solving.TracebackList[1].PrivateFlag = 1;
  EXPECT_NE(ItemWithText(TracebackPage(), "Private Equation"), nullptr);
}

TEST_F(DebugPages, RestoreConditionsWritesTheOperatorsOut) {
  const char mark = '\xC7';
  struct Case {
    std::string in, out;
    const char* why;
  } cases[] = {
      {std::string(1, mark) + "(1#a,b)=1", "(a>=b)", ">= at the first separator, text cut at the last '='"},
      {std::string(1, mark) + "(7#p,q)=1", "(p and q)", "code 7 is a word"},
      {std::string(1, mark) + "(5#f(x,y),z)=1", "(f(x,y)<>z)", "a separator inside a call is skipped"},
      {std::string(1, mark) + "(9#a,b)=1", "(a b)", "an unknown code is a blank"},
      {"((a+b))", "(a+b)", "doubled outer parentheses go"},
      {"x=a+b", "x=a+b", "nothing coded: unchanged"},
  };
  for (const Case& c : cases) EXPECT_EQ(RestoreConditions(c.in), c.out) << c.why;
}

TEST_F(DebugPages, ResidualsPopupItems) {
  TEquationRec checked, unchecked, disabled;
  checked.UnitsWord2 = 0;
  unchecked.UnitsWord2 = 468;
  disabled.CheckUnits = 0;
  disabled.UnitsWord2 = 0;
  struct Case {
    bool inside;
    const TEquationRec* e;
    bool selection;
    bool show, jump, check, disable, copy;
    const char* caption;
    const char* why;
  } cases[] = {
      {false, nullptr, true, false, false, false, false, false, "Disable Unit Checking", "below the list: no menu"},
      {true, nullptr, false, true, false, false, false, false, "Disable Unit Checking", "the column header line"},
      {true, nullptr, true, true, false, false, false, true, "Disable Unit Checking", "a selection can be copied"},
      {true, &checked, false, true, true, false, true, false, "Disable Unit Checking", "units OK: nothing to check"},
      {true, &unchecked, false, true, true, true, true, false, "Disable Unit Checking", "a unit problem"},
      {true, &disabled, false, true, true, false, true, false, "Enable Unit Checking", "checking switched off"},
  };
  for (const Case& c : cases) {
    const TResidualsPopupItems items = ResidualsPopupFor(c.inside, c.e, c.selection);
    EXPECT_EQ(items.Show, c.show) << c.why;
    EXPECT_EQ(items.Jump, c.jump) << c.why;
    EXPECT_EQ(items.CheckUnits, c.check) << c.why;
    EXPECT_EQ(items.DisableChecking, c.disable) << c.why;
    EXPECT_EQ(items.Copy, c.copy) << c.why;
    EXPECT_EQ(items.DisableCaption, c.caption) << c.why;
  }
}

TEST_F(DebugPages, UnitsFieldIsRewrittenInPlace) {
  const std::string line = " 1\t1.000E-09\t 2.000E-09\t OK \t7\tx=\x01y\x02+1";
  struct Case {
    std::string in, field, out;
  } cases[] = {
      {line, " ? ", " 1\t1.000E-09\t 2.000E-09\t ? \t7\tx=\x01y\x02+1"},
      {line, " X ", " 1\t1.000E-09\t 2.000E-09\t X \t7\tx=\x01y\x02+1"},
      // Without a Units column there are only three fields before the calls.
      {"Block\tRel. Res. \tAbs. Res.", " ? ", "Block\tRel. Res. \tAbs. Res."},
  };
  for (const Case& c : cases) EXPECT_EQ(ReplaceUnitsField(c.in, c.field), c.out);
  TEquationRec e;
  e.UnitsWord2 = 0;
  EXPECT_EQ(UnitsFieldText(&e), " OK ");
  e.UnitsWord2 = 468;
  EXPECT_EQ(UnitsFieldText(&e), " ? ");
  e.CheckUnits = 0;
  EXPECT_EQ(UnitsFieldText(&e), " X ");
}

TEST_F(DebugPages, CheckUnitsOfOneEquation) {
  SolveMixedUnits();
  TEquationRec* e = EquationOnLine(1);
  e->CheckUnits = 0;
  const TEquationUnitsCheck bad = CheckUnitsOfEquation(Workspace.MainProblem, e);
  // The command turns checking on again and keeps the result.
  EXPECT_EQ(e->CheckUnits, 1);
  EXPECT_TRUE(bad.Problem);
  EXPECT_GT(e->UnitsWord2, 0);
  const std::string tail = "  Show Variable Information?";
  ASSERT_GT(bad.Text.size(), tail.size());
  EXPECT_EQ(bad.Text.substr(bad.Text.size() - tail.size()), tail);
  Var("b")->Units = "m";
  const TEquationUnitsCheck good = CheckUnitsOfEquation(Workspace.MainProblem, e);
  EXPECT_FALSE(good.Problem);
  EXPECT_EQ(good.Text, MessageText(msgNoUnitProblems));
  EXPECT_EQ(e->UnitsWord2, 0);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
}

TEST_F(DebugPages, UnitCheckingSwitchKeepsTheDocumentList) {
  SolveMixedUnits();
  TEquationRec* e = EquationOnLine(1);
  Workspace.DocumentSaved = true;
  std::vector<std::string>& list = Workspace.Document.NoUnitCheckList;
  EXPECT_FALSE(ToggleUnitChecking(e));
  EXPECT_EQ(list, std::vector<std::string>{e->Text});
  EXPECT_FALSE(Workspace.DocumentSaved);
  // Disabled twice over the same text: listed once.
  e->CheckUnits = 1;
  ToggleUnitChecking(e);
  EXPECT_EQ(list.size(), 1u);
  EXPECT_TRUE(ToggleUnitChecking(e));
  EXPECT_TRUE(list.empty());
}

// A Module statement excluded through its copy in the caller ("@1\\1: ...")
// stays excluded when the text is compiled again, as after Solve or after the
// document is read back, also from a list that holds the copy's text.
TEST_F(DebugPages, AModuleStatementStaysExcludedWhenCompiledAgain) {
  const std::string text = "MODULE M1(x : z)\n  z = x + 4 [s]\nEND\nCALL M1(2 : w)\n";
  const auto solve = [&](const std::vector<std::string>& excluded) {
    LoadEquationsText(text);
    Workspace.Document.NoUnitCheckList = excluded;
    const TBatchResult r = SolveLoadedWorkspace(false);
    ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  };
  kov::StartBatchEngine(kov::FindDataFolder(""));
  solve({});
  TEquationRec* copy = nullptr;
  for (TEquationRec* e = Workspace.MainProblem->Model.EquationList; e; e = e->Next)
    if (e->Text.find("z=x+4") != std::string::npos) copy = e;
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->Text.rfind("@", 0), 0u) << copy->Text;
  ASSERT_TRUE(UnitChecksPage(0).AnyReported);
  EXPECT_FALSE(ToggleUnitChecking(copy));
  EXPECT_EQ(Workspace.Document.NoUnitCheckList, std::vector<std::string>{"z=x+4[s]"});
  for (const std::vector<std::string>& list :
       {Workspace.Document.NoUnitCheckList, std::vector<std::string>{copy->Text}}) {
    SCOPED_TRACE(list.front());
    solve(list);
    EXPECT_FALSE(UnitChecksPage(0).AnyReported);
  }
}

// The variables of one equation replace the display list while their units
// are edited, each once, and come back afterwards.
TEST_F(DebugPages, DisplayListSwap) {
  const TBatchResult r = kovtest::SolveFresh("a = 2\nb = a*a + a\nc = b - 1\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  TProblemRec* m = Workspace.MainProblem;
  const std::vector<int16_t> before = m->Model.DisplayList;
  const int count = m->Model.DisplayCount;
  TDisplayListSwap swap;
  swap.Restrict(m, EquationOnLine(2), true);
  EXPECT_FALSE(swap.ModuleVariable);
  ASSERT_EQ(m->Model.DisplayCount, 2);
  std::vector<int> shown{m->Model.DisplayList[1], m->Model.DisplayList[2]};
  std::sort(shown.begin(), shown.end());
  std::vector<int> want{VarNumber("a"), VarNumber("b")};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(shown, want);
  swap.Restore();
  EXPECT_EQ(m->Model.DisplayList, before);
  EXPECT_EQ(m->Model.DisplayCount, count);
}

// A Min/Max run shows its independent variables as extra lines, bold and
// with the objective's evaluations as calls.
TEST_F(DebugPages, MinMaxVariablesGetExtraLines) {
  const TBatchResult r = kovtest::SolveFresh("y = (x - 1)^2\nx = 3\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  Workspace.MinMaxSettings.VarCount = 1;
  Workspace.MinMaxSettings.Vars[1] = static_cast<int16_t>(VarNumber("x"));
  Workspace.MinMaxSettings.CallCount = 17;
  kov::Run.MinMaxRunning = true;
  const TResidualsReport rep = BuildResidualsReport(false);
  kov::Run.MinMaxRunning = false;
  Workspace.MinMaxSettings = TMinMaxSettings{};
  const TResidualsLine* extra = nullptr;
  for (const TResidualsLine& l : rep.Lines)
    if (l.Kind == TResidualsLineKind::Extra) extra = &l;
  ASSERT_NE(extra, nullptr);
  EXPECT_EQ(extra->Text.substr(0, 2), "M\t");
  EXPECT_NE(extra->Text.find("\t17\t\x01x\x02="), std::string::npos) << extra->Text;
}

}  // namespace
