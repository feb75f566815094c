// What the main frame's table-file, option, window and help commands decide,
// without the windows: the parametric-table file proposed for storing, the
// Delete Tables dialog's caption and its deletion, when the auto-save copy
// is written, the File and Help menus' states, the macro file name,
// the uncertainty macro line, and the update check's reading of a version
// text. The windows (app/ui) ask these and do what they say.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kov {

// ---- State of the commands -------------------------------------------------------
struct TFrameCommandState {
  // Macro recording: while on, commands that the macro language can repeat
  // append their macro line through RecordMacroLine.
  bool MacroRecording = false;
  std::string MacroFileName;
  std::function<void(const std::string&)> RecordMacroLine;
  // The update check asks the maker's server for the newest version text
  // only when the user allowed it; off by default. It never downloads or
  // starts a program: at most it opens the download page in the browser.
  bool UpdateCheckAllowed = false;
  // Milliseconds a network request may take, three times over.
  int32_t NetworkTimeout = 5000;
  // A modal dialog of the program is open (the auto-save waits).
  bool DialogActive = false;
  // The textbook whose menu is shown, and the help of the problem last opened
  // (both the file system's names), and that help's title (program's text).
  std::string TextbookFileName, TextbookHelpFile, TextbookHelpTitle;
  void Reset() { *this = {}; }
};

// Records Line when macro recording is on and a recorder is installed.
void RecordMacroLine(const std::string& line);
// The same for a line that names the file FileName (the file system's
// name): a name the macro's text cannot hold would play back as another
// file, so instead of the line the user is told, once, why it is missing.
void RecordFileMacroLine(const std::string& line, const std::string& fileName);

// The maker's web pages (the Help menu's web site and the download page of
// the update check) and the version text the update check reads.
inline constexpr const char* MakerWebSite = "https://www.quorlan.example/kov/";
inline constexpr const char* MakerDownloadPage = "https://www.quorlan.example/kov/download.html";
inline constexpr const char* MakerVersionText = "https://www.quorlan.example/kov/kov_version.txt";

// ---- Parametric table files and Delete Tables ---------------------------------------
// The file name proposed for storing the table of tab Caption: the caption
// with every ":" a blank, then ".par".
std::string ProposedParametricTableFileName(const std::string& caption);
// The table name of a retrieved file: the name without folder, cut before
// its first ".PAR" (any case).
std::string TableNameFromParametricFile(const std::string& path);
// The Delete Tables dialog's caption: "Delete 2 Lookup tables".
std::string DeleteTablesCaption(int32_t kind, int32_t selected);
// The dialog's list lines: "1. Table 1", one per table of the kind in tab order.
std::vector<std::string> DeleteTablesList(int32_t kind);
// Deletes the tables of Kind numbered Selected (1-based, any order) from
// the last to the first, recording "DELETELOOKUP 'name'" for each lookup
// table while macro recording is on. When none remains the kind's window
// and list are freed. The document counts as changed and the compiled state
// is forgotten. Returns the number deleted.
int32_t DeleteTables(int32_t kind, std::vector<int32_t> selected);

// ---- Auto-save ---------------------------------------------------------------------------
struct TAutoSaveConditions {
  bool EditorModified = false;
  bool DialogActive = false;
};
// True when a tick may write a copy: the editor has changes and no batch
// run, macro, outside control, distributable program or modal dialog is in
// the way.
bool AutoSaveMayRun(const TAutoSaveConditions& c);

// ---- File menu ----------------------------------------------------------------------------
struct TFileMenuState {
  bool Refused = false;  // a calculation runs: nothing changes (ErrorCode 58)
  bool SaveChecked = false;
  bool StandAlone = true, LaTeXReport = true, Open = true, New = true, Merge = true, Save = true,
       SaveAs = true, LoadLibrary = true, Macro = true, LoadTextbook = true;
  std::string MacroCaption;  // message 557 or 558
};
TFileMenuState FileMenuState();
// A macro file named without an extension records into name + ".emf".
std::string MacroFileNameWithExtension(const std::string& name);

// ---- Uncertainty macro line --------------------------------------------------------------
struct TMeasuredUncertainty {
  std::string Name;
  bool Relative = false;
  std::string UncertaintyText;  // the uncertainty in the variable's format
};
// "UNCERTAINTY a, b, x=R0.01, y=A0.5": the calculated names, then the measured.
std::string UncertaintyMacroLine(const std::vector<std::string>& calculated,
                                 const std::vector<TMeasuredUncertainty>& measured);

// ---- Help menu -------------------------------------------------------------------------------
struct THelpMenuState {
  bool Refused = false;
  bool NewFeatures = false, LibraryHelp = false, InstantUpdate = false;
};
// NewFeaturesExists: ProgramDir's "NewFeatures.htm" exists.
THelpMenuState HelpMenuState(bool newFeaturesExists);
// The help file of Help > "Help for External Libraries" item Tag: every "&"
// removed, cut to 255 characters; "" for a tag out of range.
std::string LibraryHelpFileOfItem(int32_t tag);

// What the update check makes of the version text the server gave.
enum class TUpdateVerdict : uint8_t {
  NoAnswer,  // an empty first line: no message
  Current,   // message 688
  Newer,     // message 687 offers the download page
};
// The first line of Text, a leading "V" or "v" removed.
std::string VersionFromText(const std::string& text);
// Compared with the program's version exactly (case counts).
TUpdateVerdict CompareVersion(const std::string& version, const std::string& programVersion);

}  // namespace kov
