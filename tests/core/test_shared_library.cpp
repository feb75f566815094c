// Opening a library of outside routines: a name that is no regular file (a
// named pipe, a folder, a kernel file) is refused at once with a message
// that says what it is, and the program does not wait on it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>

#include "TestTempFolder.h"
#include "core/SharedLibrary.h"

using namespace kov;

TEST(SharedLibraryTest, ANameThatIsNoRegularFileIsRefusedAtOnce) {
  kovtest::TTempFolder tmp("sharedlib");
  const std::string pipe = tmp.Dir() + "routines \xc3\xa9.dlf";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  struct TCase {
    std::string path, kind;
  } cases[] = {{pipe, "named pipe"}, {tmp.Dir(), "folder"}, {"/proc/self/status", "kernel file"}};
  for (const TCase& c : cases) {
    TSharedLibrary library;
    auto opened = std::async(std::launch::async, [&] { return library.Open(c.path); });
    // The refusal takes microseconds; half a minute is waited for it however
    // busy the machine (a wait for a writer takes no processor time).
    if (opened.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
      // It waits for a writer: give it one, so that the test ends.
      const int fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) close(fd);
      opened.wait();
      ADD_FAILURE() << c.path << ": the opening waited on the file";
      continue;
    }
    EXPECT_FALSE(opened.get()) << c.path;
    EXPECT_NE(library.Error().find(c.kind), std::string::npos) << c.path << ": " << library.Error();
  }
}

#include "core/UserInterface.h"

// What the batch echoes on stderr while it starts (a library that cannot be
// loaded, say) is a text for people: UTF-8, as every other line it prints,
// not the program's Windows-1252 bytes.
TEST(SharedLibraryTest, TheStartUpEchoIsUtf8) {
  THeadlessInterface ui;
  ui.EchoToStderr = true;
  testing::internal::CaptureStderr();
  ui.AppendRunLog("Error: /tmp/ol \xe9/fifo.dlf is a named pipe");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: /tmp/ol \xc3\xa9/fifo.dlf is a named pipe\n");
}
