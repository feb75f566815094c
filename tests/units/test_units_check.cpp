// The units check of compiled equations: operand comparisons and their
// messages, temperature scales, powers, the function results, unit
// suggestions, the convert repair and the Check Units command.
#include <cmath>
#include <vector>

#include "UnitsTestSupport.h"
#include "app/BatchSolve.h"
#include "core/CodeWords.h"
#include "compiler/VarTable.h"
#include "app/Workspace.h"
#include "core/ProgramState.h"
#include "core/Records.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "properties/Fluid.h"
#include "tables/TableModel.h"
#include "units/UnitsCheck.h"
#include "core/EquationEditor.h"

using namespace kov;
using kovtest::UnitsCheckFixture;

namespace {

struct TCheckResult {
  int Code = 0;
  std::string Text;
};

class UnitsCheckTest : public UnitsCheckFixture {
 protected:

  // Compiles Text (check only) so that its equations are in the main problem.
  void Compile(const std::string& text) {
    TBatchResult r = SolveEquationsText(text, true);
    ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    MakeMainProblemCurrent();
  }
  TVariableRec* Var(const std::string& name) {
    MakeMainProblemCurrent();
    int k = FindVarIndex(name);
    if (k == 0) {
      AddVariable(name);
      k = Workspace.MainProblem->Model.VariableCount;
    }
    return Workspace.MainProblem->Var(k);
  }
  void Units(const std::string& name, const std::string& units) { Var(name)->Units = units; }
  int VarIndex(const std::string& name) {
    Var(name);
    return FindVarIndex(name);
  }
  TEquationRec* Line(int line) {
    for (TEquationRec* e = Workspace.MainProblem->Model.EquationList; e; e = e->Next)
      if (e->LineNumber == line) return e;
    return nullptr;
  }
  TCheckResult Check(TEquationRec* e, int fix = 0) {
    kov::Run.ErrorCode = 0;
    kov::Run.ErrorText.clear();
    MakeMainProblemCurrent();
    CheckEquationUnits(e, 0, 0, fix);
    TCheckResult r{kov::Run.ErrorCode, kov::Run.ErrorText};
    kov::Run.ErrorCode = 0;
    return r;
  }
  TCheckResult CheckLine(int line, int fix = 0) {
    TEquationRec* e = Line(line);
    EXPECT_NE(e, nullptr) << "no equation on line " << line;
    return e ? Check(e, fix) : TCheckResult{};
  }

  // Hand-built equations for calls the translator does not compile yet.
  struct TBuilder {
    TEquationRec Rec;
    UnitsCheckTest* Owner;
    TBuilder& V(const std::string& name) {
      Rec.Code.push_back(cwVariable);
      Rec.Code.push_back(Owner->VarIndex(name));
      return *this;
    }
    TBuilder& N(long double x, const std::string& units = "") {
      Rec.Code.push_back(cwConstant);
      Rec.Constants.push_back(x);
      Rec.ConstantUnits.push_back(units.empty() ? 0 : AddStringConstant(units));
      return *this;
    }
    // A units text argument as the translator writes it: 24002 + its index.
    TBuilder& S(const std::string& text) { return N(24002 + AddStringConstant(text)); }
    TBuilder& W(int32_t w) {
      Rec.Code.push_back(w);
      return *this;
    }
  };
  TBuilder Build() {
    TBuilder b;
    b.Owner = this;
    return b;
  }
};

}  // namespace

