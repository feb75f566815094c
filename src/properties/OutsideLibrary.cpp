/*
 * Answers a KOVREFP6 call by loading the user's REFPROP library at run time and passing the
 * request through its single entry point. KovRefp6 copies the caller's text, counts and inputs
 * into a TRefpropCall, which loads the library and then runs the calculation; the caller's output
 * array is written directly. The library is called first for set-up with the fluid file list, then
 * for the calculation, and for some flash answers twice more for molar masses. Mode carries the
 * result throughout: above 0 is a failure whose message is in S, and 0 is success with S empty.
 * The chosen folder is kept in Settings, while the mixture record and the once-only flags live in
 * Properties.Refprop, so both outlast a call.
 */
#include "properties/OutsideLibrary.h"
#include "properties/PropertyState.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>

#include "core/BinaryIO.h"
#include "core/Messages.h"
#include "core/Settings.h"
#include "core/Rounding.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"

namespace kov {

const char* const KovRefp6Syntax =
    "Call KOVREFP6('fluid1+fluid2+...' or 'mixture',Code,V1,V2 : T,P,rho,v,h,s,Q,Cv,Cp,w)  "
    "{Press Info to see other calling options.}";
const char* const RefpropLibraryFile = "REFP32.DLL";
const char* const RefpropLibraryFileSo = "REFP32.so";



namespace {

// Put into the caller's outputs before the set-up call, so a cell that no answer reaches can be
// told from a real result.
constexpr double NotCopied = -999.0;
constexpr const char* FolderSetting = "  The REFPROP folder is set in the Preferences.";
constexpr const char* RevisedNotice =
    "KOVREFP6 has been revised.  The new interface is KOV_REFPROP and it is compatible with the "
    "latest version of REFPROP.  Contact Quorlan Software for the update.";
// Room for the library's answer in the text passed across the entry: the
// library may write a message longer than the text it was given.
constexpr size_t LibraryTextSize = 10000;

std::string IntText(long long v) { return std::to_string(v); }

// How a calculation code is passed on and answered.
enum TOutputKind { okSingle, okSaturationT, okSaturationP, okSaturationRhoT, okSaturationRhoP,
                   okFlash, okComposition, okTwo, okThree };
// One row of the translation from the caller's calculation code to the library's. The input count
// follows from the row: code 12 with two components expects 2 + 2 = 4 inputs, namely the code, two
// state values and one mole fraction.
struct TRefpropCode {
  int Code;
  double LibraryCode;
  int ExtraInputs;  // inputs expected: n + ExtraInputs
  TOutputKind Kind;
};
// Two-digit codes are listed with the smaller digit first; RunRefpropCall turns 21 into 12 before
// it searches here. Codes 13 and 14 share 2.01 because the volume given with 14 is inverted to a
// density first.
constexpr TRefpropCode RefpropCodes[] = {
    {0, 18.01, 0, okSingle},          {1, 12.01, 1, okSaturationT},
    {2, 13.01, 1, okSaturationP},     {3, 14.01, 1, okSaturationRhoT},
    {4, 15.01, 1, okSaturationRhoP},  {12, 1.01, 2, okFlash},
    {13, 2.01, 2, okFlash},           {14, 2.01, 2, okFlash},
    {17, 16.01, 2, okFlash},          {25, 3.01, 2, okFlash},
    {26, 4.01, 2, okFlash},           {27, 17.01, 2, okFlash},
    {80, 10.01, 2, okComposition},    {90, 9.01, 2, okTwo},
    {100, 8.01, 0, okThree},
};

// The most outputs a code can answer; -1: no limit checked.
int OutputLimit(TOutputKind kind, int n) {
  switch (kind) {
    case okSingle: return -1;
    case okSaturationT: case okSaturationP: case okSaturationRhoT: case okSaturationRhoP:
      return 2 * n + 4;
    // Ten state values, the quality as output 11, then two lists of n mole fractions: for n = 2
    // that makes 15.
    case okFlash: return 2 * n + 11;
    case okComposition: return n;
    case okTwo: return 2;
    case okThree: return 3;
  }
  return -1;
}

// The loaded library, freed when the call ends however it ends.
struct TLoadedLibrary {
  // Stays null until dlopen succeeds, so the destructor is harmless on a call that failed earlier.
  // Entry points into this library and must not be used once the handle is closed.
  void* Handle = nullptr;
  TRefp32Entry Entry = nullptr;
  ~TLoadedLibrary() {
    if (Handle) dlclose(Handle);
  }
};

// One call of the procedure; 1-based X and Y as the routine reads them.
struct TRefpropCall {
  std::string S;        // the text: argument in, message out
  // Passed to the library by address: it goes in as -1 for set-up and 0 for a calculation, and
  // comes back above 0 on failure.
  int32_t Mode = 0;
  int32_t N = 0;        // the caller's input count
  // Index 0 is unused; the library gets &X[1], so X[1], the calculation code, becomes its first
  // input.
  std::vector<double> X = std::vector<double>(RefpropArraySize + 1, 0.0);  // [1..]
  int32_t M = 0;        // the caller's output count
  // Not owned. Write through SetY, which drops positions beyond M, so the answer code can store
  // its full layout whatever number of outputs was asked for.
  double* Y = nullptr;  // the caller's outputs, 0-based
  std::string Folder;
  TLoadedLibrary Library;
  // Distinct from N: n counts components, N counts the inputs the caller passed.
  int n = 0;            // components
  std::vector<std::string> Components;
  std::string FluidsFolder;  // the folder's "FLUIDS" entry, as spelled on disk
  // Kept apart from S because CallLibrary replaces the text it is given with the library's
  // message, while later calls need the list again.
  std::string FluidList;     // the text of the set-up call: folder and fluid files

