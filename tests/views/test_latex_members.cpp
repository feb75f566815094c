// The report's sections of solved problems: the pages of the Solution window
// (Modules per call, Functions and Procedures, key variables, uncertainty),
// the integral table of every run, the pictures of plots and of the diagram
// through their writers, and the choice of members that the report keeps.
// Expected texts are worked out by hand from the equations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <filesystem>
#include <string>
#include <vector>

#include "TestTempFolder.h"
#include "app/CommandState.h"
#include "app/SolveTable.h"
#include "app/Workspace.h"
#include "compiler/VarTable.h"
#include "core/EquationEditor.h"
#include "core/Numbers.h"
#include "core/RichText.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "diagram/DiagramModel.h"
#include "e2e/E2eSupport.h"
#include "plot/PlotModel.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "views/SolutionState.h"
#include "views/ValueText.h"
#include "views/FormatDialogModel.h"
#include "views/LatexReport.h"
#include "views/LatexSections.h"
#include "views/LatexSettings.h"
#include "views/SolutionModel.h"
#include "views/ReportFields.h"

namespace kov {
namespace {

TVariableRec* Var(const std::string& name) {
  TProblemRec* m = Workspace.MainProblem;
  for (int i = 1; m && i <= m->Model.VariableCount; ++i)
    if (m->Var(i) && m->Var(i)->Name == name) return m->Var(i);
  return nullptr;
}

int VarNo(const std::string& name) {
  TProblemRec* m = Workspace.MainProblem;
  for (int i = 1; m && i <= m->Model.VariableCount; ++i)
    if (m->Var(i) && m->Var(i)->Name == name) return i;
  return 0;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

class LatexSolutionPages : public ::testing::Test {
 protected:
  void TearDown() override {
    Settings.Preferences.ShowArraysFlag = 0;
    kov::Run.UncertaintyMode = false;
    Workspace.UncertaintySettings = TUncertaintySettings{};
    Commands.Print.Flags.Reset();
  }
};

TEST_F(LatexSolutionPages, ModulesFunctionsProceduresAndKeyVariables) {
  const TBatchResult r = kovtest::SolveFresh(
      "FUNCTION Twice(x)\n  Twice := 2*x\nEND\n"
      "PROCEDURE Halve(x : h)\n  h := x/2\nEND\n"
      "MODULE Sq(x : y)\n  y = x^2\nEND\n"
      "CALL Sq(2 : a)\nCALL Sq(3 : b)\n"
      "q = Twice(4)\nCALL Halve(8 : w)\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  TFormatDialogState key;
  ASSERT_TRUE(OpenFormatDialog(key, 0, VarNo("q"), "Main"));
  key.KeyVariable = true;
  key.Comment = "q_1 is twice";
  ApplyFormatDialog(key);
  Settings.Preferences.ShowArraysFlag = 1;
  bool tall = false;
  const std::vector<TSolutionTab> tabs = ActivateSolution(tall);
  ASSERT_GE(tabs.size(), 5u);

  TLatexTranslator t{TLatexNames{}};
  WriteSolutionSection(t, 2, tabs, {});
  const std::string& s = t.Output;
  EXPECT_EQ(s.find("\\subsection*{Solution}\n\\subsubsection*{Variables in Main program}\n\\vspace{-0.18 in}\n"), 0u)
      << s;
  // One table per call of the Module, named with the call as written.
  EXPECT_NE(s.find("\\subsubsection*{Variables in Module Sq:1  (CALL Sq(2:a))}\n\\vspace{-0.2in}\n"),
            std::string::npos) << s;
  EXPECT_NE(s.find("\\subsubsection*{Variables in Module Sq:2  (CALL Sq(3:b))}"), std::string::npos) << s;
  // Call 2 squares 3: its y is 9.
  const size_t second = s.find("Sq:2");
  EXPECT_NE(s.find("${y=9 \\rm}$", second), std::string::npos) << s;
  // The display list goes on after a call's variables (the main program's
  // own follow them), so a call's last cell keeps the separator after it.
  EXPECT_NE(s.find("${y=4 \\rm}$ \\\\\n\\end{longtable}"), std::string::npos) << s;
  EXPECT_NE(s.find("${y=9 \\rm}$ \\\\\n\\end{longtable}", second), std::string::npos) << s;
  // A Function lists every local, its own name first; a Procedure leaves its
  // own name out: Halve(8) has x = 8 and h = 4.
  EXPECT_NE(s.find("\\subsubsection*{Variables in Function Twice}"), std::string::npos) << s;
  const size_t halve = s.find("\\subsubsection*{Variables in Procedure Halve}");
  ASSERT_NE(halve, std::string::npos) << s;
  const std::string proc = s.substr(halve, s.find("\\end{longtable}", halve) - halve);
  EXPECT_EQ(proc.find("Halve="), std::string::npos) << proc;
  EXPECT_NE(proc.find("${x=8 \\rm}$"), std::string::npos) << proc;
  EXPECT_NE(proc.find("${h=4 \\rm}$"), std::string::npos) << proc;
  // The key variable with its comment in the second column.
  EXPECT_NE(s.find("\\subsubsection*{Key Variables}"), std::string::npos) << s;
  EXPECT_NE(s.find("${q=8 \\rm}$ & \nq$_{1}$ is twice \\\\\n"), std::string::npos) << s;
  // The main program's table lists no copy of a Module variable.
  const std::string main = s.substr(0, s.find("\\end{longtable}"));
  EXPECT_EQ(main.find("@"), std::string::npos) << main;

  // Only the chosen pages are written.
  std::vector<bool> chosen(tabs.size(), false);
  for (size_t i = 0; i < tabs.size(); ++i) chosen[i] = tabs[i].Number == KeyVariablesTab;
  TLatexTranslator k{TLatexNames{}};
  WriteSolutionSection(k, 2, tabs, chosen);
  EXPECT_EQ(Count(k.Output, "\\subsubsection*"), 1u) << k.Output;
  EXPECT_NE(k.Output.find("Key Variables"), std::string::npos);
}

TEST_F(LatexSolutionPages, WithoutPagesOneTableOfTheMainProgram) {
  const TBatchResult r = kovtest::SolveFresh("x = 2\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  TLatexTranslator t{TLatexNames{}};
  TLatexWorkspaceSections sections(TLatexSectionChoices{}, "report.tex");
  sections.Solution(t);
  EXPECT_EQ(t.Output,
            "\\subsection*{Solution}\n\\setlength\\LTleft{0pt}\n\\setlength\\LTright{0pt}\n"
            "\\begin{longtable}{ll}\n${x=2 \\rm}$\\end{longtable}\n");
}

// With local variables not shown the Solution window has no pages, even when
// Modules, routines and key variables would give it some: the report then
// has the one untitled table of the main program, as the window shows it.
TEST_F(LatexSolutionPages, WithoutShownPagesModulesAndRoutinesGetNoTables) {
  const TBatchResult r = kovtest::SolveFresh(
      "FUNCTION Twice(x)\n  Twice := 2*x\nEND\n"
      "MODULE Sq(x : y)\n  y = x^2\nEND\n"
      "CALL Sq(2 : a)\nq = Twice(4)\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  Settings.Preferences.ShowArraysFlag = 0;
  TLatexTranslator t{TLatexNames{}};
  TLatexWorkspaceSections sections(TLatexSectionChoices{}, "report.tex");
  sections.Solution(t);
  EXPECT_EQ(t.Output,
            "\\subsection*{Solution}\n\\setlength\\LTleft{0pt}\n\\setlength\\LTright{0pt}\n"
            "\\begin{longtable}{ll}\n${a=4 \\rm}$ & \n${q=8 \\rm}$\\end{longtable}\n");
}

// A = L W with L = 2 +- 0.1 and W = 3 +- 0.2: dA/dL = W = 3, dA/dW = L = 2,
// uA = sqrt(0.3^2 + 0.4^2) = 0.5; the shares are 0.09/0.25 = 36 % and
// 0.16/0.25 = 64 %.
TEST_F(LatexSolutionPages, UncertaintyResultsFromThePropagation) {
  const TBatchResult r = kovtest::SolveFresh("L = 2\nW = 3\nA = L*W\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  for (const char* n : {"L", "W", "A"}) Var(n)->Format = MakeFormat(fkFixed, 2);
  Var("L")->Uncertainty = 0.1;
  Var("W")->Uncertainty = 0.2;
  Var("A")->Uncertainty = 0.5;
  TUncertaintySettings& u = Workspace.UncertaintySettings;
  u.CalcCount = 1;
  u.CalcVars[1] = static_cast<int16_t>(VarNo("A"));
  u.MeasCount = 2;
  u.MeasVars[1] = VarNo("L");
  u.MeasVars[2] = VarNo("W");
  u.Derivatives[0][0] = 3;
  u.Derivatives[0][1] = 2;
  kov::Run.UncertaintyMode = true;
  const std::vector<TSolutionTab> tabs = BuildSolutionTabs();
  std::vector<bool> only(tabs.size(), false);
  for (size_t i = 0; i < tabs.size(); ++i) only[i] = tabs[i].Number == UncertaintyResultsTab;
  TLatexTranslator t{TLatexNames{}};
  WriteSolutionSection(t, 2, tabs, only);
  const std::string& s = t.Output;
  EXPECT_NE(s.find("\\subsubsection*{Uncertainty Analysis}"), std::string::npos) << s;
  EXPECT_NE(s.find("${A=6.00\\pm 0.50 \\rm}$ \\\\\n"), std::string::npos) << s;
  EXPECT_NE(s.find("${L=2.00\\pm 0.10 \\rm}$ & \n\\hspace{0.5in}\n${{\\partial} A / {\\partial }L = 3.00 \\rm}$ & "
                   "\\hspace{0.5in}\n36.00 \\% \\\\\n"),
            std::string::npos) << s;
  EXPECT_NE(s.find("{\\partial }W = 2.00 \\rm}$ & \\hspace{0.5in}\n64.00 \\%"), std::string::npos) << s;
  // A relative uncertainty is a share of the value: 0.05 of 2 is 0.10.
  Var("L")->Uncertainty = 0.05;
  Var("L")->RelativeUncertainty = 1;
  Extended abs = 0;
  EXPECT_EQ(PlusMinusText(VarNo("L"), abs), "\\pm 0.10");
  EXPECT_NEAR(static_cast<double>(abs), 0.1, 1e-12);
  // An uncertainty held by another variable is that variable's value, which
  // the propagation used, not the copy the uncertainty dialog made of it
  // earlier: uW = 0.4 (the dialog kept 0.2) gives uA = sqrt(0.3^2 + 0.8^2)
  // = sqrt(0.73) and W's share 0.64 / 0.73 = 87.67 %.
  const TBatchResult more = kovtest::SolveFresh("L = 2\nW = 3\nA = L*W\nuW = 0.4\n");
  ASSERT_EQ(more.ExitCode, 0) << more.ErrorOutput;
  for (const char* n : {"L", "W", "A", "uW"}) Var(n)->Format = MakeFormat(fkFixed, 2);
  Var("L")->Uncertainty = 0.1;
  Var("W")->Uncertainty = 0.2;
  Var("A")->Uncertainty = std::sqrt(0.73L);
  u.CalcVars[1] = static_cast<int16_t>(VarNo("A"));
  u.MeasVars[1] = VarNo("L");
  u.MeasVars[2] = VarNo("W");
  u.UncertSource[2] = static_cast<int16_t>(VarNo("uW"));
  u.CalcCount = 1;
  u.MeasCount = 2;
  u.Derivatives[0][0] = 3;
  u.Derivatives[0][1] = 2;
  kov::Run.UncertaintyMode = true;
  EXPECT_EQ(PlusMinusText(VarNo("W"), abs), "\\pm 0.40");
  TLatexTranslator s2{TLatexNames{}};
  WriteUncertaintyTable(s2, WorkspaceUncertaintyEntries());
  EXPECT_NE(s2.Output.find("{\\partial }W = 2.00 \\rm}$ & \\hspace{0.5in}\n87.67 \\%"), std::string::npos)
      << s2.Output;
}

// After the last run of an uncertainty table in which an integral over the
// table took part, a calculated variable's cell adds the uncertainty of its
// integral, the sum-cell uncertainty of its column: sqrt(0.3^2 + 0.4^2) = 0.5.
TEST_F(LatexSolutionPages, IntegralNoteAfterTheLastRunOfAnUncertaintyTable) {
  const TBatchResult r = kovtest::SolveFresh("L = 2\nA = 3*L\nB = 2*L\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  Tables.Reset();
  Commands.SolveTable.Reset();
  for (const char* n : {"L", "A", "B"}) Var(n)->Format = MakeFormat(fkFixed, 2);
  Var("L")->Uncertainty = 0.1;
  Var("A")->Uncertainty = 0.3;
  Var("B")->Uncertainty = 0.2;
  TUncertaintySettings& u = Workspace.UncertaintySettings;
  u.CalcCount = 2;
  u.CalcVars[1] = static_cast<int16_t>(VarNo("A"));
  u.CalcVars[2] = static_cast<int16_t>(VarNo("B"));
  u.MeasCount = 1;
  u.MeasVars[1] = VarNo("L");
  MakeMainProblemCurrent();
  TTableForm* form = MakeParametricTable({VarNo("L"), VarNo("A")}, 2, "Table 1");
  ASSERT_NE(form, nullptr);
  for (TTableColumn* c = form->Columns.get(); c; c = c->Next.get()) c->SumUncert = 0.5;
  struct Case {
    const char* name;
    int run;
    bool tableMode, integral;
    const char* text;
    const char* why;
  } cases[] = {
      {"A", 2, true, true, "\\pm 0.30\\I ( \\pm 0.50\\K{integral})", "the last run: the note"},
      {"A", 1, true, true, "\\pm 0.30", "not the last run"},
      {"A", 2, false, true, "\\pm 0.30", "no uncertainty table"},
      {"A", 2, true, false, "\\pm 0.30", "no integral over the table"},
      {"L", 2, true, true, "\\pm 0.10", "a measured variable"},
      {"B", 2, true, true, "\\pm 0.20", "no column of the variable"},
  };
  kov::Run.UncertaintyMode = true;
  for (const Case& c : cases) {
    kov::Run.TableRunNumber = c.run;
    kov::Run.UncertaintyTableMode = c.tableMode;
    Commands.SolveTable.TableIntegralUncertainty = c.integral ? 1 : 0;
    Extended abs = 0;
    EXPECT_EQ(PlusMinusText(VarNo(c.name), abs), c.text) << c.why;
  }
  // The Solution window writes the same note in its own words.
  SolutionView.Uncertainty.Measured = {VarNo("L")};
  kov::Run.TableRunNumber = 2;
  kov::Run.UncertaintyTableMode = true;
  Commands.SolveTable.TableIntegralUncertainty = 1;
  Extended shown = 0;
  EXPECT_EQ(UncertaintyText(VarNo("A"), shown), "\xB1" "0.30 (\xB1" "0.50 for integral)");
  EXPECT_EQ(UncertaintyText(VarNo("L"), shown), "\xB1" "0.10") << "a measured variable";
  kov::Run.TableRunNumber = 1;
  EXPECT_EQ(UncertaintyText(VarNo("A"), shown), "\xB1" "0.30") << "not the last run";
  SolutionView.Reset();
  // A column whose sum has no uncertainty gives no note.
  form->Columns->Next->SumUncert = BlankValue;
  kov::Run.TableRunNumber = 2;
  kov::Run.UncertaintyTableMode = true;
  Commands.SolveTable.TableIntegralUncertainty = 1;
  Extended abs = 0;
  EXPECT_EQ(PlusMinusText(VarNo("A"), abs), "\\pm 0.30");
  kov::Run.TableRunNumber = 0;
  kov::Run.UncertaintyTableMode = false;
  Tables.Reset();
  Commands.SolveTable.Reset();
}

// After an uncertainty table run the parametric table shows each value with
// its uncertainty, and so does the report's copy of it: the value and
// "\pm" with the uncertainty in the variable's format, the sum row too. A
// cell without an uncertainty, and a column without any, stay as they are.
TEST(LatexTables, ParametricValuesCarryTheirUncertainties) {
  kovtest::SolveFresh("L = 2\nA = 3*L\n");
  Tables.Reset();
  Commands.SolveTable.Reset();
  for (const char* n : {"L", "A"}) Var(n)->Format = MakeFormat(fkFixed, 2);
  MakeMainProblemCurrent();
  TTableForm* form = MakeParametricTable({VarNo("L"), VarNo("A")}, 2, "Table 1");
  ASSERT_NE(form, nullptr);
  TTableColumn* l = form->Columns.get();
  TTableColumn* a = l->Next.get();
  ASSERT_NE(a, nullptr);
  l->Values = {0, 1, 2, 0};
  a->Values = {0, 3, 6, 0};
  a->UncertPos = 0;
  a->Uncerts = {BlankValue, 0.3, BlankValue};
  a->SumUncert = 0.5;
  const bool sumRow = Settings.Preferences.TableSumRow != 0;
  Settings.Preferences.TableSumRow = 1;
  form->ShowUncert = 1;
  std::vector<TLatexTable> tables = WorkspaceTables(tkParametric, {});
  ASSERT_EQ(tables.size(), 1u);
  TLatexTranslator t{TLatexNames{}};
  WriteTableSection(t, tables[0], 8, TLatexTableStyle{});
  EXPECT_NE(t.Output.find("\n1 & 1.00 & ${3.00\\pm 0.30}$ \\\\\n"), std::string::npos) << t.Output;
  EXPECT_NE(t.Output.find("\n2 & 2.00 & 6.00 \\\\\n"), std::string::npos) << t.Output;
  EXPECT_NE(t.Output.find("\\pm 0.50}$\n\\end{longtable}"), std::string::npos) << "the sum row\n" << t.Output;
  // Without the window's uncertainties the values stand alone.
  form->ShowUncert = 0;
  tables = WorkspaceTables(tkParametric, {});
  TLatexTranslator plain{TLatexNames{}};
  WriteTableSection(plain, tables[0], 8, TLatexTableStyle{});
  EXPECT_EQ(plain.Output.find("\\pm"), std::string::npos) << plain.Output;
  Settings.Preferences.TableSumRow = sumRow ? 1 : 0;
  Tables.Reset();
  Commands.SolveTable.Reset();
}

// A name or a call text holding LaTeX's own signs does not break the heading.
TEST(LatexSolutionHeadings, SignsOfNamesAreEscaped) {
  EXPECT_EQ(SolutionHeading("Variables in Module My_Pump:1"), "Variables in Module My\\_Pump:1");
  EXPECT_EQ(SolutionHeading("Variables in Module M:1  (CALL M(50%, #2, $x))"),
            "Variables in Module M:1  (CALL M(50\\%, \\#2, \\$x))");
  EXPECT_EQ(SolutionHeading("(CALL M(x^2, a&b, {c}, 1~2, d\\e))"),
            "(CALL M(x\\textasciicircum{}2, a\\&b, \\{c\\}, 1\\textasciitilde{}2, d\\textbackslash{}e))");
}

// y = k t integrated over t = 0..1 for the runs k = 1, 2, 3; the table of
// run k holds y = k/2 at t = 0.5 and y = k at t = 1.
TEST(LatexIntegralTables, OneTablePerChosenRun) {
  kovtest::SolveFresh("x = 1\n");
  ResetWorkspace();
  Tables.Reset();
  Commands.SolveTable.Reset();
  Settings.StopCriteria.TimeLimit = 1000000000;
  EquationEditor().SetText("$INTEGRALTABLE t: 0.5, y\ny = INTEGRAL(k, t, 0, 1)\n");
  MakeMainProblemCurrent();
  std::vector<int32_t> vars;
  for (const char* n : {"k", "y"}) vars.push_back(FindOrAddVariable(n, 0, 0));
  ASSERT_NE(MakeParametricTable(vars, 3, "Table 1"), nullptr);
  for (int r = 1; r <= 3; ++r) Tables.TableForms[tkParametric]->SetmyCell(0, 1, r, r, 1, 1);
  DoSolveTable();
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  ASSERT_EQ(IntegralRunPages(), 3);
  EXPECT_EQ(IntegralRunCaptions(), (std::vector<std::string>{"Run 1", "Run 2", "Run 3"}));
  EXPECT_EQ(LatexMemberCaptions(pkIntegral), IntegralRunCaptions());

  const std::vector<TLatexTable> tables = WorkspaceTables(tkIntegral, {true, false, true});
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_EQ(tables[0].Title, "Integral Table: Run 1");
  EXPECT_EQ(tables[1].Title, "Integral Table: Run 3");
  ASSERT_EQ(tables[1].Rows, 3);
  const auto y = std::find_if(tables[1].Columns.begin(), tables[1].Columns.end(),
                              [](const TLatexTableColumn& c) { return c.Header == "y"; });
  ASSERT_NE(y, tables[1].Columns.end());
  Extended mid = 0, end = 0;
  ASSERT_TRUE(TryParseNumber(y->Cells[1], mid)) << y->Cells[1];
  ASSERT_TRUE(TryParseNumber(y->Cells[2], end)) << y->Cells[2];
  EXPECT_NEAR(static_cast<double>(mid), 1.5, 1e-6);
  EXPECT_NEAR(static_cast<double>(end), 3.0, 1e-6);
  TLatexTranslator t{TLatexNames{}};
  for (const TLatexTable& tab : tables) WriteTableSection(t, tab, 8, TLatexTableStyle{});
  EXPECT_NE(t.Output.find("\\subsection*{Integral Table: Run 3}"), std::string::npos) << t.Output;
  Tables.Reset();
  Commands.SolveTable.Reset();
}

// The report remembers which members it took: the dialog opens with them,
// and the tables keep theirs in their records, which the document stores.
TEST(LatexMembers, TheLastReportsChoiceComesBack) {
  kovtest::SolveFresh("x = 1\n");
  Tables.Reset();
  Commands.Print.Flags.Reset();
  MakeMainProblemCurrent();
  const std::vector<int32_t> vars = {FindOrAddVariable("x", 0, 0)};
  ASSERT_NE(MakeParametricTable(vars, 2, "First"), nullptr);
  ASSERT_NE(MakeParametricTable(vars, 2, "Second"), nullptr);
  ASSERT_NE(MakeParametricTable(vars, 2, "Third"), nullptr);
  ASSERT_EQ(LatexMemberCaptions(pkParametric), (std::vector<std::string>{"First", "Second", "Third"}));
  // Nothing chosen yet: every table.
  EXPECT_EQ(LatexMemberChoice(pkParametric), (std::vector<bool>{true, true, true}));
  // The document's own flags when one is set.
  Tables.TableLists[tkParametric][1]->PrintSelected = 1;
  EXPECT_EQ(LatexMemberChoice(pkParametric), (std::vector<bool>{false, true, false}));
  // A report keeps its choice as the flags, the saved copies and the records'.
  KeepLatexMemberChoice(pkParametric, {true, false, true});
  EXPECT_EQ(Commands.Print.Flags.Members[pkParametric], (std::vector<bool>{true, false, true}));
  EXPECT_EQ(Tables.TableLists[tkParametric][1]->PrintSelected, 0);
  EXPECT_EQ(Tables.TableLists[tkParametric][2]->PrintSelected, 1);
  // A print choosing otherwise does not change what the report dialog opens with.
  Commands.Print.Flags.Members[pkParametric] = {false, true, false};
  EXPECT_EQ(LatexMemberChoice(pkParametric), (std::vector<bool>{true, false, true}));
  struct Case {
    int kind;
    std::vector<bool> chosen;
    const char* caption;
  };
  const Case cases[] = {
      {pkParametric, {true}, "[X] Parametric Table"},   {pkParametric, {false}, "[ ] Parametric Table"},
      {pkParametric, {true, false, true}, "[2] Parametric Tables"},
      {pkParametric, {false, true, false}, "[1] Parametric Table"},
      {pkLookup, {false, false}, "[0] Lookup Table"},    {pkPlots, {true, true}, "[2] Plots"},
      {pkSolution, {true, false, true}, "[2] Solution Windows"},
      {pkSolution, {false, false}, "[ ] Solution"},     {pkSolution, {true}, "[X] Solution"},
      {pkIntegral, {false, false}, "[ ] Integral Table"}, {pkIntegral, {true, true}, "[2] Integral Tables"},
  };
  for (const Case& c : cases) EXPECT_EQ(LatexMemberBoxCaption(c.kind, c.chosen), c.caption) << c.caption;
  Tables.Reset();
  Commands.Print.Flags.Reset();
}

// The pictures reach their writers with the report's quality, colour and
// resolution; the preferences come back afterwards. A diagram whose picture
// cannot be made (no diagram window) keeps the note in its place.
TEST(LatexPictures, WritersGetTheQualityColourAndResolution) {
  kovtest::SolveFresh("x = 1\n");
  kovtest::TTempFolder dir("latex_pictures");
  Diagram().Clear();
  Diagram().Texts.emplace_back();
  Settings.Preferences.ColourOutput = 0;
  Settings.Preferences.PictureResolution = 1;
  TLatexSectionChoices c;
  c.JpegQuality = 42;
  c.DiagramWidth = "4,5";
  c.DiagramWidthUnit = "cm";
  struct TSeen {
    std::string path;
    int quality = 0, colour = -1;
  } seen;
  c.DiagramPicture = [&seen](const std::string& path, int quality) {
    seen = {path, quality, Settings.Preferences.ColourOutput};
    return true;
  };
  const std::string file = (dir.Path() / "my-report.tex").string();
  TLatexWorkspaceSections sections(c, file);
  TLatexReportOptions o;
  o.IncludeDiagram = 1;
  o.ColourOutput = 1;
  const std::string with = LatexReportText(o, "", TLatexNames{}, sections);
  EXPECT_EQ(seen.path, (dir.Path() / "myreport_D.jpg").string());
  EXPECT_EQ(seen.quality, 42);
  EXPECT_EQ(seen.colour, 1) << "the picture is in colour when the report is";
  EXPECT_EQ(Settings.Preferences.ColourOutput, 0) << "the preference comes back";
  EXPECT_NE(with.find("\\begin{center}\n{\\includegraphics[width=4.5cm,keepaspectratio]{myreport_D.jpg}}\n"
                      "\\end{center}\n"),
            std::string::npos) << with;
  EXPECT_EQ(sections.DiagramImageFile, seen.path);
  EXPECT_EQ(sections.ImageFiles, std::vector<std::string>{seen.path});
  EXPECT_EQ(with.find("left out"), std::string::npos);

  // The writer could not make it: the note, and no file named.
  c.DiagramPicture = [](const std::string&, int) { return false; };
  c.DiagramWidth = "wide";
  TLatexWorkspaceSections failed(c, file);
  const std::string without = LatexReportText(o, "", TLatexNames{}, failed);
  EXPECT_NE(without.find("The diagram of this document is left out of this report."), std::string::npos);
  EXPECT_EQ(without.find("includegraphics"), std::string::npos);
  EXPECT_TRUE(failed.ImageFiles.empty());
  // Not chosen: neither picture nor note.
  o.IncludeDiagram = 0;
  TLatexWorkspaceSections off(c, file);
  EXPECT_EQ(LatexReportText(o, "", TLatexNames{}, off).find("diagram"), std::string::npos);
  Diagram().Clear();

  // A plot's picture: at 600 dots per inch (resolution 3), in the report's
  // colours, with its quality.
  Plots.Reset();
  Plots.PlotList.push_back(std::make_unique<TPlotRec>());
  Plots.PlotList.back()->PlotName = "Pressure";
  int plotQuality = 0, plotResolution = 0, plotColour = -1;
  c.PlotPicture = [&](int n, const std::string&, int quality) {
    plotQuality = quality;
    plotResolution = Settings.Preferences.PictureResolution;
    plotColour = Settings.Preferences.ColourOutput;
    return n == 1;
  };
  c.PlotWidth = "abc";
  o.ColourOutput = 0;
  Settings.Preferences.ColourOutput = 1;
  TLatexWorkspaceSections plots(c, file);
  const std::string p = LatexReportText(o, "", TLatexNames{}, plots);
  EXPECT_EQ(plotQuality, 42);
  EXPECT_EQ(plotResolution, 3);
  EXPECT_EQ(plotColour, 0);
  EXPECT_EQ(Settings.Preferences.PictureResolution, 1);
  EXPECT_EQ(Settings.Preferences.ColourOutput, 1);
  EXPECT_NE(p.find("[width=5.0in,keepaspectratio]{myreport_P1.jpg}"), std::string::npos)
      << "a width that is not a number takes the default" << p;

  // The picture's file on disk and its name in the report, as the report is
  // written out (UTF-8), are one; only the report's last extension gives way.
  struct TNameCase {
    const char* Report;   // the report's file name (UTF-8, as typed)
    const char* Picture;  // the picture's file name on disk (UTF-8)
    const char* Why;
  } names[] = {
      {"W\xC3\xA4rme.tex", "W\xC3\xA4rme_P1.jpg", "a Latin-1 letter"},
      {"notes.2024.tex", "notes_2024_P1.jpg", "a dot inside the name"},
      {"plan.latex", "plan_P1.jpg", "a longer extension"},
      {"plan", "plan_P1.jpg", "no extension"},
      {"\xE6\x97\xA5 \xCE\xB7.tex", "___P1.jpg", "letters the report's text cannot hold"},
  };
  for (const TNameCase& n : names) {
    std::string written;
    c.PlotPicture = [&written](int, const std::string& path, int) {
      written = path;
      return true;
    };
    const std::string report = (dir.Path() / n.Report).string();
    TLatexWorkspaceSections named(c, report);
    const std::string text = TextToUtf8(LatexReportText(o, "", TLatexNames{}, named));
    EXPECT_EQ(written, (dir.Path() / n.Picture).string()) << n.Why;
    EXPECT_NE(text.find(std::string("keepaspectratio]{") + n.Picture + "}"), std::string::npos)
        << n.Why << "\n" << text;
  }
  Plots.Reset();
  Settings.Preferences = TPreferencesRec{};
}

TEST(LatexPictures, WidthsAreNumbersWithADecimalPoint) {
  EXPECT_EQ(LatexPictureWidth("5.0", "in", "6in"), "5.0in");
  EXPECT_EQ(LatexPictureWidth(" 12 ", "cm", "6in"), "12cm");
  EXPECT_EQ(LatexPictureWidth("4,5", "in", "6in"), "4.5in");
  EXPECT_EQ(LatexPictureWidth("", "in", "6in"), "6in");
  EXPECT_EQ(LatexPictureWidth("1.2.3", "in", "6in"), "6in");
  EXPECT_EQ(LatexPictureWidth("5in", "in", "6in"), "6in");
}

// The Report window's text goes into the report line by line: a "##" with
// no underscore after it on its line stays, and the next line keeps its text.
TEST(LatexReportWindowText, MarkersEndAtTheirLine) {
  kovtest::SolveFresh("x = 1\n");
  TRichText r;
  r.Append("Total ## of runs\r\nsee T_1 here", TRichAttributes{});
  const std::string kept = Workspace.Document.ReportText;
  Workspace.Document.ReportText = WriteRichText(r);
  TLatexWorkspaceSections sections(TLatexSectionChoices{}, "report.tex");
  TLatexReportOptions o;
  o.IncludeReport = 1;
  const std::string text = LatexReportText(o, "", TLatexNames{}, sections);
  Workspace.Document.ReportText = kept;
  const size_t at = text.find("\\subsection*{Report}\n");
  ASSERT_NE(at, std::string::npos) << text;
  const std::string section = text.substr(at);
  EXPECT_NE(section.find("Total \\#\\# of runs"), std::string::npos) << section;
  EXPECT_NE(section.find("see T$_{1}$ here"), std::string::npos) << section;
}

// The report's text shows the values of the last solve in its fields, as
// the Report window does once it is activated, not those it was saved with:
// x is 4 now, the field still says 1.
TEST(LatexReportWindowText, FieldsShowTheValuesOfTheLastSolve) {
  kovtest::SolveFresh("x = 2*2\n");
  const int x = VarNo("x");
  ASSERT_GT(x, 0);
  TRichText r;
  TRichAttributes hidden;
  hidden.Hidden = true;
  r.Append("Result: ", TRichAttributes{});
  r.Append(FieldStartMarker(rfNameValue, x), hidden);
  r.Append("x=1", TRichAttributes{});
  r.Append(FieldEndMarker, hidden);
  r.Append(" and ", TRichAttributes{});
  r.Append(FieldStartMarker(rfValue, 999), hidden);
  r.Append("7", TRichAttributes{});
  r.Append(FieldEndMarker, hidden);
  const std::string kept = Workspace.Document.ReportText;
  Workspace.Document.ReportText = WriteRichText(r);
  TLatexWorkspaceSections sections(TLatexSectionChoices{}, "report.tex");
  TLatexReportOptions o;
  o.IncludeReport = 1;
  const std::string text = LatexReportText(o, "", TLatexNames{}, sections);
  Workspace.Document.ReportText = kept;
  EXPECT_NE(text.find("Result: x=4 and 7"), std::string::npos)
      << "a field of a variable the problem does not have keeps its text\n" << text;
}

// No file of a report replaces the document it reports: not its LaTeX file
// (the same name, a symbolic or a hard link), its PDF or the log of its
// build, nor a picture; the refused report writes nothing, and says which.
TEST(LatexReportFiles, NoneReplacesTheDocument) {
  kovtest::SolveFresh("x = 1\n");
  kovtest::TTempFolder dir("latex_document");
  const std::string doc = dir.Dir() + "tank.txt";
  std::ofstream(doc) << "x = 1\n";
  namespace fs = std::filesystem;
  fs::create_symlink(doc, dir.Dir() + "link.tex");
  fs::create_hard_link(doc, dir.Dir() + "hard.tex");
  Plots.Reset();
  Plots.PlotList.push_back(std::make_unique<TPlotRec>());
  struct TCase {
    std::string Document, Report;
    bool Pdf;
    std::string What;
  } cases[] = {
      {doc, doc, false, "LaTeX file"},
      {doc, dir.Dir() + "link.tex", false, "LaTeX file"},
      {dir.Dir() + "hard.tex", dir.Dir() + "tank.txt", false, "LaTeX file"},
      {doc, dir.Dir() + "sub/../tank.txt", false, "LaTeX file"},
      {dir.Dir() + "tank.pdf", dir.Dir() + "tank.tex", true, "PDF"},
      {dir.Dir() + "tank.log", dir.Dir() + "tank.tex", true, "log of the PDF build"},
      {dir.Dir() + "tank_P1.jpg", dir.Dir() + "tank.tex", false, "picture of plot 1"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Document + " reported into " + c.Report);
    if (!fs::exists(c.Document)) std::ofstream(c.Document) << "DOCUMENT\n";
    const std::string before = kovtest::ReadAll(c.Document);
    TLatexDialogSettings s;
    s.LatexFileName = c.Report;
    s.DocumentFile = c.Document;
    s.MakePdf = c.Pdf;
    s.PlotChosen = {true};
    EXPECT_NE(LatexReportReplacesDocument(s).find("The " + c.What + " of the report"), std::string::npos)
        << LatexReportReplacesDocument(s);
    TLatexPictureWriters pictures;
    int drawn = 0;
    pictures.Plot = [&drawn](int, const std::string& path, int) {
      ++drawn;
      std::ofstream(path) << "JPEG";
      return true;
    };
    std::vector<std::string> images;
    kov::Run.ErrorCode = 0;
    EXPECT_FALSE(WriteWorkspaceLatexReport(s, pictures, images));
    EXPECT_EQ(kov::Run.ErrorCode, 58);
    kov::Run.ErrorCode = 0;
    EXPECT_EQ(drawn, 0) << "no picture is made";
    EXPECT_TRUE(images.empty());
    EXPECT_EQ(kovtest::ReadAll(c.Document), before);
    if (c.Report == dir.Dir() + "tank.tex") EXPECT_FALSE(fs::exists(c.Report)) << "no report is written";
  }
  // Another name beside it is written, and a PDF that is not asked for is
  // no file of the report.
  TLatexDialogSettings s;
  s.LatexFileName = dir.Dir() + "tank.tex";
  s.DocumentFile = dir.Dir() + "tank.pdf";
  s.MakePdf = false;
  s.PlotChosen = {false};
  EXPECT_EQ(LatexReportReplacesDocument(s), "");
  std::vector<std::string> images;
  EXPECT_TRUE(WriteWorkspaceLatexReport(s, TLatexPictureWriters{}, images));
  EXPECT_TRUE(fs::exists(dir.Dir() + "tank.tex"));
  EXPECT_EQ(kovtest::ReadAll(dir.Dir() + "tank.pdf"), "DOCUMENT\n");
  Plots.Reset();
  Commands.Print.Flags.Reset();
}

}  // namespace
}  // namespace kov

namespace kov {
namespace {

// CALL ERROR and CALL WARNING in a routine are calls, and PRINT is a
// statement, not variables: the routine's table lists only the variables the
// user wrote, as the Solution window does (the compiler's print@ and the
// locals named after ERROR and WARNING are left out).
TEST_F(LatexSolutionPages, CompilerMadeLocalsAreNoVariablesOfTheRoutine) {
  kovtest::TTempFolder dir("latex_routine_locals");
  const std::string out = (dir / "out.txt").string();
  const struct {
    std::string text;
    const char* heading;
    std::vector<std::string> absent;   // no cell shows these
    std::vector<std::string> present;  // cells the user's variables give
  } cases[] = {
      {"FUNCTION Checked(x)\n"
       "  IF (x > 100) THEN CALL ERROR('x is too large')\n"
       "  IF (x > 50) THEN CALL WARNING('x is large')\n"
       "  Checked := 2*x\n"
       "END\n"
       "q = Checked(4)\n",
       "Function Checked", {"ERROR", "WARNING", "not defined"}, {"${x=4 \\rm}$", "=8 \\rm}$"}},
      {"PROCEDURE Halve(x : h)\n"
       "  h := x/2\n"
       "  PRINT '" + out + "' x, h\n"
       "END\n"
       "CALL Halve(6 : q)\n",
       "Procedure Halve", {"print", "-999"}, {"${x=6 \\rm}$", "${h=3 \\rm}$"}},
      {"FUNCTION Twice(x)\n"
       "  Twice := 2*x\n"
       "  PRINT '" + out + "'/A x, Twice\n"
       "END\n"
       "q = Twice(5)\n",
       "Function Twice", {"print", "-999"}, {"${x=5 \\rm}$", "=10 \\rm}$"}},
  };
  for (const auto& c : cases) {
    const TBatchResult r = kovtest::SolveFreshDocumentIn(dir.Dir(), c.text);
    ASSERT_EQ(r.ExitCode, 0) << c.text << r.ErrorOutput;
    bool tall = false;
    const std::vector<TSolutionTab> tabs = ActivateSolution(tall);
    TLatexTranslator t{TLatexNames{}};
    WriteSolutionSection(t, 2, tabs, {});
    const std::string& s = t.Output;
    const size_t f = s.find(std::string("\\subsubsection*{Variables in ") + c.heading + "}");
    ASSERT_NE(f, std::string::npos) << s;
    const std::string table = s.substr(f, s.find("\\end{longtable}", f) - f);
    for (const std::string& a : c.absent) EXPECT_EQ(table.find(a), std::string::npos) << a << "\n" << table;
    for (const std::string& p : c.present) EXPECT_NE(table.find(p), std::string::npos) << p << "\n" << table;
  }
}

}  // namespace
}  // namespace kov
