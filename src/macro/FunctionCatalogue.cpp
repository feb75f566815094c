#include "macro/FunctionCatalogue.h"

#include <string_view>
#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "app/CommandState.h"
#include "compiler/Routines.h"
#include "core/EquationEditor.h"
#include "core/FileReplace.h"
#include "core/FluidTable.h"
#include "core/FunctionTable.h"
#include "core/Globals.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/NotedFileNames.h"
#include "core/Numbers.h"
#include "core/ProgramState.h"
#include "core/PropertyFunctions.h"
#include "core/PropertyUnits.h"
#include "core/Records.h"
#include "core/RoutineRecords.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "solver/OutsideCalls.h"
#include "tables/LookupFileIO.h"
#include "tables/LookupFiles.h"

namespace kov {


namespace {
// Whether Name is one of List's.
template <size_t N>
bool Listed(const std::string_view (&list)[N], const std::string& name) {
  return std::find(std::begin(list), std::end(list), name) != std::end(list);
}
}  // namespace

namespace {

namespace fs = std::filesystem;

bool StartsWith(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }

void SortByText(std::vector<TCatalogueItem>& items) {
  std::stable_sort(items.begin(), items.end(),
                   [](const TCatalogueItem& a, const TCatalogueItem& b) { return a.Text < b.Text; });
}

// The name of a library file as the catalogue shows it: the program's text,
// as the file system's name of an accented file would show its bytes.
std::string FileNameOnly(const std::string& path) {
  const size_t at = path.find_last_of("/\\");
  return FileNameText(at == std::string::npos ? path : path.substr(at + 1));
}

// The order of the catalogue's sorted lists: by text, whatever the letter case.
void SortWithoutCase(std::vector<std::string>& items) {
  std::stable_sort(items.begin(), items.end(),
                   [](const std::string& a, const std::string& b) { return UpperCase1252(a) < UpperCase1252(b); });
}

// A text file of the catalogue as lines of the program's text: read as
// every text file is (UTF-8 when it is valid UTF-8, else Windows-1252), so
// that a title written in UTF-8 shows its letters. The characters the
// program's text cannot hold are added to Lost.
std::vector<std::string> ReadLines(const std::string& path, bool& ok, std::u32string& lost) {
  std::string bytes;
  ok = ReadWholeFile(path, bytes);
  if (!ok) return {};
  return SplitTextLines(Utf8ToText(bytes, lost));
}

std::vector<std::string> ReadLines(const std::string& path, bool& ok) {
  std::u32string lost;
  return ReadLines(path, ok, lost);
}

}  // namespace

std::string ApplyListSeparator(const std::string& text) {
  if (Settings.ListSeparator == ',') return text;
  std::string s = text;
  std::replace(s.begin(), s.end(), ',', Settings.ListSeparator);
  return s;
}

void PasteExampleIntoEquations(const std::string& example) {
  TEquationEditor& e = EquationEditor();
  const std::string text = e.Text();
  const size_t start = std::min(text.size(), static_cast<size_t>(std::max(e.SelStart(), 0)));
  const size_t length = std::min(text.size() - start, static_cast<size_t>(std::max(e.SelLength(), 0)));
  e.SetText(text.substr(0, start) + example + text.substr(start + length));
  e.SetSelection(static_cast<int>(start + example.size()), 0);
}

// ---- 1 Math functions ------------------------------------------------------------------

std::vector<TCatalogueItem> MathFunctionItems() {
  BuildFunctionTable();
  std::vector<TCatalogueItem> items;
  for (int i = 1; i <= FunctionCount; ++i) {
    const TFunctionRec* f = Program.FunctionTable[i];
    if (f && f->ListClass >= 0) items.push_back({f->Name, i});
  }
  SortByText(items);
  return items;
}

std::string MathFunctionExample(int32_t index) {
  BuildFunctionTable();
  if (index < 1 || index > FunctionCount || !Program.FunctionTable[index]) return {};
  return Program.FunctionTable[index]->Template;
}

// ---- 2 Fluid properties ----------------------------------------------------------------

namespace {

// The catalogue reads the program's fluid table and builds it only when no
// build has been made: a new build would look for the user's property files
// again (and skip them while the Ctrl key is held, as it is when the dialog
// opens by its shortcut), dropping the user fluids the equations use.
void EnsureCatalogueFluids() {
  if (!FluidTablesBuilt()) BuildFluidTables();
}

}  // namespace

std::vector<TCatalogueItem> SubstanceItems() {
  EnsureCatalogueFluids();
  std::vector<TCatalogueItem> items;
  for (int32_t i = 1; i <= Program.FluidCount && i < static_cast<int32_t>(Program.FluidTable.size()); ++i)
    items.push_back({Program.FluidTable[i].Name, i});
  SortByText(items);
  return items;
}

int32_t CatalogueFluidKind(int32_t fluidIndex) {
  EnsureCatalogueFluids();
  if (fluidIndex < 0 || fluidIndex > Program.FluidCount) return 0;
  const int32_t k = Program.FluidTable[fluidIndex].Kind;
  return k < 0 ? -k : k;
}

namespace {

// The catalogue's text of a quantity's units in the unit system in force.
std::string CatalogueQuantityUnits(int32_t quantity) {
  const TUnitSystem& u = Settings.UnitSystem;
  const bool si = u.System == 0, mass = u.Basis == 0, kj = u.EnergyUnit != 0;
  switch (quantity) {
    case qcTemperature: case qcWetBulb: case qcDewPoint:
      return si ? (u.TempScale == 0 ? "[C]" : "[K]") : (u.TempScale == 0 ? "[F]" : "[R]");
    case qcPressure:
      if (!si) return u.PressureUnit == 0 ? "[psia]" : "[atm]";
      switch (u.PressureUnit) {
        case 0: return "[kPa]";
        case 1: return "[bar]";
        case 2: return "[Pa]";
        case 3: return "[MPa]";
        default: return "";
      }
    case qcDensity: return si ? (mass ? "[kg/m3]" : "[kmol/m3]") : (mass ? "[lbm/ft3]" : "[lbmol/ft3]");
    case qcVolume: return si ? (mass ? "[m3/kg]" : "[m3/kmol]") : (mass ? "[ft3/lbm]" : "[ft3/lbmol]");
    case qcEnthalpy: case qcIntEnergy:
      if (!si) return mass ? "[Btu/lbm]" : "[Btu/lbmol]";
      return mass ? (kj ? "[kJ/kg]" : " [J/kg]") : (kj ? "[kJ/kmol]" : " [J/kmol]");
    case qcEntropy: case qcSpecHeat:
      if (!si) return mass ? "[Btu/lbm-R]" : "[Btu/lbmol-R]";
      return mass ? (kj ? "[kJ/kg-K]" : " [J/kg-K]") : (kj ? "[kJ/kmol-K]" : " [J/kgmol-K]");
    case qcQuality: case qcHumRat: case qcRelHum: return "[-]";
    case qcConductivity: return si ? "[W/m-K]" : "[Btu/hr-ft-R]";
    case qcViscosity: return si ? "[kg/m-s]" : "[lbm/ft-hr]";
    case qcVelocity: return si ? "[m/s]" : "[ft/s]";
    case qcSurfaceTension: return si ? "[N/m]" : "[lbf/ft]";
    case qcMolarMass: return si ? "[kg/kmol]" : "[lbm/lbmol]";
    default: return "";
  }
}

}  // namespace

std::string PropFuncUnits(int32_t index) {
  const std::span<const TPropertyFunction> rows = PropertyFunctionList();
  if (index < 1 || index > static_cast<int32_t>(rows.size())) return "";
  const TPropertyFunction& f = rows[static_cast<size_t>(index - 1)];
  const bool si = Settings.UnitSystem.System == 0;
  if (f.CatalogueSI) return si ? f.CatalogueSI : f.CatalogueEng;
  switch (f.Units) {
    case TResultUnits::None: return "[-]";
    case TResultUnits::Quantity: return CatalogueQuantityUnits(f.Quantity);
    case TResultUnits::SpecificHeat: return CatalogueQuantityUnits(qcSpecHeat);
    case TResultUnits::Fixed: {
      const std::string text = si ? f.SIUnits : f.EngUnits;
      return "[" + (text.empty() ? std::string("-") : text) + "]";
    }
  }
  return "";
}

bool IsPropertyOffered(int32_t fluidKind, const std::string& u) {
  static constexpr std::string_view ideal[] = {"QUALITY", "SURFACETENSION", "T_SAT", "P_SAT",
                                              "WETBULB", "DEWPOINT",       "HUMRAT", "RELHUM"};
  static constexpr std::string_view real[] = {"WETBULB", "DEWPOINT", "HUMRAT", "RELHUM"};
  static constexpr std::string_view moist[] = {
      "QUALITY", "ACENTRICFACTOR", "ENTHALPY_FUSION", "T_TRIPLE", "T_CRIT",  "P_CRIT",
      "V_CRIT",  "SURFACETENSION", "T_SAT",           "P_SAT",    "SOUNDSPEED", "PRANDTL",
      "VOLEXPCOEF", "DIPOLE",      "FUGACITY",
      // Refused for moist air: Pressure is not implemented (message 134), and
      // its molar mass follows from the humidity ratio (message 337).
      "PRESSURE", "MOLARMASS"};
  switch (fluidKind) {
    case 1: return !Listed(ideal, u);
    case 2: return !Listed(real, u);
    case 3: return !Listed(moist, u);
    default: return true;
  }
}

std::vector<TCatalogueItem> PropertyItems(int32_t fluidKind) {
  EnsureCatalogueFluids();
  std::vector<TCatalogueItem> items;
  for (int32_t i = 1; i < static_cast<int32_t>(Program.PropertyFunctionTable.size()); ++i) {
    const TFunctionRec* f = Program.PropertyFunctionTable[i];
    if (!f || !IsPropertyOffered(fluidKind, f->UpperName)) continue;
    items.push_back({(f->Name + " ").substr(0, 17) + PropFuncUnits(i), i});
  }
  SortByText(items);
  return items;
}

std::string CutUnits(const std::string& text) {
  const size_t at = text.find(" [");
  return at == std::string::npos ? text : text.substr(0, at);
}

std::string IndependentPropertyText(int32_t code) {
  switch (code) {
    case 1: return "Temperature " + PropFuncUnits(2);
    case 2: return "Pressure " + PropFuncUnits(3);
    case 3: return "Spec. volume " + PropFuncUnits(5);
    case 4: return "Spec. int. energy " + PropFuncUnits(6);
    case 5: return "Spec. enthalpy " + PropFuncUnits(6);
    case 6: return "Spec. entropy " + PropFuncUnits(8);
    case 7: return "Quality [-]";
    case 8: return "Wetbulb " + PropFuncUnits(2);
    case 9: return "Dewpoint " + PropFuncUnits(2);
    case 10: return "Humidity ratio [-]";
    case 11: return "Rel. humidity [-]";
    default: return "";
  }
}

std::string IndependentArgumentText(int32_t code) {
  static const char* const texts[] = {"",     "T=T@",  "P=P@",  "v=v@",     "u=u@",   "h=h@",
                                      "s=s@", "x=x@",  "B=wb@", "D=DP@", "w=omega@", "r=rh@"};
  return code >= 1 && code <= 11 ? texts[code] : "";
}

namespace {

TCatalogueItem Independent(int32_t code) { return {IndependentPropertyText(code), code}; }

int32_t FindCode(const std::vector<TCatalogueItem>& box, int32_t code) {
  for (size_t i = 0; i < box.size(); ++i)
    if (box[i].Object == code) return static_cast<int32_t>(i);
  return -1;
}

std::string FunctionUpper(int32_t function) {
  const TFunctionRec* f =
      function >= 1 && function < static_cast<int32_t>(Program.PropertyFunctionTable.size())
          ? Program.PropertyFunctionTable[function]
          : nullptr;
  return f ? f->UpperName : std::string();
}

}  // namespace

TIndependentChoice IndependentProperties(int32_t kind, int32_t function) {
  EnsureCatalogueFluids();
  TIndependentChoice c;
  const TFunctionRec* f =
      function >= 1 && function < static_cast<int32_t>(Program.PropertyFunctionTable.size())
          ? Program.PropertyFunctionTable[function]
          : nullptr;
  if (!f) return c;
  const int32_t args = f->ArgCount;
  c.GroupVisible = args != 0;
  const std::string u = f->UpperName;
  if (u == "T_SAT" || u == "P_SAT" || u == "SURFACETENSION") {
    c.Box2Visible = false;
    c.Box1 = {Independent(u == "T_SAT" ? 2 : 1)};
    c.Box1Enabled = false;
    c.Selected1 = 0;
    return c;
  }
  if (args < 2) return c;
  auto add = [&c](int32_t code, bool when) {
    if (when) c.Box1.push_back(Independent(code));
  };
  add(1, u != "TEMPERATURE");
  add(2, u != "PRESSURE" && kind != 3);
  add(3, kind != 3 && u != "VOLUME" && u != "DENSITY");
  add(4, kind != 3 && u != "INTENERGY");
  add(5, u != "ENTHALPY");
  add(6, kind != 3 && u != "ENTROPY");
  add(7, kind == 2 && u != "QUALITY");
  if (kind == 3) {
    add(8, u != "WETBULB");
    add(9, u != "DEWPOINT");
    add(10, u != "HUMRAT");
    add(11, u != "RELHUM");
  }
  c.Selected1 = c.Box1.empty() ? -1 : 0;
  c.Box2 = c.Box1;
  if (kind == 3) {
    if (!c.Box2.empty()) c.Box2.erase(c.Box2.begin());
    if (u != "ENTHALPY" && u != "TEMPERATURE" && !c.Box2.empty()) c.Box2.erase(c.Box2.begin());
  }
  if (kind == 3 && (u == "TEMPERATURE" || u == "INTENERGY")) {
    // These two need the humidity ratio or the relative humidity besides
    // temperature or enthalpy (messages 129 and 131): the wet-bulb and dew
    // points are not offered as the second input.
    std::erase_if(c.Box2, [](const TCatalogueItem& i) { return i.Object == 8 || i.Object == 9; });
  }
  c.Selected2 = c.Box2.size() > 1 ? 1 : (c.Box2.empty() ? -1 : 0);
  if (u == "QUALITY") {
    const int32_t p = FindCode(c.Box2, 2);
    if (p >= 0) c.Box2.erase(c.Box2.begin() + p);
    c.Selected2 = FindCode(c.Box2, 5);
  }
  if (kind == 1) {
    if (u == "INTENERGY" || u == "ENTHALPY") c.Box2Visible = false;
    if (u == "TEMPERATURE") {
      c.Selected1 = FindCode(c.Box1, 5);
      c.Box2Visible = false;
    }
    static constexpr std::string_view byTemperature[] = {"CP",        "CV",      "SPECHEAT",   "CONDUCTIVITY",
                                                        "VISCOSITY", "PRANDTL", "SOUNDSPEED", "VOLEXPCOEF"};
    if (Listed(byTemperature, u)) {
      c.Box1Enabled = false;
      c.Box2Visible = false;
    }
  }
  return c;
}

void ChangeIndependentProperty(TIndependentChoice& c, int32_t kind, int32_t function, int box, int32_t index) {
  std::vector<TCatalogueItem>& mine = box == 1 ? c.Box1 : c.Box2;
  std::vector<TCatalogueItem>& other = box == 1 ? c.Box2 : c.Box1;
  int32_t& mySel = box == 1 ? c.Selected1 : c.Selected2;
  int32_t& otherSel = box == 1 ? c.Selected2 : c.Selected1;
  bool& otherVisible = box == 1 ? c.Box2Visible : c.Box1Visible;
  if (index < 0 || index >= static_cast<int32_t>(mine.size())) return;
  mySel = index;
  if (otherSel >= 0 && otherSel < static_cast<int32_t>(other.size()) &&
      CutUnits(other[otherSel].Text) == CutUnits(mine[mySel].Text))
    otherSel = otherSel + 1 >= static_cast<int32_t>(other.size()) ? 0 : otherSel + 1;
  const std::string u = FunctionUpper(function);
  const std::string chosen = UpperCase1252(mine[mySel].Text);
  if (kind == 1 && (u == "TEMPERATURE" || u == "INTENERGY" || u == "ENTHALPY") &&
      (chosen.find("TEMP") != std::string::npos || chosen.find("ENTHALPY") != std::string::npos ||
       chosen.find("ENERGY") != std::string::npos))
    otherVisible = false;
  else
    otherVisible = true;
}

std::string FluidPropertyExample(int32_t fluidIndex, int32_t function, const TIndependentChoice& c,
                                 const std::string& indexText) {
  EnsureCatalogueFluids();
  if (fluidIndex < 0 || fluidIndex > Program.FluidCount || function < 1 ||
      function >= static_cast<int32_t>(Program.PropertyFunctionTable.size()))
    return {};
  const TFunctionRec* f = Program.PropertyFunctionTable[function];
  if (!f) return {};
  const std::string sep(1, Settings.ListSeparator);
  std::string a;
  if (c.Box1Visible && c.Selected1 >= 0 && c.Selected1 < static_cast<int32_t>(c.Box1.size()))
    a += sep + IndependentArgumentText(c.Box1[c.Selected1].Object);
  if (c.Box2Visible && c.Selected2 >= 0 && c.Selected2 < static_cast<int32_t>(c.Box2.size()))
    a += sep + IndependentArgumentText(c.Box2[c.Selected2].Object);
  std::string s = (f->Name + "(").substr(0, 17);
  s = (s + Program.FluidTable[fluidIndex].Name).substr(0, 47) + a;
  // Moist air takes the pressure last, where the function has property
  // inputs at all (MolarMass(AirH2O) has none).
  s += CatalogueFluidKind(fluidIndex) == 3 && f->ArgCount != 0 ? sep + "P=P1)" : ")";
  s = (f->Template + "=").substr(0, 66) + s;
  std::string out;
  for (char ch : s) {
    if (ch == '@') out += indexText;
    else out += ch;
  }
  return out.substr(0, 255);
}

// ---- 3 Library routines, 4 external routines ---------------------------------------------

namespace {

int32_t FindTopItem(const std::vector<TCatalogueTreeItem>& tree, const std::string& text) {
  for (size_t i = 0; i < tree.size(); ++i)
    if (tree[i].Parent < 0 && tree[i].Text == text) return static_cast<int32_t>(i);
  return -1;
}

// Puts an item under the file item FileText (top level when there is none).
// Children are kept right after their file item and the items after it.
void AddUnder(std::vector<TCatalogueTreeItem>& tree, const std::string& fileText, TCatalogueTreeItem item) {
  const int32_t parent = fileText.empty() ? -1 : FindTopItem(tree, fileText);
  item.Parent = parent;
  if (parent < 0) {
    tree.push_back(item);
    return;
  }
  size_t at = static_cast<size_t>(parent) + 1;
  while (at < tree.size() && tree[at].Parent == parent) ++at;
  tree.insert(tree.begin() + static_cast<std::ptrdiff_t>(at), item);
  for (size_t i = at + 1; i < tree.size(); ++i)
    if (tree[i].Parent >= static_cast<int32_t>(at)) ++tree[i].Parent;
}

// A header continued over lines ("&" at a line's end) as one line.
std::string OneLineHeader(const std::string& header) {
  std::string out;
  for (size_t i = 0; i < header.size(); ++i) {
    if (header[i] == '&') {
      size_t j = i + 1;
      while (j < header.size() && (header[j] == ' ' || header[j] == '\t')) ++j;
      if (j < header.size() && (header[j] == '\r' || header[j] == '\n')) {
        while (j < header.size() && std::isspace(static_cast<unsigned char>(header[j]))) ++j;
        if (!out.empty() && out.back() != ' ') out += ' ';
        i = j - 1;
        continue;
      }
    }
    if (header[i] == '\r' || header[i] == '\n') {
      if (!out.empty() && out.back() != ' ') out += ' ';
      continue;
    }
    out += header[i];
  }
  return TrimText(out);
}

}  // namespace

std::vector<TCatalogueTreeItem> LibraryTree() {
  std::vector<TCatalogueTreeItem> files;
  for (std::string entry : Workspace.LibraryFileList) {
    if (!entry.empty() && entry.back() == '~') continue;
    int32_t data = 0;
    const size_t mark = entry.find('\x01');
    if (mark != std::string::npos) {
      data = -AddStringConstant(entry.substr(mark + 1));
      entry.resize(mark);
    }
    files.push_back({FileNameOnly(entry), data, -1});
  }
  std::stable_sort(files.begin(), files.end(),
                   [](const TCatalogueTreeItem& a, const TCatalogueTreeItem& b) { return a.Text < b.Text; });
  std::vector<TCatalogueTreeItem> tree = files;
  for (int32_t i = 1; i <= Workspace.RoutineCount; ++i) {
    const TRoutineRec* r = Workspace.RoutineTable[static_cast<size_t>(i)].get();
    if (!r || !r->LibraryRoutine || r->Private) continue;
    AddUnder(tree, FileNameOnly(r->LibraryFile), {r->Name, i, -1});
  }
  for (size_t i = 1; i < Workspace.ProblemList.size(); ++i) {
    const TProblemRec* p = Workspace.ProblemList[i];
    if (!p || !p->Model.Library || p->Model.VariableCount < 1 || p->Model.Private) continue;
    AddUnder(tree, FileNameOnly(p->Model.LibraryFile), {p->Model.Name, static_cast<int32_t>(i) + 500, -1});
  }
  return tree;
}

std::string LibraryRoutineExample(int32_t d, std::string& codeFile) {
  codeFile.clear();
  if (d <= 0) return {};
  if (d <= 500) {
    if (d > Workspace.RoutineCount) return {};
    const TRoutineRec* r = Workspace.RoutineTable[static_cast<size_t>(d)].get();
    if (!r) return {};
    if (r->LibraryFile.empty()) return "not available";
    codeFile = r->LibraryFile;
    std::string t = OneLineHeader(r->HeaderText);
    const std::string up = UpperCase1252(t);
    if (StartsWith(up, "PROCEDURE ")) {
      // A Procedure keeps its header as written, colon included.
      t = "CALL " + TrimText(t.substr(10));
    } else {
      const size_t at = up.find("FUNCTION");
      if (at != std::string::npos) t = t.substr(std::min(t.size(), at + 9));
      if (r->OutputCount > 0) {
        const size_t colon = r->ColonPos > 0 ? static_cast<size_t>(r->ColonPos) - 1 : std::string::npos;
        if (colon < t.size() && t.find(':') == std::string::npos) t[colon] = ':';
        t = "CALL " + t;
      }
    }
    return t;
  }
  const size_t m = static_cast<size_t>(d - 500);
  if (m >= Workspace.ProblemList.size() || !Workspace.ProblemList[m]) return {};
  const TProblemRec* p = Workspace.ProblemList[m];
  codeFile = p->Model.LibraryFile;
  const std::string t = OneLineHeader(p->Model.HeaderText);
  return t.size() >= 6 ? "CALL" + t.substr(6) : t;
}

std::vector<TCatalogueTreeItem> ExternalTree() {
  std::vector<TCatalogueTreeItem> tree;
  for (const std::string& file : Outside.LoadedFiles) {
    // A ".CHM" of the file's name beside it is the file's help (in either
    // case of the extension, as this file system tells them apart).
    int32_t data = 0;
    for (const char* extension : {".CHM", ".chm"}) {
      const std::string help = LocatedFilePath(fs::path(file).replace_extension(extension).string());
      if (help.empty()) continue;
      data = -AddStringConstant(help);
      break;
    }
    tree.push_back({UpperCase1252(FileNameOnly(file)), data, -1});
  }
  struct Key {
    std::string Text;
    int32_t Number;
    std::string File;
  };
  std::vector<Key> keys;
  const int32_t functions = static_cast<int32_t>(Outside.ExternalFunctionList.size());
  for (int32_t i = 0; i < functions; ++i) {
    const TExternalFunction& f = *Outside.ExternalFunctionList[static_cast<size_t>(i)];
    keys.push_back({(f.Name + "F").substr(0, 31), i + 1, f.LibraryFile});
  }
  for (size_t i = 0; i < Outside.ExternalProcedureList.size(); ++i) {
    const TExternalRoutine& p = *Outside.ExternalProcedureList[i];
    keys.push_back({(p.Name + "P").substr(0, 31), functions + 1 + static_cast<int32_t>(i), p.LibraryFile});
  }
  std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.Text < b.Text; });
  for (const Key& k : keys)
    AddUnder(tree, UpperCase1252(FileNameOnly(k.File)), {k.Text.substr(0, k.Text.size() - 1), k.Number, -1});
  return tree;
}

