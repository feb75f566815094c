// Where things go in the equations window and on paper, computed without a
// display: the tab stops of the editor and of the printer, the gutter's
// continuation marks beside wrapped lines, and the layout of the printed
// equations (comment fonts, directives in teal, long lines wrapped at break
// characters) and of a printed selection. The print job breaks the pages.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace kov {

// ---- Tab stops ----------------------------------------------------------------

// The editor's tab positions (pixels at the screen's resolution) and the tab
// preferences last applied, so that unchanged preferences cost nothing.
struct TEditorTabState {
  std::array<int, 15> Tabs{20, 40, 60, 80, 100, 120, 140, 160, 180, 200, 220, 240, 260, 280, 300};
  std::array<int, 5> Applied{};
};

// Brings State up to the five tab preferences (hundredths of a pixel). True
// when the pane's tab stops are to be set from State.Tabs; false when
// nothing changed, or when the first preference is 0 or less (the pane then
// keeps the tab stops it has, and Applied stays as it was).
bool ApplyTabPreferences(TEditorTabState& state, const std::array<int, 5>& prefs);

// The pane's paragraph tab stops in points: (tab x 7 div 8) x 96 div the
// screen's pixels per inch.
std::array<int, 15> EditorTabStopPoints(const std::array<int, 15>& tabs, int screenPixelsPerInch);

// The printer's tab stops in printer pixels: tab x 1.076 x printer pixels per
// inch / screen pixels per inch, rounded.
std::array<int, 15> PrinterTabStops(const std::array<int, 15>& tabs, int printerPixelsPerInch,
                                    int screenPixelsPerInch);

// The x where a tab at X moves to: the first stop beyond X; beyond the last
// stop the distance between the last two repeats.
int NextTabStop(const std::array<int, 15>& stops, int x);

// ---- Gutter -------------------------------------------------------------------

// The y of each continuation mark in the gutter. Rows: the visual rows of the
// logical lines from the first one drawn; TopY: the y of that line's first
// row (negative when it is partly scrolled out); RowHeight (fractional: the
// rows of a scaled font) and ClientHeight in pixels. Marks go beside every row after a line's first, at a positive y
// inside the client height; none unless the text wraps, the preference asks
// for them and the text has more than one line.
std::vector<int> ContinuationMarkYs(const std::vector<int>& rows, int topY, double rowHeight,
                                    int clientHeight, bool wordWrap, bool marksWanted,
                                    int lineCount);

// ---- Printing the equations -----------------------------------------------------

// Fonts of printed text: plain, ordinary comment, comment opened with "!".
enum TPrintFont : int { pfPlain = 1, pfComment = 2, pfBangComment = 3 };

// One piece of printed text: no tabs inside; X from the left margin.
struct TPrintPiece {
  int Line = 0;  // print line, 1-based over the whole job
  int X = 0;
  std::string Text;
  int Font = pfPlain;
  bool Teal = false;  // a directive
  bool operator==(const TPrintPiece&) const = default;
};

// Lays out the equations text for paper. Measure gives the width of a
// tab-free text in a font (printer pixels).
class TEquationPrintLayout {
 public:
  static constexpr int MaxPrintedLine = 2048;
  static constexpr int WrapIndentPixels = 45;

  std::function<int(const std::string& text, int font)> Measure;
  std::array<int, 15> Tabs{};  // printer tab stops from the left margin
  int AvailableWidth = 0;      // page width less both margins
  bool IndentWraps = false;    // continuation lines start further in

  // Every line of Text (lines end with CR LF, LF or CR); an empty line is
  // one blank print line.
  void PrintText(const std::string& text);
  // One logical line (only its first 2,048 characters).
  void PrintEquationLine(const std::string& line);

  int PrintLine = 0;  // the last print line used
  std::vector<TPrintPiece> Pieces;
  // Comment state carried from line to line.
  int Depth = 0;
  bool Bang = false;

 private:
  int TabbedWidth(const std::string& text, int font, int x) const;
  void Emit(const std::string& text, int font, bool teal, int x);
};

// Lays out a selection printed character by character in one font: a
// carriage return (or a line feed not after one) starts a new line; near the
// right edge a blank, "+", "-", "/", "*", "(" or "{" starts a new line (a
// blank there is dropped); a tab prints as five blanks. X is from the page's
// left edge, starting at LeftMargin.
std::vector<TPrintPiece> LayoutSelectionPrint(const std::string& text,
                                              const std::function<int(const std::string&)>& measure,
                                              int leftMargin, int pageWidth);

}  // namespace kov
