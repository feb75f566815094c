#include "views/ui/SolutionForm.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>

#include "app/CommandState.h"
#include "app/FrameCommands.h"
#include "app/PrintJob.h"
#include "app/Workspace.h"
#include "core/ui/WindowPrint.h"
#include "core/RunState.h"
#include "core/Services.h"
#include "core/Settings.h"
#include "core/UserInterface.h"
#include "core/WindowTable.h"
#include "core/Messages.h"
#include "core/WorkspaceState.h"
#include "platform/TextCodec.h"
#include "units/UnitsCheck.h"
#include "views/DebugDiagnosis.h"
#include "views/DisplayStyle.h"
#include "views/FormatDialogModel.h"
#include "views/NameTypesetting.h"
#include "views/SolutionExport.h"
#include "views/SolutionState.h"
#include "views/ValueText.h"
#include "views/ui/FormatSolnDlg.h"
#include "core/Rounding.h"
#include "core/StateRegistry.h"

namespace kov {

QPointer<TSolutionForm> SolutionForm;
static TStatePartRegistration solutionFormPart{
    StateStartValues("LiveWindows", "", TStateKind::Singleton, slViewsUi, 0, SolutionForm)};

namespace {

QColor ToColor(const TRgb& c) { return QColor(c.R, c.G, c.B); }

// The colour of one of the window's text styles.
QColor StyleColour(int style, int textColor, bool useColours) {
  if (!useColours) return Qt::black;
  if (textColor > 0) return ToColor(StyleTextColor(textColor));
  switch (style) {
    case 2: return ToColor(RgbRed);
    case 3: return ToColor(RgbBlue);
    case 4: return ToColor(RgbGreen);
    case 8: return ToColor(RgbGrey);
    case 9: return ToColor(RgbPurple);
    default: return Qt::black;
  }
}

QString RunText(const TTextRun& r) {
  if (r.Font == TRunFont::Normal) return FromEngineText(r.Text);
  QString s;
  for (const char c : r.Text) s += QChar(static_cast<char16_t>(SymbolCharToUnicode(static_cast<unsigned char>(c))));
  return s;
}

// How many texts the window has measured by laying them out in full.
int64_t ShapedTexts = 0;
TStatePartRegistration shapedTextsPart{
    StateStartValues("LiveWindows", "", TStateKind::Singleton, slViewsUi, 0, ShapedTexts)};

// The width of a text as the text engine gives it, without laying the text
// out where it can be helped: a page holds thousands of values whose widths
// decide its columns. Plain ASCII text whose neighbouring characters the font
// neither kerns nor joins is as wide as its characters' advances together;
// the advances and the pairs are learnt from the engine as they first appear
// and kept for the font. Any other text is laid out.
class TAdvanceTable {
 public:
  TAdvanceTable(const QFont& font, QPaintDevice* device) : whole_(font, device), metrics_(font, device) {
    advance_.fill(-1);
  }

  int Width(const QString& s) {
    double sum = 0;
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
      const char16_t c = s[i].unicode();
      if (c < 0x20 || c > 0x7E) return Shaped(s);
      if (i > 0 && !Additive(s[i - 1].unicode(), c)) return Shaped(s);
      sum += Advance(c);
    }
    // The engine rounds the sum of the advances, as here.
    return qRound(sum);
  }

 private:
  int Shaped(const QString& s) {
    ++ShapedTexts;
    return whole_.horizontalAdvance(s);
  }
  double Advance(char16_t c) {
    if (advance_[c] < 0) advance_[c] = metrics_.horizontalAdvance(QString(QChar(c)));
    return advance_[c];
  }
  bool Additive(char16_t a, char16_t b) {
    int8_t& known = pairs_[a * 128 + b];
    if (known == 0) {
      const QChar both[2] = {QChar(a), QChar(b)};
      known = metrics_.horizontalAdvance(QString(both, 2)) == Advance(a) + Advance(b) ? 1 : 2;
    }
    return known == 1;
  }

  QFontMetrics whole_;
  QFontMetricsF metrics_;
  std::array<double, 128> advance_;
  std::array<int8_t, 128 * 128> pairs_{};  // 0 not known yet, 1 additive, 2 not
};

// The table of a font on a device, made once for the program's run.
TAdvanceTable& AdvancesOf(const QFont& font, QPaintDevice* device) {
  static std::map<std::pair<QString, int>, std::unique_ptr<TAdvanceTable>> tables;
  const std::pair<QString, int> key{font.key(), device ? device->logicalDpiY() * 10000 + device->logicalDpiX() : 0};
  std::unique_ptr<TAdvanceTable>& t = tables[key];
  if (!t) t = std::make_unique<TAdvanceTable>(font, device);
  return *t;
}

// One display pass: fonts, metrics, the line counter and what was drawn.
// Everything is measured in the fonts drawn, on the device drawn on. A line
// box is as tall as its raised and lowered runs and the accents over its
// tallest letters need, so that no ink of one line reaches the next.
class TPass {
 public:
  TPass(QPainter* painter, QPaintDevice* device, const QFont& base, bool tall, bool useColours, int topMargin)
      : p_(painter), device_(device), normal_(base), bold_(base), small_(base), italic_(base),
        useColours_(useColours), topMargin_(topMargin) {
    bold_.setBold(true);
    italic_.setItalic(true);
    // Sub- and superscripts at about three quarters of the text's size in
    // pixels, whether the font was given in points or in pixels.
    const double dpi = device_ && device_->logicalDpiY() > 0 ? device_->logicalDpiY() : 96.0;
    const double px = base.pixelSize() > 0 ? base.pixelSize() : base.pointSizeF() * dpi / 72.0;
    small_.setPixelSize(std::max(MinSmallPixels, RoundHalfAwayToInt(px * SmallScale)));
    const QFontMetricsF fn(normal_, device_), fb(bold_, device_), fs(small_, device_);
    charW_ = std::max(1, QFontMetrics(normal_, device_).averageCharWidth());
    subDrop_ = RoundHalfAway(fn.ascent() * 0.25);
    supRise_ = RoundHalfAway(fn.ascent() * 0.33);
    dotRadius_ = std::max(1.2, fn.ascent() / 9.0);
    accentGap_ = std::max(1.0, RoundHalfAway(fn.ascent() / 12.0));
    // The ink of the tallest and deepest letters, in each size.
    const QString probe = QStringLiteral("HWQbdfhklgjpqy()[]\u0394\u03B2");
    const QRectF inkN = fn.tightBoundingRect(probe).united(fb.tightBoundingRect(probe));
    const QRectF inkS = fs.tightBoundingRect(probe);
    const double above = std::max({fn.ascent(), -inkN.top() + AccentRoom(), supRise_ - inkS.top()});
    const double below = std::max({fn.descent(), inkN.bottom(), subDrop_ + inkS.bottom()});
    above_ = static_cast<int>(std::ceil(above));
    lineH_ = above_ + static_cast<int>(std::ceil(below)) + 1;
    if (tall) {
      // Names with raised signs: the window's taller lines, the extra room above.
      const int taller = static_cast<int>(std::ceil(fn.height() * 4 / 3));
      if (taller > lineH_) {
        above_ += (taller - lineH_) / 2;
        lineH_ = taller;
      }
    }
  }

