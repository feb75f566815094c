// Plain text documents and the text export: what is written, line by line as
// the export's layout gives it, and what an import makes of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "TestTempFolder.h"
#include "app/BatchSolve.h"
#include "app/DecimalSeparator.h"
#include "app/DocumentFile.h"
#include "app/TextDocument.h"
#include "app/Workspace.h"
#include "compiler/VarTable.h"
#include "core/EquationEditor.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"
#include "diagram/DiagramModel.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"

using namespace kov;

namespace {

std::string ReadText(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}
void WriteText(const std::filesystem::path& p, const std::string& s) {
  // A new file each time: rewriting one in place makes the file system
  // flush it to disk on every close, which the mutation loop would wait for.
  std::error_code ec;
  std::filesystem::remove(p, ec);
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << s;
}
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}
std::string Join(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

// Lines of an export before the equations' line count, from its layout:
// marker 1, unit system 5 + 1, stop criteria 2 + 2, Min/Max 3 + 1 + 1 + 20 + 1.
constexpr size_t kLinesBeforeText = 1 + 5 + 1 + 2 + 2 + 3 + 1 + 1 + 20 + 1;  // 37

class TextDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartBatchEngine(FindDataFolder(""));
    ResetWorkspace();
    Tables.Reset();
    kov::Run.ErrorCode = 0;
    savedSeparator_ = Settings.DecimalSeparator;
    HeadlessUI().Shown.clear();
  }
  void TearDown() override {
    Settings.DecimalSeparator = savedSeparator_;
    Tables.Reset();
    ResetWorkspace();
    EquationEditor().SetText("");    kov::Run.BatchMode = false;  // the batch engine's mode is not the next test's
  }
  TVariableRec* Var(const std::string& name) {
    MakeMainProblemCurrent();
    return Workspace.MainProblem->Var(FindVarIndex(name));
  }
  TVariableRec* NewVar(const std::string& name) {
    MakeMainProblemCurrent();
    return Workspace.MainProblem->Var(FindOrAddVariable(name, 0, 0));
  }
  // A small document: three equations and three variables with their own
  // values, limits, units and formats; English units, molar, radians.
  void MakeDocument() {
    EquationEditor().SetText("x = 2\r\ny = x + 1 {comment}\r\nz = 3");
    TVariableRec* x = NewVar("x");
    x->Value = 2;
    x->Guess = 1.5L;
    x->Lower = -10;
    x->Units = "ft";
    x->Format = {1, 4};
    TVariableRec* y = NewVar("y");
    y->Value = 1.0L / 3;  // the 15 digits of its field come back
    y->Upper = 1E99L;
    y->Format = {5, 3};
    TVariableRec* z = NewVar("z");
    z->Value = 3;
    z->Units = "Btu/lbm";
    Settings.UnitSystem.System = 1;
    Settings.UnitSystem.Basis = 1;
    Settings.UnitSystem.PressureUnit = 1;
    Settings.UnitSystem.AngleUnit = 1;
    Settings.UnitSystem.RadiansPerAngleUnit = 1;
    Settings.StopCriteria.ResidualTolerance = 1E-8L;
    Settings.StopCriteria.ChangeTolerance = 1E-11L;
    Settings.StopCriteria.MaxIterations = 321;
    Settings.StopCriteria.TimeLimit = 60;
  }

  kovtest::TTempFolder tmp_{"textdoc"};
  char savedSeparator_ = '.';
};

TEST_F(TextDocumentTest, PlainTextDocumentCarriesItsSeparator) {
  const auto file = tmp_ / "doc.txt";
  EquationEditor().SetText("x=1.5\r\ny=2");
  ASSERT_TRUE(WriteTextDocument(file.string()));
  EXPECT_EQ(ReadText(file), std::string("{$DS.}x=1.5\r\ny=2"));
  Settings.DecimalSeparator = ',';
  EquationEditor().SetText("x=1,5: y=f(2,5;3)");
  ASSERT_TRUE(WriteTextDocument(file.string()));
  EXPECT_EQ(ReadText(file), std::string("{$DS,}x=1,5: y=f(2,5;3)"));
  // A file that cannot be made: the I/O error, and no file.
  ForgetReportedMessage();
  EXPECT_FALSE(WriteTextDocument((tmp_ / "none" / "doc.txt").string()));
  EXPECT_FALSE(LastReportedMessage().empty());
}

