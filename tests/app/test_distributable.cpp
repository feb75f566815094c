// Distributable programs: the password hash, the directory record's layout,
// the information file of every version, the build's block layout, the
// refusal of damaged bundles, the set-up dialog's decisions and the zip step.
#include <gtest/gtest.h>

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>

#include "TestTempFolder.h"
#include "app/Distributable.h"
#include "app/DistributableInfo.h"
#include "app/DistributableSetup.h"
#include "app/StartUp.h"
#include "app/ZipLibrary.h"
#include "core/BinaryIO.h"
#include "core/PasswordHash.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "units/UnitsList.h"

namespace fs = std::filesystem;
using namespace kov;

namespace {

// Follows a distributable program from its record to the finished file: the tests write the record
// and compare bytes at fixed offsets, read it back from older layouts, build a bundle and take it
// apart again. A bundle is the program's own bytes followed by units, constants, start-up figure,
// documents, defaults and the record, with four closing bytes. The record holds the offsets of the
// other blocks, so the tests work backwards from the end of the file. Later tests cover the
// dialog's slot handling, which fills that same record, and the copying and packing after a build.
// The helpers here turn bytes into text and numbers for the comparisons.
std::string Hex(const uint8_t* p, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += digits[p[i] >> 4];
    s += digits[p[i] & 15];
  }
  return s;
}
// Takes anything with data() and size(), so digests of fixed size and salts or keys can be
// compared as readable text.
template <class A>
std::string Hex(const A& a) {
  return Hex(a.data(), a.size());
}
// Views the characters as bytes without copying them. No length goes along, so the caller passes
// one that leaves out the closing zero.
const uint8_t* U(const char* s) { return reinterpret_cast<const uint8_t*>(s); }

// A file that cannot be opened gives an empty vector, not an error, so a size or content check has
// to follow where that matters.
std::vector<uint8_t> ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}
// Replaces what the file held and closes it on return, so the next line of a test can already read
// it.
void WriteAll(const fs::path& p, const std::vector<uint8_t>& b) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}
// Puts four bytes together with the lowest first: 57 04 00 00 in hexadecimal is 0x457, or 1111.
// The top byte is widened to unsigned before its shift, because a byte of 128 or more would
// otherwise be moved into the sign bit of an int.
int32_t I32At(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t{b[at + 3]} << 24);
}
// Reads a length byte and then that many characters, leaving out the unused rest of the field.
// Neither the position nor the length is checked against the vector, so callers check the size
// first.
std::string StrAt(const std::vector<uint8_t>& b, size_t at) {
  return std::string(b.begin() + static_cast<long>(at) + 1, b.begin() + static_cast<long>(at) + 1 + b[at]);
}

}  // namespace

// ---- Hash and check against published vectors ---------------------------------

