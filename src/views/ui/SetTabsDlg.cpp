/*
 * Edits a working list of tab stops for the paragraph at the editor's caret. The constructor
 * converts the paragraph's tab positions from pixels to whole points and loads them into List; the
 * buttons change List and ShowList redraws from it. The paragraph changes only in OKBtnClick, so
 * Cancel leaves it as it was.
 */
#include "views/ui/SetTabsDlg.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>

#include "core/Messages.h"
#include "core/UserInterface.h"
#include "platform/TextCodec.h"
#include "core/Rounding.h"
#include "core/ui/UnkeptText.h"

namespace kov {

namespace {
// Tab positions of the text document are pixels at 96 per inch.
constexpr double PixelsPerPoint = 96.0 / 72.0;
}  // namespace

TSetTabsDlg::TSetTabsDlg(QTextEdit* editor, QWidget* parent) : QDialog(parent), editor_(editor) {
  setObjectName(QStringLiteral("SetTabsDlg"));
  setWindowTitle(QStringLiteral("Set Tab Positions"));
  auto* g = new QGridLayout(this);
  Edit1 = new QLineEdit(this);
  Units = new QPushButton(QStringLiteral("in"), this);
  Units->setObjectName(QStringLiteral("Units"));
  ListBox1 = new QListWidget(this);
  AddButton = new QPushButton(QStringLiteral("Add"), this);
  RemoveButton = new QPushButton(QStringLiteral("Remove"), this);
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  g->addWidget(Edit1, 0, 0);
  g->addWidget(Units, 0, 1);
  g->addWidget(ListBox1, 1, 0, 3, 1);
  g->addWidget(AddButton, 1, 1);
  g->addWidget(RemoveButton, 2, 1);
  g->addWidget(ok, 4, 0);
  g->addWidget(cancel, 4, 1);
  connect(Edit1, &QLineEdit::textChanged, this,
          [this](const QString& t) { AddButton->setEnabled(!t.trimmed().isEmpty()); });
  connect(ListBox1, &QListWidget::currentRowChanged, this,
          [this](int row) { RemoveButton->setEnabled(row >= 0); });
  connect(AddButton, &QPushButton::clicked, this, &TSetTabsDlg::AddButtonClick);
  connect(RemoveButton, &QPushButton::clicked, this, &TSetTabsDlg::RemoveButtonClick);
  connect(Units, &QPushButton::clicked, this, &TSetTabsDlg::UnitsClick);
  connect(ok, &QPushButton::clicked, this, [this] {
    OKBtnClick();
    accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  std::vector<int> points;
  // A tab at 96 pixels is loaded as 72 points, and OKBtnClick turns 72 points back into 96 pixels.
  // Without an editor the list starts empty.
  if (editor_)
    for (const QTextOption::Tab& t : editor_->textCursor().blockFormat().tabPositions())
      points.push_back(RoundHalfAwayToInt(t.position / PixelsPerPoint));
  List.Load(points, false);
  ShowList();
  // Set after the list is filled, because both buttons otherwise change state only through the
  // signals connected above.
  AddButton->setEnabled(false);
  RemoveButton->setEnabled(false);
  TellUnkeptCharactersInBoxes(this, "the tab stops");
}

void TSetTabsDlg::ShowList() {
  ListBox1->clear();
  for (const std::string& s : List.Items) ListBox1->addItem(FromEngineText(s));
  Units->setText(List.Cm ? QStringLiteral("cm") : QStringLiteral("in"));
}

void TSetTabsDlg::AddButtonClick() {
  int dropped = 0;
  switch (List.Add(ToEngineText(Edit1->text()), &dropped)) {
    // The entry stays in the box to be corrected.
    case TTabStopList::TAddResult::NotANumber: ThrottledBeep(); return;
    default: break;
  }
  // Like every refusal, at most one beep a second.
  for (int i = 0; i < dropped; ++i) ThrottledBeep();
  Edit1->clear();
  AddButton->setEnabled(false);
  ShowList();
}

void TSetTabsDlg::RemoveButtonClick() {
  List.Remove(ListBox1->currentRow());
  ShowList();
  // Refilling the list drops the current row, so the button follows whatever row is current
  // afterwards.
  RemoveButton->setEnabled(ListBox1->currentRow() >= 0);
}

void TSetTabsDlg::UnitsClick() {
  List.ToggleUnits();
  // The entries are texts in the chosen unit, so the whole list is shown again along with the
  // button's caption.
  ShowList();
}

void TSetTabsDlg::OKBtnClick() {
  if (!editor_) return;
  QList<QTextOption::Tab> tabs;
  for (int p : List.Points())
    if (p >= 0) tabs.append(QTextOption::Tab(p * PixelsPerPoint, QTextOption::LeftTab));
  QTextCursor c = editor_->textCursor();
  // Starting from the paragraph's own format keeps its alignment, margins and spacing; just the
  // tab positions are replaced.
  QTextBlockFormat f = c.blockFormat();
  f.setTabPositions(tabs);
  c.setBlockFormat(f);
}

}  // namespace kov
