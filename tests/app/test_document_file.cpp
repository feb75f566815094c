// The document file: saving and reading back every section, byte-identical
// second saves, older layouts built field by field, the compressed form, and
// the faults a save or an open must never cause (lost work, a destroyed
// previous file, a partial read passed off as complete, stray files).
#include <gtest/gtest.h>

#include <algorithm>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/BatchSolve.h"
#include "app/CommandState.h"
#include "app/Distributable.h"
#include "app/DistributableInfo.h"
#include "app/DocumentEquations.h"
#include "app/DocumentFile.h"
#include "app/DocumentKeptSections.h"
#include "diagram/DiagramDocument.h"
#include "diagram/DiagramEditing.h"
#include "diagram/DiagramModel.h"
#include "diagram/DiagramValues.h"
#include "plot/PlotDocument.h"
#include "plot/PlotModel.h"
#include "app/DocumentStrings.h"
#include "app/DocumentVariables.h"
#include "app/Workspace.h"
#include "compiler/VarTable.h"
#include "core/RichText.h"
#include "core/BinaryIO.h"
#include "core/CoreHooks.h"
#include "core/EquationEditor.h"
#include "core/FileReplace.h"
#include "core/MessageNumbers.h"
#include "core/PasswordHash.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/UserInterface.h"
#include "core/WindowTable.h"
#include "core/WorkspaceState.h"
#include "tables/TableFiles.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "units/PreferencesFile.h"
#include "TestTempFolder.h"

using namespace kov;

namespace {

std::vector<uint8_t> FileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void PutFile(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The offset of the first byte where A and B differ (their common length
// when one is a prefix of the other); -1 when they are equal.
long FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return static_cast<long>(i);
  return a.size() == b.size() ? -1 : static_cast<long>(n);
}

std::vector<std::string> FolderEntries(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The equations window, which the program always has (the window-positions
// section carries the condition-number preference in its record).
class EquationsWindow : public TWindowHandle {
 public:
  void Show() override { shown = true; }
  void Hide() override { shown = false; }
  bool IsShown() const override { return shown; }
  void ReturnIntoFrame() override {}
  void Release() override {}
  bool shown = true;
};

class DocumentFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterWindow(&equations, wsEquations);
    StartBatchEngine(FindDataFolder(""));
    ResetWorkspace();
    Plots.Reset();
    Tables.Reset();
    Workspace.VariableComments.assign(1, std::string());
    kov::Run.ErrorCode = 0;
    HeadlessUI().Shown.clear();
  }
  void TearDown() override {
    Plots.Reset();
    Tables.Reset();
    ResetWorkspace();
    UnregisterWindow(&equations);
    kov::Run.BatchMode = false;
  }
  // Solves Text so that the workspace holds its variables, as after Solve.
  void Solve(const std::string& text) {
    TBatchResult r = SolveEquationsText(text, false);
    ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    // The comment list holds one entry per variable and one more, as a
    // document read back has it.
    Workspace.VariableComments.assign(
        static_cast<size_t>(Workspace.MainProblem->Model.VariableCount) + 1, std::string());
  }
  kovtest::TTempFolder folder{"document"};
  EquationsWindow equations;
};

const char* PipeText =
    "{pressure drop}\r\nD = 0.05 [m]\r\nL = 10\r\nv = 2\r\nf = 0.02\r\n"
    "DELTAP = f*L/D*1000*v^2/2\r\nname$ = 'water'\r\n";
// The same without a string variable: a string variable's value reads back
// as 1 (its text is set again by the equations), so a document holding one
// saves the same only from its second save on.
const char* NumericText =
    "{pressure drop}\r\nD = 0.05 [m]\r\nL = 10\r\nv = 2\r\nf = 0.02\r\n"
    "DELTAP = f*L/D*1000*v^2/2\r\n";

TEST_F(DocumentFileTest, HeaderAndTextAreWrittenAsTheLayoutSays) {
  EquationEditor().SetText("x = 1\r\ny = 2*x\r\n");
  const auto file = folder / "a.KOV";
  SaveDocument(file.string(), false, false, false);
  const std::vector<uint8_t> b = FileBytes(file);
  ASSERT_GE(b.size(), 20u);
  // Short string[15]: length 6, "X8.133", then bytes of no meaning.
  EXPECT_EQ(b[0], 6);
  EXPECT_EQ(std::string(b.begin() + 1, b.begin() + 7), "X8.133");
  int32_t n;
  std::memcpy(&n, b.data() + 16, 4);
  EXPECT_EQ(n, 16);
  EXPECT_EQ(std::string(b.begin() + 20, b.begin() + 36), "x = 1\r\ny = 2*x\r\n");
  // The unit system follows the text: 32 bytes.
  EXPECT_TRUE(Workspace.DocumentSaved);
}

TEST_F(DocumentFileTest, ModeLetterSeparatorAndLandscapeMarkTravelInTheHeader) {
  struct Case {
    bool complexMode;
    std::string unit;
    char separator;
    bool landscape;
    std::string header;
  } cases[] = {
      {false, "i", '.', false, "X8.133"},
      {true, "i", '.', false, "C8.133"},
      {true, "j", ',', true, "c8.133,L"},
  };
  for (const Case& c : cases) {
    ResetWorkspace();
    EquationEditor().SetText("a = 1\r\n");
    Workspace.MainProblem->Model.ComplexMode = c.complexMode;
    Settings.ImaginaryUnit = c.unit;
    Settings.DecimalSeparator = c.separator;
    Workspace.Document.Landscape = c.landscape;
    TByteWriter w;
    ASSERT_TRUE(WriteDocument("d.KOV", false, w));
    TByteReader r(w.Data);
    EXPECT_EQ(r.ShortStr(15), c.header);
    Settings.DecimalSeparator = '.';
  }
  Settings.ImaginaryUnit = "j";
}

TEST_F(DocumentFileTest, ComplexModeAndItsImaginaryUnitComeBack) {
  for (const std::string unit : {"i", "j"}) {
    SetUp();
    EquationEditor().SetText("$COMPLEX ON " + unit + "\r\nz = 3 + 4*" + unit + "\r\n");
    Workspace.MainProblem->Model.ComplexMode = 1;
    Settings.ImaginaryUnit = unit;
    const auto file = folder / "complex.KOV";
    SaveDocument(file.string(), false, false, false);
    Settings.ImaginaryUnit = unit == "i" ? "j" : "i";
    SetUp();
    ASSERT_TRUE(ReadDocument(false, file.string()));
    EXPECT_EQ(Workspace.MainProblem->Model.ComplexMode, 1) << unit;
    EXPECT_EQ(Settings.ImaginaryUnit, unit);
  }
}

// A complex document read sets the complex mode, its imaginary unit and the
// condition-number setting; the next document starts from the stored
// preferences again and is solved in real numbers.
TEST_F(DocumentFileTest, TheNextDocumentDoesNotKeepTheComplexModeOfTheOneBefore) {
  EquationEditor().SetText("$COMPLEX ON i\r\nz = 3 + 4*i\r\n");
  Workspace.MainProblem->Model.ComplexMode = 1;
  Settings.ImaginaryUnit = "i";
  Settings.Preferences.ConditionNumber = 9;
  const auto file = folder / "complex.KOV";
  SaveDocument(file.string(), false, false, false);
  SetUp();
  ASSERT_TRUE(ReadDocument(false, file.string()));
  ASSERT_EQ(Workspace.MainProblem->Model.ComplexMode, 1);
  ASSERT_EQ(Settings.Preferences.ConditionNumber, 9);

  ResetWorkspace();
  EXPECT_EQ(Workspace.MainProblem->Model.ComplexMode, 0);
  EXPECT_EQ(Settings.Preferences.ComplexDefault, Settings.SavedPreferences.ComplexDefault);
  EXPECT_EQ(Settings.ImaginaryUnit, Settings.SavedPreferences.ImaginaryJ ? "j" : "i");
  EXPECT_EQ(Settings.Preferences.ConditionNumber, Settings.SavedPreferences.ConditionNumber);

  ASSERT_TRUE(ReadDocument(false, file.string()));
  const TBatchResult r = SolveEquationsText("x^2 = 4\r\n", false);
  EXPECT_EQ(Workspace.MainProblem->Model.ComplexMode, 0);
  EXPECT_EQ(r.Output.find("x_r"), std::string::npos) << r.Output;
}

TEST_F(DocumentFileTest, SolvedDocumentReadsBackWithItsVariablesAndSavesByteIdentical) {
  Solve(NumericText);
  TVariableRec* d = Workspace.MainProblem->Var(1);
  ASSERT_NE(d, nullptr);
  const int count = Workspace.MainProblem->Model.VariableCount;
  // Some variable information worth keeping.
  TVariableRec* f = nullptr;
  for (int i = 1; i <= count; ++i)
    if (Workspace.MainProblem->Var(i)->Key == "F") f = Workspace.MainProblem->Var(i);
  ASSERT_NE(f, nullptr);
  f->Lower = 0.001L;
  f->Upper = 0.5L;
  f->Format = MakeFormat(fkFixed, 5);
  f->DisplayStyle = 1123;
  Settings.StopCriteria.MaxIterations = 77;
  Settings.DefaultVarInfo[2].Guess = 300;  // C
  Settings.DefaultVarInfo[2].Units = "K";
  const auto first = folder / "pipe.KOV";
  const auto second = folder / "pipe2.KOV";
  SaveDocument(first.string(), false, false, false);

  SetUp();
  ASSERT_TRUE(ReadDocument(false, first.string()));
  EXPECT_FALSE(Workspace.Document.ReadIncomplete);
  EXPECT_EQ(EquationEditor().Text(), NumericText);
  ASSERT_EQ(Workspace.MainProblem->Model.VariableCount, count);
  const TVariableRec* g = nullptr;
  for (int i = 1; i <= count; ++i)
    if (Workspace.MainProblem->Var(i)->Key == "F") g = Workspace.MainProblem->Var(i);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->Lower, 0.001L);
  EXPECT_EQ(g->Upper, 0.5L);
  EXPECT_EQ(g->Format.Kind, fkFixed);
  EXPECT_EQ(g->Format.Digits, 5);
  EXPECT_EQ(g->DisplayStyle, 1123);
  EXPECT_EQ(Settings.StopCriteria.MaxIterations, 77);
  EXPECT_EQ(Settings.DefaultVarInfo[2].Guess, 300);
  EXPECT_EQ(Settings.DefaultVarInfo[2].Units, "K");
  // DELTAP = 0.02*10/0.05*1000*4/2 = 8000, the value as solved.
  bool seen = false;
  for (int i = 1; i <= count; ++i)
    if (Workspace.MainProblem->Var(i)->Key == "DELTAP") {
      EXPECT_NEAR(static_cast<double>(Workspace.MainProblem->Var(i)->Value), 8000.0, 1e-9);
      seen = true;
    }
  EXPECT_TRUE(seen);
  SaveDocument(second.string(), false, false, false);
  EXPECT_EQ(FirstDifference(FileBytes(first), FileBytes(second)), -1);
  // With a string variable the second save is the one that repeats.
  SetUp();
  Solve(PipeText);
  SaveDocument(first.string(), false, false, false);
  SetUp();
  ASSERT_TRUE(ReadDocument(false, first.string()));
  SaveDocument(second.string(), false, false, false);
  SetUp();
  ASSERT_TRUE(ReadDocument(false, second.string()));
  const auto third = folder / "pipe3.KOV";
  SaveDocument(third.string(), false, false, false);
  EXPECT_EQ(FirstDifference(FileBytes(second), FileBytes(third)), -1);
}

TEST_F(DocumentFileTest, StringVariableReadsAsStringWhateverItsStoredFormat) {
  TByteWriter w;
  TVariableRec v;
  v.Name = "name$";
  v.Value = 7;
  v.Format = MakeFormat(fkFixed, 2);
  TVariableRec plain;
  plain.Name = "x";
  plain.Format = MakeFormat(fkString, 0);
  w.I16(2);
  WriteVariableRecord(w, v);
  WriteVariableRecord(w, plain);
  TByteReader r(w.Data);
  ASSERT_TRUE(ReadVariables(r, 8.1334L));
  const TVariableRec* s = Workspace.MainProblem->Var(1);
  EXPECT_EQ(s->Value, 1.0L);
  EXPECT_EQ(s->Format.Kind, fkString);
  EXPECT_TRUE(s->IsString);
  // A numeric variable stored with the string format reads as automatic.
  EXPECT_EQ(Workspace.MainProblem->Var(2)->Format.Kind, fkAutomatic);
}

TEST_F(DocumentFileTest, PurgeLeavesOutUnusedVariablesAndRenumbersLinks) {
  Solve("a = 2\r\nb = a + 1\r\n");
  TProblemRec* m = Workspace.MainProblem;
  // An unused variable (as one left behind by an edit) and a link to b.
  AddVariable("unused");
  const int unused = m->Model.VariableCount;
  ASSERT_GT(unused, 2);
  m->Var(unused)->FirstUse = 0;
  m->Var(1)->GuessLink = 2;
  TByteWriter w;
  WriteVariables(w, true);
  TByteReader r(w.Data);
  EXPECT_EQ(r.I16(), unused - 1);
  TByteWriter all;
  WriteVariables(all, false);
  TByteReader r2(all.Data);
  EXPECT_EQ(r2.I16(), unused);
}

TEST_F(DocumentFileTest, OlderVersionFieldsAreUpgradedWhenRead) {
  // A version-3.1 variable: 118-byte record, limits of 9.99E98 meaning
  // infinity, display style and key number from times before they existed.
  TVariableRec old;
  old.Name = "T";
  old.Lower = -9.99E98L;
  old.Upper = 9.99E98L;
  old.DisplayStyle = 5;
  old.KeyVariable = 3;
  TByteWriter w;
  WriteVariableRecord(w, old);
  w.Data.resize(OldVariableRecordSize);
  TByteWriter section;
  section.I16(1);
  section.Bytes(w.Data.data(), w.Data.size());
  TByteReader r(section.Data);
  ASSERT_TRUE(ReadVariables(r, 3.1001L));
  EXPECT_EQ(r.Remaining(), 0u);
  const TVariableRec* v = Workspace.MainProblem->Var(1);
  EXPECT_EQ(v->Lower, -InfinityValue);
  EXPECT_EQ(v->Upper, InfinityValue);
  EXPECT_EQ(v->DisplayStyle, 1);
  EXPECT_EQ(v->KeyVariable, 0);
  EXPECT_EQ(v->SubscriptWord, -32766);
  // Version 4.72 keeps 9.99E98 as a number.
  ResetWorkspace();
  TByteWriter w2;
  w2.I16(1);
  WriteVariableRecord(w2, old);
  TByteReader r2(w2.Data);
  ASSERT_TRUE(ReadVariables(r2, 4.7201L));
  EXPECT_EQ(Workspace.MainProblem->Var(1)->Upper, 9.99E98L);
}

TEST_F(DocumentFileTest, TooManyVariablesIsRefusedBeforeTheWorkIsReplaced) {
  EquationEditor().SetText("keep = 1\r\n");
  Workspace.DocumentSaved = false;
  TByteWriter w;
  w.ShortStr("X8.133", 15);
  w.I32(3);
  w.Bytes(reinterpret_cast<const uint8_t*>("a=1"), 3);
  WriteUnitSystem(w, Settings.UnitSystem);
  WriteStopCriteria(w, Settings.StopCriteria);
  WriteDefaultVarTable(w, Settings.DefaultVarInfo);
  w.I16(12001);
  const auto file = folder / "big.KOV";
  PutFile(file, w.Data);
  EXPECT_FALSE(ReadDocument(false, file.string()));
  EXPECT_EQ(EquationEditor().Text(), "keep = 1\r\n");
  EXPECT_FALSE(Workspace.DocumentSaved);
}

TEST_F(DocumentFileTest, FailedOrCancelledOpenKeepsTheCurrentWork) {
  EquationEditor().SetText("mine = 42\r\n");
  TByteWriter notADocument;
  notADocument.ShortStr("hello world", 15);
  notADocument.I32(0);
  PutFile(folder / "junk.KOV", notADocument.Data);
  TByteWriter tooLong;
  tooLong.ShortStr("X8.133", 15);
  tooLong.I32(MaxEquationTextLength + 1);
  PutFile(folder / "long.KOV", tooLong.Data);
  TByteWriter cut;
  cut.ShortStr("X8.133", 15);
  cut.I32(100);
  cut.Bytes(reinterpret_cast<const uint8_t*>("abc"), 3);
  PutFile(folder / "cut.KOV", cut.Data);
  TByteWriter negative;
  negative.ShortStr("X8.133", 15);
  negative.I32(-5);
  negative.Bytes(reinterpret_cast<const uint8_t*>("abcdefgh"), 8);
  PutFile(folder / "negative.KOV", negative.Data);
  // Each refusal is told, with the message a macro's OPEN then names (0: the
  // library kinds are left to the library loader without a word).
  const std::pair<std::string, int> cases[] = {
      {"missing.KOV", 0},   {"junk.KOV", 801},  {"long.KOV", 399}, {"cut.KOV", 368},
      {"negative.KOV", 368}, {"missing.KOZ", 0}, {"lib.DLF", 0}};
  for (const auto& [n, told] : cases) {
    kov::Run.LastOfferedError = 0;
    EXPECT_FALSE(ReadDocument(false, (folder / n).string())) << n;
    EXPECT_EQ(EquationEditor().Text(), "mine = 42\r\n") << n;
    if (told != 0) {
      EXPECT_EQ(kov::Run.LastOfferedError, told) << n;
    }
  }
  // A newer version's file: the user cancels.
  class CancelUI : public THeadlessInterface {
   public:
    int ShowMessageBox(const std::string&, int, int, bool) override { return mrCancel; }
  } cancel;
  TByteWriter newer;
  newer.ShortStr("X9.5", 15);
  newer.I32(1);
  newer.U8('z');
  PutFile(folder / "newer.KOV", newer.Data);
  SetUserInterface(&cancel);
  kov::Run.BatchMode = false;
  EXPECT_FALSE(ReadDocument(false, (folder / "newer.KOV").string()));
  kov::Run.BatchMode = true;
  SetUserInterface(nullptr);
  EXPECT_EQ(EquationEditor().Text(), "mine = 42\r\n");
}

TEST_F(DocumentFileTest, PartialReadIsReportedAndNotMarkedSaved) {
  Solve(PipeText);
  const auto file = folder / "full.KOV";
  SaveDocument(file.string(), false, false, false);
  std::vector<uint8_t> b = FileBytes(file);
  // Cut inside the variables section: the text and settings are there.
  const size_t textEnd = 20 + std::strlen(PipeText);
  b.resize(textEnd + 32 + 28 + 1664 + 2 + 50);
  PutFile(folder / "part.KOV", b);
  SetUp();
  ForgetReportedMessage();
  EXPECT_TRUE(ReadDocument(false, (folder / "part.KOV").string()));
  EXPECT_TRUE(Workspace.Document.ReadIncomplete);
  EXPECT_FALSE(Workspace.DocumentSaved);
  EXPECT_EQ(EquationEditor().Text(), PipeText);
  EXPECT_NE(LastReportedMessage().find("read file operations aborted"), std::string::npos)
      << LastReportedMessage();
}

TEST_F(DocumentFileTest, FailedSaveKeepsThePreviousFile) {
  EquationEditor().SetText("first = 1\r\n");
  const auto file = folder / "keep.KOV";
  SaveDocument(file.string(), false, false, false);
  const std::vector<uint8_t> before = FileBytes(file);
  ASSERT_FALSE(before.empty());
  // A disk that fills up: every file may hold at most 100 bytes.
  EquationEditor().SetText(std::string(5000, 'x') + "\r\n");
  Workspace.DocumentSaved = false;
  struct sigaction ignore {}, old {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &old);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  small.rlim_cur = 100;
  setrlimit(RLIMIT_FSIZE, &small);
  SaveDocument(file.string(), false, false, false);
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &old, nullptr);
  EXPECT_TRUE(WriteFailed());
  EXPECT_FALSE(Workspace.DocumentSaved);
  EXPECT_EQ(FileBytes(file), before);
  // No temporary file is left behind.
  EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"keep.KOV"});
}

