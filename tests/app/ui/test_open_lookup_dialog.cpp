// Tables > Open Lookup Table: several files at once, and the switch "Read
// with format specification" that has a text file read through a format
// file of fixed-width columns.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTabBar>

#include <filesystem>
#include <fstream>
#include <vector>

#include "FrameTest.h"
#include "TestTempFolder.h"
#include "app/ui/OpenLookupDialog.h"
#include "tables/TableFiles.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "tables/ui/TableWindow.h"

using namespace kov;

namespace {

TEST(OpenLookupDialog, TheSwitchReachesItsFlagAndTheDialogTakesSeveralFiles) {
  bool readWithFormat = true;  // the dialog starts with it off
  TMyOpenLookupDialog dlg(readWithFormat, QStringLiteral("Open Lookup Table"),
                          QStringLiteral("KOV Lookup files (*.LKT *.lkt);;All types (*)"));
  EXPECT_FALSE(readWithFormat);
  ASSERT_NE(dlg.FormatBox(), nullptr);
  EXPECT_EQ(dlg.FormatBox()->text(), QStringLiteral("Read with format specification"));
  EXPECT_EQ(dlg.fileMode(), QFileDialog::ExistingFiles);
  dlg.FormatBox()->setChecked(true);
  EXPECT_TRUE(readWithFormat);
  dlg.FormatBox()->setChecked(false);
  EXPECT_FALSE(readWithFormat);
}

TEST(OpenLookupDialog, EveryFileButABinaryLookupFileIsOfferedAFormatFile) {
  struct Case {
    const char* name;
    bool offered;
  } const cases[] = {
      {"/data/steam.LKT", false}, {"/data/steam.lkt", false}, {"/data/gauges.dat", true},
      {"/data/gauges.txt", true}, {"/data/gauges.csv", true},  {"/data.d/gauges", true},
  };
  for (const Case& c : cases) EXPECT_EQ(TakesFormatFile(c.name), c.offered) << c.name;
}

class OpenLookupFrame : public kovtest::FrameTest {
 protected:
  void TearDown() override {
    FrameTest::TearDown();
    Tables.Reset();
  }
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
    return (dir / name).string();
  }
  // Opens Files through the command with the switch at Format, giving
  // FormatFile to the format-file question; the requests are kept.
  void Open(const std::vector<std::string>& files, bool format, const std::string& formatFile) {
    requests.clear();
    frame->ChooseFiles = [&, files, format, formatFile](const TFileRequest& r) -> QStringList {
      requests.push_back(r.Title.toStdString());
      if (r.ReadWithFormat) {
        *r.ReadWithFormat = format;
        QStringList out;
        for (const std::string& f : files) out << QString::fromStdString(f);
        return out;
      }
      return formatFile.empty() ? QStringList() : QStringList{QString::fromStdString(formatFile)};
    };
    Trigger("OpenLookupTable1");
  }
  static TTableForm* Form() { return Tables.TableForms[tkLookup].get(); }
  static Extended Cell(int32_t row, int32_t col) {
    TTableColumn* c = Form() ? Form()->theDataLink(col) : nullptr;
    return c && row < static_cast<int32_t>(c->Values.size()) ? c->Values[row] : -12345;
  }
  std::vector<std::string> requests;
  kovtest::TTempFolder dir{"openlookup"};
};

TEST_F(OpenLookupFrame, ATextFileIsReadWithTheFormatFileOnlyWhenTheSwitchIsOn) {
  // Two fields of three characters each, nothing between them.
  const std::string data = Write("gauges.dat", "123456\r\n789012\r\n");
  const std::string format = Write("gauges.fmt", "/ pressure and flow\r\n1-3\tF0\tp\t[bar]\r\n4-6\tF0\tm\r\n");

  Open({data}, false, format);
  EXPECT_EQ(requests, std::vector<std::string>{"Open Lookup Table"});
  ASSERT_NE(Form(), nullptr);
  EXPECT_EQ(Tables.TableCols[tkLookup], 1);
  EXPECT_EQ(Cell(1, 1), 123456);
  EXPECT_EQ(Cell(2, 1), 789012);

  Open({data}, true, format);
  EXPECT_EQ(requests, (std::vector<std::string>{"Open Lookup Table", "Select Format File"}));
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(Tables.TableCols[tkLookup], 2);
  EXPECT_EQ(Cell(1, 1), 123);
  EXPECT_EQ(Cell(1, 2), 456);
  EXPECT_EQ(Cell(2, 1), 789);
  EXPECT_EQ(Cell(2, 2), 12);
  EXPECT_EQ(Form()->theDataLink(1)->Header, "p\r[bar]");
  // The table of the same name was replaced, not added.
  EXPECT_EQ(Tables.TableLists[tkLookup].size(), 1u);

  // The switch on, the format file question cancelled: the file is read as
  // plain text.
  Open({data}, true, "");
  EXPECT_EQ(Tables.TableCols[tkLookup], 1);
  EXPECT_EQ(Cell(1, 1), 123456);
}

