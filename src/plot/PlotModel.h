// The plots of the document: the list of plot records in tab order, the
// number of the plot on show, and the operations on them that need no window:
// creating a plot with its defaults, new text items and drawing objects,
// freeing, duplicating, renaming and moving plots, and storing the window's
// working copy into a record. The window passes what only it knows (the
// height of its tab strip, its working edges, its tool bar) as parameters.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plot/PlotRecords.h"

namespace kov {

struct TPlotState {
  // One record per tab, in tab order: plot N is PlotList[N - 1].
  std::vector<std::unique_ptr<TPlotRec>> PlotList;
  // The 1-based number of the plot on show; 0 when there is none.
  int32_t CurrentPlot = 0;

  int Count() const { return static_cast<int>(PlotList.size()); }
  // Plot N (1-based), or null outside 1..Count().
  TPlotRec* Plot(int n) const;
  void Reset();
};

extern TPlotState Plots;

// What the plot window knows when a plot is made.
struct TPlotWindowPlace {
  int TabStripHeight = 0;   // height of the window's tab strip
  int WorkingRight = 0;     // right and bottom of the working plot rectangle
  int WorkingBottom = 0;
};

// Creates a plot with the preferences' defaults, appends it to the plot list
// and names it "Plot " and the new count. The caller adds the tab, fills
// curves and text items and selects it.
TPlotRec& CreateMPRPtr(const TPlotWindowPlace& Place = {});

// A new text item appended to List. PlotRect: the rectangle of the plot on
// show, or null when the window holds no plot (the item then sits at
// (25, 50)). The right and bottom 999 mean "measure at the next drawing".
TPlotTextRec& NewText(std::vector<TPlotTextRec>& List, const TSmallRect* PlotRect, const std::string& Text,
                      uint8_t Orientation, int16_t LegendCurve, int16_t Font, int16_t Size, int16_t Style,
                      int16_t Color, uint8_t Opaque);
// The same on plot N of the plot list (its own rectangle); null when there
// is no plot N.
TPlotTextRec* NewText(int PlotNumber, const std::string& Text, uint8_t Orientation, int16_t LegendCurve,
                      int16_t Font, int16_t Size, int16_t Style, int16_t Color, uint8_t Opaque);

// The legend entry of curve CurveNumber added to plot N: Text in the
// preferences' font of the bottom axis numbers, a point smaller, on a white
// ground, with the curve's line and symbol before it; placed inside the
// plot's top-left corner, a line lower for each curve number, its sample
// clear of the frame. Null when there is no plot N.
TPlotTextRec* NewLegendEntry(int PlotNumber, const std::string& Text, int16_t CurveNumber);

// A new line (Kind 0), rectangle (1) or ellipse (2) appended to Objects: a
// copy of the last object of the same kind (not clipped to the plot), or the
// defaults of that kind when there is none. The mouse then sets ObjRect.
TDrawObjectRec& AddDrawObject(std::vector<TDrawObjectRec>& Objects, uint8_t Kind);
inline TDrawObjectRec& AddLine(std::vector<TDrawObjectRec>& Objects) { return AddDrawObject(Objects, ObjectLine); }
inline TDrawObjectRec& AddBox(std::vector<TDrawObjectRec>& Objects, uint8_t Kind) {
  return AddDrawObject(Objects, Kind);
}

// Frees plot N with everything it owns and removes it from the list; N
// outside 1..Count() is ignored (false). Afterwards CurrentPlot is 1 when
// plots remain (the window selects and loads the first tab) and 0 when none
// remains (the window closes).
bool DisposePlot(int N);
// Frees every plot (File/New, document load).
void DisposeAll();

// ---- Tabs
// The window's working copy of the plot on show: what PlotTabControlChange
// loads from a record and MPRFreshen stores back. The window keeps one and
// edits it; a record is complete only after MPRFreshen.
struct TPlotWorkingCopy {
  int16_t FrameLeft = 0, FrameRight = 0, FrameBottom = 0, FrameTop = 0;
  TPlotSettingsRec Settings;
  int32_t PlotNumber = 0;
  int32_t MenuText = -1, SelectedText = -1;
  std::vector<TPlotTextRec> TextItems, TextUndo;
  std::vector<TDrawObjectRec> Objects, ObjectUndo;
  int32_t OldFrameRight = 0, OldFrameBottom = 0;
  int32_t EditItem = -1;
  uint8_t EditKind = 0;
  std::string PlotName;
  uint8_t UndoKinds = 0;
  bool HasUndoCurves = false;
  TCurveChain UndoCurves;
  int32_t HitText = -1;
};

// What the window passes to MPRFreshen about itself.
struct TPlotWindowState {
  std::string TabCaption;          // caption of tab N
  bool ToolBarVisible = true;
  int ToolBarLeft = 0, ToolBarTop = 0;
  int WindowWidth = 0, WindowHeight = 0;
  int AnimatePanelLeft = 0, AnimatePanelTop = 0;
  // A 3-D plot: the viewer's bounds and the last mouse position.
  int ViewerLeft = 0, ViewerTop = 0, ViewerWidth = 0, ViewerHeight = 0;
  int View3DMouseX = 0, View3DMouseY = 0;
};

// Loads plot N into Working (PlotTabControlChange's model part) and makes it
// the current plot; false when there is no plot N.
bool LoadWorkingCopy(int N, TPlotWorkingCopy& Working);
// Stores Working into plot N (MPRFreshen's model part); nothing outside
// 1..Count() (false).
bool MPRFreshen(int N, const TPlotWorkingCopy& Working, const TPlotWindowState& Window);

// A copy of Source with its own curves, values, text items, objects and
// pictures, without undo copies, appended to the list and named after Source
// with " (zoom)" or " (copy)". CurrentPlot becomes its number.
TPlotRec& MakeDuplicate(const TPlotRec& Source, bool Zoom);

// Renames plot N (its tab caption, at most 80 characters); false when there
// is no plot N.
bool RenamePlot(int N, const std::string& Name);

// Moves plot From to place To (both 1-based); false when either is outside
// the list or they are equal. The plots keep their stored PlotNumber until
// RenumberPlots.
bool MovePlotTab(int From, int To);

// Gives every plot its place in the list as PlotNumber and returns, for each
// plot in list order, the PlotNumber it had before (so that the diagram's
// plot buttons can follow: a button of old number Old[i] now shows i + 1).
std::vector<int32_t> RenumberPlots();

// The hint of a tab: the plot's description without surrounding blanks, or,
// when empty and the first curve is not a 3-D surface, its Y name + " vs. "
// (at most 35 characters together) + its X name (at most 65 in all).
std::string PlotTabHint(const TPlotRec& Plot);

}  // namespace kov
