// Placeholder until this part of the diagram window is built.
#include "diagram/ui/DiagramActions.h"

#include "diagram/ui/DiagramForm.h"

namespace kov {

void DiagramCopytoClip(TDiagramForm&) {}
void DiagramCuttoClip(TDiagramForm&, bool) {}
void DiagramPaste(TDiagramForm&) {}

}  // namespace kov
