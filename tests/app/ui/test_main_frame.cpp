// The main frame driven through its menu items, on the offscreen platform:
// documents in and out, Solve, the save question before work is replaced.
#include <gtest/gtest.h>

#include <QTimer>
#include <QDialog>
#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QKeyEvent>
#include <QListWidget>
#include <QStatusBar>
#include <QTabBar>

#include <sys/resource.h>

#include <csignal>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "FrameTest.h"
#include "tables/ui/SolveTableDlg.h"
#include "DialogWaits.h"
#include "TestTempFolder.h"
#include "analysis/MinMax.h"
#include "app/DocumentCommands.h"
#include "app/DocumentFile.h"
#include "app/FrameCommands.h"
#include "core/TextUtil.h"
#include "plot/ui/ModifyPlot.h"
#include "plot/ui/DeletePlotDlg.h"
#include "plot/ui/PlotTestSeams.h"
#include "app/TableCommands.h"
#include "app/MenuStates.h"
#include "app/ui/AppTestSeams.h"
#include "app/ui/HelpWindow.h"
#include "app/ui/MainFrame.h"
#include "app/ui/OptionAndHelpCommands.h"
#include "app/ui/OutsideControlServer.h"
#include "app/ui/WindowCommands.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "app/BatchSolve.h"
#include "app/ui/ProgramStart.h"
#include "core/EquationEditor.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/UserInterface.h"
#include "app/CommandState.h"
#include "app/Workspace.h"
#include "compiler/VarTable.h"
#include "core/Services.h"
#include "core/ui/AddHelpDlg.h"
#include "core/ui/ChildForm.h"
#include "core/WindowTable.h"
#include "core/WorkspaceState.h"
#include "core/ui/TestSeams.h"
#include "macro/MacroRunner.h"
#include "plot/PlotModel.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "platform/QtUserInterface.h"
#include "views/LatexSettings.h"
#include "views/ui/DebugForm.h"
#include "views/ui/MakeLatexDlg.h"
#include "views/ui/VarInfoDlg.h"
#include "views/ui/EquationForm.h"
#include "views/ui/SolutionForm.h"
#include "tables/ui/TableWindow.h"
#include "tables/ui/NewTableDlg.h"
#include "app/ui/PreferencesDlg.h"

using namespace kov;

namespace {

using kovtest::FlushEvents;

std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteAll(const std::filesystem::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

// Answers the program's questions from a list (then with the default).
class TScriptedUI : public THeadlessInterface {
 public:
  int ShowMessageBox(const std::string& text, int kind, int helpContext,
                     bool offerTraceback) override {
    const int fallback = THeadlessInterface::ShowMessageBox(text, kind, helpContext, offerTraceback);
    if (Answers.empty()) return fallback;
    const int a = Answers.front();
    Answers.pop_front();
    return a;
  }
  // A message that names a file comes as UTF-8, the name as the file system
  // has it; the box shows it so.
  int ShowFileMessage(const std::string& utf8Text, int kind, bool cautious) override {
    FileMessages.push_back(utf8Text);
    return THeadlessInterface::ShowFileMessage(utf8Text, kind, cautious);
  }
  std::deque<int> Answers;
  std::vector<std::string> FileMessages;
};

class MainFrameTest : public kovtest::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    frame->ChooseFiles = [this](const TFileRequest& r) {
      requests.push_back(r);
      QStringList out;
      if (!chooser.empty()) {
        if (!chooser.front().empty()) out << QString::fromStdString(chooser.front());
        chooser.pop_front();
      }
      return out;
    };
    FlushEvents();
  }
  THeadlessInterface& Interface() override { return ui; }
  // The value text the solution window shows for Variable (" = 7 ").
  std::string ResultValue(const std::string& variable) {
    auto* solution = dynamic_cast<TSolutionForm*>(WindowInSlot(wsSolution));
    if (!solution) return "(no solution window)";
    for (const TSolutionList& list : solution->Page().Lists)
      for (const TSolutionItem& item : list.Items)
        if (item.Name == variable) return item.Value;
    return "(not shown)";
  }
  void Type(const std::string& text) {
    auto* eq = dynamic_cast<TEquationForm*>(WindowInSlot(wsEquations));
    eq->Memo()->setPlainText(QString::fromStdString(text));  // as if typed: changed
  }

  TScriptedUI ui;
  std::deque<std::string> chooser;  // "" cancels the dialog
  std::vector<TFileRequest> requests;
  kovtest::TTempFolder dir{"frame"};
};

}  // namespace

TEST_F(MainFrameTest, EveryMenuAndItemIsFoundByItsName) {
  for (const char* menu : {"File1", "Edit1", "Search1", "Options1", "Calculate1", "Tables1",
                           "Plot1", "Window1", "Help1"}) {
    EXPECT_NE(frame->findChild<QMenu*>(menu), nullptr) << menu;
    EXPECT_NE(frame->findChild<QAction*>(menu), nullptr) << menu;
  }
  for (const char* item :
       {"Open1", "New1", "Merge1", "Save1", "SaveAs1", "Print1", "LoadLibrary1", "Exit1",
        "Undo1", "Copy1", "CopyWHeaders", "Find1", "Replace1", "Next1", "Preferences1",
        "Constants1", "UnitSystem1", "StopCriteria1", "VariableInformation1", "CheckFormat1",
        "Solve1", "SolveTable1", "MinMax1", "UpdateGuesses1", "NewParametricTable1",
        "OpenLookupTable1", "StoreParametricTable1", "NewPlotWindow1", "PropertyPlot1",
        "Equations1", "Solution1", "Residuals1", "Tile1", "Warnings1", "HelpIndex1",
        "AboutKOV1", "SolveButton1", "SaveButton1", "UnitSystemButton1", "ResButton"})
    EXPECT_NE(frame->findChild<QAction*>(item), nullptr) << item;
  // A connected item is available, with its caption.
  QAction* prefs = kovtest::RefreshedItem(frame, "Preferences1");
  EXPECT_TRUE(prefs->isEnabled());
  EXPECT_EQ(prefs->text(), "&Preferences...");
  // Alt+O then C opens the conversion information, N the constants.
  EXPECT_EQ(frame->findChild<QAction*>("UnitConversionInfo1")->text(), "Unit &Conversion Info...");
  EXPECT_EQ(frame->findChild<QAction*>("Constants1")->text(), "Co&nstants...");
  EXPECT_EQ(frame->findChild<QAction*>("Solve1")->shortcut(), QKeySequence(Qt::Key_F2));
  // Each connected item runs one handler: a second one would, for Cut or
  // Paste, do the edit twice.
  EXPECT_EQ(frame->DoubleHandlers(), std::vector<std::string>{});
  // Every item and tool button does something.
  EXPECT_EQ(frame->UnconnectedItems(), std::vector<std::string>{});
}

TEST_F(MainFrameTest, OpenSolveSaveAsAndReopen) {
  const auto doc = dir / "pump.txt";
  WriteAll(doc, "x = 2\ny = x*3 + 1\n");
  chooser.push_back(doc.string());
  Trigger("Open1");
  EXPECT_EQ(Commands.Document.DocumentFileName, doc.string());
  EXPECT_EQ(EquationEditor().Text(), "x = 2\ny = x*3 + 1\n");
  EXPECT_TRUE(Workspace.DocumentSaved);
  // The Save item names the file it writes.
  EXPECT_EQ(frame->Item("Save1")->text().toStdString(), "&Save " + doc.string());
  Trigger("Solve1");
  ASSERT_EQ(frame->LastOutcome.Status, TSolveStatus::Solved) << frame->LastOutcome.MessageText;
  // y = 2*3 + 1 = 7.
  EXPECT_EQ(ResultValue("y"), " = 7 ");
  EXPECT_TRUE(dynamic_cast<TGForm*>(WindowInSlot(wsSolution))->IsShown());

  const auto copy = dir / "copy.txt";
  chooser.push_back(copy.string());
  Trigger("SaveAs1");
  // A plain text document: its separator, the text (lines ended by CR LF)
  // and a closing zero byte.
  EXPECT_EQ(ReadAll(copy), std::string("{$DS.}x = 2\r\ny = x*3 + 1\r\n"));
  EXPECT_EQ(Commands.Document.DocumentFileName, copy.string());
  EXPECT_EQ(frame->Item("Save1")->text().toStdString(), "&Save " + copy.string());
  ASSERT_FALSE(Settings.RecentFileList.empty());
  EXPECT_EQ(Settings.RecentFileList.back(), copy.string());
  // The recent-file item opens it again, newest first.
  QAction* recent = frame->findChild<QAction*>("RecentFile1");
  ASSERT_NE(recent, nullptr);
  EXPECT_TRUE(recent->text().startsWith("1. "));
  Type("q = 5");
  EquationEditor().SetText("q = 5\n");
  Workspace.DocumentSaved = true;
  recent->trigger();
  FlushEvents();
  EXPECT_EQ(EquationEditor().Text(), "x = 2\ny = x*3 + 1\n");
}

// kovrix d1/plain.txt, then File > Open of d2/imp.txt: F2 reads d2's a.csv,
// and so does d2/imp.txt reopened from the recent files; Save As into d3
// makes d3's files the document's. The folder current afterwards is the
// document's each time.
TEST_F(MainFrameTest, AnOpenedOrSavedDocumentReadsTheFilesOfItsOwnFolder) {
  const std::filesystem::path start = std::filesystem::current_path();
  const std::pair<const char*, const char*> numbers[] = {{"d1", "5"}, {"d2", "7"}, {"d3", "9"}};
  for (const auto& [folder, number] : numbers) {
    std::filesystem::create_directories(dir / folder);
    WriteAll(dir / folder / "a.csv", std::string(number) + "\n");
  }
  WriteAll(dir / "d1" / "plain.txt", "x = 1\n");
  WriteAll(dir / "d2" / "imp.txt", "$IMPORT 'a.csv' u\nv = u\n");
  std::filesystem::current_path(dir / "d1");  // as the start with d1/plain.txt leaves it
  const auto open = [&](const std::filesystem::path& doc) {
    chooser.push_back(doc.string());
    Trigger("Open1");
    ASSERT_EQ(Commands.Document.DocumentFileName, doc.string());
  };
  const auto solvedU = [&] {
    Trigger("Solve1");
    EXPECT_EQ(frame->LastOutcome.Status, TSolveStatus::Solved) << frame->LastOutcome.MessageText;
    return ResultValue("u");
  };
  open(dir / "d1" / "plain.txt");
  open(dir / "d2" / "imp.txt");
  EXPECT_EQ(solvedU(), " = 7 ");
  EXPECT_EQ(std::filesystem::current_path(), dir / "d2");
  open(dir / "d1" / "plain.txt");
  EXPECT_EQ(std::filesystem::current_path(), dir / "d1");
  QAction* again = nullptr;
  for (QAction* a : frame->findChildren<QAction*>())
    if (a->objectName().startsWith("RecentFile") && a->text().endsWith("imp.txt")) again = a;
  ASSERT_NE(again, nullptr);
  again->trigger();
  FlushEvents();
  ASSERT_EQ(Commands.Document.DocumentFileName, (dir / "d2" / "imp.txt").string());
  EXPECT_EQ(solvedU(), " = 7 ");
  EXPECT_EQ(std::filesystem::current_path(), dir / "d2");
  chooser.push_back((dir / "d3" / "imp.txt").string());
  Trigger("SaveAs1");
  ASSERT_EQ(Commands.Document.DocumentFileName, (dir / "d3" / "imp.txt").string());
  EXPECT_EQ(std::filesystem::current_path(), dir / "d3");
  EXPECT_EQ(solvedU(), " = 9 ");
  std::filesystem::current_path(start);
}

// A document of an older version lists the equations excluded from the unit
// check by their numbers in its text. Opened, the list leaves the text, those
// equations are left out of the unit check, and the document has no changes.
TEST_F(MainFrameTest, AnOlderDocumentsNumberedUnitCheckExclusionsAreConverted) {
  const std::string equations =
      "a = 1 [m]\nb = 2 [s]\nc = a + b\nd = 4\ne = 5 [m]\nf = 6 [s]\ng = e + f\n";
  for (const std::string kind : {"txt", "KOV"}) {
    const auto doc = dir / ("older." + kind);
    if (kind == "txt") {
      WriteAll(doc, equations + "{$NC$ 3 7}\n");
    } else {
      Type(equations + "{$NC$ 3 7}\n");
      Workspace.Document.NoUnitCheckList.clear();
      SaveDocument(doc.string(), false, false, false);
    }
    Workspace.Document.NoUnitCheckList.clear();
    Workspace.DocumentSaved = true;
    chooser.push_back(doc.string());
    Trigger("Open1");
    ASSERT_EQ(Commands.Document.DocumentFileName, doc.string()) << kind;
    EXPECT_EQ(EquationEditor().Text().find("{$NC$"), std::string::npos) << kind << ": " << EquationEditor().Text();
    EXPECT_EQ(Workspace.Document.NoUnitCheckList.size(), 2u) << kind;
    EXPECT_TRUE(Workspace.DocumentSaved) << kind;
    // c = a + b and g = e + f add metres to seconds: excluded, the solved
    // document shows no unit problem.
    Trigger("Solve1");
    ASSERT_TRUE(Workspace.SolutionAvailable) << kind;
    EXPECT_FALSE(HasUnitErrors()) << kind;
  }
}

