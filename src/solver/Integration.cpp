/*
 * Steps each integration variable from its lower to its upper limit, solves the dependent equation
 * blocks again at each point and sums the integrals by the trapezoidal rule.
 * SolveIntegrationBlocks finds the block range of each variable and calls StepIntegration, whose
 * SolveBlocks calls lead back through the evaluator into IntegralCode. That handler takes the
 * limits, stores the integrand and returns a provisional integral; AddStep makes the step final
 * only once the blocks are solved. One record per variable holds position and step, and one object
 * per occurrence holds its sum. InstallIntegration must run before any of this is reached.
 */
#include "solver/Integration.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "core/BuiltinFunctions.h"
#include "core/CheckedMath.h"
#include "core/CodeWords.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/Records.h"
#include "core/Rounding.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/UserInterface.h"
#include "core/Warnings.h"
#include "core/WorkspaceState.h"
#include "solver/BuiltinFns.h"
#include "solver/Evaluate.h"
#include "solver/Newton.h"
#include "solver/SolveDriver.h"
#include "solver/SolveState.h"
#include "solver/SolverHooks.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "core/StateRegistry.h"

namespace kov {

namespace {

// Zero counts as positive, so an empty range still gives a usable direction of 1 instead of a
// factor that wipes out the products it enters.
Extended SignOf(Extended x) { return x >= 0 ? 1 : -1; }

// More rows than this at the output step of $INTEGRALTABLE make no table.
constexpr Extended MaxIntegralTableRows = 1000000;

TProblemRec* Problem() { return Workspace.CurrentProblem; }

// Slots count from 1; entry 0 of the vector is unused. The caller must have a current problem and
// a slot in range, as neither is checked here.
TIntegrationRec& Record(int32_t slot) { return Problem()->Model.Integrations[static_cast<size_t>(slot)]; }

TVariableRec* VarOf(int32_t v) { return Problem() ? Problem()->Var(v) : nullptr; }

void SetValue(int32_t v, Extended x) {
  if (TVariableRec* r = VarOf(v)) r->Value = x;
}

// A variable that does not exist reads as 0, just as SetValue ignores one.
Extended ValueOf(int32_t v) {
  const TVariableRec* r = VarOf(v);
  return r ? r->Value : 0;
}

// Numbers travel on the evaluation stack as reals. The negated comparison also catches NaN, so NaN
// and values too large for an int32_t become 0 instead of reaching the conversion.
int32_t RoundIndex(Extended x) {
  if (!(std::fabs(x) < 2.0e9L)) return 0;
  return RoundHalfEvenToInt(x);
}

// The variables named by the code words of E (-2 and -12 with their number).
template <class F>
void ForEachVariableWord(const TEquationRec* e, F f) {
  // The word after an operand with an argument is data, not code. It must be skipped, or an
  // argument that happens to equal cwVariable would be taken for an operand.
  const std::vector<int32_t>& code = e->Code;
  for (size_t i = 0; i < code.size(); ++i) {
    const int32_t w = code[i];
    if ((w == cwVariable || w == cwImaginaryVariable) && i + 1 < code.size()) {
      f(code[i + 1]);
      ++i;
    } else if (OperandHasArgument(w)) {
      ++i;
    }
  }
}

// Arguments are stepped over, so only a real code word can match, never the number that belongs to
// an operand before it.
bool HasCodeWord(const TEquationRec* e, int32_t word) {
  const std::vector<int32_t>& code = e->Code;
  for (size_t i = 0; i < code.size(); ++i) {
    if (code[i] == word) return true;
    if (code[i] <= 0 && OperandHasArgument(code[i])) ++i;
  }
  return false;
}

// Setting StepsTaken to 0 does more than empty the sum: it makes IntegralCode read the limits and
// the step again at the next evaluation. Table-based integrals are left alone because their sums
// run on from one table run to the next.
void ClearIntegrals(int32_t variable) {
  for (TEquationRec* e = Problem()->Model.EquationList; e; e = e->Next)
    for (TIntegralObj* o = e->Integrals(); o; o = o->Next)
      if (!o->TableBased && o->Variable == variable) {
        o->Sum = 0;
        o->PreviousIntegrand = 0;
        o->H = 1;
        o->StepsTaken = 0;
      }
}

// Call it once per solved point, after SolveBlocks: AddStep uses the Integrand and H left by the
// last evaluation, which are final only when the blocks have converged.
void AddIntegralSteps(int32_t variable) {
  for (TEquationRec* e = Problem()->Model.EquationList; e && Run.ErrorCode <= 0; e = e->Next)
    for (TIntegralObj* o = e->Integrals(); o; o = o->Next)
      if (!o->TableBased && o->Variable == variable && o->Slot >= 1)
        AddStep(*o, Record(o->Slot));
}

// ---- The Integral table ----------------------------------------------------

TTableColumn* TableColumn(TTableForm* form, int32_t k) {
  // Columns count from 1, and a k past the last column gives null, which SetCell and Cell both
  // accept. The list is walked from its head on each call.
  TTableColumn* c = form->Columns.get();
  for (int32_t i = 1; c && i < k; ++i) c = c->Next.get();
  return c;
}

// Rows count from 1 and entry 0 of Values is unused; a write outside the sized rows is dropped
// without an error.
void SetCell(TTableColumn* c, int32_t row, Extended x) {
  if (!c || row < 1 || row >= static_cast<int32_t>(c->Values.size())) return;
  c->Values[static_cast<size_t>(row)] = x;
}

// A missing column or row reads as blank, so callers can treat it like a cell that was never
// filled.
Extended Cell(const TTableColumn* c, int32_t row) {
  if (!c || row < 1 || row >= static_cast<int32_t>(c->Values.size())) return BlankValue;
  return c->Values[static_cast<size_t>(row)];
}

// Every column gets 1,000 more rows.
bool GrowIntegralTable() {
  TTableForm* form = Tables.TableForms[tkIntegral].get();
  if (!form) return false;
  return SizeIntegralTable(Tables.TableRows[tkIntegral] + 1000, false);
}

// The integration variable has column 1 and the listed variables follow, so two listed variables
// make three columns.
int32_t TableColumnCountOf(const TIntegrationRec& r) { return r.TableColumnCount + 1; }

// Called after a solved point, it writes the rows that this point completes. With RowPerStep each
// kept step is a row; otherwise rows lie at multiples of OutputStep and are interpolated between
// the last remembered point and the present one. ColumnLastValues carries that earlier point from
// call to call, with the integration variable at index 1.
void WriteIntegralTableRow(int32_t slot) {
  TTableForm* form = IntegralTableOf(slot);
  if (!form) return;
  TIntegrationRec& r = Record(slot);
  const auto rowWritten = SolverHooks().IntegralRowWritten;
  const int32_t cols = TableColumnCountOf(r);
  if (static_cast<int32_t>(r.ColumnLastValues.size()) < cols + 1)
    r.ColumnLastValues.assign(static_cast<size_t>(cols) + 1, 0);
  auto current = [&](int32_t k) { return ValueOf(r.TableColumns[static_cast<size_t>(k)]); };
  // The first point fills row 1 directly and becomes the left end for the first interpolation.
  // Without this, ColumnLastValues would still hold the zeros it was created with.
  if (r.Current == r.Start) {
    for (int32_t k = 1; k <= cols; ++k) {
      SetCell(TableColumn(form, k), 1, current(k));
      r.ColumnLastValues[static_cast<size_t>(k)] = current(k);
    }
    if (r.RowsWritten < 1) r.RowsWritten = 1;
  }
  const Extended xLast = r.ColumnLastValues[1];
  if (r.RowPerStep) {
    int32_t row = r.RowsWritten;
    // Multiplying by d lets the same comparisons serve integrations that run downward, where End
    // lies below Start.
    const Extended d = SignOf(r.End - r.Start);
    if (row == 0 || d * (r.Current - xLast) > 0) ++row;
    if (row < 1) row = 1;
    // The number of steps is not known in advance when the step size adapts, so the table grows as
    // rows arrive; a failed growth ends the writing.
    while (row >= Tables.TableRows[tkIntegral] && Run.ErrorCode <= 0)
      if (!GrowIntegralTable()) return;
    for (int32_t k = 1; k <= cols; ++k) {
      SetCell(TableColumn(form, k), row, current(k));
      r.ColumnLastValues[static_cast<size_t>(k)] = current(k);
    }
    // A step taken again writes its row again: that is no new row to show.
    const bool started = row > r.RowsWritten;
    r.RowsWritten = row;
    if (started && rowWritten) rowWritten(row, current(1));
    return;
  }
  const Extended s = std::fabs(r.OutputStep);
  if (!(s > 0)) return;
  // t counts the whole output steps covered by the remembered point, and o is the number of the
  // last row the present point reaches. The 1E-5 lets a quotient such as 2.9999999 count as 3, so
  // that rounding does not delay a row.
  const long long t = static_cast<long long>(std::trunc(std::fabs(xLast - r.Start) / s + 1E-5L));
  long long o = static_cast<long long>(std::trunc(std::fabs(r.Current - r.Start) / s + 1E-5L)) + 1;
  // The last row (at End, when the range is no whole number of steps) is
  // written once the variable has reached End; a step taken again from an
  // earlier point near End must not write it with that point's values.
  if (o - 1 == t && std::fabs(r.Current - r.End) <= s * 1E-9L) ++o;
  // No output point lies between the two positions: the present values are only remembered, as the
  // left end for the next interpolation.
  if (o == t + 1) {
    for (int32_t k = 1; k <= cols; ++k) r.ColumnLastValues[static_cast<size_t>(k)] = current(k);
    return;
  }
  const Extended d = SignOf(r.End - r.Start);
  // One long step can pass several rows. With Start 0, an output step of 0.5, a remembered point
  // 0.4 and the present point 1.1, t is 0 and o is 3, so rows 2 and 3 are written at 0.5 and 1.0.
  // If y goes from 2 to 9, row 2 gets 2 + 7 * 0.1 / 0.7 = 3.
  for (long long w = t + 2; w <= o && Run.ErrorCode <= 0; ++w) {
    if (w > Tables.TableRows[tkIntegral]) break;  // the rows were counted for the range
    Extended point = r.Start + d * static_cast<Extended>(w - 1) * s;
    // The last row may fall short of a whole output step; it is then placed at End, not beyond it.
    if (d * (point - r.End) > 0) point = r.End;
    const Extended x0 = r.ColumnLastValues[1];
    // The row at End is written once more when the stepping ends: a row
    // whose point the table has already reached is not shown again.
    const bool reached = d * (point - x0) > 0;
    for (int32_t k = 1; k <= cols; ++k) {
      const Extended y0 = r.ColumnLastValues[static_cast<size_t>(k)];
      const Extended y1 = current(k);
      Extended y;
      if (w == 1) y = y1;
      else if (k == 1) y = point;
      else if (d * (r.Current - x0) <= 0) y = y1;
      else y = y0 + (y1 - y0) * (point - x0) / (r.Current - x0);
      SetCell(TableColumn(form, k), static_cast<int32_t>(w), y);
    }
    for (int32_t k = 1; k <= cols; ++k)
      r.ColumnLastValues[static_cast<size_t>(k)] = Cell(TableColumn(form, k), static_cast<int32_t>(w));
    r.RowsWritten = static_cast<int32_t>(w);
    if (reached && rowWritten) rowWritten(r.RowsWritten, Cell(TableColumn(form, 1), r.RowsWritten));
  }
}

// ---- Set-up of a solve ------------------------------------------------------

// Several occurrences of one variable whose equations lie in the blocks of
// another integration cannot be stepped apart.
void CheckIntegrationOverlap() {
  // Slots are assigned afresh so that Slot and Occurrences are current. The block ranges compared
  // here come only from the equations that hold integrals, not from those that merely name the
  // variable.
  TProblemRec* p = Problem();
  int32_t count = 0;
  AssignIntegrationSlots(p, count);
  if (Run.ErrorCode > 0) return;
  std::vector<int32_t> low(static_cast<size_t>(count) + 1, 32766), high(static_cast<size_t>(count) + 1, 0);
  for (TEquationRec* e = p->Model.EquationList; e; e = e->Next)
    for (TIntegralObj* o = e->Integrals(); o; o = o->Next)
      if (!o->TableBased && o->Slot >= 1 && o->Slot <= count) {
        low[static_cast<size_t>(o->Slot)] = std::min(low[static_cast<size_t>(o->Slot)], e->BlockNumber);
        high[static_cast<size_t>(o->Slot)] = std::max(high[static_cast<size_t>(o->Slot)], e->BlockNumber);
      }
  for (int32_t i = 1; i <= count; ++i) {
    // A variable with a single integral may share blocks with another integration, which is how
    // nested integrals are stepped; only repeated variables are tested.
    if (p->Model.Integrations[static_cast<size_t>(i)].Occurrences <= 1) continue;
    for (int32_t j = 1; j <= count; ++j) {
      if (j == i) continue;
      // Two ranges overlap when each starts no later than the other ends. Blocks 3 to 7 and 5 to 6
      // do, as 3 <= 6 and 5 <= 7; blocks 3 to 4 and 5 to 6 do not, as 5 <= 4 fails.
      if (low[static_cast<size_t>(i)] <= high[static_cast<size_t>(j)] &&
          low[static_cast<size_t>(j)] <= high[static_cast<size_t>(i)]) {
        Run.ErrorCode = msgIntegrationOverlap;
        return;
      }
    }
  }
}

// Among integrations that start at the same block, the longer one is
// stepped first.
void OrderIntegrations() {
  // The order matters to StepIntegration, which runs the next entry inside the present one when
  // their blocks meet. With ranges 2 to 4 and 2 to 9, the second comes first and the first is
  // stepped within it. Pairs with different first blocks are never swapped.
  TProblemRec* p = Problem();
  const int32_t n = p->Model.IntegrationCount;
  for (int32_t k = 1; k <= n; ++k) p->Model.IntegrationOrder[static_cast<size_t>(k)] = k;
  if (n <= 1) return;
  std::vector<int32_t> span(static_cast<size_t>(n) + 1), first(static_cast<size_t>(n) + 1);
  for (int32_t k = 1; k <= n; ++k) {
    span[static_cast<size_t>(k)] = Record(k).LastBlock - Record(k).FirstBlock;
    first[static_cast<size_t>(k)] = Record(k).FirstBlock;
  }
  auto& order = p->Model.IntegrationOrder;
  for (int32_t i = 1; i < n; ++i)
    for (int32_t j = i + 1; j <= n; ++j) {
      const int32_t a = order[static_cast<size_t>(i)], b = order[static_cast<size_t>(j)];
      if (first[static_cast<size_t>(a)] == first[static_cast<size_t>(b)] &&
          span[static_cast<size_t>(b)] > span[static_cast<size_t>(a)])
        std::swap(order[static_cast<size_t>(i)], order[static_cast<size_t>(j)]);
    }
}

// Here i is a position in the stepping order, not a slot; IntegrationOrder translates between the
// two.
TIntegrationRec& Ordered(int32_t i) {
  return Record(Problem()->Model.IntegrationOrder[static_cast<size_t>(i)]);
}

// While the main program steps its integrals the progress window shows the
// steps: a run of blocks inside a step forces no refresh of its own. The
// window shows the newest step as often as its clock allows (a refresh lets
// the window system run, which costs far more than a step: a refresh per step
// made a long integral many times slower in the window than in batch).
// The window's previous state comes back however the stepping ends.
class TIntegrationDisplay {
 public:
  explicit TIntegrationDisplay(bool mainProgram) {
    TProgressWindow& pw = ProgressWindow();
    if (!mainProgram || !pw.SetIntegrationDisplay) return;
    // The earlier state is read before it is overwritten. When the window offers no way to ask,
    // was_ stays false and the display is switched off at the end.
    was_ = pw.IntegrationDisplay && pw.IntegrationDisplay();
    on_ = true;
    pw.SetIntegrationDisplay(true);
  }
  ~TIntegrationDisplay() {
    TProgressWindow& pw = ProgressWindow();
    if (on_ && pw.SetIntegrationDisplay) pw.SetIntegrationDisplay(was_);
  }
  TIntegrationDisplay(const TIntegrationDisplay&) = delete;
  TIntegrationDisplay& operator=(const TIntegrationDisplay&) = delete;

