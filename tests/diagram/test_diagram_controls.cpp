// The diagram's buttons, check boxes and radio groups without a display:
// where they stand, whether they show and work, what a calculate button runs,
// where new buttons go, the names that bind items to variables, the macro
// link's arguments and the quick update after a run-mode click.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/BatchSolve.h"
#include "app/Workspace.h"
#include "compiler/CompileState.h"
#include "compiler/VarTable.h"
#include "core/CompileStats.h"
#include "core/Globals.h"
#include "core/MessageNumbers.h"
#include "core/Records.h"
#include "core/RunState.h"
#include "core/Services.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "diagram/DiagramButtons.h"
#include "diagram/DiagramChoices.h"
#include "diagram/DiagramInputs.h"
#include "diagram/DiagramModel.h"
#include "diagram/DiagramRichText.h"
#include "macro/MacroRunner.h"
#include "TestTempFolder.h"

using namespace kov;

namespace {

class DiagramServices : public TWorkspaceServices {
 public:
  void CompileDiagramInputs() override { kov::CompileDiagramInputs(Diagram()); }
};

class DiagramControlsTest : public ::testing::Test {
 public:
  void SetUp() override {
    StartBatchEngine(FindDataFolder(""));
    Compile("y = 2*a\r\nh = 0\r\n");
    Diagram().Clear();
    Diagram().Shown = true;
    Workspace.UseDiagramInput = true;
    SetServices(&services_);
    kov::Run.ErrorCode = 0;
  }
  void TearDown() override {
    SetServices(nullptr);
    Diagram().Clear();
    Diagram().Shown = false;
    kov::Run.DiagramUpdating = false;
    ForgetTypedLinkTargets();
    ResetWorkspace();
  }
  static void Compile(const std::string& text) {
    const TBatchResult r = SolveEquationsText(text, true);
    ASSERT_TRUE(r.MessageNumber == 0 || r.ExitCode == 1) << r.MessageNumber;
  }
  // Main-program variable Name, made when absent.
  static int Var(const std::string& name) {
    const TCurrentProblemScope inMain(Workspace.MainProblem);
    kov::Run.ErrorCode = 0;
    return FindOrAddVariable(name, -1, -1);
  }
  static void SetValue(int n, Extended v) { Workspace.MainProblem->Var(n)->Value = v; }
  static void NoValue(int n) { Workspace.MainProblem->Var(n)->Value = BlankValue; }
  static Extended Value(const std::string& name) {
    const TCurrentProblemScope inMain(Workspace.MainProblem);
    const int n = FindVarIndex(name);
    return n > 0 ? Workspace.MainProblem->Var(n)->Value : BlankValue;
  }

 private:
  DiagramServices services_;
};

TDiagramButton Button(uint8_t kind, int16_t left, int16_t top, int16_t level = 0) {
  TDiagramButton b;
  b.Kind = kind;
  b.Level = level;
  b.Bounds = {left, top, static_cast<int16_t>(left + 70), static_cast<int16_t>(top + 25)};
  return b;
}

}  // namespace

TEST_F(DiagramControlsTest, ButtonsShowAndStandByTheirVariables) {
  const int hide = Var("b.hide"), left = Var("b.left"), top = Var("b.top");
  struct Case {
    const char* why;
    bool edit;
    Extended hideValue;  // BlankValue: no value
    uint8_t hiddenFlag;
    Extended leftValue;
    bool visible;
    int x, y;
  } cases[] = {
      {"edit mode: stored place, shown whatever the variables say", true, 1, 1, 400, true, 30, 40},
      {"0.0005 is within 0.001 of zero: shown", false, 0.0005L, 1, BlankValue, true, 30, 40},
      {"0.002 hides", false, 0.002L, 0, BlankValue, false, 30, 40},
      {"a negative value hides too", false, -1, 0, BlankValue, false, 30, 40},
      {"no value: the Hide flag decides", false, BlankValue, 1, BlankValue, false, 30, 40},
      {"no value and no flag: shown", false, BlankValue, 0, BlankValue, true, 30, 40},
      {"the .left variable places it, rounded", false, 0, 0, 120.6L, true, 121, 40},
  };
  for (const Case& c : cases) {
    TDiagramButton b = Button(dbCalculate, 30, 40);
    b.NameVar = static_cast<int16_t>(hide);
    b.XVar = static_cast<int16_t>(left);
    b.YVar = static_cast<int16_t>(top);
    b.Hidden = c.hiddenFlag;
    if (c.hideValue == BlankValue) NoValue(hide);
    else SetValue(hide, c.hideValue);
    if (c.leftValue == BlankValue) NoValue(left);
    else SetValue(left, c.leftValue);
    NoValue(top);
    const TItemPlace p = ButtonPlace(b, c.edit);
    EXPECT_EQ(p.Visible, c.visible) << c.why;
    if (c.visible) {
      EXPECT_EQ(p.Left, c.x) << c.why;
      EXPECT_EQ(p.Top, c.y) << c.why;
    }
  }
}

