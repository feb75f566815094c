/*
 * Keeps a list of unit designations in case-blind order, without blanks or repeats. Sorting,
 * merging in the units of active problems' variables and parsing text all add entries through
 * AddUnitDesignation, which holds these rules.
 */
#include "units/UnitDesignationEdits.h"

#include <algorithm>

#include "core/Records.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"

namespace kov {

namespace {
bool LessNoCase(const std::string& a, const std::string& b) {
  return UpperCase1252(a) < UpperCase1252(b);
}
}  // namespace

bool AddUnitDesignation(std::vector<std::string>& list, const std::string& text) {
  std::string t = TrimText(text);
  if (t.empty()) return false;
  for (const auto& s : list)
    if (SameText1252(s, t)) return false;
  // The binary search needs a list already in LessNoCase order; in an unsorted one the entry could
  // land anywhere.
  list.insert(std::upper_bound(list.begin(), list.end(), t, LessNoCase), t);
  return true;
}

void SortUnitDesignations(std::vector<std::string>& list) {
  std::vector<std::string> sorted;
  // Of entries that match, the first one's spelling stays.
  for (const auto& s : list) AddUnitDesignation(sorted, s);
  list.swap(sorted);
}

int MergeVariableUnits(std::vector<std::string>& list) {
  int added = 0;
  for (TProblemRec* p : Workspace.ProblemList) {
    if (!p || !p->Model.Active) continue;
    for (int n = 1; n <= p->Model.VariableCount; ++n) {
      const TVariableRec* v = p->Var(n);
      if (v && AddUnitDesignation(list, v->Units)) ++added;
    }
  }
  return added;
}

std::vector<std::string> ParseUnitDesignationText(const std::string& text) {
  std::vector<std::string> list;
  std::string line;
  auto flush = [&]() {
    AddUnitDesignation(list, line);
    line.clear();
  };
  for (char c : text) {
    // The '\n' of "\r\n" flushes an empty line, which is dropped: "kPa\r\nbar" gives bar, kPa.
    if (c == '\r' || c == '\n') flush();
    else line += c;
  }
  // Takes in a last line that has no line end.
  flush();
  return list;
}

std::string UnitDesignationFileText(const std::vector<std::string>& list) {
  std::string text;
  for (const auto& s : list) text += s + "\n";
  return text;
}

}  // namespace kov
