/*
 * Turns the selected text items and drawing objects of a plot into two byte streams and reads such
 * streams back into a working plot. Both streams begin alike, with two counts and then the texts,
 * so the writer fills a single buffer and copies it at the point where the texts end. For the same
 * reason the object reader has to jump over the texts first. A reader stops at the first record
 * that fails and keeps the ones before it.
 */
#include "plot/PlotClipFormats.h"

#include <algorithm>
#include <limits>

#include "core/BinaryIO.h"

namespace kov {

namespace {

// The sum is formed in int and capped, so an edge at 32760 becomes 32767 instead of wrapping to a
// negative coordinate.
void Offset10(TSmallRect& r) {
  auto add = [](int16_t v) { return static_cast<int16_t>(std::min(v + 10, 32767)); };
  r.Left = add(r.Left);
  r.Top = add(r.Top);
  r.Right = add(r.Right);
  r.Bottom = add(r.Bottom);
}

// The counts of a block, each held to what the block can hold.
bool ReadCounts(TByteReader& R, size_t size, int32_t& nt, int32_t& no) {
  nt = R.I32();
  no = R.I32();
  if (R.Failed()) return false;
  // The subtraction cannot wrap, because two counts were just read from the block. With texts of
  // 408 bytes, a block of 900 bytes holds (900 - 8) / 408 = 2, so a stored count of 50 becomes 2.
  nt = std::clamp<int32_t>(nt, 0, static_cast<int32_t>((size - 8) / PlotTextSize));
  no = std::max<int32_t>(no, 0);
  return true;
}

}  // namespace

TPlotClipBlocks WritePlotClip(const TPlotClip& clip) {
  TPlotClipBlocks blocks;
  const auto nt = static_cast<int32_t>(clip.Texts.size());
  const auto no = static_cast<int32_t>(clip.Objects.size());
  if (nt == 0 && no == 0) return blocks;
  TByteWriter W;
  W.I32(nt);
  W.I32(no);
  for (const auto& t : clip.Texts) WritePlotText(W, t);
  // A copy, not a move: the objects are still to be written behind these same bytes.
  if (nt > 0) blocks.Texts = W.Data;
  if (no == 0) return blocks;
  for (const auto& o : clip.Objects) {
    TDrawObjectRec rec = o;
    // Only whether the word is set tells a reader that a picture follows.
    if (rec.Picture.empty())
      rec.PictureWord = 0;
    else if (rec.PictureWord == 0)
      rec.PictureWord = 1;
    WriteDrawObject(W, rec);
    if (!rec.Picture.empty()) {
      W.I32(static_cast<int32_t>(rec.Picture.size()));
      W.Bytes(rec.Picture.data(), rec.Picture.size());
    }
  }
  blocks.Objects = std::move(W.Data);
  return blocks;
}

std::vector<TPlotTextRec> ReadPlotClipTexts(const std::vector<uint8_t>& block) {
  std::vector<TPlotTextRec> items;
  TByteReader R(block);
  int32_t nt = 0, no = 0;
  if (!ReadCounts(R, block.size(), nt, no)) return items;
  for (int32_t i = 0; i < nt; ++i) {
    TPlotTextRec t;
    ReadPlotText(R, t);
    if (R.Failed()) break;
    Offset10(t.TextRect);
    t.FontHandle = 0;
    items.push_back(std::move(t));
  }
  return items;
}

std::vector<TDrawObjectRec> ReadPlotClipObjects(const std::vector<uint8_t>& block) {
  std::vector<TDrawObjectRec> objects;
  TByteReader R(block);
  int32_t nt = 0, no = 0;
  if (!ReadCounts(R, block.size(), nt, no)) return objects;
  R.Skip(static_cast<size_t>(nt) * PlotTextSize);
  for (int32_t i = 0; i < no && !R.Failed(); ++i) {
    TDrawObjectRec o;
    ReadDrawObject(R, o);
    if (R.Failed()) break;
    o.ClipToPlot = 0;
    Offset10(o.ObjRect);
    if (o.PictureWord != 0) {
      const int32_t n = R.I32();
      // Tested before the resize, so a damaged count cannot ask for a huge buffer. The object it
      // belongs to is dropped with all that follow.
      if (R.Failed() || n < 0 || static_cast<size_t>(n) > block.size() - R.Position()) break;
      o.Picture.resize(static_cast<size_t>(n));
      R.Bytes(o.Picture.data(), o.Picture.size());
    }
    objects.push_back(std::move(o));
  }
  return objects;
}

void PasteTexts(TPlotWorkingCopy& plot, const std::vector<uint8_t>& block) {
  for (auto& t : ReadPlotClipTexts(block)) plot.TextItems.push_back(std::move(t));
  UnselectAll(plot);
}

void PasteObjects(TPlotWorkingCopy& plot, const std::vector<uint8_t>& block) {
  for (auto& o : ReadPlotClipObjects(block)) plot.Objects.push_back(std::move(o));
  UnselectAll(plot);
}

}  // namespace kov
