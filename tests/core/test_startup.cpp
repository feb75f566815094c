// Start-up defaults: the 10-byte real helper pair, the record layouts of the
// defaults block, the factory values, the reader of "KOV.DFT" with its older
// versions and its failures, and the start-up entry.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/StartUp.h"
#include "compiler/CompileState.h"
#include "compiler/EquationRecords.h"
#include "core/BinaryIO.h"
#include "core/FunctionTable.h"
#include "core/Globals.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/UserInterface.h"

using namespace kov;
namespace fs = std::filesystem;

namespace {

// Expected factor while the angle unit is degrees (AngleUnit 0); with radians (AngleUnit 1) the
// tests below expect exactly 1.
constexpr Extended kDegree = kov::RadiansPerDegree;

// A scratch folder and the settings restored after each test.
class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number and the test name together make the folder unique, so test processes
    // running side by side do not overwrite each other's files.
    dir_ = fs::temp_directory_path() /
           ("kov_startup_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    // Some tests point ProgramDir at another folder. It is put back from this copy in TearDown,
    // whereas Run and Settings are simply reset before and after each test.
    savedProgramDir_ = Program.ProgramDir;
    kov::Run.Reset();
    Settings.Reset();
  }
  void TearDown() override {
    Program.ProgramDir = savedProgramDir_;
    kov::Run.Reset();
    Settings.Reset();
    // The error_code form of remove_all reports a failure through ec instead of throwing, so a
    // folder that cannot be removed does not fail the test.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string File(const std::string& name) const { return (dir_ / name).string(); }
  static void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // A file that cannot be opened yields an empty vector, so callers see a difference in content,
  // not an error.
  static std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  }
  // A defaults block of an older version, built by hand: the 15-byte unit
  // block, stop criteria, variable table, Version, then (version > 12) the
  // 32-byte unit block and the first PrefBytes bytes of the preferences.
  static std::vector<uint8_t> OldBlock(int version, const TUnitSystem& unit,
                                       const TStopCriteria& stop, const TPreferencesRec& prefs,
                                       int prefBytes) {
    // The parts before the preferences come to 15 + 28 + 1664 + 1 = 1708 bytes, or 1740 when the
    // 32-byte unit block follows the version byte. The order must match what the reader expects,
    // because nothing in the block marks where a part begins.
    TByteWriter w;
    TByteWriter u;
    WriteUnitSystem(u, unit);
    // The short unit block is the first 15 bytes of the 32-byte form. Fields stored further on,
    // such as EnergyUnit, are lost here and reach the reader only through the second block of
    // versions above 12.
    w.Bytes(u.Data.data(), 15);
    WriteStopCriteria(w, stop);
    WriteDefaultVarTable(w, FactoryDefaultVarInfo());
    w.U8(static_cast<uint8_t>(version));
    if (version > 12) WriteUnitSystem(w, unit);
    TByteWriter p;
    WritePreferences(p, prefs);
    // The preferences are written in full and then cut, so a short block holds the same fields at
    // the same offsets as a long one. Callers pass 17, 33 or 254, and prefBytes must not exceed
    // the 254 bytes written.
    w.Bytes(p.Data.data(), prefBytes);
    return w.Data;
  }

  fs::path dir_;
  std::string savedProgramDir_;
};

// Assembles the value byte by byte, low byte first, because the packed records put 16-bit fields
// at odd offsets such as 31 and 33. The cast restores the sign: FF FF gives -1. The caller must
// make sure that at + 1 lies inside the vector.
int16_t I16At(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<int16_t>(b[at] | (b[at + 1] << 8));
}
// The top byte is widened to unsigned before the shift, since a byte of 0x80 or more shifted by 24
// would not fit a signed int. Example: 58 70 00 00 gives 0x7058 = 28760.
int32_t I32At(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<int32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
                              (static_cast<uint32_t>(b[at + 3]) << 24));
}

}  // namespace

// ---- The 10-byte real helper pair ---------------------------------------------

TEST(BinaryIO, ExtendedHasTheTenByteLayout) {
  // Mantissa with explicit integer bit (8 bytes), then sign and 15-bit exponent
  // biased by 16383, little-endian.
  struct Case { Extended x; uint8_t bytes[10]; };
  // Worked example: 3.0 is 1.5 * 2^1, so the mantissa starts with C0 and the exponent is 16383 + 1
  // = 0x4000, stored as 00 40. For -2.0 the sign bit is added to that exponent, giving 0xC000.
  // Zero is the exception without an integer bit: all ten bytes are 0.
  const Case cases[] = {
      {1.0L, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}},
      {-2.0L, {0, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0xC0}},
      {0.5L, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFE, 0x3F}},
      {3.0L, {0, 0, 0, 0, 0, 0, 0, 0xC0, 0x00, 0x40}},
      {0.0L, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    uint8_t out[10];
    WriteExtended(out, c.x);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(out[i], c.bytes[i]) << "value " << (double)c.x << " byte " << i;
    // Reads the bytes of the table, not those just written, so an error made alike in the writer
    // and the reader cannot cancel out.
    EXPECT_EQ(ReadExtended(c.bytes), c.x);
  }
}

