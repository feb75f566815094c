// The main frame's option, table-file, textbook, help and outside-control
// commands: the menu items are found by their object names and connected
// here, so that the frame only calls ConnectOptionAndHelpCommands once.
#pragma once

#include <QString>

class QMenu;
class QWidget;

namespace kov {

class TKOV_D;
class TOutsideControlServer;

// Connects every item this file serves that the frame's menus hold and
// makes the frame's outside-control server (not yet listening).
void ConnectOptionAndHelpCommands(TKOV_D& frame);
// The program's start lets other programs of the same user reach it: the
// server listens under the copy's instance name. False when another copy
// serves that name or the socket cannot be made.
bool StartOutsideControl(TKOV_D& frame);

// The commands, callable by the frame's own handlers too.
// Options > Preferences (page 3), Unit System (0), Stop Criteria (1): true on OK.
bool ShowPreferencesDialog(QWidget* parent, int page);
// The splash window's Preferences: the dialog on its first page; on OK the
// tool bar follows the preference and the recent files are rebuilt.
void OpenStartupPreferences(TKOV_D& frame);
// Options > Default Info: true on OK.
bool ShowDefaultVarInfoDialog(QWidget* parent);
// Tables > Delete Parametric Table (kind 1), Delete Lookup Table (kind 2).
void ShowDeleteTablesDialog(QWidget* parent, int kind);
// Tables > Store Parametric Table, Retrieve Parametric Table.
void StoreParametricTableCommand(TKOV_D& frame);
void RetrieveParametricTableCommand(TKOV_D& frame);
// The library manager on ProgramDir's "USERLIB/LibraryManager.txt".

// Textbook menus: the book of Commands.Frame.TextbookFileName as an extra
// main-menu item of Frame (a wrong format shows message 394 and adds none).
void AddTextBookMenu(TKOV_D& frame);
void RemoveTextBookMenu(TKOV_D& frame);
// File > Load Textbook with the file already chosen.
void LoadTextbook(TKOV_D& frame, const QString& fileName);
// A textbook entry was chosen: the problem index, then the document.
void TextBookItemClick(TKOV_D& frame, int entryNumber);
// The extra menu item of the book, or nullptr.
QMenu* TextbookMenuOf(TKOV_D& frame);

// Help menu.
void OpenManual(QWidget* parent);
void OpenMakerWebSite();
// The update check (only when the user allowed it): the version text, the
// comparison, and on a newer version the offer to open the download page.
void InstantUpdate(TKOV_D& frame);

// The outside-control server of the frame (nullptr before it started or
// when another copy serves the name).
TOutsideControlServer* OutsideControlServerOf(TKOV_D& frame);

}  // namespace kov
