/*
 * Edits the format of one table column or a range of columns through public fields that the caller
 * fills and reads back. Activate copies the fields into the controls, so it must run after they
 * are filled and before the dialog is shown. The style and digit menus write straight into
 * ColumnFormat and then call ShowExample, which redraws the format group and has the statistics
 * formatted anew. The other inputs stay in the controls, and the position in target_, until
 * OKBtnClick copies them to the fields.
 */
#include "tables/ui/FormatTableDlg.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"
#include "core/ui/UnkeptText.h"
#include "platform/TextCodec.h"
#include "tables/ColumnFormat.h"
#include "tables/TableState.h"
#include "tables/ui/TableDialogParts.h"
#include "units/ui/UnitDesignationsDialog.h"

namespace kov {

namespace {

QLineEdit* ReadOnly(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setReadOnly(true);
  return e;
}

// An entry of the colour list: a rectangle filled with its colour and a
// white frame, its name in black 15 pixels from the left and 1 from the top.
class TColourEntryDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The row number is used as the colour number, so the list must be filled in the order of
    // ColumnColour, as the constructor does.
    const TColumnColour& c = ColumnColour(index.row());
    const QRect r = option.rect;
    p->save();
    p->fillRect(r, QColor(c.R, c.G, c.B));
    p->setPen(Qt::white);
    // A one pixel outline is drawn one pixel beyond the rectangle's width and height, so the
    // rectangle is made smaller by 1 to keep the frame inside the entry.
    p->drawRect(r.adjusted(0, 0, -1, -1));
    p->setPen(Qt::black);
    p->setFont(option.font);
    p->drawText(r.adjusted(15, 1, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
    // The entry under the mouse or the keys keeps a dotted frame.
    if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver)) {
      p->setPen(QPen(Qt::black, 1, Qt::DotLine));
      p->drawRect(r.adjusted(1, 1, -2, -2));
    }
    p->restore();
  }
};

// The icon is for the closed box, because the delegate paints the entries of the opened list. The
// outline from 0 to 11 covers the edge of the 12 pixel square.
QIcon ColourSwatch(int index) {
  const TColumnColour& c = ColumnColour(index);
  QPixmap pix(12, 12);
  pix.fill(QColor(c.R, c.G, c.B));
  QPainter p(&pix);
  p.setPen(Qt::black);
  p.drawRect(0, 0, 11, 11);
  return QIcon(pix);
}

}  // namespace

