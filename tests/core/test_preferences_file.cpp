// The preferences file: its layout (offsets and sizes counted from the
// file's block table), round trips, the older versions' upgrade rules,
// counts beyond the limits, damaged files; the unit-designation lists, the
// default variable-information file and starting a program.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "TestTempFolder.h"
#include "core/BinaryIO.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "units/NamedConstants.h"
#include "units/PreferencesFile.h"
#include "units/UnitTables.h"

using namespace kov;

namespace {

// Offsets from the file's block table: version 4, unit system 32, stop
// criteria 28, preferences 254, first-letter defaults 26 x 64 = 1,664.
constexpr size_t kUnitAt = 4;
constexpr size_t kStopAt = 4 + 32;                 // 36
constexpr size_t kPrefsAt = 36 + 28;               // 64
constexpr size_t kVarsAt = 64 + 254;               // 318
constexpr size_t kFolderCountAt = 318 + 1664;      // 1,982
constexpr size_t kEntry = 256;                     // a counted string of 255 characters
constexpr size_t kUserBlock = 129;
constexpr size_t kReserved = 20;

int32_t I32At(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24);
}
int16_t I16At(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<int16_t>(b[at] | b[at + 1] << 8);
}

std::vector<uint8_t> ReadAll(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

std::string ReadAllText(const std::filesystem::path& p) {
  const std::vector<uint8_t> bytes = ReadAll(p);
  return std::string(bytes.begin(), bytes.end());
}
void WriteAll(const std::filesystem::path& p, const std::vector<uint8_t>& b) {
  // A new file each time: rewriting one in place makes the file system
  // flush it to disk on every close, which the mutation loops would wait for.
  std::error_code ec;
  std::filesystem::remove(p, ec);
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

class PreferencesFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedDir_ = Program.ProgramDir;
    savedUser_ = Program.NetworkUserName;
    kov::Run.Reset();
    Settings.Reset();
    SetFactoryDefaults();
    Program.NetworkUserName.clear();
    // A start-up run by an earlier test leaves the user's settings folder
    // set; these tests name it where they mean one.
    SetUserUnitDesignationsFolder("");
  }
  void TearDown() override {
    Program.ProgramDir = savedDir_;
    UnitTables.ConstantsFolder.clear();
    Program.NetworkUserName = savedUser_;
    kov::Run.Reset();
    Settings.Reset();
    SetUserUnitDesignationsFolder("");
  }
  std::string File(const std::string& name) const { return (tmp_ / name).string(); }

  // Settings unlike the factory ones in every block.
  static void SetDistinctSettings() {
    Settings.DefaultUnitSystem.System = 1;
    Settings.DefaultUnitSystem.PressureUnit = 1;
    Settings.DefaultUnitSystem.AngleUnit = 1;
    Settings.SavedStopCriteria.ResidualTolerance = 2.5E-7L;
    Settings.SavedStopCriteria.MaxIterations = 400;
    Settings.SavedStopCriteria.TimeLimit = 90;
    Settings.SavedPreferences.PlotWidth = 640;
    Settings.SavedPreferences.ConditionNumber = 9;
    Settings.SavedPreferences.KeyVarColour = 3;
    Settings.SavedPreferences.RecentFileCount = 8;
    Settings.IntegrationSettings.MinStepFraction = 0.001L;
    Settings.IntegrationSettings.CheckInterval = 7;
    Settings.DefaultVarInfo[2].Units = "kJ/kg";
    Settings.DefaultVarInfo[2].Guess = 300;
    Settings.FolderList = {"/home/u/docs", "/home/u/more", "/home/u/macros"};
    Settings.RecentFileList = {"/home/u/docs/a.kov", "/home/u/docs/b.kov"};
    Program.NetworkUserName = "alice";
  }

  kovtest::TTempFolder tmp_{"prefs"};
  std::string savedDir_, savedUser_;
};

