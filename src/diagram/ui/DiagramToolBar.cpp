/*
 * Builds the movable tool panel of the diagram editor and turns its clicks into editor calls. A
 * table gives each tool's name, hint, icon painter and action; the constructor makes one button
 * per entry, lays them out in two columns and keeps them by name, so that Button can find them
 * later. The icons are painted in code when the panel is created. The mouse handlers drag the
 * panel within its parent and report each new position through Moved. The editor is held by
 * reference and must outlive the panel.
 */
#include "diagram/ui/DiagramToolBar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

#include "diagram/DiagramModel.h"
#include "diagram/ui/DiagramEditor.h"

namespace kov {

namespace {

// The icon painters below use fixed coordinates for this size, so changing it means redrawing
// them.
constexpr int IconW = 19, IconH = 18;

struct TToolDef {
  // Serves as the Qt object name and as the key in buttons_, so it must be unique in the table.
  const char* Name;
  // An empty string means that the constructor sets no tooltip from the table.
  const char* Hint;
  std::function<void(QPainter&)> Icon;
  // May be null; then the constructor connects no click and the button needs its own connection,
  // as the grid button has.
  std::function<void(TDiagramEditor&)> Click;
  bool Checkable = false;
};

// The size is in pixels, not points, so the letters fit the fixed icon whatever the screen's
// resolution.
void Letters(QPainter& p, const QString& text, int size = 8, bool bold = true) {
  QFont f(QStringLiteral("Liberation Sans"));
  f.setPixelSize(size);
  f.setBold(bold);
  p.setFont(f);
  p.drawText(QRect(0, 0, IconW, IconH), Qt::AlignCenter, text);
}

// Draws the outline with the current pen and then clears the brush, so that shapes drawn
// afterwards stay hollow unless they set their own.
void Framed(QPainter& p, const QRect& r, const QColor& fill) {
  p.setBrush(fill);
  p.drawRect(r);
  p.setBrush(Qt::NoBrush);
}

// Each painter function starts with a thin black pen and no brush on a transparent ground.
QIcon MakeIcon(const std::function<void(QPainter&)>& paint) {
  QPixmap pm(IconW, IconH);
  // A new pixmap has undefined content, so it is cleared before painting.
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(Qt::black, 1));
  paint(p);
  // Painting has to be finished before the pixmap is handed to the icon.
  p.end();
  return QIcon(pm);
}

// The order of the entries is the order on the panel, left to right and then down. Adding or
// removing one in the middle moves all later buttons to other cells.
std::vector<TToolDef> ToolDefs() {
  using P = QPainter;
  // The lambdas capture this colour by value because they are stored and run after this function
  // has returned; a reference would dangle.
  const QColor box(255, 255, 225);
  return {
      {"TextButton", "Add text", [](P& p) { Letters(p, "Abc", 9); }, [](TDiagramEditor& e) { e.NewTextItem(); }},
      {"lineButton", "Add line",
       [](P& p) {
         p.drawLine(3, 15, 15, 3);
         p.setBrush(Qt::black);
         p.drawPolygon(QPolygon({QPoint(16, 2), QPoint(11, 4), QPoint(14, 7)}));
       },
       [](TDiagramEditor& e) { e.StartShapeTool(0); }},
      {"BoxButton", "Add rectangle ", [box](P& p) { Framed(p, QRect(2, 4, 15, 10), box); },
       [](TDiagramEditor& e) { e.StartShapeTool(1); }},
      {"CircleButton", "Add ellipse",
       [box](P& p) {
         p.setBrush(box);
         p.drawEllipse(QRect(2, 3, 15, 12));
       },
       [](TDiagramEditor& e) { e.StartShapeTool(2); }},
      {"PictureButton", "Add picture",
       [](P& p) {
         Framed(p, QRect(2, 3, 15, 12), QColor(200, 230, 255));
         p.setBrush(QColor(60, 140, 60));
         p.drawPolygon(QPolygon({QPoint(3, 14), QPoint(8, 7), QPoint(12, 12), QPoint(14, 10), QPoint(16, 14)}));
       },
       [](TDiagramEditor& e) { e.NewPicture(); }},
      {"RichTextButton", "Add formatted text",
       [](P& p) {
         Framed(p, QRect(2, 2, 15, 14), Qt::white);
         Letters(p, "x\u00B2", 9);
       },
       [](TDiagramEditor& e) { e.NewFormattedText(); }},
      {"MakeCalcButton", "Add Calculate Button",
       [](P& p) {
         Framed(p, QRect(1, 4, 17, 10), QColor(220, 220, 220));
         Letters(p, "Calc", 6);
       },
       [](TDiagramEditor& e) { e.NewButton(dbCalculate); }},
      {"PlotButton", "Add plot access button",
       [](P& p) {
         p.drawLine(3, 2, 3, 15);
         p.drawLine(3, 15, 17, 15);
         // The pen changes only after the axes are drawn, so they stay black and the curve alone
         // is blue.
         p.setPen(QPen(Qt::blue, 1.5));
         p.drawPolyline(QPolygon({QPoint(4, 13), QPoint(8, 8), QPoint(12, 10), QPoint(16, 4)}));
       },
       [](TDiagramEditor& e) { e.NewButton(dbPlot); }},
      {"MakePrintButton", "Add Print Button",
       [](P& p) {
         Framed(p, QRect(5, 2, 9, 6), Qt::white);
         Framed(p, QRect(2, 8, 15, 6), QColor(200, 200, 200));
       },
       [](TDiagramEditor& e) { e.NewButton(dbPrint); }},
      {"AddHelpBtn", "Add Help button", [](P& p) { Letters(p, "?", 13); }, [](TDiagramEditor& e) { e.NewButton(dbHelp); }},
      {"KOVLink", "Add file link button",
       [](P& p) {
         p.setPen(QPen(Qt::darkBlue, 1.5));
         p.drawEllipse(QRect(2, 6, 8, 6));
         p.drawEllipse(QRect(9, 6, 8, 6));
       },
       [](TDiagramEditor& e) { e.NewButton(dbLink); }},
      {"MakeLoadButton", "Add Load Inputs Button",
       [](P& p) {
         Framed(p, QRect(3, 9, 13, 6), QColor(255, 230, 150));
         p.drawLine(9, 2, 9, 8);
         p.drawLine(6, 5, 9, 8);
         p.drawLine(12, 5, 9, 8);
       },
       [](TDiagramEditor& e) { e.NewButton(dbLoadInputs); }},
      {"MakeSaveButton", "Add Save Inputs Button",
       [](P& p) {
         Framed(p, QRect(3, 3, 13, 12), QColor(120, 150, 220));
         Framed(p, QRect(6, 3, 7, 4), Qt::white);
       },
       [](TDiagramEditor& e) { e.NewButton(dbSaveInputs); }},
      {"MovieButton", "Play audio-visual file",
       [](P& p) {
         p.setBrush(Qt::black);
         p.drawPolygon(QPolygon({QPoint(6, 3), QPoint(15, 9), QPoint(6, 15)}));
       },
       [](TDiagramEditor& e) { e.NewButton(dbMovie); }},
      {"AddCheckBox", "Add Checkbox",
       [](P& p) {
         Framed(p, QRect(3, 3, 12, 12), Qt::white);
         p.setPen(QPen(Qt::black, 2));
         p.drawPolyline(QPolygon({QPoint(5, 9), QPoint(8, 12), QPoint(13, 5)}));
       },
       [](TDiagramEditor& e) { e.NewCheckBox(); }},
      {"AddRadioGroup", "Add Radio Group",
       [](P& p) {
         p.drawEllipse(QRect(3, 3, 12, 12));
         p.setBrush(Qt::black);
         p.drawEllipse(QRect(7, 7, 4, 4));
       },
       [](TDiagramEditor& e) { e.NewRadioGroup(); }},
      {"HotAreaButton", "Add hot area",
       [](P& p) {
         p.setPen(QPen(Qt::red, 1, Qt::DashLine));
         p.drawRect(QRect(2, 3, 15, 12));
       },
       [](TDiagramEditor& e) { e.NewHotArea(); }},
      {"AlignButton", "Align",
       [](P& p) {
         p.drawLine(3, 2, 3, 16);
         p.fillRect(QRect(4, 4, 11, 4), Qt::darkGray);
         p.fillRect(QRect(4, 10, 7, 4), Qt::darkGray);
       },
       [](TDiagramEditor& e) { e.Align(); }},
      {"DrawGridB", "",
       [](P& p) {
         p.setPen(QPen(Qt::darkCyan, 1));
         // Gives three lines each way, at 3, 8 and 13.
         for (int k = 3; k < 18; k += 5) {
           p.drawLine(k, 2, k, 16);
           p.drawLine(2, k, 17, k);
         }
       },
       nullptr, true},
      {"GroupBtn", "Group",
       [box](P& p) {
         p.setPen(QPen(Qt::black, 1, Qt::DotLine));
         p.drawRect(QRect(1, 1, 17, 16));
         // Back to a solid pen, so that only the surrounding rectangle is dotted.
         p.setPen(QPen(Qt::black, 1));
         Framed(p, QRect(3, 3, 7, 6), box);
         p.drawEllipse(QRect(9, 8, 7, 7));
       },
       [](TDiagramEditor& e) { e.Group(); }},
      {"UnGroupBtn", "Ungroup",
       [box](P& p) {
         Framed(p, QRect(1, 2, 7, 6), box);
         p.drawEllipse(QRect(10, 9, 7, 7));
       },
       [](TDiagramEditor& e) { e.Ungroup(); }},
      {"MovetoFrontBtn", "Move to Front",
       [box](P& p) {
         // The grey square is drawn first, so the coloured one covers it where they overlap. The
         // next icon uses the same squares in reverse order.
         Framed(p, QRect(2, 2, 9, 8), Qt::lightGray);
         Framed(p, QRect(7, 7, 10, 9), box);
       },
       [](TDiagramEditor& e) { e.Order(2); }},
      {"MovetoBackBtn", "Move to Back",
       [box](P& p) {
         Framed(p, QRect(7, 7, 10, 9), box);
         Framed(p, QRect(2, 2, 9, 8), Qt::lightGray);
       },
       [](TDiagramEditor& e) { e.Order(-2); }},
      {"ResizeBtn", "Resize window",
       [](P& p) {
         p.drawRect(QRect(2, 2, 15, 14));
         p.drawLine(6, 12, 14, 5);
         p.drawLine(14, 5, 10, 5);
         p.drawLine(14, 5, 14, 9);
       },
       [](TDiagramEditor& e) { e.ResizeWindow(); }},
  };
}

}  // namespace