bool ExternalRoutineExample(int32_t d, std::string& example) {
  std::string t;
  char buffer[ExternalTextBufferSize + 1] = {};
  const int32_t functions = static_cast<int32_t>(Outside.ExternalFunctionList.size());
  std::string name;
  bool dlpProtocol = true;
  // The syntax query runs the user's code: a routine that faults or throws
  // while answering is reported and the catalogue stays open.
  bool answered = true;
  if (d <= 0) {
    t = " ";
  } else if (d <= functions) {
    const TExternalFunction& f = *Outside.ExternalFunctionList[static_cast<size_t>(d - 1)];
    name = f.Name;
    if (!f.Entry) return false;
    answered = CallGuarded([&] { f.Entry(buffer, -1, nullptr); });
    t = buffer;
  } else {
    const size_t k = static_cast<size_t>(d - functions - 1);
    if (k >= Outside.ExternalProcedureList.size()) return false;
    const TExternalRoutine& p = *Outside.ExternalProcedureList[k];
    name = p.Name;
    if (p.Convention == 1) {
      dlpProtocol = false;
      if (p.Name == "CURVEFIT1D") {
        t = MessageText(msgCurveFit1DSyntax);
      } else {
        if (!p.FortranEntry) return false;
        double x[10] = {}, y[10] = {};
        int32_t len = 0, mode = -1, n = p.InputCount, m = p.OutputCount;
        answered = CallGuarded([&] { p.FortranEntry(buffer, len, &mode, &n, x, &m, y); });
        t = buffer;
      }
    } else {
      if (!p.Entry) return false;
      answered = CallGuarded([&] { p.Entry(buffer, -1, nullptr, nullptr); });
      t = buffer;
    }
  }
  if (!answered) {
    SetMessageParam(1, name.substr(0, 120));
    std::string text = MessageText(msgExternalAccessFailed);
    if (dlpProtocol) text += MessageText(msgExternalProtocolChanged);
    DisplayMessage(text, 0, true);
    return false;
  }
  example = t.empty() ? "no example available" : t;
  return true;
}

