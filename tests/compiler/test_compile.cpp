// The compile driver over the editor model: how the equations text becomes
// statements (positions, lines, separators, "&" continuation, comments,
// includes, the $DOLAST block), the errors it raises itself, and the problem
// records it works on. Statements are captured through StatementSink, so
// these tests do not depend on the translator.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/BatchSolve.h"
#include "app/StartUp.h"
#include "compiler/Compile.h"
#include "compiler/CompileState.h"
#include "compiler/EquationRecords.h"
#include "compiler/Statements.h"
#include "core/Globals.h"
#include "core/RunState.h"
#include "core/Services.h"
#include "core/Settings.h"
#include "core/Messages.h"
#include "app/Workspace.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "core/EquationEditor.h"
#include "TestTempFolder.h"
#include "units/PreferencesFile.h"
#include "core/WorkspaceState.h"

using namespace kov;

namespace {

// One statement as the driver hands it to StatementSink. Start and End are zero-based offsets into
// the editor's text, both inclusive, so "x=1" at the head of a text is 0 to 2. Line counts from 1.
struct TSeen {
  std::string Text;
  int32_t Start, End, Line;
};
// Filled by Capture and read by the tests. It outlives each test, so SetUp empties it, and a test
// that compiles twice and counts statements has to empty it in between.
std::vector<TSeen> seen;

void Capture(const std::string& text, int32_t start, int32_t end, int32_t line) {
  seen.push_back({text, start, end, line});
}

// Batch mode for one test; the other tests of this program run interactively.
struct TBatchScope {
  // The destructor also runs when a failed ASSERT leaves the test early, so batch mode cannot leak
  // into the tests that follow.
  TBatchScope() { StartBatchEngine(FindDataFolder("")); }
  ~TBatchScope() { kov::Run.BatchMode = false; }
};

class DriverTest : public ::testing::Test {
 protected:
  // Tests with a table of cases call this again for each case, so nothing may build up here. The
  // workspace, the captured statements, the log and the error state all have to start afresh, or a
  // case could pass on what the one before it left behind.
  void SetUp() override {
    StartBatchEngine(FindDataFolder(""));
    ResetWorkspace();
    seen.clear();
    StatementSink = Capture;
    HeadlessUI().RunLog.clear();
    kov::Run.ErrorCode = 0;
    kov::Run.ErrorText.clear();
  }
  void TearDown() override {
    // With no sink set, statements go to the translator again, which tests outside this fixture
    // rely on.
    StatementSink = nullptr;
    kov::Run.CheckOnly = false;
    kov::Run.BatchMode = false;  // other tests of this program expect interactive messages
  }
  // Compiles Text in check mode (nothing is solved).
  void Check(const std::string& text) {
    // The text goes in through the headless editor because CompileAndSolve is not given it.
    // Offsets that the tests compare therefore refer to this text.
    HeadlessEditor().SetText(text);
    kov::Run.CheckOnly = true;
    CompileAndSolve(false, false);
  }
  // Looks for a part of a line, not a whole one, so a message is found whatever the log puts
  // around it. SetUp clears the log, so a hit belongs to the present case.
  bool Logged(const std::string& part) {
    for (const std::string& l : HeadlessUI().RunLog)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
};

TEST_F(DriverTest, StatementsKeepTheirPositionsAndLines) {
  //                0123 4 5678 9 0 1 2345678
  const std::string text = "x=1; y=2\r\n\r\nz = 3\r\n  w=4";
  Check(text);
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  ASSERT_EQ(seen.size(), 4u);
  struct Want {
    const char* text;
    int start, end, line;
  };
  const Want want[] = {{"x=1", 0, 2, 1}, {"y=2", 5, 7, 1}, {"z = 3", 12, 16, 3}, {"w=4", 21, 23, 4}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(seen[i].Text, want[i].text);
    EXPECT_EQ(seen[i].Start, want[i].start) << want[i].text;
    EXPECT_EQ(seen[i].End, want[i].end) << want[i].text;
    EXPECT_EQ(seen[i].Line, want[i].line) << want[i].text;
    // Ties both offsets to the text itself. As End is inclusive the length is End - Start + 1, for
    // "z = 3" 16 - 12 + 1 = 5.
    EXPECT_EQ(text.substr(want[i].start, want[i].end - want[i].start + 1), want[i].text);
  }
}

TEST_F(DriverTest, AStatementAfterALeadingCommentStartsAtItsText) {
  const std::string text = "{first} \"second\" x = 1; {c} y = 2";
  Check(text);
  ASSERT_EQ(seen.size(), 2u);
  // Both comments and the blanks after them are skipped: "{first}" fills 0 to 6, the quoted
  // comment 8 to 15, and the statement stands at 17 to 21.
  EXPECT_EQ(text.substr(seen[0].Start, 5), "x = 1");
  EXPECT_EQ(seen[0].End, seen[0].Start + 4);
  EXPECT_EQ(text.substr(seen[1].Start, 5), "y = 2");
}

TEST_F(DriverTest, ALongLineWithACommentKeepsThePositionsAfterIt) {
  const std::string text = "x = 1 {" + std::string(300, 'c') + "} ; y = 2\r\nz = 3";
  Check(text);
  ASSERT_EQ(seen.size(), 3u);
  // The comment is cut out but the blank on each side of it stays, hence two blanks at the end.
  EXPECT_EQ(seen[0].Text, "x = 1  ");
  // The statement passed on is some 300 characters shorter than its source, so a position counted
  // in the stripped text would fall far short of "y = 2", which stands at 311.
  EXPECT_EQ(text.substr(seen[1].Start, 5), "y = 2");
  EXPECT_EQ(text.substr(seen[2].Start, 5), "z = 3");
  ASSERT_EQ(Compilation.CommentList.size(), 1u);
  // Counted from zero, the opening brace is at 6, the 300 letters fill 7 to 306 and the closing
  // brace is at 307. First is thus the character after the opening brace, and Last the closing
  // brace itself.
  EXPECT_EQ(Compilation.CommentList[0].First, 7);
  EXPECT_EQ(Compilation.CommentList[0].Last, 307);
}

TEST_F(DriverTest, LineEndingsOfEveryKind) {
  Check("a=1\nb=2\rc=3\r\nd=4");
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[3].Line, 4);
  EXPECT_EQ(seen[3].Start, 13);
}

TEST_F(DriverTest, AmpersandJoinsLinesOnlyAsTheVeryLastCharacter) {
  const std::string text = "x = 1 + &\r\n2 {c} + 3; y = 1\r\nz = 2 & \r\nq = 1";
  Check(text);
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].Text, "x = 1 + 2  + 3");
  EXPECT_EQ(seen[0].Start, 0);
  EXPECT_EQ(seen[0].Line, 2) << "the line of the statement's end";
  EXPECT_EQ(seen[0].End, 19) << "last character before the separator, on the second line";
  EXPECT_EQ(seen[1].Text, "y = 1");
  // Positions are those of the editor's text, not of the joined line. The "&" and its line break
  // are three characters that the joined line lacks, so counting there would give 19 instead of
  // 22.
  EXPECT_EQ(seen[1].Start, 22);
  EXPECT_EQ(text.substr(seen[1].Start, 5), "y = 1");
  EXPECT_EQ(seen[2].Text, "z = 2 & ") << "a blank after & stops the joining";
  ASSERT_EQ(HeadlessEditor().ColorCalls.size(), 1u);
  EXPECT_EQ(text.substr(HeadlessEditor().ColorCalls[0].First, 1), "c")
      << "a comment on a continued line is coloured where it stands";
}

