// The macro window: opening a file new or existing, recording the user's
// commands, the lock and its line in the file, Play with a failing line,
// Stop, closing with unsaved text, and a recorded session played back to the
// same results.
#include <QAbstractScrollArea>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTableWidget>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "FrameTest.h"
#include "TypedText.h"
#include "analysis/MinMaxSettings.h"
#include "analysis/ui/MinMaxDlg.h"
#include "app/CommandState.h"
#include "app/DefaultVarInfo.h"
#include "app/MacroHooks.h"
#include "app/MacroRecordLines.h"
#include "app/OutsideControl.h"
#include "views/SolutionModel.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/Settings.h"
#include "macro/MacroRunner.h"
#include "macro/ui/MacroTestSeams.h"
#include "macro/ui/MacroWindow.h"
#include "plot/AxisChange.h"
#include "plot/PlotModel.h"
#include "plot/PlotModify.h"
#include "plot/ui/PlotForm.h"
#include "tables/AlterValues.h"
#include "tables/TableChooser.h"
#include "tables/TableColumnsEdit.h"
#include "tables/TableEditing.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "tables/ui/AlterValuesDlg.h"
#include "tables/ui/NewLookupDlg.h"
#include "tables/ui/NewTableDlg.h"
#include "tables/ui/SolveTableDlg.h"
#include "tables/ui/TableWindow.h"
#include "core/TextUtil.h"
#include "core/WindowTable.h"
#include "views/SolutionModel.h"
#include "views/ui/SolutionForm.h"
#include "views/VarInfoModel.h"
#include "views/ui/VarInfoDlg.h"

namespace kovtest {
namespace {

using kov::MacroWindow;
using kov::Tables;

std::string ReadBytes(const QString& path) {
  std::ifstream in(path.toStdString(), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteBytes(const QString& path, const std::string& bytes) {
  std::ofstream out(path.toStdString(), std::ios::binary);
  out << bytes;
}

class MacroWindowTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    ASSERT_TRUE(dir_.isValid());
    Tables.Reset();
    kov::InstallMacroHooks();
  }
  void TearDown() override {
    kov::MacroTestSeams().AskMacroSave = nullptr;
    if (MacroWindow) kov::CloseMacroWindow();
    FlushEvents();
    Tables.Reset();
    FrameTest::TearDown();
  }
  QString Path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
  // File > Open or Create Macro File, answered with Chosen.
  void OpenMacro(const QString& chosen) {
    frame->ChooseFiles = [chosen](const kov::TFileRequest& r) {
      EXPECT_EQ(r.Title, QStringLiteral("Enter filename of new or existing macro file"));
      return QStringList{chosen};
    };
    Trigger("MakeMacro1");
  }
  static QStringList Lines() { return MacroWindow ? MacroWindow->Lines() : QStringList(); }

  QTemporaryDir dir_;
};

// File > Exit asks about the macro window's changed text as its close box
// does: Yes writes it before the program ends.
TEST_F(MacroWindowTest, ExitAsksToSaveTheMacroWindowsChanges) {
  OpenMacro(Path("exiting.emf"));
  ASSERT_NE(MacroWindow, nullptr);
  MacroWindow->MacroMemoAdd("Solve");
  MacroWindow->MacroMemoAdd("Show EquationWindow");
  ASSERT_TRUE(MacroWindow->Modified());
  kov::Workspace.DocumentSaved = true;
  std::string asked;
  kov::MacroTestSeams().AskMacroSave = [&asked](const std::string& q) {
    asked = q;
    return true;
  };
  Trigger("Exit1");
  EXPECT_EQ(asked, "Save macro in file " + Path("exiting.emf").toStdString() + "?");
  EXPECT_EQ(ReadBytes(Path("exiting.emf")), "Solve\r\nShow EquationWindow\r\n");
  EXPECT_EQ(MacroWindow, nullptr);
}

// A save that fails closes nothing: whichever way the window is closed (File
// > Exit, the menu item, its close box), Yes to the save question with a
// file that cannot be written says so, and the window stays with its lines
// (the program goes on).
TEST_F(MacroWindowTest, AFailedSaveKeepsTheMacroWindowAndItsLines) {
  for (const char* how : {"Exit1", "MakeMacro1", "close box"}) {
    SCOPED_TRACE(how);
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("gone")));
    OpenMacro(Path("gone/lost.emf"));
    ASSERT_NE(MacroWindow, nullptr);
    MacroWindow->MacroMemoAdd("Solve");
    // The folder goes: the file cannot be written (whoever runs the test).
    ASSERT_TRUE(QDir(Path("gone")).removeRecursively());
    kov::Workspace.DocumentSaved = true;
    int asked = 0;
    kov::MacroTestSeams().AskMacroSave = [&asked](const std::string&) {
      ++asked;
      return true;
    };
    Interface().Shown.clear();
    if (std::string(how) == "close box") {
      ASSERT_NE(MacroWindow->SubWindow(), nullptr);
      MacroWindow->SubWindow()->close();
      FlushEvents();
    } else {
      Trigger(how);
    }
    EXPECT_EQ(asked, 1);
    ASSERT_NE(MacroWindow, nullptr) << "the window stays";
    EXPECT_TRUE(MacroWindow->IsShown());
    EXPECT_EQ(Lines(), QStringList{"Solve"});
    EXPECT_FALSE(kov::Commands.Document.ExitConfirmed) << "the program goes on";
    bool said = false;
    for (const std::string& t : Interface().Shown) said = said || t.find("could not be written") != std::string::npos;
    EXPECT_TRUE(said) << ::testing::PrintToString(Interface().Shown);
    // Without the save the window closes.
    kov::MacroTestSeams().AskMacroSave = [](const std::string&) { return false; };
    EXPECT_TRUE(kov::CloseMacroWindow());
    FlushEvents();
    EXPECT_EQ(MacroWindow, nullptr);
  }
}

// The file dialog of Open or Create Macro File starts in the macro folder
// the preferences name.
TEST_F(MacroWindowTest, TheMacroFileDialogStartsInTheMacroFolder) {
  kov::Settings.FolderList = {"", "", dir_.path().toStdString()};
  QString start;
  frame->ChooseFiles = [&start](const kov::TFileRequest& r) {
    start = r.StartName;
    return QStringList();
  };
  Trigger("MakeMacro1");
  EXPECT_EQ(start, dir_.path());
  EXPECT_EQ(MacroWindow, nullptr) << "cancelled: nothing opens";
  kov::Settings.FolderList.clear();
}

TEST_F(MacroWindowTest, ANewNameWithoutExtensionRecordsIntoEmfAndTheMenuClosesTheWindow) {
  OpenMacro(Path("session"));
  ASSERT_NE(MacroWindow, nullptr);
  EXPECT_EQ(kov::Commands.Frame.MacroFileName, Path("session.emf").toStdString());
  EXPECT_TRUE(Lines().isEmpty());
  EXPECT_TRUE(kov::Commands.Frame.MacroRecording);
  EXPECT_EQ(MacroWindow->windowTitle(), QStringLiteral("Macro Command List in ") + Path("session.emf"));
  Q_EMIT frame->Menu("File1")->aboutToShow();
  EXPECT_EQ(frame->Item("MakeMacro1")->text(), QStringLiteral("Close Macro"));

  Type("x = 3\n");
  Trigger("Solve1");
  Trigger("Equations1");
  EXPECT_EQ(Lines(), (QStringList{"Solve", "Show EquationWindow"}));

  // The same item closes the window; the changed text is offered for saving.
  std::string asked;
  kov::MacroTestSeams().AskMacroSave = [](const std::string& q) {
    EXPECT_EQ(q, "Save macro in file " + kov::Commands.Frame.MacroFileName + "?");
    return true;
  };
  Trigger("MakeMacro1");
  FlushEvents();
  EXPECT_EQ(MacroWindow, nullptr);
  EXPECT_FALSE(kov::Commands.Frame.MacroRecording);
  EXPECT_EQ(ReadBytes(Path("session.emf")), "Solve\r\nShow EquationWindow\r\n");
  // Nothing records without the window.
  Trigger("Solve1");
  EXPECT_EQ(ReadBytes(Path("session.emf")), "Solve\r\nShow EquationWindow\r\n");
}

