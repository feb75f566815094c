/*
 * Checks the byte layout of the plot records (settings block, text item, drawing object and
 * curve), the six-byte real and the colour value. Each layout test fills a record, writes it,
 * asserts the size, checks chosen fields at fixed offsets, then reads the bytes back and writes
 * them again. The offset checks are needed because a writer and reader that swapped the same two
 * fields would still agree with each other. A last test covers how a curve counts its points.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "plot/PlotRecords.h"

namespace kov {
namespace {

// The cast to int16_t restores the sign: bytes F9 FF combine to 0xFFF9, which is -7. Nothing
// checks the range, so both bytes must lie inside the buffer.
int16_t I16At(const std::vector<uint8_t>& b, size_t at) { return static_cast<int16_t>(b[at] | b[at + 1] << 8); }
int32_t I32At(const std::vector<uint8_t>& b, size_t at) {
  // The top byte is widened to uint32_t first, since a byte promotes to int and a value of 0x80 or
  // more shifted by 24 would reach the sign bit.
  return static_cast<int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24);
}
// Reads a length byte and that many characters; bytes after them are ignored, so padding does not
// affect a comparison.
std::string StrAt(const std::vector<uint8_t>& b, size_t at) {
  return std::string(reinterpret_cast<const char*>(&b[at + 1]), b[at]);
}
float SingleAt(const std::vector<uint8_t>& b, size_t at) {
  float f;
  // Copied rather than read through a float pointer, because the singles sit at odd offsets such
  // as 95 and 109.
  std::memcpy(&f, &b[at], 4);
  return f;
}

TEST(PlotRecords, Real48OfTheOldestFormat) {
  uint8_t b[6];
  WriteReal48(b, -999);
  // 999 = 1.951171875 x 2^9, so the exponent byte is 129 + 9 = 138 = 0x8A. The fraction
  // 0.951171875 x 128 = 121.75 gives 0x79 and, one byte below, 0xC0. The sign is the top bit of
  // the last byte: 0x79 + 0x80 = 0xF9.
  const uint8_t minus999[] = {0x8A, 0x00, 0x00, 0x00, 0xC0, 0xF9};
  EXPECT_EQ(0, std::memcmp(b, minus999, 6));
  EXPECT_EQ(ReadReal48(minus999), -999.0L);
  // 1 = 1.0 x 2^0: exponent byte 129, fraction 0; 0.5 one below; 0 all zero.
  struct Case { Extended Value; uint8_t Bytes[6]; };
  const Case cases[] = {{1, {0x81, 0, 0, 0, 0, 0}},
                        {0.5L, {0x80, 0, 0, 0, 0, 0}},
                        {-2, {0x82, 0, 0, 0, 0, 0x80}},
                        {0, {0, 0, 0, 0, 0, 0}},
                        {3, {0x82, 0, 0, 0, 0, 0x40}}};
  for (const Case& c : cases) {
    WriteReal48(b, c.Value);
    EXPECT_EQ(0, std::memcmp(b, c.Bytes, 6)) << static_cast<double>(c.Value);
    EXPECT_EQ(ReadReal48(c.Bytes), c.Value);
  }
  // Other values to 39 bits of fraction.
  for (Extended v : {0.1L, -273.15L, 6.02214e23L, 1.0e-30L}) {
    WriteReal48(b, v);
    // The ratio makes the bound relative, so 1e-30 and 6e23 are held to the same precision. One
    // step of the last fraction bit is 2^-39, at most about 1.8e-12 of the value.
    EXPECT_NEAR(static_cast<double>(ReadReal48(b) / v), 1.0, 4e-12) << static_cast<double>(v);
  }
  // Out of range: held at the largest magnitude, or 0 when too small.
  WriteReal48(b, 1e60L);
  EXPECT_EQ(b[0], 0xFF);
  // Exponent byte 255 alone means 2^126, about 8.5e37, so passing 1e38 needs a large fraction as
  // well.
  EXPECT_GT(ReadReal48(b), 1e38L);
  WriteReal48(b, 1e-60L);
  EXPECT_EQ(ReadReal48(b), 0);
}

TEST(PlotRecords, ColourValuesAreStoredBlueGreenRed) {
  EXPECT_EQ(RGBToColorValue(0xFF0000), 0x0000FFu);  // red
  EXPECT_EQ(ColorValueToRGB(0x0000FF), 0xFF0000u);
  EXPECT_EQ(ColorValueToRGB(RGBToColorValue(0x123456)), 0x123456u);
  EXPECT_EQ(ColorValueToRGB(ColorValueButtonFace), 0xF0F0F0u);
}

// Fills the settings with varied values, some negative, so that a shifted field shows in the
// bytes. The loops start at index 1, matching the offsets checked later; element 0 keeps its
// default.
TPlotSettingsRec SampleSettings() {
  TPlotSettingsRec s;
  s.PlotRect = {100, 30, 635, 386};
  s.PixelsPerInchX = 96;
  s.PixelsPerInchY = 97;
  s.PropertyPlotFluid = 5;
  s.AutoScale = {1, 0, 1, 0};
  s.BackgroundWhite = 1;
  s.AxisColor = {1, 2, 3, 4};
  s.AxisStyle = {5, 6, 7, 1};
  s.AxisFont = {2, 3, 4, 5};
  s.AxisSize = {-8, 9, 10, 11};
  s.BorderColor = 12;
  s.BorderThick = 1;
  s.Reserved55 = 1;
  s.MajorTickSize = -7;
  s.MinorTickSize = 4;
  s.GridLineType = 1;
  s.GridColor = 14;
  s.ToolBarLeft = 655;
  s.ToolBarTop = 30;
  s.PropertyUnits = 2;
  s.TabOption = 1;
  s.PrintDescription = 1;
  s.ColorBandLegend = 1;
  s.ToolBarVisible = 1;
  s.Description = "efficiency against pressure ratio";
  for (int i = 1; i <= 11; ++i) s.View3DOptions[i] = static_cast<uint8_t>(i & 1);
  s.AxisReversed = {0, 1, 0, 1};
  s.TimeSequence = 2;
  s.WindowHeight = 486;
  s.WindowWidth = 730;
  s.AxisShift = {1, -2, 3, -4};
  for (int i = 1; i <= 9; ++i) s.View3DValues[i] = 1000 * i + i;
  s.AxisTextAngle = {0, 45, 90, 0};
  s.AnimationSpeed = 50;
  s.AnimatePanelLeft = 11;
  s.AnimatePanelTop = 12;
  s.TabColor = ColorValueButtonFace;
  for (int i = 1; i <= 12; ++i) s.ScaleVariables[i] = static_cast<int16_t>(i * 3);
  return s;
}

TEST(PlotRecords, SettingsBlockLayoutAndRoundTrip) {
  const TPlotSettingsRec s = SampleSettings();
  TByteWriter w;
  WritePlotSettings(w, s);
  ASSERT_EQ(w.Size(), 423u);
  TByteWriter whole;
  // The third argument appends the twelve ScaleVariables at two bytes each: 423 + 24 = 447.
  // Element i therefore lies at 423 + 2(i - 1), the twelfth at 445.
  WritePlotSettings(whole, s, true);
  ASSERT_EQ(whole.Size(), 447u);
  const std::vector<uint8_t>& b = whole.Data;
  EXPECT_EQ(I16At(b, 0), 100);
  EXPECT_EQ(I16At(b, 6), 386);
  EXPECT_EQ(b[14], 1);
  EXPECT_EQ(I16At(b, 44), -8);      // AxisSize of the top axis
  EXPECT_EQ(b[54], 1);              // BorderThick
  EXPECT_EQ(I16At(b, 57), -7);      // MajorTickSize after the odd byte
  EXPECT_EQ(b[70], 1);              // TabOption
  EXPECT_EQ(I32At(b, 73), 0);       // no curves
  EXPECT_EQ(StrAt(b, 81), s.Description);
  EXPECT_EQ(b[342], 0);             // View3DOptions[2]
  EXPECT_EQ(b[341], 1);             // View3DOptions[1]
  EXPECT_EQ(b[356], 2);             // TimeSequence
  EXPECT_EQ(I16At(b, 359), 730);    // WindowWidth
  // Nine four-byte values from 369 end at 405, where the angles begin, so the second angle is at
  // 407.
  EXPECT_EQ(I32At(b, 369), 1001);   // View3DValues[1]
  EXPECT_EQ(I16At(b, 407), 45);     // AxisTextAngle of the bottom axis
  EXPECT_EQ(I16At(b, 413), 50);     // AnimationSpeed
  EXPECT_EQ(static_cast<uint32_t>(I32At(b, 419)), ColorValueButtonFace);
  EXPECT_EQ(I16At(b, 423), 3);      // ScaleVariables[1]
  EXPECT_EQ(I16At(b, 445), 36);     // ScaleVariables[12]

  TPlotSettingsRec back;
  TByteReader r(b);
  ReadPlotSettings(r, back, true);
  EXPECT_FALSE(r.Failed());
  // Writing the record again compares all 447 bytes at once. A field the reader skipped would keep
  // its default and show wherever the sample differs from that default.
  TByteWriter again;
  WritePlotSettings(again, back, true);
  EXPECT_EQ(again.Data, b);

  // An older, shorter block keeps the fields it does not hold.
  TPlotSettingsRec older;
  // The buffer holds 730 for WindowWidth, so a surviving 999 shows that reading stopped before it.
  // The old size ends after ToolBarVisible but before Description, whose text is also in the
  // buffer.
  older.WindowWidth = 999;
  ReadPlotSettingsPrefix(b.data(), PlotSettingsOldSize, older);
  EXPECT_EQ(older.PlotRect, s.PlotRect);
  EXPECT_EQ(older.ToolBarVisible, 1);
  EXPECT_EQ(older.WindowWidth, 999);
  EXPECT_TRUE(older.Description.empty());
}

TEST(PlotRecords, TextItemLayoutAndRoundTrip) {
  TPlotTextRec t;
  t.StoredChunk = "Pressure ratio";
  t.TextRect = {10, 20, 999, 999};
  t.HomeRect = {10, 20, 999, 999};
  t.LegendCurve = 2;
  t.TextColor = 3;
  t.TextSize = 12;
  t.TextFont = 1;
  t.DisplayState = -1.0f;
  t.TextStyle = StyleBold | StyleItalic;
  t.Opaque = 1;
  t.Framed = 1;
  t.Orientation = 2;
  t.Angle = 30;
  t.ChunkFollows = 1;
  t.AutoUpdateValue = 1;
  t.VariableIndex = 7;
  t.AxisTitleMark = 4;
  t.VerticalExtent = 80;
  t.FrameNumber = -3;
  t.PointNumber = 5;
  t.PointOffsetX = -6;
  t.PointOffsetY = 9;
  t.Text = "\\sD\\ p  [kPa]";
  TByteWriter w;
  WritePlotText(w, t);
  ASSERT_EQ(w.Size(), 408u);
  TByteWriter head;
  // The head leaves out the full text. That text adds a length byte and room for 255 characters:
  // 152 + 256 = 408.
  WritePlotTextStored(head, t);
  ASSERT_EQ(head.Size(), 152u);
  const std::vector<uint8_t>& b = w.Data;
  EXPECT_EQ(StrAt(b, 0), "Pressure ratio");
  EXPECT_EQ(I16At(b, 85), 999);   // TextRect.Right
  EXPECT_EQ(I16At(b, 101), 2);    // LegendCurve
  EXPECT_EQ(SingleAt(b, 109), -1.0f);
  EXPECT_EQ(I16At(b, 113), 3);
  EXPECT_EQ(b[117], 2);
  EXPECT_EQ(I16At(b, 118), 30);
  EXPECT_EQ(b[122], 1);           // ChunkFollows
  EXPECT_EQ(b[127], 1);           // ShowVarName default
  EXPECT_EQ(b[128], 1);
  EXPECT_EQ(I16At(b, 132), 4);
  EXPECT_EQ(I16At(b, 136), -3);
  EXPECT_EQ(I16At(b, 150), 9);    // PointOffsetY
  EXPECT_EQ(StrAt(b, 152), t.Text);
  TPlotTextRec back;
  TByteReader r(b);
  ReadPlotText(r, back);
  EXPECT_FALSE(r.Failed());
  EXPECT_EQ(back.Text, t.Text);
  EXPECT_EQ(back.DisplayState, -1.0f);
  TByteWriter again;
  WritePlotText(again, back);
  EXPECT_EQ(again.Data, b);
}

TEST(PlotRecords, DrawingObjectLayoutAndRoundTrip) {
  TDrawObjectRec o;
  o.Kind = ObjectPicture;
  o.LineType = 6;
  o.ObjRect = {1, 2, 3, 4};
  o.LineColor = 0x0000FF;
  o.FillColor = 0xFFFFFF;
  o.RotationAngle = -90;
  // The reserved words start at 29 and take two bytes each, so index 10 is at 29 + 20 = 49, just
  // before LinkedPlot at 51.
  o.Reserved29[10] = 77;
  o.LinkedPlot = 2;
  o.ArrowStyle = 3;
  o.Locked = 1;
  o.SingleArrow = 1;
  o.GroupNumber = -999;
  o.Corner = 8;
  o.Reserved63 = 5;
  o.FillStyle = 4;
  o.PrintRect = {5, 6, 7, 8};
  o.PictureOptions = {1, 0, 1, 1};
  o.FrameHidden = 1;
  o.HideVariable = 9;
  o.PosVariables = {0, 1, 2, 3, 4};
  o.FrameNumber = 4;
  o.ClipToPlot = 1;
  o.ObjScale = 1.5f;
  o.EmbeddedPlot = 3;
  // These bytes appear in the record as a non-zero 32-bit value in its last four bytes, at 111.
  // The reader has to keep that mark for the second write to match.
  o.Picture = {1, 2, 3};
  TByteWriter w;
  WriteDrawObject(w, o);
  ASSERT_EQ(w.Size(), 115u);
  const std::vector<uint8_t>& b = w.Data;
  EXPECT_EQ(b[0], 3);
  EXPECT_EQ(I16At(b, 5), 1);
  EXPECT_EQ(I32At(b, 13), 0xFF);
  EXPECT_EQ(I16At(b, 25), -90);
  EXPECT_EQ(I16At(b, 49), 77);    // last reserved word
  EXPECT_EQ(I16At(b, 51), 2);
  EXPECT_EQ(b[53], 3);
  EXPECT_EQ(I16At(b, 57), -999);
  EXPECT_EQ(I16At(b, 63), 5);
  EXPECT_EQ(I16At(b, 65), 4);
  EXPECT_EQ(I16At(b, 73), 8);     // PrintRect.Bottom
  EXPECT_EQ(b[77], 1);            // Transparent
  EXPECT_EQ(I16At(b, 80), 9);
  EXPECT_EQ(I16At(b, 89), 4);     // PosVariables[4]
  EXPECT_EQ(I16At(b, 91), 4);
  EXPECT_EQ(b[93], 1);
  EXPECT_EQ(SingleAt(b, 95), 1.5f);
  EXPECT_EQ(I32At(b, 99), 3);
  EXPECT_NE(I32At(b, 111), 0);    // the picture is there
  TDrawObjectRec back;
  TByteReader r(b);
  ReadDrawObject(r, back);
  EXPECT_FALSE(r.Failed());
  TByteWriter again;
  WriteDrawObject(again, back);
  EXPECT_EQ(again.Data, b);
}

TEST(PlotRecords, CurveLayoutAndRoundTrip) {
  TPlotCurveRec c;
  c.PointCount = 3;
  c.XValues = {1, 2, 3};
  c.YValues = {4, 5, 6};
  c.CurveKind = CurveKindBands;
  c.Smoothing = 250;
  // Per-axis arrays use index 1 for X and 2 for Y. Slot 0 has no place in the record, so LogScale
  // takes bytes 12 and 13 and GridLines 14 and 15.
  c.LogScale = {0, 1, 0};
  c.GridLines = {0, 0, 1};
  c.ScaleMin = {0, 0.5L, -10};
  c.ScaleMax = {0, 3.5L, 10};
  c.FirstRow = 2;
  c.LastRow = 4;
  c.SourceColumn = {0, 11, 12};
  c.Divisions = {0, 5, 4};
  c.AxisName = {"", "P_ratio", "eta"};
  c.SmoothAllowed = 1;
  c.ErrorBars = {0, 0, 1};
  c.PlusErrors[AxisY] = {0.1L, 0.2L, 0.3L};
  c.TableKind = TableKindLookup;
  c.YSide = 2;
  c.CurveNumber = 3;
  c.LabelDigits = {0, 3, 4};
  c.LabelFormat = {0, LabelStrings, LabelFixed};
  c.MinorCount = {0, -4, 2};
  c.SymbolSize = 8;
  c.SymbolEvery = 2;
  c.LineType = 7;
  c.Symbol = 17;
  c.Color = PalOrange;
  c.HotWire = 1;
  c.ZeroLine = {0, 0, 1};
  c.TabNumber = 2;
  c.AllRows = 1;
  c.XSide = 2;
  c.ZColumn = 13;
  c.ScaleInterval = {0, 1, 2.5L};
  c.FillColor = 9;
  c.FrameNumber = -2;
  c.PlusErrorKind = {0, 1, 3};
  c.MinusErrorKind = {0, 2, 1};
  c.MinusErrors[AxisY] = {0.4L, 0.5L, 0.6L};
  c.PlusErrorColumn = {0, 0, 3};
  c.ZName = "T";
  c.ZCaption = "h";
  c.PlusErrorValue = {0, 0.01L, 0.02L};
  c.MinusErrorTab = {0, 0, 2};
  c.Reserved378[145] = 0x5A;
  TByteWriter w;
  // The third argument says that another curve follows. It sets the Next mark at 180 and is not
  // part of the curve's own data.
  WritePlotCurve(w, c, true);
  ASSERT_EQ(w.Size(), 524u);
  const std::vector<uint8_t>& b = w.Data;
  EXPECT_EQ(I16At(b, 0), 3);
  EXPECT_NE(I32At(b, 2), 0);
  EXPECT_EQ(b[10], 5);
  EXPECT_EQ(b[11], 250);
  EXPECT_EQ(b[12], 1);              // LogScale X
  EXPECT_EQ(b[15], 1);              // GridLines Y
  EXPECT_EQ(ReadExtended(&b[16]), 0.5L);
  EXPECT_EQ(ReadExtended(&b[46]), 10.0L);  // ScaleMax Y
  EXPECT_EQ(I16At(b, 58), 4);
  EXPECT_EQ(I16At(b, 62), 12);
  EXPECT_EQ(StrAt(b, 68), "P_ratio");
  // An axis name takes 31 bytes, a length byte and 30 characters, so Y follows X at 68 + 31 = 99
  // and ends at 130.
  EXPECT_EQ(StrAt(b, 99), "eta");
  const uint8_t minus999[] = {0x8A, 0x00, 0x00, 0x00, 0xC0, 0xF9};
  EXPECT_EQ(0, std::memcmp(&b[130], minus999, 6));
  EXPECT_EQ(b[136], 1);
  EXPECT_EQ(b[140], 1);             // ErrorBars Y
  EXPECT_EQ(I32At(b, 141), 0);      // no X errors
  // The error values are not in the record: a non-zero mark stands for an array that is present, 0
  // for an empty one.
  EXPECT_NE(I32At(b, 145), 0);
  EXPECT_EQ(I16At(b, 149), 2);
  EXPECT_EQ(I16At(b, 151), 2);
  EXPECT_EQ(I16At(b, 157), 4);      // LabelDigits Y
  EXPECT_EQ(b[159], 4);
  EXPECT_EQ(I16At(b, 161), -4);
  EXPECT_EQ(I16At(b, 169), 7);
  EXPECT_EQ(I16At(b, 173), 15);
  EXPECT_EQ(b[175], 1);
  EXPECT_EQ(I16At(b, 178), 1);      // ZeroLine Y
  EXPECT_NE(I32At(b, 180), 0);      // Next
  EXPECT_EQ(I32At(b, 184), 2);
  EXPECT_EQ(b[188], 1);
  EXPECT_EQ(b[189], 1);             // SameErrors default
  EXPECT_EQ(I32At(b, 204), 0);      // no table record
  EXPECT_EQ(I16At(b, 208), 2);
  EXPECT_EQ(I16At(b, 210), 13);
  EXPECT_EQ(ReadExtended(&b[222]), 2.5L);
  EXPECT_EQ(I16At(b, 232), 9);
  EXPECT_EQ(I16At(b, 234), -2);
  EXPECT_EQ(I16At(b, 238), 3);
  EXPECT_EQ(I16At(b, 242), 1);
  EXPECT_EQ(I32At(b, 244), 0);
  EXPECT_NE(I32At(b, 248), 0);
  EXPECT_EQ(I16At(b, 262), 3);
  EXPECT_EQ(StrAt(b, 268), "T");
  EXPECT_EQ(StrAt(b, 299), "h");
  EXPECT_EQ(ReadExtended(&b[340]), 0.02L);
  EXPECT_EQ(I16At(b, 376), 2);
  // Reserved378 runs from 378 to the end, so index 145 is byte 523, the last of 524.
  EXPECT_EQ(b[523], 0x5A);

  TPlotCurveRec back;
  TByteReader r(b);
  ReadPlotCurve(r, back);
  EXPECT_FALSE(r.Failed());
  EXPECT_EQ(back.PropertyValue, -999.0L);
  EXPECT_TRUE(StoredPointerSet(back, TPlotCurveRec::PtrPlusY));
  EXPECT_FALSE(StoredPointerSet(back, TPlotCurveRec::PtrPlusX));
  back.XValues = c.XValues;  // the arrays travel after the record
  back.YValues = c.YValues;
  back.PlusErrors = c.PlusErrors;
  back.MinusErrors = c.MinusErrors;
  TByteWriter again;
  WritePlotCurve(again, back, true);
  EXPECT_EQ(again.Data, b);
  // The last of a chain has no Next.
  TByteWriter last;
  WritePlotCurve(last, c, false);
  EXPECT_EQ(I32At(last.Data, 180), 0);
}

}  // namespace
}  // namespace kov

namespace kov {
namespace {

TEST(PlotRecords, PointTotalCountsBeyondTheSixteenBitCount) {
  TPlotCurveRec c;
  EXPECT_EQ(c.PointTotal(), 0);
  // The stored count is a signed 16-bit field that stops at 32767, so the total has to come from
  // the arrays. A loop over PointCount would miss the other 67233 points.
  c.SetPoints(std::vector<Extended>(100000, 1), std::vector<Extended>(100000, 2));
  EXPECT_EQ(c.PointCount, 32767);
  EXPECT_EQ(c.PointTotal(), 100000);
  // A head curve that counts rows but lost its values draws nothing.
  TPlotCurveRec head;
  head.PointCount = 12;
  EXPECT_EQ(head.PointTotal(), 0);
  EXPECT_FALSE(head.HasValues());
  // Arrays of unequal length count as the shorter one, here 2, so each counted point has both an X
  // and a Y.
  head.SetPoints({1, 2, 3}, {4, 5});
  EXPECT_EQ(head.PointTotal(), 2);
}

}  // namespace
}  // namespace kov
