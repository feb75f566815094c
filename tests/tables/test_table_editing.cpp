// The editing commands of the table windows on the model, without a display:
// clipboard text, paste with growth, deleting, undo and redo, inserting and
// deleting rows and columns, moving columns, row formats, duplicating and
// sorting. Expected cells are worked out by hand from the inputs.
#include <clocale>
#include <deque>

#include "TablesFixture.h"
#include "core/Messages.h"
#include "core/MessageNumbers.h"
#include "core/Numbers.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "tables/TabInfo.h"
#include "tables/TableEditing.h"

namespace kovtest {
namespace {

using kov::BlankValue;
using kov::Extended;
using kov::TGridRect;
using kov::TTableForm;

// Answers the questions from a list (then the default) and keeps the texts:
// the person at the screen, who may be asked anything.
class ScriptedUI : public kov::THeadlessInterface {
 public:
  // Replies are taken from the front, one for each box shown. A test that expects several
  // questions must list them in the order they appear.
  std::deque<int> Answers;
  // One entry for each box, so its size tells how often the user was asked and an empty list
  // proves that nothing was.
  std::vector<int> Kinds;
  bool CanAskUser() const override { return true; }
  // The base version is called first in every case, even when a scripted reply replaces its
  // result. It supplies the default answer, and its side effects, such as the Shown list that a
  // later test reads, stay in place.
  int ShowMessageBox(const std::string& text, int kind, int help, bool tb) override {
    Kinds.push_back(kind);
    int dflt = THeadlessInterface::ShowMessageBox(text, kind, help, tb);
    // With the script used up, the base interface's default is returned. Tests below rely on this
    // when they leave out the reply and expect the command to go ahead.
    if (Answers.empty()) return dflt;
    int a = Answers.front();
    Answers.pop_front();
    return a;
  }
};

class TableEditingTest : public TablesTest {
 protected:
  ScriptedUI ui;
  // The base set-up comes first, so that the interface and the batch switch set here are what the
  // test runs with.
  void SetUp() override {
    TablesTest::SetUp();
    kov::SetUserInterface(&ui);
    kov::Run.BatchMode = false;  // the questions reach the answering interface
  }
  // The interface pointer is global while ui belongs to the fixture, so it is cleared before ui is
  // destroyed. The decimal separator is global as well, and a test that ended under a comma would
  // otherwise affect the next one.
  void TearDown() override {
    kov::SetUserInterface(nullptr);
    kov::Settings.DecimalSeparator = '.';
    TablesTest::TearDown();
  }
  // The last argument marks the cell as entered. Tests that need a calculated result write to the
  // column's Values directly instead, which leaves the input flag at 0.
  static void Set(TTableForm* f, int row, int col, Extended v) {
    f->SetmyCell(0, 0, v, row, col, 1);
  }
  // Column col of rows 1..rows as display texts.
  static std::vector<std::string> ColumnTexts(TTableForm* f, int col) {
    std::vector<std::string> out;
    // TableRows is kept per kind and describes the current table. It does not count the sum row,
    // so the sum does not appear among these texts.
    for (int r = 1; r <= kov::Tables.TableRows[f->Kind]; ++r) out.push_back(CellText(f, r, col));
    return out;
  }
  static void Fixed2(TTableForm* f, int col) {
    f->theDataLink(col)->Format = kov::MakeFormat(kov::fkFixed, 2);
  }
};

using Texts = std::vector<std::string>;

// ---- Copy ------------------------------------------------------------------------------

TEST_F(TableEditingTest, CopyWritesTabsBetweenFieldsAndCrLfBetweenLinesOnly) {
  // Cell (1, 2) is left blank on purpose, to show that an empty cell still keeps its place between
  // the separators.
  TTableForm* f = MakeLookup(3, 2, "L");
  Fixed2(f, 1);
  Fixed2(f, 2);
  Set(f, 1, 1, 1.5L);
  Set(f, 2, 1, 2.0L);
  Set(f, 2, 2, -3.25L);
  // A selection lists left, top, right, bottom, with columns first. {2, 2, 2, 3} is therefore
  // column 2 in rows 2 to 3, whose blank second row leaves only the line end.
  struct Case {
    TGridRect sel;
    std::string text;
    const char* why;
  } cases[] = {
      {{1, 1, 2, 1}, "1.50\t", "a blank last cell leaves the TAB and no line end"},
      {{1, 1, 2, 2}, "1.50\t\r\n2.00\t-3.25", "no CR LF after the last line"},
      {{2, 2, 2, 3}, "-3.25\r\n", "one column: no TAB at all"},
  };
  for (const Case& c : cases) {
    f->Selection = c.sel;
    EXPECT_EQ(f->CopyText(false, false), c.text) << c.why;
  }
}

TEST_F(TableEditingTest, CopyInEFormatAndWithHeaders) {
  TTableForm* f = MakeLookup(2, 2, "L");
  Fixed2(f, 1);
  // A lookup header keeps name and units in one string, split by a carriage return. Copying with
  // headers separates them into two lines, and p, which has no units, gives an empty field in the
  // second.
  f->theDataLink(1)->Header = "T\r[C]";
  f->theDataLink(2)->Header = "p";
  Set(f, 1, 1, 1.5L);
  Set(f, 1, 2, 7.0L);
  f->Selection = TGridRect{1, 1, 1, 1};
  // The second argument replaces the column's own format: 1.5 is written with eleven decimals and
  // an exponent although the column shows two decimals.
  EXPECT_EQ(f->CopyText(false, true), "1.50000000000E+00");
  f->Selection = TGridRect{1, 1, 2, 1};
  // Names line, units line (the lookup header's own brackets; empty without).
  std::string text = f->CopyText(true, false);
  EXPECT_EQ(text.substr(0, text.find("\r\n")), "T\tp");
  // The five characters are the units of T, the TAB, and the carriage return that ends the line,
  // which shows that nothing follows the TAB for p.
  EXPECT_EQ(text.substr(text.find("\r\n") + 2, 5), "[C]\t\r");
}

// A parametric column takes its units from the variable and not from its header, and the brackets
// are added in copying. The nested find locates the second line end, so the comparison covers both
// header lines and stops before the cells.
TEST_F(TableEditingTest, CopyOfParametricHeadersGivesVariableUnits) {
  Var("x")->Units = "m^2";
  TTableForm* f = MakeParametric({"x", "y"}, 2, "P");
  f->Selection = TGridRect{1, 1, 2, 1};
  std::string text = f->CopyText(true, false);
  EXPECT_EQ(text.substr(0, text.find("\r\n", text.find("\r\n") + 2)), "x\ty\r\n[m^2]\t");
}

// Columns 1 and 2 of rows 2 and 3 hold a single value, giving two lines with a TAB each.
// Afterwards only the top left cell of the block, column 1 in row 2, remains selected.
TEST_F(TableEditingTest, CopyToClipboardShrinksSelectionToItsCorner) {
  TTableForm* f = MakeLookup(3, 2, "L");
  Set(f, 2, 2, 4);
  f->Selection = TGridRect{1, 2, 2, 3};
  f->CopyTtoClip(false, false);
  EXPECT_EQ(ui.ClipboardText(), "\t4\r\n\t");
  EXPECT_EQ(f->Selection.Right, 1);
  EXPECT_EQ(f->Selection.Bottom, 2);
}

// ---- Paste -----------------------------------------------------------------------------

TEST_F(TableEditingTest, PastedTextIsSplitAsTheClipboardRulesSay) {
  // The flag tells the reader whether the receiving column holds strings. It matters for text
  // without a TAB, where blanks separate numbers but belong to a string.
  struct Case {
    std::string text;
    bool stringCol;
    Texts fields;
    const char* why;
  } cases[] = {
      {"1 2 3", false, {"1", "2", "3"}, "no TAB: blanks separate"},
      {"1   2", false, {"1", "2"}, "a run of blanks is one separator"},
      {"1 2 3", true, {"1 2 3"}, "a string column takes the blanks"},
      {"a b\t3", false, {"a b", "3"}, "with a TAB only TABs separate"},
      {"'a b' 4", false, {"a b", "4"}, "quotes keep blanks and go"},
      {"1\r\n2", false, {"1", "2"}, "CR before LF belongs to no field"},
      {"  7  \t x ", false, {"7", "x"}, "fields are trimmed"},
  };
  for (const Case& c : cases) {
    // The reader keeps its position between calls and Next returns false at the end of the text.
    // Line ends are reported through eol, which is ignored here, so the expected fields run on
    // across lines.
    kov::TPasteReader reader(c.text);
    Texts got;
    std::string field;
    bool eol = false;
    while (reader.Next(c.stringCol, field, eol)) got.push_back(field);
    EXPECT_EQ(got, c.fields) << c.why;
  }
}

TEST_F(TableEditingTest, PastedNumbersFollowTheDecimalSeparator) {
  // Grouping is accepted only in front of three digits: under a point 1,000 is one thousand, while
  // 1,5 is refused instead of being read as 15 or 1.5.
  struct Case {
    char sep;
    const char* field;
    bool number;
    Extended value;
  } cases[] = {
      {'.', "2.5", true, 2.5L},   {'.', "2,5", false, 0},     {',', "2,5", true, 2.5L},
      {'.', "-1e3", true, -1000}, {'.', "0x10", false, 0},    {'.', "inf", false, 0},
      {'.', "12abc", false, 0},   {'.', "", false, 0},
      // Pasted as typed: grouping where it groups digits is dropped, so a
      // grouped number of another program pastes as the number it is.
      {',', "1.234,5", true, 1234.5L}, {',', "1.000", true, 1000}, {',', "12.345.678", true, 12345678},
      {',', "6.5", true, 6.5L},        {',', "0.125", true, 0.125L}, {'.', "1,234.5", true, 1234.5L},
      {'.', "1,000", true, 1000},      {'.', "1,5", false, 0},       {',', "1.2,3.4", false, 0},
  };
  for (const Case& c : cases) {
    kov::SetDecimalSeparator(c.sep);
    Extended v = 0;
    // The value is compared only for accepted texts; for a refused one just the return value
    // counts.
    EXPECT_EQ(kov::PastedNumber(c.field, v), c.number) << c.field << " with " << c.sep;
    if (c.number) {
      EXPECT_EQ(v, c.value) << c.field;
    }
    // The same text typed into a box reads alike.
    bool ok = false;
    // Typed and pasted text should give the same number, so a change to one parser has to keep the
    // other in step. The comparison is limited to texts that a paste accepts.
    const Extended typed = kov::TextToValue(c.field, ok);
    if (c.number) {
      EXPECT_TRUE(ok) << c.field;
      EXPECT_EQ(typed, c.value) << c.field;
    }
  }
  kov::SetDecimalSeparator('.');
}

// Under a decimal comma, whatever the C library's locale: a comma, a point
// written elsewhere and the table's own copy all paste as numbers, with no
// question 748 and nothing turned into text.
TEST_F(TableEditingTest, PasteUnderADecimalCommaTakesCommaPointAndOwnCopy) {
  // The name is copied into a string because the pointer returned by setlocale may refer to
  // storage that the next call overwrites.
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  // The window program's C library once ran in the user's locale; the paste
  // must not care which (with a German locale at hand it runs in one).
  const bool commaLibrary = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  kov::SetDecimalSeparator(',');
  TTableForm* f = MakeParametric({"x", "y"}, 4, "P");
  Fixed2(f, 1);
  Set(f, 4, 1, 45.25L);
  f->Selection = TGridRect{1, 4, 1, 4};
  // The copy is taken from row 4 before the paste, whose fourth line then overwrites that same
  // cell with 1234.5.
  const std::string own = f->CopyText(false, false);
  EXPECT_EQ(own, "45,25");
  // The four lines mix a decimal comma, a decimal point, the table's own output and a grouped
  // number. They fill the four runs exactly, so no question about adding rows can arise.
  ui.SetClipboardText("55,75\n55.75\n" + own + "\n1.234,5\n");
  f->Row = 1;
  f->Col = 1;
  EXPECT_TRUE(f->Paste());
  EXPECT_TRUE(ui.Kinds.empty()) << "no question 748";
  EXPECT_EQ(Cell(f, 1, 1), 55.75L);
  EXPECT_EQ(Cell(f, 2, 1), 55.75L);
  EXPECT_EQ(Cell(f, 3, 1), 45.25L);
  EXPECT_EQ(Cell(f, 4, 1), 1234.5L) << "grouped as typed";
  EXPECT_FALSE(f->theDataLink(1)->IsString) << "the column stays numeric";
  Extended v = 0;
  EXPECT_FALSE(kov::PastedNumber("1:30", v)) << "a paste takes decimal numbers only";
  EXPECT_FALSE(kov::PastedNumber("1.2.3", v));
  EXPECT_TRUE(kov::PastedNumber("1.000", v)) << "a paste reads grouping as a typed number does";
  EXPECT_EQ(v, 1000);
  EXPECT_TRUE(kov::PastedNumber("1.234,5", v));
  EXPECT_EQ(v, 1234.5L);
  EXPECT_TRUE(kov::PastedNumber("+2,5E1", v));
  EXPECT_EQ(v, 25);
  // The C locale belongs to the whole process, so it is put back before the test ends; otherwise
  // later tests would read and print numbers under the German one.
  std::setlocale(LC_NUMERIC, before.c_str());
  kov::SetDecimalSeparator('.');
  // Where the German locale is not installed, setlocale returns null and the test runs in the
  // locale already set. The property records which of the two was exercised.
  RecordProperty("CLibraryLocale", commaLibrary ? "de_DE" : "C");
}

// The block starts at row 2, so its two lines fill rows 2 and 3 of three. The line end after the
// last line does not start a further row, which would need a question about growing the table.
TEST_F(TableEditingTest, PasteFillsFromTheCurrentCellWithInputFlags) {
  TTableForm* f = MakeParametric({"x", "y"}, 3, "P");
  ui.SetClipboardText("1\t2\n\t5\n");
  f->Row = 2;
  f->Col = 1;
  EXPECT_TRUE(f->Paste());
  EXPECT_EQ(Cell(f, 2, 1), 1);
  EXPECT_EQ(Cell(f, 2, 2), 2);
  EXPECT_EQ(Cell(f, 3, 1), BlankValue) << "an empty field blanks the cell";
  EXPECT_EQ(InputFlag(f, 3, 1), 0);
  EXPECT_EQ(Cell(f, 3, 2), 5);
  EXPECT_EQ(InputFlag(f, 2, 1), 1);
  EXPECT_TRUE(ui.Kinds.empty()) << "nothing to ask";
}

// A lone CR (the line end of older programs) ends a line too: it never
// goes into a cell, where a later Save Table would write it raw.
TEST_F(TableEditingTest, LfAndCrLfLineEndsPasteTheSameCells) {
  for (const char* text : {"1\t2\n3\t4", "1\t2\r\n3\t4\r\n", "1\t2\r3\t4\r"}) {
    // Every round starts from an empty table of exactly two by two cells, so values left by the
    // previous text cannot hide a failure, and a line end counted as an extra row would go past
    // the table.
    kov::Tables.Reset();
    TTableForm* f = MakeLookup(2, 2, "L");
    ui.SetClipboardText(text);
    f->Row = 1;
    f->Col = 1;
    f->Paste();
    EXPECT_EQ((std::vector<Extended>{Cell(f, 1, 1), Cell(f, 1, 2), Cell(f, 2, 1), Cell(f, 2, 2)}),
              (std::vector<Extended>{1, 2, 3, 4}))
        << text;
  }
}

// Three fields from column 2 on need columns 2 to 4. A lookup table can be given the missing
// column after a question, while a parametric table cuts each line at its last column without
// asking.
TEST_F(TableEditingTest, PasteBeyondTheLastColumnAsksInLookupAndDropsInParametric) {
  TTableForm* l = MakeLookup(2, 3, "L");
  ui.SetClipboardText("1\t2\t3\n4\t5\t6");
  l->Row = 1;
  l->Col = 2;
  ui.Answers = {kov::mrYes};
  l->Paste();
  EXPECT_EQ(kov::Tables.TableCols[2], 4) << "one column added";
  // The number 6 is the kind of a Yes/No warning box. The reply given for the first line also
  // holds for the second.
  EXPECT_EQ(ui.Kinds, std::vector<int>{6}) << "asked once for both lines";
  EXPECT_EQ(Cell(l, 2, 4), 6);
  EXPECT_EQ(l->theDataLink(4)->Header, "Column4");

  kov::Tables.Reset();
  ui.Kinds.clear();
  TTableForm* p = MakeParametric({"x", "y"}, 2, "P");
  // The clipboard still holds the same two lines. Starting at column 2 of two, only the first
  // field of each fits, which is 1 and then 4.
  p->Row = 1;
  p->Col = 2;
  p->Paste();
  EXPECT_EQ(kov::Tables.TableCols[1], 2);
  EXPECT_EQ(Cell(p, 1, 2), 1);
  EXPECT_EQ(Cell(p, 2, 2), 4) << "the rest of each line is dropped";
  EXPECT_TRUE(ui.Kinds.empty());
}

TEST_F(TableEditingTest, ANoToAddingColumnsIsAskedOnceAndDropsTheExtraFieldsOfEveryLine) {
  TTableForm* l = MakeLookup(3, 2, "L");
  // Each of the three lines has one field too many. A refusal that was not remembered would put
  // the question three times.
  ui.SetClipboardText("1\t2\t3\n4\t5\t6\n7\t8\t9");
  l->Row = 1;
  l->Col = 1;
  ui.Answers = {kov::mrNo};
  l->Paste();
  EXPECT_EQ(ui.Kinds, std::vector<int>{6}) << "asked once, not once per line";
  EXPECT_EQ(kov::Tables.TableCols[2], 2);
  EXPECT_EQ(ColumnTexts(l, 1), (Texts{"1", "4", "7"}));
  EXPECT_EQ(ColumnTexts(l, 2), (Texts{"2", "5", "8"}));
}

TEST_F(TableEditingTest, PasteBeyondTheLastRowGrowsTheTableWhenAgreed) {
  // The same paste of four lines into two rows is run with both replies: Yes adds two rows, No
  // keeps the first two values and drops the rest.
  for (int answer : {kov::mrYes, kov::mrNo}) {
    kov::Tables.Reset();
    TTableForm* f = MakeLookup(2, 1, "L");
    ui.SetClipboardText("1\n2\n3\n4\n");
    f->Row = 1;
    f->Col = 1;
    ui.Answers = {answer};
    f->Paste();
    if (answer == kov::mrYes) {
      EXPECT_EQ(kov::Tables.TableRows[2], 4);
      EXPECT_EQ(ColumnTexts(f, 1), (Texts{"1", "2", "3", "4"}));
      // The grid has one header row on top of the four table rows.
      EXPECT_EQ(f->GridRows, 5);
    } else {
      EXPECT_EQ(kov::Tables.TableRows[2], 2);
      EXPECT_EQ(ColumnTexts(f, 1), (Texts{"1", "2"}));
    }
  }
}

// With the header, two runs and the sum, the third line would land on grid row 3, which is the
// sum. Growing the table first moves the sum to row 4 and gives the line a run of its own.
TEST_F(TableEditingTest, PasteNeverWritesIntoTheSumRow) {
  // The sum row is the last grid row: a third pasted line is a new run,
  // and the sum is worked out again (1 + 2 + 3 = 6), never overwritten.
  kov::Settings.Preferences.TableSumRow = 1;
  TTableForm* f = MakeParametric({"x"}, 2, "P");
  ui.SetClipboardText("1\n2\n3");
  f->Row = 1;
  f->Col = 1;
  ui.Answers = {kov::mrYes};
  f->Paste();
  EXPECT_EQ(kov::Tables.TableRows[1], 3);
  EXPECT_EQ(ColumnTexts(f, 1), (Texts{"1", "2", "3"}));
  EXPECT_EQ(Cell(f, 4, 1), 6);
  EXPECT_EQ(f->GridRows, 5);
}

TEST_F(TableEditingTest, NonNumericFieldAsksInTheFirstRowAndStopsWithOkLater) {
  // First pasted row: a Yes/No warning; Yes turns the column into strings.
  TTableForm* f = MakeLookup(3, 1, "L");
  // The text stands in the first pasted row, where the user may still choose to change the
  // column's type; the number after it is then stored as text too.
  ui.SetClipboardText("abc\n2");
  f->Row = 1;
  f->Col = 1;
  ui.Answers = {kov::mrYes};
  EXPECT_TRUE(f->Paste());
  EXPECT_EQ(ui.Kinds, std::vector<int>{6});
  EXPECT_EQ(f->theDataLink(1)->IsString, 1);
  EXPECT_EQ(CellText(f, 1, 1), "abc");
  EXPECT_EQ(CellText(f, 2, 1), "2") << "later fields go in as strings";

  // A later row: an error with OK only, which ends the paste.
  kov::Tables.Reset();
  ui.Kinds.clear();
  f = MakeLookup(3, 1, "L");
  ui.SetClipboardText("1\nxyz\n3");
  f->Row = 1;
  f->Col = 1;
  // False reports that the paste was broken off. The 1 written before the error stays, and the 3
  // after it is not reached.
  EXPECT_FALSE(f->Paste());
  // Kind 0 is a box with only an OK button, so there is no choice to script here.
  EXPECT_EQ(ui.Kinds, std::vector<int>{0});
  EXPECT_EQ(ColumnTexts(f, 1), (Texts{"1", "", ""})) << "cells so far kept, nothing after";
  EXPECT_EQ(f->theDataLink(1)->IsString, 0);
}

// A column turned into strings keeps the numbers it held as the texts they
// were shown as, in the rows before, after and beside the pasted ones.
TEST_F(TableEditingTest, AColumnTurnedIntoStringsKeepsItsNumbersAsTexts) {
  // The column has cells on both sides of the pasted rows: 1.5 above and 7 below, with a blank in
  // row 5. Column 2 holds a 9 to show that the neighbour keeps its type.
  TTableForm* f = MakeLookup(5, 2, "L");
  Fixed2(f, 1);
  Set(f, 1, 1, 1.5);
  Set(f, 4, 1, 7);
  Set(f, 5, 2, 9);
  ui.SetClipboardText("3\nabc\n");
  f->Row = 2;
  f->Col = 1;
  ui.Answers = {kov::mrYes};
  EXPECT_TRUE(f->Paste());
  EXPECT_EQ(f->theDataLink(1)->IsString, 1);
  // The texts follow the column's two decimals, so 7 becomes 7.00. The freshly pasted 3 is
  // converted like the older cells, and the blank stays empty instead of becoming a zero.
  EXPECT_EQ(ColumnTexts(f, 1), (Texts{"1.50", "3.00", "abc", "7.00", ""}));
  EXPECT_EQ(f->theDataLink(2)->IsString, 0);
  EXPECT_EQ(CellText(f, 5, 2), "9");
}

// The first two clipboard lines go into the headers, so the third is table row 1. Units already in
// brackets are kept as they are, and kPa is given brackets, so both headers end in the same form.
TEST_F(TableEditingTest, PasteSpecialTakesNamesAndUnits) {
  TTableForm* f = MakeLookup(2, 2, "L");
  ui.SetClipboardText("T\tp\n[C]\tkPa\n10\t100\n20\t200");
  f->Col = 1;
  // The option has to be set before the paste; it tells Paste to read the leading lines as headers
  // and not as cells.
  f->PasteOption = 2;
  f->Paste();
  EXPECT_EQ(f->theDataLink(1)->Header, "T\r[C]");
  EXPECT_EQ(f->theDataLink(2)->Header, "p\r[kPa]");
  EXPECT_EQ(Cell(f, 1, 1), 10);
  EXPECT_EQ(Cell(f, 2, 2), 200);
}

TEST_F(TableEditingTest, PasteIntoParametricKeepsResultsOfTouchedRows) {
  TTableForm* f = MakeParametric({"x", "y"}, 2, "P");
  // Writing to Values leaves the input flag unset, so this 3 stands for a result of the run. It
  // has to survive a new input pasted next to it in the same run.
  f->theDataLink(2)->Values[1] = 3.0L;  // a calculated result
  ui.SetClipboardText("7");
  f->Row = 1;
  f->Col = 1;
  f->Paste();
  EXPECT_EQ(Cell(f, 1, 1), 7);
  EXPECT_EQ(Cell(f, 1, 2), 3) << "pasting writes cells directly";
}

// ---- Undo ----------------------------------------------------------------------------------

TEST_F(TableEditingTest, UndoRestoresThePasteAndASecondUndoRedoes) {
  // The paste both overwrites the 9 and adds a row, so undoing it has to bring back the row count
  // and the grid height as well as the cells.
  TTableForm* f = MakeLookup(2, 2, "L");
  Set(f, 1, 1, 9);
  ui.SetClipboardText("1\t2\n3\t4\n5\t6");
  f->Row = 1;
  f->Col = 1;
  ui.Answers = {kov::mrYes};
  f->Paste();
  ASSERT_EQ(kov::Tables.TableRows[2], 3);
  f->Undo();
  EXPECT_EQ(kov::Tables.TableRows[2], 2);
  EXPECT_EQ(f->GridRows, 3);
  EXPECT_EQ(ColumnTexts(f, 1), (Texts{"9", ""}));
  // Undo exchanges the present state with the saved one, so calling it again brings back the
  // pasted values and the third row.
  f->Undo();
  EXPECT_EQ(kov::Tables.TableRows[2], 3);
  EXPECT_EQ(ColumnTexts(f, 1), (Texts{"1", "3", "5"}));
  // The record of the tab holds the restored chain (a tab switch keeps it).
  EXPECT_EQ(kov::Tables.TableLists[2][0]->Columns.get(), f->Columns.get());
  // The row count kept with the tab must agree with the form, because that record is what a tab
  // switch goes back to.
  EXPECT_EQ(kov::Tables.TableLists[2][0]->Rows, 3);
}

// The saved copy belongs to the table that was current when it was made. Creating L2 changes the
// tab and discards it; otherwise an undo could put L1's columns into L2.
TEST_F(TableEditingTest, UndoWithoutACopyDoesNothingAndTabSwitchDropsIt) {
  TTableForm* f = MakeLookup(2, 1, "L1");
  Set(f, 1, 1, 1);
  f->Undo();
  EXPECT_EQ(Cell(f, 1, 1), 1);
  f->MakeUndo();
  MakeLookup(2, 1, "L2");
  EXPECT_EQ(f->UndoColumns, nullptr);
}

// ---- Deleting ------------------------------------------------------------------------------

TEST_F(TableEditingTest, ClearDeletesWholeRowsAndMovesTheRestUp) {
  // The selection spans both columns, which makes it whole rows. Rows 2 and 3 go, and 4 and 5
  // close up behind row 1.
  TTableForm* f = MakeLookup(5, 2, "L");
  for (int r = 1; r <= 5; ++r) Set(f, r, 1, r);
  f->Selection = TGridRect{1, 2, 2, 3};
  // The result tells whether the window itself was freed. False means that f can still be used.
  EXPECT_FALSE(f->Clear());
  EXPECT_EQ(kov::Tables.TableRows[2], 3);
  EXPECT_EQ(ColumnTexts(f, 1), (Texts{"1", "4", "5"}));
  EXPECT_EQ(f->GridRows, 4);
}

// The selection stops above the sum row. All runs go but the table stays, so the grid keeps two
// rows, the header and the sum, and the run range ends at 0.
TEST_F(TableEditingTest, ClearOfEveryRunOfParametricWithSumRowLeavesNoRuns) {
  kov::Settings.Preferences.TableSumRow = 1;
  TTableForm* f = MakeParametric({"x"}, 3, "P");
  ASSERT_EQ(f->GridRows, 5);
  f->Selection = TGridRect{1, 1, 1, 3};  // every run, not the sum row
  f->Clear();
  EXPECT_EQ(kov::Tables.TableRows[1], 0);
  EXPECT_EQ(f->GridRows, 2);
  EXPECT_EQ(f->LastRun, 0);
}

TEST_F(TableEditingTest, ClearDeletesWholeColumnsAndLeavesABlockAlone) {
  // Both rows are selected in columns 1 and 2, which makes it whole columns. The third column
  // becomes the first and brings its header and its value with it.
  TTableForm* f = MakeLookup(2, 3, "L");
  Set(f, 1, 3, 33);
  f->Selection = TGridRect{1, 1, 2, 2};
  f->Clear();
  EXPECT_EQ(kov::Tables.TableCols[2], 1);
  EXPECT_EQ(f->theDataLink(1)->Header, "Column3");
  EXPECT_EQ(Cell(f, 1, 1), 33);
  kov::Tables.Reset();
  f = MakeLookup(3, 3, "L");
  Set(f, 2, 2, 5);
  f->Selection = TGridRect{2, 2, 2, 2};
  EXPECT_FALSE(f->Clear());
  EXPECT_EQ(Cell(f, 2, 2), 5) << "a block inside the table stays";
  EXPECT_EQ(kov::Tables.TableRows[2], 3);
}

// The same command is given three times: cancelled, then removing B so that A becomes current,
// then removing A, the last lookup table. Only the first has a scripted reply; the other two go
// through on the default answer.
TEST_F(TableEditingTest, ClearOfAWholeTableDeletesOnlyTheCurrentTabOrFreesTheWindow) {
  MakeLookup(2, 2, "A");
  TTableForm* f = MakeLookup(2, 2, "B");
  f->SelectAll();
  ui.Answers = {kov::mrCancel};
  EXPECT_FALSE(f->Clear());
  EXPECT_EQ(kov::Tables.TableLists[2].size(), 2u) << "Cancel keeps the table";
  f->SelectAll();
  EXPECT_FALSE(f->Clear());
  EXPECT_EQ(kov::Tables.TableLists[2].size(), 1u);
  EXPECT_EQ(f->TableName, "A");
  f->SelectAll();
  // True means that the window is gone, so f must not be used after this call; the remaining
  // checks read the shared table state only.
  EXPECT_TRUE(f->Clear());
  EXPECT_EQ(kov::Tables.TableForms[2], nullptr);
  EXPECT_TRUE(kov::Tables.TableLists[2].empty());
  // A row count of -10 is left behind when the kind has no table. It differs from 0, which a table
  // without runs has.
  EXPECT_EQ(kov::Tables.TableRows[2], -10);
}

// Cut puts the full-precision form on the clipboard, not the displayed text, so no digits are lost
// when it is pasted back. It also saves an undo copy itself, which the last two lines depend on.
TEST_F(TableEditingTest, CutCopiesInEFormatAndBlanksWithoutClearingResults) {
  TTableForm* f = MakeParametric({"x", "y"}, 2, "P");
  Set(f, 1, 1, 2);
  f->theDataLink(2)->Values[1] = 4.0L;
  f->theDataLink(2)->Values[2] = 6.0L;
  f->Selection = TGridRect{1, 1, 1, 1};
  f->Cut1Click();
  EXPECT_EQ(ui.ClipboardText(), "2.00000000000E+00");
  EXPECT_EQ(Cell(f, 1, 1), BlankValue);
  EXPECT_EQ(Cell(f, 1, 2), 4) << "no run is cleared";
  f->Undo();
  EXPECT_EQ(Cell(f, 1, 1), 2);
}

TEST_F(TableEditingTest, ClearRowsBlanksThroughTheCellRules) {
  TTableForm* f = MakeParametric({"x", "y"}, 3, "P");
  Set(f, 2, 1, 1);
  f->theDataLink(2)->Values[2] = 2.0L;
  // The selection starts at column 0, which takes in the whole row. Both the entered x and the
  // calculated y are blanked, while the row itself stays in the table.
  f->Selection = TGridRect{0, 2, 2, 2};
  f->ClearRows1Click();
  EXPECT_EQ(Cell(f, 2, 1), BlankValue);
  EXPECT_EQ(Cell(f, 2, 2), BlankValue);
  // A top of -1 means that nothing is selected any more once the command is done.
  EXPECT_EQ(f->Selection.Top, -1);
}

// ---- Rows and columns ------------------------------------------------------------------------

TEST_F(TableEditingTest, ShiftRowsInsertsAndDeletesAfterAPosition) {
  // A positive delta inserts that many rows after row p, and a negative one deletes rows after it;
  // p = 0 is the place above the first row. Of the five rows to be deleted after row 3 only rows 4
  // and 5 exist, so the other three are ignored.
  struct Case {
    int p, delta;
    Texts cells;
    const char* why;
  } cases[] = {
      {4, 2, {"1", "2", "3", "4", "", "", "5"}, "two blank rows after row 4"},
      {0, 1, {"", "1", "2", "3", "4", "5"}, "at the top"},
      {5, 2, {"1", "2", "3", "4", "5", "", ""}, "at the bottom"},
      {1, -2, {"1", "4", "5"}, "rows 2 and 3 go"},
      {3, -5, {"1", "2", "3"}, "only the rows after P can go"},
  };
  for (const Case& c : cases) {
    kov::Tables.Reset();
    TTableForm* f = MakeLookup(5, 1, "L");
    for (int r = 1; r <= 5; ++r) Set(f, r, 1, r);
    ASSERT_TRUE(f->ShiftRows(c.p, c.delta));
    EXPECT_EQ(ColumnTexts(f, 1), c.cells) << c.why;
  }
}

// The flags of new rows differ by kind: lookup cells count as entered from the start, while new
// runs wait for a calculation and have the flag at 0.
TEST_F(TableEditingTest, InsertedRowsAreEnteredInLookupAndCalculatedInParametric) {
  TTableForm* l = MakeLookup(10, 1, "L");
  l->InsertTableRows(10, 2);
  EXPECT_EQ(kov::Tables.TableRows[2], 12);
  EXPECT_EQ(l->theDataLink(1)->InputFlags[11], 1);
  EXPECT_EQ(l->theDataLink(1)->InputFlags[12], 1);
  kov::Tables.Reset();
  kov::Settings.Preferences.TableSumRow = 1;
  TTableForm* p = MakeParametric({"x"}, 2, "P");
  Set(p, 1, 1, 1);
  Set(p, 2, 1, 2);
  // This fills the sum cell in row 3 with 1 + 2 = 3. Inserting a run after run 1 moves the sum to
  // row 4, and a value left behind in row 3 would look like a result of the last run.
  p->FillSumAvg(1);
  p->InsertTableRows(1, 1);
  EXPECT_EQ(p->theDataLink(1)->InputFlags[2], 0);
  EXPECT_EQ(p->LastRun, 3);
  EXPECT_EQ(Cell(p, 4, 1), 3) << "the sum cell follows to its new row";
  EXPECT_EQ(p->GridRows, 5);
}

TEST_F(TableEditingTest, InsertLookupColumnsNamesAndRenumbers) {
  TTableForm* f = MakeLookup(2, 3, "L");
  Set(f, 1, 3, 30);
  // The result is 1 when the request went through. The new column is named after its position,
  // while the column pushed to place 4 keeps its header and gets a new index.
  EXPECT_EQ(f->InsertLookupColumns(2, 1), 1);
  EXPECT_EQ(kov::Tables.TableCols[2], 4);
  EXPECT_EQ(f->theDataLink(3)->Header, "New 3");
  EXPECT_EQ(f->theDataLink(4)->Header, "Column3");
  EXPECT_EQ(Cell(f, 1, 4), 30);
  EXPECT_EQ(f->theDataLink(4)->VarIndex, 4);
  // Deleting after column 5 of a table of four deletes nothing.
  EXPECT_EQ(f->InsertLookupColumns(5, -2), 1);
  EXPECT_EQ(kov::Tables.TableCols[2], 4);
  // Columns 2 and 3 are deleted, which are an original column and the one inserted above. Column1
  // and Column3 are left.
  EXPECT_EQ(f->InsertLookupColumns(1, -2), 1);
  EXPECT_EQ(kov::Tables.TableCols[2], 2);
  EXPECT_EQ(f->theDataLink(2)->Header, "Column3");
}

// 999 + 2 = 1001 is refused with result 0, a message and an unchanged table. 999 + 1 = 1000 is
// accepted, so the limit itself is permitted.
TEST_F(TableEditingTest, InsertLookupColumnsRefusesMoreThanAThousand) {
  TTableForm* f = MakeLookup(1, 999, "L");
  EXPECT_EQ(f->InsertLookupColumns(0, 2), 0);
  EXPECT_EQ(kov::Tables.TableCols[2], 999);
  ASSERT_FALSE(ui.Shown.empty());
  EXPECT_EQ(ui.Shown.back(), "There is an upper limit of 1000 columns for a Lookup Table.");
  EXPECT_EQ(f->InsertLookupColumns(0, 1), 1);
}

// A table needs at least one column, so deleting the only one removes the tab. The column link is
// fetched again for the second call, because by then the form shows A with its own columns.
TEST_F(TableEditingTest, DeletingTheLastColumnDeletesTheTable) {
  MakeLookup(1, 1, "A");
  TTableForm* f = MakeLookup(1, 1, "B");
  EXPECT_FALSE(f->DeleteColumn(f->theDataLink(1)));
  EXPECT_EQ(kov::Tables.TableLists[2].size(), 1u);
  EXPECT_EQ(f->TableName, "A");
  EXPECT_TRUE(f->DeleteColumn(f->theDataLink(1)));
  EXPECT_EQ(kov::Tables.TableForms[2], nullptr);
}

// The moved column ends at the target's number and the columns between close the gap: 1 onto 3
// gives 2, 3, 1, 4. A target of 9 in a table of four means the last place.
TEST_F(TableEditingTest, ReorderMovesAColumnBeforeTheTarget) {
  struct Case {
    int from, to;
    Texts headers;
  } cases[] = {
      {1, 3, {"Column2", "Column3", "Column1", "Column4"}},
      {3, 1, {"Column3", "Column1", "Column2", "Column4"}},
      {2, 2, {"Column1", "Column2", "Column3", "Column4"}},
      {1, 9, {"Column2", "Column3", "Column4", "Column1"}},
  };
  for (const Case& c : cases) {
    kov::Tables.Reset();
    TTableForm* f = MakeLookup(1, 4, "L");
    f->Reorder(c.from, c.to);
    Texts got;
    for (kov::TTableColumn* col = f->Columns.get(); col; col = col->Next.get()) {
      got.push_back(col->Header);
      // In a lookup table the index is simply the column's position, so it has to be renumbered
      // along the whole chain after a move.
      EXPECT_EQ(col->VarIndex, col->ColNo);
    }
    EXPECT_EQ(got, c.headers) << c.from << " onto " << c.to;
  }
}

// Here the index identifies a variable and must travel with its column. The shared list by
// position has to be reordered too, or the runs would put values of x under the header y.
TEST_F(TableEditingTest, ReorderOfParametricColumnsMovesTheVariableIndex) {
  TTableForm* f = MakeParametric({"x", "y"}, 1, "P");
  f->Reorder(2, 1);
  EXPECT_EQ(f->theDataLink(1)->Header, "y");
  EXPECT_EQ(kov::Tables.ParamTableVarIndex[1], VarNo("y"));
  EXPECT_EQ(kov::Tables.ParamTableVarIndex[2], VarNo("x"));
}

TEST_F(TableEditingTest, RunsDialogActsOnEveryChosenTable) {
  // Deleting 5 runs after run 8 of 10 deletes runs 9 and 10 only.
  TTableForm* p = MakeParametric({"x"}, 10, "P");
  for (int r = 1; r <= 10; ++r) Set(p, r, 1, r);
  // The arguments are the kind, the chosen tables, insert or delete, the position, the row after
  // which to act, and the count.
  EXPECT_TRUE(kov::InsertDeleteRuns(1, {1}, false, kov::ipAfter, 8, 5));
  EXPECT_EQ(kov::Tables.TableRows[1], 8);
  EXPECT_EQ(p->LastRun, 8);
  EXPECT_EQ(CellText(p, 8, 1), "8");

  // Three rows from the top of both lookup tables; the first stays current.
  TTableForm* l = MakeLookup(5, 1, "A");
  for (int r = 1; r <= 5; ++r) Set(l, r, 1, r);
  MakeLookup(4, 1, "B");
  // Creating B made it the current table of the shared window, so l now writes into B although it
  // was obtained for A.
  for (int r = 1; r <= 4; ++r) Set(l, r, 1, 10 * r);
  l->TabIndex = 0;
  l->TabControl1Change();
  EXPECT_TRUE(kov::InsertDeleteRuns(2, {1, 2}, false, kov::ipTop, 0, 3));
  // The command works through both tables but leaves the one current at the start in view. B is
  // therefore checked through its tab record and through a read with its table number: of its four
  // rows only the 40 is left.
  EXPECT_EQ(l->TableNo, 1);
  EXPECT_EQ(ColumnTexts(l, 1), (Texts{"4", "5"}));
  EXPECT_EQ(kov::Tables.TableLists[2][1]->Rows, 1);
  EXPECT_EQ(CellText(l, 1, 1, 2), "40");
  // Undo restores the table current when the dialog opened.
  l->Undo();
  EXPECT_EQ(ColumnTexts(l, 1), (Texts{"1", "2", "3", "4", "5"}));
}

// The request for nine of three rows amounts to deleting all of them, so it is treated as deleting
// the table and needs consent.
TEST_F(TableEditingTest, RunsDialogDeletingEveryRowAsksFirst) {
  MakeLookup(3, 1, "A");
  ui.Answers = {kov::mrCancel};
  EXPECT_FALSE(kov::InsertDeleteRuns(2, {1}, false, kov::ipTop, 0, 9));
  EXPECT_EQ(kov::Tables.TableRows[2], 3) << "Cancel keeps the table";
  // The result is false after a cancel and after the deletion alike, so it cannot tell them apart;
  // the window pointer can.
  EXPECT_FALSE(kov::InsertDeleteRuns(2, {1}, false, kov::ipTop, 0, 3));
  EXPECT_EQ(kov::Tables.TableForms[2], nullptr) << "OK frees the window";
}

// The position comes before the count. Deleting two columns after column 5 of three finds none and
// still returns 1, whereas 5 + 996 = 1001 columns exceed the limit and return 0.
TEST_F(TableEditingTest, ColumnsDialogLimitsItsRange) {
  TTableForm* f = MakeLookup(2, 3, "L");
  EXPECT_EQ(kov::InsertDeleteLookupColumns(1, false, kov::ipAfter, 5, 2), 1);
  EXPECT_EQ(kov::Tables.TableCols[2], 3) << "no column after column 3";
  EXPECT_EQ(kov::InsertDeleteLookupColumns(1, true, kov::ipBottom, 0, 2), 1);
  EXPECT_EQ(kov::Tables.TableCols[2], 5);
  EXPECT_EQ(f->theDataLink(5)->Header, "New 5");
  EXPECT_EQ(kov::InsertDeleteLookupColumns(1, true, kov::ipTop, 0, 996), 0);
  EXPECT_EQ(kov::Tables.TableCols[2], 5) << "over 1000 columns: refused, table kept";
}

// ---- Row formats, sum row, duplicate ----------------------------------------------------------

TEST_F(TableEditingTest, BorderOfABlockGoesAboveAndBelowAndTogglesBack) {
  // A border is stored with the row above the line. Framing rows 3 to 5 therefore marks row 2 for
  // the upper line and row 5 for the lower one, and rows 3 and 4 stay unmarked.
  TTableForm* f = MakeLookup(6, 1, "L");
  f->Selection = TGridRect{0, 3, 1, 5};
  f->SetBorder1Click();
  EXPECT_EQ(f->RowInfo[2].Border, 1);
  EXPECT_EQ(f->RowInfo[5].Border, 1);
  EXPECT_EQ(f->RowInfo[3].Border + f->RowInfo[4].Border, 0);
  // The selection is set again so that the second click works on the same block, whatever the
  // first one left selected. Finding both lines present, the command removes them.
  f->Selection = TGridRect{0, 3, 1, 5};
  f->SetBorder1Click();
  EXPECT_EQ(f->RowInfo[2].Border + f->RowInfo[5].Border, 0);
  f->Selection = TGridRect{0, 2, 1, 3};
  f->SetRowColor(3);
  EXPECT_EQ(f->RowInfo[2].Color, 3);
  EXPECT_EQ(f->RowInfo[3].Color, 3);
  // A row that was not coloured holds -1. The colour goes to the selected rows themselves and not,
  // as the border does, to the row above.
  EXPECT_EQ(f->RowInfo[4].Color, -1);
}

// P2 is current after its creation, so the sum 5 + 1 = 6 is P2's own. P1 gets its sum row only
// once its tab is chosen, and its blank second run adds nothing to the 2.
TEST_F(TableEditingTest, ShowSumAppliesHereAndToOtherTablesWhenTheyBecomeCurrent) {
  TTableForm* f = MakeParametric({"x"}, 2, "P1");
  Set(f, 1, 1, 2);
  MakeParametric({"x"}, 2, "P2");
  Set(f, 1, 1, 5);
  Set(f, 2, 1, 1);
  f->ShowSumClick();
  EXPECT_EQ(f->GridRows, 4);
  EXPECT_EQ(Cell(f, 3, 1), 6);
  f->TabIndex = 0;
  f->TabControl1Change();
  EXPECT_EQ(f->SumRows, 1);
  EXPECT_EQ(f->GridRows, 4);
  EXPECT_EQ(Cell(f, 3, 1), 2);
  // The command is a switch: the second click takes the sum row away, which leaves the header and
  // two runs.
  f->ShowSumClick();
  EXPECT_EQ(f->GridRows, 3);
}

// One column has an entered value and the other a calculated one, so that the copy can be checked
// for keeping the difference. Colour and border stand for the column and row formats.
TEST_F(TableEditingTest, DuplicateCopiesCellsFlagsFormatsAndRowInfo) {
  TTableForm* f = MakeParametric({"x", "y"}, 3, "P");
  Set(f, 2, 1, 4);
  f->theDataLink(2)->Values[2] = 8.0L;
  f->theDataLink(2)->BackColor = 3;
  f->theDataLink(1)->Uncerts.assign(5, 0.1L);
  f->theDataLink(1)->UncertPos = 0;
  f->Selection = TGridRect{0, 2, 2, 2};
  f->SetBorder1Click();
  f->DuplicateTable();
  ASSERT_EQ(kov::Tables.TableLists[1].size(), 2u);
  EXPECT_EQ(f->TableNo, 2);
  EXPECT_EQ(f->TableName, "P (copy)");
  EXPECT_EQ(kov::Tables.TableLists[1][1]->Name, "P (copy)");
  EXPECT_EQ(Cell(f, 2, 1), 4);
  EXPECT_EQ(InputFlag(f, 2, 1), 1);
  EXPECT_EQ(Cell(f, 2, 2), 8);
  EXPECT_EQ(InputFlag(f, 2, 2), 0);
  EXPECT_EQ(f->theDataLink(2)->BackColor, 3);
  EXPECT_EQ(f->RowInfo[2].Border, 1);
  // Uncertainties belong to the calculation that produced them and are not carried into the copy,
  // although the cell values are.
  EXPECT_TRUE(f->theDataLink(1)->Uncerts.empty()) << "no uncertainties";
  EXPECT_EQ(f->LastRun, 3);
  // The original is untouched.
  EXPECT_EQ(Cell(f, 2, 1, 1), 4);
}

// The copy gets the run range 1..rows; the table it was made from keeps the
// range chosen for it (Solve Table and its dialog read it).
TEST_F(TableEditingTest, DuplicateLeavesTheOriginalsRunRange) {
  TTableForm* f = MakeParametric({"x", "y"}, 6, "P");
  // The range is held both in the form and in the shared table state, so both are set. A range
  // other than the full one is needed, since 1 to 6 would look the same in the original and the
  // copy.
  f->FirstRun = kov::Tables.FirstRun = 3;
  f->LastRun = kov::Tables.LastRun = 5;
  f->MultipleTableRefresh();
  f->DuplicateTable();
  ASSERT_EQ(kov::Tables.TableLists[1].size(), 2u);
  EXPECT_EQ(f->FirstRun, 1);
  EXPECT_EQ(f->LastRun, 6);
  EXPECT_EQ(kov::Tables.TableLists[1][0]->FirstRun, 3);
  EXPECT_EQ(kov::Tables.TableLists[1][0]->LastRun, 5);
  // Going back to the first tab loads its own range again, which replaces the 1 to 6 of the copy
  // in the form.
  f->TabIndex = 0;
  f->TabControl1Change();
  EXPECT_EQ(f->FirstRun, 3);
  EXPECT_EQ(f->LastRun, 5);
}

// ---- Sorting -----------------------------------------------------------------------------------

TEST_F(TableEditingTest, SortOrdersNumbersWithBlanksLastAscendingFirstDescending) {
  // The keys 3, blank, 1, 2, 1 belong to the names a to e. The two ones may come out in either
  // order, so both their rows accept c or e. In the last case only the key column is sorted, and
  // the names stay where they were.
  struct Case {
    bool descending, all;
    Texts key, other;
  } cases[] = {
      {false, true, {"1", "1", "2", "3", ""}, {"c|e", "c|e", "d", "a", "b"}},
      {true, true, {"", "3", "2", "1", "1"}, {"b", "a", "d", "c|e", "c|e"}},
      {false, false, {"1", "1", "2", "3", ""}, {"a", "b", "c", "d", "e"}},
  };
  for (const Case& c : cases) {
    kov::Tables.Reset();
    TTableForm* f = MakeLookup(5, 2, "L");
    f->theDataLink(2)->Format = kov::MakeFormat(kov::fkString, 0);
    f->theDataLink(2)->IsString = 1;
    const Extended keys[] = {3, BlankValue, 1, 2, 1};
    const char* names[] = {"a", "b", "c", "d", "e"};
    for (int r = 1; r <= 5; ++r) {
      f->theDataLink(1)->Values[r] = keys[r - 1];
      // A string cell stores a number that refers to a text, so sorting can move strings and
      // numbers through the same Values.
      f->theDataLink(2)->Values[r] = kov::AddStringConstant(names[r - 1]);
    }
    // The range is the first and last row. The two flags choose descending order and whether the
    // other columns move along with the key.
    f->SortRows(f->theDataLink(1), 1, 5, c.descending, c.all);
    EXPECT_EQ(ColumnTexts(f, 1), c.key);
    Texts other = ColumnTexts(f, 2);
    for (size_t i = 0; i < other.size(); ++i)
      EXPECT_NE(c.other[i].find(other[i]), std::string::npos)
          << "row " << i + 1 << " holds " << other[i];
  }
}

// The calculated 5 rises from row 2 to row 1 and takes its flag of 0 with it. If the flags stayed
// behind, the 7 would be taken for a result and the 5 for an input.
TEST_F(TableEditingTest, SortKeepsInputFlagsWithTheirCellsAndOrdersTexts) {
  TTableForm* f = MakeParametric({"x", "y"}, 3, "P");
  Set(f, 1, 1, 9);
  f->theDataLink(1)->Values[2] = 5.0L;  // calculated
  Set(f, 3, 1, 7);
  f->SortRows(f->theDataLink(1), 1, 3, false, true);
  EXPECT_EQ(ColumnTexts(f, 1), (Texts{"5", "7", "9"}));
  EXPECT_EQ(InputFlag(f, 1, 1), 0);
  EXPECT_EQ(InputFlag(f, 2, 1), 1);
  EXPECT_EQ(InputFlag(f, 3, 1), 1);

  kov::Tables.Reset();
  TTableForm* l = MakeLookup(3, 1, "L");
  l->theDataLink(1)->Format = kov::MakeFormat(kov::fkString, 0);
  const char* texts[] = {"b", "A", "a"};
  for (int r = 1; r <= 3; ++r) l->theDataLink(1)->Values[r] = kov::AddStringConstant(texts[r - 1]);
  l->SortRows(l->theDataLink(1), 1, 3, false, false);
  // Texts are not ordered by character code, which would put the capital A first. The two forms of
  // the letter stand together before b, lower case in front, although A came earlier in the input.
  EXPECT_EQ(ColumnTexts(l, 1), (Texts{"a", "A", "b"}));
}

// A sort changes the table: the document then counts as changed, so that
// closing it asks to save the new order.
TEST_F(TableEditingTest, ASortMarksTheDocumentChanged) {
  TTableForm* f = MakeLookup(3, 1, "L");
  const Extended keys[] = {3, 1, 2};
  for (int r = 1; r <= 3; ++r) f->theDataLink(1)->Values[r] = keys[r - 1];
  // The mark is set after the table is filled, so that only the sort can be what clears it.
  kov::Workspace.DocumentSaved = true;
  f->SortRows(f->theDataLink(1), 1, 3, false, false);
  EXPECT_EQ(ColumnTexts(f, 1), (Texts{"1", "2", "3"}));
  EXPECT_FALSE(kov::Workspace.DocumentSaved);
}

TEST_F(TableEditingTest, ArraysSortButtonOrdersColumnsByArrayNameAndIndex) {
  // The creation call takes no arguments; kind, rows and columns are read from the shared state
  // and have to be set first.
  kov::Tables.NewTableKind = kov::tkArrays;
  kov::Tables.TableRows[3] = 1;
  kov::Tables.TableCols[3] = 4;
  TTableForm* f = kov::CreateTableForm();
  const char* headers[] = {"X[i]", "Y[i]", "W[i]", "X[i,10]"};
  for (int c = 1; c <= 4; ++c) f->theDataLink(c)->Header = headers[c - 1];
  f->theDataLink(3)->Values[1] = 7.0L;
  // Elements of X, Y and W point at columns 1, 2 and 3; index 0 is unused.
  kov::Tables.ArraysColumnLink = {0, 1, 2, 3, 4};
  kov::SortArrayColumns();
  Texts order;
  for (kov::TTableColumn* c = f->Columns.get(); c; c = c->Next.get()) order.push_back(c->Header);
  EXPECT_EQ(order, (Texts{"W[i]", "X[i]", "X[i,10]", "Y[i]"}));
  // Each link names the column where its array now stands. X moves from 1 to 2, Y from 2 to 4, W
  // from 3 to 1 and the fourth from 4 to 3. Without this update the arrays would write into each
  // other's columns.
  EXPECT_EQ(kov::Tables.ArraysColumnLink, (std::vector<int16_t>{0, 2, 4, 1, 3}));
  EXPECT_EQ(Cell(f, 1, 1), 7) << "cells move with their column";
}

// ---- Save Table options ------------------------------------------------------------------------

TEST_F(TableEditingTest, SaveOptionsFollowTheFileType) {
  // The four flags are headers, lookup text format, transpose and append. A csv file gives up the
  // first two and a lookup file all four, with capital letters in the extension making no
  // difference. In a text file the lookup format rules out transposing, which otherwise stays as
  // chosen.
  struct Case {
    const char* name;
    kov::TSaveTableOptions in;
    kov::TSaveTableOptions out;
  } cases[] = {
      {"t.csv", {true, true, true, true}, {false, false, true, true}},
      {"t.LKT", {true, true, true, true}, {false, false, false, false}},
      {"t.txt", {true, true, true, false}, {true, true, false, false}},
      {"t.txt", {true, false, true, false}, {true, false, true, false}},
  };
  for (const Case& c : cases) {
    kov::TSaveTableOptions o = c.in;
    kov::AdjustSaveOptions(c.name, o);
    EXPECT_EQ((std::vector<bool>{o.IncludeHeaders, o.LookupTextFormat, o.Transpose, o.Append}),
              (std::vector<bool>{c.out.IncludeHeaders, c.out.LookupTextFormat, c.out.Transpose,
                                 c.out.Append}))
        << c.name;
  }
}

}  // namespace
}  // namespace kovtest

