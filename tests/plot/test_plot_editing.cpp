// Editing a plot's working copy: hit tests, drags, proportional resizing,
// alignment, stacking order, undo, the private clipboard formats and the
// crosshair read-out, against coordinates worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "core/Globals.h"
#include "core/Settings.h"
#include "plot/PlotClipFormats.h"
#include "plot/PlotCrosshair.h"
#include "plot/PlotEditing.h"

namespace kov {
namespace {

TPlotTextRec Text(int l, int t, int r, int b, const std::string& s = "T") {
  TPlotTextRec item;
  SetSmallRect(item.TextRect, l, t, r, b);
  item.HomeRect = item.TextRect;
  item.Text = s;
  item.TextSize = 12;
  return item;
}

TDrawObjectRec Object(uint8_t kind, int l, int t, int r, int b) {
  TDrawObjectRec o;
  o.Kind = kind;
  SetSmallRect(o.ObjRect, l, t, r, b);
  o.Corner = kind == ObjectLine ? 3 : 0;
  return o;
}

// A plot rectangle (100, 50) - (500, 350) with one curve 0..100 by 0..10.
TPlotWorkingCopy Plot() {
  TPlotWorkingCopy p;
  p.FrameLeft = 100;
  p.FrameTop = 50;
  p.FrameRight = 500;
  p.FrameBottom = 350;
  SetSmallRect(p.Settings.PlotRect, 100, 50, 500, 350);
  p.OldFrameRight = 500;
  p.OldFrameBottom = 350;
  TPlotCurveRec c;
  c.ScaleMin[AxisX] = 0;
  c.ScaleMax[AxisX] = 100;
  c.ScaleMin[AxisY] = 0;
  c.ScaleMax[AxisY] = 10;
  c.ScaleInterval[AxisX] = 20;
  c.ScaleInterval[AxisY] = 2;
  c.SymbolSize = 12;
  p.Settings.Curves.push_back(c);
  p.Settings.AxisSize = {10, 10, 10, 10};
  return p;
}

TEST(PlotEditHitTest, TextItemsLastHitWinsAndVerticalBoxesDropByTheirSize) {
  TPlotWorkingCopy p = Plot();
  p.TextItems = {Text(10, 10, 60, 30), Text(40, 20, 90, 40)};
  // A vertical item is stored with its bottom above its top.
  p.TextItems.push_back(Text(200, 100, 215, 40));
  EXPECT_EQ(FindTextAt(p.TextItems, {45, 25}), 1);
  EXPECT_EQ(FindTextAt(p.TextItems, {15, 15}), 0);
  EXPECT_EQ(FindTextAt(p.TextItems, {100, 100}), -1);
  // Box 40..100 moved down by 12: 52..112.
  EXPECT_EQ(FindTextAt(p.TextItems, {205, 45}), -1);
  EXPECT_EQ(FindTextAt(p.TextItems, {205, 110}), 2);

  // Without Shift the item hit becomes the only one selected; with Shift it toggles.
  p.Objects = {Object(ObjectRectangle, 300, 300, 320, 320)};
  p.Objects[0].Selected = 1;
  EXPECT_EQ(InTextRect(p, {15, 15}, false), 0);
  EXPECT_EQ(p.TextItems[0].Selected, 1);
  EXPECT_EQ(p.Objects[0].Selected, 0);
  InTextRect(p, {50, 35}, true);
  EXPECT_EQ(NTextItemsSelected(p), 2);
  InTextRect(p, {15, 15}, true);
  EXPECT_EQ(p.TextItems[0].Selected, 0);
}

TEST(PlotEditHitTest, ObjectHandlesBodiesAndLines) {
  TPlotWorkingCopy p = Plot();
  p.Objects = {Object(ObjectRectangle, 200, 150, 100, 100),  // drawn from the right: normalised
               Object(ObjectEllipse, 300, 100, 400, 200), Object(ObjectLine, 10, 10, 110, 60),
               Object(ObjectLine, 50, 200, 52, 300)};
  struct Case {
    TEditPoint P;
    int Index;
    int Handle;
  } cases[] = {
      {{103, 97}, 0, HitTopLeft},      {{150, 100}, 0, HitTopMiddle},   {{200, 125}, 0, HitRightMiddle},
      {{150, 153}, 0, HitBottomMiddle}, {{150, 125}, 0, HitRectBody},    {{204, 125}, -1, 0},
      {{350, 150}, 1, HitEllipseBody}, {{305, 110}, -1, 0},              // corner of the ellipse's box
      {{12, 8}, 2, HitLineStart},      {{108, 63}, 2, HitLineEnd},
      // On the line y = 10 + (x - 10) / 2: at x = 60, y = 35; 6 pixels off still hits, 7 does not.
      {{60, 41}, 2, HitLineBody},      {{60, 42}, -1, 0},
      {{53, 250}, 3, HitLineBody},     {{48, 250}, 3, HitLineBody},
  };
  for (const auto& c : cases) {
    TPlotWorkingCopy q = p;
    const TObjectHit hit = OnObject(q, c.P, false);
    EXPECT_EQ(hit.Index, c.Index) << c.P.X << "," << c.P.Y;
    if (c.Index >= 0) {
      EXPECT_EQ(hit.Handle, c.Handle) << c.P.X << "," << c.P.Y;
      EXPECT_EQ(q.Objects[static_cast<size_t>(c.Index)].Selected, 1);
    }
  }
  EXPECT_EQ(OnObject(p, {150, 125}, false).Index, 0);
  EXPECT_EQ(p.Objects[0].ObjRect, (TSmallRect{100, 100, 200, 150}));
  // A near-vertical line missed sideways by 5 pixels (inside its widened
  // bounds): no hit, a beep.
  const TObjectHit miss = OnObject(p, {55, 250}, false);
  EXPECT_EQ(miss.Index, -1);
  EXPECT_TRUE(miss.Beep);
}

TEST(PlotEditHitTest, TopmostObjectWinsAndShiftExtendsTheSelection) {
  TPlotWorkingCopy p = Plot();
  p.Objects = {Object(ObjectRectangle, 100, 100, 200, 200), Object(ObjectRectangle, 150, 150, 250, 250)};
  EXPECT_EQ(OnObject(p, {170, 170}, false).Index, 1);
  EXPECT_EQ(OnObject(p, {120, 120}, true).Index, 0);
  EXPECT_EQ(NObjectItemsSelected(p), 2);
  // A body press on a selected object keeps the others selected.
  OnObject(p, {120, 120}, false);
  EXPECT_EQ(NObjectItemsSelected(p), 2);
  // A handle press clears the rest.
  OnObject(p, {250, 250}, false);
  EXPECT_EQ(NObjectItemsSelected(p), 1);
}

TEST(PlotEditHitTest, EdgesWithinOnePixelAndTheAxisZones) {
  const TSmallRect r{100, 50, 500, 350};
  EXPECT_EQ(EdgeAt(r, {101, 200}), 1);
  EXPECT_EQ(EdgeAt(r, {102, 200}), 0);
  EXPECT_EQ(EdgeAt(r, {499, 200}), 2);
  EXPECT_EQ(EdgeAt(r, {300, 351}), 3);
  EXPECT_EQ(EdgeAt(r, {300, 49}), 4);
  EXPECT_EQ(EdgeAt(r, {100, 500}), 0);  // beyond the edge's own extent
  const TPlotZones z = MakeResizeRect(Plot());
  EXPECT_EQ(z.ResizeHandle, (TSmallRect{495, 345, 505, 355}));
  EXPECT_EQ(z.XAxisZone, (TSmallRect{100, 350, 500, 375}));
  EXPECT_EQ(z.YAxisZone, (TSmallRect{60, 50, 100, 350}));
  EXPECT_EQ(z.Y2AxisZone, (TSmallRect{500, 50, 540, 350}));
  EXPECT_EQ(z.X2AxisZone, (TSmallRect{100, 25, 500, 50}));
}

TEST(PlotEditDrag, TextsStopAtZeroAndCarryTheirPointOffsets) {
  TPlotWorkingCopy p = Plot();
  p.TextItems = {Text(10, 20, 60, 40), Text(100, 100, 150, 120)};
  p.TextItems[0].Selected = p.TextItems[1].Selected = 1;
  p.TextItems[1].PointNumber = 3;
  MoveSelectedTexts(p, -15, 5);
  EXPECT_EQ(p.TextItems[0].TextRect, (TSmallRect{0, 25, 50, 45}));
  EXPECT_EQ(p.TextItems[1].TextRect, (TSmallRect{85, 105, 135, 125}));
  EXPECT_EQ(p.TextItems[1].PointOffsetX, -15);
  EXPECT_EQ(p.TextItems[1].PointOffsetY, 5);
  // Arrow keys: an item not pinned to a point loses its offsets.
  p.TextItems[0].PointOffsetX = 4;
  NudgeSelected(p, 1, 0);
  EXPECT_EQ(p.TextItems[0].TextRect.Left, 1);
  EXPECT_EQ(p.TextItems[0].PointOffsetX, 0);
  EXPECT_EQ(p.TextItems[1].PointOffsetX, -14);
}

TEST(PlotEditDrag, HandlesMoveCornersAndShiftKeepsShapes) {
  TDrawObjectRec box = Object(ObjectRectangle, 100, 100, 200, 150);
  box.PrintRect = box.ObjRect;
  DragObjectHandle(box, HitBottomRight, {300, 170}, 100, 20, false);
  EXPECT_EQ(box.ObjRect, (TSmallRect{100, 100, 300, 170}));
  box.ObjRect = box.PrintRect;
  // Shift: the height follows the width in the ratio 100:50.
  DragObjectHandle(box, HitBottomRight, {300, 170}, 100, 20, true);
  EXPECT_EQ(box.ObjRect, (TSmallRect{100, 100, 300, 200}));

  TDrawObjectRec line = Object(ObjectLine, 0, 0, 100, 10);
  DragObjectHandle(line, HitLineEnd, {100, 20}, 0, 10, true);  // |dy| 3 < |dx|: horizontal
  EXPECT_EQ(line.ObjRect, (TSmallRect{0, 0, 100, 0}));
  DragObjectHandle(line, HitLineEnd, {100, 90}, 0, 90, true);  // nearest slope 1
  EXPECT_EQ(line.ObjRect, (TSmallRect{0, 0, 100, 100}));
  DragObjectHandle(line, HitLineEnd, {100, -180}, 0, 0, true);  // slope -2
  EXPECT_EQ(line.ObjRect, (TSmallRect{0, 0, 100, -200}));
  DragObjectHandle(line, HitLineBody, {0, 0}, 5, 5, false);
  EXPECT_EQ(line.ObjRect, (TSmallRect{5, 5, 105, -195}));
  EXPECT_EQ(SnapNewLine({0, 0}, {100, 30}), (TEditPoint{100, 0}));
  EXPECT_EQ(SnapNewLine({0, 0}, {-60, 50}), (TEditPoint{-60, 60}));
  EXPECT_EQ(SnapNewBox({10, 10}, {40, -50}), (TEditPoint{70, -50}));
}

TEST(PlotEditDrag, DoubleSizedPlotDoublesTextsAxisNumbersAndSymbols) {
  for (bool keep : {false, true}) {
    TPlotWorkingCopy p = Plot();
    p.TextItems = {Text(300, 200, 340, 220)};  // halfway across, halfway down
    p.Objects = {Object(ObjectRectangle, 200, 100, 300, 150), Object(ObjectLine, 100, 50, 500, 350)};
    p.Objects.push_back(Object(ObjectRectangle, 200, 100, 300, 150));
    p.Objects[2].Locked = 1;
    const TSmallRect orig = p.Settings.PlotRect;
    ResizePlot(p, orig, 900, 650, keep);
    EXPECT_EQ(p.Settings.PlotRect, (TSmallRect{100, 50, 900, 650}));
    EXPECT_EQ(p.FrameRight, 900);
    EXPECT_EQ(p.FrameBottom, 650);
    // (800 / 400) (300 - 100) + 100 = 500; (600 / 300) (200 - 50) + 50 = 350.
    EXPECT_EQ(p.TextItems[0].TextRect, (TSmallRect{500, 350, 999, 999}));
    EXPECT_EQ(p.TextItems[0].TextSize, keep ? 12 : 24);
    EXPECT_EQ(p.Settings.AxisSize[AxisLeft], keep ? 10 : 20);
    EXPECT_EQ(p.Settings.Curves[0].SymbolSize, 18);  // 24, held at 18
    EXPECT_EQ(p.Objects[0].ObjRect, (TSmallRect{300, 150, 500, 250}));
    EXPECT_EQ(p.Objects[1].Corner, 6);
    EXPECT_EQ(p.Objects[2].ObjRect, (TSmallRect{200, 100, 300, 150}));  // locked
  }
}

TEST(PlotEditDrag, PlotMovesCarryItemsAndSubPixelMovesDoNothing) {
  TPlotWorkingCopy p = Plot();
  p.TextItems = {Text(10, 10, 50, 30)};
  p.Objects = {Object(ObjectLine, 0, 0, 10, 10)};
  TSmallRect outline = p.Settings.PlotRect;
  MoveOutline(outline, 0, 1, 20);
  EXPECT_FALSE(EndPlotMove(p, outline));
  EXPECT_EQ(p.TextItems[0].TextRect.Left, 10);
  MoveOutline(outline, -80, -100, 20);  // held at left 50, top 20
  EXPECT_EQ(outline, (TSmallRect{50, 20, 450, 320}));
  EXPECT_TRUE(EndPlotMove(p, outline));
  EXPECT_EQ(p.FrameLeft, 50);
  EXPECT_EQ(p.FrameTop, 20);
  EXPECT_EQ(p.TextItems[0].TextRect, (TSmallRect{-40, -20, 0, 0}));
  EXPECT_EQ(p.Objects[0].ObjRect, (TSmallRect{-50, -30, -40, -20}));
}

TEST(PlotEditScales, EdgeDragAndZoomUseEachCurvesScale) {
  TPlotWorkingCopy p = Plot();
  TPlotCurveRec log = p.Settings.Curves[0];
  log.LogScale[AxisX] = 1;
  log.ScaleMin[AxisX] = 1;
  log.ScaleMax[AxisX] = 10000;
  p.Settings.Curves.push_back(log);
  // 200 pixels from the left of 400: the middle.
  EXPECT_NEAR(static_cast<double>(PixelToValue(p.Settings.Curves[0], AxisX, p, 300)), 50.0, 1e-12);
  EXPECT_NEAR(static_cast<double>(PixelToValue(p.Settings.Curves[1], AxisX, p, 300)), 100.0, 1e-9);
  EXPECT_EQ(ValueToPixel(p.Settings.Curves[1], AxisX, p, 1000), 400);
  EXPECT_EQ(ValueToPixel(p.Settings.Curves[0], AxisY, p, 5), 200);

  TPlotWorkingCopy edge = p;
  SetLimitFromEdge(edge, 2, 400);  // three quarters across
  EXPECT_NEAR(static_cast<double>(edge.Settings.Curves[0].ScaleMax[AxisX]), 75.0, 1e-12);
  EXPECT_NEAR(static_cast<double>(edge.Settings.Curves[1].ScaleMax[AxisX]), 1000.0, 1e-9);

  // Dragging the right edge in to three quarters: the text at x = 50 (pixel
  // 300) and the line from 50 to 75 keep their data places on the new scale
  // 0..75 (pixels 100 + 400 * 50 / 75 = 366.7 and 500); a text left of the
  // plot stays where it is.
  TPlotWorkingCopy items = p;
  items.Settings.Curves.resize(1);
  items.TextItems = {Text(300, 200, 340, 220), Text(10, 10, 50, 20)};
  items.Objects = {Object(ObjectLine, 300, 100, 400, 100)};
  SetLimitFromEdge(items, 2, 400);
  EXPECT_EQ(items.TextItems[0].TextRect, (TSmallRect{367, 200, 407, 220}));
  EXPECT_EQ(items.TextItems[1].TextRect, (TSmallRect{10, 10, 50, 20}));
  EXPECT_EQ(items.Objects[0].ObjRect, (TSmallRect{367, 100, 500, 100}));
  // The bottom edge raised to y = 200 (value 5): the item at value 7.5 (pixel
  // 125) goes to 350 - 300 * 2.5 / 5 = 200.
  TPlotWorkingCopy up = p;
  up.Settings.Curves.resize(1);
  up.TextItems = {Text(200, 125, 240, 140)};
  SetLimitFromEdge(up, 3, 200);
  EXPECT_NEAR(static_cast<double>(up.Settings.Curves[0].ScaleMin[AxisY]), 5.0, 1e-12);
  EXPECT_EQ(up.TextItems[0].TextRect.Top, 200);

  p.TextItems = {Text(300, 200, 340, 220), Text(110, 60, 150, 80), Text(10, 10, 50, 20)};
  p.Objects = {Object(ObjectLine, 200, 200, 300, 100)};
  ZoomPlot(p, {200, 110, 400, 290});
  const auto& c = p.Settings.Curves[0];
  EXPECT_NEAR(static_cast<double>(c.ScaleMin[AxisX]), 25.0, 1e-12);
  EXPECT_NEAR(static_cast<double>(c.ScaleMax[AxisX]), 75.0, 1e-12);
  EXPECT_NEAR(static_cast<double>(c.ScaleMin[AxisY]), 2.0, 1e-12);
  EXPECT_NEAR(static_cast<double>(c.ScaleMax[AxisY]), 8.0, 1e-12);
  // Range 50 with interval 20: halved once to 10; range 6 with 2: to 1.
  EXPECT_NEAR(static_cast<double>(c.ScaleInterval[AxisX]), 10.0, 1e-12);
  EXPECT_NEAR(static_cast<double>(c.ScaleInterval[AxisY]), 1.0, 1e-12);
  // x 200 (25) -> 100; y 200 (5) -> 200; x 300 (50) -> 300; y 100 (8.33) -> 33.
  EXPECT_EQ(p.Objects[0].ObjRect, (TSmallRect{100, 200, 300, 33}));
  EXPECT_EQ(p.Objects[0].ClipToPlot, 1);
  // The text at the middle stays in the middle; the one near the corner falls
  // out of the rectangle and is dropped; the one outside it stays as it was.
  ASSERT_EQ(p.TextItems.size(), 2u);
  EXPECT_EQ(p.TextItems[0].TextRect.Left, 300);
  EXPECT_EQ(p.TextItems[0].TextRect.Right, 999);
  EXPECT_EQ(p.TextItems[1].TextRect, (TSmallRect{10, 10, 50, 20}));
}

TEST(PlotEditAlign, SpaceEquallyCentersAndLineDirection) {
  TPlotWorkingCopy p = Plot();
  p.TextItems = {Text(10, 0, 40, 10), Text(50, 20, 90, 30), Text(200, 40, 260, 50)};
  for (auto& t : p.TextItems) t.Selected = 1;
  p.EditItem = 0;
  p.EditKind = 1;
  DoAlign(p, AlignSpace, AlignNone, p.Settings.PlotRect);
  EXPECT_EQ(p.TextItems[0].TextRect.Left, 10);
  EXPECT_EQ(p.TextItems[1].TextRect.Left, 105);
  EXPECT_EQ(p.TextItems[1].TextRect.Right, 145);
  EXPECT_EQ(p.TextItems[2].TextRect.Left, 200);
  EXPECT_EQ(p.TextItems[1].TextRect.Top, 20);

  TPlotWorkingCopy q = Plot();
  q.TextItems = {Text(100, 0, 200, 20)};
  q.Objects = {Object(ObjectRectangle, 0, 40, 50, 60), Object(ObjectLine, 300, 80, 260, 90),
               Object(ObjectRectangle, 0, 100, 50, 120)};
  q.TextItems[0].Selected = 1;
  for (auto& o : q.Objects) o.Selected = 1;
  q.Objects[2].Locked = 1;
  q.EditItem = 0;
  q.EditKind = 1;
  DoAlign(q, AlignCenters, AlignNone, q.Settings.PlotRect);
  EXPECT_EQ(q.Objects[0].ObjRect, (TSmallRect{125, 40, 175, 60}));
  // The line, 260..300 drawn right to left, centred on 150 and still right to left.
  EXPECT_EQ(q.Objects[1].ObjRect, (TSmallRect{170, 80, 130, 90}));
  EXPECT_EQ(q.Objects[2].ObjRect, (TSmallRect{0, 100, 50, 120}));
  DoAlign(q, AlignNone, AlignLow, q.Settings.PlotRect);
  EXPECT_EQ(q.Objects[0].ObjRect.Top, 0);
  EXPECT_EQ(q.Objects[1].ObjRect, (TSmallRect{170, 0, 130, 10}));
  // Centre on the plot's X axis: (100 + 500) / 2 = 300.
  DoAlign(q, AlignAxisCenter, AlignNone, q.Settings.PlotRect);
  EXPECT_EQ(q.TextItems[0].TextRect, (TSmallRect{250, 0, 350, 20}));
}

TEST(PlotEditAlign, StackingOrderAtTheEndsChangesNothing) {
  std::vector<TDrawObjectRec> objects = {Object(0, 0, 0, 1, 1), Object(1, 0, 0, 2, 2), Object(2, 0, 0, 3, 3)};
  EXPECT_EQ(MoveObjectInStack(objects, 2, StackToFront), 2);
  EXPECT_EQ(MoveObjectInStack(objects, 0, StackBackward), 0);
  EXPECT_EQ(MoveObjectInStack(objects, 0, StackForward), 1);
  EXPECT_EQ(objects[1].Kind, 0);
  EXPECT_EQ(objects[0].Kind, 1);
  EXPECT_EQ(MoveObjectInStack(objects, 2, StackToBack), 0);
  EXPECT_EQ(objects[0].Kind, 2);
  EXPECT_EQ(objects[2].Kind, 0);
}

TEST(PlotEditUndo, CutOfTwoTextsUndoesAndRedoes) {
  TPlotWorkingCopy p = Plot();
  TPlotUndoStore store;
  p.TextItems = {Text(0, 0, 10, 10, "a"), Text(20, 0, 30, 10, "b"), Text(40, 0, 50, 10, "c")};
  p.TextItems[0].Selected = p.TextItems[2].Selected = 1;
  ClearUndo(p, store);
  MakeUndo(p, store, UndoTexts);
  const TPlotClip clip = CutSelectedItems(p);
  ASSERT_EQ(clip.Texts.size(), 2u);
  ASSERT_EQ(p.TextItems.size(), 1u);
  DoUndo(p, store);
  ASSERT_EQ(p.TextItems.size(), 3u);
  EXPECT_EQ(p.TextItems[2].Text, "c");
  EXPECT_EQ(NTextItemsSelected(p), 0);
  DoUndo(p, store);
  ASSERT_EQ(p.TextItems.size(), 1u);
  EXPECT_EQ(p.TextItems[0].Text, "b");
}

TEST(PlotEditUndo, SettingsAndCurvesComeBackWithTheirValues) {
  TPlotWorkingCopy p = Plot();
  TPlotUndoStore store;
  p.Settings.Curves[0].SetPoints({1, 2}, {3, 4});
  MakeUndo(p, store, UndoTexts | UndoObjects | UndoSettingsAndCurves);
  p.Settings.GridColor = 7;
  p.Settings.Curves[0].YValues[1] = 99;
  p.Settings.Curves.push_back(TPlotCurveRec());
  p.Objects.push_back(Object(ObjectLine, 1, 2, 3, 4));
  DoUndo(p, store);
  EXPECT_EQ(p.Settings.GridColor, 0);
  ASSERT_EQ(p.Settings.Curves.size(), 1u);
  EXPECT_EQ(static_cast<double>(p.Settings.Curves[0].YValues[1]), 4.0);
  EXPECT_TRUE(p.Objects.empty());
  DoUndo(p, store);
  EXPECT_EQ(p.Settings.GridColor, 7);
  EXPECT_EQ(p.Settings.Curves.size(), 2u);
  EXPECT_EQ(p.Objects.size(), 1u);
  ClearUndo(p, store);
  EXPECT_EQ(p.UndoKinds, 0);
  EXPECT_TRUE(p.UndoCurves.empty());
  DoUndo(p, store);  // nothing left to undo
  EXPECT_EQ(p.Settings.GridColor, 7);
}

TEST(PlotEditSelection, BandAndOutlineSelections) {
  TPlotWorkingCopy p = Plot();
  p.TextItems = {Text(10, 10, 50, 30), Text(10, 10, 200, 30)};
  p.Objects = {Object(ObjectLine, 60, 90, 20, 40), Object(ObjectEllipse, 0, 0, 300, 300)};
  bool first = false;
  EXPECT_EQ(SelectInBand(p, {100, 100, 0, 0}, first), SelLine);
  EXPECT_TRUE(first);
  EXPECT_EQ(p.EditItem, 0);
  EXPECT_EQ(p.EditKind, 1);
  EXPECT_EQ(p.TextItems[0].Selected, 1);
  EXPECT_EQ(p.TextItems[1].Selected, 0);
  EXPECT_EQ(p.Objects[0].Selected, 1);
  EXPECT_EQ(p.Objects[1].Selected, 0);
  UnselectAll(p);
  EXPECT_EQ(p.EditItem, -1);
  EXPECT_EQ(SelectAllText(p, {0, 0, 20, 20}), SelTexts);
  EXPECT_EQ(p.SelectedText, 1);
}

// A click on an empty place inside the plot rectangle marks where the next
// new text item goes, with its top-left corner there; the place is used up
// by that item. A band, a click beside the plot or none at all leave the new
// item where it was made.
TEST(PlotEditSelection, AClickMarksWhereTheNextTextGoes) {
  struct Case {
    const char* what;
    TEditPoint press, release;
    int left, top;  // of the new item, made at (275, 65)
  } const cases[] = {
      {"a click inside", {300, 200}, {300, 200}, 300, 200},
      {"a click that slid 2 pixels", {120, 330}, {122, 328}, 120, 330},
      {"on the frame's corner", {500, 350}, {500, 350}, 500, 350},
      {"a band", {300, 200}, {303, 200}, 275, 65},
      {"beside the plot", {50, 200}, {50, 200}, 275, 65},
      {"below the plot", {300, 351}, {300, 351}, 275, 65},
  };
  const TPlotWorkingCopy p = Plot();
  for (const Case& c : cases) {
    TEditPoint place = TextPlaceOfClick(p.Settings.PlotRect, c.press, c.release);
    std::vector<TPlotTextRec> first{Text(275, 65, 999, 999)}, second = first;
    PlaceNewText(first, 0, place);
    EXPECT_EQ(first[0].TextRect, (TSmallRect{static_cast<int16_t>(c.left), static_cast<int16_t>(c.top), 999, 999}))
        << c.what;
    EXPECT_EQ(first[0].HomeRect, first[0].TextRect) << c.what;
    PlaceNewText(second, 0, place);
    EXPECT_EQ(second[0].TextRect, (TSmallRect{275, 65, 999, 999})) << c.what << ": used up";
  }
}

// Texts added one after another without a click each take a line below the
// ones made on the same spot before; a text elsewhere does not move them.
TEST(PlotEditing, NewTextsWithoutAClickDoNotStack) {
  std::vector<TPlotTextRec> texts{Text(40, 300, 999, 999, "axis title")};
  std::vector<int> tops;
  for (int i = 0; i < 3; ++i) {
    TPlotTextRec t = Text(275, 65, 999, 999, "New Text");
    t.TextSize = 12;
    texts.push_back(t);
    TEditPoint place{NoTextPlace, 0};
    PlaceNewText(texts, texts.size() - 1, place);
    tops.push_back(texts.back().TextRect.Top);
    EXPECT_EQ(texts.back().TextRect.Left, 275);
    EXPECT_EQ(texts.back().HomeRect, texts.back().TextRect);
  }
  // A line of a 12-point text is 18 pixels.
  EXPECT_EQ(tops, (std::vector<int>{65, 83, 101}));
  EXPECT_EQ(texts[0].TextRect.Top, 300);
}

TEST(PlotClipFormats, SizesAndTheRoundTripMovedTenPixels) {
  TPlotClip clip;
  clip.Texts = {Text(10, 20, 60, 40, "first"), Text(100, 120, 160, 140, "second")};
  clip.Texts[0].FontHandle = 1234;
  clip.Objects = {Object(ObjectLine, 1, 2, 3, 4)};
  TPlotClipBlocks blocks = WritePlotClip(clip);
  EXPECT_EQ(blocks.Texts.size(), 8u + 816u);
  EXPECT_EQ(blocks.Objects.size(), 8u + 816u + 115u);
  EXPECT_EQ(blocks.Texts[0], 2);
  EXPECT_EQ(blocks.Texts[4], 1);

  const auto texts = ReadPlotClipTexts(blocks.Texts);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1].Text, "second");
  EXPECT_EQ(texts[0].TextRect, (TSmallRect{20, 30, 70, 50}));
  EXPECT_EQ(texts[0].FontHandle, 0u);
  const auto objects = ReadPlotClipObjects(blocks.Objects);
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0].ObjRect, (TSmallRect{11, 12, 13, 14}));

  // A picture travels after its record with its byte count.
  TPlotClip pic;
  pic.Objects = {Object(ObjectPicture, 0, 0, 40, 30)};
  pic.Objects[0].Picture = {1, 2, 3, 4, 5};
  pic.Objects[0].ClipToPlot = 1;
  blocks = WritePlotClip(pic);
  EXPECT_TRUE(blocks.Texts.empty());
  EXPECT_EQ(blocks.Objects.size(), 8u + 115u + 4u + 5u);
  const auto back = ReadPlotClipObjects(blocks.Objects);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].Picture, (std::vector<uint8_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(back[0].ClipToPlot, 0);

  // Counts larger than the block: only whole items, no reading past the end.
  std::vector<uint8_t> cut(blocks.Objects.begin(), blocks.Objects.end() - 3);
  EXPECT_TRUE(ReadPlotClipObjects(cut).empty());
  std::vector<uint8_t> lying = WritePlotClip(clip).Texts;
  lying[0] = 200;
  EXPECT_EQ(ReadPlotClipTexts(lying).size(), 2u);
  EXPECT_TRUE(ReadPlotClipTexts({1, 2, 3}).empty());
}

