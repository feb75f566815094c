// The function catalogue without a window: the lists of everything an
// equation can call, in six categories, and the ready example line each item
// pastes into the equations (h_1=Enthalpy(Water,T=T_1,P=P_1)).
//   1 built-in math functions      2 fluid property functions
//   3 library routines             4 external (compiled) routines
//   5 solid/liquid property tables 6 picture and value-table libraries
// The Function Information dialog shows these lists and keeps the selection;
// everything it composes comes from here.
#pragma once

#include <span>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kov {

// One item of a list: its text and the integer it carries.
struct TCatalogueItem {
  std::string Text;
  int32_t Object = 0;
};

// One item of a tree: a library file (Parent -1) or a routine under it.
struct TCatalogueTreeItem {
  std::string Text;
  int32_t Data = 0;
  int32_t Parent = -1;  // index of the file item; -1 for a top-level item
};

// Every "," of Text replaced by the list separator when that is not ",".
std::string ApplyListSeparator(const std::string& text);

// Puts Example into the equations text at the caret, over the selection, and
// leaves the caret after it.
void PasteExampleIntoEquations(const std::string& example);

// ---- 1 Math functions
// The listed built-in functions, sorted by name; Object is the table number.
std::vector<TCatalogueItem> MathFunctionItems();
// The usage template of function-table entry Index ("x=abs(Value)").
std::string MathFunctionExample(int32_t index);

// ---- 2 Fluid properties
// The substances (FluidTable 1..FluidCount), sorted by name; Object the index.
std::vector<TCatalogueItem> SubstanceItems();
// The kind a catalogue treats a substance as: |kind| (1 ideal gas, 2 real
// fluid, 3 moist air).
int32_t CatalogueFluidKind(int32_t fluidIndex);
// The unit text of property function Index (its number in the function list)
// in the current unit system, as its row in the property-function table gives
// it: the catalogue's own text where the row has one, else the units of its
// result ("[kJ/kg]"); "" for a number outside the list.
std::string PropFuncUnits(int32_t index);
bool IsPropertyOffered(int32_t fluidKind, const std::string& upperName);
// The property functions offered for a substance kind, sorted by text
// ("Enthalpy [kJ/kg]"); Object the function's number in the function list.
std::vector<TCatalogueItem> PropertyItems(int32_t fluidKind);
// The part of Text before its first " [".
std::string CutUnits(const std::string& text);

// Independent-property codes 1..11 (temperature .. relative humidity).
std::string IndependentPropertyText(int32_t code);
std::string IndependentArgumentText(int32_t code);  // "T=T@"

// The two lists of independent properties and their state.
struct TIndependentChoice {
  std::vector<TCatalogueItem> Box1, Box2;  // Object: the property code
  int32_t Selected1 = -1, Selected2 = -1;
  bool Box1Visible = true, Box2Visible = true, Box1Enabled = true;
  bool GroupVisible = true;
};
// The choice for property function Function of a substance of kind FluidKind.
TIndependentChoice IndependentProperties(int32_t fluidKind, int32_t function);
// Box (1 or 2) was set to item Index: keeps the two properties different and
// shows or hides the other box.
void ChangeIndependentProperty(TIndependentChoice& c, int32_t fluidKind, int32_t function, int box,
                               int32_t index);
// The example line: h_1=Enthalpy(Water,T=T_1,P=P_1) (before the separator pass).
std::string FluidPropertyExample(int32_t fluidIndex, int32_t function, const TIndependentChoice& c,
                                 const std::string& indexText);

// ---- 3 Library routines, 4 external routines
// The loaded library files and their listed routines (Data: routine index;
// above 500 a Module; negative: help file string index).
std::vector<TCatalogueTreeItem> LibraryTree();
// The example of tree item Data; CodeFile is set to the routine's library.
std::string LibraryRoutineExample(int32_t data, std::string& codeFile);
// The external library files and their routines (Data: 1..functions, then
// procedures).
std::vector<TCatalogueTreeItem> ExternalTree();
// The example of an external routine: the routine is asked for its calling
// syntax (mode -1). False when there is no such routine, or when the call
// failed (its messages shown): the example then stays as it was.
bool ExternalRoutineExample(int32_t data, std::string& example);

// ---- Auto Load: the library manager's choice applied at once
// One line of the list: a file of the user library and whether it loads.
struct TAutoLoadLine {
  std::string Path;  // compared in upper case
  bool Load = false;
};
// Applies each line by its file's kind: a library text (".LIB") that is
// marked not to load loses its routines and Modules (its entry of the
// library list gets "~"), one marked to load that is not loaded is loaded
// through Load; external procedure (".DLP", ".FDL") and function (".DLF")
// files are unloaded or loaded alike; other kinds are left alone. Then the
// routines that are no longer a library's are disposed (those of the
// equations are compiled again by the next command).
// A textbook file (".TXB") marked to load becomes the textbook whose menu is
// attached (TextbookMenu(true) attaches it) unless it is that one already;
// the attached textbook marked not to load is detached (TextbookMenu(false)).
// A relative path names a file inside LibraryFolder (the user library) when
// that is given.
void ApplyAutoLoad(const std::vector<TAutoLoadLine>& lines,
                   const std::function<void(const std::string& path)>& load,
                   const std::function<void(bool attach)>& textbookMenu = {},
                   const std::string& libraryFolder = {});
