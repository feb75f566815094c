// Plot templates (".KPT"): text files that carry the look of a plot (window
// and plot-rectangle size, axes, fonts, colours, ticks, symbol size, line
// types) from one plot to another. Each line holds its numbers first and a
// comment after two backslashes; a value that does not suit its line (often
// -99) leaves that setting of the plot as it is. The plot's side is
// TPlotLook: the plot window copies its plot into one, and back after a
// template was applied. Also here: the names and kinds of saved pictures.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kov {

// Axis slots of the plot: 0 top X, 1 bottom X, 2 left Y, 3 right Y.
struct TLookText {
  int32_t Left = 0, Top = 0, Right = 999, Bottom = 0;  // Right 999: size not yet known
  int32_t Orientation = 0;                             // 0 horizontal, 1 vertical
  int32_t Font = 0, Size = 12, Style = 0, Color = 0;
  std::string Text;
};

struct TLookCurve {
  int32_t LineType = 0, Symbol = 0, Color = 0, SymbolSize = 6;
};

struct TPlotLook {
  int32_t WindowWidth = 0, WindowHeight = 0;
  int32_t PlotLeft = 0, PlotTop = 0, PlotRight = 0, PlotBottom = 0;
  std::array<int32_t, 4> AutoScale{}, AxisFont{}, AxisSize{}, AxisStyle{}, AxisColor{};
  std::array<int32_t, 4> AxisTextAngle{}, AxisShift{};
  int32_t BorderThick = 0, BorderColor = 0, BackgroundWhite = 0;
  int32_t GridLineType = 0, GridColor = 0, MajorTickSize = 5, MinorTickSize = 3;
  std::vector<TLookText> Texts;
  std::vector<TLookCurve> Curves;  // in chain order; the first gives the symbol size
};

// The default axis label look when a plot has no text item (the
// preferences' axis font, size, style and colour of the bottom axis).
struct TLabelLook {
  int32_t Font = 0, Size = 14, Style = 0, Color = 0;
};

// The template text of a plot. False when the file cannot be written.
std::string PlotTemplateText(const TPlotLook& look, const TLabelLook& defaultLabel);
bool SavePlotTemplate(const std::string& fileName, const TPlotLook& look,
                      const TLabelLook& defaultLabel);

// Applies a template text to a plot. Resize moves the plot rectangle (and
// with it the text items and objects, as a mouse resize does); without one
// only the rectangle changes.
using TPlotResize = std::function<void(TPlotLook&, int32_t left, int32_t top, int32_t right,
                                       int32_t bottom)>;
void ApplyPlotTemplateText(const std::string& text, TPlotLook& look,
                           const TPlotResize& resize = nullptr);
// The same from a file; false when it cannot be read (the plot unchanged).
bool LoadPlotTemplate(const std::string& fileName, TPlotLook& look,
                      const TPlotResize& resize = nullptr);

// The style number of an axis label whose style is 0, from the formatting
// codes at its start ("\b" bold 1, "\i" italic 2, ...).
int32_t StyleFromFormatCodes(const std::string& text);

// ---- Pictures ---------------------------------------------------------------------
// The name proposed for saving a plot: colons become blanks, double quotes
// go, at most 255 bytes (a whole character last), and a name that ends in something like an
// extension is cut before the first place where that extension (at most 5
// characters, any case) occurs.
std::string ProposedPictureName(const std::string& tabFileName);
// The picture kinds a plot is saved as, in order (1-based filter index):
// the bitmaps BMP, JPEG and TIFF, the vector pictures SVG and PDF, and PNG.
const char* PlotPictureFilter();
// The extension (".svg") of filter FilterIndex; empty outside the list.
std::string PlotPictureExtension(int32_t filterIndex);
// The extension of a file name in lower case with its dot, at most 5
// characters ("" when the name part has none).
std::string PictureExtension(const std::string& fileName);
// A chosen name without an extension takes the chosen filter's.
std::string PictureFileName(const std::string& chosen, int32_t filterIndex);
// The captions of the picture resolutions, by the index the preferences
// keep (0 "Default" .. 4 "1200 dpi").
inline constexpr const char* PictureResolutionNames[] = {"Default", "100 dpi", "300 dpi", "600 dpi", "1200 dpi"};
// Kept between uses of the picture-save dialog for the whole run: the
// filter last used (starts at the vector picture, 4) and the resolution
// last chosen (starts at "Default", 0).
int32_t& LastPictureFilterIndex();
int32_t& LastPictureResolution();

}  // namespace kov
