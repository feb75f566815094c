// The diagram's text item dialog, formatted-text objects and Find, driven
// as the user drives them.
#include <QImage>
#include <QInputDialog>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTextCursor>

#include <QTemporaryDir>

#include <fstream>
#include <functional>

#include "DialogWaits.h"
#include "FrameTest.h"
#include "TypedText.h"
#include "core/RichText.h"
#include "core/TextUtil.h"
#include "platform/TextCodec.h"
#include "plot/ui/SmallPlotDialogs.h"
#include "diagram/DiagramModel.h"
#include "diagram/DiagramRichText.h"
#include "diagram/ui/DiagramActions.h"
#include "diagram/ui/DiagramFindWindow.h"
#include "diagram/ui/DiagramEditor.h"
#include "diagram/ui/DiagramForm.h"
#include "diagram/ui/DiagramHotAreas.h"
#include "diagram/ui/DiagramFormattedText.h"
#include "views/ui/InsertVarDlg.h"
#include "views/ui/SetTabsDlg.h"
#include "diagram/ui/DiagramTestSeams.h"
#include "diagram/ui/DiagramTextDlg.h"
#include "macro/MacroRunner.h"
#include "plot/PlotModel.h"
#include "plot/ui/PlotExport.h"
#include "plot/ui/PlotForm.h"
#include <QMenu>
#include <QTabBar>

#include <memory>

using namespace kov;
using kovtest::FlushEvents;

namespace {

// Each test solves a small program, puts a function in one of the DiagramTestSeams, calls the real
// entry point and checks the diagram it leaves. The function runs where the dialog would wait for
// the user: it clicks the real widgets and returns the dialog's result. The diagram, the plots and
// the seams are shared by the whole process, so SetUp starts from an empty diagram and TearDown
// puts the seams back and clears what the test made. Formatted-text editors and the Insert
// Variable dialog are also built directly, without a seam, where only their own behaviour matters.
class DiagramTextTest : public kovtest::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    // The tests address items by fixed index, such as Texts[0], so an item left over from
    // elsewhere would shift them all.
    Diagram().Clear();
    // Only these four seams are restored by TearDown; a test that replaces another one saves and
    // restores it itself.
    savedExec = DiagramTestSeams().ExecDiagramText;
    savedFormatted = DiagramTestSeams().ExecFormattedText;
    savedInsert = DiagramTestSeams().ExecInsertVariable;
    savedAsk = DiagramTestSeams().AskFindVariable;
  }
  void TearDown() override {
    // Some tests install functions that capture their locals by reference. Those locals are gone
    // once the test body ends, so the functions must not stay in the seams.
    DiagramTestSeams().ExecDiagramText = savedExec;
    DiagramTestSeams().ExecFormattedText = savedFormatted;
    DiagramTestSeams().ExecInsertVariable = savedInsert;
    DiagramTestSeams().AskFindVariable = savedAsk;
    Diagram().Clear();
    // The plots are global like the diagram, and a test may count them from zero.
    Plots.Reset();
    FrameTest::TearDown();
  }
  // Solves Text; the diagram window (made at start-up).
  TDiagramForm* Solved(const std::string& text) {
    Type(text);
    Trigger("Solve1");
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function returns one.
    // Callers check the pointer themselves before they use it.
    EXPECT_TRUE(Workspace.SolutionAvailable);
    return DiagramForm();
  }
  // Picks the entry whose text equals the name exactly, case included, and makes it both current
  // and selected. A missing entry fails the test but does not stop it, so the dialog is still
  // closed by the lines that follow.
  static void Choose(QListWidget* list, const QString& name) {
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->text() == name) {
        list->setCurrentRow(i);
        list->item(i)->setSelected(true);
        return;
      }
    ADD_FAILURE() << "no entry " << name.toStdString();
  }
  std::function<int(TDiagTextDlg&)> savedExec;
  std::function<int(TFormattedTextDlg&)> savedFormatted;
  std::function<int(TInsertVarintoRTFDlg&)> savedInsert;
  std::function<std::string()> savedAsk;
};

}  // namespace

