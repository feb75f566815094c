// PROPPLOT, DELETEPLOT and SAVEPLOT in macro runs: the property plot that a
// statement draws (checked against the steam tables), the statements that
// draw nothing, the removal of plots, and a batch run of kovsolve that saves
// plot pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "MacroTestSupport.h"
#include "TestTempFolder.h"
#include "core/MessageNumbers.h"
#include "core/Numbers.h"
#include "plot/PlotModel.h"
#include "plot/PlotPictureWriter.h"
#include "plot/PropertyPlot.h"

namespace {

using kovtest::RunMacroText;
using kovtest::TTempFolder;

std::vector<const kov::TPlotCurveRec*> CurvesOf(const kov::TPlotRec& p, int16_t code) {
  std::vector<const kov::TPlotCurveRec*> v;
  for (const kov::TPlotCurveRec& c : p.Settings.Curves)
    if (c.TableKind == code) v.push_back(&c);
  return v;
}

// The x of a branch of the dome at y = Y: the parabola through the two
// points that bracket it and the next one (the dome's points lie some 27 K
// apart, too far for a straight line on the curved vapour branch).
double XAtY(const kov::TPlotCurveRec& c, double y) {
  const size_t n = c.YValues.size();
  for (size_t i = 1; i < n; ++i) {
    const double y0 = static_cast<double>(c.YValues[i - 1]), y1 = static_cast<double>(c.YValues[i]);
    if ((y0 - y) * (y1 - y) > 0 || y0 == y1) continue;
    const size_t k[3] = {i - 1, i, i + 1 < n ? i + 1 : i - 2};
    double x = 0;
    for (size_t a = 0; a < 3; ++a) {
      double l = 1;
      for (size_t b = 0; b < 3; ++b)
        if (b != a)
          l *= (y - static_cast<double>(c.YValues[k[b]])) /
               static_cast<double>(c.YValues[k[a]] - c.YValues[k[b]]);
      x += l * static_cast<double>(c.XValues[k[a]]);
    }
    return x;
  }
  return -1;
}

// Where a line crosses the dome: the y of two neighbouring points with the
// same y (an isobar on T-s runs flat under the dome).
double FlatY(const kov::TPlotCurveRec& c) {
  for (size_t i = 1; i < c.YValues.size(); ++i)
    if (std::fabs(static_cast<double>(c.YValues[i] - c.YValues[i - 1])) < 1e-9 * std::fabs(static_cast<double>(c.YValues[i])))
      return static_cast<double>(c.YValues[i]);
  return -1;
}

class MacroPropPlot : public ::testing::Test {
 protected:
  void SetUp() override {
    kov::Plots.Reset();
    kov::PropPlotMemory.Reset();
  }
  void TearDown() override { kov::Plots.Reset(); }
};

// A T-s diagram of water: the dome against the saturation table (IAPWS-IF97
// at 100 C: s_f = 1.3069, s_g = 7.3545 kJ/kg-K), the isobars flat across the
// dome at their saturation temperatures (101.325 kPa: 373.124 K; 1000 kPa:
// 453.03 K), four quality lines and the volume line.
TEST_F(MacroPropPlot, SteamTsDiagramFollowsTheSteamTables) {
  TTempFolder folder("macro_propplot_ts");
  const kovtest::TMacroOutcome r =
      RunMacroText({"UNITS K KPA MASS KJ", "PROPPLOT STEAM TS 2 101.325 1000 1 0.1 DOQLINES"}, folder);
  ASSERT_EQ(r.Error, 0) << r.ErrorText;
  ASSERT_EQ(kov::Plots.Count(), 1);
  const kov::TPlotRec& p = *kov::Plots.Plot(1);
  EXPECT_EQ(p.PlotName, "T-s: Steam");
  const auto liquid = CurvesOf(p, -11), vapour = CurvesOf(p, -12), isobars = CurvesOf(p, -13);
  ASSERT_EQ(liquid.size(), 1u);
  ASSERT_EQ(vapour.size(), 1u);
  ASSERT_EQ(isobars.size(), 2u);
  EXPECT_EQ(CurvesOf(p, -14).size(), 4u);
  EXPECT_EQ(CurvesOf(p, -16).size(), 1u);
  EXPECT_NEAR(XAtY(*liquid[0], 373.15), 1.3069, 0.005);
  EXPECT_NEAR(XAtY(*vapour[0], 373.15), 7.3545, 0.005);
  EXPECT_NEAR(static_cast<double>(isobars[0]->PropertyValue), 101.325, 1e-3);
  EXPECT_NEAR(FlatY(*isobars[0]), 373.124, 0.05);
  EXPECT_NEAR(FlatY(*isobars[1]), 453.03, 0.05);
  // The dome closes at the critical point (647.096 K, 4.412 kJ/kg-K).
  const auto top = [](const kov::TPlotCurveRec& c) {
    size_t k = 0;
    for (size_t i = 1; i < c.YValues.size(); ++i)
      if (c.YValues[i] > c.YValues[k]) k = i;
    return k;
  };
  const size_t tl = top(*liquid[0]), tv = top(*vapour[0]);
  EXPECT_NEAR(static_cast<double>(liquid[0]->YValues[tl]), 647.1, 0.5);
  EXPECT_NEAR(static_cast<double>(vapour[0]->YValues[tv]), 647.1, 0.5);
  EXPECT_NEAR(static_cast<double>(liquid[0]->XValues[tl]), 4.41, 0.1);
  EXPECT_NEAR(static_cast<double>(vapour[0]->XValues[tv]), 4.41, 0.1);
  // What the next use of the dialog starts from.
  EXPECT_EQ(kov::PropPlotMemory.Kind, kov::PropPlotTS);
  EXPECT_TRUE(kov::PropPlotMemory.QualityLines);
  EXPECT_EQ(kov::PropPlotMemory.LineTexts[2], "1000");
  EXPECT_TRUE(kov::PropPlotMemory.LineChecked[11]);
  EXPECT_FALSE(kov::PropPlotMemory.LineChecked[3]);
  ASSERT_FALSE(r.Log.empty());
  EXPECT_EQ(r.Log.front(), "Setting the Unit Sytem to K KPA MASS KJ");
  EXPECT_EQ(r.Log.back(), "PROPPLOT STEAM TS 2 101.325 1000 1 0.1 DOQLines");
}

// Statements that make no plot: too few values, a substance nobody knows,
// more lines than the dialog holds, a count that is no number. The first
// is reported and the run goes on; the others stop the run.
TEST_F(MacroPropPlot, StatementsThatDrawNothing) {
  struct TCase {
    std::string Statement;
    int32_t Error;  // the run's stop (0: it goes on)
  };
  const TCase cases[] = {
      {"PROPPLOT STEAM TS 2 100", 0},
      {"PROPPLOT STEAM", 0},
      {"PROPPLOT STEAMX TS 1 100 0", kov::msgPropPlotUnknownSubstance},
      {"PROPPLOT STEAM TS 7 1 2 3 4 5 6 7 0", kov::msgPropPlotTooManyLines},
      {"PROPPLOT STEAM TS two 1 2 0", kov::msgMacroNotWholeNumber},
      {"PROPPLOT STEAM TS 1 X 0", 0},  // the value is no number: the dialog refuses it
      {"PROPPLOT AIR TS 1 100", 0},      // the second count left out
      {"PROPPLOT AIR TS  1 100 0", 0},   // two blanks: the first count left out
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Statement);
    TTempFolder folder("macro_propplot_none");
    kov::Plots.Reset();
    kov::PropPlotMemory.Reset();
    const kovtest::TMacroOutcome r = RunMacroText({c.Statement, "X = 1"}, folder);
    EXPECT_EQ(r.Error, c.Error) << r.ErrorText;
    EXPECT_EQ(kov::Plots.Count(), 0);
    if (c.Error == 0) {
      ASSERT_FALSE(r.Log.empty()) << "reported in the run log";
      EXPECT_NE(r.Log.back().find("PROPPLOT"), std::string::npos) << r.Log.back();
      for (const std::string& line : r.Log)
        EXPECT_EQ(line.find("is not a whole number"), std::string::npos) << "a count with no name: " << line;
    } else {
      EXPECT_EQ(kov::PropPlotMemory.Substance, -1) << "the dialog's settings untouched";
    }
  }
}