TEST(BinaryIO, SpecialValuesSurviveARoundTrip) {
  // The comparison below is plain equality, so none of these marker values may be a NaN, which is
  // unequal even to itself.
  for (Extended x : {BlankValue, InfinityValue, -InfinityValue, NotDefinedValue, 1E-6L,
                     3.14159265359L, -0.004L}) {
    TByteWriter w;
    w.Ext(x);
    // The stored form is 10 bytes even where a long double takes up more room in memory.
    ASSERT_EQ(w.Size(), 10u);
    TByteReader r(w.Data);
    EXPECT_EQ(r.Ext(), x);
    EXPECT_FALSE(r.Failed());
  }
}

TEST(BinaryIO, IntegersAndShortStrings) {
  TByteWriter w;
  w.I16(-2);
  w.I32(0x01020304);
  w.ShortStr("kPa", 30);
  // Forty characters go into a field of capacity 30: the text is cut, not refused, and reads back
  // as 30 characters.
  w.ShortStr(std::string(40, 'x'), 30);
  // A short string takes up its capacity plus one length byte whatever its text, so "kPa" uses 31
  // bytes just as the cut string does. This is what keeps the offsets of later fields fixed.
  ASSERT_EQ(w.Size(), 2u + 4u + 31u + 31u);
  EXPECT_EQ(w.Data[0], 0xFE);
  EXPECT_EQ(w.Data[1], 0xFF);
  EXPECT_EQ(w.Data[2], 0x04);
  EXPECT_EQ(w.Data[5], 0x01);
  // Offset 6 follows the 2-byte and the 4-byte integer and holds the length byte of "kPa".
  EXPECT_EQ(w.Data[6], 3);
  TByteReader r(w.Data);
  EXPECT_EQ(r.I16(), -2);
  EXPECT_EQ(r.I32(), 0x01020304);
  EXPECT_EQ(r.ShortStr(30), "kPa");
  EXPECT_EQ(r.ShortStr(30), std::string(30, 'x'));
  EXPECT_FALSE(r.Failed());
  // All 68 bytes have been consumed by now. A read past the end gives 0 and sets the failure mark
  // instead of throwing, so a caller has to ask Failed() before it relies on the values.
  EXPECT_EQ(r.I16(), 0) << "past the end";
  EXPECT_TRUE(r.Failed());
}

TEST(BinaryIO, ALengthByteAboveTheCapacityIsCut) {
  std::vector<uint8_t> b(31, 'a');
  // The field has room for 30 characters after its length byte. Taking 200 at its word would run
  // past the field into whatever follows.
  b[0] = 200;
  TByteReader r(b);
  EXPECT_EQ(r.ShortStr(30), std::string(30, 'a'));
}

// ---- Record layouts ---------------------------------------------------------------

TEST_F(StartupTest, RecordSizes) {
  TByteWriter u, s, d, t, p, block;
  WriteUnitSystem(u, TUnitSystem{});
  WriteStopCriteria(s, TStopCriteria{});
  WriteDefaultVarRec(d, TDefaultVarRec{});
  WriteDefaultVarTable(t, FactoryDefaultVarInfo());
  WritePreferences(p, TPreferencesRec{});
  WriteDefaultsBlock(block);
  EXPECT_EQ(u.Size(), 32u);
  EXPECT_EQ(s.Size(), 28u);
  EXPECT_EQ(d.Size(), 64u);
  // 26 letters times 64 bytes.
  EXPECT_EQ(t.Size(), 1664u);
  EXPECT_EQ(p.Size(), 254u);
  // The sum is 1994 bytes. The parts start at 0 (short unit block), 15 (stop criteria), 43
  // (variable table), 1707 (version), 1708 (full unit block) and 1740 (preferences); the tests
  // that damage a block rely on these offsets.
  EXPECT_EQ(block.Size(), 15u + 28u + 1664u + 1u + 32u + 254u);
  EXPECT_EQ(block.Data[1707], 16) << "block version";
}

