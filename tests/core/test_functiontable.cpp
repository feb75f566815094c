// The built-in function table: its rows, the first-letter index and the lookup
// the compiler uses. Expected rows are copied by hand from the published
// function listing, not from the program's own table.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/FunctionTable.h"
#include "core/ProgramState.h"

using namespace kov;

namespace {

// One expected row: no is the index into Program.FunctionTable, and the other members are compared
// one by one with the record found there. The rows in kRows fill these members by position, so the
// order here must stay as it is: the neighbouring int members could change places without a
// compile error.
struct RowCase {
  int no;
  const char* name;
  int argCount;
  int helpContext;
  int code;
  int subCode;
  int listClass;
  const char* templ;
};

// A spread of rows over every code family and every odd case (empty template,
// negative argument count, code 0, code 1, code 32, mixed-case names).
const RowCase kRows[] = {
    {1, "ABS", 1, 85, 232, 0, 3, "x=abs(Value)"},
    {4, "ANGLERAD", 1, 207, 202, 6, 2, "theta=angleRad(X)"},
    {11, "ARRAYELMT", 2, 0, 234, 1, -1, ""},
    {12, "AVERAGE", 2, 230, 233, 3, 2, "x=Average(Value1,Value2,Value3,...)"},
    {17, "BESSELI", 2, 511, 249, 13, 4, "x=BesselI(Order,Argument)"},
    {22, "BESSEL_J1", 1, 94, 200, 4, -4, "x=Bessel_J1(Value)"},
    {28, "CHR$", 1, 523, 247, 25, 2, "chr$(39) {single quote}"},
    {33, "CONVERTTEMP", 3, 323, 250, 2, 2, "T=ConvertTEMP(C,F,Temp)"},
    {37, "DATE$", 0, 370, 0, 1, 2, "D$=DATE$"},
    {43, "Duplicate", 0, 102, 0, 0, 2, "Duplicate j=1,5"},
    {44, "KOVFileDir$", 0, 485, 0, 1, 2, "F$=KOVFileDir$"},
    {48, "ERROR", 1, 168, 198, 1, 2, "CALL ERROR('My error message XXXF1',X)"},
    {32, "CONVERT", 2, 181, 201, 0, 0, "x=Convert(Btu/hr-ft^2-R,W/m^2-K)"},
    {53, "IF", 5, 106, 204, 0, 2, "x=if(A,B,X,Y,Z)"},
    {56, "INTEGRAL", 2, 107, 251, 1, 0, "x=integral(Integrand,VarName)"},
    {61, "INTERPOLATE2D", 6, 399, 242, 1, 2,
     "x=Interpolate2D('myFile.lkt','x','y','z',x=2.34, y=4.5 [,N])"},
    {62, "INTERPOLATE2DM", 0, 519, 1, 1, 2, "x=Interpolate2DM('myFile.lkt','x','y')"},
    {63, "INTERPOLATE3", 2, 183, 241, 3, 2, "x=Interpolate3('C:myFile.lkt','y','x',x=2.34)"},
    {68, "LOOKUP$ROW", 2, 330, 246, 2, 2, "X$=Lookup$Row('Lookup 1',Column,Value)"},
    {69, "LOOKUPCELLEMPTY", 2, 398, 244, 3, 2, "x=LookupCellEmpty('Lookup 1',Row,Column)"},
    {71, "LOOKUPCOL1", 2, 111, 245, 3, 2, "x=LookupCol1('Lookup 1',Row,Value)"},
    {75, "LOOP#", 0, 468, 0, 0, 0, "N=Loop#"},
    {76, "LOWERCASE$", 1, 253, 247, 11, 2, "s$=Lowercase$(R$)"},
    {81, "MinLOOKUP", 2, 0, 243, 9, 2, "x=MinLookup('Table 1','Column Name',[StartRow,StopRow])"},
    {90, "PI", 0, 115, 0, 0, 0, "p=pi"},
    {92, "Probability", 4, 521, 243, 101, 2, "p=probability(x_1, x_2, x_avg, sigma_x)"},
    {93, "Print", 2, 493, 233, 9, 2, "Print 'data.txt', x, y, z"},
    {94, "POLARTORECT", 2, 0, 203, 1, 2, "Z=POLARTORECT(X,Ang)"},
    {95, "PRODUCT", -2, 116, 196, 0, 2, "p=product(X[I],I=1,5)"},
    {102, "SIN", 1, 118, 228, 0, 1, "x=sin(Value)"},
    {106, "STDDEVPARAMETRIC", 2, 507, 243, 5, 2,
     "sd=StdDevParametric('Table 1','Column Name',[StartRow,StopRow])"},
    {109, "STRINGPOS", 2, 255, 249, 2, 2, "x=STRINGPOS('B',ALPHA$)"},
    {112, "SUM", -2, 122, 195, 0, 2, "s=sum(X[I],I=1,5) {or s=SUM(X[1..5])}"},
    {115, "TABLENAME$", 0, 350, 32, 0, 2, "T$=TableName$"},
    {117, "TABLEVALUE", 3, 124, 252, 0, 2, "x=TableValue('TableName',Row,Column)"},
    {120, "TIME$", 0, 371, 0, 1, 2, "T$=TIME$"},
    {125, "UNITSYSTEM", 1, 128, 248, 0, 2, "X=UnitSystem('SI')"},
    {127, "WARNING", 1, 168, 198, 20, 2, "CALL WARNING('My warning message XXXF1',X)"},
};

class FunctionTableTest : public ::testing::Test {
 protected:
  // The table is a global in Program that outlives a single test, so this runs before each test
  // and may rebuild a table that already stands. BuildingAgainKeepsTheRecords checks that this
  // does not replace the records.
  void SetUp() override { BuildFunctionTable(); }
};

}  // namespace

