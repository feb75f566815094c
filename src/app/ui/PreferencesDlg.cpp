/*
 * Builds the ten-page preferences dialog, fills it from the program's settings and carries the
 * user's changes back. FormActivate copies the settings into the controls, and ReadFields gathers
 * the controls into one record that OKBtnClick hands to CommitPreferencesFields. The unit-system
 * buttons and the two cm/in switches do not wait for OK but write into Settings at once. A
 * snapshot taken before the pages are built lets reject put the settings back. Store runs the OK
 * path without the folders and then writes a file; Load reads a file and fills the controls again.
 * While code sets the unit-system buttons, filling_ is on, so that their handlers do not take it
 * for a user's choice.
 */
#include "app/ui/PreferencesDlg.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "app/CommandState.h"
#include "app/FrameCommands.h"
#include "core/SaveNames.h"
#include "core/DrawingCodes.h"
#include "core/EquationEditor.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/Problems.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"
#include "core/ui/UnkeptText.h"
#include "platform/TextCodec.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "tables/ui/TableWindow.h"
#include "units/PreferencesFile.h"

namespace kov {

namespace {

// The position in this list is the page number used everywhere else: by PageHelp, by the order of
// the Build calls in the constructor, and by the plain numbers 1, 2, 5 and 7 given to MarkRefused.
// Moving a page means changing all of them together.
const char* const PageCaptions[10] = {"Unit System", "Stop Crit", "Integration", "Options", "Display",
                                      "Equations",   "Printer",   "Plots",       "Complex", "Directories"};
// Runs parallel to PageCaptions: entry i becomes HelpContext when tab i is chosen, so the
// Integration tab (2) gives 430.
const int PageHelp[10] = {37, 38, 430, 210, 211, 212, 213, 214, 215, 233};

// The position of an item is the value of the setting, since ReadFields takes currentIndex() and
// not the text. Reordering items or putting one in the middle would change the meaning of numbers
// already stored.
QComboBox* Combo(QWidget* parent, const char* name, std::initializer_list<const char*> items) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(name));
  for (const char* i : items) c->addItem(QString::fromLatin1(i));
  return c;
}

// The items carry only a picture and no text, so the item number is all that tells one colour from
// another.
QComboBox* ColourCombo(QWidget* parent, const char* name) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(name));
  // Item i is palette number i, the colour the windows draw for that number
  // (0 is black), so a swatch shows what the choice will look like.
  for (int i = 0; i < PaletteSize; ++i) {
    // The white frame is drawn to 31 and 11 because a one-pixel outline covers one pixel more than
    // the width and height given, which just reaches the edge of the 32 by 12 swatch. The painter
    // is ended before the pixmap goes into the icon, as a pixmap must not be copied while it is
    // being painted on.
    const uint32_t rgb = ColorOfIndexRGB(i);
    QPixmap swatch(32, 12);
    swatch.fill(QColor(RedOf(rgb), GreenOf(rgb), BlueOf(rgb)));
    QPainter p(&swatch);
    p.setPen(Qt::white);
    p.drawRect(0, 0, 31, 11);
    p.end();
    c->addItem(QIcon(swatch), QString());
  }
  return c;
}

