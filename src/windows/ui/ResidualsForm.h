// The Residuals window: the engine's residuals report (windows/
// ResidualsReport.h) shown as rich text with aligned columns, the section
// headers and notes in blue, the column headers and integration variables
// in red and the marked names and unsolved blocks in bold. The report is
// built when the window is activated while empty and dropped when it closes.
#pragma once

#include <vector>

#include "core/ui/ChildForm.h"
#include "windows/ResidualsReport.h"

class QLabel;
class QTextEdit;

namespace kov {

class TResidualsForm : public TGForm {
  Q_OBJECT

 public:
  explicit TResidualsForm(QMdiArea* area = FrameClientArea());
  ~TResidualsForm() override;

  // Builds the report from the current data and shows it.
  void SetupDisplay();
  // Empties the display (the next activation builds it again).
  void ClearDisplay();
  bool IsEmpty() const { return report_.Lines.empty(); }
  const TResidualsReport& Report() const { return report_; }
  QTextEdit* Display() const { return display_; }
  // The equation of display line Line (nullptr for other lines).
  TEquationRec* LineEquation(int line) const;

  bool UnitsColumn = false;
  bool ShowUnitsInStatus = true;
  // The display line at a point of the display's viewport (-1 outside).
  int LineAt(const QPoint& viewportPos) const;
  // The status text for the line under the mouse.
  void MouseOverLine(int line);
  QString StatusText() const;
  // Selects the equation of the line in the Equations window.
  void JumpToEquation(int line);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QTextEdit* display_ = nullptr;
  QLabel* status_ = nullptr;
  TResidualsReport report_;
};

}  // namespace kov