// A macro file whose name has a letter Windows-1252 cannot hold is opened
// under that name: its lines are shown, and what it records goes there.
TEST_F(MacroWindowTest, AMacroFileNamedInAnyAlphabetIsOpened) {
  const QString name = dir_.filePath(QString::fromUtf8("Makro \xD0\xB4.emf"));
  WriteBytes(name, "x = 1\r\n");
  OpenMacro(name);
  ASSERT_NE(MacroWindow, nullptr);
  EXPECT_EQ(Lines(), (QStringList{"x = 1"}));
  EXPECT_EQ(kov::Commands.Frame.MacroFileName, name.toStdString());
}

TEST_F(MacroWindowTest, ALockedWindowRecordsNothingAndItsFileKeepsTheLock) {
  OpenMacro(Path("locked.emf"));
  ASSERT_NE(MacroWindow, nullptr);
  MacroWindow->MacroMemoAdd("NEW");
  MacroWindow->LockBClick();
  EXPECT_TRUE(MacroWindow->Locked());
  Type("x = 3\n");
  Trigger("Solve1");
  EXPECT_EQ(Lines(), QStringList{"NEW"});
  ASSERT_TRUE(MacroWindow->SaveBClick());
  EXPECT_EQ(ReadBytes(Path("locked.emf")), "//LOCKED\r\nNEW\r\n");
  EXPECT_EQ(Lines(), QStringList{"NEW"}) << "the lock line is written, not shown";
  EXPECT_FALSE(MacroWindow->Modified());

  Trigger("MakeMacro1");  // closes: nothing changed, nothing asked
  FlushEvents();
  ASSERT_EQ(MacroWindow, nullptr);
  OpenMacro(Path("locked.emf"));
  ASSERT_NE(MacroWindow, nullptr);
  EXPECT_TRUE(MacroWindow->Locked());
  EXPECT_EQ(Lines(), QStringList{"NEW"});
}

// A macro file with a character the macro window cannot keep (an emoji)
// says which before its Save writes "?" over it; accents are kept.
TEST_F(MacroWindowTest, AMacroFileWithCharactersItCannotKeepSaysSo) {
  WriteBytes(Path("emoji.emf"), "x = 1 // caf\xC3\xA9 \xF0\x9F\x98\x80\r\nSolve\r\n");
  kov::ForgetReportedMessage();
  OpenMacro(Path("emoji.emf"));
  ASSERT_NE(MacroWindow, nullptr);
  EXPECT_EQ(Lines(), (QStringList{QString::fromUtf8("x = 1 // caf\xC3\xA9 ?"), "Solve"}));
  EXPECT_NE(kov::LastReportedMessage().find("(U+1F600)"), std::string::npos) << kov::LastReportedMessage();
  EXPECT_NE(kov::LastReportedMessage().find("cannot be kept"), std::string::npos) << kov::LastReportedMessage();
}

// A macro line typed with a character the macro cannot keep (a SAVEPLOT
// file name with an emoji) is said once as it is typed, before a Save or a
// play uses "?" in its place; accents are kept without a word.
TEST_F(MacroWindowTest, TypedCharactersItCannotKeepAreSaidOnce) {
  WriteBytes(Path("typed.emf"), "Solve\r\n");
  OpenMacro(Path("typed.emf"));
  ASSERT_NE(MacroWindow, nullptr);
  QPlainTextEdit* memo = MacroWindow->MacroMemo();
  memo->moveCursor(QTextCursor::End);
  memo->insertPlainText(QStringLiteral("\n"));
  const size_t before = Interface().Shown.size();
  kovtest::TypeText(memo, QString::fromUtf8("SAVEPLOT 1 'W\xC3\xA4rme"));
  EXPECT_TRUE(kovtest::UnkeptWarnings(Interface().Shown, before).empty());
  kovtest::TypeText(memo, kovtest::Emoji() + QStringLiteral(".png'") + kovtest::Omega());
  const std::vector<std::string> said = kovtest::UnkeptWarnings(Interface().Shown, before);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("(U+1F600)"), std::string::npos) << said[0];
  EXPECT_NE(said[0].find("macros"), std::string::npos) << said[0];
  EXPECT_EQ(Lines().back(), QString::fromUtf8("SAVEPLOT 1 'W\xC3\xA4rme") + kovtest::Emoji() + QStringLiteral(".png'") +
                                kovtest::Omega());
}

TEST_F(MacroWindowTest, OnlyTheExactLockLineLocks) {
  WriteBytes(Path("lower.emf"), "//locked\r\nSolve\r\n");
  OpenMacro(Path("lower.emf"));
  ASSERT_NE(MacroWindow, nullptr);
  EXPECT_FALSE(MacroWindow->Locked());
  EXPECT_EQ(Lines(), (QStringList{"//locked", "Solve"}));
}

// Play runs the lines the window shows and writes nothing: a read-only
// macro file plays, unchanged or changed; a changed text stays changed (Save
// is the user's), the file as it was.
TEST_F(MacroWindowTest, PlayRunsAReadOnlyMacroWithoutWritingIt) {
  const std::string bytes = "Solve\r\n";
  WriteBytes(Path("shared.emf"), bytes);
  ASSERT_EQ(::chmod(Path("shared.emf").toStdString().c_str(), 0444), 0);
  OpenMacro(Path("shared.emf"));
  ASSERT_NE(MacroWindow, nullptr);
  ASSERT_FALSE(MacroWindow->Modified());
  Type("y = 6\nz = y + 1\n");
  const size_t shown = Interface().Shown.size();
  MacroWindow->PlayBClick();
  EXPECT_EQ(kov::Macro.ErrorNumber, 0) << kov::Macro.ErrorText;
  ASSERT_GT(VarNo("y"), 0) << "solved";
  MacroWindow->MacroMemoAdd("Solve");
  ASSERT_TRUE(MacroWindow->Modified());
  MacroWindow->PlayBClick();
  EXPECT_EQ(kov::Macro.ErrorNumber, 0) << kov::Macro.ErrorText;
  ASSERT_GT(VarNo("z"), 0) << "solved again";
  EXPECT_EQ(kov::Workspace.MainProblem->Var(VarNo("z"))->Value, 7.0L);
  EXPECT_EQ(Interface().Shown.size(), shown) << (Interface().Shown.empty() ? "" : Interface().Shown.back());
  EXPECT_TRUE(MacroWindow->Modified()) << "the change is still the user's to save";
  EXPECT_EQ(ReadBytes(Path("shared.emf")), bytes);
  kov::MacroTestSeams().AskMacroSave = [](const std::string&) { return false; };
}