TEST(PasswordHash, DigestsMatchPublishedVectors) {
  // FIPS 180-2 examples.
  EXPECT_EQ(Hex(Sha256(U("abc"), 3)), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Hex(Sha256(U(""), 0)), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  const char* two = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
  EXPECT_EQ(Hex(Sha256(U(two), std::strlen(two))),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  // RFC 4231 test case 2: key "Jefe".
  const char* data = "what do ya want for nothing?";
  EXPECT_EQ(Hex(HmacSha256(U("Jefe"), 4, U(data), std::strlen(data))),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
  // RFC 7914 section 11: PBKDF2-HMAC-SHA256 ("passwd", "salt", 1 round, 64 bytes).
  EXPECT_EQ(Hex(Pbkdf2Sha256("passwd", U("salt"), 4, 1, 64)),
            "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
            "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
  // CRC-32 check value of "123456789" (the zip polynomial).
  EXPECT_EQ(Crc32(U("123456789"), 9), 0xCBF43926u);
}

TEST(PasswordHash, OnlyTheExactPasswordMatches) {
  // The low number of rounds keeps the test quick. PasswordMatches is given no count, so the hash
  // has to carry its own.
  const TPasswordHash h = MakePasswordHash("Pump42", 50);
  EXPECT_TRUE(PasswordMatches(h, "Pump42"));
  // Other case, a missing last character, a trailing blank and the empty text: nothing is folded
  // or trimmed before the comparison.
  for (const char* wrong : {"pump42", "PUMP42", "Pump4", "Pump42 ", ""}) EXPECT_FALSE(PasswordMatches(h, wrong)) << wrong;
  // A fresh salt each time: the same password never gives the same bytes.
  const TPasswordHash again = MakePasswordHash("Pump42", 50);
  EXPECT_NE(Hex(h.Salt), Hex(again.Salt));
  EXPECT_NE(Hex(h.Key), Hex(again.Key));
  // No password: nothing matches, not even the empty text.
  EXPECT_TRUE(MakePasswordHash("").Empty());
  EXPECT_FALSE(PasswordMatches(TPasswordHash(), ""));
}

// ---- The directory record --------------------------------------------------------

TEST(DistributableRecord, FieldsSitAtTheirOffsets) {
  TDistributableInfo d;
  // Sets the defaults of every slot first; the checks further down count on flags that this test
  // does not touch itself.
  ClearStandAlone(d);
  d.StartupKind = 1;
  d.StartupText = "Hello";
  d.ProgramLength = 1111;
  d.UnitsOffset = 2222;
  d.DefaultsOffset = 3333;
  d.Slot(2).FileName = "B.KOV";
  d.Slot(1).MenuText = "Pump";
  d.Slot(3).DocumentOffset = 4444;
  d.Slot(1).HelpFile = "../HELP/PUMP.HLP";
  d.Slot(1).SetFlag(dfCalculateMenu, false);  // CB7 array at 78758
  d.Slot(2).SetFlag(dfFitDiagram, true);      // CB6 array at 79158
  d.Slot(4).SetFlag(dfArraysTables, false);   // CB11 array at 79458
  d.SplashLines[1] = "second";
  d.ConstantsOffset = 5555;
  d.MenuName = "Pumps";
  d.FigureOffset = 6666;
  d.ForceUS = 1;
  d.CreateZip = 1;
  TByteWriter w;
  WriteDistributableInfo(w, d);
  const std::vector<uint8_t>& b = w.Data;
  // Any change to a field's size shows here first. With the four closing bytes of a bundle it
  // makes the 82202 that later tests count back from the end of the file.
  ASSERT_EQ(b.size(), 82198u);
  EXPECT_EQ(b[0] | b[1] << 8, 7);
  EXPECT_EQ(b[2], 1);
  // The start-up text has no length byte: it begins at once and ends with a zero, unlike the names
  // checked below.
  EXPECT_EQ(std::string(b.begin() + 3, b.begin() + 8), "Hello");
  EXPECT_EQ(b[8], 0);
  EXPECT_EQ(I32At(b, 1027), 1111);
  EXPECT_EQ(I32At(b, 1031), 2222);
  EXPECT_EQ(I32At(b, 1035), 3333);
  EXPECT_EQ(b[1039] | b[1040] << 8, 100);
  // A name takes 256 bytes, a length and up to 255 characters, so slot 2 lies 256 past the start
  // of the array. 100 names from 1058 end at 26658, where the menu texts begin, and 100 of those
  // end at 52258, the start of the document offsets.
  EXPECT_EQ(StrAt(b, 1058 + 256), "B.KOV");
  EXPECT_EQ(StrAt(b, 26658), "Pump");
  // Offsets take four bytes each, so slot 3 is 8 bytes into its array.
  EXPECT_EQ(I32At(b, 52258 + 8), 4444);
  EXPECT_EQ(StrAt(b, 52658), "../HELP/PUMP.HLP");
  // A flag array has one byte for each of the 100 slots. Slot 1 was cleared above, while slot 2 in
  // the next byte still has its default of 1.
  EXPECT_EQ(b[78758], 0);
  EXPECT_EQ(b[78758 + 1], 1);
  EXPECT_EQ(b[79158 + 1], 1);
  EXPECT_EQ(b[79158], 0);  // CB6 defaults to clear
  EXPECT_EQ(b[78658], 0);  // CB5 defaults to clear
  EXPECT_EQ(b[79458 + 3], 0);
  // The lines are counted from 0 here, so index 1 is the second line, 256 bytes after the first.
  EXPECT_EQ(StrAt(b, 80714), "second");
  EXPECT_EQ(I32At(b, 82026), 5555);
  EXPECT_EQ(StrAt(b, 82030), "Pumps");
  EXPECT_EQ(I32At(b, 82106), 6666);
  EXPECT_EQ(b[82187], 1);
  EXPECT_EQ(b[82188], 1);
  // And back.
  TDistributableInfo back;
  TByteReader r(b);
  ASSERT_TRUE(ReadDistributableInfo(r, back));
  EXPECT_EQ(back.Slot(2).FileName, "B.KOV");
  EXPECT_FALSE(back.Slot(1).Flag(dfCalculateMenu));
  EXPECT_TRUE(back.Slot(2).Flag(dfFitDiagram));
  EXPECT_EQ(back.MenuName, "Pumps");
  EXPECT_EQ(back.ForceUS, 1);
}

TEST(DistributableRecord, PasswordIsNeverStoredInTheClear) {
  TDistributableInfo d;
  ClearStandAlone(d);
  d.Password = MakePasswordHash("Secret7", 10);
  TByteWriter w;
  WriteDistributableInfo(w, d);
  const std::string bytes(w.Data.begin(), w.Data.end());
  EXPECT_EQ(bytes.find("Secret7"), std::string::npos);
  // These 17 bytes are the length byte and 16 characters of the old clear-text field; the field
  // stays in place so that the offsets after it do not move, but it is written as zeros.
  for (size_t i = 1041; i < 1058; ++i) EXPECT_EQ(w.Data[i], 0) << i;
  TDistributableInfo back;
  TByteReader r(w.Data);
  ASSERT_TRUE(ReadDistributableInfo(r, back));
  // The hash survives the trip through the record, so the password can still be checked although
  // its text is nowhere in the bytes.
  EXPECT_TRUE(PasswordMatches(back.Password, "Secret7"));
  EXPECT_FALSE(PasswordMatches(back.Password, "secret7"));
}

TEST(DistributableRecord, AnOlderClearTextPasswordBecomesAHash) {
  TDistributableInfo d;
  ClearStandAlone(d);
  TByteWriter w;
  WriteDistributableInfo(w, d);
  // The field an older builder filled: str[16] at 1041.
  w.Data[1041] = 4;
  // Filled in by hand after writing, because the writer itself leaves this field empty.
  std::memcpy(w.Data.data() + 1042, "Open", 4);
  TDistributableInfo back;
  TByteReader r(w.Data);
  ASSERT_TRUE(ReadDistributableInfo(r, back));
  // Reading moves the password over: the clear text is dropped once its hash is made, so writing
  // the record again cannot bring it back.
  EXPECT_TRUE(back.ClearPassword.empty());
  EXPECT_TRUE(PasswordMatches(back.Password, "Open"));
  TByteWriter again;
  WriteDistributableInfo(again, back);
  EXPECT_EQ(std::string(again.Data.begin(), again.Data.end()).find("Open"), std::string::npos);
}

// ---- Information files -------------------------------------------------------------

TEST(MdiFile, RoundTripRestoresEverySlotSplashPasswordAndMenuName) {
  TDistributableInfo d;
  ClearStandAlone(d);
  for (int i = 1; i <= 100; ++i) {
    d.Slot(i).FileName = "F" + std::to_string(i) + ".KOV";
    d.Slot(i).MenuText = "Menu " + std::to_string(i);
    d.Slot(i).HelpFile = "../H" + std::to_string(i);
    // Goes through the 13 flags in turn. As 13 is odd and the value alternates with the slot, each
    // flag is set in some slots and cleared in others, and two flags swapped in the file would
    // show.
    d.Slot(i).SetFlag(1 + i % 13, i % 2 == 0);
  }
  d.SplashLines = {"one", "two", "three"};
  d.MenuName = "My programs";
  d.StartupKind = 4;
  d.StartupText = "/pics/start.jpg";
  d.Password = MakePasswordHash("Key1", 10);
  d.CreateZip = 1;
  const std::vector<uint8_t> bytes = MdiFileBytes("/out/PUMP.EXE", d, false);
  // The program's name as a 256-byte string, then the record of 82198 bytes; the two offsets below
  // therefore add 256 to those of the record.
  ASSERT_EQ(bytes.size(), 82454u);
  EXPECT_EQ(bytes[256 + 2], 2);            // any figure is kind 2
  // The zip flag was set above, but the last argument says that there is no zip library, and that
  // decides what is written.
  EXPECT_EQ(bytes[256 + 82188], 0);        // no zip library: no zip
  TDistributableInfo back;
  ClearStandAlone(back);
  std::string exe;
  ASSERT_TRUE(ReadMdiBytes(bytes, exe, back));
  EXPECT_EQ(exe, "/out/PUMP.EXE");
  for (int i = 1; i <= 100; ++i) {
    EXPECT_EQ(back.Slot(i).FileName, d.Slot(i).FileName);
    EXPECT_EQ(back.Slot(i).MenuText, d.Slot(i).MenuText);
    EXPECT_EQ(back.Slot(i).HelpFile, d.Slot(i).HelpFile);
    // Compares all the flags of the slot at once, so one that changed by accident is found as well
    // as the one set above.
    EXPECT_EQ(back.Slot(i).Flags, d.Slot(i).Flags) << i;
  }
  EXPECT_EQ(back.SplashLines, d.SplashLines);
  EXPECT_EQ(back.MenuName, "My programs");
  EXPECT_TRUE(PasswordMatches(back.Password, "Key1"));
  EXPECT_EQ(back.StartupText, "/pics/start.jpg");
}

namespace {

// An information file of version 3 to 6 written by hand from the compact
// layout: head without password, every slot array with C entries.
std::vector<uint8_t> CompactMdi(int version, int c) {
  TByteWriter w;
  w.ShortStr("OLD.EXE", 255);
  // The name before it fills exactly 256 bytes, so the version starts at byte 256, where a later
  // test overwrites it.
  w.I16(static_cast<int16_t>(version));
  w.U8(1);
  std::string text = "Welcome";
  // Padded with zeros to the full field, since this text is stored at a fixed size without a
  // length.
  text.resize(1024, '\0');
  w.Bytes(U(text.c_str()), 1024);
  w.I32(0); w.I32(0); w.I32(0);
  // The arrays that follow have this many entries and not 100, so the place of every later field
  // depends on the count.
  w.I16(static_cast<int16_t>(c));
  for (int i = 1; i <= c; ++i) w.ShortStr("DOC" + std::to_string(i) + ".KOV", 255);
  for (int i = 1; i <= c; ++i) w.ShortStr("Menu" + std::to_string(i), 255);
  for (int i = 1; i <= c; ++i) w.I32(0);
  for (int i = 1; i <= c; ++i) w.ShortStr("", 255);
  // 13 flag arrays one after another, each with an entry per slot. Clearing a single array shows
  // whether the reader gives the arrays to the right flags.
  for (int f = 0; f < 13; ++f)
    for (int i = 1; i <= c; ++i) w.U8(f == 6 ? 0 : 1);  // the 7th array is CB8: cleared
  w.Zeros(9 * static_cast<size_t>(c));
  for (const char* s : {"s1", "s2", "s3"}) w.ShortStr(s, 255);
  w.Zeros(8 * static_cast<size_t>(c));
  w.I32(0);
  // The reader must step over this name: the test expects the standard menu name in its place.
  w.ShortStr("ignored", 75);
  w.I32(0);
  w.Zeros(76);
  // The second of these four bytes is the one the test finds again as ForceUS, in the same place
  // as offset 82187 of the full record: 4 bytes of figure offset and 76 zeros after 82106 lead to
  // 82186.
  w.U8(0); w.U8(1); w.U8(0); w.U8(0);
  w.Zeros(8);
  return w.Data;
}

}  // namespace

TEST(MdiFile, OlderCompactVersionsRestoreTheirSlots) {
  struct Case { int version; int slots; const char* why; };
  const Case cases[] = {{3, 6, "version 3 holds six slots"},
                        {4, 10, "version 4 holds ten"},
                        {5, 10, "version 5 holds ten"}};
  for (const Case& c : cases) {
    TDistributableInfo d;
    ClearStandAlone(d);
    std::string exe;
    ASSERT_TRUE(ReadMdiBytes(CompactMdi(c.version, c.slots), exe, d)) << c.why;
    EXPECT_EQ(exe, "OLD.EXE");
    EXPECT_EQ(d.Slot(c.slots).FileName, "DOC" + std::to_string(c.slots) + ".KOV") << c.why;
    EXPECT_EQ(d.Slot(c.slots).MenuText, "Menu" + std::to_string(c.slots)) << c.why;
    // The slot after the last one in the file must stay empty. A reader that took the wrong count
    // would put part of the next array there.
    EXPECT_TRUE(d.Slot(c.slots + 1).FileName.empty()) << c.why;
    EXPECT_FALSE(d.Slot(1).Flag(dfTablesMenu)) << c.why;
    EXPECT_TRUE(d.Slot(1).Flag(dfPlotsMenu)) << c.why;
    EXPECT_EQ(d.SplashLines[2], "s3") << c.why;
    EXPECT_EQ(d.MenuName, "Distributable Files") << c.why;
    // Whatever older version the file had, the record in memory comes out as version 6.
    EXPECT_EQ(d.Version, 6) << c.why;
    EXPECT_EQ(d.ForceUS, 1) << c.why;
    EXPECT_FALSE(d.HasPassword()) << c.why;
    EXPECT_EQ(d.StartupText, "Welcome") << c.why;
  }
}

TEST(MdiFile, VersionOneRecordIsConverted) {
  // The 3,342-byte record of versions 1 and 2, written by its table.
  std::vector<uint8_t> rec(3342, 0);
  // Writes a length byte and the text into the record. The rest of the field stays zero, because
  // the record was filled with zeros at the start.
  auto str = [&](size_t at, const std::string& s) {
    rec[at] = static_cast<uint8_t>(s.size());
    std::memcpy(rec.data() + at + 1, s.data(), s.size());
  };
  rec[0] = 1;
  rec[2] = 1;
  std::memcpy(rec.data() + 3, "Old message", 11);
  rec[1039] = 6;
  for (int i = 1; i <= 6; ++i) {
    // The strides are the field sizes with their length byte, 81 for names and 129 for menu texts.
    // Six names from 1041 end at 1527, and six help names from 2325 end at 2811, where the flags
    // begin.
    str(1041 + 81 * static_cast<size_t>(i - 1), "OLD" + std::to_string(i) + ".KOV");
    str(1527 + 129 * static_cast<size_t>(i - 1), "Old menu " + std::to_string(i));
    str(2325 + 81 * static_cast<size_t>(i - 1), "../OLD" + std::to_string(i) + ".HLP");
  }
  // CB1..CB5 at 2811.., CB8, CB9, CB12, CB6 at 2841..: slot 2 gets CB9 clear.
  for (size_t at = 2811; at < 2865; ++at) rec[at] = 1;
  // The second group starts at 2841 and its first array takes six bytes, so 2847 begins the array
  // of CB9 and the byte after it belongs to slot 2.
  rec[2847 + 1] = 0;
  str(2943 + 81, "old splash 2");
  rec[3330 + 1] = 1;  // force US
  TByteWriter w;
  // The file starts with the program's name, as the newer ones do; the record itself follows
  // directly.
  w.ShortStr("OLD.EXE", 255);
  w.Bytes(rec.data(), rec.size());
  const std::vector<uint8_t>& file = w.Data;
  TDistributableInfo d;
  ClearStandAlone(d);
  std::string exe;
  ASSERT_TRUE(ReadMdiBytes(file, exe, d));
  EXPECT_EQ(d.Version, 6);
  EXPECT_EQ(d.StartupText, "Old message");
  EXPECT_EQ(d.Slot(6).FileName, "OLD6.KOV");
  EXPECT_EQ(d.Slot(4).MenuText, "Old menu 4");
  EXPECT_EQ(d.Slot(3).HelpFile, "../OLD3.HLP");
  EXPECT_FALSE(d.Slot(2).Flag(dfPlotsMenu));
  EXPECT_TRUE(d.Slot(1).Flag(dfPlotsMenu));
  for (int cb : {dfCalculateMenu, dfSolutionWindows, dfArraysTables, dfReportWindow})
    EXPECT_TRUE(d.Slot(5).Flag(cb)) << cb;  // not in the old record: on
  // The old record has six slots, so the seventh keeps the empty name that ClearStandAlone gave
  // it.
  EXPECT_TRUE(d.Slot(7).FileName.empty());
  EXPECT_EQ(d.SplashLines[1], "old splash 2");
  EXPECT_EQ(d.ForceUS, 1);
  EXPECT_EQ(d.FigureOffset, 0);
  EXPECT_FALSE(d.HasPassword());
}

TEST(MdiFile, ShortOrUnknownFilesAreRefused) {
  TDistributableInfo d;
  std::string exe;
  // Shorter than the name field alone, so there is not even a version to read.
  EXPECT_FALSE(ReadMdiBytes(std::vector<uint8_t>(100, 0), exe, d));
  std::vector<uint8_t> v9 = CompactMdi(5, 10);
  // Changes the low byte of the version and nothing else, so the refusal can come from the number
  // alone.
  v9[256] = 9;
  EXPECT_FALSE(ReadMdiBytes(v9, exe, d));
  // A correct file that lacks its last ten bytes: everything up to the final fields is still
  // readable, and it is refused all the same.
  std::vector<uint8_t> cut = MdiFileBytes("X.EXE", d, true);
  cut.resize(cut.size() - 10);
  EXPECT_FALSE(ReadMdiBytes(cut, exe, d));
}

// ---- Names ------------------------------------------------------------------------

TEST(DistributableNames, HelpFilesAreStoredRelativeAndResolvedAgainstTheProgram) {
  const std::pair<const char*, const char*> stored[] = {
      {"/TOOLS/HELP/PUMP.HLP", "../HELP/PUMP.HLP"},  // first folder becomes ".."
      {"C:/TOOLS/HELP/PUMP.HLP", "../HELP/PUMP.HLP"},  // a drive goes first
      {"/PUMP.HLP", "PUMP.HLP"},                       // no further folder
      {"PUMP.HLP", "../PUMP.HLP"},                     // a bare name gets "../"
      {"  ../X/PUMP.HLP  ", "../X/PUMP.HLP"},          // already relative, trimmed
      {"   ", ""}};
  for (const auto& [typed, want] : stored) EXPECT_EQ(RelativeHelpFileName(typed), want) << typed;
  // The ".." stands for the folder above the program's: from /TOOLS/PUMP/ the name leads to
  // /TOOLS/HELP. A name that does not start this way comes back unchanged, as the third line
  // shows.
  EXPECT_EQ(ResolveHelpFileName("../HELP/PUMP.HLP", "/TOOLS/PUMP/"), "/TOOLS/HELP/PUMP.HLP");
  // Here the program's folder lies directly under the root and is itself used, so the result is
  // /PUMP/PUMP.HLP and not /PUMP.HLP.
  EXPECT_EQ(ResolveHelpFileName("../PUMP.HLP", "/PUMP"), "/PUMP/PUMP.HLP");
  EXPECT_EQ(ResolveHelpFileName("docs/PUMP.HLP", "/TOOLS/PUMP/"), "docs/PUMP.HLP");
}

TEST(DistributableNames, TargetAndFigureNames) {
  // The results are 0 for a usable name, 1 for another extension and 2 for an extension with no
  // name before it. A point in a folder's name is not taken for an extension, as in /w.x/PUMP.
  struct Case { const char* typed; int result; const char* target; };
  const Case cases[] = {{"PUMP", 0, "PUMP.EXE"},   {"/w/PUMP.exe", 0, "/w/PUMP.exe"},
                        {"PUMP.TXT", 1, ""},        {".EXE", 2, ""},
                        {"/w/.exe", 2, ""},         {"/w.x/PUMP", 0, "/w.x/PUMP.EXE"}};
  for (const Case& c : cases) {
    std::string target;
    EXPECT_EQ(DistributableTargetName(c.typed, target), c.result) << c.typed;
    if (c.result == 0) {
      EXPECT_EQ(target, c.target) << c.typed;
    }
  }
  EXPECT_EQ(FigureKind("a.bmp"), 2);
  EXPECT_EQ(FigureKind("/x/a.WMF"), 3);
  EXPECT_EQ(FigureKind("a.JPG"), 4);
  EXPECT_EQ(FigureKind("a.png"), 0);
  // The extension counts in the last part of the path alone, so a folder called x.jpg does not
  // make its file a figure.
  EXPECT_EQ(FigureKind("/x.jpg/a"), 0);
}

// ---- Building and checking a bundle ------------------------------------------------

class DistributableBuild : public ::testing::Test {
 protected:
  void SetUp() override {
    kov::InitializeGlobals(false);
    // A small executable stands in for the program: the layout is the same.
    program = fs::exists("/usr/bin/true") ? "/usr/bin/true" : "/bin/true";
    doc1 = folder / "PUMP.KOV";
    doc2 = folder / "FAN.KOV";
    // The lengths 25000 and 300 come back below as the distances between block offsets, so they
    // have to change together.
    WriteAll(doc1, std::vector<uint8_t>(25000, 0xA1));
    WriteAll(doc2, std::vector<uint8_t>(300, 0xB2));
  }
  // The record is passed by reference because the build writes into it: afterwards it holds the
  // block offsets and the bare file names, which tests read without opening the file. The result
  // is returned so that a caller can stop when there is no file to examine.
  bool Build(TDistributableInfo& d, const std::string& password = "") {
    TBuildRequest req;
    req.ProgramFile = program;
    // The folder "out" is not made by the fixture; the build has to create it.
    req.TargetName = (folder / "out" / "PUMP.EXE").string();
    req.Password = password;
    req.PasswordRounds = 20;
    std::string message;
    const bool ok = BuildDistributable(req, d, message);
    EXPECT_TRUE(ok) << message;
    return ok;
  }
  // The separator sits between the two documents on purpose: it takes a slot but no room in the
  // file, so slot 3 must follow directly on slot 1.
  TDistributableInfo Slots() {
    TDistributableInfo d;
    ClearStandAlone(d);
    d.StartupKind = 1;
    d.StartupText = "Welcome";
    d.Slot(1).FileName = doc1.string();
    d.Slot(1).MenuText = "Pump";
    d.Slot(2).FileName = "-";
    d.Slot(3).FileName = doc2.string();
    d.Slot(3).MenuText = "Fan";
    return d;
  }
  kovtest::TTempFolder folder{"distributable"};
  std::string program;
  fs::path doc1, doc2;
};

TEST_F(DistributableBuild, BlocksFollowEachOtherAndTheRecordEndsTheFile) {
  TDistributableInfo d = Slots();
  ASSERT_TRUE(Build(d));
  const fs::path target = folder / "out" / "PUMP.EXE";
  const std::vector<uint8_t> b = ReadAll(target);
  const int64_t length = static_cast<int64_t>(fs::file_size(program));
  // The offsets below count from the program's file length. Were there data after its ELF image,
  // that length would not have to be the place where the blocks begin, so this is checked first.
  ASSERT_EQ(ElfImageEnd(program), length) << "the stand-in program ends with its image";
  // Block 1: the program unchanged.
  EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + length), ReadAll(program));
  // Counts back from the end: 82198 bytes of record and the four closing bytes, which are left out
  // here.
  const std::vector<uint8_t> rec(b.end() - 82202, b.end() - 4);
  TDistributableInfo r;
  TByteReader rr(rec);
  ASSERT_TRUE(ReadDistributableInfo(rr, r));
  EXPECT_EQ(r.ProgramLength, length);
  EXPECT_EQ(r.UnitsOffset, length);  // the units block follows the program
  // The block starts with its count in two bytes, the lower one first.
  const int units = b[static_cast<size_t>(length)] | b[static_cast<size_t>(length) + 1] << 8;
  EXPECT_EQ(units, UnitsCount());
  // Two bytes for the count and 190 for each unit; the constants below work the same way with 432
  // bytes each.
  EXPECT_EQ(r.ConstantsOffset, length + 2 + 190 * units);
  const size_t figure = static_cast<size_t>(r.FigureOffset);
  const int constants = b[static_cast<size_t>(r.ConstantsOffset)] | b[static_cast<size_t>(r.ConstantsOffset) + 1] << 8;
  EXPECT_EQ(r.FigureOffset, r.ConstantsOffset + 2 + 432 * constants);
  EXPECT_EQ(I32At(b, figure), 0);  // no figure: four zero bytes
  EXPECT_EQ(r.Slot(1).DocumentOffset, r.FigureOffset + 4);
  EXPECT_EQ(r.Slot(2).DocumentOffset, 0);  // a separator packages nothing
  EXPECT_EQ(r.Slot(3).DocumentOffset, r.Slot(1).DocumentOffset + 25000);
  EXPECT_EQ(r.DefaultsOffset, r.Slot(3).DocumentOffset + 300);
  // The defaults must end exactly where the record starts, which leaves no gap or overlap anywhere
  // between the program and the end of the file.
  EXPECT_EQ(static_cast<int64_t>(b.size()) - 82202, r.DefaultsOffset + DefaultsBlockSize);
  EXPECT_EQ(r.Slot(1).FileName, "PUMP.KOV");  // bare names
  EXPECT_EQ(r.Slot(2).FileName, "-");
  // The file closes with these four fixed bytes after the record.
  EXPECT_EQ(b[b.size() - 4], 0x15);
  EXPECT_EQ(b[b.size() - 3], 0xCD);
  EXPECT_EQ(b[b.size() - 2], 0x5B);
  EXPECT_EQ(b[b.size() - 1], 0x07);
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + r.Slot(3).DocumentOffset, b.begin() + r.Slot(3).DocumentOffset + 300),
            ReadAll(doc2));
  EXPECT_EQ(CheckProgramBundle(target.string()).State, TBundleState::Bundle);
  EXPECT_TRUE(fs::status(target).permissions() != fs::perms::none &&
              (fs::status(target).permissions() & fs::perms::owner_exec) != fs::perms::none);
  // The program the build ran from is no bundle.
  EXPECT_EQ(CheckProgramBundle(program).State, TBundleState::Ordinary);
}

