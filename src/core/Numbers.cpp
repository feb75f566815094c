#include "core/Numbers.h"
#include "core/PointNumber.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "core/RunState.h"
#include "core/Settings.h"
#include "core/Messages.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "core/Rounding.h"

namespace kov {

namespace {
char AdoptedLocaleSeparator = 0;  // set once by the window program
}

void AdoptUserLocaleNumbers() {
  const std::lconv* lc = std::localeconv();
  AdoptedLocaleSeparator = lc && lc->decimal_point && *lc->decimal_point ? lc->decimal_point[0] : '.';
  std::setlocale(LC_NUMERIC, "C");
}

char LocaleDecimalSeparator() {
  if (AdoptedLocaleSeparator) return AdoptedLocaleSeparator;
  const std::lconv* lc = std::localeconv();
  return lc && lc->decimal_point && *lc->decimal_point ? lc->decimal_point[0] : '.';
}

bool DigitGroupingOn() { return Settings.Preferences.ThousandsSeparator != 0; }

void SetDecimalSeparator(char sep) {
  Settings.DecimalSeparator = sep == '.' ? '.' : ',';
  Settings.GroupingChar = Settings.DecimalSeparator == '.' ? ',' : '.';
  Settings.NumberSyntaxChars = "0123456789.E+-";
  Settings.NumberSyntaxChars[10] = Settings.DecimalSeparator;
}

namespace {

// A fixed text longer than this would not fit the 255-character texts the
// windows, tables and files hold; such values are written exponentially.
constexpr size_t MaxFixedLength = 255;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "-0.00" and the like: a minus sign before a text that holds no non-zero
// digit is dropped (a negative value that rounds to zero shows as zero).
void DropSignOfZero(std::string& s) {
  if (s.empty() || s[0] != '-') return;
  for (size_t i = 1; i < s.size() && s[i] != 'E' && s[i] != 'e'; ++i)
    if (s[i] >= '1' && s[i] <= '9') return;
  s.erase(0, 1);
}

void ReplaceFirst(std::string& s, char from, char to) {
  size_t p = s.find(from);
  if (p != std::string::npos) s[p] = to;
}

int ClampDecimals(int d) { return d < 0 ? 0 : (d > 60 ? 60 : d); }

// The exponent written in an exponential text ("1.230E-04" gives -4).
int ExponentOfText(const std::string& s) {
  size_t p = s.find('E');
  if (p == std::string::npos) return 0;
  return std::atoi(s.c_str() + p + 1);
}

bool IsNaN(Extended x) { return std::isnan(x); }
bool IsInfinite(Extended x) { return std::isinf(x) || std::fabs(x) == InfinityValue; }

}  // namespace

std::string ExponentialText(Extended X, int Decimals) {
  int d = ClampDecimals(Decimals);
  int produced = d < 1 ? 1 : d;  // at least one decimal is produced
  char buf[128];
  auto r = std::to_chars(buf, buf + sizeof buf, X, std::chars_format::scientific, produced);
  std::string s(buf, r.ptr);
  size_t e = s.find('e');
  if (e == std::string::npos) return s;  // inf or nan: the callers catch those
  std::string mant = s.substr(0, e);
  int expo = std::atoi(s.c_str() + e + 1);
  char sign = expo < 0 ? '-' : '+';
  int a = expo < 0 ? -expo : expo;
  char digits[16];
  std::snprintf(digits, sizeof digits, "%04d", a);
  std::string ex(digits);
  // Up to two leading zeros go, leaving at least two digits.
  for (int k = 0; k < 2 && ex.size() > 2 && ex[0] == '0'; ++k) ex.erase(0, 1);
  if (d == 0) {
    size_t p = mant.find('.');
    if (p != std::string::npos) mant.erase(p, 2);
  }
  std::string out = mant + "E" + sign + ex;
  DropSignOfZero(out);
  return out;
}

std::string FixedText(Extended X, int Decimals) {
  int d = ClampDecimals(Decimals);
  if (IsNaN(X) || std::isinf(X)) return ExponentialText(X, d);
  char buf[512];
  auto r = std::to_chars(buf, buf + sizeof buf, X, std::chars_format::fixed, d);
  if (r.ec != std::errc() || static_cast<size_t>(r.ptr - buf) > MaxFixedLength)
    return ExponentialText(X, d);
  std::string s(buf, r.ptr);
  DropSignOfZero(s);
  return s;
}

void InsertDigitGrouping(const std::string& S, std::string& Result) {
  if (!DigitGroupingOn() || UpperCase1252(S).find("INF") != std::string::npos) {
    Result = S;
    return;
  }
  size_t n = S.find(Settings.DecimalSeparator);
  n = n == std::string::npos ? S.size() : n;
  size_t e = S.find_first_of("Ee");
  if (e != std::string::npos && n >= e + 1) n = e;
  std::string head = S.substr(0, n), tail = S.substr(n);
  size_t start = !head.empty() && head[0] == '-' ? 1 : 0;
  for (size_t i = start; i < head.size(); ++i)
    if (!IsDigit(head[i])) {  // not a plain number: leave it alone
      Result = S;
      return;
    }
  std::string grouped;
  size_t digits = head.size() - start;
  for (size_t i = 0; i < digits; ++i) {
    if (i > 0 && (digits - i) % 3 == 0) grouped += Settings.GroupingChar;
    grouped += head[start + i];
  }
  Result = head.substr(0, start) + grouped + tail;
}

void FloatToText(std::string& S, TDisplayFormat Fmt, Extended X) {
  if (Fmt.Kind == fkString) {
    int index = 0;
    if (!IsNaN(X) && X >= 0 && X <= Workspace.StringConstants.Count())
      index = static_cast<int>(RoundHalfEven(X));
    GetStringConstant(index, S);
    return;
  }
  if (IsNaN(X)) {
    S = "NaN";
    Run.ErrorCode = msgTextInErrorText;
    Run.ErrorText = "Exception";
    return;
  }
  if (Fmt.Kind == fkTime) {
    int digits = Fmt.Digits < 1 ? 1 : (Fmt.Digits > 2 ? 2 : Fmt.Digits);
    if (IsInfinite(X)) {
      S = X < 0 ? "-infinity" : "infinity";
      return;
    }
    std::string prefix;
    if (X < 0) {
      prefix = "-";
      X = -X;
    }
    Extended h = std::trunc(X);
    Extended m = std::trunc((X - h) * 60);
    Extended s = std::nearbyint((X - h - m / 60) * 3600);
    if (s >= 60) {
      s = 0;
      m += 1;
    }
    if (m >= 60) {
      m = 0;
      h += 1;
    }
    char buf[8];
    S = prefix + FixedText(h, 0) + ":";
    std::snprintf(buf, sizeof buf, "%02d", static_cast<int>(m));
    S += buf;
    if (digits == 2) {
      std::snprintf(buf, sizeof buf, "%02d", static_cast<int>(s));
      S += ":";
      S += buf;
    }
    return;
  }
  if (IsInfinite(X)) {
    S = X < 0 ? "-infinity" : "infinity";
    return;
  }
  S = Fmt.Kind == fkFixed ? FixedText(X, Fmt.Digits) : ExponentialText(X, Fmt.Digits);
  if (Fmt.Kind == fkEngineering && S.find('E') != std::string::npos) {
    int e = ExponentOfText(S);
    int rem = e % 3;  // truncating, signed like e
    if (rem != 0) {
      int g = 3 * (e / 3);
      Extended y = X * std::pow(10.0L, static_cast<Extended>(rem - e));
      if (std::fabs(y) < 1) {
        y *= 1000;
        g -= 3;
      }
      S = FixedText(y, Fmt.Digits) + "E" + std::to_string(g);
    }
  }
  if (Settings.DecimalSeparator != '.') ReplaceFirst(S, '.', Settings.DecimalSeparator);
  std::string grouped;
  InsertDigitGrouping(S, grouped);
  S = grouped;
}

namespace {

void AutoChoice(TDisplayFormat& Fmt, int Digits, Extended X, bool axis) {
  Fmt = MakeFormat(fkFixed, 1);
  if (X == 0) {
    Fmt.Digits = 2;
    return;
  }
  Extended ax = std::fabs(X);
  if (IsNaN(X) || std::isinf(X)) {
    Fmt = MakeFormat(fkExponential, static_cast<int16_t>(Digits - 1));
    return;
  }
  if (!axis && ax < 1E-6L) {
    Fmt = MakeFormat(fkExponential, static_cast<int16_t>(Digits - 1));
    return;
  }
  if (axis && ax < 1E-8L) {
    Fmt = MakeFormat(fkExponential, 3);
    return;
  }
  // The system divides by 2.3025 here, not by ln 10: kept, since it decides
  // where the decimals change.
  Extended t = std::trunc(Digits - std::log(ax) / 2.3025L);
  long d = static_cast<long>(t);
  // Below 1 the rounded constant gives a power of ten (0.01, and a hair
  // above it) one decimal more than its neighbours: 0.01000 beside 0.0500.
  // The decimals there are those that show Digits significant digits.
  if (!axis && ax < 1) d = static_cast<long>(Digits - 1 - std::floor(std::log10(ax) + 1E-12L));
  if (d > Digits || d < 0) {
    if (ax > std::pow(10.0L, static_cast<Extended>(Digits)))
      d = 0;
    else if (ax > std::pow(10.0L, static_cast<Extended>(Digits - 1)))
      d = Digits;
    else if (axis)
      d = Digits + 1;
  }
  if (d > 60) d = 60;
  if (!axis && ax > 1E6L)
    Fmt = MakeFormat(fkExponential, static_cast<int16_t>(Digits - 1));
  else
    Fmt = MakeFormat(fkFixed, static_cast<int16_t>(d));
}

void StripTrailingZeros(std::string& s) {
  while (!s.empty() && s.back() == '0') s.pop_back();
}

void FormatNumberImpl(std::string& S, Extended X, TDisplayFormat Fmt) {
  if (IsNaN(X)) {
    FloatToText(S, Fmt.Kind == fkAutomatic ? MakeFormat(fkExponential, 3) : Fmt, X);
    return;
  }
  if (X >= 9.99E3998L) {
    S = "infinity";
    return;
  }
  if (X <= -9.99E3998L) {
    S = "-infinity";
    return;
  }
  if (Fmt.Kind != fkAutomatic) {
    if (std::fabs(X) < 9.99999E-997L) X = 0;
    FloatToText(S, Fmt, X);
    return;
  }
  if (X == NotDefinedValue) {
    S = "not defined";
    return;
  }
  if (std::fabs(X) < 9.99999E-997L) X = 0;
  TDisplayFormat chosen;
  AutoFormat(chosen, Settings.AutoFormatDigits, X);
  if (chosen.Kind == fkFixed) {
    S = FixedText(X, chosen.Digits);
    if (chosen.Digits > 0 && S.find('.') != std::string::npos && S.find('E') == std::string::npos)
      StripTrailingZeros(S);
  } else {
    S = ExponentialText(X, chosen.Digits);
  }
  if (!S.empty() && S.back() == '.') S.pop_back();
  if (std::fabs(X) == InfinityValue) S = X < 0 ? "-infinity" : "infinity";
  if (Settings.DecimalSeparator != '.') ReplaceFirst(S, '.', Settings.DecimalSeparator);
  std::string grouped;
  InsertDigitGrouping(S, grouped);
  S = grouped;
}

}  // namespace

void AutoFormat(TDisplayFormat& Fmt, int Digits, Extended X) { AutoChoice(Fmt, Digits, X, false); }
void AutoAxisFormat(TDisplayFormat& Fmt, int Digits, Extended X) { AutoChoice(Fmt, Digits, X, true); }

void FormatNumber(std::string& S, Extended X, TDisplayFormat Fmt) { FormatNumberImpl(S, X, Fmt); }

std::string FormatNumber(Extended X, TDisplayFormat Fmt) {
  std::string s;
  FormatNumber(s, X, Fmt);
  return s;
}

std::string FormatAutomaticDigits(Extended X, int Digits) {
  const int32_t saved = Settings.AutoFormatDigits;
  Settings.AutoFormatDigits = Digits;
  std::string s = FormatNumber(X, MakeFormat(fkAutomatic, static_cast<int16_t>(Digits)));
  Settings.AutoFormatDigits = saved;
  return s;
}

void FormatNumberPlain(std::string& S, Extended X, TDisplayFormat Fmt) {
  const uint8_t saved = Settings.Preferences.ThousandsSeparator;
  Settings.Preferences.ThousandsSeparator = 0;
  FormatNumberImpl(S, X, Fmt);
  Settings.Preferences.ThousandsSeparator = saved;
}

std::string FormatNumberPlain(Extended X, TDisplayFormat Fmt) {
  std::string s;
  FormatNumberPlain(s, X, Fmt);
  return s;
}

// ---- Parsing ------------------------------------------------------------------

namespace {

// Reads a whole decimal real: [sign] digits [. digits] [E [sign] digits], with
// at least one digit in the mantissa. Returns 0 and sets X on success, else the
// 1-based position of the first bad character (1 for an empty text, the
// length for a number beyond the extended range).
int ConvertReal(const std::string& t, Extended& X) {
  if (t.empty()) return 1;
  size_t i = 0, n = t.size();
  if (t[i] == '+' || t[i] == '-') ++i;
  size_t mantDigits = 0;
  while (i < n && IsDigit(t[i])) ++i, ++mantDigits;
  if (i < n && t[i] == '.') {
    ++i;
    while (i < n && IsDigit(t[i])) ++i, ++mantDigits;
  }
  if (mantDigits == 0) return static_cast<int>(i < n ? i + 1 : n);
  if (i < n && (t[i] == 'E' || t[i] == 'e')) {
    size_t epos = i;
    ++i;
    if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
    size_t expDigits = 0;
    while (i < n && IsDigit(t[i])) ++i, ++expDigits;
    if (expDigits == 0) return static_cast<int>(i < n ? i + 1 : epos + 1);
  }
  if (i < n) return static_cast<int>(i + 1);
  // from_chars reads the validated text exactly, whatever the C locale says.
  const char* first = t.data();
  if (*first == '+') ++first;
  Extended v = 0;
  auto r = std::from_chars(first, t.data() + n, v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // An underflow reads as zero; an overflow is not a number we can hold.
    size_t e = t.find_first_of("Ee");
    bool negExp = e != std::string::npos && e + 1 < n && t[e + 1] == '-';
    if (!negExp) return static_cast<int>(n);
    X = 0;
    return 0;
  }
  if (r.ec != std::errc() || r.ptr != t.data() + n) return static_cast<int>(r.ptr - t.data() + 1);
  X = v;
  return 0;
}

// A whole decimal integer with an optional sign; false when it is not one.
bool ConvertInteger(const std::string& t, long long& v) {
  if (t.empty()) return false;
  size_t i = 0;
  bool neg = false;
  if (t[0] == '+' || t[0] == '-') {
    neg = t[0] == '-';
    i = 1;
  }
  if (i >= t.size()) return false;
  long long acc = 0;
  for (; i < t.size(); ++i) {
    if (!IsDigit(t[i])) return false;
    acc = acc * 10 + (t[i] - '0');
    if (acc > 4000000000LL) return false;
  }
  v = neg ? -acc : acc;
  return true;
}

}  // namespace

namespace {

// Whether every grouping character of T stands where the formatter puts one:
// after a first group of one to three digits that is not a lone zero
// ("0.125" is no grouped number), before the decimal separator, and followed
// by exactly three digits up to the next grouping character, the decimal
// separator or the end (an exponent follows a decimal part: the formatter's
// mantissas are never grouped). T holds at least one of them.
bool GroupingWellPlaced(const std::string& t, char grouping, char decimal) {
  const size_t first = t.find(grouping);
  if (first == std::string::npos) return false;
  size_t start = !t.empty() && (t[0] == '-' || t[0] == '+') ? 1 : 0;
  const size_t lead = first - start;
  if (lead < 1 || lead > 3 || t[start] == '0') return false;
  for (size_t i = start; i < first; ++i)
    if (!IsDigit(t[i])) return false;
  for (size_t i = first; i < t.size() && t[i] == grouping;) {
    size_t k = i + 1;
    while (k < t.size() && IsDigit(t[k])) ++k;
    if (k - i - 1 != 3) return false;
    if (k < t.size() && t[k] != grouping && t[k] != decimal) return false;
    i = k;
  }
  // No grouping character after the decimal separator or in an exponent.
  const size_t dec = t.find(decimal);
  return dec == std::string::npos || t.find(grouping, dec) == std::string::npos;
}

}  // namespace

std::string NumberTextForReading(const std::string& S) {
  const char decimal = Settings.DecimalSeparator, grouping = Settings.GroupingChar;
  std::string t = TrimText(S);
  if (t.find(grouping) == std::string::npos) {
    if (decimal != '.') ReplaceFirst(t, decimal, '.');
    return t;
  }
  // Grouping characters are dropped only where they group digits ("1.000"
  // under a decimal comma is a thousand, as the locale writes it). Under a
  // decimal comma a single point anywhere else is a decimal point: a number
  // written elsewhere ("6.5" from a file, a script or another program) is
  // never read as 65. Any other misplaced grouping character stays and makes
  // the text no number ("2,5" under a decimal point is not 25).
  if (GroupingWellPlaced(t, grouping, decimal)) {
    t.erase(std::remove(t.begin(), t.end(), grouping), t.end());
  } else if (decimal == ',' && t.find(',') == std::string::npos &&
             std::count(t.begin(), t.end(), '.') == 1) {
    return t;
  }
  if (decimal != '.') ReplaceFirst(t, decimal, '.');
  return t;
}

namespace {

// ParseNumber of a text already in the reader's form (decimal point ".", no
// grouping characters).
void ParseNumberText(std::string t, Extended& X, int& Code) {
  Extended v = 0;
  Code = ConvertReal(t, v);
  if (Code == 0) {
    X = v;
    return;
  }
  X = 0;
  if (t.find(':') == std::string::npos) return;
  // Hours (or degrees), minutes and seconds: h:m or h:m:s, units in brackets cut.
  size_t br = t.find('[');
  if (br != std::string::npos) t.erase(br);
  size_t c1 = t.find(':');
  if (c1 == std::string::npos) {
    Code = static_cast<int>(t.size() + 1);
    return;
  }
  Code = 0;
  long long h = 0, m = 0, s = 0;
  // A minus sign belongs to the whole time: -1:30 is an hour and a half
  // before, as the time format writes -1.5 (and -0:30 is half an hour before).
  const std::string hours = TrimText(t.substr(0, c1));
  const bool negative = !hours.empty() && hours[0] == '-';
  if (!ConvertInteger(hours, h)) {
    Code = static_cast<int>(c1 + 1);
    return;
  }
  std::string rest = t.substr(c1 + 1);
  size_t c2 = rest.find(':');
  std::string mText = c2 == std::string::npos ? rest : rest.substr(0, c2);
  if (!ConvertInteger(TrimText(mText), m)) {
    Code = static_cast<int>(c1 + 2);
    return;
  }
  if (c2 != std::string::npos && !ConvertInteger(TrimText(rest.substr(c2 + 1)), s)) {
    Code = static_cast<int>(c1 + c2 + 3);
    return;
  }
  if (negative) h = -h;
  X = static_cast<Extended>(h) + static_cast<Extended>(m) / 60 + static_cast<Extended>(s) / 3600;
  if (negative) X = -X;
}

}  // namespace

void ParseNumber(const std::string& S, Extended& X, int& Code) {
  ParseNumberText(NumberTextForReading(S), X, Code);
}

bool TryParsePointNumber(const std::string& S, Extended& X) {
  Extended v = 0;
  int code = 0;
  ParseNumberText(TrimText(S), v, code);
  if (code != 0) return false;
  X = v;
  return true;
}

std::string PointNumberText(const std::string& S) {
  const std::string t = NumberTextForReading(S);
  Extended v = 0;
  int code = 0;
  ParseNumberText(t, v, code);
  return code == 0 ? t : S;
}

std::string PointValueText(long double X) {
  if (IsInfinite(X)) return X < 0 ? "-INF" : "INF";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.15Lg", X);
  // The C library may have been given a locale with a decimal comma.
  std::string s = buffer;
  std::replace(s.begin(), s.end(), ',', '.');
  return s;
}

std::string PointNameText(const std::string& Name) {
  std::string s = Name;
  std::replace(s.begin(), s.end(), ';', ',');
  return s;
}

bool TryParseNumber(const std::string& S, Extended& X) {
  Extended v = 0;
  int code = 0;
  ParseNumber(S, v, code);
  if (code != 0) return false;
  X = v;
  return true;
}

// Unsigned decimals of at most 19 characters ("12", "0.5", "250.") are most
// of the numbers of an equations text: they are read without the copies of
// the general path. Mantissa and power of ten are exact, so their quotient is
// rounded once, to the value the general reader gives.
bool ReadPlainDecimal(std::string_view s, Extended& x) {
  if (s.empty() || s.size() > 19 || Settings.DecimalSeparator != '.' ||
      Settings.GroupingChar == '.' || s[0] == '.')
    return false;
  static constexpr Extended Powers[] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,
                                        1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L,
                                        1e14L, 1e15L, 1e16L, 1e17L, 1e18L};
  uint64_t m = 0;
  int decimals = -1;  // digits after the point; -1 before it
  for (const char c : s) {
    if (c >= '0' && c <= '9') {
      m = m * 10 + static_cast<uint64_t>(c - '0');
      if (decimals >= 0) ++decimals;
    } else if (c == '.' && decimals < 0) {
      decimals = 0;
    } else {
      return false;
    }
  }
  x = decimals > 0 ? static_cast<Extended>(m) / Powers[decimals] : static_cast<Extended>(m);
  return true;
}

