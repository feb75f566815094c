// The drop-down lists of string inputs without the control: the lines of an
// owner-drawn list laid out with their markup, and the strings file read
// again when the list drops down.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/BatchSolve.h"
#include "app/Workspace.h"
#include "core/ProgramState.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "diagram/DiagramDropDowns.h"
#include "diagram/DiagramModel.h"

using namespace kov;
namespace fs = std::filesystem;

namespace {

// Every character 8 pixels wide, 6 in the small font; lines 16 high (so a
// subscript sits 6 lower and a superscript 6 higher).
class FixedMetrics : public TDiagramTextMetrics {
 public:
  int Width(const std::string& text, TDiagramRunFont font) const override {
    return static_cast<int>(text.size()) * (font.Small ? 6 : 8);
  }
  int Height() const override { return 16; }
};

struct Piece {
  int U, V;
  std::string Text;
  bool Small, Symbol;
  bool operator==(const Piece&) const = default;
};

std::vector<Piece> RunsOf(const TDropDownLineLayout& l) {
  std::vector<Piece> out;
  for (const TDiagramTextRun& r : l.Runs) out.push_back({r.U, r.V, r.Text, r.Font.Small, r.Font.Symbol});
  return out;
}

class DropDownLineTest : public ::testing::Test {
 protected:
  void SetUp() override { Settings.Preferences.Subscripts = 1; }
  FixedMetrics m;
};

}  // namespace

TEST_F(DropDownLineTest, LinesAreLaidOutWithTheirMarkup) {
  struct Case {
    const char* why;
    std::string line;
    std::vector<Piece> runs;
    int width;  // drawn width + 2, by hand from the fixed metrics
  } cases[] = {
      {"a subscript is small and lower", "T_1", {{0, 0, "T", false, false}, {8, 6, "1", true, false}}, 8 + 6 + 2},
      {"a superscript is small and higher", "x^2", {{0, 0, "x", false, false}, {8, -6, "2", true, false}}, 16},
      {"\\s to \\n is the Symbol font", "\\sa\\nb", {{0, 0, "a", false, true}, {8, 0, "b", false, false}}, 8 + 8 + 2},
      {"only the part before // is drawn", "T_in//T_in=300", {{0, 0, "T", false, false}, {8, 6, "in", true, false}},
       8 + 12 + 2},
      {"text between single quotes as it stands", "'T_in' x",
       {{0, 0, "T_in x", false, false}}, 6 * 8 + 2},
      {"a Greek name as subscript is the Greek letter", "T_alpha",
       {{0, 0, "T", false, false}, {8, 6, "a", true, true}}, 8 + 6 + 2},
      {"a minus ends the subscript", "T_in-x",
       {{0, 0, "T", false, false}, {8, 6, "in", true, false}, {20, 0, "-x", false, false}}, 20 + 16 + 2},
      {"character 1 returns to the normal font", "x^2\x01y",
       {{0, 0, "x", false, false}, {8, -6, "2", true, false}, {14, 0, "y", false, false}}, 14 + 8 + 2},
      {"a second underscore in a subscript is a comma", "T_1_2",
       {{0, 0, "T", false, false}, {8, 6, "1,2", true, false}}, 8 + 18 + 2},
      {"a blank ends a subscript", "m_1 kg", {{0, 0, "m", false, false}, {8, 6, "1", true, false},
                                              {14, 0, " kg", false, false}}, 14 + 24 + 2},
      {"no \\: escape: the backslash is drawn", "a\\:", {{0, 0, "a\\:", false, false}}, 24 + 2},
      {"an empty line is 2 wide", "", {}, 2},
  };
  for (const Case& c : cases) {
    const TDropDownLineLayout l = LayoutDropDownLine(c.line, m, 12, 1.0);
    EXPECT_EQ(RunsOf(l), c.runs) << c.why;
    EXPECT_EQ(l.Width, c.width) << c.why;
  }
}

TEST_F(DropDownLineTest, WidthsCompareAsTheyAreDrawn) {
  auto w = [&](const std::string& s) { return LayoutDropDownLine(s, m, 12, 1.0).Width; };
  // A subscript and a superscript of one character take the same room, less
  // than the same characters on the line; a Greek letter one character.
  EXPECT_EQ(w("T_1"), w("x^2"));
  EXPECT_LT(w("T_1"), w("T1"));
  EXPECT_EQ(w("\\sa\\n"), w("a"));
  EXPECT_EQ(w("T_in//T_in=300; x=?"), w("T_in"));
}

TEST_F(DropDownLineTest, DotOverTheCharacterBeforeGrowsWithTheFontSize) {
  struct Case {
    int size;
    double scale;
    int radius;
  } cases[] = {{10, 1.0, 1}, {7, 1.0, 1}, {16, 1.0, 2}, {24, 2.0, 6}};
  for (const Case& c : cases) {
    const TDropDownLineLayout l = LayoutDropDownLine("Tx\\.", m, c.size, c.scale);
    ASSERT_EQ(l.Marks.size(), 1u);
    EXPECT_EQ(l.Marks[0].Kind, TDiagramMarkKind::Dot);
    EXPECT_EQ(l.Marks[0].Radius, c.radius) << c.size << " at " << c.scale;
    // Over the "x", the second character of the run.
    EXPECT_EQ(l.Marks[0].U1, 8);
    EXPECT_EQ(l.Marks[0].U2, 16);
    EXPECT_FALSE(l.Marks[0].Capital);
  }
}

