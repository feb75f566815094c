// The calculator window opened from the Windows menu (lines typed and Enter
// pressed, the value in blue bold below, CLEAR, EXIT and the variables it
// forgets on closing) and the Function Information dialog opened from the
// Options menu (categories, the composed example, Paste into the equations).
#include <filesystem>
#include <fstream>

#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QScrollBar>
#include <QPushButton>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include "FrameTest.h"
#include "TestTempFolder.h"
#include "core/ProgramState.h"
#include "macro/ui/CalculatorForm.h"
#include "macro/ui/FuncInfoDlg.h"
#include "macro/ui/MacroTestSeams.h"

namespace kovtest {
namespace {

class CalculatorWindowTest : public FrameTest {
 protected:
  kov::TCalculator* Open() {
    Trigger("Calculator1");
    return kov::Calculator;
  }
  // Types Line at the end of the editor and presses Enter.
  static void Enter(kov::TCalculator* c, const char* line) {
    QTextEdit* e = c->Editor();
    e->moveCursor(QTextCursor::End);
    e->insertPlainText(QString::fromLatin1(line));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(e, &press);
  }
};

TEST_F(CalculatorWindowTest, ValuesAppearInBlueBoldBelowTheirLine) {
  kov::TCalculator* c = Open();
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->isVisible());
  // The first calculator of a run explains itself.
  EXPECT_TRUE(c->Lines().first().startsWith(QStringLiteral("{This window evaluates")));
  Enter(c, "clear");
  EXPECT_TRUE(c->Editor()->toPlainText().trimmed().isEmpty());
  Enter(c, "?2*3");
  const QStringList lines = c->Lines();
  const int at = static_cast<int>(lines.indexOf(QStringLiteral("?2*3")));
  ASSERT_GE(at, 0) << lines.join(QLatin1Char('|')).toStdString();
  ASSERT_GT(lines.size(), at + 1);
  EXPECT_EQ(lines[at + 1], QStringLiteral("6."));
  const QTextBlock value = c->Editor()->document()->findBlockByNumber(at + 1);
  const QTextCharFormat f = value.begin().fragment().charFormat();
  EXPECT_EQ(f.foreground().color(), QColor(Qt::blue));
  EXPECT_EQ(f.fontWeight(), QFont::Bold);
  // The next line typed is plain again.
  Enter(c, "Z=2*3");
  Enter(c, "?Z+1");
  EXPECT_TRUE(c->Lines().contains(QStringLiteral("7.")));
  EXPECT_GT(VarNo("Z"), 0);
}

TEST_F(CalculatorWindowTest, ExitClosesAndForgetsTheCalculatorsVariables) {
  Type("x = 4\n");
  Trigger("Solve1");
  kov::TCalculator* c = Open();
  ASSERT_NE(c, nullptr);
  const int before = kov::Workspace.MainProblem->Model.VariableCount;
  Enter(c, "NewVar=x*2");
  EXPECT_GT(VarNo("NewVar"), 0);
  Enter(c, "exit");
  FlushEvents();
  EXPECT_FALSE(c->isVisible());
  EXPECT_EQ(VarNo("NewVar"), 0);
  EXPECT_EQ(kov::Workspace.MainProblem->Model.VariableCount, before);
  EXPECT_GT(VarNo("x"), 0);
  // The menu shows the same window again, ready for a line of its own.
  EXPECT_EQ(Open(), c);
  Enter(c, "?2*3");
  EXPECT_TRUE(c->Lines().contains(QStringLiteral("6."))) << c->Lines().join(QLatin1Char('|')).toStdString();
}

// SOLVE typed into the calculator solves the equations; the variables that
// solve made stay when the calculator closes.
TEST_F(CalculatorWindowTest, VariablesMadeBySolveStayWhenTheCalculatorCloses) {
  kov::TCalculator* c = Open();
  ASSERT_NE(c, nullptr);
  Type("a = 3\nb = a + 1\n");
  Enter(c, "SOLVE");
  ASSERT_GT(VarNo("b"), 0);
  Enter(c, "c2=b*2");
  EXPECT_GT(VarNo("c2"), 0);
  Enter(c, "EXIT");
  FlushEvents();
  EXPECT_EQ(VarNo("c2"), 0);
  EXPECT_GT(VarNo("a"), 0);
  EXPECT_GT(VarNo("b"), 0);
}

class FunctionInfoTest : public FrameTest {};

// Paste puts the composed line at the caret of the equations window, and
// what the user edited in the example is what goes.
TEST_F(FunctionInfoTest, PasteInsertsTheExampleIntoTheEquations) {
  Type("T_1=300\nP_1=100\n");
  Equations()->Memo()->moveCursor(QTextCursor::End);
  kov::MacroTestSeams().ExecFuncInfo = [](kov::TFuncInfoDlg& d) {
    d.SelectCategory(2);
    for (int i = 0; i < d.ListBox2->count(); ++i)
      if (d.ListBox2->item(i)->text() == QStringLiteral("Water")) d.ListBox2->setCurrentRow(i);
    for (int i = 0; i < d.ListBox1->count(); ++i)
      if (d.ListBox1->item(i)->text().startsWith(QStringLiteral("Enthalpy "))) d.ListBox1->setCurrentRow(i);
    EXPECT_EQ(d.ExampleText(), QStringLiteral("h_1=Enthalpy(Water,T=T_1,P=P_1)"));
    d.PasteClick();
    return d.result();
  };
  Trigger("FunctionInfo1");
  kov::MacroTestSeams().ExecFuncInfo = nullptr;
  EXPECT_EQ(Equations()->Memo()->toPlainText(), QStringLiteral("T_1=300\nP_1=100\nh_1=Enthalpy(Water,T=T_1,P=P_1)"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("h_1=Enthalpy(Water,T=T_1,P=P_1)"));
  // An edited example is pasted as edited; the dialog keeps its category.
  kov::MacroTestSeams().ExecFuncInfo = [](kov::TFuncInfoDlg& d) {
    EXPECT_TRUE(d.Radio(2)->isChecked());
    d.Example->setText(QStringLiteral("\nh_2=Enthalpy(Water,T=T_1,x=0)"));
    d.PasteClick();
    return d.result();
  };
  Trigger("FunctionInfo1");
  kov::MacroTestSeams().ExecFuncInfo = nullptr;
  EXPECT_TRUE(Equations()->Memo()->toPlainText().endsWith(QStringLiteral("h_2=Enthalpy(Water,T=T_1,x=0)")));
}

TEST_F(FunctionInfoTest, EachCategoryShowsItsListsAndAnExample) {
  kov::MacroTestSeams().ExecFuncInfo = [](kov::TFuncInfoDlg& d) {
    d.SelectCategory(1);
    EXPECT_TRUE(d.ListBox1->isVisibleTo(&d));
    EXPECT_FALSE(d.ListBox2->isVisibleTo(&d));
    EXPECT_FALSE(d.ExampleText().isEmpty());
    d.SelectCategory(5);
    EXPECT_TRUE(d.ListBox2->isVisibleTo(&d));
    EXPECT_TRUE(d.ExampleText().contains(QStringLiteral("Temperature)")));
    // No library routine is loaded: the library category is off.
    EXPECT_FALSE(d.Radio(3)->isEnabled());
    return 0;
  };
  Trigger("FunctionInfo1");
  kov::MacroTestSeams().ExecFuncInfo = nullptr;
  // While a calculation runs the command is refused with error 58.
  kov::Run.Calculating = true;
  kov::Run.ErrorCode = 0;
  bool shown = false;
  kov::MacroTestSeams().ExecFuncInfo = [&shown](kov::TFuncInfoDlg&) {
    shown = true;
    return 0;
  };
  kov::ShowFunctionInfo(frame);
  kov::Run.Calculating = false;
  kov::MacroTestSeams().ExecFuncInfo = nullptr;
  EXPECT_FALSE(shown);
  EXPECT_EQ(kov::Run.ErrorCode, 58);
  kov::Run.ErrorCode = 0;
}

// The Index button belongs to the sixth category alone and is there whatever
// library it shows (the data folder's is a value table); the Function Info
// button gives it its place there.
TEST_F(FunctionInfoTest, TheIndexButtonShowsInTheSixthCategoryOnly) {
  kov::MacroTestSeams().ExecFuncInfo = [](kov::TFuncInfoDlg& d) {
    if (!d.Radio(6)->isVisibleTo(&d)) {
      ADD_FAILURE() << "the data folder's user library has no value table";
      return 0;
    }
    for (int c : {1, 2, 5, 6, 1}) {
      d.SelectCategory(c);
      EXPECT_EQ(d.IndexBtn->isVisibleTo(&d), c == 6) << c;
      EXPECT_EQ(d.HelpBtn->isVisibleTo(&d), c != 6) << c;
    }
    d.SelectCategory(6);
    EXPECT_TRUE(d.GridGroup->isVisibleTo(&d));
    EXPECT_TRUE(d.IndexBtn->isEnabled());
    return 0;
  };
  Trigger("FunctionInfo1");
  kov::MacroTestSeams().ExecFuncInfo = nullptr;
}

// A picture that cannot be read is reported and its entry is not shown; a
// library whose .TOC has gone since the dialog was made leaves the view as
// it was.
TEST_F(FunctionInfoTest, PictureLibraryFaultsAreReportedOrLeaveTheView) {
  kovtest::TTempFolder folder("funcinfo_pictures");
  const std::string pics = folder.Dir() + "USERLIB/PICS/";
  std::filesystem::create_directories(pics);
  QImage image(32, 24, QImage::Format_RGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(QString::fromStdString(pics + "good.bmp"), "BMP"));
  std::ofstream(pics + "broken.bmp") << "not a picture";
  std::ofstream(pics + "PUMPS.TOC") << "pumps\n-1\nPumps\nof\nthe plant\n\n"
                                       "Good|p.lib|p.chm|good.bmp|y=Sq(x)\n"
                                       "Broken|p.lib|p.chm|broken.bmp|y=Sq(x)\n";
  std::ofstream(pics + "GONE.TOC") << "gone\n1\n\n\n\n\nOther|p.lib|p.chm|good.bmp|z=Sq(x)\n";
  const std::string programDir = kov::Program.ProgramDir;
  kov::Program.ProgramDir = folder.Dir();
  {
    kov::TFuncInfoDlg d;
    d.PicLibBox->setCurrentIndex(d.PicLibBox->findText(QStringLiteral("PUMPS")));
    d.SelectCategory(6);
    EXPECT_EQ(d.PicGroup->title(), QStringLiteral("Good"));
    EXPECT_TRUE(Interface().Shown.empty());
    d.PicLibScroll->setValue(1);
    ASSERT_EQ(Interface().Shown.size(), 1u);
    EXPECT_NE(Interface().Shown[0].find("broken.bmp is not a picture"), std::string::npos) << Interface().Shown[0];
    EXPECT_TRUE(d.PicGroup->title().isEmpty());
    EXPECT_TRUE(d.ExampleText().isEmpty());
    d.PicLibScroll->setValue(0);
    EXPECT_EQ(d.PicGroup->title(), QStringLiteral("Good"));
    std::filesystem::remove(pics + "GONE.TOC");
    d.PicLibBox->setCurrentIndex(d.PicLibBox->findText(QStringLiteral("GONE")));
    d.PicLibBoxChange();
    EXPECT_EQ(d.PicGroup->title(), QStringLiteral("Good"));
    EXPECT_EQ(d.Ids[2]->text(), QStringLiteral("the plant"));
  }
  kov::Program.ProgramDir = programDir;
}

// The fourth identification line of a picture library comes from whoever
// wrote the library: a click opens a web or mail address only after the
// person agrees, and a file, a program or anything else is never handed to
// the desktop.
TEST_F(FunctionInfoTest, TheLibraryLinkAsksFirstAndOpensOnlyAddresses) {
  kov::TFuncInfoDlg d;
  std::vector<std::string> asked, opened;
  bool answer = false;
  kov::MacroTestSeams().AskOpenLibraryLink = [&](const std::string& q) {
    asked.push_back(q);
    return answer;
  };
  kov::MacroTestSeams().OpenLibraryLink = [&](const std::string& a) { opened.push_back(a); };
  struct Case {
    const char* line;
    bool yes;
    const char* question;  // "" when nothing is asked
    const char* opened;    // "" when nothing is opened
  } cases[] = {
      {"https://pumps.example.com/lib", false, "Open https://pumps.example.com/lib ?", ""},
      {"  https://pumps.example.com/lib ", true, "Open https://pumps.example.com/lib ?", "https://pumps.example.com/lib"},
      {"MAILTO:pumps@example.com", true, "Open MAILTO:pumps@example.com ?", "MAILTO:pumps@example.com"},
      {"file:///usr/bin/xterm", true, "", ""},
      {"/tmp/run:me.sh", true, "", ""},
      {"C:\\tools\\setup.exe", true, "", ""},
      {"javascript:alert(1)", true, "", ""},
      {"http://a.example.com/x http://b.example.com", true, "", ""},
  };
  for (const Case& c : cases) {
    asked.clear();
    opened.clear();
    answer = c.yes;
    d.Ids[3]->setText(QString::fromStdString(c.line));
    d.ID4Click();
    EXPECT_EQ(asked.empty() ? std::string() : asked[0], std::string(c.question)) << c.line;
    EXPECT_EQ(opened.empty() ? std::string() : opened[0], std::string(c.opened)) << c.line;
    EXPECT_LE(opened.size(), 1u) << c.line;
  }
  kov::MacroTestSeams().AskOpenLibraryLink = nullptr;
  kov::MacroTestSeams().OpenLibraryLink = nullptr;
}

// A value table with a help file of its own offers "&Help" in place of Auto
// Load; the next library chosen without one offers Auto Load again.
TEST_F(FunctionInfoTest, AutoLoadComesBackAfterAValueTableWithItsOwnHelp) {
  kovtest::TTempFolder folder("funcinfo_value_help");
  const std::string tables = folder.Dir() + "USERLIB/TABLES/";
  std::filesystem::create_directories(tables);
  for (const char* name : {"helped", "plain"}) {
    std::ofstream(tables + name + ".csv") << "\"Steel\"\t7850\t50\n\"Lead\"\t11340\t35\n";
    std::ofstream(tables + name + ".TOC") << "rho_" << name << "\n2\n\n\n\n\n" << name << ".csv\n1\n2\n3\n";
  }
  std::ofstream(tables + "helped.chm") << "help";
  const std::string programDir = kov::Program.ProgramDir;
  kov::Program.ProgramDir = folder.Dir();
  {
    kov::TFuncInfoDlg d;
    d.AutoLoadAvailable = true;
    struct Step {
      const char* library;
      bool autoLoad;
    } steps[] = {{"plain", true}, {"helped", false}, {"plain", true}};
    for (const Step& s : steps) {
      d.PicLibBox->setCurrentIndex(d.PicLibBox->findText(QString::fromLatin1(s.library)));
      if (d.CurrentCategory != 6) d.SelectCategory(6);
      else d.PicLibBoxChange();
      EXPECT_EQ(d.GridList->rowCount(), 3) << s.library;
      EXPECT_EQ(d.ListFuncHelp->isVisibleTo(&d), !s.autoLoad) << s.library;
      EXPECT_EQ(d.AutoLoadBtn->isVisibleTo(&d), s.autoLoad) << s.library;
    }
  }
  kov::Program.ProgramDir = programDir;
}

}  // namespace
}  // namespace kovtest
