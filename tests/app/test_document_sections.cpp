// The later sections of a document: each written and read back, the older
// layouts read with their upgrades, and damaged sections refused without
// harm.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/BatchSolve.h"
#include "app/CommandState.h"
#include "app/DocumentSections.h"
#include "app/WindowReopening.h"
#include "app/Workspace.h"
#include "compiler/CompileState.h"
#include "compiler/VarTable.h"
#include "core/BinaryIO.h"
#include "core/MessageNumbers.h"
#include "core/Problems.h"
#include "core/RoutineRecords.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/WindowTable.h"
#include "core/WorkspaceState.h"
#include "plot/PlotModel.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"

using namespace kov;

namespace {

// The version handed to the readers when a test names none. It lies above the version limits named
// in the upgrade cases below, 7.091 being the highest of them, so a section written by the current
// writer is read without the older upgrades.
constexpr Extended kVersion = 8.133L;

// The engine, the workspace and the settings are globals, so each test starts from a reset engine,
// a started batch engine and an empty workspace, in that order. TearDown resets the engine once
// more, so that what a test leaves behind does not reach the next one.
class DocumentSectionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEngineState();
    StartBatchEngine(FindDataFolder(""));
    kov::Run.BatchMode = true;
    ResetWorkspace();
  }
  void TearDown() override {
    // The window table may have been given the addresses of windows that are members of the
    // derived fixture. TearDown runs before the fixture is destroyed, so clearing here keeps the
    // table from outliving those objects.
    ClearWindowTable();
    kov::Run.BatchMode = false;
    ResetEngineState();
  }

  // Main-program variables by name; returns their records.
  std::vector<TVariableRec*> MainVariables(const std::vector<std::string>& names) {
    // FindOrAddVariable works on the current problem, while the number it returns is looked up in
    // MainProblem below. The two must be the same problem here, or the number would pick a record
    // of the wrong one. A name that exists already yields its present record, so calling this
    // again adds only the new names.
    MakeMainProblemCurrent();
    std::vector<TVariableRec*> vars;
    for (const std::string& n : names)
      vars.push_back(Workspace.MainProblem->Var(FindOrAddVariable(n, 0, 0)));
    return vars;
  }
};

// Runs one writer on an empty buffer and returns what it wrote, so offset 0 in the tests is the
// first byte of the section, not of a whole document.
template <class Write>
std::vector<uint8_t> Bytes(Write write) {
  TByteWriter w;
  write(w);
  return w.Data;
}

// Reads Data with Read and says whether it took the whole section.
template <class Read>
bool ReadAll(const std::vector<uint8_t>& data, Read read, Extended version = kVersion) {
  TByteReader r(data);
  const bool ok = read(r, version);
  // Success alone is not enough: a reader that takes one field too few would still return true and
  // leave the next section of a document misaligned. Bytes left over therefore count as a failure.
  return ok && r.Remaining() == 0;
}

// An Extended takes ten bytes in a section, as the offsets of the tests show: a value at 5 is
// followed by the next field at 15. These four helpers do not check the length, so the section
// must be long enough for the offset asked for.
Extended ExtAt(const std::vector<uint8_t>& d, size_t at) { return ReadExtended(d.data() + at); }
// Low byte first. The cast restores the sign: the bytes 9C FF join to 65436, which becomes -100.
int16_t I16At(const std::vector<uint8_t>& d, size_t at) {
  return static_cast<int16_t>(d[at] | (d[at + 1] << 8));
}
// The top byte is widened to unsigned before the shift, because a byte of 128 or more shifted by
// 24 does not fit a signed int. Four bytes of FF come out as -1.
int32_t I32At(const std::vector<uint8_t>& d, size_t at) {
  return static_cast<int32_t>(d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) |
                              (static_cast<uint32_t>(d[at + 3]) << 24));
}
// Reads the length byte at the offset and then that many characters. What follows inside a field
// of fixed width is ignored, so filler bytes do not disturb a comparison.
std::string ShortStrAt(const std::vector<uint8_t>& d, size_t at) {
  return std::string(reinterpret_cast<const char*>(d.data() + at + 1), d[at]);
}

// Every truncation of a valid section, then random byte flips with a fixed
// seed: the reader ends (true or false) without crash or hang. Before each
// case Prepare puts the state back.
void FuzzReader(const std::vector<uint8_t>& valid,
                const std::function<bool(TByteReader&, Extended)>& read,
                const std::function<void()>& prepare, Extended version = kVersion) {
  // The lengths run from 0 to one less than the whole, so at least one byte is missing in each of
  // these cases.
  for (size_t n = 0; n < valid.size(); ++n) {
    prepare();
    // The cut is a vector of its own, not a view of the whole section, so a read past its end
    // leaves the buffer instead of finding the valid bytes that used to follow.
    std::vector<uint8_t> cut(valid.begin(), valid.begin() + static_cast<long>(n));
    TByteReader r(cut);
    // A reader may return true for a cut section if it leaves bytes unread, since ReadAll would
    // refuse that as well. What must not happen is success with nothing left over, which would
    // pass the cut section off as a whole one.
    EXPECT_FALSE(read(r, version) && r.Remaining() == 0 && n < valid.size())
        << "a section cut to " << n << " of " << valid.size() << " bytes read as whole";
  }
  // The standard fixes the number sequence of mt19937 for a given seed, so a failing case can be
  // met again by running the test again.
  std::mt19937 rng(20261213);
  for (int c = 0; c < 2000; ++c) {
    prepare();
    std::vector<uint8_t> bad = valid;
    // One to four bytes are overwritten. Two of them may fall on the same place, or a byte may get
    // the value it had, so a case can also be a valid section.
    const int flips = 1 + static_cast<int>(rng() % 4);
    for (int f = 0; f < flips && !bad.empty(); ++f) bad[rng() % bad.size()] = static_cast<uint8_t>(rng());
    // About one case in four is also shortened, to a length from 0 up to the present size. The + 1
    // includes the full size and keeps the divisor above zero for an empty buffer.
    if (rng() % 4 == 0) bad.resize(rng() % (bad.size() + 1));
    TByteReader r(bad);
    // The result is ignored on purpose: damaged bytes may still form a readable section. The case
    // passes when the call returns.
    read(r, version);
  }
}

// ---- Min/Max problem ------------------------------------------------------------------

TEST(MinMaxGeneticSizes, PackAndUnpack) {
  // The packed word is 100 x g + p, with 8 x 2^g generations and 2^p individuals. For 64
  // generations and 128 individuals g is 3 and p is 7, giving 307. The two back columns differ
  // from the input where packing moves a size to a track-bar position or stops at the last one, so
  // these inputs do not survive a round trip.
  struct Case {
    int32_t individuals, generations;
    int16_t packed;
    int32_t backIndividuals, backGenerations;
    const char* why;
  } cases[] = {
      {32, 128, 405, 32, 128, "the new problem's sizes: g = 4 (8 x 16 = 128), p = 5 (32 = 2^5)"},
      {16, 16, 104, 16, 16, "the smallest track-bar positions"},
      {256, 2048, 807, 128, 2048, "p stops at 7: a population of 256 comes back as 128"},
      {-100, -40, 307, 128, 64, "typed sizes go to the nearest position above (100 -> 2^7, 40 -> 64)"},
      {32, 5000, 805, 32, 2048, "more generations than the last position: position 8"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PackGeneticSizes(c.individuals, c.generations), c.packed) << c.why;
    int32_t i = 0, g = 0;
    UnpackGeneticSizes(c.packed, i, g);
    EXPECT_EQ(i, c.backIndividuals) << c.why;
    EXPECT_EQ(g, c.backGenerations) << c.why;
  }
  int32_t i = 0, g = 0;
  UnpackGeneticSizes(1, i, g);  // a new record's word: both positions clamped
  EXPECT_EQ(i, 16);             // p = 1 -> 4
  EXPECT_EQ(g, 16);             // g = 0 -> 1
}

