/*
 * Runs a print job from the user's choices to the finished output. The dialog is filled each time
 * it is shown; Print and Preview both go through RunJob, which stores the choices in
 * Commands.Print, opens a device and draws the chosen windows on it in one pass. A preview repeats
 * that pass when the user goes back a page. What each window kind has to print comes from source
 * functions that InstallPrintServices must have registered before a dialog asks for them. Macro
 * printing shares the stored printer choice and the same output code.
 */
#include "app/ui/PrintDlg.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTemporaryFile>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "app/CommandState.h"
#include "app/DocumentCommands.h"
#include "app/FrameCommands.h"
#include "app/PrintJob.h"
#include "app/PrintSelection.h"
#include "app/Workspace.h"
#include "app/ui/AppTestSeams.h"
#include "app/ui/BatchPrintOutput.h"
#include "app/ui/MainFrame.h"
#include "core/SaveNames.h"
#include "core/Settings.h"
#include "app/ui/BatchPrintOutput.h"
#include "app/ui/PreviewDlg.h"
#include "core/ui/DialogForm.h"
#include "core/ui/PrintSelectDlg.h"
#include "compiler/Compile.h"
#include "core/BinaryIO.h"
#include "core/EquationEditor.h"
#include "core/FileReplace.h"
#include "core/Problems.h"
#include "core/TextUtil.h"
#include "core/ui/TestSeams.h"
#include "macro/MacroCommands.h"
#include "plot/ui/PlotForm.h"
#include "tables/ui/TableWindow.h"
#include "compiler/CompileState.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/WindowTable.h"
#include "core/WorkspaceState.h"
#include "core/ui/UnkeptText.h"
#include "plot/PlotModel.h"
#include "plot/PlotRecords.h"
#include "platform/BatchPainting.h"
#include "platform/TextCodec.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "views/SolutionExport.h"
#include "views/ui/SolutionForm.h"

namespace kov {

namespace {

// A QPrinter owned by the device that prints on it (it must exist before
// the device is built on it).
struct TPrinterHolder {
  QPrinter Printer{QPrinter::HighResolution};
};

// TPrinterHolder has to stay the first base: bases are constructed in the order listed, so Printer
// exists before TQtPrintDevice receives a reference to it, and it is destroyed after the device
// that uses it.
class TOwnedPrinterDevice : private TPrinterHolder, public TQtPrintDevice {
 public:
  TOwnedPrinterDevice() : TQtPrintDevice(Printer) {}
  QPrinter& Output() { return Printer; }
  void AbandonDocument() override {
    // The printer is aborted before the base closes the document, so that the close ends a job
    // already dropped instead of completing it.
    Printer.abort();
    TQtPrintDevice::EndDocument();
  }
};

// Whether a job on Choice writes a PDF file: the PDF entry, or no printer.
bool WritesPdf(const TPrinterChoice& choice) {
  if (choice.Printer == PdfPrinterName) return true;
  if (QPrinterInfo::availablePrinterNames().isEmpty()) return true;
  // An empty name stands for the system's default printer, so it leads to a PDF file only when
  // there is no default.
  return choice.Printer.empty() && QPrinterInfo::defaultPrinter().isNull();
}

// Sets up either kind of output. PdfFile matters only when the choice writes a PDF, which also
// gets a fixed A4 page; a real printer keeps its own paper size, and an empty printer name leaves
// the QPrinter on the default it was constructed with. Orientation and colour apply to both.
void ConfigurePrinter(QPrinter& printer, const TPrinterChoice& choice, const std::string& pdfFile) {
  if (WritesPdf(choice)) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdfFile));
    printer.setPageSize(QPageSize(QPageSize::A4));
  } else if (!choice.Printer.empty()) {
    printer.setPrinterName(QString::fromStdString(choice.Printer));
  }
  printer.setPageOrientation(choice.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  printer.setColorMode(choice.Colour ? QPrinter::Color : QPrinter::GrayScale);
}

bool IsShown(int slot) {
  TWindowHandle* w = WindowInSlot(slot);
  return w && w->IsShown();
}

TPrintKindInfo SlotInfo(int slot) {
  TPrintKindInfo i;
  i.Exists = WindowInSlot(slot) != nullptr;
  i.Shown = IsShown(slot);
  return i;
}

