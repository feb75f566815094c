// The main frame: a multiple-document window whose client area carries the
// child windows, with the program's menus, its tool bar and its status line.
// Every menu item and tool button is a QAction whose objectName is the
// item's name (File1, Open1, Solve1, SolveButton1 ...), so that the code of
// another subsystem finds it with findChild<QAction*>(name) and connects its
// own handler in ConnectCommands.
#pragma once

#include <QKeySequence>
#include <QMainWindow>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/MenuStates.h"
#include "app/SolveCommand.h"
#include "core/ui/FrameAccess.h"

class QAction;
class QKeyEvent;
class QShortcut;
class QLabel;
class QMdiArea;
class QMenu;
class QTimer;
class QToolBar;

namespace kov {

enum class TDocumentRead;

class TMainFrame : public QMainWindow, public TFrameAccess {
  Q_OBJECT

 public:
  explicit TMainFrame(QWidget* parent = nullptr);
  ~TMainFrame() override;

  QWidget* FrameWidget() override { return this; }

  // The client area that holds the child windows.
  QMdiArea* ClientArea() const { return clientArea_; }
  // Size of the client area.
  int ClientWidth() const;
  int ClientHeight() const;

  // The menu item or tool button named Name (nullptr when there is none).
  QAction* Item(const char* name) const override;
  QMenu* Menu(const char* name) const;

  // Connects the commands of the subsystems built outside this file to their
  // menu items (one line per subsystem). Runs at the end of FormCreate.
  void ConnectCommands();
  // Connects Handler to the item Name and makes the item available; the
  // enable rules leave an item without a handler unavailable.
  void On(const char* name, std::function<void()> handler) override;
  // Items that were given a second handler (none, when the wiring is right).
  const std::vector<std::string>& DoubleHandlers() const { return doubleHandlers_; }
  // Items and tool buttons that would do nothing: no handler and no sub-menu.
  std::vector<std::string> UnconnectedItems() const;

  // ---- Commands (also reached through the menu items and tool buttons)
  void Solve1Click() override;
  void MinMaxSolve() override;
  void CheckFormat1Click();
  void SolveTable1Click();
  void UpdateGuesses1Click();
  void ResetGuesses1Click();
  void ResetLimits1Click();
  void New1Click();
  // The open document gives way to an empty one, and every window of it goes.
  void StartNewDocument();
  // Whether the open document may be replaced by the command (its name in
  // the refusal): without AskFirst, or without unsaved changes, it may; the
  // user is asked where someone can answer; in batch mode it is refused.
  bool MayReplaceDocument(bool askFirst, const std::string& command);
  void Open1Click();
  void Merge1Click();
  void Save1Click();
  void SaveAs1Click();
  void LoadLibrary1Click();
  void OpenLookupTable1Click();
  void OpenFileItem(int index);
  void Exit1Click();
  void AboutKOV1Click();

  // Asks to save a changed document; false: the user cancelled (or the save
  // failed), so the document must stay.
  bool CanClear() override;
  // Reads the named document: name, changed flag, recent files; no compile.
  // False when it could not be read (the workspace then holds what the reader
  // left and the document keeps no name of a file it does not match).
  bool ReadaFile(const std::string& name);
  // The open document's folder becomes the process's current folder.
  void MakeDocumentFolderCurrent();
  // ReadaFile followed by the check compile; the windows then show the new
  // document's state (ShowDocumentState). Every open goes this way once the
  // old document may go: the menu, a recent file, a textbook problem, a
  // diagram button, another program's RUN and a macro's OPEN.
  bool OpenFileName(const std::string& name) override;
  // A macro's OPEN (also one sent by another program). With AskFirst the
  // open document may go only when it has no unsaved changes or the user
  // lets it go; with nobody to ask (batch mode) the command is refused, as
  // RUN and QUIT of another program are. Then OpenFileName. A refusal is
  // NotRead with ErrorCode set; a file read only in part and not taken is
  // Incomplete.
  TDocumentRead OpenFromCommand(const std::string& name, bool askFirst);
  // A macro's NEW: the open document may go as for OpenFromCommand; then
  // the empty document of File > New. False (ErrorCode set) when refused.
  bool NewFromCommand(bool askFirst);
  // The windows that show the document's results follow what the engine
  // holds: the Solution window is rebuilt, or hidden without a solution
  // (the Residuals window with it), the table windows show their tables
  // and tab names again (or go with their tables), and the caption names
  // the document. Also after another program's macro lines.
  void ShowDocumentState();
  // Rebuilds the recent-file items of the File menu.
  void FixFileNameList();
  // Sets the frame caption and the Save item ("Save " and the name) from the
  // document's name.
  void setCaption();
  // The auto-save timer runs every AutoSaveMinutes (a preference) when that
  // is at least 1 and the program is not a distributable one; each tick
  // writes the "~" copy of a changed document (AutoSaveTimerTimer).
  void RestartAutoSaveTimer();
  // The "Help for External Libraries" submenu from the loaded libraries' help files.
  void FixLibraryHelpMenu() override;
  void ShowTextbookMenu(bool attach) override;
  // The tool bar is shown unless the preferences hide it (or the program is
  // a distributable one).
  void ApplyToolBarPreference();
  // Options > Variable Info: a check compile when no solution is shown, then
  // the Variable Information dialog.
  void VariableInformation1Click();
  // Edit > Insert/Modify Array: a check compile, then the Insert Array dialog.
  void InsertModifyArray1Click();
  void AutoSaveTimerTimer();
  QTimer* AutoSaveTimer = nullptr;
  // Tests answer the untitled document's notice here (true: Save File As).
  std::function<bool()> AskAutoSave;
  // The idle pass: enabled states of the tool buttons and a few items.
  void Idle();
  // The states of the items of one menu, applied as it opens.
  void MenuOpening(TMenuKind menu);
  // Before the keys of a shortcut are looked up: every menu holding an item
  // with those keys gets its states as if it opened, for the window that has
  // the keyboard now. When no item with the keys is then available, the keys
  // are taken by a shortcut that does nothing: a greyed item's keys neither
  // run its command nor reach the window as typing.
  void PrepareShortcut(const QKeyEvent& key);
  void RefreshStatesForShortcut(const QKeySequence& keys);
  // Whether the keys are those of an item of the frame's menus, and whether
  // one such item is available now.
  bool IsItemKey(const QKeySequence& keys) const;
  bool ItemKeyAvailable(const QKeySequence& keys) const;

