// The diagram's own clipboard format: the items of a copy (text items with
// their drop-down strings, drawing objects with their group members and
// pictures, buttons, check boxes and radio groups) as one block of bytes
// that a paste in any diagram window (of this or another running copy of the
// program) turns back into items.
//
// Variables travel by name: every variable an item is bound to (an input's
// or output's variable, the ".left", ".top", ".hide", ".color" variables,
// a button's variables) is written as its upper-case name, and the paste
// binds the item to the variable of that name in the problem it is pasted
// into. A name that problem does not know leaves the binding empty (an input
// or output becomes a text item showing its last value) and is reported.
//
// Layout (little-endian): the 8 bytes "KOVDIAG1", then five sections in the
// order texts, objects, buttons, check boxes, radio groups, each a 32-bit
// count and its entries. Strings are a 32-bit length and the bytes. A text
// item is the 75-byte head that documents store, its text, its colours, its
// drop-down strings and the names of its variables; an object is the
// 115-byte drawing-object record, its picture bytes, its rich text, its
// variables' names and its member list (objects, end marker, text items).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "diagram/DiagramModel.h"

namespace kov {

struct TDiagramClip {
  std::vector<TDiagramTextRec> Texts;
  std::vector<TDiagramObject> Objects;
  std::vector<TDiagramButton> Buttons;
  std::vector<TDiagramCheckBox> CheckBoxes;
  std::vector<TDiagramRadioGroup> RadioGroups;
  bool Empty() const {
    return Texts.empty() && Objects.empty() && Buttons.empty() && CheckBoxes.empty() && RadioGroups.empty();
  }
};

// The MIME type of the block on the system clipboard.
inline constexpr const char* DiagramClipMimeType = "application/x-kovrix-diagram-items";

// The name of variable Index of the main program ("" for none) and the
// index of a name (0 when unknown).
using TVariableNameOf = std::function<std::string(int index)>;
using TVariableIndexOf = std::function<int(const std::string& name)>;
// The main program's variables (the workspace's).
std::string MainVariableNameOf(int index);
int MainVariableByName(const std::string& name);

// The selected items of Level (text items, objects, buttons, check boxes,
// radio groups), copied, with the buttons whose indices Buttons gives.
TDiagramClip CollectSelection(const TDiagramModel& M, int16_t level, const std::vector<int>& buttons = {});
// Removes the selected items of Level and the buttons of Buttons (cut,
// delete); returns how many.
int RemoveSelection(TDiagramModel& M, int16_t level, std::vector<int> buttons = {});

std::vector<uint8_t> EncodeDiagramClip(const TDiagramClip& clip, const TVariableNameOf& nameOf = MainVariableNameOf);
// False when Bytes is not a block of this format or is cut short (Clip then
// holds nothing). Unknown receives the names the problem does not know.
bool DecodeDiagramClip(const std::vector<uint8_t>& bytes, TDiagramClip& clip, std::vector<std::string>& unknown,
                       const TVariableIndexOf& indexOf = MainVariableByName);

// Adds the items of Clip to Level, 10 pixels right of and below where they
// were copied, and selects them (the rest of the level unselected).
void PasteDiagramClip(TDiagramModel& M, TDiagramClip clip, int16_t level);

}  // namespace kov
