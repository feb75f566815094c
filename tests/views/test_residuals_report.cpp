// The Residuals window's report and the Debug window's equation-count
// diagnosis, on problems solved (or refused) by the engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "app/Distributable.h"
#include "app/Workspace.h"
#include "compiler/LibraryFiles.h"
#include "core/CoreHooks.h"
#include "core/EquationEditor.h"
#include "core/Problems.h"
#include "core/Numbers.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "e2e/E2eSupport.h"
#include "macro/MacroTestSupport.h"
#include "solver/Blocking.h"
#include "solver/SolveState.h"
#include "solver/Traceback.h"
#include "views/DebugDiagnosis.h"
#include "views/ResidualsReport.h"

using namespace kov;

namespace {

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> f;
  size_t from = 0;
  while (true) {
    const size_t tab = line.find('\t', from);
    f.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
    if (tab == std::string::npos) return f;
    from = tab + 1;
  }
}

const TResidualsLine* EquationLine(const TResidualsReport& r, const std::string& plainText) {
  for (const TResidualsLine& l : r.Lines)
    if (l.Kind == TResidualsLineKind::Equation && StripResidualsMarks(Fields(l.Text).back()) == plainText) return &l;
  return nullptr;
}

TVariableRec* Var(const std::string& name) {
  TProblemRec* m = Workspace.MainProblem;
  for (int i = 1; m && i <= m->Model.VariableCount; ++i)
    if (m->Var(i) && m->Var(i)->Name == name) return m->Var(i);
  return nullptr;
}

class Residuals : public ::testing::Test {
 protected:
  void TearDown() override { kov::Run.Reset(); }
};

TEST_F(Residuals, ResidualColumnTexts) {
  EXPECT_EQ(ResidualText(BlankValue), "    ******    ");
  EXPECT_EQ(ResidualText(0), " 0.000E+00");
  // 1.2346E-5 rounds to three decimals: 1.235E-05; the sign is not shown.
  EXPECT_EQ(ResidualText(-1.2346E-5L), "1.235E-05");
  EXPECT_EQ(ResidualText(250), "2.500E+02");
}

// Every residual of the column, a zero one too, is written with the decimal
// separator the user reads numbers in: "0.000E+00" above "2,335E-08" read as
// two different notations.
TEST_F(Residuals, ResidualColumnTextsFollowTheDecimalSeparator) {
  struct Case {
    char separator;
    Extended residual;
    const char* text;
  } cases[] = {
      {'.', 0, " 0.000E+00"},         {',', 0, " 0,000E+00"},
      {',', 1E-1000L, " 0,000E+00"},  {',', -2.3346E-8L, "2,335E-08"},
      {',', 250, "2,500E+02"},        {',', BlankValue, "    ******    "},
  };
  for (const Case& c : cases) {
    Settings.DecimalSeparator = c.separator;
    EXPECT_EQ(ResidualText(c.residual), c.text) << c.separator << " " << static_cast<double>(c.residual);
  }
  Settings.DecimalSeparator = '.';
}

