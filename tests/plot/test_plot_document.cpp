#include <gtest/gtest.h>

#include "core/Settings.h"
#include "core/UserInterface.h"
#include "plot/PlotDocument.h"
#include "plot/PlotModel.h"

namespace kov {
namespace {

int16_t I16At(const std::vector<uint8_t>& b, size_t at) { return static_cast<int16_t>(b[at] | b[at + 1] << 8); }
int32_t I32At(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24);
}

class PlotDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Plots.Reset();
    Settings.Preferences = TPreferencesRec();
  }
  void TearDown() override { Plots.Reset(); }

  static TPlotCurveRec Curve(int16_t number, std::vector<Extended> x, std::vector<Extended> y) {
    TPlotCurveRec c;
    c.CurveNumber = number;
    c.SetPoints(std::move(x), std::move(y));
    return c;
  }
  static std::vector<uint8_t> Section(bool legacy) {
    TByteWriter w;
    WritePlotSection(w, legacy);
    return w.Data;
  }
};

TEST_F(PlotDocumentTest, ADamagedPlotIsDroppedAndTheOnesBeforeItKept) {
  for (int k = 0; k < 2; ++k) {
    TPlotRec& p = CreateMPRPtr();
    p.Settings.Curves.push_back(Curve(1, {1, 2}, {3, 4}));
    NewText(k + 1, "label", 0, 0, 0, 0, 0, 0, 0);
  }
  const std::vector<uint8_t> b = Section(false);
  TByteReader whole(b);
  int failed = -1;
  ASSERT_TRUE(ReadPlotSection(whole, 8.1334L, true, failed));
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(whole.Remaining(), 0u);
  EXPECT_EQ(Plots.Count(), 2);
  // One plot block: the count, the curve (size, record, values), the texts,
  // no objects, the settings.
  const size_t block = 2 + 4 + 524 + 40 + 2 + 2 * 152 + 2 + 4 + 423;
  ASSERT_EQ(b.size(), 2 + 2 * block);
  for (size_t cut = 0; cut < b.size(); cut += 37) {
    TByteReader r(b.data(), cut);
    ASSERT_FALSE(ReadPlotSection(r, 8.1334L, true, failed)) << cut;
    EXPECT_EQ(Plots.Count(), cut < 2 + block ? 0 : 1) << cut;
    EXPECT_EQ(failed, cut < 2 + block ? 1 : 2) << cut;
  }
}

TEST_F(PlotDocumentTest, TextsAreStoredInPiecesWithATitleRecordLast) {
  TPlotRec& p = CreateMPRPtr();
  p.PlotName = "Cycle";
  p.Settings.ScaleVariables = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  p.Settings.Curves.push_back(Curve(1, {1, 2}, {3, 4}));
  std::string text;
  for (int i = 0; i < 300; ++i) text += static_cast<char>('a' + i % 26);
  NewText(1, text, 0, 0, 0, 0, 0, 0, 0);
  const std::vector<uint8_t> b = Section(false);
  const size_t texts = 2 + 2 + 4 + 524 + 40;
  EXPECT_EQ(I16At(b, texts), 4);  // three pieces and the title
  const size_t first = texts + 2, second = first + 152, third = second + 152, title = third + 152;
  EXPECT_EQ(b[first], 80);
  EXPECT_EQ(b[first + 122], 0);
  EXPECT_EQ(b[second + 122], 1);
  EXPECT_EQ(b[third], 80);
  EXPECT_EQ(b[third + 122], 1);
  EXPECT_EQ(b[title], 5);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[title + 1]), 5), "Cycle");
  EXPECT_EQ(I16At(b, title + 101), -99);
  EXPECT_EQ(I16At(b, title + 81), 1);    // scale variable 1
  EXPECT_EQ(I16At(b, title + 99), 8);    // 8
  EXPECT_EQ(I16At(b, title + 103), 9);   // 9
  EXPECT_EQ(I16At(b, title + 107), 11);  // 11
  EXPECT_EQ(I16At(b, title + 113), 12);  // 12
  EXPECT_EQ(b[title + 127], 0);          // every other byte 0
  TByteReader r(b);
  int failed = 0;
  ASSERT_TRUE(ReadPlotSection(r, 8.1334L, true, failed));
  const TPlotRec& back = *Plots.Plot(1);
  EXPECT_EQ(back.PlotName, "Cycle");
  EXPECT_EQ(back.Settings.ScaleVariables, p.Settings.ScaleVariables);
  ASSERT_EQ(back.TextItems.size(), 1u);
  EXPECT_EQ(back.TextItems[0].Text, text.substr(0, 240));
}