// A psychrometric chart at a given pressure, and a P-h diagram of R134a with
// the chosen isotherms: both drawn from the statement's words.
TEST_F(MacroPropPlot, ChartAndPhDiagramFromTheirStatements) {
  TTempFolder folder("macro_propplot_psy");
  const kovtest::TMacroOutcome r = RunMacroText(
      {"UNITS C KPA MASS KJ", "PROPPLOT AIRH2O PSY 2 15 25 1 0.85 P 90 MOLLIER", "PROPPLOT R134A PH 2 0 40 0 DOQLINES"},
      folder);
  ASSERT_EQ(r.Error, 0) << r.ErrorText;
  ASSERT_EQ(kov::Plots.Count(), 2);
  const kov::TPlotRec& chart = *kov::Plots.Plot(1);
  EXPECT_EQ(chart.PlotName, "Psychrometric Plot");
  ASSERT_FALSE(chart.Settings.Curves.empty());
  EXPECT_EQ(chart.Settings.Curves.front().TableKind, kov::PropCodeMollierSaturation);
  EXPECT_NEAR(static_cast<double>(chart.Settings.Curves.front().PropertyValue), 90, 1e-9);
  EXPECT_EQ(CurvesOf(chart, -53).size(), 2u);
  const kov::TPlotRec& ph = *kov::Plots.Plot(2);
  EXPECT_EQ(ph.PlotName, "P-h: R134a");
  const auto isotherms = CurvesOf(ph, -43);
  ASSERT_EQ(isotherms.size(), 2u);
  // The 0 C isotherm crosses the dome at the saturation pressure, 293.0 kPa.
  for (size_t i = 1; i < isotherms[0]->YValues.size(); ++i)
    if (isotherms[0]->YValues[i] == isotherms[0]->YValues[i - 1]) {
      EXPECT_NEAR(static_cast<double>(isotherms[0]->YValues[i]), 292.8, 1.5);
      break;
    }
  EXPECT_EQ(CurvesOf(ph, -44).size(), 4u);
}

