// Derivatives from one sweep over an equation's code, checked against central
// difference quotients of the evaluator and against closed forms; whole
// powers by multiplication.
#include <cfenv>
#include <cmath>
#include <string>
#include <vector>

#include "core/CodeWords.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "solver/Derivatives.h"
#include "solver/SolveState.h"
#include "test_solver_fixture.h"

namespace kovtest {
namespace {

class DerivativesTest : public SolverFixture {
 protected:
  void SetUp() override {
    SolverFixture::SetUp();
    kov::Settings.UnitSystem.AngleUnit = 1;  // radians
  }
  // The partial of the sweep for variable Name (0 when the sweep did not name it).
  static Extended PartialOf(const kov::TDerivativeRow& row, int v) {
    for (size_t i = 0; i < row.Variables.size(); ++i)
      if (row.Variables[i] == v) return row.Partials[i];
    return 0;
  }
  // A central difference quotient of the evaluator's residual: its error is
  // of the order of h^2 times the third derivative, about 1E-12 here.
  Extended CentralQuotient(kov::TEquationRec* e, int v) {
    kov::TVariableRec* var = P->Model.Variables[v].get();
    const Extended x0 = var->Value;
    const Extended h = 1E-6L * std::max<Extended>(1, std::fabs(x0));
    var->Value = x0 + h;
    const Extended fp = kov::EvaluateEquation(e);
    var->Value = x0 - h;
    const Extended fm = kov::EvaluateEquation(e);
    var->Value = x0;
    EXPECT_EQ(kov::Run.ErrorCode, 0);
    return (fp - fm) / (2 * h);
  }
};

TEST_F(DerivativesTest, SweepAgreesWithDifferenceQuotientsOnATableOfEquations) {
  Var("x", 0.7L);
  Var("y", 1.9L);
  Var("z", -1.3L);
  // #225 exp, #226 log10, #227 ln, #228 sin, #229 cos, #230 tan, #231 sqrt,
  // #237 arctan, #238 sinh, #239 cosh, #240 tanh.
  const std::vector<std::string> programs = {
      "x 3 ^ 2 x * + 0.5 y * - 0.5 z * - 1 =",
      "x y * z * x y / + 4 =",
      "x y ^ z 2 ^ + 3 =",                 // a power of two variables
      "z 3 ^ z 2 neg ^ + x 1 neg ^ + 5 =",    // whole powers of a negative base
      "x y 0.5 ^ * z neg / 2 =",
      "x #225 y #227 + z #228 * 1 =",
      "x #229 y #230 + x #231 / 2 =",
      "y #226 x #237 * z #238 + x #239 y #240 * - 0 =",
      "0.25 1 x y + z 2 ^ * / =",          // a final division: the residual is multiplied by it
      "x y z + * x y * z * - x 2.5 ^ =",
  };
  for (const std::string& program : programs) {
    SCOPED_TRACE(program);
    kov::TEquationRec* e = Detached(program);
    const Extended r = kov::EvaluateEquation(e);
    ASSERT_EQ(kov::Run.ErrorCode, 0);
    kov::TDerivativeRow row;
    ASSERT_TRUE(kov::SweepDerivatives(P, e, row));
    EXPECT_NEAR(static_cast<double>(row.Residual), static_cast<double>(r),
                1e-15 * std::max<double>(1, std::fabs(static_cast<double>(r))));
    for (const char* name : {"x", "y", "z"}) {
      const int v = Index(name);
      const Extended q = CentralQuotient(e, v);
      EXPECT_NEAR(static_cast<double>(PartialOf(row, v)), static_cast<double>(q),
                  1e-8 * std::max<double>(1, std::fabs(static_cast<double>(q))))
          << name;
    }
  }
}

TEST_F(DerivativesTest, ClosedForms) {
  Var("x", 2);
  Var("y", 3);
  Var("z", 4);
  kov::TDerivativeRow row;
  // d(x^3)/dx = 3x^2 = 12 at x = 2.
  ASSERT_TRUE(kov::SweepDerivatives(P, Detached("x 3 ^ 1 ="), row));
  EXPECT_EQ(PartialOf(row, Index("x")), 12);
  EXPECT_EQ(row.Residual, 7);  // 8 - 1
  // y = x/z ends with a division: the residual is (y - x/z)*z = y*z - x, so
  // the partials are z = 4 (y), -1 (x) and y = 3 (z).
  ASSERT_TRUE(kov::SweepDerivatives(P, Detached("y x z / ="), row));
  EXPECT_EQ(PartialOf(row, Index("y")), 4);
  EXPECT_EQ(PartialOf(row, Index("x")), -1);
  EXPECT_EQ(PartialOf(row, Index("z")), 3);
  // d(x^y)/dy = x^y ln x = 8 ln 2; d(x^y)/dx = y x^(y-1) = 12.
  ASSERT_TRUE(kov::SweepDerivatives(P, Detached("x y ^ 0 ="), row));
  EXPECT_NEAR(static_cast<double>(PartialOf(row, Index("y"))), 8 * std::log(2.0), 1e-15);
  EXPECT_EQ(PartialOf(row, Index("x")), 12);
  // x appears twice: d(x*x + x)/dx = 2x + 1 = 5, each variable named once.
  ASSERT_TRUE(kov::SweepDerivatives(P, Detached("x x * x + 0 ="), row));
  EXPECT_EQ(row.Variables.size(), 1u);
  EXPECT_EQ(PartialOf(row, Index("x")), 5);
  // sin of an angle in degrees: d sin(z deg)/dz = cos(4 deg) * pi/180.
  kov::Settings.UnitSystem.AngleUnit = 2;
  ASSERT_TRUE(kov::SweepDerivatives(P, Detached("z #228 0 ="), row));
  const long double k = 3.14159265358979323846L / 180;
  EXPECT_NEAR(static_cast<double>(PartialOf(row, Index("z"))), static_cast<double>(std::cos(4 * k) * k),
              1e-17);
}

TEST_F(DerivativesTest, CodeTheSweepCannotServeIsLeftToDifferenceQuotients) {
  Var("x", 0);
  Var("y", -2);
  kov::TDerivativeRow row;
  std::feclearexcept(FE_ALL_EXCEPT);
  for (const std::string& program : {
           std::string("x #232 1 ="),   // ABS: not smooth
           std::string("x y ^ 1 ="),    // 0^y
           std::string("y 0.5 ^ 1 ="),  // a negative base to a fraction
           std::string("y x ^ 1 ="),    // a negative base to a variable power
           std::string("y #227 1 ="),   // ln of a negative number
           std::string("x #231 1 ="),   // sqrt at 0: the slope is infinite
           std::string("1 x / 1 ="),    // division by zero
           std::string("x 1 = 2 ="),    // a second equal sign
           std::string("x y"),          // two values left
       }) {
    SCOPED_TRACE(program);
    EXPECT_FALSE(kov::SweepDerivatives(P, Detached(program), row));
    EXPECT_EQ(kov::Run.ErrorCode, 0);  // no error is set by a sweep
    EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), 0);
  }
  EXPECT_EQ(V("x")->Value, 0);
  EXPECT_EQ(V("y")->Value, -2);
}

