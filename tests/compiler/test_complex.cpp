// Complex-number mode: the text rewrites (polar form, explicit parts), the
// translation of complex variables and of the imaginary unit, the $COMPLEX and
// $REAL directives, and the evaluation of complex code (operators, functions,
// refusals). Expected values are worked out by hand.
#include <gtest/gtest.h>

#include "compiler/TranslatorFixture.h"

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/CompileState.h"
#include "core/CodeWords.h"
#include "compiler/Compile.h"
#include "compiler/ComplexForms.h"
#include "compiler/EquationRecords.h"
#include "compiler/Statements.h"
#include "compiler/Translate.h"
#include "compiler/VarTable.h"
#include "core/FunctionTable.h"
#include "core/Globals.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "app/Workspace.h"
#include "core/Records.h"
#include "core/WorkspaceState.h"
#include "solver/ComplexEval.h"
#include "solver/Evaluate.h"

using namespace kov;

namespace {

// Each text handed straight to RewriteComplexForms ends with this byte, and so does each expected
// text. A rewrite that dropped the terminator, or put something behind it, would therefore fail
// the comparison.
const std::string End = "\xC1";

// Fixture that starts in complex mode with i as the unit, < as the polar separator and angles in
// degrees. These settings are global state shared with the compiler and the evaluator, so a test
// that needs real mode, unit j or radians changes them after SetUp.
class ComplexTest : public kovtest::TranslatorTest {
 protected:
  // Besides the call by the test framework, several tests call this again for each row of their
  // table, or before a new part, so that the mode, the unit and the angle setting start from the
  // same values.
  void SetUp() override {
    TranslatorTest::SetUp();
    // The expected texts write function arguments with a comma, as in PolarToRect(3,45), so the
    // separator is fixed here instead of being left to whatever the settings hold.
    Settings.ListSeparator = ',';
    BuildFunctionTable();
    InstallComplexEvaluation();
    savedUnits = Settings.UnitSystem;
    // 0 stands for degrees here: the polar and trigonometric rows rely on it, for example 3<45
    // giving 3 cos 45 deg. Each change of AngleUnit in these tests is followed by
    // SetRadiansPerAngleUnit.
    Settings.UnitSystem.AngleUnit = 0;
    SetRadiansPerAngleUnit(Settings.UnitSystem);
    Workspace.MainProblem->Model.ComplexMode = 1;
    Settings.ImaginaryUnit = "i";
    Settings.PolarSeparator = "<";
  }
  // The base class cleans up first, then the global settings changed here go back: real mode, unit
  // j and the saved unit system. Without this, the complex settings would still be in force for
  // tests that run later in the same process.
  void TearDown() override {
    TranslatorTest::TearDown();
    Workspace.MainProblem->Model.ComplexMode = 0;
    Settings.ImaginaryUnit = "j";
    Settings.UnitSystem = savedUnits;
    Settings.Preferences.ComplexDefault = 0;
    Compilation.ComplexVarNames.clear();
  }
  TUnitSystem savedUnits;

  // The value of a complex expression: "expr = 0" evaluated as the real and
  // as the imaginary half of the equation.
  void Value(const std::string& expr, long double& re, long double& im) {
    // With 0 on the right side, the residual (left minus right) is the value of the expression
    // itself. One compiled record serves both halves: ImaginaryResult selects which half
    // EvaluateEquation returns. A failing ASSERT leaves only this helper, not the calling test, so
    // the caller goes on with whatever re and im held before.
    TEquationRec* e = Compile(expr + " = 0");
    ASSERT_EQ(kov::Run.ErrorCode, 0) << expr << " " << kov::Run.ErrorText;
    ASSERT_NE(e, nullptr);
    e->ImaginaryResult = 0;
    re = EvaluateEquation(e, 0);
    // Only a positive code counts as a failure here; a negative one passes.
    ASSERT_LE(kov::Run.ErrorCode, 0) << expr;
    e->ImaginaryResult = 1;
    im = EvaluateEquation(e, 0);
    ASSERT_LE(kov::Run.ErrorCode, 0) << expr;
  }