  void SetY(int i, double v) {
    if (i >= 1 && i <= M) Y[i - 1] = v;
  }
  // One call of the library entry with a text; Mode holds its error cell.
  void CallLibrary(std::string& text, double* inputs, int32_t& nin, int32_t& nout, double* outputs);
  bool LoadRefpropLibrary();
  void RunRefpropCall();
  bool RefpropFluidFileExists(const std::string& name, std::string* fileName = nullptr);
  bool FindMixtureFile(const std::string& argument);
  double RefpropMassQuality(double x, const std::vector<double>& answer);
};

// Sends a text and numeric inputs to the library and replaces the text with what the library left
// in the buffer. The caller sets Mode beforehand and tests it afterwards.
void TRefpropCall::CallLibrary(std::string& text, double* inputs, int32_t& nin, int32_t& nout,
                               double* outputs) {
  // The extra byte keeps a terminator behind a text longer than LibraryTextSize.
  std::vector<char> buffer(std::max(LibraryTextSize, text.size() + 1), '\0');
  std::memcpy(buffer.data(), text.data(), text.size());
  nout = 0;
  // The length passed is that of the text, not of the larger buffer behind it.
  Library.Entry(buffer.data(), static_cast<int32_t>(text.size()), &Mode, &nin, inputs, &nout,
                outputs);
  // The library may have filled the buffer to its end; without this terminator the assignment
  // below would read past it.
  buffer.back() = '\0';
  text = buffer.data();
}

// Leaves Folder, Library.Handle and Library.Entry set, with Mode 0, when it returns true. On
// false, Mode is 99 and S holds the message. RunRefpropCall relies on all of these, so it must not
// run after a false return.
bool TRefpropCall::LoadRefpropLibrary() {
  // The folder comes from the preferences only: a document must not be able
  // to make the program load native code from a folder of its choosing.
  if (S.find('\\') != std::string::npos || S.find('/') != std::string::npos) {
    Mode = 99;
    S = "KOVREFP6 loads REFP32.DLL only from the REFPROP folder set in the Preferences; "
        "the fluid argument cannot name a folder.";
    return false;
  }
  Folder = FindRefpropFolder();
  if (Folder.empty()) {
    // The library is the user's to install: say what is missing and where
    // it was looked for (the text stays within the caller's buffer).
    Mode = 99;
    std::string where;
    const std::vector<std::string> fixed = RefpropFixedFolders();
    // Joins the folders as a phrase: three give "a, b or c", two give "a or b".
    for (size_t i = 0; i < fixed.size(); ++i)
      where += (i == 0 ? "" : i + 1 == fixed.size() ? " or " : ", ") + fixed[i];
    S = "The REFPROP library (REFP32.DLL or REFP32.so) is not included with this program and was not found in " +
        where + "." + FolderSetting;
    // A long HOME path can make the message outgrow the caller's buffer, so the list of folders is
    // dropped rather than cut off in the middle.
    if (S.size() >= static_cast<size_t>(RefpropTextBufferSize))
      S = "The REFPROP library (REFP32.DLL or REFP32.so) is not included with this program and was not found." +
          std::string(FolderSetting);
    return false;
  }
  if (Folder.back() != '/') Folder += '/';
  std::string file = Folder + RefpropLibraryFile;
  std::error_code ec;
  // The .DLL name wins when both exist; the .so name is tried when the first is absent. The
  // error_code overloads report a file system error without throwing.
  if (!std::filesystem::exists(file, ec) &&
      std::filesystem::exists(Folder + RefpropLibraryFileSo, ec))
    file = Folder + RefpropLibraryFileSo;
  // A directory or other special file of that name is never handed to dlopen. RTLD_NOW makes
  // unresolved symbols fail here instead of in the middle of a calculation, and RTLD_LOCAL keeps
  // the library's symbols from resolving references in libraries loaded later.
  Library.Handle = std::filesystem::is_regular_file(file, ec)
                       ? dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL)
                       : nullptr;
  if (!Library.Handle) {
    Mode = 99;
    S = "Error 0 while reading " + file + "." + FolderSetting;
    return false;
  }
  Library.Entry = reinterpret_cast<TRefp32Entry>(dlsym(Library.Handle, "REFP32"));
  // The handle is already open at this point; the destructor of Library closes it.
  if (!Library.Entry) {
    Mode = 99;
    S = "GetProcAddress failed while reading " + file + "." + FolderSetting;
    return false;
  }
  Mode = 0;
  // The flag is set before the message is shown, so later calls go ahead without repeating it.
  if (!Properties.Refprop.RefpropNoticeShown) {
    Properties.Refprop.RefpropNoticeShown = 1;
    DisplayMessage(RevisedNotice, 4, false);
  }
  return true;
}

}  // namespace

