// File > Print: the user chooses the printer (or a PDF file), the windows to
// print, the pages, the copies and the page breaks, and prints or previews
// one job over every chosen window. The decisions are the print dialog model
// (app/PrintDialogModel.h); this is its face and the job's output.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "app/PrintDialogModel.h"
#include "core/ui/PrintDevice.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace kov {

class TMainFrame;
class TPrintProgressDlg;

class TPrintDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TPrintDlg(QWidget* parent = nullptr);
  ~TPrintDlg() override;

  QListWidget* PrinterListBox() const { return printers_; }
  // The box of a window kind (TPrintKind), or null.
  QCheckBox* Box(int kind) const;
  QCheckBox* PageB() const { return pageBreaks_; }
  QCheckBox* PrintColorCB() const { return colour_; }
  QSpinBox* SpinCopy() const { return copies_; }
  QRadioButton* AllRB() const { return all_; }
  QRadioButton* PagesRB() const { return pages_; }
  QLineEdit* PageRangeEdit() const { return range_; }
  QPushButton* OKBtn() const { return ok_; }
  QPushButton* PreviewButton() const { return preview_; }
  QPushButton* CancelBtn() const { return cancel_; }
  TPrintProgressDlg* Progress() const { return progress_; }

  // Fills the printer list and, unless the user's choices are kept, the
  // boxes from the windows and the last print.
  void FormActivate();
  // Prints the chosen windows (or previews them when Preview is set); the
  // dialog closes after a print and stays open after a preview or a bad
  // page range.
  void OKBtnClick();
  void PreviewButtonClick();
  void CancelBtnClick();
  // A click on a three-state box: one member toggles, several open the
  // selection list.
  void ThreeStateClick(int kind);
  // The boxes as the model sees them.
  std::vector<TPrintBox> Boxes() const;

 protected:
  void showEvent(QShowEvent* event) override;
  // F1, wherever the focus is in the dialog, opens the help of printing.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool RunJob(bool preview);
  void SetBoxState(QCheckBox* box, int state);

  std::map<int, QCheckBox*> boxes_;
  QListWidget* printers_;
  QCheckBox *pageBreaks_, *colour_;
  QSpinBox* copies_;
  QRadioButton *all_, *pages_;
  QLineEdit* range_;
  QPushButton *ok_, *preview_, *cancel_;
  TPrintProgressDlg* progress_;
  bool activating_ = false;
  bool reselect_ = true;
  bool aborted_ = false;
};

// Opens the output of a job on the chosen printer: a printer, or a PDF file
// (the PDF entry, or any choice when the system has no printer). Null when
// there is no output (no PDF file given).
std::unique_ptr<TQtPrintDevice> OpenPrintOutput(const TPrinterChoice& choice, const std::string& pdfFile);
// The printers of the system and the PDF entry.
std::vector<std::string> SystemPrinterNames();
// Installs the output of the PRINT macro command (a batch run: a PDF file).
void InstallPrintOutput();
// Installs the window sources of the print dialog and the output of the
// PRINT macro command.
void InstallPrintServices();
// File > Print (compiles in check mode first) and its macro counterparts.
void ConnectPrintCommands(TMainFrame& frame);
void PrintCommand(QWidget* parent);

}  // namespace kov
