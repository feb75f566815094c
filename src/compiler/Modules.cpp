#include "compiler/Modules.h"
#include "compiler/ComplexForms.h"
#include "compiler/LeadingWords.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <set>
#include <unordered_map>

#include "compiler/Arrays.h"
#include "compiler/Common.h"
#include "compiler/Compile.h"
#include "compiler/CompileError.h"
#include "compiler/CompileState.h"
#include "compiler/Duplicate.h"
#include "compiler/EquationRecords.h"
#include "compiler/FunctionCalls.h"
#include "compiler/Routines.h"
#include "compiler/StatementReader.h"
#include "compiler/Statements.h"
#include "compiler/Translate.h"
#include "compiler/VarTable.h"
#include "core/CompileStats.h"
#include "core/Globals.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/Problems.h"
#include "core/Services.h"
#include "core/TextUtil.h"
#include "core/VarNames.h"
#include "core/WorkspaceState.h"
#include "properties/FluidFactory.h"
#include "properties/Fluid.h"
#include "solver/ModuleCalls.h"
#include "solver/Integration.h"

namespace kov {

namespace {

bool StartsWithWord(const std::string& upper, const char* word) {
  const size_t n = std::char_traits<char>::length(word);
  return upper.compare(0, n, word) == 0 &&
         (upper.size() == n || upper[n] == ' ' || upper[n] == '(' || upper[n] == '\t' ||
          upper[n] == '{');
}

std::string KindWord(const TProblemRec* p) { return p->Model.IsSubprogram ? "Subprogram" : "Module"; }

void RestoreMainCompileState() {
  if (Compilation.MainCacheSaved) {
    FreeCompiledEquationCache();  // the Module's records that were not taken up again
    SetCompiledEquationCache(Compilation.SavedMainCache,
                             std::move(Compilation.SavedMainCacheRecords));
    Compilation.SavedMainCache = nullptr;
    Compilation.MainCacheSaved = false;
  }
  Compilation.InModuleBeingDefined.reset();
  Compilation.ModuleBeingDefined = nullptr;
  Compilation.CurrentModule = 0;
  Workspace.CurrentEquation = nullptr;
}

// ---- Header ---------------------------------------------------------------------------

// One header argument (ranges expanded) added as an input or an output.
void AddHeaderArgument(TProblemRec* p, const std::string& arg, bool output) {
  std::vector<std::string> elements;
  if (!ExpandArgument(arg, elements)) return;
  for (const std::string& name : elements) {
    CheckVariableName(name);
    if (Run.ErrorCode == msgNameTooLong) RejectLongName(name);
    if (Run.ErrorCode > 0) return;
    int n = FindVarIndex(name);
    if (Run.ErrorCode > 0) return;
    if (n == 0) {
      AddVariable(name);
      if (Run.ErrorCode > 0) return;
      n = p->Model.VariableCount;
    }
    if (p->Model.InputCount + p->Model.OutputCount + 1 > MaxHeaderArguments) {
      SetMessageParam(1, std::to_string(MaxHeaderArguments));
      Run.ErrorCode = msgModuleArgumentLimit;
      return;
    }
    if (!output) {
      p->Model.InputCount += 1;
      p->Model.ArgumentVars[static_cast<size_t>(p->Model.InputCount)] = static_cast<int16_t>(n);
      p->Work.ArgumentValues[static_cast<size_t>(p->Model.InputCount)] = BlankValue;
    } else {
      p->Model.OutputCount += 1;
      const size_t k = static_cast<size_t>(p->Model.InputCount + p->Model.OutputCount);
      p->Model.OutputVars[static_cast<size_t>(p->Model.OutputCount)] = static_cast<int16_t>(n);
      p->Model.ArgumentVars[k] = static_cast<int16_t>(n);
      p->Work.ArgumentValues[k] = BlankValue;
    }
    if (p->Model.OwnCall) AddCallArgument(p->Model.OwnCall, 0);
  }
}

// The argument list from "(" on: inputs up to ":" or ")", outputs after ":".
void ParseHeaderArguments(TProblemRec* p, const std::string& list) {
  int depth = 0;
  std::string current;
  bool outputs = false, closed = false;
  int inList = 0;  // arguments of the list being read
  for (size_t i = 1; i < list.size() && Run.ErrorCode <= 0; ++i) {
    const char c = list[i];
    if (c == '[') ++depth;
    if (c == ']') --depth;
    if (depth == 0 && (c == Settings.ListSeparator || c == ':' || c == ')')) {
      const std::string arg = TrimBlanks(current);
      current.clear();
      if (arg.empty()) {
        // Only an empty list is allowed ("(: y)" or "()").
        if (c == Settings.ListSeparator || inList > 0) {
          Run.ErrorCode = msgRoutineHeaderSyntax;
          return;
        }
      } else {
        AddHeaderArgument(p, arg, outputs);
        ++inList;
        if (Run.ErrorCode > 0) return;
      }
      if (c == ':') {
        if (outputs) {
          Run.ErrorCode = msgRoutineHeaderSyntax;
          return;
        }
        outputs = true;
        inList = 0;
      } else if (c == ')') {
        closed = true;
        if (!TrimBlanks(list.substr(i + 1)).empty()) Run.ErrorCode = msgRoutineHeaderSyntax;
        break;
      }
      continue;
    }
    current += c;
  }
  if (Run.ErrorCode > 0) return;
  if (!closed) {
    Run.ErrorCode = outputs ? msgRoutineHeaderSyntax : msgMissingProcedureColon;
    return;
  }
  p->Model.ColonForm = outputs ? 1 : 0;
}

void CompileHeader(const std::string& statement, bool subprogram) {
  if (Workspace.CurrentRoutine > 0 || Compilation.ModuleBeingDefined) {
    Run.ErrorCode = msgNestedRoutine;
    return;
  }
  if (Workspace.MainProblem && Workspace.MainProblem->Model.EquationList &&
      !Workspace.LoadingLibrary) {
    Run.ErrorCode = msgModuleAfterMain;
    return;
  }
  const std::string t = TrimBlanks(statement);
  const size_t kw = subprogram ? 10 : 6;
  AdjustNameCase(t.substr(0, kw), subprogram ? "SUBPROGRAM" : "MODULE",
                 Compilation.StatementStartPos, 4, Compilation.StatementEndPos);
  const std::string rest = TrimBlanks(t.substr(kw));
  const size_t open = rest.find('(');
  if (open == std::string::npos || open == 0) {
    Run.ErrorCode = msgRoutineHeaderSyntax;
    return;
  }
  const std::string name = TrimBlanks(rest.substr(0, open));
  if (name.empty() || name.find(' ') != std::string::npos) {
    Run.ErrorCode = msgRoutineHeaderSyntax;
    return;
  }
  CheckVariableName(name);
  if (Run.ErrorCode > 0) {
    if (Run.ErrorCode != msgNameTooLong) Run.ErrorCode = msgRoutineHeaderSyntax;
    else RejectLongName(name);
    return;
  }
  const std::string key = NameKey(name.substr(0, MaxNameLength));
  // Not the name of a built-in or property function or of a routine.
  if (!Workspace.LoadingLibrary) {
    CheckRoutineName(name, true);
    if (Run.ErrorCode > 0) return;
  }
  // A leftover of a pass that ended inside a definition.
  if (Compilation.MainCacheSaved) {
    DisposeEquationChain(Compilation.SavedMainCache, Compilation.SavedMainCacheRecords);
    Compilation.MainCacheSaved = false;
  }
  TProblemRec* p = FindOrCreateProblem(name);
  if (!p) {
    Run.ErrorCode = msgOutOfMemory;
    return;
  }
  if (Compilation.ModulesDefinedThisPass.count(p->Model.ProblemNumber)) {
    SetMessageParam(1, name);
    SetMessageParam(2, p->Model.IsSubprogram ? "Subprogram" : "Module");
    Run.ErrorCode = msgNameInUse;
    return;
  }
  Compilation.ModulesDefinedThisPass.insert(p->Model.ProblemNumber);
  EnsureVariableArrays(p);
  p->Model.Name = name.substr(0, MaxNameLength);
  p->Model.UpperName = key;
  p->Model.TextStart = Compilation.StatementStartPos;
  p->Model.TextEnd = 32766;
  p->Model.Library = Workspace.LoadingLibrary ? 1 : 0;
  p->Model.MadeByLibraryLoad = p->Model.Library;
  if (!p->Model.Library) p->Model.LibraryFile.clear(), p->Model.LibraryHelpFile.clear();
  p->Model.DefinedInText = 1;
  p->Model.HeaderText = t.substr(0, 255);
  p->Model.IsSubprogram = subprogram ? 1 : 0;
  p->Model.InputCount = p->Model.OutputCount = 0;
  p->Model.ArgumentVars.fill(0);
  p->Model.OutputVars.fill(0);
  p->Model.DefinitionClosed = p->Model.Unbalanced = 0;
  p->Model.ComplexMode = 0;
  p->Model.HasEquations = 0;
  p->Model.EquationsToSolve = 0;
  p->Work.UnknownCount = p->Model.DisplayCount = 0;
  p->Model.IntegrationCount = 0;
  p->Model.CommonVars.clear();
  if (p->Model.OwnCall) p->Model.OwnCall->Words.clear();
  // The variables are kept (their numbers stay valid for the cached records
  // and their information survives); their links and first uses start anew.
  for (int v = 1; v <= p->Model.VariableCount; ++v)
    if (TVariableRec* r = p->Var(v)) {
      r->CommonLink = 0;
      r->FirstUse = 0;
    }
  // The Module's previous records become the cache of its body.
  Compilation.SavedMainCache = Compilation.CompiledEquationCache;
  Compilation.SavedMainCacheRecords.Absorb(std::move(CompiledEquationRecords()));
  Compilation.MainCacheSaved = true;
  SetCompiledEquationCache(p->Model.EquationList, std::move(p->Model.Equations));
  p->Model.EquationList = nullptr;
  p->Model.ProblemEquation = nullptr;
  Workspace.CurrentEquation = nullptr;
  Compilation.InModuleBeingDefined.reset();
  Compilation.InModuleBeingDefined = std::make_unique<TCurrentProblemScope>(p);
  Compilation.CurrentModule = p->Model.ProblemNumber;
  Compilation.ModuleBeingDefined = p;
  if (Compilation.CompilePass <= 1)
    Compilation.RoutineOrder.push_back("MODSUB " + std::to_string(p->Model.ProblemNumber));
  Compilation.ModuleHeaderStart = Compilation.StatementStartPos;
  Compilation.ModuleHeaderEnd = Compilation.StatementEndPos;
  Compilation.ModuleHeaderLine = Compilation.StatementLineNumber;
  ParseHeaderArguments(p, rest.substr(open));
  if (Run.ErrorCode > 0) RestoreMainCompileState();
}

// ---- END ---------------------------------------------------------------------------------

void CompileEnd(const std::string& statement) {
  TProblemRec* p = Compilation.ModuleBeingDefined;
  AdjustNameCase(TrimBlanks(statement).substr(0, 3), "END", Compilation.StatementStartPos, 4,
                 Compilation.StatementEndPos);
  {
    // The integration variables are numbered (the translator took them out
    // of the unknowns already).
    int32_t integrations = 0;
    const TCurrentProblemScope inModule(p);
    AssignIntegrationSlots(p, integrations);
  }
  p->Model.TextEnd = Compilation.StatementStartPos;
  // A Subprogram in complex mode computes with the parts of its arguments:
  // each argument whose parts the equations use stands for its real part,
  // whose partner takes the imaginary part; an input brings both parts.
  int imaginaryInputs = 0;
  if (p->Model.ComplexMode && p->Model.IsSubprogram) {
    const TCurrentProblemScope inModule(p);
    const int all = p->Model.InputCount + p->Model.OutputCount;
    for (int k = 1; k <= all; ++k) {
      const int v = p->Model.ArgumentVars[static_cast<size_t>(k)];
      const int real = RealPartOfArgument(v);
      if (real <= 0) continue;
      // The header's name itself is no unknown of the equations.
      if (TVariableRec* header = p->Var(v); header && header->FirstUse > 0) {
        RemoveFromFirstUseList(v);
        header->FirstUse = 0;
      }
      p->Model.ArgumentVars[static_cast<size_t>(k)] = static_cast<int16_t>(real);
      if (k > p->Model.InputCount)
        p->Model.OutputVars[static_cast<size_t>(k - p->Model.InputCount)] = static_cast<int16_t>(real);
      else
        ++imaginaryInputs;
    }
  }
  // $COMMON of a complex Subprogram, or in a complex main program, links
  // part by part: the links are known before the unknowns are counted.
  LinkComplexCommons(p);
  if (!p->Model.ColonForm) {
    // The header did not say where the outputs start: the variables left
    // over by the equations are the inputs.
    const int total = p->Model.InputCount;
    const int d = p->Work.UnknownCount - p->Model.EquationsToSolve;
    if (d >= 0 && d <= total) {
      p->Model.InputCount = static_cast<int16_t>(d);
      p->Model.OutputCount = static_cast<int16_t>(total - d);
      for (int k = 1; k <= p->Model.OutputCount; ++k)
        p->Model.OutputVars[static_cast<size_t>(k)] = p->Model.ArgumentVars[static_cast<size_t>(d + k)];
    }
  }
  // Balanced: at least one input and one output, the unknowns (fixed
  // variables and $COMMON links are known) are the inputs and one more per
  // equation, and every input is used.
  bool balanced = p->Model.InputCount > 0 && p->Model.OutputCount > 0 &&
                  p->Work.UnknownCount == p->Model.EquationsToSolve + p->Model.InputCount + imaginaryInputs;
  for (int j = 1; j <= p->Model.InputCount && balanced; ++j) {
    const TVariableRec* r = p->Var(p->Model.ArgumentVars[static_cast<size_t>(j)]);
    if (!r || r->FirstUse <= 0) balanced = false;
  }
  if (balanced) {
    for (int j = 1; j <= p->Model.InputCount; ++j) {
      const int v = p->Model.ArgumentVars[static_cast<size_t>(j)];
      RemoveFromFirstUseList(v);
      p->Var(v)->FirstUse = -1;
      // The imaginary part of a complex input is given by the call too.
      const int partner = imaginaryInputs > 0 ? p->Var(v)->Partner : 0;
      if (partner > 0 && p->Var(partner) && p->Var(partner)->FirstUse > 0) {
        RemoveFromFirstUseList(partner);
        p->Var(partner)->FirstUse = -1;
      }
    }
    if (p->Model.DisplayCount > 1) SortDisplayList(1, p->Model.DisplayCount);
  } else if (Run.Calculating && !Run.CheckCompile) {
    // A Check or Solve reports it; a check compile of other commands (the
    // start-up's of the document opened) does not.
    Run.ErrorCode = msgModuleEquationCount;
    Workspace.DebugProblem = p;
    p->Model.Unbalanced = 1;
  }
  p->Model.DefinitionClosed = 1;
  RememberSubprogramStructure(p);
  if (Workspace.MainProblem)
    Workspace.MainProblem->Model.TextStart = Compilation.StatementEndPos + 1;
  RestoreMainCompileState();
}

// ---- Calls ----------------------------------------------------------------------------------

// Inputs and outputs of a call, element by element, split as the header says.
bool SplitCallForProblem(TProblemRec* p, const TCallArguments& args,
                         std::vector<std::string>& inputs, std::vector<std::string>& outputs,
                         std::vector<std::string>& inputsAsWritten) {
  inputs.clear();
  outputs.clear();
  inputsAsWritten.clear();
  auto expandAll = [](const std::vector<std::string>& list, std::vector<std::string>& out,
                      std::vector<std::pair<std::string, int>>* written) {
    for (const std::string& a : list) {
      std::vector<std::string> e;
      if (!ExpandArgument(a, e)) return false;
      out.insert(out.end(), e.begin(), e.end());
      if (written) written->emplace_back(a, static_cast<int>(e.size()));
    }
    return true;
  };
  if (p->Model.ColonForm) {
    std::vector<std::pair<std::string, int>> written;
    if (!expandAll(args.Inputs, inputs, &written)) return false;
    if (!expandAll(args.Outputs, outputs, nullptr)) return false;
    for (auto& w : written) inputsAsWritten.push_back(w.first);
  } else {
    // One list: the first InputCount values are the inputs.
    std::vector<std::string> all = args.Inputs;
    all.insert(all.end(), args.Outputs.begin(), args.Outputs.end());
    std::vector<std::pair<std::string, int>> written;
    std::vector<std::string> values;
    if (!expandAll(all, values, &written)) return false;
    int counted = 0;
    size_t k = 0;
    for (; k < written.size() && counted < p->Model.InputCount; ++k) {
      inputsAsWritten.push_back(written[k].first);
      counted += written[k].second;
    }
    if (counted != p->Model.InputCount) {
      // A range argument straddles the inputs and the outputs.
      inputs = values;
      return true;
    }
    inputs.assign(values.begin(), values.begin() + counted);
    outputs.assign(values.begin() + counted, values.end());
  }
  return true;
}

bool CheckCallCounts(TProblemRec* p, const TCallArguments& args,
                     const std::vector<std::string>& inputs,
                     const std::vector<std::string>& outputs) {
  SetMessageParam(1, KindWord(p));
  if (p->Model.ColonForm && !args.HasColon) {
    Run.PendingHelpContext = 361;
    Run.ErrorCode = msgCallNeedsColon;
    return false;
  }
  if (static_cast<int>(inputs.size()) != p->Model.InputCount ||
      static_cast<int>(outputs.size()) != p->Model.OutputCount) {
    Run.PendingHelpContext = 361;
    Run.ErrorCode = msgCallArgumentCount;
    return false;
  }
  return true;
}

// Translates a statement the call generates; records made are CALL-made: not
// solved on their own while the text is read.
void TranslateGenerated(std::string statement, bool allowAt) {
  TEquationRec* before = Workspace.CurrentEquation;
  const std::string savedLetters = Program.LetterSet;
  if (allowAt) Program.LetterSet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ@";
  if (allowAt)
    TranslateEquation(statement, Compilation.StatementStartPos, Compilation.StatementEndPos,
                      Compilation.StatementLineNumber, true);
  else
    TranslateStatement(statement, Compilation.StatementStartPos, Compilation.StatementEndPos,
                       Compilation.StatementLineNumber);
  Program.LetterSet = savedLetters;
  if (Workspace.CurrentEquation && Workspace.CurrentEquation != before)
    Workspace.CurrentEquation->SolveAtOnce = 0;
}

void CallSubprogram(TProblemRec* p, const std::string& name, const TCallArguments& args) {
  std::vector<std::string> inputs, outputs, inputsAsWritten;
  if (!SplitCallForProblem(p, args, inputs, outputs, inputsAsWritten)) return;
  if (!CheckCallCounts(p, args, inputs, outputs)) return;
  p->Model.Active = 1;
  p->Model.CalledAsModule = 0;
  if (p->Model.CallerNumber == 0 && Workspace.CurrentProblem)
    p->Model.CallerNumber = Workspace.CurrentProblem->Model.ProblemNumber;
  p->Model.CallSiteCount += 1;
  std::string list;
  for (const std::string& a : inputsAsWritten) list += a + Settings.ListSeparator;
  const char* assign = Workspace.CurrentRoutine > 0 ? ":=" : "=";
  for (size_t j = 1; j <= outputs.size() && Run.ErrorCode <= 0; ++j) {
    const std::string statement =
        outputs[j - 1] + assign + name + "(" + list + std::to_string(j) + ")";
    Compilation.CallExpansion = true;
    TranslateGenerated(statement, false);
    Compilation.CallExpansion = false;
  }
}

// ---- Inline expansion ----------------------------------------------------------------------

// A copy of a record leaves its Next link empty (core/Ownership.h).
TOwningLink<TCallRecord> CopyCallChain(const TCallRecord* head) {
  TOwningLink<TCallRecord> first;
  TOwningLink<TCallRecord>* tail = &first;
  for (const TCallRecord* c = head; c; c = c->Next) {
    *tail = MakeOwned<TCallRecord>(*c);
    tail = &(*tail)->Next;
  }
  return first;
}

TOwningLink<TSumRecord> CopySumChain(const TSumRecord* head) {
  TOwningLink<TSumRecord> first;
  TOwningLink<TSumRecord>* tail = &first;
  for (const TSumRecord* s = head; s; s = s->Next) {
    *tail = MakeOwned<TSumRecord>(*s);
    tail = &(*tail)->Next;
  }
  return first;
}

TOwningLink<TFluid> CopyFluidChain(const TFluid* head) {
  TOwningLink<TFluid> first;
  TOwningLink<TFluid>* tail = &first;
  for (const TFluid* f = head; f && Run.ErrorCode <= 0; f = f->NextFluid) {
    TOwned<TFluid> r = CreateFluidObject(f->FluidIndex);
    if (Run.ErrorCode < 0) Run.ErrorCode = 0;  // its warning was given when the Module was compiled
    if (!r) break;
    r->Opcode = f->Opcode;
    r->HelpContext = f->HelpContext;
    r->FluidNameRef = f->FluidNameRef;
    r->ProbeOnly = 0;
    r->ArgCount = f->ArgCount;
    for (int k = 0; k < 4; ++k) r->ArgKind[k] = f->ArgKind[k];
    r->HFusion = f->HFusion;
    *tail = std::move(r);
    tail = &(*tail)->NextFluid;
  }
  return first;
}

struct TInlineCall {
  TProblemRec* Module = nullptr;
  int32_t Call = 0;
  std::vector<int32_t> Map;  // Module variable -> copy in the caller
  std::unordered_map<std::string, int32_t> Names;  // copy key -> Module variable
};

// The copy of Module variable v for this call (created in the caller).
int32_t CopyVariable(TInlineCall& c, int32_t v) {
  TProblemRec* m = c.Module;
  TProblemRec* caller = Workspace.CurrentProblem;
  const TVariableRec* r = m->Var(v);
  if (!r) return 0;
  if (c.Map[static_cast<size_t>(v)] > 0) return c.Map[static_cast<size_t>(v)];
  std::string name = ModuleCopyName(m->Model.ProblemNumber, c.Call, r->Name);
  if (name.size() > static_cast<size_t>(MaxNameLength)) name.resize(MaxNameLength);
  const std::string key = VariableKey(name);
  auto seen = c.Names.find(key);
  if (seen != c.Names.end() && seen->second != v) {
    // Two variables of the Module would share one copy: their names differ
    // only beyond what the copy's name can hold.
    SetMessageParam(1, r->Name);
    Run.ErrorCode = msgNameTooLong;
    return 0;
  }
  c.Names[key] = v;
  int32_t n = FindVarIndex(name);
  if (Run.ErrorCode > 0) return 0;
  if (n == 0) {
    AddVariable(name);
    if (Run.ErrorCode > 0) return 0;
    n = caller->Model.VariableCount;
  }
  c.Map[static_cast<size_t>(v)] = n;
  TVariableRec* copy = caller->Var(n);
  copy->Name = name;
  copy->Value = r->Value;
  copy->Guess = r->Guess;
  copy->Lower = r->Lower;
  copy->Upper = r->Upper;
  copy->Units = r->Units;
  copy->AutoUnits = 0;
  copy->Format = r->Format;
  copy->DisplayStyle = r->DisplayStyle;
  copy->IsString = r->IsString;
  copy->CommonLink = 0;
  return n;
}

bool IsHeaderInput(const TProblemRec* p, int32_t v) {
  for (int j = 1; j <= p->Model.InputCount; ++j)
    if (p->Model.ArgumentVars[static_cast<size_t>(j)] == v) return true;
  return false;
}

// A copy the caller sees but never solves for (a Module variable fixed by a
// constant): shown with the other copies, not an unknown.
void NoteFixedCopy(int32_t n) {
  TProblemRec* caller = Workspace.CurrentProblem;
  TVariableRec* copy = caller->Var(n);
  if (!copy || copy->FirstUse != 0) return;
  EnsureVariableArrays(caller);
  if (caller->Model.DisplayCount >= MaxVariablesLimit) return;
  copy->FirstUse = -1;
  caller->Model.DisplayCount = static_cast<int16_t>(caller->Model.DisplayCount + 1);
  caller->Model.DisplayList[static_cast<size_t>(caller->Model.DisplayCount)] = static_cast<int16_t>(n);
}

void CopyModuleVariables(TInlineCall& c) {
  TProblemRec* m = c.Module;
  c.Map.assign(static_cast<size_t>(m->Model.VariableCount) + 1, 0);
  std::vector<int32_t> order;
  for (int i = 1; i <= m->Model.DisplayCount; ++i) order.push_back(m->Model.DisplayList[static_cast<size_t>(i)]);
  for (int32_t v : m->Model.CommonVars) order.push_back(v);
  for (int k = 1; k <= m->Model.InputCount + m->Model.OutputCount; ++k)
    order.push_back(m->Model.ArgumentVars[static_cast<size_t>(k)]);
  for (int32_t v : order) {
    if (Run.ErrorCode > 0) return;
    CopyVariable(c, v);
  }
  if (Run.ErrorCode > 0) return;
  TProblemRec* caller = Workspace.CurrentProblem;
  for (int32_t v = 1; v <= m->Model.VariableCount; ++v) {
    const int32_t n = c.Map[static_cast<size_t>(v)];
    if (n <= 0) continue;
    const TVariableRec* r = m->Var(v);
    TVariableRec* copy = caller->Var(n);
    auto mapLink = [&](int16_t link) -> int16_t {
      return link > 0 && link <= m->Model.VariableCount ? static_cast<int16_t>(c.Map[static_cast<size_t>(link)])
                                                  : 0;
    };
    copy->GuessLink = mapLink(r->GuessLink);
    copy->LowerLink = mapLink(r->LowerLink);
    copy->UpperLink = mapLink(r->UpperLink);
    if (r->FirstUse == -1 && r->CommonLink == 0 && !IsHeaderInput(m, v)) NoteFixedCopy(n);
  }
  // $COMMON: each linked copy is tied to the main program's variable.
  for (int32_t v : m->Model.CommonVars) {
    if (Run.ErrorCode > 0) return;
    const TVariableRec* r = m->Var(v);
    const TVariableRec* main =
        r && Workspace.MainProblem ? Workspace.MainProblem->Var(r->CommonLink) : nullptr;
    const int32_t n = c.Map[static_cast<size_t>(v)];
    if (!main || n <= 0) continue;
    TVariableRec* copy = caller->Var(n);
    copy->Guess = main->Guess;
    copy->Lower = main->Lower;
    copy->Upper = main->Upper;
    if (!main->Units.empty()) copy->Units = main->Units;
    TranslateGenerated(copy->Name + "=" + main->Name, true);
  }
}

// True when the guess of Module variable V is not the default guess of its
// name (the user or a document gave it).
bool GuessGiven(const TVariableRec& v) {
  const std::string& name = v.Name;
  if (name.empty()) return false;
  const char first = UpperChar(name[0]);
  if (first < 'A' || first > 'Z') return v.Guess != 1;  // a new variable's guess
  return v.Guess != Settings.DefaultVarInfo[static_cast<size_t>(first - 'A')].Guess;
}

void TieArguments(TInlineCall& c, const std::vector<std::string>& values) {
  TProblemRec* m = c.Module;
  TProblemRec* caller = Workspace.CurrentProblem;
  for (size_t k = 1; k <= values.size() && Run.ErrorCode <= 0; ++k) {
    const int32_t n = c.Map[static_cast<size_t>(m->Model.ArgumentVars[k])];
    TVariableRec* copy = caller->Var(n);
    if (!copy) continue;
    TEquationRec* before = Workspace.CurrentEquation;
    TranslateGenerated(copy->Name + "=" + values[k - 1], true);
    if (Run.ErrorCode > 0) return;
    TEquationRec* e = Workspace.CurrentEquation;
    if (!e || e == before) continue;
    const std::vector<int32_t>& w = e->Code;
    if (w.size() == 5 && w[0] == cwVariable && w[2] == cwVariable && w[4] == opEquals &&
        w[1] == n) {
      // copy = variable: the copy starts from the other's guess, within the
      // tighter of the two sets of limits. A guess given to the Module's
      // own variable (one that is not its name's default) is the start of
      // every call's copy.
      if (const TVariableRec* o = caller->Var(w[3])) {
        const TVariableRec* own = m->Var(m->Model.ArgumentVars[k]);
        if (!own || !GuessGiven(*own)) copy->Guess = o->Guess;
        copy->Lower = std::max(copy->Lower, o->Lower);
        copy->Upper = std::min(copy->Upper, o->Upper);
      }
    }
  }
}

void InlineModuleEquations(TInlineCall& c) {
  TProblemRec* m = c.Module;
  TProblemRec* caller = Workspace.CurrentProblem;
  const std::string prefix =
      "@" + std::to_string(m->Model.ProblemNumber) + "\\" + std::to_string(c.Call) + ": ";
  for (const TEquationRec* e = m->Model.EquationList; e && Run.ErrorCode <= 0; e = e->Next) {
    // The copy owns copies of the original's call, SUM and substance records.
    TEquationRec* r = nullptr;
    try {
      r = caller->Model.Equations.Add(std::make_unique<TEquationRec>(*e));
    } catch (const std::bad_alloc&) {
      Run.ErrorCode = msgOutOfMemory;
      return;
    }
    r->Next = nullptr;
    if (e->Extras) {
      // A Module with integrals is solved as a Subprogram; DUPLICATE
      // information stays with the original.
      TEquationExtras& x = r->More();
      x.FunctionCalls = CopyCallChain(e->FunctionCalls());
      x.ListCalls = CopyCallChain(e->ListCalls());
      x.SumRecords = CopySumChain(e->SumRecords());
      x.FluidObjects = CopyFluidChain(e->FluidObjects());
      x.GotoNext = e->GotoNext();
      x.IfThen = e->IfThen();
      x.IfElse = e->IfElse();
      x.ModuleCall = e->ModuleCall();
      x.Strings = e->Strings();
      x.IfTargets = e->IfTargets();
      x.Label = e->Label();
    }
    r->Text = prefix + e->Text;
    r->SolveAtOnce = 0;
    r->EvaluationCount = 0;
    r->Residual = e->Solved ? e->Residual : BlankValue;
    r->RelativeResidual = e->Solved ? e->RelativeResidual : BlankValue;
    // Variable references become the copies.
    std::vector<int32_t>& w = r->Code;
    for (size_t i = 0; i < w.size() && Run.ErrorCode <= 0; ++i) {
      if (w[i] == cwModuleArgsStart) break;
      if ((w[i] == cwVariable || w[i] == cwImaginaryVariable) && i + 1 < w.size()) {
        w[i + 1] = CopyVariable(c, w[i + 1]);
        ++i;
      } else if (OperandHasArgument(w[i])) {
        ++i;
      }
    }
    // A string variable given as a table or column argument (12001 + its
    // number) becomes the copy's number.
    for (Extended& k : r->Constants) {
      const Extended v = k - 12001;
      if (v >= 1 && v <= m->Model.VariableCount && v == static_cast<Extended>(static_cast<int32_t>(v))) {
        const TVariableRec* sv = m->Var(static_cast<int32_t>(v));
        if (sv && sv->IsString) {
          const int32_t n = CopyVariable(c, static_cast<int32_t>(v));
          if (n > 0) k = 12001 + n;
        }
      }
    }
    // Link behind the record made last.
    if (caller->Model.ProblemEquation) {
      r->Next = caller->Model.ProblemEquation->Next;
      caller->Model.ProblemEquation->Next = r;
    } else if (!caller->Model.EquationList) {
      caller->Model.EquationList = r;
    } else {
      TEquationRec* last = caller->Model.EquationList;
      while (last->Next) last = last->Next;
      last->Next = r;
    }
    caller->Model.ProblemEquation = r;
    Workspace.CurrentEquation = r;
    if (!r->Solved && !Compilation.DetachedCompile)
      caller->Model.EquationsToSolve = static_cast<int16_t>(caller->Model.EquationsToSolve + 1);
    for (size_t i = 0; i < w.size(); ++i) {
      if (w[i] == cwModuleArgsStart) break;
      if ((w[i] == cwVariable || w[i] == cwImaginaryVariable) && i + 1 < w.size()) {
        NoteVariableUse(w[i + 1], std::string());
        ++i;
      } else if (OperandHasArgument(w[i])) {
        ++i;
      }
    }
  }
}

void CallModule(TProblemRec* p, const std::string& name, const TCallArguments& args) {
  if (p->Model.IsSubprogram || p->Model.IntegrationCount > 0) {
    CallSubprogram(p, name, args);
    return;
  }
  if (Workspace.CurrentProblem && Workspace.CurrentProblem->Model.ComplexMode) {
    Run.PendingHelpContext = 361;
    Run.ErrorCode = msgRoutineInComplexMode;
    return;
  }
  std::vector<std::string> inputs, outputs, inputsAsWritten;
  if (!SplitCallForProblem(p, args, inputs, outputs, inputsAsWritten)) return;
  if (!CheckCallCounts(p, args, inputs, outputs)) return;
  p->Model.Active = 1;
  p->Model.CalledAsModule = 1;
  if (p->Model.CallerNumber == 0 && Workspace.CurrentProblem)
    p->Model.CallerNumber = Workspace.CurrentProblem->Model.ProblemNumber;
  p->Model.CallSiteCount += 1;
  TInlineCall c;
  c.Module = p;
  c.Call = ++p->Model.ArgumentVars[0];
  p->Model.CallTexts.push_back("CALL " + name + "(" + [&] {
    std::string s;
    for (size_t k = 0; k < args.Inputs.size(); ++k)
      s += (k ? std::string(1, Settings.ListSeparator) : "") + args.Inputs[k];
    if (args.HasColon) {
      s += ":";
      for (size_t k = 0; k < args.Outputs.size(); ++k)
        s += (k ? std::string(1, Settings.ListSeparator) : "") + args.Outputs[k];
    }
    return s;
  }() + ")");
  CopyModuleVariables(c);
  if (Run.ErrorCode > 0) return;
  std::vector<std::string> values = inputs;
  values.insert(values.end(), outputs.begin(), outputs.end());
  TieArguments(c, values);
  if (Run.ErrorCode > 0) return;
  InlineModuleEquations(c);
}

}  // namespace

// ---- Public entries ---------------------------------------------------------------------------

TProblemRec* FindModuleProblem(const std::string& key) {
  for (size_t i = 1; i < Workspace.ProblemList.size(); ++i)
    if (Workspace.ProblemList[i] && Workspace.ProblemList[i]->Model.UpperName == key)
      return Workspace.ProblemList[i];
  return nullptr;
}

bool ParseCallArguments(const std::string& text, size_t open, TCallArguments& args) {
  args = TCallArguments{};
  int depth = 0, bracket = 0;
  std::string current;
  bool quoted = false;
  for (size_t i = open; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\'') {
      quoted = !quoted;
      current += c;
      continue;
    }
    if (quoted) {
      current += c;
      continue;
    }
    if (c == '(') {
      if (++depth > 1) current += c;
      continue;
    }
    if (c == ')') {
      if (--depth == 0) {
        (args.HasColon ? args.Outputs : args.Inputs).push_back(TrimBlanks(current));
        args.Close = i;
        // "()" is a call without arguments.
        if (!args.HasColon && args.Inputs.size() == 1 && args.Inputs[0].empty()) args.Inputs.clear();
        if (args.HasColon && args.Outputs.size() == 1 && args.Outputs[0].empty()) args.Outputs.clear();
        if (args.HasColon && args.Inputs.size() == 1 && args.Inputs[0].empty()) args.Inputs.clear();
        return true;
      }
      current += c;
      continue;
    }
    if (c == '[') ++bracket;
    if (c == ']') --bracket;
    if (depth == 1 && bracket == 0 &&
        (c == Settings.ListSeparator || (c == ':' && !args.HasColon))) {
      (args.HasColon ? args.Outputs : args.Inputs).push_back(TrimBlanks(current));
      current.clear();
      if (c == ':') args.HasColon = true;
      continue;
    }
    current += c;
  }
  Run.ErrorCode = quoted ? msgMissingQuoteOrSyntax : msgUnmatchedParentheses;
  return false;
}

