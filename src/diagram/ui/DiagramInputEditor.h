// Typing into the diagram in run mode: the in-place editor that opens over
// an input item, the commit of what was typed into the item and its
// variable (with the messages of a refused value), the tab order, and the
// drop-down lists of string inputs.
#pragma once

#include <QComboBox>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <vector>

class QLineEdit;

namespace kov {

class TDiagramForm;
struct TTextItemLayout;
struct TDiagramTextRec;

// The drop-down list of a string input (its lines are the item's strings).
class TDropDown : public QComboBox {
  Q_OBJECT

 public:
  TDropDown(TDiagramForm& form, int index);
  int ItemIndex = -1;           // the owning item in the model's texts
  // Fills the list from the item and sizes it to its widest line + 28.
  void FillDropDown(const TDiagramTextRec& item);
  void FitToItems();

 private:
  void Changed(int line);
  TDiagramForm& form_;
  bool filling_ = false;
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
