// The Solution window's model on solved problems: the page of a tab, the
// copy text and the text export, the format dialog's Apply and Undo, and
// the key-variable order.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "TestTempFolder.h"
#include "app/DocumentEquations.h"
#include "compiler/LibraryFiles.h"
#include "core/Numbers.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/WorkspaceState.h"
#include "e2e/E2eSupport.h"
#include "macro/FunctionCatalogue.h"
#include "views/DisplayStyle.h"
#include "views/FormatDialogModel.h"
#include "views/SolutionExport.h"
#include "views/SolutionModel.h"
#include "views/SolutionState.h"
#include "views/ValueText.h"

using namespace kov;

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

std::vector<std::string> Names(const TSolutionList& list) {
  std::vector<std::string> names;
  for (const TSolutionItem& i : list.Items) names.push_back(i.Name);
  return names;
}

class SolutionModel : public ::testing::Test {
 protected:
  void SetUp() override {
    SolutionView.Reset();
    const TBatchResult r = kovtest::SolveFresh("A = 3.5\nB$ = 'hello'\nU$ = 'kPa'\nC = A*2\nD = C + 1\n");
    ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    kov::Run.BatchMode = false;
    for (const char* n : {"A", "C", "D"}) Var(n)->Format = MakeFormat(fkFixed, 1);
  }
  void TearDown() override {
    SolutionView.Reset();
    kov::Run.Reset();
  }
};

TEST_F(SolutionModel, MainPageListsShownVariablesInOrder) {
  Var("D")->DisplayStyle = 100;  // blue but hidden
  const TSolutionPage page = BuildSolutionPage("Main", 0);
  ASSERT_EQ(page.Lists.size(), 1u);
  EXPECT_EQ(Names(page.Lists[0]), (std::vector<std::string>{"A", "B$", "C", "U$"}));
  const TSolutionItem& a = page.Lists[0].Items[0];
  EXPECT_EQ(a.Value, " = 3.5 ");
  EXPECT_EQ(page.Lists[0].Items[1].Value, " = 'hello' ");
  EXPECT_EQ(page.Lists[0].Items[2].Value, " = 7.0 ");
  ASSERT_EQ(page.Top.size(), 1u);
  EXPECT_EQ(page.Top[0].Text, "Unit Settings: [kJ]/[C]/[kPa]/[kg]/[degrees]");
  bool noProblems = false, time = false;
  for (const TSolutionText& t : page.Bottom) {
    if (t.Text == "No unit problems were detected.") noProblems = true;
    if (t.Text.rfind("Calculation time = ", 0) == 0) time = true;
  }
  EXPECT_TRUE(noProblems);
  EXPECT_TRUE(time);
  // Printed pages carry no calculation time.
  for (const TSolutionText& t : BuildSolutionPage("Main", 0, true).Bottom)
    EXPECT_EQ(t.Text.rfind("Calculation time", 0), std::string::npos);
}

TEST_F(SolutionModel, UnitProblemsAreCountedAndReported) {
  Var("A")->Units = "m";
  Var("C")->Units = "s";  // C = A*2 now mixes m and s
  ClearUnitsCheck();
  const TSolutionPage page = BuildSolutionPage("Main", 0);
  EXPECT_GE(page.UnitProblems, 1);
  EXPECT_TRUE(page.ShowCheckUnitsButton);
  bool reported = false;
  for (const TSolutionText& t : page.Bottom)
    if (t.Text.find("potential unit problem") != std::string::npos && t.Style == 2) reported = true;
  EXPECT_TRUE(reported);
}

TEST_F(SolutionModel, CopyTextWholeTabAndSelection) {
  Var("A")->Units = "m";
  Var("C")->Units = "U$";
  Var("D")->DisplayStyle = 100;
  EXPECT_EQ(SolutionCopyText("Main", 0),
            "Variables in Main\r\nA=3.5 [m]\r\nB$='hello'\r\nC=7.0 [U$]\r\nD=8.0 \r\nU$='kPa'\r\n")
      << "every variable, hidden ones too, under a heading";
  Var("A")->DisplayStyle = -1;
  Var("C")->DisplayStyle = -1;
  EXPECT_EQ(SolutionCopyText("Main", 0), "A=3.5 [m]\r\nC=7.0 [U$]\r\n") << "only the selection, no heading";
  Unselect();
  EXPECT_EQ(Var("A")->DisplayStyle, 1);
}

