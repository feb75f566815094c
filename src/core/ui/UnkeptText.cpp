#include "core/ui/UnkeptText.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTextEdit>
#include <QWidget>

#include "core/Messages.h"
#include "platform/TextCodec.h"

namespace kov {

namespace {

const char* const kTold = "kovUnkeptCharactersTold";
const char* const kFileName = "kovHoldsFileName";

bool IsFileNameBox(const QObject* box) { return box && box->property(kFileName).toBool(); }

// Told once per box: a second emoji in the same box needs no second word.
bool TellOnce(QObject* box, const QString& text, const std::string& where) {
  if (box && box->property(kTold).toBool()) return false;
  if (IsFileNameBox(box)) return false;
  std::u32string lost;
  ToEngineText(text, lost);
  if (lost.empty()) return false;
  if (box) box->setProperty(kTold, true);
  DisplayMessage(UnkeptCharactersMessage(lost, where), 4, true);
  return true;
}

}  // namespace

void TellUnkeptCharacters(QLineEdit* edit, const std::string& where) {
  if (!edit) return;
  // textEdited: what the user typed or pasted, not what the window put there.
  QObject::connect(edit, &QLineEdit::textEdited, edit,
                   [edit, where](const QString& text) { TellOnce(edit, text, where); });
}

// A text box's textChanged comes from the program too, but what the program
// puts there came from its own text and holds nothing that cannot be kept.
void TellUnkeptCharacters(QPlainTextEdit* edit, const std::string& where) {
  if (!edit) return;
  QObject::connect(edit, &QPlainTextEdit::textChanged, edit,
                   [edit, where] { TellOnce(edit, edit->toPlainText(), where); });
}

void TellUnkeptCharacters(QTextEdit* edit, const std::string& where) {
  if (!edit) return;
  QObject::connect(edit, &QTextEdit::textChanged, edit, [edit, where] { TellOnce(edit, edit->toPlainText(), where); });
}

void TellUnkeptCharacters(QComboBox* box, const std::string& where) {
  if (box && box->isEditable()) TellUnkeptCharacters(box->lineEdit(), where);
}

void TellUnkeptCharacters(QTableWidget* grid, const std::string& where) {
  if (!grid) return;
  // A cell the program fills holds the program's text; one the user typed
  // into is told here once for the whole grid.
  QObject::connect(grid, &QTableWidget::itemChanged, grid,
                   [grid, where](QTableWidgetItem* item) { TellOnce(grid, item->text(), where); });
}

void TellUnkeptCharactersInBoxes(QWidget* dialog, const std::string& where) {
  if (!dialog) return;
  // An editable list's line box and a spin box's are line boxes of their own.
  for (QLineEdit* e : dialog->findChildren<QLineEdit*>()) TellUnkeptCharacters(e, where);
  for (QPlainTextEdit* e : dialog->findChildren<QPlainTextEdit*>()) TellUnkeptCharacters(e, where);
  for (QTextEdit* e : dialog->findChildren<QTextEdit*>()) TellUnkeptCharacters(e, where);
  for (QTableWidget* g : dialog->findChildren<QTableWidget*>()) TellUnkeptCharacters(g, where);
}

bool TellUnkeptText(const QString& text, const std::string& where, QObject* box) {
  return TellOnce(box, text, where);
}

void HoldsFileName(QLineEdit* box) {
  if (box) box->setProperty(kFileName, true);
}

bool UnkeptCharactersTold(const QObject* box) { return box && box->property(kTold).toBool(); }

void TellUnkeptDialogText(const QWidget& dialog, const std::string& where) {
  std::u32string lost;
  for (const QLineEdit* e : dialog.findChildren<QLineEdit*>())
    if (!IsFileNameBox(e)) ToEngineText(e->text(), lost);
  for (const QPlainTextEdit* e : dialog.findChildren<QPlainTextEdit*>()) ToEngineText(e->toPlainText(), lost);
  for (const QTextEdit* e : dialog.findChildren<QTextEdit*>()) ToEngineText(e->toPlainText(), lost);
  // An editable list's text is a line box of its own, met above.
  if (!lost.empty()) DisplayMessage(UnkeptCharactersMessage(lost, where), 4, true);
}

}  // namespace kov
