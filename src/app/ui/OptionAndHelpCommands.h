// The main frame's option, table-file, textbook, help and outside-control
// commands: the menu items are found by their object names and connected
// here, so that the frame only calls ConnectOptionAndHelpCommands once.
#pragma once

#include <functional>

#include <QString>
#include <QStringList>

class QMenu;
class QWidget;

namespace kov {

class TMainFrame;
class TOutsideControlServer;

// Connects every item this file serves that the frame's menus hold and
// makes the frame's outside-control server (not yet listening).
void ConnectOptionAndHelpCommands(TMainFrame& frame);
// The program's start lets other programs of the same user reach it: the
// server listens under the copy's instance name. False when another copy
// serves that name or the socket cannot be made.
bool StartOutsideControl(TMainFrame& frame);

// The commands, callable by the frame's own handlers too.
// Options > Preferences (page 3), Unit System (0), Stop Criteria (1): true on OK.
bool ShowPreferencesDialog(QWidget* parent, int page);
// The splash window's Preferences: the dialog on its first page; on OK the
// tool bar follows the preference and the recent files are rebuilt.
void OpenStartupPreferences(TMainFrame& frame);
// Options > Default Info: true on OK.
bool ShowDefaultVarInfoDialog(QWidget* parent);
// Tables > Delete Parametric Table (kind 1), Delete Lookup Table (kind 2).
void ShowDeleteTablesDialog(QWidget* parent, int kind);
// Tables > Store Parametric Table, Retrieve Parametric Table.
void StoreParametricTableCommand(TMainFrame& frame);
void RetrieveParametricTableCommand(TMainFrame& frame);
// Textbook menus: the book of Commands.Frame.TextbookFileName as an extra
// main-menu item of Frame (a wrong format shows message 394 and adds none).
void AddTextBookMenu(TMainFrame& frame);
void RemoveTextBookMenu(TMainFrame& frame);
// The textbook of the start-up scan: with two or more found, "Select .TXB
// file" asks which one (Ask stands in for the dialog in tests: it gets the
// names and gives the chosen row, -1 for Cancel); OK attaches the chosen
// book, Cancel removes the menu; with one, that book is attached.
void AttachStartUpTextbook(TMainFrame& frame,
                           const std::function<int(const QStringList& names)>& ask = nullptr);
// Help > "Help for <problem>": the help file of the problem last opened from
// the textbook menu in the help window, titled "Help for " and the problem's
// title; a beep when the file is not found.
void DoTextBookHelp();
// File > Load Textbook with the file already chosen.
void LoadTextbook(TMainFrame& frame, const QString& fileName);
// A textbook entry was chosen: the problem index, then the document.
void TextBookItemClick(TMainFrame& frame, int entryNumber);
// The extra menu item of the book, or nullptr.
QMenu* TextbookMenuOf(TMainFrame& frame);

// Help menu.
void OpenManual(QWidget* parent);
void OpenMakerWebSite();
// The update check (only when the user allowed it): the version text, the
// comparison, and on a newer version the offer to open the download page.
void InstantUpdate(TMainFrame& frame);

// The outside-control server of the frame (nullptr before it started or
// when another copy serves the name).
TOutsideControlServer* OutsideControlServerOf(TMainFrame& frame);

}  // namespace kov