  // The situation the enable rules are computed from.
  TMenuSituation Situation() const;
  void ApplyStates(const TItemStates& states);

  // The file dialogs of the commands. Tests and the screenshot tool replace
  // it; an empty result (or list) means cancelled.
  std::function<QStringList(const TFileRequest&)> ChooseFiles;
  // One file through ChooseFiles (empty when none was chosen).
  QString ChooseOne(const TFileRequest& request) override;
  // ChooseFiles, a file chosen to be read kept only when it is a regular
  // file (each refusal told).
  QStringList ChooseChecked(const TFileRequest& request);

  // The program's data folder ends in "/": documents and libraries are
  // looked for there too.
  std::string ExeDir;
  // The program was started for a user (not a batch, hidden or test run): the
  // preferences file is read at the start and written at an ordinary end.
  bool KeepsPreferences = false;

  // The active child window (nullptr: none).
  TGForm* ActiveChild() const override;
  void ShowStatusText(const std::string& text) override;

  // After a document was read: closes the child windows and re-opens the
  // ones the document names, back to front, as Workspace.Document.ReopenPlan
  // says; windows this program does not have are passed over.
  void ApplyReopenPlan();
  // Before the re-opening: each existing window takes the place the document
  // just read asks for (Workspace.WindowLayout.Windows[].Place), kept inside
  // the client area.
  void PlaceDocumentWindows();
  // Before a save: the rectangles of the child windows, the stacking order
  // of the shown ones and the active one go into Workspace.WindowLayout for
  // the document to keep.
  void NoteWindowLayout();
  // The window of Tag is taller than the screen or wider than it.
  bool WindowTooLarge(int32_t tag) const;

  // What the last Solve or Check came to.
  TSolveResult LastOutcome;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void FormCreate();
  // The Save item's text: "Save " and the document's name.
  void ShowSaveTarget();
  void BuildMenus();
  void BuildToolBar();
  void ConnectOwnCommands();
  QAction* AddItem(QMenu* menu, const char* name, const QString& caption,
                   const QKeySequence& shortcut = QKeySequence());
  QAction* AddButton(const char* name, const QString& hint, const QString& glyph);
  bool Refused();
  void SetMenuHelpContexts();
  void ShowVariableHint();
  void WritePlacement();
  void ShowOutcome();
  void ShowEquations();
  void ShowSolution();
  void CloseSolution();
  void ShowWindowSlot(int slot);
  // What became of a save: written, not tried (the user kept the document
  // back after the check), or tried and not written (reported already).
  enum class TSaveOutcome { Saved, Declined, NotWritten };
  TSaveOutcome SaveTo(const std::string& name, bool older, bool purge);
  bool KeepIncompleteRead(const std::string& name, const std::vector<uint8_t>& openWork,
                          const std::string& openName, bool openSaved);

  QMdiArea* clientArea_ = nullptr;
  QToolBar* speedbar_ = nullptr;
  QMenu* overlaySub_ = nullptr;
  QLabel* status_ = nullptr;
  QTimer* idleTimer_ = nullptr;
  QTimer* autoSaveTimer_ = nullptr;
  std::map<std::string, QAction*> items_;
  std::vector<std::string> doubleHandlers_;
  std::map<std::string, QMenu*> menus_;
  std::map<QMenu*, TMenuKind> menuKinds_;
  std::set<std::string> handled_;
  bool closing_ = false;
  // Frame commands running now (a command's calculation lets the idle pass in).
  int commandDepth_ = 0;
  // The last ReadaFile found the file damaged (whether or not it was taken).
  bool readIncomplete_ = false;
  std::string lastHint_;
  int fixedFileItems_ = 0;
  // The keys of a greyed item, taken so that they do nothing (PrepareShortcut).
  QShortcut* deadKeys_ = nullptr;
  quint64 lastKeyStamp_ = 0;
  QKeySequence lastKeys_;
};

// Compiles the equations in check mode; a solution there was stays
// available when the equations keep their values.
void CheckCompileKeepingSolution();

// The file type last chosen in Open Lookup Table, offered again.
QString& LastLookupFilter();

}  // namespace kov