bool ExpandArgument(const std::string& arg, std::vector<std::string>& out) {
  out.clear();
  const size_t open = arg.find('[');
  if (open != std::string::npos && open > 0 && arg.find("..") != std::string::npos &&
      arg.back() == ']' && arg.find('[', open + 1) == std::string::npos) {
    return ExpandIndexRanges(arg, out, 3, msgBadSubscript);
  }
  out.push_back(arg);
  return true;
}

void CompileModuleStatement(const std::string& text, bool& handled) {
  handled = false;
  if (!LeadsWithWord(text, "MODULE") && !LeadsWithWord(text, "SUBPROGRAM") &&
      !LeadsWithWord(text, "END"))
    return;
  const std::string u = UpperAscii(TrimBlanks(text));
  if (StartsWithWord(u, "MODULE") || StartsWithWord(u, "SUBPROGRAM")) {
    handled = true;
    CompileHeader(text, StartsWithWord(u, "SUBPROGRAM"));
    return;
  }
  const bool end = u == "END" || (u.size() > 3 && u.compare(0, 3, "END") == 0 &&
                                   (u[3] == ' ' || u[3] == '\t' || u[3] == '{'));
  if (end && Compilation.ModuleBeingDefined && Workspace.CurrentRoutine == 0 &&
      Compilation.DuplicateChain == nullptr) {
    handled = true;
    CompileEnd(text);
  }
}