TEST_F(DiagramTextTest, TheDialogMakesAnInputBoundToAVariableAndAnOutput) {
  TDiagramForm* window = Solved("T = 300\ny = 2*T + 1\n");
  ASSERT_NE(window, nullptr);
  TDiagramForm& form = *window;
  // Takes the place of the dialog's own wait for the user. The result it returns is what
  // ExecTextItemDialog sees as the dialog's outcome.
  DiagramTestSeams().ExecDiagramText = [](TDiagTextDlg& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Add Diagram Text Item"));
    d.InputRB->click();
    Choose(d.ListBox1, QStringLiteral("T"));
    // Setting the row from code is no mouse click, so the click handler is called by hand.
    d.ListBox1Click();
    d.ShowUnitsB->setChecked(false);
    d.OKBtn->click();
    return d.result();
  };
  // Index -1 asks for a new item, and the point becomes its top left corner: Left 40 and Top 60
  // below.
  ASSERT_TRUE(ExecTextItemDialog(form, -1, QPoint(40, 60)));
  ASSERT_EQ(Diagram().Texts.size(), 1u);
  const TDiagramTextRec& input = Diagram().Texts[0];
  EXPECT_EQ(input.Kind, dkInput);
  EXPECT_EQ(input.VarIndex, VarNo("T"));
  EXPECT_EQ(input.ShowUnits, 0);
  EXPECT_EQ(input.Bounds.Left, 40);
  EXPECT_EQ(input.Bounds.Top, 60);
  EXPECT_EQ(input.Text, "300");
  // Worked out before the next item is added, so that the reference is not read after Texts has
  // grown. A line counts as two font sizes: with size 12 and top 60 the next line would be at 84.
  const int lineBelow = input.Bounds.Top + 2 * input.FontSize;

  DiagramTestSeams().ExecDiagramText = [](TDiagTextDlg& d) {
    d.OutputRB->click();
    Choose(d.ListBox1, QStringLiteral("y"));
    d.OKBtn->click();
    return d.result();
  };
  // The point (-1, -1) gives no place, so the new item goes under the one before it.
  ASSERT_TRUE(ExecTextItemDialog(form, -1, QPoint(-1, -1)));
  ASSERT_EQ(Diagram().Texts.size(), 2u);
  const TDiagramTextRec& output = Diagram().Texts[1];
  EXPECT_EQ(output.Kind, dkOutput);
  EXPECT_EQ(output.VarIndex, VarNo("y"));
  EXPECT_EQ(output.Text, "601");  // 2*300 + 1
  EXPECT_EQ(output.Bounds.Top, lineBelow) << "one line below the input";

  // A second input goes after the first in the tab order.
  DiagramTestSeams().ExecDiagramText = [](TDiagTextDlg& d) {
    d.InputRB->click();
    Choose(d.ListBox1, QStringLiteral("y"));
    d.ListBox1Click();
    // The tab number counts inputs only: T is the first, the output y between them has none, so
    // this one is offered 2.
    EXPECT_EQ(d.TabEdit->value(), 2);
    d.OKBtn->click();
    return d.result();
  };
  ASSERT_TRUE(ExecTextItemDialog(form, -1, QPoint(-1, -1)));
  ASSERT_EQ(Diagram().Texts.size(), 3u);
  // Items stay in Texts in the order they were made; a place in the tab order does not move them.
  EXPECT_EQ(Diagram().Texts[0].VarIndex, VarNo("T"));
  EXPECT_EQ(Diagram().Texts[2].Kind, dkInput);
  EXPECT_EQ(Diagram().Texts[2].VarIndex, VarNo("y"));
}

TEST_F(DiagramTextTest, TheDialogChangesAnItemsFontAndColour) {
  TDiagramForm* window = Solved("T = 300\n");
  ASSERT_NE(window, nullptr);
  TDiagramForm& form = *window;
  Diagram().NewText("Pump", dkText, 0);
  DiagramTestSeams().ExecDiagramText = [](TDiagTextDlg& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Modify Diagram Text Item"));
    EXPECT_EQ(d.TextEdit->text(), QStringLiteral("Pump"));
    d.SFontBox->setCurrentIndex(2);  // Times New Roman
    d.SizeV->setText(QStringLiteral("16"));
    d.SetTextColor(0xFF0000);
    d.ItalicBox->setChecked(true);
    d.OKBtn->click();
    return d.result();
  };
  ASSERT_TRUE(ExecTextItemDialog(form, 0, QPoint()));
  const TDiagramTextRec& item = Diagram().Texts[0];
  EXPECT_EQ(item.FontCode, 2);
  EXPECT_EQ(item.FontSize, 16);
  EXPECT_EQ(item.TextColor, 0xFF0000u);
  // Only Italic was ticked, so the value is the italic bit alone; the exact comparison also shows
  // that no other style was switched on.
  EXPECT_EQ(item.StyleBits, 2);
  EXPECT_EQ(item.Text, "Pump");

  // A refused size keeps the dialog open; Cancel then changes nothing.
  DiagramTestSeams().ExecDiagramText = [](TDiagTextDlg& d) {
    // The colour set next is a valid change. It goes in with the refused size to show that a
    // refused OK stores no part of the input.
    d.SizeV->setText(QStringLiteral("200"));
    d.SetTextColor(0x00FF00);
    d.OKBtn->click();
    // The dialog must still be open here, or the click on Cancel would have nothing to cancel.
    EXPECT_NE(d.result(), QDialog::Accepted);
    d.CancelBtn->click();
    return d.result();
  };
  EXPECT_FALSE(ExecTextItemDialog(form, 0, QPoint()));
  EXPECT_EQ(Diagram().Texts[0].TextColor, 0xFF0000u);
  EXPECT_EQ(Diagram().Texts[0].FontSize, 16);
}

// While the dialog adds items, a fresh one is always present in the diagram: opening makes it, and
// Apply keeps it and makes the next. OK drops a fresh one nobody touched, and Cancel drops it
// together with those applied since the dialog opened.
TEST_F(DiagramTextTest, ApplyKeepsItemsAndCancelRemovesThemAll) {
  TDiagramForm* window = Solved("T = 300\n");
  ASSERT_NE(window, nullptr);
  TDiagramForm& form = *window;
  DiagramTestSeams().ExecDiagramText = [](TDiagTextDlg& d) {
    d.TextEdit->setText(QStringLiteral("one"));
    d.Apply->click();
    d.TextEdit->setText(QStringLiteral("two"));
    d.Apply->click();
    EXPECT_EQ(Diagram().Texts.size(), 3u) << "two applied and a fresh one";
    d.OKBtn->click();  // nothing touched since Apply: the fresh one goes
    return d.result();
  };
  ExecTextItemDialog(form, -1, QPoint(10, 10));
  ASSERT_EQ(Diagram().Texts.size(), 2u);
  EXPECT_EQ(Diagram().Texts[0].Text, "one");
  EXPECT_EQ(Diagram().Texts[1].Text, "two");
  DiagramTestSeams().ExecDiagramText = [](TDiagTextDlg& d) {
    d.TextEdit->setText(QStringLiteral("three"));
    d.Apply->click();
    d.CancelBtn->click();
    return d.result();
  };
  // On opening the count goes from 2 to 3 and with Apply to 4; Cancel takes it back to 2, so the
  // items of the earlier session stay.
  EXPECT_FALSE(ExecTextItemDialog(form, -1, QPoint(10, 10)));
  EXPECT_EQ(Diagram().Texts.size(), 2u) << "Cancel removes what was applied";
}

