// Memory blocks, string values, text routines and the file search along the
// search folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "core/Globals.h"
#include "core/CoreHooks.h"
#include "app/Workspace.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/StatementText.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "TestTempFolder.h"
#include "core/WorkspaceState.h"

using namespace kov;
namespace fs = std::filesystem;

namespace {

class TextUtilTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kov::Run.ErrorCode = 0;
    kov::Run.MessageParams[1] = "untouched";
    Settings.ListSeparator = ',';
  }
  void TearDown() override {
    kov::Run.ErrorCode = 0;
    Settings.ListSeparator = ',';
  }
};

}  // namespace

TEST_F(TextUtilTest, HandlesAllocateZeroedBlocksAndReportOutOfMemory) {
  THandle h = NewHandle(16);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->Bytes.size(), 16u);
  EXPECT_TRUE(std::all_of(h->Bytes.begin(), h->Bytes.end(), [](uint8_t b) { return b == 0; }));
  DisposeHandle(h);
  EXPECT_EQ(h, nullptr);
  DisposeHandle(h);  // a null handle is allowed
  EXPECT_EQ(kov::Run.ErrorCode, 0);

  kov::Run.BatchMode = true;  // the message goes to the run log, no box
  for (int64_t size : {int64_t(-1), int64_t(1) << 62}) {
    kov::Run.ErrorCode = 0;
    EXPECT_EQ(NewHandle(size), nullptr) << size;
    EXPECT_EQ(kov::Run.ErrorCode, 75) << size;
  }
  kov::Run.ErrorCode = 0;
  EXPECT_EQ(SafeGetMem(int64_t(1) << 62), nullptr);
  EXPECT_EQ(kov::Run.ErrorCode, 75);
  kov::Run.ErrorCode = 0;
  void* p = SafeGetMem(8);
  EXPECT_NE(p, nullptr);
  FreeMem(p);
  EXPECT_EQ(p, nullptr);
  kov::Run.BatchMode = false;
}

TEST_F(TextUtilTest, DisposeChainFreesEveryNode) {
  struct Node {
    double Value;
    Node* Next;
  };
  Node* head = new Node{1, new Node{2, new Node{3, nullptr}}};
  DisposeChain(head);
  EXPECT_EQ(head, nullptr);
}

TEST_F(TextUtilTest, ClipboardText) {
  THeadlessInterface ui;
  SetUserInterface(&ui);
  EXPECT_FALSE(CopyTextToClipboard(""));
  EXPECT_TRUE(CopyTextToClipboard("x = 3"));
  EXPECT_EQ(ui.ClipboardText(), "x = 3");
  SetUserInterface(nullptr);
}

TEST_F(TextUtilTest, StringConstantsKeepThePlaceholderAndIgnoreCase) {
  // The values below are new to the list, however often the test runs.
  Workspace.StringConstants.Clear();
  EXPECT_EQ(GetStringConstant(1), "??");
  EXPECT_EQ(GetStringConstant(0), "??");
  EXPECT_EQ(GetStringConstant(Workspace.StringConstants.Count() + 1), "??");
  EXPECT_EQ(GetStringConstant(-5), "??");
  EXPECT_EQ(AddStringConstant("??"), 1) << "the placeholder is entry 1";

  const int before = Workspace.StringConstants.Count();
  const int i = AddStringConstant("abc_textutil");
  EXPECT_EQ(i, before + 1);
  EXPECT_EQ(AddStringConstant("abc_textutil"), i) << "an equal text is found";
  const int j = AddStringConstant("Abc_TextUtil");
  EXPECT_EQ(j, i + 1) << "another letter case is another value";
  EXPECT_EQ(GetStringConstant(i), "abc_textutil") << "the first value keeps its text";
  EXPECT_EQ(Workspace.StringConstants.IndexOf("ABC_TEXTUTIL"), i) << "names are found in any case";
  const int q = AddStringConstant("'quoted_textutil'");
  EXPECT_EQ(GetStringConstant(q), "'quoted_textutil'") << "stored unchanged";
  EXPECT_NE(AddStringConstant("quoted_textutil"), q);
  std::string s;
  GetStringConstant(j, s);
  EXPECT_EQ(s, "Abc_TextUtil");
}

