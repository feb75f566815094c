// The statements the diagram gives the compiler before each pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/BatchSolve.h"
#include "app/Workspace.h"
#include "compiler/CompileState.h"
#include "compiler/VarTable.h"
#include "core/CoreHooks.h"
#include "core/Globals.h"
#include "core/MessageNumbers.h"
#include "core/Records.h"
#include "core/RunState.h"
#include "core/Services.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "diagram/DiagramInputs.h"
#include "diagram/DiagramModel.h"

using namespace kov;

namespace {

// Checks which statements a diagram adds to a compile: their text, order and count, and the errors
// they can raise. The fixture checks a small text so that T, H and S$ exist, then switches the
// diagram's input on. Most tests build items, call CompileDiagramInputs directly and read the
// global list in Compilation. One test instead solves through the engine with this service class
// installed, which makes the same call when the compiler asks and keeps a copy of the statements.
// All of this state is global, so SetUp and TearDown reset it around each test.
class DiagramServices : public TWorkspaceServices {
 public:
  void CompileDiagramInputs() override {
    // The qualifier is needed: without it the name would resolve to this member, which takes no
    // argument.
    kov::CompileDiagramInputs(Diagram());
    // Emptied on each call, so Seen holds the statements of the latest pass and not a sum over
    // passes.
    Seen.clear();
    for (const auto& e : Compilation.DiagramStatements) Seen.push_back(e.first);
  }
  std::vector<std::string> Seen;
};

class DiagramInputsTest : public ::testing::Test {
 public:
  void SetUp() override {
    StartBatchEngine(FindDataFolder(""));
    TBatchResult r = SolveEquationsText("y = 2*T + h\r\nq$ = s$\r\n", true);
    // The text gives T, h and s$ no values, so exit code 1 is accepted as well. The run is needed
    // only to create the variables.
    ASSERT_EQ(r.MessageNumber == 0 || r.ExitCode == 1, true);
    Diagram().Clear();
    Diagram().Shown = true;
    Workspace.UseDiagramInput = true;
    // Cleared after the check above, so that a code seen later comes from the collection under
    // test.
    kov::Run.ErrorCode = 0;
    kov::Run.DiagramUpdating = false;
    t = Find("T");
    h = Find("H");
    s = Find("S$");
    ASSERT_GT(t, 0);
    ASSERT_GT(h, 0);
    ASSERT_GT(s, 0);
    // With this format the value 300 is written as "T=300.0", the text the cases expect.
    Var(t)->Format = {1, 1};  // fixed, one digit
    Var(t)->FirstUse = 1;
    // A blank value means that an item hidden by H falls back on its own Hidden flag.
    Var(h)->Value = BlankValue;
  }
  void TearDown() override {
    // The services object is a local of its test, so the global pointer to it must not stay set
    // for the next one.
    SetServices(nullptr);
    Diagram().Clear();
    Diagram().Shown = false;
    kov::Run.DiagramUpdating = false;
    ResetWorkspace();
  }
  static int Find(const std::string& name) {
    TProblemRec* m = Workspace.MainProblem;
    for (int i = 1; i <= m->Model.VariableCount; ++i)
      if (m->Var(i) && UpperAscii(m->Var(i)->Name) == name) return i;
    return 0;
  }
  static TVariableRec* Var(int i) { return Workspace.MainProblem->Var(i); }
  // Returns the stored item so that a test can set a further field in the same expression. A value
  // of -9999 stands for an input that has none.
  TDiagramTextRec& Input(int var, Extended value) {
    TDiagramTextRec& item = Diagram().NewText("", dkInput, 0);
    item.VarIndex = static_cast<int16_t>(var);
    item.Value = value;
    return item;
  }
  static std::vector<std::string> Statements() {
    std::vector<std::string> out;
    for (const auto& e : Compilation.DiagramStatements) out.push_back(e.first);
    return out;
  }
  int t = 0, h = 0, s = 0;
};

}  // namespace

