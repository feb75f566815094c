/*
 * Holds the single diagram model and the edits made on it: adding texts and hot areas, undo,
 * selection, alignment, ordering and grouping. Items of all windows share the same lists and carry
 * a level that ties them to a window, 0 being the main one, so most edits filter by level first.
 * The selection methods set the Selected flags that alignment and grouping then read, and the
 * first-selected mark picks the item others are aligned to. Edits that change the document clear
 * Workspace.DocumentSaved, while undo depends on MakeBackup having run before the change.
 */
#include "diagram/DiagramModel.h"

#include <algorithm>

#include "core/Records.h"
#include "core/StateRegistry.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"

namespace kov {

// The model is built on the first call, so the registration below can use it during static
// initialisation without depending on the order of statics in other files.
TDiagramModel& Diagram() {
  static TDiagramModel model;
  return model;
}
static TStateRegistration diagramEntry{StateValue("Diagram", "diagram/DiagramModel.h", TStateKind::Singleton, slDiagram, Diagram())};

void TDiagramModel::Clear() {
  // The window's own state (shown, client size) outlives the items.
  const bool shown = Shown;
  // Assigning a fresh model resets the undo copies and the first-selected mark along with the
  // lists, so whatever must survive is saved before it and put back after.
  const int32_t w = ClientWidth, h = ClientHeight, level = ClientLevel;
  *this = TDiagramModel();
  Shown = shown;
  ClientWidth = w;
  ClientHeight = h;
  ClientLevel = level;
}

// Worked out from the lists rather than from the Empty flag. A background in the main window is
// enough to make the diagram count as not empty.
bool TDiagramModel::IsEmpty() const {
  return Texts.empty() && ObjectList.Objects.empty() && HotAreas.empty() && Buttons.empty() &&
         CheckBoxes.empty() && RadioGroups.empty() && !Main.Background.Present;
}

bool TDiagramModel::HasInputItem() const {
  return std::any_of(Texts.begin(), Texts.end(), [](const TDiagramTextRec& t) { return t.Kind == dkInput; });
}

bool TDiagramModel::HasInputOrOutputItem() const {
  for (const TDiagramTextRec& t : Texts)
    if (t.Kind == dkInput || t.Kind == dkOutput) return true;
  // With no bound text item, an object placed by a variable also counts, provided that variable is
  // in use in the main program.
  const TProblemRec* m = Workspace.MainProblem;
  if (!m) return false;
  for (const TDiagramObject& o : ObjectList.Objects)
    for (int k = 1; k <= 4; ++k) {
      const int v = o.Rec.PosVariables[static_cast<size_t>(k)];
      // The range test must stay ahead of Var, which is then asked only for numbers from 1 to
      // VariableCount. A negative FirstUse counts as use; only 0 does not.
      if (v > 0 && v <= m->Model.VariableCount && m->Var(v) && m->Var(v)->FirstUse != 0) return true;
    }
  return false;
}

int TDiagramModel::CountDropDownStrings() const {
  int n = 0;
  for (const TDiagramTextRec& t : Texts)
    if (t.HasDropDown) n += static_cast<int>(t.DropDownStrings.size());
  return n;
}

// Finds a window by its Level, which need not equal its position in ChildWindows plus one. The
// pointer goes stale when AddHotArea appends a window, and is null when no window has the level.
TDiagramWindowState* TDiagramModel::WindowOfLevel(int level) {
  if (level == 0) return &Main;
  for (TDiagramWindowState& w : ChildWindows)
    if (w.Level == level) return &w;
  return nullptr;
}

// Gives the first area with the same name key, or -1. Several areas may share a name, and
// AddHotArea uses this to let them share one window.
int TDiagramModel::FindHotArea(const std::string& name) const {
  const std::string key = NameKey(name);
  for (size_t i = 0; i < HotAreas.size(); ++i)
    if (NameKey(HotAreas[i].Name) == key) return static_cast<int>(i);
  return -1;
}

// Makes a text that inherits its look from an earlier one. The model record is the latest of the
// same kind and level, else simply the last text. The reference returned holds only until Texts
// next changes.
TDiagramTextRec& TDiagramModel::NewText(const std::string& text, uint8_t kind, int16_t level) {
  TDiagramTextRec r;
  if (!Texts.empty()) {
    const TDiagramTextRec& last = Texts.back();
    const TDiagramTextRec* same = nullptr;
    // A negative level skips the search, so the last text serves as the pattern.
    if (level >= 0)
      for (auto it = Texts.rbegin(); it != Texts.rend(); ++it)
        if (it->Kind == kind && it->Level == level) {
          same = &*it;
          break;
        }
    // The whole record is copied, so each field that must not carry over, such as selection,
    // drop-down and variable links, has to be reset below. A new field of that sort needs its own
    // reset.
    r = same ? *same : last;
    if (same) {
      // The look comes from the matching text but the place from the last one: with a last Top of
      // 100 and a matching font size of 10, the new Top is 120.
      r.Bounds.Left = last.Bounds.Left;
      r.Bounds.Top = static_cast<int16_t>(last.Bounds.Top + 2 * same->FontSize);
    } else if (last.Level == level) {
      r.Bounds.Top = static_cast<int16_t>(last.Bounds.Top + 2 * last.FontSize);
    } else {
      r.Bounds.Left = 25;
      r.Bounds.Top = 50;
    }
    r.Bounds.Right = r.Bounds.Bottom = 9999;
    r.Selected = 0;
    r.HasDropDown = false;
    r.DropDownStrings.clear();
    r.DropDownCount = 0;
    r.DropDownIndex = 0;
  }
  r.Text = text;
  r.Kind = kind;
  r.VarIndex = 0;
  r.StringsFile = 0;
  r.HideVar = 0;
  r.ColorVar = 0;
  r.Level = level;
  Texts.push_back(r);
  Empty = false;
  Workspace.DocumentSaved = false;
  return Texts.back();
}

TDiagramHotArea& TDiagramModel::AddHotArea(const std::string& name, const TSmallRect& bounds, int16_t level) {
  TDiagramHotArea h;
  h.Name = name;
  h.Bounds = bounds;
  h.Level = level;
  // Searched before the new area is appended, so it cannot find itself.
  const int same = FindHotArea(name);
  if (same >= 0) {
    h.Child = HotAreas[static_cast<size_t>(same)].Child;
    // The shared window is titled with the name given last, also when a
    // document is read again.
    if (h.Child >= 0 && h.Child < static_cast<int>(ChildWindows.size()))
      ChildWindows[static_cast<size_t>(h.Child)].Caption = name;
  } else {
    // Level 0 belongs to the main window, so levels start at 1 and follow the number of areas, not
    // of windows. After areas A, A and B, the two A share level 1 and child 0, while B gets level
    // 3 and child 1.
    TDiagramWindowState w;
    w.Level = static_cast<int16_t>(HotAreas.size() + 1);
    w.Caption = name;
    ChildWindows.push_back(w);
    h.Child = static_cast<int>(ChildWindows.size()) - 1;
  }
  HotAreas.push_back(h);
  Empty = false;
  return HotAreas.back();
}

// Removes input items whose variable number lies outside 1 to variableCount and returns how many
// went. A count of 0 removes every input item; other kinds stay. Later texts move down, so indices
// into Texts held elsewhere no longer fit.
int TDiagramModel::DropInputsWithoutVariable(int variableCount) {
  const size_t before = Texts.size();
  std::erase_if(Texts, [&](const TDiagramTextRec& t) {
    return t.Kind == dkInput && (t.VarIndex < 1 || t.VarIndex > variableCount);
  });
  return static_cast<int>(before - Texts.size());
}

// ---- Undo copies

void TDiagramModel::MakeBackup() {
  // Starting from an empty record keeps an older background from staying behind when no window has
  // the current level.
  DisposeBackup();
  Undo.Taken = true;
  Undo.ClientWidth = ClientWidth;
  Undo.ClientHeight = ClientHeight;
  Undo.Level = ClientLevel;
  // The background of the window the copies are taken on (a child window
  // has its own).
  if (const TDiagramWindowState* w = WindowOfLevel(ClientLevel)) Undo.Background = w->Background;
  // Only texts and objects are copied, so changes to check boxes, radio groups, buttons and hot
  // areas are not undone.
  Undo.Texts = Texts;
  Undo.Objects = ObjectList.Objects;
}

// Swaps rather than copies, so the state being left becomes the new backup and a second call
// brings it back.
void TDiagramModel::RestoreBackup() {
  if (!Undo.Taken) return;
  // The client size comes back only on the level the copies were taken on.
  if (ClientLevel == Undo.Level) {
    std::swap(ClientWidth, Undo.ClientWidth);
    std::swap(ClientHeight, Undo.ClientHeight);
  }
  // Uses the level stored with the copies, not the current one, so the background returns to the
  // window it was taken from.
  if (TDiagramWindowState* w = WindowOfLevel(Undo.Level)) std::swap(w->Background, Undo.Background);
  std::swap(Texts, Undo.Texts);
  std::swap(ObjectList.Objects, Undo.Objects);
}

void TDiagramModel::DisposeBackup() { Undo = TDiagramUndo(); }

// ---- Selection

void TDiagramModel::UnselectAll(int16_t level) {
  for (TDiagramTextRec& t : Texts)
    if (t.Level == level) t.Selected = 0;
  for (TDiagramObject& o : ObjectList.Objects)
    if (o.Level() == level) o.Rec.Selected = 0;
  for (TDiagramCheckBox& c : CheckBoxes)
    if (c.Level == level) c.Selected = 0;
  for (TDiagramRadioGroup& g : RadioGroups)
    if (g.Level == level) g.Selected = 0;
  // The mark is not kept per level, so unselecting one level forgets it even when it pointed to an
  // item on another.
  FirstSelectedKind = TDiagramItemKind::None;
  FirstSelectedIndex = -1;
}

// Leaves the first-selected mark as it was, so a later alignment uses the earlier mark if it still
// holds, else its fallback.
void TDiagramModel::SelectAll(int16_t level) {
  for (TDiagramTextRec& t : Texts)
    if (t.Level == level) t.Selected = 1;
  for (TDiagramObject& o : ObjectList.Objects)
    if (o.Level() == level) o.Rec.Selected = 1;
  for (TDiagramCheckBox& c : CheckBoxes)
    if (c.Level == level) c.Selected = 1;
  for (TDiagramRadioGroup& g : RadioGroups)
    if (g.Level == level) g.Selected = 1;
}

int TDiagramModel::SelectedTextCount(int16_t level) const {
  return static_cast<int>(std::count_if(Texts.begin(), Texts.end(), [&](const TDiagramTextRec& t) {
    return t.Level == level && t.Selected;
  }));
}

int TDiagramModel::SelectedObjectCount(int16_t level) const {
  return static_cast<int>(std::count_if(ObjectList.Objects.begin(), ObjectList.Objects.end(),
                                        [&](const TDiagramObject& o) { return o.Level() == level && o.Rec.Selected; }));
}

bool TDiagramModel::InputOutputSelected(int16_t level) const {
  return std::any_of(Texts.begin(), Texts.end(), [&](const TDiagramTextRec& t) {
    return t.Level == level && t.Selected && (t.Kind == dkInput || t.Kind == dkOutput);
  });
}

bool TDiagramModel::CanAlign(int16_t level) const {
  // Selected check boxes and radio groups do not count, since AlignSelection and GroupSelection
  // handle only texts and objects.
  return SelectedTextCount(level) + SelectedObjectCount(level) > 1;
}

// GroupSelection makes neither of these tests itself, so they belong before the call.
bool TDiagramModel::CanGroup(int16_t level) const { return CanAlign(level) && !InputOutputSelected(level); }

// ---- Alignment

namespace {

// Moves both edges of an axis by the same amount, so the size stays as it was.
void Offset(TSmallRect& r, int dx, int dy) {
  r.Left = static_cast<int16_t>(r.Left + dx);
  r.Right = static_cast<int16_t>(r.Right + dx);
  r.Top = static_cast<int16_t>(r.Top + dy);
  r.Bottom = static_cast<int16_t>(r.Bottom + dy);
}

// Low, high and move of one axis of a rectangle.
int Low(const TSmallRect& r, bool x) { return x ? r.Left : r.Top; }
int High(const TSmallRect& r, bool x) { return x ? r.Right : r.Bottom; }

// One selected item as alignment sees it. The pointers lead into Texts, the object list and the
// marks vector, so none of these may grow or shrink while targets are in use.
struct TAlignTarget {
  TSmallRect* Rect;
  bool Movable;     // not a locked object
  bool IsText;
  int16_t* Mark;    // placed mark of space-equally
};

}  // namespace

// Aligns the selected texts and objects of a level, with horizontal as the choice for the x axis
// and vertical for the y axis. It collects them as targets, finds a reference rectangle, then
// treats each axis on its own.
void TDiagramModel::AlignSelection(int16_t level, int horizontal, int vertical) {
  std::vector<TAlignTarget> items;
  std::vector<int16_t> objectMarks;
  std::vector<std::pair<TDrawObjectRec*, std::pair<bool, bool>>> swappedLines;
  for (TDiagramTextRec& t : Texts)
    if (t.Level == level && t.Selected) items.push_back({&t.Bounds, true, true, &t.TabDone});
  // Texts fill the front of items, so this is also the index of the first object.
  const size_t textCount = items.size();
  // Sized in full before any address is taken; growing it later would leave the Mark pointers
  // dangling.
  objectMarks.assign(ObjectList.Objects.size(), 0);
  for (size_t i = 0; i < ObjectList.Objects.size(); ++i) {
    TDrawObjectRec& o = ObjectList.Objects[i].Rec;
    if (ObjectList.Objects[i].Level() != level || !o.Selected) continue;
    bool sx = false, sy = false;
    // Edges are put in order so that Low and High hold for objects drawn right to left or upwards.
    // Only Kind 0 objects are noted for turning back afterwards.
    if (o.ObjRect.Left > o.ObjRect.Right) { std::swap(o.ObjRect.Left, o.ObjRect.Right); sx = true; }
    if (o.ObjRect.Top > o.ObjRect.Bottom) { std::swap(o.ObjRect.Top, o.ObjRect.Bottom); sy = true; }
    if (o.Kind == 0) swappedLines.push_back({&o, {sx, sy}});
    items.push_back({&o.ObjRect, o.Locked == 0, false, &objectMarks[i]});
  }
  // The reference: the item selected first, else the first selected of the other kind.
  const TSmallRect* ref = nullptr;
  // The mark may be out of date, so range, selection and level are all checked. A failed object
  // mark falls back to the first selected text; otherwise the first selected object comes before
  // the first text.
  if (FirstSelectedKind == TDiagramItemKind::Text && FirstSelectedIndex >= 0 &&
      FirstSelectedIndex < static_cast<int>(Texts.size()) && Texts[static_cast<size_t>(FirstSelectedIndex)].Selected &&
      Texts[static_cast<size_t>(FirstSelectedIndex)].Level == level)
    ref = &Texts[static_cast<size_t>(FirstSelectedIndex)].Bounds;
  else if (FirstSelectedKind == TDiagramItemKind::Object && FirstSelectedIndex >= 0 &&
           FirstSelectedIndex < static_cast<int>(ObjectList.Objects.size()) &&
           ObjectList.Objects[static_cast<size_t>(FirstSelectedIndex)].Rec.Selected &&
           ObjectList.Objects[static_cast<size_t>(FirstSelectedIndex)].Level() == level)
    ref = &ObjectList.Objects[static_cast<size_t>(FirstSelectedIndex)].Rec.ObjRect;
  else if (FirstSelectedKind == TDiagramItemKind::Object && textCount > 0)
    ref = items[0].Rect;
  else if (items.size() > textCount)
    ref = items[textCount].Rect;
  else if (!items.empty())
    ref = items[0].Rect;
  if (ref) {
    const TSmallRect r = *ref;
    for (int axis = 0; axis < 2; ++axis) {
      const bool x = axis == 0;
      const int choice = x ? horizontal : vertical;
      // At least two items are needed, as the step below divides by their number less one. A
      // single item falls through to the loop after, where this choice moves nothing.
      if (choice == alSpaceEqually && items.size() > 1) {
        int lo = 32767, hiEdge = -32768, hiLow = 0;
        for (const TAlignTarget& it : items) {
          lo = std::min(lo, Low(*it.Rect, x));
          if (High(*it.Rect, x) > hiEdge) {
            hiEdge = High(*it.Rect, x);
            hiLow = Low(*it.Rect, x);
          }
          *it.Mark = 0;
        }
        // Spaces the low edges, not the gaps. With lows 10, 25 and 90, the last also reaching
        // furthest, the step is (90 - 10) / 2 = 40 and the lows become 10, 50 and 90. Division
        // drops any remainder, so the last item may shift slightly.
        const int step = (hiLow - lo) / static_cast<int>(items.size() - 1);
        int pos = lo;
        for (size_t n = 0; n < items.size(); ++n) {
          TAlignTarget* next = nullptr;
          // Each pass takes the lowest item not yet placed, so items keep their order along the
          // axis. The marks were cleared above for this axis, which lets the second axis start
          // afresh.
          for (TAlignTarget& it : items) {
            if (*it.Mark) continue;
            // Text items come first; an object must lie strictly further left.
            if (!next || Low(*it.Rect, x) < Low(*next->Rect, x)) next = &it;
          }
          if (!next) break;
          const int d = pos - Low(*next->Rect, x);
          Offset(*next->Rect, x ? d : 0, x ? 0 : d);
          *next->Mark = 1;
          pos += step;
        }
        continue;
      }
      for (TAlignTarget& it : items) {
        if (!it.Movable) continue;
        int d = 0;
        switch (choice) {
          case alLowSide: d = Low(r, x) - Low(*it.Rect, x); break;
          case alHighSide: d = High(r, x) - High(*it.Rect, x); break;
          // For a reference from 10 to 50 and an item from 100 to 120, the centres are 30 and 110,
          // so the item moves by -80 to 20 to 40.
          case alCenters: d = (Low(r, x) + High(r, x)) / 2 - (Low(*it.Rect, x) + High(*it.Rect, x)) / 2; break;
          default: break;
        }
        Offset(*it.Rect, x ? d : 0, x ? 0 : d);
      }
    }
  }
  // Both ends moved by the same amount, so swapping them back restores the direction at the new
  // place.
  for (auto& [o, s] : swappedLines) {
    if (s.first) std::swap(o->ObjRect.Left, o->ObjRect.Right);
    if (s.second) std::swap(o->ObjRect.Top, o->ObjRect.Bottom);
  }
  // TabDone served as the placed mark of the texts and is cleared again for every level.
  for (TDiagramTextRec& t : Texts) t.TabDone = 0;
  Workspace.DocumentSaved = false;
}

// ---- Ordering

namespace {

// Moves one entry by how: 1 and -1 go one place towards the end or the start, 2 and -2 all the
// way. Returns false, with the list untouched, for a bad index, another code or an entry already
// at that end.
template <class T>
bool MoveInList(std::vector<T>& list, int index, int how) {
  const int n = static_cast<int>(list.size());
  if (index < 0 || index >= n) return false;
  int to = index;
  switch (how) {
    case 1: to = index + 1; break;
    case 2: to = n - 1; break;
    case -1: to = index - 1; break;
    case -2: to = 0; break;
    default: return false;
  }
  if (to < 0 || to >= n || to == index) return false;
  // The target is the final index, so it needs no correction after the erase: moving A in A, B, C
  // by 1 erases it to B, C and inserts at 1, giving B, A, C.
  T item = std::move(list[static_cast<size_t>(index)]);
  list.erase(list.begin() + index);
  list.insert(list.begin() + to, std::move(item));
  return true;
}

}  // namespace

bool TDiagramModel::MoveItem(TDiagramItemKind kind, int index, int how) {
  bool moved = false;
  if (kind == TDiagramItemKind::Text) moved = MoveInList(Texts, index, how);
  else if (kind == TDiagramItemKind::Object) moved = MoveInList(ObjectList.Objects, index, how);
  if (moved) Workspace.DocumentSaved = false;
  return moved;
}

// ---- Grouping

namespace {

// Accepts r with its edges in either order: widening 10 to 40 by a line running from 70 to 20
// gives 10 to 70.
void Widen(TSmallRect& u, const TSmallRect& r) {
  u.Left = std::min(u.Left, std::min(r.Left, r.Right));
  u.Top = std::min(u.Top, std::min(r.Top, r.Bottom));
  u.Right = std::max(u.Right, std::max(r.Left, r.Right));
  u.Bottom = std::max(u.Bottom, std::max(r.Top, r.Bottom));
}

}  // namespace

bool TDiagramModel::GroupSelection(int16_t level) {
  if (SelectedTextCount(level) + SelectedObjectCount(level) == 0) return false;
  TDiagramObjectList members;
  TSmallRect bounds{32766, 32766, 0, 0};
  std::vector<TDiagramObject> keptObjects;
  // Selected objects are moved into the group and the rest into a new list, both in their old
  // order. The old list then holds moved-from entries, so it must be replaced below.
  for (TDiagramObject& o : ObjectList.Objects) {
    if (o.Level() == level && o.Rec.Selected) {
      Widen(bounds, o.Rec.ObjRect);
      o.Rec.Selected = 0;
      members.Objects.push_back(std::move(o));
    } else {
      keptObjects.push_back(std::move(o));
    }
  }
  members.HasTextMarker = true;
  members.TextMarker = TDrawObjectRec();
  members.TextMarker.Kind = 4;
  members.TextMarker.ObjRect = bounds;
  members.TextMarker.GroupNumber = level;
  std::vector<TDiagramTextRec> keptTexts;
  for (TDiagramTextRec& t : Texts) {
    if (t.Level == level && t.Selected) {
      Widen(bounds, t.Bounds);
      t.Selected = 0;
      members.Texts.push_back(std::move(t));
    } else {
      keptTexts.push_back(std::move(t));
    }
  }
  ObjectList.Objects = std::move(keptObjects);
  Texts = std::move(keptTexts);
  TDiagramObject group;
  group.Rec.Kind = 3;
  group.Rec.ObjRect = bounds;
  group.Rec.GroupNumber = level;
  group.Rec.Selected = 1;
  group.Rec.Reserved103[0] = 1;
  group.Members.push_back(std::move(members));
  // Must run before the group is appended, or the group would lose its selection. It also drops
  // the first-selected mark, whose index refers to the lists as they were.
  UnselectAll(level);
  ObjectList.Objects.push_back(std::move(group));
  ObjectList.Objects.back().Rec.Selected = 1;
  Workspace.DocumentSaved = false;
  return true;
}

// Undoes one layer only: a group inside a group comes out still grouped. Returns how many groups
// were opened.
int TDiagramModel::UngroupSelection(int16_t level) {
  int undone = 0;
  std::vector<TDiagramObject> kept, released;
  for (TDiagramObject& o : ObjectList.Objects) {
    if (o.Level() == level && o.Rec.Selected && o.IsGroup()) {
      TDiagramObjectList& m = o.Members.front();
      for (TDiagramObject& member : m.Objects) {
        member.SetLevel(level);
        released.push_back(std::move(member));
      }
      for (TDiagramTextRec& t : m.Texts) {
        t.Level = level;
        // Appending here is allowed because the loops walk the object list and the group's own
        // texts, not Texts.
        Texts.push_back(std::move(t));
      }
      ++undone;
    } else {
      kept.push_back(std::move(o));
    }
  }
  // Released objects go after all kept ones: A, a group of B and C, then D becomes A, D, B, C.
  for (TDiagramObject& o : released) kept.push_back(std::move(o));
  ObjectList.Objects = std::move(kept);
  if (undone) Workspace.DocumentSaved = false;
  return undone;
}

}  // namespace kov
