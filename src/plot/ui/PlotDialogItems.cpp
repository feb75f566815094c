// The item dialogs of the plot window opened by name, as the picture tool
// shows them: each on the plot on show, with a sample object where the
// dialog needs one (taken away again when the dialog closes).
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>

#include <algorithm>

#include "core/ui/ChildForm.h"
#include "plot/PlotModel.h"
#include "plot/ui/AxisDialog.h"
#include "plot/ui/ContourSetup.h"
#include "plot/ui/ObjectDialogs.h"
#include "plot/ui/PlotDialogParts.h"
#include "plot/ui/PlotForm.h"
#include "plot/ui/PlotFormEditing.h"
#include "plot/ui/SmallPlotDialogs.h"
#include "plot/ui/TextItemDialog.h"

namespace kov {

namespace {

// A sample object of Kind selected on the plot on show while Show runs.
void WithSampleObject(uint8_t kind, const std::function<void(TPlotFormEditing&, int)>& show) {
  TPlotForm* w = ShowPlotWindow();
  if (!w) return;
  TPlotFormEditing& editing = PlotEditingOf(*w);
  TPlotWorkingCopy& plot = editing.WorkingPlot();
  TDrawObjectRec o;
  o.Kind = kind;
  const TSmallRect& r = plot.Settings.PlotRect;
  o.ObjRect = {static_cast<int16_t>(r.Left + 40), static_cast<int16_t>(r.Top + 40),
               static_cast<int16_t>(r.Left + 160), static_cast<int16_t>(r.Top + (kind == ObjectLine ? 40 : 100))};
  o.LineType = 1;
  o.Corner = kind == ObjectLine ? 3 : 8;
  o.ArrowStyle = kind == ObjectLine ? 1 : 0;
  o.SingleArrow = 1;
  o.FillColor = 0xFFFFFF;
  o.Selected = 1;
  const size_t count = plot.Objects.size();
  plot.Objects.push_back(o);
  show(editing, static_cast<int>(count));
  plot.Objects.resize(std::min(plot.Objects.size(), count));
  editing.RequestRepaint();
}

}  // namespace

std::function<void()> PlotDialogItem(const std::string& name) {
  if (name == "AxisDialog") return [] {
    if (ShowPlotWindow()) OpenAxisDialog(AxisLeft);
  };
  if (name == "TextItemDialog") return [] {
    if (TPlotForm* w = ShowPlotWindow()) PlotEditingOf(*w).EditTextItem(-1);
  };
  if (name == "LineDialog")
    return [] { WithSampleObject(ObjectLine, [](TPlotFormEditing& e, int i) { e.EditObject(i); }); };
  if (name == "BoxDialog")
    return [] { WithSampleObject(ObjectRectangle, [](TPlotFormEditing& e, int i) { e.EditObject(i); }); };
  if (name == "StringLabelDialog") return [] {
    TSkipStrLabelDlg d(FrameClientArea());
    d.SkipCount = 3;
    d.FormActivate();
    d.exec();
  };
  if (name == "ScaleLimitsDialog") return [] {
    TScaleMinMax d(FrameClientArea());
    d.setWindowTitle(QStringLiteral("X Scale"));
    d.MinEdit->setText(QStringLiteral("0"));
    d.MaxEdit->setText(QStringLiteral("100"));
    d.exec();
  };
  if (name == "AllowableStringsDialog") return [] {
    TGetDiagramStrings d(FrameClientArea());
    d.theChoices->setPlainText(QStringLiteral("Water\nR134a\nAir"));
    d.FormActivate();
    d.exec();
  };
  if (name == "ContourUpdate") return [] {
    // The X-Y-Z set-up as Modify Plot's "Update Contours" opens it on the
    // first colour-band curve of the plot on show.
    TPlotForm* w = ShowPlotWindow();
    if (!w) return;
    TPlotWorkingCopy& plot = w->WorkingPlot();
    for (size_t k = 0; k < plot.Settings.Curves.size(); ++k)
      if (plot.Settings.Curves[k].CurveKind == CurveKindBands) {
        OpenContourUpdate(plot, static_cast<int>(k), plot.Settings.ColorBandLegend != 0, FrameClientArea());
        return;
      }
  };
  return {};
}

}  // namespace kov
