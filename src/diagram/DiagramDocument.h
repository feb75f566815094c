// The diagram's two sections of a document: the diagram section (background,
// then one run of 75-byte records: the window records, the text items with
// their drop-down strings, the hot areas with their child windows, the
// buttons) and the diagram objects section (drawing objects with group
// members, the report window's text, the check boxes and radio groups).
//
// Reading fills a TDiagramModel; writing writes it back. A model read from a
// file and written again gives the same bytes on every later save: fields
// this program gives no meaning are kept in each record's raw bytes, and a
// background picture is kept as the bytes read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/BinaryIO.h"
#include "core/Globals.h"
#include "diagram/DiagramModel.h"

namespace kov {

// The diagram section of a file of that version (from 3.51); the model is
// emptied first. False when the section is cut short or impossible (the
// items read so far stay). A file before 5.5 keeps a child window's
// background in a file of its own beside the document: DocumentFolder is
// where that is looked for.
bool ReadDocumentDiagram(TByteReader& R, Extended Version, TDiagramModel& M,
                         const std::string& DocumentFolder = std::string());
// Legacy: the legacy layout (child backgrounds are not written there).
void WriteDocumentDiagram(TByteWriter& W, bool Legacy, const TDiagramModel& M);

// The diagram objects section (from 4.43); ReportText receives the report
// window's text when the section has a report record (HasReport).
bool ReadDiagramObjectsSection(TByteReader& R, Extended Version, TDiagramModel& M, std::string& ReportText,
                               bool& HasReport);
// Legacy: 67-byte records, no group members, report record, check boxes or
// radio groups.
void WriteDiagramObjectsSection(TByteWriter& W, bool Legacy, const TDiagramModel& M,
                                const std::string& ReportText);

// What the legacy layout cannot carry of the model: "diagram",
// "diagram drawings" joined by " and "; empty when nothing is lost.
std::string DiagramLeftOutOfLegacy(const TDiagramModel& M);

// After a document is read: every window's background picture (the main
// window's and each child window's) becomes a picture object of that
// window's level at the end of the object list, at the background's place
// and size, where the drawing tools reach it; the background goes. A picture
// whose size is neither stored nor measured (the window layer measures;
// batch runs do not) stays the window's background.
void ConvertDiagramBackgrounds(TDiagramModel& M);
// The window layer's measure of a picture's own size in pixels; false when
// the bytes are no picture it can read.
using TDiagramPictureSizeHook = bool (*)(const std::vector<uint8_t>& Bytes, int32_t& Width, int32_t& Height);
// Returns the hook it replaces.
TDiagramPictureSizeHook SetDiagramPictureSizeHook(TDiagramPictureSizeHook Hook);

// Files before 4.815 kept a drop-down list in the item's text: the numbers
// of its lines, separated by blanks, in the list of strings that the file
// carries after the diagram (Stored, numbered from 1). Every drop-down list of
// M is filled from them: a number outside Stored gives the placeholder
// string; the stored selection stays (the first line when it lies outside
// the list), the item's text becomes the selected line and its value that
// line's string number.
void FillStoredDropDowns(TDiagramModel& M, const std::vector<std::string>& Stored);

// One text item as its stored head, and back (the text is not in the head).
TRunHead EncodeTextHead(const TDiagramTextRec& T);
void DecodeTextHead(const TRunHead& H, TDiagramTextRec& T);

}  // namespace kov
