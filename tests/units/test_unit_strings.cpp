// Unit strings: factors and dimensions of the parser, the conversion factor
// between two strings with its alternative reading of names listed twice, the
// texts of factors and dimensions, the errors of malformed strings, and the
// unit-system directive.
#include <cmath>

#include "UnitsTestSupport.h"
#include "core/FunctionTable.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "units/UnitTables.h"

using namespace kov;
using kovtest::RelDiff;
using kovtest::UnitsTest;

namespace {

// Slots that are not named stay 0, so a case lists just the exponents it expects to differ from
// zero. If a slot is named twice, the later value wins.
TDimensions Dims(std::initializer_list<std::pair<int, long double>> entries) {
  TDimensions d{};
  for (auto& [slot, v] : entries) d[slot] = v;
  return d;
}

// One row of the parser test: the text, its factor to SI base units, the expected exponents, and a
// reason that is printed when the row fails.
struct ParseCase {
  const char* text;
  long double factor;
  TDimensions dims;
  const char* why;
};

}  // namespace

TEST_F(UnitsTest, ParseUnitStringFactorsAndDimensions) {
  const long double ft = 0.3048L, lbm = 0.453592374L;
  // Mass is missing from the kJ/kg-K row because it cancels: the kg inside the joule against the
  // kg below the slash. In J/(kg)-K the slash takes just the group, so K goes back to the
  // numerator and its exponent is +1 instead of -1.
  const ParseCase cases[] = {
      {"ft^3", ft * ft * ft, Dims({{dsLength, 3}}), "0.028316846592 m^3, by hand"},
      {"ft3", ft * ft * ft, Dims({{dsLength, 3}}), "digits after a name are its exponent"},
      {"ft^-2", 1 / (ft * ft), Dims({{dsLength, -2}}), "negative exponent"},
      {"ft-2", 1 / (ft * ft), Dims({{dsLength, -2}}), "hyphen before digits is a minus"},
      {"kJ/kg-K", 1000, Dims({{dsLength, 2}, {dsTime, -2}, {dsTempDifference, -1}}),
       "every name after / is in the denominator"},
      {"kJ/(kg-K)", 1000, Dims({{dsLength, 2}, {dsTime, -2}, {dsTempDifference, -1}}),
       "same as kJ/kg-K"},
      {"W/m^-2", 1, Dims({{dsMass, 1}, {dsTime, -3}}),
       "a negative exponent always divides, also after /: W times m^-2"},
      {"(ft/s)/(ft3/lbm)", ft / (ft * ft * ft) * lbm, Dims({{dsLength, -2}, {dsMass, 1}, {dsTime, -1}}),
       "two groups"},
      {"J/(kg)-K", 1, Dims({{dsLength, 2}, {dsTime, -2}, {dsTempDifference, 1}}),
       "a group after / takes the denominator alone"},
      {"(J)/(kg)(K)", 1, Dims({{dsLength, 2}, {dsTime, -2}, {dsTempDifference, 1}}),
       "groups side by side are factors"},
      {"m^(1/2)", 1, Dims({{dsLength, 0.5L}}), "fraction exponent"},
      {"m^(-1/2)", 1, Dims({{dsLength, -0.5L}}), "negative fraction exponent"},
      {"(m/s)^2", 1, Dims({{dsLength, 2}, {dsTime, -2}}), "group exponent"},
      {"(ft/s)^(-1/2)", 1 / std::sqrt(ft), Dims({{dsLength, -0.5L}, {dsTime, 0.5L}}),
       "group with a fraction exponent"},
      {"1/s", 1, Dims({{dsTime, -1}}), "a bare 1"},
      {"DIM", 1, Dims({}), "dimensionless by name"},
      {"dim", 1, Dims({}), "any case"},
      {"-", 1, Dims({}), "a lone hyphen"},
      {"", 1, Dims({}), "empty"},
      {"mmH2O", 9.806614L, Dims({{dsLength, -1}, {dsMass, 1}, {dsTime, -2}}), "digits inside a name"},
      {"in.H2O", 249.088L, Dims({{dsLength, -1}, {dsMass, 1}, {dsTime, -2}}), "point inside a name"},
      {"kg\xB7m", 1, Dims({{dsLength, 1}, {dsMass, 1}}), "middle dot separates"},
      {"kg*m", 1, Dims({{dsLength, 1}, {dsMass, 1}}), "star separates"},
      {"Btu/hr-ft^2-R", 1055.056L / (3600 * ft * ft * 0.55555556L),
       Dims({{dsMass, 1}, {dsTime, -3}, {dsTempDifference, -1}}), "heat transfer coefficient"},
      {"\xB5m", 1E-6L, Dims({{dsLength, 1}}), "micro sign name"},
      {"\xB0" "F", 0.55555556L, Dims({{dsTempDifference, 1}}), "degree sign name"},
      {"$/kWh", 1 / 3600000.0L, Dims({{dsLength, -2}, {dsMass, -1}, {dsTime, 2}, {dsCost, 1}}), "cost"},
      {"[m]", 1, Dims({}), "brackets are not removed by the parser"},
  };
  for (const auto& c : cases) {
    // Run.ErrorCode is global, so it is cleared in each round and the code read afterwards belongs
    // to this text alone.
    kov::Run.ErrorCode = 0;
    TDimensions d{};
    long double f = ParseUnitString(c.text, d);
    // Compared as a std::string because c.text is a pointer; == on two pointers would compare
    // addresses.
    if (std::string(c.text) == "[m]") {
      // Brackets belong to the conversion's preparation: the name "[M]" is unknown.
      EXPECT_EQ(kov::Run.ErrorCode, 346) << c.why;
      // The factor and exponents in this row are placeholders that are not compared, since the
      // parse ends in an error.
      continue;
    }
    ASSERT_EQ(kov::Run.ErrorCode, 0) << c.text << ": " << c.why << " " << kov::Run.ErrorText;
    EXPECT_LT(RelDiff(f, c.factor), 1E-15L) << c.text << ": " << c.why;
    // Goes through each slot, not just the listed ones, so a stray exponent in a dimension the
    // case does not name also fails.
    for (int i = 0; i < DimensionCount; ++i)
      EXPECT_NEAR(static_cast<double>(d[i]), static_cast<double>(c.dims[i]), 1E-9)
          << c.text << " slot " << i << ": " << c.why;
  }
}