// The window system's report of a key, as the toolkit's own tests send it.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type type, int key, Qt::KeyboardModifiers mods,
                                    const QString& text = QString(), bool autorep = false, ushort count = 1);

// The keys held while a document is opened are those the keyboard holds
// then: Ctrl reads the document without its later sections (the variable
// comments among them) and skips the check of its equations.
TEST_F(MainFrameTest, CtrlHeldWhileOpeningShortensTheReading) {
  Type("a = 1\nb = 2*a\n");
  Trigger("Solve1");
  Workspace.VariableComments.assign(3, "note");
  const auto doc = dir / "keys.KOV";
  SaveDocument(doc.string(), false, false, false);
  // A key as the window system reports it (an event sent inside the
  // program does not change what the keyboard is asked to hold).
  auto hold = [this](Qt::KeyboardModifiers keys) {
    qt_handleKeyEvent(frame->windowHandle(), keys ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Control, keys);
  };
  for (const bool ctrl : {false, true}) {
    hold(ctrl ? Qt::ControlModifier : Qt::NoModifier);
    ASSERT_EQ(bool(QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier), ctrl);
    Workspace.Compiled = false;
    ASSERT_TRUE(frame->OpenFileName(doc.string())) << ctrl;
    hold(Qt::NoModifier);
    ASSERT_EQ(Workspace.VariableComments.size(), 3u) << ctrl;
    EXPECT_EQ(Workspace.VariableComments[0] == "note", !ctrl) << ctrl;
    EXPECT_EQ(Workspace.Compiled, !ctrl) << "Ctrl skips the check of the equations";
  }
}

// A shortcut reaches its item although the item's menu was last opened before
// the item became available: F3 opens Solve Table as soon as a table exists.
TEST_F(MainFrameTest, AShortcutReachesAnItemItsMenuHasNotShownSinceItBecameAvailable) {
  Type("y = 2*x\n");
  Trigger("CheckFormat1");
  frame->MenuOpening(TMenuKind::Calculate);
  ASSERT_FALSE(frame->Item("SolveTable1")->isEnabled());
  ASSERT_NE(MakeParametricTable({VarNo("x"), VarNo("y")}, 3, "Table 1"), nullptr);
  ShowTableWindow(tkParametric);
  QApplication::setActiveWindow(frame);
  FlushEvents();
  bool shown = false;
  kovtest::WhenShown<TSolveTableDlg>([&shown](TSolveTableDlg* d) {
    shown = true;
    d->reject();
  });
  qt_handleKeyEvent(frame->windowHandle(), QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
  qt_handleKeyEvent(frame->windowHandle(), QEvent::KeyRelease, Qt::Key_F3, Qt::NoModifier);
  FlushEvents();
  EXPECT_TRUE(shown);
}

// The recent files are the list the preferences file keeps: the list read
// at start-up is what the File menu shows, newest first.
TEST_F(MainFrameTest, TheRecentFilesOfThePreferencesAreListed) {
  Settings.RecentFileList = {"/docs/old.kov", "/docs/new.kov"};
  Settings.Preferences.RecentFileCount = 8;
  frame->FixFileNameList();
  QAction* first = frame->findChild<QAction*>("RecentFile1");
  QAction* second = frame->findChild<QAction*>("RecentFile2");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->text(), "1. /docs/new.kov");
  EXPECT_EQ(second->text(), "2. /docs/old.kov");
}

// A document whose name holds letters beyond Windows-1252 (an emoji, Cyrillic)
// is named in the caption, the Save item and the recent-file item as the file
// system has it, and the recent-file item opens that very file. The list
// holds the file system's names: an entry is opened by its own bytes, also
// one whose letters would read as other letters in another encoding.
TEST_F(MainFrameTest, ANameBeyondWindows1252IsShownAndReopenedAsTheFileSystemHasIt) {
  struct Case {
    const char* Way;
    std::string File;    // the name on disk (UTF-8)
    std::string Listed;  // the recent list's entry for it
  };
  const std::string folder = dir.Dir();
  const Case cases[] = {
      {"emoji", folder + "Tank\xF0\x9F\x98\x80.KOV", folder + "Tank\xF0\x9F\x98\x80.KOV"},
      {"Cyrillic", folder + "\xD0\x91\xD0\xB0\xD0\xBA.KOV", folder + "\xD0\x91\xD0\xB0\xD0\xBA.KOV"},
      {"UTF-8 of Windows-1252 letters that read as UTF-8", folder + "\xC3\x83\xC2\xA9.KOV",
       folder + "\xC3\x83\xC2\xA9.KOV"},
  };
  // The File menu's items as they stand (an item replaced by the list's
  // rebuild is deleted later and may still be found by its name).
  const auto recentItem = [this](int n) -> QAction* {
    for (QAction* a : frame->Menu("File1")->actions())
      if (a->objectName() == QStringLiteral("RecentFile%1").arg(n)) return a;
    return nullptr;
  };
  const std::string other = folder + "other.KOV";
  Type("z = 9\n");
  SaveDocument(other, false, false, false);
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Way);
    const std::string text = "x = " + std::to_string(++k) + "\n";
    Type(text);
    SaveDocument(c.File, false, false, false);
    ASSERT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(c.File)));
    const QString shown = QString::fromUtf8(c.File.c_str());
    ASSERT_FALSE(shown.contains(QChar::ReplacementCharacter));

    // Opened by File > Open.
    Workspace.DocumentSaved = true;
    chooser.push_back(c.File);
    Trigger("Open1");
    EXPECT_EQ(Commands.Document.DocumentFileName, c.File);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("KOV:  ") + shown);
    EXPECT_EQ(frame->Item("Save1")->text(), QStringLiteral("&Save ") + shown);

    // The recent list as a preferences file brings it, the document listed
    // second newest behind another one.
    Settings.RecentFileList = {c.Listed, other};
    frame->FixFileNameList();
    QAction* item = recentItem(2);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("2. ") + shown);
    EXPECT_FALSE(item->text().contains(QChar::ReplacementCharacter));
    EXPECT_FALSE(item->text().contains(QLatin1Char('?')));

    Trigger("New1");
    Workspace.DocumentSaved = true;
    ui.Shown.clear();
    item->trigger();
    FlushEvents();
    EXPECT_TRUE(ui.Shown.empty()) << ui.Shown.front();
    EXPECT_EQ(Commands.Document.DocumentFileName, c.File);
    EXPECT_EQ(EquationEditor().Text(), text);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("KOV:  ") + shown);
    // One entry for the file, the newest; the item names it first.
    EXPECT_EQ(Settings.RecentFileList, (std::vector<std::string>{other, c.File}));
    QAction* first = recentItem(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text(), QStringLiteral("1. ") + shown);
  }
}