TEST_F(FunctionTableTest, HasAll127RowsAndNothingElse) {
  EXPECT_EQ(FunctionCount, 127);
  // Rows count from 1. Slot 0 must stay null because FindFunctionIndex returns 0 for a name it
  // does not know.
  EXPECT_EQ(Program.FunctionTable[0], nullptr);
  std::set<std::string> names;
  for (int n = 1; n <= FunctionCount; ++n) {
    // The next line dereferences the record, so a gap in the table has to end the test here.
    ASSERT_NE(Program.FunctionTable[n], nullptr) << n;
    names.insert(Program.FunctionTable[n]->UpperName);
  }
  // The set drops repeated names, so its size reaches 127 only when no two rows share an
  // upper-case name. Lookup ignores case, so two names differing only in case would count as the
  // same one.
  EXPECT_EQ(names.size(), 127u) << "every function name is distinct";
}

TEST_F(FunctionTableTest, RowsMatchTheListing) {
  for (const RowCase& c : kRows) {
    // Adds the row number to each failure message of this pass, since the comparisons below print
    // only the two values.
    SCOPED_TRACE(c.no);
    const TFunctionRec* f = Program.FunctionTable[c.no];
    ASSERT_NE(f, nullptr);
    // The comparison minds letter case: the table keeps mixed spellings such as "MinLOOKUP". The
    // upper-case form is checked in FieldWidthsAndUpperNames.
    EXPECT_EQ(f->Name, c.name);
    EXPECT_EQ(f->ArgCount, c.argCount);
    EXPECT_EQ(f->HelpContext, c.helpContext);
    EXPECT_EQ(f->Code, c.code);
    EXPECT_EQ(f->SubCode, c.subCode);
    EXPECT_EQ(f->ListClass, c.listClass);
    EXPECT_EQ(f->Template, c.templ);
  }
}

