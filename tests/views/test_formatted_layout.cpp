// Layout of typeset equations against boxes worked out by hand with a
// fixed-width font: every character is half its pixel size wide and a line
// of text is its size + 3 pixels high (15 at the base size 12, which the
// layout rounds to 16).
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/CodeWords.h"
#include "core/Records.h"
#include "core/Settings.h"
#include "views/FormattedLayout.h"

namespace kov {
namespace {

class TFixedMetrics : public TFormatMetrics {
 public:
  int CharWidth(unsigned char, int size, int) const override { return size / 2; }
  int TextHeight(int size, int) const override { return size + 3; }
};

struct TExpectBox {
  std::string Text;  // of the record; "" for heads, bars and drawn figures
  TFormatBox Box;
};

class FormattedLayout : public ::testing::Test {
 protected:
  TFixedMetrics Metrics;
  TFormulaTypesetter T{Metrics};
  TEquationRec Eq;

  void SetUp() override {
    T.Sources.VariableName = [](int32_t n) {
      static const std::vector<std::string> names{"?", "a", "b", "c", "x", "alpha_1"};
      return n >= 0 && n < static_cast<int32_t>(names.size()) ? names[n] : std::string("?");
    };
    T.Sources.StringConstant = [](int32_t) { return std::string("text"); };
  }

  TFormatList Format(std::vector<int32_t> code, std::vector<double> constants = {}) {
    Eq.Code = std::move(code);
    Eq.Constants.assign(constants.begin(), constants.end());
    return T.FormatEquation(Eq, 0, 0);
  }

  static void ExpectBoxes(const TFormatList& got, const std::vector<TExpectBox>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k) {
      EXPECT_EQ(got[k].Text, want[k].Text) << "record " << k;
      EXPECT_EQ(got[k].Box, want[k].Box) << "record " << k << " '" << got[k].Text << "' box "
                                         << got[k].Box.Left << "," << got[k].Box.Top << ","
                                         << got[k].Box.Right << "," << got[k].Box.Bottom;
    }
  }
};

constexpr int32_t A = 1, B = 2, C = 3, X = 4, Alpha1 = 5;

TEST_F(FormattedLayout, NewRecordsAreMeasuredOnce) {
  struct Case {
    std::string Text;
    std::string Stored;
    int Width;
    const char* Why;
  } cases[] = {
      {"x", "x", 9, "one character of 6 plus 3"},
      {"a-b", "a\x96" "b", 23, "a minus becomes an en dash, 2 wider"},
      {std::string(31, 'm'), std::string(30, 'm'), 183, "cut to 30 characters"},
      {"v_1", "v_1", 14, "the subscript is measured at 8/9: 6 + 5 + 3"},
      {"\x18-x", "\x18-x", 15, "a raw text keeps its minus; the mark is not measured"},
  };
  for (const Case& c : cases) {
    const TFormatRec r = T.NewFormatRec(c.Text, 12, fsPlain);
    EXPECT_EQ(r.Text, c.Stored) << c.Why;
    EXPECT_EQ(r.Width, c.Width) << c.Why;
    EXPECT_EQ(r.Height, 16) << "15 becomes 16: " << c.Why;
    EXPECT_EQ(r.Box, (TFormatBox{0, 0, c.Width, 16})) << c.Why;
  }
  // Without subscripts and Greek symbols the marks are drawn as characters:
  // the box holds every one of them at full width.
  const uint8_t saved = Settings.Preferences.Subscripts;
  Settings.Preferences.Subscripts = 0;
  struct Plain {
    std::string Text;
    int Width;
  } plain[] = {{"v_1", 3 * 6 + 3}, {"T_alpha", 7 * 6 + 3}, {"x\\.", 3 * 6 + 3}};
  for (const Plain& c : plain) EXPECT_EQ(T.NewFormatRec(c.Text, 12, fsPlain).Width, c.Width) << c.Text;
  Settings.Preferences.Subscripts = saved;
}

TEST_F(FormattedLayout, OperatorsJoinOnOneAxis) {
  // a + b: the operator starts 1 right of a's width + 1, b right after it.
  ExpectBoxes(Format({cwVariable, A, cwVariable, B, opPlus}),
              {{"", {0, 0, 42, 16}}, {"a", {0, 0, 9, 16}}, {" + ", {11, 0, 33, 16}},
               {"b", {33, 0, 42, 16}}});
  // a - (b + c): the right side of a minus is parenthesized.
  const TFormatList diff =
      Format({cwVariable, A, cwVariable, B, cwVariable, C, opPlus, opMinus});
  ASSERT_EQ(diff.size(), 10u);
  EXPECT_EQ(diff[0].Box, (TFormatBox{0, 0, 98, 16}));
  EXPECT_EQ(diff[2].Box, (TFormatBox{11, 0, 35, 16}));  // " – ", 3 wider
  EXPECT_EQ(diff[4].Text, "(");
  EXPECT_EQ(diff[4].Box, (TFormatBox{35, 0, 45, 16}));
  EXPECT_EQ(diff[9].Text, ")");
  EXPECT_EQ(diff[9].Box, (TFormatBox{88, 0, 98, 16}));
  // -(a + b): the unary minus parenthesizes a sum.
  const TFormatList neg = Format({cwVariable, A, cwVariable, B, opPlus, opNegate});
  ASSERT_FALSE(neg.empty());
  EXPECT_EQ(neg[0].Box, (TFormatBox{0, 0, 74, 16}));
  EXPECT_EQ(neg[1].Text, "\x96");
  EXPECT_EQ(neg[1].Box, (TFormatBox{0, 0, 11, 16}));
  EXPECT_EQ(neg[3].Text, "(");
  EXPECT_EQ(neg[3].Box.Left, 11);
}

TEST_F(FormattedLayout, FractionsStackOrRunInline) {
  // a/b: a bar 4 wider than the wider part; a rises to 6 below the bar's
  // bottom, b drops to 11 (bar top + line height - 5); both centred.
  ExpectBoxes(Format({cwVariable, A, cwVariable, B, opDivide}),
              {{"", {0, -9, 13, 27}}, {"a", {2, -9, 11, 7}}, {"", {0, 0, 13, 1}},
               {"b", {2, 11, 11, 27}}});
  // 1/2: two single digits run inline with a slash 2 wider.
  ExpectBoxes(Format({cwConstant, cwConstant, opDivide}, {1, 2}),
              {{"", {0, 0, 42, 16}}, {"1", {0, 0, 9, 16}}, {" / ", {10, 0, 33, 16}},
               {"2", {33, 0, 42, 16}}});
}

TEST_F(FormattedLayout, FractionInFractionCentresTheInnerOne) {
  // a/(b/c): the inner fraction (0,-9)-(13,27) is the denominator; the
  // outer bar is 4 + 13 = 17 wide; the denominator's top moves to
  // 0 + 16 - 5 = 11 and 2 right, a rises to the bar and is centred by 4.
  const TFormatList f = Format({cwVariable, A, cwVariable, B, cwVariable, C, opDivide, opDivide});
  ExpectBoxes(f, {{"", {0, -9, 17, 47}}, {"a", {4, -9, 13, 7}}, {"", {0, 0, 17, 1}},
                  {"", {2, 11, 15, 47}}, {"b", {4, 11, 13, 27}}, {"", {2, 20, 15, 21}},
                  {"c", {4, 31, 13, 47}}});
  EXPECT_EQ(f[0].Kind, bkFractionHead);
  EXPECT_EQ(f[3].Kind, bkFractionHead);
}

TEST_F(FormattedLayout, DivisionChainsJoinTheDivisors) {
  // a/b/c is a over b·c. The compiler writes a/b/c as a b / c /: at the first division the next
  // words are "variable c /", so the divisors join first.
  const TFormatList h = Format({cwVariable, A, cwVariable, B, opDivide, cwVariable, C, opDivide});
  ASSERT_FALSE(h.empty());
  EXPECT_EQ(h[0].Kind, bkFractionHead);
  bool timesInDenominator = false;
  for (const TFormatRec& r : h)
    if (r.Role == frTimes) timesInDenominator = r.Box.Top > 0;
  EXPECT_TRUE(timesInDenominator);
}

TEST_F(FormattedLayout, PowersRiseAndShrink) {
  // x^2: the exponent shrinks to 7/8 (0,0,7,14), starts at x's right and
  // its axis sits 3 below x's top.
  const TFormatList p = Format({cwVariable, X, cwConstant, opPower}, {2});
  ExpectBoxes(p, {{"", {0, -4, 16, 16}}, {"x", {0, 0, 9, 16}}, {"2", {9, -4, 16, 10}}});
  EXPECT_EQ(p[2].Size, 9);
  EXPECT_EQ(p[2].Role, frSuperEnd);
  EXPECT_EQ(T.GetHeight(p), 16) << "an exponent does not count in the height";
  // x^(2^3): the inner power shrinks again, and the whole exponent is
  // lifted until its bottom is on x's axis.
  const TFormatList pp = Format({cwVariable, X, cwConstant, cwConstant, opPower, opPower}, {2, 3});
  ExpectBoxes(pp, {{"", {0, -9, 23, 16}}, {"x", {0, 0, 9, 16}}, {"", {9, -9, 23, 8}},
                   {"2", {9, -6, 16, 8}}, {"3", {16, -9, 23, 2}}});
  EXPECT_EQ(pp[4].Size, 6);
}

TEST_F(FormattedLayout, RootsAndAbsoluteValues) {
  // sqrt(x): the radical takes x's box 2 higher and 1 lower; x moves right
  // by half that height + 2.
  const TFormatList r = Format({cwVariable, X, fwSqrt});
  ExpectBoxes(r, {{"", {0, -2, 20, 17}}, {"x", {11, 0, 20, 16}}});
  EXPECT_EQ(r[0].Kind, bkRadical);
  EXPECT_EQ(r[0].Width, 20);
  // |x|: two bars 7 wide, as tall as x, ending 2 below it.
  const TFormatList a = Format({cwVariable, X, fwAbs});
  ExpectBoxes(a, {{"", {0, 0, 23, 18}}, {"", {0, 2, 7, 18}}, {"x", {7, 0, 16, 16}},
                  {"", {16, 2, 23, 18}}});
  EXPECT_EQ(a[1].Kind, bkAbsBar);
  EXPECT_EQ(a[3].Kind, bkAbsBar);
}

TEST_F(FormattedLayout, FunctionCallsUseTheDisplayNames) {
  // SIN(x) shows the bold name "sin", 2 wider, and x in text parentheses.
  const TFormatList s = Format({cwVariable, X, fwSin});
  ExpectBoxes(s, {{"", {0, 0, 53, 16}}, {"sin", {0, 0, 23, 16}}, {"", {23, 0, 53, 16}},
                  {"(", {23, 0, 33, 16}}, {"x", {33, 0, 42, 16}}, {")", {43, 0, 53, 16}}});
  EXPECT_EQ(s[1].Style, fsBold);
  // sin(x)^2 puts the exponent on the name and the arguments after it.
  const TFormatList s2 = Format({cwVariable, X, fwSin, cwConstant, opPower}, {2});
  ASSERT_EQ(s2.size(), 8u);
  EXPECT_EQ(s2[2].Text, "sin");
  EXPECT_EQ(s2[3].Text, "2");
  EXPECT_EQ(s2[3].Box.Left, 23);
  EXPECT_EQ(s2[3].Box.Top, -4);
  EXPECT_EQ(s2[5].Text, "(");
  EXPECT_EQ(s2[5].Box, (TFormatBox{30, 0, 40, 16}));

  struct Case {
    int32_t Word, Sub;
    const char* Name;
  } names[] = {{fwLog10, 0, "log"}, {fwBessel, 3, "J_0"}, {fwOneArgumentFamily, 26, "Ceil"},
               {fwTwoArgumentFamily, 4, "MOD"}, {fwThreeArgumentFamily, 3, "RANDOM"},
               {fwComplexFunction, 5, "angleDeg"}, {fwBessel, 9, ""}};
  for (const Case& c : names) EXPECT_EQ(FunctionDisplayName(c.Word, c.Sub), c.Name);

  // Bessel_J0(x): the sub-code operand picks the name; "J_0" is 6 + 5 + 3
  // wide (the subscript at 8/9) and 2 more as a name.
  const TFormatList j = Format({cwConstant, cwVariable, X, fwBessel}, {3});
  ASSERT_GE(j.size(), 2u);
  EXPECT_EQ(j[1].Text, "J_0");
  EXPECT_EQ(j[1].Box, (TFormatBox{0, 0, 16, 16}));
  // MOD(a, b): the separator ", " follows a, b follows the separator.
  const TFormatList m = Format({cwConstant, cwVariable, A, cwVariable, B, fwTwoArgumentFamily}, {4});
  ASSERT_FALSE(m.empty());
  // a 9, ", " 15, b 9 = 33; parentheses 10 each and 1 gap = 54; "MOD" 23.
  EXPECT_EQ(m[0].Box, (TFormatBox{0, 0, 77, 16}));
  // An unknown sub-code is a syntax error.
  EXPECT_TRUE(Format({cwConstant, cwVariable, X, fwBessel}, {9}).empty());
  EXPECT_EQ(T.ErrorCode, 9);
}

TEST_F(FormattedLayout, GreekAndSubscriptedNames) {
  const TFormatList g = Format({cwVariable, Alpha1});
  ASSERT_EQ(g.size(), 1u);
  EXPECT_EQ(g[0].Text, "a_1");
  EXPECT_EQ(g[0].Style, fsSymbol);
  EXPECT_EQ(g[0].Width, 14);
}

// The imaginary unit is written with the document's letter.
TEST_F(FormattedLayout, TheImaginaryUnitIsTheDocumentsLetter) {
  const std::string saved = Settings.ImaginaryUnit;
  for (const char* letter : {"j", "i"}) {
    Settings.ImaginaryUnit = letter;
    const TFormatList unit = Format({cwImaginaryUnit});
    ASSERT_EQ(unit.size(), 1u);
    EXPECT_EQ(unit[0].Text, letter);
  }
  Settings.ImaginaryUnit = saved;
}

TEST_F(FormattedLayout, NumbersInTheirShortestForm) {
  struct Case {
    double X;
    const char* Text;
  } cases[] = {{3, "3"}, {0.25, "0.25"}, {2.5e-7, "2.5E-7"}, {1234567, "1.2346E6"}};
  for (const Case& c : cases) EXPECT_EQ(NumberText(c.X), c.Text) << c.X;
  // A number with an exponent is drawn as mantissa x 10 and a raised
  // exponent: wider by "x10 " + 1 - "E", 2 taller each way.
  const TFormatList n = Format({cwConstant}, {2.5e-7});
  ASSERT_EQ(n.size(), 1u);
  EXPECT_EQ(n[0].Kind, bkExponentNumber);
  EXPECT_EQ(n[0].Box, (TFormatBox{0, -2, 60, 18}));
  const TFormatList pi = Format({cwConstant}, {3.14159265359});
  ASSERT_EQ(pi.size(), 1u);
  EXPECT_EQ(pi[0].Kind, bkPi);
  // The compiler's pi is the full constant: also drawn as the letter.
  const TFormatList fullPi = Format({cwConstant}, {3.141592653589793});
  ASSERT_EQ(fullPi.size(), 1u);
  EXPECT_EQ(fullPi[0].Kind, bkPi);
  EXPECT_EQ(Format({cwConstant}, {3.1416}).front().Kind, bkText);
}

TEST_F(FormattedLayout, StatementsThatShowNothingOrFail) {
  Eq.More().Label = 99999;
  EXPECT_TRUE(Format({cwVariable, A}).empty());
  EXPECT_EQ(T.ErrorCode, 0);
  Eq.More().Label = 0;
  // A jump to an If-block label shows nothing and arms the Else line.
  EXPECT_TRUE(Format({cwGoto, 30001}).empty());
  EXPECT_EQ(T.PendingElseMarker, 30001);
  // Two operands and no operator.
  EXPECT_TRUE(Format({cwVariable, A, cwVariable, B}).empty());
  EXPECT_EQ(T.ErrorCode, 9);
  // An operator short of operands.
  EXPECT_TRUE(Format({cwVariable, A, opPlus}).empty());
  EXPECT_EQ(T.ErrorCode, 3);
  // One constant is one record.
  EXPECT_EQ(Format({cwConstant}, {3}).size(), 1u);
  EXPECT_EQ(T.ErrorCode, 0);
}

TEST_F(FormattedLayout, TallParenthesesAreArcs) {
  // (a/b + c)·x: the sum is taller than a line, so the product draws arcs at
  // least 7 wide around it.
  const TFormatList f = Format({cwVariable, A, cwVariable, B, opDivide, cwVariable, C, opPlus,
                                cwVariable, X, opTimes});
  bool arcs = false;
  for (const TFormatRec& r : f)
    if (r.Kind == bkLeftArc) {
      arcs = true;
      EXPECT_EQ(r.Width, 7);
      EXPECT_EQ(r.Height, 36);
    }
  EXPECT_TRUE(arcs);
}

}  // namespace
}  // namespace kov

