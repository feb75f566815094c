// Editing a diagram level without a display: which object and part a press
// hits, the rubber band, dragging, reshaping with the handles, the arrow
// keys and the look of new drawing objects.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "diagram/DiagramEditing.h"
#include "diagram/DiagramModel.h"

using namespace kov;

namespace {

// The corners are stored in the order given, not sorted, so a case can describe an object drawn
// from right to left or from bottom to top. The tests for hits, the band and reshaping depend on
// that direction being kept.
TDiagramObject Obj(uint8_t kind, int l, int t, int r, int b, int16_t level = 0, int16_t corner = 0) {
  TDiagramObject o;
  o.Rec.Kind = kind;
  o.Rec.ObjRect = {static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r),
                   static_cast<int16_t>(b)};
  o.Rec.Corner = corner;
  o.SetLevel(level);
  return o;
}

// Selected and Movable keep their defaults here. The drag test relies on a new text item being
// movable, since it clears Movable just for the item that has to stay.
TDiagramTextRec Text(int l, int t, int r, int b, int16_t level = 0) {
  TDiagramTextRec x;
  x.Bounds = {static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r), static_cast<int16_t>(b)};
  x.Level = level;
  return x;
}

// The casts are required: brace initialisation rejects narrowing an int variable to int16_t, so
// the helper would not compile without them.
TSmallRect R(int l, int t, int r, int b) {
  return {static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r), static_cast<int16_t>(b)};
}

// A check box or radio group placed at (L, T), W x H.
template <class C> C ControlAt(int l, int t, int w, int h) {
  // Controls store a corner and a size instead of four edges, so the right edge is Left + Width: a
  // box made with l = 200 and w = 80 ends at 280.
  C c;
  c.Left = static_cast<int16_t>(l);
  c.Top = static_cast<int16_t>(t);
  c.Width = static_cast<int16_t>(w);
  c.Height = static_cast<int16_t>(h);
  return c;
}

}  // namespace

