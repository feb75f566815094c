// The text item dialog's work without the dialog: its fields written into
// an item, the checks that refuse OK, object names, the tab order of
// inputs, the variable list, several items at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/BatchSolve.h"
#include "app/Workspace.h"
#include "core/Records.h"
#include "core/RunState.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "diagram/DiagramModel.h"
#include "diagram/DiagramTextItem.h"

using namespace kov;

namespace {

// Solves a small problem before each test so that items have variables to bind to. The diagram and
// the workspace outlive a single test, so they are cleared again afterwards. t and q hold the
// 1-based indexes of T and q$.
class DiagramTextItemTest : public ::testing::Test {
 public:
  void SetUp() override {
    StartBatchEngine(FindDataFolder(""));
    // The equations serve different tests: T and h give y = 605, q$ is a string variable, and z[1]
    // is an array element for the variable list.
    SolveEquationsText("y = 2*T + h\r\nT = 300\r\nh = 5\r\nq$ = 'water'\r\nz[1] = 1\r\n", false);
    Diagram().Clear();
    kov::Run.ErrorCode = 0;
    t = Find("T");
    q = Find("Q$");
    ASSERT_GT(t, 0);
    ASSERT_GT(q, 0);
  }
  void TearDown() override {
    Diagram().Clear();
    ResetWorkspace();
  }
  static TProblemRec* Main() { return Workspace.MainProblem; }
  // The stored name is raised to upper case but the argument is not, so callers must pass upper
  // case; Find("pump.left") would give 0, the result for not found. Slots without a variable are
  // passed over.
  static int Find(const std::string& name) {
    for (int i = 1; i <= Main()->Model.VariableCount; ++i)
      if (Main()->Var(i) && UpperAscii(Main()->Var(i)->Name) == name) return i;
    return 0;
  }
  // A fresh item of Kind at the end of the list and the fields that load it.
  int NewItem(uint8_t kind, int16_t level = 0) {
    // NewText appends, so the new item's index is the size less one. The tests pass this index
    // around because it stays right when later items are added at the end.
    Diagram().NewText("new text", kind, level);
    return static_cast<int>(Diagram().Texts.size()) - 1;
  }
  TTextItemFields FieldsOf(int index) {
    return LoadTextItemFields(Diagram().Texts[static_cast<size_t>(index)], false, Main());
  }
  int t = 0, q = 0;
};

}  // namespace

TEST_F(DiagramTextItemTest, OkMakesAnInputBoundToAVariableAndAnOutput) {
  int in = NewItem(dkText);
  TTextItemFields f = FieldsOf(in);
  f.Kind = dkInput;
  f.VarIndex = t;
  f.ShowUnits = false;
  f.SizeText = "14";
  f.Bold = f.Underline = true;
  f.TextColor = 0xFF0000;
  f.FillColor = 0x00FF00;
  ASSERT_EQ(ApplyTextItemFields(Diagram(), in, f, Main(), -1), TTextItemRefusal::None);
  const TDiagramTextRec& input = Diagram().Texts[static_cast<size_t>(in)];
  EXPECT_EQ(input.Kind, dkInput);
  EXPECT_EQ(input.VarIndex, t);
  EXPECT_EQ(input.ShowUnits, 0);
  EXPECT_EQ(input.FontSize, 14);
  EXPECT_EQ(input.StyleBits, 1 + 4);
  EXPECT_EQ(input.TextColor, 0xFF0000u);
  EXPECT_EQ(input.FillColor, 0x00FF00u);
  EXPECT_EQ(input.Value, 300);  // the solved value
  EXPECT_EQ(input.Text, "300");
  EXPECT_FALSE(input.HasDropDown);

  int out = NewItem(dkText);
  f = FieldsOf(out);
  f.Kind = dkOutput;
  f.VarIndex = Find("Y");
  f.Background = false;
  f.FillColor = 0x123456;
  ASSERT_EQ(ApplyTextItemFields(Diagram(), out, f, Main(), -1), TTextItemRefusal::None);
  const TDiagramTextRec& output = Diagram().Texts[static_cast<size_t>(out)];
  EXPECT_EQ(output.Kind, dkOutput);
  EXPECT_EQ(output.VarIndex, Find("Y"));
  EXPECT_EQ(output.Opaque, 0);
  EXPECT_EQ(output.FillColor, 0xFFFFFFu) << "without a background the fill is white";
  EXPECT_EQ(output.Text, "605");  // y = 2*300 + 5
}

