// First-letter defaults as the Default Variable Information dialog edits
// them: the push into existing variables, the recorded macro lines and the
// ".dvi" file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "app/BatchSolve.h"
#include "app/DefaultVarInfo.h"
#include "app/Workspace.h"
#include "compiler/VarTable.h"
#include "core/Settings.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"
#include "TestTempFolder.h"

using namespace kov;

namespace {

// Checks the table of defaults that variables take from the first letter of their name, with T as
// the index of the row for that letter ('T' - 'A' is 19). The tests compare two copies of the
// factory table, because both the push into existing variables and the macro lines work from the
// difference between a table before and after editing. The file tests store a table, alter the
// bytes and load them into a fresh factory table, where any value other than the factory one must
// have come from the file. Messages of failed loads are read from the run log of the headless user
// interface.
constexpr int T = 'T' - 'A';

class DefaultVarInfoTest : public ::testing::Test {
 protected:
  // The engine comes first, then the workspace is reset and its main problem made current, because
  // Make adds its variables to that problem.
  void SetUp() override {
    StartBatchEngine(FindDataFolder(""));
    ResetWorkspace();
    MakeMainProblemCurrent();
  }
  // Hands out a pointer into the main problem, so a test sees what ApplyDefaultVarChanges does to
  // the variable without looking it up again.
  TVariableRec* Make(const std::string& name) {
    return Workspace.MainProblem->Var(FindOrAddVariable(name, 0, 0));
  }
};

TEST_F(DefaultVarInfoTest, ChangedDefaultsReachOnlyTheirFieldsOfTheirLetter) {
  TVariableRec* t1 = Make("T1");
  TVariableRec* tLow = Make("t_out");
  TVariableRec* p = Make("P");
  t1->Lower = 10;        // an individual setting that must survive
  t1->Units = "C";
  // This copy stays as it was: a field counts as changed where the two tables differ, not where a
  // variable differs from its default.
  const TDefaultVarTable before = FactoryDefaultVarInfo();
  TDefaultVarTable after = before;
  ASSERT_TRUE(SetDefaultVarCell(after, T, dvGuess, "300"));
  ApplyDefaultVarChanges(before, after);
  EXPECT_EQ(t1->Guess, 300.0L);
  EXPECT_EQ(tLow->Guess, 300.0L) << "lower-case names take their letter too";
  EXPECT_EQ(p->Guess, 1.0L) << "another letter";
  EXPECT_EQ(t1->Lower, 10.0L) << "limits that did not change in the dialog stay";
  EXPECT_EQ(t1->Units, "C");

  // Starts from the table already applied, so the guess of 300 is no longer a difference and this
  // push concerns the format and units alone.
  TDefaultVarTable later = after;
  later[T].Format = TDisplayFormat{1, 2};
  later[T].Units = "K";
  ApplyDefaultVarChanges(after, later);
  EXPECT_EQ(t1->Format.Kind, 1);
  EXPECT_EQ(t1->Format.Digits, 2);
  // The units set by hand survived the first push, but give way now that the units of the letter
  // itself have changed.
  EXPECT_EQ(t1->Units, "K");
}

TEST_F(DefaultVarInfoTest, CellsReadAndShow) {
  TDefaultVarTable t = FactoryDefaultVarInfo();
  const std::string longUnits(40, 'm');
  struct Case {
    int column;
    const char* text;
    bool ok;
    const char* why;
  };
  const Case cases[] = {
      {dvGuess, "12.5", true, "a number"},
      {dvLower, "abc", false, "letters are not a limit"},
      {dvUpper, "INF", true, "infinity by name"},
      {dvUnits, longUnits.c_str(), true, "units are cut, never refused"},
      {dvStyle, "E", false, "the style comes from its menu only"},
  };
  // All the rows write to the same letter, so the checks below see what the accepted texts left
  // behind in its row.
  for (const Case& c : cases) EXPECT_EQ(SetDefaultVarCell(t, 0, c.column, c.text), c.ok) << c.why;
  EXPECT_EQ(t[0].Guess, 12.5L);
  EXPECT_EQ(t[0].Lower, -InfinityValue) << "a refused text leaves the value";
  // The name is stored as a very large finite long double, not as the infinity of the
  // floating-point format.
  EXPECT_EQ(t[0].Upper, 1.0E3999L);
  // 40 letters went in and 30 were kept, although the call reported success.
  EXPECT_EQ(t[0].Units.size(), 30u);
  EXPECT_EQ(DefaultVarCellText(t, 0, dvLetter), "A");
  EXPECT_EQ(DefaultVarCellText(t, 0, dvStyle), "A");
  EXPECT_EQ(DefaultVarCellText(t, 0, dvDigits), "3");
  EXPECT_FALSE(DefaultVarCellEditable(dvDigits));
  EXPECT_TRUE(DefaultVarCellEditable(dvUnits));
}

TEST_F(DefaultVarInfoTest, MacroLinesNameOnlyWhatChanged) {
  const TDefaultVarTable before = FactoryDefaultVarInfo();
  TDefaultVarTable after = before;
  after[T].Guess = 300;
  after[T].Units = "K";
  after[0].Format = TDisplayFormat{2, 0};
  after[1].Format = TDisplayFormat{1, 4};
  const std::vector<std::string> lines = DefaultVarMacroLines(before, after);
  // One line for a changed letter, in the order of the alphabet and not of the edits: T was
  // changed first and comes last.
  ASSERT_EQ(lines.size(), 3u);
  // The display text joins a letter for the kind and the number of digits: kind 2 with 0 digits
  // gives H0, and kind 1 with 4 digits gives F4 below.
  EXPECT_EQ(lines[0], "DEFVARINFO A   DISPLAY=H0");
  EXPECT_EQ(lines[1], "DEFVARINFO B   DISPLAY=F4");
  EXPECT_EQ(lines[2], "DEFVARINFO T  GUESS=300  UNITS='K'");
  EXPECT_TRUE(DefaultVarMacroLines(before, before).empty());
}

TEST_F(DefaultVarInfoTest, FileRoundTripAndAnyHeader) {
  kovtest::TTempFolder dir("dvi");
  TDefaultVarTable t = FactoryDefaultVarInfo();
  t[T].Guess = 300;
  t[T].Lower = 0;
  t[T].Units = "K";
  t[2].Format = TDisplayFormat{0, 6};
  const std::string name = (dir / "my.dvi").string();
  ASSERT_TRUE(StoreDefaultVarInfoFile(name, t));
  std::ifstream in(name, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A header of 11 bytes, then the table of 1664, so the size does not depend on what the table
  // holds.
  ASSERT_EQ(bytes.size(), 11u + 1664u);
  // The first byte is the length of the five characters after it. The literal is split because a
  // hexadecimal escape would otherwise take in the D that follows.
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "\x05" "DVI_1");

  TDefaultVarTable back = FactoryDefaultVarInfo();
  ASSERT_TRUE(LoadDefaultVarInfoFile(name, back));
  EXPECT_EQ(back[T].Guess, 300.0L);
  EXPECT_EQ(back[T].Lower, 0.0L);
  EXPECT_EQ(back[T].Units, "K");
  EXPECT_EQ(back[2].Format.Digits, 6);

  // Any 11 bytes before a valid table load.
  for (int i = 0; i < 11; ++i) bytes[i] = 'z';
  const std::string other = (dir / "other.dvi").string();
  // The unnamed stream is closed at the end of this statement, so the bytes are on disk before the
  // load below opens the file.
  std::ofstream(other, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  TDefaultVarTable again = FactoryDefaultVarInfo();
  ASSERT_TRUE(LoadDefaultVarInfoFile(other, again));
  EXPECT_EQ(again[T].Guess, 300.0L);
}

TEST_F(DefaultVarInfoTest, DamagedFilesChangeNothing) {
  kovtest::TTempFolder dir("dvi_bad");
  TDefaultVarTable t = FactoryDefaultVarInfo();
  t[T].Guess = 300;
  const std::string name = (dir / "good.dvi").string();
  ASSERT_TRUE(StoreDefaultVarInfoFile(name, t));
  std::ifstream in(name, std::ios::binary);
  const std::vector<char> good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string bad = (dir / "bad.dvi").string();
  // Replaces the whole file on each call, so a short copy does not keep the tail of a longer one
  // before it.
  auto write = [&](const std::vector<char>& b) {
    std::ofstream(bad, std::ios::binary | std::ios::trunc)
        .write(b.data(), static_cast<std::streamsize>(b.size()));
  };
  // Every truncation: refused, the table untouched.
  for (size_t len = 0; len < good.size(); len += 7) {
    // Of 1675 bytes, steps of 7 give the lengths 0 to 1673, so the complete file is not among
    // them.
    write(std::vector<char>(good.begin(), good.begin() + static_cast<long>(len)));
    TDefaultVarTable u = FactoryDefaultVarInfo();
    EXPECT_FALSE(LoadDefaultVarInfoFile(bad, u)) << len;
    // Still the factory guess and not the 300 of the file: a load that fails halfway must not have
    // stored the rows it had already read.
    EXPECT_EQ(u[T].Guess, 1.0L) << len;
  }
  // Random byte flips: never a crash, and what loads has sound formats.
  std::mt19937 rng(20260613);
  // The generator has a fixed seed, so a failing round comes back with the same bytes on the next
  // run.
  for (int round = 0; round < 2000; ++round) {
    std::vector<char> b = good;
    const int flips = 1 + static_cast<int>(rng() % 8);
    for (int k = 0; k < flips; ++k) b[rng() % b.size()] = static_cast<char>(rng() & 0xFF);
    write(b);
    TDefaultVarTable u = FactoryDefaultVarInfo();
    // Both outcomes are allowed: a changed header byte or number can still make a valid table.
    // What loads must keep its limits, a kind up to 3 and units up to 30 characters.
    if (LoadDefaultVarInfoFile(bad, u))
      for (const TDefaultVarRec& d : u) {
        EXPECT_LE(d.Format.Kind, 3);
        EXPECT_LE(d.Units.size(), 30u);
      }
  }
  TDefaultVarTable u = FactoryDefaultVarInfo();
  EXPECT_FALSE(LoadDefaultVarInfoFile((dir / "missing.dvi").string(), u));
}

TEST_F(DefaultVarInfoTest, ANameThatIsNoFileIsSaidToBeNone) {
  // Loading a pipe, a folder or a /proc file said "Unexpected I/O error:
  // number 2", the code of a missing file.
  const kovtest::TTempFolder folder("dvi_kinds");
  const std::filesystem::path dir = folder.Path();
  // Nobody writes to this pipe, so a plain blocking open for reading would wait for ever and hang
  // the test instead of failing it.
  ASSERT_EQ(::mkfifo((dir / "pipe.dvi").c_str(), 0600), 0);
  std::filesystem::create_directory(dir / "folder.dvi");
  for (const std::string& name : {(dir / "pipe.dvi").string(), (dir / "folder.dvi").string(), std::string("/proc/self/stat")}) {
    SCOPED_TRACE(name);
    // Emptied for each name, so the count of one below stands for the message of this load.
    HeadlessUI().RunLog.clear();
    TDefaultVarTable u = FactoryDefaultVarInfo();
    EXPECT_FALSE(LoadDefaultVarInfoFile(name, u));
    ASSERT_EQ(HeadlessUI().RunLog.size(), 1u);
    EXPECT_NE(HeadlessUI().RunLog[0].find("This is not a file that can be read"), std::string::npos)
        << HeadlessUI().RunLog[0];
  }
  HeadlessUI().RunLog.clear();
  TDefaultVarTable u = FactoryDefaultVarInfo();
  EXPECT_FALSE(LoadDefaultVarInfoFile((dir / "missing.dvi").string(), u));
  // A name that does not exist keeps the numbered message, which tells it apart from a name that
  // exists but is no readable file.
  ASSERT_EQ(HeadlessUI().RunLog.size(), 1u);
  EXPECT_NE(HeadlessUI().RunLog[0].find("Unexpected I/O error: number 2"), std::string::npos) << HeadlessUI().RunLog[0];
}

}  // namespace
