#include "app/ui/FrameServices.h"

#include <QApplication>
#include <QCursor>

#include "core/ui/CompilingDialogs.h"

namespace kov {

void TFrameServices::CompilingShow() { Compiling().show(); }

void TFrameServices::CompilingUpdate(int32_t line) { Compiling().Update(line); }

void TFrameServices::CompilingHide() { Compiling().hide(); }

void TFrameServices::SetBusyCursor(bool busy) {
  if (busy) {
    if (!QApplication::overrideCursor()) QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  } else {
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  }
}

void InstallFrameServices() {
  static TFrameServices services;
  SetServices(&services);
}

}  // namespace kov
