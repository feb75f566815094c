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
#include "analysis/ui/AnalysisTestSeams.h"
#include "app/BatchSolve.h"
#include "app/ui/AboutBox.h"
#include "app/ui/AppTestSeams.h"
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
#include "diagram/ui/DiagramTestSeams.h"
#include "macro/ui/CalculatorForm.h"
#include "macro/ui/FuncInfoDlg.h"
#include "macro/ui/MacroTestSeams.h"
#include "plot/ui/ModifyPlot.h"
#include "plot/ui/PlotTestSeams.h"
#include "tables/ui/TabInfoDlg.h"
#include "tables/ui/TableWindow.h"
#include "tables/ui/TablesTestSeams.h"
#include "units/ui/ConstantsDialog.h"
#include "units/ui/ConversionInfoDialog.h"
#include "units/ui/UnitsTestSeams.h"
#include "views/ui/ViewsTestSeams.h"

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
  // The parameters are unnamed and ignored, so one lambda fits any signature. R()
  // value-initializes the answer: a bool(int) seam answers false, a pointer comes back null, and
  // for void the expression is still valid. R must therefore be default-constructible.
  static std::function<R(A...)> Make() {
    return [](A...) -> R { return R(); };
  }
};
template <class F>
TStateCase Seam(const char* member, std::function<F>& slot) {
  // Both lambdas refer to the seam member itself, not to a copy, so the change and the check see
  // the same object that the reset works on. That object has to outlive the case.
  return {member, [&slot] { slot = TStandIn<F>::Make(); }, [&slot] { return !slot; }};
}
// The accessor's name is used twice, as text and as a call: KOV_SEAM(TestSeams, MonitorCount)
// becomes Seam("TestSeams.MonitorCount", TestSeams().MonitorCount). The part before the dot
// matters, since ExpectEveryMemberCased counts the rows by it.
#define KOV_SEAM(seams, member) Seam(#seams "." #member, seams().member)

