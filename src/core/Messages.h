// The numbered message catalogue and the one routine that shows, logs or
// suppresses a message. A failing routine sets ErrorCode (a message number)
// and MessageParams; the routine that owns the user interaction loads the text
// with GetMessageText and shows it with DisplayMessage.
#pragma once

#include <cstdint>
#include <string>

namespace kov {

// Catalogue file name inside ProgramDir.
inline constexpr const char* MessageFileName = "messages.txt";

// Text := catalogue entry Id with "%%1".."%%4" replaced by MessageParams[1..4].
// Table is ignored (callers pass 1000 as a rule). An unknown Id gives "".
// A parameter that itself holds "%%" is replaced by "****" (and stays so).
void GetMessageText(int table, int id, std::string& text);
// Convenience form of GetMessageText(1000, id, text).
std::string MessageText(int id);
// The raw catalogue text of id (placeholders not filled); "" when absent,
// except for a number named in MessageNumbers.h (one the program uses), whose
// absence means a damaged catalogue file: a text then names the number.
const std::string& RawMessageText(int id);
// True when the catalogue has an entry for id.
bool HasMessage(int id);
// Reads the catalogue from ProgramDir + MessageFileName (done on first use and
// whenever ProgramDir changed). Returns the number of entries read; 0 when the
// file is missing, in which case the texts already loaded stay (or, with none,
// those of the data folder the program was built with).
int LoadMessageCatalogue();

// Message kinds (icon and buttons):
//   0 error OK, 1 information OK, 2 warning OK+Cancel, 3 error Yes+No,
//   4 warning OK, 5 information Yes+No, 6 warning Yes+No,
//   7 information Yes+No+All, 8 information Yes+No+Cancel.
// A negative kind means the pending window events are not run first.
// Returns the modal result (mrOK, mrCancel, mrYes, mrNo, mrAll).
int DisplayMessage(const std::string& text, int kind, bool beep);
// A Yes/No question (kinds 3, 5, 6) whose Yes gives up the user's work or
// runs, deletes or overwrites something: asked as DisplayMessage asks, but
// Enter and Esc answer No, and a run without a user (BatchMode) takes No.
int AskCautiousQuestion(const std::string& text, int kind, bool beep);

// A question whose Yes runs code (loads a compiled library), deletes or
// overwrites files. It is asked wherever a person answers (UI().CanAskUser()),
// batch work in the window too (a diagram button's or PLAY's macro); anywhere
// else the question and the refusal (message 901) go to the run log and the
// answer is No (Cancel for the kinds with a Cancel button or without No). Never Yes by default.
int AskRiskyQuestion(const std::string& text, int kind, bool beep);

// ---- Texts that name a file ----------------------------------------------------
// A message or question that names a file is composed in UTF-8, the name as
// the file system gives it (see File names in TextUtil.h): the program's text would turn
// every character of the name beyond Windows-1252 into "?". The box shows
// the text as it is; the run log and the notes of reported messages get the
// program's text.
// Message Id in UTF-8 with the file name Name as its parameter N (1..4).
std::string FileMessageText(int id, int n, const std::string& name);
// DisplayMessage, AskCautiousQuestion and AskRiskyQuestion for such a UTF-8
// text.
int DisplayFileMessage(const std::string& utf8Text, int kind, bool beep);
int AskCautiousFileQuestion(const std::string& utf8Text, int kind, bool beep);
int AskRiskyFileQuestion(const std::string& utf8Text, int kind, bool beep);

// The last message reported to the user since ForgetReportedMessage: shown in
// a box or written to the run log. Its text reads as the run log reads it,
// without the label that marks the kind ("Error: ", "Warning: ",
// "Information: "; a text that itself starts with one reads the same way).
// A command's outcome takes the text of its failure from here.
const std::string& LastReportedMessage();
void ForgetReportedMessage();
// Notes Line (a run-log line, label included) as the last reported message;
// DisplayMessage does so itself, a routine that writes the run log directly
// calls it with what it writes.
void NoteReportedMessage(const std::string& line);

// Shows the message for a run-time I/O result code of the file routines
// (2 file not found, 5 access denied, 32 sharing violation, 101 disk full,
// 103/105 file not open, 991 plot information not written, ...): kind 0, beep.
void ShowIOError(int code);

// Beeps at most once per 1,000 ms.
void ThrottledBeep();

// Icons of the message kinds, as the run-log labels know them.
enum TMessageIcon : uint8_t { miWarning = 0, miError = 1, miInformation = 2 };
// The icon of a message kind (absolute value taken).
uint8_t MessageKindIcon(int kind);
// Run-log label of an icon: "Warning", "Error" or "Information".
void MessageKindLabel(uint8_t icon, std::string& label);

// Empties the call traceback (declared here for the callers of the message
// routine; the list itself lives in solver/Traceback.h).
void ClearTraceback();

}  // namespace kov
