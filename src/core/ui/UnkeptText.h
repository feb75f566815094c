// Telling the user that a character typed or pasted into a box cannot be
// kept. The program keeps its texts in Windows-1252, one byte a character:
// a character it has no place for (an emoji, 'Ω', a Chinese letter) becomes
// "?". Where a box's text becomes the program's text, the user is told so,
// once, naming the characters (UnkeptCharactersMessage), before anything is
// saved believing it holds what was typed. Every window's boxes are told
// through these, with Where naming what the box fills ("the units",
// "table texts" ...): the message reads "... typed or pasted into Where ...".
#pragma once

#include <QString>

#include <string>

class QComboBox;
class QLineEdit;
class QObject;
class QPlainTextEdit;
class QTableWidget;
class QTextEdit;
class QWidget;

namespace kov {

// Says it the first time in the box's life that the user's typing or
// pasting leaves a character the text cannot hold; nothing for what the
// program itself puts into the box, nothing for a second such character.
void TellUnkeptCharacters(QLineEdit* edit, const std::string& where);
void TellUnkeptCharacters(QPlainTextEdit* edit, const std::string& where);
void TellUnkeptCharacters(QTextEdit* edit, const std::string& where);
// An editable list box (its line box); a list box that cannot be typed into
// needs nothing.
void TellUnkeptCharacters(QComboBox* box, const std::string& where);
// A grid whose cells are typed into: told once for the grid.
void TellUnkeptCharacters(QTableWidget* grid, const std::string& where);
// Every line, text and grid box that Dialog holds now (its spin boxes'
// numbers included, which hold nothing to tell).
void TellUnkeptCharactersInBoxes(QWidget* dialog, const std::string& where);

// Box holds a file's or folder's name: the file system's name, taken whole
// (ToFileName), never the program's text, so no character of it is lost and
// none is told. Marked before or after the dialog's boxes are watched.
void HoldsFileName(QLineEdit* box);

// For text taken at once (a name answered in a small box, a paste from
// another program, a cell editor's text as it is stored): says it when Text
// holds a character that cannot be kept. With Box, only the first time for
// that box (an in-place editor that stays open across cells, a grid). True
// when said.
bool TellUnkeptText(const QString& text, const std::string& where, QObject* box = nullptr);

// Whether Box has been told (a caller that must first work out the text can
// skip the work then).
bool UnkeptCharactersTold(const QObject* box);

// For a dialog that takes its boxes at OK: says it once for every box of
// Dialog together when any of them holds a character that cannot be kept.
void TellUnkeptDialogText(const QWidget& dialog, const std::string& where);


}  // namespace kov
