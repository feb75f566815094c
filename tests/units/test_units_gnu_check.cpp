// Independent check of the shipped units list: conversion factors across the
// dimensions against GNU units (run at test time when /usr/bin/units exists).
// Each tolerance is that of the digits the units file writes the factor with;
// a few factors are older measured values and are allowed their difference.
#include <cstdio>
#include <fstream>
#include <cstdlib>
#include <memory>
#include <string>

#include "UnitsTestSupport.h"
#include "core/RunState.h"

using namespace kov;
using kovtest::RelDiff;
using kovtest::UnitsTest;

namespace {

// Compares UnitConversionFactor with an outside program, row by row of a table. Each conversion is
// asked of the units list under its own names and of GNU units, through a shell pipe, under that
// program's names; the relative difference must stay within the row's tolerance. Only factors are
// compared, so the temperature rows are about differences of degrees and involve no offset. Where
// the program is not installed the test is skipped and does not fail.
const char* const UnitsProgram = "/usr/bin/units";

// Takes the number at the start of the program's output; -t asks for the bare number and -d 15 for
// 15 digits. The single quotes keep ^, brackets and blanks from the shell, so a name must not
// contain such a quote itself. If no number can be read, strtold leaves end at the start of the
// text and the result is false.
bool RunGnuUnits(const std::string& from, const std::string& to, long double& value) {
  std::string cmd = std::string(UnitsProgram) + " -d 15 -t '" + from + "' '" + to + "' 2>/dev/null";
  // A stream from popen has to be closed with pclose, and the pointer does this on each way out. A
  // null pipe is not closed.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
  if (!pipe) return false;
  char buf[256];
  std::string out;
  while (fgets(buf, sizeof buf, pipe.get())) out += buf;
  char* end = nullptr;
  value = std::strtold(out.c_str(), &end);
  return end != out.c_str();
}

// One conversion spelled twice, because the names differ: psia here is psi there, and tons is
// tonref. Both spellings must mean the same unit, or unlike things are compared.
struct GnuCase {
  const char* from;       // our unit strings
  const char* to;
  const char* gnuFrom;    // the same units in GNU units' names
  const char* gnuTo;
  long double tolerance;  // relative
  const char* note;       // why a tolerance above 1E-7 is allowed
};

// A wider tolerance follows from the digits in the units file. For knot, 0.51444 against 1852 /
// 3600 = 0.514444... is a relative difference of about 8.6E-6, so 1E-5 is allowed.
const GnuCase Cases[] = {
    {"ft^3", "m^3", "ft^3", "m^3", 1E-7L, ""},
    {"in", "cm", "inch", "cm", 1E-7L, ""},
    {"mile", "km", "mile", "km", 1E-7L, ""},
    {"yd", "m", "yard", "m", 1E-7L, ""},
    {"Angstrom", "nm", "angstrom", "nm", 1E-7L, ""},
    {"lbm", "kg", "lb", "kg", 1E-7L, ""},
    {"oz", "g", "oz", "g", 1E-7L, ""},
    {"ton", "kg", "ton", "kg", 1E-7L, "short ton"},
    {"week", "hr", "week", "hr", 1E-7L, ""},
    {"Hz", "cpm", "Hz", "1/min", 1E-7L, ""},
    {"C", "F", "degC", "degF", 1E-7L, "temperature differences"},
    {"mph", "m/s", "mph", "m/s", 1E-7L, ""},
    {"gal", "l", "gal", "l", 1E-7L, "US gallon"},
    {"gpm", "m^3/s", "gpm", "m^3/s", 1E-7L, ""},
    {"cfm", "m^3/s", "cfm", "m^3/s", 1E-7L, ""},
    {"lbf", "N", "lbf", "N", 1E-7L, ""},
    {"psia", "kPa", "psi", "kPa", 1E-7L, ""},
    {"atm", "kPa", "atm", "kPa", 1E-7L, ""},
    {"bar", "psia", "bar", "psi", 1E-7L, ""},
    {"mmHg", "Pa", "mmHg", "Pa", 1E-7L, ""},
    {"kWh", "MJ", "kWh", "MJ", 1E-7L, ""},
    {"cal", "J", "calorie_IT", "J", 1E-7L, "international table calorie"},
    {"deg", "rad", "degree", "radian", 1E-7L, ""},
    {"rev", "deg", "rev", "degree", 1E-7L, ""},
    {"centipoise", "kg/m-s", "centipoise", "kg/(m s)", 1E-7L, ""},
    {"Stoke", "m^2/s", "stokes", "m^2/s", 1E-7L, ""},
    {"Gauss", "Tesla", "gauss", "T", 1E-7L, ""},
    {"Oe", "Amp/m", "oersted", "A/m", 1E-7L, ""},
    {"ppm", "%", "ppm", "percent", 1E-7L, ""},
    {"kmol", "mol", "kmol", "mol", 1E-7L, ""},
    {"Btu", "kJ", "btu", "kJ", 2E-7L, "international table Btu, written 1055.056"},
    {"hp", "kW", "hp", "kW", 2E-7L, "550 ft-lbf/s, written 745.7"},
    {"kJ/kg-K", "Btu/lbm-R", "kJ/(kg K)", "btu/(lb degR)", 2E-7L, "Btu written 1055.056"},
    {"Debye", "Coulomb-m", "debye", "C m", 3E-7L, "1E-21/c, written 3.33564E-30"},
    {"W/m^2-K", "Btu/hr-ft^2-R", "W/(m^2 K)", "btu/(hr ft^2 degR)", 2E-7L, "Btu written 1055.056"},
    {"knot", "m/s", "knot", "m/s", 1E-5L, "1852 m per hour, written 0.51444"},
    {"slug", "kg", "slug", "kg", 2E-6L, "lbf-s^2/ft, written 14.593881"},
    {"acre", "ft^2", "acre", "ft^2", 2E-7L, "international acre, written 4046.856"},
    {"K", "R", "K", "degR", 1E-8L, "R written 0.55555556"},
    {"grain", "mg", "grain", "mg", 2E-6L, "written 6.4799E-5"},
    {"tons", "kW", "tonref", "kW", 3E-7L, "12000 Btu/hr, written 3516.852"},
    {"torr", "Pa", "torr", "Pa", 3E-7L, "written 133.3224"},
    {"ev", "J", "eV", "J", 1E-4L, "an older measured value, 1.60207E-19"},
    {"Bu", "l", "bushel", "l", 3E-4L, "US bushel, written 0.03523007016688"},
    {"psi", "psf", "psi", "lbf/ft^2", 1E-5L, "psf written 47.88055555"},
    {"Faraday", "Coulomb", "faraday", "C", 4E-4L, "an older measured value, 96517.844"},
};

}  // namespace

