// The units list: the shipped file, the reading rules of the units file, the
// binary unit block.
#include <cmath>
#include <filesystem>
#include <set>
#include <vector>

#include "UnitsTestSupport.h"
#include "core/BinaryIO.h"
#include "TestTempFolder.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "units/UnitTables.h"

using namespace kov;
using kovtest::UnitsTest;

namespace {

// Tests the units list as data: a doubly linked list with its head and tail in UnitTables, filled
// from the shipped file, from a text given in the test or from a binary block. Records are
// inspected by walking along Next or through FindUnit, which returns the first exact match or null
// and can be narrowed by dimension, since a name may be listed twice. The list is global: tests
// that replace it use the UnitsListFile fixture, which loads the shipped one again afterwards,
// while those on UnitsTest only read it.
const TUnitRec* FindUnit(const std::string& name, const std::string& dimension = "") {
  for (TUnitRec* r = UnitTables.UnitsList; r; r = r->Next)
    if (r->Name == name && (dimension.empty() || r->DimensionName == dimension)) return r;
  return nullptr;
}

// Slots that are not named stay 0, so comparing with the result also shows that no other dimension
// has an exponent. Dims({}) is all zeros, the exponents of a unit without dimension.
TDimensions Dims(std::initializer_list<std::pair<int, long double>> entries) {
  TDimensions d{};
  for (auto& [slot, v] : entries) d[slot] = v;
  return d;
}

class UnitsListFile : public UnitsTest {
 protected:
  // Runs also when an ASSERT has ended the test early, so the next test finds the shipped list in
  // either case.
  void TearDown() override { LoadUnitsDatabase(Program.ProgramDir); }
};

}  // namespace

TEST_F(UnitsTest, ShippedListHas31DimensionsAnd216UnitsInOrder) {
  ASSERT_EQ(UnitsCount(), 216);
  // A name is added whenever it differs from the one before, so this counts runs, not distinct
  // names. A unit standing away from its group would add a run, and 31 therefore also shows that
  // the groups are unbroken.
  std::vector<std::string> dims;
  for (TUnitRec* r = UnitTables.UnitsList; r; r = r->Next)
    if (dims.empty() || dims.back() != r->DimensionName) dims.push_back(r->DimensionName);
  ASSERT_EQ(dims.size(), 31u);
  EXPECT_EQ(dims.front(), "Length ");  // the blank before "(" is part of the name
  EXPECT_EQ(dims[5], "Temp. Difference ");
  EXPECT_EQ(dims.back(), "Illuminance flux ");
  EXPECT_EQ(UnitTables.UnitsList->Name, "m");
  EXPECT_EQ(UnitTables.UnitsListTail->Name, "lux");
  // The walk above uses Next alone; from here on the ends and one Prev link are checked too.
  EXPECT_EQ(UnitTables.UnitsList->Prev, nullptr);
  EXPECT_EQ(UnitTables.UnitsListTail->Next, nullptr);
  EXPECT_EQ(UnitTables.UnitsListTail->Prev->Name, "lm");
}

TEST_F(UnitsTest, ShippedListKeepsMicroAndDegreeNamesAsSingleBytes) {
  // The engine's text is Windows-1252: micro sign 0xB5, degree sign 0xB0.
  const TUnitRec* um = FindUnit("\xB5m");
  ASSERT_NE(um, nullptr);
  EXPECT_EQ(um->Factor, 1E-6L);
  // The literal is split because C is a hex digit: written in one piece, \xB0C would be read as a
  // single escape. The m in \xB5m is no hex digit and needs no split.
  const TUnitRec* degC = FindUnit("\xB0" "C");
  ASSERT_NE(degC, nullptr);
  EXPECT_EQ(degC->DimensionName, "Temp. Difference ");
  const TUnitRec* deg = FindUnit("\xB0");
  ASSERT_NE(deg, nullptr);
  EXPECT_EQ(deg->DimensionName, "Angles ");
  EXPECT_NE(FindUnit("$"), nullptr);  // written "#$" in the file
  EXPECT_NE(FindUnit("%"), nullptr);
  EXPECT_NE(FindUnit("-"), nullptr);
}

