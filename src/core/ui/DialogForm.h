// The base of the program's dialogs: a fixed dialog whose help ("?") opens
// the dialog's help topic at once instead of entering the pointer's
// what's-this mode. F1 does the same.
#pragma once

#include <QDialog>

#include <functional>

namespace kov {

// The application's help: shows the topic of a help context. The help
// system installs it; without one a help request does nothing.
using THelpHandler = std::function<void(int helpContext)>;
// Returns the handler it replaces.
THelpHandler SetApplicationHelpHandler(THelpHandler handler);
// Opens the topic through the installed handler; false when there is none.
bool ApplicationHelpContext(int helpContext);

// The width a dialog needs for its caption: the caption in the frame's
// (often bold) font, its icon and its buttons beside it. A fixed-size
// dialog narrower than this shows its caption cut off.
int CaptionRoomWidth(const QWidget& dialog, const QString& caption);

class TDlgForm : public QDialog {
  Q_OBJECT

 public:
  explicit TDlgForm(QWidget* parent = nullptr);
  ~TDlgForm() override;

  // Help topic of the dialog (0: none).
  int HelpContext = 0;

  // The help button: opens HelpContext through the application's help.
  void HelpButtonClick();

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
};

}  // namespace kov
