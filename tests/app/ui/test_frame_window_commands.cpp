// The frame's window, edit, search-again, array and help commands, and the
// keys it sees first, driven through the menu actions on the offscreen
// platform.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>

#include <filesystem>
#include <fstream>

#include "FrameTest.h"
#include "TestTempFolder.h"
#include "app/CommandState.h"
#include "app/FatalError.h"
#include "app/HelpManual.h"
#include "app/HelpTopics.h"
#include "app/ui/AppTestSeams.h"
#include "app/ui/MainFrame.h"
#include "core/ui/CompilingDialogs.h"
#include "app/ui/ProgramStart.h"
#include "app/ui/WindowCommands.h"
#include "compiler/CompileState.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Services.h"
#include "core/Settings.h"
#include "core/UserInterface.h"
#include "core/WindowTable.h"
#include "core/WorkspaceState.h"
#include "core/ui/DialogForm.h"
#include "diagram/ui/DiagramForm.h"
#include "diagram/ui/DiagramHotAreas.h"
#include "diagram/DiagramModel.h"
#include "plot/PlotModel.h"
#include "plot/ui/PlotFormEditing.h"
#include "plot/ui/PlotForm.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "units/NamedConstants.h"
#include "units/UnitTables.h"
#include "core/ui/FindReplace.h"
#include "views/ui/EquationForm.h"
#include "views/ui/InsertArrayDlg.h"
#include "views/ui/ReportForm.h"
#include "views/ui/ResidualsForm.h"

using namespace kov;

namespace {

using kovtest::FlushEvents;

class FrameWindowCommandsTest : public kovtest::FrameTest {
 protected:
  void TearDown() override {
    kov::Run.Calculating = false;
    Settings.DecimalSeparator = '.';
    FindDialog().hide();
    ReplaceDialog().hide();
    FrameTest::TearDown();
  }
  void Select(int start, int length) {
    QTextCursor c = Equations()->Memo()->textCursor();
    c.setPosition(start);
    c.setPosition(start + length, QTextCursor::KeepAnchor);
    Equations()->Memo()->setTextCursor(c);
  }
  std::pair<int, int> Selection() {
    const QTextCursor c = Equations()->Memo()->textCursor();
    return {c.selectionStart(), c.selectionEnd() - c.selectionStart()};
  }
  void ActivateEquations() { frame->ClientArea()->setActiveSubWindow(Equations()->SubWindow()); }

  THeadlessInterface ui;
  THeadlessInterface& Interface() override { return ui; }
  kovtest::TTempFolder dir{"framewin"};
};

}  // namespace

// Windows > Residuals brings the residuals of the last run up as the active
// window; Select All and Copy then copy its lines.
TEST_F(FrameWindowCommandsTest, ResidualsWindowAndItsEditCommands) {
  Type("x = 2\ny = x*3 + 1\n");
  Trigger("Solve1");
  ASSERT_TRUE(Workspace.SolutionAvailable);
  frame->Idle();
  Trigger("Residuals1");
  auto* residuals = dynamic_cast<TResidualsForm*>(WindowInSlot(wsResiduals));
  ASSERT_NE(residuals, nullptr);
  EXPECT_TRUE(residuals->IsShown());
  ASSERT_EQ(frame->ActiveChild(), residuals);
  QApplication::clipboard()->clear();
  Trigger("SelectAll1");
  EXPECT_TRUE(residuals->Display()->textCursor().hasSelection());
  Trigger("Copy1");
  EXPECT_TRUE(QApplication::clipboard()->text().contains(QStringLiteral("y=x*3+1")))
      << QApplication::clipboard()->text().toStdString();
  // The equations editor kept its text: Select All went to the residuals.
  EXPECT_FALSE(Equations()->Memo()->textCursor().hasSelection());
}

