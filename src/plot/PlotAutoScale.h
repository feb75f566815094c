// Automatic axis scaling: the round limits, division count and label digits
// that an axis proposes for the values it has to show. One rule serves the
// plot set-up (a proposal for the column or columns the user picked) and the
// automatic update of a plot (its automatic axes follow the re-read data).
//
// Numbers follow the program's conventions: log10 is Log10Of (ln x /
// 2.3025851, so log10 of an exact power of ten from 10 up falls just below
// the integer), whole powers of ten are IntegerPower, Round goes to the
// nearest integer with halves to the even one, Trunc cuts toward zero.
#pragma once

#include <vector>

#include "core/Globals.h"
#include "core/Records.h"

namespace kov {

struct TTableColumn;

// The round grid around DataMin..DataMax on a linear axis: Step is the power
// of ten of the range (or a fifth or a half of it when the range is small
// for it), Min the largest multiple of Step not above DataMin and Max the
// multiple at or above DataMax. Exponent is the decade of the range
// (Trunc(log10 range)). False when the range is empty or not finite: the
// limits are then left alone.
bool RoundLinearLimits(Extended DataMin, Extended DataMax, Extended& Min, Extended& Max,
                       Extended& Step, int& Exponent);

// Divisions of Min..Max on steps of Step: the first of 9, 8 .. 3 that cuts
// the range (taken to at least ten steps) into whole steps; else 5.
int ChooseDivisions(Extended Min, Extended Max, Extended Step);

// Takes off a top or bottom division that holds no data (DataMin..DataMax)
// while one does; a count of 5 is first split into 10, a count that falls
// below 5 is doubled. Min, Max and Divisions change in place.
void RefineDivisions(Extended DataMin, Extended DataMax, Extended& Min, Extended& Max,
                     int& Divisions);

// Decades of a logarithmic axis around DataMin..DataMax: Min within a factor
// of ten below DataMin (data at or below 0 take it down to the first power
// of ten not above 1E-99), Max within a factor of ten above DataMax. Data
// without a value above 0 give one decade, 0.1 .. 1.
void LogDecadeLimits(Extended DataMin, Extended DataMax, Extended& Min, Extended& Max);

// The proposal for one axis.
struct TAxisProposal {
  bool NoData = false;   // no value to show: Min is BlankValue
  Extended Min = 0, Max = 0;
  int Divisions = 5;
  int Digits = 3;        // label digits (the digit box)
  TDisplayFormat Format; // the format to show the limits in
  // (Max - Min) / Divisions: the interval between labelled ticks.
  Extended Interval() const { return Divisions > 0 ? (Max - Min) / Divisions : 0; }
};

// The proposal for data DataMin..DataMax (DataMin BlankValue: no data) on a
// linear or logarithmic axis. Format is the data's display format (an
// automatic one should already be resolved by the caller); it is passed on,
// except for a range too narrow to divide, which shows its limits in an
// exponential format with 4 digits.
TAxisProposal ProposeAxisScale(bool Log, Extended DataMin, Extended DataMax, TDisplayFormat Format);

// A linear scale for data whose values are all Value, which give no range to
// divide: the proposal for a tenth of Value on either side of it (1 either
// side of 0), so that the flat line lies inside a padded axis.
TAxisProposal ProposeFlatAxisScale(Extended Value, TDisplayFormat Format);

// The range of the values of rows 1..Rows of the columns (every row of the
// table, blank cells skipped, infinite cells counted). DataMin stays
// BlankValue when no cell holds a value.
void ColumnsDataRange(const std::vector<const TTableColumn*>& Columns, int Rows,
                      Extended& DataMin, Extended& DataMax);

}  // namespace kov