// The block is 43 bytes: the flag 1, the objective 2, the call limit 2, the tolerance 10, the
// variable count 2, ten variables 20, the method 2, two single bytes and the packed genetic sizes
// 2. The offsets checked below are the running sums of these widths.
TEST_F(DocumentSectionsTest, MinMaxBlockLayoutAndRoundTrip) {
  TMinMaxSettings& m = Workspace.MinMaxSettings;
  m.Maximise = 1;
  m.Objective = 7;
  m.MaxCalls = 50000;  // above 32767: the word is unsigned
  m.Tolerance = 1E-6L;
  m.VarCount = 12;
  for (int i = 1; i <= 12; ++i) m.Vars[i] = static_cast<int16_t>(100 + i);
  m.Method = 3;
  m.StopOnError = 0;
  m.MutationPos = 5;
  m.Individuals = 64;
  m.Generations = 512;
  const std::vector<uint8_t> d = Bytes([](TByteWriter& w) { WriteMinMaxSettings(w); });
  ASSERT_EQ(d.size(), 43u);
  EXPECT_EQ(d[0], 1);
  EXPECT_EQ(I16At(d, 1), 7);
  // I16At gives a signed value, so the stored 50000 arrives as -15536. The cast turns it back
  // before the comparison.
  EXPECT_EQ(static_cast<uint16_t>(I16At(d, 3)), 50000);
  EXPECT_EQ(ExtAt(d, 5), 1E-6L);
  // The count is stored as 12 although just ten variable slots follow it. After reading, VarCount
  // is therefore 12 again while entry 11 is 0, so code that walks the list by its count meets zero
  // entries.
  EXPECT_EQ(I16At(d, 15), 12);
  EXPECT_EQ(I16At(d, 17), 101);
  EXPECT_EQ(I16At(d, 35), 110);  // the tenth variable; 11 and 12 are not stored
  EXPECT_EQ(I16At(d, 37), 3);
  EXPECT_EQ(d[39], 0);
  EXPECT_EQ(d[40], 5);
  EXPECT_EQ(I16At(d, 41), 606);  // 64 = 2^6, 512 = 8 x 2^6

  // The reset wipes the values set above, so the checks after it can be met just by what the
  // reader takes from the bytes.
  ResetWorkspace();
  ASSERT_TRUE(ReadAll(d, ReadMinMaxSettings));
  const TMinMaxSettings& r = Workspace.MinMaxSettings;
  EXPECT_EQ(r.Maximise, 1);
  EXPECT_EQ(r.Objective, 7);
  EXPECT_EQ(r.MaxCalls, 50000);
  EXPECT_EQ(r.Tolerance, 1E-6L);
  EXPECT_EQ(r.VarCount, 12);
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(r.Vars[i], 100 + i);
  EXPECT_EQ(r.Vars[11], 0);  // not in the document: as after File/New
  EXPECT_EQ(r.Method, 3);
  EXPECT_EQ(r.StopOnError, 0);
  EXPECT_EQ(r.MutationPos, 5);
  EXPECT_EQ(r.Individuals, 64);
  EXPECT_EQ(r.Generations, 512);
}

TEST_F(DocumentSectionsTest, MinMaxOlderVersionsGetTheirDefaults) {
  // The block as an older document holds it, written field by field.
  auto block = [](uint8_t stop, uint8_t mutation, int16_t packed) {
    TByteWriter w;
    w.U8(0);
    w.I16(3);
    w.U16(400);
    w.Ext(1E-4L);
    w.I16(1);
    w.I16(3);
    // Nine empty variable slots of two bytes. With the one variable before them they fill the ten
    // slots, which keeps the fields after them at their offsets.
    w.Zeros(18);
    w.I16(2);
    w.U8(stop);
    w.U8(mutation);
    w.I16(packed);
    return w.Data;
  };
  // The first four rows store the same bytes and differ in the version, so from row to row one
  // more upgrade drops away. At 7.0, for example, 807 is unpacked to 2^7 = 128 individuals and 8 x
  // 2^8 = 2048 generations, while the mutation position 5 still becomes 3. The last two rows test
  // the range of the position, 1 to 8, which holds for newer versions too.
  struct Case {
    Extended version;
    uint8_t stop, mutation;
    int16_t packed;
    uint8_t wantStop, wantMutation;
    int32_t wantIndividuals, wantGenerations;
    const char* why;
  } cases[] = {
      {6.70L, 0, 5, 807, 1, 3, 32, 128, "before 6.742, 6.78 and 7.091: all three upgrades"},
      {6.75L, 0, 5, 807, 0, 3, 32, 128, "6.75 keeps its stop flag, not its genetic sizes"},
      {7.0L, 0, 5, 807, 0, 3, 128, 2048, "from 6.78 the sizes are unpacked"},
      {7.091L, 0, 5, 807, 0, 5, 128, 2048, "from 7.091 the mutation position stays"},
      {8.0L, 1, 0, 405, 1, 3, 32, 128, "a typed mutation rate (position 0) comes back as 3"},
      {8.0L, 1, 9, 405, 1, 3, 32, 128, "a position above 8 becomes 3"},
  };
  for (const Case& c : cases) {
    // Without the reset a value from the row before could satisfy a check that the reader itself
    // fails to meet.
    ResetWorkspace();
    ASSERT_TRUE(ReadAll(block(c.stop, c.mutation, c.packed), ReadMinMaxSettings, c.version)) << c.why;
    const TMinMaxSettings& m = Workspace.MinMaxSettings;
    EXPECT_EQ(m.StopOnError, c.wantStop) << c.why;
    EXPECT_EQ(m.MutationPos, c.wantMutation) << c.why;
    EXPECT_EQ(m.Individuals, c.wantIndividuals) << c.why;
    EXPECT_EQ(m.Generations, c.wantGenerations) << c.why;
    EXPECT_EQ(m.Objective, 3) << c.why;
    EXPECT_EQ(m.Vars[1], 3) << c.why;
  }
}

TEST_F(DocumentSectionsTest, MinMaxDamagedBlockChangesNothing) {
  Workspace.MinMaxSettings.Objective = 9;
  std::vector<uint8_t> d = Bytes([](TByteWriter& w) { WriteMinMaxSettings(w); });
  d[15] = 21;  // 21 independent variables: more than the list holds
  // The bytes carry objective 9 and the workspace now has 4. If the reader stored fields as it
  // went and met the bad count only later, 9 would show up here. Both refusals below must leave
  // the 4.
  Workspace.MinMaxSettings.Objective = 4;
  EXPECT_FALSE(ReadAll(d, ReadMinMaxSettings));
  EXPECT_EQ(Workspace.MinMaxSettings.Objective, 4);
  d.resize(30);
  EXPECT_FALSE(ReadAll(d, ReadMinMaxSettings));
  EXPECT_EQ(Workspace.MinMaxSettings.Objective, 4);
  const std::vector<uint8_t> valid = Bytes([](TByteWriter& w) { WriteMinMaxSettings(w); });
  FuzzReader(valid, ReadMinMaxSettings, [] { ResetWorkspace(); });
}

// ---- Custom colours -----------------------------------------------------------------

TEST_F(DocumentSectionsTest, CustomColoursRoundTrip) {
  // One entry, several entries, and an entry of 255 characters, the most that a single length byte
  // can announce.
  const std::vector<std::vector<std::string>> states = {
      {"ColorA=FFFFFF"},
      {"ColorA=FF00FF", "ColorB=00FF00", "ColorP=123456"},
      {std::string(255, 'x')},
  };
  for (const auto& colours : states) {
    Settings.CustomColours = colours;
    const std::vector<uint8_t> d = Bytes([](TByteWriter& w) { WriteCustomColours(w); });
    EXPECT_EQ(I32At(d, 0), static_cast<int32_t>(colours.size()));
    // The section is a 32-bit count, then for each entry a 32-bit size and a short string.
    // "ColorA=FFFFFF" has 13 characters, so its size is 14 and its length byte stands at offset 8.
    EXPECT_EQ(I32At(d, 4), static_cast<int32_t>(colours[0].size() + 1));  // n counts the length byte
    EXPECT_EQ(ShortStrAt(d, 8), colours[0]);
    Settings.CustomColours = {"ColorZ=000000"};
    ASSERT_TRUE(ReadAll(d, ReadCustomColours));
    EXPECT_EQ(Settings.CustomColours, colours);
  }
}

// A count of zero does not mean an empty list to load. The section is then just the four count
// bytes, the read succeeds, and the colours set after the write stay as they are.
TEST_F(DocumentSectionsTest, NoStoredColoursKeepTheDialogs) {
  Settings.CustomColours.clear();
  const std::vector<uint8_t> d = Bytes([](TByteWriter& w) { WriteCustomColours(w); });
  EXPECT_EQ(d, (std::vector<uint8_t>{0, 0, 0, 0}));
  Settings.CustomColours = {"ColorA=808080"};
  ASSERT_TRUE(ReadAll(d, ReadCustomColours));
  EXPECT_EQ(Settings.CustomColours, std::vector<std::string>{"ColorA=808080"});
}