TEST_F(UnitsTest, CubicFootIsExactlyTheCubeOfTheFoot) {
  long double f = 0;
  std::string text;
  UnitConversionFactor("ft^3", "m^3", f, text);
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  // The limit is below the precision of a double, about 1.1E-16, so the factor has to be kept in
  // long double throughout. The text below is rounded; the factor is not.
  EXPECT_LT(RelDiff(f, 0.028316846592L), 1E-17L);
  EXPECT_EQ(text, "0.028316847");
}

TEST_F(UnitsTest, KilojoulePerKilogramKelvinIs1000SI) {
  long double f = 0;
  std::string text;
  UnitConversionFactor("kJ/kg-K", "J/kg-K", f, text);
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  // Exact equality is possible because only the kilo remains: 1000 J against 1 J, with the same
  // kg-K below both.
  EXPECT_EQ(f, 1000);
  EXPECT_EQ(text, "1000");
  TDimensions d{};
  ParseUnitString("kJ/kg-K", d);
  // The M is absent because the kilograms cancel. D is the temperature difference, and the names
  // with negative exponents stand after the slash joined by hyphens.
  EXPECT_EQ(DimensionText(d), "(L^2/T^2-D)");
}

// Malformed strings and the code each leaves in Run.ErrorCode. A second slash in one stretch, as
// in m/s/s, is refused, while (m/s)/s at the end of the test is accepted.
TEST_F(UnitsTest, ParserErrors) {
  struct Case {
    const char* text;
    int code;
    // An empty text means that the parameter is not checked for this case, not that it has to be
    // empty.
    const char* param1;
    const char* message;  // ErrorText where the parser composes it; "" otherwise
  } cases[] = {
      {"ft^+3", 346, "FT+", "FT+ is not a recognized unit.  If you wish, you can add this unit definition to the Units file."},
      {"furlongs", 346, "FURLONGS", ""},
      {"2/s", 349, "2/s", "2/s is not a recognized unit specification."},
      {"m/s/s", 348, "", ""},
      {"m/(s-(K))", 350, "", ""},
      {"(m/s", 351, "", ""},
      {"m^(1/x)", 3, "", ""},
      {"m^(1/2", 351, "", ""},
      {"(m/s)^x", 345, "x", ""},
      {"ft.-", 376, ".", ""},
  };
  for (const auto& c : cases) {
    kov::Run.ErrorCode = 0;
    // The text and the parameter are emptied too; otherwise a case could pass on what the case
    // before it left there.
    kov::Run.ErrorText.clear();
    kov::Run.MessageParams[1].clear();
    TDimensions d{};
    ParseUnitString(c.text, d);
    EXPECT_EQ(kov::Run.ErrorCode, c.code) << c.text;
    if (*c.param1) {
      EXPECT_EQ(kov::Run.MessageParams[1], c.param1) << c.text;
    }
    if (*c.message) {
      EXPECT_EQ(kov::Run.ErrorText, c.message) << c.text;
    }
  }
  // The last case left its error code behind, so it is cleared before a string that is expected to
  // parse.
  kov::Run.ErrorCode = 0;
  TDimensions d{};
  ParseUnitString("(m/s)/s", d);  // parentheses separate the stretches
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  ParseUnitString("furlongs", d);
  EXPECT_EQ(kov::Run.PendingHelpContext, 182);
}