TEST_F(UnitsCheckTest, OperandComparisons) {
  Compile(
      "a = b + 0\n"       // 1
      "a = b + 1\n"       // 2
      "x = y\n"           // 3
      "y2 = 2 [m]*x2\n"   // 4
      "c = d\n"           // 5
      "e = f + 3\n");     // 6
  Units("a", "m");
  Units("b", "m");
  Units("x", "m");
  Units("y", "ft");
  Units("y2", "m");
  Units("c", "m");
  Units("d", "-");
  Units("e", "kJ/kg-K");
  Units("f", "J/kg-K");
  struct Case {
    int line;
    int code;
    const char* text;
    const char* why;
  } cases[] = {
      {1, 0, "", "a bare zero fits any units"},
      {2, 100, "The dimensions of b [m] and 1 [dim] are inconsistent.", "a number has no units"},
      {3, 100, "The units of x [m] and y [ft] differ by a factor of 3.281.",
       "m is 3.281 ft: Factor(left)/Factor(right)"},
      {4, 0, "", "x2 without units times 2 m"},
      {5, 100, "The dimensions of c [m] and d [dim] are inconsistent.", "units \"-\" shown as dim"},
  };
  for (const auto& c : cases) {
    TCheckResult r = CheckLine(c.line);
    EXPECT_EQ(r.Code, c.code) << c.why;
    EXPECT_EQ(r.Text, c.text) << c.why;
  }
  // e [kJ/kg-K] = f [J/kg-K] + 3: the sum keeps f's units; 3 has none.
  TCheckResult r = CheckLine(6);
  EXPECT_EQ(r.Code, 100);
  EXPECT_EQ(r.Text, "The dimensions of f [J/kg-K] and 3 [dim] are inconsistent.");
  EXPECT_EQ(kov::Run.PendingHelpContext, 0);
  // y2 = 2 [m]*x2 with y2 in ft: now a factor problem.
  Units("y2", "ft");
  r = CheckLine(4);
  EXPECT_EQ(r.Code, 100);
  EXPECT_EQ(r.Text, "The units of y2 [ft] and 2 * x2 [m] differ by a factor of 0.3048.");
  // ... and with x2 in ft a problem of dimensions (m times ft).
  Units("x2", "ft");
  r = CheckLine(4);
  EXPECT_EQ(r.Text, "The dimensions of y2 [ft] and 2 * x2 [m * ft] are inconsistent.");
}

TEST_F(UnitsCheckTest, SkippedEquations) {
  Compile("x = 3\ny = 2*x\nz = 4 [m]\n");
  EXPECT_EQ(CheckLine(1).Code, 0);
  EXPECT_EQ(CheckLine(2).Code, 0);
  EXPECT_EQ(CheckLine(3).Code, 0);  // z takes the units of its constant
  EXPECT_EQ(Var("z")->Units, "m");
  // An equation whose units check is disabled, or made from diagram inputs.
  Units("y", "m");
  Units("x", "s");
  EXPECT_EQ(CheckLine(2).Code, 100);
  Line(2)->CheckUnits = 0;
  EXPECT_EQ(CheckLine(2).Code, 0);
  Line(2)->CheckUnits = 1;
  Line(2)->DiagramMarker = 1;
  EXPECT_EQ(CheckLine(2).Code, 0);
  CheckEquationUnits(nullptr, 0, 0, 0);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
}

TEST_F(UnitsCheckTest, UnknownUnitsOfAVariable) {
  Compile("x = y\n");
  Units("x", "m");
  Units("y", "furlongs");
  TCheckResult r = CheckLine(1);
  EXPECT_EQ(r.Code, 346);
  EXPECT_EQ(r.Text,
            "FURLONGS appearing in variable y is not a recognized unit.  If you wish, you can add "
            "this unit definition to the Units file.");
  EXPECT_EQ(kov::Run.PendingHelpContext, 182);
}

TEST_F(UnitsCheckTest, PowersAndExponents) {
  Compile("A = x^2\nB = x^y\nC = x^0\n");
  Units("A", "m^2");
  Units("x", "m");
  Units("y", "s");
  EXPECT_EQ(CheckLine(1).Code, 0);
  Units("A", "m");
  TCheckResult r = CheckLine(1);
  EXPECT_EQ(r.Code, 100);
  EXPECT_EQ(r.Text, "The dimensions of A [m] and (x)^2 [m^2] are inconsistent.");
  r = CheckLine(2);
  EXPECT_EQ(r.Code, 100);
  EXPECT_EQ(r.Text, "The exponent has units of s but it should be [dimensionless].");
  Units("C", "");
  EXPECT_EQ(CheckLine(3).Code, 0);  // x^0 has no units
}