TEST_F(DiagramControlsTest, CheckBoxesAndRadioGroupsHideByRoundedValues) {
  const int hide = Var("c.hide"), color = Var("c.color"), top = Var("c.top");
  struct Case {
    const char* why;
    Extended hideValue;
    uint8_t hideFlag;
    bool visible;
  } cases[] = {
      {"0.4 rounds to 0: shown", 0.4L, 1, true},
      {"0.6 rounds to 1: hidden", 0.6L, 0, false},
      {"no value: the Hide option decides", BlankValue, 1, false},
      {"no value, option off: shown", BlankValue, 0, true},
  };
  for (const Case& c : cases) {
    if (c.hideValue == BlankValue) NoValue(hide);
    else SetValue(hide, c.hideValue);
    TDiagramCheckBox box;
    box.HideVar = static_cast<int16_t>(hide);
    box.Hide = c.hideFlag;
    EXPECT_EQ(CheckBoxPlace(box, false).Visible, c.visible) << c.why;
    EXPECT_TRUE(CheckBoxPlace(box, true).Visible) << "edit mode shows every box: " << c.why;
    TDiagramRadioGroup g;
    g.HideVar = static_cast<int16_t>(hide);
    g.Hide = c.hideFlag;
    uint32_t rgb = 0;
    EXPECT_EQ(RadioGroupPlace(g, false, rgb).Visible, c.visible) << c.why;
  }
  // Colour and position of a radio group by its variables, in run mode only.
  TDiagramRadioGroup g;
  g.Color = 0xFFFFFF;
  g.ColorVar = static_cast<int16_t>(color);
  g.PosVars = {0, static_cast<int16_t>(top), 0, 0};
  g.Top = 10;
  NoValue(hide);
  SetValue(color, 255);
  SetValue(top, 77.4L);
  uint32_t rgb = 0;
  TItemPlace p = RadioGroupPlace(g, false, rgb);
  EXPECT_EQ(rgb, 255u);
  EXPECT_EQ(p.Top, 77);
  p = RadioGroupPlace(g, true, rgb);
  EXPECT_EQ(rgb, 0xFFFFFFu) << "edit mode keeps the stored colour";
  EXPECT_EQ(p.Top, 10);
}

TEST_F(DiagramControlsTest, SaveAndLoadButtonsWorkOnlyWhenTheyCan) {
  struct Case {
    uint8_t kind;
    bool edit, solution, input, enabled;
  } cases[] = {
      {dbSaveInputs, true, false, false, true},   {dbSaveInputs, false, true, true, true},
      {dbSaveInputs, false, false, true, false},  {dbSaveInputs, false, true, false, false},
      {dbLoadInputs, false, false, true, true},   {dbLoadInputs, false, true, false, false},
      {dbLoadInputs, true, false, false, true},   {dbCalculate, false, false, false, true},
      {dbLink, false, false, false, true},
  };
  for (const Case& c : cases) {
    TDiagramButton b = Button(c.kind, 0, 0);
    EXPECT_EQ(ButtonEnabled(b, c.edit, c.solution, c.input), c.enabled)
        << int(c.kind) << " edit " << c.edit << " solution " << c.solution << " input " << c.input;
  }
}

