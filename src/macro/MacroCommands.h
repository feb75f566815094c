// The commands of the macro language, by family, and the helpers they share.
// Each command takes its statement (as written, or upper-cased where the
// command table of the runner says so) and returns true when it recognised
// the statement, even when it then failed; failures are left in ErrorCode
// and the message parameters.
#pragma once

#include <cstdint>
#include <string>

#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "core/Globals.h"

namespace kov {

// ---- Message numbers of the catalogue that the commands raise ---------------
inline constexpr int32_t msgMacroNewTableFormat = 358;
inline constexpr int32_t msgMacroNoParametricTable = 360;
inline constexpr int32_t msgVarInfoConversion = 362;
inline constexpr int32_t msgVarInfoUnrecognized = 363;
inline constexpr int32_t msgDefVarInfoConversion = 364;
inline constexpr int32_t msgDefVarInfoUnrecognized = 365;
inline constexpr int32_t msgLibraryNotLoaded = 366;
inline constexpr int32_t msgMacroPrintMissing = 367;
inline constexpr int32_t msgNotInTable = 372;
inline constexpr int32_t msgPauseNeedsSeconds = 623;
inline constexpr int32_t msgVariableDoesNotExist = 652;
inline constexpr int32_t msgUncertaintySetFailed = 676;
inline constexpr int32_t msgNotUncertaintyVariable = 677;
inline constexpr int32_t msgMacroValueUndefined = 678;

// Ends a command that needs a parametric table (or its tab Name) that does
// not exist: message 360, naming Command, the one that was refused.
void RefuseWithoutParametricTable(const std::string& command);

// ---- The command table ------------------------------------------------------------
// A statement as the commands read it: as written (trimmed on the left), its
// upper-case text (not trimmed) and its first word in upper case.
struct TMacroStatement {
  std::string Text, Upper, First;
};

// One command of the language: how the runner recognises and runs it, and
// what the manual says of it (its family, syntax, what it does, the run-log
// line it writes and the errors it raises).
struct TMacroCommand {
  const char* Family;
  const char* Name;
  const char* Syntax;
  const char* Does;
  const char* Logs;    // "" when it writes none
  const char* Errors;  // message numbers and what they mean; "" for none of its own
  std::function<bool(const TMacroStatement&)> Recognises;
  std::function<bool(const TMacroStatement&, bool log)> Run;
};

// The commands in the order the runner tries them.
const std::vector<TMacroCommand>& MacroCommandTable();

// ---- Shared helpers ---------------------------------------------------------------
// Polls for a user break between statements (error 58 when the user stops).
void CheckUserBreakOfMacro();
// The first word of S (split off S), as GetNextToken reads it.
std::string NextWord(std::string& s);
// The first word of a statement, upper-cased, without changing it.
std::string FirstWordUpper(const std::string& statement);
// True when Word starts with a digit or a point (a macro's decimal separator
// wherever it plays).
bool StartsNumeric(const std::string& word);
// A number of a macro statement. A macro file means the same wherever it is
// played, so its numbers are written with the decimal point "." and never
// grouped, whatever the locale and program: "10,5" is no number anywhere.
bool ReadMacroNumber(const std::string& word, Extended& x);
// A macro's text (an expression, the arguments of IMPORT and EXPORT) in the
// program's separators: the macro's "," between arguments and "." in
// numbers become the ";" and "," of an equation under a decimal comma.
std::string MacroExpressionForProgram(const std::string& text);
// A macro number as the program's own edit fields read it under the current
// separator, for a value a statement hands to a dialog; a word that is no
// number (INF, a name) is returned as it stands.
std::string MacroNumberAsTyped(const std::string& word);
// A count or index: an integer when Word starts with a digit or the
// decimal separator, else the rounded value of the variable it names (with
// FixedOnly, only a variable whose value an input fixed). False with error
// 321 when the variable has no value; false with the whole-number error
// when the digits are no integer.
bool ReadMacroCount(const std::string& word, bool fixedOnly, int32_t& n);
// A name ending in "$" (or, with Indexed, holding "$[") that names a string
// variable of the main program gives its string value; else the name.
// With FixedOnly the variable must have a value fixed by an input.
std::string StringVariableValue(const std::string& name, bool indexed, bool fixedOnly);
// Number of the main program's variable Name (0 when absent). An element's
// index is read as the equations read it (X[2+1], X[k+1] with k = 2: X[3]).
int32_t MainVariableIndex(const std::string& name);
// Name with its index read as the equations read it, in the current
// problem; false with ErrorCode set when the index cannot be read.
bool MacroVariableName(std::string& name);
// The echo of a number as the statement gave it.

// ---- Control flow and assignments ---------------------------------------------------
bool MacroAssign(const std::string& statement);
bool MacroIf(const std::string& statement);
bool MacroGoto(const std::string& statement);
bool MacroRepeat(const std::string& statement);
bool MacroPause(const std::string& statement);
bool MacroBeep(const std::string& statement);
// The result of the compiled UNTIL condition (left side minus right side).
bool UntilConditionHolds();

// ---- Documents and files -----------------------------------------------------------------
// A name holding "?" (a character the macro could not hold stands there) is
// refused by both: "", with the run's error saying why.
// The path of a file the macro names that exists: as named when absolute,
// else in the macro's folder, else along the search folders; "" when none.
std::string LocateMacroFile(const std::string& name);
// The path of a file the macro writes: a relative name lies in the macro's
// folder.
std::string MacroFilePath(const std::string& name);
// True when the two above refuse Name for its "?".
bool MacroFileNameRefused(const std::string& name);
// A macro played in the macro window may have come from someone else (or
// been brought in by a document's $INCLUDE): before it starts a program,
// and before it deletes or writes a file outside its own folder, the user
// is asked, naming the program or file. A macro run as a script (kovsolve
// --macro) or started from a diagram button the user agreed to acts as a
// script does. False when the user declined: ErrorCode is then set and the
// macro stops. Path is the file's full name (MacroFilePath).
bool MacroMayStartProgram(const std::string& file);
bool MacroMayDeleteFile(const std::string& path);
bool MacroMayWriteFile(const std::string& path);
// After a document was opened or merged: the equations are checked (their
// faults are left for SOLVE) so that later statements find the variables.
void CheckMacroEquations();
bool MacroOpen(const std::string& statement, bool log);
// MERGE file [/position]: the document's equations are inserted at the
// character position, or after the last line without one.
bool MacroMerge(const std::string& statement, bool log);
// LOADLIB file: a library of the user's routines, as Load Library loads
// it; a compiled library only when the user agrees (never in a batch run).
bool MacroLoadLib(const std::string& statement, bool log);
bool MacroQuit(const std::string& statement, bool log);
bool MacroSave(const std::string& statement, bool log);
bool MacroNew(const std::string& upper, bool log);
bool MacroDelete(const std::string& statement, bool log);
// RUN name: opens the document or starts the program and waits until it
// ends; a name that cannot be started is reported and the run goes on.
bool MacroRun(const std::string& statement);
bool MacroSaveSol(const std::string& statement, bool log);
bool MacroLoad(const std::string& statement);
// IMPORT and EXPORT: the rest of the statement is the request, written as
// the arguments of the $IMPORT and $EXPORT directives.
bool MacroImportExport(const std::string& statement, bool import);

// ---- Plots -------------------------------------------------------------------------------
// NEWPLOT, NEWXYPLOT and OVERLAYPLOT (the upper-case statement): an X-Y plot
// or one more curve of a plot from two table columns.
bool MacroNewPlot(const std::string& upper, bool log);
bool MacroNewContourPlot(const std::string& upper, bool log);
// PROPPLOT (the upper-case statement): a property plot through the dialog's
// state; DELETEPLOT [p]: removes a plot; SAVEPLOT [p] file: the plot as a
// picture file of the kind its extension names.
bool MacroPropPlot(const std::string& upper, bool log);
bool MacroDeletePlot(const std::string& upper, bool log);
bool MacroSavePlot(const std::string& statement, bool log);
// MODIFYAX (the upper-case statement): the settings of one axis of a plot.
bool MacroModifyAxis(const std::string& upper, bool log);
// MODIFYPLOT [p] [WIDTH w unit] [HEIGHT h unit] [GRIDCOLOR c]: size and grid
// colour of a plot, as the Modify Plot dialog sets them.
bool MacroModifyPlot(const std::string& upper, bool log);
// The SAVE... statements: reads the table tab (SAVETABLE, SAVELOOK), the
// file name and the options /A /T /E /N; false when the statement is not
// this command's. Carry is false when the name is too short to act on.
// FileName is the name as the macro's text holds it; a file chosen in the
// dialog of "?" is Chosen (the file system's name; FileName is then its
// program's text), else Chosen is empty.
bool ParseSaveCommand(const std::string& keyword, const std::string& statement, std::string& fileName,
                      std::string& chosen, bool& a, bool& t, bool& e, bool& n, bool& carry);
// The file of a SAVE... statement: the one chosen, else the one the macro's
// text names (MacroFilePath, "" when refused).
std::string MacroSavePath(const std::string& fileName, const std::string& chosen);

// ---- Calculations ------------------------------------------------------------------------
bool MacroUnits(const std::string& statement, bool log);
bool MacroStopCrit(const std::string& upper);
bool MacroCheck(const std::string& statement);
bool MacroSolve(const std::string& statement, bool log);
bool MacroSolveTable(const std::string& upper, bool log);
bool MacroUpdateGuess(const std::string& upper, bool log);
bool MacroResetGuess(const std::string& upper, bool log);
// The number (1..16) of a UNITS keyword, 0 when it is none.
int32_t FindUnitsKeyword(const std::string& word);
bool MacroMinMax(const std::string& statement, bool log);
bool MacroUncertainty(const std::string& statement, bool log);

// ---- Tables --------------------------------------------------------------------------------
bool MacroNewTable(const std::string& statement, bool log);
bool MacroAlterVal(const std::string& statement, bool log);
bool MacroSetCell(const std::string& upper, bool log, const std::string& written);
bool MacroSaveTable(const std::string& statement, bool log);
// NEWLOOK and DELETELOOK take the upper-cased statement.
bool MacroNewLook(const std::string& upper, bool log);
bool MacroOpenLook(const std::string& statement, bool log);
bool MacroDeleteLook(const std::string& upper, bool log);
bool MacroSaveLook(const std::string& statement, bool log);
bool MacroSaveArr(const std::string& statement, bool log);
// COPY PARAMETRICTABLE|LOOKUPTABLE|INTEGRALTABLE tab [Rn Cn [Rn Cn]],
// COPY ARRAYSTABLE [...], COPY EQUATIONS [range], COPY SOLUTION, COPY PLOT n.
bool MacroCopy(const std::string& statement);
// PASTE PARAMETRIC|LOOKUP [tab] [Rn] [Cn]: the clipboard's text from that cell.
bool MacroPaste(const std::string& upper);
// The 0-based character position of an equations-text position: a
// character number n (from 1), or "L" line ["C" column] (from 1).
int32_t EquationTextPosition(const std::string& word);
// Selects "start[:end]" of the equations text (the end included); without
// an end, or with one before the start or beyond the text, to the end.
void SelectEquationRange(const std::string& range);
// The copies that only windows make: the Solution window's (false when there
// is nothing to copy) and plot N's picture. Without them COPY SOLUTION and
// COPY PLOT are not available.
// Returns the copiers it replaces.
std::pair<std::function<bool()>, std::function<bool(int plot)>> SetMacroClipboardCopiers(
    std::function<bool()> solution, std::function<bool(int plot)> plot);

// ---- Variables ---------------------------------------------------------------------------
bool MacroVarInfo(const std::string& statement, bool log);
bool MacroDefVarInfo(const std::string& statement, bool log);
bool MacroShow(const std::string& upper, bool log);
// One window SHOW brings to the front: its slot (TWindowSlot), the tab
// named (compared without regard to case; "" none) and, for the Solution
// window, whether its "Key Variables" tab is wanted.
struct TMacroShowRequest {
  int Slot = 0;
  std::string Tab;
  bool Key = false;
  bool operator==(const TMacroShowRequest&) const = default;
};
// The windows a SHOW statement names, in the order it names them.
std::vector<TMacroShowRequest> ParseShowStatement(const std::string& upper, bool solutionAvailable);
// Shows a window for SHOW; the window layer installs it. Without one (a
// batch run) SHOW only logs its statement.
// Returns the one it replaces.
std::function<void(const TMacroShowRequest&)> SetMacroWindowShower(std::function<void(const TMacroShowRequest&)> shower);
// Shows one window as SHOW does (nothing without a window layer).
void ShowMacroWindow(const TMacroShowRequest& request);
// PRINT item ...: prints the windows the words name in one print job.
bool MacroPrint(const std::string& upper, bool log);
// PRINTSETUP [PRINTER 'name[ ON port]'] [ORIENTATION w] [COPIES n].
bool MacroPrintSetup(const std::string& statement);

}  // namespace kov
