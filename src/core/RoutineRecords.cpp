#include "core/RoutineRecords.h"

#include "core/TextUtil.h"
#include "core/WorkspaceState.h"

namespace kov {

TRoutineRec* Routine(int32_t n) {
  return n >= 1 && n <= Workspace.RoutineCount
             ? Workspace.RoutineTable[static_cast<size_t>(n)].get()
             : nullptr;
}

int32_t FindRoutine(const std::string& key) {
  const std::string k = UpperAscii(key.substr(0, MaxNameLength));
  for (int32_t i = 1; i <= Workspace.RoutineCount; ++i)
    if (Workspace.RoutineTable[static_cast<size_t>(i)] &&
        Workspace.RoutineTable[static_cast<size_t>(i)]->Key == k)
      return i;
  return 0;
}

}  // namespace kov
