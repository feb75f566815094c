#include "solver/Blocking.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "core/CodeWords.h"
#include "core/CheckedMath.h"
#include "core/Messages.h"
#include "core/Problems.h"
#include "core/Records.h"
#include "core/RunState.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "solver/SolveState.h"
#include "solver/SolverHooks.h"
#include "solver/TableFunctions.h"

namespace kov {

namespace {

// Frees the elements of one problem and clears its heads.
void FreeOneProblem(TProblemRec* p) {
  if (!p) return;
  p->Work.Incidence.clear();
  std::fill(p->Work.RowHeads.begin(), p->Work.RowHeads.end(), 0);
  std::fill(p->Work.ColumnHeads.begin(), p->Work.ColumnHeads.end(), 0);
}

void ShowErrorNow() {
  std::string text;
  GetMessageText(1000, Run.ErrorCode, text);
  DisplayMessage(text, 0, true);
}

// ---- building ---------------------------------------------------------------

struct TBuildState {
  TProblemRec* P;
  int32_t Row;
  TEquationRec* Equation;
  std::vector<int32_t> InRow;  // variables whose in-row flag is set for this row
  std::vector<uint8_t>* DiagonalMarks;
};

void AddIncidence(TBuildState& s, int32_t v) {
  TProblemRec* p = s.P;
  if (v < 1 || v > p->Model.VariableCount) return;
  TVariableRec* var = p->Model.Variables[v].get();
  if (!var) return;
  const int32_t eqBlock = s.Equation->BlockNumber;
  if (var->FirstBlock == 0 || eqBlock < var->FirstBlock)
    var->FirstBlock = static_cast<int16_t>(std::clamp<int32_t>(eqBlock, -32768, 32767));
  if (var->InIncidence || var->FirstUse < 1) return;
  const int32_t column = var->FirstUse;
  // A first-use position beyond the unknowns would be a column outside the
  // matrix: such a variable is not an unknown of this blocking.
  if (column > p->Work.UnknownCount || column >= static_cast<int32_t>(p->Work.ColumnHeads.size())) return;
  if (NewIncidenceElement(p, s.Row, column, v, s.Equation) == 0) return;
  var->InIncidence = 1;
  s.InRow.push_back(v);
  var->RenumberWord = 9;
  if (s.Row == column && column < static_cast<int32_t>(s.DiagonalMarks->size()))
    (*s.DiagonalMarks)[column] = 1;
}

void AddWithLinks(TBuildState& s, int32_t v) {
  AddIncidence(s, v);
  const TVariableRec* var = s.P->Var(v);
  if (!var) return;
  if (var->GuessLink > 0) AddIncidence(s, var->GuessLink);
  if (var->LowerLink > 0) AddIncidence(s, var->LowerLink);
  if (var->UpperLink > 0) AddIncidence(s, var->UpperLink);
}

// Returns the number of rows built.
int32_t BuildIncidence(TProblemRec* p, std::vector<uint8_t>& diagonalMarks) {
  TBuildState s{p, 0, nullptr, {}, &diagonalMarks};
  for (TEquationRec* e = p->Model.EquationList; e && Run.ErrorCode <= 0; e = e->Next) {
    CheckUserBreak();
    if (Run.ErrorCode > 0) break;
    if (e->Solved || IsLookupCellWriter(e)) continue;  // a cell writer determines no variable
    ++s.Row;
    EnsureIncidenceArrays(p, s.Row);
    s.Equation = e;
    // Only the flags this row sets need clearing: clearing every unknown per
    // row would make the build quadratic in the size of the problem.
    for (int32_t v : s.InRow) p->Model.Variables[v]->InIncidence = 0;
    s.InRow.clear();
    const std::vector<int32_t>& code = e->Code;
    const size_t n = code.size();
    for (size_t i = 0; i < n; ++i) {
      const int32_t w = code[i];
      if (w == cwModuleArgsStart) break;
      if (w == cwVariable || w == cwImaginaryVariable) {
        if (i + 1 < n) AddWithLinks(s, code[++i]);
      } else if (OperandHasArgument(w)) {
        ++i;  // the word after a local, GOTO or named-constant operand is not a code word
      }
    }
    if (const auto links = SolverHooks().BlockingRoutineLinks) {
      for (TCallRecord* c = e->FunctionCalls(); c; c = c->Next) {
        if (c->Kind <= 0) continue;
        std::vector<int32_t> linked;
        if (links(c->Kind, linked))
          for (int32_t v : linked) AddIncidence(s, v);
      }
    }
  }
  for (int32_t v : s.InRow) p->Model.Variables[v]->InIncidence = 0;
  return s.Row;
}

// ---- matching ---------------------------------------------------------------

// Matches rows to columns by a depth-first augmenting path from each column in
// turn, in increasing order: a column first looks along its own list for a row
// not yet matched, else follows its rows to the columns they are matched to.
// A matched row sits in the slot of its column, so the rows of a path move by
// swaps through the slot of the column being matched; a row that stays
// unmatched leaves a diagonal position empty.
//
// What keeps the work down: the columns are read from a compact copy of
// their lists; a matched row stays matched, so a column's look for a free row
// resumes where its last look stopped (all the looks of one column together
// read its list once); visit marks are stamps of the attempt, never cleared;
// and a column visited by a failed attempt is never entered again, since
// nothing reachable from it can reach a free row later. None of this changes
// which path an attempt finds, so the matching, and with it the block
// numbering, is that of the plain search; only the length of the paths
// themselves is left.
class TTransversal {
 public:
  TTransversal(TProblemRec* p, int32_t rows)
      : P(p), First(p->Work.BlockFirstRow), Last(p->Work.BlockLastRow) {
    const int32_t n = std::max<int32_t>(Last, rows) + 1;
    Perm.resize(n);
    Slot.resize(n);
    for (int32_t i = 0; i < n; ++i) Perm[i] = Slot[i] = i;
    Assigned.assign(n, 0);
    Mark.assign(n, 0);
    // The column lists in list order, holding each element's first row.
    const auto* E = p->Work.Incidence.data();
    ListStart.assign(static_cast<size_t>(std::max<int32_t>(Last, 0)) + 2, 0);
    for (int32_t c = First; c <= Last; ++c) {
      ListStart[c] = static_cast<int32_t>(ListRows.size());
      for (int32_t k = p->Work.ColumnHeads[c]; k; k = E[k]->NextInColumn) ListRows.push_back(E[k]->Row);
    }
    if (Last >= First) ListStart[Last + 1] = static_cast<int32_t>(ListRows.size());
    Cheap.assign(ListStart.begin(), ListStart.end());
  }