// Shared by the reset test, through UiCases, and by the count in ExpectEveryMemberCased. A member
// added to one of these seam structs needs a row here, or the count for that struct no longer
// agrees.
std::vector<TStateCase> SeamCases() {
  return {
      KOV_SEAM(TestSeams, OutsideHelpViewer),
      KOV_SEAM(TestSeams, MonitorCount),
      KOV_SEAM(UnitsTestSeams, AskNewConstant),
      KOV_SEAM(UnitsTestSeams, AskUnitDesignation),
      KOV_SEAM(UnitsTestSeams, AskUnitsOpenFile),
      KOV_SEAM(UnitsTestSeams, AskUnitsSaveFile),
      KOV_SEAM(UnitsTestSeams, ProgramDirIsExeDir),
      KOV_SEAM(TablesTestSeams, ExecLookupPaste),
      KOV_SEAM(PlotTestSeams, ExecPlotSave),
      KOV_SEAM(PlotTestSeams, ExecPropPlotDlg),
      KOV_SEAM(PlotTestSeams, ExecLineDialog),
      KOV_SEAM(PlotTestSeams, ExecBoxDialog),
      KOV_SEAM(PlotTestSeams, ExecModifyPlot),
      KOV_SEAM(PlotTestSeams, ExecAxisDialog),
      KOV_SEAM(PlotTestSeams, ExecTextDialog),
      KOV_SEAM(PlotTestSeams, ExecContourSetup),
      KOV_SEAM(PlotTestSeams, ExecPlotSetup),
      KOV_SEAM(PlotTestSeams, ExecTabInfo),
      KOV_SEAM(PlotTestSeams, ExecScaleMinMax),
      KOV_SEAM(PlotTestSeams, ExecDeletePlot),
      KOV_SEAM(PlotTestSeams, UpdateContours),
      KOV_SEAM(ViewsTestSeams, ExecLatexSelectList),
      KOV_SEAM(ViewsTestSeams, ChooseLatexFile),
      KOV_SEAM(ViewsTestSeams, ChooseVarInfoUnits),
      KOV_SEAM(ViewsTestSeams, ChooseVarInfoFile),
      KOV_SEAM(ViewsTestSeams, ChooseVarInfoPrinter),
      KOV_SEAM(DiagramTestSeams, ExecDiagramText),
      KOV_SEAM(DiagramTestSeams, ExecDiagramStrings),
      KOV_SEAM(DiagramTestSeams, ExecInsertVariable),
      KOV_SEAM(DiagramTestSeams, ExecFormattedText),
      KOV_SEAM(DiagramTestSeams, ExecDiagramZoom),
      KOV_SEAM(DiagramTestSeams, DiagramTextItemDialog),
      KOV_SEAM(DiagramTestSeams, DiagramAlignDialog),
      KOV_SEAM(DiagramTestSeams, DiagramGridDialog),
      KOV_SEAM(DiagramTestSeams, ExecDiagramMenu),
      KOV_SEAM(DiagramTestSeams, AskDiagramCaption),
      KOV_SEAM(DiagramTestSeams, AskFindVariable),
      KOV_SEAM(DiagramTestSeams, AskStringVariableName),
      KOV_SEAM(DiagramTestSeams, ChooseDiagramTextColor),
      KOV_SEAM(DiagramTestSeams, ChooseDiagramPicture),
      KOV_SEAM(DiagramTestSeams, AskCalculateButtonType),
      KOV_SEAM(DiagramTestSeams, PrintDiagramAtOnce),
      KOV_SEAM(DiagramTestSeams, DiagramDragDelayMs),
      KOV_SEAM(AnalysisTestSeams, ExecLinearRegression),
      KOV_SEAM(AnalysisTestSeams, ExecLinearRegressionStats),
      KOV_SEAM(AnalysisTestSeams, ExecCurveFit),
      KOV_SEAM(AnalysisTestSeams, ExecCurveFitGuess),
      KOV_SEAM(AnalysisTestSeams, ExecCurveFitStats),
      KOV_SEAM(MacroTestSeams, ExecFuncInfo),
      KOV_SEAM(MacroTestSeams, AskMacroSave),
      KOV_SEAM(MacroTestSeams, AskOpenLibraryLink),
      KOV_SEAM(MacroTestSeams, OpenLibraryLink),
      KOV_SEAM(AppTestSeams, ExecPrintSetup),
      KOV_SEAM(AppTestSeams, AnswerPreviewWait),
      KOV_SEAM(AppTestSeams, ChoosePdfFile),
      KOV_SEAM(AppTestSeams, OpenHelpPage),
      KOV_SEAM(AppTestSeams, OpenWebPage),
      KOV_SEAM(AppTestSeams, OpenOutsidePage),
  };
}
#undef KOV_SEAM

// A window the program makes once: made by Make, and closed by the reset.
template <class W>
TStateCase Window(const char* name, std::function<W*()> make) {
  // The change and the check are separate closures that may be copied along with the case, so the
  // pointer to the window is shared between them. A plain captured QPointer would leave the check
  // with its own copy, null from the start, and it would pass without any reset.
  auto made = std::make_shared<QPointer<W>>();
  // QPointer turns null when the object is destroyed. A window that is merely hidden therefore
  // still fails the check.
  return {name, [made, make] { *made = make(); }, [made] { return made->isNull(); }};
}