TEST_F(UnitsTest, OnlyThe30FirstCharactersCount) {
  TDimensions d{};
  // 30 characters of "m-m-m-..." and then an unknown name that is cut off.
  std::string text = "m-m-m-m-m-m-m-m-m-m-m-m-m-m-m-xyz";
  ParseUnitString(text, d);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  // Fifteen times "m-" fills the 30 characters, so the exponent is 15 and the hyphen left at the
  // end does no harm. Had xyz been read, it would have been reported as an unknown unit.
  EXPECT_EQ(d[dsLength], 15);
}

// The factor multiplies a value in the first unit to give the second: 10 ft x 0.3048 = 3.048 m.
// When the dimensions disagree, names listed twice are read the other way: oz is first a mass,
// which does not fit ml, then a volume, and 2.9572702E-5 / 1E-6 = 29.572702.
TEST_F(UnitsTest, ConversionFactorsAndTheirTexts) {
  struct Case {
    const char* from;
    const char* to;
    long double factor;
    const char* text;
    const char* why;
  } cases[] = {
      {"C", "F", 1 / 0.55555556L, "1.79999999", "differences, no offset: a degree F is 0.55555556 of a degree C"},
      {"K", "R", 1 / 0.55555556L, "1.79999999", "absolute scales alike"},
      {"ft", "m", 0.3048L, "0.3048", ""},
      {"m", "ft", 1 / 0.3048L, "3.2808399", "eight decimals, trailing zero removed"},
      {"oz", "ml", 2.9572702E-5L / 1E-6L, "29.572702", "oz read as a volume in the second reading"},
      {"ml", "oz", 1E-6L / 2.9572702E-5L, "0.033814969", "both names read backward: third reading"},
      {"minute", "deg", 0.000290888L / 0.017453293L, "0.016666654", "minute as an angle"},
      {"deg", "rad", 0.017453293L, "0.017453293", ""},
      {"deg", "-", 0.017453293L, "0.017453293", "the angle slot is not compared"},
      {"[ft]", "'m'", 0.3048L, "0.3048", "brackets and quotes removed"},
      {"kW", "W", 1000, "1000", ""},
      {"kPa", "MPa", 0.001L, "0.001", ""},
      {"MW", "W", 1E6L, "1000000", "not above 1,000,000: fixed"},
      {"GW", "W", 1E9L, "1E09", "GW is the name gW (compared without case)"},
      {"gW", "W", 1E9L, "1E09", "exponential form"},
      {"ppm", "-", 1E-6L, "1E-06", ""},
      {"G", "Tesla", 0.0001L, "1E-04", "G read as gauss in the second reading"},
      {"G", "kg", 0.001L, "0.001", "G is the gram first (names compared without case)"},
      {"ton", "kW", 3.516852L, "3.516852", "ton of refrigeration, about 12000 Btu/hr"},
      {"ton", "lbm", 907.184749L / 0.453592374L, "2000", "short ton"},
      {"kg*m/s^2", "N", 1, "1", "star between names read as hyphen"},
  };
  for (const auto& c : cases) {
    kov::Run.ErrorCode = 0;
    // No case expects a factor of -1, so a call that fails to write the factor cannot pass by
    // chance.
    long double f = -1;
    std::string text;
    UnitConversionFactor(c.from, c.to, f, text);
    ASSERT_EQ(kov::Run.ErrorCode, 0) << c.from << " -> " << c.to << " " << kov::Run.ErrorText;
    EXPECT_LT(RelDiff(f, c.factor), 1E-12L) << c.from << " -> " << c.to << ": " << c.why;
    EXPECT_EQ(text, c.text) << c.from << " -> " << c.to;
    // The alternative reading is switched through this global value. It has to be 0 after each
    // conversion, or the next plain parse would still take names such as oz in their second
    // meaning.
    EXPECT_EQ(UnitTables.ReverseUnitSearch, 0);
  }
  // After a conversion that needed the alternative reading, oz is a mass again.
  TDimensions d{};
  kov::Run.ErrorCode = 0;
  ParseUnitString("oz", d);
  EXPECT_EQ(d[dsMass], 1);
}

