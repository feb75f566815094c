/*
 * Works out the numbers and texts that the column format dialog shows. ColumnStatistics is the one
 * function here that reads a table: it takes the column from the form and the row count from
 * Tables, then formats its results as texts. The rest work from their arguments alone, through
 * clamps, a length rule and fixed lists indexed by format kind or colour number, so they need no
 * order of calls.
 */
#include "tables/ColumnFormat.h"

#include <cmath>

#include "core/Numbers.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"

namespace kov {

namespace {

// The plus-minus sign between a value and its uncertainty (Windows-1252).
const char* const PlusMinus = "\xB1";

// The position in the list is the colour number passed to ColumnColour, so reordering entries
// would change the colour that a given number selects.
const TColumnColour Colours[ColumnColourCount] = {
    {"White", 255, 255, 255}, {"Aqua", 0, 255, 255},   {"Gray", 192, 192, 192},
    {"Yellow", 255, 255, 0},  {"Teal", 0, 128, 128},   {"Fuchsia", 255, 0, 255},
    {"Lime", 0, 255, 0},      {"Buff", 255, 255, 206}};

const char* const StyleNames[7] = {"Exponential", "Fixed decimal", "Hidden",     "Auto format",
                                   "String",      "Engineering",   "Time"};

}  // namespace

TColumnStatistics ColumnStatistics(TTableForm& form, int32_t colNo, TDisplayFormat f) {
  TColumnStatistics s;
  if (f.Kind == fkTime) f = MakeFormat(fkFixed, 3);
  const TTableColumn* c = form.theDataLink(colNo);
  if (!c || c->IsString) return s;
  const int32_t rows = Tables.TableRows[form.Kind];
  const bool uncert = form.ShowUncert != 0;
  const bool hasUncerts = c->UncertPos >= 0 && !c->Uncerts.empty();
  Extended sum = 0, squares = 0, lo = 0, hi = 0;
  int32_t n = 0;
  for (int32_t r = 1; r <= rows && r < static_cast<int32_t>(c->Values.size()); ++r) {
    // Values is used from index 1, row 1 being the first. The test below is written negated so
    // that a NaN, which compares false, is skipped too.
    const Extended v = c->Values[r];
    // Blank cells (and infinite ones) lie at the top of the range.
    if (!(std::fabs(v / 9.99E3998L) < 0.9999L)) continue;
    // The first value that counts seeds both ends; starting from 0 would give a column of only
    // negative values a maximum of 0.
    if (n == 0) lo = hi = v;
    if (v < lo) lo = v;
    if (v > hi) hi = v;
    ++n;
    sum += v;
    if (uncert && hasUncerts && r < static_cast<int32_t>(c->Uncerts.size()) &&
        c->Uncerts[r] != BlankValue)
      squares += c->Uncerts[r] * c->Uncerts[r];
  }
  if (n == 0) return s;
  s.Shown = true;
  s.Count = n;
  s.Sum = FormatNumber(sum, f);
  if (uncert && std::sqrt(squares) > 0) s.Sum += PlusMinus + FormatNumber(std::sqrt(squares), f);
  const Extended mean = sum / n;
  s.Average = FormatNumber(mean, f);
  // The divisor is n - 1, so one value gives no deviation. For 2, 4 and 6 the mean is 4, dev is 8,
  // and the result is sqrt(8 / 2) = 2.
  if (n >= 2) {
    Extended dev = 0;
    for (int32_t r = 1; r <= rows && r < static_cast<int32_t>(c->Values.size()); ++r) {
      const Extended v = c->Values[r];
      if (std::fabs(v / 9.99E3998L) < 0.9999L) dev += (v - mean) * (v - mean);
    }
    s.StdDev = FormatNumber(std::sqrt(dev / (n - 1)), f);
    s.Minimum = FormatNumber(lo, f);
    s.Maximum = FormatNumber(hi, f);
  }
  return s;
}

bool ColumnNumberFromText(const std::string& text, int32_t gridCols, int32_t& target) {
  bool ok = false;
  int32_t n = ParseInteger(text, ok);
  if (!ok) return false;
  const int32_t last = gridCols - 1 < 1 ? 1 : gridCols - 1;
  if (n < 1) n = 1;
  if (n > last) n = last;
  target = n;
  return true;
}

bool LookupHeaderTooLong(const std::string& title, const std::string& units) {
  // The separator counts even without units: a name of 29 characters passes with 30, a name of 30
  // gives 31 and is too long.
  return static_cast<int32_t>(title.size() + 1 + units.size()) > LookupHeaderLimit;
}

std::string FormatColumnCaption(int32_t kind, int32_t colNo) {
  const char* what = kind == tkParametric ? "Format Parametric Table Column "
                     : kind == tkLookup   ? "Format Lookup Table Column "
                     : kind == tkArrays   ? "Format Arrays Window Column "
                                          : "Format Integral Window Column ";
  return what + std::to_string(colNo);
}

std::string FormatColumnsCaption(int32_t firstCol, int32_t lastCol) {
  return "Format Columns " + std::to_string(firstCol) + " to " + std::to_string(lastCol);
}

std::string FormatStyleName(int32_t kind) {
  return kind >= 0 && kind <= 6 ? StyleNames[kind] : "";
}

std::string FormatDigitsText(TDisplayFormat f) {
  if (f.Kind == fkTime) return f.Digits >= 2 ? "S" : "M";
  return std::to_string(f.Digits);
}

std::string FormatGroupCaption(TDisplayFormat f, Extended example) {
  if (f.Kind == fkHidden) return "Delete Column";
  if (f.Kind == fkString) return "Format";
  if (example == BlankValue) example = 987.654321L;
  return "Format: " + FormatNumber(example, f);
}

const TColumnColour& ColumnColour(int32_t index) {
  return Colours[index >= 0 && index < ColumnColourCount ? index : 0];
}

}  // namespace kov
