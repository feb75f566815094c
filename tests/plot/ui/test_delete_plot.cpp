// Plots > Delete Plot Window and Plots > Show Tool Bar on a frame with plots:
// the dialog deletes the chosen plots with the diagram buttons that show
// them, and the tool bar command shows the bar inside the window.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>

#include <string>
#include <utility>
#include <vector>

#include "PlotTableTest.h"
#include "diagram/DiagramModel.h"
#include "plot/PlotModel.h"
#include "plot/ui/DeletePlotDlg.h"
#include "plot/ui/PlotForm.h"
#include "plot/ui/PlotFormEditing.h"
#include "plot/ui/PlotTestSeams.h"
#include "plot/ui/PlotToolBar.h"
#include "tables/ui/TabInfoDlg.h"

namespace kovtest {
namespace {

class PlotCommandsTest : public PlotTableTest {
 protected:
  void TearDown() override {
    kov::PlotTestSeams().ExecDeletePlot = shownBefore_;
    kov::Diagram().Clear();
    PlotTableTest::TearDown();
  }
  // Plots named Names, each with a diagram button that shows it; the plot
  // window shown on plot Current.
  kov::TPlotForm* MakePlots(const std::vector<std::string>& names, int current) {
    for (size_t i = 0; i < names.size(); ++i) {
      kov::CreateMPRPtr().PlotName = names[i];
      kov::TDiagramButton b;
      b.Kind = kov::dbPlot;
      b.Setting = static_cast<int16_t>(i + 1);
      b.Caption = "show " + names[i];
      kov::Diagram().Buttons.push_back(b);
    }
    kov::Plots.CurrentPlot = current;
    kov::TPlotForm* w = kov::ShowPlotWindow();
    if (w) w->SelectTab(current - 1);
    FlushEvents();
    return w;
  }
  static std::vector<std::string> Entries(const QListWidget* list) {
    std::vector<std::string> out;
    for (int i = 0; i < list->count(); ++i) out.push_back(list->item(i)->text().toStdString());
    return out;
  }
  static std::vector<std::pair<std::string, int>> Buttons() {
    std::vector<std::pair<std::string, int>> out;
    for (const kov::TDiagramButton& b : kov::Diagram().Buttons) out.emplace_back(b.Caption, b.Setting);
    return out;
  }
 private:
  std::function<int(kov::TDeletePlotDlg&)> shownBefore_ = kov::PlotTestSeams().ExecDeletePlot;
};

// Plots 1 and 3 of three go: the old plot 2 remains as plot 1 on show, its
// diagram button now shows plot 1, and the deletions are recorded from the
// last to the first.
TEST_F(PlotCommandsTest, DeletePlotWindowDeletesTheChosenPlotsAndTheirButtons) {
  kov::TPlotForm* w = MakePlots({"Alpha", "Beta", "Gamma"}, 3);
  ASSERT_NE(w, nullptr);
  bool shown = false;
  kov::PlotTestSeams().ExecDeletePlot = [&shown](kov::TDeletePlotDlg& d) {
    shown = true;
    EXPECT_EQ(d.windowTitle().toStdString(), "Delete Plot Window");
    EXPECT_EQ(d.HelpContext, 70);
    EXPECT_EQ(Entries(d.PlotListBox()), (std::vector<std::string>{" Alpha", " Beta", " Gamma"}));
    // The plot on show comes selected; a click adds the first.
    EXPECT_FALSE(d.PlotListBox()->item(0)->isSelected());
    EXPECT_TRUE(d.PlotListBox()->item(2)->isSelected());
    d.PlotListBox()->item(0)->setSelected(true);
    d.DeleteButton()->click();
    return d.result();
  };
  kov::Workspace.DocumentSaved = true;
  Trigger("DeletePlotWindow1");
  ASSERT_TRUE(shown);
  ASSERT_EQ(kov::Plots.Count(), 1);
  EXPECT_EQ(kov::Plots.Plot(1)->PlotName, "Beta");
  ASSERT_EQ(w->TabBar()->count(), 1);
  EXPECT_EQ(w->TabBar()->tabText(0).toStdString(), "Beta");
  EXPECT_EQ(w->WorkingPlotNumber(), 1);
  EXPECT_EQ(w->WorkingPlot().PlotName, "Beta");
  EXPECT_TRUE(w->IsShown());
  EXPECT_EQ(Buttons(), (std::vector<std::pair<std::string, int>>{{"show Beta", 1}}));
  EXPECT_EQ(recorded, (std::vector<std::string>{"DeletePlot 3", "DeletePlot 1"}));
  EXPECT_FALSE(kov::Workspace.DocumentSaved);
}

// Cancel changes nothing; deleting every plot hides the plot window.
TEST_F(PlotCommandsTest, DeletePlotWindowCancelAndDeletingEveryPlot) {
  kov::TPlotForm* w = MakePlots({"Alpha", "Beta"}, 1);
  ASSERT_NE(w, nullptr);
  kov::PlotTestSeams().ExecDeletePlot = [](kov::TDeletePlotDlg& d) {
    d.PlotListBox()->item(1)->setSelected(true);
    d.reject();
    return d.result();
  };
  Trigger("DeletePlotWindow1");
  EXPECT_EQ(kov::Plots.Count(), 2);
  EXPECT_EQ(kov::Diagram().Buttons.size(), 2u);
  EXPECT_TRUE(recorded.empty());

  kov::PlotTestSeams().ExecDeletePlot = [](kov::TDeletePlotDlg& d) {
    d.PlotListBox()->selectAll();
    d.DeleteButton()->click();
    return d.result();
  };
  Trigger("DeletePlotWindow1");
  EXPECT_EQ(kov::Plots.Count(), 0);
  EXPECT_EQ(kov::Plots.CurrentPlot, 0);
  EXPECT_EQ(w->TabBar()->count(), 0);
  EXPECT_FALSE(w->IsShown());
  EXPECT_TRUE(kov::Diagram().Buttons.empty());
  EXPECT_EQ(recorded, (std::vector<std::string>{"DeletePlot 2", "DeletePlot 1"}));
}

// The tab dialog's Delete (and Modify Plot's) renumbers the diagram's plot
// buttons as well.
TEST_F(PlotCommandsTest, DeletingATabKeepsTheDiagramButtonsOnTheirPlots) {
  kov::TPlotForm* w = MakePlots({"Alpha", "Beta", "Gamma"}, 1);
  ASSERT_NE(w, nullptr);
  w->DeletePlot(0);
  ASSERT_EQ(kov::Plots.Count(), 2);
  EXPECT_EQ(Buttons(), (std::vector<std::pair<std::string, int>>{{"show Beta", 1}, {"show Gamma", 2}}));
  // The tab that followed the deleted one is shown.
  EXPECT_EQ(w->WorkingPlot().PlotName, "Gamma");
}

// Moving a plot to another place in the tab dialog: every diagram button
// keeps showing its plot under the plot's new number, also after an earlier
// deletion has renumbered the buttons.
TEST_F(PlotCommandsTest, MovingATabKeepsTheDiagramButtonsOnTheirPlots) {
  kov::TPlotForm* w = MakePlots({"Alpha", "Beta", "Gamma", "Delta"}, 1);
  ASSERT_NE(w, nullptr);
  w->DeletePlot(0);
  const auto saved = kov::PlotTestSeams().ExecTabInfo;
  kov::PlotTestSeams().ExecTabInfo = [](kov::TTabInfoDlg& dlg) {
    dlg.SpinPos()->setValue(1);
    return static_cast<int>(QDialog::Accepted);
  };
  w->TabInformation(2);  // Delta, now third, to the front
  kov::PlotTestSeams().ExecTabInfo = saved;
  ASSERT_EQ(kov::Plots.Count(), 3);
  EXPECT_EQ(kov::Plots.Plot(1)->PlotName, "Delta");
  EXPECT_EQ(Buttons(), (std::vector<std::pair<std::string, int>>{{"show Beta", 2}, {"show Gamma", 3}, {"show Delta", 1}}));
}

TEST(PlotToolBarPlace, ABarOutsideTheClientIsBroughtInside) {
  const QSize client(400, 300);
  struct Case {
    const char* why;
    QRect bar;
    QPoint expected;
  } cases[] = {
      {"inside stays", {50, 40, 120, 30}, {50, 40}},
      {"negative left and top become 0", {-20, -5, 120, 30}, {0, 0}},
      {"past the right edge ends there", {350, 40, 120, 30}, {280, 40}},
      {"exactly reaching the right edge ends there", {280, 40, 120, 30}, {280, 40}},
      {"below the bottom ends there", {50, 1000, 120, 30}, {50, 270}},
      {"one short of the edges stays", {279, 269, 120, 30}, {279, 269}},
  };
  for (const Case& c : cases) EXPECT_EQ(kov::ToolBarInsideClient(c.bar, client), c.expected) << c.why;
}

// Show Tool Bar and the tool button toggle the bar; a bar stored outside the
// window comes up inside it, and the plot keeps the state.
TEST_F(PlotCommandsTest, ShowToolBarTogglesTheBarInsideTheWindow) {
  kov::TPlotRec& p = kov::CreateMPRPtr();
  p.Settings.ToolBarVisible = 0;
  p.Settings.ToolBarLeft = -40;
  p.Settings.ToolBarTop = 5000;
  kov::TPlotForm* w = kov::ShowPlotWindow();
  ASSERT_NE(w, nullptr);
  w->SubWindow()->resize(600, 450);
  FlushEvents();
  kov::TPlotToolBar* bar = kov::PlotEditingOf(*w).ToolBar();
  ASSERT_FALSE(bar->isVisibleTo(w));
  kov::Workspace.DocumentSaved = true;

  Trigger("ShowToolBar1");
  EXPECT_TRUE(bar->isVisibleTo(w));
  const kov::TPlotSettingsRec& stored = kov::Plots.Plot(1)->Settings;
  EXPECT_EQ(stored.ToolBarVisible, 1);
  EXPECT_EQ(stored.ToolBarLeft, 0);
  EXPECT_EQ(stored.ToolBarTop, w->Area()->height() - bar->height());
  EXPECT_EQ(bar->geometry().bottom(), w->Area()->height() - 1);
  EXPECT_FALSE(kov::Workspace.DocumentSaved);

  Trigger("AddPlotTextButton1");
  EXPECT_FALSE(bar->isVisibleTo(w));
  EXPECT_EQ(kov::Plots.Plot(1)->Settings.ToolBarVisible, 0);
}

}  // namespace
}  // namespace kovtest
