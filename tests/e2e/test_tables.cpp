// End to end: equations that read tables. Lookup files written to a
// temporary folder and named by their full path; Lookup and Parametric
// tables made through the table model before the equations are solved.
// Every expected value is worked by hand from the data written here.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "ChildLimits.h"
#include "TestTempFolder.h"
#include "app/BatchSolve.h"
#include "core/FileReplace.h"
#include "app/CommandState.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/TextUtil.h"
#include "core/Settings.h"
#include "core/Warnings.h"
#include "core/BuiltinFunctions.h"
#include "core/RunState.h"
#include "core/WorkspaceState.h"
#include "e2e/E2eSupport.h"
#include "solver/TableFunctions.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"

using namespace kov;

namespace {

void WriteFile(const std::filesystem::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

// x, 10 x^2, 100 x for x = 1..6.
const char* SquaresCsv =
    "1,10,100\n"
    "2,40,200\n"
    "3,90,300\n"
    "4,160,400\n"
    "5,250,500\n"
    "6,360,600";

// x, y, z = 1 + 2x - y^2 + 0.5xy on the grid x = 0, 1, 2 and y = 0, 0.5, 1.
std::string SurfaceCsv() {
  std::string s;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const double x = i, y = 0.5 * j;
      const double z = 1 + 2 * x - y * y + 0.5 * x * y;
      if (!s.empty()) s += "\n";
      s += std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(z);
    }
  return s;
}

double Value(const TBatchResult& r, const std::string& name) {
  const auto v = kovtest::NumericValues(r.Output);
  auto it = v.find(name);
  return it == v.end() ? NAN : static_cast<double>(it->second);
}

// A Lookup table tab named Name of Rows x Cols, made through the model;
// Cells[c][r] (0-based) fill it, BlankValue leaves a cell empty.
TTableForm* MakeLookupTab(const std::string& name, const std::vector<std::vector<Extended>>& cells) {
  const int32_t cols = static_cast<int32_t>(cells.size());
  const int32_t rows = static_cast<int32_t>(cells[0].size());
  Tables.NewTableKind = tkLookup;
  Tables.TableRows[tkLookup] = rows;
  Tables.TableCols[tkLookup] = cols;
  TTableForm* f = Tables.TableForms[tkLookup].get();
  if (f) f->MultipleTableSetup();
  else f = CreateTableForm();
  f->TableName = name;
  f->MultipleTableRefresh();
  for (int32_t c = 0; c < cols; ++c)
    for (int32_t r = 0; r < rows; ++r)
      if (cells[c][r] != BlankValue) f->SetmyCell(f->TableNo, 0, cells[c][r], r + 1, c + 1, 1);
  return f;
}

class TablesE2E : public ::testing::Test {
 protected:
  kovtest::TTempFolder folder{"tables"};
  std::string squares, surface;

