#include "solver/Blocking.h"

#include <algorithm>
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
#include "solver/SolverHooks.h"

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
    if (e->Solved) continue;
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
      for (TCallRecord* c = e->FunctionCalls; c; c = c->Next) {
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

// The rows' moves during the matching: Slot[r] is where the row that started
// in slot r is now. The elements keep their first row until the matching
// ends, so that a swap costs the same on long rows as on short ones.
struct TRowMoves {
  std::vector<int32_t> Perm;  // the first slot of the row in each slot
  std::vector<int32_t> Slot;  // the present slot of each first slot
};

void SwapRows(TProblemRec* p, TRowMoves& m, int32_t a, int32_t b) {
  if (a == b) return;
  std::swap(m.Perm[a], m.Perm[b]);
  m.Slot[m.Perm[a]] = a;
  m.Slot[m.Perm[b]] = b;
  std::swap(p->Work.RowHeads[a], p->Work.RowHeads[b]);
}

// Makes the diagonal position (t, t) non-empty by an augmenting path that
// starts at column t, moving rows by swaps through slot t. Depth-first with an
// explicit stack so that long paths cannot exhaust the call stack.
bool AugmentPath(TProblemRec* p, int32_t t, TRowMoves& perm,
                 std::vector<uint8_t>& assigned, std::vector<int32_t>& visited) {
  struct TFrame {
    int32_t Column;
    int32_t Cursor;  // next element of the column list to follow
  };
  const auto* E = p->Work.Incidence.data();
  std::vector<TFrame> stack;
  auto enter = [&](int32_t c) -> bool {  // true: an unassigned row was found
    p->Work.RowMarks[c] = 1;
    visited.push_back(c);
    for (int32_t k = p->Work.ColumnHeads[c]; k; k = E[k]->NextInColumn) {
      const int32_t r = perm.Slot[E[k]->Row];
      if (!assigned[r]) {
        SwapRows(p, perm, r, t);
        return true;
      }
    }
    stack.push_back({c, p->Work.ColumnHeads[c]});
    return false;
  };
  if (enter(t)) return true;
  while (!stack.empty()) {
    TFrame& f = stack.back();
    bool descended = false;
    while (f.Cursor) {
      const int32_t r = perm.Slot[E[f.Cursor]->Row];
      f.Cursor = E[f.Cursor]->NextInColumn;
      if (r <= MaxVariablesLimit && r < static_cast<int32_t>(p->Work.ColumnHeads.size()) &&
          !p->Work.RowMarks[r]) {
        if (enter(r)) {
          // Success: every frame on the stack swaps its column's row into slot t.
          SwapRows(p, perm, r, t);
          for (size_t i = stack.size(); i-- > 1;) SwapRows(p, perm, stack[i].Column, t);
          return true;
        }
        descended = true;
        break;
      }
    }
    if (!descended) stack.pop_back();
  }
  return false;
}

void FindTransversal(TProblemRec* p, int32_t rows) {
  const int32_t n = std::max<int32_t>(p->Work.BlockLastRow, rows) + 1;
  TRowMoves perm;
  perm.Perm.resize(n);
  perm.Slot.resize(n);
  std::vector<uint8_t> assigned(n, 0);
  std::vector<int32_t> visited;
  for (int32_t i = 0; i < n; ++i) perm.Perm[i] = perm.Slot[i] = i;
  for (int32_t i = p->Work.BlockFirstRow; i <= p->Work.BlockLastRow; ++i) {
    if (AugmentPath(p, i, perm, assigned, visited)) assigned[i] = 1;
    for (int32_t c : visited) p->Work.RowMarks[c] = 0;
    visited.clear();
  }
  const auto* E = p->Work.Incidence.data();
  for (int32_t r = 0; r < n; ++r)
    if (perm.Perm[r] != r)
      for (int32_t k = p->Work.RowHeads[r]; k; k = E[k]->NextInRow) E[k]->Row = r;
}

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
  Workspace.CurrentProblem = Workspace.MainProblem;
}

void BlockEquations(TProblemRec* Problem) {
  if (Problem) Workspace.CurrentProblem = Problem;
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
    Workspace.CurrentProblem = q;
    BlockOneProblem(q);
  }
  Workspace.CurrentProblem = Workspace.MainProblem;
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