TEST(DiagramCalcButton, ActionsMapToTheFrameCommandsOrQuietTableRuns) {
  struct Case {
    const char* why;
    int action;
    bool skip;
    int table, tabs;
    bool frame;
    std::string item;
    bool quiet, minMax, uncertainty, diagram;
    std::vector<int> tables;
  } cases[] = {
      {"Solve", caSolve, false, 0, 0, true, "Solve1", false, false, false, false, {}},
      {"Solve without confirmations is quiet", caSolve, true, 0, 0, true, "Solve1", true, false, false, false, {}},
      {"Solve Table asks its dialog", caSolveTable, false, 0, 3, true, "SolveTable1", false, false, false, false, {}},
      {"Solve Table with no table window: the dialog", caSolveTable, true, 0, 0, true, "SolveTable1", false, false,
       false, false, {}},
      {"Solve Table quietly over every tab", caSolveTable, true, 0, 3, false, "SolveTable1", true, false, false, true,
       {1, 2, 3}},
      {"Solve Table quietly over tab 2", caSolveTable, true, 2, 3, false, "SolveTable1", true, false, false, true, {2}},
      {"Min/Max", caMinMax, false, 0, 0, true, "MinMax1", false, false, false, false, {}},
      {"Min/Max Table quietly: min/max set, no diagram input", caMinMaxTable, true, 0, 2, false, "MinMaxTable1", true,
       true, false, false, {1, 2}},
      {"Uncertainty", caUncertainty, false, 0, 0, true, "UncertaintyPropagation1", false, false, false, false, {}},
      {"Uncertainty Table quietly", caUncertaintyTable, true, 1, 2, false, "UncertaintyPropagationTable1", true, false,
       true, false, {1}},
  };
  for (const Case& c : cases) {
    const TCalcPlan p = CalcButtonPlan(c.action, c.skip, c.table, c.tabs);
    EXPECT_EQ(p.FrameCommand, c.frame) << c.why;
    EXPECT_EQ(std::string(p.Item), c.item) << c.why;
    EXPECT_EQ(p.Quiet, c.quiet) << c.why;
    EXPECT_EQ(p.MinMax, c.minMax) << c.why;
    EXPECT_EQ(p.Uncertainty, c.uncertainty) << c.why;
    EXPECT_EQ(p.UseDiagramInput, c.diagram) << c.why;
    EXPECT_EQ(p.Tables, c.tables) << c.why;
  }
}

TEST_F(DiagramControlsTest, QuietTableRunsTakeTheirRangeFromTheTableOrItsRunVariables) {
  const int low = Var("run_low"), high = Var("run_high"), late = Var("run_late"), round = Var("run_round");
  SetValue(low, 2);
  SetValue(high, 0);     // no run of a 3-run table
  SetValue(late, 5);
  SetValue(round, 2.6);  // rounds to run 3
  const uint8_t warnings = Settings.Preferences.DisplayWarningsPref;
  int asked = 0;
  bool answer = true;
  const TRunQuestion question = [&] { ++asked; return answer; };
  struct Case {
    const char* why;
    int firstRun, lastRun, firstVar, lastVar;
    bool warnings, yes;
    bool go;
    int first, last, asks;
  } cases[] = {
      {"the table's own range", 2, 3, 0, 0, true, true, true, 2, 3, 0},
      {"no last run: up to the last row", 0, 0, 0, 0, true, true, true, 1, 3, 0},
      {"a first-run variable", 1, 0, low, 0, true, true, true, 2, 3, 0},
      {"a first-run variable's value is rounded", 1, 0, round, 0, true, true, true, 3, 3, 0},
      {"a last-run variable", 1, 3, 0, low, true, true, true, 1, 2, 0},
      {"first run out of range, Yes: run 1", 2, 3, high, 0, true, true, true, 1, 3, 1},
      {"first run out of range, No: the table is not run", 2, 3, high, 0, true, false, false, 0, 0, 1},
      {"first run out of range, warnings off: run 1 unasked", 2, 3, high, 0, false, false, true, 1, 3, 0},
      {"last run beyond the rows, Yes: the last row", 1, 2, 0, late, true, true, true, 1, 3, 1},
      {"a run variable that does not exist leaves the table's range", 2, 2, 9999, 9999, true, false, true, 2, 2, 0},
  };
  for (const Case& c : cases) {
    Settings.Preferences.DisplayWarningsPref = c.warnings ? 1 : 0;
    answer = c.yes;
    asked = 0;
    int32_t first = 0, last = 0;
    EXPECT_EQ(CalcButtonRunRange(c.firstRun, c.lastRun, c.firstVar, c.lastVar, 3, question, first, last), c.go)
        << c.why;
    if (c.go) {
      EXPECT_EQ(first, c.first) << c.why;
      EXPECT_EQ(last, c.last) << c.why;
    }
    EXPECT_EQ(asked, c.asks) << c.why;
  }
  // Message 479 names the variable, the runs allowed and its value.
  Settings.Preferences.DisplayWarningsPref = 1;
  answer = false;
  int32_t first = 0, last = 0;
  EXPECT_FALSE(CalcButtonRunRange(1, 3, late, 0, 3, question, first, last));
  EXPECT_EQ(kov::Run.MessageParams[1], "run_late");
  EXPECT_EQ(kov::Run.MessageParams[2], "1");
  EXPECT_EQ(kov::Run.MessageParams[3], "3");
  EXPECT_EQ(kov::Run.MessageParams[4], "5");
  Settings.Preferences.DisplayWarningsPref = warnings;
}