  void SetUp() override {
    kov::StartBatchEngine(kov::FindDataFolder(""));
    ResetEngineState();
    squares = (folder / "t.csv").string();
    surface = (folder / "s.csv").string();
    WriteFile(squares, SquaresCsv);
    WriteFile(surface, SurfaceCsv());
  }
  // The tables made here go with the test (and not at program exit).
  void TearDown() override { ResetEngineState(); }
  std::string Q(const std::string& path) { return "'" + path + "'"; }
};

TEST_F(TablesE2E, LookupFileFunctionsAgainstHandValues) {
  const std::string t = Q(squares);
  const std::string text =
      // Cell (2, 2) holds 40.
      "a = LOOKUP(" + t + ", 2, 2)\n"
      // Column 2 is 10 x^2: a cubic through four of its points is exact,
      // 10 * 2.5^2 = 62.5.
      "b = INTERPOLATE(" + t + ", 'Column2', 'Column1', Column1=2.5)\n"
      // The derivative of 10 x^2 at 2.5 is 20 * 2.5 = 50.
      "c = DIFFERENTIATE(" + t + ", 'Column2', 'Column1', Column1=2.5)\n"
      // Linear between (2, 40) and (3, 90): 40 + 0.5 * 50 = 65.
      "d = INTERPOLATE1(" + t + ", 'Column2', 'Column1', Column1=2.5)\n"
      // The inverse: column 3 is 100 x, so 250 lies at x = 2.5.
      "e = INTERPOLATE(" + t + ", 'Column3', 'Column1', Column3=250)\n"
      // d(Column3)/d(Column1) given Column3: the reciprocal of dx/dy = 0.01.
      "f = DIFFERENTIATE(" + t + ", 'Column3', 'Column1', Column3=250)\n"
      // 62.5 in column 2 lies between rows 2 (40) and 3 (90):
      // 2 + (62.5 - 40) / 50 = 2.45.
      "g = LOOKUPROW(" + t + ", 2, 62.5)\n"
      // Row 2.5 of column 3: halfway between 200 and 300.
      "h = LOOKUP(" + t + ", 2.5, 3)\n"
      // A column given by name with "#": column 3 of row 4.
      "i = LOOKUP(" + t + ", 4, '#3')\n"
      // Sizes of the file.
      "nr = NLOOKUPROWS(" + t + ")\n"
      "nc = NLOOKUPCOLUMNS(" + t + ")\n"
      // An exact X gives that row's value.
      "j = INTERPOLATE(" + t + ", 'Column2', 'Column1', Column1=4)\n"
      // Row 2 holds 2, 40, 200: 45 lies between columns 2 and 3,
      // 2 + (45 - 40) / 160 = 2.03125.
      "k = LOOKUPCOL(" + t + ", 2, 45)\n"
      // Column statistics of the file: 10 + 40 + 90 + 160 + 250 + 360 = 910;
      // the maximum of column 3 over rows 2..4 is 400; rows given in reverse
      // order count the same: 2 + 3 + 4 = 9.
      "s1 = SUMLOOKUP(" + t + ", 'Column2')\n"
      "s2 = MAXLOOKUP(" + t + ", 'Column3', 2, 4)\n"
      "s3 = SUMLOOKUP(" + t + ", 'Column1', 4, 2)\n"
      // The standard normal distribution between -1 and 1: 0.6826894921.
      "p = PROBABILITY(-1, 1, 0, 1)\n"
      // The table named by a string variable, resolved when evaluated.
      "T$ = " + t + "\n"
      "v = LOOKUP(T$, 3, 2)\n";
  const TBatchResult r = kovtest::SolveFresh(text);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_NEAR(Value(r, "a"), 40, 1e-12);
  EXPECT_NEAR(Value(r, "b"), 62.5, 1e-10);
  EXPECT_NEAR(Value(r, "c"), 50, 1e-10);
  EXPECT_NEAR(Value(r, "d"), 65, 1e-10);
  EXPECT_NEAR(Value(r, "e"), 2.5, 1e-10);
  EXPECT_NEAR(Value(r, "f"), 100, 1e-8);
  EXPECT_NEAR(Value(r, "g"), 2.45, 1e-12);
  EXPECT_NEAR(Value(r, "h"), 250, 1e-12);
  EXPECT_NEAR(Value(r, "i"), 400, 1e-12);
  EXPECT_NEAR(Value(r, "nr"), 6, 0);
  EXPECT_NEAR(Value(r, "nc"), 3, 0);
  EXPECT_NEAR(Value(r, "j"), 160, 1e-12);
  EXPECT_NEAR(Value(r, "k"), 2.03125, 1e-12);
  EXPECT_NEAR(Value(r, "s1"), 910, 1e-8);  // solved by iteration
  EXPECT_NEAR(Value(r, "s2"), 400, 1e-12);
  EXPECT_NEAR(Value(r, "s3"), 9, 1e-12);
  EXPECT_NEAR(Value(r, "p"), 0.682689492137, 1e-10);
  EXPECT_NEAR(Value(r, "v"), 90, 1e-8);  // solved by iteration
}

// The size and column-name functions read a lookup file that no other call
// has read yet; its path keeps its case (the folder name is lower case).
TEST_F(TablesE2E, SizeFunctionsReadAFileNotReadYet) {
  const TBatchResult r = kovtest::SolveFresh(
      "n = NLOOKUPROWS(" + Q(squares) + ")\n"
      "m = NLOOKUPCOLUMNS(" + Q(surface) + ")\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_EQ(Value(r, "n"), 6);
  EXPECT_EQ(Value(r, "m"), 3);
}

// An empty cell inside the searched line stops LOOKUPROW and LOOKUPCOL with
// a message instead of steering the bisection to a wrong place; empty cells
// after the data are no data.
TEST_F(TablesE2E, LineSearchOverAnEmptyCellSaysSo) {
  const std::string gap = (folder / "gap.csv").string();
  WriteFile(gap, "1,10\n2,\n3,90\n4,\n");
  const TBatchResult bad = kovtest::SolveFresh("r = LOOKUPROW(" + Q(gap) + ", 2, 50)");
  EXPECT_NE(bad.ExitCode, 0);
  EXPECT_NE(bad.ErrorOutput.find("Error 67: A non-numeric value was encountered in row 2, column 2"),
            std::string::npos)
      << bad.ErrorOutput;
  // Column 1 is full: 2.5 lies halfway between rows 2 and 3.
  const TBatchResult good = kovtest::SolveFresh("r = LOOKUPROW(" + Q(gap) + ", 1, 2.5)");
  ASSERT_EQ(good.ExitCode, 0) << good.ErrorOutput;
  EXPECT_NEAR(Value(good, "r"), 2.5, 1e-12);
}

// A lookup file's table is named after the file: a name with an accented
// letter is a name, with or without quotes.
TEST_F(TablesE2E, LookupTableNamedWithAnAccentedLetter) {
  WriteFile(folder / "caf\xC3\xA9.csv", "1,111\n2,222\n");
  const std::string open = "$OPENLOOKUP " + Q((folder / "caf\xC3\xA9.csv").string()) + "\n";
  for (const char* eq : {"v = LOOKUP(caf\xC3\xA9, 2, 2)", "v = LOOKUP('caf\xC3\xA9', 2, 2)",
                         "v = LOOKUP(Caf\xC3\x89, 2, 2)"}) {
    const TBatchResult r = kovtest::SolveFresh(open + eq);
    EXPECT_EQ(r.ExitCode, 0) << eq << "\n" << r.ErrorOutput;
    EXPECT_NEAR(kovtest::NumericValues(r.Output)["v"], 222, 1E-12) << eq;
  }
}

// A lookup file named in the equations is the file of the name the
// equations hold, also when the bytes of that name (the program's text)
// happen to read as UTF-8 as well: "\xC3\xA9" is "\xC3\x83\xC2\xA9" in the
// file system and not "\xC3\xA9". The equations are given in UTF-8, as
// kovsolve reads them; each name has a decoy of the other reading.
TEST_F(TablesE2E, LookupFilesNamedInTheEquationsAreTheNamesWritten) {
  struct Case {
    std::string written, decoy;
  } const cases[] = {
      {"\xC3\x83\xC2\xA9", "\xC3\xA9"},
      {"Messung \xC3\x9C\xC2\xB0" "C", "Messung \xDC\xB0" "C"},
      {"Ma\xC3\x9F\xC2\xB2", "Ma\xDF\xB2"},
  };
  for (const Case& c : cases) {
    WriteFile(folder / (c.written + ".csv"), "1,111\n2,222\n");
    WriteFile(folder / (c.decoy + ".csv"), "1,1\n2,2\n");
    const std::string file = Q(folder.Dir() + c.written + ".csv");
    for (const std::string& eq :
         {"$OPENLOOKUP " + file + " t$\nv = LOOKUP(t$, 2, 2)", "v = LOOKUP(" + file + ", 2, 2)",
          "v = NLOOKUPROWS(" + file + ") * 111"}) {
      const TBatchResult r = kovtest::SolveFresh(eq);
      EXPECT_EQ(r.ExitCode, 0) << eq << "\n" << r.ErrorOutput;
      EXPECT_NEAR(kovtest::NumericValues(r.Output)["v"], 222, 1E-12) << eq;
      ResetEngineState();
    }
    // A missing one is named as written.
    const TBatchResult missing = kovtest::SolveFresh("$OPENLOOKUP " + Q(folder.Dir() + c.written + " 2.csv") + "\nx = 1");
    EXPECT_EQ(missing.MessageNumber, 374) << missing.ErrorOutput;
    EXPECT_NE(missing.ErrorOutput.find(kov::Utf8ToText(c.written) + " 2.csv"), std::string::npos) << missing.ErrorOutput;
  }
  // Beside a document in a folder whose name the program's text cannot hold.
  const kovtest::TTempFolder project("\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB5\xD0\xBA\xD1\x82");
  WriteFile(project / "Ma\xC3\x9F\xC2\xB2.csv", "1,111\n2,222\n");
  const TBatchResult beside = kovtest::SolveFreshDocumentIn(
      project.Path().string(), "$OPENLOOKUP 'Ma\xC3\x9F\xC2\xB2.csv' t$\nv = LOOKUP(t$, 2, 2)");
  EXPECT_EQ(beside.ExitCode, 0) << beside.ErrorOutput;
  EXPECT_NEAR(kovtest::NumericValues(beside.Output)["v"], 222, 1E-12);
}

// A column of texts holds the indices of its strings, not numbers: the
// functions that need numbers stop with message 67 instead of computing with
// those indices, and a text search finds no text in a column of numbers.
TEST_F(TablesE2E, TextColumnsAreNotTakenForNumbers) {
  const std::string f = Q((folder / "names.csv").string());
  WriteFile(folder / "names.csv", "'a',1,5\n'b',2,6\n'c',3,8\n'd',4,9\n'e',5,12\n'f',6,13\n'g',7,15\n'h',8,16\n");
  const struct {
    const char* eq;
    const char* where;
  } refused[] = {
      {"r = LOOKUPROW(@, 1, 2.5)", "row 1, column 1"},
      {"c = LOOKUPCOL(@, 2, 1.5)", "row 2, column 1"},
      {"y = INTERPOLATE1(@, 'Column2', 'Column1', Column1=2.5)", "row 1, column 1"},
      {"y = INTERPOLATE1(@, 'Column1', 'Column2', Column2=2.5)", "row 1, column 1"},
      {"y = DIFFERENTIATE(@, 'Column1', 'Column2', Column2=2.5)", "row 1, column 1"},
      {"z = INTERPOLATE2D(@, 'Column2', 'Column3', 'Column1', Column2=1.5, Column3=6.5)", "row 1, column 1"},
  };
  for (const auto& c : refused) {
    std::string text = c.eq;
    text.replace(text.find('@'), 1, f);
    const TBatchResult r = kovtest::SolveFresh(text);
    EXPECT_NE(r.ExitCode, 0) << text << "\n" << r.Output;
    EXPECT_NE(r.ErrorOutput.find(std::string("Error 67: A non-numeric value was encountered in ") + c.where),
              std::string::npos)
        << text << "\n" << r.ErrorOutput;
  }
  // 'b' is no number of column 2.
  TBatchResult r = kovtest::SolveFresh("r = LOOKUP$ROW(" + f + ", 2, 'b')");
  EXPECT_NE(r.ExitCode, 0) << r.Output;
  EXPECT_NE(r.ErrorOutput.find("String 'b' was not found in column 2"), std::string::npos) << r.ErrorOutput;
  // The numeric columns still serve: 6.5 lies halfway between rows 2 and 3.
  r = kovtest::SolveFresh("r = LOOKUPROW(" + f + ", 3, 7)\ns = LOOKUP$ROW(" + f + ", 1, 'c')");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_NEAR(Value(r, "r"), 2.5, 1e-12);
  EXPECT_EQ(Value(r, "s"), 3);
  // A text column of a Lookup table tab is refused the same way.
  TTableForm* tab = MakeLookupTab("Names", {{1, 2, 3}, {10, 20, 30}});
  TTableColumn* first = tab->theDataLink(1);
  ASSERT_NE(first, nullptr);
  first->IsString = 1;
  for (int32_t row = 1; row <= 3; ++row)
    first->Values[static_cast<size_t>(row)] = AddStringConstant(std::string(1, static_cast<char>('a' + row)));
  r = kovtest::SolveFresh("r = LOOKUPROW('Names', 1, 2.5)");
  EXPECT_NE(r.ErrorOutput.find("Error 67: A non-numeric value was encountered in row 1, column 1"),
            std::string::npos)
      << r.ErrorOutput << r.Output;
}

// An empty cell of a text column holds the empty text: LOOKUPCELLEMPTY
// calls it empty, in a lookup file and in a Lookup table tab alike.
TEST_F(TablesE2E, EmptyTextCellIsEmpty) {
  const std::string f = Q((folder / "holes.csv").string());
  WriteFile(folder / "holes.csv", "'a',1\n,\n'c',3\n");
  TBatchResult r = kovtest::SolveFresh("e1 = LOOKUPCELLEMPTY(" + f + ", 1, 1)\ne2 = LOOKUPCELLEMPTY(" + f +
                                       ", 2, 1)\ne3 = LOOKUPCELLEMPTY(" + f + ", 2, 2)\ne4 = LOOKUPCELLEMPTY(" +
                                       f + ", 3, 2)");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_EQ(Value(r, "e1"), 1);
  EXPECT_EQ(Value(r, "e2"), 0);
  EXPECT_EQ(Value(r, "e3"), 0);
  EXPECT_EQ(Value(r, "e4"), 1);
  TTableForm* tab = MakeLookupTab("Words", {{1, 2}, {10, BlankValue}});
  TTableColumn* first = tab->theDataLink(1);
  ASSERT_NE(first, nullptr);
  first->IsString = 1;
  first->Values[1] = AddStringConstant("word");
  first->Values[2] = AddStringConstant("");
  r = kovtest::SolveFresh("e1 = LOOKUPCELLEMPTY('Words', 1, 1)\ne2 = LOOKUPCELLEMPTY('Words', 2, 1)\n"
                          "e3 = LOOKUPCELLEMPTY('Words', 1, 2)\ne4 = LOOKUPCELLEMPTY('Words', 2, 2)");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_EQ(Value(r, "e1"), 1);
  EXPECT_EQ(Value(r, "e2"), 0);
  EXPECT_EQ(Value(r, "e3"), 1);
  EXPECT_EQ(Value(r, "e4"), 0);
}

// NLOOKUPROWS, NLOOKUPCOLUMNS and LOOKUPCOLNAME$ of a lookup file that is
// there but cannot be read say why, as LOOKUP does, instead of giving 0 or
// '??'; a name found nowhere still gives 0. A first line of names over the
// numbers (the Parametric table's saved text) names the columns and is no
// row of data.
TEST_F(TablesE2E, SizeFunctionsOfAnUnreadableFileSayWhy) {
  const std::string bad = Q((folder / "bad.csv").string());
  WriteFile(folder / "bad.csv", "1,10\nx,20\n2,30\n");
  for (const std::string eq : {"n = NLOOKUPROWS(" + bad + ")", "n = NLOOKUPCOLUMNS(" + bad + ")",
                               "c$ = LOOKUPCOLNAME$(" + bad + ", 1)", "v = LOOKUP(" + bad + ", 1, 2)"}) {
    const TBatchResult r = kovtest::SolveFresh(eq);
    EXPECT_NE(r.ExitCode, 0) << eq << "\n" << r.Output;
    EXPECT_NE(r.ErrorOutput.find("Error 370: An illegal character was encountered in position 1 of the string x"),
              std::string::npos)
        << eq << "\n" << r.ErrorOutput;
  }
  const std::string named = Q((folder / "named.csv").string());
  WriteFile(folder / "named.csv", "x,y\n1,10\n2,20\n");
  const TBatchResult r = kovtest::SolveFresh("n = NLOOKUPROWS(" + named + ")\nm = NLOOKUPCOLUMNS(" + named +
                                             ")\nc$ = LOOKUPCOLNAME$(" + named + ", 2)\nv = LOOKUP(" + named +
                                             ", 1, 2)");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_EQ(Value(r, "n"), 2);
  EXPECT_EQ(Value(r, "m"), 2);
  EXPECT_EQ(Value(r, "v"), 10);
  EXPECT_NE(r.Output.find("c$='y'"), std::string::npos) << r.Output;
  const TBatchResult none = kovtest::SolveFresh("n = NLOOKUPROWS('no_such_table')\nm = NLOOKUPCOLUMNS('no_such_table')");
  ASSERT_EQ(none.ExitCode, 0) << none.ErrorOutput;
  EXPECT_EQ(Value(none, "n"), 0);
  EXPECT_EQ(Value(none, "m"), 0);
}

TEST_F(TablesE2E, Interpolate2DOfALookupFile) {
  // The nine rows lie on z = 1 + 2x - y^2 + 0.5xy, a quadratic surface: the
  // default least-squares surface reproduces it. At (1.3, 0.7):
  // 1 + 2.6 - 0.49 + 0.455 = 3.565. The radial-basis form (N = 9) passes
  // through the rows: at the row (2, 0.5), z = 1 + 4 - 0.25 + 0.5 = 5.25.
  const std::string s = Q(surface);
  const std::string text =
      "z = INTERPOLATE2D(" + s + ", 'Column1', 'Column2', 'Column3', Column1=1.3, Column2=0.7)\n"
      "w = INTERPOLATE2D(" + s + ", 'Column1', 'Column2', 'Column3', Column2=0.5, Column1=2, 9)\n";
  const TBatchResult r = kovtest::SolveFresh(text);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_NEAR(Value(r, "z"), 3.565, 1e-9);
  EXPECT_NEAR(Value(r, "w"), 5.25, 1e-9);
}

TEST_F(TablesE2E, TableErrors) {
  const std::string t = Q(squares);
  struct Case {
    std::string text;
    int message;
    const char* why;
  };
  const Case cases[] = {
      {"x = INTERPOLATE(" + t + ", 'Column2', '#9', #9=2)", msgLookupRowColumnMissing,
       "an X column beyond the table"},
      {"x = LOOKUP(" + t + ", 2, 'Nothing')", msgColumnNameNotFound, "a column name not in the file"},
      {"x = INTERPOLATE(" + t + ", 'Column2', 'Column1', Column3=2)", msgIndependentVariable,
       "the value names neither column"},
      {"x = INTERPOLATE(" + t + ", 'Column2', 'Column1', 2)", msgIncorrectFunctionFormat,
       "no name=value"},
      {"x = LOOKUP(" + t + ", 2, 2, 4)", msgLookupArgumentCount, "four arguments"},
      {"x = LOOKUP('" + folder.Dir() + "none.csv', 2, 2)", msgLookupTableNotFound, "no such file"},
      // A normal distribution needs a positive standard deviation: -1 gave
      // the probability -0.68, and 0 a bare arithmetic fault.
      {"x = PROBABILITY(-1, 1, 0, -1)", msgArgumentOutOfRange, "a negative standard deviation"},
      {"x = PROBABILITY(0, 1, 0, 0)", msgArgumentOutOfRange, "a standard deviation of 0"},
  };
  for (const Case& c : cases) {
    const TBatchResult r = kovtest::SolveFresh(c.text);
    EXPECT_EQ(r.ExitCode, 1) << c.why;
    EXPECT_EQ(r.MessageNumber, c.message) << c.why << ": " << r.ErrorOutput;
  }
}

// The names of the equations are the program's text (Windows-1252): a
// message shows them as written, also where their bytes happen to form
// UTF-8 ("Ma߲" is DF B2, "ܰ" DC B0). A file's name from the file system
// reads whole too. The equations are given in UTF-8, as kovsolve reads them;
// the messages are the program's text.
TEST_F(TablesE2E, MessagesShowTheNamesAsWritten) {
  const std::string warm = (folder / "W\xC3\xA4rme.csv").string();
  WriteFile(warm, "0,1,2\n1,10,20\n1,30,40\n");  // its first column does not rise
  const std::string t = Q(squares);
  struct Case {
    std::string text;
    int message;
    std::string shown;
  };
  const Case cases[] = {
      {"x = INTERPOLATE1(" + t + ", 'Ma\xC3\x9F\xC2\xB2', 'Column1', Column1=2)", msgColumnNameNotFound,
       "A column with the name Ma\xDF\xB2 was not found."},
      {"x = INTERPOLATE1(" + t + ", '\xC3\x9C\xC2\xB0X', 'Column1', Column1=2)", msgColumnNameNotFound,
       "A column with the name \xDC\xB0X was not found."},
      {"x = INTERPOLATE1(" + t + ", '\xC3\x84X', 'Column1', Column1=2)", msgColumnNameNotFound,
       "A column with the name \xC4X was not found."},
      {"x = STRINGVAL('Ma\xC3\x9F\xC2\xB2')", msgStringValFailed, "unable to convert Ma\xDF\xB2 into a number"},
      // A file named in the equations, and one the file system named.
      {"x = LOOKUP('" + folder.Dir() + "Ma\xC3\x9F\xC2\xB2.csv', 2, 2)", msgLookupTableNotFound,
       "with name " + folder.Dir() + "Ma\xDF\xB2.csv was not found"},
      {"x = INTERPOLATE2DM(" + Q(warm) + ", 1.5, 1.5)", msgTextInErrorText, "of file W\xE4rme.csv must hold"},
  };
  for (const Case& c : cases) {
    const TBatchResult r = kovtest::SolveFresh(c.text);
    EXPECT_EQ(r.ExitCode, 1) << c.text;
    EXPECT_EQ(r.MessageNumber, c.message) << c.text << ": " << r.ErrorOutput;
    EXPECT_NE(r.ErrorOutput.find(c.shown), std::string::npos) << c.text << ": " << r.ErrorOutput;
  }
}

// Solves with the warnings preference on (the factory setting is off).
TBatchResult SolveWithWarnings(const std::string& text) {
  StartBatchEngine(FindDataFolder(""));
  Settings.Preferences.DisplayWarningsPref = 1;
  Settings.SavedPreferences.DisplayWarningsPref = 1;
  return SolveEquationsText(text, false);
}

bool HasWarning(int number) {
  const std::string head = MessageText(number).substr(0, 20);
  for (const std::string& line : Warnings.WarningLines)
    if (line.find(head) != std::string::npos) return true;
  return false;
}

TEST_F(TablesE2E, InterpolationOnFewRowsAndBeyondTheTable) {
  // y = 2x on four rows. A cubic needs five rows: linear is used (warning
  // 325), 2 * 2.5 = 5. Any order of derivative of a straight line is its
  // slope 2. X = 5 lies beyond the last row: the line through the last
  // points extrapolated, 10, with warning 338.
  const std::string line = (folder / "line.csv").string();
  WriteFile(line, "1,2\n2,4\n3,6\n4,8");
  const std::string t = Q(line);
  TBatchResult r = SolveWithWarnings("a = INTERPOLATE(" + t + ", 'Column2', 'Column1', Column1=2.5)");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_NEAR(Value(r, "a"), 5, 1e-12);
  r = kovtest::SolveFresh(
      "d1 = DIFFERENTIATE1(" + t + ", 'Column2', 'Column1', Column1=2.5)\n"
      "d2 = DIFFERENTIATE2(" + t + ", 'Column2', 'Column1', Column1=2.5)\n"
      "d3 = DIFFERENTIATE(" + t + ", 'Column2', 'Column1', Column1=1)\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_NEAR(Value(r, "d1"), 2, 1e-12);
  EXPECT_NEAR(Value(r, "d2"), 2, 1e-12);
  EXPECT_NEAR(Value(r, "d3"), 2, 1e-12);
  r = SolveWithWarnings("b = INTERPOLATE1(" + t + ", 'Column2', 'Column1', Column1=5)");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_NEAR(Value(r, "b"), 10, 1e-12);
  // Two rows with the same X among the points used: error 488.
  const std::string twice = (folder / "twice.csv").string();
  WriteFile(twice, "1,2\n2,4\n2,5\n3,6\n4,8\n5,9");
  r = kovtest::SolveFresh("c = INTERPOLATE(" + Q(twice) + ", 'Column2', 'Column1', Column1=2.5)");
  EXPECT_EQ(r.MessageNumber, msgInterpolationDivision) << r.ErrorOutput;
}

// The warnings of interpolation, read where they are raised (a solve drops
// the warnings of its trial evaluations).
TEST_F(TablesE2E, InterpolationWarnings) {
  // y = x^2 + 1 on four rows of a Lookup tab.
  MakeLookupTab("Lookup 1", {{1, 2, 3, 4}, {2, 5, 10, 17}});
  Settings.Preferences.DisplayWarningsPref = 1;
  ClearWarningsAfter(0);
  if (Workspace.CurrentProblem) Workspace.CurrentProblem->Work.CurrentBlock = 0;
  TTableTarget t;
  ASSERT_TRUE(ResolveTableArgument(-1, t));
  EXPECT_EQ(t.Rows, 4);
  // Exactly at a tabulated X: that row's value, no warning.
  int32_t row = LookupBracket(t, 1, 2, isInterpolate1, 3);
  EXPECT_EQ(row, 3);
  EXPECT_EQ(TableInterpolate(t, row, 2, false, 3, isInterpolate1, 1), 10);
  EXPECT_TRUE(Warnings.WarningLines.empty());
  // A cubic on four rows is linear (warning 325): 5 + 0.5 * 5 = 7.5.
  row = LookupBracket(t, 1, 2, isInterpolate, 2.5L);
  EXPECT_EQ(row, 2);
  EXPECT_NEAR(static_cast<double>(TableInterpolate(t, row, 2, false, 2.5L, isInterpolate, 1)), 7.5,
              1e-15);
  EXPECT_TRUE(HasWarning(msgLinearInterpolationUsed));
  // The quadratic through the rows 3, 4 and 2 is x^2 + 1 itself: at 6 it
  // extrapolates to 37, with warning 338.
  ClearWarningsAfter(0);
  row = LookupBracket(t, 1, 2, isInterpolate2, 6);
  EXPECT_EQ(row, 4);
  EXPECT_NEAR(static_cast<double>(TableInterpolate(t, row, 2, false, 6, isInterpolate2, 1)), 37,
              1e-12);
  EXPECT_TRUE(HasWarning(msgExtrapolationRequired));
  // A single value's standard deviation in a Lookup tab: -999 and warning 675.
  ClearWarningsAfter(0);
  EXPECT_EQ(TableColumnStatistic(tkLookup, 1, 1, 2, 2, 2), -999);
  EXPECT_TRUE(HasWarning(msgStdDevTooFewValues));
  EXPECT_EQ(kov::Run.ErrorCode, 0);
}

TEST_F(TablesE2E, TextCellsColumnNamesAndFileSizes) {
  // A Lookup tab whose first column holds texts.
  TTableForm* f = MakeLookupTab("Names", {{1, 2, 3}, {10, 20, 30}});
  TTableColumn* c = f->theDataLink(1);
  c->Format = MakeFormat(fkString, 0);
  c->IsString = 1;
  const char* names[] = {"alpha", "beta", "gamma"};
  for (int r = 0; r < 3; ++r) f->SetmyCell(f->TableNo, 0, AddStringConstant(names[r]), r + 1, 1, 1);
  const TBatchResult r = kovtest::SolveFresh(
      "r = LOOKUP$ROW('Names', 1, 'beta')\n"        // "beta" is in row 2
      "n$ = LOOKUP$('Names', 3, 1)\n"               // row 3 holds "gamma"
      "h$ = LOOKUPCOLNAME$('Names', 2)\n"           // the header of column 2
      "k = NFILEROWS(" + Q(squares) + ")\n"          // six lines
      "k0 = NFILEROWS('" + folder.Dir() + "none.txt')\n"  // no file: 0
      "a = NARRAYROWS(0)\n");                       // no arrays table: 0
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_EQ(Value(r, "r"), 2);
  const auto text = kovtest::OutputValues(r.Output);
  EXPECT_EQ(text.at("n$"), "'gamma'");
  EXPECT_EQ(text.at("h$"), "'Column2'");
  EXPECT_EQ(Value(r, "k"), 6);
  EXPECT_EQ(Value(r, "k0"), 0);
  EXPECT_EQ(Value(r, "a"), 0);
  const TBatchResult missing = kovtest::SolveFresh("r = LOOKUP$ROW('Names', 1, 'delta')");
  EXPECT_EQ(missing.MessageNumber, msgStringNotInColumn) << missing.ErrorOutput;
}

TEST_F(TablesE2E, UnknownTableHasNoRows) {
  const TBatchResult r = kovtest::SolveFresh("n = NLOOKUPROWS('NoSuchTable')\nm = NLOOKUPCOLUMNS('Nor this')");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_EQ(Value(r, "n"), 0);
  EXPECT_EQ(Value(r, "m"), 0);
}

TEST_F(TablesE2E, LookupTabCellsRowsAndEmptiness) {
  // Column 1: 10, 20, 30, (empty), 50; column 2: 1, 4, 9, 16, 25.
  MakeLookupTab("Lookup 1", {{10, 20, 30, BlankValue, 50}, {1, 4, 9, 16, 25}});
  const TBatchResult r = kovtest::SolveFresh(
      // The empty cell gives 0, a filled one 1.
      "e0 = LOOKUPCELLEMPTY('Lookup 1', 4, 1)\n"
      "e1 = LOOKUPCELLEMPTY('Lookup 1', 3, 1)\n"
      // Row 2.5 between 20 and 30 gives 25.
      "a = LOOKUP('Lookup 1', 2.5, 1)\n"
      // Without a table argument the first tab is read: row 5 of column 2.
      "b = LOOKUP(5, 2)\n"
      // 12 in column 2 lies between rows 3 (9) and 4 (16):
      // 3 + (12 - 9) / 7 = 3.428571428571...
      "c = LOOKUPROW('Lookup 1', 2, 12)\n"
      // A column named by its header.
      "d = LOOKUP('Lookup 1', 2, 'Column2')\n"
      // Row 0 reads row 1 (with a warning).
      "f = LOOKUP('Lookup 1', 0, 1)\n"
      "n = NLOOKUPROWS('Lookup 1')\n"
      "m = NLOOKUPCOLUMNS('lookup 1')\n"
      // Statistics of column 2 of the tab: 1 + 4 + 9 + 16 + 25 = 55, average 11.
      "s = SUMLOOKUP('Lookup 1', 'Column2')\n"
      "g = AVGLOOKUP('Lookup 1', 'Column2')\n"
      // Sample standard deviation of 10, 20, 30, 50 (the empty cell skipped):
      // mean 27.5, squares 306.25 + 56.25 + 6.25 + 506.25 = 875, / 3, root
      // = 17.0782512765993.
      "h = STDDEVLOOKUP('Lookup 1', 'Column1')\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_EQ(Value(r, "e0"), 0);
  EXPECT_EQ(Value(r, "e1"), 1);
  EXPECT_NEAR(Value(r, "a"), 25, 1e-12);
  EXPECT_NEAR(Value(r, "b"), 25, 1e-12);
  EXPECT_NEAR(Value(r, "c"), 3 + 3.0 / 7, 1e-12);
  EXPECT_NEAR(Value(r, "d"), 4, 1e-12);
  EXPECT_NEAR(Value(r, "f"), 10, 1e-12);
  EXPECT_EQ(Value(r, "n"), 5);
  EXPECT_EQ(Value(r, "m"), 2);
  EXPECT_NEAR(Value(r, "s"), 55, 1e-8);  // solved by iteration
  EXPECT_NEAR(Value(r, "g"), 11, 1e-8);
  EXPECT_NEAR(Value(r, "h"), 17.0782512765993, 1e-8);
  // Empty rows at the end of a column are not searched: 2.5 lies halfway
  // between rows 2 and 3.
  MakeLookupTab("Short", {{1, 2, 3, BlankValue, BlankValue}});
  const TBatchResult s2 = kovtest::SolveFresh("q = LOOKUPROW('Short', 1, 2.5)");
  ASSERT_EQ(s2.ExitCode, 0) << s2.ErrorOutput;
  EXPECT_NEAR(Value(s2, "q"), 2.5, 1e-12);
  // Reading the empty cell as a number is an error.
  const TBatchResult e = kovtest::SolveFresh("x = LOOKUP('Lookup 1', 4, 1)");
  EXPECT_EQ(e.MessageNumber, msgNonNumericTableCell) << e.ErrorOutput;
}

TEST_F(TablesE2E, TableValueOfAParametricTable) {
  // Variables x and y exist once a text naming them is checked; a table of
  // three runs over them, with run 2 of y left empty.
  ASSERT_EQ(kovtest::SolveFresh("x = 1\ny = 2", true).ExitCode, 0);
  TTableForm* p = MakeParametricTable({1, 2}, 3, "Table 1");
  ASSERT_NE(p, nullptr);
  p->SetmyCell(p->TableNo, 0, 5, 1, 1, 1);
  p->SetmyCell(p->TableNo, 0, 6, 2, 1, 1);
  p->SetmyCell(p->TableNo, 0, 7, 1, 2, 1);
  const TBatchResult r = kovtest::SolveFresh(
      "a = TABLEVALUE('Table 1', 2, 1)\n"   // run 2 of column 1: 6
      "b = TABLEVALUE('Table 1', 1, 'y')\n"  // run 1 of y: 7
      "c = SUMPARAMETRIC('Table 1', 'x')\n"  // 5 + 6 = 11
      "t$ = TABLENAME$\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_NEAR(Value(r, "a"), 6, 0);
  EXPECT_NEAR(Value(r, "b"), 7, 0);
  EXPECT_NEAR(Value(r, "c"), 11, 1e-8);  // solved by iteration
  EXPECT_EQ(kovtest::OutputValues(r.Output)["t$"], "'Table 1'");
  struct Case {
    const char* text;
    int message;
    const char* why;
  };
  const Case cases[] = {
      {"z = TABLEVALUE('Table 1', 4, 1)", msgTableValueRow, "a row beyond the three runs"},
      {"z = TABLEVALUE('Table 1', 0, 1)", msgTableValueRow, "row 0"},
      {"z = TABLEVALUE('Table 1', 2, 'y')", msgTableValueBlankCell, "an empty cell"},
      {"z = TABLEVALUE('Table 1', 1, 3)", msgTableValueColumn, "a third column"},
      {"z = TABLEVALUE('Table 9', 1, 1)", msgParametricTableNotExist, "no such table"},
  };
  for (const Case& c : cases) {
    const TBatchResult e = kovtest::SolveFresh(c.text);
    EXPECT_EQ(e.MessageNumber, c.message) << c.why << ": " << e.ErrorOutput;
  }
}

TEST_F(TablesE2E, AStatementSetsALookupCell) {
  // A Procedure whose statement has a Lookup cell on its left side: the cell
  // takes the value that makes the statement hold. Cell (2, 1) becomes
  // 3 * 4 = 12; cell (7, 2) lies below the 5-row table, which grows to 7 rows
  // (the question is answered Yes when no one is there to ask).
  TTableForm* f = MakeLookupTab("Lookup 1", {{1, 2, 3, 4, 5}, {1, 1, 1, 1, 1}});
  const TBatchResult r = kovtest::SolveFresh(
      "PROCEDURE fill(a : done)\n"
      "  LOOKUP('Lookup 1', 2, 1) := 3 * a\n"
      "  LOOKUP('Lookup 1', 7, 2) := a + 0.5\n"
      "  done := 1\n"
      "END\n"
      "CALL fill(4 : d)\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  std::string text;
  uint8_t input = 0;
  EXPECT_NEAR(static_cast<double>(f->GetMyCell(f->TableNo, 2, 1, text, input, 0)), 12, 1e-12);
  EXPECT_EQ(Tables.TableRows[tkLookup], 7);
  EXPECT_NEAR(static_cast<double>(f->GetMyCell(f->TableNo, 7, 2, text, input, 0)), 4.5, 1e-12);
  // The rows between keep nothing.
  EXPECT_EQ(f->GetMyCell(f->TableNo, 6, 2, text, input, 2), BlankValue);
}

TEST_F(TablesE2E, AStatementNamesALookupColumn) {
  // LOOKUPCOLNAME$ on the left of a routine statement sets the column's
  // header: the name, then the units after the backslash.
  TTableForm* f = MakeLookupTab("Lookup 1", {{1, 2}, {3, 4}});
  const TBatchResult r = kovtest::SolveFresh(
      "PROCEDURE name(a : done)\n"
      "  LOOKUPCOLNAME$('Lookup 1', 2) := 'T\\[C]'\n"
      "  done := a\n"
      "END\n"
      "CALL name(1 : d)\n"
      "n$ = LOOKUPCOLNAME$('Lookup 1', 1)\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_EQ(f->theDataLink(2)->Header, "T\r[C]");
  EXPECT_EQ(kovtest::OutputValues(r.Output).at("n$"), "'Column1'");
}

}  // namespace

TEST_F(TablesE2E, ASavedLookupFileReadsBackAsTheSameTableEverywhere) {
  // A table with a text column, opened, saved as ".dat" after the solve and
  // read again by the lookup functions and by $OPENLOOKUP.
  const std::string in = (folder / "in.txt").string();
  const std::string out = (folder / "out.dat").string();
  WriteFile(in, "3 -2\r\nF1 T [C]\r\nS0 Name\r\n20 'cold'\r\n50 'warm water'\r\n90 'hot'\r\n");
  const TBatchResult saved = kovtest::SolveFreshDocumentIn(folder.Path().string(), "$OPENLOOKUP " + Q(in) +
                                                           "\n$SAVELOOKUP 'in' " + Q(out) + "\nx = 1");
  ASSERT_EQ(saved.ExitCode, 0) << saved.ErrorOutput;
  ASSERT_TRUE(std::filesystem::exists(out));
  const TBatchResult r = kovtest::SolveFresh(
      "s$ = LOOKUP$(" + Q(out) + ", 2, 2)\n"
      "t = LOOKUP(" + Q(out) + ", 3, 1)\n"
      "n = NLOOKUPROWS(" + Q(out) + ")\n"
      "c = NLOOKUPCOLUMNS(" + Q(out) + ")\n"
      "$OPENLOOKUP " + Q(out) + " tab$\n"
      "sw$ = LOOKUP$(tab$, 2, 2)\n"
      "tw = LOOKUP(tab$, 3, 1)\n"
      "nw = NLOOKUPROWS(tab$)\n"
      "cw = NLOOKUPCOLUMNS(tab$)\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  const auto text = kovtest::OutputValues(r.Output);
  EXPECT_EQ(text.at("s$"), "'warm water'");
  EXPECT_EQ(text.at("sw$"), "'warm water'");
  EXPECT_EQ(Value(r, "t"), 90);
  // (A lookup on a tab of the Lookup window comes within 3E-13 of the
  // cell; the file's own reader gives it exactly.)
  EXPECT_NEAR(Value(r, "tw"), 90, 1e-9);
  EXPECT_EQ(Value(r, "n"), 3);
  EXPECT_EQ(Value(r, "nw"), 3);
  EXPECT_EQ(Value(r, "c"), 2);
  EXPECT_EQ(Value(r, "cw"), 2);
}

TEST_F(TablesE2E, ASaveThatCannotBeWrittenIsAnErrorAndKeepsTheOldFile) {
  const std::string in = (folder / "in.csv").string();
  WriteFile(in, "1,2\n3,4\n");
  const std::string old = std::string(6000, 'o') + "\n";
  const std::string out = (folder / "out.csv").string();
  WriteFile(out, old);
  // The disk fills after 8 bytes of the new file.
  SimulateFullDiskAfter(8);
  const TBatchResult full =
      kovtest::SolveFreshDocumentIn(folder.Path().string(), "$OPENLOOKUP " + Q(in) + "\n$SAVELOOKUP 'in' " + Q(out) + "\nx = 1");
  SimulateFullDiskAfter(SIZE_MAX);
  EXPECT_EQ(kovtest::NumericValues(full.Output).at("x"), 1) << full.ErrorOutput;
  EXPECT_EQ(full.ExitCode, 1);
  EXPECT_NE(full.ErrorOutput.find("Can not write to " + out), std::string::npos)
      << full.ErrorOutput;
  std::ifstream kept(out, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), old);
  // A file whose folder cannot be made (its parent is a file).
  const std::string blocked = (folder / "t.csv" / "out.csv").string();
  const TBatchResult r =
      kovtest::SolveFreshDocumentIn(folder.Path().string(), "$OPENLOOKUP " + Q(in) + "\n$SAVELOOKUP 'in' " + Q(blocked) +
                                                         "\nx = 1");
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_NE(r.ErrorOutput.find("Can not write to " + blocked), std::string::npos)
      << r.ErrorOutput;
}

TEST_F(TablesE2E, NFileRowsCountsTheLinesOfRegularFilesOnly) {
  const std::string three = (folder / "three.txt").string();
  WriteFile(three, "a\nb\r\nc");  // the last line without its end
  const std::string pipe = (folder / "pipe").string();
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const TBatchResult r = kovtest::SolveFresh("n = NFILEROWS(" + Q(three) + ")");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_EQ(Value(r, "n"), 3);
  // A file the equations name with letters whose Windows-1252 bytes happen to
  // be UTF-8 ("\xC3\xA9", "\xDC\xB0"): the file of that name (the equations are
  // UTF-8 here, as kovsolve reads them, and so is the name on disk).
  for (const char* name : {"\xC3\x83\xC2\xA9.csv", "Messung \xC3\x9C\xC2\xB0" "C.txt", "Ma\xC3\x9F\xC2\xB2.txt"}) {
    WriteFile(folder / name, "1\n2\n");
    const TBatchResult named = kovtest::SolveFresh("n = NFILEROWS('" + folder.Dir() + name + "')");
    ASSERT_EQ(named.ExitCode, 0) << name << ": " << named.ErrorOutput;
    EXPECT_EQ(Value(named, "n"), 2) << name;
  }
  // A device that never ends, a pipe without a writer and a folder: refused
  // at once with a message naming what they are.
  struct Case {
    std::string file, kind;
  };
  const Case cases[] = {{"/dev/zero", "a device"}, {pipe, "a named pipe"}, {folder.Dir(), "a folder"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EXIT(
        {
          kovtest::LimitThisProcess(60, size_t(2) << 30);
          const TBatchResult e = kovtest::SolveFresh("n = NFILEROWS(" + Q(c.file) + ")");
          const bool said = e.ExitCode == 1 && e.MessageNumber == msgNotRegularFile &&
                            e.ErrorOutput.find(c.file + " is not read or written: it is " + c.kind) !=
                                std::string::npos;
          std::_Exit(said ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
  }
}
