// What the report window computes without a display: the ruler's marks from
// a paragraph's indents and tab stops and back, the buttons that follow the
// selection, the enable states of the edit commands, the font list, the
// status texts, the field kind chosen by the Insert Variable boxes, the
// report's text as the exports write it, showing and hiding hidden text,
// and how field markers travel in the rich text (hidden, protected runs
// around the field's visible text).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/RichText.h"
#include "views/Hyperlink.h"

namespace kov {

// ---- Ruler. Indents and tabs in points; marker positions in pixels from
// the ruler's left edge. FirstIndent is the first line's indent from the
// margin; LeftIndent the other lines' indent from the first line's.
struct TParagraphLayout {
  int FirstIndent = 0;
  int LeftIndent = 0;
  int RightIndent = 0;
  std::vector<int> Tabs;
  bool operator==(const TParagraphLayout&) const = default;
};

struct TRulerMarks {
  int FirstInd = 0;
  int LeftInd = 0;
  int RightInd = 0;
  std::vector<int> Tabs;
  bool operator==(const TRulerMarks&) const = default;
};

// Where the markers stand for Layout on a ruler RulerWidth pixels wide.
TRulerMarks RulerMarks(const TParagraphLayout& layout, int rulerWidth);

// A marker released at Left (its left edge, pixels); DragOfs is half the
// marker's width. Each returns the changed layout.
TParagraphLayout DropFirstIndent(TParagraphLayout layout, int left, int dragOfs);
TParagraphLayout DropLeftIndent(TParagraphLayout layout, int left, int dragOfs);
TParagraphLayout DropRightIndent(TParagraphLayout layout, int left, int dragOfs, int rulerWidth);
// Tab stop Index (0-based) released at Left.
TParagraphLayout DropTab(TParagraphLayout layout, int index, int left);

// Between the window's layout (points) and a rich-text paragraph (twips, the
// left indent of every line and the first line's offset from it).
TParagraphLayout LayoutOfParagraph(const TRichParagraph& p);
TRichParagraph ParagraphOfLayout(const TParagraphLayout& l, int8_t align);

// ---- The buttons that follow the selection.
struct TSelectionFacts {
  bool Bold = false, Italic = false, Underline = false;
  int Script = 0;  // -1 subscript, 1 superscript, 0 normal
  bool HasSelection = false;
  int Align = 0;   // 0 left, 1 right, 2 centre
  uint32_t Colour = 0;  // 0xRRGGBB
};
struct TReportButtons {
  bool Bold = false, Italic = false, Underline = false;
  bool Subscript = false, Superscript = false;
  bool LeftAlign = false, RightAlign = false, CenterAlign = false;
  int ColourIndex = 0;  // item of the colour box
  bool operator==(const TReportButtons&) const = default;
};
TReportButtons ButtonsForSelection(const TSelectionFacts& f);

// The colour box's items; item I shows palette colour I (item 0 black).
extern const char* const ReportColourNames[15];
uint32_t ReportColourOfItem(int item);
// The first item showing Rgb; 0 when none does.
int ReportColourItem(uint32_t rgb);

// ---- Edit commands.
struct TReportActions {
  bool Cut = false, Copy = false, Paste = false, Undo = false, Export = true;
  bool operator==(const TReportActions&) const = default;
};
TReportActions ReportActionStates(bool hasSelection, bool canUndo, bool canPaste);

// ---- Font list: the screen's fonts sorted, after Arial, MS Sans Serif,
// Symbol, Times New Roman and a dashed line.
std::vector<std::string> ReportFontList(std::vector<std::string> screenFonts);
// The dashed line of the font list cannot be chosen.
bool IsFontSeparator(const std::string& face);
// The font size box's text as a size in points; false when it is not a
// whole number from 1 to 1638.
bool ParseFontSize(const std::string& text, int& points);

// ---- Status bar.
// " Line: %3d   Col: %3d" with 1-based line and column.
std::string CursorPanelText(int line0, int column0);
std::string InsertPanelText(bool insertOn);
std::string CapsPanelText(bool capsOn);

// ---- Insert Variable: the field kind for the Name, Value and Units boxes;
// 0 when the combination shows no field (nothing, or name and units only).
int FieldKindOfBoxes(bool name, bool value, bool units);

// ---- Field markers in the rich text. A field is a hidden, protected start
// marker, the protected visible text and a hidden, protected end marker.
// A piece of the report as the window holds it: text, attributes and the
// field it belongs to (empty outside fields): the field's start marker, "#"
// and a number that tells two equal fields apart; markers are not pieces.
// Hidden text that is no marker stays a hidden piece.
struct TReportPiece {
  std::string Text;
  TRichAttributes Attr;
  std::string Field;
  bool operator==(const TReportPiece&) const = default;
};
std::vector<TReportPiece> PiecesOfReport(const TRichText& r);
// The start marker of a piece's Field.
std::string MarkerOfField(const std::string& field);
// Back: Pieces with their fields' markers (Fonts, Colours and Paragraphs are
// taken from Base).
TRichText ReportOfPieces(const std::vector<TReportPiece>& pieces, const TRichText& base);

// ---- Exports.
// Rich text without hidden-text and protection codes and without field
// markers, on one line.
std::string ReportRtfForExport(const TRichText& r);
// The plain text with the field markers removed.
std::string ReportPlainForExport(const TRichText& r);
// What an import inserts: the rich text of Bytes when they are rich text,
// else their text in the default attributes (a valid UTF-8 file converted to
// Windows-1252).
TRichText ReportImportText(const std::string& bytes);

// ---- Links: as in the equations text, except that the report's list names
// EQUATION (after SOLUTION, before CALCULATOR: Equations is set and Window
// stays None) where the equations text names REPORT.
TLinkDecision DecideReportLink(const std::string& u, const TLinkSituation& s, bool& equations);

// ---- Show hidden text. While not Shown: hidden text shows struck out
// (true: now shown; false and nothing changes when there is none). While
// Shown: struck-out text, the user's own included, becomes hidden (false).
bool ToggleHiddenText(TRichText& r, bool shown);

}  // namespace kov
