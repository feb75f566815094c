// A distributable program built through the set-up dialog from a document,
// copied to another folder and started there without a display: it opens
// the document packaged in its own file and solves it ("/SOLVE"); the
// document's $EXPORT line writes the solution where the test can read it. A
// copy cut short is refused with its message and solves nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QLabel>
#include <QMdiArea>
#include <QMessageBox>
#include <QScreen>
#include <QMenuBar>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "FrameTest.h"
#include "DialogWaits.h"
#include "TestTempFolder.h"
#include "core/TextUtil.h"
#include "app/Distributable.h"
#include "app/ZipLibrary.h"
#include "app/DistributableInfo.h"
#include "app/DocumentFile.h"
#include "app/ui/DistributableStart.h"
#include "app/ui/MetafilePicture.h"
#include "views/ui/PassWordDlg.h"
#include "app/ui/StandAloneDlg.h"
#include "core/EquationEditor.h"
#include "core/Messages.h"
#include "core/PasswordHash.h"
#include "core/ProgramState.h"
#include "core/WindowTable.h"
#include "core/WorkspaceState.h"
#include "compiler/VarTable.h"
#include "diagram/DiagramModel.h"
#include "views/ui/EquationForm.h"

namespace fs = std::filesystem;
using namespace kov;

namespace {

class DistributableProgram : public kovtest::FrameTest {
 protected:
  // Runs Program in Folder without a display; its standard error in Err.
  int Run(const fs::path& program, const fs::path& folder, const QStringList& args, std::string& err) {
    QProcess p;
    p.setWorkingDirectory(QString::fromStdString(folder.string()));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Its preferences and control socket stay in the test's folder.
    fs::create_directories(folder / "config");
    fs::create_directories(folder / "runtime");
    fs::permissions(folder / "runtime", fs::perms::owner_all);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString((folder / "config").string()));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString((folder / "runtime").string()));
    p.setProcessEnvironment(env);
    p.start(QString::fromStdString(program.string()), args);
    // A generous limit: the program solves one small problem.
    if (!p.waitForFinished(180000)) {
      p.kill();
      p.waitForFinished();
      err = "did not end";
      return -1;
    }
    err = p.readAllStandardError().toStdString();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
  }
};

