// The genetic method of Min/Max: a population of points, each coordinate
// scaled to 0..1 between its variable's limits and coded as decimal digits,
// evolved by rank-based roulette selection, one- or two-point crossover,
// uniform digit mutation with a self-adjusting rate, and generational
// replacement keeping the fittest. It maximises the fitness (the objective
// times MinMaxSign, which the driver negated for this method).
#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <vector>

#include "analysis/AnalysisRandom.h"
#include "analysis/MinMaxRun.h"
#include "core/OptimisationSettings.h"
#include "core/Records.h"
#include "core/Rounding.h"
#include "core/RunState.h"
#include "core/MessageNumbers.h"

namespace kov {

namespace {

using TPoint = std::array<Extended, 21>;

// Converts the signed loop counters to the index type of the standard containers; the arrays here
// run from 1, so slot 0 stays unused.
size_t I(int i) { return static_cast<size_t>(i); }

// These values hold wherever GeneticDefaults finds a negative entry in the caller's list. nd is
// the number of decimal digits per coordinate, so a point has n * nd genes.
struct TGeneticSettings {
  int np = 100, ngen = 500, nd = 6;
  Extended pcross = 0.85L;
  int imut = 2;
  Extended pmut = 0.005L, pmutmn = 0.0005L, pmutmx = 0.25L, fdif = 1;
  int irep = 1, ielite = 1, ivrb = 0;
};

// A negative entry means "not given" and keeps the default; zero counts as given.
// SeveralVariablesRun fills the list with -1 and then sets entries 1, 2 and 8, so population,
// generations and the upper mutation rate come from the user.
TGeneticSettings GeneticDefaults(const std::array<Extended, 13>& c) {
  TGeneticSettings g;
  if (c[1] >= 0) g.np = RoundHalfAwayToInt<double>(c[1]);
  if (c[2] >= 0) g.ngen = RoundHalfAwayToInt<double>(c[2]);
  if (c[3] >= 0) g.nd = RoundHalfAwayToInt<double>(c[3]);
  if (c[4] >= 0) g.pcross = c[4];
  if (c[5] >= 0) g.imut = RoundHalfAwayToInt<double>(c[5]);
  if (c[6] >= 0) g.pmut = c[6];
  if (c[7] >= 0) g.pmutmn = c[7];
  if (c[8] >= 0) g.pmutmx = c[8];
  if (c[9] >= 0) g.fdif = c[9];
  if (c[10] >= 0) g.irep = RoundHalfAwayToInt<double>(c[10]);
  if (c[11] >= 0) g.ielite = RoundHalfAwayToInt<double>(c[11]);
  if (c[12] >= 0) g.ivrb = RoundHalfAwayToInt<double>(c[12]);
  return g;
}

// Two orderings describe the population: ifit lists individuals from worst to fittest, so ifit[np]
// is the best, while jfit gives each individual its rank with 1 for the best. Both are valid only
// after Rank has run on the current fitness values.
struct TPopulation {
  TMinMaxRun& r;
  TGeneticSettings g;
  int n;
  std::vector<TPoint> oldPh, newPh;     // [1..np]
  std::vector<Extended> fitness;        // [1..np]
  std::vector<int> ifit, jfit;          // [1..np]

  TPopulation(TMinMaxRun& run, const TGeneticSettings& settings)
      : r(run), g(settings), n(run.n), oldPh(I(settings.np + 1)), newPh(I(settings.np + 1)),
        fitness(I(settings.np + 1)), ifit(I(settings.np + 1)), jfit(I(settings.np + 1)) {}

  void Rank() {
    // Ascending fitness; equal values keep their order.
    std::iota(ifit.begin() + 1, ifit.end(), 1);
    std::stable_sort(ifit.begin() + 1, ifit.end(),
                     [this](int a, int b) { return fitness[I(a)] < fitness[I(b)]; });
    // With fitness 5, 9, 2 the order ifit is 3, 1, 2, and the ranks jfit of individuals 1, 2, 3
    // become 2, 1, 3.
    for (int i = 1; i <= g.np; ++i) jfit[I(ifit[I(i)])] = g.np - i + 1;
  }

