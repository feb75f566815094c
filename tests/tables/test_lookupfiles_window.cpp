// Lookup files read into and written from the Lookup table window: the
// ".LKT", ".TXT", separated and fixed-width forms, tab naming, and files
// that cannot be read or written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ChildLimits.h"
#include "TestTempFolder.h"
#include "app/CommandState.h"
#include "core/FileReplace.h"
#include "core/Numbers.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"
#include "tables/LookupFileIO.h"
#include "tables/LookupFiles.h"
#include "tables/TableFiles.h"
#include "tables/TableState.h"

using namespace kov;
namespace fs = std::filesystem;

namespace {

int ClearSolutionCalls = 0;

class LookupWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEngineState();
    ClearSolutionCalls = 0;
    SetLookupClearSolutionHook([](int) { ++ClearSolutionCalls; });
  }
  void TearDown() override {
    SetLookupClearSolutionHook(nullptr);
    ResetEngineState();
  }

  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static TTableForm* Form() { return Tables.TableForms[tkLookup].get(); }
  static int32_t Tabs() { return static_cast<int32_t>(Tables.TableLists[tkLookup].size()); }
  // Cell of the current lookup table.
  static Extended Cell(int32_t row, int32_t col) {
    TTableColumn* c = Form()->theDataLink(col);
    return c && row < static_cast<int32_t>(c->Values.size()) ? c->Values[row] : -12345;
  }
  static std::string Header(int32_t col) { return Form()->theDataLink(col)->Header; }

  kovtest::TTempFolder dir{"lookupwindow"};
};

TEST_F(LookupWindowTest, TxtWithColumnLinesMakesANamedTab) {
  // -1 rows and -2 columns: two column lines, then 5 data lines.
  const std::string path = Write("steam.txt",
                                 "-1 -2\r\nF2 T [C]\r\ne4 Pressure [kPa]\r\n"
                                 "1 10\r\n2\t20\r\n3 30\r\n4 40\r\n5 50\r\n");
  ASSERT_EQ(ReadLookupFile(path, "", false), 0) << kov::Run.ErrorCode;
  ASSERT_NE(Form(), nullptr);
  EXPECT_EQ(Tabs(), 1);
  EXPECT_EQ(Tables.TableRows[tkLookup], 5);
  EXPECT_EQ(Tables.TableCols[tkLookup], 2);
  EXPECT_EQ(Tables.TableLists[tkLookup][0]->Name, "steam");
  EXPECT_EQ(Tables.TableLists[tkLookup][0]->FileName, path);
  EXPECT_EQ(Header(1), "T\r[C]");
  EXPECT_EQ(Header(2), "Pressure\r[kPa]");
  EXPECT_EQ(Form()->theDataLink(1)->Format.Kind, 1);
  EXPECT_EQ(Form()->theDataLink(1)->Format.Digits, 2);
  EXPECT_EQ(Form()->theDataLink(2)->Format.Kind, 0);
  EXPECT_EQ(Form()->theDataLink(2)->Format.Digits, 4);
  for (int r = 1; r <= 5; ++r) {
    EXPECT_EQ(Cell(r, 1), r);
    EXPECT_EQ(Cell(r, 2), 10 * r);
  }
}

// The tab takes the file's name in the program's text: a name the system
// gives in UTF-8 ("Wärme 1.csv") is "W\xE4rme 1", not "WÃ¤rme 1".
TEST_F(LookupWindowTest, TheTabOfAFileWithAnAccentedNameIsNamedAsTyped) {
  const std::string path = Write("W\xC3\xA4rme 1.csv", "1,2\r\n3,4\r\n");
  ASSERT_EQ(ReadLookupFile(path, "", false), 0) << kov::Run.ErrorCode;
  ASSERT_EQ(Tabs(), 1);
  EXPECT_EQ(Tables.TableLists[tkLookup][0]->Name, "W\xE4rme 1");
  // Read again, the file replaces its own tab (the names compare equal).
  ASSERT_EQ(ReadLookupFile(path, "", false), 0) << kov::Run.ErrorCode;
  EXPECT_EQ(Tabs(), 1);
}

