// The start-up scan of the user library folders: which files reach which
// loader and in what order, the list file that switches files off, links
// that lead back into scanned folders, and the help-menu model.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestTempFolder.h"
#include "app/CommandState.h"
#include "app/LibraryManager.h"
#include "app/UserLibraryFolder.h"
#include "core/CoreHooks.h"
#include "core/Settings.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"

namespace {

namespace fs = std::filesystem;

void Touch(const fs::path& p) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << "x\n";
}

std::vector<std::string> ReadLines(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::string LowerDir(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

class UserLibraryFolderTest : public ::testing::Test {
 protected:
  kovtest::TTempFolder root_{"userlib"};
  std::vector<std::string> calls_;  // "KIND path relative to root"
  kov::TLibraryLoaders loaders_;

  std::string Rel(const std::string& path) const {
    const std::string r = root_.Dir();
    return path.rfind(r, 0) == 0 ? path.substr(r.size()) : path;
  }
  void SetUp() override {
    kov::Commands.UserLibrary.Reset();
    auto record = [this](const char* kind) {
      return [this, kind](const std::string& folder, const std::string& file) {
        calls_.push_back(std::string(kind) + " " + Rel(folder + file));
      };
    };
    loaders_.LoadDLLRoutines = record("DLL");
    loaders_.LoadExternalProcedure = record("PROC");
    loaders_.LoadExternalFunction = record("FUNC");
    loaders_.LoadLibraryFile = [this](const std::string& p) {
      EXPECT_EQ(kov::Settings.Preferences.AllowEqual, 1);  // "=" allowed while reading
      EXPECT_TRUE(kov::Workspace.LoadingLibrary);
      calls_.push_back("LIB " + Rel(p));
    };
    loaders_.AddTextBookMenu = [this](const std::string& p) { calls_.push_back("TXB " + Rel(p)); };
  }
  kov::TUserLibraryFolders Folders(bool writable = false) {
    kov::TUserLibraryFolders f;
    f.ExeDir = root_.Dir() + "exe/";
    f.ProgramDir = f.ExeDir;
    f.ProgramDirWritable = writable;
    return f;
  }
};

// One folder: the first textbook, then the kinds in their order, then the
// subfolders depth first; names beginning with "." are passed over.
TEST_F(UserLibraryFolderTest, KindsInOrderThenSubfolders) {
  const fs::path lib = root_ / "exe/USERLIB";
  for (const char* f : {"b.TXB", "a.txb", "w.dll", "x.DLP", "y.DLF", "z.FDL", "r.LIB", "m.so",
                        ".hidden.DLF", "notes.txt", "sub/inner.DLF", "sub/deeper/d.DLP",
                        ".private/p.DLF"})
    Touch(lib / f);
  kov::Settings.Preferences.AllowEqual = 0;
  kov::ReadExternals(Folders(), loaders_);
  const std::vector<std::string> expected = {
      "TXB exe/USERLIB/a.txb", "DLL exe/USERLIB/m.so", "DLL exe/USERLIB/w.dll",
      "PROC exe/USERLIB/x.DLP", "FUNC exe/USERLIB/y.DLF", "PROC exe/USERLIB/z.FDL",
      "LIB exe/USERLIB/r.LIB", "FUNC exe/USERLIB/sub/inner.DLF", "PROC exe/USERLIB/sub/deeper/d.DLP"};
  EXPECT_EQ(calls_, expected);
  EXPECT_EQ(kov::Settings.Preferences.AllowEqual, 0);  // restored after the ".LIB" files
  EXPECT_FALSE(kov::Workspace.LoadingLibrary);
  // Only the first textbook of the folder is attached, and only it is
  // offered when the start-up asks which folder's book to use.
  EXPECT_EQ(kov::Commands.UserLibrary.TextbookFiles, (std::vector<std::string>{lib.string() + "/a.txb"}));
  EXPECT_EQ(kov::Commands.UserLibrary.TextbookFileName, lib.string() + "/a.txb");
}

// Holding Ctrl while the program starts loads nothing from the library
// folders (a library that crashes the program while it loads is passed
// over); the scan loads again once the key is let go.
TEST_F(UserLibraryFolderTest, HoldingCtrlLoadsNothing) {
  const fs::path lib = root_ / "exe/USERLIB";
  for (const char* f : {"a.TXB", "w.dll", "y.DLF", "r.LIB", "sub/inner.DLF"}) Touch(lib / f);
  const kov::TModifierKeyState before = kov::CoreHooks().ModifierKeyState;
  kov::CoreHooks().ModifierKeyState = [](int which) { return which == 1; };
  kov::ReadExternals(Folders(), loaders_);
  kov::CoreHooks().ModifierKeyState = before;
  EXPECT_TRUE(calls_.empty()) << calls_.front();
  EXPECT_FALSE(kov::Workspace.LoadingLibrary);
  kov::ReadExternals(Folders(), loaders_);
  EXPECT_EQ(calls_.size(), 5u);
}

// Links back into a folder being scanned, a link to a folder elsewhere, and a
// second name of the same folder: every folder is scanned once and the scan
// ends.
TEST_F(UserLibraryFolderTest, LinksCannotMakeTheScanEndless) {
  const fs::path lib = root_ / "exe/USERLIB";
  Touch(lib / "top.DLF");
  Touch(lib / "sub/inner.DLF");
  Touch(root_ / "elsewhere/far.DLF");
  fs::create_directory_symlink(lib, lib / "sub/back_to_top");
  fs::create_directory_symlink(root_ / "elsewhere", lib / "shortcut");
  fs::create_directory_symlink(root_ / "elsewhere", root_ / "elsewhere/self");
  kov::TUserLibraryFolders f = Folders();
  f.SecondSearchFolder = (root_ / "elsewhere").string();  // already reached through the link
  kov::ReadExternals(f, loaders_);
  const std::vector<std::string> expected = {"FUNC exe/USERLIB/top.DLF",
                                             "FUNC elsewhere/far.DLF",  // by the link's target
                                             "FUNC exe/USERLIB/sub/inner.DLF"};
  EXPECT_EQ(calls_, expected);
}

// The program folder's "USERLIB" is scanned too when it is another folder.
TEST_F(UserLibraryFolderTest, ProgramFolderScannedWhenDifferent) {
  Touch(root_ / "exe/USERLIB/one.DLF");
  Touch(root_ / "prog/USERLIB/two.DLF");
  kov::TUserLibraryFolders f = Folders();
  f.ProgramDir = root_.Dir() + "prog";
  kov::ReadExternals(f, loaders_);
  EXPECT_EQ(calls_, (std::vector<std::string>{"FUNC exe/USERLIB/one.DLF", "FUNC prog/USERLIB/two.DLF"}));
}

// The list file: a line with " N" keeps its file unloaded, a new file gets a
// " Y" line with its path as the folder spells it, a line that differs from
// a file only in case and names no file itself stands for that file and is
// mended to its real name, and the line of a file that is gone is dropped.
TEST_F(UserLibraryFolderTest, ListFileSwitchesFilesOffAndIsKeptUpToDate) {
  const fs::path lib = root_ / "exe/USERLIB";
  Touch(lib / "off.DLF");
  Touch(lib / "on.DLF");
  Touch(lib / "new.DLF");
  const std::string dir = lib.string() + "/";
  {
    std::ofstream list(lib / kov::LibraryManagerFileName);
    list << dir << "off.DLF N\r\n" << LowerDir(dir) << "on.dlf y\r\n" << dir << "gone.DLF Y\r\n";
  }
  kov::ReadExternals(Folders(true), loaders_);
  EXPECT_EQ(calls_, (std::vector<std::string>{"FUNC exe/USERLIB/new.DLF", "FUNC exe/USERLIB/on.DLF"}));
  EXPECT_EQ(ReadLines(lib / kov::LibraryManagerFileName),
            (std::vector<std::string>{dir + "off.DLF N", dir + "on.DLF y", dir + "new.DLF Y"}));
  EXPECT_TRUE(kov::HeadlessUI().Shown.empty());
}

// A line the user wrote without the folder ("sub/off.DLF N", also "./" or
// another letter case) keeps that file unloaded wherever it lies in the
// library folders and stays as written; it is not dropped as naming no file.
TEST_F(UserLibraryFolderTest, AListLineWithoutItsFolderStillSwitchesItsFileOff) {
  const fs::path lib = root_ / "exe/USERLIB";
  Touch(lib / "sub/off.DLF");
  Touch(lib / "sub/on.DLF");
  Touch(lib / "Other.DLF");
  const std::string dir = lib.string() + "/";
  {
    std::ofstream list(lib / kov::LibraryManagerFileName);
    list << "sub/off.DLF N\r\n" << "./OTHER.dlf N\r\n" << "gone/none.DLF N\r\n";
  }
  kov::ReadExternals(Folders(true), loaders_);
  EXPECT_EQ(calls_, (std::vector<std::string>{"FUNC exe/USERLIB/sub/on.DLF"}));
  EXPECT_EQ(ReadLines(lib / kov::LibraryManagerFileName),
            (std::vector<std::string>{"sub/off.DLF N", "./OTHER.dlf N", dir + "sub/on.DLF Y"}));
}

TEST_F(UserLibraryFolderTest, ListFileThatCannotBeWrittenGivesMessage616) {
  const fs::path lib = root_ / "exe/USERLIB";
  Touch(lib / "a.DLF");
  fs::create_directory(lib / kov::LibraryManagerFileName);  // a folder in its place
  kov::ReadExternals(Folders(true), loaders_);
  EXPECT_EQ(calls_.size(), 1u);
  ASSERT_EQ(kov::HeadlessUI().Shown.size(), 1u);
  EXPECT_NE(kov::HeadlessUI().Shown[0].find("An unexpected error was encountered while trying to save file " +
                                            (lib / kov::LibraryManagerFileName).string()),
            std::string::npos);
}

// The user's own list: while it is missing the installation's list is the
// default; what the scan changes goes into the user's file (also when the
// program folder cannot be written), never into the installation's; an
// unchanged list is not written.
TEST_F(UserLibraryFolderTest, TheListIsKeptInTheUsersOwnFile) {
  const fs::path lib = root_ / "exe/USERLIB";
  Touch(lib / "off.DLF");
  Touch(lib / "on.DLF");
  const std::string dir = lib.string() + "/";
  const fs::path installed = lib / kov::LibraryManagerFileName;
  std::ofstream(installed, std::ios::binary) << dir << "off.DLF N\r\n";
  kov::TUserLibraryFolders f = Folders(false);
  f.UserListFile = (root_ / "config" / "kovrix" / kov::LibraryManagerFileName).string();
  kov::ReadExternals(f, loaders_);
  EXPECT_EQ(calls_, std::vector<std::string>{"FUNC exe/USERLIB/on.DLF"}) << "the installation's list is the default";
  EXPECT_EQ(kov::Commands.UserLibrary.LibraryManagerInUse, 1);
  EXPECT_EQ(ReadLines(f.UserListFile), (std::vector<std::string>{dir + "off.DLF N", dir + "on.DLF Y"}));
  EXPECT_EQ(ReadLines(installed), std::vector<std::string>{dir + "off.DLF N"});

  // The user's own list rules from now on; unchanged, it is not written
  // (the blanks after a flag, which a write would drop, stay).
  const std::string own = dir + "off.DLF Y  \r\n" + dir + "on.DLF N\r\n";
  std::ofstream(f.UserListFile, std::ios::binary) << own;
  calls_.clear();
  kov::ReadExternals(f, loaders_);
  EXPECT_EQ(calls_, std::vector<std::string>{"FUNC exe/USERLIB/off.DLF"});
  std::ifstream in(f.UserListFile, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), own);
  EXPECT_TRUE(kov::HeadlessUI().Shown.empty()) << kov::HeadlessUI().Shown.front();
}

// A textbook and a library in the user library, with the user's own list:
// the list names them as they are on disk, so that what it names is found
// again (the library manager's Help, the textbook that the start-up
// attaches); two files alike but for case stay two lines.
TEST_F(UserLibraryFolderTest, TheListNamesEveryFileAsItIsOnDisk) {
  const fs::path lib = root_ / "exe/USERLIB";
  for (const char* f : {"Book1.txb", "Props.lib", "Props.txt", "props.LIB", "sub/Book2.TXB"}) Touch(lib / f);
  kov::TUserLibraryFolders f = Folders(false);
  f.UserListFile = (root_ / "config" / kov::LibraryManagerFileName).string();
  kov::ReadExternals(f, loaders_);
  const std::vector<std::string> lines = ReadLines(f.UserListFile);
  const std::string dir = lib.string() + "/";
  EXPECT_EQ(lines, (std::vector<std::string>{dir + "Book1.txb Y", dir + "Props.lib Y", dir + "props.LIB Y",
                                             dir + "sub/Book2.TXB Y"}));
  for (const std::string& line : lines)
    EXPECT_TRUE(fs::exists(line.substr(0, line.size() - 2))) << line;
  EXPECT_EQ(kov::LibraryHelpFile(dir + "Props.lib"), dir + "Props.txt");
  // With the list in use nothing is offered: the last textbook attached stays.
  EXPECT_TRUE(kov::Commands.UserLibrary.TextbookFiles.empty());
  EXPECT_EQ(kov::Commands.UserLibrary.TextbookFileName, dir + "sub/Book2.TXB");

  // A textbook switched off in the list is not attached.
  std::ofstream(f.UserListFile, std::ios::binary) << dir << "Book1.txb N\r\n";
  calls_.clear();
  kov::ReadExternals(f, loaders_);
  EXPECT_EQ(std::count(calls_.begin(), calls_.end(), "TXB exe/USERLIB/Book1.txb"), 0);
  EXPECT_EQ(kov::Commands.UserLibrary.TextbookFileName, dir + "sub/Book2.TXB");
}

// Two textbooks in one folder while the list is in use: the first is
// attached and nothing is left for the start-up to ask about, at every start.
TEST_F(UserLibraryFolderTest, TwoTextbooksOfAFolderWithTheListAttachTheFirstAndAskNothing) {
  const fs::path lib = root_ / "exe/USERLIB";
  for (const char* f : {"Alpha.TXB", "Beta.TXB"}) Touch(lib / f);
  const std::string dir = lib.string() + "/";
  for (int start = 1; start <= 2; ++start) {
    calls_.clear();
    kov::ReadExternals(Folders(true), loaders_);
    EXPECT_EQ(calls_, std::vector<std::string>{"TXB exe/USERLIB/Alpha.TXB"}) << "start " << start;
    EXPECT_EQ(kov::Commands.UserLibrary.TextbookFileName, dir + "Alpha.TXB");
    EXPECT_TRUE(kov::Commands.UserLibrary.TextbookFiles.empty()) << "start " << start;
  }
  // Both keep their line in the list.
  EXPECT_EQ(ReadLines(lib / kov::LibraryManagerFileName),
            (std::vector<std::string>{dir + "Alpha.TXB Y", dir + "Beta.TXB Y"}));
}

// A line without its folder names a file of the user library, as the
// catalogue's Auto Load reads it: its "N" keeps the file from loading, in
// any letter case, and the list keeps the choice under the file's full name
// (the line was not matched: the file loaded and the choice was lost).
TEST_F(UserLibraryFolderTest, ARelativeLineNamesAFileOfTheUserLibrary) {
  const fs::path lib = root_ / "exe/USERLIB";
  Touch(lib / "PUMPS/PUMPS.lib");
  Touch(lib / "on.DLF");
  kov::TUserLibraryFolders f = Folders(false);
  f.UserListFile = (root_ / "config" / kov::LibraryManagerFileName).string();
  fs::create_directories(root_ / "config");
  std::ofstream(f.UserListFile, std::ios::binary) << "PUMPS/PUMPS.LIB N\r\n./on.DLF N\r\n";
  kov::ReadExternals(f, loaders_);
  EXPECT_TRUE(calls_.empty()) << calls_.front();
  // The lines keep the form the user gave them.
  EXPECT_EQ(ReadLines(f.UserListFile), (std::vector<std::string>{"PUMPS/PUMPS.LIB N", "./on.DLF N"}));
}

TEST_F(UserLibraryFolderTest, HelpMenuListsEachFileOnceSortedAndCaptioned) {
  kov::BuildLibraryHelpMenu({
      {"PUMP", "/lib/pumps/Pumps.chm"},
      {"FAN", "/lib/pumps/Pumps.chm"},         // the same file once
      {"LIBROUTINE", "$"},                     // placeholder: no help file
      {"CURVEFIT1D", "/lib/fit/curvefit.pdf", true},
      {"HX", "/lib/hx/HeatExchangers.htm"},
      {"OLD", "/lib/old/Legacy.HLP"},
  });
  EXPECT_EQ(kov::Commands.UserLibrary.LibraryHelpFiles,
            (std::vector<std::string>{"/lib/hx/HeatExchangers.htm", "/lib/old/Legacy.HLP",
                                      "/lib/pumps/Pumps.chm"}));
  ASSERT_EQ(kov::Commands.UserLibrary.LibraryHelpMenu.size(), 3u);
  EXPECT_EQ(kov::Commands.UserLibrary.LibraryHelpMenu[0].Caption, "HeatExchangers");
  EXPECT_EQ(kov::Commands.UserLibrary.LibraryHelpMenu[1].Caption, "Legacy");
  EXPECT_EQ(kov::Commands.UserLibrary.LibraryHelpMenu[2].Caption, "Pumps");
  EXPECT_EQ(kov::Commands.UserLibrary.LibraryHelpMenu[2].Tag, 2);
}

// A help file whose name has an accented letter (the file system's UTF-8) is
// captioned in the program's text, which the menu shows: "myl\xE4b", not the
// two bytes of the "ä" as "Ã¤". The file itself keeps the name it has.
TEST_F(UserLibraryFolderTest, HelpMenuCaptionsAnAccentedFileNameAsItIsWritten) {
  const std::string file = "/lib/sub \xC3\xBC/myl\xC3\xA4" "b.chm";
  kov::BuildLibraryHelpMenu({{"DBL", file}});
  ASSERT_EQ(kov::Commands.UserLibrary.LibraryHelpMenu.size(), 1u);
  EXPECT_EQ(kov::Commands.UserLibrary.LibraryHelpMenu[0].Caption, "myl\xE4" "b");
  EXPECT_EQ(kov::Commands.UserLibrary.LibraryHelpFiles, std::vector<std::string>{file});
}

}  // namespace
