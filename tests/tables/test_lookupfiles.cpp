// Lookup files as the lookup functions reach them: resolving a table name,
// the cache of files read, the text forms, the binary form, reloading a
// changed file and column arguments.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "HeldClock.h"
#include "TestTempFolder.h"
#include "e2e/E2eSupport.h"
#include "app/CommandState.h"
#include "core/BinaryIO.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"
#include "tables/LookupFileIO.h"
#include "tables/LookupFiles.h"

using namespace kov;
namespace fs = std::filesystem;

namespace {

class LookupFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEngineState();
    kov::Run.ErrorCode = 0;
  }
  void TearDown() override { LookupFiles.Reset(); }

  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::string WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  // Moves the file's date by Seconds so that a reload sees a change.
  static void Touch(const std::string& path, int seconds) {
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(seconds));
  }
  // The record of Name, read through FindLookupTable; null on failure.
  TLookupFileRec* Find(const std::string& name, int32_t* number = nullptr) {
    TLookupFileRec* rec = nullptr;
    const int32_t n = FindLookupTable(name, rec);
    if (number) *number = n;
    return n > 0 ? rec : nullptr;
  }

  kovtest::TTempFolder dir{"lookupfiles"};
};

// ---- ".CSV"

TEST_F(LookupFilesTest, CsvValuesSeparatorsAndShortRows) {
  struct Case {
    const char* text;
    int rows, cols;
    std::vector<long double> values;  // row by row
  };
  const Case cases[] = {
      {"1,2\r\n3,4.5\r\n", 2, 2, {1, 2, 3, 4.5L}},
      // A blank after a separator is dropped.
      {"1, 2\n-3e2,+.5\n", 2, 2, {1, 2, -300, 0.5L}},
      // TAB after the first character: every row is split at TABs (the
      // comma then belongs to a field and is no separator).
      {"1\t2\n3\t4", 2, 2, {1, 2, 3, 4}},
      // A row with fewer fields leaves its last cells empty.
      {"1,2,3\n7\n", 2, 3, {1, 2, 3, 7, BlankValue, BlankValue}},
      // A separator as the last character starts an empty last cell.
      {"5,\n6,\n", 2, 2, {5, BlankValue, 6, BlankValue}},
      // An empty line ends the data: the rows from it on stay empty.
      {"1,2\n\n3,4\n", 3, 2, {1, 2, BlankValue, BlankValue, BlankValue, BlankValue}},
      // Two separators in a row give an empty cell; a quoted cell is a text.
      {"1,,3\n4,5,6\n", 2, 3, {1, BlankValue, 3, 4, 5, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    LookupFiles.Reset();
    Write("t.csv", c.text);
    TLookupFileRec* rec = Find((dir / "t.csv").string());
    ASSERT_NE(rec, nullptr) << kov::Run.ErrorCode;
    EXPECT_EQ(rec->Rows, c.rows);
    EXPECT_EQ(rec->Cols, c.cols);
    for (int r = 1; r <= c.rows; ++r)
      for (int k = 1; k <= c.cols; ++k)
        EXPECT_EQ(rec->Value(r, k), c.values[(r - 1) * c.cols + (k - 1)]) << r << "," << k;
    EXPECT_EQ(rec->Column(1)->Name, "Column1");
    EXPECT_EQ(rec->Column(1)->Format.Kind, 3);
    EXPECT_EQ(rec->Column(1)->Format.Digits, 3);
  }
}

TEST_F(LookupFilesTest, CsvBadFieldIsError370WithPositionAndLoadsNothing) {
  struct Case {
    const char* text;
    const char* position;
    const char* field;
  };
  const Case cases[] = {
      {"1,2x\n", "2", "2x"},
      {"1,2\n3,4e\n", "3", "4e"},
      {"1,2\n3,-\n", "2", "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    LookupFiles.Reset();
    HeadlessUI().Shown.clear();
    kov::Run.ErrorCode = 0;
    const std::string path = Write("bad.csv", c.text);
    int32_t n = -1;
    EXPECT_EQ(Find(path, &n), nullptr);
    EXPECT_EQ(n, 0);
    // The error stays pending for the caller to report once (with the
    // equation that named the file), not as "cancelled" after a box.
    EXPECT_EQ(kov::Run.ErrorCode, 370);
    EXPECT_EQ(LookupFiles.List, nullptr);  // the failed record is gone
    EXPECT_TRUE(HeadlessUI().Shown.empty());
    const std::string expected = std::string("An illegal character was encountered in position ") +
                                 c.position + " of the string " + c.field + " while reading " +
                                 path + ".";
    EXPECT_NE(MessageText(370).find(expected), std::string::npos) << MessageText(370);
  }
}

// ---- The row-and-column-count form

TEST_F(LookupFilesTest, CountedTextWithColumnLines) {
  // -1 rows: counted from the file (3 lines after the first, less the two
  // column lines... here 2 column lines and 3 data lines).
  const std::string path = Write("t.txt",
                                 "-1 -2 comment\r\n"
                                 "F3 T [C]\r\n"
                                 "  e2 Pressure [kPa\r\n"
                                 "1 2\r\n"
                                 "3\t\t\r\n"
                                 "5 'six'\r\n");
  TLookupFileRec* rec = Find(path);
  ASSERT_NE(rec, nullptr) << kov::Run.ErrorCode;
  EXPECT_EQ(rec->Rows, 3);
  EXPECT_EQ(rec->Cols, 2);
  const TLookupColumnRec* t = rec->Column(1);
  const TLookupColumnRec* p = rec->Column(2);
  EXPECT_EQ(t->Name, "T");
  EXPECT_EQ(t->Units, "C");
  EXPECT_EQ(t->Format.Kind, 1);
  EXPECT_EQ(t->Format.Digits, 3);
  EXPECT_EQ(p->Name, "Pressure");
  EXPECT_EQ(p->Units, "kPa");  // no closing bracket: to the end
  EXPECT_EQ(p->Format.Digits, 2);
  EXPECT_EQ(rec->Value(1, 1), 1);
  EXPECT_EQ(rec->Value(1, 2), 2);
  EXPECT_EQ(rec->Value(2, 1), 3);
  // Two TABs in a row give an empty cell.
  EXPECT_EQ(rec->Value(2, 2), BlankValue);
  EXPECT_EQ(rec->Value(3, 1), 5);
  // A quoted field is a text cell: the index of its text.
  EXPECT_EQ(GetStringConstant(static_cast<int>(rec->Value(3, 2))), "six");
  EXPECT_EQ(p->Format.Kind, 4);
}

TEST_F(LookupFilesTest, CountedTextRowsSpanLinesAndLineEndsOfEveryKind) {
  // 3 rows, 2 columns; the first row's second value is on the next line,
  // since line ends count as blanks; the file uses bare LF line ends, which
  // must not swallow a row; the short header line leaves no name.
  const std::string path = Write("t.txt", "3 -2\nA\nS  Name\n1\n2\n3 4\n5 6\n");
  TLookupFileRec* rec = Find(path);
  ASSERT_NE(rec, nullptr) << kov::Run.ErrorCode;
  EXPECT_EQ(rec->Column(1)->Name, "");
  EXPECT_EQ(rec->Column(2)->Name, "Name");
  EXPECT_EQ(rec->Column(2)->IsString, 1);
  EXPECT_EQ(rec->Value(1, 1), 1);
  EXPECT_EQ(rec->Value(1, 2), 2);
  EXPECT_EQ(rec->Value(2, 1), 3);
  EXPECT_EQ(rec->Value(2, 2), 4);
  EXPECT_EQ(rec->Value(3, 1), 5);
  EXPECT_EQ(rec->Value(3, 2), 6);
}

// The format part of a column line, read alike by the cache and the Lookup
// window.
TEST(ColumnLineFormat, LetterDigitsAndHeaderText) {
  struct Case {
    const char* line;
    bool ok;
    int kind, digits;
    const char* rest;
  } cases[] = {
      {"F3 T [C]", true, 1, 3, "T [C]"},
      {"  e2 Pressure [kPa\t \r", true, 0, 2, "Pressure [kPa"},
      {"s0 Name", true, 4, 0, "Name"},
      {"Ax  Wide", true, 3, 3, " Wide"},  // no digit: 3; the text as it stands
      {"F", true, 1, 3, ""},
      {" \t ", false, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TDisplayFormat format;
    std::string rest;
    ASSERT_EQ(ReadColumnLineFormat(c.line, format, rest), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(format.Kind, c.kind);
    EXPECT_EQ(format.Digits, c.digits);
    EXPECT_EQ(rest, c.rest);
  }
}

TEST_F(LookupFilesTest, CountedTextErrors) {
  struct Case {
    const char* text;
    int32_t code;
    const char* param1;
  };
  const Case cases[] = {
      {"2 2\n1 2\n3 x\n", 355, "in row 2"},
      {"1 1\n'open\n", 162, ""},
      // No size line: read as any other text, whose first cell is no number
      // (error 370 at its first character).
      {"two 2\n1 2\n", 370, "1"},
      {"", 368, "106"},
      // An empty column line: the file is malformed.
      {"1 -2\nF2 A\n\n1 2\n", 153, ""},
      // Counts no file of this size could mean are refused unallocated.
      {"999999999 99\n1 2\n", 153, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    LookupFiles.Reset();
    kov::Run.ErrorCode = 0;
    kov::Run.MessageParams[1].clear();
    int32_t n = -1;
    EXPECT_EQ(Find(Write("e.txt", c.text), &n), nullptr);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(kov::Run.ErrorCode, c.code);
    EXPECT_EQ(kov::Run.MessageParams[1], c.param1);
    EXPECT_EQ(LookupFiles.List, nullptr);
  }
}

TEST_F(LookupFilesTest, CountedTextWithFewerLinesThanRowsLeavesBlankRows) {
  TLookupFileRec* rec = Find(Write("few.txt", "4 1\n1\n2\n"));
  ASSERT_NE(rec, nullptr) << kov::Run.ErrorCode;
  EXPECT_EQ(rec->Rows, 4);
  EXPECT_EQ(rec->Value(2, 1), 2);
  EXPECT_EQ(rec->Value(4, 1), BlankValue);
}

// ---- ".LKT"

// A binary lookup file built byte by byte: a column "X" with units m and a
// string column "Name", two rows.
std::vector<uint8_t> HandMadeLkt() {
  std::vector<uint8_t> b(16, 0);
  b[0] = 6;
  const std::string ver = "W8.133";
  std::copy(ver.begin(), ver.end(), b.begin() + 1);
  auto i16 = [&](int v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
  };
  auto i32 = [&](int v) {
    for (int k = 0; k < 4; ++k) b.push_back((v >> (8 * k)) & 0xFF);
  };
  auto ext = [&](long double x) {
    uint8_t raw[10];
    WriteExtended(raw, x);
    b.insert(b.end(), raw, raw + 10);
  };
  auto header = [&](const std::string& text) {
    b.push_back(static_cast<uint8_t>(text.size()));
    for (char c : text) b.push_back(static_cast<uint8_t>(c));
    for (size_t k = text.size(); k < 30; ++k) b.push_back(0);
  };
  i16(-2);  // two columns, string cells follow
  b.push_back(5);
  for (char c : std::string("T8.13")) b.push_back(c);
  for (int k = 0; k < 10; ++k) b.push_back(0);
  i16(2);  // two rows
  header(std::string("X\r[m]\n") + char(120));
  ext(1.5L);
  ext(9.99E98L);  // the old empty-cell mark
  b.push_back(1);
  b.push_back(1);
  b.push_back(1);  // fixed, 4 digits
  i16(4);
  header(std::string("Name\n") + char(90) + char(3));
  ext(0);
  ext(0);
  b.push_back(1);
  b.push_back(1);
  b.push_back(4);  // string
  i16(0);
  i32(4);
  b.push_back(3);
  for (char c : std::string("abc")) b.push_back(c);
  i32(1);
  b.push_back(0);
  return b;
}

TEST_F(LookupFilesTest, LktReadFieldByField) {
  const std::string path = WriteBytes("hand.lkt", HandMadeLkt());
  TLookupFileRec* rec = Find(path);
  ASSERT_NE(rec, nullptr) << kov::Run.ErrorCode;
  EXPECT_EQ(rec->Rows, 2);
  EXPECT_EQ(rec->Cols, 2);
  EXPECT_EQ(rec->Column(1)->Name, "X");
  EXPECT_EQ(rec->Column(1)->Units, "m");
  EXPECT_EQ(rec->Column(1)->Format.Kind, 1);
  EXPECT_EQ(rec->Column(1)->Format.Digits, 4);
  EXPECT_EQ(rec->Value(1, 1), 1.5L);
  EXPECT_EQ(rec->Value(2, 1), BlankValue);
  EXPECT_EQ(rec->Column(2)->Name, "Name");  // width and colour bytes removed
  EXPECT_EQ(rec->Column(2)->IsString, 1);
  EXPECT_EQ(GetStringConstant(static_cast<int>(rec->Value(1, 2))), "abc");
  EXPECT_EQ(GetStringConstant(static_cast<int>(rec->Value(2, 2))), "");
}

TEST_F(LookupFilesTest, LktBlockRoundTripWithLongRowCount) {
  // 32,770 rows need the long row count; row display records follow
  // because one row has a border.
  TParsedTable t;
  t.Rows = 32770;
  t.RowInfo.assign(t.Rows, TTableRowInfo());
  t.RowInfo[4].Border = 1;
  TParsedColumn c;
  c.Header = "Speed\r[m/s]";
  c.Format.Kind = 0;
  c.Format.Digits = 5;
  for (int r = 1; r <= t.Rows; ++r) c.Values.push_back(r * 0.25L);
  c.Values[9] = BlankValue;
  c.Flags.assign(t.Rows, 1);
  t.Columns.push_back(c);
  TByteWriter w;
  w.Zeros(16);
  WriteLookupTableBlock(w, t);
  // 16 + 2 + 2 + 4 (long count) + 4 x rows + 31 + 11 x rows + 3
  EXPECT_EQ(w.Size(), 16u + 2 + 2 + 4 + 4u * 32770 + 31 + 11u * 32770 + 3);
  const std::string path = WriteBytes("long.lkt", w.Data);
  TLookupFileRec* rec = Find(path);
  ASSERT_NE(rec, nullptr) << kov::Run.ErrorCode;
  EXPECT_EQ(rec->Rows, 32770);
  EXPECT_EQ(rec->Column(1)->Name, "Speed");
  EXPECT_EQ(rec->Column(1)->Units, "m/s");
  EXPECT_EQ(rec->Value(1, 1), 0.25L);
  EXPECT_EQ(rec->Value(32770, 1), 8192.5L);
  EXPECT_EQ(rec->Value(10, 1), BlankValue);
}

TEST_F(LookupFilesTest, MalformedFilesAreRefusedAndLeaveNoRecord) {
  std::vector<uint8_t> cut = HandMadeLkt();
  cut.resize(cut.size() - 30);
  std::vector<uint8_t> noRows = HandMadeLkt();
  noRows[16 + 2 + 16] = 0;  // row count 0
  std::vector<uint8_t> hugeCounts(16, 0);
  for (uint8_t v : {0x10, 0x00, 0x03, 0x80, 0xFF, 0xFF, 0xFF, 0x7F}) hugeCounts.push_back(v);
  struct Case {
    std::string name;
    std::vector<uint8_t> bytes;
    int32_t code;
  };
  const Case cases[] = {
      {"cut.lkt", cut, 153},
      {"norows.lkt", noRows, 801},
      {"huge.lkt", hugeCounts, 153},
      {"short.lkt", {1, 2, 3}, 153},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kov::Run.ErrorCode = 0;
    int32_t n = -1;
    EXPECT_EQ(Find(WriteBytes(c.name, c.bytes), &n), nullptr);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(kov::Run.ErrorCode, c.code);
    EXPECT_EQ(LookupFiles.List, nullptr);
  }
  // A folder with a lookup file's name is no lookup file.
  fs::create_directory(dir / "folder.lkt");
  kov::Run.ErrorCode = 0;
  EXPECT_EQ(Find((dir / "folder.lkt").string()), nullptr);
  EXPECT_EQ(kov::Run.ErrorCode, 354);
  // A file too large to be held is refused before it is read (sparse).
  const std::string big = (dir / "big.csv").string();
  std::ofstream(big) << "1\n";
  fs::resize_file(big, MaxLookupFileBytes + 10);
  kov::Run.ErrorCode = 0;
  EXPECT_EQ(Find(big), nullptr);
  EXPECT_EQ(kov::Run.ErrorCode, 355);
  EXPECT_EQ(kov::Run.MessageParams[1], "8");
}

// ---- Resolving names and the cache

TEST_F(LookupFilesTest, FindLookupTableResults) {
  // Parametric in any case, without a record.
  for (const char* name : {"Parametric", "PARAMETRIC", "parametric  "}) {
    TLookupFileRec* rec = reinterpret_cast<TLookupFileRec*>(1);
    EXPECT_EQ(FindLookupTable(name, rec), ParametricTableRef);
    EXPECT_EQ(rec, nullptr);
  }
  // Not found anywhere: 0 and message 354 with the name as given.
  TLookupFileRec* rec = nullptr;
  EXPECT_EQ(FindLookupTable("nosuch", rec), 0);
  EXPECT_EQ(kov::Run.ErrorCode, 354);
  EXPECT_EQ(kov::Run.MessageParams[1], "nosuch");
  kov::Run.ErrorCode = 0;
  // Files: numbered in the order first used; the same file by its bare name
  // (".LKT" added, found along the search folders), by its full path or in
  // another letter case gives the same number without a second record.
  WriteBytes("first.lkt", HandMadeLkt());
  Write("second.csv", "1,2\n");
  Program.SearchDirectories.push_back(dir.Path().string());
  int32_t a = 0, b = 0, c = 0, d = 0;
  ASSERT_NE(Find("first", &a), nullptr) << kov::Run.ErrorCode;
  ASSERT_NE(Find("second.csv", &b), nullptr) << kov::Run.ErrorCode;
  ASSERT_NE(Find((dir / "first.lkt").string(), &c), nullptr);
  ASSERT_NE(Find("SECOND.CSV", &d), nullptr);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(c, 1);
  EXPECT_EQ(d, 2);
  EXPECT_EQ(LookupFileByTag(2), Find("second.csv"));
  int records = 0;
  for (TLookupFileRec* r = LookupFiles.List.get(); r; r = r->Next.get()) ++records;
  EXPECT_EQ(records, 2);
  // A string variable's text names "Parametric": that is a file then.
  SetLookupStringVariableHook([](const std::string&) { return std::string("Parametric"); });
  kov::Run.ErrorCode = 0;
  EXPECT_EQ(FindLookupTable("T$", rec), 0);
  EXPECT_EQ(kov::Run.ErrorCode, 354);
  Write("Parametric.LKT", "");
  SetLookupStringVariableHook([](const std::string&) { return std::string("second.csv"); });
  kov::Run.ErrorCode = 0;
  EXPECT_EQ(FindLookupTable("T$[2]", rec), 2);
  SetLookupStringVariableHook(nullptr);
}

// A file-system name (found, listed, chosen) is used as the file system has
// it: bytes that are not UTF-8, letters beyond the program's text, a name
// whose letters are the UTF-8 of others. A name the equations write (the
// program's text) is the file of that text's name: "\xC3\xA9" there is the
// file "\xC3\x83\xC2\xA9", not the file "\xC3\xA9" its bytes would be read as.
TEST_F(LookupFilesTest, FileSystemNamesAreUsedAsTheyAreAndTextNamesConvertedOnce) {
  fs::create_directories(dir / "\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB5\xD0\xBA\xD1\x82");
  // The search finds a file whose name is not UTF-8 under that name.
  const std::string latin1 = Write("caf\xE9.csv", "1,5\n");
  EXPECT_EQ(LocateLookupFile(latin1), latin1);
  for (const char* name : {"\xD0\x91\xD0\xB0\xD0\xBA" "2.csv", "\xC3\x83\xC2\xA9.csv",
                           "\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB5\xD0\xBA\xD1\x82/\xF0\x9F\x93\x81.csv"}) {
    const std::string path = Write(name, "1,5\n2,6\n3,7\n");
    EXPECT_EQ(LocateLookupFile(path), path) << name;
    std::vector<uint8_t> bytes;
    int io = -1;
    EXPECT_TRUE(LoadLookupFileBytes(path, bytes, io)) << name << " " << io;
    EXPECT_EQ(bytes.size(), 12u) << name;
    TLookupFileRec* rec = nullptr;
    EXPECT_GT(FindLookupFileTable(path, "x", rec), 0) << name << " " << kov::Run.ErrorCode;
    EXPECT_TRUE(rec && rec->Rows == 3) << name;
    kov::Run.ErrorCode = 0;
  }
  // Text names, found along the search folders; each has a decoy of the
  // other reading of its bytes.
  LookupFiles.Reset();
  Program.SearchDirectories.push_back(dir.Path().string());
  struct {
    const char* text;   // as the equations hold it
    const char* file;   // the file it names
    const char* decoy;  // the file a guess at the bytes would find
  } const cases[] = {
      {"\xC3\xA9.csv", "\xC3\x83\xC2\xA9.csv", "\xC3\xA9.csv"},
      {"Messung \xDC\xB0" "C.csv", "Messung \xC3\x9C\xC2\xB0" "C.csv", "Messung \xDC\xB0" "C.csv"},
      {"Ma\xDF\xB2.csv", "Ma\xC3\x9F\xC2\xB2.csv", "Ma\xDF\xB2.csv"},
  };
  for (const auto& c : cases) {
    Write(c.file, "1,5\n2,6\n3,7\n4,8\n");
    Write(c.decoy, "1,5\n");
    TLookupFileRec* rec = Find(c.text);
    ASSERT_NE(rec, nullptr) << c.text << " " << kov::Run.ErrorCode;
    EXPECT_EQ(rec->Rows, 4) << c.text;
    EXPECT_EQ(fs::path(rec->FileName).filename().string(), c.file);
  }
}

TEST_F(LookupFilesTest, ChangedFileIsReloadedInPlace) {
  // The program's clock stands still: the check's time moved back below
  // says exactly how long ago it was.
  const kovtest::THeldClock clock;
  const std::string path = Write("r.csv", "1,2\n");
  int32_t n = 0;
  TLookupFileRec* rec = Find(path, &n);
  ASSERT_NE(rec, nullptr);
  // Changed on disk: the first use more than 100 ms after the last check
  // reads it again into the same record with the same number.
  Write("r.csv", "10,20\n30,40\n");
  Touch(path, 5);
  rec->LastCheck -= 1000;
  int32_t again = 0;
  EXPECT_EQ(Find(path, &again), rec);
  EXPECT_EQ(again, n);
  EXPECT_EQ(rec->Rows, 2);
  EXPECT_EQ(rec->Value(2, 2), 40);
  // Within 100 ms of the last check the date is not looked at.
  Write("r.csv", "7\n");
  Touch(path, 10);
  EXPECT_EQ(Find(path), rec);
  EXPECT_EQ(rec->Value(1, 1), 10);
  // Now malformed: the error is reported and the values stay as they were.
  Write("r.csv", "1,zz\n");
  Touch(path, 15);
  rec->LastCheck -= 1000;
  HeadlessUI().Shown.clear();
  EXPECT_EQ(Find(path), nullptr);
  EXPECT_EQ(kov::Run.ErrorCode, 370);
  EXPECT_EQ(LookupFileByTag(n), rec);
  EXPECT_EQ(rec->Rows, 2);
  EXPECT_EQ(rec->Value(2, 2), 40);
  // A deleted file keeps its cached values.
  fs::remove(path);
  rec->LastCheck -= 1000;
  kov::Run.ErrorCode = 0;
  EXPECT_EQ(Find(path), rec);
  EXPECT_EQ(rec->Value(1, 2), 20);
}

TEST_F(LookupFilesTest, WorkspaceResetKeepsLibraryFilesWithTheirNumbers) {
  const std::string a = Write("a.csv", "1\n"), b = Write("b.csv", "2\n"), c = Write("c.csv", "3\n");
  ASSERT_NE(Find(a), nullptr);
  Workspace.LoadingLibrary = true;
  ASSERT_NE(Find(b), nullptr);
  Workspace.LoadingLibrary = false;
  ASSERT_NE(Find(c), nullptr);
  LookupFiles.ReleaseUnkept();
  ASSERT_NE(LookupFiles.List, nullptr);
  EXPECT_EQ(LookupFiles.List->Tag, 2);
  EXPECT_EQ(LookupFiles.List->Next, nullptr);
  // A new file gets a number no kept record has.
  int32_t n = 0;
  ASSERT_NE(Find(a, &n), nullptr);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(LookupFileByTag(2)->Value(1, 1), 2);
}

// ---- Column arguments and statistics

TEST_F(LookupFilesTest, ColumnArgumentsByNumberAndName) {
  TLookupFileRec* rec = Find(Write("c.txt", "1 -2\nA3 Temp [C]\nA3 Pres\n1 2\n"));
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(ColumnValueArgument(AddStringConstant("#2"), rec, 1), 2);
  EXPECT_EQ(ColumnValueArgument(AddStringConstant("#2.5"), rec, 1), 2.5L);  // not rounded
  EXPECT_EQ(ColumnValueArgument(AddStringConstant("pres"), rec, 1), 2);
  EXPECT_EQ(ColumnNumberByName("TEMP", rec, 1), 1);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(ColumnValueArgument(AddStringConstant("#two"), rec, 1), BlankValue);
  EXPECT_EQ(kov::Run.ErrorCode, 326);
  EXPECT_EQ(kov::Run.MessageParams[1], "#two");
  kov::Run.ErrorCode = 0;
  EXPECT_EQ(ColumnNumberByName("Volume", rec, 1), 0);
  EXPECT_EQ(kov::Run.ErrorCode, 356);
  EXPECT_EQ(kov::Run.MessageParams[1], "Volume");
  // Without a file record the table window must exist.
  kov::Run.ErrorCode = 0;
  EXPECT_EQ(ColumnNumberByName("x", nullptr, -1), 0);
  EXPECT_EQ(kov::Run.ErrorCode, 304);
  EXPECT_EQ(kov::Run.MessageParams[1], "Lookup");
  kov::Run.ErrorCode = 0;
  EXPECT_EQ(ColumnNumberByName("x", nullptr, ParametricTableRef), 0);
  EXPECT_EQ(kov::Run.MessageParams[1], "Parametric");
}

TEST_F(LookupFilesTest, ColumnStatistics) {
  // Column 1: 2, 4, blank, 4, 5, 7 (blank skipped).
  TLookupFileRec* rec = Find(Write("s.txt", "6 2\n2 'a'\n4 'b'\n\t\t\n4 'c'\n5 'd'\n7 'e'\n"));
  ASSERT_NE(rec, nullptr) << kov::Run.ErrorCode;
  ASSERT_EQ(rec->Value(3, 1), BlankValue);
  // Values 2, 4, 4, 5, 7: sum 22, mean 4.4, squares of deviations
  // 5.76 + 0.16 + 0.16 + 0.36 + 6.76 = 13.2, s = sqrt(13.2 / 4) = sqrt(3.3).
  EXPECT_NEAR(LookupFileStatistic(rec, 0, "", 1, 1, 6), 22, 1e-15);
  EXPECT_NEAR(LookupFileStatistic(rec, 1, "COLUMN1", 0, 1, 6), 4.4, 1e-15);
  EXPECT_NEAR(LookupFileStatistic(rec, 2, "", 1, 1, 6), std::sqrt(3.3L), 1e-15);
  EXPECT_EQ(LookupFileStatistic(rec, 3, "", 1, 1, 6), 2);
  EXPECT_EQ(LookupFileStatistic(rec, 4, "", 1, 1, 6), 7);
  // Reversed limits are exchanged: rows 2..5 hold 4, 4, 5.
  EXPECT_EQ(LookupFileStatistic(rec, 4, "", 1, 5, 2), 5);
  // The last row alone is that row: 7 (not rows 5..6), for every statistic.
  EXPECT_NEAR(LookupFileStatistic(rec, 0, "", 1, 6, 6), 7, 1e-15);
  EXPECT_EQ(LookupFileStatistic(rec, 3, "", 1, 6, 6), 7);
  EXPECT_EQ(LookupFileStatistic(rec, 1, "", 1, 9, 6), 7);
  // Rows 4..9 are limited to 4..6: 4, 5, 7.
  EXPECT_NEAR(LookupFileStatistic(rec, 0, "", 1, 4, 9), 16, 1e-15);
  // One value: standard deviation 0, no warning.
  EXPECT_EQ(LookupFileStatistic(rec, 2, "", 1, 3, 4), 0);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(LookupFileStatistic(rec, 0, "nope", 0, 1, 6), -999);
  EXPECT_EQ(kov::Run.ErrorCode, 161);
  kov::Run.ErrorCode = 0;
  EXPECT_EQ(LookupFileStatistic(rec, 0, "", 3, 1, 6), -999);
  EXPECT_EQ(kov::Run.ErrorCode, 169);
}

}  // namespace

namespace {

// A table argument held by a string variable of the equations.
TEST(LookupFilesThroughEquations, StringVariableNamesTheFile) {
  kovtest::SolveFresh("T$ = 'numbers.csv'\nU$ = 'Parametric'\nx = 1\n");
  kovtest::TTempFolder dir("lookupvar");
  std::ofstream((dir / "numbers.csv").string(), std::ios::binary) << "4,5\n";
  kov::Program.SearchDirectories.push_back(dir.Path().string());
  kov::Run.ErrorCode = 0;
  TLookupFileRec* rec = nullptr;
  EXPECT_EQ(FindLookupTable("T$", rec), 1) << kov::Run.ErrorCode;
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->Value(1, 2), 5);
  // Held by a variable, "Parametric" is the name of a file.
  EXPECT_EQ(FindLookupTable("U$", rec), 0);
  EXPECT_EQ(kov::Run.ErrorCode, 354);
  LookupFiles.Reset();
  // So it is when a lookup function reads the variable as it runs: the file
  // is missing (354), where the Parametric table was meant before (66).
  const kov::TBatchResult r = kovtest::SolveFresh("U$ = 'Parametric'\nx = Lookup(U$, 1, 1)\n");
  EXPECT_EQ(r.MessageNumber, 354) << r.ErrorOutput;
  EXPECT_NE(r.ErrorOutput.find("with name Parametric.LKT was not found"), std::string::npos) << r.ErrorOutput;
  LookupFiles.Reset();
}

}  // namespace