  void Run() {
    for (int32_t t = First; t <= Last; ++t) {
      ++Stamp;
      Visited.clear();
      if (Augment(t)) {
        Assigned[t] = 1;
      } else {
        for (int32_t c : Visited) Mark[c] = Dead;
      }
    }
    // Every row takes its final slot; its elements learn their row number.
    const auto* E = P->Work.Incidence.data();
    std::vector<int32_t>& heads = P->Work.RowHeads;
    std::vector<int32_t> old(heads.begin(), heads.begin() + static_cast<std::ptrdiff_t>(Perm.size()));
    for (int32_t r = 0; r < static_cast<int32_t>(Perm.size()); ++r) {
      if (Perm[r] == r) continue;
      heads[r] = old[Perm[r]];
      for (int32_t k = heads[r]; k; k = E[k]->NextInRow) E[k]->Row = r;
    }
  }

 private:
  // Above every stamp, so that one comparison tells a column not to enter.
  static constexpr int32_t Dead = INT32_MAX;

  void SwapSlots(int32_t a, int32_t b) {
    if (a == b) return;
    std::swap(Perm[a], Perm[b]);
    Slot[Perm[a]] = a;
    Slot[Perm[b]] = b;
  }

  // Marks column c visited; true when its list holds a free row, which then
  // moves into slot t.
  bool Enter(int32_t c, int32_t t) {
    Mark[c] = Stamp;
    Visited.push_back(c);
    const int32_t end = ListStart[c + 1];
    int32_t& at = Cheap[c];
    while (at < end && Assigned[Slot[ListRows[at]]]) ++at;
    if (at == end) return false;
    SwapSlots(Slot[ListRows[at]], t);
    return true;
  }

