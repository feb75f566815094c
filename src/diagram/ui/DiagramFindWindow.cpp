/*
 * Searches the diagram for a variable name and steps through the hits, and separately redraws the
 * plot pictures embedded in diagram objects. DiagramFind fills the file-level list of hits and
 * resets its position, then hands over to DiagramFindNext, which advances the position, brings up
 * the window of the hit's level, selects the item, scrolls to it and moves the edit tool bar off
 * it. The list and position outlive each call, so a later Find Next continues from them.
 * UpdateDiagPlots shares none of this state.
 */
#include "diagram/ui/DiagramFindWindow.h"

#include <QInputDialog>

#include <algorithm>
#include <cstdlib>
#include <QScrollArea>
#include <QTabBar>

#include "core/Messages.h"
#include "core/WorkspaceState.h"
#include "core/ui/TestSeams.h"
#include "diagram/DiagramModel.h"
#include "diagram/ui/DiagramActions.h"
#include "diagram/ui/DiagramEditor.h"
#include "diagram/ui/DiagramToolBar.h"
#include "diagram/ui/DiagramForm.h"
#include "diagram/ui/DiagramTestSeams.h"
#include "platform/TextCodec.h"
#include "plot/PlotModel.h"
#include "plot/ui/PlotExport.h"
#include "plot/ui/PlotForm.h"
#include "core/StateRegistry.h"
#include "core/ui/UnkeptText.h"

