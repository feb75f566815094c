// The diagram window's buttons, check boxes and radio groups as the user
// meets them: placed in the model, clicked in run mode, edited in their
// dialogs; the inputs file written by a save button and read back by a load
// button; a link button that starts a program named in a document.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>

#include <fstream>

#include "macro/MacroLoadProgram.h"
#include "macro/MacroRunner.h"
#include "app/DocumentFile.h"
#include "FrameTest.h"
#include "TypedText.h"
#include "platform/TextCodec.h"
#include "DialogWaits.h"
#include "app/CommandState.h"
#include "core/ProgramState.h"
#include "core/ui/AddHelpDlg.h"
#include "core/ui/TestSeams.h"
#include "compiler/VarTable.h"
#include "core/CompileStats.h"
#include "diagram/DiagramButtons.h"
#include "diagram/DiagramModel.h"
#include "diagram/ui/DiagramActions.h"
#include "diagram/ui/DiagramButtonDlgs.h"
#include "diagram/ui/DiagramControls.h"
#include "diagram/ui/DiagramTestSeams.h"
#include "diagram/DiagramValues.h"
#include "diagram/ui/DiagramForm.h"
#include "diagram/ui/DiagramInputEditor.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/TextUtil.h"
#include "core/Numbers.h"
#include "analysis/ui/UncertDlg.h"
#include "plot/PlotModel.h"
#include "plot/PlotRecords.h"
#include "plot/ui/PlotForm.h"
#include "plot/ui/PlotTestSeams.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"

using namespace kov;

namespace {

class DiagramControlsWindow : public kovtest::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    Diagram().Clear();
    form = DiagramForm();
    ASSERT_NE(form, nullptr);
    form->Show();
    Diagram().Shown = true;
    form->SetEditMode(false);
    // y follows x; the check box and the radio group set x.
    Type("y = 3*x + 1\n");
  }
  void TearDown() override {
    Diagram().Clear();
    Diagram().Shown = false;
    ForgetTypedLinkTargets();
    Plots.Reset();
    FrameTest::TearDown();
    Tables.Reset();
  }
  // The widgets made from the model (as the window's next paint makes them).
  void Sync() {
    form->Controls().Sync();
    kovtest::FlushEvents();
  }
  static Extended Value(const std::string& name) {
    const int n = VarNo(name);
    return n > 0 ? Workspace.MainProblem->Var(n)->Value : BlankValue;
  }
  static TDiagramButton MakeButton(uint8_t kind, int16_t left, int16_t top) {
    TDiagramButton b;
    b.Kind = kind;
    b.Caption = "Go";
    b.Bounds = {left, top, static_cast<int16_t>(left + 80), static_cast<int16_t>(top + 25)};
    return b;
  }
  static TDiagramCheckBox MakeCheckBox(uint8_t execute) {
    TDiagramCheckBox c;
    c.Caption = "Fast pump";
    c.UncheckedText = "x = 2";
    c.CheckedText = "x = 5";
    c.ExecuteOnChange = execute;
    c.Left = 20;
    c.Top = 80;
    return c;
  }
  // An input item of variable Var showing Value, and an output of Out with
  // one decimal; the window is painted once so that it knows their places.
  void InputAndOutput(const std::string& var, const std::string& value, const std::string& out) {
    TDiagramTextRec& in = Diagram().NewText("", dkInput, 0);
    in.VarIndex = static_cast<int16_t>(VarNo(var));
    in.Text = value;
    in.Value = std::stold(value);
    in.ShowUnits = 0;
    Workspace.MainProblem->Var(VarNo(var))->Value = in.Value;
    Workspace.MainProblem->Var(VarNo(out))->Format = MakeFormat(fkFixed, 1);
    TDiagramTextRec& o = Diagram().NewText("", dkOutput, 0);
    o.VarIndex = static_cast<int16_t>(VarNo(out));
    o.ShowUnits = 0;
    o.Bounds.Top = 60;
    o.Bounds.Bottom = 80;
    form->Surface()->grab();
  }
  // Opens the editor over input item 0 and types Text into it, not yet committed.
  QLineEdit* TypeWithoutEnter(const QString& text) {
    form->LoadShow(0);
    QLineEdit* edit = form->Inputs().Editor();
    edit->setText(text);
    return edit;
  }
  TDiagramForm* form = nullptr;
};

}  // namespace

TEST_F(DiagramControlsWindow, CalculateButtonSolvesTheDocument) {
  Diagram().CheckBoxes.push_back(MakeCheckBox(0));
  Diagram().Buttons.push_back(MakeButton(dbCalculate, 30, 20));
  Sync();
  QAbstractButton* button = form->Controls().ButtonWidget(0);
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->isVisibleTo(form->Surface()));
  EXPECT_EQ(button->geometry(), QRect(30, 20, 80, 25));
  EXPECT_EQ(button->text(), QStringLiteral("Go"));
  button->click();
  kovtest::FlushEvents();
  // The unchecked box gives x = 2: y = 3*2 + 1 = 7.
  EXPECT_TRUE(Workspace.SolutionAvailable);
  EXPECT_NEAR(static_cast<double>(Value("y")), 7.0, 1e-12);
}

TEST_F(DiagramControlsWindow, TabGoesFromTheLastInputToTheButtonsAndBack) {
  Trigger("CheckFormat1");
  ASSERT_GT(VarNo("x"), 0);
  InputAndOutput("x", "1", "y");
  Diagram().CheckBoxes.push_back(MakeCheckBox(0));
  Diagram().Buttons.push_back(MakeButton(dbCalculate, 30, 120));
  Sync();
  QAbstractButton* button = form->Controls().ButtonWidget(0);
  ASSERT_NE(button, nullptr);
  form->Inputs().CurrentInput = 0;
  form->LoadShow(0);
  ASSERT_TRUE(form->Inputs().Editor()->isVisible());
  form->RespondtoTabKey();
  EXPECT_EQ(form->Surface()->focusWidget(), button) << "from the last input to the first button";
  form->RespondtoTabKey();
  EXPECT_EQ(form->Inputs().CurrentInput, 0) << "from the last button to the first input, past the check box";
  EXPECT_TRUE(form->Inputs().Editor()->isVisible());
}

TEST_F(DiagramControlsWindow, CheckBoxClickChangesTheStatementsAndUpdates) {
  Diagram().CheckBoxes.push_back(MakeCheckBox(1));
  Diagram().Buttons.push_back(MakeButton(dbCalculate, 30, 20));
  Sync();
  QCheckBox* box = form->Controls().CheckBoxWidget(0);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text(), QStringLiteral("Fast pump"));
  EXPECT_FALSE(box->isChecked());
  EXPECT_GT(Diagram().CheckBoxes[0].Width, 0) << "sized to its caption";
  box->click();
  kovtest::FlushEvents();
  EXPECT_EQ(Diagram().CheckBoxes[0].Checked, 1);
  EXPECT_TRUE(box->isChecked());
  // Execute on change: the quick update took x = 5 and solved y = 16.
  EXPECT_NEAR(static_cast<double>(Value("y")), 16.0, 1e-12);
  // A Solve afterwards takes the checked statements too.
  form->Controls().ButtonWidget(0)->click();
  kovtest::FlushEvents();
  EXPECT_NEAR(static_cast<double>(Value("y")), 16.0, 1e-12);

  // In edit mode the mouse belongs to the editor: the box lets it through
  // and a click changes nothing.
  form->SetEditMode(true);
  Sync();
  EXPECT_TRUE(box->testAttribute(Qt::WA_TransparentForMouseEvents));
  box->click();
  kovtest::FlushEvents();
  EXPECT_EQ(Diagram().CheckBoxes[0].Checked, 1);
  EXPECT_TRUE(box->isChecked());
}

