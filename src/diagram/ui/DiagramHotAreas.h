// The child diagram windows that hot areas open, and the hot-area dialog
// ("Modify Hot Area Information").
#pragma once

namespace kov {

class TDiagramForm;

// The window of hot area Index when it has been made; nullptr otherwise.
TDiagramForm* HotAreaWindow(int index);
// The index of the first hot area whose child window has Level; -1 none.
int FirstHotAreaOfLevel(int level);
// Frees every child window (the diagram was emptied or read anew).
void ForgetHotAreaWindows();

}  // namespace kov
