// The fluid table and the property-function table: counts, spot rows, the
// alphabetical positions, the lookups the compiler uses, and user property
// files found in the user library folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>

#include "core/FluidTable.h"
#include "core/CoreHooks.h"
#include "core/Globals.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/UserInterface.h"
#include "properties/FluidFactory.h"

namespace {

namespace fs = std::filesystem;

// Builds the fluid and property-function tables and compares the results with fixed expected
// values. Tables, error state and hooks live in the globals kov::Program, kov::Run and
// kov::CoreHooks(), so whatever one test changes would reach the next; SetUp therefore clears that
// state and TearDown puts it back. Each test gets its own temporary folder as ProgramDir, and
// files placed in USERLIB below it are picked up as user fluids. Library files and hooks must be
// in place before BuildFluidTables runs, because the search happens during the build; AddUserFluid
// later appends one file to tables that are already built.
class FluidTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedProgramDir_ = kov::Program.ProgramDir;
    kov::Run.ErrorCode = 0;
    kov::CoreHooks().SecondDataFolder = nullptr;
    kov::CoreHooks().ControlKeyHeld = nullptr;
    // Process id plus test name keeps test processes that run side by side out of each other's
    // folders. A process id can come round again, so leftovers under the same name are deleted
    // before the folder is made.
    root_ = fs::temp_directory_path() / ("kov_fluids_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
    kov::Program.ProgramDir = root_.string() + "/";
  }
  void TearDown() override {
    kov::CoreHooks().SecondDataFolder = nullptr;
    kov::CoreHooks().ControlKeyHeld = nullptr;
    // The folder and the hooks go back before the rebuild at the end, since the build reads them;
    // rebuilding first would leave later tests with tables made from this test's settings.
    kov::Program.ProgramDir = savedProgramDir_;
    kov::Run.ErrorCode = 0;
    fs::remove_all(root_);
    kov::BuildFluidTables();  // back to the built-in table for later tests
  }
  // Makes the missing parent folders, so a test can name a file in a subfolder directly. Binary
  // mode keeps line ends as given, which matters for the name line that ends in "\r\n".
  void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }

  fs::path root_;

 private:
  std::string savedProgramDir_;
};

TEST_F(FluidTableTest, BuiltinCountsAndRoom) {
  kov::BuildFluidTables();
  // FluidCount is the highest index in use, not the number of entries: index 0 holds DEFER and 1
  // to 96 the substances, 97 entries together. With 10 spare places the vector has 107.
  EXPECT_EQ(kov::Program.FluidCount, 96);
  EXPECT_EQ(kov::Program.FluidTable.size(), 97u + 10u) << "room for 10 user fluids added later";
  for (int k = 1; k <= kov::PropertyFunctionCount; ++k)
    ASSERT_NE(kov::Program.PropertyFunctionTable[k], nullptr) << k;
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  // 97 different names (compared in upper case), user data empty.
  std::set<std::string> names;
  // Runs from 0 to FluidCount inclusive to take in DEFER. The set drops repeats, so two rows with
  // the same upper-case name would leave it smaller than 97.
  for (int i = 0; i <= kov::Program.FluidCount; ++i) {
    names.insert(kov::Program.FluidTable[i].UpperName);
    EXPECT_TRUE(kov::Program.FluidTable[i].UserFile.empty());
    EXPECT_EQ(kov::Program.FluidTable[i].ReferenceState, 0);
  }
  EXPECT_EQ(names.size(), 97u);
}

TEST_F(FluidTableTest, SpotRows) {
  kov::BuildFluidTables();
  struct TRow {
    int index;
    const char* name;
    int kind, help;
  };
  // Rows are pinned by index because other tests rely on the numbers, such as 26 for Steam and 2
  // for AirH2O. Help numbers do not identify a row: Steam, R718 and Ice share 295.
  const TRow rows[] = {
      {0, "DEFER", 0, 0},           {1, "Air", 1, 261},          {2, "AirH2O", 3, 262},
      {3, "Ammonia_mh", 2, 263},    {17, "R123", -2, 279},       {18, "R13", 2, 277},
      {26, "Steam", 2, 295},        {30, "Water", 2, 286},       {34, "Ethylene", -2, 346},
      {35, "n-pentane", -2, 294},   {42, "R718", 2, 295},        {56, "Steam_IAPWS", -2, 331},
      {63, "R507A", 2, 352},        {66, "C2H4", 1, 369},        {74, "Air_ha", -2, 405},
      {77, "Ice", 2, 295},          {83, "SulfurHexafluoride", -2, 454},
      {92, "C5H12", 1, 501},        {95, "R423A", -2, 541},      {96, "Ar", 1, 543},
  };
  for (const auto& r : rows) {
    const kov::TFluidRec& f = kov::Program.FluidTable[r.index];
    EXPECT_EQ(f.Name, r.name) << r.index;
    EXPECT_EQ(f.Kind, r.kind) << r.name;
    EXPECT_EQ(f.HelpContext, r.help) << r.name;
  }
  EXPECT_EQ(kov::Program.FluidTable[35].UpperName, "N-PENTANE");
}

