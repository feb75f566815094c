#include "solver/Newton.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "core/RunState.h"
#include "core/Warnings.h"
#include "core/CheckedMath.h"
#include "core/CompileStats.h"
#include "core/Settings.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/Problems.h"
#include "core/Records.h"
#include "core/Services.h"
#include "core/StatementText.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "core/VarNames.h"
#include "core/WorkspaceState.h"
#include "solver/Blocking.h"
#include "solver/Derivatives.h"
#include "solver/SingleEquation.h"
#include "solver/SolveDriver.h"
#include "solver/SolveState.h"

#ifdef KOV_HAVE_EIGEN
#include <Eigen/Dense>
#endif
#include <klu.h>

namespace kov {

// The Jacobian entries of a block in one flat list, collected once from the
// linked incidence lists and read again at each iteration without following
// the links: each entry's element and its row and column in the block. The
// elements without a variable (always 0) are left out.
struct TBlockEntries {
  TBlockStamp Stamp;
  bool Valid = false;
  std::vector<int32_t> Elements, Rows, Columns;
};

#ifdef KOV_HAVE_EIGEN
struct TDenseFactor {
  TBlockEntries Entries;
  bool Analysed = false;
  // The last block found too sparse for the dense LU (its entries not kept).
  TBlockStamp SparseStamp;
  bool SparseKnown = false;
  Eigen::MatrixXd A;
  Eigen::PartialPivLU<Eigen::MatrixXd> LU;
  Eigen::VectorXd Right;
};
#else
struct TDenseFactor {
  TBlockEntries Entries;
  bool Analysed = false;
};
#endif

// A large sparse block in compressed columns (double precision) with the
// incidence element behind each entry, and its KLU analysis and factors.
struct TSparseFactor {
  TBlockStamp Stamp;
  bool Analysed = false;
  int32_t N = 0;
  std::vector<int32_t> ColumnStart, RowIndex;
  std::vector<double> Values;
  // The block's entries when analysed, and the place in Values of each.
  TBlockEntries Entries;
  std::vector<int32_t> EntryOf;
  std::vector<double> Work;
  klu_common Common;
  klu_symbolic* Symbolic = nullptr;
  klu_numeric* Numeric = nullptr;
  Extended PivotRatio = 0;  // smallest / largest pivot of the last pivot search
  TSparseDirectCounts Counts;