  // A pass into the running print job: lines are the job's print lines, so
  // the job breaks the pages; x from the left margin; the printer's line
  // height and character width.
  void IntoJob() {
    job_ = true;
    charW_ = std::max(1, static_cast<int>(Commands.Print.Job.PrintCharWidth));
    const int descent = lineH_ - above_;
    lineH_ = std::max(1, static_cast<int>(Commands.Print.Job.PrintLineHeight));
    above_ = std::max(1, std::min(above_, lineH_ - std::min(descent, lineH_ / 4)));
    topMargin_ = 0;
    line_ = Commands.Print.Job.PrintLine;
  }

  int Line() const { return line_; }
  void Advance(int n = 1) {
    if (!job_) {
      line_ += n;
      return;
    }
    // A page break prints the page header: at the page's own origin.
    ResetOrigin();
    for (int i = 0; i < n && !JobStopped(); ++i) NextJobLine();
    line_ = Commands.Print.Job.PrintLine;
  }
  static void ResetOrigin() {
    if (JobDevice()) JobCanvas().setTransform(QTransform());
  }
  int CharW() const { return charW_; }
  int LineH() const { return lineH_; }
  int Top(int line) const { return line * lineH_ + topMargin_; }
  int Baseline(int line) const { return Top(line) + above_; }
  bool Visible(int line) const {
    if (job_) return !JobStopped();
    if (!p_) return false;
    const int y = Top(line);
    return y + lineH_ >= clip_.top() && y <= clip_.bottom();
  }
  void SetClip(const QRect& r) { clip_ = r; }
  bool UseColours() const { return useColours_; }
  // Where to draw now: in a job the canvas of the current page, moved to the
  // left margin.
  QPainter* Painter() const {
    if (!job_) return p_;
    QPainter* p = &JobCanvas();
    p->setTransform(QTransform::fromTranslate(Commands.Print.Job.PrintLeftMargin, 0));
    return p;
  }
  int Widest() const { return widest_; }
  void Widen(int w) { widest_ = std::max(widest_, w); }

  int TextWidth(const QString& s, const QFont& f) const { return Advances(f).Width(s); }
  const QFont& Normal() const { return normal_; }
  const QFont& Bold() const { return bold_; }
  const QFont& Italic() const { return italic_; }

  // Text at column Col of line Line in one of the window's styles; returns its width.
  int WriteStr(int col, int line, const std::string& text, int style, int textColor = 0, bool bold = false) {
    const QFont& f = style == 6 || bold ? bold_ : normal_;
    const QString s = FromEngineText(text);
    if (Painter() && Visible(line)) {
      QPainter* p = Painter();
      p->setFont(f);
      p->setPen(StyleColour(style, textColor, useColours_));
      p->drawText(col * charW_, Baseline(line), s);
    }
    return TextWidth(s, f);
  }

  // The font of a run: raised and lowered runs in the small size unless
  // they keep the normal one.
  const QFont& RunFont(const TTextRun& r, bool bold) const {
    return r.Place == TRunPlace::Base || r.FullSize ? (bold ? bold_ : normal_) : small_;
  }

  // Where each run begins (from the start of the first) and how wide all of
  // them are together.
  int LayOutRuns(const TTextRuns& runs, bool bold, std::vector<int>* starts) const {
    int x = 0, width = 0, prevStart = 0, prevEnd = 0;
    QString prevText;
    const QFont* prevFont = &normal_;
    for (const TTextRun& r : runs) {
      const QFont& f = RunFont(r, bold);
      const QString s = RunText(r);
      const int rw = TextWidth(s, f);
      int start = x;
      if (r.Start == TRunStart::OverLastChar && !prevText.isEmpty())
        start = prevEnd - TextWidth(prevText.right(1), *prevFont);
      else if (r.Start == TRunStart::UnderPrevious)
        start = prevStart;
      if (starts) starts->push_back(start);
      const int end = start + rw;
      x = r.Start == TRunStart::UnderPrevious ? std::max(prevEnd, end) : end;
      width = std::max(width, x);
      prevStart = start;
      prevEnd = end;
      prevText = s;
      prevFont = &f;
    }
    return width;
  }

  // Width of typeset runs in the name font (bold or normal).
  int RunsWidth(const TTextRuns& runs, bool bold) const { return LayOutRuns(runs, bold, nullptr); }

  // Draws runs from x on Line; returns their width.
  int DrawRuns(int x, int line, const TTextRuns& runs, const QColor& colour, bool bold) {
    std::vector<int> starts;
    const int width = LayOutRuns(runs, bold, &starts);
    const int base = Baseline(line);
    if (!Painter() || !Visible(line)) return width;
    QPainter* p = Painter();
    for (size_t i = 0; i < runs.size(); ++i) {
      const TTextRun& r = runs[i];
      const QFont& f = RunFont(r, bold);
      const QString s = RunText(r);
      double y = base;
      if (r.Place == TRunPlace::Sub) y += subDrop_;
      if (r.Place == TRunPlace::Super) y -= supRise_;
      p->setFont(f);
      p->setPen(colour);
      p->drawText(QPointF(x + starts[i], y), s);
      if (r.Accent != TAccent::None)
        DrawAccent(r.Accent, QFontMetricsF(f, device_).tightBoundingRect(s).translated(x + starts[i], y), line, colour);
    }
    return width;
  }