namespace kovtest {
namespace {

// Moving a tab: the moved table is current at its new place, the tables
// between shift by one, every table is numbered by its position, and each
// table keeps its own cells. Positions outside the tabs move nothing.
TEST_F(TableEditingTest, MoveTableTabRenumbersByNewPosition) {
  // Positions count from 0. Moving 2 to 0 lifts C out and puts it first, so A and B shift right. A
  // move onto its own place counts as done, while 4 and -1 lie outside the four tabs and are
  // refused.
  struct Case {
    int from, to;
    bool moved;
    const char* order;
  } cases[] = {
      {2, 0, true, "CABD"}, {0, 3, true, "BCDA"}, {1, 2, true, "ACBD"},
      {3, 3, true, "ABCD"}, {4, 0, false, "ABCD"}, {0, -1, false, "ABCD"},
  };
  for (const Case& c : cases) {
    kov::Tables.Reset();
    TTableForm* f = nullptr;
    for (const char* name : {"A", "B", "C", "D"}) {
      f = MakeLookup(2, 1, name);
      // The letter's character code serves as the cell value, so A holds 65. A table whose name
      // moved without its cells is then noticed by comparing the two.
      Set(f, 1, 1, name[0]);  // each table holds its letter's code
      f->MultipleTableRefresh();
    }
    EXPECT_EQ(kov::MoveTableTab(kov::tkLookup, c.from, c.to), c.moved) << c.from << "->" << c.to;
    std::string order;
    const auto& list = kov::Tables.TableLists[kov::tkLookup];
    for (size_t i = 0; i < list.size(); ++i) {
      order += list[i]->Name;
      // The list counts from 0 and table numbers from 1, and the numbers must stay without gaps
      // after a move or a refusal.
      EXPECT_EQ(list[i]->TableNo, static_cast<int>(i) + 1) << c.from << "->" << c.to;
    }
    EXPECT_EQ(order, c.order) << c.from << "->" << c.to;
    if (c.moved) {
      EXPECT_EQ(f->TableNo, c.to + 1);
      EXPECT_EQ(f->TableName, std::string(1, c.order[c.to]));
      EXPECT_EQ(Cell(f, 1, 1), c.order[c.to]) << "the current table's own cells";
    }
    // Every table is reached with its cells at its new tab.
    for (int tab = 0; tab < 4; ++tab) {
      // Choosing every tab in turn checks the stored columns of all four tables, including those
      // that were not current during the move.
      f->TabIndex = tab;
      f->TabControl1Change();
      EXPECT_EQ(Cell(f, 1, 1), c.order[tab]) << c.from << "->" << c.to << " tab " << tab;
    }
  }
}

}  // namespace
}  // namespace kovtest

