// What the compiler and the solve driver ask of the windows, answered by the
// windowed program (batch runs and tests keep the do-nothing defaults).
#pragma once

#include "core/Services.h"

namespace kov {

class TFrameServices : public TWorkspaceServices {
 public:
  void CompilingShow() override;
  void CompilingUpdate(int32_t line) override;
  void CompilingHide() override;
  void CompileDiagramInputs() override;
  void SetBusyCursor(bool busy) override;
  // The Residuals window (made when missing) builds its report and shows it.
  void ShowResidualsWindow() override;
  // The Debug window (made when missing) analyses Problem in Mode and shows it.
  void ShowDebugWindow(int mode, TProblemRec* problem) override;
  // The "Warnings" question, when someone is there to answer it.
  bool OfferWarnings() override;
  // The save dialog of a $SAVELOOKUP or $SAVETABLE request whose file is "?".
  std::string ChooseTableFile(const std::string& title) override;
  // The Min/Max dialog of the Min/Max command's solve step.
  bool ShowMinMaxDialog() override;
  // A failed solve hides the Formatted Equations window.
  void CloseFormattedWindow() override;
  // The Arrays window is made (hidden) with the arrays table.
  void BuildArraysTable(bool show) override;
  // The frame's open-file dialog locates a missing $INCLUDE file, or chooses
  // the lookup file of $OPENLOOKUP.
  std::string BrowseForIncludeFile(const std::string& name) override;
  std::string BrowseForLookupFile(const std::string& name, bool asking) override;
  // The macro window opens on the file (a window open on another file is
  // closed first, offering to save its changes) and records.
  void OpenMacroFile(const std::string& name) override;
};

// Installs the windowed program's services (once, at its start).
void InstallFrameServices();

}  // namespace kov
