/*
 * Draws a combo box whose list marks the chosen tables and whose field tells the choice, which a
 * TTableChooser holds. FillFromTables loads the captions; a pick in the list reaches ClickItem,
 * which changes the chooser, calls Refresh to redraw icons and text, and then tells OnChoice. The
 * combo's own current index is only the item last clicked, so the choice must be read from the
 * chooser. A change made directly through Chooser() shows only after Refresh.
 */
#include "tables/ui/TableChooserBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStylePainter>
#include <QTimer>

#include "platform/TextCodec.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"

namespace kov {

namespace {

// The small pictures in front of the items: an empty box (not chosen), a
// ticked box (chosen) and a stack of boxes (all tables).
QIcon StateIcon(int state) {
  QPixmap pix(14, 14);
  pix.fill(Qt::transparent);
  QPainter p(&pix);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 1));
  if (state == TTableChooser::AllItem) {
    p.drawRect(4, 1, 8, 8);
    // White hides the part of the back box that lies under the front one.
    p.fillRect(1, 4, 9, 9, Qt::white);
    p.drawRect(1, 4, 8, 8);
  } else {
    p.fillRect(1, 1, 11, 11, Qt::white);
    p.drawRect(1, 1, 11, 11);
    if (state == TTableChooser::Chosen) {
      p.setPen(QPen(Qt::black, 2));
      p.drawLine(3, 7, 6, 10);
      p.drawLine(6, 10, 11, 3);
    }
  }
  return QIcon(pix);
}

}  // namespace

TTableChooserBox::TTableChooserBox(QWidget* parent) : QComboBox(parent) {
  setObjectName(QStringLiteral("TableIDBox"));
  setMaxVisibleItems(12);
  connect(this, qOverload<int>(&QComboBox::activated), this, [this](int item) {
    const bool shift = QApplication::keyboardModifiers() & Qt::ShiftModifier;
    ClickItem(item, shift);
    // With Shift the list stays open for the next table.
    if (shift && item > 0) QTimer::singleShot(0, this, [this] { showPopup(); });
  });
  view()->installEventFilter(this);
}

bool TTableChooserBox::PopupShown() const { return view()->isVisible(); }

void TTableChooserBox::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Shift && !event->isAutoRepeat()) {
    if (PopupShown())
      hidePopup();
    else
      showPopup();
    event->accept();
    return;
  }
  QComboBox::keyReleaseEvent(event);
}

bool TTableChooserBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view() && event->type() == QEvent::KeyRelease) {
    auto* k = static_cast<QKeyEvent*>(event);
    if (k->key() == Qt::Key_Shift && !k->isAutoRepeat()) {
      hidePopup();
      // Consumed here, so the same release cannot go on and open the list again.
      return true;
    }
  }
  return QComboBox::eventFilter(watched, event);
}

void TTableChooserBox::FillFromTables(bool chooseAll, int32_t kind) {
  if (kind != tkLookup) kind = tkParametric;
  const TTableForm* form = Tables.TableForms[kind].get();
  std::vector<std::string> captions;
  int current = 0;
  if (form) {
    captions = form->TabCaptions();
    current = form->TabIndex;
  }
  chooser_.Fill(captions, current, chooseAll,
                kind == tkLookup ? "All Lookup Tables" : "All Parametric Tables");
  clear();
  for (int i = 0; i < chooser_.ItemCount(); ++i)
    addItem(FromEngineText(chooser_.ItemText(i)));
  // Item 0 stands for all tables, so the tab with index 2 is item 3; with no tables the box falls
  // back to item 0. Setting the index in code does not emit activated, so OnChoice does not run.
  setCurrentIndex(current + 1 < count() ? current + 1 : 0);
  setEnabled(chooser_.Enabled());
  Refresh();
}

void TTableChooserBox::ClickItem(int item, bool shift) {
  chooser_.Click(item, shift);
  // When nothing is left chosen, an index of 0 or below is no single table, and item 1 is taken
  // instead.
  if (ChooseCurrentWhenEmpty) chooser_.ChooseIfNone(currentIndex() > 0 ? currentIndex() : 1);
  if (currentIndex() != item) setCurrentIndex(item);
  Refresh();
  // Comes last, so the callback finds the choice and the field up to date.
  if (OnChoice) OnChoice(item);
}

void TTableChooserBox::Refresh() {
  for (int i = 0; i < count() && i < chooser_.ItemCount(); ++i)
    setItemIcon(i, StateIcon(chooser_.ItemState(i)));
  setToolTip(FromEngineText(chooser_.FieldText()));
  update();
}

void TTableChooserBox::paintEvent(QPaintEvent*) {
  // The field shows the choice, not the item last clicked.
  QStylePainter p(this);
  QStyleOptionComboBox opt;
  initStyleOption(&opt);
  opt.currentText = FromEngineText(chooser_.FieldText());
  opt.currentIcon = QIcon();
  p.drawComplexControl(QStyle::CC_ComboBox, opt);
  p.drawControl(QStyle::CE_ComboBoxLabel, opt);
}

}  // namespace kov
