// The report window as the user meets it: created at start-up and shown from
// the Windows menu, typing and the tool bar, a field that follows a Solve,
// the ruler, hidden text, saving and reading the report with the document,
// export and import, dropped files, links, and printing to a PDF file.
#include <sys/stat.h>
#include <gtest/gtest.h>

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPrinter>
#include <QSpinBox>
#include <QTextBlock>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include <fstream>
#include <functional>

#include "FrameTest.h"
#include "TypedText.h"
#include "app/PrintJob.h"
#include "core/ui/PrintDevice.h"
#include "PdfText.h"
#include "PrintEndLine.h"
#include "TestTempFolder.h"
#include "app/CommandState.h"
#include "app/DocumentFile.h"
#include "app/ui/MainFrame.h"
#include "app/ui/ProgramStart.h"
#include "core/Problems.h"
#include "core/ui/ChildForm.h"
#include "core/ui/CompilingDialogs.h"
#include "core/RunState.h"
#include "core/UserInterface.h"
#include "core/WindowTable.h"
#include "core/WorkspaceState.h"
#include "platform/TextCodec.h"
#include "views/LatexReport.h"
#include "views/LatexSections.h"
#include "views/LatexSettings.h"
#include "views/ReportWindowModel.h"
#include "views/ui/EquationForm.h"
#include "views/ui/ReportForm.h"
#include "views/ui/SetTabsDlg.h"
#include "views/ui/ReportRichText.h"

using namespace kov;

// The window system's way in for a key: shortcuts first, as a key typed by
// the user meets them (exported by Qt for its own test library).
bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                  const QString& text, bool autorep, ushort count);

namespace {

// A key pressed on W as the user presses it: a shortcut that takes it ends
// it, otherwise W gets the key.
void KeyClick(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods) {
  const QString text = mods & Qt::ControlModifier ? QString(QChar((key - Qt::Key_A + 1) & 0x1F)) : QString();
  if (qt_sendShortcutOverrideEvent(w, 0, key, mods, text, false, 1)) return;
  QKeyEvent press(QEvent::KeyPress, key, mods, text);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, mods, text);
  QApplication::sendEvent(w, &release);
}

using kovtest::FlushEvents;

std::string FileText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ReportWindowTest : public kovtest::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    eq = dynamic_cast<TEquationForm*>(WindowInSlot(wsEquations));
    report = dynamic_cast<TReportForm*>(WindowInSlot(wsReport));
    ASSERT_NE(report, nullptr) << "the report window is made at start-up";
    edit = report->ReportEdit();
  }
  void TearDown() override {
    FrameTest::TearDown();
    // The document a test opened goes with its frame.
    Commands.Document.Reset();
  }
  void Solve(const std::string& text) {
    eq->SetText(text);
    ASSERT_TRUE(kovtest::RunItem(frame, "Solve1"));
  }
  int VarNumber(const std::string& name) {
    TProblemRec* p = Workspace.MainProblem;
    for (int i = 1; p && i <= p->Model.VariableCount; ++i)
      if (p->Var(i) && p->Var(i)->Name == name) return i;
    return 0;
  }
  void Type(const QString& text) {
    edit->setFocus();
    for (QChar c : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(edit, &press);
    }
  }

  THeadlessInterface ui;
  THeadlessInterface& Interface() override { return ui; }
  TEquationForm* eq = nullptr;
  TReportForm* report = nullptr;
  TReportEdit* edit = nullptr;
  kovtest::TTempFolder folder{"report"};
};

// The report keeps Windows-1252 and the Greek letters (in the Symbol font):
// typed accents, the euro sign and an Omega get no word; an emoji, which
// becomes "?", is said once for the window.
TEST_F(ReportWindowTest, TypedCharactersItCannotKeepAreSaidOnce) {
  ASSERT_TRUE(kovtest::RunItem(frame, "ReportWindow1"));
  const size_t before = Interface().Shown.size();
  kovtest::TypeText(edit, kovtest::KeptText() + kovtest::Omega() + QString::fromUtf8("\xCE\xB1"));
  EXPECT_TRUE(kovtest::UnkeptWarnings(Interface().Shown, before).empty());
  kovtest::TypeText(edit, kovtest::Emoji() + kovtest::OWithDoubleAcute());
  const std::vector<std::string> said = kovtest::UnkeptWarnings(Interface().Shown, before);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("(U+1F600)"), std::string::npos) << said[0];
  EXPECT_NE(said[0].find("report texts"), std::string::npos) << said[0];
}