// Describes a table window to the dialog. Parametric and lookup tables list their names as members
// even when the window has not been made. TableNo counts from 1 and ShownMember from 0, so table 3
// gives 2, and a TableNo of 0 is held at 0.
TPrintKindInfo TableInfo(int tableKind, int slot) {
  TPrintKindInfo i;
  const auto& form = Tables.TableForms[static_cast<size_t>(tableKind)];
  i.Exists = form != nullptr;
  i.Shown = IsShown(slot);
  if (tableKind == tkParametric || tableKind == tkLookup) {
    for (const auto& t : Tables.TableLists[static_cast<size_t>(tableKind)]) i.Members.push_back(t->Name);
    if (form) i.ShownMember = std::max(0, form->TableNo - 1);
  }
  return i;
}

// Values of an iteration count as something to print, even without a finished solution.
bool NoSolution() { return !Workspace.SolutionAvailable && !Workspace.IterationValuesAvailable; }

}  // namespace

std::vector<std::string> SystemPrinterNames() {
  std::vector<std::string> names;
  for (const QString& n : QPrinterInfo::availablePrinterNames()) names.push_back(n.toStdString());
  // The PDF entry is kept last: the dialogs select the last row when the wanted printer is not in
  // the list.
  names.push_back(PdfPrinterName);
  return names;
}

std::unique_ptr<TQtPrintDevice> OpenPrintOutput(const TPrinterChoice& choice, const std::string& pdfFile) {
  // Without a working painting system there is no output of either kind, and the caller gets null.
  if (!EnsurePainting()) return nullptr;
  if (!WritesPdf(choice)) {
    auto device = std::make_unique<TOwnedPrinterDevice>();
    ConfigurePrinter(device->Output(), choice, pdfFile);
    return device;
  }
  // A PDF file is written as a batch run writes it: through a private
  // temporary file's descriptor, which replaces the chosen file when whole.
  return OpenPdfFileOutput(choice, pdfFile);
}

// The hooks read Commands.Print.Printer when they are called, not when they are installed, so a
// printer chosen later takes effect without installing them again. A PDF file named in that choice
// wins over the fallback passed by the caller.
void InstallPrintOutput() {
  PrintOutputHooks().PrinterNames = [] {
    return EnsurePainting() ? SystemPrinterNames() : std::vector<std::string>{PdfPrinterName};
  };
  PrintOutputHooks().OpenOutput = [](const std::string& pdfFallback) -> std::unique_ptr<TPrintDevice> {
    const std::string pdf = Commands.Print.Printer.PdfFile.empty() ? pdfFallback : Commands.Print.Printer.PdfFile;
    return OpenPrintOutput(Commands.Print.Printer, pdf);
  };
  PrintOutputHooks().WritesFile = [] { return WritesPdf(Commands.Print.Printer); };
}


// Registers one function per window kind, so that the answer reflects the windows and data at the
// moment it is asked for. The diagram kind gets no source here.
void InstallPrintServices() {
  InstallPrintOutput();
  InstallBatchPrinters();
  SetPrintKindSource(pkEquations, [] { return SlotInfo(wsEquations); });
  SetPrintKindSource(pkFormatted, [] { return SlotInfo(wsFormatted); });
  // The Solution and Residuals windows are made when first shown: values to
  // show are enough to print them.
  SetPrintKindSource(pkSolution, [] {
    TPrintKindInfo i = SlotInfo(wsSolution);
    i.Empty = NoSolution();
    // Empty has to be set before this line, which treats available values as an existing window.
    // The tab captions below still need the real window, so they stay empty until it has been
    // made.
    i.Exists = i.Exists || !i.Empty;
    if (auto* s = dynamic_cast<TSolutionForm*>(WindowInSlot(wsSolution))) {
      for (const TSolutionTab& t : s->Tabs()) i.Members.push_back(t.Caption);
      i.ShowsTabs = s->Tabs().size() > 1;
    }
    return i;
  });
  SetPrintKindSource(pkResiduals, [] {
    TPrintKindInfo i = SlotInfo(wsResiduals);
    i.Empty = NoSolution();
    i.Exists = i.Exists || !i.Empty;
    return i;
  });
  SetPrintKindSource(pkParametric, [] { return TableInfo(tkParametric, wsParametricTable); });
  SetPrintKindSource(pkLookup, [] { return TableInfo(tkLookup, wsLookupTable); });
  SetPrintKindSource(pkArrays, [] { return TableInfo(tkArrays, wsArrays); });
  SetPrintKindSource(pkIntegral, [] { return TableInfo(tkIntegral, wsIntegralTable); });
  SetPrintKindSource(pkPlots, [] {
    TPrintKindInfo i = SlotInfo(wsPlot);
    // Plots are numbered from 1, while Members counts from 0: plot 2 is Members[1].
    // PlotMemberCaption gets the number as well as the name.
    for (int n = 1; n <= Plots.Count(); ++n) i.Members.push_back(PlotMemberCaption(Plots.Plot(n)->PlotName, n));
    i.Exists = i.Exists || Plots.Count() > 0;
    i.ShownMember = std::max(0, Plots.CurrentPlot - 1);
    return i;
  });
  SetPrintKindSource(pkReport, [] { return ReportPrintInfo(SlotInfo(wsReport)); });
}