 private:
  bool on_ = false;
  bool was_ = false;
};

// Only the main program's steps are shown; integrations solved inside another problem leave the
// window alone.
void ShowIntegrationStep(const TProblemRec* p) {
  if (p != Workspace.MainProblem) return;
  DrawProgress();
}

// Runs the integration at position i of the order from Start to End, recursing for one nested
// inside it. Each pass solves the blocks at Current, adds the step to the integrals, writes the
// table row and then chooses the next point. After that choice Previous is the point just solved
// and Current the one to come.
void StepIntegration(int32_t i, int32_t fromBlock) {
  TProblemRec* p = Problem();
  const int32_t slot = p->Model.IntegrationOrder[static_cast<size_t>(i)];
  TIntegrationRec& r = Record(slot);
  ClearIntegrals(r.Variable);
  r.Current = r.Start;
  r.Previous = r.Current - SignOf(r.End - r.Step) * r.Step / 10;
  r.LastIncrement = 0;
  SetValue(r.Variable, r.Current);
  // This first solve, from fromBlock on, lets IntegralCode replace the provisional limits and step
  // with the real ones, which may themselves depend on earlier blocks. No step is added yet, so
  // the first pass of the loop solves at Start once more and adds a step of width 0, whose only
  // effect is to set PreviousIntegrand.
  SolveBlocks(fromBlock, r.LastBlock);
  if (Run.ErrorCode > 0 || Run.StopRequested) return;
  const TIntegrationSettings& settings = Settings.IntegrationSettings;
  do {
    CheckStopRequested();
    if (Run.StopRequested) {
      if (Run.ErrorCode <= 0) Run.ErrorCode = msgCancelledByUser;
      break;
    }
    // The time limit of the stop criteria bounds the stepping too (a tiny
    // fixed step over a wide range would otherwise run for ever).
    Solving.ElapsedSolveTime = static_cast<int32_t>((UI().TickCount() - Solving.SolveStartTime) / 1000u);
    if (Solving.ElapsedSolveTime > Settings.StopCriteria.TimeLimit) {
      Run.ErrorCode = msgTimeLimit;
      break;
    }
    SetValue(r.Variable, r.Current);
    // The inner integration is run in full for each point of the outer one, since its result may
    // depend on the outer variable. Only the next entry is tested here; deeper nesting comes from
    // the recursion.
    if (i < p->Model.IntegrationCount && Ordered(i + 1).FirstBlock <= r.LastBlock) {
      StepIntegration(i + 1, Ordered(i + 1).FirstBlock);
      if (Run.ErrorCode > 0) break;
      SetValue(r.Variable, r.Current);
    }
    // Although the nested run may have solved some of these blocks already, the whole range is
    // solved again, so that the integrands and H used by AddIntegralSteps belong to this point.
    SolveBlocks(r.FirstBlock, r.LastBlock);
    if (Run.ErrorCode > 0 || Run.StopRequested) break;
    ShowIntegrationStep(p);
    AddIntegralSteps(r.Variable);
    // A step that the step doubling takes back, to take it again in two
    // halves, writes no row: a row between two steps lies on the straight
    // line between points the integration keeps.
    if (!r.Redo || r.Current == r.Start) WriteIntegralTableRow(slot);
    if (Run.ErrorCode > 0) break;
    r.Previous = r.Current;
    // AddStep changes StepFraction, not the automatic step itself, so the step is derived again
    // after each pass.
    if (r.Automatic) r.Step = (r.End - r.Start) * r.StepFraction;
    // A step against the direction of the limits would never reach End.
    if (SignOf(r.Step) != SignOf(r.End - r.Start)) r.Step = -r.Step;
    // A redo goes back to the start of the step and forward by the halved step: from Current 0.4
    // with LastIncrement 0.2 and a new Step of 0.1, the next point is 0.4 - 0.2 + 0.1 = 0.3. A
    // step that had already reached End stays at End.
    if ((r.Automatic || settings.Richardson) && r.Redo) {
      if (!(std::fabs(r.Current - r.End) <= 0.01L * std::fabs(r.Step)))
        r.Current = r.Current - r.LastIncrement + r.Step;
    } else {
      r.Current = r.Previous + r.Step;
    }
    // Never past End; a remainder too small to be a step of its own (left by
    // rounding) joins the last step, so that the stepping ends at End.
    const Extended s = SignOf(r.Step);
    // With End 1 and Step 0.3 the points are 0.3, 0.6, 0.9 and 1. With Step 0.1 a point at 0.9999
    // moves to 1, as the remainder 0.0001 is below 0.001. The factor s makes the test hold for
    // downward stepping too.
    if (s * r.Current > s * r.End || std::fabs(r.End - r.Current) < 0.01L * std::fabs(r.Step))
      r.Current = r.End;
    // Kept for a later redo, which needs the width of the step it takes back. Together with the
    // loop test, which looks at Previous, this means the point at End is itself solved and added
    // before the loop ends, and a doubling in progress is always completed unless an error or a
    // zero step intervenes.
    r.LastIncrement = r.Current - r.Previous;
  } while ((std::fabs(r.Previous - r.End) >= 0.01L * std::fabs(r.Step) || r.Doubling) &&
           r.Step != 0 && Run.ErrorCode <= 0);
  // After an error raised by the user's own program the rows gathered so far are still completed
  // and trimmed; any other error leaves the table as it stands.
  if (Run.ErrorCode > 0 && !Solving.UserErrorRaised) return;
  WriteIntegralTableRow(slot);
  // The table was sized for an estimate; the unused rows at its end are cut off and the written
  // ones kept.
  if (IntegralTableOf(slot) && r.RowsWritten > 0 && r.RowsWritten < Tables.TableRows[tkIntegral])
    SizeIntegralTable(r.RowsWritten, false);
}

// ---- The evaluator --------------------------------------------------------------

TIntegralObj* FindOccurrence(TEquationRec* e, Extended number) {
  // The occurrence number comes from the stack as a real and is rounded before the comparison;
  // null means the equation holds no integral with that number.
  if (!e) return nullptr;
  const int32_t n = RoundIndex(number);
  for (TIntegralObj* o = e->Integrals(); o; o = o->Next)
    if (o->Number == n) return o;
  return nullptr;
}

// The floor keeps a relative tolerance usable for a limit of 0: 1E-6 times 1E-6 still allows a
// change of 1E-12.
Extended Magnitude(Extended x) { return std::max<Extended>(std::fabs(x), 1E-6L); }

// The limits must not depend on the block being solved: an unknown limit
// variable solved in this block or later would move them during the stepping.
void CheckIntegralLimits(const TIntegralObj& o) {
  // The check depends on the user's preference for warnings: with it off, limits that vary are
  // noticed only if they move during the stepping, in IntegralCode.
  if (!Settings.Preferences.DisplayWarningsPref) return;
  TProblemRec* p = Problem();
  for (int32_t v : o.LimitVariables) {
    const TVariableRec* r = p->Var(v);
    if (r && r->FirstUse > 0 && r->FirstBlock >= p->Work.CurrentBlock) {
      Run.ErrorCode = msgIntegralLimitsVary;
      return;
    }
  }
}

// The rows and cells of the Integral table for the range of this solve.
bool PrepareIntegralTable(TIntegrationRec& r) {
  // Chooses between one row per step and rows at a fixed spacing, sizes the table and fills row 1
  // with the present values. False means the table could not be sized. True can also mean that the
  // table was given up and the integration goes on without it.
  int32_t rows;
  if (r.OutputStep == 0) {
    r.RowPerStep = 1;
    if (r.Automatic) {
      rows = 1000;
    } else {
      Extended step = r.Step;
      if (step == 999) step = (r.End - r.Start) * Settings.IntegrationSettings.MinStepFraction;
      r.OutputStep = step;
      // With Start 0, End 10 and Step 3, 10 / 3 rounds to 3 and gives 4 rows. This is only a first
      // size, held between 2 and 1000, because WriteIntegralTableRow enlarges the table when steps
      // outnumber it.
      const Extended n = step != 0 ? std::fabs(RoundHalfAway((r.End - r.Start) / step)) + 1 : 2;
      rows = static_cast<int32_t>(std::min<Extended>(n, 1000));
      if (rows < 2) rows = 2;
      r.OutputStep = (r.End - r.Start) / (rows - 1);
    }
  } else {
    const Extended range = std::fabs(r.End - r.Start);
    const Extended s = std::fabs(r.OutputStep);
    // A range of 10 with spacing 3 gives 3 + 1 = 4 rows, which reach only 9, so a fifth is added
    // for End. With spacing 4 the quotient 2.5 rounds to 3, and the 4 rows already cover 10. The
    // factor 1 - 1E-9 keeps rounding from adding a needless row.
    Extended n = std::fabs(RoundHalfAway(range / s)) + 1;
    if ((n - 1) * s < range * (1 - 1E-9L)) n += 1;
    // Written as a negation so that a NaN count is refused as well, before it is converted to an
    // integer.
    if (!(n <= MaxIntegralTableRows)) {
      // Rows beyond any use (and beyond memory): the table is not made.
      const TVariableRec* x = VarOf(r.Variable);
      SetMessageParam(1, FormatNumber(r.OutputStep, x ? x->Format : TDisplayFormat{}));
      DisplayMessage(MessageText(msgIntegralTableStep), 4, false);
      // With no columns left in the record, IntegralTableOf returns null from now on, so no later
      // step tries to write a row.
      r.TableColumnCount = 0;
      r.TableColumns.clear();
      DestroyTableForm(tkIntegral);
      return true;
    }
    rows = std::max<int32_t>(static_cast<int32_t>(n), 2);
  }
  // The blocks may be evaluated many times before the first step is added. This mark keeps those
  // evaluations from sizing and clearing the table again, and from repeating the limit check.
  r.LimitsSet = 1;
  r.RowsWritten = 0;
  r.ColumnLastValues.assign(static_cast<size_t>(TableColumnCountOf(r)) + 1, 0);
  if (!SizeIntegralTable(rows, true)) return false;
  TTableForm* form = Tables.TableForms[tkIntegral].get();
  for (int32_t k = 1; k <= TableColumnCountOf(r); ++k)
    SetCell(TableColumn(form, k), 1, ValueOf(r.TableColumns[static_cast<size_t>(k)]));
  return true;
}

// Code 251. Stack: the result slot (sub-code), the integrand, the variable's
// number, the occurrence's number, and in the full form the lower and upper
// limit and the step.
void IntegralCode(TEvaluation& ev, int32_t) {
  // The short, table-based form is tried first, with the occurrence number on top. Otherwise that
  // number is looked for three entries lower, beneath the limits and the step. An occurrence
  // counts only when its TableBased flag agrees with the form being tried.
  Extended* S = ev.Stack;
  TIntegralObj* o = nullptr;
  bool tableBased = false;
  if (ev.Top >= 4) {
    o = FindOccurrence(ev.Equation, S[ev.Top]);
    if (o && o->TableBased) tableBased = true;
    else o = nullptr;
  }
  if (!o && ev.Top >= 7) {
    o = FindOccurrence(ev.Equation, S[ev.Top - 3]);
    if (o && o->TableBased) o = nullptr;
  }
  if (!o) {
    Run.ErrorCode = msgIntegralsNested;
    ev.ReturnAt(-999);
    return;
  }
  // Top - 2 is the integrand, and the result goes three entries down into the place of the
  // sub-code.
  if (tableBased) {
    o->Integrand = S[ev.Top - 2];
    const Extended v = IntegralValue(*o);
    ev.Top -= 3;
    S[ev.Top] = v;
    if (Run.ErrorCode > 0) ev.ReturnAt(-999);
    return;
  }
  const Extended low = S[ev.Top - 2], high = S[ev.Top - 1], step = S[ev.Top];
  const int32_t variable = RoundIndex(S[ev.Top - 4]);
  const Extended integrand = S[ev.Top - 5];
  const int32_t slot = FindIntegrationSlot(o->Variable);
  if (slot == 0) {
    Run.ErrorCode = msgIntegralsNested;
    ev.ReturnAt(-999);
    return;
  }
  TIntegrationRec& r = Record(slot);
  const TIntegrationSettings& settings = Settings.IntegrationSettings;
  // Until the first step is added, each evaluation takes the limits again, so they follow the
  // solver's iterations. Afterwards they are only compared with the saved ones.
  if (o->StepsTaken == 0) {
    if (!r.LimitsSet) r.RowPerStep = 0;
    if (!o->AutomaticStep) {
      r.Step = step;
      // A step of 0 asks for automatic stepping. The step is then a fraction of the range: the
      // configured StepFraction if positive, otherwise MinStepFraction. AutomaticStep keeps later
      // evaluations from storing the 0 as a step.
      if (step == 0) {
        o->AutomaticStep = 1;
        r.Automatic = 1;
        r.StepFraction = settings.StepFraction > 0 ? settings.StepFraction : settings.MinStepFraction;
      }
    }
    r.End = r.SavedEnd = high;
    r.Start = r.SavedStart = low;
    if (!r.LimitsSet) {
      CheckIntegralLimits(*o);
      if (Run.ErrorCode > 0) {
        ev.ReturnAt(-999);
        return;
      }
    }
    r.Current = r.Start;
    SetValue(o->Variable, r.Start);
    if (r.Automatic) r.Step = (r.End - r.Start) * r.StepFraction;
    if (!r.LimitsSet && IntegralTableOf(slot)) {
      if (!PrepareIntegralTable(r)) {
        ev.ReturnAt(-999);
        return;
      }
    }
  } else {
    if (!r.Automatic) r.Step = step;
    // During the stepping the limits may drift by about one part in a million. Beyond that it is
    // an error, unless the last solved point is already within a tenth of a step of End. With
    // several occurrences the likely cause is that they were given different limits, hence the
    // other message.
    const bool moved = std::fabs(high - r.SavedEnd) > 1E-6L * Magnitude(r.SavedEnd) ||
                       std::fabs(low - r.SavedStart) > 1E-6L * Magnitude(r.SavedStart);
    if (moved && std::fabs(r.Previous - r.End) > 0.1L * std::fabs(r.Step)) {
      Run.ErrorCode = r.Occurrences > 1 ? msgIntegralLimitsDiffer : msgIntegralLimitsVary;
      ev.ReturnAt(-999);
      return;
    }
  }
  ev.Top -= 6;
  if (variable == o->Variable) {
    o->Integrand = integrand;
    S[ev.Top] = IntegralValue(*o);
  } else {
    o->Integrand = -999;
    S[ev.Top] = o->Sum;
  }
  // The integral is real: the imaginary entries of the arguments just removed are dropped and the
  // result gets an imaginary part of 0.
  if (ev.Complex && ev.ImagTop > ev.Top) {
    ev.ImagTop = ev.Top;
    ev.Imag[ev.ImagTop] = 0;
  }
}

// The record the Integral table belongs to (0 none).
int32_t IntegralTableSlot() {
  // The first record of the main program with listed columns owns the table; the problem being
  // solved at the moment plays no part.
  TProblemRec* m = Workspace.MainProblem;
  if (!m || !Tables.TableForms[tkIntegral]) return 0;
  for (int32_t k = 1; k <= m->Model.IntegrationCount; ++k)
    if (m->Model.Integrations[static_cast<size_t>(k)].TableColumnCount > 0) return k;
  return 0;
}

// INTEGRALVALUE(t, y): y at t of the integration, read from the Integral
// table's rows (and the present point beyond the last row).
void IntegralValueQuery(TEvaluation& ev) {
  // The stack holds the sub-code, then t, then the number of the wanted variable; the result
  // replaces the sub-code. The rows may still be growing while this runs, so the answer reflects
  // the integration as far as it has come.
  Extended* S = ev.Stack;
  const int32_t slotOnStack = ev.Top - 2;
  Extended t = S[ev.Top - 1];
  const int32_t wanted = RoundIndex(S[ev.Top]);
  TProblemRec* m = Workspace.MainProblem;
  const int32_t slot = IntegralTableSlot();
  TTableForm* form = Tables.TableForms[tkIntegral].get();
  if (!form || slot == 0) {
    Run.ErrorCode = msgIntegralValueNeedsTable;
    ev.ReturnAt(-999);
    return;
  }
  TIntegrationRec& r = m->Model.Integrations[static_cast<size_t>(slot)];
  int32_t column = 0;
  for (int32_t k = 1; k <= TableColumnCountOf(r) && k < static_cast<int32_t>(r.TableColumns.size()); ++k)
    if (r.TableColumns[static_cast<size_t>(k)] == wanted) {
      column = k;
      break;
    }
  if (column == 0) {
    const TVariableRec* w = m->Var(wanted);
    SetMessageParam(1, w ? w->Name : std::to_string(wanted));
    Run.ErrorCode = msgNotInIntegralTable;
    ev.ReturnAt(-999);
    return;
  }
  const TTableColumn* xs = TableColumn(form, 1);
  const TTableColumn* ys = TableColumn(form, column);
  Extended result;
  // Before any row is written, row 1 may already hold the values PrepareIntegralTable put there; a
  // blank cell is read as 0.
  if (r.RowsWritten <= 0) {
    result = Cell(ys, 1);
    if (result == BlankValue) result = 0;
  } else {
    const Extended d = SignOf(r.End - r.Start);
    // A t before Start is moved to Start silently, while one beyond the present point is moved
    // back with a warning, since the integration has no values there yet.
    if (d * (t - r.Start) < 0) t = r.Start;
    if (d * (t - r.Current) > 0) {
      const TVariableRec* w = m->Var(wanted);
      const TVariableRec* x = m->Var(r.Variable);
      SetMessageParam(1, w ? w->Name : "");
      SetMessageParam(2, x ? x->Name : "");
      SetMessageParam(3, FormatNumber(t, x ? x->Format : TDisplayFormat{}));
      AddWarning(MessageText(msgIntegralValueBeyond), false);
      t = r.Current;
    }
    int32_t row;
    // With fixed spacing the row follows by division: Start 0, spacing 0.5 and t 1.2 give q = 2,
    // so row 3, which lies at 1.0. The bound on q protects the conversion to int32_t.
    if (!r.RowPerStep && r.OutputStep != 0) {
      const Extended q = std::trunc(std::fabs(t - r.Start) / std::fabs(r.OutputStep));
      row = q < 2.0e9L ? static_cast<int32_t>(q) + 1 : r.RowsWritten;
    } else {
      // Rows at every step: the last row not beyond t.
      row = 1;
      while (row < r.RowsWritten && d * (Cell(xs, row + 1) - t) <= 0) ++row;
    }
    row = std::clamp(row, 1, r.RowsWritten);
    const Extended x0 = Cell(xs, row), y0 = Cell(ys, row);
    Extended x1, y1;
    if (row < r.RowsWritten) {
      x1 = Cell(xs, row + 1);
      y1 = Cell(ys, row + 1);
    } else {
      // Past the last written row, the variable's present value serves as the right end of the
      // interpolation.
      x1 = r.Current;
      y1 = m->Var(wanted) ? m->Var(wanted)->Value : y0;
    }
    // Two equal points would divide by zero, so the left value is taken. Otherwise, with y = 2 at
    // 1.0 and y = 3 at 1.5, t = 1.2 gives 2 + 1 * 0.2 / 0.5 = 2.4.
    result = x1 == x0 ? y0 : y0 + (y1 - y0) * (t - x0) / (x1 - x0);
  }
  ev.Top = slotOnStack;
  S[ev.Top] = result;
}

// The handler that code 249 had before InstallIntegration replaced it; null if there was none.
TCodeHandler OtherTwoArgumentHandler = nullptr;
TStatePartRegistration otherTwoArgumentHandlerPart{
    StateHookSet("EvaluatorHandlers", "", slSolver, 0, OtherTwoArgumentHandler)};

// Code 249: INTEGRALVALUE here, the other members where they were served.
void TwoArgumentFamily(TEvaluation& ev, int32_t code) {
  // The sub-code lies below the two arguments, so at least three entries are needed before it can
  // be read.
  if (ev.Top >= 3 && RoundIndex(ev.Stack[ev.Top - 2]) == tsIntegralValue) {
    IntegralValueQuery(ev);
    return;
  }
  if (OtherTwoArgumentHandler) {
    OtherTwoArgumentHandler(ev, code);
    return;
  }
  if (!EvaluateBuiltinFunction(ev, code)) {
    Run.ErrorText = NotAvailableText(code);
    Run.ErrorCode = msgTextInErrorText;
  }
}

}  // namespace

// ---- Records --------------------------------------------------------------------

int32_t AssignIntegrationSlots(TProblemRec* p, int32_t& count) {
  // Gives each distinct integration variable a slot and numbers its occurrences in list order. The
  // result is the number of occurrences, while count receives the number of variables. With too
  // many variables it sets the error, leaves both counts at 0 and returns MaxIntegrations, so
  // callers must look at ErrorCode.
  count = 0;
  if (!p) return 0;
  TProblemModel& m = p->Model;
  m.IntegrationCount = 0;
  for (TIntegrationRec& r : m.Integrations) r.Occurrences = 0;
  int32_t occurrences = 0;
  for (TEquationRec* e = m.EquationList; e; e = e->Next)
    for (TIntegralObj* o = e->Integrals(); o; o = o->Next) {
      if (o->TableBased) continue;
      ++occurrences;
      int32_t found = 0;
      for (int32_t k = 1; k <= m.IntegrationCount; ++k)
        if (m.Integrations[static_cast<size_t>(k)].Variable == o->Variable) {
          found = k;
          break;
        }
      if (found == 0) {
        if (m.IntegrationCount >= MaxIntegrations) {
          m.IntegrationCount = 0;
          SetMessageParam(1, std::to_string(MaxIntegrations));
          Run.ErrorCode = msgTooManyIntegrationVariables;
          count = 0;
          return MaxIntegrations;
        }
        found = ++m.IntegrationCount;
        TIntegrationRec& r = m.Integrations[static_cast<size_t>(found)];
        // When the slot still belongs to the same variable its record is kept, and with it the
        // table columns and output step it holds.
        if (r.Variable != o->Variable) {
          // A record taken over by another variable keeps nothing of the old one.
          r = TIntegrationRec{};
          r.Variable = o->Variable;
        }
      }
      TIntegrationRec& r = m.Integrations[static_cast<size_t>(found)];
      o->Occurrence = ++r.Occurrences;
      o->Slot = found;
      count = m.IntegrationCount;
    }
  // The whole order is reset to the identity, so any ordering must follow this call, as
  // OrderIntegrations does.
  for (int32_t k = 1; k <= MaxIntegrations; ++k) m.IntegrationOrder[static_cast<size_t>(k)] = k;
  return occurrences;
}

int32_t FindIntegrationSlot(int32_t v) {
  TProblemRec* p = Problem();
  if (!p) return 0;
  for (int32_t k = 1; k <= p->Model.IntegrationCount; ++k)
    if (p->Model.Integrations[static_cast<size_t>(k)].Variable == v) return k;
  return 0;
}

// Returns the integral as it would be if the present step were accepted, without changing Sum, so
// the solver can call it in each iteration. For a step from 0 to 2 with the integrand going from 1
// to 3, it adds (1 + 3) * 2 / 2 = 4.
Extended IntegralValue(TIntegralObj& o) {
  ++o.Evaluations;
  if (!o.TableBased) {
    if (o.StepsTaken > 0) {
      // H is measured from the point of the last added step. AddStep relies on this value and does
      // not work it out again.
      o.H = ValueOf(o.Variable) - o.XLast;
      return o.Sum + (o.PreviousIntegrand + o.Integrand) * o.H / 2;
    }
    o.H = 0;
    o.XLast = 0;
    return o.Sum;
  }
  const int32_t run = Run.TableRunNumber;
  if (run <= 0) {
    Run.ErrorCode = msgTableIntegralOutsideTable;
    return -999;
  }
  // The first run has no earlier run to form a step with, so the sum stands as it is.
  if (run <= Tables.FirstRun) return o.Sum;
  TTableForm* form = Tables.TableForms[tkParametric].get();
  const TTableColumn* c = nullptr;
  if (form)
    for (c = form->Columns.get(); c; c = c->Next.get())
      if (c->VarIndex == o.Variable) break;
  // The variable must be an input of this run, and the cells of this run and the one before must
  // be filled, because their difference is the step width.
  const bool input = c && run < static_cast<int32_t>(c->InputFlags.size()) &&
                     c->InputFlags[static_cast<size_t>(run)] != 0 &&
                     Cell(c, run) != BlankValue && Cell(c, run - 1) != BlankValue;
  if (!input) {
    SetMessageParam(1, "Run " + std::to_string(run));
    Run.ErrorCode = msgTableIntegralNeedsColumn;
    return -999;
  }
  const Extended h = Cell(c, run) - Cell(c, run - 1);
  return o.Sum + (o.PreviousIntegrand + o.Integrand) * h / 2;
}

// Makes the step just solved final, then decides whether its error is checked by step doubling:
// the step is taken whole, taken back, and taken again as two halves, and the two areas are
// compared. Phase follows this across calls: 0 is idle, 1 a whole step taken back, 2 the first
// half done, 4 the comparison finished. Redo tells StepIntegration to go back.
void AddStep(TIntegralObj& o, TIntegrationRec& r) {
  const TIntegrationSettings& settings = Settings.IntegrationSettings;
  ++o.StepsTaken;
  o.XLast = ValueOf(o.Variable);
  const Extended a = (o.PreviousIntegrand + o.Integrand) * o.H / 2;
  o.Sum += a;
  r.Redo = 0;
  // Is the error of this step checked?
  bool due;
  // A doubling already begun must be carried through. Otherwise, with a negative StepFraction
  // setting, only every CheckInterval-th step is checked, or each one with Richardson.
  if (o.Phase != 0 || settings.StepFraction >= 0) {
    due = true;
  } else {
    ++o.CheckCounter;
    due = o.CheckCounter >= settings.CheckInterval || settings.Richardson;
    if (due) o.CheckCounter = 0;
  }
  // The record must be in automatic mode for any check, and a positive StepFraction setting keeps
  // the step fixed unless Richardson asks for the comparison.
  if (!r.Automatic) due = false;
  else if (settings.StepFraction > 0 && !settings.Richardson) due = false;

  // Returns to the state before this step. Integrand gets the previous value too, because the
  // assignment at the end of AddStep copies it into PreviousIntegrand, which must not change for a
  // step taken back.
  auto undo = [&] {
    o.XLast -= o.H;
    o.Integrand = o.PreviousIntegrand;
    --o.StepsTaken;
    o.Sum -= a;
  };
  if (!o.TableBased && (o.AutomaticStep || settings.Richardson) && (o.H != 0 || r.Doubling) && due &&
      o.Occurrence == r.Occurrences) {
    ++o.Phase;
    if (o.Phase == 1) {  // the whole step was taken: take it again as two halves
      // The sum before the step and the area of the whole step are saved before undo; the two
      // halves are judged against them.
      o.Base = o.Sum - a;
      o.Coarse = a;
      r.StepFraction /= 2;
      if (!r.Automatic) r.Step /= 2;
      r.Redo = 1;
      undo();
      r.Doubling = 1;
    } else if (o.Phase == 2) {  // the first half
      r.Redo = 0;
      o.Half = a;
    } else if (o.Phase == 3) {  // the second half
      o.Half += a;
      o.Phase = 4;
      o.Difference = o.Half - o.Coarse;
      if (std::fabs(o.Half) <= 1E-12L || !r.Automatic) {
        r.StepFraction *= 2;
        if (!r.Automatic) r.Step *= 2;
      } else {
        // The relative error decides the next step. StepFraction is half the original here, so
        // times 5 means 2.5 times the old step, up to MaxStepFraction, and times 2 restores it:
        // 0.1 was halved to 0.05 and becomes 0.25 or 0.1.
        const Extended e = std::fabs(o.Difference / o.Half);
        if (e < settings.IncreaseIfBelow) {
          r.StepFraction = std::min(r.StepFraction * 5, settings.MaxStepFraction);
        } else if (e <= settings.ReduceIfAbove) {
          r.StepFraction *= 2;
        } else {
          --o.CheckCounter;
          if (r.StepFraction < settings.MinStepFraction) {
            r.StepFraction = settings.MinStepFraction;
          } else {  // too coarse: halve again from the point before
            // The first half is kept. The second half becomes the new whole step, is taken back
            // and halved, and Phase 1 makes the next call count as its first half.
            o.Base = o.Sum - a;
            o.Coarse = a;
            r.Redo = 1;
            undo();
            o.Phase = 1;
            r.StepFraction /= 2;
          }
        }
      }
    }
  }
  // Extrapolation cancels the leading error of the trapezoidal rule. For x squared from 0 to 2 the
  // whole step gives 4 and the halves give 3; 4 * 3 / 3 - 4 / 3 = 8 / 3 is the exact area.
  if (settings.Richardson && !o.AutomaticStep && o.Phase == 4 && !o.TableBased)
    o.Sum = o.Base + 4 * o.Half / 3 - o.Coarse / 3;
  if (o.Phase > 3) {
    o.Phase = 0;
    r.Doubling = 0;
  }
  o.PreviousIntegrand = o.Integrand;
  o.Evaluations = 0;
}

// ---- Stepping -------------------------------------------------------------------

void SolveIntegrationBlocks() {
  // Prepares the records, finds the blocks each integration must solve again, then steps the
  // integrations and solves whatever blocks are left. Assigning slots, finding ranges, checking
  // overlap and ordering must come in this sequence, as each uses the result of the one before.
  TProblemRec* p = Problem();
  if (!p) return;
  int32_t count = p->Model.IntegrationCount;
  if (count <= 0) AssignIntegrationSlots(p, count);
  if (Run.ErrorCode > 0 || count <= 0) return;
  for (int32_t k = 1; k <= count; ++k) {
    TIntegrationRec& r = Record(k);
    // Starting values for the minimum and maximum below: the first equation found replaces both.
    r.FirstBlock = 32766;
    r.LastBlock = 0;
    SetValue(r.Variable, r.Start);
    r.RowsWritten = 0;
    r.LimitsSet = 0;
    r.Doubling = 0;
    r.Automatic = 0;
    r.Redo = 0;
  }
  const bool table = IntegralTableSlot() != 0 && p == Workspace.MainProblem;
  // The range covers equations that merely name the variable as well as those holding its
  // integrals, because both change when the variable moves. Equations without a block are left
  // out.
  for (TEquationRec* e = p->Model.EquationList; e; e = e->Next) {
    if (e->BlockNumber <= 0) continue;
    ForEachVariableWord(e, [&](int32_t v) {
      for (int32_t k = 1; k <= count; ++k) {
        TIntegrationRec& r = Record(k);
        if (r.Variable != v) continue;
        r.FirstBlock = std::min(r.FirstBlock, e->BlockNumber);
        r.LastBlock = std::max(r.LastBlock, e->BlockNumber);
      }
    });
  }
  for (TEquationRec* e = p->Model.EquationList; e; e = e->Next)
    for (TIntegralObj* o = e->Integrals(); o; o = o->Next) {
      if (o->TableBased || o->Slot < 1 || o->Slot > count) continue;
      o->Init();
      o->AutomaticStep = 0;
      TIntegrationRec& r = Record(o->Slot);
      const TVariableRec* var = VarOf(r.Variable);
      // Start is the variable's guess only until the first evaluation, when IntegralCode
      // overwrites Start, End, Step and the saved limits with the real ones.
      r.Start = var ? var->Guess : 0;
      r.Current = r.Start;
      SetValue(r.Variable, r.Current);
      r.End = 2;
      r.Step = 3;
      r.SavedStart = r.SavedEnd = BlankValue;
      if (e->BlockNumber > 0) {
        r.FirstBlock = std::min(r.FirstBlock, e->BlockNumber);
        r.LastBlock = std::max(r.LastBlock, e->BlockNumber);
      }
    }
  CheckIntegrationOverlap();
  if (Run.ErrorCode > 0) return;
  if (table) {
    // INTEGRALVALUE reads the rows being written: its equations are solved
    // again at every step, like the equations of the variables listed.
    for (TEquationRec* e = p->Model.EquationList; e; e = e->Next)
      if (e->BlockNumber > 0 && HasCodeWord(e, fwTwoArgumentFamily))
        for (int32_t k = 1; k <= count; ++k)
          if (IntegralTableOf(k)) Record(k).FirstBlock = std::min(Record(k).FirstBlock, e->BlockNumber);
    // With a table, each integration solves on to the last block, so that the listed variables are
    // up to date when a row is written.
    for (int32_t k = 1; k <= count; ++k) Record(k).LastBlock = p->Work.BlockCount;
  }
  OrderIntegrations();
  int32_t next = -1;
  {
    const TIntegrationDisplay display(p == Workspace.MainProblem);
    for (int32_t i = 1; i <= count && Run.ErrorCode <= 0 && !Run.StopRequested; ++i) {
      // The variable next is the first block not yet solved. After an integration over blocks 3 to
      // 9, one over blocks 4 to 6 has already been stepped inside it; its first block 4 is below
      // 10, so it is not run again.
      TIntegrationRec& r = Ordered(i);
      if (r.FirstBlock >= next) StepIntegration(i, next);
      next = std::max(next, r.LastBlock + 1);
    }
  }
  if (Run.ErrorCode <= 0 && !Run.StopRequested) SolveBlocks(next, 32766);
}

// Prepares the table-based integrals for a new series of runs: sums are cleared and each variable
// is matched to its column of the parametric table. A missing column is an error, and only the
// first one found is reported.
void ResetTableIntegrals() {
  TProblemRec* m = Workspace.MainProblem;
  if (!m) return;
  TTableForm* form = Tables.TableForms[tkParametric].get();
  for (TEquationRec* e = m->Model.EquationList; e; e = e->Next)
    for (TIntegralObj* o = e->Integrals(); o; o = o->Next) {
      if (!o->TableBased) continue;
      o->Init();
      o->TableColumn = 0;
      o->TableColumnRec = nullptr;
      int32_t position = 0;
      for (TTableColumn* c = form ? form->Columns.get() : nullptr; c; c = c->Next.get()) {
        ++position;
        if (c->VarIndex == o->Variable) {
          o->TableColumn = position;
          o->TableColumnRec = c;
          break;
        }
      }
      if (o->TableColumn == 0 && Run.ErrorCode <= 0) {
        const TVariableRec* r = m->Var(o->Variable);
        SetMessageParam(1, r ? r->Name : std::string());
        Run.PendingHelpContext = 107;
        Run.ErrorCode = msgTableIntegralNeedsColumn;
      }
    }
}

// Between runs only the stepped integrals start afresh; the table-based ones must keep their sums,
// which build up from run to run.
void ResetRunIntegrals() {
  TProblemRec* m = Workspace.MainProblem;
  if (!m) return;
  for (TEquationRec* e = m->Model.EquationList; e; e = e->Next)
    for (TIntegralObj* o = e->Integrals(); o; o = o->Next)
      if (!o->TableBased) o->Init();
}

void AddTableIntegralSteps() {
  TProblemRec* m = Workspace.MainProblem;
  if (!m) return;
  const TCurrentProblemScope inMain(m);
  for (TEquationRec* e = m->Model.EquationList; e && Run.ErrorCode <= 0; e = e->Next)
    for (TIntegralObj* o = e->Integrals(); o && Run.ErrorCode <= 0; o = o->Next) {
      if (!o->TableBased) continue;
      // The new sum must be formed before PreviousIntegrand is replaced, since IntegralValue still
      // needs the integrand of the run before.
      o->Sum = IntegralValue(*o);
      o->PreviousIntegrand = o->Integrand;
      ++o->StepsTaken;
    }
}

TTableForm* IntegralTableOf(int32_t slot) {
  TProblemRec* p = Problem();
  if (!p || p != Workspace.MainProblem || slot < 1 || slot > p->Model.IntegrationCount) return nullptr;
  TTableForm* form = Tables.TableForms[tkIntegral].get();
  if (!form) return nullptr;
  const TIntegrationRec& r = Record(slot);
  // TableColumns has an unused entry 0 and the integration variable at entry 1, so two listed
  // variables need four entries.
  if (r.TableColumnCount <= 0 || static_cast<int32_t>(r.TableColumns.size()) < r.TableColumnCount + 2)
    return nullptr;
  return form;
}

// Sets the number of rows in each column, either keeping the existing rows or, with clear,
// blanking them all. On failed allocation it reports the error and returns false.
bool SizeIntegralTable(int32_t rows, bool clear) {
  TTableForm* form = Tables.TableForms[tkIntegral].get();
  if (!form) return false;
  try {
    for (TTableColumn* c = form->Columns.get(); c; c = c->Next.get()) {
      // Each vector has an entry 0 and one spare entry after the last row. Cutting 1000 rows to 5
      // leaves 7 entries: 0 to 5 are kept and entry 6 is blanked, so no old value remains behind
      // the last row.
      const size_t keep = clear ? 1 : std::min<size_t>(c->Values.size(), static_cast<size_t>(rows) + 1);
      c->Values.resize(static_cast<size_t>(rows) + 2, BlankValue);
      c->InputFlags.resize(static_cast<size_t>(rows) + 2, 0);
      for (size_t k = keep; k < c->Values.size(); ++k) {
        c->Values[k] = BlankValue;
        c->InputFlags[k] = 0;
      }
      c->ValuesSize = static_cast<int32_t>(c->Values.size()) * 10;
      c->FlagsSize = static_cast<int32_t>(c->InputFlags.size());
    }
  } catch (const std::bad_alloc&) {
    Run.ErrorCode = msgOutOfMemory;
    DisplayMessage(MessageText(msgOutOfMemory), 0, true);
    return false;
  }
  Tables.TableRows[tkIntegral] = rows;
  form->GridRows = rows + 1;
  form->ManageRowInfo();
  return true;
}

void InstallIntegration() {
  if (CodeHandler(fwIntegral) != &IntegralCode) SetCodeHandler(fwIntegral, &IntegralCode);
  // The test makes repeated calls harmless. Without it a second call would save TwoArgumentFamily
  // as its own fallback, and any other sub-code would recurse without end.
  if (CodeHandler(fwTwoArgumentFamily) != &TwoArgumentFamily) {
    OtherTwoArgumentHandler = CodeHandler(fwTwoArgumentFamily);
    SetCodeHandler(fwTwoArgumentFamily, &TwoArgumentFamily);
  }
  SolverHooks().SolveIntegrationBlocks = &SolveIntegrationBlocks;
}

}  // namespace kov