namespace {

class StringsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartBatchEngine(FindDataFolder(""));
    cwd = fs::current_path();
    dir = fs::temp_directory_path() / ("kov_strings_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    file = (dir / "choices.txt").string();
  }
  void TearDown() override {
    std::error_code ec;
    fs::current_path(cwd, ec);  // finding the file made its folder the current one
    fs::remove_all(dir, ec);
    ResetWorkspace();
  }
  void Write(const std::string& text, int minutesAgo) {
    std::ofstream(file, std::ios::binary) << text;
    fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::minutes(minutesAgo));
  }
  fs::path cwd, dir;
  std::string file;
};

}  // namespace

TEST_F(StringsFileTest, ChangedFileIsReadAgainKeepingTheSelectionByText) {
  TDiagramTextRec item;
  item.HasDropDown = true;
  item.DropDownStrings = {"Water", "Steam", "Air"};
  item.DropDownIndex = 1;
  Write("'R134a'\r\n\r\nSteam\r\nAir\r\n", 10);
  item.StringsFile = static_cast<int16_t>(AddStringConstant(file));
  Extended time = 0;
  EXPECT_EQ(RereadStringsFile(item, time), TStringsFileCheck::Reread);
  EXPECT_EQ(item.DropDownStrings, (std::vector<std::string>{"R134a", "Steam", "Air"}));
  EXPECT_EQ(item.DropDownIndex, 1);  // "Steam" kept
  EXPECT_EQ(item.DropDownCount, 3);
  EXPECT_NE(time, 0);
  // Unchanged since: not read again, even when the lines were changed here.
  item.DropDownStrings = {"kept"};
  EXPECT_EQ(RereadStringsFile(item, time), TStringsFileCheck::Unchanged);
  EXPECT_EQ(item.DropDownStrings, std::vector<std::string>{"kept"});
  // A new date: read again; the selected line gone, the first is selected.
  Write("Nitrogen\nOxygen\n", 5);
  item.DropDownStrings = {"Water", "Steam"};
  item.DropDownIndex = 1;
  EXPECT_EQ(RereadStringsFile(item, time), TStringsFileCheck::Reread);
  EXPECT_EQ(item.DropDownStrings, (std::vector<std::string>{"Nitrogen", "Oxygen"}));
  EXPECT_EQ(item.DropDownIndex, 0);
}

TEST_F(StringsFileTest, VanishedFileKeepsTheLinesAndIsForgotten) {
  TDiagramTextRec item;
  item.HasDropDown = true;
  item.DropDownStrings = {"Water", "Steam"};
  item.DropDownIndex = 1;
  item.StringsFile = static_cast<int16_t>(AddStringConstant(file));  // never written
  Extended time = 0;
  EXPECT_EQ(RereadStringsFile(item, time), TStringsFileCheck::Forgotten);
  EXPECT_EQ(item.StringsFile, 0);
  EXPECT_EQ(item.DropDownStrings, (std::vector<std::string>{"Water", "Steam"}));
  EXPECT_EQ(item.DropDownIndex, 1);
  // Without a file nothing is looked at.
  EXPECT_EQ(RereadStringsFile(item, time), TStringsFileCheck::None);
}

// The item's strings file is a string of the equations (the program's text):
// it reads the file of that name, also where the text's bytes are UTF-8 of
// another name (there a file with other lines), in this folder or found in
// the program's folder by its bare name.
TEST_F(StringsFileTest, TheFileTheTextNamesIsReadAndNoOther) {
  const std::string savedProgramDir = Program.ProgramDir;
  Program.ProgramDir = dir.string() + "/";
  for (const char* name : {"\xC3\xA9.txt", "Messung \xDC\xB0" "C.txt", "Ma\xDF\xB2.txt"}) {
    std::ofstream((dir / TextFileName(name)).string(), std::ios::binary) << "Right\n";
    std::ofstream((dir / name).string(), std::ios::binary) << "Other\n";
    for (const std::string& named : {(dir / name).string(), std::string(name)}) {
      SCOPED_TRACE(TextToUtf8(named));
      fs::current_path(fs::temp_directory_path());
      TDiagramTextRec item;
      item.HasDropDown = true;
      item.StringsFile = static_cast<int16_t>(AddStringConstant(named));
      Extended time = 0;
      EXPECT_EQ(RereadStringsFile(item, time), TStringsFileCheck::Reread);
      EXPECT_EQ(item.DropDownStrings, std::vector<std::string>{"Right"});
    }
  }
  Program.ProgramDir = savedProgramDir;
}

// The strings dialog keeps only the bare name of a file chosen in the
// program's folder: that name still finds the file from another folder.
TEST_F(StringsFileTest, BareNameIsFoundInTheProgramFolder) {
  const std::string savedProgramDir = Program.ProgramDir;
  Program.ProgramDir = dir.string() + "/";
  Write("Alpha\nBeta\n", 10);
  fs::current_path(fs::temp_directory_path());
  TDiagramTextRec item;
  item.HasDropDown = true;
  item.StringsFile = static_cast<int16_t>(AddStringConstant("choices.txt"));
  Extended time = 0;
  const TStringsFileCheck check = RereadStringsFile(item, time);
  Program.ProgramDir = savedProgramDir;
  EXPECT_EQ(check, TStringsFileCheck::Reread);
  EXPECT_EQ(item.DropDownStrings, (std::vector<std::string>{"Alpha", "Beta"}));
  EXPECT_GT(item.StringsFile, 0);
}
