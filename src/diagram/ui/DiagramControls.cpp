/*
 * Shows the buttons, check boxes and radio groups of one diagram level as Qt child widgets of the
 * form's surface, with the model as the only source of their state. Sync compares each kind's
 * model indexes on the level with those its widgets were built for, rebuilds that kind if they
 * differ, and then copies looks, place and state from the model into the widgets. Each widget list
 * runs parallel to a list of model indexes, which is how clicks and lookups get from one to the
 * other. Clicks change the model first, and the widget is then set from it. Paint syncs before it
 * draws the widgets through a painter.
 */
#include "diagram/ui/DiagramControls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "diagram/DiagramButtons.h"
#include "diagram/DiagramChoices.h"
#include "diagram/ui/DiagramForm.h"
#include "platform/TextCodec.h"

namespace kov {

namespace {

// Buttons carry a selection mark in the model only where the editor keeps one.
template <class T>
bool IsSelected(const T& item) {
  // The choice falls at compile time, so an item type without a Selected field still compiles and
  // counts as unselected.
  if constexpr (requires { item.Selected; }) return item.Selected != 0;
  else return false;
}

// The dotted red frame of a selected control, 2 pixels inside it.
void DrawSelectionFrame(QWidget& w) {
  QPainter p(&w);
  QPen pen(QColor(255, 0, 0));
  pen.setStyle(Qt::DotLine);
  pen.setWidth(1);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRect(2, 2, w.width() - 4, w.height() - 4));
}

// The lowest byte is red and the third is blue: 0x0000FF gives pure red, 0xFF0000 pure blue.
QColor ColorOf(uint32_t rgb) { return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF); }

// The faces the items name, mapped to the metric-compatible families.
QFont ButtonFont() {
  QFont f(QStringLiteral("Liberation Sans"));
  f.setPointSize(8);
  f.setBold(true);
  return f;
}
// Bit 1 of style is bold and bit 2 italic, so 3 gives both. Qt refuses point sizes of zero or
// less, hence the floor of 1.
QFont ChoiceFont(int size, uint8_t style) {
  QFont f(QStringLiteral("Liberation Sans"));
  f.setPointSize(std::max(size, 1));
  f.setBold((style & 1) != 0);
  f.setItalic((style & 2) != 0);
  return f;
}

// Sync runs on every paint, so geometry is set only when it differs; this spares needless move and
// resize events.
void Place(QWidget* w, const QRect& r) {
  if (w->geometry() != r) w->setGeometry(r);
}

// Asks about visibility relative to the parent, because isVisible would be false for every control
// while the window itself is hidden, and the comparison would then be wrong.
void Show(QWidget* w, bool visible) {
  if (w->isVisibleTo(w->parentWidget()) != visible) w->setVisible(visible);
}

// The control draws its own selection frame: a change repaints it (the
// window's repaint does not reach a control that did not change otherwise).
template <class W>
void MarkSelected(W* w, bool selected) {
  if (w->Selected == selected) return;
  w->Selected = selected;
  w->update();
}

// In edit mode the editor sees the mouse; in run mode the control does.
void SetEditMode(QWidget* w, bool edit) {
  w->setAttribute(Qt::WA_TransparentForMouseEvents, edit);
  w->setFocusPolicy(edit ? Qt::NoFocus : Qt::StrongFocus);
  // The radio buttons inside a group are widgets of their own and would otherwise still take the
  // keyboard focus in edit mode.
  for (QWidget* child : w->findChildren<QWidget*>()) {
    child->setAttribute(Qt::WA_TransparentForMouseEvents, edit);
    child->setFocusPolicy(edit ? Qt::NoFocus : Qt::StrongFocus);
  }
}

// The base class paints first so that the selection frame lies on top of the control; the check
// box and radio group classes below do the same.
class TButtonWidget : public QPushButton {
 public:
  using QPushButton::QPushButton;
  bool Selected = false;

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPushButton::paintEvent(e);
    if (Selected) DrawSelectionFrame(*this);
  }
};

