// The tables of the document: one form per kind, the tables of the tabbed
// kinds, the counts of each kind's current table and the Solve Table run in
// progress. The File/New reset of the app layer empties it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tables/TableModel.h"

namespace kov {

struct TTableState {
  // [1..4] by kind; null until the form of that kind is created.
  std::array<std::unique_ptr<TTableForm>, 5> TableForms;
  // The kind of the form about to be created.
  int32_t NewTableKind = 0;
  // True while a caller reports a failed table write itself (the queued
  // table saves of a calculation list it as a warning): the writer leaves
  // its message pending in ErrorCode and shows nothing.
  bool WriteFailureToCaller = false;
  // [1..4] by kind: the tables of the tabbed kinds (1 and 2), in tab order.
  std::array<std::vector<std::unique_ptr<TTableRec>>, 5> TableLists;
  // [1..4] by kind: rows and columns of the current table; -10 and 0 once a
  // form has been destroyed.
  std::array<int32_t, 5> TableRows{};
  std::array<int32_t, 5> TableCols{};
  // The variable index (1-based, main program) of each column of the current
  // parametric table; [0] unused.
  std::vector<int16_t> ParamTableVarIndex;
  // The number of variables prepared in ParamTableVarIndex for a new
  // parametric table; afterwards the new table's column count.
  int32_t ParamColumnCount = 0;
  // The lowest first index of the array elements shown in the arrays table:
  // row r of that table shows index ArraysFirstRow + r - 1.
  int32_t ArraysFirstRow = 1;
  // [variable index of the main program]: the arrays-table column that shows
  // the variable, 0 when none (entries beyond the end count as 0).
  std::vector<int16_t> ArraysColumnLink;
  // The run range of the current parametric table.
  int32_t FirstRun = 0, LastRun = 0;
  // The run being solved, 0 outside Solve Table; the table being solved.
  int32_t TableRunNumber = 0;
  std::string CurrentTableName;
  // 1 when an equation setting a Lookup cell beyond the table must ask first.
  uint8_t AskToGrowLookup = 1;

  void Reset();
};

extern TTableState Tables;

}  // namespace kov
