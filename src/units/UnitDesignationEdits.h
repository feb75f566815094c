// The edits the unit designations dialog makes to a list of unit
// designations: the list stays sorted without regard to case and holds each
// designation once.
#pragma once

#include <string>
#include <vector>

namespace kov {

// Inserts Text (trimmed) at its sorted place; false when it is empty or
// already listed in any letter case.
bool AddUnitDesignation(std::vector<std::string>& list, const std::string& text);
// Sorts List as the dialog shows it (without regard to case) and drops
// repeats and empty lines.
void SortUnitDesignations(std::vector<std::string>& list);
// Adds the units of the variables of every problem in use, in order.
// Returns how many were added.
int MergeVariableUnits(std::vector<std::string>& list);
// One designation per line (blank lines and surrounding blanks dropped).
std::vector<std::string> ParseUnitDesignationText(const std::string& text);
std::string UnitDesignationFileText(const std::vector<std::string>& list);

}  // namespace kov
