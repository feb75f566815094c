// The places where the tests stand in for what needs a person or the desktop:
// a dialog's modal run, a file or colour chooser, a question, the help
// browser, the printer. Each member is empty in the program, which then does
// the real thing; a test sets one to answer in the person's place.
// ResetEngineState empties them all, so what one test set never reaches the
// next.
//
// Each window layer keeps the seams of its own windows and dialogs in an
// object of its own (plot/ui/PlotTestSeams.h, app/ui/AppTestSeams.h ...), so
// that no layer names a class of a layer above it: a seam lives in the layer
// of the window that consults it (the lowest, when windows of several layers
// do). This one holds the seams of core/ui and the helpers every layer calls
// them through.
//
// Every member of each of them is a std::function, so that the tests can
// tell from the size of the object that each one has a case.
#pragma once

#include <functional>
#include <string>
#include <utility>

namespace kov {

struct TTestSeams {
  // A document of the Help menu's added entries, handed to its outside
  // viewer (file, topic number; 0 none).
  std::function<void(const std::string& file, int topic)> OutsideHelpViewer;
  // What the machine would say: the number of monitors.
  std::function<int()> MonitorCount;
};

TTestSeams& TestSeams();

// Dialog D's modal run: the test's stand-in when one is set, else D's own.
template <class Seam, class D>
int ExecDialog(const Seam& seam, D& dialog) {
  return seam ? seam(dialog) : dialog.exec();
}

// Seam called with Args when a test set it, else the program's own Real.
template <class Seam, class Real, class... Args>
decltype(auto) CallSeam(const Seam& seam, Real&& real, Args&&... args) {
  return seam ? seam(std::forward<Args>(args)...) : real(std::forward<Args>(args)...);
}

}  // namespace kov