  // An accent over the ink of its letter, a small gap above it, never above
  // the line's own box.
  void DrawAccent(TAccent a, const QRectF& ink, int line, const QColor& colour) {
    const double foot = std::max(ink.top() - accentGap_, Top(line) + AccentHeight());
    const double cx = ink.center().x();
    const double r = dotRadius_;
    QPainter* p = Painter();
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    p->setPen(Qt::NoPen);
    p->setBrush(colour);
    switch (a) {
      case TAccent::Dot: p->drawEllipse(QPointF(cx, foot - r), r, r); break;
      case TAccent::DoubleDot:
        p->drawEllipse(QPointF(cx - r - 1, foot - r), r, r);
        p->drawEllipse(QPointF(cx + r + 1, foot - r), r, r);
        break;
      case TAccent::Bar:
        p->setPen(QPen(colour, 1));
        p->drawLine(QPointF(ink.left(), foot - 0.5), QPointF(ink.right(), foot - 0.5));
        break;
      case TAccent::Hat:
        p->setPen(QPen(colour, 1));
        p->drawLine(QPointF(cx - 3, foot - 0.5), QPointF(cx, foot - 3));
        p->drawLine(QPointF(cx, foot - 3), QPointF(cx + 3, foot - 0.5));
        break;
      case TAccent::None: break;
    }
    p->restore();
  }

  int TopMargin() const { return topMargin_; }
  static constexpr int LeftColumn = 2;

 private:
  // Sub- and superscripts: this share of the text's size, at least so many pixels.
  static constexpr double SmallScale = 0.77;
  static constexpr int MinSmallPixels = 8;
  // The advance table of one of the pass's fonts, found once a pass.
  TAdvanceTable& Advances(const QFont& f) const {
    const int i = &f == &normal_ ? 0 : &f == &bold_ ? 1 : &f == &small_ ? 2 : &f == &italic_ ? 3 : -1;
    if (i < 0) return AdvancesOf(f, device_);
    if (!tables_[i]) tables_[i] = &AdvancesOf(f, device_);
    return *tables_[i];
  }
  // The height of the tallest accent (a hat), and the room it takes above a letter.
  double AccentHeight() const { return std::max(2 * dotRadius_, 3.0); }
  double AccentRoom() const { return accentGap_ + AccentHeight() + 0.5; }

  QPainter* p_;
  QPaintDevice* device_;
  QFont normal_, bold_, small_, italic_;
  mutable std::array<TAdvanceTable*, 4> tables_{};
  bool useColours_;
  int topMargin_;
  int charW_ = 8;
  int lineH_ = 16;
  int above_ = 12;  // line top to base line
  double subDrop_ = 3, supRise_ = 4, dotRadius_ = 1.3, accentGap_ = 1;
  int line_ = -1;
  int widest_ = 0;
  bool job_ = false;
  QRect clip_{0, 0, 1 << 20, 1 << 20};
};

TTextRuns NameRuns(const std::string& name) { return TypesetName(name, Settings.Preferences.Subscripts != 0); }

TTextRuns UnitRuns(const std::string& units) {
  if (units.empty()) return {};
  if (Settings.Preferences.Subscripts != 0) return TypesetUnits(units);
  const std::string t = UnitsText(units);
  return t.empty() ? TTextRuns{} : TTextRuns{{t}};
}

QString ValueQText(const TSolutionItem& item) {
  if (item.PolarSplit < 0) return FromEngineText(item.Value);
  const std::string before = item.Value.substr(0, item.PolarSplit);
  const std::string after = item.Value.substr(item.PolarSplit + Settings.PolarSeparator.size());
  return FromEngineText(before) + QChar(0x2220) + FromEngineText(after);
}

// Pixel width of an item: name, value and units.
int ItemWidth(TPass& pass, const TSolutionItem& item) {
  const bool bold = item.Style.Highlight == hlBold;
  const int units = pass.RunsWidth(UnitRuns(item.Units), false);
  return pass.RunsWidth(NameRuns(item.Name), bold) + pass.TextWidth(ValueQText(item), bold ? pass.Bold() : pass.Normal()) +
         (units > 0 ? units + pass.CharW() : 0);
}

}  // namespace

// ---- Canvas -----------------------------------------------------------------

TSolutionCanvas::TSolutionCanvas(TSolutionForm* form) : QWidget(nullptr), form_(form) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(false);
  setFocusPolicy(Qt::NoFocus);
}

void TSolutionCanvas::paintEvent(QPaintEvent* event) {
  // The page of a new activation is built here; the pass below sizes the
  // canvas to it.
  if (form_->pageStale_) {
    form_->pageStale_ = false;
    form_->page_ = BuildSolutionPage(form_->TabCaption(), form_->TabNumber());
  }
  QPainter painter(this);
  painter.fillRect(event->rect(), Qt::white);
  painter.setClipRect(event->rect());
  const int width = form_->scroll_ ? form_->scroll_->viewport()->width() : this->width();
  form_->DisplaySolution(painter, std::max(1, width / form_->CharWidth()));
  if (const QRect drag = form_->DragRect(); !drag.isNull()) {
    // The dragged key variable follows the pointer.
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(drag.adjusted(0, 0, -1, -1));
  }
}

void TSolutionCanvas::mousePressEvent(QMouseEvent* event) { form_->MousePress(event); }
void TSolutionCanvas::mouseDoubleClickEvent(QMouseEvent* event) { form_->MouseDoubleClick(event->position().toPoint()); }
void TSolutionCanvas::mouseMoveEvent(QMouseEvent* event) { form_->MouseMove(event); }
void TSolutionCanvas::mouseReleaseEvent(QMouseEvent* event) { form_->MouseRelease(event); }
// The right-button press itself opens the format dialog (MousePress); the
// context-menu event that follows it must not open it a second time.
void TSolutionCanvas::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }

// ---- Form -------------------------------------------------------------------

