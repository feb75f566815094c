// The preferences dialog's decisions without the dialog: which entries are
// refused, what a commit writes, what Cancel puts back, the unit-system
// page's pressure rules and the tab-stop and plot-size texts.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <fstream>

#include "TestTempFolder.h"

#include "app/CommandState.h"
#include "app/FrameCommands.h"
#include "app/PreferencesEdit.h"
#include "core/Numbers.h"
#include "core/ProgramState.h"
#include "core/Settings.h"
#include "core/Warnings.h"
#include "core/WorkspaceState.h"
#include "units/PreferencesFile.h"

using namespace kov;

namespace {

constexpr int Ppi = 96;

class PreferencesEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Settings.Reset();
      Settings.DecimalSeparator = '.';
    Settings.ListSeparator = ',';
  }
  void TearDown() override { Settings.Reset(); }
};

TEST_F(PreferencesEditTest, StopCriteriaLimits) {
  struct Case {
    const char* iterations;
    const char* residuals;
    const char* change;
    const char* elapsed;
    bool refused;
    TPreferencesField field;
    const char* why;
  };
  const Case cases[] = {
      {"0", "1e-6", "1e-9", "3600", true, TPreferencesField::Iterations, "no iterations"},
      {"32761", "1e-6", "1e-9", "3600", true, TPreferencesField::Iterations, "above the limit"},
      {"32760", "1e-6", "1e-9", "3600", false, {}, "the largest accepted"},
      {"abc", "1e-6", "1e-9", "3600", true, TPreferencesField::Iterations, "not a number"},
      {"100", "0", "1e-9", "3600", true, TPreferencesField::RelativeResiduals, "zero tolerance"},
      {"100", "1.5", "1e-9", "3600", true, TPreferencesField::RelativeResiduals, "above 1"},
      {"100", "1", "1e-9", "3600", false, {}, "1 is accepted"},
      {"100", "1e-6", "-1", "3600", true, TPreferencesField::ChangeInVariables, "negative"},
      {"100", "1e-6", "1e-9", "0", true, TPreferencesField::ElapsedTime, "no time"},
  };
  for (const Case& c : cases) {
    Settings.Reset();
    TPreferencesFields f = FillPreferencesFields(Ppi, false);
    f.Iterations = c.iterations;
    f.RelativeResiduals = c.residuals;
    f.ChangeInVariables = c.change;
    f.ElapsedTime = c.elapsed;
    const TPreferencesCommit r = CommitPreferencesFields(f, Ppi, false);
    ASSERT_EQ(!r.Refused.empty(), c.refused) << c.why;
    if (c.refused) { EXPECT_EQ(r.Refused.front(), c.field) << c.why; }
  }
  // Under a decimal comma "1.000" typed into the iteration box is a
  // thousand, as in every other box, whether or not numbers are shown
  // grouped; "1,5" is no count of iterations.
  for (const uint8_t grouping : {uint8_t{0}, uint8_t{1}}) {
    Settings.Reset();
    SetDecimalSeparator(',');
    Settings.Preferences.ThousandsSeparator = grouping;
    TPreferencesFields f = FillPreferencesFields(Ppi, false);
    f.Iterations = "1.000";
    f.ElapsedTime = "7.200";
    f.RelativeResiduals = "1,5E-6";
    f.ChangeInVariables = "0,000001";
    const TPreferencesCommit r = CommitPreferencesFields(f, Ppi, false);
    EXPECT_TRUE(r.Refused.empty()) << int(grouping);
    EXPECT_EQ(Settings.StopCriteria.MaxIterations, 1000) << int(grouping);
    EXPECT_EQ(Settings.StopCriteria.TimeLimit, 7200) << int(grouping);
    f.Iterations = "1,5";
    EXPECT_FALSE(CommitPreferencesFields(f, Ppi, false).Refused.empty()) << int(grouping);
    SetDecimalSeparator('.');
  }
  // A refused field keeps the old values of the fields after it.
  Settings.Reset();
  TPreferencesFields f = FillPreferencesFields(Ppi, false);
  f.Iterations = "0";
  f.ElapsedTime = "99";
  f.Warnings = !Settings.Preferences.DisplayWarningsPref;
  CommitPreferencesFields(f, Ppi, false);
  EXPECT_EQ(Settings.StopCriteria.TimeLimit, 3600);
  EXPECT_EQ(Settings.StopCriteria.MaxIterations, 250);
  EXPECT_EQ(Settings.Preferences.DisplayWarningsPref != 0, f.Warnings) << "other pages still apply";
}

