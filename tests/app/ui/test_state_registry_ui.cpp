// The windows' entries of the list of the program's state: each is changed
// and ResetEngineState must put it back; the state table of
// docs/developers.md lists exactly the entries of the whole program.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPointer>

#include <memory>
#include <string>
#include <vector>

#include "support/StateCases.h"
#include "app/BatchSolve.h"
#include "app/ui/AboutBox.h"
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
#include "macro/ui/CalculatorForm.h"
#include "macro/ui/FuncInfoDlg.h"
#include "plot/ui/ModifyPlot.h"
#include "tables/ui/TabInfoDlg.h"
#include "tables/ui/TableWindow.h"
#include "units/ui/ConstantsDialog.h"
#include "units/ui/ConversionInfoDialog.h"

using namespace kov;
using kovtest::Function;
using kovtest::TStateCase;

namespace {

// A test seam, set to a stand-in that answers with R's empty value: the reset
// must empty it.
template <class F>
struct TStandIn;
template <class R, class... A>
struct TStandIn<R(A...)> {
  static std::function<R(A...)> Make() {
    return [](A...) -> R { return R(); };
  }
};
template <class F>
TStateCase Seam(const char* member, std::function<F>& slot) {
  return {std::string("TestSeams.") + member, [&slot] { slot = TStandIn<F>::Make(); }, [&slot] { return !slot; }};
}
#define KOV_SEAM(member) Seam(#member, TestSeams().member)

std::vector<TStateCase> SeamCases() {
  return {
      KOV_SEAM(ExecPlotSave),          KOV_SEAM(ExecPropPlotDlg),       KOV_SEAM(ExecLineDialog),
      KOV_SEAM(ExecBoxDialog),         KOV_SEAM(ExecModifyPlot),        KOV_SEAM(ExecAxisDialog),
      KOV_SEAM(ExecTextDialog),        KOV_SEAM(ExecContourSetup),      KOV_SEAM(ExecPlotSetup),
      KOV_SEAM(ExecLinearRegression),  KOV_SEAM(ExecLinearRegressionStats), KOV_SEAM(ExecCurveFit),
      KOV_SEAM(ExecCurveFitGuess),     KOV_SEAM(ExecCurveFitStats),     KOV_SEAM(ExecTabInfo),
      KOV_SEAM(ExecScaleMinMax),       KOV_SEAM(ExecDeletePlot),        KOV_SEAM(ExecLookupPaste),
      KOV_SEAM(ExecLatexSelectList),   KOV_SEAM(ExecDiagramText),       KOV_SEAM(ExecDiagramStrings),
      KOV_SEAM(ExecInsertVariable),    KOV_SEAM(ExecFormattedText),     KOV_SEAM(ExecDiagramZoom),
      KOV_SEAM(ExecFuncInfo),          KOV_SEAM(ExecPrintSetup),        KOV_SEAM(AnswerPreviewWait),
      KOV_SEAM(DiagramTextItemDialog), KOV_SEAM(DiagramAlignDialog),    KOV_SEAM(DiagramGridDialog),
      KOV_SEAM(ExecDiagramMenu),       KOV_SEAM(AskDiagramCaption),     KOV_SEAM(AskFindVariable),
      KOV_SEAM(AskStringVariableName), KOV_SEAM(ChooseDiagramTextColor), KOV_SEAM(AskNewConstant),
      KOV_SEAM(AskUnitDesignation),    KOV_SEAM(ChooseVarInfoUnits),    KOV_SEAM(AskMacroSave),
      KOV_SEAM(ChooseDiagramPicture),  KOV_SEAM(AskUnitsOpenFile),      KOV_SEAM(AskUnitsSaveFile),
      KOV_SEAM(ChooseVarInfoFile),     KOV_SEAM(ChoosePdfFile),         KOV_SEAM(ChooseVarInfoPrinter),
      KOV_SEAM(PrintDiagramAtOnce),    KOV_SEAM(OpenHelpPage),          KOV_SEAM(OutsideHelpViewer),
      KOV_SEAM(OpenWebPage),           KOV_SEAM(MonitorCount),          KOV_SEAM(ProgramDirIsExeDir),
      KOV_SEAM(DiagramDragDelayMs),    KOV_SEAM(UpdateContours),
  };
}
#undef KOV_SEAM

// A window the program makes once: made by Make, and closed by the reset.
template <class W>
TStateCase Window(const char* name, std::function<W*()> make) {
  auto made = std::make_shared<QPointer<W>>();
  return {name, [made, make] { *made = make(); }, [made] { return made->isNull(); }};
}

std::vector<TStateCase> UiCases() {
  std::vector<TStateCase> cases = SeamCases();
  std::vector<TStateCase> others = {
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
      {"CalculatorCreationCount", [] { CalculatorCreationCount() = 3; },
       [] { return CalculatorCreationCount() == 0; }},
      {"LastLookupFilter", [] { LastLookupFilter() = QStringLiteral("Text files (*.txt)"); },
       [] { return LastLookupFilter().isEmpty(); }},
      Function<void(QWidget*)>("OpenPreferences", TAboutBox::OpenPreferences, [](QWidget*) {}),
      Function<void()>("PasteIntoEquations", TConstantDlg::PasteIntoEquations, [] {}),
      {"DialogChoices", [] { TConvertInfoDlg::LastConvertDimension = 3; },
       [] { return TConvertInfoDlg::LastConvertDimension == 0; }},
      {"LiveWindows", [] { CalculatorActive = true; }, [] { return !CalculatorActive; }},
  };
  cases.insert(cases.end(), others.begin(), others.end());
  return cases;
}

TEST(StateRegistryUi, ResetEngineStatePutsBackEveryWindowsEntry) {
  kovtest::CheckStateCases(UiCases(), [](const TStateEntry& e) { return e.Layer >= slCoreUi; });
}

// Every member of the test seams has its case above: each is a std::function,
// so their number is the object's size over the size of one.
TEST(StateRegistryUi, EveryTestSeamHasACase) {
  EXPECT_EQ(SeamCases().size(), sizeof(TTestSeams) / sizeof(std::function<void()>));
  EXPECT_EQ(sizeof(TTestSeams) % sizeof(std::function<void()>), 0u);
}

// The whole program registers every row of the state table of
// docs/developers.md, and the table names every entry with its header.
TEST(StateRegistryUi, TheGuideTableListsExactlyTheEntries) {
  const auto rows = kovtest::GuideStateTable();
  ASSERT_FALSE(rows.empty());
  std::set<std::string> registered;
  for (const TStateEntry* e : StateEntries()) {
    registered.insert(e->Name);
    const auto row = rows.find(e->Name);
    ASSERT_NE(row, rows.end()) << e->Name << " is not in the state table of docs/developers.md";
    EXPECT_EQ(row->second, e->Home) << e->Name;
  }
  for (const auto& [name, home] : rows) EXPECT_TRUE(registered.count(name)) << name << " is not registered";
}

}  // namespace
