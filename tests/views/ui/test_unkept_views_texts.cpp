// What the equations' dialogs cannot keep: a character typed or pasted that
// Windows-1252 has no place for (an emoji, 'Ω') becomes "?" in the units of
// the Variable Information, of a routine's variables and of the Format
// dialog, and in an array inserted into the equations; the user is told once
// per box, as the Equations window tells it, and accents or the euro sign
// get no word.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TypedText.h"
#include "app/CommandState.h"
#include "core/EquationEditor.h"
#include "core/RoutineRecords.h"
#include "core/RunState.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"
#include "e2e/E2eSupport.h"
#include "views/ui/FormatSolnDlg.h"
#include "views/ui/FuncProcUnits.h"
#include "views/ui/InsertArrayDlg.h"
#include "views/ui/VarInfoDlg.h"
#include "platform/TextCodec.h"

using namespace kov;

namespace {

std::vector<std::string> Said() { return kovtest::UnkeptWarnings(HeadlessUI().Shown); }

class UnkeptViewsTextsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUserInterface(nullptr);
    HeadlessUI().Shown.clear();
  }
  void TearDown() override { kov::Run.Reset(); }
};

TVariableRec* Var(const std::string& name) {
  TProblemRec* m = Workspace.MainProblem;
  for (int i = 1; m && i <= m->Model.VariableCount; ++i)
    if (m->Var(i) && m->Var(i)->Name == name) return m->Var(i);
  return nullptr;
}

int RowOf(const TVarInfoDlg& dlg, const QString& name) {
  for (int i = 0; i < dlg.Grid()->rowCount(); ++i)
    if (dlg.Grid()->item(i, vcName)->text() == name) return i;
  return -1;
}