TEST_F(TextDocumentTest, PlainTextWrittenUnderACommaReadsUnderAPoint) {
  const auto file = tmp_ / "comma.txt";
  Settings.DecimalSeparator = ',';
  EquationEditor().SetText("x=1,5: y=f(2,5;3) {1,5}");
  ASSERT_TRUE(WriteTextDocument(file.string()));
  // The reader takes the separator from the prefix and converts the rest.
  std::string text = ReadText(file);
  ASSERT_EQ(text.compare(0, 4, "{$DS"), 0);
  const char fileSeparator = text[4];
  EXPECT_EQ(fileSeparator, ',');
  text.erase(0, 6);
  Settings.DecimalSeparator = '.';
  ConvertTextSeparators(text);
  EXPECT_EQ(text, "x=1.5; y=f(2.5,3) {1,5}");
}

TEST_F(TextDocumentTest, ExportFollowsItsLayout) {
  MakeDocument();
  const auto file = tmp_ / "doc.xpt";
  const bool savedFlag = Workspace.DocumentSaved;
  ASSERT_TRUE(WriteXptFile(file.string()));
  EXPECT_EQ(Workspace.DocumentSaved, savedFlag);
  const std::vector<std::string> l = Lines(ReadText(file));
  ASSERT_GT(l.size(), kLinesBeforeText + 4);
  EXPECT_EQ(l[0], "-303");
  EXPECT_EQ(l[1], "1");  // English
  EXPECT_EQ(l[2], "1");  // molar
  EXPECT_EQ(l[3], "0");
  EXPECT_EQ(l[4], "1");  // atm
  EXPECT_EQ(l[5], "1");  // radians
  EXPECT_EQ(l[6], "1.00000000000000E+00");
  EXPECT_EQ(l[7], "1.00000000000000E-08");
  EXPECT_EQ(l[8], "1.00000000000000E-11");
  EXPECT_EQ(l[9], "321");
  EXPECT_EQ(l[10], "60");
  EXPECT_EQ(l[kLinesBeforeText], "3");  // one line more than line feeds
  EXPECT_EQ(l[kLinesBeforeText + 1], "x = 2");
  EXPECT_EQ(l[kLinesBeforeText + 3], std::string("z = 3\0", 6));
  EXPECT_EQ(l[kLinesBeforeText + 4], "3");  // not compiled: every variable
  const size_t firstVar = kLinesBeforeText + 5;
  EXPECT_EQ(l[firstVar], "x");
  EXPECT_EQ(l[firstVar + 1], "2.00000000000000E+00");
  EXPECT_EQ(l[firstVar + 2], "1.50000000000000E+00");
  EXPECT_EQ(l[firstVar + 3], "-1.0000000000000E+01");
  EXPECT_EQ(l[firstVar + 8 + 1], "3.33333333333333E-01");
  EXPECT_EQ(l[firstVar + 8 + 4], "1.00000000000000E+99");
  EXPECT_EQ(l[firstVar + 5], "ft");
  EXPECT_EQ(l[firstVar + 6], "1");
  EXPECT_EQ(l[firstVar + 7], "4");
  // No tables: two "0 0" lines, then the energy unit (kJ).
  ASSERT_EQ(l.size(), firstVar + 3 * 8 + 3);
  EXPECT_EQ(l[l.size() - 3], "0 0");
  EXPECT_EQ(l[l.size() - 2], "0 0");
  EXPECT_EQ(l[l.size() - 1], "1");
  // Degrees: the radians per degree in the same field.
  Settings.UnitSystem.AngleUnit = 0;
  Settings.UnitSystem.RadiansPerAngleUnit = RadiansPerDegree;
  ASSERT_TRUE(WriteXptFile(file.string()));
  const std::vector<std::string> d = Lines(ReadText(file));
  EXPECT_EQ(d[5], "0");
  EXPECT_EQ(d[6], "1.74532925199433E-02");  // pi/180
}