std::string ReadText(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

// A document whose name holds an accent gives a program of the same name,
// offered in its letters and built as a program that can be started.
TEST_F(DistributableProgram, AnAccentedDocumentGivesAProgramThatStarts) {
  kovtest::TTempFolder folder("distacc");
  const fs::path doc = folder / "P\xC3\xBCmpe.KOV";
  Type("x = 3\n");
  SaveDocument(doc.string(), false, false, false);
  ASSERT_TRUE(fs::exists(doc));
  TStandAloneDlg dlg(doc.string(), frame);
  dlg.ProgramFile = KOVRIX_PATH;
  dlg.Notice = [](const std::string&, std::vector<std::string>&, std::vector<std::string>&) { return true; };
  EXPECT_EQ(dlg.EXEName->text(), QString::fromStdString(folder.Path().string()) + QStringLiteral("/P\u00fcmpe.EXE"));
  ASSERT_TRUE(dlg.OKBtnClick());
  const fs::path built = folder / "P\xC3\xBCmpe.EXE";
  ASSERT_TRUE(fs::exists(built));
  EXPECT_NE(fs::status(built).permissions() & fs::perms::owner_exec, fs::perms::none) << "the program can be started";
  // A program's name typed beyond Windows-1252 (a Cyrillic folder and name)
  // is made under that name: as the program's text it was "??????/???2.EXE".
  const fs::path cyrillic = folder / "\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB5\xD0\xBA\xD1\x82" / "\xD0\x91\xD0\xB0\xD0\xBA" "2.EXE";
  TStandAloneDlg again(doc.string(), frame);
  again.ProgramFile = KOVRIX_PATH;
  again.Notice = dlg.Notice;
  again.EXEName->setText(QString::fromStdString(cyrillic.string()));
  ASSERT_TRUE(again.OKBtnClick());
  EXPECT_TRUE(fs::is_regular_file(cyrillic));
  EXPECT_FALSE(fs::exists(folder / "??????")) << "no folder of question marks";
}

TEST_F(DistributableProgram, RunsItsPackagedDocumentFromAnotherFolderAndRefusesACutCopy) {
  kovtest::TTempFolder folder("distprog");
  const fs::path doc = folder / "PUMP.KOV";
  Type("x = 3\ny = x^2 + 1\n$EXPORT 'result.csv' x, y\n");
  SaveDocument(doc.string(), false, false, false);
  ASSERT_TRUE(fs::exists(doc));

  TStandAloneDlg dlg(doc.string(), frame);
  dlg.ProgramFile = KOVRIX_PATH;
  dlg.Notice = [](const std::string&, std::vector<std::string>&, std::vector<std::string>&) { return true; };
  EXPECT_EQ(dlg.EXEName->text().toStdString(), (folder / "PUMP.EXE").string());
  dlg.EXEName->setText(QString::fromStdString((folder / "build" / "PUMP").string()));
  ASSERT_TRUE(dlg.OKBtnClick());
  const fs::path built = folder / "build" / "PUMP.EXE";
  ASSERT_TRUE(fs::exists(built));
  EXPECT_EQ(dlg.Info().Slot(1).FileName, "PUMP.KOV");

  // Moved where neither the document nor the build folder is.
  const fs::path elsewhere = folder / "elsewhere";
  fs::create_directories(elsewhere);
  const fs::path copy = elsewhere / "PUMP.EXE";
  fs::copy_file(built, copy);
  fs::remove(doc);
  std::string err;
  ASSERT_EQ(Run(copy, elsewhere, {QStringLiteral("/SOLVE"), QStringLiteral("/NOSPLASH"), QStringLiteral("/MULT")}, err), 0)
      << err;
  const std::string result = ReadText(elsewhere / "result.csv");
  // x = 3 and y = 3^2 + 1 = 10, as solved by the packaged document.
  char* end = nullptr;
  const double x = std::strtod(result.c_str(), &end);
  ASSERT_TRUE(end && *end == ',') << result;
  const double y = std::strtod(end + 1, nullptr);
  EXPECT_DOUBLE_EQ(x, 3.0) << result;
  EXPECT_DOUBLE_EQ(y, 10.0) << result;

  // A copy cut short: refused before anything runs.
  const fs::path cutFolder = folder / "cut";
  fs::create_directories(cutFolder);
  const fs::path cut = cutFolder / "PUMP.EXE";
  fs::copy_file(built, cut);
  fs::resize_file(cut, fs::file_size(cut) - 1000);
  // A macro file on the command line makes the run a batch run: the message
  // goes to standard error instead of a box nobody could answer here.
  const int code = Run(cut, cutFolder,
                       {QStringLiteral("/SOLVE"), QStringLiteral("/NOSPLASH"), QStringLiteral("/MULT"),
                        QStringLiteral("none.emf")},
                       err);
  EXPECT_EQ(code, 1) << err;
  EXPECT_NE(err.find("Error 1380"), std::string::npos) << err;
  EXPECT_NE(err.find("cut short"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(cutFolder / "result.csv"));
}

TEST_F(DistributableProgram, SetupDialogKeepsItsChoicesInAnInformationFile) {
  kovtest::TTempFolder folder("distmdi");
  const fs::path doc = folder / "FAN.KOV";
  Type("a = 1\n");
  SaveDocument(doc.string(), false, false, false);
  ASSERT_TRUE(fs::exists(doc));
  TStandAloneDlg dlg(doc.string(), frame);
  dlg.Splash[1]->setText(QStringLiteral("line two"));
  dlg.TXBMenuName->setText(QStringLiteral("Fans"));
  dlg.PassWDCB->setChecked(true);
  dlg.PasswordEdit->setText(QStringLiteral("Fan9"));
  dlg.SelectPage(1);
  dlg.CB[dfMaximize - 1]->setChecked(true);
  dlg.CB[dfFitDiagram - 1]->setChecked(true);
  dlg.CB[dfMaximize - 1]->setChecked(false);  // clearing CB5 clears CB6
  EXPECT_FALSE(dlg.CB[dfFitDiagram - 1]->isChecked());
  EXPECT_FALSE(dlg.CB[dfFitDiagram - 1]->isEnabled());
  dlg.CB[dfPlotsMenu - 1]->setChecked(false);
  ASSERT_TRUE(dlg.SaveMdiFile((folder / "fan.MDI").string()));
  EXPECT_EQ(fs::file_size(folder / "fan.MDI"), 82454u);

  TStandAloneDlg again(doc.string(), frame);
  ASSERT_TRUE(again.LoadMdiFile((folder / "fan.MDI").string()));
  EXPECT_EQ(again.Splash[1]->text(), QStringLiteral("line two"));
  EXPECT_EQ(again.TXBMenuName->text(), QStringLiteral("Fans"));
  EXPECT_TRUE(again.PassWDCB->isChecked());
  EXPECT_TRUE(PasswordMatches(again.Info().Password, "Fan9"));
  // The file holds only the password's hash: the box shows no marks that
  // would stand for it (nor for its length), only that it is kept.
  EXPECT_EQ(again.PasswordEdit->displayText(), QString());
  EXPECT_EQ(again.PasswordEdit->placeholderText(), QStringLiteral("(kept)"));
  EXPECT_EQ(again.FN1->text().toStdString(), doc.string());
  EXPECT_FALSE(again.CB[dfPlotsMenu - 1]->isChecked());
  EXPECT_TRUE(again.CB[dfCalculateMenu - 1]->isChecked());

  // Saved untouched, the password stays; what the user types in the box
  // is the new password, whole.
  ASSERT_TRUE(again.SaveMdiFile((folder / "same.MDI").string()));
  TStandAloneDlg same(doc.string(), frame);
  ASSERT_TRUE(same.LoadMdiFile((folder / "same.MDI").string()));
  EXPECT_TRUE(PasswordMatches(same.Info().Password, "Fan9"));
  same.PasswordEdit->insert(QStringLiteral("Pump7"));  // as typed at the cursor
  ASSERT_TRUE(same.SaveMdiFile((folder / "new.MDI").string()));
  TStandAloneDlg changed(doc.string(), frame);
  ASSERT_TRUE(changed.LoadMdiFile((folder / "new.MDI").string()));
  EXPECT_TRUE(PasswordMatches(changed.Info().Password, "Pump7"));
}

// A file that is not an information file (cut short, of no known version,
// empty) is refused with a message that names it and says it is damaged;
// the dialog keeps the record and the boxes it had.
TEST_F(DistributableProgram, ADamagedInformationFileIsRefusedAndTheDialogKeepsItsChoices) {
  kovtest::TTempFolder folder("distmdibad");
  const fs::path doc = folder / "FAN.KOV";
  Type("a = 1\n");
  SaveDocument(doc.string(), false, false, false);
  TStandAloneDlg dlg(doc.string(), frame);
  dlg.TXBMenuName->setText(QStringLiteral("Fans"));
  dlg.Splash[1]->setText(QStringLiteral("line two"));
  ASSERT_TRUE(dlg.SaveMdiFile((folder / "good.MDI").string()));
  std::vector<char> good(fs::file_size(folder / "good.MDI"));
  std::ifstream(folder / "good.MDI", std::ios::binary).read(good.data(), static_cast<std::streamsize>(good.size()));
  std::vector<char> version9 = good;
  version9[256] = 9;
  const std::pair<const char*, std::vector<char>> bad[] = {
      {"cut.MDI", std::vector<char>(good.begin(), good.end() - 10)},
      {"v9.MDI", version9},
      {"empty.MDI", {}},
      {"text.MDI", std::vector<char>(3000, 'x')}};
  for (const auto& [name, bytes] : bad) {
    std::ofstream(folder / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    EXPECT_FALSE(dlg.LoadMdiFile((folder / name).string())) << name;
    const std::string said = LastReportedMessage();
    EXPECT_NE(said.find((folder / name).string()), std::string::npos) << said;
    EXPECT_NE(said.find("damaged"), std::string::npos) << said;
    EXPECT_EQ(dlg.Info().MenuName, "Fans") << name;
    EXPECT_EQ(dlg.Info().SplashLines[1], "line two") << name;
    EXPECT_EQ(dlg.Info().Slot(1).FileName, doc.string()) << name;
    EXPECT_EQ(dlg.TXBMenuName->text(), QStringLiteral("Fans")) << name;
  }
}

// Opened on a plain-text document, the set-up has no document for slot 1 (it
// offers the .KOV of that name, which is not there): OK refuses to build a
// program that would have nothing to open, and says what to do; with the
// document saved as .KOV and entered, the build goes ahead.
TEST_F(DistributableProgram, ABuildWithNoDocumentIsRefusedWithItsReason) {
  kovtest::TTempFolder folder("distnodoc");
  const fs::path text = folder / "PUMP.txt";
  {
    std::ofstream out(text);
    out << "x = 3\n";
  }
  TStandAloneDlg dlg(text.string(), frame);
  dlg.ProgramFile = KOVRIX_PATH;
  bool noticeShown = false;
  dlg.Notice = [&](const std::string&, std::vector<std::string>&, std::vector<std::string>&) {
    noticeShown = true;
    return true;
  };
  EXPECT_FALSE(dlg.Info().Slot(1).Packaged());
  EXPECT_FALSE(dlg.OKBtnClick());
  EXPECT_FALSE(noticeShown) << "refused before the notice copies anything";
  EXPECT_FALSE(fs::exists(folder / "PUMP.EXE"));
  const std::string said = LastReportedMessage();
  EXPECT_NE(said.find("no document"), std::string::npos) << said;
  EXPECT_NE(said.find(".KOV"), std::string::npos) << said;
  EXPECT_EQ(dlg.Page(), 1) << "the page where the document is entered";

  const fs::path doc = folder / "PUMP.KOV";
  Type("x = 3\n");
  SaveDocument(doc.string(), false, false, false);
  ASSERT_TRUE(fs::exists(doc));
  dlg.FN1->setText(QString::fromStdString(doc.string()));
  EXPECT_FALSE(dlg.OKBtnClick()) << "OK on another page first shows the start-up page";
  ASSERT_TRUE(dlg.OKBtnClick()) << LastReportedMessage();
  EXPECT_TRUE(noticeShown);
  EXPECT_TRUE(fs::exists(folder / "PUMP.EXE"));
  EXPECT_EQ(dlg.Info().Slot(1).FileName, "PUMP.KOV");
}

TEST_F(DistributableProgram, PasswordDialogAsksAgainUntilBothEntriesAgree) {
  TPassWordDlg dlg(true);
  dlg.show();
  dlg.PasswordEdit()->setText(QStringLiteral("Abc"));
  dlg.OKBtnClick();
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Re-enter Password for confirmation"));
  EXPECT_TRUE(dlg.PasswordEdit()->text().isEmpty());
  dlg.PasswordEdit()->setText(QStringLiteral("abc"));
  dlg.OKBtnClick();  // differs in case: message 734, back to the first entry
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Enter Password (case-sensitive)"));
  EXPECT_EQ(dlg.result(), 0);
  dlg.PasswordEdit()->setText(QStringLiteral("a b"));
  dlg.OKBtnClick();  // message 731
  EXPECT_EQ(dlg.result(), 0);
  dlg.PasswordEdit()->setText(QStringLiteral("Abc"));
  dlg.OKBtnClick();
  dlg.PasswordEdit()->setText(QStringLiteral("Abc"));
  dlg.OKBtnClick();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(dlg.Entry(), "Abc");
}

// The dialog is a fixed size: it must be wide enough for either caption in
// the frame's bold font beside the frame's icon and buttons, or the window
// manager cuts the caption off ("Enter Passw... se-sensitive)").
TEST_F(DistributableProgram, PasswordDialogIsWideEnoughForItsCaptions) {
  for (bool confirm : {false, true}) {
    TPassWordDlg dlg(confirm);
    dlg.show();
    QFont bold = dlg.font();
    bold.setBold(true);
    for (const char* caption : {"Enter Password (case-sensitive)", "Re-enter Password for confirmation"}) {
      const int captionWidth = QFontMetrics(bold).horizontalAdvance(QString::fromLatin1(caption));
      // An icon and three frame buttons take about 100 pixels.
      EXPECT_GE(dlg.width(), captionWidth + 100) << caption << " confirm " << confirm;
    }
  }
}

// The start-up password: a wrong entry opens nothing (the program ends when
// the user gives up), the right one lets the start go on.
TEST_F(DistributableProgram, StartupPasswordOpensNothingUnlessItMatches) {
  const TPasswordHash hash = MakePasswordHash("Pump7", 10);
  struct Case { std::vector<QString> entries; bool opens; const char* why; };
  const Case cases[] = {{{QStringLiteral("Pump7")}, true, "the exact password"},
                        {{QStringLiteral("pump7")}, false, "a password differing in case, then given up"},
                        {{}, false, "cancelled"}};
  for (const Case& c : cases) {
    size_t shown = 0;
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&] {
      auto* d = qobject_cast<TPassWordDlg*>(QApplication::activeModalWidget());
      if (!d) return;
      if (shown < c.entries.size()) {
        d->PasswordEdit()->setText(c.entries[shown]);
        ++shown;
        d->OKBtnClick();
      } else {
        ++shown;
        d->reject();  // asked again after a wrong entry: the user gives up
      }
    });
    answer.start();
    EXPECT_EQ(AskStartupPassword(hash), c.opens) << c.why;
    answer.stop();
    EXPECT_GE(shown, 1u) << c.why;
  }
}

namespace {

// Makes the frame a distributable program running Built (as its start does
// from its own file), and back to the ordinary program at the end.
class RunningPackage {
 public:
  explicit RunningPackage(const fs::path& built) {
    const TBundleCheck c = CheckProgramBundle(built.string());
    EXPECT_EQ(c.State, TBundleState::Bundle) << c.Problem;
    TDistributableState& d = Distributable();
    d.Info = c.Info;
    d.ProgramFile = built.string();
    d.ProgramFolder = built.parent_path().string() + "/";
    kov::Run.DistributableMode = true;
  }
  ~RunningPackage() {
    kov::Run.DistributableMode = false;
    Distributable() = TDistributableState();
  }
};

bool Visible(int slot) {
  auto* w = dynamic_cast<QWidget*>(WindowInSlot(slot));
  if (!w) return false;
  auto* f = dynamic_cast<TGForm*>(w);
  return f && f->IsShown();
}

}  // namespace

// Two documents packaged with different options: the first hides its
// equations and has no Calculate menu nor solution windows; the second keeps
// the defaults (equations shown but read-only). The programs menu switches
// between them and each brings its own options.
TEST_F(DistributableProgram, EachPackagedProgramHidesWhatItsOptionsSay) {
  kovtest::TTempFolder folder("distopts");
  const fs::path pump = folder / "PUMP.KOV", fan = folder / "FAN.KOV";
  Type("x = 3\ny = x^2 + 1\n");
  SaveDocument(pump.string(), false, false, false);
  Type("a = 2\n");
  SaveDocument(fan.string(), false, false, false);
  TDistributableInfo info;
  ClearStandAlone(info);
  info.Slot(1).FileName = pump.string();
  info.Slot(1).MenuText = "Pump";
  info.Slot(1).SetFlag(dfEquationsVisible, false);
  info.Slot(1).SetFlag(dfCalculateMenu, false);
  info.Slot(1).SetFlag(dfSolutionWindows, false);
  info.Slot(2).FileName = "-";
  info.Slot(3).FileName = fan.string();
  info.Slot(3).MenuText = "Fan";
  info.MenuName = "Machines";
  TBuildRequest req;
  req.ProgramFile = fs::exists("/usr/bin/true") ? "/usr/bin/true" : "/bin/true";
  req.TargetName = (folder / "MACH.EXE").string();
  std::string message;
  ASSERT_TRUE(BuildDistributable(req, info, message)) << message;

  RunningPackage running(folder / "MACH.EXE");
  AddDistributableProgramsMenu(*frame);
  ASSERT_TRUE(OpenPackagedProgram(*frame, 1));
  kovtest::FlushEvents();
  EXPECT_EQ(EquationEditor().Text().rfind("x = 3", 0), 0u);
  EXPECT_FALSE(Visible(wsEquations));
  // However it is asked for, the equations window stays hidden.
  EXPECT_FALSE(kovtest::RefreshedItem(frame, "Equations1")->isEnabled());
  if (auto* eq = dynamic_cast<TGForm*>(WindowInSlot(wsEquations))) {
    eq->Show();
    if (eq->SubWindow()) frame->ClientArea()->setActiveSubWindow(eq->SubWindow());
    kovtest::FlushEvents();
  }
  EXPECT_FALSE(Visible(wsEquations));
  for (const char* off : {"Calculate1", "Solve1", "Solution1", "Residuals1"})
    EXPECT_FALSE(kovtest::RefreshedItem(frame, off)->isEnabled()) << off;
  EXPECT_TRUE(frame->Item("Plot1")->isEnabled());

  // The programs menu: the record's name, the two programs and a separator.
  QMenu* programs = frame->menuBar()->findChild<QMenu*>(QStringLiteral("DistributableFiles1"));
  ASSERT_NE(programs, nullptr);
  EXPECT_EQ(programs->title(), QStringLiteral("Machines"));
  QStringList texts;
  for (QAction* a : programs->actions()) texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
  EXPECT_EQ(texts, (QStringList{QStringLiteral("Pump"), QStringLiteral("-"), QStringLiteral("Fan")}));
  programs->actions().last()->trigger();
  kovtest::FlushEvents();
  EXPECT_EQ(Distributable().ProgramNo, 3);
  EXPECT_EQ(EquationEditor().Text().rfind("a = 2", 0), 0u);
  // Its diagram comes first (the default); its equations may be shown.
  for (const char* on : {"Calculate1", "Solve1", "Equations1"})
    EXPECT_TRUE(kovtest::RefreshedItem(frame, on)->isEnabled()) << on;
  EXPECT_TRUE(kovtest::RunItem(frame, "Equations1"));
  EXPECT_TRUE(Visible(wsEquations));
  // Read-only equations (the default of a packaged program).
  auto* eq = dynamic_cast<TEquationForm*>(WindowInSlot(wsEquations));
  ASSERT_NE(eq, nullptr);
  EXPECT_TRUE(eq->MainMemo()->isReadOnly());
  EXPECT_FALSE(Workspace.Document.Protected);
}

// The user's last inputs, kept in the variable information file named after
// the packaged document beside the program, come back when the program opens
// its document: the diagram (shown even where the program's options would
// put the equations first) shows them.
TEST_F(DistributableProgram, InputsFileBesideTheProgramIsReadWithItsDocument) {
  kovtest::TTempFolder folder("distvar");
  const fs::path pump = folder / "PUMP.KOV";
  Type("y = x^2 + 1\n");
  const int16_t x = static_cast<int16_t>(FindOrAddVariable("X", 0, 0));
  ASSERT_GT(x, 0);
  Workspace.MainProblem->Var(x)->Value = 3;
  TDiagramTextRec& input = Diagram().NewText("3", dkInput, 0);
  input.VarIndex = x;
  input.Value = 3;
  SaveDocument(pump.string(), false, false, false);
  TDistributableInfo info;
  ClearStandAlone(info);
  info.Slot(1).FileName = pump.string();
  info.Slot(1).MenuText = "Pump";
  info.Slot(1).SetFlag(dfDiagramForemost, false);
  TBuildRequest req;
  req.ProgramFile = fs::exists("/usr/bin/true") ? "/usr/bin/true" : "/bin/true";
  req.TargetName = (folder / "MACH.EXE").string();
  std::string message;
  ASSERT_TRUE(BuildDistributable(req, info, message)) << message;
  std::ofstream(folder / "PUMP.VAR") << "X\t5\t-infinity\tinfinity\tA3\t1\t\r\n";

  RunningPackage running(folder / "MACH.EXE");
  ASSERT_TRUE(OpenPackagedProgram(*frame, 1));
  kovtest::FlushEvents();
  EXPECT_EQ(Workspace.MainProblem->Var(x)->Guess, 5);
  ASSERT_EQ(Diagram().Texts.size(), 1u);
  EXPECT_EQ(Diagram().Texts[0].Text, "5");
  EXPECT_TRUE(Visible(wsDiagram));
}

// The notice before a build offers the subfolders of the user library the
// program reads its libraries from (the program's folder of data), so that
// they can travel with the distributable program.
TEST_F(DistributableProgram, TheNoticeListsTheSubfoldersOfTheProgramsUserLibrary) {
  kovtest::TTempFolder folder("distnotice");
  const std::string savedDir = Program.ProgramDir;
  const fs::path data = folder / "data";
  fs::create_directories(data / "USERLIB" / "PUMPS");
  fs::create_directories(data / "USERLIB" / "FANS");
  Program.ProgramDir = data.string() + "/";
  const fs::path doc = folder / "PUMP.KOV";
  Type("a = 1\n");
  SaveDocument(doc.string(), false, false, false);
  TStandAloneDlg dlg(doc.string(), frame);
  std::vector<std::string> listed;
  QTimer::singleShot(0, [&listed] {
    if (auto* d = qobject_cast<TStdAloneMsgDlg*>(QApplication::activeModalWidget())) {
      for (int i = 0; i < d->FileList()->count(); ++i)
        listed.push_back(d->FileList()->item(i)->text().toStdString());
      d->reject();
    }
  });
  std::vector<std::string> copied, created;
  EXPECT_FALSE(dlg.Notice((folder / "out" / "PUMP.EXE").string(), copied, created)) << "Cancel stops the build";
  Program.ProgramDir = savedDir;
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"FANS", "PUMPS"}));
}