TEST(DiagramEditing, PressesHitTheTopmostObjectAndItsPart) {
  struct Case {
    const char* why;
    std::vector<TDiagramObject> objects;
    int x, y;
    int index, part;
  };
  // The handles of this box lie on its corners and edge middles, and their targets take in 3
  // pixels before the point and 2 after it. For the corner at x = 100 that is 97 to 102; for the
  // one at x = 200, 202 hits and 203 does not.
  const TDiagramObject rect = Obj(doRectangle, 100, 100, 200, 150);
  const TDiagramObject hline = Obj(doLine, 10, 50, 110, 50);
  const TDiagramObject diagonal = Obj(doLine, 0, 0, 100, 100);
  // The expected parts follow from integer arithmetic: the top middle handle is at (100 + 200) / 2
  // = 150, the left middle one at (100 + 150) / 2 = 125. A horizontal line at y = 50 is hit from
  // 48 to 51, but its end targets reach further, so y = 52 still hits near the start. The points
  // at (106, 106) are clear of the corner handle, which leaves the shape to decide: for the
  // ellipse, 0.94² + 0.88² is about 1.66, more than 1 and so outside.
  const std::vector<Case> cases = {
      {"3 px left of the top-left handle is inside its target", {rect}, 97, 100, 0, hpTopLeft},
      {"3 px right of the bottom-right handle misses (right edge excluded)", {rect}, 203, 150, -1, -1},
      {"2 px right of the bottom-right handle hits it", {rect}, 202, 150, 0, hpBottomRight},
      {"top middle handle at the integer half", {rect}, 150, 100, 0, hpTopMiddle},
      {"left middle handle", {rect}, 100, 125, 0, hpLeftMiddle},
      {"inside the body", {rect}, 150, 125, 0, hpRectangleBody},
      {"outside everything", {rect}, 50, 50, -1, -1},
      {"horizontal line, 2 px above", {hline}, 60, 48, 0, hpLineBody},
      {"horizontal line, 1 px below", {hline}, 60, 51, 0, hpLineBody},
      {"horizontal line, 3 px above misses", {hline}, 60, 47, -1, -1},
      {"horizontal line, 2 px below misses", {hline}, 60, 52, -1, -1},
      {"a line's end point column is its end-point target", {hline}, 110, 51, 0, hpLineEnd},
      {"a line's start point", {hline}, 12, 52, 0, hpLineStart},
      {"slope 1: 4 px off the line still hits", {diagonal}, 50, 54, 0, hpLineBody},
      {"slope 1: 5 px off misses", {diagonal}, 50, 55, -1, -1},
      {"two overlapping boxes: the later one", {rect, Obj(doRectangle, 120, 110, 180, 140)}, 150, 125, 1, hpRectangleBody},
      {"rounded corner cut off", {Obj(doRectangle, 100, 100, 300, 200, 0, 80)}, 106, 106, -1, -1},
      {"rounded rectangle inside its region", {Obj(doRectangle, 100, 100, 300, 200, 0, 80)}, 120, 120, 0, hpRectangleBody},
      {"ellipse corner of its box misses", {Obj(doEllipse, 100, 100, 300, 200)}, 106, 106, -1, -1},
      {"ellipse centre", {Obj(doEllipse, 100, 100, 300, 200)}, 200, 150, 0, hpEllipseBody},
      {"a box drawn from bottom right to top left", {Obj(doRectangle, 200, 150, 100, 100)}, 150, 120, 0, hpRectangleBody},
      {"a picture anywhere inside", {Obj(doPicture, 0, 0, 50, 50)}, 45, 45, 0, hpPictureBody},
      {"a formatted text anywhere inside", {Obj(doFormattedText, 0, 0, 50, 50)}, 45, 45, 0, hpFormattedBody},
      {"a group end marker is never hit", {Obj(doGroupEnd, 0, 0, 50, 50)}, 25, 25, -1, -1},
      {"objects of another level are skipped", {Obj(doRectangle, 0, 0, 50, 50, 2)}, 25, 25, -1, -1},
  };
  for (const Case& c : cases) {
    // Level 0 is asked for throughout, which is why the object placed on level 2 gives a miss. A
    // miss is -1 in both fields; the part is compared as well because the index alone cannot tell
    // a handle from the body.
    const TDiagramObjectHit hit = HitTestObjects(c.objects, 0, c.x, c.y);
    EXPECT_EQ(hit.Index, c.index) << c.why;
    EXPECT_EQ(hit.Part, c.part) << c.why;
  }
}

TEST(DiagramEditing, TextHitTestTakesTheLastItemOfTheLevel) {
  // The first two items overlap from x = 50 to 100 and y = 20 to 30, so (60, 25) lies in both. The
  // third covers the same area on level 1 and must not win for level 0 although it comes last.
  std::vector<TDiagramTextRec> texts = {Text(10, 10, 100, 30), Text(50, 20, 150, 40), Text(10, 10, 200, 200, 1)};
  EXPECT_EQ(HitTestTexts(texts, 0, 60, 25), 1) << "the later of two overlapping items";
  EXPECT_EQ(HitTestTexts(texts, 0, 20, 15), 0);
  // At y = 15 the point is above the second item, whose top is 20, so the result depends on the
  // first item's right edge alone.
  EXPECT_EQ(HitTestTexts(texts, 0, 100, 15), -1) << "right edge excluded";
  // The index counts through the whole list, not within the level: the single item of level 1 is
  // found as 2.
  EXPECT_EQ(HitTestTexts(texts, 1, 20, 15), 2) << "the child window's own item";
}