TEST_F(TextDocumentTest, ExportReadBackGivesTheDocument) {
  MakeDocument();
  const auto file = tmp_ / "doc.xpt";
  ASSERT_TRUE(WriteXptFile(file.string()));

  ResetWorkspace();
  Settings.UnitSystem = TUnitSystem{};
  Settings.StopCriteria = TStopCriteria{};
  EquationEditor().SetText("something else");
  ASSERT_TRUE(ReadXptFile(file.string()));
  EXPECT_EQ(EquationEditor().Text(), "x = 2\r\ny = x + 1 {comment}\r\nz = 3");
  EXPECT_EQ(Settings.UnitSystem.System, 1);
  EXPECT_EQ(Settings.UnitSystem.Basis, 1);
  EXPECT_EQ(Settings.UnitSystem.PressureUnit, 1);
  EXPECT_EQ(Settings.UnitSystem.AngleUnit, 1);
  EXPECT_EQ(Settings.UnitSystem.EnergyUnit, 1);
  EXPECT_EQ(Settings.UnitSystem.RadiansPerAngleUnit, 1.0L);
  EXPECT_EQ(Settings.StopCriteria.ResidualTolerance, 1E-8L);
  EXPECT_EQ(Settings.StopCriteria.ChangeTolerance, 1E-11L);
  EXPECT_EQ(Settings.StopCriteria.MaxIterations, 321);
  EXPECT_EQ(Settings.StopCriteria.TimeLimit, 60);
  ASSERT_EQ(Workspace.MainProblem->Model.VariableCount, 3);
  TVariableRec* x = Var("x");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->Value, 2);
  EXPECT_EQ(x->Guess, 1.5L);
  EXPECT_EQ(x->Lower, -10);
  EXPECT_EQ(x->Upper, InfinityValue);
  EXPECT_EQ(x->Units, "ft");
  EXPECT_EQ(x->Format.Kind, 1);
  EXPECT_EQ(x->Format.Digits, 4);
  TVariableRec* y = Var("y");
  ASSERT_NE(y, nullptr);
  EXPECT_EQ(y->Value, 0.333333333333333L);
  EXPECT_EQ(y->Upper, InfinityValue);  // 1E99 is at or beyond 1E98: no limit
  EXPECT_EQ(y->Format.Kind, 5);        // engineering is kept
  EXPECT_EQ(Var("z")->Units, "Btu/lbm");
  EXPECT_EQ(Var("z")->Value, 3);
}

TEST_F(TextDocumentTest, MinMaxSettingsTravelWithTheExport) {
  MakeDocument();
  TMinMaxSettings& m = Workspace.MinMaxSettings;
  m.Maximise = 1;
  m.Objective = static_cast<int16_t>(FindVarIndex("z"));
  m.MaxCalls = 900;
  m.Tolerance = 1E-6L;
  m.VarCount = 2;
  m.Vars[1] = static_cast<int16_t>(FindVarIndex("x"));
  m.Vars[2] = static_cast<int16_t>(FindVarIndex("y"));
  m.Method = 4;
  const auto file = tmp_ / "doc.xpt";
  ASSERT_TRUE(WriteXptFile(file.string()));
  // Maximise, objective, calls, tolerance, count, twenty variable lines, method.
  const std::vector<std::string> l = Lines(ReadText(file));
  EXPECT_EQ(l[11], "1");
  EXPECT_EQ(l[12], "3");
  EXPECT_EQ(l[13], "900");
  EXPECT_EQ(std::stold(l[14]), 1E-6L);
  EXPECT_EQ(l[15], "2");
  EXPECT_EQ(l[16], "1");
  EXPECT_EQ(l[17], "2");
  EXPECT_EQ(l[35], "0");  // the twentieth variable line
  EXPECT_EQ(l[36], "4");  // the method after all twenty

  ResetWorkspace();
  Workspace.MinMaxSettings = TMinMaxSettings{};
  ASSERT_TRUE(ReadXptFile(file.string()));
  EXPECT_EQ(m.Maximise, 1);
  EXPECT_EQ(m.Objective, FindVarIndex("z"));
  EXPECT_EQ(m.MaxCalls, 900);
  EXPECT_EQ(m.Tolerance, 1E-6L);
  EXPECT_EQ(m.VarCount, 2);
  EXPECT_EQ(m.Vars[1], FindVarIndex("x"));
  EXPECT_EQ(m.Vars[2], FindVarIndex("y"));
  EXPECT_EQ(m.Vars[3], 0);
  EXPECT_EQ(m.Method, 4);
}

