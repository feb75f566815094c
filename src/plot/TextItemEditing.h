// What the text item dialog does to a plot's text items, without the
// dialog: the formatting codes written into a text (bold, italic and
// underline toggles, sub- and superscripts, line breaks, symbols, accents,
// and the font, colour and size of a part), the style of an item turned
// into codes when it is opened, the defaults of a new item, the storing of
// the dialog's choices into the item, and the spreading of a format to the
// other selected items.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Globals.h"
#include "plot/PlotRecords.h"

namespace kov {

// A text with its selection (character positions, as an edit box has them).
struct TTextSelection {
  std::string Text;
  int SelStart = 0;
  int SelLength = 0;
  // A part of the text is selected (not none, not all of it).
  bool Partial() const { return SelLength > 0 && SelLength < static_cast<int>(Text.size()); }
};

// Bold, italic and underline ("\b", "\i", "\-"): without a selection the
// whole text is taken; a selection holding the code twice loses its first
// two, else it is wrapped in the code (a subscript it holds ended first).
// The selection covers the changed part afterwards.
void ToggleStyleCode(TTextSelection& t, const std::string& code);
// Subscript ("\d" ... "\n") and superscript ("\u" ... "\n") of the
// selection; false (nothing done) without one.
bool WrapScript(TTextSelection& t, bool superscript);
// "\m" at the caret.
void InsertLineBreak(TTextSelection& t);
// A character of the Symbol font ("\s" + it + "\n") at the caret, the caret
// after the character.
void InsertSymbol(TTextSelection& t, unsigned char symbol);
// The degree sign at the caret.
void InsertDegree(TTextSelection& t);
// A dot ('.'), bar ('_') or hat ('^') over the selection; false without one.
bool AddAccent(TTextSelection& t, char accent);

// Font, colour and size of a part of the text: the selection wrapped in the
// codes of the new value and of the item's own (Whole) value, with doubled
// codes removed. Only for a partial selection (false otherwise: the caller
// then changes the whole item).
bool SetPartFont(TTextSelection& t, int font, int wholeFont);
bool SetPartColor(TTextSelection& t, int color, int wholeColor);
bool SetPartSize(TTextSelection& t, int size, int wholeSize);
// Two characters of a number: "09" for 9, "12" for 120.
std::string TwoDigits(int n);

// The text of an item with its style bits turned into codes (how an item
// opens in the dialog; its TextStyle becomes 0).
std::string StyleIntoCodes(const std::string& text, int16_t style);
// Whether a text may be drawn at an angle: not with codes or subscripts.
bool TextAllowsAngle(const std::string& text);
// The text without its "\m" line breaks.
std::string WithoutLineBreaks(const std::string& text);

// The text of the integral of a curve: the integral sign, Y, "d(" X ") = "
// and the value's text.
std::string IntegralItemText(const std::string& yName, const std::string& xName, const std::string& value);

// The time-sequence frame of the dialog's two boxes: -|n| for ">=".
int16_t FrameNumberOf(int frame, bool atLeast);

// A new item of the dialog appended to Texts, hidden until stored: 12
// points in the default plot font (5/4 of the last item's size once there is
// one), or, from the third item on, the last item's font, size, colour and
// style. Returns its index.
int AddNewTextItem(std::vector<TPlotTextRec>& texts, const TSmallRect* plotRect, int16_t defaultFont);

// The dialog's choices for one item (or the first of several).
struct TTextItemChoice {
  int Kind = 0;                      // 0 text, 1 variable value, 2 integral of a curve
  std::string Text;                  // the text box (text items)
  int Variable = 0;                  // the variable chosen (value items)
  int IntegralEntry = 0;             // 0-based entry of the curve (integral items)
  bool ShowName = true, ShowUnits = true, AutoUpdate = false;
  int Color = 0;
  std::string SizeText = "12";
  int Font = 0;
  bool FrameShown = false;           // the time-sequence boxes are shown
  int Frame = 0;
  bool AtLeast = true;
  int Orientation = 0;               // 0 horizontal, 1 vertical, 2 at Angle
  int Angle = 0;
  bool Opaque = true, Framed = false;
  int Legend = 0;                    // the legend symbol's curve, 0 none
  bool Bold = false, Italic = false, Underline = false;  // value and integral items, or several items
  bool Several = false;              // several selected items are formatted
  // The link to a data point (shown for one item): the curve's place in
  // the list (1-based, 0 not linked), the point and the offsets.
  int LinkCurve = 0;
  int PointNumber = 0;
  int OffsetX = 0, OffsetY = 0;
};

// Stores the choices into Item (the dialog's OK). False when the size
// cannot be read: the text, kind and colour are stored already.
bool StoreTextItem(TPlotTextRec& item, const TTextItemChoice& choice);

// After several items were formatted: every other selected item takes each
// of colour, size, font, style, orientation, frame, opaque and angle that
// differs between Item and Saved (what the dialog changed), and the frame
// number when FrameShown.
void SpreadTextFormat(std::vector<TPlotTextRec>& texts, int itemIndex, const TPlotTextRec& saved, bool frameShown);

}  // namespace kov