// Used both for the search and for the message listing where the library was looked for, so the
// two stay in step. An unset, empty or relative HOME leaves just the two system folders.
std::vector<std::string> RefpropFixedFolders() {
  std::vector<std::string> folders;
  if (const char* home = std::getenv("HOME"); home && *home == '/') {
    std::string h = home;
    if (h.back() != '/') h += '/';
    folders.push_back(h + "REFPROP/");
  }
  folders.push_back("/opt/REFPROP/");
  folders.push_back("/usr/local/REFPROP/");
  return folders;
}

// Writes the folder to both places that hold it, with a closing slash, growing FolderList when it
// is too short for the slot. An empty folder stays empty, which FindRefpropFolder reads as not
// set.
void SetRefpropFolder(const std::string& folder) {
  std::string f = folder;
  if (!f.empty() && f.back() != '/') f += '/';
  Settings.RefpropFolder = f;
  if (Settings.FolderList.size() <= RefpropFolderSlot) Settings.FolderList.resize(RefpropFolderSlot + 1);
  Settings.FolderList[RefpropFolderSlot] = f;
}

// Tries the stored setting, then the fixed folders, then asks the user. The setting is returned
// without looking for the library in it, so a wrong one shows up as a load error in
// LoadRefpropLibrary. A folder found or chosen is stored, which makes the next call return at
// once.
std::string FindRefpropFolder() {
  std::string folder = Settings.RefpropFolder;
  if (!folder.empty()) return folder.back() == '/' ? folder : folder + '/';
  auto holdsLibrary = [](const std::string& f) {
    std::error_code ec;
    return std::filesystem::is_regular_file(f + RefpropLibraryFile, ec) ||
           std::filesystem::is_regular_file(f + RefpropLibraryFileSo, ec);
  };
  for (const std::string& f : RefpropFixedFolders()) {
    if (!holdsLibrary(f)) continue;
    SetRefpropFolder(f);
    return f;
  }
  // A cancelled dialog is remembered in FolderDeclined, so a document with many calls does not ask
  // again for each one.
  if (Properties.Refprop.FolderDeclined || !UI().CanAskUser()) return {};
  const char* home = std::getenv("HOME");
  folder = UI().ChooseFolder("Select REFPROP directory", home ? home : "/");
  if (folder.empty()) {
    Properties.Refprop.FolderDeclined = 1;
    return {};
  }
  SetRefpropFolder(folder);
  return Settings.RefpropFolder;
}

