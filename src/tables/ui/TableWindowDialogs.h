// The dialogs a table window opens from its grid: Alter Values of a column,
// the column format dialog and the tab information dialog.
#pragma once

namespace kov {

// Makes every table window made from now on open these dialogs.
void InstallTableWindowDialogs();

}  // namespace kov