TEST_F(DiagramInputsTest, StatementsOfInputsCheckBoxesAndRadioGroups) {
  using V = std::vector<std::string>;
  struct Case {
    const char* why;
    // A plain function pointer, so the lambdas below capture nothing and receive the fixture as an
    // argument. They can call Var without it because Var is static.
    void (*build)(DiagramInputsTest&);
    V expect;
  } cases[] = {
      {"an input in a fixed format of one digit", [](DiagramInputsTest& f) { f.Input(f.t, 300); }, {"T=300.0"}},
      {"its hide variable at 1 hides it",
       [](DiagramInputsTest& f) {
         f.Input(f.t, 300).HideVar = static_cast<int16_t>(f.h);
         Var(f.h)->Value = 1;
       },
       {}},
      {"its hide variable at 0 shows it",
       [](DiagramInputsTest& f) {
         f.Input(f.t, 300).HideVar = static_cast<int16_t>(f.h);
         Var(f.h)->Value = 0;
       },
       {"T=300.0"}},
      {"0.4 rounds to shown",
       [](DiagramInputsTest& f) {
         f.Input(f.t, 300).HideVar = static_cast<int16_t>(f.h);
         Var(f.h)->Value = 0.4L;
       },
       {"T=300.0"}},
      {"without a hide value the hidden flag decides",
       [](DiagramInputsTest& f) { f.Input(f.t, 300).Hidden = 1; }, {}},
      {"an input without a value gives nothing", [](DiagramInputsTest& f) { f.Input(f.t, -9999); }, {}},
      {"a check box gives the list of its state",
       [](DiagramInputsTest& f) {
         // push_back copies the box, so changing Checked in between gives two boxes with the same
         // lists in different states. The first adds both checked lines, the second "a = 0", and
         // the text input follows them.
         TDiagramCheckBox c;
         c.CheckedText = "a = 1\r\nb = 2\r\n";
         c.UncheckedText = "a = 0\r\n";
         c.Checked = 1;
         Diagram().CheckBoxes.push_back(c);
         c.Checked = 0;
         Diagram().CheckBoxes.push_back(c);
         f.Input(f.t, 1);
       },
       {"a = 1", "b = 2", "a = 0", "T=1.0"}},
      {"a radio group without a chosen button is passed over",
       [](DiagramInputsTest& f) {
         TDiagramRadioGroup g;
         g.Buttons = {"x", "y"};
         g.ButtonTexts = {"c = 1\r\n", "c = 2\r\n"};
         // Chosen counts from 0 and -1 means no button, so the second copy, with 1, gives the
         // statement of button "y".
         g.Chosen = -1;
         Diagram().RadioGroups.push_back(g);
         g.Chosen = 1;
         Diagram().RadioGroups.push_back(g);
         f.Input(f.t, 2);
       },
       {"c = 2", "T=2.0"}},
      {"a load-inputs button gives its file-name variable the last file",
       [](DiagramInputsTest& f) {
         TDiagramButton b;
         b.Kind = dbLoadInputs;
         b.Setting = static_cast<int16_t>(f.s);
         b.FileName = "run1.VAR";
         Diagram().Buttons.push_back(b);
         b.Setting = 0;  // no variable: nothing
         Diagram().Buttons.push_back(b);
       },
       {"s$='run1.VAR'"}},
      {"the last file's name is given in the program's text: its letters, not their UTF-8 bytes",
       [](DiagramInputsTest& f) {
         TDiagramButton b;
         b.Kind = dbLoadInputs;
         b.Setting = static_cast<int16_t>(f.s);
         // The pairs C3 B6 and C3 A9 each become one byte in the statement, F6 and E9.
         b.FileName = "/tmp/c\xC3\xB6mma \xC3\xA9.VAR";  // as a file dialog gives it
         Diagram().Buttons.push_back(b);
       },
       {"s$='/tmp/c\xF6mma \xE9.VAR'"}},
      {"a quote in a file's name would end the string: it becomes the apostrophe 146",
       [](DiagramInputsTest& f) {
         TDiagramButton b;
         b.Kind = dbLoadInputs;
         b.Setting = static_cast<int16_t>(f.s);
         b.FileName = "/tmp/O'Neil.VAR";
         Diagram().Buttons.push_back(b);
         // The target of a lookup link goes through the same replacement as the file name, so both
         // strings stay closed.
         b.Kind = dbLink;
         b.Setting = 6;
         b.Caption = "Data";
         b.Target = "O'Neil";
         Diagram().Buttons.push_back(b);
       },
       {"s$='/tmp/O\x92Neil.VAR'", "Data$='O\x92Neil'"}},
      {"a lookup link names a string variable after its caption, in button order",
       [](DiagramInputsTest& f) {
         TDiagramButton b;
         b.Kind = dbLink;
         b.Setting = 6;
         // Spaces at both ends are dropped and those inside become underscores, which makes the
         // name Pump_data_file$.
         b.Caption = "  Pump data file ";
         b.Target = "PUMPS";
         Diagram().Buttons.push_back(b);
         b.Caption = "A caption of thirty-one letters";  // cut to 29 before "$"
         b.Target = "*.LKT";
         Diagram().Buttons.push_back(b);
         b.Kind = dbLoadInputs;
         b.Setting = static_cast<int16_t>(f.s);
         b.FileName = "a.VAR";
         Diagram().Buttons.push_back(b);
       },
       {"Pump_data_file$='PUMPS'", "A_caption_of_thirty-one_lette$='*.LKT'", "s$='a.VAR'"}},
      {"only a link's action 6 is a lookup file",
       [](DiagramInputsTest&) {
         TDiagramButton b;
         b.Setting = 6;
         b.Caption = "Run";
         b.Target = "x";
         for (uint8_t kind : {dbLink, dbSaveInputs, dbCalculate, dbPrint}) {
           b.Kind = kind;
           // The link comes first in the loop and gets 5; the line after the push sets 6 again for
           // the other kinds. So neither being a link nor having the setting 6 is enough alone.
           if (kind == dbLink) b.Setting = 5;  // a macro link
           Diagram().Buttons.push_back(b);
           b.Setting = 6;
         }
       },
       {}},
      {"a line setting a hide variable goes first",
       [](DiagramInputsTest&) {
         TDiagramCheckBox c;
         // The hide line stands second in the list but must come out first, with "a = 0" after it.
         c.UncheckedText = "a = 0\r\nBox.Hide = 1\r\n";
         Diagram().CheckBoxes.push_back(c);
       },
       {"Box.Hide = 1", "a = 0"}},
  };
  for (const Case& c : cases) {
    Diagram().Clear();
    // Earlier cases give H a value, which would otherwise decide the hiding in a later one.
    Var(h)->Value = BlankValue;
    c.build(*this);
    CompileDiagramInputs(Diagram());
    EXPECT_EQ(kov::Run.ErrorCode, 0) << c.why;
    EXPECT_EQ(Statements(), c.expect) << c.why;
    // The count equals the number of statements here because no case has a string input, which is
    // counted without giving a statement of its own.
    EXPECT_EQ(Workspace.DiagramInputCount, static_cast<int>(c.expect.size())) << c.why;
  }
}

