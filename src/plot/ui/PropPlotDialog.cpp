/*
 * Runs the dialog that collects a substance, a diagram type and the lines to include, and makes a
 * property plot from them. The choices live in Form, and the widgets only show them. Most handlers
 * follow one order: ReadControls saves what was typed, a call on Form applies the change, and
 * ShowForm writes the result back; without the first step ShowForm would overwrite unsaved
 * entries. OKBtnClick has Form make the plot, then makes it current and shows it. OpenPropertyPlot
 * is the way in.
 */
#include "plot/ui/PropPlotDialog.h"
#include "core/MessageNumbers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/CommandState.h"
#include "app/FrameCommands.h"
#include "core/FluidTable.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/ui/TestSeams.h"
#include "core/ui/UnkeptText.h"
#include "platform/TextCodec.h"
#include "plot/PlotDocument.h"
#include "plot/PlotModel.h"
#include "plot/ui/PlotForm.h"
#include "plot/ui/PlotTestSeams.h"

namespace kov {

namespace {

constexpr int HelpPropertyPlot = 71;
// The "[X]" mark of a group caption: a press at most this far from the
// group's left edge toggles the group.
constexpr int MarkWidth = 10;

QString Text(const std::string& s) { return FromEngineText(s); }
std::string Engine(const QString& s) { return ToEngineText(s); }

QString GroupCaption(bool marked) { return marked ? "[X] Include lines of " : "[ ] Include lines of "; }

}  // namespace

TPropPlotDlg::TPropPlotDlg(QWidget* parent) : TDlgForm(parent) {
  setWindowTitle("Property Plot Information");
  HelpContext = HelpPropertyPlot;
  auto* top = new QHBoxLayout(this);

  // The substances and the fluid information.
  auto* left = new QVBoxLayout;
  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName("ListBox1");
  ListBox1->setMinimumWidth(150);
  left->addWidget(ListBox1, 1);
  FluidInfo = new QPushButton("Fluid Info", this);
  FluidInfo->setObjectName("FluidInfo");
  left->addWidget(FluidInfo);
  top->addLayout(left);

  auto* right = new QVBoxLayout;
  // The diagram type and the reference state.
  auto* typeRow = new QHBoxLayout;
  PlotTypeGB = new QGroupBox("Type", this);
  auto* types = new QGridLayout(PlotTypeGB);
  // The index is the kind number given to Form, so the gap at 4 must stay. The place table closes
  // the gap on screen: h - s is kind 5 but has place 4, which is row 1, column 1 of the
  // three-column grid.
  const char* const captions[7] = {"T - s", "T - v", "P - v", "P - h", nullptr, "h - s", "T - h"};
  const int place[7] = {0, 1, 2, 3, -1, 4, 5};
  for (int k = 0; k < 7; ++k) {
    if (!captions[k]) continue;
    auto* b = new QRadioButton(captions[k], PlotTypeGB);
    TypeButtons[static_cast<size_t>(k)] = b;
    types->addWidget(b, place[k] / 3, place[k] % 3);
    // clicked comes from the user alone; setChecked in ShowForm does not emit it, so showing the
    // form cannot start TypeClick.
    connect(b, &QRadioButton::clicked, this, [this, k] { TypeClick(k); });
  }
  typeRow->addWidget(PlotTypeGB);
  // The chart's own inputs take the place of the type buttons.
  PressureGB = new QGroupBox("Pressure", this);
  auto* pl = new QHBoxLayout(PressureGB);
  PressureV = new QLineEdit(PressureGB);
  PressureV->setObjectName("PressureV");
  PressureV->setMinimumWidth(80);
  PressureV->setMaximumWidth(100);
  PressureUnits = new QLabel(PressureGB);
  pl->addWidget(PressureV);
  pl->addWidget(PressureUnits);
  typeRow->addWidget(PressureGB);
  TemperatureGB = new QGroupBox("Temperature", this);
  auto* tl = new QHBoxLayout(TemperatureGB);
  TLowEB = new QLineEdit(TemperatureGB);
  THighEB = new QLineEdit(TemperatureGB);
  TLowEB->setObjectName("TLowEB");
  THighEB->setObjectName("THighEB");
  TLowEB->setMinimumWidth(60);
  THighEB->setMinimumWidth(60);
  TempUnits1 = new QLabel(TemperatureGB);
  TempUnits2 = new QLabel(TemperatureGB);
  tl->addWidget(new QLabel("from", TemperatureGB));
  tl->addWidget(TLowEB);
  tl->addWidget(TempUnits1);
  tl->addWidget(new QLabel("to", TemperatureGB));
  tl->addWidget(THighEB);
  tl->addWidget(TempUnits2);
  typeRow->addWidget(TemperatureGB);
  ReferenceBox = new QGroupBox("Reference", this);
  auto* rl = new QHBoxLayout(ReferenceBox);
  ReferenceList = new QComboBox(ReferenceBox);
  ReferenceList->addItems({"DFT", "NBP", "ASH", "IIR"});
  rl->addWidget(ReferenceList);
  typeRow->addWidget(ReferenceBox);
  typeRow->addStretch(1);
  right->addLayout(typeRow);

  // The two groups of lines.
  auto* groups = new QHBoxLayout;
  // Fills slots 1 to 6 of each array, so a slot number is the line number and slot 0 is not used.
  // Tags run from firstTag: 1 to 6 in the first group, 11 to 16 in the second. EditOfTag relies on
  // this numbering.
  const auto makeGroup = [this](QGroupBox*& box, std::array<QCheckBox*, 7>& checks, std::array<QLineEdit*, 7>& edits,
                                std::array<QLabel*, 7>& units, int firstTag) {
    box = new QGroupBox(GroupCaption(true), this);
    // The box is watched for presses on its caption mark, and each edit below for presses that
    // Form must hear of; eventFilter tells them apart.
    box->installEventFilter(this);
    auto* g = new QGridLayout(box);
    for (int i = 1; i <= 6; ++i) {
      const int tag = firstTag + i - 1;
      auto* c = new QCheckBox(box);
      auto* e = new QLineEdit(box);
      auto* u = new QLabel(box);
      c->setObjectName(QString("CheckBox%1").arg(tag));
      e->setObjectName(QString("Edit%1").arg(tag));
      e->setMinimumWidth(80);
      e->setMaximumWidth(110);
      e->installEventFilter(this);
      e->setProperty("tag", tag);
      // The label is still empty here, so room for a unit of this length is reserved now, before
      // ShowForm fills in the text.
      u->setMinimumWidth(u->fontMetrics().horizontalAdvance("[kJ/kg-K]") + 4);
      g->addWidget(c, i - 1, 0);
      g->addWidget(e, i - 1, 1);
      g->addWidget(u, i - 1, 2);
      checks[static_cast<size_t>(i)] = c;
      edits[static_cast<size_t>(i)] = e;
      units[static_cast<size_t>(i)] = u;
      // Emitted when the edit loses focus or Enter is pressed, not by setText, so the ShowForm
      // call inside does not bring it on again.
      connect(e, &QLineEdit::editingFinished, this, [this, tag] {
        ReadControls();
        Form.EditLeft(tag);
        ShowForm();
      });
    }
  };
  makeGroup(GroupBox1, FirstChecks, FirstEdits, FirstUnits, 1);
  makeGroup(GroupBox2, SecondChecks, SecondEdits, SecondUnits, 11);
  groups->addWidget(GroupBox1);
  groups->addWidget(GroupBox2);
  right->addLayout(groups);

  auto* boxes = new QHBoxLayout;
  doQualityB = new QCheckBox("Show lines of constant quality", this);
  doQualityB->setObjectName("doQualityB");
  MollierCB = new QCheckBox("Mollier format", this);
  MollierCB->setObjectName("MollierCB");
  boxes->addWidget(doQualityB);
  boxes->addWidget(MollierCB);
  boxes->addStretch(1);
  right->addLayout(boxes);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  OKBtn = new QPushButton("OK", this);
  CancelBtn = new QPushButton("Cancel", this);
  OKBtn->setDefault(true);
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  right->addLayout(buttons);
  top->addLayout(right, 1);

  // Unlike clicked, this signal also comes when the program changes the row. While ShowForm fills
  // the list, showing_ keeps it from calling ListBox1Click, which would read half-updated controls
  // and call ShowForm again.
  connect(ListBox1, &QListWidget::currentRowChanged, this, [this] {
    if (!showing_) ListBox1Click();
  });
  connect(FluidInfo, &QPushButton::clicked, this, [this] { FluidInfoClick(); });
  // Goes straight to Form without a redraw. MollierCB has no handler at all; its state is picked
  // up by the next ReadControls.
  connect(doQualityB, &QCheckBox::clicked, this, [this](bool on) { Form.SetQualityLines(on); });
  connect(ReferenceList, &QComboBox::activated, this, [this] { ReferenceListChange(); });
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  TellUnkeptCharactersInBoxes(this, "plot texts");
}

// Tag 13 gives SecondEdits[3]. A tag that belongs to no edit gives null, which OKBtnClick takes as
// nothing to select.
QLineEdit* TPropPlotDlg::EditOfTag(int Tag) const {
  if (Tag >= 1 && Tag <= 6) return FirstEdits[static_cast<size_t>(Tag)];
  if (Tag >= 11 && Tag <= 16) return SecondEdits[static_cast<size_t>(Tag - 10)];
  if (Tag == PropTagPressure) return PressureV;
  if (Tag == PropTagTLow) return TLowEB;
  if (Tag == PropTagTHigh) return THighEB;
  return nullptr;
}

void TPropPlotDlg::ShowForm() {
  showing_ = true;
  const TPropPlotForm& f = Form;
  // The list is refilled only when the number of names differs, as on the first show with a filled
  // list; otherwise the items stay and only the row is set.
  if (ListBox1->count() != static_cast<int>(f.Names.size())) {
    ListBox1->clear();
    for (const std::string& n : f.Names) ListBox1->addItem(Text(n));
  }
  ListBox1->setCurrentRow(f.SelectedItem);
  const bool psy = f.Psychrometric();
  PlotTypeGB->setVisible(!psy);
  PressureGB->setVisible(psy);
  TemperatureGB->setVisible(psy);
  MollierCB->setVisible(psy);
  MollierCB->setChecked(f.Mollier);
  // The radio buttons exclude each other, so setChecked(false) does not clear the one that is
  // down; checking the button of the new kind does. The null test covers the kind without a
  // button.
  for (int k = 0; k < 7; ++k)
    if (QRadioButton* b = TypeButtons[static_cast<size_t>(k)]) b->setChecked(k == f.PlotKind);
  TypeButtons[PropPlotTH]->setEnabled(f.THEnabled);
  ReferenceBox->setVisible(f.ReferenceVisible);
  ReferenceList->setCurrentIndex(f.Reference);
  GroupBox1->setTitle(GroupCaption(f.FirstMark));
  GroupBox2->setTitle(GroupCaption(f.SecondMark));
  GroupBox2->setVisible(f.SecondVisible);
  for (int i = 1; i <= 6; ++i) {
    const size_t s = static_cast<size_t>(i);
    FirstChecks[s]->setText(Text(f.FirstCaption));
    FirstChecks[s]->setChecked(f.First[s].Checked);
    FirstEdits[s]->setText(Text(f.First[s].Text));
    FirstUnits[s]->setText(Text(f.FirstUnit));
    SecondChecks[s]->setText(Text(f.SecondCaption));
    SecondChecks[s]->setChecked(f.Second[s].Checked);
    SecondEdits[s]->setText(Text(f.Second[s].Text));
    SecondUnits[s]->setText(Text(f.SecondUnit));
  }
  doQualityB->setVisible(f.QualityVisible);
  doQualityB->setChecked(f.QualityChecked);
  doQualityB->setText(Text(f.QualityCaption));
  PressureV->setText(Text(f.PressureText));
  PressureUnits->setText(Text(f.PressureUnit));
  TLowEB->setText(Text(f.TLowText));
  THighEB->setText(Text(f.THighText));
  TempUnits1->setText(Text(f.TempUnit));
  TempUnits2->setText(Text(f.TempUnit));
  showing_ = false;
}

// Takes in texts, check marks, quality and Mollier format. The substance, kind, reference and
// group marks are not read here, because their handlers pass them to Form themselves. Hidden
// controls are read too; they hold what ShowForm last put there.
void TPropPlotDlg::ReadControls() {
  TPropPlotForm& f = Form;
  for (int i = 1; i <= 6; ++i) {
    const size_t s = static_cast<size_t>(i);
    f.First[s] = {FirstChecks[s]->isChecked(), Engine(FirstEdits[s]->text())};
    f.Second[s] = {SecondChecks[s]->isChecked(), Engine(SecondEdits[s]->text())};
  }
  f.QualityChecked = doQualityB->isChecked();
  f.PressureText = Engine(PressureV->text());
  f.TLowText = Engine(TLowEB->text());
  f.THighText = Engine(THighEB->text());
  f.Mollier = MollierCB->isChecked();
}

void TPropPlotDlg::FormActivate() {
  // Takes off one override cursor, such as a wait cursor set by the caller; with none set it does
  // nothing.
  QApplication::restoreOverrideCursor();
  Form.Activate();
  ShowForm();
}

void TPropPlotDlg::ListBox1Click() {
  const int row = ListBox1->currentRow();
  // There is no current row when the list is empty or nothing is selected.
  if (row < 0) return;
  ReadControls();
  // The row is recorded even when SelectItem returns false; otherwise ShowForm could move the list
  // back to the earlier row.
  if (!Form.SelectItem(row)) Form.SelectedItem = row;
  ShowForm();
}

void TPropPlotDlg::TypeClick(int Kind) {
  ReadControls();
  Form.SelectKind(Kind);
  ShowForm();
}

void TPropPlotDlg::ReferenceListChange() {
  ReadControls();
  Form.ChangeReference(ReferenceList->currentIndex());
  ShowForm();
}

// The sign of HelpContext chooses the source. A positive number is a help topic. A negative one
// counts the user's fluid notes from 1: -3 shows element 2 and needs at least three notes. Zero,
// or a number past the last note, shows nothing.
void TPropPlotDlg::FluidInfoClick() {
  const TFluidRec* f = FluidEntry(Form.SelectedFluid());
  if (!f) return;
  const int32_t c = f->HelpContext;
  if (c > 0) {
    ApplicationHelpContext(c);
  } else if (c < 0 && static_cast<size_t>(-c) <= Program.UserFluidNotes.size()) {
    DisplayMessage(Program.UserFluidNotes[static_cast<size_t>(-c - 1)], 1, false);
  }
}

bool TPropPlotDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    if (watched == GroupBox1 || watched == GroupBox2) {
      // Only a press on the "[X]" of the caption toggles the group.
      const auto* m = static_cast<QMouseEvent*>(event);
      const QPoint p = m->position().toPoint();
      // The position is relative to the group box. The mark's area is MarkWidth + 8 = 18 pixels
      // wide and, with a font 16 high, 20 pixels deep from the top.
      if (p.x() <= MarkWidth + 8 && p.y() <= fontMetrics().height() + 4) {
        ReadControls();
        Form.ToggleGroup(watched == GroupBox1 ? 1 : 2);
        ShowForm();
        // The press is used up here, so the group box does not handle it as well.
        return true;
      }
    } else if (auto* e = qobject_cast<QLineEdit*>(watched)) {
      // An edit without the property reads as 0 and is passed over.
      const int tag = e->property("tag").toInt();
      if (tag > 0) {
        ReadControls();
        Form.EditPressed(tag);
        // The press then goes on to the edit, which places its cursor after ShowForm has rewritten
        // the text.
        ShowForm();
      }
    }
  }
  return TDlgForm::eventFilter(watched, event);
}

