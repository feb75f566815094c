// Named constants: the shipped file, values in every unit system, the file
// format and its errors, the $CONSTANT directive and the constants block.
#include <cmath>
#include <filesystem>
#include <fstream>

#include "UnitsTestSupport.h"
#include "core/BinaryIO.h"
#include "TestTempFolder.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "units/UnitTables.h"

using namespace kov;
using kovtest::RelDiff;
using kovtest::UnitsTest;

namespace {

class ConstantsTest : public UnitsTest {
 protected:
  void SetUp() override {
    UnitsTest::SetUp();
    LoadConstants(Program.ProgramDir);
    UnitTables.DocumentConstants = 0;
  }
  void TearDown() override { LoadConstants(Program.ProgramDir); }

  static long double Value(const char* name, std::string& units) { return LookupConstant(name, units); }
};

}  // namespace

TEST_F(ConstantsTest, ShippedFileHas46ConstantsSortedByDescription) {
  EXPECT_TRUE(UnitTables.ConstantsFileFound);
  ASSERT_EQ(UnitTables.ConstantList.size(), 46u);
  EXPECT_TRUE(HeadlessUI().Shown.empty());
  for (size_t k = 1; k < UnitTables.ConstantList.size(); ++k)
    EXPECT_LE(
        CompareConstantDescriptions(UnitTables.ConstantList[k - 1], UnitTables.ConstantList[k]), 0)
        << k;
  for (const char* name : {"R#", "g#", "Po#", "T_zero#", "sigma#", "NA#", "k#", "h#", "C#", "true#",
                           "false#", "Red#", "White#", "h_CH3OH_g#", "h_H2O_l#"})
    EXPECT_GE(FindConstantIndex(name), 0) << name;
  for (const auto& c : UnitTables.ConstantList) {
    EXPECT_EQ(c.Name.back(), '#');
    EXPECT_NE(c.SIValue, BlankValue) << c.Name;
    EXPECT_NE(c.EngValue, BlankValue) << c.Name;
    EXPECT_NE(c.EngValueText.substr(0, 1), "?") << c.Name;  // computed at load
  }
}

TEST_F(ConstantsTest, AtmosphericPressureFollowsThePressureSetting) {
  struct Case {
    uint8_t system, pressure;
    long double value;
    const char* units;
  } cases[] = {{0, 0, 101.325L, "kPa"},  {0, 1, 1.01325L, "bar"},   {0, 2, 101325, "Pa"},
               {0, 3, 0.101325L, "MPa"}, {1, 0, 14.69594L, "psia"},
               {1, 1, 14.69594L * 0.068046L, "atm"}};
  for (const auto& c : cases) {
    Settings.UnitSystem.System = c.system;
    Settings.UnitSystem.PressureUnit = c.pressure;
    std::string units;
    long double v = Value("po#", units);  // names compared without case
    EXPECT_LT(RelDiff(v, c.value), 1E-15L) << c.units;
    EXPECT_EQ(units, c.units);
  }
  // 14.69594 psia x 0.068046 is 0.99999993 atm, as the program has always shown.
  EXPECT_NEAR(static_cast<double>(14.69594L * 0.068046L), 0.99999993, 1E-8);
}

TEST_F(ConstantsTest, GasConstantFollowsTheEnergySetting) {
  std::string units;
  EXPECT_EQ(Value("R#", units), 8.31434L);
  EXPECT_EQ(units, "kJ/kmol-K");
  Settings.UnitSystem.EnergyUnit = 0;  // J
  EXPECT_LT(RelDiff(Value("R#", units), 8314.34L), 1E-15L);
  EXPECT_EQ(units, "J/kmol-K");
  Settings.UnitSystem.System = 1;
  EXPECT_EQ(Value("R#", units), 1.985846L);
  EXPECT_EQ(units, "Btu/lbmol-R");
  // Units that begin with "J/" gain a "k" under the kJ setting.
  Settings.UnitSystem.System = 0;
  Settings.UnitSystem.EnergyUnit = 1;
  EXPECT_LT(RelDiff(Value("k#", units), 1.380649E-26L), 1E-15L);
  EXPECT_EQ(units, "kJ/K");
}

