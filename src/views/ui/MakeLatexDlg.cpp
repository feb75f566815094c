/*
 * Runs the report dialog as a round trip between widgets and one settings record. The constructor
 * builds the widgets and calls FormActivate, which fills a TLatexDialogSettings from the document
 * name, the settings file and the workspace, and passes it to ShowChoices. Choices reads the
 * widgets back when CreateBClick runs. A section's state lives in two places: plain sections keep
 * it in the "[X]" or "[ ]" at the head of the box caption, sections with members keep it in
 * chosen_, from which the caption is rebuilt. Boxes are disabled after ShowChoices, because that
 * call rewrites their captions.
 */
#include "views/ui/MakeLatexDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

#include "app/CommandState.h"
#include "app/PrintSelection.h"
#include "core/QuotedParam.h"
#include "core/SaveNames.h"
#include "core/ui/FrameAccess.h"
#include "core/ui/PrintSelectDlg.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "core/ui/TestSeams.h"
#include "core/ui/UnkeptText.h"
#include "diagram/DiagramModel.h"
#include "platform/TextCodec.h"
#include "plot/PlotModel.h"
#include "plot/ui/PlotPictureFile.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "views/LatexTextHelpers.h"
#include "views/ui/LatexPdfBuild.h"
#include "views/ui/ViewsTestSeams.h"

