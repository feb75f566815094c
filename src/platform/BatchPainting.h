// Painting text needs a window system (its fonts); a batch run has none
// until it first paints a picture or prints.
#pragma once

namespace kov {

// Makes an offscreen application when the program has none yet. False when
// the program runs a core application without a window system.
bool EnsurePainting();

}  // namespace kov
