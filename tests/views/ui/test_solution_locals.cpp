// The Solution window's tab of a Function's local variables, drawn on the
// offscreen platform.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>

#include <algorithm>

#include "core/RunState.h"
#include "core/Settings.h"
#include "e2e/E2eSupport.h"
#include "views/SolutionState.h"
#include "views/ui/SolutionForm.h"

using namespace kov;

namespace {

void Flush() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Pixels of the canvas that are not white.
int InkPixels(QWidget* w) {
  const QImage image = w->grab().toImage();
  int ink = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y) != QColor(Qt::white)) ++ink;
  return ink;
}

TEST(SolutionFormLocals, RoutineTabListsItsLocals) {
  SolutionView.Reset();
  const TBatchResult r = kovtest::SolveFresh(
      "FUNCTION drag(v, c)\n  k := c/2\n  drag := k*v^2\nEND\nF = drag(4, 0.5)\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  kov::Run.BatchMode = false;
  Settings.Preferences.ShowArraysFlag = 1;
  TSolutionForm form(nullptr);
  form.resize(600, 300);
  form.ShowSolution();
  Flush();
  const auto& tabs = form.Tabs();
  const auto it = std::find_if(tabs.begin(), tabs.end(), [](const TSolutionTab& t) { return t.Caption == "drag"; });
  ASSERT_NE(it, tabs.end()) << "a tab for the Function";
  form.SelectTab(static_cast<int>(it - tabs.begin()));
  Flush();
  EXPECT_EQ(form.TabCaption(), "drag");
  ASSERT_FALSE(form.Page().Lists.empty());
  EXPECT_EQ(form.Page().Lists[0].Headings[0].Text.rfind("Local variables in Function drag (1 call, ", 0), 0u);
  // Every local is drawn and can be hit with the mouse, sorted by name:
  // c = 0.5, k = 0.5/2 = 0.25, v = 4, drag = 0.25 x 4^2 = 4.
  std::vector<std::string> shown;
  for (const auto& h : form.Hits()) shown.push_back(h.Item.Name + h.Item.Value);
  EXPECT_EQ(shown, (std::vector<std::string>{"c=0.5", "drag=4", "k=0.25", "v=4"}));
  for (const auto& h : form.Hits()) EXPECT_FALSE(h.Rect.isEmpty()) << h.Item.Name;
  EXPECT_GT(InkPixels(form.Canvas()), 200) << "the locals are drawn";
  Settings.Preferences.ShowArraysFlag = 0;
  SolutionView.Reset();
}

// $LOCAL switches the same preference that the window reads: with it on a
// Function has a tab of its own listing its locals, with it off only the
// main program's variables are shown and there is no tab bar.
TEST(SolutionFormLocals, LocalDirectiveSwitchesTheRoutineTabs) {
  const std::string body =
      "FUNCTION f(x)\n  zz := 3 [kJ/kg]\n  aa := x*2\n  f := aa + zz\nEND\ny = f(2)\n";
  struct Case {
    const char* directive;
    bool tabs;
  };
  for (const Case c : {Case{"$LOCAL ON\n", true}, Case{"$LOCAL OFF\n", false}}) {
    SCOPED_TRACE(c.directive);
    SolutionView.Reset();
    const TBatchResult r = kovtest::SolveFresh(std::string(c.directive) + body);
    ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    kov::Run.BatchMode = false;
    TSolutionForm form(nullptr);
    form.resize(600, 300);
    form.show();
    form.ShowSolution();
    Flush();
    const auto& tabs = form.Tabs();
    const auto it = std::find_if(tabs.begin(), tabs.end(), [](const TSolutionTab& t) { return t.Caption == "f"; });
    if (!c.tabs) {
      EXPECT_EQ(it, tabs.end());
      EXPECT_EQ(form.TabCaption(), "Main");
      continue;
    }
    ASSERT_NE(it, tabs.end()) << "a tab for the Function";
    form.SelectTab(static_cast<int>(it - tabs.begin()));
    Flush();
    ASSERT_FALSE(form.Page().Lists.empty());
    EXPECT_EQ(form.Page().Lists[0].Headings[0].Text.rfind("Local variables in Function f (1 call, ", 0), 0u);
    // aa = 2 x 2 = 4, zz = 3 and f = 4 + 3 = 7, sorted by name.
    std::vector<std::string> shown;
    for (const auto& h : form.Hits()) shown.push_back(h.Item.Name + h.Item.Value);
    EXPECT_EQ(shown, (std::vector<std::string>{"aa=4", "f=7", "x=2", "zz=3"}));
  }
  Settings.Preferences.ShowArraysFlag = 1;
  SolutionView.Reset();
}

}  // namespace
