// The text item dialog ("Format Text Item"): adds a text item to the plot
// on show, edits one, or formats several selected ones. An item is a text
// with formatting codes, the live value of a variable, or the integral of a
// curve; the dialog writes the codes (through plot/TextItemEditing.h), sets
// font, size, colour, style, orientation, frame and background, the legend
// symbol, the time-sequence frame and the link to a data point, and shows a
// preview. OK and Apply store the item; Cancel takes back what it made or
// changed.
#pragma once

#include <QWidget>

#include <functional>
#include <string>

#include "core/ui/DialogForm.h"
#include "plot/TextItemEditing.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;

namespace kov {

class TPlotHost;
class TPlotTextDlg;

// The grid of Symbol-font characters (6 x 4 cells) a symbol button opens.
class TSymbolGrid : public QWidget {
  Q_OBJECT
 public:
  explicit TSymbolGrid(TPlotTextDlg* dialog);
  int Kind = 1;  // 1 lowercase Greek, 2 uppercase Greek, 3 symbols
  int CellSize() const;
  // The character code of cell 1..24 of the grid shown.
  unsigned char CellChar(int cell) const;
  // The cell at a point (0 none).
  int CellAt(QPoint p) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  TPlotTextDlg* dialog_;
  int highlight_ = 0;
};

class TTextPreview : public QWidget {
  Q_OBJECT
 public:
  explicit TTextPreview(TPlotTextDlg* dialog);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  TPlotTextDlg* dialog_;
};

class TPlotTextDlg : public TDlgForm {
  Q_OBJECT

 public:
  explicit TPlotTextDlg(TPlotHost& host, QWidget* parent = nullptr);

  // ---- Controls
  TTextPreview* PaintText = nullptr;
  QGroupBox* TextInputBox = nullptr;
  QLineEdit* TextEdit = nullptr;
  QRadioButton *TextRB = nullptr, *KOVVarRB = nullptr, *IntegralRB = nullptr;
  QWidget* VarInfoPanel = nullptr;
  QComboBox* VariableBox = nullptr;
  QCheckBox *ShowVarNameCB = nullptr, *ShowVarUnitsCB = nullptr, *AutoUpdateCB = nullptr;
  QGroupBox* GroupBox3 = nullptr;
  QComboBox* SFontBox = nullptr;
  QLineEdit* SizeV = nullptr;
  QComboBox* ColorBox = nullptr;
  QLabel* LegendLabel = nullptr;
  QComboBox* LegendBox = nullptr;
  QCheckBox *OpaqueBox = nullptr, *FrameBox = nullptr;
  QToolButton *BoldButton = nullptr, *ItalicButton = nullptr, *UnderlineButton = nullptr;
  QToolButton *SuperscriptB = nullptr, *SubscriptB = nullptr, *NewLineB = nullptr;
  QCheckBox *BoldCB = nullptr, *ItalicCB = nullptr, *UnderlineCB = nullptr;
  QRadioButton *HorizontalBox = nullptr, *VerticalBox = nullptr, *AngleRB = nullptr;
  QSpinBox* OrientationEdit = nullptr;
  QToolButton *Symbol1B = nullptr, *Symbol2B = nullptr, *Symbol3B = nullptr;
  TSymbolGrid* Grid1 = nullptr;
  QGroupBox* AnimationGroup = nullptr;
  QSpinBox* SpinFrame = nullptr;
  QComboBox* EqualGreaterCB = nullptr;  // " =", ">="
  QGroupBox* PointIndexGroup = nullptr;
  QComboBox* PlotListBox = nullptr;
  QSpinBox *SpinIndex = nullptr, *SpinX = nullptr, *SpinY = nullptr;
  QPushButton *OKBtn = nullptr, *CancelBtn = nullptr, *DeleteBtn = nullptr, *ApplyBtn = nullptr;

  // ---- Fields
  int ItemIndex = -1;       // the item edited (set by the caller)
  bool NewItem = false;     // the dialog adds an item (set by the caller)
  int FirstNewIndex = -1;
  int SelectedItems = 0;
  bool OKRefused = false;
  bool FreshApplyItem = false;
  int WholeFont = 0, WholeSize = 12, WholeColor = 0;
  bool BoldFlag = false, ItalicFlag = false, UnderlineFlag = false;
  TPlotTextRec SavedItem;
  // The result of Delete.
  static constexpr int DeleteResult = 3;

  void FormActivate();
  // The list of the item kind chosen (variables or curves).
  void HandleTextVar();
  void VariableBoxChange();
  // The state of the boxes as the engine stores it.
  TTextItemChoice Choice() const;
  // OK's storing steps; false when the size was refused.
  bool StoreItem(int index);
  void OKBtnClick();
  void ApplyBtnClick();
  void CancelBtnClick();
  void DeleteBtnClick();
  void reject() override;

  // Formatting.
  void StyleButton(const std::string& code, bool& flag);
  void ScriptButton(bool superscript);
  void NewLineButton();
  void SymbolCell(int kind, int cell);
  void FontChange();
  void ColorChange();
  void SizeExit();
  void PlotListBoxChange();
  // The angle allowed only for plain text.
  void CheckInclined();

  TPlotTextRec* Item();
  // The item as the preview draws it.
  TPlotTextRec PreviewItem() const;
  TPlotHost& Host() { return host_; }

 private:
  void Build();
  TTextSelection Selection() const;
  void SetSelection(const TTextSelection& t);
  void TextChanged();
  std::vector<TPlotTextRec>& Texts();
  TPlotHost& host_;
  bool loading_ = false;
  std::vector<int> curveOfIntegralEntry_;
  // The part of the text selected when the focus left the text box (the
  // box drops its selection then): the font, size and colour boxes work on
  // it. -1 while the text box has the focus.
  int leftSelStart_ = -1, leftSelLength_ = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace kov