TEST_F(DocumentSectionsTest, DamagedColoursChangeNothing) {
  Settings.CustomColours = {"keep"};
  // The sizes are stored low byte first, so 1, 1, 0, 0 is 257, one more than a length byte with
  // 255 characters. In the third case the first entry is whole and the second is missing, and the
  // list must still be "keep". The new list may therefore replace the old one only after its last
  // entry has been read.
  struct Case {
    std::vector<uint8_t> bytes;
    const char* why;
  } cases[] = {
      {{1, 0, 0, 0, 1, 1, 0, 0, 0}, "an entry of 257 bytes: more than a short string"},
      {{1, 0, 0, 0, 0, 0, 0, 0}, "an entry of 0 bytes has no length byte"},
      {{2, 0, 0, 0, 2, 0, 0, 0, 1, 'A'}, "two entries announced, one stored"},
      {{0xff, 0xff, 0xff, 0x7f}, "a count no file can hold"},
      {{0xff, 0xff, 0xff, 0xff}, "a negative count"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(ReadAll(c.bytes, ReadCustomColours)) << c.why;
    EXPECT_EQ(Settings.CustomColours, std::vector<std::string>{"keep"}) << c.why;
  }
  // A length byte beyond its entry is cut to the entry.
  ASSERT_TRUE(ReadAll({1, 0, 0, 0, 3, 0, 0, 0, 9, 'A', 'B'}, ReadCustomColours));
  // The entry has 3 bytes, one of them the length byte, so at most 2 characters belong to it. The
  // announced 9 is cut to these 2, and the read still ends exactly at the end of the section.
  EXPECT_EQ(Settings.CustomColours, std::vector<std::string>{"AB"});

  Settings.CustomColours = {"ColorA=FFFFFF", "ColorB=000000"};
  const std::vector<uint8_t> valid = Bytes([](TByteWriter& w) { WriteCustomColours(w); });
  FuzzReader(valid, ReadCustomColours, [] { Settings.CustomColours = {"keep"}; });
}

// ---- Variable comments --------------------------------------------------------------

TEST_F(DocumentSectionsTest, CommentsRoundTrip) {
  // Comments are indexed by variable number, with entry 0 in front, so three variables go with
  // four entries. The last state has a fifth entry that belongs to no variable, and it must come
  // back too.
  MainVariables({"x", "y", "z"});
  const std::vector<std::vector<std::string>> states = {
      {"", "", "", ""},
      {"", "first", "", "two|lines"},
      {"", "", "", "last only"},
      {"", "a", "b", "c", "beyond the variables"},
  };
  for (const auto& comments : states) {
    Workspace.VariableComments = comments;
    const std::vector<uint8_t> d = Bytes([](TByteWriter& w) { WriteComments(w); });
    // The section is the variable count, the text size n, n bytes of text and a closing 32-bit
    // zero. The text therefore starts at offset 8 and the closing word at 8 + n.
    EXPECT_EQ(I32At(d, 0), 3);
    const int32_t n = I32At(d, 4);
    EXPECT_EQ(d[8 + n - 1], 0) << "the text ends with a zero byte that n counts";
    EXPECT_EQ(I32At(d, 8 + n), 0);
    Workspace.VariableComments = {"stale"};
    ASSERT_TRUE(ReadAll(d, ReadComments));
    EXPECT_EQ(Workspace.VariableComments, comments);
  }
  // The stored text as people read it: one line per entry, CR LF.
  Workspace.VariableComments = {"", "p", "", "q"};
  const std::vector<uint8_t> d = Bytes([](TByteWriter& w) { WriteComments(w); });
  // The eleven bytes are 2 for the empty entry 0, 3 for p, 2 for the empty entry, 3 for q and the
  // zero byte. The length is passed explicitly because a string built from the literal alone would
  // stop before that zero.
  EXPECT_EQ(std::string(d.begin() + 8, d.begin() + 8 + I32At(d, 4)),
            std::string("\r\np\r\n\r\nq\r\n\0", 11));
}

TEST_F(DocumentSectionsTest, CommentsOfOtherVariablesAreLeftEmpty) {
  MainVariables({"x", "y"});
  Workspace.VariableComments = {"", "one", "two"};
  const std::vector<uint8_t> d = Bytes([](TByteWriter& w) { WriteComments(w); });
  // The workspace is not reset, so z joins x and y and makes three variables against the two
  // stored. The comments can no longer be matched by number. The reader still takes the whole
  // section and succeeds, but leaves four empty entries: entry 0 and one for each variable.
  MainVariables({"z"});  // the variable count changed since the save
  ASSERT_TRUE(ReadAll(d, ReadComments));
  EXPECT_EQ(Workspace.VariableComments, std::vector<std::string>(4));
}

TEST_F(DocumentSectionsTest, CommentsShortTextIsPadded) {
  MainVariables({"a", "b", "c"});
  // Written by hand: only the first two entries, LF line ends.
  TByteWriter w;
  w.I32(3);
  // Lone line feeds must separate entries as CR LF does. The text gives an empty entry 0 and "for
  // a", and the reader fills up to four entries for the three variables.
  const std::string text = std::string("\nfor a\n") + '\0';
  w.I32(static_cast<int32_t>(text.size()));
  w.Bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  w.I32(0);
  ASSERT_TRUE(ReadAll(w.Data, ReadComments));
  EXPECT_EQ(Workspace.VariableComments, (std::vector<std::string>{"", "for a", "", ""}));
}

TEST_F(DocumentSectionsTest, DamagedCommentsNeverCrash) {
  MainVariables({"x", "y"});
  Workspace.VariableComments = {"", "c1", "c2"};
  const std::vector<uint8_t> valid = Bytes([](TByteWriter& w) { WriteComments(w); });
  std::vector<uint8_t> bad = valid;
  // With these four bytes n becomes 2147483647. The reader has to compare it with the bytes that
  // remain before it takes or reserves that much text.
  bad[4] = 0xff, bad[5] = 0xff, bad[6] = 0xff, bad[7] = 0x7f;  // n beyond the file
  EXPECT_FALSE(ReadAll(bad, ReadComments));
  // Unlike the colours, the comments do not survive a failed read: "c1" and "c2" are gone, and
  // empty entries for the two variables are left. The list keeps its length of variables plus one,
  // so it can still be indexed by variable number.
  EXPECT_EQ(Workspace.VariableComments, std::vector<std::string>(3));
  FuzzReader(valid, ReadComments, [] {});
}

// ---- Uncertainty settings -----------------------------------------------------------

TEST_F(DocumentSectionsTest, UncertaintyRoundTripCarriesTheIntegrationSettings) {
  auto vars = MainVariables({"x", "y", "z"});
  // Only y and z get an uncertainty. The x variable keeps the blank value, and that decides
  // whether a variable gets an entry in the section.
  vars[1]->Uncertainty = 0.05L;
  vars[1]->RelativeUncertainty = 1;
  vars[1]->UncertaintyOrder = 1;
  vars[1]->UncertaintyMark = 1;
  vars[1]->UncertaintyByte = 7;
  vars[2]->Uncertainty = 0.25L;
  vars[2]->UncertaintyOrder = 0;
  TUncertaintySettings& u = Workspace.UncertaintySettings;
  u.CalcCount = 1;
  u.CalcVars[1] = 3;
  u.MeasCount = 1;
  u.MeasVars[1] = 2;
  u.UncertSource[1] = 0;
  TIntegrationSettings& s = Settings.IntegrationSettings;
  s.CheckInterval = -3;  // negative: the stored 16 bits are sign-extended again
  s.MinStepFraction = 0.001L;
  s.MaxStepFraction = 0.05L;
  s.ReduceIfAbove = 2E-3L;
  s.IncreaseIfBelow = 1E-6L;
  s.StepFraction = -0.01L;
  s.Richardson = 1;
  const TIntegrationSettings saved = s;

  const std::vector<uint8_t> d = Bytes([](TByteWriter& w) { WriteUncertaintySection(w); });
  // The parts are the number 30, a settings block of 607 bytes, the entry count, two entries of 20
  // bytes and a closing 32-bit word.
  ASSERT_EQ(d.size(), 4u + 607 + 4 + 2 * 20 + 4);
  EXPECT_EQ(I32At(d, 0), 30);
  const size_t base = 4;
  EXPECT_EQ(I32At(d, base + 2), 1);                // CalcCount
  EXPECT_EQ(I32At(d, base + 6), 1);                // MeasCount
  EXPECT_EQ(I32At(d, base + 18 + 4 * 1), 2);       // MeasVars[1]
  EXPECT_EQ(I32At(d, base + 18), -1);              // MeasVars[0], reset
  EXPECT_EQ(I16At(d, base + 514 + 2 * 1), 3);      // CalcVars[1]
  // The integration settings in entries 26..30: last, first .. fourth value.
  EXPECT_EQ(ExtAt(d, base + 402), -0.01L);
  EXPECT_EQ(ExtAt(d, base + 412), 0.001L);
  EXPECT_EQ(ExtAt(d, base + 422), 0.05L);
  EXPECT_EQ(ExtAt(d, base + 432), 2E-3L);
  EXPECT_EQ(ExtAt(d, base + 442), 1E-6L);
  EXPECT_EQ(I16At(d, base + 574), -3);
  EXPECT_EQ(d[base + 606], 1);
  const size_t entries = base + 607;
  // The entries follow in the order of the variable numbers. Each holds the number in 4 bytes, the
  // uncertainty in 10 and then the flags, and ends with UncertaintyByte, so the second entry
  // starts 20 bytes after the first.
  EXPECT_EQ(I32At(d, entries), 2);
  EXPECT_EQ(I32At(d, entries + 4), 2);  // variable y
  EXPECT_EQ(ExtAt(d, entries + 8), 0.05L);
  EXPECT_EQ(I16At(d, entries + 18), 1);
  EXPECT_EQ(d[entries + 22], 1);
  EXPECT_EQ(d[entries + 23], 7);
  EXPECT_EQ(I32At(d, entries + 24), 3);  // variable z

  // Read into a fresh document with the same variables.
  ResetWorkspace();
  // The integration settings live in Settings rather than in Workspace, so they are put back by
  // hand. Otherwise the checks at the end would compare the old values with themselves.
  Settings.IntegrationSettings = TIntegrationSettings();
  // The variables must exist before the section is read, since its entries name them by number.
  // The records are also fetched anew, because those from before the reset belong to the old
  // workspace.
  vars = MainVariables({"x", "y", "z"});
  ASSERT_TRUE(ReadAll(d, ReadUncertaintySection));
  EXPECT_EQ(vars[0]->Uncertainty, BlankValue);
  EXPECT_EQ(vars[1]->Uncertainty, 0.05L);
  EXPECT_EQ(vars[1]->RelativeUncertainty, 1);
  EXPECT_EQ(vars[1]->UncertaintyOrder, 1);
  EXPECT_EQ(vars[1]->UncertaintyMark, 0);  // cleared when read
  EXPECT_EQ(vars[1]->UncertaintyByte, 7);
  EXPECT_EQ(vars[2]->Uncertainty, 0.25L);
  EXPECT_EQ(vars[2]->UncertaintyOrder, 0);
  const TUncertaintySettings& r = Workspace.UncertaintySettings;
  EXPECT_EQ(r.CalcCount, 1);
  EXPECT_EQ(r.CalcVars[1], 3);
  EXPECT_EQ(r.MeasVars[1], 2);
  // These entries were only carriers. Once their values have moved to the integration settings
  // they are set to zero, so that they are not taken for values of measured variables.
  for (int k = 26; k <= 30; ++k) EXPECT_EQ(r.MeasValues[k], 0) << "entry " << k << " cleared";
  EXPECT_EQ(r.CalcVars[30], 0);
  EXPECT_EQ(r.MeasFlags[30], 0);
  const TIntegrationSettings& t = Settings.IntegrationSettings;
  EXPECT_EQ(t.CheckInterval, saved.CheckInterval);
  EXPECT_EQ(t.MinStepFraction, saved.MinStepFraction);
  EXPECT_EQ(t.MaxStepFraction, saved.MaxStepFraction);
  EXPECT_EQ(t.ReduceIfAbove, saved.ReduceIfAbove);
  EXPECT_EQ(t.IncreaseIfBelow, saved.IncreaseIfBelow);
  EXPECT_EQ(t.StepFraction, saved.StepFraction);
  EXPECT_EQ(t.Richardson, saved.Richardson);
}

TEST_F(DocumentSectionsTest, UncertaintyPurgedHasNoVariableEntries) {
  auto vars = MainVariables({"x"});
  vars[0]->Uncertainty = 1;
  // The variable x has an uncertainty, yet with PurgeVars set it gets no entry. The count is still
  // written, as zero, at offset 4 + 607 = 611, so the reader needs no special case for a purged
  // document.
  Commands.DocumentSections.PurgeVars = true;
  const std::vector<uint8_t> d = Bytes([](TByteWriter& w) { WriteUncertaintySection(w); });
  EXPECT_EQ(d.size(), 4u + 607 + 4 + 4);
  EXPECT_EQ(I32At(d, 611), 0);
}

// The section of an older program, written field by field: the integration
// values in entries 26..30 as given.
std::vector<uint8_t> OlderUncertaintySection(Extended third, Extended fourth, int16_t check) {
  TByteWriter w;
  w.I32(30);
  w.Zeros(2);
  w.I32(0);  // CalcCount
  w.I32(0);  // MeasCount
  w.Zeros(8);
  for (int k = 0; k <= 30; ++k) w.I32(-1);
  for (int k = 0; k <= 30; ++k) {
    // In the order of entries 26 to 30: the step fraction, the smallest and the largest step, the
    // reduce threshold and the increase threshold. The last two come from the caller, because the
    // step rules act on them.
    const Extended values[5] = {-0.002L, 0.0004L, 0.03L, third, fourth};
    w.Ext(k >= 26 ? values[k - 26] : 0);
  }
  // These 62 bytes lie between the measured values and CalcVars. They are zero in these tests but
  // must be present, or the check interval and the Richardson byte after them would be read from
  // the wrong place.
  w.Zeros(62);
  for (int k = 0; k <= 30; ++k) w.I16(k == 30 ? check : 0);
  w.Zeros(30);
  w.U8(1);
  w.I32(0);
  w.I32(0);
  return w.Data;
}

TEST_F(DocumentSectionsTest, UncertaintyOlderVersionsAndStepRules) {
  // In the fourth row increase, 1E-3, is above reduce, 1E-4, so it is replaced by 1E-4 / 100. In
  // the last row reduce is negative: it keeps its sign, and its magnitude gives the same result.
  // The expected value is written as a division because the comparison is exact and 1E-6 as a
  // literal may differ in the last bit.
  struct Case {
    Extended version;
    Extended third, fourth;
    Extended wantThird, wantFourth;
    const char* why;
  } cases[] = {
      {6.0L, 1E-3L, 1E-5L, 1E-3L, 1E-5L, "values as stored"},
      {6.0L, 0, 1E-5L, 0.001L, 1E-5L, "a zero reduce threshold becomes 0.001"},
      {6.0L, 1E-3L, 1E-21L, 1E-3L, 1E-5L, "a vanishing increase threshold becomes 1E-5"},
      {6.0L, 1E-4L, 1E-3L, 1E-4L, 1E-4L / 100, "increase above reduce: a hundredth of reduce"},
      {6.0L, -1E-4L, 1E-3L, -1E-4L, 1E-4L / 100, "the magnitude of reduce sets increase"},
  };
  for (const Case& c : cases) {
    ResetWorkspace();
    Settings.IntegrationSettings = TIntegrationSettings();
    ASSERT_TRUE(ReadAll(OlderUncertaintySection(c.third, c.fourth, 9), ReadUncertaintySection, c.version))
        << c.why;
    const TIntegrationSettings& s = Settings.IntegrationSettings;
    EXPECT_EQ(s.ReduceIfAbove, c.wantThird) << c.why;
    EXPECT_EQ(s.IncreaseIfBelow, c.wantFourth) << c.why;
    EXPECT_EQ(s.StepFraction, -0.002L) << c.why;
    EXPECT_EQ(s.MinStepFraction, 0.0004L) << c.why;
    EXPECT_EQ(s.CheckInterval, 9) << c.why;
    EXPECT_EQ(s.Richardson, 1) << c.why;
  }
  // Before 5.146 the entries stay in the settings and the integration
  // settings are the program's own.
  ResetWorkspace();
  Settings.IntegrationSettings = TIntegrationSettings();
  // The bytes have the same layout as above, but at 5.1 entry 29 and CalcVars[30] stay where they
  // were read, and the check interval keeps its default of 5 instead of the 9 in the section.
  ASSERT_TRUE(ReadAll(OlderUncertaintySection(5E-3L, 5E-6L, 9), ReadUncertaintySection, 5.1L));
  EXPECT_EQ(Settings.IntegrationSettings.ReduceIfAbove, TIntegrationSettings().ReduceIfAbove);
  EXPECT_EQ(Settings.IntegrationSettings.CheckInterval, 5);
  EXPECT_EQ(Workspace.UncertaintySettings.MeasValues[29], 5E-3L);
  EXPECT_EQ(Workspace.UncertaintySettings.CalcVars[30], 9);
}

TEST_F(DocumentSectionsTest, UncertaintyOfAnUnknownVariableIsError636) {
  auto vars = MainVariables({"x", "y"});
  vars[1]->Uncertainty = 2;
  std::vector<uint8_t> d = Bytes([](TByteWriter& w) { WriteUncertaintySection(w); });
  ResetWorkspace();
  MainVariables({"x"});  // variable 2 does not exist here
  // The error code is global and keeps its value, so it is cleared before the read. The code found
  // afterwards then comes from this read.
  kov::Run.ErrorCode = 0;
  EXPECT_FALSE(ReadAll(d, ReadUncertaintySection));
  EXPECT_EQ(kov::Run.ErrorCode, msgUncertaintyReadError);
  kov::Run.ErrorCode = 0;

  // The variable y becomes number 2 again and has an uncertainty, so the section given to
  // FuzzReader has an entry and its damage can also reach the variable number. The error code is
  // cleared before each case, because a refused entry sets it.
  MainVariables({"y"})[0]->Uncertainty = 3;
  const std::vector<uint8_t> valid = Bytes([](TByteWriter& w) { WriteUncertaintySection(w); });
  FuzzReader(valid, ReadUncertaintySection, [] { kov::Run.ErrorCode = 0; });
  kov::Run.ErrorCode = 0;
}

// ---- Units of routine locals --------------------------------------------------------

TRoutineRec& AddRoutine(const std::string& name, bool library) {
  // Routines are numbered from 1 and the number is the index in RoutineTable, so the table must
  // already have a slot for it. The record is held by a pointer, so the returned reference stays
  // good when further routines are added.
  const int32_t n = ++Workspace.RoutineCount;
  Workspace.RoutineTable[static_cast<size_t>(n)] = std::make_unique<TRoutineRec>();
  TRoutineRec& r = *Workspace.RoutineTable[static_cast<size_t>(n)];
  r.Name = name;
  r.Key = UpperAscii(name);
  r.Defined = 1;
  r.LibraryRoutine = library ? 1 : 0;
  // Entry 0 of the locals is the routine's own name. The locals that AddLocal appends therefore
  // start at number 1.
  TLocalVarRec own;
  own.Name = name;
  own.Key = r.Key;
  r.Locals.push_back(own);
  return r;
}

// The local is marked as belonging to the routine added last, whatever routine is passed, so the
// locals of one routine must be added before the next routine is made. Its number is the size of
// the list before it is appended.
void AddLocal(TRoutineRec& r, const std::string& name, const std::string& units, uint8_t autoUnits,
              TDisplayFormat format = {3, 4}) {
  TLocalVarRec l;
  l.Name = name;
  l.Key = UpperAscii(name);
  l.Units = units;
  l.AutoUnits = autoUnits;
  l.Format = format;
  l.Routine = Workspace.RoutineCount;
  l.Number = static_cast<int32_t>(r.Locals.size());
  r.Locals.push_back(l);
}

TEST_F(DocumentSectionsTest, LocalUnitsFromRoutinesAndSavedRecords) {
  TRoutineRec& f = AddRoutine("Heat", false);
  AddLocal(f, "q", "kJ/kg", 0, {1, 2});
  AddLocal(f, "m", "kg", 1);       // units filled in by the units check: not stored
  AddLocal(f, "n", "", 0);         // no units
  TRoutineRec& lib = AddRoutine("LibFn", true);
  AddLocal(lib, "v", "m/s", 0);    // a library's routine is not the document's
  // Of the seven candidates, four locals and these three records, two are stored: q with the units
  // of the routine itself, and t, whose routine is not in the table. A record gives way as soon as
  // its routine exists, even if that routine, like LibFn, stores nothing.
  Compilation.LocalVariableUnits = {
      {"Heat", "q", "J", {3, 4}, 1},        // superseded by the routine's own local
      {"Gone", "t", "K", {0, 5}, 1},        // read with the document, not compiled since
      {"LibFn", "w", "Pa", {3, 4}, 1},      // its routine speaks for it
  };
  const std::vector<uint8_t> d = Bytes([](TByteWriter& w) { WriteLocalUnits(w); });
  ASSERT_EQ(I32At(d, 0), 2);
  // Each record has a fixed width of 170 bytes, whatever the length of its names, so the second
  // starts at 4 + 170. The checks below use offsets within a record.
  ASSERT_EQ(d.size(), 4u + 2 * 170);
  const size_t first = 4;
  EXPECT_EQ(ShortStrAt(d, first + 0), "q");
  EXPECT_EQ(ShortStrAt(d, first + 31), "Heat");  // the routine's name in the file
  EXPECT_EQ(ShortStrAt(d, first + 92), "kJ/kg");
  EXPECT_EQ(d[first + 123], 1);
  EXPECT_EQ(I16At(d, first + 124), 2);
  EXPECT_EQ(d[first + 145], 0);
  EXPECT_EQ(ShortStrAt(d, first + 170 + 0), "t");
  EXPECT_EQ(ShortStrAt(d, first + 170 + 31), "Gone");

  Compilation.LocalVariableUnits.clear();
  ASSERT_TRUE(ReadAll(d, ReadLocalUnits));
  const auto& list = Compilation.LocalVariableUnits;
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].RoutineName, "Heat");
  EXPECT_EQ(list[0].LocalName, "q");
  EXPECT_EQ(list[0].Units, "kJ/kg");
  EXPECT_EQ(list[0].Format.Kind, 1);
  EXPECT_EQ(list[0].Format.Digits, 2);
  EXPECT_EQ(list[1].RoutineName, "Gone");
  EXPECT_EQ(list[1].Units, "K");
  EXPECT_EQ(list[1].Format.Kind, 0);
  EXPECT_EQ(list[1].Format.Digits, 5);

  // Opened and saved again before any compile: nothing is lost.
  ResetWorkspace();
  // After the reset there are no routines, so what is written next can come only from the records
  // just read. They must pass through whole, or saving before a compile would drop the units.
  ASSERT_TRUE(ReadAll(d, ReadLocalUnits));
  EXPECT_EQ(Bytes([](TByteWriter& w) { WriteLocalUnits(w); }).size(), d.size());
}