// The tolerance line is a field of 20 characters, whatever the exponent; an
// export written with the wider field of 21 significant digits reads too.
TEST_F(TextDocumentTest, TheMinMaxToleranceIsAFieldOfTwentyCharacters) {
  struct TCase {
    long double tolerance;
    const char* line;
  };
  const TCase cases[] = {
      {1E-4L, "1.00000000000000E-04"},
      {2.5E-7L, "2.50000000000000E-07"},
      {1E-100L, "1.0000000000000E-100"},
      {1E-1000L, "1.000000000000E-1000"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.line);
    MakeDocument();
    Workspace.MinMaxSettings.Tolerance = c.tolerance;
    const auto file = tmp_ / "doc.xpt";
    ASSERT_TRUE(WriteXptFile(file.string()));
    std::vector<std::string> l = Lines(ReadText(file));
    EXPECT_EQ(l[14], c.line);
    ResetWorkspace();
    Workspace.MinMaxSettings = TMinMaxSettings{};
    ASSERT_TRUE(ReadXptFile(file.string()));
    EXPECT_EQ(Workspace.MinMaxSettings.Tolerance, c.tolerance);
  }
  // The older layout: 21 significant digits, 26 characters.
  MakeDocument();
  const auto file = tmp_ / "older.xpt";
  ASSERT_TRUE(WriteXptFile(file.string()));
  std::vector<std::string> l = Lines(ReadText(file));
  l[14] = "3.00000000000000000000E-05";
  WriteText(file, Join(l));
  ResetWorkspace();
  Workspace.MinMaxSettings = TMinMaxSettings{};
  ASSERT_TRUE(ReadXptFile(file.string()));
  EXPECT_EQ(Workspace.MinMaxSettings.Tolerance, 3E-5L);
  EXPECT_EQ(EquationEditor().Text(), "x = 2\r\ny = x + 1 {comment}\r\nz = 3");
}

TEST_F(TextDocumentTest, ImportRulesForOddValues) {
  MakeDocument();
  const auto file = tmp_ / "doc.xpt";
  ASSERT_TRUE(WriteXptFile(file.string()));
  std::vector<std::string> l = Lines(ReadText(file));
  l[4] = "2";    // English units have no pressure unit 2: atm
  l[9] = "-5";   // a negative iteration limit becomes 1,000
  l[1] = "7";    // any non-zero system is 1 (English)
  const size_t firstVar = kLinesBeforeText + 5;
  l[firstVar + 3] = "-1.0E+0120";  // a lower limit of -1E98 or less is none
  WriteText(file, Join(l));
  ASSERT_TRUE(ReadXptFile(file.string()));
  EXPECT_EQ(Settings.UnitSystem.PressureUnit, 1);
  EXPECT_EQ(Settings.UnitSystem.System, 1);
  EXPECT_EQ(Settings.StopCriteria.MaxIterations, 1000);
  EXPECT_EQ(Var("x")->Lower, -InfinityValue);
}