TEST(PlotClipFormats, PasteTwiceLandsOnTheSamePlace) {
  TPlotWorkingCopy p = Plot();
  TPlotClip clip;
  clip.Objects = {Object(ObjectRectangle, 100, 100, 150, 150)};
  clip.Objects[0].Selected = 1;
  const auto blocks = WritePlotClip(clip);
  PasteObjects(p, blocks.Objects);
  PasteObjects(p, blocks.Objects);
  ASSERT_EQ(p.Objects.size(), 2u);
  EXPECT_EQ(p.Objects[0].ObjRect, (TSmallRect{110, 110, 160, 160}));
  EXPECT_EQ(p.Objects[1].ObjRect, p.Objects[0].ObjRect);
  EXPECT_EQ(NObjectItemsSelected(p), 0);
}

TEST(PlotCrosshair, LinearAndLogarithmicReadOut) {
  TPlotWorkingCopy p;
  p.FrameLeft = 100;
  p.FrameRight = 400;  // 300 pixels
  p.FrameTop = 50;
  p.FrameBottom = 250;
  TPlotCurveRec c;
  c.LogScale[AxisX] = 1;
  c.ScaleMin[AxisX] = 1;
  c.ScaleMax[AxisX] = 1000;
  c.ScaleMin[AxisY] = -10;
  c.ScaleMax[AxisY] = 10;
  p.Settings.Curves = {c};
  TCrosshairSlots slots = SetupCrossHairs(p);
  // 150 pixels of 300 over three decades: 10^1.5.
  EXPECT_NEAR(static_cast<double>(SlotValue(slots, p, AxisBottom, 250)), std::pow(10.0, 1.5), 1e-9);
  // 50 pixels up from the bottom of 200: -10 + 20 / 4.
  EXPECT_NEAR(static_cast<double>(SlotValue(slots, p, AxisLeft, 200)), -5.0, 1e-12);
  const std::string text = CoordInfo(slots, p, 250, 200);
  EXPECT_EQ(text.substr(0, 2), "X=");
  EXPECT_NE(text.find("31.6"), std::string::npos) << text;
  EXPECT_NE(text.find("Y=-5"), std::string::npos) << text;
  EXPECT_EQ(text.back(), ' ');

  // A right axis that repeats the left one is not read out; another one is.
  TPlotCurveRec right = c;
  right.YSide = 2;
  p.Settings.Curves.push_back(right);
  EXPECT_FALSE(SetupCrossHairs(p).ShowY2);
  p.Settings.Curves[1].ScaleMax[AxisY] = 30;
  slots = SetupCrossHairs(p);
  EXPECT_TRUE(slots.ShowY2);
  // -10 + 40 / 4 = 0 at 50 pixels up.
  EXPECT_NEAR(static_cast<double>(SlotValue(slots, p, AxisRight, 200)), 0.0, 1e-12);
  EXPECT_NE(CoordInfo(slots, p, 250, 200).find("Y1="), std::string::npos);
  EXPECT_NE(CoordInfo(slots, p, 250, 200).find("   Y2="), std::string::npos);
}