// ---- Auto Load -------------------------------------------------------------------------

void MarkLibraryUnloaded(const std::string& path) {
  const std::string want = UpperCase1252(path);
  for (std::string& entry : Workspace.LibraryFileList) {
    if (!entry.empty() && entry.back() == '~') continue;
    std::string u = UpperCase1252(entry);
    const size_t mark = u.find('\x01');
    if (mark != std::string::npos) u.resize(mark);
    if (u == want) entry += '~';
  }
}

namespace {

std::string Extension(const std::string& path) {
  const size_t dot = path.find_last_of('.');
  return dot == std::string::npos ? std::string() : UpperCase1252(path.substr(dot));
}

// The list of the library manager names its files in upper case. On a file
// system that minds case that name is found by matching each part of the
// path without regard to case; a path that exists as written, or that no
// folder entry matches, is kept as it is.
std::string NameOnDisk(const std::string& path) {
  std::error_code ec;
  if (path.empty() || fs::exists(path, ec)) return path;
  const fs::path whole(path);
  fs::path found = whole.root_path();
  for (const fs::path& part : whole.relative_path()) {
    fs::path next = found / part;
    if (!fs::exists(next, ec)) {
      const std::string want = UpperCase1252(part.string());
      bool matched = false;
      for (fs::directory_iterator it(found.empty() ? fs::path(".") : found, ec), end; !ec && it != end;
           it.increment(ec))
        if (UpperCase1252(it->path().filename().string()) == want) {
          next = found / it->path().filename();
          matched = true;
          break;
        }
      if (!matched) return path;
    }
    found = next;
  }
  return found.string();
}

void AutoLoadLibraryFile(const std::string& file, bool load, const std::function<void(const std::string&)>& loader) {
  const std::string path = UpperCase1252(file);
  // Only what still carries the library mark is loaded: a Module unloaded
  // earlier in the run stays in the problem list without it until the next
  // compile, and must not keep the file from being loaded again.
  bool found = false, unloaded = false;
  for (size_t i = 1; i < Workspace.ProblemList.size(); ++i) {
    TProblemRec* p = Workspace.ProblemList[i];
    if (!p || !p->Model.Library || UpperCase1252(p->Model.LibraryFile) != path) continue;
    found = true;
    if (!load) {
      p->Model.Library = 0;
      unloaded = true;
    }
  }
  for (int32_t i = 1; i <= Workspace.RoutineCount; ++i) {
    TRoutineRec* r = Workspace.RoutineTable[static_cast<size_t>(i)].get();
    if (!r || !r->LibraryRoutine || UpperCase1252(r->LibraryFile) != path) continue;
    found = true;
    if (!load) {
      r->LibraryRoutine = 0;
      unloaded = true;
    }
  }
  if (!found && load && loader) loader(NameOnDisk(file));
  if (unloaded) MarkLibraryUnloaded(path);
}

template <class List>
void AutoLoadExternalFile(List& list, const std::string& file, bool load,
                          const std::function<void(const std::string&)>& loader) {
  const std::string path = UpperCase1252(file);
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (UpperCase1252((*it)->LibraryFile) != path) continue;
    // Only the first record of the file goes with one line.
    if (!load) {
      list.erase(it);
      MarkLibraryUnloaded(path);
    }
    return;
  }
  if (load && loader) loader(NameOnDisk(file));
}