TSolutionForm::TSolutionForm(QMdiArea* area) : TGForm(area) {
  Tag = wsSolution + 1;
  setWindowTitle(QStringLiteral("Solution"));
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  panel_ = new QWidget(this);
  auto* panelLayout = new QVBoxLayout(panel_);
  panelLayout->setContentsMargins(2, 2, 2, 0);
  tabControl_ = new QTabBar(panel_);
  tabControl_->setFocusPolicy(Qt::NoFocus);
  tabControl_->setExpanding(false);
  panelLayout->addWidget(tabControl_);
  layout->addWidget(panel_);
  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(false);
  canvas_ = new TSolutionCanvas(this);
  scroll_->setWidget(canvas_);
  layout->addWidget(scroll_, 1);
  chkUnits_ = new QPushButton(QStringLiteral("Check Units"), canvas_);
  QFont bf = chkUnits_->font();
  bf.setBold(true);
  chkUnits_->setFont(bf);
  chkUnits_->resize(100, 25);
  chkUnits_->hide();
  popup_ = new QMenu(this);
  QAction* underline = popup_->addAction(QStringLiteral("Underline comments"));
  underline->setCheckable(true);
  connect(underline, &QAction::triggered, this, [this] { Underlinecomments1Click(); });
  connect(tabControl_, &QTabBar::currentChanged, this, [this](int i) { TabControlChange(i); });
  connect(chkUnits_, &QPushButton::clicked, this, [this] { ChkUnitsButtonClick(); });
  setFocusPolicy(Qt::StrongFocus);
  // Inside the frame the window becomes the active child through its
  // sub-window, which gives the form no activation event of its own; its
  // activation handler runs when the sub-window turns active, before the
  // press that activated it arrives.
  if (QMdiSubWindow* sub = SubWindow())
    connect(sub, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates before, Qt::WindowStates now) {
      if (!(before & Qt::WindowActive) && (now & Qt::WindowActive) && !printing_ && !Run.Calculating) FormActivate();
    });
  resize(520, 360);
  if (!SolutionForm) SolutionForm = this;
  RegisterWindow(this, wsSolution);
}

TSolutionForm::~TSolutionForm() { UnregisterWindow(this); }

QWidget* TSolutionForm::Canvas() const { return canvas_; }

int64_t TSolutionForm::TextsLaidOut() { return ShapedTexts; }

// Measured as the display pass measures on the window's canvas.
int TSolutionForm::CharWidth() const { return TPass(nullptr, canvas_, font(), TallLines, true, 0).CharW(); }
int TSolutionForm::LineHeight() const { return TPass(nullptr, canvas_, font(), TallLines, true, 0).LineH(); }

std::string TSolutionForm::TabCaption() const {
  const int i = tabControl_->currentIndex();
  if (!tabControl_->isVisible() && !(ShowLocalVariables() || Run.UncertaintyMode)) return "Main";
  return i >= 0 && i < static_cast<int>(tabs_.size()) ? tabs_[i].Caption : std::string("Main");
}

int TSolutionForm::TabNumber() const {
  if (!(ShowLocalVariables() || Run.UncertaintyMode)) return 0;
  const int i = tabControl_->currentIndex();
  return i >= 0 && i < static_cast<int>(tabs_.size()) ? tabs_[i].Number : 0;
}

void TSolutionForm::SelectTab(int index) {
  if (index >= 0 && index < tabControl_->count()) tabControl_->setCurrentIndex(index);
}

bool TSolutionForm::event(QEvent* e) {
  // Each activation rebuilds the tabs, the key-variable order and the page
  // from the current solution; not while a calculation (which lets events
  // in) is changing that solution: its end shows the window anew.
  if (e->type() == QEvent::WindowActivate && !printing_ && !Run.Calculating) FormActivate();
  return TGForm::event(e);
}

void TSolutionForm::closeEvent(QCloseEvent* event) {
  // The window is done with whatever problem it was showing.
  MakeMainProblemCurrent();
  Unselect();
  TGForm::closeEvent(event);  // hidden, not destroyed
}

void TSolutionForm::FormActivate() {
  dragFrom_ = 0;
  dragging_ = false;
  dragRect_ = QRect();
  // After a run that failed the window shows the last iteration's values and
  // the command titled it so: that caption stays until there is a solution.
  const QString lastIteration = FromEngineText(MessageText(514));
  if (Workspace.SolutionAvailable || windowTitle() != lastIteration)
    setWindowTitle(Settings.Preferences.ComplexDefault ? QStringLiteral("Solution (Complex Mode)")
                                                       : QStringLiteral("Solution"));
  const std::string shown = TabCaption();
  bool tall = false;
  tabs_ = ActivateSolution(tall);
  TallLines = tall;
  const QSignalBlocker block(tabControl_);
  while (tabControl_->count() > 0) tabControl_->removeTab(0);
  int select = 0;
  for (size_t i = 0; i < tabs_.size(); ++i) {
    tabControl_->addTab(FromEngineText(tabs_[i].Caption));
    if (tabs_[i].Caption == shown) select = static_cast<int>(i);
  }
  tabControl_->setCurrentIndex(select);
  panel_->setVisible(ShowLocalVariables() || Run.UncertaintyMode);
  activated_ = true;
  activationTick_ = UI().TickCount();
  pageStale_ = true;
  canvas_->update();
}

void TSolutionForm::EnsurePage() {
  if (pageStale_) RebuildPage();
}

void TSolutionForm::RebuildPage() {
  pageStale_ = false;
  page_ = BuildSolutionPage(TabCaption(), TabNumber());
  // Size the canvas by a pass without painting.
  const int width = std::max(1, scroll_->viewport()->width() / CharWidth());
  QImage probe(1, 1, QImage::Format_RGB32);
  QPainter painter(&probe);
  painter.setClipRect(QRect());
  DisplaySolution(painter, width);
  canvas_->resize(CanvasSize());
  canvas_->update();
}

void TSolutionForm::DisplaySolution() {
  FormActivate();
  canvas_->update();
}

void TSolutionForm::RepaintValues() {
  pageStale_ = true;
  canvas_->repaint();
}

void TSolutionForm::ShowSolution() {
  DisplaySolution();
  Show();
}