// A psychrometric chart at standard pressure from a macro played under a
// decimal comma: the macro's "101.325" is 101.325 kPa as in a batch run, not
// a grouped 101325; so is a value of the second group written with a point.
TEST_F(MacroPropPlot, MacroNumbersMeanTheSameUnderADecimalComma) {
  TTempFolder folder("macro_propplot_comma");
  kov::StartBatchEngine(kov::FindDataFolder(""));
  kov::SetDecimalSeparator(',');
  const kovtest::TMacroOutcome r =
      RunMacroText({"UNITS C KPA MASS KJ", "PROPPLOT AIRH2O PSY 2 15 25 1 0.500 P 101.325"}, folder);
  kov::SetDecimalSeparator('.');
  ASSERT_EQ(r.Error, 0) << r.ErrorText;
  ASSERT_EQ(kov::Plots.Count(), 1);
  const kov::TPlotRec& chart = *kov::Plots.Plot(1);
  ASSERT_FALSE(chart.Settings.Curves.empty());
  EXPECT_NEAR(static_cast<double>(chart.Settings.Curves.front().PropertyValue), 101.325, 1e-9);
  EXPECT_EQ(CurvesOf(chart, -53).size(), 2u);
  EXPECT_EQ(kov::PropPlotMemory.LineTexts[11], "0,500");
  // A pressure that is no number draws nothing.
  kov::Plots.Reset();
  RunMacroText({"UNITS C KPA MASS KJ", "PROPPLOT AIRH2O PSY 2 15 25 1 0.5 P 1.013.25"}, folder);
  EXPECT_EQ(kov::Plots.Count(), 0);
}

// A line that cannot be drawn says why in the run, on every diagram: a T-s
// isobar of R134a at 1E-7 kPa (its saturation temperature, 97.85 K, far
// below the equation's range) went missing without a word; the isobar of
// 100 kPa beside it is drawn.
TEST_F(MacroPropPlot, ALineThatCannotBeDrawnSaysWhy) {
  TTempFolder folder("macro_propplot_missing_line");
  const kovtest::TMacroOutcome r =
      RunMacroText({"UNITS C KPA MASS KJ", "PROPPLOT R134A TS 2 100 1E-7 1 0.1"}, folder);
  ASSERT_EQ(r.Error, 0) << r.ErrorText;
  ASSERT_EQ(kov::Plots.Count(), 1);
  EXPECT_EQ(CurvesOf(*kov::Plots.Plot(1), -13).size(), 1u);
  bool said = false;
  for (const std::string& line : r.Log)
    if (line.find("saturation temperature") != std::string::npos && line.find("1.000E-07") != std::string::npos)
      said = true;
  EXPECT_TRUE(said) << "the missing isobar is reported in the run log";
}