TEST_F(TextUtilTest, ResolveStringVar) {
  InitProblems();
  ASSERT_NE(Workspace.CurrentProblem, nullptr);
  // Without variables: labels stay, "-" is empty, an unknown string variable is empty.
  std::string r;
  ResolveStringVar("Label", 0, false, r);
  EXPECT_EQ(r, "Label");
  ResolveStringVar("-", 0, false, r);
  EXPECT_EQ(r, "");
  ResolveStringVar("nothere$", 0, false, r);
  EXPECT_EQ(r, "");
  ResolveStringVar("$", 0, false, r);
  EXPECT_EQ(r, "$") << "a lone $ is no variable name";
  ResolveStringVar("T\\sub\\{K}", 0, true, r);
  EXPECT_EQ(r, "T");
  ResolveStringVar(std::string(40, 'n'), 0, false, r);
  EXPECT_EQ(r.size(), 30u);

  // A local of a user routine goes through the installed lookup.
  static int hello = 0;
  hello = AddStringConstant("Hello_resolve");
  CoreHooks().StringVarLookup = [](const std::string& name, int routine, Extended& value) {
    if (routine != 7) return false;
    if (name == "s$") value = hello;
    else if (name == "p$") value = 1;      // the placeholder keeps the name
    else if (name == "big$") value = 1E9;  // out of range keeps the name
    else return false;
    return true;
  };
  ResolveStringVar("s$", 7, false, r);
  EXPECT_EQ(r, "Hello_resolve");
  ResolveStringVar("p$", 7, false, r);
  EXPECT_EQ(r, "p$");
  ResolveStringVar("big$", 7, false, r);
  EXPECT_EQ(r, "big$");
  ResolveStringVar("q$", 7, false, r);
  EXPECT_EQ(r, "");
  CoreHooks().StringVarLookup = nullptr;
  ResolveStringVar("s$", 7, false, r);
  EXPECT_EQ(r, "") << "no lookup installed: not found";
}

TEST_F(TextUtilTest, ReplaceAll) {
  std::string s = "aabb";
  ReplaceAllText("ab", "a", s);
  EXPECT_EQ(s, "aa") << "each search starts again from the beginning";
  s = "xx";
  ReplaceAllShort("x", "yyy", s, 4);
  EXPECT_EQ(s, "yyyy") << "cut to 4 after each replacement";
  s = "aba";
  ReplaceAllText("a", "aa", s);
  EXPECT_EQ(s, "aabaa") << "a replacement holding the search text ends";
  s = "abc";
  ReplaceAllText("", "x", s);
  EXPECT_EQ(s, "abc");
  s = "x^2 + x^2";
  ReplaceAllText("X", "y", s);
  EXPECT_EQ(s, "x^2 + x^2") << "case-sensitive";

  std::string r;
  ReplaceAllNoCase("a", "aa", "AbA", r);
  EXPECT_EQ(r, "aabaa");
  ReplaceAllNoCase("SIN", "sin", "Sin(x)+sIn(y)", r);
  EXPECT_EQ(r, "sin(x)+sin(y)");
  ReplaceAllNoCase("q", "z", "abc", r);
  EXPECT_EQ(r, "abc");
}

TEST_F(TextUtilTest, Quotes) {
  struct Case { const char* in; const char* out; int error; } cases[] = {
      {"'it''s'", "its", 343}, {"'abc'", "abc", 0}, {"abc", "abc", 0}, {"'a", "a", 343},
  };
  for (auto c : cases) {
    kov::Run.ErrorCode = 0;
    kov::Run.MessageParams[1] = "untouched";
    std::string s = c.in;
    RemoveQuotes(s);
    EXPECT_EQ(s, c.out) << c.in;
    EXPECT_EQ(kov::Run.ErrorCode, c.error) << c.in;
    if (c.error) {
      EXPECT_EQ(kov::Run.MessageParams[1], "") << c.in;
    }
  }
  std::string r;
  StripQuotes("'abc'", r);
  EXPECT_EQ(r, "abc");
  StripQuotes("'abc", r);
  EXPECT_EQ(r, "'abc");
  StripQuotes("'", r);
  EXPECT_EQ(r, "'");
}

