#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TestTempFolder.h"
#include "TablesFixture.h"
#include "core/BinaryIO.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "tables/LookupFileIO.h"
#include "tables/TableFiles.h"

namespace kovtest {
namespace {

using kov::BlankValue;
using kov::Extended;
using kov::Tables;

std::string FileText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteText(const std::filesystem::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

TEST(TableNumberTextTest, ScientificWithFourExponentDigitsInTheField) {
  struct Case { Extended x; int width; const char* text; } cases[] = {
      {1.5L, 14, " 1.50000E+0000"},
      {-2.5E-10L, 14, "-2.50000E-0010"},
      {1234.5L, 20, " 1.23450000000E+0003"},
      {BlankValue, 14, " 9.99000E+3998"},  // an empty cell
      {0.0L, 14, " 0.00000E+0000"},
  };
  for (const Case& c : cases) EXPECT_EQ(kov::TableNumberText(c.x, c.width), c.text) << c.text;
}

class TableFilesTest : public TablesTest {
 protected:
  TTempFolder dir{"table_files"};

  // A parametric table x, y, z$ of 3 runs with a sum row shown.
  kov::TTableForm* MakeSample() {
    kov::Settings.Preferences.TableSumRow = 1;
    kov::TTableForm* f = MakeParametric({"x", "y", "z$"}, 3, "Sample");
    f->SetmyCell(0, 1, 1.5L, 1, 1, 1);
    f->SetmyCell(0, 1, -2.25L, 2, 1, 1);
    f->SetmyCell(0, 1, 3.0L, 1, 2, 0);
    f->SetmyCell(0, 1, kov::AddStringConstant("abc"), 2, 3, 1);
    for (int c = 1; c <= 3; ++c) f->FillSumAvg(c);
    return f;
  }
};

TEST_F(TableFilesTest, SavedTextAndCsvFilesHaveAHeaderAndOneLinePerRun) {
  kov::TTableForm* f = MakeSample();
  ASSERT_TRUE(f->SaveTable((dir / "t.txt").string(), false));
  EXPECT_EQ(FileText(dir / "t.txt"),
            "x\ty\tz$\r\n"
            " 1.50000E+0000\t 3.00000E+0000\t\r\n"
            "-2.25000E+0000\t\tabc\r\n"
            "\t\t\r\n");  // empty cells are empty fields; no sum line
  ASSERT_TRUE(f->SaveTable((dir / "t.CsV").string(), false));
  const std::string csv = FileText(dir / "t.CsV");
  EXPECT_EQ(csv.substr(0, csv.find('\n') + 1), "x,y,z$\r\n");
  // Appending adds the lines again.
  ASSERT_TRUE(f->SaveTable((dir / "t.CsV").string(), true));
  EXPECT_EQ(FileText(dir / "t.CsV"), csv + csv);
}

// A saved table read back keeps its empty cells empty and every row after
// them, whichever separator the file name chose.
TEST_F(TableFilesTest, SavedEmptyCellsReadBackEmpty) {
  for (const char* name : {"e.txt", "e.csv"}) {
    Tables.Reset();
    kov::TTableForm* f = MakeLookup(3, 3, "L");
    f->SetmyCell(0, 2, 1.5L, 1, 1, 1);   // row 1: 1.5, empty, empty
    f->SetmyCell(0, 2, 2.0L, 2, 2, 1);   // row 2: empty, 2, empty
    f->SetmyCell(0, 2, -3.0L, 3, 1, 1);  // row 3: -3, empty, 4
    f->SetmyCell(0, 2, 4.0L, 3, 3, 1);
    ASSERT_TRUE(f->SaveTable((dir / name).string(), false)) << name;
    const std::string text = FileText(dir / name);
    EXPECT_EQ(text.find("E+3998"), std::string::npos) << name << ": " << text;

    Tables.Reset();
    kov::TTableForm* g = MakeLookup(3, 3, "Back");
    std::ifstream in(dir / name, std::ios::binary);
    int32_t skip = 1;  // the header line
    kov::Run.ErrorCode = 0;
    g->ReadTable(in, false, skip, name);
    EXPECT_EQ(kov::Run.ErrorCode, 0) << name;
    const char* want[3][3] = {{"1.5", "", ""}, {"", "2", ""}, {"-3", "", "4"}};
    for (int r = 1; r <= 3; ++r)
      for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(CellText(g, r, k), want[r - 1][k - 1]) << name << " row " << r << " col " << k;
        if (!*want[r - 1][k - 1]) EXPECT_EQ(Cell(g, r, k), BlankValue) << name << " row " << r;
      }
  }
}

TEST_F(TableFilesTest, WritersThatCannotWriteSaySo) {
  kov::TTableForm* f = MakeSample();
  const std::string bad = (dir / "no-such-folder" / "t.txt").string();
  kov::Run.ErrorCode = 0;
  EXPECT_FALSE(f->SaveTable(bad, false));
  EXPECT_EQ(kov::Run.ErrorCode, 105);
  EXPECT_EQ(kov::Run.MessageParams[1], bad);
  kov::Run.ErrorCode = 0;
  EXPECT_FALSE(f->StoreTable((dir / "no-such-folder" / "t.par").string()));
  EXPECT_EQ(kov::Run.ErrorCode, 105);
  kov::Run.ErrorCode = 0;
}

TEST_F(TableFilesTest, FlaggedSectionReadsBackValuesAndInputFlags) {
  kov::TTableForm* f = MakeSample();
  std::ostringstream out;
  f->WriteTable(out, true);
  const std::string text = out.str();
  const int x = VarNo("x"), y = VarNo("y"), z = VarNo("z$");
  const std::string head = "3 3\r\n" + std::to_string(x) + "\r\n" + std::to_string(y) + "\r\n" +
                           std::to_string(z) + "\r\n";
  ASSERT_EQ(text.substr(0, head.size()), head);
  EXPECT_NE(text.find("1  1.50000000000E+0000\r\n"), std::string::npos);

  // A second table of the same size reads the cell lines.
  kov::TTableForm* g = MakeParametric({"x", "y", "z$"}, 3, "Copy");
  std::istringstream in(text);
  int32_t skip = 4;  // the counts and the three variable lines
  g->ReadTable(in, true, skip, "section");
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(Cell(g, 1, 1), 1.5L);
  EXPECT_EQ(Cell(g, 2, 1), -2.25L);
  EXPECT_EQ(InputFlag(g, 1, 1), 1);
  EXPECT_EQ(Cell(g, 1, 2), 3.0L);
  EXPECT_EQ(InputFlag(g, 1, 2), 0);
  EXPECT_EQ(CellText(g, 2, 3), "abc");
  EXPECT_EQ(Cell(g, 3, 3), BlankValue);
}

TEST_F(TableFilesTest, LookupTablesWriteHeadersWithUnitsAndFormats) {
  kov::TTableForm* f = MakeLookup(1, 2, "L");
  f->theDataLink(1)->Header = "Temp\r[C]";
  f->theDataLink(2)->Format = kov::MakeFormat(kov::fkFixed, 2);
  f->SetmyCell(0, 2, 20.0L, 1, 1, 1);
  std::ostringstream out;
  f->WriteTable(out, true);
  EXPECT_EQ(out.str(),
            "1 2\r\n"
            "Temp[C]\r\n3\r\n3\r\n"   // header, automatic format, 3 digits
            "Column2\r\n1\r\n2\r\n"
            "0  2.00000000000E+0001\r\n"  // lookup cells: flag 0
            "0  9.99000000000E+3998\r\n");
  ASSERT_TRUE(f->SaveTable((dir / "l.txt").string(), false));
  EXPECT_EQ(FileText(dir / "l.txt"), "Temp[C]\tColumn2\r\n 2.00000E+0001\t\r\n");
}

TEST_F(TableFilesTest, FlaggedSectionOldBlanksAndDamage) {
  kov::TTableForm* f = MakeLookup(2, 1, "L");
  std::istringstream in("0 9.99E98\r\n0 4\r\n");
  int32_t skip = 0;
  f->ReadTable(in, true, skip, "x");
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(Cell(f, 1, 1), BlankValue);  // the empty cell of older files
  EXPECT_EQ(Cell(f, 2, 1), 4.0L);

  std::istringstream bad("0 7\r\n0 seven\r\n");
  f->ReadTable(bad, true, skip, "x");
  EXPECT_EQ(kov::Run.ErrorCode, 153);
  EXPECT_EQ(Cell(f, 1, 1), 7.0L);  // read up to the error
  kov::Run.ErrorCode = 0;
  std::istringstream shortFile("0 8\r\n");
  f->ReadTable(shortFile, true, skip, "x");
  EXPECT_EQ(kov::Run.ErrorCode, 153);
  kov::Run.ErrorCode = 0;
}

// A user interface that answers every question No.
class TAnswerNo : public kov::THeadlessInterface {
 public:
  int ShowMessageBox(const std::string& text, int, int, bool) override {
    Shown.push_back(text);
    return kov::mrNo;
  }
};

struct TTextCase {
  const char* why;
  const char* file;
  int rows, cols;
  std::vector<std::vector<const char*>> cells;  // texts as shown; "" empty
};

TEST_F(TableFilesTest, TextFormReadsTokensByLine) {
  const TTextCase cases[] = {
      {"TAB separated, CR LF", "1\t2\r\n3\t4\r\n5\t6\r\n", 3, 2,
       {{"1", "2"}, {"3", "4"}, {"5", "6"}}},
      {"list separator and quotes, LF alone", "\"1.5\",2\n3,\"4\"\n", 2, 2,
       {{"1.5", "2"}, {"3", "4"}}},
      {"blanks: a run counts once", "  1   2  \r\n3 4\r\n", 2, 2, {{"1", "2"}, {"3", "4"}}},
      {"a short line ends the read", "1\t2\r\n3\r\n5\t6\r\n", 3, 2,
       {{"1", "2"}, {"3", ""}, {"", ""}}},
      {"an empty field after the last separator is an empty cell", "1\t2\r\n3\t\r\n5\t6\r\n", 3, 2,
       {{"1", "2"}, {"3", ""}, {"5", "6"}}},
      {"the same with the list separator", "1,\r\n,\r\n5,6\r\n", 3, 2,
       {{"1", ""}, {"", ""}, {"5", "6"}}},
      {"an empty line ends the read", "1\t2\r\n\r\n5\t6\r\n", 3, 2,
       {{"1", "2"}, {"", ""}, {"", ""}}},
      {"an empty field inside a line is an empty cell", "1,,3\r\n", 1, 3, {{"1", "", "3"}}},
      {"the end of the file", "1\t2\r\n", 3, 2, {{"1", "2"}, {"", ""}, {"", ""}}},
      {"INF read as infinity, shown empty", "INF\t-1\r\n", 1, 2, {{"", "-1"}}},
  };
  for (const TTextCase& c : cases) {
    Tables.Reset();
    kov::TTableForm* f = MakeLookup(c.rows, c.cols, "L");
    std::istringstream in(c.file);
    int32_t skip = 0;
    kov::Run.ErrorCode = 0;
    f->ReadTable(in, false, skip, "t.txt");
    EXPECT_EQ(kov::Run.ErrorCode, 0) << c.why;
    for (int r = 1; r <= c.rows; ++r)
      for (int k = 1; k <= c.cols; ++k)
        EXPECT_EQ(CellText(f, r, k), c.cells[r - 1][k - 1]) << c.why << " row " << r << " col " << k;
  }
}

TEST_F(TableFilesTest, NonNumberInALaterRowAsksToMakeAStringColumn) {
  kov::TTableForm* f = MakeLookup(3, 2, "L");
  std::istringstream in("1\t2\r\nabc\t4\r\n5\t6\r\n");
  int32_t skip = 0;
  kov::HeadlessUI().RunLog.clear();
  f->ReadTable(in, false, skip, "t.txt");  // unattended: Yes
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  ASSERT_FALSE(kov::HeadlessUI().RunLog.empty());
  EXPECT_NE(kov::HeadlessUI().RunLog.back().find("'abc' in row 2 column 1"), std::string::npos);
  EXPECT_EQ(f->theDataLink(1)->IsString, 1);
  EXPECT_EQ(f->theDataLink(1)->Format.Kind, kov::fkString);
  EXPECT_EQ(CellText(f, 2, 1), "abc");
  EXPECT_EQ(CellText(f, 1, 1), "1");  // the whole column holds texts
  EXPECT_EQ(CellText(f, 3, 1), "5");
  EXPECT_EQ(Cell(f, 3, 2), 6.0L);

  // Answered No: the read stops there.
  TAnswerNo no;
  kov::SetUserInterface(&no);
  kov::Run.BatchMode = false;
  kov::TTableForm* g = MakeLookup(3, 2, "M");
  std::istringstream again("1\t2\r\nabc\t4\r\n5\t6\r\n");
  g->ReadTable(again, false, skip, "t.txt");
  kov::Run.BatchMode = true;
  kov::SetUserInterface(nullptr);
  EXPECT_EQ(no.Shown.size(), 1u);
  EXPECT_EQ(kov::Run.ErrorCode, 58);
  EXPECT_EQ(g->theDataLink(1)->IsString, 0);
  EXPECT_EQ(Cell(g, 1, 2), 2.0L);
  EXPECT_EQ(Cell(g, 3, 1), BlankValue);
  kov::Run.ErrorCode = 0;
}

TEST_F(TableFilesTest, NonNumberInTheFirstRowGoesThroughTheFileProblemDialog) {
  const char* file = "Name\tValue\r\n1\t2\r\n3\t4\r\n";
  // Unattended: the read is abandoned with message 749.
  {
    kov::TTableForm* f = MakeLookup(3, 2, "L");
    std::istringstream in(file);
    int32_t skip = 0;
    f->ReadTable(in, false, skip, "data.txt");
    EXPECT_EQ(kov::Run.ErrorCode, 749);
    EXPECT_NE(kov::Run.ErrorText.find("data.txt"), std::string::npos);
    kov::Run.ErrorCode = 0;
  }
  // Skipping the first line reads the file again: one row fewer.
  kov::SetFileProblemDialog([](const std::string&, kov::TFileProblemAnswer& a) {
    a.OK = true;
    a.LinesToSkip = 1;
  });
  {
    kov::TTableForm* f = MakeLookup(3, 2, "M");
    std::istringstream in(file);
    int32_t skip = 0;
    f->ReadTable(in, false, skip, "data.txt");
    EXPECT_EQ(kov::Run.ErrorCode, 0);
    EXPECT_EQ(skip, 1);
    EXPECT_EQ(Cell(f, 1, 1), 1.0L);
    EXPECT_EQ(Cell(f, 2, 2), 4.0L);
    EXPECT_EQ(Cell(f, 3, 1), BlankValue);
  }
  // A comma-separated file is read again with the separator it was first
  // read with, unless the user picks another.
  {
    kov::TTableForm* f = MakeLookup(4, 2, "P");
    std::istringstream in("abc,2\r\n1,3\r\n4,5\r\n7,8\r\n");
    int32_t skip = 0;
    f->ReadTable(in, false, skip, "comma.csv");
    EXPECT_EQ(kov::Run.ErrorCode, 0);
    const Extended want[3][2] = {{1, 3}, {4, 5}, {7, 8}};
    for (int r = 1; r <= 3; ++r)
      for (int k = 1; k <= 2; ++k) EXPECT_EQ(Cell(f, r, k), want[r - 1][k - 1]) << r << "," << k;
  }
  // Converting: the columns with texts become string columns.
  kov::SetFileProblemDialog([](const std::string&, kov::TFileProblemAnswer& a) {
    a.OK = true;
    a.ConvertToString = true;
  });
  {
    kov::TTableForm* f = MakeLookup(3, 2, "N");
    std::istringstream in(file);
    int32_t skip = 0;
    f->ReadTable(in, false, skip, "data.txt");
    EXPECT_EQ(kov::Run.ErrorCode, 0);
    EXPECT_EQ(CellText(f, 1, 2), "Value");
    EXPECT_EQ(CellText(f, 3, 1), "3");
  }
  // OK without a change: the read stops quietly.
  kov::SetFileProblemDialog([](const std::string&, kov::TFileProblemAnswer& a) { a.OK = true; });
  {
    kov::TTableForm* f = MakeLookup(3, 2, "O");
    std::istringstream in(file);
    int32_t skip = 0;
    f->ReadTable(in, false, skip, "data.txt");
    EXPECT_EQ(kov::Run.ErrorCode, 58);
  }
  kov::SetFileProblemDialog(nullptr);
  kov::Run.ErrorCode = 0;
}

TEST_F(TableFilesTest, ParametricTableFileRoundTrip) {
  kov::TTableForm* f = MakeSample();
  f->theDataLink(2)->Width = 120;
  f->theDataLink(2)->BackColor = 3;
  f->RowInfo[2].Border = 1;
  f->Width = 520;
  f->Height = 300;
  const std::string name = (dir / "Runs.par").string();
  ASSERT_TRUE(f->StoreTable(name, "/docs/pump.kov", 40, 75));
  const std::string bytes = FileText(name);
  ASSERT_GT(bytes.size(), 288u + 40u);
  EXPECT_EQ(bytes.substr(0, 6), std::string("\x05" "8.133"));
  EXPECT_EQ(bytes.substr(16, 9), std::string("\x08PUMP.KOV"));
  // The window's top, left, width and height, little-endian, after the name.
  EXPECT_EQ(bytes.substr(272, 16), std::string("\x28\0\0\0" "\x4b\0\0\0" "\x08\x02\0\0" "\x2c\x01\0\0", 16));
  EXPECT_EQ(bytes.substr(bytes.size() - 40), std::string(40, '\0'));

  // Stored from another document: read only when the user agrees.
  TAnswerNo no;
  kov::SetUserInterface(&no);
  kov::Run.BatchMode = false;
  EXPECT_FALSE(kov::RetrieveParametricTable(name, "/docs/other.kov"));
  EXPECT_EQ(kov::Run.ErrorCode, 58);
  EXPECT_EQ(no.Shown.size(), 1u);
  EXPECT_TRUE(kov::RetrieveParametricTable(name, "/elsewhere/Pump.kov"));  // same name: no question
  EXPECT_EQ(no.Shown.size(), 1u);
  kov::Run.BatchMode = true;
  kov::SetUserInterface(nullptr);
  kov::Run.ErrorCode = 0;
  ASSERT_EQ(Tables.TableLists[1].size(), 2u);
  f->DeleteSingleTable(2);
  kov::TStoredTablePlace place;
  ASSERT_TRUE(kov::RetrieveParametricTable(name, "", &place));  // unattended: Yes
  EXPECT_EQ(place.Top, 40);
  EXPECT_EQ(place.Left, 75);
  EXPECT_EQ(place.Width, 520);
  EXPECT_EQ(place.Height, 300);
  ASSERT_EQ(Tables.TableLists[1].size(), 2u);
  EXPECT_EQ(f->TableName, "Runs");
  EXPECT_EQ(f->TableNo, 2);
  EXPECT_EQ(Tables.TableRows[1], 3);
  EXPECT_EQ(Cell(f, 1, 1), 1.5L);
  EXPECT_EQ(Cell(f, 2, 1), -2.25L);
  EXPECT_EQ(InputFlag(f, 1, 1), 1);
  EXPECT_EQ(Cell(f, 1, 2), 3.0L);
  EXPECT_EQ(InputFlag(f, 1, 2), 0);
  EXPECT_EQ(CellText(f, 2, 3), "abc");
  EXPECT_EQ(Cell(f, 4, 1), 1.5L - 2.25L);  // the sum row recomputed
  EXPECT_EQ(f->theDataLink(2)->Width, 120);
  EXPECT_EQ(f->theDataLink(2)->BackColor, 3);
  EXPECT_EQ(f->RowInfo[2].Border, 1);
  EXPECT_EQ(Tables.ParamTableVarIndex[3], VarNo("z$"));
}

// A table file whose name has accents, stored from a document whose name has
// accents: retrieved, the table is named as the user reads the file name
// ("Flüsse ü"), and the document's name (the file system's) is compared with
// the stored one as the file holds it: the file system's name, or in a file
// of an older version the program's Windows-1252 text (bytes that are not
// UTF-8). The same document asks nothing; a file system name whose bytes
// are not UTF-8 is another document than the UTF-8 one.
TEST_F(TableFilesTest, ParametricTableFileWithAccentedNamesKeepsThem) {
  const struct {
    const char* name;
    std::string storedFrom, retrievedInto;
    bool asks = false;
  } cases[] = {
      {"both UTF-8", "/docs/t\xC3\xA4" "ble.kov", "/docs/t\xC3\xA4" "ble.kov"},
      {"stored UTF-8, read into a name that is not UTF-8", "/docs/t\xC3\xA4" "ble.kov", "/docs/t\xE4" "ble.kov", true},
      {"stored Windows-1252, read into UTF-8", "/docs/t\xE4" "ble.kov", "/docs/T\xC3\xA4" "BLE.KOV"},
      {"a name whose text reads as UTF-8", "/docs/\xC3\x83\xC2\xA9.kov", "/docs/\xC3\x83\xC2\xA9.kov"},
      {"a name beyond Windows-1252", "/\xD0\x91\xD0\xB0\xD0\xBA" "2.kov", "/docs/\xD0\x91\xD0\xB0\xD0\xBA" "2.kov"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kov::TTableForm* f = MakeSample();
    const std::string name = (dir / "Fl\xC3\xBC" "sse \xC3\xBC.par").string();
    ASSERT_TRUE(f->StoreTable(name, c.storedFrom, 40, 75));
    TAnswerNo no;
    kov::SetUserInterface(&no);
    kov::Run.BatchMode = false;
    const bool read = kov::RetrieveParametricTable(name, c.retrievedInto);
    kov::Run.BatchMode = true;
    kov::SetUserInterface(nullptr);
    EXPECT_EQ(read, !c.asks) << "the answer to the question is No";
    EXPECT_EQ(!no.Shown.empty(), c.asks) << "a question only for another document";
    if (!c.asks) EXPECT_EQ(f->TableName, "Fl\xFC" "sse \xFC");
    kov::Run.ErrorCode = 0;
    Tables.Reset();
  }
}

TEST_F(TableFilesTest, ParametricTableFileNamingAMissingVariableCreatesIt) {
  kov::TTableForm* f = MakeParametric({"x"}, 2, "T");
  f->theDataLink(1)->Header = "w";  // as if stored from a document that had w
  f->SetmyCell(0, 1, 9.0L, 1, 1, 1);
  const std::string name = (dir / "w.PAR").string();
  ASSERT_TRUE(f->StoreTable(name));
  ASSERT_EQ(VarNo("w"), 0);
  ASSERT_TRUE(kov::RetrieveParametricTable(name));
  ASSERT_NE(VarNo("w"), 0);
  EXPECT_EQ(f->theDataLink(1)->VarIndex, VarNo("w"));
  EXPECT_EQ(Cell(f, 1, 1), 9.0L);
  EXPECT_EQ(f->TableName, "w");
}

TEST_F(TableFilesTest, DamagedParametricTableFilesChangeNothing) {
  kov::TTableForm* f = MakeSample();
  const std::string good = (dir / "good.par").string();
  ASSERT_TRUE(f->StoreTable(good));
  const std::string bytes = FileText(good);
  struct Case { const char* why; std::string content; int error; } cases[] = {
      {"version text is not a number", "\x03" "abc" + bytes.substr(4), 370},
      {"cut inside the table block", bytes.substr(0, 300), 801},
      {"cut before the table block", bytes.substr(0, 100), 370},
      // The block: -3 columns (a string column), the 16-byte marker, the rows.
      {"no rows", bytes.substr(0, 306) + std::string(2, '\0') + bytes.substr(308), 801},
      {"absurd row count", bytes.substr(0, 306) + "\xff\x7f" + bytes.substr(308), 801},
  };
  for (const Case& c : cases) {
    const std::string name = (dir / "bad.par").string();
    WriteText(name, c.content);
    kov::Run.ErrorCode = 0;
    EXPECT_FALSE(kov::RetrieveParametricTable(name)) << c.why;
    EXPECT_EQ(kov::Run.ErrorCode, c.error) << c.why;
    EXPECT_EQ(Tables.TableLists[1].size(), 1u) << c.why;
    EXPECT_EQ(f->TableName, "Sample") << c.why;
    EXPECT_EQ(Cell(f, 1, 1), 1.5L) << c.why;
  }
  kov::Run.ErrorCode = 0;
  EXPECT_FALSE(kov::RetrieveParametricTable((dir / "missing.par").string()));
  EXPECT_NE(kov::Run.ErrorCode, 0);
  EXPECT_FALSE(kov::RetrieveParametricTable(dir.Path().string()));  // a folder
  kov::Run.ErrorCode = 0;
}

TEST_F(TableFilesTest, TableBlocksWithManyRowsAndStringColumns) {
  kov::TTableForm* f = MakeLookup(32760, 2, "Big");
  f->SetmyCell(0, 2, 5.0L, 32760, 1, 1);
  f->theDataLink(2)->Format = kov::MakeFormat(kov::fkString, 0);
  f->theDataLink(2)->IsString = 1;
  f->SetmyCell(0, 2, kov::AddStringConstant("last"), 32760, 2, 1);
  f->theDataLink(1)->Header = "a-header-of-twenty-nine-chars";  // no room for the width
  kov::TByteWriter w;
  kov::WriteTableBlock(w, 6, true);
  // -2 columns (string cells follow), the marker, then the long row count.
  kov::TByteReader peek(w.Data);
  EXPECT_EQ(peek.I16(), -2);
  EXPECT_EQ(peek.ShortStr(15), "T8.133");
  EXPECT_EQ(peek.I16(), -32765);
  EXPECT_EQ(peek.I32(), 32760);

  kov::TByteReader r(w.Data);
  kov::TTableBlock block;
  ASSERT_TRUE(kov::ParseTableBlock(r, 2, true, 1.0L, block));
  EXPECT_EQ(block.Rows, 32760);
  ASSERT_EQ(block.Columns.size(), 2u);
  EXPECT_EQ(block.Columns[0].Header, "a-header-of-twenty-nine-chars");
  EXPECT_FALSE(block.Columns[0].HasWidth);
  EXPECT_EQ(block.Columns[0].Values[32759], 5.0L);
  EXPECT_EQ(block.Columns[0].Values[0], BlankValue);
  EXPECT_TRUE(block.Columns[1].IsString);
  EXPECT_EQ(block.Columns[1].Strings[32759], "last");
  EXPECT_EQ(block.Columns[1].Strings[0], "");
  EXPECT_EQ(r.Remaining(), 0u);
}

// The lookup-file block has one layout: whichever writer made it, either
// reader reads the same table from it.
TEST_F(TableFilesTest, LookupFileBlocksReadAlikeWhicheverWriterMadeThem) {
  kov::TTableForm* f = MakeLookup(3, 2, "L");
  f->SetmyCell(0, 2, 1.5L, 1, 1, 1);
  f->SetmyCell(0, 2, -4.0L, 3, 1, 1);
  f->theDataLink(1)->Header = "Speed\r[m/s]";
  f->theDataLink(1)->Width = 120;
  f->theDataLink(1)->BackColor = 3;
  f->theDataLink(2)->Format = kov::MakeFormat(kov::fkString, 0);
  f->theDataLink(2)->IsString = 1;
  f->SetmyCell(0, 2, kov::AddStringConstant("two"), 2, 2, 1);
  f->RowInfo[2].Border = 1;
  kov::TByteWriter fromWindow;
  kov::WriteTableBlock(fromWindow, 6, true);

  kov::TParsedTable parsed;
  kov::TByteReader r1(fromWindow.Data);
  ASSERT_TRUE(kov::ReadLookupTableBlock(r1, parsed));
  EXPECT_EQ(r1.Remaining(), 0u);
  ASSERT_EQ(parsed.Rows, 3);
  ASSERT_EQ(parsed.Columns.size(), 2u);
  const kov::TParsedColumn& speed = parsed.Columns[0];
  EXPECT_EQ(speed.Name, "Speed");
  EXPECT_EQ(speed.Units, "m/s");
  EXPECT_EQ(speed.Width, 120);
  EXPECT_EQ(speed.BackColor, 3);
  EXPECT_EQ(speed.Values, (std::vector<Extended>{1.5L, BlankValue, -4.0L}));
  ASSERT_EQ(parsed.RowInfo.size(), 3u);
  EXPECT_EQ(parsed.RowInfo[1].Border, 1);
  EXPECT_EQ(parsed.Columns[1].IsString, 1);
  EXPECT_EQ(kov::GetStringConstant(static_cast<int>(parsed.Columns[1].Values[1])), "two");

  // Written again from what was read, the block reads the same through the
  // document reader in its lookup-file form.
  kov::TByteWriter fromFile;
  kov::WriteLookupTableBlock(fromFile, parsed);
  kov::TByteReader r2(fromFile.Data);
  kov::TTableBlock block;
  ASSERT_TRUE(kov::ParseTableBlock(r2, 2, true, 1.0L, block));
  EXPECT_EQ(r2.Remaining(), 0u);
  ASSERT_EQ(block.Columns.size(), 2u);
  EXPECT_EQ(block.Columns[0].Header, "Speed\r[m/s]");
  EXPECT_EQ(block.Columns[0].Width, 120);
  EXPECT_EQ(block.Columns[0].BackColor, 3);
  EXPECT_EQ(block.Columns[0].Values, speed.Values);
  EXPECT_EQ(block.RowInfo.size(), 3u);
  EXPECT_EQ(block.Columns[1].Strings, (std::vector<std::string>{"", "two", ""}));
}

TEST_F(TableFilesTest, TextCellWithoutItsCountByte) {
  // One string column of one row whose text is stored with a count of 0
  // (no length byte): a lookup file reads it as an empty text, a document
  // or parametric-table file is damaged.
  kov::TByteWriter w;
  w.I16(-1);
  w.Zeros(16);
  w.I16(1);
  w.ShortStr("Name", 30);
  w.Ext(0);
  w.U8(1);
  w.U8(kov::fkString);
  w.I16(0);
  w.I32(0);
  kov::TParsedTable parsed;
  kov::TByteReader r1(w.Data);
  kov::Run.ErrorCode = 0;
  ASSERT_TRUE(kov::ReadLookupTableBlock(r1, parsed));
  EXPECT_EQ(kov::GetStringConstant(static_cast<int>(parsed.Columns[0].Values[0])), "");
  kov::TTableBlock block;
  kov::TByteReader r2(w.Data);
  EXPECT_FALSE(kov::ParseTableBlock(r2, 2, true, 1.0L, block));
  EXPECT_EQ(kov::Run.ErrorCode, 801);
  kov::Run.ErrorCode = 0;
}

}  // namespace
}  // namespace kovtest