TEST(DiagramPlotButtons, DeletingAPlotDropsItsButtonsAndRenumbersLaterOnes) {
  TDiagramModel m;
  auto plotButton = [](int16_t plot, const char* caption) {
    TDiagramButton b = Button(dbPlot, 10, 10);
    b.Setting = plot;
    b.Caption = caption;
    return b;
  };
  m.Buttons = {plotButton(1, "one"), plotButton(2, "two"), plotButton(3, "three"), plotButton(2, "two again")};
  // A calculate button whose action number equals the deleted plot is no plot button.
  TDiagramButton solveTable = Button(dbCalculate, 10, 50);
  solveTable.Setting = caSolveTable;
  m.Buttons.push_back(solveTable);
  TDiagramButton link = Button(dbLink, 10, 90);
  link.Setting = 3;  // laDistributable: above the deleted plot, left alone
  m.Buttons.push_back(link);

  EXPECT_EQ(RemoveDiagramPlotItems(2, m), 2);
  std::vector<std::pair<std::string, int>> left;
  for (const TDiagramButton& b : m.Buttons) left.emplace_back(b.Caption, b.Setting);
  const std::vector<std::pair<std::string, int>> expected = {
      {"one", 1}, {"three", 2}, {"", caSolveTable}, {"", 3}};
  EXPECT_EQ(left, expected);

  // Deleting the last plot then leaves plot 1's button alone.
  EXPECT_EQ(RemoveDiagramPlotItems(2, m), 1);
  EXPECT_EQ(m.Buttons.size(), 3u);
  EXPECT_EQ(m.Buttons[0].Setting, 1);
  EXPECT_EQ(RemoveDiagramPlotItems(5, m), 0);
}

TEST(DiagramCalcButton, StatusBarDescribesTheButton) {
  TDiagramButton b = Button(dbCalculate, 0, 0);
  b.Setting = caSolveTable;
  b.TableChoice = 2;
  EXPECT_EQ(ButtonDescription(b), " Solve table 2");
  b.Kind = dbLink;
  b.Setting = laMacro;
  b.Target = "RUN.EMF";
  EXPECT_EQ(ButtonDescription(b), " Play macro RUN.EMF");
  b.Setting = laNone;
  EXPECT_EQ(ButtonDescription(b), "");
}

