// kovshot DOCUMENT FOLDER [WIDTHxHEIGHT] [--item NAME ...]
// Opens DOCUMENT in the program's main frame without a display (the
// offscreen platform unless QT_QPA_PLATFORM says otherwise), solves it and
// writes a picture of the frame (frame.png) and of each shown child window
// (one PNG each, named by the window's object name) into FOLDER. Each
// --item NAME then runs the menu item of that name (as the frame's menus
// name their items, e.g. VariableInformation1); a dialog it opens is
// pictured as NAME.png and closed. The dialogs of a table window are
// reached by the window's kind and the name of its column-menu item for
// the first column (ParametricSort1, LookupProperties2) or TabInformation
// for the current tab (LookupTabInformation). PlotWindow shows the plot
// window (pictured as PlotWindow.png) and PlotTabN shows its tab N
// (PlotTabN.png). XYPlot1, BarPlot1 and OverlayPlot1 picture the plot
// set-up as the menu opens it; PlotSetupY pictures a new X-Y plot's set-up
// with the table's second column chosen as Y (its scale proposed).
// MeasuredUncertainties pictures the uncertainty grid of Uncertainty
// Propagation with every measured variable chosen. Questions
// are answered with their
// default button; messages go to stderr. A picture of the
// splash window is written as splash.png.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QTimer>
#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QListWidget>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/BatchSolve.h"
#include "app/ui/AboutBox.h"
#include "app/ui/MainFrame.h"
#include "app/ui/ProgramStart.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/UserInterface.h"
#include "tables/TableState.h"
#include "plot/PlotModel.h"
#include "plot/ui/PlotForm.h"
#include "plot/ui/PlotSetup.h"
#include "tables/ui/TableWindow.h"
#include "analysis/ui/UncertDlg.h"

