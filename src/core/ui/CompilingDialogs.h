// Two small windows of the shared layer: the "Compiling line" notice that a
// compile pass shows and updates after each statement (where the user can
// stop it), and the dialog that picks the clipboard format of Paste Special.
#pragma once

#include <QDialog>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "core/ui/DialogForm.h"

class QLabel;
class QListWidget;
class QPushButton;
class QTimer;

namespace kov {

class TCompiling : public QWidget {
  Q_OBJECT
 public:
  explicit TCompiling(QWidget* parent = nullptr);

  // A progress step: shows Line, lets the window system run, and turns a
  // click on Abort or a key press (any key but Shift) into a stop request;
  // a stop request ends the compilation with error 58.
  void Update(int line);
  void FormActivate();

  QLabel* label1 = nullptr;
  QLabel* LineL = nullptr;
  QPushButton* OKBtn = nullptr;
  uint8_t ShownFlag = 0;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowLine(int line, uint32_t now);
  // A click on Abort or a key that stops.
  void AskStop();

  bool stopAsked_ = false;
  uint32_t labelTime_ = 0;  // when the line shown last changed
  int shownLine_ = 0;
  int pendingLine_ = 0;     // the latest line, for the deferred update
  QTimer* lateLine_ = nullptr;
};

// The instance made at start-up.
TCompiling& Compiling();

class TPasteSpecialDlg : public TDlgForm {
  Q_OBJECT
 public:
  explicit TPasteSpecialDlg(QWidget* parent = nullptr);

  // Fills the list from the clipboard's formats (or from Formats when the
  // caller set them) and selects the first item.
  void FormActivate();
  void BitBtn1Click();

  // The clipboard's formats in order, as format numbers (0: a format that is
  // not offered). Read from the clipboard when left empty.
  std::vector<int> Formats;
  int32_t SelectedFormat = -1;
  uint8_t AllowEnhancedMetafile = 0;

  QListWidget* ListBox1 = nullptr;
  QPushButton* BitBtn1 = nullptr;
  QPushButton* BitBtn2 = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
};

// The format numbers of the system clipboard's contents, in order (0: a
// format that is not offered). A picture offered in several encodings counts
// once: an image as a bitmap, a drawing as an enhanced metafile. With
// HtmlAsRichText, formatted text offered as HTML counts as formatted text
// (once, with any RTF), for the windows that take it in that form.
std::vector<int> ClipboardFormatNumbers(bool htmlAsRichText = false);

// Paste Special of a window: the dialog lists the formats of Formats (the
// clipboard's, in order) that the window Takes, and the format number of
// the line chosen is returned; 0 when the user cancelled or the window takes
// none of them (then nothing is asked).
int ChoosePasteFormat(QWidget* parent, const std::vector<int>& formats, const std::function<bool(int)>& takes,
                      bool allowEnhancedMetafile);

}  // namespace kov
