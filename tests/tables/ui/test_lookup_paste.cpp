// Paste Special into Lookup Table: the dialog of the lookup window's paste
// hot spot, and what each of its options pastes from a two-column text.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QRadioButton>
#include <QSpinBox>
#include <QThread>

#include "FrameTest.h"
#include "app/CommandState.h"
#include "tables/TableEditing.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "tables/ui/LookupPasteDlg.h"
#include "tables/ui/TableWindow.h"
#include "tables/ui/TablesTestSeams.h"

namespace kovtest {
namespace {

using kov::TTableForm;
using kov::TTableWindow;

class LookupPasteTest : public FrameTest {
 protected:
  void TearDown() override {
    kov::TablesTestSeams().ExecLookupPaste = [](kov::TLookupTablePaste& d) { return d.exec(); };
    FrameTest::TearDown();
    kov::Tables.Reset();
  }
  // An empty lookup table of 3 columns and 5 rows in its window.
  TTableWindow* LookupWindow() {
    kov::Tables.NewTableKind = kov::tkLookup;
    kov::Tables.TableRows[2] = 5;
    kov::Tables.TableCols[2] = 3;
    TTableForm* l = kov::CreateTableForm();
    l->TableName = "Lookup 1";
    l->MultipleTableRefresh();
    TTableWindow* w = kov::ShowTableWindow(kov::tkLookup);
    FlushEvents();
    return w;
  }
  static std::string Text(int row, int col) {
    std::string t;
    uint8_t input = 0;
    kov::Tables.TableForms[kov::tkLookup]->GetMyCell(0, row, col, t, input, 2);
    return t;
  }
  static std::string Header(int col) { return kov::Tables.TableForms[kov::tkLookup]->theDataLink(col)->Header; }
  // The dialog answers OK with Option and StartColumn; Shown tells whether
  // it was opened.
  void AnswerWith(int option, int startColumn) {
    kov::TablesTestSeams().ExecLookupPaste = [this, option, startColumn](kov::TLookupTablePaste& d) {
      shown = true;
      caption = d.windowTitle().toStdString();
      help = d.HelpContext;
      firstOption = d.Option();
      firstColumn = d.RowEdit->value();
      dialogActive = kov::Commands.Frame.DialogActive;
      d.OptionsRG[option]->setChecked(true);
      d.RowEdit->setValue(startColumn);
      return static_cast<int>(QDialog::Accepted);
    };
  }
  bool shown = false;
  std::string caption;
  int help = 0, firstOption = -1, firstColumn = -1;
  bool dialogActive = false;
};

struct PasteCase {
  const char* name;  // of the test: a listing shows it, not the case's bytes
  const char* why;
  int option;
  int column;
  const char* clip;
  const char* header1;  // of the first column pasted into ("" not checked)
  const char* header2;
};

const PasteCase kPasteCases[] = {
    {"DataOnly", "data only, into row 1 of column 1", 0, 1, "1\t2\r\n3\t4", "", ""},
    {"NamesAndData", "names and data, from column 2", 1, 2, "T\tP\r\n1\t2\r\n3\t4", "T", "P"},
    {"NamesUnitsAndData", "names, units and data", 2, 1, "T\tP\r\nC\t[kPa]\r\n1\t2\r\n3\t4", "T\r[C]", "P\r[kPa]"},
};

class LookupPasteOptions : public LookupPasteTest, public ::testing::WithParamInterface<PasteCase> {};

TEST_P(LookupPasteOptions, PastesNamesUnitsAndDataFromTheColumnChosen) {
  const PasteCase& c = GetParam();
  TTableWindow* w = LookupWindow();
  ASSERT_NE(w, nullptr);
  // The current cell is elsewhere: the chosen column and row 1 count.
  w->Model()->Row = 4;
  w->Model()->Col = 3;
  Interface().SetClipboardText(c.clip);
  AnswerWith(c.option, c.column);
  kov::LookupPasteSpecial(*w);
  ASSERT_TRUE(shown);
  EXPECT_EQ(caption, "Paste Special into Lookup Table");
  EXPECT_EQ(help, 451);
  EXPECT_EQ(firstOption, 0);
  EXPECT_EQ(firstColumn, 1);
  EXPECT_TRUE(dialogActive);
  EXPECT_FALSE(kov::Commands.Frame.DialogActive);
  TTableForm* l = kov::Tables.TableForms[kov::tkLookup].get();
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->PasteOption, 0) << "back to a plain paste";
  EXPECT_EQ(Text(1, c.column), "1");
  EXPECT_EQ(Text(1, c.column + 1), "2");
  EXPECT_EQ(Text(2, c.column), "3");
  EXPECT_EQ(Text(2, c.column + 1), "4");
  EXPECT_EQ(Text(3, c.column), "");
  if (*c.header1) {
    EXPECT_EQ(Header(c.column), c.header1);
    EXPECT_EQ(Header(c.column + 1), c.header2);
  }
  if (c.column > 1) {
    EXPECT_EQ(Text(1, 1), "") << "the columns before the start are left alone";
  }
}

INSTANTIATE_TEST_SUITE_P(ThreeOptions, LookupPasteOptions, ::testing::ValuesIn(kPasteCases),
                         [](const ::testing::TestParamInfo<PasteCase>& info) { return std::string(info.param.name); });

TEST_F(LookupPasteTest, TheHotSpotOpensTheDialogAndCancelPastesNothing) {
  TTableWindow* w = LookupWindow();
  ASSERT_NE(w, nullptr);
  Interface().SetClipboardText("7\t8");
  // A click that comes with the activation itself is ignored: wait it out.
  while (w->JustActivated()) {
    QThread::msleep(20);
    FlushEvents();
  }
  // The hot spot is laid out as the grid paints.
  w->Grid()->viewport()->grab();
  const QRect corner = w->Grid()->CellRect(0, 0);
  ASSERT_FALSE(corner.isEmpty());
  const QPointF at = QRectF(corner).center();
  auto press = [&] {
    QMouseEvent e(QEvent::MouseButtonPress, at, w->Grid()->viewport()->mapToGlobal(at), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w->Grid()->viewport(), &e);
    FlushEvents();
  };
  kov::TablesTestSeams().ExecLookupPaste = [this](kov::TLookupTablePaste&) {
    shown = true;
    return static_cast<int>(QDialog::Rejected);
  };
  press();
  ASSERT_TRUE(shown) << "the hot spot opened no dialog";
  EXPECT_EQ(Text(1, 1), "");
  EXPECT_EQ(w->Model()->PasteOption, 0);

  shown = false;
  AnswerWith(0, 2);
  press();
  ASSERT_TRUE(shown);
  EXPECT_EQ(Text(1, 2), "7");
  EXPECT_EQ(Text(1, 3), "8");
}

}  // namespace
}  // namespace kovtest
