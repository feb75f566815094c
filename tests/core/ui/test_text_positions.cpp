// Positions between the engine's text (one character per byte) and a Qt
// editor's UTF-16 units: the one map, and Find and Replace on a plain text
// editor whose text holds an emoji, tabs and every kind of line end.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextEdit>

#include <memory>
#include <string>

#include "core/RunState.h"
#include "core/TextSearch.h"
#include "core/ui/FindReplace.h"
#include "platform/TextCodec.h"
#include "platform/TextPositions.h"

using namespace kov;

namespace {

// A grinning face: one character, two UTF-16 units.
const QString Emoji = QString::fromUtf8("\xF0\x9F\x98\x80");

TEST(TextPositionMap, AnEmojiShiftsEveryEditorPositionAfterIt) {
  const QString text = QStringLiteral("{") + Emoji + QStringLiteral("} ab");
  const TTextPositionMap map(text);
  EXPECT_FALSE(map.Identity());
  EXPECT_EQ(map.EditorLength(), 7);
  EXPECT_EQ(map.EngineLength(), static_cast<int>(ToEngineText(text).size()));
  // editor:  { 0, emoji 1-2, } 3, blank 4, a 5, b 6
  // engine:  { 0, emoji 1,   } 2, blank 3, a 4, b 5
  struct Case {
    int editor, engine;
  };
  for (const Case c : {Case{0, 0}, Case{1, 1}, Case{3, 2}, Case{4, 3}, Case{5, 4}, Case{6, 5}, Case{7, 6}}) {
    EXPECT_EQ(map.ToEngine(c.editor), c.engine) << "editor " << c.editor;
    EXPECT_EQ(map.ToEditor(c.engine), c.editor) << "engine " << c.engine;
  }
  // Between the two halves of the pair: the start of the character, or its
  // end for the end of a range.
  EXPECT_EQ(map.ToEngine(2), 1);
  EXPECT_EQ(map.ToEditorEnd(1), 1);
  EXPECT_EQ(map.ToEditorEnd(2), 3);
  // Outside the text: clamped.
  EXPECT_EQ(map.ToEngine(-4), 0);
  EXPECT_EQ(map.ToEngine(99), 6);
  EXPECT_EQ(map.ToEditor(99), 7);
  int start = 0, length = 0;
  map.RangeToEditor(4, 2, start, length);  // "ab"
  EXPECT_EQ(text.mid(start, length), QStringLiteral("ab"));
  map.RangeToEditor(1, 1, start, length);  // the emoji whole
  EXPECT_EQ(text.mid(start, length), Emoji);
  map.RangeToEngine(1, 2, start, length);
  EXPECT_EQ(start, 1);
  EXPECT_EQ(length, 1);
  map.RangeToEngine(0, 2, start, length);  // ends inside the pair: keeps it
  EXPECT_EQ(length, 2);
  EXPECT_TRUE(map.Uniform(3, 7));
  EXPECT_FALSE(map.Uniform(0, 2));
  EXPECT_FALSE(map.Uniform(2, 3));
  EXPECT_TRUE(map.Uniform(0, 1));
}

TEST(TextPositionMap, AgreesWithTheConversionAtEveryCharacterBoundary) {
  // Accented letters, Windows-1252's high punctuation, characters it cannot
  // hold, emoji, a lone surrogate, tabs, every line end and the paragraph
  // separator a document uses.
  const QString texts[] = {
      QString(),
      QStringLiteral("x = 1"),
      QString::fromUtf8("T\xC3\xA9 = 2\t\"\xE2\x82\xAC\" \xE2\x86\x92 y"),
      Emoji + Emoji + QStringLiteral("a") + Emoji,
      QStringLiteral("a\r\nb\rc\nd") + Emoji + QStringLiteral("\r\n"),
      QStringLiteral("p") + QChar(0x2029) + QStringLiteral("q") + QChar(char16_t(0xD83D)) + QStringLiteral("r"),
      QString::fromUtf8("\xE4\xB8\xAD\xE6\x96\x87") + Emoji + QString::fromUtf8("\xC3\xBC"),
  };
  for (const QString& text : texts) {
    const TTextPositionMap map(text);
    EXPECT_EQ(map.EngineLength(), static_cast<int>(ToEngineText(text).size()));
    for (int u = 0; u <= text.size(); ++u) {
      if (u > 0 && u < text.size() && text.at(u).isLowSurrogate() && text.at(u - 1).isHighSurrogate()) continue;
      const int engine = static_cast<int>(ToEngineText(text.left(u)).size());
      EXPECT_EQ(map.ToEngine(u), engine) << text.toStdString() << " at " << u;
      EXPECT_EQ(map.ToEditor(engine), u) << text.toStdString() << " at " << u;
      EXPECT_EQ(map.ToEditorEnd(engine), u) << text.toStdString() << " at " << u;
    }
  }
}

// Find and Replace on a text window other than the equations (a plain or a
// rich editor): the engine searches its text, the editor shows the hit.
struct EmojiEditorTest : public ::testing::Test {
  void SetUp() override { kov::Run.Reset(); }
  std::string Selected(const QTextCursor& c) { return ToEngineText(c.selectedText()); }
};

TEST_F(EmojiEditorTest, FindSelectsTheHitAfterAnEmoji) {
  QPlainTextEdit editor;
  editor.setPlainText(QStringLiteral("{") + Emoji + QStringLiteral("} y = 1/(ab-1)\n\tz = ab"));
  TTextEditSearchTarget target(&editor);
  target.SetSelection(0, 0);
  ASSERT_TRUE(target.Find("ab", 0));
  EXPECT_EQ(editor.textCursor().selectedText(), QStringLiteral("ab"));
  EXPECT_EQ(target.SelStart(), 11) << "the engine's position of the hit";
  EXPECT_EQ(target.SelLength(), 2);
  // Again from one character on (Search > Next): the second hit.
  target.SetSelection(target.SelStart() + 1, 0);
  ASSERT_TRUE(target.Find("ab", 0));
  EXPECT_EQ(editor.textCursor().selectedText(), QStringLiteral("ab"));
  EXPECT_EQ(editor.textCursor().selectionStart(), 23);
}

TEST_F(EmojiEditorTest, ReplaceAllReplacesTheHitsAndNothingBesideThem) {
  QPlainTextEdit editor;
  editor.setPlainText(QStringLiteral("{") + Emoji + QStringLiteral("} y = 1/(ab-1)\r\nz = ab\rw = ab"));
  TTextEditSearchTarget target(&editor);
  target.SetSelection(0, 0);
  EXPECT_EQ(target.Replace("ab", "QQ", 0, true), 3);
  EXPECT_EQ(editor.toPlainText(),
            QStringLiteral("{") + Emoji + QStringLiteral("} y = 1/(QQ-1)\nz = QQ\nw = QQ"));
}

TEST_F(EmojiEditorTest, ARichEditorWithEmojiOnEveryLineFindsEachHit) {
  QTextEdit editor;
  editor.setPlainText(Emoji + QStringLiteral(" ab\n") + Emoji + Emoji + QStringLiteral("\tab\r\n") + Emoji +
                      QStringLiteral("ab"));
  TTextEditSearchTarget target(&editor);
  target.SetSelection(0, 0);
  int hits = 0;
  while (target.Find("ab", 0)) {
    EXPECT_EQ(editor.textCursor().selectedText(), QStringLiteral("ab")) << "hit " << hits;
    target.SetSelection(target.SelStart() + 1, 0);
    if (++hits > 5) break;
  }
  EXPECT_EQ(hits, 3);
}

}  // namespace