TEST(DiagramNewButtons, CalculateButtonsCascadeAndPrintButtonsStack) {
  TDiagramModel m;
  // Three calculate buttons on an empty window, then one on a window only
  // 40 pixels high: pulled up so that it ends at the client's bottom.
  const int expect[][2] = {{25, 25}, {35, 35}, {45, 45}};
  for (const auto& e : expect) {
    const TSmallRect r = NewCalcButtonBounds(m, 0, 80, 25, 300);
    EXPECT_EQ(r.Left, e[0]);
    EXPECT_EQ(r.Top, e[1]);
    TDiagramButton b = Button(dbCalculate, r.Left, r.Top);
    b.Bounds = r;
    m.Buttons.push_back(b);
  }
  EXPECT_EQ(NewCalcButtonBounds(m, 0, 80, 25, 40).Top, 15) << "40 - 25";
  EXPECT_EQ(NewCalcButtonBounds(m, 1, 80, 25, 300).Left, 25) << "another level starts afresh";

  TPrintButtonPlace place;
  int left = 0, top = 0;
  NewPrintButtonPlace(m, 0, 500, 300, place, left, top);
  EXPECT_EQ(left, 10);
  EXPECT_EQ(top, 10);
  EXPECT_EQ(place.Caption, "Print");
  TDiagramButton p = Button(dbPrint, 200, 150);
  p.Caption = "Print the plant";
  m.Buttons.push_back(p);
  NewPrintButtonPlace(m, 0, 500, 300, place, left, top);
  EXPECT_EQ(left, 200) << "on top of the last print button";
  EXPECT_EQ(top, 150);
  EXPECT_EQ(place.Caption, "Print the plant");
  // The place is remembered after that button is gone, limited to the client.
  m.Buttons.pop_back();
  NewPrintButtonPlace(m, 0, 180, 100, place, left, top);
  EXPECT_EQ(left, 155);
  EXPECT_EQ(top, 85);
}