TEST_F(MacroWindowTest, PlayStopsAtAFailingLineAndSelectsTheLineAfterIt) {
  OpenMacro(Path("play.emf"));
  ASSERT_NE(MacroWindow, nullptr);
  for (const char* l : {"A = 1", "B = 2", "NOSUCHCOMMAND here", "C = 3", "D = 4"}) MacroWindow->MacroMemoAdd(l);
  const size_t shown = Interface().Shown.size();
  MacroWindow->PlayBClick();
  EXPECT_NE(kov::Macro.ErrorText.find("NOSUCHCOMMAND"), std::string::npos) << kov::Macro.ErrorText;
  EXPECT_EQ(MacroWindow->MacroMemo()->textCursor().selectedText(), QStringLiteral("C = 3"));
  ASSERT_GT(Interface().Shown.size(), shown) << "the error is shown to the user";
  EXPECT_NE(Interface().Shown.back().find("NOSUCHCOMMAND"), std::string::npos);
  // Recording is back on after the run, and the run recorded nothing.
  EXPECT_TRUE(kov::Commands.Frame.MacroRecording);
  EXPECT_FALSE(kov::Run.MacroPlaying);
  EXPECT_EQ(Lines().size(), 5);
  EXPECT_FALSE(MacroWindow->PlayB()->isChecked());
}

// An outside PLAY MACROWINDOW runs the lines of the open macro window, not a
// file of that name, records nothing into it and shows a failing line as Play
// does; with the window closed it answers that there is no macro window.
TEST_F(MacroWindowTest, AnOutsidePlayOfMacroWindowRunsTheWindowsLines) {
  OpenMacro(Path("outside.emf"));
  ASSERT_NE(MacroWindow, nullptr);
  for (const char* l : {"A = 4", "B = A * 2"}) MacroWindow->MacroMemoAdd(l);
  kov::TOutsideControl control;
  EXPECT_EQ(control.Execute("PLAY MACROWINDOW").Text(), "CalcsDone");
  const int b = VarNo("B");
  ASSERT_GT(b, 0);
  EXPECT_EQ(kov::Workspace.MainProblem->Var(b)->Value, 8);
  EXPECT_EQ(Lines().size(), 2) << "the run recorded nothing";
  EXPECT_TRUE(kov::Commands.Frame.MacroRecording);
  EXPECT_FALSE(kov::Run.MacroPlaying);

  // A failing line is shown as after Play: the line after it selected; the
  // message goes into the answer and the run log, no box waits for a user.
  MacroWindow->MacroMemo()->setPlainText(QStringLiteral("A = 1\nNOSUCHCOMMAND here\nC = 3"));
  MacroWindow->MacroMemo()->moveCursor(QTextCursor::Start);
  const size_t shown = Interface().Shown.size();
  const kov::TOutsideReply failed = control.Execute("PLAY MACROWINDOW");
  EXPECT_TRUE(failed.Error);
  EXPECT_NE(failed.Message.find("NOSUCHCOMMAND"), std::string::npos) << failed.Message;
  EXPECT_EQ(MacroWindow->MacroMemo()->textCursor().selectedText(), QStringLiteral("C = 3"));
  EXPECT_EQ(Interface().Shown.size(), shown);
  EXPECT_FALSE(kov::Run.MacroPlaying);
  EXPECT_TRUE(kov::Commands.Frame.MacroRecording);
  kov::CloseMacroWindow();
  FlushEvents();
  EXPECT_EQ(control.Execute("PLAY MACROWINDOW").Text(), "Error: " + kov::MessageText(kov::msgNoMacroWindow));
}

// What another program has run, a macro file it plays or a line it sends,
// is no step of the user's recording: the open window gets none of the
// table's cell lines, and recording goes on afterwards.
TEST_F(MacroWindowTest, WhatAnotherProgramRunsIsNotRecorded) {
  OpenMacro(Path("recording.emf"));
  ASSERT_NE(MacroWindow, nullptr);
  ASSERT_TRUE(kov::Commands.Frame.MacroRecording);
  Type("y = 2*x\n");
  const QString played = Path("played.emf");
  WriteBytes(played, "NEWTABLE 'Played' 3 x y\nParametric['Played',1,1]=5\n");
  kov::TOutsideControl control;
  const kov::TOutsideReply file = control.Execute("PLAY " + played.toStdString());
  EXPECT_FALSE(file.Error) << file.Message;
  const kov::TOutsideReply line = control.Execute("[NEWTABLE 'Sent' 3 x y]");
  EXPECT_FALSE(line.Error) << line.Message;
  EXPECT_EQ(Lines().join('|').toStdString(), "");
  EXPECT_TRUE(kov::Commands.Frame.MacroRecording);
}

// A MINIMIZE played through another program's PLAY MACROWINDOW leaves its
// solution headed as the menu's Min/Max does, with the Min/Max line; a SOLVE
// after it is a plain solve again and has no such line. The minimum of
// x^2 + 3 on [-5, 5] lies at x = 0.
TEST_F(MacroWindowTest, AMinimizeRunByAnotherProgramHeadsItsSolutionAsMinMax) {
  std::ofstream(Path("least.txt").toStdString()) << "y = x^2 + 3\n";
  OpenMacro(Path("least.emf"));
  ASSERT_NE(MacroWindow, nullptr);
  for (const std::string l : {"OPEN '" + Path("least.txt").toStdString() + "'",
                              std::string("VARINFO x GUESS 1 LOWER -5 UPPER 5"), std::string("MINIMIZE y x")})
    MacroWindow->MacroMemoAdd(l);
  kov::TOutsideControl control;
  const kov::TOutsideReply r = control.Execute("PLAY MACROWINDOW");
  ASSERT_FALSE(r.Error) << r.Message;
  ASSERT_TRUE(kov::Workspace.SolutionAvailable);
  EXPECT_NEAR(static_cast<double>(kov::Workspace.MainProblem->Var(VarNo("x"))->Value), 0.0, 1e-3);
  const auto heads = [] {
    std::string top;
    for (const auto& line : kov::BuildSolutionPage("Solution", 0, false, false).Top) top += line.Text + "|";
    return top;
  };
  EXPECT_NE(heads().find("Minimization of y(x)"), std::string::npos) << heads();
  Type("y = x^2 + 3\nx = 1\n");
  MacroWindow->MacroMemo()->setPlainText(QStringLiteral("SOLVE"));
  const kov::TOutsideReply solved = control.Execute("PLAY MACROWINDOW");
  ASSERT_FALSE(solved.Error) << solved.Message;
  EXPECT_EQ(kov::Workspace.MainProblem->Var(VarNo("y"))->Value, 4.0L);
  EXPECT_EQ(heads().find("Minimization"), std::string::npos) << heads();
}

// Keeps the texts of the questions that name a file, as a window shows them
// (UTF-8), and answers No.
class TFileQuestionUI : public kov::THeadlessInterface {
 public:
  int ShowFileMessage(const std::string& text, int, bool) override {
    FileQuestions.push_back(text);
    return kov::mrNo;
  }
  std::vector<std::string> FileQuestions;
};

class MacroWindowNamesTest : public MacroWindowTest {
 protected:
  kov::THeadlessInterface& Interface() override { return ui_; }
  TFileQuestionUI ui_;
};