TFormatTableDlg::TFormatTableDlg(QWidget* parent) : TDlgForm(parent) {
  setObjectName(QStringLiteral("FormatTableDlg"));
  HelpContext = 171;
  UseBoldFont(this);
  auto* v = new QVBoxLayout(this);

  header_ = new QGroupBox(QStringLiteral("Column Header"), this);
  auto* hf = new QFormLayout(header_);
  title_ = new QLineEdit(header_);
  title_->setObjectName(QStringLiteral("Title"));
  units_ = new QLineEdit(header_);
  units_->setObjectName(QStringLiteral("Units"));
  hf->addRow(QStringLiteral("Title:"), title_);
  hf->addRow(QStringLiteral("Units:"), units_);
  AttachUnitsEditMenu(units_, [this] { UnitsListClick(); });
  v->addWidget(header_);

  format_ = new QGroupBox(QStringLiteral("Format"), this);
  auto* fg = new QGridLayout(format_);
  style_ = NamedButton(format_, "Stylebox", "Auto format");
  digits_ = NamedButton(format_, "DigitBox", "3");
  {
    // Room for the longest style name, whichever is shown.
    const QFontMetrics fm(style_->font());
    int widest = 0;
    for (int kind : {fkAutomatic, fkFixed, fkExponential, fkEngineering, fkTime, fkString, fkHidden})
      widest = std::max(widest, fm.horizontalAdvance(FromEngineText(FormatStyleName(static_cast<uint8_t>(kind)))));
    style_->setMinimumWidth(widest + 24);
  }
  digitsLabel_ = new QLabel(QStringLiteral("Digits:"), format_);
  colour_ = new QComboBox(format_);
  colour_->setObjectName(QStringLiteral("ColorBox"));
  for (int i = 0; i < ColumnColourCount; ++i)
    colour_->addItem(ColourSwatch(i), QString::fromLatin1(ColumnColour(i).Name));
  colour_->setItemDelegate(new TColourEntryDelegate(colour_));
  width_ = new QSpinBox(format_);
  width_->setObjectName(QStringLiteral("SpinWidth"));
  // The spin box brings a value outside its range to the nearest limit, and OK returns the value
  // of the box: a ColumnWidth of 300 comes back as 240, one of 5 as 20.
  width_->setRange(20, 240);
  width_->setValue(240);
  width_->setSuffix(QStringLiteral(" pixels"));
  memo_ = new QPlainTextEdit(format_);
  memo_->setObjectName(QStringLiteral("Memo1"));
  memo_->setReadOnly(true);
  memo_->setPlainText(QStringLiteral(
      "A hidden column can be restored by changing the \n"
      "Display setting in Variable Info command with \n"
      "Show Array Variables unchecked."));
  memo_->setMaximumHeight(70);
  memo_->hide();
  fg->addWidget(new QLabel(QStringLiteral("Style:"), format_), 0, 0);
  fg->addWidget(style_, 0, 1);
  fg->addWidget(digitsLabel_, 0, 2);
  fg->addWidget(digits_, 0, 3);
  colourLabel_ = new QLabel(QStringLiteral("Background color"), format_);
  widthLabel_ = new QLabel(QStringLiteral("Column width"), format_);
  fg->addWidget(colourLabel_, 1, 0);
  fg->addWidget(colour_, 1, 1, 1, 3);
  fg->addWidget(widthLabel_, 2, 0);
  fg->addWidget(width_, 2, 1, 1, 3);
  fg->addWidget(memo_, 3, 0, 1, 4);
  v->addWidget(format_);

  position_ = new QGroupBox(QStringLiteral("Position"), this);
  auto* pl = new QHBoxLayout(position_);
  colEdit_ = new QLineEdit(position_);
  colEdit_->setObjectName(QStringLiteral("ColEdit"));
  // The mask lets in up to three digits; whether the number is a column of the grid is decided in
  // ColEditChange.
  colEdit_->setInputMask(QStringLiteral("999"));
  colEdit_->setMaximumWidth(60);
  auto* down = NamedButton(position_, "SpinColDown", "-");
  down->setFixedWidth(28);
  auto* up = NamedButton(position_, "SpinColUp", "+");
  up->setFixedWidth(28);
  pl->addWidget(new QLabel(QStringLiteral("Move to column number "), position_));
  pl->addWidget(colEdit_);
  pl->addWidget(down);
  pl->addWidget(up);
  pl->addStretch(1);
  v->addWidget(position_);

  statistics_ = new QGroupBox(QStringLiteral("Statistics"), this);
  auto* sf = new QFormLayout(statistics_);
  sum_ = ReadOnly(statistics_, "SumEdit");
  avg_ = ReadOnly(statistics_, "AvgEdit");
  stdDev_ = ReadOnly(statistics_, "StdDevEdit");
  min_ = ReadOnly(statistics_, "MinEdit");
  max_ = ReadOnly(statistics_, "MaxEdit");
  sf->addRow(QStringLiteral("Sum:"), sum_);
  sf->addRow(QStringLiteral("Average:"), avg_);
  sf->addRow(QStringLiteral("Std. Dev:"), stdDev_);
  sf->addRow(QStringLiteral("Minimum:"), min_);
  sf->addRow(QStringLiteral("Maximum:"), max_);
  v->addWidget(statistics_);
  {
    // The fields of every group start at one line: the labels of the header
    // and statistics groups are as wide as the format group's widest.
    const int labelWidth = colourLabel_->sizeHint().width();
    // The rows were added with text captions, for which QFormLayout made the labels itself, so
    // they have to be fetched back from the layout to be widened.
    for (QFormLayout* form : {hf, sf})
      for (int row = 0; row < form->rowCount(); ++row)
        if (QLayoutItem* item = form->itemAt(row, QFormLayout::LabelRole))
          if (QWidget* label = item->widget()) label->setMinimumWidth(labelWidth);
  }

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* ok = NamedButton(this, "OKBtn", "OK");
  ok->setDefault(true);
  delete_ = NamedButton(this, "DeleteBtn", "Delete");
  auto* cancel = NamedButton(this, "CancelBtn", "Cancel");
  buttons->addWidget(ok);
  buttons->addWidget(delete_);
  buttons->addWidget(cancel);
  v->addLayout(buttons);

  // The menu is built at each click, so its ticks and disabled entries follow the current Kind and
  // ColumnFormat.
  connect(style_, &QPushButton::clicked, this, [this] {
    QMenu menu(this);
    struct Entry { const char* caption; int kind; } entries[] = {
        {"&Auto format", fkAutomatic}, {"&Fixed decimal", fkFixed}, {"Exponential", fkExponential},
        {"Engineering", fkEngineering}, {"Time", fkTime}, {"String", fkString}, {"Hidden", fkHidden}};
    for (const Entry& e : entries) {
      // Only arrays columns can be hidden.
      if (e.kind == fkHidden && Kind != tkArrays) continue;
      QAction* a = menu.addAction(QString::fromLatin1(e.caption));
      a->setCheckable(true);
      // Time and Hidden are left without a tick even when they are the current style.
      a->setChecked(e.kind == ColumnFormat.Kind && e.kind != fkTime && e.kind != fkHidden);
      // Numbers of the parametric and arrays tables cannot become strings.
      if (e.kind == fkString && (Kind == tkParametric || Kind == tkArrays)) a->setEnabled(false);
      const int kind = e.kind;
      connect(a, &QAction::triggered, this, [this, kind] { ChooseStyle(kind); });
    }
    menu.exec(style_->mapToGlobal(QPoint(0, style_->height())));
  });
  connect(digits_, &QPushButton::clicked, this, [this] {
    QMenu menu(this);
    // For a time column Digits is not a number of decimals but a choice between 1 (hours and
    // minutes) and 2 (with seconds), so the menu offers these two instead of 0 to 9.
    if (ColumnFormat.Kind == fkTime) {
      for (int d : {1, 2}) {
        QAction* a = menu.addAction(d == 1 ? QStringLiteral("Hr:Min") : QStringLiteral("Hr:Min:Sec"));
        a->setCheckable(true);
        a->setChecked(ColumnFormat.Digits == d);
        connect(a, &QAction::triggered, this, [this, d] { ChooseDigits(d); });
      }
    } else {
      for (int d = 0; d <= 9; ++d) {
        QAction* a = menu.addAction(QString::number(d));
        a->setCheckable(true);
        a->setChecked(ColumnFormat.Digits == d);
        connect(a, &QAction::triggered, this, [this, d] { ChooseDigits(d); });
      }
    }
    menu.exec(digits_->mapToGlobal(QPoint(0, digits_->height())));
  });
  // The buttons change target_ themselves, because setText does not emit textEdited and
  // ColEditChange is therefore not called.
  connect(down, &QPushButton::clicked, this, [this] {
    if (target_ > 1) colEdit_->setText(QString::number(--target_));
  });
  connect(up, &QPushButton::clicked, this, [this] {
    // GridColCount is one more than the number of data columns: with 6 the highest position is 5.
    if (target_ < GridColCount - 1) colEdit_->setText(QString::number(++target_));
  });
  connect(colEdit_, &QLineEdit::textEdited, this, &TFormatTableDlg::ColEditChange);
  connect(ok, &QPushButton::clicked, this, [this] {
    if (OKBtnClick()) accept();
  });
  // Delete closes without OKBtnClick, so the title, units, colour, width and position in the
  // controls are not copied to the fields.
  connect(delete_, &QPushButton::clicked, this, [this] { done(ResultDelete); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  TellUnkeptCharactersInBoxes(this, "table texts");
}

void TFormatTableDlg::Activate() {
  // Equal sides mean a single column: Left 2 and Right 2 is no range, Left 2 and Right 4 is one.
  const bool range = SelectionRect.Left < SelectionRect.Right;
  if (range) {
    setWindowTitle(FromEngineText(FormatColumnsCaption(SelectionRect.Left, SelectionRect.Right)));
  } else {
    setWindowTitle(FromEngineText(FormatColumnCaption(Kind, ColumnNo)));
  }
  title_->setEnabled(Kind == tkLookup);
  delete_->setVisible(!range && (Kind == tkParametric || Kind == tkLookup));
  title_->setText(FromEngineText(TitleText));
  units_->setText(FromEngineText(UnitsText));
  // Brings the digits of a time column to the two values its menu knows: 0 becomes 1 and 5 becomes
  // 2. Without this no menu entry would be ticked.
  if (ColumnFormat.Kind == fkTime) ColumnFormat.Digits = ColumnFormat.Digits >= 2 ? 2 : 1;
  target_ = ColumnNo;
  colEdit_->setText(QString::number(ColumnNo));
  // A colour number outside the list falls back to the first colour, and OK then returns 0.
  colour_->setCurrentIndex(ColorIndex >= 0 && ColorIndex < ColumnColourCount ? ColorIndex : 0);
  width_->setValue(ColumnWidth);
  // Taken after the time digits were adjusted, so the adjustment itself does not look like a
  // change made by the user.
  OriginalFormat = ColumnFormat;
  ShowExample();
  // ShowExample hides the position and statistics groups of a range by itself but never touches
  // the header group, which has to be hidden here.
  if (range) {
    header_->hide();
    position_->hide();
    statistics_->hide();
  }
  (Kind == tkLookup ? title_ : units_)->setFocus();
  adjustSize();
}

void TFormatTableDlg::ChooseStyle(int kind) {
  // Takes effect in the field at once, so after Cancel or Delete ColumnFormat can still differ
  // from OriginalFormat; the caller has to go by the dialog's result.
  ColumnFormat.Kind = static_cast<uint8_t>(kind);
  // The digits stay as they are: a time column shows M for 1 and S for more,
  // and going on to another style gives back the digits the column had.
  ShowExample();
}

void TFormatTableDlg::ChooseDigits(int digits) {
  ColumnFormat.Digits = static_cast<int16_t>(digits);
  ShowExample();
}

// Brings the whole format group in line with ColumnFormat and must follow each change to it. For
// the hidden style the memo takes the place of the colour, width and digits controls, and the
// position and statistics groups go too.
void TFormatTableDlg::ShowExample() {
  const bool hidden = ColumnFormat.Kind == fkHidden;
  const bool range = SelectionRect.Left < SelectionRect.Right;
  format_->setTitle(FromEngineText(FormatGroupCaption(ColumnFormat, ExampleValue)));
  for (QWidget* w : std::initializer_list<QWidget*>{colour_, colourLabel_, width_, widthLabel_, digits_, digitsLabel_})
    w->setVisible(!hidden);
  memo_->setVisible(hidden);
  position_->setVisible(!hidden && !range);
  statistics_->setVisible(!hidden && !range);
  style_->setText(FromEngineText(FormatStyleName(ColumnFormat.Kind)));
  digits_->setText(FromEngineText(FormatDigitsText(ColumnFormat)));
  // Automatic and string formats take no digit count. The button is disabled but Digits is kept
  // for a later style.
  const bool noDigits = ColumnFormat.Kind == fkAutomatic || ColumnFormat.Kind == fkString;
  digits_->setEnabled(!noDigits);
  digitsLabel_->setEnabled(!noDigits);
  // A string column of the parametric and arrays tables keeps its style.
  style_->setEnabled(!(ColumnFormat.Kind == fkString && (Kind == tkParametric || Kind == tkArrays)));
  SetStatistics();
}

void TFormatTableDlg::SetStatistics() {
  // Kind is checked before it indexes TableForms; without a table window the boxes stay as they
  // are.
  TTableForm* form = Kind >= 1 && Kind <= 4 ? Tables.TableForms[Kind].get() : nullptr;
  if (!form) return;
  // Reads the column the dialog was opened for, not target_, so choosing a new position does not
  // change the figures.
  const TColumnStatistics s = ColumnStatistics(*form, ColumnNo, ColumnFormat);
  if (!s.Shown) return;
  sum_->setText(FromEngineText(s.Sum));
  avg_->setText(FromEngineText(s.Average));
  // With fewer than two values the sum and average are filled in, and the other three boxes are
  // left alone.
  if (s.Count >= 2) {
    stdDev_->setText(FromEngineText(s.StdDev));
    min_->setText(FromEngineText(s.Minimum));
    max_->setText(FromEngineText(s.Maximum));
  }
}

void TFormatTableDlg::ColEditChange(const QString& text) {
  // The current target is kept when the text is empty or refused. The box may then show something
  // other than target_, and OK uses target_.
  int32_t n = target_;
  if (!text.trimmed().isEmpty() && ColumnNumberFromText(ToEngineText(text.trimmed()), GridColCount, n))
    target_ = n;
}

void TFormatTableDlg::UnitsListClick() {
  TSelUnitsDlg list(this);
  // Beside the header group, a little above the dialog, so that the edit
  // stays in view.
  list.move(x() + header_->width() + 5, y() - 36);
  // Closing the list with nothing chosen leaves the typed units in place.
  if (list.exec() == QDialog::Accepted && !list.SelectedUnits.empty())
    units_->setText(FromEngineText(list.SelectedUnits));
}

bool TFormatTableDlg::OKBtnClick() {
  UnitsText = ToEngineText(units_->text());
  if (Kind == tkLookup) {
    // The title loses its outer blanks and is cut to 255 characters before the length check, so
    // the check sees the text that will be returned. The units are taken as typed.
    TitleText = ToEngineText(title_->text().trimmed().left(255));
    if (LookupHeaderTooLong(TitleText, UnitsText)) {
      SetMessageParam(1, std::to_string(LookupHeaderLimit));
      // Yes returns to the dialog so that the header can be shortened; another answer accepts the
      // long header. On Yes the two texts are already in the fields, but position, colour and
      // width are not.
      if (DisplayMessage(MessageText(578), 6, true) == mrYes) return false;
    }
  }
  ColumnNo = target_;
  ColorIndex = colour_->currentIndex();
  ColumnWidth = width_->value();
  // The document counts as changed after an accepted OK, even if no field differs from before.
  Workspace.DocumentSaved = false;
  return true;
}

}  // namespace kov
