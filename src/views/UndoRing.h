// The equations editor's multi-level undo: a ring of snapshots of the pane
// (text with its character styles, first visible line, selection). The
// editor takes snapshots at word boundaries, caret jumps and before clipboard
// commands; Undo walks back through the ring and Redo forward again. One
// ring serves both panes of the equations window.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kov {

// A run of characters in one style.
struct TStyleRun {
  int Start = 0;
  int Length = 0;
  uint32_t Colour = 0;            // $BBGGRR
  uint32_t Background = 0xFFFFFF; // $BBGGRR
  uint8_t Style = 0;              // bit 0 bold, bit 1 italic, bit 2 underline
  bool operator==(const TStyleRun&) const = default;
};

struct TEditorSnapshot {
  std::string Text;             // single-byte text
  std::vector<TStyleRun> Runs;  // styles of the runs that are not plain black
  int TopLine = 0;
  int SelStart = 0;
  int SelLength = 0;
  bool operator==(const TEditorSnapshot&) const = default;
};

class TUndoRing {
 public:
  explicit TUndoRing(int n = 8) { InitUndoRing(n); }

  bool InitUndoRing(int n);
  bool FreeUndoRing();
  // Stores State in slot Head and discards any pending redo.
  bool SaveUndoSnapshot(const TEditorSnapshot& state);
  // The snapshot to load for an undo (undo = true) or a redo, or nullptr when
  // there is nothing to restore. An undo that starts a walk first stores the
  // present state (asked from Present) so that it can be redone.
  const TEditorSnapshot* RestoreUndoSnapshot(bool undo,
                                             const std::function<TEditorSnapshot()>& present);
  bool CanUndo() const { return UndoCount > 0; }
  // May reset the depths when everything undone has been redone.
  bool CanRedo();

  int RingSize = 0;
  int Head = 0;
  int UndoDepth = 0;
  int RedoDepth = 0;
  int UndoCount = 0;
  int Current = 0;
  std::vector<TEditorSnapshot> Slots;
  // 1 for each slot a snapshot was stored in since the ring was made.
  std::vector<uint8_t> Written;
};

}  // namespace kov