// Windows > Report Window makes the report window when there is none; the
// Edit commands then act on its text.
TEST_F(FrameWindowCommandsTest, ReportWindowAndItsEditCommands) {
  // The report window is made, hidden, when the program starts; the command
  // shows it (and makes it when it has gone).
  Trigger("ReportWindow1");
  auto* report = dynamic_cast<TReportForm*>(WindowInSlot(wsReport));
  ASSERT_NE(report, nullptr);
  ASSERT_EQ(frame->ActiveChild(), report);
  report->ReportEdit()->setPlainText(QStringLiteral("Pump report"));
  Trigger("SelectAll1");
  Trigger("Cut1");
  EXPECT_EQ(report->ReportEdit()->toPlainText(), QString());
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Pump report"));
  // Paste offers the clipboard's formats; the first (the text) is taken.
  for (int i = 0; i < 2; ++i) {
    QTimer::singleShot(0, [] {
      if (auto* d = qobject_cast<TPasteSpecialDlg*>(QApplication::activeModalWidget())) d->BitBtn1Click();
    });
    Trigger("Paste1");
  }
  EXPECT_EQ(report->ReportEdit()->toPlainText(), QStringLiteral("Pump reportPump report"));
  Trigger("Undo1");
  // The rich editor may merge the two adjacent pastes into one undo step.
  const QString undone = report->ReportEdit()->toPlainText();
  EXPECT_TRUE(undone == QStringLiteral("Pump report") || undone.isEmpty()) << undone.toStdString();
  // The tool button reaches the same window; a second one is not made.
  Trigger("ReportButton");
  EXPECT_EQ(WindowInSlot(wsReport), report);
}

// Search > Next repeats the last Find from one character on, and the last
// Replace at the match the previous one selected.
TEST_F(FrameWindowCommandsTest, NextRepeatsTheLastFindOrReplace) {
  // Offsets: "p = 1\n" 0..5, "q = p\n" 6..11 (p at 10), "r = p\n" 12..17 (p at 16).
  Type("p = 1\nq = p\nr = p\n");
  ActivateEquations();
  Select(0, 1);
  Trigger("Find1");  // the one-character selection becomes the text to find
  EXPECT_EQ(FindDialog().FindText, "p");
  FindDialog().hide();
  Trigger("Next1");
  EXPECT_EQ(Selection(), std::make_pair(10, 1));
  Trigger("Next1");
  EXPECT_EQ(Selection(), std::make_pair(16, 1));
  Trigger("Next1");  // no further match: the selection stays
  EXPECT_EQ(Selection(), std::make_pair(16, 1));

  Select(10, 1);
  ReplaceDialog().ReplaceText = "s";
  Trigger("Replace1");
  EXPECT_EQ(ReplaceDialog().FindText, "p");
  ReplaceDialog().hide();
  Trigger("Next1");  // replaces the selected p and selects the next one
  EXPECT_EQ(Equations()->Memo()->toPlainText(), QStringLiteral("p = 1\nq = s\nr = p\n"));
  EXPECT_EQ(Selection(), std::make_pair(16, 1));

  // A selection of 100 characters is not offered as the text to find.
  Type(std::string(100, 'a') + " = 1\n");
  Select(0, 100);
  Trigger("Find1");
  EXPECT_EQ(FindDialog().FindText, "p");
}

// Edit > Insert/Modify Array opens its dialog only after a clean check.
TEST_F(FrameWindowCommandsTest, InsertArrayOnlyAfterACleanCheck) {
  bool opened = false;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (auto* d = qobject_cast<TInsertArrayDlg*>(QApplication::activeModalWidget())) {
      opened = true;
      d->reject();
    }
  });
  closer.start(10);
  Type("x = (2\n");  // unmatched parenthesis
  ActivateEquations();
  Trigger("InsertModifyArray1");
  EXPECT_FALSE(opened);
  EXPECT_FALSE(ui.Shown.empty()) << "the compile error is reported";
  Type("x = 2\n");
  Trigger("InsertModifyArray1");
  EXPECT_TRUE(opened);
  EXPECT_FALSE(Workspace.Compiled);
}