TEST(DiagramEditing, RubberBandSelectsOnlyWhatLiesEntirelyInside) {
  TDiagramModel m;
  // The band is passed with its corners swapped and covers x from 5 to 200 and y from 5 to 95. The
  // second text fits in height, but its right edge at 300 is outside; the third would fit but is
  // on level 1.
  m.Texts = {Text(10, 10, 60, 30), Text(10, 80, 300, 90), Text(20, 20, 40, 40, 1)};
  // Sorted, the line runs from (20, 40) to (80, 60) and fits in the band. Comparing its raw
  // corners would take 80 for the left edge and 20 for the right.
  m.Objects() = {Obj(doLine, 80, 60, 20, 40), Obj(doRectangle, 150, 150, 400, 300)};
  TDiagramCheckBox box;
  box.Left = 20;
  box.Top = 70;
  box.Width = 60;
  box.Height = 20;
  m.CheckBoxes = {box};
  TDiagramButton button;
  button.Bounds = R(150, 10, 250, 40);
  m.Buttons = {button};
  // The band dragged from bottom right to top left.
  EXPECT_EQ(SelectInside(m, 0, R(200, 95, 5, 5)), 3);
  EXPECT_TRUE(m.Texts[0].Selected);
  EXPECT_FALSE(m.Texts[1].Selected) << "cut through by the band";
  EXPECT_FALSE(m.Texts[2].Selected) << "another level";
  EXPECT_TRUE(m.Objects()[0].Rec.Selected) << "a line drawn right to left is normalised first";
  EXPECT_FALSE(m.Objects()[1].Rec.Selected);
  EXPECT_TRUE(m.CheckBoxes[0].Selected);
  EXPECT_FALSE(m.Buttons[0].Selected) << "its right edge lies outside";
  // A text, a line and a check box are now selected, and the text is the one recorded as first.
  EXPECT_EQ(m.FirstSelectedKind, TDiagramItemKind::Text);
  EXPECT_EQ(m.FirstSelectedIndex, 0);
  UnselectEverything(m, 0);
  EXPECT_FALSE(AnythingSelected(m, 0));
}

