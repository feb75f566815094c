#include "core/Problems.h"

#include <algorithm>
#include <new>

#include "core/Messages.h"
#include "core/TextUtil.h"

namespace kov {

std::vector<TProblemRec*> ProblemList;
TProblemRec* CurrentProblem = nullptr;
TProblemRec* MainProblem = nullptr;
bool ProgramExiting = false;
bool LoadingLibrary = false;
bool Compiled = false;
std::array<Extended, 11> SteamLastState{};
std::array<Extended, 11> RefrigerantLastState{};

std::string MainProgramName() {
  std::string name = MessageText(msgMainName);
  return name.empty() ? std::string("Main") : name;
}

bool Disposable(const TProblemRec* p) { return p && (p->Library == 0 || ProgramExiting); }

TProblemRec* NewProblemRec() {
  auto* p = new (std::nothrow) TProblemRec;
  if (!p) {
    ErrorCode = msgOutOfMemory;
    return nullptr;
  }
  ProblemList.push_back(p);
  p->ProblemNumber = static_cast<int16_t>(ProblemList.size() - 1);
  p->VariableCount = p->EquationsToSolve = p->UnknownCount = p->DisplayCount = 0;
  // Allocated once at their largest size so that compiling never reallocates.
  p->Variables.assign(MaxVariablesLimit + 1, nullptr);
  p->NameHash.assign(NameHashSlots + 1, 0);
  if (p->ProblemNumber == 0) {
    p->RowHeads.assign(MaxVariablesLimit + 1, 0);
    p->ColumnHeads.assign(MaxVariablesLimit + 1, 0);
    p->RowMarks.assign(MaxVariablesLimit + 1, 0);
    p->BlockEnds.assign(MaxVariablesLimit + 1, 0);
  }
  p->UnknownList.assign(MaxVariablesLimit + 1, 0);
  p->DisplayList.assign(MaxVariablesLimit + 1, 0);
  p->EquationList = p->ProblemEquation = nullptr;
  p->CallSiteCount = 0;
  p->ArgumentVars.fill(0);
  p->OutputVars.fill(0);
  p->ArgumentValues.fill(BlankValue);
  p->BlockCount = p->BlocksDone = p->BlockFirstRow = p->BlockLastRow = 0;
  p->Library = p->Private = p->Active = 0;
  p->CallerNumber = 0;
  p->CallCount = p->CallTime = 0;
  p->ColonForm = 1;
  p->CalledAsModule = 0;
  p->DocFlags.fill(0);
  p->DocCodes.fill(0);
  p->DocValues.fill(BlankValue);
  p->SavedGuesses.clear();
  p->FormatHeaderPos[0] = p->FormatHeaderPos[1] = 0;
  p->FormatEndPos[0] = p->FormatEndPos[1] = 0;
  p->FormatSelected = p->FormatEndSelected = 0;
  p->LibraryFile = MainProgramName();
  p->CallTexts.clear();
  p->CommonVars.clear();
  return p;
}

TProblemRec* FindOrCreateProblem(const std::string& name) {
  const std::string key = UpperAscii(name.substr(0, MaxNameLength));
  for (size_t i = 1; i < ProblemList.size(); ++i) {
    TProblemRec* p = ProblemList[i];
    if (!p || p->UpperName != key) continue;
    if (!(p->Library == 1 && !LoadingLibrary)) {
      for (int v = 1; v <= p->VariableCount; ++v)
        if (p->Variables[v]) p->Variables[v]->FirstUse = 0;
    }
    if (p->OwnCall) p->OwnCall->ArgumentNumber = 0;
    return p;
  }
  TProblemRec* p = NewProblemRec();
  if (!p) return nullptr;
  p->TextStart = 0;
  p->TextEnd = 32766;
  p->DefinedInText = 0;
  p->IntegrationCount = 0;
  p->Library = LoadingLibrary ? 1 : 0;
  p->UnknownCount = 0;
  p->OwnCall = new (std::nothrow) TCallRecord;
  if (p->OwnCall) {
    p->OwnCall->Name = name.substr(0, MaxNameLength);
    p->OwnCall->Kind = -20;
    p->OwnCall->Words.reserve(200);
  }
  return p;
}

void ClearProblemVariables(TProblemRec* p) {
  if (!p) return;
  const int n = std::min<int>(p->VariableCount, static_cast<int>(p->Variables.size()) - 1);
  for (int v = 1; v <= n; ++v) {
    delete p->Variables[v];
    p->Variables[v] = nullptr;
  }
  p->VariableCount = p->DisplayCount = p->UnknownCount = 0;
  std::fill(p->NameHash.begin(), p->NameHash.end(), 0);
}

void DisposeCallChain(TCallRecord*& head) {
  while (head) {
    TCallRecord* next = head->Next;
    delete head;
    head = next;
  }
}

}  // namespace kov