TEST_F(DiagramControlsWindow, RadioGroupChoiceIsKeptAndSolved) {
  TDiagramRadioGroup g;
  g.Caption = "Pump";
  g.Buttons = {"slow", "fast", "off"};
  g.ButtonTexts = {"x = 1", "x = 4", "x = 0"};
  g.Columns = 2;
  g.ExecuteOnChange = 1;
  g.Left = 150;
  g.Top = 60;
  Diagram().RadioGroups.push_back(g);
  Sync();
  QGroupBox* group = form->Controls().RadioGroupWidget(0);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->title(), QStringLiteral("Pump"));
  EXPECT_EQ(group->geometry(), QRect(150, 60, 457, 100));
  const QList<QRadioButton*> buttons = group->findChildren<QRadioButton*>();
  ASSERT_EQ(buttons.size(), 3);
  QRadioButton* fast = nullptr;
  for (QRadioButton* r : buttons)
    if (r->text() == QStringLiteral("fast")) fast = r;
  ASSERT_NE(fast, nullptr);
  EXPECT_FALSE(fast->isChecked());
  fast->click();
  kovtest::FlushEvents();
  EXPECT_EQ(Diagram().RadioGroups[0].Chosen, 1);
  EXPECT_NEAR(static_cast<double>(Value("y")), 13.0, 1e-12) << "3*4 + 1";

  // Picking a button while editing puts the stored choice back.
  form->SetEditMode(true);
  Sync();
  for (QRadioButton* r : buttons)
    if (r->text() == QStringLiteral("off")) r->click();
  kovtest::FlushEvents();
  EXPECT_EQ(Diagram().RadioGroups[0].Chosen, 1);
  EXPECT_TRUE(fast->isChecked());
}

TEST_F(DiagramControlsWindow, HideVariableHidesAButtonInRunModeOnly) {
  Type("y = 3*x + 1\nx = 2\ngo.hide = 1\n");
  Trigger("Solve1");
  TDiagramButton b = MakeButton(dbCalculate, 30, 20);
  b.NameVar = static_cast<int16_t>(VarNo("go.hide"));
  ASSERT_GT(b.NameVar, 0);
  Diagram().Buttons.push_back(b);
  Sync();
  EXPECT_FALSE(form->Controls().ButtonWidget(0)->isVisibleTo(form->Surface()));
  form->SetEditMode(true);
  Sync();
  EXPECT_TRUE(form->Controls().ButtonWidget(0)->isVisibleTo(form->Surface()));
}

TEST_F(DiagramControlsWindow, SavedInputsLoadBack) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath(QStringLiteral("case.VAR"));
  TDiagramRadioGroup g;
  g.Buttons = {"a", "b"};
  g.ButtonTexts = {"x = 1", "x = 4"};
  g.Chosen = 1;
  Diagram().RadioGroups.push_back(g);
  TDiagramCheckBox c = MakeCheckBox(0);
  c.UncheckedText = c.CheckedText = "";
  c.Checked = 1;
  Diagram().CheckBoxes.push_back(c);
  TDiagramTextRec& input = Diagram().NewText("", dkInput, 0);
  Diagram().Buttons.push_back(MakeButton(dbCalculate, 10, 10));
  Diagram().Buttons.push_back(MakeButton(dbSaveInputs, 10, 40));
  Diagram().Buttons.push_back(MakeButton(dbLoadInputs, 10, 70));
  Sync();
  form->Controls().ButtonWidget(0)->click();
  kovtest::FlushEvents();
  ASSERT_TRUE(Workspace.SolutionAvailable);
  input.VarIndex = static_cast<int16_t>(VarNo("x"));
  Sync();
  EXPECT_TRUE(form->Controls().ButtonWidget(1)->isEnabled()) << "a solution and an input";
  frame->ChooseFiles = [&](const TFileRequest& r) {
    EXPECT_TRUE(r.Title == QStringLiteral("Save Diagram Inputs") || r.Title == QStringLiteral("Load Diagram Inputs"));
    return QStringList{file};
  };
  form->Controls().PressButton(1);
  ASSERT_TRUE(QFileInfo::exists(file));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString text = QString::fromLatin1(f.readAll());
  EXPECT_TRUE(text.contains(QStringLiteral("//RG1=1\r\n//CB1=1"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Y\t13"))) << "the solved value: " << text.toStdString();
  // Choices changed, then the file loaded back: they return, and the save
  // button proposes the loaded file next time.
  Diagram().RadioGroups[0].Chosen = 0;
  Diagram().CheckBoxes[0].Checked = 0;
  Diagram().Buttons[1].FileName.clear();
  // The input since set to 7 (typed and solved) takes the saved 4 again.
  TVariableRec* x = Workspace.MainProblem->Var(VarNo("x"));
  x->Guess = x->Value = 7;
  input.Text = "7";
  form->Controls().PressButton(2);
  EXPECT_EQ(Diagram().RadioGroups[0].Chosen, 1);
  EXPECT_EQ(Diagram().CheckBoxes[0].Checked, 1);
  EXPECT_EQ(Diagram().Buttons[1].FileName, file.toStdString());
  EXPECT_EQ(input.Text, "4");
  EXPECT_EQ(Value("x"), 4);
}

// The inputs are saved under the name chosen and loaded back from it, also
// when it holds characters beyond Windows-1252.
TEST_F(DiagramControlsWindow, SavedInputsKeepEveryCharacterOfTheFileName) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath(QString::fromUtf8("\xc4\x89" "apelo \xc3\xa9 \xf0\x9f\x98\x80.VAR"));
  TDiagramRadioGroup g;
  g.Buttons = {"a", "b"};
  g.ButtonTexts = {"x = 1", "x = 4"};
  g.Chosen = 1;
  Diagram().RadioGroups.push_back(g);
  TDiagramTextRec& input = Diagram().NewText("", dkInput, 0);
  Diagram().Buttons.push_back(MakeButton(dbCalculate, 10, 10));
  Diagram().Buttons.push_back(MakeButton(dbSaveInputs, 10, 40));
  Diagram().Buttons.push_back(MakeButton(dbLoadInputs, 10, 70));
  Sync();
  form->Controls().ButtonWidget(0)->click();
  kovtest::FlushEvents();
  ASSERT_TRUE(Workspace.SolutionAvailable);
  input.VarIndex = static_cast<int16_t>(VarNo("x"));
  Sync();
  frame->ChooseFiles = [&](const TFileRequest&) { return QStringList{file}; };
  form->Controls().PressButton(1);
  EXPECT_TRUE(QFileInfo::exists(file));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QFileInfo(file).fileName()});
  // The button keeps the file system's name as the file last used, and the
  // stored target as the diagram's text ("?" for what that text lacks).
  EXPECT_EQ(Diagram().Buttons[1].FileName, kov::ToFileName(file));
  EXPECT_EQ(Diagram().Buttons[1].Target, kov::ToEngineText(file));
  TVariableRec* x = Workspace.MainProblem->Var(VarNo("x"));
  x->Guess = x->Value = 7;
  input.Text = "7";
  Diagram().Buttons[1].FileName.clear();
  form->Controls().PressButton(2);
  EXPECT_EQ(Diagram().Buttons[1].FileName, file.toStdString());
  EXPECT_EQ(input.Text, "4");
}