QCheckBox* Check(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QCheckBox(QString::fromLatin1(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

QRadioButton* Radio(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QRadioButton(QString::fromLatin1(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

QLineEdit* Edit(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  return e;
}

// The range also acts on values set by code: QSpinBox moves a value outside lo..hi to the nearer
// limit. A stored minimum of 3 steps shows as 5 in MinEdit, and ReadFields then returns 5.
QSpinBox* Spin(QWidget* parent, const char* name, int lo, int hi, int step = 1) {
  auto* s = new QSpinBox(parent);
  s->setObjectName(QString::fromLatin1(name));
  s->setRange(lo, hi);
  s->setSingleStep(step);
  return s;
}

// Keeps a stored number that is outside the list from leaving the box without a choice: in a box
// of three items 9 selects item 2 and -1 selects item 0. The box must already have its items,
// because the upper limit is taken from count().
void SetIndex(QComboBox* c, int i) { c->setCurrentIndex(std::clamp(i, 0, c->count() - 1)); }

// Q and E are the two directions between the program's own text and Qt's, used for what is shown
// and typed in the fields. Folder and file names do not go through them but through FromFileName
// and ToFileName.
QString Q(const std::string& s) { return FromEngineText(s); }
std::string E(const QString& s) { return ToEngineText(s); }

}  // namespace

// The order here matters: the snapshot comes before anything that can write to Settings, the pages
// before FormActivate, which touches controls on every one of them, and the choice of the page
// last. The controls hold no settings until FormActivate has run.
TPreferencesDlg::TPreferencesDlg(int page, QWidget* parent) : TDlgForm(parent) {
  setObjectName(QStringLiteral("PreferencesDlg"));
  setWindowTitle(QStringLiteral("Preferences"));
  HelpContext = 41;
  // Taken first, as this is the state Cancel returns to. It is not taken again later, not even
  // after Load.
  snapshot_ = TPreferencesSnapshot::Take();
  // Stays on for the whole life of the object, not just while the dialog is visible; the
  // destructor turns it off.
  Commands.Frame.DialogActive = true;
  // Needed before FormActivate, which converts tab stops and plot sizes with it. The lower limit
  // of 1 keeps a resolution of zero out of those conversions; without a screen the member keeps
  // the value it had.
  if (QScreen* s = screen()) pixelsPerInch_ = std::max(1, static_cast<int>(s->logicalDotsPerInch()));

  auto* outer = new QHBoxLayout(this);
  pages_ = new QTabWidget(this);
  pages_->setObjectName(QStringLiteral("Notebook"));
  pages_->setTabPosition(QTabWidget::South);
  // All ten tabs stand side by side with their whole captions: the dialog is
  // made as wide as they need instead of scrolling or cutting them.
  pages_->tabBar()->setUsesScrollButtons(false);
  pages_->tabBar()->setElideMode(Qt::ElideNone);
  pages_->tabBar()->setExpanding(false);
  outer->addWidget(pages_, 1);
  auto* buttons = new QVBoxLayout;
  loadBtn_ = new QPushButton(QStringLiteral("Load"), this);
  loadBtn_->setObjectName(QStringLiteral("LoadButton"));
  loadBtn_->setToolTip(QStringLiteral("Read Input File"));
  storeBtn_ = new QPushButton(QStringLiteral("Store"), this);
  storeBtn_->setObjectName(QStringLiteral("StoreButton"));
  okBtn_ = new QPushButton(QStringLiteral("OK"), this);
  okBtn_->setObjectName(QStringLiteral("OKBtn"));
  // Enter presses OK from here on, unless the focus is on another button that takes it.
  okBtn_->setDefault(true);
  cancelBtn_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancelBtn_->setObjectName(QStringLiteral("CancelBtn"));
  for (QPushButton* b : {loadBtn_, storeBtn_, okBtn_, cancelBtn_}) buttons->addWidget(b);
  buttons->addStretch(1);
  outer->addLayout(buttons);

  // addTab appends, so the order of these ten calls is what gives each page its number.
  BuildUnitSystemPage();
  BuildStopCritPage();
  BuildIntegrationPage();
  BuildOptionsPage();
  BuildDisplayPage();
  BuildEquationsPage();
  BuildPrinterPage();
  BuildPlotsPage();
  BuildComplexPage();
  BuildDirectoriesPage();

  connect(okBtn_, &QPushButton::clicked, this, [this] { OKBtnClick(true); });
  connect(cancelBtn_, &QPushButton::clicked, this, [this] { reject(); });
  connect(storeBtn_, &QPushButton::clicked, this, [this] { StoreClick(); });
  connect(loadBtn_, &QPushButton::clicked, this, [this] { LoadButtonClick(); });
  // Qt can report -1 when there is no current tab; such a number falls back to the help number of
  // the dialog as a whole instead of reading outside PageHelp.
  connect(pages_, &QTabWidget::currentChanged, this, [this](int i) {
    HelpContext = i >= 0 && i < 10 ? PageHelp[i] : 41;
  });
  FormActivate();
  // A page number out of range opens the nearest page: 12 opens Directories and -1 opens Unit
  // System.
  pages_->setCurrentIndex(std::clamp(page, 0, 9));
  // Comes last because it is given the whole dialog: all the edit boxes exist by now, and the
  // folder boxes have been through HoldsFileName.
  TellUnkeptCharactersInBoxes(this, "the preferences");
}

// Only the flag is reset here. Putting the settings back is the work of reject, so destroying the
// dialog by itself undoes nothing.
TPreferencesDlg::~TPreferencesDlg() { Commands.Frame.DialogActive = false; }

// ---- Pages --------------------------------------------------------------------------

void TPreferencesDlg::BuildUnitSystemPage() {
  // Each of the six choices gets its own box with its own button group. The handlers are connected
  // only after all the buttons exist, since a switch between SI and English also changes the
  // pressure, temperature and energy controls.
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  // Moves the buttons from the page into a titled box. The QButtonGroup makes them exclude each
  // other inside that box only, so choosing a pressure unit does not clear the choice of
  // temperature scale. The group belongs to the box and is deleted with it.
  auto group = [&](const char* title, std::initializer_list<QRadioButton*> bs) {
    auto* g = new QGroupBox(QString::fromLatin1(title), page);
    auto* l = new QHBoxLayout(g);
    auto* bg = new QButtonGroup(g);
    for (QRadioButton* b : bs) {
      b->setParent(g);
      l->addWidget(b);
      bg->addButton(b);
    }
    v->addWidget(g);
    return g;
  };
  siButton_ = Radio(page, "SIbutton", "SI");
  engButton_ = Radio(page, "EngButton", "English");
  group("System", {siButton_, engButton_});
  massButton_ = Radio(page, "MassButton", "Mass basis");
  molarButton_ = Radio(page, "MolarButton", "Molar basis");
  group("Specific properties", {massButton_, molarButton_});
  cfButton_ = Radio(page, "CFbutton", "Celsius");
  krButton_ = Radio(page, "KRbutton", "Kelvin");
  group("Temperature", {cfButton_, krButton_});
  // The buttons start without captions, because the units they stand for depend on the system;
  // FixSIEngControls writes the captions. The index in this array is the number stored in
  // PressureUnit.
  const char* pNames[4] = {"kPbutton", "baratmbutton", "PaButton", "MPaButton"};
  for (int i = 0; i < 4; ++i) pressureButtons_[i] = Radio(page, pNames[i], "");
  group("Pressure", {pressureButtons_[0], pressureButtons_[1], pressureButtons_[2], pressureButtons_[3]});
  degButton_ = Radio(page, "DegButton", "Degrees");
  radButton_ = Radio(page, "Radiansbutton", "Radians");
  group("Trig functions", {degButton_, radButton_});
  jouleButton_ = Radio(page, "JouleButton", "J");
  kjButton_ = Radio(page, "kJButton", "kJ");
  energyGroup_ = group("Energy", {jouleButton_, kjButton_});
  v->addStretch(1);
  pages_->addTab(page, QString::fromLatin1(PageCaptions[0]));

  // Each button writes its field at once; Cancel puts the snapshot back.
  TUnitSystem& u = Settings.UnitSystem;
  // One click gives two toggled signals, one from the button that goes off and one from the button
  // that goes on; testing checked lets only the second one write. Testing filling_ keeps
  // FillUnitSystem and FixSIEngControls from writing settings while they only show them. The
  // handlers may keep u after this function returns, as it refers to the global Settings and not
  // to a local copy.
  auto on = [this](QRadioButton* b, std::function<void()> act) {
    connect(b, &QRadioButton::toggled, this, [this, act](bool checked) {
      if (checked && !filling_) act();
    });
  };
  // FixSIEngControls comes last because it shows what Settings holds at that moment: it has to see
  // both the new System and whatever FixSIEng made of the other units.
  on(siButton_, [this, &u] { u.System = 0; FixSIEng(u); FixSIEngControls(); });
  on(engButton_, [this, &u] { u.System = 1; FixSIEng(u); FixSIEngControls(); });
  on(massButton_, [&u] { u.Basis = 0; });
  on(molarButton_, [&u] { u.Basis = 1; });
  on(cfButton_, [&u] { u.TempScale = 0; });
  on(krButton_, [&u] { u.TempScale = 1; });
  // The index is captured by value, so each of the four handlers keeps its own number after the
  // loop has moved on.
  for (int i = 0; i < 4; ++i) on(pressureButtons_[i], [&u, i] { u.PressureUnit = static_cast<uint8_t>(i); });
  on(degButton_, [&u] { SetAngleUnit(u, 0); });
  on(radButton_, [&u] { SetAngleUnit(u, 1); });
  on(jouleButton_, [&u] { u.EnergyUnit = 0; });
  on(kjButton_, [&u] { u.EnergyUnit = 1; });
}

// Brings captions, visibility and choice of the pressure, temperature and energy controls in line
// with the unit system. It runs after a switch of the system and at the end of FillUnitSystem, and
// reads everything from Settings, so Settings has to be up to date before the call.
void TPreferencesDlg::FixSIEngControls() {
  const TUnitSystem& u = Settings.UnitSystem;
  const bool english = u.System == 1;
  const std::vector<std::string> p = PressureUnitCaptions(u.System);
  for (int i = 0; i < 4; ++i) {
    // The number of captions decides how many buttons are offered: with two captions, buttons 0
    // and 1 stay and 2 and 3 are hidden.
    pressureButtons_[i]->setVisible(i < static_cast<int>(p.size()));
    if (i < static_cast<int>(p.size())) pressureButtons_[i]->setText(Q(p[i]));
  }
  const auto t = TemperatureCaptions(u.System);
  cfButton_->setText(Q(t[0]));
  krButton_->setText(Q(t[1]));
  energyGroup_->setVisible(!english);
  // The old value is kept and put back instead of simply clearing the flag, so a caller that is
  // itself filling the dialog stays protected after this call.
  const bool wasFilling = filling_;
  filling_ = true;
  // Under English only the first two buttons can be chosen, so a PressureUnit of 3 checks button 1
  // there and button 3 under SI. As filling_ is on, checking the button does not write that number
  // back into the settings.
  pressureButtons_[std::min<int>(u.PressureUnit, english ? 1 : 3)]->setChecked(true);
  (u.EnergyUnit == 1 ? kjButton_ : jouleButton_)->setChecked(true);
  filling_ = wasFilling;
}

void TPreferencesDlg::BuildStopCritPage() {
  // The four limits are free text here and nothing checks them while they are typed.
  // CommitPreferencesFields judges them on OK and lists the ones it does not take in Refused,
  // which leads the user back to this page.
  auto* page = new QWidget;
  auto* f = new QFormLayout(page);
  relResid_ = Edit(page, "RelResid");
  chgVars_ = Edit(page, "ChgVars");
  iters_ = Edit(page, "Iters");
  elapsed_ = Edit(page, "Elapsed");
  // Although hidden, this box still carries the value from FormActivate to ReadFields, so its
  // range applies to it: a stored level of 40 would come back as 35.
  conditionNumber_ = Spin(page, "ConditionNumberSpin", 4, 35);
  f->addRow(QStringLiteral("Relative Residuals < "), relResid_);
  f->addRow(QStringLiteral("Change in Variables < "), chgVars_);
  f->addRow(QStringLiteral("No. of Iterations > "), iters_);
  f->addRow(QStringLiteral("Elapsed Time (sec) > "), elapsed_);
  // The condition-number warning level is kept but not offered.
  conditionNumber_->hide();
  pages_->addTab(page, QString::fromLatin1(PageCaptions[1]));
}

void TPreferencesDlg::BuildIntegrationPage() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  // These two exclude each other without a button group because they are the only radio buttons
  // whose parent is the page. Another radio button placed directly on this page would join them.
  fixedRB_ = Radio(page, "FixedRB", "Use fixed step size with");
  variableRB_ = Radio(page, "VariableRB", "Vary step at intervals of ");
  fixedEdit_ = Spin(page, "FixedEdit", 10, 99999, 10);
  intervalEdit_ = Spin(page, "IntervalEdit", 1, 100);
  auto* fixedRow = new QHBoxLayout;
  fixedRow->addWidget(fixedRB_);
  fixedRow->addWidget(fixedEdit_);
  fixedRow->addWidget(new QLabel(QStringLiteral("steps"), page));
  v->addLayout(fixedRow);
  auto* varRow = new QHBoxLayout;
  varRow->addWidget(variableRB_);
  varRow->addWidget(intervalEdit_);
  varRow->addWidget(new QLabel(QStringLiteral("steps"), page));
  v->addLayout(varRow);
  variableGroup_ = new QGroupBox(page);
  auto* g = new QFormLayout(variableGroup_);
  minEdit_ = Spin(variableGroup_, "MinEdit", 5, 99999, 5);
  maxEdit_ = Spin(variableGroup_, "MaxEdit", 50, 99999, 25);
  halveEdit_ = Edit(variableGroup_, "HalveEdit");
  doubleEdit_ = Edit(variableGroup_, "DoubleEdit");
  g->addRow(QStringLiteral("Minimum number of steps"), minEdit_);
  g->addRow(QStringLiteral("Maximum number of steps"), maxEdit_);
  g->addRow(QStringLiteral("Reduce step if rel. error >"), halveEdit_);
  g->addRow(QStringLiteral("Increase step if rel. error <"), doubleEdit_);
  v->addWidget(variableGroup_);
  richardson_ = Check(page, "UseRichardsonCB", "Use Richardson Extrapolation");
  v->addWidget(richardson_);
  v->addStretch(1);
  // Looks at the state of the button and not at the argument of the signal, so the same function
  // serves both buttons. A switch runs it twice, and the last run sees the final state. Hidden or
  // disabled fields keep their values and are still read on OK.
  auto sync = [this] {
    const bool fixed = fixedRB_->isChecked();
    fixedEdit_->setEnabled(fixed);
    intervalEdit_->setEnabled(!fixed);
    variableGroup_->setVisible(!fixed);
  };
  connect(fixedRB_, &QRadioButton::toggled, this, sync);
  connect(variableRB_, &QRadioButton::toggled, this, sync);
  pages_->addTab(page, QString::fromLatin1(PageCaptions[2]));
}

void TPreferencesDlg::BuildOptionsPage() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  auto* row = new QHBoxLayout;
  autosave_ = Check(page, "AutosaveCB", "Autosave every");
  minutes_ = Spin(page, "MinuteEd", 0, 999);
  row->addWidget(autosave_);
  row->addWidget(minutes_);
  row->addWidget(new QLabel(QStringLiteral("minutes"), page));
  row->addStretch(1);
  v->addLayout(row);
  // The number decides about the check mark: leaving the box at 0 turns autosave off, and leaving
  // it at 5 turns it on without a click on the check box. editingFinished comes from the user's
  // editing and not from setValue, so FormActivate can show minutes with autosave off.
  connect(minutes_, &QSpinBox::editingFinished, this, [this] { autosave_->setChecked(minutes_->value() >= 1); });
  allowEqual_ = Check(page, "AllowEqualB", "Allow = in function/procedure equations");
  hideSolution_ = Check(page, "HideSolutionB", "Hide Solution window after change");
  arraysWindow_ = Check(page, "UseArrayWindowB", "Place array variables in the Arrays Window");
  sumRow_ = Check(page, "TableSumRowB", "Include a Sum row in the Parametric table");
  warnings_ = Check(page, "WarningsB", "Display warning messages");
  checkUnits_ = Check(page, "ResUnitsCB", "Check units automatically");
  autoSetUnits_ = Check(page, "AutoSetUnitsCB", "Set units automatically when possible");
  convergence_ = Check(page, "ConvergenceCB", "Use enhanced convergence techniques");
  recentFiles_ = Check(page, "FileListBox", "Maintain list of most recent files in File menu");
  speedbar_ = Check(page, "SpeedbarCB", "Display menu speedbar");
  updateCheck_ = Check(page, "UpdateCheckCB", "Let KOV Instant Update ask the web site for the newest version");
  for (QCheckBox* b : {allowEqual_, hideSolution_, arraysWindow_, sumRow_, warnings_, checkUnits_,
                       autoSetUnits_, convergence_, recentFiles_, speedbar_, updateCheck_})
    v->addWidget(b);
  v->addStretch(1);
  pages_->addTab(page, QString::fromLatin1(PageCaptions[3]));
}

void TPreferencesDlg::BuildDisplayPage() {
  auto* page = new QWidget;
  auto* f = new QFormLayout(page);
  screenFont_ = Combo(page, "SFontBox", {"MS Sans Serif", "Arial", "Times New Roman", "Courier New",
                                         "MS LineDraw", "Century SchoolBk", "Bookman Old Style", "System"});
  // The setting is the item number and not the size in points: choosing "12" gives 3.
  screenSize_ = Combo(page, "SizeSBox", {"Default", "8", "10", "12", "14", "18", "24"});
  f->addRow(QStringLiteral("Font"), screenFont_);
  f->addRow(QStringLiteral("Size"), screenSize_);
  subscripts_ = Check(page, "subscriptsB", "Display subscripts and Greek symbols");
  thousands_ = Check(page, "ThousandsSeparatorB", "Use thousands separator in numerical values");
  f->addRow(subscripts_);
  f->addRow(thousands_);
  enteredColour_ = ColourCombo(page, "EnteredTableColorBox");
  enteredStyle_ = Combo(page, "EnteredTableStyleBox", {"plain", "italic", "bold"});
  calculatedColour_ = ColourCombo(page, "CalculatedTableColorBox");
  calculatedStyle_ = Combo(page, "CalculatedTableStyleBox", {"plain", "italic", "bold"});
  keyVarColour_ = ColourCombo(page, "KeyVarColorBox");
  keyVarStyle_ = Combo(page, "KeyVarStyleBox", {"plain", "italic", "bold"});
  auto pair = [&](const char* label, QWidget* a, QWidget* b) {
    auto* h = new QHBoxLayout;
    h->addWidget(a);
    h->addWidget(b);
    f->addRow(QString::fromLatin1(label), h);
  };
  pair("Entered table values", enteredColour_, enteredStyle_);
  pair("Calculated table values", calculatedColour_, calculatedStyle_);
  pair("Key variable comments", keyVarColour_, keyVarStyle_);
  pages_->addTab(page, QString::fromLatin1(PageCaptions[4]));
}

void TPreferencesDlg::BuildEquationsPage() {
  auto* page = new QWidget;
  auto* f = new QFormLayout(page);
  funcNames_ = Combo(page, "FuncNamesBox", {"as typed", "in lower case", "in upper case"});
  keywords_ = Combo(page, "KeywordBox", {"as typed", "in lower case", "in upper case"});
  f->addRow(QStringLiteral("Function names"), funcNames_);
  f->addRow(QStringLiteral("Keywords"), keywords_);
  uniformCase_ = Check(page, "UniformcaseB", "Display uniform case for variable names");
  wordWrap_ = Check(page, "WordwrapB", "Wrap long lines in the Equations window");
  lineBreaks_ = Check(page, "ShowLineBreakB", "Display line-break indicator");
  f->addRow(uniformCase_);
  f->addRow(wordWrap_);
  f->addRow(lineBreaks_);
  // Only the use of the box follows word wrap. Its check mark is kept while it is disabled, and
  // ReadFields still reads it.
  connect(wordWrap_, &QCheckBox::toggled, lineBreaks_, &QWidget::setEnabled);
  commentColour1_ = ColourCombo(page, "CommentColorBox1");
  // The styles on the screen run plain, italic, bold, while those on the Printer page run plain,
  // bold, italic. Number 1 is therefore italic here and bold there, and the numbers cannot be
  // carried from one page to the other.
  commentStyle1_ = Combo(page, "CommentStyleBox1", {"plain", "italic", "bold", "underline"});
  commentColour2_ = ColourCombo(page, "CommentColorBox2");
  // Has one item more than the box for type 1, so a stored style 4 can be shown and read back
  // here, whereas SetIndex would turn it into 3 in the first box.
  commentStyle2_ = Combo(page, "CommentStyleBox2", {"plain", "italic", "bold", "underline", ""});
  auto pair = [&](const char* label, QWidget* a, QWidget* b) {
    auto* h = new QHBoxLayout;
    h->addWidget(a);
    h->addWidget(b);
    f->addRow(QString::fromLatin1(label), h);
  };
  pair("Comment type 1", commentColour1_, commentStyle1_);
  pair("Comment type 2", commentColour2_, commentStyle2_);
  tabStops_ = Edit(page, "TabStopsEdit");
  tabUnits_ = new QPushButton(page);
  tabUnits_->setObjectName(QStringLiteral("TabUnits"));
  auto* h = new QHBoxLayout;
  h->addWidget(tabStops_);
  h->addWidget(tabUnits_);
  f->addRow(QStringLiteral("Tab Stops"), h);
  // Switching the units reads the typed stops and shows them in the other units.
  connect(tabUnits_, &QPushButton::clicked, this, [this] {
    // The text must be read before the units change, because it is still written in the old ones:
    // 2.54 typed as cm is the place that is called 1 in inches. Both the stops and the new units
    // go into Settings straight away and not only on OK.
    TPreferencesRec& p = Settings.Preferences;
    const TTabStopsRead r = ParseTabStops(E(tabStops_->text()), tabUnitsValue_, pixelsPerInch_);
    p.EquationLayout = r.Stops;
    // 1 stands for cm; the only other value used is 2, for inches.
    tabUnitsValue_ = tabUnitsValue_ == 1 ? 2 : 1;
    p.TabUnits = static_cast<uint8_t>(tabUnitsValue_);
    tabUnits_->setText(tabUnitsValue_ == 1 ? QStringLiteral("cm") : QStringLiteral("in"));
    tabStops_->setText(Q(FormatTabStops(p.EquationLayout, tabUnitsValue_, pixelsPerInch_)));
  });
  pages_->addTab(page, QString::fromLatin1(PageCaptions[5]));
}

void TPreferencesDlg::BuildPrinterPage() {
  auto* page = new QWidget;
  auto* f = new QFormLayout(page);
  printFont_ = Combo(page, "PFontBox", {"Default", "Arial", "Times New Roman", "Courier New", "Symbol",
                                        "Century Schoolbook", "Bookman Old Style", "MS Sans Serif"});
  printSize_ = Combo(page, "SizePBox", {"Default", "9", "10", "11", "12", "14", "16"});
  printSpacing_ = Combo(page, "PSpacingBox", {"Single", "1.5", "Double"});
  // The order differs from that of the comment styles on the Equations page; see there.
  printComment1_ = Combo(page, "PCommentsBox1", {"plain", "bold", "italic", "underline"});
  printComment2_ = Combo(page, "PCommentsBox2", {"plain", "bold", "italic", "underline"});
  printEntered_ = Combo(page, "PEnteredHiliteTableBox", {"plain", "bold", "italic"});
  printCalculated_ = Combo(page, "PCalcHiliteTableBox", {"plain", "bold", "italic"});
  printIndent_ = Check(page, "PrintIndentEqnsCB", "Indent long lines in Equations window");
  f->addRow(QStringLiteral("Font"), printFont_);
  f->addRow(QStringLiteral("Size"), printSize_);
  f->addRow(QStringLiteral("Printed output line spacing"), printSpacing_);
  f->addRow(QStringLiteral("Printed comment style 1"), printComment1_);
  f->addRow(QStringLiteral("Printed comment style 2"), printComment2_);
  f->addRow(QStringLiteral("Printed entered table values"), printEntered_);
  f->addRow(QStringLiteral("Printed calculated table values"), printCalculated_);
  f->addRow(printIndent_);
  pages_->addTab(page, QString::fromLatin1(PageCaptions[6]));
}

void TPreferencesDlg::BuildPlotsPage() {
  auto* page = new QWidget;
  auto* f = new QFormLayout(page);
  plotWidth_ = Edit(page, "PWidth");
  plotHeight_ = Edit(page, "PHeight");
  plotUnits_ = new QPushButton(page);
  plotUnits_->setObjectName(QStringLiteral("PlotWidthUnits"));
  auto* size = new QHBoxLayout;
  size->addWidget(plotWidth_);
  size->addWidget(plotHeight_);
  size->addWidget(plotUnits_);
  f->addRow(QStringLiteral("Width, height"), size);
  // The sizes themselves are held in pixels in plotWidthPx_ and plotHeightPx_. The two texts are
  // derived from them in the unit now chosen, so a change of unit only needs new texts.
  auto show = [this] {
    plotWidth_->setText(Q(PlotSizeText(plotWidthPx_, plotUnitsValue_, pixelsPerInch_, 1.0)));
    plotHeight_->setText(Q(PlotSizeText(plotHeightPx_, plotUnitsValue_, pixelsPerInch_, 1.0)));
    plotUnits_->setText(plotUnitsValue_ == 1 ? QStringLiteral("cm") : QStringLiteral("in"));
  };
  // A typed size is read when the field is left; one that does not read, or
  // lies outside 50..32,000 pixels, keeps the old size and is refused there.
  auto take = [this](QLineEdit* e, int& px) {
    // Reads into a copy, so that px changes only after a successful read, whatever ReadPlotSize
    // leaves in its last argument when it fails.
    int v = px;
    if (ReadPlotSize(E(e->text()), plotUnitsValue_, pixelsPerInch_, 1.0, v)) {
      px = v;
      return true;
    }
    return false;
  };
  // Leaving a bad size for Cancel cancels; for another control of the dialog
  // it brings the field back. Focus that leaves the dialog is left to OK.
  auto leave = [this, take](QLineEdit* e, int& px) {
    if (take(e, px)) return;
    // When the signal comes from a change of focus, Qt already names the control that is getting
    // it. After Enter the field itself still has the focus, and when another window has become
    // active there is no focus widget; in both cases nothing happens here and the old size stays.
    QWidget* next = QApplication::focusWidget();
    if (next == cancelBtn_) {
      // Cancel is carried out at once, because bringing the field back would take the focus away
      // from the button the user is going for.
      reject();
    } else if (next && next != e && isAncestorOf(next)) {
      MarkRefused(e, 7);
    }
  };
  connect(plotWidth_, &QLineEdit::editingFinished, this, [this, leave] { leave(plotWidth_, plotWidthPx_); });
  connect(plotHeight_, &QLineEdit::editingFinished, this, [this, leave] { leave(plotHeight_, plotHeightPx_); });
  connect(plotUnits_, &QPushButton::clicked, this, [this, take, show] {
    // Both sizes are read in the old unit before it is switched; the other way round, 10 typed as
    // cm would be taken for 10 inches. The results are not looked at: a text that does not read is
    // simply replaced by the last good size when show writes the fields again.
    take(plotWidth_, plotWidthPx_);
    take(plotHeight_, plotHeightPx_);
    plotUnitsValue_ = plotUnitsValue_ == 1 ? 2 : 1;
    Settings.Preferences.TabUnits2 = static_cast<uint8_t>(plotUnitsValue_);
    show();
  });
  plotFont_ = Combo(page, "PlotFontBox", {"Default", "Arial", "Times New Roman", "Courier New", "Symbol",
                                          "Century SchoolBk", "Bookman Old Style", "MS Sans Serif"});
  plotFontSize_ = Spin(page, "PlotFontSize", 4, 128);
  bold_ = Check(page, "BoldBox", "Bold");
  italic_ = Check(page, "ItalicBox", "Italic");
  auto* font = new QHBoxLayout;
  for (QWidget* w : {static_cast<QWidget*>(plotFont_), static_cast<QWidget*>(plotFontSize_),
                     static_cast<QWidget*>(bold_), static_cast<QWidget*>(italic_)})
    font->addWidget(w);
  f->addRow(QStringLiteral("Axis font"), font);
  // As on the Integration page, the two buttons exclude each other by having the page as their
  // common parent. Only borderThick_ is read back, so anything that is not thick counts as thin.
  borderThin_ = Radio(page, "BorderThin", "thin");
  borderThick_ = Radio(page, "BorderThick", "thick");
  auto* border = new QHBoxLayout;
  border->addWidget(borderThin_);
  border->addWidget(borderThick_);
  f->addRow(QStringLiteral("Border"), border);
  showGrid_ = Check(page, "GridCheckBox", "Show grids");
  gridColour_ = ColourCombo(page, "GridColorBox");
  auto* grid = new QHBoxLayout;
  grid->addWidget(showGrid_);
  grid->addWidget(gridColour_);
  f->addRow(grid);
  majorTicks_ = Spin(page, "SpinMajor", -10, 10);
  minorTicks_ = Spin(page, "SpinMinor", -10, 10);
  f->addRow(QStringLiteral("Major ticks"), majorTicks_);
  f->addRow(QStringLiteral("Minor ticks"), minorTicks_);
  copyColour_ = Check(page, "ColorCB", "Copy in color");
  copyAs_ = Combo(page, "CopyAsBox", {"Picture", "Bitmap", "Both"});
  resolution_ = Spin(page, "SpinResolution", 0, 4);
  // The prefix is only shown: the box displays "Resolution 3", but value() still returns 3.
  resolution_->setPrefix(QStringLiteral("Resolution "));
  f->addRow(copyColour_);
  f->addRow(QStringLiteral("Copy as"), copyAs_);
  f->addRow(resolution_);
  pages_->addTab(page, QString::fromLatin1(PageCaptions[7]));
}

void TPreferencesDlg::BuildComplexPage() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  doComplex_ = Check(page, "doComplexBox", "Do complex algebra");
  complexMemo_ = new QLabel(
      QStringLiteral("Every variable gets a real and an imaginary part; the imaginary unit is "
                     "written with the letter chosen below."),
      page);
  complexMemo_->setWordWrap(true);
  iButton_ = Radio(page, "ibutton", "i");
  jButton_ = Radio(page, "jbutton", "j");
  // Only the explanation turns grey when complex algebra is off; the letter can still be chosen
  // and is read on OK.
  connect(doComplex_, &QCheckBox::toggled, complexMemo_, &QWidget::setEnabled);
  v->addWidget(doComplex_);
  v->addWidget(complexMemo_);
  auto* h = new QHBoxLayout;
  h->addWidget(iButton_);
  h->addWidget(jButton_);
  v->addLayout(h);
  v->addStretch(1);
  pages_->addTab(page, QString::fromLatin1(PageCaptions[8]));
}

void TPreferencesDlg::BuildDirectoriesPage() {
  auto* page = new QWidget;
  auto* f = new QFormLayout(page);
  // The index of these three arrays is also the index in folders_, in the Folders of the fields
  // record and in Settings.FolderList, so the order must be the same in all of them.
  const char* names[4] = {"DefaultFileDirEdit", "UserlibDirEdit", "MacroFolderEdit", "RefpropDirEdit"};
  const char* labels[4] = {"Default file folder", "Additional user library folder", "Default macro folder",
                           "REFPROP folder"};
  const char* titles[4] = {"Select Default File Folder", "Select User Library Folder", "Select Macro File Folder",
                           "Select REFPROP directory"};
  for (int i = 0; i < 4; ++i) {
    folders_[i] = Edit(page, names[i]);
    HoldsFileName(folders_[i]);
    auto* browse = new QPushButton(QStringLiteral("Browse"), page);
    browse->setObjectName(QStringLiteral("Browse%1").arg(i + 1));
    const QString title = QString::fromLatin1(titles[i]);
    // The pointer is copied for the handler, since i no longer exists when the button is clicked.
    QLineEdit* edit = folders_[i];
    connect(browse, &QPushButton::clicked, this, [this, edit, title] {
      // Starts in the folder now in the field. A cancelled choice returns an empty string, and the
      // field then keeps its text. A chosen folder only fills the field; it reaches the settings
      // on OK.
      const QString dir = QFileDialog::getExistingDirectory(this, title, edit->text());
      if (!dir.isEmpty()) edit->setText(dir);
    });
    auto* h = new QHBoxLayout;
    h->addWidget(folders_[i]);
    h->addWidget(browse);
    f->addRow(QString::fromLatin1(labels[i]), h);
  }
  pages_->addTab(page, QString::fromLatin1(PageCaptions[9]));
}

// ---- Filling and reading -------------------------------------------------------------

void TPreferencesDlg::FillUnitSystem() {
  // Sets the four choices whose buttons are the same in both systems; pressure and energy are left
  // to FixSIEngControls. In each pair any value other than 1 shows as the first choice.
  const TUnitSystem u = Settings.UnitSystem;
  filling_ = true;
  (u.System == 1 ? engButton_ : siButton_)->setChecked(true);
  (u.Basis == 1 ? molarButton_ : massButton_)->setChecked(true);
  (u.TempScale == 1 ? krButton_ : cfButton_)->setChecked(true);
  (u.AngleUnit == 1 ? radButton_ : degButton_)->setChecked(true);
  filling_ = false;
  // Called after the buttons above are set, because captions and visibility depend on the system.
  // It turns filling_ on for its own changes.
  FixSIEngControls();
}

// Copies the settings into every control, both when the dialog is built and after LoadFrom has
// read a file. What was typed but not applied is overwritten. A setting added here also needs its
// line in ReadFields, or the change made by the user is lost on OK.
void TPreferencesDlg::FormActivate() {
  // Complex mode belongs to the problem and not to the preferences, so it is looked up separately;
  // without a main problem it counts as off.
  const bool complex = Workspace.MainProblem && Workspace.MainProblem->Model.ComplexMode != 0;
  const TPreferencesFields f = FillPreferencesFields(pixelsPerInch_, complex);
  FillUnitSystem();
  // Has to stand after FillUnitSystem, which clears the flag when it ends.
  filling_ = true;
  iters_->setText(Q(f.Iterations));
  relResid_->setText(Q(f.RelativeResiduals));
  chgVars_->setText(Q(f.ChangeInVariables));
  elapsed_->setText(Q(f.ElapsedTime));
  conditionNumber_->setValue(f.ConditionNumber);

  (f.FixedStep ? fixedRB_ : variableRB_)->setChecked(true);
  fixedEdit_->setValue(f.FixedSteps);
  minEdit_->setValue(f.MinSteps);
  maxEdit_->setValue(f.MaxSteps);
  intervalEdit_->setValue(f.CheckInterval);
  halveEdit_->setText(Q(f.ReduceThreshold));
  doubleEdit_->setText(Q(f.IncreaseThreshold));
  richardson_->setChecked(f.Richardson);
  // Set directly because toggled comes only when a check mark really changes; a button that
  // already has the right state would not run sync.
  fixedEdit_->setEnabled(f.FixedStep);
  intervalEdit_->setEnabled(!f.FixedStep);
  variableGroup_->setVisible(!f.FixedStep);

  autosave_->setChecked(f.AutoSave);
  minutes_->setValue(f.AutoSaveMinutes);
  allowEqual_->setChecked(f.AllowEquals);
  hideSolution_->setChecked(f.HideSolution);
  arraysWindow_->setChecked(f.ArraysWindow);
  sumRow_->setChecked(f.SumRow);
  warnings_->setChecked(f.Warnings);
  checkUnits_->setChecked(f.CheckUnits);
  autoSetUnits_->setChecked(f.AutoSetUnits);
  autoSetUnits_->setEnabled(f.CheckUnits);
  convergence_->setChecked(f.EnhancedConvergence);
  recentFiles_->setChecked(f.RecentFiles);
  speedbar_->setChecked(f.Speedbar);
  updateCheck_->setChecked(f.UpdateCheck);
  // Greyed out in distributable mode, and ReadFields reports it as off there whatever the check
  // mark says.
  updateCheck_->setEnabled(!Run.DistributableMode);

  SetIndex(screenFont_, f.ScreenFont);
  SetIndex(screenSize_, f.ScreenFontSize);
  subscripts_->setChecked(f.Subscripts);
  thousands_->setChecked(f.ThousandsSeparator);
  SetIndex(funcNames_, f.FunctionNameCase);
  SetIndex(keywords_, f.KeywordCase);
  uniformCase_->setChecked(f.UniformCase);
  wordWrap_->setChecked(f.WordWrap);
  lineBreaks_->setChecked(f.ShowLineBreaks);
  // Needed besides the connection made in BuildEquationsPage: on the first fill with word wrap off
  // the check box does not change, no signal is sent, and the line-break box would stay enabled.
  lineBreaks_->setEnabled(f.WordWrap);
  SetIndex(commentColour1_, f.CommentColour1);
  SetIndex(commentColour2_, f.CommentColour2);
  SetIndex(commentStyle1_, f.CommentStyle1);
  SetIndex(commentStyle2_, f.CommentStyle2);
  SetIndex(enteredColour_, f.EnteredTableColour);
  SetIndex(calculatedColour_, f.CalculatedTableColour);
  SetIndex(enteredStyle_, f.EnteredTableStyle);
  SetIndex(calculatedStyle_, f.CalculatedTableStyle);
  SetIndex(keyVarColour_, f.KeyVarColour);
  SetIndex(keyVarStyle_, f.KeyVarStyle);
  tabUnitsValue_ = f.TabUnits;
  tabUnits_->setText(tabUnitsValue_ == 1 ? QStringLiteral("cm") : QStringLiteral("in"));
  tabStops_->setText(Q(f.TabStops));

  SetIndex(printFont_, f.PrintFont);
  SetIndex(printSize_, f.PrintFontSize);
  SetIndex(printSpacing_, f.PrintSpacing);
  SetIndex(printComment1_, f.PrintComment1);
  SetIndex(printComment2_, f.PrintComment2);
  SetIndex(printEntered_, f.PrintEnteredStyle);
  SetIndex(printCalculated_, f.PrintCalculatedStyle);
  printIndent_->setChecked(f.PrintIndent);

  // The pixel sizes and the unit are set before the texts, which are made from them.
  plotWidthPx_ = f.PlotWidth;
  plotHeightPx_ = f.PlotHeight;
  plotUnitsValue_ = f.PlotSizeUnits;
  plotWidth_->setText(Q(PlotSizeText(plotWidthPx_, plotUnitsValue_, pixelsPerInch_, 1.0)));
  plotHeight_->setText(Q(PlotSizeText(plotHeightPx_, plotUnitsValue_, pixelsPerInch_, 1.0)));
  plotUnits_->setText(plotUnitsValue_ == 1 ? QStringLiteral("cm") : QStringLiteral("in"));
  SetIndex(plotFont_, f.PlotFont);
  plotFontSize_->setValue(f.PlotFontSize);
  bold_->setChecked(f.Bold);
  italic_->setChecked(f.Italic);
  (f.ThickBorder ? borderThick_ : borderThin_)->setChecked(true);
  showGrid_->setChecked(f.ShowGrid);
  SetIndex(gridColour_, f.GridColour);
  majorTicks_->setValue(f.MajorTicks);
  minorTicks_->setValue(f.MinorTicks);
  copyColour_->setChecked(f.CopyInColour);
  SetIndex(copyAs_, f.CopyAs);
  resolution_->setValue(f.Resolution);

  doComplex_->setChecked(f.ComplexAlgebra);
  // The same case as the line-break box: with complex algebra off on the first fill no signal
  // comes, so the explanation has to be greyed here.
  complexMemo_->setEnabled(f.ComplexAlgebra);
  (f.ImaginaryJ ? jButton_ : iButton_)->setChecked(true);

  // The folders are the file system's names (the Open and Save boxes start
  // in them): shown and taken back whole, not as the program's text.
  for (int i = 0; i < 4; ++i) folders_[i]->setText(FromFileName(f.Folders[i]));

  // In distributable mode preferences are neither stored nor loaded from here. The two check boxes
  // still show their values and still take part in ReadFields; they just cannot be changed by
  // hand.
  if (Run.DistributableMode) {
    storeBtn_->setEnabled(false);
    loadBtn_->setEnabled(false);
    autosave_->setEnabled(false);
    recentFiles_->setEnabled(false);
  }
  // Last step, so that from now on a click on a unit button counts as the user's choice again.
  filling_ = false;
}

// The counterpart of FormActivate: it only collects and changes no setting. Texts are passed on as
// typed, and CommitPreferencesFields decides which of them are good. The unit system is not part
// of the record, as its buttons have already written it.
TPreferencesFields TPreferencesDlg::ReadFields() const {
  TPreferencesFields f;
  f.Iterations = E(iters_->text());
  f.RelativeResiduals = E(relResid_->text());
  f.ChangeInVariables = E(chgVars_->text());
  f.ElapsedTime = E(elapsed_->text());
  f.ConditionNumber = conditionNumber_->value();
  f.FixedStep = fixedRB_->isChecked();
  f.FixedSteps = fixedEdit_->value();
  f.MinSteps = minEdit_->value();
  f.MaxSteps = maxEdit_->value();
  f.CheckInterval = intervalEdit_->value();
  f.ReduceThreshold = E(halveEdit_->text());
  f.IncreaseThreshold = E(doubleEdit_->text());
  f.Richardson = richardson_->isChecked();
  f.AutoSave = autosave_->isChecked();
  f.AutoSaveMinutes = minutes_->value();
  f.AllowEquals = allowEqual_->isChecked();
  f.HideSolution = hideSolution_->isChecked();
  f.ArraysWindow = arraysWindow_->isChecked();
  f.SumRow = sumRow_->isChecked();
  f.Warnings = warnings_->isChecked();
  f.CheckUnits = checkUnits_->isChecked();
  f.AutoSetUnits = autoSetUnits_->isChecked();
  f.EnhancedConvergence = convergence_->isChecked();
  f.RecentFiles = recentFiles_->isChecked();
  f.Speedbar = speedbar_->isChecked();
  f.UpdateCheck = updateCheck_->isChecked() && !Run.DistributableMode;
  f.ScreenFont = screenFont_->currentIndex();
  f.ScreenFontSize = screenSize_->currentIndex();
  f.Subscripts = subscripts_->isChecked();
  f.ThousandsSeparator = thousands_->isChecked();
  f.FunctionNameCase = funcNames_->currentIndex();
  f.KeywordCase = keywords_->currentIndex();
  f.UniformCase = uniformCase_->isChecked();
  f.WordWrap = wordWrap_->isChecked();
  f.ShowLineBreaks = lineBreaks_->isChecked();
  f.CommentColour1 = commentColour1_->currentIndex();
  f.CommentColour2 = commentColour2_->currentIndex();
  f.CommentStyle1 = commentStyle1_->currentIndex();
  f.CommentStyle2 = commentStyle2_->currentIndex();
  f.EnteredTableColour = enteredColour_->currentIndex();
  f.CalculatedTableColour = calculatedColour_->currentIndex();
  f.EnteredTableStyle = enteredStyle_->currentIndex();
  f.CalculatedTableStyle = calculatedStyle_->currentIndex();
  f.KeyVarColour = keyVarColour_->currentIndex();
  f.KeyVarStyle = keyVarStyle_->currentIndex();
  f.TabStops = E(tabStops_->text());
  // Taken from the member and not from the caption of the button; the text of the stops above is
  // in this unit, so the two must go together.
  f.TabUnits = tabUnitsValue_;
  f.PrintFont = printFont_->currentIndex();
  f.PrintFontSize = printSize_->currentIndex();
  f.PrintSpacing = printSpacing_->currentIndex();
  f.PrintComment1 = printComment1_->currentIndex();
  f.PrintComment2 = printComment2_->currentIndex();
  f.PrintEnteredStyle = printEntered_->currentIndex();
  f.PrintCalculatedStyle = printCalculated_->currentIndex();
  f.PrintIndent = printIndent_->isChecked();
  // The pixel members and not the texts are the source here. Text typed since the last read counts
  // only if it was taken over first, which OKBtnClick does just before calling this.
  f.PlotWidth = plotWidthPx_;
  f.PlotHeight = plotHeightPx_;
  f.PlotSizeUnits = plotUnitsValue_;
  f.PlotFont = plotFont_->currentIndex();
  f.PlotFontSize = plotFontSize_->value();
  f.Bold = bold_->isChecked();
  f.Italic = italic_->isChecked();
  f.ThickBorder = borderThick_->isChecked();
  f.ShowGrid = showGrid_->isChecked();
  f.GridColour = gridColour_->currentIndex();
  f.MajorTicks = majorTicks_->value();
  f.MinorTicks = minorTicks_->value();
  f.CopyInColour = copyColour_->isChecked();
  f.CopyAs = copyAs_->currentIndex();
  f.Resolution = resolution_->value();
  f.ComplexAlgebra = doComplex_->isChecked();
  f.ImaginaryJ = jButton_->isChecked();
  for (int i = 0; i < 4; ++i) f.Folders[i] = ToFileName(folders_[i]->text());
  return f;
}

// Finds the control for a field that was refused. OKBtnClick passes the result to MarkRefused,
// which uses it without a test for null, so each field that CommitPreferencesFields can refuse
// needs a case here and its page number in OKBtnClick.
QWidget* TPreferencesDlg::FieldWidget(TPreferencesField field) const {
  switch (field) {
    case TPreferencesField::Iterations: return iters_;
    case TPreferencesField::RelativeResiduals: return relResid_;
    case TPreferencesField::ChangeInVariables: return chgVars_;
    case TPreferencesField::ElapsedTime: return elapsed_;
    case TPreferencesField::IncreaseThreshold: return doubleEdit_;
    case TPreferencesField::TabStops: return tabStops_;
    case TPreferencesField::PlotFontSize: return plotFontSize_;
  }
  return nullptr;
}

void TPreferencesDlg::MarkRefused(QWidget* field, int page) {
  // The field must not be null and must lie on the given page. The page is switched before the
  // focus is set, since a control on a hidden page cannot take the keyboard yet. Only line edits
  // get their text selected; the spin box of the plot font size gets the focus alone.
  refusedField_ = field;
  pages_->setCurrentIndex(page);
  field->setFocus();
  if (auto* e = qobject_cast<QLineEdit*>(field)) e->selectAll();
  ThrottledBeep();
}

// ---- Buttons --------------------------------------------------------------------------

void TPreferencesDlg::OKBtnClick(bool withFolders) {
  // Clears the mark of an earlier attempt. With withFolders true this is the OK button, which
  // closes the dialog if nothing is refused; with false it is the first step of StoreTo, which
  // closes the dialog itself.
  refusedField_ = nullptr;
  // The typed plot sizes, also when their field was not left: one that does
  // not read keeps the old size and is refused like the other fields, while
  // the rest of the settings are applied.
  QLineEdit* badPlotSize = nullptr;
  // Goes through both sizes even if the first one is bad, and remembers only the first bad field.
  // With an unreadable width and a good height, the new height is applied, the old width stays and
  // the width is marked.
  for (auto [e, px] : {std::pair{plotWidth_, &plotWidthPx_}, std::pair{plotHeight_, &plotHeightPx_}}) {
    int v = *px;
    if (ReadPlotSize(E(e->text()), plotUnitsValue_, pixelsPerInch_, 1.0, v))
      *px = v;
    else if (!badPlotSize)
      badPlotSize = e;
  }
  // Must follow the loop above, because ReadFields takes the plot sizes from the pixel members.
  TPreferencesFields f = ReadFields();
  // The current folders are put over the typed ones, so the commit writes back what is already
  // there.
  if (!withFolders) {
    // Store applies everything but the folders.
    for (int i = 0; i < 4 && i < static_cast<int>(Settings.FolderList.size()); ++i)
      f.Folders[i] = Settings.FolderList[i];
  }
  // From here on the good values are in force even if others were refused. That is why the Sum row
  // and the question about radians are dealt with before the returns for refused fields.
  const TPreferencesCommit c = CommitPreferencesFields(f, pixelsPerInch_, Run.DistributableMode);
  // Table and window are tested separately: the table follows the new preference even if it has no
  // window now, and without a Parametric table there is nothing to do.
  if (c.SumRowChanged) {
    // An open Parametric table shows or drops its Sum row at once.
    if (TTableForm* form = Tables.TableForms[tkParametric].get()) {
      form->FollowSumRowPreference();
      if (TTableWindow* window = TableWindowOfKind(tkParametric)) window->Refresh();
    }
  }
  if (c.AskRadians) {
    // Every answer other than Yes, also closing the box, is passed on as no.
    const int answer = DisplayMessage(MessageText(msgComplexWantsRadians), 6, true);
    AnswerRadiansQuestion(answer == mrYes);
  }
  // A bad plot size goes before the refusals of the commit. One field is shown at a time; the
  // others come up when OK is pressed again.
  if (badPlotSize) {
    MarkRefused(badPlotSize, 7);
    return;  // the dialog stays open
  }
  if (!c.Refused.empty()) {
    const TPreferencesField first = c.Refused.front();
    // Gives the page on which FieldWidget's control lies. The last value, 1, stands for the four
    // limits of the Stop Crit page: iterations, residuals, change in variables and elapsed time.
    const int page = first == TPreferencesField::TabStops       ? 5
                     : first == TPreferencesField::PlotFontSize ? 7
                     : first == TPreferencesField::IncreaseThreshold ? 2
                                                                      : 1;
    MarkRefused(FieldWidget(first), page);
    return;  // the dialog stays open
  }
  // Word wrap, font and tab stops of the equations editor.
  EquationEditor().SetFontInfo();
  // When storing, the dialog has to stay open here, because StoreTo still has to write the file
  // and then calls accept itself.
  if (withFolders) accept();
}

void TPreferencesDlg::CancelBtnClick() {
  // restoring_ is on exactly while the snapshot is written back. The controls are not filled
  // again, as the only caller, reject, closes the dialog right after this.
  restoring_ = true;
  snapshot_.Restore();
  restoring_ = false;
}

void TPreferencesDlg::reject() {
  // The settings are put back before the base class ends the dialog, so whoever waits for it finds
  // the old values. The Cancel button and a bad plot size left for Cancel both come through here.
  CancelBtnClick();
  TDlgForm::reject();
}

void TPreferencesDlg::StoreTo(const QString& fileName) {
  // Applies the controls first, since the three copies below take over what is then in Settings. A
  // refused field keeps its earlier value and does not stop the storing.
  OKBtnClick(false);
  Settings.SavedPreferences = Settings.Preferences;
  Settings.DefaultUnitSystem = Settings.UnitSystem;
  Settings.SavedStopCriteria = Settings.StopCriteria;
  const std::string name = ToFileName(fileName);
  // A file that could not be written (the writer has said so) does not
  // become the one the preferences are kept in: the program's end would
  // write them there again and fail, and they would be kept nowhere.
  if (WritePreferencesFile(name)) {
    Settings.PreferencesFileName = name;
    // absolutePath() gives the folder without a slash at its end, so one is added: /data/a.prf
    // leads to /data/.
    AddSearchDirectory(ToFileName(QFileInfo(fileName).absolutePath()) + "/");
  }
  accept();  // also when a field was refused
}

bool TPreferencesDlg::LoadFrom(const QString& fileName) {
  // The name is changed before the file is read, so the old one is kept to be put back if reading
  // fails. In that case the controls are left as they were and the caller gets false.
  const std::string previous = Settings.PreferencesFileName;
  Settings.PreferencesFileName = ToFileName(fileName);
  AddSearchDirectory(ToFileName(QFileInfo(fileName).absolutePath()) + "/");
  if (!ReadPreferencesFile(Settings.PreferencesFileName)) {
    Settings.PreferencesFileName = previous;
    return false;
  }
  // Shows the values just read. They are already in force, but the snapshot is still the one from
  // the opening of the dialog, so Cancel after Load goes back to the state before the dialog was
  // opened.
  FormActivate();
  preferencesLoaded_ = true;
  return true;
}

void TPreferencesDlg::StoreClick() {
  const QString name = QFileDialog::getSaveFileName(this, QStringLiteral("Store KOV Preferences"),
                                                    FromFileName(Settings.PreferencesFileName),
                                                    QStringLiteral("KOV Preference Files (*.prf)"));
  // An empty name means that the user cancelled.
  if (name.isEmpty()) return;
  // The ending is added only if there is none: "mine" becomes "mine.prf", while "mine.txt" is
  // kept.
  const QString file = QFileInfo(name).suffix().isEmpty() ? name + QStringLiteral(".prf") : name;
  // Gets both the chosen name and the completed one, because they can be different files: the file
  // box knew only the name as chosen, and the one with .prf added may exist already.
  if (!MayWriteSaveName(ToFileName(name), ToFileName(file))) return;
  StoreTo(file);
}

void TPreferencesDlg::LoadButtonClick() {
  const QString name = QFileDialog::getOpenFileName(this, QStringLiteral("Load KOV Preference File"),
                                                    FromFileName(Settings.PreferencesFileName),
                                                    QStringLiteral("KOV Preference files (*.prf)"));
  // The result is not needed here: after a failed read the dialog just stays open with its
  // controls unchanged.
  if (!name.isEmpty()) LoadFrom(name);
}

}  // namespace kov