TEST_F(FunctionTableTest, FieldWidthsAndUpperNames) {
  for (int n = 1; n <= FunctionCount; ++n) {
    const TFunctionRec* f = Program.FunctionTable[n];
    // The limits are inclusive: "STDDEVPARAMETRIC" has exactly 16 characters and must pass.
    EXPECT_LE(f->Name.size(), 16u) << f->Name;
    EXPECT_LE(f->Template.size(), 65u) << f->Name;
    std::string up = f->Name;
    // Works out the upper-case form independently of the table. Just the letters a to z move, by
    // 32, so "KOVFileDir$" becomes "KOVFILEDIR$" and digits, "$", "#" and "_" stay as they are.
    for (char& ch : up)
      if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
    EXPECT_EQ(f->UpperName, up);
  }
}

TEST_F(FunctionTableTest, CodeZeroNamesAreThoseTheCompilerHandlesItself) {
  // Comparing whole sets catches both errors: a row that wrongly has code 0 and a listed row that
  // has lost it.
  std::set<int> zero;
  for (int n = 1; n <= FunctionCount; ++n)
    if (Program.FunctionTable[n]->Code == 0) zero.insert(n);
  // DATE$, Duplicate, the two folder names, LOOP#, PI, PIXELSPERINCH#, TIME$.
  EXPECT_EQ(zero, (std::set<int>{37, 43, 44, 45, 75, 90, 91, 120}));
}

TEST_F(FunctionTableTest, UnlistedEntriesAreArrayElementAndTheOldBesselForms) {
  // A negative list class marks a row as unlisted, whatever the value: row 11 has -1 and row 22
  // has -4. The lookups at the end show that this mark does not hide a row from FindFunctionIndex.
  std::set<int> unlisted;
  for (int n = 1; n <= FunctionCount; ++n)
    if (Program.FunctionTable[n]->ListClass < 0) unlisted.insert(n);
  EXPECT_EQ(unlisted, (std::set<int>{11, 15, 16, 21, 22, 23, 24, 25, 26}));
  // Still found by the compiler.
  EXPECT_EQ(FindFunctionIndex("Bessel_K0"), 23);
  EXPECT_EQ(FindFunctionIndex("arrayelmt"), 11);
}

TEST_F(FunctionTableTest, ValuesOfNamesWithoutArguments) {
  // The comparison is exact, so a more precise pi would fail: the stored decimal differs from it
  // by about 2e-13. The L suffix matters, because a plain double literal would be rounded
  // differently where long double is wider.
  EXPECT_EQ(Program.FunctionTable[90]->Value, 3.14159265359L) << "PI is the decimal documents were computed with";
  EXPECT_EQ(Program.FunctionTable[75]->Value, 0.0L) << "LOOP#";
}

TEST_F(FunctionTableTest, LetterIndex) {
  // First entries of the letter groups A..Z, then the end mark.
  const int expected[27] = {1,  15, 27, 37,  44,  50,  52,  53,  53,  64,  64,  64,  77, 85,
                            90, 90, 96, 96, 100, 115, 123, 127, 127, 128, 128, 128, 0};
  // A letter's range runs from its own entry up to the next letter's entry. A letter without names
  // repeats the following start, which makes its range empty: J and K both hold 64, where L
  // begins, so J covers 64 to 64.
  for (int k = 0; k < 27; ++k)
    EXPECT_EQ(Program.FunctionLetterIndex[k], expected[k]) << "letter " << k;
  // Every entry of a letter's range starts with that letter, except the two
  // folder names filed among the E entries.
  for (int k = 0; k < 26; ++k) {
    // Slot 26 holds the end mark 0 and not a row number, so the range of Z is closed with 128, one
    // past the last row.
    const int to = k < 25 ? Program.FunctionLetterIndex[k + 1] : 128;
    for (int n = Program.FunctionLetterIndex[k]; n < to; ++n) {
      if (n == 44 || n == 45) continue;
      EXPECT_EQ(Program.FunctionTable[n]->UpperName[0], 'A' + k) << Program.FunctionTable[n]->Name;
    }
  }
}

