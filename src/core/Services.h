// What the compiler and the solve driver need of the windows and of the
// subsystems that come later (tables, diagram, plots, Min/Max dialog, formatted
// equations, the application frame): one small interface with do-nothing
// defaults. The windows install an implementation; batch runs and tests keep
// the defaults.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kov {

struct TProblemRec;

class TWorkspaceServices {
 public:
  virtual ~TWorkspaceServices() = default;

  // The compiling window: shown for an interactive pass, told the line of each
  // statement (it may set StopRequested and ErrorCode 58), hidden at the end.
  virtual void CompilingShow() {}
  virtual void CompilingUpdate(int32_t line) {}
  virtual void CompilingHide() {}
  // Hourglass while busy, the active window's cursor after.
  virtual void SetBusyCursor(bool busy) {}

  // The Diagram window's inputs become statements (DiagramStatements).
  // Leaves ErrorCode set on failure.
  virtual void CompileDiagramInputs() {}
  // The Integral table after a pass; false on failure (ErrorCode set).
  virtual bool SetUpIntegralTable() { return true; }
  // Variables of the Parametric table's columns (empty without the window).
  virtual std::vector<int32_t> ParametricColumnVariables() { return {}; }
  // Arrays table rebuilt after a solve; hidden after a failure.
  virtual void BuildArraysTable(bool show) {}
  // Sizes of the Arrays table (kind 3) from UpdateArrayDimensions.
  virtual void SetArraysTableSize(int32_t rows, int32_t cols) {}

  // Windows that the solve driver opens or closes.
  virtual void ShowResidualsWindow() {}
  // Debug window: mode 0 degrees of freedom, 1 constrained equations, 3 traceback.
  virtual void ShowDebugWindow(int mode, TProblemRec* problem) {}
  virtual void CloseFormattedWindow() {}

  // The warnings offer after a solve ("Warnings" dialog); returns whether the
  // dialog should show again in this session.
  virtual bool OfferWarnings() { return true; }

  // The open-file dialog of a missing $INCLUDE file; "" when cancelled.
  virtual std::string BrowseForIncludeFile(const std::string& name) { return std::string(); }
  // The open-file dialog of $OPENLOOKUP: with Asking ("$OPENLOOKUP ?") the
  // "Open Lookup File" dialog, otherwise the dialog that locates the missing
  // lookup file Name; "" when cancelled.
  virtual std::string BrowseForLookupFile(const std::string& name, bool asking) {
    return std::string();
  }

  // $INCLUDE of a macro file: the macro window opens on it and records.
  virtual void OpenMacroFile(const std::string& name) {}

  // The save dialog of a $SAVELOOKUP or $SAVETABLE request whose file is
  // "?" (Title "Save " and the table kind's caption); the file chosen, ""
  // when cancelled or nobody is there to answer (the request is skipped).
  virtual std::string ChooseTableFile(const std::string& title) { return std::string(); }

  // Queued directive work after a solve ($SAVELOOKUP/$SAVETABLE, $EXPORT).
  virtual void ExecuteSaveLookups(int32_t run) {}
  virtual void ExecuteExports(int32_t run) {}

  // The client size in pixels of the diagram child window called Name (upper
  // case), else of the main diagram window; false when there is no diagram
  // window.
  virtual bool DiagramClientSize(const std::string& name, int32_t& width, int32_t& height) {
    return false;
  }

  // Integration variables of a problem are given their slots.
  virtual void AssignIntegrationSlots(TProblemRec* problem) {}

  // The Min/Max dialog (true = go on with the run).
  virtual bool ShowMinMaxDialog() { return false; }
};

TWorkspaceServices& Services();
void SetServices(TWorkspaceServices* services);  // nullptr restores the defaults

}  // namespace kov
