/*
 * Pins down the macro line text built from a plot setup, together with the colour words and the
 * minor mark count. Whole lines are compared, so double spaces matter.
 */
#include <gtest/gtest.h>

#include <string>

#include "plot/PlotSetup.h"

namespace kov {
namespace {

TEST(PlotSetupLines, NewPlotNamesTheColourByNumberAnOverlayByWord) {
  TPlotCurveRec c = DefaultSetupTemplate();
  c.AxisName = {"", "T", "P_sat"};
  c.FirstRow = 3;
  c.LastRow = 12;
  c.Color = 15;
  EXPECT_EQ(SetupMacroLine(false, 1, SetupTableWord(1, 1), c),
            "NewPlot  Table=PAR2  X=T  Y=P_sat  Rows=3..12  Line=1  Symbol=1  Color=15");
  // The overlay form prints the number passed, here 4, which the new plot form leaves out. The
  // table index counts from 0, so 0 gives LOOK1, while ARR below carries no number.
  EXPECT_EQ(SetupMacroLine(true, 4, SetupTableWord(2, 0), c),
            "OverlayPlot 4 Table=LOOK1  X=T  Y=P_sat  Rows=3..12  Line=1  Symbol=1  Color=ltGray");
  c.YSide = 2;
  c.Color = 0;
  EXPECT_EQ(SetupMacroLine(true, 2, SetupTableWord(3, 5), c),
            "OverlayPlot 2 Table=ARR  X=T  Y=P_sat  Rows=3..12  Line=1  Symbol=1  Color=Black  RIGHT");
  EXPECT_EQ(SetupTableWord(4, 2), "INT3");
  // A long line is cut at 255 characters.
  c.AxisName[AxisY] = std::string(300, 'Y');
  EXPECT_EQ(SetupMacroLine(false, 1, "PAR1", c).size(), 255u);
}

TEST(PlotSetupLines, ColourWordsOfThePalette) {
  const char* words[] = {"Black", "Blue", "Red", "Green", "Purple", "Maroon", "Yellow", "Lime", "Olive",
                         "Aqua", "Gray", "Fuchsia", "Navy", "Teal", "Silver", "ltGray", "White"};
  for (int i = 0; i <= 16; ++i) EXPECT_EQ(MacroColorName(i), words[i]) << i;
  // Numbers outside 0 to 16 fall back to Black.
  EXPECT_EQ(MacroColorName(-1), "Black");
  EXPECT_EQ(MacroColorName(17), "Black");
}

TEST(PlotSetupLines, MinorMarksFollowTheDivisions) {
  // The result changes between 5 and 6 divisions: 4 marks for the coarser axes, 1 for the finer
  // ones.
  EXPECT_EQ(SetupMinorCount(5), 4);
  EXPECT_EQ(SetupMinorCount(3), 4);
  EXPECT_EQ(SetupMinorCount(6), 1);
  EXPECT_EQ(SetupMinorCount(10), 1);
}

}  // namespace
}  // namespace kov
