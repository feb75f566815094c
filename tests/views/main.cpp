#include <gtest/gtest.h>

#include "app/StartUp.h"
#include "app/Workspace.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  kov::InstallEngineHooks();
  // A test run by itself finds the main program as after start-up.
  kov::InitProblems();
  const int result = RUN_ALL_TESTS();
  // The problem records outlive the tests that made them: free them so that a
  // leak checker sees only what was really lost.
  kov::DisposeAllProblems();
  return result;
}