TEST_F(StartupTest, PreferenceFieldsSitAtTheirPublishedOffsets) {
  TPreferencesRec prefs;
  prefs.ShowArraysFlag = 7;
  prefs.DisplayWarningsPref = 1;
  prefs.AutoSetUnits = 1;
  prefs.RecentFileCount = 8;
  prefs.IntegrationCheck = -1;
  prefs.ConditionNumber = 12;
  prefs.KeyVarColour = 5;
  prefs.KeyVarStyle = 1;
  prefs.IntegrationStep = {0.0005L, 0.02L, 0.001L, 1E-5L};
  prefs.IntegrationStep5 = -0.004L;
  TByteWriter w;
  WritePreferences(w, prefs);
  const std::vector<uint8_t>& b = w.Data;
  EXPECT_EQ(b[15], 7);
  EXPECT_EQ(b[19], 1);
  EXPECT_EQ(b[23], 1);
  EXPECT_EQ(I16At(b, 31), 8);
  // PlotWidth is not set above, so 535 shows that a new TPreferencesRec already carries the
  // factory value.
  EXPECT_EQ(I16At(b, 33), 535) << "plot width";
  EXPECT_EQ(I16At(b, 160), -1);
  EXPECT_EQ(I16At(b, 166), 12);
  EXPECT_EQ(I16At(b, 168), 5);
  EXPECT_EQ(I16At(b, 170), 1);
  // The four steps lie ten bytes apart from offset 84. IntegrationStep5 is stored separately at
  // 174 and ends at 184, where the 32-bit EquationLayout values begin.
  EXPECT_EQ(ReadExtended(&b[84]), 0.0005L);
  EXPECT_EQ(ReadExtended(&b[94]), 0.02L);
  EXPECT_EQ(ReadExtended(&b[104]), 0.001L);
  EXPECT_EQ(ReadExtended(&b[114]), 1E-5L);
  EXPECT_EQ(ReadExtended(&b[174]), -0.004L);
  EXPECT_EQ(I32At(b, 184), 1890);
  EXPECT_EQ(I32At(b, 188), 28760);
}

TEST_F(StartupTest, DefaultVarRecordLayout) {
  TDefaultVarRec d;
  d.Guess = 300;
  d.Lower = 0;
  d.Upper = InfinityValue;
  d.Format = {1, 2};
  d.Units = "K";
  TByteWriter w;
  WriteDefaultVarRec(w, d);
  const std::vector<uint8_t>& b = w.Data;
  EXPECT_EQ(ReadExtended(&b[0]), 300.0L);
  EXPECT_EQ(ReadExtended(&b[10]), 0.0L);
  EXPECT_EQ(ReadExtended(&b[20]), InfinityValue);
  EXPECT_EQ(b[30], 1) << "style";
  // The digits directly follow the one-byte style at an odd offset, so the record has no padding.
  // The three reals take 30 bytes, the format 3, and the units string the remaining 31 of the 64.
  EXPECT_EQ(I16At(b, 31), 2) << "digits";
  EXPECT_EQ(b[33], 1) << "units length";
  EXPECT_EQ(b[34], 'K');
}

// ---- Factory values ----------------------------------------------------------------