TEST_F(FluidTableTest, PropertyFunctionRows) {
  kov::BuildFluidTables();
  struct TRow {
    int number;
    const char* name;
    int args, help, code, sub;
    const char* symbol;
  };
  // Neither the code nor the template alone identifies a function: MolarMass and isIdealGas share
  // code 217 and differ in sub-code (1 and 5), while SurfaceTension and sigma_LJ share the
  // template "sigma@".
  const TRow rows[] = {
      {1, "MolarMass", 0, 180, 217, 1, "MW@"},       {2, "Temperature", 2, 140, 209, 0, "T@"},
      {4, "Density", 2, 142, 223, 0, "rho@"},        {10, "Conductivity", 2, 130, 216, 3, "k@"},
      {13, "WetBulb", 3, 143, 219, 0, "wb@"},        {16, "RelHum", 3, 138, 222, 0, "rh@"},
      {20, "isIdealGas", 0, 327, 217, 5, "IDEAL@"},  {23, "SurfaceTension", -1, 333, 216, 6, "sigma@"},
      {25, "Cp", 2, 366, 216, 8, "cp@"},             {29, "T_triple", 0, 445, 217, 7, "T_Triple@"},
      {31, "T_sat", -2, 458, 218, 1, "T_sat@"},      {32, "P_sat", -1, 457, 218, 2, "P_sat@"},
      {35, "sigma_LJ", 0, 533, 217, 11, "sigma@"},
  };
  for (const auto& r : rows) {
    const kov::TFunctionRec* f = kov::Program.PropertyFunctionTable[r.number];
    EXPECT_EQ(f->Name, r.name);
    EXPECT_EQ(f->ArgCount, r.args) << r.name;
    EXPECT_EQ(f->HelpContext, r.help) << r.name;
    EXPECT_EQ(f->Code, r.code) << r.name;
    EXPECT_EQ(f->SubCode, r.sub) << r.name;
    EXPECT_EQ(f->Template, r.symbol) << r.name;
    EXPECT_EQ(f->ListClass, 0);
  }
  // Code and sub-code name exactly one property function each.
  std::set<std::pair<int, int>> seen;
  // insert().second is false for a pair already seen. The reverse lookup must then lead back to
  // the same row, as code 216 with sub-code 3 leads to 10, Conductivity; with a shared pair it
  // could return just one of the two numbers.
  for (int k = 1; k <= kov::PropertyFunctionCount; ++k) {
    const kov::TFunctionRec* f = kov::Program.PropertyFunctionTable[k];
    EXPECT_TRUE(seen.insert({f->Code, f->SubCode}).second) << f->Name;
    EXPECT_EQ(kov::PropertyFunctionOfCode(f->Code, f->SubCode), k) << f->Name;
    EXPECT_EQ(f->UpperName, kov::FunctionUpperCase(f->Name));
  }
}

