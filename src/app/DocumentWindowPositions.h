// The window geometry behind the window-positions section: what a child
// window's place inside the frame's client area becomes in the document's
// rectangle fields, and where a place the document asks for puts a window in
// the frame it is read into. The windows measure and move themselves; these
// rules decide the numbers.
#pragma once

#include <cstdint>

#include "core/Records.h"        // TRect16
#include "core/WindowLayout.h"   // TWindowPlace

namespace kov {

// A child window's rectangle (its frame and caption included) in the
// coordinates of the frame's client area.
struct TChildGeometry {
  int32_t X = 0, Y = 0, Width = 0, Height = 0;
  bool operator==(const TChildGeometry&) const = default;
};

// Documents keep screen coordinates of a frame whose client area starts 4
// pixels right of and 42 pixels below the screen's corner, 24 more below
// while the tool bar is shown (PlaceWindow undoes exactly this).
constexpr int32_t DocumentClientLeft = 4;
constexpr int32_t DocumentClientTop = 42;
constexpr int32_t DocumentToolBarHeight = 24;

// The rectangle the window layout keeps for a window at Geometry.
TRect16 LayoutRectOfWindow(const TChildGeometry& Geometry, bool ToolBarShown);

// Where a window now at Current goes when a document asks for Place, in a
// client area of ClientWidth x ClientHeight. A place that does not move the
// window leaves it as it is. A moved window is made no larger than the
// client area and is kept wholly inside it, so that a rectangle stored on a
// larger screen, or a damaged one, still shows the window within reach. A
// client area without a size (not laid out yet) bounds only the corner.
TChildGeometry PlacedGeometry(const TWindowPlace& Place, const TChildGeometry& Current, int32_t ClientWidth,
                              int32_t ClientHeight);

}  // namespace kov
