/*
 * Runs the Find and Replace dialogs and carries their searches out in a Qt text editor. A button
 * press copies the boxes into the dialog's fields, places the target's selection where the search
 * should begin, then calls the target's Find or Replace, which selects the hit. FirstSearch ties
 * the presses together: the "Start at" choice counts only while it is set, and later presses go on
 * from the selection. The dialogs hold a bare pointer to the target, so it must be cleared or
 * replaced before the target is destroyed.
 */
#include "core/ui/FindReplace.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include "core/Messages.h"
#include "core/StateRegistry.h"
#include "core/TextSearch.h"
#include "core/TextUtil.h"
#include "core/ui/UnkeptText.h"
#include "platform/TextCodec.h"
#include "platform/TextPositions.h"

namespace kov {

// ---- The text editor as a target ---------------------------------------------

TTextEditSearchTarget::TTextEditSearchTarget(QPlainTextEdit* editor, int kind)
    : plain_(editor), kind_(kind) {}
TTextEditSearchTarget::TTextEditSearchTarget(QTextEdit* editor, int kind)
    : rich_(editor), kind_(kind) {}

// Null once the editor has been destroyed, since both pointers are QPointers. The methods below
// test for this, so a target that outlives its editor finds nothing and changes nothing.
QWidget* TTextEditSearchTarget::Editor() const {
  if (plain_) return plain_;
  return rich_;
}

namespace {
// Returns a copy of the editor's cursor. Moving it changes nothing on the screen until it is given
// back with setTextCursor. Without a living editor the cursor is null and has no document.
QTextCursor CursorOf(const QPointer<QPlainTextEdit>& p, const QPointer<QTextEdit>& r) {
  if (p) return p->textCursor();
  if (r) return r->textCursor();
  return QTextCursor();
}

// The position map of the cursor's document (the identity without one).
TTextPositionMap MapOf(const QTextCursor& c) {
  return c.document() ? TTextPositionMap::OfDocument(*c.document()) : TTextPositionMap();
}

// Selects engine range [Start, Start + Length) of the cursor's document.
void SelectEngineRange(QTextCursor& c, const TTextPositionMap& map, int start, int length) {
  int from = 0, count = 0;
  map.RangeToEditor(start, length, from, count);
  // The anchor goes to the start and the caret to the end. Replace relies on this, as it searches
  // on from the caret and so begins behind the selected range.
  c.setPosition(from);
  c.setPosition(from + count, QTextCursor::KeepAnchor);
}
}  // namespace

std::string TTextEditSearchTarget::Text() const {
  // Built anew from the document at each call, so positions found in an earlier text must not be
  // used after an edit.
  QTextDocument* doc = plain_ ? plain_->document() : (rich_ ? rich_->document() : nullptr);
  if (!doc) return std::string();
  // Character positions of the document: a paragraph break is one character.
  return ToEngineText(doc->toPlainText());
}

// The positions are the engine's (those of Text()); the editor's cursor
// counts UTF-16 units, and an emoji is two of them.
int TTextEditSearchTarget::SelStart() const {
  const QTextCursor c = CursorOf(plain_, rich_);
  return MapOf(c).ToEngine(c.selectionStart());
}

// Converted as a range, not by scaling the length alone: how many engine characters a stretch of
// UTF-16 units holds depends on where it lies.
int TTextEditSearchTarget::SelLength() const {
  const QTextCursor c = CursorOf(plain_, rich_);
  int start = 0, length = 0;
  MapOf(c).RangeToEngine(c.selectionStart(), c.selectionEnd() - c.selectionStart(), start, length);
  return length;
}

void TTextEditSearchTarget::SetSelection(int start, int length) {
  QTextCursor c = CursorOf(plain_, rich_);
  if (c.isNull()) return;
  const TTextPositionMap map = MapOf(c);
  // A start outside the text is moved to its nearest end, so StepPastSelection may add one without
  // checking. A negative length counts as zero and leaves a bare caret.
  start = std::clamp(start, 0, map.EngineLength());
  SelectEngineRange(c, map, start, std::max(0, length));
  if (plain_) plain_->setTextCursor(c);
  else if (rich_) rich_->setTextCursor(c);
}

bool TTextEditSearchTarget::Find(const std::string& text, int options) {
  if (!Editor()) return false;
  std::string buf = Text();
  // The search begins at the selection's start, not its end, so text that is already selected can
  // be found again. A caller that wants the next hit moves the selection first, as
  // StepPastSelection does.
  int hit = FindInBuffer(buf, SelStart(), 0, text, SearchOptionsToFindBits(options));
  if (hit < 0) {
    ThrottledBeep();
    return false;
  }
  // Engine text has one byte for each character, so the size of the find text is also the length
  // of the hit.
  SetSelection(hit, static_cast<int>(text.size()));
  Editor()->setFocus();
  return true;
}

int TTextEditSearchTarget::Replace(const std::string& findText, const std::string& replaceText,
                                   int options, bool all) {
  if (!Editor() || findText.empty()) return 0;
  QTextCursor c = CursorOf(plain_, rich_);
  const QString replacement = FromEngineText(replaceText);
  int count = 0;
  // The edit block joins all replacements of one call into a single undo step. Every way out of
  // the loop below leads to endEditBlock, and a new return in between would leave the block open.
  c.beginEditBlock();
  auto selectionMatches = [&]() {
    // Compares exactly under SearchMatchCase and otherwise without regard to case.
    std::string sel = ToEngineText(c.selectedText());
    return options & SearchMatchCase ? sel == findText : SameText1252(sel, findText);
  };
  auto replaceSelection = [&]() {
    // insertText takes the place of the selection and leaves a bare caret behind the new text. The
    // next search starts there.
    c.insertText(replacement);
    ++count;
  };
  // Only a selection that is itself the find text is replaced before searching. On the first press
  // there is often none, so that press merely selects a hit and the count stays 0.
  if (c.hasSelection() && selectionMatches()) replaceSelection();
  // The search goes on after the text put in, so a replacement that holds the
  // find text is not found again.
  const uint32_t bits = SearchOptionsToFindBits(options);
  for (;;) {
    // Text and map are read again in each round because the last replacement may have moved
    // everything behind it. Replacing "aa" by "aaa" in "aa b aa" leaves the caret at 3, and the
    // second "aa", once at 5, is now found at 6.
    const std::string buf = Text();
    const TTextPositionMap map = MapOf(c);
    int hit = FindInBuffer(buf, map.ToEngine(c.position()), 0, findText, bits);
    if (hit < 0) break;
    SelectEngineRange(c, map, hit, static_cast<int>(findText.size()));
    // A single Replace stops with the hit selected, so that the user sees it before the next press
    // replaces it.
    if (!all) break;
    replaceSelection();
  }
  c.endEditBlock();
  if (plain_) plain_->setTextCursor(c);
  else if (rich_) rich_->setTextCursor(c);
  // No selection left means that no further hit was found. The beep can therefore come with a
  // count of 1, when the last occurrence has just been replaced.
  if (!all && !c.hasSelection()) ThrottledBeep();
  return count;
}

void TTextEditSearchTarget::Repaint() {
  if (QWidget* e = Editor()) e->update();
}

// ---- Shared layout -------------------------------------------------------------

namespace {

// Hands the shared widgets from BuildSearchForm to the dialog that copies them into its own
// members. The struct owns nothing; the widgets belong to the dialog through their Qt parents.
struct TSearchControls {
  QLineEdit* findWhat;
  QCheckBox* wholeWord;
  QCheckBox* matchCase;
  QRadioButton* cursorPos;
  QRadioButton* top;
  QVBoxLayout* buttons;
  QVBoxLayout* fields;
};

// With a null replaceWith the form has no second text row. Otherwise the new box is stored through
// the pointer, straight into the caller's member. The buttons layout comes back empty for the
// dialog to fill.
TSearchControls BuildSearchForm(QDialog* d, QLineEdit** replaceWith) {
  TSearchControls s{};
  auto* outer = new QHBoxLayout(d);
  s.fields = new QVBoxLayout;
  // The text fields share one grid: both start at the same column, after
  // the longer of the two labels.
  auto* texts = new QGridLayout;
  auto* findLabel = new QLabel(QStringLiteral("Fi&nd what:"), d);
  s.findWhat = new QLineEdit(d);
  s.findWhat->setObjectName(QStringLiteral("FindWhat"));
  s.findWhat->setMaxLength(255);
  s.findWhat->setMinimumWidth(180);
  findLabel->setBuddy(s.findWhat);
  texts->addWidget(findLabel, 0, 0);
  texts->addWidget(s.findWhat, 0, 1);
  if (replaceWith) {
    auto* label = new QLabel(QStringLiteral("Re&place with:"), d);
    *replaceWith = new QLineEdit(d);
    (*replaceWith)->setObjectName(QStringLiteral("ReplaceWith"));
    (*replaceWith)->setMaxLength(255);
    (*replaceWith)->setMinimumWidth(180);
    label->setBuddy(*replaceWith);
    texts->addWidget(label, 1, 0);
    texts->addWidget(*replaceWith, 1, 1);
  }
  texts->setColumnStretch(1, 1);
  s.fields->addLayout(texts);
  auto* optionsRow = new QHBoxLayout;
  auto* checks = new QVBoxLayout;
  s.wholeWord = new QCheckBox(QStringLiteral("Match &whole word only"), d);
  s.matchCase = new QCheckBox(QStringLiteral("Match &case"), d);
  checks->addWidget(s.wholeWord);
  checks->addWidget(s.matchCase);
  optionsRow->addLayout(checks);
  auto* group = new QGroupBox(QStringLiteral("Start at"), d);
  group->setObjectName(QStringLiteral("GroupBox1"));
  auto* gl = new QVBoxLayout(group);
  // Both radio buttons have the group box as parent, which is what makes them exclude each other.
  s.cursorPos = new QRadioButton(QStringLiteral("Cursor position"), group);
  s.top = new QRadioButton(QStringLiteral("Top of file"), group);
  s.cursorPos->setChecked(true);
  gl->addWidget(s.cursorPos);
  gl->addWidget(s.top);
  optionsRow->addWidget(group);
  s.fields->addLayout(optionsRow);
  outer->addLayout(s.fields, 1);
  s.buttons = new QVBoxLayout;
  outer->addLayout(s.buttons);
  return s;
}

uint8_t OptionsOf(const QCheckBox* wholeWord, const QCheckBox* matchCase) {
  return static_cast<uint8_t>((wholeWord->isChecked() ? SearchWholeWord : 0) |
                              (matchCase->isChecked() ? SearchMatchCase : 0));
}

// Start at cursor: a selection's start moves one character right, so that the
// same hit is not found again.
void StepPastSelection(TSearchTarget* t) {
  // Moving by one and not by the whole length lets overlapping hits be found: in "aaaa" with "aa"
  // selected at 0, the caret goes to 1 and the next hit is at 1. A bare caret stays where it is,
  // so a hit right at it is not missed.
  if (t && t->SelLength() > 0) t->SetSelection(t->SelStart() + 1, 0);
}

}  // namespace

// ---- Find ----------------------------------------------------------------------

TFindDialog::TFindDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FindDialog"));
  setWindowTitle(QStringLiteral("Find"));
  setModal(false);
  TSearchControls s = BuildSearchForm(this, nullptr);
  FindWhat = s.findWhat;
  WholeWord = s.wholeWord;
  MatchCase = s.matchCase;
  CursorPosRB = s.cursorPos;
  TopRB = s.top;
  FindNext = new QPushButton(QStringLiteral("&Find Next"), this);
  FindNext->setObjectName(QStringLiteral("FindNext"));
  FindNext->setDefault(true);
  Cancel = new QPushButton(QStringLiteral("Cancel"), this);
  Cancel->setObjectName(QStringLiteral("Cancel"));
  s.buttons->addWidget(FindNext);
  s.buttons->addWidget(Cancel);
  s.buttons->addStretch();
  resize(388, 89);
  connect(FindNext, &QPushButton::clicked, this, [this] { FindNextClick(); });
  connect(Cancel, &QPushButton::clicked, this, [this] { CancelClick(); });
  connect(TopRB, &QRadioButton::clicked, this, [this] { TopRBClick(); });
  TellUnkeptCharactersInBoxes(this, "the search texts");
}

