// The lexical layer of the compile pass: statement separators, comment
// removal with its records and colouring, units in comments, control
// characters and the reading of UTF-8 files.
#include <gtest/gtest.h>

#include <string>

#include "compiler/CompileState.h"
#include "compiler/StatementReader.h"
#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/RunState.h"
#include "core/TextUtil.h"
#include "core/EquationEditor.h"

using namespace kov;

namespace {

// Sets up a pass over Text as if its first statement started at position 0.
class ReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetReaderState();
    Compilation.CommentList.clear();
    Compilation.KeptComments.clear();
    Compilation.IncludedTextActive = false;
    kov::Run.ErrorCode = 0;
    SetDecimalSeparator('.');
    HeadlessEditor().ResetForNewDocument();
  }
  void TearDown() override { SetDecimalSeparator('.'); }
  void Use(const std::string& text) {
    Compilation.EquationTextBuffer = text;
    Compilation.EquationTextLength = static_cast<int32_t>(text.size()) + 1;
    HeadlessEditor().SetText(text);
  }
  // Strips the statement that starts at Start.
  std::string Strip(const std::string& statement, int32_t start) {
    Compilation.StatementStartPos = start;
    Compilation.Reader.CommentOffset = 0;
    Compilation.Reader.Segments.clear();
    std::string t = statement;
    StripComments(t);
    return t;
  }
};

TEST_F(ReaderTest, SeparatorSplitsOnlyOutsideStringsAndComments) {
  struct Case {
    const char* text;
    int expected;
    const char* why;
  };
  const Case cases[] = {
      {"x=1;y=2", 4, "plain separator"},
      {"x=1", 0, "no separator"},
      {"s$='a;b'; y=1", 9, "a semicolon inside a string literal does not split"},
      {"x=1 {a;b} ; y=2", 11, "a semicolon inside a brace comment does not split"},
      {"\"q;q\" x=1;y=2", 10, "a semicolon inside a quote comment does not split"},
      {"x=1 {don't} ; y=2", 13, "an apostrophe inside a comment opens no string"},
      {";", 1, "a lone separator"},
  };
  for (const Case& c : cases) {
    std::string t = c.text;
    EXPECT_EQ(FindStatementSeparator(t), c.expected) << c.why << ": " << c.text;
  }
}

TEST_F(ReaderTest, SeparatorFollowsACommentLeftOpenByAnEarlierLine) {
  Compilation.Reader.CommentDepth = 1;
  Compilation.CommentState = 1;
  std::string t = "still; comment} x=1; y=2";
  EXPECT_EQ(FindStatementSeparator(t), 20);
}

TEST_F(ReaderTest, DecimalCommaUsesTheColonWithItsExceptions) {
  SetDecimalSeparator(',');
  struct Case {
    const char* text;
    int expected;
    const char* after;  // text after the call
  };
  const Case cases[] = {
      {"x=1,5: y=2", 6, "x=1,5: y=2"},
      {"a:=3", 0, "a:=3"},               // assignment
      {"10: x=1", 0, "10: x=1"},         // statement label of digits
      {"x=1:", 0, "x=1"},                // trailing colon deleted
      {"CALL f(1: y)", 0, "CALL f(1: y)"},
      {"x='a:b': y=1", 8, "x='a:b': y=1"},
      // The format of an exported or imported value is no separator.
      {"$EXPORT 'x.csv' a; b:F2", 0, "$EXPORT 'x.csv' a; b:F2"},
      {"$import 'x.csv' a:E3; b", 0, "$import 'x.csv' a:E3; b"},
      {"$IntegralTable t:0,25; A; B", 0, "$IntegralTable t:0,25; A; B"},
      {"$EXPORT 'x.csv' a: x=1", 18, "$EXPORT 'x.csv' a: x=1"},
      {"$COMMON a: x=1", 10, "$COMMON a: x=1"},
  };
  for (const Case& c : cases) {
    std::string t = c.text;
    EXPECT_EQ(FindStatementSeparator(t), c.expected) << c.text;
    EXPECT_EQ(t, c.after) << c.text;
  }
}