TEST(DiagramEditing, ReshapingFollowsTheHandleHit) {
  struct Case {
    const char* why;
    TDiagramObject object;
    int part, x, y;
    bool shift;
    TSmallRect expected;
  };
  // The aspect is height over width, here 50 / 100. With Shift, one side follows the pointer and
  // the other is computed from it: dragging the bottom right corner to x = 300 gives a width of
  // 200, a height of 200 * 0.5 = 100 and a bottom of 200, whatever the pointer's y is.
  const TDiagramObject box = Obj(doRectangle, 100, 100, 200, 150);  // aspect 0.5
  const TDiagramObject line = Obj(doLine, 0, 0, 100, 10);
  // The edge handles apply the aspect in the direction they move: top middle at y = 50 gives a
  // height of 100 and a width of 100 / 0.5 = 200, so the right edge goes to 300. For a line, Shift
  // snaps the angle instead. The start at (10, -90) is 90 left of and 100 above the end at (100,
  // 10), so x is kept and y becomes 10 - 90 = -80.
  const std::vector<Case> cases = {
      {"bottom right corner follows the pointer", box, hpBottomRight, 250, 200, false, R(100, 100, 250, 200)},
      {"right middle moves the right edge only", box, hpRightMiddle, 260, 400, false, R(100, 100, 260, 150)},
      {"top middle moves the top edge only", box, hpTopMiddle, 999, 80, false, R(100, 80, 200, 150)},
      {"left middle", box, hpLeftMiddle, 90, 0, false, R(90, 100, 200, 150)},
      {"bottom left", box, hpBottomLeft, 90, 170, false, R(90, 100, 200, 170)},
      {"Shift on bottom right keeps height / width", box, hpBottomRight, 300, 999, true, R(100, 100, 300, 200)},
      {"Shift on top left sets the top from the bottom", box, hpTopLeft, 50, 0, true, R(50, 75, 200, 150)},
      {"Shift on top middle sets the right from the height", box, hpTopMiddle, 0, 50, true, R(100, 50, 300, 150)},
      {"Shift on right middle sets the bottom", box, hpRightMiddle, 140, 0, true, R(100, 100, 140, 120)},
      {"a line end follows the pointer", line, hpLineEnd, 70, 90, false, R(0, 0, 70, 90)},
      {"Shift: nearly horizontal snaps horizontal", line, hpLineEnd, 100, 30, true, R(0, 0, 100, 0)},
      {"Shift: nearly vertical snaps vertical", line, hpLineEnd, 30, 100, true, R(0, 0, 0, 100)},
      {"Shift: in between snaps to 45 degrees", line, hpLineEnd, 100, 80, true, R(0, 0, 100, 100)},
      {"Shift: 45 degrees upward", line, hpLineEnd, 100, -80, true, R(0, 0, 100, -100)},
      {"Shift on the start point snaps about the end", line, hpLineStart, 10, -90, true, R(10, -80, 100, 10)},
  };
  for (const Case& c : cases) {
    TDiagramObject o = c.object;
    // Each case reshapes a copy, and the aspect comes from the untouched rectangle. The two zeros
    // are the movement, which matters when a body is dragged; handles work from the pointer
    // position.
    ReshapeObject(o, c.part, c.x, c.y, 0, 0, c.shift, AspectOf(c.object.Rec.ObjRect));
    EXPECT_EQ(o.Rec.ObjRect, c.expected) << c.why;
  }
  // Both ways of changing a rectangle are tried, by a handle and by the body, because the lock has
  // to stop resizing as well as moving.
  TDiagramObject locked = box;
  locked.Rec.Locked = 1;
  ReshapeObject(locked, hpBottomRight, 300, 300, 0, 0, false, 0.5);
  ReshapeObject(locked, hpRectangleBody, 0, 0, 10, 10, false, 0.5);
  EXPECT_EQ(locked.Rec.ObjRect, box.Rec.ObjRect) << "a locked object stays";
  // A height of 50 over a width of 0 is infinite in floating point. Multiplying a new width by it
  // would give no usable height, so the corner follows the pointer freely even with Shift.
  TDiagramObject thin = Obj(doRectangle, 100, 100, 100, 150);
  EXPECT_TRUE(std::isinf(AspectOf(thin.Rec.ObjRect)));
  ReshapeObject(thin, hpBottomRight, 120, 170, 0, 0, true, AspectOf(thin.Rec.ObjRect));
  EXPECT_EQ(thin.Rec.ObjRect, R(100, 100, 120, 170)) << "zero width: Shift is ignored";
  // A body uses the movement (7, -3) and ignores the pointer position, passed here as (0, 0). All
  // four edges shift, so the size stays 100 x 50.
  TDiagramObject moved = box;
  ReshapeObject(moved, hpRectangleBody, 0, 0, 7, -3, false, 0.5);
  EXPECT_EQ(moved.Rec.ObjRect, R(107, 97, 207, 147)) << "a body moves";
}

