// Bessel functions: orders 0 and 1 against the published tables to the
// accuracy the published approximations promise; real orders against closed
// forms (half-integer orders), published table values and series written out
// by hand; negative orders and arguments; the domain errors.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <string>

#include "core/Messages.h"
#include "core/RunState.h"
#include "solver/Bessels.h"
#include "solver/SpecialFns.h"

using namespace kov;

namespace {

constexpr int FaultFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

class BesselTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kov::Run.ErrorCode = 0;
    kov::Run.PendingHelpContext = 0;
    for (auto& m : kov::Run.MessageParams) m.clear();
    std::feclearexcept(FE_ALL_EXCEPT);
  }
  void TearDown() override {
    kov::Run.ErrorCode = 0;
    kov::Run.PendingHelpContext = 0;
  }
};

void ExpectRelative(Extended expected, Extended actual, Extended tolerance, const std::string& what) {
  EXPECT_LE(std::fabs(actual - expected), tolerance * std::fabs(expected))
      << what << ": expected " << static_cast<double>(expected) << " got " << static_cast<double>(actual);
}

Extended J(Extended nu, Extended x) { return BesselOfRealOrder(bsJ, nu, x); }
Extended Y(Extended nu, Extended x) { return BesselOfRealOrder(bsY, nu, x); }
Extended I(Extended nu, Extended x) { return BesselOfRealOrder(bsI, nu, x); }
Extended K(Extended nu, Extended x) { return BesselOfRealOrder(bsK, nu, x); }

}  // namespace

// ---- Orders 0 and 1 ------------------------------------------------------------------------

