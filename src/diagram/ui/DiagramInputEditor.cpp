/*
 * Lets the user change the input items of a diagram window. Plain inputs share one line editor
 * that is moved over the item, while each drop-down input has its own combo box. LoadShow opens an
 * input and UnloadHide commits it on Enter, Tab or loss of focus; a choice in a combo box goes
 * through Changed to DropDownChanged. Both ways write to the model and mark the solution as no
 * longer available. SyncDropDowns must have made the combo boxes before PlaceDropDown can position
 * them. The flags filling_, SettingEditText and committing_ keep the program's own changes from
 * being taken for the user's.
 */
#include "diagram/ui/DiagramInputEditor.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDateTime>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QIcon>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>

#include <algorithm>

#include "core/Messages.h"
#include "core/RunState.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "core/DrawingCodes.h"
#include "core/MessageNumbers.h"
#include "core/ui/UnkeptText.h"
#include "diagram/DiagramPaint.h"
#include "diagram/DiagramChoices.h"
#include "diagram/DiagramDropDowns.h"
#include "diagram/DiagramValues.h"
#include "diagram/ui/DiagramEditor.h"
#include "diagram/ui/DiagramForm.h"
#include "diagram/ui/DiagramTextPaint.h"
#include "platform/TextCodec.h"

namespace kov {

// ---- TDropDown

namespace {

QColor Rgb(uint32_t c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

// The lines of an owner-drawn list in the open list.
class TDropDownLineDelegate : public QStyledItemDelegate {
 public:
  // The list is the delegate's parent and so owns it; the reference cannot outlive the list.
  explicit TDropDownLineDelegate(TDropDown& list) : QStyledItemDelegate(&list), list_(list) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Goes back to the list's own DrawLine, so an open line looks like the one in the closed box.
    list_.DrawLine(*painter, option.rect, index.row(), (option.state & QStyle::State_Selected) != 0);
  }
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
    return {list_.LineWidth(index.row()), list_.LineHeight()};
  }

 private:
  TDropDown& list_;
};

// The properties that call for a refill when they change. The colours are not among them, because
// PlaceDropDown brings those up to date by itself.
std::array<int, 4> LookOf(const TDiagramTextRec& item) {
  return {item.OwnerDraw, item.FontSize, item.FontCode, item.StyleBits};
}

}  // namespace

TDropDown::TDropDown(TDiagramForm& form, int index) : QComboBox(form.Surface()), ItemIndex(index), form_(form) {
  setEditable(false);
  setFrame(false);
  resize(200, 22);
  connect(this, &QComboBox::currentIndexChanged, this, &TDropDown::Changed);
}

// Looked up by index on each call and not kept, since a change to Texts can move its elements.
// Null when the index no longer fits.
TDiagramTextRec* TDropDown::Item() const {
  TDiagramModel& m = form_.Model();
  if (ItemIndex < 0 || ItemIndex >= static_cast<int>(m.Texts.size())) return nullptr;
  return &m.Texts[static_cast<size_t>(ItemIndex)];
}

bool TDropDown::OwnerDrawn() const {
  const TDiagramTextRec* item = Item();
  return item && item->OwnerDraw == 1;
}

void TDropDown::FillDropDown(const TDiagramTextRec& item) {
  // clear, addItem and setCurrentIndex send currentIndexChanged. Without the flag, Changed would
  // store each of these steps as a choice of the user.
  filling_ = true;
  clear();
  // "Water//x" is shown as "Water". A line without "//" stays whole, as find then gives npos and
  // substr takes everything.
  for (const std::string& line : item.DropDownStrings) {
    // An owner-drawn list shows only the part before "//".
    const std::string shown = item.OwnerDraw ? line.substr(0, line.find("//")) : line;
    addItem(FromEngineText(shown));
  }
  if (count() > 0) setCurrentIndex(std::clamp<int>(item.DropDownIndex, 0, count() - 1));
  const TDiagramItemFonts fonts(item, 1.0);
  setFont(fonts.Font({}));
  TextColor = item.TextColor;
  FillColor = item.FillColor;
  const bool drawn = dynamic_cast<TDropDownLineDelegate*>(itemDelegate()) != nullptr;
  if (item.OwnerDraw == 1 && !drawn) setItemDelegate(new TDropDownLineDelegate(*this));
  else if (item.OwnerDraw != 1 && drawn) setItemDelegate(new QStyledItemDelegate(this));
  // Kept so that ShowsLinesOf can tell later whether the item has changed since this filling.
  filledLines_ = item.DropDownStrings;
  filledLook_ = LookOf(item);
  filling_ = false;
  FitToItems();
}