// The set-up dialog hands over the program's name as the file system's (its
// box as Qt holds it): the program is made under that name, in its folder,
// and can be started, also one beyond Windows-1252.
TEST_F(DistributableBuild, AnAccentedTargetIsMadeInItsFolderAndCanRun) {
  // These are bytes of UTF-8 names. The third literal is split before the "2" because a
  // hexadecimal escape takes in every hexadecimal digit that follows it.
  const std::string cases[] = {
      "/neu \xC3\xBC/P\xC3\xBCmp\xC3\xA9.EXE",
      "/\xC3\x83\xC2\xA9.EXE",  // Windows-1252 letters whose bytes read as UTF-8
      "/\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB5\xD0\xBA\xD1\x82/\xD0\x91\xD0\xB0\xD0\xBA" "2.EXE",
      "/plain/Pump.EXE",
  };
  for (const std::string& name : cases) {
    TDistributableInfo d = Slots();
    TBuildRequest req;
    req.ProgramFile = program;
    // Joined as plain bytes, so the test itself converts nothing and the build gets the name just
    // as the file system holds it.
    req.TargetName = folder.Path().string() + name;
    std::string message;
    ASSERT_TRUE(BuildDistributable(req, d, message)) << name << ": " << message;
    const fs::path target = folder.Path().string() + name;
    ASSERT_TRUE(fs::is_regular_file(target)) << name;
    EXPECT_NE(fs::status(target).permissions() & fs::perms::owner_exec, fs::perms::none) << name;
    EXPECT_EQ(CheckProgramBundle(target.string()).State, TBundleState::Bundle) << name;
  }
}