namespace {

// Finds an entry whatever its letter case and returns it as spelled on disk, since the path must
// match exactly on a case-sensitive file system. An exact match is taken without scanning. The
// result is empty when nothing matches or the folder cannot be read.
std::string FindNameNoCaseImpl(const std::string& folder, const std::string& name) {
  std::error_code ec;
  if (name.empty()) return "";
  if (std::filesystem::exists(folder + name, ec)) return name;
  const std::string wanted = UpperAscii(name);
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (UpperAscii(entry) == wanted) return entry;
  }
  return "";
}

// A fluid name may not leave the fluids folder nor break the library's list.
bool PlainFluidName(const std::string& name) {
  return !name.empty() && name.find_first_of("/\\|:*?") == std::string::npos && name != "." &&
         name != "..";
}

// Needs Folder and FluidsFolder set. The name comes without its extension: "r32" finds "R32.FLD".
// fileName is written only when the result is true.
bool TRefpropCall::RefpropFluidFileExists(const std::string& name, std::string* fileName) {
  if (!PlainFluidName(name) || FluidsFolder.empty()) return false;
  const std::string found = FindNameNoCaseImpl(Folder + FluidsFolder + "/", name + ".FLD");
  if (found.empty()) return false;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(Folder + FluidsFolder + "/" + found, ec)) return false;
  if (fileName) *fileName = found;
  return true;
}

// Looks for a .MIX file whose stored mixture name, not its file name, equals the argument. The
// first match in sorted order wins and has filled Properties.Refprop.MixtureRecord by the time
// this returns true.
bool TRefpropCall::FindMixtureFile(const std::string& argument) {
  const std::string mixtures = FindNameNoCaseImpl(Folder, "MIXTURES");
  if (mixtures.empty()) return false;
  std::error_code ec;
  std::vector<std::string> files;
  for (std::filesystem::directory_iterator it(Folder + mixtures, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() > 4 && UpperAscii(name.substr(name.size() - 4)) == ".MIX" && it->is_regular_file(ec))
      files.push_back(it->path().string());
  }
  std::sort(files.begin(), files.end());  // a fixed order, whatever the file system gives
  for (const std::string& f : files)
    if (ReadMixtureFile(f, argument)) return true;
  return false;
}