// The zip step deletes every file the notice says it copied: an included
// file whose copy failed is not listed, so a file of that name already in
// the library folder beside the program stays.
TEST_F(DistributableProgram, AnIncludedFileThatCouldNotBeCopiedIsNotListedForRemoval) {
  kovtest::TTempFolder folder("distinclude");
  const fs::path out = folder / "out";
  fs::create_directories(out / "USERLIB");
  std::ofstream((out / "USERLIB" / "pumps.lib").string()) << "the user's own";
  std::ofstream((folder / "fans.lib").string()) << "fans";
  std::ofstream((out / "PUMP.EXE").string()) << "program";
  TStdAloneMsgDlg d((out / "PUMP.EXE").string(), (folder / "data").string() + "/", frame);
  ASSERT_EQ(d.LibraryFolderCount, 0);
  d.IncludeFiles({QString::fromStdString((folder / "gone" / "pumps.lib").string()),
                  QString::fromStdString((folder / "fans.lib").string())});
  d.OKClick();
  EXPECT_EQ(d.CopiedFiles, (std::vector<std::string>{(out / "USERLIB" / "fans.lib").string()}));
  EXPECT_FALSE(Interface().Shown.empty()) << "the failed copy is reported";
  ASSERT_TRUE(ZipDistributable((out / "PUMP.EXE").string(), "", d.CopiedFiles, d.CreatedFolders) || !ZipAvailable());
  EXPECT_TRUE(fs::exists(out / "USERLIB" / "pumps.lib"));
}

