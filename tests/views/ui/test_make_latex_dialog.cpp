// The LaTeX report dialog: what a problem without a solution offers, the
// page values' unit switch and the landscape switch, its fields from the
// stored settings, the choice of members in the selection list, its help.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "TestTempFolder.h"
#include "app/BatchSolve.h"
#include "core/Numbers.h"
#include "views/LatexReport.h"
#include "views/LatexSettings.h"
#include "app/CommandState.h"
#include "app/HelpManual.h"
#include "app/Workspace.h"
#include "core/ui/PrintSelectDlg.h"
#include "compiler/VarTable.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/WorkspaceState.h"
#include "core/ui/DialogForm.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "views/ui/MakeLatexDlg.h"
#include "views/ui/ViewsTestSeams.h"

namespace kov {
namespace {

// The settings file beside the program and the user's settings folder:
// folders of the test's own.
class MakeLatexSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    savedDir_ = Program.ProgramDir;
    savedWritable_ = Program.ProgramDirWritable;
    Program.ProgramDir = dir_.Dir();
    Program.ProgramDirWritable = true;
    savedConfig_ = qgetenv("XDG_CONFIG_HOME");
    hadConfig_ = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((dir_.Path() / "config").string()));
  }
  void TearDown() override {
    if (hadConfig_)
      qputenv("XDG_CONFIG_HOME", savedConfig_);
    else
      qunsetenv("XDG_CONFIG_HOME");
    Program.ProgramDir = savedDir_;
    Program.ProgramDirWritable = savedWritable_;
    Commands.Document.DocumentFileName.clear();
    Commands.Print.Flags.Reset();
    Tables.Reset();
    ViewsTestSeams().ExecLatexSelectList = nullptr;
    ViewsTestSeams().ChooseLatexFile = nullptr;
  }
  void WriteSettings(const std::vector<std::string>& lines) {
    std::ofstream out(dir_.Path() / "KOV_TEX.ini", std::ios::binary);
    for (const std::string& l : lines) out << l << "\r\n";
  }
  // The settings file the user keeps.
  std::filesystem::path UserSettings() const { return dir_.Path() / "config" / "kovrix" / "KOV_TEX.ini"; }
  kovtest::TTempFolder dir_{"latex_dialog"};
  std::string savedDir_;
  bool savedWritable_ = false;
  QByteArray savedConfig_;
  bool hadConfig_ = false;
};

// The dialog's own switches, with no settings file stored (a file left in the
// program's folder by a real report would preset them).
TEST_F(MakeLatexSettings, WithoutASolutionTheSolutionAndArraysAreOff) {
  LoadEquationsText("x = 1");
  TMakeLatexDlg d;
  EXPECT_EQ(d.SolutionBox->title().toStdString(), "[ ] Solution ");
  EXPECT_FALSE(d.SolutionBox->isEnabled());
  EXPECT_FALSE(d.ArraysBox->isEnabled());
  EXPECT_TRUE(d.EquationsBox->title().startsWith("[X]"));
  const TLatexDialogSettings s = d.Choices();
  EXPECT_EQ(s.SolutionTabCount, 0);
  EXPECT_FALSE(s.IncludeArrays);
}

TEST_F(MakeLatexSettings, PageValuesFollowTheirUnitAndLandscapeSwapsThem) {
  TMakeLatexDlg d;
  d.incmP->setText("in");
  d.TextWidthE->setText("6.5");
  d.LeftMarginE->setText("1.0");
  d.TextHeightE->setText("");
  d.incmP->click();
  EXPECT_EQ(d.incmP->text().toStdString(), "cm");
  EXPECT_EQ(d.TextWidthE->text().toStdString(), "16.51");
  EXPECT_EQ(d.LeftMarginE->text().toStdString(), "2.54");
  EXPECT_EQ(d.TextHeightE->text().toStdString(), "") << "a text that is no number stays";
  d.incmP->click();
  EXPECT_EQ(d.TextWidthE->text().toStdString(), "6.5");
  EXPECT_EQ(d.LeftMarginE->text().toStdString(), "1");
  d.TextHeightE->setText("9");
  d.LandScapeCB->setChecked(false);
  d.PageNoCB->setChecked(true);
  d.LandScapeCB->setChecked(true);
  EXPECT_FALSE(d.PageNoCB->isChecked());
  EXPECT_EQ(d.TextWidthE->text().toStdString(), "9");
  EXPECT_EQ(d.TextHeightE->text().toStdString(), "6.5");
  d.LandScapeCB->setChecked(false);
  EXPECT_EQ(d.TextWidthE->text().toStdString(), "6.5");
}

