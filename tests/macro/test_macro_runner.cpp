// The runner and the commands of the macro language: each failure of a
// command ends the run with its message, and the statements that succeed
// leave the values, tables and files they promise.
#include <gtest/gtest.h>

#include "macro/MacroCommands.h"
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <vector>

#include "views/DisplayStyle.h"
#include "MacroTestSupport.h"
#include "app/CommandState.h"
#include "app/DocumentFile.h"
#include "app/MacroRecordLines.h"
#include "app/OutsideControl.h"
#include "core/EquationEditor.h"
#include "core/FileReplace.h"
#include "core/MessageNumbers.h"
#include "core/MessageTally.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/Services.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "core/WindowTable.h"
#include "macro/MacroBatch.h"
#include "macro/MacroLoadProgram.h"
#include "solver/OutsideCalls.h"
#include "plot/PlotModel.h"

using kovtest::MainValue;
using kovtest::RunMacroText;
using kovtest::TTempFolder;

namespace {

struct TErrorCase {
  const char* why;
  std::vector<std::string> lines;
  int32_t error;
  const char* text;  // the message as the run log ends with it ("" not checked)
};

TEST(MacroRunner, EveryFailureEndsTheRunWithItsMessage) {
  const TErrorCase cases[] = {
      {"no command of that name", {"FOO", "x = 1"}, 359, "Unrecognized command: FOO."},
      {"NEW keeps its trailing blank before the separator", {"NEW ;x = 1"}, 359,
       "Unrecognized command: NEW ."},
      {"a label twice", {"10: x = 1", "20: y = 2", "10: z = 3"}, 92,
       "There is more than one equation with label 10"},
      {"GOTO to no label", {"GOTO 7"}, 341, "An equation with label 7 was not found."},
      {"REPEAT without UNTIL", {"REPEAT", "x = 1"}, 80, "Unbalanced REPEAT - UNTIL statements."},
      {"REPEAT inside a REPEAT block", {"x = 0", "REPEAT", "REPEAT", "x = x + 1", "UNTIL x > 3"}, 1062,
       ""},
      {"PAUSE without seconds", {"PAUSE abc"}, 623, ""},
      {"an undefined variable on the right", {"x = z"}, 678, ""},
      {"IF without THEN", {"x = 2", "IF x > 1 BEEP"}, 91, ""},
      {"IF condition without an operator", {"IF x THEN BEEP"}, 3, ""},
      {"VARINFO word that is no option", {"VARINFO X ABC"}, 363,
       "Unrecognized instruction in VarInfo command: VARINFO X ABC."},
      {"VARINFO value that is no number", {"VARINFO X GUESS=1x"}, 362, ""},
      {"VARINFO units without a closing quote", {"VARINFO X UNITS 'kPa"}, 343, ""},
      {"DEFVARINFO of no letter", {"DEFVARINFO 1 GUESS=0"}, 359, ""},
      {"DEFVARINFO word that is no option", {"DEFVARINFO P ABC"}, 365, ""},
      {"DEFVARINFO value that is no number", {"DEFVARINFO P LOWER=x1"}, 364, ""},
      {"DELETE with one quote", {"DELETE 'gone.txt"}, 343, ""},
      {"a label that is no whole number", {"1.5: x = 1"}, 87, ""},
      {"a count that is no whole number", {"NEWTABLE 'T' Runs=1x X"}, 1061, "1X is not a whole number."},
      {"SOLVETABLE without a parametric table", {"SOLVETABLE 'Table 1'"}, 360, ""},
      {"ALTERVAL without a parametric table", {"ALTERVAL 'Table 1' X FIRST=1"}, 360, ""},
      {"NEWTABLE alone", {"NEWTABLE"}, 358, "Error in NEWTABLE command.  Check the format."},
      {"NEWTABLE runs given by an undefined variable", {"NEWTABLE 'T' Runs=N X"}, 321,
       "N has not been defined."},
      {"a document that does not exist", {"OPEN nothere.kov"}, 374, "File nothere.kov was not found."},
      {"MINIMIZE of an unknown objective", {"MINIMIZE Cost X"}, 652, "Variable Cost does not exist."},
      {"MAXIMIZE over an unknown variable", {"x = 1", "MAXIMIZE x Q"}, 652, ""},
      {"MINIMIZE over 21 variables",
       {"x = 1", "MINIMIZE x x x x x x x x x x x x x x x x x x x x x x"}, 1064, ""},
      {"UNCERTAINTY of an unknown variable", {"x = 1", "UNCERTAINTY W x 1"}, 652, ""},
      {"a word processor that cannot be started", {"WORD.FILENEW"}, 100, "WORD object was not created."},
  };
  for (const TErrorCase& c : cases) {
    TTempFolder folder("macro_errors");
    const kovtest::TMacroOutcome r = RunMacroText(c.lines, folder);
    EXPECT_EQ(r.Error, c.error) << c.why;
    ASSERT_FALSE(r.Log.empty()) << c.why;
    EXPECT_EQ(r.Log.back().rfind("*** Error *** ", 0), 0u) << c.why;
    if (*c.text) {
      EXPECT_EQ(r.Log.back(), std::string("*** Error *** ") + c.text) << c.why;
    }
  }
}

TEST(MacroAnalyses, TheStatementsFillTheSettingsOfTheAnalyses) {
  TTempFolder folder("macro_analyses");
  std::ofstream(folder.Dir() + "doc.txt") << "T1 = 300\nP1 = 100\nW = T1*P1\n";
  // The equations fix T1 and P1: the settings are filled, then Min/Max
  // refuses a problem without degrees of freedom.
  kovtest::TMacroOutcome r = RunMacroText({"OPEN doc.txt", "MAXIMIZE W T1 P1"}, folder);
  EXPECT_GT(r.Error, 0);
  const kov::TMinMaxSettings& mm = kov::Workspace.MinMaxSettings;
  EXPECT_EQ(mm.Maximise, 1);
  EXPECT_EQ(mm.Objective, kov::MainVariableIndex("W"));
  ASSERT_EQ(mm.VarCount, 2);
  EXPECT_EQ(mm.Vars[1], kov::MainVariableIndex("T1"));
  EXPECT_EQ(mm.Vars[2], kov::MainVariableIndex("P1"));
  r = RunMacroText({"OPEN doc.txt", "UNCERTAINTY W T1 R0.01 P1 A2"}, folder);
  EXPECT_EQ(r.Error, 0);
  const kov::TUncertaintySettings& u = kov::Workspace.UncertaintySettings;
  ASSERT_EQ(u.CalcCount, 1);
  EXPECT_EQ(u.CalcVars[1], kov::MainVariableIndex("W"));
  ASSERT_EQ(u.MeasCount, 2);
  const kov::TVariableRec* t1 = kov::Workspace.MainProblem->Var(kov::MainVariableIndex("T1"));
  const kov::TVariableRec* p1 = kov::Workspace.MainProblem->Var(kov::MainVariableIndex("P1"));
  EXPECT_EQ(t1->Uncertainty, 0.01L);
  EXPECT_EQ(t1->RelativeUncertainty, 1);
  EXPECT_EQ(p1->Uncertainty, 2);
  EXPECT_EQ(p1->RelativeUncertainty, 0);
  // W = T1 P1: U_W = sqrt((P1 * 0.01 T1)^2 + (T1 * 2)^2) = sqrt(300^2 + 600^2).
  const kov::TVariableRec* w = kov::Workspace.MainProblem->Var(kov::MainVariableIndex("W"));
  EXPECT_NEAR(static_cast<double>(w->Uncertainty), std::sqrt(300.0 * 300 + 600.0 * 600), 1e-3);
  r = RunMacroText({"OPEN doc.txt", "UNCERTAINTY W T1 R0.0.1"}, folder);
  EXPECT_EQ(r.Error, 676);
  EXPECT_EQ(r.ErrorText, "Attempt to set T1 to R0.0.1 in the Uncertainty Macro command failed.");
}

// Names are matched as the equations spell them: an accented lower-case
// letter is not the same letter as its capital there, so the statement's
// names must reach the lookup as written (Windows-1252 text: \xE9 is e acute).
TEST(MacroAnalyses, UncertaintyFindsAccentedNamesAsWritten) {
  TTempFolder folder("macro_uncertainty_accents");
  std::ofstream(folder.Dir() + "doc.txt") << "T\xE9 = 300\nP\xE9 = 100\nrho\xE9 = P\xE9/(0.287*T\xE9)\n";
  struct Case {
    const char* why;
    const char* statement;
    long double expected;  // U of rho-e by hand: sqrt((rho/T U_T)^2 + (rho/P U_P)^2)
  } cases[] = {
      {"absolute and relative", "UNCERTAINTY rho\xE9 T\xE9 A2 P\xE9 R0.01",
       std::hypot(100 / (0.287 * 300) / 300 * 2, 100 / (0.287 * 300) * 0.01)},
      {"without a letter", "UNCERTAINTY rho\xE9 T\xE9 3", 100 / (0.287 * 300) / 300 * 3},
  };
  for (const Case& c : cases) {
    const kovtest::TMacroOutcome r = RunMacroText({"OPEN doc.txt", c.statement}, folder);
    ASSERT_EQ(r.Error, 0) << c.why << ": " << r.ErrorText;
    const kov::TVariableRec* rho = kov::Workspace.MainProblem->Var(kov::MainVariableIndex("rho\xE9"));
    ASSERT_NE(rho, nullptr) << c.why;
    // The derivatives are taken numerically: agreement to 1E-7 of the value.
    EXPECT_NEAR(static_cast<double>(rho->Uncertainty), static_cast<double>(c.expected), 1e-9) << c.why;
  }
  // A name the equations do not hold is still named in the refusal as before.
  const kovtest::TMacroOutcome bad = RunMacroText({"OPEN doc.txt", "UNCERTAINTY rho\xE9 q 1"}, folder);
  EXPECT_EQ(bad.Error, 652);
  EXPECT_EQ(bad.ErrorText, "Variable Q does not exist.");
}

TEST(MacroAnalyses, NewTableMakesColumnsOfAccentedVariablesAsWritten) {
  TTempFolder folder("macro_newtable_accents");
  std::ofstream(folder.Dir() + "doc.txt") << "y\xE9 = 2*x\xE9\n";
  const kovtest::TMacroOutcome r =
      RunMacroText({"OPEN doc.txt", "NEWTABLE 'Tab' Runs=2 x\xE9 y\xE9", "ALTERVAL 'Tab' x\xE9 1..2 FIRST=1 LAST=2",
                    "SOLVETABLE 'Tab' Runs=1..2"},
                   folder);
  EXPECT_EQ(r.Error, 0) << r.ErrorText;
  ASSERT_EQ(kov::Tables.ParamColumnCount, 2);
  EXPECT_EQ(kov::Tables.ParamTableVarIndex[1], kov::MainVariableIndex("x\xE9"));
  EXPECT_EQ(kov::Tables.ParamTableVarIndex[2], kov::MainVariableIndex("y\xE9"));
  // No capitalised twin was made beside the equations' variables: the
  // capitals of accented letters name the same variable.
  EXPECT_EQ(kov::MainVariableIndex("X\xC9"), kov::MainVariableIndex("x\xE9"));
  EXPECT_EQ(kov::Workspace.MainProblem->Model.VariableCount, 2);

  // The run count and the table's name may come from variables so named.
  std::ofstream(folder.Dir() + "named.txt") << "y\xE9 = 2*x\xE9\nn\xE4 = 3\nt\xE4b$ = 'Tab'\n";
  const kovtest::TMacroOutcome named =
      RunMacroText({"OPEN named.txt", "NEWTABLE t\xE4b$ Runs=n\xE4 x\xE9 y\xE9", "ALTERVAL 'Tab' x\xE9 1..3 FIRST=1 LAST=3",
                    "SOLVETABLE 'Tab' Runs=1..3"},
                   folder);
  EXPECT_EQ(named.Error, 0) << named.ErrorText;
  EXPECT_EQ(kov::Tables.TableRows[kov::tkParametric], 3);
}

TEST(MacroRunner, TheHundredAndFirstLabelIsRefused) {
  TTempFolder folder("macro_labels");
  std::vector<std::string> lines;
  for (int i = 1; i <= 101; ++i) lines.push_back(std::to_string(i) + ": x = " + std::to_string(i));
  const kovtest::TMacroOutcome r = RunMacroText(lines, folder);
  EXPECT_EQ(r.Error, 100);
  EXPECT_EQ(r.ErrorText, "The maximum number of labels in a macro command set is 100");
}

TEST(MacroRunner, CommentsSeparatorsAndTheLogOfAnEmptyMacro) {
  TTempFolder folder("macro_lines");
  kovtest::TMacroOutcome r = RunMacroText({"x = 3 // note", "// only a note", "y = 2*x; z = y + 1"}, folder);
  EXPECT_EQ(r.Error, 0);
  EXPECT_EQ(r.Log, std::vector<std::string>({""}));  // the note-only line
  EXPECT_EQ(MainValue("x"), 3);
  EXPECT_EQ(MainValue("z"), 7);
  r = RunMacroText({}, folder);
  EXPECT_EQ(r.Error, 0);
  EXPECT_TRUE(r.Log.empty());
  const std::vector<std::string>& log = kov::Macro.LogLines;
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].rfind("Starting execution of test.emf at: ", 0), 0u);
  EXPECT_EQ(log[1].rfind("Stopping at: ", 0), 0u);
  // The run log is the file beside the macro.
  std::ifstream file(folder.Dir() + "KOVMacro.log");
  std::string first;
  std::getline(file, first);
  EXPECT_EQ(first, log[0]);
}

// The run log is opened in place beside the macro: what stands at its name
// and is no regular file is refused when it is opened, and is left as it was.
TEST(MacroRunner, AMacroWhoseLogCannotBeWrittenDoesNotRun) {
  namespace fs = std::filesystem;
  struct Case {
    const char* why;
    std::function<void(const fs::path& log, const fs::path& victim)> plant;
    fs::file_type left;
  } cases[] = {
      {"a folder", [](const fs::path& log, const fs::path&) { fs::create_directory(log); }, fs::file_type::directory},
      {"a link to the user's file", [](const fs::path& log, const fs::path& victim) { fs::create_symlink(victim, log); },
       fs::file_type::symlink},
      {"a link to nothing yet", [](const fs::path& log, const fs::path& victim) {
         fs::create_symlink(victim.parent_path() / "made.txt", log);
       }, fs::file_type::symlink},
      {"a named pipe", [](const fs::path& log, const fs::path&) { ::mkfifo(log.c_str(), 0600); }, fs::file_type::fifo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TTempFolder folder("macro_nolog");
    const fs::path log = folder / "KOVMacro.log", victim = folder / "victim.txt";
    std::ofstream(victim) << "kept\n";
    c.plant(log, victim);
    const kovtest::TMacroOutcome r = RunMacroText({"x = 1"}, folder);
    EXPECT_EQ(r.Error, 1063);
    EXPECT_TRUE(std::isnan(static_cast<double>(MainValue("x"))));
    EXPECT_EQ(fs::symlink_status(log).type(), c.left);
    std::ifstream in(victim);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "kept");
    EXPECT_FALSE(fs::exists(folder / "made.txt"));
  }
}