// The notice gets the program's name as the file system's (the set-up
// dialog's box as Qt holds it) and lists folders and files as the file system
// names them. An accented library folder was listed as two signs for each
// accented letter, and the program's new folder was made under another name
// than the one the program goes into.
TEST_F(DistributableProgram, TheNoticeCopiesAccentedFoldersAndFilesWhereTheProgramGoes) {
  kovtest::TTempFolder folder("distnoticeaccent");
  const fs::path data = folder / "data";
  const std::string pumps = "P\xC3\xBCmpen";        // "P\xFCmpen" as UTF-8
  fs::create_directories(data / "USERLIB" / pumps);
  std::ofstream((data / "USERLIB" / pumps / "a.lib").string()) << "pumps";
  const fs::path fans = folder / "f\xC3\xA4ns.lib";  // "f\xE4ns.lib"
  std::ofstream(fans.string()) << "fans";
  // The program's new folder: UTF-8, and a name that is not UTF-8.
  for (const std::string made : {"neu \xC3\xA9", "alt \xE9"}) {
    SCOPED_TRACE(made);
    const fs::path out = folder / made;
    TStdAloneMsgDlg d(out.string() + "/P.EXE", data.string() + "/", frame);
    ASSERT_EQ(d.LibraryFolderCount, 1);
    EXPECT_EQ(d.FileList()->item(0)->text(), QStringLiteral("P\u00FCmpen"));
    d.FileList()->item(0)->setCheckState(Qt::Checked);
    d.IncludeFiles({QString::fromStdString(fans.string())});
    d.OKClick();
    EXPECT_TRUE(fs::exists(out / "USERLIB" / pumps / "a.lib"));
    EXPECT_TRUE(fs::exists(out / "USERLIB" / "f\xC3\xA4ns.lib"));
    EXPECT_TRUE(Interface().Shown.empty()) << "no copy failed";
  }
  EXPECT_FALSE(fs::exists(folder / "neu \xE9")) << "no folder under another name";
  EXPECT_FALSE(fs::exists(folder / "alt \xC3\xA9")) << "no folder under another name";
}