  TSparseFactor() {
    klu_defaults(&Common);
    // The block's slots pair rows and columns by the block decomposition's
    // matching, whose diagonal need not hold an equation's large entries:
    // a column ordering of its own (COLAMD) and pivots by plain partial
    // pivoting (the largest of the column), no preference for the diagonal.
    // On a 2-D grid this keeps the pivots within a factor 10 of each other
    // where the preferred diagonal let them grow to 1E8.
    Common.ordering = 1;
    Common.tol = 1.0;
    Common.btf = 0;  // the block is irreducible already
  }
  ~TSparseFactor() { Release(); }
  TSparseFactor(const TSparseFactor&) = delete;
  TSparseFactor& operator=(const TSparseFactor&) = delete;
  void ReleaseNumeric() {
    if (Numeric) klu_free_numeric(&Numeric, &Common);
  }
  void Release() {
    ReleaseNumeric();
    if (Symbolic) klu_free_symbolic(&Symbolic, &Common);
    Analysed = false;
    Entries.Valid = false;
  }
};

namespace {

constexpr Extended TinyPivot = 1E-20L;

// The stamp of the block First..Last of P as it stands now.
TBlockStamp StampOf(const TProblemRec* p, int32_t first, int32_t last) {
  return TBlockStamp{p, first, last, Solving.SolvingBlock, p->Work.Incidence.size()};
}

inline TBlockWork& BlockWork() {
  return Solving.CurrentBlockWork ? *Solving.CurrentBlockWork : Solving.DefaultBlockWork;
}

inline TVariableRec* VarOf(int32_t v) { return Workspace.CurrentProblem->Var(v); }

// The step vector holds one entry per slot; false (and error 75) when it
// cannot be allocated.
bool EnsureStep(TProblemRec* p) {
  const size_t need = static_cast<size_t>(std::max<int32_t>(p->Work.UnknownCount, p->Work.BlockLastRow)) + 2;
  if (BlockWork().Step.size() >= need) return true;
  try {
    BlockWork().Step.resize(need, 0);
    return true;
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory();
    return false;
  }
}

void UpdateElapsedTime() {
  Solving.ElapsedSolveTime =
      static_cast<int32_t>((UI().TickCount() - Solving.SolveStartTime) / 1000u);
}

// The variable of a column: the first element of its list that carries one.
int32_t ColumnVariable(TProblemRec* p, int32_t c) {
  for (int32_t k = p->Work.ColumnHeads[c]; k; k = p->Work.Incidence[k]->NextInColumn)
    if (p->Work.Incidence[k]->Variable != 0) return p->Work.Incidence[k]->Variable;
  return 0;
}

// The equation of a row: the first element of its list that carries one.
TEquationRec* RowEquation(TProblemRec* p, int32_t r) {
  for (int32_t k = p->Work.RowHeads[r]; k; k = p->Work.Incidence[k]->NextInRow)
    if (p->Work.Incidence[k]->Equation) return p->Work.Incidence[k]->Equation;
  return nullptr;
}

std::string BlockText(TProblemRec* p, int32_t block) {
  std::string s = std::to_string(block);
  if (p != Workspace.MainProblem) s += " in " + p->Model.Name;
  return s;
}

void UpdateVariable(int32_t slot, int32_t v) {
  TVariableRec* var = VarOf(v);
  if (!var) return;
  bool clamped = false;
  Extended x = var->Value;
  ClampToBounds(v, x, clamped);
  var->Value = x;
  if (clamped) BlockWork().BoundHit = true;
  BlockWork().Step[slot] = var->Value - BlockWork().SavedValue;
  TProblemRec* p = Workspace.CurrentProblem;
  if (std::fabs(BlockWork().Step[slot]) > p->Work.LargestChange) {
    p->Work.LargestChange = std::fabs(BlockWork().Step[slot]);
    p->Work.LargestChangeVar = v;
  }
}

// ---- count buckets -------------------------------------------------------------

void BucketRemove(int32_t r) {
  if (!Solving.LinearWork.InBucket[r]) return;
  const int32_t prev = Solving.LinearWork.PrevInBucket[r],
                next = Solving.LinearWork.NextInBucket[r];
  if (prev) Solving.LinearWork.NextInBucket[prev] = next;
  else Solving.LinearWork.BucketHead[Solving.LinearWork.RowCount[r]] = next;
  if (next) Solving.LinearWork.PrevInBucket[next] = prev;
  Solving.LinearWork.InBucket[r] = 0;
  --Solving.LinearWork.Waiting;
}

void BucketFile(int32_t r) {
  const int32_t c = Solving.LinearWork.RowCount[r];
  Solving.LinearWork.PrevInBucket[r] = 0;
  Solving.LinearWork.NextInBucket[r] = Solving.LinearWork.BucketHead[c];
  if (Solving.LinearWork.BucketHead[c])
    Solving.LinearWork.PrevInBucket[Solving.LinearWork.BucketHead[c]] = r;
  Solving.LinearWork.BucketHead[c] = r;
  Solving.LinearWork.InBucket[r] = 1;
  ++Solving.LinearWork.Waiting;
}

int32_t CountOpen(TProblemRec* p, int32_t r, int32_t cap) {
  int32_t n = 0;
  for (int32_t k = p->Work.RowHeads[r]; k && n < cap; k = p->Work.Incidence[k]->NextInRow)
    if (Solving.LinearWork.ColumnPosition[p->Work.Incidence[k]->Column] == 0) ++n;
  return n;
}

// Eliminates pivot column C (pivot row P, pivot value a) from every row that
// has no position yet, creating fill-in where row P has entries that row r
// lacks. W with RowMarks makes each row update linear in the two row lengths.
void Eliminate(TProblemRec* p, int32_t P, int32_t C, Extended a) {
  auto& E = p->Work.Incidence;
  // The open entries of the pivot row, read once for all the rows below it
  // (in list order, so every row is updated in the same order as before).
  auto& pivotColumns = Solving.LinearWork.PivotColumns;
  auto& pivotValues = Solving.LinearWork.PivotValues;
  pivotColumns.clear();
  pivotValues.clear();
  for (int32_t k = p->Work.RowHeads[P]; k; k = E[k]->NextInRow)
    if (Solving.LinearWork.ColumnPosition[E[k]->Column] == 0) {
      pivotColumns.push_back(E[k]->Column);
      pivotValues.push_back(E[k]->Value);
    }
  const size_t open = pivotColumns.size();
  for (int32_t kc = p->Work.ColumnHeads[C]; kc; kc = E[kc]->NextInColumn) {
    const int32_t r = E[kc]->Row;
    if (Solving.LinearWork.RowPosition[r] != 0) continue;
    for (int32_t k = p->Work.RowHeads[r]; k; k = E[k]->NextInRow) {
      Solving.LinearWork.W[E[k]->Column] = E[k]->Value;
      p->Work.RowMarks[E[k]->Column] = 1;
    }
    const Extended m = Solving.LinearWork.W[C] / a;
    Solving.LinearWork.W[C] = m;
    for (size_t i = 0; i < open; ++i) {
      const int32_t c = pivotColumns[i];
      const Extended u = pivotValues[i];
      if (p->Work.RowMarks[c] != 1) {
        if (NewIncidenceElement(p, r, c, 0, nullptr) == 0) return;  // out of memory: 75 set
        ++Solving.LinearWork.FillIns;
        ++Solving.LinearWork.OpenCount[r];  // a fill-in is in a column without a position
        ++Solving.LinearWork.ColumnLength[c];
        p->Work.RowMarks[c] = 1;
        Solving.LinearWork.W[c] = 0;
      }
      Solving.LinearWork.W[c] -= m * u;
    }
    for (int32_t k = p->Work.RowHeads[r]; k; k = E[k]->NextInRow) {
      const int32_t c = E[k]->Column;
      E[k]->Value = Solving.LinearWork.W[c];
      Solving.LinearWork.W[c] = 0;
      p->Work.RowMarks[c] = 0;
    }
  }
}

void SingularError(TProblemRec* p, int32_t k, bool noPivot) {
  const int32_t head = p->Work.RowHeads[k];
  p->Model.ProblemEquation = head ? p->Work.Incidence[head]->Equation : nullptr;
  const bool oneSlot = p->Work.BlockFirstRow == p->Work.BlockLastRow;
  if (noPivot && oneSlot) {
    SetMessageParam(1, p == Workspace.MainProblem ? std::string(" ") : " in " + p->Model.Name);
    Run.ErrorCode = msgSingularEquation;
  } else {
    SetMessageParam(1, BlockText(p, Solving.SolvingBlock));
    Run.ErrorCode = msgBlockInconsistent;
  }
  Run.PendingHelpContext = 362;
}

// LU factorisation of the block's slots First..Last in place, pivot rows by
// lowest open count (count buckets), pivot columns by threshold (|a| >= 0.1 of
// the row's largest) and shortest column list, which keeps banded and other
// sparse blocks sparse.
void SparseLUFactor(TProblemRec* p, int32_t First, int32_t Last) {
  const int32_t nb = Last + 5;
  Solving.LinearWork.BucketHead.assign(nb, 0);
  if (static_cast<int32_t>(Solving.LinearWork.NextInBucket.size()) < Last + 1) {
    Solving.LinearWork.NextInBucket.resize(Last + 1);
    Solving.LinearWork.PrevInBucket.resize(Last + 1);
    Solving.LinearWork.RowCount.resize(Last + 1);
    Solving.LinearWork.InBucket.resize(Last + 1);
  }
  if (static_cast<int32_t>(Solving.LinearWork.OpenCount.size()) < Last + 1)
    Solving.LinearWork.OpenCount.resize(Last + 1);
  Solving.LinearWork.Waiting = 0;
  for (int32_t r = First; r <= Last; ++r) {
    Solving.LinearWork.InBucket[r] = 0;
    Solving.LinearWork.RowCount[r] = CountOpen(p, r, p->Work.BlockLastRow);
    Solving.LinearWork.OpenCount[r] = Solving.LinearWork.RowCount[r];
  }
  for (int32_t r = First; r <= Last; ++r) BucketFile(r);

  Extended maxPivot = 0, minPivot = BlankValue, lastLooked = 0;
  auto& E = p->Work.Incidence;
  for (int32_t k = First; k <= Last && Run.ErrorCode <= 0; ++k) {
    DrawProgress();
    // Pick a pivot: the front row of the lowest count bucket, its column by
    // threshold and shortest column list. A row whose best pivot is tiny is
    // dropped and the next row is tried.
    int32_t row = 0, column = 0;
    Extended pivot = 0;
    bool candidate = false, noRow = false;
    for (int32_t tries = 0; tries < p->Work.BlockLastRow + 1; ++tries) {
      int32_t b = 0;
      while (b < nb && Solving.LinearWork.BucketHead[b] == 0) ++b;
      if (b >= nb) {
        noRow = true;
        break;
      }
      const int32_t r = Solving.LinearWork.BucketHead[b];
      BucketRemove(r);
      Extended largest = 0;
      bool open = false;
      for (int32_t e = p->Work.RowHeads[r]; e; e = E[e]->NextInRow)
        if (Solving.LinearWork.ColumnPosition[E[e]->Column] == 0) {
          open = true;
          largest = std::max(largest, std::fabs(E[e]->Value));
        }
      if (!open) {
        Solving.LinearWork.RowCount[r] += 3;
        if (Solving.LinearWork.RowCount[r] >= First && Solving.LinearWork.RowCount[r] <= Last)
          BucketFile(r);
        continue;
      }
      int32_t bestCol = 0, bestLen = 0;
      Extended bestValue = 0;
      for (int32_t e = p->Work.RowHeads[r]; e; e = E[e]->NextInRow) {
        const int32_t c = E[e]->Column;
        if (Solving.LinearWork.ColumnPosition[c] != 0) continue;
        const Extended v = E[e]->Value;
        if (std::fabs(v) < 0.1L * largest) continue;
        const int32_t len = Solving.LinearWork.ColumnLength[c];
        if (bestCol == 0 || len <= bestLen) {  // on equal length the later element wins
          bestCol = c;
          bestLen = len;
          bestValue = v;
        }
      }
      row = r;
      column = bestCol;
      pivot = bestValue;
      candidate = true;
      lastLooked = std::fabs(pivot);
      maxPivot = std::max(maxPivot, lastLooked);
      minPivot = std::min(minPivot, lastLooked);
      if (lastLooked > TinyPivot) break;
      if (Solving.LinearWork.Waiting == 0) {
        noRow = true;
        break;
      }
    }
    if (noRow || !candidate || column == 0) {
      SingularError(p, k, true);
      break;
    }
    Solving.LinearWork.RowPosition[row] = k;
    Solving.LinearWork.PositionRow[k] = row;
    const int32_t head = p->Work.RowHeads[k];
    const bool fillFirst = head && E[head]->Variable == 0 && E[head]->Equation == nullptr;
    if (!(std::fabs(pivot) > TinyPivot || (std::fabs(pivot) > 0 && fillFirst))) {
      SingularError(p, k, false);
      break;
    }
    Solving.LinearWork.ColumnPosition[column] = k;
    Solving.LinearWork.PositionColumn[k] = column;
    Eliminate(p, row, column, pivot);
    if (Run.ErrorCode > 0) break;
    for (int32_t e = p->Work.ColumnHeads[column]; e; e = E[e]->NextInColumn) {
      const int32_t r = E[e]->Row;
      if (Solving.LinearWork.RowPosition[r] != 0 || r < First || r > Last) continue;
      BucketRemove(r);
      // The open count of the row, kept up to date instead of counted again:
      // the pivot column is no longer open, each fill-in of the row is.
      Solving.LinearWork.RowCount[r] = --Solving.LinearWork.OpenCount[r];
      BucketFile(r);
    }
  }
  Solving.ConditionEstimate = minPivot == 0 ? BlankValue : maxPivot / minPivot;
  Solving.LastPivot = lastLooked;
  Solving.LastFactorBlock = Solving.SolvingBlock;
}

// Records the order of the factorisation just made (rows and columns still
// in their slots, every fill-in already an element) for the next iterations.
void KeepOrder(TProblemRec* p, int32_t first, int32_t last) {
  auto& K = Solving.LinearWork.Kept;
  auto& L = Solving.LinearWork;
  auto& E = p->Work.Incidence;
  K.Valid = false;
  K.Factored = false;
  const int32_t n = last - first + 1;
  K.PositionRow.assign(L.PositionRow.begin() + first, L.PositionRow.begin() + last + 1);
  K.PositionColumn.assign(L.PositionColumn.begin() + first, L.PositionColumn.begin() + last + 1);
  K.RowStart.assign(static_cast<size_t>(n) + 1, 0);
  K.Positions.clear();
  K.Elements.clear();
  K.DiagonalAt.assign(static_cast<size_t>(n), -1);
  std::vector<std::pair<int32_t, int32_t>> row;
  for (int32_t pos = first; pos <= last; ++pos) {
    row.clear();
    for (int32_t k = p->Work.RowHeads[L.PositionRow[pos]]; k; k = E[k]->NextInRow) {
      const int32_t c = E[k]->Column;
      if (c < first || c > last) return;
      row.emplace_back(L.ColumnPosition[c], k);
    }
    std::sort(row.begin(), row.end());
    K.RowStart[pos - first] = static_cast<int32_t>(K.Positions.size());
    for (const auto& [cp, k] : row) {
      if (cp == pos) K.DiagonalAt[pos - first] = static_cast<int32_t>(K.Positions.size());
      K.Positions.push_back(cp);
      K.Elements.push_back(k);
    }
    if (K.DiagonalAt[pos - first] < 0) return;
  }
  K.RowStart[n] = static_cast<int32_t>(K.Positions.size());
  // The elements hold the factors now (the multipliers of L, U unscaled):
  // they are the kept order's factors until the next factorisation.
  K.Values.resize(K.Positions.size());
  for (size_t j = 0; j < K.Elements.size(); ++j) K.Values[j] = E[K.Elements[j]]->Value;
  K.Row.assign(static_cast<size_t>(last) + 1, 0);
  K.Stamp = StampOf(p, first, last);
  K.Valid = true;
  K.Factored = true;
}

// Solves for Step with the factors in the kept order (its values the last
// factorisation's): forward with the unit lower factor, then back with U.
void SolveKeptFactors(int32_t first, Extended* Step) {
  const auto& K = Solving.LinearWork.Kept;
  const int32_t n = static_cast<int32_t>(K.DiagonalAt.size());
  Extended* t = Solving.LinearWork.Scratch.data();
  for (int32_t i = 0; i < n; ++i) {
    Extended v = Step[K.PositionRow[i]];
    for (int32_t j = K.RowStart[i]; j < K.DiagonalAt[i]; ++j) v -= K.Values[j] * t[K.Positions[j]];
    t[first + i] = v;
  }
  for (int32_t i = n - 1; i >= 0; --i) {
    Extended v = t[first + i];
    for (int32_t j = K.DiagonalAt[i] + 1; j < K.RowStart[i + 1]; ++j) v -= K.Values[j] * t[K.Positions[j]];
    t[first + i] = v / K.Values[K.DiagonalAt[i]];
  }
  for (int32_t i = 0; i < n; ++i) Step[K.PositionColumn[i]] = t[first + i];
}

// Factorises the block again in the kept order and solves for Step. False
// (nothing changed but the kept order dropped) when the order does not belong
// to this block or a pivot fails the test of the full search: not above
// TinyPivot, or below a tenth of the largest entry left in its row.
bool SolveInKeptOrder(TProblemRec* p, int32_t first, int32_t last, Extended* Step) {
  auto& K = Solving.LinearWork.Kept;
  if (!K.Valid || K.Stamp != StampOf(p, first, last)) return false;
  K.Factored = false;
  auto& E = p->Work.Incidence;
  const int32_t n = last - first + 1;
  Extended* W = K.Row.data();
  Extended maxPivot = 0, minPivot = BlankValue, lastPivot = 0;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t b = K.RowStart[i], e = K.RowStart[i + 1], d = K.DiagonalAt[i];
    for (int32_t j = b; j < e; ++j) W[K.Positions[j]] = E[K.Elements[j]]->Value;
    // The L part: eliminate with each earlier pivot row in order.
    for (int32_t j = b; j < d; ++j) {
      const int32_t q = K.Positions[j] - first;
      const Extended m = W[K.Positions[j]] / K.Values[K.DiagonalAt[q]];
      W[K.Positions[j]] = m;
      if (m == 0) continue;
      for (int32_t u = K.DiagonalAt[q] + 1; u < K.RowStart[q + 1]; ++u)
        W[K.Positions[u]] -= m * K.Values[u];
    }
    const Extended pivot = W[K.Positions[d]];
    Extended largest = 0;
    for (int32_t j = d; j < e; ++j) largest = std::max(largest, std::fabs(W[K.Positions[j]]));
    const Extended a = std::fabs(pivot);
    if (!(a > TinyPivot) || a < 0.1L * largest) {
      for (int32_t j = b; j < e; ++j) W[K.Positions[j]] = 0;
      K.Valid = false;
      return false;
    }
    maxPivot = std::max(maxPivot, a);
    minPivot = std::min(minPivot, a);
    lastPivot = a;
    for (int32_t j = b; j < e; ++j) {
      K.Values[j] = W[K.Positions[j]];
      W[K.Positions[j]] = 0;
    }
  }
  K.Factored = true;
  CheckUserBreak();
  if (Run.ErrorCode > 0) return true;
  SolveKeptFactors(first, Step);
  Solving.ConditionEstimate = maxPivot / minPivot;
  Solving.LastPivot = lastPivot;
  Solving.LastFactorBlock = Solving.SolvingBlock;
  return true;
}

// Collects the entries of the block First..Last of P (again only when its
// stamp changed since).
bool InBlock(const TIncidenceElement& e, int32_t first, int32_t last) {
  return e.Column >= first && e.Column <= last && e.Variable != 0;
}

// The number of entries CollectEntries finds.
size_t CountEntries(TProblemRec* p, int32_t first, int32_t last) {
  auto& E = p->Work.Incidence;
  size_t count = 0;
  for (int32_t r = first; r <= last; ++r)
    for (int32_t k = p->Work.RowHeads[r]; k; k = E[k]->NextInRow) count += InBlock(*E[k], first, last);
  return count;
}

void CollectEntries(TProblemRec* p, int32_t first, int32_t last, TBlockEntries& B) {
  const TBlockStamp stamp = StampOf(p, first, last);
  if (B.Valid && B.Stamp == stamp) return;
  auto& E = p->Work.Incidence;
  // Counted first: the lists are kept for the block's whole solve, and grown
  // by doubling they would hold up to twice the room a large block needs.
  const size_t count = CountEntries(p, first, last);
  for (auto* v : {&B.Elements, &B.Rows, &B.Columns}) {
    v->clear();
    if (v->capacity() > 2 * count) v->shrink_to_fit();
    v->reserve(count);
  }
  for (int32_t r = first; r <= last; ++r)
    for (int32_t k = p->Work.RowHeads[r]; k; k = E[k]->NextInRow) {
      if (!InBlock(*E[k], first, last)) continue;
      B.Elements.push_back(k);
      B.Rows.push_back(r - first);
      B.Columns.push_back(E[k]->Column - first);
    }
  B.Stamp = stamp;
  B.Valid = true;
}

// Calls Put(j, value) for each entry j; false (and the entries no longer
// valid) when an element has left the place where it was collected.
template <class TPut>
bool ReadEntries(TProblemRec* p, int32_t first, TBlockEntries& B, TPut Put) {
  auto& E = p->Work.Incidence;
  const size_t count = B.Elements.size();
  for (size_t j = 0; j < count; ++j) {
    const TIncidenceElement* el = E[B.Elements[j]].get();
    if (el->Row != first + B.Rows[j] || el->Column != first + B.Columns[j]) {
      B.Valid = false;
      return false;
    }
    Put(j, el->Value);
  }
  return true;
}

// Iterative refinement of Step (the solution of J d = B by a double-precision
// factorisation; B is in Right) with residuals B - J d computed in extended
// precision from the incidence elements. The double solution stands when its
// residual is within RefineAbove of B (a hundred double roundings: the
// Newton iteration corrects the rest); otherwise at most two steps, each kept
// only while it makes the residual smaller, none once the residual is at the
// level of extended rounding. SolveDouble solves with the factors in place
// (its argument is the right-hand side on entry, the solution on return).
// Returns the refinement steps kept.
constexpr Extended RefineAbove = 1E-14L;

template <class TSolve>
int RefineStep(TProblemRec* p, int32_t first, int32_t last, TBlockEntries& B,
               const std::vector<Extended>& Right, Extended* Step, std::vector<double>& work,
               TSolve SolveDouble) {
  auto& E = p->Work.Incidence;
  const int32_t n = last - first + 1;
  Extended* r = Solving.LinearWork.Scratch.data();
  auto residual = [&]() {
    for (int32_t i = 0; i < n; ++i) r[i] = Right[i];
    const size_t count = B.Elements.size();
    for (size_t j = 0; j < count; ++j)
      r[B.Rows[j]] -= E[B.Elements[j]]->Value * Step[first + B.Columns[j]];
    Extended largest = 0;
    for (int32_t i = 0; i < n; ++i) largest = std::max(largest, std::fabs(r[i]));
    return largest;
  };
  Extended scale = 0;
  for (int32_t i = 0; i < n; ++i) scale = std::max(scale, std::fabs(Right[i]));
  Extended size = residual();
  if (!(size > RefineAbove * scale)) return 0;
  std::vector<Extended> before;  // Step before a refinement
  int kept = 0;
  for (; kept < 2; ++kept) {
    if (!(size > 1E-18L * scale)) break;  // zero, or at the level of extended rounding
    work.resize(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) work[i] = static_cast<double>(r[i]);
    if (!SolveDouble(work.data())) break;
    before.assign(Step + first, Step + last + 1);
    for (int32_t i = 0; i < n; ++i) Step[first + i] += work[i];
    const Extended next = residual();
    if (!(next < size)) {  // no better: the step before stands
      std::copy(before.begin(), before.end(), Step + first);
      break;
    }
    size = next;
  }
  return kept;
}

// Records the pivots of a factorisation (largest and smallest |pivot|, the
// last one) as the own search does; false when one is tiny or below 1E-12
// of the largest, so that the block goes to the own search and its messages.
bool AcceptPivots(Extended maxPivot, Extended minPivot, Extended lastPivot) {
  if (!(minPivot > TinyPivot) || minPivot < 1E-12L * maxPivot) return false;
  Solving.ConditionEstimate = maxPivot / minPivot;
  Solving.LastPivot = lastPivot;
  Solving.LastFactorBlock = Solving.SolvingBlock;
  return true;
}

// Builds the compressed columns of the block from its entries (collected
// in row order, so each column's rows come in order; two elements of one row
// in one column share an entry).
void BuildSparsePattern(TProblemRec* p, int32_t first, int32_t last, TSparseFactor& S) {
  TBlockEntries& B = S.Entries;
  B.Valid = false;
  CollectEntries(p, first, last, B);
  const int32_t n = last - first + 1;
  const size_t nnz = B.Elements.size();
  S.N = n;
  S.ColumnStart.assign(static_cast<size_t>(n) + 1, 0);
  for (size_t j = 0; j < nnz; ++j) ++S.ColumnStart[B.Columns[j] + 1];
  for (int32_t c = 0; c < n; ++c) S.ColumnStart[c + 1] += S.ColumnStart[c];
  S.RowIndex.assign(nnz, 0);
  S.EntryOf.assign(nnz, 0);
  std::vector<int32_t> next(S.ColumnStart.begin(), S.ColumnStart.end() - 1);
  std::vector<int32_t> slot(nnz, 0);
  for (size_t j = 0; j < nnz; ++j) {
    const int32_t at = next[B.Columns[j]]++;
    S.RowIndex[at] = B.Rows[j];
    slot[j] = at;
  }
  std::vector<int32_t> entry(nnz, 0);
  int32_t out = 0;
  for (int32_t c = 0; c < n; ++c) {
    const int32_t b = S.ColumnStart[c], e = S.ColumnStart[c + 1], start = out;
    for (int32_t at = b; at < e; ++at) {
      if (out > start && S.RowIndex[out - 1] == S.RowIndex[at]) {
        entry[at] = out - 1;
        continue;
      }
      S.RowIndex[out] = S.RowIndex[at];
      entry[at] = out++;
    }
    S.ColumnStart[c] = start;
  }
  S.ColumnStart[n] = out;
  S.RowIndex.resize(static_cast<size_t>(out));
  S.RowIndex.shrink_to_fit();
  for (size_t j = 0; j < nnz; ++j) S.EntryOf[j] = entry[slot[j]];
  S.Values.assign(S.RowIndex.size(), 0.0);
}

// Puts the block's derivatives into the entries; false when the block is no
// longer the one the pattern was built from.
bool RefillSparseValues(TProblemRec* p, int32_t first, int32_t last, TSparseFactor& S) {
  if (!S.Entries.Valid || S.Entries.Stamp != StampOf(p, first, last)) return false;
  std::fill(S.Values.begin(), S.Values.end(), 0.0);
  return ReadEntries(p, first, S.Entries, [&S](size_t j, Extended v) {
    S.Values[S.EntryOf[j]] += static_cast<double>(v);
  });
}

// The pivots of the factors in place, as the unscaled matrix has them. A
// refactorisation in a kept order (Kept) is unstable, and fails, when the
// ratio of its smallest to its largest pivot fell below a thousandth of the
// ratio at the factorisation that chose the order.
bool AcceptSparsePivots(TSparseFactor& S, bool Kept) {
  const klu_numeric* F = S.Numeric;
  Extended maxPivot = 0, minPivot = BlankValue, lastPivot = 0;
  for (int32_t k = 0; k < S.N; ++k) {
    Extended u = std::fabs(static_cast<Extended>(F->Udiag ? static_cast<const double*>(F->Udiag)[k] : 0.0));
    if (F->Rs) u *= F->Rs[F->Pnum[k]];
    if (!std::isfinite(static_cast<double>(u))) u = 0;
    maxPivot = std::max(maxPivot, u);
    minPivot = std::min(minPivot, u);
    lastPivot = u;
  }
  const Extended ratio = maxPivot > 0 ? minPivot / maxPivot : 0;
  if (Kept && ratio < 1E-3L * S.PivotRatio) return false;
  if (!AcceptPivots(maxPivot, minPivot, lastPivot)) return false;
  if (!Kept) S.PivotRatio = ratio;
  return true;
}

// Factorises the block anew in its analysed order with partial pivoting.
bool FactorSparse(TSparseFactor& S) {
  S.ReleaseNumeric();
  S.Numeric = klu_factor(S.ColumnStart.data(), S.RowIndex.data(), S.Values.data(), S.Symbolic,
                         &S.Common);
  ++S.Counts.Factorisations;
  return S.Numeric && S.Common.status == KLU_OK;
}

// Solves the block by the sparse direct LU when it is large. False (and
// nothing changed) when the block is small, or singular or nearly so: then
// the own search decides, with its messages for a singular block.
bool SolveSparseBlock(TProblemRec* p, int32_t first, int32_t last, Extended* Step) {
  const int32_t n = last - first + 1;
  if (n < Solving.LinearWork.SparseDirectMinimum) return false;
  auto& holder = Solving.LinearWork.Sparse;
  if (!holder) holder = std::make_shared<TSparseFactor>();
  TSparseFactor& S = *holder;
  const TBlockStamp stamp = StampOf(p, first, last);
  const bool same = S.Analysed && S.Stamp == stamp && RefillSparseValues(p, first, last, S);
  bool factored = false;
  if (same && S.Numeric) {
    // The pivot order of the last factorisation, without searching again.
    ++S.Counts.Refactorisations;
    factored = klu_refactor(S.ColumnStart.data(), S.RowIndex.data(), S.Values.data(), S.Symbolic,
                            S.Numeric, &S.Common) &&
               S.Common.status == KLU_OK && AcceptSparsePivots(S, true);
  }
  if (!factored && same) {
    // The pattern is unchanged, so its analysis (the fill-reducing order) is
    // too: only the pivots are chosen again.
    factored = FactorSparse(S) && AcceptSparsePivots(S, false);
  }
  if (!factored) {
    // A new analysis of the pattern as it stands, then the numeric
    // factorisation with partial pivoting.
    S.Release();
    BuildSparsePattern(p, first, last, S);
    if (!RefillSparseValues(p, first, last, S)) return false;
    S.Symbolic = klu_analyze(n, S.ColumnStart.data(), S.RowIndex.data(), &S.Common);
    ++S.Counts.Analyses;
    if (!S.Symbolic) {
      if (S.Common.status == KLU_OUT_OF_MEMORY) ReportOutOfMemory();
      return false;
    }
    S.Stamp = stamp;
    S.Analysed = true;
    if (!FactorSparse(S) || !AcceptSparsePivots(S, false)) {
      S.ReleaseNumeric();
      if (S.Common.status == KLU_OUT_OF_MEMORY) ReportOutOfMemory();
      return false;
    }
  }
  std::vector<Extended> right(Step + first, Step + last + 1);
  S.Work.resize(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) S.Work[i] = static_cast<double>(right[i]);
  if (!klu_solve(S.Symbolic, S.Numeric, n, 1, S.Work.data(), &S.Common)) return false;
  for (int32_t i = 0; i < n; ++i) Step[first + i] = S.Work[i];
  S.Counts.Refinements += RefineStep(p, first, last, S.Entries, right, Step, S.Work, [&S, n](double* b) {
    return klu_solve(S.Symbolic, S.Numeric, n, 1, b, &S.Common) != 0;
  });
  return true;
}

// Blocks at least this large whose Jacobian is at least a quarter full are
// factorised as dense matrices (where the build has Eigen): several times
// faster there than elimination on the linked elements.
constexpr int32_t DenseBlockMinimum = 64;

// Solves the block by a dense LU with partial pivoting in double precision,
// refined on extended residuals, when it is dense. False (and nothing
// changed) when the block is not dense, the build has no such LU, or a pivot
// is tiny or small against the largest (1E-12 of it): then the search of the
// own factorisation decides, with its messages for a singular block.
bool SolveDenseBlock(TProblemRec* p, int32_t first, int32_t last, Extended* Step) {
#ifdef KOV_HAVE_EIGEN
  const int32_t n = last - first + 1;
  if (n < DenseBlockMinimum) return false;
  auto& holder = Solving.LinearWork.Dense;
  if (!holder) holder = std::make_shared<TDenseFactor>();
  TDenseFactor& D = *holder;
  // A sparse block is found so once, by counting: its entries are not kept
  // here (the sparse LU keeps its own).
  const TBlockStamp stamp = StampOf(p, first, last);
  if (D.SparseKnown && D.SparseStamp == stamp) return false;
  if (!(D.Entries.Valid && D.Entries.Stamp == stamp) &&
      CountEntries(p, first, last) * 4 < static_cast<size_t>(n) * static_cast<size_t>(n)) {
    D.Entries = TBlockEntries();
    D.SparseStamp = stamp;
    D.SparseKnown = true;
    return false;
  }
  CollectEntries(p, first, last, D.Entries);
  if (D.Entries.Elements.size() * 4 < static_cast<size_t>(n) * static_cast<size_t>(n)) return false;
  try {
    D.A.setZero(n, n);
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory();
    return false;
  }
  auto put = [&D](size_t j, Extended v) {
    D.A(D.Entries.Rows[j], D.Entries.Columns[j]) += static_cast<double>(v);
  };
  if (!ReadEntries(p, first, D.Entries, put)) {
    D.A.setZero(n, n);
    CollectEntries(p, first, last, D.Entries);
    ReadEntries(p, first, D.Entries, put);
  }
  D.LU.compute(D.A);
  D.Analysed = true;
  // The pivots: the diagonal of U.
  Extended maxPivot = 0, minPivot = BlankValue, lastPivot = 0;
  const auto& LU = D.LU.matrixLU();
  for (Eigen::Index j = 0; j < n; ++j) {
    Extended u = std::fabs(LU(j, j));
    if (!std::isfinite(static_cast<double>(u))) u = 0;
    maxPivot = std::max(maxPivot, u);
    minPivot = std::min(minPivot, u);
    lastPivot = u;
  }
  if (!AcceptPivots(maxPivot, minPivot, lastPivot)) return false;
  std::vector<Extended> right(Step + first, Step + last + 1);
  D.Right.resize(n);
  for (int32_t i = 0; i < n; ++i) D.Right[i] = static_cast<double>(right[i]);
  const Eigen::VectorXd d = D.LU.solve(D.Right);
  for (int32_t i = 0; i < n; ++i) Step[first + i] = d[i];
  std::vector<double> work;
  RefineStep(p, first, last, D.Entries, right, Step, work, [&D, n](double* b) {
    D.Right = Eigen::Map<Eigen::VectorXd>(b, n);
    const Eigen::VectorXd x = D.LU.solve(D.Right);
    std::copy(x.data(), x.data() + n, b);
    return true;
  });
  return true;
#else
  (void)p, (void)first, (void)last, (void)Step;
  return false;
#endif
}

}  // namespace