TEST_F(FunctionTableTest, LookupIgnoresLetterCase) {
  struct Case { const char* name; int no; };
  // Some of these names begin with another built-in name, such as "IF$" (54) beside "if" (53), so
  // the lookup has to compare whole names and not stop at a matching beginning.
  for (Case c : {Case{"sin", 102}, Case{"SIN", 102}, Case{"Sin", 102}, Case{"MinLookup", 81},
                 Case{"MINPARAMETRIC", 82}, Case{"abs", 1}, Case{"warning", 127},
                 Case{"IF$", 54}, Case{"if", 53}, Case{"stddevparametric", 106},
                 Case{"Duplicate", 43}, Case{"sum", 112}}) {
    EXPECT_EQ(FindFunctionIndex(c.name), c.no) << c.name;
    const TFunctionRec* f = LookupFunction(c.name);
    ASSERT_NE(f, nullptr) << c.name;
    // Compares addresses: LookupFunction must hand out the table's own record and not an equal
    // copy.
    EXPECT_EQ(f, Program.FunctionTable[c.no]);
  }
}

TEST_F(FunctionTableTest, NamesThatAreNotBuiltInFunctions) {
  // The names fail for different reasons. "", "_SIN", "1ABS", "$X" and " SIN" have no first letter
  // from A to Z and so no slot in the letter index. "SIN " and "SINE" extend a real name. "HELLO",
  // "JX" or "VOLUME" fall into empty letter ranges, while "ENTHALPY" is searched for among
  // existing E rows.
  for (const char* name : {"", "_SIN", "1ABS", "$X", " SIN", "SIN ", "SINE", "HELLO", "JX",
                           "KAPPA", "OMEGA", "QQ", "VOLUME", "XSIN", "YY", "ZETA", "ENTHALPY"}) {
    EXPECT_EQ(FindFunctionIndex(name), 0) << "'" << name << "'";
    EXPECT_EQ(LookupFunction(name), nullptr) << "'" << name << "'";
  }
  // Longer than a name may be: never found, never overrun.
  EXPECT_EQ(FindFunctionIndex(std::string(31, 'S')), 0);
  EXPECT_EQ(FindFunctionIndex(std::string(5000, 'A')), 0);
}

TEST_F(FunctionTableTest, FolderNamesFiledUnderEAreStillFound) {
  // The two folder names sit in the E group of the table; a lookup by their
  // own first letter must still find them.
  EXPECT_EQ(FindFunctionIndex("KOVFileDir$"), 44);
  // The range of K is empty (64 to 64), while the two folder names hold rows 44 and 45 at the
  // start of the E range. A search confined to the range of the first letter would return 0 for
  // both.
  EXPECT_EQ(FindFunctionIndex("kovprogramdir$"), 45);
  // ERF and EXP come after the two folder names in the E range, so the search must get past those
  // rows too.
  EXPECT_EQ(FindFunctionIndex("ERF"), 46);
  EXPECT_EQ(FindFunctionIndex("EXP"), 49);
}

TEST_F(FunctionTableTest, UnitSystemKeywords) {
  const char* expected[18] = {"SI", "EN", "MA", "MO", "DE", "RA", "KP", "BA", "PS",
                              "AT", "C",  "K",  "F",  "R",  "PA", "MP", "KJ", "J"};
  // The keywords are stored from slot 1 on, hence i + 1: "SI" stands in slot 1 and "J" in slot 18.
  // Their order is checked along with their spelling.
  for (int i = 0; i < 18; ++i) EXPECT_EQ(Program.UnitSystemKeywords[i + 1], expected[i]);
}

TEST_F(FunctionTableTest, BuildingAgainKeepsTheRecords) {
  // SetUp has already built the table, so the call below is a second build. A record address taken
  // before it must still be the one in the table afterwards.
  const TFunctionRec* sin = Program.FunctionTable[102];
  BuildFunctionTable();
  EXPECT_EQ(Program.FunctionTable[102], sin);
  EXPECT_TRUE(FunctionTableBuilt());
}