// The start-up message is the author's text: a word without blanks wider than
// the box wraps inside it instead of running past its edge.
TEST_F(DistributableProgram, ALongStartupWordStaysInsideItsBox) {
  TDistributableInfo& info = Distributable().Info;
  const TDistributableInfo saved = info;
  info.StartupKind = 1;
  info.StartupText = std::string(DistributableStartupTextSize - 1, 'W');
  int labelWidth = 0, needed = 0, boxWidth = 0, screenWidth = 0;
  QString shown;
  kovtest::WhenShown<QMessageBox>([&](QMessageBox* box) {
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
      labelWidth = label->width();
      needed = label->minimumSizeHint().width();  // the widest piece that cannot break
      shown = label->text();
    }
    boxWidth = box->width();
    screenWidth = box->screen()->availableGeometry().width();
    box->accept();
  });
  ShowDistributableStartup(frame);
  kovtest::StopDialogWaits();
  info = saved;
  ASSERT_GT(labelWidth, 0);
  EXPECT_LE(needed, labelWidth) << "no piece of the text runs past the label";
  EXPECT_LE(boxWidth, screenWidth);
  shown.remove(QChar(0x200B));
  EXPECT_EQ(shown, QString(DistributableStartupTextSize - 1, QLatin1Char('W'))) << "every character is shown";
}