TEST_F(FluidTableTest, AlphabeticalPositions) {
  kov::BuildFluidTables();
  // Pass names that are in the table: FindFluidIndex gives -1 for an unknown one, and that would
  // be used as an index here.
  auto pos = [](const char* name) {
    return kov::Program.FluidTable[kov::FindFluidIndex(name)].SortPosition;
  };
  EXPECT_EQ(kov::Program.FluidTable[0].SortPosition, 0);
  // "AIR" < "AIRH2O" < "AIR_HA" ('H' before '_') < "AMMONIA" < "AMMONIA_MH" < "AR" < "ARGON".
  EXPECT_EQ(pos("Air"), 1);
  EXPECT_EQ(pos("AirH2O"), 2);
  EXPECT_EQ(pos("Air_ha"), 3);
  EXPECT_EQ(pos("Ammonia"), 4);
  EXPECT_EQ(pos("Ammonia_mh"), 5);
  EXPECT_EQ(pos("Ar"), 6);
  EXPECT_EQ(pos("Argon"), 7);
  EXPECT_GT(pos("n-Butane"), pos("Methanol"));
  EXPECT_LT(pos("C2H2"), pos("CH4")) << "digits sort before letters";
  EXPECT_LT(pos("R116"), pos("R12")) << "byte order, not numeric";
  std::set<int> all;
  for (int i = 1; i <= kov::Program.FluidCount; ++i) {
    all.insert(kov::Program.FluidTable[i].SortPosition);
    EXPECT_EQ(kov::Program.FluidTable[i].Allocated, 0);
  }
  // 96 different values with smallest 1 and largest 96 leave no gap and no repeat, so the
  // positions are a full ordering of the substances. DEFER stays outside it at 0.
  EXPECT_EQ(all.size(), 96u);
  EXPECT_EQ(*all.begin(), 1);
  EXPECT_EQ(*all.rbegin(), 96);
}

TEST_F(FluidTableTest, Lookups) {
  kov::BuildFluidTables();
  // Surrounding blanks and letter case do not matter to the lookup.
  EXPECT_EQ(kov::FindFluidIndex(" steam "), 26);
  EXPECT_EQ(kov::FindFluidIndex("r134A"), 47);
  EXPECT_EQ(kov::FindFluidIndex("defer"), 0);
  // Not found is -1 here because 0 is a real index, that of DEFER. The false argument excludes
  // that entry.
  EXPECT_EQ(kov::FindFluidIndex("DEFER", false), -1) << "never a substance named at run time";
  EXPECT_EQ(kov::FindFluidIndex("Wter"), -1);
  EXPECT_EQ(kov::FindFluidIndex(""), -1);
  EXPECT_EQ(kov::FindPropertyFunction("enthalpy"), 6);
  EXPECT_EQ(kov::FindPropertyFunction("ENTHALPY_FUSION"), 33);
  // Property functions are numbered from 1, so for them 0 can mean not found, unlike the -1 of the
  // fluid lookup.
  EXPECT_EQ(kov::FindPropertyFunction("sin"), 0);
  EXPECT_EQ(kov::LookupPropertyFunction("cv")->SubCode, 9);
  // Indicators: the place in "TPHUSVXCKVBDWR".
  struct TInd {
    char letter;
    int kind;
  };
  // The kind is the place counted from 1, and 0 means no indicator. V stands in the string twice,
  // at 6 and 10; the first place counts, so 'v' gives 6 and B follows with 11.
  for (const TInd c : {TInd{'T', 1}, {'p', 2}, {'h', 3}, {'U', 4}, {'s', 5}, {'v', 6}, {'X', 7}, {'C', 8},
                       {'K', 9}, {'B', 11}, {'D', 12}, {'w', 13}, {'R', 14}, {'Q', 0}, {'=', 0}})
    EXPECT_EQ(kov::PropertyIndicatorKind(c.letter), c.kind) << c.letter;
  // The arguments are the indicator's kind and then the fluid index, so (13, 2) asks for W with
  // AirH2O and (13, 26) for W with Steam.
  EXPECT_TRUE(kov::PropertyIndicatorAllowed(1, 26));
  EXPECT_TRUE(kov::PropertyIndicatorAllowed(13, 2)) << "W for AirH2O";
  EXPECT_TRUE(kov::PropertyIndicatorAllowed(14, 0)) << "R for a substance given at run time";
  EXPECT_FALSE(kov::PropertyIndicatorAllowed(13, 26)) << "W for Steam";
  EXPECT_FALSE(kov::PropertyIndicatorAllowed(8, 2)) << "C is refused";
  EXPECT_FALSE(kov::PropertyIndicatorAllowed(9, 0)) << "K is refused";
}

