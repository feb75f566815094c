// kovshot DOCUMENT FOLDER [WIDTHxHEIGHT] [ITEM...]
// Opens DOCUMENT in the program's main frame without a display (the
// offscreen platform unless QT_QPA_PLATFORM says otherwise), solves it, runs
// the named menu items in order (e.g. CheckUnits) and writes a picture of the frame (frame.png) and of each shown child window
// (one PNG each, named by the window's object name) into FOLDER. Questions
// are answered with their default button; messages go to stderr.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>

#include <cstdio>
#include <cstdlib>

#include "app/BatchSolve.h"
#include "app/ui/MainFrame.h"
#include "app/ui/ProgramStart.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/UserInterface.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: kovshot DOCUMENT FOLDER [WIDTHxHEIGHT]\n");
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  int width = 1200, height = 800;
  if (argc > 3) std::sscanf(argv[3], "%dx%d", &width, &height);
  const QString document = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
  if (!QFileInfo(document).isFile()) {
    std::fprintf(stderr, "kovshot: %s is not a file\n", argv[1]);
    return 2;
  }
  QDir out(QString::fromLocal8Bit(argv[2]));
  if (!out.mkpath(QStringLiteral("."))) {
    std::fprintf(stderr, "kovshot: cannot make the folder %s\n", argv[2]);
    return 2;
  }
  kov::HeadlessUI().EchoToStderr = true;
  kov::TProgramStart start;
  start.Interactive = false;
  start.Options.ShowSplash = false;
  start.DataDir = kov::FindDataFolder(argv[0]);
  start.ExeDir = QCoreApplication::applicationDirPath().toStdString() + "/";
  kov::TKOV_D* frame = kov::StartProgram(start);
  frame->resize(width, height);
  frame->OpenFileName(document.toStdString());
  frame->Solve1Click();
  for (int i = 4; i < argc; ++i)
    if (QAction* item = frame->Item(argv[i])) item->trigger();
    else std::fprintf(stderr, "kovshot: no menu item %s\n", argv[i]);
  // Tile the shown windows so that each is seen.
  frame->ClientArea()->tileSubWindows();
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  frame->Idle();
  int written = 0;
  if (frame->grab().save(out.filePath(QStringLiteral("frame.png")))) ++written;
  for (QMdiSubWindow* sub : frame->ClientArea()->subWindowList()) {
    if (!sub->isVisible() || !sub->widget()) continue;
    QString name = sub->widget()->objectName();
    if (name.isEmpty()) name = QStringLiteral("window%1").arg(written);
    if (sub->grab().save(out.filePath(name + QStringLiteral(".png")))) ++written;
  }
  std::printf("%d pictures written to %s\n", written, argv[2]);
  const int code = frame->LastOutcome.Status == kov::TSolveStatus::Solved ? 0 : 1;
  delete frame;
  return code;
}
