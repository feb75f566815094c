// The drop-down lists of the diagram's string inputs: an owner-drawn list
// draws its lines formatted and is as wide as they are drawn, on screen and
// in pictures; a list with a strings file reads it again when it drops down.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "FrameTest.h"
#include "RecordingCanvas.h"
#include "core/TextUtil.h"
#include "platform/TextCodec.h"
#include "diagram/DiagramDropDowns.h"
#include "diagram/DiagramModel.h"
#include "diagram/ui/DiagramForm.h"
#include "diagram/ui/DiagramInputEditor.h"
#include "diagram/ui/DiagramTextPaint.h"

using namespace kov;
namespace fs = std::filesystem;

namespace {

class DiagramDropDownTest : public kovtest::FrameTest {
 protected:
  void TearDown() override {
    std::error_code ec;
    fs::current_path(cwd_, ec);  // finding a strings file makes its folder current
    Diagram().Clear();
    kovtest::FrameTest::TearDown();
  }
  // A string input s$ shown as a list of Lines, in the run-mode window.
  TDropDown* ListOf(const std::vector<std::string>& lines, bool ownerDraw, const std::string& stringsFile = {}) {
    Type("t$ = s$\n");
    Trigger("CheckFormat1");
    const int s = VarNo("s$");
    if (s <= 0) return nullptr;
    TDiagramTextRec& in = Diagram().NewText("", dkInput, 0);
    in.VarIndex = static_cast<int16_t>(s);
    in.HasDropDown = true;
    in.OwnerDraw = ownerDraw ? 1 : 0;
    in.ShowName = 0;
    in.DropDownStrings = lines;
    in.DropDownIndex = 0;
    if (!stringsFile.empty()) in.StringsFile = static_cast<int16_t>(AddStringConstant(stringsFile));
    Trigger("DiagramWindow1");
    TDiagramForm* form = DiagramForm();
    if (!form) return nullptr;
    form->Surface()->grab();
    return form->Inputs().DropDownOf(0);
  }
  static std::vector<std::string> Lines(const TDropDown& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.count(); ++i) out.push_back(ToEngineText(list.itemText(i)));
    return out;
  }
  static void Write(const std::string& file, const std::string& text, int minutesAgo) {
    std::ofstream(file, std::ios::binary) << text;
    fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::minutes(minutesAgo));
  }
  fs::path cwd_ = fs::current_path();
};

}  // namespace

TEST_F(DiagramDropDownTest, OwnerDrawnListIsAsWideAsItsFormattedLines) {
  TDropDown* list = ListOf({"T_in//T_in=300", "x"}, true);
  ASSERT_NE(list, nullptr);
  const TDiagramTextRec& item = Diagram().Texts[0];
  const TDiagramItemFonts fonts(item, 1.0);
  const int formatted = LayoutDropDownLine("T_in", fonts, item.FontSize, 1.0).Width;
  const int plain = QFontMetrics(list->font()).horizontalAdvance(QStringLiteral("T_in"));
  ASSERT_NE(formatted, plain + 2) << "the subscript is drawn smaller and without the underscore";
  EXPECT_EQ(list->LineWidth(0), formatted);
  EXPECT_EQ(list->width(), formatted + 28) << "the widest drawn line and 28";
  EXPECT_EQ(list->height(), fonts.Height() + 8);
  // The box draws the selected line as a subscript: "T" and "in" apart,
  // "in" lower and in a smaller font.
  TRecordingDevice device;
  {
    QPainter p(&device);
    list->DrawLine(p, QRect(0, 0, list->width(), list->LineHeight()), 0, false);
  }
  const auto& texts = device.Engine.Texts;
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].Text, QStringLiteral("T"));
  EXPECT_EQ(texts[1].Text, QStringLiteral("in"));
  EXPECT_GT(texts[1].Origin.y(), texts[0].Origin.y());
  EXPECT_LT(QFontMetrics(texts[1].Font).height(), QFontMetrics(texts[0].Font).height());
  // A plain list of the same line is as wide as its plain text.
  Diagram().Texts[0].OwnerDraw = 0;
  DiagramForm()->Surface()->grab();
  EXPECT_EQ(list->width(), QFontMetrics(list->font()).horizontalAdvance(QStringLiteral("T_in//T_in=300")) + 28);
}

TEST_F(DiagramDropDownTest, PictureDrawsTheSelectedOwnerDrawnLineFormatted) {
  TDropDown* list = ListOf({"T_in//T_in=300"}, true);
  ASSERT_NE(list, nullptr);
  TRecordingDevice device;
  TDiagramPaintContext picture;
  picture.ToPicture = true;
  {
    QPainter p(&device);
    DrawTextItem(*DiagramForm(), p, 0, picture);
  }
  std::vector<QString> texts;
  for (const auto& t : device.Engine.Texts) texts.push_back(t.Text);
  EXPECT_EQ(texts, (std::vector<QString>{QStringLiteral("T"), QStringLiteral("in")}));
  EXPECT_TRUE(device.Engine.Rects.empty()) << "a picture draws the line without its frame";
  // On paper the box is framed.
  TRecordingDevice paper;
  TDiagramPaintContext printing;
  printing.Printing = true;
  {
    QPainter p(&paper);
    DrawTextItem(*DiagramForm(), p, 0, printing);
  }
  EXPECT_EQ(paper.Engine.Rects.size(), 1u);
}

TEST_F(DiagramDropDownTest, StringsFileIsReadAgainWhenTheListDropsDown) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string file = dir.filePath(QStringLiteral("fluids.txt")).toStdString();
  Write(file, "Water\nAir\n", 10);
  TDropDown* list = ListOf({"Water", "Air"}, false, file);
  ASSERT_NE(list, nullptr);
  list->setCurrentIndex(1);  // Air
  list->showPopup();
  list->hidePopup();
  EXPECT_EQ(Lines(*list), (std::vector<std::string>{"Water", "Air"}));
  // The file changes between two drop-downs: the new lines, Air kept.
  Write(file, "Nitrogen\n'Air'\nSteam\n", 5);
  list->showPopup();
  list->hidePopup();
  EXPECT_EQ(Lines(*list), (std::vector<std::string>{"Nitrogen", "Air", "Steam"}));
  EXPECT_EQ(list->currentIndex(), 1);
  EXPECT_EQ(Diagram().Texts[0].DropDownStrings, Lines(*list));
  EXPECT_EQ(Diagram().Texts[0].Text, "Air");
  // The file goes away: the lines stay and the item forgets the file.
  fs::remove(file);
  list->showPopup();
  list->hidePopup();
  EXPECT_EQ(Lines(*list), (std::vector<std::string>{"Nitrogen", "Air", "Steam"}));
  EXPECT_EQ(Diagram().Texts[0].StringsFile, 0);
}
