// The document's Min/Max problem and uncertainty-propagation settings: the
// records that the optimisation and uncertainty commands fill and that the
// document stores (app/DocumentSections.h). They live in the workspace.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/Globals.h"

namespace kov {

// The Min/Max problem of the open document and the counters of its last run.
struct TMinMaxSettings {
  uint8_t Maximise = 0;              // 0 minimise, 1 maximise
  int16_t Objective = 0;             // variable number of the objective (main program)
  uint16_t MaxCalls = 400;           // maximum number of trial solves
  Extended Tolerance = 1E-4L;        // relative convergence tolerance
  int16_t VarCount = 0;              // independent variables, 0..20
  std::array<int16_t, 11> OldVars{}; // [1..10]: the stored form of Vars
  int16_t Method = 2;                // 1 golden section/direct search, 2 quadratic/variable metric, 3 genetic, 4 Nelder-Mead
  uint8_t StopOnError = 1;           // end the run at the first failed solve
  uint8_t MutationPos = 2;           // maximum-mutation-rate position 1..8; 0 typed
  int16_t GeneticPacked = 1;         // individuals position + 100 x generations position
  int32_t Individuals = 32;          // 2^position, or minus a typed size
  int32_t Generations = 128;         // 8 x 2^position, or minus a typed count
  int32_t CallCount = 0;
  int32_t GenerationsRun = 0;
  int32_t BestGeneration = 0;
  Extended MutationRate = 0;         // the typed rate (MutationPos 0)
  std::array<int16_t, 21> Vars{};    // [1..VarCount] independent variable numbers

  // Kept beside the record for the session, not in the document.
  uint8_t ShowArrays1 = 1;           // the dialog's "Show array variables" boxes
  uint8_t ShowArrays2 = 1;
  uint8_t LogMode = 0;               // 0 no log, 1 every point, 2 each new best point
  std::string LogFileName;
  // Seed of the random choices of a run (bracketing, simplex start, genetic
  // method): the same seed repeats a run exactly.
  uint64_t Seed = 5489u;
};

constexpr int MaxMinMaxVariables = 20;

// What uncertainty propagation works on: up to 12 calculated and 30 measured
// variables of the main program, and the partial derivatives of its last run.
constexpr int MaxUncertainCalculated = 12;
constexpr int MaxUncertainMeasured = 30;

struct TUncertaintySettings {
  std::array<uint8_t, 2> Reserved0{};
  int32_t CalcCount = 0;                       // calculated variables, 0..12
  int32_t MeasCount = 0;                       // measured variables, 0..30
  int32_t Reserved10 = 0;
  int32_t Reserved14 = 0;
  std::array<int32_t, 31> MeasVars = Filled<int32_t>(-1);  // [1..30] measured variable numbers
  std::array<Extended, 31> MeasValues{};       // reserved per measured variable
  std::array<int16_t, 31> UncertSource{};      // [k]: 0 own uncertainty, else the variable holding it
  std::array<int16_t, 31> CalcVars{};          // [1..12] calculated variable numbers
  std::array<uint8_t, 31> MeasFlags{};         // reserved per measured variable
  // In memory only: row c, column j = dY_c/dx_j of the last computation.
  std::array<std::array<Extended, MaxUncertainMeasured>, MaxUncertainCalculated> Derivatives{};

  template <class T>
  static constexpr std::array<T, 31> Filled(T v) {
    std::array<T, 31> a{};
    a.fill(v);
    return a;
  }
};

}  // namespace kov
