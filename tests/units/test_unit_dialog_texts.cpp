// What the constants, new-constant, unit designations and conversion
// information dialogs compute: grid texts, sorting and its undo, the checks
// and conversions of a new constant, the designation list edits, and the
// conversion texts (factors checked against hand calculations).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "UnitsTestSupport.h"
#include "core/MessageNumbers.h"
#include "core/TextUtil.h"
#include "units/ConstantsTable.h"
#include "units/ConversionInfo.h"
#include "units/UnitDesignationEdits.h"
#include "units/UnitTables.h"

using namespace kov;
using kovtest::RelDiff;
using kovtest::UnitsTest;

namespace {

// Answers questions with a given button and records what was shown.
class TScriptedUI : public THeadlessInterface {
 public:
  // Returned for each question until a test changes it. A test that sets mrNo has to set mrYes
  // back before it expects a question to be accepted.
  int Answer = mrYes;
  // This override records only the kind, so the call goes to the base class as well, which owns
  // the Shown list the tests read. The base's own answer is dropped in favour of Answer.
  int ShowMessageBox(const std::string& text, int kind, int help, bool traceback) override {
    THeadlessInterface::ShowMessageBox(text, kind, help, traceback);
    Kinds.push_back(kind);
    return Answer;
  }
  // Runs parallel to Shown as long as a test clears neither list. The refusals test empties Shown
  // in each round and leaves Kinds alone, so the indexes no longer match there.
  std::vector<int> Kinds;
};

// Fixture for the dialog tests. They sort, extend and replace the global constant list, so it is
// loaded anew both before and after each test, and messages go to ui_ in between.
class DialogTextsTest : public UnitsTest {
 protected:
  // The interface is installed last, so ui_ records nothing from the base set-up or from loading
  // the constants, and a test can expect Shown to be empty at its start.
  void SetUp() override {
    UnitsTest::SetUp();
    LoadConstants(Program.ProgramDir);
    SetUserInterface(&ui_);
  }
  // The global interface pointer refers to a member of this fixture, so it is taken back before
  // the fixture is destroyed. The sort direction is global too and is set back to ascending for
  // the next test.
  void TearDown() override {
    SetUserInterface(nullptr);
    LoadConstants(Program.ProgramDir);
    UnitTables.ConstantSortDirection = 1;
  }
  // Copies the names in list order. Comparing two such copies shows a changed order as well as an
  // added or missing constant.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& c : UnitTables.ConstantList) names.push_back(c.Name);
    return names;
  }
  TScriptedUI ui_;
};

// Grid row 0 holds the headers, so the constant at index k stands in row k + 1. A negative index
// for an unknown name gives 0 or less, hence the caller's check for a row above 0.
int RowOf(const char* name) { return FindConstantIndex(name) + 1; }

}  // namespace

// The cell texts follow the settings at the moment of the call: the same row of Po# goes from kPa
// to bar to psia without the constants being loaded again.
TEST_F(DialogTextsTest, GridTextsFollowTheUnitSystem) {
  EXPECT_EQ(ConstantCellText(0, 0), "Name");
  EXPECT_EQ(ConstantCellText(0, 1), "Description");
  EXPECT_EQ(ConstantCellText(0, 2), "Value");
  EXPECT_EQ(ConstantCellText(0, 3), "Units");
  const int po = RowOf("Po#");
  ASSERT_GT(po, 0);
  EXPECT_EQ(ConstantCellText(po, 0), "Po#");
  EXPECT_EQ(ConstantCellText(po, 3), "kPa");
  // With the pressure setting bar: 101.325 kPa = 1.01325 bar.
  Settings.UnitSystem.PressureUnit = 1;
  EXPECT_EQ(ConstantCellText(po, 3), "bar");
  EXPECT_LT(RelDiff(std::stold(ConstantCellText(po, 2)), 1.01325L), 1E-3L);
  // English units: 14.69594 psia.
  Settings.UnitSystem.System = 1;
  // The pressure code is read together with the system. The 1 set for bar above has to go back to
  // 0, which under System 1 gives psia.
  Settings.UnitSystem.PressureUnit = 0;
  EXPECT_EQ(ConstantCellText(po, 3), "psia");
  EXPECT_LT(RelDiff(std::stold(ConstantCellText(po, 2)), 14.69594L), 1E-3L);

  TConstantRec bare;
  bare.Name = "k";
  bare.Description = "no hash";
  UnitTables.ConstantList.push_back(bare);
  // Rows count from 1, so the list's size is the row of the constant just appended, and size + 1
  // is the first row past the end.
  EXPECT_EQ(ConstantCellText(static_cast<int>(UnitTables.ConstantList.size()), 0), "k#")
      << "a name without the final # is shown with it";
  EXPECT_EQ(ConstantCellText(static_cast<int>(UnitTables.ConstantList.size()) + 1, 0), "")
      << "a row beyond the list";

  // A constant stored without values shows an empty value, not a number.
  TConstantRec blank;
  blank.Name = "Blank#";
  // Both values are blanked because the English system is still set here; a test that blanked one
  // value would depend on which system the grid shows.
  blank.SIValue = blank.EngValue = BlankValue;
  UnitTables.ConstantList.push_back(blank);
  EXPECT_EQ(ConstantCellText(static_cast<int>(UnitTables.ConstantList.size()), 2), "");
}

