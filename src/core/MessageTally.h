// What the message routine has said so far: how many errors (shown in a box
// or written to the run log), and the last message a person saw in a box.
// A batch run that said an error does not end in success, even where it went
// on; a run that ends at an error does not show it twice.
#pragma once

#include <cstdint>
#include <string>

namespace kov {

// Errors said since the start (or the last reset of the program's state).
int32_t ErrorsReported();
void CountReportedError();
// An error said that turned out to be the work's result (a Check whose counts
// were offered as a Module's mismatch) is no failure.
void WithdrawReportedError();
// The last message shown to a person in a box (not only written to the run log).
const std::string& LastShownMessage();
void NoteShownMessage(const std::string& text);
void ForgetShownMessage();

}  // namespace kov
