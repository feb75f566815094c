/*
 * Loads and saves the plots of a document as one binary section. Each plot is a block of curve
 * entries, text records, drawn objects and settings, in that order, and nothing marks where a part
 * begins, so reader and writer must agree on each count and size. On reading, a stored record is
 * laid over a full-size image of a current record, patched at fixed byte offsets according to the
 * file version, and then parsed as a current one. Curves find their source tables through the
 * global Tables, which must be filled before the plots are read. The plots themselves live in the
 * global Plots, which reading replaces.
 */
#include "plot/PlotDocument.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/FluidTable.h"
#include "core/Messages.h"
#include "core/StateRegistry.h"
#include "plot/PlotModel.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"

namespace kov {

// The function-local static is built on first call, so the registration object below can take a
// reference to it during static initialization.
TPlotDocumentHooks& PlotDocumentHooks() {
  static TPlotDocumentHooks hooks;
  return hooks;
}
static TStateRegistration plotDocumentHooksEntry{StateHooks("PlotDocumentHooks", "plot/PlotDocument.h", slPlot, PlotDocumentHooks())};

namespace {

// Largest record believed (anything larger is a damaged file).
constexpr int32_t MaxRecordBytes = 1 << 20;
// Pictures have their own, larger limit (256 MiB against 1 MiB for a record) because their bytes
// follow the object record and are not part of it.
constexpr int32_t MaxPictureBytes = 1 << 28;
// "The plot from this old version ... was not read."
constexpr int MsgOldPlotNotRead = 398;

// ---- Bytes of a record image
int16_t I16At(const std::vector<uint8_t>& b, size_t at) {
  // Low byte first. The cast restores the sign: bytes 2C 01 give 300, and FF FF give -1. There is
  // no range check, so the image must be at least at + 2 bytes long.
  return static_cast<int16_t>(b[at] | b[at + 1] << 8);
}
int32_t I32At(const std::vector<uint8_t>& b, size_t at) {
  // The bytes are widened to unsigned before shifting, so that a high byte of 128 or more is not
  // shifted into the sign bit of an int.
  return static_cast<int32_t>(static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
                              static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24);
}
void PutI16(std::vector<uint8_t>& b, size_t at, int v) {
  b[at] = static_cast<uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}
void PutI32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>((v >> (8 * i)) & 0xFF);
}
void Zero(std::vector<uint8_t>& b, size_t from, size_t to) {  // bytes from..to inclusive
  for (size_t i = from; i <= to; ++i) b[i] = 0;
}

// The image of Rec (Write) with Count stored bytes laid over its start.
template <class Rec, class WriteFn>
std::vector<uint8_t> Image(const Rec& rec, WriteFn write, const std::vector<uint8_t>& stored) {
  // The result has the full length of a current record whatever was stored. A shorter stored
  // record leaves the tail as Write made it from rec, and the excess of a longer one is cut. This
  // is what lets the upgrade functions and parsers use fixed offsets.
  TByteWriter w;
  write(w, rec);
  std::vector<uint8_t> b = std::move(w.Data);
  std::memcpy(b.data(), stored.data(), std::min(stored.size(), b.size()));
  return b;
}

// Takes a whole record or nothing. With a bad size the start of the next record is unknown, so the
// skip asks for one byte more than is left and runs the reader past its end; ReadPlotSection tries
// no further plot once the reader has failed.
bool ReadBlock(TByteReader& R, int32_t size, std::vector<uint8_t>& out) {
  if (size < 1 || size > MaxRecordBytes || !R.Has(static_cast<size_t>(size))) {
    R.Skip(R.Remaining() + 1);
    return false;
  }
  out.resize(static_cast<size_t>(size));
  R.Bytes(out.data(), out.size());
  return true;
}

// Reads n values of one axis, which fill 10 bytes each in either format. In the six-byte format
// all the values come first and the unused bytes after them: 3 values are 18 bytes, then 12 to
// skip. Without a target the values are still passed over, so that the reader stands at the next
// item.
bool ReadValues(TByteReader& R, int n, bool sixByte, std::vector<Extended>* into) {
  const size_t bytes = static_cast<size_t>(n) * 10;
  if (!R.Has(bytes)) {
    R.Skip(R.Remaining() + 1);
    return false;
  }
  if (!into) {
    R.Skip(bytes);
    return true;
  }
  into->resize(static_cast<size_t>(n));
  if (sixByte) {
    uint8_t b[6];
    for (int i = 0; i < n; ++i) {
      R.Bytes(b, 6);
      (*into)[static_cast<size_t>(i)] = ReadReal48(b);
    }
    R.Skip(static_cast<size_t>(n) * 4);  // words that carry nothing
  } else {
    for (int i = 0; i < n; ++i) (*into)[static_cast<size_t>(i)] = R.Ext();
  }
  return true;
}

TTableForm* FormOfKind(int kind) {
  if (kind < 1 || kind > 4) return nullptr;
  return Tables.TableForms[static_cast<size_t>(kind)].get();
}

// The run count of the first integral column that holds run data, 0 when there is none.
// WriteCurves uses it as the upper limit of a curve's table number.
int IntegralTabCount() {
  const TTableForm* f = FormOfKind(tkIntegral);
  if (!f) return 0;
  for (const TTableColumn* c = f->Columns.get(); c; c = c->Next.get())
    if (!c->RunData.empty()) return static_cast<int>(c->RunData.size());
  return 0;
}

// ---- Upgrades of older records, applied to the full-size image (offsets of
// the stored layouts).
void UpgradeCurve(std::vector<uint8_t>& b, Extended v, bool first) {
  // The steps go from oldest to newest and each tests the version by itself, so a very old record
  // passes through all of them. The order counts: the table kind set here at offset 149 is read
  // again by the 5.5 step.
  if (v < 3.2L) PutI16(b, 149, 1);
  if (v < 3.41L) PutI16(b, 151, first ? 1 : 2);
  if (v < 4.04L) WriteReal48(&b[130], -999.9L);
  if (v < 4.64L) {
    PutI32(b, 141, 0);
    PutI32(b, 145, 0);
    b[139] = b[140] = 0;
  }
  if (v < 4.896L) {
    PutI16(b, 165, 6);
    PutI16(b, 167, 1);
  }
  if (v < 5.5L) {
    PutI32(b, 184, 0);
    PutI32(b, 204, 0);
    // A curve from a table of kind 1 or 2 gets table number 1, the first of its kind, if such a
    // table exists; otherwise the number stays 0.
    const int kind = I16At(b, 149);
    if ((kind == 1 || kind == 2) && FormOfKind(kind) && !Tables.TableLists[static_cast<size_t>(kind)].empty())
      PutI32(b, 184, 1);
    b[268] = 0;
    PutI16(b, 208, 1);
    PutI16(b, 210, 0);
    b[188] = 0;
    b[189] = 1;
    Zero(b, 190, 203);
  }
  if (v < 6.04L) {
    PutI16(b, 208, 1);
    PutI16(b, 210, 0);
    for (int axis = 0; axis < 2; ++axis) {
      const size_t minAt = 16 + 10 * static_cast<size_t>(axis), maxAt = 36 + 10 * static_cast<size_t>(axis);
      // The axis interval is worked out from the limits and the number of divisions: 0 to 100 with
      // 5 divisions gives 20. Zero divisions give 1, which avoids dividing by zero.
      const int n = I16At(b, 64 + 2 * static_cast<size_t>(axis));
      const Extended interval = n == 0 ? 1 : (ReadExtended(&b[maxAt]) - ReadExtended(&b[minAt])) / n;
      WriteExtended(&b[212 + 10 * static_cast<size_t>(axis)], interval);
    }
  }
  if (v < 6.572L) {
    PutI32(b, 244, 0);
    PutI32(b, 248, 0);
    b[189] = 1;
    Zero(b, 236, 243);
    Zero(b, 252, 267);
    Zero(b, 370, 373);
    Zero(b, 330, 369);
  }
}

// Index is the 1-based place of the item among the plot's texts, without the name record and
// continuation pieces. It matters only for files without a mode letter, which take their positions
// from it.
void UpgradeText(std::vector<uint8_t>& b, Extended v, bool hasMode, int index, int tabStrip) {
  if (v < 5.5L) {
    for (size_t at : {132, 134, 136, 138, 148, 150}) PutI16(b, at, 0);
    PutI32(b, 140, 0);
    PutI32(b, 144, 0);
    Zero(b, 122, 126);
  }
  if (v < 6.005L) {
    PutI16(b, 130, 0);
    b[127] = 1;
    b[128] = 1;
    b[129] = 0;
  }
  if (!hasMode) {
    // The oldest files: fixed places and a 12-point face 1.
    PutI16(b, 105, 12);
    PutI16(b, 107, 1);
    PutI16(b, 85, 999);
    PutI16(b, 87, 999);
    // Items 1 to 3 have places of their own; later ones step down diagonally, so item 4 lands at
    // left 200, top 160.
    int left = 25 * index + 100, top = 25 * index + 60;
    if (index == 1) left = 240, top = 280;
    if (index == 2) left = 40, top = 140;
    if (index == 3) left = 440, top = 140;
    PutI16(b, 81, left);
    PutI16(b, 83, top);
  }
  PutI32(b, 89, 0);
  b[120] = b[121] = 0;
  // Tops from before 5.507 move down by the height of the tab strip. Objects and settings get the
  // same shift, so that the plot and what lies on it keep their places relative to each other. It
  // follows the fixed places above, which are therefore shifted too.
  if (v < 5.507L) {
    PutI16(b, 83, I16At(b, 83) + tabStrip);
    PutI16(b, 87, I16At(b, 87) + tabStrip);
  }
}

void UpgradeObject(std::vector<uint8_t>& b, Extended v, int tabStrip) {
  if (b[0] == ObjectLine) {
    if (v < 5.014L) {
      PutI16(b, 59, 3);
      b[56] = 1;
    } else if (const int size = I16At(b, 59); size < 1 || size > 10) {
      PutI16(b, 59, 3);
    }
    // A line whose two ends coincide is made 10 units long to the right: (50,80)-(50,80) becomes
    // (50,80)-(60,80).
    if (I16At(b, 5) == I16At(b, 9) && I16At(b, 7) == I16At(b, 11)) PutI16(b, 9, I16At(b, 5) + 10);
  }
  // Colour indexes become colour values. Both indexes must be read before their words are cleared
  // below.
  if (v < 5.042L) {
    PutI32(b, 17, RGBToColorValue(ColorOfIndexRGB(I16At(b, 25))));
    PutI32(b, 13, RGBToColorValue(ColorOfIndexRGB(I16At(b, 3))));
    PutI16(b, 25, 0);
    PutI16(b, 3, 0);
  }
  if (v < 5.5L) {
    Zero(b, 75, 79);
    b[82] = b[93] = b[94] = 0;
    for (size_t at : {80, 83, 85, 87, 89, 91}) PutI16(b, at, 0);
    const float one = 1.0f;
    // Copied bytewise because offset 95 in the byte image is not aligned for a float.
    std::memcpy(&b[95], &one, 4);
    PutI32(b, 99, 0);
    PutI32(b, 103, 0);
  }
  if (v < 5.507L) {
    PutI16(b, 7, I16At(b, 7) + tabStrip);
    PutI16(b, 11, I16At(b, 11) + tabStrip);
  }
  if (v < 7.613L) b[93] = b[94] = 0;
}

void UpgradeSettings(std::vector<uint8_t>& b, Extended v, int tabStrip) {
  if (v < 4.882L) {
    b[78] = 1;
    PutI16(b, 65, I16At(b, 4) + 50);
    PutI16(b, 67, I16At(b, 2));
  }
  if (v < 5.182L) Zero(b, 14, 17);
  if (v < 5.5L) {
    b[79] = b[80] = 0;
    PutI32(b, 337, 0);
    Zero(b, 361, 368);
    Zero(b, 341, 351);
    PutI16(b, 357, 300);
    PutI16(b, 359, 400);
    Zero(b, 369, 418);
  }
  if (v < 5.507L) {
    PutI16(b, 2, I16At(b, 2) + tabStrip);
    PutI16(b, 6, I16At(b, 6) + tabStrip);
  }
  if (v < 6.04L) PutI16(b, 18, I16At(b, 20));
  if (v < 6.511L) b[81] = 0;
  if (v < 6.516L) PutI32(b, 419, ColorValueButtonFace);
  // Has to come after the 5.5 step, which clears bytes 369 to 418 and would wipe out the 50 put at
  // 413 here.
  if (v < 6.807L) {
    b[356] = 0;
    PutI16(b, 413, 50);
    PutI16(b, 415, 0);
    PutI16(b, 417, 0);
  }
  if (v < 7.448L) Zero(b, 405, 412);
  if (v < 7.765L) Zero(b, 352, 355);
}

// Reads one curve entry (record, values, error bars) of a plot block; false
// when the block is damaged. Records: how many records the entry used.
bool ReadCurveEntry(TByteReader& R, Extended v, bool hasMode, bool first, TPlotCurveRec& c, int& records) {
  // From version 5.5 on the size stands before the record; before that it is fixed by the version.
  // The error-bar entry of a parametric curve has no size of its own and reuses this one.
  int32_t size = PlotCurveOldestSize;
  if (v >= 3.0L) size = v >= 5.5L ? R.I32() : PlotCurveOldSize;
  std::vector<uint8_t> stored;
  if (R.Failed() || !ReadBlock(R, size, stored)) return false;
  std::vector<uint8_t> b = Image(TPlotCurveRec(), [](TByteWriter& w, const TPlotCurveRec& k) {
    WritePlotCurve(w, k, false);
  }, stored);
  // The first word of the record is the point count, and it sets the length of every value list
  // that follows. The writer leaves out curves without points, so a count below 1 means damage.
  const int n = I16At(b, 0);
  if (n < 1) return false;
  UpgradeCurve(b, v, first);
  TByteReader image(b);
  ReadPlotCurve(image, c);
  // A stored reference means nothing in this run. The table is looked up again below, and the
  // order of the curves comes from the file, not from the next-curve word.
  c.TableRec = nullptr;
  c.PointerWords[TPlotCurveRec::PtrNext] = 0;
  // The source table: its place among the tables of its kind.
  // (Older files have it from their upgrade.)
  const int kind = c.TableKind;
  // Table numbers count from 1. A number past the end of the list leaves the curve without a
  // table, and its number is then set to 0.
  const bool listed = kind >= 1 && kind <= 2 && c.TabNumber > 0 &&
                      c.TabNumber <= static_cast<int>(Tables.TableLists[static_cast<size_t>(kind)].size());
  if (listed) {
    c.TableRec = Tables.TableLists[static_cast<size_t>(kind)][static_cast<size_t>(c.TabNumber - 1)].get();
    c.SourceTableName = c.TableRec->Name;
  }
  else if (kind != TableKindIntegral) c.TabNumber = 0;
  // An arrays-table curve finds its columns by name.
  if (kind == TableKindArrays)
    if (const TTableForm* f = FormOfKind(tkArrays))
      for (int axis = AxisX; axis <= AxisY; ++axis) {
        // The stored column number is replaced by the column's present place, counted from 1, in
        // case the columns have moved. Only the header's first line is compared, the first match
        // wins, and without a match the stored number stays.
        int colNo = 0;
        for (const TTableColumn* col = f->Columns.get(); col; col = col->Next.get()) {
          ++colNo;
          const std::string name = col->Header.substr(0, col->Header.find('\r'));
          if (name == c.AxisName[static_cast<size_t>(axis)]) {
            c.SourceColumn[static_cast<size_t>(axis)] = static_cast<int16_t>(colNo);
            break;
          }
        }
      }
  // Applies to the X and Y values only; error values are read as ten-byte numbers.
  const bool sixByte = v < 3.91L || !hasMode;
  if (!ReadValues(R, n, sixByte, &c.XValues) || !ReadValues(R, n, sixByte, &c.YValues)) return false;
  c.PointCount = static_cast<int16_t>(n);
  records = 1;
  if (v < 3.0L || !(kind == TableKindParametric || v >= 6.572L)) {
    c.PlusErrors[AxisX].clear();
    c.PlusErrors[AxisY].clear();
    return true;
  }
  // Error references whose column is not positive are dropped.
  const bool x = I32At(b, 141) != 0 && I16At(b, 236) > 0;
  const bool y = I32At(b, 145) != 0 && I16At(b, 238) > 0;
  if (!x) c.PointerWords[TPlotCurveRec::PtrPlusX] = 0;
  if (!y) c.PointerWords[TPlotCurveRec::PtrPlusY] = 0;
  std::vector<uint8_t> scratch;
  if (x || y) {
    // Mirrors WriteCurves: the first error entry has a size word in front only when the curve is
    // not from a parametric table.
    const int32_t barSize = kind != TableKindParametric ? R.I32() : size;
    if (R.Failed() || !ReadBlock(R, barSize, scratch)) return false;
    // The entry holds values for both axes even if only one has errors. The other axis's list is
    // read past, not kept.
    if (!ReadValues(R, n, false, x ? &c.PlusErrors[AxisX] : nullptr)) return false;
    if (!ReadValues(R, n, false, y ? &c.PlusErrors[AxisY] : nullptr)) return false;
    ++records;
  }
  // The second error entry, with the minus errors, has a size word in front for every table kind.
  if (v >= 6.572L && (I32At(b, 244) != 0 || I32At(b, 248) != 0)) {
    const int32_t barSize = R.I32();
    if (R.Failed() || !ReadBlock(R, barSize, scratch)) return false;
    if (!ReadValues(R, n, false, I32At(b, 244) != 0 ? &c.MinusErrors[AxisX] : nullptr)) return false;
    if (!ReadValues(R, n, false, I32At(b, 248) != 0 ? &c.MinusErrors[AxisY] : nullptr)) return false;
    ++records;
  }
  return true;
}

// Reads one plot block into a new plot; false when it is damaged (the plot,
// when made, stays for the caller to drop).
bool ReadPlotBlock(TByteReader& R, Extended v, bool hasMode, bool& made) {
  made = false;
  const int16_t count = R.I16();
  if (R.Failed() || count < 0) return false;
  // A plot without curves is stored as this count alone, so nothing more belongs to the block and
  // no plot is made.
  if (count == 0) return true;
  const int tabStrip = PlotDocumentHooks().TabStripHeight;
  TPlotRec& plot = CreateMPRPtr({tabStrip, 0, 0});
  made = true;
  TCurveChain curves;
  int read = 0;
  // The count is of stored entries, not curves, as error bars take entries of their own. A count
  // of 4 can be one curve with plus and minus errors (3 entries) and one plain curve.
  while (read < count) {
    TPlotCurveRec c;
    int records = 0;
    if (!ReadCurveEntry(R, v, hasMode, curves.empty(), c, records)) return false;
    curves.push_back(std::move(c));
    read += records;
  }
  // A gradient X-Y-Z plot of older files carries its colour scale in Y
  // values 12 to 16.
  if (v < 7.649L && !curves.empty() && curves.front().CurveKind == CurveKindBands &&
      curves.front().YValues.size() >= 16) {
    const Extended scale[] = {-5, 10, 60, 3, 1};
    for (size_t i = 0; i < 5; ++i) curves.front().YValues[11 + i] = scale[i];
  }
  if (v < 3.0L) {  // the oldest plots keep their curves; the rest is not read
    // The rest of the block stays unread. No later plot suffers from that, because ReadPlotSection
    // reads a single block for versions below 3.9.
    plot.Settings.Curves = std::move(curves);
    DisplayMessage(MessageText(MsgOldPlotNotRead), 0, true);
    return true;
  }
  // Text records.
  const int16_t t = R.I16();
  // The writer always adds a title record, so even a plot without texts has a count of at least 1.
  if (R.Failed() || t < 1) return false;
  const int32_t textSize = v < 5.5L ? PlotTextOldStoredSize : PlotTextStoredSize;
  std::vector<uint8_t> stored;
  int index = 0;
  bool named = false;
  for (int i = 0; i < t; ++i) {
    if (!ReadBlock(R, textSize, stored)) return false;
    std::vector<uint8_t> b = Image(TPlotTextRec(), [](TByteWriter& w, const TPlotTextRec& k) {
      WritePlotTextStored(w, k);
    }, stored);
    TPlotTextRec item;
    if (I16At(b, 101) == PlotNameItemMark) {
      ReadPlotTextPrefix(b.data(), b.size(), item);
      plot.PlotName = item.StoredChunk.substr(0, 80);
      named = true;
      // The reverse of the title record in WriteTexts: its two rectangles and its colour, size,
      // font and style words carry scale variables 1 to 12. Element 0 is left alone.
      int16_t* words = plot.Settings.ScaleVariables.data();
      const TSmallRect& a = item.TextRect;
      const TSmallRect& h = item.HomeRect;
      const int16_t values[12] = {a.Left, a.Top, a.Right, a.Bottom, h.Left, h.Top, h.Right, h.Bottom,
                                  item.TextColor, item.TextSize, item.TextFont, item.TextStyle};
      for (int k = 0; k < 12; ++k) words[k + 1] = values[k];
      continue;
    }
    // Before 6.527 this byte does not mark a continuation, so it is cleared and every record
    // becomes an item of its own.
    if (v < 6.527L) b[122] = 0;
    // A continuation piece gives only its characters to the item before it, so it needs no
    // upgrade. Byte 0 is the length of its text, capped at the chunk length. A piece with no item
    // before it becomes an item itself.
    if (b[122] == 1 && !plot.TextItems.empty()) {
      std::string& text = plot.TextItems.back().Text;
      const uint8_t len = std::min<uint8_t>(b[0], PlotTextChunkLength);
      text.append(reinterpret_cast<const char*>(&b[1]), len);
      if (text.size() > 255) text.resize(255);
      continue;
    }
    ++index;
    UpgradeText(b, v, hasMode, index, tabStrip);
    ReadPlotTextPrefix(b.data(), b.size(), item);
    item.Text = item.StoredChunk;
    item.ChunkFollows = 0;
    plot.TextItems.push_back(std::move(item));
  }
  // Objects.
  if (v >= 4.015L) {
    const int16_t o = R.I16();
    if (R.Failed() || o < 0) return false;
    const int32_t objectSize = v < 5.5L ? DrawObjectOldSize : DrawObjectSize;
    for (int i = 0; i < o; ++i) {
      if (!ReadBlock(R, objectSize, stored)) return false;
      std::vector<uint8_t> b = Image(TDrawObjectRec(), [](TByteWriter& w, const TDrawObjectRec& k) {
        WriteDrawObject(w, k);
      }, stored);
      UpgradeObject(b, v, tabStrip);
      TDrawObjectRec obj;
      TByteReader image(b);
      ReadDrawObject(image, obj);
      if (obj.Kind == ObjectPicture) {
        // The picture's length and bytes follow the object record. They are read before the
        // position test below, so that a dropped object still leaves the reader at the next one.
        const int32_t d = R.I32();
        if (R.Failed() || d > MaxPictureBytes) return false;
        if (d > 0) {
          if (!R.Has(static_cast<size_t>(d))) return false;
          obj.Picture.resize(static_cast<size_t>(d));
          R.Bytes(obj.Picture.data(), obj.Picture.size());
        }
        if (obj.LinkedPlot > Plots.Count()) obj.LinkedPlot = 0;
      }
      // Drops objects that end left of the window, and those that end above it unless they are
      // clipped to the plot.
      if (obj.ObjRect.Right < 0 || (obj.ObjRect.Bottom < 0 && obj.ClipToPlot == 0)) continue;
      plot.Objects.push_back(std::move(obj));
    }
  }
  // Settings.
  const int32_t s = v >= 5.5L ? R.I32() : PlotSettingsOldSize;
  // ReadBlock is not used here because a size of 0 is allowed: the image is then made entirely
  // from the settings the plot already has.
  if (R.Failed() || s < 0 || s > MaxRecordBytes || !R.Has(static_cast<size_t>(s))) {
    R.Skip(R.Remaining() + 1);
    return false;
  }
  stored.resize(static_cast<size_t>(s));
  R.Bytes(stored.data(), stored.size());
  {
    std::vector<uint8_t> b = Image(plot.Settings, [](TByteWriter& w, const TPlotSettingsRec& k) {
      WritePlotSettings(w, k);
    }, stored);
    UpgradeSettings(b, v, tabStrip);
    ReadPlotSettingsPrefix(b.data(), b.size(), plot.Settings);
  }
  TPlotSettingsRec& settings = plot.Settings;
  settings.Curves = std::move(curves);
  plot.FrameLeft = settings.PlotRect.Left;
  plot.FrameTop = settings.PlotRect.Top;
  plot.FrameRight = settings.PlotRect.Right;
  plot.FrameBottom = settings.PlotRect.Bottom;
  // The saved copy is for the settings alone; its curves are cleared so that the plot does not
  // hold them twice.
  plot.SavedSettings = settings;
  plot.SavedSettings.Curves.clear();
  // The third item (the right axis title of the oldest plots) right of the
  // plot is drawn transparent.
  if (plot.TextItems.size() >= 3 && plot.TextItems[2].TextRect.Left > settings.PlotRect.Right)
    plot.TextItems[2].Opaque = 0;
  // Older plots without a name record are named after their first curve, Y before X: axes P and T
  // give "P vs T". Failing that the property-plot fluid gives the name, and failing both the name
  // stays as it was.
  if (v < 5.5L && !named) {
    std::string name;
    if (!settings.Curves.empty() && settings.Curves.front().TableKind > 0) {
      const TPlotCurveRec& c = settings.Curves.front();
      name = c.AxisName[AxisY] + " vs " + c.AxisName[AxisX];
    } else if (settings.PropertyPlotFluid > 0) {
      if (const TFluidRec* f = FluidEntry(settings.PropertyPlotFluid)) name = f->Name + " property plot";
    }
    if (!name.empty()) plot.PlotName = name.substr(0, 80);
  }
  // Comes after the naming above, which still needs the stored fluid number.
  if (v < 4.04L) settings.PropertyPlotFluid = -1;
  UnifyCurveAxes(settings.Curves);
  return true;
}

// ---- Writing
bool CarriesErrorBars(const TPlotCurveRec& c) {
  // Plus errors decide whether a curve has any error entry: minus errors are written only behind a
  // plus entry.
  return (!c.PlusErrors[AxisX].empty() && c.PlusErrorKind[AxisX] > 0) ||
         (!c.PlusErrors[AxisY].empty() && c.PlusErrorKind[AxisY] > 0);
}
bool HasSecondErrors(const TPlotCurveRec& c) {
  return !c.MinusErrors[AxisX].empty() || !c.MinusErrors[AxisY].empty();
}
int StoredPoints(const TPlotCurveRec& c) {
  // The shortest of the two value lists and the point count, so 10 X values, 8 Y values and a
  // count of 9 store 8 points. The file keeps the count in a signed 16-bit word, hence the limit
  // of 32767.
  const size_t held = std::min(c.XValues.size(), c.YValues.size());
  return static_cast<int>(std::min<size_t>({held, static_cast<size_t>(std::max<int>(c.PointCount, 0)), 32767}));
}

void WriteValues(TByteWriter& W, const std::vector<Extended>& values, int n) {
  // Writes exactly n values and fills up with 0, because the reader expects n for each axis. An
  // empty list thus stands for an axis without errors.
  for (int i = 0; i < n; ++i) W.Ext(static_cast<size_t>(i) < values.size() ? values[static_cast<size_t>(i)] : 0);
}

// The older layout is the start of the current one, so a legacy record is made by cutting the full
// image. Size must not exceed the length of that image.
void WriteRecordCut(TByteWriter& W, const TPlotCurveRec& c, bool hasNext, int size) {
  TByteWriter w;
  WritePlotCurve(w, c, hasNext);
  W.Bytes(w.Data.data(), static_cast<size_t>(size));
}

void WriteCurves(TByteWriter& W, const TCurveChain& curves, bool legacy) {
  std::vector<const TPlotCurveRec*> kept;
  for (const TPlotCurveRec& c : curves)
    if (StoredPoints(c) >= 1) kept.push_back(&c);
  int count = 0;
  for (const TPlotCurveRec* c : kept) {
    ++count;
    // The count is written before the entries, so these conditions must match those of the writing
    // loop below; otherwise the reader takes the wrong number of entries. Legacy files carry error
    // bars only for parametric curves and never a second error entry.
    const bool bars = CarriesErrorBars(*c) && (!legacy || c->TableKind == TableKindParametric);
    if (bars) count += 1 + (!legacy && HasSecondErrors(*c) ? 1 : 0);
  }
  W.I16(static_cast<int16_t>(count));
  const int size = legacy ? PlotCurveOldSize : PlotCurveSize;
  for (size_t i = 0; i < kept.size(); ++i) {
    TPlotCurveRec c = *kept[i];  // the copy carries what the file needs
    const int n = StoredPoints(c);
    c.PointCount = static_cast<int16_t>(n);
    const int kind = c.TableKind;
    if (kind >= 1 && kind <= 3) {
      // Turns the table reference into its place in the list, counted from 1, which ReadCurveEntry
      // turns back. It stays 0 when the table is not in the list, and for kind 3.
      int32_t number = 0;
      if (kind <= 2)
        for (size_t k = 0; k < Tables.TableLists[static_cast<size_t>(kind)].size(); ++k)
          if (Tables.TableLists[static_cast<size_t>(kind)][k].get() == c.TableRec) number = static_cast<int32_t>(k + 1);
      c.TabNumber = number;
    } else if (kind == TableKindIntegral) {
      if (c.TabNumber < 0 || c.TabNumber > IntegralTabCount()) c.TabNumber = 0;
    } else {
      c.TabNumber = 0;
    }
    const bool bars = CarriesErrorBars(c) && (!legacy || kind == TableKindParametric);
    const bool second = bars && !legacy && HasSecondErrors(c);
    if (!second) {  // a reader follows these words to the second entry
      c.MinusErrors[AxisX].clear();
      c.MinusErrors[AxisY].clear();
    }
    const bool hasNext = i + 1 < kept.size();
    if (!legacy) W.I32(size);
    WriteRecordCut(W, c, hasNext, size);
    WriteValues(W, c.XValues, n);
    WriteValues(W, c.YValues, n);
    if (!bars) continue;
    TPlotCurveRec bar = c;  // no line, no symbol, the curve number negated
    bar.LineType = 0;
    bar.Symbol = 0;
    bar.CurveNumber = static_cast<int16_t>(-bar.CurveNumber);
    if (!legacy && kind != TableKindParametric) W.I32(size);
    WriteRecordCut(W, bar, hasNext, size);
    for (int axis = AxisX; axis <= AxisY; ++axis) {
      const bool used = !c.PlusErrors[static_cast<size_t>(axis)].empty() && c.PlusErrorKind[static_cast<size_t>(axis)] > 0;
      WriteValues(W, used ? c.PlusErrors[static_cast<size_t>(axis)] : std::vector<Extended>(), n);
    }
    if (!second) continue;
    W.I32(size);
    WriteRecordCut(W, bar, hasNext, size);
    WriteValues(W, c.MinusErrors[AxisX], n);
    WriteValues(W, c.MinusErrors[AxisY], n);
  }
}

void WriteTextCut(TByteWriter& W, const TPlotTextRec& t, int size) {
  TByteWriter w;
  WritePlotTextStored(w, t);
  W.Bytes(w.Data.data(), static_cast<size_t>(size));
}

void WriteTexts(TByteWriter& W, const TPlotRec& plot, bool legacy) {
  const int size = legacy ? PlotTextOldStoredSize : PlotTextStoredSize;
  // Texts without characters or with a box of no width or height are not stored. The count and the
  // loop below share this test, so they stay in step.
  auto stored = [](const TPlotTextRec& t) {
    return !t.Text.empty() && t.TextRect.Right != t.TextRect.Left && t.TextRect.Bottom != t.TextRect.Top;
  };
  int count = 1;
  for (const TPlotTextRec& t : plot.TextItems)
    if (stored(t)) count += 1 + (t.Text.size() > 80 ? 1 : 0) + (t.Text.size() > 160 ? 1 : 0);
  W.I16(static_cast<int16_t>(count));
  for (const TPlotTextRec& t : plot.TextItems) {
    if (!stored(t)) continue;
    TPlotTextRec piece = t;
    // Text is stored in pieces of 80 characters, up to 240: 200 characters give pieces of 80, 80
    // and 40, which the count above takes as 3. ChunkFollows marks a piece that continues the one
    // before it, so it is 0 on the first.
    for (size_t at = 0; at < std::min<size_t>(t.Text.size(), 240); at += 80) {
      piece.StoredChunk = t.Text.substr(at, 80);
      piece.ChunkFollows = at > 0 ? 1 : 0;
      WriteTextCut(W, piece, size);
    }
  }
  // The title record: the plot's name and the scale variables.
  TPlotTextRec title;
  title.ShowVarName = 0;
  title.ShowVarUnits = 0;
  title.StoredChunk = plot.PlotName.substr(0, 80);
  title.LegendCurve = PlotNameItemMark;
  const auto& sv = plot.Settings.ScaleVariables;
  title.TextRect = {sv[1], sv[2], sv[3], sv[4]};
  title.HomeRect = {sv[5], sv[6], sv[7], sv[8]};
  title.TextColor = sv[9];
  title.TextSize = sv[10];
  title.TextFont = sv[11];
  title.TextStyle = sv[12];
  WriteTextCut(W, title, size);
}

void WriteObjects(TByteWriter& W, const std::vector<TDrawObjectRec>& objects, bool legacy) {
  W.I16(static_cast<int16_t>(objects.size()));
  const int size = legacy ? DrawObjectOldSize : DrawObjectSize;
  for (const TDrawObjectRec& o : objects) {
    TDrawObjectRec copy = o;
    // A link to a plot that does not exist is cleared in the copy only; the open document keeps
    // its value.
    if (copy.Kind == ObjectPicture && copy.LinkedPlot > Plots.Count()) copy.LinkedPlot = 0;
    TByteWriter w;
    WriteDrawObject(w, copy);
    W.Bytes(w.Data.data(), static_cast<size_t>(size));
    if (copy.Kind != ObjectPicture) continue;
    W.I32(static_cast<int32_t>(copy.Picture.size()));
    W.Bytes(copy.Picture.data(), copy.Picture.size());
  }
}

}  // namespace