// Two kinds of failure leave different results. Unequal dimensions set the factor to 1 and its
// text to "1"; a string that cannot be parsed leaves both as the caller had them.
TEST_F(UnitsTest, ConversionErrors) {
  long double f = 7;
  std::string text = "x";
  UnitConversionFactor("ft", "kg", f, text);
  EXPECT_EQ(kov::Run.ErrorCode, 352);
  EXPECT_EQ(f, 1);
  // This is the text that ConversionTexts puts into its lines for unequal dimensions, such as "1 m
  // = 1 kg".
  EXPECT_EQ(text, "1");
  EXPECT_EQ(kov::Run.MessageParams[1], "ft");
  EXPECT_EQ(kov::Run.MessageParams[2], "(L)");
  EXPECT_EQ(kov::Run.MessageParams[3], "kg");
  EXPECT_EQ(kov::Run.MessageParams[4], "(M)");
  EXPECT_EQ(kov::Run.PendingHelpContext, 181);
  // MessageText fills the catalogue text from the four parameters checked above, so it has to be
  // called before another failure replaces them.
  EXPECT_EQ(MessageText(352), "Inconsistent units. ft has dimensions of (L) and kg has dimensions of (M).");

  struct Case {
    const char* from;
    const char* to;
    int code;
  } cases[] = {
      {"'ft", "m", 343}, {"ft", "m'''", 343}, {"xyz", "m", 346}, 
      {"m/s/s", "m", 348}, {"3/s", "Hz", 349}, {"m/(s-(K))", "m", 350}, {"(m", "m", 351},
      {"(m)^y", "m", 345}, {"ft.-", "m", 376}, {"m^(1/q)", "m", 3}, {"m^(1/2", "m", 351},
  };
  for (const auto& c : cases) {
    kov::Run.ErrorCode = 0;
    // Set again in each round, so the checks below show that this call wrote neither the factor
    // nor the text.
    f = 5;
    text = "five";
    UnitConversionFactor(c.from, c.to, f, text);
    EXPECT_EQ(kov::Run.ErrorCode, c.code) << c.from << " -> " << c.to;
    EXPECT_EQ(f, 5) << c.from;  // a parse error leaves the factor as it was
    EXPECT_EQ(text, "five");
  }
  // A pending error: nothing happens.
  kov::Run.ErrorCode = 77;
  // The factor still holds the 5 of the last case. These strings would convert to 0.3048, so an
  // unchanged 5 shows that the pending error stopped the call.
  UnitConversionFactor("ft", "m", f, text);
  EXPECT_EQ(kov::Run.ErrorCode, 77);
  EXPECT_EQ(f, 5);
}

// Small and large factors change to exponential form: 0.001 is still written out while 1E-6 is
// not, and 1234567.5 lies above the limit of 1,000,000. That form keeps up to five decimals, so
// 1.2345675 becomes 1.23457E06.
TEST_F(UnitsTest, FactorTextForms) {
  struct Case {
    long double x;
    const char* text;
  } cases[] = {{1 / 0.3048L, "3.2808399"}, {1000, "1000"}, {0.001L, "0.001"}, {1E7L, "1E07"},
               {1E-6L, "1E-06"}, {2.5E-5L, "2.5E-05"}, {1234567.5L, "1.23457E06"}, {1, "1"},
               {0.5L, "0.5"}};
  for (const auto& c : cases) EXPECT_EQ(FactorText(c.x), c.text) << static_cast<double>(c.x);
  // With a decimal comma the text carries a comma, without trailing zeros.
  SetDecimalSeparator(',');
  EXPECT_EQ(FactorText(1 / 0.3048L), "3,2808399");
  EXPECT_EQ(FactorText(1000), "1000");
  // The separator is a global setting, so the point is put back for the tests that compare texts
  // after this one.
  SetDecimalSeparator('.');
}

