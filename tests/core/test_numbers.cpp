// Number formatting and parsing. Expected texts are worked out by hand from
// the formatting rules (decimals, exponent digits, the automatic choice), not
// taken from the program's output.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/Globals.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"

using namespace kov;

namespace {

// Every test starts from the point convention without grouping and restores
// the settings it changes.
class NumbersTest : public ::testing::Test {
 protected:
  // Settings and Run are globals shared by the tests, so both are put back to their defaults here.
  // Run needs its namespace because testing::Test has a member function of the same name, which
  // would be found first inside the fixture.
  void SetUp() override {
    Settings.Reset();
    kov::Run.Reset();
  }
  // Resetting again afterwards keeps a changed separator, a grouping preference or a recorded
  // error from reaching whatever test runs next in the same program.
  void TearDown() override { SetUp(); }
};

// Short builders that keep the tables below readable. The argument is the digit count, narrowed to
// the 16 bits handed to MakeFormat, so it has to stay small.
TDisplayFormat F(int d) { return MakeFormat(fkFixed, static_cast<int16_t>(d)); }
TDisplayFormat E(int d) { return MakeFormat(fkExponential, static_cast<int16_t>(d)); }
TDisplayFormat G(int d) { return MakeFormat(fkEngineering, static_cast<int16_t>(d)); }
TDisplayFormat T(int d) { return MakeFormat(fkTime, static_cast<int16_t>(d)); }
// The automatic kind carries no digit count of its own; its precision comes from
// Settings.AutoFormatDigits.
TDisplayFormat A() { return MakeFormat(fkAutomatic, 0); }

// The last field is printed only on failure and says which rule the row covers.
struct FormatCase {
  Extended x;
  TDisplayFormat fmt;
  const char* expected;
  const char* why;
};

}  // namespace

