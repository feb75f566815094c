/*
 * Carries the properties of a diagram text item between its record and a set of editable fields,
 * and checks them on the way back. Loading fills the fields from the record; applying writes them
 * back step by step and stops with a refusal code at the first value it cannot accept. Variables
 * that an item needs are found or made in the main problem, with the shared Run.ErrorCode as the
 * sign of failure. A Right or Bottom of 9999 asks for the item to be measured again. Tab order is
 * the order of the inputs in model.Texts, so changing it moves records and makes pointers to them
 * stale.
 */
#include "diagram/DiagramTextItem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "compiler/VarTable.h"
#include "core/DrawingCodes.h"
#include "core/Numbers.h"
#include "core/Records.h"
#include "core/RunState.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "core/Rounding.h"

namespace kov {

namespace {

TVariableRec* VarOf(const TProblemRec* main, int index) { return main ? main->Var(index) : nullptr; }

int VariableCount(const TProblemRec* main) { return main ? main->Model.VariableCount : 0; }

// Runs F with Main as the current problem (variables are made and found there).
template <class F>
auto InMainProblem(TProblemRec* main, F f) {
  // The scope object lives until F has returned, so the whole of F runs with the main problem
  // current.
  const TCurrentProblemScope inMain(main);
  return f();
}

bool ReadWhole(const std::string& text, int lo, int hi, int& value) {
  const std::string t = TrimText(text);
  if (t.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(t.c_str(), &end, 10);
  // The whole text has to be a number: "12a" is refused. A number too large for strtol comes back
  // as the limit of long, which lies outside the ranges used here. Value is left alone on failure.
  if (*end != '\0' || v < lo || v > hi) return false;
  value = static_cast<int>(v);
  return true;
}

// The variable Name of the current problem, made when there is none. An
// existing name is only looked up (no letter-case rewrite of the equations).
int FindOrMakeVariable(const std::string& name) {
  // An error left from earlier would stop the variable from being made, so the code is cleared
  // first. It is cleared again at the end, and failure is reported as index 0.
  Run.ErrorCode = 0;
  int n = FindVarIndex(name);
  if (n <= 0 && Run.ErrorCode == 0) n = FindOrAddVariable(name, 0, 0);
  const bool failed = Run.ErrorCode > 0;
  Run.ErrorCode = 0;
  return failed ? 0 : std::max(n, 0);
}

bool IsInputOfLevel(const TDiagramTextRec& t, int level) { return t.Kind == dkInput && t.Level == level; }

}  // namespace

TTextItemFields LoadTextItemFields(TDiagramTextRec& item, bool isNew, const TProblemRec* main) {
  TTextItemFields f;
  f.LeftText = std::to_string(item.Bounds.Left);
  f.TopText = std::to_string(item.Bounds.Top);
  const int count = VariableCount(main);
  // The item itself is corrected, before ObjectNameOfItem uses the index. Without a main problem
  // the count is 0, so both bindings are dropped.
  if (item.LeftVar < 0 || item.LeftVar > count) item.LeftVar = 0;
  if (item.TopVar < 0 || item.TopVar > count) item.TopVar = 0;
  if (!isNew) f.ObjectName = ObjectNameOfItem(item, main);
  f.TextColor = item.TextColor;
  f.FillColor = item.FillColor;
  f.SizeText = std::to_string(item.FontSize);
  f.FontCode = item.FontCode;
  UnpackStyleBits(item.StyleBits, f.Bold, f.Italic, f.Underline);
  f.Background = item.Opaque != 0;
  f.Framed = item.Framed != 0;
  f.Hidden = isNew ? false : item.Hidden != 0;
  f.Movable = item.Movable != 0;
  f.Kind = item.Kind;
  f.FormatDisplay = item.OwnerDraw > 0;
  if (item.Kind == dkText) {
    f.Text = item.Text;
    f.Vertical = item.Vertical != 0;
    // A text item has no variable to take these two from, so they start switched on.
    f.ShowUnits = f.ShowName = true;
  } else {
    f.VarIndex = item.VarIndex;
    f.ShowUnits = item.ShowUnits != 0;
    f.ShowName = item.ShowName != 0;
  }
  return f;
}

bool ReadFontSize(const std::string& text, int& size) { return ReadWhole(text, 6, 99, size); }

// The range is that of the 16-bit bounds, so the narrowing in ApplyTextItemFields loses nothing.
bool ReadLocation(const std::string& text, int& value) { return ReadWhole(text, -32768, 32767, value); }

std::string ReplaceCodeWords(const std::string& text, bool* remeasure) {
  static constexpr std::pair<const char*, std::string_view> words[] = {
      {"_DOT", "\\."}, {"|STAR", "*"}, {"_DDOT", "\\:"}, {"|PLUS", "+"},
      {"|MINUS", "\x96"}, {"_BAR", "\\_"}, {"_HAT", "\\^"}};
  std::string t = text;
  if (remeasure) *remeasure = false;
  for (const auto& [word, markup] : words) {
    // The search is made in an upper-case copy, taken anew after each replacement so that its
    // positions fit T. Each word is replaced once per call, at its first place: "x_dot" becomes
    // "x\.".
    const size_t k = UpperAscii(t).find(word);
    if (k == std::string::npos) continue;
    t.replace(k, std::char_traits<char>::length(word), markup);
    if (remeasure && (markup == "\\_" || markup == "\\^")) *remeasure = true;
  }
  return t;
}

// Index is a reference because a change of the tab position can move the item; on return it points
// to the item's new place.
TTextItemRefusal ApplyTextItemFields(TDiagramModel& model, int& index, const TTextItemFields& f, TProblemRec* main,
                                     int savedTabPosition, const TEditStrings& editStrings) {
  if (index < 0 || index >= static_cast<int>(model.Texts.size())) return TTextItemRefusal::None;
  const bool valued = f.Kind == dkInput || f.Kind == dkOutput;
  // These two refusals come before anything is written. Later ones leave in the item whatever was
  // set up to that point.
  if (f.Kind == dkInput && f.VarIndex == 0) return TTextItemRefusal::NoVariable;
  if (f.Kind == dkInput && f.VarIndex == NewStringVariableEntry) return TTextItemRefusal::NewStringEntry;
  TDiagramTextRec* item = &model.Texts[static_cast<size_t>(index)];
  Workspace.DocumentSaved = false;
  item->Hidden = f.Hidden ? 1 : 0;
  item->TextColor = f.TextColor;
  item->FillColor = f.Background ? f.FillColor : 0xFFFFFF;
  item->Opaque = f.Background ? 1 : 0;
  item->Framed = f.Framed ? 1 : 0;
  item->Movable = f.Movable ? 1 : 0;
  item->Vertical = f.Kind == dkText && f.Vertical ? 1 : 0;
  item->FontCode = static_cast<int16_t>(f.FontCode);
  PackStyleBits(item->StyleBits, f.Bold, f.Italic, f.Underline);
  int size = 0;
  if (!ReadFontSize(f.SizeText, size)) return TTextItemRefusal::Size;
  // The old extent belongs to the old font size, so it is given up; the same happens below when
  // the item moves.
  if (size != item->FontSize) item->Bounds.Right = item->Bounds.Bottom = 9999;
  item->FontSize = static_cast<int16_t>(size);
  int left = 0, top = 0;
  if (!ReadLocation(f.LeftText, left)) return TTextItemRefusal::Left;
  if (!ReadLocation(f.TopText, top)) return TTextItemRefusal::Top;
  if (left != item->Bounds.Left || top != item->Bounds.Top) {
    item->Bounds.Left = static_cast<int16_t>(left);
    item->Bounds.Top = static_cast<int16_t>(top);
    item->Bounds.Right = item->Bounds.Bottom = 9999;
  }
  // BindObjectName leaves HideVar alone when the name is empty, so the old binding has to be
  // cleared here.
  item->HideVar = 0;
  const std::string name = TrimText(f.ObjectName);
  if (!name.empty() && !ValidObjectName(name)) return TTextItemRefusal::ObjectName;
  BindObjectName(*item, name, main);
  // The kind has to be set before SetTabPosition is called at the end, which counts items by it.
  item->Kind = static_cast<uint8_t>(valued ? f.Kind : dkText);
  if (!valued) {
    bool remeasure = false;
    // The text is cut to 255 characters first. The limit still holds afterwards, as no replacement
    // is longer than its word.
    item->Text = ReplaceCodeWords(f.Text.substr(0, 255), &remeasure);
    if (remeasure) item->Bounds.Bottom = 9999;
    item->VarIndex = 0;
    item->HasDropDown = false;
    item->DropDownStrings.clear();
    return TTextItemRefusal::None;
  }
  if (f.VarIndex == 0) return TTextItemRefusal::SelectVariable;
  TVariableRec* v = VarOf(main, f.VarIndex);
  if (!v) return TTextItemRefusal::VariableIndex;
  item->VarIndex = static_cast<int16_t>(f.VarIndex);
  item->ShowUnits = f.ShowUnits ? 1 : 0;
  item->ShowName = f.ShowName ? 1 : 0;
  const bool isString = v->IsString != 0;
  // A number past the end of the string table has no string, so variable and item both fall back
  // to the first one.
  if (isString && v->Value > Workspace.StringConstants.Count()) {
    v->Value = 1;
    item->Value = 1;
  }
  // For a string input ShowUnits does not concern units: it chooses the drop-down list.
  if (isString && f.ShowUnits && f.Kind == dkInput) {
    item->OwnerDraw = f.FormatDisplay ? 1 : 0;
    // An item that already has its list keeps its strings and its choice; this part runs when the
    // list is switched on.
    if (!item->HasDropDown) {
      item->HasDropDown = true;
      if (item->DropDownStrings.empty() && editStrings) {
        editStrings(*item);
        // The callback may change model.Texts and so move its records; the pointer is taken again
        // from the index.
        item = &model.Texts[static_cast<size_t>(index)];
      }
      if (!item->DropDownStrings.empty()) {
        if (item->DropDownIndex < 0 || item->DropDownIndex >= static_cast<int>(item->DropDownStrings.size()))
          item->DropDownIndex = 0;
        // The chosen string gets a constant, and its number becomes the value of both variable and
        // item. An empty list leaves the value as it was.
        const int c = AddStringConstant(item->DropDownStrings[static_cast<size_t>(item->DropDownIndex)]);
        v->Value = c;
        item->Value = c;
      }
    }
  }
  if (f.Kind != dkInput || (isString && !f.ShowUnits)) {
    item->HasDropDown = false;
    item->DropDownStrings.clear();
  }
  if (!item->HasDropDown) item->OwnerDraw = 0;
  // A variable that has no value yet shows its guess.
  const Extended shown = v->Value == BlankValue ? v->Guess : v->Value;
  if (isString) {
    item->Text = GetStringConstant(RoundHalfAwayToInt(static_cast<double>(shown)));
  } else {
    item->Text = FormatNumber(shown, v->Format);
    item->Value = shown;
  }
  // This stays last because moving the record makes the item pointer stale. An unchanged position
  // moves nothing.
  if (f.Kind == dkInput && f.TabPosition != savedTabPosition)
    SetTabPosition(model, index, item->Level, f.TabPosition);
  return TTextItemRefusal::None;
}

// The result holds names with their variable numbers, in display order, then variables found
// through drop-down items.
std::vector<TVariableEntry> TextItemVariableList(const TDiagramModel& model, const TProblemRec* main, bool hideArrays,
                                                 bool input, bool* hideArraysCleared) {
  std::vector<TVariableEntry> out;
  if (hideArraysCleared) *hideArraysCleared = false;
  auto listed = [&](int i) {
    return std::any_of(out.begin(), out.end(), [i](const TVariableEntry& e) { return e.Index == i; });
  };
  if (main) {
    // The display list is used from entry 1, so its size must exceed the last index as well as the
    // count.
    for (int k = 1; k <= main->Model.DisplayCount && k < static_cast<int>(main->Model.DisplayList.size()); ++k) {
      const int i = main->Model.DisplayList[static_cast<size_t>(k)];
      const TVariableRec* v = main->Var(i);
      if (!v || v->Name.empty() || v->Name[0] == '@' || v->FirstUse == -9) continue;
      // An array element is known by its closing bracket, as in "X[1]". Empty names have been
      // skipped above, so back() is valid.
      if (hideArrays && v->Name.back() == ']') continue;
      if (!listed(i)) out.push_back({v->Name, i});
    }
    // If hiding arrays leaves nothing, the list is made again with them and the caller is told.
    // The inner call has hiding off, so it cannot repeat, and it adds the new-string entry itself.
    if (out.empty() && hideArrays) {
      std::vector<TVariableEntry> all = TextItemVariableList(model, main, false, input, nullptr);
      if (hideArraysCleared) *hideArraysCleared = true;
      return all;
    }
    for (const TDiagramTextRec& t : model.Texts)
      if (t.HasDropDown && t.VarIndex >= 1 && !listed(t.VarIndex))
        if (const TVariableRec* v = main->Var(t.VarIndex)) out.push_back({v->Name, t.VarIndex});
  }
  if (input) out.push_back({NewStringVariableText, NewStringVariableEntry});
  return out;
}

std::string NewStringVariableName(const std::string& answer) {
  // The length is cut before the leading blanks go, so those blanks count towards it. " name"
  // gives "name$", and an answer of blanks gives an empty name.
  std::string name = TrimLeftText(answer.substr(0, MaxNameLength));
  if (name.empty()) return name;
  if (name.back() != '$') name = (name + "$").substr(0, MaxNameLength);
  return name;
}

int MakeStringVariable(TProblemRec* main, const std::string& name, bool& existed) {
  existed = false;
  if (!main || name.empty()) return 0;
  return InMainProblem(main, [&] {
    // New variables are numbered after the existing ones, so an index up to the old count means
    // the name was taken. That returns 0 with Existed set; any other failure returns 0 with it
    // false.
    const int before = main->Model.VariableCount;
    const int n = FindOrMakeVariable(name);
    if (n <= 0) return 0;
    if (n <= before) {
      existed = true;
      return 0;
    }
    if (TVariableRec* v = main->Var(n)) {
      v->IsString = 1;
      v->Value = 1;  // "??" until the drop-down chooses a string
    }
    return n;
  });
}

// The reverse of BindObjectName: an item whose left edge is bound to "Box.left" has the object
// name "Box". Letter case does not matter.
std::string ObjectNameOfItem(const TDiagramTextRec& item, const TProblemRec* main) {
  const TVariableRec* v = item.LeftVar > 0 ? VarOf(main, item.LeftVar) : nullptr;
  if (!v) return std::string();
  const size_t k = UpperAscii(v->Name).find(".LEFT");
  return k == std::string::npos ? std::string() : v->Name.substr(0, k);
}

bool ValidObjectName(const std::string& name) {
  // A dot is refused because BindObjectName adds its own suffixes, beginning with one.
  if (name.empty() || name.find('.') != std::string::npos) return false;
  // The check reports through the shared error code, so the caller's code is put back afterwards.
  const int saved = Run.ErrorCode;
  Run.ErrorCode = 0;
  CheckVariableName(name);
  const bool ok = Run.ErrorCode == 0;
  Run.ErrorCode = saved;
  return ok;
}

void BindObjectName(TDiagramTextRec& item, const std::string& name, TProblemRec* main) {
  if (name.empty() || !main) {
    item.LeftVar = item.TopVar = item.ColorVar = 0;
    return;
  }
  InMainProblem(main, [&] {
    auto make = [&](const char* suffix) { return static_cast<int16_t>(FindOrMakeVariable(name + suffix)); };
    // The count is taken before the four variables are made; a ".hide" index above it is therefore
    // new, while an existing one keeps its guess.
    const int before = main->Model.VariableCount;
    item.LeftVar = make(".left");
    item.TopVar = make(".top");
    item.ColorVar = make(".color");
    item.HideVar = make(".hide");
    // A new ".hide" variable starts at 0: the item shown.
    if (item.HideVar > before)
      if (TVariableRec* v = main->Var(item.HideVar)) v->Guess = 0;
    return 0;
  });
}

int TabPosition(const TDiagramModel& model, int index, int level, int* count) {
  int n = 0, place = 0;
  for (size_t k = 0; k < model.Texts.size(); ++k)
    if (IsInputOfLevel(model.Texts[k], level)) {
      ++n;
      if (static_cast<int>(k) == index) place = n;
    }
  if (count) *count = n;
  // An item that is not an input of this level gets the last place, or 0 when there are no inputs.
  return place > 0 ? place : n;
}

void SetTabPosition(TDiagramModel& model, int& index, int level, int position) {
  // No place (0, a box left empty) moves nothing.
  if (index < 0 || index >= static_cast<int>(model.Texts.size()) || position < 1) return;
  int n = 0;
  for (size_t k = 0; k < model.Texts.size(); ++k) {
    // N counts inputs of the level until the wanted place is reached. A position past the last one
    // finds no target and moves nothing.
    if (!IsInputOfLevel(model.Texts[k], level) || ++n < position) continue;
    const int to = static_cast<int>(k);
    if (to == index) return;
    TDiagramTextRec moved = std::move(model.Texts[static_cast<size_t>(index)]);
    // The target index is right in both directions: with A, B, C, moving A to place 3 removes it
    // and inserts at 2, giving B, C, A; moving C to place 1 gives C, A, B.
    model.Texts.erase(model.Texts.begin() + index);
    model.Texts.insert(model.Texts.begin() + to, std::move(moved));
    index = to;
    return;
  }
}

// Edited is compared with Loaded field by field, and just the differences go to the selected
// items, which otherwise keep their own settings.
void ApplyToSelectedItems(TDiagramModel& model, int level, const TTextItemFields& edited,
                          const TTextItemFields& loaded) {
  int size = 0;
  const bool sizeValid = ReadFontSize(edited.SizeText, size);
  int16_t style = 0, loadedStyle = 0;
  PackStyleBits(style, edited.Bold, edited.Italic, edited.Underline);
  PackStyleBits(loadedStyle, loaded.Bold, loaded.Italic, loaded.Underline);
  for (TDiagramTextRec& t : model.Texts) {
    if (!t.Selected || t.Level != level) continue;
    bool remeasure = false;
    if (edited.FontCode != loaded.FontCode) {
      t.FontCode = static_cast<int16_t>(edited.FontCode);
      // A changed font also takes the drop-down list from items that are not inputs.
      if (t.Kind != dkInput) {
        t.HasDropDown = false;
        t.DropDownStrings.clear();
      }
      remeasure = true;
    }
    if (sizeValid && edited.SizeText != loaded.SizeText) {
      t.FontSize = static_cast<int16_t>(size);
      remeasure = true;
    }
    if (edited.TextColor != loaded.TextColor) t.TextColor = edited.TextColor;
    if (edited.Background && edited.FillColor != loaded.FillColor) {
      t.FillColor = edited.FillColor;
      t.Opaque = 1;
    }
    // The three styles are compared and written as one: changing bold also gives the selected
    // items the edited italic and underline.
    if (style != loadedStyle) {
      t.StyleBits = style;
      remeasure = true;
    }
    if (edited.Background != loaded.Background) t.Opaque = edited.Background ? 1 : 0;
    if (edited.Framed != loaded.Framed) t.Framed = edited.Framed ? 1 : 0;
    if (remeasure) t.Bounds.Right = t.Bounds.Bottom = 9999;
  }
  Workspace.DocumentSaved = false;
}

void TidyTextItems(TDiagramModel& model, int level) {
  for (TDiagramTextRec& t : model.Texts) {
    if (t.Level != level) continue;
    if (t.Bounds.Left < 0) {
      // The shift is worked out before Left is overwritten and keeps the width: Left -20 and Right
      // 80 become 5 and 105. A 9999 must stay exact to keep its meaning.
      const int shift = 5 - t.Bounds.Left;
      t.Bounds.Left = 5;
      if (t.Bounds.Right != 9999) t.Bounds.Right = static_cast<int16_t>(t.Bounds.Right + shift);
    }
    if (t.Bounds.Top < 0) {
      const int shift = 5 - t.Bounds.Top;
      t.Bounds.Top = 5;
      if (t.Bounds.Bottom != 9999) t.Bounds.Bottom = static_cast<int16_t>(t.Bounds.Bottom + shift);
    }
  }
  model.UnselectAll(static_cast<int16_t>(level));
}

std::string ScriptMarkup(const std::string& selection, bool superscript) {
  if (selection.empty()) return selection;
  return std::string(superscript ? "\\u" : "\\d") + selection + "\\";
}

char SymbolGridCharacter(int page, int cell) {
  static const char letters[] = "abgdezhqiklmnxoprstufcyw";
  static const unsigned char signs[21] = {177, 165, 213, 229, 242, 168, 176, 182, 183, 185, 187,
                                          163, 171, 172, 173, 174, 175, 179, 219, 222, 208};
  // Cells count from 1, and this test guards the table lookups below. The sign table ends at cell
  // 21.
  if (cell < 1 || cell > 24) return 0;
  if (page == 1) return letters[cell - 1];
  if (page == 2) return static_cast<char>(letters[cell - 1] - 'a' + 'A');
  if (page == 3) return cell <= 21 ? static_cast<char>(signs[cell - 1]) : 'C';
  return 0;
}

std::string SymbolGridText(int page, int cell) {
  if (page == 3) {
    // Cell 7 returns its byte without the symbol markup, so it is drawn in the item's own font.
    if (cell == 7) return std::string(1, static_cast<char>(176));  // the plain degree sign
    if (cell == 22) return "\\.";
    if (cell == 23) return "\\_";
    if (cell == 24) return "\\^";
  }
  const char c = SymbolGridCharacter(page, cell);
  // Page 1, cell 2 gives "\sb\"; a page or cell outside the grid gives an empty text.
  return c ? "\\s" + std::string(1, c) + "\\" : std::string();
}

}  // namespace kov

namespace kov {
std::vector<std::string> AllowableStrings(const std::vector<std::string>& memo) {
  std::vector<std::string> out;
  for (const std::string& line : memo) {
    if (line.empty()) continue;
    // One outer pair of quotes is removed. The length test keeps a lone quote as it is, and a line
    // of two quotes is the way to enter an empty string, since empty lines are skipped.
    if (line.size() > 1 && line.front() == '\'' && line.back() == '\'')
      out.push_back(line.substr(1, line.size() - 2));
    else
      out.push_back(line);
  }
  return out;
}
}  // namespace kov