class TCheckWidget : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;
  bool Selected = false;

 protected:
  void paintEvent(QPaintEvent* e) override {
    QCheckBox::paintEvent(e);
    if (Selected) DrawSelectionFrame(*this);
  }
};

// A group box whose radio buttons are held in an exclusive button group, each with its position in
// the caption list as id. That id is what a click reports and what SetChosen expects.
class TRadioWidget : public QGroupBox {
 public:
  explicit TRadioWidget(QWidget* parent) : QGroupBox(parent), group_(new QButtonGroup(this)) {
    layout_ = new QGridLayout(this);
    layout_->setContentsMargins(8, 4, 8, 4);
    layout_->setSpacing(2);
  }
  bool Selected = false;
  QButtonGroup* Group() const { return group_; }

  // The buttons as captioned, Columns columns filled downwards.
  void SetButtons(const std::vector<std::string>& captions, int columns) {
    std::vector<QString> texts;
    for (const std::string& c : captions) texts.push_back(FromEngineText(c));
    // Unchanged captions and columns keep the existing buttons. A rebuild loses the checked
    // button, so SetChosen has to be called after SetButtons.
    if (texts == texts_ && columns == columns_) return;
    // buttons() returns a list of its own, so removing and deleting inside the loop does not
    // disturb the iteration.
    for (QAbstractButton* b : group_->buttons()) {
      group_->removeButton(b);
      delete b;
    }
    texts_ = texts;
    columns_ = columns;
    const int n = static_cast<int>(texts.size());
    for (int i = 0; i < n; ++i) {
      auto* r = new QRadioButton(texts[static_cast<size_t>(i)], this);
      int row = 0, column = 0;
      RadioButtonCell(i, n, columns, row, column);
      layout_->addWidget(r, row, column);
      group_->addButton(r, i);
    }
  }
  // Checks the button with this id; an id without a button leaves none checked. Setting the state
  // in code does not emit idClicked, so this never comes back as a user's choice.
  void SetChosen(int chosen) {
    QAbstractButton* b = group_->button(chosen);
    if (b && !b->isChecked()) b->setChecked(true);
    if (!b && group_->checkedButton()) {
      // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
      // for that one step and then restored.
      group_->setExclusive(false);
      group_->checkedButton()->setChecked(false);
      group_->setExclusive(true);
    }
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    QGroupBox::paintEvent(e);
    if (Selected) DrawSelectionFrame(*this);
  }

 private:
  QButtonGroup* group_;
  QGridLayout* layout_;
  std::vector<QString> texts_;
  int columns_ = 0;
};

// Items of the model's list on Level, by index.
template <class TList>
std::vector<int> ItemsOfLevel(const TList& list, int level) {
  std::vector<int> items;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].Level == level) items.push_back(static_cast<int>(i));
  return items;
}

// The surface is the Qt parent and may have deleted a widget already; its QPointer is then null
// and the delete does nothing.
template <class W>
void DropAll(std::vector<QPointer<W>>& widgets) {
  for (QPointer<W>& w : widgets) delete w.data();
  widgets.clear();
}

}  // namespace

// No widgets are made here; the first Sync creates them. The form is kept by reference and is used
// by nearly every method.
TDiagramControls::TDiagramControls(TDiagramForm& form) : form_(form) {}

// The widgets are not deleted here, as the lists hold only QPointers; they belong to the form's
// surface, their parent.
TDiagramControls::~TDiagramControls() = default;

// Deletes the widgets at once, so pointers obtained from the lookup methods are dead afterwards.
// With the index lists empty too, the next Sync builds everything anew.
void TDiagramControls::Reset() {
  DropAll(buttons_);
  DropAll(checks_);
  DropAll(radios_);
  buttonItems_.clear();
  checkItems_.clear();
  radioItems_.clear();
}

void TDiagramControls::Sync() {
  // Changes made to widgets during a sync may lead back here. A nested call returns at once, since
  // it could otherwise replace the lists that the outer call is walking.
  if (syncing_) return;
  syncing_ = true;
  SyncButtons();
  SyncCheckBoxes();
  SyncRadioGroups();
  syncing_ = false;
}

