// Every box of the program's dialogs that a user types into: a character
// that the program's text (Windows-1252) cannot hold (an emoji, 'Ω') is kept
// as "?", and the user is told once per box as it is typed; a box whose
// entry refuses the character (a number box) keeps nothing and says nothing,
// and accents or the euro sign get no word.
#include <QAbstractSpinBox>
#include <QFile>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTextEdit>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "FrameTest.h"
#include "TypedText.h"
#include "analysis/ui/CurveFitDialog.h"
#include "app/FrameCommands.h"
#include "app/ui/MainFrame.h"
#include "app/ui/OptionAndHelpCommands.h"
#include "core/Services.h"
#include "core/ui/FrameAccess.h"
#include "app/DefaultVarInfo.h"
#include "app/ui/DVarInfoDlg.h"
#include "app/ui/PreferencesDlg.h"
#include "app/ui/PrintDlg.h"
#include "app/ui/StandAloneDlg.h"
#include "diagram/DiagramAvi.h"
#include "diagram/DiagramModel.h"
#include "diagram/ui/DiagramAviDlg.h"
#include "macro/ui/CalculatorForm.h"
#include "macro/ui/FuncInfoDlg.h"
#include "plot/ui/PropPlotDialog.h"
#include "views/ui/MakeLatexDlg.h"
#include "views/ui/PassWordDlg.h"
#include "views/ui/SetTabsDlg.h"

