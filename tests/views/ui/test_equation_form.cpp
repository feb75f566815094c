// The equations window on the offscreen platform: typing with undo and redo
// through the ring, bracket marks, comment toggles, links, the faulty
// statement selected after Solve, and printing to a PDF file.
#include <gtest/gtest.h>

#include "FrameTest.h"
#include "app/DocumentEquations.h"


#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QMdiArea>
#include <QMenu>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QSplitter>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QTimer>
#include <QWheelEvent>
#include <QComboBox>
#include <QTableWidget>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include "TestTempFolder.h"
#include "core/TextUtil.h"
#include "app/CommandState.h"
#include "compiler/LibraryFiles.h"
#include "app/DocumentFile.h"
#include "app/Workspace.h"
#include "app/PrintJob.h"
#include "app/ui/MainFrame.h"
#include "app/ui/ProgramStart.h"
#include "app/ui/WindowCommands.h"
#include "core/ui/FindReplace.h"
#include "platform/TextCodec.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/UserInterface.h"
#include "core/EquationEditor.h"
#include "core/HelpText.h"
#include "core/WindowTable.h"
#include "core/WorkspaceState.h"
#include "core/ui/CompilingDialogs.h"
#include "views/ui/PassWordDlg.h"
#include "DialogWaits.h"
#include "views/ui/EquationForm.h"
#include "views/ui/InsertArrayDlg.h"
#include "views/ui/FormatSolnDlg.h"
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QToolButton>
#include "macro/ui/FuncInfoDlg.h"
#include "units/ui/ConstantsDialog.h"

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
  TMainFrame* frame = nullptr;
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
  ASSERT_TRUE(kovtest::RunItem(frame, "Undo1"));
  EXPECT_EQ(eq->Text(), last + " ") << "back to the snapshot of the blank";
  // RestartUndo (after a solve) forgets everything.
  eq->RestartUndo();
  EXPECT_FALSE(eq->CanUndo());
}

// A blank or Return takes its snapshot once its edit is made: the first undo
// after it must still take something back, and a redo brings it again.
TEST_F(EquationFormTest, UndoRightAfterABoundaryKeyTakesItBack) {
  struct Case {
    const char* typed;
    const char* before;
  };
  const Case cases[] = {{"x = 1\n", "x = "}, {"x = 1 ", "x = "}, {"a b", "a "}};
  for (const Case& c : cases) {
    eq->ResetForNewDocument();
    eq->RestartUndo();
    Type(c.typed);
    const std::string typed = eq->Text();
    ASSERT_TRUE(eq->Undo());
    EXPECT_EQ(eq->Text(), c.before) << c.typed;
    ASSERT_TRUE(eq->CanRedo()) << c.typed;
    eq->Redo();
    EXPECT_EQ(eq->Text(), typed) << c.typed;
    EXPECT_FALSE(eq->CanRedo()) << c.typed;
  }
}