// Every unit setting comes back from an export as it was written: each
// pressure unit of each system (a Pa or MPa problem read back as bar would
// give a wrong answer), both temperature scales, both bases, both angle
// units and both energy units.
TEST_F(TextDocumentTest, EveryUnitSettingTravelsWithTheExport) {
  struct TUnitsCase {
    const char* name;
    uint8_t system, basis, temperature, pressure, angle, energy;
  };
  const TUnitsCase cases[] = {
      {"SI kPa C mass degrees kJ", 0, 0, 0, 0, 0, 1},
      {"SI bar K molar radians J", 0, 1, 1, 1, 1, 0},
      {"SI Pa C mass degrees J", 0, 0, 0, 2, 0, 0},
      {"SI MPa K molar degrees kJ", 0, 1, 1, 3, 0, 1},
      {"SI MPa C mass radians J", 0, 0, 0, 3, 1, 0},
      {"English psia F mass degrees", 1, 0, 0, 0, 0, 1},
      {"English atm R molar radians", 1, 1, 1, 1, 1, 1},
  };
  MakeDocument();
  const auto file = tmp_ / "units.xpt";
  for (const TUnitsCase& c : cases) {
    SCOPED_TRACE(c.name);
    TUnitSystem u;
    u.System = c.system;
    u.Basis = c.basis;
    u.TempScale = c.temperature;
    u.PressureUnit = c.pressure;
    u.AngleUnit = c.angle;
    u.EnergyUnit = c.energy;
    SetRadiansPerAngleUnit(u);
    Settings.UnitSystem = u;
    ASSERT_TRUE(WriteXptFile(file.string()));
    // Every field other than the export's before it is read.
    TUnitSystem other;
    other.System = 1 - c.system;
    other.Basis = 1 - c.basis;
    other.TempScale = 1 - c.temperature;
    other.PressureUnit = c.pressure == 1 ? 0 : 1;
    other.AngleUnit = 1 - c.angle;
    other.EnergyUnit = 1 - c.energy;
    SetRadiansPerAngleUnit(other);
    Settings.UnitSystem = other;
    ASSERT_TRUE(ReadXptFile(file.string()));
    const TUnitSystem& back = Settings.UnitSystem;
    EXPECT_EQ(back.System, c.system);
    EXPECT_EQ(back.Basis, c.basis);
    EXPECT_EQ(back.TempScale, c.temperature);
    EXPECT_EQ(back.PressureUnit, c.pressure);
    EXPECT_EQ(back.AngleUnit, c.angle);
    EXPECT_EQ(back.EnergyUnit, c.energy);
    EXPECT_EQ(back.RadiansPerAngleUnit, c.angle == 1 ? 1.0L : RadiansPerDegree);
  }
}

// An export written before the energy unit was carried has the angle unit
// alone on its line: it reads as kJ. A pressure code that no unit of the
// system has is read as the second unit (bar, atm).
TEST_F(TextDocumentTest, OlderExportsAndUnknownPressureCodes) {
  MakeDocument();
  Settings.UnitSystem = TUnitSystem{};
  const auto file = tmp_ / "old.xpt";
  ASSERT_TRUE(WriteXptFile(file.string()));
  std::vector<std::string> l = Lines(ReadText(file));
  l.pop_back();  // the energy unit after the tables
  const struct {
    const char* system;
    const char* pressure;
    const char* angleLine;
    uint8_t wantPressure, wantEnergy;
  } cases[] = {
      {"0", "3", "0", 3, 1},  // MPa, energy unit not written: kJ
      {"0", "2", "1", 2, 1},
      {"0", "9", "0 0", 1, 0},
      {"1", "2", "0 1", 1, 1},  // no third pressure unit in English units
      {"1", "3", "0", 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.system) + " " + c.pressure + " " + c.angleLine);
    l[1] = c.system;
    l[4] = c.pressure;
    l[5] = c.angleLine;
    WriteText(file, Join(l));
    Settings.UnitSystem.EnergyUnit = 1 - c.wantEnergy;
    ASSERT_TRUE(ReadXptFile(file.string()));
    EXPECT_EQ(Settings.UnitSystem.PressureUnit, c.wantPressure);
    EXPECT_EQ(Settings.UnitSystem.EnergyUnit, c.wantEnergy);
  }
}

TEST_F(TextDocumentTest, ImportTakesAnyLineBreaks) {
  MakeDocument();
  const auto file = tmp_ / "doc.xpt";
  ASSERT_TRUE(WriteXptFile(file.string()));
  std::string text = ReadText(file);
  std::string lf;
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lf += text[i];
  WriteText(file, lf);
  ResetWorkspace();
  ASSERT_TRUE(ReadXptFile(file.string()));
  EXPECT_EQ(EquationEditor().Text(), "x = 2\r\ny = x + 1 {comment}\r\nz = 3");
  EXPECT_EQ(Workspace.MainProblem->Model.VariableCount, 3);
  EXPECT_EQ(NormaliseXptLineBreaks("a\rb\nc\r\nd\n\re"), "a\r\nb\r\nc\r\nd\r\n\r\ne");
}