bool TDropDown::ShowsLinesOf(const TDiagramTextRec& item) const {
  return filledLines_ == item.DropDownStrings && filledLook_ == LookOf(item);
}

// Gives the item's full line with any "//" part, which the combo box's own text lacks. That text
// serves only when the item has no such line.
std::string TDropDown::LineText(int row) const {
  const TDiagramTextRec* item = Item();
  if (item && row >= 0 && row < static_cast<int>(item->DropDownStrings.size()))
    return item->DropDownStrings[static_cast<size_t>(row)];
  return row >= 0 && row < count() ? ToEngineText(itemText(row)) : std::string();
}

int TDropDown::LineWidth(int row) const {
  const TDiagramTextRec* item = Item();
  if (!item) return 0;
  const TDiagramItemFonts fonts(*item, 1.0);
  return LayoutDropDownLine(LineText(row), fonts, item->FontSize, 1.0).Width;
}

// The 4 extra pixels go with the offset of 2 at which DrawLine starts the text, leaving 2 above
// and 2 below.
int TDropDown::LineHeight() const {
  const TDiagramTextRec* item = Item();
  return item ? TDiagramItemFonts(*item, 1.0).Height() + 4 : height() - 6;
}

int TDropDown::DrawLine(QPainter& painter, const QRect& rect, int row, bool selected) const {
  const TDiagramTextRec* item = Item();
  if (!item) return 0;
  painter.save();
  painter.fillRect(rect, selected ? palette().color(QPalette::Highlight) : Rgb(FillColor));
  // Edit mode comes first: the text is grey there even on a selected line.
  const QColor text = form_.EditMode() ? QColor(0x80, 0x80, 0x80)
                      : selected       ? palette().color(QPalette::HighlightedText)
                                       : Rgb(TextColor);
  const TDiagramItemFonts fonts(*item, 1.0);
  const int w = DrawDropDownLine(painter, fonts, *item, LineText(row), rect.topLeft() + QPoint(2, 2), text, 1.0);
  painter.restore();
  return w;
}

