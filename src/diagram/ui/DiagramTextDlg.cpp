/*
 * Runs the dialog that adds, changes or deletes the text items of a diagram, singly or several
 * selected ones together. A new item is put into the model as soon as the dialog opens, and the
 * dialog knows its item by the index edited_ in the model's list. LoadItem fills the controls from
 * the record, Fields reads them back, and Commit passes that reading on to be checked and stored.
 * Some handlers write into the record before OK, so Cancel puts back the list copied at opening.
 * ExecTextItemDialog wraps the whole run, and the functions at the end stage these windows with
 * sample content.
 */
#include "diagram/ui/DiagramTextDlg.h"
#include "core/ui/ColourDialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>

#include "core/DrawingCodes.h"
#include "core/Globals.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/Records.h"
#include "core/RunState.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "core/ui/TestSeams.h"
#include "diagram/DiagramDropDowns.h"
#include "diagram/DiagramRichText.h"
#include "diagram/ui/DiagramActions.h"
#include "diagram/ui/DiagramForm.h"
#include "diagram/ui/DiagramEditor.h"
#include "diagram/ui/DiagramFormattedText.h"
#include "diagram/ui/DiagramTestSeams.h"
#include "core/ui/UnkeptText.h"
#include "platform/TextCodec.h"
#include "plot/ui/SmallPlotDialogs.h"