namespace kov {
namespace {

TEST_F(FormattedLayout, ConditionsListsAndArrays) {
  // (a > b): sub-code 3 below both operands; " > " is 3·6 + 3 = 21 wide.
  const TFormatList rel = Format({cwConstant, cwVariable, A, cwVariable, B, fwRelation}, {3});
  // The closing parenthesis starts 1 right of b.
  ExpectBoxes(rel, {{"", {0, 0, 60, 16}}, {"(", {0, 0, 10, 16}}, {"", {10, 0, 49, 16}},
                    {"a", {10, 0, 19, 16}}, {" > ", {19, 0, 40, 16}}, {"b", {40, 0, 49, 16}},
                    {")", {50, 0, 60, 16}}});
  EXPECT_TRUE(Format({cwVariable, A, cwVariable, B, fwRelation}).empty());
  EXPECT_EQ(T.ErrorCode, 89) << "a condition needs its sub-code";

  // Max(a, b, c): count 3 on top, sub-code 2 below the arguments; the name
  // "Max" is 21 + 2 wide; a 9, ", " 15, b 9, ", " 15, c 9 = 57, with the
  // parentheses 10 + 57 + 1 + 10 = 78.
  const TFormatList mx = Format({cwConstant, cwVariable, A, cwVariable, B, cwVariable, C,
                                 cwConstant, fwListFunction}, {2, 3});
  ASSERT_GE(mx.size(), 2u);
  EXPECT_EQ(mx[1].Text, "Max");
  EXPECT_EQ(mx[0].Box, (TFormatBox{0, 0, 101, 16}));

  // IF(a, b, x, c, a): "If " (21, no extra) and the five arguments
  // separated by ", " records placed as operators.
  const TFormatList iff = Format({cwVariable, A, cwVariable, B, cwVariable, X, cwVariable, C,
                                  cwVariable, A, fwIf});
  ASSERT_GE(iff.size(), 3u);
  EXPECT_EQ(iff[1].Text, "If ");
  EXPECT_EQ(iff[1].Box, (TFormatBox{0, 0, 21, 16}));
  EXPECT_EQ(iff[2].Box.Left, 21);

  // A[3]: mode 1, the index "3" at size 10 drops by 6 to the name's bottom
  // and starts 2 left of the name's right edge; the name's box takes it in.
  T.Sources.StringConstant = [](int32_t) { return std::string("A"); };
  Eq.More().Strings = {1};
  const TFormatList el = Format({cwString, cwConstant, cwConstant, cwConstant, fwArrayElement},
                                {1, 3, 2});
  ASSERT_EQ(el.size(), 3u);
  EXPECT_EQ(el[0].Text, "A");
  EXPECT_EQ(el[0].Box, (TFormatBox{0, 0, 16, 16}));
  EXPECT_EQ(el[2].Text, "3");
  EXPECT_EQ(el[2].Size, 10);
  EXPECT_EQ(el[2].Box, (TFormatBox{7, 6, 16, 16}));
  // An index count below 1 is a syntax error.
  EXPECT_TRUE(Format({cwString, cwConstant, cwConstant, fwArrayElement}, {1, 1}).empty());
  EXPECT_EQ(T.ErrorCode, 3);
}

}  // namespace
}  // namespace kov

namespace kov {
namespace {

TEST(FormattedUnits, ExponentsAreRaisedInUnitsTexts) {
  struct Case {
    std::string In, Out;
    const char* Why;
  } cases[] = {
      {"[m/s^2]", "m/s\x05" "2\x06", "brackets go, the exponent runs to the end"},
      {"kg*m^2/s^2", "kg*m\x05" "2\x06/s\x05" "2\x06", "a \"/\" ends the exponent"},
      {"m^(2)", "m\x05" "2\x06", "parentheses around a plain exponent go"},
      {"m^(a+b)", "m\x05(a+b)\x06", "parentheses around a sum stay"},
      {"s^\xC0" "1", "s\x05-1\x06", "a unary minus in the exponent becomes \"-\""},
      {" kJ ", "kJ", "trimmed"},
  };
  for (const Case& c : cases) EXPECT_EQ(UnitsText(c.In), c.Out) << c.Why;
}

TEST_F(FormattedLayout, ConstantsShowTheirUnits) {
  // 3 [m]: the units record " [m]" measures blank, "[" and "m" (the "]"
  // and the marks are not measured): 18 + 3 = 21; the join puts an empty
  // name of 5 in front and a blank of 9 between.
  T.Sources.StringConstant = [](int32_t) { return std::string("m"); };
  Eq.ConstantUnits = {7};
  const TFormatList c = Format({cwConstant}, {3});
  ASSERT_EQ(c.size(), 6u);
  EXPECT_EQ(c[0].Box, (TFormatBox{0, 0, 44, 16}));
  EXPECT_EQ(c[5].Kind, bkUnits);
  EXPECT_EQ(c[5].Text, "\x18 [m]\x19");
  EXPECT_EQ(c[5].Box, (TFormatBox{23, 0, 44, 16}));
  T.ShowConstantUnits = false;
  EXPECT_EQ(Format({cwConstant}, {3}).size(), 1u);
}

}  // namespace
}  // namespace kov

// The engine reads the code that the compiler writes: the order of
// operands, sub-codes and counts is the compiler's own.
#include "core/WorkspaceState.h"
#include "e2e/E2eSupport.h"
#include "core/RoutineRecords.h"
#include <algorithm>

namespace kov {
namespace {

const TEquationRec* CompiledEquation(const std::string& leftSide) {
  for (const TEquationRec* e = Workspace.MainProblem->Model.EquationList; e; e = e->Next)
    if (e->Text.rfind(leftSide, 0) == 0 || e->Text.rfind("~" + leftSide, 0) == 0) return e;
  return nullptr;
}

TEST_F(FormattedLayout, TypesetsWhatTheCompilerWrites) {
  const TBatchResult run = kovtest::SolveFresh(
      "y = a/b/c + sin(x)^2\nz = Ceil(x) + MOD(a, b) - sqrt(x)\na=1\nb=2\nc=3\nx=1.5\n", true);
  ASSERT_EQ(run.ExitCode, 0) << run.ErrorOutput;
  T.Sources = WorkspaceFormatSources();
  const TEquationRec* y = CompiledEquation("y=");
  ASSERT_NE(y, nullptr);
  const TFormatList ly = T.FormatEquation(*y, 0, 0);
  ASSERT_EQ(T.ErrorCode, 0);
  ASSERT_FALSE(ly.empty());
  std::string names, fractionDenominator;
  bool seenBar = false, squareOnSin = false;
  for (size_t k = 0; k < ly.size(); ++k) {
    const TFormatRec& r = ly[k];
    if (r.Kind == bkFractionBar || r.Kind == bkWidestBar) seenBar = true;
    else if (seenBar && fractionDenominator.size() < 9 && r.Size > 0) fractionDenominator += r.Text;
    if (r.IsFuncName) names += r.Text + ";";
    if (r.Text == "sin" && k + 1 < ly.size()) squareOnSin = ly[k + 1].Text == "2" && ly[k + 1].Role == frSuperEnd;
  }
  EXPECT_EQ(fractionDenominator.substr(0, 5), "b \xB7 c") << "a/b/c is a over b·c";
  EXPECT_EQ(names, "sin;");
  EXPECT_TRUE(squareOnSin) << "sin(x)^2 raises the 2 on the name";

  const TEquationRec* z = CompiledEquation("z=");
  ASSERT_NE(z, nullptr);
  const TFormatList lz = T.FormatEquation(*z, 0, 0);
  ASSERT_EQ(T.ErrorCode, 0);
  std::string zNames;
  bool radical = false;
  for (const TFormatRec& r : lz) {
    if (r.IsFuncName) zNames += r.Text + ";";
    radical = radical || r.Kind == bkRadical;
  }
  EXPECT_EQ(zNames, "Ceil;MOD;");
  EXPECT_TRUE(radical);
}

}  // namespace
}  // namespace kov

