// The equations window on the offscreen platform: typing with undo and redo
// through the ring, bracket marks, comment toggles, links, the faulty
// statement selected after Solve, and printing to a PDF file.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTextBlock>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "TestTempFolder.h"
#include "app/ui/MainFrame.h"
#include "app/ui/ProgramStart.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/UserInterface.h"
#include "core/WindowTable.h"
#include "core/WorkspaceState.h"
#include "windows/ui/EquationForm.h"

using namespace kov;

namespace {

void Flush() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

class EquationFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUserInterface(&ui);
    kov::Run.BatchMode = false;
    TProgramStart start;
    start.Interactive = false;
    start.Options.ShowSplash = false;
    frame = StartProgram(start);
    Flush();
    eq = dynamic_cast<TEquationForm*>(WindowInSlot(wsEquations));
    ASSERT_NE(eq, nullptr);
    eq->ResetForNewDocument();
  }
  void TearDown() override {
    Workspace.DocumentSaved = true;
    delete frame;
    Flush();
    SetUserInterface(nullptr);
    ClearWindowTable();
  }
  // Presses and releases one key in the editor, as typing does.
  void Key(int key, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(eq->Memo(), &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(eq->Memo(), &release);
  }
  void Type(const std::string& s) {
    for (char c : s) {
      if (c == ' ') Key(Qt::Key_Space, QStringLiteral(" "));
      else if (c == '\n') Key(Qt::Key_Return, QStringLiteral("\r"));
      else if (c == '(') Key(Qt::Key_ParenLeft, QStringLiteral("("), Qt::ShiftModifier);
      else if (c == ')') Key(Qt::Key_ParenRight, QStringLiteral(")"), Qt::ShiftModifier);
      else Key(QChar(c).toUpper().unicode(), QString(QChar(c)));
    }
  }
  bool BoldAt(int pos) {
    QTextCursor c(eq->Memo()->document());
    c.setPosition(pos + 1);  // the format of the character before the cursor
    return c.charFormat().fontWeight() >= QFont::Bold;
  }

  THeadlessInterface ui;
  TKOV_D* frame = nullptr;
  TEquationForm* eq = nullptr;
};

TEST_F(EquationFormTest, UndoAndRedoThroughEightSteps) {
  EXPECT_FALSE(eq->CanUndo());
  EXPECT_FALSE(eq->CanRedo());
  // Eight words: releasing each blank after a word takes a snapshot of the
  // text with that blank.
  const char* words[] = {"a", "b", "c", "d", "e", "f", "g", "h"};
  std::vector<std::string> states;
  for (const char* w : words) {
    Type(w);
    Type(" ");
    states.push_back(eq->Text());
  }
  Type("z");
  const std::string last = eq->Text();
  EXPECT_EQ(last, "a b c d e f g h z");
  ASSERT_TRUE(eq->CanUndo());
  // The first undo spends a slot on the present state: seven steps back
  // reach the oldest snapshot the ring still holds.
  std::vector<std::string> seen;
  for (int i = 0; i < 7; ++i) {
    ASSERT_TRUE(eq->Undo());
    seen.push_back(eq->Text());
  }
  for (int i = 0; i < 7; ++i) EXPECT_EQ(seen[i], states[7 - i]) << "step " << i;
  const std::string oldest = eq->Text();
  eq->Undo();
  EXPECT_EQ(eq->Text(), oldest) << "the walk stops at the ring's size";
  // Redo walks forward again to the present text.
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(eq->CanRedo()) << "redo " << i;
    eq->Redo();
    EXPECT_EQ(eq->Text(), states[2 + i]) << "redo " << i;
  }
  eq->Redo();
  EXPECT_EQ(eq->Text(), last);
  EXPECT_FALSE(eq->CanRedo());
  // The frame's Undo item goes through the ring too.
  eq->Show();
  frame->activateWindow();
  eq->Memo()->setFocus();
  Flush();
  Type(" y");
  ASSERT_EQ(eq->Text(), last + " y");
  frame->Item("Undo1")->trigger();
  EXPECT_EQ(eq->Text(), last + " ") << "back to the snapshot of the blank";
  // RestartUndo (after a solve) forgets everything.
  eq->RestartUndo();
  EXPECT_FALSE(eq->CanUndo());
}