TEST_F(EquationFormTest, ShiftAndPunctuationKeysTakeNoSnapshot) {
  // Only word boundaries and caret jumps take snapshots: an undo after the
  // keys below goes back to the blank typed before them.
  auto shifted = [this](int key, const QString& text) {
    QKeyEvent shiftDown(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    QApplication::sendEvent(eq->Memo(), &shiftDown);
    Key(key, text, Qt::ShiftModifier);
    QKeyEvent shiftUp(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
    QApplication::sendEvent(eq->Memo(), &shiftUp);
  };
  struct Case {
    const char* name;
    std::function<void()> keys;
    const char* typed;
  };
  const Case cases[] = {
      {"capitals", [&] { shifted(Qt::Key_C, "C"); shifted(Qt::Key_D, "D"); }, "CD"},
      {"a period", [&] { Type("1"); Key(Qt::Key_Period, "."); Type("5"); }, "1.5"},
  };
  for (const Case& c : cases) {
    eq->ResetForNewDocument();
    eq->RestartUndo();
    Type("ab ");
    c.keys();
    ASSERT_EQ(eq->Text(), std::string("ab ") + c.typed) << c.name;
    eq->Undo();
    EXPECT_EQ(eq->Text(), "ab ") << c.name;
  }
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
  ASSERT_TRUE(kovtest::RunItem(frame, "Solve1"));
  EXPECT_GT(kov::Run.ErrorCode, 0) << "a compile error";
  const std::string selected = eq->Text().substr(eq->SelStart(), eq->SelLength());
  EXPECT_NE(selected.find("y = (x +"), std::string::npos) << "selected: [" << selected << "]";
}

// A library loaded for these tests outlives the document: the engine starts
// again without it.
class EquationFormLibraryTest : public EquationFormTest {
 protected:
  void TearDown() override {
    EquationFormTest::TearDown();
    ResetEngineState();
  }
};

// An error raised inside a library's Function belongs to a statement of the
// library, which the window does not show: nothing is selected (the
// library's line 2 is not the document's) and the message names the library
// and its line. A statement of an included text selects the whole $INCLUDE
// statement; the separator after an equation is not selected with it.
TEST_F(EquationFormLibraryTest, SolveSelectsOnlyAStatementOfTheWindow) {
  kovtest::TTempFolder dir{"error_places"};
  const std::string lib = (dir.Path() / "g.lib").string();
  std::ofstream(lib) << "FUNCTION g(x)\n  g := 1/(x-x)\nEND\n";
  const std::string inc = (dir.Path() / "inc.txt").string();
  std::ofstream(inc) << "FUNCTION h(x)\n  h := 1/(x-x)\nEND\n";
  ASSERT_TRUE(LoadLibraryFile(lib, true));
  eq->Show();
  Flush();
  const std::string divide = "Evaluation of this equation resulted in division by zero.";
  struct TCase {
    const char* why;
    std::string text, selected, message;
  };
  const TCase cases[] = {
      {"a library's Function", "a = 5\nb = a + 1\ny = g(2)", "", "Library file g.lib, line 2: " + divide},
      {"a Function of an included text", "$INCLUDE " + inc + "\na = 5\nb = a + 1\ny = h(2)",
       "$INCLUDE " + inc, divide},
      {"the middle equation of a line", "a=1;b = 1/(a-1);c=3", "b = 1/(a-1)", divide},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.why);
    eq->SetText(c.text);
    eq->SetSelection(0, 0);
    ui.Shown.clear();
    ASSERT_TRUE(kovtest::RunItem(frame, "Solve1"));
    EXPECT_EQ(eq->Text().substr(eq->SelStart(), eq->SelLength()), c.selected);
    ASSERT_FALSE(ui.Shown.empty());
    EXPECT_EQ(ui.Shown.back(), c.message);
  }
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

// Comments print in their colour only with "Print in color" (the print
// dialog's choice); the colour preference of copied pictures has no say.
TEST_F(EquationFormTest, PrintedCommentsAreColouredOnlyWithPrintInColour) {
  if (!QFile::exists(QStringLiteral("/usr/bin/pdftoppm"))) return;
  eq->SetText("P = 100 {a comment that is printed in its colour}\nT = 300");
  kovtest::TTempFolder dir{"printcolour"};
  const TPreferencesRec saved = Settings.Preferences;
  Settings.Preferences.CommentColour1 = 2;
  for (const bool colour : {true, false}) {
    Settings.Preferences.PlotOption1 = colour ? 1 : 0;
    Settings.Preferences.ColourOutput = colour ? 0 : 1;
    const QString pdf = QString::fromStdString((dir.Path() / (colour ? "colour.pdf" : "black.pdf")).string());
    ASSERT_TRUE(eq->PrintToPdf(pdf));
    const QString page = QString::fromStdString((dir.Path() / (colour ? "colour" : "black")).string());
    QProcess::execute(QStringLiteral("/usr/bin/pdftoppm"),
                      {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                       QStringLiteral("-singlefile"), pdf, page});
    const QImage image(page + ".png");
    ASSERT_FALSE(image.isNull()) << colour;
    int coloured = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (std::abs(c.red() - c.blue()) > 60 || std::abs(c.green() - c.blue()) > 60) ++coloured;
      }
    EXPECT_EQ(coloured > 0, colour) << coloured << " coloured pixels";
  }
  Settings.Preferences = saved;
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
  ASSERT_TRUE(kovtest::RunItem(frame, "Solve1"));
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

// Opened from the equations, the compact Format Selected Variables dialog
// shows the Key Variable box and its comment for a key variable (the
// Solution window on its Main tab), and takes the height of what it shows;
// for a variable that is not one the box is clear, the comment hidden and
// the dialog shorter.
TEST_F(EquationFormTest, VariableInfoOfAKeyVariableShowsTheKeyBoxAndMemo) {
  eq->SetText("x = 2\ny = x * 3");
  eq->Show();
  Flush();
  ASSERT_TRUE(kovtest::RunItem(frame, "Solve1"));
  TProblemRec* main = Workspace.MainProblem;
  ASSERT_NE(main, nullptr);
  for (int i = 1; i <= main->Model.VariableCount; ++i)
    if (main->Var(i)->Name == "x") main->Var(i)->KeyVariable = 1;
  struct TSeen {
    bool KeyShown = false, KeyTicked = false, MemoShown = false;
    int Height = 0, HintHeight = 0;
  };
  auto open = [&](int start) {
    TSeen seen;
    QTimer::singleShot(0, [&seen] {
      if (auto* d = qobject_cast<TFormatSolnDlg*>(QApplication::activeModalWidget())) {
        seen = {d->KeyVariableBox()->isVisible(), d->KeyVariableBox()->isChecked(),
                d->KeyVariableMemo()->isVisible(), d->height(), d->sizeHint().height()};
        if (qEnvironmentVariableIsSet("KOV_SAVE_FORMAT"))
          d->grab().save(QStringLiteral("/tmp/format%1.png").arg(seen.KeyTicked ? "key" : "plain"));
        d->reject();
      }
    });
    eq->SetSelection(start, 1);
    eq->PreparePopupMenu()->findChild<QAction*>("VariableInfo1")->trigger();
    return seen;
  };
  const TSeen key = open(0);
  EXPECT_TRUE(key.KeyShown);
  EXPECT_TRUE(key.KeyTicked);
  EXPECT_TRUE(key.MemoShown);
  EXPECT_EQ(key.Height, key.HintHeight);
  const TSeen plain = open(6);
  EXPECT_TRUE(plain.KeyShown) << "it may be made one";
  EXPECT_FALSE(plain.KeyTicked);
  EXPECT_FALSE(plain.MemoShown);
  EXPECT_EQ(plain.Height, plain.HintHeight) << "the compact height";
  EXPECT_LT(plain.Height, key.Height);
}

// The time kind's captions are grey; another kind's are the usual colour.
TEST_F(EquationFormTest, FormatDialogTimeCaptionsAreGrey) {
  TFormatSolnDlg dlg(frame);
  const QColor usual = dlg.StyleBox()->palette().color(QPalette::ButtonText);
  dlg.SetKind(6);
  EXPECT_EQ(dlg.StyleBox()->text(), QStringLiteral("Time"));
  EXPECT_EQ(dlg.StyleBox()->palette().color(QPalette::ButtonText), QColor(128, 128, 128));
  EXPECT_EQ(dlg.DigitBox()->palette().color(QPalette::ButtonText), QColor(128, 128, 128));
  EXPECT_TRUE(dlg.DigitBox()->isEnabled());
  dlg.SetKind(1);
  EXPECT_EQ(dlg.StyleBox()->palette().color(QPalette::ButtonText), usual);
  EXPECT_EQ(dlg.DigitBox()->palette().color(QPalette::ButtonText), usual);
}

TEST_F(EquationFormTest, ChangingTheTextHidesTheResults) {
  eq->SetText("x = 2");
  eq->Show();
  Flush();
  ASSERT_TRUE(kovtest::RunItem(frame, "Solve1"));
  ASSERT_TRUE(Workspace.SolutionAvailable);
  TWindowHandle* solution = WindowInSlot(wsSolution);
  ASSERT_TRUE(solution && solution->IsShown());
  Settings.Preferences.HideSolution = 1;
  eq->SetSelection(5, 0);
  Type("1");
  EXPECT_FALSE(Workspace.SolutionAvailable);
  EXPECT_FALSE(solution->IsShown());
}

// A protected text is light yellow over the whole pane, behind the lines
// as well as below them: no pixel of the pane is white.
TEST_F(EquationFormTest, ProtectedTextIsLightYellowBehindEveryLine) {
  eq->Show();
  eq->resize(500, 300);
  eq->SetText("x = 1 {a comment}\ny = 2 * x\n\"a string\" = s$\nz = y");
  ASSERT_TRUE(kovtest::RunItem(frame, "Solve1"));
  eq->SetProtected(true, "secret");
  Flush();
  kovtest::TTempFolder dir{"protected_doc"};
  const std::string doc = (dir.Path() / "protected.KOV").string();
  SaveDocument(doc, false, false, true);
  for (int pass = 0; pass < 3; ++pass) {
    eq->SetSelection(0, 0);
    Flush();
    const QImage image = eq->Memo()->viewport()->grab().toImage();
    if (qEnvironmentVariableIsSet("KOV_SAVE_PROTECTED")) image.save(QStringLiteral("/tmp/protected%1.png").arg(pass));
    int white = 0, yellow = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c == QColor(Qt::white)) ++white;
        if (c == QColor(0xFF, 0xF4, 0xD9)) ++yellow;
      }
    EXPECT_EQ(white, 0) << "pass " << pass << ": " << yellow << " light yellow";
    EXPECT_GT(yellow, image.width() * image.height() / 2);
    // Set again, then read back as a document is: the same.
    if (pass == 0) {
      const std::string text = eq->Text();
      eq->SetProtected(false);
      eq->SetText(text);
      eq->SetProtected(true, "secret");
    } else {
      eq->SetProtected(false);
      ResetWorkspace();
      eq->ResetForNewDocument();
      ASSERT_TRUE(ReadDocument(false, doc));
      ASSERT_TRUE(eq->Protected());
    }
    Flush();
  }
  eq->SetProtected(false);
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


TEST_F(EquationFormTest, SplitPaneShowsOneTextEditedFromEitherPane) {
  ASSERT_NE(eq->UpperMemo(), nullptr);
  ASSERT_NE(eq->Splitter(), nullptr);
  EXPECT_FALSE(eq->SplitOpen()) << "a new window has one pane";
  eq->Show();
  eq->resize(500, 400);
  Flush();
  Type("x = 1\ny = 2");
  eq->SetSplitHeight(120);
  Flush();
  ASSERT_TRUE(eq->SplitOpen());
  EXPECT_EQ(eq->UpperMemo()->toPlainText(), QStringLiteral("x = 1\ny = 2"));
  // Typing in the upper pane changes the one text the compiler reads.
  QTextCursor c = eq->UpperMemo()->textCursor();
  c.setPosition(0);
  eq->UpperMemo()->setTextCursor(c);
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, QStringLiteral("z"));
  QApplication::sendEvent(eq->UpperMemo(), &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Z, Qt::NoModifier, QStringLiteral("z"));
  QApplication::sendEvent(eq->UpperMemo(), &release);
  EXPECT_EQ(eq->Text(), "zx = 1\ny = 2");
  EXPECT_EQ(eq->MainMemo()->toPlainText(), QStringLiteral("zx = 1\ny = 2"));
  EXPECT_EQ(eq->ActiveMemo(), eq->UpperMemo()) << "the pane typed in is the active one";
  EXPECT_EQ(eq->Memo(), eq->UpperMemo()) << "the Edit menu acts on it";
  EXPECT_FALSE(Workspace.DocumentSaved);
  // Each pane keeps its own selection; the engine's is the main pane's.
  eq->SetSelection(6, 1);
  EXPECT_EQ(eq->UpperMemo()->textCursor().selectionStart(), 1);
  // A comment toggled in the upper pane acts on the upper pane's selection.
  c.setPosition(0);
  c.setPosition(2, QTextCursor::KeepAnchor);
  eq->UpperMemo()->setTextCursor(c);
  eq->ToggleComment('{', '}');
  EXPECT_EQ(eq->Text(), "{zx} = 1\ny = 2");
  // Closing the split (1 pixel) makes the main pane the active one again.
  eq->SetSplitHeight(1);
  EXPECT_FALSE(eq->SplitOpen());
  EXPECT_EQ(eq->ActiveMemo(), eq->MainMemo());
  EXPECT_EQ(eq->Splitter()->sizes().value(0), 1);
  // A new document closes the split view.
  eq->SetSplitHeight(100);
  ASSERT_TRUE(eq->SplitOpen());
  eq->ResetForNewDocument();
  EXPECT_FALSE(eq->SplitOpen());
}

// The Protected command asks through the password dialog: twice when
// locking (the second entry confirms the first), once when unlocking.
TEST_F(EquationFormTest, ProtectedCommandAsksThroughThePasswordDialog) {
  eq->SetText("x = 1");
  eq->Show();
  Flush();
  QStringList titles;
  // Each step answers the dialog as it stands and records its caption.
  const auto answer = [&](const char* text) {
    kovtest::WhenShown<kov::TPassWordDlg>([&titles, text](kov::TPassWordDlg* d) {
      titles << d->windowTitle();
      d->PasswordEdit()->setText(QString::fromLatin1(text));
      d->OKBtnClick();
      if (d->isVisible()) QTimer::singleShot(0, [d, &titles] {
        titles << d->windowTitle();
        d->PasswordEdit()->setText(QStringLiteral("Lock1"));
        d->OKBtnClick();
      });
    });
  };
  answer("Lock1");
  eq->PreparePopupMenu()->findChild<QAction*>("ProtectIt")->trigger();
  EXPECT_EQ(titles, (QStringList{QStringLiteral("Enter Password (case-sensitive)"),
                                 QStringLiteral("Re-enter Password for confirmation")}));
  ASSERT_TRUE(Workspace.Document.Protected);
  EXPECT_TRUE(ProtectionPasswordMatches("Lock1"));
  titles.clear();
  kovtest::WhenShown<kov::TPassWordDlg>([&titles](kov::TPassWordDlg* d) {
    titles << d->windowTitle();
    d->PasswordEdit()->setText(QStringLiteral("Lock1"));
    d->OKBtnClick();
  });
  eq->PreparePopupMenu()->findChild<QAction*>("ProtectIt")->trigger();
  EXPECT_EQ(titles, QStringList{QStringLiteral("Enter Password (case-sensitive)")});
  EXPECT_FALSE(Workspace.Document.Protected);
}