namespace kov {
namespace {

// Statements of a Procedure as the compiler writes them: Print shows its
// items without its file name, and WARNING shows a value of 0 as written.
TEST_F(FormattedLayout, ProcedureStatementsShowWhatWasWritten) {
  const TBatchResult run = kovtest::SolveFresh(
      "PROCEDURE P(x : y)\n"
      "  Print 'out.txt', x, x\n"
      "  CALL WARNING('abc', 0)\n"
      "  CALL WARNING('def', 5)\n"
      "  CALL WARNING('ghi')\n"
      "  y = x\n"
      "END\n"
      "CALL P(2 : z)\n",
      true);
  ASSERT_EQ(run.ExitCode, 0) << run.ErrorOutput;
  T.Sources = WorkspaceFormatSources();
  const int32_t index = FindRoutine("P");
  ASSERT_GT(index, 0);
  std::vector<std::string> lines;
  for (const auto& e : Routine(index)->Statements) {
    if (!e) continue;
    const TFormatList l = T.FormatEquation(*e, 0, 1);
    EXPECT_EQ(T.ErrorCode, 0) << e->Text;
    std::string shown;
    for (const TFormatRec& r : l)
      if (r.Size > 0) shown += r.Text;
    lines.push_back(shown);
  }
  auto has = [&](const std::string& want) {
    return std::find(lines.begin(), lines.end(), want) != lines.end();
  };
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  // The Procedure's locals are not named by the main program's sources:
  // the items show as "?"; what matters is that they are the two items.
  EXPECT_TRUE(has("Print x, x") || has("Print?, ?")) << all;
  EXPECT_TRUE(has("Call WARNING('abc', 0)")) << all;
  EXPECT_TRUE(has("Call WARNING('def', 5)")) << all;
  EXPECT_TRUE(has("Call WARNING('ghi')")) << all;
  EXPECT_EQ(all.find("out.txt"), std::string::npos) << all;
}

TEST_F(FormattedLayout, PropertyCallsNameTheirInputs) {
  const TBatchResult run = kovtest::SolveFresh(
      "h1 = Enthalpy(Water, T=25, P=101.3)\nm1 = MolarMass(Water)\n"
      "d1 = Density(Water, T=25, P=101.3) + Cp(Water, T=25, P=101.3)\n", true);
  ASSERT_EQ(run.ExitCode, 0) << run.ErrorOutput;
  struct Case {
    const char* Left;
    std::string Shown;  // the texts of the visible records in order
  } cases[] = {
      {"h1=", "h1  =  h(Water, T =25, P =101.3)"},
      {"m1=", "m1  =  MolarMass(Water)"},
      {"d1=", "d1  =  r(Water, T =25, P =101.3) + Cp(Water, T =25, P =101.3)"},
  };
  T.Sources = WorkspaceFormatSources();
  T.ShowConstantUnits = false;
  for (const Case& c : cases) {
    const TEquationRec* e = CompiledEquation(c.Left);
    ASSERT_NE(e, nullptr) << c.Left;
    const TFormatList l = T.FormatEquation(*e, 0, 0);
    EXPECT_EQ(T.ErrorCode, 0) << c.Left;
    std::string shown;
    for (const TFormatRec& r : l)
      if (r.Size > 0) shown += r.Text;
    EXPECT_EQ(shown, c.Shown) << c.Left;
  }
}

TEST_F(FormattedLayout, PropertyCallBoxes) {
  // h(Water, T = a): "h" 9 + 2; the row: "Water" 30 + 3 + 2 = 35, the label
  // ", T =" 5·6 + 3 = 33 from 35 to 68, a 6 left of its right edge at 62;
  // the parentheses make the row 10 + 71 + 1 + 10 = 92.
  // (All before the name's 11 moves them right.)
  const int32_t kinds[4] = {0, 1, 0, 0};
  TFormatList row = T.PropertyCall("h", TFormatList{T.NewFormatRec("'Water'", 12, fsPlain)},
                                   {TFormatList{T.NewFormatRec("a", 12, fsPlain)}}, kinds);
  ASSERT_FALSE(row.empty());
  EXPECT_EQ(row[0].Box, (TFormatBox{0, 0, 103, 16}));
  std::vector<std::string> texts;
  for (const TFormatRec& r : row)
    if (r.Size > 0) texts.push_back(r.Text);
  EXPECT_EQ(texts, (std::vector<std::string>{"h", "(", "Water", ", T =", "a", ")"}));
  for (const TFormatRec& r : row) {
    if (r.Text == "a") {
      EXPECT_EQ(r.Box, (TFormatBox{83, 0, 92, 16}));
    }
  }
}

}  // namespace
}  // namespace kov


namespace kov {
namespace {

TEST_F(FormattedLayout, UserFunctionCalls) {
  const TBatchResult run = kovtest::SolveFresh(
      "FUNCTION Area(w, h)\n Area := w*h\nEND\ny = Area(2, x) + 1\nx=3\n", true);
  ASSERT_EQ(run.ExitCode, 0) << run.ErrorOutput;
  T.Sources = WorkspaceFormatSources();
  const TEquationRec* e = CompiledEquation("y=");
  std::string texts;
  for (const TEquationRec* q = Workspace.MainProblem->Model.EquationList; q; q = q->Next)
    texts += q->Text + "|";
  ASSERT_NE(e, nullptr) << texts;
  const TFormatList l = T.FormatEquation(*e, 0, 0);
  ASSERT_EQ(T.ErrorCode, 0);
  std::string shown;
  for (const TFormatRec& r : l)
    if (r.Size > 0) shown += r.Text;
  EXPECT_EQ(shown, "y  =  Area(2, x) + 1");

  // Area(2, x) by hand: "2" 9, ", " 15 from 10 to 25, x from 26 to 35;
  // parentheses 10 + 35 + 1 + 10 = 56; the name 4·6 + 3 = 27, + 3 = 30.
  std::vector<TFormatList> args;
  args.push_back(TFormatList{T.NewFormatRec("2", 12, fsPlain)});
  args.push_back(TFormatList{T.NewFormatRec("x", 12, fsPlain)});
  const TFormatList call = T.CallDisplay("Area", std::move(args));
  EXPECT_EQ(call[0].Box, (TFormatBox{0, 0, 86, 16}));
  EXPECT_EQ(call[1].Box, (TFormatBox{0, 0, 30, 16}));
}

}  // namespace
}  // namespace kov

namespace kov {
namespace {

TEST_F(FormattedLayout, BlockLinesOfRoutines) {
  // "If  (a > b)  Then": "If  " is 4·6 + 3 = 27 wide, the condition 60,
  // "  Then" 6·6 + 3 = 39 after the condition's last record.
  TEquationRec target;
  Eq.More().IfTargets = 1;
  Eq.More().IfThen = &target;
  target.More().Label = 30002;
  Eq.Constants.assign({3.0, 0.0});
  Eq.Code = {cwConstant, cwLocal, 1, cwLocal, 2, fwRelation, cwConstant, opEquals};
  T.Sources.LocalName = [](int32_t n) { return std::string(n == 1 ? "a" : "b"); };
  T.IndentLevel = 0;
  const TFormatList line = T.FormatEquation(Eq, 0, 1);
  ASSERT_EQ(T.ErrorCode, 0);
  std::string shown;
  for (const TFormatRec& r : line)
    if (r.Size > 0) shown += r.Text;
  EXPECT_EQ(shown, "If  (a > b)  Then");
  EXPECT_EQ(line[0].Box, (TFormatBox{0, 0, 126, 16}));
  EXPECT_TRUE(line[0].IsBlockLine);
  EXPECT_EQ(T.IndentLevel, 1) << "the statements after it are one level in";
  EXPECT_EQ(line[0].Indent, 0) << "the If line itself stays at the outer level";

  // The jump back to a Repeat line is "Until C" and ends the level.
  target.More().Label = 32001;
  const TFormatList until = T.FormatEquation(Eq, 0, 1);
  shown.clear();
  for (const TFormatRec& r : until)
    if (r.Size > 0) shown += r.Text;
  EXPECT_EQ(shown, "Until (a > b)");
  EXPECT_EQ(T.IndentLevel, 0);

  // Repeat and EndIf lines come from the statement labels.
  Eq.More().IfTargets = 0;
  Eq.More().Label = 32001;
  const TFormatList rep = T.FormatEquation(Eq, 0, 1);
  ASSERT_EQ(rep.size(), 1u);
  EXPECT_EQ(rep[0].Text, "Repeat");
  EXPECT_EQ(T.IndentLevel, 1);
  Eq.More().Label = 30002;
  const TFormatList endif = T.FormatEquation(Eq, 0, 1);
  ASSERT_EQ(endif.size(), 1u);
  EXPECT_EQ(endif[0].Text, "EndIf");
  EXPECT_EQ(T.IndentLevel, 0);
}

}  // namespace
}  // namespace kov

namespace kov {
namespace {

TEST_F(FormattedLayout, ErrorCallsShowTheirMessage) {
  struct Case {
    std::string Message;
    std::vector<int32_t> Code;
    std::vector<long double> Constants;
    std::string Shown;
  } cases[] = {
      {"x must be positive", {cwConstant, cwConstant, cwVariable, X, fwErrorWarning, cwVariable, A, opEquals},
       {1, 5}, "Call ERROR('x must be positive', x)"},
      // A call without a value is compiled with the blank value, not shown.
      {"careful", {cwConstant, cwConstant, cwConstant, fwErrorWarning}, {20, 5, BlankValue},
       "Call WARNING('careful')"},
      // A value written as 0 is shown like any other.
      {"careful", {cwConstant, cwConstant, cwConstant, fwErrorWarning}, {20, 5, 0},
       "Call WARNING('careful', 0)"},
      {"a message of thirty-one letters", {cwConstant, cwConstant, cwConstant, fwErrorWarning},
       {1, 5, BlankValue}, "Call ERROR('a message of thirty\x96" "one le..')"},
  };
  for (const Case& c : cases) {
    T.Sources.StringConstant = [&](int32_t n) { return n == 5 ? c.Message : std::string(); };
    Eq.Code = c.Code;
    Eq.Constants.assign(c.Constants.begin(), c.Constants.end());
    const TFormatList l = T.FormatEquation(Eq, 0, 0);
    EXPECT_EQ(T.ErrorCode, 0) << c.Shown;
    std::string shown;
    for (const TFormatRec& r : l)
      if (r.Size > 0) shown += r.Text;
    EXPECT_EQ(shown, c.Shown);
  }
}

}  // namespace
}  // namespace kov

