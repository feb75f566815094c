/*
 * Copies, removes and pastes selected diagram items, and converts a copy to and from a block of
 * bytes. A copy goes from CollectSelection to EncodeDiagramClip; a paste goes from
 * DecodeDiagramClip to PasteDiagramClip. Writer and reader share the field and variable lists
 * wherever they can, because the block carries no field tags and both sides must agree on the
 * order byte for byte. Variable indices mean something only within one program, so TNames replaces
 * them with names on the way out and looks them up again on the way in. A read that runs short
 * marks the reader as failed, and the whole clip is then discarded.
 */
#include "diagram/DiagramClip.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/BinaryIO.h"
#include "core/Records.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "diagram/DiagramDocument.h"

namespace kov {

namespace {

constexpr char Magic[] = "KOVDIAG1";
// Leaves out the zero that ends the string literal, so only the eight letters are written and
// compared.
constexpr size_t MagicSize = 8;
// Entries of a list that no paste could need; a count above it is a damaged block.
constexpr int32_t MaxEntries = 100000;

// ---- Strings and counts, for the writer and the reader alike

void Str(TByteWriter& w, const std::string& s) {
  w.I32(static_cast<int32_t>(s.size()));
  w.Bytes(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}
void Str(TByteReader& r, std::string& s) {
  // The length is checked against the bytes left before the string is resized, so a damaged length
  // cannot cause a huge allocation. The failure stays in the reader, which lets callers test
  // Failed once after several fields.
  const int32_t n = r.I32();
  if (n < 0 || !r.Has(static_cast<size_t>(n))) {
    r.Skip(r.Remaining() + 1);  // marks the block as cut short
    s.clear();
    return;
  }
  s.resize(static_cast<size_t>(n));
  r.Bytes(reinterpret_cast<uint8_t*>(s.data()), s.size());
}
void Bytes(TByteWriter& w, const std::vector<uint8_t>& b) {
  w.I32(static_cast<int32_t>(b.size()));
  w.Bytes(b.data(), b.size());
}
void Bytes(TByteReader& r, std::vector<uint8_t>& b) {
  const int32_t n = r.I32();
  if (n < 0 || !r.Has(static_cast<size_t>(n))) {
    r.Skip(r.Remaining() + 1);
    b.clear();
    return;
  }
  b.resize(static_cast<size_t>(n));
  r.Bytes(b.data(), b.size());
}
// Reads the count of a list and refuses it before the caller sizes a vector by it. A refused count
// also fails the reader, so callers that look only at Failed notice it too.
bool Count(TByteReader& r, int32_t& n) {
  n = r.I32();
  if (r.Failed() || n < 0 || n > MaxEntries) {
    r.Skip(r.Remaining() + 1);
    return false;
  }
  return true;
}
void Colour(TByteWriter& w, uint32_t c) { w.I32(static_cast<int32_t>(c)); }
void Colour(TByteReader& r, uint32_t& c) { c = static_cast<uint32_t>(r.I32()); }

// ---- The variables of each kind of item, in one order for writer and reader

template <class F> void TextVariables(TDiagramTextRec& t, F f) {
  // The order of the pointers is part of the block's layout: the names are written and read back
  // in exactly this order.
  for (int16_t* v : {&t.VarIndex, &t.LeftVar, &t.TopVar, &t.ColorVar, &t.HideVar}) f(*v);
}
template <class F> void ObjectVariables(TDrawObjectRec& o, F f) {
  for (int16_t* v : {&o.LineColorVariable, &o.FillColorVariable, &o.AngleVariable, &o.HideVariable}) f(*v);
  // Slot 0 is passed over when writing and when reading, so it gets no name in the block and no
  // new binding here.
  for (size_t k = 1; k < o.PosVariables.size(); ++k) f(o.PosVariables[k]);
}
template <class F> void ButtonVariables(TDiagramButton& b, F f) {
  for (int16_t* v : {&b.XVar, &b.YVar, &b.NameVar}) f(*v);
}
template <class F> void CheckBoxVariables(TDiagramCheckBox& c, F f) {
  f(c.HideVar);
  for (int16_t& v : c.PosVars) f(v);
}
template <class F> void RadioGroupVariables(TDiagramRadioGroup& g, F f) {
  f(g.HideVar);
  f(g.ColorVar);
  for (int16_t& v : g.PosVars) f(v);
}

// Writes the names of an item's variables; reads them back into indices.
struct TNames {
  // W or R decides the direction. A writer needs NameOf and W set; a reader needs IndexOf, Unknown
  // and R. The pointers refer to locals and arguments of the encode or decode call and must not
  // outlive it.
  const TVariableNameOf* NameOf = nullptr;
  const TVariableIndexOf* IndexOf = nullptr;
  std::vector<std::string>* Unknown = nullptr;
  TByteWriter* W = nullptr;
  TByteReader* R = nullptr;
  void operator()(int16_t& index) const {
    if (W) {
      // An index of 0 or below means no variable and is written as an empty string, so each slot
      // takes up its place in the block whether it is bound or not.
      Str(*W, index > 0 ? UpperCase1252((*NameOf)(index)) : std::string());
      return;
    }
    std::string name;
    Str(*R, name);
    // The index that came with the record belongs to the program copied from, so it is cleared
    // before the name is looked up. An empty name then leaves the slot unbound and is not
    // reported.
    index = 0;
    if (name.empty()) return;
    // The lookup gives an int but the slot holds 16 bits; without the clamp an index above 32767
    // could wrap to a negative one.
    index = static_cast<int16_t>(std::clamp((*IndexOf)(name), 0, 32767));
    // A name used by several items is reported once.
    if (index == 0 && std::find(Unknown->begin(), Unknown->end(), name) == Unknown->end())
      Unknown->push_back(name);
  }
};

// ---- Field lists of the records that have no stored head of their own

template <class IO, class B> void ButtonFields(IO& io, B& b) {
  // One list serves both directions: a TByteWriter with a const item writes, a TByteReader with a
  // mutable item reads. Adding, removing or moving a field here changes the block for both sides
  // at once, and blocks copied by a program with the former order no longer fit.
  io.Byte(b.Kind);
  io.Int16(b.Level);
  io.Int16(b.Bounds.Left);
  io.Int16(b.Bounds.Top);
  io.Int16(b.Bounds.Right);
  io.Int16(b.Bounds.Bottom);
  Str(io, b.Caption);
  Str(io, b.Target);
  Str(io, b.PictureFile);
  Str(io, b.FileName);
  io.Int16(b.Setting);
  io.Int16(b.TableChoice);
  io.Int16(b.Icon);
  io.Byte(b.SkipConfirmations);
  io.Byte(b.NoIcon);
  io.Byte(b.Shown);
  io.Byte(b.Hidden);
  for (auto& v : b.MovieValues) io.Int16(v);
  for (auto& v : b.MovieFlags) io.Byte(v);
  io.Byte(b.MovieFlag49);
  io.Int16(b.MovieValue55);
  io.Int16(b.MovieValue57);
  io.Raw(b.Raw);
}

template <class IO, class C> void ControlFields(IO& io, C& c) {
  Str(io, c.Caption);
  io.Int16(c.Left);
  io.Int16(c.Top);
  io.Int16(c.Width);
  io.Int16(c.Height);
  io.Int16(c.FontSize);
  Colour(io, c.FontColor);
  Colour(io, c.Color);
  io.Byte(c.Style);
  io.Byte(c.Hide);
  io.Byte(c.ExecuteOnChange);
  io.Int16(c.Level);
  io.Raw(c.Raw);
}

template <class IO, class C> void CheckBoxFields(IO& io, C& c) {
  ControlFields(io, c);
  Str(io, c.UncheckedText);
  Str(io, c.CheckedText);
  io.Byte(c.Checked);
}

template <class IO, class G> void RadioGroupFields(IO& io, G& g) {
  ControlFields(io, g);
  io.Int16(g.Chosen);
  io.Int16(g.Columns);
}
void StringList(TByteWriter& w, const std::vector<std::string>& list) {
  w.I32(static_cast<int32_t>(list.size()));
  for (const std::string& s : list) Str(w, s);
}
bool StringList(TByteReader& r, std::vector<std::string>& list) {
  int32_t n = 0;
  if (!Count(r, n)) return false;
  // The count has passed the limit in Count by now, so the list can be sized before its strings
  // are read.
  list.assign(static_cast<size_t>(n), std::string());
  for (std::string& s : list) Str(r, s);
  return !r.Failed();
}

// ---- Text items and objects

void WriteText(TByteWriter& w, TDiagramTextRec t, const TNames& names) {
  // The item is taken by value because TextVariables hands out mutable references, even for
  // writing. The head still holds the source program's indices; the names written last replace
  // them on reading.
  w.Bytes(EncodeTextHead(t).data(), sizeof(TRunHead));
  Str(w, t.Text);
  Colour(w, t.TextColor);
  Colour(w, t.FillColor);
  w.U8(t.HasDropDown ? 1 : 0);
  StringList(w, t.DropDownStrings);
  TextVariables(t, names);
}

bool ReadText(TByteReader& r, TDiagramTextRec& t, const TNames& names) {
  TRunHead head{};
  r.Bytes(head.data(), head.size());
  DecodeTextHead(head, t);
  Str(r, t.Text);
  Colour(r, t.TextColor);
  Colour(r, t.FillColor);
  t.HasDropDown = r.U8() != 0;
  if (!StringList(r, t.DropDownStrings)) return false;
  TextVariables(t, names);
  if (r.Failed()) return false;
  // An input or output whose variable the problem does not have shows its
  // last value as plain text.
  if ((t.Kind == dkInput || t.Kind == dkOutput) && t.VarIndex < 1) {
    t.Kind = dkText;
    t.HasDropDown = false;
    t.DropDownStrings.clear();
  }
  // An index past the end falls back to the first line: index 3 with three strings becomes 0. With
  // an empty list, 0 is also the result.
  if (t.DropDownIndex >= static_cast<int>(t.DropDownStrings.size())) t.DropDownIndex = 0;
  return true;
}

void WriteObjectList(TByteWriter& w, TDiagramObjectList list, const TNames& names);
bool ReadObjectList(TByteReader& r, TDiagramObjectList& list, const TNames& names, int depth);

// Works on a copy for the same reason as WriteText. The members follow a flag byte and are written
// by WriteObjectList, which calls back here for each object, so nested groups are written depth
// first.
void WriteObject(TByteWriter& w, TDiagramObject o, const TNames& names) {
  WriteDrawObject(w, o.Rec);
  Bytes(w, o.Rec.Picture);
  Str(w, o.RichText);
  ObjectVariables(o.Rec, names);
  w.U8(o.Members.empty() ? 0 : 1);
  if (!o.Members.empty()) WriteObjectList(w, o.Members.front(), names);
}

bool ReadObject(TByteReader& r, TDiagramObject& o, const TNames& names, int depth) {
  ReadDrawObject(r, o.Rec);
  Bytes(r, o.Rec.Picture);
  Str(r, o.RichText);
  ObjectVariables(o.Rec, names);
  const uint8_t hasMembers = r.U8();
  // Tested before the flag is used, so that a block that has run out does not lead into another
  // level of members.
  if (r.Failed()) return false;
  if (hasMembers) {
    // Groups nest a few levels at most; a deeper block is damaged.
    if (depth > 32) return false;
    o.Members.emplace_back();
    if (!ReadObjectList(r, o.Members.front(), names, depth + 1)) return false;
  }
  return true;
}

void WriteObjectList(TByteWriter& w, TDiagramObjectList list, const TNames& names) {
  w.I32(static_cast<int32_t>(list.Objects.size()));
  for (const TDiagramObject& o : list.Objects) WriteObject(w, o, names);
  w.U8(list.HasTextMarker ? 1 : 0);
  if (list.HasTextMarker) WriteDrawObject(w, list.TextMarker);
  w.I32(static_cast<int32_t>(list.Texts.size()));
  for (const TDiagramTextRec& t : list.Texts) WriteText(w, t, names);
}

// Depth is that of the object that owns the list and is passed on unchanged; ReadObject adds one
// when it goes down into a group.
bool ReadObjectList(TByteReader& r, TDiagramObjectList& list, const TNames& names, int depth) {
  int32_t n = 0;
  if (!Count(r, n)) return false;
  list.Objects.resize(static_cast<size_t>(n));
  for (TDiagramObject& o : list.Objects)
    if (!ReadObject(r, o, names, depth)) return false;
  list.HasTextMarker = r.U8() != 0;
  if (list.HasTextMarker) ReadDrawObject(r, list.TextMarker);
  if (!Count(r, n)) return false;
  list.Texts.resize(static_cast<size_t>(n));
  for (TDiagramTextRec& t : list.Texts)
    if (!ReadText(r, t, names)) return false;
  return !r.Failed();
}

// ---- Moving pasted items

void Shift(TSmallRect& r, int d) {
  r.Left = static_cast<int16_t>(r.Left + d);
  r.Top = static_cast<int16_t>(r.Top + d);
  // A right or bottom of 9999 is the fixed value that text items get when a document is read, not
  // a coordinate. Moving {20, 30, 9999, 9999} by 10 gives {30, 40, 9999, 9999}.
  if (r.Right != 9999) r.Right = static_cast<int16_t>(r.Right + d);
  if (r.Bottom != 9999) r.Bottom = static_cast<int16_t>(r.Bottom + d);
}

// Group members have their own coordinates, so they are moved along with the group. The lock is
// cleared at each level of nesting.
void ShiftList(TDiagramObjectList& list, int d) {
  for (TDiagramObject& o : list.Objects) {
    Shift(o.Rec.ObjRect, d);
    o.Rec.Locked = 0;
    for (TDiagramObjectList& m : o.Members) ShiftList(m, d);
  }
  if (list.HasTextMarker) Shift(list.TextMarker.ObjRect, d);
  for (TDiagramTextRec& t : list.Texts) Shift(t.Bounds, d);
}

}  // namespace

std::string MainVariableNameOf(int index) {
  const TProblemRec* m = Workspace.MainProblem;
  const TVariableRec* v = m ? m->Var(index) : nullptr;
  return v ? v->Name : std::string();
}

// Compares both names in upper case and returns the first match, counting from 1. That leaves 0
// free to mean no such variable, as TNames expects.
int MainVariableByName(const std::string& name) {
  const TProblemRec* m = Workspace.MainProblem;
  if (!m || name.empty()) return 0;
  const std::string wanted = UpperCase1252(name);
  for (int i = 1; i <= m->Model.VariableCount; ++i)
    if (const TVariableRec* v = m->Var(i); v && UpperCase1252(v->Name) == wanted) return i;
  return 0;
}

TDiagramClip CollectSelection(const TDiagramModel& M, int16_t level, const std::vector<int>& buttons) {
  TDiagramClip c;
  for (const TDiagramTextRec& t : M.Texts)
    if (t.Level == level && t.Selected) c.Texts.push_back(t);
  for (const TDiagramObject& o : M.Objects())
    if (o.Level() == level && o.Rec.Selected) c.Objects.push_back(o);
  for (size_t i = 0; i < M.Buttons.size(); ++i) {
    const TDiagramButton& b = M.Buttons[i];
    const bool listed = std::find(buttons.begin(), buttons.end(), static_cast<int>(i)) != buttons.end();
    // One test covers both ways of choosing a button, so one that is selected and also listed is
    // copied once.
    if (b.Level == level && (b.Selected || listed)) c.Buttons.push_back(b);
  }
  for (const TDiagramCheckBox& b : M.CheckBoxes)
    if (b.Level == level && b.Selected) c.CheckBoxes.push_back(b);
  for (const TDiagramRadioGroup& g : M.RadioGroups)
    if (g.Level == level && g.Selected) c.RadioGroups.push_back(g);
  return c;
}

int RemoveSelection(TDiagramModel& M, int16_t level, std::vector<int> buttons) {
  int removed = 0;
  // Selected buttons join the listed ones, and duplicates are then removed; a repeated index would
  // otherwise erase the button that moved into the gap.
  for (size_t i = 0; i < M.Buttons.size(); ++i)
    if (M.Buttons[i].Level == level && M.Buttons[i].Selected) buttons.push_back(static_cast<int>(i));
  std::sort(buttons.begin(), buttons.end());
  buttons.erase(std::unique(buttons.begin(), buttons.end()), buttons.end());
  // Erased from the highest index down, so the indices still to come stay valid: with 1 and 3,
  // button 3 goes first and 1 still means the same button.
  for (auto i = buttons.rbegin(); i != buttons.rend(); ++i)
    if (*i >= 0 && *i < static_cast<int>(M.Buttons.size()) && M.Buttons[static_cast<size_t>(*i)].Level == level) {
      M.Buttons.erase(M.Buttons.begin() + *i);
      ++removed;
    }
  // Closes the gaps with the remaining items in their old order and adds the number dropped to the
  // total.
  auto drop = [&](auto& list, auto selected) {
    const auto end = std::remove_if(list.begin(), list.end(), selected);
    removed += static_cast<int>(list.end() - end);
    list.erase(end, list.end());
  };
  drop(M.Texts, [level](const TDiagramTextRec& t) { return t.Level == level && t.Selected; });
  drop(M.Objects(), [level](const TDiagramObject& o) { return o.Level() == level && o.Rec.Selected; });
  drop(M.CheckBoxes, [level](const TDiagramCheckBox& c) { return c.Level == level && c.Selected; });
  drop(M.RadioGroups, [level](const TDiagramRadioGroup& g) { return g.Level == level && g.Selected; });
  if (removed) Workspace.DocumentSaved = false;
  return removed;
}

std::vector<uint8_t> EncodeDiagramClip(const TDiagramClip& clip, const TVariableNameOf& nameOf) {
  TByteWriter w;
  TNames names;
  names.NameOf = &nameOf;
  names.W = &w;
  w.Bytes(reinterpret_cast<const uint8_t*>(Magic), MagicSize);
  w.I32(static_cast<int32_t>(clip.Texts.size()));
  for (const TDiagramTextRec& t : clip.Texts) WriteText(w, t, names);
  w.I32(static_cast<int32_t>(clip.Objects.size()));
  for (const TDiagramObject& o : clip.Objects) WriteObject(w, o, names);
  w.I32(static_cast<int32_t>(clip.Buttons.size()));
  // The loop variable is a copy because ButtonVariables needs a mutable item, while std::as_const
  // lets the shared field list only read it.
  for (TDiagramButton b : clip.Buttons) {
    ButtonFields(w, std::as_const(b));
    ButtonVariables(b, names);
  }
  w.I32(static_cast<int32_t>(clip.CheckBoxes.size()));
  for (TDiagramCheckBox c : clip.CheckBoxes) {
    CheckBoxFields(w, std::as_const(c));
    CheckBoxVariables(c, names);
  }
  w.I32(static_cast<int32_t>(clip.RadioGroups.size()));
  for (TDiagramRadioGroup g : clip.RadioGroups) {
    RadioGroupFields(w, std::as_const(g));
    StringList(w, g.Buttons);
    StringList(w, g.ButtonTexts);
    RadioGroupVariables(g, names);
  }
  // A member of a local object is not moved by a plain return, so the explicit move avoids copying
  // the whole block.
  return std::move(w.Data);
}

bool DecodeDiagramClip(const std::vector<uint8_t>& bytes, TDiagramClip& clip, std::vector<std::string>& unknown,
                       const TVariableIndexOf& indexOf) {
  clip = TDiagramClip();
  unknown.clear();
  if (bytes.size() < MagicSize || std::memcmp(bytes.data(), Magic, MagicSize) != 0) return false;
  TByteReader r(bytes);
  r.Skip(MagicSize);
  TNames names;
  names.IndexOf = &indexOf;
  names.Unknown = &unknown;
  names.R = &r;
  // Items read before the failure are thrown away, so the caller gets a complete clip or an empty
  // one.
  auto fail = [&clip] {
    clip = TDiagramClip();
    return false;
  };
  int32_t n = 0;
  if (!Count(r, n)) return fail();
  clip.Texts.resize(static_cast<size_t>(n));
  for (TDiagramTextRec& t : clip.Texts)
    if (!ReadText(r, t, names)) return fail();
  if (!Count(r, n)) return fail();
  clip.Objects.resize(static_cast<size_t>(n));
  for (TDiagramObject& o : clip.Objects)
    if (!ReadObject(r, o, names, 0)) return fail();
  if (!Count(r, n)) return fail();
  clip.Buttons.resize(static_cast<size_t>(n));
  // The fields are not tested button by button: a failure stays in the reader and is caught by the
  // next Count, or by the test at the end for the last section.
  for (TDiagramButton& b : clip.Buttons) {
    ButtonFields(r, b);
    ButtonVariables(b, names);
  }
  if (!Count(r, n)) return fail();
  clip.CheckBoxes.resize(static_cast<size_t>(n));
  for (TDiagramCheckBox& c : clip.CheckBoxes) {
    CheckBoxFields(r, c);
    CheckBoxVariables(c, names);
  }
  if (!Count(r, n)) return fail();
  clip.RadioGroups.resize(static_cast<size_t>(n));
  for (TDiagramRadioGroup& g : clip.RadioGroups) {
    RadioGroupFields(r, g);
    if (!StringList(r, g.Buttons) || !StringList(r, g.ButtonTexts)) return fail();
    RadioGroupVariables(g, names);
  }
  if (r.Failed()) return fail();
  return true;
}

// The clip is the function's own copy, so its items can be shifted and moved out freely. An empty
// clip returns before the present selection is touched.
void PasteDiagramClip(TDiagramModel& M, TDiagramClip clip, int16_t level) {
  if (clip.Empty()) return;
  M.UnselectAll(level);
  for (TDiagramButton& b : M.Buttons)
    if (b.Level == level) b.Selected = 0;
  constexpr int d = 10;
  for (TDiagramTextRec& t : clip.Texts) {
    Shift(t.Bounds, d);
    t.Level = level;
    t.Selected = 1;
    M.Texts.push_back(std::move(t));
  }
  for (TDiagramObject& o : clip.Objects) {
    // Wrapped in a list of one so that ShiftList handles the object, its lock and its members
    // together.
    TDiagramObjectList one;
    one.Objects.push_back(std::move(o));
    ShiftList(one, d);
    TDiagramObject& pasted = one.Objects.front();
    pasted.SetLevel(level);
    pasted.Rec.Selected = 1;
    M.Objects().push_back(std::move(pasted));
  }
  for (TDiagramButton& b : clip.Buttons) {
    Shift(b.Bounds, d);
    b.Level = level;
    b.Selected = 1;
    M.Buttons.push_back(std::move(b));
  }
  // Check boxes and radio groups are placed by their left and top.
  auto pasteControls = [&](auto& pasted, auto& into) {
    for (auto& c : pasted) {
      c.Left = static_cast<int16_t>(c.Left + d);
      c.Top = static_cast<int16_t>(c.Top + d);
      c.Level = level;
      c.Selected = 1;
      into.push_back(std::move(c));
    }
  };
  pasteControls(clip.CheckBoxes, M.CheckBoxes);
  pasteControls(clip.RadioGroups, M.RadioGroups);
  M.Empty = false;
  Workspace.DocumentSaved = false;
}

}  // namespace kov