TEST_F(EquationFormTest, ProtectionShowsInBothPanesAndTravelsWithTheDocument) {
  eq->SetText("x = 1");
  eq->SetProtected(true, "secret");
  EXPECT_TRUE(Workspace.Document.Protected) << "the document writer stores the lock";
  EXPECT_TRUE(ProtectionPasswordMatches("secret"));
  EXPECT_EQ(Workspace.Document.ProtectPassword.find("secret"), std::string::npos);
  EXPECT_TRUE(eq->UpperMemo()->isReadOnly());
  eq->SetProtected(false);
  // A document read with a lock: the reader sets it and the window shows it.
  Workspace.Document.Protected = true;
  EquationEditor().SetText("y = 2");
  EXPECT_TRUE(eq->MainMemo()->isReadOnly());
  EXPECT_TRUE(eq->UpperMemo()->isReadOnly());
  eq->ResetForNewDocument();
  EXPECT_FALSE(Workspace.Document.Protected);
  EXPECT_FALSE(eq->MainMemo()->isReadOnly());
}

TEST_F(EquationFormTest, ContinuationMarksBesideWrappedRows) {
  Settings.Preferences.WordWrap = 1;
  Settings.Preferences.ShowLineBreaks = 1;
  eq->SetFontInfo();
  eq->Show();
  eq->resize(400, 300);
  Flush();
  std::string longLine;
  for (int i = 0; i < 40; ++i) longLine += "term" + std::to_string(i) + " + ";
  eq->SetText("x = 1\ny = " + longLine + "1\nz = 3");
  Flush();
  TOwnerDrawMemo* m = eq->MainMemo();
  const QTextBlock wrapped = m->document()->findBlockByNumber(1);
  ASSERT_TRUE(wrapped.layout());
  const int rows = wrapped.layout()->lineCount();
  ASSERT_GT(rows, 1) << "the long line wraps at this width";
  // One mark beside each row after the first of the wrapped line (those
  // inside the pane), at the top of the row as the editor places it, and
  // none beside the short lines.
  std::vector<int> expected;
  for (int r = 1; r < rows; ++r) {
    QTextCursor at(m->document());
    at.setPosition(wrapped.position() + wrapped.layout()->lineAt(r).textStart());
    const int top = m->cursorRect(at).top();
    if (top > 0 && top < m->viewport()->height()) expected.push_back(top);
  }
  const std::vector<int> marks = m->GutterMarks();
  ASSERT_EQ(marks.size(), expected.size());
  ASSERT_FALSE(marks.empty());
  for (size_t i = 0; i < marks.size(); ++i) EXPECT_NEAR(marks[i], expected[i], 1) << i;
  Settings.Preferences.ShowLineBreaks = 0;
  EXPECT_TRUE(m->GutterMarks().empty());
  Settings.Preferences.ShowLineBreaks = 1;
  Settings.Preferences.WordWrap = 0;
  eq->SetFontInfo();
  Flush();
  EXPECT_EQ(m->lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_TRUE(m->GutterMarks().empty());
  Settings.Preferences = Settings.SavedPreferences;
  eq->SetFontInfo();
}

TEST_F(EquationFormTest, FontAndTabStopsFromThePreferences) {
  Settings.Preferences.ScreenFont = 3;      // Courier New
  Settings.Preferences.ScreenFontSize = 3;  // 12 points
  Settings.Preferences.EquationLayout = {2000, 4000, 0, 0, 0};
  eq->SetFontInfo();
  EXPECT_EQ(eq->MainMemo()->font().family(), QStringLiteral("Courier New"));
  EXPECT_EQ(eq->MainMemo()->font().pointSize(), 12);
  EXPECT_EQ(eq->UpperMemo()->font().pointSize(), 12);
  EXPECT_EQ(eq->EditorTabs()[5], 120);
  const QList<QTextOption::Tab> tabs = eq->MainMemo()->document()->defaultTextOption().tabs();
  ASSERT_EQ(tabs.size(), 15);
  // 20 pixels: (20 x 7 div 8) = 17 points at 96 per inch, in pixels 17 x dpi / 72.
  const int dpi = eq->MainMemo()->logicalDpiX();
  const int points = 17 * 96 / dpi;
  EXPECT_NEAR(tabs[0].position, points * dpi / 72.0, 0.01);
  // A first stop of 0 keeps the stops the pane has.
  Settings.Preferences.EquationLayout = {0, 0, 0, 0, 0};
  eq->SetFontInfo();
  EXPECT_EQ(eq->MainMemo()->document()->defaultTextOption().tabs().size(), 15);
  EXPECT_NEAR(eq->MainMemo()->document()->defaultTextOption().tabs()[0].position, tabs[0].position, 0.01);
  // The $TABSTOPS directive applies its stops to the window.
  Settings.Preferences.EquationLayout = {2000, 4000, 0, 0, 0};
  eq->SetFontInfo();
  eq->SetText("$TABSTOPS 1 2 in\nx = 1");
  ASSERT_TRUE(kovtest::RunItem(frame, "Solve1"));
  EXPECT_EQ(eq->EditorTabs()[0], Program.ScreenPixelsPerInch) << "1 inch";
  Settings.Preferences = Settings.SavedPreferences;
}

// Pages of a PDF file: its page objects.
int PdfPageCount(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string pdf = ss.str();
  int pages = 0;
  for (size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1))
    if (at + 11 >= pdf.size() || pdf[at + 11] != 's') ++pages;
  return pages;
}

TEST_F(EquationFormTest, PrintedPagesFollowTheLineCount) {
  kovtest::TTempFolder dir{"pages"};
  // A letter page at 600 dots per inch; the print job counts the lines of a
  // page in the print font (size code 2) and breaks the pages.
  auto printTo = [&](const std::string& text, const char* name, int& pages) {
    eq->SetText(text);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(600);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    printer.setOutputFileName(QString::fromStdString((dir.Path() / name).string()));
    return eq->Print(printer, &pages);
  };
  auto lines = [](int n) {
    std::string t;
    for (int i = 1; i <= n; ++i) t += (i > 1 ? "\n" : "") + std::string("x") + std::to_string(i) + " = " + std::to_string(i);
    return t;
  };
  int pages = 0;
  ASSERT_TRUE(printTo(lines(1), "probe.pdf", pages));
  const int perPage = Commands.Print.Job.LinesPerPage;
  ASSERT_GT(perPage, 20);
  // The first page holds perPage - 7 lines, the next ones one fewer.
  const int first = perPage - 7, next = perPage - 8;
  struct Case {
    int lines;
    int pages;
  } cases[] = {{1, 1}, {first, 1}, {first + 1, 2}, {first + next, 2}, {first + next + 1, 3}};
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "p" + std::to_string(n++) + ".pdf";
    ASSERT_TRUE(printTo(lines(c.lines), name.c_str(), pages));
    EXPECT_EQ(pages, c.pages) << c.lines;
    EXPECT_EQ(PdfPageCount(dir.Path() / name), c.pages) << c.lines;
  }
  // A selection prints as a job of its own.
  eq->SetText(lines(5));
  eq->SetSelection(0, 6);
  const std::filesystem::path sel = dir.Path() / "selection.pdf";
  ASSERT_TRUE(eq->PrintToPdf(QString::fromStdString(sel.string()), true, &pages));
  EXPECT_EQ(pages, 1);
  EXPECT_EQ(PdfPageCount(sel), 1);
  EXPECT_FALSE(Program.Printing);
}

// Length characters of lines 64 characters long, line break included, as
// long texts are written: a statement with a comment, a string and units on
// each.
std::string OrdinaryLines(size_t length, const std::string& lineBreak) {
  std::string text;
  text.reserve(length);
  for (int i = 0; text.size() < length; ++i) {
    std::string line = "x_" + std::to_string(i) + " = 1.5*" + std::to_string(i) + " + 2 {a comment} \"text\" [m]";
    line.resize(64 - lineBreak.size(), ' ');
    line += lineBreak;
    text += line.substr(0, length - text.size());
  }
  return text;
}

TEST_F(EquationFormTest, APasteBeyondTheTextLimitIsRefused) {
  // 655,355 characters and a paste of 10 would pass 655,360.
  const std::string big = OrdinaryLines(MaxEquationTextLength - 5, "\n");
  eq->SetText(big);
  const size_t shown = big.size();
  ASSERT_EQ(eq->Text().size(), shown);
  eq->SetSelection(0, 0);
  QApplication::clipboard()->setText(QStringLiteral("abcdefghij"));
  eq->MainMemo()->paste();
  EXPECT_EQ(eq->Text().size(), shown);
  // Five characters still fit.
  QApplication::clipboard()->setText(QStringLiteral("abcde"));
  eq->MainMemo()->paste();
  EXPECT_EQ(eq->Text().size(), shown + 5);
}

