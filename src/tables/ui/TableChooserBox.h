// The drop-down choice of parametric tables of the Solve Table, Insert/Delete
// Variables and Alter Values dialogs: item 0 chooses every table, a click
// chooses one table, a click with Shift adds or removes one and keeps the
// list open. The field reads what is chosen ("2 (of 3) tables selected").
#pragma once

#include <QComboBox>

#include <functional>

#include "tables/TableChooser.h"

namespace kov {

class TTableChooserBox : public QComboBox {
  Q_OBJECT

 public:
  explicit TTableChooserBox(QWidget* parent = nullptr);

  // Fills the box from the tables of the parametric window (or of the lookup
  // window, Kind 2): the current one chosen, or every table when ChooseAll.
  void FillFromTables(bool chooseAll, int32_t kind = 1);
  TTableChooser& Chooser() { return chooser_; }
  // A click on Item as the user makes it (Shift held or not).
  void ClickItem(int item, bool shift);
  // Shows the states and the field text again after a change of the choice.
  void Refresh();
  // Insert/Delete Variables: an empty choice takes the selected item first.
  bool ChooseCurrentWhenEmpty = false;
  // Runs after every change of the choice, with the item clicked.
  std::function<void(int item)> OnChoice;

 protected:
  void paintEvent(QPaintEvent* event) override;
  // Releasing Shift opens the list when it is closed and closes it when it
  // is open (the open list has the keyboard, so it is watched too).
  void keyReleaseEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool PopupShown() const;
  TTableChooser chooser_;
};

}  // namespace kov
