// The Residuals window: the engine's residuals report (views/
// ResidualsReport.h) shown as rich text with aligned columns, the section
// headers and notes in blue, the column headers and integration variables
// in red and the marked names and unsolved blocks in bold. The report is
// built when the window is activated while empty and dropped when it closes.
// The status bar lists the values of the variables of the equation under the
// mouse; the pop-up menu jumps to the equation, checks its units and turns
// its unit checking off and on.
#pragma once

#include <QTextDocument>
#include <vector>

#include "core/ui/ChildForm.h"
#include "views/ResidualsReport.h"

class QLabel;
class QPrinter;
class QTextEdit;

namespace kov {

class TResidualsForm : public TGForm {
  Q_OBJECT

 public:
  explicit TResidualsForm(QMdiArea* area = FrameClientArea());
  ~TResidualsForm() override;

  // Builds the report from the current data and shows it.
  void SetupDisplay();
  // The display in the equations editor's font (from the preferences) with
  // its text inset; empties it.
  void SetResTextMetrics();
  static constexpr int TextInsetSides = 6;
  static constexpr int TextInsetTopBottom = 5;
  // Empties the display (the next activation builds it again).
  void ClearDisplay();
  bool IsEmpty() const { return report_.Lines.empty(); }
  const TResidualsReport& Report() const { return report_; }
  QTextEdit* Display() const { return display_; }
  // The equation of display line Line (nullptr for other lines).
  TEquationRec* LineEquation(int line) const;

  bool UnitsColumn = false;
  bool ShowUnitsInStatus = true;
  // Whether the report has the Units column (the preference or UnitsColumn).
  bool UnitsShown() const;
  // The display line at a point of the display's viewport (-1 outside).
  int LineAt(const QPoint& viewportPos) const;
  // The status text for the line under the mouse.
  void MouseOverLine(int line);
  QString StatusText() const;
  // Selects the equation of the line in the Equations window.
  void JumpToEquation(int line);

  // The equation (and its problem) of the line last pressed or passed over.
  TEquationRec* SelectedEquation = nullptr;
  TProblemRec* SelectedProblem = nullptr;
  // A press on Line: chooses the equation and gives the pop-up menu's items.
  TResidualsPopupItems PressLine(int line);
  // Pop-up menus and the question after Check Units are shown (tests switch
  // this off and call the commands).
  bool ShowMenus = true;

  // The pop-up commands on SelectedEquation.
  void CheckUnitsClick();
  void ToggleUnitCheckingClick();
  // The units of the selected equation's variables (Variable Information).
  void EditEquationVariableUnits();
  void CopytoClip();
  void ShowUnitsClick();

  // Searches the display from the caret on; a miss beeps.
  bool Find(const QString& text, QTextDocument::FindFlags options = {});
  // Selects the display line of equation e (its text without the break).
  bool FindEqn(const TEquationRec* e);

  // Prints the report (without the closing notes) in its columns into the
  // running print job, one print line per line of the report.
  void Print();
  // The same as a job of its own; Pages receives the number of pages. False
  // when printing could not start.
  bool Print(QPrinter& printer, int* pages = nullptr);
  // The same into a PDF file, with no printer.
  bool PrintToPdf(const QString& fileName, int* pages = nullptr);

  // While this window is the active one the Equations window's selection is
  // hidden; it comes back as it was when another window becomes active.
  // Activated while empty, the display is built again and scrolled to the
  // line that was first when the window was last left (SavedFirstLine);
  // closing it empties it and starts it again at the top.
  void FormActivate();
  void FormDeactivate();
  int SavedEquationSelStart = 0;
  int SavedEquationSelLength = 0;
  int SavedFirstLine = 0;
  // The display line at the top of the display (partly scrolled: that one).
  int FirstVisibleLine() const;
  // Scrolls so that display line Line is the first visible one (as near as
  // the end of the text allows).
  void SetFirstLine(int line);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void Render();
  void BuildWhenEmpty();
  void RewriteUnitsField(TEquationRec* e);
  QTextEdit* display_ = nullptr;
  QLabel* status_ = nullptr;
  TResidualsReport report_;
  bool active_ = false;
};

}  // namespace kov