TEST_F(UnitsTest, ShippedFactorsAreTheOnesTheFileWrites) {
  // Expected ratios computed here from the factors as the shipped file writes
  // them (several are rounded or older values: R and F 0.55555556, deg
  // 0.017453293, lbm 0.453592374, Btu 1055.056, oz as a volume 2.9572702E-5).
  struct {
    const char* from;
    const char* to;
    // The factor of the first unit divided by that of the second, as the file has them. K to R is
    // 1 / 0.55555556, about 1.7999999856, and not 1.8.
    long double factor;
    const char* definition;
  } cases[] = {
      {"Bu", "l", 0.03523007016688L / 0.001L, "bushel"},
      {"gal", "l", 0.0037854118L / 0.001L, "US gallon"},
      {"gal", "quart", 0.0037854118L / 0.0009463264L, "about 4 quarts to the gallon"},
      {"psi", "Pa", 6894.75788958L, "psi"},
      {"psi", "psf", 6894.75788958L / 47.88055555L, "about 144 in^2 to the ft^2"},
      {"ksi", "psia", 1000, "kilo"},
      {"Faraday", "Coulomb", 96517.844L, "faraday"},
      {"ev", "J", 1.60207E-19L, "electron-volt"},
      {"Mev", "kev", 1000, "mega and kilo"},
      {"K", "R", 1 / 0.55555556L, "the rankine, about 5/9 of a kelvin"},
      {"C", "F", 1 / 0.55555556L, "differences of degrees"},
      {"\xB0" "F", "K", 0.55555556L, "degree sign name"},
      {"acre", "ft^2", 4046.856L / (0.3048L * 0.3048L), "about 43560 square feet"},
      {"acre", "m^2", 4046.856L, "acre"},
      {"hectare", "m^2", 10000, "hecto-are"},
      {"mile", "ft", 1609.344L / 0.3048L, "statute mile, 5280 ft"},
      {"yd", "ft", 0.9144L / 0.3048L, "yard"},
      {"fathom", "ft", 1.8288L / 0.3048L, "fathom"},
      {"rod", "ft", 5.0292L / 0.3048L, "rod"},
      {"furlong", "ft", 201.168L / 0.3048L, "furlong"},
      {"mil", "in", 2.54E-5L / 0.0254L, "thousandth of an inch"},
      {"league", "m", 5556, "three nautical miles"},
      {"ton", "lbm", 907.184749L / 0.453592374L, "short ton, about 2000 lbm"},
      {"oz", "lbm", 0.028349523L / 0.453592374L, "ounce (the mass, the first reading)"},
      {"grain", "lbm", 6.4799E-5L / 0.453592374L, "grain"},
      {"stone", "lbm", 6.350293236L / 0.453592374L, "stone"},
      {"slug", "lbm", 14.593881L / 0.453592374L, "slug"},
      {"lbf", "N", 4.448222L, "pound-force"},
      {"gal", "in^3", 0.0037854118L / (0.0254L * 0.0254L * 0.0254L), "about 231 in^3"},
      {"pint", "gal", 0.000473163L / 0.0037854118L, "pint"},
      {"ozv", "gal", 2.9572702E-5L / 0.0037854118L, "fluid ounce"},
      {"ml", "oz", 1E-6L / 2.9572702E-5L, "oz read as a volume in the third reading"},
      {"cfm", "m^3/s", 0.00047194744L, "cubic foot per minute"},
      {"gpm", "gal/min", 6.30902E-5L / (0.0037854118L / 60), "gallon per minute"},
      {"gph", "gal/hr", 1.051503E-6L / (0.0037854118L / 3600), "gallon per hour"},
      {"Btu", "J", 1055.056L, "Btu"},
      {"kBtu", "Btu", 1055056.0L / 1055.056L, "kilo"},
      {"MMBtu", "Btu", 1055056000.0L / 1055.056L, "million"},
      {"therm", "Btu", 105505600.0L / 1055.056L, "100000 Btu"},
      {"cal", "J", 4.1868L, "international table calorie"},
      {"kWh", "J", 3.6E6L, "kilowatt-hour"},
      {"hp", "ft-lbf/s", 745.7L / (0.3048L * 4.448222L), "horsepower, about 550 ft-lbf/s"},
      {"tons", "Btu/hr", 3516.852L / (1055.056L / 3600), "ton of refrigeration, about 12000 Btu/hr"},
      {"atm", "Pa", 101325, "standard atmosphere"},
      {"torr", "Pa", 133.3224L, "torr"},
      {"mmHg", "Pa", 133.3224L, "millimetre of mercury"},
      {"inHg", "mmHg", 3386.388L / 133.3224L, "inch of mercury"},
      {"mmH2O", "Pa", 9.806614L, "millimetre of water"},
      {"inH2O", "mmH2O", 249.088L / 9.806614L, "inch of water"},
      {"ftH2O", "inH2O", 2989.057L / 249.088L, "foot of water"},
      {"Reyn", "psi-s", 6894.7L / 6894.75788958L, "reyn"},
      {"poise", "kg/m-s", 0.1L, "poise"},
      {"knot", "m/s", 0.51444L, "nautical mile per hour"},
      {"mph", "m/s", 0.44704L, "mile per hour"},
      {"cpm", "Hz", 0.016666667L, "cycle per minute"},
      {"deg", "rad", 0.017453293L, "degree"},
      {"rev", "deg", 6.28318530718L / 0.017453293L, "revolution"},
      {"minute", "deg", 0.000290888L / 0.017453293L, "minute of arc (the second reading)"},
      {"quadrant", "deg", 1.5707963L / 0.017453293L, "quadrant"},
      {"Debye", "Coulomb-m", 3.33564E-30L, "debye"},
      {"Oe", "Amp/m", 79.5774715459L, "oersted"},
  };
  // Where a name has two readings, the other unit of the row must decide: oz beside lbm is the
  // mass 0.028349523, beside ml the volume 2.9572702E-5.
  for (const auto& c : cases) {
    kov::Run.ErrorCode = 0;
    long double f = 0;
    std::string text;
    UnitConversionFactor(c.from, c.to, f, text);
    ASSERT_EQ(kov::Run.ErrorCode, 0) << c.from << " -> " << c.to;
    // The bound leaves room for rounding only. A better factor than the file's would fail as well:
    // 5/9 for R differs from 0.55555556 by a relative 8E-9.
    EXPECT_LT(std::fabs(f / c.factor - 1), 1E-15L)
        << c.from << " -> " << c.to << ": " << static_cast<double>(f) << " (" << c.definition << ")";
  }
}