namespace kov {
namespace {

TEST_F(FormattedLayout, PolarFormAndUnitSystem) {
  // a∠b: the angle sign of the Symbol font between blanks, 3·6 + 3 = 21.
  const TFormatList p = Format({cwConstant, cwVariable, A, cwVariable, B, fwPolarToRect}, {1});
  ExpectBoxes(p, {{"", {0, 0, 39, 16}}, {"a", {0, 0, 9, 16}}, {" \xD0 ", {9, 0, 30, 16}},
                  {"b", {30, 0, 39, 16}}});
  EXPECT_EQ(p[2].Style, fsSymbol);
  T.Sources.UnitSystemKeyword = [](int32_t n) { return std::string(n == 2 ? "SI" : "ENG"); };
  const TFormatList u = Format({cwConstant, fwUnitSystemTest}, {2});
  ASSERT_EQ(u.size(), 1u);
  EXPECT_EQ(u[0].Text, "UnitSystem('SI')");
  EXPECT_EQ(u[0].Style, fsBold);
}

}  // namespace
}  // namespace kov

namespace kov {
namespace {

TEST_F(FormattedLayout, ConversionsShowTheFactorAndTheUnits) {
  // [0.3048 · ft/m]: the factor 39 wide, " · " from 40 to 62, the units
  // fraction 19 wide lowered by 1 so that its bar (axis 9) meets the
  // operator's axis 8; square brackets 7 wide around a height of 36.
  T.Sources.StringConstant = [](int32_t n) { return std::string(n == 5 ? "ft" : "m"); };
  const TFormatList c = Format({cwConstant, cwConstant, cwConstant, fwConvert},
                               {0.3048, 24002 + 5, 24002 + 6});
  ASSERT_EQ(T.ErrorCode, 0);
  ASSERT_EQ(c.size(), 10u);
  EXPECT_EQ(c[0].Box, (TFormatBox{0, -10, 96, 26}));
  EXPECT_EQ(c[1].Kind, bkSquareBracket);
  EXPECT_EQ(c[1].Box, (TFormatBox{0, -10, 7, 26}));
  EXPECT_EQ(c[3].Text, "0.3048");
  EXPECT_EQ(c[3].Box, (TFormatBox{7, 0, 46, 16}));
  EXPECT_EQ(c[6].Text, "ft");
  EXPECT_EQ(c[6].Box, (TFormatBox{71, -10, 86, 6}));
  EXPECT_EQ(c[8].Text, "m");
  EXPECT_EQ(c[8].Box, (TFormatBox{74, 10, 83, 26}));
  EXPECT_EQ(c[9].Kind, bkSquareBracket);
  EXPECT_EQ(c[9].Box, (TFormatBox{89, -10, 96, 26}));
  EXPECT_FALSE(T.SquareBrackets) << "only the conversion uses brackets";

  // As the compiler writes it.
  const TBatchResult run = kovtest::SolveFresh("y = x*convert(ft, m)\nx=2\n", true);
  ASSERT_EQ(run.ExitCode, 0) << run.ErrorOutput;
  T.Sources = WorkspaceFormatSources();
  const TEquationRec* e = CompiledEquation("y=");
  ASSERT_NE(e, nullptr);
  const TFormatList l = T.FormatEquation(*e, 0, 0);
  ASSERT_EQ(T.ErrorCode, 0);
  std::string shown;
  for (const TFormatRec& r : l)
    if (r.Size > 0 && !r.Text.empty()) shown += r.Text + "|";
  EXPECT_EQ(shown, "y|  =  |x| \xB7 |0.3048| \xB7 |ft|m|");
}

}  // namespace
}  // namespace kov

namespace kov {
namespace {

TEST_F(FormattedLayout, NamedOperandsLabelsAndAngleMarks) {
  struct Case {
    std::vector<int32_t> Code;
    std::vector<double> Constants;
    std::string Text;
    int Right;
    const char* Why;
  } cases[] = {
      {{cwTableRun}, {}, "TableRun#", 57, "9 characters"},
      {{cwTableName}, {}, "TableName$", 63, ""},
      {{cwLoopNumber}, {}, "Loop#", 33, ""},
      {{cwImaginaryUnit}, {}, "j", 9, "the document's letter (the factory one here)"},
      {{cwImaginaryVariable, X}, {}, "x", 9, "the imaginary part of x shows x"},
      {{cwPixelsPerInch}, {}, "PixelsperInch#", 87, ""},
      {{cwConstant, cwDegreesMark}, {30}, "30\xB0", 15 + 6, "the degree sign widens the box"},
      {{cwConstant, cwRadiansMark}, {2}, "2rad", 9 + 18, "\"rad\" widens it too, or a product's dot is drawn under it"},
  };
  for (const Case& c : cases) {
    const TFormatList l = Format(c.Code, c.Constants);
    ASSERT_EQ(l.size(), 1u) << c.Text;
    EXPECT_EQ(l[0].Text, c.Text) << c.Why;
    EXPECT_EQ(l[0].Box.Right, c.Right) << c.Text << ": " << c.Why;
  }
  // 2rad·x: the product's dot stands after "2rad" (4·6 + 3 = 27 wide), not
  // under "rad".
  const TFormatList product = Format({cwConstant, cwRadiansMark, cwVariable, X, opTimes}, {2});
  ASSERT_EQ(T.ErrorCode, 0);
  ASSERT_GE(product.size(), 4u);
  EXPECT_EQ(product[1].Text, "2rad");
  EXPECT_EQ(product[2].Text, std::string(" ") + MiddleDot + " ");
  EXPECT_GT(product[2].Box.Left, 27);
  // A labelled statement shows the label, underlined, in front of it:
  // "12:" is 3·6 + 3 = 21 wide and a + b (42) follows it.
  Eq.More().Label = 12;
  const TFormatList labelled = Format({cwVariable, A, cwVariable, B, opPlus});
  ASSERT_EQ(T.ErrorCode, 0);
  ASSERT_GE(labelled.size(), 3u);
  EXPECT_EQ(labelled[0].Box, (TFormatBox{0, 0, 63, 16}));
  EXPECT_EQ(labelled[1].Text, "12:");
  EXPECT_EQ(labelled[1].Style, fsUnderline);
  EXPECT_EQ(labelled[3].Text, "a");
  EXPECT_EQ(labelled[3].Box.Left, 21);
  Eq.More().Label = 0;
  const TFormatList jump = Format({cwGoto, 12});
  ASSERT_EQ(jump.size(), 3u);
  EXPECT_EQ(jump[1].Text, "GoTo");
  EXPECT_EQ(jump[2].Text, "12");
  EXPECT_EQ(jump[2].Style, fsUnderline);
  EXPECT_EQ(jump[2].Box.Left, 27 + 6) << "6 right of \"GoTo\"";
}

}  // namespace
}  // namespace kov

namespace kov {
namespace {

// The visible texts of a list in order, each followed by "|".
std::string Shown(const TFormatList& l) {
  std::string s;
  for (const TFormatRec& r : l)
    if (r.Size > 0 && !r.Text.empty()) s += r.Text + "|";
  return s;
}

// Solves Text afresh and typesets every statement of the main program in
// order, as the window does; the visible texts of each statement.
std::vector<std::string> ShownMainStatements(TFormulaTypesetter& T, const std::string& text) {
  const TBatchResult run = kovtest::SolveFresh(text, true);
  EXPECT_EQ(run.ExitCode, 0) << run.ErrorOutput;
  T.Sources = WorkspaceFormatSources();
  std::vector<std::string> shown;
  for (const TEquationRec* e = Workspace.MainProblem->Model.EquationList; e; e = e->Next) {
    const TFormatList l = T.FormatEquation(*e, 0, 0);
    EXPECT_EQ(T.ErrorCode, 0) << e->Text;
    shown.push_back(Shown(l));
  }
  return shown;
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string all;
  for (const std::string& p : parts) all += p + "/";
  return all;
}

const TFormatRec* FindText(const TFormatList& l, const std::string& text) {
  for (const TFormatRec& r : l)
    if (r.Text == text) return &r;
  return nullptr;
}

TEST_F(FormattedLayout, SumsAndProductsWithLimits) {
  // SUM(x[i], i=1, 3): the summand "x_i" + 160 is 6 + 5 + 5 + 3 = 19 wide,
  // in text parentheses 40. The sign "S" at 24 is 15 wide, as wide as the
  // lower limit "i=1" (3·4 + 3 = 15), then 3 more: 18; 27 high, its middle
  // (13) moved onto the summand's axis (8): top -5, bottom 22. The lower limit
  // is centred under it, its bottom 8 below the sign's (30); the upper one
  // centred over it, its bottom 4 below the sign's top (-1); the summand
  // starts 4 right of the sign.
  const TFormatList s = T.SumOrProduct(false, "x[i]", "i", "1", "3");
  ASSERT_GE(s.size(), 4u);
  EXPECT_EQ(s[0].Box, (TFormatBox{0, -13, 62, 30}));
  EXPECT_EQ(s[1].Kind, bkSumSign);
  EXPECT_EQ(s[1].Style, fsSymbol);
  EXPECT_EQ(s[1].Box, (TFormatBox{0, -5, 18, 22}));
  EXPECT_EQ(s[2].Text, "i=1");
  EXPECT_EQ(s[2].Size, 9);
  EXPECT_EQ(s[2].Box, (TFormatBox{1, 18, 16, 30}));
  EXPECT_EQ(s[3].Text, "3");
  EXPECT_EQ(s[3].Box, (TFormatBox{5, -13, 12, -1}));
  const TFormatRec* x = FindText(s, "x_i\xA0");
  ASSERT_NE(x, nullptr) << Shown(s);
  EXPECT_EQ(x->Box, (TFormatBox{32, 0, 51, 16}));
  EXPECT_EQ(Shown(s), "S|i=1|3|(|x_i\xA0|)|");

  // A product sign is 2 wider: max(17, 15) + 3 = 20.
  const TFormatList p = T.SumOrProduct(true, "x[i]", "i", "1", "3");
  EXPECT_EQ(p[1].Kind, bkProductSign);
  EXPECT_EQ(p[1].Box.Right - p[1].Box.Left, 20);

  // The summand text: operators get blanks (a product is a blank, a place to
  // break), names their subscripts, "^" a raised exponent.
  const TFormatList t = T.SummandText("a*x[i]^2-b/c");
  EXPECT_EQ(Shown(t), "a| |x_i\xA0|2| \x96 |b| / |c|");
  const TFormatRec* two = FindText(t, "2");
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->Role, frSuperStart);
  EXPECT_EQ(two->Size, 9);
  EXPECT_EQ(two->Box.Top, -4) << "raised by a quarter line";
}

TEST_F(FormattedLayout, SumsAsTheCompilerWritesThem) {
  const TBatchResult run = kovtest::SolveFresh(
      "s = sum(x[i]^2, i=1, 3) + 1\np = product(x[j]+k, j=2, 3)\nx[1]=1\nx[2]=2\nx[3]=3\nk=4\n", true);
  ASSERT_EQ(run.ExitCode, 0) << run.ErrorOutput;
  T.Sources = WorkspaceFormatSources();
  const TEquationRec* s = CompiledEquation("s=");
  ASSERT_NE(s, nullptr);
  const TFormatList ls = T.FormatEquation(*s, 0, 0);
  ASSERT_EQ(T.ErrorCode, 0);
  EXPECT_EQ(Shown(ls), "s|  =  |S|i=1|3|(|x_i\xA0|2|)| + |1|")
      << "the terms' code is passed over; the \"+ 1\" after the sum still shows";
  const TEquationRec* p = CompiledEquation("p=");
  ASSERT_NE(p, nullptr);
  const TFormatList lp = T.FormatEquation(*p, 0, 0);
  ASSERT_EQ(T.ErrorCode, 0);
  EXPECT_EQ(Shown(lp), "p|  =  |P|j=2|3|(|x_j\xA0| + |k|)|");
}

TEST_F(FormattedLayout, IntegralsWithAndWithoutLimits) {
  // INTEGRAL(x, t, 0, 2): the integrand in parentheses (0..30) and " dt"
  // after it (blank 9, "d" 9, "t" 1 apart). The sign at size 16·2/3 + 12 =
  // 22: 11/4 + 4 = 6 wide, 25·3/4 = 18 high, its middle (9) on the axis (8);
  // its box reaches 22·2/6 = 7 further. The limits are 4 smaller and 70 %
  // as wide (6): the upper one 1 right of the sign's width, its bottom at
  // the sign's top + 8 and its top 4 higher; the lower one at the sign's
  // width, 3 + 17·3/4 = 15 lower. The integrand starts 1 right of the limits.
  TFormatList lower{T.NewFormatRec("0", 12, fsPlain)};
  TFormatList upper{T.NewFormatRec("2", 12, fsPlain)};
  const TFormatList i =
      T.Integral(TFormatList{T.NewFormatRec("x", 12, fsPlain)}, "t", &lower, &upper);
  EXPECT_EQ(Shown(i), "\xBA|2|0|(|x|)| |d|t|");
  ASSERT_GE(i.size(), 2u);
  EXPECT_EQ(i[0].Box, (TFormatBox{0, -13, 72, 31}));
  EXPECT_EQ(i[1].Kind, bkIntegralSign);
  EXPECT_EQ(i[1].Size, 22);
  EXPECT_EQ(i[1].Box, (TFormatBox{0, -1, 13, 17}));
  const TFormatRec* two = FindText(i, "2");
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->Size, 8);
  EXPECT_EQ(two->Box, (TFormatBox{7, -13, 13, 7}));
  const TFormatRec* zero = FindText(i, "0");
  ASSERT_NE(zero, nullptr);
  EXPECT_EQ(zero->Box, (TFormatBox{6, 15, 12, 31}));
  const TFormatRec* open = FindText(i, "(");
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->Box, (TFormatBox{14, 0, 24, 16}));
  const TFormatRec* t = FindText(i, "t");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Box, (TFormatBox{63, 0, 72, 16}));

  // The table form has no limits: the integrand follows the sign's box.
  const TFormatList plain = T.Integral(TFormatList{T.NewFormatRec("x", 12, fsPlain)}, "t",
                                       nullptr, nullptr);
  EXPECT_EQ(Shown(plain), "\xBA|(|x|)| |d|t|");
  EXPECT_EQ(FindText(plain, "(")->Box.Left, 13);
}