// Width in pixels that a caption needs: the text plus four spaces in the button font, and 20 more
// for a glyph. If text and spaces measure 60, the result is 80 with a glyph and 60 without.
int SizeButtonCaption(const std::string& caption, bool glyphEmpty) {
  const QFontMetrics fm(ButtonFont());
  return fm.horizontalAdvance(FromEngineText(caption) + QStringLiteral("    ")) + (glyphEmpty ? 0 : 20);
}

// The meaning of number depends on kind: an action for a calculate button, a position in the table
// for a link; other kinds ignore it. An unlisted kind gets the plain file icon.
QPixmap DiagramButtonIcon(uint8_t kind, int number) {
  QStyle* s = QApplication::style();
  QStyle::StandardPixmap p = QStyle::SP_FileIcon;
  switch (kind) {
    case dbCalculate: p = number == caSolve ? QStyle::SP_MediaPlay : QStyle::SP_BrowserReload; break;
    case dbPlot: p = QStyle::SP_FileDialogContentsView; break;
    case dbHelp: p = QStyle::SP_DialogHelpButton; break;
    case dbPrint: p = QStyle::SP_FileDialogDetailedView; break;
    case dbSaveInputs: p = QStyle::SP_DialogSaveButton; break;
    case dbLoadInputs: p = QStyle::SP_DialogOpenButton; break;
    case dbMovie: p = QStyle::SP_MediaPlay; break;
    case dbLink: {
      // The link icons: a fixed set of the style's pictures, by number.
      static const QStyle::StandardPixmap links[] = {
          QStyle::SP_FileIcon, QStyle::SP_FileLinkIcon, QStyle::SP_ComputerIcon, QStyle::SP_DirIcon,
          QStyle::SP_DirOpenIcon, QStyle::SP_DriveHDIcon, QStyle::SP_DialogHelpButton, QStyle::SP_ArrowRight,
          QStyle::SP_ArrowLeft, QStyle::SP_ArrowUp, QStyle::SP_ArrowDown, QStyle::SP_MediaPlay,
          QStyle::SP_MediaStop, QStyle::SP_MediaPause, QStyle::SP_MediaSeekForward, QStyle::SP_MediaSeekBackward,
          QStyle::SP_BrowserReload, QStyle::SP_BrowserStop, QStyle::SP_DesktopIcon, QStyle::SP_TrashIcon,
          QStyle::SP_FileDialogNewFolder, QStyle::SP_FileDialogStart, QStyle::SP_FileDialogEnd,
          QStyle::SP_FileDialogListView, QStyle::SP_FileDialogDetailedView, QStyle::SP_DialogOkButton,
          QStyle::SP_DialogCancelButton, QStyle::SP_DialogYesButton, QStyle::SP_MediaVolume,
          QStyle::SP_DialogNoButton, QStyle::SP_DialogOpenButton, QStyle::SP_DialogSaveButton,
          QStyle::SP_MessageBoxInformation, QStyle::SP_MessageBoxWarning, QStyle::SP_MessageBoxQuestion,
          QStyle::SP_TitleBarMenuButton};
      // The table has 36 entries, so 40 is drawn as entry 35 and -3 as entry 0. An added picture
      // needs the upper bound raised with it.
      p = links[std::clamp(number, 0, 35)];
      break;
    }
    default: break;
  }
  return s->standardIcon(p).pixmap(16, 16);
}