TEST_F(StartupTest, FactoryValues) {
  SetFactoryDefaults();
  EXPECT_EQ(Settings.SavedStopCriteria.ResidualTolerance, 1E-6L);
  EXPECT_EQ(Settings.SavedStopCriteria.ChangeTolerance, 1E-9L);
  EXPECT_EQ(Settings.SavedStopCriteria.MaxIterations, 250);
  EXPECT_EQ(Settings.SavedStopCriteria.ConditionSetting, 12);
  EXPECT_EQ(Settings.SavedStopCriteria.TimeLimit, 3600);
  // The factory values must reach both copies: the saved one, which is written to the file, and
  // the one in force.
  EXPECT_EQ(Settings.StopCriteria.MaxIterations, 250);
  // SI, mass, C, kPa, degrees, kJ.
  EXPECT_EQ(Settings.UnitSystem.System, 0);
  EXPECT_EQ(Settings.UnitSystem.Basis, 0);
  EXPECT_EQ(Settings.UnitSystem.TempScale, 0);
  EXPECT_EQ(Settings.UnitSystem.PressureUnit, 0);
  EXPECT_EQ(Settings.UnitSystem.AngleUnit, 0);
  EXPECT_EQ(Settings.UnitSystem.EnergyUnit, 1);
  EXPECT_NEAR((double)Settings.UnitSystem.RadiansPerAngleUnit, M_PI / 180, 1e-14);

  const TPreferencesRec& p = Settings.Preferences;
  // Holding the values as long lets fields of different integer types share one table and makes a
  // small type print as a number, not as a character. The name tells which field failed.
  struct Case { const char* field; long value; long expected; };
  const Case cases[] = {
      {"TableHighlight", p.TableHighlight, 1}, {"CaseSetting", p.CaseSetting, 2},
      {"AllowEqual", p.AllowEqual, 1},         {"HideSolution", p.HideSolution, 1},
      {"PrintFont", p.PrintFont, 1},           {"PrintFontSize", p.PrintFontSize, 2},
      {"UseArrayWindow", p.UseArrayWindow, 1}, {"Subscripts", p.Subscripts, 1},
      {"DisplayWarningsPref", p.DisplayWarningsPref, 0}, {"WordWrap", p.WordWrap, 1},
      {"RecentFileCount", p.RecentFileCount, 8}, {"PlotWidth", p.PlotWidth, 535},
      {"PlotHeight", p.PlotHeight, 356},       {"PlotScale", p.PlotScale, 100},
      {"PlotMargin", p.PlotMargin, 30},        {"GridStyle", p.GridStyle, -1},
      {"GridColour", p.GridColour, 9},         {"MajorTicks", p.MajorTicks, 5},
      {"MinorTicks", p.MinorTicks, 3},         {"PrintComment1", p.PrintComment1, 2},
      {"ImaginaryJ", p.ImaginaryJ, 1},         {"ColourOutput", p.ColourOutput, 1},
      {"PictureFormat", p.PictureFormat, 2},   {"ResidualUnits", p.ResidualUnits, 1},
      {"PrintEnteredHighlight", p.PrintEnteredHighlight, 2},
      {"IntegrationCheck", p.IntegrationCheck, -1}, {"ConditionNumber", p.ConditionNumber, 12},
      {"KeyVarColour", p.KeyVarColour, 5},     {"KeyVarStyle", p.KeyVarStyle, 1},
      {"PlotTextSize", p.PlotTextSettings[13], 18}, {"EquationLayout0", p.EquationLayout[0], 1890},
      {"EquationLayout1", p.EquationLayout[1], 28760},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value, c.expected) << c.field;
  EXPECT_EQ(p.IntegrationStep[0], 0.0005L);
  EXPECT_EQ(p.IntegrationStep[3], 1E-5L);
  EXPECT_EQ(p.IntegrationStep5, -0.004L);
}

TEST_F(StartupTest, FactoryFirstLetterDefaults) {
  for (const TDefaultVarRec& d : FactoryDefaultVarInfo()) {
    EXPECT_EQ(d.Guess, 1.0L);
    // The L suffix matters: 1.0E3999 is far beyond the range of a double and fits only an extended
    // real.
    EXPECT_EQ(d.Lower, -1.0E3999L);
    EXPECT_EQ(d.Upper, 1.0E3999L);
    EXPECT_EQ(d.Format.Kind, 3) << "automatic";
    EXPECT_EQ(d.Format.Digits, 3);
    EXPECT_EQ(d.Units, "");
  }
}

// ---- Reading and writing KOV.DFT -------------------------------------------------