// Help Index, Using Help and a dialog's help topic open the pages of the
// help folder; a topic without its page opens the index; without any help
// the user is told.
TEST_F(FrameWindowCommandsTest, HelpPages) {
  const std::string saved = Program.ProgramDir;
  const auto savedOpen = kov::AppTestSeams().OpenHelpPage;
  std::vector<std::string> opened;
  kov::AppTestSeams().OpenHelpPage = [&opened](const std::string& p) {
    opened.push_back(p);
    return true;
  };
  Program.ProgramDir = dir.Dir();
  std::filesystem::create_directories(dir / "help");
  for (const char* page : {"index.htm", "usinghelp.htm", "menus.htm"})
    std::ofstream(dir / "help" / page) << "<html></html>\n";
  const std::string help = Program.ProgramDir + "help/";
  Trigger("HelpIndex1");
  Trigger("UsingHelp1");
  Trigger("HelpButton1");
  ApplicationHelpContext(41);
  ApplicationHelpContext(999);
  EXPECT_EQ(opened, (std::vector<std::string>{help + "index.htm", help + "usinghelp.htm",
                                              help + "index.htm", help + "menus.htm#topic41",
                                              help + "index.htm"}));
  std::filesystem::remove_all(dir / "help");
  opened.clear();
  ui.Shown.clear();
  EXPECT_FALSE(ShowHelp(hcIndex, 0));
  EXPECT_TRUE(opened.empty());
  ASSERT_EQ(ui.Shown.size(), 1u);
  EXPECT_NE(ui.Shown[0].find("help/index.htm was not found."), std::string::npos) << ui.Shown[0];
  Program.ProgramDir = saved;
  kov::AppTestSeams().OpenHelpPage = savedOpen;
}

// F1 opens the manual: in the Equations window as Help > Help Index does,
// on a highlighted menu item at the page and place of that command.
TEST_F(FrameWindowCommandsTest, F1OpensTheManual) {
  const std::string saved = Program.ProgramDir;
  const auto savedOpen = kov::AppTestSeams().OpenHelpPage;
  std::vector<std::string> opened;
  kov::AppTestSeams().OpenHelpPage = [&opened](const std::string& p) {
    opened.push_back(p);
    return true;
  };
  Program.ProgramDir = dir.Dir();
  std::filesystem::create_directories(dir / "help");
  for (const char* page : {"index.htm", "menus.htm"}) std::ofstream(dir / "help" / page) << "<html></html>\n";
  const std::string help = Program.ProgramDir + "help/";
  auto pressF1 = [](QObject* target) {
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(target, &f1);
    FlushEvents();
  };
  ActivateEquations();
  pressF1(Equations()->Memo());
  QMenu* file = frame->Menu("File1");
  ASSERT_NE(file, nullptr);
  file->popup(frame->mapToGlobal(QPoint(10, 10)));
  file->setActiveAction(frame->Item("Save1"));  // Save: topic 16
  FlushEvents();
  pressF1(file);
  EXPECT_FALSE(file->isVisible());
  EXPECT_EQ(opened, (std::vector<std::string>{help + "index.htm", help + HelpTopicTarget(16)}));
  std::filesystem::remove_all(dir / "help");
  Program.ProgramDir = saved;
  kov::AppTestSeams().OpenHelpPage = savedOpen;
}