TEST_F(TextUtilTest, MaskQuotedChar) {
  const std::string text = "f('a,b', c)";
  struct Case { int pos; bool masked; } cases[] = {
      {5, true},   // the comma inside the literal
      {3, true},   // the opening quote itself
      {7, true},   // the closing quote
      {8, false},  // the comma after the literal
      {1, false},  // before any quote
  };
  for (auto c : cases) {
    std::string s = text;
    EXPECT_EQ(MaskQuotedChar(s, c.pos), c.masked) << c.pos;
    EXPECT_EQ(s[c.pos - 1] == static_cast<char>(160), c.masked) << c.pos;
  }
  std::string s = "'a' ; 'b;c'";
  EXPECT_FALSE(MaskQuotedChar(s, 5));
  EXPECT_TRUE(MaskQuotedChar(s, 9));
  s = "no quotes; here";
  EXPECT_FALSE(MaskQuotedChar(s, 10));
  EXPECT_FALSE(MaskQuotedChar(s, 0));
  EXPECT_FALSE(MaskQuotedChar(s, 99));
}

TEST_F(TextUtilTest, BlanksBracketsAndMarkup) {
  std::string s = " a b  c ";
  RemoveBlanks(s);
  EXPECT_EQ(s, "abc");
  std::string r;
  StripBrackets("[m/s]", r);
  EXPECT_EQ(r, "m/s");
  StripBrackets("m/s", r);
  EXPECT_EQ(r, "m/s");
  StripBrackets("[", r);
  EXPECT_EQ(r, "");
  struct Case { const char* in; const char* out; } cases[] = {
      {"x\\alpha\\_2", "x_2"}, {"a{note}b", "ab"},     {"a\\b", "a\\b"},
      {"a{b", "a{b"},          {"\\x\\y{z}w", "yw"},   {"a{1}{2}", "a{2}"},
  };
  for (auto c : cases) EXPECT_EQ(StripNameMarkup(c.in), c.out) << c.in;
  EXPECT_EQ(StripNameMarkup(std::string(40, 'x')).size(), 30u);
}

TEST_F(TextUtilTest, GetNextToken) {
  std::string s = "  a[1, 2] = 'x y'";
  std::string t;
  GetNextToken(s, t);
  EXPECT_EQ(t, "a[1, 2]") << "the blank inside the brackets does not split";
  EXPECT_EQ(s, "= 'x y'");
  GetNextToken(s, t);
  EXPECT_EQ(t, "");
  EXPECT_EQ(s, "'x y'");
  GetNextToken(s, t);
  EXPECT_EQ(t, "'x y'") << "the blank inside quotes does not split";
  EXPECT_EQ(s, "");

  s = "nodelimiters";
  GetNextToken(s, t);
  EXPECT_EQ(t, "nodelimiters");
  EXPECT_EQ(s, "");

  struct Case { const char* in; const char* token; const char* rest; } cases[] = {
      {"a;b", "a", "b"},     {"a:b", "a", "b"},   {"a\tb", "a", "b"},
      {"a\nb", "a", "b"},    {"a,b", "a", "b"},   {"a\rb c", "a\rb", "c"},
      {"x[1;2] y", "x[1;2]", "y"},
  };
  for (auto c : cases) {
    s = c.in;
    GetNextToken(s, t);
    EXPECT_EQ(t, c.token) << c.in;
    EXPECT_EQ(s, c.rest) << c.in;
  }
  Settings.ListSeparator = ';';
  s = "a,b c";
  GetNextToken(s, t);
  EXPECT_EQ(t, "a,b") << "',' is no delimiter when the list separator is ';'";
}

TEST_F(TextUtilTest, CompareArrayNamesOrdersSubscriptsNumerically) {
  std::vector<std::string> names = {"T[2]", "T[10]", "T[1]"};
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return CompareArrayNameTexts(a, b) < 0; });
  EXPECT_EQ(names, (std::vector<std::string>{"T[1]", "T[2]", "T[10]"}));

  struct Case { const char* a; const char* b; int expected; } cases[] = {
      {"X[2]", "Y[1]", -1}, {"y[1]", "X[5]", 1},      {"x[3]", "X[3]", 0},
      {"A[1,2]", "A[1,3]", 0}, {"A[i,3]", "A[I,10]", -1}, {"A[k]", "A[2]", 0},
      {"B", "B", 0},
  };
  for (auto c : cases) EXPECT_EQ(CompareArrayNameTexts(c.a, c.b), c.expected) << c.a << " " << c.b;

  std::vector<std::string> list = {"X[10]", "X[2]"};
  EXPECT_EQ(CompareArrayNames(list, 0, 1), 1);
  EXPECT_EQ(CompareArrayNames(list, 1, 0), -1);
  EXPECT_EQ(CompareArrayNames(list, -1, 0), 0);
  EXPECT_EQ(CompareArrayNames(list, 1, 1), 0);
  EXPECT_EQ(CompareArrayNames(list, 0, 5), 0);
}

