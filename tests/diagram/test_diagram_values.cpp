// The diagram's text items and the variables: what inputs and outputs show,
// typed values and their limits, the tab order, hot-area rectangles and the
// removal of hot areas, and the layout of one item measured with fixed
// character widths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/BatchSolve.h"
#include "app/Workspace.h"
#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/Records.h"
#include "core/Rounding.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "diagram/DiagramButtons.h"
#include "diagram/DiagramModel.h"
#include "diagram/DiagramPaint.h"
#include "diagram/DiagramValues.h"

using namespace kov;

namespace {

// Every character 10 pixels wide (7 in the small font), lines 20 high.
class FixedMetrics : public TDiagramTextMetrics {
 public:
  int Width(const std::string& text, TDiagramRunFont font) const override {
    int n = 0;
    for (char c : text) n += c == StaleMarker ? 0 : 1;
    return n * (font.Small ? 7 : 10);
  }
  int Height() const override { return 20; }
};

class DiagramValuesTest : public ::testing::Test {
 public:
  void SetUp() override {
    StartBatchEngine(FindDataFolder(""));
    // x and y solved; z is named by no equation; s$ is a string.
    const TBatchResult r = SolveEquationsText("x = 3\r\ny = 2*x\r\ns$ = 'water'\r\n", false);
    ASSERT_EQ(r.MessageNumber, 0);
    ASSERT_TRUE(Workspace.SolutionAvailable);
    Diagram().Clear();
    x = Find("X");
    y = Find("Y");
    s = Find("S$");
    ASSERT_GT(x, 0);
    ASSERT_GT(y, 0);
    ASSERT_GT(s, 0);
    Var(y)->Format = MakeFormat(fkFixed, 2);
    Var(y)->Units = "m/s2";
    Settings.Preferences.Subscripts = 1;
  }
  void TearDown() override {
    Diagram().Clear();
    ResetWorkspace();
  }
  static int Find(const std::string& name) {
    TProblemRec* m = Workspace.MainProblem;
    for (int i = 1; i <= m->Model.VariableCount; ++i)
      if (m->Var(i) && UpperAscii(m->Var(i)->Name) == name) return i;
    return 0;
  }
  // A variable that no equation names, made after the solution.
  int Unused(const std::string& name) {
    TProblemRec* m = Workspace.MainProblem;
    const int n = ++m->Model.VariableCount;
    if (static_cast<int>(m->Model.Variables.size()) <= n) m->Model.Variables.resize(static_cast<size_t>(n) + 1);
    m->Model.Variables[static_cast<size_t>(n)] = std::make_unique<TVariableRec>();
    Var(n)->Name = name;
    Var(n)->Value = UnsetMark;
    return n;
  }
  static TVariableRec* Var(int i) { return Workspace.MainProblem->Var(i); }
  static TDiagramTextRec Item(uint8_t kind, int var) {
    TDiagramTextRec t;
    t.Kind = kind;
    t.VarIndex = static_cast<int16_t>(var);
    return t;
  }
  int x = 0, y = 0, s = 0;
};

}  // namespace