TEST_F(StartupTest, DefaultsFileRoundTrip) {
  // The changes go into the default and saved copies because the block is written from these, not
  // from the settings in force.
  Settings.DefaultUnitSystem.System = 1;
  Settings.DefaultUnitSystem.PressureUnit = 1;
  Settings.DefaultUnitSystem.AngleUnit = 1;
  Settings.SavedStopCriteria = {1E-8L, 1E-11L, 400, 9, 60};
  // The table is indexed by first letter with A at 0, so T is 19 and P is 15.
  Settings.SavedDefaultVarInfo[19] = {300.0L, 0.0L, 5000.0L, {1, 2}, "K"};   // T
  Settings.SavedDefaultVarInfo[15] = {100.0L, 0.0L, InfinityValue, {0, 4}, "kPa"};  // P
  Settings.SavedPreferences.DisplayWarningsPref = 1;
  Settings.SavedPreferences.PlotWidth = 640;
  Settings.SavedPreferences.ImaginaryJ = 0;
  Settings.SavedPreferences.PlotValues[2] = 2.5L;
  Settings.SavedPreferences.EquationLayout[4] = -7;
  const std::string path = File("KOV.DFT");
  ASSERT_TRUE(WriteDefaultsFile(path, false));
  EXPECT_EQ(fs::file_size(path), 1994u);

  const TPreferencesRec written = Settings.SavedPreferences;
  // Everything is put back to factory values before the read, so the values checked below can come
  // only from the file. The first-letter table is replaced by a statement of its own.
  SetFactoryDefaults();
  Settings.SavedDefaultVarInfo = FactoryDefaultVarInfo();
  ASSERT_TRUE(ReadDefaultsFile(path, true));
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(Settings.UnitSystem.System, 1);
  EXPECT_EQ(Settings.UnitSystem.PressureUnit, 1);
  // Only AngleUnit was set to 1 above, not the factor, so the factor must have been derived from
  // the unit along the way.
  EXPECT_EQ(Settings.UnitSystem.RadiansPerAngleUnit, 1.0L) << "radians";
  EXPECT_EQ(Settings.StopCriteria.ResidualTolerance, 1E-8L);
  EXPECT_EQ(Settings.StopCriteria.ChangeTolerance, 1E-11L);
  EXPECT_EQ(Settings.StopCriteria.MaxIterations, 400);
  EXPECT_EQ(Settings.StopCriteria.TimeLimit, 60);
  EXPECT_EQ(Settings.DefaultVarInfo[19].Guess, 300.0L);
  EXPECT_EQ(Settings.DefaultVarInfo[19].Upper, 5000.0L);
  EXPECT_EQ(Settings.DefaultVarInfo[19].Units, "K");
  EXPECT_EQ(Settings.DefaultVarInfo[19].Format.Kind, 1);
  EXPECT_EQ(Settings.DefaultVarInfo[15].Units, "kPa");
  EXPECT_EQ(Settings.DefaultVarInfo[15].Format.Digits, 4);
  EXPECT_EQ(Settings.DefaultVarInfo[0].Guess, 1.0L);
  EXPECT_EQ(Settings.Preferences.DisplayWarningsPref, 1);
  EXPECT_EQ(Settings.Preferences.PlotWidth, 640);
  EXPECT_EQ(Settings.Preferences.PlotValues[2], 2.5L);
  EXPECT_EQ(Settings.Preferences.EquationLayout[4], -7);
  EXPECT_EQ(Settings.ImaginaryUnit, "i");
  EXPECT_EQ(Program.MaxVariables, 12000);

  // Every stored byte comes back: writing again gives the same file.
  TByteWriter again;
  // Comparing the whole block also covers the fields that have no check of their own above.
  WriteDefaultsBlock(again);
  EXPECT_EQ(again.Data, ReadBytes(path));
  TByteWriter a, b;
  WritePreferences(a, written);
  WritePreferences(b, Settings.SavedPreferences);
  EXPECT_EQ(a.Data, b.Data);
}

TEST_F(StartupTest, ReadingWithoutTheStartupFlagKeepsTheSettingsInForce) {
  // With the flag false the file reaches the saved copy only: 77 arrives there, while the value in
  // force stays at the 250 set by SetFactoryDefaults. With the flag true, as in the round trip
  // above, both copies change.
  Settings.SavedStopCriteria.MaxIterations = 77;
  const std::string path = File("KOV.DFT");
  ASSERT_TRUE(WriteDefaultsFile(path, false));
  SetFactoryDefaults();
  ASSERT_TRUE(ReadDefaultsFile(path, false));
  EXPECT_EQ(Settings.SavedStopCriteria.MaxIterations, 77);
  EXPECT_EQ(Settings.StopCriteria.MaxIterations, 250);
}

TEST_F(StartupTest, WhatFollowsTheBlockIsNotRead) {
  Settings.SavedStopCriteria.MaxIterations = 123;
  TByteWriter w;
  WriteDefaultsBlock(w);
  // The reader needs at least a whole block and ignores the 5001 bytes added here; a block one
  // byte short is refused, as a later test shows.
  w.Zeros(5000);
  w.U8(0xEE);
  SetFactoryDefaults();
  const std::string path = File("long.dft");
  WriteBytes(path, w.Data);
  ASSERT_TRUE(ReadDefaultsFile(path, true));
  EXPECT_EQ(Settings.StopCriteria.MaxIterations, 123);
}

TEST_F(StartupTest, AppendAddsTheBlockToAnOpenStream) {
  TByteWriter out;
  out.U8(0xAB);
  // With the append flag the block goes to the given stream and the path may be empty. The byte
  // already there stays in front, which moves the version byte to 1 + 1707.
  ASSERT_TRUE(WriteDefaultsFile("", true, &out));
  EXPECT_EQ(out.Size(), 1u + 1994u);
  EXPECT_EQ(out.Data[0], 0xAB);
  EXPECT_EQ(out.Data[1 + 1707], 16);
}

