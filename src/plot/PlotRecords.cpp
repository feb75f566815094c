/*
 * Turns plot settings, text items, drawing objects and curves into flat byte records and back.
 * Each record has one field list, a template run with either TByteWriter or TByteReader, so both
 * directions walk the same fields in the same order. Pointers become words that only tell whether
 * something was present; curve chains, point arrays and pictures do not pass through here. The
 * prefix readers lay a shorter stored record over an image of the record they are given.
 */
#include "plot/PlotRecords.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace kov {

// Red sits in the low byte: 0x000080FF gives red 255, green 128, blue 0. A value with a nonzero
// top byte is not split into components: the button face becomes light grey, any other such value
// white.
uint32_t ColorValueToRGB(uint32_t value) {
  if ((value & 0xFF000000u) != 0) return value == ColorValueButtonFace ? 0xF0F0F0u : 0xFFFFFFu;
  return MakeRGB(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                 static_cast<int>((value >> 16) & 0xFF));
}

// Undoes ColorValueToRGB for values whose top byte is 0. The others do not come back: the button
// face returns as 0x00F0F0F0.
uint32_t RGBToColorValue(uint32_t rgb) {
  return static_cast<uint32_t>(RedOf(rgb)) | static_cast<uint32_t>(GreenOf(rgb)) << 8 |
         static_cast<uint32_t>(BlueOf(rgb)) << 16;
}

// Byte 0 holds the exponent plus 129, bytes 1 to 5 a 39-bit fraction, lowest byte first, with the
// sign in the top bit of byte 5. So -2.5 = -1.25 * 2^1 gives exponent byte 130 and fraction 0.25 *
// 2^39 = 2^37, which is 0x20 in byte 5, or 0xA0 with the sign.
void WriteReal48(uint8_t* dest, Extended x) {
  std::memset(dest, 0, 6);
  if (!(x == x) || x == 0) return;  // NaN is stored as 0
  const bool negative = x < 0;
  Extended m = std::fabs(x);
  int e = 0;
  if (std::isinf(m)) {
    e = 256;  // held at the largest magnitude below
  } else {
    m = std::frexp(m, &e);  // m in [0.5, 1)
  }
  // x = (2m) * 2^(e - 1): biased exponent e - 1 + 129.
  int biased = e + 128;
  uint64_t fraction = 0;
  if (biased > 255) {
    biased = 255;
    fraction = (uint64_t(1) << 39) - 1;
  } else {
    const Extended f = (2 * m - 1) * std::ldexp(1.0L, 39);
    fraction = static_cast<uint64_t>(std::llround(f));
    if (fraction >= (uint64_t(1) << 39)) {  // rounded up to the next power of two
      fraction = 0;
      ++biased;
      if (biased > 255) biased = 255, fraction = (uint64_t(1) << 39) - 1;
    }
    // Tested after rounding, so a value that rounds up to exponent byte 1 is kept. Exponent byte 0
    // is taken by zero itself.
    if (biased < 1) return;  // too small: 0
  }
  dest[0] = static_cast<uint8_t>(biased);
  for (int i = 1; i <= 5; ++i) dest[i] = static_cast<uint8_t>((fraction >> (8 * (i - 1))) & 0xFF);
  if (negative) dest[5] |= 0x80;
}

// An exponent byte of 0 means zero whatever the other bytes hold. The leading 1 is not stored and
// is added back.
Extended ReadReal48(const uint8_t* src) {
  if (src[0] == 0) return 0;
  uint64_t fraction = 0;
  for (int i = 5; i >= 1; --i) fraction = fraction << 8 | (i == 5 ? (src[i] & 0x7F) : src[i]);
  const Extended m = 1 + std::ldexp(static_cast<Extended>(fraction), -39);
  const Extended v = std::ldexp(m, static_cast<int>(src[0]) - 129);
  return (src[5] & 0x80) ? -v : v;
}