TEST_F(DiagramTextTest, AFormattedTextShowsTheSolvedValueInRunMode) {
  TDiagramForm* window = Solved("p = 2*50.65\n");
  ASSERT_NE(window, nullptr);
  TDiagramForm& form = *window;
  TVariableRec* p = Workspace.MainProblem->Var(VarNo("p"));
  ASSERT_NE(p, nullptr);
  // Units and format are set on the variable itself, since the text takes both from there when it
  // shows the value.
  p->Units = "kPa";
  p->Format = {1, 1};  // fixed, one digit
  // The reference #2p stands for the value and units of p without its name, so it becomes "101.3
  // [kPa]".
  const std::string templ = WriteRichText(PlainToRichText("Pressure: #2p now"));
  Diagram().Objects().push_back(NewFormattedObject(0, QPoint(10, 10), 500, 250, templ));
  const TDiagramObject& object = Diagram().Objects().back();
  // Values replace the references only in run mode; in edit mode the painted text would be the
  // template.
  form.SetEditMode(false);
  QImage image(500, 300, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    PaintFormattedTextObject(form, painter, object, TDiagramPaintContext());
  }
  // 2 x 50.65 = 101.3 kPa.
  EXPECT_EQ(FormattedTextShown(object, false).PlainText(), "Pressure: 101.3 [kPa] now");
  bool inked = false;
  // The scan starts five pixels inside the object's corner at (10, 10) and stops at the first
  // pixel darker than mid grey. The image was filled white, so such a pixel was painted.
  for (int y = 15; y < 60 && !inked; ++y)
    for (int x = 15; x < 300 && !inked; ++x) inked = qGray(image.pixel(x, y)) < 128;
  EXPECT_TRUE(inked) << "the text is drawn inside the object";
  // Nothing changed: nothing is built again; a new value is shown.
  const int builds = FormattedTextBuildCount();
  FormattedTextShown(object, false);
  // The count must stand still when value, units, format and template are as before, otherwise
  // each repaint would build the text anew.
  EXPECT_EQ(FormattedTextBuildCount(), builds);
  // Set directly, without a new solve: the shown text must notice the value itself and not wait
  // for a signal that something was solved.
  p->Value = 99.5L;
  EXPECT_EQ(FormattedTextShown(object, false).PlainText(), "Pressure: 99.5 [kPa] now");
  // Edit mode shows the template, which the object keeps unchanged.
  EXPECT_EQ(FormattedTextShown(object, true).PlainText(), "Pressure: #2p now");
  // Showing values must never write them back, or the reference would be lost and the text would
  // stop following p.
  EXPECT_EQ(object.RichText, templ);
}

TEST_F(DiagramTextTest, TheFormattedTextDialogKeepsTheStoredTextUnlessEdited) {
  TDiagramForm* window = Solved("p = 2*50.65\n");
  ASSERT_NE(window, nullptr);
  TDiagramForm& form = *window;
  // Written by hand and not by WriteRichText, so that a needless rewrite on OK can show up as
  // different bytes.
  const std::string templ = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 As read #1p \\par}";
  Diagram().Objects().push_back(NewFormattedObject(0, QPoint(10, 10), 500, 250, templ));
  DiagramTestSeams().ExecFormattedText = [](TFormattedTextDlg& d) {
    d.OKBtn->click();
    return d.result();
  };
  // False means that nothing changed, even though OK was pressed.
  EXPECT_FALSE(ExecFormattedTextDialog(form, 0, QPoint()));
  EXPECT_EQ(Diagram().Objects()[0].RichText, templ) << "OK without a change keeps the bytes";
  // The dialog is left as it opens, so this also fixes its defaults: the first variable with all
  // three parts, which gives the reference #3p.
  DiagramTestSeams().ExecInsertVariable = [](TInsertVarintoRTFDlg&) {
    return QDialog::Accepted;  // the first variable, name, value and units
  };
  DiagramTestSeams().ExecFormattedText = [](TFormattedTextDlg& d) {
    d.Editor->moveCursor(QTextCursor::End);
    d.InsertVarB->click();
    d.OKBtn->click();
    return d.result();
  };
  ASSERT_TRUE(ExecFormattedTextDialog(form, 0, QPoint()));
  // The text was edited, so its RTF may be written differently now; from here on only the plain
  // text is compared.
  const std::string now = RichTextToPlain(Diagram().Objects()[0].RichText);
  EXPECT_NE(now.find("As read #1p"), std::string::npos);
  // The space belongs to the search: the inserted reference must be followed by one, which keeps
  // text typed after it apart from the variable's name.
  EXPECT_NE(now.find("#3p "), std::string::npos) << now;
}

