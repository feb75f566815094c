// The Delete Tables dialog: lists the tables (tabs) of the parametric or the
// lookup table window and deletes the selected ones (app/FrameCommands.h).
#pragma once

#include "core/ui/DialogForm.h"

class QIcon;
class QListWidget;
class QPushButton;

namespace kov {

// The body of a dialog that deletes entries chosen from a list: the list
// named ListName (a click toggles an entry) over a row of Delete (with Icon)
// and Cancel, which rejects. Returns the list; Delete is not connected.
QListWidget* BuildDeleteListDialog(QDialog& dialog, const QString& listName, QPushButton*& deleteButton,
                                   const QIcon& icon);

class TDeleteTableDlg : public TDlgForm {
  Q_OBJECT

 public:
  // Kind: 1 parametric, 2 lookup.
  explicit TDeleteTableDlg(int kind, QWidget* parent = nullptr);
  // False when the kind has no table (the dialog is then not worth showing).
  bool HasTables() const { return hasTables_; }
  QListWidget* List() const { return list_; }
  QPushButton* DeleteButton() const { return delete_; }
  void TableListBoxClick();
  void DeleteClick();

 private:
  int kind_;
  bool hasTables_ = false;
  QListWidget* list_ = nullptr;
  QPushButton* delete_ = nullptr;
};

}  // namespace kov