TEST_F(UnitsCheckTest, TemperatureScales) {
  Compile(
      "dT = T1 - T2\n"               // 1
      "q = m*cp*(T4 - T3)\n"         // 2
      "r = T3/T4\n"                  // 3
      "r2 = (T4 - T3)/T3 + T3/T4\n"  // 4
      "T1 = T5\n");                  // 5
  Units("T1", "C");
  Units("T2", "K");
  Units("dT", "K");
  Units("T3", "C");
  Units("T4", "C");
  Units("m", "kg");
  Units("cp", "kJ/kg-K");
  Units("q", "kJ");
  Units("T5", "K");
  TCheckResult r = CheckLine(1);
  EXPECT_EQ(r.Code, 100);
  EXPECT_EQ(r.Text,
            "This equation has variables that involve both C and K temperature scales.  Check to "
            "ensure that temperatures are expressed in the proper scales. Right-click on the "
            "equation to disable unit checking.");
  EXPECT_EQ(CheckLine(2).Code, 0) << "a difference of temperatures is scale-neutral";
  r = CheckLine(3);
  EXPECT_EQ(r.Code, 640);
  EXPECT_EQ(r.Text,
            "This equation has a temperature ratio in the C scale. Check to ensure that "
            "temperatures are expressed in the proper scales.");
  EXPECT_EQ(CheckLine(4).Code, 0) << "a subtraction in C came first";
  // The equals sign with a relative and an absolute scale.
  r = CheckLine(5);
  EXPECT_EQ(r.Code, 100);
  EXPECT_EQ(kov::Run.MessageParams[1], "C");
  EXPECT_EQ(kov::Run.MessageParams[2], "K");
}

TEST_F(UnitsCheckTest, AnglesAgainstDimensionlessOperands) {
  Compile("x = y\n");
  Units("x", "rad");
  EXPECT_EQ(CheckLine(1).Code, 0) << "radians against a number: equal factors";
  Units("x", "deg");
  TCheckResult r = CheckLine(1);
  EXPECT_EQ(r.Code, 100);
  EXPECT_EQ(r.Text, "The units of x [deg] and y [dim] differ by a factor of 0.01745.");
}

TEST_F(UnitsCheckTest, StringEquationsAreSkipped) {
  Compile("b$ = 'ft'\na$ = b$\n");
  EXPECT_EQ(CheckLine(2).Code, 0);
}