// A macro file run from disk (as kovsolve runs it) whose characters a macro
// cannot hold says so before its first statement: the string or file name
// that held them now holds "?". A file it can hold says nothing.
TEST(MacroRunner, AMacroFileWithCharactersItCannotKeepSaysSoWhenRun) {
  TTempFolder folder("macro_lost_chars");
  struct Case {
    const char* text;
    bool warned;
  } cases[] = {
      {"note$ = 'caf\xC3\xA9 \xF0\x9F\x98\x80'\n", true},
      {"note$ = 'caf\xC3\xA9'\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    kov::StartBatchEngine(kov::FindDataFolder(""));
    kov::LoadEquationsText(std::string());
    const std::string file = folder.Dir() + "lost.emf";
    std::ofstream(file, std::ios::binary) << c.text;
    kov::RunMacro(file);
    EXPECT_EQ(kov::Macro.ErrorNumber, 0) << kov::Macro.ErrorText;
    const std::vector<std::string>& log = kov::Macro.LogLines;
    ASSERT_GE(log.size(), 2u);
    const bool warned = log[1].rfind("Warning: Some characters of ", 0) == 0;
    EXPECT_EQ(warned, c.warned) << log[1];
    if (c.warned) EXPECT_NE(log[1].find("U+1F600"), std::string::npos) << log[1];
  }
}

// A macro file is UTF-8, but a macro holds the program's text: a file name
// beyond Windows-1252 (Cyrillic "Проект") reaches a command as "??????". Each
// command that writes, reads or deletes a named file refuses such a name
// once, saying why, rather than write "??????.txt" or take a file of that
// name that happens to exist for the one the macro meant.
bool WriteSolutionFile(const std::string& path, bool, int& ioCode) {
  ioCode = 0;
  std::ofstream(path, std::ios::binary) << "solution\n";
  return true;
}

TEST(MacroRunner, AFileNameTheMacroCannotHoldIsRefusedBeforeAnyFileIsTouched) {
  namespace fs = std::filesystem;
  kov::SetSolutionSaver(&WriteSolutionFile);
  TTempFolder folder("macro_unheld_name");
  const std::string cyr = "\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB5\xD0\xBA\xD1\x82";  // Проект
  std::ofstream(folder / "doc.txt") << "x = 2\n";
  // Files whose names read as the macro's "??????" would: none may be taken.
  std::ofstream(folder / "??????.txt") << "y = 5\n";
  std::ofstream(folder / "??????.csv") << "1,10\n2,20\n";
  const char* commands[] = {
      "SAVESOL '%s.txt'",        "SAVE '%s.txt'",           "SAVELOOK 'Lookup 1' '%s.txt'",
      "SAVEARR '%s.txt'",        "SAVETABLE 'Table 1' '%s.txt'", "DELETE '%s.txt'",
      "OPEN '%s.txt'",           "MERGE '%s.txt'",          "LOADLIB '%s.txt'",
      "OPENLOOK '%s.csv'",       "EXPORT '%s.csv' x",
  };
  for (const char* command : commands) {
    SCOPED_TRACE(command);
    kov::StartBatchEngine(kov::FindDataFolder(""));
    kov::LoadEquationsText(std::string());
    kov::Tables.Reset();
    std::string line = command;
    line.replace(line.find("%s"), 2, cyr);
    const std::string file = folder.Dir() + "name.emf";
    std::ofstream(file, std::ios::binary)
        << "OPEN doc.txt\nSOLVE\nNEWTABLE 'Table 1' 2 x\nNEWLOOK 'Lookup 1' ROWS=2 COLS=2\n" << line << "\n";
    kov::RunMacro(file);
    EXPECT_NE(kov::Macro.ErrorNumber, 0) << "the run ends with the refusal";
    EXPECT_NE(kov::Macro.ErrorText.find("stands for a character that the program's text cannot hold"),
              std::string::npos)
        << kov::Macro.ErrorText;
    // Nothing was written, read or deleted under the other name.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder.Dir())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"??????.csv", "??????.txt", "KOVMacro.log", "doc.txt", "name.emf"}));
    EXPECT_TRUE(std::isnan(static_cast<double>(MainValue("y")))) << "the other file was not opened";
    std::string decoy;
    ASSERT_TRUE(kov::ReadWholeFile((folder / "??????.txt").string(), decoy));
    EXPECT_EQ(decoy, "y = 5\n") << "the other file was not written";
    // Said once.
    const std::vector<std::string>& log = kov::Macro.LogLines;
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& l) { return l.find("stands for a character") != std::string::npos; }),
              1)
        << ::testing::PrintToString(log);
  }
  kov::SetSolutionSaver(nullptr);
}

// The run log is a UTF-8 file: the names of files it writes (the macro's
// own, the document solved, a picture saved, the macro that holds
// characters it cannot keep) are the file system's, every character of
// them: a folder named with an emoji or Cyrillic letters is not logged as
// "?".
TEST(MacroRunner, TheRunLogNamesFilesAsTheFileSystemDoes) {
  TTempFolder folder("d\xC3\xA9\xF0\x9F\x98\x80 mo \xD0\x94");
  kov::StartBatchEngine(kov::FindDataFolder(""));
  kov::LoadEquationsText(std::string());
  std::ofstream(folder / "doc.txt") << "x = 2\n";
  const std::string file = folder.Dir() + "m\xF0\x9F\x98\x80.emf";
  std::ofstream(file, std::ios::binary) << "OPEN doc.txt\nSOLVE\nnote$ = '\xE2\x86\x92'\n";
  kov::RunMacro(file);
  EXPECT_EQ(kov::Macro.ErrorNumber, 0) << kov::Macro.ErrorText;
  std::string log;
  ASSERT_TRUE(kov::ReadWholeFile((folder / "KOVMacro.log").string(), log));
  EXPECT_NE(log.find("Starting execution of " + file + " at: "), std::string::npos) << log;
  EXPECT_NE(log.find("Warning: Some characters of " + file + " (U+2192)"), std::string::npos) << log;
  EXPECT_NE(log.find("Solving " + folder.Dir() + "doc.txt"), std::string::npos) << log;
  EXPECT_EQ(log.find("\xC3\x83"), std::string::npos) << "converted once: " << log;
}

// A macro is written as under the decimal point wherever it plays: under a
// decimal comma too, ";" separates its statements and "." is the decimal
// point (the line means what it means in the batch).
TEST(MacroRunner, UnderADecimalCommaStatementsAreSeparatedAsUnderThePoint) {
  TTempFolder folder("macro_comma");
  // The engine's first start sets the factory separator: start it before
  // choosing the comma, so the test does not depend on an earlier one.
  kov::StartBatchEngine(kov::FindDataFolder(""));
  kov::SetDecimalSeparator(',');
  const kovtest::TMacroOutcome r = RunMacroText({"x = 1.5; y = 2"}, folder);
  kov::SetDecimalSeparator('.');
  EXPECT_EQ(r.Error, 0);
  EXPECT_EQ(MainValue("x"), 1.5L);
  EXPECT_EQ(MainValue("y"), 2);
}

struct TValueCase {
  const char* why;
  std::vector<std::string> lines;
  const char* name;
  long double value;
};

TEST(MacroControl, AssignmentsConditionsJumpsAndLoops) {
  // 140 terms: a statement of 283 characters.
  std::string longSum = "x = 1";
  for (int i = 1; i < 140; ++i) longSum += "+1";
  const TValueCase cases[] = {
      {"an assignment from a known variable", {"y = 4", "x = 2 * y"}, "x", 8},
      {"REPEAT runs until its condition holds", {"x = 0", "REPEAT", "x = x + 1", "UNTIL x >= 10"}, "x", 10},
      {"UNTIL( reads as UNTIL (", {"x = 0", "REPEAT", "x = x + 2", "UNTIL(x>=7)"}, "x", 8},
      {"GOTO skips to its label", {"GOTO 10", "x = 1", "10: y = 2", "x = 5"}, "x", 5},
      {"GO TO jumps like GOTO", {"x = 1", "GO TO 20", "x = 2", "20: y = x"}, "y", 1},
      {"IF THEN ELSE with GOTO", {"a = 1", "b = 2", "IF a = b THEN GOTO 10 ELSE GOTO 20",
                                  "10: c = 10", "GOTO 30", "20: c = 20", "30: d = c"}, "d", 20},
      // The right side of a comparison is compared whole: x < 1+2 is x-(1+2),
      // not x-1+2.
      {"a comparison with an expression on its right", {"x = 2", "IF x < 1+2 THEN y = 1 ELSE y = 2"}, "y", 1},
      // The statement an IF chose on the macro's last line still runs.
      {"an IF on the last line", {"a = 1", "IF a < 2 THEN b = 5"}, "b", 5},
      {"an IF inside a REPEAT block runs in its pass",
       {"n = 0", "s = 0", "REPEAT", "n = n + 1", "IF n > 2 THEN s = s + n", "UNTIL n >= 4"}, "s", 7},
      {"functions of the equations", {"x = sqrt(16) + abs(-1)"}, "x", 5},
      // Only parentheses that enclose the whole condition are dropped: in
      // (a)<(b) the first closes before the operator.
      {"a condition that starts and ends with its own parentheses",
       {"a = 1", "b = 2", "IF (a)<(b) THEN x = 1 ELSE x = 2"}, "x", 1},
      {"an enclosed condition", {"a = 3", "IF ((a)>(2)) THEN x = 1 ELSE x = 2"}, "x", 1},
      // THEN and ELSE split the statement only as words of their own.
      {"a name that ends in THEN", {"lengthen = 3", "IF lengthen > 2 THEN x = 1 ELSE x = 2"}, "x", 1},
      {"a name that ends in ELSE", {"a = 0", "IF a > 2 THEN x = 1 ELSE x = 2", "tELSE = 4",
                                    "IF a < 1 THEN x = tELSE + 1 ELSE x = 0"}, "x", 5},
      {"an UNTIL condition of parenthesised sides",
       {"n = 0", "REPEAT", "n = n + 1", "UNTIL (n)>=(3)"}, "n", 3},
      {"a statement longer than 255 characters is taken whole", {longSum}, "x", 140},
  };
  for (const TValueCase& c : cases) {
    TTempFolder folder("macro_control");
    const kovtest::TMacroOutcome r = RunMacroText(c.lines, folder);
    EXPECT_EQ(r.Error, 0) << c.why << ": " << r.ErrorText;
    EXPECT_NEAR(static_cast<double>(MainValue(c.name)), static_cast<double>(c.value), 1e-12) << c.why;
  }
}

// The lines the macro window records for the File menu's commands are read
// back by those commands whole, also for a file whose name holds a blank, a
// semicolon or a colon: played, they open and write the files recorded.
TEST(MacroRecordedLines, FileNamesWithBlanksAndSeparatorsPlayBack) {
  TTempFolder folder("macro_recorded_names");
  std::ofstream(folder.Dir() + "My doc.txt") << "y = 2*x\nx = 3\n";
  const std::string saved = (folder / "a b;c: d.kov").string();
  const kovtest::TMacroOutcome r = RunMacroText(
      {kov::OpenMacroLine((folder / "My doc.txt").string()), "SOLVE", kov::SaveMacroLine(saved)}, folder);
  EXPECT_EQ(r.Error, 0) << r.ErrorText;
  EXPECT_EQ(MainValue("y"), 6);
  EXPECT_TRUE(std::filesystem::exists(saved));
  EXPECT_FALSE(std::filesystem::exists(folder / "a"));
  EXPECT_EQ(kov::LoadLibMacroLine("/lib/my lib.lib"), "LoadLib '/lib/my lib.lib'");
  EXPECT_EQ(kov::OpenLookupMacroLine("/d/t=1.lkt"), "OpenLookup '/d/t=1.lkt'");
  EXPECT_EQ(kov::MergeMacroLine("/d/a b.kov", 3), "Merge '/d/a b.kov'  /3");
  EXPECT_EQ(kov::SaveMacroLine("/d/plain.kov"), "SAVE /d/plain.kov");
}

// A macro assignment keeps every value of the extended range, however large
// or however much smaller than the value before; a value past the range's
// end is an overflow, and only a right side without a value is message 678.
TEST(MacroControl, AnAssignmentKeepsTheValueItComputes) {
  const TValueCase cases[] = {
      {"a value beyond double precision's range", {"d = 1e400"}, "d", 1E400L},
      {"a value computed beyond it", {"d = 2e300 * 3e300"}, "d", 6E600L},
      {"a small value after a large one", {"d = 1e20", "d = 1.5"}, "d", 1.5L},
      {"a value after a value beyond double precision's range", {"d = 1e400", "d = 2"}, "d", 2},
      {"the variable on its own right side", {"d = 1e20", "d = d + 8"}, "d", 1E20L + 8},
  };
  for (const TValueCase& c : cases) {
    TTempFolder folder("macro_assign");
    const kovtest::TMacroOutcome r = RunMacroText(c.lines, folder);
    EXPECT_EQ(r.Error, 0) << c.why << ": " << r.ErrorText;
    EXPECT_EQ(MainValue(c.name), c.value) << c.why;
  }
  const struct {
    const char* why;
    const char* line;
    int32_t error;
  } failures[] = {
      {"past the end of the extended range", "d = 1e4000 * 1e4000", 319},
      {"a variable without a value", "d = 2 * nothing", 678},
  };
  for (const auto& c : failures) {
    TTempFolder folder("macro_assign");
    const kovtest::TMacroOutcome r = RunMacroText({"d = 5", c.line}, folder);
    EXPECT_EQ(r.Error, c.error) << c.why << ": " << r.ErrorText;
    EXPECT_EQ(MainValue("d"), 5) << c.why << ": the value before stays";
  }
}

// The run log says what each command did, as people read it.
TEST(MacroControl, TheRunLogSaysWhatACommandDid) {
  const struct {
    const char* line;
    const char* logged;
  } cases[] = {
      {"UNITS K KPA MASS KJ", "Setting the Unit Sytem to K KPA MASS KJ"},
      {"RESETGUESS", "Reseting guess values"},
  };
  for (const auto& c : cases) {
    TTempFolder folder("macro_log");
    const kovtest::TMacroOutcome r = RunMacroText({c.line}, folder);
    EXPECT_EQ(r.Error, 0) << c.line << ": " << r.ErrorText;
    ASSERT_FALSE(r.Log.empty()) << c.line;
    EXPECT_EQ(r.Log.front(), c.logged);
  }
}

TEST(MacroControl, ArgumentsAreSubstitutedOnce) {
  TTempFolder folder("macro_arguments");
  kovtest::TMacroOutcome r = RunMacroText({"x = %%1 + %%2"}, folder, {"5", "2"});
  EXPECT_EQ(r.Error, 0);
  EXPECT_EQ(MainValue("x"), 7);
  // An argument that holds its own placeholder is not substituted again
  // (it would be for ever): the line runs as it then stands.
  r = RunMacroText({"x = %%1"}, folder, {"%%1"});
  EXPECT_EQ(r.Error, 359);
}

TEST(MacroDocuments, ValuesTheMacroSetHoldThroughTheSolve) {
  TTempFolder folder("macro_solve");
  std::ofstream(folder.Dir() + "doc.txt") << "y = 2*x\nw = y + v\n";
  // x and v are given by the macro only: the solve takes them as known.
  const kovtest::TMacroOutcome r = RunMacroText({"OPEN doc.txt", "x = 4", "v = 1", "SOLVE"}, folder);
  EXPECT_EQ(r.Error, 0) << r.ErrorText;
  EXPECT_EQ(MainValue("y"), 8);
  EXPECT_EQ(MainValue("w"), 9);
  ASSERT_GE(r.Log.size(), 2u);
  EXPECT_EQ(r.Log[0], "Opening doc.txt");
  EXPECT_EQ(r.Log[1].rfind("Solving ", 0), 0u);
}

TEST(MacroDocuments, ImportedValuesHoldThroughTheSolveAndExportWritesThem) {
  TTempFolder folder("macro_import");
  std::ofstream(folder.Dir() + "doc.txt") << "y = a*b\n";
  std::ofstream(folder.Dir() + "in.txt") << "1.5 2.5\n";
  const kovtest::TMacroOutcome r =
      RunMacroText({"OPEN doc.txt", "IMPORT 'in.txt' a b", "SOLVE", "EXPORT 'out.csv' y"}, folder);
  EXPECT_EQ(r.Error, 0) << r.ErrorText;
  EXPECT_EQ(MainValue("y"), 3.75L) << "1.5 * 2.5";
  std::ifstream out(folder.Dir() + "out.csv");
  std::string line;
  std::getline(out, line);
  EXPECT_NE(line.find("3.75"), std::string::npos) << line;
}

TEST(MacroDocuments, ASolveThatFailsEndsTheRunWithItsMessage) {
  TTempFolder folder("macro_solve_fails");
  std::ofstream(folder.Dir() + "doc.txt") << "y = 2*x\n";
  const kovtest::TMacroOutcome r = RunMacroText({"OPEN doc.txt", "SOLVE", "z = 1"}, folder);
  EXPECT_GT(r.Error, 0);
  EXPECT_NE(r.Error, 100);
  EXPECT_TRUE(std::isnan(static_cast<double>(MainValue("z"))));
}

TEST(MacroDocuments, SaveDeleteAndQuit) {
  TTempFolder folder("macro_files");
  const kovtest::TMacroOutcome r =
      RunMacroText({"x = 1", "SAVE saved.txt", "DELETE 'gone.txt'", "QUIT", "y = 1"}, folder);
  EXPECT_EQ(r.Error, 0);
  EXPECT_TRUE(std::filesystem::exists(folder / "saved.txt"));  // the name as written
  EXPECT_TRUE(kov::Macro.QuitRequested);
  EXPECT_EQ(r.Log.back(), "Quitting");  // nothing runs after QUIT
  std::ofstream(folder.Dir() + "gone.txt") << "x";
  RunMacroText({"DELETE 'gone.txt'"}, folder);
  EXPECT_FALSE(std::filesystem::exists(folder / "gone.txt"));
}