namespace kovtest {
namespace {

// The row menu opens the runs dialog preset from the selected rows of a
// ten-row table: deleting rows 3..5 goes after row 2, three rows; a block
// that reaches row 10 goes at the bottom; inserting starts at the top.
TEST(RowMenuRunsPreset, FollowsTheSelectedRows) {
  // The count is last - first + 1. Deleting shows the row before the block, so 3 to 5 gives 2, but
  // a block from row 1 shows 1 because there is no row 0. Inserting shows the first selected row
  // itself.
  struct Case {
    bool insert;
    int first, last;
    kov::TInsertPosition position;
    int after, count;
  } cases[] = {
      {false, 3, 5, kov::ipAfter, 2, 3},    // rows 3..5 go
      {false, 1, 1, kov::ipTop, 1, 1},      // the first row alone
      {false, 1, 4, kov::ipTop, 1, 4},      // a block from the top
      {false, 8, 10, kov::ipBottom, 7, 3},  // a block that reaches the last row
      {false, 10, 10, kov::ipBottom, 9, 1},
      {true, 3, 5, kov::ipTop, 3, 3},       // inserting: at the top, row 3 shown
      {true, 1, 1, kov::ipTop, 1, 1},
      {true, 9, 10, kov::ipBottom, 9, 2},   // below the last row
  };
  for (const Case& c : cases) {
    // The last argument is the number of rows in the table. It decides when a block touches the
    // end, so 8 to 10 of ten is at the bottom and would not be in a longer table.
    const kov::TRunsDialogPreset p = kov::RowMenuRunsPreset(c.insert, c.first, c.last, 10);
    const std::string what = (c.insert ? "insert " : "delete ") + std::to_string(c.first) + ".." +
                              std::to_string(c.last);
    EXPECT_EQ(p.Insert, c.insert) << what;
    EXPECT_EQ(p.Position, c.position) << what;
    EXPECT_EQ(p.AfterRow, c.after) << what;
    EXPECT_EQ(p.Count, c.count) << what;
  }
}

}  // namespace
}  // namespace kovtest
