/*
 * Tests how message texts are loaded from the catalogue, filled with parameters and then shown or
 * logged, along with the beep throttle, the I/O error texts and the traceback list. The fixture
 * installs an interface that records each box, and tests steer the code through the globals Run
 * and Program: batch mode sends a message to the log, macro playing to the log and a box, and
 * otherwise just a box appears. These globals and the current folder belong to the whole process,
 * so SetUp and TearDown must reset or restore them. The MessageNumbersTest cases compare the
 * message names with the catalogue file directly.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/BinaryIO.h"
#include "core/Globals.h"
#include "core/MessageNumbers.h"
#include "core/NotedFileNames.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/UserInterface.h"
#include "solver/SolveState.h"
#include "solver/Traceback.h"

using namespace kov;
namespace fs = std::filesystem;

namespace {

// Records what the message routine hands to the interface; the tick count is
// set by the test.
class TRecordingUI : public THeadlessInterface {
 public:
  // The arguments of one call plus the folder that was current during it. DisplayMessage changes
  // the folder back before it returns, so a test can see that change only through this record.
  struct Box { std::string text; int kind; int help; bool traceback; fs::path folder; };
  std::vector<Box> Boxes;
  int PendingRuns = 0;
  // Time stands still unless a test changes this value, so the one-second limit can be tested to
  // the millisecond without waiting.
  uint32_t Tick = 100000;
  int Answer = -1;  // -1: the headless default

  int ShowMessageBox(const std::string& text, int kind, int help, bool traceback) override {
    std::error_code ec;
    // The form with an error code gives an empty path when the current folder no longer exists,
    // where the other form would throw. VanishedCurrentFolderIsNoFailure depends on this.
    Boxes.push_back({text, kind, help, traceback, fs::current_path(ec)});
    int def = THeadlessInterface::ShowMessageBox(text, kind, help, traceback);
    // A set Answer replaces the default, which is how a test plays a user who presses a particular
    // button.
    return Answer >= 0 ? Answer : def;
  }
  void ProcessPendingEvents() override { ++PendingRuns; }
  uint32_t TickCount() override { return Tick; }
};

// The runs of numbers the catalogue must cover.
const std::vector<std::pair<int, int>> kRuns = {
    {1, 267},   {301, 453}, {456, 479}, {481, 488}, {491, 499}, {501, 567}, {578, 579},
    {581, 584}, {591, 599}, {601, 659}, {661, 666}, {668, 669}, {671, 694}, {701, 703},
    {711, 713}, {721, 725}, {731, 734}, {741, 741}, {748, 749}, {751, 753}, {801, 804}};

class MessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program keeps this pointer to a member of the fixture, so TearDown must take it back
    // before the fixture is destroyed.
    SetUserInterface(&ui);
    saved_dir = Program.ProgramDir;
    std::error_code ec;
    saved_cwd = fs::current_path(ec);
    kov::Run.Reset();
    ClearTraceback();
  }
  void TearDown() override {
    SetUserInterface(nullptr);
    // A failed assertion can leave a test early, so the flags are cleared here and not left to the
    // tests that set them.
    kov::Run.BatchMode = false;
    kov::Run.MacroPlaying = false;
    kov::Run.PendingHelpContext = 0;
    ClearTraceback();
    std::error_code ec;
    // Leaves any folder a test has entered. The error code keeps a failure here from throwing out
    // of TearDown.
    fs::current_path(saved_cwd, ec);
    // The loaded texts are shared by all tests of the process, so a test catalogue must not
    // outlast its test. The folder has to be set back first, because LoadMessageCatalogue reads
    // from Program.ProgramDir.
    if (Program.ProgramDir != saved_dir) {
      Program.ProgramDir = saved_dir;
      LoadMessageCatalogue();
    }
    // Comes last, when neither the current folder nor the program folder should point at the
    // temporary one any more.
    if (!temp_catalogue.empty()) fs::remove_all(temp_catalogue, ec);
  }
  // Loads a catalogue written by the test (kept in a fresh temporary folder).
  void UseCatalogue(const std::string& content) {
    // The process number keeps test programs running at the same time apart. Within one process
    // the same folder is used again, and the file is overwritten.
    fs::path dir = fs::temp_directory_path() / ("kov_msg_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Binary mode writes "\r\n" and single high bytes exactly as given, which CatalogueFileFormat
    // needs. The unnamed stream closes at the end of the statement, so the file is complete when
    // it is loaded below.
    std::ofstream(dir / MessageFileName, std::ios::binary) << content;
    temp_catalogue = dir;
    Program.ProgramDir = dir.string() + "/";
    LoadMessageCatalogue();
  }
  void PushTraceback(int n) {
    // The records are left blank because DisplayMessage is tested here just for how many there
    // are.
    for (int i = 0; i < n; ++i) TracebackPush(TTracebackRecord{});
  }

  TRecordingUI ui;
  std::string saved_dir;
  fs::path saved_cwd;
  // Stays empty unless UseCatalogue has run, and TearDown then deletes nothing.
  fs::path temp_catalogue;
};

}  // namespace

// ---- the shipped catalogue -------------------------------------------------

TEST_F(MessagesTest, ShippedTextsStandAsQuoted) {
  struct Case { int id; const char* text; };
  const Case cases[] = {
      {1, "This equation has unmatched parentheses."},
      {6, "Evaluation of this equation resulted in a logarithm of a number less than or equal to "
          "zero.  Try setting variable limits with the Variable Information command. "},
      {47, " Show Debug information?"},
      {58, "Calculations cancelled by user."},
      {75, "There is not enough memory to complete this process.  Sorry..."},
      {100, "100"},
      {105, "Can not write to %%1.  Check the file name and ensure the disk is not write-protected."},
      {323, "There was an attempt to evaluate exp(x) where x=%%1.  This number is too large for KOV "
            "to evaluate!"},
      {343, "Unmatched quote marks. %%1"},
      {388, "File access denied.  Either the file is marked read-only or the drive is "
            "write-protected."},
      {389, "Unexpected I/O error: number %%1"},
      {506, "Main"},
      {514, "Last Iteration Values"},
      {692, "Sharing violation.  It appears that this file in exclusive use for another "
            "application."},
  };
  // The raw text is compared, so placeholders such as "%%1" are still in it, and blanks at either
  // end count: message 47 begins with one and message 6 ends with one.
  for (const Case& c : cases) EXPECT_EQ(RawMessageText(c.id), c.text) << "message " << c.id;
}

TEST_F(MessagesTest, ShippedCatalogueCoversEveryRunWithinTheLimits) {
  std::set<int> inRuns;
  for (auto [a, b] : kRuns)
    for (int n = a; n <= b; ++n) inRuns.insert(n);
  // Checks the test's own list: the lengths of the runs add up to 659 (267 + 153 + 24 + ...), so a
  // mistyped limit shows up here before it distorts the loop below.
  ASSERT_EQ(inRuns.size(), 659u);
  // Texts written for this program (marked "*") may stand under numbers of
  // their own outside the runs, and under 695, the number NEWCONTOURPLOT
  // stops with when it lacks a column, which has no text of its own.
  std::set<int> ownTexts;
  {
    // The file is read directly because the loaded texts no longer carry the "*" mark.
    std::ifstream in(std::string(KOV_EXAMPLES_DIR) + "/../data/" + MessageFileName);
    ASSERT_TRUE(in);
    for (std::string line; std::getline(in, line);) {
      // Keeps just the lines that end in a tab and "*". The length test must come before compare,
      // since size() - 2 would wrap around on a shorter line and make compare throw.
      if (line.empty() || line[0] == '#' || line.size() < 2 || line.compare(line.size() - 2, 2, "\t*") != 0)
        continue;
      // atoi stops at the tab, so the number in front of the text is all that is read.
      ownTexts.insert(std::atoi(line.c_str()));
    }
  }
  for (int n = 1; n <= 1100; ++n) {
    // A marked text outside the runs is accepted only above 804, the end of the last run, or at
    // 695. A marked text in another gap, say at 500, makes the test fail.
    bool expected = inRuns.count(n) != 0 || (ownTexts.count(n) != 0 && (n > 804 || n == 695));
    if (n >= 1001 && n <= 1051) continue;  // argument templates: present or not
    EXPECT_EQ(HasMessage(n), expected) << "message " << n;
    // The checks below need a text, and a number rightly without one is finished here.
    if (!HasMessage(n)) continue;
    const std::string& t = RawMessageText(n);
    EXPECT_FALSE(t.empty()) << "message " << n;
    EXPECT_LE(t.size(), 249u) << "message " << n;
    // Visits each "%%" and goes on two characters later. In "%%2 occurred in runs %%1." it stops
    // at 0 and 21 and looks at the characters at 2 and 23.
    for (std::size_t p = t.find("%%"); p != std::string::npos; p = t.find("%%", p + 2)) {
      // Has to stop the test, because the next line reads the character after the pair.
      ASSERT_LT(p + 2, t.size()) << "message " << n << " ends in %%";
      EXPECT_TRUE(t[p + 2] >= '1' && t[p + 2] <= '4') << "message " << n;
    }
  }
}

TEST_F(MessagesTest, ShippedTextsAreSingleByteWindows1252) {
  // The file is UTF-8; "100°C" of message 122 must arrive as the one byte 0xB0.
  const std::string& t = RawMessageText(122);
  // The literal is split because a hex escape takes in all hex digits that follow: "\xB0C" would
  // be read as one escape.
  EXPECT_NE(t.find("100\xB0" "C"), std::string::npos) << t;
}

// ---- placeholders ------------------------------------------------------------

TEST_F(MessagesTest, PlaceholdersAreFilledFromTheParameters) {
  SetMessageParam(1, "1E5000");
  std::string text;
  GetMessageText(1000, 323, text);
  EXPECT_EQ(text,
            "There was an attempt to evaluate exp(x) where x=1E5000.  This number is too large for "
            "KOV to evaluate!");
  // The table number is ignored.
  std::string other;
  GetMessageText(0, 323, other);
  EXPECT_EQ(other, text);
  // Here other still holds the text of the previous call, so the comparison also shows that the
  // result replaces the old content and is not appended to it.
  GetMessageText(1001, 323, other);
  EXPECT_EQ(other, text);
}

TEST_F(MessagesTest, SecondPlaceholderBeforeFirstFillsBoth) {
  // 335 reads "%%2 occurred in runs %%1."
  SetMessageParam(1, "3, 7");
  SetMessageParam(2, "Error 23");
  // Placeholders are filled by their number and not by their place in the text, so "%%2" at the
  // front takes the second parameter.
  EXPECT_EQ(MessageText(335), "Error 23 occurred in runs 3, 7.");
}

// A parameter is the program's text (Windows-1252) and goes in as it stands,
// also where its bytes happen to form UTF-8 ("Ma߲" is DF B2, "ܰ" DC B0); a
// name the file system or a dialog gave (UTF-8) is made the program's text
// where it is set.
TEST_F(MessagesTest, ParametersAreTheProgramsTextAndFileNamesAreMadeSoWhereSet) {
  // The first two texts hold bytes that are also valid UTF-8, the last two do not. All must arrive
  // unchanged, so the filling step may not guess at an encoding.
  for (const char* text : {"Ma\xDF\xB2", "\xDC\xB0X", "\xC4X", "Mes Donn\xE9" "es/W\xE4rme.txt"}) {
    SetMessageParam(1, text);
    EXPECT_EQ(MessageText(msgColumnNameNotFound), std::string("A column with the name ") + text + " was not found.");
  }
  // NotedFileName does the conversion: the pair C3 A9 becomes the single byte E9, and C3 A4
  // becomes E4.
  SetMessageParam(1, NotedFileName("/h/Mes Donn\xC3\xA9" "es/W\xC3\xA4rme.txt"));
  EXPECT_NE(MessageText(msgFileNotFound).find("/h/Mes Donn\xE9" "es/W\xE4rme.txt"), std::string::npos)
      << MessageText(msgFileNotFound);
}

TEST_F(MessagesTest, ParameterHoldingPercentPairBecomesStars) {
  SetMessageParam(1, "50%%");
  // The whole parameter gives way to stars, its "50" included. A "%%" left in it could be taken
  // for the start of a placeholder.
  EXPECT_EQ(MessageText(343), "Unmatched quote marks. ****");
  EXPECT_EQ(kov::Run.MessageParams[1], "****");  // the parameter stays changed
}

TEST_F(MessagesTest, ParametersAreNotClearedAfterUse) {
  SetMessageParam(1, "abc");
  MessageText(343);
  // Parameters stay until they are overwritten, so a caller must set the ones its message uses or
  // an old value appears in the text.
  EXPECT_EQ(kov::Run.MessageParams[1], "abc");
}

TEST_F(MessagesTest, UnknownNumberGivesEmptyText) {
  // 268 lies in the gap between the runs ending at 267 and starting at 301, and the other two
  // numbers lie outside the catalogue. All three give an empty text and no failure.
  EXPECT_EQ(MessageText(268), "");
  EXPECT_EQ(MessageText(-5), "");
  EXPECT_EQ(MessageText(99999), "");
}

TEST_F(MessagesTest, CatalogueFileFormat) {
  UseCatalogue(
      "# comment line\r\n"
      "\n"
      "1\tTwo lines:\\nsecond, back\\\\slash\r\n"
      "2\t%%1%%2\n"
      "3\tWritten here\t*\n"
      "4\t  blanks kept  \n"
      "5\tUTF-8 \xC2\xB5m and \xE2\x82\xAC\n"
      "6\tWindows-1252 \xB5m\n"
      "7\tbroken %%\n"
      "x\tno number\n");
  // The carriage return at the line end is dropped, the two characters "\n" in the file become a
  // line break, and a doubled backslash becomes one.
  EXPECT_EQ(RawMessageText(1), "Two lines:\nsecond, back\\slash");
  EXPECT_EQ(RawMessageText(3), "Written here");
  EXPECT_EQ(RawMessageText(4), "  blanks kept  ");
  // UTF-8 sequences become single bytes of Windows-1252: C2 B5 turns into B5, and the three bytes
  // of the euro sign into 80.
  EXPECT_EQ(RawMessageText(5), "UTF-8 \xB5m and \x80");
  EXPECT_EQ(RawMessageText(6), "Windows-1252 \xB5m");
  // A parameter ending in "%" does not join the next placeholder's "%%".
  SetMessageParam(1, "5%");
  SetMessageParam(2, "x");
  // Putting "5%" into "%%1%%2" gives "5%%%2". A new search from the start would find its pair one
  // character early, with "%" behind it instead of a digit, and miss the second placeholder.
  EXPECT_EQ(MessageText(2), "5%x");
  // A lone "%%" without a digit stays as it is.
  EXPECT_EQ(MessageText(7), "broken %%");
}

TEST_F(MessagesTest, ProgramFolderWithoutCatalogueKeepsTheTexts) {
  Program.ProgramDir = (fs::temp_directory_path() / "kov_no_such_folder_here/").string();
  // 0 says that nothing was loaded. The texts loaded earlier must stay in use, so that messages
  // can still be shown.
  EXPECT_EQ(LoadMessageCatalogue(), 0);
  EXPECT_EQ(MessageText(1), "This equation has unmatched parentheses.");
}

TEST_F(MessagesTest, CatalogueFollowsTheProgramFolder) {
  UseCatalogue("1\tfirst\n");
  EXPECT_EQ(MessageText(1), "first");
  Program.ProgramDir = saved_dir;  // no explicit reload: the next use reads it again
  // RawMessageText or MessageText has to notice the changed folder itself, since nothing here
  // calls LoadMessageCatalogue after it was set back.
  EXPECT_EQ(MessageText(1), "This equation has unmatched parentheses.");
}

// ---- the message routine ------------------------------------------------------

TEST_F(MessagesTest, BatchModeLogsWithTheKindLabelAndShowsNothing) {
  kov::Run.BatchMode = true;
  struct Case { int kind; const char* label; int answer; };
  // No one can answer in batch mode, so the kind decides: 0, 1, 2 and 4 give mrOK, while 3 and 5
  // to 8 give mrYes. A negative kind behaves like its positive one, so -6 gives the label and
  // answer of 6.
  const Case cases[] = {{0, "Error", mrOK},         {1, "Information", mrOK},
                        {2, "Warning", mrOK},       {3, "Error", mrYes},
                        {4, "Warning", mrOK},       {5, "Information", mrYes},
                        {6, "Warning", mrYes},      {7, "Information", mrYes},
                        {8, "Information", mrYes},  {-6, "Warning", mrYes}};
  for (const Case& c : cases) {
    ui.RunLog.clear();
    EXPECT_EQ(DisplayMessage("text of " + std::to_string(c.kind), c.kind, false), c.answer);
    ASSERT_EQ(ui.RunLog.size(), 1u);
    EXPECT_EQ(ui.RunLog[0], std::string(c.label) + ": text of " + std::to_string(c.kind));
  }
  EXPECT_TRUE(ui.Boxes.empty());
}

TEST_F(MessagesTest, MacroPlayingLogsAndShows) {
  kov::Run.MacroPlaying = true;
  // Kind 5 would be answered with mrYes in batch mode. Expecting mrNo proves that the answer comes
  // from the box while a macro plays.
  ui.Answer = mrNo;
  EXPECT_EQ(DisplayMessage("Continue?", 5, false), mrNo);
  ASSERT_EQ(ui.RunLog.size(), 1u);
  EXPECT_EQ(ui.RunLog[0], "Information: Continue?");
  ASSERT_EQ(ui.Boxes.size(), 1u);
  EXPECT_EQ(ui.Boxes[0].text, "Continue?");
  EXPECT_EQ(ui.Boxes[0].kind, 5);
}

TEST_F(MessagesTest, InteractiveMessageIsNotLogged) {
  DisplayMessage("x", 0, false);
  EXPECT_TRUE(ui.RunLog.empty());
  EXPECT_EQ(ui.Boxes.size(), 1u);
}

TEST_F(MessagesTest, TracebackIsOfferedForOkKindsWithMoreThanOneCall) {
  struct Case { int entries; int kind; bool offered; };
  // One record is not enough, two are. Of the kinds tried, 0, 1, 2 and 4 offer the traceback, the
  // same ones that are answered with mrOK in batch mode.
  const Case cases[] = {
      {2, 0, true},  {1, 0, false}, {0, 0, false}, {3, 2, true},  {3, 1, true},
      {3, 4, true},  {3, 3, false}, {3, 5, false}, {3, 6, false}, {3, 8, false},
  };
  for (const Case& c : cases) {
    // Records add up from case to case, so the list is emptied to make each count exact.
    ClearTraceback();
    PushTraceback(c.entries);
    ui.Boxes.clear();
    DisplayMessage("m", c.kind, false);
    ASSERT_EQ(ui.Boxes.size(), 1u);
    EXPECT_EQ(ui.Boxes[0].traceback, c.offered) << c.entries << " entries, kind " << c.kind;
  }
}

TEST_F(MessagesTest, HelpContextGoesWithTheBoxAndIsClearedAfterIt) {
  kov::Run.PendingHelpContext = 362;
  DisplayMessage("m", 0, false);
  ASSERT_EQ(ui.Boxes.size(), 1u);
  EXPECT_EQ(ui.Boxes[0].help, 362);
  EXPECT_EQ(kov::Run.PendingHelpContext, 0);
  DisplayMessage("m", 0, false);
  // The second message set no help context of its own. Getting 0 shows that the 362 of the first
  // was used up by its box.
  EXPECT_EQ(ui.Boxes[1].help, 0);
  // Cleared in batch mode too.
  kov::Run.BatchMode = true;
  kov::Run.PendingHelpContext = 7;
  DisplayMessage("m", 0, false);
  EXPECT_EQ(kov::Run.PendingHelpContext, 0);
}

TEST_F(MessagesTest, NegativeKindDoesNotRunPendingEvents) {
  DisplayMessage("m", 2, false);
  EXPECT_EQ(ui.PendingRuns, 1);
  // The sign is only a switch that skips the pending events. The box still receives the positive
  // kind 2, and the count stays at 1.
  DisplayMessage("m", -2, false);
  EXPECT_EQ(ui.PendingRuns, 1);
  EXPECT_EQ(ui.Boxes.back().kind, 2);
}

TEST_F(MessagesTest, ActiveChildIsClearedWhileTheBoxIsUpAndRestored) {
  // Any address will do as a window, because the test only compares pointers.
  int window = 0;
  kov::Run.ActiveChildForm = &window;
  struct TSpy : TRecordingUI {
    // Starts with a value that is not null, so a null found later must have been stored during the
    // call.
    void* seen = reinterpret_cast<void*>(1);
    int ShowMessageBox(const std::string& t, int k, int h, bool tb) override {
      seen = kov::Run.ActiveChildForm;
      return TRecordingUI::ShowMessageBox(t, k, h, tb);
    }
  } spy;
  SetUserInterface(&spy);
  DisplayMessage("m", 0, false);
  EXPECT_EQ(spy.seen, nullptr);
  EXPECT_EQ(kov::Run.ActiveChildForm, &window);
  // The address belongs to a local variable and must not stay in the global state after the test
  // ends.
  kov::Run.ActiveChildForm = nullptr;
}

TEST_F(MessagesTest, CurrentFolderIsRestoredAlsoInBatchMode) {
  fs::path work = fs::temp_directory_path() / ("kov_cwd_" + std::to_string(::getpid()));
  fs::create_directories(work);
  // The temporary folder may be reached through a symbolic link, while current_path() reports the
  // resolved path, so the two would differ without canonical.
  fs::path canonicalWork = fs::canonical(work);
  for (bool batch : {false, true}) {
    kov::Run.BatchMode = batch;
    fs::current_path(work);
    DisplayMessage("m", 0, false);
    EXPECT_EQ(fs::current_path(), canonicalWork) << "batch " << batch;
  }
  // While the box is up the program folder is current.
  ASSERT_FALSE(ui.Boxes.empty());
  // Box 0 comes from the first pass, with batch mode off. The batch pass opens no box.
  EXPECT_EQ(ui.Boxes[0].folder, fs::canonical(fs::path(Program.ProgramDir)));
  fs::remove_all(work);
}

TEST_F(MessagesTest, VanishedCurrentFolderIsNoFailure) {
  fs::path work = fs::temp_directory_path() / ("kov_gone_" + std::to_string(::getpid()));
  fs::create_directories(work);
  fs::current_path(work);
  // Removes the folder the process is standing in, so asking for the current folder now fails.
  // DisplayMessage must still show its box and return the answer.
  fs::remove_all(work);
  EXPECT_EQ(DisplayMessage("m", 0, false), mrOK);
  EXPECT_EQ(ui.Boxes.size(), 1u);
}

// ---- beeps -------------------------------------------------------------------------

TEST_F(MessagesTest, BeepsAreThrottledToOnePerSecond) {
  ui.Tick = 50000;
  ThrottledBeep();
  EXPECT_EQ(ui.BeepCount, 1);
  ui.Tick = 50300;  // 300 ms later
  ThrottledBeep();
  EXPECT_EQ(ui.BeepCount, 1);
  // A suppressed beep must not move the stored time. The last beep stays at 50000, so 51001 is
  // 1001 ms later and beeps. Had the call at 51000 been noted, the next would be just 1 ms after
  // it and stay silent.
  ui.Tick = 51000;  // exactly 1,000 ms: not more than a second
  ThrottledBeep();
  EXPECT_EQ(ui.BeepCount, 1);
  ui.Tick = 51001;
  ThrottledBeep();
  EXPECT_EQ(ui.BeepCount, 2);
  EXPECT_EQ(kov::Run.LastBeepTick, 51001u);
  // A tick count that went backwards by more than a second beeps too.
  ui.Tick = 40000;
  ThrottledBeep();
  EXPECT_EQ(ui.BeepCount, 3);
}

TEST_F(MessagesTest, DisplayMessageBeepsOnlyWhenAsked) {
  ui.Tick = 90000;
  DisplayMessage("m", 0, false);
  EXPECT_EQ(ui.BeepCount, 0);
  DisplayMessage("m", 0, true);
  EXPECT_EQ(ui.BeepCount, 1);
  kov::Run.BatchMode = true;
  // Moves the clock 5000 ms past the beep at 90000. Without this the throttle would swallow the
  // beep and hide whether batch mode beeps.
  ui.Tick = 95000;
  DisplayMessage("m", 0, true);
  EXPECT_EQ(ui.BeepCount, 2);
}

// ---- I/O errors ----------------------------------------------------------------------

TEST_F(MessagesTest, IOErrorTexts) {
  struct Case { int code; std::string text; };
  // The code selects a catalogue text: 103 and 105 share message 105 with "this file" in its
  // placeholder, 5 gives message 388 and 32 gives message 692. Codes without a text of their own,
  // such as 7 and 2, give message 389 with the number filled in.
  const Case cases[] = {
      {105, "Can not write to this file.  Check the file name and ensure the disk is not "
            "write-protected."},
      {103, "Can not write to this file.  Check the file name and ensure the disk is not "
            "write-protected."},
      {7, "Unexpected I/O error: number 7"},
      {2, "Unexpected I/O error: number 2"},
      {5, "File access denied.  Either the file is marked read-only or the drive is "
          "write-protected."},
      {32, "Sharing violation.  It appears that this file in exclusive use for another "
           "application."},
      {IONotARegularFile, "This is not a file that can be read: it is a folder, a named pipe, a device or a "
                          "file of the system (/proc, /sys)."},
      {991, "An error occurred while writing the plot information to the file.  Please try "
            "again.  If the problem persists, delete the plot and save the file with a "
            "different name."},
  };
  for (const Case& c : cases) {
    ui.Boxes.clear();
    ShowIOError(c.code);
    ASSERT_EQ(ui.Boxes.size(), 1u) << c.code;
    EXPECT_EQ(ui.Boxes[0].text, c.text) << c.code;
    EXPECT_EQ(ui.Boxes[0].kind, 0) << c.code;
  }
  for (int code : {0, 101}) {
    ui.Boxes.clear();
    ShowIOError(code);
    ASSERT_EQ(ui.Boxes.size(), 1u);
    const std::string& t = ui.Boxes[0].text;
    // Guards the substr call below: for a shorter text size() - 12 would wrap around to a huge
    // position and throw.
    ASSERT_GE(t.size(), 12u);
    EXPECT_EQ(t.substr(t.size() - 12), ":  Disk full") << code;
  }
}

TEST_F(MessagesTest, IOErrorBeeps) {
  ui.Tick = 200000;
  ShowIOError(7);
  EXPECT_EQ(ui.BeepCount, 1);
}

// ---- labels and traceback ---------------------------------------------------------------

TEST_F(MessagesTest, KindLabels) {
  std::string label;
  MessageKindLabel(miWarning, label);
  EXPECT_EQ(label, "Warning");
  MessageKindLabel(miError, label);
  EXPECT_EQ(label, "Error");
  MessageKindLabel(miInformation, label);
  EXPECT_EQ(label, "Information");
}

TEST_F(MessagesTest, TracebackKeepsAtMost200RecordsNewestFirst) {
  for (int i = 1; i <= 200; ++i) {
    TTracebackRecord r;
    r.CallNumber = i;
    TracebackPush(r);
  }
  EXPECT_EQ(Solving.TracebackList.size(), 200u);
  // New records go in at the front, so the last one pushed comes first and the list reads from the
  // newest call back to the oldest.
  EXPECT_EQ(Solving.TracebackList.front().CallNumber, 200);
  EXPECT_EQ(Solving.TracebackList.back().CallNumber, 1);
  TTracebackRecord r;
  r.CallNumber = 201;
  TracebackPush(r);  // the 201st entry empties the full list first
  ASSERT_EQ(Solving.TracebackList.size(), 1u);
  EXPECT_EQ(Solving.TracebackList.front().CallNumber, 201);
  ClearTraceback();
  EXPECT_TRUE(Solving.TracebackList.empty());
}

// ---- message names ---------------------------------------------------------------

namespace {

// The shipped catalogue read straight from the file: number -> text.
std::map<int, std::string> ShippedCatalogue() {
  std::map<int, std::string> texts;
  // Goes around LoadMessageCatalogue, so the name checks depend neither on the loader nor on the
  // folder set in Program.
  std::ifstream in(fs::path(KOV_EXAMPLES_DIR) / ".." / "data" / "messages.txt", std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos || tab == 0) continue;
    std::string text = line.substr(tab + 1);
    // Keeps what stands between the first and the second tab, which drops the "*" mark. Without a
    // second tab find gives npos, and substr returns the whole text.
    text = text.substr(0, text.find('\t'));
    // emplace keeps the first text if a number appears twice. Escapes such as "\n" stay as written
    // in the file, unlike in the loaded texts.
    texts.emplace(std::stoi(line.substr(0, tab)), text);
  }
  return texts;
}

}  // namespace

TEST(MessageNumbersTest, EveryNameHasACatalogueTextAndANumberOfItsOwn) {
  const std::map<int, std::string> catalogue = ShippedCatalogue();
  // A file that cannot be opened gives an empty map. Stopping here reports that once instead of
  // once for each name.
  ASSERT_GT(catalogue.size(), 600u);
  struct Row { std::string name; int number; };
  // KOV_MESSAGE_NUMBERS applies the macro handed to it to each name and number, and #Name turns
  // the name into a string. A name added to that list is therefore tested without a change here.
  const std::vector<Row> rows = {
#define KOV_TEST_ROW(Name, Number) {#Name, Number},
      KOV_MESSAGE_NUMBERS(KOV_TEST_ROW)
#undef KOV_TEST_ROW
  };
  ASSERT_FALSE(rows.empty());
  std::map<int, std::string> named;
  std::set<std::string> names;
  int previous = 0;
  for (const Row& r : rows) {
    EXPECT_EQ(catalogue.count(r.number), 1u) << r.name << " = " << r.number << " has no text";
    // If the number is already taken, emplace inserts nothing and at points to the earlier entry,
    // so the failure message can give both names.
    const auto [at, fresh] = named.emplace(r.number, r.name);
    EXPECT_TRUE(fresh) << r.number << " is named " << at->second << " and " << r.name;
    EXPECT_TRUE(names.insert(r.name).second) << r.name << " names two numbers";
    // Starting from 0, this demands positive numbers in strictly rising order.
    EXPECT_GT(r.number, previous) << r.name << " is out of number order";
    // Searching backwards from position 0 can match only at the very start, so this tests that the
    // name begins with "msg".
    EXPECT_EQ(r.name.rfind("msg", 0), 0u) << r.name;
    previous = r.number;
  }
  // The information code has no text and so stands outside the list.
  EXPECT_EQ(catalogue.count(msgInformationInErrorText), 0u);
  EXPECT_EQ(named.count(msgInformationInErrorText), 0u);
}

TEST(MessageNumbersTest, NamesSayWhatTheTextSays) {
  const std::map<int, std::string> catalogue = ShippedCatalogue();
  struct Case { int number; const char* words; };
  // Only a few telling words are compared, so a text may be reworded around them, while a name
  // attached to the wrong number is still caught.
  const Case cases[] = {
      {msgUnmatchedParentheses, "unmatched parentheses"},
      {msgDivisionByZero, "division by zero"},
      {msgLogOfNonPositive, "logarithm of a number less than or equal to zero"},
      {msgSqrtOfNegative, "square root of a negative number"},
      {msgNameTooLong, "maximum length of a variable name"},
      {msgEquationCountMismatch, "Show Debug information?"},
      {msgIterationLimit, "failed to converge"},
      {msgCancelledByUser, "cancelled by user"},
      {msgOutOfMemory, "not enough memory"},
      {msgTextInErrorText, "100"},
      {msgStackError, "Stack error"},
      {msgIllegalStringOperation, "Illegal operation for a string"},
      {msgInconsistentUnits, "Inconsistent units"},
      {msgSubscriptNotSet, "subscript has not been set"},
      {msgMainName, "Main"},
      {msgArrayValuesNeedBraces, "surrounded with braces"},
  };
  for (const Case& c : cases) {
    const auto at = catalogue.find(c.number);
    // Must stop the test, since the next line dereferences the iterator.
    ASSERT_NE(at, catalogue.end()) << c.number;
    EXPECT_NE(at->second.find(c.words), std::string::npos) << c.number << ": " << at->second;
  }
}
