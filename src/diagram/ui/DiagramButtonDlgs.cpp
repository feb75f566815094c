/*
 * Holds the property dialogs of check boxes, radio groups and buttons, and the functions that open
 * them from the editor. Each dialog gets a copy of its item, keeps edits in its widgets and
 * members, and writes them into its public Item only when OKBtnClick finds no box to refuse. The
 * Exec functions then store, replace or erase the item in the diagram model and call Changed,
 * which marks the document unsaved and redraws. A plot shown in the diagram is a drawing object,
 * not a button, so it borrows the button dialog through a temporary button record.
 */
#include "diagram/ui/DiagramButtonDlgs.h"
#include "core/ui/ColourDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/CommandState.h"
#include "core/ui/FrameAccess.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/RunState.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "diagram/DiagramButtons.h"
#include "diagram/DiagramChoices.h"
#include "diagram/ui/DiagramActions.h"
#include "diagram/ui/DiagramAviDlg.h"
#include "diagram/ui/DiagramControls.h"
#include "diagram/ui/DiagramForm.h"
#include "core/ui/UnkeptText.h"
#include "platform/TextCodec.h"
#include "plot/PlotModel.h"
#include "plot/PlotRecords.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "core/Rounding.h"

namespace kov {

namespace {

// Turns the model's text into the text a widget shows.
QString Q(const std::string& s) { return FromEngineText(s); }
// Turns a widget's text into the model's text, which cannot hold every character; the OK handlers
// end by telling the user of those not kept.
std::string E(const QString& s) { return ToEngineText(s); }

// A refused box: a beep, the box focused with its text selected; the dialog stays.
bool Refuse(QLineEdit* box) {
  ThrottledBeep();
  box->setFocus();
  box->selectAll();
  return false;
}

// An integer box (at least Low); false when refused.
bool ReadInteger(QLineEdit* box, int low, int& value) {
  // Spaces around the number are allowed. With low 0, "-3" and "abc" are both refused; value is
  // written only on success.
  bool ok = false;
  const int v = ParseInteger(TrimText(E(box->text())), ok);
  if (!ok || v < low) return Refuse(box);
  value = v;
  return true;
}

// The colour number holds red in its lowest byte, then green, then blue: 0x0080FF gives red 255,
// green 128, blue 0.
QColor ColorOf(uint32_t rgb) { return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF); }
// The reverse of ColorOf: red 255, green 128, blue 0 give 255 + 128 * 256 = 33023, or 0x0080FF.
// Transparency is dropped.
uint32_t RgbOf(const QColor& c) {
  return static_cast<uint32_t>(c.red()) | static_cast<uint32_t>(c.green()) << 8 | static_cast<uint32_t>(c.blue()) << 16;
}

void PaintColorBox(QPushButton* box, uint32_t rgb) {
  box->setStyleSheet(QStringLiteral("background-color: %1; min-width: 40px;").arg(ColorOf(rgb).name()));
}

// A colour box that opens the colour chooser on its colour.
QPushButton* ColorBox(QWidget* parent, uint32_t& rgb) {
  auto* box = new QPushButton(parent);
  PaintColorBox(box, rgb);
  // The handler keeps a reference to rgb and writes through it at each later click, so the
  // variable must live as long as the box. The dialogs pass their own colour members, not local
  // variables.
  QObject::connect(box, &QPushButton::clicked, box, [box, &rgb] {
    const QColor c = ChooseColour(ColorOf(rgb), box);
    // Cancelling the chooser gives an invalid colour; the old one stays.
    if (!c.isValid()) return;
    rgb = RgbOf(c);
    PaintColorBox(box, rgb);
  });
  return box;
}

// The labels a name drives are underlined while a name is typed.
void Underline(const std::vector<QWidget*>& widgets, bool on) {
  for (QWidget* w : widgets) {
    // Changes a copy of each widget's own font, so its size and weight stay as they were.
    QFont f = w->font();
    f.setUnderline(on);
    w->setFont(f);
  }
}

QLineEdit* IntBox(QWidget* parent, int value) {
  // The box takes any text; whether it is a number is checked only when OK reads it.
  auto* e = new QLineEdit(QString::number(value), parent);
  e->setMaximumWidth(60);
  return e;
}

// The OK, Delete and Cancel row; Delete is hidden for a new item.
QHBoxLayout* ButtonRow(QDialog* d, bool newItem, QPushButton*& ok, QPushButton*& del, QPushButton*& cancel) {
  // OK is created but not connected here, because each dialog has to check its boxes before it may
  // close. Delete and Cancel close at once, without a check.
  auto* row = new QHBoxLayout;
  ok = new QPushButton(QStringLiteral("OK"), d);
  del = new QPushButton(QStringLiteral("Delete"), d);
  cancel = new QPushButton(QStringLiteral("Cancel"), d);
  ok->setDefault(true);
  del->setVisible(!newItem);
  row->addStretch();
  row->addWidget(ok);
  row->addWidget(del);
  row->addWidget(cancel);
  // The Exec functions look for this result and remove the item from its list.
  QObject::connect(del, &QPushButton::clicked, d, [d] { d->done(mrDeleteItem); });
  QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
  return row;
}

// The "Font" group of the check box and radio dialogs: size (Low..High),
// colour, bold and italic.
QGroupBox* FontGroup(QWidget* parent, int low, int high, int size, uint8_t style, uint32_t& color,
                     QSpinBox*& spin, QPushButton*& colorBox, QCheckBox*& bold, QCheckBox*& italic) {
  auto* font = new QGroupBox(QStringLiteral("Font"), parent);
  auto* fl = new QGridLayout(font);
  spin = new QSpinBox(font);
  spin->setRange(low, high);
  // A size outside the range is shown at its nearest end: with 5 to 44, a stored 3 shows as 5, and
  // OK then stores 5.
  spin->setValue(std::clamp(size, low, high));
  // The group edits the caller's colour variable directly, so the choice is there to read when OK
  // is pressed.
  colorBox = ColorBox(font, color);
  bold = new QCheckBox(QStringLiteral("Bold"), font);
  italic = new QCheckBox(QStringLiteral("Italic"), font);
  // Bit 1 of the style is bold and bit 2 is italic, so 3 means both. The OK handlers put the byte
  // together in the same way.
  bold->setChecked(style & 1);
  italic->setChecked(style & 2);
  fl->addWidget(new QLabel(QStringLiteral("Size"), font), 0, 0);
  fl->addWidget(spin, 0, 1);
  fl->addWidget(new QLabel(QStringLiteral("Color"), font), 1, 0);
  fl->addWidget(colorBox, 1, 1);
  fl->addWidget(bold, 0, 2);
  fl->addWidget(italic, 1, 2);
  return font;
}

// The "Name" group: the name (the bound ".left" variable's, at most 20
// characters) and "Hide".
QGroupBox* NameGroup(QWidget* parent, int leftVar, bool hide, QLineEdit*& name, QCheckBox*& hideBox) {
  auto* group = new QGroupBox(QStringLiteral("Name"), parent);
  auto* nl = new QVBoxLayout(group);
  // The item stores the number of its variable, not the name, so the text is worked out from that
  // number.
  name = new QLineEdit(Q(BoundItemName(leftVar)), group);
  name->setMaxLength(20);
  name->setMinimumWidth(110);
  hideBox = new QCheckBox(QStringLiteral("Hide"), group);
  hideBox->setChecked(hide);
  nl->addWidget(name);
  nl->addWidget(hideBox);
  return group;
}

}  // namespace

// ---------------------------------------------------------------------------
// Check boxes

