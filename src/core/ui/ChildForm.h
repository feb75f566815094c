// The base of every child window of the main frame. A child lives in a
// sub-window of the frame's client area (a QMdiArea); it is shown and hidden
// through that host window, so the form's own visibility flag never changes;
// a shown child is kept reachable inside the client area; and, with more than
// one monitor, a button in its caption turns it into a free-standing window
// that stays on top (to move it to another monitor) and back.
#pragma once

#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <cstdint>

#include "core/WindowTable.h"

class QMdiArea;
class QMdiSubWindow;
class QToolButton;

namespace kov {

class TGFormHost;
class TGFormFloat;

// The main frame's client area, where the child windows live. The main frame
// sets it when it is created and clears it when it goes.
void SetFrameClientArea(QMdiArea* area);
QMdiArea* FrameClientArea();

// Number of monitors (the tests give their own count: the offscreen
// platform has one screen).
int MonitorCount();

// True when the program runs as a 32-bit process on a 64-bit system.
bool IsWow64();

class TGForm : public QWidget, public TWindowHandle {
  Q_OBJECT

 public:
  // A shown child's top is kept at most this far above the bottom of the
  // frame's client area, its left at most this far left of the right edge,
  // so that its caption can always be reached.
  static constexpr int BottomReach = 72;
  static constexpr int RightReach = 96;

  // Created hidden, hosted in a sub-window of area (none: a window of its
  // own). The caption button is made unless the program is distributable.
  explicit TGForm(QMdiArea* area = FrameClientArea());
  ~TGForm() override;

  // Shows the window (normal state when minimised) and pulls its top and
  // left back inside the frame's client area; sets the shown flag.
  void Show() override;
  // Shows the window, makes it the frame's active child and puts it in front
  // of the others, also when it was already active behind another.
  void BringToFront();
  // Hides the window through its host and clears the shown flag.
  void Hide() override;
  bool IsShown() const override { return Shown != 0; }
  void ReturnIntoFrame() override;
  void Release() override;

  // The window becomes free-standing and stays on top; any other floating
  // child returns into the frame first, so at most one floats.
  void MakeFreeStanding();
  bool IsFreeStanding() const { return floating_; }
  // What a click on the caption button does: float a child, return a
  // free-standing window.
  void CaptionButtonClick();

  // The caption button: made by the constructor, freed with the window.
  void CreateCaptionButton();
  void FreeCaptionButton();
  bool HasCaptionButton() const { return !captionButton_.isNull(); }
  QToolButton* CaptionButton() const;
  // Places the caption button and gives it the glyph of the current state;
  // the button is shown only with more than one monitor.
  void PaintCaptionButton();

  // The window that carries the form now: its sub-window of the frame, or
  // the free-standing window.
  QWidget* HostWindow() const;
  QMdiSubWindow* SubWindow() const;
  // Placement of the host: in the client area's coordinates while a child,
  // on the screen while free-standing.
  int Left() const;
  int Top() const;
  void SetLeft(int left);
  void SetTop(int top);
  void SetBounds(int left, int top, int width, int height);

  // 2 for the modern platform family this system runs on; 0 when the system
  // version cannot be read.
  static int PlatformId();

  // Glyphs of the caption button: while a child of the frame, and while
  // free-standing.
  QPixmap FreeIt;
  QPixmap BoxIt;
  // Where the caption button was last placed, in host-window coordinates.
  QRect CaptionRect;
  // 1 while the window is shown through Show.
  uint8_t Shown = 0;

 protected:
  void showEvent(QShowEvent* event) override;   // FormShow
  void hideEvent(QHideEvent* event) override;   // FormHide
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  friend class TGFormHost;
  friend class TGFormFloat;

  void ClampIntoClientArea();
  void QueueHiddenCheck();
  void CheckHidden();
  void DockMacroWindow();
  void AttachCaptionButton();
  void UpdateFloatTitle();

  QMdiArea* area_ = nullptr;
  TGFormHost* host_ = nullptr;     // the sub-window (owned by the area)
  TGFormFloat* float_ = nullptr;   // the free-standing window, made on demand
  QPointer<QToolButton> captionButton_;
  bool floating_ = false;
  bool changing_ = false;          // Show/Hide in progress: events are ours
};

}  // namespace kov
