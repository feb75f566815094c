// The plot window: one child window that shows the plots of the document as
// tabs, works on a working copy of the plot on show (loaded on a tab change,
// stored back before another tab, on deactivation, before saving and before
// duplication), paints it through PaintPlot, follows its tables after
// calculations and draws the points of a Solve Table as they come, prints it,
// plays its time-sequence display and opens the tab information dialog.
// Mouse editing, crosshairs, keys and picture export are separate units that
// reach the window through TPlotHost and the hooks below.
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QTabBar>

#include <functional>
#include <string>

#include "core/ui/ChildForm.h"
#include "plot/ui/PlotCanvas.h"

class QEventLoop;
class QFrame;
class QLabel;
class QPrinter;
class QScrollBar;
class QToolButton;

namespace kov {

class TPlot3DPanel;
class TPlot3DViewer;
class TTabInfoDlg;
class TPlotForm;

// The drawing area of the window: window pixels from the client's top left
// (the tab strip lies over its top).
class TPlotArea : public QWidget {
  Q_OBJECT
 public:
  explicit TPlotArea(TPlotForm* form);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  TPlotForm* form_;
};

// The tab strip, its tabs drawn in the plots' tab colours.
class TPlotTabBar : public QTabBar {
  Q_OBJECT
 public:
  explicit TPlotTabBar(TPlotForm* form);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  QSize tabSizeHint(int index) const override;

 private:
  TPlotForm* form_;
};

class TPlotForm : public TGForm, public TPlotHost {
  Q_OBJECT

 public:
  explicit TPlotForm(QMdiArea* area = FrameClientArea());
  ~TPlotForm() override;

  // ---- TPlotHost
  TPlotWorkingCopy& WorkingPlot() override { return working_; }
  int WorkingPlotNumber() const override { return working_.PlotNumber; }
  void RequestRepaint(const QRect& area = QRect()) override;
  Extended DrawScale() const override { return drawScale_; }
  TIntRect PaintPlot(QPainter& painter, Extended scale, bool inColor) override;
  void Store() override { MPRFreshen(working_.PlotNumber); }

  // ---- Return to the diagram
  // A diagram window's plot button showed this window: a button in its
  // bottom-right corner closes it and brings that diagram back.
  void SetReturnToForm(TGForm* diagram);
  QToolButton* ReturnButton() const { return returnB_; }
  void ReturntoDiagramBtnClick();

  // ---- Tabs
  QTabBar* TabBar() const { return tabs_; }
  TPlotArea* Area() const { return area_; }
  TPlot3DViewer* Viewer() const { return viewer_; }
  TPlot3DPanel* Panel3D() const { return panel3D_; }
  // Over a 3-D view the control panel stands in for the floating tool bar:
  // it is shown with the bar and the view gives up its height to it.
  void FollowToolBar();
  int TabStripHeight() const;
  // The tabs made again from the plot list (after a document was read or a
  // plot was made elsewhere); the plot CurrentPlot (else the first) loaded.
  // StoreFirst: the working copy is stored first (not after the plot list
  // was replaced).
  void RebuildTabs(bool storeFirst = true);
  // The tabs and the working copy belong to the plot list as it is (not to
  // one replaced by File/New or a document read meanwhile).
  bool InStep() const;
  // Loads the plot of the selected tab into the working copy.
  void PlotTabControlChange();
  // Stores the working copy into plot N (nothing outside the plots).
  void MPRFreshen(int n);
  // Selects and loads tab Index (0-based).
  void SelectTab(int index);
  // The tab information dialog of tab Index and what its answer asks for.
  void TabInformation(int index);
  // The tab dialog's Duplicate and Delete.
  void DuplicatePlot(int index);
  void DeletePlot(int index);
  // Plot N (1-based) and its tab removed without loading another plot (the
  // caller selects the tab to show, or hides the window when none is left);
  // the diagram's plot buttons follow.
  void DisposePlot(int n);
  void SetCaption(const std::string& text);

  // ---- Activation, automatic update, live plotting
  void FormActivate();
  void FormDeactivate();
  // Reads the automatically updated curves of the plot on show again and
  // rescales the automatic axes; repaints and stores when anything changed.
  void CheckHotWire();
  // Live plotting of run Row: the update pass, a repaint and the run's point
  // of every automatically updated curve marked.
  void UpdateAnimate(int row);
  // Live updates come at most this often (milliseconds); the end of the
  // table catches up with the runs between.
  int LiveInterval = 40;
  int LiveRepaints() const { return liveRepaints_; }
  // The table is done: the next table's first run repaints at once.
  void EndLivePlotting() { liveClock_.invalidate(); }

