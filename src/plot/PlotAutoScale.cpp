#include "plot/PlotAutoScale.h"

#include <cmath>

#include "core/CheckedMath.h"
#include "core/Numbers.h"
#include "core/Rounding.h"
#include "tables/TableModel.h"

namespace kov {

namespace {

constexpr Extended Infinite = 1.0E3999L;

// Trunc(|x| + 0.99) with the sign of x: the decade exponent rounded away
// from zero unless x is already within 0.01 of a whole decade below it.
int OutwardDecade(Extended x) {
  return SignInt(x) * static_cast<int>(std::trunc(std::fabs(x) + 0.99L));
}

// Digits of the labels of Divisions steps over Min..Max: the decimals the
// interval needs; for ranges of a decade beyond 1E5 (or below 1E-5) 3.
int ChooseDigits(Extended Min, Extended Max, int Divisions, int Exponent) {
  int x = static_cast<int>(RoundHalfEven(Log10Of((Max - Min) / Divisions)));
  if (x <= 0) x -= 1;
  x = -x;
  if (x < 0) x = 0;
  return std::abs(Exponent) < 5 ? x : 3;
}

}  // namespace

bool RoundLinearLimits(Extended DataMin, Extended DataMax, Extended& Min, Extended& Max,
                       Extended& Step, int& Exponent) {
  const Extended range = DataMax - DataMin;
  // An infinite or blank range has no round grid (the limits stay the data).
  if (!(range > 0) || !std::isfinite(range) || range >= BlankValue) return false;
  Exponent = static_cast<int>(std::trunc(Log10Of(range)));
  Step = IntegerPower(Exponent, 10);
  if (Step / 5 > range)
    Step /= 5;
  else if (Step / 2 > range)
    Step /= 2;
  Min = std::trunc(DataMin / Step) * Step;
  while (DataMin < Min) Min -= Step;
  Max = std::trunc((DataMax + 0.99L * Step) / Step) * Step;
  while (DataMax > Max) Max += Step;
  return true;
}

int ChooseDivisions(Extended Min, Extended Max, Extended Step) {
  Extended q = (Max - Min) / Step;
  if (!(q > 0) || !std::isfinite(q)) return 5;
  while (q < 10) q *= 10;
  for (int n = 9; n >= 3; --n)
    if (std::fabs(RoundHalfEven(q / n) * n - q) < 1.0E-6L) return n;
  return 5;
}

void RefineDivisions(Extended DataMin, Extended DataMax, Extended& Min, Extended& Max,
                     int& Divisions) {
  // Each change narrows the range by at least a tenth and keeps the data
  // inside, so the passes end; the guard only protects against a count that
  // was nonsense on entry.
  for (int pass = 0; pass < 1000; ++pass) {
    bool changed = false;
    int n = Divisions;
    if (n == 5) n = Divisions = 10;
    if (n < 1) return;
    const Extended top = (n - 1) * (Max - Min) / n + Min;
    if (DataMax <= top + 1.0E-12L * top) {
      if (--n < 5) n *= 2;
      Max = top;
      Divisions = n;
      changed = true;
    }
    if (n < 1) return;
    const Extended bottom = (Max - Min) / n + Min;
    if (DataMin >= bottom - 1.0E-12L * bottom) {
      if (--n < 5) n *= 2;
      Min = bottom;
      Divisions = n;
      changed = true;
    }
    if (!changed) return;
  }
}

void LogDecadeLimits(Extended DataMin, Extended DataMax, Extended& Min, Extended& Max) {
  if (!(DataMax > 0)) {
    // Nothing to show on a logarithmic axis: one decade.
    Min = 0.1L;
    Max = 1;
    return;
  }
  const Extended start = DataMin <= 0 ? 1.0E-6L : DataMin;
  Min = IntegerPower(OutwardDecade(Log10Of(start)) - 1, 10);
  Max = IntegerPower(OutwardDecade(Log10Of(DataMax) + 1), 10);
  while (Min > DataMin && Min > 1.0E-99L) Min /= 10;
  while (Min < DataMin / 10) Min *= 10;
  while (Max > 10 * DataMax) Max /= 10;
  while (Max < DataMax) Max *= 10;
}

TAxisProposal ProposeAxisScale(bool Log, Extended DataMin, Extended DataMax, TDisplayFormat Format) {
  TAxisProposal p;
  p.Min = DataMin;
  p.Max = DataMax;
  p.Format = Format;
  if (std::fabs(DataMin) == BlankValue) {
    p.NoData = true;
    p.Min = BlankValue;
    AutoAxisFormat(p.Format, 4, DataMin);
    p.Digits = 4;
    return p;
  }
  if (std::fabs(DataMin - DataMax) < 1.0E-6L) {
    // Too narrow to divide: the data limits themselves, in E format.
    p.Divisions = 5;
    AutoAxisFormat(p.Format, 4, DataMin);
    p.Format.Kind = 0;
    p.Digits = 4;
    return p;
  }
  if (Log) {
    p.Divisions = 5;
    LogDecadeLimits(DataMin, DataMax, p.Min, p.Max);
    p.Digits = 0;
    return p;
  }
  Extended step = 1;
  int exponent = 0;
  if (!RoundLinearLimits(DataMin, DataMax, p.Min, p.Max, step, exponent)) {
    // Infinite data: the limits stay the data's; five divisions.
    p.Divisions = 5;
    p.Digits = 3;
    return p;
  }
  p.Divisions = ChooseDivisions(p.Min, p.Max, step);
  p.Digits = ChooseDigits(p.Min, p.Max, p.Divisions, exponent);
  RefineDivisions(DataMin, DataMax, p.Min, p.Max, p.Divisions);
  if (p.Digits == 0 && std::fabs(RoundHalfEven(p.Min) - p.Min) > 0.01L) p.Digits = 1;
  p.Divisions = ChooseDivisions(p.Min, p.Max, step);
  return p;
}

TAxisProposal ProposeFlatAxisScale(Extended Value, TDisplayFormat Format) {
  const Extended pad = Value == 0 ? 1 : std::fabs(Value) / 10;
  return ProposeAxisScale(false, Value - pad, Value + pad, Format);
}

void ColumnsDataRange(const std::vector<const TTableColumn*>& Columns, int Rows,
                      Extended& DataMin, Extended& DataMax) {
  DataMin = BlankValue;
  DataMax = -BlankValue;
  for (const TTableColumn* c : Columns) {
    if (!c) continue;
    const int last = std::min(Rows, c->CellCount());
    for (int r = 1; r <= last; ++r) {
      const Extended v = c->Values[static_cast<size_t>(r)];
      // Blank cells hold the blank marker; infinite cells count.
      if (std::fabs(v) > CellValueLimit && std::fabs(v) < Infinite) continue;
      if (v < DataMin) DataMin = v;
      if (v > DataMax) DataMax = v;
    }
  }
}

}  // namespace kov