void AutoLoadTextbookFile(const std::string& file, bool load, const std::function<void(bool)>& menu) {
  std::string& current = Commands.Frame.TextbookFileName;
  if (UpperCase1252(current) == UpperCase1252(file)) {
    if (load) return;
    current.clear();
    if (menu) menu(false);
  } else if (load) {
    // The menu reads the file again: it needs the name as it is on disk.
    current = NameOnDisk(file);
    if (menu) menu(true);
  }
}

}  // namespace

void ApplyAutoLoad(const std::vector<TAutoLoadLine>& linesIn, const std::function<void(const std::string&)>& load,
                   const std::function<void(bool)>& textbookMenu, const std::string& libraryFolder) {
  std::vector<TAutoLoadLine> lines = linesIn;
  std::stable_sort(lines.begin(), lines.end(),
                   [](const TAutoLoadLine& a, const TAutoLoadLine& b) { return UpperCase1252(a.Path) < UpperCase1252(b.Path); });
  // A file that fails to load has shown its message; its error is not left
  // pending, where it would stop what the user does next (a lookup file read
  // for the catalogue, for one).
  const std::function<void(const std::string&)> loadOne = [&load](const std::string& file) {
    if (!load) return;
    const int32_t error = Run.ErrorCode;
    load(file);
    Run.ErrorCode = error;
  };
  for (const TAutoLoadLine& l : lines) {
    if (l.Path.size() < 3) continue;
    // A name without its folder is a file of the user library, wherever the
    // program was started from; the loaded files are known by the full name.
    std::string path = l.Path;
    if (!libraryFolder.empty() && fs::path(path).is_relative())
      path = (fs::path(libraryFolder) / fs::path(path)).lexically_normal().string();
    const std::string ext = Extension(path);
    if (ext == ".LIB") AutoLoadLibraryFile(path, l.Load, loadOne);
    else if (ext == ".DLP" || ext == ".FDL") AutoLoadExternalFile(Outside.ExternalProcedureList, path, l.Load, loadOne);
    else if (ext == ".DLF") AutoLoadExternalFile(Outside.ExternalFunctionList, path, l.Load, loadOne);
    else if (ext == ".TXB") AutoLoadTextbookFile(path, l.Load, textbookMenu);
  }
  DisposeRoutines();
}

