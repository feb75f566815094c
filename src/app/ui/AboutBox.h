// The splash window: the program's name and version, the user, the system,
// shown while the user libraries load at start-up and by Help > About. It
// waits for a key, a click or its time-out.
#pragma once

#include <QDialog>

#include <functional>

class QEventLoop;
class QLabel;
class QPushButton;

namespace kov {

class TAboutBox : public QDialog {
  Q_OBJECT

 public:
  explicit TAboutBox(QWidget* parent = nullptr);

  // Shows "Loading files ..." while the libraries load.
  void ShowLoading(bool on);
  // Shows the window at start-up over the frame, its parent: modal to it and
  // with the keyboard, so that keys typed before Continue reach the window
  // and not the frame's commands on a program still empty.
  void ShowAtStart();
  // Shows Continue and waits until the user dismisses the window or TimeoutMs
  // have passed. P or the Preferences button opens the preferences (then the
  // wait ends too).
  void WaitEvent(int timeoutMs = 7000);

  // Opens the preferences dialog; set by the preferences' subsystem. Without
  // it the Preferences button is not offered.
  static std::function<void(QWidget* parent)> OpenPreferences;

  QPushButton* ContinueButton() const { return okButton_; }
  QPushButton* PreferencesButton() const { return prefButton_; }
  QLabel* VersionLabel() const { return version_; }
  QLabel* Logo() const { return logo_; }
  QLabel* MakerLine() const { return maker_; }
  bool PreferencesOpened() const { return preferencesOpened_; }
  // The last wait was ended by the user (not by its time-out).
  bool EndedByUser() const { return endedByUser_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void EndWait();
  void OpenStartupPreferences();
  QLabel* version_ = nullptr;
  QLabel* loading_ = nullptr;
  QLabel* logo_ = nullptr;
  QLabel* maker_ = nullptr;
  QPushButton* okButton_ = nullptr;
  QPushButton* prefButton_ = nullptr;
  QEventLoop* loop_ = nullptr;
  bool preferencesOpened_ = false;
  bool endedByUser_ = false;
};

}  // namespace kov