TEST_F(FormattedLayout, IntegralsAsTheCompilerWritesThem) {
  const TBatchResult run = kovtest::SolveFresh(
      "y = integral(t^2, t, 0, 2)\nz = 1 + integral(1/t, t, 1, 2, 0.1)\n", true);
  ASSERT_EQ(run.ExitCode, 0) << run.ErrorOutput;
  T.Sources = WorkspaceFormatSources();
  struct Case {
    const char* Left;
    std::string Shown;
  } cases[] = {
      {"y=", "y|  =  |\xBA|2|0|(|t|2|)| |d|t|"},
      {"z=", "z|  =  |1| + |\xBA|2|1|1|t| |d|t|"},  // the fraction is in arcs
  };
  for (const Case& c : cases) {
    const TEquationRec* e = CompiledEquation(c.Left);
    ASSERT_NE(e, nullptr) << c.Left;
    const TFormatList l = T.FormatEquation(*e, 0, 0);
    EXPECT_EQ(T.ErrorCode, 0) << c.Left;
    EXPECT_EQ(Shown(l), c.Shown);
  }
  // Fractions in an integral's limits are written inline; after the last
  // integral they are stacked again.
  const TBatchResult inl = kovtest::SolveFresh(
      "y = integral(t, t, 0, a/b) + c/d\na=1\nb=2\nc=3\nd=4\n", true);
  ASSERT_EQ(inl.ExitCode, 0) << inl.ErrorOutput;
  const TEquationRec* ie = CompiledEquation("~y=");
  ASSERT_NE(ie, nullptr);
  const TFormatList il = T.FormatEquation(*ie, 0, 0);
  ASSERT_EQ(T.ErrorCode, 0);
  int slashes = 0, bars = 0;
  for (const TFormatRec& r : il) {
    if (r.Role == frInlineSlash) ++slashes;
    if (r.Role == frFractionBar) ++bars;
  }
  EXPECT_EQ(slashes, 1) << Shown(il);
  EXPECT_EQ(bars, 1) << Shown(il);
  EXPECT_FALSE(T.InlineSlash);

  // An integral whose record is missing is error 331.
  Eq.Code = {cwConstant, cwVariable, X, cwConstant, cwConstant, cwConstant, cwConstant, cwConstant,
             fwIntegral};
  Eq.Constants.assign({1, 4, 88881, 0, 1, 0});
  EXPECT_TRUE(T.FormatEquation(Eq, 0, 0).empty());
  EXPECT_EQ(T.ErrorCode, 331);
}

}  // namespace
}  // namespace kov

namespace kov {
namespace {

TEST_F(FormattedLayout, RoutineCallBoxes) {
  // Call  P(a, b : u, v): the arguments 1 apart from their separators, " :"
  // measured as " : " (21) before the first output; text parentheses around
  // 0..103 make 114; "Call  " 39 and "P" 9 in front, and 3 more.
  std::vector<TFormatList> args;
  for (const char* n : {"a", "b", "u", "v"}) args.push_back(TFormatList{T.NewFormatRec(n, 12, fsPlain)});
  const TFormatList c = T.RoutineCallDisplay("P", std::move(args), 2, true, 2);
  EXPECT_EQ(Shown(c), "Call  |P|(|a|, |b| :|u|, |v|)|");
  EXPECT_EQ(c[0].Box, (TFormatBox{0, 0, 165, 16}));
  EXPECT_EQ(FindText(c, "Call  ")->Box, (TFormatBox{0, 0, 39, 16}));
  EXPECT_EQ(FindText(c, "P")->Box, (TFormatBox{39, 0, 51, 16}));
  EXPECT_TRUE(FindText(c, "P")->IsFuncName);
  EXPECT_EQ(FindText(c, " :")->Box, (TFormatBox{97, 0, 118, 16}));
  EXPECT_EQ(FindText(c, "v")->Box, (TFormatBox{145, 0, 154, 16}));
  EXPECT_EQ(FindText(c, " :")->Kind, bkOperator) << "a place to break a long call";
}

TEST_F(FormattedLayout, ProcedureCallsShowOnceWithTheirOutputs) {
  const std::vector<std::string> shown = ShownMainStatements(
      T, "PROCEDURE P(a, b : c, d)\n c := a + b\n d := a - b\nEND\nCALL P(1, x : u, v)\nx = 2\n");
  // The CALL became one statement per output: the first shows nothing, the
  // second the whole call.
  EXPECT_EQ(shown, (std::vector<std::string>{"", "Call  |P|(|1|, |x| :|u|, |v|)|", "x|  =  |2|"}));
}

TEST_F(FormattedLayout, SubprogramCallsShowOnceWithTheirOutputs) {
  const std::string all = Joined(ShownMainStatements(
      T, "SUBPROGRAM S(a, b : c, d)\n c = a + b\n d = a*b\nEND\nCALL S(1, 2 : u, v)\n"));
  EXPECT_EQ(all, "/Call  |S|(|1|, |2| :|u|, |v|)|/");
}

TEST_F(FormattedLayout, ModuleCallsShowOnceWithTheirArguments) {
  // A Module's CALL brings the Module's equations into the main program
  // (shown with the Module, not here) and ties each argument to the
  // Module's variable: the ties show the call once, at the last of them.
  const std::string all = Joined(ShownMainStatements(
      T, "MODULE M(a, b : c)\n c = a*b\nEND\nCALL M(3, x/2 : w)\nx = 4\n"));
  // (x/2 is a stacked fraction, so the parentheses are arcs.)
  EXPECT_EQ(all, "//Call  |M|3|, |x|2| :|w|//x|  =  |4|/");
}

TEST_F(FormattedLayout, OutsideRoutineCalls) {
  T.Sources.ExternalFunctionName = [](int32_t n) { return std::string(n == 3 ? "MYF" : ""); };
  T.Sources.ExternalProcedureName = [](int32_t n) { return std::string(n == 4 ? "MYP" : ""); };
  T.Sources.StringConstant = [](int32_t n) { return std::string(n == 6 ? "mode" : "?"); };
  // MYF('mode', a, b): serial 3, text 6, a, b, count 3; the bold name is
  // 3·6 + 3 = 21 wide and the arguments start 2 pixels after it; the text
  // "'mode', " (8·6 + 3 = 51) and the arguments 2 pixels apart.
  const TFormatList f = Format({cwConstant, cwConstant, cwVariable, A, cwVariable, B, cwConstant,
                                fwOutsideFunction}, {3, 6, 3});
  ASSERT_EQ(T.ErrorCode, 0);
  EXPECT_EQ(Shown(f), "MYF|(|'mode', |a|, |b|)|");
  EXPECT_EQ(FindText(f, "MYF")->Box, (TFormatBox{0, 0, 21, 16}));
  EXPECT_EQ(FindText(f, "(")->Box.Left, 23);
  EXPECT_EQ(FindText(f, "a")->Box.Left, 23 + 10 + 51 + 2);
  // An unknown serial number shows "????".
  EXPECT_EQ(Shown(Format({cwConstant, cwConstant, cwVariable, A, cwConstant, fwOutsideFunction},
                         {9, 0, 2})),
            "????|(|a|)|");

  // u = MYP('mode', a, 1 input + 1, 2 outputs, serial 4, output 1) and the
  // same for v with output 2: the first shows nothing, the second the call.
  const std::vector<int32_t> call = {cwVariable, C, cwConstant, cwVariable, A, cwConstant,
                                     cwConstant, cwConstant, cwConstant, fwOutsideProcedure,
                                     opEquals};
  EXPECT_TRUE(Format(call, {6, 2, 2, 4, 1}).empty());
  EXPECT_EQ(T.ErrorCode, 0);
  std::vector<int32_t> second = call;
  second[1] = X;
  const TFormatList p = Format(second, {6, 2, 2, 4, 2});
  ASSERT_EQ(T.ErrorCode, 0);
  EXPECT_EQ(Shown(p), "Call  |MYP|(|'mode'|, |a| :|c|, |x|)|");
}

TEST_F(FormattedLayout, ArrayRangesShowOnce) {
  const TBatchResult run = kovtest::SolveFresh(
      "FUNCTION F(a, b, c)\n F := a + b + c\nEND\nx[1] = 1\nx[2] = 2\nx[3] = 3\n"
      "y = Max(x[1..3], 4)\nz = F(x[1..3])\n", true);
  ASSERT_EQ(run.ExitCode, 0) << run.ErrorOutput;
  T.Sources = WorkspaceFormatSources();
  struct Case {
    const char* Left;
    std::string Shown;
  } cases[] = {
      {"y=", "y|  =  |Max|(|x_1..3|, |4|)|"},
      {"z=", "z|  =  |F|(|x_1..3|)|"},
  };
  for (const Case& c : cases) {
    const TEquationRec* e = CompiledEquation(c.Left);
    ASSERT_NE(e, nullptr) << c.Left;
    const TFormatList l = T.FormatEquation(*e, 0, 0);
    EXPECT_EQ(T.ErrorCode, 0) << c.Left;
    EXPECT_EQ(Shown(l), c.Shown);
  }
  // The range is measured again: "x_1..3" is 6 + 4·5 + 3 = 29 wide.
  std::vector<TFormatList> args;
  for (const char* n : {"x_1", "x_2", "x_3", "b"}) args.push_back(TFormatList{T.NewFormatRec(n, 12, fsPlain)});
  T.ShowArrayRange(args, {0, -1, -1, 0});
  ASSERT_EQ(args.size(), 2u);
  EXPECT_EQ(args[0].front().Text, "x_1..3");
  EXPECT_EQ(args[0].front().Box, (TFormatBox{0, 0, 29, 16}));
  EXPECT_EQ(args[1].front().Text, "b");
}

TEST_F(FormattedLayout, DuplicatedEquationsShowOnceWithTheirLoops) {
  const std::vector<std::string> shown = ShownMainStatements(
      T, "DUPLICATE i = 1, 3\n x[i] = 2*i\nEND\n");
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0], "x_i|  =  |2| \xB7 |i|        |for |i| = |1  to  |3|");
  EXPECT_EQ(shown[1], "");
  EXPECT_EQ(shown[2], "");

