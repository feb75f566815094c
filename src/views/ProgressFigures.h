// The figures of the calculation progress window: when a refresh is due, the
// elapsed-time text and the end summary.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Globals.h"
#include "core/Numbers.h"

namespace kov {

// A refresh is due when more than 500 ms passed since the last one (either
// way: the tick count may wrap), when forced, or when none happened since
// the start (Last still equals Start).
bool ProgressRefreshDue(uint32_t now, uint32_t last, uint32_t start, bool force);
// Elapsed milliseconds as tenths of a second: "1.2 sec", ".5 sec", "0,5 sec"
// (SecondsText, core/CompileStats.h).
std::string ElapsedTimeText(uint32_t elapsedMs, char decimalSeparator = '.');
// "12 equations in 3 blocks", "1 equation in 1 block ". One block more when
// some equation was solved before the blocking (has no block number).
std::string ProgressSummaryText(int equations, int blocks, bool someUnblocked);
// The summary of a Min/Max run: the summary text, " - ", the call count and
// " iterations".
std::string MinMaxSummaryText(const std::string& summary, int calls);

// "Maximization of X" or "Minimization of X".
std::string MinMaxCaptionText(bool maximise, const std::string& objective);
// The caption during table run Run (> 0): in Min/Max mode the Min/Max
// caption + " in Run n", else the table's name + ": Run n". Empty when no
// table runs (the caption stays as it is).
std::string ProgressRunCaption(int run, bool minMax, const std::string& minMaxCaption,
                               const std::string& tableName);
// The best objective value so far (Best x Sign in the objective's format,
// followed by a blank), or empty while Best is still the blank value.
std::string MinMaxValueText(Extended best, Extended sign, TDisplayFormat format);
// "Main program" or the name of the problem being solved; empty when the
// document has only the main program.
std::string SubProgramText(int problemCount, bool mainProblem, const std::string& name);

// The grid at the bottom of the window: the independent variables of a
// Min/Max run (with one red row of generations for the genetic method), or
// the integration variables of the main program, or nothing.
enum class TProgressGridKind { None, MinMax, Integration };

struct TProgressGridRow {
  std::array<std::string, 3> Cells;
  bool Red = false;     // the genetic method's generation row
  bool Drawn = true;    // a skipped integration record keeps its row empty
  bool operator==(const TProgressGridRow&) const = default;
};

struct TProgressGrid {
  TProgressGridKind Kind = TProgressGridKind::None;
  // Column titles; Label3 empty: hidden.
  std::string Label1, Label2, Label3;
  std::vector<TProgressGridRow> Rows;
  bool operator==(const TProgressGrid&) const = default;
};

// The grid of the calculation that runs now: Min/Max when Run.MinMaxRunning
// (Workspace.MinMaxSettings and the best point in Run), else the
// integration records of the main program.
TProgressGrid BuildProgressGrid();

// Pixel sizes of the grid for its kind and number of rows.
struct TProgressGridLayout {
  int Height = 0;
  std::array<int, 3> Widths{};
  bool operator==(const TProgressGridLayout&) const = default;
};
TProgressGridLayout LayoutProgressGrid(TProgressGridKind kind, int rows, int gridWidth,
                                       int rowHeight);

}  // namespace kov
