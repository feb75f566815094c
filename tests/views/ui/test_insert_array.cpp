// The Insert Array dialog's window rules: its size follows the grid, a paste
// stays inside the grid, and Shift switches between editing a cell and
// extending the selection.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>

#include "core/EquationEditor.h"
#include "core/Numbers.h"
#include "core/Settings.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"
#include "views/ui/InsertArrayDlg.h"

using namespace kov;

namespace {

void Flush() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

void Key(QWidget* to, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, mods, text);
  QApplication::sendEvent(to, &press);
  Flush();
}

// The cell editor the grid shows, if any.
QLineEdit* OpenEditor(const QTableWidget* grid) {
  for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
    if (e->isVisible()) return e;
  return nullptr;
}

QString CellText(const QTableWidget* grid, int row, int col) {
  const QTableWidgetItem* it = grid->item(row, col);
  return it ? it->text() : QString();
}

class InsertArrayWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUserInterface(&ui);
    TInsertArrayDlg::InsertArrayBounds = QRect();
    TInsertArrayDlg::LastArrayName.clear();
  }
  void TearDown() override { SetUserInterface(nullptr); }
  THeadlessInterface ui;
  THeadlessEditor editor;
};

// The dialog never grows past the grid nor shrinks below two columns by
// two rows; when it cuts the grid, the scroll bar gets its own room.
TEST_F(InsertArrayWindow, SizeFollowsTheGrid) {
  TInsertArrayDlg dlg(editor);
  dlg.show();
  Flush();
  QTableWidget* grid = dlg.Grid;
  ASSERT_EQ(grid->rowCount(), 10);
  ASSERT_EQ(grid->columnCount(), 1);
  dlg.Columns->setValue(6);
  Flush();
  const int inch = dlg.logicalDpiX();
  for (int c = 0; c < grid->columnCount(); ++c) EXPECT_EQ(grid->columnWidth(c), inch) << "column " << c;
  EXPECT_EQ(grid->verticalHeader()->width(), inch) << "the heading column too";
  for (int r = 0; r < grid->rowCount(); ++r) EXPECT_EQ(grid->rowHeight(r), 20) << "row " << r;

  auto cancelGapRight = [&] { return dlg.width() - dlg.CancelButton->geometry().right() - 1; };
  const struct {
    QSize asked;
    bool rowsCut, columnsCut;
    const char* what;
  } cases[] = {
      {{4000, 4000}, false, false, "a large size: exactly the whole grid"},
      {{4000, 150}, true, false, "too low: the rows scroll"},
  };
  for (const auto& c : cases) {
    dlg.resize(c.asked);
    Flush();
    EXPECT_LE(dlg.width(), c.asked.width()) << c.what;
    EXPECT_EQ(grid->verticalScrollBar()->isVisible(), c.rowsCut) << c.what;
    EXPECT_EQ(grid->horizontalScrollBar()->isVisible(), c.columnsCut) << c.what;
    // Every column shows in full, and no empty space follows the last one
    // unless the controls above the grid need the width.
    EXPECT_GE(grid->viewport()->width(), 6 * inch) << c.what;
    EXPECT_GT(dlg.width(), dlg.minimumWidth()) << "six columns are wider than the controls";
    if (dlg.width() > dlg.minimumWidth()) {
      EXPECT_EQ(grid->viewport()->width(), 6 * inch) << c.what;
    }
    if (!c.rowsCut) {
      EXPECT_EQ(grid->viewport()->height(), 10 * 20) << c.what;
    }
    EXPECT_EQ(dlg.OKButton->x(), cancelGapRight()) << c.what;
  }

  dlg.resize(10, 10);
  Flush();
  EXPECT_EQ(dlg.size(), dlg.minimumSize());
  EXPECT_EQ(grid->height(), grid->horizontalHeader()->height() + 20 + 2 * grid->frameWidth())
      << "the least: the heading row and one row";
  EXPECT_EQ(dlg.OKButton->x(), cancelGapRight());
}