// The slots name their documents in the program's text; the build reads
// each by the file system's name made from it. Letters whose Windows-1252
// bytes read as UTF-8 were read as another name, and the build failed.
TEST_F(DistributableBuild, SlotDocumentsNamedInTheProgramsTextArePackaged) {
  // The first text has one byte for a letter where the disk name has two: E4 becomes C3 A4. In the
  // second, C3 and A9 are two letters of their own and become C3 83 and C2 A9, four bytes in all.
  const struct {
    std::string text, onDisk;
  } cases[] = {
      {"W\xE4rme.KOV", "W\xC3\xA4rme.KOV"},
      {"\xC3\xA9.KOV", "\xC3\x83\xC2\xA9.KOV"},
      {"Ma\xDF\xB2.KOV", "Ma\xC3\x9F\xC2\xB2.KOV"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.onDisk);
    WriteAll(folder / c.onDisk, std::vector<uint8_t>(500, 0xC3));
    TDistributableInfo d = Slots();
    // The folder's name is turned into the program's text as well, because the whole slot name is
    // converted back as one piece.
    d.Slot(1).FileName = FileNameText(folder.Path().string()) + "/" + c.text;
    ASSERT_TRUE(Build(d));
    EXPECT_EQ(d.Slot(1).FileName, c.text) << "the record keeps the name as text, without its folder";
  }
}