TEST_F(DocumentSectionsTest, LocalUnitsStringFormatOnlyForStringNames) {
  TRoutineRec& p = AddRoutine("Proc", false);
  // Both locals start with format kind 4. After writing and reading, the name without a dollar
  // sign has kind 3 instead.
  AddLocal(p, "s", "m", 0, {4, 0});
  AddLocal(p, "s$", "m", 0, {4, 0});
  const std::vector<uint8_t> d = Bytes([](TByteWriter& w) { WriteLocalUnits(w); });
  ASSERT_TRUE(ReadAll(d, ReadLocalUnits));
  ASSERT_EQ(Compilation.LocalVariableUnits.size(), 2u);
  EXPECT_EQ(Compilation.LocalVariableUnits[0].Format.Kind, 3);  // "s" is no string name
  EXPECT_EQ(Compilation.LocalVariableUnits[1].Format.Kind, 4);  // "s$" keeps kind 4
}

TEST_F(DocumentSectionsTest, DamagedLocalUnitsChangeNothing) {
  TRoutineRec& p = AddRoutine("Proc", false);
  AddLocal(p, "a", "m", 0);
  AddLocal(p, "b", "s", 0);
  const std::vector<uint8_t> valid = Bytes([](TByteWriter& w) { WriteLocalUnits(w); });
  Compilation.LocalVariableUnits = {{"Keep", "k", "K"}};
  // The first record is whole and just the last byte of the second is missing. "Keep" must still
  // be the single entry, so the reader has to collect the records apart from the list and put them
  // there after the last one.
  std::vector<uint8_t> cut(valid.begin(), valid.end() - 1);
  EXPECT_FALSE(ReadAll(cut, ReadLocalUnits));
  ASSERT_EQ(Compilation.LocalVariableUnits.size(), 1u);
  EXPECT_EQ(Compilation.LocalVariableUnits[0].RoutineName, "Keep");
  FuzzReader(valid, ReadLocalUnits, [] {});
}