// Under a decimal comma the boxes show their lengths with the comma, as the
// user types them, and read back what they show: 6,5 in, not 65 in.
TEST_F(MakeLatexSettings, UnderADecimalCommaTheBoxesShowAndReadCommas) {
  SetDecimalSeparator(',');
  TMakeLatexDlg d;
  EXPECT_EQ(d.TextWidthE->text().toStdString(), "6,5");
  EXPECT_EQ(d.LeftMarginE->text().toStdString(), "1,0");
  EXPECT_EQ(d.TopMarginE->text().toStdString(), "1,0");
  EXPECT_EQ(d.PlotWidthE->text().toStdString(), "5,0");
  EXPECT_EQ(d.DiagramWidthE->text().toStdString(), "5,0");
  d.incmP->setText("in");
  d.incmP->click();
  EXPECT_EQ(d.TextWidthE->text().toStdString(), "16,51") << "6,5 in in centimetres";
  const std::string preamble = LatexPreamble(LatexReportOptionsOf(d.Choices()));
  SetDecimalSeparator('.');
  EXPECT_NE(preamble.find("\\setlength{\\textwidth}{6.8in}"), std::string::npos) << preamble;
}

TEST_F(MakeLatexSettings, CreatedWithItsFieldsFromTheStoredSettings) {
  const TBatchResult r = SolveEquationsText("x = 1", false);
  // The first batch run of a test program takes the data folder as the
  // program's folder: the settings stay in the test's own.
  Program.ProgramDir = dir_.Dir();
  ASSERT_EQ(r.ExitCode, 0);
  const std::string doc = (dir_.Path() / "pump.kov").string();
  Commands.Document.DocumentFileName = doc;
  const std::string tex = (dir_.Path() / "pump.tex").string();
  WriteSettings({"1   //Version number: do not change", "/opt/tex/pdflatex", tex, "Pump & valve",
                 "4.5 cm", "1 0 1 1 0 ", "1 3", "1 12", "7", "9", "1 5", "3.5 cm", "12 1 0 60",
                 "cm 16 23 2.5 2.54 L", "0 0 1 "});
  TMakeLatexDlg d;
  EXPECT_EQ(d.HelpContext, 368);
  EXPECT_EQ(d.LatexFNE->text().toStdString(), tex);
  EXPECT_EQ(d.TitleE->text().toStdString(), "Pump & valve") << "the file named on line 3 is the one now";
  EXPECT_EQ(d.DiagramWidthE->text().toStdString(), "4.5");
  EXPECT_EQ(d.inCmPDiag->text().toStdString(), "cm");
  EXPECT_TRUE(d.EquationsBox->title().startsWith("[X]"));
  EXPECT_FALSE(d.LineNumbersCB->isChecked());
  EXPECT_TRUE(d.NoMultipleCB->isChecked());
  EXPECT_TRUE(d.CommentsSeparateCB->isChecked());
  EXPECT_TRUE(d.CenterJB->isChecked());
  EXPECT_EQ(d.NSolnCols->value(), 3);
  EXPECT_EQ(d.NArrayCols->value(), 12);
  EXPECT_EQ(d.NParTableCols->value(), 7);
  EXPECT_EQ(d.NLookupCols->value(), 9);
  EXPECT_EQ(d.NIntegralCols->value(), 5);
  EXPECT_EQ(d.PlotWidthE->text().toStdString(), "3.5");
  EXPECT_EQ(d.incmPPlot->text().toStdString(), "cm");
  EXPECT_EQ(d.FontSizeV->value(), 12);
  EXPECT_TRUE(d.ColorCB->isChecked());
  EXPECT_FALSE(d.PageNoCB->isChecked());
  EXPECT_EQ(d.JPGQual->value(), 60);
  EXPECT_EQ(d.incmP->text().toStdString(), "cm");
  // Landscape read back does not swap width and height again.
  EXPECT_TRUE(d.LandScapeCB->isChecked());
  EXPECT_EQ(d.TextWidthE->text().toStdString(), "16");
  EXPECT_EQ(d.TextHeightE->text().toStdString(), "23");
  EXPECT_EQ(d.LeftMarginE->text().toStdString(), "2.5");
  EXPECT_EQ(d.TopMarginE->text().toStdString(), "2.54");
  EXPECT_FALSE(d.doPDFCB->isChecked());
  EXPECT_FALSE(d.ShowPDFCB->isEnabled());
  EXPECT_TRUE(d.DeleteTEXCB->isChecked());
  // Written for another LaTeX file, the title is the document's own.
  WriteSettings({"1   //Version number: do not change", "", "other.tex", "Pump & valve"});
  TMakeLatexDlg other;
  EXPECT_EQ(other.TitleE->text().toStdString(), "pump");
  EXPECT_EQ(other.LatexFNE->text().toStdString(), tex);
}

