// The commands one part of the diagram window offers the others: the item
// dialogs, the clipboard, printing and pictures, find, the drawing of
// objects. Each is defined by the part that owns it (named at each group).
#pragma once

#include <QPoint>
#include <QRect>
#include <cstdint>
#include <string>

class QPainter;

namespace kov {

class TDiagramForm;
struct TDiagramPaintContext;
struct TDiagramObject;

// ---- Drawing objects (DiagramObjectsPaint.cpp)
// Draws the objects of the window's level in list order (pictures, lines,
// boxes, ellipses, groups, formatted texts, embedded plots), widening the
// window's item bounds.
void PaintDiagramObjects(TDiagramForm& form, QPainter& painter, const TDiagramPaintContext& context);

// ---- Text items and formatted texts (DiagramTextDlg.cpp, DiagramFormattedText.cpp)
// The text item dialog for text item Index of the model (-1: a new item
// placed at At). True when the diagram changed.
bool ExecTextItemDialog(TDiagramForm& form, int index, QPoint at);
// Draws one formatted-text object (its rich text with live values).
void PaintFormattedTextObject(TDiagramForm& form, QPainter& painter, const TDiagramObject& object,
                              const TDiagramPaintContext& context);
// The dialog of formatted-text object Index of the model's objects (-1: a
// new one at At). True when the diagram changed.
bool ExecFormattedTextDialog(TDiagramForm& form, int index, QPoint at);

// ---- Buttons, check boxes, radio groups (DiagramButtonDlgs.cpp)
// The dialog of button Index (-1: a new button of Kind at At).
bool ExecButtonDialog(TDiagramForm& form, int index, uint8_t kind, QPoint at);
// The dialog of the embedded plot that is object Index of the model's objects.
bool ExecEmbeddedPlotDialog(TDiagramForm& form, int index);
// The dialog of check box Index (-1: a new one at At).
bool ExecCheckBoxDialog(TDiagramForm& form, int index, QPoint at);
// The dialog of radio group Index (-1: a new one at At).
bool ExecRadioGroupDialog(TDiagramForm& form, int index, QPoint at);

// ---- Hot areas and child windows (DiagramHotAreas.cpp)
// The hot area dialog for hot area Index (-1: a new one over Bounds).
bool ExecHotAreaDialog(TDiagramForm& form, int index, QRect bounds);
// Opens (makes when needed) the child window of hot area Index and shows it.
TDiagramForm* OpenHotAreaWindow(int index);

// ---- Clipboard (DiagramClipboard.cpp)
// Copies the selection of the window's level, or the whole level when
// nothing is selected (as a picture, without the text items while Ctrl is
// held).
void DiagramCopytoClip(TDiagramForm& form);
void DiagramCopytoClip(TDiagramForm& form, bool ctrlHeld);
// Copies and removes the selection; WithoutClip: only removes it (Delete).
void DiagramCuttoClip(TDiagramForm& form, bool withoutClip = false);
void DiagramPaste(TDiagramForm& form);

// ---- Printing, pictures and zoom (DiagramPrint.cpp)
// Draws the window's level into the running print job at its current line.
void DiagramPrint(TDiagramForm& form, bool lastItem);
// Writes the window's level as a JPEG file; false (with a message) when it
// cannot be written.
bool DiagramMakeJPG(TDiagramForm& form, const std::string& fileName, int quality);
// Rescales the items of the level; a negative Scale fits the diagram into the window.
void DiagramZoomWindow(TDiagramForm& form, double scale);
// The "Resize window" command.
void DiagramResizeWindow(TDiagramForm& form);

// ---- Find and embedded plots (DiagramFind.cpp)
void DiagramFind();
void DiagramFindNext();
// Refreshes the pictures of every embedded plot.
void UpdateDiagPlots();

}  // namespace kov