// Without the zip library a compressed document is neither written nor read,
// and the user is told so with message 620, not with an I/O error.
TEST_F(DocumentFileTest, CompressedDocumentWithoutTheZipLibraryGivesMessage620) {
  Solve(NumericText);
  const auto koz = folder / "nozip.KOZ";
  SaveDocument(koz.string(), false, false, false);  // written while the library is there
  ASSERT_TRUE(std::filesystem::exists(koz));
  const std::vector<uint8_t> before = FileBytes(koz);
  DocumentHooks().ZipCapability = [](bool) { return false; };
  const std::string notEnabled = MessageText(620);
  ASSERT_EQ(notEnabled, "The Zip/UnZip capability is not enabled.");
  ForgetReportedMessage();
  Workspace.DocumentSaved = false;
  SaveDocument(koz.string(), false, false, false);
  EXPECT_FALSE(Workspace.DocumentSaved);
  EXPECT_FALSE(WriteFailed());
  EXPECT_EQ(FileBytes(koz), before);
  EXPECT_NE(LastReportedMessage().find(notEnabled), std::string::npos) << LastReportedMessage();
  ForgetReportedMessage();
  EXPECT_EQ(ReadDocumentFile(false, koz.string()), TDocumentRead::NotRead);
  EXPECT_NE(LastReportedMessage().find(notEnabled), std::string::npos) << LastReportedMessage();
  DocumentHooks().ZipCapability = nullptr;
  EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"nozip.KOZ"});
}

TEST_F(DocumentFileTest, CompressedDocumentLeavesAnUnrelatedKovFileAlone) {
  const auto kov = folder / "same.KOV";
  PutFile(kov, {'u', 'n', 'r', 'e', 'l', 'a', 't', 'e', 'd'});
  Solve(NumericText);
  const auto koz = folder / "same.KOZ";
  SaveDocument(koz.string(), false, false, false);
  EXPECT_EQ(FileBytes(kov), (std::vector<uint8_t>{'u', 'n', 'r', 'e', 'l', 'a', 't', 'e', 'd'}));
  EXPECT_EQ(FolderEntries(folder.Path()), (std::vector<std::string>{"same.KOV", "same.KOZ"}));
  SetUp();
  ASSERT_TRUE(ReadDocument(false, koz.string()));
  EXPECT_EQ(EquationEditor().Text(), NumericText);
  EXPECT_EQ(Workspace.Document.FileName, koz.string());
  EXPECT_EQ(FileBytes(kov), (std::vector<uint8_t>{'u', 'n', 'r', 'e', 'l', 'a', 't', 'e', 'd'}));
  EXPECT_EQ(FolderEntries(folder.Path()), (std::vector<std::string>{"same.KOV", "same.KOZ"}));
  // The archive's document is the same as the binary one.
  const auto plain = folder / "plain.KOV";
  SaveDocument(plain.string(), false, false, false);
  std::vector<uint8_t> inside;
  ASSERT_TRUE(ExtractCompressedDocument(koz.string(), inside));
  EXPECT_EQ(FirstDifference(inside, FileBytes(plain)), -1);
}

TEST_F(DocumentFileTest, MergeInsertsOnlyTheEquationsText) {
  Solve(PipeText);
  const auto file = folder / "m.KOV";
  SaveDocument(file.string(), false, false, false);
  SetUp();
  EquationEditor().SetText("z = 3\r\n");
  EquationEditor().SetSelection(7, 0);
  ASSERT_TRUE(ReadDocument(true, file.string()));
  EXPECT_EQ(EquationEditor().Text(), std::string("z = 3\r\n") + PipeText);
  EXPECT_EQ(Workspace.MainProblem->Model.VariableCount, 0);
  EXPECT_FALSE(Workspace.DocumentSaved);
  // The text goes where the caret is; a selection is replaced, as by a paste.
  SetUp();
  EquationEditor().SetText("z = 3\r\nq = 4\r\n");
  EquationEditor().SetSelection(0, 7);
  ASSERT_TRUE(ReadDocument(true, file.string()));
  EXPECT_EQ(EquationEditor().Text(), PipeText + std::string("q = 4\r\n"));
  EXPECT_EQ(EquationEditor().SelStart(), static_cast<int>(std::string(PipeText).size()));
}

TEST_F(DocumentFileTest, DirectivesTravelInTheTextAndLeaveTheEditorClean) {
  EquationEditor().SetText("p = 1\r\n");
  Workspace.Document.Protected = true;
  Workspace.Document.ProtectPassword = PasswordHashText(MakePasswordHash("secret", 1000));
  Workspace.Document.NoUnitCheckList = {"p = 1", "q = 2"};
  const auto file = folder / "d.KOV";
  SaveDocument(file.string(), false, false, false);
  EXPECT_EQ(EquationEditor().Text(), "p = 1\r\n");
  const std::vector<uint8_t> b = FileBytes(file);
  const std::string stored(b.begin() + 20, b.end());
  EXPECT_EQ(stored.rfind("p = 1\r\n{$NC$p = 1\x01q = 2\x01}{$PW$ #H1$1000$", 0), 0u);
  // The password itself is nowhere in the file: only its salted hash.
  EXPECT_EQ(stored.find("secret"), std::string::npos);
  SetUp();
  ASSERT_TRUE(ReadDocument(false, file.string()));
  EXPECT_EQ(EquationEditor().Text(), "p = 1\r\n");
  EXPECT_TRUE(Workspace.Document.Protected);
  EXPECT_TRUE(ProtectionPasswordMatches("secret"));
  EXPECT_FALSE(ProtectionPasswordMatches("Secret"));
  EXPECT_EQ(Workspace.Document.NoUnitCheckList, (std::vector<std::string>{"p = 1", "q = 2"}));
  // Without a list no directive is written.
  SetUp();
  EquationEditor().SetText("p = 1\r\n");
  TByteWriter w;
  WriteDocument("x.KOV", false, w);
  EXPECT_EQ(std::string(w.Data.begin() + 20, w.Data.begin() + 27), "p = 1\r\n");
  int32_t n;
  std::memcpy(&n, w.Data.data() + 16, 4);
  EXPECT_EQ(n, 7);
}

// A document written before the protection was hashed held the password in
// the clear: it is still accepted, and the next save keeps only its hash.
TEST_F(DocumentFileTest, AnOlderClearProtectionPasswordIsAcceptedAndSavedAsItsHash) {
  // The editor holds the directive as an older program wrote it.
  EquationEditor().SetText("p = 1\r\n{$PW$ oldpw}");
  const auto file = folder / "old.KOV";
  SaveDocument(file.string(), false, false, false);
  SetUp();
  ASSERT_TRUE(ReadDocument(false, file.string()));
  EXPECT_EQ(EquationEditor().Text(), "p = 1\r\n");
  EXPECT_TRUE(Workspace.Document.Protected);
  EXPECT_TRUE(ProtectionPasswordMatches("oldpw"));
  EXPECT_FALSE(ProtectionPasswordMatches("wrong"));
  const auto again = folder / "again.KOV";
  SaveDocument(again.string(), false, false, false);
  const std::vector<uint8_t> b = FileBytes(again);
  const std::string stored(b.begin() + 20, b.end());
  EXPECT_EQ(stored.find("oldpw"), std::string::npos);
  EXPECT_NE(stored.find("{$PW$ #H1$"), std::string::npos);
  SetUp();
  ASSERT_TRUE(ReadDocument(false, again.string()));
  EXPECT_TRUE(ProtectionPasswordMatches("oldpw"));
}

