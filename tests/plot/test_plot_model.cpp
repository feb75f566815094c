/*
 * Exercises the plot list and its records through the global Plots: creation from the preferences,
 * text items and drawing objects, duplication, the working-copy round trip, tab moves and tab
 * hints. Plots are addressed by a position that starts at 1, and calls given a position outside
 * the list report failure instead of changing it. Editing goes through a separate working copy,
 * which reaches its record only when MPRFreshen stores it together with the window's state.
 */
#include <gtest/gtest.h>

#include "core/Settings.h"
#include "plot/PlotModel.h"

namespace kov {
namespace {

class PlotModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Plots and Settings are globals shared by all the tests, so names, numbers and counts start
    // from an empty list only because of this reset.
    Plots.Reset();
    // The expected frame numbers rest on default preferences; a value left by another test would
    // shift them.
    Settings.Preferences = TPreferencesRec();
  }
  void TearDown() override { Plots.Reset(); }
};

TEST_F(PlotModelTest, NewPlotTakesThePreferencesAndTheTabStrip) {
  // Factory defaults: left 100, top 30, width 535, height 356.
  TPlotRec& p = CreateMPRPtr({20, 700, 500});
  EXPECT_EQ(p.FrameLeft, 100);
  // The right edge is left plus width: 100 + 535 = 635.
  EXPECT_EQ(p.FrameRight, 635);
  // The 20 passed in pushes the frame down: top 30 + 20 = 50, bottom 50 + 356 = 406.
  EXPECT_EQ(p.FrameTop, 50);
  EXPECT_EQ(p.FrameBottom, 406);
  EXPECT_EQ(p.Settings.PlotRect, (TSmallRect{100, 50, 635, 406}));
  // The old frame takes the 700 and 500 passed in, not the computed 635 and 406.
  EXPECT_EQ(p.OldFrameRight, 700);
  EXPECT_EQ(p.OldFrameBottom, 500);
  EXPECT_EQ(p.Settings.AxisSize[AxisRight], 18);
  EXPECT_EQ(p.Settings.GridColor, 9);
  EXPECT_EQ(p.Settings.MajorTickSize, 5);
  EXPECT_EQ(p.Settings.ToolBarLeft, 655);
  EXPECT_EQ(p.Settings.ToolBarTop, 50);
  EXPECT_EQ(p.Settings.WindowWidth, 730);
  EXPECT_EQ(p.Settings.WindowHeight, 506);
  EXPECT_EQ(p.Settings.Reserved55, 1);
  EXPECT_EQ(p.Settings.TabOption, 1);
  EXPECT_EQ(p.Settings.ColorBandLegend, 1);
  EXPECT_EQ(p.Settings.ToolBarVisible, 1);
  EXPECT_EQ(p.Settings.TabColor, ColorValueButtonFace);
  // -1 means no item, because 0 is a valid index into the text items.
  EXPECT_EQ(p.HitText, -1);
  EXPECT_EQ(p.EditItem, -1);
  EXPECT_TRUE(p.Settings.Curves.empty());
  EXPECT_EQ(p.PlotName, "Plot 1");
  EXPECT_EQ(p.PlotNumber, 1);
}

TEST_F(PlotModelTest, PlotNamesFollowTheListCount) {
  CreateMPRPtr();
  CreateMPRPtr();
  ASSERT_TRUE(DisposePlot(1));
  EXPECT_EQ(Plots.CurrentPlot, 1);  // the first tab is shown
  EXPECT_EQ(Plots.Plot(1)->PlotName, "Plot 2");
  // The name comes from the count plus one, not from a search for a free name: one plot is left,
  // so the new one is "Plot 2" again.
  EXPECT_EQ(CreateMPRPtr().PlotName, "Plot 2");  // a name used before
  EXPECT_FALSE(DisposePlot(0));
  EXPECT_FALSE(DisposePlot(3));
  EXPECT_EQ(Plots.Count(), 2);
  // The last plot goes first, so position 1 is still valid for the next call.
  ASSERT_TRUE(DisposePlot(2));
  ASSERT_TRUE(DisposePlot(1));
  EXPECT_EQ(Plots.CurrentPlot, 0);  // the window closes
  CreateMPRPtr();
  CreateMPRPtr();
  DisposeAll();
  EXPECT_EQ(Plots.Count(), 0);
}

