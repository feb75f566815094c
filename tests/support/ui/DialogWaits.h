// Waiting for a modal dialog that a command is about to show, and letting go
// of every wait a test leaves behind when it ends.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <vector>

namespace kovtest {

// The waits that have not yet met their dialog.
inline std::vector<QPointer<QTimer>>& PendingDialogWaits() {
  static std::vector<QPointer<QTimer>> waits;
  return waits;
}

// Stops every wait still pending. A wait whose dialog never came holds the
// finished test's locals; left running it would answer the next test's
// dialog with them. Every window test ends with this (the test program's
// listener calls it after each test, and the frame fixture's TearDown before
// the frame goes).
inline void StopDialogWaits() {
  for (QPointer<QTimer>& t : PendingDialogWaits())
    if (t) {
      t->stop();
      delete t.data();
    }
  PendingDialogWaits().clear();
}

// Runs Act on the modal dialog of type D as soon as a command shows it
// (waiting for it, however long the command takes to get there, but never
// beyond the test that asked).
template <typename D>
void WhenShown(std::function<void(D*)> act) {
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
    if (!d) return;
    timer->stop();
    timer->deleteLater();
    act(d);
  });
  PendingDialogWaits().push_back(timer);
  timer->start();
}

}  // namespace kovtest