TEST_F(StartupTest, BrokenDefaultsFilesGiveMessage560) {
  TByteWriter good;
  // 99 serves as a tracer: if any part of a damaged block were taken over, it would show up
  // instead of the factory value 250.
  Settings.SavedStopCriteria.MaxIterations = 99;
  WriteDefaultsBlock(good);
  SetFactoryDefaults();  // what is in force before each read

  std::vector<uint8_t> badVersion = good.Data;
  badVersion[1707] = 0;
  std::vector<uint8_t> newerVersion = good.Data;
  newerVersion[1707] = 200;
  std::vector<uint8_t> badUnits = good.Data;
  badUnits[1708] = 9;  // no such unit system in the 32-byte unit block
  std::vector<uint8_t> nanTolerance = good.Data;
  // Bytes 15 to 24 are the first real of the stop criteria. With all bits set, the exponent has
  // its highest value and the fraction is not zero, which is a NaN.
  for (int i = 15; i < 25; ++i) nanTolerance[i] = 0xFF;
  // At 3000 bytes the text is longer than a block, so its content and not its length has to get it
  // refused.
  std::vector<uint8_t> text(3000, 'x');

  struct Case { const char* what; std::vector<uint8_t> bytes; };
  const Case cases[] = {
      {"empty", {}},
      {"only the unit block", std::vector<uint8_t>(good.Data.begin(), good.Data.begin() + 15)},
      {"cut before the version", std::vector<uint8_t>(good.Data.begin(), good.Data.begin() + 1707)},
      {"cut inside the preferences", std::vector<uint8_t>(good.Data.begin(), good.Data.end() - 1)},
      {"version 0", badVersion},
      {"unknown version", newerVersion},
      {"impossible unit system", badUnits},
      {"tolerance not a number", nanTolerance},
      {"a text file", text},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Settings and error code are set afresh for each case, so neither a value nor a 560 left by
    // the case before can decide the result.
    SetFactoryDefaults();
    const std::string path = File("broken.dft");
    WriteBytes(path, c.bytes);
    kov::Run.ErrorCode = 0;
    EXPECT_FALSE(ReadDefaultsFile(path, true));
    EXPECT_EQ(kov::Run.ErrorCode, 560);
    EXPECT_EQ(Settings.SavedStopCriteria.MaxIterations, 250)
        << "nothing of a broken block is taken";
    EXPECT_EQ(Settings.StopCriteria.MaxIterations, 250);
  }
  kov::Run.ErrorCode = 0;
  // A file that does not exist gives the same message number as a damaged one.
  EXPECT_FALSE(ReadDefaultsFile(File("missing.dft"), true));
  EXPECT_EQ(kov::Run.ErrorCode, 560);
  // The program goes on with the factory settings (it does not end).
  EXPECT_EQ(Settings.SavedStopCriteria.MaxIterations, 250);
  EXPECT_EQ(Settings.StopCriteria.MaxIterations, 250);
  EXPECT_EQ(Settings.UnitSystem.System, 0);
}

TEST_F(StartupTest, Version12BlockHasNoUnitBlock) {
  TUnitSystem unit;
  unit.System = 1;
  unit.PressureUnit = 1;  // atm
  unit.AngleUnit = 1;
  unit.EnergyUnit = 0;  // not carried by a 15-byte block
  TPreferencesRec prefs;
  prefs.PlotWidth = 444;
  prefs.ConditionNumber = 10;
  // All 254 preference bytes are present, but they start at 1708 instead of 1740. A reader that
  // expected the 32-byte unit block here would take every preference from the wrong place.
  const std::vector<uint8_t> block = OldBlock(12, unit, TStopCriteria{}, prefs, 254);
  ASSERT_EQ(block.size(), 1708u + 254u);
  const std::string path = File("v12.dft");
  WriteBytes(path, block);
  ASSERT_TRUE(ReadDefaultsFile(path, true));
  EXPECT_EQ(Settings.UnitSystem.System, 1);
  EXPECT_EQ(Settings.UnitSystem.PressureUnit, 1);
  EXPECT_EQ(Settings.UnitSystem.EnergyUnit, 1) << "kJ when the block does not say";
  EXPECT_EQ(Settings.UnitSystem.RadiansPerAngleUnit, 1.0L);
  EXPECT_EQ(Settings.Preferences.PlotWidth, 444) << "preferences follow the version byte directly";
  EXPECT_EQ(Settings.Preferences.ConditionNumber, 10);
  EXPECT_EQ(Settings.Preferences.TabUnits, 0);
  // The block does carry 1890 here, the value a new TPreferencesRec starts with. The reader must
  // replace it with 0 because of the version, even though the bytes are there.
  EXPECT_EQ(Settings.Preferences.EquationLayout[0], 0) << "below version 14";
}

