// The variable-information file: what a save writes and merges, what a read
// applies (older and hand-written layouts included), and a reader that
// survives damaged files.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "TestTempFolder.h"
#include "app/Workspace.h"
#include "core/DataText.h"
#include "core/Numbers.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"
#include "e2e/E2eSupport.h"
#include "compiler/VarInfoFile.h"

using namespace kov;

namespace {

TVariableRec* Var(TProblemRec* p, const std::string& name) {
  for (int i = 1; p && i <= p->Model.VariableCount; ++i)
    if (p->Var(i) && p->Var(i)->Name == name) return p->Var(i);
  return nullptr;
}

TProblemRec* Problem(const std::string& upperName) {
  for (TProblemRec* p : Workspace.ProblemList)
    if (p && p->Model.UpperName == upperName) return p;
  return nullptr;
}

std::string ReadAll(const std::filesystem::path& f) {
  std::ifstream in(f, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteAll(const std::filesystem::path& f, const std::string& text) {
  std::ofstream out(f, std::ios::binary);
  out << text;
}

class VarInfoFile : public ::testing::Test {
 protected:
  void SetUp() override {
    const TBatchResult r = kovtest::SolveFresh("A = 3.5\nB = A*2\nC = B + 1\n");
    ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    kov::Run.BatchMode = false;
    main_ = Workspace.MainProblem;
    MakeMainProblemCurrent();
  }
  void TearDown() override {
    SetDecimalSeparator('.');
    Settings.FileDecimalSeparator = '.';
    kov::Run.Reset();
  }
  TProblemRec* main_ = nullptr;
};

TEST_F(VarInfoFile, LineHoldsTheSevenFields) {
  TVariableRec* b = Var(main_, "B");
  b->Guess = 12.25;
  b->Format = MakeFormat(fkFixed, 2);
  b->Lower = 0;
  b->Upper = InfinityValue;
  b->DisplayStyle = 3;
  b->Units = "kPa";
  // Limits in exponential style with 4 digits; infinity as a word.
  EXPECT_EQ(VarInfoLine(main_, b), "B\t12.25\t0.0000E+00\tinfinity\tF2\t3\tkPa");
  b->Lower = -InfinityValue;
  b->Upper = 1500;
  b->Format = MakeFormat(fkAutomatic, 4);
  EXPECT_EQ(VarInfoLine(main_, b), "B\t12.25\t-infinity\t1.5000E+03\tA4\t3\tkPa");
}

TEST_F(VarInfoFile, SaveAndReadRoundTrip) {
  kovtest::TTempFolder dir("varinfo");
  const std::string file = (dir / "vars.VAR").string();
  TVariableRec* b = Var(main_, "B");
  b->Guess = 12.25;
  b->Format = MakeFormat(fkFixed, 2);
  b->Lower = -5;
  b->Upper = 50;
  b->DisplayStyle = 1003;
  b->Units = "kPa";
  ASSERT_TRUE(SaveVarInfoFile(file, main_, "/docs/pump.kov"));
  const std::string text = ReadAll(file);
  EXPECT_EQ(text.rfind("///docs/pump.kov\r\n", 0), 0u) << text;
  EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));

  b->Guess = 1;
  b->Format = MakeFormat(fkExponential, 3);
  b->Lower = -InfinityValue;
  b->Upper = InfinityValue;
  b->DisplayStyle = 1;
  b->Units.clear();
  const TVarInfoReadResult r = ReadVarInfoFile(file, false, false);
  EXPECT_EQ(r.End, TVarInfoReadEnd::Complete);
  EXPECT_EQ(r.Applied, 3);
  EXPECT_EQ(b->Guess, 12.25L);
  EXPECT_EQ(b->Format.Kind, fkFixed);
  EXPECT_EQ(b->Format.Digits, 2);
  EXPECT_EQ(b->Lower, -5.0L);
  EXPECT_EQ(b->Upper, 50.0L);
  EXPECT_EQ(b->DisplayStyle, 1003);
  EXPECT_EQ(b->Units, "kPa");
}

TEST_F(VarInfoFile, SavingTwiceReplacesLinesAndKeepsOthers) {
  kovtest::TTempFolder dir("varinfo");
  const std::string file = (dir / "vars.VAR").string();
  // Lines of a variable the block does not have and of another block stay;
  // the diagram's lines stay at the end in their order.
  WriteAll(file, "//old.kov\r\nZZ\t1\t-infinity\tinfinity\tA3\t1\t\r\nPUMP/X\t2\t-infinity\tinfinity\tA3\t1\tm\r\n"
                 "//RG2=1\r\n//RG1=0\r\n//CB1=1\r\n");
  ASSERT_TRUE(SaveVarInfoFile(file, main_, ""));
  ASSERT_TRUE(SaveVarInfoFile(file, main_, ""));
  std::istringstream in(ReadAll(file));
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l.substr(0, l.find('\r')));
  // No document line (the document is no ".KOV" file): A, B, C, PUMP/X, ZZ
  // sorted, then the three diagram lines.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0].substr(0, 2), "A\t");
  EXPECT_EQ(lines[1].substr(0, 2), "B\t");
  EXPECT_EQ(lines[2].substr(0, 2), "C\t");
  EXPECT_EQ(lines[3].substr(0, 7), "PUMP/X\t");
  EXPECT_EQ(lines[4].substr(0, 3), "ZZ\t");
  EXPECT_EQ(lines[5], "//RG2=1");
  EXPECT_EQ(lines[6], "//RG1=0");
  EXPECT_EQ(lines[7], "//CB1=1");
}