TEST_F(ReaderTest, CommentsAreRemovedWithNestingRules) {
  struct Case {
    const char* text;
    const char* stripped;
    const char* why;
  };
  const Case cases[] = {
      {"x = 1 {c}", "x = 1 ", "brace comment"},
      {"{a {b} c} y", " y", "brace comments nest"},
      {"\"has {brace\" z", " z", "a quote comment may hold a brace"},
      {"{has \"quote} w", " w", "a brace comment may hold a double quote"},
      {"x } y", "x } y", "a closing brace without an open comment stays"},
      {"a{1}b{2}c", "abc", "several comments"},
  };
  for (const Case& c : cases) {
    SetUp();
    Use(c.text);
    EXPECT_EQ(Strip(c.text, 0), c.stripped) << c.why;
    EXPECT_EQ(Compilation.Reader.CommentDepth, 0) << c.why;
    EXPECT_EQ(kov::Run.ErrorCode, 0) << c.why;
  }
}

TEST_F(ReaderTest, ACommentSpanningLinesKeepsItsPositions) {
  const std::string text = "x=1 {open\r\nstill} y=2";
  Use(text);
  EXPECT_EQ(Strip("x=1 {open", 0), "x=1 ");
  EXPECT_EQ(Compilation.Reader.CommentDepth, 1);
  EXPECT_EQ(Compilation.Reader.CommentStart, 4);
  EXPECT_EQ(Strip("still} y=2", 11), " y=2");
  EXPECT_EQ(Compilation.Reader.CommentDepth, 0);
  ASSERT_EQ(Compilation.CommentList.size(), 1u);
  EXPECT_EQ(Compilation.CommentList[0].First, 5);   // first character inside the comment
  EXPECT_EQ(Compilation.CommentList[0].Last, 16);   // the closing brace
  ASSERT_EQ(HeadlessEditor().ColorCalls.size(), 1u);
  EXPECT_EQ(HeadlessEditor().ColorCalls[0].First, 5);
  EXPECT_EQ(HeadlessEditor().ColorCalls[0].Kind, ckComment);
}

TEST_F(ReaderTest, BangCommentsQuoteChecksumsAndKeptFlags) {
  const std::string text = "a=1 {!note} \"xy\"";
  Use(text);
  // A kept comment of the previous compile with the same text and length.
  TCommentRec kept;
  kept.QuoteComment = 1;
  kept.First = 100;
  kept.Last = 102;
  kept.Checksum = 'x' + 'y' + '"';
  kept.Flag1 = 7;
  kept.Flag2 = 9;
  Compilation.KeptComments.push_back(kept);
  EXPECT_EQ(Strip(text, 0), "a=1  ");
  ASSERT_EQ(Compilation.CommentList.size(), 2u);
  EXPECT_EQ(Compilation.CommentList[0].Bang, 1);
  EXPECT_EQ(HeadlessEditor().ColorCalls[0].Kind, ckBangComment);
  EXPECT_EQ(Compilation.CommentList[1].QuoteComment, 1);
  EXPECT_EQ(Compilation.CommentList[1].Checksum, 'x' + 'y' + '"');
  EXPECT_EQ(Compilation.CommentList[1].Flag1, 7);
  EXPECT_EQ(Compilation.CommentList[1].Flag2, 9);
  EXPECT_EQ(Compilation.KeptComments[0].Checksum, 0) << "a kept comment matches only once";
}

TEST_F(ReaderTest, ChecksumOfAVeryLongCommentWrapsAroundModulo2To32) {
  // 17,600,000 characters of code 255 add up to 4,488,000,000, past both the
  // signed and the unsigned 32-bit range: the sum is kept modulo 2^32 (by
  // hand: 4,488,000,000 - 4,294,967,296 = 193,032,704). A plain signed sum
  // overflowed here (undefined behaviour; the undefined-behaviour sanitizer
  // stops at it).
  const int32_t n = 17600000;
  Use(std::string(static_cast<size_t>(n), '\xFF'));
  EXPECT_EQ(CommentChecksum(0, n - 1), 193032704);
  // Just below 2^31 the sum is the plain one: 8,421,504 x 255 = 2,147,483,520.
  EXPECT_EQ(CommentChecksum(0, 8421504 - 1), 2147483520);
  // One more character passes 2^31 and reads as a negative number, as the
  // 32-bit sum does: 2,147,483,775 - 4,294,967,296 = -2,147,483,521.
  EXPECT_EQ(CommentChecksum(0, 8421504), -2147483521);
  // Ordinary comments keep their plain sum.
  Use("ab\"");
  EXPECT_EQ(CommentChecksum(0, 2), 'a' + 'b' + '"');
}

