// Pieces shared by the table dialogs: named buttons, the bold dialog font
// and the OK / Apply / Cancel row.
#pragma once

#include <QString>

#include <string>

class QBoxLayout;
class QListWidget;
class QPushButton;
class QWidget;

namespace kov {

// A push button with its caption and object name.
QPushButton* NamedButton(QWidget* parent, const char* name, const char* caption);
// A list of variable names with its object name, each row tall enough for
// the underline of an "_", which a selected row would otherwise lose.
QListWidget* NamedList(QWidget* parent, const char* name);
// The table dialogs are drawn in bold.
void UseBoldFont(QWidget* dialog);
// OKBtn (the default button), Apply when WithApply, CancelBtn, on the right
// of a new row of Layout. Cancel rejects the dialog; OK and Apply are
// connected by the caller.
QPushButton* AddDialogButtons(QWidget* dialog, QBoxLayout* layout, bool withApply);
// The file dialog's filter ("A (*.A *.a);;B (*.B *.b)") of a
// "Name (*.x)|*.x|..." list (FileDialogFilters).
QString QtFilter(const std::string& filter);

}  // namespace kov
