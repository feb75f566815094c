// A character that a table's texts cannot hold (an emoji, 'Ω'; they hold
// Windows-1252) typed into a table dialog's box or a cell is kept as "?":
// the user is told once per box, as the Equations window tells it; accents
// and the euro sign are kept and get no word.
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DialogWaits.h"
#include "FrameTest.h"
#include "TypedText.h"
#include "core/Numbers.h"
#include "platform/TextCodec.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "tables/ui/AlterValuesDlg.h"
#include "tables/ui/FormatTableDlg.h"
#include "tables/ui/NewLookupDlg.h"
#include "tables/ui/NewTableDlg.h"
#include "tables/ui/TableChgDlg.h"
#include "tables/ui/TabInfoDlg.h"
#include "tables/ui/TableWindow.h"

namespace kovtest {
namespace {

using kov::Tables;

class UnkeptTableTextsTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    Tables.Reset();
    Tables.NewTableKind = kov::tkLookup;
    Tables.TableRows[kov::tkLookup] = 4;
    Tables.TableCols[kov::tkLookup] = 2;
    form = kov::CreateTableForm();
    form->TableName = "L";
    form->MultipleTableRefresh();
    for (int r = 1; r <= 4; ++r) form->SetmyCell(0, 0, r, r, 1, 0);
    form->theDataLink(2)->Format.Kind = kov::fkString;  // column 2 holds texts
  }
  void TearDown() override {
    Tables.Reset();
    FrameTest::TearDown();
  }
  std::vector<std::string> Said(size_t from) { return UnkeptWarnings(Interface().Shown, from); }
  kov::TTableForm* form = nullptr;
};

