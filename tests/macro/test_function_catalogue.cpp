// The function catalogue's lists and the example line of each item: every
// built-in function, every fluid property function of a real fluid, an ideal
// gas and moist air, a library routine, and the shipped solid/liquid tables
// and value-table library.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "TestTempFolder.h"
#include "app/BatchSolve.h"
#include "app/CommandState.h"
#include "app/StartUp.h"
#include "compiler/LibraryFiles.h"
#include "compiler/Statements.h"
#include "core/EquationEditor.h"
#include "core/FluidTable.h"
#include "core/FunctionTable.h"
#include "core/ProgramState.h"
#include "core/Records.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"
#include "macro/FunctionCatalogue.h"
#include "solver/OutsideCalls.h"

namespace {

using namespace kov;

class Catalogue : public ::testing::Test {
 protected:
  void SetUp() override {
    // No library an earlier test loaded is in the tree.
    ResetEngineState();
    StartBatchEngine(FindDataFolder(""));
    LoadEquationsText(std::string());
    saved_ = Settings.UnitSystem;
    separator_ = Settings.ListSeparator;
  }
  void TearDown() override {
    Settings.UnitSystem = saved_;
    Settings.ListSeparator = separator_;
    kov::Run.ErrorCode = 0;
  }
  static int32_t Fluid(const std::string& name) {
    for (const TCatalogueItem& i : SubstanceItems())
      if (i.Text == name) return i.Object;
    return -1;
  }
  static int32_t Function(const std::string& name) {
    for (int32_t i = 1; i <= PropertyFunctionCount; ++i)
      if (Program.PropertyFunctionTable[i] && Program.PropertyFunctionTable[i]->Name == name) return i;
    return -1;
  }
  static std::string Example(const std::string& fluid, const std::string& function,
                             const std::string& index = "_1") {
    const int32_t f = Fluid(fluid), p = Function(function);
    return ApplyListSeparator(
        FluidPropertyExample(f, p, IndependentProperties(CatalogueFluidKind(f), p), index));
  }
  static std::vector<std::string> Texts(const std::vector<TCatalogueItem>& items) {
    std::vector<std::string> t;
    for (const TCatalogueItem& i : items) t.push_back(i.Text);
    return t;
  }
  TUnitSystem saved_;
  char separator_ = ',';
};

// ---- Built-in functions

TEST_F(Catalogue, EveryListedBuiltInFunctionHasAnExampleThatNamesIt) {
  const std::vector<TCatalogueItem> items = MathFunctionItems();
  ASSERT_GT(items.size(), 90u);
  EXPECT_TRUE(std::is_sorted(items.begin(), items.end(),
                             [](const TCatalogueItem& a, const TCatalogueItem& b) { return a.Text < b.Text; }));
  for (const TCatalogueItem& i : items) {
    const std::string example = MathFunctionExample(i.Object);
    ASSERT_FALSE(example.empty()) << i.Text;
    // The example calls the function it stands for.
    EXPECT_NE(UpperCase1252(example).find(UpperCase1252(i.Text)), std::string::npos)
        << i.Text << ": " << example;
  }
  // Functions the catalogue leaves out (listing class below 0).
  for (const char* hidden : {"ARRAYELMT", "BESSEL_I0", "BESSEL_Y1"})
    EXPECT_EQ(std::count_if(items.begin(), items.end(), [&](const TCatalogueItem& i) { return i.Text == hidden; }), 0)
        << hidden;
}

TEST_F(Catalogue, BuiltInExamplesAsTheUserPastesThem) {
  struct Case {
    const char* name;
    const char* example;
  } cases[] = {
      {"ABS", "x=abs(Value)"},
      {"BESSELJ", "x=BesselJ(Order,Argument)"},
      {"CONVERT", "x=Convert(Btu/hr-ft^2-R,W/m^2-K)"},
      {"INTEGRAL", "x=integral(Integrand,VarName)"},
      {"LN", "x=ln(Value)"},
  };
  for (const Case& c : cases) {
    const int index = FindFunctionIndex(c.name);
    ASSERT_GT(index, 0) << c.name;
    EXPECT_EQ(ApplyListSeparator(MathFunctionExample(index)), c.example) << c.name;
  }
  // With ";" between arguments every "," of the example changes, and an
  // example without one stays as it is.
  Settings.ListSeparator = ';';
  EXPECT_EQ(ApplyListSeparator(MathFunctionExample(FindFunctionIndex("BESSELJ"))), "x=BesselJ(Order;Argument)");
  EXPECT_EQ(ApplyListSeparator(MathFunctionExample(FindFunctionIndex("ABS"))), "x=abs(Value)");
}

// Paste puts the line at the caret, over the selection; the edited example
// is what the user pastes.
TEST_F(Catalogue, PastePutsTheExampleAtTheCaretOverTheSelection) {
  EquationEditor().SetText("T_1=300\nP_1=100\n");
  EquationEditor().SetSelection(8, 7);  // "P_1=100"
  PasteExampleIntoEquations("h_1=Enthalpy(Water,T=T_1,P=P_1)");
  EXPECT_EQ(EquationEditor().Text(), "T_1=300\nh_1=Enthalpy(Water,T=T_1,P=P_1)\n");
  EXPECT_EQ(EquationEditor().SelStart(), 8 + 31);
  EXPECT_EQ(EquationEditor().SelLength(), 0);
  PasteExampleIntoEquations("x=abs(-2)");
  EXPECT_EQ(EquationEditor().Text(), "T_1=300\nh_1=Enthalpy(Water,T=T_1,P=P_1)x=abs(-2)\n");
}

// ---- Fluid properties

TEST_F(Catalogue, FluidPropertyExamplesComposedFromTheChosenInputs) {
  struct Case {
    const char* fluid;
    const char* function;
    const char* index;
    const char* example;
    const char* why;
  } cases[] = {
      {"Water", "Enthalpy", "_1", "h_1=Enthalpy(Water,T=T_1,P=P_1)", "two inputs, the second box on Pressure"},
      {"Water", "Enthalpy", "3", "h3=Enthalpy(Water,T=T3,P=P3)", "the index replaces every @"},
      {"Water", "MolarMass", "_1", "MW_1=MolarMass(Water)", "no property inputs"},
      {"Water", "T_sat", "_1", "T_sat_1=T_sat(Water,P=P_1)", "saturation temperature from pressure"},
      {"Water", "P_sat", "_1", "P_sat_1=P_sat(Water,T=T_1)", "saturation pressure from temperature"},
      {"Water", "Quality", "_1", "x_1=Quality(Water,T=T_1,h=h_1)", "no pressure in the second box: enthalpy"},
      {"Water", "Temperature", "_1", "T_1=Temperature(Water,P=P_1,v=v_1)", "temperature is not its own input"},
      {"Air", "Enthalpy", "_1", "h_1=Enthalpy(Air,T=T_1)", "an ideal gas's enthalpy: temperature alone"},
      {"Air", "Cp", "_1", "cp_1=Cp(Air,T=T_1)", "an ideal gas's Cp: temperature alone"},
      {"Air", "Temperature", "_1", "T_1=Temperature(Air,h=h_1)", "an ideal gas's temperature from enthalpy"},
      {"AirH2O", "Enthalpy", "_1", "h_1=Enthalpy(AirH2O,T=T_1,D=DP_1,P=P1)",
       "moist air: psychrometric second input, pressure last"},
      {"AirH2O", "RelHum", "_1", "rh_1=RelHum(AirH2O,T=T_1,D=DP_1,P=P1)",
       "the second box drops temperature and enthalpy"},
      {"AirH2O", "isIdealGas", "_1", "IDEAL_1=isIdealGas(AirH2O)", "no property inputs: no pressure either"},
      {"AirH2O", "Temperature", "_1", "T_1=Temperature(AirH2O,h=h_1,r=rh_1,P=P1)",
       "temperature of moist air needs a humidity ratio or relative humidity"},
      {"AirH2O", "IntEnergy", "_1", "u_1=IntEnergy(AirH2O,T=T_1,r=rh_1,P=P1)",
       "so does its internal energy"},
  };
  for (const Case& c : cases) {
    ASSERT_GT(Fluid(c.fluid), 0) << c.fluid;
    ASSERT_GT(Function(c.function), 0) << c.function;
    EXPECT_EQ(Example(c.fluid, c.function, c.index), c.example) << c.why;
  }
  Settings.ListSeparator = ';';
  EXPECT_EQ(Example("Water", "Enthalpy"), "h_1=Enthalpy(Water;T=T_1;P=P_1)");
}

TEST_F(Catalogue, WaterEnthalpyOffersSixInputsAndKeepsTheTwoBoxesApart) {
  const int32_t p = Function("Enthalpy");
  TIndependentChoice c = IndependentProperties(2, p);
  std::vector<std::string> first;
  for (const TCatalogueItem& i : c.Box1) first.push_back(CutUnits(i.Text));
  EXPECT_EQ(first, (std::vector<std::string>{"Temperature", "Pressure", "Spec. volume", "Spec. int. energy",
                                             "Spec. entropy", "Quality"}));
  EXPECT_EQ(CutUnits(c.Box2[c.Selected2].Text), "Pressure");
  // Pressure chosen in the first box moves the second on (to Spec. volume).
  ChangeIndependentProperty(c, 2, p, 1, 1);
  EXPECT_EQ(CutUnits(c.Box2[c.Selected2].Text), "Spec. volume");
  // From its last item the other box moves to its first.
  c.Selected2 = static_cast<int32_t>(c.Box2.size()) - 1;
  ChangeIndependentProperty(c, 2, p, 1, static_cast<int32_t>(c.Box1.size()) - 1);
  EXPECT_EQ(c.Selected2, 0);
}

TEST_F(Catalogue, ListingTheSubstancesLeavesTheFluidTableAsItIs) {
  // The catalogue reads the program's fluid table; it must not build it
  // anew. A new build looks for the user's property files again, and skips
  // them while the Ctrl key is held, as it is when the dialog opens by its
  // own shortcut Ctrl+Alt+F: every user fluid was then gone for the rest of
  // the run ("MYGAS is not a recognized substance name").
  if (!FluidTablesBuilt()) BuildFluidTables();
  const int32_t user = Program.FluidCount + 1;
  ASSERT_LT(user, static_cast<int32_t>(Program.FluidTable.size())) << "room for one more entry";
  Program.FluidTable[user].Name = "ZZUSERGAS";
  Program.FluidTable[user].UpperName = "ZZUSERGAS";
  Program.FluidTable[user].Kind = 1;
  Program.FluidCount = user;
  const int32_t enthalpy = Function("Enthalpy");
  EXPECT_EQ(Fluid("ZZUSERGAS"), user);
  EXPECT_EQ(CatalogueFluidKind(user), 1);
  EXPECT_FALSE(PropertyItems(1).empty());
  const TIndependentChoice c = IndependentProperties(1, enthalpy);
  EXPECT_EQ(FluidPropertyExample(user, enthalpy, c, "_1"), "h_1=Enthalpy(ZZUSERGAS,T=T_1)");
  EXPECT_EQ(Program.FluidCount, user);
  EXPECT_EQ(Program.FluidTable[user].Name, "ZZUSERGAS");
  // The next test starts from the table as the program builds it.
  BuildFluidTables();
}

TEST_F(Catalogue, PropertyListsFollowTheSubstanceKindAndTheUnitSystem) {
  auto has = [](const std::vector<TCatalogueItem>& items, const std::string& name) {
    return std::any_of(items.begin(), items.end(),
                       [&](const TCatalogueItem& i) { return CutUnits(i.Text) == name; });
  };
  const std::vector<TCatalogueItem> ideal = PropertyItems(1);
  for (const char* gone : {"Quality", "T_sat", "P_sat", "SurfaceTension", "WetBulb", "RelHum"})
    EXPECT_FALSE(has(ideal, gone)) << gone;
  EXPECT_TRUE(has(ideal, "Enthalpy"));
  const std::vector<TCatalogueItem> moist = PropertyItems(3);
  EXPECT_TRUE(has(moist, "WetBulb"));
  EXPECT_FALSE(has(moist, "T_crit"));
  EXPECT_FALSE(has(moist, "Pressure"));   // not implemented for moist air
  EXPECT_FALSE(has(moist, "MolarMass"));  // refused: it follows from the humidity
  Settings.UnitSystem.System = 1;
  Settings.UnitSystem.Basis = 1;
  std::vector<std::string> english = Texts(PropertyItems(2));
  EXPECT_NE(std::find(english.begin(), english.end(), "Enthalpy [Btu/lbmol]"), english.end());
  Settings.UnitSystem.System = 0;
  Settings.UnitSystem.Basis = 0;
  Settings.UnitSystem.EnergyUnit = 0;
  std::vector<std::string> joules = Texts(PropertyItems(2));
  EXPECT_NE(std::find(joules.begin(), joules.end(), "Enthalpy  [J/kg]"), joules.end());
}

// Every property function offered for a real fluid, an ideal gas and moist
// air gives an example line that the compiler accepts as an equation.
TEST_F(Catalogue, EveryFluidPropertyExampleCompiles) {
  for (const char* fluid : {"Water", "R134a", "Air", "N2", "AirH2O"}) {
    const int32_t f = Fluid(fluid);
    ASSERT_GT(f, 0) << fluid;
    const int32_t kind = CatalogueFluidKind(f);
    for (const TCatalogueItem& item : PropertyItems(kind)) {
      const std::string line =
          ApplyListSeparator(FluidPropertyExample(f, item.Object, IndependentProperties(kind, item.Object), "_1"));
      ASSERT_FALSE(line.empty()) << fluid << " " << item.Text;
      kov::Run.ErrorCode = 0;
      std::unique_ptr<TEquationRec> e = CompileDetached(line);
      EXPECT_TRUE(e && kov::Run.ErrorCode <= 0) << fluid << ": " << line << " gives error " << kov::Run.ErrorCode;
      kov::Run.ErrorCode = 0;
    }
  }
}

// ---- Library routines

TEST_F(Catalogue, ALibraryFileListsItsRoutinesWithCallExamples) {
  kovtest::TTempFolder folder("catalogue_library");
  const std::string path = folder.Dir() + "pipes.lib";
  std::ofstream(path) << "FUNCTION Area(D)\n  Area := pi*D^2/4\nEND\n\n"
                         "PROCEDURE Flow(D, V : Q, Re)\n  Q := Area(D)*V\n  Re := V*D/1E-6\nEND\n\n"
                         "MODULE Twice(a : b)\n  b = 2*a\nEND\n";
  ASSERT_TRUE(LoadLibraryFile(path, true));
  const std::vector<TCatalogueTreeItem> tree = LibraryTree();
  ASSERT_FALSE(tree.empty());
  EXPECT_EQ(tree[0].Text, "pipes.lib");
  EXPECT_EQ(tree[0].Parent, -1);
  std::vector<std::string> examples;
  for (const TCatalogueTreeItem& i : tree) {
    if (i.Parent != 0) continue;
    std::string file;
    examples.push_back(ApplyListSeparator(LibraryRoutineExample(i.Data, file)));
    EXPECT_EQ(file, LibraryPathOf(path)) << i.Text;
  }
  std::sort(examples.begin(), examples.end());
  EXPECT_EQ(examples, (std::vector<std::string>{"Area(D)", "CALL Flow(D, V : Q, Re)", "CALL Twice(a : b)"}));
  // A file item has no example.
  std::string file;
  EXPECT_EQ(LibraryRoutineExample(tree[0].Data, file), "");
}

// A library file whose name has an accented letter is listed by that name in
// the program's text (the tree shows it so), its routines under it.
TEST_F(Catalogue, ALibraryFileWithAnAccentedNameIsListedAsItIsWritten) {
  kovtest::TTempFolder folder("catalogue_accent");
  const std::string path = folder.Dir() + "myl\xC3\xA4" "b.lib";
  std::ofstream(path) << "FUNCTION Dbl(x)\n  Dbl := 2*x\nEND\n";
  ASSERT_TRUE(LoadLibraryFile(path, true));
  bool file = false, routine = false;
  for (const TCatalogueTreeItem& i : LibraryTree()) {
    if (i.Text == "myl\xE4" "b.lib" && i.Parent == -1) file = true;
    if (i.Text == "Dbl" && i.Parent >= 0) routine = true;
  }
  EXPECT_TRUE(file);
  EXPECT_TRUE(routine);
}

TEST_F(Catalogue, PrivateRoutinesAndModulesOfALibraryAreNotListed) {
  kovtest::TTempFolder folder("catalogue_private");
  const std::string path = folder.Dir() + "helpers.lib";
  std::ofstream(path) << "FUNCTION Helper(x)\n$PRIVATE\n  Helper := 3*x\nEND\n\n"
                         "PROCEDURE Inner(a : b)\n$PRIVATE\n  b := Helper(a)\nEND\n\n"
                         "FUNCTION Triple(x)\n  Triple := Helper(x)\nEND\n\n"
                         "MODULE Hidden(a : b)\n$PRIVATE\n  b = 3*a\nEND\n\n"
                         "MODULE Twice(a : b)\n  b = 2*a\nEND\n";
  ASSERT_TRUE(LoadLibraryFile(path, true));
  std::vector<std::string> listed;
  for (const TCatalogueTreeItem& i : LibraryTree())
    if (i.Parent >= 0) listed.push_back(i.Text);
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"Triple", "Twice"}));
}