// How long these take, and how that grows with the text, is measured in
// bench/ui/EquationFormBench.cpp: a test that read a clock would fail on a
// loaded machine.
TEST_F(EquationFormTest, ALineTooLongToWrapIsShownUnwrappedAndEdited) {
  Settings.Preferences.WordWrap = 1;
  eq->SetFontInfo();
  eq->Show();
  Flush();
  // One token as long as the text may be: wrapped, each edit laid it out
  // again and took about 50 s.
  const std::string token(MaxEquationTextLength - 5, 'x');
  eq->SetText(token);
  eq->SetSelection(1000, 0);
  Type("y");
  Flush();
  eq->MainMemo()->viewport()->grab();
  EXPECT_EQ(eq->Text().size(), token.size() + 1);
  EXPECT_EQ(eq->MainMemo()->lineWrapMode(), QPlainTextEdit::NoWrap);
  // Ordinary lines wrap as the preference says.
  eq->SetText(OrdinaryLines(6400, "\n"));
  EXPECT_EQ(eq->MainMemo()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
}

TEST_F(EquationFormTest, ALongTextOpensWholeWithItsLineBreaks) {
  kovtest::TTempFolder dir{"long_text"};
  // 6,400 lines of 64 characters with CR LF breaks.
  const std::filesystem::path file = dir / "t.txt";
  {
    std::ofstream f(file, std::ios::binary);
    f << OrdinaryLines(409600, "\r\n");
  }
  Workspace.DocumentSaved = true;
  EXPECT_TRUE(frame->OpenFileName(file.string()));
  eq->Show();
  Flush();
  eq->MainMemo()->viewport()->grab();
  EXPECT_GE(eq->LineCount(), 6400);
}

TEST_F(EquationFormTest, VariableInfoFindsTheModuleAndTheFunctionAtTheCaret) {
  // k is a variable of the Module (not of the main program); u a local of
  // the Function.
  const std::string text =
      "FUNCTION f(u)\n  f = 2*u\nEND\nMODULE m(a : c)\n  c = a + k\n  k = 3\nEND\nCALL m(1 : z)\nw = f(3)\n";
  eq->SetText(text);
  eq->Show();
  Flush();
  ASSERT_TRUE(kovtest::RunItem(frame, "Solve1"));
  struct Case {
    std::string word;
    size_t from;  // where to look for the word in the text
    QString title;
  } cases[] = {
      {"k", text.find("k = 3"), QStringLiteral("m: k")},
      {"u", text.find("2*u") + 2, QStringLiteral("f: u")},
      {"w", text.find("w = "), QStringLiteral("w")},
  };
  for (const Case& c : cases) {
    const int at = static_cast<int>(text.find(c.word, c.from));
    eq->SetSelection(at, static_cast<int>(c.word.size()));
    QString title;
    QTimer::singleShot(0, [&] {
      if (QWidget* w = QApplication::activeModalWidget()) {
        title = w->windowTitle();
        w->close();
      }
    });
    TProblemRec* const current = Workspace.CurrentProblem;
    eq->VariableInfo1Click();
    EXPECT_EQ(title, c.title) << c.word;
    // The dialog of a Module's variable leaves the main program current.
    EXPECT_EQ(Workspace.CurrentProblem, current) << c.word;
  }
}

TEST_F(EquationFormTest, CtrlArrowsMoveByTheEditorsWords) {
  eq->SetText("y = x[3] + 1.5E3");
  struct Case {
    int from;
    int key;
    Qt::KeyboardModifiers mods;
    int caret, anchor;
  } cases[] = {
      {4, Qt::Key_Right, Qt::ControlModifier, 8, 8},    // over x[3]
      {11, Qt::Key_Right, Qt::ControlModifier, 16, 16}, // over 1.5E3
      {16, Qt::Key_Left, Qt::ControlModifier, 11, 11},
      {8, Qt::Key_Left, Qt::ControlModifier, 4, 4},
      // With Shift the selection grows from where it was.
      {4, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier, 8, 4},
  };
  for (const Case& c : cases) {
    eq->SetSelection(c.from, 0);
    Key(c.key, QString(), c.mods);
    const QTextCursor cur = eq->MainMemo()->textCursor();
    EXPECT_EQ(cur.position(), c.caret) << c.from;
    EXPECT_EQ(cur.anchor(), c.anchor) << c.from;
  }
}

// The pop-up menu's Paste replaces the selection. Formatted text offered
// with its plain text asks which goes in (Paste Special): formatted, it
// brings its bold and highlight marks (not its fonts or colours); plain
// text comes in plain, and Cancel leaves the text as it was.
TEST_F(EquationFormTest, PopupPasteKeepsBoldAndHighlightOfFormattedText) {
  const QString formatted = QStringLiteral("Formatted Text (RTF)"), text = QStringLiteral("Text");
  struct Case {
    QString html;    // empty: the clipboard holds plain text only (no question)
    QString plain;
    QString choice;  // the line chosen when asked; empty: Cancel
    std::string result;
    std::vector<int> boldAt, highlightAt, plainAt;  // positions in the result
  };
  const QString colourful = QStringLiteral("<b>ab</b><span style=\"background-color:#00ff00\">cd</span>"
                                           "<span style=\"color:#ff0000; font-size:30pt\">ef</span>");
  const std::vector<Case> cases = {
      {colourful, QStringLiteral("abcdef"), formatted, "x = abcdef + 2", {4, 5}, {6, 7}, {8, 9, 0}},
      {colourful, QStringLiteral("abcdef"), text, "x = abcdef + 2", {}, {}, {4, 6, 8}},
      {colourful, QStringLiteral("abcdef"), QString(), "x = 1 + 2", {}, {}, {}},
      {QString(), QStringLiteral("abcdef"), QString(), "x = abcdef + 2", {}, {}, {4, 6, 8}},
      {QStringLiteral("<p><b>a</b></p><p>b</p>"), QStringLiteral("a\nb"), formatted, "x = a\nb + 2", {4}, {}, {6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result + " " + c.choice.toStdString());
    eq->SetText("x = 1 + 2");
    eq->SetSelection(4, 1);  // "1"
    auto* data = new QMimeData;
    if (!c.html.isEmpty()) data->setHtml(c.html);
    data->setText(c.plain);
    QApplication::clipboard()->setMimeData(data);
    QStringList lines;
    kovtest::WhenShown<TPasteSpecialDlg>([&](TPasteSpecialDlg* d) {
      for (int i = 0; i < d->ListBox1->count(); ++i) lines << d->ListBox1->item(i)->text();
      if (c.choice.isEmpty()) {
        d->BitBtn2->click();
        return;
      }
      d->ListBox1->setCurrentRow(static_cast<int>(lines.indexOf(c.choice)));
      d->BitBtn1->click();
    });
    eq->Paste2Click();
    kovtest::StopDialogWaits();
    EXPECT_EQ(lines, c.html.isEmpty() ? QStringList() : (QStringList{formatted, text}));
    EXPECT_EQ(eq->Memo()->toPlainText().toStdString(), c.result);
    auto fmt = [&](int pos) {
      QTextCursor cur(eq->Memo()->document());
      cur.setPosition(pos + 1);
      return cur.charFormat();
    };
    for (int p : c.boldAt) EXPECT_GE(fmt(p).fontWeight(), QFont::Bold) << p;
    for (int p : c.highlightAt) EXPECT_EQ(fmt(p).background().color(), QColor(255, 255, 0)) << p;
    for (int p : c.plainAt) {
      EXPECT_LT(fmt(p).fontWeight(), QFont::Bold) << p;
      EXPECT_EQ(fmt(p).background().style(), Qt::NoBrush) << p;
    }
    // No foreign font size came in.
    EXPECT_NE(fmt(8).fontPointSize(), 30.0);
  }
  QApplication::clipboard()->clear();
}

// A wheel turn scrolls; with Shift or the left button held it then extends
// the selection from its start to the character under the mouse point moved
// up by the turn's delta, never to a character before the start.
TEST_F(EquationFormTest, WheelWithShiftOrTheLeftButtonExtendsTheSelection) {
  eq->Show();
  eq->resize(400, 300);
  Flush();
  std::string text;
  for (int i = 0; i < 80; ++i) text += "x" + std::to_string(i) + " = " + std::to_string(i) + "\n";
  eq->SetText(text);
  Flush();
  TOwnerDrawMemo* m = eq->MainMemo();
  const QPoint at(40, 20);
  struct Case {
    Qt::MouseButtons buttons;
    Qt::KeyboardModifiers mods;
    int delta;
    bool extends;
    const char* why;
  } cases[] = {
      {Qt::NoButton, Qt::ShiftModifier, -120, true, "Shift, turned towards the user: the point 120 px lower"},
      {Qt::LeftButton, Qt::NoModifier, -120, true, "the left button held does the same"},
      {Qt::NoButton, Qt::NoModifier, -120, false, "a plain turn only scrolls"},
      {Qt::NoButton, Qt::ShiftModifier, 120, false, "turned away: the point lies above the start"},
  };
  const int start = 20;  // inside the third line
  for (const Case& c : cases) {
    m->SetTopLine(0);
    eq->SetSelection(start, 0);
    Flush();
    QWheelEvent wheel(QPointF(at), QPointF(m->viewport()->mapToGlobal(at)), QPoint(), QPoint(0, c.delta),
                      c.buttons, c.mods, Qt::NoScrollPhase, false);
    QApplication::sendEvent(m->viewport(), &wheel);
    const QTextCursor cur = m->textCursor();
    EXPECT_EQ(cur.selectionStart(), start) << c.why;
    if (!c.extends) {
      EXPECT_FALSE(cur.hasSelection()) << c.why;
      continue;
    }
    const int moved = m->cursorForPosition(QPoint(at.x(), at.y() - c.delta)).position();
    const int under = m->cursorForPosition(at).position();
    ASSERT_GT(moved, under) << "the moved point lies lines further down";
    EXPECT_EQ(cur.selectionEnd(), moved) << c.why;
    EXPECT_GT(m->TopLine(), 0) << "the turn scrolled first: " << c.why;
  }
}

TEST_F(EquationFormTest, ASelectionOfJustALineBreakCollapses) {
  eq->SetText("ab\ncd\n\nef");
  TOwnerDrawMemo* m = eq->MainMemo();
  struct Case {
    int from, to;
    int anchor, caret;
    const char* why;
  } cases[] = {
      {2, 3, 3, 3, "the break after ab, selected forwards: the caret after it"},
      {3, 2, 2, 2, "the same break selected backwards: the caret before it"},
      {1, 3, 1, 3, "b with its break stays selected"},
      {5, 7, 5, 7, "two breaks (an empty line) stay selected"},
  };
  for (const Case& c : cases) {
    QTextCursor sel(m->document());
    sel.setPosition(c.from);
    sel.setPosition(c.to, QTextCursor::KeepAnchor);
    m->setTextCursor(sel);
    EXPECT_EQ(m->textCursor().anchor(), c.anchor) << c.why;
    EXPECT_EQ(m->textCursor().position(), c.caret) << c.why;
  }
  // Shift+Right at the end of a line crosses the break and goes on: the
  // next press selects the next line's first character.
  eq->SetSelection(2, 0);
  Key(Qt::Key_Right, QString(), Qt::ShiftModifier);
  EXPECT_FALSE(m->textCursor().hasSelection());
  EXPECT_EQ(m->textCursor().position(), 3);
  Key(Qt::Key_Right, QString(), Qt::ShiftModifier);
  EXPECT_EQ(m->textCursor().selection().toPlainText().toStdString(), "c");
}

TEST_F(EquationFormTest, HourglassOverThePanesWhileTheCompileNoticeShows) {
  std::vector<TOwnerDrawMemo*> panes{eq->MainMemo()};
  if (eq->UpperMemo()) panes.push_back(eq->UpperMemo());
  for (TOwnerDrawMemo* p : panes) EXPECT_EQ(p->viewport()->cursor().shape(), Qt::IBeamCursor);
  Compiling().show();
  Flush();
  for (TOwnerDrawMemo* p : panes) EXPECT_EQ(p->viewport()->cursor().shape(), Qt::WaitCursor) << p->Tag;
  Compiling().hide();
  Flush();
  for (TOwnerDrawMemo* p : panes) EXPECT_EQ(p->viewport()->cursor().shape(), Qt::IBeamCursor) << p->Tag;
}

}  // namespace

// Cut and Copy of a whole line: Copy leaves the final line break out, Cut
// takes it along, so that pasting the cut line elsewhere gives it back whole.
TEST_F(EquationFormTest, CutKeepsTheLineBreakThatCopyLeavesOut) {
  eq->Show();
  FrameClientArea()->setActiveSubWindow(eq->SubWindow());
  Flush();
  struct Case {
    const char* name;
    std::function<void()> act;
    QString clipboard;
    std::string textAfter;  // after the command, before the paste
    std::string pasted;     // after pasting at the end of the text
  };
  const std::vector<Case> cases = {
      {"control cut", [&] { eq->Memo()->cut(); }, QStringLiteral("a = 1\n"), "b = 2\n", "b = 2\na = 1\n"},
      {"Edit Cut", [&] { ASSERT_TRUE(kovtest::RunItem(frame, "Cut1")); }, QStringLiteral("a = 1\n"), "b = 2\n",
       "b = 2\na = 1\n"},
      {"Copy", [&] { eq->Copy1Click(); }, QStringLiteral("a = 1"), "a = 1\nb = 2\n",
       "a = 1\nb = 2\na = 1"},
      {"copy key", [&] { Key(Qt::Key_C, QStringLiteral("\x03"), Qt::ControlModifier); }, QStringLiteral("a = 1"),
       "a = 1\nb = 2\n", "a = 1\nb = 2\na = 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eq->SetText("a = 1\nb = 2\n");
    eq->SetSelection(0, 6);  // "a = 1" and its line break
    c.act();
    EXPECT_EQ(QApplication::clipboard()->text(), c.clipboard);
    EXPECT_EQ(eq->Text(), c.textAfter);
    eq->SetSelection(static_cast<int>(eq->Text().size()), 0);
    eq->Memo()->paste();
    EXPECT_EQ(eq->Text(), c.pasted);
  }
  QApplication::clipboard()->clear();
}

// Links in the text look like links: blue and underlined over the colours of
// the text around them, with the pointing hand over them.
TEST_F(EquationFormTest, LinksAreDrawnAsLinksWithThePointingHand) {
  const std::string text = "x = 1 {see https://example.org/a}\ny = 2 \"\\\\KOV_SOLVE\"";
  eq->SetText(text);
  eq->Show();
  FrameClientArea()->setActiveSubWindow(eq->SubWindow());
  Flush();
  QPlainTextEdit* memo = eq->Memo();
  auto formatAt = [&](int pos) {
    const QTextBlock b = memo->document()->findBlock(pos);
    QTextCharFormat f;
    for (const QTextLayout::FormatRange& r : b.layout()->formats())
      if (pos - b.position() >= r.start && pos - b.position() < r.start + r.length) f = r.format;
    return f;
  };
  const int web = static_cast<int>(text.find("https"));
  const int own = static_cast<int>(text.find("\\\\KOV"));
  struct Case {
    int pos;
    bool link;
  };
  const std::vector<Case> cases = {
      {web, true}, {web + 10, true}, {static_cast<int>(text.find("/a}")) + 1, true},
      {own, true}, {own + 6, true},
      {0, false}, {static_cast<int>(text.find("see")), false},
      {static_cast<int>(text.find('}')), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pos);
    const QTextCharFormat f = formatAt(c.pos);
    EXPECT_EQ(f.fontUnderline(), c.link);
    // Comments are blue by default too: only the link's colour is certain.
    if (c.link) {
      EXPECT_EQ(f.foreground().color(), QColor(0, 0, 255));
    }
  }
  // The comment's own look stays under the link (its style comes along).
  EXPECT_EQ(formatAt(web).fontItalic(), formatAt(static_cast<int>(text.find("see"))).fontItalic());

  // The mouse resting on a character of a link shows the pointing hand.
  auto moveTo = [&](int pos) {
    QTextCursor c(memo->document());
    c.setPosition(pos);
    const QRect r = memo->cursorRect(c);
    const QPoint at(r.x() + 2, r.center().y());
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(memo->viewport()->mapToGlobal(at)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(memo->viewport(), &move);
    return memo->viewport()->cursor().shape();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pos);
    EXPECT_EQ(moveTo(c.pos), c.link ? Qt::PointingHandCursor : Qt::IBeamCursor);
  }
}

// A protected text refuses every change: the popup's rich Paste, Edit > Paste,
// Edit > Clear and Cut; the popup offers neither Paste nor Cut.
// Unprotected, the same commands do change the text (the control row).
TEST_F(EquationFormTest, ProtectedTextRefusesEveryChange) {
  eq->Show();
  FrameClientArea()->setActiveSubWindow(eq->SubWindow());
  Flush();
  auto richClipboard = [] {
    auto* data = new QMimeData;
    data->setHtml(QStringLiteral("<b>zz</b>"));
    data->setText(QStringLiteral("zz"));
    QApplication::clipboard()->setMimeData(data);
  };
  struct Case {
    const char* name;
    std::function<void()> act;
    std::string unprotected;  // the text after the command on an open text
  };
  // The command itself must leave a protected text alone, whether or not
  // the enable rules offer its item: it is run directly.
  auto command = [&](const char* name) {
    QAction* a = frame->Item(name);
    ASSERT_NE(a, nullptr) << name;
    a->setEnabled(true);
    a->trigger();
  };
  const std::vector<Case> cases = {
      {"popup Paste", [&] {
         richClipboard();
         kovtest::WhenShown<TPasteSpecialDlg>([](TPasteSpecialDlg* d) { d->BitBtn1->click(); });
         eq->Paste2Click();
         kovtest::StopDialogWaits();
       }, "x = zz"},
      {"Edit Paste", [&] {
         QApplication::clipboard()->setText(QStringLiteral("zz"));
         command("Paste1");
       }, "x = zz"},
      {"Edit Clear", [&] { command("Clear1"); }, "x = "},
      {"Edit Cut", [&] { command("Cut1"); }, "x = "},
  };
  for (const bool locked : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (locked ? " protected" : " open"));
      eq->SetProtected(false);
      eq->SetText("x = 12");
      eq->SetProtected(locked, "secret");
      eq->SetSelection(4, 2);  // "12"
      c.act();
      EXPECT_EQ(eq->Text(), locked ? "x = 12" : c.unprotected);
      EXPECT_EQ(eq->Memo()->toPlainText().toStdString(), eq->Text());
    }
    eq->SetProtected(false);
    eq->SetText("x = 12");
    eq->SetProtected(locked, "secret");
    QApplication::clipboard()->setText(QStringLiteral("zz"));
    eq->SetSelection(4, 2);
    QMenu* menu = eq->PreparePopupMenu();
    EXPECT_EQ(menu->findChild<QAction*>("Paste1")->isEnabled(), !locked);
    EXPECT_EQ(menu->findChild<QAction*>("Cut1")->isEnabled(), !locked);
    EXPECT_TRUE(menu->findChild<QAction*>("Copy1")->isEnabled());
  }
  eq->SetProtected(false);
  QApplication::clipboard()->clear();
}