void TSolutionForm::DisplaySolution(QPainter& painter, int lineWidth) {
  UseColours = !(QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) &&
               (!printing_ || Settings.Preferences.PlotOption1 != 0);  // "Print in color"
  // Printing, the pass draws into the running job in the printer's font;
  // Painter is then not used.
  TPass pass(&painter, printing_ ? nullptr : painter.device(), printing_ ? JobFont(pfNormal) : font(), TallLines,
             UseColours, printing_ ? 0 : TopMargin);
  if (printing_) pass.IntoJob();
  if (!printing_ && painter.hasClipping()) pass.SetClip(painter.clipBoundingRect().toAlignedRect());
  // The canvas of the page being drawn.
  auto P = [&pass]() -> QPainter& { return *pass.Painter(); };
  hits_.clear();
  size_t items = 0;
  for (const TSolutionList& list : page_.Lists) items += list.Items.size();
  hits_.reserve(items);
  unitCheckLine_ = -1;
  const int cw = pass.CharW();
  const int left = printing_ ? 0 : TPass::LeftColumn;
  if (printing_) {
    // A printed tab carries its title.
    const std::string caption = TabCaption();
    const std::string title = caption == "Main" ? "SOLUTION" : caption == "Key Variables" ? "KEY VARIABLES" : "";
    if (!title.empty()) {
      pass.Advance();
      pass.WriteStr(0, pass.Line(), title, 6);
    }
  }
  const bool keyTab = TabNumber() == KeyVariablesTab;

  for (const TSolutionText& t : page_.Top) {
    pass.Advance();
    pass.Widen(left * cw + pass.WriteStr(left, pass.Line(), t.Text, t.Style, t.TextColor, t.Style == 2));
  }
  // The right edge of the widest row of variables.
  int rowsRight = 0;
  for (const TSolutionList& list : page_.Lists) {
    // Each variable is measured once a pass: for the column width and for
    // its own line box.
    std::vector<int> widths;
    widths.reserve(list.Items.size());
    int largest = 0;
    for (const TSolutionItem& item : list.Items) {
      widths.push_back(ItemWidth(pass, item));
      largest = std::max(largest, widths.back());
    }
    // Columns as wide as the widest variable and 20 pixels, as many as the
    // line holds right of the left margin: the last one ends inside it.
    const int colWidth = std::max(1, (largest + 20 + cw - 1) / cw);
    const int available = std::max(1, lineWidth - left);
    const int columns = list.Kind == TListKind::Columns || list.Kind == TListKind::Locals
                            ? std::clamp(available / colWidth, 1, std::max(1, static_cast<int>(list.Items.size())))
                            : 1;
    const int pitch = columns > 1 ? available / columns : colWidth;
    rowsRight = std::max(rowsRight, (left + (columns - 1) * pitch) * cw + largest);
    pass.Advance();
    if (list.Kind == TListKind::Uncertainty) {
      // Three columns: the variables, the partial derivatives, the shares.
      int w1 = 5, w2 = 10;
      for (const TSolutionItem& item : list.Items) {
        w1 = std::max(w1, ItemWidth(pass, item) + 5);
        for (const TUncertaintyRow& row : item.Rows) {
          w1 = std::max(w1, ItemWidth(pass, row.Measured) + 2 * cw + 5);
          const int pw = pass.RunsWidth(NameRuns(row.Numerator), false) + pass.RunsWidth(NameRuns(row.Denominator), false) +
                         pass.TextWidth(QStringLiteral("\u2202/\u2202") + FromEngineText(row.Partial), pass.Normal());
          w2 = std::max(w2, pw + 5);
        }
      }
      // The partial-derivative column is at least as wide as its heading,
      // so that the share heading does not run into it.
      if (list.Headings.size() >= 2)
        w2 = std::max(w2, pass.TextWidth(FromEngineText(list.Headings[1].Text), pass.Bold()) + 2 * cw);
      w1 = (w1 + 20) / cw;
      w2 = (w2 + 5) / cw;
      const int headingChars = static_cast<int>(list.Headings.empty() ? 0 : list.Headings[0].Text.size());
      if (w1 < headingChars + 5) w1 = headingChars + 6;
      if (list.Headings.size() >= 3) {
        pass.Widen(pass.WriteStr(left, pass.Line(), list.Headings[0].Text, 6) * 5 / 4);
        pass.WriteStr(w1 + 5, pass.Line(), list.Headings[1].Text, 6);
        pass.WriteStr(w1 + w2 + 5, pass.Line(), list.Headings[2].Text, 6);
      }
      for (size_t i = 0; i < list.Items.size(); ++i) {
        const TSolutionItem& item = list.Items[i];
        const bool bold = item.Style.Highlight == hlBold;
        if (item.Style.Highlight != hlHidden) {
          pass.Advance();
          const int line = pass.Line();
          const QColor colour = StyleColour(1, item.Style.TextColor, pass.UseColours());
          int x = left * cw;
          // A background colour fills the variable's box before its text.
          if (item.Style.BackColor > 0 && pass.UseColours() && pass.Visible(line))
            P().fillRect(QRect(x - 3, pass.Top(line), ItemWidth(pass, item) + 6, pass.LineH()),
                         ToColor(StyleBackColor(item.Style.BackColor)));
          x += pass.DrawRuns(x, line, NameRuns(item.Name), colour, bold);
          const QString value = ValueQText(item);
          if (pass.Visible(line)) {
            P().setFont(bold ? pass.Bold() : pass.Normal());
            P().setPen(colour);
            P().drawText(x, pass.Baseline(line), value);
          }
          x += pass.TextWidth(value, bold ? pass.Bold() : pass.Normal());
          x += pass.DrawRuns(x, line, UnitRuns(item.Units), item.AutoUnits ? ToColor(RgbPurple) : ToColor(RgbBlue), false);
          const QRect rect(left * cw - 3, pass.Top(line), x - left * cw + 6, pass.LineH());
          P().setPen(Qt::black);
          P().drawLine(rect.left(), rect.bottom() - 1, rect.right(), rect.bottom() - 1);
          if (item.Selected && !printing_) P().fillRect(rect, QColor(0, 120, 215, 70));
          hits_.push_back({rect, item, 0});
        }
        for (const TUncertaintyRow& row : item.Rows) {
          pass.Advance();
          const int line = pass.Line();
          int x = 2 * cw;
          x += pass.DrawRuns(x, line, NameRuns(row.Measured.Name), Qt::black, false);
          const QString mv = FromEngineText(row.Measured.Value);
          if (pass.Visible(line)) {
            P().setFont(pass.Normal());
            P().setPen(Qt::black);
            P().drawText(x, pass.Baseline(line), mv);
          }
          x += pass.TextWidth(mv, pass.Normal());
          x += pass.DrawRuns(x, line, UnitRuns(row.Measured.Units), ToColor(RgbBlue), false);
          if (i == 0) {
            const QRect rect(2 * cw - 3, pass.Top(line), x - 2 * cw + 6, pass.LineH());
            if (row.Measured.Selected && !printing_) P().fillRect(rect, QColor(0, 120, 215, 70));
            hits_.push_back({rect, row.Measured, 0});
          }
          int px = (w1 + 5) * cw;
          px += pass.DrawRuns(px, line, {{"\xB6", TRunFont::Symbol}}, Qt::black, false);
          px += pass.DrawRuns(px, line, NameRuns(row.Numerator), Qt::black, false);
          px += pass.DrawRuns(px, line, {{"/"}, {"\xB6", TRunFont::Symbol}}, Qt::black, false);
          px += pass.DrawRuns(px, line, NameRuns(row.Denominator), Qt::black, false);
          pass.DrawRuns(px, line, {{row.Partial}}, Qt::black, false);
          const int headingW = pass.TextWidth(QStringLiteral("% of uncertainty"), pass.Bold());
          const int sx = (headingW - (static_cast<int>(row.Share.size()) + 1) * cw) / 2 + (w1 + w2 + 7) * cw;
          pass.WriteStr(std::max(0, sx / cw), line, row.Share, 1);
        }
        if (i + 1 < list.Items.size()) pass.Advance();
      }
      continue;
    }
    for (const TSolutionText& h : list.Headings) {
      pass.Widen(pass.WriteStr(left, pass.Line(), h.Text, 6) * 5 / 4);
      pass.Advance();
    }
    int columnIndex = 0;
    const int commentColumn = largest / cw + 4;
    for (size_t i = 0; i < list.Items.size(); ++i) {
      const TSolutionItem& item = list.Items[i];
      if (columnIndex >= columns) {
        columnIndex = 0;
        pass.Advance();
      }
      const int line = pass.Line();
      const int startCol = columnIndex * pitch + left;
      const bool bold = item.Style.Highlight == hlBold;
      const QColor colour = StyleColour(1, item.Style.TextColor, pass.UseColours());
      const int x0 = startCol * cw;
      const int width = widths[i];
      // The variable's line box: its selection, background and frame.
      QRect rect(x0 - 3, pass.Top(line), width + 6, pass.LineH());
      if (keyTab) rect.setRight(std::max(rect.right(), lineWidth * cw));
      if (pass.Visible(line)) {
        if (item.Style.BackColor > 0 && pass.UseColours())
          P().fillRect(rect, ToColor(StyleBackColor(item.Style.BackColor)));
        int x = x0 + pass.DrawRuns(x0, line, NameRuns(item.Name), colour, bold);
        const QString value = ValueQText(item);
        P().setFont(bold ? pass.Bold() : pass.Normal());
        P().setPen(colour);
        P().drawText(x, pass.Baseline(line), value);
        x += pass.TextWidth(value, bold ? pass.Bold() : pass.Normal());
        if (!item.Units.empty()) {
          if (list.Kind == TListKind::Locals) x += pass.CharW();
          // Purple marks units set automatically only where the units are
          // typeset; the plain bracketed form is always blue.
          const bool purple = item.AutoUnits && Settings.Preferences.Subscripts != 0;
          pass.DrawRuns(x, line, UnitRuns(item.Units),
                        !pass.UseColours() ? QColor(Qt::black) : purple ? ToColor(RgbPurple) : ToColor(RgbBlue),
                        false);
        }
        P().setPen(Qt::black);
        if (item.Style.Highlight == hlUnderline)
          P().drawLine(rect.left(), rect.bottom() - 1, rect.right(), rect.bottom() - 1);
        if (item.Style.Highlight == hlBox) P().drawRect(rect.adjusted(0, 0, -1, -1));
      }
      if (keyTab && !item.Comment.empty()) {
        // The comment beside the variable, one line per "|", long segments
        // wrapped at blanks short of the right edge. Its lines count also
        // where they are scrolled out of view.
        P().setFont(pass.Italic());
        P().setPen(pass.UseColours() ? ToColor(RgbGrey) : QColor(Qt::black));
        std::string rest = item.Comment;
        const int cx = commentColumn * cw;
        const int rightLimit = lineWidth * cw - 32;
        const QFont italic = pass.Italic();
        auto measure = [&pass, &italic](const std::string& t) { return pass.TextWidth(FromEngineText(t), italic); };
        for (;;) {
          const size_t bar = rest.find('|');
          const std::vector<std::string> lines = WrapComment(rest.substr(0, bar), rightLimit - cx, measure);
          for (size_t k = 0; k < lines.size(); ++k) {
            if (k > 0) pass.Advance();
            if (pass.Visible(pass.Line())) P().drawText(cx, pass.Baseline(pass.Line()), FromEngineText(lines[k]));
          }
          const int uy = pass.Top(pass.Line()) + pass.LineH() * 9 / 10;
          if (SolutionView.UnderlineComments && pass.Visible(pass.Line())) P().drawLine(cx, uy, rightLimit, uy);
          if (bar == std::string::npos) break;
          rest = rest.substr(bar + 1);
          pass.Advance();
        }
        rect.setBottom(pass.Top(pass.Line()) + pass.LineH());
      }
      if (item.Selected && !printing_ && pass.Visible(line)) {
        // Selection shows inverted on the screen only.
        P().save();
        P().setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        P().fillRect(rect, Qt::white);
        P().restore();
      }
      int keyPlace = 0;
      if (keyTab)
        for (int k = 1; k <= Workspace.KeyVariableCount; ++k)
          if (Workspace.KeyVariableOrder[k] == item.VarNo) keyPlace = k;
      hits_.push_back({rect, item, keyPlace});
      ++columnIndex;
    }
  }
  bool first = true;
  // The button is shown or hidden only when that changes: hiding it while
  // it repaints under a pressed mouse button would swallow the click.
  bool buttonPlaced = false;
  for (const TSolutionText& t : page_.Bottom) {
    pass.Advance(first ? 2 : 1);
    first = false;
    const int w = pass.WriteStr(left, pass.Line(), t.Text, t.Style, t.TextColor);
    pass.Widen(w + left * cw);
    if (page_.ShowCheckUnitsButton && t.Style == 2 && unitCheckLine_ < 0 && !printing_) {
      unitCheckLine_ = pass.Line();
      const QPoint at(left * cw + w + page_.CheckUnitsOffset,
                      pass.Top(pass.Line()) - (chkUnits_->height() - pass.LineH()) / 2);
      if (chkUnits_->pos() != at) chkUnits_->move(at);
      if (chkUnits_->isHidden()) chkUnits_->show();
      buttonPlaced = true;
      pass.Widen(chkUnits_->geometry().right() + 5);
    }
  }
  if (!printing_ && !buttonPlaced && !chkUnits_->isHidden()) chkUnits_->hide();
  PrintLine = pass.Line();
  const int height = std::max(0, (pass.Line() + 2) * pass.LineH() + pass.LineH() / 2 + pass.TopMargin());
  // Wide enough for what was drawn: a row that fits the window needs no
  // horizontal scroll bar (which would narrow the window's line).
  const int width = std::max({pass.Widest(), rowsRight + 5, 250});
  docSize_ = QSize(width, height);
  if (printing_ || painter.device() != canvas_) return;
  const QSize want = CanvasSize();
  // Resizing from inside a paint event is not allowed: after it.
  if (canvas_->size() != want) QMetaObject::invokeMethod(canvas_, [c = canvas_, want] { c->resize(want); }, Qt::QueuedConnection);
}