// Undo in the editor takes back what was typed, never the text the editor
// was opened with: right after opening it is disabled, and OK after an Undo
// keeps the object's text.
TEST_F(DiagramTextTest, UndoInTheFormattedTextEditorKeepsTheLoadedText) {
  TDiagramForm* window = Solved("p = 1\n");
  ASSERT_NE(window, nullptr);
  const std::string templ = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Pump curve\\par}";
  Diagram().Objects().push_back(NewFormattedObject(0, QPoint(10, 10), 500, 250, templ));
  // Builds a new menu for each question, because an entry's enabled state is read from the menu
  // just made. The menu has no parent, so the unique_ptr must delete it.
  auto undoAction = [](TFormattedTextEdit& e) {
    std::unique_ptr<QMenu> menu(e.MakeMenu(nullptr));
    for (QAction* a : menu->actions())
      if (a->text() == QStringLiteral("Undo")) return a->isEnabled();
    ADD_FAILURE() << "no Undo";
    return false;
  };
  // Both start with the opposite of what is expected, so the test fails if the function in the
  // seam never runs.
  bool undoAtStart = true, undoAfterTyping = false;
  QString afterUndo;
  DiagramTestSeams().ExecFormattedText = [&](TFormattedTextDlg& d) {
    undoAtStart = undoAction(*d.Editor);
    // Nothing has been typed yet, so this must do nothing; if loading the template could be
    // undone, the text would vanish here.
    d.Editor->undo();  // as the menu's Undo does
    d.Editor->moveCursor(QTextCursor::End);
    d.Editor->insertPlainText(QStringLiteral(" now"));
    undoAfterTyping = undoAction(*d.Editor);
    // Takes back " now" and must stop there, at the text the editor was opened with.
    d.Editor->undo();
    afterUndo = d.Editor->toPlainText();
    d.OKBtn->click();
    return d.result();
  };
  ExecFormattedTextDialog(*window, 0, QPoint());
  EXPECT_FALSE(undoAtStart);
  EXPECT_TRUE(undoAfterTyping);
  // Trimmed because the \par at the end of the template may leave an empty line behind the text.
  EXPECT_EQ(afterUndo.trimmed(), QStringLiteral("Pump curve"));
  ASSERT_EQ(Diagram().Objects().size(), 1u);
  // Position 0 means that the text starts with these words; a search that finds nothing gives npos
  // and fails too.
  EXPECT_EQ(RichTextToPlain(Diagram().Objects()[0].RichText).find("Pump curve"), 0u)
      << Diagram().Objects()[0].RichText;
}

// The Font submenu checks the one face the selection has, by its name; the
// text keeps that name.
TEST_F(DiagramTextTest, TheFontMenuChecksTheFaceOfTheSelection) {
  const char* faces[] = {"MS Sans Serif", "Arial", "Times New Roman", "Courier New", "Century SchoolBk",
                         "Bookman Old Style", "Symbol"};
  for (const char* face : faces) {
    SCOPED_TRACE(face);
    // A new editor for each face, so that a face chosen in an earlier round cannot be the one
    // found checked.
    TFormattedTextEdit edit;
    edit.LoadTemplate("{\\rtf1\\ansi abc\\par}");
    edit.selectAll();
    auto fontMenu = [](QMenu& menu) -> QMenu* {
      for (QAction* a : menu.actions())
        if (a->text() == QStringLiteral("Font")) return a->menu();
      return nullptr;
    };
    std::unique_ptr<QMenu> menu(edit.MakeMenu(nullptr));
    QMenu* font = fontMenu(*menu);
    ASSERT_NE(font, nullptr);
    for (QAction* a : font->actions())
      if (a->text() == QLatin1String(face)) a->trigger();
    // Selected again so that the second menu judges the whole text, whatever the font change did
    // to the selection.
    edit.selectAll();
    // The check marks are set when a menu is made, so the first menu cannot tell about the change
    // it caused.
    std::unique_ptr<QMenu> again(edit.MakeMenu(nullptr));
    QStringList checked;
    for (QAction* a : fontMenu(*again)->actions())
      if (a->isChecked()) checked << a->text();
    // Joining the names makes one comparison do for two rules: no checked face gives an empty
    // string, and two give something like "Arial,Symbol".
    EXPECT_EQ(checked.join(QLatin1Char(',')).toStdString(), face);
    TRichText r;
    ASSERT_TRUE(ParseRichText(edit.Template(), r));
    // The face must also survive the way out: the template the editor writes has to name it in its
    // font table, not a substitute the system may draw with.
    EXPECT_NE(std::find(r.Fonts.begin(), r.Fonts.end(), std::string(face)), r.Fonts.end()) << edit.Template();
  }
}

// Subscript and Superscript put a selection that is already lowered or
// raised back on the line, whichever of the two is chosen; on a selection
// on the line they lower or raise it.
TEST_F(DiagramTextTest, SubscriptAndSuperscriptPutAShiftedSelectionBackOnTheLine) {
  using A = QTextCharFormat::VerticalAlignment;
  // The table holds all six pairs of a starting position and a command. In the last two the
  // command differs from the position the text has, and the text still goes back to the line and
  // not to the other side.
  struct Case {
    A Before;
    bool Superscript;
    A After;
  } cases[] = {{QTextCharFormat::AlignNormal, false, QTextCharFormat::AlignSubScript},
               {QTextCharFormat::AlignNormal, true, QTextCharFormat::AlignSuperScript},
               {QTextCharFormat::AlignSubScript, false, QTextCharFormat::AlignNormal},
               {QTextCharFormat::AlignSuperScript, true, QTextCharFormat::AlignNormal},
               {QTextCharFormat::AlignSuperScript, false, QTextCharFormat::AlignNormal},
               {QTextCharFormat::AlignSubScript, true, QTextCharFormat::AlignNormal}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(int(c.Before)) + (c.Superscript ? " super" : " sub"));
    TFormattedTextEdit edit;
    edit.LoadTemplate("{\\rtf1\\ansi m2\\par}");
    QTextCursor cur = edit.textCursor();
    cur.setPosition(1);
    // Selects from position 1 to 2, which is the "2" of "m2"; the "m" stays outside.
    cur.setPosition(2, QTextCursor::KeepAnchor);
    edit.setTextCursor(cur);
    QTextCharFormat f;
    f.setVerticalAlignment(c.Before);
    edit.mergeCurrentCharFormat(f);
    edit.ToggleScript(c.Superscript);
    // With a selection Qt reports the format of the character before the cursor. The cursor is at
    // 2, so that is the "2" just changed.
    EXPECT_EQ(edit.textCursor().charFormat().verticalAlignment(), c.After);
  }
}

