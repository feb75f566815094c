// The private clipboard formats of plot items: selected text items and
// drawing objects as a byte stream that Paste reads back, in this plot or
// another (the diagram window reads the objects too). Little-endian, no
// padding:
//   texts block:   Nt (i32), No (i32), Nt text items of 408 bytes
//   objects block: the texts block, then No objects of 115 bytes, each
//                  followed, when it holds a picture, by the picture's byte
//                  count (i32) and its bytes.
// The texts block is made only when Nt > 0, the objects block only when
// No > 0.
#pragma once

#include <cstdint>
#include <vector>

#include "plot/PlotEditing.h"

namespace kov {

struct TPlotClipBlocks {
  std::vector<uint8_t> Texts;    // empty when no text item
  std::vector<uint8_t> Objects;  // empty when no object
};
TPlotClipBlocks WritePlotClip(const TPlotClip& clip);

// The text items of a texts (or objects) block, each moved 10 pixels right
// and down, without a font. A block shorter than its counts say gives the
// items it holds whole.
std::vector<TPlotTextRec> ReadPlotClipTexts(const std::vector<uint8_t>& block);
// The objects of an objects block, each moved 10 pixels right and down and
// not clipped to the plot; the same guard against short blocks.
std::vector<TDrawObjectRec> ReadPlotClipObjects(const std::vector<uint8_t>& block);

// Paste: the items appended to the working plot; the selection is cleared.
void PasteTexts(TPlotWorkingCopy& plot, const std::vector<uint8_t>& block);
void PasteObjects(TPlotWorkingCopy& plot, const std::vector<uint8_t>& block);

}  // namespace kov