TEST_F(BesselTest, IntegerOrdersMatchThePublishedTablesToTheirPromisedAccuracy) {
  // Values: Abramowitz and Stegun tables 9.1 and 9.8. Tolerances: the error
  // bounds published with each approximation (9.4.1-9.4.6, 9.8.1-9.8.8),
  // absolute or relative as the approximation states them.
  enum { Abs, Rel };
  struct Case { Extended (*f)(Extended); const char* name; Extended x, expected, tol; int kind; } cases[] = {
      {BesselJ0, "J0", 0.5L, 0.93846980724081290423L, 5E-8L, Abs},
      {BesselJ0, "J0", 1, 0.76519768655796655145L, 5E-8L, Abs},
      {BesselJ0, "J0", 2, 0.22389077914123566805L, 5E-8L, Abs},
      {BesselJ0, "J0", 5, -0.17759677131433830435L, 5E-8L, Abs},
      {BesselJ0, "J0", 10, -0.24593576445134833520L, 5E-8L, Abs},
      {BesselJ1, "J1", 0.5L, 0.24226845767487388638L, 1E-8L, Abs},
      {BesselJ1, "J1", 1, 0.44005058574493351596L, 1.3E-8L, Abs},
      {BesselJ1, "J1", 2, 0.57672480775687338720L, 2.6E-8L, Abs},
      {BesselJ1, "J1", 5, -0.32757913759146522204L, 5E-8L, Abs},
      {BesselJ1, "J1", 10, 0.04347274616886143667L, 5E-8L, Abs},
      {BesselY0, "Y0", 0.5L, -0.44451873350670655715L, 1.4E-8L, Abs},
      {BesselY0, "Y0", 1, 0.088256964215676957983L, 1.4E-8L, Abs},
      {BesselY0, "Y0", 2, 0.51037567264974511960L, 1.4E-8L, Abs},
      {BesselY0, "Y0", 5, -0.30851762524903378007L, 5E-8L, Abs},
      {BesselY0, "Y0", 10, 0.055671167283599391424L, 5E-8L, Abs},
      {BesselY1, "Y1", 0.5L, -1.4714723926702430692L, 2.2E-7L, Abs},  // (x Y1) to 1.1E-7
      {BesselY1, "Y1", 1, -0.78121282130028871655L, 1.1E-7L, Abs},
      {BesselY1, "Y1", 2, -0.10703243154093754689L, 5.5E-8L, Abs},
      {BesselY1, "Y1", 5, 0.1478631433912268448L, 5E-8L, Abs},
      {BesselY1, "Y1", 10, 0.24901542420695388392L, 5E-8L, Abs},
      {BesselI0, "I0", 0.5L, 1.0634833707413235193L, 1.6E-7L, Abs},
      {BesselI0, "I0", 1, 1.2660658777520083356L, 1.6E-7L, Abs},
      {BesselI0, "I0", 2, 2.2795853023360672674L, 1.6E-7L, Abs},
      {BesselI0, "I0", 5, 27.239871823604446895L, 5E-7L, Rel},  // sqrt(x) e^-x I0 to 1.9E-7
      {BesselI0, "I0", 10, 2815.7166284662544715L, 5E-7L, Rel},
      {BesselI1, "I1", 0.5L, 0.25789430539089631636L, 4E-9L, Abs},  // I1/x to 8E-9
      {BesselI1, "I1", 1, 0.56515910399248502721L, 8E-9L, Abs},
      {BesselI1, "I1", 2, 1.5906368546373290634L, 1.6E-8L, Abs},
      {BesselI1, "I1", 5, 24.335642142450527199L, 6.5E-7L, Rel},
      {BesselI1, "I1", 10, 2670.9883037012546543L, 6.5E-7L, Rel},
      {BesselK0, "K0", 0.5L, 0.92441907122766586178L, 1E-8L, Abs},
      {BesselK0, "K0", 1, 0.42102443824070833334L, 1E-8L, Abs},
      {BesselK0, "K0", 2, 0.11389387274953343565L, 1E-8L, Abs},
      {BesselK0, "K0", 5, 0.0036910983340425942747L, 1.6E-7L, Rel},  // sqrt(x) e^x K0 to 1.9E-7
      {BesselK0, "K0", 10, 1.7780062316167651811E-5L, 1.6E-7L, Rel},
      {BesselK1, "K1", 0.5L, 1.6564411200033008937L, 1.6E-8L, Abs},  // x K1 to 8E-9
      {BesselK1, "K1", 1, 0.60190723019723457474L, 8E-9L, Abs},
      {BesselK1, "K1", 2, 0.13986588181652242728L, 4E-9L, Abs},
      {BesselK1, "K1", 5, 0.0040446134454521642084L, 1.8E-7L, Rel},
      {BesselK1, "K1", 10, 1.8648773453825584597E-5L, 1.8E-7L, Rel},
  };
  for (const Case& c : cases) {
    const Extended r = c.f(c.x);
    const Extended allowed = c.kind == Abs ? c.tol : c.tol * std::fabs(c.expected);
    EXPECT_LE(std::fabs(r - c.expected), allowed)
        << c.name << "(" << static_cast<double>(c.x) << ") = " << static_cast<double>(r);
  }
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(std::fetestexcept(FaultFlags), 0);
}

TEST_F(BesselTest, IntegerOrdersAtSpecialPoints) {
  EXPECT_EQ(BesselJ0(0), 1);
  EXPECT_EQ(BesselJ1(0), 0);
  EXPECT_EQ(BesselI0(0), 1);
  EXPECT_EQ(BesselI1(0), 0);
  // First zeros of J0 and J1 (A&S table 9.5: 2.4048255577, 3.8317059702):
  // 0 to the polynomial's accuracy. (2.404826 itself is 4.4E-7 past the zero,
  // where J0 is -2.3E-7.)
  EXPECT_LE(std::fabs(BesselJ0(2.4048255577L)), 5E-8L);
  EXPECT_LE(std::fabs(BesselJ1(3.8317059702L)), 5E-8L);
  EXPECT_EQ(BesselK0(20000), 0);
  EXPECT_EQ(BesselK1(20000), 0);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
}

TEST_F(BesselTest, JAndIOfOrders0And1AreDefinedForNegativeArguments) {
  // J0 and I0 are even, J1 and I1 odd, on both sides of the polynomial's
  // break point.
  for (Extended x : {0.7L, 2.0L, 3.5L, 4.0L, 12.0L}) {
    EXPECT_EQ(BesselJ0(-x), BesselJ0(x));
    EXPECT_EQ(BesselJ1(-x), -BesselJ1(x));
    EXPECT_EQ(BesselI0(-x), BesselI0(x));
    EXPECT_EQ(BesselI1(-x), -BesselI1(x));
  }
  EXPECT_EQ(kov::Run.ErrorCode, 0);
}