// Right-click trims the selection's trailing line breaks before it chooses
// the captions: a braced comment selected with its breaks shows the undo
// caption and the selection ends at the brace.
TEST_F(EquationFormTest, RightClickTrimsTheSelectionsTrailingLineBreaks) {
  struct Case {
    int start, length;
    int trimmedLength;
    const char* braceCaption;
  };
  const std::string text = "{a = 1}\n\n\nb = 2";
  const std::vector<Case> cases = {
      {0, 10, 7, "Undo Comment { }"},  // the comment and all three breaks
      {0, 8, 7, "Undo Comment { }"},   // the comment and one break
      {0, 7, 7, "Undo Comment { }"},   // nothing to trim
      {1, 9, 6, "Comment { }"},        // the comment without its brace
      {10, 5, 5, "Comment { }"},       // no break at the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start * 100 + c.length);
    eq->SetText(text);
    eq->SetSelection(c.start, c.length);
    QMenu* menu = eq->PreparePopupMenu();
    EXPECT_EQ(eq->SelStart(), c.start);
    EXPECT_EQ(eq->SelLength(), c.trimmedLength);
    EXPECT_EQ(menu->findChild<QAction*>("Comment1")->text(), QString::fromLatin1(c.braceCaption));
  }
}

// A "FILE:" link with a bare name is found in the current folder, else in
// the search folders; the user is asked before it opens, and the folder the
// user was in stays current.
TEST_F(EquationFormTest, FileLinksAreLookedForInTheSearchFolders) {
  kovtest::TTempFolder here{"link-here"}, there{"link-there"};
  std::ofstream(here.Path() / "local.txt") << "x";
  std::ofstream(there.Path() / "far.txt") << "x";
  // A link is the equations' text: "Ã©" and "Maß²" name the files of those
  // letters, never the ones whose names are the text's bytes read as UTF-8
  // ("é" here, and one beside the folder the file is in).
  for (const char* name : {"\xC3\xA9.txt", "Ma\xDF\xB2.txt"}) std::ofstream(here.Path() / name) << "other";
  std::ofstream(here.Path() / TextFileName("\xC3\xA9.txt")) << "x";
  std::ofstream(there.Path() / TextFileName("Ma\xDF\xB2.txt")) << "x";
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(here.Path());
  const std::vector<std::string> saved = Program.SearchDirectories;
  Program.SearchDirectories = {there.Path().string()};
  struct Case {
    const char* link;
    std::string asked;  // the folder of the offered file; empty: no question
  };
  const std::vector<Case> cases = {
      {"FILE:local.txt", here.Path().string()},
      {"FILE:far.txt", there.Path().string()},
      {"file:far.txt", there.Path().string()},
      {"FILE:nowhere.txt", ""},
      {"FILE:\xC3\xA9.txt", here.Path().string()},
      {"FILE:Ma\xDF\xB2.txt", there.Path().string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    std::vector<std::string> asked;
    eq->AskToOpenLink = [&](const std::string& q) {
      asked.push_back(q);
      return false;
    };
    eq->RichEditUrlClick(c.link);
    if (c.asked.empty()) {
      EXPECT_TRUE(asked.empty());
    } else {
      ASSERT_EQ(asked.size(), 1u);
      const std::string name = TextFileName(std::string(c.link).substr(5));
      const std::string full = (std::filesystem::path(c.asked) / name).string();
      EXPECT_NE(asked[0].find(std::filesystem::weakly_canonical(full).string()), std::string::npos)
          << asked[0];
    }
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(here.Path()));
  }
  Program.SearchDirectories = saved;
  std::filesystem::current_path(before);
}