// A macro file in a folder whose name Windows-1252 cannot spell (an emoji,
// a Cyrillic letter): the window's caption and the question at closing name
// it as the file system does, not with "?".
TEST_F(MacroWindowNamesTest, TheCaptionAndTheSaveQuestionNameTheFileAsItIs) {
  const QString folder = dir_.filePath(QString::fromUtf8("d\xC3\xA9\xF0\x9F\x98\x80 mo \xD0\x94"));
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString file = folder + QStringLiteral("/m.emf");
  OpenMacro(file);
  ASSERT_NE(MacroWindow, nullptr);
  EXPECT_EQ(MacroWindow->windowTitle(), QStringLiteral("Macro Command List in ") + file);
  MacroWindow->MacroMemoAdd("Solve");
  ASSERT_TRUE(MacroWindow->Modified());
  EXPECT_TRUE(kov::CloseMacroWindow());
  ASSERT_EQ(ui_.FileQuestions.size(), 1u);
  EXPECT_EQ(ui_.FileQuestions[0], "Save macro in file " + file.toStdString() + "?");
  EXPECT_EQ(MacroWindow, nullptr);
  EXPECT_FALSE(QFileInfo::exists(file)) << "No: nothing written";
}

// The messages that name the macro's file name it as the file system does
// too: that some of its characters cannot be kept, and that it could not be
// written.
TEST_F(MacroWindowNamesTest, TheMessagesAboutTheFileNameItAsItIs) {
  const QString folder = dir_.filePath(QString::fromUtf8("\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB5\xD0\xBA\xD1\x82 \xF0\x9F\x93\x81"));
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString file = folder + QStringLiteral("/m.emf");
  WriteBytes(file, "note$ = '\xE2\x86\x92'\r\n");
  OpenMacro(file);
  ASSERT_NE(MacroWindow, nullptr);
  ASSERT_EQ(ui_.FileQuestions.size(), 1u);
  EXPECT_EQ(ui_.FileQuestions[0].rfind("Some characters of " + file.toStdString() + " (U+2192)", 0), 0u)
      << ui_.FileQuestions[0];
  // The folder goes away: the file cannot be written.
  ASSERT_TRUE(QDir(folder).removeRecursively());
  MacroWindow->MacroMemoAdd("Solve");
  EXPECT_FALSE(MacroWindow->SaveBClick());
  ASSERT_EQ(ui_.FileQuestions.size(), 2u);
  EXPECT_NE(ui_.FileQuestions[1].find(file.toStdString()), std::string::npos) << ui_.FileQuestions[1];
  kov::MacroTestSeams().AskMacroSave = [](const std::string&) { return false; };
}

// The user answers Cancel to saving the changes before a document is
// replaced.
class TCancellingUI : public kov::THeadlessInterface {
 public:
  int AskQuestion(const std::string& text, const std::string&) override {
    Shown.push_back(text);
    return kov::mrCancel;
  }
};

class MacroWindowCancelTest : public MacroWindowTest {
 protected:
  kov::THeadlessInterface& Interface() override { return cancelling_; }
  TCancellingUI cancelling_;
};

// OPEN and NEW that the user refused (Cancel, to keep changes not yet saved)
// stop the run on their own line: it stays selected, the line to play again
// once the work is saved. The refusal is shown and the work kept.
TEST_F(MacroWindowCancelTest, ARefusedOpenOrNewStaysSelected) {
  WriteBytes(Path("other.txt"), "z = 1\r\n");
  const std::string open = "OPEN " + Path("other.txt").toStdString();
  kov::MacroTestSeams().AskMacroSave = [](const std::string&) { return false; };
  for (const std::string& refused : {open, std::string("NEW")}) {
    SCOPED_TRACE(refused);
    OpenMacro(Path("refused.emf"));
    ASSERT_NE(MacroWindow, nullptr);
    for (const std::string& l : {std::string("A = 1"), refused, std::string("C = 3")}) MacroWindow->MacroMemoAdd(l);
    Type("x = 3\n");
    kov::Workspace.DocumentSaved = false;
    const size_t asked = cancelling_.Shown.size();
    MacroWindow->PlayBClick();
    EXPECT_GT(cancelling_.Shown.size(), asked) << "the user was asked";
    EXPECT_GT(kov::Macro.ErrorNumber, 0);
    EXPECT_EQ(MacroWindow->MacroMemo()->textCursor().selectedText(), QString::fromStdString(refused));
    EXPECT_EQ(Equations()->Memo()->toPlainText(), QStringLiteral("x = 3\n"));
    kov::Workspace.DocumentSaved = true;
    kov::CloseMacroWindow();
    FlushEvents();
  }
}

// The user presses Stop while the run waits in a PAUSE.
class TStoppingUI : public kov::THeadlessInterface {
 public:
  void ProcessPendingEvents() override {
    if (++calls_ == 3 && MacroWindow) MacroWindow->StopB()->click();
  }

 private:
  int calls_ = 0;
};

class MacroWindowStopTest : public MacroWindowTest {
 protected:
  kov::THeadlessInterface& Interface() override { return stopping_; }
  TStoppingUI stopping_;
};

// Stop ends the run as an error does: the message, and the line after the
// last one played selected.
TEST_F(MacroWindowStopTest, StopDuringARunShowsTheMessage) {
  OpenMacro(Path("stopped.emf"));
  ASSERT_NE(MacroWindow, nullptr);
  for (const char* l : {"PAUSE 20", "zz = 5"}) MacroWindow->MacroMemoAdd(l);
  const size_t shown = stopping_.Shown.size();
  MacroWindow->PlayBClick();
  EXPECT_EQ(kov::Macro.ErrorNumber, kov::msgCancelledByUser);
  ASSERT_GT(stopping_.Shown.size(), shown) << "the stop is shown to the user";
  EXPECT_EQ(stopping_.Shown.back(), kov::MessageText(kov::msgCancelledByUser));
  EXPECT_EQ(MacroWindow->MacroMemo()->textCursor().selectedText(), QStringLiteral("zz = 5"));
}

TEST_F(MacroWindowTest, StopWithoutARunStaysDownUntilTheNextPlay) {
  OpenMacro(Path("stop.emf"));
  ASSERT_NE(MacroWindow, nullptr);
  MacroWindow->MacroMemoAdd("A = 1");
  MacroWindow->StopB()->click();
  EXPECT_EQ(kov::Run.ErrorCode, kov::msgCancelledByUser);
  EXPECT_TRUE(kov::Run.StopRequested);
  EXPECT_TRUE(MacroWindow->StopB()->isChecked());
  EXPECT_TRUE(kov::Macro.Stopped);
  MacroWindow->PlayBClick();
  EXPECT_FALSE(MacroWindow->StopB()->isChecked());
  EXPECT_EQ(kov::Macro.ErrorNumber, 0) << "the run went through";
}

TEST_F(MacroWindowTest, ClosingWithChangedTextAsksOnceAndNoDiscards) {
  OpenMacro(Path("discard.emf"));
  ASSERT_NE(MacroWindow, nullptr);
  MacroWindow->MacroMemoAdd("Solve");
  int asked = 0;
  static int* counter = nullptr;
  counter = &asked;
  kov::MacroTestSeams().AskMacroSave = [](const std::string&) {
    ++*counter;
    return false;
  };
  Trigger("MakeMacro1");
  FlushEvents();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(MacroWindow, nullptr);
  EXPECT_FALSE(QFile::exists(Path("discard.emf")));
}

