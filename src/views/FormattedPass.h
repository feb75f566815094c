// The drawing pass of the formatted-equations window: the "$Include" lines,
// every Function and Procedure and every Module and Subprogram (framed by
// their header and end lines) in the order of the equations text, the main
// program, the comments among the statements, the statements skipped by $IF,
// and, when printing, the breaking of long statements at their operators. The
// pass records one selection item per drawn statement, header and end line.
// Selections and the places the user dragged objects to are kept by the view
// (TFormattedView), so that they outlive every repaint.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "views/FormattedDraw.h"
#include "views/FormattedLayout.h"

namespace kov {

struct TEquationRec;
struct TProblemRec;

// One clickable item of the window: a drawn statement, or a header or end line.
struct TFormatItemRec {
  TFormatBox Box;                   // in document coordinates, without the drag offset
  TEquationRec* Equation = nullptr; // nullptr for header and end lines
  // Header and end lines: n > 0 the header of Function/Procedure n, -n its end.
  // Statements: the routine that holds them (0 outside routines).
  int32_t Routine = 0;
  // Header and end lines: n > 0 the header of Module n (its ProblemList index),
  // -n its end; 0 for routine lines. Statements: their Module, 0 main program.
  int32_t Problem = 0;
  int Bookmark = -1;                // index in Compilation.Bookmarks, -1 none
  // Statements: the block structure (the typesetter's IndentLevel and
  // PendingElseMarker) the statement was laid out in, so that it can be laid
  // out alone again as the window shows it (an Else, an EndIf).
  int IndentLevel = 0;
  int PendingElseMarker = 0;
};

// What can be selected and moved.
enum class TFormatObject : uint8_t { Equation, RoutineHeader, RoutineEnd, ModuleHeader, ModuleEnd, Comment };
struct TFormatObjectKey {
  TFormatObject Kind = TFormatObject::Equation;
  const void* Record = nullptr;  // the statement
  int32_t Number = 0;            // routine, problem, or the comment's first position
  auto operator<=>(const TFormatObjectKey&) const = default;
};
struct TFormatObjectState {
  bool Selected = false;
  int DX = 0, DY = 0;      // where the user dragged it
  TFormatBox Box;          // where it was drawn last (document coordinates)
  bool Drawn = false;
};

// The window's state that outlives a drawing pass.
struct TFormattedView {
  std::map<TFormatObjectKey, TFormatObjectState> Objects;
  std::vector<TFormatItemRec> Items;
  std::vector<TFormatObjectKey> Comments;  // shown comments of the last pass
  std::vector<int> BookmarkTop;            // y of each bookmark's item (-1 none)
  bool ShowConstantUnits = true;
  bool ShowVariableUnits = false;
  int ContentHeight = 0;  // drawing position after the last pass
  int MaxX = 0;

  static TFormatObjectKey KeyOf(const TFormatItemRec& item);
  TFormatObjectState& State(const TFormatObjectKey& key) { return Objects[key]; }
  // The first item whose box moved by its offset holds the point; -1 none.
  int ItemAt(int x, int y) const;
  // The first shown comment whose box moved by its offset holds the point.
  const TFormatObjectKey* CommentAt(int x, int y) const;
  // Any item selected, or (unless EquationsOnly) any shown comment.
  bool IsSelected(bool equationsOnly) const;
  void UnselectAll();
  // Every item of the last pass selected (not the comments).
  void SelectAllItems();
  // Forgets every selection and offset (the equations were compiled again).
  void Clear();
};

// How one pass draws.
struct TFormatPassOptions {
  bool Printing = false;
  bool CopyingPicture = false;  // only selected objects, no highlight, no $IF block
  bool ClearSelection = false;  // drawing clears the selected flags it meets
  int SizeCode = 0;             // the window's or the printer's text size code
  int PixelsPerInch = 96;       // of the target
  int ScreenPixelsPerInch = 96;
  int StartY = 5;               // first drawing position (pixels)
  int PageWidth = 999999;       // printing: page, margins and lines
  int PageHeight = 32000;
  int LeftMargin = 0;
  int RightMargin = 40;
  int PrintLineHeight = 0;
  int LinesPerPage = 0;
  bool ColourComments = true;
  // Printing: starts a new page and returns the new drawing position.
  std::function<int()> NewPage;
  // Stop drawing (the preview's Done).
  std::function<bool()> Stopped;
};

class TFormattedPass {
 public:
  TFormattedPass(const TFormatMetrics& metrics, TFormatCanvas& canvas, TFormattedView& view,
                 TFormatPassOptions options);

  TFormulaTypesetter Typesetter;
  TFormatPainter Painter;
  TFormattedView& View;
  TFormatPassOptions Opt;

