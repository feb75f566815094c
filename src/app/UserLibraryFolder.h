// The user library folders read at every start: every compiled routine
// library, equation-language library and textbook menu that the user keeps in
// the "USERLIB" folders is handed to its loader, "LibraryManager.txt" (one
// line per library file: its path, a blank and Y or N) lets single files be
// switched off, and the help files of the loaded routines make the model of
// the Help menu's "Help for External Libraries" submenu.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace kov {

// What the scan does with the files it finds; a missing loader skips its kind.
// Folder ends with "/"; File is the name inside it.
struct TLibraryLoaders {
  std::function<void(const std::string& folder, const std::string& file)> LoadDLLRoutines;       // ".DLL", ".so"
  std::function<void(const std::string& folder, const std::string& file)> LoadExternalProcedure; // ".DLP", ".FDL"
  std::function<void(const std::string& folder, const std::string& file)> LoadExternalFunction;  // ".DLF"
  std::function<void(const std::string& path)> LoadLibraryFile;                                  // ".LIB"
  // After the ".LIB" files of a folder: sort the user routines.
  std::function<void()> AfterLibraryFiles;
  std::function<void(const std::string& path)> AddTextBookMenu;                                  // ".TXB"
};

// Where the scan looks.
struct TUserLibraryFolders {
  std::string ExeDir;              // the program file's folder, with "/"
  std::string ProgramDir;          // the program folder of the preferences, with "/"
  std::string SecondSearchFolder;  // the user's second search folder ("" none)
  bool ProgramDirWritable = false;
  bool Distributable = false;      // a distributable program attaches no textbook
  // The user's own list file, which the scan keeps up to date (""
  // none: the list of the program folder's "USERLIB" is kept there, and only
  // while that folder is writable). While it does not exist the program
  // folder's list is read as the default.
  std::string UserListFile;
  // Folders named for one run (kovsolve --userlib), scanned in place of the
  // program's own "USERLIB" folders and the second search folder, full
  // paths. The list of libraries is read (a file it marks " N" stays
  // unloaded) but not rewritten: lines of the folders not scanned would go.
  std::vector<std::string> NamedFolders;
};

// One item of the "Help for External Libraries" submenu.
struct TLibraryHelpItem {
  std::string Caption;  // the file name without folders, cut before its help extension
  int Tag = 0;          // index into LibraryHelpFiles
};

// A routine's help file offered to BuildLibraryHelpMenu.
struct TLibraryHelpSource {
  std::string RoutineName;
  std::string HelpFile;
  bool ExternalProcedure = false;  // "CURVEFIT1D" of these is never listed
};

struct TUserLibraryState {
  uint8_t LibraryManagerInUse = 0;
  uint8_t SystemFolderScanned = 0;
  // Every textbook file the scan found and the list allows, in scan order:
  // with two or more the start-up asks which one to use.
  std::vector<std::string> TextbookFiles;
  std::string TextbookFileName;               // the textbook menu attached last
  std::vector<std::string> LibraryHelpFiles;  // sorted, each once
  std::vector<TLibraryHelpItem> LibraryHelpMenu;
  // Library files handed to a loader in this scan, in order (full paths).
  std::vector<std::string> LoadedFiles;

  void Reset() { *this = {}; }
};

constexpr const char* LibraryManagerFileName = "LibraryManager.txt";
constexpr const char* UserLibFolderName = "USERLIB";
constexpr const char* SystemLibFolderName = "KOV_System";

// The list of libraries that load at start ("LibraryManager.txt"): the
// user's own, in the user's settings folder (app/StartUp.h), which the scan
// and the library manager write; the installation's copy in ProgramDir's
// "USERLIB", the default every user starts from; and the one to read (the
// user's own when it exists, else the installation's).
std::string UserLibraryListFile();
// The program folder's "USERLIB", with "/": the folder a library named
// without its folder (in the list, by the user) is taken from.
std::string ProgramUserLibraryFolder();
std::string DefaultLibraryListFile();
std::string LibraryListFileToRead();

// The whole start-up scan (see the file comment). The process's current
// folder is never changed: loaders are given the folder. Every folder is
// scanned at most once per run, whichever links lead to it, so links that
// point back into a folder already scanned end the descent.
void ReadExternals(const TUserLibraryFolders& folders, const TLibraryLoaders& loaders);

// Scans one folder and its subfolders (links to folders included), once each
// per run of ReadExternals.
void ScanLibraryFolder(const std::string& folder, const TLibraryLoaders& loaders);

// The target of a link (a symbolic link here); false when it does not resolve.
bool ResolveShortcut(const std::string& linkFile, std::string& target);

// Rebuilds LibraryHelpFiles and LibraryHelpMenu from the help files of the
// loaded routines: each path once (those of 3 characters or fewer, the
// placeholder "$" among them, are not help files), sorted.
void BuildLibraryHelpMenu(const std::vector<TLibraryHelpSource>& sources);

// ---- The program's own loaders --------------------------------------------------
// Compiled libraries through solver/OutsideCalls, library texts through
// LoadLibraryFile (asking before a library loaded already is read again),
// and the routine table sorted by name after a folder's library texts.
TLibraryLoaders ProgramLibraryLoaders();
// Load Library for one file, as the menu command does once the file is
// chosen: LoadLibraryFile, with the equations text, its selection and the
// changed flag of the document kept around it (a library text is compiled
// through the editor), then the routine table sorted. True when loaded.
// The document must be compiled again afterwards.
bool LoadLibraryKeepingDocument(const std::string& path);
// The help files of every routine loaded from a library: the library
// routines and the outside functions and procedures.
std::vector<TLibraryHelpSource> LoadedRoutineHelpSources();
// The folders of this program: ExeDir (the program file's folder, given),
// ProgramDir, whether it is writable, and whether a distributable program
// runs.
TUserLibraryFolders ProgramUserLibraryFolders(const std::string& exeDir);
// The library step of start-up: every library of the user library folders
// loaded with the program's loaders (as in the ordinary mode, also in a
// distributable program), then the model of the library help menu. Named
// folders first join the substance table with their property files, counted
// before any is added as at the program's start. The headless solver runs
// it only when asked (kovsolve --userlib).
void ReadUserLibraries(const TUserLibraryFolders& folders);
// The folders of a run that names its user library folders (relative names
// are taken from the current folder), with this user's list of libraries.
TUserLibraryFolders NamedUserLibraryFolders(const std::vector<std::string>& folders);
// The search folders of the solid and liquid property tables: every
// subfolder of the "Solid-Liquid_Props" folder (any letter case) of
// LibraryFolder, when there is one.
void AddSolidLiquidFolders(const std::string& libraryFolder);
// The same for this program at its start, after InitializeGlobals: ExeDir is
// the program file's folder ("" finds it).
void ReadUserLibrariesAtStartUp(const std::string& exeDir = std::string());

}  // namespace kov
