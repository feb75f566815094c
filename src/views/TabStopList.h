// The list of the Set Tab Positions dialog: a paragraph's tab stops (points)
// shown as texts of inches or centimetres with 2 decimals, kept in
// ascending order as positions are added.
#pragma once

#include <string>
#include <vector>

namespace kov {

class TTabStopList {
 public:
  // Fills the list from stops in points, shown in centimetres when Cm.
  void Load(const std::vector<int>& points, bool cm);
  // Switches between inches and centimetres, converting every entry.
  void ToggleUnits();
  enum class TAddResult { Added, AlreadyThere, NotANumber };
  // Adds Text at its place in ascending order; entries that are not numbers
  // are dropped on the way (Dropped counts them: one beep each).
  TAddResult Add(const std::string& text, int* dropped = nullptr);
  void Remove(int index);
  // The stops in points; an entry that is not a number gives -1.
  std::vector<int> Points() const;

  bool Cm = false;
  std::vector<std::string> Items;
};

}  // namespace kov
