// The Variable Information dialog on the offscreen platform: the fill
// handle dragged with the mouse, Ctrl+C and Ctrl+V, the units list, the
// held cell of an unknown name, the size kept from one opening to the next,
// printing to a PDF file, reading a ".VAR" file through the search folders,
// the help topic and the size grip, and a picture of the dialog.
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QSizeGrip>
#include <QPrinter>
#include <QTableWidget>
#include <QWhatsThis>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

#include "TestTempFolder.h"
#include "app/CommandState.h"
#include "core/MessageNumbers.h"
#include "core/ProgramState.h"
#include "core/EquationEditor.h"
#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/RunState.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"
#include "core/ui/DialogForm.h"
#include "e2e/E2eSupport.h"
#include "views/ui/VarInfoDlg.h"
#include "views/ui/ViewsTestSeams.h"

using namespace kov;

namespace {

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

void Mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
  QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), type == QEvent::MouseMove ? Qt::NoButton : button,
                held, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

void Key(QWidget* w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent e(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(w, &e);
}

class VarInfoDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Five plain variables and a constant; a, b, c, d solve in a row.
    const TBatchResult r = kovtest::SolveFresh("k = 2\na = k + 1\nb = a + 1\nc = b + 1\nd = c + 1\n");
    ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    kov::Run.BatchMode = false;
    SetUserInterface(nullptr);
    HeadlessUI().BeepCount = 0;
    // No document is open: an earlier test may have left one named.
    Commands.Document.Reset();
  }
  void TearDown() override {
    Workspace.VarInfoDlgWidth = Workspace.VarInfoDlgHeight = -1;
    kov::Run.Reset();
  }
};

