// End to end: what a batch solve of short equations texts prints and says,
// case by case: string constants that hold comment characters, messages
// that name what the user wrote, explicit equations of any size, names
// printed as typed, the warnings of
// the calculation, data-less fluids, and the matrix form of
// two-dimensional interpolation with its argument forms and errors.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <filesystem>
#include <fstream>
#include <string>

#include "TestTempFolder.h"
#include "e2e/E2eSupport.h"

namespace {

struct TCase {
  const char* Why;
  const char* Text;
  // Lines that the output must hold ("" none), and text that the error
  // output or the warnings must hold ("" none: the solve succeeds).
  const char* Output;
  const char* Error;
  // Text that no message may hold ("" none).
  const char* Never = "";
};

const TCase Cases[] = {
    {"braces in a string constant are text, not a comment", "s$ = 'a {b} c'\nt$ = 'x \"y\" z'",
     "s$='a {b} c'\nt$='x \"y\" z'\n", ""},
    {"an apostrophe in a comment does not open a string", "x = 1 {it's one}\ny = x + 1",
     "x=1\ny=2\n", ""},
    {"NOT is no function: the message names it as written, without code bytes",
     "FUNCTION f(x)\n  IF NOT(x = 2) THEN f := 1 ELSE f := 0\nEND\ny = f(1)", "",
     "Function NOT is not defined", "\xC7"},
    {"ArrayElmt wants the array's name in quotes", "x = ArrayElmt(1, 2)", "",
     "is the name of an array in single quotes", "??"},
    {"ArrayElmt with too few arguments", "x = ArrayElmt(1)", "", "2 or more", "??"},
    {"a warning of the calculation is reported",
     "FUNCTION g(a)\n  IF (a>1) THEN CALL WARNING('My warning message XXXF1',a)\n  g:=a\nEND\ny = g(2.5)",
     "y=2.5\n", "Warning: My warning message 2.5"},
    {"R423A's data give its molar mass (52.5 % R134a at 102.03, 47.5 % R227ea at 170.03)",
     "M = MolarMass(R423A)", "M=125.96", ""},
    {"R423A's other properties are missing, and the message says so",
     "h = Enthalpy(R423A, T=25, x=0)", "", "data are not available"},
    {"a plain $COMPLEX ON keeps the preference's imaginary unit, j as the program comes",
     "$COMPLEX ON\nz = 3 + 4*j", "z_r=3\nz_i=4\n", ""},
    {"names print as typed, whether a statement sets them at once or not",
     "y = 2\ng = 9.807\nZ_1 = y + 1", "y=2\ng=9.807\nZ_1=3\n", ""},
    {"both parts of a complex name keep its letter case",
     "$COMPLEX ON i\nz_1 = 3 + 4*i\nQ = z_1", "z_1_r=3\nz_1_i=4\nQ_r=3\nQ_i=4\n", ""},
};

// The NAME=VALUE lines of Want, each found in Got (numbers to 1E-9 relative).
// Names are compared as written: scripts read them, so a name prints in the
// letter case the user typed.
void ExpectLines(const std::string& want, const std::string& got, const std::string& why) {
  std::map<std::string, std::string> values;
  for (const auto& [name, text] : kovtest::OutputValues(got)) values[name] = text;
  for (const auto& [name, text] : kovtest::OutputValues(want)) {
    const auto it = values.find(name);
    if (it == values.end()) {
      ADD_FAILURE() << why << ": no " << name << " in\n" << got;
      continue;
    }
    if (text.empty() || text[0] == '\'') {
      EXPECT_EQ(it->second, text) << why;
    } else {
      const double w = std::stod(text);
      EXPECT_NEAR(std::stod(it->second), w, 1E-9 * std::fabs(w) + 1E-12) << why << ": " << name;
    }
  }
}

TEST(LanguageCases, BatchSolveSaysWhatTheTextMeans) {
  for (const TCase& c : Cases) {
    const kov::TBatchResult r = kovtest::SolveFresh(c.Text);
    const std::string messages = r.ErrorOutput + r.MessageOutput + r.WarningOutput;
    if (*c.Error == '\0') {
      EXPECT_EQ(r.ExitCode, 0) << c.Why << "\n" << messages;
    } else {
      EXPECT_NE(messages.find(c.Error), std::string::npos) << c.Why << "\n" << messages;
    }
    if (*c.Never) {
      EXPECT_EQ(messages.find(c.Never), std::string::npos) << c.Why << "\n" << messages;
    }
    ExpectLines(c.Output, r.Output, c.Why);
  }
}

// Interpolate2DM on a matrix file: x values along the first row, y values
// down the first column, z between them. Bilinear interpolation of
// z = 100 x + 10 y + x y (exact at the nodes) is checked by hand.
TEST(LanguageCases, Interpolate2DMReadsAMatrixTable) {
  kovtest::TTempFolder folder("interp2dm");
  // Corner unused; x = 1, 2, 4; y = 10, 20; z = 100 x + 10 y + x y.
  std::ofstream(folder / "m.csv") << "0,1,2,4\n10,210,320,540\n20,320,440,680\n";
  std::ofstream(folder / "falls.csv") << "0,4,2,1\n20,680,440,320\n10,540,320,210\n";
  std::ofstream(folder / "small.csv") << "0,1\n10,5\n";
  std::ofstream(folder / "flat.csv") << "0,1,1\n10,5,6\n20,7,8\n";
  struct TMatrixCase {
    const char* Why;
    const char* Call;
    double Value;        // when Error is empty
    const char* Error;   // text of the message, "" none
  } cases[] = {
      // Bilinear in the cell x 1..2, y 10..20 at (1.5, 15): the mean of the
      // four corners, (210 + 320 + 320 + 440) / 4.
      {"inside a cell", "Interpolate2DM('m.csv', 1.5, 15)", 322.5, ""},
      {"on a node", "Interpolate2DM('m.csv', 4, 20)", 680, ""},
      // x 2..4 at 3 between 320 and 540 (y = 10): 430.
      {"on a row of the table", "Interpolate2DM('m.csv', 3, 10)", 430, ""},
      {"headers that fall", "Interpolate2DM('falls.csv', 1.5, 15)", 322.5, ""},
      {"values from variables", "Interpolate2DM(F$, a, b)", 322.5, ""},
      // Beyond x = 4: the edge cell x 2..4 extended, 320 + (540 - 320) * 2 = 760.
      {"outside: the edge cell extended", "Interpolate2DM('m.csv', 6, 10)", 760, ""},
      {"three arguments", "Interpolate2DM('m.csv', 1)", 0, "should have 3 argument"},
      {"at least two x and two y values", "Interpolate2DM('small.csv', 1, 10)", 0,
       "A minimum of 4 points are needed for Interpolate2DM"},
      {"headers must rise or fall", "Interpolate2DM('flat.csv', 1, 10)", 0, "rise or fall"},
      {"a file that is not there", "Interpolate2DM('none.csv', 1, 10)", 0, "none.csv was not found"},
  };
  for (const TMatrixCase& c : cases) {
    const std::string text = "F$ = 'm.csv'\na = 1.5\nb = 15\nz = " + std::string(c.Call) + "\n";
    std::ofstream(folder / "p.txt") << text;
    const kovtest::TToolRun r =
        kovtest::RunCommand("sh -c \"cd '" + folder.Dir() + "' && " + KOVSOLVE_PATH + " p.txt\"", folder);
    if (*c.Error == '\0') {
      EXPECT_EQ(r.exitCode, 0) << c.Why << "\n" << r.out << r.err;
      const auto values = kovtest::NumericValues(r.out);
      const auto z = values.count("z") ? values.find("z") : values.find("Z");
      ASSERT_NE(z, values.end()) << c.Why << "\n" << r.out << r.err;
      // The secant solve of z stops within its tolerance of the exact value.
      EXPECT_NEAR(static_cast<double>(z->second), c.Value, 1E-6) << c.Why;
    } else {
      EXPECT_NE(r.exitCode, 0) << c.Why << "\n" << r.out;
    }
    if (*c.Error) {
      EXPECT_NE(r.err.find(c.Error), std::string::npos) << c.Why << "\n" << r.err;
    }
  }
}

// An equation that gives its one unknown explicitly (the unknown alone on
// one side) is computed, whatever the size of the value: a search from the
// guess 1 met a residual too flat to follow from about 1E150 on. The values
// are those of the right side, worked by hand; every number here lies
// within the extended range (up to about 1.19E4932).
TEST(LanguageCases, AnExplicitEquationIsComputedWhateverTheSizeOfItsValue) {
  const struct {
    const char* Why;
    const char* Text;
    const char* Name;
    long double Value;
  } cases[] = {
      {"a quotient with a tiny divisor", "c = 0.5/1e-200", "c", 5E199L},
      {"a product of the same size", "c = 0.5*1e200", "c", 5E199L},
      {"the unknown on the right", "0.5/1e-200 = c", "c", 5E199L},
      {"beyond double precision's range", "c = 2*1e4000/4", "c", 5E3999L},
      {"a text read as a number", "c = stringval('1e4000')", "c", 1E4000L},
      {"the value of a Function", "FUNCTION f(x)\n  f := x\nEND\nc = f(1e4000)", "c", 1E4000L},
      {"a small value", "c = 3/1e300", "c", 3E-300L},
      {"from a known variable", "a = 7e250\nb = a/1e-100", "b", 7E350L},
  };
  for (const auto& c : cases) {
    const kov::TBatchResult r = kovtest::SolveFresh(c.Text);
    EXPECT_EQ(r.ExitCode, 0) << c.Why << "\n" << r.ErrorOutput;
    const auto values = kovtest::NumericValues(r.Output);
    ASSERT_TRUE(values.count(c.Name)) << c.Why << "\n" << r.Output << r.ErrorOutput;
    EXPECT_NEAR(static_cast<double>(values.at(c.Name) / c.Value), 1.0, 1E-15) << c.Why << "\n" << r.Output;
  }
}

// What the compiler says about what it cannot read names what the user
// wrote, where it stands.
TEST(LanguageCases, AMessageNamesWhatTheUserWrote) {
  const struct {
    const char* Why;
    const char* Text;
    const char* Error;
  } cases[] = {
      // A number ends with its units: text after the "]" is no part of it.
      {"a digit after the units", "x = 25 [C]2", "Illegal character 2 was encountered while evaluating 25[C]2"},
      {"a word after the units", "y = 3 [m] * 2 [s] junk",
       "Illegal character j was encountered while evaluating 2[s]junk"},
      {"a sign after the units", "T1 = 20 [C] @", "Illegal character @ was encountered while evaluating 20[C]@"},
      // Letters of the upper half of the character set stay in a name (the
      // text is read as UTF-8; the messages are in the single-byte text).
      {"an accented letter in a function's name", "z = cos\xC3\xA9(1)", "Function cos\xE9 is not defined"},
      {"a y with diaeresis inside a name", "z = s\xC3\xBFin(0.5)", "Function s\xFFin is not defined"},
  };
  for (const auto& c : cases) {
    const kov::TBatchResult r = kovtest::SolveFresh(c.Text);
    EXPECT_NE(r.ExitCode, 0) << c.Why << "\n" << r.Output;
    EXPECT_NE(r.ErrorOutput.find(c.Error), std::string::npos) << c.Why << "\n" << r.ErrorOutput;
    // The line of the statement follows the message.
    EXPECT_NE(r.ErrorOutput.find("Line 1: "), std::string::npos) << c.Why << "\n" << r.ErrorOutput;
  }
  // Units that end the number are read as before.
  const kov::TBatchResult r = kovtest::SolveFresh("x = 25 [C]\ny = 3 [m] * 2 [s]\nw = (2)[m]^2");
  EXPECT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  const auto values = kovtest::NumericValues(r.Output);
  EXPECT_EQ(values.count("x") ? values.at("x") : 0, 25);
  EXPECT_EQ(values.count("y") ? values.at("y") : 0, 6);
  EXPECT_EQ(values.count("w") ? values.at("w") : 0, 4);
}

// A Function of the user may take the name Interpolate2DM.
TEST(LanguageCases, AUserFunctionMayTakeTheNameInterpolate2DM) {
  const kov::TBatchResult r =
      kovtest::SolveFresh("FUNCTION Interpolate2DM(a, b, c)\n  Interpolate2DM := a + b + c\nEND\n"
                          "z = Interpolate2DM(1, 2, 3)");
  EXPECT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_NE(r.Output.find("z=6\n"), std::string::npos) << r.Output;
}

// A batch solve of a document applies its diagram's inputs before it
// compiles, as the window does.
TEST(LanguageCases, ADocumentWithADiagramSolvesWithItsInputs) {
  kovtest::TTempFolder folder("diagram");
  const kovtest::TToolRun r = kovtest::RunKovsolve(
      std::string("'") + KOV_EXAMPLES_DIR + "/diagram_tour.KOV'", folder);
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  // The diagram gives m_dot = 0.5, c_p = 4.18, Q = 50 and T_in = 20 of
  // Q = m_dot*c_p*(T_out - T_in): T_out = 20 + 50/2.09.
  const auto values = kovtest::NumericValues(r.out);
  ASSERT_TRUE(values.count("T_out")) << r.out << r.err;
  EXPECT_NEAR(static_cast<double>(values.at("T_out")), 20 + 50 / 2.09, 1E-9);
}

}  // namespace
