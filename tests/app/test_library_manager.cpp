// The start-up library list and textbook files: what is read from them and
// what is written back.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include <fstream>
#include <sstream>

#include "app/LibraryManager.h"
#include "core/TextUtil.h"
#include "TestTempFolder.h"

using namespace kov;

namespace {

void WriteFile(const std::filesystem::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(LibraryManagerFile, FlagsNamesAndOrder) {
  kovtest::TTempFolder dir("libmang");
  WriteFile(dir / "LibraryManager.txt",
            "zeta.lib Y\r\n"
            "  alpha.lib y\r\n"   // leading blanks, lower-case flag
            "Beta.dlf N\r\n"
            "gamma.lib X\r\n"     // any other letter: not loaded
            "ab\r\n"              // two characters: ignored
            "KOV_SYSTEM.lib N\r\n");
  const std::vector<TLibraryEntry> e = ReadLibraryManagerFile((dir / "LibraryManager.txt").string());
  ASSERT_EQ(e.size(), 5u);
  EXPECT_EQ(e[0].Name, "alpha.lib");
  EXPECT_TRUE(e[0].Load);
  EXPECT_EQ(e[1].Name, "Beta.dlf") << "sorted with case ignored";
  EXPECT_FALSE(e[1].Load);
  EXPECT_EQ(e[2].Name, "gamma.lib");
  EXPECT_FALSE(e[2].Load);
  EXPECT_EQ(e[3].Name, "KOV_SYSTEM.lib");
  EXPECT_TRUE(e[3].Load) << "a system library always loads";
  EXPECT_TRUE(e[3].System);

  std::vector<TLibraryEntry> none = e;
  TickAllLibraries(none, false);
  EXPECT_TRUE(none[3].Load) << "None leaves system libraries ticked";
  EXPECT_FALSE(none[0].Load);

  const std::string out = (dir / "USERLIB" / "LibraryManager.txt").string();
  ASSERT_TRUE(WriteLibraryManagerFile(out, none));
  EXPECT_EQ(ReadFile(out),
            "alpha.lib N\r\nBeta.dlf N\r\ngamma.lib N\r\nKOV_SYSTEM.lib Y\r\nzeta.lib N\r\n");
  EXPECT_TRUE(ReadLibraryManagerFile((dir / "missing.txt").string()).empty());
}

// The list holds the file system's names: written and read back letter for
// letter (names whose Windows-1252 bytes look like UTF-8, names beyond
// Windows-1252); a list an older version wrote as Windows-1252 text reads as
// the same names.
TEST(LibraryManagerFile, NamesReadBackAsTheFileSystemHasThem) {
  kovtest::TTempFolder dir("libnames");
  const std::string file = (dir / "LibraryManager.txt").string();
  struct Case { const char* what; std::string written; std::string name; } cases[] = {
      {"Windows-1252 bytes that look like UTF-8", "", "/home/u/Ma\xC3\x9F\xC2\xB2/pumps.lib"},
      {"a name beyond Windows-1252", "", "/home/u/\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB5\xD0\xBA\xD1\x82/\xD0\x91\xD0\xB0\xD0\xBA" "2.lib"},
      {"an older Windows-1252 list", "/home/Mes Donn\xE9" "es/Ma\xDF\xB2/pumps.lib Y\r\n",
       "/home/Mes Donn\xC3\xA9" "es/Ma\xC3\x9F\xC2\xB2/pumps.lib"},
      {"an older list of \"\xC3\xA9\" as text", "\xC3\xA9 \xDF.lib Y\r\n", "\xC3\x83\xC2\xA9 \xC3\x9F.lib"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.written.empty()) ASSERT_TRUE(WriteLibraryManagerFile(file, {{c.name, true, false}}));
    else WriteFile(file, c.written);
    const std::vector<TLibraryEntry> e = ReadLibraryManagerFile(file);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].Name, c.name);
    EXPECT_TRUE(e[0].Load);
  }
}

TEST(LibraryManagerFile, HelpFileBesideTheLibrary) {
  kovtest::TTempFolder dir("libhelp");
  WriteFile(dir / "pumps.lib", "");
  EXPECT_EQ(LibraryHelpFile((dir / "pumps.lib").string()), "");
  WriteFile(dir / "pumps.txt", "help");
  WriteFile(dir / "pumps.PDF", "help");
  EXPECT_EQ(LibraryHelpFile((dir / "pumps.lib").string()), (dir / "pumps.PDF").string())
      << ".PDF comes before .TXT";
  // The library's name is the file system's and so is its help file's: a
  // name that is not UTF-8, one of Windows-1252 letters whose bytes read as
  // UTF-8, one beyond Windows-1252.
  for (const std::string name : {"caf\xE9", "\xC3\x83\xC2\xA9", "\xD0\x91\xD0\xB0\xD0\xBA" "2"}) {
    WriteFile(dir / (name + ".lib"), "");
    WriteFile(dir / (name + ".htm"), "help");
    EXPECT_EQ(LibraryHelpFile((dir / (name + ".lib")).string()), (dir / (name + ".htm")).string()) << name;
  }
}