// ---- External routines

int32_t ExternalNumber(const std::string& name) {
  const auto& functions = Outside.ExternalFunctionList;
  for (size_t i = 0; i < functions.size(); ++i)
    if (functions[i]->Name == name) return static_cast<int32_t>(i) + 1;
  const auto& procedures = Outside.ExternalProcedureList;
  for (size_t i = 0; i < procedures.size(); ++i)
    if (procedures[i]->Name == name) return static_cast<int32_t>(functions.size() + 1 + i);
  return 0;
}

TEST_F(Catalogue, AnExternalRoutineThatFaultsWhileGivingItsSyntaxIsReported) {
  const std::string libs = std::string(KOV_OUTSIDE_LIB_DIR) + "/";
  ASSERT_TRUE(LoadCompiledLibraryFile(libs + "kovtestm.so"));
  ASSERT_TRUE(LoadCompiledLibraryFile(libs + "kovtestf.dlf"));
  const std::string access = "An unresolvable error was encountered while trying to access ";
  const std::string changed =
      "The calling parameters for .DLF and .DLP dynamic link library files were changed in version 6.210.  "
      "The on-line help provides details.";
  const struct {
    const char* name;
    std::string message;
  } cases[] = {
      {"KOVFAULT", access + "KOVFAULT.  " + changed},  // a function reading through a null pointer
      {"KOVSWAP", access + "KOVSWAP.  " + changed},    // a chain-form procedure reading its inputs
      {"KOVAFAULT", access + "KOVAFAULT.  "},          // an array-form procedure writing through null
  };
  for (const auto& c : cases) {
    HeadlessUI().RunLog.clear();
    std::string example = "as before";
    EXPECT_FALSE(ExternalRoutineExample(ExternalNumber(c.name), example)) << c.name;
    EXPECT_EQ(example, "as before") << c.name;
    EXPECT_EQ(HeadlessUI().RunLog, std::vector<std::string>{"Error: " + c.message}) << c.name;
  }
  // The routines that answer still give their syntax.
  std::string example;
  EXPECT_TRUE(ExternalRoutineExample(ExternalNumber("KOVTESTF"), example));
  EXPECT_EQ(example, "Y = KOVTESTF(a, b)");
}

