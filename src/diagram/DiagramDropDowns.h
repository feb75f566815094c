// The drop-down lists of string inputs, without the control: how one line of
// an owner-drawn list is laid out (subscripts, superscripts, Greek letters,
// dots and bars, as names are drawn), and the strings file that is read
// again when its list drops down.
#pragma once

#include <string>
#include <vector>

#include "core/Globals.h"
#include "diagram/DiagramPaint.h"

namespace kov {

// One line of an owner-drawn list, with U and V from the point where the
// line starts (2 pixels right of and below the line's rectangle).
struct TDropDownLineLayout {
  std::vector<TDiagramTextRun> Runs;
  std::vector<TDiagramTextMark> Marks;
  int Width = 0;  // the drawn width plus 2: what fitting and printing measure
};

// Lays out Line as an owner-drawn list draws it: only the part before "//";
// text between single quotes as it stands (the quotes not drawn); "\s" to
// "\n" in the Symbol font; "_" a subscript (a Greek letter's name after it
// drawn as that letter), "^" or "|" a superscript, "\u" and "\d" the same;
// a blank, "/", "]", "=" or "-" back on the line; "\_" a bar, "\^" a caret
// and "\." a dot (of radius FontSize / 8 x Scale, at least 1) over the
// character before; character code 1 back to the list's own font.
TDropDownLineLayout LayoutDropDownLine(const std::string& line, const TDiagramTextMetrics& metrics, int fontSize,
                                       double scale);

// Gives Item the lines of its strings file, keeping the selected line by its
// text (the first line when it is gone). Returns true when the selected
// text changed.
bool ReplaceDropDownStrings(TDiagramTextRec& item, const std::vector<std::string>& lines);

// The full name of strings file Name: found as named or along the search
// folders, else, for a bare name, in the program's folder (where the strings
// dialog keeps only the bare name of a file chosen there); empty when none.
// Name is the file system's name (TextFileName of the item's string).
std::string StringsFilePath(const std::string& name);

enum class TStringsFileCheck { None, Unchanged, Reread, Forgotten };
// When the list of Item drops down: an item with a strings file whose date
// differs from FileTime (the date of the file when it was last read, 0
// never) reads it again and remembers its date; a file that cannot be
// found any more leaves the lines as they are and the item forgets it
// (StringsFile 0).
TStringsFileCheck RereadStringsFile(TDiagramTextRec& item, Extended& fileTime);

}  // namespace kov