// The messages and questions of the document commands that name the
// document give it as the file system has it, also a name the program's text
// cannot hold (Cyrillic): never "?" for its letters.
TEST_F(MainFrameTest, TheDocumentCommandsMessagesNameTheDocumentByItsLetters) {
  const std::string folder = dir.Dir();
  const std::string utf8 = "\xD0\x91\xD0\xB0\xD0\xBA";
  struct Case {
    const char* Way;
    std::function<void()> Run;
    const char* Says;
  };
  const std::string work = folder + "work.KOV";
  Type("w = 5\n");
  SaveDocument(work, false, false, false);
  const std::string bytes = ReadAll(work);
  const Case cases[] = {
      {"a recent file that is gone",
       [&] {
         Settings.RecentFileList = {folder + utf8 + " gone.KOV"};
         frame->FixFileNameList();
         for (QAction* a : frame->Menu("File1")->actions())
           if (a->objectName() == QLatin1String("RecentFile1")) a->trigger();
       },
       " gone.KOV no longer exists"},
      {"Save of a write-protected document",
       [&] {
         const std::string doc = folder + utf8 + " protected.KOV";
         Type("p = 1\n");
         chooser.push_back(doc);
         Trigger("SaveAs1");
         std::filesystem::permissions(std::filesystem::path(doc), std::filesystem::perms::owner_read);
         Type("p = 2\n");
         ui.Answers = {mrNo};
         Trigger("Save1");
       },
       " protected.KOV is write-protected"},
      {"a document read in part",
       [&] {
         const std::string cut = folder + utf8 + " cut.KOV";
         WriteAll(std::filesystem::path(cut), bytes.substr(0, bytes.size() - 40));
         ui.Answers = {mrOK, mrNo};
         chooser.push_back(cut);
         Trigger("Open1");
       },
       " cut.KOV could not be read completely"},
      {"a file that is no document",
       [&] {
         const std::string text = folder + utf8 + " text.KOV";
         WriteAll(std::filesystem::path(text), "x = 2\n");
         chooser.push_back(text);
         Trigger("Open1");
       },
       " text.KOV."},
      {"a path longer than the system opens",
       [&] { frame->OpenFileName(folder + utf8 + std::string(300, 'a') + ".KOV"); },
       "aaa..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Way);
    Workspace.DocumentSaved = true;
    Trigger("New1");
    Workspace.DocumentSaved = true;
    ui.Shown.clear();
    ui.FileMessages.clear();
    c.Run();
    FlushEvents();
    bool said = false;
    for (const std::string& m : ui.FileMessages)
      if (m.find(folder + utf8) != std::string::npos && m.find(c.Says) != std::string::npos) said = true;
    EXPECT_TRUE(said) << (ui.Shown.empty() ? std::string("(nothing shown)") : ui.Shown.back());
  }
}

// A window command (Windows > Equations, its Ctrl+E, a link's window word, a
// table or plot window item) brings its window to the front even when that
// window is already the active one but lies behind another: a link in the
// equations that shows the Solution window leaves the caret, and so the
// active window, in the equations.
TEST_F(MainFrameTest, AWindowCommandBringsItsActiveWindowToTheFront) {
  frame->resize(700, 480);
  auto sub = [](int slot) { return dynamic_cast<TGForm*>(WindowInSlot(slot))->SubWindow(); };
  Workspace.DocumentSaved = true;
  ASSERT_TRUE(frame->OpenFileName(std::string(KOV_EXAMPLES_DIR) + "/plot_tour.KOV"));
  FlushEvents();
  // Its table and plots stay; one run's pressure ratio makes it solvable.
  Type("k = 1.4\nPR = 10\neta = 1 - PR^(-(k - 1)/k)\n");
  Trigger("Solve1");
  ASSERT_TRUE(Workspace.SolutionAvailable);
  Trigger("ReportWindow1");
  Trigger("ParametricTable1");
  Trigger("PlotWindows1");
  Trigger("Equations1");
  FlushEvents();
  const struct {
    const char* name;
    int active, over;
    const char* command;
  } cases[] = {
      {"equations behind the solution", wsEquations, wsSolution, "Equations1"},
      {"equations behind the report", wsEquations, wsReport, "Equations1"},
      {"solution behind the equations", wsSolution, wsEquations, "Solution1"},
      {"parametric table behind the plot", wsParametricTable, wsPlot, "ParametricTable1"},
      {"plot behind the parametric table", wsPlot, wsParametricTable, "PlotWindows1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(WindowInSlot(c.active), nullptr);
    ASSERT_NE(WindowInSlot(c.over), nullptr);
    sub(c.active)->setGeometry(0, 0, 400, 250);
    sub(c.over)->setGeometry(0, 0, 400, 250);
    sub(c.over)->show();
    frame->ClientArea()->setActiveSubWindow(sub(c.active));
    sub(c.over)->raise();  // shown in front, the other one stays active
    FlushEvents();
    ASSERT_EQ(frame->ClientArea()->activeSubWindow(), sub(c.active));
    ASSERT_EQ(frame->ClientArea()->subWindowList(QMdiArea::StackingOrder).last(), sub(c.over));
    Trigger(c.command);
    FlushEvents();
    EXPECT_EQ(frame->ClientArea()->subWindowList(QMdiArea::StackingOrder).last(), sub(c.active));
  }
}

// A document keeps which of its windows were open, in which stacking order,
// which one was active and whether it was maximised. Reading it closes the
// child windows and re-opens those it names, back to front. The solution
// window comes back with the solution the document keeps; the report window
// is kept only as the active window.
TEST_F(MainFrameTest, ReadingADocumentReopensItsWindows) {
  // Frame and windows fit the offscreen screen: none is too large to maximise.
  frame->resize(700, 480);
  auto form = [](int slot) { return dynamic_cast<TGForm*>(WindowInSlot(slot)); };
  auto shown = [&](int slot) { return form(slot) && form(slot)->SubWindow()->isVisible(); };
  auto activeTag = [this] { return frame->ActiveChild() ? frame->ActiveChild()->Tag : 0; };
  auto stacking = [this, &form] {  // Tags of the shown windows, back to front
    std::vector<int32_t> tags;
    for (QMdiSubWindow* sub : frame->ClientArea()->subWindowList(QMdiArea::StackingOrder))
      for (int slot = 0; slot < WindowTableSize; ++slot)
        if (sub->isVisible() && form(slot) && form(slot)->SubWindow() == sub)
          tags.push_back(slot + 1);
    return tags;
  };
  form(wsEquations)->SubWindow()->resize(400, 250);
  form(wsReport)->SubWindow()->resize(400, 250);
  const auto doc = dir / "PUMP.KOV";
  Type("x = 2\ny = x*3 + 1\n");
  Trigger("Solve1");
  ASSERT_EQ(frame->LastOutcome.Status, TSolveStatus::Solved) << frame->LastOutcome.MessageText;
  Trigger("ReportWindow1");
  Trigger("Solution1");
  ASSERT_EQ(stacking(), (std::vector<int32_t>{1, 12, 2}));

  struct Case {
    const char* why;
    const char* front;      // the window made active before the save
    bool maximised;         // and maximised
    std::vector<int32_t> reopened;  // back to front
    int32_t active;
  };
  const Case cases[] = {
      {"solution on top of the report: the solution comes back in front", "Solution1", false, {1, 2}, 2},
      {"the report active: equations and solution behind it", "ReportWindow1", false, {1, 2, 12}, 12},
      {"the equations maximised come back maximised", "Equations1", true, {2, 1}, 1},
  };
  for (const Case& c : cases) {
    // Each document is saved with a solution shown.
    Trigger("Solve1");
    Trigger(c.front);
    if (c.maximised) frame->ActiveChild()->SubWindow()->showMaximized();
    chooser.push_back(doc.string());
    Trigger("SaveAs1");
    ASSERT_TRUE(Workspace.DocumentSaved) << c.why;
    if (c.maximised) frame->ActiveChild()->SubWindow()->showNormal();
    // Windows open now that the document does not name are closed.
    Trigger("ReportWindow1");
    Services().ShowDebugWindow(1, Workspace.MainProblem);
    FlushEvents();
    ASSERT_TRUE(shown(wsDebug));
    ASSERT_TRUE(frame->OpenFileName(doc.string())) << c.why;
    FlushEvents();
    EXPECT_EQ(stacking(), c.reopened) << c.why;
    EXPECT_EQ(activeTag(), c.active) << c.why;
    EXPECT_EQ(kov::Run.ActiveChildForm, frame->ActiveChild()) << c.why;
    EXPECT_TRUE(kov::Workspace.SolutionAvailable) << c.why;
    EXPECT_EQ(ResultValue("y"), " = 7 ") << c.why;
    EXPECT_FALSE(shown(wsDebug)) << c.why;
    EXPECT_EQ(form(wsEquations)->SubWindow()->isMaximized(), c.maximised) << c.why;
    if (c.maximised) form(wsEquations)->SubWindow()->showNormal();
    EXPECT_EQ(EquationEditor().Text(), "x = 2\ny = x*3 + 1\n") << c.why;
  }
}

// A Min/Max leaves the equations short of the independent variables it
// chose: the document saved with its result is one that the equations alone
// do not determine, and it comes back with the values found all the same.
TEST_F(MainFrameTest, ADocumentSavedAfterAMinMaxReopensWithItsValues) {
  const auto doc = dir / "least.KOV";
  for (int16_t method : {int16_t(2), int16_t(3)}) {
    SCOPED_TRACE(method == 3 ? "genetic method" : "default method");
    FindLeastFOverXYC(method);
    ASSERT_TRUE(Workspace.SolutionAvailable);
    Trigger("Solution1");
    // By hand: the least f is c with x = c, y = 2, and c at its lower bound 0.
    const Extended f = Workspace.MainProblem->Var(VarNo("f"))->Value;
    ASSERT_LT(std::fabs(static_cast<double>(f)), 1.0);
    const std::string shown = ResultValue("f");
    ASSERT_EQ(shown.find("-9999"), std::string::npos) << shown;
    chooser.push_back(doc.string());
    Trigger("SaveAs1");
    ASSERT_TRUE(Workspace.DocumentSaved);
    Trigger("New1");
    FlushEvents();
    ASSERT_TRUE(frame->OpenFileName(doc.string()));
    FlushEvents();
    EXPECT_TRUE(Workspace.SolutionAvailable);
    for (const char* name : {"f", "x", "y", "c"}) {
      EXPECT_NE(Workspace.MainProblem->Var(VarNo(name))->Value, UnsetMark) << name;
      EXPECT_EQ(ResultValue(name).find("-9999"), std::string::npos) << name << ResultValue(name);
    }
    EXPECT_EQ(ResultValue("f"), shown);
  }
}

// A document whose window section names no window this program has (here a
// text that was never given one) still shows its equations.
TEST_F(MainFrameTest, ADocumentNamingNoWindowShowsItsEquations) {
  const auto doc = dir / "BARE.KOV";
  Type("a = 1\n");
  Workspace.WindowLayout = TWindowLayout();  // nothing shown, nothing active
  SaveDocument(doc.string(), false, false, false);
  Trigger("ReportWindow1");
  ASSERT_TRUE(frame->OpenFileName(doc.string()));
  FlushEvents();
  auto* equations = dynamic_cast<TGForm*>(WindowInSlot(wsEquations));
  EXPECT_TRUE(equations->SubWindow()->isVisible());
  EXPECT_FALSE(dynamic_cast<TGForm*>(WindowInSlot(wsReport))->SubWindow()->isVisible());
  EXPECT_EQ(frame->ActiveChild(), equations);
  // A window that is no document's (the macro window, tag 99) stays open
  // over the frame: the document opened still shows its equations.
  // plot_tour.KOV names no window this program shows on opening.
  QMdiSubWindow* macroLike = frame->ClientArea()->addSubWindow(new QWidget);
  macroLike->show();
  for (const std::string& name : {doc.string(), std::string(KOV_EXAMPLES_DIR) + "/plot_tour.KOV"}) {
    equations->Hide();
    FlushEvents();
    ASSERT_TRUE(frame->OpenFileName(name)) << name;
    FlushEvents();
    bool documentWindow = false;
    for (int slot = 0; slot < WindowTableSize; ++slot)
      if (auto* f = dynamic_cast<TGForm*>(WindowInSlot(slot)); f && f->SubWindow() && f->SubWindow()->isVisible())
        documentWindow = true;
    EXPECT_TRUE(documentWindow) << name << ": only a window of no document is open";
  }
  macroLike->close();
  delete macroLike;
}

// Right after a document with plots is opened the plot window has not been
// made yet; the Plots menu's Delete Plot Window and Modify Plot, which it
// offers, open their dialogs all the same (they did nothing).
TEST_F(MainFrameTest, PlotCommandsOfADocumentJustOpenedOpenTheirDialogs) {
  ASSERT_TRUE(frame->OpenFileName(std::string(KOV_EXAMPLES_DIR) + "/plot_tour.KOV"));
  FlushEvents();
  ASSERT_GT(Plots.Count(), 0);
  int deleteOpened = 0, modifyOpened = 0;
  const auto keptDelete = PlotTestSeams().ExecDeletePlot;
  const auto keptModify = PlotTestSeams().ExecModifyPlot;
  PlotTestSeams().ExecDeletePlot = [&](TDeletePlotDlg&) { ++deleteOpened; return 0; };
  PlotTestSeams().ExecModifyPlot = [&](TModPlot&) { ++modifyOpened; return 0; };
  frame->Idle();
  Trigger("DeletePlotWindow1");
  EXPECT_EQ(deleteOpened, 1);
  ASSERT_TRUE(frame->OpenFileName(std::string(KOV_EXAMPLES_DIR) + "/plot_tour.KOV"));
  FlushEvents();
  frame->Idle();
  Trigger("ModifyPlot1");
  EXPECT_EQ(modifyOpened, 1);
  PlotTestSeams().ExecDeletePlot = keptDelete;
  PlotTestSeams().ExecModifyPlot = keptModify;
}

TEST_F(MainFrameTest, ReplacingAChangedDocumentAsksFirst) {
  const auto doc = dir / "work.txt";
  WriteAll(doc, "a = 1\n");
  chooser.push_back(doc.string());
  Trigger("Open1");
  Type("a = 1\nb = a + 1\n");
  ASSERT_FALSE(Workspace.DocumentSaved);

  // Cancel: New leaves the document alone.
  ui.Answers = {mrCancel};
  Trigger("New1");
  EXPECT_EQ(EquationEditor().Text(), "a = 1\nb = a + 1\n");
  EXPECT_EQ(Commands.Document.DocumentFileName, doc.string());
  // Cancel: Open does not even ask for a file.
  ui.Answers = {mrCancel};
  requests.clear();
  Trigger("Open1");
  EXPECT_TRUE(requests.empty());
  // Closing the frame is refused as well.
  ui.Answers = {mrCancel};
  EXPECT_FALSE(frame->close());
  EXPECT_FALSE(Commands.Document.ExitConfirmed);
  // Yes: the changes are saved, then the document is replaced.
  ui.Answers = {mrYes};
  Trigger("New1");
  EXPECT_EQ(ReadAll(doc), std::string("{$DS.}a = 1\r\nb = a + 1\r\n"));
  EXPECT_EQ(EquationEditor().Text(), "");
  EXPECT_TRUE(Commands.Document.DocumentFileName.empty());
  // No: the changes are dropped on purpose.
  Type("c = 3\n");
  ui.Answers = {mrNo};
  Trigger("New1");
  EXPECT_EQ(EquationEditor().Text(), "");
}

TEST_F(MainFrameTest, YesForAnUntitledDocumentWhoseSaveAsIsCancelledKeepsIt) {
  Type("u = 4\n");
  ui.Answers = {mrYes};
  chooser.push_back("");  // the Save As dialog is cancelled
  Trigger("New1");
  EXPECT_EQ(EquationEditor().Text(), "u = 4\n");
  EXPECT_FALSE(Workspace.DocumentSaved);
}

TEST_F(MainFrameTest, AFailedSaveKeepsThePreviousFileAndTheDocument) {
  const auto doc = dir / "keep.txt";
  WriteAll(doc, "k = 1\n");
  chooser.push_back(doc.string());
  Trigger("Open1");
  const std::string longer = "k = 2\n" + std::string(400, ' ') + "\n";
  Type(longer);
  // Files may grow to 64 bytes only: the new text cannot be written.
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 64;
  setrlimit(RLIMIT_FSIZE, &small);
  Trigger("Save1");
  const bool savedAfterSave = Workspace.DocumentSaved;
  // A question answered Yes whose save fails does not let the work go.
  ui.Answers = {mrYes};
  Trigger("New1");
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previousHandler);
  EXPECT_EQ(ReadAll(doc), "k = 1\n");
  EXPECT_FALSE(savedAfterSave);
  EXPECT_EQ(EquationEditor().Text(), longer);
  EXPECT_EQ(Commands.Document.DocumentFileName, doc.string());
  // Nothing was left behind in the folder.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST_F(MainFrameTest, AFileThatCannotBeReadLeavesTheDocumentAsItWas) {
  const auto doc = dir / "here.txt";
  WriteAll(doc, "h = 1\n");
  chooser.push_back(doc.string());
  Trigger("Open1");
  chooser.push_back((dir / "missing.txt").string());
  Trigger("Open1");
  EXPECT_EQ(Commands.Document.DocumentFileName, doc.string());
  EXPECT_EQ(EquationEditor().Text(), "h = 1\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "missing.txt"));
}

// Save As with a name typed without an extension saves the chosen type, with
// its extension: a KOV file keeps variables, units and solution.
TEST_F(MainFrameTest, SaveAsAddsTheExtensionOfTheChosenType) {
  struct Case {
    const char* why;
    const char* typed;
    int type;             // the type chosen in the dialog: 0 keeps the one it starts with
    const char* saved;    // the file written
    bool binary;          // a KOV file, not the plain text
  };
  const Case cases[] = {
      {"an untitled document starts as a KOV file", "rankine", 0, "rankine.KOV", true},
      {"the text type chosen", "carnot", 4, "carnot.TXT", false},
      {"the compressed type chosen", "otto", 5, "otto.KOZ", true},
      {"a name with its own extension keeps it", "brayton.kov", 0, "brayton.kov", true},
  };
  for (const Case& c : cases) {
    Trigger("New1");
    Type("T = 300 [K]\np = 2*T\n");
    Trigger("Solve1");
    int chosenType = c.type;
    frame->ChooseFiles = [&](const TFileRequest& r) {
      const QStringList types = r.Filter.split(QStringLiteral(";;"));
      if (chosenType > 0) r.SelectedFilter = types.value(chosenType - 1);
      return QStringList{QString::fromStdString((dir / c.typed).string())};
    };
    Trigger("SaveAs1");
    const auto file = dir / c.saved;
    ASSERT_TRUE(std::filesystem::exists(file)) << c.why;
    EXPECT_EQ(Commands.Document.DocumentFileName, file.string()) << c.why;
    EXPECT_TRUE(Workspace.DocumentSaved) << c.why;
    EXPECT_FALSE(std::filesystem::exists(dir / c.typed) && std::string(c.typed) != c.saved) << c.why;
    const std::string bytes = ReadAll(file);
    EXPECT_EQ(bytes.rfind("{$DS", 0) != 0, c.binary) << c.why;
  }
  // The dialog starts with the type of the document's extension.
  frame->ChooseFiles = [&](const TFileRequest& r) {
    requests.push_back(r);
    return QStringList();
  };
  requests.clear();
  Trigger("SaveAs1");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(requests[0].SelectedFilter.startsWith(QStringLiteral("KOV file")));
}

// Save of a document the user protected (no write bit) does not replace it:
// the window says so and offers Save As; No leaves everything as it was.
TEST_F(MainFrameTest, SaveOfAProtectedDocumentOffersSaveAs) {
  Type("x = 2\n");
  const auto doc = dir / "PROTECTED.KOV";
  chooser.push_back(doc.string());
  Trigger("SaveAs1");
  const std::string bytes = ReadAll(doc);
  const auto readOnly = std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                        std::filesystem::perms::others_read;
  std::filesystem::permissions(doc, readOnly);
  Type("y = 3\n");
  for (const int answer : {mrNo, mrYes}) {
    SCOPED_TRACE(answer);
    ui.Answers = {answer};
    ui.Shown.clear();
    requests.clear();
    const auto other = dir / "OTHER.KOV";
    if (answer == mrYes) chooser.push_back(other.string());
    Trigger("Save1");
    ASSERT_FALSE(ui.Shown.empty());
    EXPECT_NE(ui.Shown.front().find(doc.string()), std::string::npos) << ui.Shown.front();
    EXPECT_NE(ui.Shown.front().find("write-protected"), std::string::npos) << ui.Shown.front();
    EXPECT_EQ(ReadAll(doc), bytes);
    EXPECT_EQ(std::filesystem::status(doc).permissions() & std::filesystem::perms::all, readOnly);
    EXPECT_EQ(requests.size(), answer == mrYes ? 1u : 0u) << "Save As is offered";
    EXPECT_EQ(std::filesystem::exists(other), answer == mrYes);
  }
}

// A document cut short is read only in part: the user is asked whether to
// keep what was read (untitled and changed, never marked saved) or to have
// the open work back as it was.
TEST_F(MainFrameTest, AnIncompleteDocumentNeverReplacesTheWorkSilently) {
  Type("x = 2\ny = x*3 + 1\n");
  Trigger("Solve1");
  const auto full = dir / "FULL.KOV";
  chooser.push_back(full.string());
  Trigger("SaveAs1");
  const std::string bytes = ReadAll(full);
  const auto cut = dir / "CUT.KOV";
  WriteAll(cut, bytes.substr(0, bytes.size() - 40));
  // The open work: saved under its own name.
  Trigger("New1");
  Type("w = 5\n");
  const auto work = dir / "WORK.KOV";
  chooser.push_back(work.string());
  Trigger("SaveAs1");
  ASSERT_TRUE(Workspace.DocumentSaved);

  // No: the open work comes back with its name, saved as it was.
  ui.Answers = {mrOK, mrNo};
  chooser.push_back(cut.string());
  Trigger("Open1");
  EXPECT_EQ(EquationEditor().Text(), "w = 5\n");
  EXPECT_EQ(Commands.Document.DocumentFileName, work.string());
  EXPECT_TRUE(Workspace.DocumentSaved);
  ASSERT_FALSE(ui.Shown.empty());
  EXPECT_NE(ui.Shown.back().find("could not be read completely"), std::string::npos) << ui.Shown.back();

  // Yes: what was read stays, untitled and changed; Save is offered and asks
  // for a name instead of overwriting the damaged file.
  ui.Answers = {mrOK, mrYes};
  chooser.push_back(cut.string());
  Trigger("Open1");
  EXPECT_EQ(EquationEditor().Text(), "x = 2\ny = x*3 + 1\n");
  EXPECT_FALSE(Workspace.DocumentSaved);
  EXPECT_TRUE(Commands.Document.DocumentFileName.empty());
  frame->Idle();
  EXPECT_TRUE(frame->Item("SaveButton1")->isEnabled());
  requests.clear();
  chooser.push_back("");
  Trigger("Save1");
  EXPECT_EQ(requests.size(), 1u) << "Save asks for a name";
  EXPECT_EQ(ReadAll(cut), bytes.substr(0, bytes.size() - 40));
}

// Its Yes gives up the open work: Enter at each box (the read error, then the
// question) answers No, and the work stays.
TEST_F(MainFrameTest, EnterAtTheKeepWhatWasReadQuestionKeepsTheWork) {
  Type("x = 2\ny = x*3 + 1\n");
  const auto full = dir / "FULL.KOV";
  chooser.push_back(full.string());
  Trigger("SaveAs1");
  const std::string bytes = ReadAll(full);
  const auto cut = dir / "CUT.KOV";
  WriteAll(cut, bytes.substr(0, bytes.size() - 40));
  Trigger("New1");
  Type("w = 5\n");
  TQtUserInterface qt;
  kov::SetUserInterface(&qt);
  QStringList texts;
  QTimer enter;
  QObject::connect(&enter, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      // The new work is not saved: No to the question that asks to.
      if (box->text().contains(QStringLiteral("has changed"))) {
        if (QAbstractButton* no = box->button(QMessageBox::No)) no->click();
        return;
      }
      if (!texts.isEmpty() && texts.back() == box->text()) return;  // pressed already
      texts << box->text();
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      QApplication::sendEvent(box, &press);
    }
  });
  enter.start(20);
  chooser.push_back(cut.string());
  Trigger("Open1");
  enter.stop();
  kov::SetUserInterface(&ui);
  ASSERT_EQ(texts.size(), 2) << texts.join(QStringLiteral(" | ")).toStdString();
  EXPECT_TRUE(texts.back().contains(QStringLiteral("could not be read completely")));
  EXPECT_EQ(EquationEditor().Text(), "w = 5\n") << "the open work stays";
}

