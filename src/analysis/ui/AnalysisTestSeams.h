// The test seams of the regression and curve fit dialogs (see
// core/ui/TestSeams.h): each member is empty in the program, which then does
// the real thing; a test sets one to answer in the person's place, and
// ResetEngineState empties them all.
#pragma once

#include <functional>

namespace kov {

class TCFStatsDlg;
class TCurveFitDlg;
class TLinearRegressionDlg;
class TLinRegressStatsDlg;
class TcfGuessDlg;

struct TAnalysisTestSeams {
  // The modal runs of the dialogs: return what exec() would.
  std::function<int(TLinearRegressionDlg&)> ExecLinearRegression;
  std::function<int(TLinRegressStatsDlg&)> ExecLinearRegressionStats;
  std::function<int(TCurveFitDlg&)> ExecCurveFit;
  std::function<int(TcfGuessDlg&)> ExecCurveFitGuess;
  std::function<int(TCFStatsDlg&)> ExecCurveFitStats;
};

TAnalysisTestSeams& AnalysisTestSeams();

}  // namespace kov