// The report of "plant.v2.KOV" is "plant.v2.tex" and its PDF
// "plant.v2.pdf": the user's "plant.pdf" beside it stays as it was.
TEST_F(MakeLatexSettings, ThePdfTakesTheReportsNameUpToItsLastExtension) {
  const TBatchResult r = SolveEquationsText("x = 1", false);
  Program.ProgramDir = dir_.Dir();
  ASSERT_EQ(r.ExitCode, 0);
  Commands.Document.DocumentFileName = (dir_.Path() / "plant.v2.KOV").string();
  const std::string pdflatex = dir_.Dir() + "pdflatex";
  std::ofstream(pdflatex) << "#!/bin/sh\n"
                             "for a; do case $a in -jobname=*) job=${a#-jobname=};; esac; done\n"
                             "echo PDF > \"$job.pdf\"\n";
  std::filesystem::permissions(pdflatex, std::filesystem::perms::owner_all);
  std::ofstream(dir_.Path() / "plant.pdf") << "KEEP\n";
  // The PDF is made, not shown, and the report is kept.
  WriteSettings({"1   //Version number: do not change", pdflatex, "", "", "5.0 in", "1 1 1 0 1 ", "1 2",
                 "0 8", "8", "8", "0 8", "5.0 in", "10 0 1 75", "in 6.5 9 1.0 1.0", "1 0 0 "});
  TMakeLatexDlg d;
  EXPECT_EQ(d.LatexFNE->text().toStdString(), (dir_.Path() / "plant.v2.tex").string());
  ASSERT_TRUE(d.CreateBClick());
  EXPECT_TRUE(std::filesystem::exists(dir_.Path() / "plant.v2.tex"));
  std::ifstream built(dir_.Path() / "plant.v2.pdf"), kept(dir_.Path() / "plant.pdf");
  std::string b, k;
  std::getline(built, b);
  std::getline(kept, k);
  EXPECT_EQ(b, "PDF");
  EXPECT_EQ(k, "KEEP");
}

TEST_F(MakeLatexSettings, HelpOpensTheDialogsTopic) {
  int asked = 0;
  SetApplicationHelpHandler([&asked](int context) { asked = context; });
  TMakeLatexDlg d;
  d.findChild<QPushButton*>("HelpBtn")->click();
  SetApplicationHelpHandler(nullptr);
  EXPECT_EQ(asked, 368);
  EXPECT_FALSE(HelpTopicTarget(368).empty()) << "the manual has the topic";
}

