#include "core/ui/OleEdit.h"

#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QUrl>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>

#include "core/HelpText.h"

namespace kov {

namespace {
uint32_t EffectsOf(Qt::DropActions a) {
  uint32_t e = 0;
  if (a & Qt::CopyAction) e |= DropEffectCopy;
  if (a & Qt::MoveAction) e |= DropEffectMove;
  if (a & Qt::LinkAction) e |= DropEffectLink;
  return e;
}
}  // namespace

Qt::DropAction ChooseDropAction(Qt::KeyboardModifiers keys, Qt::DropActions allowed,
                                Qt::DropAction proposed) {
  uint32_t e = ChooseDropEffect(keys & Qt::ControlModifier, keys & Qt::ShiftModifier,
                                EffectsOf(allowed));
  if (e == DropEffectLink) return Qt::LinkAction;
  if (e == DropEffectCopy) return Qt::CopyAction;
  if (e == DropEffectMove) return Qt::MoveAction;
  // The wanted effect is not allowed: the source's own choice stands.
  return proposed;
}

TOLEEdit::TOLEEdit(QWidget* parent) : QTextEdit(parent) { setAcceptRichText(true); }

int TOLEEdit::ObjectCount() const {
  int count = 0;
  for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().isImageFormat()) ++count;
  return count;
}

void TOLEEdit::CloseObjects() {
  // The pictures are resources of the document; a cleared document drops
  // them, and no other copy is kept.
  document()->clearUndoRedoStacks();
}

void TOLEEdit::Clear() {
  CloseObjects();
  clear();
}

void TOLEEdit::InsertObject(const QImage& image) {
  if (image.isNull()) return;
  // Each object is a resource of the document under a name of its own.
  const QString name = QStringLiteral("kovobject:%1").arg(++nextObject_);
  document()->addResource(QTextDocument::ImageResource, QUrl(name), image);
  QTextImageFormat f;
  f.setName(name);
  f.setWidth(image.width());
  f.setHeight(image.height());
  textCursor().insertImage(f);
}

bool TOLEEdit::canInsertFromMimeData(const QMimeData* source) const {
  return source && (source->hasImage() || QTextEdit::canInsertFromMimeData(source));
}

void TOLEEdit::insertFromMimeData(const QMimeData* source) {
  // An empty clipboard still hands over data, with no format at all; the
  // text control underneath reads its first format without asking whether
  // there is one. Nothing to paste is no paste.
  if (!source || source->formats().isEmpty()) return;
  if (source->hasImage()) {
    const QImage image = qvariant_cast<QImage>(source->imageData());
    if (!image.isNull()) {
      InsertObject(image);
      return;
    }
  }
  QTextEdit::insertFromMimeData(source);
}

void TOLEEdit::dropEvent(QDropEvent* event) {
  event->setDropAction(
      ChooseDropAction(event->modifiers(), event->possibleActions(), event->dropAction()));
  QTextEdit::dropEvent(event);
}

}  // namespace kov