TEST_F(Catalogue, AnExternalFileWithAHelpFileOfItsNameOffersIt) {
  kovtest::TTempFolder folder("catalogue_external_help");
  const std::string libs = std::string(KOV_OUTSIDE_LIB_DIR) + "/";
  const struct {
    const char* file;
    const char* help;  // written beside it ("" none)
    const char* item;
  } cases[] = {
      {"kovtestf.dlf", "kovtestf.CHM", "KOVTESTF.DLF"},
      {"kovtestp.dlp", "kovtestp.chm", "KOVTESTP.DLP"},
      {"kovtesta.fdl", "", "KOVTESTA.FDL"},
  };
  for (const auto& c : cases) {
    std::filesystem::copy_file(libs + c.file, folder.Dir() + c.file);
    if (*c.help) std::ofstream(folder.Dir() + c.help) << "help";
    ASSERT_TRUE(LoadCompiledLibraryFile(folder.Dir() + c.file)) << c.file;
  }
  const std::vector<TCatalogueTreeItem> tree = ExternalTree();
  for (const auto& c : cases) {
    const auto item = std::find_if(tree.begin(), tree.end(),
                                   [&](const TCatalogueTreeItem& i) { return i.Parent < 0 && i.Text == c.item; });
    ASSERT_NE(item, tree.end()) << c.item;
    if (*c.help) {
      ASSERT_LT(item->Data, 0) << c.item;
      EXPECT_EQ(GetStringConstant(-item->Data), folder.Dir() + c.help);
    } else {
      EXPECT_EQ(item->Data, 0) << c.item;
    }
  }
}