// A Jacobian row's partials are summed into one array by variable, which the
// caller keeps at 0 between rows: what a row leaves must be exactly what its
// list of touched variables names, and a sweep that fails leaves nothing.
TEST_F(DerivativesTest, PartialsSummedIntoTheRowArrayLeaveNothingBehind) {
  Var("x", 2);
  Var("y", 1E2000L);  // y^3 overflows the extended range
  const int x = Index("x"), y = Index("y");
  struct {
    const char* program;
    bool swept;
    Extended dx;  // by hand
    const char* why;
  } cases[] = {
      {"x x - x + 0 =", true, 1, "the sum for x goes +1, 0, then 1 again"},
      {"x x * 3 x * - 0 =", true, 1, "2x - 3 = 1 at x = 2"},
      {"x 2 * y 3 ^ + 0 =", false, 0, "an overflow after x's partial was summed"},
  };
  std::vector<Extended> partial(static_cast<size_t>(P->Model.VariableCount) + 1, 0);
  std::vector<int32_t> touched;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    touched.clear();
    EXPECT_EQ(kov::SweepDerivativesInto(P, Detached(c.program), partial.data(), touched), c.swept);
    EXPECT_EQ(partial[x], c.dx);
    EXPECT_EQ(std::fetestexcept(FE_OVERFLOW), 0);
    for (int32_t v : touched) partial[v] = 0;
    for (Extended d : partial) EXPECT_EQ(d, 0);
  }
  EXPECT_EQ(partial[y], 0);
}

