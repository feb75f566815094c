// Which child windows open again after a document was read, in which order,
// and what happens around them (maximise, cascade, the report window on
// top, the settings of a distributable program). The engine decides; the
// windows apply the plan (Workspace.Document.ReopenPlan) afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/DocumentData.h"

namespace kov {

// The Tag (1..12) whose open-order number is the largest positive one (the
// lowest such Tag on a tie), and sets that number to 0; 0 when none is positive.
int32_t NextWindowToOpen(std::array<int32_t, 13>& OpenOrder);

// The opening settings of a distributable program for its current program.
struct TDistributableOpening {
  bool ShowDiagram = false;
  bool Maximise = false;
  bool ShowEquations = true;
  bool ShowFormatted = true;
};

struct TReopenInputs {
  std::string Extension;           // upper case, with the dot
  bool LoadingLibrary = false;
  bool Distributable = false;
  TDistributableOpening Opening;   // used in a distributable program
  // [Tag]: the window is taller than the screen or wider than it (the window
  // layer fills it; headless nothing is too large).
  std::array<bool, 13> TooLarge{};
};

// The plan from the document's open order, active window number and maximise
// flag (D is updated as the step leaves them: open order consumed, active
// window and maximise flag adjusted). Nothing to do while a library loads.
TWindowReopenPlan PlanWindowReopening(TDocumentData& D, const TReopenInputs& In);

// Plans with the workspace's document and the program's state, stores the plan
// in Workspace.Document.ReopenPlan and lets the windows apply it (when they
// installed DocumentHooks().ApplyReopenPlan).
void RestoreWindowsAfterRead(const std::string& Extension);

}  // namespace kov