TEST(MacroDocuments, MergeInsertsTheEquationsAtThePositionOrAfterTheLastLine) {
  TTempFolder folder("macro_merge");
  std::ofstream(folder.Dir() + "doc.txt") << "y = 2*x\n";
  std::ofstream(folder.Dir() + "Part.txt") << "x = 4\n";
  struct {
    const char* statement;
    const char* text;  // the equations after the merge
    const char* log;
  } cases[] = {
      {"MERGE Part.txt", "y = 2*x\n\r\nx = 4\n", "Merging Part.txt  /10"},
      {"MERGE Part.txt /0", "x = 4\ny = 2*x\n", "Merging Part.txt  /0"},
      {"merge Part.txt /8", "y = 2*x\nx = 4\n", "Merging Part.txt  /8"},
      // Beyond the end: after the last line, as without a position.
      {"MERGE Part.txt /500", "y = 2*x\n\r\nx = 4\n", "Merging Part.txt  /10"},
  };
  for (const auto& c : cases) {
    // The merged equation takes part in the next solve: 2 * 4.
    const kovtest::TMacroOutcome r = RunMacroText({"OPEN doc.txt", c.statement, "SOLVE"}, folder);
    EXPECT_EQ(r.Error, 0) << c.statement << ": " << r.ErrorText;
    EXPECT_EQ(kov::EquationEditor().Text(), c.text) << c.statement;
    EXPECT_EQ(MainValue("y"), 8) << c.statement;
    EXPECT_FALSE(kov::Workspace.DocumentSaved) << c.statement;
    ASSERT_GE(r.Log.size(), 2u) << c.statement;
    EXPECT_EQ(r.Log[1], c.log);
  }
  // Only the equations of a document come in: not its values.
  std::ofstream(folder.Dir() + "w.txt") << "w = z\n";
  const kovtest::TMacroOutcome saved = RunMacroText({"OPEN w.txt", "z = 5", "SOLVE", "SAVE other.kov"}, folder);
  EXPECT_EQ(saved.Error, 0) << saved.ErrorText << ::testing::PrintToString(saved.Log);
  const kovtest::TMacroOutcome r = RunMacroText({"OPEN doc.txt", "MERGE other.kov /0"}, folder);
  EXPECT_EQ(r.Error, 0) << r.ErrorText << ::testing::PrintToString(r.Log);
  EXPECT_EQ(kov::EquationEditor().Text(), "w = z\r\ny = 2*x\n");
  EXPECT_NE(MainValue("z"), 5);
  // A missing file, a position that is no number, and a file name alone.
  const TErrorCase failures[] = {
      {"a file that is not there", {"OPEN doc.txt", "MERGE nothere.kov"}, 374, "File nothere.kov was not found."},
      {"a position that is no number", {"OPEN doc.txt", "MERGE Part.txt /x1"}, 1061, "x1 is not a whole number."},
      {"a position left out", {"OPEN doc.txt", "MERGE Part.txt /"}, 1061, "MERGE Part.txt / is not a whole number."},
      {"the wrong letter case on a case-sensitive file system", {"MERGE PART.TXT"}, 374, ""},
  };
  for (const TErrorCase& c : failures) {
    const kovtest::TMacroOutcome f = RunMacroText(c.lines, folder);
    EXPECT_EQ(f.Error, c.error) << c.why;
    if (*c.text) {
      ASSERT_FALSE(f.Log.empty()) << c.why;
      EXPECT_EQ(f.Log.back(), std::string("*** Error *** ") + c.text) << c.why;
    }
  }
}

