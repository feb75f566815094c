// The test seams of the main frame, printing, help and the About box (see
// core/ui/TestSeams.h): each member is empty in the program, which then does
// the real thing; a test sets one to answer in the person's place, and
// ResetEngineState empties them all.
#pragma once

#include <functional>
#include <string>

#include <QString>

class QWidget;

namespace kov {

class TPreviewDlg;
class TPrintSetupDlg;

struct TAppTestSeams {
  // The modal run of the print set-up: what exec() would return.
  std::function<int(TPrintSetupDlg&)> ExecPrintSetup;
  // The print preview's wait for the person's command (what exec() would
  // return).
  std::function<int(TPreviewDlg&)> AnswerPreviewWait;
  // The PDF file chooser of printing: the chosen name, empty when cancelled.
  std::function<QString(QWidget* parent)> ChoosePdfFile;
  // A help page shown in the help browser; true when it was shown.
  std::function<bool(const std::string& path)> OpenHelpPage;
  // The maker's web page of the About box.
  std::function<void()> OpenWebPage;
  // A library's HTML help page handed to the desktop's viewer; true when the
  // viewer took it.
  std::function<bool(const QString& file)> OpenOutsidePage;
};

TAppTestSeams& AppTestSeams();

}  // namespace kov