TEST_F(UnitsTest, FactorsAgreeWithGnuUnits) {
  if (!std::ifstream(UnitsProgram).good()) GTEST_SKIP() << "GNU units is not installed";
  int checked = 0;
  for (const auto& c : Cases) {
    long double reference = 0;
    // A row the program cannot convert is a failure, but the remaining rows are still compared.
    if (!RunGnuUnits(c.gnuFrom, c.gnuTo, reference)) {
      ADD_FAILURE() << "GNU units could not convert " << c.gnuFrom << " to " << c.gnuTo;
      continue;
    }
    // The conversion reports errors through this global, so it is cleared to keep an earlier error
    // from being charged to this row.
    kov::Run.ErrorCode = 0;
    long double f = 0;
    std::string text;
    UnitConversionFactor(c.from, c.to, f, text);
    ASSERT_EQ(kov::Run.ErrorCode, 0) << c.from << " -> " << c.to;
    EXPECT_LE(RelDiff(f, reference), c.tolerance)
        << c.from << " -> " << c.to << ": " << static_cast<double>(f) << " against "
        << static_cast<double>(reference) << " " << c.note;
    ++checked;
  }
  // Counts only rows that were really compared, so the test cannot pass on a nearly empty table.
  EXPECT_GE(checked, 30);
}