// The Insert Variable dialog lists the variables in the order of their first
// use, in upper case, the array elements only while "Hide array variables"
// is off; a box combination that makes no reference keeps it open.
TEST_F(DiagramTextTest, TheInsertVariableDialogListsByFirstUseAndRefusesNameAndUnits) {
  // Here b is used before a, so a list sorted by name would start with A and fail.
  Solved("b = 2\na = b + 1\nx[1] = 3\n");
  TInsertVarintoRTFDlg d;
  auto entries = [&d] {
    QStringList names;
    for (int i = 0; i < d.VarList->count(); ++i) names << d.VarList->item(i)->text();
    return names.join(QLatin1Char(' ')).toStdString();
  };
  EXPECT_EQ(entries(), "B A X[1]");
  // The first entry is chosen as soon as the dialog is made, so OK without a click in the list has
  // a variable to insert.
  EXPECT_EQ(d.VarIndex(), VarNo("b"));
  d.HideArrayElmtsCB->setChecked(true);
  EXPECT_EQ(entries(), "B A");
  // Name with units but without value is refused, as is no box at all; all three together are
  // accepted. The accepted case is last because it closes the dialog.
  struct Case {
    bool Name, Value, Units;
    bool Accepted;
  } cases[] = {{true, false, true, false}, {false, false, false, false}, {true, true, true, true}};
  for (const Case& c : cases) {
    // The same dialog serves all cases, so the result is cleared first and each case judges only
    // its own click on OK.
    d.setResult(0);
    d.NameBox->setChecked(c.Name);
    d.ValueBox->setChecked(c.Value);
    d.UnitsBox->setChecked(c.Units);
    d.OKBtn->click();
    EXPECT_EQ(d.result() == QDialog::Accepted, c.Accepted) << c.Name << c.Value << c.Units;
  }
}

// The right-button menu of a formatted text ends with "Tabs", which opens
// the tab positions dialog on that text.
TEST_F(DiagramTextTest, TheFormattedTextMenuOffersTabs) {
  TFormattedTextEdit edit;
  std::unique_ptr<QMenu> menu(edit.MakeMenu(nullptr));
  QStringList entries;
  for (QAction* a : menu->actions())
    if (!a->isSeparator()) entries << a->text();
  EXPECT_EQ(entries.join(QLatin1Char(',')).toStdString(),
            "Insert Variable,Cut,Copy,Paste,Undo,Font,Style,Size,Color,Tabs");
  bool opened = false;
  // Must be set up before the entry is triggered: the dialog waits for its user, and only this
  // function closes it.
  kovtest::WhenShown<TSetTabsDlg>([&opened](TSetTabsDlg* d) {
    opened = true;
    d->reject();
  });
  menu->actions().back()->trigger();
  EXPECT_TRUE(opened);
}

TEST_F(DiagramTextTest, FindSelectsTheItem) {
  Solved("T = 300\ny = 2*T + 1\n");
  // Takes index 0, so the output for y is found at index 1 and the test can tell the right item
  // from merely the first one.
  Diagram().NewText("title", dkText, 0);
  TDiagramTextRec& out = Diagram().NewText("", dkOutput, 0);
  out.VarIndex = static_cast<int16_t>(VarNo("y"));
  // Asked in upper case while the program has y: Find does not distinguish case.
  DiagramTestSeams().AskFindVariable = [] { return std::string("Y"); };
  DiagramFind();
  FlushEvents();
  ASSERT_EQ(DiagramFoundItems().size(), 1u);
  EXPECT_EQ(DiagramFoundIndex(), 1);
  EXPECT_EQ(Diagram().Texts[1].Selected, 1);
  EXPECT_EQ(Diagram().Texts[0].Selected, 0);
  EXPECT_TRUE(DiagramForm()->IsShown());
  // Find Next comes back to the one item; a name that is no variable finds nothing.
  DiagramFindNext();
  // After the last match the search starts over, and with a single match that is the same item.
  EXPECT_EQ(DiagramFoundIndex(), 1);
  EXPECT_EQ(Diagram().Texts[1].Selected, 1);
  DiagramTestSeams().AskFindVariable = [] { return std::string("nosuch"); };
  DiagramFind();
  EXPECT_TRUE(DiagramFoundItems().empty());
}