// ---- the linear solve ------------------------------------------------------------

void SolveLinearSystem(Extended* Step) {
  TProblemRec* p = Workspace.CurrentProblem;
  const int32_t first = p->Work.BlockFirstRow, last = p->Work.BlockLastRow;
  if (first < 1 || last < first) return;
  const size_t n = static_cast<size_t>(std::max<int32_t>(p->Work.UnknownCount, last)) + 2;
  try {
    if (Solving.LinearWork.Scratch.size() < n) Solving.LinearWork.Scratch.resize(n, 0);
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory();
    return;
  }
  CheckUserBreak();
  if (Run.ErrorCode > 0) return;

  using TFactors = TLinearWork::TFactors;
  Solving.LinearWork.LastFactors = TFactors::None;
  const auto gave = [p, first, last](TFactors kind) {
    Solving.LinearWork.LastFactors = kind;
    Solving.LinearWork.LastFactorsStamp = StampOf(p, first, last);
  };
  if (SolveDenseBlock(p, first, last, Step)) return gave(TFactors::Dense);
  if (SolveSparseBlock(p, first, last, Step)) return gave(TFactors::Sparse);
  if (Run.ErrorCode > 0) return;
  if (SolveInKeptOrder(p, first, last, Step)) return gave(TFactors::Kept);
  // The work lists of the own elimination, made only for a block that needs
  // it (a large block the direct LU solved never does).
  try {
    for (auto* v : {&Solving.LinearWork.RowPosition, &Solving.LinearWork.PositionRow,
                    &Solving.LinearWork.ColumnPosition, &Solving.LinearWork.PositionColumn,
                    &Solving.LinearWork.ColumnLength})
      if (v->size() < n) v->resize(n, 0);
    if (Solving.LinearWork.W.size() < n) Solving.LinearWork.W.resize(n, 0);
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory();
    return;
  }
  SortSlotLists();
  auto& E = p->Work.Incidence;
  for (int32_t s = first; s <= last; ++s) {
    p->Work.RowMarks[s] = 0;
    Solving.LinearWork.W[s] = 0;
    Solving.LinearWork.RowPosition[s] = Solving.LinearWork.PositionRow[s] =
        Solving.LinearWork.ColumnPosition[s] = Solving.LinearWork.PositionColumn[s] = 0;
    int32_t len = 0;
    for (int32_t k = p->Work.ColumnHeads[s]; k; k = E[k]->NextInColumn) ++len;
    Solving.LinearWork.ColumnLength[s] = len;
  }
  Solving.LinearWork.FillIns = 0;
  SparseLUFactor(p, first, last);
  if (Run.ErrorCode > 0) return;

  // Rows and columns without a position take the free ones in increasing order.
  {
    int32_t nextRowPos = first, nextColPos = first;
    for (int32_t s = first; s <= last; ++s) {
      if (Solving.LinearWork.RowPosition[s] == 0) {
        while (nextRowPos <= last && Solving.LinearWork.PositionRow[nextRowPos] != 0) ++nextRowPos;
        Solving.LinearWork.RowPosition[s] = nextRowPos;
        Solving.LinearWork.PositionRow[nextRowPos] = s;
      }
      if (Solving.LinearWork.ColumnPosition[s] == 0) {
        while (nextColPos <= last && Solving.LinearWork.PositionColumn[nextColPos] != 0)
          ++nextColPos;
        Solving.LinearWork.ColumnPosition[s] = nextColPos;
        Solving.LinearWork.PositionColumn[nextColPos] = s;
      }
    }
  }
  KeepOrder(p, first, last);
  // Scale: pivots become reciprocals, the U entries of each row are divided by its pivot.
  for (int32_t pos = first; pos <= last; ++pos) {
    const int32_t r = Solving.LinearWork.PositionRow[pos];
    int32_t pk = 0;
    for (int32_t k = p->Work.RowHeads[r]; k; k = E[k]->NextInRow)
      if (Solving.LinearWork.ColumnPosition[E[k]->Column] == pos) {
        pk = k;
        break;
      }
    if (!pk) continue;
    const Extended recip = 1 / E[pk]->Value;
    E[pk]->Value = recip;
    for (int32_t k = p->Work.RowHeads[r]; k; k = E[k]->NextInRow)
      if (Solving.LinearWork.ColumnPosition[E[k]->Column] > pos) E[k]->Value *= recip;
  }

  PermuteRows(Solving.LinearWork.PositionRow.data());
  PermuteColumns(Solving.LinearWork.PositionColumn.data());

  CheckUserBreak();
  Extended* t = Solving.LinearWork.Scratch.data();
  for (int32_t pos = first; pos <= last; ++pos) t[pos] = Step[Solving.LinearWork.PositionRow[pos]];
  // Forward with the unit lower factor; remember each row's diagonal element.
  std::vector<int32_t>& diagOf = Solving.LinearWork.Diagonal;
  if (diagOf.size() < static_cast<size_t>(last) + 1) diagOf.resize(static_cast<size_t>(last) + 1, 0);
  for (int32_t pos = first; pos <= last; ++pos) {
    Extended v = t[pos];
    diagOf[pos] = 0;
    for (int32_t k = p->Work.RowHeads[pos]; k; k = E[k]->NextInRow) {
      const int32_t c = E[k]->Column;
      if (c < pos) v -= t[c] * E[k]->Value;
      else if (c == pos) diagOf[pos] = k;
    }
    t[pos] = v;
  }
  CheckUserBreak();
  for (int32_t pos = first; pos <= last; ++pos)
    if (diagOf[pos]) t[pos] *= E[diagOf[pos]]->Value;
  CheckUserBreak();
  for (int32_t pos = last; pos >= first; --pos) {
    Extended v = t[pos];
    for (int32_t k = p->Work.RowHeads[pos]; k; k = E[k]->NextInRow)
      if (E[k]->Column > pos) v -= t[E[k]->Column] * E[k]->Value;
    t[pos] = v;
  }
  CheckUserBreak();
  for (int32_t s = first; s <= last; ++s) Step[s] = t[Solving.LinearWork.ColumnPosition[s]];
  PermuteRows(Solving.LinearWork.RowPosition.data());
  PermuteColumns(Solving.LinearWork.ColumnPosition.data());
  if (Solving.LinearWork.Kept.Valid && Solving.LinearWork.Kept.Factored) gave(TFactors::Kept);
}

