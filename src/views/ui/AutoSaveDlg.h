// The notice of the auto-save timer for a document that has no name yet:
// "Save File As..." closes it with OK, "Disable Autosave" with Cancel; the
// main frame acts on the result.
#pragma once

#include <QDialog>

namespace kov {

class TAutoSaveDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TAutoSaveDlg(QWidget* parent = nullptr);
};

}  // namespace kov
