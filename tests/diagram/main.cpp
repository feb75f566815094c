#include <gtest/gtest.h>

#include "app/StartUp.h"
#include "app/Workspace.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  kov::InstallEngineHooks();
  const int result = RUN_ALL_TESTS();
  kov::DisposeAllProblems();
  return result;
}