// The start-up message is captioned with the program file's name as the
// file system spells it: an accent in it shows as that letter.
TEST_F(DistributableProgram, TheStartupMessageIsCaptionedWithTheProgramsName) {
  TDistributableState& d = Distributable();
  const TDistributableInfo saved = d.Info;
  const std::string savedFile = d.ProgramFile;
  d.Info.StartupKind = 1;
  d.Info.StartupText = "Welcome";
  d.ProgramFile = "/tmp/d/P\xC3\xBCmpe.EXE";
  QString caption;
  kovtest::WhenShown<QMessageBox>([&](QMessageBox* box) {
    caption = box->windowTitle();
    box->accept();
  });
  ShowDistributableStartup(frame);
  kovtest::StopDialogWaits();
  d.Info = saved;
  d.ProgramFile = savedFile;
  EXPECT_EQ(caption, QStringLiteral("P\u00fcmpe.EXE"));
}

// A packaged program's Help menu keeps the program's first six items (the
// separator among them counts); "Help for " with the program's menu text and
// "View startup message" follow as the seventh and eighth, and the maker's
// later items (web site, update, About) are gone. Read again, the document
// leaves the same menu.
TEST_F(DistributableProgram, TheHelpMenuKeepsSixItemsThenThePackagedProgramsHelp) {
  TDistributableState& d = Distributable();
  const TDistributableInfo saved = d.Info;
  const int savedNo = d.ProgramNo;
  d.ProgramNo = 1;
  d.Info.StartupKind = 1;
  d.Info.StartupText = "Welcome";
  d.Info.Slot(1).FileName = "PUMP.KOV";
  d.Info.Slot(1).MenuText = "C:\\Tools\\Pump";
  d.Info.Slot(1).HelpFile = "PUMP.HLP";
  QMenu* help = frame->Menu("Help1");
  ASSERT_NE(help, nullptr);
  auto texts = [help] {
    QStringList t;
    for (QAction* a : help->actions()) t << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return t;
  };
  const QStringList before = texts();
  ASSERT_GE(before.size(), 7);
  const QStringList want = before.mid(0, 6) + QStringList{QStringLiteral("Help for Pump"),
                                                          QStringLiteral("View startup message")};
  AddDistributableHelpMenu(*frame);
  EXPECT_EQ(texts(), want);
  AddDistributableHelpMenu(*frame);
  EXPECT_EQ(texts(), want);
  // Without a start-up message or help file the six items stand alone.
  d.Info.StartupKind = 0;
  d.Info.Slot(1).HelpFile.clear();
  AddDistributableHelpMenu(*frame);
  EXPECT_EQ(texts(), before.mid(0, 6));
  d.Info = saved;
  d.ProgramNo = savedNo;
}