// Units typed into the Variable Information's cells: kept with "?", told
// once for the grid; units pasted from another program are told at the paste.
TEST_F(UnkeptViewsTextsTest, VariableInformationUnitsTellWhatTheyCannotKeep) {
  const TBatchResult r = kovtest::SolveFresh("a = 1\nb = a + 1\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  kov::Run.BatchMode = false;
  Commands.Document.Reset();
  SetUserInterface(nullptr);
  HeadlessUI().Shown.clear();
  TVarInfoDlg dlg;
  dlg.show();
  dlg.TypeIntoCell(RowOf(dlg, "a"), vcUnits, QString::fromUtf8("\xC2\xB5m/\xC2\xB0" "C"));
  EXPECT_TRUE(Said().empty());
  dlg.TypeIntoCell(RowOf(dlg, "a"), vcUnits, QStringLiteral("k") + kovtest::Omega());
  dlg.TypeIntoCell(RowOf(dlg, "b"), vcUnits, QStringLiteral("m") + kovtest::Emoji());
  ASSERT_EQ(Said().size(), 1u);
  EXPECT_NE(Said()[0].find("U+03A9"), std::string::npos) << Said()[0];
  EXPECT_NE(Said()[0].find("the variable information's entries hold only"), std::string::npos) << Said()[0];
  dlg.Grid()->setCurrentCell(RowOf(dlg, "b"), vcUnits);
  QGuiApplication::clipboard()->setText(QStringLiteral("kg/") + kovtest::Emoji());
  QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
  QApplication::sendEvent(dlg.Grid(), &paste);
  ASSERT_EQ(Said().size(), 2u);
  EXPECT_NE(Said()[1].find("U+1F600"), std::string::npos) << Said()[1];
  dlg.OkClick();
  ASSERT_NE(Var("a"), nullptr);
  EXPECT_EQ(Var("a")->Units, "k?");
  EXPECT_EQ(Var("b")->Units, "kg/?");
}

// The boxes of the dialogs that take units or equations text.
TEST_F(UnkeptViewsTextsTest, UnitsAndArrayBoxesTellOnceWhatTheyCannotKeep) {
  TRoutineRec routine;
  TLocalVarRec x;
  x.Name = "x";
  x.Key = "X";
  x.Units = "m";
  routine.Locals = {x};
  THeadlessEditor editor;
  struct Case {
    const char* box;
    const char* where;
    std::function<std::pair<std::unique_ptr<QWidget>, QWidget*>()> open;
  };
  const Case cases[] = {
      {"Format: units", "the units",
       [] {
         auto d = std::make_unique<TFormatSolnDlg>();
         QWidget* box = d->UnitsEdit();
         return std::make_pair(std::unique_ptr<QWidget>(std::move(d)), box);
       }},
      {"Insert Array: name", "the equations",
       [&editor] {
         auto d = std::make_unique<TInsertArrayDlg>(editor);
         QWidget* box = d->ArrayName->lineEdit();
         return std::make_pair(std::unique_ptr<QWidget>(std::move(d)), box);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    HeadlessUI().Shown.clear();
    auto [dialog, box] = c.open();
    kovtest::TypeText(box, kovtest::KeptText());
    EXPECT_TRUE(Said().empty());
    kovtest::TypeText(box, kovtest::OWithDoubleAcute());
    kovtest::TypeText(box, kovtest::Emoji());
    ASSERT_EQ(Said().size(), 1u);
    EXPECT_NE(Said()[0].find("U+0151"), std::string::npos) << Said()[0];
    EXPECT_NE(Said()[0].find(c.where), std::string::npos) << Said()[0];
  }
  // The grids: a routine's units, an array's values; a cell typed into, as
  // the cell editor leaves it.
  struct GridCase {
    const char* grid;
    const char* where;
    std::function<std::pair<std::unique_ptr<QWidget>, QTableWidget*>()> open;
    int column;
  };
  const GridCase grids[] = {
      {"routine units", "the units",
       [&routine] {
         auto d = std::make_unique<TFuncProcUnits>("y = f(x)", &routine, std::vector<TRoutineUnitsEntry>{{"X", 1}});
         QTableWidget* g = d->Grid;
         return std::make_pair(std::unique_ptr<QWidget>(std::move(d)), g);
       },
       1},
      {"array values", "the equations",
       [&editor] {
         auto d = std::make_unique<TInsertArrayDlg>(editor);
         QTableWidget* g = d->Grid;
         return std::make_pair(std::unique_ptr<QWidget>(std::move(d)), g);
       },
       0},
  };
  for (const GridCase& c : grids) {
    SCOPED_TRACE(c.grid);
    HeadlessUI().Shown.clear();
    auto [dialog, grid] = c.open();
    auto type = [grid = grid, &c](int row, const QString& text) {
      if (!grid->item(row, c.column)) grid->setItem(row, c.column, new QTableWidgetItem);
      grid->item(row, c.column)->setText(text);
    };
    type(0, kovtest::KeptText());
    EXPECT_TRUE(Said().empty());
    type(0, QStringLiteral("k") + kovtest::Omega());
    if (grid->rowCount() > 1) type(1, kovtest::Emoji());
    ASSERT_EQ(Said().size(), 1u);
    EXPECT_NE(Said()[0].find(c.where), std::string::npos) << Said()[0];
  }
}

// Values pasted into the Insert Array grid from another program: what the
// equations cannot keep of them is said at the paste.
TEST_F(UnkeptViewsTextsTest, ArrayCellsPastedTellWhatTheyCannotKeep) {
  THeadlessEditor editor;
  struct {
    QString pasted;
    size_t told;
  } cases[] = {{QString::fromUtf8("1\t2,5\nW\xC3\xA4rme\t\xE2\x82\xAC"), 0},
               {QStringLiteral("1\t") + kovtest::Omega(), 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pasted.toStdString());
    TInsertArrayDlg dlg(editor);
    HeadlessUI().Shown.clear();
    // The window program's interface reads the clipboard as the program's
    // text; the test's is given it so.
    QGuiApplication::clipboard()->setText(c.pasted);
    HeadlessUI().SetClipboardText(ToEngineText(c.pasted));
    dlg.Grid->setCurrentCell(0, 0);
    dlg.PasteArrayCells();
    EXPECT_EQ(Said().size(), c.told);
  }
}

}  // namespace
