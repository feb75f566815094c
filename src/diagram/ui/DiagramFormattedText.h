// Formatted-text objects of the diagram window: drawing objects (kind 5)
// holding rich text whose variable references show live values in run mode.
// The object keeps its rich text as it was read or typed (the template);
// it is rewritten only when the user changed it in an editor.
#pragma once

#include <QRect>
#include <functional>
#include <string>

#include "core/ui/DialogForm.h"
#include "core/ui/OleEdit.h"

class QMenu;
class QPainter;
class QPushButton;

namespace kov {

class TDiagramForm;
class TInsertVarintoRTFDlg;
struct TDiagramObject;
struct TRichText;

// The rich-text editor of a formatted-text object (the text item dialog's
// rich editor and the object's own dialog). Its right-button menu formats
// the selection (font, style, sub- and superscript, size, colour) and
// inserts variable references.
class TFormattedTextEdit : public TOLEEdit {
  Q_OBJECT

 public:
  explicit TFormattedTextEdit(QWidget* parent = nullptr);

  // Shows the template Rtf (not marked modified).
  void LoadTemplate(const std::string& rtf);
  // The editor's text as rich text to store.
  std::string Template() const;
  // The user changed the text since LoadTemplate.
  bool Modified() const;

  // Replaces the selection by the reference of Kind to variable Name.
  void InsertReference(int kind, const std::string& name);
  // "Insert Variable": the dialog, then the reference.
  void InsertVariableClick();
  // Subscript or superscript toggled on the selection.
  void ToggleScript(bool superscript);
  // The right-button menu (built anew for the current selection).
  QMenu* MakeMenu(QWidget* parent);

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
};

// The dialog of one formatted-text object: its editor and Insert Variable,
// OK, Cancel and Delete.
class TFormattedTextDlg : public TDlgForm {
  Q_OBJECT

 public:
  explicit TFormattedTextDlg(QWidget* parent = nullptr);
  TFormattedTextEdit* Editor = nullptr;
  QPushButton *InsertVarB = nullptr, *OKBtn = nullptr, *CancelBtn = nullptr, *DeleteBtn = nullptr;
  bool DeleteChosen = false;
};

// What a formatted-text object shows: the template in edit mode, the text
// with its references replaced in run mode (rebuilt only when what the
// references show changed).
const TRichText& FormattedTextShown(const TDiagramObject& object, bool editMode);
// How often a shown text was built (tests watch that nothing is rebuilt
// while nothing changed).
int FormattedTextBuildCount();
// Draws Text inside R (the object's rectangle less 5 pixels each side).
void DrawFormattedRichText(QPainter& painter, const TRichText& text, const QRect& r, double scale);

// A new formatted-text object of Level at At with the template Rtf (the
// caller appends it to the model's objects).
TDiagramObject NewFormattedObject(int level, QPoint at, int clientWidth, int clientHeight, const std::string& rtf);

}  // namespace kov
