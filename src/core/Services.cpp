#include "core/Services.h"

namespace kov {

namespace {
TWorkspaceServices defaults;
TWorkspaceServices* current = &defaults;
}  // namespace

TWorkspaceServices& Services() { return *current; }
void SetServices(TWorkspaceServices* services) { current = services ? services : &defaults; }

}  // namespace kov
