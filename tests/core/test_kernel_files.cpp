// A name the user types or a document gives may be a kernel file (/proc,
// /sys): it looks like a regular file of no size, and a read of some of them
// waits for ever (/proc/kmsg). None of them is read as a user's file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "TestTempFolder.h"
#include "core/BinaryIO.h"
#include "core/FileReplace.h"

using namespace kov;

TEST(KernelFiles, AKernelFileIsNoUsersFile) {
  EXPECT_FALSE(NonRegularFileKind("/proc/kmsg").empty());
  EXPECT_FALSE(NonRegularFileKind("/proc/self/status").empty());
  std::vector<uint8_t> bytes;
  int io = 0;
  EXPECT_FALSE(ReadFileBytes("/proc/self/status", bytes, io));
  EXPECT_TRUE(bytes.empty());
  kovtest::TTempFolder tmp("kernel_files");
  std::ofstream(tmp / "plain.txt") << "x = 1\n";
  EXPECT_TRUE(NonRegularFileKind((tmp / "plain.txt").string()).empty());
  EXPECT_TRUE(ReadFileBytes((tmp / "plain.txt").string(), bytes, io));
  std::string text;
  EXPECT_FALSE(ReadWholeFile("/proc/self/status", text));
  EXPECT_TRUE(ReadWholeFile((tmp / "plain.txt").string(), text));
  EXPECT_EQ(text, "x = 1\n");
}

// sysfs is not mounted on every machine (a container may lack it).
TEST(KernelFiles, ASysfsFileIsNoUsersFile) {
  std::error_code ec;
  if (!std::filesystem::exists("/sys/kernel/notes", ec)) GTEST_SKIP() << "/sys is not mounted here";
  EXPECT_FALSE(NonRegularFileKind("/sys/kernel/notes").empty());
}
