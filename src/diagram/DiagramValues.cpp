/*
 * Turns the main program's variables into what a diagram window shows, and turns typed or chosen
 * input back into variable values. Items name a variable by its index from 1, looked up through
 * DiagramVariable, which gives null when there is no main program. Drawing asks for visibility,
 * rectangle, colour and text parts. A typed input that is accepted goes into both item and
 * variable and clears Workspace.SolutionAvailable, after which ComposeTextItem treats output
 * values as stale. The rest edits the model: it deletes hot areas with their child windows and
 * swaps inputs and outputs when a drop-down line changes.
 */
#include "diagram/DiagramValues.h"
#include "diagram/DiagramButtons.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include "compiler/Compile.h"
#include "compiler/CompileState.h"
#include "core/CompileStats.h"
#include "core/DrawingCodes.h"
#include "core/Globals.h"
#include "core/MessageNumbers.h"
#include "core/Numbers.h"
#include "core/Records.h"
#include "core/Rounding.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/StateRegistry.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"

namespace kov {

namespace {

// A limit of -9999 (and the infinite defaults) is no limit.
bool IsLimit(Extended x) { return x != UnsetMark && std::isfinite(static_cast<double>(x)) && std::fabs(x) < InfinityValue; }

// A value as a whole number, halves to even; one that is not finite is 0.
int WholeValue(Extended x) { return std::isfinite(x) ? RoundHalfEvenWithin<int>(x, 2147483647) : 0; }

}  // namespace

TVariableRec* DiagramVariable(int index) {
  return Workspace.MainProblem ? Workspace.MainProblem->Var(index) : nullptr;
}

// Writes value only when the result is true; on false the callers below fall back to the setting
// stored in the item.
bool DiagramVarValue(int index, Extended& value) {
  if (index < 1 || !VarHasValue(index)) return false;
  value = DiagramVariable(index)->Value;
  return true;
}

// Outside run mode hidden items count as visible too. In run mode a hide variable that has a value
// overrides the Hidden flag both ways: 0 shows the item, anything else hides it. The flag decides
// only while that variable has no value.
bool TextItemVisible(const TDiagramTextRec& item, bool runMode) {
  if (!runMode) return true;
  Extended v = 0;
  if (item.HideVar > 0 && DiagramVarValue(item.HideVar, v)) return v == 0;
  return item.Hidden == 0;
}

// A position variable moves the item and keeps its size: bounds 10 to 60 with a left variable of
// 100 give 100 to 150. The far edge must be computed before the near one is overwritten. An edge
// of 9999 means not measured yet and stays as it is.
TIntRect TextItemRect(const TDiagramTextRec& item, bool runMode) {
  TIntRect r{item.Bounds.Left, item.Bounds.Top, item.Bounds.Right, item.Bounds.Bottom};
  if (!runMode) return r;
  Extended v = 0;
  if (item.LeftVar > 0 && DiagramVarValue(item.LeftVar, v)) {
    const int left = WholeValue(v);
    if (r.Right != 9999) r.Right = left + (r.Right - r.Left);
    r.Left = left;
  }
  if (item.TopVar > 0 && DiagramVarValue(item.TopVar, v)) {
    const int top = WholeValue(v);
    if (r.Bottom != 9999) r.Bottom = top + (r.Bottom - r.Top);
    r.Top = top;
  }
  return r;
}

// The byte order is reversed on the way: 255 has only its low byte set, which is red, and becomes
// 0xFF0000. Bits above the low 24 are dropped.
uint32_t TextItemColor(const TDiagramTextRec& item, bool runMode) {
  Extended v = 0;
  if (runMode && item.ColorVar > 0 && DiagramVarValue(item.ColorVar, v)) {
    // The variable holds an RGB() number, red + 256 green + 65536 blue;
    // the item keeps its colour as 0xRRGGBB.
    const uint32_t n = static_cast<uint32_t>(WholeValue(v)) & 0xFFFFFFu;
    return MakeRGB(static_cast<int>(n & 0xFF), static_cast<int>((n >> 8) & 0xFF), static_cast<int>((n >> 16) & 0xFF));
  }
  return item.TextColor;
}

std::string InputValueText(const TVariableRec& v, Extended value) {
  // The value of a string variable is the number of a string constant, not the text itself.
  if (v.IsString) return GetStringConstant(WholeValue(value));
  // A variable that has no value yet (never solved, no guess) shows an empty
  // input, which gives no statement, rather than its "no value" mark as a
  // number ("-9999,00").
  if (value == UnsetMark || value == BlankValue) return std::string();
  return FormatNumberPlain(value, v.Format);
}

std::string DiagramDisplayUnits(const std::string& units, bool formattedNames) {
  if (units.empty() || units == "-") return units;
  std::string u;
  ResolveStringVar(units, 0, false, u);
  // When resolving gives nothing, the units are shown as they were written.
  if (u.empty()) u = units;
  if (!formattedNames) return u;
  // OHM becomes the Symbol font's capital omega ("\s" W "\").
  for (size_t at = UpperAscii(u).find("OHM"); at != std::string::npos; at = UpperAscii(u).find("OHM", at + 4))
    u.replace(at, 3, "\\sW\\");
  // An exponent right after a unit letter is raised.
  std::string out;
  for (size_t i = 0; i < u.size(); ++i) {
    out += u[i];
    if (!std::isalpha(static_cast<unsigned char>(u[i])) || i + 1 >= u.size()) continue;
    const char n = u[i + 1];
    const char after = i + 2 < u.size() ? u[i + 2] : '\0';
    const bool digitFollows = std::isdigit(static_cast<unsigned char>(n)) &&
                              (after == '\0' || std::isdigit(static_cast<unsigned char>(after)) || after == '-' ||
                               after == ' ' || after == ']' || after == '.');
    const bool minusDigit = n == '-' && std::isdigit(static_cast<unsigned char>(after));
    if (digitFollows || minusDigit) out += "\\u";
  }
  return out;
}

// Splits an item into name, value and units so that the caller can place them separately. An input
// "T" in units "C" gives the name "T = ", its own text as the value and "  [C]" as units. Nothing
// is set when the item's variable does not exist.
TTextItemParts ComposeTextItem(const TDiagramTextRec& item, bool formattedNames) {
  TTextItemParts p;
  if (item.Kind == dkText) {
    p.Value = item.Text;
    return p;
  }
  TVariableRec* v = DiagramVariable(item.VarIndex);
  if (!v) {
    p.Nothing = true;
    return p;
  }
  p.StringVar = v->IsString != 0;
  const std::string units = v->IsString ? std::string() : DiagramDisplayUnits(v->Units, formattedNames);
  const bool hasUnits = !units.empty() && units != "-";
  if (item.Kind == dkInput) {
    // For a drop-down only the name part is filled; Value and ValueBox stay at their defaults, and
    // a name that is switched off becomes a single blank.
    if (item.HasDropDown) {
      p.Name = item.ShowName ? v->Name + "= " : std::string(" ");
      return p;
    }
    p.Value = item.Text;
    p.ValueBox = true;
    if (item.ShowUnits && hasUnits) p.Units = "  [" + units + "]";
    if (item.ShowName) p.Name = v->Name + " = ";
    return p;
  }
  // An output.
  const bool solution = Workspace.SolutionAvailable;
  if (!VarHasShownValue(item.VarIndex)) {
    p.Value = "????";
    return p;
  }
  if (v->FirstUse != 0 || !solution) {
    const Extended x = VarHasValue(item.VarIndex) ? v->Value : v->SavedValue;
    std::string text = v->IsString ? GetStringConstant(WholeValue(x)) : FormatNumber(x, v->Format);
    // A string is drawn as the text it is, never through the formatted path
    // that reads the stale marks: it shows without them.
    if (!solution && v->IsString) text = text == "??" ? std::string() : text;
    else if (!solution) text = StaleMarker + text + StaleMarker;
    p.Value = text;
  } else {
    p.Value = "????";
  }
  if (item.ShowUnits && hasUnits) p.Units = " [" + units + "]";
  if (item.ShowName) p.Name = v->Name + " = ";
  return p;
}

// Stores typed text only after it has passed the checks, so a refused entry leaves item and
// variable unchanged. The outcome, message number and parameters tell the caller what to report.
TInputCommit CommitInputText(TDiagramTextRec& item, const std::string& typed) {
  TInputCommit c;
  TVariableRec* v = DiagramVariable(item.VarIndex);
  if (item.Kind != dkInput) return c;
  if (!v) {
    c.Outcome = TInputOutcome::NoVariable;
    Workspace.DocumentSaved = false;
    Workspace.SolutionAvailable = false;
    return c;
  }
  Extended x = 0;
  // A string is taken exactly as typed, blanks included, and its constant's number also becomes
  // the guess. A number is trimmed first and leaves the guess alone.
  if (v->IsString) {
    x = AddStringConstant(typed);
    v->Guess = x;
  } else {
    bool ok = false;
    x = TextToValue(TrimBlanks(typed), ok);
    if (!ok) {
      c.Outcome = TInputOutcome::NotANumber;
      c.Message = 437;
      c.Params[0] = v->Name;
      return c;
    }
    // The limits themselves are allowed. With a lower limit of 0 and no upper one, 0 passes and -1
    // is refused, with "infinity" reported as the upper end.
    const bool below = IsLimit(v->Lower) && x < v->Lower;
    const bool above = IsLimit(v->Upper) && x > v->Upper;
    if (below || above) {
      c.Outcome = TInputOutcome::OutOfRange;
      c.Message = 438;
      c.Params[0] = v->Name;
      c.Params[1] = IsLimit(v->Lower) ? FormatNumber(v->Lower, v->Format) : std::string("-infinity");
      c.Params[2] = IsLimit(v->Upper) ? FormatNumber(v->Upper, v->Format) : std::string("infinity");
      Workspace.SolutionAvailable = false;
      return c;
    }
  }
  item.Value = x;
  v->Value = x;
  // The text is written anew from the stored value, so the input shows the number in the
  // variable's format and not as it was typed.
  item.Text = InputValueText(*v, x);
  Workspace.DocumentSaved = false;
  Workspace.SolutionAvailable = false;
  return c;
}

// Brings the item's text and value in line with its chosen line but leaves the variable alone;
// ApplyDropDownChoice passes the value on. An index out of range picks the first or last line, and
// a string constant that exists already is reused.
void CommitDropDownChoice(TDiagramTextRec& item) {
  if (!item.HasDropDown || item.DropDownStrings.empty()) return;
  const int n = static_cast<int>(item.DropDownStrings.size());
  const int k = std::clamp<int>(item.DropDownIndex, 0, n - 1);
  item.Text = item.DropDownStrings[static_cast<size_t>(k)];
  const int index = Workspace.StringConstants.IndexOf(item.Text);
  item.Value = index > 0 ? index : AddStringConstant(item.Text);
}

// For an item without drop-down lines the first call changes nothing, and the value the item
// already holds goes to the variable.
void ApplyDropDownChoice(TDiagramTextRec& item) {
  CommitDropDownChoice(item);
  if (TVariableRec* v = DiagramVariable(item.VarIndex)) v->Value = v->Guess = item.Value;
}

// Returns how many inputs were removed because their variable index lies outside 1..count; without
// a main program that is every input of the level. Positions in the text list held by a caller may
// have shifted afterwards.
int RefreshInputs(TDiagramModel& model, int level) {
  const int count = Workspace.MainProblem ? Workspace.MainProblem->Model.VariableCount : 0;
  const size_t before = model.Texts.size();
  std::erase_if(model.Texts, [&](const TDiagramTextRec& t) {
    return t.Kind == dkInput && t.Level == level && (t.VarIndex < 1 || t.VarIndex > count);
  });
  for (TDiagramTextRec& t : model.Texts) {
    if (t.Kind != dkInput || t.Level != level || t.HasDropDown) continue;
    // The text follows the item's own value, which is what the compiler
    // takes (the variable's value differs only after a compile that ran
    // while no diagram window was shown), in the variable's format.
    if (TVariableRec* v = DiagramVariable(t.VarIndex)) t.Text = InputValueText(*v, t.Value);
  }
  return static_cast<int>(before - model.Texts.size());
}

// Numeric items start again from the guess, which also replaces the variable's value.
// CommitInputText does not store a typed number as the guess, so such a number is lost here unless
// it was copied there before.
void UpdateInputs(TDiagramModel& model) {
  for (TDiagramTextRec& t : model.Texts) {
    if (t.Kind != dkInput && t.Kind != dkOutput) continue;
    TVariableRec* v = DiagramVariable(t.VarIndex);
    if (!v) continue;
    if (v->IsString) {
      t.Value = v->Value;
    } else {
      t.Value = v->Guess;
      v->Value = v->Guess;
    }
    if (t.Kind != dkInput) continue;
    t.Text = InputValueText(*v, t.Value);
    // The index moves to the line that equals the variable's string, the last one if lines repeat.
    // If no line matches, the index stays while the text still shows the string.
    if (t.HasDropDown) {
      const std::string s = GetStringConstant(WholeValue(v->Value));
      for (size_t k = 0; k < t.DropDownStrings.size(); ++k)
        if (t.DropDownStrings[k] == s) t.DropDownIndex = static_cast<int16_t>(k);
      t.Text = s;
    }
  }
  Workspace.SolutionAvailable = false;
}

// As with visibility, a hide variable that has a value takes precedence over the Hidden flag. A
// value above 0.99, such as 1, takes the input out of the tab order.
bool InputTakesTab(const TDiagramTextRec& item, int level) {
  if (item.Kind != dkInput || item.Level != level) return false;
  Extended v = 0;
  if (item.HideVar > 0 && DiagramVarValue(item.HideVar, v)) return !(v > 0.99L);
  return item.Hidden == 0;
}

// The tab order is the order of the list. Pass -1 to get the first input; the search does not
// wrap, so -1 comes back after the last one.
int NextTabInput(const TDiagramModel& model, int level, int current) {
  for (size_t i = static_cast<size_t>(std::max(current + 1, 0)); i < model.Texts.size(); ++i)
    if (InputTakesTab(model.Texts[i], level)) return static_cast<int>(i);
  return -1;
}

// Settings slots 0 to 3 hold variable indexes for left, top, width and height. A slot that is
// absent, below 1 or without a variable falls back to Bounds. Since width is separate from left,
// bounds 10 to 60 with a left of 100 give 100 to 150.
TIntRect HotAreaRect(const TDiagramHotArea& area) {
  const int k = static_cast<int>(area.Settings.size());
  auto bound = [&](int slot, Extended& v) {
    if (slot >= k) return false;
    const int index = area.Settings[static_cast<size_t>(slot)];
    TVariableRec* var = index >= 1 ? DiagramVariable(index) : nullptr;
    if (!var) return false;
    v = var->Value;  // used as it stands, computed or not
    return true;
  };
  Extended v = 0;
  const int left = bound(0, v) ? WholeValue(v) : area.Bounds.Left;
  const int top = bound(1, v) ? WholeValue(v) : area.Bounds.Top;
  const int width = bound(2, v) ? WholeValue(v) : area.Bounds.Right - area.Bounds.Left;
  const int height = bound(3, v) ? WholeValue(v) : area.Bounds.Bottom - area.Bounds.Top;
  return {left, top, left + width, top + height};
}

// The first match in the list wins, and a disabled area is found only with ctrlShift. Sorting the
// edges copes with a negative width or height from a variable. The right and bottom edges lie
// outside, so an area of zero width is never hit.
int HotAreaAt(const TDiagramModel& model, int level, int x, int y, bool ctrlShift) {
  for (size_t i = 0; i < model.HotAreas.size(); ++i) {
    const TDiagramHotArea& a = model.HotAreas[i];
    if (a.Level != level || !(a.Enabled || ctrlShift)) continue;
    const TIntRect r = HotAreaRect(a);
    if (x >= std::min(r.Left, r.Right) && x < std::max(r.Left, r.Right) && y >= std::min(r.Top, r.Bottom) &&
        y < std::max(r.Top, r.Bottom))
      return static_cast<int>(i);
  }
  return -1;
}

// Searches from the end, so of overlapping inputs the later one in the list wins. All four edges
// count as inside, and inputs not yet measured are passed over.
int InputItemAt(const TDiagramModel& model, int level, int x, int y) {
  for (size_t i = model.Texts.size(); i-- > 0;) {
    const TDiagramTextRec& t = model.Texts[i];
    if (t.Kind != dkInput || t.Level != level || t.HasDropDown || !TextItemVisible(t, true)) continue;
    const TIntRect r = TextItemRect(t, true);
    if (r.Right == 9999 || r.Bottom == 9999) continue;
    if (x >= r.Left && x <= r.Right && y >= r.Top && y <= r.Bottom) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace kov

namespace kov {

namespace {
TDiagramReplacedHook replacedHook = nullptr;
TStateRegistration diagramReplacedHookEntry{StateHooks("DiagramReplacedHook", "diagram/DiagramValues.h", slDiagram, replacedHook)};
}

// Returns the previous hook so that the caller can put it back; null switches the notification
// off.
TDiagramReplacedHook SetDiagramReplacedHook(TDiagramReplacedHook hook) { return std::exchange(replacedHook, hook); }

void DiagramReplaced() {
  if (replacedHook) replacedHook();
}

}  // namespace kov

namespace kov {

namespace {

// Deletes without repairing the child-window links. DeleteHotArea does that once around the whole
// deletion, however many hot areas the recursion takes away.
void DeleteHotAreaRecords(TDiagramModel& m, int index);

}  // namespace

void DeleteHotArea(TDiagramModel& m, int index) {
  if (index < 0 || index >= static_cast<int>(m.HotAreas.size())) return;
  // A child-window link holds the position of its hot area, which the
  // deletion changes: it follows its hot area by name, and goes when that
  // hot area went. A link to the main window (0) or to no hot area stays.
  constexpr char kNamed = '\x01';
  auto childLink = [](const TDiagramButton& b) { return b.Kind == dbLink && b.Setting == laChildWindow; };
  for (TDiagramButton& b : m.Buttons) {
    if (!childLink(b)) continue;
    bool ok = false;
    // Targets count hot areas from 1. Targets that are not a number in range get no mark, and the
    // second pass leaves them as they are.
    const int n = ParseInteger(TrimText(b.Target), ok);
    if (ok && n >= 1 && n <= static_cast<int>(m.HotAreas.size()))
      b.Target = kNamed + m.HotAreas[static_cast<size_t>(n - 1)].Name;
  }
  DeleteHotAreaRecords(m, index);
  // Turns the names back into positions. With hot areas A, B and C, a link to "3" is held as C
  // while A is deleted and then becomes "2"; a link to A finds no name and is removed. If names
  // repeat, the first match is taken.
  std::erase_if(m.Buttons, [&](TDiagramButton& b) {
    if (!childLink(b) || b.Target.empty() || b.Target[0] != kNamed) return false;
    const std::string name = b.Target.substr(1);
    for (size_t i = 0; i < m.HotAreas.size(); ++i)
      if (m.HotAreas[i].Name == name) {
        b.Target = std::to_string(i + 1);
        return false;
      }
    return true;
  });
}

namespace {

void DeleteHotAreaRecords(TDiagramModel& m, int index) {
  if (index < 0 || index >= static_cast<int>(m.HotAreas.size())) return;
  const int first = m.HotAreas[static_cast<size_t>(index)].Child;
  bool shared = false;
  for (size_t i = 0; i < m.HotAreas.size(); ++i)
    shared = shared || (static_cast<int>(i) != index && m.HotAreas[i].Child == first);
  const bool valid = first >= 0 && first < static_cast<int>(m.ChildWindows.size());
  // A window that another hot area also opens must stay, and an invalid Child has no window to
  // remove, so in both cases only the hot area itself goes.
  if (shared || !valid) {
    m.HotAreas.erase(m.HotAreas.begin() + index);
    Workspace.DocumentSaved = false;
    return;
  }
  // The record is marked so that it is found again after the deletions of
  // the hot areas that lie on its window (they move it in the list).
  static int marks = 0;
  // The counter gives each nested call its own mark, so an inner deletion cannot be mistaken for
  // an outer one.
  const std::string mark = std::string("\x01\x02") + "being deleted " + std::to_string(++marks);
  m.HotAreas[static_cast<size_t>(index)].Name = mark;
  auto self = [&] {
    for (size_t i = 0; i < m.HotAreas.size(); ++i)
      if (m.HotAreas[i].Name == mark) return static_cast<int>(i);
    return -1;
  };
  // Deletes, one per pass, the hot areas lying on this window, together with their own windows.
  // Each pass looks everything up again because a nested deletion shifts hot areas, child windows
  // and levels. The hot area being deleted is itself skipped if it lies on its own window.
  for (;;) {
    index = self();
    const int own = m.HotAreas[static_cast<size_t>(index)].Child;
    const int on = [&] {
      for (size_t i = 0; i < m.HotAreas.size(); ++i)
        if (m.HotAreas[i].Level == m.ChildWindows[static_cast<size_t>(own)].Level && m.HotAreas[i].Child != own)
          return static_cast<int>(i);
      return -1;
    }();
    if (on < 0) break;
    DeleteHotAreaRecords(m, on);
  }
  index = self();
  const int child = m.HotAreas[static_cast<size_t>(index)].Child;
  const int level = m.ChildWindows[static_cast<size_t>(child)].Level;
  // Everything on the window.
  std::erase_if(m.Texts, [&](const TDiagramTextRec& t) { return t.Level == level; });
  std::erase_if(m.ObjectList.Objects, [&](const TDiagramObject& o) { return o.Level() == level; });
  std::erase_if(m.Buttons, [&](const TDiagramButton& b) { return b.Level == level; });
  std::erase_if(m.CheckBoxes, [&](const TDiagramCheckBox& c) { return c.Level == level; });
  std::erase_if(m.RadioGroups, [&](const TDiagramRadioGroup& g) { return g.Level == level; });
  m.DisposeBackup();
  // Higher levels move one down.
  auto down = [&](auto& v) {
    if (v > level) --v;
  };
  // Keeps levels without a gap: after level 2 is removed, what was on level 3 is on level 2. This
  // has to follow the erasing above, or the moved items would be taken for those of the deleted
  // window.
  for (TDiagramTextRec& t : m.Texts) down(t.Level);
  for (TDiagramObject& o : m.ObjectList.Objects)
    if (o.Level() > level) o.SetLevel(static_cast<int16_t>(o.Level() - 1));
  for (TDiagramButton& b : m.Buttons) down(b.Level);
  for (TDiagramCheckBox& c : m.CheckBoxes) down(c.Level);
  for (TDiagramRadioGroup& g : m.RadioGroups) down(g.Level);
  for (TDiagramWindowState& w : m.ChildWindows) down(w.Level);
  for (TDiagramHotArea& a : m.HotAreas) down(a.Level);
  m.HotAreas.erase(m.HotAreas.begin() + index);
  m.ChildWindows.erase(m.ChildWindows.begin() + child);
  // Child is a position in ChildWindows, so positions behind the erased window drop by one. None
  // can equal the erased one, as a shared window was ruled out at the start.
  for (TDiagramHotArea& a : m.HotAreas)
    if (a.Child > child) --a.Child;
  Workspace.DocumentSaved = false;
}

}  // namespace

}  // namespace kov

namespace kov {

// Reads the names after "//" whose entry ends in "=?". With ";" as separator, "Water // P=?; T=?"
// gives P and T, while an entry like "x=1" is ignored.
std::vector<std::string> DropDownSwitchNames(const std::string& line) {
  std::vector<std::string> names;
  const size_t slashes = line.find("//");
  if (slashes == std::string::npos) return names;
  std::string rest;
  for (char c : line.substr(slashes + 2))
    if (c != ' ' && c != '\t') rest += c;
  // The entries are statements: under a decimal comma they are separated by
  // ":", as the statements the line feeds the compiler are.
  const char separator = Settings.DecimalSeparator == ',' ? ':' : ';';
  size_t start = 0;
  // The last entry has no separator after it, so its end is cut to the length of the text; start
  // then passes that length and ends the loop. An empty entry fails the size test below.
  while (start <= rest.size()) {
    const size_t end = std::min(rest.find(separator, start), rest.size());
    const std::string entry = rest.substr(start, end - start);
    if (entry.size() > 2 && entry.compare(entry.size() - 2, 2, "=?") == 0)
      names.push_back(entry.substr(0, entry.size() - 2));
    start = end + 1;
  }
  return names;
}

bool ApplyDropDownSwitches(TDiagramModel& m, int level, const std::string& oldLine, const std::string& newLine) {
  // Switches only the first item of the level that has the kind "from" and the given name. An item
  // that becomes an input takes over its variable's current value, so that it starts from what the
  // output stood for.
  auto turn = [&](const std::string& name, uint8_t from, uint8_t to) {
    for (TDiagramTextRec& t : m.Texts) {
      TVariableRec* v = t.Kind == from && t.Level == level ? DiagramVariable(t.VarIndex) : nullptr;
      if (!v || NameKey(v->Name) != NameKey(name)) continue;
      t.Kind = to;
      if (to == dkInput) {
        t.Value = v->Value;
        t.Text = InputValueText(*v, v->Value);
      }
      return;
    }
  };
  // The old line is undone before the new one is applied. A name on both lines is thus turned into
  // an output first, and the second pass can find it as one.
  for (const std::string& name : DropDownSwitchNames(oldLine)) turn(name, dkInput, dkOutput);
  for (const std::string& name : DropDownSwitchNames(newLine)) turn(name, dkOutput, dkInput);
  // True as soon as either line has a "//" part, even if no item was switched.
  return oldLine.find("//") != std::string::npos || newLine.find("//") != std::string::npos;
}

}  // namespace kov
