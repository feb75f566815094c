// Editing a plot without a window: what the mouse, the keys and the editing
// commands of the plot window do to the working copy of the plot on show.
// Hit tests of text items and drawing objects with their handles, drags of
// items and of the plot rectangle (items follow it proportionally), the
// rubber-band selection, alignment and stacking order, the one-level undo
// copies, and the selection helpers. All positions are window pixels from
// the scrolled origin (the coordinates the records hold).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plot/PlotModel.h"
#include "plot/PlotRecords.h"

namespace kov {

// What is selected (the window's SelectionKind).
enum TSelectionKind : uint8_t {
  SelNone = 0,
  SelTexts = 1,
  SelLine = 2,
  SelRectangle = 3,
  SelEllipse = 4,
  SelPicture = 5
};
// The selection kind that an object of Kind makes.
uint8_t SelectionKindOfObject(const TDrawObjectRec& object);

// The part of an object under the mouse.
enum THitHandle : uint8_t {
  HitLineBody = 0,
  HitLineStart = 1,
  HitLineEnd = 2,
  HitRectBody = 3,
  HitTopLeft = 4,
  HitTopMiddle = 5,
  HitTopRight = 6,
  HitRightMiddle = 7,
  HitBottomRight = 8,
  HitBottomMiddle = 9,
  HitBottomLeft = 10,
  HitLeftMiddle = 11,
  HitEllipseBody = 12,
  HitPictureBody = 13
};

struct TEditPoint {
  int X = 0;
  int Y = 0;
  bool operator==(const TEditPoint&) const = default;
};

// Left <= Right and Top <= Bottom.
TSmallRect NormalRect(const TSmallRect& r);
bool RectHolds(const TSmallRect& r, TEditPoint p);
// Whether Inner lies wholly inside Outer (both normalised).
bool RectInside(const TSmallRect& inner, const TSmallRect& outer);

// ---- Hit tests

// The box a text item is found in: TextRect normalised; when bottom lies
// above top (a vertical item) the box is moved down by TextSize.
TSmallRect TextHitBox(const TPlotTextRec& item);
// Index of the last text item whose box holds P, -1 none (no selection
// change).
int FindTextAt(const std::vector<TPlotTextRec>& items, TEditPoint p);
// InTextRect: FindTextAt, and every item hit changes its selection: with
// Shift it toggles; without, an unselected item first clears the whole
// selection (text items and objects) and then becomes selected.
int InTextRect(TPlotWorkingCopy& plot, TEditPoint p, bool shift);

struct TObjectHit {
  int Index = -1;      // -1 none
  uint8_t Handle = 0;  // THitHandle
  bool Beep = false;   // a near-vertical line was missed sideways
};
// The hit of one object (no selection change); rectangles, ellipses and
// pictures test their eight handles (+-3 pixels) before the body, lines their
// two ends before the body. A box is tested in its normalised bounds.
bool ObjectHitTest(const TDrawObjectRec& object, TEditPoint p, uint8_t& handle, bool& beep);
// OnObject: the topmost object hit. Boxes tested are stored normalised; a
// handle hit clears the selection, a body hit clears it unless the object is
// selected or Shift is held; the object hit toggles (Shift) or becomes
// selected.
TObjectHit OnObject(TPlotWorkingCopy& plot, TEditPoint p, bool shift);

// The centre of handle H (4 .. 11) of a normalised box.
TEditPoint BoxHandlePoint(const TSmallRect& r, uint8_t h);

// Zones round the working frame.
struct TPlotZones {
  TSmallRect ResizeHandle, XAxisZone, X2AxisZone, YAxisZone, Y2AxisZone;
};
TPlotZones MakeResizeRect(const TPlotWorkingCopy& plot);
// The edge of the plot rectangle within 1 pixel of P (along the edge's own
// extent): 1 left, 2 right, 3 bottom, 4 top, 0 none; tested in that order.
int EdgeAt(const TSmallRect& plotRect, TEditPoint p);

// ---- Selection
int NTextItemsSelected(const TPlotWorkingCopy& plot);
int NObjectItemsSelected(const TPlotWorkingCopy& plot);
// Deselects everything; EditItem, HitText and SelectedText forgotten.
void UnselectAll(TPlotWorkingCopy& plot);
// SelectedText: none with at most one selected item, kept while still
// selected, else the last selected item.
void SetFirstSelectedText(TPlotWorkingCopy& plot);
// Selects exactly the text items whose top-left corner lies in Outline;
// returns the selection kind (SelTexts when one became SelectedText).
uint8_t SelectAllText(TPlotWorkingCopy& plot, const TSmallRect& outline);
// Selects every text item and object lying wholly inside Band (normalised);
// returns the kind of the selection (0 when nothing). The first item selected
// becomes EditItem when none is pending; FirstIsNew tells that it did.
uint8_t SelectInBand(TPlotWorkingCopy& plot, const TSmallRect& band, bool& firstIsNew);
// Where a click marks the next new text item: Press, when the mouse moved
// at most 2 pixels to Release (no band) and Press lies inside the plot
// rectangle; otherwise no place (X = NoTextPlace).
constexpr int NoTextPlace = -9999;
TEditPoint TextPlaceOfClick(const TSmallRect& plotRect, TEditPoint press, TEditPoint release);
// Moves text item Index of Texts, just added, to Place (its top-left corner)
// and uses the place up. Without a place it stays where it was made, moved
// down below the texts that were added there before it, so that new texts do
// not stack on one spot.
void PlaceNewText(std::vector<TPlotTextRec>& texts, size_t index, TEditPoint& place);

// ---- Undo
// The undo copies beyond the working copy's own lists: the second settings
// copy (undo of settings and curves).
struct TPlotUndoStore {
  TPlotSettingsRec Settings;
};
void MakeUndo(TPlotWorkingCopy& plot, TPlotUndoStore& store, uint8_t flags);
void ClearUndo(TPlotWorkingCopy& plot, TPlotUndoStore& store);
// Exchanges the working state with the undo copies named by UndoKinds (which
// stay set, so that a second undo restores) and clears the selection.
void DoUndo(TPlotWorkingCopy& plot, TPlotUndoStore& store);

// ---- Drags
// Every selected text item moves by (dx, dy), kept at left and top >= 0; an
// item pinned to a curve point moves its offset along.
void MoveSelectedTexts(TPlotWorkingCopy& plot, int dx, int dy);
// Every selected object moves by (dx, dy); a move that would take its left
// or top below 0 stops at 0.
void MoveSelectedObjects(TPlotWorkingCopy& plot, int dx, int dy);
// One object dragged by its handle to the mouse at M (delta dx, dy since the
// last step): line ends, corners and edges follow the mouse (Shift: a line
// snaps to horizontal, vertical or the slopes 1, 2, 1/2; a box keeps the
// proportions of PrintRect, its bounds before the step); bodies move.
void DragObjectHandle(TDrawObjectRec& object, uint8_t handle, TEditPoint m, int dx, int dy, bool shift);
// Second corner of a new line while it is drawn: with Shift horizontal,
// vertical or at 45 degrees; of a new box: with Shift a square.
TEditPoint SnapNewLine(TEditPoint start, TEditPoint end);
TEditPoint SnapNewBox(TEditPoint start, TEditPoint end);
// The rubber band from Start to End; with Shift its height keeps the aspect
// ratio of the frame (with the sign of its width).
TEditPoint BandCorner(const TPlotWorkingCopy& plot, TEditPoint start, TEditPoint end, bool shift);

// The plot rectangle moved by (dx, dy) with every text item and object.
void MovePlot(TPlotWorkingCopy& plot, int dx, int dy);
// Text items keep their relative place when the plot rectangle changes from
// Old to PlotRect (its left and top unchanged); unless KeepSizes, axis
// number and text sizes scale with the square root of the area ratio (the
// old area taken from OldFrameRight/OldFrameBottom).
void MapPlotText(TPlotWorkingCopy& plot, const TSmallRect& old, bool keepSizes);
// Objects that are not locked keep their relative place; a line's arrow
// size scales with the area (1 .. 10).
void MapObjects(TPlotWorkingCopy& plot, const TSmallRect& old);
// The plot rectangle resized from Orig to right/bottom (R, B): items follow,
// symbol sizes scale (4 .. 18); a plot whose text reaches left of 0 is moved
// right.
void ResizePlot(TPlotWorkingCopy& plot, const TSmallRect& orig, int right, int bottom, bool keepSizes);
// The plot rectangle moved by an outline drag to OutlineRect: false (nothing
// done) when it moved less than a pixel.
bool EndPlotMove(TPlotWorkingCopy& plot, const TSmallRect& outline);
// The outline of a plot move by (dx, dy): left >= 50, top >= MinTop.
void MoveOutline(TSmallRect& outline, int dx, int dy, int minTop);
// The outline of a resize whose bottom-right corner is at M; with Shift the
// height keeps the frame's proportions.
void ResizeOutline(const TPlotWorkingCopy& plot, TSmallRect& outline, TEditPoint m, bool shift);

// Arrow keys: every selected text item and object moves by one pixel.
void NudgeSelected(TPlotWorkingCopy& plot, int dx, int dy);

// The common logarithm with a value not above 0 taken as 1E-9.
Extended Log10Floored(Extended x);

// ---- Data and pixels of a curve's scale over the frame: the minimum at the
// left (bottom) edge, the maximum at the right (top); logarithmic axes
// interpolate the common logarithms.
Extended PixelToValue(const TPlotCurveRec& curve, int axis, const TPlotWorkingCopy& plot, int pixel);
int ValueToPixel(const TPlotCurveRec& curve, int axis, const TPlotWorkingCopy& plot, Extended value);

// Edge drag released at Pos (x for edges 1, 2, y for 3, 4): each curve's
// limit under that edge is set from Pos on its own scale; text items and
// objects on the plot are then mapped to the head curve's new scale.
void SetLimitFromEdge(TPlotWorkingCopy& plot, int edge, int pos);

// The copy of a zoomed plot: every curve's limits become the values under
// the band's edges (each axis interval halved while the range holds fewer
// than four); objects and text items are carried from the first curve's old
// scales to its new ones, objects clipped to the plot, text items whose new
// corner falls outside the plot rectangle removed.
void ZoomPlot(TPlotWorkingCopy& plot, const TSmallRect& band);

// ---- Alignment and stacking order
enum TAlignCode { AlignNone = 0, AlignLow = 1, AlignHigh = 2, AlignCenters = 3, AlignSpace = 4, AlignAxisCenter = 5 };
// Horizontal: left sides, right sides, centres, space equally, centre on the
// X axis (Outline); vertical likewise with tops and bottoms. The reference
// item is EditItem (a text item unless EditKind is 2).
void DoAlign(TPlotWorkingCopy& plot, int horizontal, int vertical, const TSmallRect& outline);

enum TStackMove { StackForward, StackToFront, StackBackward, StackToBack };
// Moves object Index in the drawing order; returns its new index.
int MoveObjectInStack(std::vector<TDrawObjectRec>& objects, int index, TStackMove move);

// ---- Cut and copy
struct TPlotClip {
  std::vector<TPlotTextRec> Texts;
  std::vector<TDrawObjectRec> Objects;
  bool Empty() const { return Texts.empty() && Objects.empty(); }
};
// Copies of the selected text items and objects (objects unlocked).
TPlotClip CopySelectedItems(const TPlotWorkingCopy& plot);
// The selected items taken out of the plot; the selection is cleared.
TPlotClip CutSelectedItems(TPlotWorkingCopy& plot);

}  // namespace kov