// Stacks the title strip above the button grid. The grid button's lookups come after the loop
// because Button finds only what the loop has already stored.
TDiagramToolBar::TDiagramToolBar(TDiagramEditor& editor, QWidget* parent) : QFrame(parent), editor_(editor) {
  setObjectName(QStringLiteral("ToolBar"));
  setFrameShape(QFrame::Panel);
  setFrameShadow(QFrame::Raised);
  setAutoFillBackground(true);
  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(2, 1, 2, 2);
  top->setSpacing(1);
  // The title strip: drags the panel; the close picture ends edit mode.
  auto* strip = new QHBoxLayout;
  strip->setContentsMargins(0, 0, 0, 0);
  auto* grip = new QLabel(this);
  grip->setFixedHeight(9);
  grip->setStyleSheet(QStringLiteral("background: #4a6ea9;"));
  // Lets presses on the strip pass through the label to the panel, whose mouse handlers do the
  // dragging.
  grip->setAttribute(Qt::WA_TransparentForMouseEvents);
  strip->addWidget(grip, 1);
  CloseToolBar = new QToolButton(this);
  CloseToolBar->setObjectName(QStringLiteral("CloseToolBar"));
  CloseToolBar->setFixedSize(11, 11);
  // The cross is painted in the full icon area and then shown reduced to 9 by 9 pixels, hence the
  // heavier pen.
  CloseToolBar->setIcon(MakeIcon([](QPainter& p) {
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(5, 4, 14, 13);
    p.drawLine(14, 4, 5, 13);
  }));
  CloseToolBar->setIconSize(QSize(9, 9));
  CloseToolBar->setAutoRaise(true);
  CloseToolBar->setToolTip(QStringLiteral("Run mode"));
  connect(CloseToolBar, &QToolButton::clicked, this, [this] { editor_.HideorShowToolBar(); });
  strip->addWidget(CloseToolBar);
  top->addLayout(strip);
  auto* grid = new QGridLayout;
  grid->setSpacing(1);
  int n = 0;
  for (const TToolDef& d : ToolDefs()) {
    auto* b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(d.Name));
    b->setFixedSize(23, 22);
    b->setIcon(MakeIcon(d.Icon));
    b->setIconSize(QSize(IconW, IconH));
    b->setAutoRaise(false);
    if (*d.Hint) b->setToolTip(QString::fromLatin1(d.Hint));
    b->setCheckable(d.Checkable);
    if (d.Click) {
      // The function is copied into the connection because the table is a temporary that is gone
      // once the loop ends.
      auto click = d.Click;
      connect(b, &QToolButton::clicked, this, [this, click] { click(editor_); });
    }
    // Two buttons to a row: the sixth, with n = 5, goes to row 2, column 1.
    grid->addWidget(b, n / 2, n % 2);
    buttons_[d.Name] = b;
    ++n;
  }
  // Button returns null for an unknown name and the result is used unchecked here, so these names
  // must stay the same as in the table.
  Button("DrawGridB")->setToolTip(QStringLiteral("Grid"));
  // Uses toggled rather than clicked, so the editor also hears of a check state that is set from
  // code.
  connect(Button("DrawGridB"), &QToolButton::toggled, this, [this](bool on) { editor_.SetGrid(on); });
  // These start disabled and do nothing until a caller enables them through Button.
  for (const char* name : {"AlignButton", "GroupBtn", "UnGroupBtn"}) Button(name)->setEnabled(false);
  top->addLayout(grid);
  // Comes last, so that the size takes in the strip and the whole grid.
  adjustSize();
}

