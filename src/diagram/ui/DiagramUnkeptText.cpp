#include "diagram/ui/DiagramUnkeptText.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include <string>

#include "core/Messages.h"
#include "platform/TextCodec.h"

namespace kov {

void TellUnkeptDialogText(const QWidget& dialog) {
  std::u32string lost;
  for (const QLineEdit* e : dialog.findChildren<QLineEdit*>()) ToEngineText(e->text(), lost);
  for (const QPlainTextEdit* e : dialog.findChildren<QPlainTextEdit*>()) ToEngineText(e->toPlainText(), lost);
  for (const QTextEdit* e : dialog.findChildren<QTextEdit*>()) ToEngineText(e->toPlainText(), lost);
  // An editable list's text is a line box of its own, met above.
  if (!lost.empty()) DisplayMessage(UnkeptCharactersMessage(lost, "the diagram's texts"), 4, true);
}

}  // namespace kov
