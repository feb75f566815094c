// Placeholder until this part of the diagram window is built.
#include "diagram/ui/DiagramActions.h"

#include "diagram/ui/DiagramForm.h"

namespace kov {

bool ExecTextItemDialog(TDiagramForm&, int, QPoint) { return false; }

}  // namespace kov