// File > New starts an empty document: the table, the plot and their windows
// of the one before go, and what is saved then opens again.
TEST_F(MainFrameTest, NewLeavesNoTableOrPlotAndItsSaveOpensAgain) {
  const auto doc = dir / "n.txt";
  WriteAll(doc, "y = 2*x\n");
  chooser.push_back(doc.string());
  Trigger("Open1");
  for (const char* line : {"NEWTABLE 'Table 1' Runs=3 x y", "ALTERVAL 'Table 1' x FIRST=1 INC=1",
                           "SOLVETABLE 'Table 1'", "NEWPLOT TABLE=PAR1 X=x Y=y 1..3"}) {
    bool matched = false;
    ExecuteMacroLine(line, matched, false);
    ASSERT_TRUE(matched && kov::Run.ErrorCode <= 0) << line;
  }
  ASSERT_NE(Tables.TableForms[tkParametric], nullptr);
  ASSERT_EQ(Plots.Count(), 1);
  if (TWindowHandle* table = WindowInSlot(wsParametricTable)) table->Show();
  ui.Answers = {mrNo};
  Trigger("New1");
  EXPECT_EQ(Tables.TableForms[tkParametric], nullptr);
  EXPECT_EQ(Plots.Count(), 0);
  for (int slot = 0; slot < WindowTableSize; ++slot) {
    if (TWindowHandle* w = WindowInSlot(slot); w && slot != wsEquations) {
      EXPECT_FALSE(w->IsShown()) << "window " << slot;
    }
  }
  Type("z = 1\n");
  const auto saved = dir / "r_new.KOV";
  chooser.push_back(saved.string());
  Trigger("SaveAs1");
  EXPECT_EQ(ReadDocumentFile(false, saved.string()), TDocumentRead::Complete);
}

// The question before a changed document goes has its own caption and the
// question mark.
TEST_F(MainFrameTest, TheSaveQuestionIsCaptionedFileChanged) {
  TQtUserInterface qt;
  kov::SetUserInterface(&qt);
  Type("q = 1\n");
  QString caption, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QTimer closer;  // answers the question whenever it stands
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      caption = box->windowTitle();
      text = box->text();
      icon = box->icon();
      if (QAbstractButton* cancel = box->button(QMessageBox::Cancel)) cancel->click();
      else box->reject();
    }
  });
  closer.start(20);
  Trigger("New1");
  closer.stop();
  kov::SetUserInterface(&ui);
  EXPECT_EQ(caption, QStringLiteral("File Changed"));
  EXPECT_EQ(icon, QMessageBox::Question);
  EXPECT_EQ(text, QStringLiteral("Untitled file has changed. Save?"));
  EXPECT_EQ(EquationEditor().Text(), "q = 1\n") << "Cancel keeps the document";
}

// A path the system cannot open for its length is reported as too long, not
// as a file that is not there; the open document stays.
TEST_F(MainFrameTest, APathTooLongIsSaidToBeTooLong) {
  Type("k = 1\n");
  Workspace.DocumentSaved = true;
  const std::string longPath = (dir / std::string(5000, 'p')).string();
  const std::string longName = (dir / (std::string(300, 'n') + ".KOV")).string();
  for (const std::string& path : {longPath, longName}) {
    ui.Shown.clear();
    EXPECT_FALSE(frame->OpenFileName(path));
    ASSERT_EQ(ui.Shown.size(), 1u);
    EXPECT_NE(ui.Shown[0].find("is longer than the"), std::string::npos) << ui.Shown[0];
    EXPECT_EQ(ui.Shown[0].find("not found"), std::string::npos) << ui.Shown[0];
    EXPECT_EQ(EquationEditor().Text(), "k = 1\n");
  }
}

// The status line speaks of the document in the frame: New clears it.
TEST_F(MainFrameTest, NewClearsTheStatusLine) {
  auto* status = frame->statusBar()->findChild<QLabel*>();
  ASSERT_NE(status, nullptr);
  Type("s = 1\n");
  Trigger("Solve1");
  EXPECT_TRUE(status->text().startsWith(QStringLiteral("Solved"))) << status->text().toStdString();
  Workspace.DocumentSaved = true;
  Trigger("New1");
  EXPECT_EQ(status->text(), QString());
}

// Every window shows the program's icon, none the toolkit's; an untitled
// document's caption gets nothing appended by the toolkit.
TEST_F(MainFrameTest, WindowsShowTheProgramsIconAndCaption) {
  const QImage icon = ProgramIcon().pixmap(16).toImage();
  ASSERT_FALSE(icon.isNull());
  EXPECT_EQ(frame->windowIcon().pixmap(16).toImage(), icon);
  int subs = 0;
  for (QMdiSubWindow* sub : frame->ClientArea()->subWindowList()) {
    EXPECT_EQ(sub->windowIcon().pixmap(16).toImage(), icon) << sub->windowTitle().toStdString();
    ++subs;
  }
  EXPECT_GE(subs, 2);
  // A start names its copy ("KOV", "KOV(2)"); the caption must not carry it twice.
  QGuiApplication::setApplicationDisplayName(QStringLiteral("KOV"));
  TMainFrame second;
  second.setCaption();
  EXPECT_EQ(second.windowTitle(), QStringLiteral("KOV:  "));
  EXPECT_TRUE(QGuiApplication::applicationDisplayName().isEmpty());
}