bool SolveWithLastFactors(Extended* Step) {
  TProblemRec* p = Workspace.CurrentProblem;
  const int32_t first = p->Work.BlockFirstRow, last = p->Work.BlockLastRow;
  auto& L = Solving.LinearWork;
  const TBlockStamp stamp = StampOf(p, first, last);
  if (first < 1 || last < first || L.LastFactorsStamp != stamp ||
      L.Scratch.size() < static_cast<size_t>(last) + 1)
    return false;
  const int32_t n = last - first + 1;
  switch (L.LastFactors) {
    case TLinearWork::TFactors::Dense: {
#ifdef KOV_HAVE_EIGEN
      TDenseFactor* D = L.Dense.get();
      if (!D || !D->Analysed || D->LU.rows() != n) return false;
      D->Right.resize(n);
      for (int32_t i = 0; i < n; ++i) D->Right[i] = static_cast<double>(Step[first + i]);
      const Eigen::VectorXd d = D->LU.solve(D->Right);
      for (int32_t i = 0; i < n; ++i) Step[first + i] = d[i];
      return true;
#else
      return false;
#endif
    }
    case TLinearWork::TFactors::Sparse: {
      TSparseFactor* S = L.Sparse.get();
      if (!S || !S->Numeric || !S->Symbolic || S->Stamp != stamp || S->N != n) return false;
      S->Work.resize(static_cast<size_t>(n));
      for (int32_t i = 0; i < n; ++i) S->Work[i] = static_cast<double>(Step[first + i]);
      if (!klu_solve(S->Symbolic, S->Numeric, n, 1, S->Work.data(), &S->Common)) return false;
      for (int32_t i = 0; i < n; ++i) Step[first + i] = S->Work[i];
      return true;
    }
    case TLinearWork::TFactors::Kept: {
      const auto& K = L.Kept;
      if (!K.Valid || !K.Factored || K.Stamp != stamp || static_cast<int32_t>(K.DiagonalAt.size()) != n)
        return false;
      SolveKeptFactors(first, Step);
      return true;
    }
    default:
      return false;
  }
}

