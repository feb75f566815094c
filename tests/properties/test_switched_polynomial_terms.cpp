// The residual part of krypton's and xenon's switched polynomial equation:
// its value and derivatives inside the bands where the blocks of terms
// meet, and their independence of what was asked before (the evaluations
// keep the powers of the last tau and the last point's energies).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "properties/TolueneR227eaFluids.h"

namespace kov {
namespace {

struct TTermsCase {
  Extended Tau, Delta;
  double F, Fd, Ft, Fdd;  // phir, d/ddelta, d/dtau, d2/ddelta2
};

// phir and its derivatives summed term by term in 40-digit decimals, each
// block weighted by the product of its smooth steps (t^3 (10 - 15 t +
// 6 t^2) over each band) with the product rule, from the data files'
// coefficients, bounds and bands. Krypton: in the bands of B and D with tau
// in the band of F (both near-critical blocks partly on), in the bands of A
// and E with tau in that of G, in the band of C on the liquid side of
// tau = 1, in the band of H; xenon: in the bands of B, D and F, and of E
// and G.
const TTermsCase KryptonCases[] = {
    {1.035L, 0.98L, -0.97920384740387112, -0.77394273842324357, -2.4109323395379314, 0.089282587969594929},
    {0.88L, 0.5L, -0.40026849876370102, -0.71154200646427412, -0.9525916401112865, 0.36375111787066328},
    {1.3L, 2.1L, -2.4781173913026642, -0.6121498083026965, -3.3801440787009742, 0.97105523077128408},
    {0.95L, 1.3L, -1.0105432456004422, -0.52797607472439567, -2.238220046480965, 0.35872175047342036},
};
const TTermsCase XenonCases[] = {
    {1.02L, 0.95L, -0.93485481989986241, -0.76110860808348513, -1.9002056117159747, 0.44917199237236888},
    {0.855L, 0.6L, -0.44386005517515154, -0.63674524660926335, -1.1114977141523754, 0.34862194683174252},
};

void ExpectTerms(TSwitchedPolynomialFluid& f, const TTermsCase& c) {
  SCOPED_TRACE(testing::Message() << "tau " << static_cast<double>(c.Tau) << ", delta "
                                  << static_cast<double>(c.Delta));
  EXPECT_NEAR(static_cast<double>(f.PhiR(c.Tau, c.Delta)), c.F, 1e-12);
  EXPECT_NEAR(static_cast<double>(f.PhiR_delta(c.Tau, c.Delta)), c.Fd, 1e-12);
  EXPECT_NEAR(static_cast<double>(f.PhiR_tau(c.Tau, c.Delta)), c.Ft, 1e-12);
  Extended F = 0, Fd = 0, Fdd = 0;
  ASSERT_TRUE(f.ResidualDeltaDerivatives(c.Tau, c.Delta, F, Fd, Fdd));
  EXPECT_NEAR(static_cast<double>(F), c.F, 1e-12);
  EXPECT_NEAR(static_cast<double>(Fd), c.Fd, 1e-12);
  EXPECT_NEAR(static_cast<double>(Fdd), c.Fdd, 1e-11);
  Extended DD = 0, DT = 0, TT = 0;
  ASSERT_TRUE(f.SecondDerivatives(c.Tau, c.Delta, DD, DT, TT));
  EXPECT_NEAR(static_cast<double>(DD), c.Fdd, 1e-11);
}

TEST(SwitchedPolynomialTermsTest, ValuesAndDerivativesInsideTheBands) {
  TKryptonFluid krypton(87);
  TXenonFluid xenon(75);
  ASSERT_TRUE(krypton.DataOK && xenon.DataOK);
  for (const TTermsCase& c : KryptonCases) ExpectTerms(krypton, c);
  for (const TTermsCase& c : XenonCases) ExpectTerms(xenon, c);
}

// Asked in any order, at points that share their tau or their delta or
// neither (some on the liquid side, where the ideal part has its
// correction), each value is the one a fresh object gives for that call
// alone, to the last bit.
TEST(SwitchedPolynomialTermsTest, AValueDoesNotDependOnTheCallsBefore) {
  const Extended points[][2] = {{1.035L, 0.98L}, {1.035L, 0.99L}, {0.88L, 0.99L}, {0.88L, 0.5L},
                                {1.3L, 2.1L},    {1.3L, 1.5L},    {1.035L, 1.5L}, {1.035L, 0.98L}};
  TKryptonFluid f(87);
  ASSERT_TRUE(f.DataOK);
  for (int order = 0; order < 5; ++order)
    for (const auto& p : points)
      for (int k = 0; k < 5; ++k) {
        const int which = (k + order) % 5;
        auto value = [&](TSwitchedPolynomialFluid& g) {
          switch (which) {
            case 0: return g.PhiR(p[0], p[1]);
            case 1: return g.PhiR_delta(p[0], p[1]);
            case 2: return g.PhiR_tau(p[0], p[1]);
            case 3: return g.Phi0(p[0], p[1]);
            default: return g.Phi0_tau(p[0], p[1]);
          }
        };
        const auto fresh = std::make_unique<TKryptonFluid>(87);
        EXPECT_EQ(value(f), value(*fresh)) << "order " << order << ", which " << which;
      }
}

}  // namespace
}  // namespace kov
