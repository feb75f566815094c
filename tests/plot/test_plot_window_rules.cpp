#include <gtest/gtest.h>

#include <map>
#include <string>

#include "plot/PlotWindowRules.h"

namespace kov {
namespace {

TEST(PlotSequence, FramesAreTheSortedDistinctNumbersAndShowTheirItems) {
  // Items numbered 0, 1, 2 and -2: frames 0, 1, 2 in this order.
  TCurveChain curves(2);
  curves[0].FrameNumber = 2;
  curves[0].LineType = 1;
  curves[0].Symbol = 3;
  curves[1].FrameNumber = 0;
  curves[1].LineType = 3;
  curves[1].Symbol = 0;
  std::vector<TDrawObjectRec> objects(1);
  objects[0].FrameNumber = -2;
  std::vector<TPlotTextRec> texts(2);
  texts[0].FrameNumber = 1;
  texts[1].FrameNumber = -1;
  EXPECT_EQ(SequenceFrames(curves, objects, texts), (std::vector<int>{0, 1, 2}));

  // Frame 0 shows only the items numbered 0.
  ShowSequenceFrame(curves, objects, texts, 0);
  EXPECT_EQ(curves[0].LineType, -1);
  EXPECT_EQ(curves[0].Symbol, -3);
  EXPECT_EQ(curves[1].LineType, 3);
  EXPECT_EQ(objects[0].FrameHidden, 1);
  EXPECT_LT(texts[0].DisplayState, 0);
  EXPECT_LT(texts[1].DisplayState, 0);
  // Frame 1: the items 1, -1 and 0.
  ShowSequenceFrame(curves, objects, texts, 1);
  EXPECT_EQ(curves[0].LineType, -1);
  EXPECT_EQ(objects[0].FrameHidden, 1);
  EXPECT_EQ(texts[0].DisplayState, 0);
  EXPECT_EQ(texts[1].DisplayState, 0);
  // Frame 2: the items 2, -2, -1 (frame 1 and later) and 0.
  ShowSequenceFrame(curves, objects, texts, 2);
  EXPECT_EQ(curves[0].LineType, 1);
  EXPECT_EQ(curves[0].Symbol, 3);
  EXPECT_EQ(objects[0].FrameHidden, 0);
  EXPECT_LT(texts[0].DisplayState, 0);
  EXPECT_EQ(texts[1].DisplayState, 0);
  // The end shows everything again.
  ShowSequenceFrame(curves, objects, texts, 0);
  EndSequence(curves, objects, texts);
  EXPECT_EQ(curves[0].LineType, 1);
  EXPECT_EQ(curves[0].Symbol, 3);
  EXPECT_EQ(objects[0].FrameHidden, 0);
  EXPECT_EQ(texts[0].DisplayState, 0);
}

TEST(PlotSequence, AllZeroIsOneFrameAndOnlyThe200SmallestArePlayed) {
  TCurveChain curves(1);
  std::vector<TDrawObjectRec> objects(1);
  std::vector<TPlotTextRec> texts;
  EXPECT_EQ(SequenceFrames(curves, objects, texts), (std::vector<int>{0}));
  texts.resize(250);
  for (int i = 0; i < 250; ++i) texts[static_cast<size_t>(i)].FrameNumber = static_cast<int16_t>(250 - i);
  const std::vector<int> frames = SequenceFrames(curves, objects, texts);
  ASSERT_EQ(frames.size(), 200u);
  EXPECT_EQ(frames.front(), 0);
  EXPECT_EQ(frames.back(), 199);
}

TEST(PlotSequence, PauseByAnimationSpeedAndFrameFileNames) {
  // 5 - 2.49 log10(speed) seconds.
  const std::map<int, int> pauses = {{1, 5000}, {10, 2510}, {20, 1760}, {100, 20}, {0, 27410}};
  for (const auto& [speed, ms] : pauses) EXPECT_EQ(SequencePause(static_cast<int16_t>(speed)), ms) << speed;
  // Numbered by position in the list, not by frame number.
  EXPECT_EQ(SequenceFrameFile("Plot.jpg", 1, ".jpg"), "Plot_1.jpg");
  EXPECT_EQ(SequenceFrameFile("/tmp/run/Plot.jpg", 2, ".jpg"), "/tmp/run/Plot_2.jpg");
}

TEST(PlotScaleOverrides, UsableVariablesReplaceTheLimitsOfTheCurvesAxes) {
  TPlotSettingsRec s;
  // Bottom axis (words 4..6): minimum from variable 3, maximum from 4;
  // left axis (7..9): interval from 5; right axis (10..12): minimum from 6.
  s.ScaleVariables[4] = 3;
  s.ScaleVariables[5] = 4;
  s.ScaleVariables[9] = 5;
  s.ScaleVariables[10] = 6;
  const std::map<int, Extended> values = {{3, -1}, {4, 9}, {5, 0.25L}, {6, 42}};
  auto lookup = [&](int var, Extended& v) {
    const auto at = values.find(var);
    if (at == values.end()) return false;
    v = at->second;
    return true;
  };
  TPlotCurveRec left;
  left.ScaleMin = {0, 0, 0};
  left.ScaleMax = {0, 10, 10};
  ApplyScaleOverrides(s, left, lookup);
  EXPECT_EQ(left.ScaleMin[AxisX], -1);
  EXPECT_EQ(left.ScaleMax[AxisX], 9);
  EXPECT_EQ(left.ScaleInterval[AxisY], 0.25L);
  EXPECT_EQ(left.ScaleMin[AxisY], 0);
  TPlotCurveRec right = TPlotCurveRec();
  right.YSide = 2;
  right.XSide = 2;  // the top axis has no overrides
  right.ScaleMax = {0, 10, 10};
  ApplyScaleOverrides(s, right, lookup);
  EXPECT_EQ(right.ScaleMin[AxisY], 42);
  EXPECT_EQ(right.ScaleMax[AxisX], 10);
  EXPECT_EQ(right.ScaleMin[AxisX], 0);
  // A variable without a usable value leaves the limit alone.
  s.ScaleVariables[4] = 7;
  TPlotCurveRec none;
  none.ScaleMin = {0, 2, 0};
  ApplyScaleOverrides(s, none, lookup);
  EXPECT_EQ(none.ScaleMin[AxisX], 2);
}

TEST(PlotPrinting, WidthLimitedByThePhysicalScreenSizeAndCentred) {
  // A page of 4800 x 6000 device pixels at 600 per inch; the plot's drawing
  // covers 100..700 x 50..450 on a 96 per inch screen.
  TPrintPage page;
  page.PageWidth = 4800;
  page.PageHeight = 6000;
  page.PixelsPerInch = 600;
  page.LeftMargin = 300;
  page.RightMargin = 150;
  page.LineHeight = 50;
  page.Line = 4;
  const TIntRect extent{100, 50, 700, 450};
  const TSmallRect frame{150, 80, 650, 400};
  TPlotPrintPlacement p = PlacePrintedPlot(extent, frame, 96, false, page);
  // (4800 - 600 - 150) / 600 = 6.75 is more than 600 x 0.8683 / 96 = 5.4269.
  EXPECT_NEAR(static_cast<double>(p.DrawScale), 600 * 0.8683 / 96, 1e-12);
  // Lines: Round(400 x 5.4269 / 50 + 2) = 45; the plot starts two lines
  // below the line the job stood on.
  EXPECT_EQ(p.LinesNeeded, 45);
  EXPECT_EQ(page.Line, 49);
  EXPECT_EQ(p.Top, (49 - 45 + 2) * 50);
  // The frame's left edge: Trunc(50 x 5.4269) + 300 + 150 = 721 before the
  // centring; w = Round(600 x 5.4269) - 721 = 2535, new left (4800 - 2535)
  // div 2 - 150 div 4 = 1095.
  EXPECT_EQ(p.Left, 1095);
  EXPECT_EQ(MapToPage(p, extent, page, frame.Left, frame.Top).X, 1095);
  EXPECT_EQ(MapToPage(p, extent, page, frame.Left, frame.Top).Y, p.Top + 162);
  // A description takes three lines more.
  page.Line = 0;
  EXPECT_EQ(PlacePrintedPlot(extent, frame, 96, true, page).LinesNeeded, 48);
}

TEST(PlotPrinting, DescriptionOnOneLineOrWrappedIntoThree) {
  auto width = [](const std::string& t) { return static_cast<int>(t.size()) * 10; };
  // Short and without a line break: one line as it is.
  EXPECT_EQ(DescriptionLines("Efficiency vs pressure ratio", 1000, 700, width),
            (std::vector<std::string>{"Efficiency vs pressure ratio"}));
  // Too wide for the page: wrapped at blanks once past the limit (70
  // characters), the second line scanned from its 50th character, the third
  // the rest without its leading blanks.
  std::string text;
  for (int i = 0; i < 30; ++i) text += "word" + std::to_string(i % 10) + " ";
  const std::vector<std::string> lines = DescriptionLines(text, 1000, 700, width);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], text.substr(0, 72));
  EXPECT_EQ(lines[1], text.substr(72, 72));
  EXPECT_EQ(lines[2], text.substr(144));
  // A line break ends the first line there; the character after it goes.
  const std::vector<std::string> broken = DescriptionLines("first part\r\nsecond part", 1000, 700, width);
  EXPECT_EQ(broken, (std::vector<std::string>{"first part", "second part"}));
}

}  // namespace
}  // namespace kov
