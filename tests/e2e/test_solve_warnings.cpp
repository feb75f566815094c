// End to end: an advisory warning raised by a property call while an
// equation is solved reaches the warnings list the user is offered after the
// calculation, whichever way the equation is solved (evaluated explicitly,
// solved alone for its one unknown, or in a block by Newton's method); it is
// listed once, and warnings of trial points the solver rejected are not.
// The batch entry (kovsolve) reports them as "Warning: text" lines.
//
// Air's correlations hold for 100 K < T < 3500 K, that is -173.15 C to
// 3226.85 C in the factory units (C, kPa, kJ/kg) used here.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "E2eSupport.h"
#include "app/BatchSolve.h"
#include "core/Messages.h"
#include "core/MessageNumbers.h"
#include "core/Warnings.h"

using namespace kov;

namespace {

const std::string AirWarning() {
  return "Air" + RawMessageText(msgCorrelationRangeWarning) + "100<T<3500 K";
}

// The warning texts of the list (each is followed by a line holding a blank).
std::vector<std::string> WarningTexts() {
  std::vector<std::string> texts;
  for (const std::string& line : Warnings.WarningLines)
    if (line != " ") texts.push_back(line);
  return texts;
}

struct TCase {
  const char* What;
  const char* Text;
  bool Warns;
};

TEST(SolveWarningsE2E, PropertyWarningSurvivesEverySolvePathOnce) {
  const TCase cases[] = {
      // h = Enthalpy(Air, T=4000): 4273.15 K, one unknown known at once.
      {"explicit equation", "h = Enthalpy(Air, T=4000)", true},
      // The same text from two equations is listed once.
      {"two explicit equations, same warning",
       "h1 = Enthalpy(Air, T=4000)\nh2 = Enthalpy(Air, T=5000)", true},
      // h(3226.85 C) is about 4.2E3 kJ/kg (c_p near 1.3 kJ/kg-K at the top of
      // the range), so 4500 kJ/kg needs a temperature above the range.
      {"one-unknown equation solved outside the range", "Enthalpy(Air, T=T1) = 4500", true},
      {"one-unknown equation solved inside the range", "Enthalpy(Air, T=T1) = 500", false},
      // The first secant step from T1 = 1 C lands far above the range (the
      // residual grows like exp(h/30)); the halvings bring it back, and the
      // solution (h = 500 kJ/kg, about 224 C) is inside: nothing to report.
      {"rejected trial points outside the range",
       "exp(Enthalpy(Air, T=T1)/30) = exp(500/30)", false},
      // x = 2000, so T1 = 4000 C: a block of one equation after a block of two.
      {"explicit equation after a block",
       "h = Enthalpy(Air, T=T1)\nT1 = 2*x\nx + y = 2100\nx - y = 1900", true},
      // h and T1 only together: a block of two solved by Newton's method.
      {"Newton block", "h = Enthalpy(Air, T=T1)\nT1 + 0*h = 4000", true},
      {"Newton block inside the range", "h = Enthalpy(Air, T=T1)\nT1 + 0*h = 400", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const TBatchResult r = kovtest::SolveFresh(std::string("$WARNINGS ON\n") + c.Text);
    EXPECT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    const std::vector<std::string> texts = WarningTexts();
    if (c.Warns) {
      EXPECT_EQ(texts.size(), 1u);
      if (!texts.empty()) { EXPECT_EQ(texts[0], AirWarning()); }
      EXPECT_TRUE(Warnings.WarningsPending);
      // What kovsolve writes on stderr.
      EXPECT_EQ(r.WarningOutput, "Warning: " + AirWarning() + "\n");
    } else {
      EXPECT_TRUE(texts.empty()) << texts.front();
      EXPECT_FALSE(Warnings.WarningsPending);
      EXPECT_EQ(r.WarningOutput, "");
    }
  }
}

// A solve that failed inside a block leaves nothing behind that silences the
// warnings of the next solve's explicit equations.
TEST(SolveWarningsE2E, AFailedBlockBeforeSilencesNoWarningOfTheNextSolve) {
  // A block of two whose first evaluation takes the logarithm of -9.
  const TBatchResult failed = kovtest::SolveFresh("x + y = 1\nx*y = ln(x - 10)");
  ASSERT_NE(failed.ExitCode, 0);
  for (const char* text : {"h = Enthalpy(Air, T=4000)", "Enthalpy(Air, T=T1) = 4500"}) {
    SCOPED_TRACE(text);
    const TBatchResult r = kovtest::SolveFresh(std::string("$WARNINGS ON\n") + text);
    EXPECT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    EXPECT_EQ(r.WarningOutput, "Warning: " + AirWarning() + "\n");
  }
}

// A warning raised inside a user's routine (a Function, a Procedure, a
// Function a Module calls) is listed as it is when the call stands in the
// equation itself: a routine's answer taken again from its memo must not
// leave it out.
TEST(SolveWarningsE2E, AWarningInsideARoutineIsListedAsOneWrittenDirectly) {
  const std::string air = "Warning: " + AirWarning() + "\n";
  const TCase cases[] = {
      {"Function", "FUNCTION fh(x)\n  fh := Enthalpy(Air, T=x)\nEND\na = fh(5000)", true},
      {"Function inside the range", "FUNCTION fh(x)\n  fh := Enthalpy(Air, T=x)\nEND\na = fh(500)", false},
      {"Function called by a Function",
       "FUNCTION fh(x)\n  fh := Enthalpy(Air, T=x)\nEND\nFUNCTION fg(x)\n  fg := fh(x) + 1\nEND\na = fg(5000)",
       true},
      {"Procedure", "PROCEDURE ph(x : h)\n  h := Enthalpy(Air, T=x)\nEND\nCALL ph(5000 : a)", true},
      {"Function solved for its argument",
       "FUNCTION fh(x)\n  fh := Enthalpy(Air, T=x)\nEND\nfh(T1) = 6000", true},
      {"Function in a Newton block",
       "FUNCTION fh(x)\n  fh := Enthalpy(Air, T=x)\nEND\nh = fh(T1)\nT1 + 0*h = 4000", true},
      {"Function a Module calls",
       "FUNCTION fh(x)\n  fh := Enthalpy(Air, T=x)\nEND\nMODULE M(x : h)\n  h = fh(x)\nEND\n"
       "CALL M(5000 : a)", true},
      {"Subprogram", "SUBPROGRAM S(x : h)\n  h = Enthalpy(Air, T=x)\nEND\nCALL S(5000 : a)", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const TBatchResult r = kovtest::SolveFresh(std::string("$WARNINGS ON\n") + c.Text);
    EXPECT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    EXPECT_EQ(r.WarningOutput, c.Warns ? air : std::string());
  }
  // A write the PRINT of a Function cannot make is an error where the
  // Function is called directly, as within a block: the line is lost.
  {
    kovtest::TTempFolder folder("routine_warnings");
    const TBatchResult r = kovtest::SolveFreshDocumentIn(
        folder.Dir(), "$WARNINGS ON\nFUNCTION fp(x)\n  PRINT 'nodir/p.txt', x\n  fp := x\nEND\na = fp(2)");
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_NE(r.ErrorOutput.find("Error 105: Can not write to " + folder.Dir() + "nodir/p.txt."), std::string::npos)
        << r.ErrorOutput;
    EXPECT_EQ(r.WarningOutput, "");
  }
  // An Interpolate that extrapolates inside a Function warns as it does in
  // the equation itself.
  {
    kovtest::TTempFolder folder("routine_interpolate");
    std::ofstream(folder.Dir() + "tab.csv") << "1,10\n2,20\n3,30\n";
    const std::string call = "Interpolate('" + folder.Dir() + "tab.csv', 'Column2', 'Column1', Column1=5)";
    const TBatchResult direct = kovtest::SolveFreshDocumentIn(folder.Dir(), "$WARNINGS ON\ny5 = " + call);
    ASSERT_EQ(direct.ExitCode, 0) << direct.ErrorOutput;
    EXPECT_NE(direct.WarningOutput.find("Extrapolation was required for Column2"), std::string::npos)
        << direct.WarningOutput;
    const TBatchResult r = kovtest::SolveFreshDocumentIn(
        folder.Dir(), "$WARNINGS ON\nFUNCTION fi(v)\n  fi := " + call + "\nEND\ny5 = fi(5)");
    EXPECT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    EXPECT_EQ(r.WarningOutput, direct.WarningOutput);
  }
}

// With warnings off nothing is collected, however the equation is solved.
TEST(SolveWarningsE2E, NothingWhileWarningsAreOff) {
  const TBatchResult r = kovtest::SolveFresh(
      "$WARNINGS OFF\nh = Enthalpy(Air, T=4000)\nEnthalpy(Air, T=T1) = 4500");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_TRUE(Warnings.WarningLines.empty());
  EXPECT_FALSE(Warnings.WarningsPending);
  EXPECT_EQ(r.WarningOutput, "");
}

}  // namespace