TCheckBoxDlg::TCheckBoxDlg(const TDiagramCheckBox& item, bool newItem, QWidget* parent)
    : QDialog(parent), Item(item), color_(item.FontColor) {
  setObjectName(QStringLiteral("CheckBoxDlg"));
  setWindowTitle(QStringLiteral("Check Box Characteristics"));
  // Set while the dialog is up; the function that ran it clears the flag after exec returns.
  Commands.Frame.DialogActive = true;
  auto* top = new QVBoxLayout(this);
  auto* head = new QHBoxLayout;
  head->addWidget(new QLabel(QStringLiteral("Caption:"), this));
  myCaption = new QLineEdit(Q(item.Caption), this);
  head->addWidget(myCaption, 1);
  top->addLayout(head);

  auto* row = new QHBoxLayout;
  auto* location = new QGroupBox(QStringLiteral("Location"), this);
  auto* loc = new QGridLayout(location);
  LeftLabel = new QLabel(QStringLiteral("Left"), location);
  TopLabel = new QLabel(QStringLiteral("Top"), location);
  LeftE = IntBox(location, item.Left);
  TopE = IntBox(location, item.Top);
  loc->addWidget(LeftLabel, 0, 0);
  loc->addWidget(LeftE, 0, 1);
  loc->addWidget(TopLabel, 1, 0);
  loc->addWidget(TopE, 1, 1);
  row->addWidget(location);

  // Colour choices go to color_, so Item keeps its old colour unless OK is pressed.
  row->addWidget(FontGroup(this, 5, 44, item.FontSize, item.Style, color_, SpinSize, TextColorBox, BoldB, ItalicB));
  row->addWidget(NameGroup(this, item.PosVars[0], item.Hide, NameEdit, HideB));
  top->addLayout(row);

  top->addWidget(new QLabel(QStringLiteral("Include the following KOV statements when unchecked"), this));
  Memo1 = new QPlainTextEdit(Q(item.UncheckedText), this);
  top->addWidget(Memo1);
  top->addWidget(new QLabel(QStringLiteral("Include the following KOV statements when checked"), this));
  Memo2 = new QPlainTextEdit(Q(item.CheckedText), this);
  top->addWidget(Memo2);
  ExecuteB = new QCheckBox(QStringLiteral("Execute KOV commands when check status is changed"), this);
  ExecuteB->setChecked(item.ExecuteOnChange);
  top->addWidget(ExecuteB);
  top->addLayout(ButtonRow(this, newItem, OKBtn, DeleteBtn, CancelBtn));
  // The dialog closes only when OKBtnClick took every box.
  connect(OKBtn, &QPushButton::clicked, this, [this] {
    if (OKBtnClick()) accept();
  });
  connect(NameEdit, &QLineEdit::textChanged, this, [this] { NameEditChange(); });
  // The name was in the box before the connection was made, so the first underlining needs a call
  // by hand.
  NameEditChange();
  resize(560, 460);
}

// A name of blanks counts as none. The underlined labels show which properties the variables of
// that name drive.
void TCheckBoxDlg::NameEditChange() {
  Underline({LeftLabel, TopLabel, HideB}, !TrimLeftText(E(NameEdit->text())).empty());
}

bool TCheckBoxDlg::OKBtnClick() {
  // All checks come before the first write to Item, so a refused box leaves the item whole. They
  // run in the order position, caption, name, and the first failure gets the focus.
  int left = 0, top = 0;
  if (!ReadInteger(LeftE, 0, left) || !ReadInteger(TopE, 0, top)) return false;
  // Blanks alone are refused as a caption, yet a good caption is stored as typed, with its outer
  // blanks.
  if (TrimText(E(myCaption->text())).empty()) return Refuse(myCaption);
  TItemBinding binding;
  // The name is resolved to variables here. The two flags are false because a check box uses
  // neither a colour variable nor a file name variable.
  if (!BindItemName(E(NameEdit->text()), false, false, binding)) return Refuse(NameEdit);
  TDiagramCheckBox& c = Item;
  c.Left = static_cast<int16_t>(left);
  c.Top = static_cast<int16_t>(top);
  c.Caption = E(myCaption->text());
  c.FontSize = static_cast<int16_t>(SpinSize->value());
  c.FontColor = color_;
  // Same bits as FontGroup reads: bold alone gives 1, italic alone 2, both 3.
  c.Style = static_cast<uint8_t>((BoldB->isChecked() ? 1 : 0) | (ItalicB->isChecked() ? 2 : 0));
  c.Width = c.Height = 0;  // sized to the caption again
  c.Hide = HideB->isChecked();
  c.UncheckedText = E(Memo1->toPlainText());
  c.CheckedText = E(Memo2->toPlainText());
  c.ExecuteOnChange = ExecuteB->isChecked();
  // A left variable above 0 means the name was bound. The first two places take the left and top
  // variables and the other two are set to 0, since no size is bound.
  if (binding.Left > 0) {
    c.PosVars = {static_cast<int16_t>(binding.Left), static_cast<int16_t>(binding.Top), 0, 0};
    c.HideVar = static_cast<int16_t>(binding.Hide);
  }
  TellUnkeptDialogText(*this, "the diagram's texts");
  return true;
}

// ---------------------------------------------------------------------------
// Radio groups

TRadioDlg::TRadioDlg(const TDiagramRadioGroup& item, bool newItem, QWidget* parent)
    : QDialog(parent), Item(item), captions_(item.Buttons), texts_(item.ButtonTexts), back_(item.Color),
      text_(item.FontColor) {
  setObjectName(QStringLiteral("RadioDlg"));
  setWindowTitle(QStringLiteral("Radio Button Characteristics"));
  Commands.Frame.DialogActive = true;
  // The two lists are used with one index throughout the dialog, so they must have the same length
  // even when the item came with fewer texts than captions.
  texts_.resize(captions_.size());
  auto* top = new QVBoxLayout(this);
  auto* head = new QHBoxLayout;
  head->addWidget(new QLabel(QStringLiteral("Group caption:"), this));
  GroupCaption = new QLineEdit(Q(item.Caption), this);
  head->addWidget(GroupCaption, 1);
  top->addLayout(head);

  auto* row = new QHBoxLayout;
  auto* counts = new QGroupBox(this);
  auto* cl = new QFormLayout(counts);
  SpinButtons = new QSpinBox(counts);
  SpinButtons->setRange(2, 8);
  // A group without buttons starts with 3. Other counts are brought into 2 to 8: 1 shows as 2, and
  // 12 as 8.
  SpinButtons->setValue(captions_.empty() ? 3 : static_cast<int>(std::clamp<size_t>(captions_.size(), 2, 8)));
  SpinColumns = new QSpinBox(counts);
  SpinColumns->setRange(1, 8);
  SpinColumns->setValue(std::clamp<int>(item.Columns, 1, 8));
  BackColorBox = ColorBox(counts, back_);
  cl->addRow(QStringLiteral("Number of Radio Buttons"), SpinButtons);
  cl->addRow(QStringLiteral("Number of Columns"), SpinColumns);
  ColorLabel = new QLabel(QStringLiteral("Color"), counts);
  cl->addRow(ColorLabel, BackColorBox);
  row->addWidget(counts);

  auto* location = new QGroupBox(QStringLiteral("Location"), this);
  auto* loc = new QGridLayout(location);
  LeftE = IntBox(location, item.Left);
  TopE = IntBox(location, item.Top);
  WidthE = IntBox(location, item.Width);
  HeightE = IntBox(location, item.Height);
  LeftLabel = new QLabel(QStringLiteral("Left"), location);
  TopLabel = new QLabel(QStringLiteral("Top"), location);
  loc->addWidget(LeftLabel, 0, 0);
  loc->addWidget(LeftE, 0, 1);
  loc->addWidget(TopLabel, 1, 0);
  loc->addWidget(TopE, 1, 1);
  loc->addWidget(new QLabel(QStringLiteral("Width"), location), 0, 2);
  loc->addWidget(WidthE, 0, 3);
  loc->addWidget(new QLabel(QStringLiteral("Height"), location), 1, 2);
  loc->addWidget(HeightE, 1, 3);
  row->addWidget(location);

  row->addWidget(FontGroup(this, 8, 18, item.FontSize, item.Style, text_, SpinSize, TextColorBox, BoldB, ItalicB));
  row->addWidget(NameGroup(this, item.PosVars[0], item.Hide, NameEdit, HideB));
  top->addLayout(row);

  // Left empty here; RebuildPreview fills it with one radio button for each caption.
  RadioGroup1 = new QGroupBox(this);
  previewGroup_ = new QButtonGroup(this);
  top->addWidget(RadioGroup1);

  GroupBox1 = new QGroupBox(this);
  auto* bl = new QVBoxLayout(GroupBox1);
  auto* capRow = new QHBoxLayout;
  capRow->addWidget(new QLabel(QStringLiteral("Caption:"), GroupBox1));
  ButtonCaption = new QLineEdit(GroupBox1);
  capRow->addWidget(ButtonCaption, 1);
  bl->addLayout(capRow);
  Memo1 = new QPlainTextEdit(GroupBox1);
  bl->addWidget(Memo1);
  top->addWidget(GroupBox1);
  ExecuteB = new QCheckBox(QStringLiteral("Execute KOV commands when check status is changed"), this);
  ExecuteB->setChecked(item.ExecuteOnChange);
  top->addWidget(ExecuteB);
  top->addLayout(ButtonRow(this, newItem, OKBtn, DeleteBtn, CancelBtn));

  connect(GroupCaption, &QLineEdit::textChanged, this, [this](const QString& t) { RadioGroup1->setTitle(t); });
  connect(SpinButtons, &QSpinBox::valueChanged, this, [this] { ButtonsChanged(); });
  connect(SpinColumns, &QSpinBox::valueChanged, this, [this] { ButtonsChanged(); });
  // idClicked comes from the user's clicks only, so the setChecked call inside PickButton does not
  // lead back to PickButton.
  connect(previewGroup_, &QButtonGroup::idClicked, this, [this](int id) { PickButton(id); });
  // Listens to textEdited, which setText does not fire. PickButton can therefore load another
  // button's caption without it being taken for typing.
  connect(ButtonCaption, &QLineEdit::textEdited, this, [this](const QString& t) {
    // Between two choices shown_ may be -1 and there is no caption to write to.
    if (shown_ < 0 || shown_ >= static_cast<int>(captions_.size())) return;
    captions_[static_cast<size_t>(shown_)] = E(t);
    if (QAbstractButton* b = previewGroup_->button(shown_)) b->setText(t);
  });
  // A name drives the group's place, hiding and background colour.
  connect(NameEdit, &QLineEdit::textChanged, this, [this] { NameEditChange(); });
  NameEditChange();
  connect(OKBtn, &QPushButton::clicked, this, [this] {
    if (OKBtnClick()) accept();
  });
  // The caption was in its box before the connection to the title was made.
  RadioGroup1->setTitle(GroupCaption->text());
  // A list with fewer than two captions is dropped whole, so ButtonsChanged gives all the buttons
  // default names, from "Button 1" on.
  if (captions_.size() < 2) {
    captions_.clear();
    texts_.clear();
  }
  // Brings the lists to the number in the spin box and builds the preview. It also writes a
  // computed height, which is why the item's own height is put back after it.
  ButtonsChanged();
  // The group's own height (100 for a new one): the preview's height is
  // worked out only when the number of buttons or columns changes.
  HeightE->setText(QString::number(item.Height));
  // The dialog opens on button 1, for new and existing groups alike.
  PickButton(0);
  resize(620, 560);
}