namespace {

// A highlighted word goes into the document as rich text and comes back
// highlighted when the document is opened again.
TEST_F(EquationFormTest, HighlightingIsSavedAndShownAgain) {
  kovtest::TTempFolder folder("highlight");
  eq->SetText("a = 1\r\nb = 2\r\n");
  eq->SetSelection(6, 5);  // "b = 2" (the editor counts a line break as one)
  eq->ToggleHighlight();
  const std::string file = (folder / "h.KOV").string();
  SaveDocument(file, false, false, false);
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  ASSERT_GT(bytes.size(), 25u);
  EXPECT_EQ(bytes.substr(20, 5), "{\\rtf");
  EXPECT_NE(bytes.find("\\highlight"), std::string::npos);

  eq->SetText("c = 3\r\n");
  ASSERT_TRUE(ReadDocument(false, file));
  EXPECT_EQ(eq->Memo()->toPlainText(), QStringLiteral("a = 1\nb = 2\n"));
  auto backgroundAt = [this](int pos) {
    QTextCursor c(eq->Memo()->document());
    c.setPosition(pos + 1);
    return c.charFormat().background();
  };
  EXPECT_EQ(backgroundAt(8).color(), QColor(255, 255, 0));
  EXPECT_NE(backgroundAt(2).color(), QColor(255, 255, 0));
}

}  // namespace

// A check of the equations colours their comments; a second check of the
// same text changes the look of no character (on a long text that is most of
// a Solve's work), and after an edit only what changed: code typed where a
// comment was is plain again, a new comment is coloured.
TEST_F(EquationFormTest, ACheckChangesTheLookOfWhatChangedOnly) {
  eq->SetText("x = 1 {one}\ny = 2\nz = 3 {three}\n");
  QTextDocument* doc = eq->Memo()->document();
  int changedChars = 0;
  QObject::connect(doc, &QTextDocument::contentsChange,
                   [&](int, int removed, int added) { changedChars += std::max(removed, added); });
  auto check = [&] {
    changedChars = 0;
    ASSERT_TRUE(kovtest::RunItem(frame, "CheckFormat1"));
  };
  auto look = [&](int pos) {
    QTextCursor c(doc);
    c.setPosition(pos + 1);  // the format of the character at Pos
    return c.charFormat();
  };
  check();
  const QColor plain = look(0).foreground().color();
  const QColor comment = look(7).foreground().color();  // the "o" of {one}
  ASSERT_NE(comment, plain) << "the comment is coloured";
  EXPECT_EQ(look(25).foreground().color(), comment);  // the "t" of {three}
  check();
  EXPECT_EQ(changedChars, 0) << "the same text again: no character changed its look";

  // "{one}" becomes code, typed where the comment was (taking its look), and
  // the second line gets a comment.
  {
    QTextCursor c(doc);
    c.setPosition(6);
    c.setPosition(11, QTextCursor::KeepAnchor);
    c.insertText(QStringLiteral("+ 0"));
    c.setPosition(15);  // the end of "y = 2"
    c.insertText(QStringLiteral(" {two}"));
  }
  ASSERT_EQ(eq->Text(), "x = 1 + 0\ny = 2 {two}\nz = 3 {three}\n");
  check();
  EXPECT_GT(changedChars, 0);
  EXPECT_LT(changedChars, 20) << "the third line kept its look";
  for (int pos : {6, 8}) EXPECT_EQ(look(pos).foreground().color(), plain) << pos;
  EXPECT_FALSE(look(8).fontItalic());
  EXPECT_EQ(look(17).foreground().color(), comment);  // the "t" of {two}
  EXPECT_EQ(look(30).foreground().color(), comment);  // the "h" of {three}
  EXPECT_EQ(look(0).foreground().color(), plain);
}