TEST_F(DiagramValuesTest, WhatInputsAndOutputsShow) {
  const int z = Unused("z");
  struct Case {
    TDiagramTextRec item;
    bool solution;
    std::string text;
    const char* why;
  };
  TDiagramTextRec plainOut = Item(dkOutput, y);
  plainOut.ShowName = plainOut.ShowUnits = 0;
  TDiagramTextRec in = Item(dkInput, y);
  in.Text = "2.5";
  TDiagramTextRec dropName = Item(dkInput, s);
  dropName.HasDropDown = true;
  TDiagramTextRec dropBare = dropName;
  dropBare.ShowName = 0;
  TDiagramTextRec text = Item(dkText, 0);
  text.Text = "Pump";
  const std::string stale = std::string(1, StaleMarker);
  const Case cases[] = {
      {Item(dkOutput, y), true, "y = 6.00 [m/s\\u2]", "a solved output: name, value in its format, raised units"},
      {plainOut, true, "6.00", "no name, no units"},
      {Item(dkOutput, y), false, "y = " + stale + "6.00" + stale + " [m/s\\u2]", "no solution: the value is stale"},
      {Item(dkOutput, z), true, "????", "no value at all: the marks alone"},
      {Item(dkOutput, s), true, "s$ = water", "a string output shows its string"},
      {Item(dkOutput, s), false, "s$ = water", "a string without a solution: its text, no control marks"},
      {in, true, "y = 2.5  [m/s\\u2]", "an input shows its typed text with two blanks before the units"},
      {dropName, true, "s$= ", "a drop-down input: the name and '= '"},
      {dropBare, true, " ", "a drop-down input without its name: one blank"},
      {text, true, "Pump", "a text is its text"},
  };
  for (const Case& c : cases) {
    Workspace.SolutionAvailable = c.solution;
    EXPECT_EQ(ComposeTextItem(c.item, true).Text(), c.text) << c.why;
  }
  Workspace.SolutionAvailable = true;
  EXPECT_TRUE(ComposeTextItem(Item(dkOutput, 999), true).Nothing) << "a variable that is gone: nothing is drawn";
  // A variable that takes no part while a solution stands shows the marks.
  Var(z)->Value = 4;
  EXPECT_EQ(ComposeTextItem(Item(dkOutput, z), true).Value, "????");
}

TEST_F(DiagramValuesTest, DisplayUnitsRaiseExponentsAfterUnitLetters) {
  const struct {
    const char* units;
    const char* shown;
  } cases[] = {
      {"m2", "m\\u2"},         {"kg/m3", "kg/m\\u3"},     {"m2/s", "m2/s"},  // a digit before "/" stays
      {"m^2", "m^2"},          {"1/s", "1/s"},            {"s-1", "s\\u-1"},
      {"kJ/kg-K", "kJ/kg-K"},  {"OHM", "\\sW\\"},         {"-", "-"},
  };
  for (const auto& c : cases) EXPECT_EQ(DiagramDisplayUnits(c.units, true), c.shown) << c.units;
  EXPECT_EQ(DiagramDisplayUnits("m2", false), "m2") << "formatted names off: as typed";
}

TEST_F(DiagramValuesTest, TypedValuesAndTheirLimits) {
  Var(y)->Lower = 0;
  Var(y)->Upper = 100;
  struct Case {
    std::string typed;
    TInputOutcome outcome;
    int message;
    std::string params[3];
    const char* why;
  } cases[] = {
      {"12.5", TInputOutcome::Stored, 0, {}, "a number within the limits"},
      {" 7 ", TInputOutcome::Stored, 0, {}, "blanks around it"},
      {"abc", TInputOutcome::NotANumber, 437, {"y"}, "letters"},
      {"150", TInputOutcome::OutOfRange, 438, {"y", "0.00", "100.00"}, "above the upper limit, limits in y's format"},
      {"-1", TInputOutcome::OutOfRange, 438, {"y", "0.00", "100.00"}, "below the lower limit"},
  };
  for (const Case& c : cases) {
    TDiagramTextRec item = Item(dkInput, y);
    item.Text = "1.00";
    item.Value = 1;
    Var(y)->Value = 1;
    Workspace.SolutionAvailable = true;
    const TInputCommit r = CommitInputText(item, c.typed);
    EXPECT_EQ(r.Outcome, c.outcome) << c.why;
    EXPECT_EQ(r.Message, c.message) << c.why;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(r.Params[k], c.params[k]) << c.why << " parameter " << k + 1;
    if (c.outcome == TInputOutcome::Stored) {
      bool ok = false;
      const Extended v = TextToValue(TrimBlanks(c.typed), ok);
      EXPECT_EQ(item.Value, v) << c.why;
      EXPECT_EQ(Var(y)->Value, v) << c.why;
      EXPECT_EQ(item.Text, FormatNumberPlain(v, Var(y)->Format)) << c.why;
    } else {
      EXPECT_EQ(item.Value, 1) << c.why << ": nothing changes";
      EXPECT_EQ(Var(y)->Value, 1) << c.why << ": the variable keeps its value";
      EXPECT_EQ(item.Text, "1.00") << c.why;
    }
    EXPECT_EQ(Workspace.SolutionAvailable, c.outcome == TInputOutcome::NotANumber) << c.why;
  }
  // -9999 is no limit.
  Var(y)->Lower = Var(y)->Upper = UnsetMark;
  TDiagramTextRec item = Item(dkInput, y);
  EXPECT_EQ(CommitInputText(item, "1E6").Outcome, TInputOutcome::Stored);
  // A string input takes its text as guess and value.
  TDiagramTextRec text = Item(dkInput, s);
  EXPECT_EQ(CommitInputText(text, "air").Outcome, TInputOutcome::Stored);
  EXPECT_EQ(GetStringConstant(RoundHalfEvenToInt(Var(s)->Value)), "air");
  EXPECT_EQ(Var(s)->Guess, Var(s)->Value);
  EXPECT_EQ(text.Text, "air");
}