// ---- Modules ------------------------------------------------------------------------

// A stand-in for the document's variables section: each variable's name and
// guess, so that the tests see which problem a Module's variables reach.
void WriteTestVariables(TByteWriter& w) {
  // The variables come from whatever problem is current when this is called. WriteModules must
  // therefore make each Module current before it calls the writer, and the test can see from the
  // names whether it did.
  const TProblemRec* p = Workspace.CurrentProblem;
  w.I16(p->Model.VariableCount);
  for (int v = 1; v <= p->Model.VariableCount; ++v) {
    w.ShortStr(p->Var(v)->Name, 30);
    w.Ext(p->Var(v)->Guess);
  }
}

bool ReadTestVariables(TByteReader& r, Extended) {
  const int16_t n = r.I16();
  // A damaged count is refused before the loop. The limit of 100 is far above what these tests
  // store and keeps a wild count from adding thousands of variables.
  if (r.Failed() || n < 0 || n > 100) return false;
  for (int v = 0; v < n; ++v) {
    const std::string name = r.ShortStr(30);
    const Extended guess = r.Ext();
    if (r.Failed() || name.empty()) return false;
    // Like the writer, this works on the current problem. Variable numbers start at 1, so 0 or
    // less means that the variable could not be added and there is no record to hold the guess.
    const int k = FindOrAddVariable(name, 0, 0);
    if (k <= 0) return false;
    Workspace.CurrentProblem->Var(k)->Guess = guess;
  }
  return true;
}

TProblemRec* MakeModule(const std::string& name, bool definedInText, bool library) {
  // Sets the two flags that decide whether WriteModules stores the Module: it must be defined in
  // the text and must not come from a library.
  TProblemRec* p = FindOrCreateProblem(name);
  p->Model.Name = name;
  p->Model.UpperName = UpperAscii(name);
  p->Model.DefinedInText = definedInText ? 1 : 0;
  p->Model.Library = library ? 1 : 0;
  return p;
}