// ---- The dialog ----------------------------------------------------------------

namespace {

// The PDF file of the PDF entry.
QString ChoosePdfFile(QWidget* parent) {
  return QFileDialog::getSaveFileName(parent, "Print to PDF file", QString(), "PDF files (*.pdf)");
}

// The file chooser offers PDF files only: a name typed without ".pdf" gets it.
QString WithPdfExtension(const QString& name) {
  // An empty name is a cancelled chooser and must stay empty for the caller to recognise it.
  // "report.PDF" is left alone, while "report.txt" becomes "report.txt.pdf".
  if (name.isEmpty() || name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) return name;
  return name + QLatin1String(".pdf");
}

}  // namespace

// Builds the controls and connects them; the printer list, range, copies and box states are filled
// by FormActivate when the dialog is shown. The widgets and the progress window have Qt parents
// that delete them, so the raw pointers kept in the members own nothing.
TPrintDlg::TPrintDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("PrintDlg");
  setWindowTitle("Print");
  printers_ = new QListWidget(this);
  printers_->setObjectName("PrinterListBox");

  auto* windows = new QGroupBox("Windows", this);
  auto* grid = new QGridLayout(windows);
  int index = 0;
  for (int kind : PrintOrder()) {
    auto* b = new QCheckBox(FromEngineText(PrintBoxCaption(kind)), windows);
    static constexpr std::pair<int, const char*> names[] = {
        {pkDiagram, "Diagram"},   {pkEquations, "Equations"},      {pkFormatted, "FormattedEquations"},
        {pkSolution, "Solution"}, {pkArrays, "Arrays"},            {pkResiduals, "Residuals"},
        {pkParametric, "ParametricTbl"}, {pkLookup, "LookupTbl"}, {pkPlots, "Plots"},
        {pkReport, "ReportBox"},  {pkIntegral, "IntegralTbl"}};
    for (const auto& [k, name] : names)
      if (k == kind) b->setObjectName(name);
    b->setTristate(IsThreeStateKind(kind));
    // This is the state FormActivate hands to PreselectBox as the current one when the dialog is
    // first shown.
    if (kind == pkReport) b->setChecked(true);
    // Qt emits clicked for the user's clicks but not for setCheckState, so setting a box from code
    // cannot open the selection list.
    if (IsThreeStateKind(kind))
      connect(b, &QCheckBox::clicked, this, [this, kind] { ThreeStateClick(kind); });
    boxes_[kind] = b;
    // Fills the grid downwards in columns of six: index 7 lands in row 1 of the second column.
    grid->addWidget(b, index % 6, index / 6);
    ++index;
  }
  pageBreaks_ = new QCheckBox("Page breaks", this);
  pageBreaks_->setObjectName("PageB");
  pageBreaks_->setChecked(Commands.Print.Flags.PageBreaks);
  colour_ = new QCheckBox("Print in color", this);
  colour_->setObjectName("PrintColorCB");
  colour_->setChecked(Settings.Preferences.PlotOption1 != 0);
  copies_ = new QSpinBox(this);
  copies_->setObjectName("SpinCopy");
  copies_->setRange(1, 999);
  copies_->setValue(1);

  auto* range = new QGroupBox("Page Range", this);
  all_ = new QRadioButton("All", range);
  all_->setObjectName("AllRB");
  pages_ = new QRadioButton("Pages", range);
  pages_->setObjectName("PagesRB");
  range_ = new QLineEdit(range);
  range_->setObjectName("PageRangeEdit");
  auto* rangeLayout = new QHBoxLayout(range);
  rangeLayout->addWidget(all_);
  rangeLayout->addWidget(pages_);
  rangeLayout->addWidget(range_, 1);
  // Typing a range chooses "Pages".
  connect(range_, &QLineEdit::textEdited, this, [this] { pages_->setChecked(true); });

  ok_ = new QPushButton("Print", this);
  ok_->setObjectName("OKBtn");
  ok_->setDefault(true);
  preview_ = new QPushButton("Preview", this);
  preview_->setObjectName("PreviewButton");
  cancel_ = new QPushButton("Cancel", this);
  cancel_->setObjectName("CancelBtn");
  connect(ok_, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(preview_, &QPushButton::clicked, this, [this] { PreviewButtonClick(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { CancelBtnClick(); });

  auto* options = new QHBoxLayout;
  options->addWidget(pageBreaks_);
  options->addWidget(colour_);
  options->addStretch();
  options->addWidget(new QLabel("Copies:", this));
  options->addWidget(copies_);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(ok_);
  buttons->addWidget(preview_);
  buttons->addWidget(cancel_);
  buttons->addStretch();
  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel("Printer:", this));
  left->addWidget(printers_);
  left->addWidget(windows);
  left->addLayout(options);
  left->addWidget(range);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left, 1);
  layout->addLayout(buttons);
  printers_->setMaximumHeight(90);

  progress_ = new TPrintProgressDlg(this);
  // These values are shared by all print jobs, so each new dialog starts them afresh: no page
  // printed yet, and no zoom carried over from an earlier preview.
  Commands.Print.Job.PrintPageNo = 0;
  Commands.Print.Job.PrintThisPage = true;
  Commands.Print.Job.PreviewZoomAgain = false;
  TellUnkeptCharactersInBoxes(this, "the print settings");
}

