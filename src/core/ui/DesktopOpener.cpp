#include "core/ui/DesktopOpener.h"

#include <QCoreApplication>
#include <QProcess>

#include <cerrno>
#include <filesystem>

#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/QuotedParam.h"
#include "core/TextUtil.h"
#include "platform/TextCodec.h"

namespace kov {

namespace {

// The opener could not show Target: its exit status (or the system's error
// number when it could not be started) said why. 2 is a missing file.
void ReportOpenerFailure(const std::string& target, int error, const std::string& viewer) {
  if (error == 2) {
    DisplayFileMessage(FileMessageText(msgFileNotFound, 1, target), 0, true);
  } else if (!viewer.empty()) {
    SetMessageParam(1, viewer);
    DisplayMessage(MessageText(msgNotFound), 4, true);
  } else {
    SetMessageParam(1, std::to_string(error));
    DisplayFileMessage(FileMessageText(msgProgramCallFailed, 2, target), 0, true);
  }
}

}  // namespace

bool OpenOnDesktop(const std::string& target, const std::string& viewer) {
  // The desktop's opener hands the document to the viewer and ends; on a
  // bare desktop it runs the viewer and ends with it. Either way its exit
  // status tells whether the document could be shown, and it is not waited
  // for: a failure is said when the opener ends.
  auto* opener = new QProcess(QCoreApplication::instance());
  opener->setProgram(QStringLiteral("xdg-open"));
  opener->setArguments({FromFileName(target)});
  opener->setStandardInputFile(QProcess::nullDevice());
  opener->setStandardOutputFile(QProcess::nullDevice());
  opener->setStandardErrorFile(QProcess::nullDevice());
  QObject::connect(opener, &QProcess::finished, opener, [opener, target, viewer](int code, QProcess::ExitStatus how) {
    opener->deleteLater();
    if (how == QProcess::NormalExit && code == 0) return;
    ReportOpenerFailure(target, how == QProcess::NormalExit ? code : 128, viewer);
  });
  opener->start();
  if (!opener->waitForStarted(10000)) {
    // No opener to start: the document is never run as a program in its place.
    delete opener;
    ReportOpenerFailure(target, ENOEXEC, viewer);
    return false;
  }
  return true;
}

bool OpenFileOnDesktop(const std::string& fileName, const std::string& viewer) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(std::filesystem::path(fileName), ec)) {
    ReportOpenerFailure(fileName, 2, viewer);
    return false;
  }
  return OpenOnDesktop(fileName, viewer);
}

}  // namespace kov
