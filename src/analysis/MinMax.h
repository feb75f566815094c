// Min/Max: the minimum or maximum of one variable of the main program (the
// objective) over 1 to 20 independent variables, each trial point one solve of
// the compiled equations with the independent variables held fixed. The
// problem is defined by MinMaxSettings (the Workspace's TMinMaxSettings); the
// flags and the best point of the run in progress are in Run (MinMaxRunning,
// MinMaxBestValue, MinMaxSign, MinMaxBestPoint, MinMaxGeneration).
#pragma once

#include <string>

#include "analysis/MinMaxSettings.h"

namespace kov {

// Degrees of freedom after a compile: true when the main program has 1 to 20
// (MinMaxDegreesOfFreedom). Otherwise error 385 or 386 (100 with the $COMMON
// note), shown with the offer of the Debug window except in batch work, where
// the caller reports ErrorCode; MinMaxRunning is then cleared. ForTable counts
// the parametric table's input columns of run FirstRun as set.
bool CheckMinMaxDOF(bool forTable);

// One Min/Max run on the compiled main program with the settings of
// MinMaxSettings: MinMaxRunning set, guesses and limits applied. Before it
// searches it refuses (ErrorCode 1000 to 1003, parameters set) an objective or
// an independent variable that is not an unknown of the main program, a count
// of independent variables other than the degrees of freedom, and a variable
// whose bounds are not both set. A guess outside the bounds starts from their
// middle. Afterwards the variables hold the solution at the best point found;
// nothing is shown: the caller reports a positive ErrorCode (100: ErrorText).
// Inside Solve Table (TableRunNumber > 0) it is one run of Min/Max Table.
void DoMinMax();

// The caption of a single run's progress window: "Minimizing " or
// "Maximizing ", the objective's name and the independent variables' names
// in parentheses, separated by commas: "Minimizing f(x,y)".
std::string MinMaxRunCaption();

// The Min/Max command without a dialog (the MINIMIZE and MAXIMIZE macro
// commands): with MinMaxSettings filled (Maximise, Objective, VarCount, Vars;
// the method and its controls as last set), compiles the equations, checks the
// degrees of freedom and runs DoMinMax; MinMaxRunning is set for the length of
// the call (before the compile, so that the compile takes the free variables
// for what they are). ErrorCode is left for the caller, as DoMinMax leaves it.
void RunMinMaxCommand();

// Whether the last run stopped on its step test while the objective was still
// improving, and the warning that says so.
bool MinMaxStoppedWhileImproving();
std::string MinMaxStopWarning();
// Whether the run in ErrorCode ended at its call limit without converging
// (error 1005: nobody could allow more calls): the variables then hold the
// solution at the best point found, which is available as a solution.
bool MinMaxEndedAtCallLimit();
// What the Solution window says under its Min/Max line when the last run
// ended at its call limit without converging, its variables at the best
// point found (the limit reached, or the user declining more calls); empty
// for a run that converged.
std::string MinMaxCallLimitNote();

// The log file: opened (rewritten) with its header line (the objective's name,
// TAB, each independent variable's name followed by TAB, "Function Calls" and
// for the genetic method TAB "Generation"), which the point lines follow;
// LogMode is kept. False after showing the I/O error; LogMode is then 0.
bool OpenMinMaxLog();
// Closes the log file when it is open (after a single run, after the last run
// of a table, or when a table stops early).
void CloseMinMaxLog();
bool MinMaxLogOpen();

// The real-number form of the log: scientific notation right-aligned in 23
// characters.
std::string MinMaxLogNumber(Extended value);

}  // namespace kov