void UnifyCurveAxes(TCurveChain& curves) {
  // Indexed by axis side, 1 or 2; element 0 is unused. The sides are brought into that range first
  // because they serve as indexes.
  const TPlotCurveRec* firstX[3] = {nullptr, nullptr, nullptr};
  const TPlotCurveRec* firstY[3] = {nullptr, nullptr, nullptr};
  for (TPlotCurveRec& c : curves) {
    if (c.XSide < 1 || c.XSide > 2) c.XSide = 1;
    if (c.YSide < 1 || c.YSide > 2) c.YSide = 1;
    // The first curve on a side becomes its model, and later ones take over its scale and label
    // format. With curves 1 and 3 on side 1 and curve 2 on side 2, curve 3 follows curve 1 and
    // curve 2 keeps its own. X and Y are handled separately.
    auto share = [&c](const TPlotCurveRec*& first, int axis) {
      const size_t a = static_cast<size_t>(axis);
      if (!first) {
        first = &c;
        return;
      }
      c.ScaleMin[a] = first->ScaleMin[a];
      c.ScaleMax[a] = first->ScaleMax[a];
      c.ScaleInterval[a] = first->ScaleInterval[a];
      c.LabelDigits[a] = first->LabelDigits[a];
      c.LabelFormat[a] = first->LabelFormat[a];
    };
    share(firstX[c.XSide], AxisX);
    share(firstY[c.YSide], AxisY);
  }
}