// A document that is there but cannot be read ends OPEN and MERGE with the
// reader's own reason, not with "not found".
TEST(MacroDocuments, ADocumentThatCannotBeReadEndsTheMacroWithTheReadersReason) {
  TTempFolder folder("macro_open_damaged");
  // A header without a version number, and a header cut before the text's length.
  const std::string damaged = std::string("\x06" "Wabc.d") + std::string(9, '\0') + "\x05" +
                              std::string(3, '\0') + "x = 1" + std::string(100, '\0');
  std::ofstream(folder.Dir() + "badhdr.KOV", std::ios::binary) << damaged;
  std::ofstream(folder.Dir() + "cut.KOV", std::ios::binary) << "\x03W10";
  std::ofstream(folder.Dir() + "doc.txt") << "y = 2\n";
  // A text length below zero, a text over the editor's limit and an export
  // that ends early.
  std::ofstream(folder.Dir() + "neglen.KOV", std::ios::binary)
      << std::string("\x06" "X8.133") + std::string(9, '\0') + "\xfb\xff\xff\xff" + "x = 1";
  std::ofstream(folder.Dir() + "long.txt") << std::string(655361, ' ');
  std::ofstream(folder.Dir() + "cut.XPT") << "-303\r\n0\r\n0\r\n";
  const std::string tooLong =
      "This operation exceeds the 655360 maximum character limit of the editor.  Sorry...";
  const std::string aborted = "Unexpected error while opening the file - read file operations aborted.";
  const std::string cut = "Unexpected error 801 occurred while reading " + folder.Dir() + "cut.KOV.";
  const struct {
    const char* why;
    std::vector<std::string> lines;
    int32_t error;
    std::string text;
  } cases[] = {
      {"OPEN of a damaged header", {"OPEN badhdr.KOV", "x = 1"}, 801, aborted},
      {"OPEN of a file cut short", {"OPEN cut.KOV"}, 368, cut},
      {"MERGE of a damaged header", {"OPEN doc.txt", "MERGE badhdr.KOV"}, 801, aborted},
      {"OPEN of no file", {"OPEN nothere.KOV"}, 374, "File nothere.KOV was not found."},
      {"OPEN of a negative text length", {"OPEN neglen.KOV"}, 368,
       "Unexpected error 100 occurred while reading " + folder.Dir() + "neglen.KOV."},
      {"OPEN of a text over the limit", {"OPEN long.txt"}, 399, tooLong},
      {"MERGE of a text over the limit", {"OPEN doc.txt", "MERGE long.txt"}, 399, tooLong},
      {"OPEN of an export cut short", {"OPEN cut.XPT"}, 389, "Unexpected I/O error: number 100"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const kovtest::TMacroOutcome r = RunMacroText(c.lines, folder);
    EXPECT_EQ(r.Error, c.error);
    EXPECT_EQ(r.ErrorText, c.text);
    ASSERT_FALSE(r.Log.empty());
    EXPECT_EQ(r.Log.back(), "*** Error *** " + c.text);
  }
}

// A clock that moves a second at every look, so that every poll for a user
// break is made.
class TFastClockUI : public kov::THeadlessInterface {
 public:
  uint32_t TickCount() override { return now_ += 1000; }

 private:
  uint32_t now_ = 0;
};

// A fault of the equations found when a document is opened or merged is left
// for SOLVE; it is no user break that ends the macro.
TEST(MacroDocuments, AnEquationsFaultFoundOnOpenOrMergeDoesNotStopTheMacro) {
  TTempFolder folder("macro_open_fault");
  std::ofstream(folder.Dir() + "bad.txt") << "y = nosuch(3)\n";
  TFastClockUI ui;
  kov::SetUserInterface(&ui);
  for (const char* statement : {"OPEN bad.txt", "MERGE bad.txt"}) {
    const kovtest::TMacroOutcome r = RunMacroText({statement, "x = 1"}, folder);
    EXPECT_EQ(r.Error, 0) << statement << ": " << r.ErrorText;
    EXPECT_EQ(MainValue("x"), 1) << statement;
  }
  kov::SetUserInterface(nullptr);
}

// A user who types into the Equations window while the macro waits: the
// first time the window's events run, the document changes.
class TTypingUserUI : public TFastClockUI {
 public:
  void ProcessPendingEvents() override {
    if (typed_) return;
    typed_ = true;
    kov::EquationEditor().SetText(kov::EquationEditor().Text() + "z = 3\n");
    kov::Workspace.DocumentSaved = false;
  }

 private:
  bool typed_ = false;
};

// Whether work is at stake is asked when a command would replace the
// document: edits the user typed while the macro waited (a PAUSE) are asked
// about by the OPEN or NEW that follows, also after the run's own OPEN and
// its own changes; without edits the run replaces its own work unasked.
TEST(MacroDocuments, EditsTypedDuringAPauseAreAskedAboutWhenTheDocumentWouldBeReplaced) {
  TTempFolder folder("macro_pause_edits");
  std::ofstream(folder.Dir() + "a.txt") << "x = 1\n";
  std::ofstream(folder.Dir() + "b.txt") << "y = 2\n";
  static std::vector<bool> asked;
  kov::DocumentHooks().OpenDocument = [](const std::string& name, bool askFirst) {
    asked.push_back(askFirst);
    // The user answers Cancel to the question: the document stays.
    if (askFirst && !kov::Workspace.DocumentSaved) return kov::TDocumentRead::NotRead;
    return kov::ReadDocumentFile(false, name);
  };
  kov::DocumentHooks().NewDocument = [](bool askFirst) {
    asked.push_back(askFirst);
    return !(askFirst && !kov::Workspace.DocumentSaved);
  };
  const struct {
    const char* why;
    const char* last;
    bool typing;
  } cases[] = {{"OPEN after typing", "OPEN b.txt", true},
               {"NEW after typing", "NEW", true},
               {"OPEN without typing", "OPEN b.txt", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    asked.clear();
    TTypingUserUI typing;
    TFastClockUI still;
    kov::SetUserInterface(c.typing ? static_cast<kov::TUserInterface*>(&typing) : &still);
    const kovtest::TMacroOutcome r = RunMacroText({"OPEN a.txt", "w = 5", "PAUSE 1", c.last}, folder);
    kov::SetUserInterface(nullptr);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_FALSE(asked[0]) << "the run's start holds nothing of the user's";
    EXPECT_EQ(asked[1], c.typing);
    if (c.typing) {
      EXPECT_NE(kov::EquationEditor().Text().find("z = 3"), std::string::npos) << "the typed line stays";
      EXPECT_GT(r.Error, 0) << "the run stops where the user kept the work";
    } else {
      EXPECT_EQ(r.Error, 0) << r.ErrorText;
    }
  }
  kov::DocumentHooks().OpenDocument = nullptr;
  kov::DocumentHooks().NewDocument = nullptr;
}

// A window's interface whose user gives one answer to every question.
class TAnsweringUI : public kov::THeadlessInterface {
 public:
  explicit TAnsweringUI(int answer) : answer_(answer) {}
  bool CanAskUser() const override { return true; }
  int ShowMessageBox(const std::string& text, int, int, bool) override {
    Shown.push_back(text);
    return answer_;
  }

 private:
  int answer_;
};

// The lines run as the macro window plays them: not in batch, with Ui the
// person who answers.
kovtest::TMacroOutcome RunMacroAtWindow(const std::vector<std::string>& lines, const TTempFolder& folder,
                                        kov::TUserInterface& ui) {
  kov::StartBatchEngine(kov::FindDataFolder(""));
  kov::LoadEquationsText(std::string());
  kov::Run.BatchMode = false;
  kov::Run.MacroPlaying = true;
  kov::SetUserInterface(&ui);
  std::error_code ec;
  const std::filesystem::path start = std::filesystem::current_path(ec);
  kov::RunMacroLines(lines, "test.emf", folder.Dir());
  std::filesystem::current_path(start, ec);
  kov::SetUserInterface(nullptr);
  kov::Run.MacroPlaying = false;
  kov::Run.BatchMode = true;
  kovtest::TMacroOutcome r;
  r.Error = kov::Macro.ErrorNumber;
  r.ErrorText = kov::Macro.ErrorText;
  r.Log = kov::Macro.LogLines;
  return r;
}

bool LogHas(const kovtest::TMacroOutcome& r, const std::string& part) {
  for (const std::string& line : r.Log)
    if (line.find(part) != std::string::npos) return true;
  return false;
}

// A compiled library runs its code once loaded: LOADLIB loads one only when
// the person at the window agrees, never in a batch run; a library text of
// Functions is no code of its own and loads as Load Library loads it.
// KOVTESTP(a, b : a+b, a*b): 2 and 5 give 7 and 10; twice(x) = 2x.
TEST(MacroDocuments, LoadLibLoadsCompiledCodeOnlyWithTheUsersConsent) {
  TTempFolder folder("macro_loadlib");
  const std::string lib = std::string(KOV_OUTSIDE_LIB_DIR) + "/kovtestp.dlp";
  std::ofstream(folder.Dir() + "doc.txt") << "CALL KOVTESTP(a, b : s, p)\n";
  std::ofstream(folder.Dir() + "twice.lib") << "FUNCTION twice(x)\n  twice := 2*x\nEND\n";
  std::ofstream(folder.Dir() + "use.txt") << "y = twice(3)\n";
  kov::UnloadOutsideRoutines();
  ASSERT_FALSE(kov::IsCompiledLibraryLoaded(lib));
  const std::vector<std::string> lines = {"LOADLIB " + lib, "OPEN doc.txt", "a = 2", "b = 5", "SOLVE"};
  // Batch: nobody is asked, the question is logged with its refusal.
  kovtest::TMacroOutcome r = RunMacroText(lines, folder);
  EXPECT_EQ(r.Error, 1067);
  EXPECT_FALSE(kov::IsCompiledLibraryLoaded(lib)) << "its code must not have run";
  EXPECT_TRUE(LogHas(r, "Loading it runs its code")) << ::testing::PrintToString(r.Log);
  EXPECT_TRUE(LogHas(r, "The answer is No")) << ::testing::PrintToString(r.Log);
  // At the window: No refuses, Yes loads and the routine is called.
  TAnsweringUI no(kov::mrNo);
  r = RunMacroAtWindow(lines, folder, no);
  EXPECT_EQ(r.Error, 1067);
  EXPECT_EQ(no.Shown.size(), 1u);
  EXPECT_FALSE(kov::IsCompiledLibraryLoaded(lib));
  TAnsweringUI yes(kov::mrYes);
  r = RunMacroAtWindow(lines, folder, yes);
  EXPECT_EQ(r.Error, 0) << r.ErrorText << ::testing::PrintToString(r.Log);
  ASSERT_EQ(yes.Shown.size(), 1u);
  EXPECT_NE(yes.Shown[0].find(lib), std::string::npos) << yes.Shown[0];
  EXPECT_TRUE(kov::IsCompiledLibraryLoaded(lib));
  EXPECT_NEAR(static_cast<double>(MainValue("s")), 7, 1e-9);
  EXPECT_NEAR(static_cast<double>(MainValue("p")), 10, 1e-9);
  EXPECT_TRUE(LogHas(r, "Loading library file " + lib));
  // Loaded already (as kovsolve --library loads it): nothing to ask, also in batch.
  r = RunMacroText(lines, folder);
  EXPECT_EQ(r.Error, 0) << r.ErrorText;
  EXPECT_NEAR(static_cast<double>(MainValue("p")), 10, 1e-9);
  kov::UnloadOutsideRoutines();
  // A library text loads in batch; the document's equations stay as they were.
  r = RunMacroText({"OPEN use.txt", "LOADLIB twice.lib", "SOLVE"}, folder);
  EXPECT_EQ(r.Error, 0) << r.ErrorText << ::testing::PrintToString(r.Log);
  EXPECT_EQ(kov::EquationEditor().Text(), "y = twice(3)\n");
  EXPECT_EQ(MainValue("y"), 6);
  // A file that is not there.
  r = RunMacroText({"LOADLIB nothere.dlf"}, folder);
  EXPECT_EQ(r.Error, 366);
  ASSERT_FALSE(r.Log.empty());
  EXPECT_EQ(r.Log.back(), "*** Error *** Could not load library file nothere.dlf.");
}

// Column Name of the current parametric table, rows 1..Rows.
std::vector<long double> ColumnValues(const std::string& name, int rows) {
  std::vector<long double> values;
  kov::TTableForm* form = kov::Tables.TableForms[kov::tkParametric].get();
  const int32_t v = kov::MainVariableIndex(name);
  for (const kov::TTableColumn* c = form ? form->Columns.get() : nullptr; c; c = c->Next.get())
    if (c->VarIndex == v)
      for (int row = 1; row <= rows; ++row) values.push_back(c->Values[static_cast<size_t>(row)]);
  return values;
}

TEST(MacroTables, AlterValFillsAColumn) {
  TTempFolder folder("macro_alterval");
  const std::vector<std::string> table = {"NEWTABLE 'Table 1' Runs=5 X Y"};
  auto run = [&](const std::string& alter) {
    std::vector<std::string> lines = table;
    lines.push_back(alter);
    return RunMacroText(lines, folder);
  };
  EXPECT_EQ(run("ALTERVAL 'Table 1' X 1..5 FIRST=0 LAST=100").Error, 0);
  EXPECT_EQ(ColumnValues("X", 5), std::vector<long double>({0, 25, 50, 75, 100}));
  EXPECT_EQ(run("ALTERVAL 'Table 1' X FIRST=1 MULT=2").Error, 0);
  EXPECT_EQ(ColumnValues("X", 5), std::vector<long double>({1, 2, 4, 8, 16}));
  EXPECT_EQ(run("ALTERVAL 'Table 1' X 2..3 FIRST=7 INC=0.5").Error, 0);
  const std::vector<long double> inc = ColumnValues("X", 5);
  EXPECT_EQ(inc[1], 7);
  EXPECT_EQ(inc[2], 7.5L);
  EXPECT_GT(inc[0], kov::CellValueLimit);  // untouched rows stay empty
  // A single row cannot take a step: it gets the first value.
  EXPECT_EQ(run("ALTERVAL 'Table 1' X 3..3 FIRST=4 LAST=9").Error, 0);
  EXPECT_EQ(ColumnValues("X", 5)[2], 4);
  // Not a column: said in the run log, and the run goes on; the error said
  // makes the run no success (kovsolve ends it with exit code 1).
  const int32_t errorsBefore = kov::ErrorsReported();
  const kovtest::TMacroOutcome r =
      RunMacroText({"NEWTABLE 'Table 1' Runs=5 X Y", "ALTERVAL 'Table 1' Q FIRST=1", "z = 1"}, folder);
  EXPECT_EQ(r.Error, 0);
  EXPECT_EQ(kov::ErrorsReported(), errorsBefore + 1);
  EXPECT_EQ(MainValue("z"), 1);
  ASSERT_GE(r.Log.size(), 2u);
  EXPECT_EQ(r.Log[1], "Error: Variable Q is not in the Parametric table. ALTERVAL 'Table 1' Q FIRST=1");
  // A number that cannot be read.
  EXPECT_EQ(run("ALTERVAL 'Table 1' X FIRST=abc").Error, 359);
  // A number written with a decimal comma under the point: the comma ends
  // the number, and the word left over is refused, not passed over (the
  // column was filled from 0).
  for (const char* alter : {"ALTERVAL 'Table 1' Y Rows=1..3 FIRST=0,5 LAST=2",
                            "ALTERVAL 'Table 1' Y FIRST=1 INC=0,25", "ALTERVAL 'Table 1' Y FIRST=1 STEP=2"}) {
    SCOPED_TRACE(alter);
    EXPECT_EQ(run(alter).Error, 359);
    EXPECT_GT(ColumnValues("Y", 5)[0], kov::CellValueLimit) << "the column stays as it was";
  }
}

TEST(MacroTables, CellAssignmentsAndTheirReportedFailures) {
  TTempFolder folder("macro_cells");
  const kovtest::TMacroOutcome r = RunMacroText(
      {"NEWTABLE 'Table 1' Runs=10 X Y Z", "PARAMETRIC['Table 1',3,2]=7.5", "PARAMETRIC['Table 1',12,2]=1",
       "PARAMETRIC['Table 1',4,2]=abc", "PARAMETRIC['Table 1',2,4]=7", "z = 1"},
      folder);
  EXPECT_EQ(r.Error, 0);  // reported in the log, the file run goes on
  EXPECT_EQ(ColumnValues("Y", 10)[2], 7.5L);
  EXPECT_EQ(MainValue("z"), 1);
  bool outside = false, nonNumeric = false, column = false;
  for (const std::string& line : r.Log) {
    // A column outside the table is named as the column, not as a row.
    column = column || line.rfind("Error: Column 4 is outside the range of the Parametric table.", 0) == 0;
    outside = outside || line.rfind("Error: The row number (12) is outside the range of the Parametric table in "
                                    "equation PARAMETRIC['Table 1',12,2]=1", 0) == 0;
    nonNumeric = nonNumeric ||
                 line == "Error: A non-numeric value was encountered in row 4, column 2 of the Parametric table.";
  }
  EXPECT_TRUE(outside);
  EXPECT_TRUE(nonNumeric);
  EXPECT_TRUE(column);
}

// A cell line plays alike under either decimal separator: the indices are
// separated by commas (as recorded), by the list separator of a decimal comma
// (as written by hand there, or as recorded before), or by both; a cell line
// that names no cell is an error, never a macro variable made of its text.
TEST(MacroTables, CellLinesReadUnderEitherSeparator) {
  TTempFolder folder("macro_cell_separators");
  struct TRestore {
    ~TRestore() {
      kov::SetDecimalSeparator('.');
      kov::Settings.ListSeparator = ',';
    }
  } restore;
  const struct {
    char separator;
    const char* line;
    int error;
    long double y3;
  } cases[] = {
      {'.', "PARAMETRIC['Table 1',3,2]=7.5", 0, 7.5L},
      {',', "PARAMETRIC['Table 1',3,2]=7.5", 0, 7.5L},
      {',', "PARAMETRIC['Table 1';3;2]=7.5", 0, 7.5L},
      // A decimal comma is no macro's: refused alike, never read as 7.
      {',', "PARAMETRIC['Table 1';3;2]=7,5", 359, 0},
      {',', "PARAMETRIC['Table 1',3;2]=7,5", 359, 0},
      {'.', "PARAMETRIC['Table 1',3,2]=7,5", 359, 0},
      {'.', "PARAMETRIC['Table 1',3]=7.5", 359, 0},
      {'.', "PARAMETRIC['Nope',3,2]=7.5", 359, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.separator) + " " + c.line);
    kov::SetDecimalSeparator(c.separator);
    kov::Settings.ListSeparator = c.separator == ',' ? ';' : ',';
    const kovtest::TMacroOutcome r = RunMacroText({"NEWTABLE 'Table 1' Runs=4 X Y", c.line}, folder);
    EXPECT_EQ(r.Error, c.error) << r.ErrorText;
    if (c.error == 0) EXPECT_EQ(ColumnValues("Y", 4)[2], c.y3);
  }
}

// Under a decimal comma an array element written as under the point (the
// form a recorded line has: A[1,2]) names the element A[1;2]; a cell line's
// commas read alike.
TEST(MacroTables, AnArrayElementWrittenUnderThePointReadsUnderAComma) {
  TTempFolder folder("macro_comma_names");
  struct TRestore {
    ~TRestore() {
      kov::SetDecimalSeparator('.');
      kov::Settings.ListSeparator = ',';
    }
  } restore;
  kov::StartBatchEngine(kov::FindDataFolder(""));
  kov::SetDecimalSeparator(',');
  kov::Settings.ListSeparator = ';';
  const kovtest::TMacroOutcome r = RunMacroText(
      {"NEWTABLE 'T' Runs=3 A[1;2] Z", "ALTERVAL 'T' A[1,2] Rows=1..3 FIRST=0.5 INC=0.25",
       "PARAMETRIC['T',3,2]=7.5"},
      folder);
  EXPECT_EQ(r.Error, 0) << r.ErrorText;
  EXPECT_EQ(ColumnValues("A[1;2]", 3), (std::vector<long double>{0.5L, 0.75L, 1.0L}));
  EXPECT_EQ(ColumnValues("Z", 3)[2], 7.5L);
}

// What a batch run prints: after a solve that failed the variables hold
// their guesses, which are no answer, so only what the macro set is listed;
// a blank value is printed as nothing.
TEST(MacroDocuments, TheBatchOutputListsNoGuessesAndBlankValuesAsNothing) {
  TTempFolder folder("macro_batch_output");
  std::ofstream(folder.Dir() + "free.txt") << "y = 2*x + w\n";
  std::ofstream(folder.Dir() + "square.txt") << "y = 2*x\nx = 3\n";
  kovtest::TMacroOutcome r = RunMacroText({"OPEN free.txt", "w = 5", "SOLVE"}, folder);
  EXPECT_EQ(r.Error, 47);
  EXPECT_EQ(kov::MacroBatchOutput(), "w=5\n");
  r = RunMacroText({"OPEN square.txt", "SOLVE"}, folder);
  ASSERT_EQ(r.Error, 0) << r.ErrorText;
  EXPECT_EQ(kov::MacroBatchOutput(), "x=3\ny=6\n");
  kov::Workspace.MainProblem->Var(kov::MainVariableIndex("y"))->Value = kov::BlankValue;
  EXPECT_EQ(kov::MacroBatchOutput(), "x=3\ny=\n");
}

// A line after a successful SOLVE that compiles something (an assignment,
// an IF, a CHECK) keeps the solve's values as the run's answer, with the
// names as written; a failed SOLVE after it takes them back.
TEST(MacroDocuments, TheBatchOutputKeepsTheValuesOfTheLastSuccessfulSolve) {
  TTempFolder folder("macro_batch_kept");
  std::ofstream(folder.Dir() + "t.txt") << "y = 2*x + z\nz = 1\n";
  std::ofstream(folder.Dir() + "r.txt") << "y = sqrt(x)\n";
  const struct {
    std::vector<std::string> lines;
    int error;
    const char* output;
  } cases[] = {
      {{"OPEN t.txt", "x = 3", "SOLVE", "k = 5"}, 0, "y=7\nz=1\nx=3\nk=5\n"},
      {{"OPEN t.txt", "x = 3", "SOLVE", "IF (y > 100) THEN BEEP"}, 0, "y=7\nz=1\nx=3\n"},
      {{"OPEN t.txt", "x = 3", "SOLVE", "CHECK"}, 0, "y=7\nz=1\nx=3\n"},
      {{"OPEN t.txt", "x = 3", "SOLVE", "x = 4", "CHECK"}, 0, "y=7\nz=1\nx=4\n"},
      {{"OPEN r.txt", "x = 4", "SOLVE", "x = -4", "SOLVE"}, -1, "x=-4\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines.back());
    const kovtest::TMacroOutcome r = RunMacroText(c.lines, folder);
    if (c.error >= 0) EXPECT_EQ(r.Error, c.error) << r.ErrorText;
    else EXPECT_GT(r.Error, 0);
    const std::string out = kov::MacroBatchOutput();
    // The order of the solution's lines is the display order; compare sets.
    std::vector<std::string> got, want;
    for (std::istringstream in(out); std::getline(in, got.emplace_back());) {}
    for (std::istringstream in(c.output); std::getline(in, want.emplace_back());) {}
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << out;
  }
}

// A successful MINIMIZE or MAXIMIZE leaves its solution as the run's answer,
// as a SOLVE does: a later line that compiles something (an assignment, an
// IF, a CHECK) does not take it away. Minimum of x^2 + 3 on [-5, 5] at x = 0;
// maximum of 3 - (x - 2)^2 at x = 2; both give y = 3.
TEST(MacroDocuments, TheBatchOutputKeepsTheSolutionOfAMinMaxRun) {
  TTempFolder folder("macro_batch_minmax_kept");
  std::ofstream(folder.Dir() + "b.txt") << "y = x^2 + z\nz = 3\n";
  std::ofstream(folder.Dir() + "c.txt") << "y = z - (x - 2)^2\nz = 3\n";
  const std::vector<std::string> minimise = {"OPEN 'b.txt'", "VARINFO x GUESS 1 LOWER -5 UPPER 5",
                                             "MINIMIZE y x"};
  const std::vector<std::string> maximise = {"OPEN 'c.txt'", "VARINFO x GUESS 1 LOWER -5 UPPER 5",
                                             "MAXIMIZE y x"};
  const struct {
    std::vector<std::string> start;
    const char* after;  // "" nothing after the run
    std::map<std::string, double> values;
  } cases[] = {
      {minimise, "", {{"x", 0}, {"y", 3}, {"z", 3}}},
      {minimise, "w = 1", {{"x", 0}, {"y", 3}, {"z", 3}, {"w", 1}}},
      {minimise, "IF (y > 100) THEN BEEP", {{"x", 0}, {"y", 3}, {"z", 3}}},
      {minimise, "CHECK", {{"x", 0}, {"y", 3}, {"z", 3}}},
      {maximise, "w = 1", {{"x", 2}, {"y", 3}, {"z", 3}, {"w", 1}}},
      // A value the macro sets afterwards is printed as it stands.
      {maximise, "x = 4", {{"x", 4}, {"y", 3}, {"z", 3}}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines = c.start;
    if (*c.after) lines.push_back(c.after);
    SCOPED_TRACE(lines[2] + " / " + c.after);
    const kovtest::TMacroOutcome r = RunMacroText(lines, folder);
    ASSERT_EQ(r.Error, 0) << r.ErrorText;
    const std::string out = kov::MacroBatchOutput();
    std::map<std::string, double> got;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
      const size_t eq = line.find('=');
      ASSERT_NE(eq, std::string::npos) << out;
      got[line.substr(0, eq)] = std::stod(line.substr(eq + 1));
    }
    ASSERT_EQ(got.size(), c.values.size()) << out;
    for (const auto& [name, value] : c.values) {
      ASSERT_EQ(got.count(name), 1u) << name << " in " << out;
      EXPECT_NEAR(got[name], value, 1e-4) << name;
    }
  }
}

// A MINIMIZE that reaches its call limit in a batch run (nobody to allow
// more calls) stops the run with error 1005, which says the variables hold
// the best point found: the output prints that point, every variable solved
// there. Rosenbrock's f = 100 (y - x^2)^2 + (1 - x)^2 from (-1.2, 1) needs
// more than the 400 calls of the factory settings; g and h follow from x
// and y, and f and g are worked again here from the printed x and y.
TEST(MacroDocuments, AMinMaxRunStoppedAtItsCallLimitPrintsTheBestPoint) {
  TTempFolder folder("macro_batch_minmax_limit");
  std::ofstream(folder.Dir() + "r.txt") << "f = 100*(y - x^2)^2 + (1 - x)^2\ng = x + 2*y\nh = g - f\n";
  const kovtest::TMacroOutcome r =
      RunMacroText({"OPEN 'r.txt'", "VARINFO x GUESS -1.2 LOWER -2 UPPER 2", "VARINFO y GUESS 1 LOWER -2 UPPER 2",
                    "MINIMIZE f x y"},
                   folder);
  ASSERT_EQ(r.Error, 1005) << r.ErrorText;
  const std::string out = kov::MacroBatchOutput();
  std::map<std::string, long double> got;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    const size_t eq = line.find('=');
    ASSERT_NE(eq, std::string::npos) << out;
    got[line.substr(0, eq)] = std::stold(line.substr(eq + 1));
  }
  ASSERT_EQ(got.size(), 5u) << out;
  for (const char* name : {"f", "g", "h", "x", "y"}) ASSERT_EQ(got.count(name), 1u) << name << " in " << out;
  const long double x = got["x"], y = got["y"];
  EXPECT_NEAR(got["f"], 100 * (y - x * x) * (y - x * x) + (1 - x) * (1 - x), 1E-12L);
  EXPECT_NEAR(got["g"], x + 2 * y, 1E-12L);
  EXPECT_NEAR(got["h"], got["g"] - got["f"], 1E-12L);
  // The best point found, nearer the minimum 0 at (1, 1) than the start.
  EXPECT_NEAR(got["x"], kov::Run.MinMaxBestPoint[1], 1E-15L);
  EXPECT_NEAR(got["y"], kov::Run.MinMaxBestPoint[2], 1E-15L);
  EXPECT_LT(got["f"], 24.2L);
}

// A problem saved as a text export and opened again solves under the units
// it was saved with, whatever the units in between. Saturated water from
// the steam tables: 1 atm gives 100.0 C (212 F, 373.1 K) and a liquid
// enthalpy of 419.1 kJ/kg (180.2 Btu/lbm, 18.015 kg/kmol: 7550 kJ/kmol);
// 1 MPa gives 179.9 C and 762.8 kJ/kg.
TEST(MacroDocuments, ATextExportKeepsItsUnits) {
  TTempFolder folder("macro_xpt_units");
  const struct {
    const char* units;
    const char* pressure;
    const char* otherUnits;  // set before the export is opened
    double T, h;
  } cases[] = {
      {"UNITS SI MPA C KJ MASS", "1", "UNITS SI KPA K J MOLAR", 179.9, 762.8},
      {"UNITS SI PA K J MASS", "101325", "UNITS SI BAR C KJ MOLAR", 373.1, 419.1e3},
      {"UNITS SI KPA C KJ MOLAR", "101.325", "UNITS SI MPA K J MASS", 100.0, 7550},
      {"UNITS SI BAR C J MASS", "1.01325", "UNITS SI PA K KJ MOLAR", 100.0, 419.1e3},
      {"UNITS F PSIA MASS", "14.696", "UNITS SI KPA C KJ MASS", 212.0, 180.2},
      {"UNITS R ATM MASS", "1", "UNITS SI MPA C KJ MASS", 671.7, 180.2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.units);
    std::ofstream(folder.Dir() + "sat.txt")
        << "P = " << c.pressure << "\nT = T_sat(Water, P=P)\nh = Enthalpy(Water, P=P, x=0)\n";
    const kovtest::TMacroOutcome r =
        RunMacroText({"OPEN 'sat.txt'", c.units, "SOLVE", "SAVE 'sat.xpt'", "NEW", c.otherUnits,
                      "OPEN 'sat.xpt'", "SOLVE"},
                     folder);
    ASSERT_EQ(r.Error, 0) << r.ErrorText;
    EXPECT_NEAR(static_cast<double>(MainValue("T")), c.T, 0.1);
    EXPECT_NEAR(static_cast<double>(MainValue("h")), c.h, 2e-3 * c.h);
  }
}

// UNITS between the opening and the solve takes effect in the solve, the
// basis too: air as an ideal gas at 300 K and 100 kPa has v = R T / P,
// 8.3145 * 300 / 100 = 24.94 m^3/kmol, or with M = 28.965 kg/kmol
// 0.28705 * 300 / 100 = 0.8612 m^3/kg.
TEST(MacroCalculations, UnitsBeforeASolveChangeTheBasisOfItsProperties) {
  TTempFolder folder("macro_units_basis");
  std::ofstream(folder.Dir() + "air.txt") << "T = 300\nP = 100\nv = Volume(Air, T=T, P=P)\n";
  const struct {
    std::vector<std::string> lines;
    double v;
  } cases[] = {
      {{"OPEN 'air.txt'", "UNITS K KPA KJ MASS", "SOLVE"}, 0.8612},
      {{"OPEN 'air.txt'", "UNITS K KPA KJ MOLAR", "SOLVE"}, 24.94},
      {{"OPEN 'air.txt'", "UNITS K KPA KJ MOLAR", "SOLVE", "UNITS MASS", "SOLVE"}, 0.8612},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines[1] + " / " + c.lines.back());
    const kovtest::TMacroOutcome r = RunMacroText(c.lines, folder);
    ASSERT_EQ(r.Error, 0) << r.ErrorText;
    EXPECT_NEAR(static_cast<double>(MainValue("v")), c.v, 2e-3 * c.v);
  }
}