// Solve from the active Report window: the report comes back, but the
// solution the Solve brought up stands in front of it.
// Solved from the Report window, the report comes back in front; the
// solution is shown behind it.
TEST_F(MainFrameTest, SolveFromTheReportKeepsTheReportInFront) {
  Type("r = 4\n");
  Trigger("ReportWindow1");
  ASSERT_EQ(frame->ActiveChild(), dynamic_cast<TGForm*>(WindowInSlot(wsReport)));
  Trigger("Solve1");
  ASSERT_TRUE(Workspace.SolutionAvailable);
  EXPECT_EQ(frame->ActiveChild(), dynamic_cast<TGForm*>(WindowInSlot(wsReport)));
  EXPECT_TRUE(dynamic_cast<TGForm*>(WindowInSlot(wsReport))->IsShown());
  EXPECT_TRUE(dynamic_cast<TGForm*>(WindowInSlot(wsSolution))->IsShown());
}

// The Solution window after a failed Solve holds the last iteration's values
// and says so, also once it is brought up; after the next successful Solve it
// is the solution again.
TEST_F(MainFrameTest, AfterAFailedSolveTheSolutionWindowSaysLastIterationValues) {
  auto* solution = dynamic_cast<TSolutionForm*>(WindowInSlot(wsSolution));
  ASSERT_NE(solution, nullptr);
  Type("x + y = 10\nx - y = 2\nz^2 = -1\n");
  Trigger("Solve1");
  ASSERT_FALSE(Workspace.SolutionAvailable);
  Trigger("Solution1");
  FlushEvents();
  ASSERT_EQ(frame->ActiveChild(), solution);
  EXPECT_EQ(solution->windowTitle().toStdString(), "Last Iteration Values");
  Type("x + y = 10\nx - y = 2\n");
  Trigger("Solve1");
  ASSERT_TRUE(Workspace.SolutionAvailable);
  FlushEvents();
  EXPECT_EQ(solution->windowTitle().toStdString(), "Solution");
}

// A stop asked for while an OPEN checks the document (a Function evaluated
// as the equations compile runs long) ends the command at once, from the
// Macro window and from another program alike: the equations are not
// checked a second time, which would run the same statement again until a
// second stop.
TEST_F(MainFrameTest, AStopDuringTheCheckOfAnOpenEndsTheCommand) {
  const auto doc = dir / "long.txt";
  WriteAll(doc, "FUNCTION F(n)\n  i := 0\n  REPEAT\n    i := i + 1\n  UNTIL (i >= n)\n  F := i\nEND\n"
                "y = F(2000)\n");
  // The user's stop comes at the first poll; every break check polls.
  class TOneStop : public TScriptedUI {
   public:
    bool PollUserBreak() override { return ++Polls == 1; }
    uint32_t TickCount() override { return ticks_ += 300; }
    int Polls = 0;

   private:
    uint32_t ticks_ = 0;
  };
  InstallMacroHooks();
  TOutsideControlServer* server = OutsideControlServerOf(*frame);
  ASSERT_NE(server, nullptr);
  const std::string line = "OPEN '" + doc.string() + "'";
  const struct {
    const char* way;
    std::function<int()> run;  // the command's error number
  } cases[] = {
      {"the Macro window",
       [&] {
         RunMacroLines({line}, "test.emf", dir.Dir());
         return Macro.ErrorNumber;
       }},
      {"another program",
       [&] {
         const TOutsideReply r = server->Control().Execute("[" + line + "]");
         return r.Error && r.Message == kov::MessageText(msgCancelledByUser) ? msgCancelledByUser : kov::Run.ErrorCode;
       }},
  };
  for (const auto& c : cases) {
    Trigger("New1");
    TOneStop stopper;
    kov::SetUserInterface(&stopper);
    const int error = c.run();
    kov::SetUserInterface(&ui);
    EXPECT_EQ(error, msgCancelledByUser) << c.way;
    EXPECT_GE(stopper.Polls, 1) << c.way;
    const int y = VarNo("y");
    const TVariableRec* v = y > 0 ? Workspace.MainProblem->Var(y) : nullptr;
    EXPECT_TRUE(!v || v->Value != 2000) << c.way << ": the statement ran again to its end";
    // The stop ended that command only: the next one runs.
    const auto plain = dir / "plain.txt";
    WriteAll(plain, "f = (x - 1)^2 + 3\n");
    const TOutsideReply next = server->Control().Execute("[OPEN '" + plain.string() + "']");
    EXPECT_FALSE(next.Error) << c.way << ": " << next.Message;
  }
}

// The OK of a settings dialog and a new parametric table compile the
// equations again without solving; the values the last solve found (here a
// block's, which the compile cannot work out alone) are what the Solution
// window goes on showing, in real and in complex mode.
TEST_F(MainFrameTest, SettingsDialogsAndNewTablesKeepTheSolvedValues) {
  auto* solution = dynamic_cast<TSolutionForm*>(WindowInSlot(wsSolution));
  ASSERT_NE(solution, nullptr);
  auto shown = [&](const char* name) {
    solution->DisplaySolution();
    return ResultValue(name);
  };
  Type("x + y = 3\nx - y = 1\n");
  Trigger("Solve1");
  ASSERT_TRUE(Workspace.SolutionAvailable);
  const std::string x = shown("x"), y = shown("y");
  ASSERT_NE(x.find('2'), std::string::npos) << x;
  for (const char* item : {"StopCriteria1", "Preferences1", "UnitSystem1"}) {
    kovtest::WhenShown<TPreferencesDlg>(
        [](TPreferencesDlg* d) { d->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click(); });
    Trigger(item);
    EXPECT_TRUE(Workspace.SolutionAvailable) << item;
    EXPECT_EQ(shown("x"), x) << item;
    EXPECT_EQ(shown("y"), y) << item;
  }

  Type("$COMPLEX ON i\nZ = 3 + 4*i\nX = Z*2\n");
  Trigger("Solve1");
  ASSERT_TRUE(Workspace.SolutionAvailable);
  const std::string z = shown("Z"), twice = shown("X");
  ASSERT_NE(twice.find('6'), std::string::npos) << twice;
  ASSERT_NE(twice.find('8'), std::string::npos) << twice;
  for (int table = 1; table <= 2; ++table) {
    kovtest::WhenShown<TNewTableDlg>([](TNewTableDlg* d) {
      d->VarList()->item(0)->setSelected(true);
      d->IncludeBtnClick();
      d->OKBtn()->click();
    });
    Trigger("NewParametricTable1");
    EXPECT_TRUE(Workspace.SolutionAvailable) << table;
    EXPECT_EQ(shown("Z"), z) << table;
    EXPECT_EQ(shown("X"), twice) << table;
  }
  EXPECT_EQ(Tables.TableLists[tkParametric].size(), 2u);
}

// After Solve Table the equations' choice of the window to show decides what
// is in front: None brings back the window the command was started from, a
// named window comes up.
TEST_F(MainFrameTest, SolveTableShowsTheWindowTheEquationsChoose) {
  struct Case {
    const char* directive;
    int slot;
  };
  const Case cases[] = {{"$ShowWindow None", wsEquations}, {"$ShowWindow Solution", wsSolution}};
  Type("y = 2*x\n");
  Trigger("CheckFormat1");
  TTableForm* table = MakeParametricTable({VarNo("x"), VarNo("y")}, 3, "Table 1");
  ASSERT_NE(table, nullptr);
  for (int r = 1; r <= 3; ++r) table->SetmyCell(0, 1, r, r, 1, 1);
  for (const Case& c : cases) {
    Type(std::string(c.directive) + "\ny = 2*x\n");
    Trigger("CheckFormat1");
    ShowTableWindow(tkParametric);
    Trigger("Equations1");
    FlushEvents();
    ASSERT_EQ(frame->ActiveChild(), dynamic_cast<TGForm*>(WindowInSlot(wsEquations))) << c.directive;
    kovtest::WhenShown<TSolveTableDlg>([](TSolveTableDlg* d) {
      if (d->OKBtnClick()) d->accept();
    });
    Trigger("SolveTable1");
    FlushEvents();
    ASSERT_EQ(kov::Run.ErrorCode, 0) << c.directive;
    EXPECT_EQ(frame->ActiveChild(), dynamic_cast<TGForm*>(WindowInSlot(c.slot))) << c.directive;
  }
}

// A document saved by a macro line (here one another program sends) keeps
// the windows that are open as the File menu's Save does: reopened, its
// parametric and lookup tables come back, the table in front as it was.
TEST_F(MainFrameTest, ADocumentSavedByAMacroReopensItsWindows) {
  InstallMacroHooks();
  TOutsideControlServer* server = OutsideControlServerOf(*frame);
  ASSERT_NE(server, nullptr);
  Type("y = 2*x\n");
  Trigger("CheckFormat1");
  ASSERT_NE(MakeParametricTable({VarNo("x"), VarNo("y")}, 3, "Table 1"), nullptr);
  ASSERT_NE(NewLookupTable("Lookup 1", 3, 2), nullptr);
  ShowTableWindow(tkLookup);
  ShowTableWindow(tkParametric);
  FlushEvents();
  const auto byMenu = dir / "menu.KOV";
  const auto byMacro = dir / "macro.KOV";
  // The macro saves first: nothing has noted the windows' places before it.
  const TOutsideReply saved = server->Control().Execute("[SAVE " + byMacro.string() + "]");
  ASSERT_FALSE(saved.Error) << saved.Message;
  chooser.push_back(byMenu.string());
  Trigger("SaveAs1");
  ASSERT_TRUE(Workspace.DocumentSaved);
  auto shown = [](int slot) {
    const TWindowHandle* w = WindowInSlot(slot);
    return w && w->IsShown();
  };
  for (const auto& doc : {byMenu, byMacro}) {
    Trigger("New1");
    FlushEvents();
    ASSERT_FALSE(shown(wsParametricTable)) << doc;
    ASSERT_TRUE(frame->OpenFileName(doc.string())) << doc;
    FlushEvents();
    EXPECT_TRUE(shown(wsParametricTable)) << doc;
    EXPECT_TRUE(shown(wsLookupTable)) << doc;
    EXPECT_EQ(frame->ActiveChild(), dynamic_cast<TGForm*>(WindowInSlot(wsParametricTable))) << doc;
  }
}

// The lookup tables are closed while Solve runs; a window the user had open
// comes back afterwards, behind the solution.
TEST_F(MainFrameTest, SolveBringsBackTheLookupTablesItClosed) {
  ASSERT_NE(NewLookupTable("Lookup 1", 3, 2), nullptr);
  ShowTableWindow(tkLookup);
  Type("a = 3\n");
  Trigger("Solve1");
  FlushEvents();
  ASSERT_TRUE(Workspace.SolutionAvailable);
  TWindowHandle* lookup = WindowInSlot(wsLookupTable);
  ASSERT_NE(lookup, nullptr);
  EXPECT_TRUE(lookup->IsShown());
  EXPECT_EQ(frame->ActiveChild(), dynamic_cast<TGForm*>(WindowInSlot(wsSolution)));
}

// Load Library takes property files too: an ideal-gas file adds its
// substance, which a property function then names.
TEST_F(MainFrameTest, LoadLibraryAddsTheSubstanceOfAPropertyFile) {
  const std::filesystem::path file = dir / "FRAMEGAS.IDG";
  {
    std::ofstream out(file);
    out << "FrameGas\n28 molar mass\n100 Ts\n200 low T\n1000 high T\n29 0 term\n";
    for (int i = 1; i < 10; ++i) out << "0 0\n";
    out << "298.15\n100\n1000\n200\n0 viscosity form\n0 conductivity form\n100\n1000\n";
    out << "1E-6\n5E-8\n0\n0\n0\n0\n100\n1000\n0.001\n1E-4\n0\n0\n0\n0\n";
  }
  chooser.push_back(file.string());
  Trigger("LoadLibrary1");
  EXPECT_LE(kov::Run.ErrorCode, 0);
  EXPECT_TRUE(ui.Shown.empty()) << ui.Shown.front();
  bool found = false;
  for (int32_t i = 1; i <= kov::Program.FluidCount; ++i)
    if (kov::Program.FluidTable[static_cast<size_t>(i)].UpperName == "FRAMEGAS") found = true;
  EXPECT_TRUE(found);
}

// The LaTeX report compiles the equations: while a calculation runs its
// command only sets the cancel code.
TEST_F(MainFrameTest, NoLatexReportWhileCalculating) {
  QAction* report = frame->Item("CreateLaTEXreport1");
  ASSERT_NE(report, nullptr);
  ASSERT_TRUE(report->isEnabled());
  bool shown = false;
  kovtest::WhenShown<TMakeLatexDlg>([&shown](TMakeLatexDlg* d) {
    shown = true;
    d->reject();
  });
  kov::Run.Calculating = true;
  report->trigger();
  kov::Run.Calculating = false;
  EXPECT_FALSE(shown);
  EXPECT_EQ(kov::Run.ErrorCode, 58);
}

