/*
 * Works on the digits of the whole number, so the text is cut from it without any floating-point
 * rounding.
 */
#include "core/SecondsText.h"

namespace kov {

std::string TenthsOfSecondText(long long tenths, char decimalSeparator) {
  if (tenths < 0) tenths = 0;
  const std::string s = std::to_string(tenths);
  std::string whole = s.substr(0, s.size() - 1);
  if (whole.empty() && decimalSeparator != '.') whole = "0";
  return whole + decimalSeparator + s.back() + " sec";
}

}  // namespace kov
