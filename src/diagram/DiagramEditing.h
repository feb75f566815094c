// Editing the items of one diagram window level without a display: the hit
// tests of drawing objects and text items, the rubber-band selection, moving
// and reshaping with the mouse, the arrow-key nudge and the look a new line,
// rectangle or ellipse takes. The window (diagram/ui/DiagramEditor) turns
// mouse and key events into these calls and repaints.
//
// Points and rectangles are diagram coordinates (window client coordinates
// plus the scroll positions), the coordinates item rectangles are kept in.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "diagram/DiagramModel.h"
#include "plot/PlotEditing.h"  // NormalRect

namespace kov {

// Object kinds of TDrawObjectRec::Kind in a diagram.
enum : uint8_t {
  doLine = 0, doRectangle = 1, doEllipse = 2, doPicture = 3, doGroupEnd = 4, doFormattedText = 5
};

// Parts of an object a press can hit.
enum : int {
  hpLineBody = 0, hpLineStart = 1, hpLineEnd = 2, hpRectangleBody = 3,
  hpTopLeft = 4, hpTopMiddle = 5, hpTopRight = 6, hpRightMiddle = 7,
  hpBottomRight = 8, hpBottomMiddle = 9, hpBottomLeft = 10, hpLeftMiddle = 11,
  hpEllipseBody = 12, hpPictureBody = 13, hpFormattedBody = 14
};

struct TDiagramObjectHit {
  int Index = -1;  // index in the model's Objects(); -1 none
  int Part = -1;   // hp... of the part hit
  bool Handle() const { return Part == hpLineStart || Part == hpLineEnd || (Part >= hpTopLeft && Part <= hpLeftMiddle); }
};

// The handle target of a point: the square from (Hx - 3, Hy - 3) to
// (Hx + 3, Hy + 3), its right and bottom edges excluded.
bool OnHandle(int hx, int hy, int x, int y);
// A point inside a rounded rectangle of corner size Corner (0 square), or
// inside the ellipse of a rectangle; the right and bottom edges excluded.
bool InRoundRect(const TSmallRect& r, int corner, int x, int y);
bool InEllipse(const TSmallRect& r, int x, int y);
// The handle centres of an object: a line's start and end; of every other
// kind the corners and edge middles of its rectangle, top left first and
// clockwise (the order of the parts hpTopLeft..hpLeftMiddle).
std::vector<TIntPoint> ObjectHandles(const TDrawObjectRec& o);

// The topmost object of Level under (X, Y) and the part hit: objects are
// tried from the end of the list; a line's end points, then its body; a
// box's eight handles, then its body. Group end markers and other kinds are
// never hit.
TDiagramObjectHit HitTestObjects(const std::vector<TDiagramObject>& objects, int level, int x, int y);

// The text item of Level under (X, Y), the last in list order first; -1 none.
int HitTestTexts(const std::vector<TDiagramTextRec>& texts, int level, int x, int y);

// Counts of selected controls of a level.
int SelectedButtonCount(const TDiagramModel& m, int level);
int SelectedCheckBoxCount(const TDiagramModel& m, int level);
int SelectedRadioGroupCount(const TDiagramModel& m, int level);
// Anything of the level selected (text items, objects, buttons, check boxes,
// radio groups).
bool AnythingSelected(const TDiagramModel& m, int level);
// UnselectAll of the model and the buttons' selection.
void UnselectEverything(TDiagramModel& m, int level);
// SelectAll of the model and the buttons of the level.
void SelectEverything(TDiagramModel& m, int level);

// The rubber band: every item of Level lying entirely inside Band (any
// corner order) becomes selected; the first one sets the model's first
// selected item when none is set. Returns how many were selected.
int SelectInside(TDiagramModel& m, int level, const TSmallRect& band);

// One drag step of the selection by (Dx, Dy). ObjectsTogether: every
// selected unlocked object moves (several objects are selected, or the item
// selected first is a text item); otherwise objects are left to
// ReshapeObject. Selected movable text items move with a negative left or
// top held at 0 (size kept); selected buttons, check boxes and radio groups
// move likewise. A group's members move with the group.
void DragSelection(TDiagramModel& m, int level, int dx, int dy, bool objectsTogether);

// The arrow keys: every selected text item, control and unlocked object of
// the level by (Dx, Dy), without holding anything at 0.
void NudgeSelection(TDiagramModel& m, int level, int dx, int dy);

// Moves an object and, for a group, its members.
void OffsetObject(TDiagramObject& o, int dx, int dy);

// Reshapes one object by the part its press hit, the dragged end or edges
// going to (X, Y). A body moves by (Dx, Dy) instead. KeepAspect (Shift) snaps
// a line to horizontal, vertical or 45 degrees and keeps a box's height /
// width ratio Aspect (taken when the press hit it; infinite ratios ignore
// it). A locked object stays.
void ReshapeObject(TDiagramObject& o, int part, int x, int y, int dx, int dy, bool keepAspect, double aspect);

// The end point a line drawn with Shift snaps to: horizontal when
// 2|dy| < |dx|, vertical when 2|dx| < |dy|, else at 45 degrees.
TIntPoint SnapLineEnd(TIntPoint fixed, TIntPoint moving);
// The opposite corner of a box drawn with Shift: a square.
TIntPoint SnapSquareCorner(TIntPoint press, TIntPoint pointer);

// The object a new line (Kind doLine), rectangle or ellipse starts from: a
// new line copies the last line of any level, a new box the last object of
// its kind on Level; without one, the defaults. Bindings to variables and
// the rotation are not copied.
TDiagramObject NewDrawingObject(const TDiagramModel& m, uint8_t kind, int16_t level);

// Height / width of a rectangle; infinite for a width of 0.
double AspectOf(const TSmallRect& r);

// ---- Buttons, check boxes and radio groups in edit mode (their widgets let
// the mouse through to the editor)

enum class TDiagramControlKind { None, Button, CheckBox, RadioGroup };
struct TDiagramControlHit {
  TDiagramControlKind Kind = TDiagramControlKind::None;
  int Index = -1;  // index in the model's list of that kind
};
// The control of Level under (X, Y) by its stored place: buttons first, then
// check boxes, then radio groups, the last of each list first.
TDiagramControlHit HitTestControls(const TDiagramModel& m, int level, int x, int y);
// A press on a control: Ctrl toggles its selection; otherwise, unless Shift
// is held or it is selected already, everything else is unselected first,
// and it becomes selected.
void PressControl(TDiagramModel& m, int level, const TDiagramControlHit& hit, bool ctrl, bool shift);

// A radio group pressed at (X, Y) within 4 pixels (inclusive) of its lower
// right corner is resized by the drag that follows, not moved.
bool AtRadioGroupCorner(const TDiagramRadioGroup& g, int x, int y);
// One step of that resize: the width grows by Dx and the height by Dy; a
// group never becomes narrower or lower than what still shows its frame.
void ResizeRadioGroup(TDiagramRadioGroup& g, int dx, int dy);

// What the status bar's third panel says of a button, check box or radio
// group (its description and, when it has one, its name).
std::string DescribeControl(const TDiagramModel& m, const TDiagramControlHit& control,
                            const std::function<std::string(int)>& nameOf);

// What the status bar's third panel says of the point (X, Y) of Level in
// edit mode: a text item (an input or output names its variable), else a
// button, check box or radio group, else a drawing object, else a hot area
// (" Active area for child " and its name); empty over nothing. NameOf gives
// a main-program variable's name ("" for none).
std::string DescribeItemAt(const TDiagramModel& m, int level, int x, int y,
                           const std::function<std::string(int)>& nameOf);

}  // namespace kov