TEST_F(DiagramValuesTest, RunModePlaceColourAndVisibilityFollowVariables) {
  const int left = Unused("p.left"), hide = Unused("p.hide"), color = Unused("p.color");
  TDiagramTextRec t = Item(dkText, 0);
  t.Text = "Pump";
  t.Bounds = {20, 30, 80, 50};
  t.LeftVar = static_cast<int16_t>(left);
  t.HideVar = static_cast<int16_t>(hide);
  t.ColorVar = static_cast<int16_t>(color);
  t.TextColor = 0x123456;
  // Without values the stored look stands.
  EXPECT_EQ(TextItemRect(t, true), (TIntRect{20, 30, 80, 50}));
  EXPECT_TRUE(TextItemVisible(t, true));
  Var(left)->Value = 102.5;  // halves go to the even neighbour
  Var(color)->Value = 255;
  EXPECT_EQ(TextItemRect(t, true), (TIntRect{102, 30, 162, 50}));
  EXPECT_EQ(TextItemRect(t, false), (TIntRect{20, 30, 80, 50})) << "edit mode ignores the variables";
  EXPECT_EQ(TextItemColor(t, true), 0xFF0000u) << "RGB(255,0,0) is red";
  EXPECT_EQ(TextItemColor(t, false), 0x123456u);
  // The variable holds an RGB() number: red + 256 green + 65536 blue.
  const struct {
    Extended value;
    uint32_t rgb;
  } colours[] = {{65536.0 * 255, 0x0000FFu}, {256.0 * 255, 0x00FF00u}, {0x12 + 256.0 * 0x34 + 65536.0 * 0x56, 0x123456u}};
  for (const auto& c : colours) {
    Var(color)->Value = c.value;
    EXPECT_EQ(TextItemColor(t, true), c.rgb) << static_cast<double>(c.value);
  }
  Var(color)->Value = 255;
  const struct {
    Extended hideValue;
    uint8_t hidden;
    bool shown;
  } cases[] = {{0, 1, true}, {1, 0, false}, {0.5, 0, false}, {UnsetMark, 1, false}, {UnsetMark, 0, true}};
  for (const auto& c : cases) {
    Var(hide)->Value = c.hideValue;
    t.Hidden = c.hidden;
    EXPECT_EQ(TextItemVisible(t, true), c.shown) << static_cast<double>(c.hideValue) << " hidden " << int(c.hidden);
    EXPECT_TRUE(TextItemVisible(t, false)) << "edit mode draws every item";
  }
}

TEST_F(DiagramValuesTest, TabWalksTheInputsOfTheLevel) {
  const int hide = Unused("q.hide");
  TDiagramModel& m = Diagram();
  m.NewText("", dkInput, 0).VarIndex = static_cast<int16_t>(x);     // 0
  m.NewText("label", dkText, 0);                                     // 1
  m.NewText("", dkInput, 1).VarIndex = static_cast<int16_t>(y);     // 2: another level
  TDiagramTextRec& hidden = m.NewText("", dkInput, 0);               // 3: hidden
  hidden.VarIndex = static_cast<int16_t>(y);
  hidden.Hidden = 1;
  TDiagramTextRec& half = m.NewText("", dkInput, 0);                 // 4: .hide 0.5 still takes Tab
  half.VarIndex = static_cast<int16_t>(y);
  half.HideVar = static_cast<int16_t>(hide);
  Var(hide)->Value = 0.5;
  EXPECT_EQ(NextTabInput(m, 0, -1), 0);
  EXPECT_EQ(NextTabInput(m, 0, 0), 4);
  EXPECT_EQ(NextTabInput(m, 0, 4), -1) << "after the last input: the buttons";
  EXPECT_EQ(NextTabInput(m, 1, -1), 2);
  Var(hide)->Value = 1;
  EXPECT_EQ(NextTabInput(m, 0, 0), -1);
}