// A section box switches on a click anywhere on it, its caption or its
// empty body; a click on one of its controls is that control's.
TEST_F(MakeLatexSettings, AClickAnywhereOnASectionBoxSwitchesIt) {
  TMakeLatexDlg d;
  d.show();
  QCoreApplication::processEvents();
  QGroupBox* box = d.EquationsBox;
  auto press = [](QWidget* w, QPoint at) {
    QMouseEvent e(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
  };
  const struct {
    QWidget* target;
    QPoint at;
    const char* mark;
    const char* what;
  } clicks[] = {
      {box, QPoint(box->width() / 2, 4), "[ ]", "the caption"},
      {box, QPoint(box->width() - 4, box->height() - 4), "[X]", "the body, beside the controls"},
      {d.LineNumbersCB, d.LineNumbersCB->rect().center(), "[X]", "a check box inside"},
  };
  for (const auto& c : clicks) {
    press(c.target, c.at);
    EXPECT_EQ(box->title().left(3).toStdString(), c.mark) << c.what;
  }
}

// Browse: a name chosen without an extension is a LaTeX file, ".tex"; one
// with an extension keeps it; a cancelled chooser changes nothing.
TEST_F(MakeLatexSettings, BrowseGivesANameWithoutExtensionTex) {
  const struct {
    const char* chosen;
    const char* shown;
  } cases[] = {
      {"/tmp/r/report", "/tmp/r/report.tex"},
      {"/tmp/r.d/report", "/tmp/r.d/report.tex"},
      {"/tmp/r/report.ltx", "/tmp/r/report.ltx"},
      {"", "KOVLatex.tex"},
  };
  for (const auto& c : cases) {
    TMakeLatexDlg d;
    d.LatexFNE->setText(QStringLiteral("KOVLatex.tex"));
    ViewsTestSeams().ChooseLatexFile = [&c](QWidget*) { return QString::fromUtf8(c.chosen); };
    QPushButton* browse = nullptr;
    for (QPushButton* b : d.findChildren<QPushButton*>())
      if (b->text() == QStringLiteral("Browse")) browse = b;
    ASSERT_NE(browse, nullptr);
    browse->click();
    EXPECT_EQ(d.LatexFNE->text().toStdString(), c.shown) << c.chosen;
  }
}

TEST_F(MakeLatexSettings, TablesChosenInTheSelectionListAreKeptForTheNextReport) {
  const TBatchResult r = SolveEquationsText("x = 1", false);
  // The first batch run of a test program takes the data folder as the
  // program's folder: the settings stay in the test's own.
  Program.ProgramDir = dir_.Dir();
  ASSERT_EQ(r.ExitCode, 0);
  Tables.Reset();
  MakeMainProblemCurrent();
  const std::vector<int32_t> vars = {FindOrAddVariable("x", 0, 0)};
  for (const char* name : {"First", "Second", "Third"}) ASSERT_NE(MakeParametricTable(vars, 2, name), nullptr);
  WriteSettings({"1   //Version number: do not change", "", "", "", "5.0 in", "1 1 1 0 1 ", "1 2", "1 8", "8",
                 "8", "0 8", "5.0 in", "10 0 1 75", "in 6.5 9 1.0 1.0", "0 0 0 "});
  TMakeLatexDlg d;
  d.LatexFNE->setText(QString::fromStdString((dir_.Path() / "tables.tex").string()));
  EXPECT_EQ(d.ParTableBox->title().toStdString(), "[3] Parametric Tables");
  std::vector<std::string> listed;
  ViewsTestSeams().ExecLatexSelectList = [&listed](TPrintSelectDlg& list) {
    for (int i = 0; i < list.ListBox()->count(); ++i) listed.push_back(list.ListBox()->item(i)->text().toStdString());
    list.ListBox()->item(1)->setCheckState(Qt::Unchecked);
    list.OKBtn()->click();
    return list.result();
  };
  d.BoxClick(d.ParTableBox);
  EXPECT_EQ(listed, (std::vector<std::string>{"First", "Second", "Third"}));
  EXPECT_EQ(d.ParTableBox->title().toStdString(), "[2] Parametric Tables");
  EXPECT_EQ(d.Choices().ParametricChosen, (std::vector<bool>{true, false, true}));
  ASSERT_TRUE(d.CreateBClick());
  std::ifstream in(dir_.Path() / "tables.tex");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("\\subsection*{First}"), std::string::npos);
  EXPECT_EQ(text.find("\\subsection*{Second}"), std::string::npos);
  EXPECT_NE(text.find("\\subsection*{Third}"), std::string::npos);
  // The next showing opens with the choice of this report.
  TMakeLatexDlg next;
  EXPECT_EQ(next.ParTableBox->title().toStdString(), "[2] Parametric Tables");
  EXPECT_EQ(next.Chosen(pkParametric), (std::vector<bool>{true, false, true}));
  EXPECT_EQ(Tables.TableLists[tkParametric][1]->PrintSelected, 0) << "the document keeps the choice";
}