TEST_F(BesselTest, YAndKOfOrders0And1NeedAPositiveArgument) {
  struct Case { Extended (*f)(Extended); Extended x; const char* name; int help; } cases[] = {
      {BesselY0, 0, "Bessel_Y0", 98},  {BesselY0, -1, "Bessel_Y0", 98}, {BesselY1, -2, "Bessel_Y1", 99},
      {BesselK0, 0, "Bessel_K0", 96},  {BesselK1, -0.5L, "Bessel_K1", 97},
  };
  for (const Case& c : cases) {
    kov::Run.ErrorCode = 0;
    EXPECT_EQ(c.f(c.x), -1) << c.name;
    EXPECT_EQ(kov::Run.ErrorCode, msgArgumentOutOfRange) << c.name;
    EXPECT_EQ(kov::Run.MessageParams[1], c.name);
    EXPECT_EQ(kov::Run.PendingHelpContext, c.help) << c.name;
  }
  EXPECT_EQ(MessageText(msgArgumentOutOfRange),
            "The argument to the Bessel_K1 function is out of the allowable range.");
}

TEST_F(BesselTest, IntegerOrderSubCodes) {
  EXPECT_EQ(BesselOfIntegerOrder(bsJ0, 1.5L), BesselJ0(1.5L));
  EXPECT_EQ(BesselOfIntegerOrder(bsK1, 1.5L), BesselK1(1.5L));
  EXPECT_EQ(BesselOfIntegerOrder(bsY1, 1.5L), BesselY1(1.5L));
  EXPECT_EQ(BesselOfIntegerOrder(bsI0, 1.5L), BesselI0(1.5L));
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(BesselOfIntegerOrder(9, 1.5L), -999);
  EXPECT_EQ(kov::Run.ErrorCode, 9);
}

TEST_F(BesselTest, EvaluatePolynomialAndChebyshevSums) {
  const Extended c[] = {1, 2, 3};
  EXPECT_EQ(EvaluatePolynomial(2, c, 2), 17);  // 1 + 2*2 + 3*4
  // (2/2) T0 + 0 T1 + 1 T2 = 2y^2 with y = t - 1 on [0, 2].
  const Extended cheb[] = {2, 0, 1};
  EXPECT_EQ(ChebyshevEvaluate(cheb, 3, 1.5L, 0, 2), 0.5L);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(ChebyshevEvaluate(cheb, 3, 2.5L, 0, 2), 0);
  EXPECT_EQ(kov::Run.ErrorCode, msgFunctionNotEvaluable);
}

TEST_F(BesselTest, GammaAuxiliariesOfTemmesMethod) {
  Extended g1, g2, plus, minus;
  ASSERT_TRUE(GammaChebyshev(g1, g2, plus, minus, 0));
  ExpectRelative(-0.5772156649015328606L, g1, 1E-15L, "Gamma1(0) = -Euler's constant");
  ExpectRelative(1, g2, 1E-16L, "Gamma2(0)");
  const Extended rootPi = std::sqrt(Pi);
  ASSERT_TRUE(GammaChebyshev(g1, g2, plus, minus, 0.5L));
  ExpectRelative(2 / rootPi, plus, 1E-15L, "1/Gamma(3/2)");
  ExpectRelative(1 / rootPi, minus, 1E-15L, "1/Gamma(1/2)");
  ExpectRelative(-1 / rootPi, g1, 1E-15L, "(1/Gamma(1/2) - 1/Gamma(3/2)) / 1");
  ExpectRelative(1.5L / rootPi, g2, 1E-15L, "(1/Gamma(1/2) + 1/Gamma(3/2)) / 2");
  EXPECT_FALSE(GammaChebyshev(g1, g2, plus, minus, 0.6L));
}

// ---- Real orders ----------------------------------------------------------------------------

