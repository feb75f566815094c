// Plot pictures and printouts of batch runs: a logarithmic X axis set
// after the legend was placed keeps the legend on the plot and the picture
// the plot's size; the band legend of a colour-band plot keeps its numbers
// inside the picture; PRINT puts the tables and plots it names into the
// batch PDF (read back with pdftotext).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "MacroTestSupport.h"
#include "TestTempFolder.h"
#include "plot/PlotModel.h"
#include "plot/PlotRecords.h"

namespace {

using kovtest::RunMacroText;
using kovtest::TTempFolder;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs kovsolve --macro on Macro in Folder without a display.
int RunBatch(const TTempFolder& folder, const std::string& macro, std::string& err) {
  std::ofstream(folder.Dir() + "run.emf") << macro;
  const std::string command = "cd '" + folder.Dir() + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                              KOVSOLVE_PATH + " --macro run.emf > out.txt 2> err.txt";
  const int status = std::system(command.c_str());
  err = ReadFile(folder.Dir() + "err.txt");
  return status;
}

// Width and height of a PNG from its header chunk.
bool PngSize(const std::string& png, uint32_t& width, uint32_t& height) {
  if (png.size() < 24 || png.compare(12, 4, "IHDR") != 0) return false;
  auto be = [&png](size_t at) {
    return (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16) |
           (uint32_t(uint8_t(png[at + 2])) << 8) | uint32_t(uint8_t(png[at + 3]));
  };
  width = be(16);
  height = be(20);
  return true;
}

constexpr const char* LogPlotLines[] = {
    "OPEN doc.txt", "NEWTABLE 'Table 1' Runs=15 X Y", "ALTERVAL 'Table 1' X FIRST=1000 LAST=15000",
    "SOLVETABLE 'Table 1' Runs=1..15", "NEWPLOT TABLE=PAR1 X=X Y=Y 1..15 COLOR=RED LEGEND",
    "MODIFYAX X PLOT=1 LOG MIN=1000 MAX=100000 GRIDS=ON"};

TEST(MacroPlotPictures, ALogarithmicAxisKeepsTheLegendOnThePlot) {
  TTempFolder folder("macro_log_axis_legend");
  std::ofstream(folder.Dir() + "doc.txt") << "Y = 3*X\n";
  kov::Plots.Reset();
  const kovtest::TMacroOutcome r =
      RunMacroText(std::vector<std::string>(std::begin(LogPlotLines), std::end(LogPlotLines)), folder);
  ASSERT_EQ(r.Error, 0) << r.ErrorText;
  ASSERT_EQ(kov::Plots.Count(), 1);
  const kov::TPlotRec& plot = *kov::Plots.Plot(1);
  const kov::TSmallRect& frame = plot.Settings.PlotRect;
  int legends = 0;
  for (const kov::TPlotTextRec& t : plot.TextItems) {
    if (t.LegendCurve != 1) continue;
    ++legends;
    // Its line sample, 30 pixels long, is drawn left of its text: inside too.
    EXPECT_GE(t.TextRect.Left, frame.Left + 30);
    EXPECT_LT(t.TextRect.Left, frame.Right);
    EXPECT_GE(t.TextRect.Top, frame.Top);
    EXPECT_LT(t.TextRect.Top, frame.Bottom);
  }
  EXPECT_EQ(legends, 1);
  kov::Plots.Reset();

  // The picture: the plot at 300 dots per inch, a few thousand pixels wide,
  // not the 32,000 of a legend thrown off the plot.
  std::string macro;
  for (const char* line : LogPlotLines) macro += std::string(line) + "\n";
  std::string err;
  ASSERT_EQ(RunBatch(folder, macro + "SAVEPLOT 1 'vb.png'\n", err), 0) << err;
  uint32_t width = 0, height = 0;
  ASSERT_TRUE(PngSize(ReadFile(folder.Dir() + "vb.png"), width, height));
  // The same plot with a linear axis is 2,131 x 1,469 pixels.
  EXPECT_GT(width, 1500u);
  EXPECT_LT(width, 3000u);
  EXPECT_GT(height, 1000u);
  EXPECT_LT(height, 2000u);
}

// SAVEPLOT writes the file its name says and no other: names whose
// Windows-1252 bytes happen to be valid UTF-8 of other letters ("Maß²" ends
// DF B2, "Ü°" is DC B0). A name beyond Windows-1252, which a macro cannot
// hold, is refused saying why, and nothing is written.
TEST(MacroPlotPictures, SavePlotWritesTheFileItsNameSays) {
  const struct {
    const char* name;
    const char* check;  // how the picture starts; "" refused
  } cases[] = {
      {"Ma\xC3\x9F\xC2\xB2.png", "\x89PNG"},
      {"Messung \xC3\x9C\xC2\xB0" "C.svg", "<?xml"},
      {"\xD0\x91\xD0\xB0\xD0\xBA" "2.png", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TTempFolder folder("macro_saveplot_names");
    std::string macro;
    for (const char* line : LogPlotLines) macro += std::string(line) + "\n";
    std::ofstream(folder.Dir() + "doc.txt") << "Y = 3*X\n";
    std::string err;
    const bool refused = *c.check == 0;
    const int status = RunBatch(folder, macro + "SAVEPLOT 1 '" + c.name + "'\n", err);
    if (refused) {
      EXPECT_NE(status, 0);
      EXPECT_NE(err.find("cannot hold"), std::string::npos) << err;
      EXPECT_FALSE(std::filesystem::exists(folder.Dir() + c.name));
    } else {
      ASSERT_EQ(status, 0) << err;
      EXPECT_EQ(ReadFile(folder.Dir() + c.name).rfind(c.check, 0), 0u);
    }
    std::vector<std::string> others;
    for (const auto& e : std::filesystem::directory_iterator(folder.Dir())) {
      const std::string n = e.path().filename().string();
      if ((refused || n != c.name) && n != "doc.txt" && n != "run.emf" && n != "out.txt" && n != "err.txt" && n != "KOVMacro.log")
        others.push_back(n);
    }
    EXPECT_TRUE(others.empty()) << others.front();
  }
}

// The numbers of the band legend lie inside the SVG's view box (they were
// drawn beyond its right edge).
TEST(MacroPlotPictures, TheBandLegendKeepsItsNumbersInThePicture) {
  TTempFolder folder("macro_band_legend_picture");
  for (const char* file : {"xyz_tour.txt", "xyz_tour.emf"})
    std::filesystem::copy_file(std::string(KOV_EXAMPLES_DIR) + "/" + file, folder / file);
  std::string err;
  ASSERT_EQ(RunBatch(folder, ReadFile(folder.Dir() + "xyz_tour.emf") + "SAVEPLOT 1 'bands.svg'\n", err), 0) << err;
  const std::string svg = ReadFile(folder.Dir() + "bands.svg");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(svg, m, std::regex("viewBox=\"0 0 ([0-9]+) ([0-9]+)\""))) << svg.substr(0, 400);
  const double viewWidth = std::stod(m[1]);
  // The texts drawn: every number of the legend (z runs from 0 to 2) and
  // where it starts.
  int numbers = 0;
  const std::regex text("<text[^>]* x=\"([-0-9.]+)\"[^>]*>([-0-9.]+)</text>");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), text); it != std::sregex_iterator(); ++it) {
    const double x = std::stod((*it)[1]);
    const std::string label = (*it)[2];
    EXPECT_LT(x + 5 * label.size(), viewWidth) << label << " at " << x << " of " << viewWidth;
    ++numbers;
  }
  EXPECT_GE(numbers, 3) << svg.substr(0, 2000);
}