namespace kov {

namespace {

// The place in this list is the item's font code: LoadItem sets the box by it and Fields returns
// the box's index. The order must therefore stay; code 2 is Times New Roman.
const char* const FontNames[] = {"Default", "Arial", "Times New Roman", "Courier New",
                                 "Symbol", "Century SchoolBk", "Bookman Old Style", "MS Sans Serif"};

TProblemRec* Main() { return Workspace.MainProblem; }

// The colour goes into the style sheet as six hex digits padded with zeros, so 0x0000FF gives
// #0000ff. The mask drops higher bits, which would make the number longer than six digits.
void PaintPanel(QPushButton* b, uint32_t rgb) {
  b->setStyleSheet(QStringLiteral("background-color: #%1; border: 1px solid gray;")
                       .arg(static_cast<uint>(rgb & 0xFFFFFF), 6, 16, QLatin1Char('0')));
}

}  // namespace

namespace {

// The name of a new string variable; empty when cancelled.
std::string AskStringVariableName() {
  bool ok = false;
  const QString name = QInputDialog::getText(nullptr, QStringLiteral("New String Variable"),
                                             QStringLiteral("Enter string variable name"), QLineEdit::Normal,
                                             QString(), &ok);
  if (ok) TellUnkeptText(name, "the diagram's texts");
  // Cancel and OK on an empty box both come out as an empty string.
  return ok ? ToEngineText(name) : std::string();
}

// When the chooser is cancelled it gives an invalid colour, and rgb keeps its old value.
bool ChooseColor(uint32_t& rgb) {
  const auto& seam = DiagramTestSeams().ChooseDiagramTextColor;
  if (seam) return seam(rgb);
  const QColor c = ChooseColour(QColor::fromRgb(rgb), nullptr);
  if (!c.isValid()) return false;
  // QColor::rgb sets the top byte to the alpha value, 0xFF for a solid colour; the mask keeps just
  // the 24 colour bits.
  rgb = c.rgb() & 0xFFFFFF;
  return true;
}

}  // namespace

// An index outside the list, such as -1, asks for a new item. The order of the last calls matters:
// the controls must exist before Activate loads them, and the backup must be taken before
// Activate, which may already add an item to the model.
TDiagTextDlg::TDiagTextDlg(TDiagramForm& owner, int index, QPoint at)
    : TDlgForm(&owner), owner_(owner), level_(owner.WindowLevel), edited_(index) {
  setObjectName(QStringLiteral("DiagTextDlg"));
  setWindowTitle(QStringLiteral("Add Diagram Text Item"));
  HelpContext = 245;
  QFont f = font();
  f.setBold(true);
  setFont(f);
  BuildControls();
  // The whole dialog can be undone in the diagram.
  Model().MakeBackup();
  Activate(at);
}

TDiagTextDlg::~TDiagTextDlg() = default;

TDiagramModel& TDiagTextDlg::Model() const { return owner_.Model(); }

// Looks the record up afresh on each call, since records can move when the list grows or shrinks
// and a kept pointer would then be stale. Null when edited_ is -1 or past the end, so callers test
// the result wherever the item may be gone.
TDiagramTextRec* TDiagTextDlg::EditedItem() {
  auto& texts = Model().Texts;
  return edited_ >= 0 && edited_ < static_cast<int>(texts.size()) ? &texts[static_cast<size_t>(edited_)] : nullptr;
}

// Makes the controls, lays them out and connects them last, so that the starting values set here
// run no handler. Which of the controls show is settled later, by Activate and ShowKind.
void TDiagTextDlg::BuildControls() {
  auto* typeBox = new QGroupBox(QStringLiteral("Type"), this);
  TextRB = new QRadioButton(QStringLiteral("Text"), typeBox);
  FormattedTextRB = new QRadioButton(QStringLiteral("Formatted text"), typeBox);
  InputRB = new QRadioButton(QStringLiteral("Input variable"), typeBox);
  OutputRB = new QRadioButton(QStringLiteral("Output variable"), typeBox);
  auto* typeLayout = new QHBoxLayout(typeBox);
  for (QRadioButton* b : {TextRB, FormattedTextRB, InputRB, OutputRB}) typeLayout->addWidget(b);

  ObjectNameGroup = new QGroupBox(QStringLiteral("Name"), this);
  NameEdit = new QLineEdit(ObjectNameGroup);
  NameEdit->setMaxLength(MaxObjectName);
  auto* nameLayout = new QVBoxLayout(ObjectNameGroup);
  nameLayout->addWidget(NameEdit);
  ObjectNameGroup->hide();

  textL = new QLabel(QStringLiteral("Text"), this);
  TextEdit = new QLineEdit(QStringLiteral("New Text"), this);
  TextEdit->setMaxLength(255);
  TextFormatBox = new QGroupBox(this);
  SubscriptB = new QToolButton(TextFormatBox);
  SubscriptB->setText(QStringLiteral("x\u2082"));
  SubscriptB->setToolTip(QStringLiteral("subscript"));
  SuperscriptB = new QToolButton(TextFormatBox);
  SuperscriptB->setText(QStringLiteral("x\u00B2"));
  SuperscriptB->setToolTip(QStringLiteral("superscript"));
  Symbol1B = new QToolButton(TextFormatBox);
  Symbol1B->setText(QStringLiteral("\u03B4 \u03C9 \u03B8"));
  Symbol1B->setToolTip(QStringLiteral("lowercase Greek letters"));
  Symbol2B = new QToolButton(TextFormatBox);
  Symbol2B->setText(QStringLiteral("\u0394 \u03A9 \u0398"));
  Symbol2B->setToolTip(QStringLiteral("uppercase Greek letters"));
  Symbol3B = new QToolButton(TextFormatBox);
  Symbol3B->setText(QString(QChar(static_cast<char16_t>(SymbolCharToUnicode(165)))) + QLatin1Char(' ') +
                    QChar(static_cast<char16_t>(SymbolCharToUnicode(182))) + QLatin1Char(' ') +
                    QChar(static_cast<char16_t>(SymbolCharToUnicode(171))));
  Symbol3B->setToolTip(QStringLiteral("useful symbols"));
  auto* markup = new QHBoxLayout(TextFormatBox);
  markup->setContentsMargins(2, 2, 2, 2);
  for (QToolButton* b : {SubscriptB, SuperscriptB, Symbol1B, Symbol2B, Symbol3B}) markup->addWidget(b);
  // The symbol grids: 6 columns, 4 rows.
  int page = 1;
  for (QToolButton* b : {Symbol1B, Symbol2B, Symbol3B}) {
    auto* menu = new QMenu(b);
    auto* grid = new QWidget(menu);
    auto* g = new QGridLayout(grid);
    g->setSpacing(1);
    for (int cell = 1; cell <= 24; ++cell) {
      auto* c = new QToolButton(grid);
      const char ch = SymbolGridCharacter(page, cell);
      // The cast to unsigned char keeps codes above 127 from turning negative where char is
      // signed.
      QString label(QChar(static_cast<char16_t>(SymbolCharToUnicode(static_cast<unsigned char>(ch)))));
      // The last three cells of page 3 are labelled with a C and a combining mark: a dot above for
      // 22, a bar for 23 and a circumflex for 24.
      if (page == 3 && cell >= 22) label = QStringLiteral("C") + QChar(cell == 22 ? 0x0307 : cell == 23 ? 0x0304 : 0x0302);
      c->setText(label);
      c->setAutoRaise(true);
      // Cells count from 1, rows and columns from 0: cell 8 goes to row 7 / 6 = 1, column 7 % 6 =
      // 1, and cell 24 to row 3, column 5.
      g->addWidget(c, (cell - 1) / 6, (cell - 1) % 6);
      // Page and cell are captured by value because both loops count on. The menu is closed by
      // hand, since a click on a widget inside a QWidgetAction does not close it.
      connect(c, &QToolButton::clicked, this, [this, menu, page, cell] {
        menu->close();
        InsertSymbol(page, cell);
      });
    }
    auto* action = new QWidgetAction(menu);
    action->setDefaultWidget(grid);
    menu->addAction(action);
    b->setMenu(menu);
    // A press opens the grid at once, so the three symbol buttons need no click handler of their
    // own.
    b->setPopupMode(QToolButton::InstantPopup);
    ++page;
  }

  aRichEdit = new TFormattedTextEdit(this);
  aRichEdit->setMinimumHeight(160);
  aRichEdit->hide();

  VariableList = new QGroupBox(QStringLiteral("Select input variable"), this);
  ListBox1 = new QListWidget(VariableList);
  ListBox1->setMinimumHeight(120);
  HideArrayVarsCB = new QCheckBox(QStringLiteral("Hide array variables"), VariableList);
  ShowVarNameB = new QCheckBox(QStringLiteral("Include variable name"), VariableList);
  ShowUnitsB = new QCheckBox(QStringLiteral("Include units"), VariableList);
  EditButton = new QPushButton(QStringLiteral("Edit"), VariableList);
  DrawSubsB = new QCheckBox(QStringLiteral("Format display"), VariableList);
  TabLabel = new QLabel(QStringLiteral("Tab order"), VariableList);
  TabEdit = new QSpinBox(VariableList);
  TabEdit->setRange(0, 9999);
  auto* listLayout = new QGridLayout(VariableList);
  listLayout->addWidget(ListBox1, 0, 0, 6, 1);
  listLayout->addWidget(HideArrayVarsCB, 0, 1);
  listLayout->addWidget(ShowVarNameB, 1, 1);
  listLayout->addWidget(ShowUnitsB, 2, 1);
  auto* edit = new QHBoxLayout;
  edit->addWidget(EditButton);
  edit->addWidget(DrawSubsB);
  listLayout->addLayout(edit, 3, 1);
  auto* tab = new QHBoxLayout;
  tab->addWidget(TabLabel);
  tab->addWidget(TabEdit);
  listLayout->addLayout(tab, 4, 1);

  FontGroup = new QGroupBox(this);
  SFontBox = new QComboBox(FontGroup);
  for (const char* n : FontNames) SFontBox->addItem(QString::fromLatin1(n));
  SizeV = new QLineEdit(QStringLiteral("10"), FontGroup);
  SizeV->setMaximumWidth(40);
  TextColorBox = new QPushButton(FontGroup);
  TextColorBox->setFixedSize(40, 20);
  FillColorBox = new QPushButton(FontGroup);
  FillColorBox->setFixedSize(40, 20);
  OpaqueBox = new QCheckBox(QStringLiteral("Background"), FontGroup);
  FrameBox = new QCheckBox(QStringLiteral("Frame text"), FontGroup);
  HideB = new QCheckBox(QStringLiteral("Hide"), FontGroup);
  MovableB = new QCheckBox(QStringLiteral("Movable"), FontGroup);
  BoldBox = new QCheckBox(QStringLiteral("Bold"), FontGroup);
  ItalicBox = new QCheckBox(QStringLiteral("Italic"), FontGroup);
  UnderlineBox = new QCheckBox(QStringLiteral("Underline"), FontGroup);
  // Radio buttons exclude each other within one parent; this box keeps the pair apart from the
  // four type buttons, which have their own.
  Orientation = new QGroupBox(FontGroup);
  HorizontalB = new QRadioButton(QStringLiteral("Horizontal"), Orientation);
  VerticalB = new QRadioButton(QStringLiteral("Vertical"), Orientation);
  HorizontalB->setChecked(true);
  auto* orientation = new QVBoxLayout(Orientation);
  orientation->addWidget(HorizontalB);
  orientation->addWidget(VerticalB);
  auto* fontLayout = new QGridLayout(FontGroup);
  fontLayout->addWidget(new QLabel(QStringLiteral("Font"), FontGroup), 0, 0);
  fontLayout->addWidget(SFontBox, 0, 1);
  fontLayout->addWidget(new QLabel(QStringLiteral("Size"), FontGroup), 0, 2);
  fontLayout->addWidget(SizeV, 0, 3);
  fontLayout->addWidget(new QLabel(QStringLiteral("Color"), FontGroup), 1, 0);
  fontLayout->addWidget(TextColorBox, 1, 1);
  fontLayout->addWidget(OpaqueBox, 1, 2);
  fontLayout->addWidget(FillColorBox, 1, 3);
  fontLayout->addWidget(BoldBox, 2, 0);
  fontLayout->addWidget(ItalicBox, 2, 1);
  fontLayout->addWidget(UnderlineBox, 2, 2);
  fontLayout->addWidget(FrameBox, 3, 0);
  fontLayout->addWidget(HideB, 3, 1);
  fontLayout->addWidget(MovableB, 3, 2);
  fontLayout->addWidget(Orientation, 0, 4, 4, 1);

  PositionBox = new QGroupBox(QStringLiteral("Location (pixels)"), this);
  LeftEdit = new QLineEdit(PositionBox);
  TopEdit = new QLineEdit(PositionBox);
  LeftEdit->setMaxLength(6);
  TopEdit->setMaxLength(6);
  LeftNameL = new QLabel(QStringLiteral("Left"), PositionBox);
  TopNameL = new QLabel(QStringLiteral("Top"), PositionBox);
  ColorNameL = new QLabel(QStringLiteral("Color"), PositionBox);
  HideNameL = new QLabel(QStringLiteral("Hide"), PositionBox);
  auto* position = new QHBoxLayout(PositionBox);
  position->addWidget(LeftNameL);
  position->addWidget(LeftEdit);
  position->addWidget(TopNameL);
  position->addWidget(TopEdit);
  position->addWidget(ColorNameL);
  position->addWidget(HideNameL);

  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  DeleteBtn = new QPushButton(QStringLiteral("Delete"), this);
  Apply = new QPushButton(QStringLiteral("Apply"), this);
  OKBtn->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  buttons->addWidget(DeleteBtn);
  buttons->addWidget(Apply);
  buttons->addStretch();

  auto* top = new QHBoxLayout;
  top->addWidget(typeBox);
  top->addWidget(ObjectNameGroup);
  auto* text = new QHBoxLayout;
  text->addWidget(textL);
  text->addWidget(TextEdit, 1);
  text->addWidget(TextFormatBox);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(text);
  layout->addWidget(aRichEdit);
  layout->addWidget(VariableList);
  layout->addWidget(FontGroup);
  layout->addWidget(PositionBox);
  layout->addLayout(buttons);

  // The buttons' handlers hang on clicked, which setChecked does not send. Code that checks a
  // button must therefore call the handler itself where its effect is wanted, as LoadItem does.
  connect(TextRB, &QRadioButton::clicked, this, &TDiagTextDlg::TextRBClick);
  connect(FormattedTextRB, &QRadioButton::clicked, this, &TDiagTextDlg::FormattedTextRBClick);
  connect(InputRB, &QRadioButton::clicked, this, &TDiagTextDlg::InputRBClick);
  connect(OutputRB, &QRadioButton::clicked, this, &TDiagTextDlg::OutputRBClick);
  connect(ListBox1, &QListWidget::itemClicked, this, &TDiagTextDlg::ListBox1Click);
  connect(HideArrayVarsCB, &QCheckBox::clicked, this, &TDiagTextDlg::HideArrayVarsCBClick);
  connect(ShowUnitsB, &QCheckBox::clicked, this, &TDiagTextDlg::ShowUnitsBClick);
  connect(EditButton, &QPushButton::clicked, this, &TDiagTextDlg::EditButtonClick);
  connect(SizeV, &QLineEdit::editingFinished, this, &TDiagTextDlg::SizeVExit);
  connect(OpaqueBox, &QCheckBox::clicked, this, &TDiagTextDlg::OpaqueBoxClick);
  connect(NameEdit, &QLineEdit::textChanged, this, &TDiagTextDlg::NameEditChange);
  // Typing shows that the item started by Apply is wanted; while the flag stays set, Commit throws
  // that item away. Unlike clicked, textChanged is also sent when code sets the text.
  connect(TextEdit, &QLineEdit::textChanged, this, [this] { UnchangedSinceApply = false; });
  connect(TextColorBox, &QPushButton::clicked, this, &TDiagTextDlg::TextColorBoxClick);
  connect(FillColorBox, &QPushButton::clicked, this, &TDiagTextDlg::FillColorBoxClick);
  connect(SubscriptB, &QToolButton::clicked, this, &TDiagTextDlg::SubscriptBClick);
  connect(SuperscriptB, &QToolButton::clicked, this, &TDiagTextDlg::SuperscriptBClick);
  connect(OKBtn, &QPushButton::clicked, this, &TDiagTextDlg::OKBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &TDiagTextDlg::CancelBtnClick);
  connect(DeleteBtn, &QPushButton::clicked, this, &TDiagTextDlg::DeleteBtnClick);
  connect(Apply, &QPushButton::clicked, this, &TDiagTextDlg::ApplyClick);
}

// Sets the dialog up for one of three cases: two or more selected items on this level, a new item,
// or the existing item at edited_. The point is used for a new item, and a negative coordinate
// leaves it where NewText put it.
void TDiagTextDlg::Activate(QPoint at) {
  TDiagramModel& m = Model();
  // The copy is taken before a new item is added, so that putting it back on Cancel removes that
  // item too.
  textBackup_ = m.Texts;
  FormattedTextRB->setEnabled(false);
  HideArrayVarsCB->setChecked(false);
  // When the given item is not itself selected, the controls are loaded from a selected one. The
  // loop does not stop at the first match, so the last selected item of the level is taken.
  if (m.SelectedTextCount(static_cast<int16_t>(level_)) >= 2) {
    // Several items: their common look only.
    if (!EditedItem() || !EditedItem()->Selected)
      for (size_t k = 0; k < m.Texts.size(); ++k)
        if (m.Texts[k].Selected && m.Texts[k].Level == level_) edited_ = static_cast<int>(k);
    setWindowTitle(QStringLiteral("Change Selected Diagram Text Items"));
    LoadItem();
    // LoadItem shows the controls of the item's kind, so the hiding has to follow it. The type box
    // has no member of its own and is reached as the parent of TextRB.
    for (QWidget* w : std::initializer_list<QWidget*>{TextRB->parentWidget(), PositionBox, Apply, textL, TabLabel,
                                                      TabEdit, TextFormatBox, VariableList, ObjectNameGroup,
                                                      TextEdit, DeleteBtn, EditButton, DrawSubsB, aRichEdit})
      w->hide();
    Orientation->setEnabled(false);
    ApplyAllowed = false;
    MultiEdit = true;
    // The controls as they were loaded. Commit passes this on beside the final reading, and the
    // two together tell which settings the person changed.
    loaded_ = Fields();
    adjustSize();
    return;
  }
  MultiEdit = false;
  ObjectNameGroup->show();
  ApplyAllowed = true;
  UnchangedSinceApply = false;
  if (!EditedItem()) {
    IsNewItem = true;
    // The item joins the model right away, so the handlers and Commit can treat it like one that
    // was there before.
    TDiagramTextRec& item = m.NewText("new text", dkText, static_cast<int16_t>(level_));
    if (at.x() >= 0 && at.y() >= 0) {
      item.Bounds.Left = static_cast<int16_t>(at.x());
      item.Bounds.Top = static_cast<int16_t>(at.y());
    }
    // The new item is the last of the list: with 5 items before, the size is now 6 and edited_
    // becomes 5.
    edited_ = static_cast<int>(m.Texts.size()) - 1;
    DeleteBtn->hide();
    Apply->show();
    // The choice is open for a new item alone, because on OK a formatted text replaces the text
    // item by an object of another list.
    FormattedTextRB->setEnabled(true);
  } else {
    IsNewItem = false;
    setWindowTitle(QStringLiteral("Modify Diagram Text Item"));
    Apply->hide();
    DeleteBtn->show();
  }
  const TProblemRec* main = Main();
  const bool noVariables = !main || main->Model.DisplayCount == 0;
  // With no variables to show, the item is turned into plain text before it is loaded. Input stays
  // enabled all the same, since its list can offer an entry that makes a new string variable; an
  // output needs a variable that exists.
  if (noVariables) EditedItem()->Kind = dkText;
  InputRB->setEnabled(true);
  OutputRB->setEnabled(!noVariables);
  LoadItem();
  SetStringList();
  loaded_ = Fields();
}

// Fills the controls from the record by way of LoadTextItemFields. The click handler of the kind
// runs before the list entry, the orientation and the tab order are set, because it rebuilds the
// list and may reset the other two.
void TDiagTextDlg::LoadItem() {
  TDiagramTextRec* item = EditedItem();
  if (!item) return;
  const TTextItemFields f = LoadTextItemFields(*item, IsNewItem, Main());
  LeftEdit->setText(QString::fromStdString(f.LeftText));
  TopEdit->setText(QString::fromStdString(f.TopText));
  // A new item's name box stays empty, and the common look of several items has no name.
  if (!MultiEdit && !IsNewItem) NameEdit->setText(FromEngineText(f.ObjectName));
  SetTextColor(f.TextColor);
  SetFillColor(f.FillColor);
  SizeV->setText(QString::fromStdString(f.SizeText));
  // A code outside the list is held to its ends: with 8 names, 12 selects row 7 and -1 selects row
  // 0.
  SFontBox->setCurrentIndex(std::clamp(f.FontCode, 0, SFontBox->count() - 1));
  BoldBox->setChecked(f.Bold);
  ItalicBox->setChecked(f.Italic);
  UnderlineBox->setChecked(f.Underline);
  OpaqueBox->setChecked(f.Background);
  FrameBox->setChecked(f.Framed);
  HideB->setChecked(f.Hidden);
  MovableB->setChecked(f.Movable);
  DrawSubsB->setChecked(f.FormatDisplay);
  if (f.Kind == dkText) {
    TextRBClick();
    TextEdit->setText(FromEngineText(f.Text));
    (f.Vertical ? VerticalB : HorizontalB)->setChecked(true);
    // A plain text has no use for these two; they are ticked so that a switch to a variable starts
    // with its name and units included.
    ShowUnitsB->setChecked(true);
    ShowVarNameB->setChecked(true);
    TabEdit->setValue(0);
    return;
  }
  if (f.Kind == dkInput) InputRB->setChecked(true), InputRBClick();
  else OutputRB->setChecked(true), OutputRBClick();
  SelectEntry(f.VarIndex);
  ShowUnitsB->setChecked(f.ShowUnits);
  ShowVarNameB->setChecked(f.ShowName);
  // The tab position at loading goes to ApplyTextItemFields together with the one in the box at
  // OK. An item loaded as an output has none and keeps -1.
  SavedTabPosition = -1;
  if (f.Kind == dkInput) {
    TabEdit->setValue(InputTabPosition());
    SavedTabPosition = TabEdit->value();
  }
  // Comes after ShowUnitsB is set, because for a string input that tick decides whether the Edit
  // button shows.
  SetStringList();
}

// Reads the controls without judging them. Size and place stay text, so that a bad entry can be
// refused later and Commit can lead the person back to the box at fault.
TTextItemFields TDiagTextDlg::Fields() const {
  TTextItemFields f;
  f.Kind = kind_;
  f.Text = ToEngineText(TextEdit->text());
  const QListWidgetItem* entry = ListBox1->currentItem();
  // In a Qt list the current row need not be selected, so both are asked for; 0 stands for no
  // variable.
  f.VarIndex = entry && entry->isSelected() ? entry->data(Qt::UserRole).toInt() : 0;
  f.ShowName = ShowVarNameB->isChecked();
  f.ShowUnits = ShowUnitsB->isChecked();
  f.FormatDisplay = DrawSubsB->isChecked();
  f.TabPosition = kind_ == dkInput ? TabEdit->value() : 0;
  f.FontCode = SFontBox->currentIndex();
  f.SizeText = ToEngineText(SizeV->text());
  f.TextColor = textColor_;
  f.FillColor = fillColor_;
  f.Background = OpaqueBox->isChecked();
  f.Framed = FrameBox->isChecked();
  f.Hidden = HideB->isChecked();
  f.Movable = MovableB->isChecked();
  f.Bold = BoldBox->isChecked();
  f.Italic = ItalicBox->isChecked();
  f.Underline = UnderlineBox->isChecked();
  f.Vertical = VerticalB->isChecked();
  f.LeftText = ToEngineText(LeftEdit->text());
  f.TopText = ToEngineText(TopEdit->text());
  // isVisibleTo asks whether the group would show once the dialog does. Plain isVisible would be
  // false during Activate, when the dialog is not on the screen yet, and the name would be missing
  // from loaded_.
  f.ObjectName = ObjectNameGroup->isVisibleTo(this) ? ToEngineText(NameEdit->text()) : std::string();
  return f;
}

// The member is what Fields returns and the button merely shows it, so a colour has to be set
// through here to keep the two equal. The same holds for SetFillColor.
void TDiagTextDlg::SetTextColor(uint32_t rgb) {
  textColor_ = rgb & 0xFFFFFF;
  PaintPanel(TextColorBox, textColor_);
}

void TDiagTextDlg::SetFillColor(uint32_t rgb) {
  fillColor_ = rgb & 0xFFFFFF;
  PaintPanel(FillColorBox, fillColor_);
}

// Records the kind and shows the controls that belong to it. An output, for example, gets the
// variable list and the font group but neither the text line nor the tab order.
void TDiagTextDlg::ShowKind(int kind) {
  kind_ = kind;
  const bool text = kind == dkText, valued = kind == dkInput || kind == dkOutput, formatted = kind == tdFormattedText;
  aRichEdit->setVisible(formatted);
  VariableList->setVisible(valued);
  TextFormatBox->setVisible(text);
  textL->setVisible(text);
  TextEdit->setVisible(text);
  FontGroup->setVisible(!formatted);
  PositionBox->setVisible(!formatted);
  ObjectNameGroup->setVisible(!formatted && !MultiEdit);
  Orientation->setEnabled(text);
  // Vertical is for plain text only; going back to horizontal keeps Fields from reporting it for
  // another kind.
  if (!text) HorizontalB->setChecked(true);
  const bool tabbed = kind == dkInput;
  TabLabel->setVisible(tabbed);
  TabEdit->setVisible(tabbed);
  // Clears a position left from an input; InputRBClick works it out again on the way back.
  if (!tabbed) TabEdit->setValue(0);
  Apply->setVisible(ApplyAllowed && !formatted);
}

void TDiagTextDlg::TextRBClick() {
  // Needed when LoadItem calls the handler directly, as no click has then checked the button.
  TextRB->setChecked(true);
  ShowKind(dkText);
  TextEdit->setFocus();
}

void TDiagTextDlg::FormattedTextRBClick() {
  FormattedTextRB->setChecked(true);
  // The template is loaded just on entering this kind with an empty editor, so text typed earlier
  // survives a look at another kind.
  if (kind_ != tdFormattedText && aRichEdit->document()->isEmpty())
    aRichEdit->LoadTemplate(NewFormattedTextTemplate());
  ShowKind(tdFormattedText);
  aRichEdit->setFocus();
}

// Finds the row by the variable index stored with the entry. For 0, or an index not in the list
// (an array variable now hidden, say), both the current row and the selection are cleared, since
// Fields looks at both.
void TDiagTextDlg::SelectEntry(int varIndex) {
  for (int i = 0; i < ListBox1->count(); ++i)
    if (ListBox1->item(i)->data(Qt::UserRole).toInt() == varIndex && varIndex != 0) {
      ListBox1->setCurrentRow(i);
      ListBox1->item(i)->setSelected(true);
      return;
    }
  ListBox1->setCurrentRow(-1);
  ListBox1->clearSelection();
}

void TDiagTextDlg::InputRBClick() {
  InputRB->setChecked(true);
  // Has to be read before FillList clears the list: the entry selected now, or else the variable
  // stored in the item.
  const int kept = Fields().VarIndex != 0 ? Fields().VarIndex : (EditedItem() ? EditedItem()->VarIndex : 0);
  UnchangedSinceApply = false;
  VariableList->setTitle(QStringLiteral("Select input variable"));
  ShowKind(dkInput);
  FillList();
  SelectEntry(kept);
  // With nothing to keep, the first entry is taken. A lone entry is left to the step below, which
  // treats it as the one for a new string variable.
  if (ListBox1->currentRow() < 0 && ListBox1->count() > 1) SelectEntry(ListBox1->item(0)->data(Qt::UserRole).toInt());
  const bool onlyNew = ListBox1->count() == 1;
  if (ListBox1->currentRow() < 0 || onlyNew) {
    // Nothing to choose from: a new string variable at once.
    ListBox1->setCurrentRow(ListBox1->count() - 1);
    ListBox1->currentItem()->setSelected(true);
    ListBox1Click();
    // An index still below 1 means that no variable was made, because the name was empty or in
    // use; the item then gets no tab position yet.
    if (Fields().VarIndex < 1) return;
  }
  SetStringList();
  TabEdit->setValue(InputTabPosition());
}

int TDiagTextDlg::InputTabPosition() const {
  int count = 0;
  const int place = TabPosition(Model(), edited_, level_, &count);
  // An item that becomes an input on OK goes after the inputs there are.
  const auto& texts = Model().Texts;
  const bool isInput = edited_ >= 0 && edited_ < static_cast<int>(texts.size()) &&
                       texts[static_cast<size_t>(edited_)].Kind == dkInput;
  // What counts is the kind stored in the record, not kind_, which already follows the radio
  // buttons. With 3 inputs on the level, an item still stored as text gets 3 + 1 = 4, while a
  // stored input keeps the place TabPosition finds.
  return isInput ? place : count + 1;
}

void TDiagTextDlg::OutputRBClick() {
  OutputRB->setChecked(true);
  // Tests for above 0, where InputRBClick tests for not 0: an index below 1 is no variable and
  // cannot be an output.
  const int kept = Fields().VarIndex > 0 ? Fields().VarIndex : (EditedItem() ? EditedItem()->VarIndex : 0);
  UnchangedSinceApply = false;
  VariableList->setTitle(QStringLiteral("Select output variable"));
  ShowKind(dkOutput);
  FillList();
  SelectEntry(kept);
  const int count = Main() ? Main()->Model.VariableCount : 0;
  // The kept index must lie in 1 to the number of variables. With 12 variables, 0 and 13 both fall
  // back to the first entry, and an empty list leaves nothing selected.
  if ((ListBox1->currentRow() < 0 || kept < 1 || kept > count) && ListBox1->count() > 0)
    SelectEntry(ListBox1->item(0)->data(Qt::UserRole).toInt());
  SetStringList();
}

// Rebuilds the list for kind_, so ShowKind must have run first. The old choice is noted before the
// list is cleared and looked up again afterwards by variable index, as its row may have shifted.
void TDiagTextDlg::FillList() {
  const QListWidgetItem* current = ListBox1->currentItem();
  const int kept = current ? current->data(Qt::UserRole).toInt() : 0;
  bool cleared = false;
  const auto entries =
      TextItemVariableList(Model(), Main(), HideArrayVarsCB->isChecked(), kind_ == dkInput, &cleared);
  // When the call reports the filter as cleared, the box is unticked and greyed, and nothing in
  // this dialog enables it again.
  if (cleared) {
    HideArrayVarsCB->setChecked(false);
    HideArrayVarsCB->setEnabled(false);
  }
  ListBox1->clear();
  for (const TVariableEntry& e : entries) {
    // Given the list as parent, the entry adds itself to it and is deleted with it by clear().
    auto* item = new QListWidgetItem(FromEngineText(e.Name), ListBox1);
    item->setData(Qt::UserRole, e.Index);
  }
  if (kept != 0) SelectEntry(kept);
}

void TDiagTextDlg::HideArrayVarsCBClick() { FillList(); }

// Runs on a click in the list and is also called by InputRBClick. The entry for a new string
// variable asks for a name and makes the variable at once, not on OK; any other entry just brings
// the dependent controls up to date.
void TDiagTextDlg::ListBox1Click() {
  QListWidgetItem* entry = ListBox1->currentItem();
  if (!entry) return;
  TDiagramTextRec* item = EditedItem();
  if (entry->data(Qt::UserRole).toInt() == NewStringVariableEntry) {
    const std::string name = NewStringVariableName(CallSeam(DiagramTestSeams().AskStringVariableName, AskStringVariableName));
    if (name.empty()) return;
    bool existed = false;
    const int n = MakeStringVariable(Main(), name, existed);
    if (existed) {
      SetMessageParam(1, name);
      DisplayMessage(MessageText(msgDiagramVariableInUse).substr(0, 57), 0, true);
      return;
    }
    if (n < 1) return;
    // The entry itself becomes the new variable: with the index stored in it, Fields returns the
    // variable without the list being filled again.
    entry->setText(FromEngineText(name));
    entry->setData(Qt::UserRole, n);
    if (item) item->OwnerDraw = 1;
    DrawSubsB->setChecked(true);
    EditButton->show();
  }
  SetStringList();
  UnchangedSinceApply = false;
  // A variable chosen for an input needs the position worked out, since InputRBClick may have
  // returned before doing so.
  if (kind_ == dkInput) TabEdit->setValue(InputTabPosition());
}

// Fits the units box, the Edit button and the format box to the kind and the selected variable.
// For a string input the units box changes its meaning to "Use string list", and the strings can
// be edited only while it is ticked.
void TDiagTextDlg::SetStringList() {
  const TVariableRec* v = Main() ? Main()->Var(Fields().VarIndex) : nullptr;
  const bool isString = v && v->IsString;
  switch (kind_) {
    case dkInput:
      ShowUnitsB->show();
      ShowUnitsB->setText(isString ? QStringLiteral("Use string list") : QStringLiteral("Include units"));
      EditButton->setVisible(isString && ShowUnitsB->isChecked());
      break;
    case dkOutput:
      EditButton->hide();
      ShowUnitsB->setText(QStringLiteral("Include units"));
      // A string output has no units to include, so the box goes.
      ShowUnitsB->setVisible(!isString);
      break;
    default:
      ShowUnitsB->setText(QStringLiteral("Include units"));
      ShowUnitsB->hide();
      EditButton->hide();
      break;
  }
  // isHidden tells what was set on the button itself. isVisible would be false for as long as the
  // dialog is not shown, as during Activate.
  DrawSubsB->setVisible(!EditButton->isHidden());
}

void TDiagTextDlg::ShowUnitsBClick() {
  if (kind_ == dkText || !ListBox1->currentItem()) return;
  SetStringList();
}

void TDiagTextDlg::EditButtonClick() {
  // The mark is set here and not in EditStrings, which Commit also uses as a callback while it
  // applies the fields.
  if (TDiagramTextRec* item = EditedItem()) item->HasDropDown = true;
  EditStrings();
}

// Edits the strings in the item's record itself, ahead of OK; Cancel of the outer dialog undoes it
// with the list copy. A StringsFile of 1 or more is the number of a string constant holding a file
// name, and below 1 the item's own strings are shown.
void TDiagTextDlg::EditStrings() {
  TDiagramTextRec* item = EditedItem();
  const TVariableRec* v = Main() ? Main()->Var(Fields().VarIndex) : nullptr;
  if (!item) return;
  TGetDiagramStrings d(this);
  d.setWindowTitle(QStringLiteral("Enter allowable strings for ") + FromEngineText((v ? v->Name : "").substr(0, 58)));
  d.theChoices->clear();
  const int selected = item->DropDownIndex;
  if (item->StringsFile < 1) {
    QStringList lines;
    for (const std::string& s : item->DropDownStrings) lines << FromEngineText(s);
    d.theChoices->setPlainText(lines.join(QLatin1Char('\n')));
  } else {
    // The file's name is a string of the equations (the program's text).
    const std::string file = GetStringConstant(item->StringsFile);
    // When the file cannot be found the reference is dropped and the dialog does not open, so the
    // next try starts from the item's own strings.
    if (StringsFilePath(TextFileName(file)).empty()) {
      Run.ErrorCode = msgFileNotFound;
      SetMessageParam(1, file);
      DisplayMessage(MessageText(msgFileNotFound), 0, true);
      item->StringsFile = 0;
      return;
    }
    d.CB1->setChecked(true);
    d.FileNameEdit->setText(FromEngineText(file));
    d.CB1Click();
  }
  d.FormActivate();
  if (ExecDialog(DiagramTestSeams().ExecDiagramStrings, d) != QDialog::Accepted) return;
  // Looked up again, since the pointer from before the modal dialog may no longer hold.
  item = EditedItem();
  item->DropDownStrings = AllowableStrings(d.Strings());
  item->StringsFile = d.CB1->isChecked() ? static_cast<int16_t>(AddStringConstant(ToEngineText(d.FileNameEdit->text()))) : 0;
  const int count = static_cast<int>(item->DropDownStrings.size());
  // A choice past the new end goes back to the first string: with 3 strings left, an old choice of
  // 4 becomes 0 while 1 stays 1.
  item->DropDownIndex = static_cast<int16_t>(selected >= 0 && selected < count ? selected : 0);
  item->DropDownCount = static_cast<int16_t>(count);
}

// Leads the person back to a bad entry; with the text selected, the next key typed replaces it.
void TDiagTextDlg::Refuse(QWidget* box, bool beep) {
  box->setFocus();
  if (auto* edit = qobject_cast<QLineEdit*>(box)) edit->selectAll();
  if (beep) ThrottledBeep();
}

// Runs when editing of the size ends, and from Commit. A readable size goes straight into the
// record of a single item; for several items it waits for Commit, because the record at hand is
// just one of them.
void TDiagTextDlg::SizeVExit() {
  TDiagramTextRec* item = EditedItem();
  int size = 0;
  if (ReadFontSize(ToEngineText(SizeV->text()), size)) {
    if (item && !MultiEdit) item->FontSize = static_cast<int16_t>(size);
  } else {
    Refuse(SizeV);
  }
  if (item && !MultiEdit) item->Bounds.Right = item->Bounds.Bottom = 9999;
}

void TDiagTextDlg::OpaqueBoxClick() {
  TDiagramTextRec* item = EditedItem();
  if (!item || MultiEdit) return;
  item->Opaque = OpaqueBox->isChecked() ? 1 : 0;
  // A drop-down without a background falls back to white. The record and the button both get it,
  // for otherwise Fields would return the old colour on OK.
  if (!OpaqueBox->isChecked() && item->HasDropDown) {
    item->FillColor = 0xFFFFFF;
    SetFillColor(0xFFFFFF);
  }
}

void TDiagTextDlg::NameEditChange() {
  // A name of spaces alone counts as none, and the underlines go again.
  const bool named = !NameEdit->text().trimmed().isEmpty();
  for (QLabel* l : {LeftNameL, TopNameL, ColorNameL, HideNameL}) {
    QFont f = l->font();
    f.setUnderline(named);
    l->setFont(f);
  }
}

void TDiagTextDlg::TextColorBoxClick() {
  uint32_t c = textColor_;
  if (ChooseColor(c)) SetTextColor(c);
}

void TDiagTextDlg::FillColorBoxClick() {
  uint32_t c = fillColor_;
  if (!ChooseColor(c)) return;
  SetFillColor(c);
  // A chosen fill colour switches the background on. The tick must come before the handler is
  // called, or a drop-down item would be set back to white at once.
  OpaqueBox->setChecked(true);
  OpaqueBoxClick();
}

// QLineEdit::insert replaces the selection, so the marked-up text takes the place of the plain
// one. With nothing selected there is nothing to mark, and the click has no effect.
void TDiagTextDlg::SubscriptBClick() {
  if (!TextEdit->hasSelectedText()) return;
  TextEdit->insert(FromEngineText(ScriptMarkup(ToEngineText(TextEdit->selectedText()), false)));
}

void TDiagTextDlg::SuperscriptBClick() {
  if (!TextEdit->hasSelectedText()) return;
  TextEdit->insert(FromEngineText(ScriptMarkup(ToEngineText(TextEdit->selectedText()), true)));
}

void TDiagTextDlg::InsertSymbol(int page, int cell) {
  const std::string markup = SymbolGridText(page, cell);
  // The test matters, because inserting an empty string would delete the selected text.
  if (!markup.empty()) TextEdit->insert(FromEngineText(markup));
}

void TDiagTextDlg::OKBtnClick() {
  if (Commit()) accept();
}

// Stores the dialog's state in the model; false means that an entry was refused and the dialog
// must stay open. Formatted text, several items and an untouched item after Apply are dealt with
// first, and what remains is a single item whose fields are checked.
bool TDiagTextDlg::Commit() {
  // With the focus still in the size box its exit step may not have run, so it is called here
  // before the fields are read.
  if (SizeV->hasFocus()) SizeVExit();
  TDiagramModel& m = Model();
  if (kind_ == tdFormattedText) {
    m.Objects().push_back(NewFormattedObject(level_, QPoint(-1, -1), owner_.Surface()->width(),
                                             owner_.Surface()->height(), aRichEdit->Template()));
    // The formatted text now stands among the objects, so the text item that Activate added must
    // go, or it would remain in the diagram beside it.
    if (EditedItem()) m.Texts.erase(m.Texts.begin() + edited_);
    edited_ = -1;
    m.Empty = false;
    Workspace.DocumentSaved = false;
    TellUnkeptDialogText(*this, "the diagram's texts");
    changed_ = true;
    owner_.myInvalidate(owner_.Surface()->rect());
    return true;
  }
  if (MultiEdit) {
    // Just the look is shared out here; the controls for kind, text, place and name were hidden by
    // Activate.
    ApplyToSelectedItems(m, level_, Fields(), loaded_);
    TellUnkeptDialogText(*this, "the diagram's texts");
    changed_ = true;
    owner_.myInvalidate(owner_.Surface()->rect());
    return true;
  }
  // Apply leaves two items in the model, the stored one and a fresh one for the next entry. If OK
  // follows at once the fresh one is dropped and a single item remains.
  if (UnchangedSinceApply) {
    // OK right after Apply: the fresh item goes.
    if (EditedItem()) m.Texts.erase(m.Texts.begin() + edited_);
    edited_ = -1;
    return true;
  }
  // Handed over for the case that the strings must be asked for. The record passed in is ignored,
  // since EditStrings finds the item through edited_.
  const TEditStrings edit = [this](TDiagramTextRec&) { EditStrings(); };
  // A refusal returns false before the document counts as changed. Where one box is to blame it
  // gets the focus, so the person can correct it and press OK again.
  switch (ApplyTextItemFields(m, edited_, Fields(), Main(), SavedTabPosition, edit)) {
    case TTextItemRefusal::None: break;
    case TTextItemRefusal::NoVariable: return false;
    case TTextItemRefusal::NewStringEntry:
    case TTextItemRefusal::VariableIndex: ThrottledBeep(); return false;
    case TTextItemRefusal::SelectVariable:
      DisplayMessage(MessageText(msgDiagramSelectVariable), 4, true);
      return false;
    case TTextItemRefusal::Size: Refuse(SizeV); return false;
    case TTextItemRefusal::Left: Refuse(LeftEdit); return false;
    case TTextItemRefusal::Top: Refuse(TopEdit); return false;
    case TTextItemRefusal::ObjectName: Refuse(NameEdit); return false;
  }
  TellUnkeptDialogText(*this, "the diagram's texts");
  changed_ = true;
  owner_.myInvalidate(owner_.Surface()->rect());
  return true;
}

void TDiagTextDlg::ApplyClick() {
  // The index is tested again after Commit: on a second Apply with nothing typed in between,
  // Commit drops the fresh item and sets edited_ to -1, and no further item may be added then.
  if (kind_ == tdFormattedText || edited_ < 0 || !Commit() || edited_ < 0) return;
  const int kind = EditedItem() ? static_cast<int>(EditedItem()->Kind) : static_cast<int>(dkText);
  if (firstAppliedKind_ < 0) firstAppliedKind_ = kind;
  // The next item starts with the kind of the one just stored, so several of a kind can be entered
  // in a row.
  Model().NewText("new text", static_cast<uint8_t>(kind), static_cast<int16_t>(level_));
  edited_ = static_cast<int>(Model().Texts.size()) - 1;
  TextEdit->setText(QStringLiteral("new text"));
  // Must follow setText, whose textChanged signal clears the flag.
  UnchangedSinceApply = true;
}

void TDiagTextDlg::DeleteBtnClick() {
  TDiagramModel& m = Model();
  if (EditedItem()) m.Texts.erase(m.Texts.begin() + edited_);
  edited_ = -1;
  Workspace.DocumentSaved = false;
  changed_ = true;
  owner_.myInvalidate(owner_.Surface()->rect());
  // Accepted, not rejected, so that ExecTextItemDialog does not take the deletion for a Cancel.
  accept();
}

// Restores the whole list, so items already stored with Apply go as well, along with what the
// handlers wrote into the records.
void TDiagTextDlg::CancelBtnClick() {
  // The list comes back as it was when the dialog opened.
  Model().Texts = textBackup_;
  // The undo copy made in the constructor is given up, as nothing is left to undo.
  Model().DisposeBackup();
  // Tells ExecTextItemDialog that the cancelling is done, so that it is not run a second time.
  edited_ = -1;
  changed_ = false;
  reject();
}

// Opens the dialog on the item at index, or on a new one, and returns whether the diagram was
// changed.
bool ExecTextItemDialog(TDiagramForm& form, int index, QPoint at) {
  bool changed = false;
  {
    // The dialog lives in its own block and is gone before TidyTextItems works on the list it
    // indexes; the result has to be fetched before the block ends.
    TDiagTextDlg d(form, index, at);
    // Closed without OK (Esc, the close box): as Cancel.
    if (ExecDialog(DiagramTestSeams().ExecDiagramText, d) != QDialog::Accepted && d.EditedIndex() >= 0) d.CancelBtnClick();
    changed = d.Changed();
  }
  TidyTextItems(form.Model(), form.WindowLevel);
  form.myInvalidate(form.Surface()->rect());
  return changed;
}

// Returns the action that stages the named window with sample content. An unknown name gives an
// empty function, which the caller must test for before calling it.
std::function<void()> DiagramShotItem(const std::string& name) {
  if (name == "DiagramTextDialog") return [] {
    TDiagramForm* form = DiagramForm();
    if (!form) return;
    // The seam is borrowed: a function that fills in the sample and then really runs the dialog
    // takes its place, and the former one is put back afterwards.
    auto& seam = DiagramTestSeams().ExecDiagramText;
    auto shown = seam;
    seam = [](TDiagTextDlg& d) {
      // Output is enabled only if the model has variables to show, so this test also tells whether
      // there is one for the input sample.
      if (d.OutputRB->isEnabled()) {
        d.InputRB->click();
        d.NameEdit->setText(QStringLiteral("pump"));
      }
      return d.exec();
    };
    ExecTextItemDialog(*form, -1, QPoint(-1, -1));
    seam = shown;
  };
  if (name == "DiagramFormattedTextDialog") return [] {
    TDiagramForm* form = DiagramForm();
    if (!form) return;
    auto& seam = DiagramTestSeams().ExecFormattedText;
    auto shown = seam;
    seam = [](TFormattedTextDlg& d) {
      const TProblemRec* m = Main();
      // Needs more than one element in the list, because the element at index 1 is read.
      if (m && m->Model.DisplayCount > 0 && static_cast<int>(m->Model.DisplayList.size()) > 1)
        if (const TVariableRec* v = m->Var(m->Model.DisplayList[1])) {
          d.Editor->moveCursor(QTextCursor::End);
          d.Editor->InsertReference(3, v->Name);
        }
      return d.exec();
    };
    ExecFormattedTextDialog(*form, -1, QPoint(20, 20));
    seam = shown;
  };
  if (name == "DiagramFormattedTextInPlace") return [] {
    // A new formatted text in edit mode, selected as a click selects it, and
    // a word typed into it where it stands.
    TDiagramForm* form = DiagramForm();
    if (!form) return;
    form->Show();
    form->SetEditMode(true);
    TDiagramModel& m = form->Model();
    m.Objects().push_back(NewFormattedObject(form->WindowLevel, QPoint(20, 80), 420, 200,
                                             "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Pump curve "
                                             "#3T_1 \\par}"));
    // The object must be marked as selected before Sync, so that the in-place editor can open on
    // it.
    m.Objects().back().Rec.Selected = 1;
    form->Editor().InPlaceText().Sync(true);
    // There may be no editor even after Sync; then the typed words are left out and the surface is
    // still redrawn.
    if (TFormattedTextEdit* e = form->Editor().InPlaceText().Editor()) {
      e->moveCursor(QTextCursor::End);
      e->insertPlainText(QStringLiteral("typed here"));
    }
    form->Surface()->update();
  };
  return {};
}

}  // namespace kov