TEST_F(DerivativesTest, JacobianOfSweepsMatchesTheQuotientsAndFallsBackWhereAPartialIsZero) {
  // x at 0 in x^2: the exact partial is 0, where the difference quotient
  // steps by 1E-5 and gets 1E-5; the quotient's value is kept.
  Var("x", 0, true, 0);
  Var("y", 1.5L, true, 1.5L);
  Var("z", 0.5L, true, 0.5L);
  Eq("x 2 ^ y z * + 2 =");
  Eq("x y + z #225 * 3 =");
  Eq("x y - z 3 ^ - 1 =");
  kov::ApplyAllGuessesAndLimits();
  kov::BlockEquations(P);
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  P->Work.BlockFirstRow = 1;
  P->Work.BlockLastRow = static_cast<int16_t>(P->Work.BlockEnds[P->Work.BlockCount]);
  kov::EvaluateBlockResiduals(true);
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  auto values = [&] {
    std::vector<Extended> out;
    for (int r = P->Work.BlockFirstRow; r <= P->Work.BlockLastRow; ++r)
      for (int k = P->Work.RowHeads[r]; k; k = P->Work.Incidence[k]->NextInRow)
        out.push_back(P->Work.Incidence[k]->Value);
    return out;
  };
  kov::Solving.DifferenceQuotientsOnly = true;
  kov::ComputeJacobian();
  const std::vector<Extended> quotients = values();
  kov::Solving.DifferenceQuotientsOnly = false;
  kov::ComputeJacobian();
  const std::vector<Extended> swept = values();
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  ASSERT_EQ(quotients.size(), swept.size());
  int exactZeroKept = 0;
  for (size_t i = 0; i < swept.size(); ++i) {
    // One-sided quotients with a relative step of 1E-5 are good to about 1E-5.
    EXPECT_NEAR(static_cast<double>(swept[i]), static_cast<double>(quotients[i]),
                2e-5 * std::max<double>(1, std::fabs(static_cast<double>(quotients[i]))));
    if (swept[i] == quotients[i] && std::fabs(swept[i] - 1E-5L) < 1E-9L) ++exactZeroKept;
  }
  EXPECT_EQ(exactZeroKept, 1);
}

TEST_F(DerivativesTest, WholePowersByMultiplicationKeepTheEvaluatorsErrors) {
  Var("x", 3);
  Var("n", -2);
  Var("zero", 0);
  // Small whole powers of small whole numbers are exact; 3^(-2) is (1/3)^2,
  // rounded twice, so 9 * 3^(-2) is 1 to a few units in the last place.
  EXPECT_EQ(kov::EvaluateEquation(Detached("x 2 ^ 9 =")), 0);
  EXPECT_EQ(kov::EvaluateEquation(Detached("x 4 ^ 81 =")), 0);
  EXPECT_NEAR(static_cast<double>(kov::EvaluateEquation(Detached("x n ^ 9 *  1 ="))), 0, 1e-18);
  EXPECT_EQ(kov::PowerOfPositive(2, 64), 18446744073709551616.0L);
  EXPECT_EQ(kov::PowerOfPositive(2, -3), 0.125L);
  EXPECT_EQ(kov::PowerOfPositive(0.5L, 10), 1 / 1024.0L);
  // A huge negative power underflows to 0 as exp did, without a fault.
  std::feclearexcept(FE_ALL_EXCEPT);
  EXPECT_EQ(kov::PowerOfPositive(1E3000L, -5), 0);
  EXPECT_EQ(std::fetestexcept(FE_OVERFLOW | FE_DIVBYZERO), 0);
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  // 0 to a negative power is a division by zero; a negative base to a
  // fraction is an error of its own.
  kov::EvaluateEquation(Detached("zero n ^ 1 ="));
  EXPECT_EQ(kov::Run.ErrorCode, kov::msgDivisionByZero);
  kov::Run.ErrorCode = 0;
  kov::EvaluateEquation(Detached("n 0.5 ^ 1 ="));
  EXPECT_EQ(kov::Run.ErrorCode, kov::msgNegativeToFractionalPower);
  kov::Run.ErrorCode = 0;
}

}  // namespace
}  // namespace kovtest