// Converts a molar quality to a mass quality using the molar masses of the two phase compositions
// in the answer. With x = 0.5 and molar masses 20 (first list) and 30 (second list) the result is
// 15 / (15 + 10) = 0.6. It calls the library, so it overwrites Mode.
double TRefpropCall::RefpropMassQuality(double x, const std::vector<double>& answer) {
  const int k = n + 15;
  double molarMass[2] = {0, 0};
  for (int list = 0; list < 2; ++list) {
    std::vector<double> a(RefpropArraySize, 0.0), b(RefpropArraySize, 0.0);
    a[0] = 19.01;
    // The mole fractions of a list start 15 cells after its base: with n = 2 and k = 17 they are
    // cells 32 and 33 for the first list, 49 and 50 for the second.
    for (int i = 1; i <= n; ++i) a[i] = answer[(list == 0 ? k : 2 * k) + 14 + i];
    int32_t nin = n + 1, nout = 0;
    std::string text = FluidList;
    Mode = 0;
    CallLibrary(text, a.data(), nin, nout, b.data());
    if (Mode > 0) return x;  // no molar masses: the molar quality stays
    molarMass[list] = b[n];
  }
  Mode = 0;
  const double denominator = x * molarMass[1] + (1 - x) * molarMass[0];
  // Without a usable denominator the molar quality is returned instead of a NaN or an infinity.
  if (denominator == 0 || !std::isfinite(denominator)) return x;
  return x * molarMass[1] / denominator;
}

