// A property function added as one row of the property-function table, as a
// developer adds one: here a second name for Volume, written with the fields
// a row must give and nothing more. The compiler knows the name and the call
// solves, the units check takes the units of its result, the function
// catalogue lists it with its units, the formatted equations name it, and the
// LaTeX report writes its call as a macro that the report's preamble defines
// (the PDF part is a pdf test: it runs pdflatex).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "TestTempFolder.h"
#include "app/BatchSolve.h"
#include "app/Workspace.h"
#include "compiler/VarTable.h"
#include "core/FluidTable.h"
#include "core/ProgramState.h"
#include "core/PropertyFunctions.h"
#include "core/PropertyUnits.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/WorkspaceState.h"
#include "e2e/E2eSupport.h"
#include "macro/FunctionCatalogue.h"
#include "units/UnitsCheck.h"
#include "views/FormattedLayout.h"
#include "views/LatexReport.h"
#include "views/LatexSettings.h"
#include "views/LatexText.h"

namespace kov {
namespace {

// The added row: name, arguments, help topic, code, sub-code, listing class,
// template, value, typeset name; slot, reciprocal, probed; the units check's
// name and text; the result's units. Everything after is left to its default.
const TPropertyFunction SpecVolRow = {
    {"SpecVol", 2, 141, 214, 0, 0, "v@", 0.0L, "v"}, slotVolume, false, true,
    "Volume", "Volume", TResultUnits::Quantity, qcVolume, nullptr, nullptr, false};

// Steam at 200 C and 100 kPa: 2.172 m^3/kg in the steam tables (superheated
// water vapour, 0.1 MPa, 200 C: v = 2.1723 m^3/kg).
constexpr double SteamVolume = 2.1723;
const char* const Equations =
    "$UnitSystem SI Mass C kPa kJ\n"
    "T1 = 200\n"
    "P1 = 100\n"
    "v1 = SpecVol(Water, T=T1, P=P1)\n";

// Characters of fixed width: the layout's texts are what is compared.
class TFixedMetrics : public TFormatMetrics {
 public:
  int CharWidth(unsigned char, int size, int) const override { return size / 2; }
  int TextHeight(int size, int) const override { return size + 3; }
};

class PropertyFunctionRow : public ::testing::Test {
 protected:
  std::vector<TPropertyFunction> Rows;
  void SetUp() override {
    Rows.assign(std::begin(PropertyFunctions), std::end(PropertyFunctions));
    Rows.push_back(SpecVolRow);
    UsePropertyFunctionsForTest(Rows);
  }
  void TearDown() override { UsePropertyFunctionsForTest({}); }
  static constexpr int Added = PropertyFunctionCount + 1;  // the new function's number
};

TEST_F(PropertyFunctionRow, OneRowMakesAFunctionEverythingKnows) {
  // The function list.
  ASSERT_EQ(FindPropertyFunction("specvol"), Added);
  EXPECT_EQ(Program.PropertyFunctionTable.size(), static_cast<size_t>(Added) + 1);
  EXPECT_EQ(FindPropertyFunction("Volume"), 5) << "the functions before it keep their numbers";

  // It solves, with the value of the steam tables.
  const TBatchResult run = kovtest::SolveFresh(Equations);
  ASSERT_EQ(run.ExitCode, 0) << run.ErrorOutput;
  const auto values = kovtest::NumericValues(run.Output);
  ASSERT_TRUE(values.count("v1")) << run.Output;
  EXPECT_NEAR(static_cast<double>(values.at("v1")), SteamVolume, SteamVolume * 1e-3);

  // The units check: the result is a specific volume.
  MakeMainProblemCurrent();
  TVariableRec* t = Workspace.MainProblem->Var(FindVarIndex("T1"));
  TVariableRec* p = Workspace.MainProblem->Var(FindVarIndex("P1"));
  TVariableRec* v = Workspace.MainProblem->Var(FindVarIndex("v1"));
  ASSERT_TRUE(t && p && v);
  t->Units = "C";
  p->Units = "kPa";
  v->Units = "m^3/kg";
  EXPECT_TRUE(CheckUnitsOfProblem(nullptr, false).empty());
  v->Units = "kJ/kg";
  const std::vector<TUnitProblem> problems = CheckUnitsOfProblem(nullptr, false);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].Text.find("m^3/kg"), std::string::npos) << problems[0].Text;
  kov::Run.ErrorCode = 0;