TEST_F(UnitsTest, DimensionLinesGiveTheirExponents) {
  struct Case {
    const char* unit;
    const char* dimension;
    // The powers of the base dimensions. Pa is kg/(m s^2), which gives mass 1, length -1 and time
    // -2. Charge is a base slot and current is not, so Amp is charge 1 and time -1.
    TDimensions dims;
  } cases[] = {
      {"Pa", "Pressure ", Dims({{dsLength, -1}, {dsMass, 1}, {dsTime, -2}})},
      {"Farad", "Electrical Capacitance ",
       Dims({{dsLength, -2}, {dsMass, -1}, {dsTime, 2}, {dsCharge, 2}})},
      {"Hz", "Frequency ", Dims({{dsTime, -1}})},
      {"Amp", "Current ", Dims({{dsTime, -1}, {dsCharge, 1}})},
      {"lux", "Illuminance flux ", Dims({{dsLength, -2}, {dsLuminous, 1}})},
      {"$", "Cost ", Dims({{dsCost, 1}})},
      {"ppm", "Non Dimensional ", Dims({})},
      {"kmol", "Moles ", Dims({{dsMoles, 1}})},
      {"Oe", "Magnetic Field Strength ", Dims({{dsLength, -1}, {dsTime, -1}, {dsCharge, 1}})},
  };
  for (const auto& c : cases) {
    const TUnitRec* r = FindUnit(c.unit);
    ASSERT_NE(r, nullptr) << c.unit;
    EXPECT_EQ(r->DimensionName, c.dimension) << c.unit;
    EXPECT_EQ(r->Exponents, c.dims) << c.unit;
  }
}

TEST_F(UnitsTest, NamesListedTwiceKeepBothOccurrencesInFileOrder) {
  // oz (mass, then volume), ton (mass, then power), minute (time, then angle);
  // g (gram) and G (gauss) are one name to a look-up that ignores case.
  struct Case {
    // Written in capitals because it is compared with UnitUpper of the listed name.
    const char* name;
    const char* first;
    const char* second;
  } cases[] = {{"OZ", "Mass ", "Volume "},
               {"TON", "Mass ", "Power "},
               {"MINUTE", "Time ", "Angles "},
               {"G", "Mass ", "Magnetic Flux Density "}};
  for (const auto& c : cases) {
    std::vector<std::string> found;
    for (TUnitRec* r = UnitTables.UnitsList; r; r = r->Next)
      if (UnitUpper(r->Name) == c.name) found.push_back(r->DimensionName);
    // Must hold before found[0] and found[1] are read, so it ends the test if it fails.
    ASSERT_EQ(found.size(), 2u) << c.name;
    EXPECT_EQ(found[0], c.first);
    EXPECT_EQ(found[1], c.second);
  }
  // No other name is listed twice (compared without case).
  std::set<std::string> seen;
  // insert reports false for a name already seen, so each repeat adds one. The four pairs above
  // account for all 4, and a third oz would make it 5.
  int duplicates = 0;
  for (TUnitRec* r = UnitTables.UnitsList; r; r = r->Next)
    if (!seen.insert(UnitUpper(r->Name)).second) ++duplicates;
  EXPECT_EQ(duplicates, 4);
}

