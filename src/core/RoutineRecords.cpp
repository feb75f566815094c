#include "core/RoutineRecords.h"

#include "core/CodeWords.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"

namespace kov {

TRoutineRec* Routine(int32_t n) {
  return n >= 1 && n <= Workspace.RoutineCount
             ? Workspace.RoutineTable[static_cast<size_t>(n)].get()
             : nullptr;
}

int32_t FindRoutine(const std::string& key) {
  const std::string k = NameKey(key.substr(0, MaxNameLength));
  for (int32_t i = 1; i <= Workspace.RoutineCount; ++i)
    if (Workspace.RoutineTable[static_cast<size_t>(i)] &&
        Workspace.RoutineTable[static_cast<size_t>(i)]->Key == k)
      return i;
  return 0;
}

std::vector<bool> CompilerMadeLocals(const TRoutineRec& r) {
  std::vector<bool> made(r.Locals.size(), false);
  if (r.IsProcedure() && !made.empty()) made[0] = true;
  // A PRINT statement is compiled as print@ := print(...); "@" is no
  // character of a name the user can write.
  for (size_t i = 0; i < r.Locals.size(); ++i)
    if (r.Locals[i].Key == "PRINT@") made[i] = true;
  // CALL ERROR and CALL WARNING compile as an assignment to a local of their
  // own name: local := ERROR(...).
  for (const auto& e : r.Statements) {
    const std::vector<int32_t>& code = e->Code;
    if (code.size() >= 4 && code[0] == cwLocal && code[1] >= 0 && static_cast<size_t>(code[1]) < made.size() &&
        code[code.size() - 2] == fwErrorWarning && code.back() == opEquals)
      made[static_cast<size_t>(code[1])] = true;
  }
  return made;
}

}  // namespace kov