void TRadioDlg::NameEditChange() {
  Underline({LeftLabel, TopLabel, HideB, ColorLabel}, !TrimLeftText(E(NameEdit->text())).empty());
}

void TRadioDlg::RebuildPreview() {
  // buttons() returns a list of its own, so taking buttons out of the group during the loop does
  // not disturb it.
  for (QAbstractButton* b : previewGroup_->buttons()) {
    previewGroup_->removeButton(b);
    delete b;
  }
  // A widget accepts a new layout only when it has none, so the old one has to go first.
  delete RadioGroup1->layout();
  auto* grid = new QGridLayout(RadioGroup1);
  const int n = static_cast<int>(captions_.size());
  for (int i = 0; i < n; ++i) {
    auto* r = new QRadioButton(Q(captions_[static_cast<size_t>(i)]), RadioGroup1);
    int row = 0, column = 0;
    // The cell depends on the place, the number of buttons and the columns, so a change of either
    // count means a full rebuild.
    RadioButtonCell(i, n, SpinColumns->value(), row, column);
    grid->addWidget(r, row, column);
    // The button's id is its place in captions_ and texts_, and it comes back as the argument of
    // PickButton.
    previewGroup_->addButton(r, i);
  }
  // With no button shown, -1 becomes 0 and the first one is checked. The spin box keeps the count
  // at 2 or more, so the range is never empty.
  if (QAbstractButton* b = previewGroup_->button(std::clamp(shown_, 0, n - 1))) b->setChecked(true);
}

// Fits both lists to the spin box by adding or dropping at the end. A dropped button is lost:
// going from 4 to 3 and back to 4 gives a fourth button with the default name and no text.
void TRadioDlg::ButtonsChanged() {
  const int n = SpinButtons->value();
  while (static_cast<int>(captions_.size()) > n) {
    captions_.pop_back();
    texts_.pop_back();
  }
  while (static_cast<int>(captions_.size()) < n) {
    // The number comes from the size before the new entry is added: with two captions present the
    // next is "Button 3".
    captions_.push_back("Button " + std::to_string(captions_.size() + 1));
    texts_.emplace_back();
  }
  // The shown button is gone, and the memo still holds its text. With shown_ at -1 PickButton does
  // not save that text under another button.
  if (shown_ >= n) shown_ = -1;
  // The preview has to exist before PickButton below, which checks a button in it.
  RebuildPreview();
  // Replaces a height typed earlier, since the old one was for another number of rows.
  HeightE->setText(QString::number(RadioPreviewHeight(n, SpinColumns->value(), SpinSize->value())));
  if (shown_ < 0) PickButton(0);
}

// Switches the caption and text boxes to button k. The memo's text is first saved under the button
// shown until now, because typing in the memo is not recorded anywhere else; an index outside the
// list changes nothing.
void TRadioDlg::PickButton(int k) {
  if (k < 0 || k >= static_cast<int>(captions_.size())) return;
  if (shown_ >= 0 && shown_ < static_cast<int>(texts_.size())) texts_[static_cast<size_t>(shown_)] = E(Memo1->toPlainText());
  shown_ = k;
  ButtonCaption->setText(Q(captions_[static_cast<size_t>(k)]));
  GroupBox1->setTitle(QStringLiteral("Radio Button %1").arg(k + 1));
  // A reference, so the hint put in for an empty text is stored in texts_ as well. A button once
  // shown therefore keeps the hint as its text unless the user replaces it.
  std::string& text = texts_[static_cast<size_t>(k)];
  if (text.empty()) text = "{add KOV commands that will be executed when button " + std::to_string(k + 1) + " is clicked}";
  Memo1->setPlainText(Q(text));
  // A click has already checked the button; a call from the code has not.
  if (QAbstractButton* b = previewGroup_->button(k))
    if (!b->isChecked()) b->setChecked(true);
}

// Position and name are checked before Item is written. Texts and captions need no check, as the
// number of buttons is held by the spin box.
bool TRadioDlg::OKBtnClick() {
  int left = 0, top = 0;
  if (!ReadInteger(LeftE, 0, left) || !ReadInteger(TopE, 0, top)) return false;
  TItemBinding binding;
  // The first flag is true only for radio groups: their name may also drive the background colour,
  // which comes back in binding.Color.
  if (!BindItemName(E(NameEdit->text()), true, false, binding)) return Refuse(NameEdit);
  // The memo of the shown button is saved only when another is picked, so its latest text is
  // fetched here. Captions are already up to date from typing.
  if (shown_ >= 0) texts_[static_cast<size_t>(shown_)] = E(Memo1->toPlainText());
  TDiagramRadioGroup& g = Item;
  g.Left = static_cast<int16_t>(left);
  g.Top = static_cast<int16_t>(top);
  // Width and height are taken as typed; text that is no integer is ignored.
  bool ok = false;
  int v = ParseInteger(TrimText(E(WidthE->text())), ok);
  if (ok) g.Width = static_cast<int16_t>(v);
  v = ParseInteger(TrimText(E(HeightE->text())), ok);
  if (ok) g.Height = static_cast<int16_t>(v);
  g.Caption = E(GroupCaption->text());
  g.Buttons = captions_;
  g.ButtonTexts = texts_;
  // The button shown last in the dialog becomes the group's chosen one; -1 counts as the first.
  g.Chosen = static_cast<int16_t>(std::max(shown_, 0));
  g.Columns = static_cast<int16_t>(SpinColumns->value());
  g.FontSize = static_cast<int16_t>(SpinSize->value());
  g.FontColor = text_;
  g.Color = back_;
  g.Style = static_cast<uint8_t>((BoldB->isChecked() ? 1 : 0) | (ItalicB->isChecked() ? 2 : 0));
  g.Hide = HideB->isChecked();
  g.ExecuteOnChange = ExecuteB->isChecked();
  // As for the check box, with the colour variable besides.
  if (binding.Left > 0) {
    g.PosVars = {static_cast<int16_t>(binding.Left), static_cast<int16_t>(binding.Top), 0, 0};
    g.HideVar = static_cast<int16_t>(binding.Hide);
    g.ColorVar = static_cast<int16_t>(binding.Color);
  }
  TellUnkeptDialogText(*this, "the diagram's texts");
  return true;
}

