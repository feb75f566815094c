// Find in the diagram: every item that uses a variable of the main program,
// whether bound to it (inputs, outputs), placed, coloured or hidden by it, or
// naming it in statements (drop-down lines, check boxes, radio groups).
#pragma once

#include <string>
#include <vector>

#include "diagram/DiagramModel.h"

namespace kov {

struct TProblemRec;

enum class TFoundKind { Text, Object, CheckBox, RadioGroup, Button };

// One item found: its list and its index there, and the level of the window
// that shows it.
struct TFoundItem {
  TFoundKind Kind = TFoundKind::Text;
  int Index = 0;
  int Level = 0;
  bool operator==(const TFoundItem&) const = default;
};
// "TEXT", "OBJECT", "MYCHECKBOX", "MYRADIOGROUP", "PLOTBUTTON".
const char* FoundItemTag(TFoundKind kind);

// The items of Model that use variable Name of Main, in the order Find lists
// them: text items, objects, check boxes, radio groups, buttons (each list in
// its order, each item once). Name is cut to 30 characters and compared
// without regard to case: exactly against variable names and indices, as a
// substring of statement texts (a search for X also finds a line naming MAX).
// IsVariable is cleared when Name is no variable (nothing is found).
std::vector<TFoundItem> FindDiagramItems(const TDiagramModel& model, const TProblemRec* main, const std::string& name,
                                         bool* isVariable = nullptr);

// Whether a found item still exists in Model (it may have been deleted
// since the search).
bool FoundItemExists(const TDiagramModel& model, const TFoundItem& item);

// Find Next's step: the 1-based position after Index, back to 1 past Count.
int NextFoundIndex(int index, int count);

}  // namespace kov