// What the body of a protection directive unlocks with.
TEST(ProtectionDirectiveBody, ClearPasswordsOfOlderDocumentsHashesAndDamagedHashes) {
  const std::string good = PasswordHashText(MakePasswordHash("pump", 1000));
  struct Case {
    std::string body;
    const char* password;  // nullptr: nothing unlocks it
    const char* why;
  };
  std::string badDigit = good;
  badDigit.back() = 'g';
  const Case cases[] = {
      {"pump", "pump", "an older document's clear password"},
      {"  pump ", "pump", "blanks around it are no part of it"},
      {good, "pump", "a hash written by this program"},
      {good.substr(0, good.size() - 2), nullptr, "a hash cut short is refused, not taken as a password"},
      {badDigit, nullptr, "a hash with a damaged digit"},
      {"#H1$4000000000$" + good.substr(good.find('$', 4) + 1), nullptr,
       "a round count that would keep the check busy for hours"},
      {"", nullptr, "an empty directive has no password"},
      {std::string(40, 'a'), "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "clear passwords held at most 30 characters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const TPasswordHash h = ProtectionPasswordOf(c.body);
    if (c.password) {
      EXPECT_TRUE(PasswordMatches(h, c.password));
      EXPECT_FALSE(PasswordMatches(h, std::string(c.password) + "x"));
    } else {
      EXPECT_TRUE(h.Empty());
    }
  }
  TPasswordHash back;
  ASSERT_TRUE(ParsePasswordHashText(good, back));
  EXPECT_EQ(PasswordHashText(back), good);
}

// "a = 1" plain and "b = 2" highlighted, as the rich text of a document.
TRichText HighlightedSecondLine() {
  TRichText styled = PlainToRichText("a = 1\r\n");
  styled.Colours.push_back(0xFFFF00);
  TRichAttributes marked;
  marked.Highlight = 1;
  styled.Append("b = 2", marked);
  styled.Append("\r\n", TRichAttributes{});
  return styled;
}

TEST_F(DocumentFileTest, HighlightedTextIsStoredAsRichTextAndComesBack) {
  const TRichText styled = HighlightedSecondLine();
  EquationEditor().SetText(styled.PlainText());
  Workspace.Document.HasStyles = true;
  Workspace.Document.EquationStyles = styled;
  const auto file = folder / "rich.KOV";
  SaveDocument(file.string(), false, false, false);
  const std::vector<uint8_t> b = FileBytes(file);
  EXPECT_EQ(std::string(b.begin() + 20, b.begin() + 25), "{\\rtf");
  SetUp();
  ASSERT_TRUE(ReadDocument(false, file.string()));
  EXPECT_EQ(EquationEditor().Text(), "a = 1\r\nb = 2\r\n");
  EXPECT_TRUE(Workspace.Document.HasStyles);
  EXPECT_TRUE(Workspace.Document.EquationStyles.HasHighlight());
  const auto again = folder / "rich2.KOV";
  SaveDocument(again.string(), false, false, false);
  EXPECT_EQ(FileBytes(again), b);
  // Without highlighting the plain form is stored.
  SetUp();
  EquationEditor().SetText("a = 1\r\n");
  Workspace.Document.HasStyles = true;
  Workspace.Document.EquationStyles = PlainToRichText("a = 1\r\n");
  EXPECT_EQ(GetEquationsText(true), "a = 1\r\n");
}

TEST_F(DocumentFileTest, LibraryFileHoldsHeaderTextAndModulesOnly) {
  EquationEditor().SetText("FUNCTION f(x)\r\n  f := 2*x\r\nEND\r\n");
  TByteWriter w;
  ASSERT_TRUE(WriteDocument("lib.LIB", false, w));
  TByteReader r(w.Data);
  EXPECT_EQ(r.ShortStr(30), "$SB1-X8.133\r");
  const int32_t n = r.I32();
  EXPECT_EQ(n, 32);
  const auto file = folder / "f.LIB";
  PutFile(file, w.Data);
  SetUp();
  ASSERT_TRUE(ReadDocument(false, file.string()));
  EXPECT_EQ(EquationEditor().Text(), "FUNCTION f(x)\r\n  f := 2*x\r\nEND\r\n");
  EXPECT_FALSE(Workspace.Document.ReadIncomplete);
  // A library written in complex mode carries "C" before its version text,
  // which then reads as no number: every gate holds, as for the newest.
  EquationEditor().SetText("MODULE m(a : b)\r\n  b = 2*a\r\nEND\r\n");
  Workspace.MainProblem->Model.ComplexMode = 1;
  Settings.ImaginaryUnit = "i";
  TByteWriter c;
  ASSERT_TRUE(WriteDocument("c.LIB", false, c));
  TByteReader cr(c.Data);
  EXPECT_EQ(cr.ShortStr(30), "$SB1-C8.133\r");
  PutFile(file, c.Data);
  SetUp();
  ASSERT_TRUE(ReadDocument(false, file.string()));
  EXPECT_FALSE(Workspace.Document.ReadIncomplete);
  EXPECT_EQ(EquationEditor().Text(), "MODULE m(a : b)\r\n  b = 2*a\r\nEND\r\n");
}

TEST_F(DocumentFileTest, PlainTextDocumentIsTheTextAlone) {
  const auto file = folder / "t.txt";
  PutFile(file, {'x', ' ', '=', ' ', '3', '\r', '\n'});
  ASSERT_TRUE(ReadDocument(false, file.string()));
  EXPECT_EQ(EquationEditor().Text(), "x = 3\r\n");
  EXPECT_EQ(Workspace.Document.ReopenPlan.ShowEquations, true);
  EXPECT_EQ(Workspace.Document.FileVersion, 0);
}

// A document of version 5.0 written field by field: tables as bare blocks,
// the 15-byte unit system, no routine-local units or comments.
TEST_F(DocumentFileTest, VersionFiveDocumentReadsWithItsUpgradeRules) {
  TByteWriter w;
  w.ShortStr("X5.0", 15);
  const std::string text = "y = 2*x\r\nx = 4\r\n";
  w.I32(static_cast<int32_t>(text.size()));
  w.Bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  // Unit system, 15 bytes: English, molar, absolute, psia, radians.
  const uint8_t units[15] = {1, 1, 1, 0, 1};
  w.Bytes(units, 15);
  TStopCriteria stop;
  stop.MaxIterations = -5;  // negative: kept before 7.474
  WriteStopCriteria(w, stop);
  TDefaultVarTable defaults = FactoryDefaultVarInfo();
  defaults[0].Format = MakeFormat(fkFixed, 2);
  defaults[0].Upper = 9.99E98L;
  WriteDefaultVarTable(w, defaults);
  TVariableRec y, x;
  y.Name = "y";
  y.Value = 8;
  y.Upper = 9.99E98L;
  x.Name = "x";
  x.Value = 4;
  w.I16(2);
  WriteVariableRecord(w, y);
  WriteVariableRecord(w, x);
  // Bare blocks: parametric (one column of x, two rows), lookup, arrays (none).
  w.I16(1);
  w.I16(2);
  w.I16(2);  // variable index of the column: x
  w.ShortStr("x", 30);
  w.Ext(1);
  w.Ext(9.99E98L);  // an empty cell in files before 4.72
  w.U8(1);
  w.U8(0);
  w.I16(0);
  w.I16(0);
  w.I16(0);                             // plots: none
  w.Zeros(43);                          // Min/Max settings
  w.I16(9);                             // window positions
  w.Zeros(9 * 19);
  w.I16(1);
  w.I32(0);                             // diagram: no background
  w.I16(0);                             //   no records
  w.I32(1);                             // string constants: empty
  w.U8(0);
  w.I16(0);                             // diagram objects: none
  {
    TByteWriter rest;                   // Modules and uncertainty settings of
    WriteModules(rest);                 // an empty workspace
    WriteUncertaintySection(rest);
    w.Bytes(rest.Data.data(), rest.Data.size());
  }
  const auto file = folder / "v5.KOV";
  PutFile(file, w.Data);
  ASSERT_TRUE(ReadDocument(false, file.string()));
  EXPECT_EQ(EquationEditor().Text(), text);
  EXPECT_EQ(Settings.UnitSystem.System, 1);
  EXPECT_EQ(Settings.UnitSystem.AngleUnit, 1);
  EXPECT_EQ(Settings.UnitSystem.EnergyUnit, 1);      // kJ in files before 6.418
  EXPECT_EQ(Settings.UnitSystem.RadiansPerAngleUnit, 1.0L);
  EXPECT_EQ(Settings.StopCriteria.MaxIterations, -5);
  EXPECT_EQ(Settings.DefaultVarInfo[0].Format.Kind, fkFixed);  // kept from 4.3231
  EXPECT_EQ(Settings.DefaultVarInfo[0].Upper, 9.99E98L);       // kept from 4.72
  ASSERT_EQ(Workspace.MainProblem->Model.VariableCount, 2);
  EXPECT_EQ(Workspace.MainProblem->Var(1)->Value, 8);
  EXPECT_EQ(Workspace.MainProblem->Var(1)->KeyVariable, 0);
  TTableForm* p = Tables.TableForms[tkParametric].get();
  ASSERT_NE(p, nullptr);
  ASSERT_NE(p->Columns, nullptr);
  EXPECT_EQ(p->Columns->VarIndex, 2);
  EXPECT_EQ(p->Columns->Values[1], 1);
  EXPECT_EQ(p->Columns->Values[2], 9.99E98L);  // a number from version 4.72 on
  EXPECT_EQ(Tables.TableLists[tkParametric].back()->Name, "Table 1");
}

// Documents of other versions written field by field: the oldest without a
// mode letter (lines ended by a carriage return alone, 118-byte variables, 18
// window records without a count), and the two sides of the gate of the
// 32-byte unit system.
TEST_F(DocumentFileTest, OlderLayoutsAreReadByTheirGates) {
  struct Case {
    std::string header;
    Extended version;
    bool modeLetter;
  } cases[] = {{"3.1", 3.1L, false}, {"X6.41", 6.41L, true}, {"X6.42", 6.42L, true}};
  for (const Case& c : cases) {
    SetUp();
    TByteWriter w;
    w.ShortStr(c.header, 15);
    const std::string text = c.modeLetter ? "q = 5\r\n" : "q = 5\rr = q\r";
    w.I32(static_cast<int32_t>(text.size()));
    w.Bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    TUnitSystem units;
    units.System = 1;
    units.EnergyUnit = 0;  // J: kept only by the 32-byte form
    TByteWriter u;
    WriteUnitSystem(u, units);
    w.Bytes(u.Data.data(), c.version < 6.418L ? OldUnitSystemSize : UnitSystemSize);
    WriteStopCriteria(w, TStopCriteria{});
    WriteDefaultVarTable(w, FactoryDefaultVarInfo());
    TVariableRec q;
    q.Name = "q";
    q.Value = 5;
    TByteWriter var;
    WriteVariableRecord(var, q);
    w.I16(1);
    w.Bytes(var.Data.data(), c.version < 3.2L ? OldVariableRecordSize : VariableRecordSize);
    if (c.version < 5.5L) {
      w.I16(0);  // parametric and lookup blocks, no columns
      w.I16(0);
    } else {
      for (int kind = 1; kind <= 5; ++kind) w.I32(0);  // four kinds and the end mark
    }
    w.I16(0);  // plots: one empty plot block (before 3.9) or no plots
    w.Zeros(43);
    if (c.version < 3.2L) {
      w.Zeros(18 * 19);
    } else {
      w.I16(9);
      w.Zeros(9 * 19);
    }
    w.I16(1);
    if (c.version >= 3.51L) {
      w.I32(0);
      w.I16(0);
      w.I32(1);
      w.U8(0);
      w.I16(0);
      TByteWriter rest;
      WriteModules(rest);
      WriteUncertaintySection(rest);
      WriteCustomColours(rest);
      WriteLocalUnits(rest);
      w.Bytes(rest.Data.data(), rest.Data.size());
    }
    const auto file = folder / "old.KOV";
    PutFile(file, w.Data);
    ASSERT_TRUE(ReadDocument(false, file.string())) << c.header;
    EXPECT_FALSE(Workspace.Document.ReadIncomplete) << c.header;
    EXPECT_EQ(Workspace.Document.HasModeLetter, c.modeLetter) << c.header;
    EXPECT_EQ(EquationEditor().Text(), c.modeLetter ? text : "q = 5\r\nr = q\r\n") << c.header;
    EXPECT_EQ(Settings.UnitSystem.System, 1) << c.header;
    EXPECT_EQ(Settings.UnitSystem.EnergyUnit, c.version < 6.418L ? 1 : 0) << c.header;
    ASSERT_EQ(Workspace.MainProblem->Model.VariableCount, 1) << c.header;
    EXPECT_EQ(Workspace.MainProblem->Var(1)->Value, 5) << c.header;
    EXPECT_EQ(Workspace.VariableComments.size(), 2u) << c.header;
  }
}

TEST_F(DocumentFileTest, ParametricAndLookupTablesOfSeveralTabsRoundTrip) {
  Solve("a = 1\r\nb = 2*a\r\n");
  Tables.ParamTableVarIndex = {0, 1, 2};
  Tables.ParamColumnCount = 2;
  TTableForm* f = NewParametricTable(3, "First");
  ASSERT_NE(f, nullptr);
  f->Columns->Values[1] = 10;
  f->Columns->Values[2] = 20;
  f->MultipleTableRefresh();
  ASSERT_NE(NewParametricTable(2, "Second"), nullptr);
  const auto file = folder / "tables.KOV";
  SaveDocument(file.string(), false, false, false);
  SetUp();
  ASSERT_TRUE(ReadDocument(false, file.string()));
  EXPECT_FALSE(Workspace.Document.ReadIncomplete);
  ASSERT_EQ(Tables.TableLists[tkParametric].size(), 2u);
  EXPECT_EQ(Tables.TableLists[tkParametric][0]->Name, "First");
  EXPECT_EQ(Tables.TableLists[tkParametric][1]->Name, "Second");
  TTableForm* g = Tables.TableForms[tkParametric].get();
  ASSERT_NE(g, nullptr);
  const TTableColumn* c = g->TableColumns(1);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Values[1], 10);
  EXPECT_EQ(c->Values[2], 20);
  EXPECT_EQ(g->TableRowCount(1), 3);
  EXPECT_EQ(g->TableRowCount(2), 2);
  const auto again = folder / "tables2.KOV";
  SaveDocument(again.string(), false, false, false);
  EXPECT_EQ(FirstDifference(FileBytes(file), FileBytes(again)), -1);
}

TEST_F(DocumentFileTest, LegacyLayoutIsWrittenAndReadBack) {
  Solve("a = 1\r\nb = 2*a\r\n");
  Tables.ParamTableVarIndex = {0, 1, 2};
  Tables.ParamColumnCount = 2;
  TTableForm* f = NewParametricTable(2, "Runs");
  ASSERT_NE(f, nullptr);
  f->Columns->Values[1] = 5;
  Workspace.Document.Protected = true;  // no directives in the legacy layout
  Workspace.Document.ProtectPassword = PasswordHashText(MakePasswordHash("pw", 1000));
  const auto file = folder / "old.KOV";
  SaveDocument(file.string(), true, false, false);
  const std::vector<uint8_t> b = FileBytes(file);
  TByteReader r(b);
  EXPECT_EQ(r.ShortStr(15), "X5.182");
  EXPECT_EQ(r.I32(), 16);  // the text alone
  SetUp();
  ASSERT_TRUE(ReadDocument(false, file.string()));
  EXPECT_FALSE(Workspace.Document.ReadIncomplete);
  EXPECT_EQ(EquationEditor().Text(), "a = 1\r\nb = 2*a\r\n");
  EXPECT_FALSE(Workspace.Document.Protected);
  EXPECT_EQ(Workspace.MainProblem->Model.VariableCount, 2);
  TTableForm* g = Tables.TableForms[tkParametric].get();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->Columns->Values[1], 5);
  EXPECT_EQ(Tables.TableLists[tkParametric].back()->Name, "Table 1");
}

