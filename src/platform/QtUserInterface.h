// The user interface of the windowed program: real message boxes, the error
// box with its traceback offer, event processing during long work, the stop
// request, the system clipboard and the run log.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/UserInterface.h"

class QObject;
class QWidget;

namespace kov {

// The property (true) of a progress notice that stays on top: it is hidden
// while a message box or question of TQtUserInterface is up.
inline constexpr const char* StepsAsideProperty = "kovStepsAsideForQuestions";

class TQtUserInterface : public TUserInterface {
 public:
  TQtUserInterface();
  ~TQtUserInterface() override;

  int ShowMessageBox(const std::string& text, int kind, int helpContext,
                     bool offerTraceback) override;
  bool CanAskUser() const override { return true; }
  int AskQuestion(const std::string& text, const std::string& caption) override;
  int ShowFileMessage(const std::string& utf8Text, int kind, bool cautious) override;
  int ShowCautiousQuestion(const std::string& text, int kind) override;
  std::string ChooseFolder(const std::string& caption, const std::string& start) override;
  void ProcessPendingEvents() override;
  // True once after RequestStop (the stop button of the progress window) or
  // after Esc was pressed while a calculation runs.
  bool PollUserBreak() override;
  void DiscardUserBreak() override { stopRequested_ = false; }
  void Beep() override;
  std::string ClipboardText() override;
  void SetClipboardText(const std::string& text) override;
  void AppendRunLog(const std::string& line) override;
  // The progress window of a repeated solve, through the window layer's
  // handlers below (none installed: no window).
  void ProgressOpen(const std::string& caption, bool visible) override;
  void ProgressStatus(const std::string& text) override;
  void ProgressClose() override;

  // Asks the running calculation to stop at its next user-break poll.
  void RequestStop() { stopRequested_ = true; }

  // Owner window of the boxes (nullptr: the active window).
  QWidget* Owner = nullptr;
  // Called when the user presses Traceback in the error box: brings up the
  // debug window's call-traceback view. Installed by the windows layer.
  std::function<void()> OnShowTraceback;
  // The progress window's handlers, installed by the windows layer.
  std::function<void(const std::string& caption, bool visible)> OnProgressOpen;
  std::function<void(const std::string& text)> OnProgressStatus;
  std::function<void()> OnProgressClose;
  // The run log file (UTF-8, appended line by line); empty: memory only.
  std::string RunLogPath;
  // Every run-log line of this session, in order (engine text).
  std::vector<std::string> RunLog;

 private:
  void WatchEscape();
  bool stopRequested_ = false;
  QObject* escapeWatch_ = nullptr;
};

}  // namespace kov
