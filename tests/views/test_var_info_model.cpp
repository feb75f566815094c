// The Variable Information table: legal names, the renaming of a name in the
// equations text, typed guesses and limits with links, and the commit that
// renames (or refuses) and the restore of the state at opening.
#include <gtest/gtest.h>

#include <deque>

#include "app/CommandState.h"
#include "app/Workspace.h"
#include "compiler/CompileState.h"
#include "compiler/VarTable.h"
#include "core/EquationEditor.h"
#include "core/Numbers.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/UserInterface.h"
#include "core/WindowTable.h"
#include "tables/ArraysTable.h"
#include "tables/TableState.h"
#include "core/WorkspaceState.h"
#include "diagram/DiagramModel.h"
#include "e2e/E2eSupport.h"
#include "views/VarInfoModel.h"

using namespace kov;

namespace {

// Answers message boxes from a script (Yes once the script is used up).
class TScriptedUI : public THeadlessInterface {
 public:
  std::deque<int> Answers;
  int ShowMessageBox(const std::string& text, int kind, int help, bool tb) override {
    THeadlessInterface::ShowMessageBox(text, kind, help, tb);
    if (Answers.empty()) return kind == 7 ? mrYes : mrOK;
    const int a = Answers.front();
    Answers.pop_front();
    return a;
  }
};

TVariableRec* Var(const std::string& name) {
  TProblemRec* m = Workspace.MainProblem;
  for (int i = 1; m && i <= m->Model.VariableCount; ++i)
    if (m->Var(i) && m->Var(i)->Name == name) return m->Var(i);
  return nullptr;
}

int Row(const TVarInfoModel& model, const std::string& name) {
  for (int r = 0; r < model.RowCount(); ++r)
    if (model.CellText(r, vcName) == name) return r;
  return -1;
}

TEST(VarInfoNames, LegalNames) {
  const struct {
    const char* name;
    bool legal;
  } cases[] = {
      {"x", true},       {"T_in", true},   {"Z[3]", true},   {"Z[1,2]", true}, {"1abc", false},
      {"", false},       {"a+b", false},   {"a{b", false},   {"a\"b", false},  {"Z[k]", false},
      {"Z[3", false},    {"_x", false},    {"P$", true},
      // Accented letters after the first, as the equations take them.
      {"X\xE9", true},   {"T\xE9_2", true}, {"\xE9X", false},
      // What the equations would not read back as this one name.
      {"x'a", false},    {"x a", false},   {"x\ta", false}, {"x:a", false}, {"x;a", false},
      {"X\xC0", false},  {"x]", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsLegalVariableName(c.name), c.legal) << c.name;
  // A name the dialog lets through is one the compiler takes.
  for (const auto& c : cases) {
    if (!c.legal || std::string(c.name).find('[') != std::string::npos) continue;
    const std::string name = c.name;
    const bool text = name.back() == '$';  // a string variable
    const TBatchResult r = kovtest::SolveFresh(text ? name + " = 'a'\n" : name + " + y = 10\n" + name + " - y = 2\n");
    EXPECT_EQ(r.ExitCode, 0) << name << ": " << r.ErrorOutput;
  }
  kov::Run.Reset();
}

TEST(VarInfoNames, ReplaceNameInText) {
  const struct {
    std::string text, oldName, newName;
    bool array;
    std::string expected;
    int count;
  } cases[] = {
      // Any letter case; whole names only; comments stay.
      {"x = 2*X + xy {x} \"x\" // x\nx2 = x", "x", "Speed", false,
       "Speed = 2*Speed + xy {x} \"x\" // x\nx2 = Speed", 3},
      {"a_x = x_a + x", "x", "y", false, "a_x = x_a + y", 1},
      // An array's base followed by "[" (a digit may follow).
      {"Z[1] = 2; z[i] = 3; zz[1] = Z", "Z", "Q", true, "Q[1] = 2; Q[i] = 3; zz[1] = Z", 2},
      {"T = 1", "T", "Temperature", false, "Temperature = 1", 1},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    int last = static_cast<int>(text.size());
    EXPECT_EQ(ReplaceNameInText(text, 0, last, c.oldName, c.newName, c.array), c.count) << c.text;
    EXPECT_EQ(text, c.expected);
    EXPECT_EQ(last, static_cast<int>(text.size()));
  }
  // Only the range is searched.
  std::string text = "x = 1\nx = 2";
  int last = 5;
  ReplaceNameInText(text, 0, last, "x", "yy", false);
  EXPECT_EQ(text, "yy = 1\nx = 2");
  EXPECT_EQ(last, 6);
}

class VarInfoModel : public ::testing::Test {
 protected:
  void SetUp() override {
    const TBatchResult r = kovtest::SolveFresh("x = 2\ny = x + 3 {y from x}\nZ[1] = 1\nZ[2] = y\nw = Z[2]*2\n");
    ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    kov::Run.BatchMode = false;
    SetUserInterface(&ui_);
  }
  void TearDown() override {
    SetUserInterface(nullptr);
    kov::Run.Reset();
  }
  TScriptedUI ui_;
};

TEST_F(VarInfoModel, RowsFoldArraysAndShowConstantsAsValues) {
  TVarInfoModel m;
  m.Open(false);
  ASSERT_EQ(m.Blocks().size(), 1u);
  EXPECT_EQ(m.ColumnCount(), 10);
  EXPECT_GE(Row(m, "Z[1]"), 0);
  EXPECT_GE(Row(m, "Z[2]"), 0);
  m.ShowArrays = false;
  m.BuildRows();
  EXPECT_EQ(Row(m, "Z[2]"), -1);
  EXPECT_GE(Row(m, "Z[]"), 0);
  // x = 2 sets x to a constant: its guess cell shows the value, in bold.
  const int rx = Row(m, "x");
  EXPECT_TRUE(m.CellBold(rx, vcGuess));
}

TEST_F(VarInfoModel, TypedLimitsAndLinks) {
  TVarInfoModel m;
  m.Open(false);
  const int ry = Row(m, "y"), rw = Row(m, "w");
  m.SetEditText(ry, vcUpper, "INF");
  EXPECT_EQ(Var("y")->Upper, InfinityValue);
  EXPECT_EQ(m.CellText(ry, vcUpper), "infinity");
  m.SetEditText(ry, vcLower, "-inf");
  EXPECT_EQ(Var("y")->Lower, -InfinityValue);
  // A name links the limit and copies the present value (w = 2*5 = 10).
  m.SetEditText(ry, vcLower, "w");
  EXPECT_EQ(m.CellText(ry, vcLower), "w");
  EXPECT_EQ(Var("y")->Lower, 10.0L);
  EXPECT_NE(Var("y")->LowerLink, 0);
  m.SetEditText(ry, vcLower, "1.5");
  EXPECT_EQ(Var("y")->LowerLink, 0);
  EXPECT_EQ(Var("y")->Lower, 1.5L);
  // An unknown name marks the cell and OK is refused.
  m.SetEditText(rw, vcGuess, "nothere");
  EXPECT_EQ(m.PendingRow, rw);
  EXPECT_FALSE(m.Commit());
  m.SetEditText(rw, vcGuess, "4");
  EXPECT_EQ(m.PendingRow, -1);
  EXPECT_TRUE(m.Commit());
  EXPECT_EQ(Var("w")->Guess, 4.0L);
}

TEST_F(VarInfoModel, FoldedArrayTakesNumbersAndElementLinks) {
  TVarInfoModel m;
  m.Open(false);
  m.ShowArrays = false;
  m.BuildRows();
  const int rz = Row(m, "Z[]");
  m.SetEditText(rz, vcGuess, "7");
  EXPECT_EQ(Var("Z[1]")->Guess, 7.0L);
  EXPECT_EQ(Var("Z[2]")->Guess, 7.0L);
  m.SetEditText(rz, vcLower, "y");
  EXPECT_EQ(Var("Z[1]")->LowerLink, Var("Z[2]")->LowerLink);
  EXPECT_EQ(Var("Z[2]")->Lower, 5.0L);
}

TEST_F(VarInfoModel, DisplayMenusAndKeyMark) {
  TVarInfoModel m;
  m.Open(false);
  const int rw = Row(m, "w");
  Var("w")->Format = MakeFormat(fkFixed, 5);
  m.SetHighlight(rw, 0);
  m.SetFormatKind(rw, fkTime);
  EXPECT_EQ(Var("w")->Format.Digits, 2);  // seconds
  EXPECT_EQ(m.CellText(rw, vcDigits), "S");
  EXPECT_EQ(m.CellText(rw, vcHighlight), "N");  // shown again, normal
  m.ToggleKey(rw);
  EXPECT_EQ(m.CellText(rw, vcKey), "X");
  m.ToggleKey(rw);
  EXPECT_EQ(m.CellText(rw, vcKey), "");
  m.ToggleKey(rw);
  EXPECT_TRUE(m.Commit());
  EXPECT_EQ(Workspace.KeyVariableCount, 1);
}

TEST_F(VarInfoModel, RenameChangesTextAndName) {
  TVarInfoModel m;
  m.Open(false);
  m.SetEditText(Row(m, "y"), vcName, "Speed");
  ASSERT_TRUE(m.Commit());
  EXPECT_EQ(EquationEditor().Text(), "x = 2\nSpeed = x + 3 {y from x}\nZ[1] = 1\nZ[2] = Speed\nw = Z[2]*2\n");
  MakeMainProblemCurrent();
  EXPECT_GT(FindVarIndex("SPEED"), 0);
  EXPECT_EQ(FindVarIndex("Y"), 0);
  // The solve after the renaming finds the same values under the new name.
  const std::string renamed = EquationEditor().Text();
  const TBatchResult r = kovtest::SolveFresh(renamed);
  EXPECT_EQ(kovtest::NumericValues(r.Output)["Speed"], 5.0L) << r.Output << r.ErrorOutput;
}

// A renamed variable is renamed in the diagram's statements too, where its
// name stands as a whole token: a drop-down line after its "//", a check
// box's statements, a radio button's statements. A longer name that holds
// it (xx, x2) and the shown part of a drop-down line stay.
TEST_F(VarInfoModel, RenameReachesTheDiagramStatements) {
  TDiagramModel& d = Diagram();
  TDiagramTextRec input;
  input.HasDropDown = true;
  input.DropDownStrings = {"x//x=1;xx=X+2", "x2 only"};
  d.Texts.push_back(input);
  TDiagramCheckBox box;
  box.UncheckedText = "x=0";
  box.CheckedText = "x2=1\ny=X*3";
  d.CheckBoxes.push_back(box);
  TDiagramRadioGroup group;
  group.ButtonTexts = {"x=sin(X)", "z=[x]"};
  d.RadioGroups.push_back(group);
  TVarInfoModel m;
  m.Open(false);
  m.SetEditText(Row(m, "x"), vcName, "Speed");
  ASSERT_TRUE(m.Commit());
  EXPECT_EQ(d.Texts.back().DropDownStrings, (std::vector<std::string>{"x//Speed=1;xx=Speed+2", "x2 only"}));
  EXPECT_EQ(d.CheckBoxes.back().UncheckedText, "Speed=0");
  EXPECT_EQ(d.CheckBoxes.back().CheckedText, "x2=1\ny=Speed*3");
  EXPECT_EQ(d.RadioGroups.back().ButtonTexts, (std::vector<std::string>{"Speed=sin(Speed)", "z=[Speed]"}));
  d.Texts.pop_back();
  d.CheckBoxes.pop_back();
  d.RadioGroups.pop_back();
}

// A format given to an array's row reaches the array's column of the Arrays
// window, which gives its format back to the variables at the Solution
// window's next activation: the change is kept.
TEST_F(VarInfoModel, ArrayFormatReachesItsArraysColumn) {
  ASSERT_NE(Tables.TableForms[tkArrays].get(), nullptr);
  const uint8_t keep = Settings.Preferences.UseArrayWindow;
  Settings.Preferences.UseArrayWindow = 1;
  TVarInfoModel m;
  m.Open(false);
  m.ShowArrays = false;
  m.BuildRows();
  const int row = Row(m, "Z[]");
  ASSERT_GE(row, 0);
  m.SetFormatKind(row, fkFixed);
  m.SetDigits(row, 2);
  ASSERT_TRUE(m.Commit());
  ApplyArraysColumnFormats();
  for (const char* name : {"Z[1]", "Z[2]"}) {
    EXPECT_EQ(Var(name)->Format.Kind, fkFixed) << name;
    EXPECT_EQ(Var(name)->Format.Digits, 2) << name;
  }
  Settings.Preferences.UseArrayWindow = keep;
}

TEST_F(VarInfoModel, RenameOnlyTheCaseAsks) {
  TVarInfoModel m;
  m.Open(false);
  m.SetEditText(Row(m, "x"), vcName, "X");
  ASSERT_TRUE(m.Commit());
  ASSERT_FALSE(ui_.Shown.empty());
  EXPECT_EQ(ui_.Shown.back(), "Change every occurrence of variable x to X?");
  EXPECT_EQ(EquationEditor().Text(), "X = 2\ny = X + 3 {y from x}\nZ[1] = 1\nZ[2] = y\nw = Z[2]*2\n");
}

TEST_F(VarInfoModel, RenameRefusedOrDeclined) {
  TVarInfoModel m;
  m.Open(false);
  // To the name of another variable: message 473, the dialog stays.
  m.SetEditText(Row(m, "y"), vcName, "W");
  EXPECT_FALSE(m.Commit());
  EXPECT_EQ(ui_.Shown.back(), "Variable y cannot be changed to W because variable W is already defined.");
  // A name beginning with a digit: message 472.
  m.SetEditText(Row(m, "W"), vcName, "2y");
  EXPECT_FALSE(m.Commit());
  EXPECT_EQ(ui_.Shown.back(), "2y is not a legal variable name.");
  // No puts the old name back.
  m.SetEditText(Row(m, "2y"), vcName, "v");
  ui_.Answers = {mrNo};
  EXPECT_TRUE(m.Commit());
  EXPECT_EQ(Var("y")->Name, "y");
  EXPECT_EQ(EquationEditor().Text().substr(0, 10), "x = 2\ny = ");
}

TEST_F(VarInfoModel, RenameArrayWithElementsHidden) {
  TVarInfoModel m;
  m.Open(false);
  m.ShowArrays = false;
  m.BuildRows();
  m.SetEditText(Row(m, "Z[]"), vcName, "Q");
  ASSERT_TRUE(m.Commit());
  EXPECT_NE(Var("Q[1]"), nullptr);
  EXPECT_NE(Var("Q[2]"), nullptr);
  EXPECT_EQ(EquationEditor().Text(), "x = 2\ny = x + 3 {y from x}\nQ[1] = 1\nQ[2] = y\nw = Q[2]*2\n");
}

TEST_F(VarInfoModel, AllAnswersTheRestOfTheBlock) {
  TVarInfoModel m;
  m.Open(false);
  m.SetEditText(Row(m, "x"), vcName, "a1");
  m.SetEditText(Row(m, "y"), vcName, "b1");
  ui_.Answers = {mrAll};
  ASSERT_TRUE(m.Commit());
  EXPECT_EQ(ui_.Shown.size(), 1u);
  EXPECT_EQ(EquationEditor().Text(), "a1 = 2\nb1 = a1 + 3 {y from x}\nZ[1] = 1\nZ[2] = b1\nw = Z[2]*2\n");
}

TEST_F(VarInfoModel, ApplyThenCancelRestoresTheOpeningState) {
  TVarInfoModel m;
  m.Open(false);
  const Extended guess = Var("w")->Guess;
  m.SetEditText(Row(m, "w"), vcGuess, "123");
  m.SetEditText(Row(m, "w"), vcUnits, "kJ");
  m.SetEditText(Row(m, "y"), vcName, "vel");
  ASSERT_TRUE(m.Commit());  // Apply
  EXPECT_EQ(Var("w")->Units, "kJ");
  const std::vector<std::string> macro = m.MacroLines();
  ASSERT_EQ(macro.size(), 1u);
  EXPECT_EQ(macro[0], "VARINFO  w   GUESS=123 UNITS='kJ'");
  m.Restore();  // Cancel
  EXPECT_EQ(Var("w")->Guess, guess);
  EXPECT_EQ(Var("w")->Units, "");
  MakeMainProblemCurrent();
  EXPECT_GT(FindVarIndex("Y"), 0);
  EXPECT_EQ(FindVarIndex("VEL"), 0);
}

// A renaming committed by Apply is taken back by Cancel everywhere it was
// made: the equations and the diagram's statements name the old variable
// again, as the information does, and the next solve keeps its information.
TEST_F(VarInfoModel, CancelAfterApplyTakesTheRenamingBackInTheTexts) {
  const std::string opening = EquationEditor().Text();
  TDiagramModel& d = Diagram();
  TDiagramCheckBox box;
  box.UncheckedText = "x=0";
  box.CheckedText = "x=1";
  d.CheckBoxes.push_back(box);
  TVarInfoModel m;
  m.Open(false);
  m.SetEditText(Row(m, "x"), vcName, "x3");
  m.SetEditText(Row(m, "x"), vcUnits, "m");
  ASSERT_TRUE(m.Commit());  // Apply
  EXPECT_EQ(EquationEditor().Text(), "x3 = 2\ny = x3 + 3 {y from x}\nZ[1] = 1\nZ[2] = y\nw = Z[2]*2\n");
  EXPECT_EQ(d.CheckBoxes.back().CheckedText, "x3=1");
  m.Restore();  // Cancel
  EXPECT_EQ(EquationEditor().Text(), opening);
  EXPECT_EQ(d.CheckBoxes.back().UncheckedText, "x=0");
  EXPECT_EQ(d.CheckBoxes.back().CheckedText, "x=1");
  ASSERT_NE(Var("x"), nullptr);
  EXPECT_EQ(Var("x")->Units, "");
  MakeMainProblemCurrent();
  EXPECT_GT(FindVarIndex("X"), 0);
  EXPECT_EQ(FindVarIndex("X3"), 0);
  d.CheckBoxes.pop_back();
  // Cancel without a renaming leaves the texts alone.
  TVarInfoModel again;
  again.Open(false);
  EquationEditor().SetText(opening + "q = 1\n");
  again.Restore();
  EXPECT_EQ(EquationEditor().Text(), opening + "q = 1\n");
}

TEST_F(VarInfoModel, FillHandleCopiesValueAndLink) {
  TVarInfoModel m;
  m.Open(false);
  const int rw = Row(m, "w");
  m.SetEditText(0, vcGuess, "w");
  m.FillCells(vcGuess, 0, 3);
  // w = Z[2]*2 = 10: the rows below take the link and its value.
  for (int r = 1; r <= 3; ++r) {
    const TVariableRec* v = Workspace.MainProblem->Var(m.RowVariable(r));
    EXPECT_EQ(v->GuessLink, m.RowVariable(rw)) << r;
    EXPECT_EQ(v->Guess, 10.0L) << r;
  }
}

TEST_F(VarInfoModel, OneEquationsVariablesForUnits) {
  // w = Z[2]*2 refers to w and Z[2]: only they get rows, in units mode.
  TEquationRec* e = Workspace.MainProblem->Model.EquationList;
  while (e && e->Text.rfind("w=", 0) != 0) e = e->Next;
  ASSERT_NE(e, nullptr);
  MakeMainProblemCurrent();
  TVarInfoModel m;
  ASSERT_TRUE(m.OpenForEquation(e));
  ASSERT_EQ(m.RowCount(), 2);
  EXPECT_GE(Row(m, "w"), 0);
  EXPECT_GE(Row(m, "Z[2]"), 0);
  EXPECT_FALSE(m.CellSelectable(0, vcName));
  EXPECT_TRUE(m.CellSelectable(0, vcUnits));
}

TEST_F(VarInfoModel, PrintedTable) {
  TVarInfoModel m;
  m.Open(false);
  Var("w")->Units = "kJ";
  // A fresh workspace has no comments left from an earlier document.
  EXPECT_TRUE(Workspace.VariableComments.empty());
  const std::vector<std::string> lines = m.PrintLines();
  ASSERT_EQ(static_cast<int>(lines.size()), m.RowCount() + 1);
  // Names at least 9 wide plus 3; then 15 characters a column; the units
  // column as wide as the longest units text plus 3, then the comment.
  EXPECT_EQ(lines[0], "Variable    Guess          Lower          Upper          Units Comment");
  const int rw = Row(m, "w");
  EXPECT_EQ(lines[static_cast<size_t>(rw) + 1].substr(0, 12), "w           ");
  EXPECT_EQ(lines[static_cast<size_t>(rw) + 1].substr(42), "infinity       kJ");
}


TEST_F(VarInfoModel, CopyAndPasteOfCells) {
  TVarInfoModel m;
  m.Open(false);
  const int rx = Row(m, "x"), ry = Row(m, "y"), rw = Row(m, "w");
  Var("y")->Units = "kPa";
  Var("w")->Guess = 4;
  Var("w")->Format = MakeFormat(fkFixed, 2);
  // One cell is its edit text; a range is TAB between cells and CR LF
  // between rows (the display columns give their letters).
  EXPECT_EQ(m.CopyText(ry, vcUnits, ry, vcUnits), "kPa");
  EXPECT_EQ(m.CopyText(rw, vcGuess, rw, vcGuess), "4.00");
  const std::string lower = m.CellText(rw, vcLower), upper = m.CellText(rw, vcUpper);
  EXPECT_EQ(m.CopyText(rw, vcGuess, rw, vcUpper), "4.00\t" + lower + "\t" + upper);
  struct TCase {
    const char* why;
    int top, left, bottom, right;
    std::string text;
    int set;
  } cases[] = {
      {"a number into one guess", rw, vcGuess, rw, vcGuess, "7.5", 1},
      {"units into one cell", rx, vcUnits, rx, vcUnits, "m/s", 1},
      {"one value fills a range of units", rx, vcUnits, ry, vcUnits, "kJ", 2},
      {"fields across and lines down; the trailing line break adds no row", rw, vcGuess, rw, vcUpper,
       "2\t-1\t9\r\n", 3},
      {"the display columns are skipped", rw, vcUpper, rw, vcUpper, "9\tF\t2\tN\tMJ", 2},
      {"rows past the last are dropped", m.RowCount() - 1, vcUnits, m.RowCount() - 1, vcUnits, "a\r\nb\r\nc", 1},
      // A picture on the clipboard is no text: the guess stays.
      {"no text pastes nothing", rw, vcGuess, rw, vcGuess, "", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(m.PasteText(c.top, c.left, c.bottom, c.right, c.text), c.set);
  }
  EXPECT_EQ(Var("x")->Units, "kJ");
  EXPECT_EQ(Var("y")->Units, "kJ");
  EXPECT_EQ(Var("w")->Guess, 2.0L);
  EXPECT_EQ(Var("w")->Lower, -1.0L);
  EXPECT_EQ(Var("w")->Upper, 9.0L);
  EXPECT_EQ(m.PendingCol, -1);
  // A copied link pastes as the link; an unknown name stays the pending
  // cell, also when later cells of the paste are fine.
  m.SetEditText(rw, vcLower, "y");
  const std::string link = m.CopyText(rw, vcLower, rw, vcLower);
  EXPECT_EQ(link, "y");
  const int rz = Row(m, "Z[1]");
  m.PasteText(rz, vcLower, rz, vcLower, link);
  EXPECT_EQ(Var("Z[1]")->LowerLink, m.RowVariable(ry));
  m.PasteText(rw, vcGuess, rw, vcLower, "nothing\t2");
  EXPECT_EQ(m.PendingRow, rw);
  EXPECT_EQ(m.PendingCol, vcGuess);
  EXPECT_EQ(Var("w")->Lower, 2.0L);
}

TEST_F(VarInfoModel, OpensAtTheVariableAtTheCaret) {
  // 14 variables: more than 12, so the row of the name at the caret is
  // made current and the top row.
  std::string text;
  for (char c = 'a'; c <= 'n'; ++c) text += std::string(1, c) + "1 = " + std::to_string(c - 'a') + "\n";
  text += "q = k1 + 1\n";
  const TBatchResult r = kovtest::SolveFresh(text);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EquationEditor().SetText(text);
  const int at = static_cast<int>(text.find("k1 + 1"));
  struct TCase {
    const char* why;
    int start, length;
    bool fromEditor;
    std::string row;  // the name of the current row ("" : the first row)
  } cases[] = {
      {"caret inside a name", at + 1, 0, true, "k1"},
      {"caret just after a name", at + 2, 0, true, "k1"},
      {"a selection with blanks", at - 1, 4, true, "k1"},
      {"not opened from the editor", at + 1, 0, false, ""},
      {"caret on no name", at + 3, 0, true, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.why);
    EquationEditor().SetSelection(c.start, c.length);
    TVarInfoModel m;
    m.Open(false, c.fromEditor);
    EXPECT_EQ(m.CurrentCol, vcGuess);
    if (c.row.empty()) {
      EXPECT_EQ(m.CurrentRow, 0);
    } else {
      EXPECT_EQ(m.CellText(m.CurrentRow, vcName), c.row);
      EXPECT_EQ(m.TopRow, m.CurrentRow);
    }
  }
  // In units mode the units cell of the first row.
  TVarInfoModel units;
  units.Open(true, true);
  EXPECT_EQ(units.CurrentRow, 0);
  EXPECT_EQ(units.CurrentCol, vcUnits);
}

TEST_F(VarInfoModel, OpensOnTheBlockAtTheCaret) {
  const std::string text = "MODULE Pump(a : b)\n  b = 2*a + c\n  c = 1\nEND\nCALL Pump(3 : y)\nx = y + 1\n";
  const TBatchResult r = kovtest::SolveFresh(text);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EquationEditor().SetText(text);
  const struct {
    std::string at;
    std::string block;
  } cases[] = {{"b = 2*a", "Module Pump"}, {"x = y", "MAIN program"}};
  for (const auto& c : cases) {
    EquationEditor().SetSelection(static_cast<int>(text.find(c.at)), 0);
    TVarInfoModel m;
    m.Open(false);
    ASSERT_EQ(m.Blocks().size(), 2u);
    EXPECT_EQ(m.Blocks()[static_cast<size_t>(m.SelectedBlock())].Caption, c.block) << c.at;
    EXPECT_EQ(m.ColumnCount(), c.block == "MAIN program" ? 10 : 8);
  }
}

// Records the macro lines and the windows the commit hides.
class TSeenWindow : public TWindowHandle {
 public:
  void Show() override { shown = true; }
  void Hide() override { shown = false; }
  bool IsShown() const override { return shown; }
  void ReturnIntoFrame() override {}
  void Release() override {}
  bool shown = true;
};

TEST_F(VarInfoModel, CommitRecordsMacroLinesAndClosesTheResults) {
  TSeenWindow solution, residuals;
  ASSERT_TRUE(RegisterWindow(&solution, wsSolution));
  ASSERT_TRUE(RegisterWindow(&residuals, wsResiduals));
  std::vector<std::string> recorded;
  Commands.Frame.MacroRecording = true;
  Commands.Frame.RecordMacroLine = [&](const std::string& l) { recorded.push_back(l); };
  for (const bool unitsMode : {true, false}) {
    SCOPED_TRACE(unitsMode ? "units mode" : "normal");
    recorded.clear();
    solution.shown = residuals.shown = true;
    TVarInfoModel m;
    m.Open(unitsMode);
    m.ShowArrays = false;  // remembered for the next opening
    m.SetEditText(Row(m, "w"), vcUnits, unitsMode ? "kJ" : "MJ");
    m.SetEditText(Row(m, "w"), vcUpper, unitsMode ? "100" : "200");
    ASSERT_TRUE(m.Commit());
    // Only the changed fields, in the order guess, lower, upper, display, units.
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0], unitsMode ? "VARINFO  w   UPPER=1.0000E+02 UNITS='kJ'"
                                     : "VARINFO  w   UPPER=2.0000E+02 UNITS='MJ'");
    EXPECT_EQ(solution.shown, unitsMode);
    EXPECT_EQ(residuals.shown, unitsMode);
    EXPECT_FALSE(Workspace.ShowArrayElementsSetting);
    TVarInfoModel next;
    next.Open(false);
    EXPECT_FALSE(next.ShowArrays);
    Workspace.ShowArrayElementsSetting = true;
  }
  Commands.Frame.MacroRecording = false;
  Commands.Frame.RecordMacroLine = nullptr;
  UnregisterWindow(&solution);
  UnregisterWindow(&residuals);
}

TEST_F(VarInfoModel, PrintedStringsAndConstants) {
  // y and z are solved together, not given at once like x.
  const TBatchResult r = kovtest::SolveFresh("s$ = 'pump'\nx = 2\ny + z = x + 7\nz = 2*y\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  TVarInfoModel m;
  m.Open(false);
  m.ShowStrings = true;
  m.ShowValues = true;  // the printout shows guesses all the same
  m.BuildRows();
  Var("y")->Guess = 7;
  const std::vector<std::string> lines = m.PrintLines();
  const int rs = Row(m, "s$"), rx = Row(m, "x"), ry = Row(m, "y");
  ASSERT_GE(rs, 0);
  // The string's value, with no units after it.
  EXPECT_EQ(lines[static_cast<size_t>(rs) + 1], "s$          pump");
  // x = 2 prints its value, in italics; y its guess, upright.
  EXPECT_EQ(lines[static_cast<size_t>(rx) + 1].substr(0, 13), "x           2");
  EXPECT_EQ(lines[static_cast<size_t>(ry) + 1].substr(0, 13), "y           7");
  EXPECT_TRUE(m.PrintLineItalic(rx));
  EXPECT_FALSE(m.PrintLineItalic(ry));
  EXPECT_EQ(TVarInfoModel::PrintTitle(""), "(Untitled)");
  EXPECT_EQ(TVarInfoModel::PrintTitle("/home/me/pump.kov"), "pump.kov");
}

TEST_F(VarInfoModel, FunctionAndProcedureLocals) {
  const TBatchResult r = kovtest::SolveFresh(
      "FUNCTION area(d)\n  r := d/2\n  area := pi*r^2\nEND\n"
      "PROCEDURE split(t : h, m)\n  h := trunc(t)\n  m := (t - h)*60\nEND\n"
      "a = area(2)\nCALL split(1.5 : hh, mm)\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  TVarInfoModel m;
  m.Open(false);
  ASSERT_EQ(m.Blocks().size(), 3u);
  EXPECT_EQ(m.Blocks()[1].Caption, "Function area");
  EXPECT_EQ(m.Blocks()[2].Caption, "Procedure split");
  // A Function lists its own name with its locals, sorted by name; a
  // Procedure its arguments and locals but not its own name.
  const struct {
    int block;
    std::vector<std::string> rows;
  } cases[] = {{1, {"area", "d", "r"}}, {2, {"h", "m", "t"}}};
  for (const auto& c : cases) {
    m.SelectBlock(c.block);
    EXPECT_EQ(m.ColumnCount(), 8);
    std::vector<std::string> rows;
    for (int i = 0; i < m.RowCount(); ++i) rows.push_back(m.CellText(i, vcName));
    EXPECT_EQ(rows, c.rows) << m.Blocks()[static_cast<size_t>(c.block)].Caption;
  }
  m.SelectBlock(1);
  const int rr = Row(m, "r");
  // Only the name and the units can be selected; no guesses or limits.
  EXPECT_TRUE(m.CellSelectable(rr, vcName));
  EXPECT_TRUE(m.CellSelectable(rr, vcUnits));
  EXPECT_FALSE(m.CellSelectable(rr, vcGuess));
  EXPECT_EQ(m.CellText(rr, vcLower), "not appl.");
  m.SetEditText(rr, vcUnits, "m");
  m.SetEditText(rr, vcGuess, "5");  // ignored
  m.SetFormatKind(rr, fkFixed);
  m.SetDigits(rr, 3);
  m.FillCells(vcUnits, rr, 0);  // "area" and "d" take the units too
  EXPECT_EQ(m.CellText(Row(m, "area"), vcUnits), "m");
  EXPECT_EQ(m.CellText(Row(m, "d"), vcUnits), "m");
  EXPECT_EQ(m.CellText(rr, vcFormat), "F");
  EXPECT_EQ(m.CellText(rr, vcDigits), "3");
  // Cancel gives the locals back their units and formats.
  m.Restore();
  EXPECT_EQ(m.CellText(rr, vcUnits), "");
  EXPECT_EQ(m.CellText(rr, vcFormat), "A");
  EXPECT_EQ(m.CellText(Row(m, "d"), vcUnits), "");
}

TEST_F(VarInfoModel, RenamedColumnsOfTheParametricTable) {
  // A parametric table with columns for y (with units) and w.
  auto table = std::make_unique<TTableRec>();
  auto first = std::make_unique<TTableColumn>();
  for (int i = 1; i <= Workspace.MainProblem->Model.VariableCount; ++i)
    if (Workspace.MainProblem->Var(i)->Name == "y") first->VarIndex = i;
  first->Header = "y\r[kPa]";
  auto second = std::make_unique<TTableColumn>();
  for (int i = 1; i <= Workspace.MainProblem->Model.VariableCount; ++i)
    if (Workspace.MainProblem->Var(i)->Name == "w") second->VarIndex = i;
  second->Header = "w";
  first->Next = std::move(second);
  table->Columns = std::move(first);
  Tables.TableLists[1].push_back(std::move(table));
  TVarInfoModel m;
  m.Open(false);
  m.SetEditText(Row(m, "y"), vcName, "Speed");
  ASSERT_TRUE(m.Commit());
  const TTableColumn* c = Tables.TableLists[1].back()->Columns.get();
  EXPECT_EQ(c->Header, "Speed\r[kPa]");  // the units part stays
  EXPECT_EQ(c->Next->Header, "w");
  Tables.TableLists[1].clear();
}

TEST_F(VarInfoModel, ArrayRowFormatReachesItsElementsWhenShownAgain) {
  TVarInfoModel m;
  m.Open(false);
  m.ShowArrayElements(false);
  const int rz = Row(m, "Z[]");
  ASSERT_GE(rz, 0);
  m.SetFormatKind(rz, fkExponential);
  m.SetDigits(rz, 2);
  m.SetEditText(rz, vcUnits, "m");
  m.ShowArrayElements(true);
  for (const char* name : {"Z[1]", "Z[2]"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(m.CellText(Row(m, name), vcFormat), "E");
    EXPECT_EQ(m.CellText(Row(m, name), vcDigits), "2");
    EXPECT_EQ(m.CellText(Row(m, name), vcUnits), "m");
  }
}

TEST_F(VarInfoModel, TimeFormatDigitsAreHoursMinutesOrSeconds) {
  const struct {
    int digits;
    std::string shown;
    int stored;
  } cases[] = {{0, "M", 1}, {1, "M", 1}, {2, "S", 2}, {5, "S", 2}};
  for (const auto& c : cases) {
    Var("w")->Format = MakeFormat(fkTime, c.digits);
    TVarInfoModel m;
    m.Open(false);
    EXPECT_EQ(m.CellText(Row(m, "w"), vcDigits), c.shown) << c.digits;
    EXPECT_EQ(Var("w")->Format.Digits, c.stored) << c.digits;
  }
  // Choosing Time for a variable with 5 digits gives seconds.
  Var("w")->Format = MakeFormat(fkFixed, 5);
  TVarInfoModel m;
  m.Open(false);
  m.SetFormatKind(Row(m, "w"), fkTime);
  EXPECT_EQ(m.CellText(Row(m, "w"), vcDigits), "S");
}

}  // namespace

TEST_F(VarInfoModel, OnlyCalledModulesAndSubprogramsAreBlocks) {
  // Pump is called, Idle and Spare are only defined.
  const std::string text =
      "MODULE Pump(a : b)\n  b = 2*a\nEND\nMODULE Idle(a : b)\n  b = 3*a\nEND\n"
      "SUBPROGRAM Spare(a : b)\n  b = 4*a\nEND\nCALL Pump(3 : y)\nx = y + 1\n";
  const TBatchResult r = kovtest::SolveFresh(text);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  TVarInfoModel m;
  m.Open(false);
  std::vector<std::string> captions;
  for (const TVarInfoBlock& b : m.Blocks()) captions.push_back(b.Caption);
  EXPECT_EQ(captions, (std::vector<std::string>{"MAIN program", "Module Pump"}));
}

TEST_F(VarInfoModel, ElementUnitsReachTheOtherElementsWhenUnitsAreAutomatic) {
  // Units typed on the row of Z[1] (elements shown); Z[2] starts with the
  // units given, set automatically or by the user.
  const struct {
    bool automatic;
    std::string before;
    uint8_t beforeAuto;
    std::string after;
  } cases[] = {
      {true, "", 0, "m"},       // none of its own: takes them
      {true, "kg", 1, "m"},     // set automatically: replaced
      {true, "ft", 0, "ft"},    // the user's own: kept
      {false, "", 0, ""},       // automatic units off: nothing reaches it
  };
  const uint8_t keep = Settings.Preferences.AutoSetUnits;
  for (const auto& c : cases) {
    Settings.Preferences.AutoSetUnits = c.automatic ? 1 : 0;
    TVarInfoModel m;
    m.Open(false);
    m.ShowArrays = true;
    m.BuildRows();
    Var("Z[2]")->Units = c.before;
    Var("Z[2]")->AutoUnits = c.beforeAuto;
    ASSERT_GE(Row(m, "Z[1]"), 0);
    m.SetEditText(Row(m, "Z[1]"), vcUnits, "m");
    EXPECT_EQ(Var("Z[1]")->Units, "m");
    EXPECT_EQ(Var("Z[2]")->Units, c.after) << c.automatic << " '" << c.before << "'";
    m.Restore();
  }
  Settings.Preferences.AutoSetUnits = keep;
}

TEST_F(VarInfoModel, ArrayUnitsAreCarriedAtOkUnlessCtrlIsHeld) {
  const uint8_t keep = Settings.Preferences.AutoSetUnits;
  Settings.Preferences.AutoSetUnits = 0;  // nothing is given at typing time
  const struct {
    bool ctrl;
    std::string second;
  } cases[] = {{false, "m"}, {true, ""}};
  for (const auto& c : cases) {
    const TBatchResult r = kovtest::SolveFresh("Z[1] = 1\nZ[2] = 2\n");
    ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    TVarInfoModel m;
    m.Open(false);
    m.ShowArrays = true;
    m.BuildRows();
    m.SetEditText(Row(m, "Z[1]"), vcUnits, "m");
    ASSERT_EQ(Var("Z[2]")->Units, "");
    ASSERT_TRUE(m.Commit(c.ctrl));
    EXPECT_EQ(Var("Z[1]")->Units, "m");
    EXPECT_EQ(Var("Z[2]")->Units, c.second) << "ctrl " << c.ctrl;
  }
  Settings.Preferences.AutoSetUnits = keep;
}

TEST_F(VarInfoModel, PrintedStringLeavesThirtyCharactersBeforeItsUnits) {
  const TBatchResult r = kovtest::SolveFresh("s$ = 'pump'\nx = 2\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  TVarInfoModel m;
  m.Open(false);
  m.ShowStrings = true;
  m.BuildRows();
  Var("s$")->Units = "m";
  const int rs = Row(m, "s$");
  ASSERT_GE(rs, 0);
  // Names are 9 + 3 = 12 wide; "pump" starts at 12 and the units 30 further
  // on, at 42: "s$", 10 blanks, "pump", 26 blanks, "m".
  EXPECT_EQ(m.PrintLines()[static_cast<size_t>(rs) + 1],
            "s$" + std::string(10, ' ') + "pump" + std::string(26, ' ') + "m");
}

// "U[]" typed as a limit of the folded row of T links every element of T to
// the element of U with its subscript, and the general element T[i] to U[i]:
// an element that a larger DUPLICATE bound makes later takes its link from
// there. A number typed afterwards drops the links again, T[i]'s as well.
TEST_F(VarInfoModel, ElementWiseLinkReachesTheGeneralElement) {
  const TBatchResult r =
      kovtest::SolveFresh("N = 3\nDUPLICATE i=1,N\n  U[i] = 10*i\n  T[i] = U[i] + 1\nEND\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  kov::Run.BatchMode = false;
  MakeMainProblemCurrent();
  // The general elements, as a detached compile of a statement of the loop
  // makes them: in the variable table, not among the displayed variables.
  Compilation.DetachedCompile = true;
  FindOrAddVariable("U[k]", 0, 0);
  FindOrAddVariable("T[k]", 0, 0);
  Compilation.DetachedCompile = false;
  ASSERT_NE(Var("T[i]"), nullptr);
  for (const bool elementWise : {true, false}) {
    SCOPED_TRACE(elementWise ? "U[]" : "N");
    TVarInfoModel m;
    m.Open(false);
    m.ShowArrays = false;
    m.BuildRows();
    const int rt = Row(m, "T[]");
    ASSERT_GE(rt, 0);
    m.SetEditText(rt, vcLower, elementWise ? "U[]" : "N");
    MakeMainProblemCurrent();
    for (const char* e : {"1", "2", "3", "i"}) {
      const std::string t = std::string("T[") + e + "]";
      const std::string u = elementWise ? std::string("U[") + e + "]" : std::string("N");
      ASSERT_NE(Var(t), nullptr) << t;
      EXPECT_EQ(Var(t)->LowerLink, FindVarIndex(u)) << t;
    }
    // A fourth element takes the link of the general element to its own
    // subscript (a plain variable as it is).
    const std::string next = elementWise ? "4]" : "5]";
    const int u = FindOrAddVariable("U[" + next, 0, 0);
    FindOrAddVariable("T[" + next, 0, 0);
    EXPECT_EQ(Var("T[" + next)->LowerLink, elementWise ? u : FindVarIndex("N"));
    m.SetEditText(rt, vcLower, "0");
    MakeMainProblemCurrent();
    EXPECT_EQ(Var("T[i]")->LowerLink, 0);
    EXPECT_EQ(Var("T[1]")->LowerLink, 0);
  }
}