// Choosing English units offers the English list of unit designations (the
// program's default list, not edited); a list the user edited stays.
TEST_F(PreferencesEditTest, TheUnitDesignationsFollowTheUnitSystem) {
  kovtest::TTempFolder dir("prefunits");
  std::ofstream(dir / "Eng_DefaultUnits.unt") << "ft\nlbm\n";
  std::ofstream(dir / "SI_DefaultUnits.unt") << "m\nkg\n";
  const std::string savedDir = Program.ProgramDir;
  Program.ProgramDir = dir.Path().string() + "/";
  for (const bool edited : {false, true}) {
    Settings.Reset();
    Settings.DefaultUnitsListInUse = true;
    Settings.UnitDesignations = {"m", "kg", "mine"};
    Settings.UnitsListChanged = edited;
    TPreferencesFields f = FillPreferencesFields(Ppi, false);
    Settings.UnitSystem.System = 1;  // the English button writes it at once
    CommitPreferencesFields(f, Ppi, false);
    const std::vector<std::string> expected =
        edited ? std::vector<std::string>{"m", "kg", "mine"} : std::vector<std::string>{"ft", "lbm"};
    EXPECT_EQ(Settings.UnitDesignations, expected) << (edited ? "edited list" : "default list");
  }
  Program.ProgramDir = savedDir;
}

TEST_F(PreferencesEditTest, IntegrationThresholds) {
  TPreferencesFields f = FillPreferencesFields(Ppi, false);
  f.FixedStep = false;
  f.ReduceThreshold = "1e-6";
  f.IncreaseThreshold = "1e-4";  // increase above reduce: refused
  TPreferencesCommit r = CommitPreferencesFields(f, Ppi, false);
  ASSERT_EQ(r.Refused.size(), 1u);
  EXPECT_EQ(r.Refused[0], TPreferencesField::IncreaseThreshold);

  f.ReduceThreshold = "1e-5";
  f.IncreaseThreshold = "1e-5";  // equal: accepted
  f.MinSteps = 10;
  f.MaxSteps = 400;
  r = CommitPreferencesFields(f, Ppi, false);
  EXPECT_TRUE(r.Refused.empty());
  EXPECT_LT(Settings.IntegrationSettings.StepFraction, 0) << "a varying step is stored negative";
  EXPECT_DOUBLE_EQ(static_cast<double>(Settings.IntegrationSettings.MaxStepFraction), 0.1);
  EXPECT_DOUBLE_EQ(static_cast<double>(Settings.IntegrationSettings.MinStepFraction), 1.0 / 400);

  // A threshold that does not read keeps the old one silently.
  f.ReduceThreshold = "x";
  r = CommitPreferencesFields(f, Ppi, false);
  EXPECT_TRUE(r.Refused.empty());
  EXPECT_DOUBLE_EQ(static_cast<double>(Settings.IntegrationSettings.ReduceIfAbove), 1e-5);

  f.FixedStep = true;
  f.FixedSteps = 200;
  CommitPreferencesFields(f, Ppi, false);
  EXPECT_DOUBLE_EQ(static_cast<double>(Settings.IntegrationSettings.StepFraction), 1.0 / 200);
  EXPECT_EQ(FillPreferencesFields(Ppi, false).FixedSteps, 200);
}

TEST_F(PreferencesEditTest, CancelRestoresEveryRecord) {
  const TPreferencesSnapshot snap = TPreferencesSnapshot::Take();
  TPreferencesFields f = FillPreferencesFields(Ppi, false);
  f.Iterations = "77";
  f.PlotWidth = 700;
  f.Folders[0] = "/data";
  Settings.UnitSystem.System = 1;  // the unit buttons act at once
  Settings.DefaultVarInfo[0].Guess = 5;
  CommitPreferencesFields(f, Ppi, false);
  ASSERT_EQ(Settings.StopCriteria.MaxIterations, 77);
  snap.Restore();
  EXPECT_EQ(Settings.StopCriteria.MaxIterations, 250);
  EXPECT_EQ(Settings.Preferences.PlotWidth, 535);
  EXPECT_EQ(Settings.UnitSystem.System, 0);
  EXPECT_EQ(Settings.DefaultVarInfo[0].Guess, 1.0L);
}