TEST_F(DistributableBuild, DamagedOrCutCopiesAreRefused) {
  TDistributableInfo d = Slots();
  ASSERT_TRUE(Build(d, "Open7"));
  const fs::path built = folder / "out" / "PUMP.EXE";
  const std::vector<uint8_t> good = ReadAll(built);
  const size_t length = fs::file_size(program);
  struct Case { const char* why; std::function<void(std::vector<uint8_t>&)> damage; };
  // The positions come from the layout: 82202 before the end is the start of the record, 1027 in
  // it the program length, and 1058 + 3 the third character of the first file name. Each row
  // damages a single place, so no other check can hide the one that should find it.
  const Case cases[] = {
      {"cut by one byte", [](std::vector<uint8_t>& b) { b.pop_back(); }},
      {"cut in the middle of the documents", [&](std::vector<uint8_t>& b) { b.resize(length + 30000); }},
      {"cut inside the record", [](std::vector<uint8_t>& b) { b.resize(b.size() - 5000); }},
      {"a byte appended", [](std::vector<uint8_t>& b) { b.push_back(0); }},
      {"a document byte changed", [&](std::vector<uint8_t>& b) { b[static_cast<size_t>(d.Slot(1).DocumentOffset) + 7] ^= 1; }},
      {"a record byte changed", [](std::vector<uint8_t>& b) { b[b.size() - 82202 + 1058 + 3] ^= 0x20; }},
      {"the program length changed", [](std::vector<uint8_t>& b) { b[b.size() - 82202 + 1027] ^= 1; }},
  };
  for (const Case& c : cases) {
    // Every row starts from the intact bytes, so the damage of one does not carry over to the
    // next.
    std::vector<uint8_t> b = good;
    c.damage(b);
    const fs::path copy = folder / "copy.EXE";
    WriteAll(copy, b);
    const TBundleCheck check = CheckProgramBundle(copy.string());
    // Damaged and not Ordinary: bytes still follow the program, so the copy must not start as if
    // it were the plain program.
    EXPECT_EQ(check.State, TBundleState::Damaged) << c.why;
    EXPECT_FALSE(check.Problem.empty()) << c.why;
  }
  // A copy cut right after the program is the plain program again.
  std::vector<uint8_t> plain(good.begin(), good.begin() + static_cast<long>(length));
  WriteAll(folder / "plain.EXE", plain);
  EXPECT_EQ(CheckProgramBundle((folder / "plain.EXE").string()).State, TBundleState::Ordinary);
  // The intact copy keeps its password as a hash.
  const TBundleCheck intact = CheckProgramBundle(built.string());
  ASSERT_EQ(intact.State, TBundleState::Bundle);
  EXPECT_TRUE(PasswordMatches(intact.Info.Password, "Open7"));
  EXPECT_FALSE(PasswordMatches(intact.Info.Password, "open7"));
  EXPECT_EQ(std::string(good.begin(), good.end()).find("Open7"), std::string::npos);
}

TEST_F(DistributableBuild, PackagedDocumentOfTheProgramInUseIsRead) {
  TDistributableInfo d = Slots();
  ASSERT_TRUE(Build(d));
  const fs::path built = folder / "out" / "PUMP.EXE";
  const TBundleCheck c = CheckProgramBundle(built.string());
  ASSERT_EQ(c.State, TBundleState::Bundle);
  // ReadPackagedDocument takes the record, the file and the slot number from this shared state, so
  // it is set here and put back at the end.
  TDistributableState saved = Distributable();
  Distributable().Info = c.Info;
  Distributable().ProgramFile = built.string();
  struct Case { int no; std::vector<uint8_t> want; const char* why; };
  // An example of stepping down: from slot 50 the search passes the empty slots 49 to 4 and stops
  // at slot 3. A separator counts as no document, so slot 2 leads on to slot 1.
  const Case cases[] = {{1, ReadAll(doc1), "slot 1"},
                        {3, ReadAll(doc2), "slot 3"},
                        {2, ReadAll(doc1), "a separator steps down to slot 1"},
                        {50, ReadAll(doc2), "an empty slot steps down to the nearest lower document"}};
  for (const Case& k : cases) {
    Distributable().ProgramNo = k.no;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadPackagedDocument(bytes)) << k.why;
    EXPECT_EQ(bytes, k.want) << k.why;
  }
  Distributable() = saved;
}