TEST_F(VarInfoFile, HandWrittenLayoutsAreRead) {
  struct TCase {
    const char* what;
    std::string text;
    Extended guess, lower, upper;
    int style;
    std::string units;
  };
  const std::string longUnits(40, 'u');
  const std::vector<TCase> cases = {
      {"decimal comma and words in any case", "B\t2,5\t-INFINITY\tInfinity\tF1\t1\tm\r\n", 2.5L, -InfinityValue,
       InfinityValue, 1, "m"},
      {"selection mark dropped", "B\t4\t1.0000E+00\t9.0000E+00\tE2\t-1003\tkg\r\n", 4, 1, 9, 1003, "kg"},
      {"style that is no integer", "B\t4\t1\t9\tE2\tbold\tkg\r\n", 4, 1, 9, 1, "kg"},
      {"units cut to 30", "B\t4\t1\t9\tE2\t1\t" + longUnits + "\r\n", 4, 1, 9, 1, std::string(30, 'u')},
      {"lower-case name, LF line ends", "b\t7\t0\t8\tA3\t2\t\n", 7, 0, 8, 2, ""},
  };
  for (const TCase& c : cases) {
    TVariableRec* b = Var(main_, "B");
    b->Guess = -99;
    const TVarInfoReadResult r = ApplyVarInfoText(c.text, false, false, "");
    EXPECT_EQ(r.End, TVarInfoReadEnd::Complete) << c.what;
    EXPECT_EQ(b->Guess, c.guess) << c.what;
    EXPECT_EQ(b->Lower, c.lower) << c.what;
    EXPECT_EQ(b->Upper, c.upper) << c.what;
    EXPECT_EQ(b->DisplayStyle, c.style) << c.what;
    EXPECT_EQ(b->Units, c.units) << c.what;
  }
}

TEST_F(VarInfoFile, ReadingStopsAtEmptyLineBadNumberAndOtherBlocks) {
  TVariableRec* a = Var(main_, "A");
  TVariableRec* b = Var(main_, "B");
  TVariableRec* c = Var(main_, "C");
  a->Guess = b->Guess = c->Guess = 1;
  // A line of a Module changes nothing in the main program; the empty line
  // ends the reading before C.
  TVarInfoReadResult r = ApplyVarInfoText("PUMP/A\t5\t0\t9\tA3\t1\t\r\nB\t6\t0\t9\tA3\t1\t\r\n\r\nC\t7\t0\t9\tA3\t1\t\r\n",
                                          false, false, "");
  EXPECT_EQ(r.End, TVarInfoReadEnd::NoTab);
  EXPECT_EQ(a->Guess, 1.0L);
  EXPECT_EQ(b->Guess, 6.0L);
  EXPECT_EQ(c->Guess, 1.0L);
  // A bad limit ends the reading; the guess read before it stays.
  r = ApplyVarInfoText("C\t8\tlots\t9\tA3\t1\t\r\nA\t3\t0\t9\tA3\t1\t\r\n", false, false, "");
  EXPECT_EQ(r.End, TVarInfoReadEnd::BadNumber);
  EXPECT_EQ(c->Guess, 8.0L);
  EXPECT_EQ(a->Guess, 1.0L);
  // A letter where the digit count belongs ends the reading there.
  r = ApplyVarInfoText("C\t8\t0\t9\tFx\t1\t\r\nA\t3\t0\t9\tA3\t1\t\r\n", false, false, "");
  EXPECT_EQ(r.End, TVarInfoReadEnd::BadDigit);
  EXPECT_EQ(r.LastLine, 1);
  EXPECT_EQ(a->Guess, 1.0L);
}