TEST_F(PreferencesEditTest, SIAndEnglishPressureUnits) {
  struct Case {
    int pressure;      // SI unit chosen
    int english;       // after switching to English
    const char* why;
  };
  const Case cases[] = {
      {0, 0, "kPa becomes psia"}, {1, 1, "bar becomes atm"},
      {2, 0, "Pa becomes psia"},  {3, 1, "MPa becomes atm"},
  };
  for (const Case& c : cases) {
    TUnitSystem u;
    u.PressureUnit = static_cast<uint8_t>(c.pressure);
    u.System = 1;
    FixSIEng(u);
    EXPECT_EQ(u.PressureUnit, c.english) << c.why;
    u.System = 0;
    FixSIEng(u);
    EXPECT_EQ(u.PressureUnit, c.english) << c.why << ", and SI keeps it";
  }
  EXPECT_EQ(PressureUnitCaptions(1)[1], "atm");
  EXPECT_EQ(PressureUnitCaptions(0)[1], "bar");
}

TEST_F(PreferencesEditTest, UpdateCheckIsOffUntilAllowed) {
  Commands.Frame.Reset();
  TPreferencesFields f = FillPreferencesFields(Ppi, false);
  EXPECT_FALSE(f.UpdateCheck);
  f.UpdateCheck = true;
  CommitPreferencesFields(f, Ppi, false);
  EXPECT_TRUE(Commands.Frame.UpdateCheckAllowed);
  Commands.Frame.Reset();
}

TEST_F(PreferencesEditTest, ComplexAlgebraAsksForRadians) {
  TPreferencesFields f = FillPreferencesFields(Ppi, false);
  f.ComplexAlgebra = true;
  TPreferencesCommit r = CommitPreferencesFields(f, Ppi, false);
  EXPECT_TRUE(r.AskRadians);
  AnswerRadiansQuestion(false);
  EXPECT_EQ(Settings.UnitSystem.AngleUnit, 0) << "No leaves degrees";
  AnswerRadiansQuestion(true);
  EXPECT_EQ(Settings.UnitSystem.AngleUnit, 1);
  EXPECT_EQ(Settings.UnitSystem.RadiansPerAngleUnit, 1.0L);
  r = CommitPreferencesFields(f, Ppi, false);
  EXPECT_FALSE(r.AskRadians) << "radians already";
}

// Degrees chosen in the dialog solve with the degree factor of every other
// way in (start-up, a document read, $UnitSystem): sin(30) is 0.5 in the
// window as in the same document solved again, not 0.5000000125.
TEST_F(PreferencesEditTest, DegreesChosenHereTakeTheFactorOfEveryOtherWayIn) {
  TUnitSystem chosen = Settings.UnitSystem;
  SetAngleUnit(chosen, 1);
  EXPECT_EQ(chosen.RadiansPerAngleUnit, 1.0L);
  SetAngleUnit(chosen, 0);
  TUnitSystem read = chosen;
  read.RadiansPerAngleUnit = 0;
  SetRadiansPerAngleUnit(read);
  EXPECT_EQ(chosen.RadiansPerAngleUnit, read.RadiansPerAngleUnit);
  EXPECT_EQ(std::sin(30 * chosen.RadiansPerAngleUnit), std::sin(30 * (Pi / 180)));
}

TEST_F(PreferencesEditTest, TabStops) {
  struct Case {
    const char* text;
    int units;
    std::array<int32_t, 5> stops;
    bool bad;
    const char* why;
  };
  // Stops are inches x 96 x 100.
  const Case cases[] = {
      {" 1.00 2.00", 2, {9600, 19200, 0, 0, 0}, false, "two stops in inches"},
      {"1 2 x", 2, {9600, 19200, 0, 0, 0}, true, "a letter is reported, the numbers kept"},
      {"", 2, {3782, 0, 0, 0, 0}, false, "empty: one stop at 0.394 in (37.824 px)"},
      {"2.54", 1, {9600, 0, 0, 0, 0}, false, "centimetres"},
      {"1,2", 2, {9600, 19200, 0, 0, 0}, false, "the list separator separates"},
      {"1 2 3 4 5 6", 2, {9600, 19200, 28800, 38400, 48000}, false, "five at most"},
      {"1x 2", 2, {19200, 0, 0, 0, 0}, true, "a number with a letter is not a stop"},
  };
  for (const Case& c : cases) {
    const TTabStopsRead r = ParseTabStops(c.text, c.units, Ppi);
    EXPECT_EQ(r.Stops, c.stops) << c.why;
    EXPECT_EQ(r.Bad, c.bad) << c.why;
  }
  // The same stop shown in inches and in centimetres.
  const std::array<int32_t, 5> one{9600, 0, 0, 0, 0};
  EXPECT_EQ(FormatTabStops(one, 2, Ppi), " 1.00");
  EXPECT_EQ(FormatTabStops(one, 1, Ppi), " 2.54");
}