TEST_F(DocumentSectionsTest, ModulesHeadLayoutAndRoundTrip) {
  // The section leaves the variables to these two hooks, so the test puts in its own pair. Both
  // must be set before the first write or read.
  Commands.DocumentSections.WriteVariables = WriteTestVariables;
  Commands.DocumentSections.ReadVariables = ReadTestVariables;
  TProblemRec* a = MakeModule("Pump", true, false);
  a->Model.ColonForm = 0;
  a->Model.CalledAsModule = 1;
  for (int k = 1; k <= 6; ++k) {
    a->Model.DocFlags[k] = static_cast<uint8_t>(10 + k);
    a->Model.DocCodes[k] = static_cast<int16_t>(-100 * k);
    a->Model.DocValues[k] = 1.5L * k;
  }
  // Variables are added to the current problem, so the Module is made current first. Switch below
  // moves the same scope on to the second Module, so that dp goes to Valve and not to Pump.
  const TCurrentProblemScope inModule(a);
  Workspace.CurrentProblem->Var(FindOrAddVariable("eta", 0, 0))->Guess = 0.8L;
  MakeModule("FromLibrary", true, true);   // a library Module: not the document's
  MakeModule("Forgotten", false, false);   // no longer defined by the equations
  TProblemRec* b = MakeModule("Valve", true, false);
  inModule.Switch(b);
  Workspace.CurrentProblem->Var(FindOrAddVariable("dp", 0, 0))->Guess = 42;
  MakeMainProblemCurrent();

  const std::vector<uint8_t> d = Bytes([](TByteWriter& w) { WriteModules(w); });
  // Writing makes the Modules current one after another, so this checks that the main problem is
  // back afterwards. The code that goes on saving depends on that.
  EXPECT_EQ(Workspace.CurrentProblem, Workspace.MainProblem);
  ASSERT_EQ(I16At(d, 0), 2);
  const size_t head = 2;
  EXPECT_EQ(ShortStrAt(d, head), "Pump");
  EXPECT_EQ(d[head + 31], 0);  // library flag
  EXPECT_EQ(d[head + 33], 0);  // flag A: colon form
  EXPECT_EQ(d[head + 34], 1);  // flag B: called as a Module
  // The six flags stand at 57 to 62, the six codes of two bytes at 63 to 74, and the values follow
  // from 75 in steps of ten, which puts the fifth at 115. The variables begin at 133, so a sixth
  // value, from 125 to 134, has no room in the head.
  EXPECT_EQ(d[head + 57], 11);
  EXPECT_EQ(d[head + 62], 16);
  EXPECT_EQ(I16At(d, head + 63), -100);
  EXPECT_EQ(I16At(d, head + 73), -600);
  EXPECT_EQ(ExtAt(d, head + 75), 1.5L);
  EXPECT_EQ(ExtAt(d, head + 115), 7.5L);
  EXPECT_EQ(I16At(d, head + 133), 1);  // Pump's variables follow its head
  EXPECT_EQ(ShortStrAt(d, head + 135), "eta");

  ResetWorkspace();
  ASSERT_TRUE(ReadAll(d, ReadModules));
  EXPECT_EQ(Workspace.CurrentProblem, Workspace.MainProblem);
  // The lookup uses capitals while the Module was stored as "Pump". Finding the same record shows
  // that names are matched without regard to case and that the original spelling is kept.
  TProblemRec* pump = FindOrCreateProblem("PUMP");
  EXPECT_EQ(pump->Model.Name, "Pump");
  EXPECT_EQ(pump->Model.UpperName, "PUMP");
  EXPECT_EQ(pump->Model.DefinedInText, 0);  // until the equations define it again
  EXPECT_EQ(pump->Model.ColonForm, 0);
  EXPECT_EQ(pump->Model.CalledAsModule, 1);
  // The loop stops at 5 because five values are stored. The sixth flag and the sixth code do come
  // back and are checked after it.
  for (int k = 1; k <= 5; ++k) {
    EXPECT_EQ(pump->Model.DocFlags[k], 10 + k);
    EXPECT_EQ(pump->Model.DocCodes[k], -100 * k);
    EXPECT_EQ(pump->Model.DocValues[k], 1.5L * k);
  }
  EXPECT_EQ(pump->Model.DocFlags[6], 16);
  EXPECT_EQ(pump->Model.DocCodes[6], -600);
  ASSERT_EQ(pump->Model.VariableCount, 1);
  EXPECT_EQ(pump->Var(1)->Guess, 0.8L);
  TProblemRec* valve = FindOrCreateProblem("Valve");
  ASSERT_EQ(valve->Model.VariableCount, 1);
  EXPECT_EQ(valve->Var(1)->Name, "dp");
  EXPECT_EQ(valve->Var(1)->Guess, 42);
  // The variables of both Modules must have gone to their own problems. One read while the main
  // problem was current would be counted here.
  EXPECT_EQ(Workspace.MainProblem->Model.VariableCount, 0);

  // Not defined anew: written no more.
  EXPECT_EQ(I16At(Bytes([](TByteWriter& w) { WriteModules(w); }), 0), 0);
}

TEST_F(DocumentSectionsTest, DamagedModulesNeverCrash) {
  Commands.DocumentSections.WriteVariables = WriteTestVariables;
  Commands.DocumentSections.ReadVariables = ReadTestVariables;
  MakeModule("Pump", true, false);
  {
    const TCurrentProblemScope inPump(FindOrCreateProblem("Pump"));
    FindOrAddVariable("eta", 0, 0);
  }
  MakeMainProblemCurrent();
  const std::vector<uint8_t> valid = Bytes([](TByteWriter& w) { WriteModules(w); });
  struct Case {
    // Byte 2 is the length byte of the first name, just after the 16-bit count. Byte 1 is the high
    // byte of the count, so 0x40 turns 1 into 16385 Modules.
    size_t at;
    uint8_t value;
    const char* why;
  } cases[] = {
      {2, 0, "a head without a name"},
      {1, 0x40, "more Modules announced than the section holds"},
  };
  for (const Case& c : cases) {
    ResetWorkspace();
    std::vector<uint8_t> bad = valid;
    bad[c.at] = c.value;
    EXPECT_FALSE(ReadAll(bad, ReadModules)) << c.why;
    EXPECT_EQ(Workspace.CurrentProblem, Workspace.MainProblem) << c.why;
  }
  // A head naming the main program is no Module.
  std::vector<uint8_t> main = valid;
  const std::string name = Workspace.MainProblem->Model.Name;
  // The name of the main program is laid over the stored one, length byte first, and the rest of
  // the head stays valid. The refusal can then be due only to the name.
  main[2] = static_cast<uint8_t>(name.size());
  std::memcpy(&main[3], name.data(), name.size());
  ResetWorkspace();
  EXPECT_FALSE(ReadAll(main, ReadModules));
  FuzzReader(valid, ReadModules, [] { ResetWorkspace(); });
}

// ---- Window positions ---------------------------------------------------------------

class FakeWindow : public TWindowHandle {
 public:
  bool shown = false;
  void Show() override { shown = true; }
  void Hide() override { shown = false; }
  bool IsShown() const override { return shown; }
  void ReturnIntoFrame() override {}
  void Release() override {}
};

class WindowPositionsTest : public DocumentSectionsTest {
 protected:
  std::array<FakeWindow, 12> windows;
  void SetUp() override {
    DocumentSectionsTest::SetUp();
    // The base SetUp has reset the state by now, so the windows are registered after it. The debug
    // slot gets none, so one slot of the table is without a window.
    for (int slot = 0; slot < 12; ++slot)
      if (slot != wsDebug) RegisterWindow(&windows[slot], slot);
  }
  TWindowLayout& L() { return Workspace.WindowLayout; }
};

TEST(PlaceWindowRule, Cases) {
  // The frame's offsets are 4 to the left and 42 up: 100 - 4 = 96 and 200 - 42 = 158. A result
  // below zero becomes 0. The size is taken from the stored rectangle and is not changed by that,
  // so 2 to 300 still gives a width of 298.
  struct Case {
    TRect16 rect;
    bool valid;
    TWindowPlace want;
    const char* why;
  } cases[] = {
      {{100, 200, 500, 600}, true, {true, 96, 158, 400, 400}, "moved by the frame's offsets"},
      {{2, 10, 300, 300}, true, {true, 0, 0, 298, 290}, "never above or left of the client area"},
      {{100, 100, 150, 400}, true, {false, 0, 0, 0, 0}, "50 pixels wide: left where it is"},
      {{100, 100, 400, 150}, true, {false, 0, 0, 0, 0}, "50 pixels high: left where it is"},
      {{100, 100, 400, 400}, false, {true, 20, 20, 350, 250}, "no mode letter: the default place"},
  };
  for (const Case& c : cases) {
    const TWindowPlace p = PlaceWindow(c.rect, c.valid);
    EXPECT_EQ(p.Move, c.want.Move) << c.why;
    // A window that is not to be moved has no place worth comparing, so the other fields are
    // skipped.
    if (!c.want.Move) continue;
    EXPECT_EQ(p.X, c.want.X) << c.why;
    EXPECT_EQ(p.Y, c.want.Y) << c.why;
    EXPECT_EQ(p.Width, c.want.Width) << c.why;
    EXPECT_EQ(p.Height, c.want.Height) << c.why;
  }
}

