// The message numbers of the questions that guard what a document or a
// macro from someone else may do on its own (start a program, delete or
// write a file outside its folder), and of their refusals. Numbers of the
// catalogue (data/messages.txt), as in core/MessageNumbers.h.
#pragma once

namespace kov {

enum TConsentMessage : int {
  msgMacroStartQuestion = 1441,
  msgMacroDeleteQuestion = 1442,
  msgMacroWriteQuestion = 1443,
  msgMacroActionRefused = 1444,
  msgUntitledWriteQuestion = 1445,
  msgUntitledWriteRefused = 1446,
  msgIncludedFileWriteQuestion = 1447,
};

}  // namespace kov