TEST_F(UnitsListFile, ReadingRulesOfTheUnitsText) {
  ReadUnitsText(
      "xx 5\n"                       // before the first dimension line: ignored
      "   $Speedy (l/t)\n"           // lower-case letters; leading blanks
      "fps 0.3048\n"
      "}skipped 1\n"
      "#$ 2\n"                       // a unit named "$"
      "$Bare\n"                      // no parenthesis: all exponents 0
      "thing 3\n"
      "$Force (M-L/T^2)\n"
      "averyveryveryveryveryveryverylongunitname12345 7\n");
  // Left are fps, $, thing and the long name. The line before the first dimension and the one
  // starting with } give neither a unit nor a message.
  ASSERT_EQ(UnitsCount(), 4);
  const TUnitRec* r = UnitTables.UnitsList;
  EXPECT_EQ(r->Name, "fps");
  EXPECT_EQ(r->DimensionName, "Speedy ");
  EXPECT_EQ(r->Exponents, Dims({{dsLength, 1}, {dsTime, -1}}));
  r = r->Next;
  EXPECT_EQ(r->Name, "$");
  EXPECT_EQ(r->Factor, 2);
  r = r->Next;
  // Without a parenthesis the name ends with the line and has no blank behind it, unlike "Speedy
  // ".
  EXPECT_EQ(r->DimensionName, "Bare");
  EXPECT_EQ(r->Exponents, TDimensions{});
  r = r->Next;
  EXPECT_EQ(r->Name.size(), 40u);  // cut to 40 characters
  // The factor is still found, so the cut affects the stored name and not the reading of the line.
  EXPECT_EQ(r->Factor, 7);
  // In M-L/T^2 the hyphen joins M and L above the stroke, hence 1 and 1, and T^2 below it gives
  // -2.
  EXPECT_EQ(r->Exponents, Dims({{dsLength, 1}, {dsMass, 1}, {dsTime, -2}}));
  EXPECT_TRUE(HeadlessUI().Shown.empty());
}

// With a single unit, head and tail must be the same record. The lines end in CR LF here, which
// has to be read as well as a plain LF.
TEST_F(UnitsListFile, OneUnitIsHeadAndTail) {
  ReadUnitsText("$Length (L)\r\nm 1\r\n");
  ASSERT_EQ(UnitsCount(), 1);
  EXPECT_EQ(UnitTables.UnitsList, UnitTables.UnitsListTail);
}

// In UTF-8 the micro sign is the two bytes C2 B5 and the degree sign C2 B0. Both must arrive as
// the single bytes B5 and B0, or a look-up by the engine's own spelling would miss them.
TEST_F(UnitsListFile, Utf8CopyOfTheFileReadsTheSame) {
  // With a byte-order mark, as some editors save it.
  ReadUnitsText("\xEF\xBB\xBF$Length (L)\n\xC2\xB5m 1E-6\n$Angles (A)\n\xC2\xB0 0.017453293\n");
  ASSERT_EQ(UnitsCount(), 2);
  EXPECT_EQ(UnitTables.UnitsList->Name, "\xB5m");
  EXPECT_EQ(UnitTables.UnitsListTail->Name, "\xB0");
}

TEST_F(UnitsListFile, BadLinesAreReportedAndLeftOut) {
  struct Case {
    const char* text;
    // Units in the list afterwards. In the first two texts m is read before the third line stops
    // the reading, so 1 is left; in the last the first unit line is bad, so 0.
    int units;
    const char* message;
  } cases[] = {
      // Reading stops at a bad line; the units before it stay.
      {"$Length (L)\nm 1\nfoot\nft 0.3048\n", 1,
       "Improper format in Conversions files for foot."},
      {"$Length (L)\nm 1\nft 0,3048x\nyd 0.9144\n", 1,
       "0,3048x can not be converted into a number.  Please check the equation ft 0,3048x"},
      {"$Length (L)\nfoot\nft 0.3048\n", 0, "Improper format in Conversions files for foot."},
  };
  for (const auto& c : cases) {
    // Emptied so that the one message counted below belongs to this text.
    HeadlessUI().Shown.clear();
    ReadUnitsText(c.text);
    EXPECT_EQ(UnitsCount(), c.units) << c.text;
    ASSERT_EQ(HeadlessUI().Shown.size(), 1u) << c.text;
    EXPECT_EQ(HeadlessUI().Shown[0], c.message);
    // The error is shown but not left pending, so that later work does not find it.
    EXPECT_EQ(kov::Run.ErrorCode, 0);
  }
}