TEST_F(DocumentFileTest, PurgedSaveKeepsTableColumnsPointingAtTheirVariables) {
  Solve("a = 1\r\nb = 2*a\r\nc = 3\r\n");
  TProblemRec* m = Workspace.MainProblem;
  // The first variable is no longer used by the equations but shown in a
  // table column; the second is used nowhere; the third only by a diagram
  // output box.
  m->Var(1)->FirstUse = 0;
  m->Var(2)->FirstUse = 0;
  m->Var(3)->FirstUse = 0;
  Tables.ParamTableVarIndex = {0, 1, 3};
  Tables.ParamColumnCount = 2;
  ASSERT_NE(NewParametricTable(1, "T"), nullptr);
  m->Var(3)->GuessLink = 1;
  const std::string kept1 = m->Var(1)->Name, kept3 = m->Var(3)->Name;
  Diagram().NewText("", dkOutput, 0).VarIndex = 3;  // the diagram follows its variable too
  const auto file = folder / "purged.KOV";
  SaveDocument(file.string(), false, true, false);
  SetUp();
  ASSERT_TRUE(ReadDocument(false, file.string()));
  ASSERT_EQ(Workspace.MainProblem->Model.VariableCount, 2);
  EXPECT_EQ(Workspace.MainProblem->Var(1)->Name, kept1);
  EXPECT_EQ(Workspace.MainProblem->Var(2)->Name, kept3);
  EXPECT_EQ(Workspace.MainProblem->Var(2)->GuessLink, 1);
  TTableForm* g = Tables.TableForms[tkParametric].get();
  ASSERT_NE(g, nullptr);
  ASSERT_NE(g->Columns, nullptr);
  EXPECT_EQ(g->Columns->VarIndex, 1);
  ASSERT_NE(g->Columns->Next, nullptr);
  EXPECT_EQ(g->Columns->Next->VarIndex, 2);
  ASSERT_EQ(Diagram().Texts.size(), 1u);
  EXPECT_EQ(Diagram().Texts[0].VarIndex, 2);
}

// A purging save stores the comments of the variables it keeps, in their new
// order: stored for the old count they would all be passed over when read.
TEST_F(DocumentFileTest, PurgedSaveKeepsTheCommentsOfTheKeptVariables) {
  Solve("a = 1\r\nb = 2*a\r\nc = 3\r\n");
  TProblemRec* m = Workspace.MainProblem;
  ASSERT_EQ(m->Model.VariableCount, 3);
  m->Var(2)->FirstUse = 0;  // used nowhere any more: left out
  const std::string name1 = m->Var(1)->Name, name3 = m->Var(3)->Name;
  Workspace.VariableComments = {"", "first note", "dropped note", "third note"};
  const auto file = folder / "purged-comments.KOV";
  SaveDocument(file.string(), false, true, false);
  SetUp();
  ASSERT_EQ(ReadDocumentFile(false, file.string()), TDocumentRead::Complete);
  ASSERT_EQ(Workspace.MainProblem->Model.VariableCount, 2);
  EXPECT_EQ(Workspace.MainProblem->Var(1)->Name, name1);
  EXPECT_EQ(Workspace.MainProblem->Var(2)->Name, name3);
  ASSERT_GE(Workspace.VariableComments.size(), 3u);
  EXPECT_EQ(Workspace.VariableComments[1], "first note");
  EXPECT_EQ(Workspace.VariableComments[2], "third note");
}

// A purging save renumbers the variables: the Min/Max objective and
// independent variables and the uncertainty settings' measured and
// calculated variables still name the same variables when read back.
TEST_F(DocumentFileTest, PurgedSaveKeepsMinMaxAndUncertaintyVariables) {
  Solve("a = 1\r\nb = 2*a\r\nc = b + 1\r\n");
  TProblemRec* m = Workspace.MainProblem;
  ASSERT_EQ(m->Model.VariableCount, 3);
  m->Var(1)->FirstUse = 0;  // used nowhere any more: left out, the others move down
  const std::string name2 = m->Var(2)->Name, name3 = m->Var(3)->Name;
  TMinMaxSettings& mm = Workspace.MinMaxSettings;
  mm.Objective = 3;
  mm.VarCount = 1;
  mm.Vars[1] = 2;
  TUncertaintySettings& u = Workspace.UncertaintySettings;
  u.CalcCount = 1;
  u.CalcVars[1] = 3;
  u.MeasCount = 1;
  u.MeasVars[1] = 2;
  const auto file = folder / "purged-minmax.KOV";
  SaveDocument(file.string(), false, true, false);
  SetUp();
  ASSERT_EQ(ReadDocumentFile(false, file.string()), TDocumentRead::Complete);
  TProblemRec* r = Workspace.MainProblem;
  ASSERT_EQ(r->Model.VariableCount, 2);
  auto nameOf = [r](int n) { return r->Var(n) ? r->Var(n)->Name : std::string("(none)"); };
  EXPECT_EQ(nameOf(Workspace.MinMaxSettings.Objective), name3);
  EXPECT_EQ(nameOf(Workspace.MinMaxSettings.Vars[1]), name2);
  EXPECT_EQ(nameOf(Workspace.UncertaintySettings.CalcVars[1]), name3);
  EXPECT_EQ(nameOf(Workspace.UncertaintySettings.MeasVars[1]), name2);
}

// Holding Ctrl skips the later sections; Ctrl and Shift stop after the tables.
TEST_F(DocumentFileTest, ModifierKeysShortenTheReading) {
  Solve("a = 1\r\nb = 2*a\r\n");
  Workspace.VariableComments.assign(3, "note");
  Diagram().NewText("label", dkText, 0);
  const auto file = folder / "keys.KOV";
  SaveDocument(file.string(), false, false, false);
  struct Case {
    int keys;  // bit 1 Ctrl, bit 2 Shift
    bool comments, kept;
  } cases[] = {{0, true, true}, {2, false, true}, {6, false, false}};
  static int held = 0;
  const TModifierKeyState before = CoreHooks().ModifierKeyState;
  CoreHooks().ModifierKeyState = [](int which) { return (held >> which & 1) != 0; };
  for (const Case& c : cases) {
    held = c.keys;
    SetUp();
    ASSERT_TRUE(ReadDocument(false, file.string()));
    EXPECT_FALSE(Workspace.Document.ReadIncomplete) << c.keys;
    EXPECT_EQ(Workspace.VariableComments.size(), 3u) << c.keys;
    EXPECT_EQ(!Workspace.VariableComments.empty() && Workspace.VariableComments[0] == "note", c.comments)
        << c.keys;
    EXPECT_EQ(Diagram().Texts.size() == 1, c.kept) << c.keys;
    EXPECT_EQ(Workspace.MainProblem->Model.VariableCount, 2) << c.keys;
  }
  held = 0;
  CoreHooks().ModifierKeyState = before;
}

// Holding Ctrl while a document is opened gives the table columns the
// standard width and drops the rows' colours and borders; without the key
// they come back as saved.
TEST_F(DocumentFileTest, CtrlHeldGivesTablesTheirStandardLook) {
  Solve("a = 1\r\nb = 2*a\r\n");
  Tables.ParamTableVarIndex = {0, 1, 2};
  Tables.ParamColumnCount = 2;
  TTableForm* f = NewParametricTable(3, "Runs");
  ASSERT_NE(f, nullptr);
  ASSERT_GT(f->RowInfo.size(), 2u);
  f->Columns->Width = 150;
  f->RowInfo[2] = TTableRowInfo{1, 0, 5};
  const auto file = folder / "look.KOV";
  SaveDocument(file.string(), false, false, false);
  static bool ctrl = false;
  const TModifierKeyState before = CoreHooks().ModifierKeyState;
  CoreHooks().ModifierKeyState = [](int which) { return which == 1 && ctrl; };
  for (const bool held : {false, true}) {
    ctrl = held;
    SetUp();
    ASSERT_TRUE(ReadDocument(false, file.string()));
    TTableForm* g = Tables.TableForms[tkParametric].get();
    ASSERT_NE(g, nullptr);
    ASSERT_GT(g->RowInfo.size(), 2u);
    EXPECT_EQ(g->Columns->Width, held ? 90 : 150) << held;
    EXPECT_EQ(g->RowInfo[2].Border, held ? 0 : 1) << held;
    EXPECT_EQ(g->RowInfo[2].Color, held ? 0 : 5) << held;
  }
  ctrl = false;
  CoreHooks().ModifierKeyState = before;
}

TEST_F(DocumentFileTest, ArraysAndIntegralTablesRoundTrip) {
  Solve("$INTEGRALTABLE t: 0.25, y\r\ny = 1 + INTEGRAL(-y, t, 0, 1)\r\n"
        "DUPLICATE i = 1, 3\r\n  X[i] = i^2\r\nEND\r\n");
  TTableForm* integral = Tables.TableForms[tkIntegral].get();
  ASSERT_NE(integral, nullptr);
  const int32_t rows = Tables.TableRows[tkIntegral];
  ASSERT_GT(rows, 0);
  const Extended last = integral->Columns->Next ? integral->Columns->Next->Values[rows] : BlankValue;
  const auto file = folder / "tables.KOV";
  SaveDocument(file.string(), false, false, false);
  SetUp();
  ASSERT_TRUE(ReadDocument(false, file.string()));
  EXPECT_FALSE(Workspace.Document.ReadIncomplete);
  TTableForm* back = Tables.TableForms[tkIntegral].get();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Tables.TableRows[tkIntegral], rows);
  ASSERT_NE(back->Columns->Next, nullptr);
  // y(1) = exp(-1) solves y' = -y, y(0) = 1; the stored value is the one read.
  EXPECT_EQ(back->Columns->Next->Values[rows], last);
  EXPECT_NEAR(static_cast<double>(last), std::exp(-1.0), 1e-3);
  const auto again = folder / "tables2.KOV";
  SaveDocument(again.string(), false, false, false);
  EXPECT_EQ(FirstDifference(FileBytes(file), FileBytes(again)), -1);
}

// A document with a diagram opens with its diagram, and its second save is
// the same file.
TEST_F(DocumentFileTest, DiagramRoundTripsThroughTheDocument) {
  Solve(NumericText);
  const int16_t deltaP = static_cast<int16_t>(FindOrAddVariable("DELTAP", 0, 0));
  ASSERT_GT(deltaP, 0);
  TDiagramTextRec& out = Diagram().NewText("", dkOutput, 0);
  out.VarIndex = deltaP;
  Diagram().NewText("Pipe", dkText, 0).FontSize = 18;
  Diagram().AddHotArea("Details", {5, 5, 50, 50}, 0);
  TDiagramCheckBox box;
  box.Caption = "Rough";
  box.CheckedText = "f = 0.03\r\n";
  Diagram().CheckBoxes.push_back(box);
  Diagram().Main.Background.Present = true;
  Diagram().Main.Background.Bits = {0xDE, 0xAD};  // no program reads it: kept as bytes
  const auto file = folder / "diagram.KOV";
  SaveDocument(file.string(), false, false, false);
  SetUp();
  ASSERT_TRUE(Diagram().Texts.empty());
  ASSERT_TRUE(ReadDocument(false, file.string()));
  EXPECT_FALSE(Workspace.Document.ReadIncomplete);
  ASSERT_EQ(Diagram().Texts.size(), 2u);
  EXPECT_EQ(Diagram().Texts[0].VarIndex, deltaP);
  EXPECT_EQ(Diagram().Texts[1].FontSize, 18);
  EXPECT_EQ(Diagram().HotAreas.size(), 1u);
  ASSERT_EQ(Diagram().CheckBoxes.size(), 1u);
  EXPECT_EQ(Diagram().CheckBoxes[0].Caption, "Rough");
  EXPECT_EQ(Diagram().Main.Background.Bits, (std::vector<uint8_t>{0xDE, 0xAD}));
  const auto again = folder / "diagram2.KOV";
  SaveDocument(again.string(), false, false, false);
  EXPECT_EQ(FirstDifference(FileBytes(file), FileBytes(again)), -1);
  // A new document forgets the diagram.
  ResetWorkspace();
  EXPECT_TRUE(Diagram().Texts.empty());
}