TEST_F(UnitsTest, DimensionTextForms) {
  EXPECT_EQ(DimensionText(Dims({{dsLength, 1}, {dsTime, -1}})), "(L/T)");
  // Positive exponents come first and negative ones follow the slash without their sign; an
  // exponent of 1 is left out.
  EXPECT_EQ(DimensionText(Dims({{dsLength, 2}, {dsMass, 1}, {dsTime, -2}})), "(L^2-M/T^2)");
  EXPECT_EQ(DimensionText(Dims({{dsTime, -1}})), "(/T)");
  EXPECT_EQ(DimensionText(Dims({})), "()");
  // A half power is written without its exponent, so equal texts do not prove equal dimensions.
  // Comparisons have to use the slots themselves.
  EXPECT_EQ(DimensionText(Dims({{dsLength, 0.5L}})), "(L)");
  EXPECT_EQ(DimensionText(Dims({{dsCost, 1}, {dsLuminous, 1}, {dsMoles, -3}})), "($-I/N^3)");
}

// A failed conversion is reported as 326 instead of the 352 that UnitConversionFactor gives for
// the same pair. The function returns false and sets the factor to -999, not to 1.
TEST_F(UnitsTest, RunTimeConvertTurnsFailuresInto326) {
  long double f = 0;
  EXPECT_TRUE(EvaluateConvertFactor("ft", "m", f));
  EXPECT_EQ(f, 0.3048L);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_FALSE(EvaluateConvertFactor("ft", "kg", f));
  EXPECT_EQ(kov::Run.ErrorCode, 326);
  EXPECT_EQ(f, -999);
  EXPECT_EQ(MessageText(326), "Unexpected error while evaluating ft.");
}

TEST_F(UnitsTest, UnitSystemDirectiveAndTest) {
  BuildFunctionTable();
  ProcessUnitSystemDirective("ENG PSIA F");
  EXPECT_EQ(Settings.UnitSystem.System, 1);
  EXPECT_EQ(Settings.UnitSystem.PressureUnit, 0);
  EXPECT_EQ(Settings.UnitSystem.TempScale, 0);
  EXPECT_EQ(UnitSystemTest(2), 1);   // English
  EXPECT_EQ(UnitSystemTest(9), 1);   // psia
  EXPECT_EQ(UnitSystemTest(13), 1);  // F
  EXPECT_EQ(UnitSystemTest(11), 0);  // C is an SI setting
  // The system is still English from the first directive, so the word has no effect and the
  // pressure code stays 0.
  ProcessUnitSystemDirective("PA");  // Pa only in SI: ignored
  EXPECT_EQ(Settings.UnitSystem.PressureUnit, 0);
  // Words may be separated by commas or blanks and written in any case. The unknown word at the
  // end does not keep the others from taking effect.
  ProcessUnitSystemDirective("SI, MPa K mol RADIANS J nonsense");
  EXPECT_EQ(Settings.UnitSystem.System, 0);
  EXPECT_EQ(Settings.UnitSystem.PressureUnit, 3);
  EXPECT_EQ(Settings.UnitSystem.TempScale, 1);
  EXPECT_EQ(Settings.UnitSystem.Basis, 1);
  EXPECT_EQ(Settings.UnitSystem.AngleUnit, 1);
  // This factor has to change together with AngleUnit: 1 for radians here, pi / 180 after "deg"
  // below.
  EXPECT_EQ(Settings.UnitSystem.RadiansPerAngleUnit, 1.0L);
  EXPECT_EQ(Settings.UnitSystem.EnergyUnit, 0);
  // Entry 0 is there so that the index equals the keyword's number. The six ones, at 1, 4, 6, 12,
  // 16 and 18, match the six settings made by the directive above: system, pressure, temperature,
  // basis, angle and energy.
  const int expected[19] = {-1, 1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1};
  for (int k = 1; k <= 18; ++k)
    EXPECT_EQ(UnitSystemTest(k), expected[k]) << Program.UnitSystemKeywords[k];
  // Numbers on either side of the range 1 to 18 give -1, which a caller can tell from the 0 of a
  // setting that is not in force.
  EXPECT_EQ(UnitSystemTest(0), -1);
  EXPECT_EQ(UnitSystemTest(19), -1);
  ProcessUnitSystemDirective("deg bar kJ");
  EXPECT_EQ(Settings.UnitSystem.AngleUnit, 0);
  // Pi is written here with 15 digits, so the comparison allows 1E-12 instead of asking for full
  // long double precision.
  EXPECT_LT(RelDiff(Settings.UnitSystem.RadiansPerAngleUnit, 3.14159265358979L / 180), 1E-12L);
  EXPECT_EQ(Settings.UnitSystem.PressureUnit, 1);
  EXPECT_EQ(Settings.UnitSystem.EnergyUnit, 1);
}
