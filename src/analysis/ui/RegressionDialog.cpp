/*
 * Runs the linear regression command: a dialog in which the user picks a table, a dependent
 * column, independent columns, a row range and a polynomial form, and a second window listing the
 * fitted coefficients. Handlers copy the widget state into Reg, MakeEqn turns Reg into
 * EquationText, and DrawEqn paints that text into EquationBitmap, which the picture widget shows
 * and whose TermBox rectangles turn mouse clicks into term numbers. The Fitted flag switches the
 * dialog between two states, and the same buttons mean Fit and Exclude before a fit, Copy and Plot
 * after it. FormActivate has to run before either window is executed, since it fills the widgets
 * from the current tables or fit.
 */
#include "analysis/ui/RegressionDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>

#include "analysis/ui/AnalysisTestSeams.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/RunState.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "core/ui/ChildForm.h"
#include "core/ui/TestSeams.h"
#include "platform/TextCodec.h"
#include "plot/PlotModel.h"
#include "plot/PlotSetup.h"
#include "plot/RegressionPlot.h"
#include "plot/ui/PlotForm.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "tables/ui/TableWindow.h"

namespace kov {

namespace {

QString Q(const std::string& s) { return FromEngineText(s); }

constexpr int HelpRegression = 175;

// Null for a kind outside 1 to 4 as well as for a kind whose window does not exist, so callers
// need only one test.
TTableForm* FormOfKind(int kind) {
  return kind >= 1 && kind <= 4 ? Tables.TableForms[static_cast<size_t>(kind)].get() : nullptr;
}

// The table kind of a table window's tag (4 parametric, 6 lookup, 8 arrays,
// 10 integral), 0 for any other window.
int KindOfActiveWindow() {
  auto* child = static_cast<TGForm*>(Run.ActiveChildForm);
  auto* table = child ? dynamic_cast<TTableWindow*>(child) : nullptr;
  return table ? table->Kind() : 0;
}

// The enabled flag alone leaves the cell readable but neither selectable nor editable. The grid
// owns the item once setItem has taken it.
QTableWidgetItem* Cell(const std::string& text) {
  auto* item = new QTableWidgetItem(Q(text));
  item->setFlags(Qt::ItemIsEnabled);
  return item;
}

}  // namespace

// ---- The equation picture -----------------------------------------------------------------

TRegressionEquationView::TRegressionEquationView(TLinearRegressionDlg& dialog, QWidget* parent)
    : QWidget(parent), dialog_(dialog) {}

QSize TRegressionEquationView::sizeHint() const { return dialog_.EquationBitmap.size(); }

void TRegressionEquationView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  if (!dialog_.EquationBitmap.isNull()) p.drawImage(0, 0, dialog_.EquationBitmap);
}

// The bitmap is painted unscaled at the widget's origin, so widget coordinates can be compared
// directly with the boxes in TermBox.
void TRegressionEquationView::mousePressEvent(QMouseEvent* event) {
  dialog_.ImageMouseDown(event->position().toPoint().x(), event->position().toPoint().y());
}

// ---- The dialog ---------------------------------------------------------------------------

TLinearRegressionDlg::TLinearRegressionDlg(QWidget* parent) : TDlgForm(parent) {
  setObjectName(QStringLiteral("LinearRegressionDlg"));
  setWindowTitle(QStringLiteral("Linear Regression"));
  HelpContext = HelpRegression;
  Reg.PolyOrder = 2;
  Reg.CrossTerms = 0;
  Build();
}