// File > Open starts in the default file folder of the preferences; without
// one, in the open document's folder.
TEST_F(MainFrameTest, OpenStartsInTheDefaultFileFolder) {
  const std::filesystem::path documents = dir / "documents";
  std::filesystem::create_directories(documents);
  Settings.FolderList = {documents.string(), "", ""};
  chooser.push_back("");
  Trigger("Open1");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].StartName.toStdString(), documents.string());
  Settings.FolderList.clear();
}

TEST_F(MainFrameTest, SolveWhileCalculatingOnlySetsTheCancelCode) {
  Type("z = 1\n");
  kov::Run.Calculating = true;
  frame->Solve1Click();
  EXPECT_EQ(kov::Run.ErrorCode, 58);
  EXPECT_FALSE(Workspace.SolutionAvailable);
  kov::Run.Calculating = false;
}

// A failed solve leaves guesses and last iterates in the array elements: the
// Arrays window does not come up with them, and says what they are when the
// user opens it; the next good solve gives it its own caption back.
TEST_F(MainFrameTest, ArraysOfAFailedSolveAreNotShownAsASolution) {
  Settings.Preferences.UseArrayWindow = true;
  Type("X[1] = 1\nX[2] = 1/(X[1]-1)\nX[3] = 5\n");
  Trigger("Solve1");
  ASSERT_FALSE(Workspace.SolutionAvailable);
  auto* arrays = dynamic_cast<TGForm*>(WindowInSlot(wsArrays));
  ASSERT_NE(arrays, nullptr);
  EXPECT_FALSE(arrays->IsShown());
  EXPECT_EQ(arrays->windowTitle().toStdString(), "Arrays Table: Last Iteration Values");
  Type("X[1] = 1\nX[2] = 1/(X[1]+1)\nX[3] = 5\n");
  Trigger("Solve1");
  ASSERT_TRUE(Workspace.SolutionAvailable);
  arrays = dynamic_cast<TGForm*>(WindowInSlot(wsArrays));
  ASSERT_NE(arrays, nullptr);
  EXPECT_TRUE(arrays->IsShown());
  EXPECT_EQ(arrays->windowTitle().toStdString(), "Arrays Table");
}

TEST_F(MainFrameTest, IdlePassAndMenusFollowTheDocument) {
  Type("w = 1\n");
  frame->Idle();
  EXPECT_TRUE(frame->Item("SaveButton1")->isEnabled());
  EXPECT_FALSE(frame->Item("Solution1")->isEnabled());
  Trigger("Solve1");
  frame->Idle();
  EXPECT_TRUE(frame->Item("Solution1")->isEnabled());
  // The commands of subsystems not connected stay unavailable even where
  // their rule would offer them.
  frame->MenuOpening(TMenuKind::Calculate);
  EXPECT_TRUE(frame->Item("ResetGuesses1")->isEnabled());
  // Check Units is connected: its rule offers it outside a distributable program.
  EXPECT_TRUE(frame->Item("CheckUnits")->isEnabled());
  // Opening Options changes nothing in the document: File > Exit then has
  // nothing to ask.
  Workspace.DocumentSaved = true;
  frame->MenuOpening(TMenuKind::Options);
  EXPECT_TRUE(Workspace.DocumentSaved);
}

// Too few equations: the solve opens the Debug window on the diagnosis of the
// main program, naming the variables.
// The files the equations ask for are chosen in the frame's file dialog: a
// missing $INCLUDE file that the user agrees to locate, and the lookup file
// of "$OPENLOOKUP ?"; the text names the files chosen from then on.
TEST_F(MainFrameTest, FilesTheEquationsAskForAreChosenInTheFileDialog) {
  std::filesystem::create_directories(dir.Path());
  const std::string part = (dir.Path() / "part.txt").string();
  const std::string table = (dir.Path() / "table.csv").string();
  WriteAll(part, "b = 2*a\n");
  WriteAll(table, "1,10\n2,20\n");
  auto* eq = dynamic_cast<TEquationForm*>(WindowInSlot(wsEquations));
  ui.Answers = {mrYes};
  chooser = {part};
  Type("a = 1\n$INCLUDE lost_part.txt\n");
  Trigger("Solve1");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].StartName, QStringLiteral("lost_part.txt"));
  EXPECT_EQ(requests[0].SelectedFilter, QStringLiteral("Text files (*.TXT *.txt)"));
  EXPECT_EQ(ResultValue("b"), " = 2 ");
  EXPECT_EQ(eq->Memo()->toPlainText().toStdString(), "a = 1\n$INCLUDE " + part + "\n");
  // A variable-information file starts the dialog on its own type; cancelled,
  // the text stays as it was.
  ui.Answers = {mrYes};
  chooser = {""};
  Type("a = 1\n$INCLUDE lost.var\n");
  Trigger("Solve1");
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].SelectedFilter, QStringLiteral("Variable Info files (*.VAR *.var)"));
  EXPECT_EQ(eq->Memo()->toPlainText().toStdString(), "a = 1\n$INCLUDE lost.var\n");
  chooser = {table};
  Type("$OPENLOOKUP ? t$\nx = 1\n");
  Trigger("Solve1");
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[2].Title, QStringLiteral("Open Lookup File"));
  EXPECT_EQ(requests[2].SelectedFilter, QStringLiteral("KOV Lookup files (*.LKT *.lkt)"));
  EXPECT_EQ(ResultValue("x"), " = 1 ");
  EXPECT_EQ(eq->Memo()->toPlainText().toStdString(), "$OPENLOOKUP " + table + " t$\nx = 1\n");
}

TEST_F(MainFrameTest, TooFewEquationsOpenTheDebugWindow) {
  Type("x + y = 3\n");
  Trigger("Solve1");
  EXPECT_NE(frame->LastOutcome.Status, TSolveStatus::Solved);
  auto* debug = dynamic_cast<TDebugForm*>(WindowInSlot(wsDebug));
  ASSERT_NE(debug, nullptr);
  EXPECT_TRUE(debug->IsShown());
  EXPECT_EQ(debug->DebugMode, 0);
  std::string page;
  for (const TDebugItem& item : debug->Page().Items) page += item.Text + "\n";
  EXPECT_NE(page.find('x'), std::string::npos) << page;
  EXPECT_NE(page.find('y'), std::string::npos) << page;
}

// Auto-save turned on in the preferences dialog starts whichever command
// opened the dialog.
TEST_F(MainFrameTest, AutoSaveStartsFromEveryCommandOfThePreferencesDialog) {
  for (const char* item : {"Preferences1", "StopCriteria1", "UnitSystem1"}) {
    SCOPED_TRACE(item);
    Settings.Preferences.AutoSaveMinutes = 0;
    frame->RestartAutoSaveTimer();
    ASSERT_FALSE(frame->AutoSaveTimer->isActive());
    QTimer::singleShot(0, [] {
      Settings.Preferences.AutoSaveMinutes = 3;  // as ticked in the dialog
      if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->accept();
    });
    Trigger(item);
    EXPECT_TRUE(frame->AutoSaveTimer->isActive());
    EXPECT_EQ(frame->AutoSaveTimer->interval(), 3 * 60000);
  }
  Settings.Preferences.AutoSaveMinutes = 0;
  frame->RestartAutoSaveTimer();
}

// An auto-save tick writes "~name" beside a changed named document and
// leaves it changed and named as it was; an untitled document whose notice
// is declined turns auto-save off.
TEST_F(MainFrameTest, AutoSaveWritesTheCopyBesideTheDocument) {
  Settings.Preferences.AutoSaveMinutes = 5;
  frame->RestartAutoSaveTimer();
  EXPECT_TRUE(frame->AutoSaveTimer->isActive());
  EXPECT_EQ(frame->AutoSaveTimer->interval(), 5 * 60000);

  const auto doc = dir / "pump.txt";
  WriteAll(doc, "x = 2\n");
  chooser.push_back(doc.string());
  Trigger("Open1");
  Type("x = 3\n");
  Workspace.DocumentSaved = false;
  frame->AutoSaveTimerTimer();
  const auto copy = dir / "~pump.txt";
  ASSERT_TRUE(std::filesystem::exists(copy));
  EXPECT_NE(ReadAll(copy).find("x = 3"), std::string::npos);
  EXPECT_EQ(ReadAll(doc), "x = 2\n");
  EXPECT_FALSE(Workspace.DocumentSaved);
  EXPECT_EQ(Commands.Document.DocumentFileName, doc.string());

  Commands.Document.DocumentFileName.clear();
  int asked = 0;
  frame->AskAutoSave = [&asked] { ++asked; return false; };
  frame->AutoSaveTimerTimer();
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(frame->AutoSaveTimer->isActive());
  Settings.Preferences.AutoSaveMinutes = 0;
}

// The libraries' help files are items of "Help for External Libraries". A
// text help file is shown in the program's help window; compiled help and
// PDF go to the desktop's viewer; a file of any other kind is neither shown
// nor handed on (it could be a program).
TEST_F(MainFrameTest, LibraryHelpFilesAreItemsOfTheHelpMenu) {
  const std::string text = (dir / "VALVES.TXT").string();
  WriteAll(text, "Valve sizing\nCv = Q*sqrt(SG/dP)\n");
  Commands.UserLibrary.LibraryHelpFiles = {"/lib/gears.chm", "/lib/pumps.pdf", text,
                                           "/lib/setup.sh"};
  Commands.UserLibrary.LibraryHelpMenu = {{"gears", 0}, {"pumps", 1}, {"VALVES", 2}, {"setup", 3}};
  frame->FixLibraryHelpMenu();
  QMenu* menu = frame->Menu("HelpforExternalLibraries1");
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 4);
  EXPECT_EQ(menu->actions()[1]->text(), "pumps");
  struct Case {
    int item;
    std::string outside;  // what the outside viewer got ("" nothing)
    bool window;          // the help window came up
    std::string shown;    // its text
  };
  const Case cases[] = {
      {0, "/lib/gears.chm", false, ""},
      {1, "/lib/pumps.pdf", false, ""},
      {2, "", true, "Valve sizing\nCv = Q*sqrt(SG/dP)\n"},
      {3, "", false, ""},
  };
  const auto viewer = TestSeams().OutsideHelpViewer;
  const std::filesystem::path folder = std::filesystem::current_path();
  for (const Case& c : cases) {
    std::string opened;
    TestSeams().OutsideHelpViewer = [&opened](const std::string& file, int) { opened = file; };
    bool window = false;
    std::string shown;
    QTimer::singleShot(0, [&] {
      auto* d = qobject_cast<TAddHelpDlg*>(QApplication::activeModalWidget());
      if (!d) return;
      window = true;
      shown = d->HelpMemo->toPlainText().toStdString();
      d->reject();
    });
    menu->actions()[c.item]->trigger();
    FlushEvents();
    EXPECT_EQ(opened, c.outside) << c.item;
    EXPECT_EQ(window, c.window) << c.item;
    EXPECT_EQ(shown, c.shown) << c.item;
  }
  TestSeams().OutsideHelpViewer = viewer;
  std::filesystem::current_path(folder);  // the help window moves to the file's folder
  Commands.UserLibrary.Reset();
}

// A library's HTML help page shows in the program's own help window; the
// desktop's opener, which may be missing and then shows nothing and says
// nothing, is not asked.
TEST_F(MainFrameTest, LibraryHtmlHelpShowsInTheHelpWindow) {
  const std::string page = (dir / "DOUBLER.HTM").string();
  WriteAll(page, "<HTML><HEAD><TITLE>Doubler</TITLE></HEAD><BODY><H1>Doubler</H1>"
                 "<P>Y = 2*X</P></BODY></HTML>\n");
  Commands.UserLibrary.LibraryHelpFiles = {page};
  Commands.UserLibrary.LibraryHelpMenu = {{"DOUBLER", 0}};
  frame->FixLibraryHelpMenu();
  QMenu* menu = frame->Menu("HelpforExternalLibraries1");
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 1);
  if (THelpWindow* w = THelpWindow::Instance()) delete w;
  QString handed;
  AppTestSeams().OpenOutsidePage = [&handed](const QString& f) {
    handed = f;
    return true;
  };
  const auto viewer = TestSeams().OutsideHelpViewer;
  std::string opened;
  TestSeams().OutsideHelpViewer = [&opened](const std::string& file, int) { opened = file; };
  menu->actions()[0]->trigger();
  FlushEvents();
  EXPECT_TRUE(handed.isEmpty()) << handed.toStdString();
  EXPECT_EQ(opened, "");
  THelpWindow* w = THelpWindow::Instance();
  ASSERT_TRUE(w != nullptr && w->isVisible());
  EXPECT_EQ(w->Browser()->source().toLocalFile().toStdString(), std::filesystem::absolute(page).string());
  const QString text = w->Browser()->toPlainText();
  EXPECT_TRUE(text.contains("Y = 2*X")) << text.toStdString();
  EXPECT_FALSE(text.contains("<P>")) << text.toStdString();
  delete w;
  TestSeams().OutsideHelpViewer = viewer;
  AppTestSeams().OpenOutsidePage = nullptr;
  Commands.UserLibrary.Reset();
}

