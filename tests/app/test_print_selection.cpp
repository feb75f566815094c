// The rules of the print selection list.
#include <gtest/gtest.h>

#include "app/PrintSelection.h"

using namespace kov;

TEST(PrintSelection, ResultAndFlags) {
  struct Case {
    std::vector<bool> checks;
    int expected;
  } cases[] = {
      {{true, true, true}, 1}, {{false, true, false}, 2}, {{false, false, false}, 0}, {{}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(SelectionResult(c.checks), c.expected);

  EXPECT_EQ(PlotMemberCaption("", 3), "Plot 3");
  EXPECT_EQ(PlotMemberCaption("Pressure", 3), "Pressure");
  EXPECT_EQ(PrintSelectCaption(psmLookup), "Select Lookup Tables to print");
  EXPECT_EQ(PrintSelectHelpContext(psmLookup), 174);
  EXPECT_EQ(PrintSelectHelpContext(psmPlots), 0);
}

TEST(PrintSelection, IntegralTablesBeyondTheHundredthKeepTheirFlags) {
  std::vector<TPrintMember> members(102);
  std::vector<bool> checks(102, true);
  EXPECT_EQ(ApplyPrintSelection(psmIntegral, members, checks), 1);
  EXPECT_TRUE(members[99].Flag);
  EXPECT_FALSE(members[100].Flag);
  EXPECT_FALSE(members[101].Flag);
  // Other kinds write every flag.
  std::vector<TPrintMember> plots(102);
  ApplyPrintSelection(psmPlots, plots, checks);
  EXPECT_TRUE(plots[101].Flag);
}