TPrintDlg::~TPrintDlg() = default;

QCheckBox* TPrintDlg::Box(int kind) const {
  auto it = boxes_.find(kind);
  return it == boxes_.end() ? nullptr : it->second;
}

void TPrintDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormActivate();
}

void TPrintDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
    ApplicationHelpContext(PrintHelpContext);
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

// Grey maps to Qt's partially checked state, and any state other than checked or grey clears the
// box. Signals are blocked so that a state set from code does not look like a change by the user.
void TPrintDlg::SetBoxState(QCheckBox* box, int state) {
  const QSignalBlocker block(box);
  box->setCheckState(state == bsChecked ? Qt::Checked : state == bsGrey ? Qt::PartiallyChecked : Qt::Unchecked);
}

void TPrintDlg::FormActivate() {
  activating_ = true;
  // Going back in a preview sets this to a page number of at least 1; zero drops a target left by
  // an earlier job.
  Commands.Print.Job.PreviewTargetPage = 0;
  range_->setText(FromEngineText(Commands.Print.Job.PageRangeText));
  (Commands.Print.Job.AllPages ? all_ : pages_)->setChecked(true);
  // The copies of Print Setup (or PRINTSETUP) until the user changes them.
  copies_->setValue(std::max(1, Commands.Print.Printer.Copies));
  printers_->clear();
  const std::vector<std::string> names = SystemPrinterNames();
  const QString current = QString::fromStdString(
      Commands.Print.Printer.Printer.empty() ? QPrinterInfo::defaultPrinterName().toStdString() : Commands.Print.Printer.Printer);
  for (const std::string& n : names) {
    auto* item = new QListWidgetItem(QString::fromStdString(n), printers_);
    if (item->text() == current) printers_->setCurrentItem(item);
  }
  // A printer that is no longer installed, or a missing default, matches no row; the last row, the
  // PDF entry, is then chosen, so RunJob finds a current item.
  if (!printers_->currentItem()) printers_->setCurrentRow(printers_->count() - 1);
  Program.PrintPreview = false;
  // A preview that ended without error clears reselect_, so the boxes keep the user's choices when
  // the dialog is next shown. Otherwise each box is worked out again from its window's present
  // state and its own current state.
  if (reselect_) {
    for (auto& [kind, box] : boxes_) {
      const int current = box->checkState() == Qt::Checked ? bsChecked
                          : box->checkState() == Qt::PartiallyChecked ? bsGrey
                                                                       : bsUnchecked;
      const TPrintBox b = PreselectBox(kind, PrintKindInfoOf(kind), current);
      box->setText(FromEngineText(b.Caption));
      box->setEnabled(b.Enabled);
      SetBoxState(box, b.State);
    }
  }
  activating_ = false;
}

