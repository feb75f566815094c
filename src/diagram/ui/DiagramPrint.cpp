// Placeholder until this part of the diagram window is built.
#include "diagram/ui/DiagramActions.h"

#include "diagram/ui/DiagramForm.h"

namespace kov {

void DiagramPrint(TDiagramForm&, bool) {}
bool DiagramMakeJPG(TDiagramForm&, const std::string&, int) { return false; }
void DiagramZoomWindow(TDiagramForm&, double) {}
void DiagramResizeWindow(TDiagramForm&) {}

}  // namespace kov