TEST_F(UnitsCheckTest, FunctionResults) {
  Compile("");
  Units("theta", "");
  Units("L", "ft");
  Units("M", "m");
  Units("a", "m");
  Units("b", "s");
  Units("T1", "C");
  Units("T2", "F");
  Units("y", "deg");
  Units("xx", "");
  Units("h", "m");
  // sin(theta) with theta without units, angles in degrees: 464 (deg expected).
  auto sinTheta = Build().V("q").V("theta").W(fwSin).W(opEquals);
  TCheckResult r = Check(&sinTheta.Rec);
  EXPECT_EQ(r.Code, 100);
  EXPECT_EQ(r.Text, "The  argument of sin should be [deg] but its units are [dim].");
  EXPECT_EQ(kov::Run.PendingHelpContext, 182);
  // sin(0.5): a number passes.
  auto sinNumber = Build().V("q").N(0.5L).W(fwSin).W(opEquals).V("theta").W(opPlus);
  EXPECT_EQ(Check(&sinNumber.Rec).Code, 0);
  // y = arcsin(xx): degrees with the angle factor; y in rad is a factor problem.
  auto arcsin = Build().V("y").V("xx").W(fwArcSin).W(opEquals);
  EXPECT_EQ(Check(&arcsin.Rec).Code, 0);
  Units("y", "rad");
  r = Check(&arcsin.Rec);
  EXPECT_EQ(r.Code, 100);
  EXPECT_EQ(r.Text, "The units of y [rad] and arcsin(xx) [deg] differ by a factor of 57.3.");
  // M = L*convert(ft, m): factor slot, from, to, then 201.
  auto convert = Build().V("M").V("L").N(0.3048L).W(opComma).S("ft").W(opComma).S("m").W(fwConvert)
                     .W(opTimes).W(opEquals);
  EXPECT_EQ(Check(&convert.Rec).Code, 0);
  Units("M", "ft");
  r = Check(&convert.Rec);
  EXPECT_EQ(r.Code, 100);
  EXPECT_EQ(r.Text, "The units of M [ft] and L * 0.3048 [ft * (m/ft)] differ by a factor of 0.3048.");
  // convert(C, F) converts scales: 499; convert(K, R) is allowed.
  auto cf = Build().V("T2").V("T1").N(1.8L).S("C").S("F").W(fwConvert).W(opTimes).W(opEquals);
  r = Check(&cf.Rec);
  EXPECT_EQ(r.Code, 499);
  EXPECT_EQ(r.Text,
            "The Convert function does not convert temperatures from one scale to another.  Use "
            "the ConvertTemp function for this purpose.");
  auto kr = Build().V("T2").V("T1").N(1.8L).S("K").S("R").W(fwConvert).W(opTimes).W(opEquals);
  EXPECT_NE(Check(&kr.Rec).Code, 499);
  // A failing conversion inside the check: 326 naming the From text.
  auto bad = Build().V("M").V("L").N(1).S("ft").S("kg").W(fwConvert).W(opTimes).W(opEquals);
  r = Check(&bad.Rec);
  EXPECT_EQ(r.Code, 326);
  EXPECT_EQ(r.Text, "Unexpected error while evaluating ft.");
  // Max(a, b) with a in m and b in s: 468 naming a.
  auto mx = Build().V("h").N(2).V("a").V("b").N(2).W(fwListFunction).W(opEquals);
  r = Check(&mx.Rec);
  EXPECT_EQ(r.Code, 468);
  EXPECT_EQ(kov::Run.MessageParams[1], "a [m]");
  EXPECT_EQ(kov::Run.MessageParams[2], "b [s]");
  // ceil(a) keeps the units of a.
  auto ceil = Build().V("h").N(26).V("a").W(247).W(opEquals);
  EXPECT_EQ(Check(&ceil.Rec).Code, 0);
  Units("h", "s");
  EXPECT_EQ(Check(&ceil.Rec).Code, 100);
  // exp(a) with a in m: 464; exp(theta) passes.
  auto ex = Build().V("theta").V("a").W(fwExp).W(opEquals);
  r = Check(&ex.Rec);
  EXPECT_EQ(r.Code, 100);
  EXPECT_EQ(r.Text, "The  argument of Exp should be [dim] but its units are [m].");
  auto ex2 = Build().V("xx").V("theta").W(fwExp).W(opEquals);
  EXPECT_EQ(Check(&ex2.Rec).Code, 0);
  // sqrt(A) with A in m^2 has the units of m.
  Units("A", "m^2");
  Units("h", "m");
  auto sq = Build().V("h").V("A").W(fwSqrt).W(opEquals);
  EXPECT_EQ(Check(&sq.Rec).Code, 0);
}

TEST_F(UnitsCheckTest, ConvertTempSettlesTheScales) {
  Compile("");
  Units("T1", "C");
  Units("T2", "F");
  // T2 = ConvertTemp('C', 'F', T1): sub-code 2, From, To, T, code 250.
  auto ct = Build().V("T2").N(2).S("C").S("F").V("T1").W(250).W(opEquals);
  EXPECT_EQ(Check(&ct.Rec).Code, 0);
  Units("T1", "K");
  TCheckResult r = Check(&ct.Rec);
  EXPECT_EQ(r.Code, 100);
  EXPECT_EQ(r.Text, "ConvertTemp expects a temperature input with units of [C] but the units are [K].");
}

TEST_F(UnitsCheckTest, StackLimitsAndMalformedCode) {
  Compile("");
  Units("x", "m");
  // More than 120 operands: a stack overflow is no unit problem.
  auto deep = Build();
  for (int k = 0; k < 130; ++k) deep.V("x");
  EXPECT_EQ(Check(&deep.Rec).Code, 0);
  // Two operands and no operator: error 9.
  auto two = Build().V("x").V("y");
  TCheckResult r = Check(&two.Rec);
  EXPECT_EQ(r.Code, 9);
  EXPECT_EQ(r.Text.substr(0, 41), "There is a syntax error in this equation.");
  // An operator without its operands.
  auto lone = Build().V("x").V("x").W(opPlus).W(opPlus);
  EXPECT_EQ(Check(&lone.Rec).Code, 9);
  // A GOTO ends the check.
  auto go = Build().V("x").V("y").W(cwGoto).W(5);
  EXPECT_EQ(Check(&go.Rec).Code, 0);
}

