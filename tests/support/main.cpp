// The one main of the engine's test programs (test_<folder>).
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>

#include "TestTempFolder.h"
#include "app/CommandState.h"
#include "app/StartUp.h"
#include "app/Workspace.h"

namespace {

// Every test starts from the program's starting state, whatever the tests
// before it left behind (a batch engine started, settings changed, a problem
// current, lines in the headless interface's run log and messages, a macro's
// working folder, which may since have been removed), so that it passes
// alone, in any order and after any other test, as the window tests' frame
// fixture does.
class StartFromTheStartingState : public ::testing::EmptyTestEventListener {
 public:
  StartFromTheStartingState() : folder_(std::filesystem::current_path()) {}

 private:
  void OnTestStart(const ::testing::TestInfo&) override {
    std::filesystem::current_path(folder_);
    kov::ResetEngineState();
  }
  const std::filesystem::path folder_;
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // No test reads or writes the settings of the user who runs it (the
  // report settings, the library list): the user's settings folder is one
  // of the test program's own, and so is that of the tools it runs.
  const kovtest::TTempFolder config("config");
  ::setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
  kov::InstallEngineHooks();
  ::testing::UnitTest::GetInstance()->listeners().Append(new StartFromTheStartingState);
  const int result = RUN_ALL_TESTS();
  // The problem records outlive the last test: free them so that a leak
  // checker sees only what was really lost.
  kov::DisposeAllProblems();
  return result;
}