// The dialog is hidden and shown again, never rebuilt, so each showing has to load the boxes
// afresh.
void TFindDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormActivate();
}

// Loads the boxes from the public fields, so values set there before showing appear in the dialog.
// Text typed but never searched for is lost at the next showing, because only FindNextClick writes
// it back.
void TFindDialog::FormActivate() {
  Cancel->setText(QStringLiteral("Cancel"));
  FirstSearch = 1;
  FindWhat->setText(FromEngineText(FindText));
  FindWhat->selectAll();
  FindWhat->setFocus();
  (StartAtCursor ? CursorPosRB : TopRB)->setChecked(true);
  WholeWord->setChecked(Options & SearchWholeWord);
  MatchCase->setChecked(Options & SearchMatchCase);
  // Has to follow the line that loads the saved options, or that would undo it. The user can still
  // clear the box.
  if (target_ && target_->Kind() == ResidualsSearchKind) WholeWord->setChecked(true);
}

void TFindDialog::FindNextClick() {
  Options = OptionsOf(WholeWord, MatchCase);
  // The first search follows the "Start at" choice, except in the residuals display, where it
  // begins at the top. Any later one continues from the cursor, since going back to the top would
  // find the same hit again.
  if (!FirstSearch) StartAtCursor = 1;
  else if (target_ && target_->Kind() == ResidualsSearchKind) StartAtCursor = 0;
  else StartAtCursor = CursorPosRB->isChecked() ? 1 : 0;
  if (target_) {
    // Even the first search from the cursor steps past a selection, so a word selected beforehand
    // is not itself reported as the hit.
    if (StartAtCursor) StepPastSelection(target_);
    else target_->SetSelection(0, 0);
  }
  FindText = ToEngineText(FindWhat->text());
  // Makes the Replace dialog if it does not exist yet. Only its field is set; its box takes the
  // text over at its next showing.
  ReplaceDialog().FindText = FindText;
  if (target_) target_->Find(FindText, Options);
  FirstSearch = 0;
  Cancel->setText(QStringLiteral("Done"));
}