TEST(DiagramEditing, DraggingMovesTheSelectionWithItsRules) {
  TDiagramModel m;
  m.Texts = {Text(2, 40, 52, 60), Text(100, 100, 150, 120), Text(300, 300, 350, 320)};
  m.Texts[0].Selected = m.Texts[1].Selected = 1;
  m.Texts[1].Movable = 0;
  // The selected objects differ in one respect each: the first is free, the second locked and the
  // third on level 1, so a drag on level 0 may move the first alone.
  m.Objects() = {Obj(doRectangle, 10, 10, 50, 50), Obj(doRectangle, 60, 60, 90, 90), Obj(doRectangle, 0, 0, 5, 5, 1)};
  m.Objects()[0].Rec.Selected = 1;
  m.Objects()[1].Rec.Selected = 1;
  m.Objects()[1].Rec.Locked = 1;
  m.Objects()[2].Rec.Selected = 1;  // another level
  TDiagramRadioGroup g;
  g.Left = 3;
  g.Top = 200;
  g.Selected = 1;
  m.RadioGroups = {g};
  DragSelection(m, 0, -5, 4, true);
  // The left edge would be 2 - 5 = -3. It is set to 0 and the right edge to 50, which keeps the
  // width of 50; cutting the left edge alone would have shrunk the item to 47.
  EXPECT_EQ(m.Texts[0].Bounds, R(0, 44, 50, 64)) << "a negative left goes to 0, the size kept";
  EXPECT_EQ(m.Texts[1].Bounds, R(100, 100, 150, 120)) << "not movable";
  EXPECT_EQ(m.Texts[2].Bounds, R(300, 300, 350, 320)) << "not selected";
  EXPECT_EQ(m.Objects()[0].Rec.ObjRect, R(5, 14, 45, 54));
  EXPECT_EQ(m.Objects()[1].Rec.ObjRect, R(60, 60, 90, 90)) << "locked";
  EXPECT_EQ(m.Objects()[2].Rec.ObjRect, R(0, 0, 5, 5)) << "another level";
  EXPECT_EQ(m.RadioGroups[0].Left, 0);
  EXPECT_EQ(m.RadioGroups[0].Top, 204);
  // With false as the last argument the text items still move, which the nudge below depends on:
  // the first item's left edge goes from 0 to 10.
  DragSelection(m, 0, 10, 0, false);
  EXPECT_EQ(m.Objects()[0].Rec.ObjRect, R(5, 14, 45, 54)) << "objects are left to the reshape";
  // The arrow keys hold nothing at 0 and move every selected text item.
  NudgeSelection(m, 0, -20, 0);
  EXPECT_EQ(m.Texts[0].Bounds.Left, -10) << "10 from the second drag step, -20 by the keys";
  // This item has Movable = 0 and stayed put in the drag, yet the keys move it from 100 to 80.
  // Locked objects, by contrast, hold still for both.
  EXPECT_EQ(m.Texts[1].Bounds.Left, 80);
  EXPECT_EQ(m.Objects()[0].Rec.ObjRect.Left, -15);
  EXPECT_EQ(m.Objects()[1].Rec.ObjRect.Left, 60) << "locked";
}

TEST(DiagramEditing, AGroupMovesItsMembersWithIt) {
  TDiagramModel m;
  m.Objects() = {Obj(doRectangle, 10, 10, 50, 50), Obj(doLine, 60, 60, 90, 90)};
  m.Texts = {Text(20, 100, 80, 120)};
  // Grouping works on the selection, so the items must be selected first. The group takes the two
  // objects and the text out of the model's lists and leaves one object in their place.
  m.SelectAll(0);
  ASSERT_TRUE(m.GroupSelection(0));
  ASSERT_EQ(m.Objects().size(), 1u);
  DragSelection(m, 0, 5, 7, true);
  // This refers into the group object itself, so it must not be used once the group is dissolved;
  // the last check therefore goes through the model's own list.
  const TDiagramObjectList& members = m.Objects()[0].Members.front();
  // Before the drag the group's rectangle encloses its members, (10, 10) to (90, 120): the right
  // edge comes from the line and the bottom from the text. Adding (5, 7) gives the values here.
  EXPECT_EQ(m.Objects()[0].Rec.ObjRect, R(15, 17, 95, 127));
  EXPECT_EQ(members.Objects[0].Rec.ObjRect, R(15, 17, 55, 57));
  EXPECT_EQ(members.Objects[1].Rec.ObjRect, R(65, 67, 95, 97));
  EXPECT_EQ(members.Texts[0].Bounds, R(25, 107, 85, 127));
  m.UngroupSelection(0);
  EXPECT_EQ(m.Objects()[1].Rec.ObjRect, R(65, 67, 95, 97)) << "members come back where the group left them";
}