TEST_F(TextDocumentTest, CompiledExportLeavesOutUnusedVariables) {
  ASSERT_EQ(SolveEquationsText("x = 2\ny = x + 1", false).ExitCode, 0);
  ASSERT_TRUE(Workspace.Compiled);
  MakeMainProblemCurrent();
  AddVariable("unused");
  TVariableRec* unused = Var("unused");
  ASSERT_NE(unused, nullptr);
  ASSERT_EQ(unused->FirstUse, 0);
  const auto file = tmp_ / "doc.xpt";
  ASSERT_TRUE(WriteXptFile(file.string()));
  const std::vector<std::string> l = Lines(ReadText(file));
  const size_t countAt = kLinesBeforeText + 1 + 2;  // two lines of text
  ASSERT_GT(l.size(), countAt);
  EXPECT_EQ(l[countAt], "2");
  EXPECT_EQ(ReadText(file).find("unused"), std::string::npos);
}

TEST_F(TextDocumentTest, ParametricTableTravelsWithTheExport) {
  MakeDocument();
  std::vector<int32_t> vars = {FindVarIndex("z"), FindVarIndex("x")};
  TTableForm* form = MakeParametricTable(vars, 3, "Table 1");
  ASSERT_NE(form, nullptr);
  for (int r = 1; r <= 3; ++r) {
    form->SetmyCell(0, 1, 10.0L * r, r, 1, 1);
    form->SetmyCell(0, 1, r + 0.5L, r, 2, 1);
  }
  const auto file = tmp_ / "doc.xpt";
  ASSERT_TRUE(WriteXptFile(file.string()));

  Tables.Reset();
  ResetWorkspace();
  ASSERT_TRUE(ReadXptFile(file.string()));
  TTableForm* back = Tables.TableForms[tkParametric].get();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Tables.TableRows[tkParametric], 3);
  std::string name;
  GetColumnHeaderName(back->Columns.get(), name);
  EXPECT_EQ(name, "z");
  for (int r = 1; r <= 3; ++r) {
    std::string text;
    uint8_t input = 0;
    EXPECT_EQ(back->GetMyCell(0, r, 1, text, input, 0), 10.0L * r);
    EXPECT_EQ(back->GetMyCell(0, r, 2, text, input, 0), r + 0.5L);
  }
}

TEST_F(TextDocumentTest, LookupTableTravelsWithTheExport) {
  MakeDocument();
  const auto file = tmp_ / "doc.xpt";
  ASSERT_TRUE(WriteXptFile(file.string()));
  // The export's lookup section written by hand: 2 rows, 2 columns; per
  // column its header, its format (0 exponential, other fixed) and digits;
  // then the cells row by row as "flag value".
  std::vector<std::string> l = Lines(ReadText(file));
  ASSERT_EQ(l.back(), "1");  // the energy unit after the tables
  l.pop_back();
  ASSERT_EQ(l.back(), "0 0");
  l.pop_back();
  for (const char* line : {"2 2", "T [C]", "1", "2", "P", "0", "4", "0 1.5", "0 100", "0 2.5", "0 200", "1"})
    l.push_back(line);
  WriteText(file, Join(l));

  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "written by hand" : "exported again");
    Tables.Reset();
    ResetWorkspace();
    ASSERT_TRUE(ReadXptFile(file.string()));
    TTableForm* form = Tables.TableForms[tkLookup].get();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(Tables.TableRows[tkLookup], 2);
    TTableColumn* t = form->theDataLink(1);
    TTableColumn* p = form->theDataLink(2);
    ASSERT_TRUE(t && p);
    EXPECT_EQ(t->Header, "T \r[C]");  // the units go to the header's second line
    EXPECT_EQ(t->Format.Kind, 1);
    EXPECT_EQ(t->Format.Digits, 2);
    EXPECT_EQ(p->Header, "P");
    EXPECT_EQ(p->Format.Kind, 0);
    EXPECT_EQ(p->Format.Digits, 4);
    std::string text;
    uint8_t input = 0;
    EXPECT_EQ(form->GetMyCell(0, 1, 1, text, input, 0), 1.5L);
    EXPECT_EQ(form->GetMyCell(0, 1, 2, text, input, 0), 100);
    EXPECT_EQ(form->GetMyCell(0, 2, 1, text, input, 0), 2.5L);
    EXPECT_EQ(form->GetMyCell(0, 2, 2, text, input, 0), 200);
    ASSERT_TRUE(WriteXptFile(file.string()));
  }
}