TEST_F(DialogTextsTest, HeaderClicksSortAndTheSessionUndoesThem) {
  const std::vector<std::string> loaded = Names();
  // Created before the first sort, since Restore has to bring back the list as it stands at this
  // point.
  TConstantsSession session;
  int sortColumn = session.SortColumn;
  // The steps below rely on this start: with column 1 current, the first click on column 0 counts
  // as a new column and sorts ascending instead of reversing.
  ASSERT_EQ(sortColumn, 1);

  SortConstantsByColumn(0, sortColumn);  // names, ascending
  std::vector<std::string> names = Names();
  // Neighbours are compared in upper case because the sort ignores case, and equal names are
  // allowed. Starting at 1 keeps names[k - 1] inside the list.
  for (size_t k = 1; k < names.size(); ++k)
    EXPECT_LE(UpperCase1252(names[k - 1]), UpperCase1252(names[k]));
  SortConstantsByColumn(0, sortColumn);  // the same header again: descending
  names = Names();
  for (size_t k = 1; k < names.size(); ++k)
    EXPECT_GE(UpperCase1252(names[k - 1]), UpperCase1252(names[k]));
  EXPECT_EQ(sortColumn, 0);

  // The direction was -1 after the second click on the names. A change of column has to set it
  // back to 1 instead of carrying the descending order over.
  SortConstantsByColumn(1, sortColumn);  // another column: ascending again
  EXPECT_EQ(UnitTables.ConstantSortDirection, 1);
  SortConstantsByColumn(1, sortColumn);
  EXPECT_EQ(UnitTables.ConstantSortDirection, -1);

  TConstantRec added;
  added.Name = "Zz#";
  session.Add(added);
  // Add changes the live list at once, before any Keep, so Restore has both a new order and an
  // extra entry to undo.
  EXPECT_EQ(UnitTables.ConstantList.size(), loaded.size() + 1);
  session.Restore();
  EXPECT_EQ(Names(), loaded) << "Cancel undoes the sorting and the constant added";
}

TEST_F(DialogTextsTest, TheSessionKeepsWhatPasteAndStoreKeep) {
  TConstantsSession session;
  int sortColumn = session.SortColumn;
  SortConstantsByColumn(2, sortColumn);
  // Taken after the sort, so the final comparison fails if Restore still went back to the loaded
  // order.
  const std::vector<std::string> sorted = Names();
  session.Keep();
  session.Restore();  // after Keep nothing is undone
  EXPECT_EQ(Names(), sorted);
}