// Qt has already moved the box to its next state when this runs. That state is ignored: the new
// one comes from the selection list or from toggling the single member, and SetBoxState writes it
// over Qt's.
void TPrintDlg::ThreeStateClick(int kind) {
  QCheckBox* box = Box(kind);
  if (activating_ || !box) return;
  const TPrintKindInfo info = PrintKindInfoOf(kind);
  int state;
  if (HasSeveralMembers(kind, info)) {
    // The flags are a reference into Commands.Print, so the members ticked in the list are what
    // the print pass finds, and they outlive this dialog. They are copied back by position, which
    // requires the list to keep the order of info.Members.
    std::vector<bool>& flags = Commands.Print.Flags.MembersOf(kind, info.Members.size());
    std::vector<TPrintMember> members;
    for (size_t i = 0; i < info.Members.size(); ++i) members.push_back({info.Members[i], flags[i]});
    TPrintSelectDlg list(SelectListMode(kind), members, this);
    list.exec();
    for (size_t i = 0; i < flags.size() && i < list.Members().size(); ++i) flags[i] = list.Members()[i].Flag;
    state = list.Result();
  } else {
    state = ToggleOneMember(kind);
  }
  SetBoxState(box, state);
}

// The boxes come out in ascending order of kind, the order of the map, which need not be the order
// on screen.
std::vector<TPrintBox> TPrintDlg::Boxes() const {
  std::vector<TPrintBox> out;
  for (const auto& [kind, box] : boxes_) {
    TPrintBox b;
    b.Kind = kind;
    b.Enabled = box->isEnabled();
    b.State = box->checkState() == Qt::Checked ? bsChecked
              : box->checkState() == Qt::PartiallyChecked ? bsGrey
                                                           : bsUnchecked;
    out.push_back(b);
  }
  return out;
}

