#include "core/Records.h"

#include <algorithm>
#include <new>

namespace kov {

namespace {

// Blocks grow with the problem: a small problem takes one small block, a
// large one a few large ones.
constexpr size_t FirstBlockElements = 256;
constexpr size_t LargestBlockElements = 16384;

}  // namespace

const std::vector<int32_t> TEquationRec::NoStrings;

TEquationExtras& TEquationRec::More() {
  if (!Extras) Extras = MakeOwned<TEquationExtras>();
  return *Extras;
}

void TIncidenceStore::TFreeBlock::operator()(TIncidenceElement* p) const {
  ::operator delete(p, std::align_val_t(alignof(TIncidenceElement)));
}

void TIncidenceStore::Reserve(size_t n) {
  if (BlockSize - BlockUsed >= n) return;
  // The block is raw storage: an element is constructed when it is added, so
  // the pages of a block are touched only as far as it is used.
  auto* block = static_cast<TIncidenceElement*>(
      ::operator new(n * sizeof(TIncidenceElement), std::align_val_t(alignof(TIncidenceElement))));
  Blocks.emplace_back(block);
  BlockUsed = 0;
  BlockSize = n;
  Index.reserve(Index.size() + n + (Index.empty() ? 1 : 0));
}

TIncidenceElement* TIncidenceStore::Add() {
  if (Index.empty()) Index.emplace_back(nullptr);  // index 0 means none
  if (BlockUsed == BlockSize)
    Reserve(std::clamp(Index.size(), FirstBlockElements, LargestBlockElements));
  TIncidenceElement* e = new (Blocks.back().get() + BlockUsed) TIncidenceElement();
  ++BlockUsed;
  Index.emplace_back(e);
  return e;
}

void TIncidenceStore::clear() {
  Index = std::vector<TIncidenceRef>();
  Blocks.clear();
  BlockUsed = BlockSize = 0;
}

}  // namespace kov