// Bold marks the guess of a variable that an equation sets to a constant;
// the other cells are drawn in the grid's plain font.
TEST_F(VarInfoDialogTest, OnlyTheGuessOfAConstantIsBold) {
  const TBatchResult r = kovtest::SolveFresh("k = 2\nx + y = k\nx - y = 1\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  kov::Run.BatchMode = false;
  TVarInfoDlg dlg;
  QTableWidget* grid = dlg.Grid();
  auto bold = [&](const QString& name, int col) {
    const QTableWidgetItem* item = grid->item(RowOf(dlg, name), col);
    return item->data(Qt::FontRole).isValid() ? item->font().resolve(grid->font()).bold() : grid->font().bold();
  };
  EXPECT_TRUE(bold("k", vcGuess));
  EXPECT_FALSE(bold("x", vcGuess)) << "solved with y in a block";
  EXPECT_FALSE(bold("k", vcName));
  EXPECT_FALSE(bold("k", vcLower));
  dlg.CancelClick();
}

// Opened from the equations window on a block of more than twelve
// variables, the dialog shows the variable at the caret in its top row.
TEST_F(VarInfoDialogTest, VariableAtTheCaretIsTheTopRow) {
  std::string text;
  for (int i = 0; i < 30; ++i) text += "x" + std::string(i < 10 ? "0" : "") + std::to_string(i) + " = " + std::to_string(i) + "\n";
  const TBatchResult r = kovtest::SolveFresh(text);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  kov::Run.BatchMode = false;
  EquationEditor().SetText(text);
  EquationEditor().SetSelection(static_cast<int>(text.find("x07")) + 1, 0);
  TVarInfoDlg dlg(false, nullptr, true);
  dlg.show();
  QCoreApplication::processEvents();
  ASSERT_EQ(RowOf(dlg, "x07"), 7);
  EXPECT_EQ(dlg.Grid()->currentRow(), 7);
  EXPECT_EQ(dlg.Grid()->rowAt(1), 7) << "the row at the caret is the top row";
  dlg.CancelClick();
}

TEST_F(VarInfoDialogTest, FillHandleDragCopiesTheGuessDown) {
  TVarInfoDlg dlg;
  dlg.show();
  QTableWidget* grid = dlg.Grid();
  ASSERT_GE(grid->rowCount(), 5);
  auto rowVar = [&](int r) { return Workspace.MainProblem->Var(dlg.Model().RowVariable(r)); };
  dlg.TypeIntoCell(0, vcGuess, QStringLiteral("42"));
  grid->setCurrentCell(0, vcGuess);
  const QRect cell = grid->visualItemRect(grid->item(0, vcGuess));
  const QPoint handle(cell.right() - 2, cell.bottom() - 2);
  const QRect third = grid->visualItemRect(grid->item(2, vcGuess));
  Mouse(grid->viewport(), QEvent::MouseButtonPress, handle, Qt::LeftButton);
  Mouse(grid->viewport(), QEvent::MouseMove, third.center(), Qt::LeftButton);
  Mouse(grid->viewport(), QEvent::MouseButtonRelease, third.center(), Qt::LeftButton);
  // The first row's guess reached rows 1 and 2, not row 3.
  EXPECT_EQ(rowVar(1)->Guess, 42.0L);
  EXPECT_EQ(rowVar(2)->Guess, 42.0L);
  EXPECT_NE(rowVar(3)->Guess, 42.0L);
  // A press away from the handle drags nothing.
  grid->setCurrentCell(3, vcGuess);
  const QRect fifth = grid->visualItemRect(grid->item(4, vcGuess));
  Mouse(grid->viewport(), QEvent::MouseButtonPress, grid->visualItemRect(grid->item(3, vcGuess)).center(),
        Qt::LeftButton);
  Mouse(grid->viewport(), QEvent::MouseMove, fifth.center(), Qt::LeftButton);
  Mouse(grid->viewport(), QEvent::MouseButtonRelease, fifth.center(), Qt::LeftButton);
  EXPECT_NE(rowVar(4)->Guess, 42.0L);
  dlg.CancelClick();
  EXPECT_NE(rowVar(1)->Guess, 42.0L);
}

TEST_F(VarInfoDialogTest, CopyPasteAndTheUnitsList) {
  ViewsTestSeams().ChooseVarInfoUnits = [](QWidget*) { return std::string("m/s"); };
  {
    TVarInfoDlg dlg;
    dlg.show();
    QTableWidget* grid = dlg.Grid();
    dlg.TypeIntoCell(RowOf(dlg, "a"), vcUnits, QStringLiteral("kPa"));
    grid->setCurrentCell(RowOf(dlg, "a"), vcUnits);
    Key(grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kPa"));
    grid->setCurrentCell(RowOf(dlg, "c"), vcUnits);
    Key(grid, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Var("c")->Units, "kPa");
    // The right button on a units cell: the units list's choice.
    const int rb = RowOf(dlg, "b");
    Mouse(grid->viewport(), QEvent::MouseButtonPress, grid->visualItemRect(grid->item(rb, vcUnits)).center(),
          Qt::RightButton);
    EXPECT_EQ(Var("b")->Units, "m/s");
    EXPECT_EQ(grid->item(rb, vcUnits)->text(), QStringLiteral("m/s"));
    // Tab from the upper limit goes to the units, Enter down a row.
    grid->setCurrentCell(rb, vcUpper);
    Key(grid, Qt::Key_Tab);
    EXPECT_EQ(grid->currentColumn(), vcUnits);
    Key(grid, Qt::Key_Return);
    EXPECT_EQ(grid->currentRow(), rb + 1);
    dlg.OkClick();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
  }
  ViewsTestSeams().ChooseVarInfoUnits = nullptr;
  EXPECT_EQ(Var("c")->Units, "kPa");
}

TEST_F(VarInfoDialogTest, AnUnknownNameHoldsTheCell) {
  TVarInfoDlg dlg;
  dlg.show();
  QTableWidget* grid = dlg.Grid();
  const int rb = RowOf(dlg, "b");
  dlg.TypeIntoCell(rb, vcLower, QStringLiteral("nosuch"));
  ASSERT_EQ(dlg.Model().PendingCol, vcLower);
  // OK is refused with a beep and the cell made current.
  dlg.OkClick();
  EXPECT_NE(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(grid->currentRow(), rb);
  EXPECT_EQ(grid->currentColumn(), vcLower);
  const int beeps = HeadlessUI().BeepCount;
  EXPECT_GE(beeps, 1);
  // A click elsewhere returns to it once, with a beep; then the mark is gone.
  const QPoint elsewhere = grid->visualItemRect(grid->item(RowOf(dlg, "d"), vcGuess)).center();
  Mouse(grid->viewport(), QEvent::MouseButtonPress, elsewhere, Qt::LeftButton);
  EXPECT_EQ(HeadlessUI().BeepCount, beeps + 1);
  EXPECT_EQ(grid->currentRow(), rb);
  EXPECT_EQ(dlg.Model().PendingCol, -1);
  dlg.OkClick();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST_F(VarInfoDialogTest, SizeIsKeptAndModulesAreNarrow) {
  // The offscreen screen is 800 pixels wide: sizes below that are kept.
  {
    TVarInfoDlg dlg;
    dlg.resize(760, 420);
    dlg.OkClick();
  }
  EXPECT_EQ(Workspace.VarInfoDlgWidth, 760);
  EXPECT_EQ(Workspace.VarInfoDlgHeight, 420);
  {
    Workspace.VarInfoDlgWidth = 5000;  // never wider than the screen
    TVarInfoDlg dlg;
    EXPECT_EQ(dlg.width(), QGuiApplication::primaryScreen()->availableGeometry().width());
    dlg.CancelClick();
  }
  const std::string text = "MODULE m(a : b)\n  b = 2*a\nEND\nCALL m(3 : y)\nx = y + 1\n";
  const TBatchResult r = kovtest::SolveFresh(text);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  kov::Run.BatchMode = false;
  Workspace.VarInfoDlgWidth = 760;  // a new document forgot it
  Workspace.VarInfoDlgHeight = 420;
  // The caret in the main program's text.
  EquationEditor().SetText(text);
  EquationEditor().SetSelection(static_cast<int>(text.find("x = y")), 0);
  TVarInfoDlg dlg;
  EXPECT_EQ(dlg.width(), 760);
  EXPECT_EQ(dlg.height(), 420);
  ASSERT_EQ(dlg.Blocks()->count(), 2);
  EXPECT_EQ(dlg.Blocks()->currentIndex(), 0);
  dlg.Blocks()->setCurrentIndex(1);  // the Module: 8 columns, narrow
  EXPECT_EQ(dlg.Grid()->columnCount(), 8);
  EXPECT_EQ(dlg.width(), 640);
  dlg.Blocks()->setCurrentIndex(0);
  EXPECT_EQ(dlg.Grid()->columnCount(), 10);
  EXPECT_EQ(dlg.width(), 760);
  dlg.CancelClick();
}

TEST_F(VarInfoDialogTest, PrintsToAPdfFile) {
  // 150 variables: more than fit on one page.
  std::string text;
  for (int i = 1; i <= 150; ++i) text += "v" + std::to_string(i) + " = " + std::to_string(i) + "\n";
  const TBatchResult r = kovtest::SolveFresh(text);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  kov::Run.BatchMode = false;
  const kovtest::TTempFolder folder("varinfo_print");
  const std::string pdf = folder.Dir() + "table.pdf";
  QString title;
  ViewsTestSeams().ChooseVarInfoPrinter = [&](QWidget*, QPrinter& printer) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    title = printer.docName();
    return true;
  };
  {
    TVarInfoDlg dlg;
    dlg.PrintClick();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
  }
  ViewsTestSeams().ChooseVarInfoPrinter = nullptr;
  EXPECT_EQ(title, QStringLiteral("(Untitled)"));
  std::ifstream in(pdf, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  const std::string bytes = s.str();
  ASSERT_GT(bytes.size(), 4u);
  EXPECT_EQ(bytes.substr(0, 4), "%PDF");
  // Page objects ("/Type /Page" not followed by "s").
  int pages = 0;
  for (size_t at = bytes.find("/Type /Page"); at != std::string::npos; at = bytes.find("/Type /Page", at + 1))
    if (at + 11 < bytes.size() && bytes[at + 11] != 's') ++pages;
  EXPECT_GE(pages, 2);
}

// A picture of the dialog; with KOV_GRAB_DIR set it is also written there.
TEST_F(VarInfoDialogTest, Picture) {
  Var("a")->Units = "kPa";
  TVarInfoDlg dlg;
  dlg.show();
  dlg.Grid()->setCurrentCell(RowOf(dlg, "b"), vcGuess);
  const QImage image = dlg.grab().toImage();
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.width(), dlg.width() * image.devicePixelRatio());
  // Some dark pixels (text) and mostly light ones.
  int dark = 0;
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2)
      if (qGray(image.pixel(x, y)) < 64) ++dark;
  EXPECT_GT(dark, 50);
  const QByteArray dir = qgetenv("KOV_GRAB_DIR");
  if (!dir.isEmpty()) image.save(QString::fromLocal8Bit(dir) + QStringLiteral("/varinfo.png"));
  dlg.CancelClick();
}

TEST_F(VarInfoDialogTest, TypingAGuessAndEnterMovesDown) {
  TVarInfoDlg dlg;
  dlg.show();
  dlg.activateWindow();
  QTableWidget* grid = dlg.Grid();
  const int rb = RowOf(dlg, "b");
  grid->setCurrentCell(rb, vcGuess);
  grid->setFocus();
  grid->editItem(grid->item(rb, vcGuess));
  auto* editor = grid->viewport()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->setText(QStringLiteral("-7.25"));
  Key(editor, Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(Var("b")->Guess, -7.25L);
  EXPECT_EQ(grid->currentRow(), rb + 1);
  EXPECT_EQ(grid->currentColumn(), vcGuess);
  // Opening and leaving the editor without a change keeps a guess that its
  // display format would round (F1 shows 2.46 as 2.5).
  Var("c")->Guess = 2.46L;
  Var("c")->Format = MakeFormat(fkFixed, 1);
  dlg.Refresh();
  const int rc = RowOf(dlg, "c");
  grid->setCurrentCell(rc, vcGuess);
  grid->editItem(grid->item(rc, vcGuess));
  editor = grid->viewport()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  Key(editor, Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(Var("c")->Guess, 2.46L);
  dlg.CancelClick();
}

TEST_F(VarInfoDialogTest, TheKeyColumnKeepsTheCurrentColumn) {
  TVarInfoDlg dlg;
  dlg.show();
  QTableWidget* grid = dlg.Grid();
  const int rb = RowOf(dlg, "b"), rd = RowOf(dlg, "d");
  grid->setCurrentCell(rb, vcUnits);
  Mouse(grid->viewport(), QEvent::MouseButtonPress, grid->visualItemRect(grid->item(rd, vcKey)).center(),
        Qt::LeftButton);
  EXPECT_EQ(grid->item(rd, vcKey)->text(), QStringLiteral("X"));
  EXPECT_EQ(grid->currentRow(), rd);
  EXPECT_EQ(grid->currentColumn(), vcUnits);
  // A second click switches the mark off.
  Mouse(grid->viewport(), QEvent::MouseButtonPress, grid->visualItemRect(grid->item(rd, vcKey)).center(),
        Qt::LeftButton);
  EXPECT_EQ(grid->item(rd, vcKey)->text(), QString());
  dlg.CancelClick();
}

// The open cell editor of Grid, when there is one.
QLineEdit* OpenEditor(QTableWidget* grid) {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
    if (e->isVisible()) return e;
  return nullptr;
}

TEST_F(VarInfoDialogTest, EscOnTheGridKeepsTheDialogAndItsEdits) {
  TVarInfoDlg dlg;
  dlg.show();
  dlg.activateWindow();
  QTableWidget* grid = dlg.Grid();
  const int rb = RowOf(dlg, "b");
  grid->setCurrentCell(rb, vcGuess);
  grid->setFocus();
  grid->editItem(grid->item(rb, vcGuess));
  QLineEdit* editor = OpenEditor(grid);
  ASSERT_NE(editor, nullptr);
  editor->setText(QStringLiteral("-3"));
  Key(editor, Qt::Key_Return);
  QCoreApplication::processEvents();
  ASSERT_EQ(OpenEditor(grid), nullptr);
  // Esc with no cell open: the editor opens, the dialog stays.
  grid->setCurrentCell(rb, vcGuess);
  grid->setFocus();
  Key(grid, Qt::Key_Escape);
  QCoreApplication::processEvents();
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(Var("b")->Guess, -3.0L);
  editor = OpenEditor(grid);
  ASSERT_NE(editor, nullptr);
  // Esc again closes the editor; the dialog still stays.
  Key(editor, Qt::Key_Escape);
  QCoreApplication::processEvents();
  EXPECT_EQ(OpenEditor(grid), nullptr);
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(Var("b")->Guess, -3.0L);
  dlg.CancelClick();
}

TEST_F(VarInfoDialogTest, TabPassesOverTheDisplayColumns) {
  TVarInfoDlg dlg;
  dlg.show();
  dlg.activateWindow();
  QTableWidget* grid = dlg.Grid();
  const int rb = RowOf(dlg, "b");
  const struct {
    int from;
    int key;
    Qt::KeyboardModifiers modifiers;
    bool editing;
    int to;
  } cases[] = {
      {vcUpper, Qt::Key_Tab, Qt::NoModifier, false, vcUnits},
      {vcUpper, Qt::Key_Tab, Qt::NoModifier, true, vcUnits},
      {vcUnits, Qt::Key_Backtab, Qt::ShiftModifier, false, vcUpper},
      {vcUnits, Qt::Key_Backtab, Qt::ShiftModifier, true, vcUpper},
      {vcUnits, Qt::Key_Tab, Qt::NoModifier, true, vcComment},
      {vcComment, Qt::Key_Backtab, Qt::ShiftModifier, false, vcUnits},
      {vcLower, Qt::Key_Tab, Qt::NoModifier, false, vcUpper},  // no display column between
  };
  for (const auto& c : cases) {
    grid->setCurrentCell(rb, c.from);
    grid->setFocus();
    QWidget* target = grid;
    if (c.editing) {
      grid->editItem(grid->item(rb, c.from));
      target = OpenEditor(grid);
      ASSERT_NE(target, nullptr) << c.from;
    }
    Key(target, c.key, c.modifiers);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->currentRow(), rb);
    EXPECT_EQ(grid->currentColumn(), c.to) << c.from << " " << c.key << " editing " << c.editing;
    if (QLineEdit* open = OpenEditor(grid)) Key(open, Qt::Key_Escape);
  }
  dlg.CancelClick();
}

TEST_F(VarInfoDialogTest, AClickOnAPanelOrAHeadingEndsEditing) {
  TVarInfoDlg dlg;
  dlg.show();
  dlg.activateWindow();
  QTableWidget* grid = dlg.Grid();
  QWidget* headings = grid->horizontalHeader()->viewport();
  auto headingAt = [&](int col) {
    return QPoint(grid->horizontalHeader()->sectionViewportPosition(col) + grid->columnWidth(col) / 2,
                  headings->height() / 2);
  };
  const struct {
    const char* name;
    QWidget* clicked;
    QPoint at;
    bool ends;
  } cases[] = {
      {"b", &dlg, QPoint(3, 3), true},                            // the top panel
      {"c", &dlg, QPoint(3, dlg.height() - 3), true},             // the bottom panel
      {"d", headings, headingAt(vcUnits), true},                  // "Units"
      {"a", headings, headingAt(vcUpper), true},                  // "Upper"
      {"a", headings, headingAt(vcName), false},                  // "Variable" does not
  };
  for (const auto& c : cases) {
    const int r = RowOf(dlg, QString::fromLatin1(c.name));
    grid->setCurrentCell(r, vcGuess);
    grid->setFocus();
    grid->editItem(grid->item(r, vcGuess));
    QLineEdit* editor = OpenEditor(grid);
    ASSERT_NE(editor, nullptr) << c.name;
    editor->setText(QStringLiteral("6.5"));
    Mouse(c.clicked, QEvent::MouseButtonPress, c.at, Qt::LeftButton);
    Mouse(c.clicked, QEvent::MouseButtonRelease, c.at, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(OpenEditor(grid) == nullptr, c.ends) << c.name;
    if (c.ends) { EXPECT_EQ(Var(c.name)->Guess, 6.5L) << c.name; }
    if (QLineEdit* open = OpenEditor(grid)) Key(open, Qt::Key_Escape);
  }
  dlg.CancelClick();
}

// A Function's block: the block list shows, the narrow table's guess and
// limit cells say "not appl." in silver.
TEST_F(VarInfoDialogTest, FunctionBlockPicture) {
  const std::string text = "FUNCTION area(d)\n  r := d/2\n  area := pi*r^2\nEND\na = area(2)\nb = a + 1\n";
  const TBatchResult r = kovtest::SolveFresh(text);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  kov::Run.BatchMode = false;
  EquationEditor().SetText(text);
  EquationEditor().SetSelection(static_cast<int>(text.size()), 0);
  TVarInfoDlg dlg;
  dlg.show();
  ASSERT_EQ(dlg.Blocks()->count(), 2);
  EXPECT_TRUE(dlg.Blocks()->isVisible());
  dlg.Blocks()->setCurrentIndex(1);
  EXPECT_EQ(dlg.Blocks()->currentText(), QStringLiteral("Function area"));
  EXPECT_EQ(dlg.width(), 640);
  QTableWidget* grid = dlg.Grid();
  ASSERT_EQ(grid->rowCount(), 3);  // area, d, r
  EXPECT_EQ(grid->item(0, vcGuess)->text(), QStringLiteral("not appl."));
  EXPECT_EQ(grid->item(0, vcGuess)->foreground().color(), QColor(192, 192, 192));
  EXPECT_FALSE(grid->item(0, vcGuess)->flags() & Qt::ItemIsEditable);
  EXPECT_TRUE(grid->item(0, vcUnits)->flags() & Qt::ItemIsEditable);
  const QByteArray dir = qgetenv("KOV_GRAB_DIR");
  if (!dir.isEmpty()) dlg.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/varinfo-function.png"));
  dlg.CancelClick();
}

}  // namespace

namespace {

// A help system that notes the topics asked for.
class VarInfoHelpTest : public VarInfoDialogTest {
 protected:
  void SetUp() override {
    VarInfoDialogTest::SetUp();
    SetApplicationHelpHandler([this](int context) { opened.push_back(context); });
  }
  void TearDown() override {
    SetApplicationHelpHandler(nullptr);
    VarInfoDialogTest::TearDown();
  }
  std::vector<int> opened;
};

// The caption's help button (what's-this mode), F1 and the help call all
// open topic 35, never what's-this mode; a dialog shown over it answers
// for itself.
TEST_F(VarInfoHelpTest, HelpOpensTheDialogsTopic) {
  TVarInfoDlg dlg;
  EXPECT_TRUE(dlg.windowFlags() & Qt::WindowContextHelpButtonHint);
  dlg.show();
  dlg.activateWindow();
  QCoreApplication::processEvents();
  ASSERT_TRUE(dlg.isActiveWindow());
  dlg.HelpClick();
  QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
  QApplication::sendEvent(&dlg, &f1);
  // The mode as the window system starts it: announced to the application.
  QWhatsThis::enterWhatsThisMode();
  EXPECT_FALSE(QWhatsThis::inWhatsThisMode());
  QWhatsThis::leaveWhatsThisMode();
  EXPECT_EQ(opened, (std::vector<int>{35, 35, 35}));
  {
    TDlgForm over(&dlg);
    over.HelpContext = 429;
    over.show();
    over.activateWindow();
    QCoreApplication::processEvents();
    ASSERT_TRUE(over.isActiveWindow());
    QWhatsThis::enterWhatsThisMode();
    QWhatsThis::leaveWhatsThisMode();
    EXPECT_EQ(opened, (std::vector<int>{35, 35, 35, 429}));
  }
  dlg.CancelClick();
}

// The size grip sits in the bottom-right corner while the main program is
// shown, follows a resize, and is hidden for a Module (whose width is fixed).
TEST_F(VarInfoHelpTest, TheSizeGripFollowsTheBlock) {
  const std::string text = "MODULE m(a : b)\n  b = 2*a\nEND\nCALL m(3 : y)\nx = y + 1\n";
  const TBatchResult r = kovtest::SolveFresh(text);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  kov::Run.BatchMode = false;
  EquationEditor().SetText(text);
  EquationEditor().SetSelection(static_cast<int>(text.find("x = y")), 0);
  TVarInfoDlg dlg;
  dlg.show();
  QSizeGrip* grip = dlg.Corner();
  ASSERT_NE(grip, nullptr);
  ASSERT_EQ(dlg.Blocks()->currentIndex(), 0);
  auto inTheCorner = [&]() {
    QCoreApplication::processEvents();
    const QRect g = grip->geometry();
    return g.right() >= dlg.width() - 12 && g.bottom() >= dlg.height() - 12 && g.right() < dlg.width() &&
           g.bottom() < dlg.height();
  };
  EXPECT_TRUE(grip->isVisibleTo(&dlg));
  EXPECT_TRUE(inTheCorner()) << grip->geometry().x() << "," << grip->geometry().y();
  dlg.resize(700, 300);
  EXPECT_TRUE(inTheCorner()) << grip->geometry().x() << "," << grip->geometry().y();
  dlg.Blocks()->setCurrentIndex(1);  // the Module
  EXPECT_FALSE(grip->isVisibleTo(&dlg));
  dlg.Blocks()->setCurrentIndex(0);
  EXPECT_TRUE(grip->isVisibleTo(&dlg));
  dlg.CancelClick();
}

// The Open button: the chosen name is looked for as given, then in the
// current folder, then along the search folders; the current folder stays.
class VarInfoOpenTest : public VarInfoDialogTest {
 protected:
  void SetUp() override {
    VarInfoDialogTest::SetUp();
    start_ = std::filesystem::current_path();
    savedDirs_ = Program.SearchDirectories;
    Program.SearchDirectories.clear();
    std::filesystem::create_directories(folder_.Path() / "lib");
    std::filesystem::create_directories(folder_.Path() / "work");
    std::filesystem::create_directories(folder_.Path() / "other");
    std::filesystem::create_directories(folder_.Path() / "Mes Donn\xC3\xA9" "es" / "Projekt A");
    // b: guess 12.5, limits -10 and 100, fixed with 2 decimals, normal
    // highlight, kPa.
    const std::string line = "B\t12.5\t-1.0000E+01\t1.0000E+02\tF2\t1\tkPa\r\n";
    for (const char* dir : {"lib", "other", "Mes Donn\xC3\xA9" "es/Projekt A"}) {
      std::ofstream out(folder_.Path() / dir / "Pump.VAR", std::ios::binary);
      out << line;
    }
    AddSearchDirectory((folder_.Path() / "lib").string());
    std::filesystem::current_path(folder_.Path() / "work");
    HeadlessUI().Shown.clear();
  }
  void TearDown() override {
    ViewsTestSeams().ChooseVarInfoFile = savedChooser_;
    std::filesystem::current_path(start_);
    Program.SearchDirectories = savedDirs_;
    VarInfoDialogTest::TearDown();
  }
  kovtest::TTempFolder folder_{"varinfo_open"};
  std::filesystem::path start_;
  std::vector<std::string> savedDirs_;
  std::function<QString(QWidget*)> savedChooser_ = ViewsTestSeams().ChooseVarInfoFile;
};

TEST_F(VarInfoOpenTest, OpenReadsTheFileWhereverItIsFound) {
  const std::string lib = (folder_.Path() / "lib").string(), other = (folder_.Path() / "other").string();
  const std::string nonAscii = (folder_.Path() / "Mes Donn\xC3\xA9" "es" / "Projekt A").string();
  const struct {
    std::string chosen;   // the name the open dialog gives
    std::string foundIn;  // the folder it is read from (a search folder then)
    const char* what;
  } cases[] = {
      {"Pump.VAR", lib, "a bare name found in a search folder"},
      {"'Pump.VAR'", lib, "enclosing quotes removed"},
      {other + "/Pump.VAR", other, "a name with a folder, tested directly"},
      {nonAscii + "/Pump.VAR", nonAscii, "a folder whose name is not ASCII"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::current_path(folder_.Path() / "work");
    Var("b")->Guess = 1;
    Var("b")->Lower = -InfinityValue;
    Var("b")->Upper = InfinityValue;
    Var("b")->Units.clear();
    Var("b")->Format = MakeFormat(fkAutomatic, 4);
    ViewsTestSeams().ChooseVarInfoFile = [&](QWidget*) { return QString::fromStdString(c.chosen); };
    TVarInfoDlg dlg;
    dlg.show();
    dlg.OpenFileClick();
    EXPECT_EQ(Var("b")->Guess, 12.5L);
    EXPECT_EQ(Var("b")->Lower, -10.0L);
    EXPECT_EQ(Var("b")->Upper, 100.0L);
    EXPECT_EQ(Var("b")->Format.Kind, fkFixed);
    EXPECT_EQ(Var("b")->Format.Digits, 2);
    EXPECT_EQ(Var("b")->Units, "kPa");
    // The grid shows what was read (limits in exponential style, 4 digits).
    const int rb = RowOf(dlg, "b");
    EXPECT_EQ(dlg.Grid()->item(rb, vcLower)->text(), QStringLiteral("-1.0000E+01"));
    EXPECT_EQ(dlg.Grid()->item(rb, vcUnits)->text(), QStringLiteral("kPa"));
    // Where it was found is not where the document's files are looked for.
    EXPECT_EQ(std::filesystem::current_path(), folder_.Path() / "work");
    EXPECT_NE(std::find(Program.SearchDirectories.begin(), Program.SearchDirectories.end(), c.foundIn),
              Program.SearchDirectories.end());
    EXPECT_TRUE(HeadlessUI().Shown.empty());
    EXPECT_EQ(kov::Run.ErrorCode, 0);
    dlg.CancelClick();
  }
}

// A named pipe chosen in the open box is not opened (it would hold the
// program until something wrote to it): the user is told what it is, and
// nothing changes.
TEST_F(VarInfoOpenTest, ANamedPipeIsRefusedForWhatItIs) {
  const std::string pipe = (folder_.Path() / "work" / "Pipe.VAR").string();
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  Var("b")->Guess = 3;
  const std::vector<std::string> dirs = Program.SearchDirectories;
  ViewsTestSeams().ChooseVarInfoFile = [&](QWidget*) { return QString::fromStdString(pipe); };
  TVarInfoDlg dlg;
  dlg.show();
  dlg.OpenFileClick();
  ASSERT_EQ(HeadlessUI().Shown.size(), 1u);
  EXPECT_NE(HeadlessUI().Shown[0].find("a named pipe"), std::string::npos) << HeadlessUI().Shown[0];
  EXPECT_EQ(Var("b")->Guess, 3.0L);
  EXPECT_EQ(Program.SearchDirectories, dirs);
  dlg.CancelClick();
}

TEST_F(VarInfoOpenTest, AMissingFileIsReportedAndChangesNothing) {
  Var("b")->Guess = 3;
  Var("b")->Units = "m";
  const std::vector<std::string> dirs = Program.SearchDirectories;
  ViewsTestSeams().ChooseVarInfoFile = [](QWidget*) { return QStringLiteral("Nothing.VAR"); };
  TVarInfoDlg dlg;
  dlg.show();
  dlg.OpenFileClick();
  ASSERT_EQ(HeadlessUI().Shown.size(), 1u);
  EXPECT_NE(HeadlessUI().Shown[0].find("File Nothing.VAR was not found."), std::string::npos)
      << HeadlessUI().Shown[0];
  EXPECT_EQ(kov::Run.ErrorCode, msgFileNotFound);
  EXPECT_EQ(Var("b")->Guess, 3.0L);
  EXPECT_EQ(Var("b")->Units, "m");
  EXPECT_EQ(std::filesystem::current_path(), folder_.Path() / "work");
  EXPECT_EQ(Program.SearchDirectories, dirs);
  // A cancelled open dialog does nothing at all.
  HeadlessUI().Shown.clear();
  kov::Run.ErrorCode = 0;
  ViewsTestSeams().ChooseVarInfoFile = [](QWidget*) { return QString(); };
  dlg.OpenFileClick();
  EXPECT_TRUE(HeadlessUI().Shown.empty());
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  dlg.CancelClick();
}

}  // namespace
