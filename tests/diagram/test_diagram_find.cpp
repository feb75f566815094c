// Find in the diagram: which items use a variable, in which order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/BatchSolve.h"
#include "app/Workspace.h"
#include "core/Records.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "diagram/DiagramFind.h"
#include "diagram/DiagramModel.h"

using namespace kov;

namespace {

// Builds one diagram in which a few variables are used in many ways, then checks which items a
// search by name returns and in what order. SetUp solves a small text so that the variables exist,
// keeps the indices of T and X, and binds items to them. The tests turn the results into short
// strings through Found and compare whole lists. The diagram and the workspace are global, so
// TearDown clears both.
class DiagramFindTest : public ::testing::Test {
 public:
  void SetUp() override {
    StartBatchEngine(FindDataFolder(""));
    // Items bind to variables by index, so the variables must exist before an item is made. No
    // item is bound to MAX or F$; they occur only in statement texts and drop-down lines.
    SolveEquationsText("T = 300\r\nMAX = 2\r\nX = 1\r\nW = 4\r\nF$ = 'a'\r\n", false);
    Diagram().Clear();
    t = Find("T");
    x = Find("X");
    ASSERT_GT(t, 0);
    ASSERT_GT(x, 0);
    TDiagramModel& m = Diagram();
    // 0: an output of T on the child window of the first hot area.
    TDiagramTextRec& out = m.NewText("", dkOutput, 1);
    out.VarIndex = static_cast<int16_t>(t);
    // 1: a drop-down whose lines set F$ after "//".
    TDiagramTextRec& list = m.NewText("", dkInput, 0);
    list.VarIndex = static_cast<int16_t>(Find("W"));
    list.HasDropDown = true;
    list.DropDownStrings = {"Water//F$='Water'", "Air"};
    // 2: a drop-down that names F$ only before "//".
    TDiagramTextRec& before = m.NewText("", dkInput, 0);
    before.VarIndex = static_cast<int16_t>(t);
    before.HasDropDown = true;
    before.DropDownStrings = {"F$ is here//T=1"};
    // 3: a text placed by X.
    m.NewText("label", dkText, 0).TopVar = static_cast<int16_t>(x);
    // Objects: 0 hidden by X, 1 unrelated.
    TDiagramObject o;
    o.Rec.HideVariable = static_cast<int16_t>(x);
    m.Objects().push_back(o);
    m.Objects().push_back(TDiagramObject());
    // Check boxes: 0 names MAX only when unchecked, 1 nothing.
    TDiagramCheckBox c;
    c.UncheckedText = "Y = MAX\r\n";
    m.CheckBoxes.push_back(c);
    m.CheckBoxes.push_back(TDiagramCheckBox());
    // A radio group whose second button sets X.
    TDiagramRadioGroup g;
    g.Buttons = {"a", "b"};
    g.ButtonTexts = {"T = 1\r\n", "X = 3\r\n"};
    g.Level = 2;
    m.RadioGroups.push_back(g);
    // A button placed by X.
    TDiagramButton b;
    b.YVar = static_cast<int16_t>(x);
    m.Buttons.push_back(b);
    // A button hidden by T, and a movie item sized by X.
    TDiagramButton hidden;
    hidden.NameVar = static_cast<int16_t>(t);
    m.Buttons.push_back(hidden);
    TDiagramButton movie;
    movie.Kind = dbMovie;
    movie.MovieValues = {0, 0, static_cast<int16_t>(x), 0};
    m.Buttons.push_back(movie);
  }
  void TearDown() override {
    Diagram().Clear();
    ResetWorkspace();
  }
  static int Find(const std::string& name) {
    TProblemRec* m = Workspace.MainProblem;
    // Indices start at 1, which leaves 0 free for a name that is not found. Names are compared in
    // capitals, so the caller must pass capitals.
    for (int i = 1; i <= m->Model.VariableCount; ++i)
      if (m->Var(i) && UpperAscii(m->Var(i)->Name) == name) return i;
    return 0;
  }
  static std::vector<std::string> Found(const std::string& name, bool* isVariable = nullptr) {
    std::vector<std::string> out;
    for (const TFoundItem& f : FindDiagramItems(Diagram(), Workspace.MainProblem, name, isVariable))
      out.push_back(std::string(FoundItemTag(f.Kind)) + " " + std::to_string(f.Index) + " @" +
                    std::to_string(f.Level));
    return out;
  }
  int t = 0, x = 0;
};

}  // namespace

// Order counts as much as content: texts, objects, check boxes, radio groups, then buttons, each
// by index. The radio group matches T through its first button and X through its second.
TEST_F(DiagramFindTest, FindsEveryItemThatUsesTheVariable) {
  using V = std::vector<std::string>;
  struct Case {
    const char* why;
    const char* name;
    V found;
  } cases[] = {
      {"bound items, a hidden button; statements as substrings (WATER holds T)", "t",
       {"TEXT 0 @1", "TEXT 1 @0", "TEXT 2 @0", "MYRADIOGROUP 0 @2", "PLOTBUTTON 1 @0"}},
      {"a drop-down line after // sets F$; before // does not count", "F$", {"TEXT 1 @0"}},
      {"placed, hidden, named in statements (MAX holds X), moved, a movie sized", "x",
       {"TEXT 3 @0", "OBJECT 0 @0", "MYCHECKBOX 0 @0", "MYRADIOGROUP 0 @2", "PLOTBUTTON 0 @0", "PLOTBUTTON 2 @0"}},
      {"only in the unchecked statements of a check box", "MAX", {"MYCHECKBOX 0 @0"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Found(c.name), c.found) << c.why;
}

TEST_F(DiagramFindTest, ANameThatIsNoVariableFindsNothing) {
  // Starts true so that the false below must come from the search.
  bool isVariable = true;
  EXPECT_TRUE(Found("nosuch", &isVariable).empty());
  EXPECT_FALSE(isVariable);
  EXPECT_TRUE(Found("", &isVariable).empty());
}

TEST_F(DiagramFindTest, FindNextCyclesAndSkipsDeletedItems) {
  // Positions count from 1, and 0 stands for no item yet: after the last of 3 comes 1 again, and
  // an empty result gives 0.
  EXPECT_EQ(NextFoundIndex(0, 3), 1);
  EXPECT_EQ(NextFoundIndex(2, 3), 3);
  EXPECT_EQ(NextFoundIndex(3, 3), 1);
  EXPECT_EQ(NextFoundIndex(1, 0), 0);
  const std::vector<TFoundItem> found = FindDiagramItems(Diagram(), Workspace.MainProblem, "x");
  ASSERT_FALSE(found.empty());
  EXPECT_TRUE(FoundItemExists(Diagram(), found.back()));
  // The last item found for X is button 2, so emptying the button list leaves its index pointing
  // at nothing.
  Diagram().Buttons.clear();
  EXPECT_FALSE(FoundItemExists(Diagram(), found.back()));
}
