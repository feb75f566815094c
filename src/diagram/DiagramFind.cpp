/*
 * Searches the diagram model for items that use one main-program variable and steps through the
 * hits. FindDiagramItems turns the name into a key, resolves it to a variable number, then walks
 * the model's lists, testing variable fields against the number and statement texts against the
 * key. The hits are plain indices into those lists, so FoundItemExists is the check to make before
 * using one after an edit, and NextFoundIndex moves round the result.
 */
#include "diagram/DiagramFind.h"

#include <algorithm>

#include "compiler/VarTable.h"
#include "core/Records.h"
#include "core/TextUtil.h"

namespace kov {

namespace {

// A statement text (lines) naming Key anywhere.
bool StatementsName(const std::string& text, const std::string& key) {
  for (const std::string& line : SplitTextLines(text))
    if (NameKey(line).find(key) != std::string::npos) return true;
  return false;
}

// The part of a drop-down line after its first "//" (the statements it sets).
std::string DropDownStatement(const std::string& line) {
  // Only the first 30 characters of the key are kept, so a name that begins later in the statement
  // gives no match. Without a "//" the result is empty and matches no key.
  const size_t k = line.find("//");
  return k == std::string::npos ? std::string() : NameKey(line.substr(k + 2)).substr(0, 30);
}

template <size_t N>
bool AnyIs(const std::array<int16_t, N>& vars, int n) {
  return std::find(vars.begin(), vars.end(), n) != vars.end();
}

}  // namespace

const char* FoundItemTag(TFoundKind kind) {
  switch (kind) {
    case TFoundKind::Text: return "TEXT";
    case TFoundKind::Object: return "OBJECT";
    case TFoundKind::CheckBox: return "MYCHECKBOX";
    case TFoundKind::RadioGroup: return "MYRADIOGROUP";
    case TFoundKind::Button: return "PLOTBUTTON";
  }
  return "";
}

std::vector<TFoundItem> FindDiagramItems(const TDiagramModel& model, const TProblemRec* main, const std::string& name,
                                         bool* isVariable) {
  std::vector<TFoundItem> out;
  const std::string key = VariableKey(name);
  int n = 0;
  if (main && !key.empty())
    for (int i = 1; i <= main->Model.VariableCount && n == 0; ++i)
      if (const TVariableRec* v = main->Var(i); v && NameKey(v->Name) == key) n = i;
  if (isVariable) *isVariable = n > 0;
  // From here n is at least 1, so a variable field left at 0 cannot match. The return also stops
  // an empty key, which find would report in every text.
  if (n == 0) return out;
  for (size_t k = 0; k < model.Texts.size(); ++k) {
    const TDiagramTextRec& t = model.Texts[k];
    bool match = false;
    // The drop-down lines are read only when the item is not bound to n itself. One flag gathers
    // all the tests, so an item that matches in several ways is listed once.
    if ((t.Kind == dkInput || t.Kind == dkOutput) && t.VarIndex == n) {
      match = true;
    } else if (t.HasDropDown) {
      for (const std::string& line : t.DropDownStrings)
        if (DropDownStatement(line).find(key) != std::string::npos) match = true;
    }
    if (t.LeftVar == n || t.TopVar == n || t.ColorVar == n || t.HideVar == n) match = true;
    if (match) out.push_back({TFoundKind::Text, static_cast<int>(k), t.Level});
  }
  const auto& objects = model.Objects();
  for (size_t k = 0; k < objects.size(); ++k) {
    const TDrawObjectRec& r = objects[k].Rec;
    const bool match = r.PosVariables[1] == n || r.PosVariables[2] == n || r.PosVariables[3] == n ||
                       r.PosVariables[4] == n || r.LineColorVariable == n || r.FillColorVariable == n ||
                       r.AngleVariable == n || r.HideVariable == n;
    if (match) out.push_back({TFoundKind::Object, static_cast<int>(k), objects[k].Level()});
  }
  for (size_t k = 0; k < model.CheckBoxes.size(); ++k) {
    const TDiagramCheckBox& c = model.CheckBoxes[k];
    // Both texts count, whichever state the box is in now.
    if (StatementsName(c.CheckedText, key) || StatementsName(c.UncheckedText, key) || AnyIs(c.PosVars, n) ||
        c.HideVar == n)
      out.push_back({TFoundKind::CheckBox, static_cast<int>(k), c.Level});
  }
  for (size_t k = 0; k < model.RadioGroups.size(); ++k) {
    const TDiagramRadioGroup& g = model.RadioGroups[k];
    // Each button's text is searched, not just that of the chosen one.
    const bool named = std::any_of(g.ButtonTexts.begin(), g.ButtonTexts.end(),
                                   [&](const std::string& s) { return StatementsName(s, key); });
    if (named || AnyIs(g.PosVars, n) || g.HideVar == n)
      out.push_back({TFoundKind::RadioGroup, static_cast<int>(k), g.Level});
  }
  for (size_t k = 0; k < model.Buttons.size(); ++k) {
    const TDiagramButton& b = model.Buttons[k];
    // Placed, sized or hidden by the variable (a movie item keeps its four
    // position variables apart; NameVar is the button's ".hide").
    const bool placed = b.Kind == dbMovie ? AnyIs(b.MovieValues, n) : (b.XVar == n || b.YVar == n);
    if (placed || b.NameVar == n) out.push_back({TFoundKind::Button, static_cast<int>(k), b.Level});
  }
  return out;
}

// Only the index is compared with the present size of its list; the item's content is not looked
// at.
bool FoundItemExists(const TDiagramModel& model, const TFoundItem& item) {
  auto within = [&](size_t size) { return item.Index >= 0 && static_cast<size_t>(item.Index) < size; };
  switch (item.Kind) {
    case TFoundKind::Text: return within(model.Texts.size());
    case TFoundKind::Object: return within(model.Objects().size());
    case TFoundKind::CheckBox: return within(model.CheckBoxes.size());
    case TFoundKind::RadioGroup: return within(model.RadioGroups.size());
    case TFoundKind::Button: return within(model.Buttons.size());
  }
  return false;
}

int NextFoundIndex(int index, int count) {
  // Positions are 1-based and 0 means none: with a count of 3, index 0 gives 1, index 2 gives 3
  // and index 3 goes back to 1.
  if (count <= 0) return 0;
  return index + 1 > count ? 1 : index + 1;
}

}  // namespace kov