TEST_F(MacroWindowTest, AMacroFileThatCannotBeWrittenKeepsTheLines) {
  OpenMacro(dir_.filePath(QStringLiteral("no/such/folder/m.emf")));
  ASSERT_NE(MacroWindow, nullptr);
  MacroWindow->MacroMemoAdd("Solve");
  const size_t shown = Interface().Shown.size();
  EXPECT_FALSE(MacroWindow->SaveBClick());
  ASSERT_GT(Interface().Shown.size(), shown);
  EXPECT_NE(Interface().Shown.back().find("could not be written"), std::string::npos);
  EXPECT_EQ(Lines(), QStringList{"Solve"});
  EXPECT_TRUE(MacroWindow->Modified());
}

// ---- Recorded lines read back by their commands ------------------------------------------

TEST(MacroRecordLines, UnitAndStopCriteriaLinesSetWhatTheyRecord) {
  kov::InstallMacroHooks();
  const kov::TUnitSystem saved = kov::Settings.UnitSystem;
  const kov::TStopCriteria savedStop = kov::Settings.StopCriteria;
  struct Case {
    kov::TUnitSystem u;
    const char* line;
  };
  kov::TUnitSystem si;
  si.System = 0, si.TempScale = 1, si.PressureUnit = 3, si.Basis = 1, si.AngleUnit = 1, si.EnergyUnit = 0;
  kov::TUnitSystem eng;
  eng.System = 1, eng.TempScale = 0, eng.PressureUnit = 1, eng.Basis = 0, eng.AngleUnit = 0;
  for (const Case& c : {Case{si, "UNITS K MPa MOLAR RAD J "}, Case{eng, "UNITS F atm MASS DEG "}}) {
    EXPECT_EQ(kov::UnitsMacroLine(c.u), c.line);
    kov::Settings.UnitSystem = kov::TUnitSystem();
    kov::MacroHooks().ExecuteMacroLine(c.line, false);
    const kov::TUnitSystem& r = kov::Settings.UnitSystem;
    EXPECT_EQ(r.System, c.u.System) << c.line;
    EXPECT_EQ(r.TempScale, c.u.TempScale) << c.line;
    EXPECT_EQ(r.PressureUnit, c.u.PressureUnit) << c.line;
    EXPECT_EQ(r.Basis, c.u.Basis) << c.line;
    EXPECT_EQ(r.AngleUnit, c.u.AngleUnit) << c.line;
  }
  kov::TStopCriteria stop;
  stop.MaxIterations = 120, stop.TimeLimit = 60, stop.ResidualTolerance = 2.5E-7L, stop.ChangeTolerance = 1E-10L;
  const std::string line = kov::StopCritMacroLine(stop);
  EXPECT_EQ(line, "StopCrit  It=120  Time=60  Res=2.500E-07  Var=1.000E-10");
  kov::Settings.StopCriteria = kov::TStopCriteria();
  kov::MacroHooks().ExecuteMacroLine(line, false);
  EXPECT_EQ(kov::Settings.StopCriteria.MaxIterations, 120);
  EXPECT_EQ(kov::Settings.StopCriteria.TimeLimit, 60);
  EXPECT_NEAR(static_cast<double>(kov::Settings.StopCriteria.ResidualTolerance), 2.5E-7, 1E-20);
  EXPECT_NEAR(static_cast<double>(kov::Settings.StopCriteria.ChangeTolerance), 1E-10, 1E-22);
  kov::Settings.UnitSystem = saved;
  kov::Settings.StopCriteria = savedStop;
}

TEST(MacroRecordLines, TableAndWindowLines) {
  EXPECT_EQ(kov::ShowWindowMacroLine(kov::wsParametricTable, "Flows"), "Show Parametric 'Flows'");
  EXPECT_EQ(kov::ShowWindowMacroLine(kov::wsLookupTable, "Lookup 1"), "Show LookupTable 'Lookup 1'");
  EXPECT_EQ(kov::ShowWindowMacroLine(kov::wsIntegralTable), "Show IntegralTable");
  EXPECT_EQ(kov::ShowWindowMacroLine(kov::wsDebug), "");
  EXPECT_EQ(kov::NewLookupMacroLine("Lookup 1", 20, 2), "NewLookup 'Lookup 1'  Rows=20  Cols=2");
  EXPECT_EQ(kov::TableCellMacroLine(1, "Table 1", 3, 2, "5.5"), "Parametric['Table 1',3,2]=5.5");
  EXPECT_EQ(kov::TableCellMacroLine(2, "L", 1, 1, "0"), "Lookup['L',1,1]=0");
  EXPECT_EQ(kov::TablePasteMacroLine(2, "L", 4, 1), "Paste Lookup 'L' R4 C1");
  EXPECT_EQ(kov::TableCopyMacroLine(4, "Integral 1", 1, 1, 5, 3), "Copy IntegralTable 'Integral 1' R1 C1 R5 C3");
  EXPECT_EQ(kov::MergeMacroLine("/d/a.kov", 17), "Merge /d/a.kov  /17");
}

// What the user typed under a decimal comma (digits grouped or not) is
// recorded with the decimal point, and a value is recorded in full rather than
// as a display format rounds it, so that the line plays alike under either
// separator; a limit that names a variable stays a name.
TEST(MacroRecordLines, NumbersAreWrittenWithThePointWhateverTheSeparator) {
  struct TRestore {
    ~TRestore() {
      kov::SetDecimalSeparator('.');
      kov::Settings.ListSeparator = ',';
    }
  } restore;
  for (const char separator : {',', '.'}) {
    kov::SetDecimalSeparator(separator);
    kov::Settings.ListSeparator = separator == ',' ? ';' : ',';
    const bool comma = separator == ',';
    const auto typed = [comma](const char* pointText) {
      std::string t = pointText;
      if (comma)
        for (char& c : t) c = c == '.' ? ',' : c;
      return t;
    };
    kov::TPlotSettingsRec plot;
    kov::TAxisEntry axis;
    axis.Axis = kov::AxisLeft;
    axis.MinText = typed("-0.5");
    axis.MaxText = typed("2.75");
    axis.IntervalText = typed("0.25");
    const std::string axisLine = kov::ModifyAxisMacroLine(plot, axis, 1);
    EXPECT_NE(axisLine.find(" Min=-0.5 Max=2.75 Int=0.25 "), std::string::npos) << axisLine;
    axis.MinText = "lowest";
    EXPECT_NE(kov::ModifyAxisMacroLine(plot, axis, 1).find(" Min=lowest "), std::string::npos);

    EXPECT_EQ(kov::ModifyPlotMacroLine(2, typed("12.5"), typed(" 7.25 "), "cm"),
              "ModifyPlot 2 Width=12.5 cm Height=7.25 cm");
    EXPECT_EQ(kov::AlterValuesSeriesText(typed("0.5"), kov::amIncrement, typed("1E-3")), "First=0.5 Inc=1E-3");
    EXPECT_EQ(kov::AlterValuesSeriesText(typed("1.5"), kov::amMultiplier, typed("2.5")), "First=1.5 Mult=2.5");
    // Grouped as the locale groups a thousand.
    EXPECT_EQ(kov::AlterValuesSeriesText(comma ? "1.234,5" : "1,234.5", kov::amLastValue, "INF"),
              "First=1234.5 Last=INF");
    EXPECT_EQ(kov::SolveTableMacroLine("T", "2", "9"), "SolveTable 'T' Rows=2..9");
    // An array element's indices with ",": a ";" would end the statement
    // where the line is played under the point.
    const std::string element = comma ? "A[1;2]" : "A[1,2]";
    EXPECT_EQ(kov::NewTableMacroLine("T", 2, {element, "y"}), "NewTable 'T'  Runs=2 A[1,2] y ");
    EXPECT_EQ(kov::AlterValuesMacroLine("T", element, 1, 2, "Clear "), "AlterValues  'T'  A[1,2]  Rows=1..2  Clear ");

    const kov::TDefaultVarTable before = kov::FactoryDefaultVarInfo();
    kov::TDefaultVarTable after = before;
    after[2].Guess = 0.0041234L;  // C: three digits would make it 0.00412
    after[2].Lower = -2.5L;
    after[2].Upper = 1234567.25L;
    const std::vector<std::string> lines = kov::DefaultVarMacroLines(before, after);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "DEFVARINFO C  GUESS=0.0041234  LOWER=-2.5  UPPER=1234567.25") << separator;
  }
}

