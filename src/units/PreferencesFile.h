// The user's lasting settings: the preferences file "KOV.PRF" (default unit
// system, stop criteria, preferences, first-letter defaults, remembered
// folders, recent files, user name), the unit-designation lists offered for
// each unit system ("SI_DefaultUnits.unt", "Eng_DefaultUnits.unt"), the
// default variable-information file "KOV_DFLT.DVI", and the routine that
// opens a document or starts a program and waits for it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kov {

class TByteWriter;

constexpr const char* PreferencesFileBaseName = "KOV.PRF";
constexpr const char* SIUnitsListName = "SI_DefaultUnits.unt";
constexpr const char* EnglishUnitsListName = "Eng_DefaultUnits.unt";
constexpr const char* DefaultDviName = "KOV_DFLT.DVI";

constexpr int32_t PreferencesFileVersion = 3;
constexpr int MaxRememberedFolders = 15;
constexpr int MaxRecentFiles = 8;
constexpr int PreferencesPathCapacity = 255;   // a counted string of 256 bytes
constexpr int PreferencesUserNameCapacity = 128;
constexpr int DefaultDviHeaderSize = 11;

// The whole file as WritePreferencesFile writes it, from the settings in
// force (Settings.IntegrationSettings copied into its mirror first, the
// condition-number setting forced into 4..14, the counts limited).
std::vector<uint8_t> EncodePreferencesFile();

// Writes the file whole (a failed write keeps the old file and shows the I/O
// error), then reads it back so that the written values are the ones in
// force. Does nothing in a distributable program. False on failure.
bool WritePreferencesFile(const std::string& FileName);
// Reads the file. True when the whole file was read; the values then become
// the ones in force. A missing, truncated or corrupted file shows the I/O
// error and returns false, and leaves every setting as it was.
bool ReadPreferencesFile(const std::string& FileName);
// The same for a file a document names ($INCLUDE): its settings come into
// force for the run, but the user's folders, recent documents and name stay,
// the program's data folder is not moved, and the file does not become the
// one written at the end (Settings.PreferencesFileName is left alone).
bool ReadPreferencesFile(const std::string& FileName, bool Included);
// The user's own file at the program's start: one that cannot be read whole
// (unreadable, empty, cut short, damaged) leaves the factory settings in
// force without a message, every start, until the user next stores the
// settings and so replaces it. Report false keeps any failure quiet.
bool ReadPreferencesFileQuietly(const std::string& FileName);
bool ReadPreferencesFile(const std::string& FileName, bool Included, bool Report);

// A preferences file a document includes brings settings for that document
// only: the user's own settings in force before the first such file are
// kept, and come back when the document goes (ResetWorkspace) and before
// the user's preferences file is written at the end. Restore does nothing
// when no included file was read since. Forget makes the settings in force
// the user's own (the user stored them in a preferences file of his).
void RestoreUsersOwnPreferences();
void ForgetUsersOwnPreferences();
// True while an included preferences file's settings are in force.
bool IncludedPreferencesInForce();

// The unit-designation list file of unit system System (0 SI, 1 English) in
// Folder (with or without a trailing '/').
std::string UnitDesignationsFileName(const std::string& Folder, int System);
// The list is this user's own: it is written into the user's settings folder
// (set at start-up; empty: none known, the data folder's file is then
// written) and read from there when the user has one, else from the
// program's data folder, which holds the list every user starts from and may
// be read-only and shared.
void SetUserUnitDesignationsFolder(const std::string& Folder);
// That folder (empty: none known); the user's named constants live there too.
const std::string& UserListsFolder();
std::string UnitDesignationsFileToRead(int System);
// Loads Settings.UnitDesignations from Settings.DefaultUnitsFileName (one
// designation a line). False when the file cannot be read (list unchanged).
bool LoadUnitDesignations();
// Writes the list back when it was loaded and changed; failures are ignored.
// A list a document included from outside its own folder (IncludedUnitsList)
// is someone else's file: it is written only when the user agrees (asked
// once; No drops the change).
void SaveUnitDesignations();
// The units list a document's $INCLUDE read from outside the document's
// folder, and that folder (empty File: none).
struct TIncludedUnitsList {
  std::string File;
  std::string DocumentFolder;
};
TIncludedUnitsList& IncludedUnitsList();

// Reads the first-letter defaults from ProgramDir's "KOV_DFLT.DVI" when it
// exists (an 11-byte header, then the 1,664-byte table). False when it exists
// but cannot be read whole (shown; the defaults stay as they were).
bool ReadDefaultVarInfoFile();

// Opens a document with the desktop's opener, or starts a program (a name
// ending in ".exe", or an executable file without extension) with the name as
// its only argument, never through a shell, and waits until it ends (the
// opener's own process for a document). False, with message 374 or 635 shown,
// when it cannot be done. FileName is written in the program's text (a
// macro's RUN line, a document's link): it becomes the file system's name
// here (TextFileName).
bool RunAndWait(const std::string& FileName);
// RunAndWait without the message: false with Message the number of the
// failure (374 or 635, its parameters set), for a caller that reports it.
bool StartAndWait(const std::string& FileName, int& message);
// StartAndWait of a file the caller already holds by the file system's name
// (Name), its messages naming it as Shown (the program's text).
bool StartFileAndWait(const std::string& name, const std::string& shown, int& message);

}  // namespace kov