// Widgets are built before the signals are connected, so the ranges set here trigger no handler.
// Combo and spin box signals also fire when code changes the value, hence the busy_ test in their
// connections. The lists, the check box and the buttons use click signals, which code changes do
// not raise, and need no such guard.
void TLinearRegressionDlg::Build() {
  auto* grid = new QGridLayout(this);
  auto* dep = new QVBoxLayout;
  dep->addWidget(new QLabel(QStringLiteral("Dependent variable"), this));
  ListBox1 = new QListWidget(this);
  dep->addWidget(ListBox1);
  grid->addLayout(dep, 0, 0);
  auto* ind = new QVBoxLayout;
  ind->addWidget(new QLabel(QStringLiteral("Independent variable(s)"), this));
  ListBox2 = new QListWidget(this);
  ListBox2->setSelectionMode(QAbstractItemView::MultiSelection);
  ind->addWidget(ListBox2);
  grid->addLayout(ind, 0, 1);
  for (QListWidget* l : {ListBox1, ListBox2}) {
    l->setMinimumWidth(150);
    l->setMinimumHeight(130);
  }

  auto* right = new QVBoxLayout;
  auto* table = new QGroupBox(QStringLiteral("Table"), this);
  auto* tv = new QVBoxLayout(table);
  WhichTableBox = new QComboBox(table);
  TableIDBox = new QComboBox(table);
  tv->addWidget(WhichTableBox);
  tv->addWidget(TableIDBox);
  right->addWidget(table);
  auto* rows = new QGridLayout;
  SpinFirst = new QSpinBox(this);
  SpinLast = new QSpinBox(this);
  SpinFirst->setRange(1, 99999);
  SpinLast->setRange(1, 99999);
  rows->addWidget(new QLabel(QStringLiteral("First Row"), this), 0, 0);
  rows->addWidget(SpinFirst, 0, 1);
  rows->addWidget(new QLabel(QStringLiteral("Last Row"), this), 1, 0);
  rows->addWidget(SpinLast, 1, 1);
  right->addLayout(rows);
  auto* form = new QGroupBox(QStringLiteral("Equation form"), this);
  auto* fg = new QGridLayout(form);
  SpinDIG = new QSpinBox(form);
  SpinDIG->setRange(0, 6);
  CrossTermsBox = new QCheckBox(QStringLiteral("Include cross-terms"), form);
  fg->addWidget(new QLabel(QStringLiteral("Polynomial order"), form), 0, 0);
  fg->addWidget(SpinDIG, 0, 1);
  fg->addWidget(CrossTermsBox, 1, 0, 1, 2);
  right->addWidget(form);
  right->addStretch(1);
  grid->addLayout(right, 0, 2);

  ScrollBox = new QScrollArea(this);
  ScrollBox->setBackgroundRole(QPalette::Base);
  ScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ScrollBox->setMinimumHeight(90);
  Image = new TRegressionEquationView(*this);
  // The scroll area becomes the parent of the picture and deletes it. The picture keeps the size
  // DrawEqn gives it, because the area is not told to resize its widget.
  ScrollBox->setWidget(Image);
  grid->addWidget(ScrollBox, 1, 0, 1, 3);

  auto* buttons = new QHBoxLayout;
  OKBtn = new QPushButton(QStringLiteral("Fit"), this);
  StatsBtn = new QPushButton(QStringLiteral("Stats"), this);
  ExcludeBtn = new QPushButton(QStringLiteral("Exclude"), this);
  Cancel = new QPushButton(QStringLiteral("Cancel"), this);
  OKBtn->setDefault(true);
  buttons->addStretch(1);
  for (QPushButton* b : {OKBtn, ExcludeBtn, StatsBtn, Cancel}) buttons->addWidget(b);
  buttons->addStretch(1);
  grid->addLayout(buttons, 2, 0, 1, 3);
  resize(620, 400);

  connect(WhichTableBox, &QComboBox::currentIndexChanged, this, [this] {
    if (!busy_) WhichTableBoxChange();
  });
  connect(TableIDBox, &QComboBox::currentIndexChanged, this, [this] {
    if (!busy_) TableIDBoxChange();
  });
  connect(ListBox1, &QListWidget::itemClicked, this, [this] { ListBox1Click(); });
  connect(ListBox2, &QListWidget::itemClicked, this, [this] { ListBox2Click(); });
  connect(SpinDIG, &QSpinBox::valueChanged, this, [this](int v) {
    if (!busy_) SpinDIGChange(v);
  });
  connect(CrossTermsBox, &QCheckBox::clicked, this, [this] { CrossTermsBoxClick(); });
  connect(ExcludeBtn, &QPushButton::clicked, this, [this] { ExcludeBtnClick(); });
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(StatsBtn, &QPushButton::clicked, this, [this] { StatsBtnClick(); });
  connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The viewport gets its real width only once the dialog is laid out, and line wrapping depends on
// that width, so the equation is drawn again here and after each resize.
void TLinearRegressionDlg::showEvent(QShowEvent* event) {
  TDlgForm::showEvent(event);
  DrawEqn();
}

void TLinearRegressionDlg::resizeEvent(QResizeEvent* event) {
  TDlgForm::resizeEvent(event);
  DrawEqn();
}

// Returns zero-based list rows in ascending order, whatever order they were clicked in.
std::vector<int32_t> TLinearRegressionDlg::SelectedIndependents() const {
  std::vector<int32_t> rows;
  for (int i = 0; i < ListBox2->count(); ++i)
    if (ListBox2->item(i)->isSelected()) rows.push_back(i);
  return rows;
}

void TLinearRegressionDlg::BeforeFit() {
  Fitted = false;
  OKBtn->setText(QStringLiteral("Fit"));
  StatsBtn->setEnabled(false);
  ExcludeBtn->setText(QStringLiteral("Exclude"));
}

// Order matters here. The combo boxes are filled under busy_ so that no change handler runs half
// way, then the table kind is fixed, and only then are the tabs, columns and rows that depend on
// it loaded. The order and cross-term widgets are set from Reg before MakeEqn(false), because that
// call copies the widgets back into Reg.
void TLinearRegressionDlg::FormActivate() {
  busy_ = true;
  TabChoice.fill(0);
  ExcludeBtn->setEnabled(false);
  ExcludeBtn->setText(QStringLiteral("Exclude"));
  Cancel->setText(QStringLiteral("Cancel"));
  OKBtn->setText(QStringLiteral("Fit"));
  WhichTableBox->clear();
  for (int kind = 1; kind <= 4; ++kind)
    if (TTableForm* f = FormOfKind(kind)) WhichTableBox->addItem(Q(f->Caption), kind);
  if (WhichTableBox->count() > 0) WhichTableBox->setCurrentIndex(0);
  // The first table stays chosen when the active window is not a table or its kind is not in the
  // box.
  if (const int active = KindOfActiveWindow()) {
    const int at = WhichTableBox->findData(active);
    if (at >= 0) WhichTableBox->setCurrentIndex(at);
  }
  Reg.TableKind = WhichTableBox->count() > 0 ? WhichTableBox->currentData().toInt() : 0;
  // The table on show is offered first.
  if (TTableForm* f = FormOfKind(Reg.TableKind)) TabChoice[static_cast<size_t>(Reg.TableKind)] = f->TabIndex;
  busy_ = false;
  TableIDFill();
  SetLists();
  SetRows();
  busy_ = true;
  SpinDIG->setValue(Reg.PolyOrder);
  busy_ = false;
  CrossTermsBox->setChecked(Reg.CrossTerms != 0);
  StatsBtn->setEnabled(false);
  if (ListBox1->count() > 0) ListBox1->setCurrentRow(0);
  // The engine follows the lists from the start; the picture stays empty
  // until a column is chosen. Without a table window there is nothing to fit.
  MakeEqn(false);
  EquationText.clear();
  OKBtn->setEnabled(WhichTableBox->count() > 0);
  DrawEqn();
}

// Kinds 1 and 2 offer their tabs whatever the number, kind 4 only when it has at least two, and
// kind 3 never. The remembered tab is clamped because tabs may have gone since: choice 3 with two
// tabs left becomes 1, and -1 becomes 0.
void TLinearRegressionDlg::TableIDFill() {
  busy_ = true;
  TableIDBox->clear();
  TTableForm* f = FormOfKind(Reg.TableKind);
  const bool tabs = f && (Reg.TableKind == 1 || Reg.TableKind == 2 ||
                          (Reg.TableKind == 4 && f->TabCaptions().size() >= 2));
  if (tabs) {
    for (const std::string& caption : f->TabCaptions()) TableIDBox->addItem(Q(caption));
    TableIDBox->setCurrentIndex(std::clamp(TabChoice[static_cast<size_t>(Reg.TableKind)], 0,
                                           std::max(0, TableIDBox->count() - 1)));
    TableIDBox->show();
  } else {
    TableIDBox->hide();
  }
  busy_ = false;
  // The change signal was held back by busy_ during the refill, so the handler is called by hand
  // to bring the table window to the chosen tab.
  if (tabs) TableIDBoxChange();
}

void TLinearRegressionDlg::WhichTableBoxChange() {
  BeforeFit();
  // The tab choice is saved under the old kind, so this has to come before Reg.TableKind changes.
  // isHidden tells whether the box was hidden explicitly; isVisible would also be false while the
  // dialog itself is not yet on screen.
  if (!TableIDBox->isHidden() && Reg.TableKind >= 1)
    TabChoice[static_cast<size_t>(Reg.TableKind)] = TableIDBox->currentIndex();
  Reg.TableKind = WhichTableBox->currentData().toInt();
  TableIDFill();
  SetLists();
  SetRows();
  OKBtn->setEnabled(false);
}

// Choosing a tab here also switches the table window itself. RegisterEdit is called while TabIndex
// still names the old tab, and the columns and rows are read again only after the switch. The
// switch is skipped when the window already shows that tab.
void TLinearRegressionDlg::TableIDBoxChange() {
  BeforeFit();
  TTableForm* f = FormOfKind(Reg.TableKind);
  if (f && TableIDBox->currentIndex() >= 0 && TableIDBox->currentIndex() != f->TabIndex) {
    f->RegisterEdit();
    f->TabIndex = TableIDBox->currentIndex();
    f->TabControl1Change();
  }
  SetLists();
  SetRows();
  OKBtn->setEnabled(false);
}

// Both lists hold the same columns in the same order, so a row number means the same column in
// either list and is also the index into ColumnNames. The click handlers and the fit rely on this.
// Refilling drops the selections, which is why the callers that change the table turn Fit off.
void TLinearRegressionDlg::SetLists() {
  ColumnNames.clear();
  for (const TSetupColumn& c : SetupColumns(Reg.TableKind)) ColumnNames.push_back(c.Name);
  ListBox1->clear();
  ListBox2->clear();
  for (const std::string& n : ColumnNames) {
    ListBox1->addItem(Q(n));
    ListBox2->addItem(Q(n));
  }
}

// Sets the row limits and the proposed range. Kind 1 proposes the run range, falling back to the
// row count when LastRun lies before the first run: FirstRun 5 and LastRun 3 with 20 rows gives 5
// to 20. Kind 3 numbers its rows from ArraysFirstRow, and RowOffset turns such a number into a
// one-based row: with a first row of 0 and 10 rows the range is 0 to 9 and the offset is 1, so row
// 0 maps to 1.
void TLinearRegressionDlg::SetRows() {
  const int kind = Reg.TableKind;
  const int rows = kind >= 1 && kind <= 4 ? Tables.TableRows[static_cast<size_t>(kind)] : 0;
  int first = 1, last = std::max(rows, 1), lo = 1, hi = std::max(rows, 1);
  Reg.RowOffset = 0;
  if (kind == 1) {
    first = Tables.FirstRun >= 1 ? Tables.FirstRun : 1;
    last = Tables.LastRun >= first ? Tables.LastRun : rows;
  } else if (kind == 3) {
    first = lo = Tables.ArraysFirstRow;
    last = hi = rows + Tables.ArraysFirstRow - 1;
    Reg.RowOffset = 1 - Tables.ArraysFirstRow;
  }
  // The range goes in before the values, since a spin box clamps a value to its current range. The
  // inner maximum keeps the range valid for an empty table, where hi would fall below lo.
  for (QSpinBox* s : {SpinFirst, SpinLast}) s->setRange(lo, std::max(lo, hi));
  SpinFirst->setValue(first);
  SpinLast->setValue(last);
}

// Cross-terms are barred when the order is 3 or more and six or more independents are selected:
// order 2 with six is allowed, order 3 with six is not. Unchecking by code does not raise the
// clicked signal, so Reg.CrossTerms has to be cleared here as well.
void TLinearRegressionDlg::CrossTermRule() {
  const bool allowed = SpinDIG->value() < 3 || SelectedIndependents().size() < 6;
  if (!allowed && CrossTermsBox->isChecked()) {
    CrossTermsBox->setChecked(false);
    Reg.CrossTerms = 0;
  }
  CrossTermsBox->setEnabled(allowed);
}

void TLinearRegressionDlg::Rebuild() {
  MakeEqn(false);
  DrawEqn();
}

// A column cannot be on both sides of the equation. The latest click wins, so picking a selected
// independent as the dependent deselects it in the other list and leaves Fit off until a further
// list click. The equation is rebuilt only when the choice is complete.
void TLinearRegressionDlg::ListBox1Click() {
  ExcludeBtn->setText(QStringLiteral("Exclude"));
  OKBtn->setEnabled(true);
  const int dep = ListBox1->currentRow();
  if (dep >= 0 && dep < ListBox2->count() && ListBox2->item(dep)->isSelected()) {
    ListBox2->item(dep)->setSelected(false);
    OKBtn->setEnabled(false);
  }
  if (SelectedIndependents().empty() || dep < 0) OKBtn->setEnabled(false);
  if (OKBtn->isEnabled()) Rebuild();
}

void TLinearRegressionDlg::ListBox2Click() {
  ExcludeBtn->setText(QStringLiteral("Exclude"));
  OKBtn->setEnabled(!SelectedIndependents().empty());
  const int dep = ListBox1->currentRow();
  if (dep >= 0 && dep < ListBox2->count() && ListBox2->item(dep)->isSelected()) {
    // Both calls are needed: the current row is what the handlers and MakeEqn read, while the
    // highlight is a separate selection state.
    ListBox1->setCurrentRow(-1);
    ListBox1->clearSelection();
    OKBtn->setEnabled(false);
  }
  if (ListBox1->currentRow() < 0) OKBtn->setEnabled(false);
  CrossTermRule();
  if (OKBtn->isEnabled()) Rebuild();
}

void TLinearRegressionDlg::SpinDIGChange(int order) {
  CrossTermRule();
  Reg.PolyOrder = order;
  Rebuild();
}

void TLinearRegressionDlg::CrossTermsBoxClick() {
  Reg.CrossTerms = CrossTermsBox->isChecked() ? 1 : 0;
  Rebuild();
}

// With numbers false this returns the dialog to its unfitted state and copies the widgets into Reg
// before composing the symbolic equation. With numbers true Reg is left exactly as it was fitted
// and only the text is composed, with coefficient values. Either way the selected term is dropped
// and ExcludeBtn reset, so a caller that wants another caption must set it afterwards. The picture
// does not change until DrawEqn runs.
void TLinearRegressionDlg::MakeEqn(bool numbers) {
  SelectedTerm = -1;
  ExcludeBtn->setEnabled(false);
  ExcludeBtn->setText(QStringLiteral("Exclude"));
  if (!numbers) {
    OKBtn->setText(QStringLiteral("Fit"));
    Cancel->setText(QStringLiteral("Cancel"));
    StatsBtn->setEnabled(false);
    Fitted = false;
    Reg.PolyOrder = SpinDIG->value();
    Reg.CrossTerms = CrossTermsBox->isChecked() ? 1 : 0;
    Reg.DependentIndex = ListBox1->currentRow();
    Reg.SelectIndependents(SelectedIndependents());
  }
  EquationText = RegressionEquationText(Reg, ColumnNames, numbers);
}

// Draws EquationText one character at a time, choosing font size and height from what came before,
// and records the rectangle of each term as it goes. For y=a0+a1*x the equals sign opens box 0,
// the plus closes it and opens box 1, and the end of the text closes box 1, so box numbers match
// term numbers. Unfitted equations are blue, fitted ones black.
void TLinearRegressionDlg::DrawEqn() {
  const int width = std::max(ScrollBox->viewport()->width(), 400);
  EquationBitmap = QImage(width, 800, QImage::Format_RGB32);
  EquationBitmap.fill(Qt::white);
  QPainter p(&EquationBitmap);
  p.setPen(Fitted ? Qt::black : Qt::blue);
  QFont font(QStringLiteral("Arial"));
  auto size = [&](int points) {
    font.setPointSize(points);
    p.setFont(font);
  };
  size(10);
  int x = 5, y = 5, j = -1;
  bool afterSign = false, subscript = false;
  auto draw = [&](char c, int dy) {
    const QString glyph = c == '*' ? QString(QChar(0x00B7)) : Q(std::string(1, c));
    p.drawText(x, y + dy + p.fontMetrics().ascent(), glyph);
    x += p.fontMetrics().horizontalAdvance(glyph);
  };
  auto closeBox = [&](int t) {
    TTermBox& b = TermBox[static_cast<size_t>(t)];
    // Fitted coefficients bring signs of their own, so the boxes would no longer match terms. They
    // are blanked, and ImageMouseDown ignores clicks in that state.
    if (Fitted) b = TTermBox{};
    else {
      b.Right = x;
      b.Top = y - 2;
      b.Bottom = y + 18;
    }
  };
  for (TTermBox& b : TermBox) b = TTermBox{};
  const std::string& t = EquationText;
  for (size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    // A sign after an E that follows a digit or a point belongs to a number: in 1.5E-03 the minus
    // is drawn in place and starts no new term.
    const bool exponentSign = (c == '+' || c == '-') && i >= 2 && t[i - 1] == 'E' &&
                              (std::isdigit(static_cast<unsigned char>(t[i - 2])) || t[i - 2] == '.');
    if (c == '*') {
      afterSign = subscript = false;
      size(10);
      draw(c, 0);
    } else if ((c == '+' || c == '-' || c == '=') && !exponentSign) {
      if (j >= 0) closeBox(j);
      x += 3;
      size_t k = i + 1;
      while (k < t.size() && t[k] != '+' && t[k] != '-' && t[k] != '=') ++k;
      // Estimates the width of the coming term as its character count, sign included, times the
      // width of an h. With +a1*x, five characters, and an h of 6 pixels, the term needs 30
      // pixels; if only 20 are left it moves whole to an indented new line.
      const int coming = static_cast<int>(k - i) * p.fontMetrics().horizontalAdvance(QLatin1Char('h'));
      if (width - x < coming) {
        y += 20;
        x = 25;
      }
      afterSign = true;
      subscript = false;
      size(10);
      draw(c, 0);
      x += 3;
      // The cap keeps the index within TermBox for a text with more signs than there are terms.
      j = std::min(j + 1, MaxRegressionTerm);
      TermBox[static_cast<size_t>(j)].Left = x;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      draw(c, subscript ? 5 : 0);
    } else if (c == '^' && i + 1 < t.size()) {
      // Only the one character after the caret is raised, which is enough because the order box
      // stops at 6.
      afterSign = subscript = false;
      size(8);
      draw(t[++i], -4);
      size(10);
    } else if (c == 'a') {
      draw(c, 0);
      // Only an a that comes after a sign is a coefficient name and gets lowered digits. The star
      // clears the flag, so an a inside a column name such as alpha is drawn as plain text.
      if (afterSign) {
        afterSign = false;
        subscript = true;
        size(8);
      }
    } else {
      draw(c, 0);
    }
  }
  if (j >= 0) closeBox(j);
  if (!Fitted) {
    // Red crosses over the terms left out.
    p.setPen(QPen(Qt::red, 1));
    // The test against j matters when the text is empty, as after FormActivate: Reg may still have
    // terms, but no boxes were recorded for them.
    for (int term = 0; term <= Reg.LastTerm && term <= j; ++term) {
      if (!Reg.TermExcluded[static_cast<size_t>(term)]) continue;
      const TTermBox& b = TermBox[static_cast<size_t>(term)];
      const QRect r(b.Left - 1, b.Top - 1, b.Right - b.Left + 2, b.Bottom - b.Top + 2);
      p.drawRect(r);
      p.drawLine(r.topLeft(), r.bottomRight());
      p.drawLine(r.bottomLeft(), r.topRight());
    }
    if (SelectedTerm >= 0) {
      const TTermBox& b = TermBox[static_cast<size_t>(SelectedTerm)];
      p.setPen(QPen(Qt::black, 1, Qt::DotLine));
      p.drawRect(b.Left, b.Top, b.Right - b.Left, b.Bottom - b.Top);
    }
  }
  p.end();
  // The bitmap has a fixed height, but the widget is cut to the last line used, so the scroll area
  // scrolls only over drawn text. One line at y = 5 gives a height of 25, which covers its box
  // down to 23.
  Image->resize(width, y + 20);
  Image->update();
}

// Clicking a term selects it; clicking the same term again, or a spot outside the boxes, clears
// the selection. The button then offers the opposite of the term's present state.
void TLinearRegressionDlg::ImageMouseDown(int x, int y) {
  if (Fitted) return;
  int hit = -1;
  for (int t = 0; t <= Reg.LastTerm; ++t)
    if (TermBox[static_cast<size_t>(t)].Contains(x, y)) {
      hit = t;
      break;
    }
  SelectedTerm = hit >= 0 && hit != SelectedTerm ? hit : -1;
  if (SelectedTerm >= 0) {
    ExcludeBtn->setEnabled(true);
    ExcludeBtn->setText(Reg.TermExcluded[static_cast<size_t>(SelectedTerm)] ? QStringLiteral("Include")
                                                                            : QStringLiteral("Exclude"));
  } else {
    ExcludeBtn->setEnabled(false);
    ExcludeBtn->setText(QStringLiteral("Exclude"));
  }
  DrawEqn();
}

// After a fit this button is Plot. Before it, the button flips the excluded flag of the selected
// term and drops the selection, and the redraw shows or removes the red cross.
void TLinearRegressionDlg::ExcludeBtnClick() {
  if (Fitted) {
    DoPlot();
    return;
  }
  if (SelectedTerm < 0) return;
  uint8_t& e = Reg.TermExcluded[static_cast<size_t>(SelectedTerm)];
  e = e ? 0 : 1;
  SelectedTerm = -1;
  ExcludeBtn->setEnabled(false);
  ExcludeBtn->setText(QStringLiteral("Exclude"));
  DrawEqn();
}

// Before a fit this checks the input and fits; after it, the button copies the equation text. A
// refused row number gets the focus and leaves the dialog open and unfitted, as does a failed
// DoFit.
void TLinearRegressionDlg::OKBtnClick() {
  Run.ErrorCode = 0;
  if (Fitted) {
    CopyTextToClipboard(EquationText);
    return;
  }
  if (Reg.LastTerm >= MaxRegressionTerm) {
    SetMessageParam(1, "100");
    DisplayMessage(MessageText(msgTooManyFitCoefficients), 0, true);
    return;
  }
  const int rows = Tables.TableRows[static_cast<size_t>(std::clamp(Reg.TableKind, 0, 4))];
  const int first = SpinFirst->value(), last = SpinLast->value();
  // The limits are in the table's own row numbers, so 1 - RowOffset is the lowest row, for
  // instance 0 for an array table starting at 0. At least three rows are required: 1 to 3 passes,
  // 1 to 2 is refused.
  if (first < 1 - Reg.RowOffset || first > last - 2) {
    SpinFirst->setFocus();
    SpinFirst->selectAll();
    ThrottledBeep();
    return;
  }
  if (last > rows - Reg.RowOffset) {
    SpinLast->setFocus();
    SpinLast->selectAll();
    ThrottledBeep();
    return;
  }
  Reg.FirstRow = first;
  Reg.LastRow = last;
  if (!Reg.DoFit()) return;
  OKBtn->setText(QStringLiteral("Copy"));
  Cancel->setText(QStringLiteral("Done"));
  // MakeEqn resets ExcludeBtn, so the Plot caption is set after it. Fitted has to be true before
  // DrawEqn, which takes the colour and the handling of the boxes from it.
  MakeEqn(true);
  ExcludeBtn->setText(QStringLiteral("Plot"));
  ExcludeBtn->setEnabled(true);
  Fitted = true;
  DrawEqn();
  StatsBtn->setEnabled(true);
}

// Plots the fit and makes it the current plot. An earlier regression plot is replaced only while
// it is still the last one: number 3 of 3 is disposed of, number 3 of 4 is kept and the new plot
// is added beside it.
void TLinearRegressionDlg::DoPlot() {
  TPlotForm* window = PlotWindow();
  if (window) window->Store();
  if (RegressionPlot > 0 && Plots.Count() == RegressionPlot) DisposePlot(RegressionPlot);
  TRegressionPlotRequest q;
  const int dep = Reg.DependentIndex;
  q.DependentName = dep >= 0 && dep < static_cast<int>(ColumnNames.size()) ? ColumnNames[static_cast<size_t>(dep)]
                                                                           : std::string();
  q.UnitsText = DependentUnitsText(Reg.TableKind, dep);
  // Below the plot window's tab strip, also when this plot makes the window.
  q.TabStripHeight = NewPlotTabStripHeight();
  const int made = BuildRegressionPlot(Reg, q);
  if (made <= 0) return;
  RegressionPlot = made;
  // CurrentPlot is set before the window is shown and its tabs rebuilt, so that both work with the
  // new plot.
  Plots.CurrentPlot = made;
  if (TPlotForm* w = ShowPlotWindow()) {
    w->RebuildTabs(false);
    w->Store();
    w->raise();
    w->RequestRepaint();
  }
  Workspace.DocumentSaved = false;
}

void TLinearRegressionDlg::StatsBtnClick() {
  TLinRegressStatsDlg d(Reg, this);
  d.FormActivate();
  ExecDialog(AnalysisTestSeams().ExecLinearRegressionStats, d);
}

// ---- Statistics window --------------------------------------------------------------------

TLinRegressStatsDlg::TLinRegressStatsDlg(TLinearRegression& fit, QWidget* parent) : TDlgForm(parent), fit_(fit) {
  setObjectName(QStringLiteral("LinRegressStatsDlg"));
  setWindowTitle(QStringLiteral("Linear Regression Coefficients"));
  HelpContext = HelpRegression;
  auto* h = new QHBoxLayout(this);
  Grid = new QTableWidget(2, 3, this);
  Grid->horizontalHeader()->hide();
  Grid->verticalHeader()->hide();
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  h->addWidget(Grid);
  auto* side = new QVBoxLayout;
  auto* bevel = new QFrame(this);
  bevel->setFrameShape(QFrame::Box);
  bevel->setFixedWidth(150);
  auto* labels = new QVBoxLayout(bevel);
  NoPts = new QLabel(bevel);
  rms = new QLabel(bevel);
  bias = new QLabel(bevel);
  R2 = new QLabel(bevel);
  Clipbox = new QCheckBox(QStringLiteral("Copy to Clipboard"), bevel);
  for (QWidget* w : std::initializer_list<QWidget*>{NoPts, rms, bias, R2, Clipbox}) labels->addWidget(w);
  side->addWidget(bevel);
  side->addStretch(1);
  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  OKBtn->setDefault(true);
  side->addWidget(OKBtn, 0, Qt::AlignHCenter);
  h->addLayout(side);
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
}

// Fills the grid from the fit: one heading row and one row for each of a0 to a(LastTerm), so
// LastTerm 2 gives four rows. Up to seven rows the grid is sized to fit exactly, four rows being
// 84 pixels high; from eight rows on it stays 164 high and is widened by the scroll bar.
void TLinRegressStatsDlg::FormActivate() {
  HelpContext = HelpRegression;
  const int rows = fit_.LastTerm + 2;
  Grid->setRowCount(rows);
  Grid->setVerticalScrollBarPolicy(rows < 8 ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
  Grid->setColumnWidth(0, 52);
  Grid->setColumnWidth(1, 108);
  Grid->setColumnWidth(2, 108);
  for (int r = 0; r < rows; ++r) Grid->setRowHeight(r, 20);
  const int shown = std::min(rows, 8);
  Grid->setFixedSize(52 + 2 * 108 + 4 + (rows < 8 ? 0 : Grid->verticalScrollBar()->sizeHint().width()),
                     shown * 20 + 4);
  // Counted from the row range with both ends included, so rows 3 to 12 give 10.
  NoPts->setText(Q("No. points = " + std::to_string(fit_.LastRow - fit_.FirstRow + 1)));
  rms->setText(Q("rms = " + StatisticText(fit_.RmsDefined ? fit_.Rms : BlankValue, 5)));
  bias->setText(Q("bias = " + StatisticText(fit_.Bias, 5)));
  // An undefined R^2 is shown as asterisks, and an undefined rms is passed on as BlankValue, so a
  // leftover number is not taken for a result.
  R2->setText(Q("R^2 = " + (fit_.RSquaredDefined ? FormatNumberPlain(fit_.RSquared, MakeFormat(fkFixed, 2)) : std::string("*****")) + "%"));
  Grid->setItem(0, 0, Cell(""));
  Grid->setItem(0, 1, Cell("         Value"));
  Grid->setItem(0, 2, Cell("     Std. Error"));
  for (int t = 0; t <= fit_.LastTerm; ++t) {
    Grid->setItem(t + 1, 0, Cell("    a" + std::to_string(t)));
    Grid->setItem(t + 1, 1, Cell(RegressionValueCell(fit_, t)));
    Grid->setItem(t + 1, 2, Cell(RegressionErrorCell(fit_, t)));
  }
}

void TLinRegressStatsDlg::CopytoClip() { CopyTextToClipboard(RegressionGridText(fit_)); }

// The copy is made on closing, and only through OK; dismissing the window in another way copies
// nothing even with the box checked.
void TLinRegressStatsDlg::OKBtnClick() {
  if (Clipbox->isChecked()) CopytoClip();
  accept();
}

// ---- The command --------------------------------------------------------------------------

void OpenLinearRegressionDialog() {
  if (Run.Calculating || Run.AnimationRunning) {
    Run.ErrorCode = msgCancelledByUser;
    return;
  }
  TLinearRegressionDlg d(FrameClientArea());
  d.FormActivate();
  ExecDialog(AnalysisTestSeams().ExecLinearRegression, d);
}

}  // namespace kov