TEST_F(DiagramValuesTest, HotAreaRectanglesAndClicks) {
  TDiagramModel& m = Diagram();
  TDiagramHotArea& a = m.AddHotArea("Pump", {10, 20, 60, 50}, 0);
  EXPECT_EQ(HotAreaRect(a), (TIntRect{10, 20, 60, 50}));
  const int w = Unused("pump.width");
  Var(w)->Value = 100;
  a.Settings[2] = static_cast<int16_t>(w);
  EXPECT_EQ(HotAreaRect(a), (TIntRect{10, 20, 110, 50})) << "the width follows its variable";
  m.AddHotArea("Tank", {200, 200, 250, 250}, 1);
  EXPECT_EQ(HotAreaAt(m, 0, 100, 30, false), 0);
  EXPECT_EQ(HotAreaAt(m, 0, 120, 30, false), -1);
  EXPECT_EQ(HotAreaAt(m, 0, 210, 210, false), -1) << "another level's hot area";
  EXPECT_EQ(HotAreaAt(m, 1, 210, 210, false), 1);
  m.HotAreas[0].Enabled = 0;
  EXPECT_EQ(HotAreaAt(m, 0, 30, 30, false), -1) << "disabled";
  EXPECT_EQ(HotAreaAt(m, 0, 30, 30, true), 0) << "disabled, but Ctrl and Shift are held";
}

TEST_F(DiagramValuesTest, DeletingAHotAreaTakesItsWindowsAndRenumbersTheRest) {
  TDiagramModel& m = Diagram();
  m.AddHotArea("A", {0, 0, 50, 50}, 0);          // window 1, on the main window
  m.AddHotArea("B", {0, 0, 50, 50}, 1);          // window 2, on A's window
  m.AddHotArea("C", {60, 0, 110, 50}, 0);        // window 3, on the main window
  m.NewText("on main", dkText, 0);
  m.NewText("on A", dkText, 1);
  m.NewText("on B", dkText, 2);
  m.NewText("on C", dkText, 3);
  TDiagramButton b;
  b.Level = 3;
  m.Buttons.push_back(b);
  DeleteHotArea(m, 0);
  ASSERT_EQ(m.HotAreas.size(), 1u);
  EXPECT_EQ(m.HotAreas[0].Name, "C");
  EXPECT_EQ(m.HotAreas[0].Level, 0);
  ASSERT_EQ(m.ChildWindows.size(), 1u);
  EXPECT_EQ(m.HotAreas[0].Child, 0);
  EXPECT_EQ(m.ChildWindows[0].Level, 1) << "C's window moves down two levels";
  ASSERT_EQ(m.Texts.size(), 2u);
  EXPECT_EQ(m.Texts[0].Text, "on main");
  EXPECT_EQ(m.Texts[1].Text, "on C");
  EXPECT_EQ(m.Texts[1].Level, 1);
  ASSERT_EQ(m.Buttons.size(), 1u);
  EXPECT_EQ(m.Buttons[0].Level, 1);
  // Two hot areas sharing a window: deleting one keeps the window.
  m.AddHotArea("c", {0, 60, 50, 110}, 0);
  ASSERT_EQ(m.HotAreas[1].Child, m.HotAreas[0].Child);
  DeleteHotArea(m, 0);
  ASSERT_EQ(m.HotAreas.size(), 1u);
  EXPECT_EQ(m.ChildWindows.size(), 1u);
  EXPECT_EQ(m.Texts.size(), 2u);
}