namespace {

// A table window's command named by NAME (see the head of the file); empty
// when NAME names none or the window's table does not exist.
std::function<void()> TableWindowItem(const std::string& name) {
  static const std::pair<const char*, int32_t> kinds[] = {
      {"Parametric", kov::tkParametric}, {"Lookup", kov::tkLookup}, {"Arrays", kov::tkArrays},
      {"Integral", kov::tkIntegral}};
  for (const auto& [prefix, kind] : kinds) {
    const std::string p(prefix);
    if (name.compare(0, p.size(), p) != 0) continue;
    const std::string rest = name.substr(p.size());
    kov::TTableWindow* w = kov::ShowTableWindow(kind);
    if (!w) return {};
    if (rest == "TabInformation" && w->OnTabInformation)
      return [w] { w->OnTabInformation(*w, std::max(w->Model()->TableNo - 1, 0)); };
    if (rest == "Properties2" && w->OnFormatColumn) return [w] { w->OnFormatColumn(*w, 1); };
    // The window is pictured afterwards with the selection it had.
    const kov::TGridRect selection = w->Model()->Selection;
    QMenu* menu = w->PrepareContextMenu(1, 0);
    QAction* a = menu ? menu->findChild<QAction*>(QString::fromStdString(rest)) : nullptr;
    if (!a || !a->isEnabled()) {
      w->Model()->Selection = selection;
      return {};
    }
    return [a, window = QPointer<kov::TTableWindow>(w), selection] {
      a->trigger();
      if (!window || !window->Model()) return;
      window->Model()->Selection = selection;
      window->Refresh();
    };
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: kovshot DOCUMENT FOLDER [WIDTHxHEIGHT] [--item NAME ...]\n");
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  int width = 1200, height = 800;
  std::vector<std::string> items;
  for (int i = 3; i < argc; ++i) {
    if (std::string(argv[i]) == "--item" && i + 1 < argc) items.push_back(argv[++i]);
    else std::sscanf(argv[i], "%dx%d", &width, &height);
  }
  const QString document = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
  if (!QFileInfo(document).isFile()) {
    std::fprintf(stderr, "kovshot: %s is not a file\n", argv[1]);
    return 2;
  }
  QDir out(QString::fromLocal8Bit(argv[2]));
  if (!out.mkpath(QStringLiteral("."))) {
    std::fprintf(stderr, "kovshot: cannot make the folder %s\n", argv[2]);
    return 2;
  }
  kov::TKOV_D* frame = kov::StartToolFrame(argv[0]);
  frame->resize(width, height);
  frame->OpenFileName(document.toStdString());
  frame->Solve1Click();
  int written = 0;
  QStringList itemPictures;
  for (const std::string& item : items) {
    // The plot window and its tabs, pictured as they are shown.
    if (item == "PlotWindow" || item.rfind("PlotTab", 0) == 0) {
      kov::TPlotForm* w = kov::ShowPlotWindow();
      const int tab = item == "PlotWindow" ? 0 : std::atoi(item.c_str() + 7);
      if (!w || tab < 0 || tab > kov::Plots.Count()) {
        std::fprintf(stderr, "kovshot: no plot for %s\n", item.c_str());
        continue;
      }
      if (tab >= 1) w->SelectTab(tab - 1);
      for (int i = 0; i < 5; ++i) QApplication::processEvents();
      QWidget* host = w->SubWindow() ? static_cast<QWidget*>(w->SubWindow()) : w;
      if (host->grab().save(out.filePath(QString::fromStdString(item) + QStringLiteral(".png")))) ++written;
      itemPictures << QString::fromStdString(item);
      continue;
    }
    QAction* action = frame->Item(item.c_str());
    std::function<void()> run;
    // The object name of the dialog to picture; any modal dialog when empty.
    QString wanted;
    if (item == "PlotSetupY") {
      run = [] {
        auto shown = kov::ExecPlotSetup;
        kov::ExecPlotSetup = [](kov::TPlotSetup& d) {
          if (d.ListBoxY->count() > 1) {
            d.ListBoxY->item(1)->setSelected(true);
            d.ListBoxYClick();
          }
          return d.exec();
        };
        kov::OpenPlotSetup(false, false);
        kov::ExecPlotSetup = shown;
      };
    } else if (item == "MeasuredUncertainties" && frame->Item("UncertaintyPropagation1")) {
      wanted = QStringLiteral("MeasuredUncertainties");
      // The uncertainty dialog opens the grid over every measured variable.
      run = [frame] {
        QTimer open;
        open.setInterval(50);
        QObject::connect(&open, &QTimer::timeout, [&open] {
          auto* d = qobject_cast<kov::TUncert*>(QApplication::activeModalWidget());
          if (!d) return;
          open.stop();
          for (int i = 0; i < d->ListBox2()->count(); ++i) d->ListBox2()->item(i)->setSelected(true);
          d->SetUncertBClick();
        });
        open.start();
        frame->Item("UncertaintyPropagation1")->trigger();
      };
    } else if (action && action->isEnabled()) {
      run = [action] { action->trigger(); };
    } else {
      run = TableWindowItem(item);
    }
    if (!run) {
      std::fprintf(stderr, "kovshot: no available menu item %s\n", item.c_str());
      continue;
    }
    // A modal dialog runs its own event loop inside trigger(): the timer
    // fires there, pictures the dialog and closes it.
    // Once pictured, the dialogs still open (those the pictured one was
    // opened from) are closed too.
    QTimer poll;
    poll.setInterval(100);
    bool pictured = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal) return;
      if (!pictured && !wanted.isEmpty() && modal->objectName() != wanted) return;
      if (!pictured && modal->grab().save(out.filePath(QString::fromStdString(item) + QStringLiteral(".png")))) ++written;
      pictured = true;
      if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
      else modal->close();
    });
    poll.start();
    run();
    poll.stop();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }
  // Tile the shown windows so that each is seen.
  frame->ClientArea()->tileSubWindows();
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  frame->Idle();
  if (frame->grab().save(out.filePath(QStringLiteral("frame.png")))) ++written;
  for (QMdiSubWindow* sub : frame->ClientArea()->subWindowList()) {
    if (!sub->isVisible() || !sub->widget()) continue;
    QString name = sub->widget()->objectName();
    if (name.isEmpty()) name = sub->windowTitle().remove(QLatin1Char(' '));
    if (name.isEmpty()) name = QStringLiteral("window%1").arg(written);
    // A window an item pictured already keeps that picture.
    if (itemPictures.contains(name)) name += QStringLiteral("-tiled");
    if (sub->grab().save(out.filePath(name + QStringLiteral(".png")))) ++written;
  }
  {
    kov::TAboutBox splash(frame);
    splash.show();
    splash.WaitEvent(1);  // as the user sees it: Continue shown
    QApplication::processEvents();
    if (splash.grab().save(out.filePath(QStringLiteral("splash.png")))) ++written;
  }
  std::printf("%d pictures written to %s\n", written, argv[2]);
  const int code = frame->LastOutcome.Status == kov::TSolveStatus::Solved ? 0 : 1;
  delete frame;
  return code;
}
