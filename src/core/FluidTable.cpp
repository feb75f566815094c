/*
 * Builds the table of fluids from the built-in rows and the user property files, and answers
 * lookups of fluids, property functions and property indicators. BuildFluidTables counts the user
 * files, sizes the table, fills in the built-in rows, adds the user fluids and then ranks the
 * names. Lookups that need the table build it on first use. The tables live in Program, and the
 * steps of a scan report to each other through Run.ErrorCode, which has to be zero for a scan to
 * go on.
 */
#include "core/QuotedParam.h"
#include "core/FluidTable.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "core/Messages.h"
#include "core/CoreHooks.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/TextUtil.h"
#include "core/NotedFileNames.h"

namespace kov {

// A row's position is its fluid index: BuildFluidTables copies row i to entry i, and user fluids
// follow from BuiltinFluidCount + 1. A row inserted in the middle would renumber all rows after
// it. Alphabetical order is kept apart, in SortPosition.
const TFluidRow BuiltinFluidRows[BuiltinFluidCount + 1] = {
    {"DEFER", FluidKindPlaceholder, 0},  // 0
    {"Air", FluidKindIdealGas, 261},  // 1
    {"AirH2O", FluidKindMoistAir, 262},  // 2
    {"Ammonia_mh", FluidKindRealFluid, 263},  // 3
    {"CH4", FluidKindIdealGas, 264},  // 4
    {"C2H6", FluidKindIdealGas, 265},  // 5
    {"C3H8", FluidKindIdealGas, 266},  // 6
    {"C4H10", FluidKindIdealGas, 267},  // 7
    {"CO", FluidKindIdealGas, 268},  // 8
    {"CO2", FluidKindIdealGas, 269},  // 9
    {"H2", FluidKindIdealGas, 270},  // 10
    {"H2O", FluidKindIdealGas, 271},  // 11
    {"N2", FluidKindIdealGas, 272},  // 12
    {"NO2", FluidKindIdealGas, 273},  // 13
    {"O2", FluidKindIdealGas, 274},  // 14
    {"R11", FluidKindRealFluid, 275},  // 15
    {"R12", FluidKindRealFluid, 276},  // 16
    {"R123", FluidKindHelmholtz, 279},  // 17
    {"R13", FluidKindRealFluid, 277},  // 18
    {"R134a_mh", FluidKindRealFluid, 280},  // 19
    {"R14", FluidKindRealFluid, 278},  // 20
    {"R22_mh", FluidKindRealFluid, 281},  // 21
    {"R114", FluidKindRealFluid, 282},  // 22
    {"R500", FluidKindRealFluid, 283},  // 23
    {"R502", FluidKindRealFluid, 284},  // 24
    {"SO2", FluidKindIdealGas, 285},  // 25
    {"Steam", FluidKindRealFluid, 295},  // 26
    {"NO", FluidKindIdealGas, 287},  // 27
    {"Nitrogen", FluidKindHelmholtz, 288},  // 28
    {"CarbonDioxide", FluidKindHelmholtz, 289},  // 29
    {"Water", FluidKindRealFluid, 286},  // 30
    {"Oxygen", FluidKindHelmholtz, 290},  // 31
    {"Propane_mh", FluidKindRealFluid, 291},  // 32
    {"Helium", FluidKindHelmholtz, 292},  // 33
    {"Ethylene", FluidKindHelmholtz, 346},  // 34
    {"n-pentane", FluidKindHelmholtz, 294},  // 35
    {"Steam_NBS", FluidKindRealFluid, 295},  // 36
    {"R32", FluidKindHelmholtz, 296},  // 37
    {"R141b", FluidKindRealFluid, 297},  // 38
    {"R290", FluidKindHelmholtz, 291},  // 39
    {"R600", FluidKindHelmholtz, 316},  // 40
    {"R717", FluidKindHelmholtz, 263},  // 41
    {"R718", FluidKindRealFluid, 295},  // 42
    {"R744", FluidKindHelmholtz, 298},  // 43
    {"R407C", FluidKindRealFluid, 299},  // 44
    {"R410A", FluidKindRealFluid, 300},  // 45
    {"R404A", FluidKindRealFluid, 301},  // 46
    {"R134a", FluidKindHelmholtz, 302},  // 47
    {"Ethane", FluidKindHelmholtz, 303},  // 48
    {"R23", FluidKindHelmholtz, 345},  // 49
    {"Ammonia", FluidKindHelmholtz, 304},  // 50
    {"Methane", FluidKindHelmholtz, 305},  // 51
    {"Propane", FluidKindHelmholtz, 313},  // 52
    {"Isobutane", FluidKindHelmholtz, 314},  // 53
    {"n-Butane", FluidKindHelmholtz, 316},  // 54
    {"Neon", FluidKindHelmholtz, 317},  // 55
    {"Steam_IAPWS", FluidKindHelmholtz, 331},  // 56
    {"R22", FluidKindHelmholtz, 340},  // 57
    {"R152a", FluidKindHelmholtz, 341},  // 58
    {"Argon", FluidKindHelmholtz, 342},  // 59
    {"Isopentane", FluidKindHelmholtz, 348},  // 60
    {"Propylene", FluidKindHelmholtz, 349},  // 61
    {"RC318", FluidKindHelmholtz, 354},  // 62
    {"R507A", FluidKindRealFluid, 352},  // 63
    {"Methanol", FluidKindHelmholtz, 353},  // 64
    {"Hydrogen", FluidKindHelmholtz, 363},  // 65
    {"C2H4", FluidKindIdealGas, 369},  // 66
    {"CarbonMonoxide", FluidKindHelmholtz, 372},  // 67
    {"n-Hexane", FluidKindHelmholtz, 373},  // 68
    {"C2H2", FluidKindIdealGas, 374},  // 69
    {"C8H18", FluidKindIdealGas, 375},  // 70
    {"C6H14", FluidKindIdealGas, 376},  // 71
    {"C2H5OH", FluidKindIdealGas, 386},  // 72
    {"R125", FluidKindHelmholtz, 404},  // 73
    {"Air_ha", FluidKindHelmholtz, 405},  // 74
    {"Xenon", FluidKindHelmholtz, 406},  // 75
    {"R508B", FluidKindRealFluid, 410},  // 76
    {"Ice", FluidKindRealFluid, 295},  // 77
    {"Cyclohexane", FluidKindHelmholtz, 417},  // 78
    {"Deuterium", FluidKindHelmholtz, 424},  // 79
    {"Ethanol", FluidKindHelmholtz, 450},  // 80
    {"n-octane", FluidKindHelmholtz, 452},  // 81
    {"R143a", FluidKindHelmholtz, 453},  // 82
    {"SulfurHexafluoride", FluidKindHelmholtz, 454},  // 83
    {"n-heptane", FluidKindHelmholtz, 456},  // 84
    {"R116", FluidKindHelmholtz, 475},  // 85
    {"R124", FluidKindHelmholtz, 476},  // 86
    {"Krypton", FluidKindHelmholtz, 478},  // 87
    {"HydrogenSulfide", FluidKindHelmholtz, 492},  // 88
    {"n-dodecane", FluidKindHelmholtz, 495},  // 89
    {"Fluorine", FluidKindHelmholtz, 496},  // 90
    {"Toluene", FluidKindHelmholtz, 500},  // 91
    {"C5H12", FluidKindIdealGas, 501},  // 92
    {"R227ea", FluidKindHelmholtz, 502},  // 93
    {"He", FluidKindIdealGas, 540},  // 94
    {"R423A", FluidKindHelmholtz, 541},  // 95
    {"Ar", FluidKindIdealGas, 543},  // 96
};

namespace {

namespace fs = std::filesystem;

// Changes only the ASCII letters a to z, whatever the locale; other bytes stay as they are, so
// accented letters are compared with their case.
std::string UpperCase(std::string_view s) {
  std::string u(s);
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return u;
}

std::string Trimmed(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
  return std::string(s.substr(b, e - b));
}

// The extension of a mask such as "*.MHE", upper case ("MHE").
std::string MaskExtension(const std::string& mask) {
  const size_t dot = mask.rfind('.');
  return dot == std::string::npos ? std::string() : UpperCase(mask.substr(dot + 1));
}

bool IsFolder(const std::string& folder) {
  // With an error_code the test gives false for a folder that cannot be examined, instead of
  // throwing.
  std::error_code ec;
  return !folder.empty() && fs::is_directory(fs::path(folder), ec);
}

// The error just met while reading user property files: shown at once (an
// error box with a beep) and cleared, so that the next file still loads.
void ShowScanError() {
  std::string text;
  // For these two codes the finished text is already in Run.ErrorText; the text of any other code
  // is fetched by its number. Run.ErrorCode is left standing, and ScanPropertyFiles decides
  // whether to clear it.
  if (Run.ErrorCode == msgTextInErrorText || Run.ErrorCode == msgFileReadError)
    text = Run.ErrorText;
  if (text.empty()) GetMessageText(1000, Run.ErrorCode, text);
  DisplayMessage(text, 0, true);
}

// The I/O result number of a failed open, as the messages count them.
int IOResultOf(int err) {
  switch (err) {
    case ENOENT: return 2;
    case EACCES: return 5;
    case EISDIR: return 5;
    // Other errno values pass through unchanged; a failed open that left errno at 0 counts as 5.
    default: return err > 0 ? err : 5;
  }
}

// Sorts fluid numbers by the upper-case names they stand for; the table entries themselves do not
// move. For the fluids {4, 5}, CH4 and C2H6, the pivot is CH4; one swap gives {5, 4}, because "2"
// sorts before "H".
void Quicksort(std::vector<int32_t>& index, int first, int last) {
  int i = first, j = last;
  const std::string pivot = Program.FluidTable[index[(first + last) / 2]].UpperName;
  while (i <= j) {
    while (Program.FluidTable[index[i]].UpperName < pivot) ++i;
    while (pivot < Program.FluidTable[index[j]].UpperName) --j;
    // Equal positions are swapped and passed too, so i and j always cross and both parts left to
    // sort are smaller than the range.
    if (i <= j) {
      std::swap(index[i], index[j]);
      ++i;
      --j;
    }
  }
  if (first < j) Quicksort(index, first, j);
  if (i < last) Quicksort(index, i, last);
}

void EnsureBuilt() {
  if (!Program.FluidTablesReady) BuildFluidTables();
}

}  // namespace

bool FluidTablesBuilt() { return Program.FluidTablesReady; }

void SortFluidNames(std::vector<int32_t>& Index, int First, int Last) {
  // First and Last are both inclusive. A range outside Index, or one of fewer than two entries,
  // leaves Index as it was.
  if (First < 0 || Last >= static_cast<int>(Index.size()) || First >= Last) return;
  Quicksort(Index, First, Last);
}

// Adds to Count without resetting it, so one counter can run over several folders. With CountOnly
// the files are counted by extension and not opened; otherwise only those that AddUserFluid
// accepted are counted.
void ScanPropertyFiles(const std::string& Mask, const std::string& Folder, bool CountOnly,
                       int16_t& Count) {
  if (!IsFolder(Folder)) return;
  const std::string want = MaskExtension(Mask);
  std::vector<std::string> names;
  std::error_code ec;
  // Subfolders are not entered. An error during the walk ends it, and the names gathered so far
  // are still used.
  for (fs::directory_iterator it(fs::path(Folder), ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code fec;
    if (!it->is_regular_file(fec)) continue;
    const std::string name = it->path().filename().string();
    const size_t dot = name.rfind('.');
    // The extension is compared in upper case, so "brine.mhe" matches the mask "*.MHE".
    if (dot == std::string::npos || UpperCase(name.substr(dot + 1)) != want) continue;
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());  // a fixed order, whatever the file system's
  for (const std::string& name : names) {
    // An error already standing on entry stops the loop before its first file, which is why
    // FindUserPropertyFiles clears the code between the two masks.
    if (Run.ErrorCode > 0) break;
    if (CountOnly) {
      ++Count;
      continue;
    }
    AddUserFluid((fs::path(Folder) / name).string());
    if (Run.ErrorCode > 0) {
      ShowScanError();
      // A full table stops the walk; a bad or duplicate file only skips itself.
      if (Run.ErrorCode != msgTooManySubstances) Run.ErrorCode = 0;
    } else {
      ++Count;
    }
  }
}

// Searches the second data folder, then USERLIB, then the named library folders. The order decides
// which file wins when two name the same substance: the first one found is kept and the later one
// is reported as a duplicate. Within a folder the MHE files come before the IDG files.
void FindUserPropertyFiles(bool CountOnly, int16_t& Count) {
  Count = 0;
  // While the Control key is held no user fluid is added. The counting pass does not ask, so the
  // table still gets room for the files.
  if (!CountOnly && CoreHooks().ControlKeyHeld && CoreHooks().ControlKeyHeld()) return;
  auto scanBoth = [&](const std::string& folder) {
    ScanPropertyFiles("*.MHE", folder, CountOnly, Count);
    if (Run.ErrorCode == msgTooManySubstances) return false;
    Run.ErrorCode = 0;
    ScanPropertyFiles("*.IDG", folder, CountOnly, Count);
    return Run.ErrorCode != msgTooManySubstances;
  };
  // A library folder and its "mhe Property Files" folder; false once the
  // table is full.
  auto scanLibraryFolder = [&](const std::string& folder) {
    if (!IsFolder(folder)) return true;
    if (!scanBoth(folder)) return false;
    const std::string mheFolder = (fs::path(folder) / "mhe Property Files").string();
    // A missing subfolder is no failure; false is kept for a full table, which ends the whole
    // search.
    return !IsFolder(mheFolder) || scanBoth(mheFolder);
  };
  const std::string second = CoreHooks().SecondDataFolder ? CoreHooks().SecondDataFolder() : std::string();
  // A remembered folder that no longer exists is skipped; the library folders
  // below are still searched.
  if (IsFolder(second) && !scanBoth(second)) return;
  if (!scanLibraryFolder((fs::path(Program.ProgramDir) / "USERLIB").string())) return;
  // The folders named for this run are user library folders as well.
  for (const std::string& folder : Program.NamedLibraryFolders)
    if (!scanLibraryFolder(folder)) return;
}

// Reads only the name and note of a property file and enters the fluid at the next free index.
// Each failure sets Run.ErrorCode and returns before FluidCount is raised, so the table is then
// unchanged.
void AddUserFluid(const std::string& FileName) {
  const int32_t index = Program.FluidCount + 1;
  if (index >= static_cast<int32_t>(Program.FluidTable.size()) || index >= MaxFluidEntries) {
    SetMessageParam(1, std::to_string(MaxFluidEntries));
    Run.ErrorCode = msgTooManySubstances;
    return;
  }
  std::ifstream in(FileName, std::ios::binary);
  if (!in) {
    // errno is read first, before other calls can change it.
    SetMessageParam(1, std::to_string(IOResultOf(errno)));
    SetLiteralMessageParam(2, NotedFileName(FileName));
    Run.ErrorCode = msgFileReadError;
    GetMessageText(1000, msgFileReadError, Run.ErrorText);
    return;
  }
  // The name and note are text: read as every text file is (UTF-8 when it
  // is valid UTF-8, else Windows-1252).
  std::ostringstream bytes;
  bytes << in.rdbuf();
  in.close();
  std::string nameLine;
  bool found = false;
  // Leading lines that start with "//" are skipped. The first other line is taken even when it is
  // blank, and a blank one is then refused as naming no substance.
  for (const std::string& line : SplitTextLines(Utf8ToText(bytes.str()))) {
    if (line.rfind("//", 0) == 0) continue;
    nameLine = line;
    found = true;
    break;
  }
  std::string note;
  bool hasNote = false;
  // "Brine | lab data" gives the name "Brine" and the note "lab data". A bar with nothing after it
  // still counts as a note, an empty one.
  const size_t bar = nameLine.find('|');
  if (bar != std::string::npos) {
    note = Trimmed(std::string_view(nameLine).substr(bar + 1));
    nameLine.resize(bar);
    hasNote = true;
  }
  std::string name = Trimmed(nameLine);
  // The name is cut before the duplicate check, so two long names that differ only beyond
  // MaxNameLength count as the same.
  if (name.size() > static_cast<size_t>(MaxNameLength)) name.resize(MaxNameLength);
  if (!found || name.empty()) {
    Run.ErrorText =
        "The property file " + NotedFileName(FileName) + " does not name a substance on its first line.";
    Run.ErrorCode = msgTextInErrorText;
    return;
  }
  const std::string upper = UpperCase(name);
  for (int32_t i = 1; i <= Program.FluidCount; ++i) {
    if (Program.FluidTable[i].UpperName == upper) {
      SetMessageParam(1, name);
      Run.ErrorCode = msgDuplicateFluidData;
      return;
    }
  }
  Program.FluidCount = index;
  TFluidRec& r = Program.FluidTable[index];
  r = TFluidRec{};
  r.Name = name;
  r.UpperName = upper;
  r.UserFile = FileName;
  if (hasNote) {
    Program.UserFluidNotes.push_back(note);
    // Notes are numbered from -1 downwards: -1 is UserFluidNotes[0], -2 is UserFluidNotes[1]. The
    // sign tells them from the help numbers of the built-in rows, none of which is negative.
    r.HelpContext = -static_cast<int32_t>(Program.UserFluidNotes.size());
  }
  const size_t dot = FileName.rfind('.');
  const std::string ext = dot == std::string::npos ? std::string() : UpperCase(FileName.substr(dot + 1));
  r.Kind = ext == "MHE" ? FluidKindRealFluid : FluidKindIdealGas;
  // Provisional: BuildFluidTables replaces it with the alphabetical rank once all files are in.
  r.SortPosition = index;
  r.UserData = nullptr;
  // After a rebuild the same index can belong to another fluid, so coefficients kept under it are
  // dropped. The lists may be shorter than the fluid table and are not extended here.
  if (index < static_cast<int32_t>(Program.MHFluidCoeffs.size()))
    Program.MHFluidCoeffs[index] = nullptr;
  if (index < static_cast<int32_t>(Program.IdealGasCoeffs.size()))
    Program.IdealGasCoeffs[index] = nullptr;
}

void BuildFluidTables() {
  // 1. Lists. An error met while reading user files is shown on the spot, so
  // whatever was pending before is kept for the caller.
  const int32_t savedError = Run.ErrorCode;
  // A pending error would stop the scans below before their first file.
  Run.ErrorCode = 0;
  Program.UserFluidNotes.clear();
  Program.FluidCount = BuiltinFluidCount;
  // Pointers that FluidEntry gave out earlier are invalid from here on.
  Program.FluidTable.clear();
  Program.FluidTablesReady = true;  // the lookups below must not start a second build

  // 2.-3. Room for the user files found now and 10 more, at most 140 entries.
  int16_t counted = 0;
  // The first pass only counts, because the table must have its final size before files are added;
  // AddUserFluid does not enlarge it. With 96 built-in fluids and 5 files, 96 + 1 + 5 + 10 = 112
  // is below 140, so 15 entries are spare. With 50 files the sum is 157, so the spare is 140 - 1 -
  // 96 = 43, and the 44th good file is refused.
  FindUserPropertyFiles(true, counted);
  const int32_t spare = BuiltinFluidCount + 1 + counted + SpareFluidEntries < MaxFluidEntries
                            ? counted + SpareFluidEntries
                            : MaxFluidEntries - 1 - BuiltinFluidCount;
  Program.FluidTable.assign(BuiltinFluidCount + 1 + spare, TFluidRec{});

  // 4. The built-in entries.
  for (int32_t i = 0; i <= BuiltinFluidCount; ++i) {
    Program.FluidTable[i].Name = BuiltinFluidRows[i].Name;
    Program.FluidTable[i].Kind = BuiltinFluidRows[i].Kind;
    Program.FluidTable[i].HelpContext = BuiltinFluidRows[i].HelpContext;
  }
  // The upper-case names must stand before the user files are read, since AddUserFluid checks for
  // duplicates against them.
  for (int32_t i = 0; i <= BuiltinFluidCount; ++i)
    Program.FluidTable[i].UpperName = UpperCase(Program.FluidTable[i].Name);

  // 5. The user property files.
  int16_t added = 0;
  FindUserPropertyFiles(false, added);
  // Errors of the user files have been shown by now, so the caller gets back only what was pending
  // before, even when the table filled up.
  Run.ErrorCode = savedError;

  // 6.-7. Lookup keys, reference states and the alphabetical positions.
  std::vector<int32_t> order;
  for (int32_t i = 0; i <= Program.FluidCount; ++i) {
    Program.FluidTable[i].UpperName = UpperCase(Program.FluidTable[i].Name);
    Program.FluidTable[i].ReferenceState = 0;
    // Entry 0, the placeholder, takes no part in the sorting and keeps position 0.
    if (i > 0) order.push_back(i);
  }
  if (!order.empty()) SortFluidNames(order, 0, static_cast<int>(order.size()) - 1);
  Program.FluidTable[0].SortPosition = 0;
  Program.FluidTable[0].Allocated = 0;
  for (size_t k = 0; k < order.size(); ++k) {
    // Turns the sorted list round: order[k] is the fluid at rank k + 1. If order starts with 1 and
    // 2, fluid 1 gets position 1 and fluid 2 position 2.
    Program.FluidTable[order[k]].SortPosition = static_cast<int32_t>(k + 1);
    Program.FluidTable[order[k]].Allocated = 0;
  }

  // 8. The property functions.
  BuildPropertyFunctionRecords();
  Program.RefrigerantSelection = 0;
}

// Ignores ASCII case and surrounding blanks: " water " finds entry 30. An empty or unknown name
// gives -1, not 0, because 0 is the placeholder's own index, found only when IncludePlaceholder is
// set.
int32_t FindFluidIndex(std::string_view Name, bool IncludePlaceholder) {
  EnsureBuilt();
  const std::string key = UpperCase(Trimmed(Name));
  if (key.empty()) return -1;
  for (int32_t i = IncludePlaceholder ? 0 : 1; i <= Program.FluidCount; ++i)
    if (Program.FluidTable[i].UpperName == key) return i;
  return -1;
}

TFluidRec* FluidEntry(int32_t FluidIndex) {
  EnsureBuilt();
  // The table has spare entries beyond FluidCount, so the index is checked against both the fluids
  // in use and the size. The pointer returned holds only until the next build.
  if (FluidIndex < 0 || FluidIndex > Program.FluidCount ||
      FluidIndex >= static_cast<int32_t>(Program.FluidTable.size()))
    return nullptr;
  return &Program.FluidTable[FluidIndex];
}

// Positions count from 1, so 0 means not found. Unlike FindFluidIndex this does not trim the name,
// and a blank before or after it prevents a match.
int FindPropertyFunction(std::string_view Name) {
  EnsureBuilt();
  if (Name.empty() || Name.size() > static_cast<size_t>(MaxNameLength)) return 0;
  const std::string key = UpperCase(Name);
  for (int k = 1; k < static_cast<int>(Program.PropertyFunctionTable.size()); ++k)
    if (Program.PropertyFunctionTable[k] && Program.PropertyFunctionTable[k]->UpperName == key)
      return k;
  return 0;
}

const TFunctionRec* LookupPropertyFunction(std::string_view Name) {
  const int k = FindPropertyFunction(Name);
  return k > 0 ? Program.PropertyFunctionTable[k] : nullptr;
}

int PropertyFunctionOfCode(int32_t Code, int32_t SubCode) {
  EnsureBuilt();
  // The built records are the descriptors in the same order.
  const TPropertyFunction* f = PropertyFunctionOf(Code, SubCode);
  // The distance from the first descriptor gives the position, plus 1 because the function table
  // counts from 1: the first descriptor is function 1. This needs the table and the descriptor
  // list to keep the same order.
  return f ? static_cast<int>(f - PropertyFunctionList().data()) + 1 : 0;
}

// Reads the descriptor directly, so it works without building the tables.
const TFunctionRow* PropertyFunctionRowOfCode(int32_t Code, int32_t SubCode) {
  const TPropertyFunction* f = PropertyFunctionOf(Code, SubCode);
  return f ? &f->Row : nullptr;
}

// The kind is the letter's place in PropertyIndicatorLetters counted from 1, so reordering that
// list would change the kinds PropertyIndicatorAllowed tests. An unlisted letter gives 0.
int32_t PropertyIndicatorKind(char Letter) {
  if (Letter >= 'a' && Letter <= 'z') Letter = static_cast<char>(Letter - 'a' + 'A');
  for (int32_t k = 0; PropertyIndicatorLetters[k]; ++k)
    if (PropertyIndicatorLetters[k] == Letter) return k + 1;
  return 0;
}

// Kinds 1 to 7 go with every fluid index, and 11 to 14 only with moist air or the placeholder at
// 0. Any other kind is refused, including the 0 of an unknown letter.
bool PropertyIndicatorAllowed(int32_t Kind, int32_t FluidIndex) {
  if (Kind >= 1 && Kind <= 7) return true;
  if (Kind >= 11 && Kind <= 14) return FluidIndex == MoistAirFluidIndex || FluidIndex == 0;
  return false;
}

}  // namespace kov
