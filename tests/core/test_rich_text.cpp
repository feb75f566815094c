// The rich text reader and writer: round trips of styled texts, the control
// words the editor's texts use, and a mutation loop over damaged input.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/RichText.h"

using namespace kov;

namespace {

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
  r.Append("\\{odd}\t\xB0\x01 \r lone\n", marked);
  const std::string written = WriteRichText(r);
  TRichText back;
  ASSERT_TRUE(ParseRichText(written, back));
  EXPECT_EQ(back, r);
  EXPECT_TRUE(back.HasHighlight());
  EXPECT_EQ(WriteRichText(back), written);
}

TEST(RichText, TruncateKeepsTheStylesOfWhatIsLeft) {
  TRichText r = PlainToRichText("abc");
  TRichAttributes b;
  b.Bold = true;
  r.Append("def", b);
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
  std::mt19937 rng(7);
  const std::string alphabet = "{}\\'*0123456789abcdefu- ;";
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
    ParseRichText(bad, out);
  }
  // Deep nesting is read without exhausting anything.
  std::string deep = "{\\rtf1 " + std::string(100000, '{') + "x" + std::string(100000, '}') + "}";
  EXPECT_EQ(RichTextToPlain(deep), "x");
}

}  // namespace
