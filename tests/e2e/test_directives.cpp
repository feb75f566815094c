// End to end: the conditional directives, the directives that change the
// solver and the compiler, and the data exchange with files ($IMPORT,
// $EXPORT), through the entry kovsolve uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "TestTempFolder.h"
#include "compiler/CompileState.h"
#include "core/EquationEditor.h"
#include "core/FileReplace.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Services.h"
#include "core/Settings.h"
#include "core/EquationEditor.h"
#include "core/UserInterface.h"
#include "core/Warnings.h"
#include "core/WorkspaceState.h"
#include "e2e/E2eSupport.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"

using namespace kov;

namespace {

std::string ReadText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteText(const std::filesystem::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

bool Logged(const std::string& part) {
  for (const std::string& line : HeadlessUI().RunLog)
    if (line.find(part) != std::string::npos) return true;
  return false;
}

// Number of leading significant digits in which Got agrees with Want.
int AgreeingDigits(long double got, long double want) {
  const long double rel = std::fabs((got - want) / want);
  return rel == 0 ? 30 : static_cast<int>(std::floor(-std::log10(static_cast<double>(rel))));
}

// ---- $IF, $IFNOT, $ELSE, $ENDIF -------------------------------------------

struct TIfCase {
  const char* text;
  const char* name;
  double want;
  const char* why;
};

TEST(DirectivesE2E, ConditionalBranchesPickTheEquations) {
  const TIfCase cases[] = {
      {"$IF UNITSYSTEM(SI)\nx = 1\n$ELSE\nx = 2\n$ENDIF", "x", 1, "factory units are SI"},
      {"$UNITSYSTEM ENG F PSIA\n$IF UNITSYSTEM('Eng')\nx = 1\n$ELSE\nx = 2\n$ENDIF", "x", 1,
       "English after $UNITSYSTEM; the word is cut to two letters"},
      {"$UNITSYSTEM ENG PSIA\n$IF UNITSYSTEM(psia)\nx = 1\n$ELSE\nx = 2\n$ENDIF", "x", 1,
       "psia only in English units"},
      {"$IF UNITSYSTEM(psia)\nx = 1\n$ELSE\nx = 2\n$ENDIF", "x", 2, "SI: no psia"},
      {"$IF PARAMETRIC\nx = 1\n$ELSE\nx = 2\n$ENDIF", "x", 2, "a plain Solve is no table run"},
      {"$IFNOT PARAMETRIC\nx = 1\n$ELSE\nx = 2\n$ENDIF", "x", 1, "IFNOT negates"},
      {"$IF MINMAX OR PARAMETRIC\nx = 1\n$ELSE\nx = 2\n$ENDIF", "x", 2, "neither holds"},
      {"$IFNOT MINMAX OR PARAMETRIC\nx = 1\n$ELSE\nx = 2\n$ENDIF", "x", 1, "neither holds"},
      {"$IF UNITSYSTEM(SI) OR PARAMETRIC\nx = 1\n$ELSE\nx = 2\n$ENDIF", "x", 1, "one holds"},
      {"$IFNOT UNITSYSTEM(SI) OR PARAMETRIC\nx = 1\n$ELSE\nx = 2\n$ENDIF", "x", 2,
       "IFNOT: one holds, so false"},
      {"$IF TABLERUN# < 3\nx = 1\n$ELSE\nx = 2\n$ENDIF", "x", 1, "outside Solve Table the run is 0"},
      {"$IF TABLERUN# > 0\nx = 1\n$ELSE\nx = 2\n$ENDIF", "x", 2, "run 0 is not above 0"},
      {"$IF MACRO\nx = 1\n$ELSE\nx = 2\n$ENDIF", "x", 1, "a batch run counts as a macro run"},
      {"s$ = 'Water'\n$IF s$ = 'water'\nx = 1\n$ELSE\nx = 2\n$ENDIF", "x", 1,
       "string comparison ignores letter case"},
      {"s$ = 'Water'\n$IFNOT s$ = 'steam'\nx = 1\n$ELSE\nx = 2\n$ENDIF", "x", 1, "differs"},
      {"$IF PARAMETRIC\n$IF NOSUCHCONDITION\nx = 5\n$ENDIF\nx = 3\n$ELSE\nx = 2\n$ENDIF", "x", 2,
       "a $IF in a false branch is not evaluated; its $ENDIF only closes it"},
      {"$IF UNITSYSTEM(SI)\n$IF PARAMETRIC\nx = 5\n$ELSE\nx = 4\n$ENDIF\n$ELSE\nx = 2\n$ENDIF",
       "x", 4, "nested branches inside a true branch"},
      {"$IF PARAMETRIC\nx = 1; y = 7\n$ELSE\nx = 2; y = 8\n$ENDIF", "y", 8,
       "the whole line of a false branch is skipped"},
  };
  for (const TIfCase& c : cases) {
    const TBatchResult r = kovtest::SolveFresh(c.text);
    ASSERT_EQ(r.ExitCode, 0) << c.text << "\n" << r.ErrorOutput;
    const auto values = kovtest::NumericValues(r.Output);
    ASSERT_TRUE(values.count(c.name)) << c.text << "\n" << r.Output;
    EXPECT_EQ(values.at(c.name), c.want) << c.text << " (" << c.why << ")";
  }
}

TEST(DirectivesE2E, SkippedStatementsAreNotCompiled) {
  // The skipped branch holds what would be errors: nothing of it is read.
  const TBatchResult r =
      kovtest::SolveFresh("$IF PARAMETRIC\nx = = 3\n$NOSUCHDIRECTIVE\n$ENDIF\nx = 1");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_EQ(kovtest::NumericValues(r.Output).at("x"), 1);
}

TEST(DirectivesE2E, AnIncludeInAFalseBranchIsNotRead) {
  const kovtest::TTempFolder folder("if_include");
  WriteText(folder / "inc.txt", "$IF PARAMETRIC\ny = 1\n$ELSE\ny = 2\n$ENDIF\n");
  const std::string inc = (folder / "inc.txt").string();
  const TBatchResult used = kovtest::SolveFresh("$INCLUDE " + inc + "\nx = y");
  ASSERT_EQ(used.ExitCode, 0) << used.ErrorOutput;
  EXPECT_EQ(kovtest::NumericValues(used.Output).at("x"), 2) << "conditions work in included text";
  // A file in a false branch is not even looked for.
  const TBatchResult skipped = kovtest::SolveFresh(
      "$IF PARAMETRIC\n$INCLUDE " + (folder / "none.txt").string() + "\n$ENDIF\nx = 3");
  ASSERT_EQ(skipped.ExitCode, 0) << skipped.ErrorOutput;
  EXPECT_EQ(kovtest::NumericValues(skipped.Output).at("x"), 3);
}

struct TErrorCase {
  const char* text;
  int message;
  const char* part;  // expected in the message text
};

TEST(DirectivesE2E, MalformedDirectivesAreReported) {
  const TErrorCase cases[] = {
      {"$IF NOSUCHCONDITION\nx = 1\n$ENDIF", 681, "$IF NOSUCHCONDITION"},
      {"$IF\nx = 1\n$ENDIF", 681, "$IF"},
      {"$IF TABLERUN# 3\nx = 1\n$ENDIF", 681, "TABLERUN#"},
      {"$IF TABLERUN# < three\nx = 1\n$ENDIF", 681, "TABLERUN#"},
      {"$IF UNITSYSTEM(XX)\nx = 1\n$ENDIF", 681, "UNITSYSTEM"},
      {"$IF UNITSYSTEM SI\nx = 1\n$ENDIF", 681, "UNITSYSTEM"},
      {"x = 1\n$ENDIF", 682, "$ENDIF"},
      {"x = 1\n$ELSE", 682, "$ELSE"},
      {"$IF PARAMETRIC\nx = 1", 683, "$IF PARAMETRIC"},
      {"$IF t$ = 'a'\nx = 1\n$ENDIF", 684, "T$"},
      {"s$ = 'a'\n$IF s$ 'a'\nx = 1\n$ENDIF", 673, "$IF StringVariable$="},
      {"$REFERENCE R744\nx = 1", 673, "$REFERENCE"},
      {"$REFERENCE NOSUCHFLUID NBP\nx = 1", 29, "NOSUCHFLUID"},
      {"$REFERENCE R744 XYZ\nx = 1", 672, "XYZ"},
      {"x = 1\n$ENDDOLAST", 702, "$ENDDOLAST"},
      {"FUNCTION f(a)\n$SAVELOOKUP 'Lookup 1' out.csv\nf := a\nEND\nx = f(1)", 650, "$SAVELOOKUP"},
      {"FUNCTION f(a)\n$OPENLOOKUP data.csv\nf := a\nEND\nx = f(1)", 650, "$OpenLookup"},
      {"MODULE M(a : b)\n$IMPORT 'in.txt' b\nEND\nCALL M(1 : y)", 650, "$IMPORT"},
      // No directive of that word: the translator takes it as an equation.
      {"$NOSUCHDIRECTIVE\nx = 1", 12, "does not have an equal sign"},
  };
  for (const TErrorCase& c : cases) {
    const TBatchResult r = kovtest::SolveFresh(c.text);
    EXPECT_EQ(r.ExitCode, 1) << c.text;
    EXPECT_EQ(r.MessageNumber, c.message) << c.text << "\n" << r.ErrorOutput;
    EXPECT_NE(r.ErrorOutput.find(c.part), std::string::npos) << c.text << "\n" << r.ErrorOutput;
  }
}

TEST(DirectivesE2E, AnUnsetStringConditionIsReportedByACheckAsBySolve) {
  // Nothing was cancelled: Check says what is wrong, with the directive's line.
  const char* text = "x = 1\n$IF t$ = 'a'\ny = 1\n$ENDIF";
  const std::string says =
      "Error 684: String variable T$ must be set to a string constant in the Equations Window or "
      "Diagram Window before it can be used in the $IF directive.\nLine 2: $IF t$ = 'a'\n";
  for (const bool check : {false, true}) {
    SCOPED_TRACE(check ? "Check" : "Solve");
    const TBatchResult r = kovtest::SolveFresh(text, check);
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.MessageNumber, 684);
    EXPECT_EQ(r.ErrorOutput, says);
  }
}

TEST(DirectivesE2E, TabStopsWithSixNumbersAreASyntaxError) {
  const TBatchResult r = kovtest::SolveFresh("$TABSTOPS 1 2 3 4 5 6 cm\nx = 1");
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_TRUE(Logged("Syntax error in the TABSTOPS directive.")) << r.ErrorOutput;
  EXPECT_EQ(kovtest::SolveFresh("$TABSTOPS 1e300\nx = 1").ExitCode, 1) << "no page is that wide";
  const TBatchResult ok = kovtest::SolveFresh("$TABSTOPS 1 2.5 in\nx = 1");
  EXPECT_EQ(ok.ExitCode, 0) << ok.ErrorOutput;
}

// ---- $STOPCRIT ------------------------------------------------------------

TEST(DirectivesE2E, StopCriteriaDecideHowManyDigitsAgree) {
  // Newton's method on the triple root of (x-2)^3 = 0 gains only a factor
  // 2/3 per step: the residual |x-2|^3 reaches the default relative
  // tolerance 1E-6 near |x-2| = 1E-2, that is with about two digits right.
  const TBatchResult loose = kovtest::SolveFresh("(x-2)^3 = 0");
  ASSERT_EQ(loose.ExitCode, 0) << loose.ErrorOutput;
  const int looseDigits = AgreeingDigits(kovtest::NumericValues(loose.Output).at("x"), 2);
  EXPECT_LE(looseDigits, 3);
  // RES=1E-30 (and a change tolerance that does not stop first) asks for
  // |x-2| near 1E-10: about ten digits.
  const TBatchResult tight =
      kovtest::SolveFresh("$STOPCRIT RES=1E-30, VAR = 1E-30\n(x-2)^3 = 0");
  ASSERT_EQ(tight.ExitCode, 0) << tight.ErrorOutput;
  const int tightDigits = AgreeingDigits(kovtest::NumericValues(tight.Output).at("x"), 2);
  EXPECT_GE(tightDigits, 8);
  EXPECT_GE(tightDigits, looseDigits + 5);
  // Three iterations cannot get there; an ITER value that is not a number
  // leaves the limit (250) as it was.
  EXPECT_EQ(kovtest::SolveFresh("$STOPCRIT ITER = 3, RES=1E-30 VAR=1E-30\n(x-2)^3 = 0").ExitCode, 1);
  const TBatchResult bad = kovtest::SolveFresh("$STOPCRIT ITER=abc RES=1E-30 VAR=1E-30\n(x-2)^3 = 0");
  EXPECT_EQ(bad.ExitCode, 0) << bad.ErrorOutput;
}

// ---- $REQUIREDOUT ---------------------------------------------------------

TEST(DirectivesE2E, RequiredOutputsLetACallLeaveOutputsAway) {
  const std::string body = "PROCEDURE P(a : b, c)\n%s\nb := a*2\nc := a*3\nEND\nCALL P(2 : y)";
  const TBatchResult with = kovtest::SolveFresh(
      "PROCEDURE P(a : b, c)\n$REQUIREDOUT 1\nb := a*2\nc := a*3\nEND\nCALL P(2 : y)");
  ASSERT_EQ(with.ExitCode, 0) << with.ErrorOutput;
  const auto values = kovtest::NumericValues(with.Output);
  ASSERT_EQ(values.size(), 1u) << with.Output;
  EXPECT_EQ(values.begin()->second, 4) << "b = 2*2";
  const TBatchResult without =
      kovtest::SolveFresh("PROCEDURE P(a : b, c)\nb := a*2\nc := a*3\nEND\nCALL P(2 : y)");
  EXPECT_EQ(without.MessageNumber, 84) << without.ErrorOutput;
  // A value that is no number only beeps: the directive changes nothing.
  const TBatchResult junk = kovtest::SolveFresh(
      "PROCEDURE P(a : b, c)\n$REQUIREDOUT x\nb := a*2\nc := a*3\nEND\nCALL P(2 : y)");
  EXPECT_EQ(junk.MessageNumber, 84) << junk.ErrorOutput;
}

// ---- $EXPORT --------------------------------------------------------------

TEST(DirectivesE2E, ExportWritesALineThatReadsBack) {
  const kovtest::TTempFolder folder("export");
  const std::string csv = (folder / "out.csv").string();
  const TBatchResult r = kovtest::SolveFreshDocumentIn(folder.Path().string(), "a = 1\nb = 2\ns$ = 'text'\n$EXPORT '" + csv +
                                             "' a, b:F2, s$");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_EQ(ReadText(csv), "1.00000000E+00,2.00,'text'\n");
  // /A appends a line; /Q writes strings without quotes.
  kovtest::SolveFreshDocumentIn(folder.Path().string(), "a = 3\ns$ = 'more'\n$EXPORT /A '" + csv + "' a:E2 s$ /Q");
  EXPECT_EQ(ReadText(csv), "1.00000000E+00,2.00,'text'\n3.00E+00,more\n");
  // Without /A the file is written anew.
  kovtest::SolveFreshDocumentIn(folder.Path().string(), "a = 4\n$EXPORT '" + csv + "' a:F1");
  EXPECT_EQ(ReadText(csv), "4.0\n");
}

// /A appends to a file whose name holds an accent as to any other: the
// check whether the file is there looked for the name in the program's
// letters, found nothing, and the earlier lines were written over.
TEST(DirectivesE2E, ExportAppendsToAFileWhoseNameHoldsAnAccent) {
  const kovtest::TTempFolder folder("export_accent");
  const std::string csv = (folder / "r\xC3\xA9sultats \xC3\xA9t\xC3\xA9.csv").string();
  for (const char* a : {"1", "2"}) {
    const TBatchResult r = kovtest::SolveFreshDocumentIn(
        folder.Path().string(), std::string("a = ") + a + "\n$EXPORT /A '" + csv + "' a:F1");
    ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  }
  EXPECT_EQ(ReadText(csv), "1.0\n2.0\n");
}

TEST(DirectivesE2E, ExportFormsByExtension) {
  const kovtest::TTempFolder folder("export_forms");
  const std::string txt = (folder / "out.txt").string();
  const std::string dat = (folder / "out.dat").string();
  const std::string tab = (folder / "out.tab").string();
  const TBatchResult r = kovtest::SolveFreshDocumentIn(folder.Path().string(), 
      "T = 25 \"[C]\"\nP = 100\nX[1] = 1; X[2] = 2; X[3] = 3\n$EXPORT '" + txt + "' T:F3, P:E2\n$EXPORT '" +
      dat + "' X[1..3]:F0\n$EXPORT '" + tab + "' P:F0, X[2]:F0");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  // The lookup-file text form: -1 and minus the count, a line per item.
  const std::string t = ReadText(txt);
  EXPECT_EQ(t.substr(0, 6), "-1 -2\n") << t;
  EXPECT_NE(t.find(" T"), std::string::npos) << t;
  EXPECT_NE(t.find("25.000 1.00E+02\n"), std::string::npos) << t;
  EXPECT_EQ(ReadText(dat), "1 2 3\n");
  EXPECT_EQ(ReadText(tab), "100\t2\n");
}

TEST(DirectivesE2E, ExportFailuresAreSaid) {
  const kovtest::TTempFolder folder("export_fail");
  // A wrong extension: message 565, nothing written; the solution stands,
  // but the command does not count as a success.
  const TBatchResult xls = kovtest::SolveFreshDocumentIn(folder.Path().string(), "x = 1\n$EXPORT '" + (folder / "out.xls").string() + "' x");
  EXPECT_TRUE(Logged("must be .TXT, .CSV, .DAT, or .TAB"));
  EXPECT_FALSE(std::filesystem::exists(folder / "out.xls"));
  EXPECT_EQ(xls.ExitCode, 1);
  EXPECT_EQ(xls.MessageNumber, 565);
  EXPECT_EQ(kovtest::NumericValues(xls.Output).at("x"), 1);
  // A folder that does not exist: message 105 naming the file.
  const std::string missing = (folder / "no" / "such" / "out.csv").string();
  const TBatchResult notWritten = kovtest::SolveFreshDocumentIn(folder.Path().string(), "x = 1\n$EXPORT '" + missing + "' x");
  EXPECT_TRUE(Logged("Can not write to " + missing));
  EXPECT_EQ(notWritten.MessageNumber, 105);
  EXPECT_NE(notWritten.ErrorOutput.find(missing), std::string::npos) << notWritten.ErrorOutput;
  // A folder in place of the file is not written either: it is not a
  // regular file, said as every writer says it.
  std::filesystem::create_directories(folder / "dir.csv");
  EXPECT_EQ(kovtest::SolveFreshDocumentIn(folder.Path().string(), "x = 1\n$EXPORT '" + (folder / "dir.csv").string() + "' x").MessageNumber,
            910);
  // A variable that does not exist: message 564, the file left as it was.
  const std::string csv = (folder / "keep.csv").string();
  WriteText(csv, "old\n");
  kovtest::SolveFreshDocumentIn(folder.Path().string(), "x = 1\n$EXPORT '" + csv + "' x, nosuch");
  EXPECT_TRUE(Logged("Variable nosuch in the $Export directive was not found"));
  EXPECT_EQ(ReadText(csv), "old\n");
  // A disk that fills while the file is written: message 105, and the old
  // file stays whole, whether it was to be rewritten or appended to.
  for (const char* option : {"", "/A "}) {
    SCOPED_TRACE(option);
    WriteText(csv, "old\n");
    SimulateFullDiskAfter(2);
    const TBatchResult full =
        kovtest::SolveFreshDocumentIn(folder.Path().string(), "x = 1\n$EXPORT " + std::string(option) + "'" + csv + "' x");
    SimulateFullDiskAfter(SIZE_MAX);
    EXPECT_EQ(full.MessageNumber, 105) << full.ErrorOutput;
    EXPECT_EQ(ReadText(csv), "old\n");
  }
  // A destination that is no string variable: message 566.
  kovtest::SolveFreshDocumentIn(folder.Path().string(), "x = 1\n$EXPORT out x");
  EXPECT_TRUE(Logged("out is not a valid filename.  The $Export directive has been aborted."));
}

TEST(DirectivesE2E, ExportToTheClipboard) {
  UI().SetClipboardText("");
  const TBatchResult r = kovtest::SolveFresh("x = 1.5\ny = 2\n$EXPORT 'Clipboard' x:F1 y:F0");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_EQ(UI().ClipboardText(), "1.5 2\r\n");
}

// ---- $IMPORT --------------------------------------------------------------

TEST(DirectivesE2E, ImportReadsValuesFromAFile) {
  const kovtest::TTempFolder folder("import");
  const std::string in = (folder / "in.txt").string();
  WriteText(in, "header line\nskipped too\n1.5 2.5\n3.5, 'steel'\n");
  const TBatchResult r = kovtest::SolveFresh("$IMPORT '" + in +
                                             "' /SKIPLINE=2 X[1..3], m$\ny = X[1] + X[2] + X[3]");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  const auto values = kovtest::OutputValues(r.Output);
  EXPECT_EQ(kovtest::NumericValues(r.Output).at("y"), 7.5L) << "1.5 + 2.5 + 3.5";
  EXPECT_EQ(values.at("m$"), "'steel'");
  // The file name may come from a string variable; the values count as known.
  const TBatchResult v = kovtest::SolveFresh("f$ = '" + in +
                                             "'\n$IMPORT f$ /skipline = 2 a b\nc = a*b");
  ASSERT_EQ(v.ExitCode, 0) << v.ErrorOutput;
  EXPECT_EQ(kovtest::NumericValues(v.Output).at("c"), 3.75L) << "1.5 * 2.5";
}

TEST(DirectivesE2E, ImportOfAMalformedFileIsRejected) {
  const kovtest::TTempFolder folder("import_bad");
  const std::string bad = (folder / "bad.txt").string();
  WriteText(bad, "1.5 two 3\n");
  const TErrorCase cases[] = {
      {"bad", 370, "two"},         // a value that is no number
      {"short", 654, "short.txt"}, // fewer values than variables
      {"missing", 374, "missing.txt"},
  };
  WriteText(folder / "short.txt", "1\n");
  for (const TErrorCase& c : cases) {
    const std::string name = (folder / (std::string(c.text) + ".txt")).string();
    const TBatchResult r = kovtest::SolveFresh("$IMPORT '" + name + "' a b c\nd = a + b + c");
    EXPECT_EQ(r.MessageNumber, c.message) << c.text << "\n" << r.ErrorOutput;
    EXPECT_NE(r.ErrorOutput.find(c.part), std::string::npos) << r.ErrorOutput;
    EXPECT_TRUE(r.Output.empty());
  }
  const TBatchResult skip = kovtest::SolveFresh("$IMPORT '" + bad + "' /SKIPLINE a\nb = a");
  EXPECT_EQ(skip.MessageNumber, 607) << skip.ErrorOutput;
  const TBatchResult range = kovtest::SolveFresh("$IMPORT '" + bad + "' X[1..2,1..2,1..2,1..2]");
  EXPECT_EQ(range.MessageNumber, 266) << range.ErrorOutput;
  // A folder is not read as a file.
  const TBatchResult dir = kovtest::SolveFresh("$IMPORT '" + folder.Path().string() + "' a\nb = a");
  EXPECT_EQ(dir.MessageNumber, 566) << dir.ErrorOutput;
}

TEST(DirectivesE2E, ImportFromTheClipboard) {
  UI().SetClipboardText("4\t5\r\n6\r\n");
  const TBatchResult r = kovtest::SolveFresh("$IMPORT CLIPBOARD a, b, c\nd = a + b + c");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_EQ(kovtest::NumericValues(r.Output).at("d"), 15);
  UI().SetClipboardText("");
  EXPECT_EQ(kovtest::SolveFresh("$IMPORT CLIPBOARD a\nb = a").MessageNumber, 653);
}

// ---- The other directive words ---------------------------------------------

int ReferenceStateOf(const char* upperName) {
  for (const TFluidRec& f : Program.FluidTable)
    if (f.UpperName == upperName) return f.ReferenceState;
  return -1;
}

TEST(DirectivesE2E, ReferenceStatesAreStoredAndAskForASecondPassOnce) {
  Compilation.ReferenceStateList.clear();
  ASSERT_EQ(kovtest::SolveFresh("$REFERENCE R744 NBP\nx = 1").ExitCode, 0);
  EXPECT_EQ(ReferenceStateOf("CARBONDIOXIDE"), 1) << "R744 is carbon dioxide; NBP is 1";
  ASSERT_EQ(Compilation.ReferenceStateList.size(), 1u);
  EXPECT_EQ(Compilation.ReferenceStateList[0].second, 1);
  EXPECT_EQ(Compilation.CompilePass, 2) << "a new reference state compiles the text again";
  ASSERT_EQ(kovtest::SolveFresh("$REFERENCE R744 NBP\nx = 1").ExitCode, 0);
  EXPECT_EQ(Compilation.CompilePass, 1) << "the same state again needs no second pass";
  ASSERT_EQ(kovtest::SolveFresh("$REFERENCE carbondioxide ASHRAE\nx = 1").ExitCode, 0);
  EXPECT_EQ(ReferenceStateOf("CARBONDIOXIDE"), 2) << "a word starting with ASH";
  EXPECT_EQ(Compilation.CompilePass, 2) << "a changed state compiles again";
  const TBatchResult air = kovtest::SolveFresh("$REFERENCE Air NBP\nx = 1");
  EXPECT_EQ(air.MessageNumber, 671) << air.ErrorOutput;
  EXPECT_NE(air.ErrorOutput.find("Air"), std::string::npos);
  Compilation.ReferenceStateList.clear();
}

TEST(DirectivesE2E, SettingsDirectives) {
  ASSERT_EQ(kovtest::SolveFresh("$WARNINGS OFF\n$SHOWWINDOW Arrays\n$LOCAL OFF\n$BOOKMARK Start here\n"
                                "$ARRAY OFF\n$SUMROW ON\n$CHECKUNITS AUTOOFF\n$UPDATE\nx = 1")
                .ExitCode,
            0);
  EXPECT_EQ(Settings.Preferences.DisplayWarningsPref, 0);
  EXPECT_FALSE(Warnings.DisplayWarnings);
  EXPECT_EQ(kov::Run.ShowWindowAfterSolve, 8);
  EXPECT_EQ(Settings.Preferences.ShowArraysFlag, 0);
  EXPECT_EQ(Settings.Preferences.UseArrayWindow, 0);
  EXPECT_EQ(Settings.Preferences.TableSumRow, 1);
  EXPECT_EQ(Settings.Preferences.ResidualUnits, 0);
  EXPECT_EQ(Workspace.MainProblem->Model.UpdateGuessesFlag, 1);
  ASSERT_EQ(Compilation.Bookmarks.size(), 1u);
  EXPECT_EQ(Compilation.Bookmarks[0].Name, "START HERE");
  EXPECT_EQ(Compilation.Bookmarks[0].Line, 4);
  // The argument of WARN is ON or OFF; anything else changes nothing.
  ASSERT_EQ(kovtest::SolveFresh("$WARNINGS ON\n$WARN maybe\nx = 1").ExitCode, 0);
  EXPECT_EQ(Settings.Preferences.DisplayWarningsPref, 1);
  // $UNITSYSTEM is taken by the UNITS word.
  ASSERT_EQ(kovtest::SolveFresh("$UNITSYSTEM SI C KPA MOLAR RAD\nx = 1").ExitCode, 0);
  EXPECT_EQ(Settings.UnitSystem.Basis, 1);
  EXPECT_EQ(Settings.UnitSystem.AngleUnit, 1);
  // Requests kept for after the calculation, as written.
  // (The integral table's request is taken up by the compile: see the
  // integration tests.)
  // (No such tables here: the run says so and fails, the requests stay.)
  EXPECT_EQ(kovtest::SolveFresh("$SAVETABLE Arrays 'a.csv'\n"
                                "$SAVELOOKUP 'Lookup 1' out.csv /N\nx = 1")
                .ExitCode,
            1);
  ASSERT_EQ(Compilation.SaveLookupList.size(), 2u);
  EXPECT_EQ(Compilation.SaveLookupList[0].first, "Arrays 'a.csv'");
  EXPECT_EQ(Compilation.SaveLookupList[0].second, 2);
  EXPECT_EQ(Compilation.SaveLookupList[1].second, 1);
}

// A switching directive given a word it does not take changes nothing and
// says so among the warnings (the document still solves), also while the
// warnings preference is off.
TEST(DirectivesE2E, ASwitchGivenAWordItDoesNotTakeIsSaid) {
  const struct {
    const char* text;
    const char* warning;
  } cases[] = {
      {"$WARNINGS BOGUS", "The $WARNINGS directive takes ON or OFF; it was given 'BOGUS'"},
      {"$WARNINGS", "The $WARNINGS directive takes ON or OFF; it was given nothing"},
      {"$WARN maybe", "The $WARN directive takes ON or OFF; it was given 'MAYBE'"},
      {"$LOCAL YES", "The $LOCAL directive takes ON or OFF; it was given 'YES'"},
      {"$AUTOSETUNITS 1", "The $AUTOSETUNITS directive takes ON or OFF; it was given '1'"},
      {"$ARRAYS OF", "The $ARRAYS directive takes ON or OFF; it was given 'OF'"},
      {"$SUMROW TRUE", "The $SUMROW directive takes ON or OFF; it was given 'TRUE'"},
      {"$CHECKUNITS AUTO", "The $CHECKUNITS directive takes ON, OFF, AUTOON or AUTOOFF; it was given 'AUTO'"},
      {"$COMPLEX YES", "The $COMPLEX directive takes ON, ONI, ONJ or OFF; it was given 'YES'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const TBatchResult r = kovtest::SolveFresh(std::string(c.text) + "\nx = 1");
    EXPECT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    EXPECT_EQ(r.Output, "x=1\n");
    EXPECT_EQ(r.WarningOutput.rfind(std::string("Warning: ") + c.warning, 0), 0u) << r.WarningOutput;
  }
  // The words they take say nothing.
  const TBatchResult r = kovtest::SolveFresh(
      "$WARNINGS ON\n$LOCAL OFF\n$AUTOSETUNITS ON\n$ARRAYS ON\n$SUMROW OFF\n$CHECKUNITS AUTOON\n$COMPLEX OFF\nx = 1");
  EXPECT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_EQ(r.WarningOutput, "");
}

TEST(DirectivesE2E, TraceRecordsTheNamedVariables) {
  ASSERT_EQ(kovtest::SolveFresh("$TRACE x /20\nx^2 = 2").ExitCode, 0);
  EXPECT_EQ(Workspace.TraceCapacity, 20);
  // The Solve spent the buffers on the TRACE table: x's history, at most
  // the 20 values asked for.
  EXPECT_EQ(Workspace.TraceCount, 0);
  EXPECT_TRUE(Workspace.TraceBuffers.empty());
  const TTableForm* lookup = Tables.TableForms[tkLookup].get();
  ASSERT_NE(lookup, nullptr);
  const int tab = lookup->FindTab("TRACE");
  ASSERT_GE(tab, 0);
  EXPECT_GE(lookup->TableRowCount(tab + 1), 2);
  EXPECT_LE(lookup->TableRowCount(tab + 1), 20);
  // The buffers are made at once: a capacity beyond reason is cut.
  ASSERT_EQ(kovtest::SolveFresh("$TRACE x /999999999\nx^2 = 2").ExitCode, 0);
  EXPECT_EQ(Workspace.TraceCapacity, 100000);
}

// ---- $OPENLOOKUP, $SAVELOOKUP, $SAVETABLE ----------------------------------

std::string WithoutCarriageReturns(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
  return s;
}

TEST(DirectivesE2E, LookupFilesAreOpenedAndSavedWhereTheDirectivesSay) {
  const kovtest::TTempFolder folder("lookup_directives");
  const std::string data = (folder / "data.csv").string();
  const std::string back = (folder / "back.csv").string();
  WriteText(data, "1,10\n2,20\n3,30\n");
  const TBatchResult r = kovtest::SolveFreshDocumentIn(folder.Path().string(), "$OPENLOOKUP '" + data + "' t$\n$SAVELOOKUP t$ '" +
                                             back + "'\nx = 1");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_EQ(kovtest::OutputValues(r.Output).at("t$"), "'data'") << "the tab is named after the file";
  ASSERT_TRUE(Tables.TableForms[tkLookup] != nullptr);
  EXPECT_EQ(Tables.TableRows[tkLookup], 3);
  EXPECT_EQ(WithoutCarriageReturns(ReadText(back)), "1,10\n2,20\n3,30\n");
  // A request that cannot be carried out is the run's error, said once;
  // the solution printed stands and nothing is written.
  const TBatchResult w = kovtest::SolveFreshDocumentIn(folder.Path().string(), "$OPENLOOKUP '" + data + "'\n$SAVELOOKUP nosuch '" +
                                             back + "'\n$SAVETABLE Parametric '" +
                                             (folder / "p.csv").string() + "'\nx = 1");
  EXPECT_EQ(w.ExitCode, 1);
  EXPECT_NE(w.ErrorOutput.find("Lookup table NOSUCH does not exist."), std::string::npos) << w.ErrorOutput;
  EXPECT_EQ(kovtest::NumericValues(w.Output).at("x"), 1);
  EXPECT_FALSE(std::filesystem::exists(folder / "p.csv"));
  // A file that is not there ends the compile with its name.
  const TBatchResult missing =
      kovtest::SolveFreshDocumentIn(folder.Path().string(), "$OPENLOOKUP '" + (folder / "none.csv").string() + "'\nx = 1");
  EXPECT_EQ(missing.MessageNumber, 374) << missing.ErrorOutput;
  EXPECT_NE(missing.ErrorOutput.find("none.csv"), std::string::npos);
  // The forms go before the program's state objects do (see StopBatchEngine).
  Tables.Reset();
}

// The user's answers to the file dialogs of $OPENLOOKUP and $INCLUDE.
class TFileChooser : public TWorkspaceServices {
 public:
  std::string File;
  int Asked = 0;
  std::string BrowseForLookupFile(const std::string&, bool) override {
    ++Asked;
    return File;
  }
  std::string BrowseForIncludeFile(const std::string&) override {
    ++Asked;
    return File;
  }
};

// "?" asks for the file and writes the choice into the directive, so that
// the next compile reads it without asking; "??" asks at every compile.
TEST(DirectivesE2E, AQuestionMarkAsksForTheLookupFile) {
  const kovtest::TTempFolder folder("lookup_asked");
  const std::string data = (folder / "pumps.csv").string();
  const std::string spaced = (folder / "my pumps.csv").string();
  // Names the file system gives: an accented one and one the equations
  // cannot hold (Cyrillic).
  const std::string accented = (folder / "Donn\xC3\xA9" "es.csv").string();
  const std::string cyrillic = (folder / "\xD0\x91\xD0\xB0\xD0\xBA" "2.csv").string();
  WriteText(data, "1,10\n2,20\n");
  WriteText(spaced, "1,10\n2,20\n3,30\n");
  for (const std::string& f : {accented, cyrillic}) WriteText(f, "1,10\n2,20\n");
  struct {
    const char* why;
    std::string text, chosen, rewritten;
  } cases[] = {
      {"asked once", "$OPENLOOKUP ? t$\nx = 1", data, "$OPENLOOKUP " + data + " t$\nx = 1"},
      {"without a target", "$OPENLOOKUP ?\nx = 1", data, "$OPENLOOKUP " + data + "\nx = 1"},
      {"a name with a blank is quoted", "$OPENLOOKUP ? t$\nx = 1", spaced,
       "$OPENLOOKUP '" + spaced + "' t$\nx = 1"},
      {"asked every time", "$OPENLOOKUP ?? t$\nx = 1", data, "$OPENLOOKUP ?? t$\nx = 1"},
      // The line is the program's text: the name is written as that text
      // holds it; one it cannot hold is not written (it would name another
      // file) and the table is read all the same.
      {"an accented name", "$OPENLOOKUP ? t$\nx = 1", accented,
       "$OPENLOOKUP " + folder.Dir() + "Donn\xE9" "es.csv t$\nx = 1"},
      {"a name beyond the text", "$OPENLOOKUP ? t$\nx = 1", cyrillic, "$OPENLOOKUP ? t$\nx = 1"},
  };
  for (const auto& c : cases) {
    TFileChooser chooser;
    chooser.File = c.chosen;
    SetServices(&chooser);
    const TBatchResult r = kovtest::SolveFresh(c.text);
    EXPECT_EQ(r.ExitCode, 0) << c.why << ": " << r.ErrorOutput;
    EXPECT_EQ(chooser.Asked, 1) << c.why;
    EXPECT_NE(r.Output.find("x=1"), std::string::npos) << c.why << ": the text after it is compiled";
    EXPECT_EQ(WithoutCarriageReturns(EquationEditor().Text()), c.rewritten) << c.why;
    EXPECT_EQ(Tables.TableRows[tkLookup], c.chosen == spaced ? 3 : 2) << c.why << ": the file chosen is read";
    SetServices(nullptr);
    Tables.Reset();
  }
  // A cancelled choice ends the compile without a message.
  TFileChooser cancel;
  SetServices(&cancel);
  const TBatchResult r = kovtest::SolveFresh("$OPENLOOKUP ? t$\nx = 1");
  SetServices(nullptr);
  EXPECT_EQ(r.MessageNumber, 58) << r.ErrorOutput;
  EXPECT_EQ(WithoutCarriageReturns(EquationEditor().Text()), "$OPENLOOKUP ? t$\nx = 1");
  Tables.Reset();
}

// A file name "?" asks for the file with the save dialog; the line of the
// directive then names the file chosen, so that the next Solve saves there
// without asking. "??" asks every time and leaves the line; a cancelled
// dialog skips the request.
class TTableFileChooser : public TWorkspaceServices {
 public:
  std::string Answer;
  std::vector<std::string> Titles;
  std::string ChooseTableFile(const std::string& title) override {
    Titles.push_back(title);
    return Answer;
  }
};

// As the equations window does, a longer line outdates the results.
class TResultsOutdatingEditor : public THeadlessEditor {
 public:
  void PutLine(int line, const std::string& text) override {
    if (text.size() != GetLine(line).size()) Workspace.SolutionAvailable = false;
    THeadlessEditor::PutLine(line, text);
  }
};

TEST(DirectivesE2E, AQuestionMarkForTheFileAsksForIt) {
  const kovtest::TTempFolder folder("save_lookup_asks");
  const std::string data = (folder / "data.csv").string();
  WriteText(data, "1,10\n2,20\n");
  TTableFileChooser chooser;
  SetServices(&chooser);
  TResultsOutdatingEditor editor;
  SetEquationEditor(&editor);
  struct TCase {
    const char* request;
    const char* answer;  // file name in the folder; "" cancels
    const char* lineAfter;  // the directive's line after the solve ("" as before)
  } cases[] = {
      {"$SAVELOOKUP 'data' ?", "back.csv", "$SAVELOOKUP 'data' 'FOLDER/back.csv'"},
      {"$SAVELOOKUP 'data' ??", "again.csv", ""},
      {"$SAVELOOKUP 'data' ?", "", ""},
      // The line is the program's text: an accented name is written in it
      // as that text holds it; a name it cannot hold (Cyrillic) is not
      // written there, and the table is saved all the same.
      {"$SAVELOOKUP 'data' ?", "Donn\xC3\xA9" "es.csv", "$SAVELOOKUP 'data' 'FOLDER/Donn\xE9" "es.csv'"},
      {"$SAVELOOKUP 'data' ?", "\xD0\x91\xD0\xB0\xD0\xBA.csv", ""},
  };
  for (const TCase& c : cases) {
    chooser.Titles.clear();
    chooser.Answer = *c.answer ? (folder / c.answer).string() : std::string();
    const TBatchResult r = kovtest::SolveFreshDocumentIn(folder.Path().string(), "$OPENLOOKUP '" + data + "'\n" + c.request + "\nx = 1");
    ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    EXPECT_EQ(chooser.Titles, (std::vector<std::string>{"Save Lookup Table"})) << c.request;
    std::string line = c.lineAfter;
    if (line.empty()) line = c.request;
    if (const size_t at = line.find("FOLDER/"); at != std::string::npos)
      line.replace(at, 7, folder.Dir());
    EXPECT_EQ(EquationEditor().GetLine(1), line) << c.request;
    EXPECT_TRUE(Workspace.SolutionAvailable) << c.request << ": naming the file changes no equation";
    if (*c.answer) {
      EXPECT_EQ(WithoutCarriageReturns(ReadText(folder / c.answer)), "1,10\n2,20\n") << c.request;
    }
  }
  SetEquationEditor(nullptr);
  SetServices(nullptr);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Dir()), {}), 5)
      << "data.csv and the four files chosen: the cancelled request wrote nothing";
  Tables.Reset();
}

