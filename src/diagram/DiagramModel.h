// The diagram window's model: every item of the main diagram window and of
// the child windows that hot areas open, without any drawing or controls.
//
// All items of all window levels live in the lists of one TDiagramModel (the
// one of the workspace is Diagram()). Each item records the level of the
// window that shows it: 0 the main window, n the child window opened by the
// n-th hot area. A window works only on the items whose level equals its own.
//
// What the window builds on top (painting, mouse editing, dialogs, the
// in-place editor, drop-down controls) keeps its own state; the model holds
// everything a document stores and everything the compiler reads:
//   - Texts: text, input and output items (TDiagramTextRec); list order is
//     drawing order and the tab order of the inputs.
//   - Objects: drawing objects (lines, boxes, ellipses, pictures, formatted
//     texts, groups with their members), TDiagramObject.
//   - HotAreas and ChildWindows: a hot area names its child window by index;
//     hot areas of the same name share one child window.
//   - Buttons, CheckBoxes, RadioGroups.
//   - Main: the main window's settings (grid, tool bar, animation bar) and
//     its background picture.
// Operations that change items take undo copies first (MakeBackup) when the
// caller is an editing command; the model itself never does so implicitly.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/DrawingCodes.h"
#include "core/Globals.h"
#include "plot/PlotRecords.h"

namespace kov {

// The stored head of every record of the diagram's run of records.
using TRunHead = std::array<uint8_t, 75>;

// Text item kinds (TDiagramTextRec::Kind).
enum : uint8_t { dkText = 0, dkInput = 1, dkOutput = 2 };

// One text, input or output item. Field order and widths are those of the
// 75-byte head a document stores (see DiagramDocument.cpp for the offsets).
struct TDiagramTextRec {
  uint8_t Kind = dkText;
  int16_t VarIndex = 0;        // 1-based variable of the main program; 0 for text
  int16_t DropDownIndex = 0;   // selected line of the drop-down list (0-based)
  Extended Value = 1;          // an input's value; a string input: its string-constant number
  TSmallRect Bounds{25, 50, 9999, 9999};  // right/bottom 9999: not yet measured
  std::array<int16_t, 4> StoredColors{25, 50, 9999, 9999};
  int16_t LeftVar = 0, TopVar = 0, ColorVar = 0;  // ".left", ".top", ".color" variables
  int16_t FontSize = 12;
  int16_t FontCode = 0;
  int16_t StyleBits = 0;       // 1 bold, 2 italic, 4 underline
  int16_t OwnerDraw = 0;
  uint8_t Opaque = 1, Framed = 0, Movable = 1, ShowUnits = 1, ShowName = 1, Vertical = 0;
  int16_t ValueOffset = 0, UnitsWidth = 0, Angle = 0;
  int16_t Level = 0;
  int16_t TabDone = 0;         // scratch mark of alignment
  int16_t DropDownCount = 0;
  uint8_t Hidden = 0, Selected = 0;
  int16_t StringsFile = 0;     // string constant naming the file of the drop-down strings
  int16_t HideVar = 0;         // ".hide" variable
  int16_t TextLength = 0;
  std::string Text;            // text; an input's or output's last value text
  uint32_t TextColor = 0;
  uint32_t FillColor = 0xFFFFFF;
  int16_t SavedVarIndex = 0;   // VarIndex kept over a purging save