namespace {

// ---- Field helpers shared by the writers and readers (Io is TByteWriter
// with const records or TByteReader with writable ones).
template <class Io, class R>
void Rect(Io& io, R& r) {
  io.Int16(r.Left);
  io.Int16(r.Top);
  io.Int16(r.Right);
  io.Int16(r.Bottom);
}

// Both bounds are included. The per-axis curve arrays are passed with 1 to 2, so their element 0
// is not stored.
template <class Io, class A>
void Bytes(Io& io, A& a, size_t from, size_t to) {
  for (size_t i = from; i <= to; ++i) io.Byte(a[i]);
}
template <class Io, class A>
void Words(Io& io, A& a, size_t from, size_t to) {
  for (size_t i = from; i <= to; ++i) io.Int16(a[i]);
}
template <class Io, class A>
void Longs(Io& io, A& a, size_t from, size_t to) {
  for (size_t i = from; i <= to; ++i) io.Int32(a[i]);
}
template <class Io, class A>
void Reals(Io& io, A& a) {
  io.Real(a[AxisX]);
  io.Real(a[AxisY]);
}

void Single(TByteWriter& w, const float& f) { w.I32(std::bit_cast<int32_t>(f)); }
void Single(TByteReader& r, float& f) { f = std::bit_cast<float>(r.I32()); }

void Real48(TByteWriter& w, const Extended& v) {
  uint8_t b[6];
  WriteReal48(b, v);
  w.Bytes(b, 6);
}
void Real48(TByteReader& r, Extended& v) {
  uint8_t b[6];
  r.Bytes(b, 6);
  v = ReadReal48(b);
}

// A pointer field: the kept word (or 1) when what it points to is present,
// else 0; reading keeps the word.
void Pointer(TByteWriter& w, const uint32_t& word, bool present) {
  // Data present with a word of 0, as in a curve built in memory, must be written as 1, or a later
  // StoredPointerSet would report it missing.
  w.I32(static_cast<int32_t>(present ? (word != 0 ? word : 1u) : 0u));
}
void Pointer(TByteReader& r, uint32_t& word, bool) { word = static_cast<uint32_t>(r.I32()); }

// The order and width of these calls are the stored layout: moving or inserting a field shifts
// everything after it and misreads existing records. Reserved fields pass through so that
// rewriting a record keeps them.
template <class Io, class S>
void SettingsFields(Io& io, S& s) {
  Rect(io, s.PlotRect);
  io.Int16(s.PixelsPerInchX);
  io.Int16(s.PixelsPerInchY);
  io.Int16(s.PropertyPlotFluid);
  Bytes(io, s.AutoScale, 0, 3);
  io.Int16(s.BackgroundWhite);
  Words(io, s.AxisColor, 0, 3);
  Words(io, s.AxisStyle, 0, 3);
  Words(io, s.AxisFont, 0, 3);
  Words(io, s.AxisSize, 0, 3);
  io.Int16(s.BorderColor);
  io.Byte(s.BorderThick);
  io.Int16(s.Reserved55);
  io.Int16(s.MajorTickSize);
  io.Int16(s.MinorTickSize);
  io.Int16(s.GridLineType);
  io.Int16(s.GridColor);
  io.Int16(s.ToolBarLeft);
  io.Int16(s.ToolBarTop);
  io.Byte(s.PropertyUnits);
  io.Byte(s.TabOption);
  io.Byte(s.PrintDescription);
  io.Byte(s.Reserved72);
  Pointer(io, s.CurvesWord, !s.Curves.empty());
  io.Byte(s.ColorBandLegend);
  io.Byte(s.ToolBarVisible);
  Bytes(io, s.Reserved79, 0, 1);
  io.Text(s.Description, 255);
  io.Int32(s.Reserved337);
  Bytes(io, s.View3DOptions, 1, 11);
  Bytes(io, s.AxisReversed, 0, 3);
  io.Byte(s.TimeSequence);
  io.Int16(s.WindowHeight);
  io.Int16(s.WindowWidth);
  Words(io, s.AxisShift, 0, 3);
  Longs(io, s.View3DValues, 1, 9);
  Words(io, s.AxisTextAngle, 0, 3);
  io.Int16(s.AnimationSpeed);
  io.Int16(s.AnimatePanelLeft);
  io.Int16(s.AnimatePanelTop);
  io.Int32(s.TabColor);
}

// The stored head of a text item (everything before Text).
template <class Io, class T>
void TextHeadFields(Io& io, T& t) {
  io.Text(t.StoredChunk, PlotTextChunkLength);
  Rect(io, t.TextRect);
  io.Int32(t.FontHandle);
  Rect(io, t.HomeRect);
  io.Int16(t.LegendCurve);
  io.Int16(t.TextColor);
  io.Int16(t.TextSize);
  io.Int16(t.TextFont);
  Single(io, t.DisplayState);
  io.Int16(t.TextStyle);
  io.Byte(t.Opaque);
  io.Byte(t.Framed);
  io.Byte(t.Orientation);
  io.Int16(t.Angle);
  io.Byte(t.Selected);
  io.Byte(t.Reserved121);
  io.Byte(t.ChunkFollows);
  io.Byte(t.AsWritten);
  Bytes(io, t.Reserved124, 0, 2);
  io.Byte(t.ShowVarName);
  io.Byte(t.ShowVarUnits);
  io.Byte(t.AutoUpdateValue);
  io.Int16(t.VariableIndex);
  io.Int16(t.AxisTitleMark);
  io.Int16(t.VerticalExtent);
  io.Int16(t.FrameNumber);
  io.Int16(t.PointNumber);
  Longs(io, t.Reserved140, 0, 1);
  io.Int16(t.PointOffsetX);
  io.Int16(t.PointOffsetY);
}

template <class Io, class O>
void ObjectFields(Io& io, O& o) {
  io.Byte(o.Kind);
  io.Int16(o.LineType);
  io.Int16(o.Reserved3);
  Rect(io, o.ObjRect);
  io.Int32(o.LineColor);
  io.Int32(o.FillColor);
  io.Int16(o.LineColorVariable);
  io.Int16(o.FillColorVariable);
  io.Int16(o.RotationAngle);
  io.Int16(o.AngleVariable);
  Words(io, o.Reserved29, 0, 10);
  io.Int16(o.LinkedPlot);
  io.Byte(o.ArrowStyle);
  io.Byte(o.Selected);
  io.Byte(o.Locked);
  io.Byte(o.SingleArrow);
  io.Int16(o.GroupNumber);
  io.Int16(o.Corner);
  io.Int16(o.Reserved61);
  io.Int16(o.Reserved63);
  io.Int16(o.FillStyle);
  Rect(io, o.PrintRect);
  Bytes(io, o.PictureOptions, 0, 3);
  io.Byte(o.FrameHidden);
  io.Int16(o.HideVariable);
  io.Byte(o.Hidden);
  Words(io, o.PosVariables, 1, 4);
  io.Int16(o.FrameNumber);
  io.Byte(o.ClipToPlot);
  io.Byte(o.Reserved94);
  Single(io, o.ObjScale);
  io.Int32(o.EmbeddedPlot);
  Longs(io, o.Reserved103, 0, 1);
  // A nonzero word counts as presence even while Picture is empty, so a picture known only by its
  // stored word keeps its mark when rewritten.
  Pointer(io, o.PictureWord, o.PictureWord != 0 || !o.Picture.empty());
}

template <class Io, class C>
void CurveFields(Io& io, C& c, bool hasNext) {
  using P = TPlotCurveRec;
  // Stored as it stands, not derived from XValues or YValues; code that changes the arrays must
  // set it too.
  io.Int16(c.PointCount);
  Pointer(io, c.PointerWords[P::PtrX], !c.XValues.empty());
  Pointer(io, c.PointerWords[P::PtrY], !c.YValues.empty());
  io.Byte(c.CurveKind);
  io.Byte(c.Smoothing);
  Bytes(io, c.LogScale, 1, 2);
  Bytes(io, c.GridLines, 1, 2);
  Reals(io, c.ScaleMin);
  Reals(io, c.ScaleMax);
  io.Int16(c.FirstRow);
  io.Int16(c.LastRow);
  Words(io, c.SourceColumn, 1, 2);
  Words(io, c.Divisions, 1, 2);
  io.Text(c.AxisName[AxisX], MaxNameLength);
  io.Text(c.AxisName[AxisY], MaxNameLength);
  Real48(io, c.PropertyValue);
  io.Byte(c.SmoothAllowed);
  Bytes(io, c.LogTicks, 1, 2);
  Bytes(io, c.ErrorBars, 1, 2);
  Pointer(io, c.PointerWords[P::PtrPlusX], !c.PlusErrors[AxisX].empty());
  Pointer(io, c.PointerWords[P::PtrPlusY], !c.PlusErrors[AxisY].empty());
  io.Int16(c.TableKind);
  io.Int16(c.YSide);
  io.Int16(c.CurveNumber);
  Words(io, c.LabelDigits, 1, 2);
  Bytes(io, c.LabelFormat, 1, 2);
  Words(io, c.MinorCount, 1, 2);
  io.Int16(c.SymbolSize);
  io.Int16(c.SymbolEvery);
  io.Int16(c.LineType);
  io.Int16(c.Symbol);
  io.Int16(c.Color);
  io.Byte(c.HotWire);
  Words(io, c.ZeroLine, 1, 2);
  Pointer(io, c.PointerWords[P::PtrNext], hasNext);
  io.Int32(c.TabNumber);
  io.Byte(c.AllRows);
  io.Byte(c.SameErrors);
  Bytes(io, c.Reserved190, 0, 13);
  Pointer(io, c.PointerWords[P::PtrTable], c.PointerWords[P::PtrTable] != 0 || c.TableRec != nullptr);
  io.Int16(c.XSide);
  io.Int16(c.ZColumn);
  Reals(io, c.ScaleInterval);
  io.Int16(c.FillColor);
  io.Int16(c.FrameNumber);
  Words(io, c.PlusErrorKind, 1, 2);
  Words(io, c.MinusErrorKind, 1, 2);
  Pointer(io, c.PointerWords[P::PtrMinusX], !c.MinusErrors[AxisX].empty());
  Pointer(io, c.PointerWords[P::PtrMinusY], !c.MinusErrors[AxisY].empty());
  Words(io, c.PlusErrorTable, 1, 2);
  Words(io, c.MinusErrorTable, 1, 2);
  Words(io, c.PlusErrorColumn, 1, 2);
  Words(io, c.MinusErrorColumn, 1, 2);
  io.Text(c.ZName, MaxNameLength);
  io.Text(c.ZCaption, MaxNameLength);
  Reals(io, c.PlusErrorValue);
  Reals(io, c.MinusErrorValue);
  Words(io, c.PlusErrorTab, 1, 2);
  Words(io, c.MinusErrorTab, 1, 2);
  io.Raw(c.Reserved378);
}

// Lays Count stored bytes over the image of Rec and reads it back.
template <class Rec, class WriteFn, class ReadFn>
void OverlayPrefix(const uint8_t* data, size_t count, Rec& rec, WriteFn write, ReadFn read) {
  // Starting from the record's own bytes lets fields past the prefix keep their values. With 4
  // bytes of plot settings, Left and Top of PlotRect are replaced while Right and Bottom stay. A
  // count ending inside a field would mix its old and new bytes.
  TByteWriter w;
  write(w, rec);
  std::vector<uint8_t> image = std::move(w.Data);
  std::memcpy(image.data(), data, std::min(count, image.size()));
  TByteReader r(image);
  // Pointer words change in this round trip even beyond the prefix: a CurvesWord of 0 comes back
  // as 1 when Curves is not empty, and a leftover word as 0 when it is.
  read(r, rec);
}

}  // namespace