TEST_F(DialogTextsTest, EditingIsRefusedWhereItCannotBeStored) {
  Program.ProgramDirWritable = true;
  EXPECT_TRUE(TConstantsSession::EditingAllowed());
  kov::Run.DistributableMode = true;
  EXPECT_FALSE(TConstantsSession::EditingAllowed());
  // Switched off again before the folder is made read-only, so that the next refusal can come from
  // the folder alone.
  kov::Run.DistributableMode = false;
  Program.ProgramDirWritable = false;
  EXPECT_FALSE(TConstantsSession::EditingAllowed());
  // The mode and the folder are as in the line before; the argument alone lifts the refusal, by
  // leaving the program folder's state out of the decision.
  EXPECT_TRUE(TConstantsSession::EditingAllowed(false)) << "another program folder may be writable";
}

TEST_F(DialogTextsTest, ConvertIsOfferedWhenExactlyOneValueIsGiven) {
  TNewConstantEntry e;
  EXPECT_FALSE(e.ConvertEnabled());
  e.SIValueText = " 8.314 ";
  EXPECT_TRUE(e.ConvertEnabled());
  e.EngValueText = "1.98";
  EXPECT_FALSE(e.ConvertEnabled());
  // Blanks count as an empty field. With the SI text blank and 1.98 still in the English one,
  // exactly one value is given again.
  e.SIValueText = "  ";
  EXPECT_TRUE(e.ConvertEnabled());
}

TEST_F(DialogTextsTest, AnEmptyValueIsComputedFromTheOther) {
  TNewConstantEntry e;
  e.NameText = "Rbar#";
  e.SIValueText = "8.314";
  e.SIUnitsText = "kJ/kmol-K";
  e.EngUnitsText = "Btu/lbmol-R";
  // The English value is the empty one, so it is computed from the SI value. Convert fills both
  // the number and its text, and both are checked below.
  ASSERT_TRUE(e.Convert());
  // 1 kJ/kmol-K = (1/1.055056 Btu) / (2.204623 lbmol x 1.8 R) = 0.2388459
  // Btu/lbmol-R; 8.314 x 0.2388459 = 1.985764.
  EXPECT_LT(RelDiff(e.EngValue, 1.985764L), 2E-6L);
  // Seven characters cover the digits up to 1.98576 and leave the further digits and the exponent
  // open.
  EXPECT_EQ(e.EngValueText.substr(0, 7), "1.98576");
  EXPECT_NE(e.EngValueText.find('E'), std::string::npos) << "written in exponential form";
  EXPECT_TRUE(ui_.Shown.empty());

  // The other way: 14.69594 psia = 101.325 kPa.
  TNewConstantEntry back;
  back.EngValueText = "14.69594";
  back.SIUnitsText = "kPa";
  back.EngUnitsText = "psia";
  ASSERT_TRUE(back.Convert());
  EXPECT_LT(RelDiff(back.SIValue, 101.325L), 1E-5L);
}

TEST_F(DialogTextsTest, TwoGivenValuesMustAgree) {
  TNewConstantEntry e;
  e.SIUnitsText = "m";
  e.EngUnitsText = "ft";
  // 1 ft = 0.3048 m: 3.048 m and 10 ft agree exactly.
  e.SIValueText = "3.048";
  e.EngValueText = "10";
  EXPECT_EQ(e.ApplyConvert(), TNewConstantEntry::fNone);
  EXPECT_TRUE(ui_.Shown.empty()) << "within a thousandth: no question";
  // 3.06 against 3.048: 0.4 % off, beyond a thousandth: asked.
  e.SIValueText = "3.06";
  ui_.Answer = mrNo;
  // The returned field is ignored here, as the user's answer shows up in Run.ErrorCode. 3.06 /
  // 3.048 = 1.0039, so the question comes up and is answered with No.
  e.ApplyConvert();
  ASSERT_EQ(ui_.Kinds.size(), 1u);
  EXPECT_EQ(ui_.Kinds[0], 5);
  EXPECT_EQ(ui_.Shown[0], MessageText(msgConstantValuesInconsistent));
  EXPECT_EQ(kov::Run.ErrorCode, msgTextInErrorText) << "No keeps the dialog open";
  // The values stay the same and the test does not reset the error code, so the 0 below shows that
  // ApplyConvert itself clears what the No left behind.
  ui_.Answer = mrYes;
  e.ApplyConvert();
  EXPECT_EQ(kov::Run.ErrorCode, 0) << "Yes accepts the values";
}

