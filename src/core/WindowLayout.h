// Where the child windows of the document stand, and where the document just
// read wants them: the windows report their places here before a save and
// apply the places after a read (the engine never moves a window itself).
// Windows are named by their Tag (core/WindowTable.h: slot + 1).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/Records.h"  // TRect16

namespace kov {

// Where PlaceWindow puts a window: Move false leaves it where it is.
struct TWindowPlace {
  bool Move = false;
  int32_t X = 0, Y = 0, Width = 0, Height = 0;
};

struct TWindowState {
  // ---- Reported by the window
  // The window's rectangle in screen coordinates.
  TRect16 Rect{20, 20, 40, 40};
  // Its position among the frame's child windows, 1 = front; 0 not among them.
  int32_t ZOrder = 0;

  // ---- Asked for by the document just read
  // Close the window (it is re-opened by the open order).
  bool Close = false;
  // Where to put it.
  TWindowPlace Place;
};

// The stored size of one plot (its window's size while it is shown) and the
// size of its drawing area.
struct TPlotSize {
  int32_t Width = 0, Height = 0;
  int32_t AreaWidth = 0, AreaHeight = 0;
};

struct TWindowLayout {
  // [1..12] by Tag; [0] unused.
  std::array<TWindowState, 13> Windows;
  // Tag of the active child window (0 none), and whether it is maximised.
  int32_t ActiveTag = 0;
  bool ActiveMaximised = false;
  bool ToolBarShown = true;
  // Width of the primary screen: a window beyond it is stored one screen
  // width to the left.
  int32_t ScreenWidth = 1024;
  // The plots: their count and sizes ([1..PlotCount]), the plot shown
  // (1-based) and the height of the plot window's tabs.
  int32_t PlotCount = 0;
  std::vector<TPlotSize> PlotSizes;  // [0] unused
  int32_t CurrentPlot = 1;
  int32_t PlotTabHeight = 0;
  // The diagram's drawing offset.
  int16_t DiagramOffsetX = 0, DiagramOffsetY = 0;

  // ---- The window-positions records of the document last read, as read
  // ([1..9] by record number, 19 bytes each; KeptRecordCount of them). A
  // window this run never made (every window of a run without windows) is
  // saved with its record, so that a save keeps what the document held.
  std::array<std::array<uint8_t, 19>, 10> KeptRecords{};
  int32_t KeptRecordCount = 0;
  // The active window it named (negative when maximised), which a run
  // without windows saves again.
  int32_t KeptActive = 1;

  // ---- The re-opening step after a read
  // [1..12] by Tag: 0 not open, 1 front, larger further back.
  std::array<int32_t, 13> OpenOrder{};
  // The active window as stored (negative maximised, 12 the report window).
  int32_t ReopenActive = 1;
  bool ReopenMaximised = false;
  // The equations window goes back to its start (scroll bars and caret).
  bool ResetEquationsView = false;
};

}  // namespace kov