TEST_F(UnitsCheckTest, UnitSuggestions) {
  Settings.Preferences.AutoSetUnits = 1;
  Compile("x = y*z\nw = 2*v\nu = y*z\n");
  Units("y", "kJ/kg");
  Units("z", "kg");
  Units("v", "m/m");
  Units("u", "m");
  EXPECT_EQ(CheckLine(1).Code, 0);
  EXPECT_EQ(Var("x")->Units, "kJ");
  EXPECT_EQ(Var("x")->AutoUnits, 1);
  EXPECT_EQ(CheckLine(2).Code, 0);
  EXPECT_EQ(Var("w")->Units, "");  // m/m is dimensionless: nothing suggested
  EXPECT_EQ(CheckLine(3).Code, 100);
  EXPECT_EQ(Var("u")->Units, "m");  // the user's own units are never overwritten
  // Suggestions are made only while the preference is on.
  Settings.Preferences.AutoSetUnits = 0;
  Var("x")->Units = "";
  Var("x")->AutoUnits = 0;
  EXPECT_EQ(CheckLine(1).Code, 100);
  EXPECT_EQ(Var("x")->Units, "");
}

TEST_F(UnitsCheckTest, NormalizedUnitTexts) {
  struct Case {
    const char* text;
    const char* normal;
  } cases[] = {{"(kJ/kg)*(kg)", "kJ"},          {"(m)/(s)^2", "m/s^2"},
               {"kg*m^2/s^2", "kg-m^2/s^2"},   {"1/s", "1/s"},
               {"m/m", "-"},                   {"(kJ/kg-K)*(K)", "kJ/kg"},
               {"ft3/lbm", "ft^3/lbm"},        {"(m)^0.5", "m^0.5"},
               {"(m/s)^(-1)", "s/m"},          {"mmH2O", "mmH2O"},
               {"dim", "-"},                   {"(W/m^2-K)*(m^2)*(K)", "W"}};
  for (const auto& c : cases) {
    std::string normal;
    NormalizeUnitText(c.text, normal);
    EXPECT_EQ(normal, c.normal) << c.text;
  }
  std::string normal;
  NormalizeUnitText("m/(s", normal);  // unreadable: unchanged
  EXPECT_EQ(normal, "m/(s");
}

TEST_F(UnitsCheckTest, ConvertRepairRewritesOnlyTheOperand) {
  const std::string text =
      "y = 3 [ft]\n"
      "x = y   {y and yy are lengths}\n"
      "yy = 2\n";
  Compile(text);
  Units("x", "m");
  TCheckResult r = CheckLine(2, 1);
  EXPECT_EQ(r.Code, 100);
  EXPECT_EQ(r.Text, "The units of x [m] and y [ft] differ by a factor of 3.281.");
  EXPECT_EQ(EquationEditor().GetLine(0), "y = 3 [ft]");
  EXPECT_EQ(EquationEditor().GetLine(1), "x = (y)*convert(ft,m)   {y and yy are lengths}");
  EXPECT_EQ(EquationEditor().GetLine(2), "yy = 2");
  // The operand is found as a whole name only.
  EquationEditor().SetText("zy = 1\nqq = zy + y\n");
  EXPECT_TRUE(InsertConvertFactor(2, "qq", "y", "m", "ft"));
  EXPECT_EQ(EquationEditor().GetLine(1), "qq = zy + (y)*convert(ft,m)");
  EXPECT_EQ(EquationEditor().GetLine(0), "zy = 1");
  // Neither operand on the line: left alone.
  EXPECT_FALSE(InsertConvertFactor(1, "aa", "bb", "m", "ft"));
  EXPECT_EQ(EquationEditor().GetLine(0), "zy = 1");
  // The left operand when the right one is not on the line.
  EXPECT_TRUE(InsertConvertFactor(1, "zy", "m*cp", "m", "ft"));
  EXPECT_EQ(EquationEditor().GetLine(0), "(zy)*convert(m,ft) = 1");
  // A line outside the text.
  EXPECT_FALSE(InsertConvertFactor(9, "zy", "y", "m", "ft"));
}

