// What one Min/Max run shares between its driver and its search methods: the
// run context, the evaluation routines (each one trial solve of the compiled
// problem) and the methods themselves. Only the analysis layer includes this.
#pragma once

#include <array>
#include <cstdint>

#include "core/Globals.h"

namespace kov {

struct TMinMaxSettings;
struct TProblemRec;
struct TVariableRec;

// One point of a bracket: the parameter t and its function value.
struct TLinePoint {
  Extended x = 0;
  Extended f = 0;
};

// Point 1 the lower end, point 2 the upper end, point 3 the interior point,
// point 0 the trial point of the bracketing.
using TBracket = std::array<TLinePoint, 4>;

struct TMinMaxRun {
  TProblemRec* Main = nullptr;
  TMinMaxSettings* Settings = nullptr;
  int16_t ObjectiveIndex = 0;
  int n = 0;  // independent variables
  // The run must end: the user cancelled a solve or declined more calls.
  bool GiveUp = false;
  // The user stopped a trial solve (error 58).
  bool Cancelled = false;
  // The call limit ended the search and nobody chose to stop there (a run
  // without a user, or a limit that cannot grow): the run did not converge.
  bool StoppedAtCallLimit = false;
  // The call limit ended the search where it stood (No, or nobody to
  // ask): its last evaluation, at the best point, made no solve.
  bool EndedAtCallLimit = false;
  // The simplex method searched past the call limit (it neither asks to
  // double the limit nor stops at it): its point counts as no solution.
  bool SearchedPastCallLimit = false;
  // The last trial solve failed and the failure became a warning.
  bool EvalWarning = false;
  std::array<int16_t, 21> SavedFirstUse{};
  TBracket Points{};
  // Line search: the current point and direction, [1..n].
  std::array<Extended, 21> P{}, D{};
  // The genetic method's start point and result, each coordinate in 0..1.
  std::array<Extended, 21> NormalisedPoint{};
  // The genetic method's control values [1..12].
  std::array<Extended, 13> Genetic{};
  // The status the genetic method returned (0 or -1).
  int GeneticStatus = 0;
  // The searches work on each independent variable scaled by its limits,
  // u = (x - Origin) / Span, so that the units a user picks (kPa or MPa, K
  // or C) change neither the path nor where the tolerance stops a run.
  std::array<Extended, 21> Origin{}, Span{};
  // The run stopped on its step test while the last iteration still
  // improved the objective by more than the tolerance allows.
  bool StoppedWhileImproving = false;

  TVariableRec* Var(int i) const;        // independent variable i (1-based)
  TVariableRec* ObjectiveVar() const;
  // The limits of variable i on the scale of the search.
  Extended Lower(int i) const;
  Extended Upper(int i) const;
  Extended ToUnits(int i, Extended u) const;
  Extended ToScaled(int i, Extended x) const;
};

// ---- Evaluation (one counted trial solve each, unless noted) ----------------------
// The one solve and its error handling.
void EvaluateObjective(TMinMaxRun& r);
// At the independent value t (one variable) or the point P + t*D; tests the
// call limit: past it, the user is asked whether to double it and the search
// goes on as it stands after Yes; otherwise error 65 ends it.
Extended LineObjective(TMinMaxRun& r, Extended t);
// At u [1..n] on the scale of the search, each coordinate moved inside its limits.
Extended EvaluateAtPoint(TMinMaxRun& r, const std::array<Extended, 21>& u);
// At p [1..n] scaled 0..1 between the limits (the genetic method maximises).
Extended EvaluateNormalised(TMinMaxRun& r, const std::array<Extended, 21>& p);
// Evaluates Point (in the variables' own units) with StopRequested and a cancel's error 58 set aside, so
// that the variables hold the solution there even after a cancel; nothing
// when no point has been evaluated yet.
void EvaluateBestPoint(TMinMaxRun& r, const std::array<Extended, 21>& point);

// ---- One-variable searches and the step test ------------------------------------
Extended GoldenSectionSearch(TMinMaxRun& r, TBracket points, Extended& xMin);
Extended QuadraticSearch(TMinMaxRun& r, TBracket points, Extended& xMin);
bool StepConverged(const TMinMaxRun& r, Extended d);
// After a stop on the step test: notes StoppedWhileImproving when the last
// iteration took the objective from Before to After by more than the
// tolerance of the larger of |After| and the whole run's gain from First.
void NoteStepStop(TMinMaxRun& r, Extended first, Extended before, Extended after);
// |A| when B >= 0, else -|A|.
Extended SignOf(Extended a, Extended b);

// ---- Several variables -------------------------------------------------------------
void DirectSearch(TMinMaxRun& r);
void VariableMetric(TMinMaxRun& r);
void NelderMead(TMinMaxRun& r);
// Fills NormalisedPoint with the fittest individual and GeneticStatus.
void GeneticMethod(TMinMaxRun& r);

}  // namespace kov