// Returns null for a name that is not in the table. The panel owns the button, so callers must not
// delete it.
QToolButton* TDiagramToolBar::Button(const std::string& name) const {
  auto it = buttons_.find(name);
  return it == buttons_.end() ? nullptr : it->second;
}

// A left press drops the editor's selection, even when no movement follows, and starts the drag.
// Other buttons are ignored.
void TDiagramToolBar::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  editor_.UnselectAll();
  dragging_ = true;
  // Global coordinates are needed because the panel moves under the pointer, which would shift
  // positions measured within it.
  dragFrom_ = e->globalPosition().toPoint();
  setCursor(Qt::SizeAllCursor);
}

// Adds the pointer's step since the last event to the panel's position: from (100, 50), a move
// from (300, 200) to (310, 195) leads to (110, 45).
void TDiagramToolBar::mouseMoveEvent(QMouseEvent* e) {
  if (!dragging_) return;
  const QPoint now = e->globalPosition().toPoint();
  QPoint to = pos() + (now - dragFrom_);
  // Keeps the top left corner inside the parent, so the strip cannot vanish above or to the left;
  // there is no limit to the right or below.
  to.setX(std::max(0, to.x()));
  to.setY(std::max(0, to.y()));
  // The start point advances even when the position was limited, so the panel follows again as
  // soon as the pointer turns back.
  dragFrom_ = now;
  move(to);
  // The callback is optional and receives the position after limiting, the same one the panel was
  // moved to.
  if (Moved) Moved(to);
}

// The release of any mouse button ends the drag, not just the left one.
void TDiagramToolBar::mouseReleaseEvent(QMouseEvent*) {
  dragging_ = false;
  unsetCursor();
}

}  // namespace kov
