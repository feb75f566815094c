// The text of a value in batch output: what printf's "%.18Lg" makes of a long
// double, byte for byte. printf works exactly in big numbers and costs a few
// thousand instructions a value, which a solution of many thousands of
// variables feels; the path below gets the same digits from one 64 x 128-bit
// product and hands every value whose 18th digit it cannot be sure of to
// printf.
#include <langinfo.h>

#include <array>
#include <cfenv>
#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/BatchSolve.h"

namespace kov {
namespace {

using u128 = unsigned __int128;

// Powers of ten 10^s for s in [MinScale, MaxScale] as Hi:Lo * 2^Exp, the
// 128-bit Hi:Lo (top bit set) cut off below: Hi:Lo * 2^Exp <= 10^s <
// (Hi:Lo + 1) * 2^Exp. Values of about 1E-320 to 1E+320 use them.
constexpr int MinScale = -340, MaxScale = 340;

struct TPow10 {
  uint64_t Hi = 0, Lo = 0;
  int Exp = 0;
};

// A whole number of 1,280 bits, enough for 10^340, and 2^1279 / 10^340 still
// has more than 128 bits.
constexpr int Words = 20;
using TBig = std::array<uint64_t, Words>;

// The top 128 bits of B (non-zero) cut off below; Exp is the power of two
// they stand for, less Shift.
constexpr TPow10 TopBits(const TBig& b, int shift) {
  int w = Words - 1;
  while (b[w] == 0) --w;
  const int top = 64 * w + 63 - __builtin_clzll(b[w]);  // the highest set bit
  // Bits top-127 .. top; below bit 0 they are zero.
  const auto bitsFrom = [&b](int low) {  // the 64 bits low .. low+63
    uint64_t v = 0;
    for (int i = 0; i < 64; ++i) {
      const int bit = low + i;
      if (bit >= 0 && bit < 64 * Words && ((b[bit / 64] >> (bit % 64)) & 1)) v |= uint64_t(1) << i;
    }
    return v;
  };
  TPow10 p;
  p.Hi = bitsFrom(top - 63);
  p.Lo = bitsFrom(top - 127);
  p.Exp = top - 127 - shift;
  return p;
}

constexpr std::array<TPow10, MaxScale - MinScale + 1> MakePowers() {
  std::array<TPow10, MaxScale - MinScale + 1> t{};
  // 10^s for s >= 0: the exact integer, times ten at each step.
  TBig up{};
  up[0] = 1;
  for (int s = 0; s <= MaxScale; ++s) {
    t[s - MinScale] = TopBits(up, 0);
    uint64_t carry = 0;
    for (uint64_t& w : up) {
      const u128 v = u128(w) * 10 + carry;
      w = uint64_t(v);
      carry = uint64_t(v >> 64);
    }
  }
  // 10^-s from floor(2^1279 / 10^s), divided by ten at each step (the floor
  // of a floor divided by ten is the floor of the whole quotient).
  TBig down{};
  down[Words - 1] = uint64_t(1) << 63;  // 2^1279
  for (int s = 0; s >= MinScale; --s) {
    t[s - MinScale] = TopBits(down, 64 * Words - 1);
    uint64_t rest = 0;
    for (int i = Words - 1; i >= 0; --i) {
      const u128 v = (u128(rest) << 64) | down[i];
      down[i] = uint64_t(v / 10);
      rest = uint64_t(v % 10);
    }
  }
  return t;
}

constexpr std::array<TPow10, MaxScale - MinScale + 1> Powers = MakePowers();
static_assert(Powers[0 - MinScale].Hi == uint64_t(1) << 63 && Powers[0 - MinScale].Lo == 0 &&
              Powers[0 - MinScale].Exp == -127);
static_assert(Powers[3 - MinScale].Hi == uint64_t(1000) << 54 && Powers[3 - MinScale].Exp == -118);

constexpr uint64_t Ten17 = 100000000000000000ULL, Ten18 = 1000000000000000000ULL;

// The nine decimal digits of V (below 10^9), leading zeros included, two at a time.
void WriteNineDigits(uint32_t v, char* d) {
  static constexpr char Pairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  d[0] = char('0' + v / 100000000);
  v %= 100000000;
  const uint32_t high = v / 10000, low = v % 10000;
  std::memcpy(d + 1, Pairs + 2 * (high / 100), 2);
  std::memcpy(d + 3, Pairs + 2 * (high % 100), 2);
  std::memcpy(d + 5, Pairs + 2 * (low / 100), 2);
  std::memcpy(d + 7, Pairs + 2 * (low % 100), 2);
}

// Writes the "%.18Lg" text of V into Out (64 bytes) and gives its
// length, or 0 where printf must make it: a value that is not finite, not
// normal or beyond 1E+-320, a value whose 18th digit lies within the error
// of the product from a rounding tie, or a program running under another
// rounding or another decimal point than printf's plain "." to nearest.
size_t FastValueText(long double v, char* out) {
  static_assert(LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384, "the x87 extended format");
  uint64_t m = 0;
  uint16_t signExp = 0;
  std::memcpy(&m, &v, 8);
  std::memcpy(&signExp, reinterpret_cast<const char*>(&v) + 8, 2);
  const int biased = signExp & 0x7FFF;
  char* p = out;
  if (signExp & 0x8000) *p++ = '-';
  if (biased == 0 && m == 0) {
    *p++ = '0';
    return size_t(p - out);
  }
  // Subnormal, infinite, not a number, or an encoding without its integer bit.
  if (biased == 0 || biased == 0x7FFF || !(m >> 63)) return 0;
  const int e2 = biased - 16383;  // 2^e2 <= |v| < 2^(e2+1)
  if (e2 < -1060 || e2 > 1060) return 0;
  if (std::fegetround() != FE_TONEAREST) return 0;
  const char* radix = nl_langinfo(RADIXCHAR);
  if (radix[0] != '.' || radix[1] != 0) return 0;

  // k = floor(e2 * log10(2)) (exact over this range), so 1 <= |v| / 10^k < 20:
  // the scaled value t = |v| * 10^(17-k) has 18 or 19 digits before its point.
  int k = (e2 * 78913) >> 18;
  uint64_t digits = 0;
  for (int round = 0;; ++round) {
    const TPow10& pw = Powers[17 - k - MinScale];
    // m * (Hi:Lo) in three words; t = that / 2^shift.
    const u128 lo = u128(m) * pw.Lo, hi = u128(m) * pw.Hi;
    const u128 mid = (lo >> 64) + uint64_t(hi);
    const u128 top = ((hi >> 64) + (mid >> 64)) << 64 | uint64_t(mid);  // without the lowest word
    const int shift = 63 - e2 - pw.Exp - 64;  // of Top
    if (shift < 64 || shift >= 128) return 0;  // 65 to 72 where the above holds
    const uint64_t whole = uint64_t(top >> shift);
    // The fraction's first 64 bits. The cut-off power makes the product fall
    // short of t by less than m * 2^-(shift + 64) < 2^-shift <= 2^-64; the
    // word left out and the bits below these 64 lose less than 2^-64 each:
    // t's fraction lies in [fraction, fraction + 3 * 2^-64). The rounding is
    // certain unless that comes near one half; a far wider margin is kept.
    const uint64_t fraction = uint64_t((top << (128 - shift)) >> 64);
    if (whole >= Ten18) {  // |v| / 10^k >= 10: one digit more
      if (round > 0) return 0;
      ++k;
      continue;
    }
    const int64_t fromHalf = int64_t(fraction - (uint64_t(1) << 63));
    if (fromHalf > -4096 && fromHalf < 4096) return 0;
    digits = whole + (fromHalf > 0 ? 1 : 0);
    break;
  }
  if (digits < Ten17) return 0;  // cannot be: t >= 10^17 - 2^-63
  int x = k;  // the decimal exponent of the rounded value
  if (digits == Ten18) {
    digits = Ten17;
    ++x;
  }
  // The digits and room behind them: the copies below are of a fixed size
  // (cheaper than one of the length wanted), which the length given back cuts.
  char d[40] = {};
  WriteNineDigits(uint32_t(digits / 1000000000), d);
  WriteNineDigits(uint32_t(digits % 1000000000), d + 9);
  int n = 18;  // "%g" drops the zeros that end the digits
  while (d[n - 1] == '0') --n;
  if (x < -4 || x >= 18) {
    *p++ = d[0];
    if (n > 1) {
      *p++ = '.';
      std::memcpy(p, d + 1, 17);
      p += n - 1;
    }
    *p++ = 'e';
    *p++ = x < 0 ? '-' : '+';
    const int ax = x < 0 ? -x : x;  // at most 320: two or three digits
    if (ax >= 100) *p++ = char('0' + ax / 100);
    *p++ = char('0' + ax / 10 % 10);
    *p++ = char('0' + ax % 10);
  } else if (x >= 0) {
    std::memcpy(p, d, 18);
    p += x + 1;
    if (n > x + 1) {
      *p++ = '.';
      std::memcpy(p, d + x + 1, 18);
      p += n - x - 1;
    }
  } else {
    std::memcpy(p, "0.000000", 8);
    p += 1 - x;
    std::memcpy(p, d, 18);
    p += n;
  }
  return size_t(p - out);
}

}  // namespace

std::string BatchValueText(long double value) {
  // Scripts compare these texts: zero is printed one way, never as "-0".
  if (value == 0) value = 0;
  char buf[64];
  const size_t n = FastValueText(value, buf);
  if (n > 0) return std::string(buf, n);
  std::snprintf(buf, sizeof buf, "%.18Lg", value);
  return buf;
}

}  // namespace kov