TEST_F(TextUtilTest, OrdinalComparisonsAndLetterCase) {
  EXPECT_EQ(CompareShortStrings("a", "b"), -1);
  EXPECT_EQ(CompareShortStrings("b", "a"), 1);
  EXPECT_EQ(CompareShortStrings("B", "a"), -1) << "ordinal: upper case first";
  EXPECT_EQ(CompareShortStrings("abc", "abc"), 0);
  EXPECT_EQ(CompareShortStrings("\xE9", "z"), 1) << "bytes compare as unsigned";
  EXPECT_EQ(CompareRecordNumbers({"a", 5}, {"b", 3}), 1);
  EXPECT_EQ(CompareRecordNumbers({"a", -5}, {"b", 3}), -1);
  EXPECT_EQ(CompareRecordNumbers({"a", 3}, {"b", 3}), 0);
  EXPECT_EQ(UpperCase1252("abc\xE4\xFF\x9A"), "ABC\xC4\x9F\x8A");
  EXPECT_EQ(LowerCase1252("ABC\xC4\xD7"), "abc\xE4\xD7") << "the multiplication sign stays";
  EXPECT_TRUE(SameText1252("Temp\xE9", "TEMP\xC9"));
  EXPECT_EQ(TrimText("\t a b \r\n"), "a b");
}

// Read texts come as UTF-8 and are kept in Windows-1252; a text that is not
// UTF-8 is taken byte for byte (less a byte-order mark). Plain runs are long
// here so that a character stands at every place of an eight-byte word.
TEST_F(TextUtilTest, Utf8ToTextConvertsOrKeepsTheBytes) {
  const std::string run = "0123456789abcdefghij";  // 20 plain bytes
  struct TCase {
    std::string Bytes, Text;
    const char* What;
  } const cases[] = {
      {"", "", "empty"},
      {run + run, run + run, "plain text"},
      {std::string("a\0b\x7F", 4), std::string("a\0b\x7F", 4), "NUL and DEL are plain"},
      {"\xEF\xBB\xBF" + run, run, "byte-order mark dropped"},
      {run + "\xE2\x82\xAC" + run, run + "\x80" + run, "the euro sign"},
      {run + "\xC5\xA0\xE2\x84\xA2\xC2\xA0", run + "\x8A\x99\xA0", "S caron, trade mark, no-break space"},
      {"a\xF0\x9F\x98\x80" + run, "a?" + run, "a 4-byte character outside Windows-1252"},
      {"\xC2\x81" + run, "?" + run, "a control character Windows-1252 leaves undefined"},
      {"\xC3\xA9" + run + "\xFF", "\xC3\xA9" + run + "\xFF", "not UTF-8 further on: all kept"},
      {"\xEF\xBB\xBF" + run + "\xE9t", run + "\xE9t", "not UTF-8 after a mark: the mark dropped"},
      {run + "\xC0\xAF", run + "\xC0\xAF", "overlong, 2 bytes"},
      {run + "\xE0\x80\xAF" + run, run + "\xE0\x80\xAF" + run, "overlong, 3 bytes"},
      {run + "\xF0\x80\x80\xAF", run + "\xF0\x80\x80\xAF", "overlong, 4 bytes"},
      {run + "\xED\xA0\x80", run + "\xED\xA0\x80", "a surrogate"},
      {run + "\xF4\x90\x80\x80", run + "\xF4\x90\x80\x80", "above U+10FFFF"},
      {run + "\xE2\x82", run + "\xE2\x82", "cut off at the end"},
      {run + "\x80" + run, run + "\x80" + run, "a continuation byte alone"},
      {run + "\xF8\x88\x80\x80\x80", run + "\xF8\x88\x80\x80\x80", "a 5-byte form"},
  };
  for (const TCase& c : cases) EXPECT_EQ(Utf8ToText(c.Bytes), c.Text) << c.What;
  // An e-acute (and a byte that is not UTF-8) after 0 to 17 plain bytes.
  for (size_t n = 0; n < 18; ++n) {
    const std::string lead = run.substr(0, n);
    EXPECT_EQ(Utf8ToText(lead + "\xC3\xA9" + run), lead + "\xE9" + run) << n;
    EXPECT_EQ(Utf8ToText(lead + "\xE9" + run), lead + "\xE9" + run) << n;
  }
}