TEST_F(DiagramTextItemTest, RefusalsKeepTheDialogOpen) {
  struct Case {
    const char* why;
    void (*change)(TTextItemFields&, int t);
    TTextItemRefusal expect;
  } cases[] = {
      {"size below 6", [](TTextItemFields& f, int) { f.SizeText = "5"; }, TTextItemRefusal::Size},
      {"size above 99", [](TTextItemFields& f, int) { f.SizeText = "100"; }, TTextItemRefusal::Size},
      {"size not whole", [](TTextItemFields& f, int) { f.SizeText = "12.5"; }, TTextItemRefusal::Size},
      {"left not a number", [](TTextItemFields& f, int) { f.LeftText = "abc"; }, TTextItemRefusal::Left},
      {"top empty", [](TTextItemFields& f, int) { f.TopText = " "; }, TTextItemRefusal::Top},
      {"object name with a dot", [](TTextItemFields& f, int) { f.ObjectName = "pump.x"; },
       TTextItemRefusal::ObjectName},
      {"object name that is no variable name", [](TTextItemFields& f, int) { f.ObjectName = "1pump"; },
       TTextItemRefusal::ObjectName},
      {"an output without a variable",
       [](TTextItemFields& f, int) {
         f.Kind = dkOutput;
         f.VarIndex = 0;
       },
       TTextItemRefusal::SelectVariable},
      {"an input without a variable",
       [](TTextItemFields& f, int) {
         f.Kind = dkInput;
         f.VarIndex = 0;
       },
       TTextItemRefusal::NoVariable},
      {"an input still on the new-string entry",
       [](TTextItemFields& f, int) {
         f.Kind = dkInput;
         f.VarIndex = NewStringVariableEntry;
       },
       TTextItemRefusal::NewStringEntry},
      {"a variable index beyond the variables",
       [](TTextItemFields& f, int) {
         f.Kind = dkOutput;
         f.VarIndex = 9999;
       },
       TTextItemRefusal::VariableIndex},
      {"a valid text item", [](TTextItemFields& f, int) { f.LeftText = " -20 "; }, TTextItemRefusal::None},
  };
  // Each case starts from the loaded fields of a fresh text item and alters what it needs, so the
  // refusal comes from that change. The items stay in the list, and the valid case must remain
  // last because the check after the loop reads Texts.back().
  for (const Case& c : cases) {
    int index = NewItem(dkText);
    TTextItemFields f = FieldsOf(index);
    c.change(f, t);
    EXPECT_EQ(ApplyTextItemFields(Diagram(), index, f, Main(), -1), c.expect) << c.why;
  }
  EXPECT_EQ(Diagram().Texts.back().Bounds.Left, -20) << "the screen does not bound the location";
}

TEST_F(DiagramTextItemTest, AnObjectNameBindsItsFourVariables) {
  int index = NewItem(dkText);
  TTextItemFields f = FieldsOf(index);
  f.ObjectName = "pump";
  ASSERT_EQ(ApplyTextItemFields(Diagram(), index, f, Main(), -1), TTextItemRefusal::None);
  const TDiagramTextRec& item = Diagram().Texts[static_cast<size_t>(index)];
  // The solved equations contain no pump variables, so OK has to create the four. The later test
  // that LeftVar is above 0 is needed because two failed lookups would also compare equal.
  EXPECT_EQ(item.LeftVar, Find("PUMP.LEFT"));
  EXPECT_EQ(item.TopVar, Find("PUMP.TOP"));
  EXPECT_EQ(item.ColorVar, Find("PUMP.COLOR"));
  EXPECT_EQ(item.HideVar, Find("PUMP.HIDE"));
  EXPECT_GT(item.LeftVar, 0);
  EXPECT_EQ(Main()->Var(item.HideVar)->Guess, 0) << "a new hide variable shows the item";
  EXPECT_EQ(FieldsOf(index).ObjectName, "pump");
  // An empty name unbinds the position and colour and the hide variable.
  f.ObjectName.clear();
  ASSERT_EQ(ApplyTextItemFields(Diagram(), index, f, Main(), -1), TTextItemRefusal::None);
  EXPECT_EQ(item.LeftVar + item.TopVar + item.ColorVar + item.HideVar, 0);
}

