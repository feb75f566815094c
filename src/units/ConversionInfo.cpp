#include "units/ConversionInfo.h"

#include <algorithm>

#include "core/RunState.h"
#include "units/UnitTables.h"
#include "units/UnitsList.h"

namespace kov {

std::vector<std::string> ConversionDimensions() {
  std::vector<std::string> names;
  const TUnitRec* before = nullptr;
  for (const TUnitRec* u = UnitTables.UnitsList; u; u = u->Next) {
    if (!before || u->DimensionName != before->DimensionName) {
      if (std::find(names.begin(), names.end(), u->DimensionName) == names.end())
        names.push_back(u->DimensionName);
    }
    before = u;
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    // A sorted list box orders without regard to case.
    std::string ua = a, ub = b;
    for (auto& c : ua) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (auto& c : ub) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ua < ub;
  });
  return names;
}

std::vector<TConversionUnitItem> ConversionUnitsOf(const std::string& dimension,
                                                   std::string& dimensionLabel) {
  std::vector<TConversionUnitItem> items;
  for (const TUnitRec* u = UnitTables.UnitsList; u; u = u->Next) {
    if (u->DimensionName != dimension) continue;
    if (items.empty()) dimensionLabel = DimensionText(u->Exponents);
    items.push_back({u->Name, u});
  }
  if (items.size() >= 2 && (items[0].Text == "%" || items[0].Text == "$"))
    std::swap(items[0], items[1]);
  return items;
}

std::vector<TConversionUnitItem> DerivedConversionUnits(const std::string& dimension) {
  std::string source;
  std::string suffix;
  if (dimension == "Area ") source = "Length ", suffix = "^2";
  else if (dimension == "Volume ") source = "Length ", suffix = "^3";
  else if (dimension == "Velocity ") source = "Length ", suffix = "/s";
  else if (dimension == "Power ") source = "Energy ", suffix = "/s";
  std::vector<TConversionUnitItem> items;
  if (source.empty()) return items;
  for (const TUnitRec* u = UnitTables.UnitsList; u; u = u->Next)
    if (u->DimensionName == source) items.push_back({u->Name + suffix, u});
  return items;
}

namespace {

// A unit of the list whose name is longer than a unit string may be (the
// list keeps 40 characters, a unit string 30) converts by its record: the
// parser would read only the first 30 characters and fail, and the dialog
// would show a factor of 1 for units that differ.
bool LongNameTexts(const std::string& a, const std::string& b, std::string& forward,
                   std::string& inverse) {
  if (static_cast<int>(std::max(a.size(), b.size())) <= UnitStringLength) return false;
  TDimensions ea{}, eb{};
  Run.ErrorCode = 0;
  const Extended fa = LookupUnitName(UnitUpper(a), ea);
  const Extended fb = Run.ErrorCode == 0 ? LookupUnitName(UnitUpper(b), eb) : 1;
  const bool ok = Run.ErrorCode == 0 && ea == eb && fa != 0 && fb != 0;
  Run.ErrorCode = 0;
  if (!ok) return false;
  forward = "1 " + a + " = " + FactorText(fa / fb) + " " + b;
  inverse = "1 " + b + " = " + FactorText(fb / fa) + " " + a;
  return true;
}

}  // namespace

void ConversionTexts(const std::string& a, const std::string& b, std::string& forward,
                     std::string& inverse) {
  if (LongNameTexts(a, b, forward, inverse)) return;
  Run.ErrorCode = 0;
  Extended factor = 1;
  std::string t1 = "1";
  UnitConversionFactor(a, b, factor, t1);
  forward = "1 " + a + " = " + t1 + " " + b;
  std::string t2 = t1;
  if (Run.ErrorCode <= 0) {
    factor = 1;
    t2 = "1";
    UnitConversionFactor(b, a, factor, t2);
  }
  inverse = "1 " + b + " = " + t2 + " " + a;
  // The texts tell the outcome; nothing is left pending for later commands.
  Run.ErrorCode = 0;
}

int TClickHistory::Click(int item, int selectedCount) {
  Before = Previous;
  Previous = Newest;
  Newest = item;
  if (selectedCount > 2 && Before != -1) return Before;
  return -1;
}

}  // namespace kov
