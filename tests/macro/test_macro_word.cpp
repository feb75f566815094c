// The WORD commands drive a word processor through its automation calls; a
// stand-in application records the calls, as any automation server that
// answers them may stand in for the word processor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "MacroTestSupport.h"
#include "core/UserInterface.h"
#include "macro/MacroWord.h"

namespace {

using kovtest::RunMacroText;
using kovtest::TTempFolder;

class TRecordingWord : public kov::TWordApplication {
 public:
  explicit TRecordingWord(std::vector<std::string>& calls) : calls_(calls) {}
  void FileNew(const std::string& t) override { calls_.push_back("FileNew " + t); }
  void FileOpen(const std::string& f) override { calls_.push_back("FileOPEN " + f); }
  void FileSaveAs(const std::string& f) override { calls_.push_back("FileSaveAs " + f); }
  void EditPaste() override { calls_.push_back("EditPaste"); }
  void Insert(const std::string& t) override { calls_.push_back(t == "\r" ? "Insert CR" : "Insert " + t); }
  void PasteSpecial(int type) override { calls_.push_back("PasteSpecial " + std::to_string(type)); }
  void SetVisible(bool v) override { calls_.push_back(v ? "Visible true" : "Visible false"); }
  bool Quit() override {
    calls_.push_back("Quit");
    return true;
  }

 private:
  std::vector<std::string>& calls_;
};

// The lines played in the Macro window: not in batch, with a person who
// sees the messages.
kovtest::TMacroOutcome RunAtMacroWindow(const std::vector<std::string>& lines, const TTempFolder& folder) {
  kov::StartBatchEngine(kov::FindDataFolder(""));
  kov::LoadEquationsText(std::string());
  kov::THeadlessInterface ui;
  kov::Run.BatchMode = false;
  kov::Run.MacroPlaying = true;
  kov::SetUserInterface(&ui);
  std::error_code ec;
  const std::filesystem::path start = std::filesystem::current_path(ec);
  kov::RunMacroLines(lines, "test.emf", folder.Dir());
  std::filesystem::current_path(start, ec);
  kov::SetUserInterface(nullptr);
  kov::Run.MacroPlaying = false;
  kov::Run.BatchMode = true;
  kovtest::TMacroOutcome r;
  r.Error = kov::Macro.ErrorNumber;
  r.ErrorText = kov::Macro.ErrorText;
  r.Log = kov::Macro.LogLines;
  return r;
}

class MacroWordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kov::WordLink().Create = [this] { return std::make_unique<TRecordingWord>(calls); };
    kov::WordLink().ClipboardHasText = [] { return true; };
    kov::WordLink().ClipboardHasPicture = [] { return false; };
    kov::WordLink().ClipboardHasBitmap = [] { return false; };
  }
  void TearDown() override { kov::WordLink() = kov::TWordLink{}; }
  std::vector<std::string> calls;
};

TEST_F(MacroWordTest, AReportIsBuiltThroughTheAutomationCalls) {
  TTempFolder folder("macro_word");
  std::ofstream(folder.Dir() + "/Base.doc") << "x";
  const kovtest::TMacroOutcome r = RunMacroText(
      {"WORD.FILEOPEN('Base.doc')", "WORD.INSERT('Run 3: T = 300 K')", "WORD.INSERT", "WORD.PASTE",
       "WORD.PASTESPECIAL", "WORD.PASTESPECIAL(RTF)", "WORD.FILESAVEAS('run3.doc')", "WORD.SHOW", "WORD.HIDE",
       "WORD.QUIT"},
      folder);
  EXPECT_EQ(r.Error, 0) << r.ErrorText;
  const std::vector<std::string> expected = {
      // The file found, by its full name (the macro's folder stays current);
      // names keep their case: file names are case sensitive.
      "FileOPEN " + folder.Dir() + "Base.doc",
      "Insert Run 3: T = 300 K", "Insert CR",  // the text keeps its case, then a paragraph end
      "Insert CR",                             // INSERT alone: only the paragraph end
      "EditPaste", "Insert CR",
      "PasteSpecial 2", "Insert CR",  // without a type: plain text
      "PasteSpecial 1", "Insert CR",
      "FileSaveAs run3.doc",
      "Visible true", "Visible false", "Quit"};
  EXPECT_EQ(calls, expected);
  EXPECT_EQ(kov::WordLink().App, nullptr) << "QUIT closes the link";
}

// The file names of the macro's lines reach the link as the file system
// names them, also where the line's letters ("Maß²", Windows-1252) are the
// bytes of another UTF-8 character.
TEST_F(MacroWordTest, FileNamesReachTheLinkAsTheFileSystemNamesThem) {
  TTempFolder folder("macro_word_names");
  std::ofstream(folder.Dir() + "/Ma\xC3\x9F\xC2\xB2.doc") << "x";
  std::ofstream(folder.Dir() + "/Ma\xDF\xB2.doc") << "a file of another name";
  const kovtest::TMacroOutcome r =
      RunMacroText({"WORD.FILEOPEN('Ma\xDF\xB2.doc')", "WORD.FILESAVEAS('Ma\xDF\xB2 2.doc')", "WORD.QUIT"}, folder);
  EXPECT_EQ(r.Error, 0) << r.ErrorText;
  const std::vector<std::string> expected = {"FileOPEN " + folder.Dir() + "Ma\xC3\x9F\xC2\xB2.doc",
                                             "FileSaveAs Ma\xC3\x9F\xC2\xB2 2.doc", "Quit"};
  EXPECT_EQ(calls, expected);
}