// A book: a chapter with two problem entries, and a second chapter with
// problem lines of its own.
const char* Book =
    "Heat Transfer\n"
    "1\n"
    "Heading one\n"
    "Heading two\n"
    "Heading three\n"
    "unused\n"
    "> Chapter 1\n"
    ">> Problem 1.1\n"
    "Wall | wall.kov | wall.htm |\n"
    "; a comment\n"
    "\n"
    ">> Problem 1.2\n"
    "Fin | ../book/fin.kov |\n"
    "Section | - |\n"
    "@@@@@\n"
    "New one\n"
    "New two\n"
    "New three\n"
    "skipped\n"
    "> Chapter 2\n"
    "Pipe | /abs/pipe.kov | | extra |\n";

TEST(TextbookFile, MenuEntriesAndTags) {
  kovtest::TTempFolder dir("txb");
  WriteFile(dir / "book.txb", Book);
  const TTextbookMenu m = ReadTextbookMenu((dir / "book.txb").string());
  ASSERT_TRUE(m.Ok);
  EXPECT_EQ(m.Caption, "Heat Transfer");
  ASSERT_EQ(m.Entries.size(), 4u);
  const char* captions[] = {"Chapter 1", "Problem 1.1", "Problem 1.2", "Chapter 2"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(m.Entries[i].Tag, i + 1);
    EXPECT_EQ(m.Entries[i].Caption, captions[i]);
  }
  EXPECT_TRUE(m.Entries[0].HasProblems) << "chapter 1 only opens its submenu";
  EXPECT_EQ(m.Entries[1].ParentTag, 1);
  EXPECT_FALSE(m.Entries[3].HasProblems) << "chapter 2 opens its own index";

  WriteFile(dir / "bad.txb", "Book\n2\n");
  EXPECT_FALSE(ReadTextbookMenu((dir / "bad.txb").string()).Ok) << "format 2 is not read";
}

TEST(TextbookFile, IndexOfAnEntry) {
  kovtest::TTempFolder dir("txbindex");
  WriteFile(dir / "book.txb", Book);
  const std::string book = (dir / "book.txb").string();
  TTextbookIndex x = ReadTextbookIndex(book, 2);
  ASSERT_EQ(x.Problems.size(), 1u) << "one problem line: preselected by the dialog";
  EXPECT_EQ(x.Problems[0].Title, "Wall");
  EXPECT_EQ(x.Problems[0].HelpFile, "wall.htm");
  EXPECT_EQ(x.Headings[0], "Heading one");

  x = ReadTextbookIndex(book, 3);
  ASSERT_EQ(x.Problems.size(), 2u) << "the lines up to the heading group";
  EXPECT_EQ(x.Problems[0].HelpFile, "") << "no third field";
  EXPECT_TRUE(x.Problems[1].IsHeading());

  x = ReadTextbookIndex(book, 4);
  EXPECT_EQ(x.Headings[0], "New one") << "a heading group before the entry replaces the headings";
  ASSERT_EQ(x.Problems.size(), 1u);
  EXPECT_EQ(x.Problems[0].Fourth, "extra");

  WriteFile(dir / "broken.txb", "B\n1\na\nb\nc\nd\n> C\nGood | g.kov |\nno separators\nLater | l.kov |\n");
  x = ReadTextbookIndex((dir / "broken.txb").string(), 1);
  EXPECT_TRUE(x.Error);
  ASSERT_EQ(x.Problems.size(), 1u) << "what was read before the bad line stays";
}