// Runs the calculation in a fixed order: resolve the fluids, set up the library, translate the
// code, check and complete the inputs, call, then copy the answers. Each failing step returns with
// Mode above 0. Errors in the fluid names come before the outputs are preset, so they leave the
// caller's outputs as they were.
void TRefpropCall::RunRefpropCall() {
  Properties.Refprop.MixtureFromFile = 0;
  std::string argument = S;
  FluidsFolder = FindNameNoCaseImpl(Folder, "FLUIDS");
  auto split = [](const std::string& text) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, '+')) parts.push_back(part);
    // getline gives no empty last part, so "R32+" would pass as "R32"; the part added here makes
    // it fail as an unknown name.
    if (!text.empty() && text.back() == '+') parts.push_back("");
    // Guarantees that Components[0] exists even for an empty argument.
    if (parts.empty()) parts.push_back("");
    return parts;
  };
  Components = split(argument);
  // The first name decides: if it is a fluid file, the argument is a list of fluids; if not, the
  // whole argument is tried as a mixture name. A fluid therefore takes precedence over a mixture
  // of the same name.
  if (!RefpropFluidFileExists(Components[0])) {
    Mode = 0;
    if (FindMixtureFile(argument)) {
      Properties.Refprop.MixtureFromFile = 1;
      Components = Properties.Refprop.MixtureRecord.Components;
    }
  }
  std::vector<std::string> fileNames;
  for (const std::string& name : Components) {
    std::string fileName;
    if (!RefpropFluidFileExists(name, &fileName)) {
      Mode = 5;
      S = name + " is not a recognized fluid name.";
      return;
    }
    fileNames.push_back(fileName);
  }
  n = static_cast<int>(Components.size());
  std::string mixingRules = FindNameNoCaseImpl(Folder + FluidsFolder + "/", "HMX.BNC");
  // A missing mixing-rule file is not an error here; the usual name is passed on and the library
  // deals with it.
  if (mixingRules.empty()) mixingRules = "HMX.BNC";
  // Builds the set-up text, such as "<folder>FLUIDS/|HMX.BNC|R32.FLD|R125.FLD|". Each entry ends
  // in a bar, which is why PlainFluidName refuses a bar in a name.
  S = Folder + FluidsFolder + "/|" + mixingRules + "|";
  for (const std::string& f : fileNames) S += f + "|";
  Mode = -1;
  for (int i = 1; i <= M; ++i) SetY(i, NotCopied);
  // A mixture file may list up to 27 components, so this check also limits what FindMixtureFile
  // supplied.
  if (n < 1 || n > 5) {
    Mode = 3;
    S = "KOVREFP6 expects 1 to 5 components to be specified in the first calling parameter.";
    return;
  }
  // Set-up: the library reads the fluid files named in S.
  std::vector<double> a(RefpropArraySize, 0.0), b(RefpropArraySize, 0.0);
  a[0] = n; a[1] = 3.0; a[2] = 1.0;
  int32_t nin = 3, nout = 0;
  FluidList = S;
  CallLibrary(S, a.data(), nin, nout, b.data());
  if (Mode > 0) return;

  Mode = 0;
  const double codeValue = X[1];
  // The range is tested before rounding, so a NaN, an infinity or a huge value becomes -1 and ends
  // as an unrecognized code.
  long code = std::isfinite(codeValue) && std::fabs(codeValue) < 1e6 ? RoundHalfAwayToLong(codeValue) : -1;
  long d1 = code / 10, d2 = code % 10;
  // Puts the digits in ascending order and swaps the two state values with them: 21 with values a,
  // b becomes 12 with b, a. Codes ending in 0, such as 80 and 100, are left alone.
  if (code >= 0 && d2 > 0 && d2 < d1 && d1 < 10) {
    std::swap(X[2], X[3]);
    code = d2 * 10 + d1;
  }
  const TRefpropCode* entry = nullptr;
  for (const TRefpropCode& c : RefpropCodes)
    if (c.Code == code) entry = &c;
  if (!entry) {
    Mode = 99;
    S = "KOVREFP6 does not recognize a calculation code of " +
        (std::isfinite(codeValue) ? IntText(code < 0 ? RoundHalfAwayToLong(codeValue) : code) : "?") + ".";
    return;
  }
  X[1] = entry->LibraryCode;
  // This has to follow the digit swap, which brings the volume of a code 41 into X[3] as well. A
  // volume of 0.05 becomes a density of 20.
  if (code == 14) {
    if (X[3] == 0) {
      Mode = 99;
      S = "KOVREFP6 cannot convert a specific volume of 0 into a density.";
      return;
    }
    X[3] = 1.0 / X[3];
  }
  // CheckRefpropInputCount
  const int expected = n + entry->ExtraInputs - (Properties.Refprop.MixtureFromFile ? n - 1 : 0);
  // Besides informing the user, this bounds N to a few cells, which the indexing of X by N below
  // depends on.
  if (expected != N) {
    Mode = 1;
    S = "KOVREFP6 expects " + IntText(expected) + " inputs.";
    return;
  }
  // SetRefpropMoleFractions
  Mode = 0;
  double sum = 0;
  if (Properties.Refprop.MixtureFromFile) {
    // The file's fractions go behind the caller's inputs. With N = 3 and n = 3 they fill X[4] and
    // X[5], and nin = 6 is the cell for the last component.
    for (int i = 1; i <= n - 1; ++i) {
      X[N + i] = static_cast<double>(Properties.Refprop.MixtureRecord.MoleFractions[i - 1]);
      sum += X[N + i];
    }
    nin = N + n;
  } else {
    bool valid = true;
    // The caller's last n - 1 inputs are the fractions: X[4] and X[5] for N = 5 and n = 3. A pure
    // fluid skips the loop, so its sum is 0 and its fraction becomes 1.
    for (int i = N - (n - 1) + 1; i <= N; ++i) {
      // Written as a negated range test so that a NaN fails it too; 0 and 1 themselves pass.
      if (!(X[i] >= 0 && X[i] <= 1)) valid = false;
      sum += X[i];
    }
    if (!valid || !(sum >= 0 && sum <= 1)) {
      Mode = 2;
      S = "Mole fractions must be greater than 0 and sum to unity.";
      return;
    }
    nin = N + 1;
  }
  // The last component takes the remainder, so the last fraction stored in a mixture file is not
  // used.
  X[nin] = 1 - sum;

  // The main call.
  S = FluidList;
  CallLibrary(S, &X[1], nin, nout, b.data());
  if (Mode > 0) return;
  Mode = 0;

  // CheckRefpropOutputCount, then the answers.
  const int limit = OutputLimit(entry->Kind, n);
  // Checked after the calculation but before any answer is copied, so on this error the outputs
  // still hold NotCopied.
  if (limit >= 0 && M > limit) {
    Mode = 4;
    S = "KOVREFP6 expects to return" + IntText(limit) + " (or fewer) outputs.";
    return;
  }
  // The answer holds two property lists, based at k and 2k; for n = 2 these are cells 17 and 34.
  const int k = n + 15;
  switch (entry->Kind) {
    case okSingle: SetY(1, b[0]); break;
    case okSaturationT: case okSaturationP: case okSaturationRhoT: case okSaturationRhoP: {
      // When the density is given, outputs 1 and 3 come from the first cell of each list instead
      // of the second.
      const bool byDensity = entry->Kind == okSaturationRhoT || entry->Kind == okSaturationRhoP;
      // Selects the list whose composition is returned in outputs 5 to 4 + n.
      const bool firstList = entry->Kind == okSaturationP || entry->Kind == okSaturationRhoP;
      SetY(1, b[byDensity ? k : k + 1]);
      SetY(2, b[k + 2]);
      SetY(3, b[byDensity ? 2 * k : 2 * k + 1]);
      SetY(4, b[2 * k + 2]);
      for (int i = 1; i <= n; ++i) SetY(4 + i, b[(firstList ? k : 2 * k) + 14 + i]);
      break;
    }
    case okFlash: {
      // Source cell of outputs 1 to 10. The order differs from the library's: cell 10, the
      // quality, becomes output 7 ahead of cells 7 to 9, and cell 4 is not returned.
      const int from[10] = {0, 1, 2, 3, 5, 6, 10, 7, 8, 9};
      for (int i = 0; i < 10; ++i) SetY(i + 1, b[from[i]]);
      for (int i = 1; i <= n; ++i) {
        SetY(11 + i, b[k + 14 + i]);
        SetY(11 + n + i, b[2 * k + 14 + i]);
      }
      // The mass quality costs two more library calls, so it is worked out only if output 11 was
      // asked for. A cell 10 outside 0 to 1 is no phase fraction and is passed on unchanged.
      if (M >= 11) SetY(11, b[10] >= 0 && b[10] <= 1 ? RefpropMassQuality(b[10], b) : b[10]);
      break;
    }
    case okComposition:
      for (int i = 1; i <= n; ++i) SetY(i, b[i - 1]);
      break;
    case okTwo: SetY(1, b[0]); SetY(2, b[1]); break;
    case okThree: for (int i = 1; i <= 3; ++i) SetY(i, b[i - 1]); break;
  }
  if (Mode <= 0) {
    Mode = 0;
    S.clear();
  }
}

}  // namespace

