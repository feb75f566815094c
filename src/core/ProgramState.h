// The program itself, the same for every document: what start-up found out
// (folders, version, user name, switches) and the tables it builds (built-in
// functions, fluids, windows). Start-up fills it; nothing here belongs to the
// document being edited.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/FluidTable.h"     // TFluidRec, PropertyFunctionCount, the coefficient records
#include "core/FunctionTable.h"  // TFunctionRec, FunctionCount
#include "core/Records.h"        // MaxVariablesLimit
#include "core/WindowTable.h"    // TWindowHandle, WindowTableSize

namespace kov {

// The message catalogue: the texts by number, read from ProgramDir on first
// use and again when ProgramDir changed (LoadMessageCatalogue).
struct TMessageCatalogue {
  bool Loaded = false;
  std::string LoadedFrom;
  std::map<int, std::string> Texts;
  std::string Missing;  // the text of a number without an entry: ""
  std::string Lacking;  // the text that names a lacking number the program uses
};

struct TProgramState {
  // ---- Start-up facts
  // Folder of the program's data files ("KOV.DFT", messages, units, ...), with a
  // trailing '/'. Set at start-up; defaults to the source tree's data folder.
#ifdef KOV_SOURCE_DATA_DIR
  std::string ProgramDir = KOV_SOURCE_DATA_DIR "/";
#else
  std::string ProgramDir = "./";
#endif
  // "KOV.DFT" in ProgramDir can be opened for writing.
  bool ProgramDirWritable = false;
  std::string ProgramVersion = "8.133";
  std::string BuildDateText = " (06/02/08)";
  std::string LetterSet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  int32_t MaxVariables = MaxVariablesLimit;  // 12,000 after start-up
  std::string NetworkUserName;               // at most 128 characters
  int32_t HelpMenuBaseCount = 10;            // Help menu items of the program itself
  // Platform flag the main frame sets; 0 lets the defaults reader force word
  // wrap on when Reserved1 of the saved preferences is set.
  int32_t PlatformFlag = 1;
  // Set by the /HIDE switch: no progress window is shown.
  bool HideMode = false;
  // Screen resolution for PIXELSPERINCH# (set by the window layer).
  int32_t ScreenPixelsPerInch = 96;
  // The screen display font's average character width and line height in
  // pixels (set by the window layer when it measures the font).
  int32_t ScreenCharWidth = 8;
  int32_t ScreenLineHeight = 16;
  // Drawing goes to the printer, the print preview or a metafile (Printing),
  // to the preview window (PrintPreview); the printer's resolution.
  bool Printing = false;
  bool PrintPreview = false;
  int32_t PrintPixelsPerInch = 600;
  // Set by the Exit command: library problems and routines are freed too.
  bool ProgramExiting = false;
  // Folders searched for files named without a folder (program folder, document
  // and library folders), in the order added. Empty: nothing is searched.
  std::vector<std::string> SearchDirectories;

  // ---- Messages
  TMessageCatalogue Messages;

  // ---- Built-in functions (BuildFunctionTable)
  // Entries 1..127; entry 0 is unused (nullptr). They point into FunctionRecords.
  TFunctionRec* FunctionTable[FunctionCount + 1] = {};
  std::array<std::unique_ptr<TFunctionRec>, FunctionCount + 1> FunctionRecords;
  // Entry k (0 = 'A' .. 25 = 'Z') is the first table entry of that letter; a
  // letter without functions holds the next letter's first entry; X, Y and Z
  // hold 128 and entry 26 holds 0.
  uint8_t FunctionLetterIndex[27] = {};
  // Entries 1..18: the two-letter prefixes accepted by UnitSystem and $UNITSYSTEM.
  std::string UnitSystemKeywords[UnitSystemKeywordCount + 1];
  bool FunctionTableReady = false;

  // ---- Fluids and property functions (BuildFluidTables)
  // Entries 0..FluidCount are in use; FluidTable.size() is the room allocated.
  std::vector<TFluidRec> FluidTable;
  int32_t FluidCount = 0;
  // The notes of user property files (the text after "|" of the name line);
  // a user fluid with a note has HelpContext = -(its 1-based number here).
  std::vector<std::string> UserFluidNotes;
  // Entries 1..35 (one per property function in force); entry 0 unused.
  // They point into PropertyFunctionRecords.
  std::vector<TFunctionRec*> PropertyFunctionTable = std::vector<TFunctionRec*>(PropertyFunctionCount + 1);
  std::vector<TFunctionRec> PropertyFunctionRecords = std::vector<TFunctionRec>(PropertyFunctionCount);
  bool FluidTablesReady = false;
  // User library folders named for one run (kovsolve --userlib), full
  // paths: their property files are counted and added as those of the
  // program's own user library folders are.
  std::vector<std::string> NamedLibraryFolders;
  // Coefficient records of the property library, made on first use (entries
  // 1..140 and 1..225; all nil at start-up; a new user fluid's entries are set
  // to nil when it is registered).
  std::array<TMHCoefficients*, 141> MHFluidCoeffs{};
  std::array<TIdealGasCoeffRec*, 226> IdealGasCoeffs{};
  // What the ideal-gas library read (species data, the records above, the
  // records of user ideal gases), owned here so that one reset frees it; its
  // type belongs to the property library.
  std::shared_ptr<void> IdealGasData;
  // Selection state of the older refrigerant routines; 0 after the fluid tables
  // are built.
  int32_t RefrigerantSelection = 0;
  // The last state solved for an equation-of-state fluid: [1..7] T, P, h, u,
  // s, v, x in the user's units, [10] the fluid index, [11] the reference
  // option it was solved with; every solve overwrites it.
  std::array<Extended, 12> LastFluidState{};

  // ---- Windows
  // The windows by slot; nullptr where none exists. The table does not own them.
  TWindowHandle* WindowTable[WindowTableSize] = {};
  // Set when the table was cleared (start-up and workspace reset).
  bool WindowTableReset = true;

  // As before start-up: the tables are built again on their next use.
  void Reset() { *this = {}; }
};
extern TProgramState Program;

}  // namespace kov
