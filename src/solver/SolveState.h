// The state of a solve: its times, the block Newton works on with the
// figures of the last factorisation, what the evaluator reports back, the
// calls of user routines in progress and their traceback. Each Solve starts
// it again where it matters (SolveProblem); the reset empties all of it.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Globals.h"       // Extended
#include "core/Records.h"       // MaxHeaderArguments
#include "solver/Blocking.h"     // TKeptBlocking
#include "solver/Derivatives.h"  // TDerivativeRow
#include "solver/Evaluate.h"   // NoStopLine
#include "solver/Traceback.h"  // TTracebackRecord

namespace kov {

struct TEquationRec;
struct TProblemRec;

// What a factorisation kept from one Newton iteration to the next belongs
// to: a block of a problem, with the count of its incidence elements (a new
// fill-in element makes another stamp).
struct TBlockStamp {
  const TProblemRec* Problem = nullptr;
  int32_t First = 0, Last = 0, Block = 0;
  size_t ElementCount = 0;
  bool operator==(const TBlockStamp&) const = default;
};

// Work state of one block solve. SolveBlocks owns one per call: a Module
// solved inside an equation of the caller's block (a solve within a solve)
// must not overwrite the caller's step vector. Calls from outside SolveBlocks
// use the default one.
struct TBlockWork {
  std::vector<Extended> Step;  // one entry per slot
  Extended SavedValue = 0;     // old value of the variable being moved
  bool BoundHit = false;
};

// A dense block's factorisation by a dense LU, a large sparse block's by
// a sparse direct LU (solver/Newton.cpp).
struct TDenseFactor;
struct TSparseFactor;

// The perturbation floor after a singular Jacobian: a value this close to 0
// is moved as 0 is, by an absolute step.
constexpr Extended RestartPerturbationFloor = 1E-16L;

// A relative residual at or below this is at the rounding of an equation's
// terms (32 units in the last place of the reals they are computed in,
// about 3.5E-18): a converged equation or block takes no refining step
// there. The unit is the arithmetic's own, found once: a machine emulator
// (an instruction counter among them) may carry the extended reals in
// double precision, where residuals end near 1E-16.
Extended RoundingResidual();

// Blocks of at least this many slots that are not dense go to the sparse
// direct LU; smaller ones to the own elimination, which is faster there.
constexpr int32_t SparseDirectMinimumDefault = 100;

// Work state of one linear solve, reused between factorisations.
struct TLinearWork {
  std::vector<int32_t> RowPosition, PositionRow, ColumnPosition, PositionColumn;
  std::vector<Extended> W;
  std::vector<int32_t> BucketHead, NextInBucket, PrevInBucket, RowCount;
  std::vector<int32_t> OpenCount;     // elements of each row in columns without a position
  std::vector<int32_t> PivotColumns;  // the open entries of the pivot row being eliminated
  std::vector<Extended> PivotValues;
  std::vector<uint8_t> InBucket;
  std::vector<int32_t> ColumnLength;  // elements of each column list (all rows)
  std::vector<Extended> Scratch;
  std::vector<int32_t> Diagonal;      // diagonal element of each pivot row
  // The pivot order of the last full factorisation, kept while the block
  // and its structure stay the same, so that later Newton iterations
  // factorise again in that order without searching (the full search runs
  // again whenever a pivot of the kept order fails its test). Rows of L and U
  // by pivot position: the positions of their columns, increasing, and the
  // incidence element of each.
  struct TKeptOrder {
    bool Valid = false;
    TBlockStamp Stamp;
    std::vector<int32_t> PositionRow, PositionColumn;  // slot of each position
    std::vector<int32_t> RowStart;                     // [position - First], one past the end last
    std::vector<int32_t> Positions, Elements;
    std::vector<int32_t> DiagonalAt;                   // index of the pivot of each row
    std::vector<Extended> Values;
    std::vector<Extended> Row;                         // scattered row by position
    bool Factored = false;                             // Values hold the last factors in this order
  } Kept;
  // The factors that gave the last step, and the block they belong to: the
  // steps that refine a converged block solve with them again.
  enum class TFactors : uint8_t { None, Dense, Sparse, Kept };
  TFactors LastFactors = TFactors::None;
  TBlockStamp LastFactorsStamp;
  // The factorisation of a dense block and the block's entries.
  std::shared_ptr<TDenseFactor> Dense;
  // The sparse direct LU of a large block: its fill-reducing analysis, made
  // at the block's first iteration and again only when the block's pattern
  // changes or the numeric factorisation in that order fails; and the size
  // from which a block goes to it.
  std::shared_ptr<TSparseFactor> Sparse;
  int32_t SparseDirectMinimum = SparseDirectMinimumDefault;
  // The derivatives of the row being filled by a sweep over its code, by
  // variable number (0 elsewhere), and the variables that have one.
  TSweepTape SweepTape;
  std::vector<Extended> SweptPartial;
  std::vector<int32_t> SweptVariables;
  int32_t Waiting = 0;
  int32_t FillIns = 0;
};

// The block structure of a Module or Subprogram as its last solve left it.
struct TModuleStructure {
  std::vector<int16_t> FirstUse;      // [v] for v = 1..VariableCount
  std::vector<int16_t> Unknowns;      // [1..UnknownCount]
  int16_t EquationsToSolve = 0;
  std::vector<TEquationRec*> Equations;
  std::vector<uint8_t> Solved;
  std::vector<int32_t> Blocks;
};

// What the solves of one Module or Subprogram called from equations remember.
struct TModuleCallState {
  TModuleStructure Structure;
  bool HasStructure = false;
  bool MemoValid = false;    // the remembered outputs belong to the remembered inputs
  bool LastFailed = false;   // the values left by the last solve are no start
  bool Solving = false;      // a call of it is being solved (recursion guard)
  TKeptBlocking Blocking;    // the decomposition of its last solve
  // A complex Subprogram's remembered imaginary parts of the inputs and the
  // outputs, [1..], beside the real parts in ArgumentValues.
  std::vector<Extended> ImagInputs = std::vector<Extended>(MaxHeaderArguments + 1, 0);
  std::vector<Extended> ImagOutputs = std::vector<Extended>(MaxHeaderArguments + 1, 0);
};

// Solving.ErrorBlock when no evaluation error stopped the last solve.
constexpr int32_t NoErrorBlock = -32766;
// Solving.ErrorBlock when the error stopped the sweep over the equations
// solved on their own, before any block: the unknowns it left are listed in
// Solving.SweepLeftUnknown.
constexpr int32_t SweepErrorBlock = 0;

// A seed for RandomEngine from the steady clock.
uint32_t RandomSeedFromClock();

struct TSolveState {
  // ---- Times (tick counts of the calculation)
  uint32_t SolveStartTime = 0;
  uint32_t SolveEndTime = 0;
  int32_t ElapsedSolveTime = 0;  // whole seconds since SolveStartTime
  // Nesting of SolveProblem: a Module or Subprogram solved from inside an
  // equation of its caller runs a solve within a solve.
  int SolveDepth = 0;
  // Block decompositions made (not put back from a kept one) since the reset.
  int32_t BlockingsMade = 0;