TEST_F(StartupTest, Version13BlockCarriesTheUnitBlock) {
  TUnitSystem unit;
  // 0 differs from the kJ setting (1) that a version 12 block falls back to, so this value can
  // only come from the 32-byte unit block.
  unit.EnergyUnit = 0;  // J
  unit.PressureUnit = 3;
  TPreferencesRec prefs;
  prefs.PlotWidth = 555;
  const std::string path = File("v13.dft");
  // This block is 1994 bytes long, exactly like a current one, so the reader can tell the two
  // apart only by the version byte.
  WriteBytes(path, OldBlock(13, unit, TStopCriteria{}, prefs, 254));
  ASSERT_TRUE(ReadDefaultsFile(path, true));
  EXPECT_EQ(Settings.UnitSystem.EnergyUnit, 0);
  EXPECT_EQ(Settings.UnitSystem.PressureUnit, 3);
  EXPECT_NEAR((double)Settings.UnitSystem.RadiansPerAngleUnit, (double)kDegree, 1e-15);
  EXPECT_EQ(Settings.Preferences.PlotWidth, 555);
  EXPECT_EQ(Settings.Preferences.KeyVarColour, 5) << "below version 15";
}

TEST_F(StartupTest, Version3PreferencesAreCompleted) {
  TPreferencesRec prefs;
  prefs.DisplayWarningsPref = 1;
  prefs.RecentFileCount = 4;
  const std::string path = File("v3.dft");
  TStopCriteria stop;
  stop.ChangeTolerance = 1E-6L;
  // 33 bytes of preferences cover the offsets 0 to 32. RecentFileCount at 31 is the last field
  // carried, and PlotWidth at 33 is the first one the reader has to supply.
  WriteBytes(path, OldBlock(3, TUnitSystem{}, stop, prefs, 33));
  ASSERT_TRUE(ReadDefaultsFile(path, true));
  EXPECT_EQ(Settings.Preferences.DisplayWarningsPref, 1) << "carried by the 33-byte block";
  EXPECT_EQ(Settings.Preferences.RecentFileCount, 4);
  // Fields the old block lacks get values of their own, not the factory ones: width 300 instead of
  // 535, height 200 instead of 356, condition number 7 instead of 12.
  EXPECT_EQ(Settings.Preferences.PlotWidth, 300);
  EXPECT_EQ(Settings.Preferences.PlotHeight, 200);
  EXPECT_EQ(Settings.Preferences.ConditionNumber, 7);
  EXPECT_EQ(Settings.Preferences.PlotTextSettings[12], 15);
  EXPECT_EQ(Settings.Preferences.ImaginaryJ, 0);
  EXPECT_EQ(Settings.ImaginaryUnit, "i");
  EXPECT_EQ(Settings.Preferences.ShowArraysFlag, 1);
  // Below version 9: the integration settings of that time and a change
  // tolerance of at most 1E-9.
  EXPECT_EQ(Settings.StopCriteria.ChangeTolerance, 1E-9L);
  EXPECT_EQ(Settings.Preferences.IntegrationStep[2], 0.001L);
  EXPECT_EQ(Settings.Preferences.IntegrationCheck, 5);
  EXPECT_EQ(Settings.Preferences.AutoSaveMinutes, 10) << "below version 10";
  // Below version 4 every first-letter default is shown automatically.
  for (const TDefaultVarRec& d : Settings.DefaultVarInfo) EXPECT_EQ(d.Format.Kind, 3);
}

TEST_F(StartupTest, Version1PreferencesAreCompleted) {
  const std::string path = File("v1.dft");
  // With 17 bytes of preferences the block ends before DisplayWarningsPref at offset 19. The plot
  // width and condition number are completed as for version 3.
  WriteBytes(path, OldBlock(1, TUnitSystem{}, TStopCriteria{}, TPreferencesRec{}, 17));
  ASSERT_TRUE(ReadDefaultsFile(path, true));
  EXPECT_EQ(Settings.Preferences.PlotWidth, 300);
  EXPECT_EQ(Settings.Preferences.ConditionNumber, 7);
}

TEST_F(StartupTest, FileEncodingsOfFirstLetterDefaultsAreExact) {
  // The guess 0.1 is not a binary fraction: the stored 10 bytes must keep the
  // extended value, not a double rounding of it.
  Settings.SavedDefaultVarInfo[0].Guess = 0.1L;
  const std::string path = File("KOV.DFT");
  ASSERT_TRUE(WriteDefaultsFile(path, false));
  Settings.SavedDefaultVarInfo = FactoryDefaultVarInfo();
  ASSERT_TRUE(ReadDefaultsFile(path, true));
  EXPECT_EQ(Settings.DefaultVarInfo[0].Guess, 0.1L);
  // 0.1 rounded to a double and then widened is a different number from 0.1L. This check makes
  // sure the two can be told apart, so that the equality above proves something.
  EXPECT_NE(Settings.DefaultVarInfo[0].Guess, static_cast<Extended>(0.1));
}

TEST_F(StartupTest, WriteFailureIsReportedNotCrashed) {
  EXPECT_FALSE(WriteDefaultsFile(File("no/such/folder/KOV.DFT"), false));
}

// ---- The shipped file and the start-up entry ----------------------------------

