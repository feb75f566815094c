// While a long calculation lets pending window events run (the stop poll,
// a progress refresh, the wait between two frames of an animation), the
// user's clicks and keys meant for other windows must not act: text typed
// into the equations would change the document being solved, a menu or a
// tool button would start a second command inside the first. Such input is
// consumed there. What may act is the stop request (Esc anywhere, and the
// controls marked as run controls: the progress window's Abort, the
// compiling notice's Abort, the tool bar's Solve, the macro window's Pause
// and Stop, the diagram's animation bar) and every window the calculation
// itself brings up (a message box or a question it shows). Painting, timers
// and window-system housekeeping pass as before.
#pragma once

#include <QEventLoop>

#include <functional>

class QWidget;

namespace kov {

// The property (true) of a widget whose clicks and keys, and those of its
// children, act while a calculation runs.
inline constexpr const char* RunControlProperty = "kovActsDuringRuns";

// Marks W (and its children) as a control that acts while a calculation runs.
void MarkRunControl(QWidget* w);

// True while a calculation, an animation or a macro run is going on: the
// events let in then are gated.
bool RunInProgress();

// Runs pending events with the gate closed to the user's other input (see
// above). Nested calls keep the gate as the outermost one set it.
void ProcessRunEvents(QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents, int maxMs = -1);

// The gate held closed for a scope in which events run by other means (a
// local event loop waiting for a button).
class TRunInputScope {
 public:
  TRunInputScope();
  ~TRunInputScope();
  TRunInputScope(const TRunInputScope&) = delete;
  TRunInputScope& operator=(const TRunInputScope&) = delete;
};

// What Esc does besides stopping the calculation (the interface notes it
// for its stop poll); empty: nothing.
void SetRunEscapeHandler(std::function<void()> handler);

// For tests: whether the gate is closed now.
bool RunInputGateClosed();

}  // namespace kov