TEST_F(ReportWindowTest, ShownFromTheMenuAndFieldFollowsSolve) {
  EXPECT_FALSE(report->isVisible());
  ASSERT_TRUE(kovtest::RunItem(frame, "ReportWindow1"));
  EXPECT_TRUE(report->IsShown());
  EXPECT_EQ(report->windowTitle(), QStringLiteral("Report Window"));

  Solve("T_1 = 2 * 150\ny = 5");
  const int t = VarNumber("T_1");
  ASSERT_GT(t, 0);
  Workspace.MainProblem->Var(t)->Units = "K";
  Type(QStringLiteral("Result: "));
  edit->InsertValueField(rfNameValueUnits, t, true);
  Type(QStringLiteral("end"));
  EXPECT_EQ(edit->ExportText(), "Result: T1=300 [K]  end");
  EXPECT_FALSE(Workspace.DocumentSaved) << "typing changes the document";

  Solve("T_1 = 2 * 200\ny = 5");
  report->FormActivate();
  EXPECT_EQ(edit->ExportText(), "Result: T1=400 [K]  end");
  // The caret in the field shows its hover text in the last status panel.
  QTextCursor c = edit->textCursor();
  c.setPosition(10);
  edit->setTextCursor(c);
  EXPECT_EQ(report->Panels[3]->text(), QStringLiteral(" T_1 = 400 [K]"));
  EXPECT_EQ(report->Panels[0]->text(), QStringLiteral(" Line:   1   Col:  11"));
}