TSparseDirectCounts SparseDirectCounts() {
  return Solving.LinearWork.Sparse ? Solving.LinearWork.Sparse->Counts : TSparseDirectCounts{};
}

bool DenseFactorisationBuilt() {
#ifdef KOV_HAVE_EIGEN
  return true;
#else
  return false;
#endif
}

// ---- residuals, Jacobian, step control -----------------------------------------

void ReportBlockInconsistency() {
  TProblemRec* p = Workspace.CurrentProblem;
  p->Model.ProblemEquation = nullptr;
  SetMessageParam(1, std::to_string(p->Work.CurrentBlock));
  Run.PendingHelpContext = 362;
  Run.ErrorCode = msgEquationSetInconsistent;
}

void EvaluateBlockResiduals(bool Store) {
  TProblemRec* p = Workspace.CurrentProblem;
  p->Work.LargestResidual = 0;
  if (!EnsureStep(p)) return;
  TResidualSweep sweep;
  for (int32_t j = p->Work.BlockFirstRow; j <= p->Work.BlockLastRow; ++j) {
    TEquationRec* e = RowEquation(p, j);
    if (!e) {
      ReportBlockInconsistency();
      return;
    }
    e->Residual = sweep.Residual(e);
    if (Run.ErrorCode > 0) return;
    if (std::fabs(e->RelativeResidual) > std::fabs(p->Work.LargestResidual))
      p->Work.LargestResidual = e->RelativeResidual;
    if (Store) BlockWork().Step[j] = e->Residual;
  }
}

