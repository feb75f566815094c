// The places where the tests stand in for what needs a person or the desktop:
// a dialog's modal run, a file or colour chooser, a question, the help
// browser, the printer. Each member is empty in the program, which then does
// the real thing; a test sets one to answer in the person's place.
// ResetEngineState empties them all, so what one test set never reaches the
// next.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include <QPoint>
#include <QString>

class QAction;
class QMenu;
class QPrinter;
class QWidget;

namespace kov {

class TCFStatsDlg;
class TContourSetup;
class TCurveFitDlg;
class TDeletePlotDlg;
class TDiagramForm;
class TDiagTextDlg;
class TDiagZoomDlg;
class TFormattedTextDlg;
class TFuncInfoDlg;
class TGetDiagramStrings;
class TInsertVarintoRTFDlg;
class TLinearRegressionDlg;
class TLinRegressStatsDlg;
class TLookupTablePaste;
class TModAxisDlg;
class TModPlot;
class TPlotBoxDlg;
class TPlotLineDlg;
class TPlotSaveDialog;
class TPlotSetup;
class TPlotTextDlg;
class TPreviewDlg;
class TPrintSelectDlg;
class TPrintSetupDlg;
class TPropPlotDlg;
class TScaleMinMax;
class TTabInfoDlg;
class TcfGuessDlg;
struct TConstantRec;

// Every member is a std::function, so that the tests can tell from the size
// of the object that each one has a case.
struct TTestSeams {
  // ---- The modal runs of the dialogs: return what exec() would.
  std::function<int(TPlotSaveDialog&)> ExecPlotSave;
  std::function<int(TPropPlotDlg&)> ExecPropPlotDlg;
  std::function<int(TPlotLineDlg&)> ExecLineDialog;
  std::function<int(TPlotBoxDlg&)> ExecBoxDialog;
  std::function<int(TModPlot&)> ExecModifyPlot;
  std::function<int(TModAxisDlg&)> ExecAxisDialog;
  std::function<int(TPlotTextDlg&)> ExecTextDialog;
  std::function<int(TContourSetup&)> ExecContourSetup;
  std::function<int(TPlotSetup&)> ExecPlotSetup;
  std::function<int(TLinearRegressionDlg&)> ExecLinearRegression;
  std::function<int(TLinRegressStatsDlg&)> ExecLinearRegressionStats;
  std::function<int(TCurveFitDlg&)> ExecCurveFit;
  std::function<int(TcfGuessDlg&)> ExecCurveFitGuess;
  std::function<int(TCFStatsDlg&)> ExecCurveFitStats;
  std::function<int(TTabInfoDlg&)> ExecTabInfo;
  std::function<int(TScaleMinMax&)> ExecScaleMinMax;
  std::function<int(TDeletePlotDlg&)> ExecDeletePlot;
  std::function<int(TLookupTablePaste&)> ExecLookupPaste;
  std::function<int(TPrintSelectDlg&)> ExecLatexSelectList;
  std::function<int(TDiagTextDlg&)> ExecDiagramText;
  std::function<int(TGetDiagramStrings&)> ExecDiagramStrings;
  std::function<int(TInsertVarintoRTFDlg&)> ExecInsertVariable;
  std::function<int(TFormattedTextDlg&)> ExecFormattedText;
  std::function<int(TDiagZoomDlg&)> ExecDiagramZoom;
  std::function<int(TFuncInfoDlg&)> ExecFuncInfo;
  std::function<int(TPrintSetupDlg&)> ExecPrintSetup;
  // The print preview's wait for the person's command (what exec() would
  // return).
  std::function<int(TPreviewDlg&)> AnswerPreviewWait;
  // Modify Plot's "Update Contours": the X-Y-Z set-up on curve Place
  // (0-based) of the dialog's plot.
  std::function<void(TModPlot&, int place)> UpdateContours;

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
  std::function<bool(QWidget* parent, TConstantRec& constant)> AskNewConstant;
  std::function<bool(QWidget* parent, std::string& text)> AskUnitDesignation;
  std::function<std::string(QWidget* parent)> ChooseVarInfoUnits;
  // Whether to save the macro window's text (Question); false: no.
  std::function<bool(const std::string& question)> AskMacroSave;

  // ---- File choosers: the chosen name, empty when cancelled.
  std::function<std::string()> ChooseDiagramPicture;
  std::function<std::string(QWidget* parent, const std::string& startFile)> AskUnitsOpenFile;
  std::function<std::string(QWidget* parent, const std::string& startFile)> AskUnitsSaveFile;
  std::function<QString(QWidget* parent)> ChooseVarInfoFile;
  std::function<QString(QWidget* parent)> ChoosePdfFile;

  // ---- Printers, pages and programs outside.
  // Variable Information's printer; false when cancelled.
  std::function<bool(QWidget* parent, QPrinter& printer)> ChooseVarInfoPrinter;
  // A diagram's print button without dialog (on the default printer).
  std::function<void(TDiagramForm&)> PrintDiagramAtOnce;
  // A help page shown in the help browser; true when it was shown.
  std::function<bool(const std::string& path)> OpenHelpPage;
  // A document of the Help menu's added entries, handed to its outside
  // viewer (file, topic number; 0 none).
  std::function<void(const std::string& file, int topic)> OutsideHelpViewer;
  // The maker's web page of the About box.
  std::function<void()> OpenWebPage;

  // ---- What the machine would say.
  // The number of monitors.
  std::function<int()> MonitorCount;
  // The program folder is the program's own folder (true unless set).
  std::function<bool()> ProgramDirIsExeDir;
  // How long a press must last before a drag moves diagram items, in
  // milliseconds.
  std::function<int()> DiagramDragDelayMs;
};

TTestSeams& TestSeams();

// Dialog D's modal run: the test's stand-in when one is set, else D's own.
template <class Seam, class D>
int ExecDialog(const Seam& seam, D& dialog) {
  return seam ? seam(dialog) : dialog.exec();
}

// Seam called with Args when a test set it, else the program's own Real.
template <class Seam, class Real, class... Args>
decltype(auto) CallSeam(const Seam& seam, Real&& real, Args&&... args) {
  return seam ? seam(std::forward<Args>(args)...) : real(std::forward<Args>(args)...);
}

}  // namespace kov