TEST_F(DistributableBuild, AStartupFigureIsPackagedWhole) {
  const fs::path jpg = folder / "start.JPG";
  WriteAll(jpg, std::vector<uint8_t>(777, 0x5A));
  TDistributableInfo d = Slots();
  d.StartupKind = 4;
  d.StartupText = jpg.string();
  TBuildRequest req;
  req.ProgramFile = program;
  req.TargetName = (folder / "FIG.EXE").string();
  req.FigureFile = jpg.string();
  std::string message;
  ASSERT_TRUE(BuildDistributable(req, d, message)) << message;
  const std::vector<uint8_t> b = ReadAll(folder / "FIG.EXE");
  // The documents start right after all 777 bytes of the figure; without a figure the distance
  // would be 4.
  EXPECT_EQ(d.Slot(1).DocumentOffset, d.FigureOffset + 777);
  EXPECT_EQ(b[static_cast<size_t>(d.FigureOffset)], 0x5A);
  // A figure that is not there: the four zero bytes, the kind kept.
  TDistributableInfo missing = Slots();
  missing.StartupKind = 2;
  req.FigureFile = (folder / "none.BMP").string();
  req.TargetName = (folder / "NOFIG.EXE").string();
  ASSERT_TRUE(BuildDistributable(req, missing, message)) << message;
  // A figure that cannot be found does not stop the build; the block shrinks to its four zero
  // bytes and the documents follow as usual.
  EXPECT_EQ(missing.Slot(1).DocumentOffset, missing.FigureOffset + 4);
  EXPECT_EQ(missing.StartupKind, 2);
}

TEST_F(DistributableBuild, AFailedBuildLeavesNoProgram) {
  TDistributableInfo d = Slots();
  // The first document is still there, so a single one that cannot be read is enough to fail the
  // whole build.
  d.Slot(3).FileName = (folder / "gone.KOV").string();
  TBuildRequest req;
  req.ProgramFile = program;
  req.TargetName = (folder / "BAD.EXE").string();
  std::string message;
  EXPECT_FALSE(BuildDistributable(req, d, message));
  // The message has to name the document, since up to 100 slots may be filled.
  EXPECT_NE(message.find("gone.KOV"), std::string::npos) << message;
  EXPECT_FALSE(fs::exists(folder / "BAD.EXE"));
  // Neither the program nor the file under its temporary name may remain.
  EXPECT_FALSE(fs::exists(folder / "BAD.EXE.part"));
}

// A program without a document would only tell, when started, that it cannot
// find its own document: such a build is refused before anything is written.
TEST_F(DistributableBuild, ABuildWithoutADocumentIsRefused) {
  struct TCase {
    std::vector<std::string> files;  // slot 1 on; "-" a separator
    const char* why;
  };
  const TCase cases[] = {{{}, "every slot empty"},
                         {{"-", "-"}, "separators only"},
                         {{"", "-", ""}, "an empty slot 1 and a separator"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.why);
    TDistributableInfo d;
    ClearStandAlone(d);
    // The list counts from 0 and the slots from 1.
    for (size_t i = 0; i < c.files.size(); ++i) d.Slot(static_cast<int>(i) + 1).FileName = c.files[i];
    TBuildRequest req;
    req.ProgramFile = program;
    req.TargetName = (folder / "EMPTY.EXE").string();
    std::string message;
    EXPECT_FALSE(BuildDistributable(req, d, message));
    EXPECT_NE(message.find("no document"), std::string::npos) << message;
    EXPECT_NE(message.find("EMPTY.EXE"), std::string::npos) << message;
    EXPECT_FALSE(fs::exists(folder / "EMPTY.EXE"));
    EXPECT_FALSE(fs::exists(folder / "EMPTY.EXE.part"));
  }
  // One document anywhere is enough.
  TDistributableInfo one;
  ClearStandAlone(one);
  // Slot 7 with all the slots before it empty: the search for a document must not stop at the
  // first empty slot.
  one.Slot(7).FileName = doc2.string();
  ASSERT_TRUE(Build(one));
}

// ---- The set-up dialog's decisions --------------------------------------------------

TEST(DistributableSetup, OpeningValuesForTheDocument) {
  const TSetupOpening o = SetupOpening("/WORK/PUMP.KOV");
  EXPECT_EQ(o.ExeName, "/WORK/PUMP.EXE");
  EXPECT_EQ(o.MenuText, "PUMP");
  EXPECT_EQ(o.FileName, "/WORK/PUMP.KOV");
  EXPECT_FALSE(o.CompressedWarning);
  // Two rules meet in this name: the program's name is cut at the first point, giving pump, while
  // the document's name loses just its last extension, giving pump.v2.
  const TSetupOpening z = SetupOpening("/WORK/pump.v2.koz");
  EXPECT_TRUE(z.CompressedWarning);
  EXPECT_EQ(z.ExeName, "/WORK/pump.EXE");
  EXPECT_EQ(z.FileName, "/WORK/pump.v2.KOV");
  EXPECT_EQ(MenuTextForDocument("/a/Fan.kov.bak"), "Fan");
  // A document saved with a lower-case extension is found as it is named.
  EXPECT_EQ(SetupOpening("/work/pump.kov").FileName, "/work/pump.kov");
  EXPECT_EQ(SetupOpening("/work/Pump.Kov").FileName, "/work/Pump.Kov");
  // A document whose name the file system holds with an accent (UTF-8)
  // offers its names in the program's text: "PÃ¼mpe", not "PÃƒÂ¼mpe".
  const TSetupOpening a = SetupOpening("/t/d\xC3\xA9/P\xC3\xBCmpe.KOV");
  EXPECT_EQ(a.ExeName, "/t/d\xE9/P\xFCmpe.EXE");
  EXPECT_EQ(a.FileName, "/t/d\xE9/P\xFCmpe.KOV");
  EXPECT_EQ(a.MenuText, "P\xFCmpe");
}

// The document's name comes as the file system holds it (UTF-8); the boxes
// show the program's text. Taken as it was, "Pumpe \xE9" opened as
// "Pumpe \xC3\xA9" in the EXE name and the menu text.
TEST(DistributableSetup, OpeningValuesOfAnAccentedDocumentName) {
  kovtest::TTempFolder folder("setup");
  const std::string dir = (folder / "dist \xC3\xA4").string();  // "dist ä" as UTF-8
  std::filesystem::create_directory(dir);
  const std::string doc = dir + "/Pumpe \xC3\xA9.KOV";            // "Pumpe é.KOV"
  WriteAll(doc, {1, 2, 3});
  const std::string dirText = FileNameText(dir);
  // The expected names hold one byte for the accented letter, where the name handed over has two.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {SetupOpening(doc).ExeName, dirText + "/Pumpe \xE9.EXE"},
      {SetupOpening(doc).FileName, dirText + "/Pumpe \xE9.KOV"},
      {SetupOpening(doc).MenuText, "Pumpe \xE9"},
      {SetupOpening("/w/\xC3\xBC.kov").MenuText, "\xFC"},
  };
  for (const auto& [got, want] : cases) EXPECT_EQ(got, want);
  // The slot of the document is committed: its name still finds the file.
  TDistributableInfo d;
  ClearStandAlone(d);
  TSlotBoxes b = ShowSlot(d, 1);
  // Uses the offered name exactly as the dialog would, to show that what the box displays leads
  // back to the file.
  b.FileName = SetupOpening(doc).FileName;
  b.MenuText = SetupOpening(doc).MenuText;
  EXPECT_TRUE(CommitSlot(d, 1, b));
  // Turning the stored text into a file name must give the original UTF-8 bytes again, or the
  // build would look for another file.
  EXPECT_EQ(TextFileName(d.Slot(1).FileName), doc);
}