// Child-window links hold the position of their hot area: deleting a hot
// area drops the links to the windows that went and renumbers the links to
// those that stay.
TEST_F(DiagramValuesTest, DeletingAHotAreaFollowsTheChildWindowLinks) {
  TDiagramModel& m = Diagram();
  m.AddHotArea("A", {0, 0, 50, 50}, 0);    // 1, on the main window
  m.AddHotArea("B", {0, 0, 50, 50}, 1);    // 2, on A's window
  m.AddHotArea("C", {60, 0, 110, 50}, 0);  // 3, on the main window
  struct Case {
    const char* Target;
    const char* After;  // nullptr: the link goes
  } cases[] = {{"1", nullptr}, {"2", nullptr}, {"3", "1"}, {"0", "0"}, {"9", "9"}};
  for (const Case& c : cases) {
    TDiagramButton b;
    b.Kind = dbLink;
    b.Setting = laChildWindow;
    b.Caption = c.Target;
    b.Target = c.Target;
    m.Buttons.push_back(b);
  }
  TDiagramButton other;
  other.Kind = dbLink;
  other.Setting = laDocument;
  other.Caption = other.Target = "1";
  m.Buttons.push_back(other);
  DeleteHotArea(m, 0);
  std::vector<std::string> targets;
  for (const TDiagramButton& b : m.Buttons) targets.push_back(b.Caption + ":" + b.Target);
  std::vector<std::string> expected;
  for (const Case& c : cases)
    if (c.After) expected.push_back(std::string(c.Target) + ":" + c.After);
  expected.push_back("1:1");
  EXPECT_EQ(targets, expected);
}

