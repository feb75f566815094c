// The one whole-file writer: a failed write keeps the old file and leaves no
// temporary file behind, a target that is not a regular file is refused
// without being opened, and the message of a failure names the file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "TestTempFolder.h"
#include "Unprivileged.h"
#include "core/BinaryIO.h"
#include "core/FileReplace.h"
#include "core/MessageNumbers.h"
#include "core/TextUtil.h"

using namespace kov;
namespace fs = std::filesystem;

namespace {

std::string Contents(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void Put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

size_t EntriesIn(const fs::path& folder) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++n;
  return n;
}

}  // namespace

TEST(FileReplace, FullDiskKeepsTheOldFileAndLeavesNoTemporaryFile) {
  kovtest::TTempFolder dir("replace_full");
  const fs::path file = dir / "tab.txt";
  Put(file, "old table\n");
  const std::string big(10000, 'x');
  SimulateFullDiskAfter(4096);
  int io = 0;
  const bool written = WriteFileReplacing(file.string(), big, io);
  const bool appended = AppendFileReplacing(file.string(), big, io);
  SimulateFullDiskAfter(SIZE_MAX);
  EXPECT_FALSE(written);
  EXPECT_FALSE(appended);
  EXPECT_EQ(io, 101);
  EXPECT_EQ(Contents(file), "old table\n");
  EXPECT_EQ(EntriesIn(dir.Path()), 1u) << "a temporary file was left in the folder";
}

// One rule for every kind of target that is not a regular file: refused
// before anything is opened (a named pipe would block an open for writing
// until a reader comes), and left as it was.
TEST(FileReplace, RefusesEveryTargetThatIsNotARegularFile) {
  kovtest::TTempFolder dir("replace_kinds");
  const fs::path real = dir / "real.txt";
  Put(real, "the linked file\n");
  fs::create_symlink(real, dir / "link.txt");
  fs::create_symlink(dir / "nowhere.txt", dir / "dangling.txt");
  ASSERT_EQ(::mkfifo((dir / "pipe.png").c_str(), 0600), 0);
  fs::create_directory(dir / "folder.pdf");
  struct Case {
    std::string target;
    std::string kind;
    fs::file_type type;
  } cases[] = {
      {(dir / "link.txt").string(), "a symbolic link", fs::file_type::symlink},        // not written through
      {(dir / "dangling.txt").string(), "a symbolic link", fs::file_type::symlink},    // nor made at its end
      {(dir / "pipe.png").string(), "a named pipe", fs::file_type::fifo},              // would block
      {(dir / "folder.pdf").string(), "a folder", fs::file_type::directory},
      {"/dev/null", "a device", fs::file_type::character},                             // "success" with nothing kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    int io = 0;
    EXPECT_FALSE(WriteFileReplacing(c.target, std::string("new"), io));
    EXPECT_EQ(io, IONotRegularFile);
    EXPECT_FALSE(AppendFileReplacing(c.target, std::string("new"), io));
    EXPECT_EQ(io, IONotRegularFile);
    EXPECT_EQ(fs::symlink_status(c.target).type(), c.type);
    std::string text;
    EXPECT_EQ(WriteFailureMessage(c.target, IONotRegularFile, text), msgNotRegularFile);
    EXPECT_NE(text.find(c.target), std::string::npos) << text;
    EXPECT_NE(text.find(c.kind), std::string::npos) << text;
  }
  EXPECT_EQ(Contents(real), "the linked file\n");
  EXPECT_FALSE(fs::exists(dir / "nowhere.txt"));
}

TEST(FileReplace, AFolderThatCannotBeMadeIsAFailureNamingTheFile) {
  kovtest::TTempFolder dir("replace_denied");
  // A path below a regular file cannot be made by anyone, root included.
  Put(dir / "plain", "x");
  const std::string below = (dir / "plain" / "out.KOV").string();
  int io = 0;
  EXPECT_FALSE(WriteFileReplacing(below, std::string("doc"), io));
  std::string text;
  EXPECT_EQ(WriteFailureMessage(below, io, text), msgCannotWriteFile);
  EXPECT_NE(text.find(below), std::string::npos) << text;
}

TEST(FileReplace, AFolderWithoutWritePermissionKeepsTheOldFile) {
  // Folder permissions hold for anyone but root: as root the write runs as
  // an unprivileged user, on a folder handed to that user.
  kovtest::TTempFolder dir("replace_locked");
  const fs::path locked = dir / "locked";
  fs::create_directory(locked);
  Put(locked / "out.KOV", "old document");
  kovtest::HandToUnprivilegedUser({dir.Path()});
  const std::string failure = kovtest::RunUnprivileged([&]() -> std::string {
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    int io = 0;
    const bool written = WriteFileReplacing((locked / "out.KOV").string(), std::string("new"), io);
    fs::permissions(locked, fs::perms::owner_all);
    if (written) return "the write into a read-only folder succeeded";
    if (io != 5) return "the failure's code is " + std::to_string(io) + ", not 5 (access denied)";
    return "";
  });
  EXPECT_EQ(failure, "");
  EXPECT_EQ(Contents(locked / "out.KOV"), "old document");
}