// Texts for people are written as UTF-8 from Windows-1252; the five places
// Windows-1252 leaves undefined are written as "?".
TEST_F(TextUtilTest, TextToUtf8WritesEveryByteOfWindows1252) {
  const std::string run = "0123456789abcdefghij";
  struct TCase {
    std::string Text, Bytes;
  } const cases[] = {
      {"", ""},
      {std::string("a\0b\x7F", 4) + run, std::string("a\0b\x7F", 4) + run},
      {run + "\x80" + run, run + "\xE2\x82\xAC" + run},  // the euro sign
      {"\xE9t\xE9", "\xC3\xA9t\xC3\xA9"},
      {run + "\x9F\xA0\xFF", run + "\xC5\xB8\xC2\xA0\xC3\xBF"},
      {"\x81\x8D\x8F\x90\x9D" + run, "?????" + run},
  };
  for (const TCase& c : cases) EXPECT_EQ(TextToUtf8(c.Text), c.Bytes) << c.Text;
  // Every byte, after 0 to 17 plain ones, comes back from UTF-8 as it was.
  for (size_t n = 0; n < 18; ++n)
    for (int b = 1; b < 256; ++b) {
      const std::string text = run.substr(0, n) + static_cast<char>(b) + run;
      const bool undefined = b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
      EXPECT_EQ(Utf8ToText(TextToUtf8(text)), undefined ? run.substr(0, n) + "?" + run : text) << n << " " << b;
    }
}

