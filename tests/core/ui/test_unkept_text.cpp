// A character typed or pasted into a box that the program's text
// (Windows-1252) cannot hold becomes "?": the user is told once per box, as
// the Equations window tells it, naming the character and what the box
// fills; a text of kept characters (accents, the euro sign) gets no word,
// nor does what the program itself puts into a box.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TypedText.h"
#include "core/UserInterface.h"
#include "core/ui/FindReplace.h"
#include "core/ui/UnkeptText.h"

namespace kovtest {
namespace {

class UnkeptTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kov::SetUserInterface(nullptr);
    kov::HeadlessUI().Shown.clear();
  }
  static std::vector<std::string> Said() { return UnkeptWarnings(kov::HeadlessUI().Shown); }
};

// Each kind of box, typed into as a user types: kept characters first (no
// word), then an emoji (one word), then more characters that cannot be kept
// (no second word for the same box).
TEST_F(UnkeptTextTest, EachKindOfBoxIsToldOnceWhenACharacterCannotBeKept) {
  struct Case {
    const char* box;
    std::function<QWidget*(QWidget& parent)> make;  // the box, hooked; the widget typed into
  };
  const Case cases[] = {
      {"line box",
       [](QWidget& p) {
         auto* e = new QLineEdit(&p);
         kov::TellUnkeptCharacters(e, "the test texts");
         return static_cast<QWidget*>(e);
       }},
      {"text box",
       [](QWidget& p) {
         auto* e = new QPlainTextEdit(&p);
         kov::TellUnkeptCharacters(e, "the test texts");
         return static_cast<QWidget*>(e);
       }},
      {"rich text box",
       [](QWidget& p) {
         auto* e = new QTextEdit(&p);
         kov::TellUnkeptCharacters(e, "the test texts");
         return static_cast<QWidget*>(e);
       }},
      {"editable list",
       [](QWidget& p) {
         auto* c = new QComboBox(&p);
         c->setEditable(true);
         kov::TellUnkeptCharacters(c, "the test texts");
         return static_cast<QWidget*>(c->lineEdit());
       }},
      {"line box of a dialog",
       [](QWidget& p) {
         auto* e = new QLineEdit(&p);
         kov::TellUnkeptCharactersInBoxes(&p, "the test texts");
         return static_cast<QWidget*>(e);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    kov::HeadlessUI().Shown.clear();
    QDialog parent;
    QWidget* box = c.make(parent);
    TypeText(box, KeptText());
    EXPECT_TRUE(Said().empty()) << Said().front();
    TypeText(box, QStringLiteral("x") + Emoji());
    ASSERT_EQ(Said().size(), 1u);
    EXPECT_NE(Said()[0].find("U+1F600"), std::string::npos) << Said()[0];
    EXPECT_NE(Said()[0].find("typed or pasted into the test texts"), std::string::npos) << Said()[0];
    TypeText(box, Omega() + OWithDoubleAcute() + Emoji());
    EXPECT_EQ(Said().size(), 1u);
  }
}

// Text the program puts into a box (a dialog filled from the document) is no
// typing; a grid's cells typed into are told once for the grid; text taken at
// once is told at each taking unless a box is named.
TEST_F(UnkeptTextTest, ProgramTextGridsAndTextTakenAtOnce) {
  QDialog d;
  auto* line = new QLineEdit(&d);
  auto* grid = new QTableWidget(2, 2, &d);
  kov::TellUnkeptCharactersInBoxes(&d, "the test texts");
  line->setText(KeptText());
  grid->setItem(0, 0, new QTableWidgetItem(KeptText()));
  EXPECT_TRUE(Said().empty());
  grid->item(0, 0)->setText(Omega());
  grid->setItem(1, 1, new QTableWidgetItem(Emoji()));
  ASSERT_EQ(Said().size(), 1u);
  EXPECT_NE(Said()[0].find("U+03A9"), std::string::npos) << Said()[0];

  kov::HeadlessUI().Shown.clear();
  EXPECT_FALSE(kov::TellUnkeptText(KeptText(), "the test texts"));
  EXPECT_TRUE(kov::TellUnkeptText(Emoji(), "the test texts"));
  EXPECT_TRUE(kov::TellUnkeptText(Emoji(), "the test texts"));
  EXPECT_TRUE(kov::TellUnkeptText(Emoji(), "the test texts", line));
  EXPECT_FALSE(kov::TellUnkeptText(Omega(), "the test texts", line));
  EXPECT_EQ(Said().size(), 3u);
}

// The Find and Replace boxes: a search text with an emoji searches for "?",
// and the user is told so once per box.
TEST_F(UnkeptTextTest, FindAndReplaceBoxesTellWhatTheyCannotKeep) {
  kov::TFindDialog find;
  kov::TReplaceDialog replace;
  struct {
    const char* box;
    QLineEdit* edit;
  } cases[] = {{"Find", find.FindWhat}, {"Replace: find", replace.FindWhat}, {"Replace: with", replace.ReplaceWith}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.box);
    kov::HeadlessUI().Shown.clear();
    TypeText(c.edit, KeptText());
    EXPECT_TRUE(Said().empty());
    TypeText(c.edit, OWithDoubleAcute() + Emoji());
    ASSERT_EQ(Said().size(), 1u);
    EXPECT_NE(Said()[0].find("(U+0151)"), std::string::npos) << Said()[0];
    EXPECT_NE(Said()[0].find("the search texts"), std::string::npos) << Said()[0];
  }
}

}  // namespace
}  // namespace kovtest