TEST_F(DiagramValuesTest, LayoutOfTextItems) {
  const FixedMetrics metrics;
  TDiagramTextContext edit;
  edit.RunMode = false;
  // A plain text measured for the first time.
  TDiagramTextRec t = Item(dkText, 0);
  t.Text = "Plant";
  TTextItemLayout l = LayoutTextItem(t, edit, metrics);
  EXPECT_FALSE(l.Formatted);
  EXPECT_EQ(l.Rect, (TIntRect{25, 50, 75, 70}));
  EXPECT_EQ(l.NewBounds, (TSmallRect{25, 50, 77, 72})) << "an edge not measured before gets 2 to spare";
  EXPECT_TRUE(l.Fill);
  EXPECT_EQ(l.FillRect, (TIntRect{23, 48, 77, 72}));
  KeepTextItemLayout(t, l);
  t.Framed = 1;
  l = LayoutTextItem(t, edit, metrics);
  EXPECT_EQ(l.NewBounds, (TSmallRect{25, 50, 75, 70}));
  EXPECT_TRUE(l.Frame);

  // An input: its value framed 3 pixels outside, after "y = ".
  TDiagramTextRec in = Item(dkInput, y);
  in.Text = "2.5";
  in.ShowUnits = 0;
  l = LayoutTextItem(in, edit, metrics);
  EXPECT_EQ(l.ValueOffset, 40);
  EXPECT_TRUE(l.ValueBox);
  EXPECT_EQ(l.ValueBoxRect, (TIntRect{62, 47, 98, 73}));
  EXPECT_EQ(l.UnitsWidth, 0);
  in.ShowUnits = 1;
  Settings.Preferences.Subscripts = 0;  // units as typed: plain
  edit.FormattedNames = false;
  l = LayoutTextItem(in, edit, metrics);
  EXPECT_EQ(l.UnitsWidth, 80) << "'  [m/s2]'";

  // A subscript: T_1 shows 1 smaller and lower; the value starts after "= ".
  edit.FormattedNames = true;
  Settings.Preferences.Subscripts = 1;
  TDiagramTextRec sub = Item(dkText, 0);
  sub.Text = "T_1 = 5";
  l = LayoutTextItem(sub, edit, metrics);
  ASSERT_TRUE(l.Formatted);
  ASSERT_GE(l.Runs.size(), 3u);
  EXPECT_EQ(l.Runs[0].Text, "T");
  EXPECT_EQ(l.Runs[1].Text, "1");
  EXPECT_TRUE(l.Runs[1].Font.Small);
  EXPECT_EQ(l.Runs[1].U, 10);
  EXPECT_EQ(l.Runs[1].V, 7) << "3/8 of the line height down";
  EXPECT_EQ(l.Runs[2].Text, " = 5");
  EXPECT_EQ(l.ValueOffset, 10 + 7 + 30);
  EXPECT_EQ(l.Rect.Right - l.Rect.Left, 10 + 7 + 40);

  // DELTAP shows the capital delta and then P in the normal font, not a
  // subscript "@P".
  TDiagramTextRec delta = Item(dkText, 0);
  delta.Text = "DELTAP = 5";
  l = LayoutTextItem(delta, edit, metrics);
  ASSERT_TRUE(l.Formatted);
  std::string drawn;
  for (const auto& run : l.Runs) {
    drawn += run.Text;
    if (run.Text.find('P') != std::string::npos) EXPECT_FALSE(run.Font.Small) << run.Text;
  }
  EXPECT_EQ(drawn.find('@'), std::string::npos) << drawn;
  EXPECT_NE(drawn.find("P = 5"), std::string::npos) << drawn;

  // An output of an earlier solution: grey, and asterisks on paper.
  Workspace.SolutionAvailable = false;
  TDiagramTextRec out = Item(dkOutput, y);
  out.ShowName = out.ShowUnits = 0;
  l = LayoutTextItem(out, edit, metrics);
  ASSERT_EQ(l.Runs.size(), 1u);
  EXPECT_TRUE(l.Runs[0].Stale);
  EXPECT_EQ(l.Runs[0].Text, "6.00");
  TDiagramTextContext paper = edit;
  paper.Printing = true;
  l = LayoutTextItem(out, paper, metrics);
  EXPECT_EQ(l.Runs[0].Text, "****");
  Workspace.SolutionAvailable = true;

  // A name with _DOT gets a dot over its letter; T[2] becomes T with the subscript 2.
  TDiagramTextRec dot = Item(dkText, 0);
  dot.Text = "m_dot = 1";
  l = LayoutTextItem(dot, edit, metrics);
  ASSERT_EQ(l.Marks.size(), 1u);
  EXPECT_EQ(l.Marks[0].Kind, TDiagramMarkKind::Dot);
  EXPECT_EQ(l.Marks[0].U1, 0);
  EXPECT_EQ(l.Marks[0].U2, 10);
  EXPECT_EQ(PrepareFormattedText("T[2] = 300", true), "T_2 = 300");
  TDiagramTextRec element = Item(dkText, 0);
  element.Text = "T[2] = 300";
  l = LayoutTextItem(element, edit, metrics);
  ASSERT_TRUE(l.Formatted) << "the bracket alone takes the formatted path";
  ASSERT_GE(l.Runs.size(), 2u);
  EXPECT_EQ(l.Runs[0].Text, "T");
  EXPECT_EQ(l.Runs[1].Text, "2");
  EXPECT_TRUE(l.Runs[1].Font.Small);

  // Vertical text reads upward: as wide as a line, as high as the text.
  TDiagramTextRec up = Item(dkText, 0);
  up.Text = "Up";
  up.Vertical = 1;
  up.Bounds = {10, 10, 30, 60};
  l = LayoutTextItem(up, edit, metrics);
  EXPECT_EQ(l.Rect, (TIntRect{10, 40, 30, 60}));

  // Run mode keeps the stored left and top when a variable places the item.
  const int left = Unused("v.left");
  Var(left)->Value = 200;
  TDiagramTextRec moved = Item(dkText, 0);
  moved.Text = "abc";
  moved.Bounds = {10, 10, 40, 30};
  moved.LeftVar = static_cast<int16_t>(left);
  TDiagramTextContext run = edit;
  run.RunMode = true;
  l = LayoutTextItem(moved, run, metrics);
  EXPECT_EQ(l.Rect, (TIntRect{200, 10, 230, 30}));
  EXPECT_EQ(l.NewBounds, (TSmallRect{10, 10, 40, 30}));
  // A hidden item is not laid out in run mode.
  moved.Hidden = 1;
  EXPECT_FALSE(LayoutTextItem(moved, run, metrics).Visible);
}