  // Roulette wheel on ranks, so the size of the fitness differences has no influence. The rank
  // terms cancel over the population and the slices add up to np * (np + 1): with np = 3 and fdif
  // = 1, ranks 1, 2, 3 get 6, 4 and 2 of 12.
  int SelectParent() const {
    const Extended dice = AnalysisUniform() * g.np * (g.np + 1);
    Extended sum = 0;
    for (int i = 1; i <= g.np; ++i) {
      sum += (g.np + 1) + g.fdif * ((g.np + 1) - 2 * jfit[I(i)]);
      if (sum >= dice) return i;
    }
    // Reached only if rounding leaves the sum just short of the dice.
    return g.np;
  }

  // The digits of coordinate k fill genes (k - 1) * nd + 1 to k * nd, most significant first. With
  // nd = 6, 0.25 becomes 250000 and then the genes 2, 5, 0, 0, 0, 0.
  void Encode(const TPoint& p, std::vector<int>& genes) const {
    const long long scale = RoundHalfAwayToLong(std::pow(10.0, g.nd));
    for (int k = 1; k <= n; ++k) {
      long long d = RoundHalfAwayToLong(static_cast<double>(p[I(k)]) * static_cast<double>(scale));
      for (int j = g.nd; j >= 1; --j) {
        genes[I((k - 1) * g.nd + j)] = static_cast<int>(d % 10);
        d /= 10;
      }
    }
  }

  // Reverses Encode by reading each group of nd genes as one decimal number: 2, 5, 0, 0, 0, 0
  // gives 250000 * 1E-6 = 0.25. Offspring therefore lie on a grid of step 10^-nd.
  void Decode(const std::vector<int>& genes, TPoint& p) const {
    const Extended scale = std::pow(10.0L, -g.nd);
    for (int k = 1; k <= n; ++k) {
      long long value = 0;
      for (int j = 1; j <= g.nd; ++j) value = value * 10 + genes[I((k - 1) * g.nd + j)];
      p[I(k)] = static_cast<Extended>(value) * scale;
    }
  }

  // Half of the crossovers swap everything from one cut to the end, the others the stretch between
  // two cuts. A cut may fall at L + 1, where nothing is swapped, hence the test against L in the
  // loop. With L = 12 a draw of 0.5 gives cut 7, so genes 7 to 12 change places.
  void Cross(std::vector<int>& a, std::vector<int>& b) const {
    if (!(AnalysisUniform() < g.pcross)) return;
    const int L = n * g.nd;
    const int cut1 = RoundHalfAwayToInt<double>(AnalysisUniform() * L) + 1;
    int from = cut1, to = L;
    if (!(AnalysisUniform() < 0.5)) {
      const int cut2 = RoundHalfAwayToInt<double>(AnalysisUniform() * L) + 1;
      from = std::min(cut1, cut2);
      to = std::max(cut1, cut2);
    }
    for (int i = from; i <= to && i <= L; ++i) std::swap(a[I(i)], b[I(i)]);
  }

  // Each gene is tested on its own: 12 genes at a rate of 0.005 give 0.06 mutations per individual
  // on average.
  void Mutate(std::vector<int>& genes) const {
    const int L = n * g.nd;
    for (int i = 1; i <= L; ++i)
      if (AnalysisUniform() < g.pmut) genes[I(i)] = RoundHalfAwayToInt<double>(10 * AnalysisUniform());
  }

  // Until Rank runs again, ifit and fitness still describe the previous generation, which is what
  // the comparison with its best needs. That best must be copied before oldPh is overwritten.
  // Every evaluation is a solve of the problem, np + 1 of them per generation.
  void NewGeneration() {
    const int best = ifit[I(g.np)];
    const Extended f1 = EvaluateNormalised(r, newPh[1]);
    if (f1 < fitness[I(best)]) newPh[1] = oldPh[I(best)];
    oldPh = newPh;
    for (int i = 1; i <= g.np; ++i) fitness[I(i)] = EvaluateNormalised(r, oldPh[I(i)]);
    Rank();
  }