// A help file whose folder or name holds "&" (a library of an "R&D" folder)
// shows that "&" in its item and is opened by its own name.
TEST_F(MainFrameTest, LibraryHelpFileWithAnAmpersandIsShownAndOpenedByItsName) {
  std::filesystem::create_directories(dir / "R&D");
  const std::string page = (dir / "R&D" / "R&D notes.htm").string();
  WriteAll(page, "<HTML><BODY><H1>Notes</H1></BODY></HTML>\n");
  Commands.UserLibrary.LibraryHelpFiles = {page};
  Commands.UserLibrary.LibraryHelpMenu = {{"R&D notes", 0}};
  frame->FixLibraryHelpMenu();
  QMenu* menu = frame->Menu("HelpforExternalLibraries1");
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 1);
  // Qt shows "&&" as one "&" and takes no access key from it.
  EXPECT_EQ(menu->actions()[0]->text().toStdString(), "R&&D notes");
  if (THelpWindow* w = THelpWindow::Instance()) delete w;
  menu->actions()[0]->trigger();
  FlushEvents();
  // The page opens by its own name in the help window.
  THelpWindow* w = THelpWindow::Instance();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Browser()->source().toLocalFile().toStdString(), std::filesystem::absolute(page).string());
  delete w;
  Commands.UserLibrary.Reset();
}

// OK in the Unit System dialog recompiles the equations in check mode and
// keeps the values and the solution shown.
TEST_F(MainFrameTest, UnitSystemOkRecompilesAndKeepsTheSolution) {
  Type("x = 2\ny = x*3 + 1\n");
  Trigger("Solve1");
  ASSERT_EQ(frame->LastOutcome.Status, TSolveStatus::Solved);
  ASSERT_TRUE(Workspace.SolutionAvailable);
  Workspace.Compiled = false;
  QTimer::singleShot(0, [] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->accept();
  });
  Trigger("UnitSystem1");
  EXPECT_TRUE(Workspace.Compiled);
  EXPECT_TRUE(Workspace.SolutionAvailable);
  MakeMainProblemCurrent();
  const TVariableRec* y = Workspace.MainProblem->Var(FindVarIndex("y"));
  ASSERT_NE(y, nullptr);
  EXPECT_EQ(y->Value, 7);
}

// Options > Variable Info compiles the equations when no solution is shown
// and opens the Variable Information dialog on their variables.
TEST_F(MainFrameTest, VariableInfoOpensTheDialogAfterACheck) {
  Type("x = 2\ny = x*3 + 1\n");
  bool shown = false;
  QTimer closer;  // the compile before the dialog may let timers run early
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (auto* dialog = qobject_cast<TVarInfoDlg*>(QApplication::activeModalWidget())) {
      shown = true;
      closer.stop();
      static_cast<QDialog*>(dialog)->reject();
    }
  });
  closer.start(10);
  Trigger("VariableInformation1");
  EXPECT_TRUE(shown);
  EXPECT_TRUE(Workspace.Compiled);
  MakeMainProblemCurrent();
  EXPECT_NE(FindVarIndex("y"), 0);
}

// However a second document is opened, it becomes the document: the caption
// names it, Save writes it, it heads the recent files, and no window shows
// the first one's results (here the solution of other variables and the
// word "Solved"). The second one keeps a solution of its own, which its
// Solution window shows.
TEST_F(MainFrameTest, ASecondDocumentOpenedAnyWayIsTheDocumentEverywhere) {
  InstallMacroHooks();
  TOutsideControlServer* server = OutsideControlServerOf(*frame);
  ASSERT_NE(server, nullptr);
  auto* status = frame->statusBar()->findChild<QLabel*>();
  ASSERT_NE(status, nullptr);
  const std::string first = (dir / "a.txt").string();
  WriteAll(first, "p = 3\nq = 2*p\n");
  // The second document: x = 2, y = 5 x = 10, saved with its solution shown.
  const std::string second = (dir / "b.KOV").string();
  Type("x = 2\ny = x*5\n");
  const std::string secondText = EquationEditor().Text();
  Trigger("Solve1");
  chooser.push_back(second);
  Trigger("SaveAs1");
  ASSERT_TRUE(Workspace.DocumentSaved);
  const std::string macro = (dir / "m.emf").string();
  WriteAll(macro, "OPEN " + second + "\n");
  auto send = [server](const std::string& text) {
    const TOutsideReply reply = server->Control().Execute(text);
    EXPECT_FALSE(reply.Error) << text << ": " << reply.Message;
  };
  struct Case {
    const char* way;
    std::function<void()> open;
  };
  const Case cases[] = {
      {"File > Open", [&] { chooser.push_back(second); Trigger("Open1"); }},
      {"the recent-file item", [&] {
         Settings.RecentFileList.insert(Settings.RecentFileList.begin(), second);
         frame->FixFileNameList();
         QAction* item = frame->findChild<QAction*>("RecentFile2");
         ASSERT_NE(item, nullptr);
         ASSERT_TRUE(item->text().endsWith(QString::fromStdString(second)));
         item->trigger();
       }},
      {"[OPEN] from another program", [&] { send("[OPEN " + second + "]"); }},
      {"a macro file played by another program", [&] { send("PLAY " + macro); }},
  };
  const std::filesystem::path folder = std::filesystem::current_path();
  for (const Case& c : cases) {
    Settings.RecentFileList.clear();
    chooser.push_back(first);
    Trigger("Open1");
    Trigger("Solve1");
    ASSERT_EQ(ResultValue("q"), " = 6 ") << c.way;
    ASSERT_TRUE(status->text().startsWith(QStringLiteral("Solved"))) << c.way;
    Workspace.DocumentSaved = true;  // nothing to ask about
    c.open();
    FlushEvents();
    EXPECT_EQ(Commands.Document.DocumentFileName, second) << c.way;
    EXPECT_EQ(frame->windowTitle().toStdString(), "KOV:  " + second) << c.way;
    ASSERT_FALSE(Settings.RecentFileList.empty()) << c.way;
    EXPECT_EQ(Settings.RecentFileList.back(), second) << c.way;
    EXPECT_EQ(EquationEditor().Text(), secondText) << c.way;
    EXPECT_EQ(status->text(), QString()) << c.way;
    auto* solution = dynamic_cast<TGForm*>(WindowInSlot(wsSolution));
    ASSERT_NE(solution, nullptr) << c.way;
    EXPECT_TRUE(solution->IsShown()) << c.way;
    EXPECT_EQ(ResultValue("y"), " = 10 ") << c.way;
    EXPECT_EQ(ResultValue("q"), "(not shown)") << c.way;
    auto* residuals = dynamic_cast<TGForm*>(WindowInSlot(wsResiduals));
    EXPECT_TRUE(!residuals || !residuals->IsShown()) << c.way;
    EXPECT_TRUE(Workspace.DocumentSaved) << c.way;
  }
  std::filesystem::current_path(folder);  // a macro run moves to its folder
}

// Another program's [OPEN] while the open document has unsaved changes is
// refused, as its RUN and QUIT are; once saved, the document it opened is
// the one a later Save writes: the first file keeps what it held.
TEST_F(MainFrameTest, SaveAfterAnOpenFromAnotherProgramWritesTheOpenedFile) {
  InstallMacroHooks();
  TOutsideControlServer* server = OutsideControlServerOf(*frame);
  ASSERT_NE(server, nullptr);
  const auto first = dir / "a.txt";
  const auto second = dir / "b.txt";
  WriteAll(first, "y = 2*x\nx = 3\n");
  WriteAll(second, "z = 4\n");
  chooser.push_back(first.string());
  Trigger("Open1");
  Type("y = 2*x\nx = 4\n");
  const TOutsideReply refused = server->Control().Execute("[OPEN " + second.string() + "]");
  EXPECT_TRUE(refused.Error);
  EXPECT_NE(refused.Message.find("not saved"), std::string::npos) << refused.Message;
  EXPECT_EQ(EquationEditor().Text(), "y = 2*x\nx = 4\n");
  EXPECT_EQ(Commands.Document.DocumentFileName, first.string());
  EXPECT_FALSE(Workspace.DocumentSaved);

  Workspace.DocumentSaved = true;  // the user lets the change go
  const TOutsideReply opened = server->Control().Execute("[OPEN " + second.string() + "]");
  ASSERT_FALSE(opened.Error) << opened.Message;
  Type("z = 5\n");
  Trigger("Save1");
  EXPECT_EQ(ReadAll(first), "y = 2*x\nx = 3\n");
  EXPECT_EQ(ReadAll(second), std::string("{$DS.}z = 5\r\n"));
}

// A macro's NEW asks about the user's unsaved changes as OPEN does: in a
// macro run in the window Yes saves them first, No drops them and Cancel
// keeps them (the macro stops); another program's [NEW] or played macro
// cannot ask and is refused, as its RUN and QUIT are. Once empty, the
// document has no name and nothing of the old one shows.
TEST_F(MainFrameTest, AMacrosNewAsksAboutUnsavedChangesAsOpenDoes) {
  InstallMacroHooks();
  TOutsideControlServer* server = OutsideControlServerOf(*frame);
  ASSERT_NE(server, nullptr);
  const auto doc = dir / "kept.txt";
  const std::string macro = (dir / "new.emf").string();
  WriteAll(macro, "NEW\n");
  const std::filesystem::path folder = std::filesystem::current_path();
  struct Case {
    const char* way;
    int answer;      // mrNone: nobody is asked
    bool emptied;    // the document gave way
    bool written;    // the changes were saved first
    std::function<std::string()> run;  // the refusal's text, "" when none
  };
  const auto inTheWindow = [&] {
    RunMacroLines({"NEW"}, "test.emf", dir.Dir());
    return Macro.ErrorNumber > 0 ? Macro.ErrorText : std::string();
  };
  const Case cases[] = {
      {"macro in the window, Yes", mrYes, true, true, inTheWindow},
      {"macro in the window, No", mrNo, true, false, inTheWindow},
      {"macro in the window, Cancel", mrCancel, false, false, inTheWindow},
      {"[NEW] from another program", mrNone, false, false,
       [&] {
         const TOutsideReply r = server->Control().Execute("[NEW]");
         return r.Error ? r.Message : std::string();
       }},
      {"a macro file played by another program", mrNone, false, false,
       [&] {
         const TOutsideReply r = server->Control().Execute("PLAY " + macro);
         return r.Error ? r.Message : std::string();
       }},
  };
  for (const Case& c : cases) {
    WriteAll(doc, "a = 1\n");
    chooser.push_back(doc.string());
    Trigger("Open1");
    ASSERT_EQ(Commands.Document.DocumentFileName, doc.string()) << c.way;
    Type("a = 1\nb = a + 1\n");
    ASSERT_FALSE(Workspace.DocumentSaved) << c.way;
    ui.Answers.clear();
    if (c.answer != mrNone) ui.Answers = {c.answer};
    const std::string refusal = c.run();
    FlushEvents();
    std::filesystem::current_path(folder);  // a macro run moves to its folder
    EXPECT_TRUE(ui.Answers.empty()) << c.way << ": the question was not asked";
    EXPECT_EQ(ReadAll(doc), c.written ? std::string("{$DS.}a = 1\r\nb = a + 1\r\n") : std::string("a = 1\n"))
        << c.way;
    if (c.emptied) {
      EXPECT_EQ(refusal, "") << c.way;
      EXPECT_EQ(EquationEditor().Text(), "") << c.way;
      EXPECT_TRUE(Commands.Document.DocumentFileName.empty()) << c.way;
      EXPECT_EQ(frame->windowTitle().toStdString().find(doc.string()), std::string::npos) << c.way;
      EXPECT_TRUE(Workspace.DocumentSaved) << c.way;
    } else {
      EXPECT_NE(refusal.find("not saved"), std::string::npos) << c.way << ": " << refusal;
      EXPECT_EQ(EquationEditor().Text(), "a = 1\nb = a + 1\n") << c.way;
      EXPECT_EQ(Commands.Document.DocumentFileName, doc.string()) << c.way;
      EXPECT_FALSE(Workspace.DocumentSaved) << c.way;
    }
    Workspace.DocumentSaved = true;  // the next case opens again without a question
  }
}