  // The drop-down list of a string input shown as one (the Part's Control):
  // its strings; the selection is DropDownIndex.
  bool HasDropDown = false;
  std::vector<std::string> DropDownStrings;
};

// A drawing object, with what follows its record in a document.
struct TDiagramObjectList;
struct TDiagramObject {
  TDrawObjectRec Rec;           // kind, rectangle, level (GroupNumber), picture bytes ...
  std::string RichText;         // a formatted text (kind 5): its rich text
  // A group (a picture whose Members hold, in order, the member objects, an
  // end marker of kind 4 and the member text items): 0 or 1 entries.
  std::vector<TDiagramObjectList> Members;
  int16_t Level() const { return Rec.GroupNumber; }
  void SetLevel(int16_t level) { Rec.GroupNumber = level; }
  bool IsGroup() const { return !Members.empty(); }
};

// An object list: objects, then (optionally) a text-items marker and the text
// items that follow it (a group's member list).
struct TDiagramObjectList {
  std::vector<TDiagramObject> Objects;
  bool HasTextMarker = false;
  TDrawObjectRec TextMarker;    // kind 4; its rectangle is the union of the member objects
  std::vector<TDiagramTextRec> Texts;
};

// A background picture (the Part's metafile): its bits are kept as read and
// written back unchanged; the window decides whether it can show them.
struct TDiagramBackground {
  bool Present = false;
  int16_t MapMode = 0, ExtentX = 0, ExtentY = 0;
  std::vector<uint8_t> Bits;
  int16_t OriginX = 0, OriginY = 0;  // where the picture's top left lies in the window
};

// Settings of one diagram window (the main window or a child window), as the
// window record of the document carries them.
struct TDiagramWindowState {
  int16_t Level = 0;
  int16_t GridX = 0, GridY = 0, GridColor = 0;
  uint8_t ShowGrid = 0;
  TSmallRect ToolBar{425, 15, 425, 15};  // a new window places its edit tool bar at (425, 15)
  uint8_t ToolBarShown = 0;
  // Main window only: the animation bar and the animation's settings.
  int16_t AnimationBarLeft = 0, AnimationBarTop = 0;
  int16_t AnimationAction = 0, AnimationTable = 0, AnimationInterval = 0;
  uint8_t AnimationBarHidden = 1, AnimationLoop = 0;  // a new diagram shows no animation bar
  // Child windows: placement and caption.
  int16_t Left = 0, Top = 0, Width = 500, Height = 250;
  std::string Caption;
  TDiagramBackground Background;
  TRunHead Raw{};   // the record as read (bytes this model gives no meaning)
};

// A hot area: a rectangle of a window that opens a child window.
struct TDiagramHotArea {
  std::string Name;
  TSmallRect Bounds;
  int16_t Level = 0;            // level of the window that holds it (offset 3 of its record)
  int32_t Number = 0;           // the hot area's number field
  std::array<int16_t, 4> Settings{};
  uint8_t Enabled = 1;
  int Child = -1;               // index into ChildWindows
  // Navigation buttons of the child window (the record of level -3).
  TSmallRect GotoBounds, UpBounds;
  std::string GotoCaption, UpCaption;
  uint8_t GotoHidden = 0;
  TRunHead Raw{}, NavigationRaw{};
};

// Button kinds as documents store them.
enum : uint8_t {
  dbCalculate = 3, dbPlot = 4, dbSaveInputs = 5, dbHelp = 6, dbLink = 7,
  dbLoadInputs = 8, dbPrint = 9, dbMovie = 10
};

// A button. Setting is the kind's own value at offset 1: calculate the action
// (0 solve, 1 solve table, ...), plot the plot number, link the link kind,
// print the print choice, movie the movie kind, save/load the index of the
// file-name variable (0 none).
struct TDiagramButton {
  uint8_t Kind = dbCalculate;
  int16_t Level = 0;
  TSmallRect Bounds;            // right = left + width, bottom = top + height
  std::string Caption;
  std::string Target;           // link target, save/load file, help topic
  std::string PictureFile;      // a button that shows a picture (icon -1)
  int16_t Setting = 0;
  int16_t TableChoice = 0;      // calculate
  int16_t XVar = 0, YVar = 0;   // position variables
  int16_t Icon = 0;             // icon number; -1 picture; -3 transparent link
  uint8_t SkipConfirmations = 0, NoIcon = 1, Shown = 1, Hidden = 0;
  uint8_t Selected = 0;         // edit mode (not stored)
  int16_t NameVar = 0;          // calculate: the name variable
  std::array<int16_t, 4> MovieValues{};  // movie: 39..45
  std::array<uint8_t, 3> MovieFlags{};   // movie: 52, 53, 67
  uint8_t MovieFlag49 = 0;
  int16_t MovieValue55 = 0, MovieValue57 = 0;
  std::string FileName;         // save/load: the file last used (not stored)
  TRunHead Raw{};
};

struct TDiagramCheckBox {
  std::string Caption;
  // Statements, one a line (a string list's text; SplitTextLines gives the lines).
  std::string UncheckedText, CheckedText;
  uint8_t Checked = 0;
  int16_t Left = 10, Top = 10, Width = 0, Height = 0;
  int16_t FontSize = 12;
  uint32_t FontColor = 0, Color = 0xFFFFFF;
  uint8_t Style = 1;            // 1 bold, 2 italic
  uint8_t Hide = 0;             // stored as the option byte
  int16_t HideVar = 0;          // stored as the 16-bit setting
  uint8_t ExecuteOnChange = 0;  // stored as the second option byte
  std::array<int16_t, 4> PosVars{};  // .left, .top, two unused
  int16_t Level = 0;
  uint8_t Selected = 0;
  bool Changed = false;         // clicked since the last diagram update
  std::array<uint8_t, 115> Raw{};
};

struct TDiagramRadioGroup {
  std::string Caption;
  std::vector<std::string> Buttons;        // captions, 2..8
  std::vector<std::string> ButtonTexts;    // statements of each button
  int16_t Chosen = 0;                      // 0-based; -1 none
  int16_t Columns = 1;
  int16_t Left = 10, Top = 10, Width = 457, Height = 100;
  int16_t FontSize = 10;
  uint32_t FontColor = 0, Color = 0xFFFFFF;
  uint8_t Style = 1;
  uint8_t Hide = 0;
  int16_t HideVar = 0;
  int16_t ColorVar = 0;                    // stored as the group's 16-bit value
  uint8_t ExecuteOnChange = 0;
  std::array<int16_t, 4> PosVars{};
  int16_t Level = 0;
  uint8_t Selected = 0;
  bool Changed = false;
  std::array<uint8_t, 115> Raw{};
};

// Undo copies (text items, objects, the main background, client size).
struct TDiagramUndo {
  bool Taken = false;
  int32_t ClientWidth = 0, ClientHeight = 0, Level = 0;
  std::vector<TDiagramTextRec> Texts;
  std::vector<TDiagramObject> Objects;
  TDiagramBackground Background;
};

// Alignment choices.
enum : int { alNone = 0, alLowSide = 1, alHighSide = 2, alCenters = 3, alSpaceEqually = 4, alAxis = 5 };
// Kinds of the item selected first (the reference of an alignment).
enum class TDiagramItemKind { None, Text, Object };

struct TDiagramModel {
  TDiagramWindowState Main;
  std::vector<TDiagramWindowState> ChildWindows;
  std::vector<TDiagramTextRec> Texts;
  TDiagramObjectList ObjectList;           // top level (no text marker there)
  std::vector<TDiagramHotArea> HotAreas;
  std::vector<TDiagramButton> Buttons;
  std::vector<TDiagramCheckBox> CheckBoxes;
  std::vector<TDiagramRadioGroup> RadioGroups;
  TDiagramUndo Undo;
  bool Empty = true;                       // DiagramEmpty
  bool Shown = false;                      // the diagram window is shown (set by the window)
  bool BackgroundReported = false;         // an unreadable picture was reported once
  int32_t ClientWidth = 500, ClientHeight = 250;  // client size of the diagram window being worked on
  int32_t ClientLevel = 0;                        // and its level (set by the window)
  // First selected item (reference of the alignment).
  TDiagramItemKind FirstSelectedKind = TDiagramItemKind::None;
  int FirstSelectedIndex = -1;