// ---------------------------------------------------------------------------
// Buttons

namespace {

// Movie buttons never get here: ExecButtonDialog sends them to their own dialog.
const char* ButtonDialogCaption(uint8_t kind) {
  switch (kind) {
    case dbCalculate: return "Calculate Button Characteristics";
    case dbPlot: return "Show Plot Window Button";
    case dbHelp: return "Help Button Information";
    case dbLink: return "Link Button Properties";
    case dbPrint: return "Print Button Characteristics";
    case dbLoadInputs: return "Load Button Information";
    case dbSaveInputs: return "Save Button Information";
    default: return "Button";
  }
}

}  // namespace

// Builds the common boxes and, between them, the part for the item's kind. Widgets of other kinds
// are not created, so code that touches them must test the kind or the pointer. Most handlers are
// connected after the values are in, so that filling the boxes does not set them off.
TButtonDlg::TButtonDlg(const TDiagramButton& item, bool newItem, QWidget* parent)
    : QDialog(parent), Item(item), NewItem(newItem) {
  setObjectName(QStringLiteral("DiagramButtonDialog"));
  setWindowTitle(QString::fromLatin1(ButtonDialogCaption(item.Kind)));
  if (item.Kind != dbLoadInputs && item.Kind != dbSaveInputs) Commands.Frame.DialogActive = true;
  const uint8_t kind = item.Kind;
  auto* top = new QVBoxLayout(this);

  // A plot button's caption and style stand in a group that the embedded-plot
  // mode hides.
  QWidget* headParent = this;
  // Set only for plot buttons; the test below relies on this to choose between the group and the
  // plain row.
  if (kind == dbPlot) headParent = ButtonGroupBox = new QGroupBox(this);
  auto* head = new QHBoxLayout;
  Label1 = new QLabel(QStringLiteral("Caption:"), headParent);
  Edit1 = new QLineEdit(headParent);
  GlyphIndB = new QComboBox(headParent);
  // The entries must stand in the order of the gs styles, because GlyphStyle returns the index as
  // the style.
  GlyphIndB->addItems({QStringLiteral("Plain button (no icon)"), QStringLiteral("Button with standard icon"),
                       QStringLiteral("Button with picture")});
  if (kind == dbLink) GlyphIndB->addItem(QStringLiteral("Transparent button"));
  head->addWidget(Label1);
  head->addWidget(Edit1, 1);
  head->addWidget(GlyphIndB);
  if (ButtonGroupBox) {
    ButtonGroupBox->setLayout(head);
    top->addWidget(ButtonGroupBox);
  } else {
    top->addLayout(head);
  }

  // The kind's own part.
  if (kind == dbCalculate) {
    auto* box = new QGroupBox(QStringLiteral("Action"), this);
    auto* g = new QGridLayout(box);
    const char* names[] = {"Solve", "Solve Table", "Min/Max", "Min/Max Table", "Uncertainty", "Uncert.Table"};
    // The place of an action in this list is its Setting, so the order must not change: OKBtnClick
    // stores 0 for "Solve" and 5 for "Uncert.Table".
    for (int a = 0; a < 6; ++a) {
      Actions[static_cast<size_t>(a)] = new QRadioButton(QString::fromLatin1(names[a]), box);
      g->addWidget(Actions[static_cast<size_t>(a)], a, 0);
      // clicked fires for the user only, so the constructor calls CalcActionClick itself after it
      // checks the stored action.
      connect(Actions[static_cast<size_t>(a)], &QRadioButton::clicked, this, [this, a] { CalcActionClick(a); });
    }
    TableIDBox = new QComboBox(box);
    g->addWidget(TableIDBox, 1, 1);
    SkipConfirmsCB = new QCheckBox(QStringLiteral("Skip confirmations"), box);
    SkipConfirmsCB->setChecked(item.SkipConfirmations);
    g->addWidget(SkipConfirmsCB, 0, 1);
    // The tables of the parametric table window.
    TTableForm* form = Tables.TableForms[tkParametric].get();
    const std::vector<std::string> tabs = form ? form->TabCaptions() : std::vector<std::string>();
    // Entry 0 stands for all tables, and table n has entry n. This index is stored as the
    // TableChoice.
    TableIDBox->addItem(tabs.empty() ? QStringLiteral("No Parametric Table") : QStringLiteral("All Parametric Tables"));
    for (const std::string& t : tabs) TableIDBox->addItem(Q(t));
    // Starts on the table now in view: tab 1, counted from 0, is entry 2. The upper limit guards
    // against a tab number beyond the list.
    TableIDBox->setCurrentIndex(form && !tabs.empty() ? std::min(form->TabIndex + 1, TableIDBox->count() - 1) : 0);
    // With a single table, "all" and that table mean the same, so there is nothing to choose.
    TableIDBox->setEnabled(TableIDBox->count() > 2);
    top->addWidget(box);
  } else if (kind == dbLink) {
    auto* box = new QGroupBox(QStringLiteral("Action"), this);
    auto* g = new QGridLayout(box);
    const char* names[] = {"Start External Program", "Open KOV File", "Open Distributable File",
                           "Open Child Window", "Play Macro (adapted)", "Open Lookup File"};
    // Link actions are stored from 1, unlike the calculate actions: radio button 0 is Setting 1.
    for (int a = 0; a < 6; ++a) {
      LinkActions[static_cast<size_t>(a)] = new QRadioButton(QString::fromLatin1(names[a]), box);
      g->addWidget(LinkActions[static_cast<size_t>(a)], a, 0);
    }
    ExternalEdit = new QLineEdit(box);
    OpenKOVEdit = new QLineEdit(QStringLiteral("*.KOV"), box);
    DistribEdit = new QSpinBox(box);
    DistribEdit->setRange(1, 100);
    ChildNameList = new QComboBox(box);
    MacroInfoEdit = new QLineEdit(QStringLiteral("*.EMF : Par1, Par2, ...."), box);
    LookupFileCB = new QComboBox(box);
    // The order matches the patterns in OKBtnClick, which turns the index into "*.LKT", "*.TXT",
    // "*.CSV" or "*.*".
    LookupFileCB->addItems({QStringLiteral("Prompt for *.LKT files"), QStringLiteral("Prompt for *.TXT files"),
                            QStringLiteral("Prompt for *.CSV files"), QStringLiteral("Prompt for any file (*.*)")});
    QWidget* boxes[] = {ExternalEdit, OpenKOVEdit, DistribEdit, ChildNameList, MacroInfoEdit, LookupFileCB};
    for (int a = 0; a < 6; ++a) {
      g->addWidget(boxes[a], a, 1);
      // The array boxes is local to the constructor, so the handler takes a copy of it. Each radio
      // button switches its own box; the lookup list, number 5, is left enabled so that a choice
      // in it can select its action.
      connect(LinkActions[static_cast<size_t>(a)], &QRadioButton::toggled, this, [this, a, boxes](bool on) {
        if (a < 5) boxes[a]->setEnabled(on);
      });
    }
    // Picking a file type also picks the lookup action. activated fires for the user only, so
    // setting the index below does not do this.
    connect(LookupFileCB, &QComboBox::activated, this, [this] { LinkActions[5]->setChecked(true); });
    // The child windows of the hot areas.
    const TDiagramModel& m = Diagram();
    if (m.HotAreas.empty()) {
      // Without hot areas there is no child window to open.
      LinkActions[3]->setEnabled(false);
    } else {
      // Entry 0 is the main window and entry n the window of hot area n, so the index itself can
      // be stored as the target.
      ChildNameList->addItem(QStringLiteral("Main Diagram Window"));
      for (const TDiagramHotArea& h : m.HotAreas) ChildNameList->addItem(Q(h.Name));
    }
    ImageBox = new QComboBox(box);
    // The 36 entries are added in order, so an entry's index is its icon number.
    for (int i = 0; i <= 35; ++i) ImageBox->addItem(QIcon(DiagramButtonIcon(dbLink, i)), QString::number(i));
    g->addWidget(new QLabel(QStringLiteral("Icon"), box), 6, 0);
    g->addWidget(ImageBox, 6, 1);
    const int action = item.Setting;
    // The radio buttons report only changes, so those that stay unchecked would leave their boxes
    // enabled. All are switched off first, and the setChecked below enables the chosen one.
    for (int a = 0; a < 5; ++a) boxes[a]->setEnabled(false);
    // A new item or an unknown action starts on the first action.
    if (newItem || action < 1 || action > 6) {
      LinkActions[0]->setChecked(true);
      if (newItem) Edit1->setText(QStringLiteral("Link"));
    } else {
      LinkActions[static_cast<size_t>(action - 1)]->setChecked(true);
      bool ok = false;
      switch (action) {
        case laExternal: ExternalEdit->setText(Q(item.Target)); break;
        case laDocument: OpenKOVEdit->setText(Q(item.Target)); break;
        // A stored 0 shows as 1, and the spin box holds larger numbers down to 100.
        case laDistributable: DistribEdit->setValue(std::max(ParseInteger(item.Target, ok), 1)); break;
        case laChildWindow: {
          const int n = ParseInteger(TrimText(item.Target), ok);
          // The target may name a child window that no longer exists; the list then stays on the
          // main window.
          if (ok && n >= 0 && n < ChildNameList->count()) ChildNameList->setCurrentIndex(n);
          break;
        }
        case laMacro: MacroInfoEdit->setText(Q(item.Target)); break;
        case laLookup: {
          const std::string u = UpperAscii(item.Target);
          // Only the exact patterns are recognised, in capitals or not. Any other target, such as
          // a table name, shows the first entry.
          LookupFileCB->setCurrentIndex(u == "*.TXT" ? 1 : u == "*.CSV" ? 2 : u == "*.*" ? 3 : 0);
          break;
        }
        default: break;
      }
    }
    // The icon can be outside the list: a picture button stores -1, which shows as 0.
    ImageBox->setCurrentIndex(std::clamp<int>(item.Icon, 0, 35));
    top->addWidget(box);
  } else if (kind == dbPrint) {
    auto* box = new QGroupBox(QStringLiteral("Action"), this);
    auto* l = new QVBoxLayout(box);
    PrintNow = new QRadioButton(QStringLiteral("Print Diagram Window with no confirmation"), box);
    PrintDialog = new QRadioButton(QStringLiteral("Bring up Print Dialog Window"), box);
    l->addWidget(PrintNow);
    l->addWidget(PrintDialog);
    (item.Setting == 1 ? PrintDialog : PrintNow)->setChecked(true);
    top->addWidget(box);
  } else if (kind == dbHelp) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Help File Name:"), this));
    Edit2 = new QLineEdit(Q(item.Target), this);
    row->addWidget(Edit2, 1);
    auto* browse = new QPushButton(QStringLiteral("Browse"), this);
    row->addWidget(browse);
    connect(browse, &QPushButton::clicked, this, [this] {
      // The file chooser belongs to the running frame; without one the button does nothing.
      if (!RunningFrame()) return;
      TFileRequest r;
      r.Title = QStringLiteral("Browse for help file");
      r.Filter = QStringLiteral("Help files (*.hlp);;Text files (*.txt);;HTML files (*.htm *.html);;All files (*)");
      const QString f = RunningFrame()->ChooseOne(r);
      if (f.isEmpty()) return;
      Edit2->setText(f);
      // A search folder is a file system name, kept whole.
      AddSearchDirectory(ToFileName(QFileInfo(f).absolutePath()));
    });
    top->addLayout(row);
  } else if (kind == dbLoadInputs || kind == dbSaveInputs) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Last file:"), this));
    // The file last used is the file system's name; the stored target is the
    // diagram's text.
    FileName = new QLineEdit(item.FileName.empty() ? Q(item.Target) : FromFileName(item.FileName), this);
    // For reading only: the name changes when a file is saved or loaded, not here.
    FileName->setEnabled(false);
    row->addWidget(FileName, 1);
    top->addLayout(row);
  } else if (kind == dbPlot) {
    auto* modes = new QVBoxLayout;
    showPlotRB = new QRadioButton(QStringLiteral("Show plot in Diagram window"), this);
    doLinkRB = new QRadioButton(QStringLiteral("Add button to link to Plot window"), this);
    // Checked before toggled is connected, so ModeChange does not run and the item's size stays.
    doLinkRB->setChecked(true);
    // Only a new item may choose; an existing one keeps its mode.
    showPlotRB->setEnabled(newItem);
    doLinkRB->setEnabled(newItem);
    modes->addWidget(showPlotRB);
    modes->addWidget(doLinkRB);
    // The caption row was added first, so the mode choice is put in above it.
    top->insertLayout(0, modes);
    auto* box = new QGroupBox(QStringLiteral("Select Plot"), this);
    auto* l = new QVBoxLayout(box);
    PlotNameList = new QComboBox(box);
    // Plots are numbered from 1 and the list entries from 0, so plot 3 is entry 2.
    for (int n = 1; n <= Plots.Count(); ++n)
      PlotNameList->addItem(QString::number(n) + QStringLiteral(". ") + Q(Plots.Plot(n)->PlotName));
    l->addWidget(PlotNameList);
    if (item.Setting >= 1 && item.Setting <= Plots.Count()) PlotNameList->setCurrentIndex(item.Setting - 1);
    else if (newItem) Edit1->setText(QStringLiteral("Show plot"));
    top->addWidget(box);
    PlotGroupBox = new QGroupBox(this);
    auto* pl = new QVBoxLayout(PlotGroupBox);
    MaintainAspectCB = new QCheckBox(QStringLiteral("Maintain aspect ratio of plot rectangle"), PlotGroupBox);
    pl->addWidget(MaintainAspectCB);
    PlotGroupBox->setVisible(false);
    top->addWidget(PlotGroupBox);
    // The two mode buttons exclude each other, so listening to one of them covers a switch in both
    // directions.
    connect(showPlotRB, &QRadioButton::toggled, this, [this] { ModeChange(); });
    // Only an embedded plot takes its size from the plot chosen; a button's size does not depend
    // on it.
    connect(PlotNameList, &QComboBox::currentIndexChanged, this, [this] {
      if (showPlotRB->isChecked()) SetWidthHeight();
    });
  }

  // Location, size, name.
  auto* row = new QHBoxLayout;
  auto* location = new QGroupBox(QStringLiteral("Location"), this);
  auto* ll = new QGridLayout(location);
  auto* leftLabel = new QLabel(QStringLiteral("Left"), location);
  auto* topLabel = new QLabel(QStringLiteral("Top"), location);
  LeftE = IntBox(location, item.Bounds.Left);
  TopE = IntBox(location, item.Bounds.Top);
  ll->addWidget(leftLabel, 0, 0);
  ll->addWidget(LeftE, 0, 1);
  ll->addWidget(topLabel, 1, 0);
  ll->addWidget(TopE, 1, 1);
  row->addWidget(location);
  auto* size = new QGroupBox(QStringLiteral("Size"), this);
  auto* sl = new QGridLayout(size);
  // The record stores edges and the boxes show sizes: Left 10 and Right 85 show a width of 75.
  WidthE = IntBox(size, item.Bounds.Right - item.Bounds.Left);
  HeightE = IntBox(size, item.Bounds.Bottom - item.Bounds.Top);
  WidthE->setMaxLength(4);
  HeightE->setMaxLength(4);
  sl->addWidget(new QLabel(QStringLiteral("Width"), size), 0, 0);
  sl->addWidget(WidthE, 0, 1);
  sl->addWidget(new QLabel(QStringLiteral("Height"), size), 1, 0);
  sl->addWidget(HeightE, 1, 1);
  row->addWidget(size);
  QGroupBox* name = NameGroup(this, item.XVar, item.Hidden, NameEdit, HideB);
  // For these two kinds the name also drives a file name variable, which the extra label tells the
  // user.
  if (kind == dbLoadInputs || kind == dbSaveInputs)
    name->layout()->addWidget(new QLabel(QStringLiteral("FileName$"), name));
  row->addWidget(name);
  // Plot items have no name, and OKBtnClick leaves out the name check for them.
  name->setVisible(kind != dbPlot);
  top->addLayout(row);
  // A new help, load or save button keeps Delete in view. Pressing it there adds nothing, as
  // ExecButtonDialog erases only existing items and stores only after OK.
  top->addLayout(ButtonRow(this, newItem && (kind == dbPlot || kind == dbLink), OKBtn, DeleteBtn, CancelBtn));
  if (kind == dbPlot || kind == dbLink) DeleteBtn->setVisible(!newItem);
  if (kind == dbHelp) {
    // A help button needs a file name, so OK is off while the box is empty. The call below covers
    // the text the box opens with.
    auto enable = [this] { OKBtn->setEnabled(!Edit2->text().isEmpty()); };
    connect(Edit2, &QLineEdit::textChanged, this, enable);
    enable();
  }

  // The style the button shows now.
  int style = gsIcon;
  if (kind == dbLink && item.Icon == TransparentIcon) style = gsTransparent;
  else if (!item.PictureFile.empty()) style = gsPicture;
  else if (item.NoIcon) style = gsPlain;
  // Set before the change handler is connected, so opening a picture button does not bring up the
  // file chooser.
  GlyphIndB->setCurrentIndex(style);
  // For a new item a text set above, such as "Link", wins over the item's empty caption.
  Edit1->setText(style == gsPicture ? Q(item.PictureFile) : Edit1->text().isEmpty() ? Q(item.Caption) : Edit1->text());
  // For an existing item the stored text wins, even when it is empty.
  if (!newItem) Edit1->setText(style == gsPicture ? Q(item.PictureFile) : Q(item.Caption));
  if (kind == dbCalculate) {
    const int action = std::clamp<int>(item.Setting, 0, 5);
    Actions[static_cast<size_t>(action)]->setChecked(true);
    // Sets which boxes are shown and enabled for the action, as a click would.
    CalcActionClick(action);
    if (action == caSolveTable || action == caMinMaxTable || action == caUncertaintyTable)
      TableIDBox->setCurrentIndex(item.TableChoice < TableIDBox->count() ? item.TableChoice : 0);
    // Comes after CalcActionClick and repeats its rule, so that the stored mark does not return
    // for the uncertainty actions.
    SkipConfirmsCB->setChecked(item.SkipConfirmations && action != caUncertainty && action != caUncertaintyTable);
  }
  // A transparent button is stored as hidden, so there is no choice to offer.
  if (style == gsTransparent) HideB->setVisible(false);
  connect(NameEdit, &QLineEdit::textChanged, this, [this, leftLabel, topLabel] {
    Underline({leftLabel, topLabel, HideB}, !TrimLeftText(E(NameEdit->text())).empty());
  });
  Underline({leftLabel, topLabel, HideB}, !TrimLeftText(E(NameEdit->text())).empty());
  connect(GlyphIndB, &QComboBox::currentIndexChanged, this, [this] { GlyphIndBChange(); });
  if (kind == dbPlot) {
    // Waits until editing is finished: following each key would work out a height from a
    // half-typed width.
    connect(WidthE, &QLineEdit::editingFinished, this, [this] { WidthEExit(); });
    connect(HeightE, &QLineEdit::editingFinished, this, [this] { HeightEExit(); });
  }
  connect(OKBtn, &QPushButton::clicked, this, [this] {
    if (OKBtnClick()) accept();
  });
  FixCaption();
  // GlyphIndBChange compares with this to know which style is being left.
  lastStyle_ = style;
  activating_ = false;
}

