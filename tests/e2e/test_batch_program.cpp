// kovsolve is the program without windows: it loads no widget, multimedia or
// network library, and still paints every kind of plot into a picture when a
// macro saves one.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "E2eSupport.h"

namespace {

using kovtest::ReadAll;
using kovtest::RunCommand;
using kovtest::RunKovsolve;
using kovtest::TTempFolder;

TEST(BatchProgram, LoadsNoWindowsLibrary) {
  TTempFolder folder("batch_program_ldd");
  const kovtest::TToolRun r = RunCommand("ldd " + std::string(KOVSOLVE_PATH), folder);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // A library of these families drags dozens more into every start. (The
  // bus library may still come with Qt Gui itself, which paints the pictures.)
  for (const char* library : {"Qt6Widgets", "Qt6Multimedia", "Qt6Network", "Qt6PrintSupport", "Qt6OpenGL"})
    EXPECT_EQ(r.out.find(library), std::string::npos) << library << "\n" << r.out;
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
