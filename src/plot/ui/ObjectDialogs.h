// The line and box dialogs of the plot window's drawing objects: "Plot Line
// Characteristics" (arrow heads, line type and colour, the two ends) and
// "Plot Object Characteristics" (rectangles with their corner radius,
// ellipses and pictures: line, fill, place and size). Both open on the
// first selected object of their kinds, store their choices through
// plot/ObjectEditing.h into it and the other selected objects, and delete
// the selected objects of their kinds.
#pragma once

#include <QWidget>

#include <functional>

#include "core/ui/DialogForm.h"
#include "plot/ObjectEditing.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QVBoxLayout;

namespace kov {

class TPlotHost;

// A small picture the dialogs draw their samples on.
class TObjectSample : public QWidget {
  Q_OBJECT
 public:
  TObjectSample(QWidget* parent, std::function<void(QPainter&)> paint, QSize size);
  std::function<void(QPoint)> Pressed;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  std::function<void(QPainter&)> paint_;
};

// Shared by the two dialogs: the object list, the colour buttons and the
// time-sequence boxes.
class TObjectDlgBase : public TDlgForm {
  Q_OBJECT
 public:
  TObjectDlgBase(TPlotHost& host, QWidget* parent);
  int Item = -1;            // the object edited
  int SelectedObjects = 0;
  QGroupBox* AnimationGroup = nullptr;
  QSpinBox* SpinFrame = nullptr;
  QComboBox* EqualGreaterCB = nullptr;
  QCheckBox* LockedB = nullptr;
  // The diagram window only: "Hide" and the name that binds the object to
  // variables of the main program.
  bool DiagramMode = false;
  QCheckBox* HideB = nullptr;
  QGroupBox* ObjectNameGroup = nullptr;
  QLineEdit* NameEdit = nullptr;
  QPushButton *OKBtn = nullptr, *CancelBtn = nullptr, *Delete = nullptr;
  static constexpr int DeleteResult = 3;
  // The screen the positions are kept on.
  TScreenSize Screen;
  // Opens the colour dialog for a colour button (tests replace it).
  std::function<bool(uint32_t& value)> PickColor;

 protected:
  std::vector<TDrawObjectRec>& Objects();
  QPushButton* ColorButton(QWidget* parent, uint32_t& value, std::function<void()> changed);
  void SetColorButton(QPushButton* button, uint32_t value);
  void BuildCommon(QVBoxLayout* top);
  void LoadFrame(const TDrawObjectRec& o);
  // Diagram: "Hide" and the name of object O; NameShown: the name group is
  // shown (else hidden), NameEnabled: it can be edited.
  void LoadDiagramFields(const TDrawObjectRec& o, bool nameShown, bool nameEnabled);
  // Diagram: "Hide" into the selected objects before OK stores them.
  void StoreHidden();
  // Diagram: binds object Item to the variables of the name typed; false
  // (with a beep, the name selected) when the name is refused.
  bool StoreName();
  void Refuse(QLineEdit* box);
  void Finish(bool deleted);
  TPlotHost& host_;
};

class TPlotLineDlg : public TObjectDlgBase {
  Q_OBJECT
 public:
  // Diagram: opened from the diagram window (its own caption).
  explicit TPlotLineDlg(TPlotHost& host, QWidget* parent = nullptr, bool diagram = false);
  QGroupBox* GroupBox1 = nullptr;
  QRadioButton *PlainB = nullptr, *FilledB = nullptr, *OpenB = nullptr, *SimpleB = nullptr, *StickB = nullptr;
  TObjectSample* SolidArrowImage = nullptr;
  QSlider* SizeBar = nullptr;
  QCheckBox* DoubleArrowB = nullptr;
  QComboBox* LineBox = nullptr;
  QPushButton* LineColorBox = nullptr;
  QLineEdit *StartXE = nullptr, *StartYE = nullptr, *EndXE = nullptr, *EndYE = nullptr;
  uint32_t LineColor = 0;

  void FormActivate();
  TLineChoice Choice() const;
  void OKBtnClick();
  void DeleteClick();
  int ArrowStyle() const;
};

class TPlotBoxDlg : public TObjectDlgBase {
  Q_OBJECT
 public:
  explicit TPlotBoxDlg(TPlotHost& host, QWidget* parent = nullptr, bool diagram = false);
  QGroupBox* GroupBox1 = nullptr;
  TObjectSample* Image2 = nullptr;
  QSlider* CurveBar = nullptr;
  QGroupBox *GridLineBox = nullptr, *FillBox = nullptr, *BoundsG = nullptr, *SizeG = nullptr;
  QComboBox* LineBox = nullptr;
  QPushButton* LineColorBox = nullptr;
  QComboBox* FillStyleBox = nullptr;
  QPushButton* FillColorBox = nullptr;
  QCheckBox* TransparentCB = nullptr;
  QCheckBox* PMetaTransparent = nullptr;
  QLineEdit *LeftE = nullptr, *TopE = nullptr, *WidthE = nullptr, *HeightE = nullptr;
  QCheckBox* AspectCB = nullptr;
  QGroupBox* AngleGroup = nullptr;  // "Angle (deg)", diagram only
  QLineEdit* AngleEdit = nullptr;
  uint32_t LineColor = 0, FillColor = 0xFFFFFF;
  std::string EnteredWidth, EnteredHeight;
  bool AspectAdjusting = false;

  void FormActivate();
  TBoxChoice Choice() const;
  void OKBtnClick();
  void DeleteClick();
  void FillStyleChange();
  void FillColorChange();
  void SizeEdited(bool width);

 private:
  void PaintSample(QPainter& p);
  void FillFillList();
};

}  // namespace kov
