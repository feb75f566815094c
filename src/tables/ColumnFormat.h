// What the column format dialog decides without drawing: the statistics of a
// column (sum, average, sample standard deviation, minimum, maximum) in the
// format chosen, the column number typed for a move, the length rule of a
// lookup column's name and units, the styles offered and the captions.
#pragma once

#include <cstdint>
#include <string>

#include "core/Globals.h"
#include "core/Records.h"

namespace kov {

class TTableForm;
struct TTableColumn;

// The column statistics as the dialog shows them. A text left empty is not
// shown (fewer than two values give no deviation, minimum or maximum).
struct TColumnStatistics {
  bool Shown = false;  // false: no column, a string column or no values
  int32_t Count = 0;
  std::string Sum, Average, StdDev, Minimum, Maximum;
};

// The statistics of the column numbered ColNo of the current table of Form
// in Format (a time format shows as fixed with 3 decimals). Blank and
// infinite cells do not count; the sum row is not read. When the window
// shows uncertainties, the sum carries the root of the summed squares of the
// rows' uncertainties after "±".
TColumnStatistics ColumnStatistics(TTableForm& form, int32_t colNo, TDisplayFormat format);

// The target column of a typed number: below 1 is 1, beyond the last
// column (GridCols - 1) is the last. False when the text holds no integer.
bool ColumnNumberFromText(const std::string& text, int32_t gridCols, int32_t& target);

// True when a lookup column's name and units are too long together (the
// name, one separator and the units must stay within 30 characters).
bool LookupHeaderTooLong(const std::string& title, const std::string& units);
constexpr int32_t LookupHeaderLimit = 30;

// The dialog's caption: one column of a table kind, or a range of columns.
std::string FormatColumnCaption(int32_t kind, int32_t colNo);
std::string FormatColumnsCaption(int32_t firstCol, int32_t lastCol);
// The style name of a format kind (0 "Exponential" .. 6 "Time").
std::string FormatStyleName(int32_t kind);
// The digits shown for a format: "M" and "S" for the two time formats.
std::string FormatDigitsText(TDisplayFormat format);
// The format group's caption for a format and example value.
std::string FormatGroupCaption(TDisplayFormat format, Extended example);

// The background colours of columns (index 0..7): name and RGB.
struct TColumnColour {
  const char* Name;
  uint8_t R, G, B;
};
const TColumnColour& ColumnColour(int32_t index);
constexpr int32_t ColumnColourCount = 8;

}  // namespace kov