TEST_F(TextDocumentTest, DamagedExportsChangeNothing) {
  MakeDocument();
  const auto file = tmp_ / "doc.xpt";
  ASSERT_TRUE(WriteXptFile(file.string()));
  const std::string good = ReadText(file);
  const std::vector<std::string> lines = Lines(good);
  const std::string before = EquationEditor().Text();

  // Cut after every line but the last: the import fails with a message and
  // the document is as it was.
  for (size_t n = 0; n + 1 < lines.size(); ++n) {
    SCOPED_TRACE(n);
    ForgetReportedMessage();
    WriteText(file, Join(std::vector<std::string>(lines.begin(), lines.begin() + static_cast<long>(n))));
    EXPECT_FALSE(ReadXptFile(file.string()));
    EXPECT_FALSE(LastReportedMessage().empty());
    EXPECT_EQ(EquationEditor().Text(), before);
    EXPECT_EQ(Workspace.MainProblem->Model.VariableCount, 3);
  }
  std::vector<std::string> bad = lines;
  bad[kLinesBeforeText] = "99999999";  // more text lines than the file holds
  WriteText(file, Join(bad));
  EXPECT_FALSE(ReadXptFile(file.string()));
  bad = lines;
  bad[7] = "1.0E-8x";  // not a number
  WriteText(file, Join(bad));
  EXPECT_FALSE(ReadXptFile(file.string()));
  EXPECT_FALSE(ReadXptFile((tmp_ / "missing.xpt").string()));

  // Random damage never crashes.
  std::mt19937 rng(7);
  for (int i = 0; i < 2000; ++i) {
    std::string b = good;
    const int flips = 1 + static_cast<int>(rng() % 6);
    for (int k = 0; k < flips; ++k) b[rng() % b.size()] = static_cast<char>(rng() % 256);
    if (rng() % 4 == 0) b.resize(rng() % b.size());
    WriteText(file, b);
    ReadXptFile(file.string());
  }
}

}  // namespace

// Save and Open reach the text export and the plain text document by the
// file's extension, and an export read through Open counts as a read.
TEST_F(TextDocumentTest, SaveAndOpenGoThroughTheTextKinds) {
  MakeDocument();
  const auto xpt = tmp_ / "doc.XPT";
  const auto txt = tmp_ / "doc.txt";
  SaveDocument(xpt.string(), false, false, false);
  SaveDocument(txt.string(), false, false, false);
  ASSERT_TRUE(std::filesystem::exists(xpt));
  ASSERT_TRUE(std::filesystem::exists(txt));

  ResetWorkspace();
  EquationEditor().SetText("something else");
  EXPECT_TRUE(ReadDocument(false, xpt.string()));
  EXPECT_EQ(EquationEditor().Text(), "x = 2\r\ny = x + 1 {comment}\r\nz = 3");
  ASSERT_NE(Var("y"), nullptr);
  EXPECT_EQ(Var("y")->Value, 0.333333333333333L);

  EquationEditor().SetText("something else");
  EXPECT_TRUE(ReadDocument(false, txt.string()));
  EXPECT_NE(EquationEditor().Text().find("y = x + 1 {comment}"), std::string::npos);

  // A text an older version wrote, ended by a zero byte, reads as the same
  // equations; saved again it is a text file with no zero byte in it.
  std::ofstream(txt, std::ios::binary) << std::string("{$DS.}a = 1\r\nb = a + 2.5\0", 25);
  EquationEditor().SetText("something else");
  EXPECT_TRUE(ReadDocument(false, txt.string()));
  EXPECT_EQ(EquationEditor().Text(), "a = 1\r\nb = a + 2.5");
  SaveDocument(txt.string(), false, false, false);
  EXPECT_EQ(ReadText(txt), "{$DS.}a = 1\r\nb = a + 2.5");
}