namespace {

// A step of the difference quotient of V from X0 to the trial point X: the
// point moved into V's limits, or the opposite step where the limits block
// that one. Returns the step taken (X the point), 0 when the limits block both.
Extended QuotientStep(int32_t v, Extended x0, Extended& x) {
  const Extended h0 = x - x0;
  bool clamped = false;
  ClampToBounds(v, x, clamped);
  if (x - x0 != 0) return x - x0;
  x = x0 - h0;
  ClampToBounds(v, x, clamped);
  return x - x0;
}

}  // namespace

Extended PartialDerivative(int32_t v, TEquationRec* e) {
  TVariableRec* var = VarOf(v);
  if (!var || !e) return -999;
  const Extended F0 = e->Residual;
  const Extended x0 = var->Value;
  Extended x = std::fabs(x0) > Solving.PerturbationFloor ? x0 * 1.00001L : x0 + 1E-5L;
  bool clamped = false;
  Extended d = QuotientStep(v, x0, x);
  if (d == 0) {
    var->Value = x0;
    return 1.0L;
  }
  var->Value = x;
  Extended F = EvaluateResidual(e);
  if (Run.ErrorCode > 0) {
    var->Value = x0;
    return -999;
  }
  Extended slope = (F - F0) / d;
  const bool enlarge = slope == 0 && std::fabs(F0) > Solving.PerturbationFloor && e->Integrals() == nullptr;
  if (enlarge) {
    for (int i = 0; i < 6; ++i) {
      d = 10 * (x - x0);
      x = x0 + d;
      ClampToBounds(v, x, clamped);
      d = x - x0;
      if (d == 0) {
        var->Value = x0;
        return 1.0L;
      }
      var->Value = x;
      F = EvaluateResidual(e);
      if (Run.ErrorCode > 0) break;
      slope = (F - F0) / d;
      if (slope != 0) break;
    }
    if (slope == 0) Run.ErrorCode = 0;  // an error raised by the larger steps is dropped
  }
  // A value this close to 0 is mostly what a Newton step that should have
  // ended on 0 left over (3.9E-30): moved by a share of itself (or ten times
  // itself) it changes no residual at all, and a block of one equation with
  // an integral, which no other solve takes, stopped as singular. Such a
  // value is moved once more as 0 is, as it would be after a singular
  // Jacobian; an error of that try is dropped, as the larger steps' are.
  if (slope == 0 && std::fabs(x0) <= RestartPerturbationFloor &&
      std::fabs(x0) > Solving.PerturbationFloor) {
    Extended xa = x0 + 1E-5L;
    const Extended da = QuotientStep(v, x0, xa);
    if (da != 0) {
      var->Value = xa;
      const Extended Fa = EvaluateResidual(e);
      if (Run.ErrorCode > 0) Run.ErrorCode = 0;
      else slope = (Fa - F0) / da;
    }
  }
  if (enlarge && slope == 0) {
    SetMessageParam(1, VariableMessageName(var->Name, " = " + FormatNumber(x0, var->Format)));
    SetMessageParam(2, WithMaskedBlanksRestored(e->Text));
    TProblemRec* p = Workspace.CurrentProblem;
    if (Settings.Preferences.DisplayWarningsPref && !p->Model.ComplexMode && p->Work.Iteration > 12)
      AddSolverWarning(msgDerivativeNotEvaluable);
  }
  var->Value = x0;
  return slope;
}

// Whether the derivative of a sweep may stand for the difference quotient of
// variable V: only where the quotient's step would neither be clamped nor
// stopped by the limits, so that each path ends as the quotient's would. The
// limits given by other variables are refreshed as the quotient does. Asked
// for every entry of a swept row, so kept inline.
static inline bool SweepServes(TProblemRec* p, int32_t v) {
  TVariableRec* var = p->Var(v);
  if (!var || var->IsString) return false;
  if (const TVariableRec* w = p->Var(var->LowerLink)) var->Lower = w->Value;
  if (const TVariableRec* w = p->Var(var->UpperLink)) var->Upper = w->Value;
  const Extended x0 = var->Value;
  const Extended x = std::fabs(x0) > Solving.PerturbationFloor ? x0 * 1.00001L : x0 + 1E-5L;
  return !(x < var->Lower) && !(x > var->Upper) && var->Lower != var->Upper;
}

void ComputeJacobian() {
  TProblemRec* p = Workspace.CurrentProblem;
  ++Solving.DerivativeDepth;
  // Rows of built-in arithmetic take their derivatives from one sweep over
  // their code; a partial that is 0 (where the quotient may have to search
  // or warn), not finite, or at a limit falls back to the quotient, as do
  // complex mode, traced variables and every other row.
  const bool sweep = !p->Model.ComplexMode && Workspace.TraceCount <= 0 &&
                     !Solving.DifferenceQuotientsOnly;
  std::vector<Extended>& partial = Solving.LinearWork.SweptPartial;
  std::vector<int32_t>& sweptVariables = Solving.LinearWork.SweptVariables;
  if (sweep && partial.size() < static_cast<size_t>(p->Model.VariableCount) + 1)
    partial.resize(static_cast<size_t>(p->Model.VariableCount) + 1, 0);
  // Asked after every entry; without a window to redraw, the call is passed over.
  const TProgressWindow& progress = ProgressWindow();
  for (int32_t r = p->Work.BlockFirstRow; r <= p->Work.BlockLastRow && Run.ErrorCode <= 0; ++r) {
    bool swept = false;
    TEquationRec* const e = sweep ? RowEquation(p, r) : nullptr;
    if (e) {
      // A swept row is plain arithmetic, so no solve nested in a quotient
      // below can meet its partials; a row not swept leaves none.
      sweptVariables.clear();
      swept = SweepDerivativesInto(p, e, partial.data(), sweptVariables);
    }
    for (int32_t k = p->Work.RowHeads[r]; k && Run.ErrorCode <= 0;
         k = p->Work.Incidence[k]->NextInRow) {
      TIncidenceElement* el = p->Work.Incidence[k].get();
      const int32_t v = el->Variable;
      if (v >= 1 && v <= p->Model.VariableCount) {
        if (swept && partial[v] != 0 && el->Equation == e && SweepServes(p, v))
          el->Value = partial[v];
        else
          el->Value = PartialDerivative(v, el->Equation);
      } else {
        el->Value = 0;
      }
      if (progress.Draw) DrawProgress();
    }
    if (swept)
      for (int32_t v : sweptVariables) partial[v] = 0;
  }
  --Solving.DerivativeDepth;
}