// The names asked in a small box (the variable Find looks for, a new hot
// area's name) with a character the diagram cannot keep are said; a name of
// kept characters gets no word.
TEST_F(DiagramTextTest, NamesAskedInABoxTellWhatTheDiagramCannotKeep) {
  Solved("T = 300\n");
  auto saved = DiagramTestSeams().AskFindVariable;
  // With no function in the seam the real input box is shown, and that box is what this test is
  // about.
  DiagramTestSeams().AskFindVariable = nullptr;
  struct {
    const char* asker;
    std::function<void()> ask;
    const char* where;
  } askers[] = {
      {"Find", [] { DiagramFind(); }, "the search texts"},
      {"new hot area", [] { ExecHotAreaDialog(*DiagramForm(), -1, QRect(10, 10, 50, 40)); }, "the diagram's texts"},
  };
  for (const auto& a : askers) {
    SCOPED_TRACE(a.asker);
    // The umlaut is a character the diagram can keep, so nothing is said; the emoji is not, and
    // gives exactly one message.
    struct {
      QString typed;
      size_t told;
    } cases[] = {{QString::fromUtf8("W\xC3\xA4rme"), 0}, {QStringLiteral("Ventil ") + kovtest::Emoji(), 1}};
    for (const auto& c : cases) {
      // Shown collects the messages of the whole test, so only those after this mark belong to the
      // current case.
      const size_t before = Interface().Shown.size();
      const QString typed = c.typed;
      // Set up before the question is asked, because the call below returns only when the box has
      // been closed.
      kovtest::WhenShown<QInputDialog>([typed](QInputDialog* box) {
        box->setTextValue(typed);
        box->accept();
      });
      a.ask();
      FlushEvents();
      const std::vector<std::string> said = kovtest::UnkeptWarnings(Interface().Shown, before);
      ASSERT_EQ(said.size(), c.told);
      if (c.told) {
        EXPECT_NE(said[0].find("(U+1F600)"), std::string::npos) << said[0];
        EXPECT_NE(said[0].find(a.where), std::string::npos) << said[0];
      }
    }
  }
  DiagramTestSeams().AskFindVariable = saved;
  // Each of the two names asked for a hot area made one; the searches made none.
  ASSERT_GE(Diagram().HotAreas.size(), 2u);
  // The whole emoji becomes one question mark, though it takes two units in a QString and four
  // bytes in UTF-8.
  EXPECT_EQ(Diagram().HotAreas.back().Name, "Ventil ?");
}

// A new string variable's name asked for an input: one with a character the
// program's text cannot hold is said (it becomes "Stoff?$"); a name of kept
// characters gets no word.
TEST_F(DiagramTextTest, ANewStringVariablesNameTellsWhatItCannotKeep) {
  TDiagramForm* window = Solved("T = 300\n");
  ASSERT_NE(window, nullptr);
  // SetUp does not save this seam, so the test has to.
  auto saved = DiagramTestSeams().AskStringVariableName;
  DiagramTestSeams().AskStringVariableName = nullptr;
  struct {
    QString typed;
    size_t told;
  } cases[] = {{QString::fromUtf8("W\xC3\xA4rme"), 0}, {QStringLiteral("Stoff") + kovtest::Emoji(), 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.told);
    const size_t before = Interface().Shown.size();
    const QString typed = c.typed;
    DiagramTestSeams().ExecDiagramText = [typed](TDiagTextDlg& d) {
      d.InputRB->click();
      for (int i = 0; i < d.ListBox1->count(); ++i)
        if (d.ListBox1->item(i)->data(Qt::UserRole).toInt() == NewStringVariableEntry) d.ListBox1->setCurrentRow(i);
      kovtest::WhenShown<QInputDialog>([typed](QInputDialog* box) {
        box->setTextValue(typed);
        box->accept();
      });
      d.ListBox1Click();
      // Only the message about the name matters here, so the item itself is given up.
      d.reject();
      return d.result();
    };
    ExecTextItemDialog(*window, -1, QPoint(40, 60));
    const std::vector<std::string> said = kovtest::UnkeptWarnings(Interface().Shown, before);
    ASSERT_EQ(said.size(), c.told);
    if (c.told) {
      EXPECT_NE(said[0].find("(U+1F600)"), std::string::npos) << said[0];
    }
  }
  DiagramTestSeams().AskStringVariableName = saved;
}