  // ---- Printing: the plot shown into the running print job, below its
  // current line (on a new page when it does not fit).
  void Print();
  // Plot N (1-based) into the running print job: its tab is selected and
  // brought up to date from its tables, printed, and the tab shown before is
  // selected again.
  void PrintPlot(int n);
  // The plot as a job of its own on Printer; Pages counts the pages.
  bool Print(QPrinter& printer, int* pages = nullptr);
  // The window's print command: the printer (ChoosePrinter when set, else
  // the print dialog), then the job.
  void PrintCommand();
  std::function<bool(QPrinter&)> ChoosePrinter;

  // ---- Time-sequence display
  void Animate(bool saveFrames, const std::string& extension, const std::string& fileName);
  bool TimeSequenceRunning() const { return sequenceRunning_; }
  void StopAnimation();
  QFrame* AnimatePanel() const { return animatePanel_; }
  QLabel* AnimateGrip() const { return animateGrip_; }
  QToolButton* StartButton() const { return startB_; }
  QToolButton* PauseButton() const { return pauseB_; }
  QToolButton* StopButton() const { return stopB_; }
  QToolButton* LoopButton() const { return loopB_; }
  // Places the animation panel from the settings, clamped inside the client.
  void PlaceAnimatePanel();

  // ---- Hooks of the units built around the window
  // Every event of the drawing area first (mouse, keys, double click);
  // true when taken.
  std::function<bool(TPlotArea& area, QEvent* event)> AreaEvent;
  // Drawn over the plot on the screen (rubber bands, selection marks).
  std::function<void(QPainter& painter)> Overlay;
  // Writes one frame of a saved time sequence (default: a bitmap picture of
  // the plot at scale 1).
  std::function<bool(const std::string& file, const std::string& extension)> SaveFrame;
  // After a plot is loaded into the working copy (its tool bar follows it).
  std::function<void()> PlotLoaded;
  // Shown after each frame of the time-sequence display (tests watch it).
  std::function<void(int frame)> FrameShown;

  // The extent of the last painting (the scroll range covers it).
  const TIntRect& DrawnExtent() const { return drawnExtent_; }
  // ---- Scrolling: a plot larger than the window scrolls under the tab
  // strip; client points plus the scroll position are the records' points.
  QPoint ScrollPosition() const;
  QScrollBar* HorizontalScrollBar() const { return hScroll_; }
  QScrollBar* VerticalScrollBar() const { return vScroll_; }
  // The scroll ranges made to cover DrawnExtent (after a painting, a resize
  // or a plot change); a 3-D plot scrolls nowhere.
  void UpdateScrollRange();
  // The mouse wheel: the vertical scroll position less the wheel's delta.
  void WheelScroll(int delta);
  // The run whose points the last live painting marked (0 none).
  int AnimateRow() const { return animateRow_; }
  void PaintArea(QPainter& painter);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildAnimatePanel();
  void LayOut();
  bool Is3DPlot() const;
  void ClearUndo();

  TPlotTabBar* tabs_ = nullptr;
  TPlotArea* area_ = nullptr;
  TPlot3DViewer* viewer_ = nullptr;
  TPlot3DPanel* panel3D_ = nullptr;
  QScrollBar *hScroll_ = nullptr, *vScroll_ = nullptr;
  QFrame* animatePanel_ = nullptr;
  QLabel* animateGrip_ = nullptr;
  QToolButton* returnB_ = nullptr;
  QPointer<TGForm> returnTo_;
  QToolButton *startB_ = nullptr, *pauseB_ = nullptr, *stopB_ = nullptr, *loopB_ = nullptr, *closeB_ = nullptr;
  TPlotWorkingCopy working_;
  const TPlotRec* loadedRec_ = nullptr;  // the record the working copy came from
  int32_t loadedMark_ = 0;
  void Remember(TPlotRec* p);
  bool IsLoaded(const TPlotRec* p) const;
  Extended drawScale_ = 1;
  TIntRect drawnExtent_;
  bool syncingTabs_ = false;
  int animateRow_ = 0;
  QElapsedTimer liveClock_;
  int liveRepaints_ = 0;
  bool sequenceRunning_ = false, stopRequested_ = false;
  QPointer<QEventLoop> waitLoop_;
};

// The plot window when it exists.
TPlotForm* PlotWindow();
// The height of the tab strip a new plot leaves room for: the window's, or,
// for the document's first plot made before its window, the height the
// window's strip will have.
int NewPlotTabStripHeight();
// Shows the plot window (made on first use over the plot list) and makes it
// the active child; null when there is no plot.
TPlotForm* ShowPlotWindow();
// The hooks of the plot window in the document, Solve Table and the
// program's start (once, by the main frame).
void InstallPlotWindow();

}  // namespace kov