  // The formatted equations name the call as Volume's.
  TFixedMetrics metrics;
  TFormulaTypesetter typesetter(metrics);
  typesetter.Sources = WorkspaceFormatSources();
  const TEquationRec* call = nullptr;
  for (const TEquationRec* e = Workspace.MainProblem->Model.EquationList; e; e = e->Next)
    if (e->Text.find("SpecVol") != std::string::npos || e->Text.find("SPECVOL") != std::string::npos) call = e;
  ASSERT_NE(call, nullptr);
  const TFormatList shown = typesetter.FormatEquation(*call, 0, 0);
  EXPECT_EQ(typesetter.ErrorCode, 0);
  std::string texts;
  for (const TFormatRec& r : shown)
    if (r.Size > 0) texts += r.Text + "|";
  EXPECT_NE(texts.find("|v|(|Water|, T ="), std::string::npos) << texts;

  // The catalogue lists it for water with its units, and composes its call.
  const int32_t water = FindFluidIndex("Water");
  bool listed = false;
  for (const TCatalogueItem& i : PropertyItems(CatalogueFluidKind(water)))
    if (i.Object == Added) {
      listed = true;
      EXPECT_EQ(i.Text, "SpecVol [m3/kg]");
    }
  EXPECT_TRUE(listed);
  const TIndependentChoice choice = IndependentProperties(CatalogueFluidKind(water), Added);
  EXPECT_EQ(FluidPropertyExample(water, Added, choice, "_1"), "v_1=SpecVol(Water,T=T_1,P=P_1)");

  // The report writes the call as its macro, which the preamble defines once.
  const std::string preamble = LatexPreamble(TLatexReportOptions{});
  EXPECT_NE(preamble.find("\\newcommand{\\specvol}{\\mathrm{SpecVol}}\n"), std::string::npos) << preamble;
  TLatexTranslator translator(LatexNamesFromWorkspace());
  translator.EquationsSection(true, "v1 = SpecVol(Water, T=T1, P=P1)");
  EXPECT_NE(translator.Output.find("\\specvol \\left( \\F{Water}"), std::string::npos) << translator.Output;
}

