#include "plot/ui/SmallPlotDialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QSpinBox>
#include <QVBoxLayout>

#include <fstream>
#include <iterator>
#include <locale>
#include <sstream>

#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/TextUtil.h"
#include "platform/TextCodec.h"
#include "plot/ui/PlotDialogParts.h"
#include "core/BinaryIO.h"

namespace kov {

// ---- Alignment -------------------------------------------------------------------------------

namespace {

QGroupBox* ChoiceGroup(const QString& title, const QStringList& captions, QButtonGroup*& group,
                       std::vector<QRadioButton*>& buttons, QWidget* parent) {
  auto* box = new QGroupBox(title, parent);
  auto* layout = new QVBoxLayout(box);
  group = new QButtonGroup(box);
  for (int tag = 0; tag < captions.size(); ++tag) {
    auto* b = new QRadioButton(captions[tag], box);
    group->addButton(b, tag);
    layout->addWidget(b);
    buttons.push_back(b);
  }
  buttons.front()->setChecked(true);
  return box;
}

}  // namespace

TAllignDlg::TAllignDlg(int count, QWidget* parent, TPreset preset) : TDlgForm(parent) {
  setWindowTitle(QStringLiteral("Alignment"));
  auto* top = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  std::vector<QRadioButton*> h, v;
  row->addWidget(ChoiceGroup(QStringLiteral("Horizontal"),
                             {"No change", "Left sides", "Right sides", "Centers", "Space Equally", "Center wrt X-axis"},
                             Horizontal, h, this));
  row->addWidget(ChoiceGroup(QStringLiteral("Vertical"),
                             {"No change", "Tops", "Bottoms", "Centers", "Space Equally", "Center wrt Y-axis"},
                             Vertical, v, this));
  top->addLayout(row);
  NC_H = h[0];
  SpaceHEqual = h[4];
  CenterXRB = h[5];
  NC_V = v[0];
  SpaceVEqual = v[4];
  CenterYRB = v[5];
  SpaceHEqual->setEnabled(count >= 3);
  SpaceVEqual->setEnabled(count >= 3);
  if (count == 1) {
    // A lone item has nothing to line up with but the axes.
    for (std::vector<QRadioButton*>* list : {&h, &v})
      for (size_t k = 1; k < 5; ++k) (*list)[k]->setEnabled(false);
    if (preset == HorizontalText) CenterXRB->setChecked(true);
    if (preset == VerticalText) CenterYRB->setChecked(true);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  top->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { OKClick(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TAllignDlg::OKClick() {
  AlignHorizontal = Horizontal->checkedId();
  AlignVertical = Vertical->checkedId();
  accept();
}

// ---- String label skip -----------------------------------------------------------------------

TSkipStrLabelDlg::TSkipStrLabelDlg(QWidget* parent) : TDlgForm(parent) {
  setWindowTitle(QStringLiteral("String Label Setup"));
  auto* top = new QVBoxLayout(this);
  Label1 = new QLabel(QStringLiteral("String labels will collide unless you skip at least XX between each one"), this);
  Label3 = new QLabel(QStringLiteral("that is displayed.  Enter the number of labels to be skipped."), this);
  top->setSpacing(2);
  top->addWidget(Label1);
  top->addWidget(Label3);
  top->addSpacing(8);
  SkipEdit = new QSpinBox(this);
  SkipEdit->setRange(0, 10000);
  auto* row = new QHBoxLayout;
  row->addWidget(SkipEdit);
  row->addStretch();
  BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
  BitBtn2 = new QPushButton(QStringLiteral("Cancel"), this);
  BitBtn1->setDefault(true);
  row->addWidget(BitBtn1);
  row->addWidget(BitBtn2);
  top->addLayout(row);
  top->setSizeConstraint(QLayout::SetFixedSize);
  connect(BitBtn1, &QPushButton::clicked, this, &TSkipStrLabelDlg::accept);
  connect(BitBtn2, &QPushButton::clicked, this, &TSkipStrLabelDlg::reject);
}

void TSkipStrLabelDlg::FormActivate() {
  QString caption = Label1->text();
  const int at = caption.indexOf(QStringLiteral("XX"));
  if (at >= 0) caption.replace(at, 2, QString::number(SkipCount));
  Label1->setText(caption);
  SkipEdit->setValue(SkipCount);
}

void TSkipStrLabelDlg::accept() {
  SkipCount = SkipEdit->value();
  TDlgForm::accept();
}

// ---- 3-D scale limits ------------------------------------------------------------------------

bool ReadPointDecimal(const std::string& text, Extended& value) {
  const std::string t = TrimText(text);
  if (t.empty() || t.find(',') != std::string::npos) return false;
  // The classic locale reads "." whatever the user's separator is.
  std::istringstream in(t);
  in.imbue(std::locale::classic());
  long double v = 0;
  in >> v;
  if (in.fail() || !in.eof()) return false;
  value = v;
  return true;
}

TScaleMinMax::TScaleMinMax(QWidget* parent) : TDlgForm(parent) {
  auto* top = new QVBoxLayout(this);
  auto* g = new QGridLayout;
  MinEdit = new QLineEdit(this);
  MaxEdit = new QLineEdit(this);
  g->addWidget(new QLabel(QStringLiteral("Minimum Value"), this), 0, 0);
  g->addWidget(MinEdit, 0, 1);
  g->addWidget(new QLabel(QStringLiteral("Maximum Value"), this), 1, 0);
  g->addWidget(MaxEdit, 1, 1);
  top->addLayout(g);
  auto* row = new QHBoxLayout;
  row->addStretch();
  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  OKBtn->setDefault(true);
  row->addWidget(OKBtn);
  row->addWidget(CancelBtn);
  top->addLayout(row);
  top->setSizeConstraint(QLayout::SetFixedSize);
  connect(OKBtn, &QPushButton::clicked, this, &TScaleMinMax::OKBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &TScaleMinMax::reject);
}

void TScaleMinMax::changeEvent(QEvent* event) {
  TDlgForm::changeEvent(event);
  if (event->type() != QEvent::WindowTitleChange) return;
  const int needed = CaptionRoomWidth(*this, windowTitle());
  const int extra = needed - sizeHint().width();
  if (extra <= 0) return;
  for (QLineEdit* e : {MinEdit, MaxEdit}) e->setMinimumWidth(e->sizeHint().width() + extra);
  if (layout()) layout()->activate();
}

void TScaleMinMax::OKBtnClick() {
  for (auto [edit, value] : {std::pair{MinEdit, &MinValue}, std::pair{MaxEdit, &MaxValue}}) {
    if (!ReadPointDecimal(EngineText(edit->text()), *value)) {
      ThrottledBeep();
      edit->setFocus();
      edit->selectAll();
      return;
    }
  }
  accept();
}

// ---- Allowable strings ------------------------------------------------------------------------

std::string StringsFileName(const std::string& path, const std::string& programDir) {
  const QFileInfo file(FromFileName(path));
  const QString folder = QFileInfo(file.absolutePath() + QLatin1Char('/')).absoluteFilePath();
  const QString program = QFileInfo(FromFileName(programDir) + QLatin1Char('/')).absoluteFilePath();
  if (QDir::cleanPath(folder).toUpper() == QDir::cleanPath(program).toUpper()) return ToFileName(file.fileName());
  return path;
}

std::vector<std::string> ReadStringsFile(const std::string& name, const std::string& programDir) {
  std::vector<std::string> lines;
  std::ifstream in;
  // A pipe, a device or a kernel file (/proc) would hold the program. The
  // name is the file system's: the box's text (ToFileName) or a chosen file.
  if (NonRegularFileKind(name).empty()) in.open(name, std::ios::binary);
  if (!in.is_open() && NonRegularFileKind(programDir + name).empty()) in.open(programDir + name, std::ios::binary);
  if (!in.is_open() || !in) return lines;
  // Read as the diagram reads the file when it runs: UTF-8 when the bytes
  // are valid UTF-8 (as an editor here writes them), Windows-1252 else, and
  // lines ending at CR LF, LF or a lone CR; the list shown is the list used.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return SplitTextLines(Utf8ToText(bytes));
}

TGetDiagramStrings::TGetDiagramStrings(QWidget* parent) : TDlgForm(parent) {
  setWindowTitle(QStringLiteral("Enter allowable strings for A$"));
  // A caption without buttons: the dialog ends by OK or Cancel only.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setSizeGripEnabled(true);
  theChoices = new QPlainTextEdit(this);
  theChoices->setLineWrapMode(QPlainTextEdit::NoWrap);
  theChoices->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  theChoices->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  CB1 = new QCheckBox(QStringLiteral("Read strings from file:"), this);
  FileNameEdit = new QLineEdit(this);
  Browse = new QPushButton(QStringLiteral("Browse"), this);
  Browse->setEnabled(false);
  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  OKBtn->setDefault(true);
  const qreal s = logicalDpiX() / 96.0;
  setMinimumSize(static_cast<int>(220 * s), static_cast<int>(180 * s));
  resize(static_cast<int>(300 * s), static_cast<int>(300 * s));
  ChooseFile = [this](const QString& start) {
    return QFileDialog::getOpenFileName(this, QStringLiteral("Read strings from file:"), start,
                                        QStringLiteral("Text files (*.txt);;All files (*.*)"));
  };
  connect(CB1, &QCheckBox::clicked, this, &TGetDiagramStrings::CB1Click);
  connect(Browse, &QPushButton::clicked, this, &TGetDiagramStrings::BrowseClick);
  connect(OKBtn, &QPushButton::clicked, this, &TGetDiagramStrings::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &TGetDiagramStrings::reject);
}

void TGetDiagramStrings::resizeEvent(QResizeEvent* event) {
  TDlgForm::resizeEvent(event);
  LayOut();
}

void TGetDiagramStrings::LayOut() {
  const qreal s = logicalDpiX() / 96.0;
  const int w = width(), h = height();
  // 65 pixels above the bottom of the window with its caption: 35 inside.
  const int okTop = h - static_cast<int>(35 * s);
  const int margin = static_cast<int>(10 * s);
  theChoices->setGeometry(margin, margin, w - static_cast<int>(20 * s), h - static_cast<int>(105 * s));
  const int bh = OKBtn->sizeHint().height();
  CB1->setGeometry(margin, okTop - static_cast<int>(30 * s), w - 2 * margin, CB1->sizeHint().height());
  FileNameEdit->setGeometry(margin, CB1->y() - FileNameEdit->sizeHint().height() - 2, theChoices->width(),
                            FileNameEdit->sizeHint().height());
  const int bw = std::max(OKBtn->sizeHint().width(), static_cast<int>(70 * s));
  OKBtn->setGeometry(margin, okTop, bw, bh);
  CancelBtn->setGeometry(margin + theChoices->width() - bw, okTop, bw, bh);
  Browse->setGeometry((OKBtn->geometry().right() + CancelBtn->x()) / 2 - bw / 2, okTop, bw, bh);
}

void TGetDiagramStrings::FormActivate() {
  FileNameEdit->setEnabled(CB1->isChecked());
  Browse->setEnabled(CB1->isChecked());
  theChoices->setReadOnly(CB1->isChecked());
  LayOut();
}

void TGetDiagramStrings::LoadFile(const std::string& name) {
  theChoices->clear();
  for (const std::string& line : ReadStringsFile(name, Program.ProgramDir))
    theChoices->appendPlainText(DialogText(line));
}

void TGetDiagramStrings::CB1Click() {
  const bool on = CB1->isChecked();
  Browse->setEnabled(on);
  FileNameEdit->setEnabled(on);
  theChoices->setReadOnly(on);
  QPalette p = theChoices->palette();
  p.setColor(QPalette::Text, on ? QColor(128, 128, 128) : QColor(Qt::black));
  theChoices->setPalette(p);
  // The box holds a file name: every character of it reaches the file system.
  if (on) LoadFile(ToFileName(FileNameEdit->text()));
}

void TGetDiagramStrings::BrowseClick() {
  const QString chosen = ChooseFile ? ChooseFile(FileNameEdit->text()) : QString();
  if (chosen.isEmpty()) return;
  CB1->setChecked(true);
  CB1Click();
  FileNameEdit->setText(FromFileName(StringsFileName(ToFileName(chosen), Program.ProgramDir)));
  LoadFile(ToFileName(chosen));
}

std::vector<std::string> TGetDiagramStrings::Strings() const {
  std::vector<std::string> lines;
  const QStringList l = theChoices->toPlainText().split(QLatin1Char('\n'));
  for (const QString& s : l) lines.push_back(EngineText(s));
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

}  // namespace kov