TEST_F(DiagramControlsWindow, LinkFromADocumentAsksBeforeStartingAProgram) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString script = dir.filePath(QStringLiteral("mark"));
  const QString marker = dir.filePath(QStringLiteral("started"));
  {
    std::ofstream out(script.toStdString());
    out << "#!/bin/sh\ntouch '" << marker.toStdString() << "'\n";
  }
  QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
  TDiagramButton b = MakeButton(dbLink, 10, 10);
  b.Setting = laExternal;
  b.Target = script.toStdString();
  Diagram().Buttons.push_back(b);
  Sync();
  // Read from a document: the question is refused where no one answers.
  form->Controls().PressButton(0);
  EXPECT_FALSE(QFileInfo::exists(marker));
  // Typed by the user in the link dialog: it starts and is waited for.
  NoteLinkTargetTyped(b.Target);
  form->Controls().PressButton(0);
  EXPECT_TRUE(QFileInfo::exists(marker));
}

// A button's picture that is no longer where the document says is found by
// its bare name along the search folders, as the document's other files are.
TEST_F(DiagramControlsWindow, AButtonPictureIsFoundAlongTheSearchFolders) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(dir.filePath(QStringLiteral("pump.bmp")), "BMP"));
  TDiagramButton b = MakeButton(dbLink, 10, 10);
  b.PictureFile = "/no/such/folder/pump.bmp";
  b.Caption.clear();
  Diagram().Buttons.push_back(b);
  TDiagramButton gone = b;
  gone.PictureFile = "/no/such/folder/gone.bmp";
  Diagram().Buttons.push_back(gone);
  AddSearchDirectory(dir.path().toStdString());
  Sync();
  ASSERT_NE(form->Controls().ButtonWidget(0), nullptr);
  EXPECT_FALSE(form->Controls().ButtonWidget(0)->icon().isNull());
  EXPECT_TRUE(form->Controls().ButtonWidget(1)->icon().isNull()) << "a picture found nowhere shows none";
}

// A link's target, a help button's file and a button's picture are named in
// the diagram's text (Windows-1252): each reaches the file of that name, also
// when the text's bytes happen to be UTF-8 of another name ("\xC3\xA9" is
// "Ã©" in the text and "é" as UTF-8), and never that other file.
TEST_F(DiagramControlsWindow, ALinkReachesTheFileItsTextNamesAndNoOther) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string folder = kov::ToFileName(dir.path()) + "/";
  const std::string savedDocument = Commands.Document.DocumentFileName;
  const auto viewer = HtmlHelpViewer();
  std::string helpOpened;
  HtmlHelpViewer() = [&helpOpened](const std::string& file) {
    helpOpened = file;
    return true;
  };
  auto canonical = [](const std::string& f) { return kov::ToFileName(QFileInfo(FromFileName(f)).canonicalFilePath()); };
  auto script = [](const std::string& f, const std::string& marker) {
    std::ofstream(f) << "#!/bin/sh\ntouch '" << marker << "'\n";
    QFile::setPermissions(FromFileName(f), QFile::permissions(FromFileName(f)) | QFileDevice::ExeOwner);
  };
  for (const char* name : {"\xC3\xA9", "Messung \xDC\xB0" "C", "Ma\xDF\xB2"}) {
    const std::string text = folder + name;         // as the diagram holds it
    const std::string right = folder + TextFileName(name);  // the file it names
    const std::string other = folder + name;        // its bytes taken for UTF-8
    SCOPED_TRACE(right);
    ASSERT_NE(right, other);
    Diagram().Clear();
    Diagram().Shown = true;
    form = DiagramForm();
    ASSERT_NE(form, nullptr);
    Commands.Document.DocumentFileName = folder + "plant.kov";

    // A button's picture.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(FromFileName(right + ".bmp"), "BMP"));
    TDiagramButton picture = MakeButton(dbLink, 10, 10);
    picture.PictureFile = text + ".bmp";
    picture.Caption.clear();
    Diagram().Buttons.push_back(picture);
    Sync();
    ASSERT_NE(form->Controls().ButtonWidget(0), nullptr);
    EXPECT_FALSE(form->Controls().ButtonWidget(0)->icon().isNull()) << "the picture";
    Diagram().Buttons.clear();

    // A program, started without a question as the user typed it.
    script(right, right + ".started");
    script(other, other + ".started");
    TDiagramButton program = MakeButton(dbLink, 10, 10);
    program.Setting = laExternal;
    program.Target = text;
    NoteLinkTargetTyped(program.Target);
    Diagram().Buttons = {program};
    Sync();
    form->Controls().PressButton(0);
    EXPECT_TRUE(QFileInfo::exists(FromFileName(right + ".started"))) << "the program";
    EXPECT_FALSE(QFileInfo::exists(FromFileName(other + ".started"))) << "another program";

    // A macro.
    for (const std::string& f : {right, other}) std::ofstream(f + ".emf") << "x = 1\n";
    TDiagramButton macro = program;
    macro.Setting = laMacro;
    macro.Target = text + ".emf";
    NoteLinkTargetTyped(macro.Target);
    Diagram().Buttons = {macro};
    Sync();
    kov::Macro.FileName.clear();
    kov::Run.ErrorCode = 0;
    form->Controls().PressButton(0);
    EXPECT_EQ(kov::Macro.FileName, canonical(right + ".emf")) << "the macro";

    // A help file beside the document.
    for (const std::string& f : {right, other}) std::ofstream(f + ".htm") << "<html><body>help</body></html>\n";
    TDiagramButton help = MakeButton(dbHelp, 10, 10);
    help.Target = text + ".htm";
    Diagram().Buttons = {help};
    Sync();
    helpOpened.clear();
    form->Controls().PressButton(0);
    kovtest::FlushEvents();
    EXPECT_EQ(helpOpened, right + ".htm") << "the help file";

    // A document, opened in place of this one.
    for (const std::string& f : {right, other}) {
      Diagram().Clear();
      SaveDocument(f + ".kov", false, false, false);
    }
    TDiagramButton document = MakeButton(dbLink, 10, 10);
    document.Setting = laDocument;
    document.Target = text + ".kov";
    Diagram().Clear();
    Diagram().Buttons = {document};
    Diagram().Shown = true;
    Workspace.DocumentSaved = true;
    Sync();
    form->Controls().PressButton(0);
    kovtest::FlushEvents();
    EXPECT_EQ(canonical(Commands.Document.DocumentFileName), canonical(right + ".kov")) << "the document";
  }
  HtmlHelpViewer() = viewer;
  Commands.Document.DocumentFileName = savedDocument;
  form = DiagramForm();
}

