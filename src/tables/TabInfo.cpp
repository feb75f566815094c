#include "tables/TabInfo.h"

#include "core/TextUtil.h"
#include "tables/LookupFiles.h"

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

bool SaveTabTable(const std::string& fileName, int32_t kind, int32_t filterIndex) {
  const size_t slash = fileName.find_last_of('/');
  if (slash != std::string::npos) AddSearchDirectory(fileName.substr(0, slash));
  const bool lookupHeader = filterIndex == 3;
  const bool headers = filterIndex == 2 || filterIndex == 3;
  return WriteLookupFile(fileName, kind, false, false, false, false, headers, lookupHeader);
}

}  // namespace kov
