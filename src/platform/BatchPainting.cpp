#include "platform/BatchPainting.h"

#include <QGuiApplication>

#include <clocale>
#include <string>

namespace kov {

bool EnsurePainting() {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return true;
  if (QCoreApplication::instance()) return false;
  static int argc = 3;
  static char name[] = "kovrix", option[] = "-platform", platform[] = "offscreen";
  static char* argv[] = {name, option, platform, nullptr};
  // Qt's application object sets the C library to the user's locale; batch
  // output (numbers printed with printf, the log's date) stays as it was
  // before, the same on every machine, since scripts read it.
  const std::string numeric = std::setlocale(LC_NUMERIC, nullptr);
  const std::string time = std::setlocale(LC_TIME, nullptr);
  static QGuiApplication* app = new QGuiApplication(argc, argv);
  std::setlocale(LC_NUMERIC, numeric.c_str());
  std::setlocale(LC_TIME, time.c_str());
  return app != nullptr;
}

}  // namespace kov