TEST_F(UnitsCheckTest, CheckUnitsCommandReportsTheRightEquation) {
  Compile(
      "L = 3 [ft]\n"
      "M = 2 [ft]\n"
      "W = L + M\n"
      "P = M*2\n");
  Units("W", "m");
  Units("P", "ft");
  kov::Run.BatchMode = true;
  HeadlessUI().RunLog.clear();
  std::vector<TUnitProblem> problems = CheckUnitsOfProblem(nullptr, true);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].Equation->LineNumber, 3);
  EXPECT_EQ(problems[0].Equation->UnitsWord2, 100);
  EXPECT_EQ(Line(4)->UnitsWord2, 0);
  ASSERT_EQ(HeadlessUI().RunLog.size(), 1u);
  EXPECT_EQ(HeadlessUI().RunLog[0],
            "Information: W=L+M: The units of W [m] and L+M [ft] differ by a factor of 3.281.");
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  // Without problems: message 461.
  Units("W", "ft");
  HeadlessUI().RunLog.clear();
  EXPECT_TRUE(CheckUnitsOfProblem(nullptr, true).empty());
  ASSERT_EQ(HeadlessUI().RunLog.size(), 1u);
  EXPECT_EQ(HeadlessUI().RunLog[0], "Information: No unit problems were detected.");
}

TEST_F(UnitsCheckTest, PropertyInputsAndResults) {
  Compile("");
  Units("h", "kJ/kg");
  Units("T1", "K");
  Units("P1", "kPa");
  Units("cp", "kJ/kg-K");
  // h = Enthalpy(Steam, T=T1, P=P1): the state arguments, then the substance;
  // the call's object tells their kinds (1 temperature, 2 pressure).
  TOwned<TFluid> enthalpyOwner = MakeOwned<TFluid>();
  TFluid& enthalpy = *enthalpyOwner;
  enthalpy.Opcode = 211;
  enthalpy.ArgCount = 2;
  enthalpy.ArgKind[1] = 1;
  enthalpy.ArgKind[2] = 2;
  auto eq = Build().V("h").V("T1").V("P1").S("Steam").W(211).W(opEquals);
  eq.Rec.More().FluidObjects = std::move(enthalpyOwner);
  TCheckResult r = Check(&eq.Rec);
  EXPECT_EQ(r.Code, 100);
  EXPECT_EQ(r.Text, "Enthalpy expects a temperature input with units of [C] but the units are [K].");
  Units("T1", "C");
  EXPECT_EQ(Check(&eq.Rec).Code, 0);
  Units("P1", "bar");
  r = Check(&eq.Rec);
  EXPECT_EQ(r.Code, 100);
  EXPECT_EQ(r.Text, "Enthalpy expects a pressure input with units of [kPa] but the units are [bar].");
  Units("P1", "");
  EXPECT_EQ(Check(&eq.Rec).Code, 0) << "an input without units passes";
  Units("h", "Btu/lbm");
  r = Check(&eq.Rec);
  EXPECT_EQ(r.Code, 100);
  EXPECT_EQ(r.Text, "The units of h [Btu/lbm] and Enthalpy [kJ/kg] differ by a factor of 2.326.");
  // cp = SpecHeat(Steam, T=T1, P=P1): sub-code 1 below the arguments.
  TOwned<TFluid> specHeatOwner = MakeOwned<TFluid>();
  TFluid& specHeat = *specHeatOwner;
  specHeat.Opcode = 216;
  specHeat.ArgCount = 2;
  specHeat.ArgKind[1] = 1;
  specHeat.ArgKind[2] = 2;
  auto cp = Build().V("cp").N(1).V("T1").V("P1").S("Steam").W(216).W(opEquals);
  cp.Rec.More().FluidObjects = std::move(specHeatOwner);
  EXPECT_EQ(Check(&cp.Rec).Code, 0);
  Settings.UnitSystem.EnergyUnit = 0;  // J: the result is in J/kg-K
  r = Check(&cp.Rec);
  EXPECT_EQ(r.Code, 100);
  EXPECT_EQ(r.Text, "The units of cp [kJ/kg-K] and SpecHeat [J/kg-K] differ by a factor of 1000.");
  eq.Rec.More().FluidObjects = nullptr;
  cp.Rec.More().FluidObjects = nullptr;
}