// Auto Load: a loaded library marked "N" is unloaded (its routines disposed,
// its list entry marked "~", no longer in the tree); marked "Y" it is loaded
// once, and a second application finds it loaded.
TEST_F(Catalogue, AutoLoadUnloadsAndLoadsLibraryFiles) {
  kovtest::TTempFolder folder("catalogue_autoload");
  const std::string path = folder.Dir() + "mylib.lib";
  std::ofstream(path) << "FUNCTION Sq(x)\n  Sq := x*x\nEND\n";
  ASSERT_TRUE(LoadLibraryFile(path, true));
  const std::string full = LibraryPathOf(path);
  auto listed = [] {
    bool found = false;
    for (const TCatalogueTreeItem& i : LibraryTree()) found = found || i.Text == "Sq" || i.Text == "mylib.lib";
    return found;
  };
  ASSERT_TRUE(listed());
  int loads = 0;
  auto loader = [&loads](const std::string& p) {
    ++loads;
    LoadLibraryFile(p, true);
  };
  ApplyAutoLoad({{full, false}, {"x", true}, {full + ".txt", true}}, loader);
  EXPECT_EQ(loads, 0);
  EXPECT_FALSE(listed());
  ASSERT_FALSE(Workspace.LibraryFileList.empty());
  EXPECT_EQ(Workspace.LibraryFileList.back().back(), '~');
  // The library manager's list names the file in upper case; the file is
  // loaded under its own name all the same.
  ApplyAutoLoad({{UpperCase1252(full), true}}, loader);
  EXPECT_EQ(loads, 1);
  ApplyAutoLoad({{full, true}}, loader);
  EXPECT_EQ(loads, 1);
  EXPECT_TRUE(listed());
}

// A library that holds a Module as well as a Function: switched off and on
// again in the same run, it is loaded anew, listed, and its Function and
// Module serve a solve again.
TEST_F(Catalogue, AutoLoadReloadsALibraryWithAModuleSwitchedOffEarlier) {
  kovtest::TTempFolder folder("catalogue_autoload_module");
  const std::string path = folder.Dir() + "MYLIB.LIB";
  std::ofstream(path) << "FUNCTION dbl_it(x)\n  dbl_it := 2*x\nEND\n"
                         "MODULE Halve(a : b)\n  b = a/2\nEND\n";
  ASSERT_TRUE(LoadLibraryFile(path, true));
  const std::string full = LibraryPathOf(path);
  auto listed = [](const std::string& text) {
    bool found = false;
    for (const TCatalogueTreeItem& i : LibraryTree()) found = found || i.Text == text;
    return found;
  };
  ASSERT_TRUE(listed("dbl_it"));
  int loads = 0;
  auto loader = [&loads](const std::string& p) {
    ++loads;
    LoadLibraryFile(p, true);
  };
  ApplyAutoLoad({{full, false}}, loader);
  EXPECT_FALSE(listed("dbl_it"));
  ApplyAutoLoad({{UpperCase1252(full), true}}, loader);
  EXPECT_EQ(loads, 1);
  EXPECT_TRUE(listed("dbl_it"));
  EXPECT_TRUE(listed("Halve"));
  // Loaded once: a second application finds it loaded.
  ApplyAutoLoad({{full, true}}, loader);
  EXPECT_EQ(loads, 1);
  const TBatchResult r = SolveEquationsText("y = dbl_it(3)\nCALL Halve(8 : z)\n", false);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_NE(r.Output.find("y=6\n"), std::string::npos) << r.Output;
  EXPECT_NE(r.Output.find("z=4\n"), std::string::npos) << r.Output;
}

// A library that fails to load has shown its message; its error is not left
// pending for the next thing the user does (the catalogue's value grid read
// nothing while it was).
TEST_F(Catalogue, AutoLoadLeavesNoErrorPendingAfterALibraryThatFails) {
  kovtest::TTempFolder folder("catalogue_autoload_bad");
  // The failing file comes last in the list's order, after a file that loads.
  const std::string good = folder.Dir() + "GOOD.LIB", bad = folder.Dir() + "ZERO.LIB";
  std::ofstream(bad) << "FUNCTION Broken(x\n  Broken := 2*\nEND\n";
  std::ofstream(good) << "FUNCTION Twice(x)\n  Twice := 2*x\nEND\n";
  kov::Run.ErrorCode = 0;
  std::vector<bool> loaded;
  ApplyAutoLoad({{bad, true}, {good, true}},
                [&loaded](const std::string& p) { loaded.push_back(LoadLibraryFile(p, true)); });
  EXPECT_EQ(loaded, (std::vector<bool>{true, false}));
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  bool twice = false;
  for (const TCatalogueTreeItem& i : LibraryTree()) twice = twice || i.Text == "Twice";
  EXPECT_TRUE(twice);
}

// A list line may name a file without its folder: it is a file of the user
// library, not of the folder the program happens to run in; found there under
// its own name (the list writes names in upper case) and, once loaded, known
// by its full name, so that the next application finds it loaded and an "N"
// line unloads it.
TEST_F(Catalogue, AutoLoadTakesARelativeNameFromTheUserLibrary) {
  kovtest::TTempFolder folder("catalogue_autoload_relative");
  const std::string userLib = folder.Dir() + "USERLIB/";
  std::filesystem::create_directories(userLib);
  std::ofstream(userLib + "Bcd.lib") << "FUNCTION Cube(x)\n  Cube := x*x*x\nEND\n";
  // The current folder holds a file of that name too, which is not the one.
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(folder.Dir());
  std::ofstream(folder.Dir() + "BCD.LIB") << "FUNCTION Wrong(x)\n  Wrong := x\nEND\n";
  std::vector<std::string> asked;
  auto loader = [&asked](const std::string& p) {
    asked.push_back(p);
    LoadLibraryFile(p, true);
  };
  auto listed = [](const std::string& text) {
    bool found = false;
    for (const TCatalogueTreeItem& i : LibraryTree()) found = found || i.Text == text;
    return found;
  };
  ApplyAutoLoad({{"BCD.LIB", true}}, loader, {}, userLib);
  ApplyAutoLoad({{"BCD.LIB", true}}, loader, {}, userLib);
  std::filesystem::current_path(here);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], userLib + "Bcd.lib");
  EXPECT_TRUE(listed("Cube"));
  EXPECT_FALSE(listed("Wrong"));
  ApplyAutoLoad({{"./bcd.lib", false}}, loader, {}, userLib);
  EXPECT_FALSE(listed("Cube"));
  EXPECT_EQ(asked.size(), 1u);
}