// The scale variables are an optional tail that nothing in the record announces. Writer and reader
// must get the same flag, or the reader stops short or runs into what follows.
void WritePlotSettings(TByteWriter& W, const TPlotSettingsRec& S, bool WithScaleVariables) {
  SettingsFields(W, S);
  if (WithScaleVariables) Words(W, S.ScaleVariables, 1, 12);
}

void ReadPlotSettings(TByteReader& R, TPlotSettingsRec& S, bool WithScaleVariables) {
  SettingsFields(R, S);
  if (WithScaleVariables) Words(R, S.ScaleVariables, 1, 12);
}

void ReadPlotSettingsPrefix(const uint8_t* Data, size_t Count, TPlotSettingsRec& S) {
  OverlayPrefix(Data, Count, S, [](TByteWriter& w, const TPlotSettingsRec& s) { WritePlotSettings(w, s); },
                [](TByteReader& r, TPlotSettingsRec& s) { ReadPlotSettings(r, s); });
}

// The full form, with Text after the head. ReadPlotText needs this form; WritePlotTextStored
// writes the head alone.
void WritePlotText(TByteWriter& W, const TPlotTextRec& T) {
  TextHeadFields(W, T);
  W.Text(T.Text, 255);
}

void ReadPlotText(TByteReader& R, TPlotTextRec& T) {
  TextHeadFields(R, T);
  R.Text(T.Text, 255);
}

