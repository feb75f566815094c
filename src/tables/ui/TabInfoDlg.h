// The information dialog of one tab of a table window or of the plot
// window: its title, position, colour, description and whether the
// description is printed; Duplicate, Delete and Save; for plots the
// time-sequence display and the plot templates. The window that opens it
// fills it and acts on the result: 1 OK, 2 Cancel, 3 Save (done here), 4
// Duplicate, 6 Delete.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/ui/DialogForm.h"
#include "tables/PlotTemplate.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QSpinBox;

namespace kov {

class TTabInfoDlg : public TDlgForm {
  Q_OBJECT

 public:
  static constexpr int ResultSave = 3, ResultDuplicate = 4, ResultDelete = 6;

  explicit TTabInfoDlg(QWidget* parent = nullptr);
  ~TTabInfoDlg() override;

  // ---- Set by the caller before Activate
  bool IsPlotInfo = false;
  int TableKind = 0;             // 1..4; 0 for a plot
  int TimeSequenceMode = 0;      // plots: 0 off, 1 on, 2 on and repeating
  int TimeSequenceInterval = 20; // plots: 1..100
  bool ThreeDPlot = false;       // plots: no time sequence or templates
  std::string TabFileName;       // the file system's name: proposed, and after Save the file written
  // Plots: the look of the current plot, and its change by a template.
  std::function<TPlotLook()> CurrentLook;
  std::function<void(const TPlotLook&)> SetLook;
  TPlotResize Resize;
  TLabelLook DefaultLabel;
  // Asks for a file name (save or open); empty when cancelled. Tests
  // answer without a dialog.
  std::function<std::string(bool save, const std::string& title, const std::string& filter,
                            const std::string& proposed, int& filterIndex)>
      ChooseFile;

  void Activate();
  // The Save button of a table tab: false when no file was written.
  bool SaveTable();
  bool SaveTemplateClick();
  bool LoadTemplateClick();
  // Cancel: a template applied while the dialog was open is undone.
  void CancelBtnClick();
  void OKBtnClick();

  QLineEdit* TitleEdit() const { return title_; }
  QSpinBox* SpinPos() const { return position_; }
  QPushButton* FillColorBox() const { return colour_; }
  QPlainTextEdit* DescriptionEdit() const { return description_; }
  QCheckBox* DoPrintCB() const { return print_; }
  QGroupBox* Animation() const { return animation_; }
  QGroupBox* PlotTemplateBox() const { return templates_; }
  QCheckBox* LoopCB() const { return loop_; }
  QColor TabColor() const;
  void SetTabColor(const QColor& colour);

 private:
  void ShowAnimationCaption();
  QLineEdit* title_ = nullptr;
  QSpinBox* position_ = nullptr;
  QPushButton* colour_ = nullptr;
  QPlainTextEdit* description_ = nullptr;
  QCheckBox *print_ = nullptr, *loop_ = nullptr;
  QGroupBox *animation_ = nullptr, *templates_ = nullptr;
  QSlider* interval_ = nullptr;
  QColor tabColour_ = Qt::white;
  // The look from before the first template applied while the dialog is
  // open, kept whole for Cancel: a template file cannot hold it (all four
  // axes take the bottom one's font, the axis size is written negated and
  // so asks for the labels to be centred), and a copy in memory cannot
  // fail to be written.
  std::optional<TPlotLook> before_;
  bool cancelled_ = false;
};

// Globals of the dialogs for the whole run: the filter last used to save a
// table from a tab.
int& LastTableSaveFilterIndex();

}  // namespace kov
