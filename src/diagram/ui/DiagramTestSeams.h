// The test seams of the diagram windows (see core/ui/TestSeams.h): each member
// is empty in the program, which then does the real thing; a test sets one to
// answer in the person's place, and ResetEngineState empties them all.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <QPoint>
#include <QString>

class QAction;
class QMenu;
class QPrinter;

namespace kov {

class TDiagramForm;
class TDiagTextDlg;
class TDiagZoomDlg;
class TFormattedTextDlg;
class TGetDiagramStrings;
class TInsertVarintoRTFDlg;

struct TDiagramTestSeams {
  // ---- The modal runs of the dialogs: return what exec() would.
  std::function<int(TDiagTextDlg&)> ExecDiagramText;
  std::function<int(TGetDiagramStrings&)> ExecDiagramStrings;
  std::function<int(TInsertVarintoRTFDlg&)> ExecInsertVariable;
  std::function<int(TFormattedTextDlg&)> ExecFormattedText;
  std::function<int(TDiagZoomDlg&)> ExecDiagramZoom;

  // ---- Dialogs that answer with values: true (or a value) on OK.
  // The diagram's text item dialog on item Index (-1: a new item) at At.
  std::function<bool(TDiagramForm&, int index, QPoint at)> DiagramTextItemDialog;
  // The diagram's alignment of Count items.
  std::function<bool(int count, int& horizontal, int& vertical)> DiagramAlignDialog;
  std::function<bool(int& spacingX, int& spacingY, int& color)> DiagramGridDialog;
  // A pop-up menu of the diagram shown at Global: the action chosen, or none.
  std::function<QAction*(QMenu&, QPoint global)> ExecDiagramMenu;
  // A diagram window's caption (Title, Prompt); false on Cancel.
  std::function<bool(const QString& title, const QString& prompt, QString& text)> AskDiagramCaption;
  // The name of the diagram variable to find, and of a new string variable.
  std::function<std::string()> AskFindVariable;
  std::function<std::string()> AskStringVariableName;
  std::function<bool(uint32_t& rgb)> ChooseDiagramTextColor;
  // The picture file chooser: the chosen name, empty when cancelled.
  std::function<std::string()> ChooseDiagramPicture;

  // "Select Type" of the Add Calculate Button command: 0 Cancel,
  // 1 "Calculation Button", 2 "Animation Control Bar".
  std::function<int()> AskCalculateButtonType;

  // A diagram's print button prints without a dialog on the default
  // printer; this gets that printer before the job starts (a test points it
  // at a PDF file).
  std::function<void(QPrinter&)> PrintDiagramAtOnce;
  // What the machine would say: how long a press must last before a drag
  // moves diagram items, in milliseconds.
  std::function<int()> DiagramDragDelayMs;
};

TDiagramTestSeams& DiagramTestSeams();

}  // namespace kov