void HalveStepIfWorse() {
  TProblemRec* p = Workspace.CurrentProblem;
  p->Work.PreviousResidual = std::fabs(p->Work.LargestResidual);
  EvaluateBlockResiduals(false);
  int round = 1;
  if (p->Work.PreviousResidual > Settings.StopCriteria.ResidualTolerance) {
    while (
        (std::fabs(p->Work.LargestResidual) > p->Work.PreviousResidual || BlockWork().BoundHit) &&
        Run.ErrorCode <= 0 && round < 8 && !Run.StopRequested) {
      CheckStopRequested();
      p->Work.LargestChange = 0;
      p->Work.LargestChangeVar = 0;
      for (int32_t j = p->Work.BlockFirstRow; j <= p->Work.BlockLastRow; ++j) {
        const int32_t v = ColumnVariable(p, j);
        TVariableRec* var = VarOf(v);
        if (!var) {
          ReportBlockInconsistency();
          break;
        }
        BlockWork().SavedValue = var->Value;
        var->Value = var->Value - 0.5L * BlockWork().Step[j];
        UpdateVariable(j, v);
      }
      ++round;
      BlockWork().BoundHit = false;
      if (Run.ErrorCode > 0) break;
      EvaluateBlockResiduals(false);
    }
  }
  if (Run.ErrorCode <= 0)
    for (int32_t j = p->Work.BlockFirstRow; j <= p->Work.BlockLastRow; ++j)
      if (TEquationRec* e = RowEquation(p, j)) BlockWork().Step[j] = e->Residual;
}

void RandomRestarts() {
  TProblemRec* p = Workspace.CurrentProblem;
  int successes = 0;
  for (int attempt = 0; attempt < 11 && successes < 2; ++attempt) {
    Run.ErrorCode = 0;
    Run.PendingHelpContext = 0;
    for (int32_t j = p->Work.BlockFirstRow; j <= p->Work.BlockLastRow; ++j) {
      const int32_t v = ColumnVariable(p, j);
      TVariableRec* var = VarOf(v);
      if (!var) continue;
      BlockWork().SavedValue = var->Value;
      const Extended U = SolverRandom();
      if (std::fabs(var->Lower) < InfinityValue && std::fabs(var->Upper) < InfinityValue)
        var->Value = var->Lower + U * (var->Upper - var->Lower);
      else
        var->Value = var->Guess * (0.25L + 0.5L * U);
      UpdateVariable(j, v);
    }
    if (Run.ErrorCode <= 0) EvaluateBlockResiduals(true);
    if (Run.ErrorCode <= 0) {
      const bool outerJacobian = Run.JacobianRunning;
      Run.JacobianRunning = true;
      ComputeJacobian();
      Run.JacobianRunning = outerJacobian;
    }
    if (Run.ErrorCode <= 0) SolveLinearSystem(BlockWork().Step.data());
    if (Run.ErrorCode > 0) successes = 0;
    else ++successes;
    if (Run.StopRequested) break;
  }
  if (Run.ErrorCode <= 0 && std::fabs(Solving.LastPivot) < TinyPivot) {
    SetMessageParam(1, std::to_string(Solving.LastFactorBlock));
    SetMessageParam(2, FormatNumber(Solving.ConditionEstimate, Settings.MessageNumberFormat));
    Run.ErrorCode = msgIllConditioned;
  }
}

void ClampToBounds(int32_t v, Extended& X, bool& Clamped) {
  Clamped = false;
  TProblemRec* p = Workspace.CurrentProblem;
  TVariableRec* var = p ? p->Var(v) : nullptr;
  if (!var) {
    ThrottledBeep();
    return;
  }
  if (var->IsString) return;
  if (const TVariableRec* w = p->Var(var->LowerLink)) var->Lower = w->Value;
  if (const TVariableRec* w = p->Var(var->UpperLink)) var->Upper = w->Value;
  if (X < var->Lower) {
    X = var->Lower + 1E-100L;
    Clamped = true;
  } else if (X > var->Upper) {
    X = var->Upper - 1E-100L;
    Clamped = true;
  } else if (var->Lower == var->Upper) {
    SetMessageParam(1, VariableMessageName(var->Name));
    Run.ErrorCode = msgBoundsEqual;
  }
  if (Workspace.TraceCount > 0) RecordTraceValue(v);
}

// ---- the block iteration -----------------------------------------------------------

// A block that met the residual tolerance may still hold the error of a
// difference-quotient Jacobian: a routine's or a table's value enters through
// one, so the step that reached the tolerance stops short of the value the
// equations give. Further Newton steps, each kept only where it lowers the
// largest residual, let the block end at the rounding of its equations.
// They reuse the factors of the block's last iteration (a simplified Newton
// step: one evaluation of the residuals and two triangular solves; near the
// root that Jacobian is as good as a new one), and none is taken once the
// residuals are at the rounding of the equations' terms (RoundingResidual()).
constexpr int PolishRounds = 4;

void PolishConvergedBlock() {
  TProblemRec* p = Workspace.CurrentProblem;
  const int32_t first = p->Work.BlockFirstRow, last = p->Work.BlockLastRow;
  if (last < first) return;
  const size_t mark = Warnings.WarningLines.size();
  const Extended change = p->Work.LargestChange;
  const int32_t changeVar = p->Work.LargestChangeVar;
  std::vector<Extended> kept(static_cast<size_t>(last - first + 1));
  // The trace lists the iterations that reached the tolerance; these steps
  // refine the result within it and may be taken back.
  const auto traceCount = Workspace.TraceCount;
  Workspace.TraceCount = 0;
  struct TRestoreTrace {
    decltype(Workspace.TraceCount) count;
    ~TRestoreTrace() { Workspace.TraceCount = count; }
  } restoreTrace{traceCount};
  // Subtracts the solved step from the block's variables; true when a value moved.
  const auto takeStep = [&] {
    bool movedAny = false;
    for (int32_t j = first; j <= last && Run.ErrorCode <= 0; ++j) {
      const int32_t v = ColumnVariable(p, j);
      TVariableRec* var = VarOf(v);
      BlockWork().SavedValue = var->Value;
      var->Value = var->Value - BlockWork().Step[j];
      UpdateVariable(j, v);
      movedAny = movedAny || var->Value != BlockWork().SavedValue;
    }
    return movedAny;
  };
  for (int round = 0; round < PolishRounds && !Run.StopRequested; ++round) {
    const Extended before = std::fabs(p->Work.LargestResidual);
    if (!(before > RoundingResidual())) break;
    for (int32_t j = first; j <= last; ++j) {
      const TVariableRec* var = VarOf(ColumnVariable(p, j));
      if (!var) return;
      kept[static_cast<size_t>(j - first)] = var->Value;
    }
    // A new Jacobian's quotients leave the rows' relative residuals of their
    // trial points: the residuals are evaluated again whatever the step does.
    bool better = false, moved = false, quotients = false;
    for (int32_t j = first; j <= last; ++j)
      if (const TEquationRec* e = RowEquation(p, j)) BlockWork().Step[j] = e->Residual;
    // Only where the last factors are gone (a solve nested in an equation
    // factorised a block of its own since) a new Jacobian is formed.
    if (!SolveWithLastFactors(BlockWork().Step.data())) {
      quotients = true;
      const bool outerJacobian = Run.JacobianRunning;
      Run.JacobianRunning = true;
      ComputeJacobian();
      Run.JacobianRunning = outerJacobian;
      if (Run.ErrorCode <= 0) SolveLinearSystem(BlockWork().Step.data());
    }
    if (Run.ErrorCode <= 0) {
      moved = takeStep();
      // A step below the rounding of every value leaves the residuals as they are.
      if (!moved && Run.ErrorCode <= 0 && !BlockWork().BoundHit) {
        if (quotients) EvaluateBlockResiduals(false);
        break;
      }
      if (Run.ErrorCode <= 0 && !BlockWork().BoundHit) EvaluateBlockResiduals(false);
      better = Run.ErrorCode <= 0 && !BlockWork().BoundHit &&
               std::fabs(p->Work.LargestResidual) < before;
    }
    if (!better) {
      Run.ErrorCode = 0;
      Run.PendingHelpContext = 0;
      BlockWork().BoundHit = false;
      for (int32_t j = first; j <= last; ++j)
        if (TVariableRec* var = VarOf(ColumnVariable(p, j))) var->Value = kept[static_cast<size_t>(j - first)];
      if (moved || quotients) EvaluateBlockResiduals(false);
      break;
    }
    // The steps shrink the residual by about the same factor each: where the
    // next one is bound to end below the rounding, it is taken without
    // evaluating the residuals after it (they stay those of the point
    // before it, within the tolerance as they were).
    const Extended after = std::fabs(p->Work.LargestResidual);
    if (after < 1E-3L * before && after * (after / before) <= RoundingResidual() && after > RoundingResidual()) {
      bool whole = true;
      for (int32_t j = first; j <= last && whole; ++j) {
        const TVariableRec* var = VarOf(ColumnVariable(p, j));
        const TEquationRec* e = RowEquation(p, j);
        whole = var && e;
        if (!whole) break;
        kept[static_cast<size_t>(j - first)] = var->Value;
        BlockWork().Step[j] = e->Residual;
      }
      if (!whole || !SolveWithLastFactors(BlockWork().Step.data())) break;
      takeStep();
      if (Run.ErrorCode > 0 || BlockWork().BoundHit) {
        Run.ErrorCode = 0;
        Run.PendingHelpContext = 0;
        BlockWork().BoundHit = false;
        for (int32_t j = first; j <= last; ++j)
          if (TVariableRec* var = VarOf(ColumnVariable(p, j))) var->Value = kept[static_cast<size_t>(j - first)];
      }
      break;
    }
  }
  p->Work.LargestChange = change;
  p->Work.LargestChangeVar = changeVar;
  ClearWarningsAfter(static_cast<int32_t>(mark));
}


