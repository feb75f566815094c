/*
 * Applies edits to a list of drawing objects and ties single objects to variables of the main
 * program. StoreLineObject and StoreBoxObject share one course: store the look in the edited
 * object, read the position texts through ReadPixelField, copy the shared properties to the other
 * selected objects, then clear the selection and mark the document unsaved. A refused text ends
 * that course early with the index of its field. BindDiagramObjectName and DiagramObjectName are
 * the two directions of the variable link, and binding borrows the global Run.ErrorCode to learn
 * of failures.
 */
#include "plot/ObjectEditing.h"

#include <algorithm>
#include <cmath>

#include "core/Messages.h"
#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "compiler/VarTable.h"
#include "plot/TextItemEditing.h"
#include "core/Rounding.h"

namespace kov {

namespace {

bool IsBox(const TDrawObjectRec& o) {
  return o.Kind == ObjectRectangle || o.Kind == ObjectEllipse || o.Kind == ObjectPicture;
}

// An object that is neither a line nor one of the box kinds matches neither value of Lines, so
// searching and deleting pass over it.
bool OfKind(const TDrawObjectRec& o, bool lines) { return lines ? o.Kind == ObjectLine : IsBox(o); }

int SelectedCount(const std::vector<TDrawObjectRec>& objects) {
  return static_cast<int>(std::count_if(objects.begin(), objects.end(), [](const auto& o) { return o.Selected; }));
}

// Saturates where a plain cast would wrap: 40000 becomes 32767.
int16_t Small(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

void UnselectAllObjects(std::vector<TDrawObjectRec>& objects) {
  for (TDrawObjectRec& o : objects) o.Selected = 0;
}

}  // namespace

int FirstSelectedObject(const std::vector<TDrawObjectRec>& objects, bool lines) {
  for (size_t i = 0; i < objects.size(); ++i)
    if (objects[i].Selected && OfKind(objects[i], lines)) return static_cast<int>(i);
  return -1;
}

// Value is written only on success. With a limit of 1270 the text "1500" gives 1270. The limit
// must not be negative, since std::clamp needs ordered bounds.
bool ReadPixelField(const std::string& text, bool lineDialog, int limit, int& value) {
  const std::string t = TrimText(text);
  if (t.empty()) return false;
  if (lineDialog && t.find_first_not_of(Settings.NumberSyntaxChars) != std::string::npos) return false;
  bool ok = false;
  const int v = ParseInteger(t, ok);
  if (!ok) return false;
  // Off the screen to either side is brought back to its edge.
  value = std::clamp(v, 0, limit);
  return true;
}

void PutBoxInOrder(TDrawObjectRec& o) {
  TSmallRect& r = o.ObjRect;
  if (r.Right < r.Left) std::swap(r.Left, r.Right);
  if (r.Bottom < r.Top) std::swap(r.Top, r.Bottom);
}

int StoreLineObject(std::vector<TDrawObjectRec>& objects, int item, const TLineChoice& c, TScreenSize screen) {
  // An index outside the list changes nothing, yet reports FieldAccepted because no field is to
  // blame.
  if (item < 0 || item >= static_cast<int>(objects.size())) return FieldAccepted;
  TDrawObjectRec& o = objects[static_cast<size_t>(item)];
  o.ArrowStyle = std::min<uint8_t>(c.ArrowStyle, 4);
  o.LineColor = c.LineColor;
  // For a line, Corner holds the arrow size, at least 1; for a rectangle the same field is the
  // corner radius.
  o.Corner = Small(std::max(1, c.ArrowSize));
  o.SingleArrow = c.DoubleArrow ? 0 : 1;
  // The list entry counts from 0, the stored type from 1: entries 0 to 7 become 1 to 8.
  o.LineType = Small(std::clamp(c.LineTypeIndex, 0, 7) + 1);
  o.Locked = c.Locked ? 1 : 0;
  // The start point stays 10 pixels short of the right and bottom edges while the end point may
  // reach them: 1270, 1014, 1280 and 1024 on a 1280 by 1024 screen.
  const int limits[] = {screen.Width - 10, screen.Height - 10, screen.Width, screen.Height};
  int v[4] = {};
  for (int k = 0; k < 4; ++k) {
    // The four values are gathered in v first, so a refused field leaves ObjRect as it was. The
    // selection and the other objects are also still untouched at that point.
    if (!ReadPixelField(c.Position[static_cast<size_t>(k)], true, limits[k], v[k])) {
      ThrottledBeep();
      return k;
    }
  }
  o.ObjRect = {Small(v[0]), Small(v[1]), Small(v[2]), Small(v[3])};
  if (c.FrameShown) o.FrameNumber = FrameNumberOf(c.Frame, c.AtLeast);
  for (size_t k = 0; k < objects.size(); ++k) {
    TDrawObjectRec& x = objects[k];
    if (static_cast<int>(k) == item || !x.Selected) continue;
    const TDrawObjectRec& e = objects[static_cast<size_t>(item)];
    x.LineType = e.LineType;
    x.Reserved3 = e.Reserved3;
    x.LineColor = e.LineColor;
    x.ArrowStyle = e.ArrowStyle;
    x.Locked = e.Locked;
    x.Corner = e.Corner;
    x.FrameNumber = e.FrameNumber;
  }
  // Comes after the loop, which picks its targets by Selected.
  UnselectAllObjects(objects);
  Workspace.DocumentSaved = false;
  return FieldAccepted;
}

int StoreBoxObject(std::vector<TDrawObjectRec>& objects, int item, const TBoxChoice& c, TScreenSize screen) {
  if (item < 0 || item >= static_cast<int>(objects.size())) return FieldAccepted;
  // Counted before anything changes. An edited object that is not itself selected also counts as
  // single when at most one other is selected.
  const bool one = SelectedCount(objects) < 2;
  TDrawObjectRec& o = objects[static_cast<size_t>(item)];
  o.ArrowStyle = 0;
  o.Reserved3 = 0;
  o.LineColor = c.LineColor;
  o.LineType = Small(std::clamp(c.LineTypeIndex, 0, 3) + 1);
  o.Locked = c.Locked ? 1 : 0;
  o.FillColor = c.FillColor;
  o.FillStyle = Small(std::clamp(c.FillStyle, 0, 7));
  o.PictureOptions[2] = c.Transparent ? 1 : 0;
  if (o.Kind == ObjectRectangle) o.Corner = Small(std::clamp(c.Corner, 0, 100));
  else if (o.Kind == ObjectEllipse) o.Corner = 0;
  // With several objects selected the place texts are not read at all, so they cannot be refused.
  if (one) {
    const int limits[] = {screen.Width - 10, screen.Height - 10, screen.Width, screen.Height};
    int v[4] = {};
    for (int k = 0; k < 4; ++k) {
      if (!ReadPixelField(c.Place[static_cast<size_t>(k)], false, limits[k], v[k])) {
        ThrottledBeep();
        return k;
      }
    }
    // The fields give left, top, width and height, but the object stores edges: left 100 with
    // width 50 gives right 150.
    o.ObjRect = {Small(v[0]), Small(v[1]), Small(v[0] + v[2]), Small(v[1] + v[3])};
  }
  if (c.FrameShown) o.FrameNumber = FrameNumberOf(c.Frame, c.AtLeast);
  const TDrawObjectRec e = o;
  for (size_t k = 0; k < objects.size(); ++k) {
    TDrawObjectRec& x = objects[k];
    if (static_cast<int>(k) == item || !x.Selected) continue;
    x.LineType = e.LineType;
    x.LineColor = e.LineColor;
    x.Reserved3 = e.Reserved3;
    x.FillColor = e.FillColor;
    x.FillStyle = e.FillStyle;
    // A line among the selected objects keeps its arrow style and its Corner, which is its arrow
    // size and not a radius.
    if (x.Kind != ObjectLine) {
      x.Corner = e.Kind == ObjectRectangle ? e.Corner : 0;
      x.ArrowStyle = 0;
    }
    x.Locked = e.Locked;
    x.Hidden = e.Hidden;
    if (c.FrameShown) x.FrameNumber = e.FrameNumber;
  }
  UnselectAllObjects(objects);
  Workspace.DocumentSaved = false;
  return FieldAccepted;
}

// The remaining objects keep their order but move down, so an index taken before this call may
// name another object after it.
int DeleteSelectedObjects(std::vector<TDrawObjectRec>& objects, bool lines) {
  const size_t before = objects.size();
  objects.erase(std::remove_if(objects.begin(), objects.end(),
                               [&](const TDrawObjectRec& o) { return o.Selected && OfKind(o, lines); }),
                objects.end());
  const int removed = static_cast<int>(before - objects.size());
  if (removed > 0) Workspace.DocumentSaved = false;
  return removed;
}

bool ReadRotationAngle(const std::string& text, int16_t& angle) {
  const std::string t = TrimText(text);
  if (t.empty()) {
    angle = 0;
    return true;
  }
  // The first character must be a minus or a digit, so "+90" is refused here. Angle keeps its old
  // value on refusal.
  if (std::string("-0123456789").find(t[0]) == std::string::npos) return false;
  bool ok = false;
  int v = ParseInteger(t, ok);
  if (!ok) return false;
  // A whole turn more or less draws the same; the stored angle stays within
  // one turn either way (the dialog shows nothing wider).
  while (v > 360) v -= 360;
  while (v < -360) v += 360;
  // Exactly one turn is kept: 720 is reduced to 360 and not to 0.
  angle = Small(v);
  return true;
}

std::string DiagramObjectName(const TDrawObjectRec& o) {
  const TProblemRec* main = Workspace.MainProblem;
  const TVariableRec* v = main && o.PosVariables[1] > 0 ? main->Var(o.PosVariables[1]) : nullptr;
  if (!v) return std::string();
  // The search runs on an upper-case copy of the same length, so the position found also cuts the
  // original name, which keeps its case: "Box.left" gives "Box".
  const size_t at = UpperAscii(v->Name).find(o.Kind == ObjectLine ? ".X1" : ".LEFT");
  return at == std::string::npos ? std::string() : v->Name.substr(0, at);
}

bool BindDiagramObjectName(TDrawObjectRec& o, const std::string& typed) {
  const std::string name = TrimText(typed);
  if (name.empty()) {
    // Unbinding only clears the indices held by the object; the variables stay in the program.
    o.PosVariables = {};
    o.LineColorVariable = o.FillColorVariable = o.AngleVariable = o.HideVariable = 0;
    return true;
  }
  TProblemRec* main = Workspace.MainProblem;
  if (!main || name.find('.') != std::string::npos) return false;
  // The name check and the variable calls report through this global. It is cleared so that an
  // older error is not taken for theirs, and put back on the paths that follow.
  const int savedError = Run.ErrorCode;
  Run.ErrorCode = 0;
  CheckVariableName(name);
  if (Run.ErrorCode > 0) {
    Run.ErrorCode = savedError;
    return false;
  }
  // Lives until the function returns, so the lookups and additions in make run within it.
  const TCurrentProblemScope inMain(main);
  // Finds or adds one variable and returns its index. After a first error the later calls add
  // nothing and return 0. A given guess also overwrites that of a variable that already existed.
  auto make = [&](const char* suffix, Extended* guess) -> int16_t {
    const std::string full = (name + suffix).substr(0, MaxNameLength);
    int n = FindVarIndex(full);
    if (n <= 0 && Run.ErrorCode == 0) n = FindOrAddVariable(full, 0, 0);
    if (Run.ErrorCode > 0 || n <= 0) return 0;
    if (guess)
      if (TVariableRec* v = main->Var(n)) v->Guess = *guess;
    return static_cast<int16_t>(n);
  };
  // Indices are collected in a copy, so the object itself changes only when all of them were
  // obtained.
  TDrawObjectRec b = o;
  Extended zero = 0;
  if (o.Kind == ObjectLine) {
    Extended x1 = o.ObjRect.Left, y1 = o.ObjRect.Top, x2 = o.ObjRect.Right, y2 = o.ObjRect.Bottom;
    Extended color = o.LineColor;
    // Slot 0 stays 0 and the positions use slots 1 to 4; DiagramObjectName reads slot 1. A braced
    // list is evaluated from left to right, so new variables are added in this order.
    b.PosVariables = {0, make(".X1", &x1), make(".Y1", &y1), make(".X2", &x2), make(".Y2", &y2)};
    b.LineColorVariable = make(".Color", &color);
    b.HideVariable = make(".Hide", &zero);
  } else {
    b.PosVariables = {0, make(".left", nullptr), make(".top", nullptr), make(".width", nullptr),
                      make(".height", nullptr)};
    b.AngleVariable = make(".angle", nullptr);
    b.FillColorVariable = make(".fillColor", nullptr);
    b.LineColorVariable = make(".lineColor", nullptr);
    b.HideVariable = make(".hide", &zero);
  }
  const bool failed = Run.ErrorCode > 0;
  Run.ErrorCode = savedError;
  if (failed) return false;
  o = b;
  return true;
}

// This rule and the next resolve the same conflict in opposite ways: for style 0 with a red colour
// this one returns white, while FillStyleForColor returns style 1 and lets the red stand.
uint32_t FillColorForStyle(int style, uint32_t color) { return style == 0 ? 0xFFFFFFu : color; }

int FillStyleForColor(int style, uint32_t color) { return style == 0 && color != 0xFFFFFFu ? 1 : style; }

// Sizes 200 and 100 with a new 50 give 50 / 200 * 100 = 25; a new 5 gives 2.5, rounded to the even
// 2. A first size of 0 is refused, as it would be the divisor, and Other is then left alone.
bool AspectPartner(const std::string& enteredThis, const std::string& enteredOther, const std::string& now,
                   int& other) {
  bool ok1 = false, ok2 = false, ok3 = false;
  const int a = ParseInteger(TrimText(enteredThis), ok1);
  const int b = ParseInteger(TrimText(enteredOther), ok2);
  const int n = ParseInteger(TrimText(now), ok3);
  if (!ok1 || !ok2 || !ok3 || a == 0) return false;
  other = RoundHalfEvenToInt(static_cast<double>(n) / a * b);
  return true;
}

}  // namespace kov