bool TPrintDlg::RunJob(bool preview) {
  if (QListWidgetItem* item = printers_->currentItem()) Commands.Print.Printer.Printer = item->text().toStdString();
  if (Program.Printing) return false;
  Commands.Print.Job.AllPages = all_->isChecked();
  Commands.Print.Job.PageRangeText = Commands.Print.Job.AllPages ? std::string() : ToEngineText(range_->text());
  Run.ErrorCode = 0;
  // Called for its check of the range text: the result is dropped, and a range that cannot be read
  // shows up in Run.ErrorCode, which is why that was cleared just before.
  IsPageSelected(1);
  if (Run.ErrorCode != 0) {
    Program.PrintPreview = false;
    DisplayMessage(Run.ErrorText, 0, true);
    return false;
  }
  Commands.Print.Job.PrintCopies = preview ? 1 : copies_->value();
  Commands.Print.Printer.Copies = Commands.Print.Job.PrintCopies;
  // The choice is the preference the plots print by, and the diagram's.
  Commands.Print.Printer.Colour = colour_->isChecked();
  Settings.Preferences.PlotOption1 = colour_->isChecked() ? 1 : 0;
  std::string pdf;
  if (!preview && WritesPdf(Commands.Print.Printer)) {
    const QString chosen = CallSeam(AppTestSeams().ChoosePdfFile, ChoosePdfFile, this);
    // The file's name (UTF-8), not the program's Windows-1252 text, which
    // would put "?" in place of a character beyond it and name another file.
    pdf = ToFileName(WithPdfExtension(chosen));
    // The chooser saw the name as typed, but "report" is written as "report.pdf", so the check
    // gets both names. A refusal empties pdf and ends like a cancelled chooser, with the dialog
    // still open.
    if (!MayWriteSaveName(ToFileName(chosen), pdf)) pdf.clear();
    if (pdf.empty()) return false;
  }
  progress_->ShowForJob();
  std::string macroLine;
  bool started = true;
  bool aborted = false;
  // Each turn is a complete job with its own device. Only Back in a preview starts another turn.
  while (true) {
    // Cleared on every turn; otherwise the Back that started this turn would still be there at the
    // end and start yet another.
    Commands.Print.Job.PreviewCommand = pcNone;
    Program.Printing = true;
    Program.PrintPreview = preview;
    const std::string title = PrintDialogTitle(Commands.Document.DocumentFileName);
    std::unique_ptr<TPreviewDlg> previewDlg;
    // Declared after previewDlg so that it is destroyed first: the preview device holds a
    // reference to the dialog.
    std::unique_ptr<TQtPrintDevice> device;
    if (preview) {
      // This printer is only measured, never painted on. It is configured like the real one so
      // that the preview page has the printable area and orientation the job would have.
      QPrinter measure;
      ConfigurePrinter(measure, Commands.Print.Printer, "preview.pdf");
      previewDlg = std::make_unique<TPreviewDlg>(this);
      // Each turn makes a new preview window, which starts unzoomed; one simulated click restores
      // the zoom the user had before going back.
      if (Commands.Print.Job.PreviewZoomAgain) {
        previewDlg->ZoomBtnClick();
        Commands.Print.Job.PreviewZoomAgain = false;
      }
      auto page = std::make_unique<TPreviewDevice>(
          *previewDlg, measure.pageLayout().paintRect(QPageLayout::Millimeter).size());
      if (!page->Valid()) {
        DisplayMessage(MessageText(msgPreviewBitmapFailed), 0, true);
        started = false;
        break;
      }
      device = std::move(page);
    } else {
      device = OpenPrintOutput(Commands.Print.Printer, pdf);
    }
    // The null test must come first, because BeginPrintJob takes the device by reference.
    if (!device || !BeginPrintJob(title, Commands.Print.Job.PrintCopies, *device)) {
      DisplayMessage(MessageText(msgPrinterException), 0, true);
      started = false;
      break;
    }
    Commands.Print.Flags.PageBreaks = pageBreaks_->isChecked();
    aborted_ = false;
    // Aborted() reports a request only once, so aborted_ holds on to it: every later poll in this
    // pass answers true without asking the window again.
    const TPrintPassResult pass = RunPrintPass(Boxes(), [this] { return aborted_ = aborted_ || progress_->Aborted(); });
    macroLine = pass.MacroLine;
    // The last page is shown while the job ends, so its buttons have to be changed before
    // EndPrintJobOfWindows.
    if (previewDlg) previewDlg->SetLastPage();
    // An aborted job is dropped whole: no file under the chosen name (or the
    // one that was there, unchanged), and no macro line as if it had printed.
    if (!previewDlg && pass.Aborted) {
      AbandonPrintJob();
      aborted = true;
      break;
    }
    // A PDF file is written whole when the job ends; a file that could not
    // be written is a print that failed (its message has been shown).
    const int errorBefore = Run.ErrorCode;
    // Cleared so that a code found after the job ends can only come from ending it. The code left
    // by the drawing is put back afterwards, since PreviewButtonClick looks at it.
    Run.ErrorCode = 0;
    // Nothing chosen that could be printed: no sheet or file of only a page
    // header, and the person is told.
    if (!EndPrintJobOfWindows()) {
      Run.ErrorCode = errorBefore;
      DisplayMessage("Nothing was printed: none of the windows chosen has something to print, so no output was made.",
                     1, false);
      started = false;
      break;
    }
    if (!previewDlg && Run.ErrorCode != 0) {
      started = false;
      break;
    }
    Run.ErrorCode = errorBefore;
    if (previewDlg && Commands.Print.Job.PreviewCommand == pcBack) {
      // The job runs again and shows the page before the one on screen
      // (the drawing stopped on that page), zoomed as the page was. The
      // last page is shown as the job ends, so its Back is known only now.
      Commands.Print.Job.PreviewZoomAgain = previewDlg->Zoomed();
      // From page 3 the next turn stops at page 2; from page 1 it stays at 1.
      Commands.Print.Job.PreviewTargetPage = std::max(1, Commands.Print.Job.PrintPageNo - 1);
      preview = true;
      continue;
    }
    break;
  }
  // The line comes from the latest pass, so a preview gone through several times records one line.
  if (started && !aborted) RecordMacroLine(macroLine);
  Program.Printing = false;
  Commands.Print.Job.PrintJobActive = false;
  Program.PrintPreview = false;
  progress_->hide();
  reselect_ = true;
  // An aborted job still returns true, so the dialog closes after it. It stays open when the
  // output could not be opened or written, or when there was nothing to print.
  return started;
}