  // ---- Newton and the block being solved
  // Below this |x| the difference quotient uses an absolute step: 1E-99 at the
  // start of every solve, RestartPerturbationFloor after a singular Jacobian.
  Extended PerturbationFloor = 1E-99L;
  int32_t SolvingBlock = 0;          // block SolveBlock works on
  int32_t LastFactorBlock = 0;       // SolvingBlock at the end of the last factorisation
  Extended LastPivot = 0;            // last |pivot| looked at by the last factorisation
  Extended ConditionEstimate = 0;    // largest / smallest |pivot| (BlankValue when the smallest is 0)
  bool BlockConverged = false;
  int32_t DerivativeDepth = 0;       // > 0 while ComputeJacobian runs
  // The Jacobian from difference quotients alone (no sweep over the code):
  // for comparing the two in tests.
  bool DifferenceQuotientsOnly = false;
  // The block solve in progress (nullptr: DefaultBlockWork, for calls from
  // outside SolveBlocks), and the linear solve's arrays, kept between
  // factorisations so that they are allocated once.
  TBlockWork* CurrentBlockWork = nullptr;
  TBlockWork DefaultBlockWork;
  TLinearWork LinearWork;
  // Random start points of the one-unknown solver (a fixed sequence:
  // SeedSolverRandom restarts it).
  std::mt19937 SolverRandomEngine{20261212u};