QSize TSolutionForm::CanvasSize() const {
  return QSize(std::max(docSize_.width(), scroll_->viewport()->width()),
               std::max(docSize_.height(), scroll_->viewport()->height()));
}

void TSolutionForm::Print(int tabIndex) {
  EnsurePage();
  if (!JobDevice()) return;
  const int shown = tabControl_->currentIndex();
  const TSolutionPage screenPage = page_;
  const std::vector<THit> screenHits = hits_;
  {
    const QSignalBlocker block(tabControl_);
    if (tabIndex >= 0 && tabIndex < tabControl_->count()) tabControl_->setCurrentIndex(tabIndex);
  }
  page_ = BuildSolutionPage(TabCaption(), TabNumber(), true);
  printing_ = true;
  // The line width in characters of the printer font between the margins.
  const int lineWidth = std::max(
      1, static_cast<int>((Commands.Print.Job.PrintPageWidth - Commands.Print.Job.PrintLeftMargin - Commands.Print.Job.PrintRightMargin) /
                          std::max(1, static_cast<int>(Commands.Print.Job.PrintCharWidth))));
  DisplaySolution(JobCanvas(), lineWidth);
  TPass::ResetOrigin();
  printing_ = false;
  {
    const QSignalBlocker block(tabControl_);
    tabControl_->setCurrentIndex(shown);
  }
  page_ = screenPage;
  hits_ = screenHits;
}

