#include "views/UndoRing.h"

#include <new>

namespace kov {

bool TUndoRing::InitUndoRing(int n) {
  UndoCount = 0;
  RingSize = n > 0 ? n : 1;
  Head = 0;
  UndoDepth = 0;
  RedoDepth = 0;
  Current = 0;
  try {
    Slots.assign(static_cast<size_t>(RingSize), TEditorSnapshot{});
    Written.assign(static_cast<size_t>(RingSize), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool TUndoRing::FreeUndoRing() {
  Slots.clear();
  Slots.shrink_to_fit();
  Written.clear();
  UndoCount = -1;
  return true;
}

bool TUndoRing::SaveUndoSnapshot(const TEditorSnapshot& state) {
  if (Slots.size() != static_cast<size_t>(RingSize)) return false;
  ++UndoCount;
  try {
    Slots[Head] = state;
  } catch (const std::bad_alloc&) {
    return false;
  }
  Written[Head] = 1;
  Head = Head == RingSize - 1 ? 0 : Head + 1;
  UndoDepth = 0;
  RedoDepth = 0;
  Current = Head;
  return true;
}

const TEditorSnapshot* TUndoRing::RestoreUndoSnapshot(
    bool undo, const std::function<TEditorSnapshot()>& present) {
  if (Slots.size() != static_cast<size_t>(RingSize)) return nullptr;
  int slot;
  if (undo) {
    if (UndoDepth == 0) {
      const TEditorSnapshot now = present ? present() : TEditorSnapshot{};
      // A boundary key (a blank, Return) takes its snapshot after its edit,
      // so the newest slot may already hold the text as it stands. Saving it
      // again would make this undo restore what the user sees: that slot
      // stands for the present instead, and the undo goes one step back.
      const TEditorSnapshot& newest = Slots[Head == 0 ? RingSize - 1 : Head - 1];
      if (UndoCount > 0 && newest.Text == now.Text && newest.Runs == now.Runs)
        UndoDepth = 1;
      else {
        SaveUndoSnapshot(now);
        UndoDepth = 1;
      }
    }
    if (UndoDepth == RingSize) return nullptr;
    slot = Head - UndoDepth - 1;
    if (slot < 0) slot += RingSize;
    // A slot no snapshot was stored in since the ring was made holds no
    // earlier state (restoring it would empty the text): the walk ends.
    if (!Written[static_cast<size_t>(slot)]) return nullptr;
    if (--UndoCount < 0) UndoCount = RingSize;
    ++UndoDepth;
    Current = slot;
  } else {
    // Without an undo in progress there is nothing to redo: the slot after
    // Current would be an old snapshot, not a newer state.
    if (UndoDepth == 0) return nullptr;
    if (UndoDepth - 1 == RedoDepth) {
      UndoDepth = 1;
      RedoDepth = 0;
      return nullptr;
    }
    ++RedoDepth;
    slot = Current + 1;
    if (slot >= RingSize) slot = 0;
    Current = slot;
  }
  UndoCount = slot;
  return &Slots[slot];
}

bool TUndoRing::CanRedo() {
  bool answer = !(UndoDepth == Head || Head == 0 || UndoDepth == 0);
  if (UndoDepth - 1 == RedoDepth) {
    UndoDepth = 1;
    RedoDepth = 0;
    answer = false;
  }
  return answer;
}

}  // namespace kov