TEST_F(PreferencesFileTest, LayoutFollowsTheBlockTable) {
  SetDistinctSettings();
  const std::vector<uint8_t> b = EncodePreferencesFile();
  // 1,982 fixed + 4 + 3 x 256 folders + 4 + 2 x 256 recent + 4 + 129 name + 20 reserved.
  ASSERT_EQ(b.size(), 1982u + 4 + 768 + 4 + 512 + 4 + 129 + 20);
  EXPECT_EQ(I32At(b, 0), 3);
  EXPECT_EQ(b[kUnitAt], 1);                       // English
  EXPECT_EQ(b[kUnitAt + 4], 1);                   // radians
  EXPECT_EQ(I16At(b, kStopAt + 20), 400);         // MaxIterations after two 10-byte reals
  EXPECT_EQ(I16At(b, kPrefsAt + 166), 9);         // condition number
  EXPECT_EQ(I16At(b, kPrefsAt + 160), 7);         // mirror of the integration check interval
  EXPECT_EQ(ReadExtended(&b[kPrefsAt + 84]), 0.001L);  // mirror of the minimum step fraction
  EXPECT_EQ(b[kVarsAt + 2 * 64 + 33], 5);         // 'C' units length after 3 reals, kind, digits
  EXPECT_EQ(I32At(b, kFolderCountAt), 3);
  EXPECT_EQ(b[kFolderCountAt + 4], 12);           // "/home/u/docs"
  const size_t recentAt = kFolderCountAt + 4 + 3 * kEntry;
  EXPECT_EQ(I32At(b, recentAt), 2);
  const size_t userAt = recentAt + 4 + 2 * kEntry;
  EXPECT_EQ(I32At(b, userAt), 5);
  EXPECT_EQ(b[userAt + 4], 5);
  EXPECT_EQ(std::string(b.begin() + userAt + 5, b.begin() + userAt + 10), "alice");
  for (size_t i = b.size() - kReserved; i < b.size(); ++i) EXPECT_EQ(b[i], 0) << i;
}

