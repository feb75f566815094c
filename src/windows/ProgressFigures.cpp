/*
 * Turns tick counts and equation counts into a refresh decision and short display texts, keeping
 * no state.
 */
#include "windows/ProgressFigures.h"

namespace kov {

bool ProgressRefreshDue(uint32_t now, uint32_t last, uint32_t start, bool force) {
  const uint32_t gap = now >= last ? now - last : last - now;
  return gap > 500 || force || start == last;
}

std::string ElapsedTimeText(uint32_t elapsedMs, char decimalSeparator) {
  // 1234 ms gives 12 tenths, split into "1" and "2"; below 100 ms the digits are "0" and the text
  // is ".0 sec".
  const std::string t = std::to_string(elapsedMs / 100);
  return t.substr(0, t.size() - 1) + decimalSeparator + t.back() + " sec";
}

std::string ProgressSummaryText(int equations, int blocks, bool someUnblocked) {
  if (someUnblocked) ++blocks;
  std::string s = std::to_string(equations) + (equations == 1 ? " equation in " : " equations in ") +
                  std::to_string(blocks) + (blocks < 2 ? " block " : " blocks");
  return s;
}

}  // namespace kov