// A slot's document is named in the program's text (the box, the record):
// it is looked for, and packaged, by the file system's name made from it.
// Letters whose Windows-1252 bytes read as UTF-8 ("\xC3\xA9") were taken for
// "\xE9" and the document "\xC3\x83\xC2\xA9.KOV" was not found.
TEST(DistributableSetup, ASlotsDocumentIsFoundByItsLetters) {
  kovtest::TTempFolder folder("slotnames");
  const struct {
    std::string typed, onDisk;
  } cases[] = {
      {"W\xE4rme.KOV", "W\xC3\xA4rme.KOV"},
      {"\xC3\xA9.KOV", "\xC3\x83\xC2\xA9.KOV"},
      {"Messung \xDC\xB0" "C.KOV", "Messung \xC3\x9C\xC2\xB0" "C.KOV"},
      {"Ma\xDF\xB2.KOV", "Ma\xC3\x9F\xC2\xB2.KOV"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.onDisk);
    WriteAll((folder / c.onDisk).string(), {1, 2, 3});
    TDistributableInfo d;
    ClearStandAlone(d);
    TSlotBoxes b = ShowSlot(d, 1);
    b.FileName = FileNameText(folder.Path().string()) + "/" + c.typed;
    // A true result already means that the file was found, since a name that leads to no file is
    // refused.
    EXPECT_TRUE(CommitSlot(d, 1, b));
    EXPECT_EQ(TextFileName(d.Slot(1).FileName), (folder / c.onDisk).string());
  }
}

TEST(DistributableSetup, CommittingSlots) {
  kovtest::TTempFolder folder("setup");
  const std::string doc = (folder / "A.KOV").string();
  WriteAll(doc, {1, 2, 3});
  TDistributableInfo d;
  ClearStandAlone(d);
  TSlotBoxes b = ShowSlot(d, 1);
  // The flags are numbered from 1 and this array from 0, hence the - 1.
  EXPECT_TRUE(b.Flags[dfEquationsReadOnly - 1]);
  EXPECT_FALSE(b.Flags[dfMaximize - 1]);
  EXPECT_FALSE(b.FlagsEnabled6);
  // Leading blanks in the file name and the menu text are dropped on commit. The help file is
  // changed to its relative form at the same time.
  b.FileName = "  " + doc;
  b.MenuText = "  Pump";
  b.HelpFile = "/TOOLS/HELP/P.HLP";
  b.Flags[dfFitDiagram - 1] = true;  // without CB5 it cannot stay
  ASSERT_TRUE(CommitSlot(d, 1, b));
  EXPECT_EQ(d.Slot(1).FileName, doc);
  EXPECT_EQ(d.Slot(1).MenuText, "Pump");
  EXPECT_EQ(d.Slot(1).HelpFile, "../HELP/P.HLP");
  EXPECT_FALSE(d.Slot(1).Flag(dfFitDiagram));
  // A name that is not found leaves the slot as it was, silently.
  TSlotBoxes missing = b;
  missing.FileName = (folder / "none.KOV").string();
  missing.MenuText = "Other";
  // The slot is left alone as a whole: the new menu text was valid in itself, but is not stored
  // without its document.
  EXPECT_FALSE(CommitSlot(d, 1, missing));
  EXPECT_EQ(d.Slot(1).MenuText, "Pump");
  // A separator is stored; an empty name empties the slot.
  TSlotBoxes sep;
  sep.FileName = "-";
  EXPECT_TRUE(CommitSlot(d, 2, sep));
  EXPECT_EQ(d.Slot(2).FileName, "-");
  TSlotBoxes empty;
  // Boxes with nothing in them clear the slot completely, and its flags return to their defaults
  // whatever the boxes held.
  EXPECT_TRUE(CommitSlot(d, 1, empty));
  EXPECT_TRUE(d.Slot(1).FileName.empty());
  EXPECT_TRUE(d.Slot(1).MenuText.empty());
  EXPECT_TRUE(d.Slot(1).Flag(dfEquationsVisible));
}

TEST(DistributableSetup, BrowsedFilesFillConsecutiveSlots) {
  kovtest::TTempFolder folder("browse");
  std::vector<std::string> files;
  for (const char* n : {"A.KOV", "B.KOV", "C.KOV"}) {
    files.push_back((folder / n).string());
    WriteAll(files.back(), {1});
  }
  TDistributableInfo d;
  ClearStandAlone(d);
  TSlotBoxes offered = ShowSlot(d, 5);
  // The files go into slots 5, 6 and 7 in the order given, but the result is the slot the filling
  // started from.
  EXPECT_EQ(FillSlotsFromFiles(d, 5, files, offered), 5);
  EXPECT_EQ(d.Slot(5).MenuText, "A");
  EXPECT_EQ(d.Slot(6).MenuText, "B");
  EXPECT_EQ(d.Slot(7).MenuText, "C");
  // Past slot 100 every choice lands in slot 100; the last one remains.
  EXPECT_EQ(FillSlotsFromFiles(d, 99, files, offered), 99);
  EXPECT_EQ(d.Slot(99).MenuText, "A");
  EXPECT_EQ(d.Slot(100).MenuText, "C");
}

TEST(DistributableSetup, ReorderListAndItsApplication) {
  TDistributableInfo d;
  ClearStandAlone(d);
  d.Slot(1).FileName = "/w/A.KOV";
  d.Slot(1).MenuText = "Alpha";
  d.Slot(2).FileName = "/w/B.KOV";  // no menu text: not listed
  d.Slot(3).FileName = "-";
  d.Slot(4).FileName = "/w/C.KOV";
  d.Slot(4).MenuText = "Gamma";
  d.Slot(4).SetFlag(dfPlotsMenu, false);
  const std::vector<TReorderLine> menus = ReorderLines(d, false);
  // Four slots are filled but three are listed: slot 2 has a document without a menu text, and
  // separators are listed without one.
  ASSERT_EQ(menus.size(), 3u);
  EXPECT_EQ(menus[1].Text, "-");
  const std::vector<TReorderLine> files = ReorderLines(d, true);
  EXPECT_EQ(files[0].Text, "/w/A.KOV");
  EXPECT_EQ(files[1].Text, "-");  // a separator shows "-" either way
  // Gamma first, the separator deleted: the unlisted slot 2 is cleared too.
  ApplyReorder(d, {4, 1});
  EXPECT_EQ(d.Slot(1).MenuText, "Gamma");
  EXPECT_FALSE(d.Slot(1).Flag(dfPlotsMenu));
  EXPECT_EQ(d.Slot(2).MenuText, "Alpha");
  EXPECT_EQ(d.Slot(2).FileName, "/w/A.KOV");
  EXPECT_TRUE(d.Slot(3).FileName.empty());
  EXPECT_TRUE(d.Slot(4).FileName.empty());
  EXPECT_TRUE(d.Slot(4).Flag(dfPlotsMenu));
}