// A book in a folder whose name has accents (the file system's name, as a
// file box, a folder listing or the command line give it), written in UTF-8
// or in Windows-1252: its menu and index read, with "\xFC" in the captions
// and the problem's document name as the program's text, which finds the
// problem's file in the book's folder.
TEST(TextbookFile, ABookInAFolderWithAccentsReads) {
  kovtest::TTempFolder dir("txb");
  const std::filesystem::path folder = dir / "b\xC3\xBC" "cher \xC3\xA9";  // "b\xFC" "cher \xE9" on the disk
  std::filesystem::create_directories(folder);
  const std::string utf8Book =
      "Thermo B\xC3\xBC" "ch\r\n1\r\nH\xC3\xA9" "ading\r\nb\r\nc\r\nd\r\n"
      "> Kapitel \xC3\xA4\r\nErste \xC3\xA4|prob \xC3\xA4.txt|hilfe.txt|\r\n";
  const std::string ansiBook =
      "Thermo B\xFC" "ch\r\n1\r\nH\xE9" "ading\r\nb\r\nc\r\nd\r\n"
      "> Kapitel \xE4\r\nErste \xE4|prob \xE4.txt|hilfe.txt|\r\n";
  const struct {
    const char* name;
    const std::string* text;
  } cases[] = {
      {"UTF-8 book", &utf8Book},
      {"Windows-1252 book", &ansiBook},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(folder / "b\xC3\xBC" "ch.TXB", *c.text);
    const std::string path = (folder / "b\xC3\xBC" "ch.TXB").string();
    const TTextbookMenu m = ReadTextbookMenu(path);
    ASSERT_TRUE(m.Ok);
    EXPECT_EQ(m.Caption, "Thermo B\xFC" "ch");
    ASSERT_EQ(m.Entries.size(), 1u);
    EXPECT_EQ(m.Entries[0].Caption, "Kapitel \xE4");
    const TTextbookIndex x = ReadTextbookIndex(path, 1);
    EXPECT_EQ(x.Headings[0], "H\xE9" "ading");
    ASSERT_EQ(x.Problems.size(), 1u);
    EXPECT_EQ(x.Problems[0].Title, "Erste \xE4");
    EXPECT_EQ(x.Problems[0].Document, "prob \xE4.txt");
    EXPECT_EQ(ResolveTextbookPath(x.Problems[0].Document, folder.string(), "/opt/kov"),
              (folder / "prob \xC3\xA4.txt").string());
  }
}

// A named pipe where a textbook is named (mkfifo book.TXB) is no textbook:
// its menu and index are not read, and nothing waits for a writer. Run in a
// child with a time limit, so that a reader that waits fails the test; the
// refusal takes well under a millisecond, so a minute is long enough however
// busy the machine (a wait takes no processor time: a wall-clock alarm).
TEST(TextbookFile, ANamedPipeIsNotReadAndHoldsNothing) {
  kovtest::TTempFolder dir("txbpipe");
  const std::string pipe = (dir / "book.TXB").string();
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_EXIT(
      {
        ::alarm(60);
        const bool read = ReadTextbookMenu(pipe).Ok || !ReadTextbookIndex(pipe, 1).Problems.empty();
        std::_Exit(read ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(TextbookFile, PathsOfDocuments) {
  EXPECT_EQ(ResolveTextbookPath("../book/fin.kov", "/books/heat/", "/opt/kov"), "/opt/kov/book/fin.kov");
  EXPECT_EQ(ResolveTextbookPath("..\\book\\fin.kov", "/books/heat/", "/opt/kov"), "/opt/kov/book/fin.kov");
  EXPECT_EQ(ResolveTextbookPath("wall.kov", "/books/heat", "/opt/kov"), "/books/heat/wall.kov");
  EXPECT_EQ(ResolveTextbookPath("/abs/pipe.kov", "/books/heat/", "/opt/kov"), "/abs/pipe.kov");
  // A book's line is the program's text; the folders are the file system's.
  const struct {
    std::string line, path;
  } names[] = {
      {"W\xE4rme.kov", "/b\xC3\xBC" "cher/W\xC3\xA4rme.kov"},
      // Windows-1252 letters whose bytes read as UTF-8 name their own file.
      {"\xC3\xA9.kov", "/b\xC3\xBC" "cher/\xC3\x83\xC2\xA9.kov"},
      {"Ma\xDF\xB2.kov", "/b\xC3\xBC" "cher/Ma\xC3\x9F\xC2\xB2.kov"},
      {"..\\b\xFC" "ch\\fin.kov", "/opt/k\xC3\xB6v/b\xC3\xBC" "ch/fin.kov"},
  };
  for (const auto& n : names)
    EXPECT_EQ(ResolveTextbookPath(n.line, "/b\xC3\xBC" "cher", "/opt/k\xC3\xB6v"), n.path) << n.line;
  EXPECT_TRUE(IsViewableHelpFile("/b/wall.HTM"));
  EXPECT_FALSE(IsViewableHelpFile("/b/run.sh")) << "a book never names a program to start";
  EXPECT_FALSE(IsViewableHelpFile("/b/tool"));
}

}  // namespace