TEST_F(DriverTest, CommentLinesAndDirectivesAreColouredNotCompiled) {
  const std::string text = "// note\r\n$DOLAST\r\nx=1\r\n$ENDDOLAST\r\ny=2; // after";
  Check(text);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Text, "y=2");
  ASSERT_EQ(Compilation.DoLastLines.size(), 1u);
  EXPECT_EQ(Compilation.DoLastLines[0].Text, "x=1");
  std::vector<int> kinds;
  for (const TColorCall& c : HeadlessEditor().ColorCalls) kinds.push_back(c.Kind);
  // The colours come in the order of the text: the first comment line, the two directives that
  // enclose the block, and the comment after "y=2;". The line inside the block is kept in
  // DoLastLines and does not reach the sink.
  EXPECT_EQ(kinds, (std::vector<int>{ckComment, ckDirective, ckDirective, ckComment}));
}

TEST_F(DriverTest, ErrorsOfTheDriverItself) {
  struct Case {
    const char* text;
    int code;
    int start;
    const char* why;
  };
  // A start of -1 means that the position is not checked. The others are zero-based offsets of the
  // offending item: "x=1" and its line break take 0 to 4, so what follows starts at 5.
  const Case cases[] = {
      {"x=1\r\n{ open comment\r\ny=2", 17, 5, "a text ending inside a comment"},
      {"x=1\r\n\"open quote\r\ny=2", 17, 5, "an open double-quote comment"},
      {"$DOLAST\r\nx=1", 701, -1, "an unclosed $DOLAST block"},
      {"$DOLAST\r\n$DOLAST\r\n$ENDDOLAST", 701, 9, "$DOLAST inside the block"},
      {"x=1\r\n$ENDDOLAST", 702, 5, "$ENDDOLAST without $DOLAST"},
      {"$INCLUDE some.kov", 238, 0, "a document as include"},
  };
  for (const Case& c : cases) {
    // Each case ends in an error, so the error code, log and workspace have to be cleared before
    // the next one.
    SetUp();
    const std::string text = c.text;
    if (c.code == 238) {
      // A real file so that only the kind is wrong.
      const kovtest::TTempFolder folder("document_include");
      const auto path = folder / "some.kov";
      // The temporary stream is closed at the end of this statement, so the file is complete on
      // disk before the compile reads it. Without the file, batch mode would report 256, a missing
      // include, instead of 238.
      std::ofstream(path) << "x=1";
      HeadlessEditor().SetText("$INCLUDE " + path.string());
      kov::Run.CheckOnly = true;
      CompileAndSolve(false, false);
    } else {
      Check(text);
    }
    EXPECT_EQ(kov::Run.ErrorCode, c.code) << c.why;
    EXPECT_FALSE(Workspace.Compiled) << c.why;
    if (c.start >= 0) {
      EXPECT_EQ(Compilation.StatementStartPos, c.start) << c.why;
    }
    if (c.code == 17) {
      EXPECT_EQ(Compilation.StatementEndPos, static_cast<int>(text.size()) - 1) << c.why;
      EXPECT_EQ(Compilation.StatementLineNumber, 2) << c.why;
    }
    EXPECT_TRUE(Logged(MessageText(c.code))) << c.why;
  }
}