TEST(MacroTables, SolveTableRangesAreClampedAndTheTableSaved) {
  TTempFolder folder("macro_solvetable");
  std::ofstream(folder.Dir() + "doc.txt") << "Y = 3*X\n";
  const std::vector<std::string> start = {"OPEN doc.txt", "NEWTABLE 'Table 1' Runs=5 X Y",
                                          "ALTERVAL 'Table 1' X FIRST=1 INC=1"};
  struct {
    const char* statement;
    const char* log;
  } ranges[] = {
      {"SOLVETABLE 'Table 1' Runs=2..4", "Solving Table 'TABLE 1'  Runs 2..4"},
      {"SOLVETABLE 'Table 1' 0 99", "Solving Table 'TABLE 1'  Runs 1..5"},
      {"SOLVETABLE 'Table 1' 8..3", "Solving Table 'TABLE 1'  Runs 3..3"},
  };
  for (const auto& c : ranges) {
    std::vector<std::string> lines = start;
    lines.push_back(c.statement);
    const kovtest::TMacroOutcome r = RunMacroText(lines, folder);
    EXPECT_EQ(r.Error, 0) << r.ErrorText;
    ASSERT_FALSE(r.Log.empty());
    EXPECT_EQ(r.Log.back(), c.log);
  }
  // Runs 2..4 only: Y = 3X there, empty elsewhere.
  std::vector<std::string> lines = start;
  lines.push_back("SOLVETABLE 'Table 1' Runs=2..4");
  lines.push_back("SAVETABLE 'Table 1' out.txt");
  EXPECT_EQ(RunMacroText(lines, folder).Error, 0);
  const std::vector<long double> y = ColumnValues("Y", 5);
  EXPECT_GT(y[0], kov::CellValueLimit);
  EXPECT_EQ(y[1], 6);
  EXPECT_EQ(y[3], 12);
  EXPECT_GT(y[4], kov::CellValueLimit);
  EXPECT_TRUE(std::filesystem::exists(folder / "out.txt"));
  // A variable the macro set before is a table input all the same: each run
  // takes its own value.
  lines = {"OPEN doc.txt", "X = 10", "SOLVE", "NEWTABLE 'Table 1' Runs=3 X Y",
           "ALTERVAL 'Table 1' X FIRST=1 INC=1", "SOLVETABLE 'Table 1'"};
  EXPECT_EQ(RunMacroText(lines, folder).Error, 0);
  EXPECT_EQ(ColumnValues("Y", 3), std::vector<long double>({3, 6, 9}));
  // A tab of no such name does nothing, without an error.
  lines = start;
  lines.push_back("SOLVETABLE 'Nope'");
  EXPECT_EQ(RunMacroText(lines, folder).Error, 0);
}

TEST(MacroTables, SolveTableTakesItsRunsFromTheTableItNames) {
  // B, made last and shown, has 2 runs; SOLVETABLE 'A' solves A's own runs.
  TTempFolder folder("macro_solvetable_named");
  std::ofstream(folder.Dir() + "st.txt") << "y=2*x\n";
  const std::vector<std::string> start = {"OPEN 'st.txt'", "NEWTABLE 'A' RUNS=6 x y",
                                          "ALTERVAL 'A' x ROWS=1..6 FIRST=1 LAST=6", "NEWTABLE 'B' RUNS=2 x y"};
  struct {
    const char* statement;
    const char* log;
    std::vector<long double> y;  // 2x for the runs solved, blank (0 here) for the others
  } cases[] = {
      {"SOLVETABLE 'A'", "Solving Table 'A'  Runs 1..6", {2, 4, 6, 8, 10, 12}},
      {"SOLVETABLE 'A' Runs=4..9", "Solving Table 'A'  Runs 4..6", {0, 0, 0, 8, 10, 12}},
      {"SOLVETABLE 'A' 5", "Solving Table 'A'  Runs 5..6", {0, 0, 0, 0, 10, 12}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statement);
    std::vector<std::string> lines = start;
    lines.push_back(c.statement);
    const kovtest::TMacroOutcome r = RunMacroText(lines, folder);
    ASSERT_EQ(r.Error, 0) << r.ErrorText;
    ASSERT_FALSE(r.Log.empty());
    EXPECT_EQ(r.Log.back(), c.log);
    ASSERT_EQ(kov::Tables.TableForms[kov::tkParametric]->TableName, "A");
    std::vector<long double> y = ColumnValues("y", 6);
    for (long double& v : y)
      if (v > kov::CellValueLimit) v = 0;
    EXPECT_EQ(y, c.y);
  }
}

TEST(MacroVariables, VarInfoDefVarInfoUnitsAndStopCriteria) {
  TTempFolder folder("macro_varinfo");
  kovtest::TMacroOutcome r = RunMacroText(
      {"VARINFO T GUESS=300 LOWER=0 UPPER=INF DISPLAY=F2 UNITS='K'", "VARINFO X 5",
       "VARINFO P UNITS kPa", "DEFVARINFO p LOWER=0 DISPLAY=H", "UNITS K KPA MASS DEG KJ",
       "STOPCRIT IT 500 RES 1E-8"},
      folder);
  EXPECT_EQ(r.Error, 0) << r.ErrorText;
  ASSERT_GE(r.Log.size(), 1u);
  EXPECT_EQ(r.Log[0], "Setting VarInfo for T:Guess=300  Lower=0  Upper=INF  Format=F2  Units=K");
  const kov::TProblemRec* m = kov::Workspace.MainProblem;
  const kov::TVariableRec* t = m->Var(kov::MainVariableIndex("T"));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Guess, 300);
  EXPECT_EQ(t->Lower, 0);
  EXPECT_EQ(t->Upper, kov::InfinityValue);
  EXPECT_EQ(t->Format.Kind, 1);
  EXPECT_EQ(t->Format.Digits, 2);
  EXPECT_EQ(t->Units, "K");
  EXPECT_EQ(m->Var(kov::MainVariableIndex("X"))->Guess, 5);
  EXPECT_EQ(m->Var(kov::MainVariableIndex("P"))->Units, "kPa");
  const kov::TDefaultVarRec& p = kov::Settings.DefaultVarInfo['P' - 'A'];
  EXPECT_EQ(p.Lower, 0);
  EXPECT_EQ(p.Format.Kind, 2);
  const kov::TUnitSystem& u = kov::Settings.UnitSystem;
  EXPECT_EQ(u.System, 0);
  EXPECT_EQ(u.TempScale, 1);
  EXPECT_EQ(u.PressureUnit, 0);
  EXPECT_EQ(u.Basis, 0);
  EXPECT_EQ(u.AngleUnit, 0);
  EXPECT_EQ(u.EnergyUnit, 1);
  EXPECT_EQ(kov::Settings.StopCriteria.MaxIterations, 500);
  EXPECT_EQ(kov::Settings.StopCriteria.ResidualTolerance, 1E-8L);
  r = RunMacroText({"UNITS R"}, folder);
  EXPECT_EQ(kov::Settings.UnitSystem.System, 1);
  EXPECT_EQ(kov::Settings.UnitSystem.TempScale, 1);
}

TEST(MacroOutsideControl, PlayAndBracketedLinesRunTheMacroLanguage) {
  TTempFolder folder("macro_play");
  kov::StartBatchEngine(kov::FindDataFolder(""));
  kov::LoadEquationsText(std::string());
  kov::InstallMacroHooks();
  std::ofstream(folder.Dir() + "play.emf") << "x = 6\ny = x / 2\n";
  std::error_code ec;
  const std::filesystem::path start = std::filesystem::current_path(ec);
  kov::TOutsideControl control;
  EXPECT_EQ(control.Execute("PLAY " + folder.Dir() + "play.emf").Text(), "CalcsDone");
  std::filesystem::current_path(start, ec);
  EXPECT_EQ(MainValue("y"), 3);
  EXPECT_TRUE(std::filesystem::exists(folder / "KOVMacro.log"));
  EXPECT_EQ(control.Execute("[z = y + 1]").Text(), "CalcsDone");
  EXPECT_EQ(MainValue("z"), 4);
  EXPECT_EQ(control.Execute("[FOO]").Text(), "Error: Unrecognized command: FOO.");
}

// MACROWINDOW, in any case, names the lines of the macro window, whoever
// asks (an outside PLAY, the runner called with the name): they run as a
// macro-window run (nothing is recorded into the window meanwhile), and no
// file of that name is looked for. Without a macro window the run ends with
// the message that says so, also when a file of that name lies in the folder.
std::vector<std::string> WindowLinesSeen;
bool PlayingSeen = false, RecordingSeen = true;
bool StandInMacroWindow(std::vector<std::string>& lines) {
  PlayingSeen = kov::Run.MacroPlaying;
  RecordingSeen = kov::Commands.Frame.MacroRecording;
  lines = WindowLinesSeen;
  return true;
}

TEST(MacroOutsideControl, PlayMacroWindowRunsTheWindowsLines) {
  TTempFolder folder("macro_play_window");
  kov::StartBatchEngine(kov::FindDataFolder(""));
  kov::LoadEquationsText(std::string());
  kov::InstallMacroHooks();
  std::error_code ec;
  const std::filesystem::path start = std::filesystem::current_path(ec);
  std::filesystem::current_path(folder.Dir(), ec);
  std::ofstream("MACROWINDOW") << "x = 99\n";
  kov::TOutsideControl control;

  const std::string noWindow = "Error: " + kov::MessageText(kov::msgNoMacroWindow);
  EXPECT_NE(noWindow.find("no macro window"), std::string::npos) << noWindow;
  kov::MacroWindowHooks().MacroWindowLines = nullptr;
  EXPECT_EQ(control.Execute("PLAY MACROWINDOW").Text(), noWindow);
  kov::MacroWindowHooks().MacroWindowLines = [](std::vector<std::string>&) { return false; };
  EXPECT_EQ(control.Execute("PLAY macrowindow").Text(), noWindow);
  EXPECT_TRUE(std::isnan(static_cast<double>(MainValue("x")))) << "the file MACROWINDOW is not run";
  EXPECT_EQ(kov::Macro.LogLines.at(kov::Macro.LogLines.size() - 2),
            "*** Error *** " + kov::MessageText(kov::msgNoMacroWindow));

  kov::MacroWindowHooks().MacroWindowLines = &StandInMacroWindow;
  kov::Commands.Frame.MacroRecording = true;  // the window is open
  WindowLinesSeen = {"x = 6", "y = x / 2"};
  EXPECT_EQ(control.Execute("PLAY MacroWindow").Text(), "CalcsDone");
  EXPECT_EQ(MainValue("y"), 3);
  EXPECT_TRUE(PlayingSeen);
  EXPECT_FALSE(RecordingSeen) << "the window's own run is not recorded into it";
  EXPECT_FALSE(kov::Run.MacroPlaying);
  EXPECT_TRUE(kov::Commands.Frame.MacroRecording);
  EXPECT_EQ(kov::Macro.LogLines.front().rfind("Starting execution of MACROWINDOW at: ", 0), 0u);
  EXPECT_TRUE(std::filesystem::exists("KOVMacro.log"));

  // A failure of the window's lines is the answer's message.
  WindowLinesSeen = {"z = 1", "FOO"};
  EXPECT_EQ(control.Execute("PLAY MACROWINDOW").Text(), "Error: Unrecognized command: FOO.");
  kov::RunMacro(" macroWindow ");
  EXPECT_EQ(kov::Macro.ErrorText, "Unrecognized command: FOO.");
  EXPECT_EQ(MainValue("z"), 1);
  std::filesystem::current_path(start, ec);
}

// SOLVE played in the macro window shows the solution as the Solve command
// does ($SHOWWINDOW None: nothing); run as a script (kovsolve --macro) it
// shows nothing, and a REPEAT block keeps the Solution window hidden.
TEST(MacroControl, SolvePlayedInTheWindowShowsTheSolution) {
  TTempFolder folder("macro_solve_shows");
  std::ofstream(folder / "doc.txt") << "y = 3\n";
  std::ofstream(folder / "quiet.txt") << "$ShowWindow None\ny = 3\n";
  std::vector<kov::TMacroShowRequest> shown;
  kov::SetMacroWindowShower([&](const kov::TMacroShowRequest& r) { shown.push_back(r); });
  TAnsweringUI ui(kov::mrYes);
  kovtest::TMacroOutcome r = RunMacroAtWindow({"OPEN doc.txt", "SOLVE"}, folder, ui);
  EXPECT_EQ(r.Error, 0) << r.ErrorText;
  EXPECT_EQ(shown, (std::vector<kov::TMacroShowRequest>{{kov::wsSolution, "", false}}));
  shown.clear();
  r = RunMacroAtWindow({"OPEN quiet.txt", "SOLVE"}, folder, ui);
  EXPECT_EQ(r.Error, 0) << r.ErrorText;
  EXPECT_TRUE(shown.empty()) << "$ShowWindow None shows nothing";
  r = RunMacroAtWindow({"OPEN doc.txt", "x = 0", "REPEAT", "x = x + 1", "SOLVE", "UNTIL x >= 2"}, folder, ui);
  EXPECT_EQ(r.Error, 0) << r.ErrorText;
  EXPECT_TRUE(shown.empty()) << "not while the block repeats";
  r = RunMacroText({"OPEN doc.txt", "SOLVE"}, folder);
  EXPECT_EQ(r.Error, 0) << r.ErrorText;
  EXPECT_TRUE(shown.empty()) << "a script shows nothing";
  kov::SetMacroWindowShower(nullptr);
}

// While a REPEAT block runs, the Solution window and the Parametric table
// window (when there is one) are hidden: they would redraw at every pass.
// The runner does not show them again; a macro without REPEAT leaves them.
class TStandInWindow : public kov::TWindowHandle {
 public:
  void Show() override { shown = true; }
  void Hide() override { shown = false; }
  bool IsShown() const override { return shown; }
  void ReturnIntoFrame() override {}
  void Release() override {}
  bool shown = true;
};

TEST(MacroControl, ARepeatBlockHidesTheSolutionAndParametricWindows) {
  const std::vector<std::string> repeat = {"x = 0", "REPEAT", "x = x + 1", "UNTIL x >= 3"};
  for (const bool withTable : {true, false}) {
    TStandInWindow solution, table;
    kov::RegisterWindow(&solution, kov::wsSolution);
    if (withTable) kov::RegisterWindow(&table, kov::wsParametricTable);
    TTempFolder folder("macro_repeat_windows");
    EXPECT_EQ(RunMacroText({"x = 1", "y = x + 1"}, folder).Error, 0);
    EXPECT_TRUE(solution.shown && table.shown) << "no REPEAT: nothing hidden";
    const kovtest::TMacroOutcome r = RunMacroText(repeat, folder);
    EXPECT_EQ(r.Error, 0) << r.ErrorText;
    EXPECT_EQ(MainValue("x"), 3);
    EXPECT_FALSE(solution.shown);
    EXPECT_EQ(table.shown, !withTable);
    kov::UnregisterWindow(&solution);
    kov::UnregisterWindow(&table);
  }
}

