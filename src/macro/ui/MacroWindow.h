// The macro window: a strip at the bottom of the main frame showing the lines
// of one macro file. While it exists, commands append the macro line that
// repeats them (RecordMacroLine), so a user writes a macro by doing the work
// once. Its buttons play the lines through the macro runner, pause and stop
// the run, save the file, lock the text and open the help of the commands.
// A file whose first line is exactly "//LOCKED" opens locked; that line is
// never shown and is written back only by Save.
#pragma once

#include <QStringList>

#include <string>

#include "core/ui/ChildForm.h"

class QPlainTextEdit;
class QToolButton;
class QWidget;

namespace kov {

class TMacroWindow : public TGForm {
  Q_OBJECT

 public:
  explicit TMacroWindow(QMdiArea* area = FrameClientArea());
  ~TMacroWindow() override;

  // Appends Line as the new last line; nothing while the window is locked.
  // The one entry point of recording.
  void MacroMemoAdd(const std::string& line);
  // Loads the file into the text (a missing file leaves it empty: a new
  // macro); a first line "//LOCKED" is dropped and locks the window.
  void LoadMacroFile(const std::string& name);
  // Selects the line of 0-based Index (the runner's failing line + 1).
  void SelectLine(int index);

  void PlayBClick();
  // Where a run of the lines ended at an error: the line after the failing
  // one selected, and the message shown.
  void ShowRunFailure();
  void PauseBClick();
  void StopBClick();
  // Writes the lines to the macro file (with the lock line when locked);
  // false when the file cannot be written (the window stays as it was).
  bool SaveBClick();
  void LockBClick();
  void HelpButtonClick();

  // Writes the lines to the macro file, the lock line first when asked;
  // false (after the message) when the file cannot be written.
  bool WriteMacroFile(bool withLockLine);

  bool Locked() const;
  bool Modified() const;
  QStringList Lines() const;

  QPlainTextEdit* MacroMemo() const { return memo_; }
  QToolButton* PlayB() const { return play_; }
  QToolButton* PauseB() const { return pause_; }
  QToolButton* StopB() const { return stop_; }
  QToolButton* SaveB() const { return save_; }
  QToolButton* LockB() const { return lock_; }
  QToolButton* HelpB() const { return help_; }

  static constexpr int HelpTopic = 337;
  static constexpr int PanelWidth = 68;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetLockGlyph();

  QPlainTextEdit* memo_ = nullptr;
  QWidget* panel_ = nullptr;
  QToolButton* play_ = nullptr;
  QToolButton* pause_ = nullptr;
  QToolButton* stop_ = nullptr;
  QToolButton* save_ = nullptr;
  QToolButton* lock_ = nullptr;
  QToolButton* help_ = nullptr;
  bool closing_ = false;
};

// The one macro window (nullptr when there is none).
extern TMacroWindow* MacroWindow;

// Creates the macro window for Commands.Frame.MacroFileName (an existing one
// is freed first) at the bottom of the frame's client area, loads the file
// and turns recording on.
TMacroWindow* CreateMacroWindow();
// Frees the macro window (offering to save changed text) and turns
// recording off.
// Closes the macro window, asking first to save changed lines; false (the
// window stays) when they were to be saved and could not be.
bool CloseMacroWindow();
// Opens the macro window on the macro file Name (a full path): its folder
// becomes a search folder and the working folder, then CreateMacroWindow.
TMacroWindow* OpenMacroWindowOn(const std::string& name);

}  // namespace kov