namespace kovtest {
namespace {

// The boxes of Dialog a user can type a text into.
std::vector<QWidget*> TypedBoxes(QWidget& dialog) {
  std::vector<QWidget*> boxes;
  for (QLineEdit* e : dialog.findChildren<QLineEdit*>()) {
    bool inSpin = false;
    for (QObject* p = e->parent(); p && !inSpin; p = p->parent()) inSpin = qobject_cast<QAbstractSpinBox*>(p);
    if (!e->isReadOnly() && !inSpin) boxes.push_back(e);
  }
  for (QPlainTextEdit* e : dialog.findChildren<QPlainTextEdit*>())
    if (!e->isReadOnly()) boxes.push_back(e);
  for (QTextEdit* e : dialog.findChildren<QTextEdit*>())
    if (!e->isReadOnly()) boxes.push_back(e);
  return boxes;
}

// The boxes that hold a file's or a folder's name (taken with ToFileName).
const std::set<std::string>& FileNameBoxes() {
  static const std::set<std::string> boxes{"LatexFNE",           "EXEName",        "FigureNameEdit",
                                           "DefaultFileDirEdit", "UserlibDirEdit", "MacroFolderEdit",
                                           "RefpropDirEdit"};
  return boxes;
}

QString TextOf(QWidget* box) {
  if (auto* e = qobject_cast<QLineEdit*>(box)) return e->text();
  if (auto* e = qobject_cast<QPlainTextEdit*>(box)) return e->toPlainText();
  if (auto* e = qobject_cast<QTextEdit*>(box)) return e->toPlainText();
  return QString();
}

// A user is there to be asked (a file is chosen only then).
class AskingInterface : public kov::THeadlessInterface {
 public:
  bool CanAskUser() const override { return true; }
};

class UnkeptDialogBoxesTest : public FrameTest {
 protected:
  kov::THeadlessInterface& Interface() override { return ui_; }
  AskingInterface ui_;
};

TEST_F(UnkeptDialogBoxesTest, EveryTypedBoxOfTheDialogsTellsOnceWhatItCannotKeep) {
  QTextEdit tabsEditor;
  struct Case {
    const char* dialog;
    std::function<std::unique_ptr<QWidget>()> open;
  };
  const Case cases[] = {
      {"Curve Fit", [] { return std::make_unique<kov::TCurveFitDlg>(); }},
      // The guesses dialog, with the fit it belongs to.
      {"Curve Fit guesses",
       [] {
         auto fit = std::make_unique<kov::TCurveFitDlg>();
         new kov::TcfGuessDlg(*fit, fit.get());
         return std::unique_ptr<QWidget>(std::move(fit));
       }},
      {"Preferences", [] { return std::make_unique<kov::TPreferencesDlg>(); }},
      {"distributable program", [] { return std::make_unique<kov::TStandAloneDlg>("doc"); }},
      {"Print", [] { return std::make_unique<kov::TPrintDlg>(); }},
      {"Calculator", [] { return std::make_unique<kov::TCalculator>(); }},
      {"Function Information", [] { return std::make_unique<kov::TFuncInfoDlg>(); }},
      {"LaTeX report", [] { return std::make_unique<kov::TMakeLatexDlg>(); }},
      {"tab stops", [&tabsEditor] { return std::make_unique<kov::TSetTabsDlg>(&tabsEditor); }},
      {"password", [] { return std::make_unique<kov::TPassWordDlg>(true); }},
      {"property plot", [] { return std::make_unique<kov::TPropPlotDlg>(); }},
      {"diagram movie",
       [] {
         kov::TDiagramButton item;
         return std::make_unique<kov::TDiagAVIDlg>(kov::TAviDialogFields{}, item, true);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    std::unique_ptr<QWidget> dialog = c.open();
    const std::vector<QWidget*> boxes = TypedBoxes(*dialog);
    EXPECT_FALSE(boxes.empty());
    for (QWidget* box : boxes) {
      SCOPED_TRACE(box->objectName().toStdString() + " " + box->metaObject()->className());
      const size_t before = Interface().Shown.size();
      TypeText(box, KeptText());
      EXPECT_TRUE(UnkeptWarnings(Interface().Shown, before).empty());
      TypeText(box, QStringLiteral("x") + Emoji());
      TypeText(box, Omega());
      const bool kept = TextOf(box).contains(Emoji()) || TextOf(box).contains(Omega());
      // A box of a file's or folder's name holds the file system's name
      // whole (a folder "Проект" stays one): nothing is lost, nothing said.
      const bool fileName = FileNameBoxes().count(box->objectName().toStdString()) > 0;
      EXPECT_EQ(UnkeptWarnings(Interface().Shown, before).size(), kept && !fileName ? 1u : 0u)
          << TextOf(box).toStdString();
      if (fileName) EXPECT_TRUE(kept) << TextOf(box).toStdString();
    }
  }
}

// A file chosen in the file dialog for a table to be saved or a lookup file
// or $INCLUDE to be read: its name goes into the program's text (the
// equations, the run log), so a character that text cannot hold is said;
// a name of kept characters gets no word.
TEST_F(UnkeptDialogBoxesTest, AChosenFileNameTellsWhatTheProgramsTextCannotKeep) {
  // Files that exist: a file to be read is taken only when it is one; a
  // table is saved under a name that does not exist yet (nothing to replace).
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string folder = dir.path().toStdString();
  const QString keptName = QString::fromUtf8("W\xC3\xA4rme.LKT");
  const QString unkeptName = QStringLiteral("Ventil ") + OWithDoubleAcute() + QStringLiteral(".LKT");
  for (const QString& f : {keptName, unkeptName}) {
    QFile file(dir.path() + QLatin1Char('/') + f);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x y\n1 2\n");
  }
  QString picked;
  frame->ChooseFiles = [&picked](const kov::TFileRequest&) { return QStringList{picked}; };
  struct {
    const char* chooser;
    std::string folder;
    std::function<std::string()> choose;
  } choosers[] = {
      {"table to save", folder + "/new", [] { return kov::Services().ChooseTableFile("Save Lookup Table"); }},
      {"lookup file to read", folder, [] { return kov::Services().BrowseForLookupFile("", true); }},
  };
  for (const auto& c : choosers) {
    SCOPED_TRACE(c.chooser);
    struct {
      QString name;
      std::string kept;
      size_t told;
    } cases[] = {
        {keptName, "/W\xE4rme.LKT", 0},
        {unkeptName, "/Ventil ?.LKT", 1},
    };
    for (const auto& n : cases) {
      SCOPED_TRACE(n.kept);
      picked = QString::fromStdString(c.folder) + QLatin1Char('/') + n.name;
      const size_t before = Interface().Shown.size();
      EXPECT_EQ(c.choose(), c.folder + n.kept);
      const std::vector<std::string> said = UnkeptWarnings(Interface().Shown, before);
      ASSERT_EQ(said.size(), n.told);
      if (n.told) {
        EXPECT_NE(said[0].find("(U+0151)"), std::string::npos) << said[0];
        EXPECT_NE(said[0].find("file names"), std::string::npos) << said[0];
      }
    }
  }
}

// A textbook is named by the file system's name, as the file box gives it:
// a name the program's text cannot hold is kept whole, and there is nothing
// to tell (it was kept as "?" and the book was not found again).
TEST_F(UnkeptDialogBoxesTest, ATextbooksFileNameIsKeptWhole) {
  for (const QString& file : {QString::fromUtf8("/tmp/W\xC3\xA4rme.txb"), QStringLiteral("/tmp/") + Omega() + ".txb"}) {
    const size_t before = Interface().Shown.size();
    kov::LoadTextbook(*frame, file);
    EXPECT_TRUE(UnkeptWarnings(Interface().Shown, before).empty()) << file.toStdString();
    EXPECT_EQ(kov::Commands.Frame.TextbookFileName, file.toStdString());
  }
  kov::Commands.Frame.TextbookFileName.clear();
}

// A table saved under a name typed without its extension: a file that is
// there under the name with ".LKT" is asked about before it is replaced, also
// when its name is beyond the program's text (taken as "?", the name was not
// found and the file was replaced without a word).
TEST_F(UnkeptDialogBoxesTest, ATableSavedOverAFileThatIsThereIsAskedAbout) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const QString& bare : {QStringLiteral("Pumpe"), QStringLiteral("Ventil ") + OWithDoubleAcute()}) {
    SCOPED_TRACE(bare.toStdString());
    QFile file(dir.path() + QLatin1Char('/') + bare + QStringLiteral(".LKT"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x y\n1 2\n");
    file.close();
    frame->ChooseFiles = [&](const kov::TFileRequest&) { return QStringList{dir.path() + QLatin1Char('/') + bare}; };
    const size_t before = Interface().Shown.size();
    kov::Services().ChooseTableFile("Save Lookup Table");
    bool asked = false;
    for (size_t i = before; i < Interface().Shown.size(); ++i)
      asked = asked || Interface().Shown[i].find("already exists") != std::string::npos;
    EXPECT_TRUE(asked);
  }
}

// The default variable information's units typed into the grid: told once
// for the grid; accents and the euro sign get no word.
TEST_F(UnkeptDialogBoxesTest, DefaultVariableInformationUnitsTellOnceWhatTheyCannotKeep) {
  kov::TDVarInfoDlg d;
  QTableWidget* grid = d.Grid();
  ASSERT_GE(grid->rowCount(), 2);
  const size_t before = Interface().Shown.size();
  auto type = [grid](int row, const QString& text) {
    if (!grid->item(row, kov::dvUnits)) grid->setItem(row, kov::dvUnits, new QTableWidgetItem);
    grid->item(row, kov::dvUnits)->setText(text);
  };
  type(0, QString::fromUtf8("\xC2\xB5m/\xE2\x82\xAC"));
  EXPECT_TRUE(UnkeptWarnings(Interface().Shown, before).empty());
  type(0, QStringLiteral("k") + Omega());
  type(1, Emoji());
  const std::vector<std::string> said = UnkeptWarnings(Interface().Shown, before);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("(U+03A9)"), std::string::npos) << said[0];
  EXPECT_NE(said[0].find("the variable information's entries hold only"), std::string::npos) << said[0];
}

}  // namespace
}  // namespace kovtest
