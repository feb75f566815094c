// The rich text editor of the report and diagram text windows, which may hold
// embedded objects (pictures). Embedded objects live as resources of the
// editor's document; clearing the editor releases them with the text. A drop
// (not the drag before it) chooses its effect from the keys held: Ctrl and Shift link, Ctrl copies,
// otherwise the object moves.
#pragma once

#include <QTextEdit>

class QImage;
class QMimeData;

namespace kov {

class TOLEEdit : public QTextEdit {
  Q_OBJECT
 public:
  explicit TOLEEdit(QWidget* parent = nullptr);

  // Releases the embedded objects (pictures) of the document.
  void CloseObjects();
  // CloseObjects, then the text is cleared.
  void Clear();
  // Number of embedded pictures in the text.
  int ObjectCount() const;
  // Embeds Image at the caret as an object of the document.
  void InsertObject(const QImage& image);

 protected:
  void dropEvent(QDropEvent* event) override;
  // A picture pasted or dropped becomes an embedded object; every other kind
  // of data goes in as the text editor takes it.
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  int nextObject_ = 0;
};

// The drop action for the keys held and the actions the source allows.
Qt::DropAction ChooseDropAction(Qt::KeyboardModifiers keys, Qt::DropActions allowed,
                                Qt::DropAction proposed);

}  // namespace kov