// Convert between temperature letters, as the compiler writes the call: a
// change of scale is refused (an offset cannot be a factor) unless both
// scales are absolute or the factor multiplies a per-degree quantity.
TEST_F(UnitsCheckTest, ConvertOfCompiledTextBetweenTemperatureScales) {
  Compile(
      "r = Convert(C, F)\n"              // 1
      "r2 = Convert('C', 'F')\n"         // 2
      "r3 = Convert(K, R)\n"             // 3
      "cp2 = cp1*Convert(F, C)\n"        // 4
      "r4 = Convert(F, K)\n"             // 5
      "r5 = Convert(ft, m)\n");          // 6
  Units("cp1", "kJ/kg-C");
  Units("cp2", "kJ/kg-F");
  const char* refused =
      "The Convert function does not convert temperatures from one scale to another.  Use "
      "the ConvertTemp function for this purpose.";
  struct Case {
    int line;
    int code;
    const char* why;
  } cases[] = {
      {1, 499, "C to F changes the scale"},
      {2, 499, "quoted letters are the same units"},
      {3, 0, "K and R are both absolute"},
      {4, 0, "a per-degree quantity converts by the factor"},
      {5, 499, "F to K changes the scale"},
      {6, 0, "no temperature"},
  };
  for (const auto& c : cases) {
    TCheckResult r = CheckLine(c.line);
    EXPECT_EQ(r.Code, c.code) << c.why;
    if (c.code == 499) EXPECT_EQ(r.Text, refused) << c.why;
  }
}

// The table functions give the units of the column they read: a Lookup tab's
// header holds its units after the line break ("X\r[m]"); a derivative has
// the quotient of two columns' units; LOOKUPROW gives a row number; an
// integral multiplies the integrand's units by the integration variable's.
TEST_F(UnitsCheckTest, TableFunctionsAndIntegralsHaveTheUnitsOfWhatTheyRead) {
  LoadEquationsText(
      "a = Interpolate('Lookup 1', 'T', 'X', X=xx)\n"
      "b = Differentiate('Lookup 1', 'T', 'X', X=xx)\n"
      "c = Lookup('Lookup 1', 2, 'T')\n"
      "d = LookupRow('Lookup 1', 'X', xx)\n"
      "e = MaxLookup('Lookup 1', 'X')\n"
      "xx = 1.5 [m]\n"
      "P = 2 [W]\n"
      "E = integral(P, time, 0, 10)\n");
  TTableForm* form = NewLookupTable("Lookup 1", 3, 2);
  ASSERT_NE(form, nullptr);
  TTableColumn* x = form->theDataLink(1);
  TTableColumn* t = form->theDataLink(2);
  ASSERT_TRUE(x && t);
  x->Header = "X\r[m]";
  t->Header = "T\r[s]";
  for (int r = 1; r <= 3; ++r) {
    x->Values[static_cast<size_t>(r)] = r;
    t->Values[static_cast<size_t>(r)] = 10 * r;
  }
  const TBatchResult solved = SolveLoadedWorkspace(true);
  ASSERT_EQ(solved.ExitCode, 0) << solved.ErrorOutput;
  MakeMainProblemCurrent();
  struct TCase {
    const char* name;
    const char* units;
    int line;
    int code;
    const char* why;
  } cases[] = {
      {"a", "s", 1, 0, "T is in s"},
      {"a", "m", 1, 100, "T is not in m"},
      {"b", "s/m", 2, 0, "dT/dX"},
      {"b", "m/s", 2, 100, "not dX/dT"},
      {"c", "s", 3, 0, "the cell of column T"},
      {"c", "kg", 3, 100, "column T is in s"},
      {"d", "", 4, 0, "a row number has no units"},
      {"d", "m", 4, 100, "a row number is no length"},
      {"e", "m", 5, 0, "the largest X"},
      {"e", "mm", 5, 100, "X is in m: a factor of 1000"},
      {"E", "J", 8, 0, "W times s"},
      {"E", "W", 8, 100, "J is not W"},
  };
  Units("xx", "m");
  Units("P", "W");
  Units("time", "s");
  for (const TCase& c : cases) {
    Units(c.name, c.units);
    const TCheckResult r = CheckLine(c.line);
    EXPECT_EQ(r.Code, c.code) << c.name << " [" << c.units << "]: " << c.why << " — " << r.Text;
  }
  // The check leaves the Lookup window on the tab it was on.
  EXPECT_EQ(form->TableNo, 1);
}
