// The layout of one text item of the diagram (text, input or output): its
// display text taken apart into runs of text in the normal, the small
// (subscript and superscript) and the Symbol font, the accents over them,
// the frame of an input's value, the fill, the place of a drop-down list,
// and the rectangle the item then covers. Sizes come from the caller's
// metrics, so the same layout serves the window, pictures, paper and tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/DrawingCodes.h"
#include "diagram/DiagramModel.h"

namespace kov {

// The font of a run: the item's font, or the smaller one of subscripts and
// superscripts; Symbol: the Symbol face (Greek letters, signs).
struct TDiagramRunFont {
  bool Small = false;
  bool Symbol = false;
  bool operator==(const TDiagramRunFont&) const = default;
};

class TDiagramTextMetrics {
 public:
  virtual ~TDiagramTextMetrics() = default;
  // Width in pixels of Text in Font (0 for an empty text).
  virtual int Width(const std::string& text, TDiagramRunFont font) const = 0;
  // Height of a line of the item font (the text "g").
  virtual int Height() const = 0;
};

struct TDiagramTextContext {
  bool RunMode = false;
  bool FormattedNames = true;   // the preference for formatted variable names
  bool MeasuringOnly = false;   // the print command's measuring pass: plain layout
  bool Printing = false;        // paper or print preview: stale values as asterisks
  bool ToPicture = false;       // a picture: drop-down lists drawn as boxes
  double Scale = 1.0;
  int DropDownWidth = 200;      // the width of an input's drop-down list
};

// A run of text whose top-left corner is at (U, V) of the item's frame: U
// along the reading direction from the item's start, V down from its top.
struct TDiagramTextRun {
  int U = 0;
  int V = 0;
  std::string Text;
  TDiagramRunFont Font;
  bool Stale = false;   // a value of an earlier solution: drawn grey
};

enum class TDiagramMarkKind : uint8_t { Bar, Hat, Dot, DoubleDot };
// An accent over the character that spans U1..U2 at the line top V.
struct TDiagramTextMark {
  TDiagramMarkKind Kind = TDiagramMarkKind::Bar;
  int U1 = 0, U2 = 0, V = 0;
  int Radius = 1;
  bool Capital = false;
};

struct TTextItemLayout {
  bool Visible = true;           // false: a hidden item (nothing is drawn)
  bool Nothing = false;          // an item bound to no variable
  bool Vertical = false;         // the frame reads upward from (Rect.Left, Rect.Bottom)
  bool Formatted = false;        // the formatted path was taken
  TIntRect Rect;                 // the drawn rectangle in diagram coordinates
  TIntPoint Origin;              // where U = V = 0 lies
  uint32_t Color = 0;            // RGB of the text
  bool Fill = false;             // the background filled with the fill colour
  TIntRect FillRect;
  bool ValueBox = false;         // the black frame around an input's value
  TIntRect ValueBoxRect;
  TIntRect ValueRect;            // where the value text lies (the in-place editor goes there)
  bool Frame = false;            // a framed item
  TIntRect FrameRect;
  bool DropDown = false;         // an input shown as a drop-down list
  TIntPoint DropDownAt;          // the list's left and the middle of the text line
  bool DropDownBox = false;      // a picture or paper: the selected line in a box instead
  TIntRect DropDownBoxRect;
  TIntPoint DropDownTextAt;
  std::string DropDownText;
  int ValueOffset = 0;
  int UnitsWidth = 0;
  TSmallRect NewBounds;          // what the item's Bounds become
  std::vector<TDiagramTextRun> Runs;
  std::vector<TDiagramTextMark> Marks;
};

// Lays out Item as the window draws it now.
TTextItemLayout LayoutTextItem(const TDiagramTextRec& item, const TDiagramTextContext& context,
                               const TDiagramTextMetrics& metrics);
// The item keeps what the drawing measured: Bounds, ValueOffset, UnitsWidth.
void KeepTextItemLayout(TDiagramTextRec& item, const TTextItemLayout& layout);

// Lays out one line of an owner-drawn drop-down list (its own escapes: see
// DiagramDropDowns.h) into runs and marks from the line's start; the width
// of what is drawn.
int LayoutListLine(const std::string& line, const TDiagramTextMetrics& metrics, int fontSize, double scale,
                   std::vector<TDiagramTextRun>& runs, std::vector<TDiagramTextMark>& marks);

// Whether a display text takes the formatted path: markup ("_", "|", "^",
// "\", a leading DELTA, a Greek name) with formatted names on, or stale markers.
bool TextNeedsFormatting(const std::string& text, bool formattedNames);
// The accent words of names turned into their escapes (_DOT "\.", _BAR "\_",
// _HAT "\^", |STAR "*", _DDOT "\:", |PLUS "|+", |MINUS "|" and an en dash),
// and an array element's brackets before " = " into a subscript.
std::string PrepareFormattedText(const std::string& text, bool formattedNames);

}  // namespace kov