TEST(DiagramRadioGroups, PreviewHeightCellsAndButtonCount) {
  EXPECT_EQ(RadioPreviewHeight(8, 3, 10), 89) << "(9 div 3) x 23 + 20";
  EXPECT_EQ(RadioPreviewHeight(3, 1, 10), 112);
  EXPECT_EQ(RadioPreviewHeight(8, 1, 18), 203) << "at most 203";
  // Seven buttons in three columns: three rows, filled down the columns.
  int row = 0, column = 0;
  RadioButtonCell(3, 7, 3, row, column);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(column, 1);
  RadioButtonCell(6, 7, 3, row, column);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(column, 2);

  TDiagramRadioGroup g;
  g.Buttons = {"a", "b", "c", "d", "e"};
  g.ButtonTexts = {"x=1", "x=2", "x=3", "x=4", "x=5"};
  g.Chosen = 4;
  SetRadioButtonCount(g, 3);
  EXPECT_EQ(g.Buttons, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(g.ButtonTexts, (std::vector<std::string>{"x=1", "x=2", "x=3"})) << "buttons 4 and 5 lose their statements";
  EXPECT_EQ(g.Chosen, 0);
  SetRadioButtonCount(g, 4);
  EXPECT_EQ(g.Buttons.back(), "Button 4");
  EXPECT_EQ(g.ButtonTexts.back(), "");
}

TEST_F(DiagramControlsTest, NamesBindItemsToTheirVariables) {
  TItemBinding b;
  ASSERT_TRUE(BindItemName(" pump ", true, true, b));
  EXPECT_GT(b.Left, 0);
  EXPECT_EQ(b.Left, Var("PUMP.LEFT")) << "names compare without regard to case";
  EXPECT_EQ(b.Top, Var("pump.top"));
  EXPECT_EQ(b.Hide, Var("pump.hide"));
  EXPECT_EQ(b.Color, Var("pump.color"));
  EXPECT_EQ(b.FileName, Var("pump.filename$"));
  EXPECT_EQ(Workspace.MainProblem->Var(b.Hide)->Guess, 0) << "the hide variable's guess is 0";
  EXPECT_EQ(BoundItemName(b.Left), "pump");
  TItemBinding again;
  ASSERT_TRUE(BindItemName("PUMP", false, false, again));
  EXPECT_EQ(again.Left, b.Left) << "an existing variable is reused";
  EXPECT_EQ(again.Color, 0);

  for (const char* refused : {"pump.a", "1pump", "a(b"}) {
    const int before = Workspace.MainProblem->Model.VariableCount;
    TItemBinding none;
    EXPECT_FALSE(BindItemName(refused, false, false, none)) << refused;
    EXPECT_EQ(Workspace.MainProblem->Model.VariableCount, before) << "nothing made for " << refused;
  }
  TItemBinding empty;
  EXPECT_TRUE(BindItemName("   ", false, false, empty));
  EXPECT_EQ(empty.Left, 0);
}

TEST_F(DiagramControlsTest, MacroLinkArguments) {
  // The splitter: blanks and list separators outside brackets end an argument.
  std::string rest = "A[1,2] B";
  EXPECT_EQ(NextMacroArgument(rest, ','), "A[1,2]");
  EXPECT_EQ(NextMacroArgument(rest, ','), "B");
  EXPECT_EQ(rest, "");
  rest = "a,b";
  EXPECT_EQ(NextMacroArgument(rest, ','), "a");
  EXPECT_EQ(rest, "b");
  kov::Run.ErrorCode = 0;
  rest = "f(x)";
  EXPECT_EQ(NextMacroArgument(rest, ','), "");
  EXPECT_EQ(kov::Run.ErrorCode, msgIllegalVariableName);
  EXPECT_EQ(rest, "f(x)") << "the text is left as it was";

  // x names a variable holding 3 (fixed format, two digits): its value
  // passes; a number and a quoted string pass as written, upper-cased.
  const int x = Var("x");
  SetValue(x, 3);
  Workspace.MainProblem->Var(x)->Format = {1, 2};
  TMacroLink link = ReadMacroLink("run.emf x, 2.5, 'abc'");
  EXPECT_EQ(link.Error, 0);
  EXPECT_EQ(link.File, "run.emf") << "named as written: letter case tells files apart";
  EXPECT_EQ(link.Arguments, (std::vector<std::string>{"3.00", "2.5", "'ABC'"}));
  EXPECT_TRUE(link.HasArguments);
  link = ReadMacroLink("macro.txt 1");
  EXPECT_EQ(link.Error, msgMacroFileExtension);
  link = ReadMacroLink("m.emf 1 (2)");
  EXPECT_EQ(link.Error, msgIllegalVariableName);
  EXPECT_EQ(link.Arguments, (std::vector<std::string>{"1"})) << "arguments before the parenthesis are kept";
  link = ReadMacroLink("m.emf");
  EXPECT_FALSE(link.HasArguments);

  // Under a decimal comma the value still reaches the macro with the point
  // (a macro is point text everywhere), a number written with the comma too;
  // a blank separates the arguments there as well.
  const char savedList = Settings.ListSeparator;
  SetDecimalSeparator(',');
  Settings.ListSeparator = ';';
  SetValue(x, 2.5L);
  link = ReadMacroLink("run.emf x; 1,5 x");
  EXPECT_EQ(link.Error, 0);
  EXPECT_EQ(link.Arguments, (std::vector<std::string>{"2.50", "1.5", "2.50"}));

  // What the macro does with them: an assignment and a command that reads a
  // number both take the value the variable holds (2.5, the link's value).
  kovtest::TTempFolder folder("macro_link_comma");
  const int y = Var("p");
  const int z = Var("q");
  SetValue(y, 0);
  SetValue(z, 0);
  Macro.Arguments = link.Arguments;
  RunMacroLines({"p = %%1", "q = %%2", "VARINFO q GUESS=%%1"}, "link.emf", folder.Dir());
  Macro.Arguments.clear();
  SetDecimalSeparator('.');
  Settings.ListSeparator = savedList;
  EXPECT_EQ(Macro.ErrorNumber, 0) << Macro.ErrorText;
  EXPECT_EQ(Workspace.MainProblem->Var(y)->Value, 2.5L);
  EXPECT_EQ(Workspace.MainProblem->Var(z)->Value, 1.5L);
  EXPECT_EQ(Workspace.MainProblem->Var(z)->Guess, 2.5L);
}

TEST(DiagramLinks, TargetsFromDocumentsAskFirstAndLookupNames) {
  ForgetTypedLinkTargets();
  EXPECT_TRUE(LinkTargetNeedsQuestion("/usr/bin/true"));
  NoteLinkTargetTyped(" /usr/bin/true ");
  EXPECT_FALSE(LinkTargetNeedsQuestion("/usr/bin/true")) << "the user typed it this session";
  EXPECT_TRUE(LinkTargetNeedsQuestion("/usr/bin/false"));
  ForgetTypedLinkTargets();
  EXPECT_EQ(LookupLinkTableName("/data/steam.LKT"), "steam");
  EXPECT_EQ(LookupLinkTableName("/data/points.csv"), "points") << "any letter case";
  EXPECT_EQ(LookupLinkTableName("/data/readme.dat"), "readme.dat");
}

TEST_F(DiagramControlsTest, ClickUpdatesOnlyWithExecuteOnChange) {
  // y = 2*a with a set by the check box: the quick update after a click
  // compiles the box's statements only with execute-on-change, and then
  // solves the one-unknown equation y = 2*3 = 6.
  TDiagramCheckBox c;
  c.UncheckedText = "a = 1\r\n";
  c.CheckedText = "a = 3\r\n";
  c.ExecuteOnChange = 1;
  Diagram().CheckBoxes.push_back(c);
  Workspace.DocumentSaved = true;
  ASSERT_TRUE(ClickCheckBox(Diagram(), 0));
  EXPECT_EQ(Diagram().CheckBoxes[0].Checked, 1);
  EXPECT_FALSE(Workspace.DocumentSaved);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_NEAR(static_cast<double>(Value("Y")), 6.0, 1e-12);
  ASSERT_TRUE(ClickCheckBox(Diagram(), 0));
  EXPECT_NEAR(static_cast<double>(Value("Y")), 2.0, 1e-12);

  // Without the flag the update leaves the box's lists out: a has no value.
  Diagram().CheckBoxes[0].ExecuteOnChange = 0;
  ASSERT_TRUE(ClickCheckBox(Diagram(), 0));
  EXPECT_FALSE(VarHasValue(Var("y"))) << "y = 2*a stays unsolved";
  EXPECT_EQ(kov::Run.ErrorCode, 0) << "a failing update is dropped without a message";

  // A radio group: the choice changes and the chosen statements count.
  Diagram().CheckBoxes.clear();
  TDiagramRadioGroup g;
  g.Buttons = {"one", "two"};
  g.ButtonTexts = {"a = 10", "a = 20"};
  g.ExecuteOnChange = 1;
  Diagram().RadioGroups.push_back(g);
  EXPECT_FALSE(ChooseRadioButton(Diagram(), 0, 0)) << "the same choice changes nothing";
  EXPECT_FALSE(ChooseRadioButton(Diagram(), 0, 2)) << "no third button";
  ASSERT_TRUE(ChooseRadioButton(Diagram(), 0, 1));
  EXPECT_EQ(Diagram().RadioGroups[0].Chosen, 1);
  EXPECT_NEAR(static_cast<double>(Value("Y")), 40.0, 1e-12);
}

TEST_F(DiagramControlsTest, AFormattedTextShowsAVariableWithoutAValueAsNoValue) {
  // Opened but not yet solved, a variable holds the unset mark; a blank one
  // the blank value. Neither is a number to show.
  struct TCase {
    const char* why;
    Extended value;
    const char* shown;
  } const cases[] = {
      {"a value", 2.5L, "2.50"},
      {"the unset mark of a variable not solved yet", UnsetMark, "????"},
      {"the blank value", BlankValue, "????"},
  };
  const int p = Var("p");
  Workspace.MainProblem->Var(p)->Format = {1, 2};
  const TVariableLookup lookup = MainProgramVariables();
  for (const TCase& c : cases) {
    SetValue(p, c.value);
    const TReferencedVariable r = lookup("p");
    EXPECT_TRUE(r.Found) << c.why;
    EXPECT_EQ(r.ValueText, c.shown) << c.why;
  }
}