// Every box of the table dialogs that takes a name, a title, units, a value
// or an equation.
TEST_F(UnkeptTableTextsTest, TheTableDialogsBoxesTellOnceWhatTheyCannotKeep) {
  struct Case {
    const char* box;
    std::function<std::pair<std::unique_ptr<QWidget>, QWidget*>()> open;
  };
  const Case cases[] = {
      {"New Table: name",
       [] {
         auto d = std::make_unique<kov::TNewTableDlg>(false, true);
         QWidget* box = d->TableNameEdit();
         return std::make_pair(std::unique_ptr<QWidget>(std::move(d)), box);
       }},
      {"New Lookup Table: title",
       [] {
         auto d = std::make_unique<kov::TNewLookupDlg>();
         QWidget* box = d->TitleEdit;
         return std::make_pair(std::unique_ptr<QWidget>(std::move(d)), box);
       }},
      {"Alter Values: first value",
       [] {
         auto d = std::make_unique<kov::TAlterValuesDlg>();
         QWidget* box = d->FirstValue();
         return std::make_pair(std::unique_ptr<QWidget>(std::move(d)), box);
       }},
      {"column Alter Values: equation",
       [] {
         auto d = std::make_unique<kov::TTableChgDlg>(kov::tkLookup, 2, "", kov::TGridRect{2, 1, 2, 4});
         QWidget* box = d->EquationEdit();
         return std::make_pair(std::unique_ptr<QWidget>(std::move(d)), box);
       }},
      {"column Alter Values: first value",
       [] {
         auto d = std::make_unique<kov::TTableChgDlg>(kov::tkLookup, 2, "", kov::TGridRect{2, 1, 2, 4});
         QWidget* box = d->FirstValue();
         return std::make_pair(std::unique_ptr<QWidget>(std::move(d)), box);
       }},
      {"column format: heading",
       [] {
         auto d = std::make_unique<kov::TFormatTableDlg>();
         QWidget* box = d->Title();
         return std::make_pair(std::unique_ptr<QWidget>(std::move(d)), box);
       }},
      {"column format: units",
       [] {
         auto d = std::make_unique<kov::TFormatTableDlg>();
         QWidget* box = d->Units();
         return std::make_pair(std::unique_ptr<QWidget>(std::move(d)), box);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    auto [dialog, box] = c.open();
    const size_t before = Interface().Shown.size();
    TypeText(box, KeptText());
    EXPECT_TRUE(Said(before).empty());
    TypeText(box, QStringLiteral("x") + Omega());
    TypeText(box, Emoji());
    const std::vector<std::string> said = Said(before);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("U+03A9"), std::string::npos) << said[0];
    EXPECT_NE(said[0].find("table texts"), std::string::npos) << said[0];
  }
}

// A text typed into a lookup table's cell is stored with "?" for what the
// table cannot keep, and the user is told so once the cell holds it.
TEST_F(UnkeptTableTextsTest, ACellTypedInPlaceTellsWhatItCannotKeep) {
  kov::TTableWindow* w = kov::ShowTableWindow(kov::tkLookup);
  ASSERT_NE(w, nullptr);
  FlushEvents();
  form->Row = 2;
  form->Col = 2;
  form->Selection = kov::TGridRect{2, 2, 2, 2};
  struct {
    QString typed;
    std::string kept;
    size_t told;
  } cases[] = {
      {QString::fromUtf8("W\xC3\xA4rme \xE2\x82\xAC"), "W\xE4rme \x80", 0},
      {QStringLiteral("W") + Emoji(), "W?", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    const size_t before = Interface().Shown.size();
    form->Row = 2;
    form->Col = 2;
    ASSERT_TRUE(w->Grid()->OpenEditor(&c.typed));
    QLineEdit* ed = w->Grid()->Editor();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(ed, &enter);
    EXPECT_FALSE(ed->isVisible());
    std::string text;
    uint8_t input = 0;
    form->GetMyCell(0, 2, 2, text, input, 2);
    EXPECT_EQ(text, c.kept);
    const std::vector<std::string> said = Said(before);
    ASSERT_EQ(said.size(), c.told);
    if (c.told) {
      EXPECT_NE(said[0].find("U+1F600"), std::string::npos) << said[0];
    }
  }
}

// Text pasted into the table from another program is Unicode: what the
// table cannot keep of it is kept as "?" and said at the paste.
TEST_F(UnkeptTableTextsTest, TextPastedIntoTheTableTellsWhatItCannotKeep) {
  kov::TTableWindow* w = kov::ShowTableWindow(kov::tkLookup);
  ASSERT_NE(w, nullptr);
  FlushEvents();
  struct {
    QString pasted;
    std::string kept;
    size_t told;
  } cases[] = {
      {QString::fromUtf8("W\xC3\xA4rme"), "W\xE4rme", 0},
      {QStringLiteral("Pumpe ") + Omega(), "Pumpe ?", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kept);
    const size_t before = Interface().Shown.size();
    form->Row = 3;
    form->Col = 2;
    form->Selection = kov::TGridRect{2, 3, 2, 3};
    // The window program's interface reads the clipboard as the program's
    // text; the test's interface is given it so.
    QGuiApplication::clipboard()->setText(c.pasted);
    Interface().SetClipboardText(kov::ToEngineText(c.pasted));
    w->Paste();
    std::string text;
    uint8_t input = 0;
    form->GetMyCell(0, 3, 2, text, input, 2);
    EXPECT_EQ(text, c.kept);
    const std::vector<std::string> said = Said(before);
    ASSERT_EQ(said.size(), c.told);
    if (c.told) {
      EXPECT_NE(said[0].find("U+03A9"), std::string::npos) << said[0];
    }
  }
}

// The table's tab information: its title and description typed with a
// character the table cannot keep say so once per box.
TEST_F(UnkeptTableTextsTest, TheTabInformationTellsOnceWhatItCannotKeep) {
  kov::TTableWindow* w = kov::ShowTableWindow(kov::tkLookup);
  ASSERT_NE(w, nullptr);
  FlushEvents();
  std::vector<std::string> said;
  WhenShown<kov::TTabInfoDlg>([&](kov::TTabInfoDlg* d) {
    const size_t before = Interface().Shown.size();
    TypeText(d->TitleEdit(), KeptText());
    TypeText(d->DescriptionEdit(), KeptText());
    TypeText(d->TitleEdit(), Emoji() + Omega());
    TypeText(d->DescriptionEdit(), Omega() + Emoji());
    said = Said(before);
    d->reject();
  });
  kov::TableWindowHooks().TabInformation(*w, 0);
  ASSERT_EQ(said.size(), 2u);
  EXPECT_NE(said[0].find("(U+1F600)"), std::string::npos) << said[0];
  EXPECT_NE(said[1].find("(U+03A9)"), std::string::npos) << said[1];
  EXPECT_NE(said[1].find("table texts"), std::string::npos) << said[1];
}

// A cell still being typed into when another tab is chosen is stored with
// the change of tab: what it cannot keep is said then.
TEST_F(UnkeptTableTextsTest, ACellTypedAsTheTabChangesTellsWhatItCannotKeep) {
  Tables.TableRows[kov::tkLookup] = 2;
  Tables.TableCols[kov::tkLookup] = 2;
  kov::TTableForm* second = kov::CreateTableForm();
  second->TableName = "M";
  second->MultipleTableRefresh();
  kov::TTableWindow* w = kov::ShowTableWindow(kov::tkLookup, 1);
  ASSERT_NE(w, nullptr);
  FlushEvents();
  kov::TTableForm* f = w->Model();
  ASSERT_NE(f, nullptr);
  f->theDataLink(2)->Format.Kind = kov::fkString;
  f->Row = 2;
  f->Col = 2;
  f->Selection = kov::TGridRect{2, 2, 2, 2};
  const QString typed = QStringLiteral("W") + Emoji();
  ASSERT_TRUE(w->Grid()->OpenEditor(&typed));
  const size_t before = Interface().Shown.size();
  ASSERT_TRUE(w->SelectTab(1));
  const std::vector<std::string> said = Said(before);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("(U+1F600)"), std::string::npos) << said[0];
}

}  // namespace
}  // namespace kovtest
