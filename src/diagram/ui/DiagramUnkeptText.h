// What a diagram dialog's boxes hold that the diagram cannot keep.
#pragma once

class QWidget;

namespace kov {

// The diagram keeps its texts (captions, item texts, names, statements) in
// Windows-1252, as the equations are kept: a character it has no place for
// (an emoji, say) becomes "?". Called when a dialog's OK takes its boxes, it
// tells the user so, as the Equations window does, naming the characters;
// nothing is said when every character is kept.
void TellUnkeptDialogText(const QWidget& dialog);

}  // namespace kov