void TDropDown::paintEvent(QPaintEvent* event) {
  if (!OwnerDrawn()) {
    QComboBox::paintEvent(event);
    return;
  }
  // The box as the style draws it, then the selected line drawn formatted.
  QStylePainter p(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  option.currentText.clear();
  option.currentIcon = QIcon();
  p.drawComplexControl(QStyle::CC_ComboBox, option);
  const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  if (currentIndex() >= 0) {
    // Centres the line in the field: 20 pixels high in a field of 24, it starts 2 below the top.
    // It is drawn as not selected, so the closed box keeps the item's own colours.
    const int h = LineHeight();
    DrawLine(p, QRect(field.left(), field.top() + (field.height() - h) / 2, field.width(), h), currentIndex(), false);
  }
}

void TDropDown::FitToItems() {
  if (OwnerDrawn()) {
    // As wide as the widest drawn line; lines as high as "hg" and 4.
    int widest = 0;
    for (int i = 0; i < count(); ++i) widest = std::max(widest, LineWidth(i));
    resize(widest + 28, LineHeight() + 4);
    return;
  }
  const QFontMetrics fm(font());
  int widest = 0;
  for (int i = 0; i < count(); ++i) widest = std::max(widest, fm.horizontalAdvance(itemText(i)));
  // With a font 12 high the box is 22 high, with one of 16 it is 24.
  resize(widest + 28, std::max(22, fm.height() + 8));
}

void TDropDown::showPopup() {
  if (TDiagramTextRec* item = Item()) {
    // The strings file is checked before the list opens, so that the user chooses among its
    // present lines. After a reread the item's choice is settled first, because FillDropDown
    // selects the line by the item's index.
    const TStringsFileCheck check = RereadStringsFile(*item, StringsFileTime);
    if (check == TStringsFileCheck::Reread) {
      CommitDropDownChoice(*item);
      FillDropDown(*item);
    }
  }
  if (currentIndex() < 0 && count() > 0) {
    // Opening a list without a current line selects the first one only for show; the flag keeps
    // this from counting as a choice.
    filling_ = true;
    setCurrentIndex(0);
    filling_ = false;
  }
  QComboBox::showPopup();
}

void TDropDown::Changed(int line) {
  // A line below 0 means that nothing is selected, which is no choice to store.
  if (filling_ || line < 0) return;
  form_.Inputs().DropDownChanged(*this);
}

// ---- TDiagramInputs

TDiagramInputs::TDiagramInputs(TDiagramForm& form) : form_(form) {
  edit_ = new QLineEdit(form.Surface());
  edit_->setObjectName(QStringLiteral("theEdit"));
  edit_->setFrame(false);
  edit_->hide();
  edit_->installEventFilter(this);
  // textChanged also comes from setText and clear, so EditChanged needs the SettingEditText guard.
  // textEdited comes only from the user's typing, so WidenEditor needs none.
  connect(edit_, &QLineEdit::textChanged, this, [this] { EditChanged(); });
  connect(edit_, &QLineEdit::textEdited, this, [this] { WidenEditor(); });
}

TDiagramInputs::~TDiagramInputs() = default;

int64_t TDiagramInputs::Now() const { return QDateTime::currentMSecsSinceEpoch(); }

void TDiagramInputs::Reset() {
  // Cleared before the editor is hidden: if hiding takes the focus away, UnloadHide finds no item
  // and commits nothing.
  EditItem = LastEditItem = CurrentInput = -1;
  InputErrorPending = false;
  SettingEditText = true;
  edit_->clear();
  SettingEditText = false;
  edit_->hide();
  for (QPointer<TDropDown>& l : lists_) delete l.data();
  lists_.clear();
}

// In run mode a plain input gets the line editor with its text selected, a drop-down input only
// the focus. In edit mode the editor is filled and placed but stays disabled and is not shown
// here.
void TDiagramInputs::LoadShow(int index) {
  TDiagramModel& m = form_.Model();
  EditItem = index;
  if (index < 0 || index >= static_cast<int>(m.Texts.size())) {
    EditItem = -1;
    return;
  }
  TDiagramTextRec& item = m.Texts[static_cast<size_t>(index)];
  const bool run = !form_.EditMode();
  const TIntRect at = TextItemRect(item, run);
  if (item.HasDropDown) {
    CommitDropDownChoice(item);
    if (TDropDown* l = DropDownOf(index)) {
      CurrentInput = index;
      if (run) l->setFocus();
    }
    return;
  }
  const TDiagramItemFonts fonts(item, 1.0);
  const int w = fonts.Width(item.Text, {}), h = fonts.Height(), b = fonts.Width(" ", {});
  SettingEditText = true;
  edit_->setText(FromEngineText(item.Text));
  SettingEditText = false;
  edit_->setFont(fonts.Font({}));
  // The editor covers the value, moved by ValueOffset, with a margin. For Left 100, text width 40,
  // blank width 4 and offset 30, the edges are first 100 and 145, then 130 and 175, and with the
  // margin 127 and 180.
  QRect r(QPoint(at.Left, at.Top), QPoint(at.Left + w + 5, at.Top + h));
  r.translate(item.ValueOffset, 0);
  r.adjust(-3, -3, 3 + b / 2, 3);
  edit_->setGeometry(r);
  if (!run) {
    edit_->setEnabled(false);
    return;
  }
  // Enabled before setFocus, as a disabled widget does not take the focus.
  edit_->setEnabled(true);
  edit_->show();
  edit_->raise();
  edit_->setFocus();
  edit_->selectAll();
  CurrentInput = index;
}

// False means that the input was refused and the caller must not move on to another one. True also
// covers the cases with nothing to commit. The value itself is checked and stored by
// CommitInputText.
bool TDiagramInputs::UnloadHide() {
  TDiagramModel& m = form_.Model();
  if (EditItem < 0) return true;
  // The texts may have become fewer since the editor was opened.
  if (EditItem >= static_cast<int>(m.Texts.size())) {
    EditItem = -1;
    edit_->hide();
    return true;
  }
  TDiagramTextRec& item = m.Texts[static_cast<size_t>(EditItem)];
  if (!(edit_->isVisible() || item.HasDropDown)) return true;
  // A commit can be asked for again while one is running, for example when its message takes the
  // focus. The inner call only reports the state and leaves the work to the outer one.
  if (committing_) return !InputErrorPending;
  LastEditItem = EditItem;
  if (item.Kind != dkInput) return true;
  if (item.HasDropDown) {
    CommitDropDownChoice(item);
    return true;
  }
  committing_ = true;
  const QRect old = edit_->geometry();
  const QString typed = edit_->text();
  const TInputCommit c = CommitInputText(item, ToEngineText(typed));
  if (c.Outcome == TInputOutcome::NotANumber || c.Outcome == TInputOutcome::OutOfRange) {
    // One message a second however often the commit is tried; the editor
    // stays open with its text selected.
    if (Now() - LastInputMessageTick > 1000) {
      // Set before the message is shown, so the second is counted from its start. A retry within
      // it returns false without a message.
      LastInputMessageTick = Now();
      for (int k = 0; k < 3; ++k) Run.MessageParams[k + 1] = c.Params[k];
      InputErrorPending = true;
      DisplayMessage(MessageText(c.Message), 0, false);
      form_.Show();
      // The item may have been let go while the message was up; LastEditItem, set above, brings it
      // back so that the open editor still belongs to an input.
      if (EditItem < 0) EditItem = LastEditItem;
      edit_->show();
      edit_->setFocus();
      edit_->selectAll();
    }
    committing_ = false;
    return false;
  }
  committing_ = false;
  if (c.Outcome == TInputOutcome::Stored) {
    LastInputMessageTick = Now();
    InputErrorPending = false;
    form_.myInvalidate(old.adjusted(-4, -3, 4, 3));
    // Reaches from the item's left edge to 400 pixels past the editor, so that a value wider than
    // the old one is repainted too.
    form_.myInvalidate(QRect(item.Bounds.Left, item.Bounds.Top, 1, 1).united(old).adjusted(-4, -3, 400, 3));
  }
  if (InputErrorPending) {
    ThrottledBeep();
  } else {
    LastEditItem = EditItem;
    // Cleared before hide, so that a loss of focus caused by hiding does not commit a second time.
    EditItem = -1;
    edit_->hide();
  }
  form_.Surface()->setFocus();
  Workspace.DocumentSaved = false;
  Workspace.SolutionAvailable = false;
  TDiagramForm::InvalidateAllWindows();
  // Said once the input holds it and its editor is closed.
  if (c.Outcome == TInputOutcome::Stored && !InputErrorPending) TellUnkeptText(typed, "the diagram's inputs");
  return true;
}

void TDiagramInputs::EditChanged() {
  if (SettingEditText) return;
  Workspace.DocumentSaved = false;
  // Only the first change after a solution repaints the windows. Further keystrokes find the flag
  // already false and cost no repaint.
  const bool had = Workspace.SolutionAvailable;
  Workspace.SolutionAvailable = false;
  // Outputs now show their values as those of an earlier solution.
  if (had) TDiagramForm::InvalidateAllWindows();
}

void TDiagramInputs::WidenEditor() {
  const QFontMetrics fm(edit_->font());
  const int w = fm.horizontalAdvance(edit_->text()), g = fm.horizontalAdvance(QLatin1Char('G'));
  // Only ever widens. With text 60 wide and a "G" of 8, a width below 73 becomes 78, which leaves
  // room for the next letter.
  if (edit_->width() < w + g + 5) edit_->resize(w + g + 10, edit_->height());
}

bool TDiagramInputs::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit_) {
    if (event->type() == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(event);
      // Taken here and reported as handled, otherwise Qt would move the focus in its own order.
      if (k->key() == Qt::Key_Tab) {
        RespondtoTabKey();
        return true;
      }
      if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        UnloadHide();
        return true;
      }
    } else if (event->type() == QEvent::KeyRelease) {
      // The editor keeps its key releases: the window still learns that Ctrl,
      // Shift or Alt went up (the hot-area outlines go, the hint clears).
      form_.Editor().KeyRelease(static_cast<QKeyEvent*>(event));
    } else if (event->type() == QEvent::FocusOut) {
      // Leaving the editor commits it; during an animation it stops first.
      if (Run.AnimationRunning) Run.ErrorCode = msgCancelledByUser;
      // The two tests leave out a loss of focus during a commit and one that comes from hiding the
      // editor.
      if (!committing_ && edit_->isVisible()) UnloadHide();
    } else if (event->type() == QEvent::MouseButtonPress) {
      // A click into an editor whose item was let go takes up the last edited item again, so that
      // the next commit has a target.
      if (EditItem < 0) EditItem = LastEditItem;
    }
  }
  return QObject::eventFilter(watched, event);
}

