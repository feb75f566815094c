#include <gtest/gtest.h>

#include "app/StartUp.h"
#include "app/Workspace.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  kov::InstallEngineHooks();
  const int result = RUN_ALL_TESTS();
  // The problem records outlive the tests that made them: free them so that a
  // leak checker sees only what was really lost.
  kov::DisposeAllProblems();
  return result;
}