int TButtonDlg::GlyphStyle() const { return GlyphIndB->currentIndex(); }

// Switches a new plot item between a plot in the diagram and a button. The embedded plot takes the
// plot window's size; the button goes back to 75 by 25, the size ExecButtonDialog gives a new plot
// button.
void TButtonDlg::ModeChange() {
  const bool embedded = showPlotRB->isChecked();
  ButtonGroupBox->setVisible(!embedded);
  PlotGroupBox->setVisible(embedded);
  if (embedded) {
    SetWidthHeight();
  } else {
    WidthE->setText(QStringLiteral("75"));
    HeightE->setText(QStringLiteral("25"));
  }
}

// Turns the dialog into the one for a plot already in the diagram; to be called after construction
// and before exec. The mode is fixed, and the aspect ratio comes from the plot's own rectangle.
void TButtonDlg::ShowEmbedded(bool keepAspect) {
  {
    // ModeChange must not run here: it would replace the object's size in the boxes with the size
    // of the plot window. The other mode button is unchecked all the same.
    const QSignalBlocker quiet(showPlotRB);
    showPlotRB->setChecked(true);
  }
  showPlotRB->setEnabled(false);
  doLinkRB->setEnabled(false);
  ButtonGroupBox->setVisible(false);
  PlotGroupBox->setVisible(true);
  MaintainAspectCB->setChecked(keepAspect);
  const int width = Item.Bounds.Right - Item.Bounds.Left;
  // Height over width: 200 wide and 150 high give 0.75. With no width the ratio stays as it was.
  if (width > 0) AspectRatio = static_cast<double>(Item.Bounds.Bottom - Item.Bounds.Top) / width;
}

