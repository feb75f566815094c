// The places where the tests stand in for what needs a person: a dialog's
// modal run, the help browser. Each member is empty in the program, which
// then does the real thing; a test sets one to answer in the person's place.
// ResetEngineState empties them all, so what one test set never reaches the
// next.
#pragma once

#include <functional>
#include <string>

namespace kov {

class TContourSetup;
class TCurveFitDlg;
class TLinearRegressionDlg;
class TModAxisDlg;
class TModPlot;
class TPlotBoxDlg;
class TPlotLineDlg;
class TPlotSaveDialog;
class TPlotSetup;
class TPlotTextDlg;
class TPropPlotDlg;

struct TTestSeams {
  // The modal runs of the dialogs: return what exec() would.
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
  std::function<int(TCurveFitDlg&)> ExecCurveFit;
  // A help page shown in the help browser; true when it was shown.
  std::function<bool(const std::string& path)> OpenHelpPage;
};

TTestSeams& TestSeams();

// Dialog D's modal run: the test's stand-in when one is set, else D's own.
template <class Seam, class D>
int ExecDialog(const Seam& seam, D& dialog) {
  return seam ? seam(dialog) : dialog.exec();
}

}  // namespace kov