TEST(DiagramEditing, NewObjectsTakeTheLookOfTheirModel) {
  TDiagramModel m;
  // With no object to copy from, the built-in defaults show. Corner has two uses: rounding for a
  // rectangle, starting at 0, and arrow size for a line, starting at 3.
  TDiagramObject defaults = NewDrawingObject(m, doRectangle, 0);
  EXPECT_EQ(defaults.Rec.LineType, 1);
  EXPECT_EQ(defaults.Rec.FillColor, 0xFFFFFFu);
  EXPECT_EQ(defaults.Rec.Corner, 0);
  EXPECT_EQ(defaults.Rec.SingleArrow, 1);
  EXPECT_EQ(NewDrawingObject(m, doLine, 0).Rec.Corner, 3) << "a new line's arrow size";

  // Besides the look, this rectangle gets variable bindings and a rotation other than 0, so that
  // copying the whole record instead of the look would show up in the checks below.
  TDiagramObject oldRect = Obj(doRectangle, 0, 0, 10, 10);
  oldRect.Rec.LineColor = 0x0000FF;
  oldRect.Rec.FillStyle = 1;
  oldRect.Rec.Corner = 12;
  oldRect.Rec.LineColorVariable = 4;
  oldRect.Rec.PosVariables[1] = 5;
  oldRect.Rec.RotationAngle = 30;
  TDiagramObject ellipse = Obj(doEllipse, 0, 0, 10, 10);
  ellipse.Rec.LineColor = 0x00FF00;
  // It comes after the level 0 rectangle in the list, so a search that ignored the level would
  // return its colour.
  TDiagramObject childRect = Obj(doRectangle, 0, 0, 10, 10, 1);
  childRect.Rec.LineColor = 0xFF0000;
  // The line is on level 2 while the new one is asked for on level 0: its look must carry over,
  // but its level must not.
  TDiagramObject line = Obj(doLine, 0, 0, 10, 10, 2);
  line.Rec.ArrowStyle = 2;
  line.Rec.LineType = 4;
  m.Objects() = {oldRect, ellipse, childRect, line};

  const TDiagramObject rect = NewDrawingObject(m, doRectangle, 0);
  EXPECT_EQ(rect.Rec.LineColor, 0x0000FFu) << "the last rectangle of its level, not the ellipse or level 1";
  EXPECT_EQ(rect.Rec.FillStyle, 1);
  EXPECT_EQ(rect.Rec.Corner, 12);
  EXPECT_EQ(rect.Rec.LineColorVariable, 0) << "bindings are not copied";
  EXPECT_EQ(rect.Rec.PosVariables[1], 0);
  EXPECT_EQ(rect.Rec.RotationAngle, 0);
  EXPECT_EQ(rect.Level(), 0);
  const TDiagramObject newLine = NewDrawingObject(m, doLine, 0);
  EXPECT_EQ(newLine.Rec.ArrowStyle, 2) << "a line copies the last line of any level";
  EXPECT_EQ(newLine.Rec.LineType, 4);
  EXPECT_EQ(newLine.Level(), 0);
}

TEST(DiagramEditing, SnappedShapes) {
  struct Case {
    TIntPoint fixed, moving, expected;
  };
  // What counts is the ratio of the two distances. 100 by 30 becomes horizontal, 30 by 100
  // vertical, and 100 by 60 goes to 45 degrees with x kept and y set to 10 + 100 = 110. The last
  // case does the same to the left, with the signs kept.
  const std::vector<Case> lines = {
      {{10, 10}, {110, 40}, {110, 10}}, {{10, 10}, {40, 110}, {10, 110}},
      {{10, 10}, {110, 70}, {110, 110}}, {{10, 10}, {-90, 70}, {-90, 110}}};
  for (const Case& c : lines) EXPECT_EQ(SnapLineEnd(c.fixed, c.moving), c.expected);
  // The square takes the shorter side and keeps both directions: 30 by -50 becomes 30 by -30, and
  // -60 by 20 becomes -20 by 20.
  EXPECT_EQ(SnapSquareCorner({0, 0}, {30, -50}), (TIntPoint{30, -30}));
  EXPECT_EQ(SnapSquareCorner({0, 0}, {-60, 20}), (TIntPoint{-20, 20}));
}