TEST_F(Residuals, SolvedProblemListsBlocksInOrderWithMarks) {
  const TBatchResult r = kovtest::SolveFresh("w = z*x\nx + y = 10\nx - y = 2\nz = 3\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  const TResidualsReport rep = BuildResidualsReport(false);
  ASSERT_GE(rep.Lines.size(), 6u);
  // z = 3 is a known value; x and y form one block, w = z*x the next: three
  // blocks counting the unblocked statement.
  EXPECT_EQ(rep.Lines[0].Kind, TResidualsLineKind::Header);
  EXPECT_EQ(rep.Lines[0].Text.substr(0, 43), "There are a total of 4 equations in 3 block");
  EXPECT_EQ(rep.Lines[1].Text, "Block\tRel. Res. \tAbs. Res.\tCalls\tEquations");
  std::vector<std::string> order;
  for (const TResidualsLine& l : rep.Lines)
    if (l.Kind == TResidualsLineKind::Equation) order.push_back(StripResidualsMarks(Fields(l.Text).back()));
  // The equations as the compiler stored them (without blanks).
  EXPECT_EQ(order, (std::vector<std::string>{"z=3", "x+y=10", "x-y=2", "w=z*x"}));
  // Block numbers: 0 for the known value, then 1, 1, 2; none off tolerance.
  const TResidualsLine* z = EquationLine(rep, "z=3");
  const TResidualsLine* a = EquationLine(rep, "x+y=10");
  const TResidualsLine* w = EquationLine(rep, "w=z*x");
  ASSERT_TRUE(z && a && w);
  EXPECT_EQ(Fields(z->Text)[0], " 0");
  EXPECT_EQ(Fields(a->Text)[0], " 1");
  EXPECT_EQ(Fields(w->Text)[0], " 2");
  EXPECT_FALSE(rep.AnyBoldBlock);
  // Bold only in the first block (in display order) that uses a variable.
  EXPECT_EQ(Fields(z->Text).back(), "\x01z\x02=3");
  EXPECT_EQ(Fields(a->Text).back(), "\x01x\x02+\x01y\x02=10");
  EXPECT_EQ(Fields(w->Text).back(), "\x01w\x02=z*x");
  // The notes close the main program's section.
  bool note471 = false, note475 = false;
  for (const TResidualsLine& l : rep.Lines) {
    note471 = note471 || l.Text == "Variables shown in bold font are determined by the equation(s) in each block.";
    note475 = note475 || l.Text.find("bold block number") != std::string::npos;
  }
  EXPECT_TRUE(note471);
  EXPECT_FALSE(note475);
}

TEST_F(Residuals, ImportedValueGetsAnExtraLine) {
  const TBatchResult r = kovtest::SolveFresh("a = 2\nb = a + 1\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  TVariableRec* a = Var("a");
  a->FirstUse = -5;  // as $IMPORT leaves it
  a->Format = MakeFormat(fkFixed, 1);
  const TResidualsReport rep = BuildResidualsReport(false);
  ASSERT_GE(rep.Lines.size(), 3u);
  EXPECT_EQ(rep.Lines[2].Kind, TResidualsLineKind::Extra);
  EXPECT_EQ(rep.Lines[2].Text, "Import\t0.000E+00\t 0.000E+00\t\x01" "a\x02=2.0");
}

// Values a macro assigned: one "Macro" line each, in the order the macro
// first set them, called once, ahead of the imported values.
TEST_F(Residuals, MacroSetValuesGetMacroLines) {
  kovtest::TTempFolder folder("residuals_macro");
  std::ofstream(folder.Dir() + "doc.txt") << "y = 2*x\nw = y + v\n";
  const kovtest::TMacroOutcome r =
      kovtest::RunMacroText({"OPEN doc.txt", "v = 1.5", "x = 4", "x = 4", "SOLVE"}, folder);
  ASSERT_EQ(r.Error, 0) << r.ErrorText;
  const TResidualsReport rep = BuildResidualsReport(false);
  std::vector<std::string> extra;
  for (const TResidualsLine& l : rep.Lines)
    if (l.Kind == TResidualsLineKind::Extra) extra.push_back(l.Text);
  const std::vector<std::string> want = {"Macro\t0.000E+00\t 0.000E+00\t1\t\x01v\x02=1.5",
                                         "Macro\t0.000E+00\t 0.000E+00\t1\t\x01x\x02=4"};
  EXPECT_EQ(extra, want);
  // With the Units column the lines carry " OK" like the other extra lines.
  const TResidualsReport units = BuildResidualsReport(true);
  ASSERT_GE(units.Lines.size(), 3u);
  EXPECT_EQ(units.Lines[2].Text, "Macro\t0.000E+00\t 0.000E+00\t OK\t1\t\x01v\x02=1.5");
}

// The compiler marks an equation that calls a Function with "~"; in a
// Module statement's copy the mark follows the copy's "@n\\c: ". It is
// never shown: not in the Residuals window, not in the traceback.
TEST_F(Residuals, CacheMarkOfAModuleStatementCopyIsNotShown) {
  const struct {
    const char* stored;
    const char* shown;
  } marks[] = {
      {"~b=g(a)", "b=g(a)"},
      {"@1\\2: ~b=g(a)", "@1\\2: b=g(a)"},
      {"~@1\\2: ~b=g(a)", "@1\\2: b=g(a)"},
      {"@1\\2: b=g(a)", "@1\\2: b=g(a)"},
      {"~", "~"},
  };
  for (const auto& m : marks) EXPECT_EQ(WithoutVolatileMark(m.stored), m.shown) << m.stored;

  const TBatchResult r =
      kovtest::SolveFresh("FUNCTION g(x)\n  g = 2*x\nEND\nMODULE M(a : b)\n  b = g(a)\nEND\nCALL M(4 : y)\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  TEquationRec* copy = nullptr;
  for (TEquationRec* e = Workspace.MainProblem->Model.EquationList; e; e = e->Next)
    if (e->Text.find("b=g(a)") != std::string::npos) copy = e;
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy->Text.find(": ~"), std::string::npos) << copy->Text;  // the case shown here
  const TResidualsReport rep = BuildResidualsReport(false);
  EXPECT_NE(EquationLine(rep, "M\\1: b=g(a)"), nullptr);
  TTracebackRecord record;
  record.Problem = Workspace.MainProblem;
  record.Equation = copy;
  Solving.TracebackList = {record};
  const std::string page = DebugPageText(TracebackPage());
  Solving.TracebackList.clear();
  EXPECT_NE(page.find("M\\1: b=g(a)"), std::string::npos) << page;
}

TEST_F(Residuals, StatusTextListsEachVariableOnce) {
  const TBatchResult r = kovtest::SolveFresh("a = 2\nb = a*a + a\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  Var("a")->Units = "m";
  Var("a")->Format = MakeFormat(fkFixed, 1);
  Var("b")->Format = MakeFormat(fkFixed, 1);
  TProblemRec* m = Workspace.MainProblem;
  TEquationRec* e = m->Model.EquationList->Next;  // b = a*a + a: 2*2 + 2 = 6
  EXPECT_EQ(EquationVariablesText(m, e, true), " b=6.0   a=2.0 [m]   ");
  EXPECT_EQ(EquationVariablesText(m, e, false), " b=6.0   a=2.0   ");
  EXPECT_EQ(EquationVariablesText(m, nullptr, true), "");
  EXPECT_EQ(EquationVariableNumbers(m, e).size(), 2u);
  // Jumping selects the equation's whole range in the Equations window.
  SelectEquationInEditor(e);
  EXPECT_EQ(HeadlessEditor().SelectedText(), "b = a*a + a");
}

// The equations of a library's Module stand in no window (their positions
// are the library's, not the document's): the Residuals and Debug windows
// offer no jump to them, and a jump selects nothing.
TEST_F(Residuals, ALibraryModulesEquationsOfferNoJump) {
  const kovtest::TTempFolder dir("residuals_library");
  const std::string lib = dir.Dir() + "twice.lib";
  std::ofstream(lib) << "MODULE twice(a : b)\n  b = 2*a\nEND\n";
  kovtest::SolveFresh("x = 1");
  ASSERT_TRUE(LoadLibraryFile(lib, true));
  const TBatchResult r = kovtest::SolveFresh("c = 3\nCALL twice(c : d)\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  TEquationRec* own = Workspace.MainProblem->Model.EquationList;
  TEquationRec* library = nullptr;
  for (TProblemRec* p : Workspace.ProblemList)
    if (p && p->Model.Library && p->Model.EquationList) library = p->Model.EquationList;
  ASSERT_NE(own, nullptr);
  ASSERT_NE(library, nullptr);
  EXPECT_TRUE(ResidualsPopupFor(true, own, false).Jump);
  EXPECT_FALSE(ResidualsPopupFor(true, library, false).Jump);
  HeadlessEditor().SetSelection(0, 0);
  SelectEquationInEditor(library);
  EXPECT_EQ(HeadlessEditor().SelLength(), 0) << HeadlessEditor().SelectedText();
  TDebugTarget t;
  for (const int mode : {1, 2}) {
    t.Equation = own;
    EXPECT_TRUE(DebugPopupFor(mode, &t).Jump) << mode;
    t.Equation = library;
    EXPECT_FALSE(DebugPopupFor(mode, &t).Jump) << mode;
  }
}

TEST_F(Residuals, UnitsColumnAddsAField) {
  const TBatchResult r = kovtest::SolveFresh("a = 2\nb = a*3\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  const TResidualsReport rep = BuildResidualsReport(true);
  EXPECT_EQ(rep.Lines[1].Text, "Block\tRel. Res. \tAbs. Res.\tUnits\tCalls\tEquations");
  for (const TResidualsLine& l : rep.Lines)
    if (l.Kind == TResidualsLineKind::Equation) {
      const std::string u = Fields(l.Text)[3];
      EXPECT_TRUE(u == " OK " || u == " ? " || u == " X ") << u;
    }
}

TEST_F(Residuals, FailingSolveMarksTheBlockNotSolved) {
  // No real x squares to -4: the block ends off tolerance.
  const TBatchResult r = kovtest::SolveFresh("y = 2\nx^2 + y = -2\n");
  ASSERT_NE(r.ExitCode, 0);
  const TResidualsReport rep = BuildResidualsReport(false);
  const TResidualsLine* bad = EquationLine(rep, "x^2+y=-2");
  ASSERT_NE(bad, nullptr);
  EXPECT_EQ(Fields(bad->Text)[0].front(), ResBoldOn);
  EXPECT_TRUE(rep.AnyBoldBlock);
  bool note475 = false;
  for (const TResidualsLine& l : rep.Lines)
    note475 = note475 || l.Text == "A bold block number indicates that the equation was not solved to tolerance.";
  EXPECT_TRUE(note475);
}

TEST_F(Residuals, SectionHeaders) {
  // Hand-made problems: the header counts equations and blocks.
  auto make = [](int equations, int blocks, int firstBlock) {
    auto p = std::make_unique<TProblemRec>();
    p->Work.BlockCount = static_cast<int16_t>(blocks);
    return p;
  };
  std::vector<std::unique_ptr<TEquationRec>> store;
  auto chain = [&](TProblemRec* p, std::vector<int> blockNumbers) {
    TEquationRec* prev = nullptr;
    for (int b : blockNumbers) {
      store.push_back(std::make_unique<TEquationRec>());
      store.back()->BlockNumber = b;
      if (prev) prev->Next = store.back().get();
      else p->Model.EquationList = store.back().get();
      prev = store.back().get();
    }
  };
  TProblemRec* savedMain = Workspace.MainProblem;
  auto main = make(0, 5, 1);
  chain(main.get(), {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 5, 5});
  auto pump = make(0, 1, 1);
  pump->Model.Name = "Pump";
  pump->Model.ProblemNumber = 1;
  chain(pump.get(), {1});
  auto single = make(0, 0, 0);
  chain(single.get(), {0});
  Workspace.MainProblem = main.get();
  EXPECT_EQ(ResidualsSectionHeader(main.get(), 3), "There are a total of 12 equations in 5 blocks in the Main program.");
  EXPECT_EQ(ResidualsSectionHeader(pump.get(), 3), "There is a total of 1 equation in 1 blocks in Module Pump.");
  Workspace.MainProblem = single.get();
  EXPECT_EQ(ResidualsSectionHeader(single.get(), 1), "There is a total of 1 equation in 1 block .");
  EXPECT_EQ(ResidualsSectionHeader(single.get(), 2), "There is a total of 1 equation in 1 block  in the Main program.");
  Workspace.MainProblem = savedMain;
}

// Ctrl held while the text is read leaves the one-unknown equations to the
// solve's first pass, which blocks them and then solves each alone: the
// header counts the blocks its rows show, as when they were solved at once.
TEST_F(Residuals, HeaderCountsTheBlocksTheRowsShowWithCtrlHeld) {
  const TModifierKeyState before = CoreHooks().ModifierKeyState;
  for (const bool ctrl : {false, true}) {
    SCOPED_TRACE(ctrl ? "Ctrl held" : "no key held");
    kov::StartBatchEngine(kov::FindDataFolder(""));
    const TModifierKeyState held = [](int which) { return which == 1; };
    const TModifierKeyState none = [](int) { return false; };
    CoreHooks().ModifierKeyState = ctrl ? held : none;
    kov::SolveEquationsText("x = 1\ny = x + 1\n", false);
    CoreHooks().ModifierKeyState = before;
    TProblemRec* m = Workspace.MainProblem;
    ASSERT_TRUE(m);
    for (const TEquationRec* e = m->Model.EquationList; e; e = e->Next) EXPECT_LT(e->BlockNumber, 1);
    EXPECT_EQ(ResidualsSectionHeader(m, 1), "There are a total of 2 equations in 1 block .");
  }
}

// ---- Debug window: the equation-count diagnosis ------------------------------

TDebugPage Diagnose(const std::string& text) {
  kovtest::SolveFresh(text);
  kov::Run.ErrorCode = 0;
  MakeMainProblemCurrent();
  try {
    BlockEquations(nullptr);
  } catch (...) {
  }
  kov::Run.ErrorCode = 0;
  return DiagnoseEquationCount(Workspace.MainProblem);
}

std::vector<std::string> VarNames(const std::vector<int>& numbers) {
  std::vector<std::string> names;
  for (int n : numbers) names.push_back(Workspace.MainProblem->Var(n)->Name);
  return names;
}

TEST_F(Residuals, TooFewEquationsNamesTheVariables) {
  const TDebugPage page = Diagnose("x + y = 3\nz = 2*x\n");
  EXPECT_EQ(page.DegreesOfFreedom, 1);
  // Text starts at column 1.
  const std::string text = DebugPageText(page);
  EXPECT_EQ(text.substr(0, text.find('\n')),
            " Your problem definition is missing one equation that likely involves one or more of the following variables.");
  // y and z occur once each; x twice.
  EXPECT_EQ(VarNames(page.SingleOccurrences), (std::vector<std::string>{"y", "z"}));
  EXPECT_NE(text.find("The following variables only appear once and may be mistyped."), std::string::npos);
  // The variables of the equations the solver could not place are listed.
  ASSERT_FALSE(page.InvolvedVariables.empty());
  for (const std::string& n : VarNames(page.InvolvedVariables))
    EXPECT_TRUE(n == "x" || n == "y" || n == "z") << n;
  EXPECT_GE(page.ResidualsLinkItem, 0);
  EXPECT_EQ(page.Items[static_cast<size_t>(page.ResidualsLinkItem)].Text, "Residuals");
}

TEST_F(Residuals, TooManyEquationsListsTheRepeatedOne) {
  const TDebugPage page = Diagnose("x = 2\ny = x + 1\ny = x + 1\n");
  EXPECT_EQ(page.DegreesOfFreedom, -1);
  const std::string text = DebugPageText(page);
  EXPECT_EQ(text.substr(0, text.find('\n')),
            " Your problem definition contains 1 too many equations.  The redundant equation(s) may appear in the list");
  ASSERT_FALSE(page.Suspects.empty());
  // The second copy is a suspect, and a click on its line selects it.
  TEquationRec* second = Workspace.MainProblem->Model.EquationList->Next->Next;
  ASSERT_NE(second, nullptr);
  EXPECT_NE(std::find(page.Suspects.begin(), page.Suspects.end(), second), page.Suspects.end());
  bool target = false;
  for (const TDebugTarget& t : page.Targets) target = target || t.Equation == second;
  EXPECT_TRUE(target);
}

TEST_F(Residuals, MistypedNameIsASingleOccurrence) {
  const TDebugPage page = Diagnose("Temp = 300\nQ = 2*Tmp\n");
  EXPECT_EQ(page.DegreesOfFreedom, 1);
  const std::vector<std::string> once = VarNames(page.SingleOccurrences);
  EXPECT_NE(std::find(once.begin(), once.end(), "Tmp"), once.end());
}

TEST_F(Residuals, ConstrainedVariablesAndEquations) {
  const TBatchResult r = kovtest::SolveFresh("a = 0\nb = a + 6\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  // b sits exactly at its upper limit; a lies 1E-98 inside both of its own.
  Var("b")->Upper = 6;
  Var("b")->Format = MakeFormat(fkFixed, 1);
  Var("a")->Lower = -1E-98L;
  Var("a")->Upper = 1E-98L;
  TEquationRec* second = Workspace.MainProblem->Model.EquationList->Next;
  second->RelativeResidual = 0.5;  // held off its solution
  const TDebugPage page = ConstrainedPage();
  const std::string text = DebugPageText(page);
  EXPECT_NE(text.find("CONSTRAINED VARIABLES"), std::string::npos) << text;
  EXPECT_NE(text.find("\n b                   6.0            -infinity      6.0"), std::string::npos) << text;
  EXPECT_EQ(text.find("\n a "), std::string::npos) << text;
  EXPECT_NE(text.find("CONSTRAINED EQUATIONS\n " + second->Text + "\n"), std::string::npos) << text;
  bool equationTarget = false;
  for (const TDebugTarget& t : page.Targets) equationTarget = equationTarget || t.Equation == second;
  EXPECT_TRUE(equationTarget);
}

}  // namespace

// Printed fields sit at fixed character columns: block 0, relative residual
// 7, absolute residual 20, then units 33, calls 39, equation 48 (without the
// Units field calls move to 33 and the equation to 39); extra fields stay at
// 48. The marks travel with the text.
TEST_F(Residuals, PrintFieldsAtTheirColumns) {
  struct Case {
    std::string line;
    std::vector<TResidualsPrintField> fields;
  };
  const std::vector<Case> cases = {
      {"There are a total of 1 equation in 1 block .", {{0, "There are a total of 1 equation in 1 block ."}}},
      {"Block\tRel. Res. \tAbs. Res.\tCalls\tEquations",
       {{0, "Block"}, {7, "Rel. Res. "}, {20, "Abs. Res."}, {33, "Calls"}, {39, "Equations"}}},
      {" 1\t1.000E-03\t-2.000E-01\t OK \t12\t\x01x\x02=3",
       {{0, " 1"}, {7, "1.000E-03"}, {20, "-2.000E-01"}, {33, " OK "}, {39, "12"}, {48, "\x01x\x02=3"}}},
      {"a\tb\tc\td\te\tf\tg", {{0, "a"}, {7, "b"}, {20, "c"}, {33, "d"}, {39, "e"}, {48, "f"}, {48, "g"}}},
      {"", {{0, ""}}},
      {"\t", {{0, ""}, {7, ""}}},
  };
  for (const Case& c : cases) EXPECT_EQ(ResidualsPrintFields(c.line), c.fields) << c.line;
}

// A packaged program whose options hide its equations: the Equations field
// of every line is a blank and a printed line keeps only its first field;
// with its equations shown, nothing is hidden.
TEST_F(Residuals, PackagedProgramThatHidesItsEquationsShowsNone) {
  const TBatchResult r = kovtest::SolveFresh("x + y = 10\nx - y = 2\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  const std::string line = " 1\t0.000E+00\t 0.000E+00\t2\t\x01x\x02+\x01y\x02=10";
  for (const bool shown : {false, true}) {
    kov::Run.DistributableMode = true;
    Distributable().ProgramNo = 1;
    Distributable().Info.Slot(1).SetFlag(dfEquationsVisible, shown);
    const TResidualsReport rep = BuildResidualsReport(false);
    const std::vector<TResidualsPrintField> printed = ResidualsPrintFields(line);
    kov::Run.DistributableMode = false;
    std::vector<std::string> texts;
    for (const TResidualsLine& l : rep.Lines)
      if (l.Kind == TResidualsLineKind::Equation) texts.push_back(StripResidualsMarks(Fields(l.Text).back()));
    EXPECT_EQ(texts, shown ? (std::vector<std::string>{"x+y=10", "x-y=2"}) : (std::vector<std::string>{" ", " "}));
    ASSERT_EQ(printed.size(), 5u);
    EXPECT_EQ(printed[0].Text, " 1");
    for (size_t k = 1; k < printed.size(); ++k)
      EXPECT_EQ(printed[k].Text.empty(), !shown) << "field " << k << " shown " << shown;
  }
}

// The closing notes, and the blank line after them, are not printed; every
// other line is, the blank line that ends each section included.
TEST_F(Residuals, PrintLeavesOutTheClosingNotes) {
  const TBatchResult r = kovtest::SolveFresh("x + y = 10\nx - y = 2\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  const TResidualsReport rep = BuildResidualsReport(false);
  std::vector<TResidualsLineKind> printed;
  for (size_t i : ResidualsPrintLines(rep)) printed.push_back(rep.Lines[i].Kind);
  using K = TResidualsLineKind;
  EXPECT_EQ(printed, (std::vector<K>{K::Header, K::Columns, K::Equation, K::Equation, K::Blank}));
  // The screen has them: note 471 and the blank line after it.
  EXPECT_EQ(rep.Lines.size(), printed.size() + 2);
}

// ---- Subscripts of equation texts ------------------------------------------

// Each subscript part shows as its value, so the name is the variable's own
// and can be marked; ranges, values after "=" and parts without a value stay
// as written, and the run's error state and variables are left alone.
TEST_F(Residuals, SubscriptPartsShowTheirValues) {
  const TBatchResult r = kovtest::SolveFresh("q = 1\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  MakeMainProblemCurrent();
  const int variables = Workspace.MainProblem->Model.VariableCount;
  struct Case {
    std::string text, shown;
  };
  const std::vector<Case> cases = {
      {"X[3+1]=2", "X[4]=2"},                        // 3+1 = 4
      {"A[2*3-1,4/2]=1", "A[5,2]=1"},                // 6-1 = 5; 4/2 = 2
      {"X[1+1]+X[6/2]=Y[0+1]", "X[2]+X[3]=Y[1]"},    // every group, left to right
      {"Z=X[q+1]", "Z=X[2]"},                        // q is the constant 1
      {"X[7]=1", "X[7]=1"},
      {"X[1..3]=[1,2,3]", "X[1..3]=[1,2,3]"},        // a range; then values, no subscript
      {"Z=X[zz+1]+X[2+2]", "Z=X[zz+1]+X[4]"},        // zz has no value: that group stays
      {"Z=X[1+1", "Z=X[1+1"},                        // never closed
      {"(r)  X[2-1]=3", "(r)  X[1]=3"},
  };
  for (const Case& c : cases) {
    kov::Run.ErrorCode = 0;
    EXPECT_EQ(EvaluateSubscripts(c.text), c.shown) << c.text;
    EXPECT_EQ(kov::Run.ErrorCode, 0) << c.text;
  }
  EXPECT_EQ(Workspace.MainProblem->Model.VariableCount, variables);
}

// The equations a DUPLICATE makes show their elements by number, bold where
// their block determines them.
TEST_F(Residuals, DuplicatedEquationsShowElementNumbers) {
  const TBatchResult r = kovtest::SolveFresh("DUPLICATE i=1,3\n  X[i+1] = 2*i\nEND\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  const TResidualsReport rep = BuildResidualsReport(false);
  std::vector<std::string> texts;
  for (const TResidualsLine& l : rep.Lines)
    if (l.Kind == TResidualsLineKind::Equation) texts.push_back(Fields(l.Text).back());
  // i = 1, 2, 3 give the elements 2, 3 and 4.
  ASSERT_EQ(texts.size(), 3u);
  for (int i = 1; i <= 3; ++i) {
    const std::string name = "X[" + std::to_string(i + 1) + "]";
    const std::string& t = texts[static_cast<size_t>(i - 1)];
    EXPECT_NE(t.find(std::string(1, ResBoldOn) + name + ResBoldOff), std::string::npos) << t;
  }
}

// ---- Debug window: more of the equation-count diagnosis ---------------------

// A Module's inputs and outputs occur once in its header: one that no
// equation uses counts as occurring once, at the header's line (where a click
// on it goes); one an equation uses occurs twice. (The compiler leaves an
// argument that no equation uses out of the Module's display list; here it
// is put in, as the list is what the page walks.)
TEST_F(Residuals, ModuleArgumentUnusedByEquationsIsListedAtTheHeader) {
  struct Case {
    std::string text;
    int headerLine;
  };
  const std::vector<Case> cases = {
      {"MODULE m(a, u : b)\n  b = 2*a\nEND\nCALL m(1, 2 : c)\n", 1},
      {"\n\nMODULE m(a, u : b)\n  b = 2*a\nEND\nCALL m(1, 2 : c)\n", 3},
  };
  for (const Case& c : cases) {
    kovtest::SolveFresh(c.text);
    kov::Run.ErrorCode = 0;
    TProblemRec* module = nullptr;
    for (TProblemRec* p : Workspace.ProblemList)
      if (p && p != Workspace.MainProblem) module = p;
    ASSERT_NE(module, nullptr) << c.text;
    int u = 0;
    for (int i = 1; i <= module->Model.VariableCount; ++i)
      if (module->Var(i)->Name == "u") u = i;
    ASSERT_GT(u, 0) << c.text;
    auto& list = module->Model.DisplayList;
    bool listed = false;
    for (int i = 1; i <= module->Model.DisplayCount; ++i) listed = listed || list[static_cast<size_t>(i)] == u;
    if (!listed) {
      const size_t at = static_cast<size_t>(++module->Model.DisplayCount);
      if (list.size() <= at) list.resize(at + 1);
      list[at] = static_cast<int16_t>(u);
    }
    const TDebugPage page = DiagnoseEquationCount(module);
    EXPECT_EQ(page.SingleOccurrences, (std::vector<int>{u})) << c.text;
    int line = 0;
    for (const TDebugTarget& t : page.Targets)
      if (t.Variable == u) line = t.EditorLine;
    EXPECT_EQ(line, c.headerLine) << c.text;
  }
}

// The Debug window counts a Module as the count line does: its outputs that no
// equation uses are still to be found, and its inputs that no equation uses
// were never counted, so they are not taken off.
TEST_F(Residuals, ModuleDegreesOfFreedomCountTheArgumentsNoEquationUses) {
  struct Case {
    const char* text;
    int dof;
  };
  const std::vector<Case> cases = {
      {"MODULE m(a, b, c : d, e)\n  d = a\nEND\nCALL m(1, 2, 3 : x, y)\n", 1},
      {"MODULE m(a, b : d)\n  d = a\nEND\nCALL m(1, 2 : x)\n", 0},
      {"MODULE m(a : d)\n  d = a\n  d = 2*a\nEND\nCALL m(1 : x)\n", -1},
  };
  for (const Case& c : cases) {
    kovtest::SolveFresh(c.text);
    kov::Run.ErrorCode = 0;
    TProblemRec* module = nullptr;
    for (TProblemRec* p : Workspace.ProblemList)
      if (p && p != Workspace.MainProblem) module = p;
    ASSERT_NE(module, nullptr) << c.text;
    EXPECT_EQ(DiagnoseEquationCount(module).DegreesOfFreedom, c.dof) << c.text;
  }
}

// Without any block the solver placed nothing: there is no list of involved
// variables, only the single occurrences and the note that nothing more is
// known.
TEST_F(Residuals, NoBlocksGiveNoInvolvedVariables) {
  Diagnose("x + y = 3\n");
  TProblemRec* m = Workspace.MainProblem;
  m->Work.BlockCount = 0;
  for (TEquationRec* e = m->Model.EquationList; e; e = e->Next) e->BlockNumber = 0;
  const TDebugPage page = DiagnoseEquationCount(m);
  EXPECT_EQ(page.DegreesOfFreedom, 1);
  EXPECT_TRUE(page.InvolvedVariables.empty());
  EXPECT_EQ(VarNames(page.SingleOccurrences), (std::vector<std::string>{"x", "y"}));
  const std::string text = DebugPageText(page);
  EXPECT_NE(text.find("Additional debug information is not available.  Sorry..."), std::string::npos) << text;
  EXPECT_EQ(text.find("after block"), std::string::npos) << text;
}

TEST_F(Residuals, DebugPageFontFromThePreferenceCodes) {
  struct Case {
    int font, size;
    std::string face;
    int points;
  };
  const std::vector<Case> cases = {
      {0, 0, "Arial", 10},          {1, 1, "Arial", 8},         {2, 2, "Times New Roman", 10},
      {3, 3, "Courier New", 12},    {4, 4, "MS Sans Serif", 14}, {5, 5, "Century SchoolBook", 16},
      {6, 6, "Bookman Old Style", 18}, {7, 0, "System", 10},    {8, 7, "Arial", 10},
      {-1, -1, "Arial", 10},
  };
  for (const Case& c : cases) {
    const TDebugPageFont f = DebugPageFont(c.font, c.size);
    EXPECT_EQ(f.Face, c.face) << c.font;
    EXPECT_EQ(f.Points, c.points) << c.size;
  }
}