TEST_F(ReportWindowTest, ToolBarFormatsTheSelectionAndFollowsIt) {
  edit->setPlainText(QStringLiteral("plain words"));
  QTextCursor c = edit->textCursor();
  c.setPosition(0);
  c.setPosition(5, QTextCursor::KeepAnchor);
  edit->setTextCursor(c);
  EXPECT_TRUE(report->CutButton->isEnabled());
  report->BoldButton->trigger();
  report->ColorBox->setCurrentIndex(2);
  report->ColorBoxChange(2);
  report->SuperscriptBtn->trigger();
  QTextCursor at(edit->document());
  at.setPosition(2);
  EXPECT_EQ(at.charFormat().fontWeight(), QFont::Bold);
  EXPECT_EQ(at.charFormat().foreground().color(), QColor(0xFF, 0, 0));
  EXPECT_EQ(at.charFormat().verticalAlignment(), QTextCharFormat::AlignSuperScript);
  at.setPosition(8);
  EXPECT_NE(at.charFormat().fontWeight(), QFont::Bold) << "only the selection";
  // A caret in the bold text presses Bold; elsewhere it is released.
  c.setPosition(3);
  edit->setTextCursor(c);
  EXPECT_TRUE(report->BoldButton->isChecked());
  EXPECT_FALSE(report->CutButton->isEnabled());
  c.setPosition(9);
  edit->setTextCursor(c);
  EXPECT_FALSE(report->BoldButton->isChecked());
  // The dashed line of the font list is refused with a beep.
  const int beeps = ui.BeepCount;
  const QString face = report->FontName->currentText();
  report->FontNameChange(report->FontName->itemText(4));
  EXPECT_EQ(ui.BeepCount, beeps + 1);
  EXPECT_EQ(report->FontName->currentText(), face);
  // Centre the paragraph.
  report->CenterAlign->trigger();
  EXPECT_EQ(edit->textCursor().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  EXPECT_TRUE(report->CenterAlign->isChecked());
}

// The size box applies a size when the user is done typing it, and refuses
// one that is no whole number: "14,5" and "14.5" were 145 points (the comma
// or point taken as a grouping character), and each keystroke was applied.
TEST_F(ReportWindowTest, TheSizeBoxTakesWholeSizesWhenTheUserIsDone) {
  edit->setPlainText(QStringLiteral("plain words"));
  QTextCursor c = edit->textCursor();
  c.setPosition(0);
  c.setPosition(5, QTextCursor::KeepAnchor);
  edit->setTextCursor(c);
  QTextCursor at(edit->document());
  at.setPosition(2);
  const qreal before = at.charFormat().fontPointSize() > 0 ? at.charFormat().fontPointSize()
                                                          : edit->document()->defaultFont().pointSizeF();
  auto typeSize = [&](const QString& text, bool enter) {
    report->FontSize->setFocus();
    report->FontSize->selectAll();
    for (QChar ch : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(report->FontSize, &press);
    }
    if (enter) KeyClick(report->FontSize, Qt::Key_Return, Qt::NoModifier);
    FlushEvents();
  };
  auto sizeAt = [&] {
    QTextCursor p(edit->document());
    p.setPosition(2);
    return p.charFormat().fontPointSize() > 0 ? p.charFormat().fontPointSize()
                                              : edit->document()->defaultFont().pointSizeF();
  };
  for (const QString& bad : {QStringLiteral("14,5"), QStringLiteral("14.5"), QStringLiteral("1x")}) {
    SCOPED_TRACE(bad.toStdString());
    ui.Shown.clear();
    edit->setTextCursor(c);
    typeSize(bad, true);
    EXPECT_DOUBLE_EQ(sizeAt(), before) << "the text keeps its size";
    ASSERT_EQ(ui.Shown.size(), 1u);
    EXPECT_NE(ui.Shown.back().find("is not a valid integer value"), std::string::npos) << ui.Shown.back();
  }
  edit->setTextCursor(c);
  typeSize(QStringLiteral("20"), false);
  EXPECT_DOUBLE_EQ(sizeAt(), before) << "nothing is applied while the user types";
  KeyClick(report->FontSize, Qt::Key_Return, Qt::NoModifier);
  FlushEvents();
  EXPECT_DOUBLE_EQ(sizeAt(), 20.0);
}

// An empty report's paragraph has stops at 24 and 100 points (0.33 and
// 1.39 inches in the Set Tab Positions dialog), also once the report was
// emptied again by New or by reading a document without a report.
TEST_F(ReportWindowTest, EmptyReportStartsWithItsTwoTabStops) {
  struct Case {
    const char* name;
    std::function<void()> empty;
  };
  const std::vector<Case> cases = {
      {"New", [&] { report->FileNew(); }},
      {"document without a report", [&] {
         Workspace.Document.ReportText.clear();
         report->LoadText();
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    edit->setPlainText(QStringLiteral("text"));
    QTextCursor c(edit->document());
    TRichParagraph other;
    other.Tabs = {1440};
    ApplyParagraph(c, other);
    k.empty();
    edit->setTextCursor(QTextCursor(edit->document()));
    TSetTabsDlg dlg(edit);
    ASSERT_EQ(dlg.ListBox1->count(), 2);
    EXPECT_EQ(dlg.ListBox1->item(0)->text(), QStringLiteral("0.33"));
    EXPECT_EQ(dlg.ListBox1->item(1)->text(), QStringLiteral("1.39"));
    EXPECT_FALSE(edit->document()->isUndoAvailable()) << "nothing the user did to undo";
  }
}

TEST_F(ReportWindowTest, RulerFollowsTheParagraphAndDraggingSetsIt) {
  report->Show();
  FlushEvents();
  edit->setPlainText(QStringLiteral("one\ntwo"));
  QTextCursor c(edit->document());
  TRichParagraph p;
  p.LeftIndent = 1080;  // 54 pt
  p.FirstIndent = -360;
  p.Tabs = {480};
  ApplyParagraph(c, p);
  edit->setTextCursor(c);
  report->SelectionChange();
  const TRulerMarks want = RulerMarks(TParagraphLayout{36, 18, 0, {24}}, report->Ruler->width());
  EXPECT_EQ(report->Ruler->Marks, want);
  // Drag the marker of the other lines 24 px to the right (18 pt): the first
  // line stays, the other lines move.
  const int y = report->Ruler->height() - 3;
  auto mouse = [&](QEvent::Type type, int x) {
    QMouseEvent e(type, QPointF(x, y), report->Ruler->mapToGlobal(QPointF(x, y)), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(report->Ruler, &e);
  };
  const int centre = want.LeftInd + TReportRuler::MarkerHalf;
  mouse(QEvent::MouseButtonPress, centre);
  mouse(QEvent::MouseMove, centre + 24);
  mouse(QEvent::MouseButtonRelease, centre + 24);
  const TRichParagraph now = ParagraphOfBlock(edit->textCursor().blockFormat());
  EXPECT_EQ(now.LeftIndent + now.FirstIndent, 720) << "first line still at 36 pt";
  EXPECT_EQ(now.LeftIndent, 72 * 20) << "other lines at 72 pt";
  c.movePosition(QTextCursor::NextBlock);
  EXPECT_EQ(ParagraphOfBlock(c.blockFormat()).LeftIndent, 0) << "the next paragraph is not touched";
}

TEST_F(ReportWindowTest, HiddenMarkersShownStruckOutAndHiddenAgain) {
  Solve("x = 42");
  edit->InsertValueField(rfNameValue, VarNumber("x"), false);
  EXPECT_EQ(edit->ExportText(), "x=42");
  report->ShowHideHiddenBtn->trigger();
  EXPECT_TRUE(report->ShowHideHiddenBtn->isChecked());
  EXPECT_EQ(edit->ExportText(), "##06_1_x=42##99");
  report->ShowHideHiddenBtn->trigger();
  EXPECT_FALSE(report->ShowHideHiddenBtn->isChecked());
  EXPECT_EQ(edit->HoverText(1), " x = 42") << "the field is a field again";
  EXPECT_EQ(ReportPlainForExport(edit->RichText()), "x=42\n");
}

// A character beyond the first plane (an emoji: two UTF-16 units) is one
// character of the report's text, as the program's text keeps it ("?"),
// not two; the field after it keeps its place.
TEST_F(ReportWindowTest, AnEmojiIsOneCharacterOfTheReportsText) {
  Solve("x = 42");
  edit->insertPlainText(QString::fromUtf8("a\xF0\x9F\x98\x80" "b \xC3\xA9 "));
  edit->InsertValueField(rfNameValue, VarNumber("x"), false);
  EXPECT_EQ(ReportPlainForExport(edit->RichText()), "a?b \xE9 x=42\n");
  EXPECT_EQ(edit->ExportText(), "a?b \xE9 x=42");
}

TEST_F(ReportWindowTest, ReportTravelsWithTheDocument) {
  Solve("T_1 = 300 [K]\nq = 2*T_1");
  edit->setPlainText(QStringLiteral("Heat: "));
  edit->moveCursor(QTextCursor::End);
  edit->InsertValueField(rfNameValueUnits, VarNumber("T_1"), true);
  QTextCursor c = edit->textCursor();
  c.insertText(QStringLiteral("bold"), [] {
    QTextCharFormat f;
    f.setFontWeight(QFont::Bold);
    return f;
  }());
  const std::string file = (folder / "r.KOV").string();
  SaveDocument(file, false, false, false);
  ASSERT_TRUE(Workspace.DocumentSaved);

  ASSERT_TRUE(kovtest::RunItem(frame, "New1"));
  EXPECT_TRUE(edit->document()->isEmpty()) << "File New empties the report";
  ASSERT_TRUE(frame->ReadaFile(file));
  EXPECT_EQ(edit->ExportText(), "Heat: T1=300 [K]  bold");
  EXPECT_TRUE(Workspace.DocumentSaved) << "loading the report is no change";
  ASSERT_EQ(edit->ValueFields.size(), 1u);
  QTextCursor b(edit->document());
  b.setPosition(edit->document()->characterCount() - 2);
  EXPECT_EQ(b.charFormat().fontWeight(), QFont::Bold);
  // The field read back still follows the solution.
  Solve("T_1 = 350 [K]\nq = 2*T_1");
  report->FormActivate();
  EXPECT_EQ(edit->ExportText(), "Heat: T1=350 [K]  bold");
}

// The LaTeX report takes the report as the window shows it: an edit made
// since the document was saved is in it, and a document that was never saved
// with its report (a plain text document) has its Report section all the same.
TEST_F(ReportWindowTest, TheLatexReportWritesTheTextTheWindowShows) {
  const auto reportSection = [] {
    TLatexDialogSettings s;
    LimitLatexSettingsToWorkspace(s);
    if (!s.IncludeReport) return std::string("<no report>");
    TLatexReportOptions o;
    o.IncludeReport = 1;
    TLatexWorkspaceSections sections(TLatexSectionChoices{}, (std::filesystem::temp_directory_path() / "r.tex").string());
    const std::string tex = LatexReportText(o, "", TLatexNames{}, sections);
    const size_t at = tex.find("\\subsection*{Report}");
    return at == std::string::npos ? std::string("<no report>") : tex.substr(at);
  };
  eq->SetText("x = 1");
  edit->setPlainText(QStringLiteral("Old first line\nSecond line"));
  SaveDocument((folder / "r.KOV").string(), false, false, false);
  edit->setPlainText(QStringLiteral("New first line\nSecond line"));
  std::string section = reportSection();
  EXPECT_NE(section.find("New first line"), std::string::npos) << section;
  EXPECT_EQ(section.find("Old first line"), std::string::npos) << section;

  Workspace.DocumentSaved = true;  // New asks nothing
  ASSERT_TRUE(kovtest::RunItem(frame, "New1"));
  ASSERT_TRUE(Workspace.Document.ReportText.empty());
  eq->SetText("x = 1");
  edit->setPlainText(QStringLiteral("Notes of a text document"));
  section = reportSection();
  EXPECT_NE(section.find("Notes of a text document"), std::string::npos) << section;
}

// A named pipe chosen to import is not opened (it would hold the program):
// the user is told what it is and the report stays as it was.
TEST_F(ReportWindowTest, ImportOfANamedPipeIsToldForWhatItIs) {
  edit->setPlainText(QStringLiteral("kept"));
  const std::string pipe = (folder / "pipe.rtf").string();
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  report->ChooseFile = [&pipe](bool) { return QString::fromStdString(pipe); };
  ui.Shown.clear();
  report->FileOpen();
  report->ChooseFile = nullptr;
  ASSERT_EQ(ui.Shown.size(), 1u);
  EXPECT_NE(ui.Shown[0].find("a named pipe"), std::string::npos) << ui.Shown[0];
  EXPECT_EQ(edit->ExportText(), "kept");
}

TEST_F(ReportWindowTest, ExportImportAndDroppedFiles) {
  Solve("v = 2.5 [m/s]");
  edit->setPlainText(QStringLiteral("Speed: "));
  edit->moveCursor(QTextCursor::End);
  edit->InsertValueField(rfValueUnits, VarNumber("v"), false);
  const QString rtf = QString::fromStdString((folder / "out.rtf").string());
  const QString txt = QString::fromStdString((folder / "out.txt").string());
  ASSERT_TRUE(report->ExportFile(rtf));
  ASSERT_TRUE(report->ExportFile(txt));
  EXPECT_EQ(FileText(folder / "out.txt"), "Speed: 2.5 [m/s]\n");
  const std::string r = FileText(folder / "out.rtf");
  EXPECT_EQ(r.rfind("{\\rtf", 0), 0u);
  EXPECT_EQ(r.find("##"), std::string::npos);
  EXPECT_EQ(RichTextToPlain(r), "Speed: 2.5 [m/s]");

  // Imported at the caret; of two dropped files only the first is taken.
  report->FileNew();
  edit->setPlainText(QStringLiteral("[]"));
  QTextCursor c = edit->textCursor();
  c.setPosition(1);
  edit->setTextCursor(c);
  ASSERT_TRUE(report->ImportFile(rtf));
  EXPECT_EQ(edit->ExportText(), "[Speed: 2.5 [m/s]]");
  // Dropped, the first file goes in at the caret too, not where the pointer
  // lets go (here over the start of the line).
  report->FileNew();
  edit->setPlainText(QStringLiteral("[]"));
  c = edit->textCursor();
  c.setPosition(1);
  edit->setTextCursor(c);
  QTextCursor start = edit->textCursor();
  start.setPosition(0);
  const QPoint over = edit->cursorRect(start).center();
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(txt), QUrl::fromLocalFile(rtf)});
  QDragEnterEvent enter(over, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(edit->viewport(), &enter);
  QDragMoveEvent move(over, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(edit->viewport(), &move);
  QDropEvent drop(over, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(edit->viewport(), &drop);
  EXPECT_TRUE(drop.isAccepted());
  EXPECT_EQ(edit->ExportText(), "[Speed: 2.5 [m/s]\n]") << "the text file alone, at the caret";

  // A folder that does not exist: reported, nothing written.
  const int shown = static_cast<int>(ui.Shown.size());
  EXPECT_FALSE(report->ExportFile(QString::fromStdString((folder / "no" / "x.rtf").string())));
  EXPECT_GT(static_cast<int>(ui.Shown.size()), shown);
}

// A "##" that is no value field stays, and so does the line after it,
// whatever underscores that line holds.
TEST_F(ReportWindowTest, ExportKeepsTheTextOfEveryLine) {
  edit->setPlainText(QStringLiteral("Total ## of runs\nsee T_1 here"));
  const QString rtf = QString::fromStdString((folder / "lines.rtf").string());
  const QString txt = QString::fromStdString((folder / "lines.txt").string());
  ASSERT_TRUE(report->ExportFile(txt));
  ASSERT_TRUE(report->ExportFile(rtf));
  EXPECT_EQ(FileText(folder / "lines.txt"), "Total ## of runs\nsee T_1 here\n");
  const std::string plain = RichTextToPlain(FileText(folder / "lines.rtf"));
  EXPECT_NE(plain.find("Total ## of runs"), std::string::npos) << plain;
  EXPECT_NE(plain.find("see T_1 here"), std::string::npos) << plain;
}

TEST_F(ReportWindowTest, EquationLinkShowsTheEquationsWindow) {
  eq->Hide();
  ASSERT_FALSE(eq->IsShown());
  edit->setPlainText(QStringLiteral("see \\\\KOV_EQUATIONS here"));
  report->RichEditUrlClick("\\\\KOV_EQUATIONS");
  EXPECT_TRUE(eq->IsShown());
}

// Text typed where a field ends (or inside it) takes the field's format; it
// must still be the user's text when the field is brought up to date.
TEST_F(ReportWindowTest, TypedTextBesideAFieldSurvivesTheRefresh) {
  struct Case {
    const char* what;
    bool blanks;   // the field is inserted with two blanks after it
    int caret;     // where "abc" is typed (-1: where the insertion left the caret)
    const char* after;  // the text once x is 43
  } cases[] = {
      {"right after a new field", false, -1, "43abc"},
      {"caret moved back to the field's end", true, 2, "43abc  "},
      {"at the start of the field", false, 0, "abc43"},
  };
  for (const Case& k : cases) {
    Solve("x = 42");
    report->FileNew();
    edit->InsertValueField(rfValue, VarNumber("x"), k.blanks);
    if (k.caret >= 0) {
      QTextCursor c = edit->textCursor();
      c.setPosition(k.caret);
      edit->setTextCursor(c);
    }
    Type(QStringLiteral("abc"));
    Solve("x = 43");
    report->FormActivate();
    EXPECT_EQ(edit->ExportText(), k.after) << k.what;
  }
  // Typed inside the field: a field is one unit, so the typing goes after it
  // and the field stays whole (not two fields with the typing between).
  struct Inside {
    const char* what;
    int from, to;  // caret or selection when "QQ" is typed
    const char* before, *after;  // the text once typed, and once x is 309.5
  } inside[] = {
      {"caret inside", 1, 1, "42QQ", "309.5QQ"},
      {"selection from inside the field", 1, 2, "QQ", "QQ"},
  };
  for (const Inside& k : inside) {
    Solve("x = 42");
    report->FileNew();
    Type(QStringLiteral("<>"));
    QTextCursor c = edit->textCursor();
    c.setPosition(1);
    edit->setTextCursor(c);
    edit->InsertValueField(rfValue, VarNumber("x"), false);
    c.setPosition(1 + k.from);
    c.setPosition(1 + k.to, QTextCursor::KeepAnchor);
    edit->setTextCursor(c);
    Type(QStringLiteral("QQ"));
    EXPECT_EQ(edit->ExportText(), std::string("<") + k.before + ">") << k.what;
    Solve("x = 309.5");
    report->FormActivate();
    EXPECT_EQ(edit->ExportText(), std::string("<") + k.after + ">") << k.what;
  }
}

// A units field of a variable that has no units yet is still a field: the
// units show once they are given.
TEST_F(ReportWindowTest, UnitsFieldOfAVariableWithoutUnitsShowsThemOnceGiven) {
  Solve("x = 42");
  report->FileNew();
  edit->InsertValueField(rfUnits, VarNumber("x"), false);
  Type(QStringLiteral("|"));
  EXPECT_EQ(edit->ExportText(), "|");
  Workspace.MainProblem->Var(VarNumber("x"))->Units = "kPa";
  report->FormActivate();
  EXPECT_EQ(edit->ExportText(), " [kPa]|");
}

// Moving between the frame's windows activates the report's sub-window,
// which is when its fields follow the last Solve.
TEST_F(ReportWindowTest, FieldsFollowTheSolveWhenTheSubWindowIsActivated) {
  report->Show();
  Solve("x = 42");
  edit->InsertValueField(rfNameValue, VarNumber("x"), false);
  eq->Show();
  FrameClientArea()->setActiveSubWindow(eq->SubWindow());
  FlushEvents();
  ASSERT_NE(FrameClientArea()->activeSubWindow(), report->SubWindow());
  Solve("x = 43");
  EXPECT_EQ(edit->ExportText(), "x=42") << "not yet activated";
  FrameClientArea()->setActiveSubWindow(report->SubWindow());
  FlushEvents();
  EXPECT_EQ(edit->ExportText(), "x=43");
}

// Ctrl+V asks what of the clipboard goes in, as the Paste command does;
// what is pasted after a field stays the user's text.
TEST_F(ReportWindowTest, PasteKeyAsksWhatOfTheClipboardGoesIn) {
  Solve("x = 42");
  edit->InsertValueField(rfValue, VarNumber("x"), false);
  QApplication::clipboard()->setText(QStringLiteral("abc"));
  struct Case {
    bool accept;
    const char* text;
  } cases[] = {{false, "42"}, {true, "42abc"}};
  for (const Case& k : cases) {
    bool asked = false;
    QTimer::singleShot(0, [&] {
      auto* d = qobject_cast<TPasteSpecialDlg*>(QApplication::activeModalWidget());
      asked = d != nullptr;
      if (!d) return;
      if (k.accept) d->BitBtn1Click();
      else d->reject();
    });
    KeyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(asked) << "accept " << k.accept;
    EXPECT_EQ(edit->ExportText(), k.text) << "accept " << k.accept;
  }
  Solve("x = 43");
  report->FormActivate();
  EXPECT_EQ(edit->ExportText(), "43abc");
}

// With nothing on the clipboard, or only what the report cannot take in
// (no text, no picture), Ctrl+V and the Paste command put nothing in and
// leave the report as it was.
TEST_F(ReportWindowTest, PasteOfAnEmptyOrForeignClipboardPutsNothingIn) {
  ASSERT_TRUE(kovtest::RunItem(frame, "ReportWindow1"));
  Type(QStringLiteral("kept"));
  struct Case {
    const char* what;
    std::function<void()> fill;
  };
  const Case cases[] = {
      {"an empty clipboard", [] { QApplication::clipboard()->clear(); }},
      {"no data at all", [] { QApplication::clipboard()->setMimeData(new QMimeData); }},
      {"only data of another program",
       [] {
         auto* m = new QMimeData;
         m->setData(QStringLiteral("application/x-other-program"), QByteArray("\x01\x02"));
         QApplication::clipboard()->setMimeData(m);
       }},
  };
  for (const Case& c : cases) {
    c.fill();
    KeyClick(edit, Qt::Key_V, Qt::ControlModifier);
    FlushEvents();
    EXPECT_EQ(edit->ExportText(), "kept") << c.what;
    c.fill();
    report->EditPaste();
    FlushEvents();
    EXPECT_EQ(edit->ExportText(), "kept") << c.what;
  }
}

// In the report, Ctrl+P prints the report and Ctrl+N empties it; elsewhere
// the frame's keys of the same letters still do their work.
TEST_F(ReportWindowTest, ReportKeysWinInTheReportAndFrameKeysElsewhere) {
  frame->showNormal();
  report->Show();
  frame->activateWindow();
  QApplication::setActiveWindow(frame);
  FlushEvents();
  int printed = 0;
  const QString pdf = QString::fromStdString((folder / "keys.pdf").string());
  report->ChoosePrinter = [&](QPrinter& p) {
    ++printed;
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(pdf);
    return true;
  };
  eq->SetText("x = 1");
  edit->setPlainText(QStringLiteral("report text"));
  FrameClientArea()->setActiveSubWindow(report->SubWindow());
  edit->setFocus();
  FlushEvents();
  KeyClick(edit, Qt::Key_P, Qt::ControlModifier);
  EXPECT_EQ(printed, 1);
  EXPECT_EQ(FileText(folder / "keys.pdf").rfind("%PDF", 0), 0u);
  KeyClick(edit, Qt::Key_N, Qt::ControlModifier);
  EXPECT_TRUE(edit->document()->isEmpty()) << "the report is emptied";
  EXPECT_EQ(eq->Text(), "x = 1") << "the document is not";

  eq->Show();
  FrameClientArea()->setActiveSubWindow(eq->SubWindow());
  eq->Memo()->setFocus();
  FlushEvents();
  Workspace.DocumentSaved = true;
  KeyClick(eq->Memo(), Qt::Key_N, Qt::ControlModifier);
  EXPECT_EQ(eq->Text(), "") << "the frame's New";
  EXPECT_EQ(printed, 1);
}

// A wider or narrower window moves the right indent's marker with the
// ruler's end: 6 px of text inset and round(6 pt * 4/3) = 8 px before it.
TEST_F(ReportWindowTest, RightIndentMarkerFollowsTheWidth) {
  report->Show();
  FlushEvents();
  for (int width : {900, 600}) {
    report->SubWindow()->resize(width, 420);
    FlushEvents();
    EXPECT_EQ(report->Ruler->Marks.RightInd, report->Ruler->width() - 14) << width;
  }
  EXPECT_LT(report->Ruler->width(), 700) << "the ruler follows the window";
}

TEST_F(ReportWindowTest, PrintsToAPdfFileWithoutAPrinter) {
  Solve("x = 1");
  QString text;
  for (int i = 0; i < 120; ++i) text += QStringLiteral("Line %1 of the report\n").arg(i);
  edit->setPlainText(text);
  const QString pdf = QString::fromStdString((folder / "report.pdf").string());
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  int jobPages = 0;
  ASSERT_TRUE(report->PrintTo(printer, &jobPages));
  const std::string bytes = FileText(folder / "report.pdf");
  ASSERT_GT(bytes.size(), 1000u);
  EXPECT_EQ(bytes.rfind("%PDF", 0), 0u);
  // 120 lines do not fit one page.
  size_t pages = 0;
  for (size_t k = bytes.find("/Type /Page"); k != std::string::npos; k = bytes.find("/Type /Page", k + 1))
    if (bytes.compare(k, 12, "/Type /Pages") != 0) ++pages;
  EXPECT_GE(pages, 2u);
  EXPECT_EQ(static_cast<size_t>(jobPages), pages) << "every page of the job is in the file";
  EXPECT_EQ(printer.docName(), QStringLiteral("KOV Report Window"));
  // Every line once, in order, cut between lines at the page ends.
  if (kovtest::HavePdfToText()) {
    const std::string printed = kovtest::PdfText(pdf);
    size_t at = 0;
    for (int i = 0; i < 120; ++i) {
      const std::string line = "Line " + std::to_string(i) + " of the report";
      const size_t found = printed.find(line, at);
      ASSERT_NE(found, std::string::npos) << line;
      at = found + line.size();
    }
    EXPECT_NE(printed.find("Page 2"), std::string::npos);
  }
}

// Printed inside a job, the report hands the job back the line its last
// line of text ended in.
TEST_F(ReportWindowTest, PrintingEndsOnTheLineTheReportEndedIn) {
  edit->setPlainText(QStringLiteral("one line of the report"));
  const QString pdf = QString::fromStdString((folder / "lines.pdf").string());
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  Commands.Print.Job = TPrintJobState{};
  TQtPrintDevice device(printer);
  ASSERT_TRUE(RunPrintJob(device, "report.kov", 1, [&](TQtPrintDevice&) {
    kovtest::ExpectPrintoutEndsOnItsLine([&] { return report->Print(); }, 3);
  }));
}

// The example document opens with its report window, whose fields follow
// the solution. With KOV_WRITE_EXAMPLES set the document is made anew from
// examples/report_tour.txt first.
TEST_F(ReportWindowTest, ExampleDocumentOpensWithItsReport) {
  const std::string example = std::string(KOV_EXAMPLES_DIR) + "/report_tour.KOV";
  if (qEnvironmentVariableIsSet("KOV_WRITE_EXAMPLES")) {
    std::ifstream in(std::string(KOV_EXAMPLES_DIR) + "/report_tour.txt", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    Solve(text);
    // Units shown in the report's fields, kept with the variables, set as
    // the Variable Information dialog sets them (no longer automatic).
    for (const auto& [name, units] : {std::pair{"T_2", "K"}, std::pair{"W_dot", "kW"}}) {
      TVariableRec* v = Workspace.MainProblem->Var(VarNumber(name));
      v->Units = units;
      v->AutoUnits = 0;
    }
    TRichText r;
    r.Fonts = {"Arial"};
    r.Colours = {0, 0x000080};
    TRichAttributes title, plain, head;
    title.Bold = true;
    title.Size = 32;
    title.Colour = 1;
    head.Bold = true;
    r.Append("Air compressor\r\n", title);
    r.Append("Air enters at 100 kPa and 300 K and leaves at six times the pressure.\r\n", plain);
    r.Append("\tquantity\tresult\r\n", head);
    r.Append("\toutlet temperature\t\r\n\tpower\t\r\n\tpressure ratio\t\r\n", plain);
    r.Append("Press F2 to solve again; the values above follow. \\\\KOV_SOLUTION shows the Solution window.", plain);
    TRichParagraph centred;
    centred.Align = 2;
    TRichParagraph table;
    table.Tabs = {360, 3600};
    r.Paragraphs = {centred, {}, table, table, table, table, {}};
    edit->SetRichText(r);
    // The fields at the ends of the table's lines.
    auto fieldAtEndOfBlock = [&](int block, int kind, const char* name) {
      QTextCursor c(edit->document()->findBlockByNumber(block));
      c.movePosition(QTextCursor::EndOfBlock);
      edit->setTextCursor(c);
      edit->InsertValueField(kind, VarNumber(name), false);
    };
    fieldAtEndOfBlock(3, rfNameValueUnits, "T_2");
    fieldAtEndOfBlock(4, rfNameValueUnits, "W_dot");
    fieldAtEndOfBlock(5, rfValue, "r_p");
    Workspace.WindowLayout.ActiveTag = 12;
    SaveDocument(example, false, false, false);
    ASSERT_TRUE(kovtest::RunItem(frame, "New1"));
  }
  ASSERT_TRUE(frame->OpenFileName(example));
  FlushEvents();
  EXPECT_TRUE(report->IsShown()) << "saved with the report on top";
  ASSERT_TRUE(kovtest::RunItem(frame, "Solve1"));
  report->FormActivate();
  const std::string shown = edit->ExportText();
  // T_2s = 300 * 6^(0.4/1.4) = 500.553 K; T_2 = 300 + 200.553/0.82 = 544.577 K;
  // W_dot = 0.5 * 1.005 * 244.577 = 122.900 kW.
  EXPECT_NE(shown.find("T2=544.6 [K]"), std::string::npos) << shown;
  EXPECT_NE(shown.find("W=122.9 [kW]"), std::string::npos) << shown;
  EXPECT_NE(shown.find("\tpressure ratio\t6"), std::string::npos) << shown;
}


// A link after emoji (two UTF-16 units each in the report, one character
// each to the engine that finds the link) is taken and selected whole.
TEST_F(ReportWindowTest, ALinkAfterEmojiIsTakenWhole) {
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
  edit->setPlainText(emoji + emoji + emoji + QStringLiteral(" see \\\\KOV_EQUATIONS here"));
  report->Show();
  kovtest::FlushEvents();
  std::string clicked;
  edit->OnURLClick = [&](const std::string& link) { clicked = link; };
  QTextCursor c(edit->document());
  c.setPosition(static_cast<int>(edit->toPlainText().indexOf(QStringLiteral("KOV"))));
  const QPoint at = edit->cursorRect(c).center() + QPoint(2, 0);
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent e(type, QPointF(at), QPointF(edit->viewport()->mapToGlobal(at)), Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(edit->viewport(), &e);
  }
  EXPECT_EQ(clicked, "\\\\KOV_EQUATIONS");
  EXPECT_EQ(edit->textCursor().selectedText(), QStringLiteral("\\\\KOV_EQUATIONS"));
}

// The rich text of the report window and of a diagram's formatted-text item
// keeps each character as one character: an emoji (two UTF-16 units)
// becomes one "?", so that the text after it keeps its place and its fields.
TEST(ReportRichTextOfDocument, AnEmojiIsOneCharacterOfTheText) {
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
  struct {
    QString typed;
    std::string kept;
  } cases[] = {
      {QStringLiteral("Flow ") + emoji + QStringLiteral(" end"), "Flow ? end"},
      {emoji + emoji + QString::fromUtf8(" \xC3\xA9"), "?? \xE9"},  // two emoji, then é
      {QStringLiteral("a") + QChar(0xD83D) + QStringLiteral("b"), "a?b"},  // a lone half stays one "?"
  };
  for (const auto& c : cases) {
    QTextDocument doc;
    doc.setPlainText(c.typed);
    EXPECT_EQ(RichTextOfDocument(&doc).PlainText(), c.kept) << c.typed.toStdString();
  }
}

}  // namespace
