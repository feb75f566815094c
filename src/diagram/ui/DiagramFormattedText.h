// Formatted-text objects of the diagram window: drawing objects (kind 5)
// holding rich text whose variable references show live values in run mode.
// The object keeps its rich text as it was read or typed (the template);
// it is rewritten only when the user changed it in an editor.
#pragma once

#include <QPointer>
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
  // The right-button menu (built anew for the current selection). It starts
  // with "Properties" when the editor has a Properties action (the editor
  // of an object in the diagram window).
  QMenu* MakeMenu(QWidget* parent);
  std::function<void()> Properties;
  // A double click whose first click showed this editor (the press that
  // selected its object) opens the object's Properties, as a double click
  // on any other item opens its dialog.
  void ArmDoubleClick();

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  bool ArmedClick();
  qint64 armedAt_ = -1;
};

// The editor a selected formatted-text object shows in edit mode, so that
// the user types into the object where it stands. What is typed goes into
// the object's rich text at once; the first change after the editor was
// loaded takes the diagram's undo copies.
class TFormattedTextInPlace {
 public:
  explicit TFormattedTextInPlace(TDiagramForm& form);
  ~TFormattedTextInPlace();
  // Shows the editor over the formatted-text object when it is the only
  // selected object of the window's level in edit mode, otherwise hides it.
  // Focus: the editor takes the keyboard (a press selected the object).
  void Sync(bool focus);
  // Index in the model's objects of the object the editor shows; -1 none.
  int Object() const { return shown_; }
  TFormattedTextEdit* Editor();

 private:
  void TextChanged();
  TDiagramForm& form_;
  QPointer<TFormattedTextEdit> editor_;
  int shown_ = -1;
  std::string loaded_;  // the object's rich text as the editor last loaded or wrote it
  bool loading_ = false, backupTaken_ = false;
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
// The object a paste makes of text: from (5, 20) across the window, as high
// as its text needs, in 25-pixel steps down from the window's height (an
// editor at least 25 pixels high, at most the window's height less 40).
TDiagramObject NewPastedFormattedObject(int level, int clientWidth, int clientHeight, const std::string& rtf);

}  // namespace kov