namespace {

// Keeps the text of the equations window at each message.
class TextAtMessageUI : public THeadlessInterface {
 public:
  const TEquationEditor* Window = nullptr;
  std::vector<std::string> Texts;
  int ShowMessageBox(const std::string& text, int kind, int helpContext, bool traceback) override {
    if (Window) Texts.push_back(Window->Text());
    return THeadlessInterface::ShowMessageBox(text, kind, helpContext, traceback);
  }
};

}  // namespace

// While the message about a library that fails is up, the equations window
// shows the user's equations, not the library's lines, and keeps its
// selection afterwards.
TEST_F(Catalogue, ALibraryThatFailsLeavesTheEquationsWindowAlone) {
  kovtest::TTempFolder folder("catalogue_autoload_editor");
  const std::string bad = folder.Dir() + "BAD.LIB";
  std::ofstream(bad) << "FUNCTION Broken(x)\n  Broken := 2*\nEND\n";
  THeadlessEditor window;
  const std::string mine = "a = 1\nb = a + 2\n";
  window.SetText(mine);
  window.SetSelection(6, 3);
  SetEquationEditor(&window);
  TextAtMessageUI ui;
  ui.Window = &window;
  SetUserInterface(&ui);
  const bool batch = kov::Run.BatchMode;
  kov::Run.BatchMode = false;
  const bool loaded = LoadLibraryFile(bad, true);
  kov::Run.BatchMode = batch;
  SetUserInterface(nullptr);
  SetEquationEditor(nullptr);
  EXPECT_FALSE(loaded);
  ASSERT_FALSE(ui.Texts.empty());
  for (const std::string& t : ui.Texts) EXPECT_EQ(t, mine);
  EXPECT_EQ(window.Text(), mine);
  EXPECT_EQ(window.SelStart(), 6);
  EXPECT_EQ(window.SelLength(), 3);
  EXPECT_TRUE(window.ColorCalls.empty());
}

// A textbook line: the textbook marked to load is attached once; marked not
// to load, the attached one is detached; another textbook's "N" line leaves
// the attached one alone.
TEST_F(Catalogue, AutoLoadAttachesAndDetachesTextbookMenus) {
  Commands.Frame.TextbookFileName.clear();
  std::vector<bool> calls;
  auto menu = [&calls](bool attach) { calls.push_back(attach); };
  auto noLoad = [](const std::string&) { ADD_FAILURE() << "a textbook is no library to load"; };
  ApplyAutoLoad({{"/u/USERLIB/Thermo.TXB", true}}, noLoad, menu);
  EXPECT_EQ(Commands.Frame.TextbookFileName, "/u/USERLIB/Thermo.TXB");
  ApplyAutoLoad({{"/U/USERLIB/THERMO.TXB", true}, {"/u/USERLIB/Other.TXB", false}}, noLoad, menu);
  EXPECT_EQ(Commands.Frame.TextbookFileName, "/u/USERLIB/Thermo.TXB");
  ApplyAutoLoad({{"/u/USERLIB/thermo.txb", false}}, noLoad, menu);
  EXPECT_TRUE(Commands.Frame.TextbookFileName.empty());
  EXPECT_EQ(calls, (std::vector<bool>{true, false}));
}

// The help page shipped with the tables names every material table of the
// folder and the handbook its values come from.
TEST_F(Catalogue, ShippedSolidLiquidHelpNamesEveryTableAndItsSource) {
  const std::string folder = SolidLiquidFolder();
  ASSERT_FALSE(folder.empty());
  std::ifstream in(folder + "SOLID-LIQUID_PROPS.htm");
  ASSERT_TRUE(in.good());
  const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int tables = 0;
  for (const auto& f : std::filesystem::directory_iterator(folder)) {
    if (f.path().extension() != ".lkt") continue;
    ++tables;
    std::string name = f.path().stem().string();
    std::replace(name.begin(), name.end(), '_', ' ');
    const size_t row = page.find("<tr><td>" + name + "</td>");
    ASSERT_NE(row, std::string::npos) << name;
    const size_t end = page.find("</tr>", row);
    EXPECT_NE(page.substr(row, end - row).find("Fundamentals of Heat and Mass Transfer"), std::string::npos)
        << name;
  }
  EXPECT_GE(tables, 10);
}

// The library shipped beside the tables answers k_, c_ and rho_ in the unit
// system in use (the user library is loaded as the program's start loads it).
// Expected: Incropera 6th ed. Table A.1, pure aluminum at 300 K (k 237 W/m-K,
// c 903 J/kg-K, rho 2702 kg/m^3) and, halfway to 400 K (k 240, c 949),
// their mean; English units by the factors 1 Btu/hr-ft-F = 1.730735 W/m-K,
// 1 Btu/lbm-F = 4.1868 kJ/kg-K, 1 lbm/ft^3 = 16.01846 kg/m^3.
TEST(SolidLiquidLibrary, PropertiesInEveryUnitSystem) {
  const std::string folder = SolidLiquidFolder(FindDataFolder(""));
  ASSERT_FALSE(folder.empty());
  const std::string userlib = std::filesystem::path(folder).parent_path().parent_path().string();
  kovtest::TTempFolder dir("solid_liquid_lib");
  struct Case {
    const char* system;
    const char* temperature;
    double k, c, rho;
  };
  const Case cases[] = {
      {"SI C kPa kJ", "26.85", 237, 0.903, 2702},
      {"SI K kPa J", "300", 237, 903, 2702},
      {"SI K kPa kJ", "350", 238.5, 0.926, 2702},
      {"ENG F psia", "80.33", 237 / 1.730735, 0.903 / 4.1868, 2702 / 16.01846},
      {"ENG R psia", "540", 237 / 1.730735, 0.903 / 4.1868, 2702 / 16.01846},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.system);
    const std::string text = dir.Dir() + "t.txt", out = dir.Dir() + "out.txt";
    std::ofstream(text) << "$UnitSystem " << c.system << "\nk = k_('Aluminum', " << c.temperature
                        << ")\nc = c_('Aluminum', " << c.temperature << ")\nrho = rho_('Aluminum', "
                        << c.temperature << ")\n";
    const std::string cmd = std::string(KOVSOLVE_PATH) + " --userlib '" + userlib + "' '" + text + "' > '" + out +
                            "' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(out);
    std::map<std::string, double> v;
    std::string line;
    while (std::getline(in, line))
      if (const size_t eq = line.find('='); eq != std::string::npos) v[line.substr(0, eq)] = std::atof(line.c_str() + eq + 1);
    EXPECT_NEAR(v["k"], c.k, 1e-6 * c.k);
    EXPECT_NEAR(v["c"], c.c, 1e-6 * c.c);
    EXPECT_NEAR(v["rho"], c.rho, 1e-6 * c.rho);
  }
}