TEST(PlotCrosshair, ZOfABandPlotFromTheNearestNodes) {
  // A 2 x 2 grid over x 1..3, y 1..3 with z = x + 10 y: a plane, so the
  // triangle of nodes gives it exactly everywhere.
  auto grid = [](Extended x0, Extended x1) {
    TPlotCurveRec c;
    c.CurveKind = CurveKindBands;
    std::vector<Extended> x = {2, x0, x1}, y = {2, 1, 3, 0, 40, 5};
    for (int i = 0; i <= 2; ++i)
      for (int j = 0; j <= 2; ++j) x.push_back(x0 + (x1 - x0) * i / 2 + 10 * (1 + j));
    y.resize(x.size(), 0);
    c.SetPoints(x, y);
    return c;
  };
  const TPlotCurveRec c = grid(1, 3);
  EXPECT_NEAR(static_cast<double>(GridZAt(c, 2, 2)), 22.0, 1e-12);
  EXPECT_NEAR(static_cast<double>(GridZAt(c, 1.6L, 2.3L)), 24.6, 1e-12);
  // At the grid's edge the neighbours come from inside.
  EXPECT_NEAR(static_cast<double>(GridZAt(c, 3, 3)), 33.0, 1e-12);
  EXPECT_NEAR(static_cast<double>(GridZAt(c, 2.9L, 1.2L)), 14.9, 1e-12);
  // The nearest node at x = 0: no value, and an empty read-out.
  const TPlotCurveRec zero = grid(0, 2);
  EXPECT_EQ(GridZAt(zero, 0.2L, 2), BlankValue);
  EXPECT_EQ(GridZAt(c, 9, 2), BlankValue);  // beyond the grid
  TPlotWorkingCopy p;
  p.FrameLeft = 0;
  p.FrameRight = 200;
  p.FrameTop = 0;
  p.FrameBottom = 200;
  TPlotCurveRec shown = zero;
  shown.ScaleMin[AxisX] = 0;
  shown.ScaleMax[AxisX] = 2;
  shown.ScaleMin[AxisY] = 1;
  shown.ScaleMax[AxisY] = 3;
  p.Settings.Curves = {shown};
  const TCrosshairSlots slots = SetupCrossHairs(p);
  EXPECT_EQ(CoordInfo(slots, p, 10, 100), "");   // x = 0.1
  EXPECT_NE(CoordInfo(slots, p, 100, 100).find("   Z="), std::string::npos);  // x = 1, y = 2
}