TEST_F(DriverTest, AnUnknownDirectiveGoesToTheTranslator) {
  // No row of the directive recogniser takes the word: the statement is
  // translated, and fails there as the equation it then is (not as a
  // directive of some later version).
  struct Case {
    const char* text;
    int32_t code;
  };
  const Case cases[] = {{"$NOSUCHDIRECTIVE", 12}, {"$FOOBAR 3", 9}};
  for (const auto& [t, code] : cases) {
    SetUp();
    // This has to come after SetUp, which sets the capturing sink again for every case.
    StatementSink = nullptr;  // the statement goes to the translator itself
    Check(t);
    EXPECT_EQ(kov::Run.ErrorCode, code) << t;
    EXPECT_EQ(kov::Run.ErrorText.find("cannot be compiled"), std::string::npos) << t;
    EXPECT_FALSE(Logged("cannot be compiled")) << t;
    EXPECT_EQ(Compilation.StatementStartPos, 0) << t;
  }
}

TEST_F(DriverTest, IncludedTextFilesAreCompiledInPlace) {
  const kovtest::TTempFolder folder("include_test");
  const auto dir = folder.Path();
  std::filesystem::create_directories(dir);
  // Binary mode keeps the mixed line endings exactly as written here, on any platform.
  std::ofstream(dir / "inc.txt", std::ios::binary) << "a=1; b=2\n{c}c=3\r\n\n";
  std::ofstream(dir / "comma.txt", std::ios::binary) << "{$DS,}e=1,5\nf=2";
  const std::string text = "$INCLUDE " + (dir / "inc.txt").string() + "\r\nd=4\r\n$include '" +
                           (dir / "comma.txt").string() + "'";
  Check(text);
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  std::vector<std::string> texts;
  for (const TSeen& s : seen) texts.push_back(s.Text);
  // "1,5" arrives as "1.5": the "{$DS,}" mark at the head of that file makes the comma its decimal
  // separator, and the text is converted to the program's point. The directive is also accepted in
  // small letters and with a quoted file name.
  EXPECT_EQ(texts, (std::vector<std::string>{"a=1", "b=2", "c=3", "d=4", "e=1.5", "f=2"}));
  EXPECT_EQ(seen[0].Start, 0) << "included statements are placed at the $INCLUDE";
  EXPECT_EQ(seen[3].Line, 2);
  ASSERT_EQ(Compilation.IncludeList.size(), 2u);
  EXPECT_EQ(Compilation.IncludeList[1].second, 3);
}

