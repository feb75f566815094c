// The Debug window: a page of drawn text that points the user to missing or
// redundant equations (windows/DebugDiagnosis.h). A click on a listed
// variable or equation selects it in the Equations window; a click on the
// word "Residuals" opens the Residuals window.
#pragma once

#include <QScrollArea>

#include "core/ui/ChildForm.h"
#include "windows/DebugDiagnosis.h"

namespace kov {

class TDebugForm;

class TDebugCanvas : public QWidget {
  Q_OBJECT
 public:
  explicit TDebugCanvas(TDebugForm* form);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  TDebugForm* form_;
};

class TDebugForm : public TGForm {
  Q_OBJECT

 public:
  explicit TDebugForm(QMdiArea* area = FrameClientArea());
  ~TDebugForm() override;

  // Mode 0: the diagnosis of Problem; mode 1: the constrained variables and
  // equations; modes 2 and 3 show their caption only.
  void Analyse(int mode, TProblemRec* problem);
  const TDebugPage& Page() const { return page_; }
  int DebugMode = 0;
  int LineHeight() const;
  int CharWidth() const;
  // What a click on page line Line at x (canvas pixels) does.
  void ClickLine(int line, int x);
  QRect ResidualsLinkRect;

 signals:
  void ResidualsRequested();

 private:
  friend class TDebugCanvas;
  QScrollArea* scroll_ = nullptr;
  TDebugCanvas* canvas_ = nullptr;
  TDebugPage page_;
  TProblemRec* problem_ = nullptr;
};

}  // namespace kov