TEST(PlotCrosshair, IdealGasTsChartShowsPressureEnthalpyAndVolumeButNoQuality) {
  std::string text;
  // Air (fluid 1) at s = 7 kJ/kg-K and T = 500 C, in the plot's own units
  // (SI, C, mass basis, kPa), whatever the units in force.
  const TUnitSystem inForce = Settings.UnitSystem;
  Settings.UnitSystem.TempScale = 1;  // K in force
  PropertyReadout(1, 1 | 2 | 4 | 8 | 16, -11, 0, text, 7, 500);
  EXPECT_EQ(Settings.UnitSystem.TempScale, 1);  // the units in force come back
  Settings.UnitSystem = inForce;
  EXPECT_NE(text.find("   P="), std::string::npos) << text;
  EXPECT_NE(text.find("   h="), std::string::npos) << text;
  EXPECT_NE(text.find("   v="), std::string::npos) << text;
  EXPECT_EQ(text.find("   x="), std::string::npos) << text;
  // The ideal gas law ties them: P v = R T with R = 0.28705 kJ/kg-K for air.
  const double P = std::atof(text.c_str() + text.find("P=") + 2);
  const double v = std::atof(text.c_str() + text.find("v=") + 2);
  EXPECT_NEAR(P * v / (500 + 273.15), 0.28705, 0.0005) << text;
  std::string label, units;
  ASSERT_TRUE(PropertyAxisLabel(-11, AxisX, label, units));
  EXPECT_EQ(label, "s=");
  ASSERT_TRUE(PropertyAxisLabel(-51, AxisY, label, units));
  EXPECT_EQ(units, " ");
  EXPECT_FALSE(PropertyAxisLabel(-59, AxisX, label, units));
}

}  // namespace
}  // namespace kov
