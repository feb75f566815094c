// The document file: saving the workspace as a binary document (".KOV"), a
// compressed document (".KOZ"), a library file (".LIB") or a plain text, and
// reading any of them back. The sections' own layouts are in their files
// (DocumentEquations, DocumentVariables, DocumentStrings, DocumentSections,
// DocumentKeptSections, tables/TableFiles); the writer is DocumentWriter.cpp
// and the reader DocumentReader.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/BinaryIO.h"
#include "core/HelpText.h"
#include "core/Globals.h"

namespace kov {

// Most variables one problem of a document may hold.
constexpr int32_t MaxDocumentVariables = 12000;
// Version text of the legacy layout.
constexpr const char* LegacyVersionText = "5.182";
// Largest document the reader takes (a compressed one once expanded).
constexpr size_t MaxDocumentBytes = size_t(256) << 20;

// Writes the workspace to FileName. SaveAsOld: the legacy layout. PurgeVars:
// variables that nothing uses are left out and the rest renumbered.
// AutoSaveCopy: a copy (auto-save, report) that leaves DocumentSaved alone.
// The file is written whole to a temporary file in the same folder and only
// then put in place of the old one, so a failed save keeps the previous file.
// Failures are reported to the user.
void SaveDocument(const std::string& FileName, bool SaveAsOld, bool PurgeVars,
                  bool AutoSaveCopy);

// Reads FileName into the workspace, or with Merge inserts its equations text
// at the caret of the equations window and reads nothing else. True when the
// file was read, fully or up to an error (an early stop is reported and marks
// Workspace.Document.ReadIncomplete); false when it was not found, not
// readable, refused or cancelled: the workspace is then left as it was.
bool ReadDocument(bool Merge, const std::string& FileName);

// What a read of a document came to. Incomplete: the file could not be read
// whole (a section is damaged, cut short or missing for the file's version);
// what was read is in the workspace, the user has been told, and the
// document is not marked saved. Such a read must never be taken for the
// document: a batch run refuses it, and a window must not treat it as the
// file's contents (saving it over the file would lose what was not read).
enum class TDocumentRead { NotRead = 0, Complete = 1, Incomplete = 2 };
// ReadDocument with the outcome told apart (ReadDocument is true for both
// Complete and Incomplete).
TDocumentRead ReadDocumentFile(bool Merge, const std::string& FileName);

// The two writers SaveDocument calls: the document's bytes for FileName's
// kind (".KOV", ".LIB") in the current or the legacy layout. False (with the
// message shown) when the document cannot be written as asked.
bool WriteDocument(const std::string& FileName, bool PurgeVars, TByteWriter& W);
bool WriteLegacyDocument(const std::string& FileName, bool PurgeVars, TByteWriter& W);

// The compiler's LibraryDocumentText hook: the equations text of a library
// document in Bytes, or of a plain text library when PlainLibrary, converted
// to the program's decimal separator (1), no library document (0), or a
// damaged one, reported (-1).
int LibraryDocumentText(const std::vector<uint8_t>& Bytes, const std::string& FileName,
                        bool PlainLibrary, std::string& Text);

// False, with message 399, when Length exceeds MaxEquationTextLength.
bool CheckTextLimit(int64_t Length);

// The checked write: true when Written equals Requested and IOCode is 0;
// otherwise the I/O error is shown once (a short write as 389), WriteFailed
// is set and false returned. ResetWriteFailed starts a new save.
bool WriteFailed();
void ResetWriteFailed();

// ".KOZ": a zip archive holding one binary document. CompressDocument puts
// Document (the bytes of the ".KOV") into the archive ArchiveName, named after
// it with the ".KOV" extension, through a temporary file (an existing archive
// is replaced only when the new one is complete). ExtractCompressedDocument
// reads the archive's first entry into Document, never writing, renaming or
// deleting a file. Both report their failures and return false.
bool CompressDocument(const std::string& ArchiveName, const std::vector<uint8_t>& Document);
bool ExtractCompressedDocument(const std::string& ArchiveName, std::vector<uint8_t>& Document);

// Whether compressed documents can be packed (Pack) or unpacked: the
// document hook when set, else the zip library. False after message 620
// ("The Zip/UnZip capability is not enabled.") was shown.
bool CompressionAvailable(bool Pack);

// Writes Bytes to FileName through a temporary file in the same folder that
// is renamed over FileName only when every byte was written. False with the
// I/O error shown otherwise (the old file is untouched).
bool WriteWholeFile(const std::string& FileName, const std::vector<uint8_t>& Bytes);

// Upper-case extension of a file name with its dot (".KOV"), at most 4 characters.
std::string DocumentExtension(const std::string& FileName);

// ---- Hooks the windows (or the other file kinds) set ------------------------
struct TDocumentHooks {
  // Inserts Text at the caret of the equations window (Merge). Unset: the
  // text replaces the selection of the engine's equations editor.
  void (*InsertTextAtCaret)(const std::string& Text) = nullptr;
  // Applies Workspace.Document.ReopenPlan to the windows after a read.
  void (*ApplyReopenPlan)() = nullptr;
  // Told of every section the reader reads after the text: its name, where
  // it starts and ends in the file, and whether it was read whole.
  void (*SectionRead)(const char* Name, size_t Start, size_t End, bool Whole) = nullptr;
  // Called after a successful save or read with the document's file name.
  void (*DocumentNamed)(const std::string& FileName) = nullptr;
  // The report window puts its rich text into Workspace.Document.ReportText
  // (called by the writer just before the report record is written).
  void (*StoreReportText)() = nullptr;
  // The equations window puts its highlighting into Workspace.Document
  // (EquationStyles with HasStyles; called by the writer just before the
  // equations text is taken). Unset: the styles read with the document stay.
  void (*StoreEquationStyles)() = nullptr;
  // A document was read: the equations window shows the highlighting of
  // Workspace.Document.EquationStyles when HasStyles is set.
  void (*EquationStylesReplaced)() = nullptr;
  // Workspace.Document.ReportText was replaced as a whole (a document was
  // read, the workspace was reset): the report window loads it.
  void (*ReportTextReplaced)() = nullptr;
  // Replaces the open document by the one at FileName (the file system's
  // name: a macro's text name was made one where it was read) as the
  // program's own Open does: with AskFirst, unsaved changes are asked about (or, with
  // nobody to ask, refused); the file becomes the document (caption, Save
  // target, recent files), the windows showing the old document's results
  // are cleared and the equations are checked. A refusal is NotRead with
  // ErrorCode set. Set by the windowed program; unset, a macro's OPEN reads
  // the file itself.
  TDocumentRead (*OpenDocument)(const std::string& FileName, bool AskFirst) = nullptr;
  // Replaces the open document by an empty one as the program's own New
  // does, after the same question (or refusal) as OpenDocument; false, with
  // ErrorCode set, when refused. Unset, a macro's NEW empties the engine's.
  bool (*NewDocument)(bool AskFirst) = nullptr;
  // Whether the zip library can pack (Pack) or unpack compressed documents.
  // Unset: the library is asked (ZipAvailable, UnzipAvailable).
  bool (*ZipCapability)(bool Pack) = nullptr;
};
TDocumentHooks& DocumentHooks();

// The report window's text as the window shows it now, put into
// Workspace.Document.ReportText first; without a report window, the text the
// document holds. Every writer of the report (the document, the LaTeX
// report, a print) takes it from here, never from what was stored last.
const std::string& ReportTextAsShown();

}  // namespace kov
