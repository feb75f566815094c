#include "core/RoutineRecords.h"

#include "core/TextUtil.h"

namespace kov {

int32_t CurrentRoutine = 0;
std::array<std::unique_ptr<TRoutineRec>, MaxRoutines + 1> RoutineTable{};
int32_t RoutineCount = 0;

TRoutineRec* Routine(int32_t n) {
  return n >= 1 && n <= RoutineCount ? RoutineTable[static_cast<size_t>(n)].get() : nullptr;
}

int32_t FindRoutine(const std::string& key) {
  const std::string k = UpperAscii(key.substr(0, MaxNameLength));
  for (int32_t i = 1; i <= RoutineCount; ++i)
    if (RoutineTable[static_cast<size_t>(i)] && RoutineTable[static_cast<size_t>(i)]->Key == k) return i;
  return 0;
}

}  // namespace kov