namespace {

// A metafile made by hand, 100 x 50 pixels (its placeable header counts 96
// units an inch): a window of 100 x 50 filled by a rectangle with a solid
// red brush.
QByteArray RedRectangleMetafile() {
  std::vector<uint16_t> w;
  auto dword = [&w](uint32_t v) {
    w.push_back(static_cast<uint16_t>(v & 0xFFFF));
    w.push_back(static_cast<uint16_t>(v >> 16));
  };
  // Placeable header: key, handle, box 0,0,100,50, 96 an inch, reserved, checksum.
  dword(0x9AC6CDD7u);
  w.insert(w.end(), {0, 0, 0, 100, 50, 96});
  dword(0);
  uint16_t sum = 0;
  for (uint16_t x : w) sum ^= x;
  w.push_back(sum);
  const size_t header = w.size();
  std::vector<std::vector<uint16_t>> records = {
      {0x020B, 0, 0},          // SetWindowOrg y, x
      {0x020C, 50, 100},       // SetWindowExt y, x
      {0x02FC, 0, 0x00FF, 0x0000, 0},  // CreateBrushIndirect: solid, red (COLORREF 0x000000FF), hatch
      {0x012D, 0},             // SelectObject 0
      {0x041B, 50, 100, 0, 0}, // Rectangle bottom, right, top, left
      {0x0000},                // end
  };
  uint32_t words = 9, largest = 0;
  for (const auto& r : records) {
    words += 2 + static_cast<uint32_t>(r.size());
    largest = std::max<uint32_t>(largest, 2 + static_cast<uint32_t>(r.size()));
  }
  // Metafile header: type 1 (memory), 9 words, version 3.0, size, one object,
  // the largest record, no parameters.
  w.insert(w.end(), {1, 9, 0x0300});
  dword(words);
  w.push_back(1);
  dword(largest);
  w.push_back(0);
  for (const auto& r : records) {
    dword(2 + static_cast<uint32_t>(r.size()));
    w.insert(w.end(), r.begin(), r.end());
  }
  (void)header;
  QByteArray bytes;
  for (uint16_t x : w) {
    bytes.append(static_cast<char>(x & 0xFF));
    bytes.append(static_cast<char>(x >> 8));
  }
  return bytes;
}

}  // namespace