TEST_F(EquationFormTest, UndoBringsStylesAndSelectionBack) {
  eq->SetText("x = 1 {note}\ny = 2");
  eq->ColorText(6, 11, 0);
  eq->SetSelection(2, 3);
  eq->SaveUndoSnapshot();
  const TEditorSnapshot saved = eq->TakeSnapshot();
  eq->SetText("changed");
  eq->Undo();
  EXPECT_EQ(eq->Text(), "x = 1 {note}\ny = 2");
  EXPECT_EQ(eq->SelStart(), 2);
  EXPECT_EQ(eq->SelLength(), 3);
  EXPECT_EQ(eq->TakeSnapshot().Runs, saved.Runs);
  EXPECT_FALSE(saved.Runs.empty()) << "the comment colour is part of the snapshot";
}

TEST_F(EquationFormTest, BracketKeysMarkTheOpenBracket) {
  Type("(a+(");
  EXPECT_TRUE(BoldAt(3)) << "the second ( is left open";
  EXPECT_FALSE(BoldAt(0));
  Type("b)");
  EXPECT_TRUE(BoldAt(0)) << "now the first";
  EXPECT_FALSE(BoldAt(3));
  Type(")");
  for (int i = 0; i < 7; ++i) EXPECT_FALSE(BoldAt(i)) << "balanced: the line is plain";
}

TEST_F(EquationFormTest, DoubleClickSelectsAnArrayElement) {
  eq->SetText("y = x[3] + 1.5E3");
  eq->Show();
  Flush();
  QTextCursor c(eq->Memo()->document());
  c.setPosition(6);
  const QPoint at = eq->Memo()->cursorRect(c).center();
  QMouseEvent dbl(QEvent::MouseButtonDblClick, at, eq->Memo()->viewport()->mapToGlobal(at),
                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(eq->Memo()->viewport(), &dbl);
  EXPECT_EQ(eq->SelStart(), 4);
  EXPECT_EQ(eq->SelLength(), 4);
}

TEST_F(EquationFormTest, CommentToggleAndMenuCaptions) {
  eq->SetText("x = 1\ny = 2\n");
  eq->SetSelection(6, 6);  // "y = 2" and its line break
  QMenu* menu = eq->PreparePopupMenu();
  auto item = [menu](const char* name) { return menu->findChild<QAction*>(name); };
  EXPECT_EQ(item("Comment1")->text(), QStringLiteral("Comment { }"));
  EXPECT_TRUE(item("Cut1")->isEnabled());
  EXPECT_FALSE(item("EnterUnits1")->isEnabled());
  item("Comment1")->trigger();
  EXPECT_EQ(eq->Text(), "x = 1\n{y = 2}\n");
  eq->SetSelection(6, 7);
  menu = eq->PreparePopupMenu();
  EXPECT_EQ(item("Comment1")->text(), QStringLiteral("Undo Comment { }"));
  item("Comment1")->trigger();
  EXPECT_EQ(eq->Text(), "x = 1\ny = 2\n");
  eq->SetSelection(0, 0);
  menu = eq->PreparePopupMenu();
  EXPECT_FALSE(item("Comment1")->isEnabled());
  EXPECT_FALSE(item("Copy1")->isEnabled());
  EXPECT_EQ(menu->actions().size(), 15);
}

TEST_F(EquationFormTest, SolveSelectsTheFaultyStatement) {
  eq->Show();
  Flush();
  Type("x = 3\ny = (x + \nz = 2");
  frame->Item("Solve1")->trigger();
  Flush();
  EXPECT_GT(kov::Run.ErrorCode, 0) << "a compile error";
  const std::string selected = eq->Text().substr(eq->SelStart(), eq->SelLength());
  EXPECT_NE(selected.find("y = (x +"), std::string::npos) << "selected: [" << selected << "]";
}

TEST_F(EquationFormTest, LinksRunProgramCommandsAndAskBeforeTheDesktop) {
  eq->SetText("x = 3 {\\\\KOV_SOLVE}");
  eq->Show();
  Flush();
  eq->RichEditUrlClick("\\\\KOV_SOLVE");
  Flush();
  EXPECT_TRUE(Workspace.SolutionAvailable) << "the link ran Solve";

  kovtest::TTempFolder dir{"links"};
  const std::filesystem::path doc = dir.Path() / "notes.txt";
  std::ofstream(doc) << "notes";
  std::vector<std::string> asked;
  eq->AskToOpenLink = [&](const std::string& q) {
    asked.push_back(q);
    return false;  // the user declines: nothing is opened
  };
  eq->RichEditUrlClick("FILE:" + doc.string());
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].find("notes.txt"), std::string::npos);
  eq->RichEditUrlClick("FILE:" + (dir.Path() / "missing.pdf").string());
  eq->RichEditUrlClick("file:/bin/sh");
  eq->RichEditUrlClick("rm -rf x");
  EXPECT_EQ(asked.size(), 1u) << "missing files, programs and bare words are not offered";
  eq->RichEditUrlClick("https://example.org");
  EXPECT_EQ(asked.size(), 2u);
}