  // An augmenting path from column t; an explicit stack, so that long paths
  // cannot exhaust the call stack.
  bool Augment(int32_t t) {
    if (Enter(t, t)) return true;
    Stack.clear();
    Stack.push_back({t, ListStart[t]});
    while (!Stack.empty()) {
      TFrame& f = Stack.back();
      const int32_t end = ListStart[f.Column + 1];
      bool descended = false;
      while (f.Cursor < end) {
        const int32_t r = Slot[ListRows[f.Cursor++]];
        // Every row here is matched (the column's own look found none free),
        // so r is a column of the range.
        if (Mark[r] >= Stamp) continue;
        if (Enter(r, t)) {
          // Every column on the path passes its row on through slot t.
          SwapSlots(r, t);
          for (size_t i = Stack.size(); i-- > 1;) SwapSlots(Stack[i].Column, t);
          return true;
        }
        Stack.push_back({r, ListStart[r]});
        descended = true;
        break;
      }
      if (!descended) Stack.pop_back();
    }
    return false;
  }

  struct TFrame {
    int32_t Column;
    int32_t Cursor;  // the next place of the column's list to follow
  };
  TProblemRec* P;
  int32_t First, Last;
  int32_t Stamp = 0;
  std::vector<int32_t> Perm;  // the first row of the row in each slot
  std::vector<int32_t> Slot;  // the present slot of each first row
  std::vector<uint8_t> Assigned;
  std::vector<int32_t> Mark;  // per column: the last attempt that visited it, or Dead
  std::vector<int32_t> ListStart, ListRows, Cheap;
  std::vector<int32_t> Visited;
  std::vector<TFrame> Stack;
};

void FindTransversal(TProblemRec* p, int32_t rows) { TTransversal(p, rows).Run(); }

// ---- strongly connected components -------------------------------------------

// Path-based search: Index[s] is the place of s on the component stack (0 not
// yet visited, -1 emitted); Bounds holds the stack places where the tentative
// components start. A back edge to w merges every component above w's into
// it; a node that finishes at the start of its component closes it. The
// components come out in the order they complete: dependencies first, the
// root of each component first, then its members from the most recently
// visited down.
bool FindComponents(TProblemRec* p, std::vector<int32_t>& order) {
  const int32_t n = p->Work.WorkRows;
  const auto* E = p->Work.Incidence.data();
  std::vector<int32_t> index(n + 1, 0), cursor(n + 1, 0);
  std::vector<int32_t> comp, path, bounds;
  comp.reserve(n);
  path.reserve(n);
  for (int32_t s = 1; s <= n; ++s) cursor[s] = p->Work.RowHeads[s];
  int32_t emitted = 0, nextStart = 1;
  p->Work.BlockCount = 0;
  auto push = [&](int32_t w) {
    comp.push_back(w);
    index[w] = static_cast<int32_t>(comp.size());
    bounds.push_back(index[w]);
    path.push_back(w);
  };
  while (emitted < n) {
    if (path.empty()) {
      while (nextStart <= n && index[nextStart] != 0) ++nextStart;
      if (nextStart > n) return false;
      push(nextStart);
    }
    const int32_t v = path.back();
    if (cursor[v]) {
      const TIncidenceElement* e = E[cursor[v]].get();
      cursor[v] = e->NextInRow;
      const int32_t w = e->Column;
      if (w == v || w < 1 || w > n) continue;
      if (index[w] == 0) {
        push(w);
      } else if (index[w] > 0) {
        while (!bounds.empty() && bounds.back() > index[w]) bounds.pop_back();
        if (bounds.empty()) return false;
      }
      continue;
    }
    if (!bounds.empty() && bounds.back() == index[v]) {
      bounds.pop_back();
      ++p->Work.BlockCount;
      order[++emitted] = v;
      while (!comp.empty() && comp.back() != v) {
        const int32_t x = comp.back();
        comp.pop_back();
        order[++emitted] = x;
        index[x] = -1;
      }
      if (comp.empty()) return false;
      comp.pop_back();
      index[v] = -1;
      p->Work.BlockEnds[p->Work.BlockCount] = static_cast<int16_t>(emitted);
    }
    path.pop_back();
  }
  return true;
}

void TrimToBlocks(TProblemRec* p) {
  auto* E = p->Work.Incidence.data();
  for (int32_t b = 1; b <= p->Work.BlockCount; ++b) {
    const int32_t first = p->Work.BlockEnds[b - 1] + 1, last = p->Work.BlockEnds[b];
    for (int32_t r = first; r <= last; ++r) {
      int32_t* link = &p->Work.RowHeads[r];
      while (*link) {
        const int32_t k = *link;
        TIncidenceElement* e = E[k].get();
        if (e->Column < first || e->Column > last) {
          *link = e->NextInRow;
          E[k].reset();
        } else {
          link = &e->NextInRow;
        }
      }
    }
  }
}

void BlockOneProblem(TProblemRec* p) {
  ++Solving.BlockingsMade;
  try {
    p->Work.WorkRows = p->Work.UnknownCount;
    const int32_t n = p->Work.WorkRows;
    EnsureIncidenceArrays(p, std::max<int32_t>(n, p->Model.EquationsToSolve));
    p->Work.BlockFirstRow = 1;
    p->Work.BlockLastRow = static_cast<int16_t>(n);
    std::vector<uint8_t> diagonal(std::max<int32_t>(n, p->Model.EquationsToSolve) + 2, 0);
    std::fill(p->Work.RowHeads.begin(), p->Work.RowHeads.end(), 0);
    std::fill(p->Work.ColumnHeads.begin(), p->Work.ColumnHeads.end(), 0);
    std::fill(p->Work.RowMarks.begin(), p->Work.RowMarks.end(), 0);
    const int32_t rows = BuildIncidence(p, diagonal);
    if (Run.ErrorCode > 0) return;
    FindTransversal(p, rows);
    std::vector<int32_t> order(n + 1, 0);
    if (!FindComponents(p, order)) {
      Run.ErrorCode = msgInconsistentSet;
      ShowErrorNow();
      return;
    }
    // Block numbers, read while the rows still have their matched numbering.
    p->Work.BlockEnds[0] = 0;
    for (int32_t v = 1; v <= p->Model.VariableCount; ++v)
      if (p->Model.Variables[v]) p->Model.Variables[v]->TableMark = 0;
    const auto* E = p->Work.Incidence.data();
    for (int32_t b = 1; b <= p->Work.BlockCount; ++b) {
      for (int32_t s = p->Work.BlockEnds[b - 1] + 1; s <= p->Work.BlockEnds[b]; ++s) {
        for (int32_t k = p->Work.RowHeads[order[s]]; k; k = E[k]->NextInRow) {
          const TIncidenceElement* e = E[k].get();
          if (e->Equation) e->Equation->BlockNumber = b;
          TVariableRec* var = p->Var(e->Variable);
          if (var && var->TableMark == 0) var->FirstBlock = var->TableMark = static_cast<int16_t>(b);
        }
      }
    }
    // A variable that is no unknown of these blocks got its value before them;
    // a block number it took from an equation's earlier numbering is no
    // block that determines it.
    for (int32_t v = 1; v <= p->Model.VariableCount; ++v)
      if (TVariableRec* var = p->Model.Variables[v].get();
          var && var->TableMark == 0 && var->FirstUse < 1 && var->FirstBlock > 0)
        var->FirstBlock = 0;
    PermuteRows(order.data());
    PermuteColumns(order.data());
    if (p->Model.EquationsToSolve == p->Work.UnknownCount && p->Work.BlockCount > 0) {
      TrimToBlocks(p);
      // The trimmed elements left stale column links; rebuild every column list.
      p->Work.BlockFirstRow = 1;
      p->Work.BlockLastRow = static_cast<int16_t>(n);
      SortSlotLists();
      p->Work.WorkRows = p->Work.UnknownCount;
      p->Work.BlockFirstRow = static_cast<int16_t>(p->Work.BlockEnds[p->Work.BlockCount - 1] + 1);
      p->Work.BlockLastRow = p->Work.BlockEnds[p->Work.BlockCount];
    } else {
      SortSlotLists();
    }
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory();
  }
}

}  // namespace

TIncidenceElement* Element(TProblemRec* p, int32_t k) {
  return k > 0 && k < static_cast<int32_t>(p->Work.Incidence.size()) ? p->Work.Incidence[k].get() : nullptr;
}

void EnsureIncidenceArrays(TProblemRec* p, int32_t n) {
  const size_t need = static_cast<size_t>(std::max(n, 0)) + 1;
  if (p->Work.RowHeads.size() < need) p->Work.RowHeads.resize(need, 0);
  if (p->Work.ColumnHeads.size() < need) p->Work.ColumnHeads.resize(need, 0);
  if (p->Work.RowMarks.size() < need) p->Work.RowMarks.resize(need, 0);
  if (p->Work.BlockEnds.size() < need) p->Work.BlockEnds.resize(need, 0);
}

int32_t NewIncidenceElement(TProblemRec* p, int32_t r, int32_t c, int32_t variable,
                            TEquationRec* equation) {
  try {
    TIncidenceElement* e = p->Work.Incidence.Add();
    const auto k = static_cast<int32_t>(p->Work.Incidence.size() - 1);
    e->Row = r;
    e->Column = c;
    e->Variable = variable;
    e->Equation = equation;
    e->NextInRow = p->Work.RowHeads[r];
    p->Work.RowHeads[r] = k;
    e->NextInColumn = p->Work.ColumnHeads[c];
    p->Work.ColumnHeads[c] = k;
    return k;
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory();
    return 0;
  }
}

void FreeIncidenceLists(TProblemRec* Problem) {
  if (Problem) {
    FreeOneProblem(Problem);
    return;
  }
  for (TProblemRec* p : Workspace.ProblemList) FreeOneProblem(p);
}

std::vector<int32_t> VariablesDeterminedByOwnBlocks(const TProblemRec* p) {
  std::vector<int32_t> fixed;
  // A square decomposition keeps only each block's own unknowns in its rows
  // (the rest were trimmed): its rows no longer tell what else a block uses.
  if (!p || p->Model.EquationsToSolve >= p->Work.UnknownCount || p->Work.BlockCount <= 0) return fixed;
  const TIncidenceStore& E = p->Work.Incidence;
  const auto& heads = p->Work.RowHeads;
  const auto& ends = p->Work.BlockEnds;
  if (static_cast<size_t>(p->Work.BlockCount) >= ends.size()) return fixed;
  std::vector<int32_t> used;
  for (int32_t b = 1; b <= p->Work.BlockCount; ++b) {
    const int32_t first = ends[static_cast<size_t>(b) - 1] + 1, last = ends[static_cast<size_t>(b)];
    if (last - first < 1 || last >= static_cast<int32_t>(heads.size())) continue;
    int32_t equations = 0;
    used.clear();
    for (int32_t r = first; r <= last; ++r) {
      if (heads[static_cast<size_t>(r)] != 0) ++equations;  // an empty row stands for a free unknown
      for (int32_t k = heads[static_cast<size_t>(r)]; k > 0 && k < static_cast<int32_t>(E.size()) && E[k].get();
           k = E[k]->NextInRow)
        if (E[k]->Variable > 0) used.push_back(E[k]->Variable);
    }
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    if (equations >= 2 && static_cast<int32_t>(used.size()) == equations)
      fixed.insert(fixed.end(), used.begin(), used.end());
  }
  std::sort(fixed.begin(), fixed.end());
  return fixed;
}

void BlockEquations(TProblemRec* Problem) {
  const TCurrentProblemScope blocking(Problem ? Problem : Workspace.CurrentProblem);
  TProblemRec* p = Workspace.CurrentProblem;
  if (!p) return;
  if (p->Work.UnknownCount > MaxVariablesLimit) {
    Run.ErrorCode = msgTooManyEquations;
    ShowErrorNow();
    return;
  }
  for (int32_t v = 1; v <= p->Model.VariableCount; ++v)
    if (p->Model.Variables[v]) p->Model.Variables[v]->FirstBlock = 0;
  if (Problem) {
    FreeIncidenceLists(Problem);
    if (!Problem->Work.RowHeads.empty()) BlockOneProblem(Problem);
    return;
  }
  FreeIncidenceLists(nullptr);
  for (TProblemRec* q : Workspace.ProblemList) {
    if (Run.ErrorCode > 0) break;
    if (!q || q->Work.RowHeads.empty()) continue;
    blocking.Switch(q);
    BlockOneProblem(q);
  }
}

namespace {

// The main variables that the routines called from E are linked to, each
// call's list ended by 0, appended to Out.
void AppendRoutineLinks(const TEquationRec* e, std::vector<int32_t>& out) {
  const auto links = SolverHooks().BlockingRoutineLinks;
  if (!links) return;
  for (const TCallRecord* c = e->FunctionCalls(); c; c = c->Next) {
    if (c->Kind <= 0) continue;
    std::vector<int32_t> linked;
    if (links(c->Kind, linked)) out.insert(out.end(), linked.begin(), linked.end());
    out.push_back(0);
  }
}

// The structure a decomposition of P is made from, into K.
void TakeStructure(const TProblemRec* p, TKeptBlocking& K) {
  K.Problem = p;
  K.UnknownCount = p->Work.UnknownCount;
  K.EquationsToSolve = p->Model.EquationsToSolve;
  K.VariableCount = p->Model.VariableCount;
  K.Equations.clear();
  K.EquationState.clear();
  K.Codes.clear();
  K.RoutineLinks.clear();
  for (const TEquationRec* e = p->Model.EquationList; e; e = e->Next) {
    K.Equations.push_back(e);
    K.EquationState.push_back(e->Solved ? 1 : 0);
    K.EquationState.push_back(e->BlockNumber);
    if (e->Solved) continue;
    K.Codes.push_back(e->Code);
    AppendRoutineLinks(e, K.RoutineLinks);
  }
  K.VariableState.clear();
  for (int32_t v = 1; v <= p->Model.VariableCount; ++v) {
    const TVariableRec* var = p->Model.Variables[v].get();
    if (!var) {
      K.VariableState.insert(K.VariableState.end(), {0, 0, 0, 0, 0});
      continue;
    }
    K.VariableState.insert(K.VariableState.end(),
                           {1, var->FirstUse, var->GuessLink, var->LowerLink, var->UpperLink});
  }
}

bool SameStructure(const TProblemRec* p, const TKeptBlocking& K) {
  if (K.Problem != p || K.UnknownCount != p->Work.UnknownCount ||
      K.EquationsToSolve != p->Model.EquationsToSolve || K.VariableCount != p->Model.VariableCount)
    return false;
  size_t i = 0, row = 0;
  std::vector<int32_t> links;
  for (const TEquationRec* e = p->Model.EquationList; e; e = e->Next, ++i) {
    if (i >= K.Equations.size() || K.Equations[i] != e || K.EquationState[2 * i] != (e->Solved ? 1 : 0) ||
        K.EquationState[2 * i + 1] != e->BlockNumber)
      return false;
    if (e->Solved) continue;
    if (row >= K.Codes.size() || K.Codes[row++] != e->Code) return false;
    AppendRoutineLinks(e, links);
  }
  if (i != K.Equations.size() || links != K.RoutineLinks) return false;
  const int16_t* w = K.VariableState.data();
  for (int32_t v = 1; v <= p->Model.VariableCount; ++v, w += 5) {
    const TVariableRec* var = p->Model.Variables[v].get();
    if (!var) {
      if (w[0]) return false;
      continue;
    }
    if (!w[0] || w[1] != var->FirstUse || w[2] != var->GuessLink || w[3] != var->LowerLink ||
        w[4] != var->UpperLink)
      return false;
  }
  return true;
}

// The slots a decomposition of P uses: every slot beyond holds no element.
size_t SlotsInUse(const TProblemRec* p, const TKeptBlocking& K) {
  size_t n = static_cast<size_t>(std::max<int32_t>({p->Work.UnknownCount, p->Model.EquationsToSolve,
                                                    static_cast<int32_t>(K.Codes.size()), 0})) + 2;
  return std::min({n, p->Work.RowHeads.size(), p->Work.ColumnHeads.size()});
}

void TakeDecomposition(const TProblemRec* p, TKeptBlocking& K) {
  const TIncidenceStore& E = p->Work.Incidence;
  K.Elements.clear();
  K.Trimmed.clear();
  for (size_t k = 1; k < E.size(); ++k) {
    K.Elements.push_back(E[k] ? *E[k] : TIncidenceElement{});
    K.Trimmed.push_back(E[k] ? 0 : 1);
  }
  const size_t slots = SlotsInUse(p, K);
  K.RowHeads.assign(p->Work.RowHeads.begin(), p->Work.RowHeads.begin() + static_cast<std::ptrdiff_t>(slots));
  K.ColumnHeads.assign(p->Work.ColumnHeads.begin(),
                       p->Work.ColumnHeads.begin() + static_cast<std::ptrdiff_t>(slots));
  K.BlockEnds.assign(p->Work.BlockEnds.begin(),
                     p->Work.BlockEnds.begin() + std::max<int16_t>(p->Work.BlockCount, 0) + 1);
  K.BlockCount = p->Work.BlockCount;
  K.BlockFirstRow = p->Work.BlockFirstRow;
  K.BlockLastRow = p->Work.BlockLastRow;
  K.WorkRows = p->Work.WorkRows;
  K.BlockNumbers.clear();
  for (const TEquationRec* e = p->Model.EquationList; e; e = e->Next) K.BlockNumbers.push_back(e->BlockNumber);
  K.FirstBlocks.assign(static_cast<size_t>(p->Model.VariableCount) + 1, 0);
  K.TableMarks.assign(static_cast<size_t>(p->Model.VariableCount) + 1, 0);
  for (int32_t v = 1; v <= p->Model.VariableCount; ++v)
    if (const TVariableRec* var = p->Model.Variables[v].get()) {
      K.FirstBlocks[v] = var->FirstBlock;
      K.TableMarks[v] = var->TableMark;
    }
}

// Leaves P as BlockEquations left it when K was taken.
void PutDecompositionBack(TProblemRec* p, const TKeptBlocking& K) {
  TIncidenceStore& E = p->Work.Incidence;
  E.clear();
  E.Reserve(K.Elements.size());
  for (size_t k = 0; k < K.Elements.size(); ++k) {
    TIncidenceElement* e = E.Add();
    *e = K.Elements[k];
    if (K.Trimmed[k]) {
      E[k + 1].reset();
    } else if (e->Variable > 0 && e->Variable <= p->Model.VariableCount) {
      if (TVariableRec* var = p->Model.Variables[e->Variable].get()) var->RenumberWord = 9;
    }
  }
  std::fill(p->Work.RowHeads.begin(), p->Work.RowHeads.end(), 0);
  std::fill(p->Work.ColumnHeads.begin(), p->Work.ColumnHeads.end(), 0);
  std::fill(p->Work.RowMarks.begin(), p->Work.RowMarks.end(), 0);
  std::copy(K.RowHeads.begin(), K.RowHeads.end(), p->Work.RowHeads.begin());
  std::copy(K.ColumnHeads.begin(), K.ColumnHeads.end(), p->Work.ColumnHeads.begin());
  std::copy(K.BlockEnds.begin(), K.BlockEnds.end(), p->Work.BlockEnds.begin());
  p->Work.BlockCount = K.BlockCount;
  p->Work.BlockFirstRow = K.BlockFirstRow;
  p->Work.BlockLastRow = K.BlockLastRow;
  p->Work.WorkRows = K.WorkRows;
  size_t i = 0;
  for (TEquationRec* e = p->Model.EquationList; e; e = e->Next) e->BlockNumber = K.BlockNumbers[i++];
  for (int32_t v = 1; v <= p->Model.VariableCount; ++v)
    if (TVariableRec* var = p->Model.Variables[v].get()) {
      var->FirstBlock = K.FirstBlocks[v];
      var->TableMark = K.TableMarks[v];
    }
}

}  // namespace

void BlockEquationsKeeping(TKeptBlocking& K, TProblemRec* Problem) {
  TProblemRec* p = Problem ? Problem : Workspace.MainProblem;
  const bool keepable = p && !p->Work.RowHeads.empty() &&
                        (Problem || (Workspace.ProblemList.size() == 1 && Workspace.ProblemList[0] == p));
  if (keepable && K.Valid && SameStructure(p, K) && p->Work.BlockEnds.size() >= K.BlockEnds.size() &&
      p->Work.RowHeads.size() >= K.RowHeads.size() && p->Work.ColumnHeads.size() >= K.ColumnHeads.size()) {
    try {
      PutDecompositionBack(p, K);
      return;
    } catch (const std::bad_alloc&) {
      // Blocked anew below.
    }
  }
  K.Valid = false;
  try {
    if (keepable) TakeStructure(p, K);
    BlockEquations(Problem);
    if (keepable && Run.ErrorCode <= 0) {
      TakeDecomposition(p, K);
      K.Valid = true;
    }
  } catch (const std::bad_alloc&) {
    K.Valid = false;  // nothing kept: the next solve blocks again
  }
}

void SortSlotLists() {
  TProblemRec* p = Workspace.CurrentProblem;
  const int32_t first = p->Work.BlockFirstRow, last = p->Work.BlockLastRow;
  if (first < 1 || last < first) return;
  const auto* E = p->Work.Incidence.data();
  for (int32_t c = first; c <= last; ++c) p->Work.ColumnHeads[c] = 0;
  for (int32_t r = last; r >= first; --r)
    for (int32_t k = p->Work.RowHeads[r]; k; k = E[k]->NextInRow) {
      TIncidenceElement* e = E[k].get();
      e->NextInColumn = p->Work.ColumnHeads[e->Column];
      p->Work.ColumnHeads[e->Column] = k;
    }
  for (int32_t r = first; r <= last; ++r) p->Work.RowHeads[r] = 0;
  for (int32_t c = last; c >= first; --c)
    for (int32_t k = p->Work.ColumnHeads[c]; k; k = E[k]->NextInColumn) {
      TIncidenceElement* e = E[k].get();
      e->NextInRow = p->Work.RowHeads[e->Row];
      p->Work.RowHeads[e->Row] = k;
    }
}

namespace {

void Permute(std::vector<int32_t>& heads, const int32_t* perm, int32_t first, int32_t last,
             const TIncidenceRef* E, bool rows) {
  if (first < 1 || last < first) return;
  std::vector<int32_t> old(heads.begin() + first, heads.begin() + last + 1);
  for (int32_t s = first; s <= last; ++s) {
    const int32_t from = perm[s];
    const int32_t k0 = (from >= first && from <= last) ? old[from - first] : heads[from];
    heads[s] = k0;
    for (int32_t k = k0; k; k = rows ? E[k]->NextInRow : E[k]->NextInColumn)
      (rows ? E[k]->Row : E[k]->Column) = s;
  }
}

}  // namespace

void PermuteRows(const int32_t* Perm) {
  TProblemRec* p = Workspace.CurrentProblem;
  Permute(p->Work.RowHeads, Perm, p->Work.BlockFirstRow, p->Work.BlockLastRow, p->Work.Incidence.data(), true);
}

void PermuteColumns(const int32_t* Perm) {
  TProblemRec* p = Workspace.CurrentProblem;
  Permute(p->Work.ColumnHeads, Perm, p->Work.BlockFirstRow, p->Work.BlockLastRow, p->Work.Incidence.data(), false);
}

}  // namespace kov
