/*
 * Keeps a record of which problems and routines are being evaluated, remembers the results of
 * routine calls, and checks the sizes of array arguments. The traceback list has its newest entry
 * at the front, and entering something already listed drops the entries in front of it. For the
 * memo, a lookup comes before the evaluation: a hit restores the locals and repeats the warnings,
 * while a miss picks the slot that the later store fills. Slots hold for one table run and are
 * emptied when the run number has changed.
 */
#include "solver/Traceback.h"

#include <new>

#include "core/RoutineRecords.h"
#include "core/Globals.h"
#include "core/Problems.h"
#include "core/RunState.h"
#include "core/Services.h"
#include "core/WorkspaceState.h"
#include "solver/SolveState.h"

namespace kov {

void TracebackPush(const TTracebackRecord& record) {
  // A full list is emptied before the push, so it never holds more than 200.
  if (Solving.TracebackList.size() >= MaxTracebackRecords) Solving.TracebackList.clear();
  try {
    Solving.TracebackList.insert(Solving.TracebackList.begin(), record);
  } catch (const std::bad_alloc&) {
    // A traceback is a diagnostic aid: losing it must never stop an evaluation.
    Solving.TracebackList.clear();
  }
}

void ClearTraceback() {
  Solving.TracebackList.clear();
  Solving.TracebackList.shrink_to_fit();
}

// A routine is recognised by its index alone, a problem by its pointer together with routine
// number 0. Entering the one already at the front only updates its equation, so stepping through
// its statements adds no records.
void TracebackEnter(TProblemRec* problem, int32_t routine, int32_t callNumber,
                    TEquationRec* equation) {
  auto same = [&](const TTracebackRecord& t) {
    return routine > 0 ? t.Routine == routine : (t.Routine == 0 && t.Problem == problem);
  };
  if (!Solving.TracebackList.empty()) {
    if (same(Solving.TracebackList.front())) {
      Solving.TracebackList.front().Equation = equation;
      return;
    }
    for (size_t i = 1; i < Solving.TracebackList.size(); ++i) {
      // With the list C, B, A (newest first), entering B finds i = 1, erases C and leaves B, A.
      if (!same(Solving.TracebackList[i])) continue;
      // The calls in front of it have returned.
      Solving.TracebackList.erase(Solving.TracebackList.begin(),
                                  Solving.TracebackList.begin() + static_cast<long>(i));
      Solving.TracebackList.front().Equation = equation;
      return;
    }
  }
  TTracebackRecord t;
  t.Problem = problem;
  t.Routine = routine;
  t.CallNumber = callNumber;
  t.Equation = equation;
  t.LibraryFlag = problem ? problem->Model.Library : 0;
  t.PrivateFlag = problem ? problem->Model.Private : 0;
  if (const TRoutineRec* r = Routine(routine)) {
    t.CalledName = r->Name;
    t.Kind = routine;
  } else if (problem) {
    t.CalledName = problem->Model.Name;
  }
  TracebackPush(t);
}

// ---- Function result memo -------------------------------------------------------------

namespace {

// The recorded warnings can stay, because they are read only after a slot with values has matched.
void FreeAllSlots(TRoutineRec* r) {
  for (auto& slot : r->MemoSlots) {
    slot.clear();
    slot.shrink_to_fit();
  }
  r->CurrentSlot = 1;
  r->MemoRun = Run.TableRunNumber;
}

Extended MainValue(int32_t var) {
  const TVariableRec* v = Workspace.MainProblem ? Workspace.MainProblem->Var(var) : nullptr;
  return v ? v->Value : BlankValue;
}

}  // namespace

// A slot matches when the inputs and the main-problem variables the routine uses equal the values
// stored with it. The comparison is exact, with no tolerance.
bool MemoSlotMatches(int32_t routineIndex, int32_t slot) {
  TRoutineRec* r = Routine(routineIndex);
  if (!r) return false;
  if (r->MemoRun != Run.TableRunNumber) {
    FreeAllSlots(r);
    r->MemoHit = 0;
    return false;
  }
  bool match = !(r->MemoOff || r->CallsLinkedRoutine || slot < 1 || slot > MemoSlotCount || r->CallCounter == 0);
  const std::vector<Extended>* copy = match ? &r->MemoSlots[static_cast<size_t>(slot)] : nullptr;
  // An empty slot holds no result, and a different size means the locals are no longer those that
  // were stored.
  if (match && (copy->empty() || copy->size() != r->Locals.size())) match = false;
  for (size_t i = 0; match && i < r->Locals.size(); ++i) {
    const TLocalVarRec& l = r->Locals[i];
    const Extended c = (*copy)[i];
    // With InputCount 2, locals numbered 1 and 2 are compared by their own value, and one numbered
    // -7 with main variable 7. Locals that fit none of the three cases are results or work values
    // and do not decide the match.
    if (l.Number >= 1 && l.Number <= r->InputCount && !(l.Value == c)) match = false;
    else if (l.CommonVar > 0 && !(MainValue(l.CommonVar) == c)) match = false;
    else if (l.Number < 0 && !(MainValue(-l.Number) == c)) match = false;
  }
  r->MemoHit = match ? 1 : 0;
  return match;
}

bool FindMemoSlot(int32_t routineIndex) {
  TRoutineRec* r = Routine(routineIndex);
  if (!r) return false;
  if (r->MemoRun != Run.TableRunNumber) FreeAllSlots(r);
  for (int32_t slot = 1; slot <= MemoSlotCount; ++slot) {
    if (!MemoSlotMatches(routineIndex, slot)) continue;
    // Every local comes back, not only the result: the outputs of a
    // Procedure are read from them, and the slot need not be the last call.
    const std::vector<Extended>& values = r->MemoSlots[static_cast<size_t>(slot)];
    for (size_t i = 0; i < values.size() && i < r->Locals.size(); ++i) r->Locals[i].Value = values[i];
    // The routine's statements are not run on a hit, so their warnings would be lost without this.
    RaiseRecordedWarnings(r->MemoWarnings[static_cast<size_t>(slot)]);
    if (r->MemoUserWarned[static_cast<size_t>(slot)]) Solving.UserErrorRaised = 1;
    return true;
  }
  // When no slot is empty, slot 1 is overwritten.
  r->CurrentSlot = 1;
  for (int32_t slot = 1; slot <= MemoSlotCount; ++slot)
    if (r->MemoSlots[static_cast<size_t>(slot)].empty()) {
      r->CurrentSlot = slot;
      break;
    }
  return false;
}

// Expects CurrentSlot as the failed lookup left it, and the locals still holding the inputs of
// this call, since later matches compare against them.
void StoreMemo(int32_t routineIndex, const TWarningRecord& warnings, bool userWarned) {
  TRoutineRec* r = Routine(routineIndex);
  if (!r || r->MemoOff) return;
  if (r->CurrentSlot < 1 || r->CurrentSlot > MemoSlotCount) r->CurrentSlot = 1;
  const size_t slot = static_cast<size_t>(r->CurrentSlot);
  try {
    std::vector<Extended>& values = r->MemoSlots[slot];
    values.resize(r->Locals.size());
    for (size_t i = 0; i < values.size(); ++i) values[i] = r->Locals[i].Value;
    r->MemoWarnings[slot] = warnings;
    r->MemoUserWarned[slot] = userWarned ? 1 : 0;
  } catch (const std::bad_alloc&) {
    // A partly written slot must not match; an empty one never does.
    r->MemoSlots[slot].clear();
  }
  r->MemoRun = Run.TableRunNumber;
}

// Returns true also when there is nothing to compare with: no such routine, or k outside the
// declared arguments.
bool CheckArgumentSize(int32_t routineIndex, int32_t k, int32_t supplied) {
  const TRoutineRec* r = Routine(routineIndex);
  if (!r) return true;
  const TCallRecord& header = r->CallTemplate;
  if (k < 1 || k > header.ArgumentNumber || k >= static_cast<int32_t>(header.ArgumentSizes.size())) return true;
  const int32_t declared = header.ArgumentSizes[static_cast<size_t>(k)];
  if (supplied <= declared) return true;
  // The argument's local: the first element of argument k.
  int32_t local = 1;
  // Arguments occupy consecutive locals: with declared sizes 3 and 2, argument 3 starts at local 1
  // + 3 + 2 = 6.
  for (int32_t j = 1; j < k; ++j) local += header.ArgumentSizes[static_cast<size_t>(j)];
  std::string what = "Argument " + std::to_string(k);
  if (local < static_cast<int32_t>(r->Locals.size())) {
    // An element name such as X[1] is cut to X for the message.
    std::string n = r->Locals[static_cast<size_t>(local)].Name;
    const size_t cut = n.find_first_of("_[");
    what = "Array " + (cut == std::string::npos ? n : n.substr(0, cut));
  }
  SetMessageParam(1, what);
  SetMessageParam(2, (r->IsProcedure() ? "PROCEDURE " : "FUNCTION ") + r->Name);
  SetMessageParam(3, std::to_string(declared));
  SetMessageParam(4, std::to_string(supplied));
  Run.PendingHelpContext = 231;
  Run.ErrorCode = msgTooManyArrayElements;
  return false;
}

// Stops at the first argument that is too large, so the message describes that one.
void CheckArrayArgumentSizes(int32_t routineIndex, const TCallRecord* call) {
  const TRoutineRec* r = Routine(routineIndex);
  if (!r || !call) return;
  const int32_t args = std::min<int32_t>(call->ArgumentNumber, r->CallTemplate.ArgumentNumber);
  for (int32_t k = 1; k <= args && k < static_cast<int32_t>(call->ArgumentSizes.size()); ++k)
    if (!CheckArgumentSize(routineIndex, k, call->ArgumentSizes[static_cast<size_t>(k)])) return;
}

}  // namespace kov