// The edit tool bar keeps off the item Find shows: it stays where it is when
// it does not cover it, else moves to the nearest free place beside, below or
// above it within the client.
TEST(DiagramFindToolBar, TheToolBarGoesWhereItLeavesTheFoundItemInView) {
  // The free places lie 8 pixels from the item. In the second case the item ends at y 40, so below
  // is 48, a move of 33 from y 15; to the right is x 128, a move of 113. Above and to the left
  // there is no room, so below wins.
  const struct {
    const char* Case;
    QRect Bar, Item;
    QSize Client;
    // The other edges rule places out. At the right edge, x 598 plus the bar's width of 50 passes
    // 600, and left is a longer move than below. The tall item leaves only its right side: 20 + 60
    // + 8 = 88.
    QPoint Expected;
  } cases[] = {
      {"apart", QRect(10, 10, 50, 200), QRect(100, 100, 40, 20), QSize(600, 400), QPoint(10, 10)},
      {"covering: below is nearest", QRect(15, 15, 50, 200), QRect(20, 20, 100, 20), QSize(600, 400),
       QPoint(15, 48)},
      {"at the right edge: below", QRect(540, 10, 50, 100), QRect(500, 30, 90, 20), QSize(600, 400),
       QPoint(540, 58)},
      {"tall item: to its right", QRect(15, 15, 50, 100), QRect(20, 0, 60, 390), QSize(600, 400), QPoint(88, 15)},
      {"no room: kept inside", QRect(0, 0, 60, 90), QRect(10, 10, 80, 80), QSize(100, 100), QPoint(40, 10)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    // In the last case no place is free. The bar then only has to stay inside the client: 100 - 60
    // = 40 across and 100 - 90 = 10 down, even though it covers part of the item.
    EXPECT_EQ(ToolBarClearOf(c.Bar, c.Item, c.Client), c.Expected);
  }
}

// Find selects a found button as it selects any other item.
TEST_F(DiagramTextTest, FindSelectsAButtonPlacedByTheVariable) {
  Solved("x = 2\n");
  TDiagramButton b;
  b.Kind = dbCalculate;
  b.Bounds = {20, 20, 100, 45};
  // A button has no item text to search; the variable it refers to is what Find matches.
  b.XVar = static_cast<int16_t>(VarNo("x"));
  Diagram().Buttons.push_back(b);
  // The button is put straight into the list, which cannot touch this flag, so it is cleared by
  // hand.
  Diagram().Empty = false;
  DiagramTestSeams().AskFindVariable = [] { return std::string("X"); };
  DiagramFind();
  FlushEvents();
  ASSERT_EQ(DiagramFoundItems().size(), 1u);
  EXPECT_EQ(Diagram().Buttons[0].Selected, 1);
}

TEST_F(DiagramTextTest, FindInAChildWindowMovesTheToolBarOffTheItem) {
  Solved("T = 300\ny = 2*T + 1\n");
  // The output is placed on level 1, the window behind this hot area, so Find has to bring up the
  // child window and not the main one.
  Diagram().AddHotArea("Heater", TSmallRect{300, 10, 360, 60}, 0);
  TDiagramTextRec& out = Diagram().NewText("", dkOutput, 1);
  out.VarIndex = static_cast<int16_t>(VarNo("y"));
  // Not drawn yet: its size is measured when it is shown.
  out.Bounds = TSmallRect{20, 20, 9999, 9999};
  // The child window keeps its tool bar near its top left, over the output
  // (but clear of its first 20 pixels).
  ASSERT_NE(Diagram().WindowOfLevel(1), nullptr);
  Diagram().WindowOfLevel(1)->ToolBar = TSmallRect{45, 10, 45, 10};
  DiagramTestSeams().AskFindVariable = [] { return std::string("y"); };
  DiagramFind();
  FlushEvents();
  ASSERT_EQ(DiagramFoundItems().size(), 1u);
  TDiagramForm* child = OpenHotAreaWindow(0);
  ASSERT_NE(child, nullptr);
  ASSERT_TRUE(child->EditMode());
  QWidget* bar = child->Editor().ToolBar();
  // isHidden asks only whether the bar itself was hidden, so the answer does not depend on whether
  // its parent windows are on screen.
  ASSERT_FALSE(bar->isHidden());
  QWidget* client = bar->parentWidget();
  const TSmallRect& b = Diagram().Texts[0].Bounds;
  // The corner of 9999 must have been replaced by a measured one, or the rectangles compared below
  // would mean nothing.
  ASSERT_NE(b.Right, 9999);
  // Guards the test itself: if the output ended left of the bar, the bar could stay where it was
  // and the check below would pass without any move.
  ASSERT_GT(b.Right, 45 + 2);  // the output reaches under the bar's old place
  // The bounds count from the drawing surface and the bar's geometry from its parent, so the item
  // is mapped into the parent before the two are compared.
  const QRect item(child->Surface()->mapTo(client, QPoint(b.Left, b.Top)),
                   QSize(b.Right - b.Left, b.Bottom - b.Top));
  EXPECT_FALSE(bar->geometry().intersects(item)) << "the found item stays in view";
  EXPECT_TRUE(QRect(QPoint(0, 0), client->size()).contains(bar->geometry()));
  // The place is the window's tool bar place from now on.
  const TDiagramWindowState* w = Diagram().WindowOfLevel(1);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->ToolBar.Left, bar->x());
  EXPECT_EQ(w->ToolBar.Top, bar->y());
}

TEST_F(DiagramTextTest, SearchFindOfTheFrameFindsInTheActiveDiagram) {
  Solved("T = 300\ny = 2*T + 1\n");
  TDiagramTextRec& out = Diagram().NewText("", dkOutput, 0);
  out.VarIndex = static_cast<int16_t>(VarNo("T"));
  Diagram().Empty = false;
  DiagramForm()->Show();
  FlushEvents();
  // The frame's Find goes to the active child window, so the diagram has to be that window first.
  ASSERT_EQ(frame->ActiveChild(), DiagramForm());
  int asked = 0;
  DiagramTestSeams().AskFindVariable = [&asked] {
    ++asked;
    return std::string("t");
  };
  Trigger("Find1");
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Diagram().Texts[0].Selected, 1);
  // Cleared by hand, so that the check after Next proves a new selection and not the one Find
  // left.
  Diagram().Texts[0].Selected = 0;
  Trigger("Next1");
  EXPECT_EQ(Diagram().Texts[0].Selected, 1) << "Next shows the one item again";
}