Extended TextToValue(const std::string& S, bool& OK) {
  Extended plain = 0;
  if (ReadPlainDecimal(S, plain)) {
    OK = true;
    return plain;
  }
  std::string t = TrimText(S);
  RemoveBlanks(t);
  if (!t.empty() && t.back() == Settings.DecimalSeparator) t += '0';
  OK = true;
  t = UpperCase1252(t);
  if (t.rfind("INF", 0) == 0) return InfinityValue;
  if (t.rfind("-INF", 0) == 0) return -InfinityValue;
  Extended x = 0;
  if (TryParseNumber(t, x)) return x;
  OK = false;
  return BlankValue;
}

void TextToInteger(const std::string& S, int& N, bool& OK) {
  N = 0;
  OK = false;
  Extended x = 0;
  int code = 0;
  ParseNumber(S, x, code);
  if (code != 0) return;
  Extended r = std::nearbyint(x);  // ties to even, as the system's Round
  if (!(r >= -2147483648.0L && r <= 2147483647.0L)) return;
  N = static_cast<int>(r);
  OK = true;
}

int ParseInteger(const std::string& S, bool& OK) {
  // Read as every typed number is, whatever the grouping preference (which
  // only says how numbers are shown): grouping only where it groups, so
  // "1.000" under a decimal comma is a thousand here as in every other box,
  // and "1.5" in an integer box is refused, not 15.
  const std::string t = NumberTextForReading(S);
  long long v = 0;
  OK = ConvertInteger(t, v) && v >= -2147483648LL && v <= 2147483647LL;
  return OK ? static_cast<int>(v) : 0;
}