// Takes size and aspect ratio from the frame of the plot chosen. With nothing selected the index
// -1 counts as the first plot, and when there is no such plot the boxes stay.
void TButtonDlg::SetWidthHeight() {
  const int n = std::max(PlotNameList->currentIndex(), 0) + 1;
  const TPlotRec* plot = n <= Plots.Count() ? Plots.Plot(n) : nullptr;
  if (!plot) return;
  const int width = plot->FrameRight - plot->FrameLeft, height = plot->FrameBottom - plot->FrameTop;
  WidthE->setText(QString::number(width));
  HeightE->setText(QString::number(height));
  if (width > 0) AspectRatio = static_cast<double>(height) / width;
}

// Works only for an embedded plot with the aspect kept. With a ratio of 0.75 a width of 300 gives
// a height of 225; a half goes to the even number, so 37.5 becomes 38. Text that is no integer
// leaves the height alone.
void TButtonDlg::WidthEExit() {
  if (!showPlotRB->isChecked() || !MaintainAspectCB->isChecked()) return;
  bool ok = false;
  const int width = ParseInteger(TrimText(E(WidthE->text())), ok);
  // setText does not fire editingFinished, so the two size handlers do not set each other off.
  if (ok) HeightE->setText(QString::number(RoundHalfEvenToLong(width * AspectRatio)));
}

// The reverse of WidthEExit: with a ratio of 0.75 a height of 150 gives a width of 200. The ratio
// must be above 0, because it divides here.
void TButtonDlg::HeightEExit() {
  if (!showPlotRB->isChecked() || !MaintainAspectCB->isChecked() || AspectRatio <= 0) return;
  bool ok = false;
  const int height = ParseInteger(TrimText(E(HeightE->text())), ok);
  if (ok) WidthE->setText(QString::number(RoundHalfEvenToLong(height / AspectRatio)));
}

// Edit1 holds either the caption or the picture's file name, so its label follows the style. The
// icon list exists only in the link dialog, hence the test.
void TButtonDlg::FixCaption() {
  Label1->setText(GlyphStyle() == gsPicture ? QStringLiteral("Picture:") : QStringLiteral("Caption:"));
  if (ImageBox) ImageBox->setVisible(GlyphStyle() != gsPicture);
}

// Reacts to a new style; lastStyle_ still holds the old one until the last step.
void TButtonDlg::GlyphIndBChange() {
  FixCaption();
  const int style = GlyphStyle();
  if (style == gsPicture && !activating_ && RunningFrame()) {
    TFileRequest r;
    r.Title = QStringLiteral("Select the picture that will appear on the button");
    r.Filter = QStringLiteral("Bitmap files (*.bmp *.BMP);;JPEG files (*.jpg *.JPG);;PNG files (*.png *.PNG)");
    const QString f = RunningFrame()->ChooseOne(r);
    // After a cancelled choice the style stays on picture, and the text and size are not touched.
    if (!f.isEmpty()) {
      const QImage image(f);
      if (!image.isNull()) {
        // The button takes the picture's size in pixels. A file that cannot be read as an image
        // leaves the size, though its name is still entered.
        WidthE->setText(QString::number(image.width()));
        HeightE->setText(QString::number(image.height()));
      }
      Edit1->setText(f);
    }
  }
  // The box held a file name, which would otherwise become the caption.
  if (lastStyle_ == gsPicture && style != gsPicture) Edit1->clear();
  if (Item.Kind == dbLink) {
    if (style == gsTransparent) {
      HideB->setChecked(true);
      HideB->setVisible(false);
    } else {
      HideB->setVisible(true);
      // The mark was set by the transparent style and not by the user, so it goes with it. Between
      // the other styles the user's mark stays.
      if (lastStyle_ == gsTransparent) HideB->setChecked(false);
    }
  }
  lastStyle_ = style;
}

