/*
 * Gives each library text a small number that a statement can carry, and turns a statement back
 * into the place its message names. The number is an index plus one into
 * Workspace.LibraryTextNames, so reordering that list would make stored numbers name other files.
 * PlaceOfStatement relies on 0 meaning the equations text.
 */
#include "core/StatementPlace.h"

#include <limits>

#include "core/Records.h"
#include "core/WorkspaceState.h"

namespace kov {

namespace {
std::string WithoutFolder(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

int16_t LibraryTextNumber(const std::string& path) {
  std::vector<std::string>& names = Workspace.LibraryTextNames;
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == path) return static_cast<int16_t>(i + 1);
  // The list stops at 32767 names, the largest int16_t, so the cast below cannot wrap.
  if (names.size() >= static_cast<size_t>(std::numeric_limits<int16_t>::max())) return 0;
  names.push_back(path);
  return static_cast<int16_t>(names.size());
}

std::string LibraryTextPath(int32_t n) {
  const std::vector<std::string>& names = Workspace.LibraryTextNames;
  return n >= 1 && static_cast<size_t>(n) <= names.size() ? names[static_cast<size_t>(n) - 1]
                                                           : std::string();
}

bool InEquationsWindow(const TEquationRec* e) {
  return e && e->LibraryText == 0 && e->StartPos >= 0;
}

TStatementPlace PlaceOfStatement(const TEquationRec* e) {
  TStatementPlace place;
  if (!e) return place;
  if (e->LibraryText != 0) {
    place.Library = true;
    place.LibraryFile = WithoutFolder(LibraryTextPath(e->LibraryText));
    place.LibraryLine = e->LineNumber > 0 ? e->LineNumber : 0;
    return place;
  }
  place.Start = e->StartPos;
  place.End = e->EndPos;
  place.Line = e->LineNumber;
  return place;
}

std::string LibraryPlaceText(const std::string& fileName, int32_t line) {
  return "Library file " + fileName + (line > 0 ? ", line " + std::to_string(line) : "") + ": ";
}

}  // namespace kov
