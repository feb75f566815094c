// Placeholder until this part of the diagram window is built.
#include "diagram/ui/DiagramActions.h"

#include "diagram/ui/DiagramForm.h"

namespace kov {

bool ExecButtonDialog(TDiagramForm&, int, uint8_t, QPoint) { return false; }
bool ExecCheckBoxDialog(TDiagramForm&, int, QPoint) { return false; }
bool ExecRadioGroupDialog(TDiagramForm&, int, QPoint) { return false; }

}  // namespace kov
