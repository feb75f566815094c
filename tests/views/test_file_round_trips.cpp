// Every kind of file the program writes and reads means the same to every
// reader: written by the window under a decimal point, by the window under a
// decimal comma and by the batch solver (the engine under the point, as
// kovsolve runs it), each file is read under either separator with the same
// values. The values are the ones the writer was given, not what a reader
// made of them.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <memory>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "TestTempFolder.h"
#include "app/BatchSolve.h"
#include "app/CommandState.h"
#include "app/OutsideControl.h"
#include "compiler/VarInfoFile.h"
#include "compiler/VarTable.h"
#include "core/DataText.h"
#include "core/MessageNumbers.h"
#include "core/Numbers.h"
#include "core/Problems.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "e2e/E2eSupport.h"
#include "macro/MacroTestSupport.h"
#include "tables/LookupFiles.h"
#include "tables/TableFiles.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "views/LatexSettings.h"
#include "views/SolutionExport.h"

using namespace kov;
namespace fs = std::filesystem;

namespace {

// The program's separators as the window sets them from the user's locale.
void UseSeparator(char decimal) {
  StartBatchEngine(FindDataFolder(""));
  SetDecimalSeparator(decimal);
  Settings.ListSeparator = decimal == ',' ? ';' : ',';
}

struct TRestorePoint {
  ~TRestorePoint() {
    SetDecimalSeparator('.');
    Settings.ListSeparator = ',';
  }
};

std::string Contents(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteWhole(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Solves a point text ("{$DS.}": converted under a comma as the window
// converts a document) read from Folder; its values by name.
std::map<std::string, long double> Solve(const std::string& folder, const std::string& text,
                                         std::string* error = nullptr) {
  const TBatchResult r = kovtest::SolveFreshDocumentIn(folder, "{$DS.}" + text);
  if (error) *error = r.ErrorOutput;
  return kovtest::NumericValues(r.Output);
}

struct TWriter {
  const char* Name;
  char Decimal;
};
const TWriter kWriters[] = {{"window under a point", '.'}, {"window under a comma", ','}, {"kovsolve", '.'}};
const char kReaders[] = {'.', ','};

// The source every writer starts from: two values, a lookup table of three
// rows (from a spreadsheet's CSV), a variable with a guess and a name beyond
// ASCII, and the LaTeX report's settings with a title beyond ASCII.
const char* const kDocument =
    "$EXPORT 'e.csv' x, y\n"
    "$EXPORT 'e.dat' x, y\n"
    "$EXPORT 'e.tab' x, y\n"
    "$EXPORT 'e1.csv' x:F2\n"
    "$EXPORT 'e1.dat' x:F2\n"
    "$EXPORT 'e1.txt' x:F2\n"
    "x = 2.5\n"
    "y = 7.25\n"
    "L\xC3\xA4nge_\xC3\xBC = 3\n";

// Writes every kind of file into Folder under the writer's separators.
void WriteAll(const TWriter& w, const fs::path& folder) {
  UseSeparator(w.Decimal);
  if (std::string(w.Name) == "kovsolve") kov::Run.BatchMode = true;
  std::string error;
  const auto values = Solve(folder.string(), kDocument, &error);
  ASSERT_EQ(values.at("x"), 2.5L) << error;
  // Solution text and variable information of the solved document.
  ASSERT_TRUE(SaveSolution((folder / "sol.txt").string(), false));
  TProblemRec* m = Workspace.MainProblem;
  {
    const TCurrentProblemScope inMain(m);
    const int32_t n = FindVarIndex("L\xE4nge_\xFC");
    ASSERT_GT(n, 0);
    m->Var(n)->Guess = 1.25L;
    m->Var(n)->Lower = -0.5L;
  }
  ASSERT_TRUE(SaveVarInfoFile((folder / "v.VAR").string(), m, ""));
  // A lookup table read from a spreadsheet's file, saved in the text forms.
  WriteWhole(folder / "plain.csv", "1,10.5\n2,20.25\n3,30.125\n");
  ASSERT_EQ(ReadLookupFile((folder / "plain.csv").string(), "", true), 0) << kov::Run.ErrorCode;
  ASSERT_TRUE(WriteLookupFile((folder / "t.txt").string(), tkLookup, false, false, false, false, true, true));
  ASSERT_TRUE(WriteLookupFile((folder / "t.csv").string(), tkLookup, false, false, false, false, false, false));
  ASSERT_TRUE(WriteLookupFile((folder / "t.dat").string(), tkLookup, false, false, false, false, false, false));
  // A table of one column, saved as CSV without a line of names.
  WriteWhole(folder / "col.csv", "10.5\n20.25\n30.125\n");
  LookupFiles.Reset();
  ASSERT_EQ(ReadLookupFile((folder / "col.csv").string(), "", true), 0) << kov::Run.ErrorCode;
  ASSERT_TRUE(WriteLookupFile((folder / "t1.csv").string(), tkLookup, false, false, false, false, false, false));
  // The LaTeX report's settings: a folder name of the file system (UTF-8),
  // the title in the program's text, a width typed under the separator.
  TLatexDialogSettings s;
  s.PdfLatexPath = "/home/u/Mes Donn\xC3\xA9" "es/pdflatex";
  s.Title = "W\xE4rme of Tank 1";
  s.DiagramWidth = w.Decimal == ',' ? "5,5" : "5.5";
  ASSERT_TRUE(WriteLatexSettingsFile((folder / "KOV_TEX.ini").string(), s));
  kov::Run.BatchMode = false;
}

class FileRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEngineState();
    for (size_t k = 0; k < std::size(kWriters); ++k) {
      folders.push_back(root.Dir() + "/w" + std::to_string(k));
      fs::create_directories(folders.back());
      SCOPED_TRACE(kWriters[k].Name);
      WriteAll(kWriters[k], folders.back());
    }
  }
  kovtest::TTempFolder root{"file_round_trip"};
  std::vector<std::string> folders;
  TRestorePoint restore;
};

TEST_F(FileRoundTrip, EveryKindReadsTheSameUnderEitherSeparator) {
  for (size_t k = 0; k < std::size(kWriters); ++k) {
    const std::string& w = folders[k];
    for (const char reader : kReaders) {
      SCOPED_TRACE(std::string("written by the ") + kWriters[k].Name + ", read under '" + reader + "'");
      UseSeparator(reader);
      // $EXPORT's files read by $IMPORT.
      for (const char* file : {"e.csv", "e.dat", "e.tab"}) {
        std::string error;
        const auto v = Solve(w, std::string("$IMPORT '") + file + "' a, b\nc = a + b\n", &error);
        EXPECT_EQ(v.count("a") ? v.at("a") : -1, 2.5L) << file << " " << error << Contents(w + "/" + file);
        EXPECT_EQ(v.count("b") ? v.at("b") : -1, 7.25L) << file << " " << error;
      }
      // One value a line, with two decimals: "2,50" under a comma is one
      // number, never the two whole numbers 2 and 50.
      for (const char* request : {"'e1.csv' a", "'e1.dat' a", "'e1.txt' /SKIPLINE=2 a"}) {
        std::string error;
        const auto v = Solve(w, std::string("$IMPORT ") + request + "\nc = a\n", &error);
        EXPECT_EQ(v.count("a") ? v.at("a") : -1, 2.5L) << request << " " << error;
      }
      {
        std::string error;
        const auto v = Solve(w, "d = Lookup('e1.txt', 1, 1)\ne = Lookup('t1.csv', 2, 1)\n", &error);
        EXPECT_EQ(v.count("d") ? v.at("d") : -1, 2.5L) << error << Contents(w + "/e1.txt");
        EXPECT_EQ(v.count("e") ? v.at("e") : -1, 20.25L) << error << Contents(w + "/t1.csv");
        LookupFiles.Reset();
        ASSERT_EQ(ReadLookupFile(w + "/t1.csv", "", true), 0) << kov::Run.ErrorCode;
        EXPECT_EQ(Tables.TableForms[tkLookup]->theDataLink(1)->Values[2], 20.25L);
        EXPECT_EQ(Tables.TableForms[tkLookup]->theDataLink(2), nullptr) << "one column: " << Contents(w + "/t1.csv");
      }
      // Lookup files read by the lookup functions (in the batch solver's
      // and the window's reader alike) and by Open Lookup Table.
      for (const char* file : {"plain.csv", "t.txt", "t.csv", "t.dat"}) {
        std::string error;
        const auto v = Solve(w, std::string("d = Lookup('") + file + "', 2, 2)\n" +
                                    "e = Lookup('" + file + "', 3, 1)\n", &error);
        EXPECT_EQ(v.count("d") ? v.at("d") : -1, 20.25L) << file << " " << error << Contents(w + "/" + file);
        EXPECT_EQ(v.count("e") ? v.at("e") : -1, 3.0L) << file << " " << error;
        LookupFiles.Reset();
        ASSERT_EQ(ReadLookupFile(w + "/" + file, "", true), 0) << file << " " << kov::Run.ErrorCode;
        TTableForm* form = Tables.TableForms[tkLookup].get();
        ASSERT_NE(form, nullptr);
        ASSERT_NE(form->theDataLink(2), nullptr) << file << " read as one column";
        EXPECT_EQ(form->theDataLink(2)->Values[2], 20.25L) << file;
        EXPECT_EQ(form->theDataLink(1)->Values[3], 3.0L) << file;
      }
      // Variable information: the guess, the limit and the name beyond ASCII.
      {
        Solve(w, "L\xC3\xA4nge_\xC3\xBC = 3\n");
        ReadVarInfoFile(w + "/v.VAR", true, false);
        const TCurrentProblemScope inMain(Workspace.MainProblem);
        const int32_t n = FindVarIndex("L\xE4nge_\xFC");
        ASSERT_GT(n, 0);
        EXPECT_EQ(Workspace.MainProblem->Var(n)->Guess, 1.25L);
        EXPECT_EQ(Workspace.MainProblem->Var(n)->Lower, -0.5L);
      }
      // The LaTeX report's settings.
      {
        TLatexDialogSettings r;
        ASSERT_TRUE(ReadLatexSettingsFile(w + "/KOV_TEX.ini", r));
        EXPECT_EQ(r.Title, "W\xE4rme of Tank 1");
        EXPECT_EQ(r.PdfLatexPath, "/home/u/Mes Donn\xC3\xA9" "es/pdflatex");
        Extended width = 0;
        EXPECT_TRUE(ReadDataNumber(r.DiagramWidth, reader, width)) << r.DiagramWidth;
        EXPECT_EQ(width, 5.5L);
      }
    }
  }
  // The solution text is the same bytes whoever wrote it (the point); the
  // variable information and the LaTeX settings are UTF-8 whole.
  const std::string sol = Contents(folders[0] + "/sol.txt");
  for (size_t k = 1; k < folders.size(); ++k)
    EXPECT_EQ(Contents(folders[k] + "/sol.txt"), sol) << "the solution text of the " << kWriters[k].Name;
  for (const std::string& w : folders) EXPECT_TRUE(IsValidUtf8(Contents(w + "/v.VAR"))) << w;
  EXPECT_NE(Contents(folders[1] + "/sol.txt").find("x=2.5"), std::string::npos) << Contents(folders[1] + "/sol.txt");
  EXPECT_NE(Contents(folders[1] + "/v.VAR").find("L\xC3\xA4NGE_\xC3\xBC\t"), std::string::npos)
      << Contents(folders[1] + "/v.VAR");
  const std::string ini = Contents(folders[1] + "/KOV_TEX.ini");
  EXPECT_TRUE(IsValidUtf8(ini)) << ini;
  EXPECT_NE(ini.find("W\xC3\xA4rme"), std::string::npos) << ini;
}

// A lone value with a comma ("1,5") means one number with a decimal comma
// where another line of the file says so (a whole number alone), two whole
// numbers otherwise, as in any CSV; a file whose lines say both is refused
// with a message. $IMPORT, the lookup functions and Open Lookup Table read
// each file alike under either separator.
TEST(FileRoundTrips, ALoneValueWithACommaReadsOneWayOrIsRefused) {
  TRestorePoint restore;
  const kovtest::TTempFolder folder("lone_comma");
  const fs::path dir = folder.Dir();
  WriteWhole(dir / "u.csv", "1,5\n3\n2,5,7\n");
  WriteWhole(dir / "p.csv", "1,10\n2,20\n");
  WriteWhole(dir / "d.csv", "1,5\r\n3\r\n2,5\r\n");
  for (const char reader : kReaders) {
    SCOPED_TRACE(std::string("read under '") + reader + "'");
    UseSeparator(reader);
    AddSearchDirectory(dir.string() + "/");  // the document's folder, as a document opened there
    std::string error;
    auto v = Solve(dir.string(), "$IMPORT 'd.csv' a, b, c\n", &error);
    EXPECT_EQ(v.count("a") ? v.at("a") : -1, 1.5L) << error;
    EXPECT_EQ(v.count("b") ? v.at("b") : -1, 3.0L) << error;
    EXPECT_EQ(v.count("c") ? v.at("c") : -1, 2.5L) << error;
    v = Solve(dir.string(), "e = Lookup('d.csv', 3, 1)\n", &error);
    EXPECT_EQ(v.count("e") ? v.at("e") : -1, 2.5L) << error;
    v = Solve(dir.string(), "$IMPORT 'p.csv' a, b\ne = Lookup('p.csv', 2, 2)\n", &error);
    EXPECT_EQ(v.count("b") ? v.at("b") : -1, 10.0L) << error;
    EXPECT_EQ(v.count("e") ? v.at("e") : -1, 20.0L) << error;
    for (const char* text : {"$IMPORT 'u.csv' a, b\n", "e = Lookup('u.csv', 1, 1)\n"}) {
      v = Solve(dir.string(), text, &error);
      EXPECT_TRUE(v.empty()) << text;
      EXPECT_NE(error.find("cannot be read without a guess"), std::string::npos) << text << error;
    }
    LookupFiles.Reset();
    EXPECT_EQ(ReadLookupFile((dir / "u.csv").string(), "", true), msgUndecidedDataSeparators);
    LookupFiles.Reset();
    ASSERT_EQ(ReadLookupFile((dir / "d.csv").string(), "", true), 0) << kov::Run.ErrorCode;
    EXPECT_EQ(Tables.TableForms[tkLookup]->theDataLink(1)->Values[1], 1.5L);
    EXPECT_EQ(Tables.TableForms[tkLookup]->theDataLink(2), nullptr) << "one column";
  }
}

// A file whose lines say two things is refused by every reader under either
// separator, with the message that names it, never read as other numbers:
// decimal points and commas in cells that TABs, blanks or ";" separate (one
// of them would be grouping, which no such file holds), or blank-separated
// numbers between commas.
TEST(FileRoundTrips, AFileThatSaysTwoThingsIsRefusedByEveryReader) {
  TRestorePoint restore;
  const kovtest::TTempFolder folder("two_things");
  const fs::path dir = folder.Dir();
  const char* const files[] = {"tabmixed.txt", "blankmixed.txt", "semimixed.csv", "blankcomma.dat"};
  WriteWhole(dir / files[0], "1.5\t1,500\n2.5\t2,000\n3.5\t3\n");
  WriteWhole(dir / files[1], "1 1,500.25\n2 2,000.5\n");
  WriteWhole(dir / files[2], "1.5;2,5\n2.5;3,5\n");
  WriteWhole(dir / files[3], "1 2,5\n2 3.5\n");
  // Files of one kind each still read, as their writers meant them.
  WriteWhole(dir / "tabpoint.txt", "1.5\t1500\n2.5\t2000\n");
  WriteWhole(dir / "tabcomma.txt", "1,5\t1,25\n2,5\t2\n");
  for (const char reader : kReaders) {
    SCOPED_TRACE(std::string("read under '") + reader + "'");
    UseSeparator(reader);
    AddSearchDirectory(dir.string() + "/");
    std::string error;
    for (const char* file : files) {
      SCOPED_TRACE(file);
      const std::string name = std::string("'") + file + "'";
      for (const std::string& text : {"e = Lookup(" + name + ", 2, 2)\n", "$IMPORT " + name + " a, b\n"}) {
        const auto v = Solve(dir.string(), text, &error);
        EXPECT_TRUE(v.empty()) << text << " gave " << (v.empty() ? 0 : v.begin()->second);
        EXPECT_NE(error.find("cannot be read without a guess"), std::string::npos) << text << error;
        EXPECT_NE(error.find(file), std::string::npos) << text << error;
      }
      LookupFiles.Reset();
      EXPECT_EQ(ReadLookupFile((dir / file).string(), "", true), msgUndecidedDataSeparators);
    }
    auto v = Solve(dir.string(), "e = Lookup('tabpoint.txt', 2, 2)\nf = Lookup('tabcomma.txt', 1, 2)\n", &error);
    EXPECT_EQ(v.count("e") ? v.at("e") : -1, 2000.0L) << error;
    EXPECT_EQ(v.count("f") ? v.at("f") : -1, 1.25L) << error;
  }
}

// Names a document's text gives to $IMPORT, $EXPORT and the lookup
// functions reach the files of those names in a folder with accents; a name
// the text cannot hold (Cyrillic, read as "?") is said to be such a name
// instead of only not found.
TEST(FileRoundTrips, NamesInTheTextReachTheirFiles) {
  TRestorePoint restore;
  const kovtest::TTempFolder folder("names_round_trip");
  const fs::path dir = fs::path(folder.Dir()) / "Mes Donn\xC3\xA9" "es" / "Projekt A";
  fs::create_directories(dir);
  WriteWhole(dir / "W\xC3\xA4rme.csv", "2.5,7.25\n");
  WriteWhole(dir / "\xD0\xA2\xD0\xB5\xD0\xBF\xD0\xBB\xD0\xBE.csv", "2.5,7.25\n");
  for (const char reader : kReaders) {
    SCOPED_TRACE(std::string("under '") + reader + "'");
    UseSeparator(reader);
    AddSearchDirectory(dir.string() + "/");  // the document's folder, as a document opened there
    std::string error;
    const auto v = Solve(dir.string(),
                         "$IMPORT 'W\xC3\xA4rme.csv' a, b\n$EXPORT 'Donn\xC3\xA9" "es.csv' a, b\n"
                         "e = Lookup('W\xC3\xA4rme.csv', 1, 2)\n",
                         &error);
    EXPECT_EQ(v.count("b") ? v.at("b") : -1, 7.25L) << error;
    EXPECT_EQ(v.count("e") ? v.at("e") : -1, 7.25L) << error;
    EXPECT_TRUE(fs::exists(dir / "Donn\xC3\xA9" "es.csv"));
    for (const char* text : {"$IMPORT '\xD0\xA2\xD0\xB5\xD0\xBF\xD0\xBB\xD0\xBE.csv' a, b\n",
                             "e = Lookup('\xD0\xA2\xD0\xB5\xD0\xBF\xD0\xBB\xD0\xBE.csv', 1, 2)\n",
                             "$INCLUDE '\xD0\xA2\xD0\xB5\xD0\xBF\xD0\xBB\xD0\xBE.csv'\n",
                             "a = 1\n$EXPORT '\xD0\xA2\xD0\xB5\xD0\xBF\xD0\xBB\xD0\xBE.csv' a\n"}) {
      Solve(dir.string(), text, &error);
      EXPECT_NE(error.find("?????.csv"), std::string::npos) << text << error;
      EXPECT_NE(error.find("stands for a character that the program's text cannot hold"), std::string::npos) << text << error;
    }
    EXPECT_FALSE(fs::exists(dir / "?????.csv")) << "an export names no other file";
  }
}

// A macro is written as under the decimal point wherever it plays: the same
// lines give the same values under either separator, and the run log's
// time reads alike.
// Dates of the German locale for the C library (as the window's toolkit
// sets them), made into Folder; false where no such locale can be made.
bool GermanDates(const fs::path& folder) {
  const std::string locales = (folder / "locales").string();
  fs::create_directories(locales);
  if (std::system(("localedef -i de_DE -f UTF-8 '" + locales + "/de_DE.UTF-8' > /dev/null 2>&1").c_str()) != 0)
    return false;
  setenv("LOCPATH", locales.c_str(), 1);
  return std::setlocale(LC_TIME, "de_DE.UTF-8") != nullptr;
}

TEST(FileRoundTrips, AMacroMeansTheSameUnderEitherSeparator) {
  TRestorePoint restore;
  const kovtest::TTempFolder folder("macro_round_trip");
  // The window's Solution text, as the main frame installs it.
  SetSolutionSaver(&SaveSolution);
  const fs::path dir = folder.Dir();
  for (const char reader : kReaders) {
    SCOPED_TRACE(std::string("played under '") + reader + "'");
    UseSeparator(reader);
    WriteWhole(dir / "dec.txt", "{$DS.}z = b * 2.5\n");
    const kovtest::TMacroOutcome r = kovtest::RunMacroText(
        {"OPEN 'dec.txt'", "b = 3.25", "SOLVE", "c = max(1.5, b); d = 2", "IF c > 3.2 THEN e = 1 ELSE e = 0",
         "SAVESOL 'm.txt'"},
        folder);
    EXPECT_EQ(r.Error, 0) << r.ErrorText;
    EXPECT_EQ(kovtest::MainValue("z"), 8.125L);
    EXPECT_EQ(kovtest::MainValue("c"), 3.25L);
    EXPECT_EQ(kovtest::MainValue("d"), 2);
    EXPECT_EQ(kovtest::MainValue("e"), 1);
    const std::string sol = Contents(dir / "m.txt");
    EXPECT_NE(sol.find("z=8.125"), std::string::npos) << sol;
    // The log's start line: "at: mm/dd/yy hh:mm:ss", whatever the locale's
    // date (the window takes the user's locale for its dates too).
    const bool german = GermanDates(dir);
    kovtest::RunMacroText({"x = 1"}, folder);
    if (german) {
      std::setlocale(LC_TIME, "C");
      unsetenv("LOCPATH");
    }
    const std::string log = Contents(dir / "KOVMacro.log");
    const size_t at = log.find(" at: ");
    ASSERT_NE(at, std::string::npos) << log;
    const std::string stamp = log.substr(at + 5, 17);
    EXPECT_TRUE(stamp.size() == 17 && stamp[2] == '/' && stamp[5] == '/' && stamp[8] == ' ' && stamp[11] == ':')
        << log;
  }
}

// A macro's "," between arguments and its numbers mean the same under either
// separator: IMPORT and EXPORT take their lists of names as the batch does,
// and a number with a decimal comma is no number in a macro anywhere.
TEST(FileRoundTrips, AMacrosListsAndNumbersMeanTheSameUnderEitherSeparator) {
  TRestorePoint restore;
  const kovtest::TTempFolder folder("macro_lists");
  const fs::path dir = folder.Dir();
  WriteWhole(dir / "xyz.txt", "{$DS.}x = 0\ny = 0\nz = 0\n");
  WriteWhole(dir / "e.csv", "1,50000000E+00;1,50025000E+03;1,00000000E-03\n");
  for (const char reader : kReaders) {
    SCOPED_TRACE(std::string("played under '") + reader + "'");
    UseSeparator(reader);
    fs::remove(dir / "b4.csv");
    kovtest::TMacroOutcome r = kovtest::RunMacroText(
        {"OPEN 'xyz.txt'", "SOLVE", "IMPORT 'e.csv' x, y, z", "EXPORT 'b4.csv' x, y"}, folder);
    EXPECT_EQ(r.Error, 0) << r.ErrorText;
    EXPECT_EQ(kovtest::MainValue("x"), 1.5L);
    EXPECT_EQ(kovtest::MainValue("y"), 1500.25L);
    EXPECT_EQ(kovtest::MainValue("z"), 0.001L);
    // The export carries its writer's separators.
    EXPECT_EQ(Contents(dir / "b4.csv"), reader == ',' ? "1,50000000E+00;1,50025000E+03\n" : "1.50000000E+00,1.50025000E+03\n");
    // A name the document lacks is said as that name, not with a comma.
    r = kovtest::RunMacroText({"OPEN 'xyz.txt'", "SOLVE", "EXPORT 'b1.csv' v, x"}, folder);
    EXPECT_NE(r.Error, 0);
    EXPECT_EQ(r.ErrorText.find("v,"), std::string::npos) << r.ErrorText;
    // "2,5" is no number of a macro: refused alike under either separator.
    r = kovtest::RunMacroText({"OPEN 'xyz.txt'", "c = 2,5"}, folder);
    EXPECT_NE(r.Error, 0) << "c = 2,5";
    r = kovtest::RunMacroText({"OPEN 'xyz.txt'", "NEWTABLE 'T' Runs=3 x", "ALTERVAL 'T' x FIRST=10,5 LAST=12"}, folder);
    EXPECT_EQ(r.Error, 359) << r.ErrorText;
    r = kovtest::RunMacroText({"OPEN 'xyz.txt'", "NEWTABLE 'T' Runs=3 x", "ALTERVAL 'T' x FIRST=10.5 LAST=12.5"}, folder);
    EXPECT_EQ(r.Error, 0) << r.ErrorText;
  }
}

// The files the macro commands and $EXPORT write with their default options
// (a lookup text without its size line, with a line of names, the Arrays
// table, the Parametric table's text and CSV with its line of names, the
// export's lookup text with its header) are read back by $IMPORT, by the
// lookup functions and by Open Lookup Table with the values and names the
// writer was given, under either separator, whoever wrote them.
TEST(FileRoundTrips, SavedTablesReadBackInEveryReader) {
  TRestorePoint restore;
  SetSolutionSaver(&SaveSolution);
  std::vector<std::unique_ptr<kovtest::TTempFolder>> folders;
  for (const TWriter& w : kWriters) {
    SCOPED_TRACE(std::string("written by the ") + w.Name);
    folders.push_back(std::make_unique<kovtest::TTempFolder>("saved_tables"));
    const fs::path dir = folders.back()->Dir();
    UseSeparator(w.Decimal);
    if (std::string(w.Name) == "kovsolve") kov::Run.BatchMode = true;
    WriteWhole(dir / "src.txt", "3 -2\r\nF3 x\r\nF3 T [C]\r\n1 10.5\r\n2 20.25\r\n3 30.125\r\n");
    WriteWhole(dir / "w.txt",
               "{$DS.}$OPENLOOKUP 'src.txt'\nx1 = 2.5\ny1 = 7.25\nX[1] = 1.5; X[2] = -0.125\n"
               "$EXPORT 'e.txt' x1, y1\n");
    WriteWhole(dir / "pt.txt", "{$DS.}q = Lg*2.5\n");
    const kovtest::TMacroOutcome r = kovtest::RunMacroText(
        {"OPEN 'w.txt'", "SOLVE", "SAVEARR 'arr.txt'", "SAVELOOK 'src' 'lkm.txt'", "SAVELOOK 'src' 'lkn.txt' /N",
         "SAVELOOK 'src' 'lkm.csv'", "OPEN 'pt.txt'", "NEWTABLE 'Tab 1' Runs=3 Lg q",
         "ALTERVAL 'Tab 1' Lg 1..3 FIRST=1.5 LAST=2.5", "SOLVETABLE 'Tab 1' Runs=1..3",
         "SAVETABLE 'Tab 1' 'pto.txt'", "SAVETABLE 'Tab 1' 'pto.csv'"},
        *folders.back());
    kov::Run.BatchMode = false;
    ASSERT_EQ(r.Error, 0) << r.ErrorText;
  }
  struct TCase {
    const char* File;
    int Row, Col;
    long double Value;
    const char* Name;  // of the column, "" when the file gives none
    // The window asks how to read a first line of plain names (the user
    // skips it); the lookup functions take it as the names.
    bool WindowAsks;
  };
  const TCase cases[] = {
      {"lkm.txt", 3, 2, 30.125L, "", false}, {"lkn.txt", 3, 2, 30.125L, "T", false},
      {"lkm.csv", 2, 2, 20.25L, "", false},  {"pto.txt", 3, 2, 6.25L, "q", true},
      {"pto.csv", 2, 1, 2.0L, "Lg", true},   {"arr.txt", 2, 1, -0.125L, "", false},
  };
  for (size_t k = 0; k < std::size(kWriters); ++k) {
    const std::string dir = folders[k]->Dir();
    for (const char reader : kReaders) {
      SCOPED_TRACE(std::string("written by the ") + kWriters[k].Name + ", read under '" + reader + "'");
      UseSeparator(reader);
      {
        std::string error;
        const auto v = Solve(dir, "$IMPORT 'e.txt' a, b\nc = a + b\n", &error);
        EXPECT_EQ(v.count("a") ? v.at("a") : -1, 2.5L) << error << Contents(dir + "/e.txt");
        EXPECT_EQ(v.count("b") ? v.at("b") : -1, 7.25L) << error;
      }
      for (const TCase& c : cases) {
        SCOPED_TRACE(c.File);
        const std::string call = std::string("('") + c.File + "', ";
        const TBatchResult b = kovtest::SolveFreshDocumentIn(
            dir, "{$DS.}d = Lookup" + call + std::to_string(c.Row) + ", " + std::to_string(c.Col) +
                     ")\nn$ = LookupColName$" + call + std::to_string(c.Col) + ")\n");
        const auto values = kovtest::NumericValues(b.Output);
        EXPECT_EQ(values.count("d") ? values.at("d") : -1, c.Value) << b.ErrorOutput << Contents(dir + "/" + c.File);
        if (*c.Name) {
          const auto texts = kovtest::OutputValues(b.Output);
          EXPECT_EQ(texts.count("n$") ? texts.at("n$") : "", std::string("'") + c.Name + "'") << b.Output;
        }
        LookupFiles.Reset();
        kov::Run.ErrorCode = 0;
        static int asked;
        asked = 0;
        SetFileProblemDialog([](const std::string&, TFileProblemAnswer& a) {
          ++asked;
          a.OK = true;
          a.LinesToSkip = 1;
        });
        const int32_t read = ReadLookupFile(dir + "/" + c.File, "", true);
        SetFileProblemDialog(nullptr);
        ASSERT_EQ(read, 0) << kov::Run.ErrorCode << Contents(dir + "/" + c.File);
        EXPECT_EQ(asked, c.WindowAsks ? 1 : 0);
        EXPECT_EQ(Tables.TableCols[tkLookup], std::string(c.File) == "arr.txt" ? 1 : 2) << Contents(dir + "/" + c.File);
        TTableForm* form = Tables.TableForms[tkLookup].get();
        ASSERT_NE(form, nullptr);
        ASSERT_NE(form->theDataLink(c.Col), nullptr);
        EXPECT_EQ(form->theDataLink(c.Col)->Values[c.Row], c.Value);
        if (*c.Name && !c.WindowAsks)
          EXPECT_EQ(form->theDataLink(c.Col)->Header.substr(0, std::strlen(c.Name)), c.Name);
      }
    }
  }
}

// A point text named by $INCLUDE keeps its numbers and its strings under a
// decimal comma: only what is outside quotes and comments is rewritten.
TEST(FileRoundTrips, AnIncludedTextKeepsItsStrings) {
  TRestorePoint restore;
  const kovtest::TTempFolder folder("include_round_trip");
  WriteWhole(fs::path(folder.Dir()) / "inc.txt",
             "s$ = 'Tank 1, W\xC3\xA4rme'\nv$ = '2.5'\nn = max(1.5, 2.25) {a comment, 1.5}\n");
  for (const char reader : kReaders) {
    SCOPED_TRACE(std::string("included under '") + reader + "'");
    UseSeparator(reader);
    const TBatchResult r = kovtest::SolveFreshDocumentIn(
        folder.Dir(), "{$DS.}$INCLUDE '" + folder.Dir() + "inc.txt'\nm = n * 2\n");
    ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    const auto text = kovtest::OutputValues(r.Output);
    EXPECT_EQ(text.at("s$"), "'Tank 1, W\xE4rme'") << r.Output;
    EXPECT_EQ(text.at("v$"), "'2.5'") << r.Output;
    EXPECT_EQ(kovtest::NumericValues(r.Output).at("m"), 4.5L);
  }
}

}  // namespace