TEST_F(PlotModelTest, NewTextSitsOverThePlotOrAtTheCornerWithoutOne) {
  std::vector<TPlotTextRec> working;
  // The returned reference points into the vector, so it is read before the next NewText can
  // reallocate it.
  TPlotTextRec& a = NewText(working, nullptr, "free", 0, 0, 1, 12, StyleBold, PalRed, 1);
  EXPECT_EQ(a.TextRect, (TSmallRect{25, 50, 999, 999}));
  EXPECT_EQ(a.HomeRect, a.TextRect);
  EXPECT_EQ(a.TextStyle, StyleBold);
  EXPECT_EQ(a.TextColor, PalRed);
  EXPECT_EQ(a.Opaque, 1);
  EXPECT_EQ(a.ShowVarName, 1);
  EXPECT_EQ(a.ShowVarUnits, 1);
  EXPECT_EQ(a.DisplayState, 0.0f);
  // (100 + 635) div 2 - 25 = 342; 30 + 15 = 45. A negative sum rounds
  // towards zero: (-7 + 0) div 2 - 25 = -28.
  const TSmallRect r{100, 30, 635, 386};
  EXPECT_EQ(NewText(working, &r, "t", 0, 0, 0, 0, 0, 0, 0).TextRect, (TSmallRect{342, 45, 999, 999}));
  const TSmallRect n{-7, 0, 0, 10};
  EXPECT_EQ(NewText(working, &n, "t", 0, 0, 0, 0, 0, 0, 0).TextRect.Left, -28);
  // Text is cut to 255 characters; the call still succeeds.
  EXPECT_EQ(NewText(working, &r, std::string(300, 'x'), 0, 0, 0, 0, 0, 0, 0).Text.size(), 255u);
  // The overload taking a plot number returns null when no such plot exists, here because the list
  // is empty.
  EXPECT_EQ(NewText(1, "none", 0, 0, 0, 0, 0, 0, 0), nullptr);
  CreateMPRPtr();
  ASSERT_NE(NewText(1, "on plot 1", 0, 0, 0, 0, 0, 0, 0), nullptr);
  EXPECT_EQ(Plots.Plot(1)->TextItems.size(), 1u);
}

TEST_F(PlotModelTest, NewObjectsCopyTheLookOfTheLastOfTheirKind) {
  std::vector<TDrawObjectRec> objects;
  TDrawObjectRec& line = AddLine(objects);
  EXPECT_EQ(line.Kind, ObjectLine);
  EXPECT_EQ(line.LineType, 1);
  EXPECT_EQ(line.FillColor, ColorValueBlack);
  EXPECT_EQ(line.Corner, 3);
  EXPECT_EQ(line.SingleArrow, 1);
  EXPECT_EQ(line.ObjScale, 1.0f);
  TDrawObjectRec& box = AddBox(objects, ObjectRectangle);
  EXPECT_EQ(box.FillColor, ColorValueWhite);
  EXPECT_EQ(box.Corner, 0);
  // A thick, red, hatched rectangle clipped to the plot ...
  box.LineType = 2;
  box.LineColor = RGBToColorValue(0xFF0000);
  box.FillStyle = 4;
  box.ClipToPlot = 1;
  // ... is the look of the next rectangle (not clipped); an ellipse ignores it.
  AddBox(objects, ObjectEllipse);
  const TDrawObjectRec& next = AddBox(objects, ObjectRectangle);
  EXPECT_EQ(next.LineType, 2);
  // Colour values hold red in the low byte, so RGB 0xFF0000 becomes 0x0000FF.
  EXPECT_EQ(next.LineColor, 0x0000FFu);
  EXPECT_EQ(next.FillStyle, 4);
  EXPECT_EQ(next.ClipToPlot, 0);
  // Index 2 is the ellipse, after the line and the first rectangle. It was added right after the
  // styled rectangle yet has the defaults, so the look is searched by kind.
  const TDrawObjectRec& ellipse = objects[2];
  EXPECT_EQ(ellipse.LineType, 1);
  EXPECT_EQ(ellipse.FillStyle, 0);
  EXPECT_EQ(ellipse.FillColor, ColorValueWhite);
}

TEST_F(PlotModelTest, DuplicateOwnsItsCopiesAndStartsWithoutUndo) {
  // This reference is still used after more plots are added, so growing the list must not move
  // existing records.
  TPlotRec& src = CreateMPRPtr();
  CreateMPRPtr();
  // Name and position differ on purpose of the check: the copy's name derives from PlotName, its
  // number 3 from its place at the end of the list.
  src.PlotName = "Plot 2";
  TPlotCurveRec c;
  c.CurveNumber = 1;
  c.SetPoints({1, 2}, {3, 4});
  src.Settings.Curves.push_back(c);
  NewText(1, "label", 0, 0, 0, 0, 0, 0, 0);
  TDrawObjectRec pic;
  pic.Kind = ObjectPicture;
  pic.Picture = {9, 8, 7};
  src.Objects.push_back(pic);
  src.UndoKinds = UndoTexts;
  src.TextUndo.push_back(src.TextItems[0]);
  src.EditItem = 0;
  src.EditKind = 1;
  TPlotRec& copy = MakeDuplicate(src, false);
  EXPECT_EQ(copy.PlotName, "Plot 2 (copy)");
  EXPECT_EQ(copy.PlotNumber, 3);
  EXPECT_EQ(Plots.CurrentPlot, 3);
  EXPECT_EQ(copy.UndoKinds, 0);
  EXPECT_TRUE(copy.TextUndo.empty());
  EXPECT_EQ(copy.EditItem, -1);
  EXPECT_EQ(copy.EditKind, 0);
  // Changing the copy's points, text and picture bytes must leave the source alone; shared buffers
  // would show up in the checks below.
  copy.Settings.Curves[0].YValues[0] = 99;
  copy.TextItems[0].Text = "changed";
  copy.Objects[0].Picture[0] = 0;
  EXPECT_EQ(src.Settings.Curves[0].YValues[0], 3);
  EXPECT_EQ(src.TextItems[0].Text, "label");
  EXPECT_EQ(src.Objects[0].Picture[0], 9);
  EXPECT_EQ(MakeDuplicate(src, true).PlotName, "Plot 2 (zoom)");
}