TEST_F(WindowPositionsTest, WrittenAndReadBack) {
  L().ToolBarShown = true;
  L().ScreenWidth = 1920;
  // Each window gets a rectangle of its own, shifted by 10 for each tag, so a record written for
  // the wrong window shows in its numbers.
  for (int t = 1; t <= 12; ++t) L().Windows[t].Rect = {10 * t, 100 + 10 * t, 400 + 10 * t, 500 + 10 * t};
  L().Windows[7].Rect = {2000, 100, 2600, 700};  // on a second screen to the right
  windows[wsEquations].shown = true;
  L().Windows[1].ZOrder = 2;
  windows[wsDiagram].shown = true;
  L().Windows[7].ZOrder = 1;
  windows[wsResiduals].shown = true;  // never re-opened
  L().Windows[3].ZOrder = 3;
  windows[wsSolution].shown = true;   // no solution: not stored as open
  L().Windows[2].ZOrder = 4;
  L().DiagramOffsetX = -30;
  L().DiagramOffsetY = 45;
  for (int p = 0; p < 3; ++p) CreateMPRPtr();
  Plots.CurrentPlot = 2;
  L().ActiveTag = 7;
  Settings.Preferences.ConditionNumber = 20;
  Tables.FirstRun = 3;
  Tables.LastRun = 8;
  Commands.SolveTable.UpdateGuessesInTable = 1;
  Commands.SolveTable.StopOnTableError = 0;
  Commands.SolveTable.UseDiagramInput = 1;

  const std::vector<uint8_t> d = Bytes([](TByteWriter& w) { WriteWindowPositions(w); });
  // Nine records of 19 bytes: the rectangle 8, the shown flag 1 and five words of 2. A 16-bit
  // count stands before them and the active window after them.
  ASSERT_EQ(d.size(), 2u + 9 * 19 + 2);
  EXPECT_EQ(I16At(d, 0), 9);
  auto rec = [&](int i) { return size_t{2} + static_cast<size_t>(i - 1) * 19; };
  // Equations: 24 pixels higher than the window, shown, second from front.
  EXPECT_EQ(I16At(d, rec(1) + 0), 10);
  EXPECT_EQ(I16At(d, rec(1) + 2), 110 - 24);
  EXPECT_EQ(d[rec(1) + 8], 1);
  EXPECT_EQ(I16At(d, rec(1) + 13), 2);
  EXPECT_EQ(I16At(d, rec(1) + 17), 20);
  EXPECT_EQ(d[rec(2) + 8], 0);             // the solution window's shown flag is always 0
  EXPECT_EQ(I16At(d, rec(2) + 13), 0);
  EXPECT_EQ(I16At(d, rec(3) + 13), 0);
  EXPECT_EQ(I16At(d, rec(4) + 9), 3);      // FirstRun
  EXPECT_EQ(I16At(d, rec(4) + 11), 8);     // LastRun
  EXPECT_EQ(I16At(d, rec(4) + 17), 5);     // update 1 + 2 x stop 0 + 4 x diagram 1
  // The diagram's rectangle runs from 2000 to 2600 on a screen 1920 wide, so both edges are moved
  // by 1920 to 80 and 680. Its width of 600 does not change.
  EXPECT_EQ(I16At(d, rec(7) + 0), 80);     // one screen width to the left
  EXPECT_EQ(I16At(d, rec(7) + 4), 680);
  EXPECT_EQ(I16At(d, rec(7) + 9), -30);
  EXPECT_EQ(I16At(d, rec(7) + 11), 45);
  EXPECT_EQ(I16At(d, rec(7) + 13), 1);
  EXPECT_EQ(I16At(d, rec(9) + 17), 2);     // current plot
  // The ninth record ends at + 19, so this is the word after the records, the active window.
  EXPECT_EQ(I16At(d, rec(9) + 19), 7);     // active window

  // Read into a fresh layout: the windows take their places.
  Tables.TableRows[1] = 10;
  L().DiagramOffsetX = L().DiagramOffsetY = 0;
  L().CurrentPlot = 1;
  Plots.CurrentPlot = 1;
  Settings.Preferences.ConditionNumber = 12;
  Tables.FirstRun = Tables.LastRun = 0;
  Commands.SolveTable = TSolveTableState();
  ASSERT_TRUE(ReadAll(d, ReadWindowPositions));
  EXPECT_EQ(Settings.Preferences.ConditionNumber, 20);
  EXPECT_EQ(Tables.FirstRun, 3);
  EXPECT_EQ(Tables.LastRun, 8);
  EXPECT_EQ(Commands.SolveTable.UpdateGuessesInTable, 1);
  EXPECT_EQ(Commands.SolveTable.StopOnTableError, 0);
  EXPECT_EQ(Commands.SolveTable.UseDiagramInput, 1);
  EXPECT_EQ(L().DiagramOffsetX, -30);
  EXPECT_EQ(L().DiagramOffsetY, 45);
  EXPECT_EQ(L().CurrentPlot, 2);
  EXPECT_EQ(Plots.CurrentPlot, 2);  // the plot window shows that plot
  EXPECT_TRUE(L().Windows[1].Close);
  const TWindowPlace eq = L().Windows[1].Place;
  EXPECT_TRUE(eq.Move);
  // The stored left edge 10 less the offset 4. The top was stored as 110 - 24 = 86 and loses
  // another 42, which gives 44, while the width and the height stay 400.
  EXPECT_EQ(eq.X, 6);
  EXPECT_EQ(eq.Y, 110 - 24 - 42);
  EXPECT_EQ(eq.Width, 400);
  EXPECT_EQ(eq.Height, 400);
  EXPECT_EQ(L().Windows[7].Place.X, 76);
  EXPECT_EQ(L().OpenOrder[1], 2);
  EXPECT_EQ(L().OpenOrder[7], 1);
  EXPECT_EQ(L().OpenOrder[2], 0);
  EXPECT_EQ(L().OpenOrder[3], 0);
  EXPECT_EQ(L().ReopenActive, 7);
  EXPECT_FALSE(L().ReopenMaximised);
  EXPECT_TRUE(L().ResetEquationsView);
  EXPECT_FALSE(Workspace.SolutionAvailable);
}

// A section written field by field: Count records (or none for the oldest
// files), each with its rectangle, shown flag, data and open order.
struct TStoredRecord {
  // The default rectangle is 400 x 300, large enough for its window to be placed. What the data
  // words mean depends on the record: a1 and a2 are the first and last run in record 4 and the
  // diagram offsets in record 7, while b is the condition number in record 1, the Solve Table
  // options in record 4 and the current plot in record 9.
  TRect16 rect{100, 100, 500, 400};
  uint8_t shown = 0;
  int16_t a1 = 0, a2 = 0, order = 0, b = 0;
};
std::vector<uint8_t> WindowSection(const std::vector<TStoredRecord>& records, int16_t active,
                                   bool withCount = true) {
  TByteWriter w;
  if (withCount) w.I16(static_cast<int16_t>(records.size()));
  for (const TStoredRecord& r : records) {
    w.I16(static_cast<int16_t>(r.rect.Left));
    w.I16(static_cast<int16_t>(r.rect.Top));
    w.I16(static_cast<int16_t>(r.rect.Right));
    w.I16(static_cast<int16_t>(r.rect.Bottom));
    w.U8(r.shown);
    w.I16(r.a1);
    w.I16(r.a2);
    w.I16(r.order);
    w.I16(0);
    w.I16(r.b);
  }
  w.I16(active);
  return w.Data;
}

TEST_F(WindowPositionsTest, ActiveMaximisedEquationsComeToTheFront) {
  // A negative active window means maximised, so -1 is window 1 maximised. The stored order 3 of
  // the equations window becomes 1, the front.
  std::vector<TStoredRecord> recs(9);
  recs[0].order = 3;
  ASSERT_TRUE(ReadAll(WindowSection(recs, -1), ReadWindowPositions));
  EXPECT_EQ(L().ReopenActive, -1);
  EXPECT_TRUE(L().ReopenMaximised);
  EXPECT_EQ(L().OpenOrder[1], 1);
}

// The plot window's record counts while the document has plots: saved open
// on top of the equations, it is re-opened last (on top), and as the active
// window it stays the active one when the document is saved again.
TEST_F(WindowPositionsTest, PlotWindowOpenOnTopComesBackOnTop) {
  for (int p = 0; p < 2; ++p) CreateMPRPtr();
  std::vector<TStoredRecord> recs(9);
  recs[0].order = 2;
  recs[8].order = 1;
  recs[8].b = 2;
  ASSERT_TRUE(ReadAll(WindowSection(recs, 9), ReadWindowPositions));
  EXPECT_EQ(L().OpenOrder[1], 2);
  EXPECT_EQ(L().OpenOrder[9], 1);
  EXPECT_EQ(Plots.CurrentPlot, 2);
  TReopenState st;
  st.OpenOrder = L().OpenOrder;
  st.ActiveWindow = L().ReopenActive;
  TReopenInputs in;
  in.Extension = ".KOV";
  // Order 1 is the front window, and the window shown last ends on top. The plan therefore starts
  // with the higher order, the equations window, and shows the plot window after it.
  EXPECT_EQ(PlanWindowReopening(st, in).ShowTags, (std::vector<int32_t>{1, 9}));
  const std::vector<uint8_t> d = Bytes([](TByteWriter& w) { WriteWindowPositions(w); });
  EXPECT_EQ(I16At(d, 2 + 9 * 19), 9);  // the active window
}

TEST_F(WindowPositionsTest, OlderLayoutWithPlotsSelectsThePlot) {
  // Version 5.4: eight window records and one per plot; active 11 = plot 3.
  for (int p = 0; p < 3; ++p) CreateMPRPtr();
  L().PlotTabHeight = 20;
  std::vector<TStoredRecord> recs(11);
  recs[8].rect = {50, 60, 650, 560};   // plot 1: 600 x 500
  recs[9].rect = {50, 60, 350, 90};    // plot 2: too low, from its drawing area
  recs[10].rect = {50, 60, 450, 360};  // plot 3
  // Plots are numbered from 1, so three plots need four entries. Plot 2 gets a drawing area
  // because its stored rectangle is too low to give a size.
  L().PlotSizes.assign(4, TPlotSize());
  L().PlotSizes[2].AreaWidth = 300;
  L().PlotSizes[2].AreaHeight = 200;
  ASSERT_TRUE(ReadAll(WindowSection(recs, 11), ReadWindowPositions, 5.4L));
  EXPECT_EQ(L().CurrentPlot, 3);
  EXPECT_EQ(L().ReopenActive, 9);
  // Plot 1 takes its size from its rectangle, 600 x 500, with the tab height 20 and 10 more added
  // to the height. Plot 2 is only 30 high, so 200 is added to the width of its area and 150 to the
  // height, which gives 500 x 350.
  EXPECT_EQ(L().PlotSizes[1].Width, 600);
  EXPECT_EQ(L().PlotSizes[1].Height, 500 + 20 + 10);
  EXPECT_EQ(L().PlotSizes[2].Width, 300 + 200);
  EXPECT_EQ(L().PlotSizes[2].Height, 200 + 150);
  EXPECT_EQ(L().PlotSizes[3].Width, 400);
  // Plot records do not move the windows of Tags 10 to 12.
  EXPECT_FALSE(L().Windows[10].Place.Move);
  EXPECT_FALSE(L().Windows[11].Place.Move);
  // Before 6.086 the equations window is always re-opened.
  EXPECT_EQ(L().OpenOrder[1], 1);
}

