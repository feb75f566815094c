// The value text of batch output is printf's "%.18Lg" of the long double,
// byte for byte, but for zero, which is "0" whatever its sign: checked against a few values worked out by hand and against
// the C library's printf on a large set of ordinary and hard values.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "app/BatchSolve.h"

using kov::BatchValueText;

namespace {

std::string PrintfText(long double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.18Lg", v == 0 ? 0.0L : v);
  return buf;
}

long double FromBits(uint64_t mantissa, uint16_t signExponent) {
  long double v = 0;
  std::memcpy(&v, &mantissa, 8);
  std::memcpy(reinterpret_cast<char*>(&v) + 8, &signExponent, 2);
  return v;
}

std::string Bits(long double v) {
  uint64_t m = 0;
  uint16_t se = 0;
  std::memcpy(&m, &v, 8);
  std::memcpy(&se, reinterpret_cast<const char*>(&v) + 8, 2);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04x:%016llx", se, static_cast<unsigned long long>(m));
  return buf;
}

// Compares one value; counts and shows the first few that differ.
struct TSweep {
  long count = 0, differ = 0;
  void Check(long double v) {
    ++count;
    const std::string want = PrintfText(v), got = BatchValueText(v);
    if (got != want && ++differ <= 10)
      ADD_FAILURE() << Bits(v) << ": printf " << want << ", batch text " << got;
  }
  // V and the values one and two steps of the format beside it.
  void CheckAround(long double v) {
    long double below = v, above = v;
    Check(v);
    for (int i = 0; i < 2; ++i) {
      below = std::nextafter(below, -std::numeric_limits<long double>::infinity());
      above = std::nextafter(above, std::numeric_limits<long double>::infinity());
      Check(below);
      Check(above);
    }
  }
};

// One value of a kind that tests a part of the conversion.
long double HardValue(std::mt19937_64& rng, int kind) {
  const uint64_t r = rng(), sign = (r & 1) ? 0x8000 : 0;
  const uint64_t top = uint64_t(1) << 63;
  switch (kind) {
    case 0:  // any bits: sub-normal, infinite, not-a-number and invalid encodings too
      return FromBits(rng(), uint16_t(r >> 16));
    case 1:  // any normal value whose power of two is within about 1E+-320
      return FromBits(rng() | top, uint16_t(sign | (16383 - 1070 + (r >> 20) % 2141)));
    case 2:  // the sizes engineering values have
      return FromBits(rng() | top, uint16_t(sign | (16383 - 70 + (r >> 20) % 141)));
    case 3: {  // a whole number of up to 64 bits
      const uint64_t n = rng() >> ((r >> 8) % 64);
      return (sign ? -1.0L : 1.0L) * static_cast<long double>(n);
    }
    case 4: {
      // An exact tie of the 18th digit: an odd number o times 2^-j whose
      // decimal digits o * 5^j are 19 and end in 5, or one step beside it.
      const int j = int((r >> 8) % 28);  // 5^27 < 10^19
      uint64_t five = 1;
      for (int i = 0; i < j; ++i) five *= 5;
      uint64_t o = 0;
      if (j == 0) {
        o = 10 * (100000000000000000ULL + rng() % 900000000000000000ULL) + 5;
      } else {
        const uint64_t low = 1000000000000000000ULL / five + 1, high = 9999999999999999999ULL / five;
        o = low + rng() % (high - low + 1);
        if (o % 2 == 0) o = o < high ? o + 1 : o - 1;
      }
      long double v = std::ldexp(static_cast<long double>(o), -j);
      const int step = int((r >> 40) % 3);
      if (step == 1) v = std::nextafter(v, 0.0L);
      if (step == 2) v = std::nextafter(v, 1e30L);
      return sign ? -v : v;
    }
    default: {
      // The long double nearest to a decimal tie (18 digits and a 5), or to a
      // decimal number of up to 21 digits, mostly within 1E+-330 and now and
      // then anywhere.
      char text[64];
      const int digits = 17 + int((r >> 8) % 5);
      int n = 0;
      text[n++] = char('1' + rng() % 9);
      text[n++] = '.';
      for (int i = 1; i < digits; ++i) text[n++] = char('0' + rng() % 10);
      if (digits == 17) text[n++] = '5';
      const int exponent = (r >> 60) ? int((r >> 16) % 661) - 330 : int((r >> 16) % 9860) - 4940;
      std::snprintf(text + n, sizeof text - size_t(n), "e%d", exponent);
      const long double v = std::strtold(text, nullptr);
      return sign ? -v : v;
    }
  }
}

TEST(BatchValueText, HandWorkedValues) {
  struct TCase {
    long double Value;
    const char* Text;
  } const cases[] = {
      {0.0L, "0"},
      {-0.0L, "0"},
      {1.0L, "1"},
      {-2.5L, "-2.5"},
      {0.1L, "0.1"},  // 0.1000000000000000000013553 to 18 digits
      {1.0L / 3.0L, "0.333333333333333333"},
      {2.0L / 3.0L, "0.666666666666666667"},
      {0.0001L, "0.0001"},
      {0.00001L, "1e-05"},
      {123456789012345678.0L, "123456789012345678"},
      {1e18L, "1e+18"},
      {18446744073709551616.0L, "1.84467440737095516e+19"},  // 2^64
      // Ties of the 18th digit go to the even digit.
      {1000000000000000005.0L, "1e+18"},
      {1000000000000000015.0L, "1.00000000000000002e+18"},
      {100000000000000000.5L, "100000000000000000"},
      {100000000000000001.5L, "100000000000000002"},
      {999999999999999999.5L, "1e+18"},
      {LDBL_MAX, "1.18973149535723177e+4932"},      // 1.189731495357231765021e+4932
      {LDBL_MIN, "3.36210314311209351e-4932"},      // 3.362103143112093506263e-4932
      {LDBL_TRUE_MIN, "3.6451995318824746e-4951"},  // 3.645199531882474602528e-4951
      {std::numeric_limits<long double>::infinity(), "inf"},
      {-std::numeric_limits<long double>::infinity(), "-inf"},
  };
  for (const TCase& c : cases) EXPECT_EQ(BatchValueText(c.Value), c.Text) << Bits(c.Value);
}

TEST(BatchValueText, AgreesWithPrintfOnEveryPowerOfTwoAndTenAndTheirNeighbours) {
  // Every one from 1E-400 to 1E+400; far out, where the values are few and
  // slow to print, one in 25.
  TSweep sweep;
  for (int e = LDBL_MIN_EXP - LDBL_MANT_DIG; e < LDBL_MAX_EXP; ++e)
    if ((e > -1400 && e < 1400) || e % 25 == 0) sweep.CheckAround(std::ldexp(1.0L, e));
  for (int e = LDBL_MIN_10_EXP - 20; e <= LDBL_MAX_10_EXP; ++e) {
    if ((e < -400 || e > 400) && e % 25 != 0) continue;
    char text[16];
    std::snprintf(text, sizeof text, "1e%d", e);
    sweep.CheckAround(std::strtold(text, nullptr));
  }
  sweep.CheckAround(LDBL_MAX);
  sweep.CheckAround(LDBL_MIN);
  sweep.CheckAround(LDBL_TRUE_MIN);
  sweep.CheckAround(0.0L);
  EXPECT_EQ(sweep.differ, 0) << "of " << sweep.count;
}

// Values of every kind above, as many as the second or two of the fast
// tests allows; KOV_VALUE_TEXT_SWEEP=N (millions) runs longer by hand.
TEST(BatchValueText, AgreesWithPrintfOnRandomAndHardValues) {
  long values = 600000;
  if (const char* more = std::getenv("KOV_VALUE_TEXT_SWEEP")) values = std::atol(more) * 1000000L;
  std::mt19937_64 rng(20261214);
  TSweep sweep;
  for (long i = 0; i < values && sweep.differ < 10; ++i) sweep.Check(HardValue(rng, int(i % 6)));
  EXPECT_EQ(sweep.differ, 0) << "of " << sweep.count;
}

}  // namespace