TEST_F(FluidTableTest, UserPropertyFiles) {
  const fs::path lib = root_ / "USERLIB";
  // The name is taken from the first line that is not a // comment, without its "\r". The
  // upper-case extension checks that .MHE and .mhe are treated alike.
  Write(lib / "myfluid.MHE", "// a comment\n// another\nMyFluid\r\ncoefficients follow\n");
  // A bar splits the name line into name and note, and blanks around both parts are dropped:
  // "MyGas" and "Source: a test table".
  Write(lib / "mygas.idg", "//c\n  MyGas | Source: a test table \nmore\n");
  Write(lib / "dup.idg", "air\n");  // a built-in name in another case
  Write(lib / "notes.txt", "Ignored\n");
  Write(lib / "mhe Property Files" / "other.mhe", "Other\n");
  kov::BuildFluidTables();
  EXPECT_EQ(kov::Run.ErrorCode, 0) << "the error was shown and cleared";
  ASSERT_EQ(kov::HeadlessUI().Shown.size(), 1u);
  EXPECT_NE(kov::HeadlessUI().Shown[0].find("duplication of property data for fluid air"), std::string::npos);
  // 96 built-in substances plus MyFluid, MyGas and Other make 99. The duplicate gets no index, yet
  // its file was counted when room was reserved, so the table has 97 + 4 + 10 = 111 entries.
  EXPECT_EQ(kov::Program.FluidCount, 99);
  EXPECT_EQ(kov::Program.FluidTable.size(), 97u + 4u + 10u)
      << "room for the 4 files counted and 10 more";
  const kov::TFluidRec& a = kov::Program.FluidTable[97];
  EXPECT_EQ(a.Name, "MyFluid");
  EXPECT_EQ(a.Kind, 2);
  EXPECT_EQ(a.HelpContext, 0);
  EXPECT_EQ(fs::path(a.UserFile), lib / "myfluid.MHE");
  const kov::TFluidRec& b = kov::Program.FluidTable[98];
  EXPECT_EQ(b.Name, "MyGas");
  EXPECT_EQ(b.UpperName, "MYGAS");
  EXPECT_EQ(b.Kind, 1);
  // A fluid with a note gets a negative HelpContext, one without a note gets 0. Here -1 goes with
  // the single note, stored at index 0.
  EXPECT_EQ(b.HelpContext, -1);
  ASSERT_EQ(kov::Program.UserFluidNotes.size(), 1u);
  EXPECT_EQ(kov::Program.UserFluidNotes[0], "Source: a test table");
  EXPECT_EQ(kov::Program.FluidTable[99].Name, "Other");
  EXPECT_EQ(kov::Program.FluidTable[99].Kind, 2);
  EXPECT_EQ(kov::FindFluidIndex("mygas"), 98);
  // Positions cover the user fluids too: "METHANOL" < "MYFLUID" < "MYGAS" < "N-BUTANE".
  EXPECT_EQ(kov::Program.FluidTable[97].SortPosition,
            kov::Program.FluidTable[kov::FindFluidIndex("Methanol")].SortPosition + 1);
  EXPECT_EQ(kov::Program.FluidTable[98].SortPosition, kov::Program.FluidTable[97].SortPosition + 1);
  EXPECT_EQ(kov::Program.FluidTable[kov::FindFluidIndex("n-Butane")].SortPosition,
            kov::Program.FluidTable[98].SortPosition + 1);
}

TEST_F(FluidTableTest, ControlKeyAndSecondFolder) {
  Write(root_ / "USERLIB" / "one.idg", "One\n");
  Write(root_ / "second" / "two.MHE", "Two\n");
  kov::CoreHooks().SecondDataFolder = [] { return std::string(); };
  // Ctrl held: no user fluid, room still reserved for those counted.
  kov::CoreHooks().ControlKeyHeld = [] { return true; };
  kov::BuildFluidTables();
  EXPECT_EQ(kov::Program.FluidCount, 96);
  EXPECT_EQ(kov::Program.FluidTable.size(), 97u + 1u + 10u);
  kov::CoreHooks().ControlKeyHeld = nullptr;
  // The second folder is searched first.
  static std::string second;
  // The string is static so that the lambda can read it without a capture. Assigning to it later
  // changes what the hook returns, with no need to set the hook again.
  second = (root_ / "second").string();
  kov::CoreHooks().SecondDataFolder = [] { return second; };
  kov::BuildFluidTables();
  EXPECT_EQ(kov::Program.FluidCount, 98);
  EXPECT_EQ(kov::Program.FluidTable[97].Name, "Two");
  EXPECT_EQ(kov::Program.FluidTable[98].Name, "One");
  // A remembered folder that no longer exists does not hide the library.
  second = (root_ / "gone").string();
  kov::BuildFluidTables();
  // Each build starts over from the built-in rows: the count falls from 98 to 97 because Two is no
  // longer found, and One moves from index 98 to 97.
  EXPECT_EQ(kov::Program.FluidCount, 97);
  EXPECT_EQ(kov::Program.FluidTable[97].Name, "One");
}