namespace kov {

namespace {

// The caption of a section box begins with its mark: "[X]" included, "[ ]" not.
bool Included(const QGroupBox* box) { return box->isEnabled() && box->title().startsWith("[X]"); }
// Overwrites the first three characters whatever they are, so each caption passed here must
// already start with a mark: "[ ] Diagram" becomes "[X] Diagram". A caption without one would lose
// its first letters.
void SetMark(QGroupBox* box, bool included) {
  QString t = box->title();
  t.replace(0, 3, included ? QStringLiteral("[X]") : QStringLiteral("[ ]"));
  box->setTitle(t);
}
// A box with nothing to report.
void Disable(QGroupBox* box) {
  // The mark goes as well as the enabled state, so the caption of a greyed box does not still
  // claim that the section is included.
  SetMark(box, false);
  box->setEnabled(false);
}

// The range is set before the value because a spin box clamps a value to the range in force at
// that moment. The widget has no parent yet; the layout it is added to gives it one.
QSpinBox* Spin(int lo, int hi, int value) {
  auto* s = new QSpinBox;
  s->setRange(lo, hi);
  s->setValue(value);
  return s;
}

// The button's text is itself the stored unit: Choices reads "in" or "cm" straight from it, so the
// caption must stay one of these two words.
QPushButton* UnitPanel(const QString& unit) {
  auto* b = new QPushButton(unit);
  b->setFlat(true);
  b->setFixedWidth(36);
  b->setToolTip(QStringLiteral("Click to switch between inches and centimetres"));
  return b;
}

std::string Text(const QLineEdit* e) { return ToEngineText(e->text()); }

// A kept length as the box shows it: with the decimal separator in force,
// as the box's number is read back and as the user types it.
std::string Shown(const std::string& length) {
  std::string shown;
  LocalizeDecimalPoint(length, shown);
  return shown;
}

// The kinds that have a list of members in chosen_. ShowChoices uses the result of MemberBox for
// them without a null check, so a kind added here needs its case in MemberBox too.
constexpr int MemberKinds[] = {pkSolution, pkParametric, pkLookup, pkPlots, pkIntegral};

// Plots have no case of their own and take the default, so a new kind would open as a plot list
// until it gets a case.
int SelectListModeOf(int printKind) {
  switch (printKind) {
    case pkSolution: return psmSolution;
    case pkParametric: return psmParametric;
    case pkLookup: return psmLookup;
    case pkIntegral: return psmIntegral;
    default: return psmPlots;
  }
}

}  // namespace

// Builds all widgets first, then connects them, then loads the settings. FormActivate has to come
// after the widgets, since it writes to nearly all of them through ShowChoices.
TMakeLatexDlg::TMakeLatexDlg(QWidget* parent) : TDlgForm(parent) {
  setObjectName(QStringLiteral("MakeLatexDlg"));
  setWindowTitle(QStringLiteral("Create LaTeX/PDF Report"));
  HelpContext = 368;
  auto* top = new QVBoxLayout(this);

  auto* fileRow = new QGridLayout;
  LatexFNE = new QLineEdit(QStringLiteral("KOVLatex.tex"));
  LatexFNE->setObjectName(QStringLiteral("LatexFNE"));
  HoldsFileName(LatexFNE);
  auto* browse = new QPushButton(QStringLiteral("Browse"));
  TitleE = new QLineEdit;
  fileRow->addWidget(new QLabel(QStringLiteral("File Name")), 0, 0);
  fileRow->addWidget(LatexFNE, 0, 1);
  fileRow->addWidget(browse, 0, 2);
  fileRow->addWidget(new QLabel(QStringLiteral("Title")), 1, 0);
  fileRow->addWidget(TitleE, 1, 1, 1, 2);
  top->addLayout(fileRow);

  // Makes a section box that can be clicked as a whole. The event filter is what brings its mouse
  // presses to BoxClick; a box made without this helper, such as "Justification" or "Margins",
  // does not react.
  auto box = [this](const QString& caption) {
    auto* b = new QGroupBox(caption);
    b->installEventFilter(this);
    b->setCursor(Qt::PointingHandCursor);
    return b;
  };
  auto labelled = [](QGridLayout* g, int row, const QString& label, QWidget* w, QWidget* unit = nullptr) {
    g->addWidget(new QLabel(label), row, 0);
    g->addWidget(w, row, 1);
    if (unit) g->addWidget(unit, row, 2);
  };

  auto* sections = new QGridLayout;
  EquationsBox = box(QStringLiteral("[X] Equations"));
  {
    auto* g = new QGridLayout(EquationsBox);
    LineNumbersCB = new QCheckBox(QStringLiteral("Include line numbers"));
    NoMultipleCB = new QCheckBox(QStringLiteral("One equation per line"));
    CommentsSeparateCB = new QCheckBox(QStringLiteral("Comments on new line"));
    LineNumbersCB->setChecked(true);
    NoMultipleCB->setChecked(true);
    auto* just = new QGroupBox(QStringLiteral("Justification"));
    auto* jl = new QHBoxLayout(just);
    // Radio buttons under the same parent exclude each other, so Choices needs to ask only LeftJB;
    // when it is off, the equations are centred.
    LeftJB = new QRadioButton(QStringLiteral("Left "));
    CenterJB = new QRadioButton(QStringLiteral("Center"));
    LeftJB->setChecked(true);
    jl->addWidget(LeftJB);
    jl->addWidget(CenterJB);
    g->addWidget(LineNumbersCB, 0, 0);
    g->addWidget(NoMultipleCB, 1, 0);
    g->addWidget(CommentsSeparateCB, 2, 0);
    g->addWidget(just, 3, 0);
  }
  SolutionBox = box(QStringLiteral("[X] Solution"));
  {
    auto* g = new QGridLayout(SolutionBox);
    NSolnCols = Spin(1, 8, 2);
    labelled(g, 0, QStringLiteral("Number of columns"), NSolnCols);
  }
  // Takes the member pointers by reference and fills them in, so that the box and its column count
  // are reachable later through ParTableBox, NParTableCols and their like.
  auto columnsBox = [&](QGroupBox*& b, const QString& caption, QSpinBox*& spin) {
    b = box(caption);
    auto* g = new QGridLayout(b);
    spin = Spin(1, 20, 8);
    labelled(g, 0, QStringLiteral("Number of columns"), spin);
  };
  columnsBox(ParTableBox, QStringLiteral("[X] Parametric Tables"), NParTableCols);
  columnsBox(LookupTableBox, QStringLiteral("[X] Lookup Tables"), NLookupCols);
  columnsBox(ArraysBox, QStringLiteral("[X] Arrays"), NArrayCols);
  columnsBox(IntegralTableBox, QStringLiteral("[ ] Integral Tables"), NIntegralCols);
  PlotsBox = box(QStringLiteral("[X] Plots"));
  {
    auto* g = new QGridLayout(PlotsBox);
    PlotWidthE = new QLineEdit(QStringLiteral("5.0"));
    incmPPlot = UnitPanel(QStringLiteral("in"));
    labelled(g, 0, QStringLiteral("Width of plots"), PlotWidthE, incmPPlot);
  }
  DiagramBox = box(QStringLiteral("[ ] Diagram"));
  {
    auto* g = new QGridLayout(DiagramBox);
    DiagramWidthE = new QLineEdit(QStringLiteral("5.0"));
    inCmPDiag = UnitPanel(QStringLiteral("in"));
    labelled(g, 0, QStringLiteral("Diagram width"), DiagramWidthE, inCmPDiag);
  }
  ReportBox = box(QStringLiteral("[X] Report"));
  new QVBoxLayout(ReportBox);
  sections->addWidget(EquationsBox, 0, 0, 2, 1);
  sections->addWidget(SolutionBox, 0, 1);
  sections->addWidget(ArraysBox, 1, 1);
  sections->addWidget(ParTableBox, 2, 0);
  sections->addWidget(LookupTableBox, 2, 1);
  sections->addWidget(IntegralTableBox, 3, 0);
  sections->addWidget(PlotsBox, 3, 1);
  sections->addWidget(DiagramBox, 4, 0);
  sections->addWidget(ReportBox, 4, 1);
  top->addLayout(sections);

  auto* lower = new QHBoxLayout;
  auto* margins = new QGroupBox(QStringLiteral("Margins"));
  {
    auto* g = new QGridLayout(margins);
    TextWidthE = new QLineEdit(QStringLiteral("6.5"));
    TextHeightE = new QLineEdit(QStringLiteral("9"));
    LeftMarginE = new QLineEdit(QStringLiteral("1.0"));
    TopMarginE = new QLineEdit(QStringLiteral("1.0"));
    incmP = UnitPanel(QStringLiteral("in"));
    LandScapeCB = new QCheckBox(QStringLiteral("Landscape"));
    labelled(g, 0, QStringLiteral("Text width"), TextWidthE, incmP);
    labelled(g, 1, QStringLiteral("Text height"), TextHeightE);
    labelled(g, 2, QStringLiteral("Left margin"), LeftMarginE);
    labelled(g, 3, QStringLiteral("Top margin"), TopMarginE);
    g->addWidget(LandScapeCB, 4, 0, 1, 2);
  }
  auto* document = new QGroupBox(QStringLiteral("Document Settings"));
  {
    auto* g = new QGridLayout(document);
    FontSizeV = Spin(10, 12, 10);
    JPGQual = Spin(1, 99, 75);
    ColorCB = new QCheckBox(QStringLiteral("Color"));
    PageNoCB = new QCheckBox(QStringLiteral("Number pages"));
    PageNoCB->setChecked(true);
    labelled(g, 0, QStringLiteral("Font size"), FontSizeV);
    labelled(g, 1, QStringLiteral("JPG quality"), JPGQual);
    g->addWidget(ColorCB, 2, 0, 1, 2);
    g->addWidget(PageNoCB, 3, 0, 1, 2);
  }
  auto* pdf = new QGroupBox(QStringLiteral("PDFLaTeX"));
  {
    auto* g = new QVBoxLayout(pdf);
    doPDFCB = new QCheckBox(QStringLiteral("Create PDF document"));
    ShowPDFCB = new QCheckBox(QStringLiteral("Display PDF document"));
    DeleteTEXCB = new QCheckBox(QStringLiteral("Delete TEX and JPG files"));
    ConfigureB = new QPushButton(QStringLiteral("Setup"));
    // Ticked before the toggled handlers are connected further down, so these starting values set
    // off no reaction.
    for (QCheckBox* c : {doPDFCB, ShowPDFCB, DeleteTEXCB}) {
      c->setChecked(true);
      g->addWidget(c);
    }
    g->addWidget(ConfigureB);
  }
  lower->addWidget(margins);
  lower->addWidget(document);
  lower->addWidget(pdf);
  top->addLayout(lower);

  auto* buttons = new QDialogButtonBox;
  CreateB = buttons->addButton(QStringLiteral("Create"), QDialogButtonBox::AcceptRole);
  CreateB->setDefault(true);
  buttons->addButton(QDialogButtonBox::Cancel);
  QPushButton* help = buttons->addButton(QDialogButtonBox::Help);
  help->setObjectName(QStringLiteral("HelpBtn"));
  connect(help, &QPushButton::clicked, this, [this] { HelpButtonClick(); });
  top->addWidget(buttons);

  connect(browse, &QPushButton::clicked, this, [this] { BrowseClick(); });
  connect(ConfigureB, &QPushButton::clicked, this, [this] { ConfigureBClick(); });
  connect(incmP, &QPushButton::clicked, this, [this] { incmPClick(); });
  // These two buttons change the unit alone and leave the number: a width of 5.0 in becomes 5.0
  // cm. The page unit differs, as incmPClick converts its four lengths.
  for (QPushButton* b : {incmPPlot, inCmPDiag})
    connect(b, &QPushButton::clicked, this, [b] {
      b->setText(b->text() == QStringLiteral("in") ? QStringLiteral("cm") : QStringLiteral("in"));
    });
  connect(LandScapeCB, &QCheckBox::toggled, this, [this] { LandScapeCBClick(); });
  // Without a PDF there is nothing to display, so the display choice is both greyed and cleared.
  // Turning the PDF on again enables the box but does not tick it.
  connect(doPDFCB, &QCheckBox::toggled, this, [this](bool on) {
    ShowPDFCB->setEnabled(on);
    if (!on) ShowPDFCB->setChecked(false);
  });
  // The dialog closes only when everything asked for was made; after a failure it stays open with
  // the choices as they were.
  connect(CreateB, &QPushButton::clicked, this, [this] {
    if (CreateBClick()) accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  FormActivate();
  TellUnkeptCharactersInBoxes(this, "the LaTeX settings");
}


// Gathers the settings in layers, where a later one may replace an earlier one: names derived from
// the document, then the settings file, then the diagram flag and the limits of the workspace.
// Only then are they shown, and boxes with nothing to report are disabled last.
void TMakeLatexDlg::FormActivate() {
  TLatexDialogSettings s;
  const std::string doc = Commands.Document.DocumentFileName;
  std::string titleWhy;
  // A document without a name keeps the dialog's own name, KOVLatex.tex.
  if (!doc.empty()) {
    // The report gets the document's folder and base name with the extension replaced, so a
    // document "pump.abc" is offered "pump.tex".
    std::filesystem::path p(doc);
    s.LatexFileName = p.replace_extension(".tex").string();
    // A document that is itself a ".tex" file is not offered as its own
    // report: the report goes beside it under the dialog's own name.
    s.DocumentFile = doc;
    if (!LatexReportReplacesDocument(s).empty())
      s.LatexFileName = (std::filesystem::path(doc).parent_path() / "KOVLatex.tex").string();
    s.Title = LatexTitleOfDocument(doc, titleWhy);
  }
  // Kept so that, after the settings file has been read, it can be seen whether the derived title
  // is still in use. If the file brought another title, the complaint about the derived one has no
  // point and is not shown.
  const std::string offeredTitle = s.Title;
  ReadLatexSettingsFile(LatexSettingsFileToRead(), s);
  // A title taken from a name the report cannot hold is said once per
  // document, not at every opening of the dialog.
  static std::string told;
  if (!titleWhy.empty() && s.Title == offeredTitle && told != doc) {
    told = doc;
    DisplayMessage(titleWhy, 4, false);
  }
  // Set after the settings file is read, so the flag of the print command decides about the
  // diagram and not the value kept in the file.
  s.IncludeDiagram = Commands.Print.Flags.ReportDiagram;
  // What the open problem has decides which boxes can be chosen; the
  // members start from the choice of the last report.
  LimitLatexSettingsToWorkspace(s);
  // Setting the landscape box fires its toggled handler, which would swap the text width and
  // height just loaded. The flag makes LandScapeCBClick return at once while the settings are
  // being shown.
  loadingSettings_ = true;
  ShowChoices(s);
  loadingSettings_ = false;
  if (!Workspace.SolutionAvailable) {
    SolutionBox->setTitle(QStringLiteral("[ ] Solution "));
    SolutionBox->setEnabled(false);
  }
  // Arrays need both a solution and an arrays table; if either is absent the box cannot be chosen.
  if (!Workspace.SolutionAvailable || !Tables.TableForms[tkArrays]) Disable(ArraysBox);
  if (!Tables.TableForms[tkParametric] || Tables.TableLists[tkParametric].empty()) {
    ParTableBox->setTitle(QStringLiteral("[ ] Parametric Tables"));
    ParTableBox->setEnabled(false);
  }
  if (!Tables.TableForms[tkLookup] || Tables.TableLists[tkLookup].empty()) {
    LookupTableBox->setTitle(QStringLiteral("[ ] Lookup Table"));
    LookupTableBox->setEnabled(false);
  }
  if (!Tables.TableForms[tkIntegral]) {
    IntegralTableBox->setTitle(QStringLiteral("[ ] Integral Table"));
    IntegralTableBox->setEnabled(false);
  }
  if (Plots.Count() == 0) {
    PlotsBox->setTitle(QStringLiteral("[ ] Plots"));
    PlotsBox->setEnabled(false);
  }
  if (!s.IncludeReport) Disable(ReportBox);
  if (Diagram().IsEmpty()) Disable(DiagramBox);
  // The toggled handler runs only when the PDF box changes state, so the display box is brought
  // into line here whatever ShowChoices did.
  ShowPDFCB->setEnabled(doPDFCB->isChecked());
}

QGroupBox* TMakeLatexDlg::MemberBox(int printKind) const {
  switch (printKind) {
    case pkSolution: return SolutionBox;
    case pkParametric: return ParTableBox;
    case pkLookup: return LookupTableBox;
    case pkIntegral: return IntegralTableBox;
    case pkPlots: return PlotsBox;
    default: return nullptr;
  }
}

// The reverse of MemberBox, found by trying each kind. Boxes with a plain mark (equations, arrays,
// diagram, report) give 0, which BoxClick takes as "just flip the mark".
int TMakeLatexDlg::MemberKind(const QGroupBox* box) const {
  for (int kind : MemberKinds)
    if (MemberBox(kind) == box) return kind;
  return 0;
}

// Changes the chosen members of one kind in place, since chosen refers into chosen_, then rebuilds
// the caption from the result. One member is flipped directly, several open the selection list,
// and a kind without members ignores the click.
void TMakeLatexDlg::MemberClick(int printKind) {
  std::vector<bool>& chosen = chosen_[static_cast<size_t>(printKind)];
  if (chosen.empty()) return;
  const bool any = std::find(chosen.begin(), chosen.end(), true) != chosen.end();
  // The integral table is switched as a whole; switched on with several
  // run pages, the pages are chosen in the list.
  const bool list = printKind == pkIntegral ? !any && chosen.size() > 1 : chosen.size() > 1;
  // For three parametric tables the list opens at each click. For three integral pages with one
  // chosen, any is true, so the click switches all three off; the next click finds none chosen and
  // opens the list. A single integral page is simply flipped.
  if (list) {
    const std::vector<std::string> captions = LatexMemberCaptions(printKind);
    std::vector<TPrintMember> members;
    for (size_t i = 0; i < chosen.size(); ++i)
      members.push_back({i < captions.size() ? captions[i] : std::string(), static_cast<bool>(chosen[i])});
    TPrintSelectDlg select(SelectListModeOf(printKind), members, this);
    ExecDialog(ViewsTestSeams().ExecLatexSelectList, select);
    // Flags are matched by position, so the list must keep the order of chosen; the double bound
    // guards against lists of different length.
    for (size_t i = 0; i < chosen.size() && i < select.Members().size(); ++i) chosen[i] = select.Members()[i].Flag;
  } else if (printKind == pkIntegral) {
    chosen.assign(chosen.size(), !any);
  } else {
    // Reached with exactly one member: an empty list returned at the top, and more than one opened
    // the selection list.
    chosen[0] = !chosen[0];
  }
  MemberBox(printKind)->setTitle(FromEngineText(LatexMemberBoxCaption(printKind, chosen)));
}

// Writes the settings into the widgets without checking them against the workspace; FormActivate
// does that before and after the call. The pdflatex path has no box of its own and is held in
// pdfLatexPath_ until Choices hands it back.
void TMakeLatexDlg::ShowChoices(const TLatexDialogSettings& s) {
  pdfLatexPath_ = s.PdfLatexPath;
  LatexFNE->setText(FromFileName(s.LatexFileName));
  TitleE->setText(FromEngineText(s.Title));
  DiagramWidthE->setText(FromEngineText(Shown(s.DiagramWidth)));
  inCmPDiag->setText(FromEngineText(s.DiagramUnit));
  SetMark(EquationsBox, s.IncludeEquations);
  SetMark(DiagramBox, s.IncludeDiagram);
  SetMark(ReportBox, s.IncludeReport);
  for (int kind : MemberKinds) {
    // LatexChosen works on settings that can be written, as Choices uses it to store the members,
    // so the constant settings are copied before asking it. A kind without members keeps the
    // caption it has.
    TLatexDialogSettings copy = s;
    chosen_[static_cast<size_t>(kind)] = LatexChosen(copy, kind);
    if (!chosen_[static_cast<size_t>(kind)].empty())
      MemberBox(kind)->setTitle(FromEngineText(LatexMemberBoxCaption(kind, chosen_[static_cast<size_t>(kind)])));
  }
  LineNumbersCB->setChecked(s.LineNumbers);
  NoMultipleCB->setChecked(s.OneEquationPerLine);
  CommentsSeparateCB->setChecked(s.CommentsSeparate);
  (s.LeftJustified ? LeftJB : CenterJB)->setChecked(true);
  // A spin box clamps what it is given, so a kept value outside its range is changed on display:
  // 12 solution columns would show as 8, the upper limit set in the constructor.
  NSolnCols->setValue(s.SolutionColumns);
  SetMark(ArraysBox, s.IncludeArrays);
  NArrayCols->setValue(s.ArrayColumns);
  NParTableCols->setValue(s.ParametricColumns);
  NLookupCols->setValue(s.LookupColumns);
  NIntegralCols->setValue(s.IntegralColumns);
  PlotWidthE->setText(FromEngineText(Shown(s.PlotWidth)));
  incmPPlot->setText(FromEngineText(s.PlotUnit));
  FontSizeV->setValue(s.FontSize);
  ColorCB->setChecked(s.Colour);
  PageNoCB->setChecked(s.NumberPages);
  JPGQual->setValue(s.JpegQuality);
  // The unit is written directly and not through incmPClick, because the lengths that follow are
  // already in this unit and must not be converted.
  incmP->setText(FromEngineText(s.PageUnit));
  TextWidthE->setText(FromEngineText(Shown(s.TextWidth)));
  TextHeightE->setText(FromEngineText(Shown(s.TextHeight)));
  LeftMarginE->setText(FromEngineText(Shown(s.LeftMargin)));
  TopMarginE->setText(FromEngineText(Shown(s.TopMargin)));
  LandScapeCB->setChecked(s.Landscape);
  // This box goes before ShowPDFCB: turning it off clears the display box through the toggled
  // handler, and the kept display choice is then set after that.
  doPDFCB->setChecked(s.MakePdf);
  ShowPDFCB->setChecked(s.ShowPdf);
  DeleteTEXCB->setChecked(s.DeleteTexFiles);
}

// Reads the lengths and names as typed, without checking them. DocumentFile is not among the
// values read here, so a caller that writes a report has to fill it in, as CreateBClick does.
TLatexDialogSettings TMakeLatexDlg::Choices() const {
  TLatexDialogSettings s;
  s.PdfLatexPath = pdfLatexPath_;
  s.LatexFileName = ToFileName(LatexFNE->text());
  s.Title = Text(TitleE);
  s.DiagramWidth = Text(DiagramWidthE);
  s.DiagramUnit = ToEngineText(inCmPDiag->text());
  s.IncludeEquations = Included(EquationsBox);
  s.LineNumbers = LineNumbersCB->isChecked();
  s.OneEquationPerLine = NoMultipleCB->isChecked();
  s.CommentsSeparate = CommentsSeparateCB->isChecked();
  s.LeftJustified = LeftJB->isChecked();
  auto count = [](const std::vector<bool>& v) { return static_cast<int>(std::count(v.begin(), v.end(), true)); };
  for (int kind : MemberKinds) LatexChosen(s, kind) = chosen_[static_cast<size_t>(kind)];
  // Holds how many solution members are ticked, not how many exist: with three members and two
  // ticked it is 2. A disabled box counts as 0 even if chosen_ still has ticks.
  s.SolutionTabCount = SolutionBox->isEnabled() ? count(s.SolutionChosen) : 0;
  s.SolutionColumns = NSolnCols->value();
  s.IncludeArrays = Included(ArraysBox);
  s.ArrayColumns = NArrayCols->value();
  s.ParametricColumns = NParTableCols->value();
  s.LookupColumns = NLookupCols->value();
  // A section with members is included when its box can be used and at least one member is ticked;
  // its caption is not consulted.
  s.IncludeIntegralTables = IntegralTableBox->isEnabled() && count(s.IntegralChosen) > 0;
  s.IntegralColumns = NIntegralCols->value();
  s.IncludePlots = PlotsBox->isEnabled() && count(s.PlotChosen) > 0;
  s.IncludeReport = Included(ReportBox);
  s.IncludeDiagram = Included(DiagramBox);
  s.PlotWidth = Text(PlotWidthE);
  s.PlotUnit = ToEngineText(incmPPlot->text());
  s.FontSize = FontSizeV->value();
  s.Colour = ColorCB->isChecked();
  s.NumberPages = PageNoCB->isChecked();
  s.JpegQuality = JPGQual->value();
  s.PageUnit = ToEngineText(incmP->text());
  s.TextWidth = Text(TextWidthE);
  s.TextHeight = Text(TextHeightE);
  s.LeftMargin = Text(LeftMarginE);
  s.TopMargin = Text(TopMarginE);
  s.Landscape = LandScapeCB->isChecked();
  s.MakePdf = doPDFCB->isChecked();
  s.ShowPdf = ShowPDFCB->isChecked();
  s.DeleteTexFiles = DeleteTEXCB->isChecked();
  return s;
}

// Sees the presses on the section boxes before the boxes do. Returning true ends the handling of a
// press that switched a section; other events go on to the base class.
bool TMakeLatexDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    auto* box = qobject_cast<QGroupBox*>(watched);
    auto* press = static_cast<QMouseEvent*>(event);
    // A click anywhere on the box switches the section, but not one on a
    // control inside it (a label passes its click on to the box).
    const QWidget* under = box ? box->childAt(press->position().toPoint()) : nullptr;
    if (box && box->isEnabled() && (!under || qobject_cast<const QLabel*>(under))) {
      BoxClick(box);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// The enabled check is repeated here because this method is public and can be called without
// passing through eventFilter.
void TMakeLatexDlg::BoxClick(QGroupBox* box) {
  if (!box->isEnabled()) return;
  if (const int kind = MemberKind(box))
    MemberClick(kind);
  else
    SetMark(box, !box->title().startsWith("[X]"));
}

// Switches the page unit and converts the four page lengths with it: a text width of 6.5 in
// becomes 6.5 * 2.54 = 16.51 cm, and dividing by 2.54 leads back. The direction is taken from the
// unit shown before the switch.
void TMakeLatexDlg::incmPClick() {
  const bool toInches = incmP->text() == QStringLiteral("cm");
  incmP->setText(toInches ? QStringLiteral("in") : QStringLiteral("cm"));
  for (QLineEdit* e : {TextWidthE, TextHeightE, LeftMarginE, TopMarginE}) {
    Extended x;
    // A box that does not hold a number keeps its text, and the remaining boxes are still
    // converted.
    if (!TryParseNumber(latex::Trim(Text(e)), x)) continue;
    x = toInches ? x / 2.54L : x * 2.54L;
    e->setText(FromEngineText(FormatNumberPlain(x, MakeFormat(fkAutomatic, 4))));
  }
}

// Swaps text width and height at each change, so 6.5 by 9 becomes 9 by 6.5 and unticking restores
// it. Page numbers are switched off on going to landscape and are not switched on again on the way
// back.
void TMakeLatexDlg::LandScapeCBClick() {
  if (loadingSettings_) return;
  if (LandScapeCB->isChecked()) PageNoCB->setChecked(false);
  const QString w = TextWidthE->text();
  TextWidthE->setText(TextHeightE->text());
  TextHeightE->setText(w);
}

void TMakeLatexDlg::BrowseClick() {
  QString f = CallSeam(
      ViewsTestSeams().ChooseLatexFile,
      [this](QWidget* parent) {
        return QFileDialog::getSaveFileName(parent, QStringLiteral("Select a filename for the LaTeX output"),
                                            LatexFNE->text(),
                                            QStringLiteral("TeX files (*.tex);;LaTeX files (*.ltx);;All files (*)"));
      },
      static_cast<QWidget*>(this));
  if (f.isEmpty()) return;
  // A name typed without an extension is a LaTeX file: the PDF and the
  // pictures take their names from it.
  const QString chosen = f;
  // Only a name without a suffix is completed: "report" becomes "report.tex", while "report.ltx"
  // stays as it is.
  if (QFileInfo(f).suffix().isEmpty()) f += QStringLiteral(".tex");
  // Both names are passed because completing the name may point to a different file from the one
  // picked in the file dialog. On refusal the name box keeps its earlier text.
  if (!MayWriteSaveName(ToFileName(chosen), ToFileName(f))) return;
  LatexFNE->setText(f);
}

// Starts the file dialog at the path held so far, or at the one FindPdfLatex finds when none is
// held. Cancelling changes nothing, and a new path reaches the settings file only with a
// successful Create.
void TMakeLatexDlg::ConfigureBClick() {
  QString start = FromFileName(pdfLatexPath_);
  if (start.isEmpty()) start = FromFileName(FindPdfLatex(std::string()));
  const QString f = QFileDialog::getOpenFileName(this, QStringLiteral("Select the PDFLaTeX application"),
                                                 start, QStringLiteral("All files (*)"));
  if (!f.isEmpty()) pdfLatexPath_ = ToFileName(f);
}

// The name in the command state goes first; the workspace's name is used only when that one is
// empty.
std::string TMakeLatexDlg::ReportedDocument() {
  return Commands.Document.DocumentFileName.empty() ? Workspace.Document.FileName
                                                    : Commands.Document.DocumentFileName;
}

// Works in stages that each end the method on failure: write the report, build the PDF, show it,
// remove the side files, keep the settings. Because the settings come last, a failed attempt
// leaves the settings file untouched. A .tex file already written stays when the PDF cannot be
// built.
bool TMakeLatexDlg::CreateBClick() {
  namespace fs = std::filesystem;
  TLatexDialogSettings s = Choices();
  // No file of the report may replace the document it reports.
  s.DocumentFile = ReportedDocument();
  Run.ErrorCode = 0;
  std::vector<std::string> images;
  // Override cursors stack in Qt, so each one set here is restored before any return or message
  // that follows.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  TLatexPictureWriters pictures;
  // WritePlotPictureFile reports success as 0, whereas the report writer expects true, hence the
  // comparison.
  pictures.Plot = [](int n, const std::string& path, int quality) {
    std::string param;
    return WritePlotPictureFile(n, path, param, quality) == 0;
  };
  pictures.Diagram = [](const std::string& path, int quality) { return WriteMainDiagramPicture(path, quality); };
  const bool written = WriteWorkspaceLatexReport(s, pictures, images);
  QApplication::restoreOverrideCursor();
  if (!written) {
    Run.ErrorCode = 0;
    return false;
  }
  if (s.MakePdf) {
    const std::string pdflatex = FindPdfLatex(s.PdfLatexPath);
    if (pdflatex.empty()) {
      DisplayMessage(MessageText(msgPdfLatexNotFound), 4, false);
      return false;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const TPdfBuildResult built = BuildLatexPdf(pdflatex, s.LatexFileName, images);
    QApplication::restoreOverrideCursor();
    if (!built.Ok) {
      // The build's problem is stored as a message parameter before the message is composed and
      // displayed; the file name goes in as parameter 1.
      Run.MessageParams[2] = built.Problem;
      DisplayFileMessage(FileMessageText(msgLatexPdfNotBuilt, 1, s.LatexFileName), 0, true);
      return false;
    }
    // Showing and deleting happen only after a successful build. Of the files made, the .tex file
    // and the pictures in images are removed, and the PDF stays. Without a PDF the delete choice
    // has no effect, so the report itself is not lost.
    if (s.ShowPdf) ShowPdf(built.PdfFile);
    if (s.DeleteTexFiles) {
      // With an error code the removal does not throw, so a file that is locked or already gone
      // does not stop the rest.
      std::error_code ec;
      fs::remove(s.LatexFileName, ec);
      for (const std::string& image : images) fs::remove(image, ec);
    }
  }
  WriteLatexSettingsFile(LatexSettingsFileName(), s);
  return true;
}

void ConnectLatexReportCommand(TFrameAccess& frame) {
  // The handler keeps this pointer for as long as it is connected, so the frame must outlive the
  // connection.
  TFrameAccess* f = &frame;
  frame.On("CreateLaTEXreport1", [f] {
    // Not while a calculation or an animation runs: the report compiles the
    // equations.
    if (Run.Calculating || Run.AnimationRunning) {
      Run.ErrorCode = msgCancelledByUser;
      return;
    }
    // A new dialog is made for each command, so FormActivate runs again and the boxes match the
    // problem open at that moment.
    TMakeLatexDlg d(f->FrameWidget());
    d.exec();
  });
}

}  // namespace kov
