// What the tests of the state list share: a case per entry (a change, and
// how to tell that a reset put it back) and the table of the state in
// docs/developers.md.
#pragma once

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/CommandState.h"
#include "core/StateRegistry.h"

namespace kovtest {

struct TStateCase {
  std::string Name;  // the entry's name, or "Entry.Part" for a part of it
  std::function<void()> Change;
  std::function<bool()> AtStart;  // true when back where a reset leaves it
};

// A hook of a table: set to Marker, and back to what it was (before the
// change: anything but Marker).
template <class T>
TStateCase Hook(const char* name, T& slot, T marker) {
  auto before = std::make_shared<std::optional<T>>();
  return {name, [&slot, before, marker] { *before = slot; slot = marker; },
          [&slot, before, marker] { return *before ? slot == **before : slot != marker; }};
}

// A std::function hook: told apart by the type of what it holds.
template <class F>
TStateCase Function(const char* name, std::function<F>& slot, std::function<F> marker) {
  auto before = std::make_shared<std::optional<std::function<F>>>();
  return {name, [&slot, before, marker] { *before = slot; slot = marker; },
          [&slot, before, marker] {
            return slot.target_type() == (*before ? (*before)->target_type() : slot.target_type()) &&
                   slot.target_type() != marker.target_type();
          }};
}

// A hook behind a setter that returns the hook it replaces.
template <class T>
TStateCase Setter(const char* name, T (*set)(T), T marker) {
  return {name, [set, marker] { set(marker); }, [set, marker] {
            const T now = set(nullptr);
            set(now);
            return now != marker;
          }};
}

// Each case changes its entry and ResetEngineState must put it back; every
// entry for which Covered is true must have a case.
inline void CheckStateCases(const std::vector<TStateCase>& cases,
                            const std::function<bool(const kov::TStateEntry&)>& covered) {
  kov::ResetEngineState();
  std::set<std::string> cased;
  for (const TStateCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string entry = c.Name.substr(0, c.Name.find('.'));
    cased.insert(entry);
    EXPECT_NE(kov::FindStateEntry(entry), nullptr) << "not registered";
    ASSERT_TRUE(c.AtStart()) << "not at its start before the change";
    c.Change();
    EXPECT_FALSE(c.AtStart()) << "the change did not take";
    kov::ResetEngineState();
    EXPECT_TRUE(c.AtStart()) << "the reset did not put it back";
  }
  for (const kov::TStateEntry* e : kov::StateEntries()) {
    if (covered(*e)) {
      EXPECT_TRUE(cased.count(e->Name)) << e->Name << " has no case";
    }
  }
}

// Name -> header of the rows of the table that follows "Program-wide state
// lives" in docs/developers.md; empty when the file or the table is missing.
inline std::map<std::string, std::string> GuideStateTable() {
  std::ifstream in(std::string(KOV_EXAMPLES_DIR) + "/../docs/developers.md");
  std::map<std::string, std::string> rows;
  std::string line;
  bool inSection = false, inTable = false;
  while (std::getline(in, line)) {
    if (!inSection) {
      inSection = line.rfind("Program-wide state lives", 0) == 0;
      continue;
    }
    if (line.rfind("|", 0) != 0) {
      if (inTable) break;
      continue;
    }
    inTable = true;
    // | `Name` | `home` | what it holds |
    std::istringstream cells(line.substr(1));
    std::string name, home;
    std::getline(cells, name, '|');
    std::getline(cells, home, '|');
    auto ticked = [](const std::string& cell) {
      const size_t a = cell.find('`'), b = cell.find('`', a + 1);
      return a == std::string::npos || b == std::string::npos ? std::string() : cell.substr(a + 1, b - a - 1);
    };
    if (!ticked(name).empty()) rows[ticked(name)] = ticked(home);
  }
  return rows;
}

}  // namespace kovtest