TEST_F(DiagramTextItemTest, CodeWordsAreReplacedOnce) {
  struct Case {
    const char* text;
    const char* expect;
    bool remeasure;
  } cases[] = {
      {"V_DOT and V_DOT", "V\\. and V_DOT", false},
      {"x|star", "x*", false},
      {"m_ddot", "m\\:", false},
      {"a|PLUS b|MINUS", "a+ b\x96", false},
      {"T_BAR", "T\\_", true},
      {"p_HAT", "p\\^", true},
  };
  // A repeated word is replaced at its first place, while different words in one text are each
  // replaced. In these cases the bar and the hat ask for a new measurement; the dots, the star and
  // the signs do not.
  for (const Case& c : cases) {
    bool remeasure = false;
    EXPECT_EQ(ReplaceCodeWords(c.text, &remeasure), c.expect) << c.text;
    EXPECT_EQ(remeasure, c.remeasure) << c.text;
  }
  int index = NewItem(dkText);
  TTextItemFields f = FieldsOf(index);
  // After the first _DOT has become \. the rest is not searched again, so the second _DOT remains
  // as text.
  f.Text = "Q_DOT_DOT";
  ApplyTextItemFields(Diagram(), index, f, Main(), -1);
  EXPECT_EQ(Diagram().Texts[static_cast<size_t>(index)].Text, "Q\\._DOT");
}

TEST_F(DiagramTextItemTest, TabOrderCountsTheInputsOfTheWindowOnly) {
  // The items land at indexes 0 to 3, with the child window's input at 1, and each takes its index
  // as text so that its path can be followed.
  int a = NewItem(dkInput), other = NewItem(dkInput, 1), b = NewItem(dkInput), c = NewItem(dkInput);
  for (int i : {a, other, b, c}) Diagram().Texts[static_cast<size_t>(i)].Text = std::to_string(i);
  int count = 0;
  EXPECT_EQ(TabPosition(Diagram(), c, 0, &count), 3);
  EXPECT_EQ(count, 3) << "the input of the child window is not counted";
  // The call also updates c to the item's new index. Position 1 is the place of the first level 0
  // input, so item 3 goes to the head and the other three shift one place back.
  SetTabPosition(Diagram(), c, 0, 1);
  EXPECT_EQ(c, 0);
  std::vector<std::string> order;
  for (const TDiagramTextRec& r : Diagram().Texts) order.push_back(r.Text);
  EXPECT_EQ(order, (std::vector<std::string>{"3", "0", "1", "2"}));
  // The level 0 inputs now stand at indexes 0, 1 and 3, so position 3 means index 3 and not 2; the
  // child's input in between is skipped in the count.
  SetTabPosition(Diagram(), c, 0, 3);
  order.clear();
  for (const TDiagramTextRec& r : Diagram().Texts) order.push_back(r.Text);
  EXPECT_EQ(order, (std::vector<std::string>{"0", "1", "2", "3"})) << "third input of level 0 is item 2";
  SetTabPosition(Diagram(), c, 0, 0);
  EXPECT_EQ(c, 3) << "no place moves nothing";
}