// The up arrow adds rows past 200 (typing stops at 200) and lengthens the
// dialog only while the grid stays inside the main window.
TEST_F(InsertArrayWindow, RowsBeyondTwoHundred) {
  QWidget main;
  main.setGeometry(0, 0, 900, 700);
  main.show();
  TInsertArrayDlg dlg(editor, &main);
  dlg.show();
  dlg.move(main.mapToGlobal(QPoint(10, 10)));
  Flush();
  dlg.Rows->setValue(350);
  Flush();
  EXPECT_EQ(dlg.Grid->rowCount(), 200) << "a typed count stops at 200";
  EXPECT_EQ(dlg.Rows->value(), 200);
  for (int i = 0; i < 50; ++i) dlg.SpinRows(true);
  Flush();
  EXPECT_EQ(dlg.Grid->rowCount(), 250);
  EXPECT_EQ(dlg.Rows->value(), 250);
  EXPECT_EQ(dlg.Grid->verticalHeaderItem(249)->text(), QStringLiteral("  Row 250"));
  const int gridBottom = dlg.Grid->mapToGlobal(QPoint(0, dlg.Grid->height())).y();
  EXPECT_LE(gridBottom, main.mapToGlobal(QPoint(0, main.height())).y());

  dlg.Rows->setValue(3);
  Flush();
  const int shortHeight = dlg.height();
  dlg.SpinRows(true);
  Flush();
  EXPECT_EQ(dlg.Grid->rowCount(), 4);
  EXPECT_EQ(dlg.height(), shortHeight + 20) << "room for the new row";
  dlg.Columns->setValue(200);
  Flush();
  dlg.SpinColumns(true);
  EXPECT_EQ(dlg.Grid->columnCount(), 200) << "no 201st column";
  dlg.Rows->setValue(1);
  dlg.SpinRows(false);
  EXPECT_EQ(dlg.Grid->rowCount(), 1) << "one row stays";
}