// RUN starts a program and waits until it has ended; a program that is not
// there ends the run with message 374, said once (in the run's error line).
TEST(MacroRunner, RunWaitsForTheProgramAndReportsAMissingOne) {
  TTempFolder folder("macro_run");
  const std::filesystem::path dir(folder.Dir());
  const std::string script = (dir / "mark").string();
  std::ofstream(script) << "#!/bin/sh\nsleep 0.2\necho done > \"$(dirname \"$0\")/ran.txt\"\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  kovtest::TMacroOutcome r = RunMacroText({"RUN " + script}, folder);
  EXPECT_EQ(r.Error, 0) << r.ErrorText;
  EXPECT_TRUE(std::filesystem::exists(dir / "ran.txt")) << "the run waits for the program";
  // A name in quotes, as file names of a macro are written, names the same program.
  std::filesystem::remove(dir / "ran.txt");
  r = RunMacroText({"RUN '" + script + "'"}, folder);
  EXPECT_EQ(r.Error, 0) << r.ErrorText;
  EXPECT_TRUE(std::filesystem::exists(dir / "ran.txt")) << ::testing::PrintToString(r.Log);
  r = RunMacroText({"RUN " + (dir / "nothere.exe").string(), "x = 4"}, folder);
  EXPECT_EQ(r.Error, kov::msgFileNotFound) << r.ErrorText;
  EXPECT_NE(r.ErrorText.find("nothere.exe was not found"), std::string::npos) << r.ErrorText;
  int reported = 0;
  for (const std::string& line : r.Log) reported += line.find("nothere.exe was not found") != std::string::npos;
  EXPECT_EQ(reported, 1) << ::testing::PrintToString(r.Log);
  EXPECT_TRUE(std::isnan(static_cast<double>(kovtest::MainValue("x")))) << "the run ends at the error";
}

}  // namespace

// The tab names of the lookup window, and the cells of one of its tables
// column by column (rows from 1).
std::vector<std::string> LookupTabs() {
  const kov::TTableForm* form = kov::Tables.TableForms[kov::tkLookup].get();
  return form ? form->TabCaptions() : std::vector<std::string>();
}

std::vector<std::vector<long double>> LookupCells(const std::string& tab) {
  std::vector<std::vector<long double>> cells;
  const kov::TTableForm* form = kov::Tables.TableForms[kov::tkLookup].get();
  const int32_t index = form ? form->FindTab(tab) : -1;
  if (index < 0) return cells;
  const int32_t rows = form->TableRowCount(index + 1);
  for (const kov::TTableColumn* c = form->TableColumns(index + 1); c; c = c->Next.get())
    cells.emplace_back(c->Values.begin() + 1, c->Values.begin() + 1 + rows);
  return cells;
}

TEST(MacroTables, LookupTablesAreMadeSavedReadBackAndDeleted) {
  const long double blank = kov::BlankValue;
  const std::vector<std::string> make = {"NEWLOOK 'Props' ROWS 3 COLS 2", "LOOKUP['Props',1,1]=1.5",
                                         "LOOKUP['Props',2,1]=-2", "LOOKUP['Props',3,2]=7E3"};
  const std::vector<std::vector<long double>> written = {{1.5L, -2, blank}, {blank, blank, 7000}};
  // Each form of the file: written, the table deleted, the file read back
  // into a tab named after it.
  struct {
    const char* file;
    const char* options;
    const char* tab;
  } forms[] = {
      {"props.txt", " /E", "props"},     {"props.txt", " /E /N /T", "props"},
      {"props.lkt", " /T /N /A", "props"}, {"props.csv", "", "props"},
  };
  for (const auto& f : forms) {
    TTempFolder folder("macro_lookup");
    std::vector<std::string> lines = make;
    lines.push_back(std::string("SAVELOOK 'Props' ") + f.file + f.options);
    lines.push_back("DELETELOOK 'Props'");
    lines.push_back(std::string("OPENLOOK ") + f.file);
    const kovtest::TMacroOutcome r = RunMacroText(lines, folder);
    const std::string why = std::string(f.file) + f.options;
    EXPECT_EQ(r.Error, 0) << why << ": " << r.ErrorText << "\n" << ::testing::PrintToString(r.Log);
    EXPECT_TRUE(std::filesystem::exists(folder / f.file)) << why;
    EXPECT_EQ(LookupTabs(), std::vector<std::string>({f.tab})) << why;
    const auto cells = LookupCells(f.tab);
    std::ifstream saved(folder / f.file, std::ios::binary);
    std::stringstream savedText;
    savedText << saved.rdbuf();
    ASSERT_EQ(cells.size(), 2u) << why << "\n" << savedText.str();
    EXPECT_EQ(cells[0][0], 1.5L) << why;
    EXPECT_EQ(cells[0][1], -2) << why;
    EXPECT_EQ(cells[1][2], 7000) << why;
    EXPECT_EQ(cells, written) << why;
  }
  // The log lines, and the window going with its last table.
  TTempFolder folder("macro_lookup_log");
  std::vector<std::string> lines = make;
  lines.insert(lines.end(), {"NEWLOOK 'Second' ROWS 1 COLS 1", "SAVELOOK 'Props' p.txt", "DELETELOOK 2"});
  kovtest::TMacroOutcome r = RunMacroText(lines, folder);
  EXPECT_EQ(r.Error, 0) << r.ErrorText;
  EXPECT_EQ(LookupTabs(), std::vector<std::string>({"PROPS"}));
  ASSERT_GE(r.Log.size(), 3u);
  EXPECT_EQ(r.Log[0], "New Lookup Table 'PROPS' with 3 rows and 2 columns.");
  EXPECT_EQ(r.Log[r.Log.size() - 2], "Saving Lookup Table to file p.txt");
  EXPECT_EQ(r.Log.back(), "DELETELOOKUP SECOND");
  lines.push_back("DELETELOOKUP props");
  r = RunMacroText(lines, folder);
  EXPECT_EQ(r.Error, 0) << r.ErrorText;
  EXPECT_EQ(kov::Tables.TableForms[kov::tkLookup], nullptr);
  // A name that selects no table, or no lookup window at all, does nothing.
  for (const char* statement : {"DELETELOOK 'Nope'", "DELETELOOK 9"}) {
    r = RunMacroText({"NEWLOOK 'A' ROWS 1 COLS 1", statement}, folder);
    EXPECT_EQ(r.Error, 0) << statement;
    EXPECT_EQ(LookupTabs(), std::vector<std::string>({"A"})) << statement;
  }
  EXPECT_EQ(RunMacroText({"DELETELOOK 'A'"}, folder).Error, 0);
}

// However the blanks fall around the indices and the "=", the value is the
// word after the "=", and the log names it.
TEST(MacroTables, ACellAssignmentReadsTheSameWithOrWithoutBlanks) {
  const char* forms[] = {"{}['T',2,1]=7", "{}['T', 2, 1] = 7", "{}['T',2,1] =7", "{}['T',2,1]= 7"};
  for (const bool lookup : {false, true}) {
    for (const char* form : forms) {
      std::string statement = form;
      statement.replace(statement.find("{}"), 2, lookup ? "LOOKUP" : "PARAMETRIC");
      SCOPED_TRACE(statement);
      TTempFolder folder("macro_cell_blanks");
      const kovtest::TMacroOutcome r = RunMacroText(
          {lookup ? "NEWLOOK 'T' ROWS 3 COLS 2" : "NEWTABLE 'T' Runs=3 X Y", statement}, folder);
      EXPECT_EQ(r.Error, 0) << r.ErrorText;
      const long double cell = lookup ? LookupCells("T").at(0).at(1) : ColumnValues("X", 3).at(1);
      EXPECT_EQ(cell, 7);
      ASSERT_FALSE(r.Log.empty());
      EXPECT_EQ(r.Log.back().substr(r.Log.back().size() - 5), " to 7");
    }
  }
}

TEST(MacroTables, LookupCommandsThatFail) {
  struct {
    const char* why;
    std::vector<std::string> lines;
    int32_t error;
    const char* text;
  } cases[] = {
      {"NEWLOOK rows by an undefined variable", {"NEWLOOK 'T' ROWS N COLS 2"}, 321,
       "N has not been defined."},
      {"NEWLOOK without rows", {"NEWLOOK 'T' COLS 2"}, 1066,
       "The Lookup table T was not made: NEWLOOK needs ROWS from 1 to 99999 and COLS from 1 to 32767, each a whole number."},
      {"NEWLOOK with no columns", {"NEWLOOK 'T' ROWS 2 COLS 0"}, 1066, ""},
      // Too many columns: the message names the limits, not only the least size.
      {"NEWLOOK with too many columns", {"NEWLOOK 'T' ROWS 5 COLS 99999"}, 1066,
       "The Lookup table T was not made: NEWLOOK needs ROWS from 1 to 99999 and COLS from 1 to 32767, each a "
       "whole number."},
      {"OPENLOOK of a missing file", {"OPENLOOK nothere.txt"}, 354,
       "A Lookup table or file with name nothere.txt was not found."},
      // Nobody chooses a file in a batch run: the name stays "?".
      {"OPENLOOK ? in a batch run", {"OPENLOOK ? F$"}, 354,
       "A Lookup table or file with name ? was not found."},
  };
  for (const auto& c : cases) {
    TTempFolder folder("macro_lookup_errors");
    const kovtest::TMacroOutcome r = RunMacroText(c.lines, folder);
    EXPECT_EQ(r.Error, c.error) << c.why;
    EXPECT_TRUE(LookupTabs().empty()) << c.why;
    ASSERT_FALSE(r.Log.empty()) << c.why;
    if (*c.text) {
      EXPECT_EQ(r.Log.back(), std::string("*** Error *** ") + c.text) << c.why;
    }
  }
}