TEST_F(DiagramTextItemTest, TheVariableListOffersWhatCanBeBound) {
  auto names = [](const std::vector<TVariableEntry>& l) {
    std::vector<std::string> out;
    for (const TVariableEntry& e : l) out.push_back(UpperAscii(e.Name));
    return out;
  };
  // Starts as true so that the next call must write false. The two flags in that call say whether
  // array elements are hidden and whether the list is for an input.
  bool cleared = true;
  std::vector<TVariableEntry> list = TextItemVariableList(Diagram(), Main(), false, true, &cleared);
  EXPECT_FALSE(cleared);
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list.back().Index, NewStringVariableEntry) << "an input may make a new string variable";
  const std::vector<std::string> all = names(list);
  EXPECT_NE(std::find(all.begin(), all.end(), "Z[1]"), all.end());
  list = TextItemVariableList(Diagram(), Main(), true, false, &cleared);
  const std::vector<std::string> n = names(list);
  EXPECT_EQ(std::find(n.begin(), n.end(), "Z[1]"), n.end()) << "array elements hidden";
  EXPECT_NE(std::find(n.begin(), n.end(), "T"), n.end());
  EXPECT_NE(n.back(), NewStringVariableText) << "an output makes no new variable";
  // Only array elements: the box is cleared and everything listed.
  SolveEquationsText("a[1] = 1\r\na[2] = 2\r\n", false);
  list = TextItemVariableList(Diagram(), Main(), true, false, &cleared);
  EXPECT_TRUE(cleared);
  EXPECT_EQ(names(list), (std::vector<std::string>{"A[1]", "A[2]"}));
}

TEST_F(DiagramTextItemTest, NewStringVariables) {
  EXPECT_EQ(NewStringVariableName("  Fluid"), "Fluid$");
  EXPECT_EQ(NewStringVariableName("Fluid$"), "Fluid$");
  EXPECT_EQ(NewStringVariableName(""), "");
  bool existed = false;
  const int n = MakeStringVariable(Main(), "Fluid$", existed);
  ASSERT_GT(n, 0);
  EXPECT_FALSE(existed);
  EXPECT_EQ(Main()->Var(n)->IsString, 1);
  // q$ came from the solved equations, so the result is 0 and not the index of the variable that
  // is there.
  EXPECT_EQ(MakeStringVariable(Main(), "q$", existed), 0);
  EXPECT_TRUE(existed) << "a name in use changes nothing";
}

TEST_F(DiagramTextItemTest, AStringInputShownAsAListTakesItsFirstLine) {
  int index = NewItem(dkText);
  TTextItemFields f = FieldsOf(index);
  f.Kind = dkInput;
  f.VarIndex = q;
  f.ShowUnits = true;  // "Use string list"
  f.FormatDisplay = true;
  int asked = 0;
  // Plays the part of the user editing the list and counts the calls. AllowableStrings takes off a
  // pair of quotes and drops empty lines, but a lone quote stays as it is.
  const TEditStrings edit = [&](TDiagramTextRec& item) {
    ++asked;
    item.DropDownStrings = AllowableStrings({"'R134a'", "", "Air", "'"});
  };
  ASSERT_EQ(ApplyTextItemFields(Diagram(), index, f, Main(), -1, edit), TTextItemRefusal::None);
  const TDiagramTextRec& item = Diagram().Texts[static_cast<size_t>(index)];
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(item.HasDropDown);
  EXPECT_EQ(item.DropDownStrings, (std::vector<std::string>{"R134a", "Air", "'"}));
  EXPECT_EQ(item.OwnerDraw, 1);
  // A string value is held as a number that leads to the string constant, so the item and its
  // variable must hold the same number.
  EXPECT_EQ(GetStringConstant(static_cast<int>(item.Value)), "R134a");
  EXPECT_EQ(Main()->Var(q)->Value, item.Value);
  // Without the string list the drop-down goes.
  f.ShowUnits = false;
  ASSERT_EQ(ApplyTextItemFields(Diagram(), index, f, Main(), -1, edit), TTextItemRefusal::None);
  EXPECT_FALSE(item.HasDropDown);
  EXPECT_EQ(item.OwnerDraw, 0);
}

