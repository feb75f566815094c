// Typing into the diagram in run mode: the in-place editor that opens over
// an input item, the commit of what was typed into the item and its
// variable (with the messages of a refused value), the tab order, and the
// drop-down lists of string inputs.
#pragma once

#include <QComboBox>
#include <QObject>
#include <QPointer>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Globals.h"

class QLineEdit;
class QPainter;

namespace kov {

class TDiagramForm;
struct TTextItemLayout;
struct TDiagramTextRec;

// The drop-down list of a string input (its lines are the item's strings).
// An owner-drawn list (the item's "Format display") draws its lines with
// subscripts, superscripts and Greek letters.
class TDropDown : public QComboBox {
  Q_OBJECT

 public:
  TDropDown(TDiagramForm& form, int index);
  int ItemIndex = -1;           // the owning item in the model's texts
  uint32_t TextColor = 0;       // 0xRRGGBB
  uint32_t FillColor = 0xFFFFFF;
  // The date of the strings file when the lines were last read from it; 0 never.
  Extended StringsFileTime = 0;
  // Fills the list from the item and sizes it to its widest line + 28.
  void FillDropDown(const TDiagramTextRec& item);
  void FitToItems();
  // The owning item (nullptr when it is gone); whether it is owner-drawn.
  TDiagramTextRec* Item() const;
  bool OwnerDrawn() const;
  // Line Row of an owner-drawn list drawn into Rect (the fill first); the
  // drawn width plus 2.
  int DrawLine(QPainter& painter, const QRect& rect, int row, bool selected) const;
  // The drawn width plus 2 of line Row; the height of a line of the list.
  int LineWidth(int row) const;
  int LineHeight() const;
  // Whether the list shows Item's lines in Item's look as it was filled.
  bool ShowsLinesOf(const TDiagramTextRec& item) const;
  // Reads the strings file again when it changed since it was last read.
  void showPopup() override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Changed(int line);
  std::string LineText(int row) const;
  TDiagramForm& form_;
  bool filling_ = false;
  // What the list was filled from: the lines, owner-drawing and font.
  std::vector<std::string> filledLines_;
  std::array<int, 4> filledLook_{};
};

class TDiagramInputs : public QObject {
  Q_OBJECT

 public:
  explicit TDiagramInputs(TDiagramForm& form);
  ~TDiagramInputs() override;

  // Indices into the model's texts; -1 none.
  int EditItem = -1;            // the input the editor shows
  int LastEditItem = -1;        // the input last shown in or committed from the editor
  int CurrentInput = -1;        // the input that holds the focus in run mode
  bool InputErrorPending = false;
  int64_t LastInputMessageTick = -1000000;
  bool SettingEditText = false;

  QLineEdit* Editor() const { return edit_; }

  void LoadShow(int index);
  bool UnloadHide();
  void RespondtoTabKey();
  void EnableDropDowns();
  // Makes and removes the drop-down lists of the level's string inputs so
  // that each such item has one (called at the start of every paint).
  void SyncDropDowns();
  // The list of item Index: its width (200 before it exists).
  int DropDownWidth(int index) const;
  // Places item Index's list as the drawn Layout says (nullptr: hidden).
  void PlaceDropDown(int index, const TTextItemLayout* layout);
  TDropDown* DropDownOf(int index) const;
  // Forgets everything (the model's texts were replaced).
  void Reset();
  // A drop-down's new line: the item, its variable and the windows follow.
  void DropDownChanged(TDropDown& list);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void EditChanged();
  void WidenEditor();
  int64_t Now() const;

  TDiagramForm& form_;
  QLineEdit* edit_ = nullptr;
  std::vector<QPointer<TDropDown>> lists_;
  bool committing_ = false;
};

}  // namespace kov
