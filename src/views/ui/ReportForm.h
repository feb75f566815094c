// The report window: a rich text the user writes, with live value fields of
// variables of the main program, a ruler for the current paragraph's indents
// and tab stops, a tool bar, a status bar and a right-button menu. A field's
// characters carry its start marker ("##0<kind>_<variable>_") as a property
// of their format, so the marker never shows and the field is found again by
// walking the text; the stored rich text holds the markers as hidden text.
#pragma once

#include <QTextEdit>

#include <functional>

#include <string>
#include <vector>

#include "core/RichText.h"
#include "core/ui/ChildForm.h"
#include "core/ui/OleEdit.h"
#include "views/ReportFields.h"
#include "views/ReportWindowModel.h"

class QAction;
class QMimeData;
class QComboBox;
class QLabel;
class QMenu;
class QPagedPaintDevice;
class QPrinter;
class QSpinBox;
class QStatusBar;
class QToolBar;
class QToolButton;

namespace kov {

class TReportEdit : public TOLEEdit {
  Q_OBJECT

 public:
  explicit TReportEdit(QWidget* parent = nullptr);

  // Inserts a field of Kind for variable VarIndex of the main program at the
  // caret (two blanks after it with AddBlanks).
  void InsertValueField(int kind, int varIndex, bool addBlanks);
  // Re-formats every field whose variable changed since it was shown.
  void RefreshValueFields();
  // Rebuilds the field records from the text (after it was replaced whole).
  void RebuildValueFields();
  // The status text of the field at character position P, or empty.
  std::string HoverText(int p);
  // The text as a plain-text export writes it: fields as they show.
  std::string ExportText() const;
  // The whole text as rich text (fields with their hidden markers), and back.
  TRichText RichText() const;
  void SetRichText(const TRichText& r);

  std::vector<TValueFieldRec> ValueFields;
  // Set while the program itself changes the text (a refresh, a load): no
  // change of the document.
  bool Quiet = false;
  // A left click on a link: its text (the link's range is selected first).
  std::function<void(const std::string&)> OnURLClick;
  // Files dropped on the text: the first one is imported.
  std::function<void(const QString&)> OnFileDropped;
  // Files dropped on the text: the first one is imported at the caret, wherever
  // the pointer let go; false when the data names no file.
  bool DropFiles(const QMimeData* data);
  // After any key (the status panels follow the key states).
  std::function<void()> OnKeyDown;
  // The paste key: the window's paste, which asks what of the clipboard goes
  // in.
  std::function<void()> OnPaste;

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  // Characters From..To were typed or pasted: they belong to no field, even
  // where they took the format of a field's character beside them.
  void KeepOutOfFields(int from, int to);
  struct TFieldSpan {
    int Start = 0, End = 0;  // characters [Start, End)
    int Kind = 0, VarIndex = 0;
  };
  std::vector<TFieldSpan> FindFields() const;
  // Moves the caret out of a field, or widens a selection to whole fields,
  // before typing.
  void KeepFieldWhole();
  void InsertFieldText(QTextCursor& c, int kind, int varIndex);
  int pressPos_ = -1;
};

// The ruler above the text: indent and tab markers of the current paragraph
// that the user drags.
class TReportRuler : public QWidget {
  Q_OBJECT

 public:
  explicit TReportRuler(QWidget* parent = nullptr);
  // Places the markers for Layout.
  void ShowLayout(const TParagraphLayout& layout);
  // Marker half width (the drag offset).
  static constexpr int MarkerHalf = 4;
  enum class TMarker { None, First, Left, Right, Tab };
  // What a drag of Marker (tab Index) released at pixel Left does.
  std::function<void(TMarker marker, int index, int left)> OnDrop;
  TRulerMarks Marks;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  TMarker dragging_ = TMarker::None;
  int dragIndex_ = 0;
  int dragLeft_ = 0;
};

class TReportForm : public TGForm {
  Q_OBJECT