// The shipped value table's function answers the example its grid makes
// (r=rho_metal('Copper')) when the user library is loaded, in either unit
// system, and a metal the table lacks stops with the table's message.
// Expected: Incropera 6th ed. Table A.1 at 300 K: copper 8933 kg/m^3,
// stainless steel AISI 304 7900 kg/m^3; 1 lbm/ft^3 = 16.01846337 kg/m^3.
TEST(ValueTableLibrary, TheExampleOfTheGridSolves) {
  const std::string folder = SolidLiquidFolder(FindDataFolder(""));
  ASSERT_FALSE(folder.empty());
  const std::string userlib = std::filesystem::path(folder).parent_path().parent_path().string();
  kovtest::TTempFolder dir("value_table_lib");
  struct Case {
    const char* text;
    int exit;
    double rho, rho2;
    const char* message;
  };
  const Case cases[] = {
      {"r = rho_metal('Copper')\nr2 = rho_metal('Stainless steel 304')\n", 0, 8933, 7900, ""},
      {"$UnitSystem ENG F psia\nr = rho_metal('Copper')\nr2 = rho_metal('Stainless steel 304')\n", 0,
       8933 / 16.01846337, 7900 / 16.01846337, ""},
      {"r = rho_metal('Brass')\n", 1, 0, 0, "String 'Brass' was not found in column 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string text = dir.Dir() + "t.txt", out = dir.Dir() + "out.txt";
    std::ofstream(text) << c.text;
    const std::string cmd = std::string(KOVSOLVE_PATH) + " --userlib '" + userlib + "' '" + text + "' > '" + out +
                            "' 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.exit);
    std::ifstream in(out);
    const std::string printed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (c.exit != 0) {
      EXPECT_NE(printed.find(c.message), std::string::npos) << printed;
      continue;
    }
    std::map<std::string, double> v;
    std::istringstream lines(printed);
    std::string line;
    while (std::getline(lines, line))
      if (const size_t eq = line.find('='); eq != std::string::npos) v[line.substr(0, eq)] = std::atof(line.c_str() + eq + 1);
    EXPECT_NEAR(v["r"], c.rho, 1e-9 * c.rho) << printed;
    EXPECT_NEAR(v["r2"], c.rho2, 1e-9 * c.rho2) << printed;
  }
}

// A library kept as plain text is read as written with decimal points
// unless its "{$DS" prefix names the comma, and means the same under either
// separator of the program, loaded as the start loads it or by $INCLUDE.
// Expected: Incropera 6th ed. Table A.1, pure aluminum at 300 K (26.85 C in the
// factory unit system): k 237 W/m-K;
// F(2, 1) = 2*2.5 + 1 = 6.
TEST(LibraryText, ReadUnderEitherDecimalSeparator) {
  const std::string shipped = SolidLiquidFolder(FindDataFolder("")) + "SOLID-LIQUID_PROPS.LIB";
  kovtest::TTempFolder dir("library_separators");
  struct Case {
    const char* why;
    char program;            // the decimal separator of the program
    std::string library;     // the library's text; empty: the shipped library
    bool include;            // loaded by $INCLUDE, else as the start loads it
    std::string equations;   // written with the program's separators
    double want;
  };
  const Case cases[] = {
      {"shipped library under a comma", ',', "", false, "k=k_('Aluminum'; 26,85)", 237},
      {"shipped library by $INCLUDE under a comma", ',', "", true, "k=k_('Aluminum'; 26,85)", 237},
      {"comma named by its prefix, read under a point", '.',
       "{$DS,}FUNCTION F(x; y)\r\n  F := x*2,5 + y\r\nEND\r\n", false, "k=F(2, 1)", 6},
      {"point named by its prefix, read under a comma", ',',
       "{$DS.}FUNCTION F(x, y)\r\n  F := x*2.5 + y\r\nEND\r\n", false, "k=F(2; 1)", 6},
      {"point named by its prefix, by $INCLUDE under a comma", ',',
       "{$DS.}FUNCTION F(x, y)\r\n  F := x*2.5 + y\r\nEND\r\n", true, "k=F(2; 1)", 6},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ResetEngineState();
    StartBatchEngine(FindDataFolder(""));
    ApplyLocaleDecimalSeparator(c.program);
    std::string path = shipped;
    if (!c.library.empty()) {
      path = dir.Dir() + "lib" + std::to_string(++n) + ".LIB";
      std::ofstream(path, std::ios::binary) << c.library;
    }
    std::string equations = c.equations;
    if (c.include) {
      equations = "$INCLUDE " + path + "\r\n" + equations;
    } else {
      ASSERT_TRUE(LoadLibraryFile(path, true));
    }
    const TBatchResult r = SolveEquationsText(equations, false);
    EXPECT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    std::string value;
    const size_t at = r.Output.find("k=");
    if (at != std::string::npos) value = r.Output.substr(at + 2, r.Output.find('\n', at) - at - 2);
    std::replace(value.begin(), value.end(), ',', '.');
    EXPECT_NEAR(std::atof(value.c_str()), c.want, 1e-6 * c.want) << r.Output;
  }
  ApplyLocaleDecimalSeparator('.');
}

// The Info, Index and View buttons of a picture library's entry.
TEST(PictureEntryButtons, HelpFileAndRoutineOfAnEntry) {
  TPictureEntry e;
  e.Folder = "/lib/pumps/";
  struct Case {
    const char* help;
    bool index;
    const char* file;
  };
  const Case cases[] = {
      {"pumps.chm@25", false, "/lib/pumps/pumps.chm@25"},
      {"pumps.chm@25", true, "/lib/pumps/pumps.chm@1"},  // Index: the first topic
      {"pumps.chm@12345678901234", true, "/lib/pumps/pumps.chm@11234"},  // up to 10 characters replaced
      {"pumps.htm", true, "/lib/pumps/pumps.htm"},
  };
  for (const Case& c : cases) {
    e.HelpFile = c.help;
    EXPECT_EQ(PictureEntryHelpFile(e, c.index), c.file) << c.help << " index " << c.index;
  }
  EXPECT_EQ(PictureEntryCodeText("CALL Pump1(A:B)"), "CALL Pump1");
  EXPECT_EQ(PictureEntryCodeText("h = PumpHead(Q, N)"), "PumpHead");
  EXPECT_EQ(PictureEntryCodeText("Pump2"), "Pump2");
}

// Only web and mail addresses come out of a library's link line; www. gets
// its scheme; anything that names a file or a program, or holds a blank or a
// control character, gives nothing to open.
TEST(PictureLibraryLink, OnlyWebAndMailAddressesAreOpened) {
  const struct {
    const char* line;
    const char* address;
  } cases[] = {
      {"http://example.com/a", "http://example.com/a"},
      {" HTTPS://example.com ", "HTTPS://example.com"},
      {"ftp://files.example.com/lib.zip", "ftp://files.example.com/lib.zip"},
      {"mailto:a@example.com", "mailto:a@example.com"},
      {"www.example.com:8080/pumps", "http://www.example.com:8080/pumps"},
      {"file:///bin/sh", ""},
      {"/usr/local/bin/run:x", ""},
      {"C:\\Program Files\\x.exe", ""},
      {"smb://host/share", ""},
      {"http://a.example.com\tb", ""},
      {"http://a.example.com b", ""},
      {"http:", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(IdentificationLineAddress(c.line), c.address) << c.line;
}

// ---- Solid and liquid property tables (the shipped data)

TEST_F(Catalogue, ShippedSolidLiquidTablesListMaterialsPerProperty) {
  const std::string folder = SolidLiquidFolder();
  ASSERT_FALSE(folder.empty());
  std::vector<std::string> properties;
  ASSERT_TRUE(SolidLiquidProperties(folder, properties));
  EXPECT_NE(std::find(properties.begin(), properties.end(), "k_ [W/m-K]"), properties.end());
  const std::vector<std::string> all = MaterialsWithProperty(folder, "k_ [W/m-K]", "All data");
  for (const char* m : {"Aluminum", "Copper", "Water", "Ethylene_glycol"})
    EXPECT_NE(std::find(all.begin(), all.end(), m), all.end()) << m;
  const std::vector<std::string> metals = MaterialsWithProperty(folder, "k_ [W/m-K]", "Metals");
  EXPECT_NE(std::find(metals.begin(), metals.end(), "Copper"), metals.end());
  EXPECT_EQ(std::find(metals.begin(), metals.end(), "Water"), metals.end());
  EXPECT_EQ(SolidLiquidExample("k_ [W/m-K]", "Aluminum"), "k=k_('Aluminum', Temperature)");
  EXPECT_EQ(SolidLiquidExample("k_ [W/m-K]", ""), "no example available");
  Settings.ListSeparator = ';';
  EXPECT_EQ(SolidLiquidExample("k_ [W/m-K]", "Aluminum"), "k=k_('Aluminum'; Temperature)");
}

TEST_F(Catalogue, PropertyLinesFollowTheUnitSystem) {
  struct Case {
    uint8_t system, energy, pressure;
    const char* line;
    const char* shown;
  } cases[] = {
      {0, 1, 0, "k_ [W/m-K] [Btu/hr-ft-R]", "k_ [W/m-K]"},
      {1, 1, 0, "k_ [W/m-K] [Btu/hr-ft-R]", "k_ [Btu/hr-ft-R]"},
      {0, 1, 0, "k_ [W/m-K", ""},
      {0, 0, 0, "c_ [kJ/kg-K] [Btu/lbm-R]", "c_ [J/kg-K]"},
      {0, 1, 1, "Pv_ [kPa] [psia]", "Pv_ [bar]"},
      {1, 1, 1, "Pv_ [kPa] [psia]", "Pv_ [atm]"},
  };
  for (const Case& c : cases) {
    Settings.UnitSystem.System = c.system;
    Settings.UnitSystem.EnergyUnit = c.energy;
    Settings.UnitSystem.PressureUnit = c.pressure;
    EXPECT_EQ(ConvertPropertyLine(c.line), c.shown) << c.line;
  }
}

// The property list is sorted as its user reads it, whatever the letter case.
TEST_F(Catalogue, PropertyListIsSortedWithoutRegardToCase) {
  kovtest::TTempFolder folder("catalogue_property_order");
  std::ofstream(folder.Dir() + "SOLID-LIQUID_PROPS.TXT") << "rho_ [kg/m^3] [lbm/ft^3]\nPv_ [kPa] [psia]\n"
                                                            "c_ [kJ/kg-K] [Btu/lbm-R]\n";
  Settings.UnitSystem.System = 0;
  Settings.UnitSystem.EnergyUnit = 1;
  Settings.UnitSystem.PressureUnit = 0;
  std::vector<std::string> properties;
  ASSERT_TRUE(SolidLiquidProperties(folder.Dir(), properties));
  EXPECT_EQ(properties, (std::vector<std::string>{"c_ [kJ/kg-K]", "Pv_ [kPa]", "rho_ [kg/m^3]"}));
}

// The shipped tables hold the handbook's values: the program's own lookup
// reader reads them (aluminium at 300 K: k = 237 W/m-K, rho = 2702 kg/m^3).
TEST_F(Catalogue, ShippedTablesReadAsLookupFiles) {
  const std::string folder = SolidLiquidFolder();
  ASSERT_FALSE(folder.empty());
  const std::string line = "k300=Interpolate('" + folder + "Aluminum.lkt','k','T',T=300)";
  kov::Run.ErrorCode = 0;
  LoadEquationsText(line + "\nrho300=Interpolate('" + folder + "Aluminum.lkt','rho','T',T=300)\n");
  const TBatchResult r = SolveLoadedWorkspace(false);
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  (void)r;
  TProblemRec* m = Workspace.MainProblem;
  auto value = [m](const char* name) {
    for (int v = 1; v <= m->Model.VariableCount; ++v)
      if (UpperCase1252(m->Var(v)->Name) == UpperCase1252(name)) return static_cast<double>(m->Var(v)->Value);
    return -1.0;
  };
  EXPECT_NEAR(value("k300"), 237, 1E-9);
  EXPECT_NEAR(value("rho300"), 2702, 1E-9);
}

// ---- Picture and value-table libraries

TEST_F(Catalogue, ShippedValueTableLibraryGivesACallPerRow) {
  std::string userlib = Program.ProgramDir + "USERLIB";
  const std::vector<TPicLib> libs = ScanPictureLibraries(userlib, {});
  auto it = std::find_if(libs.begin(), libs.end(), [](const TPicLib& l) { return l.Type == 2 || l.Type == -2; });
  ASSERT_NE(it, libs.end());
  EXPECT_GE(it->Key, 2001);
  const TValueTable t = LoadValueTable(*it);
  ASSERT_GT(t.Rows.size(), 3u);
  EXPECT_EQ(t.Caption, "rho_metal");
  bool copper = false;
  for (const auto& row : t.Rows) copper = copper || row[0] == "Copper";
  EXPECT_TRUE(copper);
  EXPECT_EQ(ValueTableExample(t.Caption, "Copper"), "r=rho_metal('Copper')");
  EXPECT_EQ(ValueTableExample(t.Caption, "<none>"), "");
  // An error left pending (a bad picture library chosen before, a library
  // that failed to load) neither empties the grid nor is cleared by it.
  kov::Run.ErrorCode = 100;
  kov::Run.ErrorText = "Bad PicLib file: x";
  EXPECT_EQ(LoadValueTable(*it).Rows.size(), t.Rows.size());
  EXPECT_EQ(kov::Run.ErrorCode, 100);
  EXPECT_EQ(kov::Run.ErrorText, "Bad PicLib file: x");
}

TEST_F(Catalogue, PictureLibraryTocIsReadBySections) {
  kovtest::TTempFolder folder("catalogue_piclib");
  std::ofstream(folder.Dir() + "PUMPS.TOC") << "pumps\n-1\nId one\nId two\nId three\nC:\\x\\link.htm\n"
                                               ">Centrifugal\n"
                                               "Pump 1|pumps.lib|pumps.chm@25|p1.bmp|CALL Pump1(A:B)\n"
                                               "Pump 2|pumps.lib|pumps.chm|p2.bmp|y=Pump2(x)\n"
                                               ">\n"
                                               ">Other\n"
                                               "Fan|pumps.lib|pumps.chm|f.bmp|z=Fan(x)\n";
  std::ofstream(folder.Dir() + "FANS.TOC") << "fans\n1\n\n\n\n\nFan|fans.lib|h.chm|f.bmp|z=Fan(x)\n";
  const std::vector<TPicLib> libs = ScanPictureLibraries(folder.Dir(), {});
  ASSERT_EQ(libs.size(), 2u);
  EXPECT_EQ(libs[0].Name, "FANS");
  EXPECT_LT(libs[1].Key, 2000);
  const TPictureLibrary p = LoadPictureLibrary(libs[1]);
  EXPECT_EQ(p.Ids[0], "Id one");
  EXPECT_EQ(p.Sections, (std::vector<std::string>{"Centrifugal", " ", "Other"}));
  ASSERT_EQ(p.Entries.size(), 3u);
  EXPECT_EQ(PictureEntryCount(p, 0), 2);
  EXPECT_EQ(PictureEntryAt(p, 1, 0)->Title, "Pump 2");
  EXPECT_EQ(PictureEntryAt(p, 5, 0)->Title, "Fan");  // not past the last entry
  EXPECT_EQ(PictureEntryAt(p, 0, 2)->Title, "Fan");
  EXPECT_EQ(PictureEntryExample(p.Entries[0]), "****  This function has not been loaded. ****");
  const TPictureLibrary f = LoadPictureLibrary(libs[0]);
  EXPECT_EQ(f.Ids[0], "");  // a positive type shows no identification lines
  EXPECT_EQ(f.Sections, (std::vector<std::string>{"dummy"}));
  // A library switched off in the library manager's list is not registered.
  const std::string off = UpperCase1252(folder.Dir() + "PUMPS.lib N");
  EXPECT_EQ(ScanPictureLibraries(folder.Dir(), {off}).size(), 1u);
  // A .toc named in lower case is listed by its name whatever the case and
  // read as it was found; one gone since it was found reads nothing.
  std::filesystem::rename(folder.Dir() + "FANS.TOC", folder.Dir() + "fans.toc");
  const std::vector<TPicLib> lower = ScanPictureLibraries(folder.Dir(), {});
  ASSERT_EQ(lower.size(), 2u);
  EXPECT_EQ(lower[0].Name, "fans");
  const TPictureLibrary fans = LoadPictureLibrary(lower[0]);
  EXPECT_TRUE(fans.Read);
  EXPECT_EQ(fans.Entries.size(), 1u);
  std::filesystem::remove(folder.Dir() + "fans.toc");
  EXPECT_FALSE(LoadPictureLibrary(lower[0]).Read);
}

// A .TOC is read as every text file of the program is: UTF-8 when it is
// valid UTF-8, else Windows-1252. A character the program's text cannot hold
// is "?" and is named in Lost, so that the user can be told.
TEST_F(Catalogue, TocFilesAreReadAsEveryTextFileIs) {
  kovtest::TTempFolder folder("catalogue_toc_text");
  struct TCase {
    const char* file;
    std::string bytes;       // the Title line's Title field and the picture's name
    std::string title;       // as the program's text (Windows-1252)
    std::string picture;     // the file system's name
    std::u32string lost;
    const char* why;
  };
  const TCase cases[] = {
      {"UTF8.TOC", "P\xC3\xBCmpe|p\xC3\xBC.bmp", "P\xFCmpe", "p\xC3\xBC.bmp", U"", "UTF-8"},
      {"EMOJI.TOC", "Pump \xF0\x9F\x98\x80|p.bmp", "Pump ?", "p.bmp", U"\U0001F600", "a character beyond Windows-1252"},
      {"ANSI.TOC", "P\xFCmpe|p\xFC.bmp", "P\xFCmpe", "p\xC3\xBC.bmp", U"", "Windows-1252"},
      {"BOM.TOC", "P\xC3\xBCmpe|p.bmp", "P\xFCmpe", "p.bmp", U"", "UTF-8 with a byte-order mark"},
  };
  for (const TCase& c : cases) {
    const std::size_t bar = c.bytes.find('|');
    std::ofstream(folder.Dir() + c.file, std::ios::binary)
        << (std::string(c.file) == "BOM.TOC" ? "\xEF\xBB\xBF" : "") << "pumps\r\n-1\r\n\r\n\r\n\r\n\r\n>"
        << c.bytes.substr(0, bar) << "\r\n" << c.bytes.substr(0, bar) << "|pumps.lib|pumps.chm|" << c.bytes.substr(bar + 1)
        << "|y=Pump(x)\r\n";
  }
  const std::vector<TPicLib> libs = ScanPictureLibraries(folder.Dir(), {});
  ASSERT_EQ(libs.size(), std::size(cases));
  for (const TCase& c : cases) {
    const std::string name = std::string(c.file).substr(0, std::string(c.file).size() - 4);
    const auto lib = std::find_if(libs.begin(), libs.end(), [&](const TPicLib& l) { return l.Name == name; });
    ASSERT_NE(lib, libs.end()) << c.why;
    const TPictureLibrary p = LoadPictureLibrary(*lib);
    ASSERT_EQ(p.Entries.size(), 1u) << c.why;
    EXPECT_EQ(p.Sections, (std::vector<std::string>{c.title})) << c.why;
    EXPECT_EQ(p.Entries[0].Title, c.title) << c.why;
    EXPECT_EQ(p.Entries[0].PictureFile, c.picture) << c.why;
    EXPECT_EQ(p.Lost, c.lost) << c.why;
  }
}

}  // namespace