  // The loop text after "a": eight blanks (51), "for " (27, a break
  // place) and the loop variable, both marked as the loop's; later loops
  // start with the list separator.
  TFormatList l{T.NewFormatRec("a", 12, fsPlain)};
  T.AppendLoopText(l, {{"i", "1", "3"}, {"j", "2", "N"}});
  EXPECT_EQ(Shown(l), "a|        |for |i| = |1  to  |3|, |j| = |2  to  |N|");
  const TFormatRec* f = FindText(l, "for ");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Box, (TFormatBox{60, 0, 87, 16}));
  EXPECT_EQ(f->Kind, bkOperator);
  EXPECT_TRUE(f->LoopPrefix);
  EXPECT_TRUE(FindText(l, "i")->LoopPrefix);
}

TEST_F(FormattedLayout, NamedConstantsShowTheirValueAndUnits) {
  T.Sources.NamedConstant = [](int32_t k, std::string& units) {
    units = k == 0 ? "m/s^2" : "";
    return k == 0 ? 9.80665 : std::numeric_limits<double>::quiet_NaN();
  };
  const TFormatList g = Format({cwNamedConstant, 0});
  ASSERT_EQ(T.ErrorCode, 0);
  // The value and its units are joined with a blank, as for constants; with
  // the units switched off the units record is empty.
  EXPECT_EQ(Shown(g), "9.80665| |\x18[m/s\x05" "2\x06]\x19|");
  T.ShowConstantUnits = false;
  EXPECT_EQ(Shown(Format({cwNamedConstant, 0})), "9.80665| |");
  EXPECT_EQ(Shown(Format({cwNamedConstant, 5})), "?| |");

  // As the compiler writes g#: in the current unit system.
  T.ShowConstantUnits = true;
  const TBatchResult run = kovtest::SolveFresh("y = 2*g#\n", true);
  ASSERT_EQ(run.ExitCode, 0) << run.ErrorOutput;
  T.Sources = WorkspaceFormatSources();
  const TEquationRec* e = CompiledEquation("y=");
  ASSERT_NE(e, nullptr);
  const TFormatList l = T.FormatEquation(*e, 0, 0);
  ASSERT_EQ(T.ErrorCode, 0);
  EXPECT_EQ(Shown(l), "y|  =  |2| \xB7 |9.807| |\x18[m/s\x05" "2\x06]\x19|");
}

TEST_F(FormattedLayout, ComplexPartsShowTheVariable) {
  T.Sources.VariableName = [](int32_t n) { return std::string(n == 1 ? "z_r" : "w_i"); };
  bool complex = true;
  T.Sources.ComplexMode = [&] { return complex; };
  EXPECT_EQ(Shown(Format({cwVariable, 1, cwVariable, 2, opEquals})), "z|  =  |w|");
  // A statement written for one part keeps the part's name.
  Eq.RealPartFirst = 1;
  EXPECT_EQ(Shown(Format({cwVariable, 1, cwVariable, 2, opEquals})), "z_r|  =  |w_i|");
  Eq.RealPartFirst = 0;
  complex = false;
  EXPECT_EQ(Shown(Format({cwVariable, 1})), "z_r|");

  // The compiler writes each complex variable as its real part followed by
  // its imaginary part: it shows once.
  const TBatchResult run = kovtest::SolveFresh("$COMPLEX ON\nz = 2 + 3*k\nw = z*z\n", true);
  ASSERT_EQ(run.ExitCode, 0) << run.ErrorOutput;
  T.Sources = WorkspaceFormatSources();
  const TEquationRec* e = CompiledEquation("~w=");
  ASSERT_NE(e, nullptr);
  const TFormatList l = T.FormatEquation(*e, 0, 0);
  ASSERT_EQ(T.ErrorCode, 0);
  EXPECT_EQ(Shown(l), "w|  =  |z| \xB7 |z|");
}

TEST_F(FormattedLayout, UnitsOfLocalsAndStringVariables) {
  T.ShowVariableUnits = true;
  T.Sources.LocalName = [](int32_t n) { return std::string(n == 1 ? "v" : "w"); };
  T.Sources.LocalUnits = [](int32_t n) { return std::string(n == 1 ? "m/s" : ""); };
  T.Sources.VariableUnits = [](int32_t n) { return std::string(n == A ? "U$" : "kg"); };
  T.Sources.StringVariableText = [](const std::string& name) {
    return std::string(name == "U$" ? "kPa" : "");
  };
  // v [m/s]: the units record is joined with a blank, as for constants.
  EXPECT_EQ(Shown(Format({cwLocal, 1})), "v| |\x18[m/s]\x19|");
  EXPECT_EQ(Shown(Format({cwLocal, 2})), "w|") << "no units, no brackets";
  EXPECT_EQ(Shown(Format({cwVariable, A})), "a| |\x18[kPa]\x19|") << "units held by U$";
  EXPECT_EQ(Shown(Format({cwVariable, B})), "b| |\x18[kg]\x19|");
}

TEST_F(FormattedLayout, TableFunctionsNameTheirTablesAndColumns) {
  T.Sources.TableName = [](int32_t ref) {
    return ref == -1 ? std::string("'Lookup 1'") : ref == 2 ? std::string("'steam.lkt'")
           : ref == 3 ? std::string("'steam_2-a.lkt'") : std::string();
  };
  T.Sources.ColumnName = [](int32_t, int32_t col) { return std::string(col == 2 ? "h" : "T"); };
  T.Sources.StringConstant = [](int32_t n) {
    return std::string(n == 1 ? "#2" : n == 2 ? "#1" : n == 3 ? "P" : "?");
  };
  // Lookup('Lookup 1', 3, 'h'): sub 1, table -1, row 3, column string 1 ("#2"), kind 1.
  const TFormatList lk = Format({cwConstant, cwConstant, opNegate, cwConstant, cwConstant,
                                 cwConstant, fwLookup}, {1, 1, 3, 1, 1});
  ASSERT_EQ(T.ErrorCode, 0);
  EXPECT_EQ(Shown(lk), "Lookup|(|'Lookup 1'|, |3|, |'h'|)|");
  // The bold name is 6·6 + 3 = 39 wide and 3 more.
  EXPECT_EQ(FindText(lk, "Lookup")->Box, (TFormatBox{0, 0, 42, 16}));
  // The row is set apart from the table's name: in the row of arguments
  // the name 'Lookup 1' (10·6 + 3 = 63) and ", " (2·6 + 3 = 15) end at 78,
  // and the row argument, made at 0, moves by 78·10/9 = 86; after the name
  // and "(" (42 + 10) it lies at 138..147, then ", " and 'h' (21) follow
  // without gaps, and ")" 1 after.
  EXPECT_EQ(FindText(lk, "'Lookup 1'")->Box, (TFormatBox{52, 0, 115, 16}));
  EXPECT_EQ(FindText(lk, "3")->Box, (TFormatBox{138, 0, 147, 16}));
  EXPECT_EQ(FindText(lk, "'h'")->Box, (TFormatBox{162, 0, 183, 16}));
  EXPECT_EQ(lk[0].Box, (TFormatBox{0, 0, 194, 16}));
  // A table's file name is drawn as written: "_" and "-" are its own
  // characters, not a subscript and a dash (15 characters: 15·6 + 3).
  const TFormatList named = Format({cwConstant, cwConstant, cwConstant, cwConstant, cwConstant,
                                    fwLookup}, {1, 3, 3, 1, 1});
  ASSERT_EQ(T.ErrorCode, 0);
  const TFormatRec* file = FindText(named, "'steam_2-a.lkt'");
  ASSERT_NE(file, nullptr) << Shown(named);
  EXPECT_EQ(file->Kind, bkString);
  EXPECT_EQ(file->Box.Right - file->Box.Left, 93);
  // A table that does not exist is error 66.
  EXPECT_TRUE(Format({cwConstant, cwConstant, cwConstant, cwConstant, cwConstant, fwLookup},
                     {1, 7, 3, 1, 1}).empty());
  EXPECT_EQ(T.ErrorCode, 66);
  EXPECT_EQ(T.HelpContext, 8);

  // Derivatives and interpolation in a table: the value given names its
  // column. Differentiate('steam.lkt', 'h', 'T', T = x): sub 6, table 2,
  // wanted string 1 ("#2": h), x column string 2 ("#1": T), marker 1, x.
  const TFormatList d = Format({cwConstant, cwConstant, cwConstant, cwConstant, cwConstant,
                                cwVariable, X, fwInterpolate}, {6, 2, 1, 2, 1});
  ASSERT_EQ(T.ErrorCode, 0);
  EXPECT_EQ(Shown(d), "Differentiate|(|'steam.lkt'|, |'h'|, |'T'|, |T = |x|)|");
  // By hand: the arguments in a row from 0 ('steam.lkt' 69, ", " 15, 'h'
  // 21, ", ", 'T' 21, ", ", "T = " 27, x 9) end at 192; the parentheses make
  // 10 + 192 + 1 + 10 = 213; the bold name is 13·6 + 3 + 3 = 84 wide.
  ASSERT_FALSE(d.empty());
  EXPECT_EQ(d[0].Box, (TFormatBox{0, 0, 297, 16}));
  EXPECT_EQ(FindText(d, "Differentiate")->Box, (TFormatBox{0, 0, 84, 16}));
  EXPECT_EQ(FindText(d, "T = ")->Box, (TFormatBox{250, 0, 277, 16}));
  EXPECT_EQ(FindText(d, "x")->Box, (TFormatBox{277, 0, 286, 16}));
  EXPECT_EQ(FindText(d, ")")->Box, (TFormatBox{287, 0, 297, 16}));
  // Written with the given column first (marker -1), it stays first.
  const TFormatList d2 = Format({cwConstant, cwConstant, cwConstant, cwConstant, cwConstant,
                                 opNegate, cwVariable, X, fwInterpolate}, {3, 2, 1, 2, 1});
  EXPECT_EQ(Shown(d2), "Interpolate|(|'steam.lkt'|, |'T'|, |'h'|, |T = |x|)|");

  // SumLookup('Lookup 1', 'P'): the column as 8000 + string 3; the rows 1 to
  // the last are not shown.
  const TFormatList s = Format({cwConstant, cwConstant, opNegate, cwConstant, cwConstant,
                                cwConstant, fwColumnStatistic}, {3, 1, 8003, 1, 99999});
  ASSERT_EQ(T.ErrorCode, 0);
  EXPECT_EQ(Shown(s), "SumLookup|(|'Lookup 1'|, |'P'|)|");

  // TableValue('Table 1', 2, 'P'): the table as written, the column as
  // 8000 + its string.
  Eq.More().Strings = {4};
  T.Sources.StringConstant = [](int32_t n) { return std::string(n == 4 ? "Table 1" : "P"); };
  EXPECT_EQ(Shown(Format({cwString, cwConstant, cwConstant, fwTableValue}, {2, 8003})),
            "TableValue|(|'Table 1'|, |2|, |'P'|)|");
}

TEST_F(FormattedLayout, LongEquationsBreakAtTheirOperatorsOnly) {
  // a + b·c − x/(a + b): "+", "·" and "−" of the top level are places to
  // break (kind 20); the "+" inside the fraction's denominator is not.
  const TFormatList l = Format({cwVariable, A, cwVariable, B, cwVariable, C, opTimes, opPlus,
                                cwVariable, X, cwVariable, A, cwVariable, B, opPlus, opDivide,
                                opMinus});
  ASSERT_EQ(T.ErrorCode, 0);
  std::vector<std::string> breaks;
  int plusInside = 0;
  for (const TFormatRec& r : l) {
    if (r.Kind == bkOperator) breaks.push_back(r.Text);
    if (r.Role == frPlus && r.Kind != bkOperator) ++plusInside;
  }
  EXPECT_EQ(breaks, (std::vector<std::string>{" + ", " \xB7 ", " \x96 "}));
  EXPECT_EQ(plusInside, 1);
  // The break places lie on one line, left to right.
  int last = -1;
  for (const TFormatRec& r : l)
    if (r.Kind == bkOperator) {
      EXPECT_GT(r.Box.Left, last);
      EXPECT_EQ(r.Box.Top, 0);
      last = r.Box.Left;
    }

  // Half-lines of an item: (2·P + step − 1) div step.
  struct Case {
    int Pixels, Step, Lines;
  } cases[] = {{16, 13, 3}, {13, 13, 2}, {40, 14, 6}, {0, 13, 0}};
  for (const Case& c : cases) EXPECT_EQ(LinesForHeight(c.Pixels, c.Step), c.Lines) << c.Pixels;
}

}  // namespace
}  // namespace kov