namespace {

// Every way text goes into the editor is one undo step: one Undo brings back
// the text as it stood, with its looks, and nothing else; Redo the insertion.
TEST_F(EquationFormTest, EachInsertionIsOneUndoStepKeepingTheLooks) {
  const std::string base = "a = 1\nb = 2\n";
  const int caret = 11;  // after "b = 2"
  const QString rtf = QStringLiteral("Formatted Text (RTF)");
  struct Case {
    const char* name;
    std::function<void()> insert;
  };
  const std::vector<Case> cases = {
      {"constants dialog", [&] {
         // The dialog's Paste puts the name on the clipboard, then this.
         ASSERT_TRUE(TConstantDlg::PasteIntoEquations);
         QApplication::clipboard()->setText(QStringLiteral("g#"));
         TConstantDlg::PasteIntoEquations();
       }},
      {"formatted paste", [&] {
         auto* data = new QMimeData;
         data->setHtml(QStringLiteral("<b>zz</b>"));
         data->setText(QStringLiteral("zz"));
         QApplication::clipboard()->setMimeData(data);
         kovtest::WhenShown<TPasteSpecialDlg>([&](TPasteSpecialDlg* d) {
           for (int i = 0; i < d->ListBox1->count(); ++i)
             if (d->ListBox1->item(i)->text() == rtf) d->ListBox1->setCurrentRow(i);
           d->BitBtn1->click();
         });
         eq->Paste2Click();
         kovtest::StopDialogWaits();
       }},
      {"formatted paste over a selection", [&] {
         eq->SetSelection(4, 1);  // the "1" goes
         auto* data = new QMimeData;
         data->setHtml(QStringLiteral("<b>zz</b>"));
         data->setText(QStringLiteral("zz"));
         QApplication::clipboard()->setMimeData(data);
         kovtest::WhenShown<TPasteSpecialDlg>([&](TPasteSpecialDlg* d) {
           for (int i = 0; i < d->ListBox1->count(); ++i)
             if (d->ListBox1->item(i)->text() == rtf) d->ListBox1->setCurrentRow(i);
           d->BitBtn1->click();
         });
         eq->Paste2Click();
         kovtest::StopDialogWaits();
       }},
      {"pop-up paste of plain text over a selection", [&] {
         eq->SetSelection(4, 1);
         QApplication::clipboard()->setText(QStringLiteral("zz"));
         eq->Paste2Click();
       }},
      {"edit paste", [&] {
         QApplication::clipboard()->setText(QStringLiteral(" + zz"));
         eq->MainMemo()->paste();
       }},
      {"function information", [&] {
         TFuncInfoDlg dlg;
         dlg.Example->setText(QStringLiteral("y = sin(x)"));
         dlg.PasteClick();
       }},
      {"merged text", [&] { DocumentHooks().InsertTextAtCaret(" + merged"); }},
      {"insert array", [&] {
         TInsertArrayDlg dlg(*eq, std::vector<TArrayElementInfo>{});
         dlg.ArrayName->setEditText(QStringLiteral("T"));
         dlg.Grid->setItem(0, 0, new QTableWidgetItem(QStringLiteral("7")));
         ASSERT_TRUE(dlg.OKBtnClick());
       }},
  };
  eq->Show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eq->SetText(base);
    eq->RestartUndo();
    // "a" in bold and "b" highlighted, as the bracket marks and Highlight leave them.
    QTextCursor look(eq->MainMemo()->document());
    look.setPosition(0);
    look.setPosition(1, QTextCursor::KeepAnchor);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    look.mergeCharFormat(bold);
    look.setPosition(6);
    look.setPosition(7, QTextCursor::KeepAnchor);
    QTextCharFormat yellow;
    yellow.setBackground(QColor(255, 255, 0));
    look.mergeCharFormat(yellow);
    eq->SetSelection(caret, 0);
    c.insert();
    Flush();
    const std::string inserted = eq->Text();
    ASSERT_NE(inserted, base) << "the text went in";
    eq->Undo();
    EXPECT_EQ(eq->Text(), base) << "one Undo takes back just the insertion";
    EXPECT_TRUE(BoldAt(0));
    for (int p : {2, 4, 6, 8, 10}) EXPECT_FALSE(BoldAt(p)) << p;
    QTextCursor at(eq->MainMemo()->document());
    at.setPosition(7);
    EXPECT_EQ(at.charFormat().background().color(), QColor(255, 255, 0)) << "the highlight stays";
    eq->Redo();
    EXPECT_EQ(eq->Text(), inserted);
  }
  QApplication::clipboard()->clear();
}

// An Undo with no step back in the ring leaves the text as it is.
TEST_F(EquationFormTest, UndoWithNothingToUndoKeepsTheText) {
  eq->SetText("a = 1\n");
  eq->RestartUndo();
  eq->SetSelection(5, 0);
  QTextCursor c = eq->MainMemo()->textCursor();
  c.insertText(QStringLiteral("0"));
  Key(Qt::Key_Z, QString(), Qt::ControlModifier);
  EXPECT_EQ(eq->Text(), "a = 10\n");
}

// Typing is held to the editor's limit as a paste is.
TEST_F(EquationFormTest, TypingPastTheTextLimitIsRefused) {
  const std::string full = OrdinaryLines(MaxEquationTextLength, "\n");
  eq->SetText(full);
  ASSERT_EQ(eq->Text().size(), full.size());
  eq->SetSelection(static_cast<int>(full.size()), 0);
  const int beeps = ui.BeepCount;
  Type("zzz");
  Key(Qt::Key_Return, QStringLiteral("\r"));
  Key(Qt::Key_Tab, QStringLiteral("\t"));
  EXPECT_EQ(eq->Text().size(), full.size()) << "nothing went in";
  EXPECT_GT(ui.BeepCount, beeps) << "the refusal beeps";
  // A character typed over a selected one replaces it; one deleted makes room.
  eq->SetSelection(0, 1);
  Type("q");
  EXPECT_EQ(eq->Text()[0], 'q');
  EXPECT_EQ(eq->Text().size(), full.size());
  eq->SetSelection(static_cast<int>(full.size()), 0);
  Key(Qt::Key_Backspace, QStringLiteral("\b"));
  Type("z");
  EXPECT_EQ(eq->Text().size(), full.size());
  EXPECT_EQ(eq->Text().back(), 'z');
}

}  // namespace

// ---- An emoji before the text acted on: two UTF-16 units in the panes, one
// character in the engine. Every position the engine hands the panes (and
// every one it reads from them) must fall on the same characters.

namespace {

const QString Emoji = QString::fromUtf8("\xF0\x9F\x98\x80");

// The look the pane shows at Pos: the highlighter's layout formats over the
// character's own.
QTextCharFormat ShownFormat(QPlainTextEdit* memo, int pos) {
  const QTextBlock b = memo->document()->findBlock(pos);
  QTextCursor c(memo->document());
  c.setPosition(pos + 1);
  QTextCharFormat f = c.charFormat();
  for (const QTextLayout::FormatRange& r : b.layout()->formats())
    if (pos - b.position() >= r.start && pos - b.position() < r.start + r.length) f.merge(r.format);
  return f;
}

}  // namespace

TEST_F(EquationFormTest, FindNextAndReplaceAllAfterAnEmojiTakeTheHitsOnly) {
  eq->SetText("y = 1/(ab-1)\nz = ab");
  eq->SetSelection(0, 0);
  ASSERT_TRUE(eq->PasteText(QStringLiteral("{") + Emoji + QStringLiteral("} ")));
  eq->SetSelection(0, 0);
  ASSERT_TRUE(eq->Find("ab", 0));
  EXPECT_EQ(eq->Memo()->textCursor().selectedText(), QStringLiteral("ab"));
  EXPECT_EQ(eq->Text().substr(static_cast<size_t>(eq->SelStart()), static_cast<size_t>(eq->SelLength())), "ab");
  // Next: one character on from the hit's start.
  eq->SetSelection(eq->SelStart() + 1, 0);
  ASSERT_TRUE(eq->Find("ab", 0));
  EXPECT_EQ(eq->Memo()->textCursor().selectedText(), QStringLiteral("ab"));
  EXPECT_EQ(eq->Memo()->textCursor().block().blockNumber(), 1);
  // Replace of the selected hit, then Replace All from the top.
  eq->SetSelection(0, 0);
  ASSERT_TRUE(eq->Find("ab", 0));
  eq->Replace("ab", "QQ", 0, false);
  EXPECT_EQ(eq->Memo()->toPlainText(), QStringLiteral("{") + Emoji + QStringLiteral("} y = 1/(QQ-1)\nz = ab"));
  EXPECT_EQ(eq->Memo()->textCursor().selectedText(), QStringLiteral("ab")) << "the next hit is selected";
  eq->SetSelection(0, 0);
  eq->Replace("ab", "QQ", 0, true);
  EXPECT_EQ(eq->Memo()->toPlainText(), QStringLiteral("{") + Emoji + QStringLiteral("} y = 1/(QQ-1)\nz = QQ"));
}

TEST_F(EquationFormTest, SearchNextAfterAnEmojiGoesThroughTheWindowsOwnSearch) {
  eq->Show();
  FrameClientArea()->setActiveSubWindow(eq->SubWindow());
  Flush();
  eq->SetText("a = ab\nb = ab");
  eq->SetSelection(0, 0);
  ASSERT_TRUE(eq->PasteText(Emoji + Emoji + QStringLiteral(" ")));
  eq->SetSelection(0, 0);
  ASSERT_TRUE(eq->Find("ab", 0));
  FindDialog().FindText = "ab";
  FindDialog().Options = 0;
  SearchAgain().LastSearchWasFind = true;
  SearchAgain().LastSearchWasReplace = false;
  ASSERT_TRUE(kovtest::RunItem(frame, "Next1"));
  EXPECT_EQ(eq->Memo()->textCursor().selectedText(), QStringLiteral("ab"));
  EXPECT_EQ(eq->Memo()->textCursor().block().blockNumber(), 1);
  // Next repeating a Replace on a protected text changes nothing.
  ReplaceDialog().FindText = "ab";
  ReplaceDialog().ReplaceText = "QQ";
  ReplaceDialog().Options = 0;
  SearchAgain().LastSearchWasFind = false;
  SearchAgain().LastSearchWasReplace = true;
  eq->SetProtected(true);
  const QString before = eq->Memo()->toPlainText();
  EXPECT_TRUE(kovtest::RunItem(frame, "Next1"));
  EXPECT_EQ(eq->Memo()->toPlainText(), before);
  eq->SetProtected(false);
}

TEST_F(EquationFormTest, TheFaultyStatementAfterAnEmojiIsSelectedFromItsFirstCharacter) {
  eq->Show();
  Flush();
  eq->SetText("x = 3\ny = (x + \nz = 2");
  eq->SetSelection(0, 0);
  ASSERT_TRUE(eq->PasteText(QStringLiteral("{") + Emoji + Emoji + QStringLiteral("} ")));
  ASSERT_TRUE(kovtest::RunItem(frame, "Solve1"));
  EXPECT_GT(kov::Run.ErrorCode, 0) << "a compile error";
  const QString shown = eq->Memo()->textCursor().selectedText();
  const std::string engine = eq->Text().substr(static_cast<size_t>(eq->SelStart()), static_cast<size_t>(eq->SelLength()));
  EXPECT_EQ(ToEngineText(shown), engine) << "the pane shows what the engine selected";
  EXPECT_TRUE(shown.startsWith(QStringLiteral("y = (x +"))) << shown.toStdString();
}

