// The choice of parametric tables shared by the Solve Table, Insert/Delete
// Variables and Alter Values dialogs (item 0 stands for all tables, then one
// item per tab), and what the Solve Table dialog decides: the run variables
// it offers, the run range it solves and its macro line.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kov {

class TTableChooser {
 public:
  // Item states (the image drawn in front of each item).
  static constexpr int32_t NotChosen = 1, Chosen = 2, AllItem = 3;

  // Item 0 AllText, then Captions; the current tab (0-based) chosen, or
  // every table when ChooseAll and there are several.
  void Fill(const std::vector<std::string>& captions, int32_t currentTab, bool chooseAll,
            const std::string& allText = "All Parametric Tables");

  int32_t ItemCount() const { return static_cast<int32_t>(items_.size()); }
  const std::string& ItemText(int32_t item) const { return items_[item]; }
  int32_t ItemState(int32_t item) const { return states_[item]; }
  int32_t TableCount() const { return ItemCount() - 1; }
  // The box is usable only with more than one table.
  bool Enabled() const { return ItemCount() > 2; }

  // A click on Item: item 0 chooses every table; with Shift the item toggles;
  // otherwise it becomes the only one chosen.
  void Click(int32_t item, bool shift);
  // The Insert/Delete Variables box: when nothing is chosen, Item (the
  // current one) is chosen first.
  void ChooseIfNone(int32_t item);

  int32_t ChosenCount() const;
  bool AllChosen() const { return TableCount() > 1 && ChosenCount() == TableCount(); }
  // The chosen tables, 1-based, in tab order.
  std::vector<int32_t> ChosenTables() const;
  // The text of the edit field ("none of the tables is selected", "2 (of 3)
  // tables selected", "All (3) tables selected", or the one table's caption).
  std::string FieldText() const;

 private:
  std::vector<std::string> items_;
  std::vector<int32_t> states_;
};

// ---- Solve Table -------------------------------------------------------------------

// The variables a run range can be taken from: the numeric variables of the
// main program that are not unknowns, in the order of its display list.
std::vector<int32_t> RunVariableChoices();

// One end of the run range as the dialog sets it: a number, or a variable
// whose rounded value is the run.
struct TRunEnd {
  bool ByVariable = false;
  int32_t Number = 1;
  int32_t Variable = 0;  // main-program variable index
};

// Asked when a run variable's value is no run of the table (message 479 with
// its parameters set): true goes on with the default run.
using TRunQuestion = std::function<bool()>;

// The run range of a single table of Rows runs. A variable outside the range
// asks Question (only with the warnings preference on) and takes the
// default (1, or the last run); false when the answer was No. A first number
// outside 1..Rows is 1; a last number below the first is the first, above
// Rows is Rows.
bool ResolveRunRange(const TRunEnd& first, const TRunEnd& last, int32_t rows,
                     const TRunQuestion& question, int32_t& firstRun, int32_t& lastRun);

// "SolveTable 'T2' Rows=1..10".
std::string SolveTableMacroLine(const std::string& table, const std::string& firstText,
                                const std::string& lastText);

}  // namespace kov