TEST_F(DiagramTextTest, AnEmbeddedPlotTakesThePictureOfItsPlotAndLeavesThePlotWindowAsItWas) {
  for (const char* s : {"UNITS C KPA MASS KJ", "PROPPLOT STEAM TS 2 100 1000 1 0.5 DOQLINES",
                        "PROPPLOT R134A PH 2 0 40 1 1.1 DOQLINES"}) {
    bool matched = false;
    // Reset before each statement, so that an error reported below comes from that statement.
    kov::Run.ErrorCode = 0;
    kov::ExecuteMacroStatement(s, matched, false);
    ASSERT_EQ(kov::Run.ErrorCode, 0) << s;
  }
  ASSERT_EQ(Plots.Count(), 2);
  TPlotForm* plots = ShowPlotWindow();
  ASSERT_NE(plots, nullptr);
  plots->RebuildTabs(false);
  // The first plot is shown while the object is linked to the second, so making the picture needs
  // the plot that is not on view.
  plots->SelectTab(0);
  TDiagramObject picture;
  picture.Rec.Kind = 3;
  // Plots are counted from 1 here and tabs from 0, so this is the plot on tab 1.
  picture.Rec.LinkedPlot = 2;
  // Filler bytes that must be replaced by the new picture; the other object has no linked plot and
  // must keep its own.
  picture.Rec.Picture = {1, 2, 3};
  Diagram().Objects().push_back(picture);
  TDiagramObject other;
  other.Rec.Kind = 3;
  other.Rec.Picture = {4, 5};
  Diagram().Objects().push_back(other);
  UpdateDiagPlots();
  EXPECT_EQ(plots->TabBar()->currentIndex(), 0) << "the plot window shows what it showed";
  const std::vector<uint8_t>& made = Diagram().Objects()[0].Rec.Picture;
  const std::string svg(made.begin(), made.end());
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_EQ(Diagram().Objects()[1].Rec.Picture, (std::vector<uint8_t>{4, 5})) << "a plain picture stays";
  // The pictures are compared without their description, which carries the
  // time they were made (a minute may turn between the renders).
  auto drawing = [](QByteArray picture) {
    const int from = picture.indexOf("<desc>");
    const int to = picture.indexOf("</desc>");
    if (from >= 0 && to > from) picture.remove(from, to - from);
    return picture;
  };
  plots->SelectTab(1);
  // Renders the plot on the selected tab, so SelectTab has to come first each time.
  const QByteArray second = drawing(RenderPlotSvg(*plots, 1.0L, true));
  plots->SelectTab(0);
  const QByteArray first = drawing(RenderPlotSvg(*plots, 1.0L, true));
  EXPECT_EQ(drawing(QByteArray(svg.data(), static_cast<int>(svg.size()))), second) << "the picture of plot 2";
  // Guards the comparison above: if both plots drew alike, a picture of the wrong plot would pass.
  EXPECT_NE(second, first);
}

TEST_F(DiagramTextTest, WithThreeItemsSelectedOnlyTheColourChanges) {
  TDiagramForm* window = Solved("T = 300\n");
  ASSERT_NE(window, nullptr);
  // NewText returns the new item itself, so it can be marked as selected at once.
  for (const char* t : {"a", "b", "c"}) Diagram().NewText(t, dkText, 0).Selected = 1;
  Diagram().Texts[1].FontSize = 20;
  Diagram().NewText("d", dkText, 0);
  DiagramTestSeams().ExecDiagramText = [](TDiagTextDlg& d) {
    EXPECT_TRUE(d.MultiEdit);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Change Selected Diagram Text Items"));
    // The seam runs without the dialog being shown, so isVisible would be false for every widget.
    // isVisibleTo tells whether the list would appear if the dialog were shown.
    EXPECT_FALSE(d.ListBox1->isVisibleTo(&d));
    d.SetTextColor(0x0000FF);
    d.OKBtn->click();
    return d.result();
  };
  // Opened on item 2, yet the colour goes to all three selected items.
  ASSERT_TRUE(ExecTextItemDialog(*window, 2, QPoint()));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Diagram().Texts[static_cast<size_t>(i)].TextColor, 0x0000FFu) << i;
  EXPECT_EQ(Diagram().Texts[1].FontSize, 20) << "each keeps its size";
  EXPECT_EQ(Diagram().Texts[3].TextColor, 0u) << "an item not selected keeps its colour";
  EXPECT_EQ(Diagram().Texts[0].Text, "a");
}

// An input's strings file is named in the diagram's text: the strings dialog
// shows that name, letter for letter, and the lines of that file, also where
// the text's bytes are UTF-8 of another name (there a file of other lines).
TEST_F(DiagramTextTest, TheStringsDialogShowsTheFileTheItemNames) {
  TDiagramForm* window = Solved("s$ = 'Right'\n");
  ASSERT_NE(window, nullptr);
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string folder = ToFileName(dir.path()) + "/";
  // The byte pairs C3 A9 and DF B2 are two characters each in a single-byte code page, but also
  // one valid character each in UTF-8, so a reader that guesses UTF-8 would look for another file.
  for (const char* name : {"\xC3\xA9.txt", "Ma\xDF\xB2.txt"}) {
    SCOPED_TRACE(name);
    // The stream is a temporary and closes at the end of the statement, so the lines are on disk
    // before the dialog reads them.
    std::ofstream(folder + TextFileName(name), std::ios::binary) << "Right\nLeft\n";
    // The decoy, named by the raw bytes. If it were opened, the list would be "Other".
    std::ofstream(folder + name, std::ios::binary) << "Other\n";
    // Each round starts empty, so the item is at index 0 when the dialog is opened on it.
    Diagram().Clear();
    TDiagramTextRec& item = Diagram().NewText("", dkInput, 0);
    item.VarIndex = static_cast<int16_t>(VarNo("s$"));
    item.HasDropDown = true;
    // The item holds the number of a string constant and not the name itself.
    item.StringsFile = static_cast<int16_t>(AddStringConstant(folder + name));
    QString shown;
    std::vector<std::string> strings;
    const auto savedStrings = DiagramTestSeams().ExecDiagramStrings;
    // Captures the locals of this round by reference, so the seam is put back before the round
    // ends.
    DiagramTestSeams().ExecDiagramStrings = [&](TGetDiagramStrings& d) {
      shown = d.FileNameEdit->text();
      strings = d.Strings();
      return static_cast<int>(QDialog::Rejected);
    };
    DiagramTestSeams().ExecDiagramText = [](TDiagTextDlg& d) {
      // Opens the strings dialog from inside the text dialog, so the function above runs before
      // this one returns.
      d.EditButtonClick();
      return static_cast<int>(QDialog::Rejected);
    };
    ExecTextItemDialog(*window, 0, QPoint(-1, -1));
    DiagramTestSeams().ExecDiagramStrings = savedStrings;
    EXPECT_EQ(shown, FromEngineText(folder + name));
    EXPECT_EQ(strings, (std::vector<std::string>{"Right", "Left"}));
  }
}