  // Stores one real number under the exact name given. A complex variable therefore needs two
  // calls, one for the _r name and one for the _i name. An index of 0 means that no variable was
  // found or added.
  void SetVar(const std::string& name, long double v) {
    const int n = FindOrAddVariable(name, 0, 0);
    ASSERT_GT(n, 0);
    Workspace.MainProblem->Var(n)->Value = v;
  }
};

// ---- Text rewriting ----------------------------------------------------------------

TEST_F(ComplexTest, PolarAndPartRewrites) {
  const std::string m = "\xC0";  // unary minus of the prepared text
  struct Case {
    std::string in, out, why;
  } cases[] = {
      {"(z)=(3<45)", "(z)=(PolarToRect(3,45))", "magnitude and angle become arguments"},
      {"(z)=(2*3<45)", "(z)=(2*PolarToRect(3,45))", "the magnitude starts after the operator"},
      {"(z)=(3<(45+a))", "(z)=(PolarToRect(3,(45+a)))", "a group after the separator is the angle"},
      {"(z)=((3<45)*(a+b))", "(z)=((PolarToRect(3,45))*(a+b))", "the closing parenthesis ends the angle"},
      {"(z)=(3<45^2)", "(z)=(PolarToRect(3,45)^2)", "the angle ends at ^: the polar number is squared"},
      {"(z)=(3<45deg)", "(z)=(PolarToRect(3,45deg))", "the degree suffix stays with the angle"},
      {"(z)=(3<-45)", "(z)=(PolarToRect(3," + m + "45))", "a negative angle keeps its sign"},
      {"(z)=(1E-3<1E-2)", "(z)=(PolarToRect(1E-3,1E-2))", "exponent signs are not operators"},
      {"(z)=(1<2+3<4)", "(z)=(PolarToRect(1,2)+PolarToRect(3,4))", "every separator is rewritten"},
      {"(y)=(x_r)", "(y)=(Real(x))", "an explicit real part"},
      {"(y)=(x_i+1)", "(y)=(Imag(x)+1)", "an explicit imaginary part"},
      {"(y)=(2*x_R)", "(y)=(2*Real(x))", "either letter case"},
      {"(y)=(z_r[2])", "(y)=(Real(z[2]))", "the subscript belongs to the name"},
      {"(x_r)=(y)", "(x_r)=(y)", "the first operand of the left side stays an explicit part"},
      {"(" + m + "x_i)=(y)", "(" + m + "x_i)=(y)", "also behind a sign"},
      {"(y)=(t_rx)", "(y)=(t_rx)", "the suffix must end the name"},
      {"(y)=(a_r2)", "(y)=(a_r2)", "digits after the suffix: no suffix"},
  };
  // RewriteComplexForms changes the text in place and reports through the global ErrorCode, so the
  // code is cleared before each row; otherwise an error in one row would show up again in the
  // next.
  for (const Case& c : cases) {
    kov::Run.ErrorCode = 0;
    std::string t = c.in + End;
    RewriteComplexForms(t);
    EXPECT_EQ(kov::Run.ErrorCode, 0) << c.in;
    EXPECT_EQ(t, c.out + End) << c.why;
  }
  std::string bad = "(z)=(<45)" + End;
  RewriteComplexForms(bad);
  EXPECT_EQ(kov::Run.ErrorCode, 3) << "a separator without a magnitude is a syntax error";
}

// ---- Translation -------------------------------------------------------------------

TEST_F(ComplexTest, ComplexVariablesPushBothParts) {
  TEquationRec* e = Compile("z = 2 + 3*i");
  ASSERT_EQ(kov::Run.ErrorCode, 0) << kov::Run.ErrorText;
  // The code is postfix. -2 and -12 push the real and the imaginary part of z, the two -1 entries
  // push the constants 2 and 3, and -10 pushes the unit. Then 8 multiplies 3 by i, 5 adds the 2,
  // and 7 is the equal sign that closes the equation.
  EXPECT_EQ(e->Code, Expect("-2 z_r -12 z_i -1 -1 -10 8 5 7"));
  EXPECT_EQ(e->RealPartFirst, 0);
  EXPECT_EQ(e->ImaginaryPartFirst, 0);
  const int r = FindVarIndex("z_r"), im = FindVarIndex("z_i");
  ASSERT_GT(r, 0);
  ASSERT_GT(im, 0);
  // The two halves point at each other by variable index, and ImaginaryPart tells which half a
  // record is. Code that adds or moves one half has to keep both links in step.
  EXPECT_EQ(Workspace.MainProblem->Var(r)->Partner, im);
  EXPECT_EQ(Workspace.MainProblem->Var(im)->Partner, r);
  EXPECT_EQ(Workspace.MainProblem->Var(im)->ImaginaryPart, 1);
  EXPECT_EQ(Workspace.MainProblem->Var(r)->ImaginaryPart, 0);
  EXPECT_EQ(FindVarIndex("z"), 0) << "no variable of the bare name";
  EXPECT_EQ(FindVarIndex("i"), 0) << "i is the imaginary unit";
}

// The position of an explicit part decides its code. As first operand on the left, x_r or x_i
// pushes just that half and sets the matching flag. On the right, x_r becomes Real(x), which
// pushes both halves of x and then calls the function with 4 202.
TEST_F(ComplexTest, ExplicitPartsAndFlags) {
  struct Case {
    const char* text;
    const char* code;
    int realFirst, imagFirst;
    const char* why;
  } cases[] = {
      {"x_r = y", "-2 x_r -2 y_r -12 y_i 7", 1, 0, "an equation for the real part"},
      {"x_i = 3", "-12 x_i -1 7", 0, 1, "an equation for the imaginary part"},
      {"-x_i = 3", "-12 x_i 10 -1 7", 0, 1, "the sign does not hide the first operand"},
      {"y = x_r", "-2 y_r -12 y_i -1 -2 x_r -12 x_i 4 202 7", 0, 0, "Real(x): sub-code, argument"},
      {"s$ = 'abc'", "-2 s$ -5 7", 0, 0, "a string stays one variable"},
      {"z = 45deg", "-2 z_r -12 z_i -1 -13 7", 0, 0, "the degree mark follows its constant"},
      {"z = 2*j", "-2 z_r -12 z_i -1 -2 j_r -12 j_i 8 7", 0, 0, "j is a variable while i is the unit"},
  };
  for (const Case& c : cases) {
    SetUp();
    TEquationRec* e = Compile(c.text);
    ASSERT_EQ(kov::Run.ErrorCode, 0) << c.text << " " << kov::Run.ErrorText;
    EXPECT_EQ(e->Code, Expect(c.code)) << c.text << ": " << c.why;
    EXPECT_EQ(e->RealPartFirst, c.realFirst) << c.text;
    EXPECT_EQ(e->ImaginaryPartFirst, c.imagFirst) << c.text;
  }
}

TEST_F(ComplexTest, ImaginaryUnitJAndRealMode) {
  Settings.ImaginaryUnit = "j";
  TEquationRec* e = Compile("z = 2*j");
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(e->Code, Expect("-2 z_r -12 z_i -1 -10 8 7"));
  // SetUp switches complex mode on again and selects i, so real mode has to be set after this
  // call, not before it.
  SetUp();
  Workspace.MainProblem->Model.ComplexMode = 0;
  e = Compile("y = x_r");
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(e->Code, Expect("-2 y -2 x_r 7")) << "no rewriting outside complex mode";
  SetUp();
  Workspace.MainProblem->Model.ComplexMode = 0;
  e = Compile("x = 2rad");
  EXPECT_EQ(e->Code, Expect("-2 x -1 -14 7")) << "the radians mark in any mode";
}

TEST_F(ComplexTest, LongPartNameIsRefused) {
  Compile("abcdefghijklmnopqrstuvwxyz1234 = 1");
  EXPECT_EQ(kov::Run.ErrorCode, 18) << "30 characters plus _r is too long";
}

// ---- Directives ---------------------------------------------------------------------

TEST_F(ComplexTest, ComplexDirective) {
  Workspace.MainProblem->Model.ComplexMode = 0;
  Settings.ImaginaryUnit = "j";
  struct Case {
    const char* text;
    int mode;
    const char* unit;
    bool recompile;
    const char* why;
  } cases[] = {
      {"$COMPLEX ON", 1, "j", true, "on keeps the unit"},
      {"$Complex On", 1, "j", false, "no change, no second pass"},
      {"$COMPLEX ON i", 1, "i", false, "the blanks go: ONI selects i"},
      {"$complex onj", 1, "j", false, "J selects j"},
      {"$COMPLEX OFF", 0, "j", true, "off"},
      {"$COMPLEX maybe", 0, "j", false, "another argument changes nothing"},
  };
  // The rows build on each other, with no SetUp between them: each starts with the mode and unit
  // the row before left behind. The second row expects no recompile because the first already
  // switched the mode on, and OFF reports j because the row before it selected j.
  for (const Case& c : cases) {
    // Cleared for each row, so that a true value afterwards comes from this directive alone. The
    // rows show that a change of mode asks for a second pass, while a change of the unit alone
    // does not.
    Compilation.RecompileNeeded = false;
    bool handled = false;
    ProcessComplexDirective(c.text, handled);
    EXPECT_TRUE(handled) << c.text;
    EXPECT_EQ(kov::Run.ErrorCode, 0) << c.text;
    EXPECT_EQ(Workspace.MainProblem->Model.ComplexMode, c.mode) << c.why;
    EXPECT_EQ(Settings.ImaginaryUnit, c.unit) << c.why;
    EXPECT_EQ(Compilation.RecompileNeeded, c.recompile) << c.why;
  }
  bool handled = false;
  ProcessComplexDirective("$COMPLEXITY ON", handled);
  EXPECT_TRUE(handled) << "any word that begins with COMPLEX";
  handled = false;
  // $CONSTANT shares its first letters with $COMPLEX but must be left unhandled, so that it stays
  // available to other directive code.
  ProcessComplexDirective("$CONSTANT g#=9.81", handled);
  EXPECT_FALSE(handled);
}

TEST_F(ComplexTest, ComplexDirectiveInsideModuleIsRefused) {
  auto owner = std::make_unique<TProblemRec>();
  TProblemRec* module = owner.get();
  module->Model.Name = "M";
  module->Model.IsSubprogram = 0;
  // While this object lives, the module is the current problem, and the directive acts on the
  // module's Model instead of the main problem's. It is declared after owner and so destroyed
  // before it, which means the scope ends while the module still exists.
  const TCurrentProblemScope inModule(module);
  bool handled = false;
  ProcessComplexDirective("$COMPLEX ON", handled);
  // The refusal leaves the mode as it was: the error is set and ComplexMode stays 0.
  EXPECT_EQ(kov::Run.ErrorCode, 313);
  EXPECT_EQ(module->Model.ComplexMode, 0);
  kov::Run.ErrorCode = 0;
  module->Model.IsSubprogram = 1;
  ProcessComplexDirective("$COMPLEX ON", handled);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(module->Model.ComplexMode, 1) << "a Subprogram may use complex numbers";
}

TEST_F(ComplexTest, RealDirective) {
  bool handled = false;
  // Names may be parted by a comma, by blanks or by both, and a subscript stays with its name, so
  // this text yields three names.
  ProcessComplexDirective("$REAL x, y  w[2]", handled);
  ASSERT_TRUE(handled);
  EXPECT_TRUE(Compilation.RecompileNeeded);
  ASSERT_EQ(Compilation.ComplexVarNames.size(), 3u);
  EXPECT_EQ(Compilation.ComplexVarNames[0], "x");
  EXPECT_EQ(Compilation.ComplexVarNames[2], "w[2]");
  // The directive creates the imaginary halves and holds them at zero. For an array element the
  // suffix goes before the subscript: w[2] becomes w_i[2], not w[2]_i.
  for (const char* name : {"x_i", "y_i", "w_i[2]"}) {
    const int v = FindVarIndex(name);
    ASSERT_GT(v, 0) << name;
    EXPECT_EQ(Workspace.MainProblem->Var(v)->Value, 0) << name;
    EXPECT_EQ(Workspace.MainProblem->Var(v)->SavedValue, 0) << name;
  }
  ProcessComplexDirective("$REAL x x", handled);
  EXPECT_EQ(Compilation.ComplexVarNames.size(), 1u) << "the list is emptied and a name taken once";
  // Outside complex mode the directive changes nothing.
  Workspace.MainProblem->Model.ComplexMode = 0;
  // Emptied by hand because the directive is expected to do nothing in real mode, not even empty
  // the list. The name x left by the previous call would otherwise make the check below fail.
  Compilation.ComplexVarNames.clear();
  ProcessComplexDirective("$REAL q", handled);
  EXPECT_TRUE(Compilation.ComplexVarNames.empty());
  EXPECT_EQ(FindVarIndex("q_i"), 0);
}

// ---- Evaluation ---------------------------------------------------------------------

TEST_F(ComplexTest, ArithmeticByHand) {
  struct Case {
    const char* expr;
    long double re, im;
    const char* why;
  } cases[] = {
      {"(3+4*i)*(1-2*i)", 11, -2, "3 - 6i + 4i - 8i^2"},
      {"(11-2*i)/(1-2*i)", 3, 4, "(11-2i)(1+2i)/5 = (15+20i)/5"},
      {"i^2", -1, 0, "the unit squared"},
      {"(1+2*i)^2", -3, 4, "1 + 4i + 4i^2"},
      {"(1+i)^(-1)", 0.5L, -0.5L, "(1-i)/2"},
      {"i^0.5", 0.70710678118654752440L, 0.70710678118654752440L, "e^(i pi/4)"},
      {"-(2-3*i)", -2, 3, "negation of both parts"},
      {"2*i - (1 + i)", -1, 1, "subtraction"},
      {"0^(2+i)", 0, 0, "zero to a power with a positive real part"},
      {"0^0", 0, 0, "a zero base gives 0, also to the power 0"},
      {"3<45", 2.1213203435596424L, 2.1213203435596424L, "polar: 3 cos 45 deg, 3 sin 45 deg"},
      {"2<90", 0, 2, "polar on the imaginary axis"},
      {"2*3<45", 4.2426406871192848L, 4.2426406871192848L, "polar times a number"},
      {"3<45^2", 0, 9, "the square of the polar number: 9 at 90 deg"},
  };
  for (const Case& c : cases) {
    SetUp();
    long double re = 0, im = 0;
    Value(c.expr, re, im);
    // EXPECT_NEAR compares doubles, so the long double results are narrowed explicitly. The
    // tolerance is absolute, which also works for the rows whose expected part is 0.
    EXPECT_NEAR(static_cast<double>(re), static_cast<double>(c.re), 1E-12) << c.expr << ": " << c.why;
    EXPECT_NEAR(static_cast<double>(im), static_cast<double>(c.im), 1E-12) << c.expr << ": " << c.why;
  }
}

// The angle unit is degrees here, yet it does not reach every argument. sin(90) is 1, so a real
// argument counts as degrees, but cos(0+i) is cosh 1 = 1.543, so the imaginary part is taken
// unscaled. sinh(i) gives i times the sine of 1 radian, 0.841.
TEST_F(ComplexTest, FunctionsByHand) {
  const long double pi = 3.14159265358979323846L;
  // The values follow from the polar form. For log10(100*i), ln(100i) = ln 100 + i pi/2; divided
  // by ln 10 = 2.3026 this gives 2 for the real part and 1.5708/2.3026 = 0.6822 for the imaginary
  // part.
  struct Case {
    const char* expr;
    long double re, im;
    // The tolerance differs from row to row. 0 asks for an exact match and is used where a part is
    // merely picked out or its sign changed; the loosest, 1E-9, is used for angles returned in
    // degrees.
    double tol;
    const char* why;
  } cases[] = {
      {"abs(3+4*i)", 5, 0, 1E-15, "magnitude, imaginary part 0"},
      {"magnitude(3-4*i)", 5, 0, 1E-15, "sqrt(9+16)"},
      {"angle(3+4*i)", 53.130102354155978703L, 0, 1E-9, "atan2(4,3) in degrees"},
      {"anglerad(3+4*i)", 0.92729521800161223243L, 0, 1E-15, "atan2(4,3)"},
      {"angledeg(-1)", 180, 0, 1E-9, "-1 lies at +180 deg"},
      {"real(3+4*i)", 3, 0, 0, "the real part"},
      {"imag(3+4*i)", 4, 0, 0, "the imaginary part as a real number"},
      {"conj(3+4*i)", 3, -4, 0, "the conjugate"},
      {"cis(90)", 0, 1, 1E-11, "cos 90 deg + i sin 90 deg"},
      {"sqrt(-4)", 0, 2, 1E-15, "principal root"},
      {"sqrt(3+4*i)", 2, 1, 1E-15, "(2+i)^2 = 3+4i"},
      {"exp(i*pi/2)", 0, 1, 1E-11, "e^(i pi/2)"},
      {"ln(-1)", 0, pi, 1E-15, "ln 1 + i pi"},
      {"log10(100*i)", 2, 0.68218817692092067374L, 1E-15, "ln(100i)/ln 10"},
      {"sin(90)", 1, 0, 1E-12, "degrees"},
      {"cos(0+i)", 1.5430806348152437785L, 0, 1E-15, "cos(i) = cosh 1"},
      {"sinh(i*1)", 0, 0.84147098480789650665L, 1E-15, "sinh(i) = i sin 1"},
      {"cosh(1+0*i)", 1.5430806348152437785L, 0, 1E-15, "cosh 1"},
      {"tanh(i)", 0, 1.5574077246549022305L, 1E-15, "tanh(i) = i tan 1"},
      {"arcsin(0.5)", 0.52359877559829887308L, 0, 1E-15, "pi/6: radians, whatever the angle unit"},
      {"polartorect(2, 90)", 0, 2, 1E-11, "the function form of 2<90"},
  };
  for (const Case& c : cases) {
    SetUp();
    long double re = 0, im = 0;
    Value(c.expr, re, im);
    EXPECT_NEAR(static_cast<double>(re), static_cast<double>(c.re), c.tol) << c.expr << ": " << c.why;
    EXPECT_NEAR(static_cast<double>(im), static_cast<double>(c.im), c.tol) << c.expr << ": " << c.why;
  }
}

TEST_F(ComplexTest, VariablesAndRadians) {
  SetVar("z_r", 1);
  SetVar("z_i", 2);
  long double re = 0, im = 0;
  // With z = 1 + 2i the square is 1 - 4 + 4i, that is -3 + 4i. The values come from the two
  // variable records set above.
  Value("z*z", re, im);
  EXPECT_NEAR(static_cast<double>(re), -3, 1E-15);
  EXPECT_NEAR(static_cast<double>(im), 4, 1E-15);
  SetVar("a_r", 2);  // a real-only variable between two complex ones
  // a_r is the first operand of the left side, so it remains an explicit part and pushes one
  // value, while z pushes two. The evaluator has to keep the operands apart although they differ
  // in size on the stack.
  Value("a_r*z", re, im);
  EXPECT_NEAR(static_cast<double>(re), 2, 1E-15) << "2(1+2i): the part stays with its value";
  EXPECT_NEAR(static_cast<double>(im), 4, 1E-15);
  // 1 selects radians. The angle 1.5707963267948966 is pi/2, so the polar number 2<pi/2 lies on
  // the imaginary axis as 2i.
  Settings.UnitSystem.AngleUnit = 1;
  SetRadiansPerAngleUnit(Settings.UnitSystem);
  Value("2<1.5707963267948966", re, im);
  EXPECT_NEAR(static_cast<double>(re), 0, 1E-15) << "radians";
  EXPECT_NEAR(static_cast<double>(im), 2, 1E-15);
  // The suffix outranks the angle setting: 90deg is converted to pi/2 even though plain numbers
  // are now radians.
  Value("2<90deg", re, im);
  EXPECT_NEAR(static_cast<double>(im), 2, 1E-11) << "a degree mark in radian mode";
}

TEST_F(ComplexTest, EqualSignScaleAndRelativeResidual) {
  SetVar("z_r", 3);
  SetVar("z_i", 5);
  TEquationRec* e = Compile("z = 2 + 4*i");
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  // ImaginaryResult is not set before this call: a freshly compiled record is expected to deliver
  // the real half first.
  const long double r = EvaluateEquation(e, 0);
  EXPECT_EQ(r, 1) << "real part: 3 - 2";
  // The scale is the size of the right side in the half being evaluated, and the relative residual
  // is the difference divided by it. The real half gives (3 - 2)/2 = 0.5, the imaginary half (5 -
  // 4)/4 = 0.25, so both fields change with each evaluation.
  EXPECT_EQ(e->Scale, 2);
  EXPECT_NEAR(static_cast<double>(e->RelativeResidual), 0.5, 1E-18);
  e->ImaginaryResult = 1;
  const long double q = EvaluateEquation(e, 0);
  EXPECT_EQ(q, 1) << "imaginary part: 5 - 4";
  EXPECT_EQ(e->Scale, 4);
  EXPECT_NEAR(static_cast<double>(e->RelativeResidual), 0.25, 1E-18);
}

TEST_F(ComplexTest, Failures) {
  TEquationRec* e = Compile("(1+i)/(0*i) = 0");
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  // The returned number is ignored: the failure is reported through ErrorCode. Compiling the same
  // text succeeds, so the division by zero is found only when the equation is evaluated.
  EvaluateEquation(e, 0);
  EXPECT_EQ(kov::Run.ErrorCode, 4) << "complex division by zero";
  // The next case expects the same code 4. Without the reset, a code left over from this case
  // could make that check pass by itself.
  kov::Run.ErrorCode = 0;
  e = Compile("0^(-1+i) = 0");
  EvaluateEquation(e, 0);
  EXPECT_EQ(kov::Run.ErrorCode, 4) << "zero to a power with a negative real part";
  kov::Run.ErrorCode = 0;
  e = Compile("ln(0*i) = 0");
  EvaluateEquation(e, 0);
  EXPECT_EQ(kov::Run.ErrorCode, 6) << "logarithm of zero";
}

// Each function is refused in two places: by the compiler when the equation is read in complex
// mode, and by the evaluator when a record compiled in real mode is run in complex mode. Both must
// give error 261 with the same words, so a change to one text has to be made in the other too.
TEST_F(ComplexTest, RefusedFunctionsGiveMessage261) {
  struct Case {
    const char* expr;
    // Compared exactly with the second message parameter. The verb belongs to some of the texts,
    // and the Bessel text also ends with a blank.
    const char* what;
    bool returnsAtOnce;
  } cases[] = {
      {"round(2.5)", "ROUND", true},
      {"trunc(2.5)", "TRUNC", true},
      {"arccos(1)", "ARCCOS is", false},
      {"arctan(1)", "ARCTAN is", false},
      {"max(1, 2)", "PRINT, MIN and MAX are", false},
      {"bessel_j0(1)", "Bessel functions are ", true},
      {"mod(5, 3)", "MOD", true},
  };
  for (const Case& c : cases) {
    // Read in complex mode, the equation is refused with the evaluator's words.
    SetUp();
    Compilation.StatementComplexMode = 1;
    Compile(std::string(c.expr) + " = 0");
    EXPECT_EQ(kov::Run.ErrorCode, 261) << c.expr << " when read";
    EXPECT_EQ(kov::Run.MessageParams[1], c.what) << c.expr << " when read";
    // The evaluator's own refusal, for a record read in real numbers.
    SetUp();
    // Both mode flags are off while the text is compiled, so the reader accepts the function.
    // ComplexMode goes on only afterwards, which leaves the refusal to the evaluator.
    Workspace.MainProblem->Model.ComplexMode = 0;
    Compilation.StatementComplexMode = 0;
    TEquationRec* e = Compile(std::string(c.expr) + " = 0");
    ASSERT_EQ(kov::Run.ErrorCode, 0) << c.expr << " " << kov::Run.ErrorText;
    Workspace.MainProblem->Model.ComplexMode = 1;
    const long double r = EvaluateEquation(e, 0);
    EXPECT_EQ(kov::Run.ErrorCode, 261) << c.expr;
    EXPECT_EQ(kov::Run.MessageParams[1], c.what) << c.expr;
    // -999 marks an evaluation that stops at the refused function. In the other rows the call
    // returns 1, which is not the function's value either: arccos(1) is 0 and max(1, 2) is 2.
    // Callers have to look at ErrorCode, not at the number.
    EXPECT_EQ(r, c.returnsAtOnce ? -999 : 1) << c.expr;
  }
  // The TearDown of this fixture does not touch this flag, so the test clears it itself.
  Compilation.StatementComplexMode = 0;
}

// The counterpart of the test before: functions that exist only for complex numbers give error 262
// in real mode, again once from the reader and once from the evaluator. For real(3) the help
// context 207 is checked on both paths.
TEST_F(ComplexTest, ComplexOnlyFunctionsOutsideComplexMode) {
  // Read in real numbers, the equation is refused with the evaluator's words.
  Workspace.MainProblem->Model.ComplexMode = 0;
  Compilation.StatementComplexMode = 0;
  Compile("real(3) = 0");
  EXPECT_EQ(kov::Run.ErrorCode, 262) << "when read";
  EXPECT_EQ(kov::Run.PendingHelpContext, 207) << "when read";
  kov::Run.ErrorCode = 0;
  Compile("polartorect(1, 2) = 0");
  EXPECT_EQ(kov::Run.ErrorCode, 262) << "when read";
  kov::Run.ErrorCode = 0;
  // The evaluator's own refusal, for records read in complex mode.
  Workspace.MainProblem->Model.ComplexMode = 1;
  TEquationRec* e = Compile("real(3) = 0");
  ASSERT_EQ(kov::Run.ErrorCode, 0) << kov::Run.ErrorText;
  // The mode changes between compiling and evaluating, so the record already holds the complex
  // function when the evaluator meets it in real mode and gives up with -999.
  Workspace.MainProblem->Model.ComplexMode = 0;
  EXPECT_EQ(EvaluateEquation(e, 0), -999);
  EXPECT_EQ(kov::Run.ErrorCode, 262);
  EXPECT_EQ(kov::Run.PendingHelpContext, 207);
  kov::Run.ErrorCode = 0;
  Workspace.MainProblem->Model.ComplexMode = 1;
  e = Compile("polartorect(1, 2) = 0");
  ASSERT_EQ(kov::Run.ErrorCode, 0) << kov::Run.ErrorText;
  Workspace.MainProblem->Model.ComplexMode = 0;
  EvaluateEquation(e, 0);
  EXPECT_EQ(kov::Run.ErrorCode, 262);
}

}  // namespace