TEST_F(MacroWordTest, CommandsOutsideAnOpenLinkAndUnknownFormatsAreReported) {
  const std::string notOpen =
      "WORD must be opened with the WORD.FILENEW or WORD.FILEOPEN commands before this command can be "
      "accepted.";
  struct TCase {
    std::vector<std::string> lines;
    std::vector<std::string> log;  // the run log's lines, in order
    std::vector<std::string> calls;
  };
  const TCase cases[] = {
      {{"WORD.PASTE"}, {notOpen}, {}},
      {{"WORD.FILENEW", "WORD.QUIT", "WORD.SHOW"}, {notOpen}, {"FileNew Normal", "Quit"}},
      // Only text on the clipboard: a bitmap cannot be pasted, nothing is.
      {{"WORD.FILENEW", "WORD.PASTESPECIAL(BITMAP)"},
       {"Unrecognized PASTESPECIAL type or format not available on clipboard"},
       {"FileNew Normal"}},
      // The command is the word after WORD: a ".NEW" inside the file name is
      // no command of its own.
      {{"WORD.FILEOPEN(C:\\A.NEW)"}, {"File C:\\A.NEW was not found."}, {}},
      {{"WORD.INSERT('.OPEN the file')"}, {notOpen}, {}},
      {{"WORD.NOSUCH"}, {"Unrecognized WORD command"}, {}},
      {{"WORD.FILEOPEN"}, {"Illegal WORD filename .FILEOPEN"}, {}},
      {{"WORD.FILEOPEN('nothere.doc')"}, {"File nothere.doc was not found."}, {}},
  };
  for (const TCase& c : cases) {
    calls.clear();
    TTempFolder folder("macro_word_errors");
    const kovtest::TMacroOutcome r = RunMacroText(c.lines, folder);
    EXPECT_EQ(r.Error, 0) << c.lines.back() << ": " << r.ErrorText;
    EXPECT_EQ(calls, c.calls) << c.lines.back();
    for (const std::string& line : c.log) {
      bool found = false;
      for (const std::string& l : r.Log) found = found || l.find(line) != std::string::npos;
      EXPECT_TRUE(found) << line << " in " << ::testing::PrintToString(r.Log);
    }
  }
}

// Every statement that begins with WORD is a WORD command, whatever follows
// the four letters: a file run logs what it could not do and goes on, a run
// in the Macro window stops there with that text. "name = value" stays an
// assignment.
TEST_F(MacroWordTest, EveryStatementBeginningWithWordIsAWordCommand) {
  const std::string notOpen =
      "WORD must be opened with the WORD.FILENEW or WORD.FILEOPEN commands before this command can be "
      "accepted.";
  const struct {
    const char* line;
    std::string said;
  } cases[] = {
      {"WORDX.SHOW", notOpen},  // ".SHOW" in the word after WORD
      {"WORDCOUNT", "Unrecognized WORD command"},
      {"WORDCOUNT 5", "Unrecognized WORD command"},
      {"word.hide", notOpen},
      {"WORD", "Unrecognized WORD command"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    calls.clear();
    TTempFolder folder("macro_word_any");
    const kovtest::TMacroOutcome file = RunMacroText({c.line, "after = 3"}, folder);
    EXPECT_EQ(file.Error, 0) << file.ErrorText;
    // Said as an error, as the batch prints it.
    EXPECT_NE(std::find(file.Log.begin(), file.Log.end(), "Error: " + c.said), file.Log.end())
        << ::testing::PrintToString(file.Log);
    EXPECT_EQ(kovtest::MainValue("after"), 3.0L) << "the file run goes on";
    EXPECT_TRUE(calls.empty());

    kovtest::TMacroOutcome window = RunAtMacroWindow({c.line, "after = 3"}, folder);
    EXPECT_EQ(window.ErrorText, c.said);
    EXPECT_NE(window.Error, 0) << "the Macro window's run stops at it";
    EXPECT_TRUE(std::isnan(static_cast<double>(kovtest::MainValue("after"))));
  }
  // A variable whose name begins with WORD is given its value.
  TTempFolder folder("macro_word_assign");
  const kovtest::TMacroOutcome r = RunMacroText({"WORDCOUNT = 5"}, folder);
  EXPECT_EQ(r.Error, 0) << r.ErrorText;
  EXPECT_EQ(kovtest::MainValue("WORDCOUNT"), 5.0L);
}

TEST_F(MacroWordTest, EveryRunStartsWithoutALink) {
  TTempFolder folder("macro_word_runs");
  EXPECT_EQ(RunMacroText({"WORD.FILENEW"}, folder).Error, 0);
  calls.clear();
  const kovtest::TMacroOutcome r = RunMacroText({"WORD.INSERT('again')"}, folder);
  EXPECT_TRUE(calls.empty()) << "the next run must open the word processor again";
  ASSERT_FALSE(r.Log.empty());
}

}  // namespace
