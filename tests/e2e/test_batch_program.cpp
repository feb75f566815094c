// kovsolve is the program without windows: it loads no widget, multimedia or
// network library, and still paints every kind of plot into a picture when a
// macro saves one.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "E2eSupport.h"

namespace {

using kovtest::ReadAll;
using kovtest::RunCommand;
using kovtest::RunKovsolve;
using kovtest::TTempFolder;

TEST(BatchProgram, LoadsNoQtLibrary) {
  TTempFolder folder("batch_program_ldd");
  const kovtest::TToolRun r = RunCommand("ldd " + std::string(KOVSOLVE_PATH), folder);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Each of these drags dozens more into every start; the painter that
  // needs them is loaded only by a run that paints.
  for (const char* library : {"Qt6", "dbus", "Widgets", "Multimedia", "Network", "PrintSupport", "OpenGL"})
    EXPECT_EQ(r.out.find(library), std::string::npos) << library << "\n" << r.out;
}

// A one-line solve maps little of the program: the code a batch run executes
// sits together (the link order of tools/kovsolve-link-order.txt), and only
// what the painter module names is exported. The check guards both: its peak
// resident memory stays under 8 MiB (about 6 MiB now); it took 9.7 MiB when
// the code that start-up runs lay spread over the program's six megabytes
// and every engine symbol was exported.
TEST(BatchProgram, AOneLineSolveStaysSmall) {
  TTempFolder folder("batch_program_small");
  {
    std::ofstream t(folder / "x.txt");
    t << "x = 1\n";
  }
  const std::string text = folder.Dir() + "x.txt";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDOUT_FILENO);
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    execl(KOVSOLVE_PATH, KOVSOLVE_PATH, text.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // The peak of the program's own memory, read as it is about to exit (the
  // resource usage of a child counts what the fork copied of this test too).
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);  // stopped at the exec
  ASSERT_TRUE(WIFSTOPPED(status)) << status;
  ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACEEXIT);
  ptrace(PTRACE_CONT, child, nullptr, nullptr);
  long peakKiB = -1;
  while (waitpid(child, &status, 0) == child && WIFSTOPPED(status)) {
    int signal = WSTOPSIG(status);
    if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
      std::ifstream proc("/proc/" + std::to_string(child) + "/status");
      for (std::string line; std::getline(proc, line);)
        if (line.rfind("VmHWM:", 0) == 0) peakKiB = std::stol(line.substr(6));
      signal = 0;
    }
    ptrace(PTRACE_CONT, child, nullptr, signal);
  }
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ASSERT_GT(peakKiB, 0);
  EXPECT_LT(peakKiB, 8 * 1024) << peakKiB << " KiB at the peak";
}

// A kovsolve without its painter module still solves, and a picture it
// cannot paint is an error that names the module, never a crash.
TEST(BatchProgram, WithoutItsPainterASavedPlotIsAnErrorNamingIt) {
  TTempFolder folder("batch_program_no_painter");
  const std::filesystem::path alone = folder / "kovsolve";
  std::error_code ec;
  std::filesystem::create_hard_link(KOVSOLVE_PATH, alone, ec);
  if (ec) std::filesystem::copy_file(KOVSOLVE_PATH, alone);
  {
    std::ofstream m(folder / "p.emf");
    m << "UNITS K KPA MASS KJ\nPROPPLOT STEAM TS 2 101.325 1000 1 0.1\nSAVEPLOT 1 'p.png'\n";
  }
  {
    std::ofstream t(folder / "x.txt");
    t << "x = 1\n";
  }
  const kovtest::TToolRun solved = RunCommand(alone.string() + " " + folder.Dir() + "x.txt", folder);
  EXPECT_EQ(solved.exitCode, 0) << solved.err;
  EXPECT_NE(solved.out.find("x=1"), std::string::npos) << solved.out;
  const kovtest::TToolRun r = RunCommand(alone.string() + " --macro " + folder.Dir() + "p.emf", folder);
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("Could not load library file " + folder.Dir() + "kovpaint.so"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(folder / "p.png"));
}

// The width and height a PNG file's header gives; 0 x 0 when it is no PNG.
struct TPngSize {
  uint32_t Width = 0, Height = 0;
};
TPngSize PngSize(const std::string& bytes) {
  static const char signature[] = "\x89PNG\r\n\x1a\n";
  if (bytes.size() < 24 || bytes.compare(0, 8, signature, 8) != 0 || bytes.compare(12, 4, "IHDR") != 0) return {};
  auto big = [&](size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  return {big(16), big(20)};
}

// A 3-D plot of the X-Y-Z tour's table is painted from its record, where the
// batch run has no widget application to make its viewer.
TEST(BatchProgram, AThreeDPlotIsSavedAsAPicture) {
  TTempFolder folder("batch_program_3d");
  std::filesystem::copy_file(std::string(KOV_EXAMPLES_DIR) + "/xyz_tour.KOV", folder / "xyz_tour.KOV");
  {
    std::ofstream m(folder / "c3d.emf");
    m << "OPEN xyz_tour.KOV\nNEWCONTOURPLOT TABLE=PAR1 X=x Y=y Z=z TYPE=\nSAVEPLOT 0 'c3d.png'\n";
  }
  const kovtest::TToolRun r = RunKovsolve("--macro " + folder.Dir() + "c3d.emf", folder);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string png = ReadAll(folder.Dir() + "c3d.png");
  const TPngSize size = PngSize(png);
  EXPECT_GT(size.Width, 100u);
  EXPECT_GT(size.Height, 100u);
  // A surface of many shades, not an empty frame: an empty white picture of
  // that size compresses to a few hundred bytes.
  EXPECT_GT(png.size(), 8000u) << png.size();
}

}  // namespace
