// Placeholder until this part of the diagram window is built.
#include "diagram/ui/DiagramActions.h"

#include "diagram/ui/DiagramForm.h"

namespace kov {

bool ExecHotAreaDialog(TDiagramForm&, int, QRect) { return false; }
TDiagramForm* OpenHotAreaWindow(int) { return nullptr; }

}  // namespace kov
