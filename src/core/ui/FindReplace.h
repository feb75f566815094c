// The program's own Find and Replace dialogs. Both are modeless, made once,
// and serve one target at a time: the equations editor, or (Find only) the
// residuals display. They collect the text and the options; the target does
// the search and the replacement. The Find text and the Replace dialog's find
// text always hold the same text.
#pragma once

#include <QDialog>
#include <QPointer>

#include <cstdint>
#include <string>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTextEdit;
class QWidget;

namespace kov {

class TReplaceDialog;

// The kind of target that is the residuals display: Find then starts with
// whole words checked and searches from the top.
constexpr int ResidualsSearchKind = 3;

// What the dialogs search in. Positions are character positions.
class TSearchTarget {
 public:
  virtual ~TSearchTarget() = default;
  virtual int SelStart() const = 0;
  virtual int SelLength() const = 0;
  virtual void SetSelection(int start, int length) = 0;
  // Searches from the caret (the selection's start) towards the end with the
  // options (SearchWholeWord, SearchMatchCase); selects the hit and focuses
  // the editor, or beeps and leaves the selection. True when found.
  virtual bool Find(const std::string& text, int options) = 0;
  // Replaces the selection when it equals the find text (without regard to
  // case), then selects the next occurrence; with All, repeats to the end.
  // Returns the number of replacements.
  virtual int Replace(const std::string& findText, const std::string& replaceText, int options,
                      bool all) = 0;
  virtual void Repaint() {}
  // ResidualsSearchKind for the residuals display, otherwise 0.
  virtual int Kind() const { return 0; }
};

// A plain or rich text editor as a search target.
class TTextEditSearchTarget : public TSearchTarget {
 public:
  explicit TTextEditSearchTarget(QPlainTextEdit* editor, int kind = 0);
  explicit TTextEditSearchTarget(QTextEdit* editor, int kind = 0);
  int SelStart() const override;
  int SelLength() const override;
  void SetSelection(int start, int length) override;
  bool Find(const std::string& text, int options) override;
  int Replace(const std::string& findText, const std::string& replaceText, int options,
              bool all) override;
  void Repaint() override;
  int Kind() const override { return kind_; }
  QWidget* Editor() const;

 private:
  std::string Text() const;
  QPointer<QPlainTextEdit> plain_;
  QPointer<QTextEdit> rich_;
  int kind_ = 0;
};

class TFindDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TFindDialog(QWidget* parent = nullptr);

  // The window the next search goes to (not owned).
  void SetTarget(TSearchTarget* target) { target_ = target; }
  TSearchTarget* Target() const { return target_; }

  void FormActivate();
  void FindNextClick();
  void TopRBClick();
  void CancelClick();

  QLineEdit* FindWhat = nullptr;
  QCheckBox* WholeWord = nullptr;
  QCheckBox* MatchCase = nullptr;
  QRadioButton* CursorPosRB = nullptr;
  QRadioButton* TopRB = nullptr;
  QPushButton* FindNext = nullptr;
  QPushButton* Cancel = nullptr;

  uint8_t FirstSearch = 1;
  uint8_t Options = 0;
  uint8_t StartAtCursor = 1;
  std::string FindText;

 protected:
  void showEvent(QShowEvent* event) override;
  void reject() override;

 private:
  TSearchTarget* target_ = nullptr;
};

class TReplaceDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TReplaceDialog(QWidget* parent = nullptr);

  void SetTarget(TSearchTarget* target) { target_ = target; }
  TSearchTarget* Target() const { return target_; }

  void FormActivate();
  void GetInfo();
  void FindNextClick();
  void ReplaceClick();
  void ReplaceAllClick();
  void TopRBClick();
  void CancelClick();

  QLineEdit* FindWhat = nullptr;
  QLineEdit* ReplaceWith = nullptr;
  QCheckBox* WholeWord = nullptr;
  QCheckBox* MatchCase = nullptr;
  QRadioButton* CursorPosRB = nullptr;
  QRadioButton* TopRB = nullptr;
  QPushButton* FindNext = nullptr;
  QPushButton* ReplaceBtn = nullptr;
  QPushButton* ReplaceAll = nullptr;
  QPushButton* Cancel = nullptr;

  uint8_t FirstSearch = 1;
  uint8_t ReplaceAllFlag = 0;
  uint8_t Options = 0;
  uint8_t StartAtCursor = 1;
  std::string FindText;
  std::string ReplaceText;
  // Replacements made by the last Replace or Replace All.
  int LastReplaceCount = 0;

 protected:
  void showEvent(QShowEvent* event) override;
  void reject() override;

 private:
  TSearchTarget* target_ = nullptr;
};

// The two dialogs of the program (made on first use, living until the end).
TFindDialog& FindDialog();
TReplaceDialog& ReplaceDialog();

}  // namespace kov