TEST_F(VarInfoFile, MissingFileSetsErrorAndReadsNothing) {
  kovtest::TTempFolder dir("varinfo");
  const TVarInfoReadResult r = ReadVarInfoFile((dir / "absent.VAR").string(), true, false);
  EXPECT_EQ(r.End, TVarInfoReadEnd::NotFound);
  EXPECT_EQ(kov::Run.ErrorCode, 374);
}

TEST_F(VarInfoFile, ModuleLinesApplyOnlyWithTheModuleCurrent) {
  const TBatchResult res = kovtest::SolveFresh(
      "MODULE Pump(a : b)\n  b = 2*a\nEND\nCALL Pump(3 : y)\nx = y + 1\n");
  ASSERT_EQ(res.ExitCode, 0) << res.ErrorOutput;
  kov::Run.BatchMode = false;
  TProblemRec* pump = Problem("PUMP");
  ASSERT_NE(pump, nullptr);
  TVariableRec* pb = Var(pump, "b");
  ASSERT_NE(pb, nullptr);
  const std::string text = "PUMP/B\t42\t0\t99\tF1\t1\tkW\r\n";
  MakeMainProblemCurrent();
  ApplyVarInfoText(text, true, false, "");
  EXPECT_NE(pb->Guess, 42.0L);
  const TCurrentProblemScope inPump(pump);
  ApplyVarInfoText(text, true, false, "");
  EXPECT_EQ(pb->Guess, 42.0L);
  EXPECT_EQ(pb->Units, "kW");
  // A save of the Module writes its prefix, so both blocks' X keep lines.
  EXPECT_EQ(VarInfoLine(pump, pb).substr(0, 7), "PUMP/B\t");
}

TEST_F(VarInfoFile, DocumentLineOfAnotherDocumentAsks) {
  HeadlessUI().Shown.clear();
  const std::string text = "//C:\\work\\other.kov\r\nB\t6\t0\t9\tA3\t1\t\r\n";
  Var(main_, "B")->Guess = 1;
  // The headless answer to the question is Yes: the reading goes on.
  ApplyVarInfoText(text, true, true, "/home/me/pump.kov");
  EXPECT_EQ(Var(main_, "B")->Guess, 6.0L);
  ASSERT_FALSE(HeadlessUI().Shown.empty());
  EXPECT_NE(HeadlessUI().Shown.back().find("saved with file C:\\work\\other.kov"), std::string::npos)
      << HeadlessUI().Shown.back();
}