// Goes through the inputs of this level in the order of NextTabInput, then through the buttons,
// then back to the first input. Does nothing in edit mode.
void TDiagramInputs::RespondtoTabKey() {
  if (form_.EditMode()) return;
  TDiagramModel& m = form_.Model();
  const int level = form_.WindowLevel;
  QWidget* focus = form_.Surface()->focusWidget();
  // The diagram's buttons and the level buttons; check boxes are no stop.
  QList<QAbstractButton*> buttons;
  for (QPushButton* b : form_.Surface()->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
    if (b->isVisible() && b->isEnabled()) buttons.push_back(b);
  // Gives false only for a negative index, which is how NextTabInput says that no input follows.
  auto focusInput = [&](int index) {
    if (index < 0) return false;
    if (m.Texts[static_cast<size_t>(index)].HasDropDown) {
      if (TDropDown* l = DropDownOf(index)) {
        CurrentInput = index;
        l->setFocus();
      }
    } else {
      LoadShow(index);
    }
    return true;
  };
  if (auto* b = qobject_cast<QAbstractButton*>(focus); b && buttons.contains(b)) {
    const qsizetype at = buttons.indexOf(b);
    // With three buttons, Tab on the second goes to the third; on the third it asks for the first
    // input by passing -1.
    if (at + 1 < buttons.size()) buttons[at + 1]->setFocus();
    else focusInput(NextTabInput(m, level, -1));
    return;
  }
  int current = -1;
  // A focused drop-down list tells its item itself and goes before CurrentInput, which may still
  // name an earlier input.
  if (auto* l = qobject_cast<TDropDown*>(focus)) current = l->ItemIndex;
  else if (CurrentInput >= 0 && CurrentInput < static_cast<int>(m.Texts.size())) current = CurrentInput;
  if (current < 0) return;
  // A refused value keeps the user in its editor. A drop-down needs no commit here, as
  // DropDownChanged stored the choice when it was made.
  if (!m.Texts[static_cast<size_t>(current)].HasDropDown && !UnloadHide()) return;
  if (focusInput(NextTabInput(m, level, current))) return;
  if (!buttons.isEmpty()) {
    edit_->hide();
    EditItem = -1;
    buttons.front()->setFocus();
  }
}

void TDiagramInputs::EnableDropDowns() {
  const bool run = !form_.EditMode();
  edit_->setEnabled(run);
  if (!run) edit_->hide();
  for (QPointer<TDropDown>& l : lists_)
    if (l) l->setEnabled(run);
}

// Makes the combo boxes match the drop-down inputs of this window's level. They are kept when the
// same indexes stand in the same order, otherwise all are made anew.
void TDiagramInputs::SyncDropDowns() {
  TDiagramModel& m = form_.Model();
  std::vector<int> wanted;
  for (size_t i = 0; i < m.Texts.size(); ++i)
    if (m.Texts[i].Kind == dkInput && m.Texts[i].HasDropDown && m.Texts[i].Level == form_.WindowLevel)
      wanted.push_back(static_cast<int>(i));
  bool same = wanted.size() == lists_.size();
  // A destroyed box or a moved item breaks the match. If the boxes stand for items 2 and 5 and a
  // text is inserted before them, 3 and 6 are wanted and the boxes are rebuilt.
  for (size_t k = 0; same && k < wanted.size(); ++k) same = lists_[k] && lists_[k]->ItemIndex == wanted[k];
  if (same) {
    // Lines or look changed by the item dialog: filled again in place.
    for (QPointer<TDropDown>& l : lists_) {
      const TDiagramTextRec& item = m.Texts[static_cast<size_t>(l->ItemIndex)];
      // Refilled only on a change, so an unchanged list keeps its state.
      if (!l->ShowsLinesOf(item)) l->FillDropDown(item);
    }
    return;
  }
  for (QPointer<TDropDown>& l : lists_) delete l.data();
  lists_.clear();
  for (int index : wanted) {
    auto* l = new TDropDown(form_, index);
    l->FillDropDown(m.Texts[static_cast<size_t>(index)]);
    l->setEnabled(!form_.EditMode());
    // Hidden until PlaceDropDown gives it a position.
    l->hide();
    lists_.emplace_back(l);
  }
}

TDropDown* TDiagramInputs::DropDownOf(int index) const {
  for (const QPointer<TDropDown>& l : lists_)
    if (l && l->ItemIndex == index) return l;
  return nullptr;
}

int TDiagramInputs::DropDownWidth(int index) const {
  const TDropDown* l = DropDownOf(index);
  // Without a box the width is 200, the one the constructor gives before the lines are measured.
  return l ? l->width() : 200;
}

void TDiagramInputs::PlaceDropDown(int index, const TTextItemLayout* layout) {
  TDropDown* l = DropDownOf(index);
  if (!l) return;
  // Without a layout there is no place for the list, so it is hidden but kept for later.
  if (!layout) {
    l->hide();
    return;
  }
  const TDiagramTextRec& item = form_.Model().Texts[static_cast<size_t>(index)];
  // The layout gives the vertical middle: at Y 100 a box 22 high has its top at 89.
  const QPoint at(layout->DropDownAt.X, layout->DropDownAt.Y - l->height() / 2);
  if (l->pos() != at) l->move(at);
  QPalette p = l->palette();
  const uint32_t c = layout->Color, f = item.FillColor;
  // Position, colours and palette are compared first, so that placing an unchanged list again
  // causes no new painting.
  if (l->TextColor != c || l->FillColor != f) {
    l->TextColor = c;
    l->FillColor = f;
    if (l->OwnerDrawn()) l->update();
  }
  p.setColor(QPalette::ButtonText, Rgb(c));
  p.setColor(QPalette::Button, Rgb(f));
  if (!form_.EditMode() && l->palette() != p) l->setPalette(p);
  if (!l->isVisible()) l->show();
}

void TDiagramInputs::DropDownChanged(TDropDown& list) {
  TDiagramModel& m = form_.Model();
  const int index = list.ItemIndex;
  if (index < 0 || index >= static_cast<int>(m.Texts.size())) return;
  TDiagramTextRec& item = m.Texts[static_cast<size_t>(index)];
  EditItem = index;
  Workspace.SolutionAvailable = false;
  // A copy, because ApplyDropDownSwitches needs the old line as well as the new one.
  const std::string before = item.Text;
  item.DropDownIndex = static_cast<int16_t>(list.currentIndex());
  const std::string after =
      item.DropDownIndex >= 0 && item.DropDownIndex < static_cast<int>(item.DropDownStrings.size())
          ? item.DropDownStrings[static_cast<size_t>(item.DropDownIndex)]
          : std::string();
  // Lines with "//" entries switch items between inputs and outputs and
  // bring the diagram into the variables; a plain line only sets the
  // variable.
  const bool switches = ApplyDropDownSwitches(form_.Model(), form_.WindowLevel, before, after);
  // The item is fetched again by its index from here on: the call above works on the whole model,
  // so the earlier reference is not relied on.
  form_.Model().Texts[static_cast<size_t>(index)].Text = after;
  if (switches) {
    // After a switch the choice is settled before the diagram is brought into the variables, so
    // that the update sees the new line.
    CommitDropDownChoice(form_.Model().Texts[static_cast<size_t>(index)]);
    DoDiagramUpdate();
  } else {
    ApplyDropDownChoice(form_.Model().Texts[static_cast<size_t>(index)]);
  }
  Workspace.DocumentSaved = false;
  TDiagramForm::InvalidateAllWindows();
}

}  // namespace kov