// Each case breaks one rule, and Accept has to return false, name the field at fault and show one
// message, or none for the empty name. In the last case m is a length and lbm a mass, and the
// English units field is the one reported.
TEST_F(DialogTextsTest, RefusalsOfTheNewConstant) {
  struct {
    const char* Name;
    const char* SIValue;
    const char* SIUnits;
    const char* EngValue;
    const char* EngUnits;
    int Message;  // catalogue number shown, 0 none
    TNewConstantEntry::TField Field;
    const char* Why;
  } cases[] = {
      {"1x#", "1", "", "", "", msgBadConstantName, TNewConstantEntry::fName, "a digit first"},
      {"x", "1", "", "", "", msgBadConstantName, TNewConstantEntry::fName, "no final #"},
      {"Ab# ", "1", "", "", "", msgBadConstantName, TNewConstantEntry::fName, "a blank after the #"},
      {"po#", "1", "", "", "", msgConstantNameInUse, TNewConstantEntry::fName, "a name in use, any case"},
      {"", "1", "", "", "", 0, TNewConstantEntry::fName, "an empty name: no message"},
      {"a#", "1..2", "", "", "", msgCannotInterpret, TNewConstantEntry::fSIValue, "not a number"},
      {"a#", "1", "", "", "ft", msgEnterConstantUnits, TNewConstantEntry::fSIUnits, "English units alone"},
      {"a#", "1", "m", "", "", msgEnterConstantUnits, TNewConstantEntry::fEngUnits, "SI units alone"},
      {"a#", "1", "m", "", "lbm", msgInconsistentUnits, TNewConstantEntry::fEngUnits, "units that do not convert"},
  };
  for (const auto& c : cases) {
    // Messages and the error code outlive a round. Without these resets a later case would find
    // the message of an earlier one in Shown[0].
    ui_.Shown.clear();
    kov::Run.ErrorCode = 0;
    TNewConstantEntry e;
    e.NameText = c.Name;
    e.SIValueText = c.SIValue;
    e.SIUnitsText = c.SIUnits;
    e.EngValueText = c.EngValue;
    e.EngUnitsText = c.EngUnits;
    // No case expects fNone, so starting from it proves that Accept wrote the field.
    TNewConstantEntry::TField refused = TNewConstantEntry::fNone;
    EXPECT_FALSE(e.Accept(refused)) << c.Why;
    EXPECT_EQ(refused, c.Field) << c.Why;
    if (c.Message == 0) {
      EXPECT_TRUE(ui_.Shown.empty()) << c.Why;
    } else {
      // Stops the test when nothing was shown, because Shown[0] is read next.
      ASSERT_EQ(ui_.Shown.size(), 1u) << c.Why;
      // The shown text is the catalogue's (its parameters filled in).
      std::string raw = RawMessageText(c.Message);
      // Comparing the opening 12 characters identifies the message without knowing the values
      // filled in further on.
      EXPECT_EQ(ui_.Shown[0].substr(0, 12), raw.substr(0, 12)) << c.Why;
    }
  }
}

TEST_F(DialogTextsTest, AnAcceptedConstantCarriesItsFields) {
  TNewConstantEntry e;
  e.NameText = "  Sigma2#";
  e.DescriptionText = "Stefan-Boltzmann, again";
  TNewConstantEntry::TField refused;
  ASSERT_TRUE(e.Accept(refused)) << "both values and both units empty are allowed";
  // Leading blanks are trimmed from the name, whereas a blank after the final # is refused, as the
  // case "Ab# " in the refusals test shows.
  EXPECT_EQ(e.NewConstant.Name, "Sigma2#");
  EXPECT_EQ(e.NewConstant.Description, "Stefan-Boltzmann, again");
  // An empty value text becomes BlankValue, not 0, so the grid can tell a missing value from a
  // real zero.
  EXPECT_EQ(e.NewConstant.SIValue, BlankValue);
  EXPECT_EQ(e.NewConstant.EngValue, BlankValue);
  EXPECT_TRUE(ui_.Shown.empty());
}