// ---- A recorded session, played back ------------------------------------------------------

class MacroSessionTest : public MacroWindowTest {
 protected:
  static kov::Extended Cell(int row, int col) {
    std::string text;
    uint8_t input = 0;
    kov::TTableForm* f = Tables.TableForms[kov::tkParametric].get();
    return f ? f->GetMyCell(0, row, col, text, input, 2) : -1;
  }
};

// A last run before the first solves the first run alone; the recorded line
// says so, and played back it solves that run again and no other.
TEST_F(MacroSessionTest, ALastRunBeforeTheFirstIsRecordedAsTheRunThatRan) {
  const QString doc = Path("square.txt");
  WriteBytes(doc, "y = x^2 + 1\n");
  OpenMacro(Path("session.emf"));
  ASSERT_NE(MacroWindow, nullptr);
  frame->ChooseFiles = [doc](const kov::TFileRequest&) { return QStringList{doc}; };
  Trigger("Open1");
  WhenShown<kov::TNewTableDlg>([](kov::TNewTableDlg* d) {
    for (int i = 0; i < d->VarList()->count(); ++i) d->VarList()->item(i)->setSelected(true);
    d->IncludeBtnClick();
    d->SpinRuns()->setValue(5);
    d->OKBtn()->click();
  });
  Trigger("NewParametricTable1");
  kov::TTableForm* f = Tables.TableForms[kov::tkParametric].get();
  ASSERT_NE(f, nullptr);
  for (int r = 1; r <= 5; ++r) {
    f->EditRow = r;
    f->EditCol = 1;
    f->EditText = std::to_string(r);
    ASSERT_TRUE(f->RegisterEdit());
  }
  WhenShown<kov::TSolveTableDlg>([](kov::TSolveTableDlg* d) {
    d->SpinFirst()->setValue(4);
    d->SpinLast()->setValue(2);
    d->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
  });
  Trigger("SolveTable1");
  auto solvedRuns = [this] {
    std::vector<int> runs;
    for (int r = 1; r <= 5; ++r)
      if (std::abs(static_cast<double>(Cell(r, 2)) - (r * r + 1.0)) < 1e-9) runs.push_back(r);
    return runs;
  };
  ASSERT_EQ(solvedRuns(), std::vector<int>{4});
  const QStringList recorded = Lines();
  EXPECT_TRUE(recorded.contains(QStringLiteral("SolveTable 'Table 1' Rows=4..4"))) << recorded.join('|').toStdString();
  ASSERT_TRUE(MacroWindow->SaveBClick());

  MacroWindow->LockBClick();
  kov::Workspace.DocumentSaved = true;
  Trigger("New1");
  Tables.Reset();
  MacroWindow->LockBClick();
  MacroWindow->PlayBClick();
  ASSERT_EQ(kov::Macro.ErrorNumber, 0) << kov::Macro.ErrorText;
  EXPECT_EQ(solvedRuns(), std::vector<int>{4});
}

TEST_F(MacroSessionTest, ARecordedSessionPlaysBackToTheSameResults) {
  // The document the session opens.
  const QString doc = Path("square.txt");
  WriteBytes(doc, "y = x^2 + 1\n");
  OpenMacro(Path("session.emf"));
  ASSERT_NE(MacroWindow, nullptr);

  frame->ChooseFiles = [doc](const kov::TFileRequest&) { return QStringList{doc}; };
  Trigger("Open1");
  WhenShown<kov::TNewTableDlg>([](kov::TNewTableDlg* d) {
    for (int i = 0; i < d->VarList()->count(); ++i) d->VarList()->item(i)->setSelected(true);
    d->IncludeBtnClick();
    d->SpinRuns()->setValue(5);
    d->OKBtn()->click();
  });
  Trigger("NewParametricTable1");
  // x typed into the grid, run by run.
  kov::TTableForm* f = Tables.TableForms[kov::tkParametric].get();
  ASSERT_NE(f, nullptr);
  for (int r = 1; r <= 5; ++r) {
    f->EditRow = r;
    f->EditCol = 1;
    f->EditText = std::to_string(r);
    ASSERT_TRUE(f->RegisterEdit());
  }
  WhenShown<kov::TSolveTableDlg>([](kov::TSolveTableDlg* d) {
    d->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
  });
  Trigger("SolveTable1");
  // y = x^2 + 1 for x = 1..5.
  for (int r = 1; r <= 5; ++r) ASSERT_NEAR(static_cast<double>(Cell(r, 2)), r * r + 1.0, 1e-9) << r;
  // Min/Max: the least y over x in [-3, 4] is 1 at x = 0.
  kov::MinMaxSettings() = kov::TMinMaxSettings();
  WhenShown<kov::TMinMaxDlg>([](kov::TMinMaxDlg* d) {
    d->ChooseObjective(QStringLiteral("y"));
    d->ChooseVariable(QStringLiteral("x"));
    d->MinimizeB()->setChecked(true);
    WhenShown<kov::TVarInfoDlg>([](kov::TVarInfoDlg* v) {
      QTableWidget* grid = v->Grid();
      for (int i = 0; i < grid->rowCount(); ++i)
        if (grid->item(i, kov::vcName)->text() == QStringLiteral("x")) {
          v->TypeIntoCell(i, kov::vcGuess, QStringLiteral("2"));
          v->TypeIntoCell(i, kov::vcLower, QStringLiteral("-3"));
          v->TypeIntoCell(i, kov::vcUpper, QStringLiteral("4"));
        }
      v->OkClick();
      if (v->isVisible()) v->accept();
    });
    d->BoundsBClick();
    d->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
  });
  Trigger("MinMax1");
  auto value = [this](const char* name) {
    const int n = VarNo(name);
    return n ? static_cast<double>(kov::Workspace.MainProblem->Var(n)->Value) : 1e300;
  };
  ASSERT_NEAR(value("x"), 0.0, 1e-3);
  ASSERT_NEAR(value("y"), 1.0, 1e-6);
  const QStringList recorded = Lines();
  ASSERT_GE(recorded.size(), 10) << recorded.join('|').toStdString();
  EXPECT_TRUE(recorded[8].startsWith(QStringLiteral("VARINFO"))) << recorded[8].toStdString();
  EXPECT_EQ(recorded.back(), QStringLiteral("MINIMIZE y x"));
  EXPECT_EQ(recorded[0], QStringLiteral("Open ") + doc);
  EXPECT_EQ(recorded[1], QStringLiteral("NewTable 'Table 1'  Runs=5 x y "));
  for (int r = 1; r <= 5; ++r)
    EXPECT_EQ(recorded[1 + r], QStringLiteral("Parametric['Table 1',%1,1]=%1").arg(r));
  EXPECT_EQ(recorded[7], QStringLiteral("SolveTable 'Table 1' Rows=1..5"));
  ASSERT_TRUE(MacroWindow->SaveBClick());

  // A fresh start (not recorded: the window is locked meanwhile), then
  // Play: the same table and results.
  MacroWindow->LockBClick();
  kov::Workspace.DocumentSaved = true;
  Trigger("New1");
  Tables.Reset();
  MacroWindow->LockBClick();
  MacroWindow->PlayBClick();
  ASSERT_EQ(kov::Macro.ErrorNumber, 0) << kov::Macro.ErrorText;
  for (int r = 1; r <= 5; ++r) {
    EXPECT_NEAR(static_cast<double>(Cell(r, 1)), r, 1e-12) << r;
    EXPECT_NEAR(static_cast<double>(Cell(r, 2)), r * r + 1.0, 1e-9) << r;
  }
  EXPECT_NEAR(value("x"), 0.0, 1e-3);
  EXPECT_NEAR(value("y"), 1.0, 1e-6);
  EXPECT_EQ(Lines(), recorded) << "playing records nothing";

  // The saved file run as a macro file (as the batch tool runs it) too.
  kov::CloseMacroWindow();
  FlushEvents();
  kov::Workspace.DocumentSaved = true;
  Trigger("New1");
  Tables.Reset();
  kov::RunMacro(Path("session.emf").toStdString());
  ASSERT_EQ(kov::Macro.ErrorNumber, 0) << kov::Macro.ErrorText;
  for (int r = 1; r <= 5; ++r) EXPECT_NEAR(static_cast<double>(Cell(r, 2)), r * r + 1.0, 1e-9) << r;
  EXPECT_NEAR(value("x"), 0.0, 1e-3);
  EXPECT_NEAR(value("y"), 1.0, 1e-6);
  kov::MinMaxSettings() = kov::TMinMaxSettings();
}

