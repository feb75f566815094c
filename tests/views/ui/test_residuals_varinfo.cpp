// The Residuals window on a failing solve, and the Variable Information
// dialog's edits reaching the next solve, on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextEdit>

#include "app/SolveCommand.h"
#include "core/EquationEditor.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/WorkspaceState.h"
#include "e2e/E2eSupport.h"
#include "views/ui/DebugForm.h"
#include "views/ui/ResidualsForm.h"
#include "views/ui/VarInfoDlg.h"

using namespace kov;

namespace {

TVariableRec* Var(const std::string& name) {
  TProblemRec* m = Workspace.MainProblem;
  for (int i = 1; m && i <= m->Model.VariableCount; ++i)
    if (m->Var(i) && m->Var(i)->Name == name) return m->Var(i);
  return nullptr;
}

TEST(ResidualsWindow, FailingBlockIsBold) {
  const TBatchResult r = kovtest::SolveFresh("y = 2\nx^2 + y = -2\n");
  ASSERT_NE(r.ExitCode, 0);
  TResidualsForm form(nullptr);
  form.SetupDisplay();
  int line = -1;
  for (size_t i = 0; i < form.Report().Lines.size(); ++i) {
    const TResidualsLine& l = form.Report().Lines[i];
    if (l.Equation && l.Equation->Text.find("x^2") != std::string::npos) line = static_cast<int>(i);
  }
  ASSERT_GE(line, 0);
  const QTextBlock block = form.Display()->document()->findBlockByNumber(line);
  ASSERT_TRUE(block.isValid());
  // The first fragment is the block number, drawn bold; the text shows it.
  const QTextFragment first = block.begin().fragment();
  EXPECT_EQ(first.charFormat().fontWeight(), QFont::Bold);
  EXPECT_TRUE(block.text().contains(QStringLiteral("x^2+y=-2")));
  // A solved equation's block number is plain.
  int solved = -1;
  for (size_t i = 0; i < form.Report().Lines.size(); ++i)
    if (form.Report().Lines[i].Equation && form.Report().Lines[i].Equation->Text == "y=2") solved = static_cast<int>(i);
  ASSERT_GE(solved, 0);
  EXPECT_NE(form.Display()->document()->findBlockByNumber(solved).begin().fragment().charFormat().fontWeight(),
            QFont::Bold);
  // The status bar lists the line's variables with their values.
  form.MouseOverLine(solved);
  EXPECT_EQ(form.StatusText(), QStringLiteral(" y=2   "));
  form.MouseOverLine(1);  // the column header line has no equation
  EXPECT_TRUE(form.StatusText().isEmpty());
  form.ClearDisplay();
  EXPECT_TRUE(form.IsEmpty());
  kov::Run.Reset();
}

TEST(DebugWindow, DrawsTheDiagnosis) {
  kovtest::SolveFresh("x + y = 3\n");
  kov::Run.ErrorCode = 0;
  TDebugForm form(nullptr);
  form.Analyse(0, Workspace.MainProblem);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Debug"));
  EXPECT_EQ(form.Page().DegreesOfFreedom, 1);
  kov::Run.Reset();
}

TEST(VarInfoDialog, GuessAndLimitReachTheNextSolve) {
  // x^2 = 4 from the guess 1 gives x = 2; a guess of -3 with the upper
  // limit 0 must give the other root.
  const TBatchResult r = kovtest::SolveFresh("x^2 = 4\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  ASSERT_NEAR(static_cast<double>(Var("x")->Value), 2.0, 1e-9);
  kov::Run.BatchMode = false;
  {
    TVarInfoDlg dlg;
    int row = -1;
    for (int i = 0; i < dlg.Grid()->rowCount(); ++i)
      if (dlg.Grid()->item(i, vcName)->text() == QStringLiteral("x")) row = i;
    ASSERT_GE(row, 0);
    dlg.TypeIntoCell(row, vcGuess, QStringLiteral("-3"));
    dlg.TypeIntoCell(row, vcUpper, QStringLiteral("0"));
    EXPECT_EQ(dlg.Grid()->item(row, vcUpper)->text(), QStringLiteral("0.0000E+00"));
    dlg.OkClick();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
  }
  EXPECT_EQ(Var("x")->Guess, -3.0L);
  EXPECT_EQ(Var("x")->Upper, 0.0L);
  kov::Run.BatchMode = true;
  const TSolveResult again = RunSolveCommand(false);
  EXPECT_EQ(again.Status, TSolveStatus::Solved) << again.MessageText;
  EXPECT_NEAR(static_cast<double>(Var("x")->Value), -2.0, 1e-6);
  kov::Run.Reset();
}

TEST(VarInfoDialog, CancelRestores) {
  kovtest::SolveFresh("a = 1\nb = a + 1\n");
  kov::Run.BatchMode = false;
  const Extended before = Var("b")->Guess;
  {
    TVarInfoDlg dlg;
    for (int i = 0; i < dlg.Grid()->rowCount(); ++i)
      if (dlg.Grid()->item(i, vcName)->text() == QStringLiteral("b")) dlg.TypeIntoCell(i, vcGuess, QStringLiteral("55"));
    EXPECT_EQ(Var("b")->Guess, 55.0L);
    dlg.CancelClick();
  }
  EXPECT_EQ(Var("b")->Guess, before);
  kov::Run.Reset();
}

// The Residuals display takes the equations editor's font from the
// preferences, spaces its lines one and a half apart and insets its text.
TEST(ResidualsWindow, EditorFontSpacingAndInset) {
  const TBatchResult r = kovtest::SolveFresh("x + y = 10\nx - y = 2\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  const auto saved = Settings.Preferences;
  Settings.Preferences.ScreenFont = 3;      // Courier New
  Settings.Preferences.ScreenFontSize = 3;  // 12 points
  {
    TResidualsForm form(nullptr);
    form.SetupDisplay();
    const QFont f = form.Display()->document()->defaultFont();
    EXPECT_EQ(f.family(), QStringLiteral("Courier New"));
    EXPECT_EQ(f.pointSize(), 12);
    EXPECT_EQ(form.Display()->font().family(), QStringLiteral("Courier New"));
    // 5 pixels top and bottom; 5 + 1 = 6 at the sides.
    EXPECT_EQ(form.Display()->document()->documentMargin(), 5);
    const QTextBlockFormat b = form.Display()->document()->lastBlock().blockFormat();
    EXPECT_EQ(b.lineHeightType(), static_cast<int>(QTextBlockFormat::ProportionalHeight));
    EXPECT_EQ(b.lineHeight(), 150);
    EXPECT_EQ(b.leftMargin(), 1);
    EXPECT_EQ(b.rightMargin(), 1);
  }
  Settings.Preferences = saved;
  kov::Run.Reset();
}

// The Debug page's font follows the display font preferences (sized for 96
// pixels per inch: 18 points are 18 x 96 / 72 = 24 pixels), and its keys
// scroll: End to the bottom, Home to the top left, the arrows by one line or
// one character, Page Down by the visible height less one line.
TEST(DebugWindow, PreferenceFontAndScrollingKeys) {
  std::string text;
  for (int i = 1; i <= 60; ++i) text += "v" + std::to_string(i) + " = w" + std::to_string(i) + "\n";
  kovtest::SolveFresh(text);
  kov::Run.ErrorCode = 0;
  const auto saved = Settings.Preferences;
  Settings.Preferences.ScreenFont = 3;      // Courier New
  Settings.Preferences.ScreenFontSize = 6;  // 18 points
  {
    TDebugForm form(nullptr);
    EXPECT_EQ(form.PageFont().family(), QStringLiteral("Courier New"));
    EXPECT_EQ(form.PageFont().pixelSize(), 24);
    form.Analyse(0, Workspace.MainProblem);
    form.show();
    form.resize(400, 200);
    QApplication::processEvents();
    QScrollBar* v = form.ScrollArea()->verticalScrollBar();
    QScrollBar* h = form.ScrollArea()->horizontalScrollBar();
    const int lh = form.LineHeight(), cw = form.CharWidth();
    ASSERT_GT(v->maximum(), 4 * lh);
    ASSERT_GT(h->maximum(), 2 * cw);
    // Sent as key presses to the page, as the user types them.
    auto press = [&](int key) {
      QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
      QApplication::sendEvent(form.ScrollArea(), &e);
    };
    press(Qt::Key_End);
    EXPECT_EQ(v->value(), v->maximum());
    press(Qt::Key_Right);
    EXPECT_EQ(h->value(), cw);
    press(Qt::Key_Home);
    EXPECT_EQ(v->value(), 0);
    EXPECT_EQ(h->value(), 0);
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    EXPECT_EQ(v->value(), 2 * lh);
    press(Qt::Key_Up);
    EXPECT_EQ(v->value(), lh);
    press(Qt::Key_PageDown);
    EXPECT_EQ(v->value(), std::min(v->maximum(), lh + form.ScrollArea()->viewport()->height() - lh));
    press(Qt::Key_PageUp);
    EXPECT_EQ(v->value(), lh);
  }
  Settings.Preferences = saved;
  kov::Run.Reset();
}

// Variable Information from a constrained variable of a Subprogram shows the
// Subprogram's table, selected in the dialog's problem list (so the dialog
// takes that table's fixed width), with the lower-limit cell current.
TEST(DebugWindow, ConstrainedSubprogramVariableOpensItsProblem) {
  const TBatchResult r = kovtest::SolveFresh("SUBPROGRAM s(a : b)\n  b = 2*a\nEND\nCALL s(3 : c)\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  TProblemRec* sub = nullptr;
  for (TProblemRec* p : Workspace.ProblemList)
    if (p && p != Workspace.MainProblem && p->Model.IsSubprogram) sub = p;
  ASSERT_NE(sub, nullptr);
  int b = 0;
  for (int i = 1; i <= sub->Model.VariableCount; ++i) {
    const std::string n = sub->Var(i)->Name;
    if (n == "b" || (n.size() > 2 && n.substr(n.size() - 2) == "\\b")) b = i;
  }
  ASSERT_GT(b, 0);
  sub->Var(b)->Lower = sub->Var(b)->Value;  // held at its lower limit
  // The caret in the main program's text: the dialog would start there.
  EquationEditor().SetSelection(static_cast<int>(EquationEditor().Text().size()), 0);
  kov::Run.BatchMode = false;
  {
    TDebugForm form(nullptr);
    form.ShowMenus = false;
    int shown = -1, wanted = -1, column = -1;
    bool fixedWidth = false;
    QString rowName;
    form.VarInfoOpened = [&](TVarInfoDlg& d) {
      shown = d.Blocks()->currentIndex();
      for (size_t i = 0; i < d.Model().Blocks().size(); ++i)
        if (wanted < 0 && d.Model().Blocks()[i].Problem == sub) wanted = static_cast<int>(i);
      fixedWidth = d.minimumWidth() == d.maximumWidth();
      column = d.Grid()->currentColumn();
      if (d.Grid()->currentRow() >= 0) rowName = d.Grid()->item(d.Grid()->currentRow(), vcName)->text();
    };
    form.Analyse(1, Workspace.MainProblem);
    int line = -1;
    for (const TDebugTarget& t : form.Page().Targets)
      if (t.Problem == sub && t.Variable == b && !t.Equation) line = t.Line;
    ASSERT_GE(line, 0);
    form.ClickLine(line, 10);
    ASSERT_GT(wanted, 0);
    EXPECT_EQ(shown, wanted);
    EXPECT_TRUE(fixedWidth);
    EXPECT_EQ(column, static_cast<int>(vcLower));
    EXPECT_TRUE(rowName.endsWith(QStringLiteral("b"))) << rowName.toStdString();
  }
  kov::Run.BatchMode = true;
  kov::Run.Reset();
}

}  // namespace