void TDiagramControls::SyncButtons() {
  TDiagramModel& m = form_.Model();
  const std::vector<int> items = ItemsOfLevel(m.Buttons, form_.WindowLevel);
  // Only the indexes are compared. A widget may therefore come to stand for another item at the
  // same index, which is why the loop below refreshes the widgets from the model on each call.
  if (items != buttonItems_ || buttons_.size() != items.size()) {
    DropAll(buttons_);
    buttonItems_ = items;
    for (size_t k = 0; k < items.size(); ++k) {
      auto* w = new TButtonWidget(form_.Surface());
      // k is the position in the parallel lists, not the model index, which is looked up at the
      // moment of the click.
      QObject::connect(w, &QPushButton::clicked, w, [this, k] {
        if (!form_.EditMode() && k < buttonItems_.size()) PressButton(buttonItems_[k]);
      });
      buttons_.emplace_back(w);
    }
  }
  const bool edit = form_.EditMode();
  const bool hasInput = m.HasInputItem();
  for (size_t k = 0; k < items.size(); ++k) {
    auto* w = static_cast<TButtonWidget*>(buttons_[k].data());
    if (!w) continue;
    const TDiagramButton& b = m.Buttons[static_cast<size_t>(items[k])];
    const TItemPlace place = ButtonPlace(b, edit);
    // At least one pixel each way: Left 40 and Right 40 give a width of 1, so the picture is never
    // scaled to an empty size.
    const int width = std::max(b.Bounds.Right - b.Bounds.Left, 1);
    const int height = std::max(b.Bounds.Bottom - b.Bounds.Top, 1);
    const bool picture = !b.PictureFile.empty();
    const QString caption = picture ? QString() : FromEngineText(b.Caption);
    if (w->text() != caption) w->setText(caption);
    if (w->font() != ButtonFont()) w->setFont(ButtonFont());
    // The glyph: the picture stretched over the button, a standard icon, or none.
    const qint64 glyphKey = picture ? -2 : b.NoIcon ? -1 : (b.Kind == dbLink ? b.Icon : b.Setting);
    // The properties remember what the current icon was made from, so the file search and scaling
    // run only after a change. An unset property reads as 0; adding 10 makes a picture 8, no icon
    // 9 and setting 0 a 10, all distinct from that.
    if (w->property("glyph").toLongLong() != glyphKey + 10 || w->property("picture").toString() !=
        FromEngineText(b.PictureFile) || w->property("size").toSize() != QSize(width, height)) {
      w->setProperty("glyph", glyphKey + 10);
      w->setProperty("picture", FromEngineText(b.PictureFile));
      w->setProperty("size", QSize(width, height));
      QIcon icon;
      if (picture) {
        // A document moved with its pictures finds them by their bare names
        // next to it or along the search folders. The picture is named in
        // the diagram's text.
        const std::string file = TextFileName(b.PictureFile);
        std::string path = LocatedFilePath(file);
        if (path.empty()) {
          // Both separators count, whatever the platform, so a path ending in \pics\a.png is tried
          // again as a.png. A name without a folder is not searched twice.
          const size_t slash = file.find_last_of("/\\");
          if (slash != std::string::npos) path = LocatedFilePath(file.substr(slash + 1));
        }
        QPixmap pm(FromFileName(path));
        if (!pm.isNull()) {
          icon = QIcon(pm.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
          // Leaves a margin of 2 pixels on each side: a button of 100 by 40 shows its picture at
          // 96 by 36.
          w->setIconSize(QSize(width - 4, height - 4));
        }
      } else if (!b.NoIcon && !(b.Kind == dbLink && b.Icon < 1)) {
        icon = QIcon(DiagramButtonIcon(b.Kind, b.Kind == dbLink ? b.Icon : b.Setting));
        w->setIconSize(QSize(16, 16));
      }
      w->setIcon(icon);
    }
    MarkSelected(w, edit && IsSelected(b));
    w->setEnabled(ButtonEnabled(b, edit, Workspace.SolutionAvailable, hasInput));
    SetEditMode(w, edit);
    Place(w, QRect(place.Left, place.Top, width, height));
    Show(w, place.Visible);
    // Uses the model's rectangle rather than the computed place, and counts the button even when
    // it is hidden; the other two kinds count only while visible.
    form_.WidenItemBounds(QRect(b.Bounds.Left, b.Bounds.Top, width, height));
  }
}

void TDiagramControls::SyncCheckBoxes() {
  TDiagramModel& m = form_.Model();
  const std::vector<int> items = ItemsOfLevel(m.CheckBoxes, form_.WindowLevel);
  if (items != checkItems_ || checks_.size() != items.size()) {
    DropAll(checks_);
    checkItems_ = items;
    for (size_t k = 0; k < items.size(); ++k) {
      auto* w = new TCheckWidget(form_.Surface());
      // Passes the widget itself, and CheckBoxClicked finds its position in the list by pointer.
      QObject::connect(w, &QCheckBox::clicked, w, [this, w] { CheckBoxClicked(w); });
      checks_.emplace_back(w);
    }
  }
  const bool edit = form_.EditMode();
  for (size_t k = 0; k < items.size(); ++k) {
    auto* w = static_cast<TCheckWidget*>(checks_[k].data());
    if (!w) continue;
    TDiagramCheckBox& c = m.CheckBoxes[static_cast<size_t>(items[k])];
    const QFont font = ChoiceFont(c.FontSize, c.Style);
    if (w->font() != font) w->setFont(font);
    if (w->text() != FromEngineText(c.Caption)) w->setText(FromEngineText(c.Caption));
    // A check box is as wide as its caption needs.
    if (c.Width <= 0 || c.Height <= 0) {
      const QFontMetrics fm(font);
      // The measured size is written into the model and stays until a side is zero or less again,
      // so a change of caption or font needs that reset to be measured anew. A caption of 50
      // pixels at font size 10 gives 50 + 20 + 25 = 95.
      c.Width = static_cast<int16_t>(fm.horizontalAdvance(FromEngineText(c.Caption)) + 2 * c.FontSize + 25);
      c.Height = static_cast<int16_t>(std::max(fm.height(), 16));
    }
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, ColorOf(c.FontColor));
    pal.setColor(QPalette::Window, ColorOf(c.Color));
    if (pal != w->palette()) w->setPalette(pal);
    // A white box lies on the diagram like its text items; a coloured one is filled.
    w->setAutoFillBackground(c.Color != 0xFFFFFF);
    // setChecked does not emit clicked, so bringing the box in line with the model does not run
    // CheckBoxClicked.
    if (w->isChecked() != (c.Checked != 0)) w->setChecked(c.Checked != 0);
    MarkSelected(w, edit && c.Selected);
    SetEditMode(w, edit);
    const TItemPlace place = CheckBoxPlace(c, edit);
    Place(w, QRect(place.Left, place.Top, c.Width, c.Height));
    Show(w, place.Visible);
    if (place.Visible) form_.WidenItemBounds(QRect(c.Left, c.Top, c.Width, c.Height));
  }
}