// Reads one mixture file into Properties.Refprop.MixtureRecord if its name equals the argument,
// ignoring case. The binary form is tried first; if it does not match, the same bytes are read as
// text. A false return leaves the earlier record as it was.
bool ReadMixtureFile(const std::string& fileName, const std::string& argument) {
  TMixtureRecord& mix = Properties.Refprop.MixtureRecord;
  const std::string wanted = UpperAscii(argument);
  std::vector<uint8_t> bytes;
  int ioCode = 0;
  if (!ReadFileBytes(fileName, bytes, ioCode)) return false;
  // The binary form: a 581-byte record, then 32-byte component names.
  if (bytes.size() >= 581 && bytes[0] > 0) {
    // The first byte is the length of the name. It is at most 255, so the name lies inside the 581
    // bytes already checked. In a text file this byte is just a character, and the comparison
    // below then sends it on to the text form.
    const std::string name(reinterpret_cast<const char*>(&bytes[1]), bytes[0]);
    if (UpperAscii(name) == wanted) {
      const int count = static_cast<int16_t>(bytes[257] | (bytes[258] << 8));
      // The fractions take 10 bytes each from offset 309, so 27 of them end at 579, inside the
      // record; a larger count would run into the component names. Two components need 581 + 64 =
      // 645 bytes.
      if (count < 1 || count > 27 || bytes.size() < 581u + 32u * count) return false;
      mix = {};
      mix.Name = name;
      mix.ComponentCount = static_cast<int16_t>(count);
      for (int i = 0; i < count; ++i) {
        const uint8_t* p = &bytes[581 + 32 * i];
        // A name field is a length byte and 31 characters; the limit stops a bad length from
        // reaching into the next field.
        const int len = std::min<int>(p[0], 31);
        mix.Components.emplace_back(reinterpret_cast<const char*>(p + 1), len);
        mix.MoleFractions.push_back(ReadExtended(&bytes[309 + 10 * i]));
      }
      return true;
    }
  }
  // The text form: name, a line skipped, the count, the fluid files, the fractions.
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    lines.push_back(line);
  }
  if (lines.size() < 3 || UpperAscii(lines[0]) != wanted) return false;
  char* end = nullptr;
  const long count = std::strtol(lines[2].c_str(), &end, 10);
  // Equal pointers mean that strtol found no number. A count of 2 needs 7 lines: three of heading,
  // two components and two fractions.
  if (end == lines[2].c_str() || count < 1 || count > 27 ||
      lines.size() < 3 + 2 * static_cast<size_t>(count))
    return false;
  // Filled separately and copied at the end, so a bad fraction further down cannot leave a
  // half-read mixture behind.
  TMixtureRecord read;
  read.Name = lines[0];
  read.ComponentCount = static_cast<int16_t>(count);
  for (long i = 0; i < count; ++i) {
    std::string component = lines[3 + i];
    // The extension is removed because RefpropFluidFileExists adds it again.
    const size_t dot = UpperAscii(component).find(".FLD");
    if (dot != std::string::npos) component.erase(dot);
    read.Components.push_back(component);
    const std::string& f = lines[3 + count + i];
    char* fEnd = nullptr;
    const double value = std::strtod(f.c_str(), &fEnd);
    if (fEnd == f.c_str() || !std::isfinite(value)) return false;
    read.MoleFractions.push_back(value);
  }
  mix = read;
  return true;
}