TEST_F(EquationFormTest, PrintToPdfWithoutAPrinter) {
  eq->SetText("$UnitSystem SI\n\"pressure\" P = 100 [kPa] {a long comment that goes on " +
              std::string(300, 'x') + "}\nT = 300");
  kovtest::TTempFolder dir{"print"};
  const std::filesystem::path pdf = dir.Path() / "equations.pdf";
  ASSERT_TRUE(eq->PrintToPdf(QString::fromStdString(pdf.string())));
  std::ifstream in(pdf, std::ios::binary);
  std::string head(5, '\0');
  in.read(head.data(), 5);
  EXPECT_EQ(head, "%PDF-");
  EXPECT_GT(std::filesystem::file_size(pdf), 500u);
}

TEST_F(EquationFormTest, FindAndReplace) {
  eq->SetText("T1 = T + t\nT = 3");
  eq->SetSelection(0, 0);
  ASSERT_TRUE(eq->Find("T", TEquationForm::soWholeWord | TEquationForm::soMatchCase));
  EXPECT_EQ(eq->SelStart(), 5);
  eq->SetSelection(0, 0);
  eq->Replace("t", "theta", TEquationForm::soWholeWord, true);
  EXPECT_EQ(eq->Text(), "T1 = theta + theta\ntheta = 3");
  eq->Undo();
  EXPECT_EQ(eq->Text(), "T1 = T + t\nT = 3") << "one undo step for the whole replace";
  eq->SetSelection(0, 0);
  EXPECT_FALSE(eq->Find("zz", 0));
}

TEST_F(EquationFormTest, VariableInfoOpensTheSelectedVariablesFormat) {
  eq->SetText("(x_1) = 2 * 3");
  eq->Show();
  Flush();
  frame->Item("Solve1")->trigger();
  Flush();
  eq->SetSelection(0, 5);  // "(x_1)": the brackets are stripped
  QString title;
  QTimer::singleShot(0, [&] {
    if (QWidget* w = QApplication::activeModalWidget()) {
      title = w->windowTitle();
      w->close();
    }
  });
  eq->PreparePopupMenu()->findChild<QAction*>("VariableInfo1")->trigger();
  EXPECT_EQ(title, QStringLiteral("(x_1)"));
}

TEST_F(EquationFormTest, ChangingTheTextHidesTheResults) {
  eq->SetText("x = 2");
  eq->Show();
  Flush();
  frame->Item("Solve1")->trigger();
  Flush();
  ASSERT_TRUE(Workspace.SolutionAvailable);
  TWindowHandle* solution = WindowInSlot(wsSolution);
  ASSERT_TRUE(solution && solution->IsShown());
  Settings.Preferences.HideSolution = 1;
  eq->SetSelection(5, 0);
  Type("1");
  EXPECT_FALSE(Workspace.SolutionAvailable);
  EXPECT_FALSE(solution->IsShown());
}

TEST_F(EquationFormTest, ProtectedTextRefusesTyping) {
  eq->SetText("x = 1");
  eq->SetProtected(true, "secret");
  EXPECT_TRUE(eq->Memo()->isReadOnly());
  Type("y");
  EXPECT_EQ(eq->Text(), "x = 1");
  eq->SetProtected(false);
  EXPECT_FALSE(eq->Memo()->isReadOnly());
}

}  // namespace
