// The document as the main frame's commands see it: its file name, the
// auto-save copy, the recently used documents and the frame caption, with
// the rules that keep them (no window here; the frame calls these).
#pragma once

#include <string>
#include <vector>

#include "app/SolveCommand.h"

namespace kov {

struct TDocumentState {
  // Full path of the open document; empty for an untitled document.
  std::string DocumentFileName;
  // Path of the auto-save copy (document folder + "~" + file name).
  std::string AutoSaveFileName;
  // The document's file name without a final ".KOV" (at most 30 characters).
  std::string DocumentTitle;
  // The application title (task bar): instance name, then the document.
  std::string ApplicationTitle = "KOV";
  // The caption last given to the frame.
  std::string LastCaption;
  // (The recently used documents are Settings.RecentFileList, kept in the
  // preferences file.)
  // "KOV" for the first copy, "KOV(2)" ... (the instance numbering).
  std::string InstanceName = "KOV";
  // The program is to end (set by Exit once the save question was answered).
  bool ExitConfirmed = false;

  void Reset() { *this = {}; }
};

// Opening Name: it moves to the newest place (a name of 3 characters or
// fewer is not kept), then the oldest entries go while the list holds more
// than Count.
void NoteOpenedDocument(std::vector<std::string>& recent, const std::string& name, int count);
// Saving under Name: appended when new (and longer than 3 characters), the
// oldest entry then deleted once when the list holds more than 6; a name
// already listed leaves the list as it is. True when the list changed.
bool NoteSavedDocument(std::vector<std::string>& recent, const std::string& name);
// The captions of the recent-file items, newest first: "1. path", "2. ...".
// Like the frame's caption they are window texts in UTF-8: a name is shown
// as the file system has it, also one the program's text cannot hold.
// Entry i of the result opens RecentFiles[count - 1 - i].
std::vector<std::string> RecentFileCaptions(const std::vector<std::string>& recent);

// The file name part of Path, cut to MaxLen characters, with a final ".KOV"
// (any case) removed.
std::string DocumentTitleOf(const std::string& path, size_t maxLen = 30);
// The frame caption: "KOV:  " + the document's path, with " (Complex
// Mode)" in complex algebra; in a distributable program "KOV Distributable  "
// + the program's file name + ":  " + the packaged program's name. In UTF-8,
// the names as the file system has them.
std::string FrameCaptionText(const std::string& documentFileName, bool complexAlgebra,
                             bool distributable, const std::string& exeName,
                             const std::string& packagedName);
// The question before a changed document is replaced (message 509 for an
// untitled document, else 511 with its name), in UTF-8: the name as the
// file system gives it, every character of it.
std::string SaveChangesQuestion(const std::string& documentFileName);
// The refusal of a command that would replace or end a document with
// changes that are not saved (Command names it: "the outside command RUN").
void RefuseLosingWork(const std::string& command);
// The auto-save copy's path of a document: its folder + "~" + its name.
std::string AutoSavePathOf(const std::string& documentFileName);

// The file types of the Save As dialog, in the order offered: KOV file,
// library, export, text, compressed KOV file.
inline constexpr const char* SaveAsExtensions[] = {".KOV", ".LIB", ".XPT", ".TXT", ".KOZ"};
// The type (1 to 5) the Save As dialog starts with for a document of that
// name: the one of its extension, the KOV file otherwise.
int SaveAsTypeOf(const std::string& fileName);
// The name typed in the Save As dialog with the extension of the chosen type
// (1 to 5) added when its file part has no extension.
std::string WithTypeExtension(const std::string& typed, int type);
// The longest path the system opens, and whether Path is longer (or one of
// its parts longer than the longest file name).
size_t LongestPath();
bool PathTooLong(const std::string& path);

// The status line after a Solve or Check: what it came to.
std::string OutcomeStatusText(const TSolveResult& outcome);

// The window placement file ("KOV.ini"): a line "1", then the window state
// (0 normal, 1 minimised), left, top, width and height. Written through a
// temporary file; false when it could not be written.
bool WriteWindowPlacement(const std::string& path, int state, int left, int top, int width,
                          int height);
// The placement is this user's setting: written into the user's settings
// folder (app/StartUp.h: UserSettingsFile), so that a read-only installation
// keeps it and users of one installation do not overwrite each other's; a
// "KOV.ini" beside the program (ExeDir) is the default read when the user
// has none of their own.
constexpr const char* WindowPlacementBaseName = "KOV.ini";
std::string WindowPlacementFile();
std::string WindowPlacementFileToRead(const std::string& exeDir);
// Reads it back; false when the file is missing or unreadable or its width or
// height is below 1 (the frame then keeps its own placement).
bool ReadWindowPlacement(const std::string& path, int& state, int& left, int& top, int& width,
                         int& height);

}  // namespace kov