// The window's mark of a loaded record is the record's own: a duplicate is
// another record and starts unmarked, storing into a record keeps its mark.
TEST_F(PlotModelTest, TheWindowMarkStaysWithItsRecord) {
  TPlotRec& src = CreateMPRPtr();
  src.WindowMark.Value = 7;
  TPlotRec& copy = MakeDuplicate(src, false);
  EXPECT_EQ(copy.WindowMark.Value, 0);
  copy.WindowMark.Value = 8;
  // Plain memberwise assignment would carry the 7 over; the mark has to be left out of both
  // copying and assigning.
  copy = src;
  EXPECT_EQ(copy.WindowMark.Value, 8);
  EXPECT_EQ(src.WindowMark.Value, 7);
  EXPECT_EQ(src.Reserved, 0);
}

TEST_F(PlotModelTest, WorkingCopyGoesBackIntoItsRecord) {
  CreateMPRPtr();
  CreateMPRPtr();
  TPlotWorkingCopy w;
  ASSERT_TRUE(LoadWorkingCopy(2, w));
  EXPECT_EQ(Plots.CurrentPlot, 2);
  EXPECT_EQ(w.PlotName, "Plot 2");
  w.FrameLeft = 7;
  NewText(w.TextItems, &w.Settings.PlotRect, "x", 0, 0, 0, 0, 0, 0, 0);
  TPlotWindowState win;
  win.TabCaption = "Efficiency";
  win.ToolBarVisible = false;
  win.ToolBarLeft = 3;
  win.WindowWidth = 800;
  win.View3DMouseX = 5;
  // Only two plots exist, so storing into position 3 is refused.
  EXPECT_FALSE(MPRFreshen(3, w, win));
  ASSERT_TRUE(MPRFreshen(2, w, win));
  const TPlotRec& p = *Plots.Plot(2);
  // The tab caption wins over the working copy's own name, which is still "Plot 2".
  EXPECT_EQ(p.PlotName, "Efficiency");
  EXPECT_EQ(p.FrameLeft, 7);
  EXPECT_EQ(p.TextItems.size(), 1u);
  EXPECT_EQ(p.Settings.ToolBarVisible, 0);
  EXPECT_EQ(p.Settings.ToolBarLeft, 3);
  EXPECT_EQ(p.Settings.WindowWidth, 800);
  // The window state is written to the saved settings as well as the current ones.
  EXPECT_EQ(p.SavedSettings.WindowWidth, 800);
  EXPECT_EQ(p.View3DA, 0);  // not a 3-D plot
  EXPECT_TRUE(Plots.Plot(1)->TextItems.empty());
}

TEST_F(PlotModelTest, MovingATabRenumbersThePlots) {
  for (int i = 0; i < 3; ++i) CreateMPRPtr();
  EXPECT_FALSE(MovePlotTab(1, 1));
  EXPECT_FALSE(MovePlotTab(4, 1));
  // The tab is taken out and inserted at the target, so the order becomes Plot 3, Plot 1, Plot 2.
  ASSERT_TRUE(MovePlotTab(3, 1));
  EXPECT_EQ(Plots.Plot(1)->PlotName, "Plot 3");
  EXPECT_EQ(Plots.Plot(2)->PlotName, "Plot 1");
  // A diagram button of plot 3 now shows plot 1, one of plot 1 plot 2.
  EXPECT_EQ(RenumberPlots(), (std::vector<int32_t>{3, 1, 2}));
  EXPECT_EQ(Plots.Plot(1)->PlotNumber, 1);
  // A name of 90 characters is accepted but cut to 80.
  ASSERT_TRUE(RenamePlot(2, std::string(90, 'n')));
  EXPECT_EQ(Plots.Plot(2)->PlotName.size(), 80u);
  EXPECT_FALSE(RenamePlot(4, "x"));
}

TEST_F(PlotModelTest, TabHintIsTheDescriptionOrTheCurveNames) {
  TPlotRec& p = CreateMPRPtr();
  EXPECT_EQ(PlotTabHint(p), "");
  TPlotCurveRec c;
  c.AxisName[AxisX] = "s";
  c.AxisName[AxisY] = "T";
  p.Settings.Curves.push_back(c);
  EXPECT_EQ(PlotTabHint(p), "T vs. s");
  // A description takes precedence over the curve names, and its surrounding blanks are trimmed.
  p.Settings.Description = "  cycle  ";
  EXPECT_EQ(PlotTabHint(p), "cycle");
  p.Settings.Description.clear();
  // With the description gone, a 3-D curve gives no "Y vs. X" hint even though its axis names are
  // still set.
  p.Settings.Curves[0].CurveKind = CurveKind3D;
  EXPECT_EQ(PlotTabHint(p), "");
}

}  // namespace
}  // namespace kov