  std::vector<TDiagramObject>& Objects() { return ObjectList.Objects; }
  const std::vector<TDiagramObject>& Objects() const { return ObjectList.Objects; }

  // Everything removed (File/New, before a document is read).
  void Clear();
  bool IsEmpty() const;

  // ---- Queries
  // An input item on any level (HasInput without the shown test).
  bool HasInputItem() const;
  // HasInputorOutput without the shown test: an input or output item, or an
  // object with a position variable that occurs in the equations.
  bool HasInputOrOutputItem() const;
  int CountDropDownStrings() const;
  // The child window of a level (1..), or nullptr.
  TDiagramWindowState* WindowOfLevel(int level);
  // The index of the hot area whose name equals Name without regard to case; -1.
  int FindHotArea(const std::string& name) const;

  // ---- Items
  // A new text item at the end of Texts (NewDiagramText), placed below the
  // last item and looking like the last item of its kind on that level.
  TDiagramTextRec& NewText(const std::string& text, uint8_t kind, int16_t level);
  // A hot area on a level; it shares the child window of an existing hot area
  // of the same name, else a new child window of level = count of hot areas.
  TDiagramHotArea& AddHotArea(const std::string& name, const TSmallRect& bounds, int16_t level);
  // Input items of every level whose variable is not 1..VariableCount are removed.
  int DropInputsWithoutVariable(int variableCount);

  // ---- Undo copies
  void MakeBackup();
  void RestoreBackup();    // exchanges; a second call redoes
  void DisposeBackup();

  // ---- Selection, alignment, ordering, grouping (items of one level)
  void UnselectAll(int16_t level);
  void SelectAll(int16_t level);
  int SelectedTextCount(int16_t level) const;
  int SelectedObjectCount(int16_t level) const;
  bool InputOutputSelected(int16_t level) const;
  // Align is possible when more than one text item or object is selected;
  // Group too unless an input or output is among them.
  bool CanAlign(int16_t level) const;
  bool CanGroup(int16_t level) const;
  void AlignSelection(int16_t level, int horizontal, int vertical);
  // Ordering moves within Texts (Text) or Objects (Object): +1 forward,
  // +2 to front, -1 backward, -2 to back; false when nothing moves.
  bool MoveItem(TDiagramItemKind kind, int index, int how);
  // Groups the selected objects and text items of the level into one group
  // object appended to Objects (the caller draws its picture); false when
  // nothing is selected.
  bool GroupSelection(int16_t level);
  // Replaces every selected group of the level by its members (appended at
  // the ends of their lists); returns the number of groups undone.
  int UngroupSelection(int16_t level);
};

// The diagram of the workspace.
TDiagramModel& Diagram();

}  // namespace kov