// The Windows menu lists the tables of a window with more than one table,
// and the plots, as sub-items with keys for the first nine; the item of a
// window with one table keeps its own key.
TEST_F(FrameWindowCommandsTest, WindowsMenuListsTheTablesAndPlotsByTab) {
  ASSERT_TRUE(frame->OpenFileName(std::string(KOV_EXAMPLES_DIR) + "/table_tour.KOV"));
  FlushEvents();
  QMenu* windows = frame->Menu("Window1");
  ASSERT_NE(windows, nullptr);
  Q_EMIT windows->aboutToShow();
  // One parametric table: no sub-items, Ctrl+1 on the item.
  QAction* parametric = frame->Item("ParametricTable1");
  EXPECT_EQ(parametric->menu(), nullptr);
  EXPECT_EQ(parametric->shortcut(), QKeySequence(QStringLiteral("Ctrl+1")));
  // Two lookup tables, Water and Air.
  QAction* lookup = frame->Item("LookupTable1");
  ASSERT_NE(lookup->menu(), nullptr);
  const QList<QAction*> items = lookup->menu()->actions();
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0]->text(), QStringLiteral("Water"));
  EXPECT_EQ(items[1]->text(), QStringLiteral("Air"));
  EXPECT_EQ(items[1]->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+2")));
  EXPECT_TRUE(lookup->shortcut().isEmpty());
  items[1]->trigger();
  FlushEvents();
  ASSERT_NE(Tables.TableForms[tkLookup], nullptr);
  EXPECT_EQ(Tables.TableForms[tkLookup]->TableName, "Air");
  // Eleven lookup tables: the tenth and eleventh have no key.
  for (int i = 3; i <= 11; ++i) ASSERT_NE(NewLookupTable("L" + std::to_string(i), 2, 2), nullptr);
  Q_EMIT windows->aboutToShow();
  const QList<QAction*> eleven = lookup->menu()->actions();
  ASSERT_EQ(eleven.size(), 11);
  EXPECT_EQ(eleven[8]->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+9")));
  EXPECT_TRUE(eleven[9]->shortcut().isEmpty());
  EXPECT_TRUE(eleven[10]->shortcut().isEmpty());
  // A document with four plots: Plot Windows lists them by name.
  Workspace.DocumentSaved = true;
  ASSERT_TRUE(frame->OpenFileName(std::string(KOV_EXAMPLES_DIR) + "/plot_tour.KOV"));
  FlushEvents();
  Q_EMIT windows->aboutToShow();
  QAction* plots = frame->Item("PlotWindows1");
  ASSERT_NE(plots->menu(), nullptr);
  const QList<QAction*> tabs = plots->menu()->actions();
  ASSERT_EQ(tabs.size(), 4);
  EXPECT_EQ(tabs[0]->text(), QStringLiteral("Efficiency"));
  EXPECT_EQ(tabs[3]->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+4")));
  // Lookup tables gone with the new document: the item has its key again.
  EXPECT_EQ(lookup->menu(), nullptr);
  EXPECT_EQ(lookup->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+1")));
}

// With child diagram windows the Diagram Window item lists them under the
// main window as a tree of the windows their hot areas lie in; a window that
// an earlier hot area opens is listed once, under the name the window is
// titled with (the name given last). Choosing one brings it up.
TEST_F(FrameWindowCommandsTest, WindowsMenuListsTheDiagramWindowsAsATree) {
  QMenu* windows = frame->Menu("Window1");
  ASSERT_NE(windows, nullptr);
  QAction* diagram = frame->Item("DiagramWindow1");
  Q_EMIT windows->aboutToShow();
  EXPECT_EQ(diagram->menu(), nullptr);
  EXPECT_EQ(diagram->shortcut(), QKeySequence(QStringLiteral("Ctrl+D")));
  const TSmallRect r{10, 10, 60, 60};
  Diagram().AddHotArea("Pump", r, 0);   // window level 1, in the main window
  Diagram().AddHotArea("Valve", r, 1);  // level 2, in Pump
  Diagram().AddHotArea("Tank", r, 0);   // level 3, in the main window
  Diagram().AddHotArea("PUMP", r, 3);   // Pump's window again, from Tank
  Diagram().AddHotArea("Seal", r, 2);   // level 5, in Valve
  for (int twice = 0; twice < 2; ++twice) {  // opened again: listed once
    Q_EMIT windows->aboutToShow();
    ASSERT_NE(diagram->menu(), nullptr);
    const QList<QAction*> items = diagram->menu()->actions();
    const QStringList want = {QStringLiteral("Main Diagram Window"), QStringLiteral("    PUMP"),
                              QStringLiteral("        Valve"), QStringLiteral("            Seal"),
                              QStringLiteral("    Tank")};
    ASSERT_EQ(items.size(), want.size());
    for (int i = 0; i < want.size(); ++i) EXPECT_EQ(items[i]->text(), want[i]);
    EXPECT_EQ(items[0]->shortcut(), QKeySequence(QStringLiteral("Ctrl+D")));
    EXPECT_TRUE(diagram->shortcut().isEmpty());
  }
  const QList<QAction*> items = diagram->menu()->actions();
  items[2]->trigger();  // Valve
  FlushEvents();
  ASSERT_NE(HotAreaWindow(1), nullptr);
  EXPECT_EQ(frame->ActiveChild(), HotAreaWindow(1));
  EXPECT_EQ(HotAreaWindow(1)->WindowLevel, 2);
  items[1]->trigger();  // the window of Pump and PUMP: titled as it is listed
  FlushEvents();
  ASSERT_NE(HotAreaWindow(0), nullptr);
  EXPECT_EQ(HotAreaWindow(0)->windowTitle(), QStringLiteral("PUMP"));
  items[0]->trigger();  // the main window
  FlushEvents();
  EXPECT_EQ(frame->ActiveChild(), DiagramForm());
  // Without child windows the item shows the main window again, with Ctrl+D.
  Diagram().HotAreas.clear();
  Q_EMIT windows->aboutToShow();
  EXPECT_EQ(diagram->menu(), nullptr);
  EXPECT_EQ(diagram->shortcut(), QKeySequence(QStringLiteral("Ctrl+D")));
}

// The Search menu lists the bookmarks of the text by name after its three
// items; choosing one goes to its line. The compiled list stays in line order.
TEST_F(FrameWindowCommandsTest, SearchMenuListsTheBookmarksByName) {
  Type("x1 = 1\nx2 = 2\nx3 = 3\nx4 = 4\n$BOOKMARK b\nx6 = 6\nx7 = 7\nx8 = 8\n$BOOKMARK a\nx10 = 10\n");
  Trigger("CheckFormat1");
  ActivateEquations();
  FlushEvents();
  ASSERT_EQ(Compilation.Bookmarks.size(), 2u);
  QMenu* search = frame->Menu("Search1");
  ASSERT_NE(search, nullptr);
  for (int twice = 0; twice < 2; ++twice) {  // opened again: listed once
    Q_EMIT search->aboutToShow();
    const QList<QAction*> items = search->actions();
    ASSERT_EQ(items.size(), 6);
    EXPECT_TRUE(items[3]->isSeparator());
    EXPECT_EQ(items[4]->text(), QStringLiteral("A"));  // names are kept in capitals
    EXPECT_EQ(items[5]->text(), QStringLiteral("B"));
  }
  EXPECT_EQ(Compilation.Bookmarks[0].Name, "B");
  search->actions()[4]->trigger();
  FlushEvents();
  EXPECT_EQ(Equations()->Memo()->textCursor().blockNumber(), 8);  // line 9
  // Without the equations or formatted window in front: only the three.
  Trigger("Solve1");
  Trigger("Solution1");
  Q_EMIT search->aboutToShow();
  EXPECT_EQ(search->actions().size(), 3);
}

// Windows > Diagram Window and its tool button bring the diagram up; over
// the shown diagram window itself they switch its edit tool bar on and off,
// except in a distributable program.
TEST_F(FrameWindowCommandsTest, DiagramWindowItemOverTheDiagramSwitchesItsToolBar) {
  Diagram().Clear();
  Trigger("DiagramWindow1");
  TDiagramForm* d = DiagramForm();
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(frame->ActiveChild(), static_cast<TGForm*>(d));
  EXPECT_FALSE(d->EditMode());
  Trigger("DiagramWindow1");
  EXPECT_TRUE(d->EditMode());
  Trigger("DiagramWindowButton1");
  EXPECT_FALSE(d->EditMode());
  kov::Run.DistributableMode = true;
  frame->Item("DiagramWindowButton1")->trigger();
  FlushEvents();
  kov::Run.DistributableMode = false;
  EXPECT_FALSE(d->EditMode());
  // From another window the item only brings the diagram back.
  ActivateEquations();
  Trigger("DiagramWindow1");
  EXPECT_EQ(frame->ActiveChild(), static_cast<TGForm*>(d));
  EXPECT_FALSE(d->EditMode());
}

// While a macro is recorded, each Windows item that brings a window up adds
// the SHOW line that brings it up again when the macro plays; switching the
// diagram's tool bar shows no window and adds nothing.
TEST_F(FrameWindowCommandsTest, WindowsItemsRecordTheirShowLines) {
  Diagram().Clear();
  std::vector<std::string> lines;
  kov::Commands.Frame.MacroRecording = true;
  kov::Commands.Frame.RecordMacroLine = [&lines](const std::string& l) { lines.push_back(l); };
  for (const char* item : {"Equations1", "DiagramWindow1", "Equations1", "DiagramWindowButton1", "DiagramWindowButton1"})
    Trigger(item);
  kov::Commands.Frame.MacroRecording = false;
  kov::Commands.Frame.RecordMacroLine = nullptr;
  EXPECT_EQ(lines, (std::vector<std::string>{"Show EquationWindow", "Show Diagram", "Show EquationWindow", "Show Diagram"}));
}

// The Plot Window button does nothing without a plot; with plots it brings
// the plot window up, and over the active plot window it switches the plot's
// tool bar.
TEST_F(FrameWindowCommandsTest, PlotWindowButtonShowsThePlotsOrSwitchesTheirToolBar) {
  QAction* button = frame->Item("PlotWindowButton");
  ASSERT_NE(button, nullptr);
  button->trigger();
  FlushEvents();
  EXPECT_TRUE(PlotWindow() == nullptr || !PlotWindow()->IsShown());
  ASSERT_TRUE(frame->OpenFileName(std::string(KOV_EXAMPLES_DIR) + "/plot_tour.KOV"));
  FlushEvents();
  ActivateEquations();
  // The idle pass enables the button once there are plots; a loaded machine
  // may not have run its timer yet, and a disabled action ignores trigger().
  frame->Idle();
  ASSERT_TRUE(button->isEnabled());
  button->trigger();
  FlushEvents();
  TPlotForm* plot = PlotWindow();
  ASSERT_NE(plot, nullptr);
  ASSERT_EQ(frame->ActiveChild(), static_cast<TGForm*>(plot));
  const bool before = PlotEditingOf(*plot).ToolBarShown();
  button->trigger();
  FlushEvents();
  EXPECT_NE(PlotEditingOf(*plot).ToolBarShown(), before);
  button->trigger();
  FlushEvents();
  EXPECT_EQ(PlotEditingOf(*plot).ToolBarShown(), before);
  EXPECT_EQ(frame->ActiveChild(), static_cast<TGForm*>(plot));
}

// Esc stops a running calculation wherever the focus is; the keypad's
// decimal key types the locale's separator.
TEST_F(FrameWindowCommandsTest, EscapeAndTheKeypadDecimalKey) {
  QPlainTextEdit* memo = Equations()->Memo();
  auto press = [memo](int key, Qt::KeyboardModifiers mods, const QString& text) {
    QKeyEvent e(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(memo, &e);
  };
  kov::Run.ErrorCode = 0;
  kov::Run.StopRequested = false;
  press(Qt::Key_Escape, Qt::NoModifier, QString());
  EXPECT_EQ(kov::Run.ErrorCode, 0) << "nothing runs";
  EXPECT_FALSE(kov::Run.StopRequested);
  kov::Run.Calculating = true;
  press(Qt::Key_Escape, Qt::NoModifier, QString());
  EXPECT_EQ(kov::Run.ErrorCode, 58);
  EXPECT_TRUE(kov::Run.StopRequested);
  kov::Run.Calculating = false;
  kov::Run.StopRequested = false;
  kov::Run.ErrorCode = 0;

  memo->clear();
  Settings.DecimalSeparator = ',';
  press(Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
  press(Qt::Key_Period, Qt::KeypadModifier, QStringLiteral("."));
  press(Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
  EXPECT_EQ(memo->toPlainText(), QStringLiteral("1,5"));
  Settings.DecimalSeparator = '.';
  press(Qt::Key_Period, Qt::KeypadModifier, QStringLiteral("."));
  EXPECT_EQ(memo->toPlainText(), QStringLiteral("1,5."));
}

// The tool bar follows the preference that hides it, also after the
// Preferences dialog.
TEST_F(FrameWindowCommandsTest, ToolBarFollowsItsPreference) {
  auto* bar = frame->findChild<QToolBar*>(QStringLiteral("Speedbar"));
  ASSERT_NE(bar, nullptr);
  const uint8_t saved = Settings.Preferences.HideToolBar;
  Settings.Preferences.HideToolBar = 1;
  QTimer::singleShot(0, [] {
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->accept();
  });
  Trigger("Preferences1");
  EXPECT_TRUE(bar->isHidden());
  Settings.Preferences.HideToolBar = 0;
  frame->ApplyToolBarPreference();
  EXPECT_FALSE(bar->isHidden());
  Settings.Preferences.HideToolBar = saved;
}

// After an error nothing caught, the open document is saved in the current
// folder; a distributable program saves nothing.
TEST_F(FrameWindowCommandsTest, FatalErrorSavesTheDocument) {
  Type("x_fatal = 2\n");
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  kov::Run.DistributableMode = true;
  EXPECT_FALSE(SaveWorkAfterFatalError());
  EXPECT_FALSE(std::filesystem::exists(dir / "KOVERROR.KOV"));
  kov::Run.DistributableMode = false;
  EXPECT_TRUE(SaveWorkAfterFatalError());
  std::ifstream in(dir / "KOVERROR.KOV", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(bytes.find("x_fatal = 2"), std::string::npos);
  std::filesystem::current_path(cwd);
}

// The manual's item is offered only when the manual is installed.
TEST_F(FrameWindowCommandsTest, ManualItemOnlyWithTheManual) {
  ASSERT_FALSE(std::filesystem::exists(Program.ProgramDir + "KOV_MANUAL.PDF"));
  EXPECT_FALSE(kovtest::RefreshedItem(frame, "KOVManualAcrobat1")->isEnabled());
  const std::string saved = Program.ProgramDir;
  Program.ProgramDir = dir.Dir();
  std::ofstream(dir / "KOV_MANUAL.PDF") << "%PDF-1.4\n";
  TMainFrame second;
  EXPECT_TRUE(kovtest::RefreshedItem(&second, "KOVManualAcrobat1")->isEnabled());
  Program.ProgramDir = saved;
}

// New Features is offered when the program folder holds its page, whatever
// the folder is called: a folder with an accent or a blank is found as well.
TEST_F(FrameWindowCommandsTest, NewFeaturesFoundInAFolderOfAnyName) {
  const std::string saved = Program.ProgramDir;
  QMenu* help = frame->Menu("Help1");
  ASSERT_NE(help, nullptr);
  for (const char* name : {"plain", "Programme ü", "prog é😀"}) {
    const std::filesystem::path folder = dir / name;
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "NewFeatures.htm") << "<html></html>\n";
    Program.ProgramDir = folder.string() + "/";
    Q_EMIT help->aboutToShow();
    EXPECT_TRUE(frame->Item("NewFeatures1")->isEnabled()) << name;
    std::filesystem::remove(folder / "NewFeatures.htm");
    Q_EMIT help->aboutToShow();
    EXPECT_FALSE(frame->Item("NewFeatures1")->isEnabled()) << name;
  }
  Program.ProgramDir = saved;
}

// Without a constants file Constants has nothing to show: a frame started
// so has it off, and it stays off until constants are known again.
TEST_F(FrameWindowCommandsTest, ConstantsItemOffWithoutAConstantsFile) {
  LoadConstants(dir.Dir());
  EXPECT_FALSE(UnitTables.ConstantsFileFound);
  EXPECT_TRUE(kovtest::RefreshedItem(frame, "Constants1")->isEnabled()) << "the list read before stays";
  UnitTables.ConstantList.clear();
  EXPECT_FALSE(kovtest::RefreshedItem(frame, "Constants1")->isEnabled());
  TMainFrame second;
  EXPECT_FALSE(second.Item("Constants1")->isEnabled());
  LoadConstants(Program.ProgramDir);
  EXPECT_TRUE(kovtest::RefreshedItem(frame, "Constants1")->isEnabled());
}

// The shared dialogs' items are available, and the Search items follow the
// active window both ways.
TEST_F(FrameWindowCommandsTest, SharedDialogItemsFollowTheEnableRules) {
  EXPECT_TRUE(kovtest::RefreshedItem(frame, "Constants1")->isEnabled());
  EXPECT_TRUE(kovtest::RefreshedItem(frame, "UnitConversionInfo1")->isEnabled());
  Type("x = 2\n");
  Trigger("Solve1");
  ASSERT_NE(frame->ActiveChild(), nullptr);
  ASSERT_NE(frame->ActiveChild()->Tag, wsEquations + 1);  // the solution window is in front
  frame->MenuOpening(TMenuKind::Search);
  EXPECT_FALSE(frame->Item("Find1")->isEnabled());
  EXPECT_FALSE(frame->Item("Replace1")->isEnabled());
  ActivateEquations();
  frame->MenuOpening(TMenuKind::Search);
  EXPECT_TRUE(frame->Item("Find1")->isEnabled());
  EXPECT_TRUE(frame->Item("Replace1")->isEnabled());
  EXPECT_TRUE(frame->Item("Next1")->isEnabled());
}

// Windows > Residuals on a Residuals window that is already open builds its
// report again from the current data but keeps the line the user left it
// on, whether the window was left for another one or is the active one; a
// closed window starts at the top.
TEST_F(FrameWindowCommandsTest, ResidualsCommandKeepsTheFirstVisibleLine) {
  TResidualsForm* residuals = OpenLongResiduals();
  ASSERT_NE(residuals, nullptr);
  residuals->SetFirstLine(30);
  ASSERT_EQ(residuals->FirstVisibleLine(), 30);

  ActivateEquations();
  FlushEvents();
  Trigger("Residuals1");
  EXPECT_EQ(frame->ActiveChild(), residuals);
  EXPECT_EQ(residuals->FirstVisibleLine(), 30);

  residuals->SetFirstLine(55);
  Trigger("Residuals1");
  EXPECT_EQ(residuals->FirstVisibleLine(), 55);

  residuals->SubWindow()->close();
  FlushEvents();
  Trigger("Residuals1");
  EXPECT_EQ(frame->ActiveChild(), residuals);
  EXPECT_EQ(residuals->FirstVisibleLine(), 0);
}

// The hint of a variable selected inside a Module whose text comes after
// emoji: the Module's variable, found by the engine's position of the
// selection (each emoji is two units in the pane, one character to the engine).
TEST_F(FrameWindowCommandsTest, TheHintAfterEmojiIsThatOfTheModuleHoldingTheSelection) {
  QString emoji;
  for (int i = 0; i < 30; ++i) emoji += QString::fromUtf8("\xF0\x9F\x98\x80");
  Equations()->Memo()->setPlainText(QStringLiteral("{") + emoji +
                                    QStringLiteral("}\nMODULE m(a: b)\n  b = a*2\nEND\nb = 5\nCALL m(2: z)\n"));
  Trigger("Solve1");
  ASSERT_TRUE(Workspace.SolutionAvailable);
  Equations()->Show();
  FrameClientArea()->setActiveSubWindow(Equations()->SubWindow());
  FlushEvents();
  const QString text = Equations()->Memo()->toPlainText();
  Select(static_cast<int>(text.indexOf(QStringLiteral("  b = a"))) + 2, 1);
  frame->Idle();  // the frame's idle work shows the hint
  EXPECT_TRUE(QToolTip::text().endsWith(QStringLiteral("b=4"))) << QToolTip::text().toStdString();
}
