// The built-in function descriptors: what one description per function
// guarantees to the translator, the evaluator and the units check, and the
// unit rules of a few functions against results known by hand.
#include <set>
#include <string>

#include "UnitsTestSupport.h"
#include "app/BatchSolve.h"
#include "compiler/VarTable.h"
#include "core/BuiltinFunctions.h"
#include "core/FunctionTable.h"
#include "core/ProgramState.h"
#include "core/Records.h"
#include "app/Workspace.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/WorkspaceState.h"
#include "solver/BuiltinFns.h"
#include "units/UnitsCheck.h"

using namespace kov;
using kovtest::UnitsCheckFixture;

namespace {

bool ServedElsewhere(TBuiltinEval e) {
  return e == beCompiler || e == beTableUnit || e == beComplexUnit;
}

bool NamesItselfInMessages(TUnitRule r) {
  switch (r) {
    case TUnitRule::NamedResult: case TUnitRule::Dimensionless:
    case TUnitRule::DimensionlessHyperbolic: case TUnitRule::DimensionlessAnyScale:
    case TUnitRule::DimensionlessNumber: case TUnitRule::DimensionlessBessel:
    case TUnitRule::DimensionlessArguments: case TUnitRule::AngleArgument:
    case TUnitRule::AngleResult: case TUnitRule::SameUnits: case TUnitRule::Remainder:
    case TUnitRule::Uncertainty: case TUnitRule::ConvertTemp:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Every function compiled as a call has an evaluator entry (its own or that of
// the unit that serves it) and a unit rule; the names the compiler handles
// itself have neither. The rules that put the function's name into a message
// have one to put.
TEST(BuiltinDescriptors, EveryCallHasAnEvaluatorEntryAndAUnitRule) {
  for (const TBuiltinFunction& f : BuiltinFunctions) {
    SCOPED_TRACE(f.Name);
    const bool byCompiler = f.Form == TCallForm::Elsewhere || f.Form == TCallForm::Constant;
    EXPECT_EQ(byCompiler, f.Eval == beCompiler);
    EXPECT_EQ(byCompiler, f.Units == TUnitRule::NotACall);
    if (!ServedElsewhere(f.Eval)) {
      EXPECT_TRUE(HasEvaluatorEntry(f.Eval));
    }
    if (NamesItselfInMessages(f.Units)) {
      ASSERT_NE(f.UnitsName, nullptr);
      EXPECT_STRNE(f.UnitsName, "");
    }
    // A call compiled as (Code, SubCode) leads back to a function of that
    // code and sub-code that the evaluator and the check treat alike.
    if (!byCompiler) {
      const TBuiltinFunction* back = FindBuiltinFunction(f.Code, f.SubCode);
      ASSERT_NE(back, nullptr);
      EXPECT_EQ(back->Eval, f.Eval);
      EXPECT_EQ(back->Units, f.Units);
    }
  }
  // Every entry the evaluator names is used by some function.
  std::set<int> used;
  for (const TBuiltinFunction& f : BuiltinFunctions) used.insert(f.Eval);
  for (int e = 0; e < beEntryCount; ++e) EXPECT_TRUE(used.count(e)) << "entry " << e;
}

// The sub-codes written into compiled code and stored documents, as the
// published function listing numbers them: the named enumerators keep them.
TEST(BuiltinDescriptors, SubCodesKeepTheirStoredValues) {
  struct Case {
    const char* name;
    int code;
    int32_t sub;
    int32_t stored;
  };
  const Case cases[] = {
      {"ROUND", 247, osRound, 1},          {"ARCTANH", 247, osArcTanh, 5},
      {"GAMMA_", 247, osGamma, 15},        {"SIGN", 247, osSign, 17},
      {"UNITSOF$", 247, osUnitsOf, 23},    {"CEIL", 247, osCeil, 26},
      {"NFILEROWS", 247, osNFileRows, 29}, {"MOD", 249, tsMod, 4},
      {"UNCERTAINTYOF", 249, tsUncertaintyOf, 5}, {"BESSELJ", 249, bsJ, 11},
      {"BESSELK", 249, bsK, 14},           {"COPY$", 250, hsCopy, 1},
      {"RANDOM", 250, hsRandom, 3},        {"RGB", 250, hsRgb, 4},
      {"BESSEL_I0", 200, bsI0, 1},         {"BESSEL_Y1", 200, bsY1, 8},
      {"ANGLEDEG", 202, csAngleDeg, 5},    {"CIS", 202, csCis, 8},
      {"MIN", 233, lsMin, 1},              {"Print", 233, lsPrint, 9},
      {"ERROR", 198, msError, 1},          {"WARNING", 198, msWarning, 20},
      {"Probability", 243, ssProbability, 101}, {"LOOKUPROW1", 246, lkLookupRow1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.sub, c.stored);
    const TFunctionRec* f = LookupFunction(c.name);
    ASSERT_NE(f, nullptr);
    ASSERT_NE(f->Builtin, nullptr);
    EXPECT_EQ(f->Code, c.code);
    EXPECT_EQ(f->SubCode, c.stored);
    EXPECT_EQ(FindBuiltinFunction(c.code, c.stored), f->Builtin);
  }
  // The bracket-range forms of SUM and PRODUCT are list calls 4 and 5.
  ASSERT_NE(ListMemberOf(lsSum), nullptr);
  EXPECT_STREQ(ListMemberOf(lsSum)->Name, "SUM");
  EXPECT_STREQ(ListMemberOf(lsProduct)->Name, "PRODUCT");
  EXPECT_EQ(ListMemberOf(6), nullptr);
}

// A call of a sub-coded family keeps its sub-code on the stack below the
// operands: one for the Bessel functions of order 0 and 1, the complex parts
// and the one-argument family, two and three for the other families. Every
// other code word carries no sub-code there.
TEST(BuiltinDescriptors, SubCodedFamiliesCountTheirOperands) {
  const struct {
    int code;
    int operands;
    const char* why;
  } cases[] = {
      {200, 1, "BESSEL_J0(x)"},       {202, 1, "REAL(z)"},
      {247, 1, "ROUND(x)"},           {249, 2, "MOD(a,b)"},
      {250, 3, "COPY$(s,i,n)"},       {248, 0, "UNITSYSTEM: a keyword number"},
      {233, 0, "list calls count their own"}, {232, 0, "ABS: no sub-code"},
      {241, 0, "INTERPOLATE: the table-call translator"}, {0, 0, "not a call"},
  };
  for (const auto& c : cases) EXPECT_EQ(SubCodedOperandCount(c.code), c.operands) << c.why;
}

// The functions that read tables and lookup files go to the table-call
// translator: every function of the table code words, and these few of the
// one- and two-argument families.
TEST(BuiltinDescriptors, TableFunctionsAreTranslatedAsTableCalls) {
  const std::set<std::string> familyMembers = {"NLOOKUPROWS",   "NLOOKUPCOLUMNS", "NARRAYCOLUMNS",
                                               "NARRAYROWS",    "NFILEROWS",      "INTEGRALVALUE",
                                               "LOOKUPCOLNAME$"};
  for (const TBuiltinFunction& f : BuiltinFunctions) {
    SCOPED_TRACE(f.Name);
    const bool tableWord = (f.Code >= 241 && f.Code <= 246) || f.Code == 251 || f.Code == 252;
    EXPECT_EQ(f.Form == TCallForm::TableCall, tableWord || familyMembers.count(f.Name) > 0);
  }
}

namespace {

class BuiltinUnitRules : public UnitsCheckFixture {
 protected:
  // Compiles the one equation Text (check only) with the units of its
  // variables, and checks its units: the result code (0 consistent).
  int CheckOne(const std::string& text, std::initializer_list<std::pair<const char*, const char*>> units) {
    TBatchResult r = SolveEquationsText(text + "\n", true);
    EXPECT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    MakeMainProblemCurrent();
    if (AngleUnit >= 0)
      Settings.UnitSystem.AngleUnit = AngleUnit;  // the compile set the factory system
    for (const auto& [name, u] : units) {
      const int k = FindVarIndex(name);
      EXPECT_GT(k, 0) << name;
      if (k > 0) Workspace.MainProblem->Var(k)->Units = u;
    }
    TEquationRec* e = Workspace.MainProblem->Model.EquationList;
    EXPECT_NE(e, nullptr);
    if (!e) return -1;
    kov::Run.ErrorCode = 0;
    kov::Run.ErrorText.clear();
    CheckEquationUnits(e, 0, 0, 0);
    Message = kov::Run.ErrorText;
    const int code = kov::Run.ErrorCode;
    kov::Run.ErrorCode = 0;
    return code;
  }
  std::string Message;
  int AngleUnit = -1;  // 0 degrees, 1 radians; -1 as the compile leaves it
};

}  // namespace

// Each rule against a result worked out by hand: consistent units give 0, a
// wrong argument or result a units message (100 with its text).
TEST_F(BuiltinUnitRules, RulesAgainstHandKnownResults) {
  struct Case {
    const char* equation;
    std::initializer_list<std::pair<const char*, const char*>> units;
    bool consistent;
    const char* why;
  };
  const Case cases[] = {
      {"x = sqrt(A)", {{"x", "m"}, {"A", "m^2"}}, true, "the square root of m^2 is m"},
      {"x = sqrt(A)", {{"x", "m^2"}, {"A", "m^2"}}, false, "sqrt(m^2) is not m^2"},
      {"x = exp(A)", {{"x", ""}, {"A", "m"}}, false, "EXP needs a dimensionless argument"},
      {"x = exp(A)", {{"x", ""}, {"A", ""}}, true, "EXP of a pure number"},
      {"x = round(A)", {{"x", "m"}, {"A", "m"}}, true, "ROUND keeps the units"},
      {"x = round(A)", {{"x", "s"}, {"A", "m"}}, false, "ROUND of m is not s"},
      {"x = abs(A)", {{"x", "kg"}, {"A", "kg"}}, true, "ABS keeps the units"},
      {"x = mod(A, B)", {{"x", "m"}, {"A", "m"}, {"B", "m"}}, true, "MOD in the first argument's units"},
      {"x = max(A, B)", {{"x", "m"}, {"A", "m"}, {"B", "m"}}, true, "MAX of lengths is a length"},
      {"x = max(A, B)", {{"x", "m"}, {"A", "m"}, {"B", "s"}}, false, "MAX of a length and a time"},
      {"x = erf(A)", {{"x", ""}, {"A", "m"}}, false, "ERF needs a dimensionless argument"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const int code = CheckOne(c.equation, c.units);
    if (c.consistent) EXPECT_EQ(code, 0) << Message;
    else EXPECT_NE(code, 0);
  }
}

// SIN of an angle in the unit system's angle unit is dimensionless; SIN of a
// length is refused, with the function and both units named.
TEST_F(BuiltinUnitRules, SineTakesAnAngle) {
  AngleUnit = 1;  // radians
  EXPECT_EQ(CheckOne("x = sin(t)", {{"x", ""}, {"t", "rad"}}), 0) << Message;
  EXPECT_NE(CheckOne("x = sin(t)", {{"x", "m"}, {"t", "rad"}}), 0) << "sin(rad) is no length";
  EXPECT_EQ(CheckOne("x = sin(t)", {{"x", ""}, {"t", "m"}}), 100);
  EXPECT_NE(Message.find("sin"), std::string::npos) << Message;
  EXPECT_NE(Message.find("[rad]"), std::string::npos) << Message;
  EXPECT_NE(Message.find("[m]"), std::string::npos) << Message;
}