TEST_F(BesselTest, HalfIntegerOrdersMatchTheirClosedForms) {
  // J(1/2) = s sin x, Y(1/2) = -s cos x, J(3/2) = s (sin x / x - cos x),
  // Y(3/2) = -s (cos x / x + sin x), s = sqrt(2/(pi x)); I(1/2) = s sinh x,
  // I(3/2) = s (cosh x - sinh x / x), K(1/2) = sqrt(pi/(2x)) e^-x,
  // K(3/2) = K(1/2) (1 + 1/x). Both methods (x below and above 2) and both
  // ends of the argument range.
  for (Extended x : {1E-8L, 0.1L, 1.0L, 1.9L, 2.0L, 3.7L, 25.0L, 300.0L}) {
    const Extended s = std::sqrt(2 / (Pi * x));
    const Extended k = std::sqrt(Pi / (2 * x)) * std::exp(-x);
    const std::string at = " at x = " + std::to_string(static_cast<double>(x));
    ExpectRelative(s * std::sin(x), J(0.5L, x), 1E-14L, "J(1/2)" + at);
    ExpectRelative(-s * std::cos(x), Y(0.5L, x), 1E-14L, "Y(1/2)" + at);
    if (x > 0.01L) ExpectRelative(s * (std::sin(x) / x - std::cos(x)), J(1.5L, x), 1E-13L, "J(3/2)" + at);
    ExpectRelative(-s * (std::cos(x) / x + std::sin(x)), Y(1.5L, x), 1E-14L, "Y(3/2)" + at);
    ExpectRelative(s * std::sinh(x), I(0.5L, x), 1E-14L, "I(1/2)" + at);
    if (x > 0.01L) ExpectRelative(s * (std::cosh(x) - std::sinh(x) / x), I(1.5L, x), 1E-13L, "I(3/2)" + at);
    ExpectRelative(k, K(0.5L, x), 1E-14L, "K(1/2)" + at);
    ExpectRelative(k * (1 + 1 / x), K(1.5L, x), 1E-14L, "K(3/2)" + at);
  }
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(std::fetestexcept(FaultFlags), 0);
}

TEST_F(BesselTest, IntegerOrdersOfTheGeneralRoutinesMatchPublishedValues) {
  // Abramowitz and Stegun tables 9.1, 9.4 and 9.8 (published to 10 digits or
  // more); the general routines promise about 1E-16.
  struct Case { int kind; Extended nu, x, expected; } cases[] = {
      {bsJ, 1, 1, 0.44005058574493351596L},
      {bsJ, 2, 1, 0.1149034849319004805L},
      {bsJ, 5, 10, -0.2340615281867936404L},
      {bsJ, 10, 10, 0.2074861066333588577L},
      {bsJ, 20, 10, 1.151336924781339778E-5L},
      {bsJ, 100, 100, 0.09636667329586155967L},
      {bsY, 1, 1, -0.78121282130028871655L},
      {bsY, 2, 1, -1.650682606816254391L},
      {bsY, 5, 10, 0.1354030476893623032L},
      {bsY, 100, 100, -0.1669214114175765065L},
      {bsI, 1, 1, 0.56515910399248502721L},
      {bsI, 2, 1, 0.1357476697670382812L},
      {bsI, 1, 10, 2670.9883037012546543L},
      {bsK, 1, 1, 0.60190723019723457474L},
      {bsK, 2, 1, 1.624838898635177483L},
      {bsK, 1, 10, 1.8648773453825584597E-5L},
  };
  for (const Case& c : cases) {
    const Extended r = BesselOfRealOrder(c.kind, c.nu, c.x);
    ExpectRelative(c.expected, r, 1E-14L,
                   "kind " + std::to_string(c.kind) + " order " + std::to_string(static_cast<int>(c.nu)) +
                       " x " + std::to_string(static_cast<double>(c.x)));
  }
  EXPECT_EQ(kov::Run.ErrorCode, 0);
}

TEST_F(BesselTest, OrderZeroUsesTheOrderZeroRoutines) {
  EXPECT_EQ(J(0, 2.2L), BesselJ0(2.2L));
  EXPECT_EQ(Y(0, 2.2L), BesselY0(2.2L));
  EXPECT_EQ(I(0, 2.2L), BesselI0(2.2L));
  EXPECT_EQ(K(0, 2.2L), BesselK0(2.2L));
  // Order 1 of the general routine agrees with the polynomial to its accuracy.
  EXPECT_LE(std::fabs(J(1, 2.5L) - BesselJ1(2.5L)), 5E-8L);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
}

