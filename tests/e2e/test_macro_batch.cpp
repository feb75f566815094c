// kovsolve --macro: the example study runs in batch and leaves its files,
// its log and the printed tables; a macro that fails ends with its message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "E2eSupport.h"

namespace {

using kovtest::ReadAll;
using kovtest::RunKovsolve;
using kovtest::TTempFolder;

std::string LastLine(const std::string& text) {
  std::istringstream in(text);
  std::string line, last;
  while (std::getline(in, line))
    if (!line.empty()) last = line;
  return last;
}

TEST(MacroBatch, TheTankStudyRunsAndLeavesItsTableAndLog) {
  TTempFolder folder("macro_batch");
  for (const char* file : {"tank_heating.emf", "tank_heating.txt"})
    std::filesystem::copy_file(std::string(KOV_EXAMPLES_DIR) + "/" + file, folder / file);
  // Started elsewhere: the macro's names are found beside it.
  const kovtest::TToolRun r = RunKovsolve("--macro " + folder.Dir() + "tank_heating.emf", folder);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::map<std::string, long double> v = kovtest::NumericValues(r.out);
  // Q = m c_p (T_2 - T_1) with m = 250 kg, c_p = 4.18 kJ/kg-K, T_1 = 20 C.
  const struct {
    const char* cell;
    long double value;
  } expected[] = {{"TABLE 1[1,T_2]", 40},    {"TABLE 1[5,T_2]", 80},    {"TABLE 1[1,Q]", 20900},
                  {"TABLE 1[2,Q]", 31350},   {"TABLE 1[3,Q]", 41800},   {"TABLE 1[4,Q]", 52250},
                  {"TABLE 1[5,Q]", 62700},   {"m", 250}};
  for (const auto& e : expected) {
    ASSERT_EQ(v.count(e.cell), 1u) << e.cell << "\n" << r.out;
    EXPECT_NEAR(static_cast<double>(v.at(e.cell)), static_cast<double>(e.value), 1e-9) << e.cell;
  }
  // The variables come first, then the cells.
  EXPECT_LT(r.out.find("m=250"), r.out.find("TABLE 1[1,T_2]"));
  const std::string log = ReadAll(folder.Dir() + "KOVMacro.log");
  EXPECT_NE(log.find("Solving Table 'TABLE 1'  Runs 1..5"), std::string::npos) << log;
  EXPECT_NE(log.find("Stopping at: "), std::string::npos);
  EXPECT_NE(r.err.find("Saving Parametric Table to file tank_heating_table.txt"), std::string::npos);
  const std::string table = ReadAll(folder.Dir() + "tank_heating_table.txt");
  EXPECT_EQ(table.rfind("T_2\tQ", 0), 0u) << table;
}

// RANDOM keeps one value per equation and table run: every run of a table
// draws its own, whether or not the table has input columns, while the
// values of one run are those its equations were solved with (y = 2 x).
TEST(MacroBatch, EveryTableRunDrawsItsOwnRandomValues) {
  for (const char* inputs : {"", " a"}) {
    SCOPED_TRACE(std::string("columns x y") + inputs);
    TTempFolder folder("macro_random");
    std::ofstream(folder / "r.txt") << "x = RANDOM(0, 1)\ny = 2*x\nw = RANDOM(5, 6)\n"
                                    << (*inputs ? "b = a\n" : "");
    std::ofstream(folder / "r.emf") << "OPEN r.txt\nNEWTABLE 'T1' Runs=4 x y w" << inputs << "\n"
                                    << (*inputs ? "ALTERVAL 'T1' a 1..4 FIRST=1 LAST=4\n" : "")
                                    << "SOLVETABLE 'T1' Runs=1..4\n";
    const kovtest::TToolRun r = RunKovsolve("--macro " + folder.Dir() + "r.emf", folder);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::map<std::string, long double> v = kovtest::NumericValues(r.out);
    std::vector<long double> xs, ws;
    for (int run = 1; run <= 4; ++run) {
      const std::string at = "T1[" + std::to_string(run) + ",";
      ASSERT_EQ(v.count(at + "x]"), 1u) << r.out;
      const long double x = v.at(at + "x]"), y = v.at(at + "y]"), w = v.at(at + "w]");
      EXPECT_TRUE(x >= 0 && x < 1) << x;
      EXPECT_TRUE(w >= 5 && w < 6) << w;
      EXPECT_NEAR(static_cast<double>(y), static_cast<double>(2 * x), 1e-12);
      xs.push_back(x);
      ws.push_back(w);
    }
    std::sort(xs.begin(), xs.end());
    std::sort(ws.begin(), ws.end());
    EXPECT_EQ(std::unique(xs.begin(), xs.end()), xs.end()) << "a value repeated across runs\n" << r.out;
    EXPECT_EQ(std::unique(ws.begin(), ws.end()), ws.end()) << "a value repeated across runs\n" << r.out;
  }
}

// A macro that prints starts Qt's painting, whose application object puts
// the C library into the user's locale. Under a decimal-comma locale the
// batch output still writes points (scripts read it) and the log's date
// keeps its form. Needs a German locale, made here when localedef can.
TEST(MacroBatch, PrintingLeavesTheOutputAndTheLogDateAsTheyWereUnderACommaLocale) {
  TTempFolder folder("macro_batch_comma");
  const std::string locales = folder.Dir() + "locales";
  std::filesystem::create_directories(locales);
  if (std::system(("localedef -i de_DE -f UTF-8 '" + locales + "/de_DE.UTF-8' > /dev/null 2>&1").c_str()) != 0 ||
      !std::filesystem::exists(locales + "/de_DE.UTF-8"))
    GTEST_SKIP() << "no German locale can be made here";
  {
    std::ofstream t(folder / "tank.txt");
    t << "m = 50 [kg]\nc_p = 4.18 [kJ/kg-K]\nT_1 = 20 [C]\nT_2 = 60 [C]\nQ = m*c_p*(T_2 - T_1)\n";
    std::ofstream m(folder / "print.emf");
    m << "OPEN tank.txt\nSOLVE\nPRINT SOL\n";
  }
  const kovtest::TToolRun r =
      kovtest::RunCommand("env LOCPATH='" + locales + "' LC_ALL=de_DE.UTF-8 " + std::string(KOVSOLVE_PATH) +
                              " --macro " + folder.Dir() + "print.emf",
                          folder);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("c_p=4.18"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("c_p=4,18"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Q=8360"), std::string::npos) << r.out;
  const std::string log = ReadAll(folder.Dir() + "KOVMacro.log");
  const size_t stop = log.find("Stopping at: ");
  ASSERT_NE(stop, std::string::npos) << log;
  // The "C" date: month/day/year, never the German day.month.year.
  const std::string date = log.substr(stop + 13, 8);
  EXPECT_EQ(date[2], '/') << log;
  EXPECT_EQ(date[5], '/') << log;
}

// The tank study: the heater power of least cost (a quadratic in the power),
// a table, and the uncertainties of c_p and T_1 propagated to Q and the time.
TEST(MacroBatch, TheTankStudyMinimisesTabulatesAndPropagatesUncertainty) {
  TTempFolder folder("macro_batch_study");
  for (const char* file : {"tank_study.emf", "tank_study.txt"})
    std::filesystem::copy_file(std::string(KOV_EXAMPLES_DIR) + "/" + file, folder / file);
  const kovtest::TToolRun r = RunKovsolve("--macro " + folder.Dir() + "tank_study.emf", folder);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::map<std::string, long double> v = kovtest::NumericValues(r.out);
  for (const char* name : {"P", "cost", "Q", "time", "uncertainty(Q)", "uncertainty(time)",
                           "TABLE 1[5,time]"})
    ASSERT_EQ(v.count(name), 1u) << name << "\n" << r.out;
  // cost = 100 + 0.5 P^2 - 12 P is least at P = 12 / (2 * 0.5) = 12, where it is 28.
  EXPECT_NEAR(static_cast<double>(v.at("P")), 12.0, 1e-3);
  EXPECT_NEAR(static_cast<double>(v.at("cost")), 28.0, 1e-6);
  // Q = m c_p (T_2 - T_1) = 250 * 4.18 * 40; time = Q / P.
  const double q = 41800, dQdT1 = -250 * 4.18;
  EXPECT_NEAR(static_cast<double>(v.at("Q")), q, 1e-9);
  // U_c_p = 2 % of c_p gives 2 % of Q (Q is proportional to c_p); U_T_1 =
  // 0.5 gives |dQ/dT_1| * 0.5. The two add in quadrature.
  const double uq = std::sqrt(std::pow(0.02 * q, 2) + std::pow(dQdT1 * 0.5, 2));
  EXPECT_NEAR(static_cast<double>(v.at("uncertainty(Q)")), uq, 1e-6 * uq);
  EXPECT_NEAR(static_cast<double>(v.at("uncertainty(time)")), uq / 12, 1e-6 * uq / 12);
  // The given uncertainties are not reported as propagated ones.
  EXPECT_EQ(v.count("uncertainty(c_p)") + v.count("uncertainty(T_1)"), 0u);
  // The table ran with the best power: time = m c_p (80 - 20) / 12.
  EXPECT_NEAR(static_cast<double>(v.at("TABLE 1[5,time]")), 250 * 4.18 * 60 / 12.0, 1e-3);
  // Variables, then uncertainties, then cells.
  EXPECT_LT(r.out.find("T_2=60"), r.out.find("uncertainty(Q)="));
  EXPECT_LT(r.out.find("uncertainty(time)="), r.out.find("TABLE 1[1,T_2]"));
  const std::string log = ReadAll(folder.Dir() + "KOVMacro.log");
  for (const char* line : {"MINIMIZE cost P", "UNCERTAINTY Q time c_p R0.02 T_1 A0.5",
                           "Saving Parametric Table to file tank_study_table.txt"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  const std::string table = ReadAll(folder.Dir() + "tank_study_table.txt");
  EXPECT_EQ(table.rfind("T_2\tQ\ttime", 0), 0u) << table;
}

// MINIMIZE, MAXIMIZE and UNCERTAINTY run their analyses from a macro, and
// every refusal ends the run with its message.
TEST(MacroBatch, TheAnalysisCommandsRunOrEndWithTheirMessage) {
  TTempFolder folder("macro_batch_analyses");
  std::ofstream(folder.Dir() + "square.txt") << "y = 3*x\nx = 2\na = 4\nb = 5\nw = a*b\n";
  std::ofstream(folder.Dir() + "free.txt") << "f = (z - 1)^2 + 2\n";
  const struct {
    const char* macro;
    const char* lastLine;  // empty: the run ends normally
    const char* name;      // a value the run must print
    double value;
  } cases[] = {
      // Y = 3x: U_y = 3 U_x.
      {"OPEN square.txt\nUNCERTAINTY y, x=A0.1\n", "", "uncertainty(y)", 0.3},  // as recorded
      // A SOLVE after it is a plain solve again.
      {"OPEN square.txt\nUNCERTAINTY y x A0.1\nSOLVE\n", "", "y", 6},
      // Y = a b with relative uncertainties: U_w / w = sqrt(0.01^2 + 0.03^2).
      {"OPEN square.txt\nUNCERTAINTY w a R0.01 b R0.03\n", "", "uncertainty(w)",
       20 * std::sqrt(0.01 * 0.01 + 0.03 * 0.03)},
      // The maximum of an upward parabola on [-5, 3] lies on the bound
      // further from its vertex: z = -5, f = 38.
      {"OPEN free.txt\nVARINFO z GUESS 0 LOWER -5 UPPER 3\nMAXIMIZE f z\n", "", "f", 38},
      {"OPEN free.txt\nVARINFO z GUESS 0 LOWER -5 UPPER 3\nMINIMIZE f z\n", "", "z", 1},
      // A line after the run keeps the point found as the answer.
      {"OPEN free.txt\nVARINFO z GUESS 0 LOWER -5 UPPER 3\nMINIMIZE f z\nw = 1\n", "", "f", 2},
      {"OPEN square.txt\nUNCERTAINTY y nope A1\n", "Error 652: Variable NOPE does not exist.", "", 0},
      {"OPEN square.txt\nUNCERTAINTY y x ZZ\n",
       "Error 676: Attempt to set X to ZZ in the Uncertainty Macro command failed.", "", 0},
      {"OPEN square.txt\nUNCERTAINTY y\n",
       "Error 1035: Choose at least one calculated and one measured variable for the uncertainty "
       "propagation.",
       "", 0},
      // Not square: the solve before the propagation says why.
      {"OPEN free.txt\nUNCERTAINTY f\n",
       "Error 100: There is one equation and 2 variables.  The problem is underspecified", "", 0},
      {"OPEN free.txt\nMINIMIZE f nope\n", "Error 652: Variable nope does not exist.", "", 0},
      // Unset limits are refused, not searched from -1E3999.
      {"OPEN free.txt\nMINIMIZE f z\n", "Error 1000: Independent variable z has no usable bounds",
       "", 0},
      // A command without the parametric table (or tab) it needs is named.
      {"OPEN square.txt\nSOLVETABLE 'Table 1'\n",
       "Error 360: SOLVETABLE macro command cannot be processed;  Parametric table does not exist", "", 0},
      {"OPEN square.txt\nALTERVAL 'Table 1' x FIRST=1 INC=1\n",
       "Error 360: ALTERVAL macro command cannot be processed;  Parametric table does not exist", "", 0},
      {"OPEN square.txt\nNEWTABLE 'Table 1' Runs=2 x y\nALTERVAL 'Table 2' x FIRST=1 INC=1\n",
       "Error 360: ALTERVAL macro command cannot be processed;  Parametric table does not exist", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.macro);
    std::ofstream(folder.Dir() + "run.emf") << c.macro;
    const kovtest::TToolRun r = RunKovsolve("--macro " + folder.Dir() + "run.emf", folder);
    if (*c.lastLine) {
      EXPECT_EQ(r.exitCode, 1);
      EXPECT_EQ(LastLine(r.err).rfind(c.lastLine, 0), 0u) << r.err;
      continue;
    }
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::map<std::string, long double> v = kovtest::NumericValues(r.out);
    ASSERT_EQ(v.count(c.name), 1u) << r.out;
    EXPECT_NEAR(static_cast<double>(v.at(c.name)), c.value, 1e-4 * std::max(1.0, c.value));
  }
  // Only the last propagation's results are printed.
  std::ofstream(folder.Dir() + "run.emf")
      << "OPEN square.txt\nUNCERTAINTY y x A0.1\nUNCERTAINTY w a R0.01 b R0.03\n";
  const kovtest::TToolRun r = RunKovsolve("--macro " + folder.Dir() + "run.emf", folder);
  EXPECT_EQ(r.out.find("uncertainty(y)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("uncertainty(w)"), std::string::npos) << r.out;
}

// The warnings of a macro's calculations and commands are printed as
// kovsolve prints those of a document, each after the statement that raised
// them; a run without any prints none.
TEST(MacroBatch, WarningsArePrintedAsForADocument) {
  TTempFolder folder("macro_batch_warnings");
  std::ofstream(folder.Dir() + "hot.txt") << "$WARNINGS ON\nh = Enthalpy(Air, T=5000)\n";
  std::ofstream(folder.Dir() + "cool.txt") << "$WARNINGS ON\nh = Enthalpy(Air, T=500)\n";
  const kovtest::TToolRun document = RunKovsolve(folder.Dir() + "hot.txt", folder);
  ASSERT_EQ(document.exitCode, 0) << document.err;
  const std::string warning = LastLine(document.err);
  ASSERT_EQ(warning.rfind("Warning: Air", 0), 0u) << document.err;
  std::ofstream(folder.Dir() + "run.emf") << "OPEN hot.txt\nSOLVE\nSOLVE\nOPEN cool.txt\nSOLVE\n";
  const kovtest::TToolRun r = RunKovsolve("--macro " + folder.Dir() + "run.emf", folder);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // Once after each solve of hot.txt, never after that of cool.txt.
  size_t count = 0;
  for (size_t at = r.err.find(warning); at != std::string::npos; at = r.err.find(warning, at + 1)) ++count;
  EXPECT_EQ(count, 2u) << r.err;
  EXPECT_LT(r.err.rfind(warning), r.err.find("cool.txt")) << r.err;
  // A guess outside the limits that VARINFO gives is a warning too.
  std::ofstream(folder.Dir() + "run.emf") << "OPEN cool.txt\nVARINFO h GUESS=5 LOWER=0 UPPER=1\nSOLVE\n";
  const kovtest::TToolRun guess = RunKovsolve("--macro " + folder.Dir() + "run.emf", folder);
  EXPECT_NE(guess.err.find("Warning: "), std::string::npos) << guess.err;
}

// A guess given to a Module's variable is where every call's copy starts:
// b^2 = 9 has the roots 3 and -3, and the guess picks one.
TEST(MacroBatch, AModuleVariablesGuessStartsItsCallsCopies) {
  TTempFolder folder("macro_batch_module_guess");
  std::ofstream(folder.Dir() + "mod.txt") << "MODULE M(a : b)\n  b^2 = a\nEND\nx^2 = 16\nCALL M(9 : y)\n"
                                             "z = x + y\n";
  const struct {
    const char* lines;
    const char* y;  // what the run prints for y
  } cases[] = {
      {"", "y=3\n"},
      {"VARINFO M/b GUESS=-5\n", "y=-3\n"},
      // Without a guess of its own the copy starts from the argument's.
      {"VARINFO y GUESS=-5\n", "y=-3\n"},
      // Update Guesses gives the Module's variable its copy's value, which
      // the next solve starts from whatever the argument's guess.
      {"VARINFO y GUESS=-5\nSOLVE\nUPDATEGUESS\nVARINFO y GUESS=1\n", "y=-3\n"},
  };
  for (const auto& c : cases) {
    std::ofstream(folder.Dir() + "run.emf") << "OPEN mod.txt\n" << c.lines << "SOLVE\n";
    const kovtest::TToolRun r = RunKovsolve("--macro " + folder.Dir() + "run.emf", folder);
    EXPECT_EQ(r.exitCode, 0) << c.lines << r.err;
    EXPECT_NE(r.out.find(c.y), std::string::npos) << c.lines << r.out;
  }
}

// An import stops at the value it cannot read; the variables read before
// it keep the values they took.
TEST(MacroBatch, AnImportThatFailsKeepsTheValuesReadBeforeIt) {
  TTempFolder folder("macro_batch_import");
  std::ofstream(folder.Dir() + "bad.txt") << "1.5 two 3\n";
  std::ofstream(folder.Dir() + "short.txt") << "4 5\n";
  std::ofstream(folder.Dir() + "run.emf") << "IMPORT 'bad.txt' a b c\n";
  kovtest::TToolRun r = RunKovsolve("--macro " + folder.Dir() + "run.emf", folder);
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_EQ(LastLine(r.err).rfind("Error 370", 0), 0u) << r.err;
  EXPECT_EQ(r.out, "a=1.5\n");
  std::ofstream(folder.Dir() + "run.emf") << "IMPORT 'short.txt' a b c\n";
  r = RunKovsolve("--macro " + folder.Dir() + "run.emf", folder);
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_EQ(LastLine(r.err).rfind("Error 654", 0), 0u) << r.err;
  EXPECT_EQ(r.out, "a=4\nb=5\n");
}

TEST(MacroBatch, AMacroThatFailsEndsWithItsMessageAndExitCodeOne) {
  TTempFolder folder("macro_batch_error");
  std::ofstream(folder.Dir() + "bad.emf") << "x = 2\nFOO\nx = 3\n";
  const kovtest::TToolRun r = RunKovsolve("--macro " + folder.Dir() + "bad.emf", folder);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(LastLine(r.err), "Error 359: Unrecognized command: FOO.");
  EXPECT_NE(r.err.find("*** Error *** Unrecognized command: FOO."), std::string::npos);
  EXPECT_EQ(r.out, "x=2\n");  // what the macro set before it stopped
  // Each entry of the run log stands on its own line, the closing one too,
  // so that a log read or added to after the run keeps its lines apart.
  const std::string log = ReadAll(folder.Dir() + "KOVMacro.log");
  const size_t stop = log.rfind("Stopping at: ");
  ASSERT_NE(stop, std::string::npos) << log;
  ASSERT_GT(stop, 0u);
  EXPECT_EQ(log[stop - 1], '\n') << log;
  EXPECT_EQ(log.find('\n', stop), log.size() - 1) << log;
  // A macro file that is not there is refused before anything runs.
  EXPECT_EQ(RunKovsolve("--macro " + folder.Dir() + "none.emf", folder).exitCode, 2);
}

// A failure stands once in the run log, then on its "*** Error ***" line:
// the check an OPEN makes of the document it reads leaves what it meets in
// the equations to the calculation that fails on it.
TEST(MacroBatch, EachErrorStandsOnceBeforeItsErrorLine) {
  TTempFolder folder("macro_batch_once");
  std::ofstream(folder / "bad.txt") << "x = 3 +\ny = 2\n";
  std::ofstream(folder / "nofn.txt") << "y = f(2)\n";
  const struct {
    const char* macro;
    const char* said;
  } cases[] = {
      {"OPEN 'bad.txt'\nSOLVE\n", "There is a syntax error in this equation."},
      {"OPEN 'nofn.txt'\nSOLVE\n", "Function f is not defined."},
      {"OPEN 'bad.txt'\nCHECK\n", "There is a syntax error in this equation."},
      {"OPEN 'nofn.txt'\nx = 2\nSOLVE\n", "Function f is not defined."},
      {"x = 2\nFOO\n", "Unrecognized command: FOO."},
  };
  for (const auto& c : cases) {
    std::ofstream(folder / "run.emf") << c.macro;
    const kovtest::TToolRun r = RunKovsolve("--macro " + folder.Dir() + "run.emf", folder);
    EXPECT_EQ(r.exitCode, 1) << c.macro << r.err;
    const std::string log = ReadAll(folder.Dir() + "KOVMacro.log");
    const size_t errorLine = log.find(std::string("*** Error *** ") + c.said);
    ASSERT_NE(errorLine, std::string::npos) << c.macro << log;
    const std::string before = log.substr(0, errorLine);
    size_t times = 0;
    for (size_t at = before.find(c.said); at != std::string::npos; at = before.find(c.said, at + 1)) ++times;
    EXPECT_EQ(times, 1u) << c.macro << log;
  }
}

// A file "?" is asked for only by OPENLOOK and the SAVE... commands. IMPORT
// takes its file as $IMPORT does, and OPEN and SAVE name theirs: a "?" there
// is refused saying just that, not as a name whose character was lost.
TEST(MacroBatch, AQuestionMarkForAFileIsRefusedWhereNoFileIsAskedFor) {
  TTempFolder folder("macro_batch_import_ask");
  const struct {
    const char* line;
    const char* said;
  } cases[] = {
      {"IMPORT ? x", "*** Error *** IMPORT does not ask for its file: name the file"},
      {"$IMPORT '?' x", "*** Error *** IMPORT does not ask for its file: name the file"},
      {"OPEN ?", "*** Error *** The file ? was not used: this command does not ask for its file, name it."},
      {"SAVE ?", "*** Error *** The file ? was not used: this command does not ask for its file, name it."},
  };
  for (const auto& c : cases) {
    std::ofstream(folder / "run.emf") << "x = 1\n" << c.line << "\n";
    const kovtest::TToolRun r = RunKovsolve("--macro " + folder.Dir() + "run.emf", folder);
    EXPECT_EQ(r.exitCode, 1) << c.line << r.err;
    const std::string log = ReadAll(folder.Dir() + "KOVMacro.log");
    EXPECT_NE(log.find(c.said), std::string::npos) << c.line << log;
    EXPECT_NE(log.find("opens a file dialog only for OPENLOOK, SAVESOL, SAVETABLE, SAVELOOK and SAVEARR"),
              std::string::npos)
        << c.line << log;
    EXPECT_EQ(log.find("cannot hold"), std::string::npos) << c.line << log;
    EXPECT_EQ(log.find("was not found"), std::string::npos) << c.line << log;
  }
  EXPECT_FALSE(std::filesystem::exists(folder / "?"));
}

// A PRINT that prints no window makes no page of only its header: no PDF
// file, and the run log says that nothing was printed. One that prints a
// window writes its file.
TEST(MacroBatch, APrintOfNothingMakesNoFileAndSaysSo) {
  TTempFolder folder("macro_batch_print_nothing");
  std::ofstream(folder / "d.txt") << "x = 2\n";
  const struct {
    const char* macro;
    bool file;
  } cases[] = {
      {"OPEN 'd.txt'\nSOLVE\nPRINT\n", false},
      {"OPEN 'd.txt'\nSOLVE\nPRINT PLOT5 WHATEVER\n", false},
      {"OPEN 'd.txt'\nSOLVE\nPRINT SOL\n", true},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(folder / "run.pdf");
    std::ofstream(folder / "run.emf") << c.macro;
    const kovtest::TToolRun r = RunKovsolve("--macro " + folder.Dir() + "run.emf", folder);
    EXPECT_EQ(r.exitCode, 0) << c.macro << r.err;
    EXPECT_EQ(std::filesystem::exists(folder / "run.pdf"), c.file) << c.macro;
    const std::string log = ReadAll(folder.Dir() + "KOVMacro.log");
    EXPECT_EQ(log.find("Information: Nothing was printed") != std::string::npos, !c.file) << c.macro << log;
  }
}

// Nothing said as an error ends in success. A program RUN cannot start ends
// the run (message 374); an error a command says and goes on after (a plot
// with no points, a property plot that does not converge, a library that
// cannot be loaded) lets the run go on and makes the exit code 1 at its end.
TEST(MacroBatch, AnErrorSaidOnTheWayMakesTheExitCodeOne) {
  TTempFolder folder("macro_batch_said");
  std::ofstream(folder / "ok.txt") << "y = 2\n";
  const struct {
    const char* why;
    std::string macro;      // the macro's lines ("" for a solve of ok.txt)
    std::string options;
    int exitCode;
    const char* said;       // a part of stderr
    const char* out;        // a part of stdout the run reached
  } cases[] = {
      {"a program that is not there", "RUN nothere.exe\na = 1\n", "", 1,
       "Error 374: File nothere.exe was not found.", ""},
      {"an empty row range of a plot", "NEWTABLE 'T' Runs=5 x y\nNEWPLOT X=x Y=y 5..2\na = 1\n", "", 1,
       "Error: There are no data points to plot.", "a=1"},
      {"a property plot that does not converge", "PROPPLOT PROPANE HS 2 -5 100 0\na = 1\n", "", 1,
       "Error: Thermodynamic function call did not converge.", "a=1"},
      {"a library that is not there", "a = 1\n", "--library nothere.lib ", 1, "Error", "a=1"},
      {"a solve with a library that is not there", "", "--library nothere.lib ", 1, "Error", "y=2"},
      {"a clean run", "a = 1\n", "", 0, "", "a=1"},
  };
  for (const auto& c : cases) {
    std::string args = c.options;
    if (c.macro.empty()) {
      args += folder.Dir() + "ok.txt";
    } else {
      std::ofstream(folder / "m.emf") << c.macro;
      args += "--macro " + folder.Dir() + "m.emf";
    }
    const kovtest::TToolRun r = RunKovsolve(args, folder);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.why << "\n" << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << c.why << "\n" << r.err;
    EXPECT_NE(r.out.find(c.out), std::string::npos) << c.why << "\n" << r.out;
    if (std::string(c.why) == "a program that is not there") {
      EXPECT_EQ(r.out.find("a=1"), std::string::npos) << "the run ends at RUN's error\n" << r.out;
    }
  }
}

// RUN names its program in the macro's text: the program started is the file
// of that name, also where the text's bytes happen to form UTF-8 ("Ma\xDF\xB2"
// is DF B2, "\xDC\xB0" DC B0), which are other names on the file system. The
// macro file is UTF-8, as an editor writes it.
TEST(MacroBatch, RunStartsTheProgramItsNameWritesEvenWhereItsBytesLookLikeUtf8) {
  TTempFolder folder("macro_batch_run_names");
  const std::string marker = folder.Dir() + "ran.txt";
  for (const char* name : {"Ma\xC3\x9F\xC2\xB2.exe", "Messung \xC3\x9C\xC2\xB0" "C.exe", "W\xC3\xA4rme.exe"}) {
    SCOPED_TRACE(name);
    const std::string prog = folder.Dir() + name;
    std::ofstream(prog) << "#!/bin/sh\necho ran > '" << marker << "'\n";
    std::filesystem::permissions(prog, std::filesystem::perms::owner_all);
    std::filesystem::remove(marker);
    std::ofstream(folder / "m.emf") << "RUN '" << prog << "'\na = 1\n";
    const kovtest::TToolRun r = RunKovsolve("--macro " + folder.Dir() + "m.emf", folder);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(marker)) << r.err;
    EXPECT_NE(r.out.find("a=1"), std::string::npos) << r.out;
    std::filesystem::remove(prog);
  }
}

// A statement that holds "%%" is quoted as it stands in the message that
// refuses it: the user sees what was written, not a mask.
TEST(MacroBatch, AnUnrecognisedStatementIsQuotedAsWrittenEvenWithPercentSigns) {
  TTempFolder folder("macro_batch_percent");
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"FOO 50%% done", "Error 359: Unrecognized command: FOO 50%% done."},
      {"FOO %%1 and %%2", "Error 359: Unrecognized command: FOO %%1 and %%2."},
      {"DEFVARINFO 1%% x", "Error 359: Unrecognized command: DEFVARINFO 1%% x."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::ofstream(folder.Dir() + "bad.emf") << "x = 2\n" << c.line << "\n";
    const kovtest::TToolRun r = RunKovsolve("--macro " + folder.Dir() + "bad.emf", folder);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(LastLine(r.err), c.message) << r.err;
  }
}

// A propagation whose perturbed solve fails (ln of a negative number a step
// below x = 3.00001) ends with the solve's error and prints no uncertainty.
TEST(MacroBatch, AFailedPropagationPrintsNoUncertainty) {
  TTempFolder folder("macro_batch_failed_propagation");
  std::ofstream(folder.Dir() + "ln.txt") << "Y = ln(x-3)\nx = 3.00001\n";
  std::ofstream(folder.Dir() + "run.emf") << "OPEN ln.txt\nUNCERTAINTY Y x A0.1\n";
  const kovtest::TToolRun r = RunKovsolve("--macro " + folder.Dir() + "run.emf", folder);
  EXPECT_EQ(r.exitCode, 1) << r.out;
  EXPECT_EQ(LastLine(r.err).rfind("Error 6: ", 0), 0u) << r.err;
  EXPECT_EQ(r.out.find("uncertainty("), std::string::npos) << r.out;
}

TEST(MacroBatch, SaveSolWritesTheSolutionBesideTheMacro) {
  TTempFolder folder("macro_batch_savesol");
  std::ofstream(folder.Dir() + "t.txt") << "x = 2*y\ny = 3\n";
  std::ofstream(folder.Dir() + "m.emf") << "OPEN t.txt\nSOLVE\nSAVESOL sol.txt\n";
  const kovtest::TToolRun r = RunKovsolve("--macro " + folder.Dir() + "m.emf", folder);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string saved = ReadAll(folder.Dir() + "sol.txt");
  EXPECT_NE(saved.find("x"), std::string::npos) << saved;
  EXPECT_NE(saved.find("6"), std::string::npos) << saved;
}

// A table whose rows give a loop's bound, the run number in a bound or a
// subscript: every run is compiled with its own row, so the sums and the
// element follow the row (sums of squares by hand: 1+4 = 5, +9 = 14, +16 = 30).
TEST(MacroBatch, TableRowsGiveLoopBoundsAndSubscriptsOfTheirOwnRun) {
  TTempFolder folder("macro_batch_row_bounds");
  const struct {
    const char* equations;
    const char* macroTail;
    double q[3];
  } cases[] = {
      {"DUPLICATE j=1,N\n  Y[j] = j^2\nEND\nq = SUM(Y[j], j=1,N)\n",
       "NEWTABLE 'Table 1' Runs=3 N q\nALTERVAL 'Table 1' N 1..3 FIRST=2 LAST=4\n", {5, 14, 30}},
      {"DUPLICATE j=1,TABLERUN#\n  Y[j] = j^2\nEND\nq = SUM(Y[j], j=1,TABLERUN#)\n",
       "NEWTABLE 'Table 1' Runs=3 q\n", {1, 5, 14}},
      {"X[1] = 10\nX[2] = 20\nX[3] = 30\nq = X[N]\n",
       "NEWTABLE 'Table 1' Runs=3 N q\nALTERVAL 'Table 1' N 1..3 FIRST=1 LAST=3\n", {10, 20, 30}},
      {"X[1] = 10\nX[2] = 20\nX[3] = 30\nq = X[4 - TABLERUN#]\n", "NEWTABLE 'Table 1' Runs=3 q\n",
       {30, 20, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.equations);
    std::ofstream(folder.Dir() + "rows.txt") << c.equations;
    std::ofstream(folder.Dir() + "rows.emf")
        << "OPEN rows.txt\n" << c.macroTail << "SOLVETABLE 'Table 1' Runs=1..3\n";
    const kovtest::TToolRun r = RunKovsolve("--macro " + folder.Dir() + "rows.emf", folder);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::map<std::string, long double> v;
    for (const auto& [name, value] : kovtest::NumericValues(r.out)) {
      std::string key = name;
      std::transform(key.begin(), key.end(), key.begin(), ::toupper);
      v[key] = value;
    }
    for (int run = 1; run <= 3; ++run) {
      const std::string key = "TABLE 1[" + std::to_string(run) + ",Q]";
      ASSERT_EQ(v.count(key), 1u) << r.out;
      EXPECT_NEAR(static_cast<double>(v.at(key)), c.q[run - 1], 1e-9) << key;
    }
  }
}

}  // namespace

// A batch run has no windows: a document it opens and saves keeps the
// places of its windows, which of them open, and the Solve Table options,
// whatever the macro did to the tables in between. The table tour's window
// section as its file holds it, record by record (Left, Top, Right, Bottom,
// shown, data A1, A2, open order, spare, data B), then the active window;
// the last run of the Solve Table's range is lastRun.
std::string TableTourWindowSection(int16_t lastRun = 10) {
  const int16_t records[9][10] = {
      {4, 42, 439, 342, 1, 0, 0, 3, 0, 12},   // equations; condition number 12
      {4, 42, 439, 342, 0, 0, 0, 0, 0, 0},    // solution
      {20, 20, 40, 40, 0, 0, 0, 0, 0, 0},
      {74, 42, 509, 342, 1, 1, lastRun, 1, 0, 3},  // table: runs 1 to 10; update guesses + stop on error
      {20, 20, 40, 40, 0, 0, 0, 0, 0, 0},
      {439, 42, 874, 342, 1, 0, 0, 2, 0, 0},  // lookup table
      {20, 20, 40, 40, 0, 0, 0, 0, 0, 0},
      {20, 20, 40, 40, 0, 0, 0, 0, 0, 0},
      {20, 20, 40, 40, 0, 0, 0, 0, 0, 0},
  };
  std::string s;
  auto i16 = [&s](int v) {
    s += static_cast<char>(v & 0xff);
    s += static_cast<char>((v >> 8) & 0xff);
  };
  i16(9);
  for (const auto& r : records)
    for (int f = 0; f < 10; ++f) {
      if (f == 4)
        s += static_cast<char>(r[f]);
      else
        i16(r[f]);
    }
  i16(4);  // the table window was active
  return s;
}

TEST(MacroBatch, ASaveKeepsTheWindowsAndSolveTableOptionsOfTheDocument) {
  ASSERT_NE(ReadAll(std::string(KOV_EXAMPLES_DIR) + "/table_tour.KOV").find(TableTourWindowSection()),
            std::string::npos);
  const struct {
    const char* between;
    int16_t lastRun;
    const char* why;
  } cases[] = {
      {"", 10, "opened and saved"},
      {"ALTERVAL 'Flows' velocity 1..10 FIRST=0.5 LAST=5\n", 10, "a column altered"},
      // The new table is the one shown: the runs are its 1 to 3.
      {"NEWTABLE 'Second' Runs=3 velocity DELTAP_pipe\n", 3, "a table added"},
      {"SOLVETABLE 'Flows' Runs=1..10\n", 10, "the table solved"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    TTempFolder folder("macro_batch_save_windows");
    std::filesystem::copy_file(std::string(KOV_EXAMPLES_DIR) + "/table_tour.KOV", folder / "table_tour.KOV");
    {
      std::ofstream m(folder / "s.emf");
      m << "OPEN table_tour.KOV\n" << c.between << "SAVE saved.KOV\n";
    }
    const kovtest::TToolRun r = RunKovsolve("--macro " + folder.Dir() + "s.emf", folder);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(ReadAll(folder.Dir() + "saved.KOV").find(TableTourWindowSection(c.lastRun)), std::string::npos);
  }
}

namespace {

// Every run that ends with exit code 1 says why on standard error, as an
// "Error" line; a statement the program cannot carry out is said, and a
// SAVESOL without a solution writes nothing.
TEST(MacroBatch, EveryFailingRunSaysWhyAndNothingFailsSilently) {
  TTempFolder folder("macro_batch_said");
  std::ofstream(folder / "p.txt") << "T = 20\nQ = 2*T\n";
  std::ofstream(folder / "nb.txt") << "b = a + 1\ny = b^2 + a\n";
  std::ofstream(folder / "q.txt") << "Q = 2*T\n";
  const struct {
    const char* macro;
    const char* said;   // a part of standard error
    const char* absent; // a file the run must not make, or ""
  } cases[] = {
      {"OPEN 'p.txt'\nMODIFYAX X MIN=0\n", "PLOT 0 is not defined", ""},
      {"WORDX.SHOW\n", "Error: WORD must be opened", ""},
      {"OPEN 'p.txt'\nNEWTABLE 'T1' Runs=3 T\nALTERVAL 'T1' qq FIRST=1 LAST=3\n", "Error: Variable QQ is not in the Parametric table", ""},
      {"OPEN 'q.txt'\nNEWTABLE 'T1' Runs=3 T Q\nALTERVAL 'T1' T FIRST=10 LAST=30\nSOLVETABLE 'T1'\n"
       "NEWPLOT TABLE=PAR1 X=T Y=Q 1..3\nMODIFYAX X FOO=3\n",
       "Error: Unrecognized MODIFYAX setting FOO", ""},
      {"OPEN 'q.txt'\nNEWTABLE 'T1' Runs=3 T Q\nALTERVAL 'T1' T FIRST=10 LAST=30\nSOLVETABLE 'T1'\n"
       "NEWPLOT TABLE=PAR1 X=T Y=Q 1..3\nMODIFYAX Y LOG MIN=-5\n",
       "Error: Illegal MIN=-5", ""},
      {"OPEN 'nb.txt'\nSAVESOL 'sol2.txt'\n", "there is no solution", "sol2.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.macro);
    std::ofstream(folder / "run.emf") << c.macro;
    const kovtest::TToolRun r = RunKovsolve("--macro " + folder.Dir() + "run.emf", folder);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Error"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("qq="), std::string::npos) << r.out;
    if (*c.absent) EXPECT_FALSE(std::filesystem::exists(folder / c.absent));
  }
}

// SAVE takes the whole name as OPEN does: a name with a blank in it names
// that file, not the part before the blank.
TEST(MacroBatch, SaveTakesANameWithABlankWhole) {
  TTempFolder folder("macro_batch_save_blank");
  std::ofstream(folder / "p.txt") << "T = 20\nQ = 2*T\n";
  std::ofstream(folder / "run.emf") << "OPEN 'p.txt'\nSAVE " << folder.Dir() << "W\xC3\xA4rme tank2.KOV\n"
                                    << "OPEN " << folder.Dir() << "W\xC3\xA4rme tank2.KOV\nSOLVE\n";
  const kovtest::TToolRun r = RunKovsolve("--macro " + folder.Dir() + "run.emf", folder);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(folder / "W\xC3\xA4rme tank2.KOV"));
  EXPECT_FALSE(std::filesystem::exists(folder / "W\xC3\xA4rme"));
  EXPECT_NE(r.out.find("Q=40"), std::string::npos) << r.out;
  std::ofstream(folder / "run.emf") << "OPEN 'p.txt'\nSAVE 'other.KOV' more\n";
  const kovtest::TToolRun quoted = RunKovsolve("--macro " + folder.Dir() + "run.emf", folder);
  EXPECT_EQ(quoted.exitCode, 1) << quoted.err;
  EXPECT_FALSE(std::filesystem::exists(folder / "other.KOV"));
}

}  // namespace