// An included text's separator is its own: the one its "{$DS" line names,
// else "." as for any text, whatever the program's separator. Under a decimal
// comma a "." text is converted (its lists and statements with it) and a
// "{$DS,}" text is taken as it stands.
TEST_F(DriverTest, AnIncludedTextKeepsItsOwnSeparatorUnderADecimalComma) {
  const kovtest::TTempFolder folder("include_comma");
  const auto dir = folder.Path();
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "point.txt", std::ios::binary) << "g=2.5; h=MAX(1,2)\n";
  std::ofstream(dir / "comma.txt", std::ios::binary) << "{$DS,}e=1,5: f=MIN(3;4)\n";
  kov::ApplyLocaleDecimalSeparator(',');
  kov::Settings.FileDecimalSeparator = ',';  // as the comma document that includes them
  Check("$INCLUDE " + (dir / "point.txt").string() + "\r\n$INCLUDE " + (dir / "comma.txt").string());
  // The results are copied and the separators put back before anything is asserted. A failed
  // ASSERT returns at once and would leave the decimal comma set for the tests after this one.
  const int32_t code = kov::Run.ErrorCode;
  std::vector<std::string> texts;
  for (const TSeen& s : seen) texts.push_back(s.Text);
  kov::ApplyLocaleDecimalSeparator('.');
  kov::Settings.FileDecimalSeparator = '.';
  ASSERT_EQ(code, 0);
  // In the point file "2.5" becomes "2,5", and the comma between the arguments of MAX has to give
  // way to ";" because it now marks decimals. The comma file already uses ":" between statements
  // and ";" in lists, so its statements come through unchanged.
  EXPECT_EQ(texts, (std::vector<std::string>{"g=2,5", "h=MAX(1;2)", "e=1,5", "f=MIN(3;4)"}));
}

TEST_F(DriverTest, AMissingIncludeEndsTheTextWithoutAnError) {
  kov::Run.BatchMode = false;  // the user is asked and declines to browse
  Check("a=1\r\n$INCLUDE no_such_file_here.txt\r\nb=2");
  kov::Run.BatchMode = true;
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  // Reading stops at the include that was not found: "b=2" after it is not compiled, though no
  // error is set.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Text, "a=1");
  ASSERT_FALSE(HeadlessUI().Shown.empty());
  EXPECT_NE(HeadlessUI().Shown.back().find("no_such_file_here.txt"), std::string::npos);
}