// A start-up picture that is a Windows metafile is shown: read from the
// program file at the figure offset and drawn at its own size. A damaged
// one gives no picture (the start-up then beeps and goes on).
TEST_F(DistributableProgram, AMetafileStartupPictureIsDrawn) {
  if (!MetafilesReadable()) GTEST_SKIP() << "built without the metafile library";
  kovtest::TTempFolder folder("distwmf");
  const QByteArray wmf = RedRectangleMetafile();
  const fs::path program = folder / "PUMP.EXE";
  {
    std::ofstream out(program, std::ios::binary);
    out << "0123456789";
    out.write(wmf.constData(), wmf.size());
  }
  TDistributableState& d = Distributable();
  const TDistributableInfo saved = d.Info;
  const std::string savedFile = d.ProgramFile;
  d.ProgramFile = program.string();
  d.Info.StartupKind = 3;
  d.Info.FigureOffset = 10;
  d.Info.DefaultsOffset = 10 + static_cast<int32_t>(wmf.size());
  for (TDistributableSlot& slot : d.Info.Slots) slot.DocumentOffset = 0;
  const QImage picture = DistributableStartupPicture();
  // A metafile cut short is no picture.
  d.Info.DefaultsOffset = 10 + static_cast<int32_t>(wmf.size()) / 2;
  const QImage cut = DistributableStartupPicture();
  d.Info = saved;
  d.ProgramFile = savedFile;
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(picture.width(), 100);
  EXPECT_EQ(picture.height(), 50);
  const QColor middle = picture.pixelColor(50, 25);
  EXPECT_GT(middle.red(), 200) << middle.name().toStdString();
  EXPECT_LT(middle.green(), 60) << middle.name().toStdString();
  EXPECT_LT(middle.blue(), 60) << middle.name().toStdString();
  EXPECT_TRUE(cut.isNull());
  EXPECT_TRUE(MetafileImage(QByteArray("not a metafile at all, only text")).isNull());
}