// The background pictures of a document (the main window's and a child
// window's) open as picture objects at the end of the object list, on their
// windows, where they stood and as large as they were; saved again they stay
// picture objects. A picture of no known size stays a background.
TEST_F(DocumentFileTest, BackgroundPicturesOpenAsPictureObjects) {
  Solve(NumericText);
  TDiagramObject box;
  box.Rec.Kind = doRectangle;
  box.Rec.ObjRect = {30, 30, 60, 60};
  box.Rec.ObjScale = 1.0f;
  Diagram().ObjectList.Objects.push_back(box);
  Diagram().AddHotArea("Details", {5, 5, 50, 50}, 0);
  ASSERT_EQ(Diagram().ChildWindows.size(), 1u);
  const int16_t childLevel = Diagram().ChildWindows[0].Level;
  ASSERT_GT(childLevel, 0);
  TDiagramBackground& main = Diagram().Main.Background;
  main.Present = true;
  main.ExtentX = 5080;  // hundredths of a millimetre: 200 by 100 pixels
  main.ExtentY = 2540;
  main.Bits = {1, 2, 3};
  TDiagramBackground& child = Diagram().ChildWindows[0].Background;
  child.Present = true;
  child.ExtentX = 2540;
  child.ExtentY = 1300;  // 51.18 pixels: 51
  child.OriginX = 7;     // a child window keeps where its picture stands
  child.OriginY = 9;
  child.Bits = {4, 5};
  const auto file = folder / "backgrounds.KOV";
  SaveDocument(file.string(), false, false, false);
  for (int read = 1; read <= 2; ++read) {
    SCOPED_TRACE(read);
    SetUp();
    ASSERT_TRUE(ReadDocument(false, file.string()));
    const std::vector<TDiagramObject>& objects = Diagram().ObjectList.Objects;
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(objects[0].Rec.Kind, doRectangle);
    const TDrawObjectRec& a = objects[1].Rec;
    EXPECT_EQ(a.Kind, doPicture);
    EXPECT_EQ(objects[1].Level(), 0);
    EXPECT_EQ(a.ObjRect, (TSmallRect{0, 0, 200, 100}));
    EXPECT_EQ(a.Picture, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(a.ObjScale, 1.0f);
    const TDrawObjectRec& b = objects[2].Rec;
    EXPECT_EQ(b.Kind, doPicture);
    EXPECT_EQ(objects[2].Level(), childLevel);
    EXPECT_EQ(b.ObjRect, (TSmallRect{7, 9, 107, 60}));
    EXPECT_EQ(b.Picture, (std::vector<uint8_t>{4, 5}));
    EXPECT_FALSE(Diagram().Main.Background.Present);
    ASSERT_EQ(Diagram().ChildWindows.size(), 1u);
    EXPECT_FALSE(Diagram().ChildWindows[0].Background.Present);
    SaveDocument(file.string(), false, false, false);
  }
}

TEST_F(DocumentFileTest, EngineResetForgetsTheDocument) {
  Workspace.Document.FileName = "/x/y.KOV";
  CreateMPRPtr();
  Workspace.Document.Protected = true;
  ResetEngineState();
  EXPECT_TRUE(Workspace.Document.FileName.empty());
  EXPECT_EQ(Plots.Count(), 0);
  EXPECT_FALSE(Workspace.Document.Protected);
  StartBatchEngine(FindDataFolder(""));
}

TEST_F(DocumentFileTest, StringConstantsSectionRemapsOnlyNumbersOfItsLines) {
  const std::vector<std::string> lines = {"alpha", "beta"};
  struct Case {
    Extended in;
    std::string expect;  // the string the cell names afterwards; "" unchanged
  } cases[] = {{1, "alpha"}, {2, "beta"}, {0, ""}, {-1, ""}, {3, ""}};
  for (const Case& c : cases) {
    const Extended out = RemapStringCell(c.in, lines);
    if (c.expect.empty()) EXPECT_EQ(out, c.in);
    else EXPECT_EQ(GetStringConstant(static_cast<int>(out)), c.expect);
  }
  // The current writer's empty section changes nothing.
  TByteWriter w;
  WriteStringConstantsSection(w);
  EXPECT_EQ(w.Data, (std::vector<uint8_t>{1, 0, 0, 0, 0}));
  const int before = Workspace.StringConstants.Count();
  TByteReader r(w.Data);
  EXPECT_TRUE(ReadStringConstantsSection(r, 8.1334L));
  EXPECT_EQ(Workspace.StringConstants.Count(), before);
}

// Files before 4.815 keep a drop-down list as the numbers of its lines in the
// list of strings the file carries after the diagram; the lists are filled
// from that list once it is read (from 4.42, the first version that has it).
// A string the program held before the file was read keeps its number.
TEST_F(DocumentFileTest, DropDownListsOfOlderFilesAreFilledFromTheirStoredStrings) {
  struct Case {
    std::string header;
    bool hasStrings;  // the file has the string constants section
  } cases[] = {{"X4.81", true}, {"X4.42", true}, {"X4.41", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    SetUp();
    const int kept = AddStringConstant("held before the file");
    TByteWriter w;
    w.ShortStr(c.header, 15);
    const std::string text = "x = 1\r\n";
    w.I32(static_cast<int32_t>(text.size()));
    w.Bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    w.Zeros(OldUnitSystemSize);
    WriteStopCriteria(w, TStopCriteria{});
    WriteDefaultVarTable(w, FactoryDefaultVarInfo());
    TVariableRec x;
    x.Name = "x";
    x.Value = 1;
    w.I16(1);
    WriteVariableRecord(w, x);
    w.I16(0);  // parametric, lookup and arrays blocks without columns
    w.I16(0);
    w.I16(0);
    w.I16(0);  // plots: none
    w.Zeros(43);
    w.I16(9);
    w.Zeros(9 * 19);
    w.I16(1);
    w.I32(0);  // diagram: no background, two drop-down inputs
    w.I16(2);
    auto item = [&w](int16_t selected, const std::string& numbers) {
      TDiagramTextRec t;
      t.Kind = dkInput;
      t.VarIndex = 1;
      t.HasDropDown = true;
      t.DropDownIndex = selected;
      TRunHead h = EncodeTextHead(t);
      h[73] = static_cast<uint8_t>(numbers.size());
      h[74] = 0;
      w.Bytes(h.data(), h.size());
      w.U8(static_cast<uint8_t>(numbers.size()));
      w.Bytes(reinterpret_cast<const uint8_t*>(numbers.data()), numbers.size());
    };
    item(1, "2 3  4");
    item(-1, "4 9 x");  // 9 lies outside the stored list; x is no number
    if (c.hasStrings) {
      const std::string strings = std::string("??\r\nwater\r\nair\r\nnitrogen") + '\0';
      w.I32(static_cast<int32_t>(strings.size()));
      w.Bytes(reinterpret_cast<const uint8_t*>(strings.data()), strings.size());
      w.I16(0);  // diagram objects: none
    }
    if (c.header == "X4.81") {
      TByteWriter rest;  // Modules and uncertainty settings (from 4.6 and 4.617)
      WriteModules(rest);
      WriteUncertaintySection(rest);
      w.Bytes(rest.Data.data(), rest.Data.size());
    }
    const auto file = folder / "dropdowns.KOV";
    PutFile(file, w.Data);
    ASSERT_TRUE(ReadDocument(false, file.string()));
    EXPECT_FALSE(Workspace.Document.ReadIncomplete);
    ASSERT_EQ(Diagram().Texts.size(), 2u);
    const TDiagramTextRec& a = Diagram().Texts[0];
    const TDiagramTextRec& b = Diagram().Texts[1];
    EXPECT_TRUE(a.HasDropDown);
    if (c.hasStrings) {
      EXPECT_EQ(a.DropDownStrings, (std::vector<std::string>{"water", "air", "nitrogen"}));
      EXPECT_EQ(a.DropDownIndex, 1);
      EXPECT_EQ(a.Text, "air");
      EXPECT_EQ(GetStringConstant(static_cast<int>(a.Value)), "air");
      EXPECT_EQ(b.DropDownStrings, (std::vector<std::string>{"nitrogen", "??"}));
      EXPECT_EQ(b.DropDownIndex, 0);
      EXPECT_EQ(b.Text, "nitrogen");
    } else {
      EXPECT_TRUE(a.DropDownStrings.empty());
      EXPECT_TRUE(b.DropDownStrings.empty());
    }
    EXPECT_EQ(GetStringConstant(kept), "held before the file");
    // Saved again, the lists are stored as lists of this version.
    const std::vector<std::string> first = a.DropDownStrings;
    const auto again = folder / "dropdowns2.KOV";
    SaveDocument(again.string(), false, false, false);
    SetUp();
    ASSERT_TRUE(ReadDocument(false, again.string()));
    ASSERT_EQ(Diagram().Texts.size(), 2u);
    EXPECT_EQ(Diagram().Texts[0].DropDownStrings, first);
  }
}

// A distributable program reads its packaged document and then the variable
// information file named after that document, when one lies in a search
// folder or beside the program: its guesses replace the document's, the
// diagram's inputs show them and the diagram window is shown.
TEST_F(DocumentFileTest, DistributableProgramReadsTheInputsFileOfItsDocument) {
  struct NameCase {
    const char* document;
    const char* var;
  } names[] = {{"PUMP.KOV", "PUMP.VAR"}, {"pump.kov", "pump.VAR"}, {"A.KOV.OLD", "A.VAR"}, {"NOTES.TXT", ""}};
  for (const NameCase& n : names) EXPECT_EQ(CompanionVarName(n.document), n.var) << n.document;

  Solve("y = 2*x\r\nx = 3\r\n");
  const int16_t x = static_cast<int16_t>(FindOrAddVariable("X", 0, 0));
  ASSERT_GT(x, 0);
  TDiagramTextRec& in = Diagram().NewText("", dkInput, 0);
  in.VarIndex = x;
  const auto document = folder / "PUMP.KOV";
  SaveDocument(document.string(), false, false, false);
  std::filesystem::create_directories(folder / "out");
  TBuildRequest req;
  req.ProgramFile = std::filesystem::exists("/usr/bin/true") ? "/usr/bin/true" : "/bin/true";
  req.TargetName = (folder / "out" / "PUMP.EXE").string();
  TDistributableInfo info;
  ClearStandAlone(info);
  info.Slot(1).FileName = document.string();
  info.Slot(1).MenuText = "Pump";
  std::string message;
  ASSERT_TRUE(BuildDistributable(req, info, message)) << message;
  const TBundleCheck bundle = CheckProgramBundle(req.TargetName);
  ASSERT_EQ(bundle.State, TBundleState::Bundle);
  // The running program is the one just built (and back afterwards).
  struct Running {
    TDistributableState saved = Distributable();
    ~Running() {
      Distributable() = saved;
      kov::Run.DistributableMode = false;
    }
  } running;
  Distributable().Info = bundle.Info;
  Distributable().ProgramFile = req.TargetName;
  Distributable().ProgramFolder = (folder / "out").string() + "/";
  Distributable().ProgramNo = 1;
  kov::Run.DistributableMode = true;
  EXPECT_EQ(PackagedDocumentName(), "PUMP.KOV");
  for (bool withVar : {false, true}) {
    SCOPED_TRACE(withVar ? "with PUMP.VAR" : "without");
    if (withVar) std::ofstream(folder / "out" / "PUMP.VAR") << "X\t5\t-infinity\tinfinity\tA3\t1\t\r\n";
    SetUp();
    ASSERT_TRUE(ReadDocument(false, req.TargetName));
    EXPECT_FALSE(Workspace.Document.ReadIncomplete);
    const TVariableRec* v = Workspace.MainProblem->Var(x);
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(Diagram().Texts.size(), 1u);
    if (withVar) {
      EXPECT_EQ(v->Guess, 5);
      EXPECT_EQ(Diagram().Texts[0].Value, 5);
      EXPECT_EQ(Diagram().Texts[0].Text, InputValueText(*v, 5));
      EXPECT_TRUE(Workspace.Document.ReopenPlan.ShowDiagram);
    } else {
      EXPECT_NE(v->Guess, 5);
    }
  }
}

TEST_F(DocumentFileTest, EmptyKeptSectionsWalk) {
  // The empty sections walk too.
  TByteWriter empty;
  WriteEmptyDiagramSection(empty);
  WriteEmptyDiagramObjectsSection(empty, false);
  TByteReader e(empty.Data);
  EXPECT_TRUE(WalkDiagramSection(e, 8.1334L));
  EXPECT_TRUE(WalkDiagramObjectsSection(e, 8.1334L));
  EXPECT_EQ(e.Remaining(), 0u);
}

TEST_F(DocumentFileTest, KovsolveSolvesDocumentsAsItSolvesTheText) {
  Solve(PipeText);
  const auto kov = folder / "s.KOV";
  const auto koz = folder / "s.KOZ";
  const auto txt = folder / "s.txt";
  SaveDocument(kov.string(), false, false, false);
  SaveDocument(koz.string(), false, false, false);
  PutFile(txt, std::vector<uint8_t>(PipeText, PipeText + std::strlen(PipeText)));
  auto run = [&](const std::filesystem::path& p) {
    const std::string out = (folder / "out.txt").string();
    const std::string cmd = std::string(KOVSOLVE_PATH) + " '" + p.string() + "' > '" + out + "' 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << p;
    const std::vector<uint8_t> b = FileBytes(out);
    return std::string(b.begin(), b.end());
  };
  const std::string fromText = run(txt);
  EXPECT_NE(fromText.find("DELTAP=8000"), std::string::npos) << fromText;
  EXPECT_EQ(run(kov), fromText);
  EXPECT_EQ(run(koz), fromText);
}

// Every truncation of a small document and a few thousand random byte flips
// must end in a clear result without a crash or a hang.
TEST_F(DocumentFileTest, ReaderSurvivesTruncatedAndCorruptedFiles) {
  Solve(PipeText);
  Tables.ParamTableVarIndex = {0, 1, 2};
  Tables.ParamColumnCount = 2;
  ASSERT_NE(NewParametricTable(2, "T"), nullptr);
  Workspace.Document.Protected = true;
  Workspace.Document.ProtectPassword = PasswordHashText(MakePasswordHash("pw", 1000));
  const auto file = folder / "fuzz.KOV";
  SaveDocument(file.string(), false, false, false);
  const std::vector<uint8_t> good = FileBytes(file);
  const auto target = folder / "bad.KOV";
  for (size_t n = 0; n < good.size(); ++n) {
    PutFile(target, std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(n)));
    ReadDocument(false, target.string());
  }
  std::mt19937 rng(12345);
  for (int i = 0; i < 2500; ++i) {
    std::vector<uint8_t> bad = good;
    const int flips = 1 + static_cast<int>(rng() % 4);
    for (int k = 0; k < flips; ++k) bad[rng() % bad.size()] = static_cast<uint8_t>(rng());
    PutFile(target, bad);
    ReadDocument(false, target.string());
  }
  // A library file and a compressed document cut at every length.
  EquationEditor().SetText("FUNCTION f(x)\r\n  f := x\r\nEND\r\n");
  const auto lib = folder / "good.LIB";
  const auto koz = folder / "good.KOZ";
  SaveDocument(lib.string(), false, false, false);
  SaveDocument(koz.string(), false, false, false);
  for (const auto& [source, cutName] : {std::pair{lib, "bad.LIB"}, std::pair{koz, "bad.KOZ"}}) {
    const std::vector<uint8_t> whole = FileBytes(source);
    for (size_t n = 0; n < whole.size(); ++n) {
      PutFile(folder / cutName, std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(n)));
      ReadDocument(false, (folder / cutName).string());
    }
  }
  // Afterwards the good file still reads completely.
  ASSERT_TRUE(ReadDocument(false, file.string()));
  EXPECT_FALSE(Workspace.Document.ReadIncomplete);
}

}  // namespace

// Without windows (a batch save) the document still carries the
// condition-number preference, and a freshly solved document, whose comment
// list is still empty, saves the same bytes as the document read back.
TEST_F(DocumentFileTest, SaveWithoutWindowsKeepsPreferencesAndRepeatsItself) {
  UnregisterWindow(&equations);
  Solve(NumericText);
  Workspace.VariableComments.clear();
  Settings.Preferences.ConditionNumber = 11;
  const std::string first = (folder / "first.kov").string();
  const std::string second = (folder / "second.kov").string();
  SaveDocument(first, false, false, false);
  Settings.Preferences.ConditionNumber = 7;
  ASSERT_TRUE(ReadDocument(false, first));
  EXPECT_EQ(Settings.Preferences.ConditionNumber, 11);
  SaveDocument(second, false, false, false);
  EXPECT_EQ(FirstDifference(FileBytes(first), FileBytes(second)), -1);
  RegisterWindow(&equations, wsEquations);
}