// A constant without values or units (as the dialog accepts it) is stored
// and read back whole, and the constants after it stay known.
TEST_F(DialogTextsTest, AConstantWithoutValuesSurvivesStoreAndReading) {
  TNewConstantEntry e;
  e.NameText = "Blank#";
  TNewConstantEntry::TField refused;
  ASSERT_TRUE(e.Accept(refused));
  TConstantsSession session;
  session.Add(e.NewConstant);
  session.Keep();
  // Counted after the Add. The same count after reading shows that ReadConstantsText replaces the
  // list instead of appending to it, and that no constant after the blank one is lost.
  const size_t count = UnitTables.ConstantList.size();
  const std::string stored = ConstantsFileText();
  // The line breaks on both sides make this a match of the whole line: the name followed by five
  // tabs with nothing between them.
  EXPECT_NE(stored.find("\r\nBlank#\t\t\t\t\t\r\n"), std::string::npos);
  ReadConstantsText(stored);
  EXPECT_TRUE(ui_.Shown.empty()) << ui_.Shown.front();
  EXPECT_EQ(UnitTables.ConstantList.size(), count);
  const int k = FindConstantIndex("BLANK#");
  ASSERT_GE(k, 0);
  EXPECT_EQ(UnitTables.ConstantList[static_cast<size_t>(k)].SIValue, BlankValue);
  EXPECT_EQ(UnitTables.ConstantList[static_cast<size_t>(k)].EngValue, BlankValue);
  // Starts as "x" so that the empty text below must have been written by the lookup.
  std::string units = "x";
  EXPECT_EQ(LookupConstant("blank#", units), BlankValue);
  EXPECT_EQ(units, "");
}

TEST_F(DialogTextsTest, DesignationListsStaySortedAndHoldEachOnce) {
  std::vector<std::string> list = {"kPa", "m"};
  // The new entry is trimmed and inserted in its place: ignoring case, kJ/kg comes before kPa
  // because J precedes P.
  EXPECT_TRUE(AddUnitDesignation(list, " kJ/kg "));
  EXPECT_EQ(list, (std::vector<std::string>{"kJ/kg", "kPa", "m"}));
  EXPECT_FALSE(AddUnitDesignation(list, "KPA")) << "listed in another case";
  EXPECT_FALSE(AddUnitDesignation(list, "   ")) << "empty";
  // Both kinds of line break are accepted. The lines m, kPa, an empty one, C and m again become C,
  // kPa, m.
  EXPECT_EQ(ParseUnitDesignationText("m\r\nkPa\n\nC\nm\n"),
            (std::vector<std::string>{"C", "kPa", "m"}))
      << "a file's order, blanks and repeats do not matter";
  EXPECT_EQ(UnitDesignationFileText({"C", "m"}), "C\nm\n");
}