// The fixture has the shipped list loaded already; a load that finds no file must not cost it.
TEST_F(UnitsListFile, MissingFileKeepsTheList) {
  LoadUnitsDatabase("/nonexistent-folder-for-units");
  EXPECT_EQ(UnitsCount(), 216);
}

TEST_F(UnitsListFile, UnitBlockRoundTrip) {
  TByteWriter w;
  WriteUnitBlock(w);
  // The block is a count of two bytes, low byte first, followed by records of one fixed size.
  ASSERT_EQ(w.Size(), 2u + 216u * UnitRecordSize);
  // Record layout: name (41), factor (10), exponents (90), dimension (41), links.
  EXPECT_EQ(w.Data[0], 216 & 0xFF);
  EXPECT_EQ(w.Data[1], 0);
  EXPECT_EQ(w.Data[2], 1);    // length of "m"
  EXPECT_EQ(w.Data[3], 'm');
  // 141 = 41 + 10 + 90 skips name, factor and exponents within the first record. A text starts
  // with its length, and "Length " has 7 characters with its blank.
  EXPECT_EQ(w.Data[2 + 141], 7);  // length of "Length "
  // The sixth unit has five records before it. Its factor lies at 41, behind the name, and its
  // exponents start at 51 = 41 + 10, length being the first.
  size_t ft = 2 + 5 * UnitRecordSize;  // sixth unit: ft
  EXPECT_EQ(ReadExtended(&w.Data[ft + 41]), 0.3048L);
  EXPECT_EQ(ReadExtended(&w.Data[ft + 51]), 1.0L);  // length exponent
  // Emptied first, so that whatever is found afterwards has come from the block.
  FreeUnitsList();
  TByteReader r(w.Data);
  ASSERT_TRUE(ReadUnitBlock(r));
  ASSERT_EQ(UnitsCount(), 216);
  EXPECT_EQ(UnitTables.UnitsListTail->Name, "lux");
  const TUnitRec* psi = FindUnit("psia");
  ASSERT_NE(psi, nullptr);
  EXPECT_EQ(psi->Factor, 6894.75788958L);
  EXPECT_EQ(psi->DimensionName, "Pressure ");
}

TEST_F(UnitsListFile, TruncatedUnitBlockKeepsTheList) {
  // One byte is only half of the count, so the reader must notice the shortage before it gives up
  // the list it has.
  std::vector<uint8_t> one = {1};
  TByteReader r(one);
  EXPECT_FALSE(ReadUnitBlock(r));
  EXPECT_EQ(UnitsCount(), 216);
}

TEST_F(UnitsListFile, DistributableProgramReadsItsOwnUnitBlock) {
  namespace fs = std::filesystem;
  // A program file: some bytes of the program, then the unit block at an offset.
  TByteWriter w;
  // Moves the block away from the start of the file. A reader that ignored the offset would meet
  // zeros, which make a count of 0.
  w.Zeros(123);
  const size_t offset = w.Size();
  WriteUnitBlock(w);
  const kovtest::TTempFolder folder("units_bundle");
  fs::path file = folder / "kov_units_bundle_test.bin";
  int io = 0;
  ASSERT_TRUE(WriteFileBytes(file.string(), w.Data, io));
  // With no list in memory, the 216 units below can only come from the file.
  FreeUnitsList();
  UnitTables.BundleProgramFile = file.string();
  UnitTables.BundleUnitBlockOffset = static_cast<int64_t>(offset);
  kov::Run.DistributableMode = true;
  LoadUnitsDatabase("/nonexistent-folder-for-units");  // the folder is ignored
  // Mode and file name are global and are put back before the expectations. TearDown calls
  // LoadUnitsDatabase too, and in this mode that would turn to the program file and not to the
  // folder.
  kov::Run.DistributableMode = false;
  UnitTables.BundleProgramFile.clear();
  EXPECT_EQ(UnitsCount(), 216);
  // 1 << 30 is over a thousand million bytes, far behind the end of this file. The read must fail
  // and leave the list just loaded in place.
  EXPECT_FALSE(LoadUnitBlockFromFile(file.string(), 1 << 30));  // past the end
  EXPECT_EQ(UnitsCount(), 216);
  fs::remove(file);
}