// The entry for callers. S serves as input and output and must have room for RefpropTextBufferSize
// bytes whatever SLen says, because messages are written up to that size. Exceptions end here as
// Mode 99 with a message.
void KovRefp6(char* S, int32_t SLen, int32_t* Mode, int32_t* N, double* X, int32_t* M, double* Y) {
  auto writeText = [S](const std::string& text) {
    const size_t len = std::min<size_t>(text.size(), RefpropTextBufferSize - 1);
    std::memcpy(S, text.data(), len);
    S[len] = '\0';
  };
  // Mode -1 on entry asks for the calling syntax; it is answered without looking for the library.
  if (*Mode == -1) {
    writeText(KovRefp6Syntax);
    return;
  }
  try {
    TRefpropCall call;
    // Takes the shorter of the stated length and the distance to the terminator; a negative length
    // counts as an empty text.
    const size_t length = std::min<size_t>(SLen < 0 ? 0 : static_cast<size_t>(SLen),
                                           strnlen(S, RefpropTextBufferSize - 1));
    call.S.assign(S, length);
    call.N = *N;
    call.M = std::max<int32_t>(*M, 0);
    call.Y = Y;
    // The copy is limited to the array, but call.N keeps the caller's count so that the input
    // check can reject it.
    for (int i = 1; i <= std::min<int32_t>(call.N, RefpropArraySize - 10); ++i) call.X[i] = X[i - 1];
    if (call.LoadRefpropLibrary()) call.RunRefpropCall();
    *Mode = call.Mode;
    writeText(call.S);
  } catch (const std::bad_alloc&) {
    *Mode = 99;
    writeText("KOVREFP6 ran out of memory.");
  } catch (...) {
    *Mode = 99;
    writeText("KOVREFP6: an unexpected error occurred in the REFPROP link.");
  }
}

}  // namespace kov