bool TranslateModuleCall(const std::string& text) {
  const std::string t = TrimBlanks(text);
  if (UpperAscii(t.substr(0, 5)) != "CALL ") return false;
  // Blanks inside the arguments stay: the generated statements report a
  // blank between two names as any equation does.
  const std::string rest = TrimBlanks(t.substr(5));
  const size_t open = rest.find('(');
  if (open == std::string::npos || open == 0) return false;
  const std::string name = TrimBlanks(rest.substr(0, open));
  TProblemRec* p = FindModuleProblem(NameKey(name.substr(0, MaxNameLength)));
  if (!p || (!p->Model.Library && !p->Model.DefinedInText)) return false;
  // A statement compiled only to be shown (the first copy of a DUPLICATE
  // body, before its loop variables are replaced) makes no copies and no
  // variables.
  if (Compilation.DetachedCompile) return true;
  AdjustNameCase(t.substr(0, 4), "CALL", Compilation.StatementStartPos, 4,
                 Compilation.StatementEndPos);
  if (p == Workspace.CurrentProblem) {
    Run.ErrorCode = msgRoutineRecursion;
    return true;
  }
  TCallArguments args;
  if (!ParseCallArguments(rest, open, args)) return true;
  if (!TrimBlanks(rest.substr(args.Close + 1)).empty()) {
    Run.ErrorCode = msgBadCallStatement;
    Run.PendingHelpContext = 148;
    return true;
  }
  if (Compilation.ModuleBeingDefined || Workspace.CurrentRoutine > 0 ||
      Workspace.CurrentProblem != Workspace.MainProblem)
    CallSubprogram(p, name, args);
  else
    CallModule(p, name, args);
  return true;
}