TEST(DistributableSetup, PasswordEntryPhases) {
  using O = TPasswordEntry;
  // The last field is the phase after the step, because an outcome alone does not show whether the
  // next text counts as a first or a second entry.
  struct Step { const char* typed; O::TOutcome outcome; bool firstPhaseAfter; };
  struct Case { bool confirm; std::vector<Step> steps; const char* why; };
  const Case cases[] = {
      {false, {{"abc", O::Accepted, true}}, "entry mode takes any allowed text"},
      {false, {{"a b", O::Refused, true}, {"a}", O::Refused, true}}, "blanks and } are refused"},
      {true, {{"Abc", O::SecondEntry, false}, {"Abc", O::Accepted, false}}, "confirmed"},
      {true, {{"Abc", O::SecondEntry, false}, {"abc", O::Differ, true}, {"x", O::SecondEntry, false}},
       "a second entry differing in case starts over"},
      {true, {{"Abc", O::SecondEntry, false}, {"A c", O::Refused, true}}, "a refused second entry returns to the first"},
  };
  for (const Case& c : cases) {
    // One entry object serves all the steps of a case, since it remembers the first text and the
    // phase from one call to the next.
    TPasswordEntry e(c.confirm);
    for (const Step& s : c.steps) {
      EXPECT_EQ(e.Submit(s.typed), s.outcome) << c.why << ": " << s.typed;
      // A refused or differing second entry returns to the first phase, so the user has to type
      // both again; an accepted one leaves the phase where it was.
      EXPECT_EQ(e.FirstPhase(), s.firstPhaseAfter) << c.why << ": " << s.typed;
    }
  }
  TPasswordEntry e(true);
  EXPECT_EQ(e.Caption(), "Enter Password (case-sensitive)");
  e.Submit("x");
  EXPECT_EQ(e.Caption(), "Re-enter Password for confirmation");
}

// ---- Notice and zip ------------------------------------------------------------------

TEST(DistributableFiles, LibraryFoldersAreCopiedWithoutOverwriting) {
  kovtest::TTempFolder folder("userlib");
  const fs::path lib = folder / "USERLIB";
  fs::create_directories(lib / "Pumps" / "Curves");
  fs::create_directories(lib / "Pumps" / "v1.0");  // a "." in the name: not found
  fs::create_directories(lib / ".hidden");
  WriteAll(lib / "Pumps" / "pump.lib", {1});
  WriteAll(lib / "Pumps" / "Curves" / "c.txt", {2});
  WriteAll(lib / "Pumps" / "v1.0" / "old.lib", {3});
  // Two folders fail to appear for the same reason, a point in the name: the hidden one here and
  // v1.0 one level down.
  EXPECT_EQ(LibrarySubfolders(lib.string()), std::vector<std::string>{"Pumps"});
  const fs::path to = folder / "out" / "USERLIB" / "Pumps";
  fs::create_directories(to.parent_path());
  fs::create_directories(to);
  WriteAll(to / "pump.lib", {9});  // already there: kept and not listed
  std::vector<std::string> copied, created;
  EXPECT_TRUE(CopyDirectory((lib / "Pumps").string(), to.string(), copied, created));
  EXPECT_EQ(ReadAll(to / "pump.lib"), std::vector<uint8_t>{9});
  // The list holds what this call created and not what it found. The zip step later removes the
  // files it is given, so the user's own pump.lib must not be in it.
  EXPECT_EQ(copied, std::vector<std::string>{(to / "Curves" / "c.txt").string()});
  EXPECT_EQ(created, std::vector<std::string>{(to / "Curves").string()});
  EXPECT_FALSE(fs::exists(to / "v1.0"));
}

// A library that lacks some entries still serves the side whose entries are
// all there: without the unpacking entries archives are still packed (the
// set-up dialog offers "Create Zip file"), and the other way round.
TEST(DistributableFiles, EachSideOfTheZipLibraryIsOfferedOnItsOwn) {
  // Only its address is used, as an entry that is not null; nothing is called through it.
  static int present = 0;
  const struct {
    const char* missing;
    bool pack, unpack;
  } cases[] = {
      {"", true, true},
      {"zip_fopen_index", true, false},
      {"zip_fread", true, false},
      {"zip_source_file", false, true},
      {"zip_file_add", false, true},
      {"zip_open", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.missing);
    // Looks up names as a library loader would and fails for just the one of this row; the empty
    // name matches none, so all entries are present.
    const TZipLibrary z = ResolveZipEntries([&](const char* name) -> void* {
      return std::string(name) == c.missing ? nullptr : &present;
    });
    EXPECT_EQ(CanPackWith(z), c.pack);
    EXPECT_EQ(CanUnpackWith(z), c.unpack);
  }
}

TEST(DistributableFiles, ZipStepPacksThenRemovesWhatItPacked) {
  if (!ZipAvailable()) GTEST_SKIP() << "no zip library";
  kovtest::TTempFolder folder("zip");
  const fs::path out = folder / "out";
  fs::create_directories(out / "USERLIB" / "Pumps");
  const fs::path target = out / "PUMP.EXE";
  WriteAll(target, std::vector<uint8_t>(1000, 7));
  WriteAll(out / "USERLIB" / "Pumps" / "p.lib", {1, 2});
  WriteAll(out / "keep.txt", {3});
  const fs::path exeDir = folder / "exe";
  fs::create_directories(exeDir);
  // The library file and the folders are passed on as the copy step lists them, the outer folder
  // before the inner one. Both must be gone afterwards, so they cannot simply be removed in the
  // order given.
  ASSERT_TRUE(ZipDistributable(target.string(), exeDir.string(),
                               {(out / "USERLIB" / "Pumps" / "p.lib").string()},
                               {(out / "USERLIB").string(), (out / "USERLIB" / "Pumps").string()}));
  EXPECT_TRUE(fs::exists(exeDir / "PUMP.EXE"));  // a copy beside the program
  EXPECT_FALSE(fs::exists(target));
  EXPECT_FALSE(fs::exists(out / "USERLIB"));
  EXPECT_FALSE(fs::exists(out / "myFiles.txt"));
  // This file lies beside the others but was not handed over, so it is neither packed nor removed.
  EXPECT_TRUE(fs::exists(out / "keep.txt"));
  const TZipLibrary* zl = ZipLibrary();
  int error = 0;
  // Read through the same table of entries the program uses, so the test needs no link to the zip
  // library of its own.
  zip_t* z = zl->Open((out / "PUMP.zip").c_str(), ZIP_RDONLY, &error);
  ASSERT_NE(z, nullptr);
  std::vector<std::string> names;
  for (zip_int64_t i = 0; i < zl->NumEntries(z, 0); ++i) {
    zip_stat_t st;
    zl->StatInit(&st);
    ASSERT_EQ(zl->StatIndex(z, static_cast<zip_uint64_t>(i), 0, &st), 0);
    names.push_back(st.name);
    if (names.back() == "PUMP.EXE") {
      EXPECT_EQ(st.size, 1000u);
    }
  }
  // Closes the archive without writing anything, which is enough after reading.
  zl->Discard(z);
  // Sorted because the order inside the archive does not matter. The names are relative to the
  // program's folder, so unpacking restores the library folders beside the program.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"PUMP.EXE", "USERLIB/Pumps/p.lib"}));
}