// ---- $INCLUDE in a statement of the Diagram window ----------------------------

class TDiagramInputs : public TWorkspaceServices {
 public:
  std::string Statement;
  void CompileDiagramInputs() override { Compilation.DiagramStatements = {{Statement, -1}}; }
};

TEST(DirectivesE2E, DiagramStatementsIncludeTextFiles) {
  const kovtest::TTempFolder folder("diagram_include");
  WriteText(folder / "more.txt", "y = 2*x\nz = y + 1\n");
  WriteText(folder / "more.dat", "y = 2*x\n");
  TDiagramInputs inputs;
  SetServices(&inputs);
  inputs.Statement = "$INCLUDE " + (folder / "more.txt").string();
  const TBatchResult r = kovtest::SolveFresh("x = 3");
  inputs.Statement = "$INCLUDE " + (folder / "more.dat").string();
  const TBatchResult dat = kovtest::SolveFresh("x = 3");
  inputs.Statement = "$INCLUDE " + (folder / "none.txt").string();
  const TBatchResult missing = kovtest::SolveFresh("x = 3");
  SetServices(nullptr);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_EQ(kovtest::NumericValues(r.Output).at("z"), 7) << "2*3 + 1";
  // Each is said as every other Diagram input error is, and names no line
  // of the equations text (the statement is not there).
  EXPECT_EQ(dat.MessageNumber, 258) << dat.ErrorOutput;
  EXPECT_EQ(dat.ErrorOutput, "Error 258: Diagram input error: " + (folder / "more.dat").string() +
                                 "   Only .TXT files can be specified in $Include statements with "
                                 "Diagram input.\n");
  EXPECT_EQ(missing.MessageNumber, 374) << missing.ErrorOutput;
  EXPECT_EQ(missing.ErrorOutput, "Error 374: Diagram input error: File " + (folder / "none.txt").string() +
                                     " referenced in a $Include statement was not found.\n");
}

