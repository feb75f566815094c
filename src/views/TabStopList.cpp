/*
 * Keeps tab stops as the texts a dialog shows, so every conversion starts from a two-decimal text
 * and not from the original points. Load fills the list, Add, Remove and ToggleUnits edit it, and
 * Points parses the texts back to whole points, with Cm telling their unit.
 */
#include "views/TabStopList.h"

#include <cmath>
#include <cstdio>

#include "core/Numbers.h"
#include "core/Rounding.h"

namespace kov {

namespace {

// As every dialog field shows a number: with the decimal separator in force.
std::string Fixed2(double x) { return FormatNumberPlain(static_cast<Extended>(x), MakeFormat(fkFixed, 2)); }

bool Value(const std::string& s, double& x) {
  Extended v = 0;
  if (!TryParseNumber(s, v)) return false;
  x = static_cast<double>(v);
  return std::isfinite(x);
}

}  // namespace

void TTabStopList::Load(const std::vector<int>& points, bool cm) {
  Cm = cm;
  Items.clear();
  // 36 points become 0.50 inches or 1.27 cm.
  for (int p : points) Items.push_back(Fixed2(cm ? p / 72.0 * 2.54 : p / 72.0));
}

void TTabStopList::ToggleUnits() {
  Cm = !Cm;
  for (std::string& item : Items) {
    double x = 0;
    // An entry that does not parse keeps its text.
    if (Value(item, x)) item = Fixed2(Cm ? x * 2.54 : x / 2.54);
  }
}

TTabStopList::TAddResult TTabStopList::Add(const std::string& text, int* dropped) {
  if (dropped) *dropped = 0;
  for (const std::string& item : Items)
    if (item == text) return TAddResult::AlreadyThere;
  double x = 0;
  if (!Value(text, x)) return TAddResult::NotANumber;
  for (size_t i = 0; i < Items.size();) {
    double y = 0;
    if (!Value(Items[i], y)) {
      // The next entry moves into place i, so i must not advance here.
      Items.erase(Items.begin() + static_cast<long>(i));
      if (dropped) ++*dropped;
      continue;
    }
    if (y > x) {
      Items.insert(Items.begin() + static_cast<long>(i), text);
      return TAddResult::Added;
    }
    ++i;
  }
  Items.push_back(text);
  return TAddResult::Added;
}

void TTabStopList::Remove(int index) {
  if (index >= 0 && index < static_cast<int>(Items.size())) Items.erase(Items.begin() + index);
}

std::vector<int> TTabStopList::Points() const {
  std::vector<int> out;
  for (const std::string& item : Items) {
    double x = 0;
    // 1.27 cm gives 36 again; -1 keeps the result parallel to Items.
    out.push_back(Value(item, x) ? RoundHalfAwayToInt(Cm ? x * 72 / 2.54 : x * 72) : -1);
  }
  return out;
}

}  // namespace kov