TEST_F(PlotDocumentTest, ErrorBarEntriesOfParametricCurvesHaveNoSizeWord) {
  for (int16_t kind : {TableKindParametric, TableKindLookup}) {
    Plots.Reset();
    TPlotRec& p = CreateMPRPtr();
    TPlotCurveRec c = Curve(1, {1, 2}, {3, 4});
    c.TableKind = kind;
    c.ErrorBars[AxisY] = 1;
    c.PlusErrorKind[AxisY] = 3;
    c.PlusErrors[AxisY] = {0.5L, 0.25L};
    p.Settings.Curves.push_back(c);
    const std::vector<uint8_t> b = Section(false);
    EXPECT_EQ(I16At(b, 2), 2) << kind;  // the curve and its error bars
    const size_t bar = 2 + 2 + 4 + 524 + 40;
    const size_t record = kind == TableKindParametric ? bar : bar + 4;
    if (kind != TableKindParametric) {
      EXPECT_EQ(I32At(b, bar), 524);
    }
    EXPECT_EQ(I16At(b, record + 153), -1) << kind;  // the curve number negated
    EXPECT_EQ(I16At(b, record + 169), 0);
    EXPECT_EQ(ReadExtended(&b[record + 524]), 0);        // no X errors: zeros
    EXPECT_EQ(ReadExtended(&b[record + 524 + 20]), 0.5L);  // the Y errors
    TByteReader r(b);
    int failed = 0;
    ASSERT_TRUE(ReadPlotSection(r, 8.1334L, true, failed)) << kind;
    EXPECT_EQ(Plots.Plot(1)->Settings.Curves[0].PlusErrors[AxisY], c.PlusErrors[AxisY]);
    EXPECT_EQ(Plots.Plot(1)->Settings.Curves.size(), 1u);
  }
}

// The legacy layout: 180-byte curves without size words, 122-byte texts (a
// long text comes back as several items), 67-byte objects, 79 bytes of
// settings, no size word before the settings.
TEST_F(PlotDocumentTest, LegacyLayoutReadsBack) {
  TPlotRec& p = CreateMPRPtr();
  p.Settings.Curves.push_back(Curve(1, {1, 2, 3}, {4, 5, 6}));
  p.Settings.BorderColor = 4;
  NewText(1, std::string(100, 'q'), 0, 0, 0, 0, 0, 0, 0);
  AddLine(p.Objects).ObjRect = {1, 2, 30, 40};
  const std::vector<uint8_t> b = Section(true);
  EXPECT_EQ(b.size(), 2u + 2 + 180 + 60 + 2 + 3 * 122 + 2 + 67 + 79);
  TByteReader r(b);
  int failed = 0;
  ASSERT_TRUE(ReadPlotSection(r, 5.182L, true, failed));
  EXPECT_EQ(r.Remaining(), 0u);
  const TPlotRec& back = *Plots.Plot(1);
  EXPECT_EQ(back.Settings.Curves[0].YValues, (std::vector<Extended>{4, 5, 6}));
  ASSERT_EQ(back.TextItems.size(), 2u);
  EXPECT_EQ(back.TextItems[0].Text.size(), 80u);
  EXPECT_EQ(back.TextItems[1].Text.size(), 20u);
  ASSERT_EQ(back.Objects.size(), 1u);
  // An old file's layout had no tab strip above it: it moves down below it.
  EXPECT_EQ(back.Objects[0].ObjRect, (TSmallRect{1, 2 + PlotTabStripHeight, 30, 40 + PlotTabStripHeight}));
  EXPECT_EQ(back.Settings.BorderColor, 4);
  // Fields the old settings do not hold take the upgrade's values.
  EXPECT_EQ(back.Settings.WindowHeight, 300);
  EXPECT_EQ(back.Settings.WindowWidth, 400);
  EXPECT_EQ(back.Settings.AnimationSpeed, 50);
}