// Opening an export replaces the document: what the export does not carry
// (diagram, protection, comments, lookup tabs) does not stay behind from the
// document that was open; merging one keeps the open document.
TEST_F(TextDocumentTest, OpeningAnExportReplacesTheWholeDocument) {
  MakeDocument();
  const auto xpt = tmp_ / "plain.XPT";
  SaveDocument(xpt.string(), false, false, false);
  ASSERT_TRUE(std::filesystem::exists(xpt));
  // The open document: protected, with a diagram item, comments and a lookup table.
  ResetWorkspace();
  EquationEditor().SetText("q = 7");
  Workspace.Document.Protected = true;
  Workspace.Document.ProtectPassword = "secret";
  Diagram().NewText("label of the old document", dkText, 0);
  Workspace.VariableComments.assign(5, "old comment");
  ASSERT_NE(NewLookupTab(3, 2), nullptr);
  ASSERT_EQ(Tables.TableLists[tkLookup].size(), 1u);

  ASSERT_TRUE(ReadDocument(false, xpt.string()));
  EXPECT_EQ(EquationEditor().Text(), "x = 2\r\ny = x + 1 {comment}\r\nz = 3");
  EXPECT_FALSE(Workspace.Document.Protected);
  EXPECT_TRUE(Diagram().Texts.empty());
  EXPECT_EQ(Tables.TableForms[tkLookup], nullptr);
  for (const std::string& c : Workspace.VariableComments) EXPECT_EQ(c, "");
  ASSERT_NE(Var("x"), nullptr);
  EXPECT_EQ(Workspace.VariableComments.size(), static_cast<size_t>(Workspace.MainProblem->Model.VariableCount) + 1);

  // Merged, the open document stays and gains the export's text.
  Diagram().NewText("kept", dkText, 0);
  ASSERT_TRUE(ReadDocument(true, xpt.string()));
  EXPECT_EQ(Diagram().Texts.size(), 1u);
}

// The equations hold Windows-1252 only. A plain text document with letters
// that have a place there (é, €) reads back with them and says nothing; one
// with a character that has none (an emoji, an arrow) says which before the
// user saves "?" over them; a Windows-1252 file keeps every byte.
TEST_F(TextDocumentTest, APlainTextWithCharactersItCannotKeepSaysSo) {
  struct TCase {
    const char* why;
    std::string bytes;
    std::string text;   // the equations as read
    std::string named;  // in the warning ("" none)
  };
  const TCase cases[] = {
      {"accents and the euro", "x = 1 \"caf\xC3\xA9 \xE2\x82\xAC\"\n", "x = 1 \"caf\xE9 \x80\"\n", ""},
      {"an emoji and an arrow", "x = 1 \"\xF0\x9F\x98\x80 \xE2\x86\x92 \xF0\x9F\x98\x80\"\n", "x = 1 \"? ? ?\"\n",
       "(U+1F600, U+2192)"},
      {"Windows-1252 bytes", "x = 1 \"caf\xE9\"\n", "x = 1 \"caf\xE9\"\n", ""},
  };
  for (const TCase& c : cases) {
    const auto file = tmp_ / "chars.txt";
    {
      std::ofstream out(file, std::ios::binary);
      out << c.bytes;
    }
    ResetWorkspace();
    ForgetReportedMessage();
    ASSERT_TRUE(ReadDocument(false, file.string())) << c.why;
    EXPECT_EQ(EquationEditor().Text(), c.text) << c.why;
    const std::string said = LastReportedMessage();
    if (c.named.empty()) {
      EXPECT_EQ(said, "") << c.why;
    } else {
      EXPECT_NE(said.find(c.named), std::string::npos) << c.why << ": " << said;
      EXPECT_NE(said.find("cannot be kept"), std::string::npos) << c.why << ": " << said;
    }
  }
}
