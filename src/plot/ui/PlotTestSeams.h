// The test seams of the plot windows and their dialogs, among them the line
// and box dialogs the diagram shares (see core/ui/TestSeams.h): each member is
// empty in the program, which then does the real thing; a test sets one to
// answer in the person's place, and ResetEngineState empties them all.
#pragma once

#include <functional>

namespace kov {

class TContourSetup;
class TDeletePlotDlg;
class TModAxisDlg;
class TModPlot;
class TPlotBoxDlg;
class TPlotLineDlg;
class TPlotSaveDialog;
class TPlotSetup;
class TPlotTextDlg;
class TPropPlotDlg;
class TScaleMinMax;
class TTabInfoDlg;

struct TPlotTestSeams {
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
  std::function<int(TTabInfoDlg&)> ExecTabInfo;
  std::function<int(TScaleMinMax&)> ExecScaleMinMax;
  std::function<int(TDeletePlotDlg&)> ExecDeletePlot;
  // Modify Plot's "Update Contours": the X-Y-Z set-up on curve Place
  // (0-based) of the dialog's plot.
  std::function<void(TModPlot&, int place)> UpdateContours;
};

TPlotTestSeams& PlotTestSeams();

}  // namespace kov