std::vector<TStateCase> UiCases() {
  std::vector<TStateCase> cases = SeamCases();
  // Each row gives a name, a change and a check. The change has to leave a value that the check
  // rejects, or the row would pass with no reset at all: Width becomes 1 where 640 is expected,
  // and "ft" is neither of the two units accepted for PlotLengthUnit.
  std::vector<TStateCase> others = {
      {"HelpHandler", [] { SetApplicationHelpHandler([](int) {}); },
       [] {
         // The handler is read by swapping it out, as the setter hands back the previous one. It
         // is put back below, so that asking does not itself clear the entry.
         THelpHandler now = SetApplicationHelpHandler(nullptr);
         const bool empty = !now;
         SetApplicationHelpHandler(now);
         return empty;
       }},
      Window<TCompiling>("Compiling", [] { return &Compiling(); }),
      Window<TAddHelpDlg>("AddHelpDlg", [] { return &AddHelpDlg(); }),
      Function<bool(const std::string&)>("HtmlHelpViewer", HtmlHelpViewer(),
                                         [](const std::string&) { return false; }),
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
         // Static, because the search target is built on this editor's address and stays in
         // FindTarget after the lambda has returned. An ordinary local would be destroyed by then.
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
  // The rows are copied, which is harmless for the Window cases: the copies share one QPointer
  // through its shared_ptr.
  cases.insert(cases.end(), others.begin(), others.end());
  return cases;
}

TEST(StateRegistryUi, ResetEngineStatePutsBackEveryWindowsEntry) {
  // The predicate limits the comparison to entries whose Layer is slCoreUi or above, the ones this
  // list is meant to cover.
  kovtest::CheckStateCases(UiCases(), [](const TStateEntry& e) { return e.Layer >= slCoreUi; });
}

// Every member of each layer's test seams has its case above: each member is
// a std::function, so their number is the object's size over the size of one.
template <class Seams>
void ExpectEveryMemberCased(const char* name) {
  // The helper runs once per seam struct and fails on the same lines each time, so the trace tells
  // which struct was meant.
  SCOPED_TRACE(name);
  size_t cased = 0;
  // The whole prefix before the dot is compared, so "PlotTestSeams.ExecPlotSave" counts for
  // "PlotTestSeams" and not for "TestSeams". Each match adds 1.
  for (const TStateCase& c : SeamCases()) cased += c.Name.substr(0, c.Name.find('.')) == name;
  EXPECT_EQ(cased, sizeof(Seams) / sizeof(std::function<void()>));
  // The division above rounds down and could hide a member of another type. With 32-byte
  // functions, a struct of 72 bytes still gives 2, but leaves a remainder of 8 here.
  EXPECT_EQ(sizeof(Seams) % sizeof(std::function<void()>), 0u);
}

// The type and the name are paired by hand, and the name must be spelled as the accessor is in
// SeamCases. A new seam struct is not counted until it gets a line here.
TEST(StateRegistryUi, EveryTestSeamHasACase) {
  ExpectEveryMemberCased<TTestSeams>("TestSeams");
  ExpectEveryMemberCased<TUnitsTestSeams>("UnitsTestSeams");
  ExpectEveryMemberCased<TTablesTestSeams>("TablesTestSeams");
  ExpectEveryMemberCased<TPlotTestSeams>("PlotTestSeams");
  ExpectEveryMemberCased<TViewsTestSeams>("ViewsTestSeams");
  ExpectEveryMemberCased<TDiagramTestSeams>("DiagramTestSeams");
  ExpectEveryMemberCased<TAnalysisTestSeams>("AnalysisTestSeams");
  ExpectEveryMemberCased<TMacroTestSeams>("MacroTestSeams");
  ExpectEveryMemberCased<TAppTestSeams>("AppTestSeams");
}

// The whole program registers every row of the state table of
// docs/developers.md, and the table names every entry with its header.
TEST(StateRegistryUi, TheGuideTableListsExactlyTheEntries) {
  const auto rows = kovtest::GuideStateTable();
  // Stops at once if no rows were read. Otherwise the first entry would be reported as
  // undocumented, and the loop over the rows would have nothing to check.
  ASSERT_FALSE(rows.empty());
  std::set<std::string> registered;
  for (const TStateEntry* e : StateEntries()) {
    registered.insert(e->Name);
    const auto row = rows.find(e->Name);
    // Fatal rather than EXPECT, because the next line dereferences the iterator, which must not be
    // the end.
    ASSERT_NE(row, rows.end()) << e->Name << " is not in the state table of docs/developers.md";
    EXPECT_EQ(row->second, e->Home) << e->Name;
  }
  // The reverse direction: the loop above finds entries that lack a row, this one finds rows left
  // behind by an entry that was renamed or removed.
  for (const auto& [name, home] : rows) EXPECT_TRUE(registered.count(name)) << name << " is not registered";
}

}  // namespace
