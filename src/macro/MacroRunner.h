// The macro language's runner: reads a macro file (or lines given to it),
// strips comments, substitutes arguments, records labels, splits each line
// into statements and hands every statement to the first command that
// recognises it; writes the run log "KOVMacro.log" beside the macro and
// stops at the first error. The commands are in the other files of this
// folder (MacroCommands.h lists them).
#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kov {

struct TEquationRec;

// The run log's file name, written in the macro file's folder.
inline constexpr const char* MacroLogName = "KOVMacro.log";

struct TMacroLabel {
  int32_t Number = 0;
  int32_t Index = 0;  // 0-based line of MacroLines
};

// Most labels one macro may hold.
inline constexpr int32_t MaxMacroLabels = 100;

// The state of the macro run (one run at a time).
struct TMacroState {
  std::vector<std::string> Lines;  // the running macro's lines
  // Lines fetched so far: the 0-based index of the next line.
  int32_t LineIndex = 0;
  std::vector<TMacroLabel> Labels;
  // The statement an IF chose, run before the next line (none when empty).
  std::vector<std::string> PendingLines;
  bool HasPendingLines = false;
  // The statements of the REPEAT block being run.
  std::vector<std::string> RepeatStack;
  bool RepeatAgain = false;
  bool InRepeatBlock = false;  // the block's statements are running
  std::unique_ptr<TEquationRec> UntilEquation;
  // 0 "<", 1 ">", 2 "<=", 3 ">=", 4 "=", 5 "<>"
  int32_t UntilComparison = 0;
  bool Stopped = false;  // the Stop button of a macro window is down
  std::string FileName;  // the macro file last run
  // The folder relative names of the macro are looked up from (absolute).
  std::string Folder;
  // The arguments "%%1", "%%2" ... of the run, filled by its caller.
  std::vector<std::string> Arguments;
  // True while a run is going on (a second run is refused).
  bool Running = false;
  // The document had changes that were not saved when the run began, and
  // the run has not replaced it since: those changes are the user's, and an
  // OPEN asks about them (or, with nobody to ask, is refused).
  bool UserChangesAtStake = false;
  // The solution the run's last SOLVE found, as the batch face prints it
  // (name as displayed, variable number, value): a line compiled after it
  // (an assignment, an IF, a CHECK) takes the solution from the workspace,
  // but not from the run's answer. Empty after a SOLVE that failed, whose
  // variables hold guesses, and after OPEN and NEW.
  struct TSolvedValue {
    std::string Name;
    int32_t Variable = 0;
    long double Value = 0;
    bool IsString = false;
  };
  std::vector<TSolvedValue> SolvedValues;

  // ---- The run log
  std::FILE* LogFile = nullptr;  // open while a run goes
  std::string LogPath;
  // The run log's lines in order, kept for the batch face.
  std::vector<std::string> LogLines;
  // The line being built by a command that writes its echo in parts.
  std::string LogLinePending;

  // ---- How the run ended
  // The message number of the error that ended the run (0 none) and its text.
  int32_t ErrorNumber = 0;
  std::string ErrorText;
  // A command that reports a failure as ErrorCode 100 with its text in
  // ErrorText sets the failure's own message number here.
  int32_t TextErrorNumber = 0;
  // The failing line was an OPEN or NEW that did not replace the document
  // whose changes the user kept: the macro window shows that line, to be
  // played again once the work is saved.
  bool KeptUsersWork = false;
  // A command whose document handling ended the program (QUIT).
  bool QuitRequested = false;

  // Everything but the arguments and the file name back to the start-up state.
  void ResetRun();
  // Back to the program's start: the log closed, nothing remembered.
  void Reset();
};

extern TMacroState Macro;

// True for MacroWindowName (app/MacroHooks.h) in any case.
bool IsMacroWindowName(const std::string& name);

// What the runner needs of the macro window above it; the window layer fills
// it in. Unset, there is no macro window (a batch run).
struct TMacroWindowHooks {
  // The lines of the macro window; false when there is none.
  bool (*MacroWindowLines)(std::vector<std::string>& lines) = nullptr;
  // After a run of those lines that ended at an error (Macro.ErrorNumber,
  // Macro.ErrorText, Macro.LineIndex): the window selects the line after the
  // failing one and shows the message, whoever started the run.
  void (*ShowRunFailure)() = nullptr;
};
TMacroWindowHooks& MacroWindowHooks();

// Runs the macro file Name (a run log "KOVMacro.log" is written in its
// folder, which becomes the current folder), or, for MacroWindowName, the
// lines of the macro window (the log in the current folder). The outcome is
// in Macro (ErrorNumber, ErrorText) and in ErrorCode.
// How the document stood before the window's events ran during a run; the
// changes made meanwhile are the user's (NoteChangesWhileWaiting), and an
// OPEN or NEW that would replace the document asks about them.
struct TDocumentLook {
  bool Saved = true;
  size_t TextHash = 0;  // of the equations text, when the document was changed already
};
TDocumentLook LookAtDocument();
void NoteChangesWhileWaiting(const TDocumentLook& before);
void RunMacro(const std::string& name);
// Runs the given lines as a macro, the run log written in LogFolder ("" the
// current folder) under MacroName in its start line.
void RunMacroLines(const std::vector<std::string>& lines, const std::string& macroName,
                   const std::string& logFolder);
// Runs one line of one or more statements (separated by ";", or by ": "
// under a decimal comma); stops at the first statement that fails.
void ExecuteMacroLine(const std::string& line, bool& matched, bool log);
// Runs one statement through the command table; Matched tells whether a
// command recognised it.
void ExecuteMacroStatement(const std::string& statement, bool& matched, bool log);
// The next line to run: a pending IF statement, else the next macro line
// with its comment removed and its arguments substituted.
void NextMacroLine(int32_t& index, std::string& line);
// True when Index is at or beyond the last line.
bool MacroLinesExhausted(int32_t index);
// The label pass over Macro.Lines before the first line runs.
void ScanMacroLabels();
void ParseMacroLabel(std::string& line, int32_t index);
// A failure without a catalogue message: a line of the run log (the run
// goes on); in a macro-window run it stops the run (ErrorCode 100).
void ReportMacroError(const std::string& text);

// Writes one line to the run log (and its echo).
void MacroLog(const std::string& line);
// A line that names a file: Before and After are the program's text,
// FileName the file's name as the file system gives it, which the log (a
// UTF-8 file) keeps as it is; the echo holds the program's text.
void MacroLogNaming(const std::string& before, const std::string& fileName, const std::string& after = {});
// Builds a run-log line in parts: Append adds text, End writes the line.
void MacroLogAppend(const std::string& text);
void MacroLogEnd();

// Installs the macro runner into the app layer's hooks (outside control,
// start with a macro file).
void InstallMacroHooks();

}  // namespace kov