// Makes the next search look at the "Start at" choice again, so a click on "Top of file" restarts
// a running search. The signal is clicked, which setChecked in FormActivate does not send.
void TFindDialog::TopRBClick() { FirstSearch = 1; }

void TFindDialog::CancelClick() {
  if (target_) target_->Repaint();
  hide();
}

// Qt calls this for Escape and for the window's close button, so both also repaint the target.
void TFindDialog::reject() { CancelClick(); }

// ---- Replace -------------------------------------------------------------------

TReplaceDialog::TReplaceDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ReplaceDialog"));
  setWindowTitle(QStringLiteral("Replace"));
  setModal(false);
  // The address of the member makes the form add the replacement row and fill ReplaceWith.
  TSearchControls s = BuildSearchForm(this, &ReplaceWith);
  FindWhat = s.findWhat;
  WholeWord = s.wholeWord;
  MatchCase = s.matchCase;
  CursorPosRB = s.cursorPos;
  TopRB = s.top;
  FindNext = new QPushButton(QStringLiteral("Find Next"), this);
  FindNext->setObjectName(QStringLiteral("FindNext"));
  FindNext->setDefault(true);
  ReplaceBtn = new QPushButton(QStringLiteral("&Replace"), this);
  ReplaceBtn->setObjectName(QStringLiteral("Replace"));
  ReplaceAll = new QPushButton(QStringLiteral("Replace &All"), this);
  ReplaceAll->setObjectName(QStringLiteral("ReplaceAll"));
  Cancel = new QPushButton(QStringLiteral("Cancel"), this);
  Cancel->setObjectName(QStringLiteral("Cancel"));
  for (QPushButton* b : {FindNext, ReplaceBtn, ReplaceAll, Cancel}) s.buttons->addWidget(b);
  s.buttons->addStretch();
  connect(FindNext, &QPushButton::clicked, this, [this] { FindNextClick(); });
  connect(ReplaceBtn, &QPushButton::clicked, this, [this] { ReplaceClick(); });
  connect(ReplaceAll, &QPushButton::clicked, this, [this] { ReplaceAllClick(); });
  connect(Cancel, &QPushButton::clicked, this, [this] { CancelClick(); });
  connect(TopRB, &QRadioButton::clicked, this, [this] { TopRBClick(); });
  TellUnkeptCharactersInBoxes(this, "the search texts");
}

void TReplaceDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormActivate();
}

// Works as in the Find dialog, with the replacement text added and no special case for the
// residuals display.
void TReplaceDialog::FormActivate() {
  Cancel->setText(QStringLiteral("Cancel"));
  FirstSearch = 1;
  FindWhat->setText(FromEngineText(FindText));
  ReplaceWith->setText(FromEngineText(ReplaceText));
  FindWhat->selectAll();
  FindWhat->setFocus();
  (StartAtCursor ? CursorPosRB : TopRB)->setChecked(true);
  WholeWord->setChecked(Options & SearchWholeWord);
  MatchCase->setChecked(Options & SearchMatchCase);
}

// The first step of all three action buttons. It must run before the target is used, because it
// also puts the caret at the top when a first search is to start there. Once FirstSearch is 0 the
// search goes on from the cursor whichever radio button is checked.
void TReplaceDialog::GetInfo() {
  Options = OptionsOf(WholeWord, MatchCase);
  StartAtCursor = FirstSearch ? (CursorPosRB->isChecked() ? 1 : 0) : 1;
  if (!StartAtCursor && target_) target_->SetSelection(0, 0);
  FindText = ToEngineText(FindWhat->text());
  ReplaceText = ToEngineText(ReplaceWith->text());
  FindDialog().FindText = FindText;
}