// Buttons, check boxes and radio groups are found by their stored places
// (buttons over check boxes over radio groups, the later one first) and a
// press selects them as it selects text items.
TEST(DiagramEditing, ControlsAreHitAndSelectedByAPress) {
  TDiagramModel m;
  // The first two buttons overlap from x = 50 to 90 and y = 20 to 35. The third has exactly the
  // first one's place but is on level 1, so just the level can tell them apart.
  TDiagramButton a, b, other;
  a.Bounds = R(10, 10, 90, 35);
  b.Bounds = R(50, 20, 130, 45);
  other.Bounds = R(10, 10, 90, 35);
  other.Level = 1;
  m.Buttons = {a, b, other};
  // The check box lies wholly within the radio group, so a point in it is in both and shows which
  // kind is tested first. At (210, 50) the point is below the box, whose bottom is 30, and the
  // group is hit.
  m.CheckBoxes.push_back(ControlAt<TDiagramCheckBox>(200, 10, 80, 20));
  m.RadioGroups.push_back(ControlAt<TDiagramRadioGroup>(180, 0, 200, 100));
  // A selected text item shows that a plain press on a control clears the selection across kinds,
  // not just among controls.
  m.Texts.push_back(Text(300, 300, 340, 320));
  m.Texts[0].Selected = 1;

  struct Case {
    int X, Y;
    TDiagramControlKind Kind;
    int Index;
    const char* Why;
  } cases[] = {
      {60, 30, TDiagramControlKind::Button, 1, "overlapping buttons: the later one"},
      {20, 15, TDiagramControlKind::Button, 0, "only the first button"},
      {90, 15, TDiagramControlKind::None, -1, "the right edge is outside"},
      {210, 15, TDiagramControlKind::CheckBox, 0, "a check box over its radio group"},
      {210, 50, TDiagramControlKind::RadioGroup, 0, "the group around it"},
      {5, 5, TDiagramControlKind::None, -1, "empty space"},
  };
  for (const Case& c : cases) {
    const TDiagramControlHit hit = HitTestControls(m, 0, c.X, c.Y);
    EXPECT_EQ(hit.Kind, c.Kind) << c.Why;
    EXPECT_EQ(hit.Index, c.Index) << c.Why;
  }
  EXPECT_EQ(HitTestControls(m, 1, 20, 15).Index, 2) << "another level has its own buttons";

  // A plain press selects the control alone; Ctrl toggles; Shift adds.
  PressControl(m, 0, HitTestControls(m, 0, 20, 15), false, false);
  EXPECT_TRUE(m.Buttons[0].Selected);
  EXPECT_FALSE(m.Texts[0].Selected) << "the others are unselected";
  // The last two arguments are Ctrl and Shift, in that order. Swapping them would go unnoticed
  // here, as either adds an unselected control; the Ctrl press on the selected button below is
  // what tells them apart.
  PressControl(m, 0, HitTestControls(m, 0, 210, 15), false, true);
  EXPECT_TRUE(m.Buttons[0].Selected);
  EXPECT_TRUE(m.CheckBoxes[0].Selected);
  PressControl(m, 0, HitTestControls(m, 0, 20, 15), true, false);
  EXPECT_FALSE(m.Buttons[0].Selected);
  EXPECT_TRUE(m.CheckBoxes[0].Selected);
  PressControl(m, 0, HitTestControls(m, 0, 210, 15), false, false);
  EXPECT_TRUE(m.CheckBoxes[0].Selected) << "a press on a selected control keeps the selection";
  // The radio group was not selected, so this plain press replaces the selection, whereas the
  // press before it landed on a selected control and changed nothing.
  PressControl(m, 0, HitTestControls(m, 0, 210, 50), false, false);
  EXPECT_TRUE(m.RadioGroups[0].Selected);
  EXPECT_FALSE(m.CheckBoxes[0].Selected);
  EXPECT_EQ(SelectedButtonCount(m, 0) + SelectedCheckBoxCount(m, 0) + SelectedRadioGroupCount(m, 0), 1);
}