  // ---- The evaluator
  // The equation whose evaluation raised the last warning (cleared at each solve).
  TEquationRec* WarningEquation = nullptr;
  // Line of the main-program equation being evaluated or stopped with an error;
  // NoStopLine = none.
  int32_t EvaluationStopLine = NoStopLine;
  // Block of the main program whose solve an evaluation error stopped (the
  // block of the equation being evaluated); NoErrorBlock when the last solve
  // ended without one. The solution window greys the variables of that block
  // and of the blocks after it: their values are only what the iteration left.
  int32_t ErrorBlock = NoErrorBlock;
  // With ErrorBlock = SweepErrorBlock: the main program's unknowns that were
  // still undetermined when the error stopped the sweep (ascending numbers).
  std::vector<int32_t> SweepLeftUnknown;
  // Set by a sweep over a block's equations for the next evaluation, which
  // then skips its poll for a user break (the sweep polls every so often).
  bool BreakPolledBySweep = false;
  // Set while an immediate (calculator, macro) evaluation runs: the first addend
  // is then not used as the residual scale.
  bool ImmediateEvaluation = false;
  // Set while a macro's OPEN or MERGE checks the document it brought in:
  // what that check meets in the equations is for the calculation that
  // follows to say, so ShowEquationError writes no line of it to the run log
  // (the same error would stand there once per check and once more for the
  // SOLVE that fails on it).
  bool DocumentCheckErrorsHeld = false;
  // Loop number (LOOP#).
  int32_t LoopNumber = 0;
  // Set when an evaluated result depends on the unit settings (trigonometric
  // and property functions); the compile driver clears it.
  uint8_t TrigFunctionUsed = 0;
  // Set when an ERROR or WARNING call stopped or warned.
  uint8_t UserErrorRaised = 0;
  // Set when UNCERTAINTYOF read an uncertainty.
  uint8_t UncertaintyOfUsed = 0;

  // ---- Calls of user routines
  // Calls in progress now.
  int32_t RoutineNesting = 0;
  // Tick count at the start of the outermost call in progress.
  uint32_t OutermostCallStart = 0;
  // The statement whose left-hand local is being assigned: that operand
  // counts as 0, so that the residual is exactly minus the right-hand side
  // (left minus right would lose the right side next to a large old value).
  TEquationRec* AssigningStatement = nullptr;
  // Newest first: TracebackList[0] is the innermost call.
  std::vector<TTracebackRecord> TracebackList;
  // The Modules and Subprograms called from equations, by problem.
  std::unordered_map<const TProblemRec*, TModuleCallState> ModuleCalls;

  // ---- The RANDOM functions
  // Seeded from the clock at start; SeedRandomGenerator sets a seed.
  std::mt19937 RandomEngine{RandomSeedFromClock()};
  // Values drawn already, by statement text and table run, so that a
  // statement keeps its value through the iterations of a solve.
  std::unordered_map<std::string, Extended> RandomValues;

  // ---- Table functions
  // The statement whose table call is being evaluated.
  const TEquationRec* TableCallEquation = nullptr;
  // The first Lookup cell that each evaluation of a statement reads: its
  // left side when the statement assigns that cell. Valid for a numeric cell
  // of a Lookup tab.
  struct TLookupAssignCell {
    const TEquationRec* Equation = nullptr;
    int64_t Evaluation = -1;  // the statement's evaluation count then
    int32_t Ref = 0;          // the table reference
    int32_t Row = 0, Col = 0;
    Extended Value = 0;       // the value read
    bool Valid = false;
  };
  TLookupAssignCell LookupAssignCell;
  // AssignTargetColumn: the Lookup column (tab and column) whose header the
  // LOOKUPCOLNAME$ statement being run is about to set.
  const TEquationRec* AssignTargetStatement = nullptr;
  int32_t AssignTargetTab = 0;
  int32_t AssignTargetColumn = 0;

  void Reset() { *this = {}; }
};
extern TSolveState Solving;

}  // namespace kov