void ReadEditNumber(const std::string& Text, Extended& Value, bool& OK, int Kind, Extended Lo,
                    Extended Hi) {
  OK = true;
  std::string t = Text.empty() ? " " : Text;
  Extended v = 0;
  int code = 0;
  ParseNumber(t, v, code);
  if (Kind < 0 || code != 0) OK = false;
  if (OK) {
    switch (Kind) {
      case 1: OK = v > Lo; break;
      case 2: OK = v >= Lo; break;
      case 3:
      case 6: OK = Lo <= v && v <= Hi; break;
      case 4: OK = v <= Hi; break;
      case 5: OK = Lo < v && v < Hi; break;
      case 65: OK = Lo <= v && v < Hi; break;
      default: break;
    }
  }
  if (!OK) ThrottledBeep();
  Value = OK ? v : 0;
}

// ---- Small text helpers ---------------------------------------------------------

void RemoveThousandsSep(const std::string& S, std::string& R) {
  std::string out;
  out.reserve(S.size());
  for (char c : S)
    if (c != Settings.GroupingChar) out += c;
  R = out;
}

void RemoveDigitGrouping(const std::string& S, std::string& R) {
  for (char c : S)
    if (c != Settings.GroupingChar && Settings.NumberSyntaxChars.find(c) == std::string::npos) {
      R = S;
      return;
    }
  RemoveThousandsSep(S, R);
}

