// The rich text reader and writer: round trips of styled texts, the control
// words the editor's texts use, and a mutation loop over damaged input.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/RichText.h"

using namespace kov;

namespace {

// Checks the rich text reader and writer from both ends: fixed inputs are read and compared with
// the expected text or layout, and texts built by hand are written, parsed and compared with the
// original. A TRichText holds runs of text with their attributes, the font and colour lists the
// attributes refer to, and a paragraph list that stays empty without layout. The last test feeds
// in truncated and randomly altered texts, where what counts is mainly that reading returns.
TEST(RichText, ControlWordsGiveTheirCharacters) {
  struct Case {
    const char* rtf;
    const char* plain;
  } cases[] = {
      {"{\\rtf1 abc}", "abc"},
      {"{\\rtf1 a\\par b}", "a\r\nb"},
      {"{\\rtf1 a\\line\r\nb}", "a\r\nb"},
      {"{\\rtf1 x\\tab y}", "x\ty"},
      {"{\\rtf1 \\'e9t\\'e9}", "\xE9t\xE9"},                  // Windows-1252 escapes
      {"{\\rtf1 \\u8364?}", "\x80"},                           // euro sign, fallback dropped
      {"{\\rtf1 \\uc2 \\u946 ab.}", "ab."},                    // no single byte: fallback kept
      {"{\\rtf1 \\\\ \\{ \\}}", "\\ { }"},
      {"{\\rtf1{\\*\\generator Something;}{\\info{\\title t}}ok}", "ok"},
      {"{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl ;\\red255\\green0\\blue0;}\\f0\\cf1 red}", "red"},
      {"{\\rtf1 unclosed {group", "unclosed group"},
      {"not rich", "not rich"},
  };
  for (const Case& c : cases) EXPECT_EQ(RichTextToPlain(c.rtf), c.plain) << c.rtf;
}

TEST(RichText, StylesSurviveWritingAndReading) {
  TRichText r;
  r.Fonts = {"Arial", "Courier New"};
  // The run styled by marked uses colour 1, highlight 2 and font 1, so the lists must be long
  // enough to have those entries.
  r.Colours = {0, 0xFF0000, 0x00FF00};
  TRichAttributes bold;
  bold.Bold = true;
  bold.Size = 24;
  TRichAttributes marked;
  marked.Highlight = 2;
  marked.Colour = 1;
  marked.Font = 1;
  TRichAttributes sub;
  sub.Script = -1;
  sub.Italic = true;
  TRichAttributes sup;
  sup.Script = 1;
  sup.Underline = true;
  r.Append("T", bold);
  r.Append("_1", sub);
  r.Append(" = 300 {K}\r\n", TRichAttributes{});
  r.Append("x^2", sup);
  // Backslash and braces are RTF syntax and must be escaped by the writer; the tab, the bytes 0xB0
  // and 0x01, the lone CR and the lone LF must also come back unchanged.
  r.Append("\\{odd}\t\xB0\x01 \r lone\n", marked);
  const std::string written = WriteRichText(r);
  TRichText back;
  ASSERT_TRUE(ParseRichText(written, back));
  EXPECT_EQ(back, r);
  EXPECT_TRUE(back.HasHighlight());
  // A second writing must give identical bytes, so repeated saving does not alter the text.
  EXPECT_EQ(WriteRichText(back), written);
}

TEST(RichText, ParagraphLayoutAndHiddenTextSurviveWritingAndReading) {
  // The two "\r\n" in the finished text make three paragraphs, matching the three layouts assigned
  // below.
  TRichText r = PlainToRichText("Title\r\n");
  TRichAttributes marker;
  marker.Hidden = marker.Protected = true;
  TRichAttributes struck;
  struck.Strike = true;
  r.Append("##01_3_", marker);
  r.Append("x=1", TRichAttributes{});
  r.Append("old", struck);
  r.Append("\r\nlast", TRichAttributes{});
  // Centred title; an indented second paragraph with two stops (twips);
  // the third paragraph as it comes.
  r.Paragraphs = {{2, 0, 0, 0, {}}, {0, -360, 1080, 720, {480, 2000}}, {}};
  const std::string written = WriteRichText(r);
  TRichText back;
  ASSERT_TRUE(ParseRichText(written, back));
  EXPECT_EQ(back, r);
  // Without any layout no paragraph list is kept.
  TRichText plain;
  ASSERT_TRUE(ParseRichText("{\\rtf1 a\\par b}", plain));
  EXPECT_TRUE(plain.Paragraphs.empty());
  struct Case {
    const char* rtf;
    // Values stand in the order alignment (0 left, 1 right, 2 centred), first-line indent, left
    // indent, right indent, tab stops. In the last row 720 is kept, and 360 and -5 are dropped
    // because they do not ascend.
    TRichParagraph second;
  } cases[] = {
      {"{\\rtf1 a\\par\\pard\\qr\\ri100 b}", {1, 0, 0, 100, {}}},
      {"{\\rtf1\\qc a\\par b}", {2, 0, 0, 0, {}}},  // kept until \\pard
      {"{\\rtf1\\qc a\\par\\pard b}", {0, 0, 0, 0, {}}},
      {"{\\rtf1 a\\par\\tx720\\tx360\\tx-5\\fi-200\\li400 b}", {0, -200, 400, 0, {720}}},  // stops only ascending
  };
  for (const Case& c : cases) {
    TRichText t;
    ASSERT_TRUE(ParseRichText(c.rtf, t));
    ASSERT_EQ(t.Paragraphs.size(), 2u) << c.rtf;
    EXPECT_EQ(t.Paragraphs[1], c.second) << c.rtf;
  }
  TRichText v;
  // Four runs result: a, b, c and d. The closing brace ends the hidden and protected state, so c
  // is only struck, and \strike0 ends that before d.
  ASSERT_TRUE(ParseRichText("{\\rtf1 a{\\v\\protect b}\\strike c\\strike0 d}", v));
  ASSERT_EQ(v.Runs.size(), 4u);
  EXPECT_TRUE(v.Runs[1].Attr.Hidden && v.Runs[1].Attr.Protected);
  EXPECT_TRUE(v.Runs[2].Attr.Strike && !v.Runs[2].Attr.Hidden);
  EXPECT_FALSE(v.Runs[3].Attr.Strike);
}

TEST(RichText, TruncateKeepsTheStylesOfWhatIsLeft) {
  TRichText r = PlainToRichText("abc");
  TRichAttributes b;
  b.Bold = true;
  r.Append("def", b);
  // The cut falls inside the second run, leaving "abc" and a bold "d". Cutting to 3 afterwards
  // falls on the boundary, and no empty run may remain.
  r.Truncate(4);
  EXPECT_EQ(r.PlainText(), "abcd");
  ASSERT_EQ(r.Runs.size(), 2u);
  EXPECT_TRUE(r.Runs[1].Attr.Bold);
  r.Truncate(3);
  EXPECT_EQ(r.Runs.size(), 1u);
}

TEST(RichText, DamagedInputNeverCrashes) {
  TRichText r = PlainToRichText("a = 1\r\n");
  TRichAttributes h;
  h.Highlight = 1;
  r.Colours.push_back(0xFFFF00);
  r.Append("b = \xE9", h);
  const std::string good = WriteRichText(r);
  // A fixed seed repeats the same damage on each run, so a failure can be reproduced.
  std::mt19937 rng(7);
  // Syntax characters and digits make the damage hit groups, escapes and control word numbers
  // rather than plain text alone.
  const std::string alphabet = "{}\\'*0123456789abcdefu- ;";
  // Tries each possible cut, from the empty text to the whole one.
  for (size_t n = 0; n <= good.size(); ++n) RichTextToPlain(good.substr(0, n));
  for (int i = 0; i < 3000; ++i) {
    std::string bad = good;
    const int edits = 1 + static_cast<int>(rng() % 5);
    for (int k = 0; k < edits; ++k) {
      const size_t at = rng() % bad.size();
      if (rng() % 2) bad[at] = alphabet[rng() % alphabet.size()];
      else bad[at] = static_cast<char>(rng());
    }
    TRichText out;
    // The result is ignored, since damaged text may be accepted or refused.
    ParseRichText(bad, out);
  }
  // A text with paragraph layouts and hidden text, damaged the same way.
  TRichText laid = PlainToRichText("a\r\nb");
  TRichAttributes hidden;
  hidden.Hidden = true;
  laid.Append("##02_1_", hidden);
  laid.Paragraphs = {{2, 10, 20, 30, {100, 200}}, {1, 0, 0, 0, {5}}};
  const std::string goodLaid = WriteRichText(laid);
  for (size_t n = 0; n <= goodLaid.size(); ++n) RichTextToPlain(goodLaid.substr(0, n));
  for (int i = 0; i < 2000; ++i) {
    std::string bad = goodLaid;
    for (int k = 0; k < 3; ++k) bad[rng() % bad.size()] = alphabet[rng() % alphabet.size()];
    TRichText out;
    ParseRichText(bad, out);
    // Whatever was read writes and reads again.
    TRichText again;
    // out is written whatever the parse above returned, so even a partly read text must produce
    // valid output.
    EXPECT_TRUE(ParseRichText(WriteRichText(out), again));
  }
  // Deep nesting is read without exhausting anything.
  std::string deep = "{\\rtf1 " + std::string(100000, '{') + "x" + std::string(100000, '}') + "}";
  // A reader that called itself for each group would need 100000 nested calls here and could run
  // out of stack.
  EXPECT_EQ(RichTextToPlain(deep), "x");
}

}  // namespace
