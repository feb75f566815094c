// What the table windows show and print around the cells: header parts,
// printed cell texts, the print range, label digits, column bands and the
// breaking of a long description. Widths are small integers worked by hand.
#include "TablesFixture.h"
#include "core/Numbers.h"
#include "tables/TablePrintLayout.h"

namespace kovtest {
namespace {

using kov::TGridRect;

class TablePrintLayoutTest : public TablesTest {};

TEST_F(TablePrintLayoutTest, HeaderPartsByKind) {
  kov::TTableForm* l = MakeLookup(1, 3, "L");
  l->theDataLink(1)->Header = "T\r[m2]";
  l->theDataLink(2)->Header = "p";
  l->theDataLink(3)->Header = "q\rplain";
  struct Case {
    int col;
    std::string name, units;
    bool bracketed;
  } cases[] = {
      {1, "T", "m2", true},       // units in brackets lose them
      {2, "p", "", false},        // no carriage return: no units line
      {3, "q", "plain", false},   // not in brackets: drawn as it stands
  };
  for (const Case& c : cases) {
    kov::THeaderParts h = kov::ColumnHeaderParts(*l, l->theDataLink(c.col));
    EXPECT_EQ(h.Name, c.name);
    EXPECT_EQ(h.Units, c.units) << c.col;
    EXPECT_EQ(h.Bracketed, c.bracketed) << c.col;
  }
  kov::Tables.Reset();
  Var("x")->Units = "kPa";
  Var("x")->AutoUnits = 1;
  kov::TTableForm* p = MakeParametric({"x"}, 1, "P");
  kov::THeaderParts h = kov::ColumnHeaderParts(*p, p->theDataLink(1));
  EXPECT_EQ(h.Name, "x");
  EXPECT_EQ(h.Units, "kPa");
  EXPECT_TRUE(h.AutoUnits);
  p->theDataLink(1)->Format = kov::MakeFormat(kov::fkTime, 1);
  EXPECT_EQ(kov::ColumnHeaderParts(*p, p->theDataLink(1)).Units, "hr:min");
}

TEST_F(TablePrintLayoutTest, PrintedCellTextsAndUncertainties) {
  Var("x")->Format = kov::MakeFormat(kov::fkFixed, 2);
  kov::TTableForm* p = MakeParametric({"x"}, 2, "P");
  kov::TTableColumn* c = p->theDataLink(1);
  c->Values[1] = 1.5L;
  EXPECT_EQ(kov::CellPrintText(*p, c, 1), "1.50");
  EXPECT_EQ(kov::CellPrintText(*p, c, 2), "") << "a blank cell prints nothing";
  c->Uncerts.assign(4, kov::BlankValue);
  c->Uncerts[1] = 0.2L;
  c->UncertPos = 0;
  p->ShowUncert = 1;
  EXPECT_EQ(kov::CellPrintText(*p, c, 1), "1.50\xB1" "0.20");
}

TEST_F(TablePrintLayoutTest, TheSumRowPrintsItsSums) {
  kov::Settings.Preferences.TableSumRow = 1;
  Var("x")->Format = kov::MakeFormat(kov::fkFixed, 1);
  kov::TTableForm* p = MakeParametric({"x"}, 3, "P");
  kov::TTableColumn* c = p->theDataLink(1);
  c->Values[1] = 1;
  c->Values[2] = 2.5L;
  c->Values[3] = 4;
  p->FillSumAvg(1);
  // 1 + 2.5 + 4, in the row after the last run.
  EXPECT_EQ(kov::CellPrintText(*p, c, 4), "7.5");
  EXPECT_EQ(kov::CellPrintText(*p, c, 5), "") << "no cell beyond the sum row";
}

TEST_F(TablePrintLayoutTest, RangeIsTheSelectionWithinTheTableOrAllWithTheSumRow) {
  kov::Settings.Preferences.TableSumRow = 1;
  kov::TTableForm* p = MakeParametric({"x", "y"}, 8, "P");
  TGridRect all = kov::PrintRange(*p, false);
  EXPECT_EQ((std::vector<int>{all.Left, all.Top, all.Right, all.Bottom}), (std::vector<int>{1, 1, 2, 9}));
  p->Selection = TGridRect{2, 3, 5, 7};
  TGridRect sel = kov::PrintRange(*p, true);
  EXPECT_EQ((std::vector<int>{sel.Left, sel.Top, sel.Right, sel.Bottom}), (std::vector<int>{2, 3, 2, 7}));
}

TEST_F(TablePrintLayoutTest, LabelDigitsBandsAndDescriptionLines) {
  for (auto [rows, digits] : {std::pair{9, 1}, {10, 2}, {150, 3}, {999, 3}, {1000, 4}, {99999, 4}})
    EXPECT_EQ(kov::LabelDigits(rows), digits) << rows;
  // Widths 30, 40, 50, 20 with spacing 10 on 100: 40 + 50 fit, 60 does not.
  EXPECT_EQ(kov::PrintBands({30, 40, 50, 20}, 10, 100), (std::vector<size_t>{0, 2}));
  EXPECT_EQ(kov::PrintBands({150, 10}, 10, 100), (std::vector<size_t>{0, 1})) << "a band holds one at least";
  // One unit per character, 60 fit: the break comes at the first blank
  // from character 50 on where the text no longer fits.
  std::string text(55, 'a');
  text += " bbbbbbbbbb+cccc";
  text += std::string(55, 'd');
  text += "  eee";
  auto fits = [](const std::string& s) { return s.size() <= 60; };
  std::vector<std::string> lines = kov::BreakDescription(text, fits);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], std::string(55, 'a') + " bbbbbbbbbb");
  EXPECT_EQ(lines[1], "+cccc" + std::string(55, 'd') + " ");
  EXPECT_EQ(lines[2], "eee");
  EXPECT_EQ(kov::BreakDescription("short", fits), std::vector<std::string>{"short"});
}

TEST_F(TablePrintLayoutTest, PrintWidthCountsScriptsSmaller) {
  auto ten = [](char) { return 10; };
  EXPECT_EQ(kov::PrintTextWidth("T_in", false, ten), 40);
  EXPECT_EQ(kov::PrintTextWidth("T_in", true, ten), 10 + 8 + 8);
  EXPECT_EQ(kov::PrintTextWidth("m^2", true, ten), 18);
}

}  // namespace
}  // namespace kovtest
