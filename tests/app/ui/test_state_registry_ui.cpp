// The windows' entries of the list of the program's state: each is changed
// and ResetEngineState must put it back; the README's table lists exactly
// the entries of the whole program.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPointer>

#include <memory>
#include <string>
#include <vector>

#include "support/StateCases.h"
#include "app/BatchSolve.h"
#include "app/ui/DialogCommands.h"
#include "app/ui/EngineStart.h"
#include "app/ui/HelpWindow.h"
#include "app/ui/MainFrame.h"
#include "app/ui/WindowCommands.h"
#include "core/Settings.h"
#include "core/ui/AddHelpDlg.h"
#include "core/ui/CompilingDialogs.h"
#include "core/ui/DialogForm.h"
#include "core/ui/FindReplace.h"
#include "core/ui/TestSeams.h"
#include "diagram/ui/DiagramHotAreas.h"
#include "macro/ui/FuncInfoDlg.h"
#include "plot/ui/ModifyPlot.h"
#include "tables/ui/TabInfoDlg.h"
#include "tables/ui/TableWindow.h"
#include "units/ui/ConstantsDialog.h"

using namespace kov;
using kovtest::Function;
using kovtest::TStateCase;

namespace {

// A window the program makes once: made by Make, and closed by the reset.
template <class W>
TStateCase Window(const char* name, std::function<W*()> make) {
  auto made = std::make_shared<QPointer<W>>();
  return {name, [made, make] { *made = make(); }, [made] { return made->isNull(); }};
}

std::vector<TStateCase> UiCases() {
  return {
      {"TestSeams", [] { TestSeams().ExecPlotSetup = [](TPlotSetup&) { return 0; }; },
       [] { return !TestSeams().ExecPlotSetup; }},
      {"HelpHandler", [] { SetApplicationHelpHandler([](int) {}); },
       [] {
         THelpHandler now = SetApplicationHelpHandler(nullptr);
         const bool empty = !now;
         SetApplicationHelpHandler(now);
         return empty;
       }},
      Window<TCompiling>("Compiling", [] { return &Compiling(); }),
      Window<TAddHelpDlg>("AddHelpDlg", [] { return &AddHelpDlg(); }),
      Window<TFindDialog>("FindDialog", [] { return &FindDialog(); }),
      Window<TReplaceDialog>("ReplaceDialog", [] { return &ReplaceDialog(); }),
      Window<TFuncInfoDlg>("FuncInfoDlg", [] { return &FuncInfoDlg(); }),
      Window<THelpWindow>("HelpWindow",
                          [] { return THelpWindow::ShowPage(FindDataFolder("") + "help/index.htm"); }),
      {"ConstantDlgMemory", [] { ConstantDlgMemory().Width = 1; }, [] { return ConstantDlgMemory().Width == 640; }},
      Function<void(TTableWindow&, int)>("TableWindowHooks", TableWindowHooks().AlterValues,
                                         [](TTableWindow&, int) {}),
      {"LastTableSaveFilterIndex", [] { LastTableSaveFilterIndex() = 2; },
       [] { return LastTableSaveFilterIndex() == 0; }},
      {"PlotLengthUnit", [] { PlotLengthUnit() = "ft"; },
       [] { return PlotLengthUnit() == (Settings.UnitSystem.System == 0 ? "cm" : "in"); }},
      {"DiagramChildForms", [] { DiagramChildForms().emplace_back(); }, [] { return DiagramChildForms().empty(); }},
      {"SearchAgain", [] { SearchAgain().LastSearchWasFind = true; }, [] { return !SearchAgain().LastSearchWasFind; }},
      {"SearchTargets",
       [] {
         static QPlainTextEdit editor;
         FindTarget() = std::make_unique<TTextEditSearchTarget>(&editor);
       },
       [] { return !FindTarget() && !ReplaceTarget(); }},
      {"FrameEngineStarted", [] { FrameEngineStarted() = true; }, [] { return !FrameEngineStarted(); }},
      {"LastLookupFilter", [] { LastLookupFilter() = QStringLiteral("Text files (*.txt)"); },
       [] { return LastLookupFilter().isEmpty(); }},
  };
}

TEST(StateRegistryUi, ResetEngineStatePutsBackEveryWindowsEntry) {
  kovtest::CheckStateCases(UiCases(), [](const TStateEntry& e) { return e.Layer >= slCoreUi; });
}

// The whole program registers every row of the README's table, and the table
// names every entry with its header.
TEST(StateRegistryUi, TheReadmeTableListsExactlyTheEntries) {
  const auto rows = kovtest::ReadmeStateTable();
  ASSERT_FALSE(rows.empty());
  std::set<std::string> registered;
  for (const TStateEntry* e : StateEntries()) {
    registered.insert(e->Name);
    const auto row = rows.find(e->Name);
    ASSERT_NE(row, rows.end()) << e->Name << " is not in the README's table";
    EXPECT_EQ(row->second, e->Home) << e->Name;
  }
  for (const auto& [name, home] : rows) EXPECT_TRUE(registered.count(name)) << name << " is not registered";
}

}  // namespace