// The quick update after a click takes only the items that ask for it.
TEST_F(DiagramInputsTest, QuickUpdateTakesOnlyItemsThatExecuteOnChange) {
  // Neither box sets Checked, so both offer their unchecked list and differ only in
  // ExecuteOnChange.
  TDiagramCheckBox quiet, eager;
  quiet.UncheckedText = "a = 0\r\n";
  eager.UncheckedText = "b = 0\r\n";
  eager.ExecuteOnChange = 1;
  Diagram().CheckBoxes = {quiet, eager};
  kov::Run.DiagramUpdating = true;
  CompileDiagramInputs(Diagram());
  EXPECT_EQ(Statements(), (std::vector<std::string>{"b = 0"}));
  kov::Run.DiagramUpdating = false;
  CompileDiagramInputs(Diagram());
  EXPECT_EQ(Statements(), (std::vector<std::string>{"a = 0", "b = 0"}));
  // Nothing at all while the window is hidden or its input is not used.
  Diagram().Shown = false;
  // The call must also empty the list, or the two statements of the pass before would still be
  // there.
  CompileDiagramInputs(Diagram());
  EXPECT_TRUE(Statements().empty());
}

// A drop-down entry's statements after "//": the assignment stays, the
// statement asking for a value goes; the string variable is set at once.
TEST_F(DiagramInputsTest, DropDownEntryGivesItsStatementsAndSetsTheString) {
  TDiagramTextRec& item = Input(s, 1);
  item.HasDropDown = true;
  item.DropDownStrings = {"Steam", "Water // F$='Water'; z = ?"};
  // Counts from 0, so this is the "Water" entry.
  item.DropDownIndex = 1;
  CompileDiagramInputs(Diagram());
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(Statements(), (std::vector<std::string>{"F$='Water'"}));
  EXPECT_EQ(Workspace.DiagramInputCount, 2);  // the statement and the string input
  // The value of a string variable is the number of a string constant. The constant holds the
  // whole entry, including the part after "//".
  EXPECT_EQ(GetStringConstant(static_cast<int>(Var(s)->Value)), "Water // F$='Water'; z = ?");
  // The string is now marked as fixed, with the same -1 that makes the input in the next test
  // refused.
  EXPECT_EQ(Var(s)->FirstUse, -1);
}