void WritePlotSection(TByteWriter& W, bool Legacy) {
  const TPlotDocumentHooks& hooks = PlotDocumentHooks();
  // Runs before the plots are counted, so that whatever the hook changes in Plots reaches the
  // file.
  if (hooks.StoreWorkingPlot) hooks.StoreWorkingPlot();
  W.I16(static_cast<int16_t>(Plots.Count()));
  for (int k = 1; k <= Plots.Count(); ++k) {
    TPlotRec& plot = *Plots.Plot(k);
    const size_t countAt = W.Size();
    WriteCurves(W, plot.Settings.Curves, Legacy);
    // Also true when none of the curves has points. The plot's texts, objects and settings are
    // then not written either, matching the early return in ReadPlotBlock.
    if (W.Data[countAt] == 0 && W.Data[countAt + 1] == 0) continue;  // a plot without curves is a 0 alone
    WriteTexts(W, plot, Legacy);
    WriteObjects(W, plot.Objects, Legacy);
    // Sets the resolution in the open plot itself, not in a copy. A hook value of 0 leaves the
    // plot's own.
    if (hooks.PixelsPerInchX > 0) plot.Settings.PixelsPerInchX = static_cast<int16_t>(hooks.PixelsPerInchX);
    if (hooks.PixelsPerInchY > 0) plot.Settings.PixelsPerInchY = static_cast<int16_t>(hooks.PixelsPerInchY);
    TByteWriter s;
    WritePlotSettings(s, plot.Settings);
    // This size has to equal the length WritePlotSettings produces, since the reader takes exactly
    // that many bytes.
    if (!Legacy) W.I32(PlotSettingsStoredSize);
    W.Bytes(s.Data.data(), Legacy ? PlotSettingsOldSize : s.Data.size());
  }
}