TEST(MacroTables, SaveArrWritesTheArraysTable) {
  TTempFolder folder("macro_savearr");
  std::ofstream(folder.Dir() + "doc.txt") << "$Arrays On\nduplicate i=1,3\n  x[i] = i*i\nend\n";
  const kovtest::TMacroOutcome r =
      RunMacroText({"OPEN doc.txt", "SOLVE", "SAVEARR arr.txt /N"}, folder);
  EXPECT_EQ(r.Error, 0) << r.ErrorText;
  ASSERT_FALSE(r.Log.empty());
  EXPECT_EQ(r.Log.back(), "Saving Arrays Table to file arr.txt");
  std::ifstream in(folder.Dir() + "arr.txt");
  std::stringstream text;
  text << in.rdbuf();
  // x[1..3] = 1, 4, 9, one row each, under the column's name.
  std::vector<std::string> rows;
  for (std::string line; std::getline(text, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    rows.push_back(line);
  }
  EXPECT_EQ(rows, std::vector<std::string>({"'x[i]'", "1", "4", "9"})) << text.str();
}

std::vector<std::pair<std::string, bool>> SolutionWrites;

bool RecordSolutionWrite(const std::string& path, bool append, int& ioCode) {
  SolutionWrites.emplace_back(path, append);
  ioCode = path.find("unwritable") == std::string::npos ? 0 : 5;
  return ioCode == 0;
}

TEST(MacroDocuments, SaveSolHandsTheFileToTheSolutionWriter) {
  struct {
    const char* statement;
    int32_t error;
    std::vector<std::pair<std::string, bool>> writes;  // names relative to the folder
  } cases[] = {
      {"SAVESOL sol.txt", 0, {{"sol.txt", false}}},
      {"SAVESOL 'sol two.txt' /A", 0, {{"sol two.txt", true}}},
      {"SAVESOL a.b", 0, {}},  // too short a name: nothing happens
      {"SAVESOL unwritable.txt", 105, {{"unwritable.txt", false}}},
  };
  kov::SetSolutionSaver(&RecordSolutionWrite);
  for (const auto& c : cases) {
    TTempFolder folder("macro_savesol");
    std::ofstream(folder.Dir() + "d.txt") << "x = 1\n";
    SolutionWrites.clear();
    const kovtest::TMacroOutcome r = RunMacroText({"OPEN d.txt", "SOLVE", c.statement}, folder);
    EXPECT_EQ(r.Error, c.error) << c.statement;
    std::vector<std::pair<std::string, bool>> expected;
    for (const auto& w : c.writes) expected.emplace_back(folder.Dir() + w.first, w.second);
    EXPECT_EQ(SolutionWrites, expected) << c.statement;
  }
  // Without a solution (a value a macro set is none) nothing is written and
  // the run says so.
  {
    TTempFolder folder("macro_savesol");
    SolutionWrites.clear();
    const kovtest::TMacroOutcome r = RunMacroText({"x = 1", "SAVESOL sol.txt"}, folder);
    EXPECT_NE(r.Error, 0);
    EXPECT_NE(r.ErrorText.find("there is no solution"), std::string::npos) << r.ErrorText;
    EXPECT_TRUE(SolutionWrites.empty());
  }
  kov::SetSolutionSaver(nullptr);
  TTempFolder folder("macro_savesol");
  EXPECT_EQ(RunMacroText({"SAVESOL sol.txt"}, folder).Error, 1060);
}

// SAVESOL ? asks for the file; a cancelled dialog writes nothing. The
// dialog gives the file system's name: it is written as it is (an accented
// name, one beyond the program's text, one whose bytes are not UTF-8).
TEST(MacroDocuments, SaveSolAsksForTheFileOfAQuestionMark) {
  struct TChooser : kov::TWorkspaceServices {
    std::string Answer;
    std::vector<std::string> Titles;
    std::string ChooseTableFile(const std::string& title) override {
      Titles.push_back(title);
      return Answer;
    }
  } chooser;
  kov::SetServices(&chooser);
  kov::SetSolutionSaver(&RecordSolutionWrite);
  for (const char* answer : {"chosen.txt", "", "L\xC3\xB6sung.txt", "\xD0\x91\xD0\xB0\xD0\xBA" "2.txt", "caf\xE9.txt"}) {
    TTempFolder folder("macro_savesol_ask");
    std::ofstream(folder.Dir() + "d.txt") << "x = 1\n";
    chooser.Titles.clear();
    chooser.Answer = *answer ? folder.Dir() + answer : std::string();
    SolutionWrites.clear();
    const kovtest::TMacroOutcome r = RunMacroText({"OPEN d.txt", "SOLVE", "SAVESOL ? /A"}, folder);
    EXPECT_EQ(r.Error, 0) << answer;
    EXPECT_EQ(chooser.Titles, std::vector<std::string>{"Save Solution"}) << answer;
    std::vector<std::pair<std::string, bool>> expected;
    if (*answer) expected.emplace_back(chooser.Answer, true);
    EXPECT_EQ(SolutionWrites, expected) << answer;
  }
  kov::SetSolutionSaver(nullptr);
  kov::SetServices(nullptr);
}

// LOAD #n: in a distributable program it opens packaged program n and the
// variables a macro set are forgotten; elsewhere it only says what it would do.
TEST(MacroLoad, OpensAPackagedProgramOnlyInADistributableProgram) {
  kov::StartBatchEngine(kov::FindDataFolder(""));
  std::vector<int> opened;
  kov::SetPackagedProgramOpener([&opened](int n) {
    opened.push_back(n);
    return true;
  });
  bool matched = false;
  kov::ExecuteMacroStatement("LOAD #3", matched, false);
  EXPECT_TRUE(matched);
  EXPECT_TRUE(opened.empty()) << "an ordinary program has no packaged programs";
  kov::Run.DistributableMode = true;
  kov::Run.MacroSetVariables = {{"x", 1}};
  kov::ExecuteMacroStatement("load #3", matched, false);
  kov::ExecuteMacroStatement("LOAD #x", matched, false);  // no number: a beep only
  kov::Run.DistributableMode = false;
  kov::SetPackagedProgramOpener({});
  EXPECT_EQ(opened, (std::vector<int>{3}));
  EXPECT_TRUE(kov::Run.MacroSetVariables.empty());
}

namespace {

// The text of a string variable of the main program; "" when it has none.
std::string MainString(const std::string& name) {
  const int32_t v = kov::MainVariableIndex(name);
  const kov::TVariableRec* r = v > 0 ? kov::Workspace.MainProblem->Var(v) : nullptr;
  if (!r || std::isnan(static_cast<double>(r->Value))) return {};
  return kov::GetStringConstant(static_cast<int>(std::lround(static_cast<double>(r->Value))));
}

struct TLeadingWordCase {
  const char* why;
  std::vector<std::string> lines;
  int32_t error;
  bool victimKept;  // victim.txt beside the macro
  std::vector<std::pair<const char*, long double>> values;
  std::vector<std::pair<const char*, const char*>> strings;
};

}  // namespace

// OPENLOOK ? asks for the file in the "Open Lookup File" dialog; the file
// chosen is read, and the string variable after the "?" receives its name.
// A cancelled dialog leaves the name "?", which names no file.
TEST(MacroTables, OpenLookAsksForTheFileOfAQuestionMark) {
  struct TChooser : kov::TWorkspaceServices {
    std::string Answer;
    int Asked = 0;
    std::string BrowseForLookupFile(const std::string&, bool asking) override {
      if (asking) ++Asked;
      return Answer;
    }
  } chooser;
  kov::SetServices(&chooser);
  TTempFolder folder("macro_openlook_ask");
  {
    std::ofstream((folder / "chosen.csv").string(), std::ios::binary) << "1,2\n3,4\n";
  }
  chooser.Answer = folder.Dir() + "chosen.csv";
  kovtest::TMacroOutcome r = RunMacroText({"OPENLOOK ? F$"}, folder);
  EXPECT_EQ(r.Error, 0) << r.ErrorText;
  EXPECT_EQ(chooser.Asked, 1);
  EXPECT_EQ(LookupTabs(), std::vector<std::string>({"chosen"}));
  EXPECT_EQ(MainString("F$"), chooser.Answer);
  // The dialog gives the file system's name: an accented one and one beyond
  // the program's text are read as they are; the variable holds the name as
  // the program's text.
  const struct {
    const char* file;
    const char* tab;
    const char* text;
  } names[] = {
      {"Donn\xC3\xA9" "es.csv", "Donn\xE9" "es", "Donn\xE9" "es.csv"},
      {"\xD0\x91\xD0\xB0\xD0\xBA" "2.csv", "???2", "???2.csv"},
  };
  for (const auto& n : names) {
    std::ofstream((folder / n.file).string(), std::ios::binary) << "1,2\n3,4\n";
    chooser.Answer = folder.Dir() + n.file;
    r = RunMacroText({"OPENLOOK ? F$"}, folder);
    EXPECT_EQ(r.Error, 0) << n.file << ": " << r.ErrorText;
    EXPECT_EQ(LookupTabs(), std::vector<std::string>{n.tab}) << n.file;
    EXPECT_EQ(MainString("F$"), folder.Dir() + n.text);
  }
  const int asked = chooser.Asked;
  chooser.Answer.clear();
  r = RunMacroText({"OPENLOOK ?"}, folder);
  EXPECT_EQ(r.Error, 354);
  EXPECT_EQ(chooser.Asked, asked + 1);
  kov::SetServices(nullptr);
}

// A command is named by the statement's leading word alone (after a label):
// a string holding a command word, or a variable whose name begins or ends
// with one, is an assignment like any other, and a statement that does not
// read deletes nothing.
TEST(MacroRunner, OnlyTheLeadingWordNamesACommand) {
  const TLeadingWordCase cases[] = {
      {"DELETE inside a string", {"note$ = 'do not DELETE victim.txt'"}, 0, true, {},
       {{"note$", "do not DELETE victim.txt"}}},
      {"every command word inside a string",
       {"s$ = 'OPEN a.kov SOLVE SAVE b.KOV RUN /bin/true DELETE victim.txt CALL f(x) QUIT NEW'", "after = 1"},
       0, true, {{"after", 1}}, {{"s$", "OPEN a.kov SOLVE SAVE b.KOV RUN /bin/true DELETE victim.txt CALL f(x) QUIT NEW"}}},
      {"names that end with a command word",
       {"T_RUN = 5", "X = T_RUN + 1", "MY_RUN = 7", "X_DELETE = 2", "MYCALL = 3", "X_SOLVE = 4", "Y_QUIT = 8"},
       0, true, {{"T_RUN", 5}, {"X", 6}, {"MY_RUN", 7}, {"X_DELETE", 2}, {"MYCALL", 3}, {"X_SOLVE", 4}, {"Y_QUIT", 8}},
       {}},
      {"names that begin with a command word",
       {"SOLVED = 1", "VARX = 2", "UNITSX = 3", "WORDS = 4", "QUITTER = 5", "IMPORTANT = 6", "EXPORTS = 7",
        "RUNS = 8", "DELETED = 9", "BEEPS = 10", "NEWS = 11", "COPYCAT = 12", "PRINTED = 13", "LOADS = 14"},
       0, true,
       {{"SOLVED", 1}, {"VARX", 2}, {"UNITSX", 3}, {"WORDS", 4}, {"QUITTER", 5}, {"IMPORTANT", 6},
        {"EXPORTS", 7}, {"RUNS", 8}, {"DELETED", 9}, {"BEEPS", 10}, {"NEWS", 11}, {"COPYCAT", 12},
        {"PRINTED", 13}, {"LOADS", 14}},
       {}},
      {"a variable named as a command is assigned", {"DELETE = 3", "RUN = 4", "z = DELETE + RUN"}, 0, true,
       {{"z", 7}}, {}},
      {"a command after a label runs", {"x = 1", "10: DELETE victim.txt"}, 0, false, {{"x", 1}}, {}},
      {"a jump over a labelled DELETE", {"GOTO 20", "10: DELETE victim.txt", "20: y = 2"}, 0, true, {{"y", 2}}, {}},
      {"a name with one quote deletes nothing", {"DELETE 'victim.txt"}, 343, true, {}, {}},
      {"a name that ends in a quote deletes nothing", {"DELETE victim.txt'"}, 343, true, {}, {}},
      {"a separator inside a string", {"s$ = 'a; DELETE victim.txt'; t = 2"}, 0, true, {{"t", 2}},
       {{"s$", "a; DELETE victim.txt"}}},
      {"UNTIL inside a string does not end the block",
       {"n = 0", "REPEAT", "s$ = 'wait UNTIL done'", "n = n + 1", "UNTIL n >= 3"}, 0, true, {{"n", 3}},
       {{"s$", "wait UNTIL done"}}},
  };
  for (const TLeadingWordCase& c : cases) {
    TTempFolder folder("macro_leading_word");
    std::ofstream(folder.Dir() + "victim.txt") << "keep me";
    const kovtest::TMacroOutcome r = RunMacroText(c.lines, folder);
    EXPECT_EQ(r.Error, c.error) << c.why << ": " << r.ErrorText;
    EXPECT_EQ(std::filesystem::exists(folder / "victim.txt"), c.victimKept) << c.why;
    for (const auto& [name, value] : c.values)
      EXPECT_EQ(MainValue(name), value) << c.why << ": " << name;
    for (const auto& [name, text] : c.strings) EXPECT_EQ(MainString(name), text) << c.why << ": " << name;
  }
}

// The same line sent to the control socket in brackets.
TEST(MacroOutsideControl, ABracketedLineRunsOnlyItsLeadingCommand) {
  TTempFolder folder("macro_socket_words");
  kov::StartBatchEngine(kov::FindDataFolder(""));
  kov::LoadEquationsText(std::string());
  kov::InstallMacroHooks();
  const std::string victim = folder.Dir() + "victim.txt";
  std::ofstream(victim) << "keep me";
  kov::TOutsideControl control;
  EXPECT_EQ(control.Execute("[note$ = 'do not DELETE " + victim + "']").Text(), "CalcsDone");
  EXPECT_TRUE(std::filesystem::exists(victim));
  EXPECT_EQ(MainString("note$"), "do not DELETE " + victim);
  EXPECT_EQ(control.Execute("[T_RUN = 5; X = T_RUN + 1]").Text(), "CalcsDone");
  EXPECT_EQ(MainValue("X"), 6);
  EXPECT_EQ(control.Execute("[DELETE '" + victim + "]").Text().rfind("Error: ", 0), 0u);
  EXPECT_TRUE(std::filesystem::exists(victim)) << "a statement that does not read deletes nothing";
}

namespace {

struct TDocumentWriteCase {
  const char* why;
  std::string directives;  // the document's lines that write (besides x = 1)
  std::string target;      // the file they write
  bool free;               // inside the document's folder: written without a question
};

}  // namespace

// A document writes by itself ($EXPORT, $SAVELOOKUP, $SAVETABLE after a
// solve) only inside the folder it was read from and below it. Elsewhere the
// person at the window is asked, naming the file; a batch run, a macro file
// and the control socket refuse and say so, and the old file stays.
TEST(MacroDocuments, ADocumentWritesOutsideItsFolderOnlyWithTheUsersConsent) {
  TTempFolder folder("document_writes");
  const std::filesystem::path top = folder.Path();
  const std::filesystem::path doc = top / "doc";
  std::filesystem::create_directories(doc / "sub");
  std::ofstream(doc / "data.csv") << "1,10\n2,20\n";
  std::filesystem::create_symlink(top / "victim.txt", doc / "link.txt");
  const std::string victim = (top / "victim.txt").string();
  const std::string d = doc.string();
  const std::string lookup = "$OPENLOOKUP '" + d + "/data.csv' t$\n";
  const TDocumentWriteCase cases[] = {
      {"an export beside the document", "$EXPORT '" + d + "/out.txt' x", d + "/out.txt", true},
      {"an export below the document", "$EXPORT '" + d + "/sub/out.txt' x", d + "/sub/out.txt", true},
      {"an export two folders up", "$EXPORT '" + d + "/sub/../../victim.txt' x", victim, false},
      {"an export to an absolute path", "$EXPORT '" + victim + "' x", victim, false},
      {"an export through a link that leads out", "$EXPORT '" + d + "/link.txt' x", victim, false},
      {"a lookup table saved outside", lookup + "$SAVELOOKUP t$ '" + victim + "' /Q", victim, false},
      {"a lookup table saved beside it", lookup + "$SAVELOOKUP t$ '" + d + "/back.csv'", d + "/back.csv", true},
  };
  const std::string old = "the user's own file\n";
  const auto fresh = [&](const TDocumentWriteCase& c) {
    std::ofstream(doc / "doc.txt") << c.directives << "\nx = 1\n";
    std::error_code ec;
    if (c.free) std::filesystem::remove(c.target, ec);
    std::ofstream(victim) << old;
  };
  const auto written = [&](const TDocumentWriteCase& c) {
    std::ifstream in(c.target);
    std::stringstream text;
    text << in.rdbuf();
    return c.free ? std::filesystem::exists(c.target) : text.str() != old;
  };
  const std::vector<std::string> lines = {"OPEN doc/doc.txt", "SOLVE"};
  for (const TDocumentWriteCase& c : cases) {
    // A macro file: nobody is asked, the run ends with the refusal.
    fresh(c);
    kovtest::TMacroOutcome r = RunMacroText(lines, folder);
    EXPECT_EQ(r.Error, c.free ? 0 : 1492) << c.why << ": " << r.ErrorText;
    EXPECT_EQ(written(c), c.free) << c.why;
    const bool link = c.directives.find("link.txt") != std::string::npos;
    const std::string named = link ? "link.txt" : "victim.txt";
    if (!c.free) {
      EXPECT_NE(r.ErrorText.find(named), std::string::npos) << c.why << ": " << r.ErrorText;
    }
    // The batch solve of the document (kovsolve): exit 1 with the message.
    fresh(c);
    std::error_code ec;
    ASSERT_EQ(kov::ReadDocumentFile(false, (doc / "doc.txt").string()), kov::TDocumentRead::Complete);
    const kov::TBatchResult b = kov::SolveLoadedWorkspace(false);
    EXPECT_EQ(b.ExitCode, c.free ? 0 : 1) << c.why << ": " << b.ErrorOutput;
    if (!c.free) {
      EXPECT_EQ(b.ErrorOutput.rfind("Error 1492: The file ", 0), 0u) << c.why << ": " << b.ErrorOutput;
    }
    EXPECT_EQ(written(c), c.free) << c.why;
    // At the window: asked once, naming the file; No keeps it, Yes writes it.
    for (const int answer : {kov::mrNo, kov::mrYes}) {
      fresh(c);
      TAnsweringUI ui(answer);
      r = RunMacroAtWindow(lines, folder, ui);
      // Yes to a link: neither the link nor the file it names is written.
      EXPECT_EQ(written(c), c.free || (answer == kov::mrYes && !link)) << c.why << " answered " << answer;
      if (c.free) {
        EXPECT_TRUE(ui.Shown.empty()) << c.why << ": " << ::testing::PrintToString(ui.Shown);
      } else {
        ASSERT_FALSE(ui.Shown.empty()) << c.why;
        EXPECT_NE(ui.Shown[0].find(named), std::string::npos) << c.why << ": " << ui.Shown[0];
        // Yes to a link: no file is written through a link (nor is the
        // link replaced), and the failed write is reported as every writer
        // reports a link.
        const int wanted = answer == kov::mrYes ? (link ? kov::msgNotRegularFile : 0) : 1492;
        EXPECT_EQ(r.Error, wanted) << c.why << ": " << r.ErrorText;
      }
    }
  }
  // The control socket's RUN of such a document answers with the refusal.
  fresh(cases[3]);
  kov::StartBatchEngine(kov::FindDataFolder(""));
  kov::LoadEquationsText(std::string());
  kov::TOutsideControl control;
  const std::string answer = control.Execute("RUN " + (doc / "doc.txt").string()).Text();
  EXPECT_EQ(answer.rfind("Error: The file ", 0), 0u) << answer;
  EXPECT_FALSE(written(cases[3]));
}

// A refused write names the path as the document wrote it and, when links
// make it lead elsewhere than it reads, where it leads: "linkout/.." is the
// folder above the link's target, not the document's folder.
TEST(MacroDocuments, ARefusedWriteNamesThePathAsWrittenAndWhereItLeads) {
  TTempFolder folder("document_write_link");
  const std::filesystem::path top = folder.Path();
  const std::filesystem::path doc = top / "doc";
  std::filesystem::create_directories(doc);
  std::filesystem::create_directories(top / "out");
  std::filesystem::create_symlink(top / "out", doc / "linkout");
  const std::string written = (doc / "linkout").string() + "/../j.csv";
  std::ofstream(doc / "doc.txt") << "$EXPORT '" << written << "' x\nx = 1\n";
  ASSERT_EQ(kov::ReadDocumentFile(false, (doc / "doc.txt").string()), kov::TDocumentRead::Complete);
  const kov::TBatchResult b = kov::SolveLoadedWorkspace(false);
  EXPECT_EQ(b.ExitCode, 1) << b.ErrorOutput;
  EXPECT_NE(b.ErrorOutput.find("Error 1492: The file " + written + " (it leads to " + (top / "j.csv").string() + ")"),
            std::string::npos)
      << b.ErrorOutput;
  EXPECT_FALSE(std::filesystem::exists(top / "j.csv"));
  EXPECT_FALSE(std::filesystem::exists(doc / "j.csv"));
}

// NEW starts an empty document: the tables, plots and lookup tables of the
// one before name its variables and go with it. Whatever the state, what is
// saved reads back whole: the document is saved after every statement.
TEST(MacroDocuments, NewStartsAnEmptyDocumentAndEverySaveReadsBack) {
  TTempFolder folder("macro_new_saves");
  std::ofstream(folder.Dir() + "n.txt") << "y = 2*x\n";
  const std::vector<std::string> statements = {
      "OPEN n.txt", "NEWTABLE 'Table 1' Runs=3 x y", "ALTERVAL 'Table 1' x FIRST=1 INC=1",
      "SOLVETABLE 'Table 1'", "NEWPLOT TABLE=PAR1 X=x Y=y 1..3", "NEWLOOK 'Props' ROWS 2 COLS 2",
      "LOOKUP['Props',1,1]=1.5", "NEW", "z = 1", "NEWTABLE 'Table 1' Runs=2 z", "NEW"};
  std::vector<std::string> lines;
  for (size_t i = 0; i < statements.size(); ++i) {
    lines.push_back(statements[i]);
    lines.push_back("SAVE s" + std::to_string(i) + ".KOV");
  }
  const kovtest::TMacroOutcome r = RunMacroText(lines, folder);
  ASSERT_EQ(r.Error, 0) << r.ErrorText << ::testing::PrintToString(r.Log);
  EXPECT_EQ(kov::Tables.TableForms[kov::tkParametric], nullptr) << "no table after NEW";
  EXPECT_EQ(kov::Tables.TableForms[kov::tkLookup], nullptr) << "no lookup table after NEW";
  EXPECT_EQ(kov::Plots.Count(), 0) << "no plot after NEW";
  for (size_t i = 0; i < statements.size(); ++i) {
    const std::string saved = folder.Dir() + "s" + std::to_string(i) + ".KOV";
    EXPECT_EQ(kov::ReadDocumentFile(false, saved), kov::TDocumentRead::Complete)
        << "saved after " << statements[i];
  }
}

// A text lookup file that holds only header lines does not read: the run
// ends with what was wrong with the file, not as if the user had stopped it.
TEST(MacroTables, AHeaderOnlyLookupTextEndsTheRunWithItsOwnFault) {
  for (const char* text : {"A B\n", "x\ty\n[m]\t[s]\n"}) {
    TTempFolder folder("macro_header_lookup");
    std::ofstream(folder.Dir() + "h.TXT") << text;
    const kovtest::TMacroOutcome r = RunMacroText({"OPENLOOK h.TXT", "x = 1"}, folder);
    EXPECT_GT(r.Error, 0) << text;
    EXPECT_NE(r.Error, 58) << text;
    EXPECT_FALSE(LogHas(r, "cancelled by user")) << text << ::testing::PrintToString(r.Log);
    EXPECT_TRUE(std::isnan(static_cast<double>(MainValue("x")))) << "the run stopped";
  }
}

// VARINFO … DISPLAY=H hides the variable: the Solution window leaves out a
// variable whose display style is the hidden one, as it does for a variable
// made with a hidden first-letter default.
TEST(MacroVariables, DisplayHHidesTheVariableFromTheSolution) {
  TTempFolder folder("macro_hide");
  std::ofstream(folder.Dir() + "doc.txt") << "x = 1\ny = x + 1\n";
  const kovtest::TMacroOutcome r =
      RunMacroText({"OPEN doc.txt", "VARINFO y DISPLAY=H", "SOLVE"}, folder);
  EXPECT_EQ(r.Error, 0) << r.ErrorText;
  const kov::TProblemRec* m = kov::Workspace.MainProblem;
  const kov::TVariableRec* y = m->Var(kov::MainVariableIndex("y"));
  const kov::TVariableRec* x = m->Var(kov::MainVariableIndex("x"));
  ASSERT_NE(y, nullptr);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(y->Format.Kind, 2);
  EXPECT_EQ(kov::DecodeDisplayStyle(y->DisplayStyle).Highlight, kov::hlHidden);
  EXPECT_NE(kov::DecodeDisplayStyle(x->DisplayStyle).Highlight, kov::hlHidden);
}

// The time format Variable Information records (DISPLAY=T1, DISPLAY=T2) is
// the time format when the macro plays: h:mm and h:mm:ss of hours.
TEST(MacroVariables, DisplayTIsTheTimeFormatItWasRecordedAs) {
  TTempFolder folder("macro_time");
  std::ofstream(folder.Dir() + "doc.txt") << "t1 = 1.5\nt2 = 2*t1\nt3 = t1 + 1\n";
  const kovtest::TMacroOutcome r = RunMacroText(
      {"OPEN doc.txt", "VARINFO t1 DISPLAY=T1", "VARINFO t2 DISPLAY=T2", "VARINFO t3 DISPLAY=Q", "SOLVE"},
      folder);
  EXPECT_EQ(r.Error, 0) << r.ErrorText;
  const kov::TProblemRec* m = kov::Workspace.MainProblem;
  const struct {
    const char* name;
    int kind, digits;
    const char* shown;  // 1.5 h = 1:30; 3 h = 3:00:00
  } cases[] = {{"t1", kov::fkTime, 1, "1:30"}, {"t2", kov::fkTime, 2, "3:00:00"},
               {"t3", kov::fkAutomatic, 3, nullptr}};
  for (const auto& c : cases) {
    const kov::TVariableRec* v = m->Var(kov::MainVariableIndex(c.name));
    ASSERT_NE(v, nullptr) << c.name;
    EXPECT_EQ(v->Format.Kind, c.kind) << c.name;
    EXPECT_EQ(v->Format.Digits, c.digits) << c.name;
    if (c.shown) EXPECT_EQ(kov::FormatNumber(v->Value, v->Format), c.shown) << c.name;
  }
}

namespace {

std::vector<std::pair<std::string, bool>> NamedSolutionWrites;
bool RecordNamedSolutionWrite(const std::string& path, bool append, int& ioCode) {
  NamedSolutionWrites.emplace_back(path, append);
  ioCode = 0;
  return true;
}

// The names of a folder, as the file system holds them.
std::vector<std::string> NamesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// A macro (Windows-1252 text) in a folder with a non-ASCII name opens, reads,
// includes and writes files whose names hold letters beyond ASCII: each name
// reaches the file system as UTF-8, the name other programs show and a
// later OPEN finds; the log shows the names as the macro wrote them.
TEST(MacroDocuments, NonAsciiFileNamesReachTheFileSystemAsUtf8) {
  TTempFolder folder("Mes Donn\xC3\xA9" "es");
  std::ofstream(folder / "W\xC3\xA4rme Tank.txt") << "$INCLUDE W\xC3\xA4rme.txt\ny = a*b\n";
  std::ofstream(folder / "W\xC3\xA4rme.txt") << "a = 2\nb = 3\n";
  kov::SetSolutionSaver(&RecordNamedSolutionWrite);
  NamedSolutionWrites.clear();
  const kovtest::TMacroOutcome r =
      RunMacroText({"OPEN 'W\xE4rme Tank.txt'", "SOLVE", "SAVE 'Kopie \xC4.KOV'", "SAVESOL 'L\xF6sung.txt'",
                    "EXPORT 'Ergebnis_W\xE4rme.csv' y", "OPEN 'Kopie \xC4.KOV'", "SOLVE"},
                   folder);
  kov::SetSolutionSaver(nullptr);
  EXPECT_EQ(r.Error, 0) << r.ErrorText;
  EXPECT_EQ(MainValue("y"), 6.0L) << "2 * 3 from the included file";
  EXPECT_EQ(NamesIn(folder.Path()),
            (std::vector<std::string>{"Ergebnis_W\xC3\xA4rme.csv", "KOVMacro.log", "Kopie \xC3\x84.KOV",
                                      "W\xC3\xA4rme Tank.txt", "W\xC3\xA4rme.txt"}));
  ASSERT_EQ(NamedSolutionWrites.size(), 1u);
  EXPECT_EQ(std::filesystem::path(NamedSolutionWrites[0].first).filename().string(),
            "L\xC3\xB6sung.txt");
  ASSERT_FALSE(r.Log.empty());
  EXPECT_EQ(r.Log.front(), "Opening 'W\xE4rme Tank.txt'");
  // The run log is UTF-8 text: the folder's name and the document's are
  // written once, not converted twice.
  std::string log;
  ASSERT_TRUE(kov::ReadWholeFile((folder / "KOVMacro.log").string(), log));
  EXPECT_NE(log.find("Opening 'W\xC3\xA4rme Tank.txt'"), std::string::npos) << log;
  EXPECT_EQ(log.find("\xC3\x83"), std::string::npos) << log;
}

// A macro names its files in its own text (Windows-1252): SAVELOOK and
// OPENLOOK reach the file of that name in the macro's folder, whatever the
// folder's name is on the disk (accented, or letters beyond the text), and
// no file of the name its bytes would have in UTF-8.
TEST(MacroTables, LookupFilesAreTheMacrosNamesInAnyFolder) {
  for (const char* folderName : {"macro Donn\xC3\xA9" "es", "macro \xD0\x91\xD0\xB0\xD0\xBA" "2"}) {
    TTempFolder folder(folderName);
    const std::vector<std::string> lines = {"NEWLOOK 'Props' ROWS 2 COLS 1", "LOOKUP['Props',1,1]=3", "LOOKUP['Props',2,1]=7",
                                            "SAVELOOK 'Props' 'Ma\xDF\xB2.txt' /E",
                                            "SAVELOOK 'Props' 'Messung \xDC\xB0" "C.csv'",
                                            "DELETELOOK 'Props'", "OPENLOOK 'Ma\xDF\xB2.txt'",
                                            "OPENLOOK 'Messung \xDC\xB0" "C.csv'"};
    const kovtest::TMacroOutcome r = RunMacroText(lines, folder);
    EXPECT_EQ(r.Error, 0) << folderName << ": " << r.ErrorText << "\n" << ::testing::PrintToString(r.Log);
    EXPECT_EQ(NamesIn(folder.Path()), (std::vector<std::string>{"KOVMacro.log", "Ma\xC3\x9F\xC2\xB2.txt",
                                                                "Messung \xC3\x9C\xC2\xB0" "C.csv"}))
        << folderName;
    EXPECT_EQ(LookupTabs(), (std::vector<std::string>{"Ma\xDF\xB2", "Messung \xDC\xB0" "C"})) << folderName;
    for (const std::string& tab : LookupTabs()) EXPECT_EQ(LookupCells(tab)[0][1], 7) << folderName << " " << tab;
  }
}

// A name the macro writes in its own text (Windows-1252) is that text's name
// on the disk, also when its bytes happen to read as UTF-8 as well ("\xDC\xB0"
// is U+00DC U+00B0 in the macro and a Syriac letter in UTF-8; "\xDF\xB2"
// likewise): the file is created under the name the macro wrote, the log
// says that name and no "?".
TEST(MacroDocuments, NamesWhoseBytesReadAsUtf8AreTheMacrosText) {
  TTempFolder folder("macro_1252_names");
  std::ofstream(folder / "T.txt") << "x = 2\n";
  kov::SetSolutionSaver(&RecordNamedSolutionWrite);
  NamedSolutionWrites.clear();
  const kovtest::TMacroOutcome r =
      RunMacroText({"OPEN T.txt", "SOLVE", "SAVESOL 'Messung \xDC\xB0" "C.txt'", "SAVE 'Ma\xDF\xB2.KOV'",
                    "OPEN 'Ma\xDF\xB2.KOV'"},
                   folder);
  kov::SetSolutionSaver(nullptr);
  EXPECT_EQ(r.Error, 0) << r.ErrorText;
  ASSERT_EQ(NamedSolutionWrites.size(), 1u);
  EXPECT_EQ(std::filesystem::path(NamedSolutionWrites[0].first).filename().string(),
            "Messung \xC3\x9C\xC2\xB0" "C.txt");
  const std::vector<std::string> names = NamesIn(folder.Path());
  EXPECT_NE(std::find(names.begin(), names.end(), "Ma\xC3\x9F\xC2\xB2.KOV"), names.end());
  for (const std::string& line : r.Log) EXPECT_EQ(line.find('?'), std::string::npos) << line;
}

// The outside-control socket sends UTF-8: PLAY and RUN take the names as the
// file system has them, also names beyond Windows-1252, and never run a
// file of the same name from another folder; a macro line that holds such a
// character is refused with the reason, not run as another name.
TEST(MacroOutsideControl, NamesFromTheSocketAreTheFileSystemsNames) {
  TTempFolder folder("outside_names");
  kov::StartBatchEngine(kov::FindDataFolder(""));
  kov::LoadEquationsText(std::string());
  kov::InstallMacroHooks();
  const std::filesystem::path accented = folder / "Mes Donn\xC3\xA9" "es" / "X";
  const std::filesystem::path cyrillic = folder / "\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB5\xD0\xBA\xD1\x82";
  std::filesystem::create_directories(accented);
  std::filesystem::create_directories(cyrillic);
  std::ofstream(accented / "W.emf") << "y = 7\n";
  std::ofstream(folder / "W.emf") << "y = 1\n";  // the same name in the current folder
  std::ofstream(cyrillic / "\xD0\x91\xD0\xB0\xD0\xBA" "2.emf") << "y = 9\n";
  std::ofstream(cyrillic / "\xD0\x91\xD0\xB0\xD0\xBA" "2.txt") << "a = 4\nb = a*5\n";
  std::error_code ec;
  const std::filesystem::path start = std::filesystem::current_path(ec);
  std::filesystem::current_path(folder.Path(), ec);
  kov::TOutsideControl control;
  EXPECT_EQ(control.Execute("PLAY " + (accented / "W.emf").string()).Text(), "CalcsDone");
  EXPECT_EQ(MainValue("y"), 7) << "the file asked for, not W.emf of the current folder";
  std::filesystem::current_path(folder.Path(), ec);
  EXPECT_EQ(control.Execute("PLAY " + (cyrillic / "\xD0\x91\xD0\xB0\xD0\xBA" "2.emf").string()).Text(),
            "CalcsDone");
  EXPECT_EQ(MainValue("y"), 9);
  std::filesystem::current_path(folder.Path(), ec);
  EXPECT_EQ(control.Execute("RUN " + (cyrillic / "\xD0\x91\xD0\xB0\xD0\xBA" "2.txt").string()).Text(),
            "CalcsDone");
  EXPECT_EQ(MainValue("b"), 20) << "4*5";
  EXPECT_TRUE(std::filesystem::exists(cyrillic / "\xD0\x91\xD0\xB0\xD0\xBA" "2.TXT") ||
              std::filesystem::exists(cyrillic / "\xD0\x91\xD0\xB0\xD0\xBA" "2.txt.TXT"));
  // A missing file is named as it was asked for.
  const std::string missing = control.Execute("PLAY " + (accented / "none.emf").string()).Text();
  EXPECT_NE(missing.find("Donn\xE9" "es"), std::string::npos) << missing;
  // A macro line is the program's text: a Cyrillic name cannot be held.
  const std::string refused =
      control.Execute("[OPEN '" + (cyrillic / "\xD0\x91\xD0\xB0\xD0\xBA" "2.txt").string() + "']").Text();
  EXPECT_EQ(refused.rfind("Error: ", 0), 0u) << refused;
  EXPECT_NE(refused.find("U+041F"), std::string::npos) << refused;
  EXPECT_EQ(refused.find("not found"), std::string::npos) << refused;
  std::filesystem::current_path(start, ec);
}

// A macro file means the same wherever it is played: its numbers are read
// with the decimal point, never grouped, under either separator; a comma is
// no decimal separator of a macro under either. Under the comma "101.325"
// was read as a grouped 101325, and "1,000" as 1000 under a point.
TEST(MacroRunner, MacroNumbersReadAlikeUnderEitherSeparator) {
  kov::StartBatchEngine(kov::FindDataFolder(""));
  struct Case {
    char program;
    const char* word;
    bool ok;
    long double value;
    const char* typed;  // as the program's edit fields take it
  };
  const Case cases[] = {
      {'.', "101.325", true, 101.325L, "101.325"},
      {',', "101.325", true, 101.325L, "101,325"},
      {',', "1.000", true, 1.0L, "1,000"},
      {'.', "1.000", true, 1.0L, "1.000"},
      {',', "1,5", false, 0, "1,5"},
      {'.', "1,5", false, 0, "1,5"},
      {'.', "1,000", false, 0, "1,000"},
      {',', "1.000,5", false, 0, "1.000,5"},
      {',', " 2.5E3 ", true, 2500.0L, "2,5E3"},
      {',', "1:30", true, 1.5L, "1:30"},
      {',', "INF", false, 0, "INF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.word) + " under " + c.program);
    kov::SetDecimalSeparator(c.program);
    kov::Extended x = -7;
    const bool ok = kov::ReadMacroNumber(c.word, x);
    const std::string typed = kov::MacroNumberAsTyped(c.word);
    kov::SetDecimalSeparator('.');
    EXPECT_EQ(ok, c.ok);
    if (c.ok) EXPECT_NEAR(static_cast<double>(x), static_cast<double>(c.value), 1e-12);
    else EXPECT_EQ(x, -7);
    EXPECT_EQ(typed, c.typed);
  }
}

// A macro names an element as the equations do: its index is evaluated
// (X[2+1] and, with k = 2, X[k+1] are X[3]) in an assignment, in VARINFO
// and in the table commands; no variable "X[2+1]" is made beside X[3].
TEST(MacroControl, AnElementsIndexIsReadAsInTheEquations) {
  TTempFolder folder("macro_element_index");
  std::ofstream(folder.Dir() + "doc.txt") << "y = X[3]*2\n";
  const struct {
    const char* why;
    std::vector<std::string> lines;
  } cases[] = {
      {"a sum as index", {"OPEN doc.txt", "X[2+1] = 5", "SOLVE"}},
      {"a variable the macro set", {"OPEN doc.txt", "k = 2", "X[k+1] = 5", "SOLVE"}},
      {"blanks inside", {"OPEN doc.txt", "k = 2", "X[ k + 1 ] = 5", "SOLVE"}},
      {"a product on the right side", {"OPEN doc.txt", "X[3] = 5", "SOLVE", "w = X[1*3] + 1"}},
  };
  for (const auto& c : cases) {
    const kovtest::TMacroOutcome r = RunMacroText(c.lines, folder);
    ASSERT_EQ(r.Error, 0) << c.why << ": " << r.ErrorText;
    EXPECT_EQ(MainValue("y"), 10) << c.why;
    EXPECT_EQ(MainValue("X[3]"), 5) << c.why;
    const kov::TProblemRec* m = kov::Workspace.MainProblem;
    for (int i = 1; i <= m->Model.VariableCount; ++i)
      EXPECT_TRUE(m->Var(i)->Name.find_first_of("+*k ") == std::string::npos || m->Var(i)->Name == "k")
          << c.why << ": " << m->Var(i)->Name;
  }
  EXPECT_EQ(MainValue("w"), 6);
  // VARINFO and the table commands reach the same element.
  kovtest::TMacroOutcome r =
      RunMacroText({"OPEN doc.txt", "k = 2", "VARINFO X[k+1] GUESS=7", "NEWTABLE 'T' Runs=2 X[1+2] y",
                    "ALTERVAL 'T' X[k+1] 1..2 FIRST=1 LAST=2", "SOLVETABLE 'T' Runs=1..2"},
                   folder);
  ASSERT_EQ(r.Error, 0) << r.ErrorText;
  const int32_t x3 = kov::MainVariableIndex("X[3]");
  ASSERT_GT(x3, 0);
  EXPECT_EQ(kov::Workspace.MainProblem->Var(x3)->Guess, 7);
  ASSERT_EQ(kov::Tables.ParamColumnCount, 2);
  EXPECT_EQ(kov::Tables.ParamTableVarIndex[1], x3);
  EXPECT_EQ(MainValue("y"), 4) << "the last run: X[3] = 2";
  // An index that names a variable without a value is refused, not made a name.
  r = RunMacroText({"OPEN doc.txt", "X[q+1] = 5"}, folder);
  EXPECT_GT(r.Error, 0);
  for (int i = 1; i <= kov::Workspace.MainProblem->Model.VariableCount; ++i)
    EXPECT_EQ(kov::Workspace.MainProblem->Var(i)->Name.find('q'), std::string::npos);
}
