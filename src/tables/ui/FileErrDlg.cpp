/*
 * Shows the start of a table text file that could not be read as numbers and collects how to read
 * it again. InstallFileProblemDialog registers a callback with the reader; the callback opens the
 * dialog with the reader's proposal, and Answer turns the controls back into a TFileProblemAnswer
 * when the user accepts. The constructor sets its start values before it connects the signals, so
 * that filling the controls does not count as input from the user.
 */
#include "tables/ui/FileErrDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

#include "platform/TextCodec.h"
#include "platform/TextPositions.h"
#include "core/BinaryIO.h"
#include "core/TextUtil.h"

namespace kov {

namespace {

// The separator items in the list's order and the reader's codes for them.
constexpr int SeparatorCodes[] = {3, 1, 2, 4, 0};

}  // namespace

TFileErrDlg::TFileErrDlg(const std::string& fileName, const TFileProblemAnswer& proposed, QWidget* parent)
    : QDialog(parent), proposed_(proposed) {
  const QString name = FromFileName(fileName);
  // The caption ends in a blank, and a blank goes before the file's name.
  setWindowTitle(QStringLiteral("Correct Problem with Lookup File  ") + name);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("A non-numeric character was encountered while attempting to read file: "), this));
  layout->addWidget(new QLabel(name, this));
  layout->addWidget(new QLabel(QStringLiteral("The contents of the file are shown below"), this));
  REdit = new QPlainTextEdit(this);
  REdit->setReadOnly(true);
  REdit->setLineWrapMode(QPlainTextEdit::NoWrap);
  REdit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // The kind is tested before the file is opened, so something other than a regular file is never
  // read here. At most 1 << 20 = 1048576 bytes are shown; if the file cannot be opened the view
  // stays empty and the questions can still be answered.
  QFile file(name);
  if (NonRegularFileKind(fileName).empty() && file.open(QIODevice::ReadOnly))
    REdit->setPlainText(FromEngineText(Utf8ToText(file.read(1 << 20).toStdString())));
  REdit->moveCursor(QTextCursor::Start);
  layout->addWidget(REdit, 1);
  Label3 = new QLabel(QStringLiteral("Click within text to locate line and column"), this);
  layout->addWidget(Label3);
  // Connected after the text is loaded and the caret is at the start, so the label keeps its hint
  // until the caret first moves.
  connect(REdit, &QPlainTextEdit::cursorPositionChanged, this, &TFileErrDlg::REditMouseMove);
  auto* skip = new QHBoxLayout;
  SkipRowsCB = new QCheckBox(QStringLiteral("Skip the first "), this);
  SpinRows = new QSpinBox(this);
  SpinRows->setRange(0, INT_MAX);
  // Set before valueChanged is connected below; otherwise a proposed count other than 0 would tick
  // the skip box by itself.
  SpinRows->setValue(proposed.LinesToSkip);
  skip->addWidget(SkipRowsCB);
  skip->addWidget(SpinRows);
  skip->addWidget(new QLabel(QStringLiteral("rows and try reading the file again"), this));
  skip->addStretch();
  layout->addLayout(skip);
  connect(SpinRows, qOverload<int>(&QSpinBox::valueChanged), this, [this](int) { SkipRowsCB->setChecked(true); });
  StringCB = new QCheckBox(QStringLiteral("Convert columns with non-numeric characters to string inputs"), this);
  layout->addWidget(StringCB);
  auto* delim = new QHBoxLayout;
  delim->addWidget(new QLabel(QStringLiteral("The character that separates each column is:"), this));
  DelimBox = new QComboBox(this);
  DelimBox->addItems({QStringLiteral("Space"), QStringLiteral("Tab"), QStringLiteral("Comma (,)"),
                      QStringLiteral("Semicolon (;)"), QStringLiteral("Any above")});
  // Starts at "Any above", which also stands for a code that is not in the list. Code 2 is found
  // at index 2 (comma), code 3 at index 0 (space).
  int item = 4;
  for (int i = 0; i < 5; ++i)
    if (SeparatorCodes[i] == proposed.Separator) item = i;
  DelimBox->setCurrentIndex(item);
  // Going into the separator list checks the conversion box.
  DelimBox->installEventFilter(this);
  delim->addWidget(DelimBox);
  delim->addStretch();
  layout->addLayout(delim);
  // Shown, but reading with a format specification is not offered.
  auto* format = new QHBoxLayout;
  format->addWidget(new QCheckBox(QStringLiteral("Read with format specification"), this));
  format->addWidget(new QLineEdit(this), 1);
  auto* browse = new QPushButton(QStringLiteral("Browse"), this);
  browse->setEnabled(false);
  format->addWidget(browse);
  layout->addLayout(format);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(560, 420);
}

bool TFileErrDlg::eventFilter(QObject* watched, QEvent* event) {
  // The event is passed on afterwards, so the list still takes the focus. The user can untick the
  // box again, but the next focus ticks it once more.
  if (watched == DelimBox && event->type() == QEvent::FocusIn) StringCB->setChecked(true);
  return QDialog::eventFilter(watched, event);
}

void TFileErrDlg::REditMouseMove() {
  const QTextCursor c = REdit->textCursor();
  // The column counts characters (an emoji is one), not UTF-16 units.
  const int column = TTextPositionMap(c.block().text()).ToEngine(c.positionInBlock());
  // blockNumber counts from 0 and the label from 1: block 4 with column 2 reads "Line:5   Col:3".
  Label3->setText(QStringLiteral("Line:%1   Col:%2").arg(c.blockNumber() + 1).arg(column + 1));
}

TFileProblemAnswer TFileErrDlg::Answer() const {
  TFileProblemAnswer a;
  // Set without a check, so Answer is to be called after the dialog was accepted; a refusal is the
  // callback's task.
  a.OK = true;
  // Without the box the count the reader proposed stands.
  a.LinesToSkip = SkipRowsCB->isChecked() ? SpinRows->value() : proposed_.LinesToSkip;
  // An index of -1, when nothing is chosen, is raised to 0 and so gives the code for a space.
  a.Separator = SeparatorCodes[std::max(0, DelimBox->currentIndex())];
  a.ConvertToString = StringCB->isChecked();
  return a;
}

void InstallFileProblemDialog() {
  // The answer arrives holding the proposal and leaves holding the result. The dialog has its own
  // copy of the proposal, so the answer can be overwritten while the dialog exists. On Cancel OK
  // alone is changed and the other fields keep the proposed values.
  SetFileProblemDialog([](const std::string& fileName, TFileProblemAnswer& answer) {
    TFileErrDlg dialog(fileName, answer);
    if (dialog.exec() == QDialog::Accepted) answer = dialog.Answer();
    else answer.OK = false;
  });
}

}  // namespace kov
