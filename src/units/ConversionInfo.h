// What the unit conversion information dialog shows: the dimensions of the
// units list, the units of one dimension (with the units derived from length
// and energy for area, volume, velocity and power), and the factor texts
// between two selected units in both directions.
#pragma once

#include <string>
#include <vector>

#include "units/UnitsList.h"

namespace kov {

// One entry of the units box: its text and the unit record behind it.
struct TConversionUnitItem {
  std::string Text;
  const TUnitRec* Unit = nullptr;
};

// The dimension names of the units list (each as written, with its trailing
// blank), sorted, one per change of dimension along the list.
std::vector<std::string> ConversionDimensions();

// The units of Dimension in list order; when the first is "%" or "$" the
// first two change places. DimensionLabel receives the dimension's exponent
// text, e.g. (L/T).
std::vector<TConversionUnitItem> ConversionUnitsOf(const std::string& dimension,
                                                   std::string& dimensionLabel);

// The derived entries appended when the user picks one of these dimensions:
// "Area " lengths with "^2", "Volume " lengths with "^3", "Velocity " lengths
// with "/s", "Power " energies with "/s". Empty for other dimensions.
std::vector<TConversionUnitItem> DerivedConversionUnits(const std::string& dimension);

// The two result lines for units A and B (A first in the list):
// "1 A = factor B" and "1 B = factor A". When the first conversion leaves an
// error pending the second is not run and both lines show the first factor.
void ConversionTexts(const std::string& a, const std::string& b, std::string& forward,
                     std::string& inverse);

// The prompt shown until two units are selected.
constexpr const char* ConversionPrompt =
    "Select 2 items from the list on the right to obtain conversion factor";

// Which units box items stay selected after a click: the history of the last
// three clicked items (newest first; -1 none). When more than two items are
// selected, the one clicked before the previous click is deselected.
struct TClickHistory {
  int Newest = -1;
  int Previous = -1;
  int Before = -1;
  void Reset() { Newest = Previous = Before = -1; }
  // Moves the history on by the clicked item; returns the item to deselect
  // (-1 none) given the number of items now selected.
  int Click(int item, int selectedCount);
};

}  // namespace kov