// A session recorded under a decimal comma plays under a decimal point, as
// the batch tool plays a macro file, to the same table: typed cells (one of
// more digits than its column shows), an Alter Values series and the solve.
TEST_F(MacroSessionTest, ASessionRecordedUnderADecimalCommaPlaysUnderAPoint) {
  struct TRestore {
    ~TRestore() {
      kov::SetDecimalSeparator('.');
      kov::Settings.ListSeparator = ',';
    }
  } restore;
  kov::SetDecimalSeparator(',');
  kov::Settings.ListSeparator = ';';
  const QString doc = Path("line.txt");
  WriteBytes(doc, "y = 2*x + 1\n");
  OpenMacro(Path("comma.emf"));
  ASSERT_NE(MacroWindow, nullptr);
  frame->ChooseFiles = [doc](const kov::TFileRequest&) { return QStringList{doc}; };
  Trigger("Open1");
  WhenShown<kov::TNewTableDlg>([](kov::TNewTableDlg* d) {
    for (int i = 0; i < d->VarList()->count(); ++i) d->VarList()->item(i)->setSelected(true);
    d->IncludeBtnClick();
    d->SpinRuns()->setValue(4);
    d->OKBtn()->click();
  });
  Trigger("NewParametricTable1");
  kov::TTableForm* f = Tables.TableForms[kov::tkParametric].get();
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(Tables.TableCols[kov::tkParametric], 2);
  WhenShown<kov::TAlterValuesDlg>([](kov::TAlterValuesDlg* d) {
    d->ListBox()->setCurrentRow(0);
    d->FirstValue()->setText(QStringLiteral("0,5"));
    d->IncorLast()->setText(QStringLiteral("0,25"));
    d->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
  });
  Trigger("AlterValues1");
  ASSERT_NEAR(static_cast<double>(Cell(2, 1)), 0.75, 1e-15);
  f->EditRow = 3;
  f->EditCol = 1;
  f->EditText = "0,0041234";
  ASSERT_TRUE(f->RegisterEdit());
  f->EditRow = 4;
  f->EditText = "1234,5";
  ASSERT_TRUE(f->RegisterEdit());
  WhenShown<kov::TSolveTableDlg>([](kov::TSolveTableDlg* d) {
    d->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
  });
  Trigger("SolveTable1");
  const double x[] = {0.5, 0.75, 0.0041234, 1234.5};
  for (int r = 1; r <= 4; ++r) ASSERT_NEAR(static_cast<double>(Cell(r, 2)), 2 * x[r - 1] + 1, 1e-9) << r;
  const QStringList recorded = Lines();
  ASSERT_TRUE(MacroWindow->SaveBClick());
  EXPECT_TRUE(recorded.contains(QStringLiteral("AlterValues  'Table 1'  x  Rows=1..4  First=0.5 Inc=0.25")))
      << recorded.join('|').toStdString();
  EXPECT_TRUE(recorded.contains(QStringLiteral("Parametric['Table 1',3,1]=0.0041234")))
      << recorded.join('|').toStdString();
  EXPECT_TRUE(recorded.contains(QStringLiteral("Parametric['Table 1',4,1]=1234.5")))
      << recorded.join('|').toStdString();
  kov::CloseMacroWindow();
  FlushEvents();

  // Played under the point from a fresh start.
  kov::SetDecimalSeparator('.');
  kov::Settings.ListSeparator = ',';
  kov::Workspace.DocumentSaved = true;
  Trigger("New1");
  Tables.Reset();
  kov::RunMacro(Path("comma.emf").toStdString());
  ASSERT_EQ(kov::Macro.ErrorNumber, 0) << kov::Macro.ErrorText << " | " << recorded.join('|').toStdString();
  ASSERT_EQ(Tables.TableRows[kov::tkParametric], 4);
  for (int r = 1; r <= 4; ++r) {
    EXPECT_NEAR(static_cast<double>(Cell(r, 1)), x[r - 1], 1e-12) << r;
    EXPECT_NEAR(static_cast<double>(Cell(r, 2)), 2 * x[r - 1] + 1, 1e-9) << r;
  }
}

// A plot made while the macro window plays its lines is shown in front of
// the other windows, on the new plot's tab, an X-Y plot and an X-Y-Z plot
// alike.
TEST_F(MacroWindowTest, APlotMadeByAPlayedMacroIsShownInFront) {
  kov::Plots.Reset();
  Type("Y = 2*X\nZ = X*Y\n");
  OpenMacro(Path("plots.emf"));
  ASSERT_NE(MacroWindow, nullptr);
  for (const char* l : {"NEWTABLE 'Table 1' Runs=25 X Y Z", "ALTERVAL 'Table 1' X FIRST=1 INC=1",
                        "SOLVETABLE 'Table 1'", "NEWPLOT TABLE=PAR1 X=X Y=Y", "SHOW EQUATION",
                        "NEWPLOT TABLE=PAR1 X=Y Y=X 3..6", "SHOW EQUATION",
                        "NEWCONTOURPLOT TABLE=PAR1 X=X Y=Y Z=Z TYPE=COLORBANDS"})
    MacroWindow->MacroMemoAdd(l);
  MacroWindow->PlayBClick();
  FlushEvents();
  ASSERT_EQ(kov::Macro.ErrorNumber, 0) << kov::Macro.ErrorText;
  ASSERT_EQ(kov::Plots.Count(), 3);
  kov::TPlotForm* plot = kov::PlotWindow();
  ASSERT_NE(plot, nullptr);
  EXPECT_TRUE(plot->IsShown());
  EXPECT_EQ(frame->ActiveChild(), plot);
  EXPECT_EQ(plot->TabBar()->count(), 3);
  EXPECT_EQ(plot->TabBar()->currentIndex(), 2);
  kov::Plots.Reset();
}