#include <fstream>

#include "TestTempFolder.h"
#include "app/CommandState.h"

namespace kov {
namespace {

TEST_F(FormattedLayout, TableFunctionsAsTheCompilerWritesThem) {
  kovtest::TTempFolder folder{"formatted"};
  const std::string file = (folder / "t.csv").string();
  {
    std::ofstream out(file, std::ios::binary);
    out << "1,10,100\n2,40,200\n3,90,300\n4,160,400\n";
  }
  const std::string t = "'" + file + "'";
  const TBatchResult run = kovtest::SolveFresh(
      "a = LOOKUP(" + t + ", 2, 2)\n"
      "b = INTERPOLATE(" + t + ", 'Column2', 'Column1', Column1=2.5)\n"
      "c = DIFFERENTIATE(" + t + ", 'Column2', 'Column1', Column2=50)\n"
      "d = LOOKUPROW(" + t + ", 2, 62.5)\n"
      "e = SumLookup(" + t + ", 'Column2')\n"
      "f = Interpolate2D(" + t + ", 'Column1', 'Column2', 'Column3', Column1=2, Column2=40)\n"
      "u$ = UnitsOf$(x)\nx = 3\ng = ConvertTemp(C, K, 25)\nr = Random(0, 1)\n", true);
  ASSERT_EQ(run.ExitCode, 0) << run.ErrorOutput;
  T.Sources = WorkspaceFormatSources();
  T.ShowConstantUnits = false;
  struct Case {
    const char* Left;
    std::string Shown;
  } cases[] = {
      // A column given by number is shown by its name.
      {"~a=", "a|  =  |Lookup|(|'t.csv'|, |2|, |'Column2'|)|"},
      {"~b=", "b|  =  |Interpolate|(|'t.csv'|, |'Column2'|, |'Column1'|, |Column1 = |2.5|)|"},
      {"~c=", "c|  =  |Differentiate|(|'t.csv'|, |'Column2'|, |'Column1'|, |Column2 = |50|)|"},
      {"~d=", "d|  =  |LookupRow|(|'t.csv'|, |'Column2'|, |62.5|)|"},
      // A table named by a path too long for a record: its file name.
      {"~e=", "e|  =  |SumLookup|(|'t.csv'|, |'Column2'|)|"},
      {"~f=", "f|  =  |Interpolate2D|(|'t.csv'|, |'Column1'|, |'Column2'|, |'Column3'|, |Column1 = |2|, "
              "|Column2 = |40|)|"},
      {"u$=", "u$|  =  |UnitsOf$|(|x|)|"},
      {"g=", "g|  =  |ConvertTemp|(|C|, |K|, |25|)|"},
      {"~r=", "r|  =  |RANDOM|(|0|, |1|, |Seed|)|"},
  };
  for (const Case& c : cases) {
    const TEquationRec* e = CompiledEquation(c.Left);
    ASSERT_NE(e, nullptr) << c.Left;
    const TFormatList l = T.FormatEquation(*e, 0, 0);
    EXPECT_EQ(T.ErrorCode, 0) << c.Left;
    EXPECT_EQ(Shown(l), c.Shown);
  }
  ResetEngineState();
}

}  // namespace
}  // namespace kov

namespace kov {
namespace {

TEST_F(FormattedLayout, MalformedCodeNeverCrashes) {
  // Every word the layout reads, in sequences a damaged or foreign record
  // could hold: the layout ends with an error or a list, never out of bounds.
  const int32_t words[] = {cwConstant, cwVariable, cwLocal, cwString, cwNamedConstant,
                           cwImaginaryVariable, cwModuleArgsEnd, opPlus, opEquals, opDivide,
                           opPower, opNegate, fwSumStart, fwSumEnd, fwErrorWarning, fwRelation,
                           fwUserFunction, fwListFunction, fwArrayElement, fwIntegral,
                           fwInterpolate, fwInterpolate2D, fwColumnStatistic, fwLookup,
                           fwLookupColumn, fwLookupRow, fwTableValue, fwModuleCall,
                           fwOutsideProcedure, fwOutsideFunction, fwConvert, fwIf, 209, 217};
  T.Sources.Routine = [](int32_t n) {
    return TRoutineShape{"R", n % 3, n % 2 ? 2 : 0, true};
  };
  T.Sources.Problem = [](int32_t n) { return TRoutineShape{"M", n % 4, n % 3, true}; };
  T.Sources.TableName = [](int32_t n) { return n % 2 ? std::string("'t'") : std::string(); };
  uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  for (int round = 0; round < 6000; ++round) {
    if (round == 3000) {
      // The same against the open document's tables and names.
      const TBatchResult run = kovtest::SolveFresh("y = 2\n", true);
      ASSERT_EQ(run.ExitCode, 0) << run.ErrorOutput;
      T.Sources = WorkspaceFormatSources();
    }
    std::vector<int32_t> code;
    std::vector<double> constants;
    const size_t n = 1 + next() % 14;
    for (size_t k = 0; k < n; ++k) {
      const int32_t w = words[next() % (sizeof words / sizeof words[0])];
      code.push_back(w);
      if (OperandHasArgument(w)) code.push_back(static_cast<int32_t>(next() % 7) - 2);
      if (w == cwConstant) constants.push_back(static_cast<double>(next() % 9) - 3);
    }
    Eq.More().Strings.assign(4, 1);
    const TFormatList l = Format(code, constants);
    if (T.ErrorCode != 0) {
      EXPECT_TRUE(l.empty());
    }
  }
}

}  // namespace
}  // namespace kov

namespace kov {
namespace {

TEST_F(FormattedLayout, GreekSubscriptsAreMarkedForTheSymbolFont) {
  struct Case {
    const char* Name;
    const char* Text;
    bool Symbol, Sub, Sub2;
    int Width;
  } cases[] = {
      // "a" of the Symbol font, its subscript at 8/9: 6 + 5 + 3.
      {"alpha_1", "a_1", true, false, false, 14},
      {"T_alpha", "T_a", false, true, false, 14},
      {"x_1_beta", "x_1_b", false, false, true, 19},  // 6 + 5 + 5 + 3
      {"DELTA_T", "D_T", true, false, false, 14},
  };
  for (const Case& c : cases) {
    const TFormatList l = T.NameRecord(c.Name, false);
    ASSERT_EQ(l.size(), 1u) << c.Name;
    EXPECT_EQ(l[0].Text, c.Text) << c.Name;
    EXPECT_EQ(l[0].Style == fsSymbol, c.Symbol) << c.Name;
    EXPECT_EQ(l[0].SubSymbol, c.Sub) << c.Name;
    EXPECT_EQ(l[0].Sub2Symbol, c.Sub2) << c.Name;
    EXPECT_EQ(l[0].Width, c.Width) << c.Name;
  }
}

}  // namespace
}  // namespace kov

#include "app/PrintJob.h"

namespace kov {
namespace {

class TPageCounter : public TPrintDevice {
 public:
  int Pages = 0;
  bool BeginDocument(const std::string&, int) override { return true; }
  TPrintDeviceSize PageSize() override { return {1000, 1300, 100, 130}; }
  TPrintFontMetrics CreateFonts(const TPrintFontSet&) override { return {40, 0, 20}; }
  int TextWidth(const std::string& t) override { return 10 * static_cast<int>(t.size()); }
  void DrawText(int, int, const std::string&) override {}
  void StartPage(bool) override { ++Pages; }
  void EndDocument() override {}
  std::string DateTimeText() override { return "14.12.2026 03:00:00"; }
};

TEST(FormattedLines, ItemsAdvanceInHalfLinesAndBreakPages) {
  // On the screen the position is a pixel y and grows by the item's height.
  Commands.Print.Job.PrintLine = 100;
  AdvanceFormattedLines(37, 14, false);
  EXPECT_EQ(Commands.Print.Job.PrintLine, 137);

  TPageCounter device;
  ASSERT_TRUE(BeginPrintJob("t", 1, device));
  NewPrintPage();
  const int firstLine = Commands.Print.Job.PrintLine;  // where a new page's content starts
  const int pages = device.Pages;
  // 15 pixels round up to 16: (32 + 13) div 14 = 3 half-lines of 7 pixels.
  Commands.Print.Job.PrintLine = 200;
  AdvanceFormattedLines(15, 14, true);
  EXPECT_EQ(Commands.Print.Job.PrintLine, 221);
  EXPECT_EQ(device.Pages, pages);
  // Within 3 half-lines of the page's foot: a new page, the position counted
  // in pixels from its first line, and the item's advance after it.
  Commands.Print.Job.PrintLine = Commands.Print.Job.PrintPageHeight - 30;
  AdvanceFormattedLines(15, 14, true);
  EXPECT_EQ(device.Pages, pages + 1);
  EXPECT_EQ(Commands.Print.Job.PrintLine, firstLine * 14 + 21);
  EndPrintJob();
}

}  // namespace
}  // namespace kov

#include "core/RoutineRecords.h"