// A paste of more rows than the grid holds fills the grid's rows from the
// current cell and stops there; the grid keeps its size and current cell.
TEST_F(InsertArrayWindow, PasteStopsAtTheLastRow) {
  TInsertArrayDlg dlg(editor);
  dlg.show();
  dlg.Rows->setValue(3);
  dlg.Columns->setValue(2);
  Flush();
  dlg.Grid->setCurrentCell(1, 0);
  UI().SetClipboardText("1\t2\r\n3\t4\r\n5\t6\r\n7\t8\r\n");
  Key(dlg.Grid, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(dlg.Grid->rowCount(), 3);
  EXPECT_EQ(CellText(dlg.Grid, 0, 0), QString());
  EXPECT_EQ(CellText(dlg.Grid, 1, 0), QStringLiteral("1"));
  EXPECT_EQ(CellText(dlg.Grid, 2, 1), QStringLiteral("4"));
  EXPECT_EQ(dlg.Grid->currentRow(), 1);
  EXPECT_EQ(dlg.Grid->currentColumn(), 0);
  EXPECT_TRUE(dlg.CellEditing()) << "editing is on again after the paste";
  ASSERT_TRUE(dlg.OKBtnClick() == false) << "no name given yet";
  dlg.ArrayName->setEditText(QStringLiteral("T"));
  ASSERT_TRUE(dlg.OKBtnClick());
  EXPECT_EQ(editor.Text(), "{Array T}\nT[2,1]=1;  T[2,2]=2;  T[3,1]=3;  T[3,2]=4\n{Array T end}\n");
}

// Shift switches cell editing off: Shift with an arrow key or a click then
// leaves the cell and extends the selection; a capital letter typed with
// Shift still goes into the cell; any other key switches editing on.
TEST_F(InsertArrayWindow, ShiftSwitchesEditingOff) {
  TInsertArrayDlg dlg(editor);
  dlg.show();
  dlg.activateWindow();
  dlg.Rows->setValue(4);
  dlg.Columns->setValue(2);
  Flush();
  QTableWidget* grid = dlg.Grid;
  grid->setFocus();
  grid->setCurrentCell(0, 0);
  Key(grid, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
  QLineEdit* cellEditor = OpenEditor(grid);
  ASSERT_NE(cellEditor, nullptr) << "typing starts editing the cell";
  Key(cellEditor, Qt::Key_Shift, Qt::ShiftModifier);
  EXPECT_FALSE(dlg.CellEditing());
  ASSERT_EQ(OpenEditor(grid), cellEditor) << "Shift alone leaves the cell open";
  Key(cellEditor, Qt::Key_E, Qt::ShiftModifier, QStringLiteral("E"));
  EXPECT_TRUE(dlg.CellEditing());
  ASSERT_EQ(OpenEditor(grid), cellEditor) << "a capital letter goes into the open cell";
  Key(cellEditor, Qt::Key_3, Qt::NoModifier, QStringLiteral("3"));
  EXPECT_EQ(cellEditor->text(), QStringLiteral("1E3"));

  // Shift, then Shift+Down and Shift+Right: the cell keeps its text and the
  // selection grows to two by two cells, ready to copy.
  Key(cellEditor, Qt::Key_Shift, Qt::ShiftModifier);
  Key(cellEditor, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(OpenEditor(grid), nullptr);
  EXPECT_EQ(CellText(grid, 0, 0), QStringLiteral("1E3"));
  Key(grid, Qt::Key_Right, Qt::ShiftModifier);
  ASSERT_EQ(grid->selectedRanges().size(), 1);
  EXPECT_EQ(grid->selectedRanges().first().rowCount(), 2);
  EXPECT_EQ(grid->selectedRanges().first().columnCount(), 2);
  EXPECT_TRUE(dlg.CopyButton->isEnabled());

  // A plain key edits again, in the current cell.
  Key(grid, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
  EXPECT_TRUE(dlg.CellEditing());
  EXPECT_NE(OpenEditor(grid), nullptr);

  // Shift with a click on another cell ends the editing and selects from
  // the current cell to the clicked one.
  grid->setCurrentCell(0, 0);
  Flush();
  Key(grid, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
  ASSERT_NE(OpenEditor(grid), nullptr);
  const QPoint at = grid->visualRect(grid->model()->index(2, 0)).center();
  QMouseEvent click(QEvent::MouseButtonPress, at, grid->viewport()->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::ShiftModifier);
  QApplication::sendEvent(grid->viewport(), &click);
  QMouseEvent release(QEvent::MouseButtonRelease, at, grid->viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::NoButton, Qt::ShiftModifier);
  QApplication::sendEvent(grid->viewport(), &release);
  Flush();
  EXPECT_FALSE(dlg.CellEditing());
  EXPECT_EQ(OpenEditor(grid), nullptr);
  EXPECT_EQ(CellText(grid, 0, 0), QStringLiteral("5")) << "what was typed is kept";
  ASSERT_EQ(grid->selectedRanges().size(), 1);
  EXPECT_EQ(grid->selectedRanges().first().rowCount(), 3);
}

}  // namespace

namespace {

// OK keeps the elements of the array read that the grid cannot show; a
// block written under another name does not take them along.
TEST_F(InsertArrayWindow, ElementsBeyondTheGridStay) {
  TInsertArrayDlg dlg(editor, {{"A[1]", true, "1"}, {"A[1000]", true, "5"}});
  ASSERT_EQ(dlg.ArrayName->currentText(), QStringLiteral("A"));
  EXPECT_EQ(dlg.Grid->rowCount(), 1);
  ASSERT_TRUE(dlg.OKBtnClick());
  EXPECT_EQ(editor.Text(), "{Array A}\nA[1]=1;  A[1000]=5\n{Array A end}\n");
  dlg.ArrayName->setEditText(QStringLiteral("C"));
  ASSERT_TRUE(dlg.OKBtnClick());
  EXPECT_EQ(editor.Text(), "{Array A}\nA[1]=1;  A[1000]=5\n{Array A end}\n{Array C}\nC[1]=1\n{Array C end}\n");
}


// The block OK writes is a change of the document: it must be offered for
// saving like any typed change; a dialog that changes nothing leaves the
// document as it was.
TEST_F(InsertArrayWindow, OkThatChangesTheEquationsMarksTheDocumentChanged) {
  const struct {
    const char* before;
    const char* cell;  // typed into the first cell ("" leaves the grid empty)
    bool changed;
  } cases[] = {
      {"x = 1\n", "5", true},                                   // a new block
      {"x = 1\n{Array A}\nA[1]=5\n{Array A end}\n", "5", false}, // the same block again
      {"x = 1\n{Array A}\nA[1]=5\n{Array A end}\n", "", true},   // the block removed
  };
  for (const auto& c : cases) {
    editor.SetText(c.before);
    Workspace.DocumentSaved = true;
    TInsertArrayDlg dlg(editor, {});
    dlg.ArrayName->setEditText(QStringLiteral("A"));
    dlg.Grid->setRowCount(1);
    dlg.Grid->setColumnCount(1);
    if (*c.cell) dlg.Grid->setItem(0, 0, new QTableWidgetItem(QString::fromLatin1(c.cell)));
    ASSERT_TRUE(dlg.OKBtnClick());
    EXPECT_EQ(!Workspace.DocumentSaved, c.changed) << c.before << " cell " << c.cell << "\n" << editor.Text();
  }
  Workspace.DocumentSaved = true;
}

// Under a decimal comma the statements the dialog writes are a comma text:
// ":" between statements and the list separator ";" between the two
// subscripts, so that the equations compile as written.
TEST_F(InsertArrayWindow, TwoSubscriptsAreSeparatedAsTheLocaleSeparatesLists) {
  for (const char decimal : {'.', ','}) {
    SetDecimalSeparator(decimal);
    Settings.ListSeparator = decimal == ',' ? ';' : ',';
    editor.SetText("x = 1\n");
    TInsertArrayDlg dlg(editor, {});
    dlg.ArrayName->setEditText(QStringLiteral("B"));
    dlg.Grid->setRowCount(1);
    dlg.Grid->setColumnCount(2);
    dlg.Grid->setItem(0, 0, new QTableWidgetItem(decimal == ',' ? QStringLiteral("1,5") : QStringLiteral("1.5")));
    dlg.Grid->setItem(0, 1, new QTableWidgetItem(QStringLiteral("2")));
    ASSERT_TRUE(dlg.OKBtnClick());
    const std::string want = decimal == ',' ? "B[1;1]=1,5:  B[1;2]=2" : "B[1,1]=1.5;  B[1,2]=2";
    EXPECT_NE(editor.Text().find(want), std::string::npos) << editor.Text();
  }
  SetDecimalSeparator('.');
  Settings.ListSeparator = ',';
}
}  // namespace

namespace {

// Ctrl+C on the grid copies the whole selected rectangle, also while a
// cell is open, not only the current cell.
TEST_F(InsertArrayWindow, CtrlCCopiesTheSelectedRectangle) {
  for (const bool cellOpen : {false, true}) {
    TInsertArrayDlg dlg(editor);
    dlg.show();
    dlg.activateWindow();
    dlg.Rows->setValue(3);
    dlg.Columns->setValue(3);
    Flush();
    QTableWidget* grid = dlg.Grid;
    const char* texts[3][3] = {{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) grid->setItem(r, c, new QTableWidgetItem(QString::fromLatin1(texts[r][c])));
    grid->setFocus();
    grid->setCurrentCell(1, 1);
    grid->setRangeSelected(QTableWidgetSelectionRange(1, 1, 2, 2), true);
    QWidget* target = grid;
    if (cellOpen) {
      grid->editItem(grid->item(1, 1));
      target = OpenEditor(grid);
      ASSERT_NE(target, nullptr);
    }
    ui.SetClipboardText("");
    Key(target, Qt::Key_C, Qt::ControlModifier);
    // Rows 2 and 3, columns 2 and 3: TAB between cells, CR LF between rows.
    EXPECT_EQ(ui.ClipboardText(), "5\t6\r\n8\t9") << "cell open " << cellOpen;
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_EQ(grid->currentColumn(), 1);
  }
}

// Leaving the name box with a name typed reads that array into the grid;
// leaving it with the name already read keeps what was typed in the grid.
TEST_F(InsertArrayWindow, LeavingTheNameBoxReadsTheTypedArray) {
  const std::vector<TArrayElementInfo> elements = {
      {"A[1]", true, "1"}, {"B[1]", true, "7"}, {"B[2]", true, "8"}};
  const struct {
    const char* typed;
    int rows;
    const char* first;
  } cases[] = {
      {"B", 2, "7"},   // an array of the list, typed rather than chosen
      {"b", 2, "7"},   // in other case
      {"Q", 1, "1"},   // no such array: the grid stays, only the headings follow
  };
  for (const auto& c : cases) {
    TInsertArrayDlg dlg(editor, elements);
    dlg.show();
    Flush();
    ASSERT_EQ(dlg.ArrayName->currentText(), QStringLiteral("A"));
    ASSERT_EQ(CellText(dlg.Grid, 0, 0), QStringLiteral("1"));
    dlg.ArrayName->setEditText(QString::fromLatin1(c.typed));
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(dlg.ArrayName, &out);
    Flush();
    EXPECT_EQ(dlg.Grid->rowCount(), c.rows) << c.typed;
    EXPECT_EQ(CellText(dlg.Grid, 0, 0), QString::fromLatin1(c.first)) << c.typed;
  }
  // The name read already: an edited cell survives leaving the box again.
  TInsertArrayDlg dlg(editor, elements);
  dlg.show();
  Flush();
  dlg.Grid->setItem(0, 0, new QTableWidgetItem(QStringLiteral("42")));
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(dlg.ArrayName, &out);
  Flush();
  EXPECT_EQ(CellText(dlg.Grid, 0, 0), QStringLiteral("42"));
}

}  // namespace
