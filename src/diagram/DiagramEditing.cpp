/*
 * Finds, selects, moves and reshapes the items of one window level of a TDiagramModel. A press
 * goes through the hit tests, which give a list index and, for objects, the part hit; the
 * selection calls set Selected bytes in the model, and the move calls act on the items that have
 * them set. All state lives in the model, so an index from a hit holds only while its list keeps
 * its order. The hit tests search from the end of a list, so the last item wins where two overlap.
 */
#include "diagram/DiagramEditing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/Rounding.h"
#include "core/TextUtil.h"
#include "diagram/DiagramButtons.h"
#include "diagram/DiagramValues.h"

namespace kov {

namespace {

// Clamps to the 16-bit range instead of wrapping, so a coordinate worked out as 40000 is stored as
// 32767 and does not jump to the negative side.
int16_t S16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// The rectangle must be normalized first: with Left beyond Right no point is inside. Right and
// bottom edges do not count.
bool Inside(const TSmallRect& r, int x, int y) { return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom; }

// Only the item is normalized here; the band must come in normal order. Edges may coincide, so an
// item exactly the size of the band is contained.
bool Contains(const TSmallRect& band, const TSmallRect& item) {
  const TSmallRect r = NormalRect(item);
  return r.Left >= band.Left && r.Right <= band.Right && r.Top >= band.Top && r.Bottom <= band.Bottom;
}

TSmallRect RectOfSize(int left, int top, int width, int height) {
  return {S16(left), S16(top), S16(left + width), S16(top + height)};
}

// A negative left or top goes to 0, the size kept.
void HoldAtZero(TSmallRect& r) {
  if (r.Left < 0) OffsetSmallRect(r, -r.Left, 0);
  if (r.Top < 0) OffsetSmallRect(r, 0, -r.Top);
}
void HoldAtZero(int16_t& left, int16_t& top) {
  left = std::max<int16_t>(left, 0);
  top = std::max<int16_t>(top, 0);
}

// Calls OffsetObject, which calls this for each member list, so groups inside groups move too. The
// text marker and the texts take the same step, or they would part from the group.
void OffsetList(TDiagramObjectList& list, int dx, int dy) {
  for (TDiagramObject& o : list.Objects) OffsetObject(o, dx, dy);
  OffsetSmallRect(list.TextMarker.ObjRect, dx, dy);
  for (TDiagramTextRec& t : list.Texts) OffsetSmallRect(t.Bounds, dx, dy);
}

// Shared by dragging, which holds controls at 0, and nudging, which does not. Each control is held
// separately, so one stopped at an edge changes its distance to the others.
void MoveControls(TDiagramModel& m, int level, int dx, int dy, bool holdAtZero) {
  for (TDiagramButton& b : m.Buttons)
    if (b.Level == level && b.Selected) {
      OffsetSmallRect(b.Bounds, dx, dy);
      if (holdAtZero) HoldAtZero(b.Bounds);
    }
  for (TDiagramCheckBox& c : m.CheckBoxes)
    if (c.Level == level && c.Selected) {
      c.Left = S16(c.Left + dx);
      c.Top = S16(c.Top + dy);
      if (holdAtZero) HoldAtZero(c.Left, c.Top);
    }
  for (TDiagramRadioGroup& g : m.RadioGroups)
    if (g.Level == level && g.Selected) {
      g.Left = S16(g.Left + dx);
      g.Top = S16(g.Top + dy);
      if (holdAtZero) HoldAtZero(g.Left, g.Top);
    }
}

}  // namespace

// The target is 6 by 6 pixels: a handle centred at 10 takes 7 to 12.
bool OnHandle(int hx, int hy, int x, int y) { return x >= hx - 3 && x < hx + 3 && y >= hy - 3 && y < hy + 3; }

// After the bounding rectangle, only points in one of the four corner boxes are tested against an
// ellipse. In a 100 by 50 rectangle, corner 20 gives radii of 10 and 10, corner 80 gives 40 and
// 25.
bool InRoundRect(const TSmallRect& rect, int corner, int x, int y) {
  const TSmallRect r = NormalRect(rect);
  if (!Inside(r, x, y)) return false;
  const double w = r.Right - r.Left, h = r.Bottom - r.Top;
  // The corners are quarters of an ellipse Corner pixels across (at most the
  // rectangle's size).
  const double rx = std::min<double>(corner, w) / 2, ry = std::min<double>(corner, h) / 2;
  // A radius below one pixel is treated as a square corner, which also keeps a zero radius out of
  // the divisions below.
  if (rx < 1 || ry < 1) return true;
  const double px = x + 0.5, py = y + 0.5;
  double cx = 0, cy = 0;
  if (px < r.Left + rx) cx = r.Left + rx;
  else if (px > r.Right - rx) cx = r.Right - rx;
  else return true;
  if (py < r.Top + ry) cy = r.Top + ry;
  else if (py > r.Bottom - ry) cy = r.Bottom - ry;
  else return true;
  const double ex = (px - cx) / rx, ey = (py - cy) / ry;
  return ex * ex + ey * ey <= 1.0;
}

bool InEllipse(const TSmallRect& rect, int x, int y) {
  const TSmallRect r = NormalRect(rect);
  if (!Inside(r, x, y)) return false;
  const double a = (r.Right - r.Left) / 2.0, b = (r.Bottom - r.Top) / 2.0;
  // Inside has passed, so the rectangle is at least one pixel wide and high and neither half axis
  // is 0.
  const double ex = (x + 0.5 - (r.Left + a)) / a, ey = (y + 0.5 - (r.Top + b)) / b;
  return ex * ex + ey * ey <= 1.0;
}

// The stored edges are used without normalizing, so in a flipped box the first handle is still at
// Left and Top, the edges ReshapeObject changes for hpTopLeft.
std::vector<TIntPoint> ObjectHandles(const TDrawObjectRec& o) {
  const TSmallRect& r = o.ObjRect;
  if (o.Kind == doLine) return {{r.Left, r.Top}, {r.Right, r.Bottom}};
  const int mx = (r.Left + r.Right) / 2, my = (r.Top + r.Bottom) / 2;
  return {{r.Left, r.Top},     {mx, r.Top},     {r.Right, r.Top},   {r.Right, my},
          {r.Right, r.Bottom}, {mx, r.Bottom}, {r.Left, r.Bottom}, {r.Left, my}};
}

TDiagramObjectHit HitTestObjects(const std::vector<TDiagramObject>& objects, int level, int x, int y) {
  for (int i = static_cast<int>(objects.size()) - 1; i >= 0; --i) {
    const TDrawObjectRec& o = objects[static_cast<size_t>(i)].Rec;
    if (objects[static_cast<size_t>(i)].Level() != level) continue;
    const TSmallRect& s = o.ObjRect;
    if (o.Kind == doLine) {
      // The ends are tried before the bounding rectangle because their targets reach beyond it.
      if (OnHandle(s.Left, s.Top, x, y)) return {i, hpLineStart};
      if (OnHandle(s.Right, s.Bottom, x, y)) return {i, hpLineEnd};
      TSmallRect r = NormalRect(s);
      // A level line's bounding rectangle has no height and could never be hit, so any height
      // under 4 is widened by 2 pixels each way.
      if (r.Bottom - r.Top < 4) {
        r.Top = S16(r.Top - 2);
        r.Bottom = S16(r.Bottom + 2);
      }
      if (s.Left == s.Right) {
        r.Left = S16(r.Left - 2);
        r.Right = S16(r.Right + 2);
      }
      if (!Inside(r, x, y)) continue;
      const int dx = s.Right - s.Left;
      // A nearly vertical line counts as hit anywhere in its rectangle. This also keeps a dx of 0
      // out of the division below.
      if (std::abs(dx) < 3) return {i, hpLineBody};
      // The line's y at the pointer's x: from (10, 20) to (110, 70), x 60 gives y 45, and a press
      // from y 41 to 49 hits.
      const int lineY = s.Top + (x - s.Left) * (s.Bottom - s.Top) / dx;
      if (std::abs(lineY - y) <= 4) return {i, hpLineBody};
      continue;
    }
    if (o.Kind != doRectangle && o.Kind != doEllipse && o.Kind != doPicture && o.Kind != doFormattedText) continue;
    const std::vector<TIntPoint> handles = ObjectHandles(o);
    // The index is added to hpTopLeft to give the part, so the order in ObjectHandles and the
    // numbering of the parts must change together.
    for (size_t h = 0; h < handles.size(); ++h)
      if (OnHandle(handles[h].X, handles[h].Y, x, y)) return {i, static_cast<int>(hpTopLeft + h)};
    TSmallRect body = NormalRect(s);
    body.Left = std::max<int16_t>(body.Left, 0);
    body.Top = std::max<int16_t>(body.Top, 0);
    switch (o.Kind) {
      case doRectangle:
        if (InRoundRect(body, o.Corner, x, y)) return {i, hpRectangleBody};
        break;
      case doEllipse:
        if (InEllipse(body, x, y)) return {i, hpEllipseBody};
        break;
      case doPicture:
        if (Inside(body, x, y)) return {i, hpPictureBody};
        break;
      default:
        if (Inside(body, x, y)) return {i, hpFormattedBody};
        break;
    }
  }
  return {};
}

int HitTestTexts(const std::vector<TDiagramTextRec>& texts, int level, int x, int y) {
  for (int i = static_cast<int>(texts.size()) - 1; i >= 0; --i) {
    const TDiagramTextRec& t = texts[static_cast<size_t>(i)];
    if (t.Level == level && Inside(NormalRect(t.Bounds), x, y)) return i;
  }
  return -1;
}

int SelectedButtonCount(const TDiagramModel& m, int level) {
  return static_cast<int>(std::count_if(m.Buttons.begin(), m.Buttons.end(),
                                        [&](const TDiagramButton& b) { return b.Level == level && b.Selected; }));
}
int SelectedCheckBoxCount(const TDiagramModel& m, int level) {
  return static_cast<int>(std::count_if(m.CheckBoxes.begin(), m.CheckBoxes.end(),
                                        [&](const TDiagramCheckBox& c) { return c.Level == level && c.Selected; }));
}
int SelectedRadioGroupCount(const TDiagramModel& m, int level) {
  return static_cast<int>(std::count_if(m.RadioGroups.begin(), m.RadioGroups.end(),
                                        [&](const TDiagramRadioGroup& g) { return g.Level == level && g.Selected; }));
}

bool AnythingSelected(const TDiagramModel& m, int level) {
  const auto l = static_cast<int16_t>(level);
  return m.SelectedTextCount(l) + m.SelectedObjectCount(l) + SelectedButtonCount(m, level) +
             SelectedCheckBoxCount(m, level) + SelectedRadioGroupCount(m, level) >
         0;
}

void UnselectEverything(TDiagramModel& m, int level) {
  // Objects of every level lose their selection: a child window's objects
  // never stay selected behind the window that is being edited.
  for (TDiagramObject& o : m.Objects()) o.Rec.Selected = 0;
  m.UnselectAll(static_cast<int16_t>(level));
  for (TDiagramButton& b : m.Buttons)
    if (b.Level == level) b.Selected = 0;
}

void SelectEverything(TDiagramModel& m, int level) {
  m.SelectAll(static_cast<int16_t>(level));
  for (TDiagramButton& b : m.Buttons)
    if (b.Level == level) b.Selected = 1;
}

// Adds to the selection without clearing it, and counts items that were selected already. Buttons,
// check boxes and radio groups are counted too but never become the model's first selected item.
int SelectInside(TDiagramModel& m, int level, const TSmallRect& bandAnyOrder) {
  const TSmallRect band = NormalRect(bandAnyOrder);
  int n = 0;
  for (size_t i = 0; i < m.Texts.size(); ++i) {
    TDiagramTextRec& t = m.Texts[i];
    if (t.Level != level || !Contains(band, t.Bounds)) continue;
    t.Selected = 1;
    if (m.FirstSelectedIndex < 0) {
      m.FirstSelectedKind = TDiagramItemKind::Text;
      m.FirstSelectedIndex = static_cast<int>(i);
    }
    ++n;
  }
  for (size_t i = 0; i < m.Objects().size(); ++i) {
    TDiagramObject& o = m.Objects()[i];
    if (o.Level() != level || o.Rec.Kind == doGroupEnd || !Contains(band, o.Rec.ObjRect)) continue;
    o.Rec.Selected = 1;
    if (m.FirstSelectedIndex < 0) {
      m.FirstSelectedKind = TDiagramItemKind::Object;
      m.FirstSelectedIndex = static_cast<int>(i);
    }
    ++n;
  }
  for (TDiagramButton& b : m.Buttons)
    if (b.Level == level && Contains(band, b.Bounds)) {
      b.Selected = 1;
      ++n;
    }
  for (TDiagramCheckBox& c : m.CheckBoxes)
    if (c.Level == level && Contains(band, RectOfSize(c.Left, c.Top, c.Width, c.Height))) {
      c.Selected = 1;
      ++n;
    }
  for (TDiagramRadioGroup& g : m.RadioGroups)
    if (g.Level == level && Contains(band, RectOfSize(g.Left, g.Top, g.Width, g.Height))) {
      g.Selected = 1;
      ++n;
    }
  return n;
}

void OffsetObject(TDiagramObject& o, int dx, int dy) {
  OffsetSmallRect(o.Rec.ObjRect, dx, dy);
  for (TDiagramObjectList& members : o.Members) OffsetList(members, dx, dy);
}

// A held item keeps its held place from step to step: Left 5 moved by -8 goes to 0, and a
// following step of 8 puts it at 8, not 5. Objects are not held at 0.
void DragSelection(TDiagramModel& m, int level, int dx, int dy, bool objectsTogether) {
  if (objectsTogether)
    for (TDiagramObject& o : m.Objects())
      if (o.Level() == level && o.Rec.Selected && !o.Rec.Locked) OffsetObject(o, dx, dy);
  for (TDiagramTextRec& t : m.Texts)
    if (t.Level == level && t.Selected && t.Movable) {
      OffsetSmallRect(t.Bounds, dx, dy);
      HoldAtZero(t.Bounds);
    }
  MoveControls(m, level, dx, dy, true);
}

// Unlike a drag, this also moves text items that are not Movable; locked objects still stay.
void NudgeSelection(TDiagramModel& m, int level, int dx, int dy) {
  MoveControls(m, level, dx, dy, false);
  for (TDiagramTextRec& t : m.Texts)
    if (t.Level == level && t.Selected) OffsetSmallRect(t.Bounds, dx, dy);
  for (TDiagramObject& o : m.Objects())
    if (o.Level() == level && o.Rec.Selected && !o.Rec.Locked) OffsetObject(o, dx, dy);
}

// On the diagonal x follows the pointer and y is worked out from it: from (0, 0) to (10, -8) the
// result is (10, -10). A pointer on the fixed point passes neither strict test and gives that
// point back.
TIntPoint SnapLineEnd(TIntPoint fixed, TIntPoint moving) {
  const int dx = moving.X - fixed.X, dy = moving.Y - fixed.Y;
  if (2 * std::abs(dy) < std::abs(dx)) return {moving.X, fixed.Y};
  if (2 * std::abs(dx) < std::abs(dy)) return {fixed.X, moving.Y};
  const int sign = (dx >= 0) == (dy >= 0) ? 1 : -1;
  return {moving.X, fixed.Y + sign * dx};
}

// The shorter side wins, so the square never reaches beyond the pointer: press (0, 0) and pointer
// (30, -12) give (12, -12).
TIntPoint SnapSquareCorner(TIntPoint press, TIntPoint pointer) {
  int dx = pointer.X - press.X, dy = pointer.Y - press.Y;
  // The offset along the other axis takes this one's length, keeping its own sign.
  if (std::abs(dx) < std::abs(dy)) dy = (dy < 0 ? -1 : 1) * std::abs(dx);
  else dx = (dx < 0 ? -1 : 1) * std::abs(dy);
  return {press.X + dx, press.Y + dy};
}

double AspectOf(const TSmallRect& r) {
  const int w = r.Right - r.Left;
  if (w == 0) return std::numeric_limits<double>::infinity();
  return static_cast<double>(r.Bottom - r.Top) / w;
}

// A dragged edge may pass its opposite, leaving a flipped rectangle that the hit tests normalize.
// The step dx, dy is used only for a body; the other parts go to x, y.
void ReshapeObject(TDiagramObject& o, int part, int x, int y, int dx, int dy, bool keepAspect, double aspect) {
  TDrawObjectRec& r = o.Rec;
  if (r.Locked) return;
  TSmallRect& b = r.ObjRect;
  switch (part) {
    case hpLineStart:
    case hpLineEnd: {
      TIntPoint end{x, y};
      const TIntPoint other = part == hpLineStart ? TIntPoint{b.Right, b.Bottom} : TIntPoint{b.Left, b.Top};
      if (keepAspect) end = SnapLineEnd(other, end);
      if (part == hpLineStart) {
        b.Left = S16(end.X);
        b.Top = S16(end.Y);
      } else {
        b.Right = S16(end.X);
        b.Bottom = S16(end.Y);
      }
      return;
    }
    case hpTopLeft: case hpTopMiddle: case hpTopRight: case hpRightMiddle:
    case hpBottomRight: case hpBottomMiddle: case hpBottomLeft: case hpLeftMiddle: {
      r.PrintRect = b;  // the rectangle before the reshape
      const bool left = part == hpTopLeft || part == hpBottomLeft || part == hpLeftMiddle;
      const bool right = part == hpTopRight || part == hpRightMiddle || part == hpBottomRight;
      const bool top = part == hpTopLeft || part == hpTopMiddle || part == hpTopRight;
      const bool bottom = part == hpBottomRight || part == hpBottomMiddle || part == hpBottomLeft;
      if (left) b.Left = S16(x);
      if (right) b.Right = S16(x);
      if (top) b.Top = S16(y);
      if (bottom) b.Bottom = S16(y);
      // An infinite ratio, from a width of 0, would put infinities or NaN into the rounding below.
      if (keepAspect && std::isfinite(aspect)) {
        const int width = b.Right - b.Left, height = b.Bottom - b.Top;
        // The edge that gives way depends on the handle. With ratio 0.5 a width of 80 makes the
        // height 40: the top corners keep Bottom and move Top, the bottom corners and side middles
        // keep Top and move Bottom.
        if (part == hpTopLeft || part == hpTopRight) b.Top = S16(b.Bottom - RoundHalfEvenToInt<double>(aspect * width));
        else if (part == hpTopMiddle || part == hpBottomMiddle) {
          // Here the height leads: 30 at ratio 0.5 gives a width of 60, with Left kept. A ratio of
          // 0 cannot be divided by, so the width then stays.
          if (aspect != 0) b.Right = S16(b.Left + RoundHalfEvenToInt<double>(height / aspect));
        } else b.Bottom = S16(b.Top + RoundHalfEvenToInt<double>(aspect * width));
      }
      return;
    }
    default: OffsetObject(o, dx, dy); return;
  }
}

// The last match in the list supplies the look. Only its record is copied, so no group members
// come along, but its rectangle does and stays until the caller sets a new one.
TDiagramObject NewDrawingObject(const TDiagramModel& m, uint8_t kind, int16_t level) {
  const std::vector<TDiagramObject>& list = m.Objects();
  const TDiagramObject* model = nullptr;
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (it->Rec.Kind == kind && (kind == doLine || it->Level() == level)) {
      model = &*it;
      break;
    }
  TDiagramObject o;
  if (model) {
    o.Rec = model->Rec;
    o.Rec.LineColorVariable = o.Rec.FillColorVariable = 0;
    o.Rec.RotationAngle = o.Rec.AngleVariable = 0;
    o.Rec.PosVariables = {};
    o.Rec.Selected = 0;
    o.Rec.Picture.clear();
  } else {
    o.Rec.LineType = 1;
    o.Rec.LineColor = 0;
    o.Rec.FillColor = 0xFFFFFF;
    o.Rec.SingleArrow = 1;
    o.Rec.Corner = kind == doLine ? 3 : 0;
    o.Rec.ObjScale = 1.0f;
  }
  o.Rec.Kind = kind;
  o.Rec.Reserved103 = {};
  o.SetLevel(level);
  return o;
}

// ---- Controls in edit mode

TDiagramControlHit HitTestControls(const TDiagramModel& m, int level, int x, int y) {
  // Testing before the decrement visits the last index first and skips an empty list, with no
  // unsigned index ever used below 0.
  for (size_t i = m.Buttons.size(); i-- > 0;) {
    const TDiagramButton& b = m.Buttons[i];
    if (b.Level == level && Inside(NormalRect(b.Bounds), x, y)) return {TDiagramControlKind::Button, static_cast<int>(i)};
  }
  for (size_t i = m.CheckBoxes.size(); i-- > 0;) {
    const TDiagramCheckBox& c = m.CheckBoxes[i];
    if (c.Level == level && Inside(RectOfSize(c.Left, c.Top, c.Width, c.Height), x, y))
      return {TDiagramControlKind::CheckBox, static_cast<int>(i)};
  }
  for (size_t i = m.RadioGroups.size(); i-- > 0;) {
    const TDiagramRadioGroup& g = m.RadioGroups[i];
    if (g.Level == level && Inside(RectOfSize(g.Left, g.Top, g.Width, g.Height), x, y))
      return {TDiagramControlKind::RadioGroup, static_cast<int>(i)};
  }
  return {};
}

namespace {

// Gives one pointer for three lists, null for no control or an index outside its list. It points
// into the model's vector and is lost when that vector reallocates.
uint8_t* SelectedByteOf(TDiagramModel& m, const TDiagramControlHit& hit) {
  const auto i = static_cast<size_t>(hit.Index);
  switch (hit.Kind) {
    case TDiagramControlKind::Button: return hit.Index >= 0 && i < m.Buttons.size() ? &m.Buttons[i].Selected : nullptr;
    case TDiagramControlKind::CheckBox:
      return hit.Index >= 0 && i < m.CheckBoxes.size() ? &m.CheckBoxes[i].Selected : nullptr;
    case TDiagramControlKind::RadioGroup:
      return hit.Index >= 0 && i < m.RadioGroups.size() ? &m.RadioGroups[i].Selected : nullptr;
    default: return nullptr;
  }
}

// The item name bound through a ".left" variable: the part of the
// variable's name before ".LEFT" (any case); "" without one.
std::string LeftName(const std::function<std::string(int)>& nameOf, int leftVar) {
  if (leftVar < 1) return std::string();
  const std::string name = nameOf(leftVar);
  // The position is found in the upper-cased copy but applied to the name itself, so upper-casing
  // must keep the length. The name "Box1.Left" gives "Box1".
  const size_t at = UpperCase1252(name).find(".LEFT");
  return at == std::string::npos ? std::string() : name.substr(0, at);
}

std::string DescribeObject(const TDiagramObject& o, const std::function<std::string(int)>& nameOf) {
  std::string what;
  switch (o.Rec.Kind) {
    case doLine: what = " Line"; break;
    case doRectangle: what = " Rectangle"; break;
    case doEllipse: what = " Circle"; break;
    case doFormattedText: what = " Paragraph"; break;
    case doPicture:
      what = o.IsGroup() ? " Group" : !o.Rec.Picture.empty() ? " Picture (metafile)" : " Imported object";
      break;
    default: return std::string();
  }
  return what + " name: " + LeftName(nameOf, o.Rec.PosVariables[1]);
}

}  // namespace

// Pressing a selected control without Ctrl keeps the rest of the selection, so all of it can be
// dragged from there. Ctrl is tested first and wins over Shift.
void PressControl(TDiagramModel& m, int level, const TDiagramControlHit& hit, bool ctrl, bool shift) {
  uint8_t* selected = SelectedByteOf(m, hit);
  if (!selected) return;
  if (ctrl) {
    *selected = *selected ? 0 : 1;
    return;
  }
  if (!shift && !*selected) {
    UnselectEverything(m, level);
    selected = SelectedByteOf(m, hit);
  }
  *selected = 1;
}

bool AtRadioGroupCorner(const TDiagramRadioGroup& g, int x, int y) {
  return std::abs(x - (g.Left + g.Width)) <= 4 && std::abs(y - (g.Top + g.Height)) <= 4;
}

void ResizeRadioGroup(TDiagramRadioGroup& g, int dx, int dy) {
  constexpr int smallest = 10;
  // The limit applies at each step: width 14 with dx -9 becomes 10, and a later step of 9 gives
  // 19, not 14.
  g.Width = S16(std::max(smallest, g.Width + dx));
  g.Height = S16(std::max(smallest, g.Height + dy));
}

std::string DescribeControl(const TDiagramModel& m, const TDiagramControlHit& control,
                            const std::function<std::string(int)>& nameOf) {
  // An index of -1 turns into a very large unsigned number, so the range tests below refuse it as
  // well.
  const auto i = static_cast<size_t>(control.Index);
  switch (control.Kind) {
    case TDiagramControlKind::Button:
      if (i < m.Buttons.size()) return ButtonDescription(m.Buttons[i]) + LeftName(nameOf, m.Buttons[i].XVar);
      break;
    case TDiagramControlKind::CheckBox:
      if (i < m.CheckBoxes.size()) return " Check box " + LeftName(nameOf, m.CheckBoxes[i].PosVars[0]);
      break;
    case TDiagramControlKind::RadioGroup:
      if (i < m.RadioGroups.size()) return " Radio button group " + LeftName(nameOf, m.RadioGroups[i].PosVars[0]);
      break;
    default: break;
  }
  return std::string();
}

std::string DescribeItemAt(const TDiagramModel& m, int level, int x, int y,
                           const std::function<std::string(int)>& nameOf) {
  // Buttons, check boxes and radio groups lie over everything drawn.
  if (const TDiagramControlHit control = HitTestControls(m, level, x, y); control.Kind != TDiagramControlKind::None)
    return DescribeControl(m, control, nameOf);
  if (const int area = HotAreaAt(m, level, x, y, false); area >= 0)
    return " Active area for child " + m.HotAreas[static_cast<size_t>(area)].Name;
  for (const TDiagramTextRec& t : m.Texts) {
    if (t.Level != level || !Inside(NormalRect(t.Bounds), x, y)) continue;
    if (t.Kind == dkInput || t.Kind == dkOutput) {
      const std::string var = nameOf(t.VarIndex);
      std::string s = (t.Kind == dkInput ? " Text input for variable " : " Text output for variable ") +
                      (var.empty() ? std::string("????") : var);
      if (const std::string name = LeftName(nameOf, t.LeftVar); !name.empty()) s += "   Name: " + name;
      return s;
    }
    return " Static text item name: " + LeftName(nameOf, t.LeftVar);
  }
  // Reached only when no control, hot area or text item lies at the point, so a drawing beneath
  // one of those is not described.
  if (const TDiagramObjectHit hit = HitTestObjects(m.Objects(), level, x, y); hit.Index >= 0)
    return DescribeObject(m.Objects()[static_cast<size_t>(hit.Index)], nameOf);
  return std::string();
}

}  // namespace kov