// The settings are the user's own: the copy beside the program's data is
// only read, as the default, until the user's file exists; a settings file
// that cannot be written is reported.
TEST_F(MakeLatexSettings, CreateKeepsTheSettingsInTheUsersOwnFile) {
  const TBatchResult r = SolveEquationsText("x = 1", false);
  Program.ProgramDir = dir_.Dir();
  ASSERT_EQ(r.ExitCode, 0);
  const std::string tex = (dir_.Path() / "own.tex").string();
  WriteSettings({"1   //Version number: do not change", "", tex, "", "5.0 in", "1 1 1 0 1 ", "1 2", "1 8",
                 "8", "8", "0 8", "5.0 in", "10 0 1 75", "in 6.5 9 1.0 1.0", "0 0 0 "});
  const std::filesystem::path installed = dir_.Path() / "KOV_TEX.ini";
  std::ifstream before(installed, std::ios::binary);
  const std::string installedText((std::istreambuf_iterator<char>(before)), std::istreambuf_iterator<char>());
  {
    TMakeLatexDlg d;
    EXPECT_EQ(d.NSolnCols->value(), 2) << "the installation's copy is the default";
    d.NSolnCols->setValue(3);
    // The report goes into the test's own folder, not the current one.
    d.LatexFNE->setText(QString::fromStdString(tex));
    ASSERT_TRUE(d.CreateBClick());
  }
  ASSERT_TRUE(std::filesystem::exists(UserSettings()));
  std::ifstream after(installed, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), std::istreambuf_iterator<char>()), installedText);
  TMakeLatexDlg next;
  EXPECT_EQ(next.NSolnCols->value(), 3) << "the user's own file is read once it exists";

  // A file standing where the settings folder belongs: the report is made,
  // and the user is told that the settings were not kept.
  std::filesystem::remove_all(dir_.Path() / "config");
  std::ofstream(dir_.Path() / "config") << "not a folder\n";
  ForgetReportedMessage();
  next.LatexFNE->setText(QString::fromStdString(tex));
  ASSERT_TRUE(next.CreateBClick());
  EXPECT_NE(LastReportedMessage().find(UserSettings().string()), std::string::npos) << LastReportedMessage();
}

// A new document without a name offers the dialog's own file name, and
// Create writes the report under it in the current folder.
TEST_F(MakeLatexSettings, ADocumentWithoutANameOffersKOVLatex) {
  const TBatchResult r = SolveEquationsText("x = 1", false);
  Program.ProgramDir = dir_.Dir();
  ASSERT_EQ(r.ExitCode, 0);
  Commands.Document.DocumentFileName.clear();
  const std::string kept = Workspace.Document.FileName;
  Workspace.Document.FileName.clear();
  TMakeLatexDlg d;
  EXPECT_EQ(d.LatexFNE->text().toStdString(), "KOVLatex.tex");
  const std::filesystem::path was = std::filesystem::current_path();
  std::filesystem::current_path(dir_.Path());
  d.doPDFCB->setChecked(false);
  ForgetReportedMessage();
  const bool created = d.CreateBClick();
  std::filesystem::current_path(was);
  Workspace.Document.FileName = kept;
  EXPECT_TRUE(created) << LastReportedMessage();
  EXPECT_TRUE(std::filesystem::exists(dir_.Path() / "KOVLatex.tex"));
  // An emptied name is refused with a message that says so.
  d.LatexFNE->setText("");
  ForgetReportedMessage();
  EXPECT_FALSE(d.CreateBClick());
  EXPECT_NE(LastReportedMessage().find("no file name"), std::string::npos) << LastReportedMessage();
}

