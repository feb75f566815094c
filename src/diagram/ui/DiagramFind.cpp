// Placeholder until this part of the diagram window is built.
#include "diagram/ui/DiagramActions.h"

#include "diagram/ui/DiagramForm.h"

namespace kov {

void DiagramFind() {}
void DiagramFindNext() {}
void UpdateDiagPlots() {}

}  // namespace kov