TEST_F(BesselTest, DerivativesAgreeWithNeighbouringOrders) {
  // J'(v) = J(v-1) - (v/x) J(v), Y likewise; I'(v) = I(v-1) - (v/x) I(v);
  // K'(v) = -K(v-1) - (v/x) K(v). The neighbours come from separate calls.
  for (Extended x : {0.7L, 2.2L, 9.0L}) {
    const Extended v = 2.3L;
    Extended j, y, jp, yp, j1, y1, d1, d2;
    BesselJY(j, y, jp, yp, v, x);
    BesselJY(j1, y1, d1, d2, v - 1, x);
    ExpectRelative(j1 - v / x * j, jp, 1E-13L, "J'");
    ExpectRelative(y1 - v / x * y, yp, 1E-13L, "Y'");
    Extended i, k, ip, kp, i1, k1;
    BesselIK(i, k, ip, kp, v, x);
    BesselIK(i1, k1, d1, d2, v - 1, x);
    ExpectRelative(i1 - v / x * i, ip, 1E-13L, "I'");
    ExpectRelative(-k1 - v / x * k, kp, 1E-13L, "K'");
  }
  EXPECT_EQ(kov::Run.ErrorCode, 0);
}

TEST_F(BesselTest, NegativeOrdersByReflection) {
  for (Extended x : {1E-6L, 0.4L, 1.7L, 6.0L}) {
    const Extended s = std::sqrt(2 / (Pi * x));
    const std::string at = " at x = " + std::to_string(static_cast<double>(x));
    ExpectRelative(s * std::cos(x), J(-0.5L, x), 1E-14L, "J(-1/2) = sqrt(2/(pi x)) cos x" + at);
    ExpectRelative(s * std::cosh(x), I(-0.5L, x), 1E-14L, "I(-1/2) = sqrt(2/(pi x)) cosh x" + at);
    // Integer orders: J(-n) = (-1)^n J(n), Y likewise, I(-n) = I(n). With a
    // rounded pi, sin(n pi) times the large Y(n) of a small x would spoil them.
    ExpectRelative(-J(1, x), J(-1, x), 1E-15L, "J(-1)" + at);
    ExpectRelative(J(2, x), J(-2, x), 1E-15L, "J(-2)" + at);
    ExpectRelative(-Y(1, x), Y(-1, x), 1E-15L, "Y(-1)" + at);
    ExpectRelative(I(3, x), I(-3, x), 1E-15L, "I(-3)" + at);
    ExpectRelative(K(2.7L, x), K(-2.7L, x), 0, "K(-v) = K(v)" + at);
  }
  // J(-5/2) = s (3 sin x / x + (3/x^2 - 1) cos x) at x = 1.7 (hand formula).
  ExpectRelative(1.067908589925304802L, J(-2.5L, 1.7L), 1E-14L, "J(-5/2)");
  EXPECT_EQ(kov::Run.ErrorCode, 0);
}

TEST_F(BesselTest, NegativeAndZeroArgumentsWhereTheMathematicsDefinesThem) {
  // Jn(-x) = (-1)^n Jn(x), In(-x) = (-1)^n In(x) for integer n (A&S 9.1.35).
  ExpectRelative(0.2320876721442147272L, J(2, -1.5L), 1E-14L, "J2(-1.5)");
  ExpectRelative(-0.06096395114113963064L, J(3, -1.5L), 1E-14L, "J3(-1.5)");
  ExpectRelative(0.06096395114113963064L, J(-3, -1.5L), 1E-14L, "J-3(-1.5)");
  ExpectRelative(-0.0807741130160923039L, I(3, -1.5L), 1E-14L, "I3(-1.5)");
  EXPECT_EQ(J(0, -2), BesselJ0(2));
  // At x = 0: J and I vanish for positive orders and for negative integer ones.
  EXPECT_EQ(J(1.5L, 0), 0);
  EXPECT_EQ(I(1.5L, 0), 0);
  EXPECT_EQ(J(-2, 0), 0);
  EXPECT_EQ(J(0, 0), 1);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
}