// Marks the library list's entries of Path as unloaded ("~" appended).
void MarkLibraryUnloaded(const std::string& path);

// ---- 5 Solid and liquid property tables
// The data folder ("…/USERLIB/SOLID-LIQUID_PROPS/") of the program's data
// folder, else of ExeDir; "" when there is none.
std::string SolidLiquidFolder(const std::string& exeDir = std::string());
// A line of SOLID-LIQUID_PROPS.TXT in the current unit system
// ("k_ [W/m-K] [Btu/hr-ft-R]" -> "k_ [W/m-K]" in SI); "" when it comes out empty.
std::string ConvertPropertyLine(const std::string& line);
// The property items of the data folder; false when the list file cannot be read.
bool SolidLiquidProperties(const std::string& folder, std::vector<std::string>& items);
// The groups of the group list, in order ("All data", "Metals", ...).
std::span<const char* const> SolidLiquidGroups();
// The material tables (".LKT" files of the folder and its subfolders) with a
// column for Property ("k_ [W/m-K]" reads column "k"), narrowed to the
// materials of Group's list file when the group is not "All data"; sorted.
std::vector<std::string> MaterialsWithProperty(const std::string& folder, const std::string& property,
                                               const std::string& group);
// k=k_('Aluminum', Temperature), or "no example available" without a material.
std::string SolidLiquidExample(const std::string& property, const std::string& material);

// ---- 6 Picture and value-table libraries
struct TPictureEntry {
  int32_t Section = 0;
  std::string Title, PictureFile, HelpFile, LibraryFile, Example, Folder;
};
struct TPicLib {
  std::string Name;            // the .TOC file's name without ".TOC"
  std::string Folder;          // its folder, ending with "/"
  std::string TocFile;         // the .TOC file as found (its extension in any case); "" Folder + Name + ".TOC"
  int32_t Type = 1;            // line 2: 1 or -1 picture library, 2 or -2 value table
  int32_t Key = 0;
};
// The .TOC files of Folder and its subfolders, sorted by name, with their keys;
// a library marked "N" in the LibraryManager lines is left out.
std::vector<TPicLib> ScanPictureLibraries(const std::string& folder,
                                          const std::vector<std::string>& managerLines);
struct TPictureLibrary {
  std::vector<std::string> Ids;       // identification lines 1..4 (empty for a positive type)
  std::vector<std::string> Sections;  // the section box; "dummy" when there is none
  std::vector<TPictureEntry> Entries;
  bool Bad = false;                   // a malformed entry line ended the reading (error 100 left)
  bool Read = false;                  // false when the .TOC could not be read (nothing else is set)
  std::u32string Lost;                // characters of the .TOC that the program's text cannot hold
};
TPictureLibrary LoadPictureLibrary(const TPicLib& lib);
// The entry at Position of Section: the first entry of the section moved on
// by Position, not past the last entry; the last entry when the section has none.
const TPictureEntry* PictureEntryAt(const TPictureLibrary& lib, int32_t position, int32_t section);
int32_t PictureEntryCount(const TPictureLibrary& lib, int32_t section);
// The example shown for an entry: its own, or the "not loaded" text when no
// routine or Module of its name is loaded.
std::string PictureEntryExample(const TPictureEntry& e);

// The help file of an entry (Info): its folder and help field; from the
// Index button (Index true) the topic after "@" (up to 10 characters) is 1.
std::string PictureEntryHelpFile(const TPictureEntry& e, bool index);
// The routine View Code looks for in the entry's library file: the example
// after its first "=" and before its first "(".
std::string PictureEntryCodeText(const std::string& example);
// What a click on the fourth identification line of a picture library opens:
// a web or mail address only (http://, https://, ftp://, mailto:, www. made
// http://www.), never a file or a program, since a library may come from
// someone else; "" when the line is none of these or holds a blank or a
// control character (one address must not stand for another).
std::string IdentificationLineAddress(const std::string& line);

struct TValueTable {
  std::string HelpFile;                        // beside the lookup file (".CHM", else ".htm"); "" none
  std::string Caption;                         // line 1: the library's function
  std::vector<std::vector<std::string>> Rows;  // row 0 the header; 3 cells each
  bool Read = false;                           // false when the .TOC could not be read
  std::u32string Lost;                         // characters of the .TOC that the program's text cannot hold
};
// An error left pending before the call neither stops the lookup file from
// being read nor is cleared by it.
TValueTable LoadValueTable(const TPicLib& lib);
// The example of a click on a grid row whose first cell is Name: r=rho_metal('Steel').
std::string ValueTableExample(const std::string& caption, const std::string& name);

}  // namespace kov