// A file of the oldest kind (no mode letter): one plot without a count,
// values as 48-bit reals padded to ten bytes, no objects, 79 bytes of
// settings; the plot is named after its first curve's columns.
TEST_F(PlotDocumentTest, OldestFilesHoldSixByteRealsAndNameThePlot) {
  TByteWriter w;
  w.I16(1);
  std::vector<uint8_t> curve(180, 0);
  curve[0] = 2;
  curve[149] = 1;  // parametric
  curve[68] = 1;
  curve[69] = 'x';
  curve[99] = 1;
  curve[100] = 'y';
  w.Bytes(curve.data(), curve.size());
  // Each array: N six-byte reals, then N four-byte words that carry nothing.
  for (const std::vector<Extended>& values : {std::vector<Extended>{1.5L, -2.0L}, std::vector<Extended>{10.0L, 0.25L}}) {
    for (Extended v : values) {
      uint8_t b[6];
      WriteReal48(b, v);
      w.Bytes(b, 6);
    }
    w.Zeros(8);
  }
  w.I16(1);
  w.Zeros(122);  // one text record
  std::vector<uint8_t> settings(79, 0);
  settings[0] = 100;  // PlotRect.Left
  w.Bytes(settings.data(), settings.size());
  TByteReader r(w.Data);
  int failed = 0;
  ASSERT_TRUE(ReadPlotSection(r, 3.5L, false, failed));
  EXPECT_EQ(r.Remaining(), 0u);
  ASSERT_EQ(Plots.Count(), 1);
  const TPlotRec& p = *Plots.Plot(1);
  const TPlotCurveRec& c = p.Settings.Curves[0];
  EXPECT_EQ(c.XValues, (std::vector<Extended>{1.5L, -2.0L}));
  EXPECT_EQ(c.YValues, (std::vector<Extended>{10.0L, 0.25L}));
  EXPECT_NEAR(static_cast<double>(c.PropertyValue), -999.9, 1e-9);
  EXPECT_EQ(c.SymbolSize, 6);
  EXPECT_EQ(p.PlotName, "y vs x");
  EXPECT_EQ(p.Settings.PropertyPlotFluid, -1);
  EXPECT_EQ(p.FrameLeft, 100);
  EXPECT_EQ(p.Settings.ToolBarVisible, 1);
  ASSERT_EQ(p.TextItems.size(), 1u);
  EXPECT_EQ(p.TextItems[0].TextRect, (TSmallRect{240, 280 + PlotTabStripHeight, 999, 999 + PlotTabStripHeight}));
}

// A plot of the oldest versions: its curves (509-byte records) are kept, the
// rest of the plot is not read, and the user is told so.
TEST_F(PlotDocumentTest, OldestVersionPlotKeepsItsCurvesAndSaysTheRestWasNotRead) {
  TByteWriter w;
  w.I16(1);
  std::vector<uint8_t> curve(509, 0);
  curve[0] = 1;
  w.Bytes(curve.data(), curve.size());
  for (Extended v : {Extended(3), Extended(7)}) {
    uint8_t b[6];
    WriteReal48(b, v);
    w.Bytes(b, 6);
    w.Zeros(4);
  }
  HeadlessUI().Shown.clear();
  TByteReader r(w.Data);
  int failed = 0;
  ASSERT_TRUE(ReadPlotSection(r, 2.5L, false, failed));
  EXPECT_EQ(failed, 0);
  ASSERT_EQ(Plots.Count(), 1);
  ASSERT_EQ(Plots.Plot(1)->Settings.Curves.size(), 1u);
  EXPECT_EQ(Plots.Plot(1)->Settings.Curves[0].YValues, (std::vector<Extended>{7}));
  ASSERT_EQ(HeadlessUI().Shown.size(), 1u);
  EXPECT_NE(HeadlessUI().Shown[0].find("The plot from this old version of "), std::string::npos);
  EXPECT_NE(HeadlessUI().Shown[0].find(" was not read."), std::string::npos);
}

TEST_F(PlotDocumentTest, CurvesOnOneAxisShareTheFirstCurvesScale) {
  TCurveChain chain(4);
  chain[0].ScaleMax[AxisY] = 10;
  chain[1].ScaleMax[AxisY] = 20;
  chain[2].YSide = 2;
  chain[2].ScaleMax[AxisY] = 30;
  chain[3].YSide = 7;  // out of range: the left axis
  chain[3].ScaleMax[AxisY] = 40;
  UnifyCurveAxes(chain);
  EXPECT_EQ(chain[1].ScaleMax[AxisY], 10);
  EXPECT_EQ(chain[2].ScaleMax[AxisY], 30);
  EXPECT_EQ(chain[3].YSide, 1);
  EXPECT_EQ(chain[3].ScaleMax[AxisY], 10);
}

}  // namespace
}  // namespace kov