// A file-system name becomes the program's text (Windows-1252) strictly as
// UTF-8: a character Windows-1252 lacks and a byte that is not UTF-8 each
// become "?", and FileNameUnkept names exactly those. A name written in the
// program's text becomes the file system's name by TextFileName, which
// FileNameText undoes.
TEST_F(TextUtilTest, FileSystemNamesBecomeTextStrictly) {
  const char32_t notUtf8E9 = static_cast<char32_t>(UnkeptByteBase + 0xE9);
  struct TCase {
    const char* What;
    std::string Name;  // as the file system has it
    std::string Text;
    std::u32string Unkept;
    std::string Codes;  // CodePointList of Unkept
  };
  const std::vector<TCase> cases = {
      {"ASCII", "Tank 1.txt", "Tank 1.txt", U"", ""},
      {"Windows-1252 letters", "L\xC3\xB6sung \xE2\x82\xAC.txt", "L\xF6sung \x80.txt", U"", ""},
      {"text whose bytes are UTF-8, as its file is named", "\xC3\x83\xC2\xA9.csv", "\xC3\xA9.csv", U"", ""},
      {"text whose bytes are UTF-8 (2)", "Messung \xC3\x9C\xC2\xB0" "C.txt", "Messung \xDC\xB0" "C.txt", U"", ""},
      {"a byte that is not UTF-8", "caf\xE9.txt", "caf?.txt", std::u32string(1, notUtf8E9),
       "byte E9, not UTF-8"},
      {"a cut-off UTF-8 lead", "x\xC3", "x?", std::u32string(1, UnkeptByteBase + 0xC3), "byte C3, not UTF-8"},
      {"a control character Windows-1252 leaves undefined", "a\xC2\x81.txt", "a?.txt", U"\u0081", "U+0081"},
      {"beyond Windows-1252", "\xD0\x9F\xD1\x80/\xD0\x91\xD0\xB0\xD0\xBA" "2.txt", "??/??" "?2.txt",
       U"\u041F\u0440\u0411\u0430\u043A", "U+041F, U+0440, U+0411, U+0430, U+043A"},
      {"four-byte character", "\xF0\x9F\x93\x81", "?", U"\U0001F4C1", "U+1F4C1"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(FileNameText(c.Name), c.Text) << c.What;
    EXPECT_EQ(FileNameUnkept(c.Name), c.Unkept) << c.What;
    EXPECT_EQ(CodePointList(FileNameUnkept(c.Name)), c.Codes) << c.What;
    if (c.Unkept.empty()) EXPECT_EQ(TextFileName(c.Text), c.Name) << c.What << ": back";
  }
  EXPECT_NE(UnkeptNameMessage("caf\xE9.txt", FileNameUnkept("caf\xE9.txt"), "a macro").find("byte E9, not UTF-8"),
            std::string::npos);
}

// The search-folder functions take file-system names and use them as they
// are: a file whose name is not UTF-8 is found by its own bytes, a folder so
// named is a search folder, and a name written in the program's text is
// found after TextFileName, also where its bytes happen to be UTF-8.
TEST_F(TextUtilTest, SearchFoldersUseFileSystemNamesAsTheyAre) {
  const fs::path start = fs::current_path();
  const std::vector<std::string> savedDirs = Program.SearchDirectories;
  Program.SearchDirectories.clear();
  const kovtest::TTempFolder folder("textutil_names");
  const fs::path root = folder.Path();
  const std::string utf8Dir = (root / "Mes Donn\xC3\xA9" "es").string();  // as a dialog gives it
  const std::string rawDir = (root / "Donn\xE9" "es").string();           // not UTF-8
  fs::create_directories(utf8Dir);
  fs::create_directories(rawDir);
  fs::create_directories(root / "work");
  struct TCase {
    const char* What;
    std::string Dir, Name;  // the file's folder and its name on disk
  };
  const std::vector<TCase> cases = {
      {"UTF-8 name", utf8Dir, "W\xC3\xA4rme.txt"},
      {"a name that is not UTF-8", utf8Dir, "caf\xE9.txt"},
      {"in a folder whose name is not UTF-8", rawDir, "Tank.txt"},
      {"text \"\xC3\xA9.csv\" named on disk", utf8Dir, TextFileName("\xC3\xA9.csv")},
      {"text \"Ma\xDF\xB2.txt\" named on disk", rawDir, TextFileName("Ma\xDF\xB2.txt")},
  };
  for (const TCase& c : cases) {
    { std::ofstream(fs::path(c.Dir) / c.Name) << "x"; }
    const std::string full = c.Dir + "/" + c.Name;
    fs::current_path(root / "work");
    Program.SearchDirectories.clear();
    EXPECT_TRUE(FileExistsOnPath(full)) << c.What;
    EXPECT_NE(GetFileDate(full), 0) << c.What;
    EXPECT_FALSE(FileExistsOnPath(c.Name)) << c.What << ": not in the current folder";
    AddSearchDirectory(c.Dir);
    ASSERT_EQ(Program.SearchDirectories, std::vector<std::string>{c.Dir}) << c.What;
    EXPECT_TRUE(FileExistsOnPath(c.Name)) << c.What << ": along the search folders";
    EXPECT_EQ(fs::current_path(), root / "work") << c.What;
    EXPECT_EQ(LocatedFilePath(c.Name), full) << c.What;
    EXPECT_TRUE(LocateFile("'" + c.Name + "'")) << c.What;
    EXPECT_EQ(fs::current_path(), fs::path(c.Dir)) << c.What;
  }
  // The program's text given as it is names another file: "\xC3\xA9" is
  // "Ã©" there, not the "é" of the file system's C3 A9.
  { std::ofstream(fs::path(utf8Dir) / "\xC3\xA9.csv") << "x"; }
  fs::remove(fs::path(utf8Dir) / TextFileName("\xC3\xA9.csv"));
  Program.SearchDirectories = {utf8Dir};
  fs::current_path(root / "work");
  EXPECT_FALSE(FileExistsOnPath(TextFileName("\xC3\xA9.csv")));
  fs::current_path(start);
  Program.SearchDirectories = savedDirs;
}

// Two documents in two folders, each with its own a.csv: the files a
// document names are its own, whichever was opened first, wherever the
// current folder is, and a search folder named relatively stays the folder
// it named when it was added.
TEST_F(TextUtilTest, TheOpenDocumentsFolderIsSearchedFirst) {
  const fs::path start = fs::current_path();
  const std::vector<std::string> savedDirs = Program.SearchDirectories;
  const std::string savedFolder = Workspace.Document.Folder;
  Program.SearchDirectories.clear();
  const kovtest::TTempFolder folder("textutil_document_first");
  const fs::path root = folder.Path();
  for (const char* d : {"d1", "d2", "d2/sub", "work"}) fs::create_directories(root / d);
  for (const char* d : {"d1", "d2", "work"}) std::ofstream(root / d / "a.csv") << d;
  std::ofstream(root / "d1" / "only1.csv") << "1";
  std::ofstream(root / "d2" / "sub" / "s.csv") << "s";

  fs::current_path(root);
  AddSearchDirectory("d1");  // relative: the folder it names now
  ASSERT_EQ(Program.SearchDirectories, std::vector<std::string>{(root / "d1").string()});
  NoteDocumentFolder((root / "d1" / "plain.txt").string());
  NoteDocumentFolder("d2/imp.txt");
  EXPECT_EQ(Workspace.Document.Folder, (root / "d2").string());
  EXPECT_EQ(Program.SearchDirectories,
            (std::vector<std::string>{(root / "d2").string(), (root / "d1").string()}));
  fs::current_path(root / "work");
  EXPECT_EQ(LocatedFilePath("a.csv"), (root / "d2" / "a.csv").string()) << "beside the document, not here";
  EXPECT_EQ(LocatedFilePath("'only1.csv'"), (root / "d1" / "only1.csv").string()) << "then the search folders";
  EXPECT_EQ(LocatedFilePath("sub/s.csv"), (root / "d2" / "sub" / "s.csv").string());
  EXPECT_EQ(fs::current_path(), root / "work") << "looking moves no folder";
  EXPECT_TRUE(LocateFile("a.csv"));
  EXPECT_EQ(fs::current_path(), root / "d2") << "LocateFile makes the folder of its hit current";
  {
    const TCurrentFolderKept kept;
    fs::current_path(root / "d1");
  }
  EXPECT_EQ(fs::current_path(), root / "d2") << "a kept folder comes back";
  // A document without a file has no folder of its own: here first.
  Workspace.Document.Folder.clear();
  fs::current_path(root / "work");
  EXPECT_EQ(LocatedFilePath("a.csv"), (root / "work" / "a.csv").string());

  fs::current_path(start);
  Program.SearchDirectories = savedDirs;
  Workspace.Document.Folder = savedFolder;
}

// A document reached through a link to its folder: a name that climbs out
// of the document's folder ("../") means what the file system makes of it,
// the same for every reader, not the folder beside the link.
TEST_F(TextUtilTest, ANameClimbingOutOfALinkedDocumentFolderIsTheFileSystemsFile) {
  const fs::path start = fs::current_path();
  const std::vector<std::string> savedDirs = Program.SearchDirectories;
  const std::string savedFolder = Workspace.Document.Folder;
  const kovtest::TTempFolder folder("textutil_linked_document");
  const fs::path root = folder.Path();
  fs::create_directories(root / "real" / "doc");
  fs::create_directories(root / "links");
  fs::create_directory_symlink(root / "real" / "doc", root / "links" / "doc");
  std::ofstream(root / "real" / "inc.txt") << "real";
  std::ofstream(root / "links" / "inc.txt") << "beside the link";
  fs::current_path(root);
  NoteDocumentFolder((root / "links" / "doc" / "sy.txt").string());
  const std::string found = LocatedFilePath("../inc.txt");
  std::ifstream in(found);
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "real") << found;
  EXPECT_TRUE(fs::equivalent(fs::path(found), root / "real" / "inc.txt")) << found;
  // Named in full through the link, the same file.
  const std::string full = LocatedFilePath((root / "links" / "doc" / ".." / "inc.txt").string());
  ASSERT_FALSE(full.empty());
  EXPECT_TRUE(fs::equivalent(fs::path(full), root / "real" / "inc.txt")) << full;
  EXPECT_EQ(fs::path(full).lexically_normal(), fs::path(full)) << "a plain full name";
  fs::current_path(start);
  Program.SearchDirectories = savedDirs;
  Workspace.Document.Folder = savedFolder;
}