// A table another program makes shows its own name on its tab.
TEST_F(MainFrameTest, ATableMadeByAnotherProgramShowsItsNameOnItsTab) {
  InstallMacroHooks();
  TOutsideControlServer* server = OutsideControlServerOf(*frame);
  ASSERT_NE(server, nullptr);
  Type("y = 2*x\n");
  const TOutsideReply first = server->Control().Execute("[NEWTABLE 'Table 1' 3 x y]");
  ASSERT_FALSE(first.Error) << first.Message;
  ASSERT_NE(ShowTableWindow(tkParametric), nullptr);
  const TOutsideReply second = server->Control().Execute("[NEWTABLE 'T' 3 x y]");
  ASSERT_FALSE(second.Error) << second.Message;
  auto* table = TableWindowOfKind(tkParametric);
  ASSERT_NE(table, nullptr);
  auto* tabs = table->findChild<QTabBar*>();
  ASSERT_NE(tabs, nullptr);
  ASSERT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->tabText(1).toStdString(), "T");
}

// A failed Uncertainty Propagation does not leave an earlier Solve's
// "Solved" in the status line.
TEST_F(MainFrameTest, AFailedPropagationDoesNotSaySolved) {
  auto* status = frame->statusBar()->findChild<QLabel*>();
  ASSERT_NE(status, nullptr);
  Type("x = 2\ny = x*3\n");
  Trigger("Solve1");
  ASSERT_TRUE(status->text().startsWith(QStringLiteral("Solved")));
  Type("y = x*3\n");  // one equation short
  Trigger("UncertaintyPropagation1");
  EXPECT_FALSE(status->text().startsWith(QStringLiteral("Solved"))) << status->text().toStdString();
}

// "Solved" goes from the status line once an input changes after the solve:
// the values shown are then out of date (a diagram draws its outputs grey).
TEST_F(MainFrameTest, AChangedInputTakesSolvedFromTheStatusLine) {
  auto* status = frame->statusBar()->findChild<QLabel*>();
  ASSERT_NE(status, nullptr);
  struct Case {
    const char* change;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"the equations edited", [&] { Type("x = 25\ny = x*3\n"); }},
      // What a diagram's input editor does when its text changes.
      {"a diagram input edited", [&] { Workspace.SolutionAvailable = false; }},
  };
  for (const Case& c : cases) {
    Type("x = 2\ny = x*3\n");
    Trigger("Solve1");
    ASSERT_TRUE(Workspace.SolutionAvailable) << c.change;
    frame->Idle();
    ASSERT_TRUE(status->text().startsWith(QStringLiteral("Solved"))) << c.change;
    c.make();
    ASSERT_FALSE(Workspace.SolutionAvailable) << c.change;
    frame->Idle();
    EXPECT_FALSE(status->text().startsWith(QStringLiteral("Solved"))) << c.change << ": " << status->text().toStdString();
  }
}

// With "Place array variables in the Arrays Window" on, the elements of an
// array are left to the Arrays window after the first solve as after later
// ones.
TEST_F(MainFrameTest, ArrayElementsGoToTheArraysWindowAfterEverySolve) {
  Settings.Preferences.UseArrayWindow = 1;
  Type("x[1] = 1\nx[2] = 2\ns = x[1] + x[2]\n");
  for (int solve = 1; solve <= 2; ++solve) {
    Trigger("Solve1");
    ASSERT_TRUE(Workspace.SolutionAvailable) << solve;
    EXPECT_EQ(ResultValue("s"), " = 3 ") << solve;
    EXPECT_EQ(ResultValue("x[1]"), "(not shown)") << solve;
  }
}

// Closing the frame ends the program: no window of it stays up, the help
// window included, whether Exit's question is answered Yes or No or another
// program sends QUIT.
TEST_F(MainFrameTest, NoWindowOutlivesTheFrame) {
  TOutsideControlServer* server = OutsideControlServerOf(*frame);
  ASSERT_NE(server, nullptr);
  const auto doc = dir / "e.txt";
  WriteAll(doc, "e = 1\n");
  chooser.push_back(doc.string());
  Trigger("Open1");
  struct Case {
    const char* way;
    std::function<void()> close;
  };
  const Case cases[] = {
      {"Exit, Yes", [&] { Type("e = 2\n"); ui.Answers = {mrYes}; Trigger("Exit1"); }},
      {"Exit, No", [&] { Type("e = 3\n"); ui.Answers = {mrNo}; Trigger("Exit1"); }},
      {"QUIT from another program", [&] {
         Workspace.DocumentSaved = true;  // QUIT is taken only then
         Q_EMIT server->QuitRequested();
         FlushEvents();
       }},
  };
  for (const Case& c : cases) {
    frame->show();
    Commands.Document.ExitConfirmed = false;
    Program.ProgramExiting = false;
    ASSERT_TRUE(OpenHelpPage(FindDataFolder("") + "help/index.htm")) << c.way;
    FlushEvents();
    ASSERT_TRUE(THelpWindow::Instance() && THelpWindow::Instance()->isVisible()) << c.way;
    c.close();
    FlushEvents();
    EXPECT_TRUE(Commands.Document.ExitConfirmed) << c.way;
    for (QWidget* w : QApplication::topLevelWidgets())
      EXPECT_FALSE(w->isVisible()) << c.way << ": " << w->metaObject()->className() << " "
                                   << w->windowTitle().toStdString();
  }
  EXPECT_EQ(ReadAll(doc), std::string("{$DS.}e = 2\r\n"));
}

// Exit writes the preferences file of an ordinary program; a distributable
// program or a batch run leaves the file as it was.
TEST_F(MainFrameTest, ExitWritesThePreferencesOnlyInAnOrdinaryProgram) {
  struct Case {
    const char* way;
    bool distributable, batch, written;
  };
  const Case cases[] = {
      {"ordinary", false, false, true},
      {"distributable", true, false, false},
      {"batch", false, true, false},
  };
  const auto prf = dir / "KOV.PRF";
  const std::string savedName = Settings.PreferencesFileName;
  for (const Case& c : cases) {
    std::filesystem::remove(prf);
    frame->show();
    Commands.Document.ExitConfirmed = false;
    Program.ProgramExiting = false;
    Settings.PreferencesFileName = prf.string();
    frame->KeepsPreferences = true;
    Workspace.DocumentSaved = true;
    kov::Run.DistributableMode = c.distributable;
    kov::Run.BatchMode = c.batch;
    frame->Exit1Click();
    FlushEvents();
    kov::Run.DistributableMode = false;
    kov::Run.BatchMode = false;
    EXPECT_TRUE(Commands.Document.ExitConfirmed) << c.way;
    EXPECT_EQ(std::filesystem::exists(prf), c.written) << c.way;
  }
  frame->KeepsPreferences = false;
  Settings.PreferencesFileName = savedName;
}

// The caret stood just after a comment when the document was replaced by an
// empty one: what is typed next is code, in the look of code, not in the
// comment's colour until the next Check.
TEST_F(MainFrameTest, TextTypedAfterNewHasTheLookOfCode) {
  InstallMacroHooks();
  struct Case {
    const char* way;
    std::function<void()> renew;
  };
  const Case cases[] = {
      {"File > New", [&] { Trigger("New1"); }},
      {"a macro's NEW", [&] { RunMacroLines({"NEW"}, "test.emf", dir.Dir()); }},
  };
  const std::filesystem::path folder = std::filesystem::current_path();
  auto* eq = dynamic_cast<TEquationForm*>(WindowInSlot(wsEquations));
  ASSERT_NE(eq, nullptr);
  QPlainTextEdit* memo = eq->Memo();
  auto colourAt = [memo](int pos) {
    QTextCursor c(memo->document());
    c.setPosition(pos + 1);  // the look of the character at Pos
    return c.charFormat().foreground().color();
  };
  for (const Case& c : cases) {
    eq->SetText("x = 1 {the note}");
    Trigger("CheckFormat1");
    const QColor code = colourAt(0), comment = colourAt(8);
    ASSERT_NE(code, comment) << c.way << ": the comment is coloured";
    QTextCursor end(memo->document());
    end.movePosition(QTextCursor::End);
    memo->setTextCursor(end);
    memo->setFocus();
    Workspace.DocumentSaved = true;
    c.renew();
    FlushEvents();
    std::filesystem::current_path(folder);  // a macro run moves to its folder
    ASSERT_EQ(EquationEditor().Text(), "") << c.way;
    for (const QString& key : {QStringLiteral("y"), QStringLiteral("="), QStringLiteral("2")}) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, key);
      QApplication::sendEvent(memo, &press);
    }
    ASSERT_EQ(memo->toPlainText(), QStringLiteral("y=2")) << c.way;
    for (int pos = 0; pos < 3; ++pos) EXPECT_EQ(colourAt(pos), code) << c.way << ", character " << pos;
  }
}

// Key variables marked in the window are the document's: after Save and Open
// the Solution window has its Key Variables tab with them in their order, and
// the report has their table.
TEST_F(MainFrameTest, KeyVariablesSurviveSaveAndOpen) {
  Settings.Preferences.ShowArraysFlag = 1;  // the Solution window's tabs
  Type("a = 1\nb = 2\nc = a + b\nd = c*2\n");
  Trigger("Solve1");
  ASSERT_TRUE(Workspace.SolutionAvailable);
  // d first, then a: the order the user gave them.
  Workspace.MainProblem->Var(VarNo("d"))->KeyVariable = 1;
  Workspace.MainProblem->Var(VarNo("a"))->KeyVariable = 2;
  const std::string document = (dir / "keys.KOV").string();
  chooser.push_back(document);
  Trigger("SaveAs1");
  ASSERT_TRUE(Workspace.DocumentSaved);
  Trigger("New1");
  ASSERT_EQ(VarNo("d"), 0);
  chooser.push_back(document);
  Trigger("Open1");
  ASSERT_EQ(Commands.Document.DocumentFileName, document);
  Trigger("Solve1");
  auto* solution = dynamic_cast<TSolutionForm*>(WindowInSlot(wsSolution));
  ASSERT_NE(solution, nullptr);
  solution->FormActivate();
  int keyTab = -1;
  for (size_t i = 0; i < solution->Tabs().size(); ++i)
    if (solution->Tabs()[i].Caption == "Key Variables") keyTab = static_cast<int>(i);
  ASSERT_GE(keyTab, 0) << "the Solution window shows the Key Variables tab";
  solution->SelectTab(keyTab);
  std::vector<std::string> shown;
  for (const TSolutionList& list : solution->Page().Lists)
    for (const TSolutionItem& item : list.Items) shown.push_back(item.Name);
  EXPECT_EQ(shown, (std::vector<std::string>{"d", "a"}));

  TLatexDialogSettings report;
  report.LatexFileName = (dir / "keys.tex").string();
  LimitLatexSettingsToWorkspace(report);
  TLatexPictureWriters noPictures;
  std::vector<std::string> images;
  ASSERT_TRUE(WriteWorkspaceLatexReport(report, noPictures, images));
  const std::string tex = ReadAll(dir / "keys.tex");
  const size_t table = tex.find("Key Variables");
  ASSERT_NE(table, std::string::npos) << "the report has the key variables' table";
  const size_t end = tex.find("\\end{longtable}", table);
  const std::string rows = tex.substr(table, end == std::string::npos ? std::string::npos : end - table);
  const size_t d = rows.find("{d=6 "), a = rows.find("{a=1 ");
  ASSERT_NE(d, std::string::npos) << rows;
  ASSERT_NE(a, std::string::npos) << rows;
  EXPECT_LT(d, a) << rows;
  EXPECT_EQ(rows.find("{b="), std::string::npos) << rows;
}

// A lookup file opened while a macro is recorded: a name the macro's text
// cannot hold (Cyrillic) is not recorded as another file's name ("???2.csv"),
// the user is told and the step is left out; an accented name is recorded.
TEST_F(MainFrameTest, AFileAMacroCannotNameIsNotRecordedAsAnother) {
  const std::string kept = dir.Dir() + "W\xC3\xA4rme.csv";
  const std::string unkept = dir.Dir() + "\xD0\x91\xD0\xB0\xD0\xBA" "2.csv";
  for (const std::string& f : {kept, unkept}) std::ofstream(f, std::ios::binary) << "1,10\n2,20\n";
  std::vector<std::string> lines;
  Commands.Frame.MacroRecording = true;
  Commands.Frame.RecordMacroLine = [&lines](const std::string& l) { lines.push_back(l); };
  for (const std::string& f : {kept, unkept}) {
    chooser.push_back(f);
    ui.Shown.clear();
    Trigger("OpenLookupTable1");
    FlushEvents();
  }
  Commands.Frame.MacroRecording = false;
  Commands.Frame.RecordMacroLine = nullptr;
  EXPECT_EQ(lines, std::vector<std::string>{"OpenLookup " + FileNameText(kept)});
  ASSERT_FALSE(ui.Shown.empty());
  EXPECT_NE(ui.Shown.back().find("cannot hold"), std::string::npos) << ui.Shown.back();
}