// SOLVETABLE played in the macro window leaves the open windows showing its
// runs at once: the table window on the solved table's tab, the Solution
// window the values of that table's last run (x = 12, y = 24), not those of
// the runs before.
TEST_F(MacroWindowTest, SolveTableShowsTheSolvedTableAndItsValuesInTheOpenWindows) {
  Type("y = 2*x\n");
  OpenMacro(Path("tables.emf"));
  ASSERT_NE(MacroWindow, nullptr);
  for (const char* l : {"NEWTABLE 'FIRST' Runs=2 x y", "ALTERVAL 'FIRST' x FIRST=1 INC=1",
                        "NEWTABLE 'SECOND' Runs=3 x y", "ALTERVAL 'SECOND' x FIRST=10 INC=1",
                        "SOLVETABLE 'FIRST'"})
    MacroWindow->MacroMemoAdd(l);
  MacroWindow->PlayBClick();
  FlushEvents();
  ASSERT_EQ(kov::Macro.ErrorNumber, 0) << kov::Macro.ErrorText;
  Trigger("Solution1");
  auto* solution = dynamic_cast<kov::TSolutionForm*>(kov::WindowInSlot(kov::wsSolution));
  ASSERT_NE(solution, nullptr);
  const auto shown = [solution](const std::string& name) {
    for (const kov::TSolutionList& list : solution->Page().Lists)
      for (const kov::TSolutionItem& item : list.Items)
        if (item.Name == name) return kov::TrimText(item.Value);
    return std::string("(not shown)");
  };
  ASSERT_EQ(shown("x"), "= 2");
  kov::TTableWindow* table = kov::ShowTableWindow(kov::tkParametric);
  ASSERT_NE(table, nullptr);
  auto* tabs = table->findChild<QTabBar*>();
  ASSERT_NE(tabs, nullptr);
  ASSERT_EQ(tabs->currentIndex(), 0);

  MacroWindow->MacroMemo()->setPlainText(QStringLiteral("SOLVETABLE 'SECOND'"));
  MacroWindow->PlayBClick();
  ASSERT_EQ(kov::Macro.ErrorNumber, 0) << kov::Macro.ErrorText;
  EXPECT_EQ(tabs->currentIndex(), 1);
  EXPECT_EQ(Tables.TableForms[kov::tkParametric]->TableName, "SECOND");
  EXPECT_EQ(shown("x"), "= 12");
  EXPECT_EQ(shown("y"), "= 24");
}

// A SOLVETABLE played in the macro window that stops at an error in a later
// run still shows the runs solved before it: the open table window repaints
// as it does after the Solve Table command.
TEST_F(MacroWindowTest, SolveTableStoppedByAnErrorStillRepaintsTheSolvedRuns) {
  Type("y = ln(15 - x)\n");
  OpenMacro(Path("failing.emf"));
  ASSERT_NE(MacroWindow, nullptr);
  for (const char* l : {"NEWTABLE 'E' Runs=3 x y", "ALTERVAL 'E' x FIRST=10 INC=10"})
    MacroWindow->MacroMemoAdd(l);
  MacroWindow->PlayBClick();
  FlushEvents();
  ASSERT_EQ(kov::Macro.ErrorNumber, 0) << kov::Macro.ErrorText;
  kov::TTableWindow* table = kov::ShowTableWindow(kov::tkParametric);
  ASSERT_NE(table, nullptr);
  auto* grid = table->findChild<QAbstractScrollArea*>();
  ASSERT_NE(grid, nullptr);
  FlushEvents();
  struct TPaints : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) ++count;
      return false;
    }
  } paints;
  grid->viewport()->installEventFilter(&paints);
  MacroWindow->MacroMemo()->setPlainText(QStringLiteral("SOLVETABLE 'E'"));
  MacroWindow->PlayBClick();
  FlushEvents();
  grid->viewport()->removeEventFilter(&paints);
  EXPECT_GT(kov::Macro.ErrorNumber, 0) << "run 2 takes the logarithm of -5";
  const kov::TTableColumn* y = Tables.TableForms[kov::tkParametric]->Columns->Next.get();
  ASSERT_NE(y, nullptr);
  ASSERT_GT(y->Values.size(), 1u);
  EXPECT_NEAR(static_cast<double>(y->Values[1]), std::log(5.0), 1e-9);
  EXPECT_GT(paints.count, 0) << "the solved run is painted at once";
}

TEST_F(MacroWindowTest, NewLookupTableMakesTheTableAndRecordsItsLine) {
  OpenMacro(Path("look.emf"));
  ASSERT_NE(MacroWindow, nullptr);
  WhenShown<kov::TNewLookupDlg>([](kov::TNewLookupDlg* d) {
    EXPECT_EQ(d->TitleEdit->text(), QStringLiteral("Lookup 1"));
    d->RowsEdit->setValue(7);
    d->ColumnsEdit->setValue(3);
    d->TitleEdit->setText(QStringLiteral("  Props "));
    d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  Trigger("NewLookupTable1");
  kov::TTableForm* f = Tables.TableForms[kov::tkLookup].get();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->TableName, "Props");
  EXPECT_EQ(Tables.TableRows[kov::tkLookup], 7);
  EXPECT_EQ(Tables.TableCols[kov::tkLookup], 3);
  EXPECT_EQ(Lines(), QStringList{"NewLookup 'Props'  Rows=7  Cols=3"});

  // A typed cell and a copy of the lookup table record their lines.
  f->EditRow = 2;
  f->EditCol = 1;
  f->EditText = "4.5";
  ASSERT_TRUE(f->RegisterEdit());
  ASSERT_EQ(Lines().size(), 2);
  const QString cell = Lines()[1];
  ASSERT_TRUE(cell.startsWith(QStringLiteral("Lookup['Props',2,1]="))) << cell.toStdString();
  EXPECT_DOUBLE_EQ(cell.section('=', 1).toDouble(), 4.5);
  f->Selection = kov::TGridRect{1, 1, 3, 2};
  f->CopyTtoClip(false, false);
  EXPECT_EQ(Lines().back(), QStringLiteral("Copy LookupTable 'Props' R1 C1 R2 C3"));

  // A name in use is refused with message 641 and the dialog stays open.
  kov::TNewLookupDlg dlg(frame);
  EXPECT_EQ(dlg.TitleEdit->text(), QStringLiteral("Lookup 2"));
  dlg.TitleEdit->setText(QStringLiteral("props"));
  const size_t shown = Interface().Shown.size();
  EXPECT_FALSE(dlg.OKBtnClick());
  ASSERT_GT(Interface().Shown.size(), shown);
  EXPECT_NE(Interface().Shown.back().find("Lookup Table"), std::string::npos);
  EXPECT_EQ(Tables.TableLists[kov::tkLookup].size(), 1u);
  dlg.TitleEdit->setText(QStringLiteral(" "));
  EXPECT_FALSE(dlg.OKBtnClick());
  dlg.TitleEdit->setText(QStringLiteral("Second"));
  EXPECT_TRUE(dlg.OKBtnClick());
  EXPECT_EQ(Tables.TableLists[kov::tkLookup].size(), 2u);
}

}  // namespace
}  // namespace kovtest
