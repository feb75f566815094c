// Plot templates: what a written template holds, what applying one changes
// (and which values leave a setting alone), and the names of saved pictures.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <utility>
#include <string>
#include <vector>

#include "tables/PlotTemplate.h"

namespace kovtest {
namespace {

using kov::TPlotLook;

TPlotLook SamplePlot() {
  TPlotLook p;
  p.WindowWidth = 600;
  p.WindowHeight = 400;
  p.PlotLeft = 80;
  p.PlotTop = 40;
  p.PlotRight = 520;
  p.PlotBottom = 340;
  p.AutoScale = {0, 1, 1, 0};  // top, bottom, left, right
  p.AxisFont = {1, 2, 3, 4};
  p.AxisSize = {10, 16, 12, 14};
  p.AxisStyle = {0, 1, 2, 3};
  p.AxisColor = {5, 6, 7, 8};
  p.AxisTextAngle = {0, 0, 90, 0};
  p.AxisShift = {1, 2, 3, 4};
  p.BorderThick = 1;
  p.BorderColor = 2;
  p.GridLineType = 1;
  p.GridColor = 10;
  p.Texts = {{300, 360, 360, 380, 0, 2, 14, 0, 1, "\\b\\iX axis\\b"},
             {10, 150, 30, 250, 1, 2, 14, 1, 1, "Y axis"},
             {100, 60, 200, 80, 0, 3, 11, 2, 4, "legend"}};
  p.Curves = {{1, 8, 2, 6}, {3, 0, 4, 6}};
  return p;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
  }
  return lines;
}

TEST(PlotTemplateTest, TheWrittenLinesInTheirOrder) {
  const std::string text = kov::PlotTemplateText(SamplePlot(), {});
  EXPECT_NE(text.find("\r\n"), std::string::npos);
  const std::vector<std::string> l = Lines(text);
  ASSERT_GE(l.size(), 31u);
  EXPECT_EQ(l[0], "V1    \\\\version number for .kpt file - do not change");
  EXPECT_EQ(l[1], "600 400  \\\\plot window width and height");
  EXPECT_EQ(l[3], "440 300  \\\\plot rectangle width and height");
  EXPECT_EQ(l[4].substr(0, 7), "1 1 0 0");                     // bottom, left, top, right
  EXPECT_EQ(l[12].substr(0, 1), "2");                           // bottom axis font
  EXPECT_EQ(l[13].substr(0, 3), "-16");                         // its size, negated
  EXPECT_EQ(l[16].substr(0, 8), "0 90 0 0");
  EXPECT_EQ(l[17].substr(0, 7), "2 3 1 4");
  EXPECT_EQ(l[18].substr(0, 1), "6");                           // first curve's symbols
  EXPECT_EQ(l[21].substr(0, 2), "3 ");                          // "\b\i": bold + italic
  EXPECT_EQ(l[24].substr(0, 2), "11");                          // the last text: legend
  EXPECT_EQ(l[26].substr(0, 2), "-4");                          // legend colour, negated
  EXPECT_EQ(l[27].substr(0, 1), "2");
  EXPECT_EQ(l[28], "1 8 2  \\\\ LineNo, SymbolNo, ColorNo for plot line 1  (See lists below)");
  EXPECT_EQ(l[30].substr(0, 4), "-999");
  EXPECT_EQ(l[31], "\\\\");
  EXPECT_EQ(l[48], "\\\\ 15. LtGray");
  EXPECT_EQ(l.back(), "\\\\Enter -99 in any field if you do not wish to change that plot characteristic");
  EXPECT_EQ(l.size(), 31u + 2 + 17 + 2 + 8 + 2 + 8 + 2 + 22 + 2);
}

TEST(PlotTemplateTest, ARoundTripChangesOnlyWhatTheFormatLoses) {
  TPlotLook p = SamplePlot();
  const std::string text = kov::PlotTemplateText(p, {});
  TPlotLook q = p;
  kov::ApplyPlotTemplateText(text, q);
  EXPECT_EQ(q.WindowWidth, 600);
  EXPECT_EQ(q.PlotRight, 520);
  EXPECT_EQ(q.AutoScale, p.AutoScale);
  EXPECT_EQ(q.AxisTextAngle, p.AxisTextAngle);
  EXPECT_EQ(q.AxisShift, p.AxisShift);
  // All four axes take the bottom axis's font, size, style and colour.
  EXPECT_EQ(q.AxisFont, (std::array<int, 4>{2, 2, 2, 2}));
  EXPECT_EQ(q.AxisSize, (std::array<int, 4>{16, 16, 16, 16}));
  EXPECT_EQ(q.AxisColor, (std::array<int, 4>{6, 6, 6, 6}));
  // The legend colour was written negated and is not applied.
  EXPECT_EQ(q.Texts[2].Color, 4);
  // The size was written negated: the labels are centred. The first one's
  // box (300..360) moves to the middle of the plot (80..520 -> 300).
  EXPECT_EQ(q.Texts[0].Left, 270);
  EXPECT_EQ(q.Texts[0].Right, 330);
  // The bottom axis style is 1, so its "\b" codes stay.
  EXPECT_EQ(q.Texts[0].Text, "\\b\\iX axis\\b");
  EXPECT_EQ(q.Texts[1].Top, 140);  // vertical: (150 + 250) / 2 = 200 -> (40 + 340) / 2 = 190
  EXPECT_EQ(q.Curves[0].LineType, 1);
  EXPECT_EQ(q.Curves[1].Color, 4);
}

// A template text whose lines 2.. are Values (one line each), then the rest.
std::string Template(const std::vector<std::string>& values) {
  std::string t = "V1    \\\\version\r\n";
  for (const std::string& v : values) t += v + "  \\\\comment\r\n";
  return t;
}

TEST(PlotTemplateTest, ValuesOutsideALinesRangeLeaveTheSettingAlone) {
  const TPlotLook p = SamplePlot();
  struct Case {
    const char* why;
    int line;
    const char* value;
    std::function<bool(const TPlotLook&)> holds;
  } cases[] = {
      {"-99 keeps the major tick", 11, "-99", [](const TPlotLook& q) { return q.MajorTickSize == 5; }},
      {"a negative major tick is applied", 11, "-7", [](const TPlotLook& q) { return q.MajorTickSize == -7; }},
      {"-99 keeps an angle", 17, "-99 45 -99 -99",
       [](const TPlotLook& q) { return q.AxisTextAngle == std::array<int, 4>{0, 0, 45, 0}; }},
      {"a grid type of 2 is ignored", 9, "2", [](const TPlotLook& q) { return q.GridLineType == 1; }},
      {"a negative border colour is ignored", 7, "-1", [](const TPlotLook& q) { return q.BorderColor == 2; }},
      {"an axis style of 8 is ignored", 15, "8",
       [](const TPlotLook& q) { return q.AxisStyle == std::array<int, 4>{0, 1, 2, 3}; }},
      {"-99 on the axis size sets 99", 14, "-99",
       [](const TPlotLook& q) { return q.AxisSize == std::array<int, 4>{99, 99, 99, 99}; }},
      {"symbol size 2 becomes 4", 19, "2", [](const TPlotLook& q) { return q.Curves[1].SymbolSize == 4; }},
      {"symbol size 30 becomes 18", 19, "30", [](const TPlotLook& q) { return q.Curves[0].SymbolSize == 18; }},
      {"symbol size 0 keeps them", 19, "0", [](const TPlotLook& q) { return q.Curves[0].SymbolSize == 6; }},
      {"a thick border of 5 is 1", 6, "5", [](const TPlotLook& q) { return q.BorderThick == 1; }},
  };
  for (const Case& c : cases) {
    // Lines 2..19; every value here leaves its setting alone or sets what
    // the plot has already.
    std::vector<std::string> values(20, "-99");
    values[2] = "600 400";
    values[3] = "80 40";
    values[4] = "440 300";
    values[5] = "-1 -1 -1 -1";
    values[14] = "16";
    values[17] = values[18] = "-99 -99 -99 -99";
    values[c.line] = c.value;
    TPlotLook q = p;
    kov::ApplyPlotTemplateText(Template(std::vector<std::string>(values.begin() + 2, values.end())), q);
    EXPECT_TRUE(c.holds(q)) << c.why;
  }
}

TEST(PlotTemplateTest, TextItemsOnTheEdgesAndCurveLines) {
  TPlotLook p;
  p.PlotLeft = 100;
  p.PlotTop = 100;
  p.PlotRight = 300;
  p.PlotBottom = 200;
  p.AxisStyle = {1, 1, 1, 1};
  p.Texts = {{100, 150, 120, 160, 0, 0, 10, 0, 0, "on the left edge"},
             {150, 100, 170, 110, 0, 0, 10, 0, 0, "on the top edge"},
             {300, 150, 320, 160, 0, 0, 10, 0, 0, "on the right edge"},
             {150, 200, 170, 210, 0, 0, 10, 0, 0, "on the bottom edge"}};
  p.Curves = {{0, 0, 0, 6}, {0, 0, 0, 6}, {0, 0, 0, 6}};
  std::vector<std::string> v = {"500 300", "100 100", "200 100", "-1", "-99", "-99", "-99", "-99",
                                "-99",     "-99",     "-99",     "-99", "10", "-99", "-99",
                                "-99 -99 -99 -99", "-99 -99 -99 -99", "-99",
                                "1", "20", "3", "5",   // axis label: font, size, style, colour
                                "2", "9", "0", "16",   // legend
                                "2", "4 5 6", "-1 7 -1", "9 9 9"};
  TPlotLook q = p;
  kov::ApplyPlotTemplateText(Template(v), q);
  for (int k : {0, 1}) {  // left and top edges: inside, legends
    EXPECT_EQ(q.Texts[k].Size, 9) << k;
    EXPECT_EQ(q.Texts[k].Color, 16) << k;
  }
  for (int k : {2, 3}) {  // right and bottom edges: outside, axis labels
    EXPECT_EQ(q.Texts[k].Size, 20) << k;
    EXPECT_EQ(q.Texts[k].Style, 3) << k;
    EXPECT_EQ(q.Texts[k].Color, 5) << k;
  }
  // Two curve lines for three curves: the third keeps its look; the extra
  // line is not read.
  EXPECT_EQ(q.Curves[0].LineType, 4);
  EXPECT_EQ(q.Curves[0].Color, 6);
  EXPECT_EQ(q.Curves[1].LineType, 0);
  EXPECT_EQ(q.Curves[1].Symbol, 7);
  EXPECT_EQ(q.Curves[2].LineType, 0);
  EXPECT_EQ(q.AxisSize, (std::array<int, 4>{10, 10, 10, 10}));
}

TEST(PlotTemplateTest, AShortOrUnreadableTemplateAppliesWhatItHas) {
  TPlotLook p = SamplePlot();
  kov::ApplyPlotTemplateText("V1\r\n700 500\r\nnot numbers\r\n", p);
  EXPECT_EQ(p.WindowWidth, 700);
  EXPECT_EQ(p.PlotLeft, 80);  // lines 3 and 4 were not there
  EXPECT_EQ(p.BorderColor, 2);
  TPlotLook q = SamplePlot();
  EXPECT_FALSE(kov::LoadPlotTemplate("/nonexistent/folder/x.kpt", q));
  EXPECT_EQ(q.WindowWidth, 600);
}

TEST(PlotTemplateTest, StyleCodesAndPictureNames) {
  EXPECT_EQ(kov::StyleFromFormatCodes("\\b\\iText"), 3);
  EXPECT_EQ(kov::StyleFromFormatCodes("\\-Text"), 4);
  EXPECT_EQ(kov::StyleFromFormatCodes("\\x\\b\\?T"), 4);
  EXPECT_EQ(kov::StyleFromFormatCodes("Text"), 0);
  EXPECT_EQ(kov::ProposedPictureName("Plot: \"T\" 1"), "Plot  T 1");
  EXPECT_EQ(kov::ProposedPictureName("/tmp/Pressure.BMP"), "/tmp/Pressure");
  const std::pair<const char*, const char*> proposed[] = {
      {"Plot 1", "Plot 1"},
      {"a.jpg and b.JPG", "a"},  // cut at the extension's first place
      {"x.tiff2", "x"},          // at most five characters searched
      {"run/one", "run/one"},
  };
  for (const auto& [title, name] : proposed) EXPECT_EQ(kov::ProposedPictureName(title), name) << title;
  EXPECT_EQ(kov::ProposedPictureName(std::string(300, 'p')).size(), 255u);
  // The picture's extension, and a chosen name completed by the filter's.
  EXPECT_EQ(kov::PictureExtension("/tmp/P.JPEG"), ".jpeg");
  EXPECT_EQ(kov::PictureExtension("/tmp/P.verylong"), ".very");
  EXPECT_EQ(kov::PictureExtension("/tmp/my.dir/P"), "");
  EXPECT_EQ(kov::PictureFileName("/tmp/pic", 1), "/tmp/pic.bmp");
  EXPECT_EQ(kov::PictureFileName("/tmp/pic", 4), "/tmp/pic.svg");
  EXPECT_EQ(kov::PictureFileName("/tmp/pic", 6), "/tmp/pic.png");
  EXPECT_EQ(kov::PictureFileName("/tmp/pic.JPG", 4), "/tmp/pic.JPG") << "an extension is kept";
  EXPECT_EQ(kov::PictureFileName("/tmp/my.dir/pic", 5), "/tmp/my.dir/pic.pdf") << "a dot in the folder";
  EXPECT_EQ(kov::LastPictureFilterIndex(), 4) << "the vector picture first";
  EXPECT_EQ(kov::LastPictureResolution(), 0);
}

}  // namespace
}  // namespace kovtest