TEST(FileReplace, TheMessageOfAFullDiskNamesTheFileAndSaysWhy) {
  std::string text;
  EXPECT_EQ(WriteFailureMessage("/data/out.KOV", 101, text), msgCannotWriteFile);
  EXPECT_EQ(text,
            "Can not write to /data/out.KOV.  Check the file name and ensure the disk is not "
            "write-protected.  Unable to complete writing the file:  Disk full");
}

// A file the user protected is not replaced by any of the writers, although
// its folder would let a new file be renamed over it; the write bits decide
// for root too, whom access() lets write anything.
TEST(FileReplace, AWriteProtectedFileIsRefusedByEveryWriter) {
  kovtest::TTempFolder dir("replace_protected");
  const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  struct Case {
    const char* what;
    std::function<bool(const std::string&, int&)> write;
  } cases[] = {
      {"whole", [](const std::string& f, int& io) { return WriteFileReplacing(f, std::string("new"), io); }},
      {"append", [](const std::string& f, int& io) { return AppendFileReplacing(f, std::string("new"), io); }},
      {"log", [](const std::string& f, int& io) {
         std::FILE* log = OpenLogFile(f, io);
         if (log) std::fclose(log);
         return log != nullptr;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = dir / (std::string(c.what) + ".txt");
    Put(file, "protected\n");
    fs::permissions(file, readOnly);
    int io = 0;
    EXPECT_FALSE(c.write(file.string(), io));
    EXPECT_EQ(io, 5);
    EXPECT_EQ(Contents(file), "protected\n");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, readOnly);
    std::string text;
    EXPECT_EQ(WriteFailureMessage(file.string(), io, text), msgCannotWriteFile);
    EXPECT_NE(text.find(file.string()), std::string::npos) << text;
    // A file with a write bit is written as before.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(c.write(file.string(), io));
  }
  EXPECT_EQ(EntriesIn(dir.Path()), 3u) << "a temporary file was left in the folder";
}

// Every writer and reader takes the file system's name and reaches the file
// of exactly those bytes: a UTF-8 name, one whose bytes are not UTF-8 (a
// file another program made), and a name from the program's text after
// TextFileName (whose bytes "\xC3\xA9" would be another name as they are). A
// failure's message shows the name as the program's text.
TEST(FileReplace, EveryWriterAndReaderUsesTheNameAsTheFileSystemHasIt) {
  kovtest::TTempFolder dir("replace_names");
  const fs::path folder = dir / "Mes Donn\xC3\xA9" "es";
  struct TCase {
    const char* What;
    std::string Name, Log;  // leaf names in Folder
    std::string Shown;      // the failure's message holds it
  } const cases[] = {
      {"UTF-8", "L\xC3\xB6sung.txt", "Protokoll \xC3\x84.log", "Mes Donn\xE9" "es/L\xF6sung.txt"},
      {"not UTF-8", "caf\xE9.txt", "Protokoll \xC4.log", "Mes Donn\xE9" "es/caf?.txt"},
      {"text whose bytes are UTF-8", TextFileName("\xC3\xA9.csv"), TextFileName("Ma\xDF\xB2.log"),
       "Mes Donn\xE9" "es/\xC3\xA9.csv"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string name = folder.string() + "/" + c.Name;
    int io = 0;
    ASSERT_TRUE(WriteFileReplacing(name, std::string("a\n"), io));
    EXPECT_EQ(Contents(folder / c.Name), "a\n");
    ASSERT_TRUE(AppendFileReplacing(name, std::string("b\n"), io));
    ASSERT_TRUE(AppendToRegularFile(name, std::string("c\n"), io));
    EXPECT_EQ(Contents(folder / c.Name), "a\nb\nc\n");
    EXPECT_TRUE(NonRegularFileKind(name).empty());
    EXPECT_FALSE(IsWriteProtectedFile(name));
    std::string read;
    ASSERT_TRUE(ReadWholeFile(name, read));
    EXPECT_EQ(read, "a\nb\nc\n");
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadFileBytes(name, bytes, io));
    EXPECT_EQ(bytes.size(), 6u);
    if (std::FILE* f = OpenLogFile(folder.string() + "/" + c.Log, io)) {
      std::fputs("x", f);
      std::fclose(f);
    }
    EXPECT_TRUE(fs::exists(folder / c.Log));
    EXPECT_EQ(EntriesIn(folder), 2u) << "a name was changed on its way";
    std::string message;
    WriteFailureMessage(name, 5, message);
    EXPECT_NE(message.find(c.Shown), std::string::npos) << message;
  }
}
