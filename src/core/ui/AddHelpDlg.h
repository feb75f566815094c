// The help and warnings window: one modal window that shows either the help
// of one item (a help text file's item, a whole text file, or a hand-over to
// an outside viewer) or the warnings of the last calculation.
#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>

class QPlainTextEdit;
class QPushButton;

namespace kov {

class TAddHelpDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TAddHelpDlg(QWidget* parent = nullptr);

  // Set by the caller before SetupWindow.
  std::string HelpFile;
  std::string HelpItem;
  std::string SearchText;
  uint8_t MarkedText = 0;
  uint8_t ShownOutside = 0;
  uint8_t ListingMode = 0;

  // Prepares the window for the request in the fields above.
  void SetupWindow();
  // The window shows the warnings list of the calculation.
  void SetupForWarnings();
  // Adds a warning to the list (see core/Warnings.h) and shows the list.
  void AddWarning(const std::string& text, bool force);
  void ClearWarningsAfter(int n);
  // Shows the warnings list as it stands.
  void ShowWarningLines();
  void ListFile();
  void CopyBClick();

  QPlainTextEdit* HelpMemo = nullptr;
  QPushButton* CopyB = nullptr;
  QPushButton* OKBtn = nullptr;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void UpdateCopyEnabled();
  void ShowOutside(const std::string& file, int topic);
};

// The instance made at start-up.
TAddHelpDlg& AddHelpDlg();

// Shows an HTML help page (its full path, an anchor after "#" allowed) in
// the program's own help window; the main frame installs it. True when the
// page is shown. Without it, an HTML page is said to be unshowable in the
// help dialog: no page is ever handed to the desktop's opener, which may
// not be there and then fails without a word.
std::function<bool(const std::string& path)>& HtmlHelpViewer();

// Shows the help file File for Item in the help window: compiled help and
// PDF documents go to their outside viewer, HTML pages to HtmlHelpViewer;
// any other file is shown as text in the window, modally.
void ShowHelpFile(const std::string& file, const std::string& item);

// The warnings command: the warnings window, modally, when the last
// calculation left warnings; otherwise nothing.
void ShowPendingWarnings();

}  // namespace kov
