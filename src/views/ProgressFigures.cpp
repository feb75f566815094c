/*
 * Turns the state of a running calculation into the texts, table rows and pixel sizes of the
 * progress window, and draws nothing itself. The text functions work from their arguments.
 * BuildProgressGrid reads the globals Workspace and Run afresh at each call and keeps nothing
 * between calls. The kind and row count of the grid it returns are what LayoutProgressGrid takes
 * to size the table.
 */
#include "views/ProgressFigures.h"

#include <algorithm>
#include <cmath>

#include "core/Records.h"
#include "core/RunState.h"
#include "core/SecondsText.h"
#include "core/WorkspaceState.h"

namespace kov {

bool ProgressRefreshDue(uint32_t now, uint32_t last, uint32_t start, bool force) {
  // The smaller count is taken from the larger because an unsigned difference cannot go below
  // zero. A gap of exactly 500 is not yet due, and while start equals last every call is due until
  // the caller moves last on.
  const uint32_t gap = now >= last ? now - last : last - now;
  return gap > 500 || force || start == last;
}

std::string ElapsedTimeText(uint32_t elapsedMs, char decimalSeparator) {
  // The integer division cuts off and does not round: 1290 ms counts as 12 tenths.
  return TenthsOfSecondText(elapsedMs / 100, decimalSeparator);
}

std::string ProgressSummaryText(int equations, int blocks, bool someUnblocked) {
  if (someUnblocked) ++blocks;
  std::string s = std::to_string(equations) + (equations == 1 ? " equation in " : " equations in ") +
                  std::to_string(blocks) + (blocks < 2 ? " block " : " blocks");
  return s;
}

std::string MinMaxSummaryText(const std::string& summary, int calls) {
  return summary + " - " + std::to_string(calls) + " iterations";
}

std::string MinMaxCaptionText(bool maximise, const std::string& objective) {
  return (maximise ? "Maximization of " : "Minimization of ") + objective;
}

std::string ProgressRunCaption(int run, bool minMax, const std::string& minMaxCaption,
                               const std::string& tableName) {
  if (run <= 0) return std::string();
  if (minMax) return minMaxCaption + " in Run " + std::to_string(run);
  return tableName + ": Run " + std::to_string(run);
}

std::string MinMaxValueText(Extended best, Extended sign, TDisplayFormat format) {
  // Tested before the sign is applied, and through fabs, so that a blank of either sign gives an
  // empty text and not a huge number.
  if (std::fabs(best) == BlankValue) return std::string();
  return FormatNumber(best * sign, format) + " ";
}

std::string SubProgramText(int problemCount, bool mainProblem, const std::string& name) {
  if (problemCount <= 1) return std::string();
  return mainProblem ? "Main program" : name;
}

namespace {

// Variable numbers run from 1. The result is null without a main program or for a number outside
// the model, so callers must test it.
const TVariableRec* MainVariable(int n) {
  const TProblemRec* m = Workspace.MainProblem;
  if (!m || n < 1 || n > m->Model.VariableCount) return nullptr;
  return m->Var(n);
}

// A value in the variable's display format; a blank value (nothing found
// yet) shows nothing.
std::string CellValue(Extended x, TDisplayFormat format) {
  if (std::fabs(x) == BlankValue) return std::string();
  return FormatNumber(x, format);
}

}  // namespace

TProgressGrid BuildProgressGrid() {
  TProgressGrid g;
  const TProblemRec* m = Workspace.MainProblem;
  if (Run.MinMaxRunning) {
    const TMinMaxSettings& s = Workspace.MinMaxSettings;
    g.Kind = TProgressGridKind::MinMax;
    g.Label1 = "Independent Variable";
    g.Label2 = "Value";
    g.Label3 = "Best value";
    const int count = std::clamp<int>(s.VarCount, 0, MaxMinMaxVariables);
    for (int k = 1; k <= count; ++k) {
      TProgressGridRow row;
      // A number without a variable still yields a row with empty cells, so that row k stays the
      // k-th independent variable.
      if (const TVariableRec* v = MainVariable(s.Vars[static_cast<size_t>(k)])) {
        row.Cells[0] = v->Name;
        row.Cells[1] = CellValue(v->Value, v->Format);
        row.Cells[2] = CellValue(Run.MinMaxBestPoint[static_cast<size_t>(k)], v->Format);
      }
      g.Rows.push_back(row);
    }
    if (s.Method == 3) {
      TProgressGridRow row;
      row.Red = true;
      row.Cells = {"Generation Number", std::to_string(Run.MinMaxGeneration),
                   std::to_string(s.BestGeneration)};
      g.Rows.push_back(row);
    }
    return g;
  }
  if (!m || m->Model.IntegrationCount <= 0) return g;
  g.Kind = TProgressGridKind::Integration;
  g.Label1 = "Integration Variable";
  g.Label2 = "Value";
  // An upper limit is enough here, as the early return has already ruled out counts below 1.
  const int count = std::min<int>(m->Model.IntegrationCount, MaxIntegrations);
  for (int k = 1; k <= count; ++k) {
    const TIntegrationRec& r = m->Model.Integrations[static_cast<size_t>(k)];
    TProgressGridRow row;
    const TVariableRec* v = MainVariable(r.Variable);
    // A record no integral uses any more is passed over.
    row.Drawn = v && r.Occurrences > 0;
    if (row.Drawn) {
      row.Cells[0] = v->Name;
      row.Cells[1] = CellValue(v->Value, MakeFormat(fkAutomatic, 4));
    }
    g.Rows.push_back(row);
  }
  return g;
}

TProgressGridLayout LayoutProgressGrid(TProgressGridKind kind, int rows, int gridWidth,
                                       int rowHeight) {
  TProgressGridLayout l;
  switch (kind) {
    case TProgressGridKind::None:
      break;
    case TProgressGridKind::MinMax:
      l.Height = rows * (rowHeight + 1) + 4;
      // In a grid 304 wide the names get 150 - 20 = 130 and each value column (304 - 130 - 4) / 2
      // = 85, together 300 with the 4 spare pixels left over.
      l.Widths[0] = (gridWidth - 4) / 2 - 20;
      l.Widths[1] = (gridWidth - l.Widths[0] - 4) / 2;
      l.Widths[2] = l.Widths[1];
      break;
    case TProgressGridKind::Integration:
      l.Height = rows * rowHeight + 4;
      l.Widths[0] = (gridWidth - 4) / 2;
      // The second column takes the remainder, so an odd width loses no pixel: 305 gives 150 and
      // 151.
      l.Widths[1] = gridWidth - l.Widths[0] - 4;
      break;
  }
  return l;
}

}  // namespace kov
