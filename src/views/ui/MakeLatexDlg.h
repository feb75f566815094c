// "Create LaTeX/PDF Report": the LaTeX file, the title, the sections and
// their layout, the page geometry and the PDF options. Create writes the
// report, builds and shows its PDF when asked, removes the side files and
// keeps the choices in the settings file for the next time.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "app/PrintJob.h"
#include "core/ui/DialogForm.h"
#include "views/LatexSettings.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace kov {

class TFrameAccess;
class TPrintSelectDlg;

class TMakeLatexDlg : public TDlgForm {
  Q_OBJECT

 public:
  explicit TMakeLatexDlg(QWidget* parent = nullptr);

  // The dialog's state as settings, and back.
  TLatexDialogSettings Choices() const;
  void ShowChoices(const TLatexDialogSettings& s);
  // The file of the open document, empty when it has none.
  static std::string ReportedDocument();

  // Create: the report, then the PDF when asked. False when the dialog
  // stays open (the file could not be written, pdflatex missing or failed).
  bool CreateBClick();
  // A click on a section box (what the mouse on its caption does).
  void BoxClick(QGroupBox* box);
  // The members chosen of a kind (pkSolution, pkParametric, pkLookup,
  // pkPlots, pkIntegral) as the dialog holds them.
  const std::vector<bool>& Chosen(int printKind) const { return chosen_[static_cast<size_t>(printKind)]; }

  QLineEdit* LatexFNE = nullptr;
  QLineEdit* TitleE = nullptr;
  QGroupBox *EquationsBox = nullptr, *SolutionBox = nullptr, *ParTableBox = nullptr,
            *LookupTableBox = nullptr, *ArraysBox = nullptr, *IntegralTableBox = nullptr,
            *PlotsBox = nullptr, *DiagramBox = nullptr, *ReportBox = nullptr;
  QCheckBox *LineNumbersCB = nullptr, *NoMultipleCB = nullptr, *CommentsSeparateCB = nullptr;
  QRadioButton *LeftJB = nullptr, *CenterJB = nullptr;
  QSpinBox *NSolnCols = nullptr, *NParTableCols = nullptr, *NLookupCols = nullptr,
           *NArrayCols = nullptr, *NIntegralCols = nullptr, *FontSizeV = nullptr, *JPGQual = nullptr;
  QLineEdit *PlotWidthE = nullptr, *DiagramWidthE = nullptr;
  QPushButton *incmPPlot = nullptr, *inCmPDiag = nullptr, *incmP = nullptr;
  QLineEdit *TextWidthE = nullptr, *TextHeightE = nullptr, *LeftMarginE = nullptr, *TopMarginE = nullptr;
  QCheckBox *LandScapeCB = nullptr, *ColorCB = nullptr, *PageNoCB = nullptr;
  QCheckBox *doPDFCB = nullptr, *ShowPDFCB = nullptr, *DeleteTEXCB = nullptr;
  QPushButton *ConfigureB = nullptr, *CreateB = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormActivate();
  // The print kind of a box whose members are chosen one by one, else 0.
  int MemberKind(const QGroupBox* box) const;
  void MemberClick(int printKind);
  QGroupBox* MemberBox(int printKind) const;
  void incmPClick();
  void LandScapeCBClick();
  void ConfigureBClick();
  void BrowseClick();

  std::string pdfLatexPath_;
  bool loadingSettings_ = false;
  std::array<std::vector<bool>, pkLastKind + 1> chosen_;
};

// Connects the main frame's "Create LaTeX/PDF Report" to the dialog.
void ConnectLatexReportCommand(TFrameAccess& frame);

}  // namespace kov