bool TranslateModuleFunction(TNameContext& ctx) {
  if (ctx.Delimiter != '(') return false;
  TProblemRec* p = nullptr;
  for (size_t i = 1; i < Workspace.ProblemList.size() && !p; ++i)
    if (Workspace.ProblemList[i] && Workspace.ProblemList[i]->Model.Active &&
        Workspace.ProblemList[i]->Model.UpperName == ctx.UpperName)
      p = Workspace.ProblemList[i];
  if (!p) return false;
  if (p == Workspace.CurrentProblem) {
    Run.ErrorCode = msgRoutineRecursion;
    return true;
  }
  std::string& text = *ctx.Text;
  const int open = ctx.Pos + static_cast<int>(ctx.Name.size());
  std::vector<std::string> args;
  int close = 0;
  if (!SplitCallArguments(text, open, args, close)) return true;
  int count = 0;
  for (const std::string& a : args) {
    count += CountListArgument(a, nullptr);
    if (Run.ErrorCode > 0) return true;
  }
  if (count != p->Model.InputCount + 1) {
    SetMessageParam(1, KindWord(p));
    Run.PendingHelpContext = 361;
    Run.ErrorCode = msgCallArgumentCount;
    return true;
  }
  Compilation.ArrayRangeAllowed = true;
  // The main program's variables the Subprogram reads through $COMMON are
  // passed along, so that the call depends on them where blocks are found.
  std::string extra;
  int commons = 0;
  if (Workspace.CurrentProblem == Workspace.MainProblem && Workspace.CurrentRoutine == 0 &&
      Workspace.MainProblem) {
    for (int32_t u : p->Model.CommonVars) {
      const TVariableRec* r = p->Var(u);
      const TVariableRec* m = r ? Workspace.MainProblem->Var(r->CommonLink) : nullptr;
      if (!m) continue;
      extra += Settings.ListSeparator + m->Name;
      ++commons;
    }
  }
  extra += Settings.ListSeparator + std::to_string(commons) + Settings.ListSeparator +
           std::to_string(p->Model.ProblemNumber);
  text.insert(static_cast<size_t>(close), extra);
  text.replace(static_cast<size_t>(ctx.Pos), ctx.Name.size(), std::string(1, static_cast<char>(fwModuleCall)));
  ctx.NewPos = ctx.Pos - 1;
  if (Workspace.CurrentEquation) {
    Workspace.CurrentEquation->More().ModuleCall = p->Model.ProblemNumber;
    // The operands depend on the Subprogram's $COMMON list: never reused.
    MarkEquationVolatile(Workspace.CurrentEquation);
  }
  return true;
}