TEST_F(DiagramValuesTest, ActivationDropsInputsWithoutVariablesAndShowsTheirOwnValues) {
  TDiagramModel& m = Diagram();
  TDiagramTextRec& in = m.NewText("", dkInput, 0);
  in.VarIndex = static_cast<int16_t>(y);
  in.Value = 0.5;
  in.Text = "typed";
  m.NewText("", dkInput, 0).VarIndex = 999;          // its variable went with the equations
  m.NewText("", dkInput, 1).VarIndex = 999;          // another level: left for its own window
  m.NewText("", dkOutput, 0).VarIndex = 999;         // outputs stay (they draw nothing)
  Var(y)->Value = 1;  // a compile that ran without the diagram
  EXPECT_EQ(RefreshInputs(m, 0), 1);
  ASSERT_EQ(m.Texts.size(), 3u);
  EXPECT_EQ(m.Texts[0].Text, "0.50") << "the input shows what it feeds the compiler, in y's format";
  EXPECT_EQ(m.Texts[1].Level, 1);
  EXPECT_EQ(m.Texts[2].Kind, dkOutput);
}

TEST_F(DiagramValuesTest, DropDownLinesSwitchItemsBetweenInputAndOutput) {
  EXPECT_EQ(DropDownSwitchNames("Air // x =? ; Y=?;q = 3"), (std::vector<std::string>{"x", "Y"}));
  EXPECT_TRUE(DropDownSwitchNames("Water").empty());
  TDiagramModel& m = Diagram();
  m.NewText("", dkOutput, 0).VarIndex = static_cast<int16_t>(y);
  m.NewText("", dkOutput, 1).VarIndex = static_cast<int16_t>(x);  // another level: untouched
  m.NewText("", dkOutput, 0).VarIndex = static_cast<int16_t>(x);
  // Choosing a line that names y turns y's output into an input showing y's value.
  EXPECT_TRUE(ApplyDropDownSwitches(m, 0, "Water", "Given y // y=?"));
  EXPECT_EQ(m.Texts[0].Kind, dkInput);
  EXPECT_EQ(m.Texts[0].Value, 6);
  EXPECT_EQ(m.Texts[0].Text, "6.00");
  EXPECT_EQ(m.Texts[1].Kind, dkOutput);
  EXPECT_EQ(m.Texts[2].Kind, dkOutput);
  // Choosing another line turns it back and turns x's item of this level.
  EXPECT_TRUE(ApplyDropDownSwitches(m, 0, "Given y // y=?", "Given x // X=?"));
  EXPECT_EQ(m.Texts[0].Kind, dkOutput);
  EXPECT_EQ(m.Texts[1].Kind, dkOutput) << "x's item of level 1 stays";
  EXPECT_EQ(m.Texts[2].Kind, dkInput);
  // Plain lines switch nothing and need no diagram update.
  EXPECT_FALSE(ApplyDropDownSwitches(m, 0, "Water", "Air"));
}

// Two conditions a user brings to a switching line: a decimal comma, under
// which the entries are separated by ":" like every statement (the second
// entry was read as part of the first and nothing was switched), and a
// variable with no value yet, whose input showed the "no value" mark
// "-9999,00" as if it were one.
TEST_F(DiagramValuesTest, DropDownSwitchesUnderADecimalCommaAndWithoutAValue) {
  SetDecimalSeparator(',');
  struct Restore {
    ~Restore() { SetDecimalSeparator('.'); }
  } restore;
  EXPECT_EQ(DropDownSwitchNames("Air // x =? : Y=?:q = 3,5"), (std::vector<std::string>{"x", "Y"}));
  EXPECT_EQ(DropDownSwitchNames("Air // q = 1;5"), (std::vector<std::string>{}));
  TDiagramModel& m = Diagram();
  m.NewText("", dkOutput, 0).VarIndex = static_cast<int16_t>(y);
  m.NewText("", dkOutput, 0).VarIndex = static_cast<int16_t>(x);
  Var(x)->Value = UnsetMark;
  EXPECT_TRUE(ApplyDropDownSwitches(m, 0, "Water", "Given both // y=?: x=?"));
  EXPECT_EQ(m.Texts[0].Kind, dkInput);
  EXPECT_EQ(m.Texts[0].Text, "6,00");
  ASSERT_EQ(m.Texts[1].Kind, dkInput);
  EXPECT_EQ(m.Texts[1].Text, "") << "no value: an empty input";
  // The same empty text wherever an input shows a value it does not have.
  for (Extended none : {UnsetMark, BlankValue}) EXPECT_EQ(InputValueText(*Var(x), none), "");
  EXPECT_EQ(InputValueText(*Var(y), -9998), "-9998,00");
}
