// The list of library files that load when the program starts
// ("LibraryManager.txt": one "name Y" or "name N" a line, sorted),
// and textbook files (".TXB"): a book's chapters and problems as a menu, and
// the problem lines of one menu entry as the problem index lists them.
// Every path given to or returned by these is the file system's name, used as
// it is.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kov {

// ---- Library manager -------------------------------------------------------------
// The list file is the user's own, with the installation's copy in the
// program's "USERLIB" folder as the default (app/UserLibraryFolder.h).

struct TLibraryEntry {
  std::string Name;
  bool Load = false;
  bool System = false;  // a name holding "KOV_SYSTEM": always loaded
};

// Reads the list (missing file: empty). Leading blanks are removed, lines
// of two characters or fewer ignored, the last character is the flag ("Y"
// or "y" loads) and the line less its last two characters the name. The
// list comes back sorted by name, case ignored. The names are the file
// system's: a file that is not UTF-8 as a whole (an older list written as
// Windows-1252 text) has its names converted from Windows-1252.
std::vector<TLibraryEntry> ReadLibraryManagerFile(const std::string& path);
// Writes the list in its order, "name Y" or "name N" a line ended by CR LF,
// whole, making its folder when missing (a failed write keeps the old file).
// False, with the failure shown, when it cannot be written.
bool WriteLibraryManagerFile(const std::string& path, const std::vector<TLibraryEntry>& entries);
// "All" ticks every entry; "None" unticks every entry but system libraries.
void TickAllLibraries(std::vector<TLibraryEntry>& entries, bool load);
// The help file of a library: the first of its name with ".CHM", ".HLP",
// ".PDF", ".HTM" or ".TXT" (either case) in place of its extension that
// exists; "" when none.
std::string LibraryHelpFile(const std::string& libraryPath);

// ---- Textbooks --------------------------------------------------------------------
struct TTextbookMenuEntry {
  int32_t Tag = 0;        // the entry's number in file order, from 1
  std::string Caption;
  bool Chapter = true;    // ">" line; false for a ">>" problem entry
  int32_t ParentTag = 0;  // the chapter of a problem entry (0: none)
  bool HasProblems = false;  // a chapter with ">>" entries only opens its submenu
};

struct TTextbookMenu {
  bool Ok = false;          // false: message 394 (not format 1) or unreadable
  std::string Caption;      // line 1
  std::vector<TTextbookMenuEntry> Entries;
};
TTextbookMenu ReadTextbookMenu(const std::string& path);

struct TTextbookProblem {
  std::string Title, Document, HelpFile, Fourth;
  bool IsHeading() const { return Document == "-"; }
};

struct TTextbookIndex {
  std::array<std::string, 3> Headings;
  std::vector<TTextbookProblem> Problems;
  bool Error = false;  // a problem line without its "|" separators (message 421)
};
// The problem lines of entry EntryNumber (lines after its entry line up to
// the next entry line), with the headings in force there.
TTextbookIndex ReadTextbookIndex(const std::string& path, int32_t entryNumber);

// A document or help-file name of a textbook as a path: "..\" or "../" at
// its start means the program folder, an absolute name stays, anything else
// is relative to the textbook's folder. Back slashes become slashes. Name is
// a line of the book (the program's text, as ReadTextbookIndex gives it);
// the folders and the result are the file system's names.
std::string ResolveTextbookPath(const std::string& name, const std::string& textbookFolder,
                                const std::string& programDir);
// Help files that may be shown by the desktop's viewer: documents only
// (".chm", ".hlp", ".pdf", ".htm", ".html", ".txt"), never programs.
bool IsViewableHelpFile(const std::string& path);

}  // namespace kov