void TDiagramControls::SyncRadioGroups() {
  TDiagramModel& m = form_.Model();
  const std::vector<int> items = ItemsOfLevel(m.RadioGroups, form_.WindowLevel);
  if (items != radioItems_ || radios_.size() != items.size()) {
    DropAll(radios_);
    radioItems_ = items;
    for (size_t k = 0; k < items.size(); ++k) {
      auto* w = new TRadioWidget(form_.Surface());
      QObject::connect(w->Group(), &QButtonGroup::idClicked, w, [this, w](int id) { RadioClicked(w, id); });
      radios_.emplace_back(w);
    }
  }
  const bool edit = form_.EditMode();
  for (size_t k = 0; k < items.size(); ++k) {
    auto* w = static_cast<TRadioWidget*>(radios_[k].data());
    if (!w) continue;
    const TDiagramRadioGroup& g = m.RadioGroups[static_cast<size_t>(items[k])];
    const QFont font = ChoiceFont(g.FontSize, g.Style);
    if (w->font() != font) w->setFont(font);
    if (w->title() != FromEngineText(g.Caption)) w->setTitle(FromEngineText(g.Caption));
    // The buttons must exist before one can be chosen, and before SetEditMode below, which reaches
    // only the children present at that time.
    w->SetButtons(g.Buttons, g.Columns);
    w->SetChosen(g.Chosen);
    uint32_t color = g.Color;
    const TItemPlace place = RadioGroupPlace(g, edit, color);
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, ColorOf(g.FontColor));
    pal.setColor(QPalette::Window, ColorOf(color));
    if (pal != w->palette()) {
      w->setPalette(pal);
      for (QAbstractButton* b : w->Group()->buttons()) b->setPalette(pal);
    }
    w->setAutoFillBackground(true);
    MarkSelected(w, edit && g.Selected);
    SetEditMode(w, edit);
    Place(w, QRect(place.Left, place.Top, g.Width, g.Height));
    Show(w, place.Visible);
    if (place.Visible) form_.WidenItemBounds(QRect(g.Left, g.Top, g.Width, g.Height));
  }
}