TEST_F(FluidTableTest, AddUserFluidFailures) {
  kov::BuildFluidTables();
  // Unreadable file: 355 with the file name, nothing added.
  const std::string missing = (root_ / "missing.idg").string();
  kov::AddUserFluid(missing);
  EXPECT_EQ(kov::Run.ErrorCode, 355);
  EXPECT_EQ(kov::Run.MessageParams[1], "2");
  EXPECT_NE(kov::Run.ErrorText.find(missing), std::string::npos);
  EXPECT_EQ(kov::Program.FluidCount, 96);
  // No name line.
  kov::Run.ErrorCode = 0;
  // The error code is cleared before each further call so that the check sees the result of that
  // call and not an earlier failure.
  Write(root_ / "empty.idg", "// only a comment\n");
  kov::AddUserFluid((root_ / "empty.idg").string());
  EXPECT_EQ(kov::Run.ErrorCode, 100);
  EXPECT_EQ(kov::Program.FluidCount, 96);
  // A long name is cut to 30 characters.
  kov::Run.ErrorCode = 0;
  Write(root_ / "long.idg", std::string(40, 'Z') + "\n");
  kov::AddUserFluid((root_ / "long.idg").string());
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(kov::Program.FluidTable[97].Name, std::string(30, 'Z'));
  // The room of 10 entries fills up: the 11th gives 375 with "140".
  for (int k = 1; k <= 10; ++k) {
    const fs::path f = root_ / ("g" + std::to_string(k) + ".idg");
    Write(f, "Gas" + std::to_string(k) + "\n");
    kov::Run.ErrorCode = 0;
    kov::AddUserFluid(f.string());
    // The long name already took index 97, the first of the 10 spare places. Gas1 to Gas9 fill 98
    // to 106, so k = 10 is the eleventh addition and finds no room.
    if (k <= 9) {
      EXPECT_EQ(kov::Run.ErrorCode, 0) << k;
    } else {
      EXPECT_EQ(kov::Run.ErrorCode, 375);
      EXPECT_EQ(kov::Run.MessageParams[1], "140");
    }
  }
  EXPECT_EQ(kov::Program.FluidCount, 106);
  // Index 106 is Gas9, the last entry, read from an .idg file; its coefficient slot stays null.
  EXPECT_EQ(kov::Program.MHFluidCoeffs[106], nullptr);
}

TEST_F(FluidTableTest, TableNeverExceeds140Entries) {
  // Reserving for 40 files would need 97 + 40 + 10 = 147 entries, so the limit of 140 cuts the
  // spare room from 10 to 3.
  for (int k = 0; k < 40; ++k) Write(root_ / "USERLIB" / ("f" + std::to_string(100 + k) + ".idg"),
                                     "Fluid" + std::to_string(100 + k) + "\n");
  kov::BuildFluidTables();
  EXPECT_EQ(kov::Program.FluidTable.size(), 140u);
  EXPECT_EQ(kov::Program.FluidCount, 96 + 40);
  EXPECT_TRUE(kov::HeadlessUI().Shown.empty());
  // These files lie outside USERLIB and are written after the build, so they can enter the table
  // through AddUserFluid alone.
  for (int k = 0; k < 5; ++k) Write(root_ / "more" / ("m" + std::to_string(k) + ".idg"), "More" + std::to_string(k) + "\n");
  for (int k = 0; k < 5; ++k) {
    kov::Run.ErrorCode = 0;
    kov::AddUserFluid((root_ / "more" / ("m" + std::to_string(k) + ".idg")).string());
  }
  // After the build the count is 136, so m0, m1 and m2 take 137, 138 and 139, and m3 and m4 are
  // refused. The code is cleared on every pass, so the 375 checked below comes from m4.
  EXPECT_EQ(kov::Program.FluidCount, 139) << "indices 0 to 139";
  EXPECT_EQ(kov::Run.ErrorCode, 375);
}

}  // namespace