// The window program runs under the user's locale. With a decimal comma
// there, the tab stops the dialog shows ("0,50 7,61") are read back, and so is
// a stop written with a point; the OK button refused them before.
// Stops are centimetres / 2.54 x 96 x 100.
TEST_F(PreferencesEditTest, TabStopsUnderADecimalCommaLocale) {
  const std::string before = setlocale(LC_NUMERIC, nullptr);
  if (!setlocale(LC_NUMERIC, "de_DE.UTF-8") && !setlocale(LC_NUMERIC, "de_DE.utf8"))
    GTEST_SKIP() << "no decimal-comma locale installed";
  const char separator = Settings.DecimalSeparator, list = Settings.ListSeparator;
  Settings.DecimalSeparator = ',';
  Settings.ListSeparator = ';';
  struct Case { const char* text; std::array<int32_t, 5> stops; };
  const Case cases[] = {
      {" 0,50 7,61", {1890, 28762, 0, 0, 0}},
      {"2.54", {9600, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const TTabStopsRead r = ParseTabStops(c.text, 1, Ppi);
    EXPECT_FALSE(r.Bad) << c.text;
    EXPECT_EQ(r.Stops, c.stops) << c.text;
  }
  Settings.DecimalSeparator = separator;
  Settings.ListSeparator = list;
  setlocale(LC_NUMERIC, before.c_str());
}

TEST_F(PreferencesEditTest, PlotSizes) {
  int px = 0;
  // 5 in at 96 ppi = 480 px; 2.54 cm is one inch.
  EXPECT_TRUE(ReadPlotSize("5", 2, Ppi, 1.0, px));
  EXPECT_EQ(px, 480);
  EXPECT_TRUE(ReadPlotSize("2.54", 1, Ppi, 1.0, px));
  EXPECT_EQ(px, 96);
  EXPECT_FALSE(ReadPlotSize("0.5", 2, Ppi, 1.0, px)) << "48 px is below 50";
  EXPECT_FALSE(ReadPlotSize("wide", 2, Ppi, 1.0, px));
  EXPECT_FALSE(ReadPlotSize("1000", 2, Ppi, 1.0, px)) << "96,000 px";
  EXPECT_EQ(PlotSizeText(480, 2, Ppi, 1.0), "5.00");
  EXPECT_EQ(PlotSizeText(96, 1, Ppi, 1.0), "2.54");
}

TEST_F(PreferencesEditTest, FillingRepairsStoredValuesAndDistributableKeepsFolders) {
  Settings.Preferences.ConditionNumber = 2;
  Settings.Preferences.AutoSaveMinutes = 5000;
  Settings.Preferences.PictureResolution = 9;
  TPreferencesFields f = FillPreferencesFields(Ppi, true);
  EXPECT_EQ(f.ConditionNumber, 7);
  EXPECT_EQ(Settings.Preferences.AutoSaveMinutes, 0);
  EXPECT_EQ(f.Resolution, 4);
  EXPECT_TRUE(f.ComplexAlgebra) << "the main program's flag is shown";

  Settings.FolderList = {"/a", "/b", "/c"};
  f = FillPreferencesFields(Ppi, false);
  f.Folders = {"/x", "/y", "/z"};
  CommitPreferencesFields(f, Ppi, true);
  EXPECT_EQ(Settings.FolderList[0], "/a") << "a distributable program ignores the folders";
  CommitPreferencesFields(f, Ppi, false);
  EXPECT_EQ(Settings.FolderList[2], "/z");
}

// The folder of the outside property library is a field of the folders
// page: shown as in force (found at a call, or set before), taken with a
// trailing "/", and kept in the preferences file among the folders.
TEST_F(PreferencesEditTest, TheRefpropFolderIsAFolderOfThePreferences) {
  Settings.RefpropFolder = "/opt/REFPROP/";
  TPreferencesFields f = FillPreferencesFields(Ppi, false);
  EXPECT_EQ(f.Folders[3], "/opt/REFPROP/");
  f.Folders[3] = "/home/me/REFPROP ";
  CommitPreferencesFields(f, Ppi, false);
  EXPECT_EQ(Settings.RefpropFolder, "/home/me/REFPROP/");
  ASSERT_GT(Settings.FolderList.size(), RefpropFolderSlot);
  EXPECT_EQ(Settings.FolderList[RefpropFolderSlot], "/home/me/REFPROP/");

  kovtest::TTempFolder dir("preferences_refprop");
  const std::string file = (dir / "KOV.PRF").string();
  ASSERT_TRUE(WritePreferencesFile(file));
  Settings.RefpropFolder.clear();
  Settings.FolderList.clear();
  ASSERT_TRUE(ReadPreferencesFile(file));
  EXPECT_EQ(Settings.RefpropFolder, "/home/me/REFPROP/");
}

}  // namespace