// A link that opens another document leaves that document's buttons as they
// were read: the link's own target is not written over the button that
// stands in its place there.
TEST_F(DiagramControlsWindow, ADocumentLinkLeavesTheOpenedDocumentsButtonsAlone) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string second = dir.filePath(QStringLiteral("second.kov")).toStdString();
  TDiagramButton there = MakeButton(dbLink, 10, 10);
  there.Setting = laExternal;
  there.Target = "chart.pdf";
  Diagram().Buttons.push_back(there);
  Diagram().Empty = false;
  SaveDocument(second, false, false, false);
  ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(second)));
  Diagram().Clear();
  TDiagramButton here = MakeButton(dbLink, 10, 10);
  here.Setting = laDocument;
  here.Target = second;
  Diagram().Buttons.push_back(here);
  Diagram().Shown = true;
  Workspace.DocumentSaved = true;
  Sync();
  form->Controls().PressButton(0);
  kovtest::FlushEvents();
  EXPECT_EQ(Commands.Document.DocumentFileName, second);
  ASSERT_EQ(Diagram().Buttons.size(), 1u);
  EXPECT_EQ(Diagram().Buttons[0].Setting, laExternal);
  EXPECT_EQ(Diagram().Buttons[0].Target, "chart.pdf");
}

// A document link whose file is not found asks for it; the button keeps the
// name chosen in the diagram's text, and a character that text cannot hold
// is said (the document itself opens by its whole name).
TEST_F(DiagramControlsWindow, ADocumentLinkChosenAnewTellsWhatItsNameCannotKeep) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  struct {
    QString file;
    size_t told;
  } cases[] = {{QString::fromUtf8("W\xC3\xA4rme.kov"), 0}, {QStringLiteral("Ventil ") + kovtest::Emoji() + ".kov", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.toStdString());
    const QString path = dir.filePath(c.file);
    Diagram().Clear();
    SaveDocument(kov::ToFileName(path), false, false, false);
    ASSERT_TRUE(QFileInfo::exists(path));
    Diagram().Clear();
    TDiagramButton link = MakeButton(dbLink, 10, 10);
    link.Setting = laDocument;
    link.Target = "no such document.kov";
    Diagram().Buttons.push_back(link);
    Diagram().Shown = true;
    Workspace.DocumentSaved = true;
    frame->ChooseFiles = [path](const kov::TFileRequest&) { return QStringList{path}; };
    Sync();
    const size_t before = Interface().Shown.size();
    form->Controls().PressButton(0);
    kovtest::FlushEvents();
    EXPECT_EQ(Commands.Document.DocumentFileName, kov::ToFileName(path));
    const std::vector<std::string> said = kovtest::UnkeptWarnings(Interface().Shown, before);
    ASSERT_EQ(said.size(), c.told);
    if (c.told) {
      EXPECT_NE(said[0].find("(U+1F600)"), std::string::npos) << said[0];
    }
    frame->ChooseFiles = nullptr;
    form = DiagramForm();
    ASSERT_NE(form, nullptr);
  }
}

// In a distributable program a packaged-program link opens the program it
// names; elsewhere it only says what it would do.
TEST_F(DiagramControlsWindow, APackagedProgramLinkOpensThatProgramInADistributable) {
  TDiagramButton b = MakeButton(dbLink, 10, 10);
  b.Setting = laDistributable;
  b.Target = "3";
  Diagram().Buttons.push_back(b);
  Sync();
  std::vector<int> opened;
  auto before = SetPackagedProgramOpener([&opened](int n) {
    opened.push_back(n);
    return true;
  });
  const bool mode = kov::Run.DistributableMode;
  kov::Run.DistributableMode = true;
  form->Controls().PressButton(0);
  kov::Run.DistributableMode = false;
  form->Controls().PressButton(0);
  kov::Run.DistributableMode = mode;
  SetPackagedProgramOpener(before);
  EXPECT_EQ(opened, std::vector<int>{3});
}

// The person at the window: every question gets Answer, and whether the
// macro's run log already existed when the question came is noted.
class TLinkAnsweringUI : public THeadlessInterface {
 public:
  TLinkAnsweringUI(int answer, QString log) : answer_(answer), log_(std::move(log)) {}
  bool CanAskUser() const override { return true; }
  int ShowMessageBox(const std::string& text, int, int, bool) override {
    Shown.push_back(text);
    RanBeforeQuestion.push_back(QFileInfo::exists(log_));
    return answer_;
  }
  std::vector<bool> RanBeforeQuestion;

 private:
  int answer_;
  QString log_;
};

// A macro deletes, writes and starts programs: a link that plays one asks
// first as a program link does (a run log beside the macro shows it ran).
// The folder and the file name hold small letters, as most do here.
TEST_F(DiagramControlsWindow, LinkFromADocumentAsksBeforePlayingAMacro) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString macro = dir.filePath(QStringLiteral("pump.emf"));
  const QString log = dir.filePath(QStringLiteral("KOVMacro.log"));
  std::ofstream(macro.toStdString()) << "x = 1\n";
  TDiagramButton b = MakeButton(dbLink, 10, 10);
  b.Setting = laMacro;
  b.Target = macro.toStdString();
  Diagram().Buttons.push_back(b);
  Sync();
  // The macro is played from its folder found on the way: named as the file system names it.
  const std::string played = QFileInfo(macro).canonicalFilePath().toStdString();
  struct Case {
    int answer;
    bool plays;
    const char* why;
  } cases[] = {
      {mrNo, false, "No plays nothing"},
      {mrYes, true, "Yes plays the macro"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    QFile::remove(log);
    kov::Macro.FileName.clear();
    kov::Run.ErrorCode = 0;
    TLinkAnsweringUI ui(c.answer, log);
    SetUserInterface(&ui);
    form->Controls().PressButton(0);
    SetUserInterface(&Interface());
    ASSERT_FALSE(ui.Shown.empty()) << "no question was put";
    EXPECT_NE(ui.Shown.front().find("This diagram button starts " + played), std::string::npos)
        << ui.Shown.front();
    EXPECT_FALSE(ui.RanBeforeQuestion.front()) << "the macro ran before the question";
    EXPECT_EQ(QFileInfo::exists(log), c.plays);
    EXPECT_EQ(kov::Macro.FileName, c.plays ? played : std::string());
  }
  // Where no one answers the question is refused; a target the user typed
  // in the link dialog is the user's own and plays without one.
  QFile::remove(log);
  kov::Macro.FileName.clear();
  kov::Run.ErrorCode = 0;
  form->Controls().PressButton(0);
  EXPECT_FALSE(QFileInfo::exists(log));
  NoteLinkTargetTyped(b.Target);
  form->Controls().PressButton(0);
  EXPECT_TRUE(QFileInfo::exists(log));
  EXPECT_EQ(kov::Macro.FileName, played);
}