// The user answers Yes to the browse question and picks a file: it is
// compiled, and the text names it from then on.
TEST_F(DriverTest, AMissingIncludeLocatedByTheUserIsWrittenIntoTheText) {
  // Calls the base class first, so the message is handled as in any headless run, and replaces
  // only the answer.
  struct TYes : THeadlessInterface {
    int ShowMessageBox(const std::string& text, int kind, int help, bool tb) override {
      THeadlessInterface::ShowMessageBox(text, kind, help, tb);
      return mrYes;
    }
  } yes;
  struct TChooser : TWorkspaceServices {
    std::string File;
    std::string BrowseForIncludeFile(const std::string&) override { return File; }
  } chooser;
  const kovtest::TTempFolder folder("include_located");
  std::filesystem::create_directories(folder.Path());
  chooser.File = (folder.Path() / "found.txt").string();
  std::ofstream(chooser.File, std::ios::binary) << "b=2";
  SetUserInterface(&yes);
  SetServices(&chooser);
  kov::Run.BatchMode = false;
  const std::string before = "a=1\r\n$INCLUDE lost.txt\r\nc=3";
  Check(before);
  kov::Run.BatchMode = true;
  SetServices(nullptr);
  SetUserInterface(nullptr);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  std::vector<std::string> texts;
  for (const TSeen& s : seen) texts.push_back(s.Text);
  ASSERT_EQ(texts, (std::vector<std::string>{"a=1", "b=2", "c=3"}));
  EXPECT_EQ(HeadlessEditor().Text(), "a=1\r\n$INCLUDE " + chooser.File + "\r\nc=3");
  // "c=3" is the last three characters of the text, so its start is the length less 3. The name
  // written in differs in length from "lost.txt", so an offset kept from the old text would be
  // wrong.
  EXPECT_EQ(seen[2].Start, static_cast<int32_t>(HeadlessEditor().Text().size()) - 3)
      << "the statements after it keep their places in the new text";
  EXPECT_FALSE(Workspace.DocumentSaved);
}

// A preferences, units-list or macro file named by $INCLUDE takes effect
// where it stands; the statements after it are compiled.
TEST_F(DriverTest, IncludedSettingsFilesTakeEffect) {
  // Records the name it is asked to open, so the test can tell that the macro file was passed on
  // without running a macro.
  struct TMacroOpener : TWorkspaceServices {
    std::string Opened;
    void OpenMacroFile(const std::string& name) override { Opened = name; }
  } opener;
  const kovtest::TTempFolder folder("include_settings");
  std::filesystem::create_directories(folder.Path());
  const std::string prf = (folder.Path() / "english.prf").string();
  const std::string unt = (folder.Path() / "mine.unt").string();
  const std::string emf = (folder.Path() / "record.emf").string();
  Settings.DefaultUnitSystem.System = 1;  // English units in the file
  ASSERT_TRUE(WritePreferencesFile(prf));
  // Both settings go back to 0 once the file is written. A value of 1 after the compile can then
  // only have come from the included preferences.
  Settings.DefaultUnitSystem.System = Settings.UnitSystem.System = 0;
  std::ofstream(unt, std::ios::binary) << "kPa\r\nbar\r\n";
  std::ofstream(emf, std::ios::binary) << "SOLVE\r\n";
  SetServices(&opener);
  Check("a=1\r\n$INCLUDE " + prf + "\r\n$INCLUDE " + unt + "\r\n$INCLUDE " + emf + "\r\nb=2");
  SetServices(nullptr);
  EXPECT_EQ(kov::Run.ErrorCode, 0) << kov::Run.ErrorText;
  std::vector<std::string> texts;
  for (const TSeen& s : seen) texts.push_back(s.Text);
  EXPECT_EQ(texts, (std::vector<std::string>{"a=1", "b=2"}));
  EXPECT_EQ(Settings.UnitSystem.System, 1);
  // The included settings hold for the run; the file the program writes its
  // preferences to at the end stays the user's own.
  EXPECT_NE(Settings.PreferencesFileName, prf);
  EXPECT_EQ(Settings.UnitDesignations, (std::vector<std::string>{"kPa", "bar"}));
  EXPECT_EQ(Settings.DefaultUnitsFileName, unt);
  EXPECT_EQ(opener.Opened, emf);
}

TEST_F(DriverTest, AMissingIncludeInBatchWorkIsAnError) {
  Check("a=1\r\n$INCLUDE no_such_file_here.txt\r\nb=2");
  // The same text as in the interactive test above, but SetUp has left batch mode on: nobody can
  // be asked, so the missing file becomes an error placed at the $INCLUDE, offset 5.
  EXPECT_EQ(kov::Run.ErrorCode, 256);
  EXPECT_EQ(Compilation.StatementStartPos, 5);
  EXPECT_TRUE(Logged("no_such_file_here.txt was not found"));
}