// DELETEPLOT removes the named plot, or the current one for 0, for no
// number and for a word that is none (with a beep); other numbers do nothing.
TEST_F(MacroPropPlot, DeletePlotRemovesTheNamedOrTheCurrentPlot) {
  TTempFolder folder("macro_deleteplot");
  const kovtest::TMacroOutcome r = RunMacroText(
      {"PROPPLOT STEAM TS 1 1000 0", "PROPPLOT STEAM PH 1 200 0", "PROPPLOT STEAM HS 1 1000 0",
       "PROPPLOT STEAM TV 1 1000 0", "DELETEPLOT 1", "DELETEPLOT 9", "DELETEPLOT"},
      folder);
  ASSERT_EQ(r.Error, 0) << r.ErrorText;
  // Deleting plot 1 makes plot 1 (P-h) current; DELETEPLOT then removes it.
  ASSERT_EQ(kov::Plots.Count(), 2);
  EXPECT_EQ(kov::Plots.Plot(1)->PlotName, "h-s: Steam");
  EXPECT_EQ(kov::Plots.Plot(2)->PlotName, "T-v: Steam");
  kov::Plots.Reset();
  const kovtest::TMacroOutcome r2 = RunMacroText({"PROPPLOT STEAM TS 1 1000 0", "DELETEPLOT x"}, folder);
  ASSERT_EQ(r2.Error, 0) << r2.ErrorText;
  EXPECT_EQ(kov::Plots.Count(), 0);
}

// SAVEPLOT names an existing plot and needs a picture writer (the windows
// and kovsolve install one).
TEST_F(MacroPropPlot, SavePlotRefusals) {
  TTempFolder folder("macro_saveplot");
  ASSERT_EQ(kov::GetPlotPictureWriter(), nullptr);
  const kovtest::TMacroOutcome none = RunMacroText({"SAVEPLOT 3 'p.png'"}, folder);
  EXPECT_EQ(none.Error, kov::msgTextInErrorText);
  EXPECT_NE(none.ErrorText.find("Plot Window 3 does not currently exist"), std::string::npos) << none.ErrorText;
  const kovtest::TMacroOutcome noWriter = RunMacroText({"PROPPLOT STEAM TS 1 1000 0", "SAVEPLOT 'p.png'"}, folder);
  EXPECT_EQ(noWriter.Error, kov::msgMacroCommandNotAvailable);
  const kovtest::TMacroOutcome noName = RunMacroText({"SAVEPLOT 1"}, folder);
  EXPECT_EQ(noName.Error, kov::msgUnrecognizedCommand);
}

std::string FileStart(const std::string& path, size_t n) {
  std::ifstream in(path, std::ios::binary);
  std::string s(n, '\0');
  in.read(s.data(), static_cast<std::streamsize>(n));
  s.resize(static_cast<size_t>(in.gcount()));
  return s;
}

// A batch run: a document opened and solved, a parametric table made and
// solved, an X-Y plot of it and a property plot, each saved as a picture.
TEST(MacroPlotPictures, KovsolveSavesPlotPicturesInABatchRun) {
  TTempFolder folder("macro_saveplot_batch");
  std::ofstream(folder.Dir() + "doc.txt") << "Y = 3*X + Z\nZ = 2\n";
  std::ofstream(folder.Dir() + "run.emf") << "OPEN doc.txt\n"
                                             "X = 1\n"
                                             "SOLVE\n"
                                             "NEWTABLE 'Table 1' Runs=5 X Y\n"
                                             "ALTERVAL 'Table 1' X FIRST=1 INC=1\n"
                                             "SOLVETABLE 'Table 1'\n"
                                             "NEWPLOT TABLE=PAR1 X=X Y=Y 1..5\n"
                                             "PROPPLOT STEAM TS 2 100 1000 1 0.1 DOQLINES\n"
                                             "SAVEPLOT 1 'xy.png'\n"
                                             "SAVEPLOT 0 ts.svg\n"
                                             "SAVEPLOT 2 'ts.pdf'\n"
                                             "SAVEPLOT 2 'ts.jpg'\n";
  const std::string command = "cd '" + folder.Dir() + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                              KOVSOLVE_PATH + " --macro run.emf > out.txt 2> err.txt";
  const int status = std::system(command.c_str());
  std::ifstream errIn(folder.Dir() + "err.txt");
  const std::string err((std::istreambuf_iterator<char>(errIn)), std::istreambuf_iterator<char>());
  ASSERT_EQ(status, 0) << err;
  EXPECT_EQ(FileStart(folder.Dir() + "xy.png", 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_NE(FileStart(folder.Dir() + "ts.svg", 400).find("<svg"), std::string::npos);
  EXPECT_EQ(FileStart(folder.Dir() + "ts.pdf", 5), "%PDF-");
  EXPECT_EQ(FileStart(folder.Dir() + "ts.jpg", 3), std::string("\xFF\xD8\xFF", 3));
  std::ifstream outIn(folder.Dir() + "out.txt");
  const std::string out((std::istreambuf_iterator<char>(outIn)), std::istreambuf_iterator<char>());
  EXPECT_NE(out.find("TABLE 1[5,Y]=17"), std::string::npos) << out;
}

}  // namespace