TEST_F(LookupWindowTest, SeparatedTextFoundFromTheFirstLine) {
  struct Case {
    const char* name;
    const char* text;
    char listSeparator;
    int rows, cols;
    std::vector<long double> values;
  };
  const Case cases[] = {
      {"a.csv", "1,2\r\n3,4.5\r\n", ',', 2, 2, {1, 2, 3, 4.5L}},
      {"b.csv", "1;2;3\n4;;6\n", ';', 2, 3, {1, 2, 3, 4, BlankValue, 6}},
      {"c.dat", "  1   2\n3 4\n", ',', 2, 2, {1, 2, 3, 4}},
      {"d.dat", "1\t2,5\n3\t4\n", ',', 2, 2, {1, 2.5L, 3, 4}},
      // A first row that ends in an empty cell still has that cell's column,
      // while blanks after the last cell are no column of their own.
      {"e.csv", "1.5,\r\n-2,\r\n,7E3\r\n", ',', 3, 2, {1.5L, BlankValue, -2, BlankValue, BlankValue, 7000}},
      {"f.dat", "1\t\t\n\t2\t3\n", ',', 2, 3, {1, BlankValue, BlankValue, BlankValue, 2, 3}},
      {"g.dat", "1 2   \n3 4\n", ',', 2, 2, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetEngineState();
    Settings.ListSeparator = c.listSeparator;
    if (c.name[0] == 'd') {
      // A decimal comma: the TAB is the separator and "2,5" reads 2.5.
      SetDecimalSeparator(',');
      Settings.ListSeparator = ';';
    }
    ASSERT_EQ(ReadLookupFile(Write(c.name, c.text), "", true), 0) << kov::Run.ErrorCode;
    EXPECT_EQ(Tables.TableRows[tkLookup], c.rows);
    EXPECT_EQ(Tables.TableCols[tkLookup], c.cols);
    for (int r = 1; r <= c.rows; ++r)
      for (int k = 1; k <= c.cols; ++k) EXPECT_EQ(Cell(r, k), c.values[(r - 1) * c.cols + k - 1]);
    SetDecimalSeparator('.');
  }
  // A list separator inside quotes belongs to the text, in the first row too.
  ResetEngineState();
  ASSERT_EQ(ReadLookupFile(Write("h.csv", "'a,b',1\n'c',2\n"), "", true), 0) << kov::Run.ErrorCode;
  EXPECT_EQ(Tables.TableCols[tkLookup], 2);
  EXPECT_EQ(Form()->theDataLink(1)->Format.Kind, 4);
  EXPECT_EQ(Cell(1, 2), 1);
  EXPECT_EQ(Cell(2, 2), 2);
}

// A text file reads the same whether the window opens it or an equation's
// lookup function names it: quoted cells are texts, empty cells are blank,
// and plain numbers are read correctly rounded (91 is 91, 0.1 the nearest
// value to a tenth).
TEST_F(LookupWindowTest, WindowAndLookupFunctionsReadAFileAlike) {
  struct Case {
    const char* name;
    const char* text;
  };
  const Case cases[] = {
      {"lq.csv", "1,10,'a'\r\n2,,'b'\r\n91,0.1,\r\n"},
      {"lq.dat", "1\t10\t'a'\n2\t\t'b'\n91\t0.1\t\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LookupFiles.Reset();
    kov::Run.ErrorCode = 0;
    const std::string path = Write(c.name, c.text);
    ASSERT_EQ(ReadLookupFile(path, "", false), 0) << kov::Run.ErrorCode;
    TLookupFileRec* rec = nullptr;
    ASSERT_GT(FindLookupTable(path, rec), 0) << kov::Run.ErrorCode << " " << kov::Run.ErrorText;
    ASSERT_NE(rec, nullptr);
    ASSERT_EQ(rec->Rows, 3);
    ASSERT_EQ(rec->Cols, 3);
    ASSERT_EQ(Tables.TableRows[tkLookup], 3);
    ASSERT_EQ(Tables.TableCols[tkLookup], 3);
    for (int r = 1; r <= 3; ++r)
      for (int k = 1; k <= 2; ++k) EXPECT_EQ(rec->Value(r, k), Cell(r, k)) << r << "," << k;
    EXPECT_EQ(rec->Value(3, 1), 91.0L);
    EXPECT_EQ(rec->Value(3, 2), 0.1L);
    EXPECT_EQ(rec->Value(1, 2), 10.0L);
    EXPECT_EQ(rec->Value(2, 2), BlankValue);
    ASSERT_EQ(rec->Column(3)->IsString, 1);
    EXPECT_EQ(GetStringConstant(static_cast<int>(rec->Value(1, 3))), "a");
    EXPECT_EQ(GetStringConstant(static_cast<int>(rec->Value(2, 3))), "b");
    EXPECT_EQ(GetStringConstant(static_cast<int>(Cell(2, 3))), "b");
    while (Tabs() > 0) Form()->DeleteSingleTable(Form()->TableNo);
  }
}

TEST_F(LookupWindowTest, FixedWidthColumnsThroughAFormatFile) {
  const std::string format = Write("cols.fmt",
                                   "/ two columns after two lines of title\r\n"
                                   "SKIP 2\r\n"
                                   "1-5\tF2\t\r\n"
                                   "\r\n"
                                   "6-12\tS\tName\t[-]\r\n");
  const std::string data = Write("fixed.prn",
                                 "title line\r\nsecond\r\n"
                                 "  1.5Alpha  \r\n"
                                 "   -2 Beta\r\n"
                                 "abc  x\r\n"
                                 "7\r\n");
  ASSERT_EQ(ReadLookupFile(data, format, true), 0) << kov::Run.ErrorCode;
  EXPECT_EQ(Tables.TableRows[tkLookup], 4);
  EXPECT_EQ(Tables.TableCols[tkLookup], 2);
  EXPECT_EQ(Header(1), "Col 1\r");
  EXPECT_EQ(Header(2), "Name\r[-]");
  EXPECT_EQ(Form()->theDataLink(1)->Format.Kind, 1);
  EXPECT_EQ(Form()->theDataLink(1)->Format.Digits, 2);
  EXPECT_EQ(Form()->theDataLink(2)->IsString, 1);
  EXPECT_EQ(Cell(1, 1), 1.5L);
  EXPECT_EQ(Cell(2, 1), -2);
  EXPECT_EQ(Cell(3, 1), BlankValue);  // "abc  " is no number
  EXPECT_EQ(Cell(4, 1), 7);  // a field cut short by the line end reads as far as it goes
  EXPECT_EQ(GetStringConstant(static_cast<int>(Cell(1, 2))), "Alpha  ");
  EXPECT_EQ(GetStringConstant(static_cast<int>(Cell(2, 2))), " Beta");
  EXPECT_EQ(GetStringConstant(static_cast<int>(Cell(4, 2))), "");
  EXPECT_EQ(Tables.TableLists[tkLookup][0]->Name, "fixed");
}

TEST_F(LookupWindowTest, FormatFileErrorsNameTheLine) {
  const std::string data = Write("fixed.prn", "12345\r\n");
  struct Case {
    const char* text;
    const char* line;
    const char* shown;
  };
  const Case cases[] = {
      {"1-5\tF2\r\n", "1", "1-5\tF2"},
      {"1-5\tF2\t\r\n6 12\tA\t\r\n", "2", "6 12\tA\t"},
      {"SKIP x\r\n", "1", "SKIP x"},
      {"1-b\tA\t\r\n", "1", "1-b\tA\t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    kov::Run.ErrorCode = 0;
    const std::string format = Write("bad.fmt", c.text);
    EXPECT_EQ(ReadLookupFile(data, format, true), 669);
    EXPECT_EQ(kov::Run.MessageParams[1], c.line);
    EXPECT_EQ(kov::Run.MessageParams[2], format);
    EXPECT_EQ(kov::Run.MessageParams[3], c.shown);
    EXPECT_EQ(Form(), nullptr);  // nothing was made
  }
  kov::Run.ErrorCode = 0;
  EXPECT_EQ(ReadLookupFile(data, (dir / "none.fmt").string(), true), 256);
}

TEST_F(LookupWindowTest, ReadingAFileAgainReplacesItsTableInPlace) {
  ASSERT_EQ(ReadLookupFile(Write("first.csv", "1\n"), "", true), 0);
  ASSERT_EQ(ReadLookupFile(Write("data.csv", "1,2\n"), "", true), 0);
  ASSERT_EQ(ReadLookupFile(Write("last.csv", "3\n"), "", true), 0);
  EXPECT_EQ(Tabs(), 3);
  EXPECT_EQ(ClearSolutionCalls, 0);
  ASSERT_EQ(ReadLookupFile(Write("data.csv", "7,8\n9,10\n"), "", false), 0);
  ASSERT_EQ(Tabs(), 3);
  EXPECT_EQ(Tables.TableLists[tkLookup][0]->Name, "first");
  EXPECT_EQ(Tables.TableLists[tkLookup][1]->Name, "data");
  EXPECT_EQ(Tables.TableLists[tkLookup][2]->Name, "last");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Tables.TableLists[tkLookup][i]->TableNo, i + 1);
  // The new table is current, in the old one's place, and the solution went.
  EXPECT_EQ(Form()->TableNo, 2);
  EXPECT_EQ(Form()->TabIndex, 1);
  EXPECT_EQ(Tables.TableRows[tkLookup], 2);
  EXPECT_EQ(Cell(2, 2), 10);
  EXPECT_EQ(ClearSolutionCalls, 1);
  // A table is found by the lookup functions through its tab.
  TLookupFileRec* rec = nullptr;
  EXPECT_EQ(FindLookupTable("DATA", rec), -2);
  EXPECT_EQ(rec, nullptr);
  EXPECT_EQ(ColumnNumberByName("column2", nullptr, -2), 2);
  // A tab wins over a file of the same name.
  Write("last.lkt", "");
  Program.SearchDirectories.push_back(dir.Path().string());
  EXPECT_EQ(FindLookupTable("last", rec), -3);
}

TEST_F(LookupWindowTest, FilesThatDoNotReadLeaveTheTablesAsTheyWere) {
  ASSERT_EQ(ReadLookupFile(Write("good.csv", "1,2\n3,4\n"), "", true), 0);
  fs::create_directory(dir / "folder.txt");
  struct Case {
    std::string name;
    std::string text;
    int32_t result;
  };
  const std::vector<Case> cases = {
      // No size line: read as any other text, whose first row is not numbers
      // (nobody to ask how to read it).
      {"bad.txt", "rows 2\n1 2\n", 749},
      // Nothing where the size line belongs: error 368 naming the file.
      {"empty.txt", "\n1 2\n", 368},
      // A first row of names cannot be read unattended.
      {"names.csv", "T,P\n1,2\n", 749},
      {"cut.lkt", std::string("\x06W8.133", 7), 153},
      {"missing.csv", "", 374},
      {"folder.txt", "", 374},
      // A blank column line.
      {"blank.txt", "1 -2\nF2 A\n \n1 2\n", 153},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kov::Run.ErrorCode = 0;
    const std::string path = c.name == "missing.csv" ? (dir / c.name).string()
                             : c.name == "folder.txt" ? (dir / c.name).string()
                                                      : Write(c.name, c.text);
    EXPECT_EQ(ReadLookupFile(path, "", true), c.result);
    EXPECT_GT(kov::Run.ErrorCode, 0);  // the caller's statement ends
    EXPECT_EQ(Tabs(), 1);
    EXPECT_EQ(Form()->TableNo, 1);
    EXPECT_EQ(Tables.TableRows[tkLookup], 2);
    EXPECT_EQ(Cell(2, 2), 4);
  }
}

TEST_F(LookupWindowTest, TextWriterLayouts) {
  ASSERT_EQ(ReadLookupFile(Write("src.txt",
                                 "2 -3\r\nF2 T [C]\r\nE3 P\r\nS0 Who\r\n"
                                 "1.5 1000 'ann'\r\n-2 \t 'bo b'\r\n"),
                           "", true),
            0)
      << kov::Run.ErrorCode;
  struct Case {
    const char* name;
    bool q, a, t, n, e;
    const char* expected;
  };
  // Display texts: F2 gives two decimals; E3 three digits after the point.
  const Case cases[] = {
      {"sized.txt", false, false, false, true, true,
       "2 -3\r\nF2 T [C]\r\nE3 P\r\nS0 Who\r\n1.50\t1.000E+03\t'ann'\r\n-2.00\t\t'bo b'\r\n"},
      {"plain.txt", true, false, false, false, false, "1.50\t1.000E+03\tann\r\n-2.00\t\tbo b\r\n"},
      {"heads.csv", false, false, false, true, false,
       "'T [C]','P','Who'\r\n1.50,1.000E+03,'ann'\r\n-2.00,,'bo b'\r\n"},
      {"turned.txt", false, false, true, true, false,
       "'T [C]'\t1.50\t-2.00\r\n'P'\t1.000E+03\t\r\n'Who'\t'ann'\t'bo b'\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (dir / c.name).string();
    ASSERT_TRUE(WriteLookupFile(path, tkLookup, false, c.q, c.a, c.t, c.n, c.e));
    EXPECT_EQ(Contents(path), c.expected);
  }
  // Appending adds the rows again.
  const std::string path = (dir / "plain.txt").string();
  ASSERT_TRUE(WriteLookupFile(path, tkLookup, false, true, true, false, false, false));
  EXPECT_EQ(Contents(path), std::string(cases[1].expected) + cases[1].expected);
}

TEST_F(LookupWindowTest, RoundTripsThroughEveryForm) {
  ASSERT_EQ(ReadLookupFile(Write("orig.txt",
                                 "3 -3\r\nF3 Temp [K]\r\nE4 Rate\r\nS0 Label\r\n"
                                 "300.25 1.5e-7 'a'\r\n\t\t'b c'\r\n-1 2.25e10 ''\r\n"),
                           "", true),
            0)
      << kov::Run.ErrorCode;
  Tables.TableLists[tkLookup][0]->Description = "three rows";
  for (const char* name : {"copy.lkt", "copy2.txt"}) {
    SCOPED_TRACE(name);
    const std::string path = (dir / name).string();
    const bool sized = std::string(name) == "copy2.txt";
    ASSERT_TRUE(WriteLookupFile(path, tkLookup, true, false, false, false, sized, sized));
    EXPECT_EQ(Form()->Caption, "Lookup Table: " + path);
    // Read by the lookup functions' reader.
    TLookupFileRec* rec = nullptr;
    ASSERT_GT(FindLookupTable(path, rec), 0) << kov::Run.ErrorCode;
    EXPECT_EQ(rec->Rows, 3);
    EXPECT_EQ(rec->Cols, 3);
    EXPECT_EQ(rec->Column(1)->Name, "Temp");
    EXPECT_EQ(rec->Column(1)->Units, "K");
    EXPECT_EQ(rec->Column(2)->Format.Kind, 0);
    EXPECT_NEAR(rec->Value(1, 1), 300.25L, 1e-12);
    EXPECT_NEAR(rec->Value(3, 2), 2.25e10L, 1e-2);
    EXPECT_EQ(rec->Value(2, 1), BlankValue);
    EXPECT_EQ(GetStringConstant(static_cast<int>(rec->Value(2, 3))), "b c");
    EXPECT_EQ(GetStringConstant(static_cast<int>(rec->Value(3, 3))), "");
    // The binary form keeps every bit; the text shows four digits.
    if (!sized) EXPECT_EQ(rec->Value(1, 2), 1.5e-7L);
    else EXPECT_NEAR(rec->Value(1, 2), 1.5e-7L, 1e-20);
  }
  // Separated values go back into the window (quoted texts included).
  const std::string csv = (dir / "copy3.csv").string();
  ASSERT_TRUE(WriteLookupFile(csv, tkLookup, false, false, false, false, false, false));
  ASSERT_EQ(ReadLookupFile(csv, "", true), 0) << kov::Run.ErrorCode;
  EXPECT_EQ(Tabs(), 2);
  EXPECT_NEAR(Cell(1, 1), 300.25L, 1e-12);
  EXPECT_EQ(Cell(2, 1), BlankValue);
  EXPECT_NEAR(Cell(3, 2), 2.25e10L, 1e-2);
  EXPECT_EQ(GetStringConstant(static_cast<int>(Cell(2, 3))), "b c");
  // ...and into the window again: the binary form brings the description.
  ASSERT_EQ(ReadLookupFile((dir / "copy.lkt").string(), "", true), 0) << kov::Run.ErrorCode;
  EXPECT_EQ(Tabs(), 3);
  EXPECT_EQ(Tables.TableLists[tkLookup][2]->Name, "copy");
  EXPECT_EQ(Tables.TableLists[tkLookup][2]->Description, "three rows");
  EXPECT_EQ(Header(1), "Temp\r[K]");
  EXPECT_EQ(Cell(1, 2), 1.5e-7L);
  EXPECT_EQ(Cell(2, 1), BlankValue);
  EXPECT_EQ(GetStringConstant(static_cast<int>(Cell(1, 3))), "a");
}

TEST_F(LookupWindowTest, OldBinaryFilesEndAfterTheRectangle) {
  ASSERT_EQ(ReadLookupFile(Write("src.csv", "1,2\n"), "", true), 0);
  Tables.TableLists[tkLookup][0]->Description = "kept";
  Tables.TableLists[tkLookup][0]->LookupOption = 0;
  const std::string path = (dir / "old.lkt").string();
  ASSERT_TRUE(WriteLookupFile(path, tkLookup, false, false, false, false, false, false));
  std::string bytes = Contents(path);
  // The version header: length byte, "W" and the version text.
  ASSERT_EQ(bytes.substr(1, 6), "W8.133");
  bytes.replace(1, 6, "W4.717");
  Write("old.lkt", bytes);
  ASSERT_EQ(ReadLookupFile(path, "", true), 0) << kov::Run.ErrorCode;
  EXPECT_EQ(Tables.TableLists[tkLookup][1]->Description, "");
  EXPECT_EQ(Tables.TableLists[tkLookup][1]->LookupOption, 1);
  bytes.replace(1, 6, "W4.718");
  Write("old.lkt", bytes);
  ASSERT_EQ(ReadLookupFile(path, "", true), 0) << kov::Run.ErrorCode;
  EXPECT_EQ(Tabs(), 2);  // the table "old" was replaced
  EXPECT_EQ(Tables.TableLists[tkLookup][1]->Description, "kept");
  EXPECT_EQ(Tables.TableLists[tkLookup][1]->LookupOption, 0);
}

TEST_F(LookupWindowTest, WriterThatCannotWriteSaysSo) {
  EXPECT_FALSE(WriteLookupFile((dir / "x.csv").string(), tkLookup, false, false, false, false,
                               false, false));
  EXPECT_EQ(kov::Run.ErrorCode, 304);  // no Lookup window
  ASSERT_EQ(ReadLookupFile(Write("t.csv", "1,2\n"), "", true), 0);
  fs::create_directory(dir / "folder.lkt");
  for (const std::string& target : {(dir / "no" / "such" / "x.lkt").string(),
                                    (dir / "no" / "x.txt").string(), (dir / "folder.lkt").string()}) {
    SCOPED_TRACE(target);
    HeadlessUI().Shown.clear();
    EXPECT_FALSE(WriteLookupFile(target, tkLookup, false, false, false, false, false, false));
    ASSERT_FALSE(HeadlessUI().Shown.empty());
    // A folder is not a regular file: said as every writer says it.
    const bool folder = target.find("folder.lkt") != std::string::npos;
    EXPECT_NE(HeadlessUI().Shown.back().find(folder ? target + " is not read or written: it is a folder"
                                                    : "Can not write to " + target),
              std::string::npos)
        << HeadlessUI().Shown.back();
  }
}

TEST_F(LookupWindowTest, WritingAFileTheCacheHoldsRefreshesIt) {
  ASSERT_EQ(ReadLookupFile(Write("t.csv", "1,2\n"), "", true), 0);
  const std::string path = (dir / "out.csv").string();
  ASSERT_TRUE(WriteLookupFile(path, tkLookup, false, false, false, false, false, false));
  TLookupFileRec* rec = nullptr;
  ASSERT_GT(FindLookupTable(path, rec), 0);
  EXPECT_EQ(rec->Value(1, 2), 2);
  // Changed in the window and written again within the same second.
  Form()->theDataLink(2)->Values[1] = 5;
  ASSERT_TRUE(WriteLookupFile(path, tkLookup, false, false, false, false, false, false));
  ASSERT_GT(FindLookupTable(path, rec), 0);
  EXPECT_EQ(rec->Value(1, 2), 5);
}

}  // namespace

namespace {

// The three-column table (a text column among them) the writer tests start
// from, read into the Lookup window.
void ReadSampleTable(const std::string& path) {
  std::ofstream(path, std::ios::binary) << "3 -3\r\nF3 Temp [K]\r\nE4 Rate\r\nS0 Label\r\n"
                                           "300.25 1.5e-7 'a'\r\n\t\t'b c'\r\n-1 2.25e10 ''\r\n";
  ASSERT_EQ(ReadLookupFile(path, "", true), 0) << kov::Run.ErrorCode;
}

}  // namespace

TEST_F(LookupWindowTest, EveryReaderTakesAWrittenFileAsTheSameTable) {
  // As $SAVELOOKUP writes (size line asked for), in every text form: the
  // lookup functions and the Lookup window read the same rows and columns,
  // and a quoted cell is a text in a text column for both.
  ReadSampleTable((dir / "orig.txt").string());
  for (const char* name : {"copy.dat", "copy.tab", "copy.txt", "copy.csv"}) {
    SCOPED_TRACE(name);
    const std::string path = (dir / name).string();
    ASSERT_EQ(ReadLookupFile((dir / "orig.txt").string(), "", true), 0);
    ASSERT_TRUE(WriteLookupFile(path, tkLookup, false, false, false, false, false, true));
    TLookupFileRec* rec = nullptr;
    const bool csv = std::string(name) == "copy.csv";
    if (!csv) {  // the lookup functions read numbers only from ".CSV"
      ASSERT_GT(FindLookupTable(path, rec), 0)
          << kov::Run.ErrorCode << " " << Contents(path);
      EXPECT_EQ(rec->Rows, 3);
      EXPECT_EQ(rec->Cols, 3);
      EXPECT_EQ(rec->Column(3)->IsString, 1);
      EXPECT_EQ(GetStringConstant(static_cast<int>(rec->Value(2, 3))), "b c");
      EXPECT_NEAR(rec->Value(1, 1), 300.25L, 1e-12);
      EXPECT_EQ(rec->Value(2, 1), BlankValue);
    }
    ASSERT_EQ(ReadLookupFile(path, "", true), 0) << kov::Run.ErrorCode;
    EXPECT_EQ(Tables.TableRows[tkLookup], 3) << Contents(path);
    ASSERT_EQ(Tables.TableCols[tkLookup], 3);
    EXPECT_EQ(Form()->theDataLink(3)->IsString, 1);
    EXPECT_EQ(GetStringConstant(static_cast<int>(Cell(2, 3))), "b c");
    EXPECT_NEAR(Cell(1, 1), 300.25L, 1e-12);
    EXPECT_EQ(Cell(2, 1), BlankValue);
    if (rec) {
      EXPECT_EQ(Cell(3, 2), rec->Value(3, 2));
      EXPECT_EQ(GetStringConstant(static_cast<int>(Cell(1, 3))),
                GetStringConstant(static_cast<int>(rec->Value(1, 3))));
    }
  }
}

// A written lookup file is UTF-8, which the readers take first: a column
// named "Ü°C" and a text "Maß²" (in Windows-1252 the bytes DC B0 and DF B2,
// each valid UTF-8 for another character) read back as written, by the
// Lookup window and by the lookup functions, in every text form. A file
// appended to keeps its encoding: an older Windows-1252 file (its "°C" is
// no UTF-8) stays one.
TEST_F(LookupWindowTest, NamesBeyondAsciiReadBackAsWritten) {
  const std::string column = "\xDC\xB0"
                             "C";                  // Ü°C, the program's text
  const std::string text = "Ma\xDF\xB2";          // Maß²
  const std::string sample = (dir / "sample.txt").string();
  std::ofstream(sample, std::ios::binary) << TextToUtf8("2 -2\r\nF3 " + column + " [\xB0" "C]\r\nS0 " + text +
                                                        "\r\n1.5 '" + text + "'\r\n2.5 'b'\r\n");
  struct Case {
    const char* name;
    bool sizeLine;
    bool named;   // the form carries the column's name back (its column lines)
    bool append;  // to a Windows-1252 file of the same table
  } cases[] = {{"w.txt", true, true, false},   {"w.dat", true, false, false}, {"w.csv", false, false, false},
               {"w.tab", true, false, false}, {"a.txt", false, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (dir / c.name).string();
    ASSERT_EQ(ReadLookupFile(sample, "", true), 0);
    ASSERT_EQ(Header(1).substr(0, column.size()), column);
    std::string before;
    if (c.append) {
      ASSERT_TRUE(WriteLookupFile(path, tkLookup, false, false, false, false, true, false));
      before = Utf8ToText(Contents(path));
      std::ofstream(path, std::ios::binary) << before;  // as an older program wrote it
    }
    ASSERT_TRUE(WriteLookupFile(path, tkLookup, false, false, c.append, false, true, c.sizeLine));
    const std::string bytes = Contents(path);
    if (c.append) {
      EXPECT_EQ(bytes.substr(0, before.size()), before);
      EXPECT_EQ(bytes.substr(before.size()), before) << "appended in the file's own encoding";
      EXPECT_EQ(Utf8ToText(bytes), bytes) << "still read as Windows-1252";
      continue;
    }
    EXPECT_NE(bytes.find(TextToUtf8(column)), std::string::npos) << bytes;
    ASSERT_EQ(ReadLookupFile(path, "", true), 0) << kov::Run.ErrorCode << " " << bytes;
    if (c.named) EXPECT_EQ(Header(1).substr(0, column.size()), column) << Header(1);
    EXPECT_EQ(GetStringConstant(static_cast<int>(Cell(1, 2))), text);
    if (std::string(c.name) != "w.csv") {  // the lookup functions read numbers only from ".CSV"
      TLookupFileRec* rec = nullptr;
      ASSERT_GT(FindLookupTable(path, rec), 0) << kov::Run.ErrorCode << " " << bytes;
      if (c.named) EXPECT_EQ(rec->Column(1)->Name, column);
      EXPECT_EQ(GetStringConstant(static_cast<int>(rec->Value(1, 2))), text);
    }
  }
}

TEST_F(LookupWindowTest, AFailedWriteKeepsTheOldFileAndSaysSo) {
  ReadSampleTable((dir / "orig.txt").string());
  struct Case {
    const char* name;
    bool append;
  };
  const Case cases[] = {{"full.csv", false}, {"full.txt", false}, {"full.lkt", false},
                        {"more.csv", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write(c.name, std::string(5000, 'o') + "\n");
    HeadlessUI().Shown.clear();
    // The disk fills after 16 bytes of the new file.
    SimulateFullDiskAfter(16);
    const bool written = WriteLookupFile(path, tkLookup, false, false, c.append, false, true, true);
    SimulateFullDiskAfter(SIZE_MAX);
    EXPECT_FALSE(written);
    EXPECT_EQ(Contents(path), std::string(5000, 'o') + "\n");
    ASSERT_FALSE(HeadlessUI().Shown.empty());
    EXPECT_NE(HeadlessUI().Shown.back().find("Can not write to " + path), std::string::npos)
        << HeadlessUI().Shown.back();
  }
  // A folder that cannot be made: its parent is a file.
  const std::string blocked = (fs::path(Write("plain", "x")) / "x.csv").string();
  HeadlessUI().Shown.clear();
  EXPECT_FALSE(WriteLookupFile(blocked, tkLookup, false, false, false, false, false, false));
  ASSERT_FALSE(HeadlessUI().Shown.empty());
  EXPECT_NE(HeadlessUI().Shown.back().find("Can not write to " + blocked), std::string::npos);
  // Nothing is left behind but the files written before.
  size_t entries = 0;
  for (const auto& e : fs::directory_iterator(dir.Path())) entries += e.is_regular_file();
  EXPECT_EQ(entries, 6u);  // orig.txt, the four files above, plain
}

TEST_F(LookupWindowTest, CountsNoFileCouldHoldAreRefusedBeforeAnythingIsMade) {
  // Twelve bytes that announce tens of millions of column lines: refused at
  // once by every reader, in a child that could not hold such a table.
  for (const char* text : {"-1 -29999999", "-1 -100000000", "0 99999999", "-1 99999999"}) {
    SCOPED_TRACE(text);
    const std::string path = Write("L.txt", text);
    EXPECT_EXIT(
        {
          kovtest::LimitThisProcess(60, size_t(1) << 30);
          const int32_t window = ReadLookupFile(path, "", true);
          const int32_t windowCode = kov::Run.ErrorCode;
          kov::Run.ErrorCode = 0;
          TLookupFileRec* rec = nullptr;
          const int32_t found = FindLookupTable(path, rec);
          std::_Exit(window == 153 && windowCode == 153 && found == 0 && kov::Run.ErrorCode == 153
                         ? 0
                         : 1);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

TEST_F(LookupWindowTest, WideOneLineFilesAreReadAndWrittenInLinearTime) {
  // 150,000 columns, most of them empty, on one line: a reader or writer that
  // walks the columns again for every column needs minutes; one that goes
  // along them, a second or so. Letting go of so many columns must not
  // recurse through them either. Each child is given a minute of processor
  // time, many times what the linear work takes on a slow machine and a
  // small part of what the quadratic work takes (bench/
  // bench_wide_lookup_files.cpp times the sizes side by side).
  const int32_t columns = 150000;
  std::string line = "1";
  for (int32_t k = 1; k < columns - 1; ++k) line += k % 1000 == 0 ? ",7" : ",";
  line += ",9";
  const std::string path = Write("wide.csv", line + "\n");
  const std::string copy = (dir / "copy.csv").string();
  EXPECT_EXIT(
      {
        kovtest::LimitThisProcess(60, 0);
        const bool read = ReadLookupFile(path, "", true) == 0 && Tables.TableCols[tkLookup] == columns &&
                          Cell(1, 1001) == 7 && Cell(1, 1000) == BlankValue;
        const bool written = WriteLookupFile(copy, tkLookup, false, false, false, false, false, false);
        const std::string text = Contents(copy);
        const auto commas = std::count(text.begin(), text.end(), ',');
        ResetEngineState();  // the tables go, column by column
        std::_Exit(read && written && commas == columns - 1 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  // The lookup functions' reader of numbers: a million columns.
  std::string numbers = "1";
  for (int32_t k = 1; k < 1000000; ++k) numbers += ",2";
  const std::string numeric = Write("numbers.csv", numbers + "\n");
  EXPECT_EXIT(
      {
        kovtest::LimitThisProcess(60, 0);
        TLookupFileRec* rec = nullptr;
        const bool ok = FindLookupTable(numeric, rec) > 0 && rec->Cols == 1000000 &&
                        rec->Value(1, 1000000) == 2;
        LookupFiles.Reset();
        std::_Exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

namespace {
TFileProblemAnswer FileProblemReply;  // a Separator of -1 keeps the one proposed
std::string FileProblemAskedFor;
int FileProblemAsked = 0;
int FileProblemProposedSeparator = -1;
}  // namespace

// A first row that is not numbers opens the file-problem dialog once: its
// answer skips lines (the table keeps only the rows read), changes the
// separator, turns text columns into string columns, or ends the read.
TEST_F(LookupWindowTest, ATextFirstRowAsksHowToReadTheFile) {
  struct Case {
    const char* name;
    const char* text;
    bool ok;
    int skip, separator;
    bool convert;
    int result;  // ReadLookupFile's answer
    int rows, cols;
    std::vector<const char*> cells;  // row by row; a text cell as it reads
  };
  const Case cases[] = {
      // A line of names above the numbers: skip it, with the comma or the
      // TAB chosen, or with the separator proposed (the one the file was
      // first read with), which splits the numbers as before.
      {"names.csv", "x,y\r\n1,2\r\n3,4.5\r\n", true, 1, 2, false, 0, 2, 2, {"1", "2", "3", "4.5"}},
      {"names.dat", "x\ty\r\n1\t2\r\n3\t4.5\r\n", true, 1, 1, false, 0, 2, 2, {"1", "2", "3", "4.5"}},
      {"word.csv", "abc,2\r\n1,3\r\n4,5\r\n7,8\r\n", true, 1, -1, false, 0, 3, 2,
       {"1", "3", "4", "5", "7", "8"}},
      {"word.dat", "abc\t2\r\n1\t3\r\n4\t5\r\n", true, 1, -1, false, 0, 2, 2, {"1", "3", "4", "5"}},
      // The columns are those of the first line read: a line skipped, or a
      // separator chosen, that split differently from the numbers below them
      // loses none of their columns.
      {"semicolons.csv", "x;y;z\r\n1;2;3\r\n4;5;6\r\n", true, 1, 4, false, 0, 2, 3,
       {"1", "2", "3", "4", "5", "6"}},
      {"title.csv", "Water data\r\n1,2,3\r\n4,5,6\r\n", true, 1, -1, false, 0, 2, 3,
       {"1", "2", "3", "4", "5", "6"}},
      {"tabs.dat", "a b\r\n1\t2\t3\r\n", true, 1, 1, false, 0, 1, 3, {"1", "2", "3"}},
      // Text columns kept as texts, numbers beside them as numbers.
      {"texts.csv", "a,1\r\nb,2\r\n", true, 0, -1, true, 0, 2, 2, {"'a'", "1", "'b'", "2"}},
      // A ";" separator: blanks inside a cell belong to it.
      {"semi.dat", "p q;1\r\nr s;2\r\n", true, 0, 4, true, 0, 2, 2, {"'p q'", "1", "'r s'", "2"}},
      // OK without any choice, and Cancel: nothing is read.
      {"plain.csv", "a,1\r\n", true, 0, -1, false, 58, 0, 0, {}},
      {"cancel.csv", "x,y\r\n1,2\r\n", false, 0, 1, false, 749, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetEngineState();
    SetFileProblemDialog([](const std::string& file, TFileProblemAnswer& a) {
      ++FileProblemAsked;
      FileProblemAskedFor = file;
      FileProblemProposedSeparator = a.Separator;
      const int proposed = a.Separator;
      a = FileProblemReply;
      if (a.Separator == -1) a.Separator = proposed;
    });
    FileProblemReply = TFileProblemAnswer{c.ok, c.skip, c.separator, c.convert};
    FileProblemAsked = 0;
    const std::string path = Write(c.name, c.text);
    EXPECT_EQ(ReadLookupFile(path, "", true), c.result);
    EXPECT_EQ(FileProblemAsked, 1);
    EXPECT_EQ(FileProblemAskedFor, path);
    // The file was first read with any of blank, TAB and the list separator.
    EXPECT_EQ(FileProblemProposedSeparator, 0);
    if (c.result != 0) {
      EXPECT_EQ(Tabs(), 0);
      continue;
    }
    ASSERT_EQ(Tables.TableRows[tkLookup], c.rows);
    ASSERT_EQ(Tables.TableCols[tkLookup], c.cols);
    for (int r = 1; r <= c.rows; ++r)
      for (int k = 1; k <= c.cols; ++k) {
        const std::string want = c.cells[(r - 1) * c.cols + k - 1];
        TTableColumn* col = Form()->theDataLink(k);
        if (want[0] == '\'') {
          EXPECT_EQ(col->Format.Kind, 4);
          EXPECT_EQ(Workspace.StringConstants[static_cast<int>(Cell(r, k))], want.substr(1, want.size() - 2));
        } else {
          EXPECT_EQ(Cell(r, k), std::strtold(want.c_str(), nullptr));
        }
      }
  }
  SetFileProblemDialog(nullptr);
}