namespace {
// What the windows would see of the loading mark while each section is read.
std::vector<bool> LoadingSeenBySections;
void NoteLoadingMark(const char*, size_t, size_t, bool) {
  LoadingSeenBySections.push_back(Workspace.LoadingDocument);
}
}  // namespace

TEST_F(DocumentFileTest, LoadingMarkIsSetWhileReadingAndClearedOnEveryWayOut) {
  Solve(NumericText);
  const auto good = folder / "good.KOV";
  SaveDocument(good.string(), false, false, false);
  std::vector<uint8_t> b = FileBytes(good);
  b.resize(20 + std::strlen(NumericText) + 32 + 28 + 1664 + 2 + 50);  // cut in the variables
  PutFile(folder / "part.KOV", b);
  TByteWriter cut;  // text length beyond the end: refused before anything changes
  cut.ShortStr("X8.133", 15);
  cut.I32(100);
  PutFile(folder / "cut.KOV", cut.Data);
  struct Case {
    std::string name;
    bool result;
    bool sectionsRead;
  } cases[] = {{"good.KOV", true, true},
               {"part.KOV", true, true},
               {"cut.KOV", false, false},
               {"missing.KOV", false, false},
               {"missing.KOZ", false, false}};
  DocumentHooks().SectionRead = &NoteLoadingMark;
  for (const Case& c : cases) {
    LoadingSeenBySections.clear();
    EXPECT_EQ(ReadDocument(false, (folder / c.name).string()), c.result) << c.name;
    EXPECT_FALSE(Workspace.LoadingDocument) << c.name;
    EXPECT_EQ(!LoadingSeenBySections.empty(), c.sectionsRead) << c.name;
    for (bool seen : LoadingSeenBySections) EXPECT_TRUE(seen) << c.name;
  }
  DocumentHooks().SectionRead = nullptr;
  // A newer version's file that the user declines.
  class CancelUI : public THeadlessInterface {
   public:
    int ShowMessageBox(const std::string&, int, int, bool) override { return mrCancel; }
  } cancel;
  TByteWriter newer;
  newer.ShortStr("X9.5", 15);
  newer.I32(1);
  newer.U8('z');
  PutFile(folder / "newer.KOV", newer.Data);
  SetUserInterface(&cancel);
  kov::Run.BatchMode = false;
  EXPECT_FALSE(ReadDocument(false, (folder / "newer.KOV").string()));
  kov::Run.BatchMode = true;
  SetUserInterface(nullptr);
  EXPECT_FALSE(Workspace.LoadingDocument);
}

TEST_F(DocumentFileTest, UnitSystemOfADocumentBringsItsDesignationList) {
  // Two designation lists of our own in a program folder of our own.
  const auto programDir = folder / "program";
  std::filesystem::create_directories(programDir);
  {
    std::ofstream(programDir / SIUnitsListName, std::ios::binary) << "kPa\r\nm\r\n";
    std::ofstream(programDir / EnglishUnitsListName, std::ios::binary) << "psia\r\nft\r\nBtu\r\n";
  }
  const std::string savedProgramDir = Program.ProgramDir;
  Program.ProgramDir = programDir.string() + "/";
  Solve(NumericText);
  Settings.UnitSystem.System = 1;  // English
  const auto file = folder / "english.KOV";
  SaveDocument(file.string(), false, false, false);

  struct Case {
    const char* what;
    bool inUse;
    bool changed;
    bool loaded;
  } cases[] = {{"default list, unedited", true, false, true},
               {"default list with unsaved edits", true, true, false},
               {"a list the user chose", false, false, false}};
  for (const Case& c : cases) {
    Settings.UnitSystem.System = 0;
    Settings.DefaultUnitsFileName = "elsewhere.unt";
    Settings.UnitDesignations = {"mine"};
    Settings.DefaultUnitsListInUse = c.inUse;
    Settings.UnitsListChanged = c.changed;
    ASSERT_TRUE(ReadDocument(false, file.string())) << c.what;
    EXPECT_EQ(Settings.UnitSystem.System, 1) << c.what;
    if (c.loaded) {
      EXPECT_EQ(std::filesystem::path(Settings.DefaultUnitsFileName).filename().string(),
                EnglishUnitsListName);
      EXPECT_EQ(Settings.UnitDesignations, (std::vector<std::string>{"psia", "ft", "Btu"}));
    } else {
      EXPECT_EQ(Settings.DefaultUnitsFileName, "elsewhere.unt") << c.what;
      EXPECT_EQ(Settings.UnitDesignations, std::vector<std::string>{"mine"}) << c.what;
    }
  }
  // No list file for the unit system: the name follows, the list stays.
  std::filesystem::remove(programDir / EnglishUnitsListName);
  Settings.DefaultUnitsListInUse = true;
  Settings.UnitsListChanged = false;
  Settings.UnitDesignations = {"mine"};
  ASSERT_TRUE(ReadDocument(false, file.string()));
  EXPECT_EQ(std::filesystem::path(Settings.DefaultUnitsFileName).filename().string(), EnglishUnitsListName);
  EXPECT_EQ(Settings.UnitDesignations, std::vector<std::string>{"mine"});
  Program.ProgramDir = savedProgramDir;
  Settings.UnitSystem.System = 0;
  Settings.DefaultUnitsListInUse = true;
}

namespace {
// A one-variable document of version 6.x built section by section (the
// layout of those versions: 15-byte unit system before 6.418).
std::vector<uint8_t> SmallOlderDocument(const std::string& header, Extended version) {
  TByteWriter w;
  w.ShortStr(header, 15);
  const std::string text = "q = 5\r\n";
  w.I32(static_cast<int32_t>(text.size()));
  w.Bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  TByteWriter u;
  WriteUnitSystem(u, TUnitSystem{});
  w.Bytes(u.Data.data(), version < 6.418L ? OldUnitSystemSize : UnitSystemSize);
  WriteStopCriteria(w, TStopCriteria{});
  WriteDefaultVarTable(w, FactoryDefaultVarInfo());
  TVariableRec q;
  q.Name = "q";
  q.Value = 5;
  w.I16(1);
  WriteVariableRecord(w, q);
  for (int kind = 1; kind <= 5; ++kind) w.I32(0);  // four table kinds and the end mark
  w.I16(0);                                        // no plots
  w.Zeros(43);                                     // Min/Max settings
  w.I16(9);                                        // window positions
  w.Zeros(9 * 19);
  w.I16(1);
  w.I32(0);  // diagram
  w.I16(0);
  w.I32(1);  // string constants
  w.U8(0);
  w.I16(0);  // diagram objects
  TByteWriter rest;
  WriteModules(rest);
  WriteUncertaintySection(rest);
  WriteCustomColours(rest);
  WriteLocalUnits(rest);
  w.Bytes(rest.Data.data(), rest.Data.size());
  return w.Data;
}
}  // namespace

TEST_F(DocumentFileTest, CopyAsChoiceOfOlderFilesBecomesBothForms) {
  // Before 6.151 a bitmap choice meant both forms; from 6.151 on the choice
  // is kept as it is. The choice is a preference: a document only upgrades it.
  PutFile(folder / "older.KOV", SmallOlderDocument("X6.15", 6.15L));
  PutFile(folder / "gate.KOV", SmallOlderDocument("X6.151", 6.151L));
  struct Case {
    const char* file;
    uint8_t before;
    uint8_t after;
  } cases[] = {{"older.KOV", 0, 0}, {"older.KOV", 1, 2}, {"older.KOV", 2, 2},
               {"gate.KOV", 0, 0},  {"gate.KOV", 1, 1},  {"gate.KOV", 2, 2}};
  for (const Case& c : cases) {
    Settings.Preferences.PictureFormat = c.before;
    ASSERT_TRUE(ReadDocument(false, (folder / c.file).string())) << c.file;
    EXPECT_FALSE(Workspace.Document.ReadIncomplete) << c.file;
    EXPECT_EQ(Settings.Preferences.PictureFormat, c.after) << c.file << " " << int(c.before);
  }
  Settings.Preferences.PictureFormat = 2;
}

namespace {

int StoreCalls = 0;
int ReplacedCalls = 0;

// The report window's text travels in the report record of the diagram
// objects section: written from what the report window stores, read back
// into the workspace, replaced in a kept section without touching the
// objects around it.
TEST_F(DocumentFileTest, ReportTextTravelsInTheReportRecord) {
  Solve(NumericText);
  const std::string report =
      "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil Arial;}}\\pard Result: {\\v\\protect ##03_5_}DELTAP=8000{\\v ##99}\\par }";
  StoreCalls = ReplacedCalls = 0;
  DocumentHooks().StoreReportText = [] {
    ++StoreCalls;
    Workspace.Document.ReportText = "{\\rtf1 first}";
  };
  DocumentHooks().ReportTextReplaced = [] { ++ReplacedCalls; };
  const auto file = folder / "report.KOV";
  SaveDocument(file.string(), false, false, false);
  EXPECT_EQ(StoreCalls, 1) << "the report window is asked for its text before the record is written";
  ASSERT_TRUE(ReadDocument(false, file.string()));
  EXPECT_EQ(Workspace.Document.ReportText, "{\\rtf1 first}");
  EXPECT_GE(ReplacedCalls, 1) << "the report window loads the text read";
  // Saved again with another text and a diagram object around the record:
  // the new text comes back and the object stays.
  DocumentHooks().StoreReportText = nullptr;
  Workspace.Document.ReportText = report;
  Diagram().CheckBoxes.emplace_back();
  Diagram().CheckBoxes.back().Caption = "kept";
  SaveDocument(file.string(), false, false, false);
  ASSERT_TRUE(ReadDocument(false, file.string()));
  EXPECT_EQ(Workspace.Document.ReportText, report);
  ASSERT_EQ(Diagram().CheckBoxes.size(), 1u);
  EXPECT_EQ(Diagram().CheckBoxes[0].Caption, "kept");

  // File New empties it and tells the window.
  ReplacedCalls = 0;
  ResetWorkspace();
  EXPECT_TRUE(Workspace.Document.ReportText.empty());
  EXPECT_EQ(ReplacedCalls, 1);
  DocumentHooks().ReportTextReplaced = nullptr;
}

// A report record cut or damaged anywhere gives no text or a text from
// inside the section, never a crash or a read past its end.
TEST_F(DocumentFileTest, ReportRecordOfDamagedSectionsIsBounded) {
  Workspace.Document.ReportText = "{\\rtf1 some report text}";
  TByteWriter w;
  WriteEmptyDiagramObjectsSection(w, false);
  std::string text;
  ASSERT_TRUE(ReportTextOfSection(w.Data, 8.1334L, text));
  EXPECT_EQ(text, "{\\rtf1 some report text}");
  for (size_t n = 0; n < w.Data.size(); ++n) {
    const std::vector<uint8_t> cut(w.Data.begin(), w.Data.begin() + static_cast<long>(n));
    EXPECT_FALSE(ReportTextOfSection(cut, 8.1334L, text)) << n;
    EXPECT_TRUE(text.empty());
  }
  std::mt19937 rng(99);
  for (int i = 0; i < 3000; ++i) {
    std::vector<uint8_t> bad = w.Data;
    const int flips = 1 + static_cast<int>(rng() % 4);
    for (int k = 0; k < flips; ++k) bad[rng() % bad.size()] = static_cast<uint8_t>(rng());
    if (ReportTextOfSection(bad, 8.1334L, text)) { EXPECT_LE(text.size(), bad.size()); }
  }
  Workspace.Document.ReportText.clear();
}

}  // namespace

namespace {

// Runs a command line and gives its exit status and everything it printed.
struct TRun {
  int Status = -1;
  std::string Output;
};
TRun RunCommand(const std::string& cmd, const std::filesystem::path& out) {
  TRun r;
  const int s = std::system((cmd + " > '" + out.string() + "' 2>&1").c_str());
  r.Status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  const std::vector<uint8_t> b = FileBytes(out);
  r.Output.assign(b.begin(), b.end());
  return r;
}

std::string Quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

// The value of NAME in kovsolve's "NAME=VALUE" lines; NaN when absent.
double PrintedValue(const std::string& output, const std::string& name) {
  const std::string key = "\n" + name + "=";
  const size_t at = ("\n" + output).find(key);
  if (at == std::string::npos) return std::nan("");
  return std::strtod(output.c_str() + at + name.size() + 1, nullptr);
}

}  // namespace

// A document that cannot be read whole is no document to solve: the batch
// run refuses it (the factory guesses of the missing variables would give
// another root), and the reader's outcome says "incomplete".
TEST_F(DocumentFileTest, PartialDocumentIsRefusedByTheBatchRun) {
  // x^2 = 4 from the stored guess -1 and limits [-10, 0] gives -2; the
  // factory guess 1 would give +2.
  Solve("x^2 = 4\r\n");
  TVariableRec* x = Workspace.MainProblem->Var(1);
  x->Guess = -1;
  x->Lower = -10;
  x->Upper = 0;
  const auto file = folder / "root.KOV";
  SaveDocument(file.string(), false, false, false);
  const TRun whole = RunCommand(std::string(KOVSOLVE_PATH) + " " + Quoted(file), folder / "o1.txt");
  EXPECT_EQ(whole.Status, 0) << whole.Output;
  EXPECT_NEAR(PrintedValue(whole.Output, "x"), -2, 1e-6) << whole.Output;

  std::vector<uint8_t> b = FileBytes(file);
  b.resize(20 + 9 + 32 + 28 + 1664 + 2 + 40);  // inside the one variable's record
  const auto cut = folder / "cut.KOV";
  PutFile(cut, b);
  const TRun part = RunCommand(std::string(KOVSOLVE_PATH) + " " + Quoted(cut), folder / "o2.txt");
  EXPECT_EQ(part.Status, 1) << part.Output;
  EXPECT_EQ(part.Output.find("x="), std::string::npos) << part.Output;
  EXPECT_NE(part.Output.find("read file operations aborted"), std::string::npos) << part.Output;

  SetUp();
  EXPECT_EQ(ReadDocumentFile(false, cut.string()), TDocumentRead::Incomplete);
  EXPECT_FALSE(Workspace.DocumentSaved);
  SetUp();
  EXPECT_EQ(ReadDocumentFile(false, file.string()), TDocumentRead::Complete);
  EXPECT_EQ(ReadDocumentFile(false, (folder / "none.KOV").string()), TDocumentRead::NotRead);
}