TEST_F(ConstantsTest, ValuesAgainstIndependentSources) {
  std::string units;
  // CODATA 2018 exact values.
  EXPECT_EQ(Value("C#", units), 299792458);
  EXPECT_EQ(units, "m/s");
  EXPECT_LT(RelDiff(Value("NA#", units), 6.02214076E26L), 1E-15L);
  EXPECT_LT(RelDiff(Value("sigma#", units), 5.670374419E-8L), 1E-15L);
  Settings.UnitSystem.EnergyUnit = 0;
  EXPECT_LT(RelDiff(Value("h#", units), 6.62607015E-34L), 1E-15L);
  EXPECT_EQ(units, "J-s");
  // English values computed from the SI ones ("?" in the file), against hand
  // calculations with the exact definitions (ft 0.3048 m, lb 0.45359237 kg,
  // R 5/9 K, Btu 1055.05585262 J).
  Settings.UnitSystem.System = 1;
  EXPECT_LT(RelDiff(Value("g#", units), 9.807L / 0.3048L), 1E-9L);
  EXPECT_EQ(units, "ft/s^2");
  EXPECT_LT(RelDiff(Value("C#", units), 299792458 / 0.3048L), 1E-9L);
  EXPECT_LT(RelDiff(Value("NA#", units), 6.02214076E26L * 0.45359237L), 1E-7L);
  long double sigmaEng = 5.670374419E-8L * 3600 * 0.3048L * 0.3048L * std::pow(5.0L / 9, 4) /
                         1055.05585262L;
  EXPECT_LT(RelDiff(Value("sigma#", units), sigmaEng), 5E-7L);
  EXPECT_NEAR(static_cast<double>(Value("sigma#", units)), 0.1712E-8, 0.0002E-8);  // handbook value
  EXPECT_LT(RelDiff(Value("k#", units), 1.380649E-23L / 1055.05585262L * 5 / 9), 5E-7L);
  EXPECT_EQ(Value("T_zero#", units), 459.67L);
  EXPECT_EQ(units, "R");
  // Enthalpies of formation (kJ/kmol) against the NIST-JANAF tables.
  Settings.UnitSystem.System = 0;
  Settings.UnitSystem.EnergyUnit = 1;
  struct Hf {
    const char* name;
    long double janaf;
  } hf[] = {{"h_CO2_g#", -393522}, {"h_H2O_g#", -241826}, {"h_H2O_l#", -285830},
            {"h_CO_g#", -110527},  {"h_CH4_g#", -74873},  {"h_NH3_g#", -45898}};
  for (const auto& h : hf) {
    EXPECT_LT(RelDiff(Value(h.name, units), h.janaf), 5E-3L) << h.name;
    EXPECT_EQ(units, "kJ/kmol");
  }
  EXPECT_EQ(Value("true#", units), 1);
  EXPECT_EQ(units, "");  // "-" means no units
  EXPECT_EQ(Value("White#", units), 16777215);
  EXPECT_EQ(Value("nosuch#", units), BlankValue);
  EXPECT_EQ(units, "");
}

TEST_F(ConstantsTest, FileFormatRules) {
  ReadConstantsText(
      "//Name\tDescription\tSIValue\tSIUnits\tEngValue\tEngUnits\n"
      "  b#  \t  Bee \t 2.5 \t kJ/kmol \t ? \t Btu/lbmol \n"
      "a#\tAy\t1\tm\t3.2808\n"  // no fifth tab: English units empty
      "A#\tZed second a\t9\t-\t9\t-\n");
  ASSERT_EQ(UnitTables.ConstantList.size(), 3u);
  EXPECT_EQ(UnitTables.ConstantList[0].Name, "a#");  // sorted by description
  EXPECT_EQ(UnitTables.ConstantList[0].EngUnits, "");
  EXPECT_EQ(UnitTables.ConstantList[1].Name, "b#");
  EXPECT_EQ(UnitTables.ConstantList[1].Description, "Bee");
  EXPECT_EQ(UnitTables.ConstantList[1].SIUnits, "kJ/kmol");
  // With the units file's lbmol 0.453592374 kmol and Btu 1.055056 kJ,
  // 1 kJ/kmol is 0.453592374 / 1.055056 = 0.42992256 Btu/lbmol.
  EXPECT_LT(RelDiff(UnitTables.ConstantList[1].EngValue, 2.5L * 0.453592374L / 1.055056L), 1E-15L);
  EXPECT_EQ(UnitTables.ConstantList[1].EngValueText, "1.074806E+00");
  std::string units;
  EXPECT_EQ(LookupConstant("A#", units), 1);  // the first of two equal names wins
  // The computed value replaces "?" when the list is stored, in full: the
  // 7 digits shown are not what is written.
  std::string stored = ConstantsFileText();
  EXPECT_NE(stored.find("b#\tBee\t2.5\tkJ/kmol\t1.074806"), std::string::npos);
  EXPECT_EQ(stored.find("1.074806E+00"), std::string::npos);
  EXPECT_EQ(stored.find('?'), std::string::npos);
}

