// Display style code, value texts and name/units typesetting of the
// Solution window.
#include <gtest/gtest.h>

#include <memory>

#include "app/Workspace.h"
#include "core/Numbers.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/WorkspaceState.h"
#include "views/DisplayStyle.h"
#include "views/NameTypesetting.h"
#include "views/SolutionState.h"
#include "views/ValueText.h"

using namespace kov;

namespace {

TEST(DisplayStyle, DecodeTable) {
  struct Case {
    int code, text, back, highlight, complex;
    const char* why;
  } cases[] = {
      {-1234, 2, 3, 4, 1, "selected: polar degrees, red text on teal, boxed"},
      {1234, 2, 3, 4, 1, "the same style unselected"},
      {100, 1, 0, 0, 0, "blue on white but hidden (highlight 0)"},
      {0, 0, 0, 0, 0, "hidden, no colours"},
      {1, 0, 0, 1, 0, "a new variable: normal black on white"},
      {2093, 0, 9, 3, 2, "polar radians, navy background, bold"},
      {-5, 0, 0, 5, 0, "the sign never reaches a digit"},
  };
  for (const Case& c : cases) {
    int t = -1, b = -1, h = -1, x = -1;
    DecodeDisplayStyle(c.code, t, b, h, x);
    EXPECT_EQ(t, c.text) << c.why;
    EXPECT_EQ(b, c.back) << c.why;
    EXPECT_EQ(h, c.highlight) << c.why;
    EXPECT_EQ(x, c.complex) << c.why;
  }
  EXPECT_EQ(ComposeDisplayStyle(2, 3, 4, 1), 1234);
}

TEST(DisplayStyle, ComposeUndoesDecodeForEveryCode) {
  for (int code = 0; code <= 2999; ++code) {
    const TStyleDigits d = DecodeDisplayStyle(code);
    ASSERT_EQ(ComposeDisplayStyle(d), code);
    ASSERT_EQ(ComposeDisplayStyle(DecodeDisplayStyle(-code)), code);
  }
}

TEST(DisplayStyle, ColourTables) {
  EXPECT_EQ(StyleTextColor(0), (TRgb{0, 0, 0}));
  EXPECT_EQ(StyleTextColor(2), (TRgb{255, 0, 0}));
  EXPECT_EQ(StyleTextColor(6), (TRgb{128, 128, 128}));
  EXPECT_EQ(StyleTextColor(9), (TRgb{128, 0, 0}));
  EXPECT_EQ(StyleBackColor(0), (TRgb{255, 255, 255}));
  EXPECT_EQ(StyleBackColor(3), (TRgb{0, 128, 128}));
  EXPECT_EQ(StyleBackColor(8), (TRgb{255, 255, 206}));
  // Out of range digits: black text, white background.
  EXPECT_EQ(StyleTextColor(12), (TRgb{0, 0, 0}));
  EXPECT_EQ(StyleBackColor(-1), (TRgb{255, 255, 255}));
}

// A problem of two variables: 1 the real part, 2 the imaginary part.
struct ComplexPair {
  TProblemRec p;
  ComplexPair(Extended re, Extended im, TDisplayFormat fre, TDisplayFormat fim) {
    p.Model.Variables.resize(3);
    for (int i = 1; i <= 2; ++i) p.Model.Variables[i] = std::make_unique<TVariableRec>();
    p.Model.VariableCount = 2;
    p.Var(1)->Name = "Z_r";
    p.Var(1)->Value = re;
    p.Var(1)->Format = fre;
    p.Var(1)->Partner = 2;
    p.Var(2)->Name = "Z_i";
    p.Var(2)->Value = im;
    p.Var(2)->Format = fim;
    p.Var(2)->ImaginaryPart = 1;
    p.Var(2)->Partner = 1;
  }
};

TEST(ValueText, ComplexNumbers) {
  Settings.Reset();
  const TDisplayFormat f0 = MakeFormat(fkFixed, 0), f2 = MakeFormat(fkFixed, 2), a = MakeFormat(fkAutomatic, 3);
  struct Case {
    Extended re, im;
    TDisplayFormat fre, fim;
    int style;
    const char* expected;
    const char* why;
  } cases[] = {
      {3, 4, f0, f0, 0, "3 + 4 j", "rectangular"},
      {3, -4, f0, f0, 0, "3 - 4 j", "a negative imaginary part"},
      {0, 4, a, a, 0, " 4 j", "purely imaginary in automatic format: no real part, no plus"},
      {3, 0, a, a, 0, "3 ", "a zero imaginary part in automatic format is left out"},
      {0, 0, f0, f0, 0, "0 + 0 j", "fixed formats always show both parts"},
      // |3 + 4j| = 5, atan2(4, 3) = 53.1301 degrees = 0.9273 rad.
      {3, 4, f2, f0, 1, "5.00<53.13\xB0", "polar in degrees, both in the real part's format"},
      {3, 4, f2, f0, 2, "5.00<0.93", "polar in radians has no unit sign"},
      // -1 - 1j: magnitude sqrt(2) = 1.41, angle -135 degrees.
      {-1, -1, f2, f2, 1, "1.41<-135.00\xB0", "third quadrant"},
  };
  for (const Case& c : cases) {
    ComplexPair z(c.re, c.im, c.fre, c.fim);
    EXPECT_EQ(ComplexValueText(&z.p, 1, 2, c.style), c.expected) << c.why;
  }
  // Asked with the imaginary part as the real one: written as an imaginary
  // part, always, even when it is zero.
  ComplexPair z(3, 0, a, a);
  EXPECT_EQ(ComplexValueText(&z.p, 2, 1, 0), "3 + 0 j");
  Settings.ImaginaryUnit = "i";
  ComplexPair w(3, 4, f0, f0);
  EXPECT_EQ(ComplexValueText(&w.p, 1, 2, 0), "3 + 4 i");
  Settings.Reset();
}

TEST(ValueText, UncertaintySuffix) {
  InitProblems();
  kov::Run.Reset();
  SolutionView.Reset();
  TProblemRec* main = Workspace.MainProblem;
  ASSERT_NE(main, nullptr);
  main->Model.Variables.resize(3);
  for (int i = 1; i <= 2; ++i) main->Model.Variables[i] = std::make_unique<TVariableRec>();
  main->Model.VariableCount = 2;
  TVariableRec& t = *main->Var(1);
  t.Value = 200;
  t.Uncertainty = 0.01L;
  t.RelativeUncertainty = 1;
  t.Format = MakeFormat(fkFixed, 1);
  TVariableRec& s = *main->Var(2);
  s.Value = 0.5;
  s.Format = MakeFormat(fkFixed, 2);

  Extended u = 42;
  EXPECT_EQ(UncertaintyText(1, u), "") << "outside uncertainty mode";
  EXPECT_EQ(u, 42) << "the value is left alone outside uncertainty mode";

  kov::Run.UncertaintyMode = true;
  EXPECT_EQ(UncertaintyText(1, u), "\xB1" "2.0") << "relative: 0.01 x 200 = 2";
  EXPECT_EQ(u, 2);
  EXPECT_EQ(UncertaintyText(3, u), "") << "no such variable";
  // A measured variable whose uncertainty another variable holds.
  t.RelativeUncertainty = 0;
  SolutionView.Uncertainty.Measured = {1};
  SolutionView.Uncertainty.MeasuredSource = {2};
  EXPECT_EQ(UncertaintyText(1, u), "\xB1" "0.5");
  kov::Run.Reset();
  SolutionView.Reset();
  InitProblems();
}

TEST(ValueText, FixedLines) {
  Settings.Reset();
  struct Case {
    long long tenths;
    const char* text;
  } times[] = {{5, ".5 sec"}, {0, ".0 sec"}, {123, "12.3 sec"}, {10, "1.0 sec"}};
  for (const Case& c : times) EXPECT_EQ(CalculationTimeText(c.tenths), c.text) << c.tenths;
  // Under a decimal comma a bare ",5" would read as a list separator: the
  // whole seconds are written even when they are 0.
  Settings.DecimalSeparator = ',';
  const Case commaTimes[] = {{5, "0,5 sec"}, {0, "0,0 sec"}, {123, "12,3 sec"}, {10, "1,0 sec"}};
  for (const Case& c : commaTimes) EXPECT_EQ(CalculationTimeText(c.tenths), c.text) << c.tenths;
  Settings.DecimalSeparator = '.';

  InitProblems();
  EXPECT_EQ(UnitSettingsLine(), "Unit Settings: [kJ]/[C]/[kPa]/[kg]/[degrees]");
  Settings.UnitSystem.System = 1;
  Settings.UnitSystem.TempScale = 1;
  Settings.UnitSystem.PressureUnit = 1;
  Settings.UnitSystem.Basis = 1;
  Settings.UnitSystem.AngleUnit = 1;
  EXPECT_EQ(UnitSettingsLine(), "Unit Settings: [R]/[atm]/[lbmol]/[radians]");
  Workspace.MainProblem->Model.ComplexMode = 1;
  EXPECT_EQ(UnitSettingsLine(), "Complex Number Mode: Angular values in [radians]");
  Settings.Reset();
  InitProblems();

  EXPECT_EQ(UnitsText("-"), "[-]");
  EXPECT_EQ(UnitsText(""), "");
  EXPECT_EQ(UnitsText("kJ/kg-K"), "[kJ/kg-K]");
}

TTextRun R(const char* text, TRunPlace place = TRunPlace::Base, TRunFont font = TRunFont::Normal,
           TAccent accent = TAccent::None) {
  return {text, font, place, accent};
}

// A run that does not simply follow the one before it, or keeps the normal
// size off the base line.
TTextRun R(const char* text, TRunPlace place, TRunStart start, bool fullSize = false) {
  return {text, TRunFont::Normal, place, TAccent::None, start, fullSize};
}

TEST(Typesetting, Names) {
  using P = TRunPlace;
  using F = TRunFont;
  using S = TRunStart;
  struct Case {
    const char* name;
    TTextRuns runs;
  } cases[] = {
      {"T_1", {R("T"), R("1", P::Sub)}},
      {"alpha[3]", {R("a", P::Base, F::Symbol), R("3", P::Sub)}},
      {"A[3]", {R("A"), R("3", P::Sub)}},
      {"Delta_h_dot", {R("d", P::Base, F::Symbol), R("h", P::Sub, F::Normal, TAccent::Dot)}},
      {"V_dot", {R("V", P::Base, F::Normal, TAccent::Dot)}},
      {"x_bar", {R("x", P::Base, F::Normal, TAccent::Bar)}},
      {"X_a_b", {R("X"), R("a,b", P::Sub)}},
      // A Greek letter is a capital only when it has a capital form and was
      // typed in capitals; a name in mixed case is the small letter.
      {"DeltaT", {R("d", P::Base, F::Symbol), R("T")}},
      {"DELTAT", {R("D", P::Base, F::Symbol), R("T")}},
      {"Delta_1", {R("d", P::Base, F::Symbol), R("1", P::Sub)}},
      {"DELTA_1", {R("D", P::Base, F::Symbol), R("1", P::Sub)}},
      {"Gamma", {R("g", P::Base, F::Symbol)}},
      {"OMEGA", {R("W", P::Base, F::Symbol)}},
      {"ALPHA", {R("a", P::Base, F::Symbol)}},
      {"T_Gamma", {R("T"), R("g", P::Sub, F::Symbol)}},
      {"T_SIGMA", {R("T"), R("S", P::Sub, F::Symbol)}},
      // Pi and omicron are no Greek letters of the name display.
      {"pi_1", {R("pi"), R("1", P::Sub)}},
      {"omicron", {R("omicron")}},
      {"omega_2", {R("w", P::Base, F::Symbol), R("2", P::Sub)}},
      {"Omega", {R("w", P::Base, F::Symbol)}},
      {"T_infinity", {R("T"), R("\xA5", P::Sub, F::Symbol)}},
      {"h|star", {R("h"), R("*", P::Super)}},
      {"Velocity", {R("Velocity")}},
      {"m_dot_in", {R("m", P::Base, F::Normal, TAccent::Dot), R("in", P::Sub)}},
      // A raised minus keeps the normal size (a small one is hard to see);
      // other signs are small.
      {"h|minus", {R("h"), R("-", P::Super, S::After, true)}},
      {"h|plus", {R("h"), R("+", P::Super)}},
      // A sign right after the base stands over the subscript that follows.
      {"h|minus_f", {R("h"), R("-", P::Super, S::After, true), R("f", P::Sub, S::UnderPrevious)}},
      {"h|plus_f_g", {R("h"), R("+", P::Super), R("f,g", P::Sub, S::UnderPrevious)}},
      // A sign after a subscript is written after it.
      {"h_f|minus", {R("h"), R("f", P::Sub), R("-", P::Super, S::After, true)}},
  };
  for (const Case& c : cases) EXPECT_EQ(TypesetName(c.name), c.runs) << c.name;
  // Without typesetting the name is written plainly; an array element as A_3.
  EXPECT_EQ(TypesetName("T_1", false), (TTextRuns{R("T_1")}));
  EXPECT_EQ(TypesetName("A[3]", false), (TTextRuns{R("A_3")}));
}

TEST(Typesetting, Units) {
  InitProblems();
  using P = TRunPlace;
  using F = TRunFont;
  using S = TRunStart;
  struct Case {
    const char* units;
    TTextRuns runs;
  } cases[] = {
      {"m^2/s^2", {R("[m"), R("2", P::Super), R("/s"), R("2", P::Super), R("]")}},
      {"kg/m3", {R("[kg/m"), R("3", P::Super), R("]")}},
      {"m3/kg", {R("[m3/kg]")}},
      {"s-1", {R("[s"), R("-1", P::Super), R("]")}},
      {"kOHM", {R("[k"), R("W", P::Base, F::Symbol), R("]")}},
      {"1/s", {R("[1/s]")}},
      {"-", {R("[-]")}},
      {"(m^2)", {R("[(m"), R("2)", P::Super), R("]")}},
      {"m**3", {R("[m"), R("3", P::Super), R("]")}},
      // An exponent after a subscript stands over the subscript's last
      // character, and the text after it goes on at the base line.
      {"m_a^2", {R("[m"), R("a", P::Sub), R("2", P::Super, S::OverLastChar), R("]")}},
      {"kg_wb^-1/s", {R("[kg"), R("wb", P::Sub), R("-1", P::Super, S::OverLastChar), R("/s]")}},
      // Without a subscript before it an exponent follows as usual.
      {"m^-2", {R("[m"), R("-2", P::Super), R("]")}},
  };
  for (const Case& c : cases) EXPECT_EQ(TypesetUnits(c.units), c.runs) << c.units;
  EXPECT_TRUE(TypesetUnits("").empty());
}

TEST(Typesetting, SymbolLettersMapToGreek) {
  EXPECT_EQ(SymbolCharToUnicode('a'), U'\u03B1');
  EXPECT_EQ(SymbolCharToUnicode('D'), U'\u0394');
  EXPECT_EQ(SymbolCharToUnicode('W'), U'\u03A9');
  EXPECT_EQ(SymbolCharToUnicode('q'), U'\u03B8');
  EXPECT_EQ(SymbolCharToUnicode(0xB6), U'\u2202');
}

}  // namespace