TEST_F(WindowPositionsTest, SolveTableOptionsByVersion) {
  Tables.TableRows[1] = 20;
  // The options word is 1 for updating guesses, 2 for stopping on an error and 4 for diagram
  // input, so 5 turns the first and the last on. In the 6.7 row the word is 1, without the stop
  // bit, and stopping is still on. In the 5.0 row the word holds the first run, 7, and the last
  // run keeps the 0 set before the read.
  struct Case {
    Extended version;
    int16_t a1, a2, b;
    int32_t first, last;
    uint8_t update, stop, diagram;
    const char* why;
  } cases[] = {
      {8.0L, 2, 9, 5, 2, 9, 1, 0, 1, "update on, stop off, diagram input on"},
      {8.0L, 0, 50, 2, 1, 20, 0, 1, 0, "first run outside the rows: 1; last beyond: the rows"},
      {8.0L, 5, 3, 0, 5, 20, 0, 0, 0, "last run below the first: the rows"},
      {6.7L, 4, 6, 1, 4, 6, 1, 1, 0, "before 6.745 the table always stops on an error"},
      {5.0L, 4, 6, 7, 7, 0, 1, 1, 1, "before 5.155: first run from data B, options kept"},
  };
  for (const Case& c : cases) {
    // Set before each row because an older version leaves some of these values alone. What such a
    // row expects is then the value given here and not the result of the row before.
    Commands.SolveTable.UpdateGuessesInTable = 1;
    Commands.SolveTable.StopOnTableError = 1;
    Tables.LastRun = 0;
    std::vector<TStoredRecord> recs(9);
    recs[3].a1 = c.a1;
    recs[3].a2 = c.a2;
    recs[3].b = c.b;
    ASSERT_TRUE(ReadAll(WindowSection(recs, 1), ReadWindowPositions, c.version)) << c.why;
    EXPECT_EQ(Tables.FirstRun, c.first) << c.why;
    EXPECT_EQ(Tables.LastRun, c.last) << c.why;
    EXPECT_EQ(Commands.SolveTable.UpdateGuessesInTable, c.update) << c.why;
    EXPECT_EQ(Commands.SolveTable.StopOnTableError, c.stop) << c.why;
    EXPECT_EQ(Commands.SolveTable.UseDiagramInput, c.diagram) << c.why;
  }
}

// How many records to read follows from the version alone. Taking the first word for a count would
// give 100, the left edge of the first rectangle, and the records would not fit.
TEST_F(WindowPositionsTest, OldestFilesHaveNoCount) {
  // Before 3.2: 18 records without a count; before 3.9: 9.
  EXPECT_TRUE(ReadAll(WindowSection(std::vector<TStoredRecord>(18), 1, false), ReadWindowPositions, 3.1L));
  EXPECT_TRUE(ReadAll(WindowSection(std::vector<TStoredRecord>(9), 1, false), ReadWindowPositions, 3.5L));
  // Without a mode letter every window goes to the default place.
  Commands.DocumentSections.HeaderModeLetter = false;
  ASSERT_TRUE(ReadAll(WindowSection(std::vector<TStoredRecord>(9), 1), ReadWindowPositions));
  EXPECT_EQ(L().Windows[1].Place.X, 20);
  EXPECT_EQ(L().Windows[1].Place.Width, 350);
  // Condition number outside 4..35 becomes 7.
  std::vector<TStoredRecord> recs(9);
  recs[0].b = 99;
  ASSERT_TRUE(ReadAll(WindowSection(recs, 1), ReadWindowPositions));
  EXPECT_EQ(Settings.Preferences.ConditionNumber, 7);
}

// A window this run has not made is saved at the place the document read
// gave it. With windows (the table window before its table was first shown)
// it is saved closed; without windows (a batch run) it opens as it did. The
// Solve Table options and runs are saved as they are now while the table
// exists; a new document forgets the records.
TEST_F(DocumentSectionsTest, WindowsNotMadeKeepTheirRecords) {
  // The table exists in this test, with ten rows, so the runs 2 to 9 are accepted and the saved
  // runs and options are the current ones.
  Tables.TableRows[tkParametric] = 10;
  Tables.TableForms[tkParametric] = std::make_unique<TTableForm>(tkParametric);
  std::vector<TStoredRecord> recs(9);
  // The fields are the rectangle, the shown flag, the two data words, the open order and the last
  // data word. The equations window is second with condition number 12. The table window is in
  // front with runs 2 to 9 and options 3, that is update guesses and stop on error.
  recs[0] = {{4, 42, 439, 342}, 1, 0, 0, 2, 12};
  recs[3] = {{74, 42, 509, 342}, 1, 2, 9, 1, 3};
  const std::vector<uint8_t> read = WindowSection(recs, -4);
  auto placeWindows = [] {};
  const struct {
    bool windows;
    bool newDocument;
    const char* why;
  } cases[] = {
      {false, false, "a batch run"},
      {true, false, "a run with windows"},
      {false, true, "a new document"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Whether the PlaceWindows hook is set makes the difference between a run with windows and a
    // batch run. The plus sign turns the lambda into a plain function pointer, which can share a
    // type with nullptr in the conditional.
    ReopenHooks().PlaceWindows = c.windows ? +placeWindows : nullptr;
    ASSERT_TRUE(ReadAll(read, ReadWindowPositions));
    // Runs 2 to 9, update guesses and stop on error, as read; the options
    // then change.
    EXPECT_EQ(Tables.FirstRun, 2);
    EXPECT_EQ(Commands.SolveTable.StopOnTableError, 1);
    Commands.SolveTable.StopOnTableError = 0;
    Commands.SolveTable.UseDiagramInput = 1;
    Tables.LastRun = 7;
    if (c.newDocument) ResetWorkspace();
    const std::vector<uint8_t> d = Bytes([](TByteWriter& w) { WriteWindowPositions(w); });
    ASSERT_EQ(d.size(), read.size());
    auto rec = [](int i) { return size_t{2} + static_cast<size_t>(i - 1) * 19; };
    const bool kept = !c.newDocument;
    const bool open = kept && !c.windows;
    // The left edge and the bottom edge show where the place comes from: 4 and 342 are those read,
    // 20 and 40 are what a window without a record gets.
    EXPECT_EQ(I16At(d, rec(1) + 0), kept ? 4 : 20);
    EXPECT_EQ(I16At(d, rec(1) + 6), kept ? 342 : 40);
    EXPECT_EQ(d[rec(1) + 8], open ? 1 : 0);
    EXPECT_EQ(I16At(d, rec(1) + 13), open ? 2 : 0);
    EXPECT_EQ(I16At(d, rec(1) + 17), 12);  // the condition number read
    EXPECT_EQ(I16At(d, rec(4) + 0), kept ? 74 : 20);
    EXPECT_EQ(d[rec(4) + 8], open ? 1 : 0);
    EXPECT_EQ(I16At(d, rec(4) + 9), 2);
    EXPECT_EQ(I16At(d, rec(4) + 11), 7);
    EXPECT_EQ(I16At(d, rec(4) + 17), 1 + 4);  // update guesses + diagram input
    // Window 4 maximised was read as active and is saved so again only if it is saved open. In the
    // other cases the active window is 1, the equations window.
    EXPECT_EQ(I16At(d, rec(9) + 19), open ? -4 : 1);  // the active window
  }
  // The hook is not part of the workspace that the loop resets, so it is cleared here and later
  // tests run without windows again.
  ReopenHooks().PlaceWindows = nullptr;
}

TEST_F(WindowPositionsTest, TruncatedSectionChangesNothing) {
  std::vector<TStoredRecord> recs(9);
  recs[6].a1 = 77;
  std::vector<uint8_t> d = WindowSection(recs, 1);
  // Just half of the last word, the active window, is missing, and the nine records are whole.
  // Record 7 would set the diagram offset to 77, so the 5 shows that nothing is applied until the
  // section has been read to its end.
  d.pop_back();
  L().DiagramOffsetX = 5;
  EXPECT_FALSE(ReadAll(d, ReadWindowPositions));
  EXPECT_EQ(L().DiagramOffsetX, 5);
  EXPECT_FALSE(L().Windows[1].Close);

  for (int p = 0; p < 2; ++p) CreateMPRPtr();
  Commands.DocumentSections.SaveAsOld = true;
  const std::vector<uint8_t> valid = Bytes([](TByteWriter& w) { WriteWindowPositions(w); });
  EXPECT_EQ(I16At(valid, 0), 10);  // the older layout: 8 + 2 plots
  Commands.DocumentSections.SaveAsOld = false;
  // The same ten records are read under both layouts: at 5.4 the last two are plot records, while
  // at 8.0 they are more than the nine windows that the current writer stores.
  FuzzReader(valid, ReadWindowPositions, [] {}, 5.4L);
  FuzzReader(valid, ReadWindowPositions, [] {}, 8.0L);
}

}  // namespace
