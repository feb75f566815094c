// The child diagram windows that hot areas open, and the hot-area dialog
// ("Modify Hot Area Information").
#pragma once

#include <QPointer>
#include <vector>

namespace kov {

class TDiagramForm;

// The child windows by their index in the model's ChildWindows.
std::vector<QPointer<TDiagramForm>>& DiagramChildForms();

// The window of hot area Index when it has been made; nullptr otherwise.
TDiagramForm* HotAreaWindow(int index);
// The index of the first hot area whose child window has Level; -1 none.
int FirstHotAreaOfLevel(int level);
// Frees every child window (the diagram was emptied or read anew).
void ForgetHotAreaWindows();

}  // namespace kov