// A macro played by a link that ends with QUIT ends the program as Exit
// does: unsaved work is asked about first, and Cancel keeps the program.
TEST_F(DiagramControlsWindow, AMacroLinkThatQuitsEndsTheProgramAsExitDoes) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString macro = dir.filePath(QStringLiteral("quit.emf"));
  const QString log = dir.filePath(QStringLiteral("KOVMacro.log"));
  TDiagramButton b = MakeButton(dbLink, 10, 10);
  b.Setting = laMacro;
  b.Target = macro.toStdString();
  Diagram().Buttons.push_back(b);
  Sync();
  NoteLinkTargetTyped(b.Target);
  struct Case {
    const char* lines;
    bool saved;
    int answer;
    bool asked, ends;
    const char* why;
  } cases[] = {
      {"x = 1\n", true, mrYes, false, false, "no QUIT: the program stays"},
      {"QUIT\n", false, mrCancel, true, false, "unsaved work: asked, Cancel keeps the program"},
      {"x = 1\nQUIT\n", true, mrYes, false, true, "nothing to lose: the program ends"},
      {"QUIT\n", false, mrNo, true, true, "unsaved work: asked, No ends the program"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::ofstream(macro.toStdString(), std::ios::trunc) << c.lines;
    frame->show();
    Commands.Document.ExitConfirmed = false;
    kov::Program.ProgramExiting = false;
    kov::Run.ErrorCode = 0;
    Workspace.DocumentSaved = c.saved;
    TLinkAnsweringUI ui(c.answer, log);
    SetUserInterface(&ui);
    form->Controls().PressButton(0);
    kovtest::FlushEvents();
    SetUserInterface(&Interface());
    EXPECT_TRUE(QFileInfo::exists(log)) << "the macro ran";
    EXPECT_EQ(!ui.Shown.empty(), c.asked);
    EXPECT_EQ(Commands.Document.ExitConfirmed, c.ends);
    EXPECT_EQ(frame->isVisible(), !c.ends);
  }
  Commands.Document.ExitConfirmed = false;
  kov::Program.ProgramExiting = false;
  Workspace.DocumentSaved = true;
}

