/*
 * Saves the open work when the program ends by an unexpected error and builds the caption and
 * message for the user, whose text takes in the results of LastEquationProcessed and
 * SaveWorkAfterFatalError.
 */
#include "app/FatalError.h"

#include <filesystem>

#include "app/DocumentFile.h"
#include "core/Records.h"
#include "core/RunState.h"
#include "core/StatementText.h"
#include "core/WorkspaceState.h"

namespace kov {

std::string FatalErrorCaption(int code) { return "Unexpected fatal error #" + std::to_string(code); }

std::string FatalErrorText(const std::string& lastEquation, bool saved) {
  std::string text;
  if (!lastEquation.empty())
    text = "Error while processing the following equation:\r" + lastEquation + "\r\r";
  else
    text = "\r";
  if (saved) return text + "Your file has been saved in " + FatalErrorDocumentName;
  return text + "Your file could not be saved in " + FatalErrorDocumentName;
}

bool SaveWorkAfterFatalError() {
  if (Run.DistributableMode) return false;
  std::error_code ec;
  // A file that is not there yet sets ec, so existed is false and any file found after the save
  // counts as written; an older file counts only if its time changed.
  const auto before = std::filesystem::last_write_time(FatalErrorDocumentName, ec);
  const bool existed = !ec;
  try {
    SaveDocument(FatalErrorDocumentName, false, false, true);
  } catch (...) {
    return false;
  }
  // Written when the file is there now and is not the one left before.
  const auto after = std::filesystem::last_write_time(FatalErrorDocumentName, ec);
  if (ec) return false;
  return !existed || after != before;
}

std::string LastEquationProcessed() {
  const TEquationRec* e = Workspace.CurrentEquation;
  return e ? WithMaskedBlanksRestored(e->Text) : std::string();
}

}  // namespace kov