// A "?" in an included name may stand for a character the equations could
// not hold (a Cyrillic name typed or read from a UTF-8 text): the message
// says so instead of only that the file was not found. Accented letters of
// the equations' text are the file system's accented letters.
TEST_F(DriverTest, AMissingIncludeWithAQuestionMarkSaysWhy) {
  Check("a=1\r\n$INCLUDE ?????.txt\r\nb=2");
  EXPECT_GT(kov::Run.ErrorCode, 0);
  EXPECT_TRUE(Logged("?????.txt was not found")) << kov::Run.ErrorText;
  EXPECT_TRUE(Logged("cannot hold")) << kov::Run.ErrorText;
  const kovtest::TTempFolder folder("include_1252");
  // The file names are written to disk in UTF-8, two bytes for each accented letter or raised
  // digit, while the equations below hold the same characters as single bytes. The includes are
  // found only if the names are converted on the way to the file system.
  std::ofstream(folder.Path() / "Ma\xC3\x9F\xC2\xB2.txt") << "k=1";
  std::ofstream(folder.Path() / "W\xC3\xA4rme.txt") << "m=2";
  std::filesystem::current_path(folder.Path());
  // The first compile ended in an error and may have captured statements, so both are cleared by
  // hand before the second one is counted.
  seen.clear();
  kov::Run.ErrorCode = 0;
  Check("$INCLUDE Ma\xDF\xB2.txt\r\n$INCLUDE W\xE4rme.txt");
  EXPECT_EQ(kov::Run.ErrorCode, 0) << kov::Run.ErrorText;
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].Text, "k=1");
  EXPECT_EQ(seen[1].Text, "m=2");
}

TEST_F(DriverTest, IncludeNamesWithAFolderAreFoundBesideTheDocument) {
  const kovtest::TTempFolder folder("include_doc");
  const auto dir = folder.Path();
  std::filesystem::create_directories(dir / "sub");
  std::ofstream(dir / "sub" / "part.txt") << "k=1";
  AddSearchDirectory(dir.string() + "/");
  // Moves the current folder away from the test's own, so "sub/part.txt" can only be found through
  // the search directory added above.
  std::filesystem::current_path("/");
  Check("$INCLUDE sub/part.txt");
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Text, "k=1");
}

TEST_F(DriverTest, BadInputNeverCrashes) {
  std::string garbage;
  // As 7919 is odd, any 256 steps in a row give every byte value once, so the text holds zero
  // bytes, quotes, braces and letters above ASCII. The largest product, about 158 million, still
  // fits an int.
  for (int i = 0; i < 20000; ++i) garbage += static_cast<char>((i * 7919) % 256);
  const std::string texts[] = {"", std::string(10000, 'x'), garbage, "&", "&\r\n&\r\n&",
                               ";;;;", "}{}{\"", std::string(5000, '(')};
  for (const std::string& t : texts) {
    SetUp();
    Check(t);
    // No result is compared, since these texts may or may not compile. The test passes if each
    // call returns.
    SUCCEED();
  }
}

// The reading time of long texts is measured by kov_bench (BM_ReadManyLines,
// BM_ReadManyStatementsOnOneLine): it must grow linearly with the text.
TEST_F(DriverTest, ALongTextIsReadToItsLastLine) {
  std::string text;
  for (int i = 0; i < 100000; ++i) text += "x" + std::to_string(i) + " = " + std::to_string(i) + " {c}\r\n";
  Check(text);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(seen.size(), 100000u);
  // The line number is well beyond what 16 bits can hold, so a narrow counter anywhere on the way
  // would show here.
  EXPECT_EQ(seen.back().Line, 100000);
}