bool TSolutionForm::Print(QPrinter& printer, int tabIndex, int* pages) {
  EnsurePage();
  return PrintAlone(printer, [this, tabIndex] { Print(tabIndex); }, pages);
}

const TSolutionForm::THit* TSolutionForm::HitAt(const QPoint& point) const {
  const_cast<TSolutionForm*>(this)->EnsurePage();
  for (const THit& h : hits_)
    if (h.Rect.contains(point)) return &h;
  return nullptr;
}

void TSolutionForm::MousePress(QMouseEvent* event) {
  EnsurePage();
  if (activated_ && UI().TickCount() - activationTick_ < 100) return;
  const QPoint point = event->position().toPoint();
  if (event->button() == Qt::RightButton) {
    MouseDoubleClick(point);
    return;
  }
  dragFrom_ = 0;
  dragging_ = false;
  dragStartY_ = point.y();
  dragRect_ = QRect();
  if (const THit* h = HitAt(point)) {
    const TSolutionItem item = h->Item;
    const int place = h->KeyPlace;
    ToggleSelection(item);
    dragFrom_ = place;
    page_ = BuildSolutionPage(TabCaption(), TabNumber());
    canvas_->update();
    return;
  }
  Unselect();
}

void TSolutionForm::MouseMove(QMouseEvent* event) {
  EnsurePage();
  if (!(event->buttons() & Qt::LeftButton) || dragFrom_ == 0 || TabNumber() != KeyVariablesTab) {
    dragging_ = false;
    return;
  }
  const int dy = static_cast<int>(event->position().y()) - dragStartY_;
  // A jitter of the hand is no drag.
  if (!dragging_ && std::abs(dy) <= 3) return;
  const THit* pressed = nullptr;
  for (const THit& h : hits_)
    if (h.KeyPlace == dragFrom_) pressed = &h;
  if (!pressed) return;
  dragging_ = true;
  const QRect old = dragRect_;
  dragRect_ = pressed->Rect.translated(0, dy);
  if (dy > 3) {
    // Moving down takes only the pressed variable along.
    const int pressedVar = pressed->Item.VarNo;
    bool changed = false;
    TProblemRec* main = Workspace.MainProblem;
    for (int k = 1; main && k <= Workspace.KeyVariableCount; ++k)
      if (TVariableRec* v = main->Var(Workspace.KeyVariableOrder[k]);
          v && v->DisplayStyle < 0 && Workspace.KeyVariableOrder[k] != pressedVar) {
        v->DisplayStyle = static_cast<int16_t>(-v->DisplayStyle);
        changed = true;
      }
    if (changed) {
      page_ = BuildSolutionPage(TabCaption(), TabNumber());
      canvas_->update();
      return;
    }
  }
  canvas_->update(old.united(dragRect_).adjusted(-2, -2, 2, 2));
}

void TSolutionForm::MouseRelease(QMouseEvent* event) {
  EnsurePage();
  if (dragging_ && dragFrom_ > 0) {
    // The pressed key variable takes the place of the one it was dropped on.
    const int y = static_cast<int>(event->position().y());
    int to = 0;
    for (const THit& h : hits_) {
      if (h.KeyPlace == 0) continue;
      if (h.KeyPlace < dragFrom_ && y < h.Rect.top() + 6) {
        to = h.KeyPlace;
        break;
      }
      if (h.KeyPlace > dragFrom_ && y > h.Rect.bottom() - 6) to = h.KeyPlace;
    }
    if (to > 0) MoveKeyVariable(dragFrom_, to);
    dragging_ = false;
    Unselect();
  }
  dragging_ = false;
  dragFrom_ = 0;
  dragRect_ = QRect();
}

bool TSolutionForm::OpenFormatAt(const QPoint& point) {
  const THit* h = HitAt(point);
  if (!h) return false;
  const TSolutionItem item = h->Item;
  OpenFormatFor(item);
  return true;
}

void TSolutionForm::OpenFormatFor(const TSolutionItem& item) {
  SelectItem(item);
  // The variable shows selected while its dialog is open.
  RebuildPage();
  canvas_->repaint();
  TFormatSolnDlg dlg(this);
  bool opened = false;
  if (item.Problem < 0) {
    opened = dlg.OpenLocal(item.Routine, item.VarNo);
  } else {
    std::string caption;
    if (TabNumber() == KeyVariablesTab) {
      const TProblemRec* main = Workspace.MainProblem;
      if (const TVariableRec* v = main ? main->Var(item.VarNo) : nullptr) caption = "Format " + v->Name;
    }
    opened = dlg.OpenVariable(item.Problem, item.VarNo, TabCaption(), caption);
  }
  if (opened && dlg.exec() == QDialog::Accepted) FormActivate();
  Unselect();
  activated_ = true;
  activationTick_ = UI().TickCount();
}

