// The commands of the main frame's menus as the manual lists them.
#pragma once

#include <vector>

#include "app/HelpManual.h"

class QMenuBar;

namespace kov {

// Every command of the menu bar, menu by menu and in menu order (the items
// of a submenu follow the submenu under the same top menu). Separators,
// submenus themselves and items without a name are left out.
std::vector<THelpMenuItem> HelpMenuItems(const QMenuBar& bar);

}  // namespace kov