TEST_F(SolutionModel, SaveSolutionSkipsHiddenUnlessBatch) {
  Var("A")->Units = "m";
  Var("C")->Units = "U$";
  Var("D")->Units = "-";
  Var("B$")->DisplayStyle = 0;
  kovtest::TTempFolder dir("solution_save");
  const std::string file = (dir / "out.txt").string();
  ASSERT_TRUE(SaveSolution(file, false));
  auto read = [&] {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  // The units named by a string variable are that variable's text.
  EXPECT_EQ(read(), "A=3.5 [m]\nC=7.0 [kPa]\nD=8.0 [-]\nU$='kPa'\n\n");
  kov::Run.BatchMode = true;
  ASSERT_TRUE(SaveSolution(file, true));
  EXPECT_EQ(read(), "A=3.5 [m]\nC=7.0 [kPa]\nD=8.0 [-]\nU$='kPa'\n\n"
                    "A=3.5 [m]\nB$='hello'\nC=7.0 [kPa]\nD=8.0 [-]\nU$='kPa'\n\n");
  EXPECT_FALSE(SaveSolution((dir / "no/such/folder/x.txt").string(), false));
}

// The saved solution leaves the array elements to the Arrays table while the
// preference places them there, with or without a window showing that table
// (a batch run has none): the file is the same wherever the macro plays.
TEST(SolutionSave, ArrayElementsFollowThePreferenceAloneWithoutAnyWindow) {
  const TBatchResult r = kovtest::SolveFresh("x = 2\nA[1] = x\nA[2] = 3*x\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  kovtest::TTempFolder dir("solution_save_arrays");
  const std::string file = (dir / "sol.txt").string();
  auto saved = [&] {
    EXPECT_TRUE(SaveSolution(file, false));
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  const uint8_t kept = Settings.Preferences.UseArrayWindow;
  Settings.Preferences.UseArrayWindow = 1;
  EXPECT_EQ(saved().find("A["), std::string::npos) << saved();
  EXPECT_NE(saved().find("x=2"), std::string::npos) << saved();
  Settings.Preferences.UseArrayWindow = 0;
  EXPECT_NE(saved().find("A[2]=6"), std::string::npos) << saved();
  Settings.Preferences.UseArrayWindow = kept;
}

TEST_F(SolutionModel, FormatDialogCarriesOnlyWhatChanged) {
  Var("A")->Units = "m";
  Var("C")->Units = "kPa";
  Var("D")->Units = "s";
  Var("D")->Format = MakeFormat(fkExponential, 3);
  for (const char* n : {"A", "C", "D"}) Var(n)->DisplayStyle = -1;
  TFormatDialogState s;
  ASSERT_TRUE(OpenFormatDialog(s, 0, VarNo("A"), "Main"));
  EXPECT_EQ(Var("A")->DisplayStyle, 1) << "opening unselects the edited variable";
  s.TextColor = 2;  // only the colour changes
  ApplyFormatDialog(s);
  for (const char* n : {"A", "C", "D"}) EXPECT_EQ(Var(n)->DisplayStyle, 201) << n;
  EXPECT_EQ(Var("A")->Units, "m");
  EXPECT_EQ(Var("C")->Units, "kPa");
  EXPECT_EQ(Var("D")->Units, "s");
  EXPECT_EQ(Var("D")->Format.Kind, fkExponential);
  EXPECT_EQ(Var("B$")->DisplayStyle, 1) << "not selected: untouched";
  EXPECT_FALSE(Workspace.DocumentSaved);

  UndoFormatChange();
  for (const char* n : {"A", "C", "D"}) EXPECT_EQ(std::abs(Var(n)->DisplayStyle), 1) << n;
  UndoFormatChange();
  for (const char* n : {"A", "C", "D"}) EXPECT_EQ(Var(n)->DisplayStyle, 201) << "undo twice redoes: " << n;
}

TEST_F(SolutionModel, FormatDialogUnitsAndFormatToSelection) {
  Var("A")->Units = "m";
  Var("C")->Units = "kPa";
  Var("C")->DisplayStyle = -1;
  TFormatDialogState s;
  ASSERT_TRUE(OpenFormatDialog(s, 0, VarNo("A"), "Main"));
  s.Units = "ft/this-units-text-is-longer-than-thirty";
  SetFormatKind(s, fkEngineering);
  ApplyFormatDialog(s);
  EXPECT_EQ(Var("A")->Units, "ft/this-units-text-is-longer-t") << "cut to 30 characters";
  EXPECT_EQ(Var("C")->Units, Var("A")->Units);
  EXPECT_EQ(Var("C")->Format.Kind, fkEngineering);
  EXPECT_EQ(Var("C")->DisplayStyle, -1) << "style unchanged: C stays selected";
}

TEST(FormatDialog, TimeDigitsAndCaptions) {
  TFormatDialogState s;
  s.Format = MakeFormat(fkFixed, 4);
  SetFormatKind(s, fkTime);
  EXPECT_EQ(s.Format.Digits, 2);
  EXPECT_EQ(DigitCaption(s.Format), "Hr:Min:Sec");
  s.Format.Digits = 0;
  SetFormatKind(s, fkTime);
  EXPECT_EQ(s.Format.Digits, 1);
  EXPECT_EQ(DigitCaption(s.Format), "Hr:Min");
  EXPECT_EQ(FormatKindCaption(fkAutomatic), "Auto format");
  EXPECT_EQ(FormatKindCaption(2), "Exponential");
  EXPECT_EQ(HighlightCaption(0), "Hidden");
  EXPECT_EQ(ComplexStyleCaption(1), "Polar (deg)");
  s.Highlight = 0;
  const TFormatControlStates hidden = FormatControlStates(s);
  EXPECT_FALSE(hidden.StyleEnabled || hidden.DigitEnabled || hidden.FormatLabelEnabled);
  s.Highlight = 1;
  SetFormatKind(s, fkAutomatic);
  EXPECT_FALSE(FormatControlStates(s).DigitEnabled);
  EXPECT_TRUE(FormatControlStates(s).StyleEnabled);
}

TEST_F(SolutionModel, KeyVariablesOrderAndCopy) {
  for (const char* n : {"A", "C", "D"}) {
    TFormatDialogState s;
    ASSERT_TRUE(OpenFormatDialog(s, 0, VarNo(n), "Main"));
    s.KeyVariable = true;
    s.Comment = std::string("note on ") + n;
    ApplyFormatDialog(s);
  }
  bool tall = false;
  std::vector<TSolutionTab> tabs = ActivateSolution(tall);
  EXPECT_NE(std::find(tabs.begin(), tabs.end(), TSolutionTab{"Key Variables", KeyVariablesTab}), tabs.end());
  ASSERT_EQ(Workspace.KeyVariableCount, 3);
  // The third dragged above the first: D, A, C, numbered 1, 2, 3.
  MoveKeyVariable(3, 1);
  EXPECT_EQ(Workspace.KeyVariableOrder[1], VarNo("D"));
  EXPECT_EQ(Workspace.KeyVariableOrder[2], VarNo("A"));
  EXPECT_EQ(Workspace.KeyVariableOrder[3], VarNo("C"));
  EXPECT_EQ(Var("D")->KeyVariable, 1);
  EXPECT_EQ(Var("A")->KeyVariable, 2);
  EXPECT_EQ(Var("C")->KeyVariable, 3);
  EXPECT_EQ(SolutionCopyText("Key Variables", KeyVariablesTab),
            "Variables in Key Variables\r\nD=8.0 \tnote on D\r\nA=3.5 \tnote on A\r\nC=7.0 \tnote on C\r\n");
  const TSolutionPage page = BuildSolutionPage("Key Variables", KeyVariablesTab);
  ASSERT_EQ(page.Lists.size(), 1u);
  EXPECT_EQ(page.Lists[0].Kind, TListKind::OneColumn);
  EXPECT_EQ(Names(page.Lists[0]), (std::vector<std::string>{"D", "A", "C"}));
  // The order survives a new activation (it is rebuilt from the numbers).
  ActivateSolution(tall);
  EXPECT_EQ(Workspace.KeyVariableOrder[1], VarNo("D"));
}

// A variable made a key variable in the dialog brings along the comment it
// already had (typed in the Variable Information table): the memo shows it,
// and storing the memo keeps it.
TEST_F(SolutionModel, NewKeyVariableKeepsItsComment) {
  Workspace.VariableComments.assign(static_cast<size_t>(Workspace.MainProblem->Model.VariableCount) + 1, "");
  Workspace.VariableComments[static_cast<size_t>(VarNo("C"))] = "twice A|in m";
  TFormatDialogState s;
  ASSERT_TRUE(OpenFormatDialog(s, 0, VarNo("C"), "Main"));
  EXPECT_EQ(s.Comment, "twice A\nin m");
  s.KeyVariable = true;  // the box checked
  ApplyFormatDialog(s);
  EXPECT_GT(Var("C")->KeyVariable, 0);
  EXPECT_EQ(Workspace.VariableComments[static_cast<size_t>(VarNo("C"))], "twice A|in m");
  Workspace.VariableComments.clear();
}

TEST(SolutionModules, ModuleCallsListedPerInstance) {
  SolutionView.Reset();
  const TBatchResult r = kovtest::SolveFresh(
      "MODULE Sq(x : y)\n  y = x^2\nEND\nCALL Sq(2 : a)\nCALL Sq(3 : b)\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  const std::string text = SolutionCopyText("Sq", 1);
  // Each heading names the call as written after the instance number.
  const size_t first = text.find("Local variables in Sq\\1  (");
  const size_t second = text.find("\r\n\r\nLocal variables in Sq\\2  (");
  EXPECT_EQ(first, 0u) << text;
  EXPECT_NE(second, std::string::npos) << text;
  // With local variables shown the Module has a tab with one list per call.
  Settings.Preferences.ShowArraysFlag = 1;
  bool tall = false;
  const std::vector<TSolutionTab> tabs = ActivateSolution(tall);
  EXPECT_NE(std::find(tabs.begin(), tabs.end(), TSolutionTab{"Sq", 1}), tabs.end());
  const TSolutionPage page = BuildSolutionPage("Sq", 1);
  EXPECT_EQ(page.Lists.size(), 2u) << "one list per call, nothing of the main program";
  Settings.Preferences.ShowArraysFlag = 0;
}

// The lines of a Module's tab show the main program's copies of the
// Module's variables: a press selects the copy shown and the format dialog
// opens on it (without the key-variable box), for every call.
TEST(SolutionModules, ModuleTabLinesSelectAndFormatTheCopyTheyShow) {
  SolutionView.Reset();
  const TBatchResult r = kovtest::SolveFresh(
      "MODULE Sq(x : y)\n  y = x^2\nEND\nCALL Sq(2 : a)\nCALL Sq(3 : b)\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  kov::Run.BatchMode = false;
  Settings.Preferences.ShowArraysFlag = 1;
  const TSolutionPage page = BuildSolutionPage("Sq", 1);
  ASSERT_EQ(page.Lists.size(), 2u);
  for (size_t l = 0; l < page.Lists.size(); ++l) {
    for (size_t i = 0; i < page.Lists[l].Items.size(); ++i) {
      const TSolutionItem item = page.Lists[l].Items[i];
      SCOPED_TRACE("call " + std::to_string(l + 1) + " " + item.Name);
      EXPECT_TRUE(ToggleSelection(item)) << "a press selects the line's variable";
      const TSolutionPage after = BuildSolutionPage("Sq", 1);
      ASSERT_EQ(after.Lists.size(), 2u);
      ASSERT_GT(after.Lists[l].Items.size(), i);
      EXPECT_TRUE(after.Lists[l].Items[i].Selected) << "shown selected";
      Unselect();
      TFormatDialogState s;
      ASSERT_TRUE(OpenFormatDialog(s, item.Problem, item.VarNo, "Sq"));
      EXPECT_FALSE(s.KeyBoxShown);
      // The dialog shows the line's own variable: its value is the line's.
      ASSERT_LT(static_cast<size_t>(s.ProblemIndex), Workspace.ProblemList.size());
      const TProblemRec* p = Workspace.ProblemList[static_cast<size_t>(s.ProblemIndex)];
      ASSERT_NE(p, nullptr);
      ASSERT_NE(p->Var(s.VarNumber), nullptr);
      EXPECT_NE(item.Value.find(PlainValueText(*p->Var(s.VarNumber))), std::string::npos) << item.Value;
    }
  }
  Unselect();
  Settings.Preferences.ShowArraysFlag = 0;
  kov::Run.Reset();
}

TEST(SolutionRoutines, LocalsTabSortedAndTight) {
  SolutionView.Reset();
  const TBatchResult r = kovtest::SolveFresh(
      "FUNCTION Twice(x)\n  zeta := x*2\n  Twice := zeta\nEND\nq = Twice(4)\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  Settings.Preferences.ShowArraysFlag = 1;
  bool tall = false;
  const std::vector<TSolutionTab> tabs = ActivateSolution(tall);
  ASSERT_GE(tabs.size(), 2u);
  EXPECT_EQ(tabs[1].Caption, "Twice");
  const TSolutionPage page = BuildSolutionPage(tabs[1].Caption, tabs[1].Number);
  ASSERT_FALSE(page.Lists.empty());
  const TSolutionList& locals = page.Lists[0];
  EXPECT_EQ(locals.Kind, TListKind::Locals);
  ASSERT_FALSE(locals.Headings.empty());
  EXPECT_EQ(locals.Headings[0].Text.rfind("Local variables in Function Twice (1 call, ", 0), 0u)
      << locals.Headings[0].Text;
  // A Function's own name is one of its locals; sorted by name.
  EXPECT_EQ(Names(locals), (std::vector<std::string>{"Twice", "x", "zeta"}));
  EXPECT_EQ(locals.Items[2].Value, "=8") << "name, '=' and value without blanks";
  Settings.Preferences.ShowArraysFlag = 0;
}

}  // namespace

namespace {

TEST(SolutionComplex, ArrayElementsKeepTheirIndex) {
  // The parts of A[3] are A_r[3] and A_i[3]: the shown name drops the part's
  // suffix, not the index.
  SolutionView.Reset();
  const TBatchResult r = kovtest::SolveFresh("$COMPLEX ON\nA[3] = 6\nZ = 3 + 4*j\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  const TSolutionPage page = BuildSolutionPage("Main", 0);
  ASSERT_EQ(page.Lists.size(), 1u);
  EXPECT_EQ(Names(page.Lists[0]), (std::vector<std::string>{"A[3]", "Z"}));
}

TEST(SolutionComplex, PartsShownTogether) {
  SolutionView.Reset();
  const TBatchResult r = kovtest::SolveFresh("$COMPLEX ON\nZ = 3 + 4*j\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  Var("Z_r")->Format = MakeFormat(fkFixed, 1);
  Var("Z_i")->Format = MakeFormat(fkFixed, 1);
  TSolutionPage page = BuildSolutionPage("Main", 0);
  ASSERT_EQ(page.Lists.size(), 1u);
  ASSERT_EQ(page.Lists[0].Items.size(), 1u) << "the imaginary part goes with the real one";
  EXPECT_EQ(page.Lists[0].Items[0].Name, "Z");
  EXPECT_EQ(page.Lists[0].Items[0].Value, " = 3.0 + 4.0 j ");
  EXPECT_EQ(page.Top[0].Text, "Complex Number Mode: Angular values in [degrees]");
  // Polar in degrees: |3 + 4j| = 5, angle atan(4/3) = 53.13 degrees.
  Var("Z_r")->DisplayStyle = ComposeDisplayStyle(0, 0, 1, 1);
  Var("Z_r")->Format = MakeFormat(fkFixed, 2);
  page = BuildSolutionPage("Main", 0);
  const TSolutionItem& z = page.Lists[0].Items[0];
  EXPECT_EQ(z.Value, " = 5.00<53.13\xB0 ");
  EXPECT_EQ(z.PolarSplit, 7);
  // The units of one part go to the other.
  TFormatDialogState s;
  ASSERT_TRUE(OpenFormatDialog(s, 0, VarNo("Z_i"), "Main"));
  EXPECT_TRUE(s.ComplexBoxShown);
  s.Units = "V";
  ApplyFormatDialog(s);
  EXPECT_EQ(Var("Z_r")->Units, "V");
  // The key-variable box belongs to the Main and Key Variables tabs only.
  ASSERT_TRUE(OpenFormatDialog(s, 0, VarNo("Z_r"), "Sq"));
  EXPECT_FALSE(s.KeyBoxShown);
  ASSERT_TRUE(OpenFormatDialog(s, 0, VarNo("Z_r"), "Key Variables"));
  EXPECT_TRUE(s.KeyBoxShown);
}

TEST(SolutionUncertainty, TableOfOneCalculatedAndOneMeasured) {
  SolutionView.Reset();
  const TBatchResult r = kovtest::SolveFresh("M = 2\nX = 5*M\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  Var("X")->Uncertainty = 0.5;
  Var("X")->Format = MakeFormat(fkFixed, 2);
  Var("M")->Uncertainty = 0.1;
  Var("M")->Format = MakeFormat(fkFixed, 2);
  SolutionView.Uncertainty.Calculated = {VarNo("X")};
  SolutionView.Uncertainty.Measured = {VarNo("M")};
  SolutionView.Uncertainty.MeasuredSource = {0};
  SolutionView.Uncertainty.Partials = {{5}};
  kov::Run.UncertaintyMode = true;
  bool tall = false;
  const std::vector<TSolutionTab> tabs = ActivateSolution(tall);
  ASSERT_EQ(tabs.size(), 2u);
  EXPECT_EQ(tabs[0], (TSolutionTab{"Uncertainty Results", UncertaintyResultsTab}));
  EXPECT_EQ(tabs[1], (TSolutionTab{"Solution", 0}));
  const TSolutionPage page = BuildSolutionPage("Uncertainty Results", UncertaintyResultsTab);
  ASSERT_EQ(page.Lists.size(), 1u);
  const TSolutionList& table = page.Lists[0];
  EXPECT_EQ(table.Kind, TListKind::Uncertainty);
  ASSERT_EQ(table.Headings.size(), 3u);
  EXPECT_EQ(table.Headings[0].Text, "Variable\xB1Uncertainty");
  ASSERT_EQ(table.Items.size(), 1u);
  const TSolutionItem& x = table.Items[0];
  EXPECT_EQ(x.Value, " = 10.00\xB1" "0.50 ");
  ASSERT_EQ(x.Rows.size(), 1u);
  EXPECT_EQ(x.Rows[0].Measured.Value, " = 2.00\xB1" "0.10 ");
  EXPECT_EQ(x.Rows[0].Partial, " = 5.00 ");
  // (dX/dM x uM)^2 / uX^2 x 100 = (5 x 0.1)^2 / 0.5^2 x 100 = 100 %.
  EXPECT_EQ(x.Rows[0].Share, "100.00 %");
  // No uncertainty on the calculated variable: every share is 0.
  Var("X")->Uncertainty = 0;
  EXPECT_EQ(BuildSolutionPage("Uncertainty Results", UncertaintyResultsTab).Lists[0].Items[0].Rows[0].Share, "0.00 %");
  // The ordinary solution tab lists the main program as outside the mode.
  const TSolutionPage solution = BuildSolutionPage("Solution", 0);
  ASSERT_EQ(solution.Lists.size(), 1u);
  EXPECT_EQ(Names(solution.Lists[0]), (std::vector<std::string>{"M", "X"}));
  EXPECT_TRUE(kov::Run.UncertaintyMode) << "the mode is back on after the pass";
  kov::Run.Reset();
  SolutionView.Reset();
}

// The propagation leaves its variables and derivatives in the document's
// uncertainty settings; the window's table is read from there.
TEST(SolutionUncertainty, TableFromThePropagationSettings) {
  SolutionView.Reset();
  const TBatchResult r = kovtest::SolveFresh("L = 2\nW = 3\nuW = 0.2\nA = L*W\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  for (const char* n : {"L", "W", "A"}) Var(n)->Format = MakeFormat(fkFixed, 2);
  Var("L")->Uncertainty = 0.1;
  TUncertaintySettings& u = Workspace.UncertaintySettings;
  u.CalcCount = 1;
  u.CalcVars[1] = static_cast<int16_t>(VarNo("A"));
  u.MeasCount = 2;
  u.MeasVars[1] = VarNo("L");
  u.MeasVars[2] = VarNo("W");
  u.UncertSource[2] = static_cast<int16_t>(VarNo("uW"));  // W's uncertainty is held by uW
  // A = L W: dA/dL = W = 3, dA/dW = L = 2.
  u.Derivatives[0][0] = 3;
  u.Derivatives[0][1] = 2;
  // uA = sqrt((3 x 0.1)^2 + (2 x 0.2)^2) = sqrt(0.09 + 0.16) = 0.5.
  Var("A")->Uncertainty = 0.5;
  kov::Run.UncertaintyMode = true;
  bool tall = false;
  ActivateSolution(tall);
  const TSolutionPage page = BuildSolutionPage("Uncertainty Results", UncertaintyResultsTab);
  ASSERT_EQ(page.Lists.size(), 1u);
  ASSERT_EQ(page.Lists[0].Items.size(), 1u);
  const TSolutionItem& a = page.Lists[0].Items[0];
  EXPECT_EQ(a.Value, " = 6.00\xB1" "0.50 ");
  ASSERT_EQ(a.Rows.size(), 2u);
  EXPECT_EQ(a.Rows[0].Denominator, "L");
  EXPECT_EQ(a.Rows[0].Partial, " = 3.00 ");
  EXPECT_EQ(a.Rows[1].Measured.Value, " = 3.00\xB1" "0.20 ") << "the uncertainty from uW";
  EXPECT_EQ(a.Rows[1].Partial, " = 2.00 ");
  // Shares: 0.09 / 0.25 = 36 %, 0.16 / 0.25 = 64 %.
  EXPECT_EQ(a.Rows[0].Share, "36.00 %");
  EXPECT_EQ(a.Rows[1].Share, "64.00 %");
  Workspace.UncertaintySettings = TUncertaintySettings{};
  kov::Run.Reset();
  SolutionView.Reset();
}

}  // namespace

namespace {

TEST(SolutionArrays, ElementsStayWhileNoArraysWindowExists) {
  SolutionView.Reset();
  const TBatchResult r = kovtest::SolveFresh("DUPLICATE i = 1, 3\n  X[i] = i*2\nEND\nY = X[3]\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  ASSERT_NE(Settings.Preferences.UseArrayWindow, 0);
  const TSolutionPage page = BuildSolutionPage("Main", 0);
  ASSERT_EQ(page.Lists.size(), 1u);
  // Sorted by name, array elements by index: no value hides for want of a window.
  EXPECT_EQ(Names(page.Lists[0]), (std::vector<std::string>{"X[1]", "X[2]", "X[3]", "Y"}));
  EXPECT_FALSE(page.ArraysLeftOut);
  EXPECT_TRUE(VarinSolution());
  for (int i = 1; i <= Workspace.MainProblem->Model.VariableCount; ++i)
    Workspace.MainProblem->Var(i)->DisplayStyle = 0;
  EXPECT_FALSE(VarinSolution()) << "every variable hidden: nothing to show";
}

}  // namespace

namespace {

TEST(SolutionRoutines, ProcedureLocalsAndTheirCopy) {
  SolutionView.Reset();
  const TBatchResult r = kovtest::SolveFresh("PROCEDURE P(a : b)\n  c := a*3\n  b := c + 1\nEND\nCALL P(2 : y)\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  Settings.Preferences.ShowArraysFlag = 1;
  bool tall = false;
  const std::vector<TSolutionTab> tabs = ActivateSolution(tall);
  ASSERT_EQ(tabs.size(), 2u);
  EXPECT_EQ(tabs[1].Caption, "P");
  ASSERT_LT(tabs[1].Number, 0);
  const TSolutionPage page = BuildSolutionPage("P", tabs[1].Number);
  ASSERT_FALSE(page.Lists.empty());
  // The Procedure's own name is not one of the listed locals.
  EXPECT_EQ(Names(page.Lists[0]), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(page.Lists[0].Headings[0].Text.rfind("Local variables in Procedure P (1 call, ", 0), 0u);
  // b = 2 x 3 + 1 = 7.
  EXPECT_EQ(SolutionCopyText("P", tabs[1].Number), "Local variables in PROCEDURE P\r\na=2\r\nb=7\r\nc=6\r\n");
  SolutionView.SelectedLocals = {{-tabs[1].Number, 3}};
  EXPECT_EQ(SolutionCopyText("P", tabs[1].Number), "c=6\r\n") << "only the selected local, no heading";
  Settings.Preferences.ShowArraysFlag = 0;
  SolutionView.Reset();
}

// A PRINT statement compiles as an assignment to print@, CALL WARNING as one
// to a local of its own name: neither is a variable the user wrote, and
// neither the page nor its copy lists it.
TEST(SolutionRoutines, PrintAndWarningTargetsAreNoLocalsOfTheUser) {
  SolutionView.Reset();
  kovtest::TTempFolder dir("solution_print_local");
  const std::string out = (dir / "out.txt").string();
  const TBatchResult r = kovtest::SolveFreshDocumentIn(
      dir.Dir(), "PROCEDURE P(a : b)\n  c := a*3\n  PRINT '" + out +
                     "' a, c\n  IF (c > 100) THEN CALL WARNING('c is large')\n  b := c + 1\nEND\nCALL P(2 : y)\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  bool tall = false;
  const std::vector<TSolutionTab> tabs = ActivateSolution(tall);
  ASSERT_EQ(tabs.size(), 2u);
  const TSolutionPage page = BuildSolutionPage("P", tabs[1].Number);
  ASSERT_FALSE(page.Lists.empty());
  EXPECT_EQ(Names(page.Lists[0]), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(SolutionCopyText("P", tabs[1].Number), "Local variables in PROCEDURE P\r\na=2\r\nb=7\r\nc=6\r\n");
  SolutionView.Reset();
}

}  // namespace

// After an evaluation error stopped a block, the variables of that block and
// of the blocks after it are drawn grey with a note under the list; the
// blocks solved before it, and any problem that solved, look as usual.
namespace {

struct TDoubtfulCase {
  const char* Text;
  bool Solves;
  std::vector<std::string> Grey;
  std::vector<std::string> Normal;
};

const char* const DoubtfulNote = "Variables in gray type may not have been correctly evaluated.";

}  // namespace

TEST(SolutionDoubtfulValues, GreyFromTheBlockAnEvaluationErrorStopped) {
  const std::vector<TDoubtfulCase> cases = {
      // Blocks in the order they are solved: {x, y} gives x = 2, y = 1 (sum 3,
      // difference 1); {z, w} then needs ln(y - 3) = ln(-2), which stops it;
      // {q, r} depends on z and is never reached. c is a constant.
      {"c = 5\nx + y = 3\nx - y = 1\nz + w = x + c\nz*w = ln(y - 3)\nq + r = z\nq - r = 1\n",
       false, {"z", "w", "q", "r"}, {"c", "x", "y"}},
      // The same blocks where the logarithm's argument is positive: all solved.
      {"c = 5\nx + y = 3\nx - y = 1\nz + w = x + c\nz*w = ln(y + 3)\nq + r = z\nq - r = 1\n",
       true, {}, {"c", "x", "y", "z", "w", "q", "r"}},
      // A block that fails by its iteration limit (no real x = y with
      // x^2 + y^2 = -1) was not stopped by an evaluation error.
      {"x^2 + y^2 = -1\nx - y = 0\n", false, {}, {"x", "y"}},
      // An error in an equation solved on its own, before any block: what the
      // sweep determined stands, its unknown and every later one are grey.
      {"a = 2\nb = ln(a - 5)\nx + y = 3\nx - y = b\n", false, {"b", "x", "y"}, {"a"}},
      {"a = 1\nb = a + 1\nc^3 + c = ln(b - 5)\nd = c + 1\n", false, {"c", "d"}, {"a", "b"}},
      // An error that is no evaluation error (no root) greys nothing.
      {"a = 1\nexp(c) = -a\nd = c + 1\n", false, {}, {"a", "c", "d"}},
  };
  for (const TDoubtfulCase& c : cases) {
    SCOPED_TRACE(c.Text);
    SolutionView.Reset();
    const TBatchResult r = kovtest::SolveFresh(c.Text);
    EXPECT_EQ(r.ExitCode == 0, c.Solves) << r.ErrorOutput;
    kov::Run.BatchMode = false;
    bool tall = false;
    ActivateSolution(tall);
    const TSolutionPage page = BuildSolutionPage("Main", 0);
    ASSERT_EQ(page.Lists.size(), 1u);
    auto colourOf = [&](const std::string& name) {
      for (const TSolutionItem& i : page.Lists[0].Items)
        if (i.Name == name) return i.Style.TextColor;
      ADD_FAILURE() << name << " is not listed";
      return -1;
    };
    for (const std::string& n : c.Grey) EXPECT_EQ(colourOf(n), 6) << n;
    for (const std::string& n : c.Normal) EXPECT_EQ(colourOf(n), 0) << n;
    bool note = false;
    for (const TSolutionText& t : page.Bottom)
      if (t.Text == DoubtfulNote) note = t.Style == 1 && t.TextColor == 6;
    EXPECT_EQ(note, !c.Grey.empty());
    // A printed page carries no note, but its values are grey all the same.
    for (const TSolutionText& t : BuildSolutionPage("Main", 0, true).Bottom) EXPECT_NE(t.Text, DoubtfulNote);
    kov::Run.Reset();
  }
  SolutionView.Reset();
}

// With units set automatically, the units check that the page runs gives
// T_2 the units of T_1; the first page built after the solve must already
// show them as suggested and name T_2 in the note about suggested units.
TEST(SolutionSuggestedUnits, FirstPageAfterSolveShowsThem) {
  SolutionView.Reset();
  const TBatchResult r = kovtest::SolveFresh(
      "$AUTOSETUNITS ON\nT_1 = 300 [K]\nT_2s = 350 [K]\neta_c = 0.8\nT_2 = T_1 + (T_2s - T_1)/eta_c\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  kov::Run.BatchMode = false;
  const uint8_t savedCheck = Settings.Preferences.ResidualUnits;
  Settings.Preferences.ResidualUnits = 1;
  bool tall = false;
  ActivateSolution(tall);
  const TSolutionPage page = BuildSolutionPage("Main", 0);
  ASSERT_EQ(page.Lists.size(), 1u);
  const TSolutionItem* t2 = nullptr;
  for (const TSolutionItem& i : page.Lists[0].Items)
    if (i.Name == "T_2") t2 = &i;
  ASSERT_NE(t2, nullptr);
  EXPECT_EQ(t2->Units, "K");
  EXPECT_TRUE(t2->AutoUnits);
  bool suggested = false;
  for (const TSolutionText& t : page.Bottom)
    if (t.Style == 9 && t.Text == "KOV suggested units (shown in purple) for T_2.") suggested = true;
  EXPECT_TRUE(suggested);
  Settings.Preferences.ResidualUnits = savedCheck;
  Settings.Preferences.AutoSetUnits = 0;
  kov::Run.Reset();
  SolutionView.Reset();
}

// ---- Comments, pictures, headings ---------------------------------------------------------

#include <filesystem>

#include "app/BatchSolve.h"
#include "app/OutsideControl.h"
#include "app/Workspace.h"
#include "core/EquationEditor.h"
#include "core/MessageNumbers.h"

namespace {

TEST(SolutionComments, WrapAtBlanksShortOfTheRightEdge) {
  // One pixel per character, so widths are lengths.
  const auto width = [](const std::string& t) { return static_cast<int>(t.size()); };
  struct Case {
    const char* text;
    int space;
    std::vector<std::string> lines;
    const char* why;
  } cases[] = {
      {"short text", 20, {"short text"}, "10 < 20: one line"},
      {"alpha beta gamma", 12, {"alpha beta", "gamma"}, "16 >= 12; 'alpha beta' (10) fits, the rest goes below"},
      {"one two three four", 8, {"one two", "three", "four"}, "each line the longest run of words under 8"},
      {"abcd efgh", 4, {"abcd efgh"}, "not even the first word is under 4: the whole rest stays"},
      {"aa   bb", 3, {"aa", "bb"}, "the blanks after a break are dropped"},
      {"", 10, {""}, "an empty segment is one empty line"},
  };
  for (const Case& c : cases) EXPECT_EQ(WrapComment(c.text, c.space, width), c.lines) << c.why;
}

TEST_F(SolutionModel, PictureLeavesOutSettingsUnitCheckAndTime) {
  const uint8_t savedCheck = Settings.Preferences.ResidualUnits;
  Settings.Preferences.ResidualUnits = 1;
  const TSolutionPage screen = BuildSolutionPage("Main", 0);
  const TSolutionPage picture = BuildSolutionPage("Main", 0, false, true);
  ASSERT_EQ(screen.Top.size(), 1u) << "the screen shows the unit settings";
  EXPECT_TRUE(picture.Top.empty());
  ASSERT_EQ(picture.Lists.size(), 1u);
  EXPECT_EQ(Names(picture.Lists[0]), Names(screen.Lists[0])) << "the same variables";
  EXPECT_FALSE(screen.Bottom.empty());
  EXPECT_TRUE(picture.Bottom.empty()) << (picture.Bottom.empty() ? "" : picture.Bottom[0].Text);
  EXPECT_FALSE(picture.ShowCheckUnitsButton);
  Settings.Preferences.ResidualUnits = savedCheck;
}

TEST(SolutionModules, HeadingsNameTheCallAndTheSubprogramTime) {
  SolutionView.Reset();
  TBatchResult r = kovtest::SolveFresh("MODULE Sq(x : y)\n  y = x^2\nEND\nCALL Sq(2 : a)\nCALL Sq(3 : b)\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  Settings.Preferences.ShowArraysFlag = 1;
  TSolutionPage page = BuildSolutionPage("Sq", 1);
  ASSERT_EQ(page.Lists.size(), 2u);
  // Each call's heading carries the call as written.
  EXPECT_EQ(page.Lists[0].Headings[0].Text, "Local variables in Module Sq\\1  (CALL Sq(2:a))");
  EXPECT_EQ(page.Lists[1].Headings[0].Text, "Local variables in Module Sq\\2  (CALL Sq(3:b))");
  const std::string copy = SolutionCopyText("Sq", 1);
  EXPECT_EQ(copy.find("Local variables in Sq\\1  (CALL Sq(2:a))\r\n"), 0u) << copy;
  // A Module that the compiler marked for an equation-count error gets no tab.
  Workspace.ProblemList[1]->Model.Unbalanced = 1;
  const std::vector<TSolutionTab> tabs = BuildSolutionTabs();
  EXPECT_EQ(std::find(tabs.begin(), tabs.end(), TSolutionTab{"Sq", 1}), tabs.end());
  EXPECT_TRUE(BuildSolutionPage("Sq", 1).Lists.empty());
  Workspace.ProblemList[1]->Model.Unbalanced = 0;

  r = kovtest::SolveFresh("SUBPROGRAM Cube(x : y)\n  y = x^3\nEND\nCALL Cube(2 : c)\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  TProblemRec* cube = Workspace.ProblemList[1];
  ASSERT_TRUE(cube->Model.IsSubprogram);
  EXPECT_GE(cube->Work.CallCount, 1);
  EXPECT_GE(cube->Work.CallTimeMs, 0);
  // 2 calls in 1250 ms: "2 calls, 1.25 sec".
  cube->Work.CallCount = 2;
  cube->Work.CallTimeMs = 1250;
  page = BuildSolutionPage("Cube", 1);
  ASSERT_FALSE(page.Lists.empty());
  EXPECT_EQ(page.Lists[0].Headings[0].Text, "Local variables in Subprogram Cube (2 calls, 1.25 sec)");
  cube->Work.CallCount = 1;
  cube->Work.CallTimeMs = 40;
  EXPECT_EQ(BuildSolutionPage("Cube", 1).Lists[0].Headings[0].Text,
            "Local variables in Subprogram Cube (1 call, 0.04 sec)");
  Settings.Preferences.ShowArraysFlag = 0;
}

// RUN from another program: the document is solved and its solution saved
// beside it in the Solution window's text form.
TEST(SolutionRun, RunSavesThroughTheSolutionText) {
  StartBatchEngine(FindDataFolder(""));
  SetSolutionSaver(&SaveSolution);
  kov::Run.BatchMode = false;
  ResetWorkspace();
  kovtest::TTempFolder dir("solution_run");
  const std::string doc = (dir / "pipe.kov").string();
  std::ofstream(doc) << "x = 3\ny = 2*x + 1\n";
  TOutsideControl control;
  TOutsideReply reply = control.Execute("RUN " + doc);
  ASSERT_FALSE(reply.Error) << reply.Message;
  std::ifstream in((dir / "pipe.TXT").string(), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // y = 2*3 + 1 = 7; each value is followed by a blank (no units), and an
  // empty line ends the file.
  EXPECT_EQ(text.str(), "x=3 \ny=7 \n\n");

  // A file that cannot be written is an error, not a success.
  const std::string blocked = (dir / "blocked.kov").string();
  std::ofstream(blocked) << "z = 1\n";
  std::filesystem::create_directory(dir / "blocked.TXT");
  std::filesystem::create_directory(dir / "blocked.TXT" / "inside");
  Workspace.DocumentSaved = true;
  reply = control.Execute("RUN " + blocked);
  EXPECT_TRUE(reply.Error);
  SetSolutionSaver(nullptr);
  kov::Run.ErrorCode = 0;
  kov::Run.BatchMode = false;
}

}  // namespace

// A library's Module, once the library is unloaded and the text no longer
// calls it, has no tab left after the next solve.
TEST(SolutionModules, AnUnloadedLibraryModuleLeavesNoTab) {
  SolutionView.Reset();
  kovtest::TTempFolder folder("solution_unloaded_module");
  const std::string path = folder.Dir() + "halve.lib";
  std::ofstream(path) << "MODULE Halve(x : y)\n  y = x/2\nEND\n";
  StartBatchEngine(FindDataFolder(""));
  ASSERT_TRUE(LoadLibraryFile(path, true));
  TBatchResult r = SolveEquationsText("CALL Halve(4 : h)\n", false);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  Settings.Preferences.ShowArraysFlag = 1;
  ApplyAutoLoad({TAutoLoadLine{LibraryPathOf(path), false}}, nullptr);
  ASSERT_TRUE(std::none_of(Workspace.ProblemList.begin(), Workspace.ProblemList.end(),
                           [](const TProblemRec* p) { return p && p->Model.Library; }));
  // The text replaced in the same workspace, as the window's F2 solves it.
  ASSERT_TRUE(PutEquationsText("a = 1\n", false, false));
  r = SolveLoadedWorkspace(false);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  bool tall = false;
  std::vector<std::string> captions;
  for (const TSolutionTab& t : ActivateSolution(tall)) captions.push_back(t.Caption);
  EXPECT_EQ(captions, std::vector<std::string>{"Main"});
  Settings.Preferences.ShowArraysFlag = 0;
}

// In complex mode the copy carries each complex value whole, as the window
// shows it: Z = 3+4i and b = 4i, not their real parts alone.
TEST(SolutionCopyComplex, BothPartsOfEveryComplexValue) {
  SolutionView.Reset();
  const TBatchResult r = kovtest::SolveFresh("$COMPLEX ON i\nZ = 3 + 4*i\nb = 4*i\nB[1] = 1 - 2*i\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  kov::Run.BatchMode = false;
  const std::string text = SolutionCopyText("Main", 0);
  EXPECT_NE(text.find("\r\nZ=3 + 4 i \r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\nb=4 i \r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\nB[1]=1 - 2 i \r\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("_r="), std::string::npos) << text;
  EXPECT_EQ(text.find("_i"), std::string::npos) << text;
  // Ctrl+A selects what the window shows: the real parts, which carry the
  // imaginary ones.
  for (const char* shown : {"Z_r", "b_r", "B_r[1]"}) Var(shown)->DisplayStyle = -1;
  EXPECT_EQ(SolutionCopyText("Main", 0), "b=4 i \r\nB[1]=1 - 2 i \r\nZ=3 + 4 i \r\n");
  SolutionView.Reset();
  kov::Run.Reset();
}
