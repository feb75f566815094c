// The one door through which the engine talks to the user: message boxes,
// progress and stop polling, the clipboard and the run log. The Qt layer puts
// real dialogs behind it; batch runs and tests use THeadlessInterface.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kov {

// Modal results, as the message routine returns them.
enum TModalResult : int { mrNone = 0, mrOK = 1, mrCancel = 2, mrYes = 6, mrNo = 7, mrAll = 8 };

// The statement of the equations text that a run-log line concerns, as the
// equations window selects it: its 1-based line and its character range
// (Start included, End excluded). Line 0: the line concerns no statement.
struct TRunLogPlace {
  int32_t Line = 0, Start = 0, End = 0;
};

class TUserInterface {
 public:
  virtual ~TUserInterface() = default;

  // Shows Text with the icon and buttons of message Kind (0..8, see DisplayMessage).
  // HelpContext > 0 adds a Help button; OfferTraceback adds the Traceback button.
  virtual int ShowMessageBox(const std::string& text, int kind, int helpContext,
                             bool offerTraceback) = 0;
  // True when a person sees the boxes and answers them. Only then is a
  // question whose Yes runs code or deletes or overwrites files put at all
  // (AskRiskyQuestion); elsewhere it is refused.
  virtual bool CanAskUser() const { return false; }
  // The box of a Yes/No question whose Yes gives up work or runs, deletes
  // or overwrites something: No is the answer of Enter and Esc.
  virtual int ShowCautiousQuestion(const std::string& text, int kind) {
    return ShowMessageBox(text, kind, 0, false);
  }
  // A question with Yes, No and Cancel under a caption of its own and the
  // question mark (the save question before a changed document goes).
  // Text is UTF-8 (it names the document's file as the file system gives
  // it); Caption is the program's text.
  virtual int AskQuestion(const std::string& text, const std::string& caption);
  // A message (Cautious: a question as ShowCautiousQuestion asks it) whose
  // text is UTF-8 because it names a file (FileMessageText in Messages.h):
  // a window shows every character of the name; the default shows the
  // program's text.
  virtual int ShowFileMessage(const std::string& utf8Text, int kind, bool cautious);
  // A folder the user picks in a folder dialog titled Caption (the
  // program's text), opened at Start; a file system name, "" when cancelled
  // or when nobody can be asked.
  virtual std::string ChooseFolder(const std::string& caption, const std::string& start) {
    (void)caption;
    (void)start;
    return {};
  }
  // Lets pending window events run (keeps a window alive during long work).
  virtual void ProcessPendingEvents() {}
  // True when the user pressed Esc or the stop button since the last poll.
  virtual bool PollUserBreak() { return false; }
  // Forgets a break asked for before the calculation now starting.
  virtual void DiscardUserBreak() {}
  virtual void Beep() {}
  // Milliseconds from an arbitrary origin; monotonic.
  virtual uint32_t TickCount();
  virtual std::string ClipboardText() { return clipboard_; }
  virtual void SetClipboardText(const std::string& text) { clipboard_ = text; }
  // Appends one line to the run log.
  virtual void AppendRunLog(const std::string& line) = 0;
  // Appends a line that concerns a statement of the equations text; a log
  // that cannot show the place keeps the line alone.
  virtual void AppendRunLogAt(const std::string& line, const TRunLogPlace& place) {
    AppendRunLog(line);
  }
  // The progress window of a calculation that repeats a solve (Solve Table):
  // opened with its caption (shown only when Visible), told what runs now
  // (redrawn at once), closed at the end. Closing a closed one does nothing.
  virtual void ProgressOpen(const std::string& caption, bool visible) {}
  virtual void ProgressStatus(const std::string& text) {}
  virtual void ProgressClose() {}

 protected:
  std::string clipboard_;
};

// Headless: no window; message boxes answer with their default button, and
// nobody is there to answer a risky question (CanAskUser is false).
class THeadlessInterface : public TUserInterface {
 public:
  int ShowMessageBox(const std::string& text, int kind, int helpContext,
                     bool offerTraceback) override;
  void AppendRunLog(const std::string& line) override;
  void AppendRunLogAt(const std::string& line, const TRunLogPlace& place) override;

  std::vector<std::string> RunLog;     // every run-log line, in order
  // The place of each line of RunLog (Line 0: none), index for index; a
  // line appended after RunLog was cleared on its own puts it in step again.
  std::vector<TRunLogPlace> RunLogPlaces;
  std::vector<std::string> Shown;      // texts given to ShowMessageBox
  bool EchoToStderr = false;           // also print run-log lines on stderr
  int BeepCount = 0;
  void Beep() override { ++BeepCount; }
};

// The interface in use; a THeadlessInterface until the windows install theirs.
TUserInterface& UI();
void SetUserInterface(TUserInterface* ui);  // nullptr restores the headless one
THeadlessInterface& HeadlessUI();            // the built-in headless instance

}  // namespace kov
