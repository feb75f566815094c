// What the line and box dialogs do to the drawing objects of a plot,
// without the dialogs: the object they open on, the reading of their pixel
// fields (kept on the screen), the storing of their choices into the object
// and into the other selected objects, the fill rules, the fixed aspect
// ratio, and the deletion of the selected objects of their kinds.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "plot/PlotRecords.h"

namespace kov {

struct TScreenSize {
  int Width = 1280;
  int Height = 1024;
};

// The first selected line (Lines) or rectangle, ellipse or picture; -1 none.
int FirstSelectedObject(const std::vector<TDrawObjectRec>& objects, bool lines);

// A pixel field of the dialogs: trimmed; empty text refused. The line
// dialog takes only number characters and keeps the value within 0..Limit;
// the box dialog reads any integer and keeps it within 0..Limit.
bool ReadPixelField(const std::string& text, bool lineDialog, int limit, int& value);

// A box with its edges exchanged where right < left or bottom < top.
void PutBoxInOrder(TDrawObjectRec& object);

// The line dialog's choices.
struct TLineChoice {
  uint8_t ArrowStyle = 0;   // 0 plain .. 4 stick
  uint32_t LineColor = 0;   // colour value
  int ArrowSize = 3;
  bool DoubleArrow = false;
  int LineTypeIndex = 0;    // entry of the line list (LineType - 1)
  bool Locked = false;
  // X1, Y1 (start), X2, Y2 (end).
  std::array<std::string, 4> Position;
  bool FrameShown = false;
  int Frame = 0;
  bool AtLeast = true;
};
// The fields the dialogs may refuse (-1: none).
constexpr int FieldAccepted = -1;
// Stores the choices into object Item and the shared ones into the other
// selected objects, then unselects everything. Returns the position field
// refused (0..3; what was stored before it stays) or FieldAccepted.
int StoreLineObject(std::vector<TDrawObjectRec>& objects, int item, const TLineChoice& choice,
                    TScreenSize screen);

// The box dialog's choices.
struct TBoxChoice {
  int LineTypeIndex = 0;    // "Normal", "Thick", "Dotted", "None"
  uint32_t LineColor = 0;
  uint32_t FillColor = 0xFFFFFF;
  int FillStyle = 0;
  bool Transparent = false;
  int Corner = 2;           // the corner radius of a rectangle
  bool Locked = false;
  // Left, top, width, height.
  std::array<std::string, 4> Place;
  bool FrameShown = false;
  int Frame = 0;
  bool AtLeast = true;
};
// As StoreLineObject; location and size apply only when one object is
// selected. Returns the place field refused (0..3) or FieldAccepted.
int StoreBoxObject(std::vector<TDrawObjectRec>& objects, int item, const TBoxChoice& choice, TScreenSize screen);

// The diagram window's objects. The angle text of a rectangle, ellipse or
// picture: empty gives 0; otherwise it starts with a sign or a digit and is
// an integer, and whole turns beyond one are taken off (400 gives 40, -400
// gives -40). False when the text is refused.
bool ReadRotationAngle(const std::string& text, int16_t& angle);

// The name that binds a diagram object to variables of the main program: the
// part of its first position variable's name before ".X1" (a line) or
// ".LEFT" (the other kinds); empty when it has none.
std::string DiagramObjectName(const TDrawObjectRec& object);

// Binds a diagram object to the variables of name Typed (trimmed), made in
// the main program when absent: a line to Typed + ".X1", ".Y1", ".X2",
// ".Y2", ".Color" and ".Hide", whose guesses become its end points, its line
// colour and 0; another kind to Typed + ".left", ".top", ".width",
// ".height", ".angle", ".fillColor", ".lineColor" and ".hide" (the last
// guessing 0). An empty name unbinds the object. False, and nothing changed,
// when the name is refused: no variable name, or holding ".".
bool BindDiagramObjectName(TDrawObjectRec& object, const std::string& typed);

// Removes the selected lines (Lines) or the selected rectangles, ellipses
// and pictures; returns how many went.
int DeleteSelectedObjects(std::vector<TDrawObjectRec>& objects, bool lines);

// Fill rules of the box dialog: the fill style "None" makes the fill white;
// a fill colour other than white while the style is "None" makes it "Solid".
uint32_t FillColorForStyle(int style, uint32_t color);
int FillStyleForColor(int style, uint32_t color);

// The fixed aspect ratio: the other size field when this one changes to
// Now, from the two sizes entered (false: one of the texts is no integer).
bool AspectPartner(const std::string& enteredThis, const std::string& enteredOther, const std::string& now,
                   int& other);

}  // namespace kov
