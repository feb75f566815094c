// What a window asks of the windows of a layer above its own, without
// including them. The main frame implements TFrameAccess (commands by name,
// the active child window, the file dialogs, opening a document and the
// library menus) and is reached through RunningFrame(); the diagram windows
// answer the questions of TDiagramWindowQueries.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <string>

class QAction;
class QWidget;

namespace kov {

class TGForm;

// Which options the Save As dialog offers.
enum class TSaveAsTemplate { None, PurgeVars, SaveAsOld };

// What the Save As dialog (app/ui/SaveAsDialog.h) offers and what the user
// chose.
struct TSaveAsOptions {
  TSaveAsTemplate Template = TSaveAsTemplate::None;
  int32_t UnusedCount = 0;  // the number in the purge caption
  bool PurgeUnused = false;
  bool SaveAsOldFormat = false;
};

// What a file dialog of a command asks for.
struct TFileRequest {
  QString Title;
  QString Filter;          // Qt filter text: "KOV (*.KOV *.kov);;All types (*)"
  QString StartName;       // file name or folder to start in
  bool Save = false;       // a save dialog (asks before overwriting)
  bool Multiple = false;   // several files may be chosen
  bool MayNotExist = false;  // an open dialog that also takes a new file name
  // The file type (one entry of Filter) the dialog starts with; the chooser
  // puts the type the user ended with here.
  mutable QString SelectedFilter;
  // The Save As options the dialog offers; the chooser sets the user's
  // choice in them.
  TSaveAsOptions* SaveOptions = nullptr;
  // The Open Lookup Table switch "read with format specification"; the
  // chooser sets it.
  bool* ReadWithFormat = nullptr;
};

class TFrameAccess {
 public:
  virtual ~TFrameAccess() = default;

  // The frame as the parent of dialogs and windows.
  virtual QWidget* FrameWidget() = 0;

  // ---- Commands by name (File1, Solve1, MinMax1 ...)
  // The menu item or tool button named Name (nullptr when there is none).
  virtual QAction* Item(const char* name) const = 0;
  // Connects Handler to the item Name and makes the item available.
  virtual void On(const char* name, std::function<void()> handler) = 0;
  // Calculate > Solve.
  virtual void Solve1Click() = 0;
  // Calculate > Min/Max: Solve's road, on which the solve step asks for the
  // problem in the Min/Max dialog and optimises.
  virtual void MinMaxSolve() = 0;

  // The active child window (nullptr: none).
  virtual TGForm* ActiveChild() const = 0;
  // The frame's status line says Text (empty: nothing); a command that
  // calculates says there what it came to.
  virtual void ShowStatusText(const std::string& text) = 0;
  // One file through the frame's file dialog (empty when none was chosen).
  virtual QString ChooseOne(const TFileRequest& request) = 0;
  // Asks to save a changed document; false: the document must stay.
  virtual bool CanClear() = 0;
  // Reads the named document and check-compiles it.
  virtual bool OpenFileName(const std::string& name) = 0;

  // The "Help for External Libraries" submenu from the loaded libraries.
  virtual void FixLibraryHelpMenu() = 0;
  // The textbook menu of Commands.Frame.TextbookFileName is attached (true)
  // or taken away (false).
  virtual void ShowTextbookMenu(bool attach) = 0;
};

// The frame of the running program (nullptr before it is made, after it is
// gone, and in programs without one).
TFrameAccess* RunningFrame();
// The frame enters itself when it is made and takes itself out when it goes.
void SetRunningFrame(TFrameAccess* frame);

// What the tables, plot and report windows ask of the diagram windows. The
// diagram windows fill it in when the first of them is made; before that
// there is no diagram window, and the empty answers below are the right ones.
struct TDiagramWindowQueries {
  // The main diagram window has an input.
  std::function<bool()> MainHasInput;
  // Every diagram window paints itself again.
  std::function<void()> RepaintAll;
  // The main diagram window's picture as a JPEG file of Quality (0..100).
  std::function<bool(const std::string& path, int quality)> WriteMainPicture;
};
TDiagramWindowQueries& DiagramWindowQueries();

// The questions, answered as without a diagram window while nobody has
// filled them in: false, nothing, false.
bool MainDiagramHasInput();
void RepaintDiagramWindows();
bool WriteMainDiagramPicture(const std::string& path, int quality);

}  // namespace kov