// The routine-local units and the variable comments are written by every
// writer of the versions that have them: a file that ends before one of them
// was cut, even exactly at a section boundary.
TEST_F(DocumentFileTest, DocumentCutAtASectionBoundaryIsIncomplete) {
  Solve(PipeText);
  const auto file = folder / "full.KOV";
  SaveDocument(file.string(), false, false, false);
  static std::vector<std::pair<std::string, size_t>> starts;
  starts.clear();
  DocumentHooks().SectionRead = [](const char* name, size_t start, size_t, bool) {
    starts.emplace_back(name, start);
  };
  ASSERT_EQ(ReadDocumentFile(false, file.string()), TDocumentRead::Complete);
  DocumentHooks().SectionRead = nullptr;
  const std::vector<uint8_t> whole = FileBytes(file);
  for (const char* section : {"routine-local units", "variable comments"}) {
    size_t at = 0;
    for (const auto& [name, start] : starts)
      if (name == section) at = start;
    ASSERT_GT(at, 0u) << section;
    std::vector<uint8_t> b(whole.begin(), whole.begin() + static_cast<long>(at));
    const auto cut = folder / "boundary.KOV";
    PutFile(cut, b);
    SetUp();
    EXPECT_EQ(ReadDocumentFile(false, cut.string()), TDocumentRead::Incomplete) << section;
    EXPECT_FALSE(Workspace.DocumentSaved) << section;
  }
  // A library file of the current layout ends with its routine-local units.
  SetUp();
  EquationEditor().SetText("FUNCTION f(x)\r\n  f := 2*x\r\nEND\r\n");
  TByteWriter lib;
  ASSERT_TRUE(WriteDocument("l.LIB", false, lib));
  lib.Data.resize(lib.Data.size() - 4);  // without the units' count
  const auto libFile = folder / "cut.LIB";
  PutFile(libFile, lib.Data);
  SetUp();
  EXPECT_EQ(ReadDocumentFile(false, libFile.string()), TDocumentRead::Incomplete);
}

// Every file kind stores its lines ended by CR LF, whatever the editor holds;
// reading keeps taking LF alone.
TEST_F(DocumentFileTest, EquationsTextIsStoredWithCrLfLineBreaks) {
  const std::string typed = "a = 1\nb = 2\rc = a + b\n";
  const std::string stored = "a = 1\r\nb = 2\r\nc = a + b\r\n";
  auto lone = [](const std::string& s) {
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r')) return true;
      if (s[i] == '\r' && (i + 1 >= s.size() || s[i + 1] != '\n')) return true;
    }
    return false;
  };
  struct TCase {
    const char* file;
    size_t textAt;  // where the text starts in the file
  };
  for (const TCase& c : {TCase{"t.KOV", 20}, TCase{"t.LIB", 35}, TCase{"t.TXT", 6}}) {
    SetUp();
    EquationEditor().SetText(typed);
    const auto file = folder / c.file;
    SaveDocument(file.string(), false, false, false);
    const std::vector<uint8_t> b = FileBytes(file);
    ASSERT_GE(b.size(), c.textAt + stored.size()) << c.file;
    const std::string text(b.begin() + static_cast<long>(c.textAt),
                           b.begin() + static_cast<long>(c.textAt + stored.size()));
    EXPECT_EQ(text, stored) << c.file;
    EXPECT_FALSE(lone(text)) << c.file;
    SetUp();
    ASSERT_TRUE(ReadDocument(false, file.string())) << c.file;
    EXPECT_EQ(EquationEditor().Text(), stored) << c.file;
  }
  // A text file with LF alone is read as it stands.
  const auto lf = folder / "lf.txt";
  PutFile(lf, {'x', '=', '1', '\n', 'y', '=', 'x', '\n'});
  SetUp();
  ASSERT_TRUE(ReadDocument(false, lf.string()));
  EXPECT_EQ(EquationEditor().Text(), "x=1\ny=x\n");
}

// A zero byte inside the text (in a comment, where the compiler passes over
// it) is saved and read back with the rest of the text.
TEST_F(DocumentFileTest, TextWithAZeroByteReadsBackWhole) {
  const std::string text = std::string("x = 1 {a\0b}\r\ny = x + 1\r\n", 24);
  for (const char* name : {"z.KOV", "z.TXT", "z.LIB"}) {
    SetUp();
    EquationEditor().SetText(text);
    const auto file = folder / name;
    SaveDocument(file.string(), false, false, false);
    SetUp();
    ASSERT_TRUE(ReadDocument(false, file.string())) << name;
    EXPECT_EQ(EquationEditor().Text(), text) << name;
  }
  const TBatchResult r = SolveEquationsText(text, false);
  EXPECT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_EQ(PrintedValue(r.Output, "y"), 2) << r.Output;
}

// The colour byte of a column header rides after the width bytes, or after
// the text alone when the text leaves no room for them: a header of 28 or 29
// characters still has room for it (the stored string holds 30).
TEST_F(DocumentFileTest, TableColumnHeaderKeepsItsColourWhileThereIsRoom) {
  struct TCase {
    size_t length;
    int32_t colour;  // expected back
    bool width;
  };
  for (const TCase& c : {TCase{27, 5, true}, TCase{28, 5, false}, TCase{29, 5, false}, TCase{30, 0, false}}) {
    TTableBlock block;
    block.Rows = 1;
    TBlockColumn col;
    col.Header = std::string(c.length, 'h');
    col.Width = 120;
    col.BackColor = 5;
    col.Values = {1};
    col.Flags = {0};
    col.HasFormat = true;
    block.Columns.push_back(col);
    TByteWriter w;
    WriteTableBlockFields(w, block, 2, false);
    TByteReader r(w.Data);
    TTableBlock back;
    ASSERT_EQ(ReadTableBlockFields(r, 2, false, 8.1334L, false, back), TBlockReadResult::Read) << c.length;
    ASSERT_EQ(back.Columns.size(), 1u);
    EXPECT_EQ(back.Columns[0].Header, col.Header) << c.length;
    EXPECT_EQ(back.Columns[0].BackColor, c.colour) << c.length;
    EXPECT_EQ(back.Columns[0].HasWidth, c.width) << c.length;
  }
}

// A new compressed document gets the mode a new document gets.
TEST_F(DocumentFileTest, NewCompressedDocumentGetsTheModeOfANewDocument) {
  const mode_t mask = ::umask(022);
  Solve("x = 1\r\n");
  const auto kov = folder / "m.KOV";
  const auto koz = folder / "m.KOZ";
  SaveDocument(kov.string(), false, false, false);
  SaveDocument(koz.string(), false, false, false);
  ::umask(mask);
  const auto perms = [](const std::filesystem::path& p) {
    return std::filesystem::status(p).permissions() & std::filesystem::perms::all;
  };
  EXPECT_EQ(perms(kov), std::filesystem::perms(0644));
  EXPECT_EQ(perms(koz), perms(kov));
}

// A document written under a decimal comma names its array variables with
// ";" ("B[1;2]"): read under "." the names follow the converted text, so the
// stored guess and limits stay with the variable; and the other way round.
TEST_F(DocumentFileTest, VariableNamesFollowTheDecimalSeparator) {
  struct TCase {
    char writer, reader;
    const char* text;
    const char* storedName;
    const char* readName;
  };
  for (const TCase& c : {TCase{',', '.', "B[1;2]^2 = 9\r\n", "B[1;2]", "B[1,2]"},
                         TCase{'.', ',', "B[1,2]^2 = 9\r\n", "B[1,2]", "B[1;2]"}}) {
    SetUp();
    Settings.DecimalSeparator = c.writer;
    EquationEditor().SetText(c.text);
    AddVariable(c.storedName);
    TVariableRec* b = Workspace.MainProblem->Var(1);
    ASSERT_NE(b, nullptr);
    b->Guess = -1;
    b->Lower = -1e30L;
    b->Upper = 0;
    Workspace.VariableComments.assign(2, std::string());
    const auto file = folder / "sep.KOV";
    SaveDocument(file.string(), false, false, false);
    SetUp();
    Settings.DecimalSeparator = c.reader;
    ASSERT_EQ(ReadDocumentFile(false, file.string()), TDocumentRead::Complete);
    ASSERT_EQ(Workspace.MainProblem->Model.VariableCount, 1);
    EXPECT_EQ(Workspace.MainProblem->Var(1)->Name, c.readName);
    EXPECT_EQ(Workspace.MainProblem->Var(1)->Guess, -1);
    if (c.reader == '.') {
      const TBatchResult r = SolveLoadedWorkspace(false);
      EXPECT_EQ(r.ExitCode, 0) << r.ErrorOutput;
      EXPECT_NEAR(PrintedValue(r.Output, "B[1,2]"), -3, 1e-6) << r.Output;
    }
    Settings.DecimalSeparator = '.';
  }
}

// A plain text document saved under a decimal comma ("{$DS,}") solves in a
// batch run as the program opens it.
TEST_F(DocumentFileTest, KovsolveConvertsATextSavedUnderADecimalComma) {
  const auto file = folder / "comma.TXT";
  const std::string text = "{$DS,}x = 1,5: y = MAX(x; 2,5)\r\n";
  std::vector<uint8_t> b(text.begin(), text.end());
  b.push_back(0);
  PutFile(file, b);
  const TRun r = RunCommand(std::string(KOVSOLVE_PATH) + " " + Quoted(file), folder / "o.txt");
  EXPECT_EQ(r.Status, 0) << r.Output;
  EXPECT_EQ(PrintedValue(r.Output, "x"), 1.5) << r.Output;
  EXPECT_EQ(PrintedValue(r.Output, "y"), 2.5) << r.Output;
}

// The library file the program writes (".LIB": header, text, Modules,
// routine-local units) loads as a library: by kovsolve --library, by
// $INCLUDE and by the loader, also one written under a decimal comma.
TEST_F(DocumentFileTest, LibraryDocumentLoadsAsALibrary) {
  EquationEditor().SetText("FUNCTION twice(x)\r\n  twice := 2*x\r\nEND\r\n");
  const auto lib = folder / "TWICE.LIB";
  SaveDocument(lib.string(), false, false, false);
  SetUp();
  Settings.DecimalSeparator = ',';
  EquationEditor().SetText("FUNCTION addhalf(x; y)\r\n  addhalf := x*y + 0,5\r\nEND\r\n");
  const auto comma = folder / "HALF.LIB";
  SaveDocument(comma.string(), false, false, false);
  Settings.DecimalSeparator = '.';

  const auto text = folder / "use.txt";
  const std::string use = "y = twice(3)\r\nz = addhalf(2, 3)\r\n";
  PutFile(text, std::vector<uint8_t>(use.begin(), use.end()));
  const TRun batch = RunCommand(std::string(KOVSOLVE_PATH) + " --library " + Quoted(lib) +
                                    " --library " + Quoted(comma) + " " + Quoted(text),
                                folder / "o.txt");
  EXPECT_EQ(batch.Status, 0) << batch.Output;
  EXPECT_EQ(PrintedValue(batch.Output, "y"), 6) << batch.Output;
  EXPECT_EQ(PrintedValue(batch.Output, "z"), 6.5) << batch.Output;

  const auto included = folder / "inc.txt";
  const std::string inc = "$INCLUDE " + lib.string() + "\r\ny = twice(4)\r\n";
  PutFile(included, std::vector<uint8_t>(inc.begin(), inc.end()));
  const TRun viaInclude = RunCommand(std::string(KOVSOLVE_PATH) + " " + Quoted(included), folder / "o2.txt");
  EXPECT_EQ(viaInclude.Status, 0) << viaInclude.Output;
  EXPECT_EQ(PrintedValue(viaInclude.Output, "y"), 8) << viaInclude.Output;
}

// Highlighting read from a rich-text document is saved again when the editor
// holds the text with other line breaks (the window's editor gives LF), and
// the window is asked for its highlighting before the text is taken.
TEST_F(DocumentFileTest, HighlightingIsSavedWhateverLineBreaksTheEditorHolds) {
  const TRichText styled = HighlightedSecondLine();
  EquationEditor().SetText("a = 1\nb = 2\n");
  Workspace.Document.HasStyles = true;
  Workspace.Document.EquationStyles = styled;
  const std::string rich = GetEquationsText(true);
  EXPECT_EQ(rich.compare(0, 5, "{\\rtf"), 0) << rich;
  // The window's highlighting, given when the writer asks for it.
  SetUp();
  static TRichText windowStyles;
  windowStyles = styled;
  EquationEditor().SetText("a = 1\nb = 2\n");
  DocumentHooks().StoreEquationStyles = [] {
    Workspace.Document.HasStyles = true;
    Workspace.Document.EquationStyles = windowStyles;
  };
  const auto file = folder / "h.KOV";
  SaveDocument(file.string(), false, false, false);
  DocumentHooks().StoreEquationStyles = nullptr;
  SetUp();
  static bool told = false;
  told = false;
  DocumentHooks().EquationStylesReplaced = [] { told = true; };
  ASSERT_EQ(ReadDocumentFile(false, file.string()), TDocumentRead::Complete);
  DocumentHooks().EquationStylesReplaced = nullptr;
  EXPECT_TRUE(told);
  EXPECT_TRUE(Workspace.Document.HasStyles);
  EXPECT_TRUE(Workspace.Document.EquationStyles.HasHighlight());
}

// A text document replaces the plots of the document before it: the plot
// window is told, so that it no longer shows them.
TEST_F(DocumentFileTest, TextDocumentTellsThePlotWindowItsPlotsAreGone) {
  CreateMPRPtr();
  const auto file = folder / "plain.txt";
  std::ofstream(file) << "x = 2\n";
  static int told = 0;
  static int plotsWhenTold = -1;
  told = 0;
  PlotDocumentHooks().PlotsReplaced = [] {
    ++told;
    plotsWhenTold = Plots.Count();
  };
  const TDocumentRead read = ReadDocumentFile(false, file.string());
  PlotDocumentHooks().PlotsReplaced = nullptr;
  ASSERT_EQ(read, TDocumentRead::Complete);
  EXPECT_EQ(told, 1);
  EXPECT_EQ(plotsWhenTold, 0);
}