  int Y = 0;               // the drawing position
  int FormatLineStep = 13;
  int LeftX = 10;
  // A layout failure: its message number and statement.
  int ErrorCode = 0;
  TEquationRec* ErrorEquation = nullptr;

  // The whole pass (DrawFormatEqns).
  void Run();

  void SetupFonts();
  void AdvanceFormattedLines(int pixels);
  void DrawEquationList(TEquationRec* head, int routine, TProblemRec* problem, int lastLine = -1);
  void DrawRoutineSection(int routine);
  void DrawModuleSection(int problemIndex);
  void DrawFuncHeader(bool isHeader, int routine);
  void DrawBlockHeader(bool isHeader, int problemIndex);
  // Printing: when the pen has passed the page width less two right margins,
  // the header goes on on the next line under the name (left: the line's x;
  // lastTop becomes the new line's top).
  void WrapPrintedHeader(int left, int dy, int& lastTop);
  void DrawCommentsUpTo(int prevEnd, int nextStart);
  void DrawUncompiledIfList();
  // Draws the part of a statement that fits on the printed line and keeps the
  // rest in List (empty when it all fitted).
  void BreakPrintedEquation(TFormatList& list, int x, int& y, int height);

 private:
  void DrawFuncName(const std::string& name, int style);
  // Returns whether the text ended with a line break.
  bool DrawCommentText(const std::string& text, int x, int y, const TFormatObjectKey& key,
                       uint32_t colour);
  // The distance of the tab stops in comments.
  int CommentTabStep() const;
  // Comments are written at the size of the equations (their scripts at 4/5
  // of it), so that a comment beside a statement shares its base line.
  int CommentSize() const;
  // One word of a comment with its sub- and superscripts; returns its width.
  // A sub- or superscript may run on into the next words (a blank inside its
  // round brackets), so its state lives for the whole comment.
  struct TCommentScript {
    int Shift = 0;    // 0 on the line, else the offset of the sub- or superscript
    int Depth = 0;    // round brackets opened inside the script and not yet closed
    char Opener = 0;  // what started it: "[", "^" or "_"
  };
  int DrawCommentWord(const std::string& word, int x, int y, char before, TCommentScript& script);
  void CloseLine();
  int HeaderAdvance() const;
  void AddItem(TFormatItemRec item, int sourceLine);
  int LineOf(int pos) const;
  bool ObjectWanted(const TFormatObjectKey& key);

  const std::string* Text_ = nullptr;
  std::vector<int> LineStarts_;
  size_t CommentCursor_ = 0;
  size_t BookmarkIndex_ = 0;
  bool LinePending_ = false;
  bool CommentOnLine_ = false;
  int CommentShift_ = 0;
  int Depth_ = 0;
  int CommentStyle_ = fsItalic;  // the font style of the comment being drawn
  // Where the last comment's text ended (its last line and pen x), so that
  // the next one on that line does not write over it.
  bool CommentEndValid_ = false;
  int CommentEndX_ = 0, CommentEndY_ = 0;
  TFormatBox LastItemBox_{};
  // Printing: the pieces a statement was broken into and the last one's box.
  int Pieces_ = 0;
  TFormatBox LastPiece_{};
  TEquationRec* LastStatement_ = nullptr;
  int CurrentRoutine_ = 0;
};

// ---- Texts of copies ------------------------------------------------------------

// Comments: inside "[ ]" a letter followed by a number is a units exponent,
// marked raised with "^" ("[m2]" becomes "[m^2]", "[s-1]" "[s^-1]").
std::string RaiseUnitExponents(std::string text);

// A comment that starts with units in "[ ]" (leading blanks aside) without
// them and the blanks after them; other texts unchanged.
std::string StripLeadingCommentUnits(std::string text);

// The font style of comments of one kind (quoted or in braces) in the
// preferences: their screen style (0 plain, 1 italic, 2 bold, 3 underlined)
// or, printed, their printed one (0 plain, 1 bold, 2 italic, 3 underlined).
int CommentFontStyle(bool quoted, bool printing);

// Every "[" whose nearest non-blank character before it is a digit is removed
// with everything up to and including the next "]" (units of constants); a
// "[" without a later "]" stays.
std::string RemoveConstantUnits(std::string text);

// The source text of a selected item for the text copies, and clears its
// selection; empty when the item is not selected. EditorText is the whole
// equations text; SelectionChanged is set when the text was read from it.
std::string GetSelectedText(TFormattedView& view, const TFormatItemRec& item,
                            const std::string& editorText, bool& selectionChanged);

// The text line a header or end line gives in the picture copy ("End " and
// the routine's name, "end " and the module's name), empty when not selected.
std::string HeaderCopyLine(TFormattedView& view, const TFormatItemRec& item,
                           const std::string& editorText);

}  // namespace kov
