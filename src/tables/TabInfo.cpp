/*
 * Gives a table or plot tab its caption and save filters, completes a chosen file name, writes the
 * table file and moves a table to another tab. One filter index ties the saving steps together:
 * WithFilterExtension uses it to find a pattern and SaveTabTable to decide on headings, so the
 * tests there must follow the order of the entries in TableSaveFilter. MoveTableTab works on the
 * shared lists in Tables and leaves record order, TableNo and the form's tab in step.
 */
#include "tables/TabInfo.h"

#include <utility>

#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "tables/LookupFiles.h"
#include "tables/TableEditing.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"

namespace kov {

std::string TabInfoCaption(int32_t kind, int32_t tabNo) {
  if (kind == 0) return "Information for Plot " + std::to_string(tabNo);
  const char* what = kind == 1 ? "Parametric " : kind == 2 ? "Lookup " : kind == 3 ? "Arrays " : "Integral ";
  return std::string("Information for ") + what + "Table " + std::to_string(tabNo);
}

const char* TableSaveFilter() {
  return "Data only (*.txt)|*.txt|Column names and data (*.txt)|*.txt|"
         "KOV Lookup File Format (*.txt)|*.txt|KOV Lookup Table Format (*.lkt)|*.lkt|"
         "Data only (*.csv)|*.csv|";
}

std::string WithFilterExtension(const std::string& fileName, const std::string& filter,
                                int32_t filterIndex) {
  const size_t slash = fileName.find_last_of('/');
  const size_t dot = fileName.find_last_of('.');
  // Only a dot after the last slash counts as an extension: "a.b/data" still gets one,
  // "a.b/data.x" stays as it is.
  if (fileName.empty() || (dot != std::string::npos && (slash == std::string::npos || dot > slash)))
    return fileName;
  // The pattern of entry N is the text after its N-th "|".
  size_t at = std::string::npos;
  // Captions and patterns alternate, so pattern N follows bar 2N-1. Index 4 of TableSaveFilter
  // passes seven bars and reaches "*.lkt", which adds ".lkt"; an index below 1 counts as 1.
  for (int32_t i = 0; i < (filterIndex < 1 ? 1 : filterIndex) * 2 - 1; ++i) {
    at = filter.find('|', at == std::string::npos ? 0 : at + 1);
    if (at == std::string::npos) return fileName;
  }
  const size_t end = filter.find_first_of("|;", at + 1);
  const std::string pattern = filter.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
  const size_t star = pattern.find("*.");
  // A pattern such as "*.*" names no single extension, so the name stays unchanged.
  if (star == std::string::npos || pattern.find('*', star + 1) != std::string::npos) return fileName;
  return fileName + pattern.substr(star + 1);
}

bool SaveTabTable(const std::string& fileName, int32_t kind, int32_t filterIndex) {
  const size_t slash = fileName.find_last_of('/');
  if (slash != std::string::npos) AddSearchDirectory(fileName.substr(0, slash));
  const bool lookupHeader = filterIndex == 3;
  const bool headers = filterIndex == 2 || filterIndex == 3;
  return WriteLookupFile(fileName, kind, false, false, false, false, headers, lookupHeader);
}

bool MoveTableTab(int32_t kind, int32_t from, int32_t to) {
  if (kind != tkParametric && kind != tkLookup) return false;
  TTableForm* f = Tables.TableForms[kind].get();
  auto& list = Tables.TableLists[kind];
  const int32_t n = static_cast<int32_t>(list.size());
  if (!f || from < 0 || to < 0 || from >= n || to >= n) return false;
  // The table to be moved must be current first. The number is tested again after the tab change,
  // and a failure returns before the list is touched.
  if (f->TableNo != from + 1) {
    f->TabIndex = from;
    f->TabControl1Change();
    if (f->TableNo != from + 1) return false;
  }
  if (from == to) return true;
  // The record takes the current table's state before it moves.
  f->MultipleTableRefresh();
  std::unique_ptr<TTableRec> moved = std::move(list[static_cast<size_t>(from)]);
  // Position To is meant in the finished list, so it needs no correction after the erase: in A B
  // C, moving 0 to 2 leaves B C and then gives B C A.
  list.erase(list.begin() + from);
  list.insert(list.begin() + to, std::move(moved));
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i]) list[i]->TableNo = static_cast<int32_t>(i) + 1;
  f->TableNo = to + 1;
  f->TabIndex = to;
  Workspace.DocumentSaved = false;
  CurrentTableChanged(kind);
  return true;
}

}  // namespace kov