TEST_F(TextUtilTest, GetFileDate) {
  EXPECT_EQ(GetFileDate("/no/such/file/anywhere"), 0);
  const kovtest::TTempFolder folder("textutil_date");
  fs::path p = folder / "kov_textutil_date.txt";
  { std::ofstream(p) << "x"; }
  // Day number of now, from 30 Dec 1899 (1 Jan 1970 is day 25569), local time.
  std::time_t now = std::time(nullptr);
  std::tm lt{};
  localtime_r(&now, &lt);
  double expected = 25569.0 + double(now + lt.tm_gmtoff) / 86400.0;
  EXPECT_NEAR(double(GetFileDate(p.string())), expected, 120.0 / 86400.0);
  fs::remove(p);
}

TEST_F(TextUtilTest, SearchFoldersAndLocateFile) {
  const fs::path start = fs::current_path();
  const std::vector<std::string> savedDirs = Program.SearchDirectories;
  Program.SearchDirectories.clear();
  const kovtest::TTempFolder folder("textutil_search");
  const fs::path root = folder.Path();
  fs::remove_all(root);
  fs::create_directories(root / "Lib");
  fs::create_directories(root / "work");
  { std::ofstream(root / "Lib" / "Steam.lib") << "x"; }
  const std::string lib = (root / "Lib").string();

  AddSearchDirectory("   " + lib);
  AddSearchDirectory(lib);
  AddSearchDirectory("");
  AddSearchDirectory((root / "missing").string());
  ASSERT_EQ(Program.SearchDirectories, std::vector<std::string>{lib})
      << "added once, trimmed, existing only";

  fs::current_path(root / "work");
  EXPECT_TRUE(FileExistsOnPath("Steam.lib"));
  EXPECT_TRUE(FileExistsOnPath("'Steam.lib'"));
  EXPECT_EQ(fs::current_path(), root / "work") << "FileExistsOnPath keeps the folder";
  EXPECT_FALSE(FileExistsOnPath("steam.lib")) << "file names keep their case";

  EXPECT_TRUE(LocateFile("clipboard"));
  EXPECT_EQ(fs::current_path(), root / "work");
  EXPECT_FALSE(LocateFile("*.lib"));
  EXPECT_FALSE(LocateFile("missing.lib"));
  EXPECT_EQ(fs::current_path(), root / "work") << "a miss leaves the folder as it was";
  EXPECT_TRUE(LocateFile("Steam.lib"));
  EXPECT_EQ(fs::current_path(), root / "Lib") << "the folder of the hit becomes current";

  fs::current_path(root / "work");
  EXPECT_TRUE(LocateFile((root / "Lib" / "Steam.lib").string()));
  EXPECT_EQ(fs::current_path(), root / "Lib");
  fs::current_path(root / "work");
  EXPECT_FALSE(LocateFile((root / "Lib" / "Other.lib").string()));

  Program.SearchDirectories.clear();
  fs::current_path(root / "work");
  EXPECT_FALSE(FileExistsOnPath("Steam.lib")) << "no search folders: nothing searched";

  fs::current_path(start);
  Program.SearchDirectories = savedDirs;
  fs::remove_all(root);
}