TEST_F(DriverTest, ManyStatementsOnOneLineAreReadToTheLast) {
  std::string text;
  for (int i = 0; i < 40000; ++i) text += "x" + std::to_string(i) + "=" + std::to_string(i) + "; ";
  Check(text);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  // The text ends with a separator and a blank, and that empty rest must not count as a further
  // statement.
  ASSERT_EQ(seen.size(), 40000u);
  EXPECT_EQ(seen.back().Text, "x39999=39999");
  EXPECT_EQ(text.substr(seen.back().Start, 12), "x39999=39999");
  EXPECT_EQ(seen.back().Line, 1);
}

TEST(DisplayOrder, NamesWithoutCaseAndArraysByTheirSubscripts) {
  struct TCase {
    std::vector<std::string> Names, Sorted;
  } const cases[] = {
      {{"x[10]", "b", "X[2]", "A", "T[1,12]", "T[1,3]", "xa", "x"},
       {"A", "b", "T[1,3]", "T[1,12]", "x", "X[2]", "x[10]", "xa"}},
      // Names alike in their first eight letters, names equal but for their
      // case (kept in the order they came), and a letter above ASCII, after Z.
      {{"Pressure_b", "pressure_A", "TEMPERATURE[10]", "temperature[2]", "Temperature", "x", "X",
        "\xC9t", "Zeta", "pressure_a"},
       {"pressure_A", "pressure_a", "Pressure_b", "Temperature", "temperature[2]", "TEMPERATURE[10]",
        "x", "X", "Zeta", "\xC9t"}},
  };
  TBatchScope batch;
  for (const TCase& c : cases) {
    ResetWorkspace();
    TProblemRec* p = Workspace.MainProblem;
    const int n = static_cast<int>(c.Names.size());
    // Variables and the display list are filled from index 1. The list starts in the order the
    // names are given, which is what lets the test see that equal names keep that order.
    for (int i = 1; i <= n; ++i) {
      auto* v = new TVariableRec;
      v->Name = c.Names[i - 1];
      p->Model.Variables[i].reset(v);
      p->Model.DisplayList[i] = static_cast<int16_t>(i);
    }
    p->Model.VariableCount = p->Model.DisplayCount = n;
    // SortDisplayList is given only a range, not a problem, so the main problem has to be current
    // before the call.
    MakeMainProblemCurrent();
    SortDisplayList(1, n);
    std::vector<std::string> got;
    for (int i = 1; i <= n; ++i) got.push_back(p->Var(p->Model.DisplayList[i])->Name);
    // Subscripts compare as numbers: "X[2]" comes before "x[10]" and "T[1,3]" before "T[1,12]",
    // where comparing characters would turn both pairs round. A plain name comes before its array
    // elements, and "xa" after all of "x".
    EXPECT_EQ(got, c.Sorted);
  }
  ResetWorkspace();
}

TEST(ProblemRecords, FindOrCreateIgnoresLetterCase) {
  TBatchScope batch;
  ResetWorkspace();
  TProblemRec* a = FindOrCreateProblem("Pump");
  // The test gives the new record its names itself, so that the second search, spelled "pUMP", has
  // something to match.
  a->Model.Name = "Pump";
  a->Model.UpperName = "PUMP";
  TProblemRec* b = FindOrCreateProblem("pUMP");
  EXPECT_EQ(a, b);
  // The main program is the other entry. It holds place 0, so the first problem created gets
  // number 1.
  EXPECT_EQ(Workspace.ProblemList.size(), 2u);
  EXPECT_EQ(a->Model.ProblemNumber, 1);
  EXPECT_EQ(a->Model.TextEnd, 32766);
  ASSERT_NE(a->Model.OwnCall, nullptr);
  EXPECT_EQ(a->Model.OwnCall->Kind, -20);
  EXPECT_TRUE(a->Work.RowHeads.empty()) << "only the main program has blocking arrays at first";
  EXPECT_FALSE(Workspace.MainProblem->Work.RowHeads.empty());
}