// The table list is shown for the table actions only. The uncertainty actions do not allow skipped
// confirmations, so the mark is cleared as well as disabled; going back to another action does not
// restore it.
void TButtonDlg::CalcActionClick(int action) {
  const bool table = action == caSolveTable || action == caMinMaxTable || action == caUncertaintyTable;
  TableIDBox->setVisible(table);
  const bool uncertainty = action == caUncertainty || action == caUncertaintyTable;
  SkipConfirmsCB->setEnabled(!uncertainty);
  if (uncertainty) SkipConfirmsCB->setChecked(false);
}

// Checks the four numbers and the name before Item is written, so a refusal leaves it whole. Then
// it stores the common fields, the fields of the kind, and last the bounds, which may need the new
// caption.
bool TButtonDlg::OKBtnClick() {
  int left = 0, top = 0, width = 0, height = 0;
  if (!ReadInteger(LeftE, 0, left) || !ReadInteger(TopE, 0, top) || !ReadInteger(WidthE, 0, width) ||
      !ReadInteger(HeightE, 0, height))
    return false;
  const uint8_t kind = Item.Kind;
  TItemBinding binding;
  if (kind != dbPlot &&
      !BindItemName(E(NameEdit->text()), false, kind == dbLoadInputs || kind == dbSaveInputs, binding))
    return Refuse(NameEdit);
  TDiagramButton& b = Item;
  const int style = GlyphStyle();
  // Picture and caption exclude each other. The constructor later knows a picture button by its
  // PictureFile, so that must be empty for any other style.
  if (style == gsPicture) {
    b.PictureFile = E(Edit1->text());
    b.Caption.clear();
  } else {
    b.PictureFile.clear();
    b.Caption = E(Edit1->text());
  }
  b.NoIcon = style == gsPlain || style == gsTransparent;
  b.Hidden = HideB->isChecked() || style == gsTransparent;
  switch (kind) {
    case dbCalculate:
      for (int a = 0; a < 6; ++a)
        if (Actions[static_cast<size_t>(a)]->isChecked()) b.Setting = static_cast<int16_t>(a);
      b.SkipConfirmations = SkipConfirmsCB->isChecked();
      // 0 means all tables; a missing selection counts as that.
      b.TableChoice = static_cast<int16_t>(std::max(TableIDBox->currentIndex(), 0));
      break;
    case dbLink: {
      // Link settings start at 1, so radio button 4 gives Setting 5.
      for (int a = 0; a < 6; ++a)
        if (LinkActions[static_cast<size_t>(a)]->isChecked()) b.Setting = static_cast<int16_t>(a + 1);
      static const char* patterns[] = {"*.LKT", "*.TXT", "*.CSV", "*.*"};
      switch (b.Setting) {
        case laExternal: b.Target = E(ExternalEdit->text()); break;
        case laDocument: b.Target = E(OpenKOVEdit->text()); break;
        case laDistributable: b.Target = std::to_string(DistribEdit->value()); break;
        // An empty list has index -1, which becomes 0, the main window.
        case laChildWindow: b.Target = std::to_string(std::max(ChildNameList->currentIndex(), 0)); break;
        case laMacro: b.Target = E(MacroInfoEdit->text()); break;
        case laLookup: b.Target = patterns[std::clamp(LookupFileCB->currentIndex(), 0, 3)]; break;
        default: break;
      }
      // What the user types here is the user's own: it starts without a question.
      NoteLinkTargetTyped(b.Target);
      // For a link the icon number also carries the style: a special value for transparent, -1 for
      // a picture, 0 for plain, and otherwise the icon chosen.
      b.Icon = style == gsTransparent ? TransparentIcon : style == gsPicture ? -1
               : style == gsPlain     ? 0
                                      : static_cast<int16_t>(ImageBox->currentIndex());
      break;
    }
    case dbPrint: b.Setting = PrintDialog->isChecked() ? 1 : 0; break;
    case dbHelp:
      // A name of blanks passes the test that enables OK, but it does not replace the old target.
      if (!TrimText(E(Edit2->text())).empty()) b.Target = E(Edit2->text());
      break;
    case dbPlot:
      // Back to plot numbers from 1; with nothing selected it is plot 1.
      b.Setting = static_cast<int16_t>(std::max(PlotNameList->currentIndex(), 0) + 1);
      // The caller reads this to decide between a button and an embedded plot, so it must be set
      // before the dialog closes.
      ButtonMode = doLinkRB->isChecked();
      MaintainAspect = !ButtonMode && MaintainAspectCB->isChecked();
      break;
    default: break;
  }
  // The smallest width that shows the caption, where the kind asks for it.
  if (style != gsPicture && ButtonMode && (kind == dbCalculate || kind == dbPrint || kind == dbPlot))
    width = std::max(width, SizeButtonCaption(b.Caption, kind == dbPlot && b.NoIcon));
  // Stored as edges, after the width may have grown: left 10 and width 75 give a right edge of 85.
  b.Bounds = {static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(left + width),
              static_cast<int16_t>(top + height)};
  if (binding.Left > 0) {
    b.XVar = static_cast<int16_t>(binding.Left);
    b.YVar = static_cast<int16_t>(binding.Top);
    b.NameVar = static_cast<int16_t>(binding.Hide);
    // In load and save buttons Setting holds the number of the file name variable, which takes the
    // name when a file is loaded or saved.
    if (binding.FileName > 0) b.Setting = static_cast<int16_t>(binding.FileName);
  }
  TellUnkeptDialogText(*this, "the diagram's texts");
  return true;
}

// ---------------------------------------------------------------------------
// The entries the editor calls

namespace {

// The test for a negative index comes first, as the cast would turn it into a huge number.
bool ValidIndex(size_t size, int index) { return index >= 0 && static_cast<size_t>(index) < size; }

// A point the editor gave for a new item, when it gave one.
bool HasPoint(QPoint at) { return at.x() > 0 || at.y() > 0; }

// The common end of each change made here: it marks the document unsaved and the diagram as not
// empty, brings the controls in line with the model and redraws the windows. It has to run after
// the model was changed.
void Changed(TDiagramForm& form) {
  Workspace.DocumentSaved = false;
  Diagram().Empty = false;
  form.Controls().Sync();
  TDiagramForm::InvalidateAllWindows();
}

// A new calculate or print button: made at once, without a dialog.
void MakeButtonWithoutDialog(TDiagramForm& form, uint8_t kind) {
  TDiagramModel& m = Diagram();
  // The backup is disposed of before the new item goes into the model.
  m.DisposeBackup();
  TDiagramButton b;
  b.Kind = kind;
  b.Level = static_cast<int16_t>(form.WindowLevel);
  b.NoIcon = 0;
  const int clientWidth = form.Surface()->width(), clientHeight = form.Surface()->height();
  if (kind == dbCalculate) {
    b.Caption = "Calculate";
    b.Setting = caSolve;
    // As wide as the caption needs and 25 high; the window's height is passed so that the place
    // can be chosen by it.
    b.Bounds = NewCalcButtonBounds(m, form.WindowLevel, SizeButtonCaption(b.Caption, false), 25, clientHeight);
  } else {
    int left = 10, top = 10;
    // PrintPlace is kept in the form's controls, so it lasts from one new print button to the
    // next. Its caption is read after this call.
    NewPrintButtonPlace(m, form.WindowLevel, clientWidth, clientHeight, form.Controls().PrintPlace, left, top);
    b.Caption = form.Controls().PrintPlace.Caption;
    const int width = SizeButtonCaption(b.Caption, false);
    b.Bounds = {static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(left + width),
                static_cast<int16_t>(top + 25)};
  }
  m.Buttons.push_back(b);
  Changed(form);
}

// An embedded plot of plot Plot over Bounds; its aspect is height / width.
void PlaceEmbeddedPlot(TDrawObjectRec& o, int plot, TSmallRect bounds, bool keepAspect) {
  // Also used to change an existing object, so it sets only what the dialog edits.
  o.ObjRect = bounds;
  o.LinkedPlot = static_cast<int16_t>(plot);
  // A linked plot uses this field for the aspect choice; ExecEmbeddedPlotDialog reads it back the
  // same way.
  o.SingleArrow = keepAspect ? 1 : 0;
  const int width = bounds.Right - bounds.Left;
  // 200 by 150 gives 0.75. A rectangle without width keeps the old scale, as it cannot be divided
  // by.
  if (width > 0) o.ObjScale = static_cast<float>(bounds.Bottom - bounds.Top) / static_cast<float>(width);
}

// The plot shown in the diagram: a picture object on the window's level,
// its rectangle also its saved rectangle. Its first picture is made as
// every refresh of the embedded plots makes it.
void AddEmbeddedPlot(TDiagramForm& form, int plot, TSmallRect bounds, bool keepAspect) {
  TDiagramObject o;
  o.Rec.Kind = ObjectPicture;
  PlaceEmbeddedPlot(o.Rec, plot, bounds, keepAspect);
  o.Rec.PrintRect = bounds;
  o.SetLevel(static_cast<int16_t>(form.WindowLevel));
  Diagram().Objects().push_back(o);
  // The object must already be in the list, for the refresh goes over the diagram's plots.
  UpdateDiagPlots();
}

}  // namespace