void FinishModuleDefinitions() {
  if (Compilation.ModuleBeingDefined || Compilation.MainCacheSaved) {
    TProblemRec* p = Compilation.ModuleBeingDefined;
    RestoreMainCompileState();
    if (p && Run.ErrorCode <= 0 && !Run.StopRequested) {
      Run.ErrorText = "The " + KindWord(p) + " " + p->Model.Name +
                      " has no END statement: every statement after its header was taken into it.";
      Run.ErrorCode = msgTextInErrorText;
      Compilation.StatementStartPos = Compilation.ModuleHeaderStart;
      Compilation.StatementEndPos = Compilation.ModuleHeaderEnd;
      Compilation.StatementLineNumber = Compilation.ModuleHeaderLine;
      ShowCompileError();
      Run.StopRequested = true;
    }
  }
  Compilation.ModulesDefinedThisPass.clear();
}

namespace {

// MODULE and SUBPROGRAM headers and the END of a definition; offered every
// statement that is no directive.
bool ModuleStatementHandler(std::string& text, int32_t, int32_t) {
  Compilation.StatementComplexMode =
      Workspace.CurrentProblem ? Workspace.CurrentProblem->Model.ComplexMode : 0;
  bool handled = false;
  CompileModuleStatement(text, handled);
  return handled;
}

// CALL of a Module or Subprogram (Text is the part after "CALL ").
bool ModuleCallHandler(std::string& text, int32_t, int32_t, int32_t) {
  TProblemRec* p = Workspace.CurrentProblem;
  const uint8_t saved = p ? p->Model.ComplexMode : 0;
  if (p && p == Workspace.MainProblem) p->Model.ComplexMode = Compilation.StatementComplexMode;
  bool taken = TranslateModuleCall("CALL " + text);
  if (p) p->Model.ComplexMode = saved;
  // Inside a routine or a Module the callee may be defined further down
  // (Functions and Procedures come before every Module): the first pass
  // only notes the call, the second pass compiles it.
  if (!taken && Run.ErrorCode <= 0 && Compilation.CompilePass == 1 &&
      (Workspace.CurrentRoutine > 0 || Compilation.ModuleBeingDefined)) {
    Run.PendingHelpContext = 148;
    Run.ErrorCode = msgBadCallStatement;
    taken = true;
  }
  return taken;
}

// The registries are vectors with constant initialisation: registering from
// a static initialiser is safe.
const bool TranslatorInstalled = [] {
  bool known = false;
  for (TNameTranslator t : CallTranslators) known = known || t == &TranslateModuleFunction;
  if (!known) CallTranslators.push_back(&TranslateModuleFunction);
  known = false;
  for (TStatementHandler h : HeaderHandlers) known = known || h == &ModuleStatementHandler;
  if (!known) HeaderHandlers.push_back(&ModuleStatementHandler);
  known = false;
  for (TCallHandler h : CallHandlers) known = known || h == &ModuleCallHandler;
  if (!known) CallHandlers.push_back(&ModuleCallHandler);
  InstallModuleCallHandler();
  return true;
}();

}  // namespace

}  // namespace kov