TEST_F(OpenLookupFrame, SeveralFilesAreReadEachIntoItsTabAndABinaryFileIsNeverAskedForAFormat) {
  const std::string a = Write("first.txt", "2 2\r\n1 2\r\n3 4\r\n");
  const std::string b = Write("second.csv", "5,6\r\n7,8\r\n");
  Open({a, b}, true, "");
  // Both are text files: each was offered a format file.
  EXPECT_EQ(requests,
            (std::vector<std::string>{"Open Lookup Table", "Select Format File", "Select Format File"}));
  ASSERT_NE(Form(), nullptr);
  ASSERT_EQ(Tables.TableLists[tkLookup].size(), 2u);
  EXPECT_EQ(Tables.TableLists[tkLookup][0]->Name, "first");
  EXPECT_EQ(Tables.TableLists[tkLookup][1]->Name, "second");
  EXPECT_FALSE(Workspace.DocumentSaved);
}

// A file read comes up in the Lookup window at once: the window is made and
// shown when there was none, and an open window gets the new tab, current,
// with its grid showing that table.
TEST_F(OpenLookupFrame, TheLookupWindowShowsTheTableJustRead) {
  const std::string a = Write("first.csv", "1,2\r\n3,4\r\n");
  const std::string b = Write("second.csv", "5,6,7\r\n");
  struct Step {
    const std::string& file;
    int tabs;
    const char* current;
    int rows, cols;
  } const steps[] = {{a, 1, "first", 2, 2}, {b, 2, "second", 1, 3}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.current);
    Open({s.file}, false, "");
    ASSERT_EQ(kov::Run.ErrorCode, 0);
    TTableWindow* w = TableWindowOfKind(tkLookup);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    ASSERT_NE(w->TabBar(), nullptr);
    EXPECT_EQ(w->TabBar()->count(), s.tabs);
    EXPECT_EQ(w->TabBar()->currentIndex(), s.tabs - 1);
    EXPECT_EQ(w->TabBar()->tabText(w->TabBar()->currentIndex()).toStdString(), s.current);
    EXPECT_EQ(w->Model(), Form());
    EXPECT_EQ(Form()->TableName, s.current);
    EXPECT_EQ(Tables.TableRows[tkLookup], s.rows);
    EXPECT_EQ(Tables.TableCols[tkLookup], s.cols);
  }
}

namespace {
TFileProblemAnswer problemReply;
}

// A file whose first row is not numbers asks how to read it. OK without a
// choice ends the read quietly (the user chose to); Cancel says the read was
// aborted. Neither is reported as an I/O failure, and no table is made.
TEST_F(OpenLookupFrame, AReadTheUserStoppedIsNotReportedAsAnIOError) {
  struct Case {
    const char* name;
    bool ok;
    const char* shown;  // "" when nothing may be shown
  } const cases[] = {
      {"plain.csv", true, ""},
      {"cancel.csv", false, "has been aborted"},
  };
  const TFileProblemDialog before = GetFileProblemDialog();
  SetFileProblemDialog([](const std::string&, TFileProblemAnswer& a) { a = problemReply; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    problemReply = TFileProblemAnswer{c.ok, 0, 1, false};
    Interface().Shown.clear();
    Open({Write(c.name, "a,1\r\n")}, false, "");
    const std::vector<std::string>& shown = Interface().Shown;
    for (const std::string& text : shown) EXPECT_EQ(text.find("I/O error"), std::string::npos) << text;
    if (*c.shown) {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_NE(shown[0].find(c.shown), std::string::npos) << shown[0];
    } else {
      EXPECT_TRUE(shown.empty()) << shown.front();
    }
    EXPECT_EQ(Tables.TableLists[tkLookup].size(), 0u);
  }
  SetFileProblemDialog(before);
}


// A file the reader refuses shows the reader's own message with its
// parameters, never the text of an unexpected I/O error.
TEST_F(OpenLookupFrame, AFileThatDoesNotReadShowsItsOwnMessage) {
  struct Case {
    const char* name;
    const char* text;
    const char* format;  // format file text, "" for none
    const char* shown;
  } const cases[] = {
      // A size line asking for column lines the file does not have (153).
      {"short.txt", "2 -3\r\nF2 a\r\n", "", "error was encountered in reading a Lookup file"},
      // A format file whose column line lacks the TAB after the format (669).
      {"fields.dat", "123456\r\n", "1-3\tF0\r\n", "Syntax error in line 1 of"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Interface().Shown.clear();
    const std::string data = Write(c.name, c.text);
    const std::string format = *c.format ? Write("fields.fmt", c.format) : std::string();
    Open({data}, *c.format != 0, format);
    const std::vector<std::string>& shown = Interface().Shown;
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find(c.shown), std::string::npos) << shown[0];
    EXPECT_EQ(shown[0].find("I/O error"), std::string::npos) << shown[0];
    EXPECT_EQ(Tables.TableLists[tkLookup].size(), 0u);
  }
}

}  // namespace