TEST_F(EquationFormTest, ColoursAndBracketMarksAfterAnEmojiFallOnTheirCharacters) {
  eq->Show();
  Flush();
  eq->SetText("");
  ASSERT_TRUE(eq->PasteText(QStringLiteral("{") + Emoji + QStringLiteral("} x = 1 {c} + (a+(")));
  Type("b)");
  Flush();
  QPlainTextEdit* memo = eq->Memo();
  const QString text = memo->toPlainText();
  const QColor comment = ShownFormat(memo, 0).foreground().color();
  const QColor plain = ShownFormat(memo, static_cast<int>(text.indexOf('x'))).foreground().color();
  ASSERT_NE(comment, plain);
  const int second = static_cast<int>(text.indexOf(QStringLiteral("{c}")));
  struct Case {
    int pos;
    bool inComment;
  };
  for (const Case c : {Case{3, true}, Case{4, false}, Case{second - 1, false}, Case{second, true},
                       Case{second + 2, true}, Case{second + 3, false}}) {
    SCOPED_TRACE(c.pos);
    EXPECT_EQ(ShownFormat(memo, c.pos).foreground().color(), c.inComment ? comment : plain);
  }
  // The first "(" of "(a+(b)" is the one left open.
  const int open = static_cast<int>(text.indexOf(QStringLiteral("(a+(")));
  EXPECT_TRUE(BoldAt(open));
  EXPECT_FALSE(BoldAt(open - 1));
  EXPECT_FALSE(BoldAt(open + 3));
}

TEST_F(EquationFormTest, WordsAndLinksAfterAnEmojiAreTakenWhole) {
  eq->SetText("");
  ASSERT_TRUE(eq->PasteText(Emoji + QStringLiteral(" y = x[3] + 1 {see https://example.org/a}")));
  eq->Show();
  FrameClientArea()->setActiveSubWindow(eq->SubWindow());
  Flush();
  QPlainTextEdit* memo = eq->Memo();
  const QString text = memo->toPlainText();
  // A double click on the 3 of x[3] selects the element.
  QTextCursor c(memo->document());
  c.setPosition(static_cast<int>(text.indexOf('3')) + 1);
  const QPoint at = memo->cursorRect(c).center();
  QMouseEvent dbl(QEvent::MouseButtonDblClick, at, memo->viewport()->mapToGlobal(at), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(memo->viewport(), &dbl);
  EXPECT_EQ(memo->textCursor().selectedText(), QStringLiteral("x[3]"));
  // Ctrl+Right from the start of x[3] goes to its end.
  c.setPosition(static_cast<int>(text.indexOf('x')));
  memo->setTextCursor(c);
  Key(Qt::Key_Right, QString(), Qt::ControlModifier);
  EXPECT_EQ(memo->textCursor().position(), static_cast<int>(text.indexOf(QStringLiteral("] +"))) + 1);
  // The link is drawn from its first character to its last.
  const int web = static_cast<int>(text.indexOf(QStringLiteral("https")));
  const int end = static_cast<int>(text.indexOf(QStringLiteral("/a}"))) + 2;
  EXPECT_FALSE(ShownFormat(memo, web - 1).fontUnderline());
  EXPECT_TRUE(ShownFormat(memo, web).fontUnderline());
  EXPECT_TRUE(ShownFormat(memo, end - 1).fontUnderline());
  EXPECT_FALSE(ShownFormat(memo, end).fontUnderline());
}

TEST_F(EquationFormTest, AWholeTextReplacedAsAnEditKeepsTheEmojiBeforeTheChange) {
  // As Insert Array puts its block in: the engine's new text, of which only
  // the characters that differ change in the pane.
  eq->SetText("\nx = 1");
  eq->SetSelection(0, 0);
  ASSERT_TRUE(eq->PasteText(QStringLiteral("{") + Emoji + QStringLiteral("}")));
  std::string text = eq->Text();
  text.back() = '2';
  eq->ReplaceTextAsEdit(text + "\ny = 3");
  EXPECT_EQ(eq->Memo()->toPlainText(), QStringLiteral("{") + Emoji + QStringLiteral("}\nx = 2\ny = 3"));
  EXPECT_EQ(eq->Text(), text + "\ny = 3");
}

TEST_F(EquationFormTest, UndoAfterAnEmojiBringsTheSelectionBackOnItsCharacters) {
  eq->SetText("");
  ASSERT_TRUE(eq->PasteText(Emoji + QStringLiteral(" a = bcd")));
  // The engine selects "bcd"; the snapshot keeps it through an edit.
  const int at = static_cast<int>(eq->Text().find("bcd"));
  eq->SetSelection(at, 3);
  EXPECT_EQ(eq->Memo()->textCursor().selectedText(), QStringLiteral("bcd"));
  const TEditorSnapshot s = eq->TakeSnapshot();
  EXPECT_EQ(s.SelStart, at) << "a snapshot holds the engine's text and positions";
  EXPECT_EQ(s.SelLength, 3);
}

TEST_F(EquationFormTest, ACommentToggledAfterAnEmojiWrapsTheSelection) {
  eq->SetText("");
  ASSERT_TRUE(eq->PasteText(Emoji + QStringLiteral(" a = b\n")));
  const int at = static_cast<int>(eq->Text().find("a = b"));
  eq->SetSelection(at, 5);
  eq->ToggleComment('{', '}');
  EXPECT_EQ(eq->Memo()->toPlainText(), Emoji + QStringLiteral(" {a = b}\n"));
  EXPECT_EQ(eq->Memo()->textCursor().selectedText(), QStringLiteral("{a = b}"));
  eq->ToggleComment('{', '}');
  EXPECT_EQ(eq->Memo()->toPlainText(), Emoji + QStringLiteral(" a = b\n"));
  EXPECT_EQ(eq->Memo()->textCursor().selectedText(), QStringLiteral("a = b"));
}

TEST_F(EquationFormTest, HighlightingAfterAnEmojiIsShownAgainOnItsCharacters) {
  eq->SetText("");
  ASSERT_TRUE(eq->PasteText(Emoji + Emoji + QStringLiteral(" ab cd\ne = 1")));
  const QString text = eq->Memo()->toPlainText();
  const int cd = static_cast<int>(text.indexOf(QStringLiteral("cd")));
  QTextCursor c = eq->Memo()->textCursor();
  c.setPosition(cd);
  c.setPosition(cd + 2, QTextCursor::KeepAnchor);
  eq->Memo()->setTextCursor(c);
  eq->ToggleHighlight();
  auto yellow = [&](int pos) {
    QTextCursor at(eq->Memo()->document());
    at.setPosition(pos + 1);
    return at.charFormat().background().style() != Qt::NoBrush &&
           at.charFormat().background().color() == QColor(255, 255, 0);
  };
  ASSERT_TRUE(yellow(cd));
  // Saved with the document (the engine's characters), then shown again.
  DocumentHooks().StoreEquationStyles();
  ASSERT_TRUE(Workspace.Document.HasStyles);
  DocumentHooks().EquationStylesReplaced();
  for (int pos = 0; pos < text.size(); ++pos)
    EXPECT_EQ(yellow(pos), pos == cd || pos == cd + 1) << pos;
}

// A character the text cannot hold (Greek, an arrow, an emoji) is kept as
// "?": the user is told, once for the text put in rather than at each key,
// before anyone saves a document believing it holds what was typed.
TEST_F(EquationFormTest, TypedOrPastedCharactersTheTextCannotHoldAreToldOnce) {
  eq->SetText("x = 1\r\n");
  eq->SetSelection(0, 0);
  ui.Shown.clear();
  Type("y = 2\n");
  EXPECT_TRUE(ui.Shown.empty()) << "nothing lost, nothing said";
  Key(Qt::Key_unknown, QString(QChar(0x03B7)));  // eta
  ASSERT_EQ(ui.Shown.size(), 1u);
  EXPECT_NE(ui.Shown[0].find("U+03B7"), std::string::npos) << ui.Shown[0];
  EXPECT_NE(ui.Shown[0].find("\"?\""), std::string::npos) << ui.Shown[0];
  EXPECT_NE(eq->Text().find('?'), std::string::npos) << eq->Text();
  Key(Qt::Key_unknown, QString(QChar(0x2192)));  // an arrow
  QApplication::clipboard()->setText(QString::fromUtf8("\xF0\x9F\x98\x80 \xC3\xA4"));  // an emoji, a-umlaut
  eq->MainMemo()->paste();
  EXPECT_EQ(ui.Shown.size(), 1u) << "told once, not at each key";
  EXPECT_NE(eq->Text().find("? \xE4"), std::string::npos) << "the a-umlaut is kept";
  // A new text is a new start: the next loss is told again.
  eq->SetText("z = 3\r\n");
  eq->SetSelection(0, 0);
  QApplication::clipboard()->setText(QString(QChar(0x03B7)));
  eq->MainMemo()->paste();
  EXPECT_EQ(ui.Shown.size(), 2u);
}