bool ReadPlotSection(TByteReader& R, Extended Version, bool HasModeLetter, int& FailedPlot,
                     const TDamagedPlot& Damaged) {
  FailedPlot = 0;
  // The present plots go before anything is read, so a failed read does not bring them back.
  DisposeAll();
  bool ok = true;
  // Reads plot K; a damaged one is dropped and told. True to go on.
  auto block = [&](int k) {
    // The count from before tells whether this block added a plot, so that a block failing earlier
    // does not remove the previous one.
    const int before = Plots.Count();
    bool made = false;
    if (ReadPlotBlock(R, Version, HasModeLetter, made) && !R.Failed()) return true;
    if (made && Plots.Count() > before) Plots.PlotList.pop_back();
    // Keeps the last damaged plot's number. When the callback chooses to go on, the function can
    // return true with FailedPlot set, so a caller that needs every plot must check both. Without
    // a callback, reading stops at the first damage.
    FailedPlot = k;
    const bool goOn = Damaged && Damaged(k);
    // Past the end of the file there is nothing more to try.
    return goOn && !R.Failed();
  };
  if (Version < 3.9L || !HasModeLetter) {
    ok = block(1) && FailedPlot == 0;  // the only plot: nothing after it to try
  } else {
    const int16_t p = R.I16();
    if (R.Failed() || p < 0) {
      FailedPlot = 1;
      if (Damaged) Damaged(1);
      ok = false;
    }
    for (int k = 1; ok && k <= p; ++k) ok = block(k);
  }
  // Done after a failure as well: the plots read so far stay, the first becomes current (0 when
  // there is none), and only then is the hook told.
  Plots.CurrentPlot = Plots.Count() > 0 ? 1 : 0;
  if (PlotDocumentHooks().PlotsReplaced) PlotDocumentHooks().PlotsReplaced();
  return ok;
}

}  // namespace kov