TEST_F(DialogTextsTest, ConversionInformationTexts) {
  std::vector<std::string> dims = ConversionDimensions();
  ASSERT_FALSE(dims.empty());
  // The dimension names carry a trailing blank, and the calls below pass them in the same form.
  EXPECT_NE(std::find(dims.begin(), dims.end(), "Length "), dims.end());
  for (size_t k = 1; k < dims.size(); ++k) EXPECT_LE(UpperAscii(dims[k - 1]), UpperAscii(dims[k]));

  std::string label;
  std::vector<TConversionUnitItem> length = ConversionUnitsOf("Length ", label);
  ASSERT_GE(length.size(), 2u);
  EXPECT_EQ(length[0].Text, "m");
  EXPECT_EQ(label, "(L)");

  std::string forward, inverse;
  // 1 m = 1 / 0.3048 ft = 3.2808399 ft.
  ConversionTexts("m", "ft", forward, inverse);
  EXPECT_EQ(forward, "1 m = 3.2808399 ft");
  EXPECT_EQ(inverse, "1 ft = 0.3048 m");
  // The file writes a degree F as 0.55555556 of a degree C:
  // 1 / 0.55555556 = 1.7999999856, eight decimals.
  ConversionTexts("C", "F", forward, inverse);
  EXPECT_EQ(forward, "1 C = 1.79999999 F");
  EXPECT_EQ(inverse, "1 F = 0.55555556 C");
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  // Unequal dimensions: the factor text of the failed call, in both lines.
  ConversionTexts("m", "kg", forward, inverse);
  EXPECT_EQ(forward, "1 m = 1 kg");
  EXPECT_EQ(inverse, "1 kg = 1 m");
  EXPECT_EQ(kov::Run.ErrorCode, 0) << "nothing is left pending";

  std::vector<TConversionUnitItem> cost = ConversionUnitsOf("Cost ", label);
  ASSERT_GE(cost.size(), 2u);
  EXPECT_EQ(cost[0].Text, "cents");
  EXPECT_EQ(cost[1].Text, "$") << "$ goes second";

  std::vector<TConversionUnitItem> area = DerivedConversionUnits("Area ");
  // Area units are derived from the length units, one for each, in the same order: m gives m^2.
  // Length itself is not derived, so asking for it below gives an empty list.
  ASSERT_EQ(area.size(), length.size());
  EXPECT_EQ(area[0].Text, "m^2");
  // The file's acre is 4046.856 m^2, 4046.856 / 0.3048^2 = 43559.9955 ft^2 (four
  // decimals): 1 ft^2 = 2.2956841E-05 acre (five decimals).
  ConversionTexts("ft^2", "acre", forward, inverse);
  EXPECT_EQ(forward, "1 ft^2 = 2.29568E-05 acre");
  EXPECT_EQ(inverse, "1 acre = 43559.9955 ft^2");
  EXPECT_TRUE(DerivedConversionUnits("Length ").empty());
  EXPECT_EQ(DerivedConversionUnits("Power ").size(), ConversionUnitsOf("Energy ", label).size());
}

// A unit of the list may have a name of up to 40 characters, a unit string
// only 30: the dialog converts such a unit by its record, not by a cut name.
TEST_F(DialogTextsTest, ALongUnitNameConvertsByItsRecord) {
  // Cut to 30 characters the name would end in "name_", which is not in the list, so a conversion
  // through a unit string could not find it.
  const std::string name = "furlong_with_a_very_long_name_xyz";  // 33 characters
  ASSERT_GT(name.size(), 30u);
  // Replaces the units in memory with one dimension of three units, each written with its size in
  // metres.
  ReadUnitsText("$Length (L)\nm 1\nft 0.3048\n" + name + " 201.168\n");
  std::string label;
  ASSERT_EQ(ConversionUnitsOf("Length ", label).size(), 3u);
  std::string forward, inverse;
  // 201.168 / 0.3048 = 660 ft to the furlong; 0.3048 / 201.168 = 1/660.
  ConversionTexts(name, "ft", forward, inverse);
  EXPECT_EQ(forward, "1 " + name + " = 660 ft");
  EXPECT_EQ(inverse, "1 ft = " + FactorText(1.0L / 660) + " " + name);
  // A failed conversion leaves the factor text "1", so this line tells a real result from a hidden
  // failure.
  EXPECT_NE(inverse, "1 ft = 1 " + name);
  EXPECT_EQ(kov::Run.ErrorCode, 0) << "nothing is left pending";
  // The table is global, so the full database is loaded again for the tests that follow.
  LoadUnitsDatabase(Program.ProgramDir);
}

// Click takes the item and the number selected after the click, and returns the item to deselect
// or -1. After 3 and 5, the 7 makes three and drops 3; then 1 drops 5, which leaves 7 and 1.
TEST(ConversionClicks, AtMostTheTwoLatestClicksStaySelected) {
  TClickHistory h;
  EXPECT_EQ(h.Click(3, 1), -1);
  EXPECT_EQ(h.Click(5, 2), -1);
  EXPECT_EQ(h.Click(7, 3), 3) << "the third selection drops the oldest";
  EXPECT_EQ(h.Click(1, 3), 5);
  EXPECT_EQ(h.Click(1, 2), -1) << "a click that deselects leaves two";
}
