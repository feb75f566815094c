/*
 * Keeps one pointer to the services in force; it starts at the do-nothing object, so Services()
 * has a target before a window installs one.
 */
#include "core/Services.h"
#include "core/StateRegistry.h"

namespace kov {

namespace {
TWorkspaceServices defaults;
TWorkspaceServices* current = &defaults;
TStatePartRegistration installedServicesPart{
    StateStartValues("InstalledInterfaces", "", TStateKind::Object, slCore, 0, current)};
}  // namespace

TWorkspaceServices& Services() { return *current; }
void SetServices(TWorkspaceServices* services) { current = services ? services : &defaults; }

}  // namespace kov