TEST_F(DiagramTextItemTest, SeveralItemsChangeOnlyWhatWasChanged) {
  for (int i = 0; i < 3; ++i) {
    TDiagramTextRec& r = Diagram().Texts[static_cast<size_t>(NewItem(dkText))];
    r.Selected = 1;
    // Sizes 10, 11 and 12 differ so that a size copied from the loaded item would show.
    r.FontSize = static_cast<int16_t>(10 + i);
    r.Bounds = {10, static_cast<int16_t>(10 * i), 50, static_cast<int16_t>(10 * i + 8)};
  }
  Diagram().Texts[static_cast<size_t>(NewItem(dkText))].Selected = 0;
  // The difference between edited and loaded tells what was changed. Both come from item 2 with
  // size 12 and just the text colour differs, so the colour alone is passed on to the selected
  // items.
  const TTextItemFields loaded = FieldsOf(2);
  TTextItemFields edited = loaded;
  edited.TextColor = 0x0000FF;
  ApplyToSelectedItems(Diagram(), 0, edited, loaded);
  for (int i = 0; i < 3; ++i) {
    const TDiagramTextRec& r = Diagram().Texts[static_cast<size_t>(i)];
    EXPECT_EQ(r.TextColor, 0x0000FFu);
    EXPECT_EQ(r.FontSize, 10 + i) << "sizes stay";
    EXPECT_EQ(r.Bounds.Right, 50) << "nothing to measure again";
  }
  EXPECT_EQ(Diagram().Texts[3].TextColor, 0u) << "an item not selected stays";
}

TEST_F(DiagramTextItemTest, ClosingMovesItemsAtNegativePlacesIntoTheWindow) {
  TDiagramTextRec& a = Diagram().Texts[static_cast<size_t>(NewItem(dkText))];
  // The negative left goes to 5, a shift of 15, and the measured right goes with it from 30 to 45.
  a.Bounds = {-10, 20, 30, 40};
  TDiagramTextRec& b = Diagram().Texts[static_cast<size_t>(NewItem(dkText))];
  // 9999 is what an unmeasured edge holds, so the bottom stays while the top goes from -4 to 5;
  // moving it by 9 too would make it look like a measured edge.
  b.Bounds = {3, -4, 9999, 9999};
  TDiagramTextRec& c = Diagram().Texts[static_cast<size_t>(NewItem(dkText, 1))];
  c.Bounds = {-10, -10, 9999, 9999};
  TidyTextItems(Diagram(), 0);
  EXPECT_EQ(Diagram().Texts[0].Bounds.Left, 5);
  EXPECT_EQ(Diagram().Texts[0].Bounds.Right, 45) << "a measured right moves along";
  EXPECT_EQ(Diagram().Texts[1].Bounds.Top, 5);
  EXPECT_EQ(Diagram().Texts[1].Bounds.Bottom, 9999);
  EXPECT_EQ(Diagram().Texts[2].Bounds.Left, -10) << "another window's item stays";
}

TEST(DiagramTextItemMarkup, SymbolGridAndScripts) {
  EXPECT_EQ(ScriptMarkup("2", false), "\\d2\\");
  EXPECT_EQ(ScriptMarkup("n", true), "\\un\\");
  EXPECT_EQ(ScriptMarkup("", true), "");
  // Row and column count from 1. Rows 1 and 2 give small and capital Greek letters through their
  // Symbol font letters, so column 4 of row 2 is D for delta. Columns 22 to 24 of row 3 are the
  // same accents that ReplaceCodeWords writes, and column 25 is past the end and gives an empty
  // string.
  EXPECT_EQ(SymbolGridText(1, 1), "\\sa\\");
  EXPECT_EQ(SymbolGridText(1, 24), "\\sw\\");
  EXPECT_EQ(SymbolGridText(2, 4), "\\sD\\");
  EXPECT_EQ(SymbolGridText(3, 7), std::string(1, '\xB0')) << "the plain degree sign";
  EXPECT_EQ(SymbolGridText(3, 2), "\\s\xA5\\");
  EXPECT_EQ(SymbolGridText(3, 22), "\\.");
  EXPECT_EQ(SymbolGridText(3, 23), "\\_");
  EXPECT_EQ(SymbolGridText(3, 24), "\\^");
  EXPECT_EQ(SymbolGridText(3, 25), "");
  int size = 0;
  // Blanks around the number are ignored, and the limits 6 and 99 are themselves allowed.
  EXPECT_TRUE(ReadFontSize(" 12 ", size));
  EXPECT_EQ(size, 12);
  EXPECT_TRUE(ReadFontSize("6", size));
  EXPECT_TRUE(ReadFontSize("99", size));
  EXPECT_FALSE(ReadFontSize("", size));
}