// Opens the dialog for button index, or for a new one of the given kind when index is outside the
// list. Movies go to their own dialog, and new calculate and print buttons are made without one.
// It returns true only when the diagram changed. For an existing button the kind comes from the
// record, not from the argument.
bool ExecButtonDialog(TDiagramForm& form, int index, uint8_t kind, QPoint at) {
  if (kind == dbMovie) return ExecAviDialog(form, index);
  TDiagramModel& m = Diagram();
  const bool isNew = !ValidIndex(m.Buttons.size(), index);
  if (isNew && (kind == dbCalculate || kind == dbPrint)) {
    MakeButtonWithoutDialog(form, kind);
    return true;
  }
  TDiagramButton item;
  if (isNew) {
    item.Kind = kind;
    item.Level = static_cast<int16_t>(form.WindowLevel);
    item.NoIcon = 0;
    item.Icon = kind == dbLink ? 2 : 0;
    // Without a point from the editor the item starts at 10, 10.
    const int left = HasPoint(at) ? at.x() : 10, top = HasPoint(at) ? at.y() : 10;
    const int width = kind == dbLink ? 60 : kind == dbPlot ? 75 : 70;
    item.Bounds = {static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(left + width),
                   static_cast<int16_t>(top + 25)};
    item.Caption = kind == dbHelp ? "Help" : kind == dbSaveInputs ? "Save" : kind == dbLoadInputs ? "Load" : "";
    // With no plot there is nothing to show or link to, so no dialog opens.
    if (kind == dbPlot && Plots.Count() == 0) return false;
  } else {
    item = m.Buttons[static_cast<size_t>(index)];
    // Calculate and print buttons are not edited in a distributable program.
    if (Run.DistributableMode && (item.Kind == dbCalculate || item.Kind == dbPrint)) return false;
  }
  TButtonDlg dialog(item, isNew, &form);
  const int result = dialog.exec();
  // Cleared after each exec, for the load and save kinds as well, though their dialog does not set
  // it.
  Commands.Frame.DialogActive = false;
  if (result == mrDeleteItem && !isNew) {
    m.Buttons.erase(m.Buttons.begin() + index);
    Changed(form);
    return true;
  }
  // Cancel ends here, and the model has not been touched.
  if (result != QDialog::Accepted) return false;
  // The user chose the plot itself rather than a button: it becomes a drawing object and nothing
  // is added to the button list.
  if (isNew && kind == dbPlot && !dialog.ButtonMode) {
    m.DisposeBackup();
    AddEmbeddedPlot(form, dialog.Item.Setting, dialog.Item.Bounds, dialog.MaintainAspect);
    Changed(form);
    return true;
  }
  if (isNew) {
    // Done only once OK is given, so a cancelled new item leaves the backup alone.
    m.DisposeBackup();
    // A link button is at least as wide as a plain push button.
    if (kind == dbLink && dialog.Item.PictureFile.empty() && dialog.Item.Bounds.Right - dialog.Item.Bounds.Left < 75)
      dialog.Item.Bounds.Right = static_cast<int16_t>(dialog.Item.Bounds.Left + 75);
    m.Buttons.push_back(dialog.Item);
  } else {
    m.Buttons[static_cast<size_t>(index)] = dialog.Item;
  }
  Changed(form);
  return true;
}

// Edits a plot that stands in the diagram as a drawing object. Only picture objects linked to a
// plot are accepted; others give false without a dialog.
bool ExecEmbeddedPlotDialog(TDiagramForm& form, int index) {
  TDiagramModel& m = Diagram();
  if (!ValidIndex(m.Objects().size(), index)) return false;
  const TDrawObjectRec& rec = m.Objects()[static_cast<size_t>(index)].Rec;
  if (rec.Kind != ObjectPicture || rec.LinkedPlot < 1) return false;
  TDiagramButton item;
  item.Kind = dbPlot;
  item.Level = static_cast<int16_t>(form.WindowLevel);
  item.Setting = rec.LinkedPlot;
  item.Bounds = rec.ObjRect;
  // Passed as an existing item, so Delete is offered.
  TButtonDlg dialog(item, false, &form);
  dialog.ShowEmbedded(rec.SingleArrow != 0);
  const int result = dialog.exec();
  Commands.Frame.DialogActive = false;
  if (result == mrDeleteItem) {
    m.Objects().erase(m.Objects().begin() + index);
    Changed(form);
    return true;
  }
  if (result != QDialog::Accepted) return false;
  // Looked up again after the dialog, so as not to rely on a reference taken before it ran.
  TDrawObjectRec& o = m.Objects()[static_cast<size_t>(index)].Rec;
  // The old rectangle is saved before PlaceEmbeddedPlot overwrites it; in the other order both
  // would hold the new one.
  o.PrintRect = o.ObjRect;
  PlaceEmbeddedPlot(o, dialog.Item.Setting, dialog.Item.Bounds, dialog.MaintainAspect);
  // The picture has to be made again for the new plot or size before Changed redraws.
  UpdateDiagPlots();
  Changed(form);
  return true;
}

namespace {

// The dialog of a check box or radio group of List: a new one (Index outside
// the list) placed at At when the editor gave a point, or the item Index,
// which Delete removes.
template <class TDlg, class TItem>
bool ExecChoiceDialog(TDiagramForm& form, std::vector<TItem>& list, int index, QPoint at) {
  // Works for any item type with Level, Left and Top, and any dialog with a public Item that ends
  // with mrDeleteItem for Delete. Both choice dialogs meet this.
  const bool isNew = !ValidIndex(list.size(), index);
  TItem item;
  if (isNew) {
    // A new item belongs to the window it was made in.
    item.Level = static_cast<int16_t>(form.WindowLevel);
    // Without a point the item keeps the position of its default record.
    if (HasPoint(at)) {
      item.Left = static_cast<int16_t>(at.x());
      item.Top = static_cast<int16_t>(at.y());
    }
  } else {
    item = list[static_cast<size_t>(index)];
  }
  // The dialog has its own copy, so the list is not touched while it is open.
  TDlg dialog(item, isNew, &form);
  const int result = dialog.exec();
  Commands.Frame.DialogActive = false;
  if (result == mrDeleteItem && !isNew) {
    list.erase(list.begin() + index);
    Changed(form);
    return true;
  }
  if (result != QDialog::Accepted) return false;
  // A new item goes to the end, so the indexes of the others stay; an edited one keeps its place.
  if (isNew) list.push_back(dialog.Item);
  else list[static_cast<size_t>(index)] = dialog.Item;
  Changed(form);
  return true;
}

}  // namespace

bool ExecCheckBoxDialog(TDiagramForm& form, int index, QPoint at) {
  return ExecChoiceDialog<TCheckBoxDlg>(form, Diagram().CheckBoxes, index, at);
}

bool ExecRadioGroupDialog(TDiagramForm& form, int index, QPoint at) {
  return ExecChoiceDialog<TRadioDlg>(form, Diagram().RadioGroups, index, at);
}

}  // namespace kov
