// A message that names a file shows the name as the file system has it,
// wherever the message is composed: a folder named in Cyrillic or with an
// emoji is not shown as "?" in the box, in kovsolve's output or in the run
// log's UTF-8, while the message stays the program's text for the notes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "TestTempFolder.h"
#include "compiler/LibraryFiles.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/NotedFileNames.h"
#include "core/QuotedParam.h"
#include "core/RunState.h"
#include "core/SharedLibrary.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"

using namespace kov;

namespace {

// What a window would show: the program's text, or the UTF-8 text of a
// message that names a file.
class TWindowUI : public THeadlessInterface {
 public:
  std::vector<std::string> Shown;
  int ShowMessageBox(const std::string& text, int kind, int help, bool traceback) override {
    Shown.push_back(TextToUtf8(text));
    return THeadlessInterface::ShowMessageBox(text, kind, help, traceback);
  }
  int ShowFileMessage(const std::string& utf8Text, int, bool) override {
    Shown.push_back(utf8Text);
    return mrOK;
  }
};

TEST(FileNameMessages, AMessageShowsTheFileNameAsTheFileSystemHasIt) {
  kovtest::TTempFolder folder("file_name_messages");
  // "Проект 📁": neither the Cyrillic letters nor the emoji are Windows-1252.
  const std::string dir = folder.Dir() + "\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB5\xD0\xBA\xD1\x82 \xF0\x9F\x93\x81/";
  std::filesystem::create_directories(dir + "lib.so");
  struct Case {
    const char* what;
    std::string name;  // the name the message must hold whole
    std::function<void()> fail;  // fails and shows the message as the program does
  } cases[] = {
      {"a parameter noted where the failure is left for the caller", dir + "a.txt",
       [&] {
         kov::Run.ErrorCode = msgFileNotFound;
         SetLiteralMessageParam(1, NotedFileName(dir + "a.txt"));
         DisplayMessage(MessageText(kov::Run.ErrorCode), 0, false);
       }},
      {"the refusal of a folder as a compiled library", dir + "lib.so",
       [&] {
         TSharedLibrary lib;
         EXPECT_FALSE(lib.Open(dir + "lib.so"));
         DisplayMessage(lib.Error(), 0, false);
       }},
      {"a library file that is not there, said at once", dir + "gone.lib",
       [&] { EXPECT_FALSE(LoadLibraryFile(dir + "gone.lib", false)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TWindowUI ui;
    SetUserInterface(&ui);
    kov::Run.Reset();
    kov::Run.BatchMode = false;
    c.fail();
    SetUserInterface(nullptr);
    ASSERT_FALSE(ui.Shown.empty());
    EXPECT_NE(ui.Shown.back().find(c.name), std::string::npos) << ui.Shown.back();
    EXPECT_EQ(ui.Shown.back().find('?'), std::string::npos) << ui.Shown.back();
    // The program's text of the message (its notes, the run log) and
    // kovsolve's UTF-8 of it.
    const std::string text = LastReportedMessage();
    EXPECT_NE(text.find(FileNameText(c.name)), std::string::npos) << text;
    EXPECT_NE(MessageTextToUtf8(text).find(c.name), std::string::npos) << MessageTextToUtf8(text);
  }
  kov::Run.Reset();
}

// Names the program's text holds whole are not noted; of two names that read
// alike there ("Бак" and "Дом" are both "???"), a message shows the one
// noted last, which is the one it was composed with.
TEST(FileNameMessages, OnlyNamesTheTextCannotHoldAreNotedTheNewestFirst) {
  EXPECT_EQ(NotedFileName("caf\xC3\xA9.txt"), "caf\xE9.txt");
  EXPECT_EQ(MessageTextToUtf8("caf\xE9.txt was not found"), "caf\xC3\xA9.txt was not found");
  EXPECT_EQ(NotedFileName("\xD0\x91\xD0\xB0\xD0\xBA.txt"), "???.txt");
  EXPECT_EQ(NotedFileName("\xD0\x94\xD0\xBE\xD0\xBC.txt"), "???.txt");
  EXPECT_EQ(MessageTextToUtf8("\xC4: ???.txt?"), "\xC3\x84: \xD0\x94\xD0\xBE\xD0\xBC.txt?");
  // A name whose bytes are not UTF-8 shows "?" in the text and its own bytes
  // where the message is UTF-8; text whose bytes happen to be UTF-8 was made
  // a file-system name first and reads as written.
  EXPECT_EQ(NotedFileName("caf\xE9.txt"), "caf?.txt");
  EXPECT_EQ(MessageTextToUtf8("caf?.txt was not found"), "caf\xE9.txt was not found");
  EXPECT_EQ(NotedFileName(TextFileName("Ma\xDF\xB2.txt")), "Ma\xDF\xB2.txt");
  const std::string raw = FileMessageText(msgFileNotFound, 1, "/d/caf\xE9.txt");
  EXPECT_NE(raw.find("/d/caf\xE9.txt"), std::string::npos) << raw;
  // A message with a name of its own keeps a noted name of another parameter whole.
  SetLiteralMessageParam(2, NotedFileName("/\xF0\x9F\x93\x81/m"));
  const std::string asked = FileMessageText(msgMacroWriteQuestion, 1, "/\xD0\x94/x.txt");
  EXPECT_NE(asked.find("/\xD0\x94/x.txt"), std::string::npos) << asked;
  EXPECT_NE(asked.find("/\xF0\x9F\x93\x81/m"), std::string::npos) << asked;
  kov::Run.Reset();
}

// The message that a name cannot go into a macro or the equations shows that
// name whole, also right after another name was noted that reads as part of
// it in the program's text ("???2.csv" of "Дом2.csv" inside "??????/???2.csv").
TEST(FileNameMessages, ANameThatCannotBeHeldIsShownWholeInItsMessage) {
  const std::string other = "\xD0\x94\xD0\xBE\xD0\xBC" "2.csv";
  const std::string name = "/w/\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB5\xD0\xBA\xD1\x82/\xD0\x91\xD0\xB0\xD0\xBA" "2.csv";
  for (const std::string& earlier : {std::string(), other}) {
    SCOPED_TRACE(earlier);
    if (!earlier.empty()) NotedFileName(earlier);
    const std::string shown = MessageTextToUtf8(UnkeptNameMessage(name, FileNameUnkept(name), "a macro"));
    EXPECT_NE(shown.find("The name " + name + " holds"), std::string::npos) << shown;
    EXPECT_EQ(shown.find(other), std::string::npos) << shown;
  }
}

}  // namespace
