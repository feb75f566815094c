// COPY and PASTE: table cells with their headers, ranges of the equations
// text, pasting tab-separated text into a table from a cell, and what needs
// a window (the Solution window, a plot) without one.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "MacroTestSupport.h"
#include "core/EquationEditor.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/UserInterface.h"
#include "tables/TableModel.h"

namespace {

using kovtest::RunMacroText;
using kovtest::TTempFolder;

std::vector<long double> Column(const std::string& name, int rows) {
  std::vector<long double> values;
  kov::TTableForm* form = kov::Tables.TableForms[kov::tkParametric].get();
  const int32_t v = kov::MainVariableIndex(name);
  for (const kov::TTableColumn* c = form ? form->Columns.get() : nullptr; c; c = c->Next.get())
    if (c->VarIndex == v)
      for (int row = 1; row <= rows; ++row) values.push_back(c->Values[static_cast<size_t>(row)]);
  return values;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = text.find("\r\n", start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 2;
  }
  return lines;
}

TEST(MacroClipboard, CopyTableCellsWithTheirHeaders) {
  TTempFolder folder("macro_copy_table");
  const std::vector<std::string> table = {"NEWTABLE 'Table 1' Runs=4 X Y Z", "ALTERVAL 'Table 1' X FIRST=1 INC=1",
                                          "ALTERVAL 'Table 1' Y FIRST=10 INC=10"};
  auto copy = [&](const std::string& statement) {
    std::vector<std::string> lines = table;
    lines.push_back(statement);
    kov::HeadlessUI().SetClipboardText("");
    const kovtest::TMacroOutcome r = RunMacroText(lines, folder);
    EXPECT_EQ(r.Error, 0) << statement << ": " << r.ErrorText;
    return Lines(kov::HeadlessUI().ClipboardText());
  };
  // Rows 2 to 3 of columns 1 to 2: the names, the units, then the rows.
  std::vector<std::string> got = copy("COPY PARAMETRICTABLE 'Table 1' R2 C1 R3 C2");
  ASSERT_GE(got.size(), 4u);
  EXPECT_EQ(got[0], "X\tY");
  EXPECT_EQ(got[2], "2\t20");
  EXPECT_EQ(got[3], "3\t30");
  EXPECT_EQ(got.size() == 4u || got[4].empty(), true) << "nothing after row 3";
  // Without a range: the whole table; a range beyond it is cut to it.
  got = copy("COPY PARAMETRICTABLE 'Table 1'");
  ASSERT_GE(got.size(), 6u);
  EXPECT_EQ(got[0], "X\tY\tZ");
  EXPECT_EQ(got[5].substr(0, 5), "4\t40\t");
  got = copy("COPY PARAMETRICTABLE 'Table 1' R3 C2:R99 C9");
  ASSERT_GE(got.size(), 4u);
  EXPECT_EQ(got[0], "Y\tZ");
  EXPECT_EQ(got[2].substr(0, 3), "30\t");
  EXPECT_EQ(got[3].substr(0, 3), "40\t");
  // A table window that does not exist: nothing, and no error.
  EXPECT_EQ(RunMacroText({"COPY LOOKUPTABLE 'L'"}, folder).Error, 0);
}

TEST(MacroClipboard, CopyRangesOfTheEquations) {
  TTempFolder folder("macro_copy_equations");
  std::ofstream(folder.Dir() + "doc.txt") << "x = 1\r\nyy = 2\r\nz = 3\r\n";
  struct Case {
    const char* statement;
    const char* copied;
  } cases[] = {
      {"COPY EQUATIONS L1 C1:L2 C3", "x = 1\r\nyy "},
      {"COPY EQUATION L2 C1 : L2 C6", "yy = 2"},
      {"COPY EQUATIONS 3:5", "= 1"},
      {"COPY EQUATIONS L3", "z = 3\r\n"},
      {"COPY EQUATIONS", "x = 1\r\nyy = 2\r\nz = 3\r\n"},
      {"COPY EQUATIONS L2 C4:L1 C1", "= 2\r\nz = 3\r\n"},  // an end before the start: to the end
  };
  for (const Case& c : cases) {
    kov::HeadlessUI().SetClipboardText("");
    const kovtest::TMacroOutcome r = RunMacroText({"OPEN doc.txt", c.statement}, folder);
    EXPECT_EQ(r.Error, 0) << c.statement << ": " << r.ErrorText;
    EXPECT_EQ(kov::HeadlessUI().ClipboardText(), c.copied) << c.statement;
  }
}

TEST(MacroClipboard, PasteIntoATableFromACell) {
  TTempFolder folder("macro_paste");
  kov::HeadlessUI().SetClipboardText("7\t8\r\n9\t10\r\n");
  const kovtest::TMacroOutcome r =
      RunMacroText({"NEWTABLE 'Table 1' Runs=4 X Y", "PASTE PARAMETRIC 'Table 1' R2 C1"}, folder);
  EXPECT_EQ(r.Error, 0) << r.ErrorText;
  const std::vector<long double> x = Column("X", 4), y = Column("Y", 4);
  ASSERT_EQ(x.size(), 4u);
  EXPECT_GT(x[0], kov::CellValueLimit) << "row 1 stays empty";
  EXPECT_EQ(x[1], 7);
  EXPECT_EQ(y[1], 8);
  EXPECT_EQ(x[2], 9);
  EXPECT_EQ(y[2], 10);
  // Without a table of the kind nothing happens.
  EXPECT_EQ(RunMacroText({"PASTE LOOKUP R1 C1"}, folder).Error, 0);
}

// A copy with its header lines pasted into numeric columns brings the names
// to a numeric cell. Nobody can agree in a macro run to turn the columns
// into texts: the paste stops there, says why in the log, and every number
// stays a number.
TEST(MacroClipboard, PasteWithHeadersKeepsNumericColumns) {
  TTempFolder folder("macro_paste_headers");
  kov::HeadlessUI().SetClipboardText("");
  const kovtest::TMacroOutcome r = RunMacroText(
      {"NEWTABLE 'Table 1' Runs=4 X Y", "ALTERVAL 'Table 1' X FIRST=1 INC=1", "ALTERVAL 'Table 1' Y FIRST=10 INC=10",
       "COPY PARAMETRICTABLE 'Table 1' R1 C1 R2 C2", "PASTE PARAMETRIC 'Table 1' R3 C1"},
      folder);
  EXPECT_EQ(r.Error, 0) << r.ErrorText;
  kov::TTableForm* form = kov::Tables.TableForms[kov::tkParametric].get();
  ASSERT_NE(form, nullptr);
  for (const kov::TTableColumn* c = form->Columns.get(); c; c = c->Next.get())
    EXPECT_EQ(c->IsString, 0) << c->Header;
  const std::vector<long double> x = Column("X", 4), y = Column("Y", 4);
  ASSERT_EQ(x.size(), 4u);
  ASSERT_EQ(y.size(), 4u);
  for (int row = 0; row < 4; ++row) {
    EXPECT_EQ(x[static_cast<size_t>(row)], row + 1) << "row " << row + 1;
    EXPECT_EQ(y[static_cast<size_t>(row)], 10 * (row + 1)) << "row " << row + 1;
  }
  std::string log;
  for (const std::string& line : r.Log) log += line + "\n";
  EXPECT_NE(log.find("non-numeric"), std::string::npos) << log;
  EXPECT_NE(log.find(kov::MessageText(kov::msgRiskyQuestionRefused)), std::string::npos) << log;
}

// The Solution window and the plots copy themselves; a run without windows
// has neither and says so.
TEST(MacroClipboard, SolutionAndPlotNeedTheirWindows) {
  TTempFolder folder("macro_copy_windows");
  std::ofstream(folder.Dir() + "doc.txt") << "x = 1\n";
  kov::SetMacroClipboardCopiers(nullptr, nullptr);
  const kovtest::TMacroOutcome r = RunMacroText({"OPEN doc.txt", "SOLVE", "COPY SOLUTION"}, folder);
  EXPECT_EQ(r.Error, kov::msgMacroCommandNotAvailable);
  bool solution = false;
  int plot = 0;
  kov::SetMacroClipboardCopiers([&solution] { return solution = true; }, [&plot](int n) { return (plot = n) > 0; });
  EXPECT_EQ(RunMacroText({"OPEN doc.txt", "SOLVE", "COPY SolutionWindow"}, folder).Error, 0);
  EXPECT_TRUE(solution);
  // A plot number that names no plot copies nothing.
  EXPECT_EQ(RunMacroText({"COPY PLOT 1"}, folder).Error, 0);
  EXPECT_EQ(plot, 0);
  kov::SetMacroClipboardCopiers(nullptr, nullptr);
}

}  // namespace