TEST(MacroPlotPictures, PrintPutsTablesAndPlotsIntoTheBatchPdf) {
  if (!std::filesystem::exists("/usr/bin/pdftotext")) GTEST_SKIP() << "no pdftotext";
  TTempFolder folder("macro_batch_print");
  std::ofstream(folder.Dir() + "doc.txt") << "Y = 3*X + 7\n";
  // Each PRINT is one job: its PDF (named after the macro file) holds what
  // that PRINT named.
  auto printed = [&folder](const std::string& print) {
    std::string err;
    EXPECT_EQ(RunBatch(folder,
                       "OPEN doc.txt\n"
                       "NEWTABLE 'Table 1' Runs=4 X Y\n"
                       "ALTERVAL 'Table 1' X FIRST=1000 INC=1000\n"
                       "SOLVETABLE 'Table 1'\n"
                       "NEWPLOT TABLE=PAR1 X=X Y=Y 1..4\n" +
                           print + "\n",
                       err),
              0)
        << err;
    std::filesystem::remove(folder / "run.pdf.txt");
    EXPECT_EQ(std::system(("pdftotext -layout '" + folder.Dir() + "run.pdf' '" + folder.Dir() + "run.pdf.txt'").c_str()),
              0) << err;
    return ReadFile(folder.Dir() + "run.pdf.txt");
  };
  auto count = [](const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  // Y = 3X + 7 at X = 1000 .. 4000 in the table; the plot's X axis also
  // shows the last X.
  const std::string tableAndPlot = printed("PRINT PAR1 PLOT1");
  for (const char* cell : {"3007", "6007", "9007", "12007"}) EXPECT_EQ(count(tableAndPlot, cell), 1u) << cell << "\n" << tableAndPlot;
  EXPECT_EQ(count(tableAndPlot, "Y = 3*X + 7"), 0u) << tableAndPlot;
  EXPECT_GE(count(tableAndPlot, "4000"), 2u) << tableAndPlot;
  const std::string equationsAndTable = printed("PRINT EQU PAR1");
  for (const char* cell : {"3007", "6007", "9007", "12007"})
    EXPECT_EQ(count(equationsAndTable, cell), 1u) << cell << "\n" << equationsAndTable;
  EXPECT_EQ(count(equationsAndTable, "Y = 3*X + 7"), 1u) << equationsAndTable;
}

// The exported T-s diagram of Steam_IAPWS, read from its SVG: the rotated
// axis title lies wholly left of the axis numbers beside it (its ink ends
// at most a quarter of its font size below its base line, which runs
// upward); the plot's title is the fluid's name in one piece, without a
// subscript; the white ground of a value label turned along its line starts
// at its first character, not at the blank that pads it.
TEST(MacroPlotPictures, TheTsDiagramsTextsKeepClearOfEachOther) {
  TTempFolder folder("macro_ts_picture");
  std::string err;
  ASSERT_EQ(RunBatch(folder, "PROPPLOT STEAM_IAPWS TS 3 100 1000 10000 1 0.1 DOQLINES\nSAVEPLOT 1 'ts.svg'\n", err), 0)
      << err;
  const std::string svg = ReadFile(folder.Dir() + "ts.svg");
  std::smatch m;
  const std::string number = "([-0-9.]+)";
  ASSERT_TRUE(std::regex_search(svg, m,
                                std::regex("transform=\"matrix\\(0,-1,1,0," + number + "," + number +
                                           "\\)\"[^>]*>\\s*<text[^>]* y=\"" + number + "\"[^>]*font-size=\"" +
                                           number + "\"[^>]*>T \\[")))
      << svg.substr(0, 2000);
  const double titleRight = std::stod(m[1]) + std::stod(m[3]) + std::stod(m[4]) / 4;
  double numbersLeft = 1e9;
  const std::regex label("<text[^>]* x=\"" + number + "\"[^>]*>\\s*([0-9]+)</text>");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), label); it != std::sregex_iterator(); ++it)
    numbersLeft = std::min(numbersLeft, std::stod((*it)[1]));
  EXPECT_LT(titleRight, numbersLeft);
  EXPECT_NE(svg.find(">Steam_IAPWS</text>"), std::string::npos);
  const std::regex ground("<g fill=\"#ffffff\"[^>]*transform=\"matrix\\(" + number + "," + number +
                          ",[^>]*>\\s*<rect x=\"" + number + "\"");
  int turned = 0;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), ground); it != std::sregex_iterator(); ++it) {
    if (std::stod((*it)[2]) == 0) continue;
    ++turned;
    EXPECT_GT(std::stod((*it)[3]), 0) << (*it)[0];
  }
  // The isochore's label, and the three isobars' labels, which the lines
  // crossing the dome leave no room for there, turned along their lines
  // above it.
  EXPECT_EQ(turned, 4);
}

}  // namespace
