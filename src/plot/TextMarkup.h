// The layout of a plot text item: its box, and its formatting codes turned
// into runs of text and the accents over them, placed along the item's
// reading direction. The codes:
//   _        subscript up to a blank, "=" or an unmatched ")"; a second "_"
//            inside it shows the list separator
//   \u \d    superscript, subscript; "\" with any other character ends the
//            innermost level
//   \b \i \- bold, italic, underline on and off
//   \s       the Symbol face (Greek letters and signs)
//   \fnD \fsDD \fcDD  face code D, size DD, palette colour DD
//   \n       back to the item's own font on the base line
//   \m       line break
//   \1 then \_ \^ \.  an overbar, hat or dot over the text from the mark
// Widths and heights come from the caller's metrics (the painter's fonts),
// so the layout is the same on the screen, in a picture and in a test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/DrawingCodes.h"
#include "core/Globals.h"
#include "core/Records.h"  // TDisplayFormat

namespace kov {

// The font of one run: a face code, a size in points, style bits (1 bold,
// 2 italic, 4 underline) and a palette colour.
struct TMarkupFont {
  int Face = 0;
  int Size = 10;
  int Style = 0;
  int Color = 0;
  bool operator==(const TMarkupFont&) const = default;
};

// Pixel extents of a text in a font at the drawing scale; 0 for an empty text.
class TMarkupMetrics {
 public:
  virtual ~TMarkupMetrics() = default;
  virtual int Width(const TMarkupFont& font, const std::string& text) const = 0;
  virtual int Height(const TMarkupFont& font, const std::string& text) const = 0;
};

// What the layout reads of a text item.
struct TMarkupItem {
  std::string Text;
  TIntRect Rect;  // 999 in Right or Bottom: not yet measured
  TMarkupFont Font;
  uint8_t Orientation = 0;  // 0 horizontal, 1 vertical reading upward, 2 rotated by Angle
  int Angle = 0;            // degrees, counter-clockwise
  int16_t VerticalExtent = 0;
  bool AsWritten = false;  // drawn as it stands: no code is read
};

struct TMarkupOptions {
  Extended DrawScale = 1;
  bool DisplaySubscripts = true;  // off: the text is drawn as it stands
  char ListSeparator = ',';
  int TabStripHeight = 0;  // no box starts above the plot tabs
  int ScreenLineHeight = 16;
  int ScreenCharWidth = 8;
};

// A run at (U, V) of the item's frame: U along the reading direction from
// the origin, V across it (downward for a horizontal item); (U, V) is the
// top-left corner of the run's text.
struct TMarkupPiece {
  int U = 0;
  int V = 0;
  std::string Text;
  TMarkupFont Font;
};

// An accent over the span U1..U2 of a line whose top is at V: the overbar a
// line of width Size, the hat a caret, the dot a filled circle of radius
// Size centred on (U1 + U2) / 2, V. Color: a palette number.
enum class TMarkupMarkKind : unsigned char { OverBar, Hat, Dot };
struct TMarkupMark {
  TMarkupMarkKind Kind = TMarkupMarkKind::OverBar;
  int U1 = 0;
  int U2 = 0;
  int V = 0;
  int Size = 1;
  int Color = 0;
};

struct TMarkupLayout {
  TIntRect Rect;               // the corrected box of the item
  int16_t VerticalExtent = 0;  // as the item keeps it
  TIntPoint Origin;            // where U = V = 0 lies in window pixels
  int Angle = 0;               // the frame's rotation, degrees counter-clockwise
  int Style = 0;               // the item's style bits after the \b, \i and \- codes
  bool Plain = false;          // the text went out as it stands, in one piece
  int LineHeight = 0;          // E: the height of the whole text in the item font
  std::vector<TMarkupPiece> Pieces;
  std::vector<TMarkupMark> Marks;
};

TMarkupLayout LayoutTextMarkup(const TMarkupItem& item, const TMarkupOptions& options,
                               const TMarkupMetrics& metrics);

// The text with its codes taken out, as a vertical item is measured: a
// backslash and one of "ibmdu_^.-n" go together, any other backslash alone,
// then every "_".
std::string StripMarkupCodes(const std::string& text);

// The text of an item that shows a variable's value: "name=" when ShowName,
// the value in its display format, " [units]" when ShowUnits (a blank for
// no units).
std::string ValueDisplayText(const std::string& name, Extended value, TDisplayFormat format,
                             const std::string& units, bool showName, bool showUnits);

// Text alignment of the plot's text primitives: H 1 left, 2 centre,
// 3 right; V 1 top, 2 middle, 3 bottom. The top-left corner of a text of
// Width x Height anchored at (X, Y) (a centred or right-aligned text counts
// 4 pixels wider).
TIntPoint AlignedTextCorner(int x, int y, int width, int height, int h, int v);

}  // namespace kov
