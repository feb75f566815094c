/*
 * Carries out mouse and menu edits on the working copy of a plot: hit tests, selection, undo,
 * drags, resizing, zooming, alignment, stacking, cutting and copying. A click goes through the hit
 * tests, which also set the Selected flags, and the move, nudge, align, copy and cut functions
 * then act on the flagged items. Stored positions are 16-bit pixels, so results of integer
 * arithmetic are clamped on the way back into a record. Settings.PlotRect and the Frame fields
 * describe the same rectangle and are updated together; scale conversions read the Frame fields.
 * Call MakeUndo before the change it is to cover, with ClearUndo ahead of it, because snapshots of
 * texts and objects are appended.
 */
#include "plot/PlotEditing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "plot/AxisChange.h"
#include "plot/PlotCurves.h"
#include "plot/PlotScales.h"
#include "plot/PlotTextMeasure.h"
#include "core/Rounding.h"

namespace kov {

namespace {

// Saturates instead of wrapping: 40000 becomes 32767, where a bare cast to 16 bits would give
// -25536 and throw the item to the other side of the plot.
int16_t Clamp16(long long v) { return static_cast<int16_t>(std::clamp<long long>(v, -32768, 32767)); }

// Clamps each edge by itself, so a box pushed against the 16-bit limit shrinks there rather than
// stopping as a whole.
void OffsetRect(TSmallRect& r, int dx, int dy) {
  r.Left = Clamp16(r.Left + dx);
  r.Right = Clamp16(r.Right + dx);
  r.Top = Clamp16(r.Top + dy);
  r.Bottom = Clamp16(r.Bottom + dy);
}

// The catch area of a handle is a square of 7 by 7 pixels centred on it.
bool NearPoint(TEditPoint p, int x, int y) { return std::abs(p.X - x) <= 3 && std::abs(p.Y - y) <= 3; }

// Inside the rounded rectangle (corner radius R) of a normalised box, right
// and bottom edges excluded as regions have them.
bool InRoundRect(const TSmallRect& r, int radius, TEditPoint p) {
  if (p.X < r.Left || p.X >= r.Right || p.Y < r.Top || p.Y >= r.Bottom) return false;
  if (radius <= 0) return true;
  // The radius is held to half the shorter side, so that opposite corner arcs cannot overlap: a
  // box of 20 by 10 with radius 30 uses 5.
  const double rad = std::min<double>(radius, std::min(r.Right - r.Left, r.Bottom - r.Top) / 2.0);
  // Takes the nearest point of the inner box spanned by the four arc centres. Beside a straight
  // side one of the two differences is zero and the distance test passes; only in the corner
  // squares does the arc decide.
  const double cx = p.X < r.Left + rad ? r.Left + rad : (p.X > r.Right - rad ? r.Right - rad : p.X);
  const double cy = p.Y < r.Top + rad ? r.Top + rad : (p.Y > r.Bottom - rad ? r.Bottom - rad : p.Y);
  const double dx = p.X - cx, dy = p.Y - cy;
  return dx * dx + dy * dy <= rad * rad;
}

// Scales the point so that the ellipse becomes the unit circle. A box without width or height
// holds no point, which also keeps the divisions below from dividing by zero.
bool InEllipse(const TSmallRect& r, TEditPoint p) {
  const double rx = (r.Right - r.Left) / 2.0, ry = (r.Bottom - r.Top) / 2.0;
  if (rx <= 0 || ry <= 0) return false;
  const double dx = (p.X - (r.Left + rx)) / rx, dy = (p.Y - (r.Top + ry)) / ry;
  return dx * dx + dy * dy <= 1.0;
}

// The line body test of OnObject (ends excluded).
bool LineBodyHit(const TSmallRect& line, TEditPoint p, bool& beep) {
  // The end points keep their stored direction for the slope; the normalised copy serves only for
  // the bounding box.
  const int x1 = line.Left, y1 = line.Top, x2 = line.Right, y2 = line.Bottom;
  TSmallRect b = NormalRect(line);
  int l = b.Left, t = b.Top, r = b.Right, bo = b.Bottom;
  // A nearly flat or upright line has a box too thin to click, so a side under 6 pixels is widened
  // by 3 both ways.
  if (r - l < 6) { l -= 3; r += 3; }
  if (bo - t < 6) { t -= 3; bo += 3; }
  if (p.X < l || p.X > r || p.Y < t || p.Y > bo) return false;
  // With the ends less than 4 pixels apart in X the slope is useless, or a division by zero, so
  // the distance to the start's X decides. Only this branch asks for a beep: the click was in the
  // widened box but off the line.
  if (std::abs(x2 - x1) < 4) {
    if (std::abs(p.X - x1) <= 3) return true;
    beep = true;
    return false;
  }
  // Height of the line at the click's X, with the product in 64 bits. For a line from (0,0) to
  // (100,50) and X = 40 this gives 20, so a Y from 14 to 26 hits.
  const long long yl = y1 + static_cast<long long>(p.X - x1) * (y2 - y1) / (x2 - x1);
  return std::llabs(yl - p.Y) <= 6;
}

// Clears the flags alone; the indexes EditItem, SelectedText and HitText keep their values, and
// UnselectAll resets those as well.
void ClearSelectionFlags(TPlotWorkingCopy& plot) {
  for (auto& t : plot.TextItems) t.Selected = 0;
  for (auto& o : plot.Objects) o.Selected = 0;
}

// Interpolates Pixel over From..To onto Lo..Hi.
Extended Lerp(Extended lo, Extended hi, int from, int to, int pixel) {
  // A frame without extent yields Lo instead of a division by zero. Pixels outside From..To are
  // extrapolated, not held at the ends.
  if (to == from) return lo;
  return lo + (hi - lo) * static_cast<Extended>(pixel - from) / static_cast<Extended>(to - from);
}

int RoundClamp(Extended v) {
  // Infinities of either sign and NaN become +PixelLimit. Finite values are limited before
  // rounding, so the rounding never sees a number beyond the pixel range.
  if (!std::isfinite(static_cast<double>(v))) return PixelLimit;
  return std::clamp(SafeRound(std::clamp<Extended>(v, -PixelLimit, PixelLimit)), -PixelLimit, PixelLimit);
}

}  // namespace

// Zero and negative values count as 1E-9 and give -9, so a logarithmic scale with a limit of 0
// still has a finite end. Positive values below that are not raised: 1E-12 gives -12.
Extended Log10Floored(Extended x) { return std::log10(x <= 0 ? Extended(1E-9L) : x); }

// Any kind other than line, rectangle and ellipse is reported as a picture, the same fallback as
// in ObjectHitTest.
uint8_t SelectionKindOfObject(const TDrawObjectRec& object) {
  switch (object.Kind) {
    case ObjectLine: return SelLine;
    case ObjectRectangle: return SelRectangle;
    case ObjectEllipse: return SelEllipse;
    default: return SelPicture;
  }
}

// Swaps reversed edges in a copy. For a line the order of the edges is its direction, so callers
// that must keep it leave the stored rectangle alone.
TSmallRect NormalRect(const TSmallRect& r) {
  TSmallRect n = r;
  if (n.Left > n.Right) std::swap(n.Left, n.Right);
  if (n.Top > n.Bottom) std::swap(n.Top, n.Bottom);
  return n;
}

// The four edges belong to the rectangle, unlike in the body tests of boxes. A reversed rectangle
// holds no point, so normalise first where that can occur.
bool RectHolds(const TSmallRect& r, TEditPoint p) {
  return r.Left <= p.X && p.X <= r.Right && r.Top <= p.Y && p.Y <= r.Bottom;
}

bool RectInside(const TSmallRect& inner, const TSmallRect& outer) {
  return outer.Left <= inner.Left && inner.Right <= outer.Right && outer.Top <= inner.Top &&
         inner.Bottom <= outer.Bottom;
}

// ---- Hit tests

TSmallRect TextHitBox(const TPlotTextRec& item) {
  // A box with its bottom above its top is turned over and then moved down by the text size: top
  // 100, bottom 80 and size 12 give 92 to 112.
  TSmallRect b = item.TextRect;
  if (b.Left > b.Right) std::swap(b.Left, b.Right);
  if (b.Bottom < b.Top) {
    std::swap(b.Top, b.Bottom);
    OffsetRect(b, 0, item.TextSize);
  }
  return b;
}

// The search runs to the end, so of overlapping texts the one latest in the list is returned; -1
// when none is hit.
int FindTextAt(const std::vector<TPlotTextRec>& items, TEditPoint p) {
  int found = -1;
  for (size_t i = 0; i < items.size(); ++i)
    if (RectHolds(TextHitBox(items[i]), p)) found = static_cast<int>(i);
  return found;
}

// Changes the selection as it searches and handles each text under the point in turn. Without
// Shift, two overlapping unselected texts leave just the later one selected, because the second
// clears the first. With Shift each of them is toggled. The index returned is the last one hit, or
// -1.
int InTextRect(TPlotWorkingCopy& plot, TEditPoint p, bool shift) {
  int found = -1;
  for (size_t i = 0; i < plot.TextItems.size(); ++i) {
    if (!RectHolds(TextHitBox(plot.TextItems[i]), p)) continue;
    auto& item = plot.TextItems[i];
    if (shift) {
      item.Selected = item.Selected ? 0 : 1;
    } else {
      // A text that is already selected leaves the other flags alone, so that pressing on one
      // member of a group lets the whole group be dragged.
      if (!item.Selected) ClearSelectionFlags(plot);
      item.Selected = 1;
    }
    found = static_cast<int>(i);
  }
  return found;
}

// Expects a normalised rectangle; otherwise the handle names and the corners no longer agree. A
// number outside the listed ones gives the left middle.
TEditPoint BoxHandlePoint(const TSmallRect& r, uint8_t h) {
  const int mx = (r.Left + r.Right) / 2, my = (r.Top + r.Bottom) / 2;
  switch (h) {
    case HitTopLeft: return {r.Left, r.Top};
    case HitTopMiddle: return {mx, r.Top};
    case HitTopRight: return {r.Right, r.Top};
    case HitRightMiddle: return {r.Right, my};
    case HitBottomRight: return {r.Right, r.Bottom};
    case HitBottomMiddle: return {mx, r.Bottom};
    case HitBottomLeft: return {r.Left, r.Bottom};
    default: return {r.Left, my};
  }
}

// Handles are tried before the body, so on a small object the handle wins. Handle is written only
// on a hit; Beep can be set on a miss, by a steep line.
bool ObjectHitTest(const TDrawObjectRec& object, TEditPoint p, uint8_t& handle, bool& beep) {
  if (object.Kind == ObjectLine) {
    // Lines are tested unnormalised, since Left/Top is the start and Right/Bottom the end, and the
    // two ends have different handles.
    const auto& r = object.ObjRect;
    if (NearPoint(p, r.Left, r.Top)) { handle = HitLineStart; return true; }
    if (NearPoint(p, r.Right, r.Bottom)) { handle = HitLineEnd; return true; }
    if (LineBodyHit(r, p, beep)) { handle = HitLineBody; return true; }
    return false;
  }
  const TSmallRect r = NormalRect(object.ObjRect);
  // Relies on the eight box handles being numbered consecutively from HitTopLeft to HitLeftMiddle.
  // Where handles of a tiny box overlap, the lowest number wins.
  for (uint8_t h = HitTopLeft; h <= HitLeftMiddle; ++h) {
    const TEditPoint c = BoxHandlePoint(r, h);
    if (NearPoint(p, c.X, c.Y)) { handle = h; return true; }
  }
  switch (object.Kind) {
    case ObjectRectangle:
      if (InRoundRect(r, object.Corner, p)) { handle = HitRectBody; return true; }
      return false;
    case ObjectEllipse:
      if (InEllipse(r, p)) { handle = HitEllipseBody; return true; }
      return false;
    default:
      if (p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom) { handle = HitPictureBody; return true; }
      return false;
  }
}

// Searches from the end of the list, which is the front of the stack, and stops at the first
// object hit. Besides returning the hit it updates the selection.
TObjectHit OnObject(TPlotWorkingCopy& plot, TEditPoint p, bool shift) {
  TObjectHit hit;
  for (int i = static_cast<int>(plot.Objects.size()) - 1; i >= 0; --i) {
    auto& o = plot.Objects[static_cast<size_t>(i)];
    // Boxes are stored normalised here, because a drag may have pulled one edge past the other;
    // DragObjectHandle leaves them reversed. Lines are exempt, as this would change their
    // direction.
    if (o.Kind != ObjectLine) o.ObjRect = NormalRect(o.ObjRect);
    uint8_t handle = 0;
    if (!ObjectHitTest(o, p, handle, hit.Beep)) continue;
    const bool body = handle == HitLineBody || handle == HitRectBody || handle == HitEllipseBody ||
                      handle == HitPictureBody;
    // Taking a handle drops the rest of the selection, texts included, as does pressing on the
    // body of an unselected object without Shift. The body of a selected object keeps the group,
    // for dragging it together.
    if (!body || (!o.Selected && !shift)) ClearSelectionFlags(plot);
    hit.Index = i;
    hit.Handle = handle;
    // A line further forward may have asked for a beep before this object was found; a hit cancels
    // it.
    hit.Beep = false;
    break;
  }
  if (hit.Index >= 0) {
    auto& o = plot.Objects[static_cast<size_t>(hit.Index)];
    // Shift toggles on a body. On a handle the flags have just been cleared, so the toggle ends in
    // selected there too.
    o.Selected = shift ? (o.Selected ? 0 : 1) : 1;
  }
  return hit;
}

// Derives the sensitive zones from the frame, so they must be made again after the frame changes.
// A frame from (100,50) to (400,250) gives a resize handle of 395..405 by 245..255, a lower axis
// zone down to 275 and a left axis zone from 60 to 100.
TPlotZones MakeResizeRect(const TPlotWorkingCopy& plot) {
  TPlotZones z;
  const int l = plot.FrameLeft, r = plot.FrameRight, t = plot.FrameTop, b = plot.FrameBottom;
  SetSmallRect(z.ResizeHandle, r - 5, b - 5, r + 5, b + 5);
  SetSmallRect(z.XAxisZone, l, b, r, b + 25);
  SetSmallRect(z.X2AxisZone, l, t - 25, r, t);
  SetSmallRect(z.YAxisZone, l - 40, t, l, b);
  SetSmallRect(z.Y2AxisZone, r, t, r + 40, b);
  return z;
}

// Returns 1 for left, 2 for right, 3 for bottom, 4 for top and 0 for none, the numbering
// SetLimitFromEdge takes. A point counts within one pixel of an edge, and at a corner the left or
// right edge wins because it is tested first.
int EdgeAt(const TSmallRect& pr, TEditPoint p) {
  const TSmallRect r = NormalRect(pr);
  const bool inY = r.Top - 1 <= p.Y && p.Y <= r.Bottom + 1;
  const bool inX = r.Left - 1 <= p.X && p.X <= r.Right + 1;
  if (inY && std::abs(p.X - pr.Left) < 2) return 1;
  if (inY && std::abs(p.X - pr.Right) < 2) return 2;
  if (inX && std::abs(p.Y - pr.Bottom) < 2) return 3;
  if (inX && std::abs(p.Y - pr.Top) < 2) return 4;
  return 0;
}

// ---- Selection

int NTextItemsSelected(const TPlotWorkingCopy& plot) {
  return static_cast<int>(std::count_if(plot.TextItems.begin(), plot.TextItems.end(),
                                        [](const TPlotTextRec& t) { return t.Selected != 0; }));
}

int NObjectItemsSelected(const TPlotWorkingCopy& plot) {
  return static_cast<int>(std::count_if(plot.Objects.begin(), plot.Objects.end(),
                                        [](const TDrawObjectRec& o) { return o.Selected != 0; }));
}

// Also needed whenever the item lists are replaced, as in DoUndo and CutSelectedItems: the indexes
// kept here would otherwise point at different items or past the end.
void UnselectAll(TPlotWorkingCopy& plot) {
  plot.EditItem = -1;
  ClearSelectionFlags(plot);
  plot.SelectedText = -1;
  plot.HitText = -1;
}

// SelectedText survives if it still names a selected item and at least two texts are selected. In
// other cases it becomes the highest selected index, or -1 when no text is selected.
void SetFirstSelectedText(TPlotWorkingCopy& plot) {
  const int n = NTextItemsSelected(plot);
  const int count = static_cast<int>(plot.TextItems.size());
  if (n <= 1) plot.SelectedText = -1;
  if (plot.SelectedText >= count ||
      (plot.SelectedText >= 0 && !plot.TextItems[static_cast<size_t>(plot.SelectedText)].Selected))
    plot.SelectedText = -1;
  if (plot.SelectedText < 0)
    for (int i = 0; i < count; ++i)
      if (plot.TextItems[static_cast<size_t>(i)].Selected) plot.SelectedText = i;
}

// Looks at the Left/Top corner alone, so a text may reach out of the outline and still be taken.
// Texts outside lose their flag; objects are not touched.
uint8_t SelectAllText(TPlotWorkingCopy& plot, const TSmallRect& outline) {
  for (auto& t : plot.TextItems)
    t.Selected = RectHolds(outline, {t.TextRect.Left, t.TextRect.Top}) ? 1 : 0;
  SetFirstSelectedText(plot);
  return plot.SelectedText >= 0 ? SelTexts : SelNone;
}

// Adds items lying wholly inside the band to the selection without clearing what was selected
// before. The result names the last object found, and SelTexts only when no object was inside.
uint8_t SelectInBand(TPlotWorkingCopy& plot, const TSmallRect& band, bool& firstIsNew) {
  const TSmallRect b = NormalRect(band);
  uint8_t kind = SelNone;
  firstIsNew = false;
  for (size_t i = 0; i < plot.TextItems.size(); ++i) {
    auto& t = plot.TextItems[i];
    if (!RectInside(NormalRect(t.TextRect), b)) continue;
    t.Selected = 1;
    // The first item found becomes the edit item if there is none yet; DoAlign later uses it as
    // the reference. EditKind tells which list the index belongs to: 1 for texts, 2 for objects.
    if (plot.EditItem < 0) {
      plot.EditItem = static_cast<int32_t>(i);
      plot.EditKind = 1;
      firstIsNew = true;
    }
    kind = SelTexts;
  }
  for (size_t i = 0; i < plot.Objects.size(); ++i) {
    auto& o = plot.Objects[i];
    if (!RectInside(NormalRect(o.ObjRect), b)) continue;
    o.Selected = 1;
    if (plot.EditItem < 0) {
      plot.EditItem = static_cast<int32_t>(i);
      plot.EditKind = 2;
      firstIsNew = true;
    }
    kind = SelectionKindOfObject(o);
  }
  if (kind == SelTexts) SetFirstSelectedText(plot);
  return kind;
}

// A movement of up to 2 pixels each way still counts as a click. A drag, or a click outside the
// plot rectangle, gives NoTextPlace, which makes PlaceNewText choose a free spot itself.
TEditPoint TextPlaceOfClick(const TSmallRect& plotRect, TEditPoint press, TEditPoint release) {
  const bool click = std::abs(release.X - press.X) <= 2 && std::abs(release.Y - press.Y) <= 2;
  if (click && RectHolds(NormalRect(plotRect), press)) return press;
  return {NoTextPlace, 0};
}

void PlaceNewText(std::vector<TPlotTextRec>& texts, size_t index, TEditPoint& place) {
  if (index >= texts.size()) return;
  TPlotTextRec& item = texts[index];
  if (place.X == NoTextPlace) {
    // A line of the item's own size below each text already standing there.
    const int step = std::max(std::abs(static_cast<int>(item.TextSize)), 8) * 3 / 2;
    // Repeats until a full pass moves nothing, since a step down can land on a text compared
    // earlier in the pass. With size 12 the step is 18: a text at top 40, with others at 40 and 58
    // in the same column, ends at 76.
    for (bool moved = true; moved;) {
      moved = false;
      for (size_t i = 0; i < texts.size(); ++i) {
        if (i == index) continue;
        const TPlotTextRec& other = texts[i];
        if (other.TextRect.Left == item.TextRect.Left && other.TextRect.Top == item.TextRect.Top) {
          item.TextRect.Top = Clamp16(item.TextRect.Top + step);
          moved = true;
        }
      }
    }
    item.HomeRect = item.TextRect;
    return;
  }
  // The click gives the corner only; 999 fills the right and bottom edges, as it does after
  // resizing and zooming.
  item.TextRect = {static_cast<int16_t>(place.X), static_cast<int16_t>(place.Y), 999, 999};
  item.HomeRect = item.TextRect;
  // The place is used up, so the next new text does not land on top of this one.
  place = {NoTextPlace, 0};
}

// ---- Undo

void MakeUndo(TPlotWorkingCopy& plot, TPlotUndoStore& store, uint8_t flags) {
  // Appends to the snapshot. Without ClearUndo in between, a second call would leave both copies
  // in the list and DoUndo would bring back each text twice; the same holds for objects.
  if (flags & UndoTexts) {
    for (auto& t : plot.TextItems) {
      // Resets the state in the live text as well as in the copy that follows.
      t.DisplayState = 0;
      plot.TextUndo.push_back(t);
    }
    plot.UndoKinds |= UndoTexts;
  }
  if (flags & UndoObjects) {
    plot.ObjectUndo.insert(plot.ObjectUndo.end(), plot.Objects.begin(), plot.Objects.end());
    plot.UndoKinds |= UndoObjects;
  }
  if (flags & UndoSettingsAndCurves) {
    // The snapshot is split: the settings go to the store without curves and the curves stay with
    // the plot. HasUndoCurves marks them as present even when the chain is empty.
    store.Settings = plot.Settings;
    store.Settings.Curves.clear();
    plot.UndoCurves = plot.Settings.Curves;
    plot.HasUndoCurves = true;
    plot.UndoKinds |= UndoSettingsAndCurves;
  }
}

// Empties just the parts named in UndoKinds. The settings in the store stay, but DoUndo no longer
// reaches them once the flags are zero.
void ClearUndo(TPlotWorkingCopy& plot, TPlotUndoStore& store) {
  if (plot.UndoKinds & UndoTexts) plot.TextUndo.clear();
  if (plot.UndoKinds & UndoObjects) plot.ObjectUndo.clear();
  if (plot.UndoKinds & UndoSettingsAndCurves) {
    plot.UndoCurves.clear();
    plot.HasUndoCurves = false;
  }
  plot.UndoKinds = 0;
}

// Swaps the current state with the snapshot and leaves UndoKinds set, so a second call brings back
// the state before the first.
void DoUndo(TPlotWorkingCopy& plot, TPlotUndoStore& store) {
  if (plot.UndoKinds & UndoTexts) std::swap(plot.TextItems, plot.TextUndo);
  if (plot.UndoKinds & UndoObjects) std::swap(plot.Objects, plot.ObjectUndo);
  if ((plot.UndoKinds & UndoSettingsAndCurves) && plot.HasUndoCurves) {
    // The curves are taken out before the settings are swapped, because the stored settings carry
    // none. Afterwards the old curves become the snapshot and the store is left without curves
    // again, as MakeUndo left it.
    TCurveChain curves = std::move(plot.Settings.Curves);
    std::swap(plot.Settings, store.Settings);
    plot.Settings.Curves = std::move(plot.UndoCurves);
    plot.UndoCurves = std::move(curves);
    store.Settings.Curves.clear();
    // The frame follows the plot rectangle it describes.
    const TSmallRect& r = plot.Settings.PlotRect;
    plot.FrameLeft = r.Left;
    plot.FrameTop = r.Top;
    plot.FrameRight = r.Right;
    plot.FrameBottom = r.Bottom;
  }
  // The selection indexes belonged to the lists just swapped out.
  if (plot.UndoKinds != 0) UnselectAll(plot);
}

// ---- Drags

void MoveSelectedTexts(TPlotWorkingCopy& plot, int dx, int dy) {
  // Each text is stopped at the window's left and top edge by itself: with its left at 10 and dx =
  // -25 it moves by -10, while others of the group may still move the full way.
  for (auto& t : plot.TextItems) {
    if (!t.Selected) continue;
    const int left = std::min(t.TextRect.Left, t.TextRect.Right);
    const int top = std::min(t.TextRect.Top, t.TextRect.Bottom);
    const int mx = left + dx < 0 ? -left : dx;
    const int my = top + dy < 0 ? -top : dy;
    OffsetRect(t.TextRect, mx, my);
    // A text tied to a data point records the distance really moved, after the stop at the edge,
    // so that its offset matches its rectangle.
    if (t.PointNumber > 0) {
      t.PointOffsetX = Clamp16(t.PointOffsetX + mx);
      t.PointOffsetY = Clamp16(t.PointOffsetY + my);
    }
  }
}

// The limit is worked out on normalised bounds, but the stored rectangle is moved, so lines keep
// their direction.
void MoveSelectedObjects(TPlotWorkingCopy& plot, int dx, int dy) {
  for (auto& o : plot.Objects) {
    if (!o.Selected) continue;
    const TSmallRect n = NormalRect(o.ObjRect);
    const int mx = n.Left + dx < 0 ? -n.Left : dx;
    const int my = n.Top + dy < 0 ? -n.Top : dy;
    OffsetRect(o.ObjRect, mx, my);
  }
}

namespace {

// The end point of a line from Fixed towards M, snapped for Shift.
TEditPoint SnapLineEnd(TEditPoint fixed, TEditPoint m) {
  // A line flatter than 1 in 3 becomes horizontal and one steeper than 3 in 1 vertical; in
  // between, the X of the mouse is kept and Y follows from the slope.
  const int dx = m.X - fixed.X, dy = m.Y - fixed.Y;
  if (std::abs(dy) * 3 < std::abs(dx)) return {m.X, fixed.Y};
  if (std::abs(dx) * 3 < std::abs(dy)) return {fixed.X, m.Y};
  // Nearest of the slopes 1, 2 and 1/2 by angle.
  const double angle = std::atan2(std::abs(dy), std::abs(dx));
  const double slopes[3] = {1.0, 2.0, 0.5};
  double best = slopes[0];
  for (double s : slopes)
    if (std::abs(std::atan(s) - angle) < std::abs(std::atan(best) - angle)) best = s;
  // The slopes were compared without signs, so the direction of Y is put back here. For dx = 100
  // and dy = -60 the angle is about 31 degrees, nearest to slope 1/2, and the end lies 50 pixels
  // above the fixed point.
  const int sy = (dy < 0) ? -1 : 1;
  return {m.X, fixed.Y + sy * RoundHalfAwayToInt(std::abs(dx) * best)};
}

}  // namespace

// Handles are set to the mouse position M, whereas a body drag moves by dx and dy. Edges may pass
// each other; box edges are not put in order here.
void DragObjectHandle(TDrawObjectRec& o, uint8_t handle, TEditPoint m, int dx, int dy, bool shift) {
  auto& r = o.ObjRect;
  switch (handle) {
    case HitLineStart: {
      const TEditPoint p = shift ? SnapLineEnd({r.Right, r.Bottom}, m) : m;
      r.Left = Clamp16(p.X);
      r.Top = Clamp16(p.Y);
      return;
    }
    case HitLineEnd: {
      const TEditPoint p = shift ? SnapLineEnd({r.Left, r.Top}, m) : m;
      r.Right = Clamp16(p.X);
      r.Bottom = Clamp16(p.Y);
      return;
    }
    case HitTopLeft: r.Left = Clamp16(m.X); r.Top = Clamp16(m.Y); break;
    case HitTopMiddle: r.Top = Clamp16(m.Y); break;
    case HitTopRight: r.Right = Clamp16(m.X); r.Top = Clamp16(m.Y); break;
    case HitRightMiddle: r.Right = Clamp16(m.X); break;
    case HitBottomRight: r.Right = Clamp16(m.X); r.Bottom = Clamp16(m.Y); break;
    case HitBottomMiddle: r.Bottom = Clamp16(m.Y); break;
    case HitBottomLeft: r.Left = Clamp16(m.X); r.Bottom = Clamp16(m.Y); break;
    case HitLeftMiddle: r.Left = Clamp16(m.X); break;
    default: OffsetRect(r, dx, dy); return;
  }
  // Shift keeps the proportions of PrintRect, not those of the box as it stands, so repeated drags
  // do not add up rounding errors. Without a width there are no proportions to keep.
  const int ow = o.PrintRect.Right - o.PrintRect.Left, oh = o.PrintRect.Bottom - o.PrintRect.Top;
  if (!shift || ow == 0) return;
  if (handle == HitTopMiddle || handle == HitBottomMiddle) {
    // Only the height moved: the width follows it.
    if (oh == 0) return;
    // With a PrintRect of 200 by 100 and a new height of 60 the right edge goes to 120 pixels from
    // the left.
    r.Right = Clamp16(r.Left + SafeRound(static_cast<Extended>(r.Bottom - r.Top) * ow / oh));
    return;
  }
  // For corners and side handles the height follows the width. The upper corners hold the bottom
  // edge in place, the rest hold the top.
  const int h = SafeRound(static_cast<Extended>(r.Right - r.Left) * oh / ow);
  if (handle == HitTopLeft || handle == HitTopRight)
    r.Top = Clamp16(r.Bottom - h);
  else
    r.Bottom = Clamp16(r.Top + h);
}

// Unlike SnapLineEnd, a new line snaps to horizontal, vertical or 45 degrees, with limits at 1 in
// 2 and 2 in 1. A drag of (30,-20) becomes (30,-30), the longer side deciding.
TEditPoint SnapNewLine(TEditPoint s, TEditPoint e) {
  const int dx = e.X - s.X, dy = e.Y - s.Y;
  if (std::abs(dy) * 2 < std::abs(dx)) return {e.X, s.Y};
  if (std::abs(dx) * 2 < std::abs(dy)) return {s.X, e.Y};
  const int len = std::max(std::abs(dx), std::abs(dy));
  return {s.X + (dx < 0 ? -len : len), s.Y + (dy < 0 ? -len : len)};
}

// Makes a square from the longer side. A zero difference counts as positive, so a purely vertical
// drag opens the square to the right.
TEditPoint SnapNewBox(TEditPoint s, TEditPoint e) {
  const int dx = e.X - s.X, dy = e.Y - s.Y;
  const int len = std::max(std::abs(dx), std::abs(dy));
  return {s.X + (dx < 0 ? -len : len), s.Y + (dy < 0 ? -len : len)};
}

// With Shift the band takes the frame's proportions from its signed width, and the mouse's Y is
// ignored: in a frame of 300 by 200 a drag 60 to the left goes 40 up.
TEditPoint BandCorner(const TPlotWorkingCopy& plot, TEditPoint start, TEditPoint end, bool shift) {
  if (!shift) return end;
  const int fw = plot.FrameRight - plot.FrameLeft, fh = plot.FrameBottom - plot.FrameTop;
  if (fw == 0) return end;
  const int w = end.X - start.X;
  return {end.X, start.Y + SafeRound(static_cast<Extended>(w) * fh / fw)};
}

// Shifts the plot with its texts and objects, selected or locked alike. The frame is copied from
// the clamped plot rectangle instead of being shifted itself, so the two cannot drift apart.
void MovePlot(TPlotWorkingCopy& plot, int dx, int dy) {
  for (auto& t : plot.TextItems) OffsetRect(t.TextRect, dx, dy);
  for (auto& o : plot.Objects) OffsetRect(o.ObjRect, dx, dy);
  auto& pr = plot.Settings.PlotRect;
  OffsetRect(pr, dx, dy);
  plot.FrameLeft = pr.Left;
  plot.FrameTop = pr.Top;
  plot.FrameRight = pr.Right;
  plot.FrameBottom = pr.Bottom;
}

// Expects the new rectangle in Settings.PlotRect already, and Old as a separate copy. Left and top
// are taken as unchanged; Old supplies just the right and bottom edges.
void MapPlotText(TPlotWorkingCopy& plot, const TSmallRect& old, bool keepSizes) {
  auto& s = plot.Settings;
  const int L = s.PlotRect.Left, T = s.PlotRect.Top, R = s.PlotRect.Right, B = s.PlotRect.Bottom;
  const Extended newArea = static_cast<Extended>(R - L) * (B - T);
  const Extended oldArea = static_cast<Extended>(plot.OldFrameRight - L) * (plot.OldFrameBottom - T);
  // Sizes grow with the root of the area ratio: from 300 by 200 to 600 by 400 gives 2. The old
  // area comes from OldFrameRight and OldFrameBottom, not from Old, so these must be set
  // beforehand. An empty area leaves sizes as they are.
  const Extended k = (newArea > 0 && oldArea > 0) ? std::sqrt(newArea / oldArea) : Extended(1);
  if (!keepSizes)
    for (auto& size : s.AxisSize) size = Clamp16(SafeRound(size * k));
  for (auto& t : plot.TextItems) {
    // Keeps the relative place in the plot: 90 pixels from the left in a plot 300 wide becomes 180
    // in one 600 wide. An old plot without width is skipped to avoid dividing by zero.
    if (old.Right != L)
      t.TextRect.Left = Clamp16(SafeRound(static_cast<Extended>(R - L) * (t.TextRect.Left - L) / (old.Right - L) + L));
    if (old.Bottom != T)
      t.TextRect.Top = Clamp16(SafeRound(static_cast<Extended>(B - T) * (t.TextRect.Top - T) / (old.Bottom - T) + T));
    if (!keepSizes) t.TextSize = Clamp16(SafeRound(t.TextSize * k));
    // The font handle and the old extent belong to the former size, so both are dropped.
    t.FontHandle = 0;
    t.TextRect.Right = 999;
    t.TextRect.Bottom = 999;
  }
}

// Like MapPlotText, reads the new rectangle from PlotRect and takes left and top as unchanged.
// Both corners are mapped separately, so boxes stretch with the plot and lines keep their
// direction; locked objects stay put.
void MapObjects(TPlotWorkingCopy& plot, const TSmallRect& old) {
  const auto& pr = plot.Settings.PlotRect;
  const int L = pr.Left, T = pr.Top, R = pr.Right, B = pr.Bottom;
  auto mx = [&](int x) {
    return old.Right == L ? x : SafeRound(static_cast<Extended>(R - L) * (x - L) / (old.Right - L) + L);
  };
  auto my = [&](int y) {
    return old.Bottom == T ? y : SafeRound(static_cast<Extended>(B - T) * (y - T) / (old.Bottom - T) + T);
  };
  const Extended oldArea = std::abs(static_cast<Extended>(old.Right - L) * (old.Bottom - T));
  const Extended newArea = std::abs(static_cast<Extended>(R - L) * (B - T));
  for (auto& o : plot.Objects) {
    if (o.Locked) continue;
    SetSmallRect(o.ObjRect, mx(o.ObjRect.Left), my(o.ObjRect.Top), mx(o.ObjRect.Right), my(o.ObjRect.Bottom));
    // For a line, Corner is scaled with the root of the area ratio and held within 1..10. Other
    // kinds keep their value.
    if (o.Kind == ObjectLine && oldArea > 0)
      o.Corner = Clamp16(std::clamp(SafeRound(std::sqrt(newArea / oldArea) * o.Corner), 1, 10));
  }
}

// Orig must be a copy, not a reference to Settings.PlotRect: the first lines overwrite that
// rectangle, and the mapping would then see no change. The rectangle is set first because both
// mapping functions read it.
void ResizePlot(TPlotWorkingCopy& plot, const TSmallRect& orig, int right, int bottom, bool keepSizes) {
  auto& pr = plot.Settings.PlotRect;
  pr.Left = orig.Left;
  pr.Top = orig.Top;
  pr.Right = Clamp16(right);
  pr.Bottom = Clamp16(bottom);
  plot.FrameLeft = pr.Left;
  plot.FrameTop = pr.Top;
  plot.FrameRight = pr.Right;
  plot.FrameBottom = pr.Bottom;
  MapPlotText(plot, orig, keepSizes);
  MapObjects(plot, orig);
  const int ow = orig.Right - orig.Left, oh = orig.Bottom - orig.Top;
  if (ow != 0 && oh != 0) {
    // Mean of the two stretch factors by their product. Doubling the width alone gives about 1.41,
    // so a symbol of 8 becomes 11; the result is held within 4..18, with KeepSizes too.
    const Extended f = std::sqrt(std::abs(static_cast<Extended>(pr.Right - pr.Left) / ow *
                                          static_cast<Extended>(pr.Bottom - pr.Top) / oh));
    for (auto& c : plot.Settings.Curves) c.SymbolSize = Clamp16(std::clamp(SafeRound(f * c.SymbolSize), 4, 18));
  }
  // Mapping can carry a text beyond the left edge of the window; the whole plot is then moved
  // right until it shows.
  int left = pr.Left;
  for (const auto& t : plot.TextItems) left = std::min<int>(left, std::min(t.TextRect.Left, t.TextRect.Right));
  if (left < 0) MovePlot(plot, -left, 0);
}

// Returns whether the plot was moved. One pixel sideways is enough, but a vertical shift of one
// pixel alone is ignored.
bool EndPlotMove(TPlotWorkingCopy& plot, const TSmallRect& outline) {
  const int dx = outline.Left - plot.Settings.PlotRect.Left, dy = outline.Top - plot.Settings.PlotRect.Top;
  if (std::abs(dx) < 1 && std::abs(dy) <= 1) return false;
  MovePlot(plot, dx, dy);
  return true;
}

// Shortens the step instead of refusing it: with Left at 60 and dx = -30 the outline moves 10 and
// stops at 50. The top stops at MinTop in the same way.
void MoveOutline(TSmallRect& outline, int dx, int dy, int minTop) {
  if (outline.Left + dx < 50) dx = 50 - outline.Left;
  if (outline.Top + dy < minTop) dy = minTop - outline.Top;
  OffsetRect(outline, dx, dy);
}

// Changes the outline alone; the plot follows when ResizePlot is called. With Shift the height is
// computed from the width, so the mouse's Y has no effect.
void ResizeOutline(const TPlotWorkingCopy& plot, TSmallRect& outline, TEditPoint m, bool shift) {
  outline.Right = Clamp16(m.X);
  outline.Bottom = Clamp16(m.Y);
  const int fw = plot.FrameRight - plot.FrameLeft, fh = plot.FrameBottom - plot.FrameTop;
  if (shift && fw != 0)
    outline.Bottom = Clamp16(outline.Top + SafeRound(static_cast<Extended>(outline.Right - outline.Left) * fh / fw));
}

// Unlike MoveSelectedTexts there is no stop at the window's edge. Texts not tied to a data point
// have their offsets set to zero.
void NudgeSelected(TPlotWorkingCopy& plot, int dx, int dy) {
  for (auto& t : plot.TextItems) {
    if (!t.Selected) continue;
    OffsetRect(t.TextRect, dx, dy);
    if (t.PointNumber < 1) {
      t.PointOffsetX = 0;
      t.PointOffsetY = 0;
    } else {
      t.PointOffsetX = Clamp16(t.PointOffsetX + dx);
      t.PointOffsetY = Clamp16(t.PointOffsetY + dy);
    }
  }
  for (auto& o : plot.Objects)
    if (o.Selected) OffsetRect(o.ObjRect, dx, dy);
}

// ---- Scales

Extended PixelToValue(const TPlotCurveRec& c, int axis, const TPlotWorkingCopy& plot, int pixel) {
  // Y runs from the bottom of the frame to the top, since pixel rows count downwards. On a frame
  // from 100 to 300, pixel 150 of a scale 0..10 gives 2.5; on a logarithmic scale 1..1000, pixel
  // 200 gives 10^1.5, about 31.6.
  const bool x = axis == AxisX;
  const int from = x ? plot.FrameLeft : plot.FrameBottom, to = x ? plot.FrameRight : plot.FrameTop;
  const Extended lo = c.ScaleMin[axis], hi = c.ScaleMax[axis];
  if (!c.LogScale[axis]) return Lerp(lo, hi, from, to, pixel);
  return std::pow(Extended(10), Lerp(Log10Floored(lo), Log10Floored(hi), from, to, pixel));
}

// The inverse of PixelToValue, rounded to whole pixels. Values off the scale give pixels outside
// the frame, up to PixelLimit; a scale with equal ends gives PixelLimit itself.
int ValueToPixel(const TPlotCurveRec& c, int axis, const TPlotWorkingCopy& plot, Extended value) {
  const bool x = axis == AxisX;
  const int from = x ? plot.FrameLeft : plot.FrameBottom, to = x ? plot.FrameRight : plot.FrameTop;
  Extended lo = c.ScaleMin[axis], hi = c.ScaleMax[axis], v = value;
  if (c.LogScale[axis]) {
    lo = Log10Floored(lo);
    hi = Log10Floored(hi);
    v = Log10Floored(v);
  }
  if (hi == lo) return PixelLimit;
  return RoundClamp(from + (to - from) * (v - lo) / (hi - lo));
}

// Pos is the pixel the edge was dragged to. Each curve converts it with its own scale, so curves
// of different ranges get different limits for the same pixel. Odd edges set the minimum and even
// ones the maximum.
void SetLimitFromEdge(TPlotWorkingCopy& plot, int edge, int pos) {
  if (edge < 1 || edge > 4) return;
  const int axis = edge <= 2 ? AxisX : AxisY;
  // Text items and objects on the plot keep their place in the data, as when
  // the limit is typed into the axis dialog.
  const TAxisOpening opening = OpenAxisChange(plot.Settings);
  for (auto& c : plot.Settings.Curves) {
    const Extended v = PixelToValue(c, axis, plot, pos);
    if (edge == 1 || edge == 3)
      c.ScaleMin[axis] = v;
    else
      c.ScaleMax[axis] = v;
  }
  // The curve arrays are indexed by AxisX and AxisY, while FollowAxisChange is told the axis as
  // AxisBottom or AxisLeft.
  const int moved = edge <= 2 ? AxisBottom : AxisLeft;
  FollowAxisChange(plot, moved, opening);
}

void ZoomPlot(TPlotWorkingCopy& plot, const TSmallRect& band) {
  auto& curves = plot.Settings.Curves;
  if (curves.empty()) return;
  const TSmallRect b = NormalRect(band);
  // Texts and objects are mapped after the loop has changed the scales, so the first curve's old
  // scale has to be kept.
  const TPlotCurveRec firstOld = curves.front();
  for (auto& c : curves) {
    // Converting the second limit with a scale whose first limit is already new would give a wrong
    // value, so the four limits are read from this copy.
    const TPlotCurveRec old = c;
    c.ScaleMin[AxisX] = PixelToValue(old, AxisX, plot, b.Left);
    c.ScaleMax[AxisX] = PixelToValue(old, AxisX, plot, b.Right);
    c.ScaleMin[AxisY] = PixelToValue(old, AxisY, plot, b.Bottom);
    c.ScaleMax[AxisY] = PixelToValue(old, AxisY, plot, b.Top);
    for (int axis : {AxisX, AxisY}) {
      Extended& step = c.ScaleInterval[axis];
      const Extended range = std::abs(c.ScaleMax[axis] - c.ScaleMin[axis]);
      if (c.LogScale[axis] || step <= 0 || range <= 0) continue;
      // Halves the interval until at least four steps fit the new range: for a range of 3 and a
      // step of 2 it goes to 1 and then 0.5. The guard bounds the loop.
      for (int guard = 0; guard < 200 && range < 4 * step; ++guard) step /= 2;
    }
  }
  const TPlotCurveRec& firstNew = curves.front();
  // A pixel is turned into a value by the old scale and back into a pixel by the new one. The
  // first curve stands for the whole plot here.
  auto mapX = [&](int px) { return ValueToPixel(firstNew, AxisX, plot, PixelToValue(firstOld, AxisX, plot, px)); };
  auto mapY = [&](int py) { return ValueToPixel(firstNew, AxisY, plot, PixelToValue(firstOld, AxisY, plot, py)); };
  for (auto& o : plot.Objects) {
    if (o.Kind > ObjectPicture) continue;
    // An enlarged object can reach beyond the frame, so it is clipped to the plot.
    o.ClipToPlot = 1;
    SetSmallRect(o.ObjRect, mapX(o.ObjRect.Left), mapY(o.ObjRect.Top), mapX(o.ObjRect.Right),
                 mapY(o.ObjRect.Bottom));
  }
  const TSmallRect pr = NormalRect(plot.Settings.PlotRect);
  std::vector<TPlotTextRec> kept;
  for (auto t : plot.TextItems) {
    // Texts outside the plot rectangle, such as titles beside it, stay where they are.
    if (!RectHolds(pr, {t.TextRect.Left, t.TextRect.Top})) {
      kept.push_back(std::move(t));
      continue;
    }
    const int dx = mapX(t.TextRect.Left) - t.TextRect.Left;
    const int dy = mapY(t.TextRect.Bottom) - t.TextRect.Bottom;
    OffsetRect(t.TextRect, dx, dy);
    // A text carried out of the plot by the zoom is removed from the list. Indexes into it may
    // therefore be stale, which is why SelectedText and MenuText are reset at the end.
    if (!RectHolds(pr, {t.TextRect.Left, t.TextRect.Top})) continue;
    t.TextRect.Right = 999;
    t.TextRect.Bottom = 999;
    kept.push_back(std::move(t));
  }
  plot.TextItems = std::move(kept);
  plot.SelectedText = -1;
  plot.MenuText = -1;
}

// ---- Alignment

namespace {

// Rect points into the plot's own lists, so these must not grow or shrink while the items are in
// use.
struct TAlignItem {
  TSmallRect* Rect = nullptr;
  bool Locked = false;
  bool Text = false;
};

// Moves both edges along one axis by the same distance, which keeps the size.
void ShiftPair(TSmallRect& r, bool horizontal, int d) {
  if (horizontal) {
    r.Left = Clamp16(r.Left + d);
    r.Right = Clamp16(r.Right + d);
  } else {
    r.Top = Clamp16(r.Top + d);
    r.Bottom = Clamp16(r.Bottom + d);
  }
}

// Works on one axis per call: H picks left and right, otherwise top and bottom. An unlisted code
// changes nothing, so one direction can be aligned alone.
void AlignAxis(std::vector<TAlignItem>& items, const TSmallRect& ref, int code, bool h, const TSmallRect& outline) {
  auto lo = [h](const TSmallRect& r) { return h ? r.Left : r.Top; };
  auto hi = [h](const TSmallRect& r) { return h ? r.Right : r.Bottom; };
  switch (code) {
    case AlignLow:
      for (auto& it : items)
        if (!it.Locked) ShiftPair(*it.Rect, h, lo(ref) - lo(*it.Rect));
      break;
    case AlignHigh:
      for (auto& it : items)
        if (!it.Locked) ShiftPair(*it.Rect, h, hi(ref) - hi(*it.Rect));
      break;
    case AlignCenters:
    case AlignAxisCenter: {
      // AlignCenters uses the middle of the reference item, AlignAxisCenter the middle of the
      // outline.
      const int c = code == AlignCenters ? (lo(ref) + hi(ref)) / 2 : (lo(outline) + hi(outline)) / 2;
      for (auto& it : items)
        if (!it.Locked) ShiftPair(*it.Rect, h, c - (lo(*it.Rect) + hi(*it.Rect)) / 2);
      break;
    }
    case AlignSpace: {
      const int n = static_cast<int>(items.size());
      if (n < 2) break;
      // Finds the lowest low edge and the low edge of the item that reaches furthest; the low
      // edges are spread evenly between these two.
      int first = lo(*items[0].Rect);
      int lastHi = hi(*items[0].Rect), last = lo(*items[0].Rect);
      for (auto& it : items) {
        first = std::min<int>(first, lo(*it.Rect));
        if (hi(*it.Rect) > lastHi) {
          lastHi = hi(*it.Rect);
          last = lo(*it.Rect);
        }
      }
      // Low edges at 10, 20 and 70, the last reaching furthest, give a step of 30 and places 10,
      // 40 and 70. The division drops remainders, so the last item can end a few pixels short.
      const int step = (last - first) / (n - 1);
      std::vector<bool> placed(items.size(), false);
      int pos = first;
      for (int k = 0; k < n; ++k) {
        // Takes the unplaced item with the lowest edge next, so items keep their order along the
        // axis whatever their order in the list.
        int pick = -1;
        for (int i = 0; i < n; ++i)
          if (!placed[i] && (pick < 0 || lo(*items[i].Rect) < lo(*items[pick].Rect))) pick = i;
        ShiftPair(*items[pick].Rect, h, pos - lo(*items[pick].Rect));
        placed[pick] = true;
        pos += step;
      }
      break;
    }
    default: break;
  }
}

}  // namespace

// The edit item is the reference the others line up with; without a valid one nothing changes. Its
// rectangle is copied, since the item itself may be moved during the alignment.
void DoAlign(TPlotWorkingCopy& plot, int horizontal, int vertical, const TSmallRect& outline) {
  TSmallRect ref;
  if (plot.EditKind == 2) {
    if (plot.EditItem < 0 || plot.EditItem >= static_cast<int>(plot.Objects.size())) return;
    ref = NormalRect(plot.Objects[static_cast<size_t>(plot.EditItem)].ObjRect);
  } else {
    if (plot.EditItem < 0 || plot.EditItem >= static_cast<int>(plot.TextItems.size())) return;
    ref = plot.TextItems[static_cast<size_t>(plot.EditItem)].TextRect;
  }
  // Objects are aligned by their normalised bounds; lines get their direction
  // back afterwards.
  std::vector<std::pair<bool, bool>> swapped(plot.Objects.size());
  for (size_t i = 0; i < plot.Objects.size(); ++i) {
    auto& o = plot.Objects[i];
    if (!o.Selected) continue;
    swapped[i] = {o.ObjRect.Left > o.ObjRect.Right, o.ObjRect.Top > o.ObjRect.Bottom};
    o.ObjRect = NormalRect(o.ObjRect);
  }
  std::vector<TAlignItem> items;
  for (auto& t : plot.TextItems)
    if (t.Selected) items.push_back({&t.TextRect, false, true});
  for (auto& o : plot.Objects)
    if (o.Selected) items.push_back({&o.ObjRect, o.Locked != 0, false});
  AlignAxis(items, ref, horizontal, true, outline);
  AlignAxis(items, ref, vertical, false, outline);
  // Only lines need their direction back; boxes stay normalised.
  for (size_t i = 0; i < plot.Objects.size(); ++i) {
    auto& o = plot.Objects[i];
    if (!o.Selected || o.Kind != ObjectLine) continue;
    if (swapped[i].first) std::swap(o.ObjRect.Left, o.ObjRect.Right);
    if (swapped[i].second) std::swap(o.ObjRect.Top, o.ObjRect.Bottom);
  }
}

// The end of the list is the front. Returns the object's new index so that the caller can go on
// pointing at it; an invalid index comes back unchanged.
int MoveObjectInStack(std::vector<TDrawObjectRec>& objects, int index, TStackMove move) {
  const int n = static_cast<int>(objects.size());
  if (index < 0 || index >= n) return index;
  int to = index;
  switch (move) {
    case StackForward: to = std::min(index + 1, n - 1); break;
    case StackToFront: to = n - 1; break;
    case StackBackward: to = std::max(index - 1, 0); break;
    case StackToBack: to = 0; break;
  }
  if (to == index) return index;
  TDrawObjectRec o = std::move(objects[static_cast<size_t>(index)]);
  // The target counts in the finished list, so it needs no correction after the removal: in A B C
  // D, bringing B to the front removes it and inserts at 3, giving A C D B.
  objects.erase(objects.begin() + index);
  objects.insert(objects.begin() + to, std::move(o));
  return to;
}

// ---- Cut and copy

TPlotClip CopySelectedItems(const TPlotWorkingCopy& plot) {
  TPlotClip clip;
  for (const auto& t : plot.TextItems)
    if (t.Selected) clip.Texts.push_back(t);
  for (const auto& o : plot.Objects)
    if (o.Selected) {
      clip.Objects.push_back(o);
      // The copies are unlocked so that they can be aligned and scaled after pasting; the
      // originals keep their lock.
      clip.Objects.back().Locked = 0;
    }
  return clip;
}

// Splits each list in two, keeping the order within both halves. Unlike CopySelectedItems, the cut
// objects keep their lock.
TPlotClip CutSelectedItems(TPlotWorkingCopy& plot) {
  TPlotClip clip;
  std::vector<TPlotTextRec> texts;
  for (auto& t : plot.TextItems) (t.Selected ? clip.Texts : texts).push_back(std::move(t));
  std::vector<TDrawObjectRec> objects;
  for (auto& o : plot.Objects) (o.Selected ? clip.Objects : objects).push_back(std::move(o));
  plot.TextItems = std::move(texts);
  plot.Objects = std::move(objects);
  UnselectAll(plot);
  return clip;
}

}  // namespace kov
