// The document named on the command line, as the start-up opens it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "FrameTest.h"
#include "TestTempFolder.h"
#include "app/CommandState.h"
#include "app/ui/MainFrame.h"
#include "app/ui/ProgramStart.h"
#include "core/EquationEditor.h"
#include "core/RunState.h"

using namespace kov;

namespace {

class StartDocumentTest : public kovtest::FrameTest {
 protected:
  void TearDown() override {
    std::error_code ec;
    std::filesystem::current_path(saved, ec);
    FrameTest::TearDown();
  }
  std::filesystem::path saved = std::filesystem::current_path();
};

}  // namespace

// A name relative to the folder the program was started in is the same file
// after the start-up has moved into the document's folder.
TEST_F(StartDocumentTest, ARelativeNameIsOpenedFromTheStartingFolder) {
  kovtest::TTempFolder dir("start_document");
  std::filesystem::create_directory(dir / "docs");
  std::ofstream(dir / "docs" / "x.txt", std::ios::binary) << "x = 4\n";
  std::filesystem::current_path(dir.Path());
  delete frame;
  frame = nullptr;
  TProgramStart start;
  start.Interactive = false;
  start.Options.ShowSplash = false;
  start.Options.StartDocumentName = "docs/x.txt";
  frame = StartProgram(start);
  kovtest::FlushEvents();
  const std::filesystem::path expected = std::filesystem::canonical(dir / "docs" / "x.txt");
  EXPECT_EQ(std::filesystem::weakly_canonical(Commands.Document.DocumentFileName), expected);
  EXPECT_EQ(EquationEditor().Text(), "x = 4\n");
  EXPECT_EQ(std::filesystem::canonical(std::filesystem::current_path()), expected.parent_path());
}