// Qt has already toggled the box when this runs. In run mode the model is updated and the box
// follows it; in edit mode the model is untouched, so setting the box from it undoes the toggle.
void TDiagramControls::CheckBoxClicked(QCheckBox* box) {
  for (size_t k = 0; k < checks_.size(); ++k) {
    if (checks_[k].data() != box) continue;
    if (!form_.EditMode()) {
      ClickCheckBox(form_.Model(), checkItems_[k]);
      TDiagramForm::InvalidateAllWindows();
    }
    // The box shows the model's state (unchanged in edit mode).
    const TDiagramCheckBox& c = form_.Model().CheckBoxes[static_cast<size_t>(checkItems_[k])];
    box->setChecked(c.Checked != 0);
    return;
  }
}

// button is the id given in SetButtons, the position of the choice in the group's list.
void TDiagramControls::RadioClicked(QGroupBox* group, int button) {
  for (size_t k = 0; k < radios_.size(); ++k) {
    if (radios_[k].data() != group) continue;
    if (!form_.EditMode()) {
      ChooseRadioButton(form_.Model(), radioItems_[k], button);
      TDiagramForm::InvalidateAllWindows();
    }
    // Picking a button while editing changes nothing.
    static_cast<TRadioWidget*>(group)->SetChosen(
        form_.Model().RadioGroups[static_cast<size_t>(radioItems_[k])].Chosen);
    return;
  }
}

// Finds the widget of a model index; null when that item is not on the level last synced. The
// pointer holds only until the next rebuild or Reset.
QAbstractButton* TDiagramControls::ButtonWidget(int index) const {
  for (size_t k = 0; k < buttonItems_.size(); ++k)
    if (buttonItems_[k] == index) return buttons_[k].data();
  return nullptr;
}

QCheckBox* TDiagramControls::CheckBoxWidget(int index) const {
  for (size_t k = 0; k < checkItems_.size(); ++k)
    if (checkItems_[k] == index) return checks_[k].data();
  return nullptr;
}

QGroupBox* TDiagramControls::RadioGroupWidget(int index) const {
  for (size_t k = 0; k < radioItems_.size(); ++k)
    if (radioItems_[k] == index) return radios_[k].data();
  return nullptr;
}

// Takes a model index and does not look at edit mode itself; the click handler in SyncButtons
// makes that test.
void TDiagramControls::PressButton(int index) { RunDiagramButton(form_, index); }

// Draws the controls with the given scroll and scale, for instance a widget at x 120 with scroll
// 20 and scale 2 at 200. Buttons come first and radio groups last, so the latter lie on top where
// they overlap.
void TDiagramControls::Paint(QPainter& painter, const TDiagramPaintContext& context) {
  Sync();
  auto draw = [&](QWidget* w) {
    if (!w || !w->isVisibleTo(w->parentWidget())) return;
    // Saved and restored around each widget, as the translations and scales would otherwise add up
    // from one to the next.
    painter.save();
    painter.translate((w->x() - context.Scroll.x()) * context.Scale, (w->y() - context.Scroll.y()) * context.Scale);
    painter.scale(context.Scale, context.Scale);
    w->render(&painter, QPoint(), QRegion());
    painter.restore();
  };
  for (const auto& w : buttons_) draw(w.data());
  for (const auto& w : checks_) draw(w.data());
  for (const auto& w : radios_) draw(w.data());
}

}  // namespace kov