// The plots of a document of an older version (same byte layout, fields that
// later versions set) are read, upgraded, and written back, not dropped.
TEST_F(DocumentFileTest, PlotsOfAnOlderDocumentAreWrittenBack) {
  TByteWriter plot;
  plot.I16(1);  // one plot
  plot.I16(1);  // one curve
  plot.I32(524);
  std::vector<uint8_t> curve(524, 0);
  curve[0] = 2;
  plot.Bytes(curve.data(), curve.size());
  for (int i = 0; i < 4; ++i) plot.Ext(i + 1);
  plot.I16(1);
  plot.Zeros(152);
  plot.I16(1);  // one object: a line
  std::vector<uint8_t> object(115, 0);
  object[11] = 5;  // a line from (0, 0) to (0, 5)
  object[59] = 3;
  object[93] = 7;
  object[94] = 7;
  plot.Bytes(object.data(), object.size());
  plot.I32(423);
  std::vector<uint8_t> settings(423, 0x11);
  settings[81] = 0;  // no description
  plot.Bytes(settings.data(), settings.size());

  Solve("x = 1\r\n");
  TByteReader r(plot.Data);
  int failed = 0;
  ASSERT_TRUE(ReadPlotSection(r, 7.5001L, true, failed));
  EXPECT_EQ(r.Remaining(), 0u);
  const auto file = folder / "plots.KOV";
  SaveDocument(file.string(), false, false, false);
  SetUp();
  EXPECT_EQ(Plots.Count(), 0);
  ASSERT_EQ(ReadDocumentFile(false, file.string()), TDocumentRead::Complete);
  ASSERT_EQ(Plots.Count(), 1);
  const TPlotRec& p = *Plots.Plot(1);
  ASSERT_EQ(p.Settings.Curves.size(), 1u);
  EXPECT_EQ(p.Settings.Curves[0].YValues, (std::vector<Extended>{3, 4}));
  ASSERT_EQ(p.Objects.size(), 1u);
  // Upgrades of 7.613 (object bytes 93, 94) and 7.765 (settings 352..355).
  EXPECT_EQ(p.Objects[0].ClipToPlot, 0);
  EXPECT_EQ(p.Objects[0].Reserved94, 0);
  EXPECT_EQ(p.Settings.AxisReversed, (std::array<uint8_t, 4>{0, 0, 0, 0}));
  // Fields the upgrades of later versions leave alone come back as they were.
  EXPECT_EQ(p.Settings.View3DOptions[11], 0x11);
  EXPECT_EQ(p.Settings.TimeSequence, 0x11);
  EXPECT_EQ(p.Settings.GridColor, 0x1111);
}

// A plot made in the model comes back from a saved document as it was made:
// curves with their values and error bars, long text items, objects with
// pictures, the name and the scale variables. A plot without curves is not
// stored; a second save of the read document writes the same bytes.
TEST_F(DocumentFileTest, PlotsOfTheModelRoundTripThroughADocument) {
  Solve("x = 1\r\n");
  TPlotRec& p = CreateMPRPtr();
  p.PlotName = "Efficiency";
  p.Settings.Description = "eta vs. P_ratio";
  p.Settings.ScaleVariables[1] = 4;
  p.Settings.ScaleVariables[12] = 9;
  TPlotCurveRec c;
  c.CurveNumber = 1;
  c.TableKind = TableKindLookup;  // no table: its number is stored as 0
  c.AxisName = {"", "P_ratio", "eta"};
  c.SetPoints({1, 2, 3}, {0.5L, 0.25L, 0.125L});
  c.ErrorBars[AxisY] = 1;
  c.PlusErrorKind[AxisY] = 1;
  c.PlusErrors[AxisY] = {0.1L, 0.2L, 0.3L};
  c.MinusErrors[AxisY] = {0.01L, 0.02L, 0.03L};
  c.ScaleMax = {0, 4, 1};
  p.Settings.Curves.push_back(c);
  TPlotCurveRec second = c;
  second.CurveNumber = 2;
  second.PlusErrors[AxisY].clear();
  second.MinusErrors[AxisY].clear();
  second.ScaleMax = {0, 9, 9};  // the first curve's scale is shared on reading
  p.Settings.Curves.push_back(second);
  const std::string longText(200, 'a');
  NewText(1, longText, 0, 1, 1, 12, 0, 0, 0);
  NewText(1, "", 0, 0, 0, 0, 0, 0, 0);  // empty: not stored
  TPlotTextRec& flat = *NewText(1, "flat", 0, 0, 0, 0, 0, 0, 0);
  flat.TextRect.Bottom = flat.TextRect.Top;  // no height: not stored
  TDrawObjectRec& pic = AddBox(p.Objects, ObjectPicture);
  pic.ObjRect = {10, 10, 50, 40};
  pic.Picture = {1, 2, 3, 4, 5};
  const std::vector<uint8_t> picture = pic.Picture;
  AddLine(p.Objects).ObjRect = {0, 0, 30, 30};
  CreateMPRPtr();  // no curves

  const auto file = folder / "model.KOV";
  SaveDocument(file.string(), false, false, false);
  SetUp();
  ASSERT_EQ(ReadDocumentFile(false, file.string()), TDocumentRead::Complete);
  ASSERT_EQ(Plots.Count(), 1);
  const TPlotRec& back = *Plots.Plot(1);
  EXPECT_EQ(back.PlotName, "Efficiency");
  EXPECT_EQ(back.Settings.Description, "eta vs. P_ratio");
  EXPECT_EQ(back.Settings.ScaleVariables[1], 4);
  EXPECT_EQ(back.Settings.ScaleVariables[12], 9);
  ASSERT_EQ(back.Settings.Curves.size(), 2u);
  const TPlotCurveRec& b = back.Settings.Curves[0];
  EXPECT_EQ(b.XValues, c.XValues);
  EXPECT_EQ(b.YValues, c.YValues);
  EXPECT_EQ(b.PlusErrors[AxisY], c.PlusErrors[AxisY]);
  EXPECT_EQ(b.MinusErrors[AxisY], c.MinusErrors[AxisY]);
  EXPECT_TRUE(b.PlusErrors[AxisX].empty());
  EXPECT_EQ(b.AxisName[AxisY], "eta");
  EXPECT_EQ(b.PropertyValue, -999.0L);
  EXPECT_EQ(back.Settings.Curves[1].ScaleMax[AxisY], 1);
  ASSERT_EQ(back.TextItems.size(), 1u);
  EXPECT_EQ(back.TextItems[0].Text, longText);
  ASSERT_EQ(back.Objects.size(), 2u);
  EXPECT_EQ(back.Objects[0].Picture, picture);
  EXPECT_EQ(back.Objects[1].Corner, 3);
  // The second save lacks only the plot without curves (its count word 0);
  // from there on the document keeps its bytes.
  const auto again = folder / "model2.KOV";
  SaveDocument(again.string(), false, false, false);
  EXPECT_EQ(FileBytes(again).size() + 2, FileBytes(file).size());
  SetUp();
  ASSERT_EQ(ReadDocumentFile(false, again.string()), TDocumentRead::Complete);
  const auto third = folder / "model3.KOV";
  SaveDocument(third.string(), false, false, false);
  EXPECT_EQ(FirstDifference(FileBytes(again), FileBytes(third)), -1);
}

// A document whose second plot is damaged keeps its first plot; a warning
// names the damaged plot and the file (and nothing else), and the reading
// ends there unless Shift is held, which reads the plots after it.
TEST_F(DocumentFileTest, ADamagedPlotIsNamedAndShiftReadsThePlotsAfterIt) {
  Solve("x = 1\r\n");
  for (int k = 0; k < 3; ++k) {
    TPlotCurveRec c;
    c.CurveNumber = 1;
    c.SetPoints({1, 2}, {3, 4 + static_cast<Extended>(k)});
    CreateMPRPtr().Settings.Curves.push_back(c);
  }
  Workspace.VariableComments.assign(2, "after the plots");
  const auto file = folder / "damaged.KOV";
  SaveDocument(file.string(), false, false, false);
  std::vector<uint8_t> bytes = FileBytes(file);
  // The three plot blocks are alike in size; the second becomes a lone
  // impossible curve count, so that the third follows where it stops.
  TByteWriter w;
  WritePlotSection(w, false);
  const size_t block = (w.Data.size() - 2) / 3;
  auto at = std::search(bytes.begin(), bytes.end(), w.Data.begin(), w.Data.end());
  ASSERT_NE(at, bytes.end());
  const auto second = at + 2 + static_cast<long>(block);
  const auto third = second + static_cast<long>(block);
  bytes.erase(second + 2, third);
  bytes[static_cast<size_t>(second - bytes.begin())] = 0xFF;
  bytes[static_cast<size_t>(second - bytes.begin()) + 1] = 0xFF;
  PutFile(file, bytes);
  struct Case {
    bool shift;
    std::vector<Extended> plots;  // the last Y value of each plot read
    bool comments;                // the sections after the plots were read
  } cases[] = {{false, {4}, false}, {true, {4, 6}, true}};
  static bool shift = false;
  const TModifierKeyState before = CoreHooks().ModifierKeyState;
  CoreHooks().ModifierKeyState = [](int which) { return which == 2 && shift; };
  for (const Case& c : cases) {
    shift = c.shift;
    SetUp();
    HeadlessUI().RunLog.clear();
    HeadlessUI().BeepCount = 0;
    kov::Run.LastBeepTick = UI().TickCount() - 5000;
    EXPECT_EQ(ReadDocumentFile(false, file.string()), TDocumentRead::Incomplete) << c.shift;
    ASSERT_EQ(Plots.Count(), static_cast<int>(c.plots.size())) << c.shift;
    for (size_t k = 0; k < c.plots.size(); ++k)
      EXPECT_EQ(Plots.Plot(static_cast<int>(k) + 1)->Settings.Curves.front().YValues.back(), c.plots[k]);
    // The one message of the reading (the batch engine logs what it shows).
    EXPECT_EQ(HeadlessUI().RunLog,
              std::vector<std::string>{"Warning: Unexpected error 100 occurred while reading plot 2 in " +
                                       file.string() + "."})
        << c.shift;
    EXPECT_EQ(HeadlessUI().BeepCount, 1) << c.shift;
    EXPECT_EQ(!Workspace.VariableComments.empty() && Workspace.VariableComments[0] == "after the plots",
              c.comments) << c.shift;
    EXPECT_FALSE(Workspace.DocumentSaved) << "a plot of the file is missing";
  }
  shift = false;
  CoreHooks().ModifierKeyState = before;
}

// The example documents keep their plots through a read and a save, and a
// second save writes the same bytes as the first.
TEST_F(DocumentFileTest, ExampleDocumentsKeepTheirPlots) {
  for (const char* name : {"table_tour.KOV", "report_tour.KOV"}) {
    SetUp();
    const std::string example = std::string(KOV_EXAMPLES_DIR) + "/" + name;
    ASSERT_EQ(ReadDocumentFile(false, example), TDocumentRead::Complete) << name;
    const int plots = Plots.Count();
    std::vector<size_t> curves;
    for (int k = 1; k <= plots; ++k) curves.push_back(Plots.Plot(k)->Settings.Curves.size());
    const auto first = folder / (std::string("a_") + name);
    SaveDocument(first.string(), false, false, false);
    SetUp();
    ASSERT_EQ(ReadDocumentFile(false, first.string()), TDocumentRead::Complete) << name;
    ASSERT_EQ(Plots.Count(), plots) << name;
    for (int k = 1; k <= plots; ++k) EXPECT_EQ(Plots.Plot(k)->Settings.Curves.size(), curves[static_cast<size_t>(k - 1)]);
    const auto second = folder / (std::string("b_") + name);
    SaveDocument(second.string(), false, false, false);
    EXPECT_EQ(FirstDifference(FileBytes(first), FileBytes(second)), -1) << name;
  }
}

// The plots of the example documents stand below the plot window's tab
// strip, with room for the half line their top axis numbers rise above the
// frame, as a plot made today does.
TEST_F(DocumentFileTest, ExamplePlotsLeaveRoomForTheTabStrip) {
  for (const char* name : {"plot_tour.KOV", "table_tour.KOV", "report_tour.KOV", "xyz_tour.KOV"}) {
    SetUp();
    const std::string example = std::string(KOV_EXAMPLES_DIR) + "/" + name;
    ASSERT_EQ(ReadDocumentFile(false, example), TDocumentRead::Complete) << name;
    for (int k = 1; k <= Plots.Count(); ++k)
      EXPECT_GE(Plots.Plot(k)->Settings.PlotRect.Top, PlotTabStripHeight + 10) << name << " plot " << k;
  }
}

// What the writer cannot write back in its layout (the diagram of an older
// file, plots in the legacy layout) is not left out without a word.
TEST_F(DocumentFileTest, DiagramLeftOutOfTheOldLayoutIsReported) {
  Solve("x = 1\r\n");
  Diagram().CheckBoxes.emplace_back();  // the older layout has no check boxes
  HeadlessUI().Shown.clear();
  ForgetReportedMessage();
  SaveDocument((folder / "d.KOV").string(), true, false, false);
  EXPECT_NE(LastReportedMessage().find("The diagram drawings of this document"), std::string::npos)
      << LastReportedMessage();
  // The auto-save copy says nothing.
  ForgetReportedMessage();
  SaveDocument((folder / "~d.KOV").string(), true, false, true);
  EXPECT_EQ(LastReportedMessage(), "");
  // The current layout loses nothing.
  ForgetReportedMessage();
  SaveDocument((folder / "d2.KOV").string(), false, false, false);
  EXPECT_EQ(LastReportedMessage(), "");
}

// A plain text is read as it was written: this program writes UTF-8, older
// ones Windows-1252; valid UTF-8 decides. The text read and saved again
// keeps its letters, however often, and so does a Windows-1252 text.
TEST_F(DocumentFileTest, APlainTextReadsBackTheLettersItWasSavedWith) {
  const std::string text = "z = a*b { L\xE4nge \xE4 \xF6 \xFC \xDF \x80 }\r\n";
  EquationEditor().SetText(text);
  const auto file = folder / "listsep.txt";
  SaveDocument(file.string(), false, false, false);
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(file.string(), bytes));
  EXPECT_NE(bytes.find("L\xC3\xA4nge"), std::string::npos) << "written as UTF-8";
  for (int round = 0; round < 2; ++round) {
    SetUp();
    ASSERT_TRUE(ReadDocument(false, file.string()));
    EXPECT_NE(EquationEditor().Text().find("{ L\xE4nge \xE4 \xF6 \xFC \xDF \x80 }"), std::string::npos)
        << round << ": " << EquationEditor().Text();
    SaveDocument(file.string(), false, false, false);
  }
  const auto old = folder / "old1252.txt";
  std::ofstream(old, std::ios::binary) << "z = a*b { L\xE4nge \xDF }\r\n";
  SetUp();
  ASSERT_TRUE(ReadDocument(false, old.string()));
  EXPECT_NE(EquationEditor().Text().find("{ L\xE4nge \xDF }"), std::string::npos) << EquationEditor().Text();
}