// The units the catalogue shows come from the table and are those of the
// function-information Part's list: a few in each unit system, among them
// the functions whose catalogue text is not their result's units.
TEST_F(PropertyFunctionRow, TheCatalogueShowsTheUnitsOfEachFunction) {
  const TUnitSystem saved = Settings.UnitSystem;
  struct Case {
    const char* Function;
    const char* SIkJmassC;    // SI, kJ, mass basis, C, kPa
    const char* SIJmolarKbar; // SI, J, molar basis, K, bar
    const char* EngMassF;     // English, mass basis, F, psia
  } cases[] = {
      {"MolarMass", "[kg/kmol]", "[kg/kmol]", "[lbm/lbmol]"},
      {"Temperature", "[C]", "[K]", "[F]"},
      {"Pressure", "[kPa]", "[bar]", "[psia]"},
      {"Density", "[kg/m3]", "[kmol/m3]", "[lbm/ft3]"},
      {"Volume", "[m3/kg]", "[m3/kmol]", "[ft3/lbm]"},
      {"Enthalpy", "[kJ/kg]", " [J/kmol]", "[Btu/lbm]"},
      {"Entropy", "[kJ/kg-K]", " [J/kgmol-K]", "[Btu/lbm-R]"},
      {"Cv", "[kJ/kg-K]", " [J/kgmol-K]", "[Btu/lbm-R]"},
      {"Quality", "[-]", "[-]", "[-]"},
      {"HumRat", "[kg/kg]", "[kg/kg]", "[lbm/lbm]"},
      {"RelHum", "[-]", "[-]", "[-]"},
      {"Prandtl", "[-]", "[-]", "[-]"},
      {"isIdealGas", "[-]", "[-]", "[-]"},
      {"AcentricFactor", "", "", ""},
      {"Conductivity", "[W/m-K]", "[W/m-K]", "[Btu/hr-ft-R]"},
      {"Viscosity", "[kg/m-s]", "[kg/m-s]", "[lbm/ft-hr]"},
      {"SoundSpeed", "[m/s]", "[m/s]", "[ft/s]"},
      {"SurfaceTension", "[N/m]", "[N/m]", "[lbf/ft]"},
      {"VolExpCoef", "[1/K]", "[1/K]", "[1/R]"},
      {"Fugacity", "[kPa]", "[bar]", "[psia]"},
      {"Dipole", "[debye]", "[debye]", "[debye]"},
      {"Enthalpy_fusion", "[kJ/kg]", " [J/kmol]", "[Btu/lbm]"},
      {"ek_LJ", "[K]", "[K]", "[R]"},
      {"sigma_LJ", "[m]", "[m]", "[ft]"},
      {"T_sat", "[C]", "[K]", "[F]"},
      {"SpecVol", "[m3/kg]", "[m3/kmol]", "[ft3/lbm]"},
  };
  auto use = [](int system, int energy, int basis, int scale, int pressure) {
    Settings.UnitSystem.System = static_cast<decltype(Settings.UnitSystem.System)>(system);
    Settings.UnitSystem.EnergyUnit = static_cast<decltype(Settings.UnitSystem.EnergyUnit)>(energy);
    Settings.UnitSystem.Basis = static_cast<decltype(Settings.UnitSystem.Basis)>(basis);
    Settings.UnitSystem.TempScale = static_cast<decltype(Settings.UnitSystem.TempScale)>(scale);
    Settings.UnitSystem.PressureUnit = static_cast<decltype(Settings.UnitSystem.PressureUnit)>(pressure);
  };
  for (const Case& c : cases) {
    const int f = FindPropertyFunction(c.Function);
    ASSERT_GT(f, 0) << c.Function;
    use(0, 1, 0, 0, 0);
    EXPECT_EQ(PropFuncUnits(f), c.SIkJmassC) << c.Function;
    use(0, 0, 1, 1, 1);
    EXPECT_EQ(PropFuncUnits(f), c.SIJmolarKbar) << c.Function;
    use(1, 0, 0, 0, 0);
    EXPECT_EQ(PropFuncUnits(f), c.EngMassF) << c.Function;
  }
  Settings.UnitSystem = saved;
}

bool Installed(const char* program) {
  return std::system((std::string("command -v ") + program + " > /dev/null 2>&1").c_str()) == 0;
}

// The report of equations that call the added function builds into a PDF.
TEST_F(PropertyFunctionRow, TheReportOfItsCallBuildsIntoAPdf) {
  if (!Installed("pdflatex") || !Installed("pdftotext")) GTEST_SKIP() << "pdflatex or pdftotext missing";
  const TBatchResult run = kovtest::SolveFresh(Equations);
  ASSERT_EQ(run.ExitCode, 0) << run.ErrorOutput;
  kovtest::TTempFolder dir("property_function_row");
  TLatexDialogSettings s;
  s.LatexFileName = dir.Dir() + "report.tex";
  s.Title = "SpecVol";
  LimitLatexSettingsToWorkspace(s);
  TLatexPictureWriters pictures;
  std::vector<std::string> images;
  kov::Run.ErrorCode = 0;
  ASSERT_TRUE(WriteWorkspaceLatexReport(s, pictures, images));
  const std::string build = "cd '" + dir.Dir() +
                            "' && pdflatex -interaction=nonstopmode -halt-on-error report.tex > build.log 2>&1"
                            " && pdftotext report.pdf report.txt";
  const int status = std::system(build.c_str());
  std::ifstream log(dir.Dir() + "build.log");
  std::stringstream logText;
  logText << log.rdbuf();
  ASSERT_EQ(status, 0) << logText.str();
  std::ifstream text(dir.Dir() + "report.txt");
  std::stringstream pdfText;
  pdfText << text.rdbuf();
  EXPECT_NE(pdfText.str().find("SpecVol"), std::string::npos) << pdfText.str();
}

}  // namespace
}  // namespace kov
