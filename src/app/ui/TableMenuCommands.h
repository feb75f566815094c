// The main frame's table commands: New Parametric Table, Insert/Delete
// Variables, Alter Values, Solve Table and the table windows of the Windows
// menu and the tool bar. Each opens its dialog (tables/ui) and the table
// window it changed.
#pragma once

#include <cstdint>
#include <functional>

#include "tables/ui/TableCommandChecks.h"

class QWidget;

namespace kov {

class TMainFrame;

void ConnectTableCommands(TMainFrame& frame);

// The commands, callable by the frame's own handlers and the table window.
// Calculate > Solve Table; how its runs ended.
enum class TTableRunEnd { NotRun, Ended, StoppedByUser };
// Started (when given) is called once the command goes ahead, before its
// dialog: the caller clears what speaks of an earlier command.
TTableRunEnd SolveTableCommand(QWidget* parent, const std::function<void()>& started = {});
// Tables > New Parametric Table (InsertMode false) and Insert/Delete Vars
// (true). From the table window (ChooseTables false) the columns of the
// current table change, new ones inserted at InsertPosition.
void NewTableCommand(QWidget* parent, bool insertMode, bool chooseTables = true,
                     int insertPosition = -1);
// Tables > Alter Values.
void AlterValuesCommand(QWidget* parent);
// Tables > Insert/Delete Runs (Kind 1) and Insert/Delete Lookup Rows (2).
void InsertDeleteRowsCommand(QWidget* parent, int32_t kind);
// Tables > New Lookup Table (also the Lookup button while there is none).
void NewLookupTableCommand(QWidget* parent);
// Tables > Insert/Delete Lookup Cols.
void InsertDeleteLookupColsCommand(QWidget* parent);

}  // namespace kov