TEST_F(TextUtilTest, UserOrderComparison) {
  struct TCase {
    const char *A, *B;
    int Expected;
  } const cases[] = {
      {"T_1", "TM", -1},           {"TM", "T_1", 1},       {"A2", "AB", -1},   {"ab", "AC", -1},
      {"T\tx", "T_1", -1},         {"T", "T_1", -1},       {"//DOC", "A", -1}, {"t2", "T_1", 1},
      {"abc", "ABC", 1},           {"ABC", "ABC", 0},      {"\xE9t\xE9", "Z", 1},
  };
  for (const TCase& c : cases) EXPECT_EQ(CompareTextUserOrder(c.A, c.B), c.Expected) << c.A << " / " << c.B;
}

// The blanks the compiler masks in a stored statement come back as blanks;
// a middle dot the user wrote elsewhere stays.
TEST(StatementText, MaskedBlanksAreShownAsBlanks) {
  struct TCase {
    const char* stored;
    const char* shown;
  } cases[] = {
      {"y=x*convert(ft,@m)", "y=x*convert(ft, m)"},
      {"y=x*CONVERT (kJ/kg,@Btu/lb)", "y=x*CONVERT (kJ/kg, Btu/lb)"},
      {"y=x*convert(ft,@m)*cos(a)+b", "y=x*convert(ft, m)*cos(a)+b"},
      {"y=convert(N@m,@ft*lbf)", "y=convert(N m, ft*lbf)"},
      {"y=x[i@+1]", "y=x[i +1]"},
      {"y=a[i,@j]*b[k]", "y=a[i, j]*b[k]"},
      {"s$='N@m'", "s$='N@m'"},
      {"y=myconvert(a,@b)", "y=myconvert(a,@b)"},
      {"y=converttemp(C,@F,@T)", "y=converttemp(C,@F,@T)"},
      {"y=x", "y=x"},
  };
  // "@" stands for character 183 in the table.
  auto dots = [](std::string s) {
    std::replace(s.begin(), s.end(), '@', '\xB7');
    return s;
  };
  for (const TCase& c : cases) EXPECT_EQ(kov::WithMaskedBlanksRestored(dots(c.stored)), dots(c.shown)) << c.stored;
}
