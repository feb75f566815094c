// The fixture of the plot dialogs' window tests: the headless frame with the
// macro recorder catching its lines, and a solved parametric table to plot.
#pragma once

#include <string>
#include <vector>

#include "FrameTest.h"
#include "app/CommandState.h"
#include "app/SolveTable.h"
#include "plot/PlotModel.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "tables/ui/TableWindow.h"

namespace kovtest {

class PlotTableTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    kov::Commands.Frame.MacroRecording = true;
    kov::Commands.Frame.RecordMacroLine = [this](const std::string& line) { recorded.push_back(line); };
  }
  void TearDown() override {
    kov::Commands.Frame.MacroRecording = false;
    kov::Commands.Frame.RecordMacroLine = nullptr;
    kov::Plots.Reset();
    FrameTest::TearDown();
    kov::Tables.Reset();
  }
  // y = 2*x + 0.5 and w = 3*x over a parametric table of 6 runs, x = 1..6,
  // solved: y runs 2.5 .. 12.5, w 3 .. 18.
  void SolvedTable() {
    Type("y = 2*x + 0.5\nw = 3*x\n");
    Trigger("CheckFormat1");
    kov::TTableForm* f = kov::MakeParametricTable({VarNo("x"), VarNo("y"), VarNo("w")}, 6, "Table 1");
    ASSERT_NE(f, nullptr);
    for (int r = 1; r <= 6; ++r) f->SetmyCell(0, 1, r, r, 1, 1);
    kov::ShowTableWindow(kov::tkParametric);
    FlushEvents();
    kov::Tables.FirstRun = 1;
    kov::Tables.LastRun = 6;
    kov::DoSolveTable();
  }
  std::vector<std::string> recorded;
};

}  // namespace kovtest