TEST(ProblemRecords, ResetKeepsLibraryProblemsInactiveAndFreesTheRest) {
  TBatchScope batch;
  ResetWorkspace();
  TProblemRec* lib = FindOrCreateProblem("LibMod");
  lib->Model.UpperName = "LIBMOD";
  lib->Model.Library = 1;
  lib->Model.Active = 1;
  TProblemRec* own = FindOrCreateProblem("Own");
  own->Model.UpperName = "OWN";
  auto* e = Workspace.MainProblem->Model.Equations.Add(std::make_unique<TEquationRec>());
  e->More().FunctionCalls = MakeOwned<TCallRecord>();
  // A chain of two call records, so that the reset has to free more than the head of the list.
  e->FunctionCalls()->Next = MakeOwned<TCallRecord>();
  Workspace.MainProblem->Model.EquationList = e;
  auto* v = new TVariableRec;
  v->Name = "x";
  Workspace.MainProblem->Model.Variables[1].reset(v);
  Workspace.MainProblem->Model.VariableCount = 1;
  // Makes a problem that is about to be freed the current one. The reset has to turn
  // CurrentProblem back to the main problem, or it would be left pointing at a deleted record.
  const TCurrentProblemScope inOwn(own);
  ResetWorkspace();
  ASSERT_EQ(Workspace.ProblemList.size(), 2u);
  EXPECT_EQ(Workspace.ProblemList[1], lib);
  EXPECT_EQ(lib->Model.ProblemNumber, 1);
  EXPECT_EQ(lib->Model.Active, 0);
  EXPECT_EQ(Workspace.CurrentProblem, Workspace.MainProblem);
  EXPECT_EQ(Workspace.MainProblem->Model.VariableCount, 0);
  EXPECT_EQ(Workspace.MainProblem->Model.EquationList, nullptr);
  // A new document takes the stored preference, brought back into 4..14.
  const int16_t stored = Settings.SavedPreferences.ConditionNumber;
  // The values just outside the range on either side. Both give 7, so a stored value out of range
  // is replaced, not moved to the nearest limit of 4 or 14.
  for (int16_t setting : {3, 15}) {
    Settings.SavedPreferences.ConditionNumber = Settings.Preferences.ConditionNumber = setting;
    ResetWorkspace();
    EXPECT_EQ(Settings.Preferences.ConditionNumber, 7) << setting;
  }
  Settings.SavedPreferences.ConditionNumber = stored;
  // Unlike a reset this drops the library problem and the main one too, so InitProblems has to
  // follow before anything uses MainProblem again.
  DisposeAllProblems();
  EXPECT_TRUE(Workspace.ProblemList.empty());
  InitProblems();
  EXPECT_EQ(Workspace.ProblemList.size(), 1u);
  EXPECT_EQ(Workspace.MainProblem->Model.Name, "Main");
}

TEST(ProblemRecords, ClearSolutionForgetsEquationsAndAutomaticUnits) {
  TBatchScope batch;
  ResetWorkspace();
  auto* v = new TVariableRec;
  v->FirstUse = 3;
  v->Units = "kJ";
  // Marks the units as set by the program. The second variable lacks the mark, and that alone
  // decides that "kJ" is cleared while "m" stays.
  v->AutoUnits = 1;
  auto* w = new TVariableRec;
  w->Units = "m";
  Workspace.MainProblem->Model.Variables[1].reset(v);
  Workspace.MainProblem->Model.Variables[2].reset(w);
  Workspace.MainProblem->Model.VariableCount = 2;
  Workspace.MainProblem->Model.EquationList =
      Workspace.MainProblem->Model.Equations.Add(std::make_unique<TEquationRec>());
  Workspace.MainProblem->Model.EquationList->Next =
      Workspace.MainProblem->Model.Equations.Add(std::make_unique<TEquationRec>());
  Workspace.Compiled = true;
  ClearSolution(2);
  EXPECT_FALSE(Workspace.Compiled);
  EXPECT_EQ(Workspace.MainProblem->Model.EquationList, nullptr);
  // The variable records survive the call, so v and w may still be read here. They are gone only
  // after the ResetWorkspace at the end.
  EXPECT_EQ(v->FirstUse, 0);
  EXPECT_EQ(v->Units, "");
  EXPECT_EQ(w->Units, "m") << "units the user set stay";
  EXPECT_EQ(Workspace.MainProblem->Model.VariableCount, 2) << "variables survive";
  ResetWorkspace();
}

}  // namespace