// ---- 5 Solid and liquid property tables ---------------------------------------------------

std::string SolidLiquidFolder(const std::string& exeDir) {
  // The shipped user library sits in the program's data folder; a USERLIB
  // beside the executable serves as well.
  std::error_code ec;
  for (const std::string& base : {Program.ProgramDir, exeDir}) {
    if (base.empty()) continue;
    const fs::path p = fs::path(base) / "USERLIB" / "SOLID-LIQUID_PROPS";
    if (fs::is_directory(p, ec)) return p.string() + "/";
  }
  return {};
}

std::string ConvertPropertyLine(const std::string& lineIn) {
  const TUnitSystem& u = Settings.UnitSystem;
  std::string l = lineIn;
  const size_t open = l.find('[');
  if (open != std::string::npos) {
    const size_t close = l.find(']');
    if (u.System == 0) {
      l = close == std::string::npos ? std::string() : l.substr(0, close + 1);
    } else if (close != std::string::npos && close > open) {
      const size_t from = open > 0 ? open - 1 : 0;
      l.erase(from, close - from + 1);
    }
  }
  l = TrimText(l);
  const std::string up = UpperCase1252(l);
  if (u.System == 0 && u.EnergyUnit == 0 && StartsWith(up, "C_")) l = "c_ [J/kg-K]";
  if (StartsWith(up, "PV_")) {
    std::string unit;
    if (u.System == 0) unit = u.PressureUnit == 0 ? "[kPa]" : u.PressureUnit == 1 ? "[bar]" : u.PressureUnit == 3 ? "[MPa]" : "[Pa]";
    else unit = u.PressureUnit == 1 ? "[atm]" : "[psia]";
    l = "Pv_ " + unit;
  }
  return l;
}