// What the status bar says of the point under the pointer in edit mode.
TEST(DiagramEditing, DescribeItemAtNamesWhatLiesUnderThePointer) {
  TDiagramModel m;
  // Variables: 1 "P", 2 "Tank.left", 3 "V".
  auto nameOf = [](int i) -> std::string {
    switch (i) {
      case 1: return "P";
      case 2: return "Tank.left";
      case 3: return "V";
      default: return "";
    }
  };
  // An item's own name comes from the variable that holds its left position: "Tank.left" gives
  // "Tank". The label's variable "V" lacks that ending, so its name stays empty.
  TDiagramTextRec in = Text(10, 10, 80, 30);
  in.Kind = dkInput;
  in.VarIndex = 1;
  in.LeftVar = 2;
  TDiagramTextRec out = Text(10, 40, 80, 60);
  out.Kind = dkOutput;
  out.VarIndex = 7;  // not a variable
  TDiagramTextRec label = Text(10, 70, 80, 90);
  label.LeftVar = 3;  // a variable whose name holds no ".left"
  m.Texts = {in, out, label};
  m.Objects().push_back(Obj(doLine, 100, 100, 200, 100));
  m.Objects().push_back(Obj(doEllipse, 100, 150, 200, 200));
  TDiagramObject picture = Obj(doPicture, 250, 150, 300, 200);
  // Having picture bytes is what separates "Picture (metafile)" from "Imported object"; the next
  // doPicture has none. The name is taken from PosVariables[1] in the same way as for a text item.
  picture.Rec.Picture = {1, 2, 3};
  picture.Rec.PosVariables[1] = 2;
  m.Objects().push_back(picture);
  m.Objects().push_back(Obj(doPicture, 320, 150, 360, 200));
  m.Objects().push_back(Obj(doFormattedText, 400, 150, 450, 200));
  // The button's text joins the setting number and the name without a blank, hence "2Tank".
  TDiagramButton plot;
  plot.Kind = dbPlot;
  plot.Setting = 2;
  plot.XVar = 2;
  plot.Bounds = R(400, 10, 480, 35);
  m.Buttons.push_back(plot);
  m.CheckBoxes.push_back(ControlAt<TDiagramCheckBox>(400, 50, 60, 20));
  m.AddHotArea("Pump", R(500, 100, 560, 160), 0);
  m.AddHotArea("Off", R(500, 200, 560, 260), 0);
  // The point (520, 220) is inside this area, but a disabled area is described like empty space,
  // with an empty string.
  m.HotAreas[1].Enabled = 0;

  struct Case {
    int X, Y;
    const char* Text;
  } cases[] = {
      {20, 20, " Text input for variable P   Name: Tank"},
      {20, 50, " Text output for variable ????"},
      {20, 80, " Static text item name: "},
      {150, 100, " Line name: "},
      {150, 175, " Circle name: "},
      {260, 160, " Picture (metafile) name: Tank"},
      {330, 160, " Imported object name: "},
      {420, 160, " Paragraph name: "},
      {410, 20, " Show plot 2Tank"},
      {410, 60, " Check box "},
      {520, 120, " Active area for child Pump"},
      {520, 220, ""},
      {600, 400, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DescribeItemAt(m, 0, c.X, c.Y, nameOf), c.Text) << c.X << ", " << c.Y;
}