// An input whose variable is fixed elsewhere ends the collection with 177.
TEST_F(DiagramInputsTest, InputOfAVariableFixedElsewhereIsRefused) {
  Var(t)->FirstUse = -1;
  Input(t, 300);
  CompileDiagramInputs(Diagram());
  EXPECT_EQ(kov::Run.ErrorCode, msgDiagramInputAlreadySet);
  EXPECT_NE(kov::Run.ErrorText.find("T has already been specified"), std::string::npos) << kov::Run.ErrorText;
  // TearDown leaves this code alone, so the test that provoked it clears it.
  kov::Run.ErrorCode = 0;
}

// Through the compiler: the typed value reaches the solver.
TEST_F(DiagramInputsTest, TypedValueIsSolvedWith) {
  DiagramServices services;
  // Must be set before the solve, because the compiler reaches the diagram through the installed
  // services.
  SetServices(&services);
  LoadEquationsText("y = 2*T\r\n");
  SolveLoadedWorkspace(true);  // the variables exist before the diagram names one
  // Both switches are set again after loading, so the solve does not depend on what loading leaves
  // in them.
  Diagram().Shown = true;
  Workspace.UseDiagramInput = true;
  // Looked up anew because the loaded text has its own variables, and the index kept by SetUp
  // belongs to the earlier one.
  const int temperature = Find("T");
  ASSERT_GT(temperature, 0);
  Input(temperature, 300);
  const TBatchResult r = SolveLoadedWorkspace(false);
  EXPECT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_NE(r.Output.find("y=600"), std::string::npos) << r.Output << r.ErrorOutput << r.MessageOutput;
  ASSERT_FALSE(services.Seen.empty());
  // Only the start is compared, since T has no fixed format here and digits may follow 300.
  EXPECT_EQ(services.Seen[0].rfind("T=300", 0), 0u) << services.Seen[0];
}

// A batch check counts the values the diagram gives as the window's counts
// do, leaves out an input that its hide variable (set in the equations)
// hides, and a diagram statement that fails is named in its message, which
// points at no line of the equations text.
TEST_F(DiagramInputsTest, ABatchCheckCountsTheDiagramsValuesAndNamesAFailingStatement) {
  // The hook is global, so the old one is kept and put back at the end of the test.
  const TDiagramInputQuery keptQuery = CoreHooks().DiagramInputQuery;
  InstallBatchDiagramInputs();
  LoadEquationsText("hx = 1\r\ny = 2*T + 3*U\r\n");
  SolveLoadedWorkspace(true);  // the variables exist before the diagram names them
  const int temperature = Find("T"), u = Find("U"), hx = Find("HX");
  ASSERT_GT(temperature, 0);
  ASSERT_GT(u, 0);
  ASSERT_GT(hx, 0);
  Input(temperature, 300);
  // The equations set hx to 1, which hides this input, so its 5 must not be counted.
  Input(u, 5).HideVar = static_cast<int16_t>(hx);
  // As in a document just opened: the hide variable gets its value only
  // when the equations are compiled, after the diagram's inputs are taken.
  Var(hx)->Value = BlankValue;
  TBatchResult r = SolveLoadedWorkspace(true);
  // Two equations and four variables (hx, y, T, U): T from the diagram, U
  // hidden, so one is left unspecified.
  EXPECT_NE(r.Output.find("There are 2 equations and 4 variables with 1 set in the Diagram."), std::string::npos)
      << r.Output << r.ErrorOutput;

  Diagram().Clear();
  // The equations already fix T_in at 20, so the diagram's 300 for it has to fail.
  LoadEquationsText("T_in = 20\r\ny = 2*T_in\r\n");
  SolveLoadedWorkspace(true);
  const int tIn = Find("T_IN");
  ASSERT_GT(tIn, 0);
  Input(tIn, 300).Value = 300;
  r = SolveLoadedWorkspace(true);
  EXPECT_EQ(r.ExitCode, 1);
  // The message is looked for in both outputs together, whichever of them carries it.
  const std::string said = r.ErrorOutput + r.MessageOutput;
  EXPECT_NE(said.find("Diagram input error: T_in=300  The value of variable T_in has been previously set."),
            std::string::npos)
      << said;
  EXPECT_EQ(said.find("Line "), std::string::npos) << said;
  CoreHooks().DiagramInputQuery = keptQuery;
}