void TSolutionForm::MouseDoubleClick(const QPoint& point) {
  if (OpenFormatAt(point)) return;
  // On a routine tab only its own locals open the dialog.
  if (TabNumber() != KeyVariablesTab && TabNumber() >= 0 && SolutionView.LastSelectedVar > 0) {
    TSolutionItem item;
    item.Problem = SolutionView.LastSelectedProblem;
    item.VarNo = SolutionView.LastSelectedVar;
    OpenFormatFor(item);
    return;
  }
  // Nothing to format: the selection ends here as after a dialog.
  Unselect();
  activated_ = true;
  activationTick_ = UI().TickCount();
  if (TabNumber() == KeyVariablesTab) popup_->popup(canvas_->mapToGlobal(point));
}

void TSolutionForm::keyPressEvent(QKeyEvent* event) {
  EnsurePage();
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    for (const THit& h : hits_)
      if (h.Item.Selected &&
          (h.Item.VarNo == SolutionView.LastSelectedVar || SolutionView.LastSelectedVar == 0)) {
        OpenFormatFor(h.Item);
        return;
      }
    for (const THit& h : hits_)
      if (h.Item.Selected) {
        OpenFormatFor(h.Item);
        return;
      }
    return;
  }
  if (event->matches(QKeySequence::Copy)) {
    CopytoClip();
    return;
  }
  if (event->matches(QKeySequence::SelectAll)) {
    SelectAll();
    return;
  }
  if (event->matches(QKeySequence::Undo)) {
    doUndo();
    return;
  }
  QScrollBar* v = scroll_->verticalScrollBar();
  QScrollBar* h = scroll_->horizontalScrollBar();
  switch (event->key()) {
    case Qt::Key_PageUp: v->setValue(v->value() - (scroll_->viewport()->height() - LineHeight())); return;
    case Qt::Key_PageDown: v->setValue(v->value() + (scroll_->viewport()->height() - LineHeight())); return;
    case Qt::Key_End: v->setValue(v->maximum()); return;
    case Qt::Key_Home: v->setValue(0); h->setValue(0); return;
    case Qt::Key_Up: v->setValue(v->value() - LineHeight()); return;
    case Qt::Key_Down: v->setValue(v->value() + LineHeight()); return;
    case Qt::Key_Left: h->setValue(h->value() - CharWidth()); return;
    case Qt::Key_Right: h->setValue(h->value() + CharWidth()); return;
    default: TGForm::keyPressEvent(event);
  }
}

void TSolutionForm::resizeEvent(QResizeEvent* event) {
  TGForm::resizeEvent(event);
  // A new width may take another number of columns.
  if (canvas_) {
    canvas_->resize(CanvasSize());
    canvas_->update();
  }
}

void TSolutionForm::TabControlChange(int index) {
  (void)index;
  chkUnits_->hide();
  RebuildPage();
}

void TSolutionForm::ChkUnitsButtonClick() {
  // The main frame's Check Units command (as F8 runs it): the unit problems
  // of the routines, the Subprograms and the main program listed in the
  // Debug window. Without a frame the same check runs here.
  QMdiArea* area = FrameClientArea();
  QAction* command = area ? area->window()->findChild<QAction*>(QStringLiteral("CheckUnits")) : nullptr;
  if (command) {
    command->trigger();
  } else if (PrepareCheckUnits()) {
    Services().ShowDebugWindow(2, Workspace.MainProblem);
  }
  ClearUnitsCheck();
  RebuildPage();
}

void TSolutionForm::Underlinecomments1Click() {
  SolutionView.UnderlineComments = !SolutionView.UnderlineComments;
  popup_->actions().front()->setChecked(SolutionView.UnderlineComments);
  canvas_->update();
}

void TSolutionForm::Unselect() {
  EnsurePage();
  kov::Unselect();
  page_ = BuildSolutionPage(TabCaption(), TabNumber());
  canvas_->update();
}

void TSolutionForm::SelectAll() {
  EnsurePage();
  kov::Unselect();
  for (const THit& h : hits_) SelectItem(h.Item);
  page_ = BuildSolutionPage(TabCaption(), TabNumber());
  canvas_->update();
}

void TSolutionForm::doUndo() {
  EnsurePage();
  UndoFormatChange();
  page_ = BuildSolutionPage(TabCaption(), TabNumber());
  canvas_->update();
}

void TSolutionForm::ResetDisplay() {
  scroll_->horizontalScrollBar()->setValue(0);
  scroll_->verticalScrollBar()->setValue(0);
  RebuildPage();
}

void TSolutionForm::CopytoClip() {
  EnsurePage();
  RecordMacroLine("COPY SolutionWindow");
  auto* data = new QMimeData;
  data->setText(FromEngineText(SolutionCopyText(TabCaption(), TabNumber())));
  if (!(QGuiApplication::keyboardModifiers() & Qt::ControlModifier)) {
    // The picture of the tab as drawn, without the selection marks, closer
    // to the top than on the screen. Its height is that of the lines drawn
    // plus a small margin below the last one.
    kov::Unselect();
    page_ = BuildSolutionPage(TabCaption(), TabNumber(), false, true);
    const int lineWidth = std::max(1, scroll_->viewport()->width() / CharWidth());
    const int screenMargin = TopMargin;
    TopMargin = CopyTopMargin;
    {
      // A pass without painting counts the lines of the copied page.
      QImage probe(1, 1, QImage::Format_RGB32);
      QPainter painter(&probe);
      painter.setClipRect(QRect());
      DisplaySolution(painter, lineWidth);
    }
    // The window's client width, widened (never cut) when the page is wider.
    const int width = std::max({1, scroll_->viewport()->width(), docSize_.width()});
    const int height = std::max(1, (PrintLine + 1) * LineHeight() + 4);
    QImage image(QSize(width, height).boundedTo(QSize(4000, 20000)), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      QPainter painter(&image);
      DisplaySolution(painter, lineWidth);
    }
    TopMargin = screenMargin;
    data->setImageData(image);
  }
  QApplication::clipboard()->setMimeData(data);
  Unselect();
}

}  // namespace kov