TEST_F(StartupTest, ShippedDefaultsFileHoldsTheFactoryValues) {
  const std::string shipped = std::string(KOV_SOURCE_DATA_DIR) + "/KOV.DFT";
  ASSERT_TRUE(fs::exists(shipped)) << shipped;
  TByteWriter factory;
  // The shipped file must match byte for byte, so a change to a factory value or to the record
  // layout also needs a new KOV.DFT in the data folder.
  WriteDefaultsBlock(factory);  // SetUp put the factory values in place
  EXPECT_EQ(ReadBytes(shipped), factory.Data);
}

TEST_F(StartupTest, InitializeGlobalsReadsTheProgramFolder) {
  // The folder is handed over with its closing slash, here and in the next test.
  Program.ProgramDir = std::string(KOV_SOURCE_DATA_DIR) + "/";
  ASSERT_TRUE(InitializeGlobals(true));
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_TRUE(FunctionTableBuilt());
  // The index of a function is a fixed number, so adding or reordering entries ahead of "sin"
  // breaks this check.
  EXPECT_EQ(FindFunctionIndex("sin"), 102);
  EXPECT_EQ(Program.MaxVariables, 12000);
  EXPECT_EQ(Settings.StopCriteria.MaxIterations, 250);
  EXPECT_EQ(Settings.DefaultVarInfo[25].Guess, 1.0L);
  EXPECT_EQ(Program.ProgramVersion, "8.133");
  EXPECT_EQ(Program.LetterSet, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  EXPECT_EQ(Settings.PolarSeparator, "<");
}

TEST_F(StartupTest, InitializeGlobalsWithoutDefaultsFileShowsMessage560) {
  LoadMessageCatalogue();  // from the data folder, before the program folder moves
  Program.ProgramDir = dir_.string() + "/";
  // The scratch folder is empty, so the defaults cannot be read: the call returns false, and the
  // message must also reach the user interface and name the file.
  EXPECT_FALSE(InitializeGlobals(true));
  EXPECT_EQ(kov::Run.ErrorCode, 560);
  ASSERT_FALSE(HeadlessUI().Shown.empty());
  EXPECT_NE(HeadlessUI().Shown.back().find("KOV.DFT"), std::string::npos)
      << HeadlessUI().Shown.back();
}

TEST_F(StartupTest, DecimalCommaChangesTheSeparators) {
  LoadMessageCatalogue();
  struct Case { char locale; char decimal; char list; bool reported; };
  // The list separator gives way to the decimal one: a decimal comma makes it ";", so a list of
  // numbers stays unambiguous.
  const Case cases[] = {
      {'.', '.', ',', false},
      {',', ',', ';', false},
      {'\'', ',', ';', true},  // neither: reported, taken as a comma
  };
  for (const Case& c : cases) {
    // Messages pile up in the headless interface, so they are cleared to make the count below
    // belong to this case alone.
    HeadlessUI().Shown.clear();
    EXPECT_EQ(ApplyLocaleDecimalSeparator(c.locale), c.decimal);
    EXPECT_EQ(Settings.DecimalSeparator, c.decimal);
    EXPECT_EQ(Settings.ListSeparator, c.list);
    EXPECT_EQ(HeadlessUI().Shown.size(), c.reported ? 1u : 0u) << c.locale;
    if (c.reported) {
      EXPECT_NE(HeadlessUI().Shown[0].find("decimal separator"), std::string::npos);
    }
  }
  // With a comma the translator's operator set holds ";" where it held ",".
  ApplyLocaleDecimalSeparator(',');
  EXPECT_EQ(Compilation.OperatorChars[3], ';');
  // This also restores the operator set for later tests, as TearDown resets Run and Settings but
  // does not mention Compilation.
  ApplyLocaleDecimalSeparator('.');
  EXPECT_EQ(Compilation.OperatorChars[3], ',');
}

TEST(StartupFonts, FaceAndSizeFromThePreferences) {
  EXPECT_EQ(EquationFontFace(0), "MS Sans Serif");
  EXPECT_EQ(EquationFontFace(3), "Courier New");
  EXPECT_EQ(EquationFontFace(7), "System");
  // A number outside the list falls back to the face of setting 0.
  EXPECT_EQ(EquationFontFace(99), "MS Sans Serif");
  struct Case { int setting; int points; };
  // The sizes do not simply rise with the setting: 0 and 2 both give 10 points, and 1 gives the
  // smallest, 8.
  for (Case c : {Case{0, 10}, Case{1, 8}, Case{2, 10}, Case{3, 12}, Case{4, 14}, Case{5, 18},
                 Case{6, 24}})
    EXPECT_EQ(EquationFontPoints(c.setting), c.points) << c.setting;
}
