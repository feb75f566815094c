// "Audio-Visual File properties": the dialog of a movie item (a new one from
// the edit tool bar, or one double-clicked in edit mode). The rules of its
// boxes are the engine's (diagram/DiagramAvi.h); this is their widgets.
#pragma once

#include <QPoint>

#include "core/ui/DialogForm.h"
#include "diagram/DiagramAvi.h"
#include "diagram/DiagramModel.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace kov {

class TDiagramForm;

class TDiagAVIDlg : public TDlgForm {
  Q_OBJECT

 public:
  // Fields fill the boxes; Item is the button OK writes into (a new item:
  // Delete is hidden).
  TDiagAVIDlg(const TAviDialogFields& fields, const TDiagramButton& item, bool isNew, QWidget* parent = nullptr);

  // The boxes as they stand.
  TAviDialogFields Fields() const;
  // After OK: the movie button with every field taken.
  TDiagramButton Item;
  // The result of Delete.
  static constexpr int DeleteResult = 6;

  // Leaving a box (as focus leaving it does): the aspect rules.
  void LeaveBox(TAviBox box);
  // The OK button: false (dialog open, a beep, the focus in the box) when a
  // box refuses.
  bool OKBtnClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void AVIFileEditChange();
  void BrowseExtClick();
  void Show(const TAviDialogFields& f);
  QLineEdit* BoxOf(TAviBox box) const;

  TAviFrameSize frame_;
  QLineEdit *file_ = nullptr, *left_ = nullptr, *top_ = nullptr, *width_ = nullptr, *height_ = nullptr;
  QCheckBox *sound_ = nullptr, *repeat_ = nullptr, *lock_ = nullptr, *buttons_ = nullptr;
};

// Makes a movie item on Form's window (Index outside its buttons) or edits
// movie item Index; true when the diagram changed.
bool ExecAviDialog(TDiagramForm& form, int index);

}  // namespace kov