// Make may refuse the entries, so the dialog closes only at the end of the successful path. The
// plot window may not be open yet, hence the null tests on it.
void TPropPlotDlg::OKBtnClick() {
  ReadControls();
  TPlotForm* window = PlotWindow();
  if (window) window->Store();
  TPlotWindowPlace place;
  // As PROPPLOT places it, so that the recorded line draws the same plot.
  place.TabStripHeight = PlotDocumentHooks().TabStripHeight;
  TPropPlotResult result;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool made = Form.Make(result, place, Commands.Frame.MacroRecording);
  // Restored before the result is looked at, so a refusal does not leave the wait cursor over the
  // open dialog.
  QApplication::restoreOverrideCursor();
  if (!made) {
    // A refused value keeps the dialog open with the edit selected.
    if (QLineEdit* e = EditOfTag(result.RejectedTag)) {
      e->setFocus();
      e->selectAll();
    }
    if (Plots.Count() > 0 && window) window->RebuildTabs(false);
    return;
  }
  MadePlot = result.PlotNumber;
  // An empty line means there is nothing to record.
  if (!result.MacroLine.empty()) RecordMacroLine(result.MacroLine);
  // Lines of the second group that Make reports as unchecked are cleared in the widgets too.
  for (int i = 1; i <= 6; ++i)
    if (result.SecondUnchecked[static_cast<size_t>(i)]) SecondChecks[static_cast<size_t>(i)]->setChecked(false);
  // Set before the window is shown and its tabs are rebuilt, so both work with the new plot as the
  // current one. Without a window the plot still exists and the dialog still closes.
  Plots.CurrentPlot = MadePlot;
  if (TPlotForm* w = ShowPlotWindow()) {
    w->RebuildTabs(false);
    if (const TPlotRec* p = Plots.Plot(MadePlot)) w->SetCaption(p->PlotName);
    w->RequestRepaint();
  }
  accept();
}

// Refuses to open during a calculation or an animation and leaves only an error code for the
// caller. Otherwise FormActivate must run before the dialog is executed, since it fills the
// controls, which the constructor leaves without values.
void OpenPropertyPlot() {
  if (Run.Calculating || Run.AnimationRunning) {
    Run.ErrorCode = msgCancelledByUser;
    return;
  }
  TPropPlotDlg d(QApplication::activeWindow());
  d.FormActivate();
  ExecDialog(PlotTestSeams().ExecPropPlotDlg, d);
}

}  // namespace kov