bool SolidLiquidProperties(const std::string& folder, std::vector<std::string>& items) {
  items.clear();
  bool ok = false;
  const std::vector<std::string> lines = ReadLines(folder + "SOLID-LIQUID_PROPS.TXT", ok);
  if (!ok) return false;
  for (const std::string& l : lines) {
    const std::string c = ConvertPropertyLine(l);
    if (!c.empty()) items.push_back(c);
  }
  SortWithoutCase(items);
  return true;
}

std::span<const char* const> SolidLiquidGroups() {
  static constexpr const char* groups[] = {"All data",   "Metals", "Liquid Metals", "Building Materials",
                                                  "Insulation", "Fluids", "Molten Salts",  "Miscellaneous"};
  return groups;
}

namespace {

// True when the lookup table File has a column named Column (any case).
bool TableHasColumn(const std::string& file, const std::string& column) {
  std::vector<uint8_t> bytes;
  int io = 0;
  if (!LoadLookupFileBytes(file, bytes, io)) return false;
  const int32_t error = Run.ErrorCode;
  TByteReader r(bytes);
  r.Skip(16);
  TParsedTable t;
  const bool read = !r.Failed() && ReadLookupTableBlock(r, t);
  Run.ErrorCode = error;
  if (!read) return false;
  for (const TParsedColumn& c : t.Columns) {
    std::string name = c.Name.empty() ? c.Header : c.Name;
    const size_t cut = name.find_first_of("\r\n");
    if (cut != std::string::npos) name.resize(cut);
    if (UpperCase1252(TrimText(name)) == column) return true;
  }
  return false;
}

}  // namespace