void TReplaceDialog::FindNextClick() {
  GetInfo();
  // Unlike in the Find dialog, the first search does not step past the selection: text already
  // selected may be the hit, ready for Replace.
  if (!FirstSearch) StepPastSelection(target_);
  if (target_) target_->Find(FindText, Options);
  FirstSearch = 0;
  Cancel->setText(QStringLiteral("Done"));
}

// After a start from the top GetInfo has dropped the selection, so the first press only selects
// the first hit and the second press replaces it.
void TReplaceDialog::ReplaceClick() {
  GetInfo();
  ReplaceAllFlag = 0;
  // The target replaces a matching selection and selects the next hit itself.
  LastReplaceCount = target_ ? target_->Replace(FindText, ReplaceText, Options, false) : 0;
  FirstSearch = 0;
  Cancel->setText(QStringLiteral("Done"));
}

// Works from the cursor or the top to the end and does not wrap round. A second press goes on from
// where the first one ended, unless "Top of file" is clicked again.
void TReplaceDialog::ReplaceAllClick() {
  GetInfo();
  ReplaceAllFlag = 1;
  LastReplaceCount = target_ ? target_->Replace(FindText, ReplaceText, Options, true) : 0;
  if (target_) target_->Repaint();
  FirstSearch = 0;
  Cancel->setText(QStringLiteral("Done"));
}

void TReplaceDialog::TopRBClick() { FirstSearch = 1; }

void TReplaceDialog::CancelClick() {
  if (target_) target_->Repaint();
  hide();
}

void TReplaceDialog::reject() { CancelClick(); }

namespace {
QPointer<TFindDialog> theFindDialog;
TStateRegistration findDialogEntry{StateWindow("FindDialog", "core/ui/FindReplace.h", slCoreUi, theFindDialog)};
}  // namespace

TFindDialog& FindDialog() {
  // Made on the first call and not with the program's statics, since a widget needs the
  // QApplication to exist. The QPointer turns null if the dialog is destroyed, and the next call
  // then makes a new one with default fields.
  if (!theFindDialog) theFindDialog = new TFindDialog();
  return *theFindDialog;
}

namespace {
QPointer<TReplaceDialog> theReplaceDialog;
TStateRegistration replaceDialogEntry{StateWindow("ReplaceDialog", "core/ui/FindReplace.h", slCoreUi, theReplaceDialog)};
}  // namespace

// Follows the same rule as FindDialog. Neither constructor calls the other accessor, so the two
// dialogs can refer to each other without endless creation.
TReplaceDialog& ReplaceDialog() {
  if (!theReplaceDialog) theReplaceDialog = new TReplaceDialog();
  return *theReplaceDialog;
}

}  // namespace kov