 public:
  explicit TReportForm(QMdiArea* area = FrameClientArea());
  ~TReportForm() override;
  TReportEdit* ReportEdit() const { return edit_; }
  // Activation: the fields follow the last calculation.
  void FormActivate();
  // The Insert and Caps Lock panels of the status bar.
  void ShowKeyStates();

  // Commands (tool bar, menu, shortcuts).
  void FileNew();
  // Inserts the file's text at the caret (rich text keeps its formatting).
  bool ImportFile(const QString& name);
  // Writes the report as rich text (".RTF") or plain text (any other name);
  // a failed write keeps the previous file and is reported.
  bool ExportFile(const QString& name);
  void FileOpen();
  void FileExport();
  void FilePrint();
  // Prints the report's rich text into the running print job, from its
  // current line on; a report longer than the page goes on over new pages,
  // cut between lines. Returns the y, in device pixels, where the report's
  // last line ended (-1 when nothing was printed); the job's PrintLine is then
  // the line that y lies in.
  int Print();
  // The report as a job of its own ("KOV Report Window") on Printer (a PDF
  // file needs no printer); Pages counts the pages.
  bool PrintTo(QPrinter& printer, int* pages = nullptr);
  void EditUndo();
  void EditCut();
  void EditCopy();
  void EditPaste();
  void SelectAll();
  void InsertKOVVarBtnClick();
  void Tabs1Click();
  void ToggleHiddenText();
  void HiliteClick();
  void SubScriptBtnClick();
  void SuperscriptBtnClick();
  void AlignButtonClick(int align);
  void ColorBoxChange(int item);
  void FontNameChange(const QString& face);
  void FontSizeChange(int points);
  // The font dialog for the selection.
  void SelectFont();
  void RichEditUrlClick(const std::string& link);

  // The controls follow the selection.
  void SelectionChange();
  void UpdateActions();
  // Puts the text into Workspace.Document.ReportText, and loads it from there.
  void StoreText();
  void LoadText();

  // Asks for the file name of an import or export (tests set it).
  std::function<QString(bool save)> ChooseFile;
  // Sets up the printer of the window's own print; false: cancelled (the
  // print dialog unless set).
  std::function<bool(QPrinter&)> ChoosePrinter;

  TReportRuler* Ruler = nullptr;
  QToolBar* StandardToolBar = nullptr;
  QToolBar* FormatToolBar = nullptr;
  QStatusBar* StatusBar = nullptr;
  QLabel* Panels[4] = {};
  QComboBox* FontName = nullptr;
  QSpinBox* FontSize = nullptr;
  QComboBox* ColorBox = nullptr;
  QMenu* ReportPopUp = nullptr;
  QAction *ImportButton = nullptr, *ExportButton = nullptr, *PrintButton = nullptr;
  QAction *CutButton = nullptr, *CopyButton = nullptr, *PasteButton = nullptr, *UndoButton = nullptr;
  QAction *InsertKOVVarBtn = nullptr, *ShowHideHiddenBtn = nullptr;
  QAction *BoldButton = nullptr, *ItalicButton = nullptr, *UnderlineButton = nullptr;
  QAction *Hilite = nullptr, *SubScriptBtn = nullptr, *SuperscriptBtn = nullptr;
  QAction *LeftAlign = nullptr, *CenterAlign = nullptr, *RightAlign = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool event(QEvent* e) override;

 private:
  void BuildToolBar();
  void BuildPopup();
  void StartParagraph();
  void RulerDrop(TReportRuler::TMarker marker, int index, int left);
  void ToggleScript(int script);
  TParagraphLayout CurrentLayout() const;
  void ApplyLayout(const TParagraphLayout& l);
  TReportEdit* edit_ = nullptr;
  bool updating_ = false;  // the controls are being set from the selection
  bool hiddenShown_ = false;  // hidden text shows struck out
};

// What a field of variable VarIndex of the main program reads now.
TReportVariable ReportVariable(int varIndex);

}  // namespace kov
