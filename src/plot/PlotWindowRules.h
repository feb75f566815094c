// The rules of the plot window that need no window: the scale-override
// variables applied before each curve is drawn, the frames of the
// time-sequence display, the size and placement of a printed plot and the
// wrapping of its printed description.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/DrawingCodes.h"
#include "core/Globals.h"
#include "plot/PlotRecords.h"

namespace kov {

// ---- Scale overrides
// The value of main-program variable Var when it may override a limit: the
// variable exists, the equations use it and its value is neither -9999 nor
// "not defined". False otherwise.
using TScaleVariableValue = std::function<bool(int var, Extended& value)>;
// The main problem's variables as the lookup (the default).
bool MainVariableValue(int var, Extended& value);
// Replaces the limits of Curve by the plot's ScaleVariables (three per axis
// slot: minimum, maximum, interval) of the axes the curve draws on. The
// replaced values stay in the curve.
void ApplyScaleOverrides(const TPlotSettingsRec& settings, TPlotCurveRec& curve,
                         const TScaleVariableValue& value = MainVariableValue);

// ---- Time-sequence display
// The frames of a plot: the distinct absolute frame numbers of its curves,
// objects and text items in increasing order (0 included when an item has
// 0), at most 200 (the smallest kept).
constexpr int MaxSequenceFrames = 200;
std::vector<int> SequenceFrames(const TCurveChain& curves, const std::vector<TDrawObjectRec>& objects,
                                const std::vector<TPlotTextRec>& texts);
// Whether an item numbered E is shown in the frame whose number is C.
bool ShownInSequenceFrame(int16_t e, int c);
// Hides every item not shown in frame C (curves by negative line-style and
// symbol codes, objects by FrameHidden, text items by DisplayState -1) and
// shows the others.
void ShowSequenceFrame(TCurveChain& curves, std::vector<TDrawObjectRec>& objects,
                       std::vector<TPlotTextRec>& texts, int c);
// Everything shown again (the end of the display).
void EndSequence(TCurveChain& curves, std::vector<TDrawObjectRec>& objects, std::vector<TPlotTextRec>& texts);
// The pause between frames in milliseconds for AnimationSpeed (1 .. 100).
int SequencePause(int16_t animationSpeed);
// The file of frame K (1-based position in the list) when the frames are
// saved under FileName: the name without its last four characters, "_", K
// and Extension.
std::string SequenceFrameFile(const std::string& fileName, int k, const std::string& extension);

// ---- Printing
// The page of the print job, in device pixels.
struct TPrintPage {
  int PageWidth = 0, PageHeight = 0;
  int LeftMargin = 0, RightMargin = 0;
  int PixelsPerInch = 0;
  int LineHeight = 1;
  int Line = 0;  // the line the job stands on
};
// A printed plot's scale and place.
struct TPlotPrintPlacement {
  Extended DrawScale = 1;
  int LinesNeeded = 0;  // lines the plot takes on the page (AdvancePrintLine)
  int Top = 0;          // y of the plot's (and its description's) first line
  int Dx = 0;           // horizontal shift of the mapping that centres the plot
  int Left = 0;         // left of the printed frame
};
// A plot rectangle has at most this part of its screen size on paper.
constexpr Extended PrintScaleLimit = 0.8683L;
// Scale and place of a plot whose drawing covers Extent on the screen (the
// plot rectangle grown by its items), with PlotRect its frame; ScreenPPI:
// the screen's pixels per inch; the page's Line is advanced past the plot.
TPlotPrintPlacement PlacePrintedPlot(const TIntRect& extent, const TSmallRect& plotRect, int screenPPI,
                                     bool withDescription, TPrintPage& page);
// Screen point (X, Y) on the page.
TIntPoint MapToPage(const TPlotPrintPlacement& place, const TIntRect& extent, const TPrintPage& page, int x,
                    int y);
// The lines a description prints as: one line when it fits and has no
// line break, else at most three (the third unwrapped). Width: the width of a
// text on the page.
std::vector<std::string> DescriptionLines(const std::string& text, int pageWidth, int lineLimit,
                                          const std::function<int(const std::string&)>& width);

}  // namespace kov