std::vector<std::string> MaterialsWithProperty(const std::string& folder, const std::string& property,
                                               const std::string& group) {
  std::vector<std::string> out;
  if (folder.empty()) return out;
  std::string p = UpperCase1252(property.substr(0, 30));
  const size_t under = p.find_last_of('_');
  if (under != std::string::npos && under > 0) p.resize(under);
  bool grouped = false;
  std::set<std::string> members;
  if (!group.empty() && group != SolidLiquidGroups()[0]) {
    bool ok = false;
    for (const std::string& name : {folder + group + ".txt", folder + group + ".TXT"}) {
      const std::vector<std::string> lines = ReadLines(name, ok);
      if (!ok) continue;
      grouped = true;
      for (const std::string& l : lines)
        if (!TrimText(l).empty()) members.insert(UpperCase1252(TrimText(l)));
      break;
    }
  }
  std::error_code ec;
  std::vector<fs::path> folders = {fs::path(folder)};
  for (const auto& d : fs::directory_iterator(folder, ec))
    if (d.is_directory(ec) && d.path().filename().string().rfind('.', 0) != 0) folders.push_back(d.path());
  for (const fs::path& f : folders) {
    for (const auto& d : fs::directory_iterator(f, ec)) {
      const std::string name = d.path().filename().string();
      const size_t at = UpperCase1252(name).find(".LKT");
      if (at == std::string::npos || !d.is_regular_file(ec)) continue;
      const std::string material = name.substr(0, at);
      if (grouped && !members.count(UpperCase1252(material))) continue;
      if (TableHasColumn(d.path().string(), p)) out.push_back(material);
    }
  }
  SortWithoutCase(out);
  return out;
}

std::string SolidLiquidExample(const std::string& property, const std::string& material) {
  if (material.empty()) return "no example available";
  const std::string s = CutUnits(property);
  const size_t under = s.find('_');
  const std::string v = under == std::string::npos || under == 0 ? s.substr(0, 1) : s.substr(0, under);
  return v + "=" + s + "('" + material + "'" + std::string(1, Settings.ListSeparator) + " Temperature)";
}

// ---- 6 Picture and value-table libraries --------------------------------------------------

namespace {

std::string TocFileOf(const TPicLib& lib) {
  return lib.TocFile.empty() ? lib.Folder + lib.Name + ".TOC" : lib.TocFile;
}

int32_t LeadingInteger(const std::string& line) {
  try {
    return std::stoi(TrimText(line));
  } catch (...) {
    return 0;
  }
}

void ScanTocFolder(const fs::path& folder, const std::vector<std::string>& managerLines,
                   std::vector<TPicLib>& libs, std::set<std::string>& seen, int depth) {
  std::error_code ec;
  const fs::path canonical = fs::weakly_canonical(folder, ec);
  // A folder reached twice (through a link back into the tree) is scanned once.
  if (depth > 16 || !seen.insert(canonical.string()).second) return;
  std::vector<fs::path> subfolders;
  int registered = 0;
  for (const auto& d : fs::directory_iterator(folder, ec)) {
    const std::string name = d.path().filename().string();
    if (d.is_directory(ec)) {
      if (name.rfind('.', 0) != 0) subfolders.push_back(d.path());
      continue;
    }
    const std::string up = UpperCase1252(name);
    if (up.size() < 4 || up.compare(up.size() - 4, 4, ".TOC") != 0) continue;
    const std::string lib = UpperCase1252((folder / name.substr(0, name.size() - 4)).string() + ".lib N");
    bool off = false;
    for (const std::string& m : managerLines) {
      const std::string l = UpperCase1252(TrimText(m));
      if (StartsWith(l, lib) && !l.empty() && l.back() == 'N') off = true;
    }
    if (off || registered >= 2000) continue;
    bool ok = false;
    const std::vector<std::string> lines = ReadLines(d.path().string(), ok);
    if (!ok || lines.size() < 2) continue;
    ++registered;
    std::string dir = folder.string();
    if (dir.empty() || dir.back() != '/') dir += '/';
    libs.push_back({name.substr(0, name.size() - 4), dir, d.path().string(), LeadingInteger(lines[1]), 0});
  }
  std::sort(subfolders.begin(), subfolders.end());
  for (const fs::path& s : subfolders) ScanTocFolder(s, managerLines, libs, seen, depth + 1);
}

}  // namespace

std::vector<TPicLib> ScanPictureLibraries(const std::string& folder, const std::vector<std::string>& managerLines) {
  std::vector<TPicLib> libs;
  std::set<std::string> seen;
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(folder, ec)) return libs;
  ScanTocFolder(fs::path(folder), managerLines, libs, seen, 0);
  // Keys in registration order: libraries before this one, and the kind.
  for (size_t i = 0; i < libs.size(); ++i) {
    const int32_t t = std::abs(libs[i].Type);
    libs[i].Key = static_cast<int32_t>(i) + (t - 1) * 2000 + 1;
  }
  // The library box is sorted as its user reads it, whatever the letter case.
  std::stable_sort(libs.begin(), libs.end(),
                   [](const TPicLib& a, const TPicLib& b) { return UpperCase1252(a.Name) < UpperCase1252(b.Name); });
  return libs;
}

TPictureLibrary LoadPictureLibrary(const TPicLib& lib) {
  TPictureLibrary out;
  bool ok = false;
  const std::vector<std::string> lines = ReadLines(TocFileOf(lib), ok, out.Lost);
  if (!ok) return out;
  out.Read = true;
  for (size_t i = 2; i < 6; ++i) out.Ids.push_back(lib.Type < 0 && i < lines.size() ? lines[i] : std::string());
  if (out.Ids.size() == 4 && out.Ids[3].find(':') == std::string::npos) out.Ids[3].clear();
  int32_t section = -1;
  for (size_t i = 6; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    if (l.empty() || l[0] == '/') continue;
    if (l[0] == '>') {
      const std::string name = l.size() > 1 ? l.substr(1) : std::string(" ");
      out.Sections.push_back(name);
      ++section;
      continue;
    }
    if (l.find('|') == std::string::npos) break;
    std::string rest = l;
    std::vector<std::string> fields;
    for (int k = 0; k < 4; ++k) {
      const size_t bar = rest.find('|');
      if (bar == std::string::npos) break;
      fields.push_back(rest.substr(0, bar));
      rest = rest.substr(bar + 1);
    }
    if (fields.size() < 4) {
      Run.ErrorCode = msgTextInErrorText;
      Run.ErrorText = "Bad PicLib file: " + rest;
      out.Bad = true;
      break;
    }
    if (section < 0) section = 0;
    // The files an entry names are the file system's names, beside the folder's.
    out.Entries.push_back({section, fields[0], TextFileName(fields[3]), TextFileName(fields[2]),
                           TextFileName(fields[1]), rest, lib.Folder});
  }
  if (out.Sections.empty()) out.Sections.push_back("dummy");
  return out;
}