// Two rows traced: 0.000123 is 1.23E-4, and engineering form lowers the exponent to the next
// multiple of 3, -6, so the mantissa grows by 100 to 123.000. For 1.999999 hours the fraction is
// 3599.9964 seconds, which rounds to 3600 and has to carry through the minutes into the hours,
// giving 2:00:00 and not 1:59:60.
TEST_F(NumbersTest, FixedExponentialEngineeringAndTime) {
  const FormatCase cases[] = {
      {1.0L / 3, F(4), "0.3333", "rounded to 4 decimals"},
      {2.0L / 3, F(2), "0.67", "rounds up"},
      {1234.5678L, F(0), "1235", "no point with 0 decimals"},
      {-0.001L, F(2), "0.00", "a negative value that rounds to zero loses its sign"},
      {0.000123L, E(3), "1.230E-04", "two exponent digits kept"},
      {1.5E123L, E(2), "1.50E+123", "three exponent digits"},
      {1.0E+1234L, E(2), "1.00E+1234", "four exponent digits"},
      {-1.0E-996L, E(1), "-1.0E-996", "three exponent digits, negative"},
      {1234, E(0), "1E+03", "point and decimal dropped with 0 digits"},
      {-2.5E-7L, E(1), "-2.5E-07", "negative mantissa and exponent"},
      {0.000123L, G(3), "123.000E-6", "exponent -4 becomes -6"},
      {12345, G(3), "12.345E3", "exponent 4 becomes 3"},
      {1234, G(3), "1.234E+03", "exponent a multiple of 3 keeps the E text"},
      {1.5L, T(1), "1:30", "hours and minutes"},
      {1.999999L, T(2), "2:00:00", "60 seconds carry into minutes and hours"},
      {-1.5L, T(2), "-1:30:00", "sign in front"},
      {0.25L, T(0), "0:15", "digits clamped to 1"},
      {0.25L, T(5), "0:15:00", "digits clamped to 2"},
      {10.51L, T(2), "10:30:36", "seconds rounded"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatNumber(c.x, c.fmt), c.expected) << c.why;
}

TEST_F(NumbersTest, AutomaticFormatWithFourDigits) {
  const FormatCase cases[] = {
      {0, A(), "0", "zero: F 2 then zeros and point stripped"},
      {123456, A(), "123456", "d below 0 and X above 10^4: no decimals"},
      {0.001L, A(), "0.001", "7 decimals, trailing zeros stripped"},
      {2E7L, A(), "2.000E+07", "above 1E6: E with 3 decimals"},
      {1E-7L, A(), "1.000E-07", "below 1E-6: E with 3 decimals"},
      {1.5E-7L, A(), "1.500E-07", "E keeps its trailing zeros"},
      {1.0L / 3, A(), "0.3333", "d = trunc(4 + 0.477) = 4"},
      {2.0L / 3, A(), "0.6667", "rounded"},
      {12.5L, A(), "12.5", "d = 2, trailing zero stripped"},
      {123.456L, A(), "123.5", "d = trunc(4 - 2.0916) = 1"},
      {-2.5L, A(), "-2.5", "negative"},
      {1000, A(), "1000", "d = trunc(4 - 3.00012) = 0"},
      {999999, A(), "999999", "just under the E threshold"},
      {1000001, A(), "1.000E+06", "just over it"},
      {9.99995L, A(), "10", "rounds up to 10.00, zeros and point stripped"},
      {0.99996L, A(), "1", "rounds up to 1.0000"},
      {1E-1000L, A(), "0", "below 9.99999E-997 counts as zero"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatNumber(c.x, c.fmt), c.expected) << c.why;
}

// Below 1 the automatic choice gives as many decimals as show the digits
// asked for; a power of ten is no exception (0.0100 beside 0.0500, not 0.01000).
TEST_F(NumbersTest, AutomaticDecimalsBelowOneShowTheSignificantDigits) {
  const struct {
    long double x;
    int decimals;
  } cases[] = {{0.05L, 4}, {0.01L, 4}, {0.0100001L, 4}, {0.0099L, 5}, {0.1L, 3},
               {0.2L, 3},  {0.001L, 5}, {0.5L, 3},      {0.999L, 3}, {-0.01L, 4}};
  for (const auto& c : cases) {
    TDisplayFormat f;
    // The digit count is passed in here, so the setting has no influence. With 3 digits, 0.0099
    // needs 5 decimals to read 0.00990, while 0.01 needs only 4 to read 0.0100. The sign plays no
    // part: -0.01 gets 4 as well.
    AutoFormat(f, 3, c.x);
    EXPECT_EQ(f.Kind, fkFixed) << static_cast<double>(c.x);
    EXPECT_EQ(f.Digits, c.decimals) << static_cast<double>(c.x);
  }
}

TEST_F(NumbersTest, AutomaticDigitsFollowAutoFormatDigits) {
  // Six digits give 1/3 six decimals, trunc(6 + 0.477), and give the exponential form five, since
  // the digit before the point counts as one of the six.
  Settings.AutoFormatDigits = 6;
  EXPECT_EQ(FormatNumber(1.0L / 3, A()), "0.333333");
  EXPECT_EQ(FormatNumber(2E7L, A()), "2.00000E+07");
}

// The units check writes whole constants and exponents as their digits
// without the formatter; the automatic format must read them so at every
// digit setting, up to a million (above it the E form takes over).
TEST_F(NumbersTest, WholeNumbersUpToAMillionReadAsTheirDigits) {
  const struct {
    long double x;
    const char* text;
  } cases[] = {{0, "0"},         {-0.0L, "0"},      {1, "1"},           {7, "7"},          {-17, "-17"},
               {100, "100"},     {65536, "65536"},  {999999, "999999"}, {1000000, "1000000"},
               {-1000000, "-1000000"}};
  // Low and high settings fail in different ways. At 1 digit, 65536 has to keep its five digits
  // and not be rounded to one; at 10 digits, the decimals added to 7 have to be stripped again.
  // Negative zero has to come out without its sign.
  for (int digits = 1; digits <= 10; ++digits) {
    Settings.AutoFormatDigits = digits;
    for (const auto& c : cases) EXPECT_EQ(FormatNumberPlain(c.x, A()), c.text) << "digits " << digits;
  }
}

TEST_F(NumbersTest, SpecialValues) {
  // The string kind is in the list because the infinity test has to come before the value is taken
  // as an index into the string constants.
  for (TDisplayFormat f : {F(2), E(3), G(2), T(1), A(), MakeFormat(fkString, 0)}) {
    EXPECT_EQ(FormatNumber(BlankValue, f), "infinity") << int(f.Kind);
    EXPECT_EQ(FormatNumber(InfinityValue, f), "infinity") << int(f.Kind);
    EXPECT_EQ(FormatNumber(-BlankValue, f), "-infinity") << int(f.Kind);
  }
  EXPECT_EQ(FormatNumber(NotDefinedValue, A()), "not defined");
  // Only the automatic format knows "not defined": 9.99999 rounds to 10.000.
  EXPECT_EQ(FormatNumber(NotDefinedValue, E(3)), "-1.000E-996");
  // A magnitude this small counts as zero in the exponential format too, so the exponent shown is
  // +00.
  EXPECT_EQ(FormatNumber(1E-1000L, E(2)), "0.00E+00");
}

TEST_F(NumbersTest, NaNGivesTextAndError100) {
  std::string s;
  // A NaN does not stop the caller: the text is still filled in and the failure is recorded in
  // Run, which TearDown clears again.
  FloatToText(s, F(2), std::nanl(""));
  EXPECT_EQ(s, "NaN");
  EXPECT_EQ(kov::Run.ErrorCode, 100);
  EXPECT_EQ(kov::Run.ErrorText, "Exception");
}

TEST_F(NumbersTest, StringKindShowsTheStringConstant) {
  // The index handed out by the table is used, and the limits below come from Count(), so the test
  // holds however many constants are already stored.
  const int i = AddStringConstant("pressure gauge");
  const TDisplayFormat s = MakeFormat(fkString, 0);
  EXPECT_EQ(FormatNumber(i, s), "pressure gauge");
  EXPECT_EQ(FormatNumber(i - 0.2L, s), "pressure gauge") << "the index is rounded";
  // The upper limit is compared before rounding: Count() + 0.2 would round to a valid index, yet
  // it is refused. Indexes start at 1, so 0 is refused as well.
  EXPECT_EQ(FormatNumber(Workspace.StringConstants.Count() + 0.2L, s), "??") << "above the count";
  EXPECT_EQ(FormatNumber(0, s), "??");
  EXPECT_EQ(FormatNumber(-3, s), "??");
  EXPECT_EQ(FormatNumber(Workspace.StringConstants.Count() + 1, s), "??");
}

TEST_F(NumbersTest, DigitGroupingAndDecimalComma) {
  Settings.Preferences.ThousandsSeparator = 1;
  EXPECT_EQ(FormatNumber(1234567.891L, F(2)), "1,234,567.89");
  EXPECT_EQ(FormatNumber(-1234, F(0)), "-1,234");
  EXPECT_EQ(FormatNumber(-123, F(0)), "-123");
  EXPECT_EQ(FormatNumber(123456, A()), "123,456");
  EXPECT_EQ(FormatNumber(1234, E(3)), "1.234E+03") << "exponential texts have one leading digit";
  // The plain form turns grouping off for the length of the call. If it did not put the preference
  // back, each number shown afterwards would lose its separators.
  EXPECT_EQ(FormatNumberPlain(1234567, F(0)), "1234567") << "plain form for texts read back";
  EXPECT_TRUE(DigitGroupingOn()) << "the plain form restores the preference";
  EXPECT_EQ(FormatNumber(1.5L, T(1)), "1:30");
  // This changes the grouping character along with the decimal one, so the same value now has
  // points between its groups and a comma before its decimals.
  SetDecimalSeparator(',');
  EXPECT_EQ(FormatNumber(1234567.891L, F(2)), "1.234.567,89");
  EXPECT_EQ(FormatNumber(0.5L, A()), "0,5");
  // The decimal comma does not depend on grouping; it is also used inside an exponential text.
  Settings.Preferences.ThousandsSeparator = 0;
  EXPECT_EQ(FormatNumber(1.5E-7L, A()), "1,500E-07");
}

TEST_F(NumbersTest, InsertDigitGroupingRules) {
  Settings.Preferences.ThousandsSeparator = 1;
  struct Case { const char* in; const char* out; } cases[] = {
      {"-1234.5678", "-1,234.5678"}, {"-123", "-123"}, {"123456", "123,456"},
      {"12345E3", "12,345E3"},       {"infinity", "infinity"}, {"-INF", "-INF"},
      {"1.5E+10", "1.5E+10"},        {"", ""},
  };
  for (auto c : cases) {
    std::string r;
    // Only the digits ahead of the point or exponent are grouped, counted from the right. The sign
    // is not a digit: -123 must not become -,123. Texts without digits, and the empty text, pass
    // through unchanged.
    InsertDigitGrouping(c.in, r);
    EXPECT_EQ(r, c.out) << c.in;
  }
  Settings.Preferences.ThousandsSeparator = 0;
  std::string r;
  InsertDigitGrouping("123456", r);
  EXPECT_EQ(r, "123456");
}

TEST_F(NumbersTest, HugeFixedValuesDoNotOverrunTheTextLength) {
  // Written out, 1E300 with two decimals takes 301 digits, a point and 2 more characters, 304 in
  // all and over the 255 allowed. The exponential form with the same number of decimals takes its
  // place.
  std::string s = FormatNumber(1E300L, F(2));
  EXPECT_LE(s.size(), 255u);
  EXPECT_EQ(s, "1.00E+300");
}

// Both functions get the same digit count, 4, and differ at the ends of the range. For 1E-7 the
// automatic choice turns exponential with 4 - 1 = 3 decimals, while the axis choice stays fixed
// and limits the decimals to 4 + 1 = 5. For 2E7 the axis choice still stays fixed, with no
// decimals.
TEST_F(NumbersTest, AutoAndAxisFormatChoices) {
  struct Case { Extended x; int kind, digits; bool axis; } cases[] = {
      {0, fkFixed, 2, false},         {1E-7L, fkExponential, 3, false},
      {0.001L, fkFixed, 6, false},    {2E7L, fkExponential, 3, false},  // 0.001000: four digits
      {0, fkFixed, 2, true},          {1E-9L, fkExponential, 3, true},
      {1E-7L, fkFixed, 5, true},      // d = 11 > 4: the axis rule gives Digits + 1
      {0.001L, fkFixed, 5, true},     {2E7L, fkFixed, 0, true},  // no upper threshold
  };
  for (auto c : cases) {
    TDisplayFormat f;
    if (c.axis)
      AutoAxisFormat(f, 4, c.x);
    else
      AutoFormat(f, 4, c.x);
    EXPECT_EQ(f.Kind, c.kind) << double(c.x) << (c.axis ? " axis" : "");
    EXPECT_EQ(f.Digits, c.digits) << double(c.x) << (c.axis ? " axis" : "");
  }
}

TEST_F(NumbersTest, ParseNumberReadsDecimalTextExactly) {
  struct Case { const char* text; Extended value; } cases[] = {
      {"1.5E3", 1500.0L},        {"1.5e+3", 1500.0L},        {"-2.25", -2.25L},
      {"+7", 7.0L},              {"  2.5  ", 2.5L},          {".5", 0.5L},
      {"5.", 5.0L},              {"0.1", 0.1L},              {"1,234.5", 1234.5L},
      {"123456789.123456789", 123456789.123456789L},         {"1E-4000", 1E-4000L},
      {"1E4000", 1E4000L},       {"9.99E3998", BlankValue},  {"-1E-7", -1E-7L},
  };
  for (auto c : cases) {
    // Neither start value is an expected result, so a call that leaves one of them unwritten
    // fails.
    Extended x = -1;
    int code = -1;
    // Exact comparison matters for texts such as 0.1: where long double is wider than double, a
    // value that passed through double on the way would differ from 0.1L.
    ParseNumber(c.text, x, code);
    EXPECT_EQ(code, 0) << c.text;
    EXPECT_EQ(x, c.value) << c.text;  // exact: the nearest extended value
  }
}

TEST_F(NumbersTest, ParseNumberRejectsMalformedText) {
  struct Case { const char* text; int code; } cases[] = {
      {"abc", 1}, {"1.2.3", 4}, {"12x", 3}, {"", 1}, {"-", 1}, {"1E", 2},
      {"1E+", 2}, {"1 5", 2},   {"INF", 1}, {"1E5000", 6},
  };
  for (auto c : cases) {
    Extended x = 0;
    int code = 0;
    // The code is a position counted from 1. In 1.2.3 the second point is character 4, and in 12x
    // the x is character 3. An exponent without digits is reported at its E, position 2, for both
    // 1E and 1E+. 1E5000 is well formed but too large, and reports its last character, 6.
    ParseNumber(c.text, x, code);
    EXPECT_EQ(code, c.code) << c.text;
    Extended kept = 42;
    EXPECT_FALSE(TryParseNumber(c.text, kept)) << c.text;
    EXPECT_EQ(kept, 42) << "TryParseNumber writes X only on success";
  }
}

TEST_F(NumbersTest, ParseNumberReadsHoursMinutesSeconds) {
  Extended x = 0;
  int code = -1;
  // Hours, minutes and seconds add up to 10 + 30/60 + 36/3600 = 10.51. Doubles near 10.51 lie
  // about 1.8e-15 apart, so the tolerance of 1e-15 leaves no room for even the neighbouring value.
  ParseNumber("10:30:36", x, code);
  EXPECT_EQ(code, 0);
  EXPECT_NEAR(double(x), 10.51, 1e-15);
  ParseNumber("1:30 [h]", x, code);
  EXPECT_EQ(code, 0);
  EXPECT_NEAR(double(x), 1.5, 1e-15);
  // A minus sign holds for the whole time, as the time format writes it:
  // -(1 + 30/60) and -(0 + 30/60 + 36/3600).
  struct Signed { const char* text; double value; } negatives[] = {
      {"-1:30", -1.5}, {"-0:30", -0.5}, {"-10:30:36", -10.51}, {" -2:15 [h]", -2.25}};
  for (const Signed& c : negatives) {
    // For -0:30 the sign has to be taken from the text, because the hour part is zero and cannot
    // carry it. Applied to the hours alone, it would also turn -1:30 into -1 + 0.5 = -0.5.
    ParseNumber(c.text, x, code);
    EXPECT_EQ(code, 0) << c.text;
    EXPECT_NEAR(double(x), c.value, 1e-15) << c.text;
  }
  // Each part needs digits and nothing else, so an empty hour or minute part is refused as well.
  // Only a nonzero code is required here, not a particular position.
  for (const char* bad : {"5:3x", ":30", "1:", "1:2:x", "a:30"}) {
    ParseNumber(bad, x, code);
    EXPECT_NE(code, 0) << bad;
  }
}

TEST_F(NumbersTest, ParseNumberUnderDecimalComma) {
  // One call has to update the grouping character and the set of number characters together;
  // parsing relies on the two agreeing with the separator.
  SetDecimalSeparator(',');
  EXPECT_EQ(Settings.GroupingChar, '.');
  EXPECT_EQ(Settings.NumberSyntaxChars, "0123456789,E+-");
  Extended x = 0;
  int code = -1;
  // The point groups here and is dropped, and the comma starts the decimals: 1234.5.
  ParseNumber("1.234,5", x, code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(x, 1234.5L);
  ParseNumber("2,5", x, code);
  EXPECT_EQ(x, 2.5L);
}

// What a dialog field or a pasted cell holds, read under either separator.
// Under a decimal comma a point is grouping only where grouping puts it; a
// point anywhere else is a decimal point, so a number written elsewhere
// ("6.5", the report dialog's own default) is never read as 65.
TEST_F(NumbersTest, FieldNumbersUnderEitherSeparator) {
  // Under a decimal comma, 1.000 has a full group of three after the point and reads as 1000.
  // 0.125 has three digits too, but a group cannot follow a lone zero, so it stays a decimal;
  // 1.000E-04 stays one because of its exponent. The reverse does not hold: under a decimal point,
  // 2,5 and 0,125 are refused, not read as decimals.
  struct Case {
    char sep;
    bool grouping;
    const char* text;
    bool ok;
    Extended value;
  } cases[] = {
      {',', false, "6.5", true, 6.5L},         {',', false, "1.0", true, 1},
      {',', false, "55.75", true, 55.75L},     {',', false, "0.125", true, 0.125L},
      {',', false, "-0.5", true, -0.5L},       {',', false, "1234.5", true, 1234.5L},
      {',', false, "1.5E-3", true, 0.0015L},   {',', false, "1.000E-04", true, 1E-4L},
      {',', false, "6,5", true, 6.5L},         {',', false, "45,25", true, 45.25L},
      {',', false, "1.000", true, 1000},       {',', true, "12.345,5", true, 12345.5L},
      {',', true, "1.234.567", true, 1234567}, {',', false, "1.2.3", false, 0},
      {',', false, "1,2.3", false, 0},         {',', false, "1.23,4", false, 0},
      {'.', false, "2,5", false, 0},           {'.', false, "12,34", false, 0},
      {'.', false, "1,234.5", true, 1234.5L},  {'.', false, "6.5", true, 6.5L},
      {'.', false, "0,125", false, 0},
  };
  for (const Case& c : cases) {
    // Both settings are written for each row, since the previous row may have left the other
    // convention in place.
    SetDecimalSeparator(c.sep);
    Settings.Preferences.ThousandsSeparator = c.grouping ? 1 : 0;
    Extended x = -1;
    EXPECT_EQ(TryParseNumber(c.text, x), c.ok) << c.text << " under " << c.sep;
    if (c.ok) {
      EXPECT_EQ(x, c.value) << c.text << " under " << c.sep;
    }
    bool ok = !c.ok;
    // TextToValue has to accept and refuse the same texts as TryParseNumber. The flag starts
    // inverted so that it must be written.
    const Extended v = TextToValue(c.text, ok);
    EXPECT_EQ(ok, c.ok) << c.text << " under " << c.sep << " (TextToValue)";
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text << " under " << c.sep << " (TextToValue)";
    }
  }
}

// The window program takes its decimal separator from the user's locale and
// puts the C library's numbers back to "C": printf and strtod then write and
// read points whatever the locale, while the program shows commas.
TEST_F(NumbersTest, AdoptingTheUserLocaleKeepsTheCLibraryNumbersC) {
  // Copied into a string because the pointer setlocale returns may be overwritten by the next
  // call.
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  // A failed setlocale returns null and changes nothing, so skipping here leaves no locale to
  // restore.
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no decimal-comma locale here";
  // The call reads the separator from the active locale first and then sets the C library's
  // numbers back, which is why the comma is remembered while snprintf and strtod below use points.
  AdoptUserLocaleNumbers();
  EXPECT_EQ(LocaleDecimalSeparator(), ',');
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", 2.5);
  EXPECT_STREQ(buf, "2.50");
  EXPECT_EQ(std::strtod("2.5", nullptr), 2.5);
  // Back as the engine tests run: the "C" locale adopted, a point.
  std::setlocale(LC_NUMERIC, before.c_str());
  // Adopting a second time is needed because restoring the C library's locale alone would leave
  // the remembered comma in place.
  AdoptUserLocaleNumbers();
  EXPECT_EQ(LocaleDecimalSeparator(), '.');
}

// More lenient than ParseNumber, which refuses INF and the inner space in "1 5": here infinity is
// accepted in several spellings, and " 1 000 " is 1000. Refused text gives BlankValue with the
// flag false, so callers have to check the flag.
TEST_F(NumbersTest, TextToValue) {
  struct Case { const char* text; Extended value; bool ok; } cases[] = {
      {"-inf", -InfinityValue, true}, {"INF", InfinityValue, true},
      {"Infinity", InfinityValue, true}, {"12.", 12, true},
      {" 1 000 ", 1000, true},        {"1,000.5", 1000.5L, true},
      {"abc", BlankValue, false},     {"", BlankValue, false},
      {"1.5e3", 1500, true},
  };
  for (auto c : cases) {
    bool ok = !c.ok;
    EXPECT_EQ(TextToValue(c.text, ok), c.value) << c.text;
    EXPECT_EQ(ok, c.ok) << c.text;
  }
  SetDecimalSeparator(',');
  bool ok = false;
  // A trailing separator without decimals is accepted under the comma, just as 12. is under the
  // point.
  EXPECT_EQ(TextToValue("12,", ok), 12);
  EXPECT_TRUE(ok);
}

// Plain decimals are read by a short path: each must be the value the C
// library's reader gives (correctly rounded), bit for bit, and a decimal
// point that is the grouping character must still be read as grouping.
TEST_F(NumbersTest, PlainDecimalsAreReadExactly) {
  // The longest entries have nineteen digits. Even the largest such number, 9999999999999999999,
  // fits an unsigned 64-bit integer.
  const char* texts[] = {"0",   "7",         "12.",    "0.5",   "0.1",     "1.1",
                         "3.14159265358979323", "9999999999999999999", "1234567890.123456789",
                         "000.000", "0.30000000000000004", "123456789012345678.9", "5.00"};
  for (const char* t : texts) {
    bool ok = false;
    const Extended got = TextToValue(t, ok);
    EXPECT_TRUE(ok) << t;
    // strtold follows the C library's locale, so this comparison depends on LC_NUMERIC using a
    // point.
    EXPECT_EQ(got, std::strtold(t, nullptr)) << t;
  }
  bool ok = true;
  EXPECT_EQ(TextToValue("1.2.3", ok), BlankValue) << "two points";
  EXPECT_FALSE(ok);
  // Twenty digits take the general path and still read right.
  EXPECT_EQ(TextToValue("12345678901234567890", ok), 12345678901234567890.0L);
  SetDecimalSeparator(',');
  ASSERT_EQ(Settings.GroupingChar, '.');
  // Read as a plain decimal, this text would give 1.
  EXPECT_EQ(TextToValue("1.000", ok), 1000) << "the point groups digits here";
  EXPECT_EQ(TextToValue("2,5", ok), 2.5L);
}

TEST_F(NumbersTest, TextToIntegerAndParseInteger) {
  struct Case { const char* text; int n; bool ok; } cases[] = {
      {"2.5", 2, true},  {"3.5", 4, true}, {"-2.6", -3, true}, {"7", 7, true},
      {"x", 0, false},   {"1E20", 0, false},
  };
  for (auto c : cases) {
    int n = 99;
    bool ok = !c.ok;
    // Fractions are rounded, with ties going to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    // Text that is no number, or a value too large for int such as 1E20, writes 0 over the 99 and
    // clears the flag.
    TextToInteger(c.text, n, ok);
    EXPECT_EQ(n, c.n) << c.text;
    EXPECT_EQ(ok, c.ok) << c.text;
  }
  bool ok = false;
  EXPECT_EQ(ParseInteger("42", ok), 42);
  EXPECT_TRUE(ok);
  EXPECT_EQ(ParseInteger("-17", ok), -17);
  EXPECT_TRUE(ok);
  // ParseInteger does not round as TextToInteger does, so 4.2 is refused. 2147483648 is one above
  // the largest 32-bit int, and 1,23 has an incomplete group.
  for (const char* bad : {"4.2", "", "1,23", "2147483648", "12a"}) {
    ParseInteger(bad, ok);
    EXPECT_FALSE(ok) << bad;
  }
  // Read as every typed number is, whether or not numbers are shown
  // grouped: the grouping preference is about display only.
  for (const int grouping : {0, 1}) {
    Settings.Preferences.ThousandsSeparator = static_cast<uint8_t>(grouping);
    EXPECT_EQ(ParseInteger("1,234", ok), 1234) << grouping;
    EXPECT_TRUE(ok);
  }
  // Grouping characters count only where they group.
  SetDecimalSeparator(',');
  EXPECT_EQ(ParseInteger("1.234", ok), 1234);
  EXPECT_TRUE(ok);
  // Simply dropping the points would turn 1.5 into 15 and 12.34 into 1234. Neither point stands
  // where grouping puts it, so both are decimal points and the texts are no integers.
  for (const char* bad : {"1.5", "12.34", "1,5"}) {
    ParseInteger(bad, ok);
    EXPECT_FALSE(ok) << bad << " is no integer under a decimal comma";
  }
}

TEST_F(NumbersTest, ReadEditNumberRangeKinds) {
  struct Case { const char* text; int kind; Extended lo, hi; bool ok; } cases[] = {
      {"0", 1, 0, 0, false},     {"0.5", 1, 0, 0, true},   {"0", 2, 0, 0, true},
      {"5", 3, 0, 5, true},      {"5.1", 3, 0, 5, false},  {"5", 6, 0, 5, true},
      {"6", 4, 0, 5, false},     {"5", 5, 0, 5, false},    {"4.9", 5, 0, 5, true},
      {"0", 65, 0, 5, true},     {"5", 65, 0, 5, false},   {"1", -1, 0, 5, false},
      {"1E9", 0, 0, 0, true},    {"", 0, 0, 0, false},     {"x", 0, 0, 0, false},
  };
  for (auto c : cases) {
    Extended v = -1;
    bool ok = !c.ok;
    // The kind selects the range test. Kind 0 ignores the limits, so 1E9 passes with both at 0.
    // Kind 1 requires more than zero, while kind 2 also takes zero. Kind 3 includes the upper
    // limit; kinds 5 and 65 exclude it, so 5 fails and, for kind 5, 4.9 passes. Kind 65 includes
    // the lower limit. Kind -1 refuses even 1 between 0 and 5.
    ReadEditNumber(c.text, v, ok, c.kind, c.lo, c.hi);
    EXPECT_EQ(ok, c.ok) << c.text << " kind " << c.kind;
    if (!c.ok) {
      // A refused entry writes 0 over the -1, so the caller's former value is lost.
      EXPECT_EQ(v, 0) << c.text;
    }
  }
}

TEST_F(NumbersTest, ReadEditNumberRejectionBeeps) {
  THeadlessInterface ui;
  SetUserInterface(&ui);
  kov::Run.LastBeepTick = 0;
  Extended v = 0;
  bool ok = true;
  ReadEditNumber("0", v, ok, 1, 0, 0);
  EXPECT_FALSE(ok);
  EXPECT_EQ(ui.BeepCount, 1);
  ReadEditNumber("3", v, ok, 1, 0, 0);
  EXPECT_TRUE(ok);
  EXPECT_EQ(v, 3);
  // Still one: an accepted entry adds no beep.
  EXPECT_EQ(ui.BeepCount, 1);
  // The interface is a local object, so the global pointer has to be cleared before it goes out of
  // scope. The checks above are EXPECT, not ASSERT, so a failure still reaches this line.
  SetUserInterface(nullptr);
}

TEST_F(NumbersTest, SmallTextHelpers) {
  std::string r;
  RemoveThousandsSep("1,234,567", r);
  EXPECT_EQ(r, "1234567");
  RemoveDigitGrouping("1,234.5E+3", r);
  EXPECT_EQ(r, "1234.5E+3");
  RemoveDigitGrouping("f(a,b)", r);
  EXPECT_EQ(r, "f(a,b)") << "not a number: left alone";
  LocalizeDecimalPoint("1.5", r);
  EXPECT_EQ(r, "1.5");
  // The last argument limits the length and the front is kept, so the result can be a different
  // number: 123456 becomes 123.
  IntToShortStr(123456, r, 3);
  EXPECT_EQ(r, "123");
  IntToShortStr(-42, r, 10);
  EXPECT_EQ(r, "-42");
  std::string t = "  abc  ";
  // Trimming comes before the cut; the other order would keep only the two leading spaces.
  TrimShortString(t, 2);
  EXPECT_EQ(t, "ab");
  SetDecimalSeparator(',');
  // Only the first point is replaced.
  LocalizeDecimalPoint("1.5.2", r);
  EXPECT_EQ(r, "1,5.2");
}

TEST_F(NumbersTest, ConvertDecimalSeparatorsBothWays) {
  Settings.FileDecimalSeparator = ',';  // text written with a decimal comma, read under "."
  std::string s = "f(1,5;2,5)";
  ConvertDecimalSeparators(s);
  EXPECT_EQ(s, "f(1.5,2.5)");
  s = "x=g(a;b): y=3,25";
  ConvertDecimalSeparators(s);
  EXPECT_EQ(s, "x=g(a,b); y=3.25");

  SetDecimalSeparator(',');
  Settings.FileDecimalSeparator = '.';  // text written with a point, read under ","
  // In the other direction the point in a.b stays, because it does not stand between number
  // characters.
  s = "f(1.5,2.5); x=a.b";
  ConvertDecimalSeparators(s);
  EXPECT_EQ(s, "f(1,5;2,5): x=a.b");

  Settings.FileDecimalSeparator = ',';  // same separator: untouched
  s = "f(1.5,2.5)";
  ConvertDecimalSeparators(s);
  EXPECT_EQ(s, "f(1.5,2.5)");
}

// A line of an included text written with a decimal comma, read under a
// point: its colons are statement separators except in an assignment and in
// the arguments of a list directive, which a document's text keeps too.
TEST_F(NumbersTest, ConvertDecimalSeparatorsKeepsArgumentColons) {
  // The colon of := and those in b:F2 and t:0,25 stay, while the one before y=2 and the one before
  // x=1 in the $COMMON line separate statements and become semicolons. The double points of the
  // array ranges are left alone.
  Settings.FileDecimalSeparator = ',';
  const struct {
    const char* file;
    const char* want;
  } cases[] = {
      {"x := 1,5: y=2", "x := 1.5; y=2"},
      {"$EXPORT 'x.csv' a; b:F2", "$EXPORT 'x.csv' a, b:F2"},
      {"  $IntegralTable t:0,25; A; B", "  $IntegralTable t:0.25, A, B"},
      {"$COMMON A[1..1;1..2]; g: x=1", "$COMMON A[1..1,1..2], g; x=1"},
  };
  for (const auto& c : cases) {
    std::string s = c.file;
    ConvertDecimalSeparators(s);
    EXPECT_EQ(s, c.want) << c.file;
  }
}

TEST_F(NumbersTest, IsBetweenNumberChars) {
  struct Case { const char* s; int pos; bool expected; } cases[] = {
      {"1,5", 2, true}, {"a,5", 2, false}, {"1,x", 2, false}, {",5", 1, true},
      {"1,", 2, true},  {"1,E5", 2, true}, {"-,+", 2, true},  {"1,e5", 2, false},
  };
  // Positions count from 1, so 2 in 1,5 is the comma. The start and end of the text count as
  // number neighbours, as do E and the signs, but a lower-case e does not.
  for (auto c : cases) EXPECT_EQ(IsBetweenNumberChars(c.pos, c.s), c.expected) << c.s;
}