void TPrintDlg::OKBtnClick() {
  if (RunJob(false)) accept();
}

void TPrintDlg::PreviewButtonClick() {
  Run.ErrorCode = 0;
  // RunJob sets reselect_ itself, so it can be cleared only after the call.
  if (RunJob(true) && Run.ErrorCode == 0) reselect_ = false;
}

void TPrintDlg::CancelBtnClick() {
  reselect_ = true;
  reject();
}

// ---- The frame's command -------------------------------------------------------

void PrintCommand(QWidget* parent) {
  if (Program.Printing || Run.Calculating) return;
  // The windows print what the equations are now (the solution stays).
  CheckCompileKeepingSolution();
  // An error left by the compile is cleared here, so that the dialog starts without one.
  Run.ErrorCode = 0;
  TPrintDlg dialog(parent);
  dialog.exec();
}

namespace {

bool SameText(const std::string& a, const std::string& b) { return UpperCase1252(a) == UpperCase1252(b); }

// A macro's SHOW: the window comes to the front as its Windows-menu command
// brings it, on the tab named.
void ShowWindowForMacro(TMainFrame& frame, const TMacroShowRequest& r) {
  // Idle runs before the item is tested, and a missing or disabled item is passed over without a
  // message.
  auto run = [&frame](const char* item) {
    frame.Idle();
    QAction* a = frame.Item(item);
    if (a && a->isEnabled()) a->trigger();
  };
  switch (r.Slot) {
    case wsEquations: run("Equations1"); break;
    case wsFormatted: run("FormattedEquations1"); break;
    case wsSolution:
      run("Solution1");
      if (auto* s = dynamic_cast<TSolutionForm*>(WindowInSlot(wsSolution)); s && r.Key)
        if (s->Tabs().size() > 1 && s->Tabs()[1].Caption == "Key Variables") s->SelectTab(1);
      break;
    case wsResiduals: run("Residuals1"); break;
    case wsParametricTable:
    case wsLookupTable: {
      const int kind = r.Slot == wsParametricTable ? tkParametric : tkLookup;
      if (!Tables.TableForms[static_cast<size_t>(kind)]) break;
      const auto& list = Tables.TableLists[static_cast<size_t>(kind)];
      int number = 0;
      // The number counts from 1, so a match at index 1 gives 2. It stays 0 when no name matches
      // or there is only one table, and when names repeat the last match wins.
      for (size_t i = 0; i < list.size() && list.size() > 1; ++i)
        if (SameText(list[i]->Name, r.Tab)) number = static_cast<int>(i) + 1;
      ShowTableWindow(kind, number);
      break;
    }
    case wsArrays:
      if (Tables.TableForms[tkArrays]) run("Arrays1");
      break;
    case wsIntegralTable:
      if (Tables.TableForms[tkIntegral]) run("IntegralTable1");
      break;
    case wsDiagram: run("DiagramWindow1"); break;
    case wsPlot: {
      TPlotForm* w = ShowPlotWindow();
      // With fewer than two plots there is no tab to choose. Otherwise plot n is tab n - 1, and a
      // name that matches no plot leaves the window on the tab it had.
      if (!w || Plots.Count() < 2) break;
      for (int n = 1; n <= Plots.Count(); ++n)
        if (SameText(PlotMemberCaption(Plots.Plot(n)->PlotName, n), r.Tab)) w->SelectTab(n - 1);
      break;
    }
    default: break;
  }
}

}  // namespace

// Both functions keep a reference to the frame, so it must outlive them; the macro one stays
// installed after this call returns.
void ConnectPrintCommands(TMainFrame& frame) {
  InstallPrintServices();
  frame.On("Print1", [&frame] { PrintCommand(&frame); });
  SetMacroWindowShower([&frame](const TMacroShowRequest& r) { ShowWindowForMacro(frame, r); });
}

}  // namespace kov