void SolveBlock(int32_t Block) {
  TProblemRec* p = Workspace.CurrentProblem;
  if (!EnsureStep(p)) return;
  Solving.SolvingBlock = Block;
  Solving.LinearWork.Kept.Valid = false;  // a new block is factorised with the full search
  Solving.LinearWork.LastFactors = TLinearWork::TFactors::None;
  if (Solving.LinearWork.Dense) {
    Solving.LinearWork.Dense->Analysed = false;
    Solving.LinearWork.Dense->Entries.Valid = false;
  }
  if (Solving.LinearWork.Sparse) Solving.LinearWork.Sparse->Release();
  p->Work.CurrentBlock = Block;
  Solving.BlockConverged = false;
  p->Work.Iteration = 0;
  EvaluateBlockResiduals(true);
  const int32_t mark0 = static_cast<int32_t>(Warnings.WarningLines.size());
  if (Run.ErrorCode > 0) return;
  p->Work.LargestChange = 0;
  bool restarted = false;
  const Extended tol = Settings.StopCriteria.ResidualTolerance;
  const Extended changeTol = Settings.StopCriteria.ChangeTolerance;
  const int32_t limit = Settings.StopCriteria.MaxIterations;
  do {
    BlockWork().BoundHit = false;
    ++p->Work.Iteration;
    const bool outerJacobian = Run.JacobianRunning;  // a nested solve keeps the caller's state
    Run.JacobianRunning = true;
    ComputeJacobian();
    Run.JacobianRunning = outerJacobian;
    if (Run.ErrorCode <= 0) SolveLinearSystem(BlockWork().Step.data());
    if (Run.ErrorCode == msgBlockInconsistent && !restarted) {
      restarted = true;
      Solving.PerturbationFloor = RestartPerturbationFloor;
      ++p->Work.Iteration;
      RandomRestarts();
    }
    if (Run.ErrorCode <= 0) {
      p->Work.LargestChange = 0;
      for (int32_t j = p->Work.BlockFirstRow; j <= p->Work.BlockLastRow; ++j) {
        const int32_t v = ColumnVariable(p, j);
        TVariableRec* var = VarOf(v);
        if (!var) {
          ReportBlockInconsistency();
          break;
        }
        if (p->Work.Iteration == 1) ApplyGuessAndLimits(v, false);
        BlockWork().SavedValue = var->Value;
        var->Value = var->Value - BlockWork().Step[j];
        UpdateVariable(j, v);
        if (Run.ErrorCode > 0) break;
      }
    }
    if (Run.ErrorCode <= 0) HalveStepIfWorse();
    if (Run.ErrorCode <= 0) {
      if (std::fabs(p->Work.LargestResidual) < tol || (p->Work.LargestChange < changeTol && p->Work.Iteration > 10)) {
        Solving.BlockConverged = true;
      } else {
        Solving.BlockConverged = false;
        ClearWarningsAfter(mark0);
      }
    }
    UpdateElapsedTime();
  } while (!Run.StopRequested && Run.ErrorCode <= 0 && p->Work.Iteration <= limit &&
           !Solving.BlockConverged && Solving.ElapsedSolveTime <= Settings.StopCriteria.TimeLimit);

  if (Solving.BlockConverged) {
    PolishConvergedBlock();
    Workspace.SolutionAvailable = true;
    if (Settings.Preferences.DisplayWarningsPref && p->Work.LargestChange != 0 &&
        std::fabs(p->Work.LargestChange) < 0.01L * changeTol &&
        std::fabs(p->Work.LargestResidual) > tol) {
      if (const TVariableRec* var = VarOf(p->Work.LargestChangeVar)) {
        std::string a, b;
        FloatToText(a, Settings.MessageNumberFormat, var->Value);
        FloatToText(b, Settings.MessageNumberFormat, changeTol);
        SetMessageParam(1, VariableMessageName(var->Name, "=" + a));
        SetMessageParam(2, b);
        AddSolverWarning(msgSmallValueForStopCriterion);
      } else {
        SetMessageParam(1, std::to_string(Block));
        AddSolverWarning(msgResidualUnaffected);
      }
    }
    return;
  }
  Workspace.SolutionAvailable = false;
  Workspace.IterationValuesAvailable = true;
  // The warnings of an attempt that failed are not reported (a retry of the
  // block lists its own).
  ClearWarningsAfter(mark0);
  if (Run.ErrorCode > 0) return;  // an error already set stays
  if (Run.StopRequested) {
    CheckStopRequested();
    return;
  }
  if (p->Work.Iteration > limit && p->Work.CurrentBlock > 0) {
    Run.PendingHelpContext = 418;
    SetMessageParam(1, BlockText(p, Block));
    SetMessageParam(2, MessageText(msgPossibleCauses));
    SetMessageParam(3, std::to_string(limit));
    Run.ErrorCode = msgIterationLimit;
  } else if (Solving.ElapsedSolveTime > Settings.StopCriteria.TimeLimit) {
    Run.ErrorCode = msgTimeLimit;
  } else {
    Run.ErrorCode = msgDiverged;
  }
}

void SolveBlocks(int32_t FromBlock, int32_t ToBlock) {
  TProblemRec* p = Workspace.CurrentProblem;
  if (!p) return;
  const uint8_t savedOff = Settings.Preferences.EnhancedConvergenceOff;
  TProgressWindow& pw = ProgressWindow();
  if (pw.Exists && pw.Exists() && !(pw.IntegrationDisplay && pw.IntegrationDisplay()) &&
      !Run.MinMaxRunning && p == Workspace.MainProblem) {
    if (pw.BlockDisplay) pw.BlockDisplay();
    DrawProgress();
  }
  TBlockWork local;
  TBlockWork* const outer = Solving.CurrentBlockWork;
  Solving.CurrentBlockWork = &local;
  struct TRestore {
    TBlockWork* outer;
    ~TRestore() { Solving.CurrentBlockWork = outer; }
  } restore{outer};
  if (!EnsureStep(p)) return;
  for (int32_t b = 1; b <= p->Work.BlockCount; ++b) {
    p->Work.WorkRows = p->Work.BlockEnds[b] - p->Work.BlockEnds[b - 1];
    p->Work.BlockFirstRow = static_cast<int16_t>(p->Work.BlockEnds[b - 1] + 1);
    p->Work.BlockLastRow = p->Work.BlockEnds[b];
    if ((FromBlock >= 0 && b < FromBlock) || b > ToBlock) continue;
    if (b < p->Work.BlocksDone) continue;
    SolveBlock(b);
    // The last evaluation left its stop line only when it ended in an error:
    // that error, not an iteration or time limit, stopped this block.
    if (Run.ErrorCode > 0 && p == Workspace.MainProblem && Solving.EvaluationStopLine != NoStopLine)
      Solving.ErrorBlock = b;
    if (Run.StopRequested || Run.ErrorCode > 0) {
      if (!Run.StopRequested && Run.ErrorCode == msgIterationLimit &&
          Settings.Preferences.EnhancedConvergenceOff == 0) {
        Settings.Preferences.EnhancedConvergenceOff = 1;
        Run.ErrorCode = 0;
        SolveBlock(b);
        if (Run.StopRequested || Run.ErrorCode > 0) break;
      } else {
        break;
      }
    }
  }
  if (p->Work.BlockCount == 0) {
    p->Work.Iteration = 1;
    p->Work.LargestResidual = 0;
    p->Work.LargestChange = 0;
    if (!(pw.IntegrationDisplay && pw.IntegrationDisplay())) DrawProgress();
  }
  Settings.Preferences.EnhancedConvergenceOff = savedOff;
}

}  // namespace kov
