/*
 * Edits the display format of a variable or a routine's local in a working copy, state_. An Open
 * call fills the copy and loads the controls from it; after that each control writes its change
 * straight back into the copy. Changes of format go through the Set methods, which then refresh
 * the captions and the enabled states from the copy. Accepting hands the copy to
 * ApplyFormatDialog, so a successful Open call has to come before the dialog is shown.
 */
#include "views/ui/FormatSolnDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/Numbers.h"
#include "core/ui/UnkeptText.h"
#include "platform/TextCodec.h"
#include "units/ui/UnitDesignationsDialog.h"
#include "views/DisplayStyle.h"

namespace kov {

namespace {

// The colour fills 26 by 12 pixels inside a 28 by 14 picture. The frame is drawn 27 by 13 because
// a one-pixel pen covers one pixel more than the rectangle's size, so it lands exactly on the
// outer edge.
QIcon Swatch(const TRgb& c) {
  QPixmap pm(28, 14);
  pm.fill(Qt::white);
  QPainter p(&pm);
  p.fillRect(QRect(1, 1, 26, 12), QColor(c.R, c.G, c.B));
  p.setPen(Qt::white);
  p.drawRect(QRect(0, 0, 27, 13));
  return QIcon(pm);
}

QComboBox* ColourBox(QWidget* parent, bool text) {
  auto* box = new QComboBox(parent);
  box->setMaxVisibleItems(16);
  box->setIconSize(QSize(28, 14));
  // Items are added in colour order, so an item's index is its colour number and can be stored in
  // the state or selected without a lookup.
  for (int i = 0; i <= 9; ++i) box->addItem(Swatch(text ? StyleTextColor(i) : StyleBackColor(i)), QString::number(i));
  return box;
}

}  // namespace

TFormatSolnDlg::TFormatSolnDlg(QWidget* parent) : TDlgForm(parent) {
  setWindowTitle(QStringLiteral("Format Selected Variables"));
  HelpContext = 170;
  QFont f = font();
  f.setBold(true);
  setFont(f);
  auto* outer = new QVBoxLayout(this);
  group_ = new QGroupBox(this);
  auto* grid = new QGridLayout(group_);
  formatLabel_ = new QLabel(QStringLiteral("Format:"), group_);
  styleBox_ = new QToolButton(group_);
  styleBox_->setPopupMode(QToolButton::InstantPopup);
  styleBox_->setText(QStringLiteral("Fixed decimal"));
  styleBox_->setMinimumWidth(110);
  auto* styleMenu = new QMenu(styleBox_);
  const std::pair<const char*, int> kinds[] = {{"Auto format", fkAutomatic}, {"&Fixed decimal", fkFixed},
                                               {"&Exponential", fkExponential}, {"En&gineering", fkEngineering},
                                               {"Time", fkTime}};
  for (const auto& [caption, kind] : kinds) {
    QAction* a = styleMenu->addAction(QString::fromLatin1(caption));
    a->setCheckable(true);
    a->setData(kind);
    // The init capture copies the kind out of the structured binding, so the handler does not
    // depend on the loop's variables once the constructor has returned.
    connect(a, &QAction::triggered, this, [this, kind = kind] { SetKind(kind); });
  }
  // A checkable action flips its own mark when clicked, even when the kind chosen is already
  // current. Setting the marks from the state at each opening keeps exactly the present kind
  // checked; the other menus do the same.
  connect(styleMenu, &QMenu::aboutToShow, this, [this, styleMenu] {
    for (QAction* a : styleMenu->actions()) a->setChecked(a->data().toInt() == state_.Format.Kind);
  });
  styleBox_->setMenu(styleMenu);
  digitBox_ = new QToolButton(group_);
  digitBox_->setPopupMode(QToolButton::InstantPopup);
  digitBox_->setText(QStringLiteral("4"));
  auto* digitMenu = new QMenu(digitBox_);
  // Built anew at each opening because the entries depend on the kind: for times, Digits 1 and 2
  // select a form of the time, while for other kinds it is a number from 0 to 9.
  connect(digitMenu, &QMenu::aboutToShow, this, [this, digitMenu] {
    digitMenu->clear();
    if (state_.Format.Kind == fkTime) {
      for (int d = 1; d <= 2; ++d) {
        QAction* a = digitMenu->addAction(d == 1 ? QStringLiteral("Hr:Min") : QStringLiteral("Hr:Min:Sec"));
        a->setCheckable(true);
        a->setChecked(state_.Format.Digits == d);
        connect(a, &QAction::triggered, this, [this, d] { SetDigits(d); });
      }
      return;
    }
    for (int d = 0; d <= 9; ++d) {
      QAction* a = digitMenu->addAction(QString::number(d));
      a->setCheckable(true);
      a->setChecked(state_.Format.Digits == d);
      connect(a, &QAction::triggered, this, [this, d] { SetDigits(d); });
    }
  });
  digitBox_->setMenu(digitMenu);
  complexBox_ = new QToolButton(group_);
  complexBox_->setPopupMode(QToolButton::InstantPopup);
  complexBox_->setText(QStringLiteral("Rectangular"));
  auto* complexMenu = new QMenu(complexBox_);
  const char* complexItems[] = {"Rectangular", "Polar (degrees)", "Polar (radians)"};
  for (int c = 0; c < 3; ++c) {
    QAction* a = complexMenu->addAction(QString::fromLatin1(complexItems[c]));
    a->setCheckable(true);
    connect(a, &QAction::triggered, this, [this, c] { SetComplexStyle(c); });
  }
  connect(complexMenu, &QMenu::aboutToShow, this, [this, complexMenu] {
    // These actions carry no data; their position in the menu is the style number, so an entry
    // inserted between them would shift the styles.
    for (int c = 0; c < 3; ++c) complexMenu->actions()[c]->setChecked(state_.ComplexStyle == c);
  });
  complexBox_->setMenu(complexMenu);
  hiliteLabel_ = new QLabel(QStringLiteral("Hilite:"), group_);
  hiliteBox_ = new QToolButton(group_);
  hiliteBox_->setPopupMode(QToolButton::InstantPopup);
  hiliteBox_->setText(QStringLiteral("Underline"));
  hiliteBox_->setMinimumWidth(90);
  auto* hiliteMenu = new QMenu(hiliteBox_);
  const std::pair<const char*, int> hilites[] = {{"Normal", 1}, {"Underline", 2}, {"Bold", 3}, {"Box", 4}};
  for (const auto& [caption, h] : hilites) {
    QAction* a = hiliteMenu->addAction(QString::fromLatin1(caption));
    a->setCheckable(true);
    a->setData(h);
    connect(a, &QAction::triggered, this, [this, h = h] { SetHighlight(h); });
  }
  hiliteMenu->addSeparator();
  QAction* hidden = hiliteMenu->addAction(QStringLiteral("Hidden"));
  hidden->setCheckable(true);
  // Hidden is highlight 0 but stands last, below the separator, so the entries are matched by
  // their data and not by position. The separator is itself an action without data, which would
  // read as 0 too, hence the test that skips it.
  hidden->setData(0);
  connect(hidden, &QAction::triggered, this, [this] { SetHighlight(0); });
  connect(hiliteMenu, &QMenu::aboutToShow, this, [this, hiliteMenu] {
    for (QAction* a : hiliteMenu->actions())
      if (!a->isSeparator()) a->setChecked(a->data().toInt() == state_.Highlight);
  });
  hiliteBox_->setMenu(hiliteMenu);
  fgLabel_ = new QLabel(QStringLiteral("FG:"), group_);
  bgLabel_ = new QLabel(QStringLiteral("BG:"), group_);
  fgBox_ = ColourBox(group_, true);
  bgBox_ = ColourBox(group_, false);
  connect(fgBox_, &QComboBox::currentIndexChanged, this, [this](int i) { state_.TextColor = i; });
  connect(bgBox_, &QComboBox::currentIndexChanged, this, [this](int i) { state_.BackColor = i; });
  auto* unitsLabel = new QLabel(QStringLiteral("Units:"), group_);
  unitsEdit_ = new QLineEdit(group_);
  unitsEdit_->setMaxLength(30);
  connect(unitsEdit_, &QLineEdit::textChanged, this, [this](const QString& t) { state_.Units = ToEngineText(t); });
  AttachUnitsEditMenu(unitsEdit_, [this] { UnitsListClick(); });
  keyBox_ = new QCheckBox(QStringLiteral("Key Variable"), group_);
  memo_ = new QPlainTextEdit(group_);
  memo_->setFixedHeight(60);
  memo_->hide();
  // Showing or hiding the comment box changes the height needed, so the dialog is fitted again at
  // once.
  connect(keyBox_, &QCheckBox::toggled, this, [this](bool on) {
    state_.KeyVariable = on;
    memo_->setVisible(on);
    FitHeight();
  });
  connect(memo_, &QPlainTextEdit::textChanged, this, [this] {
    std::string t = ToEngineText(memo_->toPlainText());
    // The limit is applied after conversion to the engine's text, and only the stored comment is
    // cut; the box keeps what was typed.
    if (t.size() > 1024) t.resize(1024);
    state_.Comment = t;
  });
  grid->addWidget(formatLabel_, 0, 0);
  grid->addWidget(styleBox_, 0, 1);
  grid->addWidget(digitBox_, 0, 2);
  grid->addWidget(complexBox_, 0, 3);
  grid->addWidget(hiliteLabel_, 1, 0);
  grid->addWidget(hiliteBox_, 1, 1);
  grid->addWidget(fgLabel_, 1, 2);
  grid->addWidget(fgBox_, 1, 3);
  grid->addWidget(bgLabel_, 2, 2);
  grid->addWidget(bgBox_, 2, 3);
  grid->addWidget(unitsLabel, 3, 0);
  grid->addWidget(unitsEdit_, 3, 1, 1, 3);
  grid->addWidget(keyBox_, 4, 0, 1, 4);
  grid->addWidget(memo_, 5, 0, 1, 4);
  outer->addWidget(group_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &TFormatSolnDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TFormatSolnDlg::reject);
  outer->addWidget(buttons);
  TellUnkeptCharactersInBoxes(this, "the units");
}

bool TFormatSolnDlg::OpenVariable(int problemIndex, int varNo, const std::string& tabCaption,
                                  const std::string& caption) {
  // On failure the controls have not been touched yet and the caller gets false. An empty caption
  // leaves the window title as it was.
  if (!OpenFormatDialog(state_, problemIndex, varNo, tabCaption)) return false;
  state_.CaptionText = caption;
  if (!caption.empty()) setWindowTitle(FromEngineText(caption));
  // Loading the controls would otherwise run their handlers, which write back into the state while
  // it is still being read. The blockers hold to the end of the method. As the key box's handler
  // is silent as well, the comment box's visibility is set by hand below.
  const QSignalBlocker b1(fgBox_), b2(bgBox_), b3(unitsEdit_), b4(keyBox_), b5(memo_);
  fgBox_->setCurrentIndex(state_.TextColor);
  bgBox_->setCurrentIndex(state_.BackColor);
  unitsEdit_->setText(FromEngineText(state_.Units));
  keyBox_->setVisible(state_.KeyBoxShown);
  keyBox_->setChecked(state_.KeyVariable);
  memo_->setVisible(state_.KeyVariable);
  memo_->setPlainText(FromEngineText(state_.Comment));
  complexBox_->setVisible(state_.ComplexBoxShown);
  Update();
  ShowExample();
  // Comes after every change of visibility, because the height is worked out from the rows then
  // shown.
  FitHeight();
  unitsEdit_->setFocus();
  return true;
}

// A local has no key variable, comment or complex choice here, so those controls are hidden and
// not loaded. OpenVariable sets their visibility afresh, so the dialog can be opened for either in
// turn.
bool TFormatSolnDlg::OpenLocal(int routine, int index) {
  if (!OpenFormatDialogForLocal(state_, routine, index)) return false;
  const QSignalBlocker b1(fgBox_), b2(bgBox_), b3(unitsEdit_);
  fgBox_->setCurrentIndex(state_.TextColor);
  bgBox_->setCurrentIndex(state_.BackColor);
  unitsEdit_->setText(FromEngineText(state_.Units));
  keyBox_->hide();
  memo_->hide();
  complexBox_->hide();
  Update();
  ShowExample();
  FitHeight();
  unitsEdit_->setFocus();
  return true;
}

void TFormatSolnDlg::SetCompactLayout(bool compact) {
  state_.CompactLayout = compact;
  // The casts give the list one element type; without them the loop could not deduce it from
  // labels, buttons and combo boxes.
  for (QWidget* w : {static_cast<QWidget*>(hiliteLabel_), static_cast<QWidget*>(hiliteBox_),
                     static_cast<QWidget*>(fgLabel_), static_cast<QWidget*>(bgLabel_),
                     static_cast<QWidget*>(fgBox_), static_cast<QWidget*>(bgBox_)})
    w->setVisible(!compact);
  FitHeight();
}

void TFormatSolnDlg::SetKind(int kind) {
  SetFormatKind(state_, kind);
  Update();
  ShowExample();
}

void TFormatSolnDlg::SetDigits(int digits) {
  // The new digits go in first, so that SetFormatKind, run again with the unchanged kind, works on
  // them and not on the old ones.
  state_.Format.Digits = static_cast<int16_t>(digits);
  SetFormatKind(state_, state_.Format.Kind);
  Update();
  ShowExample();
}

void TFormatSolnDlg::SetHighlight(int highlight) {
  // Only this box's caption changes, so it is set here without a full Update. The enabled states
  // are still worked out again, since they are derived from the whole state.
  state_.Highlight = highlight;
  hiliteBox_->setText(FromEngineText(HighlightCaption(highlight)));
  ShowExample();
}

void TFormatSolnDlg::SetComplexStyle(int style) {
  state_.ComplexStyle = style;
  complexBox_->setText(FromEngineText(ComplexStyleCaption(style)));
  ShowExample();
}

void TFormatSolnDlg::SetColours(int text, int back) {
  // The state follows through the boxes' change handlers. An index that is already current sends
  // no signal, and needs none when the state holds it already.
  fgBox_->setCurrentIndex(text);
  bgBox_->setCurrentIndex(back);
}

void TFormatSolnDlg::UnitsListClick() {
  TSelUnitsDlg list(this);
  // Beside the dialog, a little above it, so that the edit stays in view.
  list.move(x() + group_->width() + 5, y() - 36);
  // Cancelling, or accepting without a choice, leaves the units as they are. A choice replaces the
  // whole text of the edit and is not inserted at the caret.
  if (list.exec() == QDialog::Accepted && !list.SelectedUnits.empty()) SetUnits(list.SelectedUnits);
}

// Goes through the edit so that its change handler stores the units in the state; the edit's limit
// of 30 characters applies here too.
void TFormatSolnDlg::SetUnits(const std::string& units) { unitsEdit_->setText(FromEngineText(units)); }

void TFormatSolnDlg::Update() {
  // Highlights 1 to 4 take their own caption; every other value, 0 among them, shows as Hidden.
  if (state_.Highlight >= 1 && state_.Highlight <= 4) hiliteBox_->setText(FromEngineText(HighlightCaption(state_.Highlight)));
  else hiliteBox_->setText(QStringLiteral("Hidden"));
  styleBox_->setText(FromEngineText(FormatKindCaption(state_.Format.Kind)));
  digitBox_->setText(FromEngineText(DigitCaption(state_.Format)));
  // The time captions are words such as Hr:Min:Sec and need 80 pixels, where a single digit does
  // with 22.
  digitBox_->setMinimumWidth(state_.Format.Kind == fkTime ? 80 : 22);
  complexBox_->setText(FromEngineText(ComplexStyleCaption(state_.ComplexStyle)));
  // The time kind's captions are grey though both boxes stay in use.
  const bool time = state_.Format.Kind == fkTime;
  for (QToolButton* box : {styleBox_, digitBox_}) {
    QPalette p = box->palette();
    // Only the active and inactive groups are set, so a disabled box keeps the disabled colour of
    // its palette. Leaving the time kind takes the dialog's own colour again; otherwise the grey
    // would stay.
    p.setColor(QPalette::Active, QPalette::ButtonText, time ? QColor(128, 128, 128) : palette().color(QPalette::Active, QPalette::ButtonText));
    p.setColor(QPalette::Inactive, QPalette::ButtonText, time ? QColor(128, 128, 128) : palette().color(QPalette::Inactive, QPalette::ButtonText));
    box->setPalette(p);
  }
}

void TFormatSolnDlg::FitHeight() {
  // Hidden rows leave no gap: the dialog takes the height of what it shows.
  if (QLayout* l = group_->layout()) l->activate();
  // Showing or hiding a widget only schedules a new layout, so both are activated now, the group's
  // first because the dialog's size hint is built on it. Without this the resize would use the old
  // height. The width is kept.
  if (QLayout* l = layout()) l->activate();
  resize(width(), sizeHint().height());
}

// Draws nothing: it asks FormatControlStates which format controls make sense for the present
// state and enables or greys them. Call it after the state has changed, as the Set methods and
// both Open methods do.
void TFormatSolnDlg::ShowExample() {
  const TFormatControlStates c = FormatControlStates(state_);
  styleBox_->setEnabled(c.StyleEnabled);
  digitBox_->setEnabled(c.DigitEnabled);
  complexBox_->setEnabled(c.ComplexEnabled);
  formatLabel_->setEnabled(c.FormatLabelEnabled);
}

void TFormatSolnDlg::accept() {
  // Applied before the base class accepts, so the new format is already in place when the caller
  // learns of the result.
  ApplyFormatDialog(state_);
  TDlgForm::accept();
}

}  // namespace kov
