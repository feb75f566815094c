// The Delete Plot Window dialog: lists the plots of the plot window by their
// tab captions and deletes the selected ones, together with the diagram's
// buttons that show them.
#pragma once

#include <functional>

#include "core/ui/DialogForm.h"

class QListWidget;
class QPushButton;

namespace kov {

class TPlotForm;

class TDeletePlotDlg : public TDlgForm {
  Q_OBJECT

 public:
  explicit TDeletePlotDlg(TPlotForm& form, QWidget* parent = nullptr);
  ~TDeletePlotDlg() override;

  QListWidget* PlotListBox() const { return list_; }
  QPushButton* DeleteButton() const { return delete_; }

  // The list made again from the plot window's tabs; the plot on show
  // selected and scrolled to the top.
  void FormActivate();
  // Deletes the selected plots from the last to the first (the numbers of
  // those still to go stay valid), records "DeletePlot n" for each while a
  // macro is recorded, and shows the first plot left or hides the window.
  void DeleteClick();

 private:
  TPlotForm& form_;
  QListWidget* list_ = nullptr;
  QPushButton* delete_ = nullptr;
};

// The main frame's Delete Plot Window: the plot on show is stored and the
// dialog opened over the plot window (nothing without plots).
void OpenDeletePlotDialog(QWidget* parent);

}  // namespace kov
