// The diagram model's operations without a display: new items, undo copies,
// alignment, ordering, the choice lines of a diagram inputs file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagram/DiagramInputs.h"
#include "diagram/DiagramModel.h"

using namespace kov;

namespace {

// The right and bottom edges come from the size: Box(260, 0, 40, 10) ends at 300. The sums are
// cast back because int16_t operands add up as int, which a braced initializer refuses to narrow.
// The box comes out selected, so a test can align or group it without a further step.
TDiagramObject Box(int16_t left, int16_t top, int16_t width, int16_t height, bool locked = false) {
  TDiagramObject o;
  o.Rec.Kind = 1;
  o.Rec.ObjRect = {left, top, static_cast<int16_t>(left + width), static_cast<int16_t>(top + height)};
  o.Rec.Selected = 1;
  o.Rec.Locked = locked ? 1 : 0;
  return o;
}

std::vector<int> Lefts(const TDiagramModel& m) {
  std::vector<int> v;
  for (const TDiagramObject& o : m.Objects()) v.push_back(o.Rec.ObjRect.Left);
  return v;
}

}  // namespace

TEST(DiagramModel, NewTextItemsFollowThePreviousItemOfTheirKind) {
  TDiagramModel m;
  // An empty level starts at 25, 50. The item is changed below through Texts[0] and not through
  // this reference, so the test does not depend on where items lie once the list has grown.
  TDiagramTextRec& first = m.NewText("a", dkText, 0);
  EXPECT_EQ(first.Bounds.Left, 25);
  EXPECT_EQ(first.Bounds.Top, 50);
  EXPECT_EQ(first.FontSize, 12);
  EXPECT_EQ(first.FillColor, 0xFFFFFFu);
  EXPECT_EQ(first.Opaque, 1);
  EXPECT_EQ(first.TextColor, 0u);
  // A size other than the 12 of a new item shows that the line pitch follows the earlier item: 2 *
  // 20 = 40, which puts the second text at 90.
  m.Texts[0].FontSize = 20;
  m.Texts[0].StyleBits = 1;
  const TDiagramTextRec& second = m.NewText("b", dkText, 0);
  EXPECT_EQ(second.Bounds.Top, 50 + 2 * 20);  // one line pitch below
  EXPECT_EQ(second.StyleBits, 1);             // looks like the previous text
  EXPECT_EQ(second.Bounds.Right, 9999);
  // There is no earlier input to follow, so the place comes from the last item of the level,
  // although that is a text: 90 + 40 = 130.
  const TDiagramTextRec& input = m.NewText("", dkInput, 0);
  EXPECT_EQ(input.Bounds.Top, 90 + 2 * 20);   // below the last item
  const TDiagramTextRec& child = m.NewText("c", dkOutput, 1);
  EXPECT_EQ(child.Bounds.Left, 25);           // first item of another level
  EXPECT_EQ(child.Bounds.Top, 50);
}

TEST(DiagramModel, InputsWithoutTheirVariableAreDropped) {
  TDiagramModel m;
  // With a limit of 3, index 0 (unbound) and 4 (past the end) go, while both ends of the valid
  // range, 1 and 3, stay.
  for (int v : {0, 1, 3, 4}) m.NewText("", dkInput, 0).VarIndex = static_cast<int16_t>(v);
  m.NewText("", dkOutput, 0).VarIndex = 9;  // outputs stay
  EXPECT_EQ(m.DropInputsWithoutVariable(3), 2);
  ASSERT_EQ(m.Texts.size(), 3u);
  EXPECT_EQ(m.Texts[0].VarIndex, 1);
  EXPECT_EQ(m.Texts[1].VarIndex, 3);
  EXPECT_TRUE(m.HasInputItem());
}