namespace kov {
namespace {

TEST_F(FormattedLayout, ProcedureCallsInsideAProcedure) {
  const TBatchResult run = kovtest::SolveFresh(
      "PROCEDURE Q(a : b, c)\n b := 2*a\n c := 3*a\nEND\n"
      "PROCEDURE P(x : y, z)\n CALL Q(x : y, z)\nEND\nCALL P(1 : u, v)\n", true);
  ASSERT_EQ(run.ExitCode, 0) << run.ErrorOutput;
  T.Sources = WorkspaceFormatSources();
  int p = 0;
  for (size_t r = 1; r < Workspace.RoutineTable.size(); ++r)
    if (Workspace.RoutineTable[r] && Workspace.RoutineTable[r]->Name == "P") p = static_cast<int>(r);
  ASSERT_GT(p, 0);
  const TRoutineRec& routine = *Workspace.RoutineTable[static_cast<size_t>(p)];
  T.Sources.LocalName = [&](int32_t n) {
    return n >= 0 && n < static_cast<int32_t>(routine.Locals.size())
               ? routine.Locals[static_cast<size_t>(n)].Name : std::string("?");
  };
  std::string all;
  for (const auto& e : routine.Statements) {
    const TFormatList l = T.FormatEquation(*e, 0, p);
    EXPECT_EQ(T.ErrorCode, 0) << e->Text;
    all += Shown(l) + "/";
  }
  // The outputs are the routine's locals, named through the caller's source.
  EXPECT_NE(all.find("Call  |Q|(|x| :|y|, |z|)|"), std::string::npos) << all;
}

// A PRINT statement shows the print call alone, not the local it assigns.
TEST_F(FormattedLayout, PrintStatementsHideTheirLeftSide) {
  kovtest::TTempFolder dir("print_statement");
  const std::string out = (dir / "out.txt").string();
  const TBatchResult run = kovtest::SolveFresh(
      "PROCEDURE P(x : y)\n PRINT '" + out + "' x, x^2\n y := 2*x\nEND\nCALL P(3 : u)\n", true);
  ASSERT_EQ(run.ExitCode, 0) << run.ErrorOutput;
  T.Sources = WorkspaceFormatSources();
  int p = 0;
  for (size_t r = 1; r < Workspace.RoutineTable.size(); ++r)
    if (Workspace.RoutineTable[r] && Workspace.RoutineTable[r]->Name == "P") p = static_cast<int>(r);
  ASSERT_GT(p, 0);
  const TRoutineRec& routine = *Workspace.RoutineTable[static_cast<size_t>(p)];
  T.Sources.LocalName = [&](int32_t n) {
    return n >= 0 && n < static_cast<int32_t>(routine.Locals.size())
               ? routine.Locals[static_cast<size_t>(n)].Name : std::string("?");
  };
  std::string printLine;
  for (const auto& e : routine.Statements) {
    const std::string shown = Shown(T.FormatEquation(*e, 0, p));
    if (shown.find("Print") != std::string::npos) printLine = shown;
  }
  ASSERT_FALSE(printLine.empty());
  EXPECT_EQ(printLine.find("print@"), std::string::npos) << printLine;
  EXPECT_EQ(printLine.find(":="), std::string::npos) << printLine;
  EXPECT_EQ(printLine.rfind("Print|", 0), 0u) << printLine;
}

// A formatted equation shows the value its equation computes: a negated or
// powered base and a negative right operand are bracketed (a = 7, b = 2:
// (-a)^2 is 49, -a^2 is -49).
TEST_F(FormattedLayout, BracketsKeepTheValueOfTheEquation) {
  const std::vector<std::string> shown = ShownMainStatements(
      T, "p = (-a)^2\nq = -a^2\nr = a - (-b)\ns = (a^b)^c\nt = a^(b^c)\nu = a + (-b)\n"
         "v = a*(-b)\nw = a - b\na = 7\nb = 2\nc = 3\n");
  const std::vector<std::string> want = {
      "p|  =  |(|\x96|a|)|2|", "q|  =  |\x96|a|2|",         "r|  =  |a| \x96 |(|\x96|b|)|",
      "s|  =  |(|a|b|)|c|",    "t|  =  |a|b|c|",            "u|  =  |a| + |(|\x96|b|)|",
      "v|  =  |a| \xB7 |(|\x96|b|)|", "w|  =  |a| \x96 |b|",
  };
  ASSERT_GE(shown.size(), want.size());
  for (size_t k = 0; k < want.size(); ++k) EXPECT_EQ(shown[k], want[k]) << k;
}

// A string constant is drawn as written: whole, and none of its signs is a
// subscript, an accent or a dash.
TEST_F(FormattedLayout, StringConstantsAsWritten) {
  const std::vector<std::string> shown = ShownMainStatements(
      T, "s$ = 'a & #2 $x ~ ^ \\relax \\input y'\nt$ = 'under a_b-c here'\n");
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], "s$|  =  |'a & #2 $x ~ ^ \\relax \\input y'|");
  EXPECT_EQ(shown[1], "t$|  =  |'under a_b-c here'|");
  const TFormatList l = T.StringRecord("under a_b");
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(l.front().Kind, bkString);
  EXPECT_EQ(l.front().Width, 11 * 6 + 3) << "eleven characters of 6 pixels and the record's margin";
}

}  // namespace
}  // namespace kov

namespace kov {
namespace {

// A bracketed exponent is raised and reduced with its brackets: over a name
// with an accent or a subscript, and when it is a sum or a quotient. Its
// brackets are text brackets of the exponent's size, raised with it.
TEST_F(FormattedLayout, BracketedExponentsAreRaised) {
  const TBatchResult run = kovtest::SolveFresh(
      "z = x_hat^(a_ddot+T_bar)\ny = c_1^(1/3)\nv = (a+b)^(c-1)\nx_hat = 2\na_ddot = 1\nT_bar = 1\n"
      "c_1 = 8\na = 1\nb = 2\nc = 3\n",
      true);
  ASSERT_EQ(run.ExitCode, 0) << run.ErrorOutput;
  T.Sources = WorkspaceFormatSources();
  struct Want {
    const char* Base;
    std::string Exponent;  // the visible texts from the opening bracket on
  } wants[] = {{"x\\^", "(|a\\:| + |T\\_|)|"}, {"c_1", "(|1| / |3|)|"}, {")", "(|c| \x96 |1|)|"}};
  const TEquationRec* e = Workspace.MainProblem->Model.EquationList;
  for (const Want& w : wants) {
    ASSERT_NE(e, nullptr);
    const TFormatList l = T.FormatEquation(*e, 0, 0);
    ASSERT_EQ(T.ErrorCode, 0) << e->Text;
    // The base: the last record with the base's text before the exponent.
    size_t open = 0, baseAt = 0;
    for (size_t k = 0, last = 0; k < l.size(); ++k) {
      if (l[k].Size < 1) continue;
      if (l[k].Text == "(" && k > 0 && l[last].Text == w.Base) {
        open = k;
        baseAt = last;
      }
      last = k;
    }
    ASSERT_GT(open, 0u) << e->Text << ": " << Shown(l);
    const TFormatRec& base = l[baseAt];
    TFormatList exponent(l.begin() + static_cast<std::ptrdiff_t>(open), l.end());
    EXPECT_EQ(Shown(exponent), w.Exponent) << e->Text;
    for (const TFormatRec& r : exponent) {
      if (r.Size < 1) continue;
      EXPECT_EQ(r.Kind, bkText) << e->Text << " " << r.Text << ": no drawn bracket";
      EXPECT_EQ(r.Size, base.Size - 3) << e->Text << " " << r.Text;
      // Raised as the 2 of x^2 is: above the base's top, its bottom well above the base's.
      EXPECT_LT(r.Box.Top, base.Box.Top) << e->Text << " " << r.Text << ": raised";
      EXPECT_LE(r.Box.Bottom, base.Box.Bottom - 4) << e->Text << " " << r.Text << ": raised";
      EXPECT_GE(r.Box.Left, base.Box.Right - 1) << e->Text << " " << r.Text;
    }
    e = e->Next;
  }
}

}  // namespace
}  // namespace kov

namespace kov {
namespace {

// A font whose Symbol letters are wider than its text letters, so that a
// record measured in one font and drawn in the other shows.
class TSymbolWiderMetrics : public TFormatMetrics {
 public:
  int CharWidth(unsigned char, int size, int style) const override {
    return size / 2 + (style == fsSymbol ? 2 : 0);
  }
  int TextHeight(int size, int) const override { return size + 3; }
};

TEST(FormattedSymbolNames, NamesDrawnInTheSymbolFontAreMeasuredInIt) {
  TSymbolWiderMetrics metrics;
  TFormulaTypesetter t{metrics};
  t.Sources.VariableName = [](int32_t) { return std::string("x"); };
  TEquationRec eq;
  // GAMMA_(x) is the capital gamma: "G" at 12 in the Symbol font is 8
  // wide, + 3, + 2 as a name = 13; its parenthesis starts there (the width
  // of the word "GAMMA", 5·6 + 3 + 2 = 35, would leave a gap).
  eq.Code = {cwConstant, cwVariable, 1, fwOneArgumentFamily};
  eq.Constants = {15};
  const TFormatList g = t.FormatEquation(eq, 0, 0);
  ASSERT_EQ(t.ErrorCode, 0);
  ASSERT_GE(g.size(), 3u);
  EXPECT_EQ(g[1].Text, "G");
  EXPECT_EQ(g[1].Style, fsSymbol);
  EXPECT_TRUE(g[1].IsFuncName);
  EXPECT_EQ(g[1].Box, (TFormatBox{0, 0, 13, 16}));
  const TFormatRec* open = nullptr;
  for (const TFormatRec& r : g)
    if (r.Text == "(") open = &r;
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->Box.Left, 13);

  // Density "r" (rho), the humidity ratio "w" (omega), expansion "b"
  // (beta): 8 + 3 + 2 = 13 in the Symbol font.
  const int32_t kinds[4] = {0, 1, 0, 0};
  for (const char* name : {"r", "w", "b"}) {
    const TFormatList p = t.PropertyCall(name, TFormatList{t.NewFormatRec("'Water'", 12, fsPlain)},
                                         {TFormatList{t.NewFormatRec("a", 12, fsPlain)}}, kinds);
    ASSERT_GE(p.size(), 3u);
    EXPECT_EQ(p[1].Text, name);
    EXPECT_EQ(p[1].Style, fsSymbol);
    EXPECT_EQ(p[1].Box, (TFormatBox{0, 0, 13, 16})) << name;
    EXPECT_EQ(p[3].Text, "(");
    EXPECT_EQ(p[3].Box.Left, 13) << name;
  }

  // m∠a: the angle sign between blanks is 3·8 + 3 = 27 in the Symbol font.
  eq.Code = {cwConstant, cwVariable, 1, cwVariable, 1, fwPolarToRect};
  eq.Constants = {1};
  const TFormatList polar = t.FormatEquation(eq, 0, 0);
  ASSERT_EQ(polar.size(), 4u);
  EXPECT_EQ(polar[2].Style, fsSymbol);
  EXPECT_EQ(polar[2].Box, (TFormatBox{9, 0, 36, 16}));
  EXPECT_EQ(polar[3].Box, (TFormatBox{36, 0, 45, 16}));
}

}  // namespace
}  // namespace kov

namespace kov {
namespace {

TEST_F(FormattedLayout, SumLimitsShowAsTyped) {
  // Limits given by name or by an expression are shown as written, not as
  // the values they had when the equation was compiled.
  const TBatchResult run = kovtest::SolveFresh(
      "N = 3\nk_0 = 1\nN_b = 3\nx[1]=1\nx[2]=2\nx[3]=3\n"
      "s2 = sum(x[i], i=1, N)\n"
      "s3 = sum(x[i], i = N-1, N)\n"
      "s4 = product(x[j], j=k_0+1, N_b)\n", true);
  ASSERT_EQ(run.ExitCode, 0) << run.ErrorOutput;
  T.Sources = WorkspaceFormatSources();
  struct Case {
    const char* Left;
    std::string Shown;
  } cases[] = {
      {"s2=", "s2|  =  |S|i=1|N|(|x_i\xA0|)|"},
      // "-" is drawn as a dash; blanks typed around it are not kept.
      {"s3=", "s3|  =  |S|i=N\x96" "1|N|(|x_i\xA0|)|"},
      // A subscript in a limit ends before the operator after it.
      {"s4=", "s4|  =  |P|j=k_0\x0B+1|N_b|(|x_j\xA0|)|"},
  };
  for (const Case& c : cases) {
    const TEquationRec* e = CompiledEquation(c.Left);
    ASSERT_NE(e, nullptr) << c.Left;
    const TFormatList l = T.FormatEquation(*e, 0, 0);
    EXPECT_EQ(T.ErrorCode, 0) << c.Left;
    EXPECT_EQ(Shown(l), c.Shown);
  }
  ResetEngineState();
}

// UNCERTAINTYOF is written with one argument, the variable; the number the
// compiler keeps beside it is not the user's and is not drawn.
TEST_F(FormattedLayout, UncertaintyOfShowsItsOneArgument) {
  const TBatchResult run = kovtest::SolveFresh("z1 = 3\nz2 = 2*z1\nu = UncertaintyOf(z2)\n", true);
  ASSERT_EQ(run.ExitCode, 0) << run.ErrorOutput;
  T.Sources = WorkspaceFormatSources();
  const TEquationRec* e = CompiledEquation("u=");
  ASSERT_NE(e, nullptr);
  const TFormatList l = T.FormatEquation(*e, 0, 0);
  EXPECT_EQ(T.ErrorCode, 0);
  EXPECT_EQ(Shown(l), "u|  =  |UncertaintyOf|(|z2|)|");
  ResetEngineState();
}

// RGB is drawn as the function call it is written as.
TEST_F(FormattedLayout, RgbIsDrawnAsItsCall) {
  const TBatchResult run = kovtest::SolveFresh("c = RGB(1, 2, 3)\n", true);
  ASSERT_EQ(run.ExitCode, 0) << run.ErrorOutput;
  T.Sources = WorkspaceFormatSources();
  const TEquationRec* e = CompiledEquation("c=");
  ASSERT_NE(e, nullptr);
  const TFormatList l = T.FormatEquation(*e, 0, 0);
  EXPECT_EQ(T.ErrorCode, 0);
  EXPECT_EQ(Shown(l), "c|  =  |RGB|(|1|, |2|, |3|)|");
  ResetEngineState();
}


}  // namespace
}  // namespace kov