namespace kov {

namespace {

// The name Find asks for; empty when cancelled.
std::string AskFindVariable() {
  bool ok = false;
  const QString name = QInputDialog::getText(DiagramForm(), QStringLiteral("Find Variables"),
                                             QStringLiteral("Enter the name of the variable that you wish to locate"),
                                             QLineEdit::Normal, QString(), &ok);
  if (ok) TellUnkeptText(name, "the search texts");
  return ok ? ToEngineText(name) : std::string();
}

std::vector<TFoundItem> found;
int foundIndex = 0;
// Defined after the two variables it refers to, because statics in one source file are initialised
// in order of definition.
TStatePartRegistration foundPart{
    StateStartValues("DialogChoices", "", TStateKind::Singleton, slDiagramUi, 0, found, foundIndex)};

// The rectangle of a found item (diagram coordinates), to scroll to.
QRect FoundRect(const TDiagramModel& m, const TFoundItem& f) {
  // A right or bottom of 9999 stands for a size not measured yet and is replaced by 20 pixels:
  // left 100 with right 9999 gives 120. Normalizing covers items whose corners are stored in
  // reverse order.
  auto rect = [](int l, int t, int r, int b) {
    return QRect(QPoint(l, t), QPoint(r == 9999 ? l + 20 : r, b == 9999 ? t + 20 : b)).normalized();
  };
  switch (f.Kind) {
    case TFoundKind::Text: {
      const TSmallRect& b = m.Texts[static_cast<size_t>(f.Index)].Bounds;
      return rect(b.Left, b.Top, b.Right, b.Bottom);
    }
    case TFoundKind::Object: {
      const TSmallRect& b = m.Objects()[static_cast<size_t>(f.Index)].Rec.ObjRect;
      return rect(b.Left, b.Top, b.Right, b.Bottom);
    }
    case TFoundKind::CheckBox: {
      const TDiagramCheckBox& c = m.CheckBoxes[static_cast<size_t>(f.Index)];
      return QRect(c.Left, c.Top, std::max<int>(c.Width, 20), std::max<int>(c.Height, 20));
    }
    case TFoundKind::RadioGroup: {
      const TDiagramRadioGroup& g = m.RadioGroups[static_cast<size_t>(f.Index)];
      return QRect(g.Left, g.Top, std::max<int>(g.Width, 20), std::max<int>(g.Height, 20));
    }
    case TFoundKind::Button: {
      const TSmallRect& b = m.Buttons[static_cast<size_t>(f.Index)].Bounds;
      return rect(b.Left, b.Top, b.Right, b.Bottom);
    }
  }
  return {};
}

// Only sets the flag and leaves other selections alone, so DiagramFindNext unselects first. The
// index is not checked here; FoundItemExists must have accepted the item.
void Select(TDiagramModel& m, const TFoundItem& f) {
  switch (f.Kind) {
    case TFoundKind::Text: m.Texts[static_cast<size_t>(f.Index)].Selected = 1; break;
    case TFoundKind::Object: m.Objects()[static_cast<size_t>(f.Index)].Rec.Selected = 1; break;
    case TFoundKind::CheckBox: m.CheckBoxes[static_cast<size_t>(f.Index)].Selected = 1; break;
    case TFoundKind::RadioGroup: m.RadioGroups[static_cast<size_t>(f.Index)].Selected = 1; break;
    case TFoundKind::Button: m.Buttons[static_cast<size_t>(f.Index)].Selected = 1; break;
  }
}

// The window of Level brought up: the main window, or the child window of
// the Level-th hot area (in edit mode); nullptr for another level.
TDiagramForm* BringUpLevel(int level) {
  TDiagramForm* main = DiagramForm();
  if (level == 0) {
    if (main) {
      main->Show();
      main->raise();
    }
    return main;
  }
  if (level < 1 || level > static_cast<int>(Diagram().HotAreas.size())) return nullptr;
  TDiagramForm* child = OpenHotAreaWindow(level - 1);
  if (!child) return nullptr;
  child->Show();
  child->raise();
  // Switching to edit mode can resize the window to make room for the status bar and tool bar, so
  // it is done here, before the caller scrolls to the item.
  if (!child->EditMode()) child->SetEditMode(true);
  return child;
}

}  // namespace

QPoint ToolBarClearOf(const QRect& bar, const QRect& item, const QSize& client) {
  if (!bar.intersects(item)) return bar.topLeft();
  const int gap = 8;
  // Keeps the whole bar inside the client. The inner max gives 0 when the bar is larger than the
  // client, since std::clamp needs an upper bound not below the lower one.
  auto inside = [&](QPoint p) {
    return QPoint(std::clamp(p.x(), 0, std::max(0, client.width() - bar.width())),
                  std::clamp(p.y(), 0, std::max(0, client.height() - bar.height())));
  };
  // QRect::right() and bottom() are the last pixel inside, hence the + 1. For a 200 by 30 bar at
  // (0, 0), an item at (50, 10) of 40 by 20 and a 500 by 250 client, the right place is (98, 0)
  // and the one below (0, 38); left and above are clamped back onto the item and dropped, so (0,
  // 38) wins as the shorter move.
  const QPoint places[] = {{item.right() + 1 + gap, bar.top()},
                           {item.left() - gap - bar.width(), bar.top()},
                           {bar.left(), item.bottom() + 1 + gap},
                           {bar.left(), item.top() - gap - bar.height()}};
  QPoint best = bar.topLeft();
  int bestDistance = -1;
  for (const QPoint& place : places) {
    const QPoint p = inside(place);
    if (QRect(p, bar.size()).intersects(item)) continue;
    const int distance = std::abs(p.x() - bar.left()) + std::abs(p.y() - bar.top());
    // On equal distances the earlier place stays, in the order right, left, below, above.
    if (bestDistance < 0 || distance < bestDistance) {
      best = p;
      bestDistance = distance;
    }
  }
  if (bestDistance >= 0) return best;
  // No room beside the item: the corner of the client farthest from it.
  const bool right = item.center().x() < client.width() / 2, low = item.center().y() < client.height() / 2;
  return inside(QPoint(right ? client.width() : 0, low ? client.height() : 0));
}

// Refers to the live list, so its contents change with the next Find.
const std::vector<TFoundItem>& DiagramFoundItems() { return found; }
int DiagramFoundIndex() { return foundIndex; }

void DiagramFind() {
  const std::string name = CallSeam(DiagramTestSeams().AskFindVariable, AskFindVariable).substr(0, 30);
  // Cancelling or entering nothing keeps the previous hits and position, so Find Next still works
  // on them.
  if (name.empty()) return;
  found.clear();
  foundIndex = 0;
  bool isVariable = false;
  found = FindDiagramItems(Diagram(), Workspace.MainProblem, name, &isVariable);
  if (!isVariable) {
    ThrottledBeep();
    return;
  }
  // A known variable that no item uses ends quietly with an empty list; the beep is for names that
  // are not variables.
  if (!found.empty()) DiagramFindNext();
}

void DiagramFindNext() {
  TDiagramModel& m = Diagram();
  m.UnselectAll(0);
  foundIndex = NextFoundIndex(foundIndex, static_cast<int>(found.size()));
  if (found.empty()) return;
  // The position is 1-based: 1 shows found[0]. The reference points into the list, so nothing
  // called below may start a new search.
  const TFoundItem& f = found[static_cast<size_t>(foundIndex - 1)];
  // An item deleted since the search is not shown.
  if (!FoundItemExists(m, f)) return;
  if (f.Level != 0) m.UnselectAll(static_cast<int16_t>(f.Level));
  // Bringing the window up activates it, which clears its selection: the
  // item is selected afterwards.
  TDiagramForm* w = BringUpLevel(f.Level);
  Select(m, f);
  if (w) {
    // A text item not drawn since it was made or changed has no measured
    // size yet: drawing the window once measures it.
    if (f.Kind == TFoundKind::Text && m.Texts[static_cast<size_t>(f.Index)].Bounds.Right == 9999)
      w->Surface()->grab();
    const QRect r = FoundRect(m, f);
    // The margins are half the item's size plus 20, measured from its centre, so the whole item
    // comes into view with some space around it when the window is large enough.
    w->ScrollArea()->ensureVisible(r.center().x(), r.center().y(), r.width() / 2 + 20, r.height() / 2 + 20);
    // The edit tool bar floats over the window: it must not hide the item
    // just found.
    TDiagramToolBar* bar = w->Editor().EditToolBar();
    if (w->EditMode() && !bar->isHidden()) {
      QWidget* client = bar->parentWidget();
      // The bar's geometry is in its parent's coordinates, so the item is mapped there before the
      // two are compared. QWidget::mapTo requires that parent to be an ancestor of the surface.
      const QRect item(w->Surface()->mapTo(client, r.topLeft()), r.size());
      const QPoint at = ToolBarClearOf(bar->geometry(), item.adjusted(-2, -2, 2, 2), client->size());
      if (at != bar->pos()) {
        bar->move(at);
        // The new place is also written to the window's record in the model, in step with the
        // widget.
        if (TDiagramWindowState* ws = m.WindowOfLevel(static_cast<int16_t>(f.Level)))
          ws->ToolBar = RectToSmallRect({at.x(), at.y(), at.x() + bar->width(), at.y() + bar->height()});
      }
    }
    w->myInvalidate(w->Surface()->rect());
  }
  TDiagramForm::InvalidateAllWindows();
}

void UpdateDiagPlots() {
  TPlotForm* w = PlotWindow();
  if (!w) return;
  // Rendering needs each linked plot's tab selected in turn, so the user's tab is remembered and
  // selected again at the end.
  const int shown = w->TabBar()->currentIndex();
  bool moved = false;
  for (TDiagramObject& o : Diagram().Objects()) {
    // LinkedPlot is 1-based, so 1 is tab 0; values below 1 or past the number of plots are
    // skipped.
    if (o.Rec.Kind != 3 || o.Rec.LinkedPlot < 1 || o.Rec.LinkedPlot > Plots.Count()) continue;
    w->SelectTab(o.Rec.LinkedPlot - 1);
    moved = true;
    // The plot's picture as a vector drawing; a plot that gives none keeps
    // its old picture.
    const QByteArray svg = RenderPlotSvg(*w, 1.0L, true);
    if (!svg.isEmpty()) o.Rec.Picture.assign(svg.constBegin(), svg.constEnd());
  }
  if (moved && shown >= 0) w->SelectTab(shown);
}

}  // namespace kov