TEST(DiagramModel, UndoExchangesAndASecondUndoRedoes) {
  TDiagramModel m;
  TDiagramTextRec& t = m.NewText("", dkInput, 0);
  t.HasDropDown = true;
  t.DropDownStrings = {"x", "y"};
  t.DropDownIndex = 1;
  m.ObjectList.Objects.push_back(Box(10, 10, 40, 20));
  m.ClientWidth = 500;
  // The copy has to hold its own drop-down strings and object list; if it shared them, the two
  // clear() calls below would empty the copy as well.
  m.MakeBackup();
  m.Texts[0].Bounds.Left = 200;               // a move
  m.Texts[0].DropDownStrings.clear();
  m.Objects().clear();
  m.ClientWidth = 800;
  // The restore swaps the current state with the copy, so the edited state (left 200, width 800,
  // no objects) is now the copy that the next call brings back.
  m.RestoreBackup();
  EXPECT_EQ(m.Texts[0].Bounds.Left, 25);
  EXPECT_EQ(m.Texts[0].DropDownStrings, (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(m.Texts[0].DropDownIndex, 1);
  EXPECT_EQ(m.Objects().size(), 1u);
  EXPECT_EQ(m.ClientWidth, 500);
  m.RestoreBackup();                          // redo
  EXPECT_EQ(m.Texts[0].Bounds.Left, 200);
  EXPECT_TRUE(m.Objects().empty());
  EXPECT_EQ(m.ClientWidth, 800);
  // With the copy gone a restore must leave the model alone; a swap with a leftover copy would
  // show as left 25.
  m.DisposeBackup();
  m.RestoreBackup();                          // nothing to exchange
  EXPECT_EQ(m.Texts[0].Bounds.Left, 200);
}

TEST(DiagramModel, UndoGivesTheBackgroundBackToTheWindowTheCopiesWereTakenOn) {
  TDiagramModel m;
  m.AddHotArea("Pump", {10, 10, 60, 60}, 0);
  TDiagramWindowState* child = m.WindowOfLevel(1);
  ASSERT_NE(child, nullptr);
  child->Background.Present = true;
  child->Background.ExtentX = 1000;
  m.Main.Background.Present = true;
  m.Main.Background.ExtentX = 3000;
  // The copy is taken while level 1 is active, so the saved background, extent 1000, belongs to
  // the child and must return there and not to the main window.
  m.ClientLevel = 1;                          // the child window is active
  m.MakeBackup();
  child->Background.ExtentX = 500;            // a zoom of the child window
  m.RestoreBackup();
  EXPECT_EQ(m.WindowOfLevel(1)->Background.ExtentX, 1000);
  EXPECT_EQ(m.Main.Background.ExtentX, 3000) << "the main window's picture is not touched";
}

TEST(DiagramModel, AlignmentCases) {
  struct Case {
    const char* why;
    int horizontal, vertical;
    std::vector<int> lefts;
    bool lockSecond;
    std::vector<int> expect;
  } cases[] = {
      // (200 - 10) div 2 = 95
      {"three boxes spaced equally across", alSpaceEqually, alNone, {10, 50, 200}, false, {10, 105, 200}},
      {"space equally moves a locked box too", alSpaceEqually, alNone, {10, 50, 200}, true, {10, 105, 200}},
      {"left sides to the first selected", alLowSide, alNone, {30, 50, 200}, false, {30, 30, 30}},
      {"a locked box stays", alLowSide, alNone, {30, 50, 200}, true, {30, 50, 30}},
      {"right sides", alHighSide, alNone, {30, 50, 200}, false, {30, 30, 30}},
      {"centers", alCenters, alNone, {30, 50, 200}, false, {30, 30, 30}},
      {"axis choices are the plot window's", alAxis, alAxis, {30, 50, 200}, false, {30, 50, 200}},
  };
  for (const Case& c : cases) {
    TDiagramModel m;
    for (size_t i = 0; i < c.lefts.size(); ++i)
      m.ObjectList.Objects.push_back(Box(static_cast<int16_t>(c.lefts[i]), 0, 40, 10, c.lockSecond && i == 1));
    // The first selected item is the reference the others line up with; here it is the box at
    // index 0, which therefore keeps its own place.
    m.FirstSelectedKind = TDiagramItemKind::Object;
    m.FirstSelectedIndex = 0;
    // The boxes are 40 wide, so left sides, right sides and centers give the same lefts: a right
    // edge of 70 or a center of 50 both mean left 30.
    m.AlignSelection(0, c.horizontal, c.vertical);
    EXPECT_EQ(Lefts(m), c.expect) << c.why;
  }
}

TEST(DiagramModel, AlignmentOfTextItemsAndLines) {
  TDiagramModel m;
  // "Right sides" with a reference whose right is 300 moves a text item whose right is 250 by 50.
  TDiagramObject ref = Box(260, 0, 40, 10);
  m.ObjectList.Objects.push_back(ref);
  TDiagramTextRec& t = m.NewText("t", dkText, 0);
  t.Bounds = {200, 40, 250, 60};
  t.Selected = 1;
  // A line drawn from right to left keeps its direction.
  TDiagramObject line;
  line.Rec.Kind = 0;
  // Left is greater than Right because the line runs right to left. Its real right edge is 100, so
  // lining up with 300 shifts both ends by 200, to 300 and 220.
  line.Rec.ObjRect = {100, 5, 20, 30};
  line.Rec.Selected = 1;
  m.ObjectList.Objects.push_back(line);
  m.FirstSelectedKind = TDiagramItemKind::Object;
  m.FirstSelectedIndex = 0;
  m.AlignSelection(0, alHighSide, alNone);
  EXPECT_EQ(m.Texts[0].Bounds.Left, 250);
  EXPECT_EQ(m.Texts[0].Bounds.Right, 300);
  const TSmallRect& r = m.Objects()[1].Rec.ObjRect;
  EXPECT_EQ(r.Left, 300);   // right end first, as drawn
  EXPECT_EQ(r.Right, 220);
  // Items of another level never move.
  TDiagramModel n;
  n.ObjectList.Objects.push_back(Box(10, 0, 10, 10));
  n.ObjectList.Objects.push_back(Box(90, 0, 10, 10));
  // The box of level 1 sits between two of level 0 and is selected too, so its level alone keeps
  // it at 90.
  n.ObjectList.Objects.back().SetLevel(1);
  n.ObjectList.Objects.push_back(Box(50, 0, 10, 10));
  n.FirstSelectedKind = TDiagramItemKind::Object;
  n.FirstSelectedIndex = 0;
  n.AlignSelection(0, alLowSide, alNone);
  EXPECT_EQ(Lefts(n), (std::vector<int>{10, 90, 10}));
}

TEST(DiagramModel, OrderingAndGroupRules) {
  // The sign of how gives the direction and its size the distance: 1 is one place, 2 all the way.
  // The end of the list is the front.
  struct Case {
    const char* why;
    int index, how;
    bool moves;
    std::vector<int> expect;
  } cases[] = {
      {"forward one place", 0, 1, true, {2, 1, 3}},
      {"to front", 0, 2, true, {2, 3, 1}},
      {"to front of the last changes nothing", 2, 2, false, {1, 2, 3}},
      {"backward one place", 2, -1, true, {1, 3, 2}},
      {"to back", 2, -2, true, {3, 1, 2}},
      {"to back of the first changes nothing", 0, -2, false, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    TDiagramModel m;
    // The left edge serves as the box's identity, since reordering does not alter rectangles.
    for (int16_t i = 1; i <= 3; ++i) m.ObjectList.Objects.push_back(Box(i, 0, 5, 5));
    EXPECT_EQ(m.MoveItem(TDiagramItemKind::Object, c.index, c.how), c.moves) << c.why;
    EXPECT_EQ(Lefts(m), c.expect) << c.why;
  }
  // Grouping two objects and an input is impossible; with a plain text it is allowed.
  TDiagramModel m;
  m.ObjectList.Objects.push_back(Box(0, 0, 5, 5));
  m.ObjectList.Objects.push_back(Box(9, 0, 5, 5));
  m.NewText("", dkInput, 0).Selected = 1;
  EXPECT_TRUE(m.CanAlign(0));
  EXPECT_FALSE(m.CanGroup(0));
  // The selection stays as it was and just the kind changes, which shows that the input was what
  // blocked the group.
  m.Texts[0].Kind = dkText;
  EXPECT_TRUE(m.CanGroup(0));
  m.UnselectAll(0);
  EXPECT_FALSE(m.CanAlign(0));
  EXPECT_FALSE(m.GroupSelection(0));
}

TEST(DiagramInputsFile, ChoiceLinesAreWrittenAndApplied) {
  TDiagramModel m;
  m.RadioGroups.resize(2);
  m.RadioGroups[0].Chosen = 2;
  m.RadioGroups[1].Chosen = -1;
  m.CheckBoxes.resize(1);
  m.CheckBoxes[0].Checked = 1;
  EXPECT_EQ(DiagramChoiceLines(m), (std::vector<std::string>{"//RG1=2", "//RG2=-1", "//CB1=1"}));
  struct Case {
    const char* why;
    std::vector<std::string> lines;
    int chosen;
    uint8_t checked;
    int changed;
  } cases[] = {
      {"first line is never read", {"//RG1=1", "//RG1=1"}, 1, 0, 1},
      {"only the first radio-group line fits one group", {"//X", "//RG1=1", "//RG2=0", "//CB1=1"}, 1, 1, 2},
      {"the count advances past a bad number", {"//X", "//RG1=x", "//RG2=0", "//CB1= 0 "}, 0, 0, 1},
      {"check box numbers of at least 1 check it", {"", "//CB1=7"}, 0, 1, 1},
      {"a line without = is passed over", {"", "//CB1"}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    TDiagramModel one;
    one.RadioGroups.resize(1);
    one.CheckBoxes.resize(1);
    // The result counts applied lines and not differing values: "//CB1= 0 " sets a box that is
    // already 0 and still counts 1. In that case "//RG1=x" uses up the single group without
    // setting it, so "//RG2=0" finds no group left.
    EXPECT_EQ(ApplyDiagramChoiceLines(one, c.lines), c.changed) << c.why;
    EXPECT_EQ(one.RadioGroups[0].Chosen, c.chosen) << c.why;
    EXPECT_EQ(one.CheckBoxes[0].Checked, c.checked) << c.why;
  }
}