int32_t PictureEntryCount(const TPictureLibrary& lib, int32_t section) {
  int32_t n = 0;
  for (const TPictureEntry& e : lib.Entries) n += e.Section == section;
  return n;
}

const TPictureEntry* PictureEntryAt(const TPictureLibrary& lib, int32_t position, int32_t section) {
  if (lib.Entries.empty()) return nullptr;
  for (size_t i = 0; i < lib.Entries.size(); ++i) {
    if (lib.Entries[i].Section != section) continue;
    const size_t at = std::min(lib.Entries.size() - 1, i + static_cast<size_t>(std::max(position, 0)));
    return &lib.Entries[at];
  }
  return &lib.Entries.back();
}

std::string PictureEntryExample(const TPictureEntry& e) {
  std::string n = UpperCase1252(e.Example);
  size_t at = n.find('=');
  if (at != std::string::npos) n = n.substr(at + 1);
  at = n.find('(');
  if (at != std::string::npos) n.resize(at);
  n = TrimText(n);
  if (StartsWith(n, "CALL ")) n = n.substr(5);
  n = TrimText(n);
  for (int32_t i = 1; i <= Workspace.RoutineCount; ++i) {
    const TRoutineRec* r = Workspace.RoutineTable[static_cast<size_t>(i)].get();
    if (r && UpperCase1252(r->Name) == n) return e.Example;
  }
  for (size_t i = 1; i < Workspace.ProblemList.size(); ++i) {
    const TProblemRec* p = Workspace.ProblemList[i];
    if (p && UpperCase1252(p->Model.Name) == n) return e.Example;
  }
  return "****  This function has not been loaded. ****";
}

std::string PictureEntryHelpFile(const TPictureEntry& e, bool index) {
  std::string help = e.HelpFile;
  const size_t at = help.find('@');
  if (index && at != std::string::npos) help.replace(at + 1, std::min<size_t>(10, help.size() - at - 1), "1");
  return e.Folder + help;
}

std::string PictureEntryCodeText(const std::string& example) {
  std::string t = example;
  size_t at = t.find('=');
  if (at != std::string::npos) t = t.substr(at + 1);
  at = t.find('(');
  if (at != std::string::npos) t.resize(at);
  return TrimText(t);
}

std::string IdentificationLineAddress(const std::string& line) {
  const std::string t = TrimText(line);
  const auto startsWith = [&t](std::string_view prefix) {
    if (t.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(t[i])) != prefix[i]) return false;
    return true;
  };
  const bool www = startsWith("www.");
  if (!www && !startsWith("http://") && !startsWith("https://") && !startsWith("ftp://") && !startsWith("mailto:"))
    return "";
  for (char c : t)
    if (static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) == 0x7f) return "";
  return www ? "http://" + t : t;
}

TValueTable LoadValueTable(const TPicLib& lib) {
  TValueTable out;
  bool ok = false;
  const std::vector<std::string> lines = ReadLines(TocFileOf(lib), ok, out.Lost);
  if (!ok) return out;
  out.Read = true;
  if (lines.size() < 10) return out;
  out.Caption = TrimText(lines[0]);
  const std::string file = TextFileName(TrimText(lines[6]));
  const int32_t c1 = LeadingInteger(lines[7]), c2 = LeadingInteger(lines[8]), c3 = LeadingInteger(lines[9]);
  std::string path = lib.Folder + file;
  std::error_code ec;
  if (!fs::exists(path, ec)) path = LocateLookupFile(file);
  if (path.empty()) return out;
  for (const char* ext : {".CHM", ".chm", ".htm", ".HTM"}) {
    const std::string help = fs::path(path).replace_extension(ext).string();
    if (fs::exists(help, ec)) {
      out.HelpFile = help;
      break;
    }
  }
  // The lookup refuses to read while an error is pending; the one pending
  // (a library that failed to load, a bad picture library) is kept for later.
  const int32_t error = Run.ErrorCode;
  const std::string errorText = Run.ErrorText;
  Run.ErrorCode = 0;
  TLookupFileRec* rec = nullptr;
  const int32_t tag = FindLookupFileTable(path, NotedFileName(path), rec);
  if (tag <= 0 || !rec) {
    Run.ErrorCode = error;
    Run.ErrorText = errorText;
    return out;
  }
  const TLookupColumnRec* k1 = rec->Column(c1);
  const TLookupColumnRec* k2 = rec->Column(c2);
  const TLookupColumnRec* k3 = rec->Column(c3);
  out.Rows.push_back({k1 ? k1->Name : "", k2 ? k2->Units : "", k3 ? k3->Name : ""});
  auto number = [](Extended v) {
    return std::fabs(v / BlankValue) > 0.9999L ? std::string() : FormatNumber(v, Settings.MessageNumberFormat);
  };
  for (int32_t r = 1; r <= rec->Rows; ++r) {
    std::string name;
    if (k1) {
      const Extended v = rec->Value(r, c1);
      if (v > 1.5L && v < Workspace.StringConstants.Count() + 0.5L)
        name = Workspace.StringConstants.Get(static_cast<int>(v + 0.5L));
    }
    out.Rows.push_back({name, number(rec->Value(r, c2)), number(rec->Value(r, c3))});
  }
  Run.ErrorCode = error;
  Run.ErrorText = errorText;
  return out;
}

std::string ValueTableExample(const std::string& caption, const std::string& nameIn) {
  std::string t = nameIn;
  while (!t.empty() && t[0] == ' ') t.erase(0, 1);
  if (t.empty() || t[0] == '<' || caption.empty()) return {};
  return caption.substr(0, 1) + "=" + caption + "('" + t + "')";
}

}  // namespace kov