void WritePlotTextStored(TByteWriter& W, const TPlotTextRec& T) { TextHeadFields(W, T); }

// Text lies outside the overlaid image, so T.Text stays as it was whatever Count is.
void ReadPlotTextPrefix(const uint8_t* Data, size_t Count, TPlotTextRec& T) {
  OverlayPrefix(Data, Count, T, [](TByteWriter& w, const TPlotTextRec& t) { WritePlotTextStored(w, t); },
                [](TByteReader& r, TPlotTextRec& t) { TextHeadFields(r, t); });
}

void WriteDrawObject(TByteWriter& W, const TDrawObjectRec& O) { ObjectFields(W, O); }
void ReadDrawObject(TByteReader& R, TDrawObjectRec& O) { ObjectFields(R, O); }

void ReadDrawObjectPrefix(const uint8_t* Data, size_t Count, TDrawObjectRec& O) {
  OverlayPrefix(Data, Count, O, [](TByteWriter& w, const TDrawObjectRec& o) { WriteDrawObject(w, o); },
                [](TByteReader& r, TDrawObjectRec& o) { ReadDrawObject(r, o); });
}

// HasNext must be false for the last curve of a chain, since a nonzero link announces another
// record.
void WritePlotCurve(TByteWriter& W, const TPlotCurveRec& C, bool HasNext) { CurveFields(W, C, HasNext); }
// Fills fields and pointer words only; the value and error arrays stay untouched. The false is
// ignored, because reading takes the link word from the record.
void ReadPlotCurve(TByteReader& R, TPlotCurveRec& C) { CurveFields(R, C, false); }

// Meaningful after a read. A curve built in memory can have points and a word of 0, because
// writing does not put the 1 back into C.
bool StoredPointerSet(const TPlotCurveRec& C, TPlotCurveRec::TPointerSlot Slot) {
  return C.PointerWords[Slot] != 0;
}

}  // namespace kov