void LocalizeDecimalPoint(const std::string& S, std::string& R) {
  R = S;
  if (Settings.DecimalSeparator == ',') ReplaceFirst(R, '.', ',');
}

void IntToShortStr(int N, std::string& S, int MaxLen) {
  S = std::to_string(N);
  if (MaxLen >= 0 && S.size() > static_cast<size_t>(MaxLen)) S.resize(MaxLen);
}

void TrimShortString(std::string& S, int MaxLen) {
  S = TrimText(S);
  if (MaxLen >= 0 && S.size() > static_cast<size_t>(MaxLen)) S.resize(MaxLen);
}

bool IsBetweenNumberChars(int Pos, const std::string& S) {
  const int len = static_cast<int>(S.size());
  if (Pos >= 2 && Pos - 1 <= len) {
    char before = S[Pos - 2];
    if (std::string_view("0123456789+-").find(before) == std::string_view::npos) return false;
  }
  if (Pos >= 1 && Pos < len) {
    char after = S[Pos];
    if (std::string_view("0123456789E+-").find(after) == std::string_view::npos) return false;
  }
  return true;
}

TListDirective ListDirectiveAt(std::string_view text, size_t dollar) {
  if (dollar >= text.size() || text[dollar] != '$') return dlNone;
  std::string word;
  for (size_t i = dollar + 1; i < text.size() && word.size() < 6; ++i) {
    const char c = text[i];
    if (!std::isalpha(static_cast<unsigned char>(c))) break;
    word += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  if (word.rfind("INT", 0) == 0) return dlIntegralTable;
  if (word == "EXPORT" || word == "IMPORT") return dlExchange;
  if (word == "COMMON") return dlCommon;
  return dlNone;
}

bool DirectiveColonStays(TListDirective kind, char after) {
  if (kind == dlIntegralTable) return true;
  return kind == dlExchange && std::isalnum(static_cast<unsigned char>(after));
}

void ConvertDecimalSeparators(std::string& Text) {
  if (Settings.DecimalSeparator == Settings.FileDecimalSeparator) return;
  const char placeholder = '\x02';
  auto replaceAll = [&Text](char from, char to) {
    for (char& c : Text)
      if (c == from) c = to;
  };
  auto numberPass = [&Text, placeholder](char from, char to) {
    for (size_t i = 0; i < Text.size(); ++i)
      if (Text[i] == from)
        Text[i] = IsBetweenNumberChars(static_cast<int>(i + 1), Text) ? to : placeholder;
  };
  if (Settings.DecimalSeparator == '.') {
    numberPass(',', '.');
    replaceAll(placeholder, ',');
    replaceAll(';', ',');
    // A colon separates statements, except in an assignment ":=" and where a
    // list directive's argument holds it (the step of "$IntegralTable t:0,1",
    // the format of "$EXPORT 'x.csv' b:F2"), as in a document's text.
    const size_t lead = Text.find_first_not_of(" \t");
    const TListDirective list = lead == std::string::npos ? dlNone : ListDirectiveAt(Text, lead);
    for (size_t i = 0; i < Text.size(); ++i) {
      if (Text[i] != ':') continue;
      const char after = i + 1 < Text.size() ? Text[i + 1] : '\0';
      if (after == '=' || DirectiveColonStays(list, after)) continue;
      Text[i] = ';';
    }
  } else {
    replaceAll(';', ':');
    replaceAll(',', ';');
    numberPass('.', ',');
    replaceAll(placeholder, '.');
  }
}

}  // namespace kov