// The document line names the document the file was saved with, read as
// the file's text (the program's Windows-1252); the document's name is the
// file system's. The same document is no other document: no question; a
// text whose bytes happen to be the UTF-8 of another name is that other
// name ("\xC3\xA9" in the text is not the file "\xC3\xA9").
TEST_F(VarInfoFile, DocumentLineOfTheSameDocumentWithAccentsAsksNothing) {
  const struct {
    const char* name;
    std::string line, document;
    bool asks;
  } cases[] = {
      {"an accented name", "//C:\\work\\d\xF6" "c \xFC.kov", "/home/me/D\xC3\xB6" "C \xC3\xBC.KOV", false},
      {"a name whose text reads as UTF-8", "///home/me/\xC3\xA9.kov", "/tmp/\xC3\x83\xC2\xA9.kov", false},
      {"the file of the other reading", "///home/me/\xC3\xA9.kov", "/tmp/\xC3\xA9.kov", true},
      {"a name beyond the text", "///home/me/???2.kov", "/tmp/\xD0\x91\xD0\xB0\xD0\xBA" "2.kov", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessUI().Shown.clear();
    Var(main_, "B")->Guess = 1;
    ApplyVarInfoText(c.line + "\r\nB\t6\t0\t9\tA3\t1\t\r\n", true, true, c.document);
    EXPECT_EQ(Var(main_, "B")->Guess, 6.0L);
    EXPECT_EQ(!HeadlessUI().Shown.empty(), c.asks) << (HeadlessUI().Shown.empty() ? "" : HeadlessUI().Shown.back());
  }
  // Saved with a document whose name is not UTF-8 (or is beyond the text),
  // the file stays UTF-8 and reads back as that document's.
  kovtest::TTempFolder dir("varinfo_names");
  for (const std::string document : {"/tmp/d\xF6" "c.kov", "/tmp/\xD0\x91\xD0\xB0\xD0\xBA" "2.kov"}) {
    SCOPED_TRACE(document);
    const std::string file = (dir / "vars.VAR").string();
    std::filesystem::remove(file);
    Var(main_, "B")->Guess = 6;
    Var(main_, "B")->Units = "\xB5m";
    ASSERT_TRUE(SaveVarInfoFile(file, main_, document));
    EXPECT_TRUE(IsValidUtf8(ReadAll(file))) << ReadAll(file);
    HeadlessUI().Shown.clear();
    Var(main_, "B")->Guess = 1;
    Var(main_, "B")->Units.clear();
    ReadVarInfoFile(file, true, true, document);
    EXPECT_EQ(Var(main_, "B")->Guess, 6.0L);
    EXPECT_EQ(Var(main_, "B")->Units, "\xB5m");
    EXPECT_TRUE(HeadlessUI().Shown.empty()) << HeadlessUI().Shown.back();
  }
}

// Damaged files: every truncation of a valid file and a few thousand random
// byte flips must end without crash or hang.
TEST_F(VarInfoFile, DamagedFilesDoNotCrash) {
  Var(main_, "B")->Units = "kPa";
  Var(main_, "C")->Lower = 0;
  std::string valid = "//x.kov\r\n";
  for (int i = 1; i <= main_->Model.VariableCount; ++i)
    valid += VarInfoLine(main_, main_->Var(i)) + "\r\n";
  valid += "B$\t'a\tb'\t0\t0\tS0\t1\t\r\n//RG1=0\r\n";
  for (size_t n = 0; n <= valid.size(); ++n) ApplyVarInfoText(valid.substr(0, n), true, false, "");
  std::mt19937 rng(20261213);
  for (int k = 0; k < 3000; ++k) {
    std::string s = valid;
    const int flips = 1 + static_cast<int>(rng() % 4);
    for (int f = 0; f < flips; ++f) s[rng() % s.size()] = static_cast<char>(rng() % 256);
    ApplyVarInfoText(s, true, false, "");
  }
  SUCCEED();
}

}  // namespace

// A line of a .VAR file names its variable in capitals: a name with accented
// letters is found as the equations write it (the accents' capitals are the
// same letters), and an equation that writes the name in other case uses the
// one variable: the problem has one unknown fewer, not a second variable.
TEST(VarInfoFileCase, AccentedCapitalsNameTheVariable) {
  const TBatchResult r = kovtest::SolveFresh("L\xE4nge_\xFC = 2\ny = L\xC4NGE_\xDC*3\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  TProblemRec* m = Workspace.MainProblem;
  MakeMainProblemCurrent();
  TVariableRec* y = Var(m, "y");
  ASSERT_NE(y, nullptr);
  EXPECT_EQ(y->Value, 6.0L) << "2*3 by hand";
  EXPECT_EQ(Var(m, "L\xC4NGE_\xDC"), nullptr) << "no second variable";
  TVariableRec* l = Var(m, "L\xE4nge_\xFC");
  ASSERT_NE(l, nullptr);
  const TVarInfoReadResult read = ApplyVarInfoText("L\xC4NGE_\xDC\t7\t1\t9\tA3\t1\tm\r\n", false, false, "");
  EXPECT_EQ(read.End, TVarInfoReadEnd::Complete);
  EXPECT_EQ(l->Lower, 1.0L);
  EXPECT_EQ(l->Upper, 9.0L);
  EXPECT_EQ(l->Units, "m");
  kov::Run.Reset();
}