TEST_F(ReaderTest, DisposeCommentListKeepsOnlyFlaggedComments) {
  Compilation.CommentList.resize(3);
  Compilation.CommentList[1].Flag2 = 1;
  Compilation.CommentList[1].First = 42;
  DisposeCommentList();
  EXPECT_TRUE(Compilation.CommentList.empty());
  ASSERT_EQ(Compilation.KeptComments.size(), 1u);
  EXPECT_EQ(Compilation.KeptComments[0].First, 42);
}

TEST_F(ReaderTest, UnitsInBracketsAtTheStartOfAComment) {
  Compilation.StatementLineNumber = 4;
  std::string text = "h=2 { \t[kJ/kg] enthalpy}";
  Use(text);
  Strip(text, 0);
  EXPECT_EQ(Compilation.CommentUnitsText, "kJ/kg");
  EXPECT_EQ(Compilation.CommentUnitsLine, 4);
  text = "q=1 {[" + std::string(40, 'm') + "]}";
  Use(text);
  Strip(text, 0);
  EXPECT_EQ(Compilation.CommentUnitsText, std::string(30, 'm')) << "cut to 30 characters";
}

TEST_F(ReaderTest, ReadStatementReturnsPhysicalLinesWithTheirBreaks) {
  Use("a=1\r\nb=2\nc=3\rd=4");
  bool diagram = true;
  std::string t;
  const char* lines[] = {"a=1", "b=2", "c=3", "d=4"};
  const int breaks[] = {2, 1, 1, 0};
  for (int i = 0; i < 4; ++i) {
    ReadStatement(diagram, t);
    EXPECT_FALSE(diagram);
    EXPECT_EQ(t, lines[i]);
    EXPECT_EQ(Compilation.Reader.LastBreakLength, breaks[i]);
    Compilation.Reader.ReadPos +=
        static_cast<int32_t>(t.size()) + Compilation.Reader.LastBreakLength;
  }
  ReadStatement(diagram, t);
  EXPECT_TRUE(t.empty());
}

TEST(StatementText, ControlCharactersBecomeBlanks) {
  std::string t = std::string("a\tb") + '\0' + "c\x1a" + "d\n";
  BlankControlChars(t);
  EXPECT_EQ(t, "a b c d ");
  // Longer texts are read eight characters at a time: bytes just below and
  // above 32, and high bytes beside control characters, in every position.
  t = std::string("x=1+\x80\xFF\x1F ") + "\x7F\x9F\x01\xA0" + "y!\x20\x21" + "\t\x1F\xE9";
  BlankControlChars(t);
  EXPECT_EQ(t, std::string("x=1+\x80\xFF  ") + "\x7F\x9F \xA0" + "y! !" + "  \xE9");
}

TEST(StatementText, Utf8IsConvertedToWindows1252) {
  EXPECT_EQ(Utf8ToText("T=\xC3\xA9t\xC3\xA9"), "T=\xE9t\xE9");
  EXPECT_EQ(Utf8ToText("\xE2\x82\xAC"), "\x80") << "the euro sign";
  EXPECT_EQ(Utf8ToText("\xEF\xBB\xBFx=1"), "x=1") << "byte-order mark dropped";
  EXPECT_EQ(Utf8ToText("\xE9t\xE9"), "\xE9t\xE9") << "not UTF-8: taken as it is";
  EXPECT_EQ(Utf8ToText("\xC0\xAF"), "\xC0\xAF") << "an overlong form is not UTF-8";
  EXPECT_EQ(Utf8ToText("\xE4\xB8\xAD"), "?") << "outside Windows-1252";
}

TEST(EditorModel, LinesAndPositions) {
  THeadlessEditor e;
  e.SetText("ab\r\ncd\nef");
  EXPECT_EQ(e.LineCount(), 3);
  EXPECT_EQ(e.LineFromChar(0), 0);
  EXPECT_EQ(e.LineFromChar(3), 0);  // the LF of the CR LF pair
  EXPECT_EQ(e.LineFromChar(4), 1);
  EXPECT_EQ(e.LineFromChar(7), 2);
  EXPECT_EQ(e.LineFromChar(100), 2);
  EXPECT_EQ(e.GetLine(1), "cd");
  e.PutLine(1, "xyz");
  EXPECT_EQ(e.Text(), "ab\r\nxyz\nef");
  e.ShowRange(4, 7, 1);
  EXPECT_EQ(e.SelectedText(), "xyz");
  EXPECT_EQ(e.TopLine, 1);
  e.SetSelection(50, 5);
  EXPECT_EQ(e.SelStart(), static_cast<int>(e.Text().size()));
  EXPECT_EQ(e.SelLength(), 0);
}

}  // namespace