// A help button of a received diagram opens a help file only, and one
// outside the document's folder only after the user's Yes (as a link's
// program). A file whose name is of no help kind is never handed to the
// desktop's opener: it is shown as text in the help window.
TEST_F(DiagramControlsWindow, HelpButtonOpensOnlyHelpFilesAndAsksOutsideTheDocumentsFolder) {
  QTemporaryDir docDir, otherDir;
  ASSERT_TRUE(docDir.isValid() && otherDir.isValid());
  const std::string doc = docDir.filePath(QStringLiteral("pump.kov")).toStdString();
  const std::string inside = docDir.filePath(QStringLiteral("h.htm")).toStdString();
  const std::string outside = otherDir.filePath(QStringLiteral("h.htm")).toStdString();
  const std::string script = otherDir.filePath(QStringLiteral("h.chm.sh")).toStdString();
  for (const std::string& f : {inside, outside}) std::ofstream(f) << "<html><body>Pump help</body></html>\n";
  std::ofstream(script) << "<html>\n#!/bin/sh\n";
  const std::string savedDocument = Commands.Document.DocumentFileName;
  Commands.Document.DocumentFileName = doc;
  // An HTML page goes to the program's own page viewer (never to the
  // desktop's opener); the test takes its place.
  const auto viewer = HtmlHelpViewer();
  const auto outsideViewer = TestSeams().OutsideHelpViewer;
  std::string opened, handedOutside;
  HtmlHelpViewer() = [&opened](const std::string& file) {
    opened = file;
    return true;
  };
  TestSeams().OutsideHelpViewer = [&handedOutside](const std::string& file, int) { handedOutside = file; };
  struct Case {
    std::string file;
    int answer;
    bool asked;
    bool outside;  // shown as an HTML page
    bool window;   // shown in the help window
    const char* why;
  } cases[] = {
      {inside, mrNo, false, true, false, "a help file beside the document opens at once"},
      {outside, mrNo, true, false, false, "No opens nothing"},
      {outside, mrYes, true, true, false, "Yes opens it"},
      {script, mrYes, true, false, true, "no help file by its name: shown as text, not opened"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Diagram().Buttons.clear();
    TDiagramButton b = MakeButton(dbHelp, 10, 10);
    b.Target = c.file;
    b.Caption = "Pump";
    Diagram().Buttons.push_back(b);
    Sync();
    opened.clear();
    bool window = false;
    if (c.window || !c.outside)
      kovtest::WhenShown<TAddHelpDlg>([&window](TAddHelpDlg* d) {
        window = true;
        d->reject();
      });
    TLinkAnsweringUI ui(c.answer, QString());
    SetUserInterface(&ui);
    form->Controls().PressButton(0);
    kovtest::FlushEvents();
    SetUserInterface(&Interface());
    EXPECT_EQ(!ui.Shown.empty(), c.asked) << ::testing::PrintToString(ui.Shown);
    if (c.asked && !ui.Shown.empty()) {
      EXPECT_NE(ui.Shown.front().find(c.file), std::string::npos) << ui.Shown.front();
    }
    EXPECT_EQ(opened, c.outside ? c.file : std::string());
    EXPECT_EQ(handedOutside, "");
    EXPECT_EQ(window, c.window);
  }
  HtmlHelpViewer() = viewer;
  TestSeams().OutsideHelpViewer = outsideViewer;
  Commands.Document.DocumentFileName = savedDocument;
}

TEST_F(DiagramControlsWindow, CheckBoxDialogRefusesAndBinds) {
  Trigger("CheckFormat1");
  TDiagramCheckBox c;
  TCheckBoxDlg d(c, true, form);
  EXPECT_FALSE(d.DeleteBtn->isVisibleTo(&d)) << "no Delete for a new box";
  EXPECT_FALSE(d.OKBtnClick()) << "an empty caption is refused";
  d.myCaption->setText(QStringLiteral("Insulated"));
  d.LeftE->setText(QStringLiteral("-3"));
  EXPECT_FALSE(d.OKBtnClick()) << "a negative left is refused";
  d.LeftE->setText(QStringLiteral("15"));
  d.NameEdit->setText(QStringLiteral("ins.x"));
  EXPECT_FALSE(d.OKBtnClick()) << "a name with a dot is refused";
  d.NameEdit->setText(QStringLiteral("ins"));
  d.Memo2->setPlainText(QStringLiteral("x = 9"));
  d.ExecuteB->setChecked(true);
  ASSERT_TRUE(d.OKBtnClick());
  EXPECT_EQ(d.Item.Caption, "Insulated");
  EXPECT_EQ(d.Item.Left, 15);
  EXPECT_EQ(d.Item.CheckedText, "x = 9");
  EXPECT_EQ(d.Item.ExecuteOnChange, 1);
  EXPECT_EQ(d.Item.PosVars[0], VarNo("ins.left"));
  EXPECT_EQ(d.Item.HideVar, VarNo("ins.hide"));
}

// A character the diagram cannot keep (an emoji) is kept as "?", and the
// user is told so when the dialog's OK takes it, as in the Equations window;
// a text that the diagram keeps whole (accents included) gets no word.
TEST_F(DiagramControlsWindow, DialogsTellWhatTheDiagramCannotKeep) {
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
  struct {
    const char* box;
    QString caption;
    bool told;
  } cases[] = {
      {"caption", QString::fromUtf8("Hei\xC3\x9F \xC3\xA9 #$%&_{}~^\\"), false},
      {"caption", QStringLiteral("Pump ") + emoji, true},
      {"statements", QStringLiteral("Insulated"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption.toStdString());
    TDiagramCheckBox box;
    TCheckBoxDlg d(box, true, form);
    d.myCaption->setText(c.caption);
    if (std::string(c.box) == "statements") d.Memo1->setPlainText(QStringLiteral("x = 1 \"") + emoji + "\"");
    ForgetReportedMessage();
    ASSERT_TRUE(d.OKBtnClick());
    EXPECT_EQ(LastReportedMessage().find("U+1F600") != std::string::npos, c.told) << LastReportedMessage();
    EXPECT_EQ(d.Item.Caption.find('?') != std::string::npos, c.caption.contains(emoji));
  }
  // The button dialogs and the text item dialog tell it alike.
  TButtonDlg bd(MakeButton(dbCalculate, 25, 25), true, form);
  bd.Edit1->setText(QStringLiteral("Go ") + emoji);
  ForgetReportedMessage();
  ASSERT_TRUE(bd.OKBtnClick());
  EXPECT_NE(LastReportedMessage().find("U+1F600"), std::string::npos) << LastReportedMessage();
}

TEST_F(DiagramControlsWindow, RadioDialogEditsEachButton) {
  TDiagramRadioGroup g;
  TRadioDlg d(g, true, form);
  EXPECT_EQ(d.SpinButtons->value(), 3);
  EXPECT_EQ(d.RadioGroup1->findChildren<QRadioButton*>().size(), 3);
  EXPECT_EQ(d.Memo1->toPlainText(), QStringLiteral("{add KOV commands that will be executed when button 1 is clicked}"));
  d.Memo1->setPlainText(QStringLiteral("x = 1"));
  d.PickButton(1);
  EXPECT_EQ(d.GroupBox1->title(), QStringLiteral("Radio Button 2"));
  d.ButtonCaption->setText(QStringLiteral("fast"));
  Q_EMIT d.ButtonCaption->textEdited(QStringLiteral("fast"));
  d.Memo1->setPlainText(QStringLiteral("x = 4"));
  d.SpinColumns->setValue(3);
  d.SpinButtons->setValue(8);
  EXPECT_EQ(d.HeightE->text(), QStringLiteral("89")) << "8 buttons, 3 columns, size 10";
  d.SpinButtons->setValue(2);
  ASSERT_TRUE(d.OKBtnClick());
  EXPECT_EQ(d.Item.Buttons, (std::vector<std::string>{"Button 1", "fast"}));
  EXPECT_EQ(d.Item.ButtonTexts, (std::vector<std::string>{"x = 1", "x = 4"}));
  EXPECT_EQ(d.Item.Chosen, 1) << "the button last picked in the dialog";
}

// A name drives a radio group's place, hiding and background colour: their
// labels are underlined while it is there, from the opening of the dialog
// of a named group on.
TEST_F(DiagramControlsWindow, RadioDialogUnderlinesWhatANameDrives) {
  Trigger("CheckFormat1");
  TDiagramRadioGroup g;
  g.Buttons = {"slow", "fast"};
  g.ButtonTexts = {"", ""};
  auto underlined = [](TRadioDlg& d) {
    std::vector<bool> u;
    for (QWidget* w : std::initializer_list<QWidget*>{d.LeftLabel, d.TopLabel, d.HideB, d.ColorLabel})
      u.push_back(w->font().underline());
    return u;
  };
  const std::vector<bool> none(4, false), all(4, true);
  {
    TRadioDlg d(g, true, form);
    EXPECT_EQ(underlined(d), none) << "no name";
    d.NameEdit->setText(QStringLiteral("valve"));
    EXPECT_EQ(underlined(d), all) << "a name typed";
    ASSERT_TRUE(d.OKBtnClick());
    g = d.Item;
  }
  ASSERT_GT(g.PosVars[0], 0);
  TRadioDlg d(g, false, form);
  EXPECT_EQ(d.NameEdit->text(), QStringLiteral("valve"));
  EXPECT_EQ(underlined(d), all) << "a named group opened again";
}

TEST_F(DiagramControlsWindow, ButtonDialogOfEachKind) {
  TDiagramButton calc = MakeButton(dbCalculate, 25, 25);
  {
    TButtonDlg d(calc, false, form);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Calculate Button Characteristics"));
    EXPECT_EQ(d.TableIDBox->itemText(0), QStringLiteral("No Parametric Table"));
    EXPECT_FALSE(d.TableIDBox->isEnabled());
    d.SkipConfirmsCB->setChecked(true);
    d.Actions[caUncertainty]->click();
    EXPECT_FALSE(d.SkipConfirmsCB->isEnabled());
    EXPECT_FALSE(d.SkipConfirmsCB->isChecked());
    d.Actions[caSolve]->click();
    EXPECT_TRUE(d.SkipConfirmsCB->isEnabled());
    EXPECT_FALSE(d.SkipConfirmsCB->isChecked()) << "still unchecked";
    d.Actions[caMinMax]->click();
    d.WidthE->setText(QStringLiteral("5"));
    ASSERT_TRUE(d.OKBtnClick());
    EXPECT_EQ(d.Item.Setting, caMinMax);
    EXPECT_GE(d.Item.Bounds.Right - d.Item.Bounds.Left, SizeButtonCaption("Go", false)) << "the caption's width";
  }
  TDiagramButton link = MakeButton(dbLink, 10, 10);
  {
    TButtonDlg d(link, true, form);
    EXPECT_TRUE(d.LinkActions[0]->isChecked()) << "a new link starts an external program";
    d.GlyphIndB->setCurrentIndex(TButtonDlg::gsTransparent);
    EXPECT_TRUE(d.HideB->isChecked());
    EXPECT_FALSE(d.HideB->isVisibleTo(&d));
    d.GlyphIndB->setCurrentIndex(TButtonDlg::gsPlain);
    EXPECT_FALSE(d.HideB->isChecked());
    d.LinkActions[4]->setChecked(true);
    d.MacroInfoEdit->setText(QStringLiteral("run.emf x"));
    d.TopE->setText(QStringLiteral("ten"));
    EXPECT_FALSE(d.OKBtnClick()) << "a top that is no number";
    d.TopE->setText(QStringLiteral("12"));
    ASSERT_TRUE(d.OKBtnClick());
    EXPECT_EQ(d.Item.Setting, laMacro);
    EXPECT_EQ(d.Item.Target, "run.emf x");
    EXPECT_FALSE(LinkTargetNeedsQuestion("run.emf x")) << "typed by the user";
  }
  TDiagramButton help = MakeButton(dbHelp, 10, 10);
  help.Target.clear();
  {
    TButtonDlg d(help, true, form);
    EXPECT_FALSE(d.OKBtn->isEnabled()) << "OK needs a help file";
    d.Edit2->setText(QStringLiteral("pump.txt"));
    EXPECT_TRUE(d.OKBtn->isEnabled());
  }
}

TEST_F(DiagramControlsWindow, NewButtonsFromTheEntries) {
  // A calculate button is made at once at (25, 25); a second one 10 further.
  ASSERT_TRUE(ExecButtonDialog(*form, -1, dbCalculate, QPoint()));
  ASSERT_TRUE(ExecButtonDialog(*form, -1, dbCalculate, QPoint()));
  ASSERT_EQ(Diagram().Buttons.size(), 2u);
  EXPECT_EQ(Diagram().Buttons[1].Bounds.Left, 35);
  EXPECT_EQ(Diagram().Buttons[1].Caption, "Calculate");
  EXPECT_FALSE(Workspace.DocumentSaved);
  // A check box made through its dialog (answered by the test).
  kovtest::WhenShown<TCheckBoxDlg>([](TCheckBoxDlg* d) {
    d->myCaption->setText(QStringLiteral("Insulated"));
    d->OKBtn->click();
  });
  ASSERT_TRUE(ExecCheckBoxDialog(*form, -1, QPoint()));
  ASSERT_EQ(Diagram().CheckBoxes.size(), 1u);
  EXPECT_EQ(Diagram().CheckBoxes[0].Caption, "Insulated");
  // Delete in the dialog of an existing box removes it.
  kovtest::WhenShown<TCheckBoxDlg>([](TCheckBoxDlg* d) { d->DeleteBtn->click(); });
  ASSERT_TRUE(ExecCheckBoxDialog(*form, 0, QPoint()));
  EXPECT_TRUE(Diagram().CheckBoxes.empty());
}

TEST_F(DiagramControlsWindow, SolveTableButtonWithoutConfirmationsRunsTheTableWithTheDiagramsInputs) {
  Type("y = 2*x + k\n");
  Trigger("CheckFormat1");
  ASSERT_GT(VarNo("k"), 0);
  TTableForm* table = MakeParametricTable({VarNo("x"), VarNo("y")}, 3, "Table 1");
  ASSERT_NE(table, nullptr);
  for (int run = 1; run <= 3; ++run) table->SetmyCell(0, 1, run, run, 1, 1);
  InputAndOutput("k", "10", "y");
  // A Solve Table run whose dialog left "Use input from Diagram" off: the
  // button's run takes the diagram's inputs all the same.
  Workspace.UseDiagramInput = false;
  TDiagramButton b = MakeButton(dbCalculate, 30, 120);
  b.Setting = caSolveTable;
  b.SkipConfirmations = 1;
  Diagram().Buttons.push_back(b);
  Sync();
  std::string text;
  uint8_t input = 0;
  // While a calculation runs (its progress window lets clicks through) the
  // button starts nothing.
  kov::Run.Calculating = true;
  form->Controls().ButtonWidget(0)->click();
  kovtest::FlushEvents();
  kov::Run.Calculating = false;
  EXPECT_EQ(kov::Run.ErrorCode, msgCancelledByUser);
  EXPECT_NE(static_cast<double>(table->GetMyCell(0, 1, 2, text, input, 0)), 12.0) << "no run";
  form->Controls().ButtonWidget(0)->click();
  kovtest::FlushEvents();
  // y = 2x + 10 for x = 1, 2, 3.
  for (int run = 1; run <= 3; ++run)
    EXPECT_EQ(static_cast<double>(table->GetMyCell(0, run, 2, text, input, 0)), 10.0 + 2.0 * run) << "run " << run;
  EXPECT_EQ(ComposeTextItem(Diagram().Texts[1], true).Text(), "y = 16.0") << "the last run's value";
  EXPECT_FALSE(kov::Run.QuietCalculation);
  EXPECT_FALSE(Workspace.UseDiagramInput) << "the option is as it was";
}

TEST_F(DiagramControlsWindow, TableAndUncertaintyCommandsTakeTheTypedInputFirst) {
  Trigger("CheckFormat1");
  InputAndOutput("x", "1", "y");
  struct Case {
    const char* item;
    bool dialog;
  } cases[] = {{"MinMaxTable1", false}, {"UncertaintyPropagation1", true}, {"UncertaintyPropagationTable1", false}};
  int typed = 4;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    QLineEdit* edit = TypeWithoutEnter(QString::number(typed));
    ASSERT_TRUE(edit->isVisible());
    if (c.dialog) kovtest::WhenShown<TUncert>([](TUncert* d) { d->reject(); });
    QAction* a = frame->Item(c.item);
    ASSERT_NE(a, nullptr);
    a->trigger();  // without a table the table commands say so and end
    kovtest::FlushEvents();
    EXPECT_EQ(static_cast<double>(Value("x")), typed) << "the typed value is the variable's";
    EXPECT_FALSE(edit->isVisible()) << "the editor is closed";
    ++typed;
  }
}

// A plot button shows its plot; the plot window then offers the way back,
// and its Return to Diagram button brings this diagram to the front again.
TEST_F(DiagramControlsWindow, APlotButtonShowsItsPlotWithTheWayBack) {
  for (const char* name : {"Pressures", "Temperatures"}) CreateMPRPtr().PlotName = name;
  TDiagramButton b = MakeButton(dbPlot, 20, 20);
  b.Setting = 2;
  Diagram().Buttons.push_back(b);
  Sync();
  form->Controls().ButtonWidget(0)->click();
  kovtest::FlushEvents();
  TPlotForm* plots = PlotWindow();
  ASSERT_NE(plots, nullptr);
  EXPECT_TRUE(plots->IsShown());
  EXPECT_EQ(plots->TabBar()->currentIndex(), 1) << "the button's plot";
  ASSERT_TRUE(plots->ReturnButton()->isVisibleTo(plots));
  plots->ReturnButton()->click();
  kovtest::FlushEvents();
  EXPECT_FALSE(plots->IsShown());
  EXPECT_TRUE(form->IsShown());
  if (QMdiSubWindow* sub = form->SubWindow())
    EXPECT_EQ(sub->mdiArea()->activeSubWindow(), sub) << "the diagram is in front";
  EXPECT_FALSE(plots->ReturnButton()->isVisibleTo(plots));
}

// A print button prints the diagram at once in a job titled with the
// document's name, "(Untitled)" while it has none (the PDF's title and the
// page header's "File:" line).
TEST_F(DiagramControlsWindow, APrintButtonTitlesItsJobWithTheDocumentName) {
  if (!QFile::exists(QStringLiteral("/usr/bin/pdfinfo")) || !QFile::exists(QStringLiteral("/usr/bin/pdftotext")))
    GTEST_SKIP() << "pdfinfo and pdftotext (poppler-utils) are not installed";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  TDiagramTextRec& t = Diagram().NewText("Pump outlet", dkText, 0);
  t.Bounds = {30, 60, 9999, 9999};
  Diagram().Empty = false;
  Diagram().Buttons.push_back(MakeButton(dbPrint, 20, 20));
  Sync();
  const std::string named = dir.filePath(QStringLiteral("pump.kov")).toStdString();
  for (const std::string& document : {std::string(), named}) {
    Commands.Document.DocumentFileName = document;
    const std::string expected = document.empty() ? "(Untitled)" : document;
    const QString pdf = dir.filePath(document.empty() ? QStringLiteral("untitled.pdf") : QStringLiteral("named.pdf"));
    DiagramTestSeams().PrintDiagramAtOnce = [&pdf](QPrinter& printer) {
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(pdf);
    };
    form->Controls().ButtonWidget(0)->click();
    kovtest::FlushEvents();
    ASSERT_TRUE(QFile::exists(pdf)) << expected;
    QProcess info;
    info.start(QStringLiteral("/usr/bin/pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(60000));
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    const QRegularExpressionMatch title = QRegularExpression(QStringLiteral("(?m)^Title:[ \\t]*(.*)$")).match(out);
    ASSERT_TRUE(title.hasMatch()) << out.toStdString();
    EXPECT_EQ(title.captured(1).trimmed().toStdString(), expected);
    QProcess text;
    text.start(QStringLiteral("/usr/bin/pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    const std::string page = text.readAllStandardOutput().toStdString();
    EXPECT_NE(page.find(document.empty() ? "(Untitled)" : "pump.kov"), std::string::npos) << page;
    EXPECT_NE(page.find("Pump outlet"), std::string::npos) << page;
  }
  DiagramTestSeams().PrintDiagramAtOnce = nullptr;
  Commands.Document.DocumentFileName.clear();
}

TEST_F(DiagramControlsWindow, PlotShownInTheDiagramFromThePlotButtonDialog) {
  for (const char* name : {"Pressures", "Temperatures"}) {
    TPlotRec& p = CreateMPRPtr();
    p.PlotName = name;
    p.FrameLeft = 100;
    p.FrameTop = 50;
    p.FrameRight = 300;
    p.FrameBottom = 150;
    p.Settings.PlotRect = {100, 50, 300, 150};
    p.Settings.BackgroundWhite = 1;
  }
  TPlotForm* plots = ShowPlotWindow();
  ASSERT_NE(plots, nullptr);
  plots->RebuildTabs(false);
  plots->SelectTab(0);
  bool checked = false;
  kovtest::WhenShown<TButtonDlg>([&checked](TButtonDlg* d) {
    EXPECT_TRUE(d->doLinkRB->isChecked()) << "a new plot item starts as a button";
    d->showPlotRB->click();
    d->PlotNameList->setCurrentIndex(1);
    // The plot's rectangle is 200 by 100; the aspect kept, 300 wide is 150 high.
    EXPECT_EQ(d->WidthE->text(), QStringLiteral("200"));
    EXPECT_EQ(d->HeightE->text(), QStringLiteral("100"));
    EXPECT_FALSE(d->ButtonGroupBox->isVisibleTo(d));
    d->MaintainAspectCB->setChecked(true);
    d->WidthE->setText(QStringLiteral("300"));
    Q_EMIT d->WidthE->editingFinished();
    EXPECT_EQ(d->HeightE->text(), QStringLiteral("150"));
    checked = true;
    d->OKBtn->click();
  });
  ASSERT_TRUE(ExecButtonDialog(*form, -1, dbPlot, QPoint()));
  EXPECT_TRUE(checked);
  EXPECT_TRUE(Diagram().Buttons.empty()) << "no button";
  ASSERT_EQ(Diagram().Objects().size(), 1u);
  const TDrawObjectRec& o = Diagram().Objects()[0].Rec;
  EXPECT_EQ(o.Kind, ObjectPicture);
  EXPECT_EQ(o.LinkedPlot, 2);
  EXPECT_EQ(Diagram().Objects()[0].Level(), 0);
  EXPECT_EQ(o.ObjRect, (TSmallRect{10, 10, 310, 160}));
  EXPECT_EQ(o.PrintRect, o.ObjRect) << "kept as its saved rectangle";
  EXPECT_EQ(o.SingleArrow, 1) << "the aspect is kept";
  EXPECT_FLOAT_EQ(o.ObjScale, 0.5f);
  EXPECT_FALSE(o.Picture.empty());
  EXPECT_EQ(plots->TabBar()->currentIndex(), 0) << "the plot window shows the plot it showed";
  EXPECT_FALSE(Workspace.DocumentSaved);
  // Its dialog opens in the embedded mode, which cannot change.
  kovtest::WhenShown<TButtonDlg>([](TButtonDlg* d) {
    EXPECT_TRUE(d->showPlotRB->isChecked());
    EXPECT_FALSE(d->showPlotRB->isEnabled());
    EXPECT_FALSE(d->doLinkRB->isEnabled());
    EXPECT_EQ(d->WidthE->text(), QStringLiteral("300")) << "its own size, not the plot's";
    EXPECT_TRUE(d->MaintainAspectCB->isChecked());
    d->HeightE->setText(QStringLiteral("100"));
    Q_EMIT d->HeightE->editingFinished();
    EXPECT_EQ(d->WidthE->text(), QStringLiteral("200"));
    d->OKBtn->click();
  });
  ASSERT_TRUE(ExecEmbeddedPlotDialog(*form, 0));
  const TDrawObjectRec& changed = Diagram().Objects()[0].Rec;
  EXPECT_EQ(changed.ObjRect, (TSmallRect{10, 10, 210, 110}));
  EXPECT_EQ(changed.PrintRect, (TSmallRect{10, 10, 310, 160})) << "the rectangle before";
  EXPECT_EQ(changed.LinkedPlot, 2);
  // In edit mode a double click on the plot opens this dialog too, not the
  // line-and-fill dialog of pictures.
  form->SetEditMode(true);
  bool boxDialog = false, plotDialog = false;
  PlotTestSeams().ExecBoxDialog = [&boxDialog](TPlotBoxDlg&) {
    boxDialog = true;
    return 0;
  };
  kovtest::WhenShown<TButtonDlg>([&plotDialog](TButtonDlg* d) {
    plotDialog = d->showPlotRB->isChecked();
    d->reject();
  });
  const QPoint inside(100, 60);
  QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(inside), QPointF(form->Surface()->mapToGlobal(inside)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(form->Surface(), &twice);
  kovtest::FlushEvents();
  PlotTestSeams().ExecBoxDialog = nullptr;
  EXPECT_FALSE(boxDialog);
  EXPECT_TRUE(plotDialog);
  EXPECT_EQ(Diagram().Objects()[0].Rec.ObjRect, (TSmallRect{10, 10, 210, 110})) << "Cancel changed nothing";
}