// ---- DIAGRAMWIDTH#, DIAGRAMHEIGHT# ------------------------------------------

class TDiagramSizes : public TWorkspaceServices {
 public:
  std::string Asked;
  bool DiagramClientSize(const std::string& name, int32_t& width, int32_t& height) override {
    Asked = name;
    width = 640;
    height = 480;
    return true;
  }
};

TEST(DirectivesE2E, DiagramSizesComeFromTheDiagramWindow) {
  // Without a diagram window there is nothing to measure: 0.
  const TBatchResult none = kovtest::SolveFresh("w = DIAGRAMWIDTH#('Main')\nh = DIAGRAMHEIGHT#('Main')");
  ASSERT_EQ(none.ExitCode, 0) << none.ErrorOutput;
  EXPECT_EQ(kovtest::NumericValues(none.Output).at("w"), 0);
  EXPECT_EQ(kovtest::NumericValues(none.Output).at("h"), 0);
  TDiagramSizes sizes;
  SetServices(&sizes);
  const TBatchResult r = kovtest::SolveFresh("w = DIAGRAMWIDTH#('Child1')\nh = DIAGRAMHEIGHT#('Main')");
  SetServices(nullptr);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_EQ(kovtest::NumericValues(r.Output).at("w"), 640);
  EXPECT_EQ(kovtest::NumericValues(r.Output).at("h"), 480);
  EXPECT_EQ(sizes.Asked, "MAIN") << "the name is passed in upper case";
}

}  // namespace
