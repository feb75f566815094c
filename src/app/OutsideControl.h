// Outside control: another program of the same user drives the solver by
// sending command texts (run a macro file, open and solve a document and save
// its solution as text, solve the open document, run macro lines, end the
// program). This is the command language and its executor; the window layer
// carries the texts over a local socket (app/ui/OutsideControlServer.h).
//
// Every command gets one answer: its status, "CalcsDone" when it ended
// without error (a warning counts as no error) or "Error", and for an error
// the text of the message that says why. Nothing the other program sends can
// lose the user's work: RUN and QUIT are refused while the open document has
// changes that are not saved.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace kov {

struct TSolveResult;

// The service name the server listens on (the program's application name).
inline constexpr const char* OutsideControlServiceName = "KOV";
// Status words of the answers.
inline constexpr const char* OutsideStatusDone = "CalcsDone";
inline constexpr const char* OutsideStatusError = "Error";
// Longest command text taken. ParseOutsideCommand cuts a longer text; the
// executor refuses one as a whole (a cut file name could name another file).
inline constexpr size_t OutsideCommandMaxLength = 255;

enum class TOutsideCommandKind : uint8_t {
  MacroLine,  // "[...]": the text between the brackets runs as one macro line
  Play,       // PLAY file: runs a macro file (MACROWINDOW: the macro window's lines)
  Run,        // RUN document: opens, solves, writes the solution beside it
  Solve,      // SOLVE: solves the open document
  Quit,       // QUIT: ends the program
  Unknown,    // any other command word (also an empty one)
};

struct TOutsideCommand {
  TOutsideCommandKind Kind = TOutsideCommandKind::Unknown;
  std::string Word;      // the command word as sent
  std::string Argument;  // the file name, or the macro line without its brackets
};

// Splits a command text. The text keeps its case and command words are
// recognised in upper case only; a text that begins with "[" is a macro line
// (its first and last characters are removed, the last whatever it is); the
// command word ends at the first blank and the argument is the rest with
// leading blanks removed; a text that begins with a blank has an empty
// command word. Texts longer than OutsideCommandMaxLength are cut.
TOutsideCommand ParseOutsideCommand(const std::string& text);

// The solution text file of a solved document: the document's extension
// ".KOV" (any case) replaced by ".TXT"; any other name gets ".TXT" appended.
std::string SolutionFileNameFor(const std::string& documentName);

// What the commands do, filled by whoever owns the program's commands (the
// main frame); an empty entry falls back to the engine's own form (see
// DefaultOutsideControlActions). Each sets ErrorCode (Run.ErrorCode) as its
// command does; the executor reads it afterwards.
struct TOutsideControlActions {
  // Runs one macro line (its statements stop at the first error).
  std::function<void(const std::string& line)> ExecuteMacroLine;
  // Runs a macro file that exists.
  std::function<void(const std::string& file)> RunMacroFile;
  // Replaces the open document by the document that exists at Path.
  std::function<void(const std::string& path)> OpenDocument;
  // The Solve command on the open document; its outcome (the executor turns
  // it into the command's status and message, see OutsideSolveOutcome).
  std::function<TSolveResult()> Solve;
  // Writes the solution as text to Path (replacing an earlier file).
  std::function<void(const std::string& path)> SaveSolution;
  // Ends the program (without the save prompt: QUIT reaches it only when
  // nothing would be lost).
  std::function<void()> Quit;
  // True when the open document has changes that are not saved.
  std::function<bool()> DocumentChanged;
  // The full name of an existing file as found along the search folders;
  // "" when it does not exist.
  std::function<std::string(const std::string& name)> LocateFile;
};

// The writer of the solution text file that RUN leaves beside its document
// (path, append; false with the writer's IOCode when the file could not be
// written). The solution
// display installs it, since it owns the text form of the saved lines; while
// none is installed the engine's own NAME=VALUE lines are written.
using TSolutionSaver = bool (*)(const std::string& path, bool append, int& ioCode);
void SetSolutionSaver(TSolutionSaver saver);
// The installed writer; null while none is.
TSolutionSaver GetSolutionSaver();

// The engine's own forms: macro lines and files run through the macro
// language (MacroHooks); without it, macro lines know SOLVE and CHECK
// (statements separated by ";") and a macro file runs its lines as such; a document
// is an equations text read into the editor; the solution is written as
// NAME=VALUE lines; QUIT does nothing; the document counts as changed when
// Workspace.DocumentSaved is false; files are located with FileExistsOnPath.
TOutsideControlActions DefaultOutsideControlActions();

// Sets ErrorCode from the outcome of a Solve (CheckOnly false) or Check
// command, as an outside command reports it: 0 (or a warning) for a
// solution or a clean check; otherwise msgTextInErrorText with the failure's
// own message in ErrorText: the message of the failure (not the question that
// offered the Debug window with it), "Calculations cancelled by user." for a
// stop, an error after the solution ($EXPORT ...), and for a Solve of a text
// that defines nothing, the note that there is nothing to solve.
void OutsideSolveOutcome(const TSolveResult& outcome, bool checkOnly);

struct TOutsideReply {
  bool Error = false;    // "Error" instead of "CalcsDone"
  std::string Message;   // for an error: the message that says why
  bool QuitRequested = false;
  // The answer line: the status word, then for an error ": " and the message.
  std::string Text() const;
};

// The executor of outside commands. One command runs to its end before the
// next is taken; a PLAY that arrives while a macro file of an earlier PLAY
// runs (its macro lets events in) is refused.
class TOutsideControl {
 public:
  TOutsideControl();
  explicit TOutsideControl(TOutsideControlActions actions);

  // Runs one command text (UTF-8, as the other program sent it) and
  // answers it; the answer is the program's text. A text longer than
  // OutsideCommandMaxLength is refused as a whole: nothing of it runs.
  TOutsideReply Execute(const std::string& text);
  // The answer to a command text that is too long.
  static TOutsideReply TooLongReply();

  // True while a PLAY runs its macro file.
  bool PlayActive() const { return playActive_; }
  TOutsideControlActions& Actions() { return actions_; }

 private:
  TOutsideReply RunMacroLine(const std::string& line);
  TOutsideReply Play(const std::string& file);
  TOutsideReply RunDocument(const std::string& document);
  TOutsideReply SolveOpenDocument();
  TOutsideReply Quit();
  // The reply from ErrorCode and the message reported since the command began.
  TOutsideReply StatusReply() const;

  TOutsideControlActions actions_;
  bool playActive_ = false;
};

}  // namespace kov