TEST_F(BesselTest, ArgumentsWithoutARealValueAreError741) {
  struct Case { int kind; Extended nu, x; const char* params; } cases[] = {
      {bsJ, 0.5L, -1, "0.5, -1"},    // complex for a non-integer order
      {bsJ, -1.5L, 0, "-1.5, 0"},    // infinite
      {bsY, 1.5L, 0, "1.5, 0"},
      {bsY, 2, -1, "2, -1"},
      {bsK, 2, -1, "2, -1"},
      {bsI, 0.5L, -3, "0.5, -3"},
  };
  for (const Case& c : cases) {
    kov::Run.ErrorCode = 0;
    EXPECT_EQ(BesselOfRealOrder(c.kind, c.nu, c.x), -999) << c.params;
    EXPECT_EQ(kov::Run.ErrorCode, msgFunctionNotEvaluable) << c.params;
    EXPECT_EQ(kov::Run.MessageParams[1], "Bessel");
    EXPECT_EQ(kov::Run.MessageParams[2], c.params);
  }
  EXPECT_EQ(MessageText(msgFunctionNotEvaluable),
            "The Bessel function can not be evaluated with arguments that were provided (0.5, -3).");
  kov::Run.ErrorCode = 0;
  EXPECT_EQ(BesselOfRealOrder(15, 1, 1), -999);
  EXPECT_EQ(kov::Run.ErrorCode, 9);
}

TEST_F(BesselTest, PairRoutinesRefuseTheirDomainAndLeaveMinus999) {
  Extended a = 1, b = 1, c = 1, d = 1;
  BesselJY(a, b, c, d, 1.5L, 0);
  EXPECT_EQ(kov::Run.ErrorCode, msgFunctionNotEvaluable);
  EXPECT_EQ(a, -999);
  EXPECT_EQ(b, -999);
  EXPECT_EQ(c, -999);
  EXPECT_EQ(d, -999);
  kov::Run.ErrorCode = 0;
  BesselIK(a, b, c, d, -0.5L, 1);
  EXPECT_EQ(kov::Run.ErrorCode, msgFunctionNotEvaluable);
  EXPECT_EQ(a, -999);
  EXPECT_EQ(d, -999);
  // More steps than the continued fraction allows: refused, not looped.
  kov::Run.ErrorCode = 0;
  EXPECT_EQ(J(0.7L, 50000), -999);
  EXPECT_EQ(kov::Run.ErrorCode, msgFunctionNotEvaluable);
}

TEST_F(BesselTest, ExtremeArgumentsRaiseNoSpuriousFaults) {
  // The evaluator turns floating-point faults into errors: a representable
  // result (or one that merely underflows) must not raise one.
  // J of a large order at a small x: the first term of the series written out,
  // (x/2)^v / Gamma(v+1) (1 - (x^2/4)/(v+1) + (x^2/4)^2/(2(v+1)(v+2)) - ...).
  Extended series = 0, term = 1;
  for (int k = 0; k < 8; ++k) {
    series += term;
    term *= -0.25L / ((k + 1) * (1001.0L + k));
  }
  const Extended expected = std::exp(-1000 * std::log(2.0L) - std::lgamma(1001.0L)) * series;
  ExpectRelative(expected, J(1000, 1), 1E-12L, "J1000(1) ~ 2.3187E-2869");
  EXPECT_EQ(J(1100, 0.01L), 0) << "underflows; Y1100 would overflow but is not needed";
  EXPECT_EQ(K(0.5L, 20000), 0) << "underflows; I is not needed";
  const Extended tiny = 1E-300L;
  ExpectRelative(std::sqrt(2 * tiny / Pi), J(0.5L, tiny), 1E-15L, "J(1/2) at 1E-300");
  ExpectRelative(std::sqrt(2 * tiny / Pi), I(0.5L, tiny), 1E-15L, "I(1/2) at 1E-300");
  ExpectRelative(std::sqrt(Pi / (2 * tiny)), K(0.5L, tiny), 1E-15L, "K(1/2) at 1E-300");
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(std::fetestexcept(FaultFlags), 0);
  // A result beyond the extended range is an overflow, not a division by zero.
  std::feclearexcept(FE_ALL_EXCEPT);
  I(0.5L, 12000);
  EXPECT_TRUE(std::fetestexcept(FE_OVERFLOW));
  EXPECT_FALSE(std::fetestexcept(FE_DIVBYZERO));
}
