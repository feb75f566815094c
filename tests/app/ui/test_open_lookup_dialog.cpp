// Tables > Open Lookup Table: several files at once, and the switch "Read
// with format specification" that has a text file read through a format
// file of fixed-width columns.
#include <gtest/gtest.h>

#include <QCheckBox>

#include <filesystem>
#include <fstream>
#include <vector>

#include "FrameTest.h"
#include "TestTempFolder.h"
#include "app/ui/OpenLookupDialog.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"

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

}  // namespace