TEST_F(PreferencesFileTest, WriterLimitsWhatItWrites) {
  struct Case {
    const char* why;
    size_t folders, recent;
    int16_t recentPref, condition;
    const char* user;
    int32_t wantFolders, wantRecent;
    int16_t wantCondition;
  };
  const Case cases[] = {
      {"sixteen folders are written as fifteen", 16, 0, 8, 12, "", 15, 0, 12},
      {"twelve recent files with the preference at 4 are written as 4", 3, 12, 4, 12, "", 3, 4, 12},
      {"recent files never exceed eight", 3, 12, 20, 12, "", 3, 8, 12},
      {"recent files off", 3, 5, 0, 12, "", 3, 0, 12},
      {"a condition-number setting of 20 is written as 7", 3, 0, 8, 20, "", 3, 0, 7},
      {"a condition-number setting of 3 is written as 7", 3, 0, 8, 3, "", 3, 0, 7},
      {"4 and 14 stand", 3, 0, 8, 14, "", 3, 0, 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Settings.Reset();
    SetFactoryDefaults();
    Settings.FolderList.assign(c.folders, "/f");
    Settings.RecentFileList.assign(c.recent, "/r.kov");
    Settings.SavedPreferences.RecentFileCount = c.recentPref;
    Settings.SavedPreferences.ConditionNumber = c.condition;
    Program.NetworkUserName = c.user;
    const std::vector<uint8_t> b = EncodePreferencesFile();
    EXPECT_EQ(I32At(b, kFolderCountAt), c.wantFolders);
    const size_t recentAt = kFolderCountAt + 4 + static_cast<size_t>(c.wantFolders) * kEntry;
    EXPECT_EQ(I32At(b, recentAt), c.wantRecent);
    EXPECT_EQ(I16At(b, kPrefsAt + 166), c.wantCondition);
    // An empty user name: L = 0 and no string block, then the reserved words.
    const size_t userAt = recentAt + 4 + static_cast<size_t>(c.wantRecent) * kEntry;
    EXPECT_EQ(I32At(b, userAt), 0);
    EXPECT_EQ(b.size(), userAt + 4 + kReserved);
  }
}

// The recent-file list is oldest first (the frame appends the newest): a
// list longer than the file keeps loses its oldest entries, not its newest.
TEST_F(PreferencesFileTest, ALongRecentFileListKeepsItsNewestEntries) {
  Settings.Reset();
  SetFactoryDefaults();
  Settings.RecentFileList = {"/old.kov", "/mid.kov", "/new.kov"};
  Settings.SavedPreferences.RecentFileCount = 2;
  ASSERT_TRUE(WritePreferencesFile(File("KOV.PRF")));
  EXPECT_EQ(Settings.RecentFileList, (std::vector<std::string>{"/mid.kov", "/new.kov"}));
}

TEST_F(PreferencesFileTest, WrittenReadAndWrittenAgainIsTheSame) {
  SetDistinctSettings();
  const std::string name = File("KOV.PRF");
  ASSERT_TRUE(WritePreferencesFile(name));
  const std::vector<uint8_t> first = ReadAll(name);

  Settings.Reset();
  SetFactoryDefaults();
  Program.NetworkUserName = "someone-else";
  ASSERT_TRUE(ReadPreferencesFile(name));
  // The read values are in force and stored.
  EXPECT_EQ(Settings.UnitSystem.System, 1);
  EXPECT_EQ(Settings.UnitSystem.RadiansPerAngleUnit, 1.0L);
  EXPECT_EQ(Settings.DefaultUnitSystem.PressureUnit, 1);
  EXPECT_EQ(Settings.StopCriteria.ResidualTolerance, 2.5E-7L);
  EXPECT_EQ(Settings.SavedStopCriteria.TimeLimit, 90);
  EXPECT_EQ(Settings.Preferences.PlotWidth, 640);
  EXPECT_EQ(Settings.Preferences.KeyVarColour, 3);
  EXPECT_EQ(Settings.IntegrationSettings.MinStepFraction, 0.001L);
  EXPECT_EQ(Settings.IntegrationSettings.CheckInterval, 7);
  EXPECT_EQ(Settings.DefaultVarInfo[2].Units, "kJ/kg");
  EXPECT_EQ(Settings.DefaultVarInfo[2].Guess, 300);
  EXPECT_EQ(Settings.FolderList, (std::vector<std::string>{"/home/u/docs", "/home/u/more", "/home/u/macros"}));
  EXPECT_EQ(Settings.RecentFileList, (std::vector<std::string>{"/home/u/docs/a.kov", "/home/u/docs/b.kov"}));
  EXPECT_EQ(Program.NetworkUserName, "alice");

  EXPECT_EQ(EncodePreferencesFile(), first);
  ASSERT_TRUE(WritePreferencesFile(name));
  EXPECT_EQ(ReadAll(name), first);
  EXPECT_TRUE(HeadlessUI().Shown.empty());
}

// A file of an older version, written field by field as that writer did.
std::vector<uint8_t> OldFile(int32_t version, int16_t keyColour, int16_t keyStyle,
                             const std::vector<std::string>& folders,
                             const std::vector<std::string>& recent, bool withTail) {
  TByteWriter w;
  w.I32(version);
  TUnitSystem u;
  u.TempScale = 1;
  WriteUnitSystem(w, u);
  TStopCriteria s;
  s.MaxIterations = 77;
  WriteStopCriteria(w, s);
  TPreferencesRec p;
  p.KeyVarColour = keyColour;
  p.KeyVarStyle = keyStyle;
  p.ShowArraysFlag = 0;
  WritePreferences(w, p);
  WriteDefaultVarTable(w, FactoryDefaultVarInfo());
  w.I32(static_cast<int32_t>(folders.size()));
  for (const auto& f : folders) w.ShortStr(f, 255);
  w.I32(static_cast<int32_t>(recent.size()));
  for (const auto& r : recent) w.ShortStr(r, 255);
  if (withTail) {
    w.I32(0);
    w.Zeros(20);
  }
  return w.Data;
}

TEST_F(PreferencesFileTest, OlderVersionsAreUpgraded) {
  struct Case {
    const char* why;
    int32_t version;
    bool tail;
    int16_t wantColour, wantStyle;
  };
  const Case cases[] = {
      {"version 1 sets the key-variable colour 5 and style 1", 1, false, 5, 1},
      {"version 2 keeps its own key-variable settings", 2, false, 9, 2},
      {"version 3 with the tail", 3, true, 9, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Settings.Reset();
    SetFactoryDefaults();
    const std::string name = File("old.prf");
    WriteAll(name, OldFile(c.version, 9, 2, {"/a", "/b", "/c"}, {"/a/x.kov"}, c.tail));
    ASSERT_TRUE(ReadPreferencesFile(name));
    EXPECT_EQ(Settings.Preferences.KeyVarColour, c.wantColour);
    EXPECT_EQ(Settings.Preferences.KeyVarStyle, c.wantStyle);
    EXPECT_EQ(Settings.Preferences.ShowArraysFlag, 1);  // every read sets it
    EXPECT_EQ(Settings.StopCriteria.MaxIterations, 77);
    EXPECT_EQ(Settings.UnitSystem.TempScale, 1);
    EXPECT_EQ(Settings.RecentFileList, std::vector<std::string>{"/a/x.kov"});
  }
}

TEST_F(PreferencesFileTest, FewerThanTwoFoldersBecomeThreeEmptyOnes) {
  for (const auto& folders : {std::vector<std::string>{}, std::vector<std::string>{"/only"}}) {
    const std::string name = File("one.prf");
    WriteAll(name, OldFile(3, 5, 1, folders, {}, true));
    ASSERT_TRUE(ReadPreferencesFile(name));
    EXPECT_EQ(Settings.FolderList, std::vector<std::string>(3));
  }
}

TEST_F(PreferencesFileTest, CountsBeyondTheLimitsAreBounded) {
  // Sixteen folders and ten recent files really in the file, then a user name
  // whose length says 200: fifteen, eight and 128 characters are kept, and the
  // entries after the surplus ones are still read in their places.
  std::vector<std::string> folders, recent;
  for (int i = 0; i < 16; ++i) folders.push_back("/folder" + std::to_string(i));
  for (int i = 0; i < 10; ++i) recent.push_back("/doc" + std::to_string(i) + ".kov");
  std::vector<uint8_t> b = OldFile(3, 5, 1, folders, recent, false);
  TByteWriter tail;
  tail.I32(200);
  tail.U8(200);  // a length byte beyond the 128 characters the block holds
  tail.Bytes(reinterpret_cast<const uint8_t*>(std::string(128, 'n').data()), 128);
  tail.Zeros(20);
  b.insert(b.end(), tail.Data.begin(), tail.Data.end());
  const std::string name = File("many.prf");
  WriteAll(name, b);
  ASSERT_TRUE(ReadPreferencesFile(name));
  ASSERT_EQ(Settings.FolderList.size(), 15u);
  EXPECT_EQ(Settings.FolderList[14], "/folder14");
  ASSERT_EQ(Settings.RecentFileList.size(), 8u);
  EXPECT_EQ(Settings.RecentFileList[7], "/doc7.kov");
  EXPECT_EQ(Program.NetworkUserName, std::string(128, 'n'));
}

TEST_F(PreferencesFileTest, DamagedFilesChangeNothing) {
  struct Case {
    const char* why;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> good = OldFile(3, 5, 1, {"/a", "/b", "/c"}, {"/r.kov"}, true);
  auto with = [&good](size_t at, std::vector<uint8_t> v) {
    std::vector<uint8_t> b = good;
    std::copy(v.begin(), v.end(), b.begin() + static_cast<long>(at));
    return b;
  };
  const Case cases[] = {
      {"empty file", {}},
      {"cut inside the preferences", std::vector<uint8_t>(good.begin(), good.begin() + 200)},
      {"cut inside the folders", std::vector<uint8_t>(good.begin(), good.begin() + 2100)},
      {"version 0", with(0, {0, 0, 0, 0})},
      {"version 4 is unknown", with(0, {4, 0, 0, 0})},
      {"a unit system byte out of range", with(kUnitAt, {7})},
      {"a negative folder count", with(kFolderCountAt, {0xFF, 0xFF, 0xFF, 0xFF})},
      {"a folder count beyond the file", with(kFolderCountAt, {0x00, 0x00, 0x01, 0x00})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Settings.Reset();
    SetFactoryDefaults();
    Settings.UnitSystem.System = 1;
    Settings.FolderList = {"/keep"};
    HeadlessUI().Shown.clear();
    const std::string name = File("bad.prf");
    WriteAll(name, c.bytes);
    EXPECT_FALSE(ReadPreferencesFile(name));
    EXPECT_EQ(HeadlessUI().Shown.size(), 1u);  // the I/O error
    EXPECT_EQ(Settings.UnitSystem.System, 1);
    EXPECT_EQ(Settings.FolderList, std::vector<std::string>{"/keep"});
  }
  // An older writer's file that ends after the recent files is complete.
  WriteAll(File("short.prf"), OldFile(3, 5, 1, {"/a", "/b"}, {}, false));
  EXPECT_TRUE(ReadPreferencesFile(File("short.prf")));
  EXPECT_FALSE(ReadPreferencesFile(File("missing.prf")));
}

TEST_F(PreferencesFileTest, ANameThatIsNoFileIsSaidToBeNone) {
  // Loading preferences from a pipe, a folder or a kernel file (also behind a
  // link) said "File access denied.  Either the file is marked read-only or
  // the drive is write-protected.", which sends the user to the permissions.
  ASSERT_EQ(::mkfifo(File("pipe.prf").c_str(), 0600), 0);
  std::filesystem::create_directory(File("folder.prf"));
  std::filesystem::create_symlink("/proc/self/stat", File("kernel.prf"));
  for (const std::string& name : {File("pipe.prf"), File("folder.prf"), File("kernel.prf"), std::string("/proc/self/stat")}) {
    SCOPED_TRACE(name);
    Settings.UnitSystem.System = 1;
    HeadlessUI().Shown.clear();
    EXPECT_FALSE(ReadPreferencesFile(name));
    ASSERT_EQ(HeadlessUI().Shown.size(), 1u);
    EXPECT_EQ(HeadlessUI().Shown[0].rfind("This is not a file that can be read", 0), 0u) << HeadlessUI().Shown[0];
    EXPECT_EQ(Settings.UnitSystem.System, 1);
  }
}

TEST_F(PreferencesFileTest, MutatedFilesNeverCrash) {
  SetDistinctSettings();
  const std::vector<uint8_t> good = EncodePreferencesFile();
  const std::string name = File("fuzz.prf");
  // The recent-file count ends the part that every file must have.
  const size_t complete = kFolderCountAt + 4 + 3 * kEntry + 4 + 2 * kEntry;
  for (size_t len = 0; len < good.size(); len += (len < complete - 8 ? 7 : 1)) {
    WriteAll(name, std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(len)));
    EXPECT_EQ(ReadPreferencesFile(name), len >= complete) << len;
  }
  std::mt19937 rng(20261213);
  for (int i = 0; i < 3000; ++i) {
    std::vector<uint8_t> b = good;
    const int flips = 1 + static_cast<int>(rng() % 8);
    for (int k = 0; k < flips; ++k) b[rng() % b.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
    if (rng() % 4 == 0) b.resize(rng() % b.size());
    WriteAll(name, b);
    ReadPreferencesFile(name);
  }
}

TEST_F(PreferencesFileTest, AFailedWriteKeepsTheOldFile) {
  const std::string name = File("KOV.PRF");
  SetDistinctSettings();
  ASSERT_TRUE(WritePreferencesFile(name));
  const std::vector<uint8_t> before = ReadAll(name);
  // Writing where no file can be made fails with the I/O error shown.
  EXPECT_FALSE(WritePreferencesFile(File("no-such-folder/KOV.PRF")));
  EXPECT_EQ(HeadlessUI().Shown.size(), 1u);
  EXPECT_EQ(ReadAll(name), before);
  // Nothing but the file itself is left in its folder.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(tmp_.Path())) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1);
}

TEST_F(PreferencesFileTest, ReadingKeepsTheProgramFolderWithoutItsData) {
  // A remembered documents folder that does not hold the program's data
  // files does not become the program folder.
  Program.ProgramDir = savedDir_;
  SetDistinctSettings();
  Settings.FolderList[0] = tmp_.Path().string();
  ASSERT_TRUE(WritePreferencesFile(File("KOV.PRF")));
  EXPECT_EQ(Program.ProgramDir, savedDir_);
}

// A remembered documents folder that holds a copy of the program's data
// gives its constants and units (and takes the constants written back), but
// never becomes the data folder: that one may be shared and read-only, and
// the defaults, messages and libraries kept there are the installation's.
TEST_F(PreferencesFileTest, AFolderWithTheProgramsDataNeverBecomesTheDataFolder) {
  namespace fs = std::filesystem;
  const std::string data = tmp_.Dir() + "data/", mine = tmp_.Dir() + "mine/";
  for (const std::string& d : {data, mine}) {
    fs::create_directories(d);
    for (const char* f : {"UNITS.TXT", "messages.txt"}) fs::copy_file(savedDir_ + f, d + f);
  }
  const std::string header = "//Name\tDescription\tSIValue\tSIUnits\tEngValue\tEngUnits\n";
  std::ofstream(data + "Constants.txt", std::ios::binary) << header << "shared#\tshared\t1\t-\t1\t-\n";
  std::ofstream(mine + "Constants.txt", std::ios::binary) << header << "mine#\tmine\t2\t-\t2\t-\n";
  Program.ProgramDir = data;
  UnitTables.ConstantsFolder.clear();
  LoadConstants(data);
  SetDistinctSettings();
  Settings.FolderList[0] = mine;
  ASSERT_TRUE(WritePreferencesFile(File("KOV.PRF")));
  EXPECT_EQ(Program.ProgramDir, data);
  ASSERT_EQ(UnitTables.ConstantList.size(), 1u);
  EXPECT_EQ(UnitTables.ConstantList[0].Name, "mine#");
  ASSERT_TRUE(WriteConstantsFile());
  EXPECT_NE(ReadAllText(mine + "Constants.txt").find("mine#"), std::string::npos);
  EXPECT_EQ(ReadAllText(data + "Constants.txt").find("mine#"), std::string::npos);
  UnitTables.ConstantsFolder.clear();
  LoadConstants(savedDir_);
}

// The named constants of the data folder are every user's starting point:
// constants a user changes are written into their settings folder (the data
// folder may be shared and read-only) and read from there afterwards.
TEST_F(PreferencesFileTest, ChangedConstantsGoToTheUsersFolder) {
  namespace fs = std::filesystem;
  const std::string data = tmp_.Dir() + "data/", user = tmp_.Dir() + "user/kovrix";
  fs::create_directories(data);
  const std::string header = "//Name\tDescription\tSIValue\tSIUnits\tEngValue\tEngUnits\n";
  std::ofstream(data + "Constants.txt", std::ios::binary) << header << "shared#\tshared\t1\t-\t1\t-\n";
  fs::permissions(data + "Constants.txt", fs::perms::owner_read);
  Program.ProgramDir = data;
  SetUserUnitDesignationsFolder(user);
  struct TReset {
    std::string Dir;
    ~TReset() {
      SetUserUnitDesignationsFolder("");
      UnitTables.ConstantsFolder.clear();
      LoadConstants(Dir);
    }
  } reset{savedDir_};
  UnitTables.ConstantsFolder.clear();
  LoadConstants(data);
  ASSERT_EQ(UnitTables.ConstantList.size(), 1u);
  UnitTables.ConstantList[0].Description = "changed";
  ASSERT_TRUE(WriteConstantsFile());
  EXPECT_NE(ReadAllText(user + "/Constants.txt").find("changed"), std::string::npos);
  EXPECT_EQ(ReadAllText(data + "Constants.txt").find("changed"), std::string::npos);
  // Its comment lines come along, and the next write goes to the same file.
  EXPECT_EQ(ReadAllText(user + "/Constants.txt").rfind("//Name", 0), 0u);
  EXPECT_EQ(UnitTables.ConstantsFolder, user);
  UnitTables.ConstantList[0].Description = "again";
  ASSERT_TRUE(WriteConstantsFile());
  EXPECT_NE(ReadAllText(user + "/Constants.txt").find("again"), std::string::npos);
  EXPECT_EQ(ReadAllText(data + "Constants.txt").find("again"), std::string::npos);
}

TEST_F(PreferencesFileTest, UnitDesignationsAreSavedOnlyWhenChanged) {
  Settings.DefaultUnitsFileName = UnitDesignationsFileName(tmp_.Dir(), 0);
  EXPECT_EQ(Settings.DefaultUnitsFileName, tmp_.Dir() + "SI_DefaultUnits.unt");
  EXPECT_EQ(UnitDesignationsFileName(tmp_.Path().string(), 1), tmp_.Dir() + "Eng_DefaultUnits.unt");
  {
    std::ofstream f(Settings.DefaultUnitsFileName, std::ios::binary);
    f << "kJ/kg\r\nm^3/kg\nkPa\r\n";
  }
  ASSERT_TRUE(LoadUnitDesignations());
  EXPECT_EQ(Settings.UnitDesignations, (std::vector<std::string>{"kJ/kg", "m^3/kg", "kPa"}));
  EXPECT_TRUE(Settings.UnitDesignationsLoaded);

  // Not changed: the file is left alone.
  std::filesystem::remove(Settings.DefaultUnitsFileName);
  SaveUnitDesignations();
  EXPECT_FALSE(std::filesystem::exists(Settings.DefaultUnitsFileName));

  Settings.UnitDesignations.push_back("W/m^2-K");
  Settings.UnitsListChanged = true;
  SaveUnitDesignations();
  std::ifstream f(Settings.DefaultUnitsFileName, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(f)), {});
  EXPECT_EQ(text, "kJ/kg\r\nm^3/kg\r\nkPa\r\nW/m^2-K\r\n");
}

// The list in the program's data folder is every user's starting point and
// may be read-only: one user's changes go into their own settings folder and
// are read from there afterwards.
TEST_F(PreferencesFileTest, ChangedUnitDesignationsGoToTheUsersFolder) {
  const std::string data = tmp_.Dir() + "data/", user = tmp_.Dir() + "user/kovrix";
  std::filesystem::create_directories(data);
  Program.ProgramDir = data;
  SetUserUnitDesignationsFolder(user);  // the fixture's TearDown clears it
  {
    std::ofstream f(data + "SI_DefaultUnits.unt", std::ios::binary);
    f << "kPa\r\n";
  }
  // No list of the user's own yet: the data folder's is read.
  EXPECT_EQ(UnitDesignationsFileToRead(0), data + "SI_DefaultUnits.unt");
  Settings.DefaultUnitsFileName = UnitDesignationsFileToRead(0);
  Settings.UnitSystem.System = 0;
  ASSERT_TRUE(LoadUnitDesignations());
  Settings.UnitDesignations.push_back("bar");
  Settings.UnitsListChanged = true;
  SaveUnitDesignations();
  EXPECT_EQ(ReadAllText(data + "SI_DefaultUnits.unt"), "kPa\r\n");
  EXPECT_EQ(ReadAllText(user + "/SI_DefaultUnits.unt"), "kPa\r\nbar\r\n");
  EXPECT_EQ(UnitDesignationsFileToRead(0), user + "/SI_DefaultUnits.unt");
  // The other system has no list of the user's: still the data folder's.
  EXPECT_EQ(UnitDesignationsFileToRead(1), data + "Eng_DefaultUnits.unt");
}

TEST_F(PreferencesFileTest, DefaultVariableInformationFile) {
  Program.ProgramDir = tmp_.Dir();
  // No file: nothing changes.
  EXPECT_TRUE(ReadDefaultVarInfoFile());
  EXPECT_EQ(Settings.DefaultVarInfo[0].Guess, 1);
  EXPECT_EQ(Settings.DefaultDviFileName, tmp_.Dir() + "KOV_DFLT.DVI");

  TDefaultVarTable t = FactoryDefaultVarInfo();
  t[19].Guess = 298.15L;  // 'T'
  t[19].Units = "K";
  TByteWriter w;
  w.Zeros(11);
  WriteDefaultVarTable(w, t);
  WriteAll(File("KOV_DFLT.DVI"), w.Data);
  EXPECT_TRUE(ReadDefaultVarInfoFile());
  EXPECT_EQ(Settings.DefaultVarInfo[19].Guess, 298.15L);
  EXPECT_EQ(Settings.DefaultVarInfo[19].Units, "K");

  // A truncated file is reported and changes nothing.
  Settings.DefaultVarInfo = FactoryDefaultVarInfo();
  WriteAll(File("KOV_DFLT.DVI"), std::vector<uint8_t>(w.Data.begin(), w.Data.begin() + 500));
  EXPECT_FALSE(ReadDefaultVarInfoFile());
  EXPECT_EQ(Settings.DefaultVarInfo[19].Guess, 1);
  EXPECT_EQ(HeadlessUI().Shown.size(), 1u);
}

// Stored first-letter defaults are this user's: the data folder's file is
// every user's starting point, the user's own (in their settings folder) is
// read before it, and Store offers the user's folder, never the data folder.
TEST_F(PreferencesFileTest, DefaultVariableInformationOfTheUserComesFromTheirFolder) {
  const std::string data = tmp_.Dir() + "data/";
  const std::string user = tmp_.Dir() + "config/kovrix";
  std::filesystem::create_directories(data);
  Program.ProgramDir = data;
  SetUserUnitDesignationsFolder(user);  // the fixture's TearDown clears it
  auto table = [](long double guess) {
    TDefaultVarTable t = FactoryDefaultVarInfo();
    t[19].Guess = guess;  // 'T'
    TByteWriter w;
    w.Zeros(11);
    WriteDefaultVarTable(w, t);
    return w.Data;
  };
  WriteAll(data + "KOV_DFLT.DVI", table(300));
  struct TCase {
    const char* why;
    bool own;  // the user stored defaults of their own
    long double guess;
  } cases[] = {{"only the data folder's file", false, 300}, {"the user's own file too", true, 350}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.why);
    if (c.own) {
      std::filesystem::create_directories(user);
      WriteAll(user + "/KOV_DFLT.DVI", table(350));
    }
    Settings.DefaultVarInfo = FactoryDefaultVarInfo();
    EXPECT_TRUE(ReadDefaultVarInfoFile());
    EXPECT_EQ(Settings.DefaultVarInfo[19].Guess, c.guess);
    EXPECT_EQ(Settings.DefaultDviFileName, user + "/KOV_DFLT.DVI") << "Store offers the user's folder";
  }
}

TEST_F(PreferencesFileTest, RunAndWaitStartsProgramsDirectly) {
  // A name ending in ".exe" is started as a program, never handed to the
  // opener, and the call returns after it has ended.
  const std::string marker = File("ran");
  const std::string prog = File("tool.exe");
  {
    std::ofstream f(prog);
    f << "#!/bin/sh\nsleep 0.05\necho done > '" << marker << "'\n";
  }
  ::chmod(prog.c_str(), 0755);
  EXPECT_TRUE(RunAndWait("  " + prog + "  "));
  EXPECT_TRUE(std::filesystem::exists(marker));

  struct Case {
    const char* why;
    std::string name;
    const char* wantText;
  };
  const Case cases[] = {
      {"a missing program", File("none.EXE"), "was not found"},
      {"a missing document", File("none.txt"), "was not found"},
      {"no name", "   ", "was not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    HeadlessUI().Shown.clear();
    EXPECT_FALSE(RunAndWait(c.name));
    ASSERT_EQ(HeadlessUI().Shown.size(), 1u);
    EXPECT_NE(HeadlessUI().Shown[0].find(c.wantText), std::string::npos) << HeadlessUI().Shown[0];
  }
  // A program that is there but cannot be run: message 635 with the name.
  const std::string plain = File("plain.exe");
  WriteAll(plain, {'x'});
  ::chmod(plain.c_str(), 0644);
  HeadlessUI().Shown.clear();
  if (::geteuid() != 0) {
    EXPECT_FALSE(RunAndWait(plain));
    ASSERT_EQ(HeadlessUI().Shown.size(), 1u);
    EXPECT_NE(HeadlessUI().Shown[0].find("while trying to call " + plain), std::string::npos);
  }
}

// A program named in the program's text (a macro's RUN line, a document's
// link) is the file the file system names with those characters, also where
// the text's bytes happen to be UTF-8 ("Ma\xDF\xB2" is DF B2, "\xDC\xB0" DC B0);
// a message names it as written.
TEST_F(PreferencesFileTest, RunAndWaitStartsTheProgramItsTextNames) {
  const std::string marker = File("ran");
  for (const char* text : {"Ma\xDF\xB2.exe", "Messung \xDC\xB0" "C.exe", "W\xE4rme.exe"}) {
    SCOPED_TRACE(text);
    const std::string prog = File(TextFileName(text));
    {
      std::ofstream f(prog);
      f << "#!/bin/sh\necho done > '" << marker << "'\n";
    }
    ::chmod(prog.c_str(), 0755);
    std::filesystem::remove(marker);
    EXPECT_TRUE(RunAndWait(File(text)));
    EXPECT_TRUE(std::filesystem::exists(marker));
    std::filesystem::remove(prog);
    HeadlessUI().Shown.clear();
    EXPECT_FALSE(RunAndWait(File(text)));
    ASSERT_EQ(HeadlessUI().Shown.size(), 1u);
    EXPECT_NE(HeadlessUI().Shown[0].find(File(text) + " was not found"), std::string::npos) << HeadlessUI().Shown[0];
  }
}

}  // namespace
