// Small modal dialogs other windows fill before showing them and read after
// OK: how many string labels of an axis to skip so that they do not collide
// ("String Label Setup"), the limits of a scale of the 3-D view, the strings
// allowed in a drop-down input of the diagram, typed or read from a text
// file, and how selected items line up ("Alignment", the plot window's and
// the diagram's).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/Globals.h"
#include "core/ui/DialogForm.h"

class QButtonGroup;
class QCheckBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace kov {

class TSkipStrLabelDlg : public TDlgForm {
  Q_OBJECT
 public:
  explicit TSkipStrLabelDlg(QWidget* parent = nullptr);
  QLabel *Label1 = nullptr, *Label3 = nullptr;
  QSpinBox* SkipEdit = nullptr;
  QPushButton *BitBtn1 = nullptr, *BitBtn2 = nullptr;
  // In: the smallest skip that avoids collisions; out: the skip chosen.
  int SkipCount = 0;
  void FormActivate();
  void accept() override;
};

class TScaleMinMax : public TDlgForm {
  Q_OBJECT
 public:
  explicit TScaleMinMax(QWidget* parent = nullptr);
  QLineEdit *MinEdit = nullptr, *MaxEdit = nullptr;
  QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;
  Extended MinValue = 0, MaxValue = 0;
  // OK: both edits read with "." as the decimal separator; a text that is
  // no number keeps the dialog open with it selected.
  void OKBtnClick();

 protected:
  // The caller's caption names the axis: the dialog widens so that the frame
  // shows it whole.
  void changeEvent(QEvent* event) override;
};

// A number written with "." as the decimal separator, whatever the user's
// separator is; false for anything else.
bool ReadPointDecimal(const std::string& text, Extended& value);

class TGetDiagramStrings : public TDlgForm {
  Q_OBJECT
 public:
  explicit TGetDiagramStrings(QWidget* parent = nullptr);
  QPlainTextEdit* theChoices = nullptr;
  QCheckBox* CB1 = nullptr;
  QLineEdit* FileNameEdit = nullptr;
  QPushButton *Browse = nullptr, *OKBtn = nullptr, *CancelBtn = nullptr;
  // The file chooser of Browse (default: the open dialog); empty: cancelled.
  std::function<QString(const QString& start)> ChooseFile;
  void FormActivate();
  void CB1Click();
  void BrowseClick();
  // The memo lines.
  std::vector<std::string> Strings() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void LoadFile(const std::string& name);
  void LayOut();
};

// "Alignment": a horizontal and a vertical choice, each 0 no change, 1 left
// sides / tops, 2 right sides / bottoms, 3 centres, 4 space equally, 5 centre
// on the plot's X / Y axis. Below three items nothing can be spaced; a single
// item can only be centred on an axis, and a single text item of a plot has
// the axis along its reading direction preset.
class TAllignDlg : public TDlgForm {
  Q_OBJECT

 public:
  enum TPreset { NoPreset = 0, HorizontalText = 1, VerticalText = 2 };
  explicit TAllignDlg(int count, QWidget* parent = nullptr, TPreset preset = NoPreset);
  QButtonGroup* Horizontal = nullptr;
  QButtonGroup* Vertical = nullptr;
  QRadioButton *NC_H = nullptr, *SpaceHEqual = nullptr, *CenterXRB = nullptr;
  QRadioButton *NC_V = nullptr, *SpaceVEqual = nullptr, *CenterYRB = nullptr;
  // The choices OK stored (0 no change .. 5 centre on the axis).
  int AlignHorizontal = 0, AlignVertical = 0;
  void OKClick();
};

// The name a chosen strings file is kept by: its bare name when its folder
// is the program's (compared without regard to case), else the full name
// (file system names, as Path is).
std::string StringsFileName(const std::string& path, const std::string& programDir);
// The lines of a strings file found as named or in the program's folder;
// none when it cannot be found. Name and ProgramDir are file system names.
std::vector<std::string> ReadStringsFile(const std::string& name, const std::string& programDir);

}  // namespace kov