// A document saved as a ".tex" file is not offered as its own report, and a
// report named like it (or like the document through a link) is refused
// with a message: the document stays as it was.
TEST_F(MakeLatexSettings, TheReportNeverReplacesTheDocument) {
  const TBatchResult r = SolveEquationsText("x = 1", false);
  Program.ProgramDir = dir_.Dir();
  ASSERT_EQ(r.ExitCode, 0);
  const std::string doc = (dir_.Path() / "notes.tex").string();
  std::ofstream(doc) << "x = 1\n";
  std::filesystem::create_symlink(doc, dir_.Path() / "link.tex");
  Commands.Document.DocumentFileName = doc;
  TMakeLatexDlg d;
  EXPECT_EQ(d.LatexFNE->text().toStdString(), (dir_.Path() / "KOVLatex.tex").string());
  d.doPDFCB->setChecked(false);
  for (const std::string name : {doc, (dir_.Path() / "link.tex").string()}) {
    d.LatexFNE->setText(QString::fromStdString(name));
    ForgetReportedMessage();
    EXPECT_FALSE(d.CreateBClick()) << name;
    EXPECT_NE(LastReportedMessage().find("would replace the document being reported"), std::string::npos)
        << LastReportedMessage();
    std::ifstream in(doc);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "x = 1");
  }
  EXPECT_FALSE(std::filesystem::exists(dir_.Path() / "KOV_TEX.ini")) << "a refused report keeps no settings";
  EXPECT_FALSE(std::filesystem::exists(UserSettings())) << "a refused report keeps no settings";
}

// Display PDF hands the PDF to the desktop's opener without waiting for the
// viewer; when no viewer can be started the user is told so.
TEST_F(MakeLatexSettings, DisplayingThePdfSaysWhenNoViewerCanBeStarted) {
  const TBatchResult r = SolveEquationsText("x = 1", false);
  Program.ProgramDir = dir_.Dir();
  ASSERT_EQ(r.ExitCode, 0);
  Commands.Document.DocumentFileName = (dir_.Path() / "plant.KOV").string();
  auto script = [](const std::filesystem::path& file, const std::string& body) {
    std::ofstream(file) << "#!/bin/sh\n" << body;
    std::filesystem::permissions(file, std::filesystem::perms::owner_all);
  };
  const std::string pdflatex = dir_.Dir() + "pdflatex";
  script(pdflatex,
         "for a; do case $a in -jobname=*) job=${a#-jobname=};; esac; done\n"
         "echo PDF > \"$job.pdf\"\n");
  const std::string pdf = (dir_.Path() / "plant.pdf").string();
  const std::filesystem::path bin = dir_.Path() / "bin";
  std::filesystem::create_directories(bin);
  const char* const oldPath = std::getenv("PATH");
  const std::string savedPath = oldPath ? oldPath : "";
  struct TCase {
    const char* why;
    const char* opener;  // the body of the PATH's xdg-open; none when null
    std::string says;
  } cases[] = {
      {"no opener on the PATH", nullptr,
       "Error 8 encountered while trying to call " + pdf +
           ".  Please check to ensure that the program exists."},
      {"an opener that finds no viewer", "exit 3\n",
       "Error 3 encountered while trying to call " + pdf +
           ".  Please check to ensure that the program exists."},
      {"an opener that hands the PDF over", "exit 0\n", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.why);
    std::filesystem::remove(bin / "xdg-open");
    if (c.opener) script(bin / "xdg-open", c.opener);
    // Create, show the PDF, keep the LaTeX file.
    WriteSettings({"1   //Version number: do not change", pdflatex, "", "", "5.0 in", "1 1 1 0 1 ",
                   "1 2", "0 8", "8", "8", "0 8", "5.0 in", "10 0 1 75", "in 6.5 9 1.0 1.0",
                   "1 1 0 "});
    ::setenv("PATH", bin.c_str(), 1);
    TMakeLatexDlg d;
    ASSERT_TRUE(d.ShowPDFCB->isChecked());
    ForgetReportedMessage();
    const bool created = d.CreateBClick();
    // The opener is not waited for: what it says comes when it ends.
    for (int i = 0; i < 1000 && LastReportedMessage().empty() &&
                    !QCoreApplication::instance()->findChildren<QProcess*>().isEmpty();
         ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ::setenv("PATH", savedPath.c_str(), 1);
    EXPECT_TRUE(created) << "the PDF was made";
    EXPECT_TRUE(std::filesystem::exists(pdf));
    EXPECT_EQ(LastReportedMessage(), c.says);
  }
}

}  // namespace
}  // namespace kov
