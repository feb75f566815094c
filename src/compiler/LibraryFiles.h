// Library files: the loader of every kind of library the user keeps (the
// compiled kinds are handed to solver/OutsideCalls), the libraries written in
// the equation language (Functions, Procedures and Modules, usually ".LIB")
// and the name order of the user routine table.
//
// A library text is compiled as a document is, with LoadingLibrary set: the
// routines and Modules it defines become library routines, marked with the
// library's path and help file, and stay loaded across compiles and new
// documents. A library whose text has an error is not loaded: what it made
// is taken away again, and the routines an earlier load of the same file gave
// are put back, so that a failed load loses nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Records.h"
#include "core/RoutineRecords.h"

namespace kov {

// Loads one library file by its extension: ".dlf", ".dlp", ".fdl", ".dll" and
// ".so" are compiled libraries (solver/OutsideCalls); any other extension is
// a library text. A library text loaded already (a routine or Module records
// its path) is left as it is with Quiet set; otherwise the user is asked
// "Library file NAME has been previously loaded.  Reload?" and it is loaded
// again only on OK. The equations editor keeps its text. Returns true when
// the library is loaded afterwards; a failure has shown its message and left
// ErrorCode set. The document must be compiled again afterwards.
bool LoadLibraryFile(const std::string& fileName, bool quiet);

// The text of a library file read into Raw: a library document's equations
// text (converted to the program's decimal separator); else, for a plain text
// library (PlainLibrary), its text converted from the separator its "{$DS"
// prefix names (else "."); else the file as a text (Converted false: its
// lines are still in the separator they were written with). False, with the
// message shown and ErrorCode set, for a damaged library document.
bool LibraryDocumentTextOf(const std::vector<uint8_t>& raw, const std::string& path, std::string& text,
                           bool plainLibrary, bool* converted = nullptr);

// The full path that identifies a library file (absolute, "." and ".."
// resolved).
std::string LibraryPathOf(const std::string& fileName);
// True when a routine or a Module of a library was loaded from Path.
bool IsLibraryTextLoaded(const std::string& path);
// True while the library text at Path is being loaded (it, or a library it
// includes, is being compiled).
bool IsLibraryTextBeingLoaded(const std::string& path);
// The help file of the library at Path: the path with its extension replaced
// by ".CHM", ".HTM", ".PDF" or ".HLP" (either case), the first that exists;
// "" when none does.
std::string LibraryHelpFileOf(const std::string& path);

// Sorts the entries Lo to Hi of the routine table by upper-case name (equal
// names keep their order); nothing when Lo + Hi is below 2. Compiled calls
// find their routines by name where the order changed them.
void SortUserRoutines(int32_t lo, int32_t hi);

// One load of a library text in progress (LoadLibraryFile, and $INCLUDE of a
// library inside a compile pass).
struct TLibraryTextLoad {
  std::string Path;
  std::string HelpFile;
  // The routines an earlier load of the same file gave, taken out of the
  // table while the text compiles: disposed when it compiles, put back when
  // it fails.
  std::vector<std::unique_ptr<TRoutineRec>> Replaced;
  // The library being loaded when this one began (its errors name it again),
  // and what that load had made so far.
  std::string OuterFileName;
  std::vector<TRoutineRec*> OuterRoutines;
  std::vector<TProblemRec*> OuterProblems;
};
// Before the text is compiled: clears the marks of what a load makes and
// takes the earlier load's routines out of the table.
void BeginLibraryTextLoad(TLibraryTextLoad& load, const std::string& path);
// After it: marks what the load made as the library's (and lists the
// library), or, when Failed, takes it away again and puts back the earlier
// routines.
void EndLibraryTextLoad(TLibraryTextLoad& load, bool failed);

}  // namespace kov