  // Steers the rate by the relative gap between the best and the median individual. Best 10 and
  // median 9.5 give 0.026, a population grown alike, so 0.005 rises to 0.0075; median 5 gives 0.33
  // and the rate falls by the same factor. Between 0.05 and 0.25 it stays.
  void AdjustMutationRate() {
    const Extended best = fitness[I(ifit[I(g.np)])];
    const Extended median = fitness[I(ifit[I(g.np / 2 > 0 ? g.np / 2 : 1)])];
    const Extended sum = best + median;
    if (sum == 0) return;  // the ratio is undefined: the rate stays
    const Extended rdif = std::fabs(best - median) / sum;
    if (rdif <= 0.05L)
      g.pmut = std::min(g.pmut * 1.5L, g.pmutmx);
    else if (rdif >= 0.25L)
      g.pmut = std::max(g.pmut / 1.5L, g.pmutmn);
  }
};

}  // namespace

void GeneticMethod(TMinMaxRun& r) {
  TMinMaxSettings& s = *r.Settings;
  const TGeneticSettings settings = GeneticDefaults(r.Genetic);
  r.GeneticStatus = 0;
  // A TPoint has 21 slots and slot 0 is unused, which limits the variables to 20. Status -1 keeps
  // FinishMinMax from declaring a solution.
  if (r.n > 20 || settings.np > 256 || settings.nd > 6) {
    Run.ErrorCode = msgTextInErrorText;
    Run.ErrorText = " Number of parameters, population, or genes too large";
    r.GeneticStatus = -1;
    return;
  }
  // No error code is set here, only the status. Zero generations are allowed: the fittest of the
  // starting population is then the result.
  if (settings.np < 1 || settings.nd < 1 || settings.ngen < 0) {
    r.GeneticStatus = -1;
    return;
  }
  TPopulation pop(r, settings);
  const int np = settings.np;
  // The first individual is the starting point handed over by the caller; the others are random.
  pop.oldPh[1] = r.NormalisedPoint;
  for (int k = r.n + 1; k <= 20; ++k) pop.oldPh[1][I(k)] = 0;
  pop.fitness[1] = EvaluateNormalised(r, pop.oldPh[1]);
  Run.MinMaxGeneration = 0;
  for (int i = 2; i <= np; ++i) {
    for (int k = 1; k <= r.n; ++k) pop.oldPh[I(i)][I(k)] = AnalysisUniform();
    pop.fitness[I(i)] = EvaluateNormalised(r, pop.oldPh[I(i)]);
    if (Run.ErrorCode > 0) return;
  }
  pop.Rank();
  const int L = r.n * settings.nd;
  std::vector<int> genes1(I(L + 1)), genes2(I(L + 1));
  int generation = 0;
  while (generation < settings.ngen && !r.GiveUp) {
    ++generation;
    // AfterEvaluation reads this number for the log and for BestGeneration, so it is set before
    // the offspring are evaluated.
    Run.MinMaxGeneration = generation;
    // An odd population keeps its last individual of the generation before.
    pop.newPh = pop.oldPh;
    for (int pair = 1; pair <= np / 2; ++pair) {
      const int ip1 = pop.SelectParent();
      // Redrawn until the parents differ. This can't hang on a population of one, since np / 2 is
      // then 0 and no pair is formed.
      int ip2 = pop.SelectParent();
      while (ip2 == ip1) ip2 = pop.SelectParent();
      // Parents are copied into gene buffers and oldPh stays untouched, so one individual can be
      // parent in several pairs.
      pop.Encode(pop.oldPh[I(ip1)], genes1);
      pop.Encode(pop.oldPh[I(ip2)], genes2);
      pop.Cross(genes1, genes2);
      pop.Mutate(genes1);
      pop.Mutate(genes2);
      pop.Decode(genes1, pop.newPh[I(2 * pair - 1)]);
      pop.Decode(genes2, pop.newPh[I(2 * pair)]);
    }
    pop.NewGeneration();
    // Comes after NewGeneration because it reads the new ranking; the changed rate applies from
    // the next generation.
    pop.AdjustMutationRate();
  }
  r.NormalisedPoint = pop.oldPh[I(pop.ifit[I(np)])];
  s.GenerationsRun = generation;
  // The last solve was for whichever individual came last, so the fittest is solved again to leave
  // its values in the variables.
  if (Run.ErrorCode <= 0) EvaluateNormalised(r, r.NormalisedPoint);
}

}  // namespace kov
