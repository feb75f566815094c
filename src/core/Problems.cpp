/*
 * Creates problem records, finds them by name and empties their variables.
 * Workspace.ProblemRecords owns the records, while Workspace.ProblemList holds plain pointers
 * whose position at creation becomes the problem number, 0 being the main program.
 * FindOrCreateProblem falls back on NewProblemRec when no name matches; a null result from either
 * means that memory ran out and Run.ErrorCode is set.
 */
#include "core/Problems.h"

#include <algorithm>
#include <new>

#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"

namespace kov {

std::string MainProgramName() {
  std::string name = MessageText(msgMainName);
  return name.empty() ? std::string("Main") : name;
}

// A null pointer gives false, so list entries can be passed untested.
bool Disposable(const TProblemRec* p) {
  return p && (p->Model.Library == 0 || Program.ProgramExiting);
}

TProblemRec* NewProblemRec() {
  TProblemRec* p = nullptr;
  try {
    p = Workspace.ProblemRecords.Add(std::make_unique<TProblemRec>());
    Workspace.ProblemList.push_back(p);
  } catch (const std::bad_alloc&) {
    // When push_back fails the store already owns the record, which would otherwise stay held
    // without a place in the list.
    if (p) Workspace.ProblemRecords.Free(p);
    Run.ErrorCode = msgOutOfMemory;
    return nullptr;
  }
  p->Model.ProblemNumber = static_cast<int16_t>(Workspace.ProblemList.size() - 1);
  p->Model.VariableCount = p->Model.EquationsToSolve = p->Work.UnknownCount = p->Model.DisplayCount = 0;
  // Allocated once at their largest size so that compiling never reallocates.
  p->Model.Variables.resize(MaxVariablesLimit + 1);
  p->Model.NameHash.assign(NameHashSlots + 1, 0);
  // Only the main program gets these four work arrays; in other problems they stay as constructed.
  if (p->Model.ProblemNumber == 0) {
    p->Work.RowHeads.assign(MaxVariablesLimit + 1, 0);
    p->Work.ColumnHeads.assign(MaxVariablesLimit + 1, 0);
    p->Work.RowMarks.assign(MaxVariablesLimit + 1, 0);
    p->Work.BlockEnds.assign(MaxVariablesLimit + 1, 0);
  }
  p->Work.UnknownList.assign(MaxVariablesLimit + 1, 0);
  p->Model.DisplayList.assign(MaxVariablesLimit + 1, 0);
  p->Model.EquationList = p->Model.ProblemEquation = nullptr;
  p->Model.CallSiteCount = 0;
  p->Model.ArgumentVars.fill(0);
  p->Model.OutputVars.fill(0);
  p->Work.ArgumentValues.fill(BlankValue);
  p->Work.BlockCount = p->Work.BlocksDone = p->Work.BlockFirstRow = p->Work.BlockLastRow = 0;
  p->Model.Library = p->Model.Private = p->Model.Active = 0;
  p->Model.CallerNumber = 0;
  p->Work.CallCount = 0;
  p->Model.ColonForm = 1;
  p->Model.CalledAsModule = 0;
  p->Window.FormatHeaderPos[0] = p->Window.FormatHeaderPos[1] = 0;
  p->Window.FormatEndPos[0] = p->Window.FormatEndPos[1] = 0;
  p->Window.FormatSelected = p->Window.FormatEndSelected = 0;
  p->Model.CallTexts.clear();
  p->Model.CommonVars.clear();
  return p;
}

TProblemRec* FindOrCreateProblem(const std::string& name) {
  const std::string key = NameKey(name.substr(0, MaxNameLength));
  // Starts at 1, so the main program is never returned, even when its name matches.
  for (size_t i = 1; i < Workspace.ProblemList.size(); ++i) {
    TProblemRec* p = Workspace.ProblemList[i];
    if (!p || p->Model.UpperName != key) continue;
    // A library problem found outside library loading keeps the FirstUse marks of its variables;
    // in the other cases they are zeroed.
    if (!(p->Model.Library == 1 && !Workspace.LoadingLibrary)) {
      for (int v = 1; v <= p->Model.VariableCount; ++v)
        if (p->Model.Variables[v]) p->Model.Variables[v]->FirstUse = 0;
    }
    if (p->Model.OwnCall) p->Model.OwnCall->ArgumentNumber = 0;
    return p;
  }
  TProblemRec* p = NewProblemRec();
  if (!p) return nullptr;
  p->Model.TextStart = 0;
  p->Model.TextEnd = 32766;
  p->Model.DefinedInText = 0;
  p->Model.IntegrationCount = 0;
  p->Model.Library = Workspace.LoadingLibrary ? 1 : 0;
  p->Work.UnknownCount = 0;
  // OwnCall stays empty when memory is exhausted, and the record is returned even then.
  p->Model.OwnCall = MakeOwnedOrNull<TCallRecord>();
  if (p->Model.OwnCall) {
    p->Model.OwnCall->Name = name.substr(0, MaxNameLength);
    p->Model.OwnCall->Kind = -20;
    p->Model.OwnCall->Words.reserve(200);
  }
  return p;
}

void ClearProblemVariables(TProblemRec* p) {
  if (!p) return;
  // Capped by the array's real size: with an empty Variables n is -1 and the loop does not run.
  const int n = std::min<int>(p->Model.VariableCount, static_cast<int>(p->Model.Variables.size()) - 1);
  for (int v = 1; v <= n; ++v) p->Model.Variables[v].reset();
  p->Model.VariableCount = p->Model.DisplayCount = p->Work.UnknownCount = 0;
  std::fill(p->Model.NameHash.begin(), p->Model.NameHash.end(), 0);
  p->Model.NameIndex.clear();
  p->Model.NameIndexCount = 0;
  p->Model.NameHashNextFree.clear();
}

}  // namespace kov