// Store keeps what the user's file says beyond the constants: its comment
// lines, in their order, before the constants; and an English value computed
// from the SI value reads back as it was computed, not rounded to 7 digits.
TEST_F(ConstantsTest, StoreKeepsTheCommentsAndTheComputedValuesInFull) {
  const std::string file =
      "//Name\tDescription\tSIValue\tSIUnits\tEngValue\tEngUnits\r\n"
      "// Sources: the handbook, 3rd edition.\r\n"
      "b#\tBee\t2.5\tkJ/kmol\t?\tBtu/lbmol\r\n"
      "// a note between constants\r\n"
      "g#\tGee\t9.807\tm/s^2\t?\tft/s^2\r\n";
  ReadConstantsText(file);
  ASSERT_EQ(UnitTables.ConstantList.size(), 2u);
  // 2.5 kJ/kmol in Btu/lbmol (lbmol 0.453592374 kmol, Btu 1.055056 kJ) and
  // 9.807 m/s^2 in ft/s^2 (ft 0.3048 m), by hand.
  const long double bee = 2.5L * 0.453592374L / 1.055056L, gee = 9.807L / 0.3048L;
  const std::string stored = ConstantsFileText(file);
  EXPECT_EQ(stored.rfind("//Name\tDescription\tSIValue\tSIUnits\tEngValue\tEngUnits\r\n"
                         "// Sources: the handbook, 3rd edition.\r\n"
                         "// a note between constants\r\n", 0), 0u) << stored;
  ReadConstantsText(stored);
  ASSERT_EQ(UnitTables.ConstantList.size(), 2u);
  for (const TConstantRec& c : UnitTables.ConstantList) {
    const long double expected = c.Name == "b#" ? bee : gee;
    EXPECT_LT(RelDiff(c.EngValue, expected), 1E-15L) << c.Name << ": " << stored;
  }
  // Store itself reads the comments from the file it replaces.
  {
    namespace fs = std::filesystem;
    const kovtest::TTempFolder folder("units_constants_comments");
    fs::create_directories(folder.Path());
    const std::string saved = Program.ProgramDir;
    Program.ProgramDir = folder.Path().string() + "/";
    { std::ofstream(folder.Path() / "Constants.txt", std::ios::binary) << file; }
    LoadConstants(Program.ProgramDir);
    ASSERT_TRUE(WriteConstantsFile());
    std::ifstream in(folder.Path() / "Constants.txt", std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Program.ProgramDir = saved;
    EXPECT_NE(written.find("// Sources: the handbook, 3rd edition.\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("// a note between constants\r\n"), std::string::npos) << written;
  }
  // The header alone when the file replaced holds no comment.
  EXPECT_EQ(ConstantsFileText("b#\tBee\t2.5\tkJ/kmol\t?\tBtu/lbmol\r\n").rfind("//Name\t", 0), 0u);
}

TEST_F(ConstantsTest, FileErrorsStopTheReading) {
  struct Case {
    const char* text;
    size_t kept;
    const char* message;
  } cases[] = {
      {"z#\tZ\t1\tm\t1\tm\nq#\tQ\t2\tm\n", 1,
       "Format error encountered while reading the Constants.Txt file.  The offending line is q#\tQ\t2\tm"},
      {"z#\tZ\t1\tm\t1\tm\nq#\tQ\tabc\tm\t1\tm\n", 1,
       "Format error encountered while reading the Constants.Txt file.  The offending line is q#\tQ\tabc\tm\t1\tm"},
      {"z#\tZ\t1\tm\t1\tm\ny#\tY\t1\tm\tx\tm\n", 1,
       "Format error encountered while reading the Constants.Txt file.  The offending line is y#\tY\t1\tm\tx\tm"},
      {"z#\tZ\t1\tm\t1\tm\na#\tA\t1\tm\t1\tm\nq\tQ\t2\tm\t2\tm\n", 2,
       "Constant names must begin with a letter and end with the # character."},
      // The lines after a bad one are not read.
      {"z#\tZ\t1\tm\t1\tm\nq\tQ\t2\tm\t2\tm\nb#\tB\t1\tm\t1\tm\n", 1,
       "Constant names must begin with a letter and end with the # character."},
      {"z#\tZ\t1\tm\t1\tm\nq#\tQ\t2\tm\nb#\tB\t1\tm\t1\tm\n", 1,
       "Format error encountered while reading the Constants.Txt file.  The offending line is q#\tQ\t2\tm"},
      // Only a line with both value fields empty is a constant without values.
      {"z#\tZ\t1\tm\t1\tm\nq#\tQ\t\tm\t2\tm\nb#\tB\t1\tm\t1\tm\n", 1,
       "Format error encountered while reading the Constants.Txt file.  The offending line is q#\tQ\t\tm\t2\tm"},
  };
  for (const auto& c : cases) {
    HeadlessUI().Shown.clear();
    ReadConstantsText(c.text);
    EXPECT_EQ(UnitTables.ConstantList.size(), c.kept) << c.text;
    ASSERT_EQ(HeadlessUI().Shown.size(), 1u) << c.text;
    EXPECT_EQ(HeadlessUI().Shown[0], c.message);
  }
  // After the error the constants read stay in file order (not sorted).
  EXPECT_EQ(UnitTables.ConstantList[0].Name, "z#");
}

// The stored file begins with its header line; a tab or a line break inside
// a field is written as a blank, so that every constant stays on its line.
TEST_F(ConstantsTest, StoredFileHeaderAndOneLinePerConstant) {
  UnitTables.ConstantList.resize(1);
  TConstantRec& c = UnitTables.ConstantList[0];
  c = TConstantRec{};
  c.Name = "t#";
  c.Description = "two\tparts\r\nand a line";
  c.SIValueText = "1";
  c.EngValueText = "2";
  c.SIUnits = "m";
  c.EngUnits = "ft";
  EXPECT_EQ(ConstantsFileText(),
            "//Name\tDescription\tSIValue\tSIUnits\tEngValue\t, EngUnits\r\n"
            "t#\ttwo parts  and a line\t1\tm\t2\tft\r\n");
}

TEST_F(ConstantsTest, MissingFileKeepsTheList) {
  LoadConstants("/nonexistent-folder-for-constants");
  EXPECT_FALSE(UnitTables.ConstantsFileFound);
  EXPECT_EQ(UnitTables.ConstantList.size(), 46u);
}

TEST_F(ConstantsTest, StoredFileReadsBackTheSame) {
  namespace fs = std::filesystem;
  const kovtest::TTempFolder folder("units_constants");
  fs::path dir = folder.Path();
  fs::create_directories(dir);
  std::string saved = Program.ProgramDir;
  Program.ProgramDir = dir.string() + "/";
  ASSERT_TRUE(WriteConstantsFile());
  std::vector<TConstantRec> before = UnitTables.ConstantList;
  LoadConstants(Program.ProgramDir);
  Program.ProgramDir = saved;
  ASSERT_EQ(UnitTables.ConstantList.size(), before.size());
  for (size_t k = 0; k < before.size(); ++k) {
    EXPECT_EQ(UnitTables.ConstantList[k].Name, before[k].Name);
    EXPECT_LT(RelDiff(UnitTables.ConstantList[k].EngValue, before[k].EngValue), 1E-6L)
        << before[k].Name;
  }
  fs::remove_all(dir);
}

TEST_F(ConstantsTest, ConstantDirective) {
  // Name, SI value, SI units, English value, English units.
  ProcessConstantDirective("L_bar# = 2 [m] 6.5617 [ft]");
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  std::string units;
  EXPECT_EQ(LookupConstant("L_BAR#", units), 2);
  EXPECT_EQ(units, "m");
  const TConstantRec& c = UnitTables.ConstantList[FindConstantIndex("l_bar#")];
  EXPECT_EQ(c.Name, "L_bar#");
  EXPECT_EQ(c.Description, "Global Constant");
  Settings.UnitSystem.System = 1;
  EXPECT_EQ(LookupConstant("L_bar#", units), 6.5617L);
  EXPECT_EQ(units, "ft");
  Settings.UnitSystem.System = 0;
  EXPECT_EQ(UnitTables.DocumentConstants, 0);  // a new constant changes no value

  // Missing English value and units take the SI ones.
  ProcessConstantDirective("Two# 2");
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(UnitTables.ConstantList[FindConstantIndex("Two#")].EngValue, 2);
  EXPECT_EQ(UnitTables.ConstantList[FindConstantIndex("Two#")].EngUnits, "");

  // Redefining changes the value in the current system: DocumentConstants.
  ProcessConstantDirective("Two# 2");
  EXPECT_EQ(UnitTables.DocumentConstants, 0);
  ProcessConstantDirective("Two# 3");
  EXPECT_EQ(UnitTables.DocumentConstants, 1);
  EXPECT_EQ(LookupConstant("two#", units), 3);

  ProcessConstantDirective("Bad 3");
  EXPECT_EQ(kov::Run.ErrorCode, 492);
  EXPECT_EQ(FindConstantIndex("Bad"), -1);

  kov::Run.ErrorCode = 0;
  ProcessConstantDirective("Lonely#");
  EXPECT_EQ(kov::Run.ErrorCode, 673);
  EXPECT_EQ(MessageText(673), "Unrecognized format for the $CONSTANT directive.");

  kov::Run.ErrorCode = 0;
  HeadlessUI().Shown.clear();
  ProcessConstantDirective("Odd# abc [m]");
  EXPECT_EQ(kov::Run.ErrorCode, 326);
  ASSERT_EQ(HeadlessUI().Shown.size(), 1u);
  EXPECT_EQ(HeadlessUI().Shown[0], "Unexpected error while evaluating abc.");
  ASSERT_GE(FindConstantIndex("Odd#"), 0);
  EXPECT_EQ(UnitTables.ConstantList[FindConstantIndex("Odd#")].SIValue, BlankValue);
  EXPECT_EQ(UnitTables.ConstantList[FindConstantIndex("Odd#")].EngValue, BlankValue);
}

TEST_F(ConstantsTest, ConstantsBlockRoundTrip) {
  TByteWriter w;
  WriteConstantsBlock(w);
  ASSERT_EQ(w.Size(), 2u + 46u * ConstantRecordSize);
  const TConstantRec first = UnitTables.ConstantList[0];
  EXPECT_EQ(w.Data[2], first.Name.size());
  EXPECT_EQ(ReadExtended(&w.Data[2 + 349]), first.SIValue);
  EXPECT_EQ(ReadExtended(&w.Data[2 + 359]), first.EngValue);
  UnitTables.ConstantList.clear();
  TByteReader r(w.Data);
  ASSERT_TRUE(ReadConstantsBlock(r));
  ASSERT_EQ(UnitTables.ConstantList.size(), 46u);
  EXPECT_EQ(UnitTables.ConstantList[0].Name, first.Name);
  EXPECT_EQ(UnitTables.ConstantList[0].Description, first.Description);
  EXPECT_EQ(UnitTables.ConstantList[0].SIUnits, first.SIUnits);
  EXPECT_EQ(UnitTables.ConstantList[0].EngUnits, first.EngUnits);
}

TEST_F(ConstantsTest, ComparersFollowTheSortDirection) {
  TConstantRec a, b;
  a.Name = "a#";
  b.Name = "B#";
  a.SIValue = 1;
  b.SIValue = 2;
  EXPECT_LT(CompareConstantNames(a, b), 0);
  EXPECT_LT(CompareConstantValues(a, b), 0);
  UnitTables.ConstantSortDirection = -1;
  EXPECT_GT(CompareConstantNames(a, b), 0);
  EXPECT_GT(CompareConstantValues(a, b), 0);
  UnitTables.ConstantSortDirection = 1;
}

TEST_F(ConstantsTest, DistributableProgramReadsItsOwnConstantsBlock) {
  namespace fs = std::filesystem;
  TByteWriter w;
  w.Zeros(77);
  const size_t offset = w.Size();
  WriteConstantsBlock(w);
  const kovtest::TTempFolder folder("constants_bundle");
  fs::path file = folder / "kov_constants_bundle_test.bin";
  int io = 0;
  ASSERT_TRUE(WriteFileBytes(file.string(), w.Data, io));
  UnitTables.ConstantList.clear();
  UnitTables.BundleProgramFile = file.string();
  UnitTables.BundleConstantsOffset = static_cast<int64_t>(offset);
  kov::Run.DistributableMode = true;
  LoadConstants("/nonexistent-folder-for-constants");
  EXPECT_EQ(UnitTables.ConstantList.size(), 46u);
  // An offset of 0: the program carries no constants; the list stays.
  UnitTables.BundleConstantsOffset = 0;
  UnitTables.ConstantList.resize(3);
  LoadConstants("");
  EXPECT_EQ(UnitTables.ConstantList.size(), 3u);
  kov::Run.DistributableMode = false;
  UnitTables.BundleProgramFile.clear();
  fs::remove(file);
}
