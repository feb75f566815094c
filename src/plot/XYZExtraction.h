// The scattered points of a new X-Y-Z curve, read from a table: either three
// (or, for a 3-D plot, four) columns over a row range ("3-column data"), or
// a rectangular block of cells whose values are z, with x running over the
// columns and y over the rows ("2-D table data"). When the points are about
// as many as the grid cells, one point per cell remains. The curve itself is
// linked into the plot's chain first and taken out again when the reading
// fails, so that a failure leaves the plot as it was.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "plot/PlotRecords.h"
#include "plot/XYZGridding.h"

namespace kov {

struct TTableColumn;

// Marks 2-D table data in AxisSource[3] and [4].
constexpr int32_t TableDataSource = -99;

enum class TXYZLink { NewPlot, Overlay, Update };

struct TXYZExtraction {
  int32_t TableKind = TableKindParametric;  // 1..4
  // [1..4] X, Y, Z, colour: the variable index (parametric and integral) or
  // the column number (lookup and arrays); [3] = TableDataSource for 2-D data.
  std::array<int32_t, 5> AxisSource{};
  bool ThreeD = false;  // "3-D Plot": the colour column [4] is read too (3-column data)
  int32_t FirstRow = 1, LastRow = 0;  // internal rows
  int32_t RowOffset = 0;              // displayed row = internal row - RowOffset
  int32_t FirstColumn = 1, LastColumn = 0;  // 2-D table data
  int32_t GridResolution = 50;              // N of the gridding (at most 100)
  // The run number of the integral table's tab on show when it holds one
  // table per run; 0 otherwise (the curve then names tab 1).
  int32_t IntegralRun = 0;
  TXYZLink Link = TXYZLink::NewPlot;
  size_t UpdatePlace = 0;  // the curve an update replaces
};

// The column of the table window of Kind whose variable index (parametric,
// integral) or column number (lookup, arrays) is Source; null when none.
const TTableColumn* FindSourceColumn(int32_t Kind, int32_t Source);

// Makes the new curve from Template, links it into Chain as Request.Link
// says (a new plot: the only curve; overlay: appended; update: replaces the
// curve at UpdatePlace, whose record is kept in Replaced until the plot is
// complete), reads
// the points into Points and thins them. True when the points are ready;
// false after the failure was shown (messages 82, 413, 429, 433), with Chain
// back as it was and Points empty. CurveIndex: the place of the new curve.
bool NewXYZPlotLine(TCurveChain& Chain, const TPlotCurveRec& Template, const TXYZExtraction& Request,
                    TScatteredPoints& Points, size_t& CurveIndex, std::optional<TPlotCurveRec>& Replaced);

// Keeps one point per cell of a U x U division of the curve's X and Y
// scales (the first point met in each cell, in cell order: X cell outer, Y
// cell inner); points outside the scales (a point exactly on the maximum
// included) are dropped. Runs only when the points are at least U*U - 6.
// False (message 433, no points left) when fewer than 20 remain.
bool ThinPoints(TScatteredPoints& Points, const TPlotCurveRec& Curve, int32_t U);

}  // namespace kov
