// A save box's name and the extension added to it: a file that exists under
// the name with the extension is not replaced without a question, whatever
// letters its name has and however the caller spells them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "TestTempFolder.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "core/SaveNames.h"
#include "core/UserInterface.h"

namespace {

using namespace kov;

// A person at the window who answers No to what is asked.
class TRefusingUI : public THeadlessInterface {
 public:
  bool CanAskUser() const override { return true; }
  int ShowMessageBox(const std::string& text, int, int, bool) override {
    Shown.push_back(text);
    return mrNo;
  }
};

TEST(SaveNames, AnExistingFileIsAskedAboutByAnySpellingOfItsName) {
  kovtest::TTempFolder folder("save_names");
  // "Wärme.DVI" on disk, in the file system's UTF-8, and "Kälte.DVI" whose
  // name another program wrote in Windows-1252 bytes (not UTF-8).
  const std::string utf8 = folder.Dir() + "W\xC3\xA4rme.DVI";
  std::ofstream(utf8) << "kept";
  std::ofstream(folder.Dir() + "K\xE4lte.DVI") << "kept";
  struct TCase {
    std::string chosen, toWrite;
    bool asked;
    const char* why;
    const char* shown;
  } const cases[] = {
      {folder.Dir() + "W\xC3\xA4rme", utf8, true, "the file system's spelling", "W\xE4rme.DVI already exists."},
      {folder.Dir() + "K\xE4lte", folder.Dir() + "K\xE4lte.DVI", true, "a name that is not UTF-8, as it is",
       "K?lte.DVI already exists."},
      {folder.Dir() + "K\xC3\xA4lte", folder.Dir() + "K\xC3\xA4lte.DVI", false, "a name that does not exist", ""},
      {utf8, utf8, false, "the box asked about this very name itself", ""},
  };
  for (const TCase& c : cases) {
    TRefusingUI ui;
    SetUserInterface(&ui);
    kov::Run.BatchMode = false;
    EXPECT_EQ(MayWriteSaveName(c.chosen, c.toWrite), !c.asked) << c.why;
    ASSERT_EQ(ui.Shown.size(), c.asked ? 1u : 0u) << c.why;
    if (c.asked) EXPECT_EQ(ui.Shown[0].rfind(c.shown, 0), 0u) << ui.Shown[0];
  }
  SetUserInterface(nullptr);
  for (const std::string& kept : {utf8, folder.Dir() + "K\xE4lte.DVI"}) {
    std::ifstream in(kept);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "kept");
  }
}

// A window shows the question as it is given: the name as the file system
// has it, an emoji or a Cyrillic letter too, not "?".
class TWindowUI : public TRefusingUI {
 public:
  int ShowFileMessage(const std::string& text, int, bool cautious) override {
    Shown.push_back(text);
    EXPECT_TRUE(cautious) << "Enter and Esc answer No";
    return mrNo;
  }
};

TEST(SaveNames, TheQuestionNamesTheFileAsTheFileSystemDoes) {
  kovtest::TTempFolder folder("save_names_emoji");
  const std::string name = "d\xC3\xA9\xF0\x9F\x98\x80 \xD0\x94.DVI";
  std::ofstream(folder.Dir() + name) << "kept";
  TWindowUI ui;
  SetUserInterface(&ui);
  kov::Run.BatchMode = false;
  EXPECT_FALSE(MayWriteSaveName(folder.Dir() + "x", folder.Dir() + name));
  SetUserInterface(nullptr);
  ASSERT_EQ(ui.Shown.size(), 1u);
  EXPECT_EQ(ui.Shown[0], name + " already exists.\nDo you want to replace it?");
}

}  // namespace
