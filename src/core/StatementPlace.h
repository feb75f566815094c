// Where a message about a compiled statement points. A statement of the
// equations text is selected in the equations window, and so is one of a
// text file given by $INCLUDE (at its $INCLUDE statement, the place it has
// there). A statement of a library text, compiled while the library loaded,
// has no place in the window: its messages name the library's file and the
// library's line instead, as an error while loading a library does.
#pragma once

#include <cstdint>
#include <string>

namespace kov {

struct TEquationRec;

struct TStatementPlace {
  // In the equations window: the characters Start..End (End after the last
  // one) on line Line (from 1); Line 0 is no place there.
  int32_t Start = 0, End = 0, Line = 0;
  // A library text's statement: the library's file name (without its folder)
  // and its line there (0 when its lines were not counted).
  bool Library = false;
  std::string LibraryFile;
  int32_t LibraryLine = 0;
};

// The place of statement E (none for a null one).
TStatementPlace PlaceOfStatement(const TEquationRec* e);
// Whether E stands in the equations window at E->StartPos..E->EndPos, on
// line E->LineNumber (its own place or its $INCLUDE statement's).
bool InEquationsWindow(const TEquationRec* e);
// "Library file NAME, line N: " (without the line when it is 0), which goes
// before the message of a library text's statement.
std::string LibraryPlaceText(const std::string& fileName, int32_t line);

// The number (from 1) of the library text Path among those statements were
// compiled from, taken now if it has none; 0 when no more can be numbered.
int16_t LibraryTextNumber(const std::string& path);
// The full path of library text number N; empty for 0 or an unknown number.
std::string LibraryTextPath(int32_t n);

}  // namespace kov
